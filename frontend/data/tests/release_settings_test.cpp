// The delays and automatic release settings as their dialogs copy, check and store them.
#include <gtest/gtest.h>

#include "data/about_display.h"
#include "data/release_settings.h"
#include "memory_platform.h"

namespace vk::testing {
namespace {

// The maximum is not stored but worked out: 0.5 + 1.5 = 2.00.
TEST(DelaySettingsTest, TheFieldsShowTheMinimumAndTheWindowsEnd) {
  StartedApp started;
  CAppData& app = *started.app;
  app.TrapDelay = 0.5;
  app.RandomLaunchDelay = 1.5;
  app.InterShotDelay = 0.25;
  const DelayEntry shown = DelaySettings::From(app).Shown();
  EXPECT_EQ(U8(DelayText(shown.minimum)), "0.50");
  EXPECT_EQ(U8(DelayText(shown.maximum)), "2.00");
  EXPECT_EQ(U8(DelayText(shown.interShot)), "0.25");
}

// An entry is minimum, inter-shot delay, maximum. The label is the message number of the refused
// field, and 0 means accepted. The fields are checked in that order, so an entry with all three
// above 10 names only 110, while a maximum of exactly 10 still passes.
TEST(DelaySettingsTest, TheFirstFieldOutOfItsRangeIsRefused) {
  struct Case {
    DelayEntry entry;
    int label;
  } cases[] = {
      {{0.5, 0.3, 0.4}, 115},   // the maximum below the minimum
      {{0.5, 0.3, 0.5}, 0},     // a window of no width
      {{-0.1, 0.3, 1.0}, 110},  // first of several
      {{10.5, 11, 12}, 110},   {{1.0, 10.01, 2.0}, 111}, {{1.0, 0, 10.5}, 115}, {{0, 0, 10}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RefusedDelayField(c.entry), c.label)
        << c.entry.minimum << " " << c.entry.interShot << " " << c.entry.maximum;
}

// Apply works on the copy made by From. The width is 1.5 - 1.0 = 0.5, the voice release delay is
// cleared, the on-report delay takes the minimum and the fixed delay keeps its 0.7.
TEST(DelaySettingsTest, AnAcceptedEntrySetsTheWindowAndLeavesTheFixedDelay) {
  StartedApp started;
  CAppData& app = *started.app;
  app.TrapDelay = 0.5;
  app.RandomLaunchDelay = 1.5;
  app.VoiceReleaseDelay = 0.8;
  app.OnReportDelay = 0.2;
  app.FixedLaunchDelay = 0.7;
  DelaySettings delays = DelaySettings::From(app);
  delays.Apply(DelayEntry{1.0, 0.4, 1.5});
  EXPECT_DOUBLE_EQ(delays.minimumDelay, 1.0);
  EXPECT_DOUBLE_EQ(delays.randomLaunchDelay, 0.5);
  EXPECT_DOUBLE_EQ(delays.voiceReleaseDelay, 0);
  EXPECT_DOUBLE_EQ(delays.onReportDelay, 1.0);
  EXPECT_DOUBLE_EQ(delays.interShotDelay, 0.4);
  EXPECT_DOUBLE_EQ(delays.fixedLaunchDelay, 0.7);
  EXPECT_DOUBLE_EQ(app.TrapDelay, 0.5) << "the dialog's caller stores";
}

// A stored -3 is split into a switch that is off and a value of 3, and put together again on the
// way back, so switching off loses no value.
TEST(AutoReleaseSettingsTest, TheSignIsTheSwitchAndOffKeepsTheValue) {
  StartedApp started;
  CAppData& app = *started.app;
  app.AutoReleaseInterval = -3.0;
  app.TargetDistanceSound = 30;
  AutoReleaseSettings release = AutoReleaseSettings::From(app);
  AutoReleaseEntry shown = release.Shown(false);
  EXPECT_FALSE(shown.releaseOn);
  EXPECT_DOUBLE_EQ(shown.interval, 3.0);
  EXPECT_TRUE(shown.distanceOn);
  EXPECT_EQ(RefusedAutoReleaseField(shown), 0);
  // The second argument says whether the entry is in yards, the third whether the demo mode was
  // offered.
  release.Apply(shown, false, true);
  EXPECT_DOUBLE_EQ(release.StoredInterval(), -3.0);
  EXPECT_DOUBLE_EQ(release.StoredDistance(), 30);

  shown.distanceOn = false;
  release.Apply(shown, false, true);
  EXPECT_DOUBLE_EQ(release.StoredDistance(), -30);
  // 0 has no sign to carry the switch, so it stays 0 and there is no value to bring back.
  app.AutoReleaseInterval = 0;
  EXPECT_DOUBLE_EQ(AutoReleaseSettings::From(app).StoredInterval(), 0) << "0: off without a value";
}

TEST(AutoReleaseSettingsTest, OnlySwitchedOnFieldsAreChecked) {
  struct Case {
    bool releaseOn;
    double interval;
    bool distanceOn;
    double distance;
    int label;
  } cases[] = {
      {true, 0.05, false, 0, 103},   {true, 0.1, false, 0, 0},  {true, 25.01, true, 50, 103},
      {false, 0.05, true, 9.9, 132}, {false, 0, false, 500, 0}, {true, 5, true, 100, 0},
  };
  for (const Case& c : cases) {
    AutoReleaseEntry e;
    e.releaseOn = c.releaseOn;
    e.interval = c.interval;
    e.distanceOn = c.distanceOn;
    e.distance = c.distance;
    EXPECT_EQ(RefusedAutoReleaseField(e), c.label) << c.interval << " " << c.distance;
  }
}

// The distance is held in metres: 20 / 0.9144 = 21.87, shown with one decimal in yards but with
// two in metres. The typed 50 yards come back as 45.72, compared with a tolerance because of the
// conversion.
TEST(AutoReleaseSettingsTest, ImperialUnitsShowAndTakeYards) {
  StartedApp started;
  CAppData& app = *started.app;
  app.TargetDistanceSound = 20;
  AutoReleaseSettings release = AutoReleaseSettings::From(app);
  EXPECT_EQ(U8(AutoReleaseDistanceText(release.distance, true)), "21.9");
  EXPECT_EQ(U8(AutoReleaseDistanceText(release.distance, false)), "20.00");
  AutoReleaseEntry typed = release.Shown(true);
  typed.distance = 50;
  release.Apply(typed, true, true);
  EXPECT_NEAR(release.StoredDistance(), 45.72, 1e-9);
}

TEST(AutoReleaseSettingsTest, TheDemoModeChangesOnlyWhereItIsOffered) {
  StartedApp started;
  AutoReleaseSettings release = AutoReleaseSettings::From(*started.app);
  release.demoMode = 1;
  AutoReleaseEntry typed = release.Shown(false);
  EXPECT_TRUE(typed.demo);
  typed.demo = false;
  // The entry asks for the demo mode to go off, but with the last argument false it is ignored and
  // the 1 stays. The same entry is obeyed once the mode is offered.
  release.Apply(typed, false, false);
  EXPECT_EQ(release.demoMode, 1);
  release.Apply(typed, false, true);
  EXPECT_EQ(release.demoMode, 0);
}

// A unit version is held in tenths and shown with two decimals, so 125 reads 12.50 and 41 reads
// 4.10. The items do not follow the array: slot 1 comes before slot 0.
TEST(AboutTextsTest, VersionsSerialAndTheUnitLine) {
  AboutFacts facts;
  facts.productVersion = L"2.4.0";
  facts.fileVersion = L"2.4.0.17";
  facts.engineVersion = (4u << 16) | 65u;
  facts.serial = 42;
  facts.unitVersions[0] = 125;  // firmware
  facts.unitVersions[1] = 30;
  facts.unitVersions[2] = 41;
  facts.unitVersions[3] = 0;
  const std::vector<CString> items = AboutItems(facts);
  // Stops the test on another count, because the loop below indexes an array of eight expected
  // texts.
  ASSERT_EQ(items.size(), 8u);
  const char* expected[] = {"2.4.0", "4.065", "3.00", "12.50", "4.10", "0.00", "42", "2.4.0.17"};
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(U8(items[i]), expected[i]) << "item " << i + 1;
  // A serial number of 0 stands for no unit and picks the other message.
  EXPECT_EQ(AboutUnitMessage(42), 92);
  EXPECT_EQ(AboutUnitMessage(0), 93);
}

// Position and factor convert both ways by 20: 3.0 is 60, and 100 is 5.0. A selection outside the
// list, -1 included, falls back to scene 0.
TEST(DisplayOptionsTest, TheTrackbarHoldsTwentyStepsAFactor) {
  EXPECT_EQ(ClaySizePosition(3.0), 60);
  EXPECT_EQ(ClaySizePosition(1.05), 21);
  EXPECT_DOUBLE_EQ(ClaySizeFactor(21), 1.05);
  EXPECT_DOUBLE_EQ(ClaySizeFactor(100), 5.0);
  EXPECT_EQ(SceneOfSelection(2), 2);
  EXPECT_EQ(SceneOfSelection(-1), 0) << "nothing selected";
  EXPECT_EQ(SceneOfSelection(5), 0);
}

}  // namespace
}  // namespace vk::testing
