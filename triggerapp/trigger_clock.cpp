/*
 * Runs delayed work for the trigger app. After files work in a map under its due time, and a loop
 * takes out the earliest entry and calls it with the mutex released. SteadyClock runs that loop in
 * Run on its own thread, woken through a condition variable, while ManualClock runs it in Advance
 * on the caller's thread.
 */
#include "trigger_clock.h"

#include <chrono>
#include <utility>

namespace trigger {

// thread_ is declared last, so the members Run uses exist before it starts.
SteadyClock::SteadyClock() : thread_([this] { Run(); }) {}

SteadyClock::~SteadyClock() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

uint64_t SteadyClock::NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SteadyClock::After(uint32_t delayMs, std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    due_.emplace(NowMs() + delayMs, std::move(work));
  }
  wake_.notify_all();
}

void SteadyClock::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (due_.empty()) {
      wake_.wait(lock);
      continue;
    }
    const uint64_t now = NowMs();
    auto first = due_.begin();
    if (first->first > now) {
      // New work or a stop ends this wait early, and the loop then looks at the first entry
      // afresh.
      wake_.wait_for(lock, std::chrono::milliseconds(first->first - now));
      continue;
    }
    std::function<void()> work = std::move(first->second);
    due_.erase(first);
    // Released so that the work can call After itself.
    lock.unlock();
    work();
    lock.lock();
  }
}

uint64_t ManualClock::NowMs() {
  std::lock_guard<std::mutex> lock(mutex_);
  return now_;
}

void ManualClock::After(uint32_t delayMs, std::function<void()> work) {
  std::lock_guard<std::mutex> lock(mutex_);
  due_.emplace(now_ + delayMs, std::move(work));
}

void ManualClock::Advance(uint32_t ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  const uint64_t end = now_ + ms;
  // Work given while earlier work runs is run too when it falls due within the step.
  while (!due_.empty() && due_.begin()->first <= end) {
    auto first = due_.begin();
    // Work sees its own due time: from 100000, Advance(2500) runs work due at 101000 with NowMs at
    // 101000, then ends at 102500.
    now_ = first->first;
    std::function<void()> work = std::move(first->second);
    due_.erase(first);
    lock.unlock();
    work();
    lock.lock();
  }
  now_ = end;
}

size_t ManualClock::Pending() {
  std::lock_guard<std::mutex> lock(mutex_);
  return due_.size();
}

}  // namespace trigger
