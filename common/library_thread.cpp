/*
 * Keeps one atomic count of live LibraryThread tokens, which a waiter polls about every
 * millisecond until it reaches zero or time runs out.
 */
#include "common/library_thread.h"

#include <atomic>
#include <thread>

namespace vk {
namespace {
std::atomic<int> g_running{0};
}  // namespace

LibraryThread::LibraryThread() { ++g_running; }

LibraryThread::~LibraryThread() {
  if (counted_) --g_running;
}

// Leaves the count alone: this object takes over the unit that other gives up.
LibraryThread::LibraryThread(LibraryThread&& other) noexcept { other.counted_ = false; }

int LibraryThread::Running() { return g_running.load(); }

bool LibraryThread::WaitUntilNoneRuns(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (g_running.load() > 0) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace vk
