// The link's wait objects in one place: the reply and stop events of the command path and the
// events and timers of the motion thread. A wait names the objects it waits for in order, and
// gets the first one signalled, as a wait on several handles does; auto-reset objects are
// consumed by the wait that returns them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <mutex>

namespace vk::link {

enum class Signal : int {
  kReplyReceived,  // manual reset
  kLinkStop,       // manual reset
  kSendFrames,
  kComputeFrames,
  kMoveTimer0,
  kMoveTimer1,
  kWatchdog0,
  kWatchdog1,
  kArmTimer,
  kSecondShotTimer,
};
constexpr int kSignalCount = 10;
constexpr int kNoSignal = -1;

class SignalHub {
 public:
  void Set(Signal s);
  void Reset(Signal s);
  // Starts a one-shot timer (relative, milliseconds); a running one is restarted.
  void SetTimer(Signal s, uint32_t ms);
  void CancelTimer(Signal s);
  bool TimerRunning(Signal s);
  // The first of the given objects that is signalled, or kNoSignal after ms.
  int Wait(std::initializer_list<Signal> objects, uint32_t ms);
  void ResetAll();

 private:
  using Clock = std::chrono::steady_clock;
  static bool ManualReset(Signal s) { return s == Signal::kReplyReceived || s == Signal::kLinkStop; }
  bool SignalledLocked(Signal s, Clock::time_point now);

  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_[kSignalCount] = {};
  bool timing_[kSignalCount] = {};
  Clock::time_point due_[kSignalCount] = {};
};

}  // namespace vk::link
