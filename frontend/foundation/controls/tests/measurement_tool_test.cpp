// The measuring tool's presses, releases and drags over a plan whose cursor the test moves.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "foundation/controls/measurement_tool.h"

namespace {

// A missing value reads as NaN, which no expectation accepts.
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
PlanPoint Of(const std::optional<PlanPoint>& p) { return p.value_or(PlanPoint{kNone, kNone}); }
AngleDistance Of(const std::optional<AngleDistance>& r) { return r.value_or(AngleDistance{kNone, kNone}); }
BearingDistance Of(const std::optional<BearingDistance>& r) { return r.value_or(BearingDistance{kNone, kNone}); }

// A plan 100 x 100 m from (0, 0), 10 pixels to the metre.
class TestPlan final : public MeasurementPlan {
 public:
  PlanPoint cursor;
  PlanPoint GetCursorWorldPoint() override { return cursor; }
  float PixelsToWorld(int pixels) override { return static_cast<float>(pixels) / 10; }
  bool IsWithinLimits(float x, float y) override { return x >= 0 && x <= 100 && y >= 0 && y <= 100; }
  float GetZoom() override { return 10; }
  PlanPoint GetViewOffset() override { return {0, 0}; }
};

// Drives the tool as the window would: the capture follows the actions.
struct Driver {
  TestPlan plan;
  MeasurementTool tool{plan};
  bool capture = false;
  int ends = 0;

