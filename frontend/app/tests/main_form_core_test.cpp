#include "app/main_form_core.h"

#include <gtest/gtest.h>

namespace {

TEST(MainFormLayout, ShooterAndGunGroupsShareTheFreeSpace) {
  MainFormGroups g;
  g.note = {10, 4, 210, 90};
  g.stopMotion = {220, 4, 400, 90};
  g.replay = {600, 4, 700, 90};
  g.shooter = {0, 4, 50, 90};
  g.gun = {60, 4, 100, 90};
  // Normal: the free space begins 8 after the note group and ends 8 before the right edge.
  MainFormGroups n = LayoutMainForm(g, 1000, false);
  EXPECT_EQ(n.shooter, (FormBox{218, 4, 218 + 774 / 2, 90}));
  EXPECT_EQ(n.gun, (FormBox{218 + 387 + 8, 4, 992, 90}));
  EXPECT_EQ(n.replay, g.replay);
  // Replay: the replay group moves beside the stop-motion group (4 apart) and the free space
  // begins 8 after it.
  MainFormGroups r = LayoutMainForm(g, 1000, true);
  EXPECT_EQ(r.replay, (FormBox{404, 4, 504, 90}));
  EXPECT_EQ(r.shooter.left, 512);
  EXPECT_EQ(r.shooter.right, 512 + 480 / 2);
  EXPECT_EQ(r.gun.left, r.shooter.right + 8);
  EXPECT_EQ(r.gun.right, 992);
}

TEST(MainFormLayout, ControlsInsideTheirGroups) {
  const FormBox group{100, 10, 300, 80};
  const FormBox control{0, 30, 10, 50};
  struct Case {
    int left, width;
    int outLeft, outRight;
  } cases[] = {
      {2, 96, 104, 296},   // the combo boxes and the note
      {5, 90, 110, 290},   // the score reset
      {50, 48, 200, 296},  // the muzzle button
      {2, -24, 104, 128},  // a picture button: 24 pixels
      {-30, -24, 130, 154},
  };
  for (const Case& c : cases) {
    FormBox r = PlaceInGroup(group, control, c.left, c.width);
    EXPECT_EQ(r.left, c.outLeft) << c.left << " " << c.width;
    EXPECT_EQ(r.right, c.outRight) << c.left << " " << c.width;
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.bottom, 50);
  }
}

TEST(MainFormTargets, ASeparatorStandsForTheEntryAboveIt) {
  struct Case {
    int index;
    unsigned long long data;
    int chosen;
  } cases[] = {{3, 0, 2}, {0, 0, 0}, {1, 0, 0}, {3, 7, 3}, {0, 5, 0}};
  for (const Case& c : cases) EXPECT_EQ(ChosenTargetEntry(c.index, c.data), c.chosen) << c.index;
}

TEST(MainFormTargets, TheListHoldsRoundsASeparatorThenTargets) {
  struct Case {
    int rounds, target, first, entry;
  } cases[] = {{3, 2, 9, 5}, {0, 2, 9, 3}, {-1, 4, 0, 5}, {2, 0, 6, 8}, {2, -1, 0, 2}, {1, 0, 0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(TargetListEntry(c.rounds, c.target, c.first), c.entry) << c.rounds << " " << c.target;
  }
}

TEST(MainFormReplay, ButtonsByPosition) {
  struct Case {
    int shot, count;
    bool next, previous;
  } cases[] = {{1, 1, false, false}, {1, 5, true, false}, {3, 5, true, true}, {5, 5, false, true}};
  for (const Case& c : cases) {
    ReplayButtons b = ReplayButtonStates(c.shot, c.count);
    EXPECT_EQ(b.next, c.next) << c.shot << " of " << c.count;
    EXPECT_EQ(b.previous, c.previous) << c.shot << " of " << c.count;
  }
}

TEST(MainFormClock, LocalTimeThenTheEnginesClockTwoDigitsEach) {
  EXPECT_EQ(MainFormClockText(9, 5, 0, 7), "09:05 / 00:07");
  EXPECT_EQ(MainFormClockText(23, 59, 12, 30), "23:59 / 12:30");
  EXPECT_EQ(MainFormClockText(0, 0, 100, 5), "00:00 / 100:05");
}

TEST(DeviceCheck, DecisionTable) {
  using S = DeviceCheckStep;
  struct Case {
    unsigned status;
    int first, second;
    bool other;
    int flags;
    S step;
  } cases[] = {
      {0, 39, 30, false, 0, S::kUsable},
      {0, 39, 30, false, 4, S::kAskWarning},
      {140, 39, 30, false, 0, S::kRefuseWithBox},
      {140, 39, 31, false, 0, S::kV3EnvironmentThenUpgrade},
      {140, 39, 31, true, 0, S::kRefuse},
      {140, 40, 31, false, 0, S::kUsable},
      {140, 40, 31, true, 4, S::kAskWarning},
      {142, 40, 31, false, 0, S::kRequiredUpgrade},
      {143, 39, 31, false, 4, S::kRequiredUpgrade},
      {143, 39, 31, true, 0, S::kRefuse},
      {142, 40, 1, false, 0, S::kRefuseWithBox},
      {142, 40, 0, false, 0, S::kRequiredUpgrade},
      {7, 39, 30, false, 0, S::kRefuseWithBox},
      {7, 39, 31, true, 4, S::kAskWarning},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeviceCheckDecision({c.status, c.first, c.second, c.other}, c.flags), c.step)
        << c.status << " " << c.first << " " << c.second << " " << c.other << " " << c.flags;
  }
}

}  // namespace
