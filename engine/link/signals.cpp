/*
 * Keeps a flag and an optional deadline per signal under one mutex, with one condition variable to
 * wake waiters. No thread runs the timers: an expired one turns into a set flag when a wait looks
 * at it, so Wait sleeps no longer than the earliest deadline among its objects.
 */
#include "signals.h"

#include "transport.h"

namespace vk::link {

namespace {
int Index(Signal s) { return static_cast<int>(s); }
}  // namespace

void SignalHub::Set(Signal s) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    set_[Index(s)] = true;
  }
  changed_.notify_all();
}

void SignalHub::Reset(Signal s) {
  std::lock_guard<std::mutex> lock(mutex_);
  set_[Index(s)] = false;
}

void SignalHub::SetTimer(Signal s, uint32_t ms) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Drops an earlier expiry that was not consumed, so the restarted timer does not seem to have
    // fired already.
    set_[Index(s)] = false;
    timing_[Index(s)] = true;
    due_[Index(s)] = Clock::now() + std::chrono::milliseconds(ms);
  }
  // Sleeping waiters must work out their wake-up time again.
  changed_.notify_all();
}

void SignalHub::CancelTimer(Signal s) {
  std::lock_guard<std::mutex> lock(mutex_);
  set_[Index(s)] = false;
  timing_[Index(s)] = false;
}

bool SignalHub::TimerRunning(Signal s) {
  std::lock_guard<std::mutex> lock(mutex_);
  return timing_[Index(s)] && Clock::now() < due_[Index(s)];
}

// The caller holds mutex_.
bool SignalHub::SignalledLocked(Signal s, Clock::time_point now) {
  int i = Index(s);
  if (timing_[i] && now >= due_[i]) {
    timing_[i] = false;
    set_[i] = true;
  }
  return set_[i];
}

int SignalHub::Wait(std::initializer_list<Signal> objects, uint32_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  const bool forever = ms == kWaitForever;
  const Clock::time_point limit = Clock::now() + std::chrono::milliseconds(forever ? 0 : ms);
  for (;;) {
    Clock::time_point now = Clock::now();
    for (Signal s : objects) {
      if (SignalledLocked(s, now)) {
        if (!ManualReset(s)) set_[Index(s)] = false;
        return Index(s);
      }
    }
    // Tested after the objects, so a wait of 0 ms still polls each once.
    if (!forever && now >= limit) return kNoSignal;
    Clock::time_point until = forever ? Clock::time_point::max() : limit;
    for (Signal s : objects)
      if (timing_[Index(s)] && due_[Index(s)] < until) until = due_[Index(s)];
    if (until == Clock::time_point::max())
      changed_.wait(lock);
    else
      changed_.wait_until(lock, until);
  }
}

void SignalHub::ResetAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < kSignalCount; ++i) set_[i] = timing_[i] = false;
}

}  // namespace vk::link
