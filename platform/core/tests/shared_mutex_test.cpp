#include "platform/core/shared_mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace {

// Runs f on another thread and waits for it (the try_ forms from a thread that holds nothing).
template <class F>
bool OnOtherThread(F f) {
  bool result = false;
  std::thread t([&] { result = f(); });
  t.join();
  return result;
}

TEST(SharedMutex, ReadersShareAndWritersAreAlone) {
  vk::SharedMutex m;
  m.lock_shared();
  EXPECT_TRUE(OnOtherThread([&] {
    if (!m.try_lock_shared()) return false;
    m.unlock_shared();
    return true;
  }));
  EXPECT_FALSE(OnOtherThread([&] { return m.try_lock(); }));
  m.unlock_shared();

  m.lock();
  EXPECT_FALSE(OnOtherThread([&] { return m.try_lock_shared(); }));
  EXPECT_FALSE(OnOtherThread([&] { return m.try_lock(); }));
  m.unlock();
  EXPECT_TRUE(OnOtherThread([&] {
    if (!m.try_lock()) return false;
    m.unlock();
    return true;
  }));
}

// A new lock whose first use is by two threads at the same moment: each round makes a fresh
// lock and starts both threads together on it. A writer is always alone inside, and every
// writer's increment of the plain counter it guards is kept.
struct Pair {
  const char* name;
  bool firstWrites, secondWrites;
};

class SharedMutexFirstUse : public ::testing::TestWithParam<Pair> {};

TEST_P(SharedMutexFirstUse, TwoThreadsAtOnceExcludeEachOther) {
  const Pair pair = GetParam();
  constexpr int kRounds = 150, kTurns = 20;
  int overlaps = 0;
  for (int round = 0; round < kRounds; ++round) {
    auto m = std::make_unique<vk::SharedMutex>();
    std::atomic<int> ready{0}, writers{0}, readers{0}, seenOverlap{0};
    long counter = 0;
    auto body = [&](bool writes) {
      ++ready;
      while (ready.load() < 2) {
      }
      for (int turn = 0; turn < kTurns; ++turn) {
        if (writes) {
          std::unique_lock<vk::SharedMutex> hold(*m);
          if (writers++ != 0 || readers.load() != 0) ++seenOverlap;
          ++counter;
          std::this_thread::yield();
          --writers;
        } else {
          std::shared_lock<vk::SharedMutex> hold(*m);
          ++readers;
          if (writers.load() != 0) ++seenOverlap;
          std::this_thread::yield();
          --readers;
        }
      }
    };
    std::thread a(body, pair.firstWrites), b(body, pair.secondWrites);
    a.join();
    b.join();
    overlaps += seenOverlap.load();
    EXPECT_EQ(counter, kTurns * ((pair.firstWrites ? 1 : 0) + (pair.secondWrites ? 1 : 0))) << "round " << round;
    // Whatever happened in the round, the lock is free and whole afterwards.
    EXPECT_TRUE(m->try_lock()) << "round " << round;
    m->unlock();
  }
  EXPECT_EQ(overlaps, 0);
}

INSTANTIATE_TEST_SUITE_P(Pairs, SharedMutexFirstUse,
                         ::testing::Values(Pair{"WriterAndWriter", true, true}, Pair{"WriterAndReader", true, false},
                                           Pair{"ReaderAndWriter", false, true}),
                         [](const ::testing::TestParamInfo<Pair>& info) { return std::string(info.param.name); });

}  // namespace
