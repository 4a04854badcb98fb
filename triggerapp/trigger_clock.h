// Time for the trigger app: the 64-bit tick count and delayed work. The unit's resend wait, the
// page's pauses and the emulated unit's stream all go through it, so tests move time by hand.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace trigger {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds, like GetTickCount64.
  virtual uint64_t NowMs() = 0;
  // Runs the work once, on a thread of the clock's, when the delay has passed. Work still waiting
  // when the clock is destroyed never runs.
  virtual void After(uint32_t delayMs, std::function<void()> work) = 0;
};

// The real clock: one thread runs the due work in order of due time.
class SteadyClock : public Clock {
 public:
  SteadyClock();
  ~SteadyClock() override;
  SteadyClock(const SteadyClock&) = delete;
  SteadyClock& operator=(const SteadyClock&) = delete;
  uint64_t NowMs() override;
  void After(uint32_t delayMs, std::function<void()> work) override;

 private:
  void Run();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::multimap<uint64_t, std::function<void()>> due_;
  bool stopping_ = false;
  std::thread thread_;
};

// Tests' clock: time moves only by Advance, which runs the work that falls due on the calling
// thread, in order of due time (work due at the same time in the order it was given).
class ManualClock : public Clock {
 public:
  explicit ManualClock(uint64_t start = 100000) : now_(start) {}
  uint64_t NowMs() override;
  void After(uint32_t delayMs, std::function<void()> work) override;
  void Advance(uint32_t ms);
  size_t Pending();

 private:
  std::mutex mutex_;
  uint64_t now_;
  std::multimap<uint64_t, std::function<void()>> due_;
};

}  // namespace trigger
