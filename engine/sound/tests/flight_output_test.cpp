// The whistle's output on the recording device: opened only when the flight sound is on or a
// check runs, paused until the first slot, slots dropped while four are queued, a stuck device
// asked about only where a caller waits, and the sound check replaying a flight in a loop.
#include "flight_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

namespace vk::sound::testing {
namespace {

using namespace std::chrono_literals;

FlightSoundSettings Settings(uint16_t enable, double level = 0) {
  FlightSoundSettings r{};
  r.size = sizeof r;
  r.level = level;
  r.attenuation = 20;
  r.enable = enable;
  r.nearDistance = 5;
  r.farDistance = 50;
  r.nearFrequency = 2000;
  r.farFrequency = 500;
  r.birdLevel = level;
  r.birdTopFrequency = 1500;
  r.birdGroundFrequency = 300;
  return r;
}

SoundTarget At(float distance, uint16_t flags = 0) {
  SoundTarget t;
  t.clay[1] = distance;
  t.flags = flags;
  return t;
}

template <class F>
bool EventuallyHeard(F f) {
  for (int i = 0; i < 20000; ++i) {
    if (f()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return f();
}

std::vector<int16_t> Samples(const std::string& bytes) {
  std::vector<int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  return s;
}

// Frequency from the rising zero crossings of a stretch of samples.
double Frequency(const std::vector<int16_t>& s) {
  int first = -1, last = -1, count = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
      ++count;
    }
  }
  return count < 2 ? 0 : (count - 1) * 44100.0 / (last - first);
}

class Output : public ::testing::Test {
 protected:
  RecordingWaveOut out;
  int questions = 0;
  FlightSoundOutput output{out, [this] { return ++questions < 2; }};
};

TEST_F(Output, OpenedOnlyWhenTheFlightSoundIsOnOrACheckRuns) {
  EXPECT_EQ(output.Open(), 0);
  EXPECT_FALSE(output.IsOpen());
  EXPECT_EQ(out.Opens(), 0);
  const FlightSoundSettings on = Settings(1);
  ASSERT_EQ(output.SetSettings(&on), 0);
  EXPECT_EQ(output.Open(), 0);
  EXPECT_TRUE(output.IsOpen());
  output.Close(false);
  EXPECT_FALSE(output.IsOpen());
  out.failOpen = true;
  EXPECT_EQ(output.Open(), 1) << "no device: play goes on silently";
  EXPECT_FALSE(output.IsOpen());
  FlightSoundSettings bad = on;
  bad.size = 34;
  EXPECT_EQ(output.SetSettings(&bad), kStructureIsIncorrectLength);
  EXPECT_EQ(output.SetSettings(nullptr), kStructureIsIncorrectLength);
}

TEST_F(Output, ATonePausedUntilItsFirstSlotThenPitchedByTheDistance) {
  const FlightSoundSettings on = Settings(1);
  ASSERT_EQ(output.SetSettings(&on), 0);
  ASSERT_EQ(output.Open(), 0);
  output.Start(1, 0, true);
  EXPECT_EQ(out.Pauses(), 1);
  output.Mix(0, false, At(2), 0, false);  // another head: nothing
  output.Queue(0);
  EXPECT_TRUE(out.Writes().empty());
  output.Mix(1, true, At(2), 0, false);  // a point target: nothing
  output.Queue(1);
  EXPECT_TRUE(out.Writes().empty());
  for (uint32_t tick = 0; tick < 30; ++tick) output.Mix(1, false, At(2), tick, false);
  output.Queue(1);
  EXPECT_EQ(out.Restarts(), 1) << "restarted with the first slot";
  for (uint32_t tick = 30; tick < 60; ++tick) output.Mix(1, false, At(80), tick, false);
  output.Queue(1);
  const auto w = out.Writes();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].bytes.size(), 2u * static_cast<size_t>(30 * 0.018 * 44100));
  const std::vector<int16_t> nearTone = Samples(w[0].bytes), farTone = Samples(w[1].bytes);
  EXPECT_NEAR(Frequency(std::vector<int16_t>(nearTone.begin() + 2000, nearTone.end())), 2000, 40);
  // The glide over the first tick, then the far frequency.
  EXPECT_NEAR(Frequency(std::vector<int16_t>(farTone.begin() + 2000, farTone.end())), 500, 10);
  EXPECT_EQ(out.Restarts(), 1);
}

