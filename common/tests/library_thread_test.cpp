// The count of a library's threads that its unloading waits for.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "common/library_thread.h"

namespace vk {
namespace {

using std::chrono::milliseconds;

TEST(LibraryThread, CountedFromItsStartUntilItsCallableIsGone) {
  ASSERT_EQ(LibraryThread::Running(), 0);
  std::atomic<bool> release{false};
  // Counted as soon as the thread is made, before it has run a line of its own.
  std::thread t([running = LibraryThread(), &release] {
    while (!release) std::this_thread::yield();
  });
  EXPECT_EQ(LibraryThread::Running(), 1);
  EXPECT_FALSE(LibraryThread::WaitUntilNoneRuns(milliseconds(20)));
  release = true;
  EXPECT_TRUE(LibraryThread::WaitUntilNoneRuns(milliseconds(10000)));
  EXPECT_EQ(LibraryThread::Running(), 0);
  t.join();
}

TEST(LibraryThread, AMovedFromOneCountsNothing) {
  {
    LibraryThread first;
    LibraryThread second(std::move(first));
    EXPECT_EQ(LibraryThread::Running(), 1);
  }
  EXPECT_EQ(LibraryThread::Running(), 0);
  EXPECT_TRUE(LibraryThread::WaitUntilNoneRuns(milliseconds(0)));
}

}  // namespace
}  // namespace vk
