#include "app/target_stop_motion.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "app/frame_core.h"
#include "cycle_fakes.h"

namespace {

using namespace cycle_test;

TEST(StopMotion, TrapBsDelayInThousandthsOfTheFlight) {
  struct Case {
    int kind;
    double pairDelay, flight;
    int delay;
  } cases[] = {
      {layout::kReportPair, 0, 3.0, 512},  // 1.5 s
      {layout::kFollowingPair, 1.0, 4.0, 256},  {layout::kSimultaneousPair, 1.0, 4.0, 0}, {layout::kSingle, 0, 3.0, 0},
      {layout::kReportPair, 0, 0.0, 0},  // no flight yet: no division by 0
      {layout::kFollowingPair, 2.0, 1.0, 2048},
  };
  for (const Case& k : cases)
    EXPECT_EQ(StopMotionDelay(k.kind, k.pairDelay, k.flight), k.delay) << k.kind << " " << k.flight;
}

TEST(StopMotion, AFollowingPairsSecondClayWaitsAtItsStartUntilTheSliderPassesItsDelay) {
  Frozen c;
  c.Selected(2);  // traps 2 and 3, pair delay 1.5 s; a 3 s flight: 512
  ASSERT_TRUE(c.core.StopMotionPart().ShowStopMotion(300, nullptr, 1));
  ASSERT_EQ(c.motion.freezes.size(), 2u);
  EXPECT_EQ(c.motion.freezes[0].trap, c.core.CycleState().trapA);
  EXPECT_EQ(c.motion.freezes[0].position, 300);
  EXPECT_EQ(c.motion.freezes[1].trap, c.core.CycleState().trapB);
  EXPECT_EQ(c.motion.freezes[1].position, 0);
  EXPECT_EQ(c.j.Count("pattern"), 1);
  EXPECT_EQ(c.j.Count("result"), 1);
  EXPECT_NE(c.core.TargetRun().ShotObject(0), 0);
  EXPECT_EQ(c.core.TargetRun().ShotObject(1), 0);

  c.j.calls.clear();
  c.motion.freezes.clear();
  ASSERT_TRUE(c.core.StopMotionPart().ShowStopMotion(700, nullptr, 1));
  EXPECT_EQ(c.motion.freezes[1].position, 700 - 512);
  EXPECT_EQ(c.j.Count("pattern"), 2);
  EXPECT_NE(c.core.TargetRun().ShotObject(1), 0);
  // The previous patterns were deleted first.
  EXPECT_EQ(c.j.Count("deleteShot"), 1);
  const std::string b = std::to_string(c.core.CycleState().trapB);
  EXPECT_TRUE(c.j.Has("result " + b + " second 2 11.18mph  (5.00 m/s) Trap" + b));
}

TEST(StopMotion, AtTheStartTheClaysAreFrozenWithoutPatterns) {
  Frozen c;
  c.Selected(3);
  // Two shots heard at the released pair, then the session's next target continuing.
  c.StartSession();
  c.core.ReleaseTarget(true);
  ASSERT_EQ(c.core.AcceptShot(0, nullptr), 0);
  ASSERT_EQ(c.core.AcceptShot(0, nullptr), 0);
  c.core.ContinueSession();
  ASSERT_TRUE(c.core.TargetRun().Continuing());
  ASSERT_EQ(c.core.TargetRun().ShotsHeard(), 2);
  c.j.calls.clear();
  c.motion.freezes.clear();
  ASSERT_TRUE(c.core.StopMotionPart().ShowStopMotion(0, nullptr, 1));
  EXPECT_EQ(c.motion.freezes.size(), 2u);
  EXPECT_EQ(c.j.Count("pattern"), 0);
  EXPECT_TRUE(c.core.TargetRun().StopMotionActive());
  EXPECT_EQ(c.core.TargetRun().StopMotionMode(), 1);
  EXPECT_FALSE(c.core.TargetRun().Continuing());
  EXPECT_EQ(c.core.TargetRun().ShotsHeard(), 0);
  EXPECT_TRUE(c.core.TargetRun().ShotGate().stopMotionActive);  // the engine's thread sees it
  // Being reset (the form's slider reports its reset while stop motion is left): nothing.
  bool shown = true;
  std::size_t before = 0, after = 0;
  c.panels.onResetStopMotion = [&] {
    before = c.j.calls.size();
    shown = c.core.StopMotionPart().ShowStopMotion(100, nullptr, 1);
    after = c.j.calls.size();
  };
  c.core.LeaveStopMotion(0);
  ASSERT_GT(before, 0u);
  EXPECT_FALSE(shown);
  EXPECT_EQ(after, before);
}

TEST(StopMotion, FreezeFlagsAndTheLaserMode) {
  struct Case {
    int heads, modeFlags;
    int headAnswer;
    unsigned flagsA, flagsB;
    bool lasers;
  } cases[] = {
      {2, 1, 1, 4, 4, false},     {1, 1, 1, 4, 5, false},  // one head: B's freeze leaves the laser alone
      {1, 1, -1, 4, 4, false},                             // ... unless A's freeze failed
      {2, 0x101, 1, 6, 6, false},                          // the freeze flag
      {2, 2, 1, 5, 5, true},                               // laser mode: the heads show the frozen clays
  };
  for (const Case& k : cases) {
    Frozen c;
    c.engine.deviceType = k.heads;
    c.motion.head = k.headAnswer;
    c.Selected(3);
    c.core.StopMotionPart().ShowStopMotion(600, nullptr, k.modeFlags);
    ASSERT_EQ(c.motion.freezes.size(), 2u);
    EXPECT_EQ(c.motion.freezes[0].flags, k.flagsA) << k.heads << " " << k.modeFlags;
    EXPECT_EQ(c.motion.freezes[1].flags, k.flagsB) << k.heads << " " << k.modeFlags;
    EXPECT_EQ(c.j.Count("laserAt") > 0, k.lasers) << k.modeFlags;
  }
}

// Laser mode shows the frozen clays with the unit's lasers: their shots are taken only when the
// projector shows the targets (its window shown, no unit to show them), both where the engine's
// thread asks and where the frame handles the shot.
TEST(StopMotion, LaserModeTakesShotsOnlyWhenTheProjectorShowsTheTargets) {
  struct Case {
    const char* name;
    bool window, unitOpen;
    int mode;
    bool taken;
  } cases[] = {
      {"laser mode, no projector", false, true, 2, false},
      {"laser mode, the unit shows the targets", true, true, 2, false},
      {"laser mode, the projector shows the targets", true, false, 2, true},
      {"normal mode", false, true, 1, true},
  };
  for (const Case& k : cases) {
    Journal j;
    cycle_test::JournalledWindow projector(j);
    projector.exists = k.window;
    WindowlessPorts given;
    given.projectorWindow = &projector;
    Frozen c(given, &j);
    c.views.open = k.unitOpen;
    c.Selected(1);
    c.core.StopMotionPart().ShowStopMotion(400, nullptr, k.mode);
    c.core.SyncShotGate();
    EXPECT_EQ(c.core.AcceptShot(0, nullptr), k.taken ? 0 : 1) << k.name;
    c.j.calls.clear();
    SimShotSlot raw{};
    raw.bytes[16] = 1;  // head 1
    c.core.ShotsPart().OnEngineEvent(1, &raw);
    EXPECT_EQ(c.j.Count("raw "), k.taken ? 1 : 0) << k.name;
  }
}

TEST(StopMotion, OnlyTheChosenTrapsPatternIsDrawn) {
  Frozen c;
  c.Selected(3);
  c.core.StopMotionPart().ShowPatternOfTrap(c.core.CycleState().trapB);  // a coaching page's trap
  c.core.StopMotionPart().ShowStopMotion(600, nullptr, 1);
  EXPECT_EQ(c.j.Count("pattern"), 1);
  EXPECT_TRUE(c.j.Has("pattern " + std::to_string(c.core.CycleState().trapB) + " barrel 1"));
}

TEST(StopMotion, EnteringStopsTheUnitAndShowsTheStart) {
  Frozen c;
  c.Selected(1);
  EXPECT_TRUE(c.core.TargetCyclePart().EnterStopMotion());
  EXPECT_TRUE(c.j.Has("simStop 18"));
  EXPECT_LT(c.j.Index("simStop 18"), c.j.Index("freeze 1 at 0"));
  EXPECT_TRUE(c.core.TargetRun().StopMotionActive());
  // Leaving without resuming clears it all.
  c.core.LeaveStopMotion(0);
  EXPECT_FALSE(c.core.TargetRun().StopMotionActive());
}

TEST(StopMotion, ARawShotIsDrawnAgainstTheClayOfTheHeadThatSawIt) {
  Frozen c;
  c.Selected(3);
  c.motion.head = 2;  // trap A shows on head 2
  c.core.StopMotionPart().ShowStopMotion(400, nullptr, 1);
  c.j.calls.clear();
  ShotFields raw;
  raw.head = 2;
  raw.spotX = 120;
  raw.spotY = 80;
  c.core.StopMotionPart().ShowStopMotionShot(raw);
  EXPECT_TRUE(c.j.Has("raw " + std::to_string(c.core.CycleState().trapA) + " 1 120,80 flags 32"));
  raw.head = 1;
  c.core.StopMotionPart().ShowStopMotionShot(raw);
  EXPECT_TRUE(c.j.Has("raw " + std::to_string(c.core.CycleState().trapB) + " 1 120,80 flags 40"));
  EXPECT_TRUE(c.j.Has("freeze " + std::to_string(c.core.CycleState().trapA) + " at 400"));
}

// A raw shot in stop motion takes barrel 2 while the tools panel's head 2 box is checked, and the
// clays freeze again on the projector's picture (flags 0xC) when it shows the targets, else with
// the unit's lasers (4).
TEST(StopMotion, ARawShotTakesTheToolsPanelsBarrelAndFreezesWhereTheTargetsShow) {
  struct Case {
    const char* name;
    bool secondHead, projectorShows;
    int barrel;
    unsigned freeze;
  } cases[] = {
      {"barrel 1, the unit shows the targets", false, false, 1, 4},
      {"barrel 2, the unit shows the targets", true, false, 2, 4},
      {"barrel 1, the projector shows the targets", false, true, 1, 0xC},
      {"barrel 2, the projector shows the targets", true, true, 2, 0xC},
  };
  for (const Case& k : cases) {
    Journal j;
    cycle_test::JournalledWindow projector(j);
    projector.exists = k.projectorShows;
    WindowlessPorts given;
    given.projectorWindow = &projector;
    Frozen c(given, &j);
    c.views.open = !k.projectorShows;
    c.Selected(3);
    c.core.StopMotionPart().ShowStopMotion(400, nullptr, 1);
    c.motion.secondHead = k.secondHead;
    c.motion.freezes.clear();
    c.j.calls.clear();
    SimShotSlot raw{};
    raw.bytes[16] = 1;  // head 1, trap A's
    c.core.ShotsPart().OnEngineEvent(1, &raw);
    EXPECT_EQ(c.j.Count("raw " + std::to_string(c.core.CycleState().trapA) + " " + std::to_string(k.barrel) + " "), 1)
        << k.name;
    ASSERT_EQ(c.motion.freezes.size(), 2u) << k.name;
    for (const FakeStopMotion::Freeze& freeze : c.motion.freezes) {
      EXPECT_EQ(freeze.flags, k.freeze) << k.name;
      EXPECT_EQ(freeze.position, 400) << k.name;
    }
  }
}

TEST(StopMotion, TheAccessorsGiveTheFrozenClaysUntilStopMotionIsLeft) {
  // Target 2 is a following pair (trap B 512 behind), target 1 a single clay.
  struct Case {
    int target, position;
    float timeA, timeB;  // the fake freezes trap n's clay at x = n, time = position / 1024
    bool trapB;
  } cases[] = {
      {2, 700, 700.0F / 1024, (700.0F - 512) / 1024, true},
      {2, 300, 300.0F / 1024, 0, true},  // trap B still waits at its start
      {1, 512, 0.5F, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.target * 10000 + k.position);
    Frozen c;
    // A clay frozen before (another target's) is not what the table gives afterwards.
    c.Selected(2);
    ASSERT_TRUE(c.core.StopMotionPart().ShowStopMotion(1000, nullptr, 1));
    c.Selected(k.target);
    ASSERT_TRUE(c.core.StopMotionPart().ShowStopMotion(k.position, nullptr, 1));
    float where[3] = {9, 9, 9};
    EXPECT_TRUE(c.core.StopMotionPart().GetStopMotionPosition(where, 0));
    EXPECT_FLOAT_EQ(where[0], static_cast<float>(c.core.CycleState().trapA));
    EXPECT_FLOAT_EQ(c.core.StopMotionPart().GetStopMotionValue(0), k.timeA);
    EXPECT_TRUE(c.core.StopMotionPart().GetStopMotionPosition(where, 1));
    EXPECT_FLOAT_EQ(where[0], k.trapB ? static_cast<float>(c.core.CycleState().trapB) : 0.0F);
    EXPECT_FLOAT_EQ(c.core.StopMotionPart().GetStopMotionValue(1), k.timeB);

    // A raw shot meanwhile keeps the clays where the slider holds them.
    ShotFields raw;
    raw.head = 1;
    c.core.StopMotionPart().ShowStopMotionShot(raw);
    EXPECT_FLOAT_EQ(c.core.StopMotionPart().GetStopMotionValue(0), k.timeA);

    c.core.LeaveStopMotion(0);
    for (int i : {0, 1}) {
      EXPECT_TRUE(c.core.StopMotionPart().GetStopMotionPosition(where, i));
      EXPECT_FLOAT_EQ(where[0], 0.0F);
      EXPECT_FLOAT_EQ(c.core.StopMotionPart().GetStopMotionValue(i), 0.0F);
    }
  }
}

TEST(StopMotion, SpeedText) {
  const float velocity[3] = {3, 4, 0};
  EXPECT_EQ(Narrow(ClaySpeedText(velocity)), "11.18mph  (5.00 m/s)");
}

}  // namespace