TEST_F(Output, SlotsAreDroppedWhileFourAreQueued) {
  const FlightSoundSettings on = Settings(1);
  ASSERT_EQ(output.SetSettings(&on), 0);
  ASSERT_EQ(output.Open(), 0);
  output.Start(0, 1, true);
  for (uint32_t tick = 0; tick < 6; ++tick) {
    output.Mix(0, false, At(10), tick, false);
    output.Queue(0);
  }
  EXPECT_EQ(output.Queued(), 4);
  EXPECT_EQ(out.Writes().size(), 4u);
  out.ReturnOne();
  output.Start(0, 1, true);  // a new sound: the queue emptied first
  EXPECT_EQ(output.Queued(), 0);
  EXPECT_EQ(out.Queued(), 0u);
  EXPECT_EQ(questions, 0);
}

TEST_F(Output, AStuckDeviceIsAskedAboutOnlyWhereACallerWaits) {
  const FlightSoundSettings on = Settings(1);
  ASSERT_EQ(output.SetSettings(&on), 0);
  ASSERT_EQ(output.Open(), 0);
  output.stopWait = 10ms;
  out.keepBuffers = true;
  output.Start(0, 0, true);
  output.Mix(0, false, At(10), 0, false);
  output.Queue(0);
  ASSERT_EQ(output.Queued(), 1);
  output.Stop(0, false);  // the motion thread
  EXPECT_EQ(questions, 0);
  EXPECT_EQ(output.Queued(), 0);
  output.Start(0, 0, true);
  output.Mix(0, false, At(10), 0, false);
  output.Queue(0);
  output.Stop(1, true);  // not the selected head
  EXPECT_EQ(output.Queued(), 1);
  output.Stop(-1, true);  // Retry, then Cancel
  EXPECT_EQ(questions, 2);
  EXPECT_EQ(output.Queued(), 0);
}

TEST_F(Output, TheSoundCheckLoopsTheFlightUntilItEnds) {
  const FlightSoundSettings off = Settings(0);
  ASSERT_EQ(output.SetSettings(&off), 0);
  out.autoReturn = true;
  output.StartThread();
  std::atomic<int> starts{0};
  // A flight of 20 ticks moving away; tick 0 is asked for at each start.
  output.BeginCheck(7, 1, [&](uint32_t trap, uint32_t tick) {
    CheckSample c;
    c.valid = trap == 7;
    if (tick == 0) ++starts;
    c.target = At(5.0f + 2.0f * static_cast<float>(tick), tick >= 20 ? kMotionEnded : 0);
    return c;
  });
  EXPECT_TRUE(output.CheckRunning());
  ASSERT_TRUE(EventuallyHeard([&] { return starts >= 2; })) << "replayed after its pause";
  EXPECT_GT(out.Writes().size(), 2u);
  output.EndCheck();
  EXPECT_FALSE(output.IsOpen());
  EXPECT_FALSE(output.CheckRunning());
  output.StopThread();
  // The flight sound was off: the check sounded all the same.
  bool loud = false;
  for (const auto& w : out.Writes())
    for (const int16_t s : Samples(w.bytes)) loud = loud || std::abs(s) > 10000;
  EXPECT_TRUE(loud);
}

TEST_F(Output, AHundredDecibelsIsSilence) {
  const FlightSoundSettings quiet = Settings(1, 100);
  ASSERT_EQ(output.SetSettings(&quiet), 0);
  ASSERT_EQ(output.Open(), 0);
  output.Start(0, 0, true);
  for (uint32_t tick = 0; tick < 10; ++tick) output.Mix(0, false, At(10), tick, false);
  output.Queue(0);
  ASSERT_EQ(out.Writes().size(), 1u);
  for (const int16_t s : Samples(out.Writes()[0].bytes)) ASSERT_EQ(s, 0);
}

}  // namespace
}  // namespace vk::sound::testing
