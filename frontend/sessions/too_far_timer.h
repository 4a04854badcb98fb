// CTooFarTimer: warns the shooter with "toofar.wav" when no shot has come by the time the clay
// is farther from the stand than the setting TargetDistanceSound. The frame owns one: it sets
// the distance for every target, starts the timer after each release and cancels it when a
// shot is scored or the target ends. At most one worker thread waits at a time.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/core/cstring.h"

class SessionFrame;

// The warning is for trap disciplines only, where the clay flies away from the shooter: a layout
// with one of their discipline bits (trench, the American disciplines, wobble, Olympic 2013,
// doubles) or one of the codes "dtl", "d/r" and "abt" (the code as the layout reader keeps it,
// in lower case).
bool TooFarWarningApplies(int disciplineFlags, const CString& disciplineCode);

// The clock the worker waits on; tests give one whose time they move.
class WaitClock {
 public:
  virtual ~WaitClock() = default;
  // Waits on cv (lock held) until done() holds or the milliseconds have passed; true when
  // done() holds. The caller notifies cv after making done() true under the lock.
  virtual bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, unsigned milliseconds,
                       const std::function<bool()>& done) = 0;
};

// The steady clock of the system.
WaitClock& SystemWaitClock();

class CTooFarTimer {
 public:
  // The frame gives the clays' positions and plays the warning; it must outlive the timer.
  explicit CTooFarTimer(SessionFrame* frame, WaitClock& clock = SystemWaitClock());
  ~CTooFarTimer();
  CTooFarTimer(const CTooFarTimer&) = delete;
  CTooFarTimer& operator=(const CTooFarTimer&) = delete;

  // Stores the distance (metres) and finds when the later clay of the current target first
  // reaches it, in steps of 0.1 s from 0.5 s up to 10 s; 0 when none does.
  void SetDistance(double distance);
  // Ends any worker, then starts one that warns after the wait. No worker when no clay reaches
  // the distance, or after Close.
  void Start();
  // Silences the waiting worker.
  void Cancel();
  // Plays "toofar.wav" now.
  void PlayWarning();
  // Cancels and joins the worker; the timer starts no more.
  void Close();

  double GetDistance() const { return m_distance; }
  float GetWaitSeconds() const { return m_waitSeconds; }
  bool HasWorker() const { return m_worker.joinable(); }

 private:
  void StopWorker();
  void Wait(unsigned milliseconds);

  SessionFrame* m_frame;
  WaitClock& m_clock;
  double m_distance = 0;
  float m_waitSeconds = 0;
  bool m_closed = false;
  std::mutex m_mutex;
  std::condition_variable m_cancel;
  bool m_cancelled = false;  // guarded by m_mutex
  std::thread m_worker;
};
