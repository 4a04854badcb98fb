#include "render_ticker.h"

#include <system_error>
#include <utility>

#include "common/library_thread.h"

namespace vk::engine {

RenderTicker::RenderTicker(std::function<void()> post, std::chrono::milliseconds period)
    : post_(std::move(post)), period_(period) {}

RenderTicker::~RenderTicker() {
  if (thread_.joinable()) Stop(true, false);
}

bool RenderTicker::Start() {
  try {
    thread_ = std::thread([this, running = vk::LibraryThread()] { Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void RenderTicker::Wake(int16_t mode) {
  std::unique_lock<std::mutex> hold(lock_);
  mode_ = mode;
  acknowledged_ = false;
  wake_ = true;
  signal_.notify_one();
  if (!stop_) acknowledge_.wait(hold, [this] { return acknowledged_; });
}

void RenderTicker::FrameDone() {
  std::lock_guard<std::mutex> hold(lock_);
  frameDone_ = true;
  signal_.notify_one();
}

void RenderTicker::Tick() {
  std::lock_guard<std::mutex> hold(lock_);
  tick_ = true;
  signal_.notify_one();
}

void RenderTicker::Rest(uint64_t seen) {
  std::lock_guard<std::mutex> hold(lock_);
  if (seen != resumes_ || resting_) return;
  resting_ = true;
  roused_ = true;
  signal_.notify_one();
}

void RenderTicker::Resume() {
  std::lock_guard<std::mutex> hold(lock_);
  ++resumes_;
  if (!resting_) return;
  resting_ = false;
  roused_ = true;
  signal_.notify_one();
}

uint64_t RenderTicker::resumes() const {
  std::lock_guard<std::mutex> hold(lock_);
  return resumes_;
}

bool RenderTicker::resting() const {
  std::lock_guard<std::mutex> hold(lock_);
  return resting_;
}

int16_t RenderTicker::mode() const {
  std::lock_guard<std::mutex> hold(lock_);
  return mode_;
}

void RenderTicker::Stop(bool end, bool unloading) {
  {
    std::unique_lock<std::mutex> hold(lock_);
    mode_ = 0;
    if (!thread_.joinable()) return;
    stop_ = end;
    acknowledged_ = false;
    wake_ = true;
    signal_.notify_one();
    if (!end) {
      acknowledge_.wait(hold, [this] { return acknowledged_; });
      return;
    }
  }
  if (unloading) {
    // The loader lock is held: the thread cannot end now. It wakes, sees the stop and ends on
    // its own, touching nothing of ours after that.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    thread_.detach();
  } else {
    thread_.join();
  }
}

void RenderTicker::Run() {
  using Clock = std::chrono::steady_clock;
  Clock::time_point next = Clock::now();  // the timer's first expiry is at once
  bool notedFrame = false, notedTick = false;
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    auto due = [this] { return wake_ || frameDone_ || (mode_ == 2 && tick_) || stop_ || roused_; };
    if (mode_ == 2 && period_.count() > 0 && !resting_) {
      if (!signal_.wait_until(hold, next, due)) {
        tick_ = true;
        // A late thread (or one back from a rest) takes the periods it missed as one tick, as a
        // periodic timer does, and keeps its phase.
        const Clock::time_point now = Clock::now();
        if (next <= now) next += period_ * ((now - next) / period_ + 1);
      }
    } else {
      signal_.wait(hold, due);
    }
    if (stop_) {
      acknowledged_ = true;
      acknowledge_.notify_all();
      return;
    }
    roused_ = false;
    if (resting_) {
      // Ticks that came before the rest are dropped with it: a finished frame alone posts nothing.
      tick_ = false;
      notedTick = false;
    }
    if (frameDone_) {
      frameDone_ = false;
      notedFrame = true;
    }
    if (mode_ == 2 && tick_) {
      tick_ = false;
      notedTick = true;
    }
    if (mode_ == 2 && notedFrame && notedTick) {
      notedFrame = notedTick = false;
      hold.unlock();
      post_();
      hold.lock();
    }
    if (wake_) {
      wake_ = false;
      acknowledged_ = true;
      acknowledge_.notify_all();
    }
  }
}

}  // namespace vk::engine
