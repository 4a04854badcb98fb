// The render tick thread's pacing: it posts only in mode 2, only once a tick and a finished frame
// have both come since its last post, it rests while nothing moves, and it idles and ends when
// told. Ticks come from the test
// (no timer) except in the last test; a wake-up serves as a barrier, since it is acknowledged only
// after everything signalled before it was handled. ThreadSanitizer runs these too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "render_ticker.h"

namespace vk::engine {
namespace {

class Ticker : public ::testing::Test {
 protected:
  Ticker() : ticker([this] { ++posts; }, std::chrono::milliseconds(0)) {}
  std::atomic<int> posts{0};
  RenderTicker ticker;
};

TEST_F(Ticker, PostsOnceATickAndAFinishedFrameHaveBothCome) {
  ASSERT_TRUE(ticker.Start());
  ticker.Wake(2);
  EXPECT_EQ(posts, 0);  // the frame is done from the start, but no tick has come
  ticker.Tick();
  ticker.Wake(2);
  EXPECT_EQ(posts, 1);
  // A slow frame: ticks keep coming, nothing more is posted until it is done.
  for (int i = 0; i < 5; ++i) ticker.Tick();
  ticker.Wake(2);
  EXPECT_EQ(posts, 1);
  ticker.FrameDone();
  ticker.Wake(2);
  EXPECT_EQ(posts, 2);  // the tick noted meanwhile counts
  ticker.FrameDone();
  ticker.Wake(2);
  EXPECT_EQ(posts, 2);  // a frame alone does not post
  ticker.Tick();
  ticker.Wake(2);
  EXPECT_EQ(posts, 3);
  ticker.Stop(true, false);
  EXPECT_FALSE(ticker.running());
}

TEST_F(Ticker, OtherModesIdle) {
  ASSERT_TRUE(ticker.Start());
  for (int16_t mode : {int16_t{0}, int16_t{1}}) {
    ticker.Wake(mode);
    ticker.Tick();
    ticker.FrameDone();
    ticker.Wake(mode);
    EXPECT_EQ(posts, 0) << mode;
  }
  // Back in mode 2 the pending tick is taken, like a timer that stayed signalled.
  ticker.Wake(2);
  EXPECT_EQ(posts, 1);
  ticker.Stop(false, false);  // idles: mode 0, thread still there
  EXPECT_EQ(ticker.mode(), 0);
  EXPECT_TRUE(ticker.running());
  ticker.FrameDone();
  ticker.Tick();
  ticker.Wake(0);
  EXPECT_EQ(posts, 1);
}

TEST_F(Ticker, ManyWakersAndFramesNeverPostTwiceAtOnce) {
  ASSERT_TRUE(ticker.Start());
  ticker.Wake(2);
  std::atomic<bool> done{false};
  std::thread ticks([&] {
    while (!done) ticker.Tick();
  });
  // The window thread: each frame it finishes lets at most one more post through.
  int frames = 0;
  for (int i = 0; i < 200; ++i) {
    ticker.Wake(2);
    EXPECT_LE(posts.load(), frames + 1);
    ticker.FrameDone();
    ++frames;
  }
  done = true;
  ticks.join();
  ticker.Stop(true, false);
  EXPECT_LE(posts.load(), frames + 1);
}

TEST_F(Ticker, RestingDropsTicksUntilResumed) {
  ASSERT_TRUE(ticker.Start());
  ticker.Wake(2);
  ticker.Tick();
  ticker.Wake(2);
  ASSERT_EQ(posts, 1);
  // The frame found nothing moving: a tick that came during it is dropped with the rest.
  ticker.Tick();
  ticker.Rest(ticker.resumes());
  ticker.FrameDone();
  ticker.Wake(2);
  EXPECT_EQ(posts, 1);
  EXPECT_TRUE(ticker.resting());
  for (int i = 0; i < 5; ++i) ticker.Tick();
  ticker.FrameDone();
  ticker.Rest(ticker.resumes());  // a second rest changes nothing
  ticker.Wake(2);
  EXPECT_EQ(posts, 1);
  // A change of mode keeps the rest: nothing moves in the window still.
  ticker.Wake(0);
  ticker.Wake(2);
  ticker.Tick();
  ticker.Wake(2);
  EXPECT_EQ(posts, 1);
  // Resumed, the next tick posts again.
  ticker.Resume();
  EXPECT_FALSE(ticker.resting());
  ticker.Tick();
  ticker.Wake(2);
  EXPECT_EQ(posts, 2);
  ticker.Stop(true, false);
}

TEST_F(Ticker, AResumeAfterTheFrameLookedWinsOverItsRest) {
  ASSERT_TRUE(ticker.Start());
  ticker.Wake(2);
  // The window's frame reads the count, finds nothing moving, and meanwhile a movement starts.
  const uint64_t seen = ticker.resumes();
  ticker.Resume();
  ticker.Rest(seen);
  EXPECT_FALSE(ticker.resting());
  ticker.Tick();
  ticker.Wake(2);
  EXPECT_EQ(posts, 1);
  ticker.Stop(true, false);
}

TEST(TickerTimer, ItsOwnTimerTicksInModeTwo) {
  std::mutex lock;
  std::condition_variable posted;
  int posts = 0;
  RenderTicker ticker(
      [&] {
        std::lock_guard<std::mutex> hold(lock);
        ++posts;
        posted.notify_all();
      },
      std::chrono::milliseconds(1));
  ASSERT_TRUE(ticker.Start());
  ticker.Wake(2);
  for (int want = 1; want <= 3; ++want) {
    std::unique_lock<std::mutex> hold(lock);
    ASSERT_TRUE(posted.wait_for(hold, std::chrono::seconds(20), [&] { return posts >= want; })) << want;
    hold.unlock();
    ticker.FrameDone();
  }
  ticker.Stop(true, false);
  EXPECT_GE(posts, 3);
}

}  // namespace
}  // namespace vk::engine
