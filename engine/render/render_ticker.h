// The render tick thread of a paced window. It never draws: it waits for a wake-up, the end of a
// frame or a tick of its 40 ms timer, and in mode 2 posts the render message once a tick and a
// finished frame have both come since its last post, so at most one render message is in flight
// and a slow frame never queues up others. All drawing stays on the caller's window thread.
// While nothing in the window moves it rests: no timer, no ticks, nothing posted, until something
// may move again (an idle program costs no processor time).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace vk::engine {

class RenderTicker {
 public:
  // post sends the render message to the window; with a zero period there is no timer and the
  // ticks come from Tick() alone.
  RenderTicker(std::function<void()> post, std::chrono::milliseconds period);
  ~RenderTicker();
  RenderTicker(const RenderTicker&) = delete;
  RenderTicker& operator=(const RenderTicker&) = delete;

  // Starts the thread (with its timer's first expiry at once); false when it cannot be started.
  bool Start();
  // Sets the mode and wakes the thread; returns once the thread has seen it, so the caller goes on
  // knowing the mode is in force. Everything signalled before has been handled by then.
  void Wake(int16_t mode);
  // The caller's thread finished a paced frame.
  void FrameDone();
  // One expiry of the tick timer.
  void Tick();
  // Nothing moves: the timer stops and ticks are dropped until Resume(), in any mode. A Resume()
  // that came after `seen` was read from resumes() wins, so a movement started meanwhile is
  // never missed.
  void Rest(uint64_t seen);
  // Something may move: the timer runs again, its first expiry at once when a period has passed.
  void Resume();
  uint64_t resumes() const;
  bool resting() const;
  // Mode 0. Without end the thread idles (after seeing it); with end it finishes and is joined,
  // or, while the library is being unloaded, left to the system after a 100 ms pause.
  void Stop(bool end, bool unloading);

  int16_t mode() const;
  bool running() const { return thread_.joinable(); }

 private:
  void Run();

  std::function<void()> post_;
  std::chrono::milliseconds period_;
  mutable std::mutex lock_;
  std::condition_variable signal_;       // wake, frame done, tick, stop: to the thread
  std::condition_variable acknowledge_;  // to the caller
  bool wake_ = false;
  bool frameDone_ = true;  // signalled from the start: the first tick may post
  bool tick_ = false;
  bool acknowledged_ = false;
  bool stop_ = false;
  bool resting_ = false;
  bool roused_ = false;  // resting_ changed: to the thread
  uint64_t resumes_ = 0;
  int16_t mode_ = 0;
  std::thread thread_;
};

}  // namespace vk::engine
