/*
 * Checks the timer that plays a warning sound once a released clay has flown too far from the
 * shooter's station. A fake frame supplies targets, station positions and clay flights and records
 * the sounds played; a fake clock lets the tests move time by hand. The first tests look at the
 * wait computed from the distance, the later ones at the worker that sits out this wait. Those
 * tests let the worker reach its wait before they advance the clock. The last test covers the
 * choice of disciplines that warn.
 */
#include "sessions/too_far_timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fake_session_frame.h"
#include "fake_wait_clock.h"

namespace {

using vk::testing::FakeSessionFrame;
using vk::testing::FakeWaitClock;
using Strings = std::vector<std::string>;

// Clays flying straight away from station 1 at (0, 0, 0): trap n reaches arrival[n] metres
// per second times the time.
void FlyAway(FakeSessionFrame& frame, const std::vector<double>& speeds) {
  // With the station at the origin, a clay's distance is simply its speed times the seconds.
  frame.stationPositions[1] = {0, 0, 0};
  // The speeds are copied into the function, because it is called long after the caller's vector
  // has gone.
  frame.clayPosition = [speeds](int trap, double seconds, double position[3]) {
    // Trap numbers start at 1. Trap 0, used below for "no clay", and numbers past the list get an
    // error answer and no position.
    if (trap < 1 || trap > static_cast<int>(speeds.size())) {
      return 2;
    }
    position[0] = 0;
    position[1] = speeds[static_cast<size_t>(trap) - 1] * seconds;
    position[2] = 0;
    return 0;
  };
}

std::vector<LayoutTarget> OneTarget(int trapA, int trapB) {
  std::vector<LayoutTarget> targets(1);
  targets[0].station = 1;
  targets[0].trapA = trapA;
  targets[0].trapB = trapB;
  return targets;
}

TEST(TooFarTimer, WaitUntilTheLaterClayIsTooFar) {
  struct Case {
    const char* what;
    int trapA, trapB;
    double distance;
    float wait;
  };
  // Trap 1 reaches 30 m at 1.26 s, trap 2 at 2.05 s, trap 3 never within 10 s.
  const double speeds[] = {30 / 1.26, 30 / 2.05, 1.0};
  // The wait is the time of a checked step, so 1.26 s becomes 1.3 and 2.05 s becomes 2.1. The
  // checks begin at 0.5 s: trap 1 passes 5 m at 0.21 s, yet the wait is 0.5. A clay that never
  // gets there is left out of a pair, and 0 means no wait at all.
  const Case cases[] = {
      {"first step at or beyond", 1, 0, 30, 1.3f},
      {"a pair waits for the later clay", 1, 2, 30, 2.1f},
      {"trap B alone", 0, 2, 30, 2.1f},
      {"already beyond at the first step", 1, 0, 5, 0.5f},
      {"never within 10 s", 3, 0, 30, 0.0f},
      {"a pair with one clay never there", 1, 3, 30, 1.3f},
  };
  for (const Case& c : cases) {
    FakeSessionFrame frame;
    FlyAway(frame, {speeds[0], speeds[1], speeds[2]});
    frame.SetTargets(OneTarget(c.trapA, c.trapB));
    frame.SelectTarget(1, 1);
    CTooFarTimer timer(&frame);
    timer.SetDistance(c.distance);
    EXPECT_EQ(timer.GetDistance(), c.distance);
    EXPECT_FLOAT_EQ(timer.GetWaitSeconds(), c.wait) << c.what;
  }
}

TEST(TooFarTimer, NoStationRecordNoWait) {
  FakeSessionFrame frame;
  FlyAway(frame, {10});
  frame.SetTargets(OneTarget(1, 0));
  CTooFarTimer timer(&frame);
  timer.SetDistance(5);  // no current target
  EXPECT_EQ(timer.GetWaitSeconds(), 0);
  // A target is selected now, so the missing station position is the only reason left for a wait
  // of 0.
  frame.SelectTarget(1, 1);
  frame.stationPositions.clear();  // a station the layout does not place
  timer.SetDistance(5);
  EXPECT_EQ(timer.GetWaitSeconds(), 0);
  CTooFarTimer orphan(nullptr);
  orphan.SetDistance(5);
  EXPECT_EQ(orphan.GetWaitSeconds(), 0);
  // Without a frame there is nothing to play on; the call must simply return.
  orphan.PlayWarning();
}

// A frame whose clay reaches 30 m at 1.26 s, and a timer on the fake clock, ready to start.
struct Fixture {
  // The target is selected before the distance is set, since a timer without a current target gets
  // a wait of 0.
  Fixture() : timer(&frame, clock) {
    FlyAway(frame, {30 / 1.26});
    frame.SetTargets(OneTarget(1, 0));
    frame.SelectTarget(1, 1);
    timer.SetDistance(30);
  }
  FakeSessionFrame frame;
  FakeWaitClock clock;
  // Declared last, so that it is destroyed first: its worker may still use the frame and the
  // clock.
  CTooFarTimer timer;
};

TEST(TooFarTimer, WarnsWhenTheTimeIsUp) {
  Fixture f;
  f.timer.Start();
  EXPECT_TRUE(f.timer.HasWorker());
  f.clock.WaitForWaits(1);
  EXPECT_EQ(f.clock.waits, std::vector<unsigned>{1300});
  f.clock.Advance(1300);
  // Waits for the sound before closing, because Close ends the worker and could otherwise come
  // before the warning.
  f.frame.WaitForSoundFiles(1);
  f.timer.Close();
  EXPECT_EQ(f.frame.SoundFiles(), Strings{"toofar.wav 131075"});  // flags 0x20003
}

TEST(TooFarTimer, NotBeforeTheTime) {
  Fixture f;
  f.timer.Start();
  f.clock.WaitForWaits(1);
  // One millisecond short of the 1300 the worker waits for.
  f.clock.Advance(1299);
  f.timer.Close();
  EXPECT_TRUE(f.frame.SoundFiles().empty());
  EXPECT_FALSE(f.timer.HasWorker());
}

TEST(TooFarTimer, CancelSilences) {
  Fixture f;
  f.timer.Start();
  f.clock.WaitForWaits(1);
  f.timer.Cancel();
  // Well past the 1300 ms, so a worker that had missed the cancel would have played by now.
  f.clock.Advance(5000);
  f.timer.Close();
  EXPECT_TRUE(f.frame.SoundFiles().empty());
}

TEST(TooFarTimer, NoClayInRangeStartsNoWorker) {
  Fixture f;
  // At about 23.8 m/s the clay covers some 238 m in 10 s, far from 1000, so the wait is 0 and
  // Start has nothing to do.
  f.timer.SetDistance(1000);
  ASSERT_EQ(f.timer.GetWaitSeconds(), 0);
  f.timer.Start();
  EXPECT_FALSE(f.timer.HasWorker());
  f.clock.Advance(20000);
  f.timer.Close();
  EXPECT_EQ(f.clock.WaitCount(), 0u);
  EXPECT_TRUE(f.frame.SoundFiles().empty());
}

TEST(TooFarTimer, StartTwiceThenCloseLeavesNothing) {
  Fixture f;
  f.timer.Start();
  f.clock.WaitForWaits(1);
  f.timer.Start();  // ends the first worker before the second begins
  f.clock.WaitForWaits(2);
  f.timer.Close();
  EXPECT_FALSE(f.timer.HasWorker());
  f.clock.Advance(20000);
  EXPECT_TRUE(f.frame.SoundFiles().empty());
  f.timer.Start();  // a closed timer starts no more
  EXPECT_FALSE(f.timer.HasWorker());
  // The count stays at the two earlier waits, so the last Start did not even begin one.
  EXPECT_EQ(f.clock.WaitCount(), 2u);
}

TEST(TooFarTimer, OneWarningPerRelease) {
  Fixture f;
  for (size_t release = 1; release <= 3; ++release) {
    f.timer.Start();
    // The clock counts waits over the whole test, so the nth release expects n of them.
    f.clock.WaitForWaits(release);
    f.clock.Advance(1300);
    f.frame.WaitForSoundFiles(release);
  }
  f.timer.Close();
  EXPECT_EQ(f.frame.SoundFiles().size(), 3u);
}

TEST(TooFarTimer, DestructionEndsTheWorker) {
  FakeSessionFrame frame;
  FakeWaitClock clock;
  FlyAway(frame, {30 / 1.26});
  frame.SetTargets(OneTarget(1, 0));
  frame.SelectTarget(1, 1);
  {
    CTooFarTimer timer(&frame, clock);
    timer.SetDistance(30);
    timer.Start();
    clock.WaitForWaits(1);
  }
  clock.Advance(5000);
  EXPECT_TRUE(frame.SoundFiles().empty());
}

TEST(TooFarTimer, TheSystemClocksWaitEndsAtACancel) {
  FakeSessionFrame frame;
  FlyAway(frame, {1.0});
  frame.SetTargets(OneTarget(1, 0));
  frame.SelectTarget(1, 1);
  CTooFarTimer timer(&frame);
  timer.SetDistance(9.5);  // 9.5 s: far longer than the test may take
  ASSERT_FLOAT_EQ(timer.GetWaitSeconds(), 9.5f);
  timer.Start();
  timer.Close();  // returns at once: the worker is cancelled, not waited out
  EXPECT_TRUE(frame.SoundFiles().empty());
  // Played directly, the warning still sounds after Close, which only ends the worker and bars new
  // ones.
  timer.PlayWarning();
  EXPECT_EQ(frame.SoundFiles(), Strings{"toofar.wav 131075"});
}

// Only trap disciplines warn: their discipline bits or their codes, nothing else.
TEST(TooFarTimer, OnlyTrapDisciplinesWarn) {
  // One trap bit is enough, even beside skeet's 0x1000, and so is a trap code with no bits set.
  // Codes are compared whole, so "dtl2" does not pass for "dtl".
  struct Case {
    const char* name;
    int flags;
    const wchar_t* code;
    bool warns;
  } cases[] = {
      {"a sporting layout", 0, L"", false},
      {"skeet", 0x1000, L"", false},
      {"skeet with its code", 0x1000, L"esp", false},
      {"Olympic trap without the 2013 rules", 0x2, L"", false},
      {"the duck pond and game", 0x2000 | 0x8000, L"", false},
      {"trench", 0x4, L"", true},
      {"ATA singles", 0x10, L"", true},
      {"ATA doubles", 0x20, L"", true},
      {"ATA fixed", 0x40, L"", true},
      {"ATA singles 50", 0x80, L"", true},
      {"wobble", 0x100, L"", true},
      {"Olympic 2013", 0x200, L"", true},
      {"doubles", 0x400, L"", true},
      {"trap bits beside skeet's", 0x1000 | 0x10, L"", true},
      {"DTL", 0, L"dtl", true},
      {"double rise", 0, L"d/r", true},
      {"ABT", 0, L"abt", true},
      {"a code that only begins like one", 0, L"dtl2", false},
  };
  for (const Case& k : cases) EXPECT_EQ(TooFarWarningApplies(k.flags, k.code), k.warns) << k.name;
}

}  // namespace
