// The arithmetic of the side view and the launch configuration pane: slider ranges and stops,
// placement order, scaling and mirroring, the bank and target maps both ways, the vertical
// range's maximum and the one skipped refresh.
#include <gtest/gtest.h>

#include <set>

#include "designer/trap_panels.h"

namespace designer {
namespace {

TEST(TrapPanels, AngleSlidersRangesAndStops) {
  struct Case {
    float z;
    bool rabbit;
    int low, high;
  };
  for (const Case& c :
       {Case{0, false, 0, 90}, Case{-1, true, 0, 90}, Case{1.5F, false, -90, 90}, Case{1.5F, true, -44, 90}}) {
    const AngleSliderRange r = SideViewAngleRange(c.z, c.rabbit);
    EXPECT_EQ(SliderPositionToAngle(0, r), c.low) << c.z << c.rabbit;
    EXPECT_EQ(SliderPositionToAngle(r.maximum, r), c.high);
    EXPECT_EQ(AngleToSliderPosition(12.7F, r), 12 + r.offset);
  }
  EXPECT_EQ(ClampHighestAngle(5, 10), 10.0F);
  EXPECT_EQ(ClampHighestAngle(15, 10), 15.0F);
  EXPECT_EQ(ClampLowestAngle(25, 20), 20.0F);
  EXPECT_EQ(ClampLowestAngle(-5, 20), -5.0F);
}

TEST(TrapPanels, SideViewPlacesScalesAndTurns) {
  EXPECT_EQ(SideViewPlacementOrder(120, 0), (std::array<int, 4>{1, 2, 3, 0}));
  EXPECT_EQ(SideViewPlacementOrder(300, 2), (std::array<int, 4>{1, 2, 3, 0}));
  EXPECT_EQ(SideViewPlacementOrder(120, 5), (std::array<int, 4>{3, 0, 1, 2}));
  EXPECT_EQ(SideViewPlacementOrder(45, 0), (std::array<int, 4>{3, 0, 1, 2}));
  // Only the area left of x = 0 and below y = 0 is in view: place 2 (below left) is chosen.
  const auto view = [](float x, float y) { return x <= 0 && y <= 0; };
  const PlanPoint a = ChooseSideViewAnchor(0, 0, 10, 5, 120, 0, view);
  EXPECT_EQ(a.x, -10.0F);
  EXPECT_EQ(a.y, 0.0F);
  // Nothing in view: the order's first.
  const PlanPoint none = ChooseSideViewAnchor(0, 0, 10, 5, 45, 0, [](float, float) { return false; });
  EXPECT_EQ(none.x, 0.0F);
  EXPECT_EQ(none.y, 0.0F);

  EXPECT_FLOAT_EQ(SideViewScale(40, 5, 400, 150), 10);      // 50 px high: by the width
  EXPECT_FLOAT_EQ(SideViewScale(-40, 20, 400, 150), 7.5F);  // 200 px: by the height
  EXPECT_EQ(SideViewScale(0, 5, 400, 150), 0.0F);           // nothing to draw
  EXPECT_TRUE(SideViewRunsRight(90));
  EXPECT_TRUE(SideViewRunsRight(180));
  EXPECT_FALSE(SideViewRunsRight(270));  // west: mirrored
  EXPECT_FALSE(SideViewRunsRight(0));
}

TEST(TrapPanels, BankTargetAndVerticalRange) {
  struct Bank {
    int position;
    float bank;
    int shown;
  };
  for (const Bank& b : {Bank{0, 179.99F, -180}, Bank{180, 360, 0}, Bank{270, 90, 90}, Bank{90, 270, -90}}) {
    EXPECT_EQ(BankFromSlider(b.position), b.bank) << b.position;
    EXPECT_EQ(BankShown(b.position), b.shown);
    EXPECT_EQ(SliderFromBank(b.bank), b.position) << b.bank;
  }
  struct Target {
    int position;
    float direction;
  };
  for (const Target& t : {Target{90, 180}, Target{300, 331}, Target{271, 360}, Target{270, 0}, Target{0, 270}}) {
    EXPECT_EQ(TargetFromSlider(t.position), t.direction) << t.position;
    EXPECT_EQ(SliderFromTarget(t.direction), t.position) << t.direction;
  }
  EXPECT_EQ(SliderFromTarget(-5), 0);
  EXPECT_EQ(VerticalRangeMaximum(30, 0), 60);
  EXPECT_EQ(VerticalRangeMaximum(60, 0), 60);
  EXPECT_EQ(VerticalRangeMaximum(20, 1.5F), 140);
  EXPECT_EQ(VerticalRangeMaximum(-30, 1.5F), 120);

  LaunchPanelRefresh refresh;
  EXPECT_TRUE(refresh.Notice());
  refresh.RangeChanged();
  EXPECT_FALSE(refresh.Notice());
  EXPECT_TRUE(refresh.Notice());
}

}  // namespace
}  // namespace designer
