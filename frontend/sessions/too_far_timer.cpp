/*
 * Works out how long after release a clay is too far away, then lets a worker thread wait that
 * long and play a warning unless it is cancelled first. SetDistance computes the wait, Start hands
 * it to a new worker, and Cancel wakes the worker early through a flag and a condition variable.
 * Starting again and closing both go through StopWorker, so an old worker has ended before
 * anything else happens.
 */
#include "sessions/too_far_timer.h"

#include <chrono>
#include <cmath>

#include "foundation/played_sounds.h"
#include "sessions/session_frame.h"

namespace {

class SteadyWaitClock : public WaitClock {
 public:
  bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, unsigned milliseconds,
               const std::function<bool()>& done) override {
    return cv.wait_for(lock, std::chrono::milliseconds(milliseconds), done);
  }
};

// Trench, ATA singles, doubles, fixed and singles 50, wobble, Olympic 2013 and doubles.
constexpr int kTrapDisciplineFlags = 0x7F4;

}  // namespace

bool TooFarWarningApplies(int disciplineFlags, const CString& disciplineCode) {
  if ((disciplineFlags & kTrapDisciplineFlags) != 0) return true;
  return disciplineCode == L"dtl" || disciplineCode == L"d/r" || disciplineCode == L"abt";
}

WaitClock& SystemWaitClock() {
  static SteadyWaitClock clock;
  return clock;
}

CTooFarTimer::CTooFarTimer(SessionFrame* frame, WaitClock& clock) : m_frame(frame), m_clock(clock) {}

CTooFarTimer::~CTooFarTimer() { Close(); }

void CTooFarTimer::SetDistance(double distance) {
  m_distance = distance;
  // Cleared first, so that an early return leaves 0 and Start makes no worker.
  m_waitSeconds = 0;
  if (m_frame == nullptr) {
    return;
  }
  TargetRecordValues record;
  double station[3] = {};
  if (!m_frame->ReadTargetRecord(m_frame->GetStationName(), record) ||
      !m_frame->GetStationPosition(m_frame->Layout(), record.station, station)) {
    return;
  }
  const TargetCycleState& cycle = m_frame->Cycle();
  int traps[2] = {cycle.trapA, cycle.trapB};
  // Both traps are tested at each step, trap A first; a trap that has arrived drops out.
  for (int step = 5; step < 100 && (traps[0] != 0 || traps[1] != 0); ++step) {
    const double t = step / 10.0;
    for (int& trap : traps) {
      double clay[3] = {};
      if (trap != 0 && m_frame->GetClayPosition(trap, t, clay) == 0 && RoomDistance(clay, station) >= distance) {
        // A later arrival overwrites an earlier one: with trap A at 2.3 s and trap B at 3.1 s the
        // wait ends as 3.1. If only one clay gets there, its time stands. The last time tested is
        // 9.9 s.
        m_waitSeconds = static_cast<float>(t);
        trap = 0;
      }
    }
  }
}

void CTooFarTimer::Start() {
  // The old worker must be joined before the flag is reset, or it could miss its cancellation, and
  // before m_worker is assigned, since assigning to a joinable std::thread ends the program.
  StopWorker();
  // No clay reaches the distance: nothing to warn of (a wait of 0 would warn at every release).
  if (m_closed || m_waitSeconds <= 0) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = false;
  }
  // Rounded because the float is not exact: 2.3 is held slightly low and would be cut to 2299 ms.
  // The worker gets its own copy, so a later SetDistance does not change a running wait.
  const auto milliseconds = static_cast<unsigned>(std::lround(static_cast<double>(m_waitSeconds) * 1000.0));
  m_worker = std::thread(&CTooFarTimer::Wait, this, milliseconds);
}

void CTooFarTimer::Wait(unsigned milliseconds) {
  std::unique_lock<std::mutex> lock(m_mutex);
  const bool cancelled = m_clock.WaitFor(m_cancel, lock, milliseconds, [this] { return m_cancelled; });
  // Released before the sound starts, so that Cancel need not wait for the playing call.
  lock.unlock();
  if (!cancelled) {
    PlayWarning();
  }
}

// The flag is set under the lock so that the worker cannot check it, miss the change and then
// sleep through the notification. The thread is not joined here, so HasWorker stays true until the
// next Start or Close.
void CTooFarTimer::Cancel() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
  }
  m_cancel.notify_all();
}

void CTooFarTimer::PlayWarning() {
  if (m_frame != nullptr) {
    m_frame->PlaySoundFile(sounds::kTooFar, kSoundFile);
  }
}

void CTooFarTimer::StopWorker() {
  if (m_worker.joinable()) {
    // Without the cancel, the join would last for the rest of the wait.
    Cancel();
    m_worker.join();
  }
}

// May be called repeatedly: with no worker left StopWorker does nothing, so the destructor can
// follow an explicit Close.
void CTooFarTimer::Close() {
  StopWorker();
  m_closed = true;
}
