// The shooting option dialogs' logic: what they show, the checks in their order and the values
// they store, in metric and imperial units.
#include "data/shooting_options.h"

#include <gtest/gtest.h>

#include <map>

#include "memory_platform.h"

namespace vk::testing {
namespace {

// The label message of the first refused field over the values given per control.
int Refused(const std::vector<OptionFieldCheck>& checks, const std::map<int, double>& fields) {
  // The result is 0 when no field is refused. at() throws for a control without a value, so a
  // check on an unexpected control fails the test instead of reading 0.
  return FirstRefusedField(checks, [&](int control) { return fields.at(control); });
}

// Value i belongs to control kAtaControls[i], so both arrays have to keep the same order.
std::map<int, double> AtaFields(const double shown[kAtaValueCount]) {
  std::map<int, double> fields;
  for (int i = 0; i < kAtaValueCount; ++i) fields[kAtaControls[i]] = shown[i];
  return fields;
}

// Clicks lead out of the third state but not back: 2 goes to 1, after which 1 and 0 alternate.
TEST(HitCriteria, TheBoxGoesFromTheThirdStateToCheckedToClear) {
  EXPECT_EQ(NextHitCriteriaMode(2), 1);
  EXPECT_EQ(NextHitCriteriaMode(1), 0);
  EXPECT_EQ(NextHitCriteriaMode(0), 1);
}

TEST(HitCriteria, AFarthestBelowTheNearestIsRefusedAndNothingIsCheckedWhenOff) {
  struct Case {
    int mode;
    double nearest, farthest;
    int refused;
  } cases[] = {{1, 30, 29.99, 183}, {2, 30, 30, 0}, {1, -1, 30, 182}, {1, 50.01, 60, 182},
               {1, 10, 50.5, 183},  {0, 70, 1, 0},  {2, 0, 50, 0}};
  for (const Case& c : cases) {
    const std::map<int, double> fields = {{IDC_HIT_CRITERIA_NEAREST, c.nearest},
                                          {IDC_HIT_CRITERIA_FARTHEST, c.farthest}};
    // The nearest is passed in as well because it is the lower limit of the farthest: with 30,
    // 29.99 gives 183 and 30 passes. Both fields end at 50 inclusive. For 50.01 and 60 both are
    // too large, and the nearest is reported since it is checked first.
    EXPECT_EQ(Refused(HitCriteriaChecks(c.mode, c.nearest), fields), c.refused) << c.nearest << " " << c.farthest;
  }
}

TEST(HitCriteria, DefaultsAndUnitsEachWay) {
  const HitCriteria metric = HitCriteria::Defaults(false);
  EXPECT_EQ(U8(metric.SizeText(false)), "0.10");
  EXPECT_EQ(U8(metric.NearestText(false)), "25.00");
  const HitCriteria imperial = HitCriteria::Defaults(true);
  EXPECT_DOUBLE_EQ(imperial.size, 0.0508);
  EXPECT_NEAR(imperial.nearest, 22.86, 1e-12);
  EXPECT_NEAR(imperial.farthest, 32.004, 1e-12);
  EXPECT_EQ(U8(imperial.SizeText(true)), "2.00");
  EXPECT_EQ(U8(imperial.FarthestText(true)), "35.00");
  HitCriteria stored;
  // Store takes the values as shown: 4 in x 0.0254 = 0.1016 m, 20 yd x 0.9144 = 18.288 m and 40 yd
  // = 36.576 m.
  stored.Store(2, 4, 20, 40, true);
  EXPECT_EQ(stored.mode, 2);
  EXPECT_NEAR(stored.size, 0.1016, 1e-12);
  EXPECT_NEAR(stored.nearest, 18.288, 1e-12);
  EXPECT_NEAR(stored.farthest, 36.576, 1e-12);
}

TEST(AtaTrap, ImperialReferenceDistanceRunsUpToTheDistanceInFeet) {
  // 50 yd: reference distances to 150 ft.
  double shown[kAtaValueCount] = {20, 35, 50, 150, 8, 5, 10};
  EXPECT_EQ(Refused(AtaTrapChecks(shown, false, true), AtaFields(shown)), 0);
  shown[3] = 151;
  EXPECT_EQ(Refused(AtaTrapChecks(shown, false, true), AtaFields(shown)), 105);
  // The range has a lower end too, reported under the same label.
  shown[3] = 19.9;
  EXPECT_EQ(Refused(AtaTrapChecks(shown, false, true), AtaFields(shown)), 105);
}

// The first row has several bad values and must report only the stand angle; the following rows
// mend one field at a time, so the next check in line answers. In metres the reference distance
// may equal the distance but not exceed it: 30 passes against 30 and 31 does not.
TEST(AtaTrap, ChecksInTheirOrder) {
  struct Case {
    double shown[kAtaValueCount];
    bool wobble;
    int refused;
  } cases[] = {
      {{41, 90, 10, 1, 0, 0, 0}, false, 102},    // the hidden stand angle first
      {{40, 80.5, 10, 1, 0, 0, 0}, false, 103},  //
      {{0, 80, 29, 1, 0, 0, 0}, false, 104},     //
      {{0, 80, 30, 31, 0, 0, 0}, false, 105},    //
      {{0, 80, 30, 30, 6.1, 0, 0}, false, 106},  //
      {{0, 80, 30, 30, 0.6, 9, 0}, false, 0},    // the heights are not checked
      {{0, 80, 30, 30, 99, 0.5, 3}, true, 111},  // nor the reference height of a wobble layout
      {{0, 80, 30, 30, 99, 3, 2.9}, true, 112},  //
      {{0, 80, 30, 30, 99, 3, 6}, true, 0},      //
  };
  for (const Case& c : cases)
    EXPECT_EQ(Refused(AtaTrapChecks(c.shown, c.wobble, false), AtaFields(c.shown)), c.refused);
}

TEST(AtaTrap, ShowsYardsAndFeetAndStoresMetresWithTheWobbleMean) {
  const double values[kAtaValueCount] = {20, 35, 45.72, 9.144, 2.5, 1.5, 3.5};
  double shown[kAtaValueCount];
  AtaShownValues(values, true, shown);
  EXPECT_DOUBLE_EQ(shown[0], 20);
  // The factors are written out here, so a changed conversion constant fails the test.
  EXPECT_NEAR(shown[2], 45.72 * 1.0936, 1e-12);
  EXPECT_NEAR(shown[3], 9.144 * 3.2808, 1e-12);
  double stored[kAtaValueCount];
  // Without a wobble layout, storing undoes showing for all values, the reference height included.
  AtaStoredValues(shown, false, true, stored);
  for (int i = 0; i < kAtaValueCount; ++i) EXPECT_NEAR(stored[i], values[i], 1e-12) << i;
  AtaStoredValues(values, true, false, stored);
  EXPECT_DOUBLE_EQ(stored[4], 2.5);
  // In the case above the mean (1.5 + 3.5) / 2 equals the reference height passed in. Here 7.7
  // goes in and (1 + 4) / 2 = 2.5 comes out, so the mean must have replaced it.
  const double wobble[kAtaValueCount] = {20, 35, 45, 9, 7.7, 1, 4};
  AtaStoredValues(wobble, true, false, stored);
  EXPECT_DOUBLE_EQ(stored[4], 2.5);
}

// Both limits are inclusive, but 5 m is an upper one and 36 in a lower one.
TEST(PreferredDistance, MetresOrInches) {
  EXPECT_EQ(Refused({PreferredDistanceCheck(false)}, {{IDC_OPTION_VALUE, 5}}), 0);
  EXPECT_EQ(Refused({PreferredDistanceCheck(false)}, {{IDC_OPTION_VALUE, 5.01}}), 101);
  EXPECT_EQ(Refused({PreferredDistanceCheck(true)}, {{IDC_OPTION_VALUE, 36}}), 0);
  EXPECT_EQ(Refused({PreferredDistanceCheck(true)}, {{IDC_OPTION_VALUE, 35}}), 101);
}

// Zero or less counts as off and shows 0.20 as a starting value. With the box clear the typed time
// is dropped and 0 stored; with it checked the time passes through unchanged.
TEST(SkeetOptions, BlinkingOffShowsAFifthAndStoresZero) {
  EXPECT_EQ(U8(SkeetBlinkText(0)), "0.20");
  EXPECT_EQ(U8(SkeetBlinkText(-1)), "0.20");
  EXPECT_EQ(U8(SkeetBlinkText(0.35)), "0.35");
  EXPECT_DOUBLE_EQ(SkeetBlinkStored(true, 0.2), 0.2);
  EXPECT_DOUBLE_EQ(SkeetBlinkStored(true, -3), -3) << "no check";
  EXPECT_DOUBLE_EQ(SkeetBlinkStored(false, 0.5), 0);
}

TEST(RemoteDisplay, ChannelsOneTo255) {
  for (int channel : {0, 256, -1}) EXPECT_FALSE(RemoteChannelAccepted(channel)) << channel;
  for (int channel : {1, 255}) EXPECT_TRUE(RemoteChannelAccepted(channel)) << channel;
}

}  // namespace
}  // namespace vk::testing
