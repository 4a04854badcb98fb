// A WaitClock whose time moves only when the test says so (too-far timer, sound-level meter).
#pragma once
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "sessions/too_far_timer.h"

namespace vk::testing {

// A clock whose time moves only when the test says so.
class FakeWaitClock : public WaitClock {
 public:
  bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, unsigned milliseconds,
               const std::function<bool()>& done) override {
    std::uint64_t deadline;
    {
      std::lock_guard<std::mutex> state(m_state);
      deadline = m_now + milliseconds;
      m_waiters.push_back(Waiter{&cv, lock.mutex()});
      waits.push_back(milliseconds);
    }
    m_changed.notify_all();
    cv.wait(lock, [&] { return done() || Now() >= deadline; });
    {
      std::lock_guard<std::mutex> state(m_state);
      m_waiters.erase(std::find_if(m_waiters.begin(), m_waiters.end(), [&](const Waiter& w) { return w.cv == &cv; }));
    }
    return done();
  }

  // Moves the time on and wakes every waiter (under its own lock, so that no wake-up is lost).
  void Advance(unsigned milliseconds) {
    std::vector<Waiter> waiters;
    {
      std::lock_guard<std::mutex> state(m_state);
      m_now += milliseconds;
      waiters = m_waiters;
    }
    for (const Waiter& w : waiters) {
      { std::lock_guard<std::mutex> lock(*w.mutex); }
      w.cv->notify_all();
    }
  }

  // Blocks until n waits have begun.
  void WaitForWaits(size_t n) {
    std::unique_lock<std::mutex> state(m_state);
    m_changed.wait(state, [&] { return waits.size() >= n; });
  }

  size_t WaitCount() {
    std::lock_guard<std::mutex> state(m_state);
    return waits.size();
  }

  // The waits under way now.
  size_t Waiting() {
    std::lock_guard<std::mutex> state(m_state);
    return m_waiters.size();
  }

  std::vector<unsigned> WaitsSoFar() {
    std::lock_guard<std::mutex> state(m_state);
    return waits;
  }

  std::vector<unsigned> waits;  // guarded by m_state

 private:
  struct Waiter {
    std::condition_variable* cv;
    std::mutex* mutex;
  };
  std::uint64_t Now() {
    std::lock_guard<std::mutex> state(m_state);
    return m_now;
  }

  std::mutex m_state;
  std::condition_variable m_changed;
  std::uint64_t m_now = 0;
  std::vector<Waiter> m_waiters;
};

}  // namespace vk::testing
