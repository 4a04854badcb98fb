// Work that other threads deliver to an object (completions, reports, timers) passes through its
// gate: once the gate is closed no such work runs, and closing waits for the one running now.
// The mutex is recursive because delivered work may start more work on the same thread.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace trigger {

class LifeGate {
 public:
  template <typename Work>
  bool Run(Work&& work) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!open_) return false;
    std::forward<Work>(work)();
    return true;
  }
  void Close() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    open_ = false;
  }

 private:
  std::recursive_mutex mutex_;
  bool open_ = true;
};

using GatePtr = std::shared_ptr<LifeGate>;

}  // namespace trigger
