// SharedMutex: a reader/writer lock (lock/unlock, lock_shared/unlock_shared, the try_ forms),
// usable with std::unique_lock and std::shared_lock.
//
// Use it instead of std::shared_mutex. In the 32-bit Windows build std::shared_mutex is a
// winpthreads rwlock made with its static initializer, which is set up on first use without
// guarding against two threads: when two threads take a new lock at the same moment, one lock
// call fails with EINVAL, std::shared_mutex ignores the failure and lets that thread in
// unlocked, and its later unlock breaks the lock's counts (both threads inside at once, then
// waits that never end). The Windows build uses the system's slim reader/writer lock instead;
// the native build keeps std::shared_mutex, which the sanitizers understand.
#pragma once

#ifndef _WIN32
#include <shared_mutex>
#endif

namespace vk {

class SharedMutex {
 public:
  SharedMutex() = default;
  SharedMutex(const SharedMutex&) = delete;
  SharedMutex& operator=(const SharedMutex&) = delete;

#ifdef _WIN32
  void lock();
  bool try_lock();
  void unlock();
  void lock_shared();
  bool try_lock_shared();
  void unlock_shared();

 private:
  void* srw_ = nullptr;  // the slim lock: one pointer, zero when free (win/shared_mutex.cpp)
#else
  void lock() { m_.lock(); }
  bool try_lock() { return m_.try_lock(); }
  void unlock() { m_.unlock(); }
  void lock_shared() { m_.lock_shared(); }
  bool try_lock_shared() { return m_.try_lock_shared(); }
  void unlock_shared() { m_.unlock_shared(); }

 private:
  std::shared_mutex m_;
#endif
};

}  // namespace vk