  int Apply(int actions) {
    if (actions & kMeasureRelease) capture = false;
    if (actions & kMeasureCapture) capture = true;
    if (actions & kMeasureEnd) ++ends;
    return actions;
  }
  int Down(float x, float y) {
    plan.cursor = {x, y};
    return Apply(tool.OnButtonDown(capture));
  }
  int Up(float x, float y) {
    plan.cursor = {x, y};
    return Apply(tool.OnButtonUp(capture));
  }
  int Move(float x, float y) {
    plan.cursor = {x, y};
    return Apply(tool.OnMouseMove(capture));
  }
};

TEST(MeasurementTool, PressAndReleaseThenAClickSetsB) {
  Driver d;
  EXPECT_EQ(d.Down(10, 10), kMeasureCapture);
  EXPECT_EQ(d.tool.State(), kMeasureDragging);
  d.Up(10.2F, 10);  // within 5 pixels: a click
  EXPECT_EQ(d.tool.State(), kMeasureWaitingForClick);
  EXPECT_TRUE(d.capture);
  EXPECT_FALSE(d.tool.B());
  EXPECT_EQ(d.Move(10, 30), kMeasureRedraw);
  ASSERT_TRUE(d.tool.Result());
  EXPECT_FLOAT_EQ(Of(d.tool.Result()).angle, 0);
  EXPECT_FLOAT_EQ(Of(d.tool.Result()).distance, 20);
  d.Down(10, 30);
  ASSERT_TRUE(d.tool.B());
  EXPECT_FLOAT_EQ(Of(d.tool.B()).y, 30);
  EXPECT_TRUE(d.capture);  // the segment now starts at B
  EXPECT_EQ(d.tool.State(), kMeasureDragging);
  d.Up(10, 30);  // released where it was pressed
  EXPECT_EQ(d.tool.State(), kMeasureWaitingForClick);
  // The angle phase: east of A, a quarter clockwise from north.
  d.Move(30, 10);
  ASSERT_TRUE(d.tool.C());
  EXPECT_NEAR(Of(d.tool.Result()).angle, 90, 1e-3);
  EXPECT_FLOAT_EQ(Of(d.tool.Result()).distance, 20);
  d.Down(30, 10);
  EXPECT_TRUE(d.tool.IsFinished());
  EXPECT_FALSE(d.capture);
  EXPECT_EQ(d.ends, 0);
  // Finished: the next press asks the designer to end the tool, and nothing else changes.
  EXPECT_EQ(d.Down(50, 50), kMeasureEnd);
  EXPECT_EQ(d.Up(50, 50), 0);
  EXPECT_EQ(d.ends, 1);
  EXPECT_FLOAT_EQ(Of(d.tool.A()).x, 10);
}

TEST(MeasurementTool, ADragSetsBAtTheRelease) {
  Driver d;
  d.Down(20, 20);
  d.Move(25, 20);
  EXPECT_FLOAT_EQ(Of(d.tool.Result()).distance, 5);
  EXPECT_FLOAT_EQ(Of(d.tool.Segment()).bearing, 90);
  d.Move(40, 20);
  d.Up(40, 20);
  ASSERT_TRUE(d.tool.B());
  EXPECT_FLOAT_EQ(Of(d.tool.B()).x, 40);
  EXPECT_EQ(d.tool.State(), kMeasureWaitingForClick);
  EXPECT_TRUE(d.capture);
  // Then a drag of the angle: a release away from B ends the measurement.
  d.Down(40, 20);  // the press in state 1 with B and no C changes nothing
  EXPECT_EQ(d.tool.State(), kMeasureWaitingForClick);
  d.Move(20, 0);
  EXPECT_NEAR(Of(d.tool.Result()).angle, 90, 1e-3);
  d.Down(20, 0);
  EXPECT_TRUE(d.tool.IsFinished());
}

TEST(MeasurementTool, CounterClockwiseGivesANegativeAngle) {
  struct Case {
    float cx, cy, angle;
  };
  // A at (50, 50), B due north at (50, 60).
  const Case cases[] = {
      {40, 50, -90},           // west: a quarter counter-clockwise
      {45, 41.339746F, -150},  // beyond the south-west diagonal
      {50.0F, 40, 180},        // due south: 180, not -180
      {60, 60, 45},
  };
  for (const Case& c : cases) {
    Driver d;
    d.Down(50, 50);
    d.Move(50, 60);
    d.Up(50, 60);
    d.Move(c.cx, c.cy);
    ASSERT_TRUE(d.tool.Result());
    EXPECT_NEAR(Of(d.tool.Result()).angle, c.angle, 1e-3) << c.cx << "," << c.cy;
    EXPECT_FLOAT_EQ(Of(d.tool.Result()).distance, 10);
  }
}

TEST(MeasurementTool, AClickOrReleaseOutsideTheLimitsEndsTheTool) {
  {
    Driver d;
    d.Down(10, 10);
    d.Up(10, 10);
    d.Move(150, 10);
    EXPECT_EQ(d.Down(150, 10), kMeasureRelease | kMeasureEnd);
    EXPECT_EQ(d.ends, 1);
    EXPECT_FALSE(d.capture);
    EXPECT_FALSE(d.tool.B());
  }
  {
    Driver d;
    d.Down(10, 10);
    d.Move(10, -5);
    EXPECT_EQ(d.Up(10, -5), kMeasureRelease | kMeasureEnd);  // B is not set outside
    EXPECT_FALSE(d.tool.B());
    EXPECT_FALSE(d.tool.Current());
    EXPECT_EQ(d.ends, 1);
  }
}

TEST(MeasurementTool, AReleaseWithoutAPressStartsAtTheCursor) {
  // The tool panel's own press happens before the window exists: the release arrives first.
  Driver d;
  EXPECT_EQ(d.Up(30, 30), kMeasureCapture);
  EXPECT_EQ(d.tool.State(), kMeasureWaitingForClick);
  EXPECT_FLOAT_EQ(Of(d.tool.A()).x, 30);
  // A capture the tool did not take is treated as none.
  MeasurementTool fresh(d.plan);
  EXPECT_EQ(fresh.OnButtonUp(true), kMeasureCapture);
  EXPECT_EQ(fresh.OnMouseMove(true), kMeasureRedraw);
}

TEST(MeasurementTool, LabelsInMetresOrYards) {
  struct Case {
    float value;
    bool imperial;
    const wchar_t* text;
  };
  const Case cases[] = {
      {10, true, L"10.94yd"}, {10, false, L"10.00m"}, {0.004F, false, L"0.00m"}, {91.44F, true, L"100.00yd"}};
  for (const Case& c : cases) EXPECT_STREQ(FormatMeasuredDistance(c.value, c.imperial), c.text);
  EXPECT_STREQ(FormatMeasuredAngle(-90), L"90.0\u00B0");
  EXPECT_STREQ(FormatMeasuredAngle(12.34F), L"12.3\u00B0");
}

}  // namespace
