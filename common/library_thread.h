#ifndef VK_COMMON_LIBRARY_THREAD_H
#define VK_COMMON_LIBRARY_THREAD_H

#include <chrono>

namespace vk {

// A library unloaded while its threads still run cannot wait for them: under the loader lock a
// thread never ends. It lets them go instead, and one that is slower to leave than the library is
// to be unmapped goes on in code that is no longer there and takes its process down. Each such
// thread's callable holds a LibraryThread, made when the thread is started and gone only when the
// thread's callable is destroyed, at the very end of the thread; the unloading code waits, bounded,
// until none is left.
class LibraryThread {
 public:
  LibraryThread();
  ~LibraryThread();
  LibraryThread(LibraryThread&& other) noexcept;
  LibraryThread(const LibraryThread&) = delete;
  LibraryThread& operator=(const LibraryThread&) = delete;
  LibraryThread& operator=(LibraryThread&&) = delete;

  // Threads of this module started and not yet at their end.
  static int Running();
  // Waits until no thread of this module runs, at most `limit`; true when none does.
  static bool WaitUntilNoneRuns(std::chrono::milliseconds limit);

 private:
  bool counted_ = true;
};

}  // namespace vk

#endif  // VK_COMMON_LIBRARY_THREAD_H
