// The plan's geometry: bearings clockwise from north, snapped points, angle spans, label boxes.
#include <gtest/gtest.h>

#include <limits>

#include "foundation/controls/designer_geometry.h"

namespace {

TEST(DesignerGeometry, BearingAndDistanceInEveryQuadrantAndOnTheAxes) {
  struct Case {
    float x2, y2, bearing, distance;
  };
  const Case cases[] = {
      {0, 5, 0, 5},        {0, -5, 180, 5},       {-3, 0, 270, 3},        {4, 0, 90, 4},       {1, -1, 135, 1.4142F},
      {1, 1, 45, 1.4142F}, {-1, 1, 315, 1.4142F}, {-1, -1, 225, 1.4142F}, {3, 4, 36.8699F, 5}, {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const BearingDistance r = BearingAndDistance(0, 0, c.x2, c.y2);
    EXPECT_NEAR(r.bearing, c.bearing, 1e-3) << c.x2 << "," << c.y2;
    EXPECT_NEAR(r.distance, c.distance, 1e-4) << c.x2 << "," << c.y2;
  }
  // From a point other than the origin: only the difference counts.
  const BearingDistance moved = BearingAndDistance(10, 20, 10, 15);
  EXPECT_FLOAT_EQ(moved.bearing, 180);
  EXPECT_FLOAT_EQ(moved.distance, 5);
}

TEST(DesignerGeometry, PointAtBearingSnapsTinyCoordinatesToZero) {
  const PlanPoint east = PointAtBearing(0, 0, 90, 2);
  EXPECT_FLOAT_EQ(east.x, 2);
  EXPECT_EQ(east.y, 0.0F);  // cos 90° in floats is not 0: the snap makes it so
  const PlanPoint south = PointAtBearing(1, 1, 180, 1);
  EXPECT_FLOAT_EQ(south.x, 1);
  EXPECT_EQ(south.y, 0.0F);
  const PlanPoint ne = PointAtBearing(0, 0, 45, 1.4142136F);
  EXPECT_NEAR(ne.x, 1, 1e-5);
  EXPECT_NEAR(ne.y, 1, 1e-5);
  // The round trip: a bearing and distance lead back to the point.
  const BearingDistance bd = BearingAndDistance(2, 3, -4, 7);
  const PlanPoint back = PointAtBearing(2, 3, bd.bearing, bd.distance);
  EXPECT_NEAR(back.x, -4, 1e-4);
  EXPECT_NEAR(back.y, 7, 1e-4);
}

TEST(DesignerGeometry, AngleSpanIsClockwiseFromTheFirstDirection) {
  struct Case {
    float x1, y1, x2, y2, angle, distance;
  };
  const Case cases[] = {
      {0, 2, 1, 0, 90, 2},    // north to east
      {1, 0, 0, 3, 270, 1},   // east to north: three quarters clockwise
      {0, 1, 0, 1, 0, 1},     // the same direction
      {0, 1, 0, -1, 180, 1},  // opposite
      {-1, 0, 0, 1, 90, 1},   // west to north across 360
  };
  for (const Case& c : cases) {
    const AngleDistance r = AngleSpan(0, 0, c.x1, c.y1, c.x2, c.y2);
    EXPECT_NEAR(r.angle, c.angle, 1e-3) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_NEAR(r.distance, c.distance, 1e-5);
  }
}

TEST(DesignerGeometry, LabelRectMovesRoundTheMiddleWithTheBearing) {
  // A 20-unit line from the origin; the label 40 x 10 pixels at zoom 2 is 20 x 5 units.
  struct Case {
    float bearing, left, top;
  };
  const float h = 5;
  const float w = 20;
  const Case cases[] = {
      {0, 0, 10 - h / 2},                 // north: the middle (0, 10), beside the line
      {45, 7.0710678F, 7.0710678F - h},   // later ranges win at the shared bound
      {90, 10 - 45 * w / 90, -h},         // east: centred on the line, above it
      {180, -w, -10 - h / 2},             // south
      {270, -10 - (w - 45 * w / 90), 0},  // west
      {350, -1.7364818F, 9.8480775F - 35 * (h / 2) / 45},
  };
  for (const Case& c : cases) {
    const PlanRect r = LabelRect(2, 0, 0, c.bearing, 20, 10, 40);
    EXPECT_NEAR(r.left, c.left, 1e-4) << c.bearing;
    EXPECT_NEAR(r.top, c.top, 1e-4) << c.bearing;
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
  }
  // A plan of no zoom gives a label of no size, not an infinite one.
  const PlanRect none = LabelRect(0, 0, 0, 0, 20, 10, 40);
  EXPECT_EQ(none.width, 0.0F);
  EXPECT_EQ(none.height, 0.0F);
}

TEST(DesignerGeometry, IsWithinDistanceIncludesTheLimit) {
  EXPECT_TRUE(IsWithinDistance(0, 0, 3, 4, 5));
  EXPECT_FALSE(IsWithinDistance(0, 0, 3, 4, 4.99F));
  EXPECT_TRUE(IsWithinDistance(1, 1, 1, 1, 0));
}

}  // namespace

namespace {

TEST(DesignerGeometry, AngleHelpersWrapAtFullCircle) {
  struct Case {
    float got, want;
  };
  const Case cases[] = {
      {AddAngle(350, 20), 10},        {AddAngle(180, 180), 360},      {AddAngle(10, 20), 30},
      {AngleDifference(10, 20), 350}, {AngleDifference(20, 10), 10},  {AngleDifference(0, 0), 0},
      {OppositeBearing(270), 90},     {OppositeBearing(180), 360},    {OppositeBearing(0), 180},
      {AngleBetween(10, 30, 0), 20},  {AngleBetween(30, 10, 3), 340}, {AngleBetween(10, 30, 1), 340},
      {AngleBetween(30, 10, 2), 20},  {AngleBetween(10, 30, 4), 0},   {AngleBetween(10, 30, -1), 0},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) EXPECT_FLOAT_EQ(cases[i].got, cases[i].want) << i;
}

TEST(DesignerGeometry, PointsVectorsRoundingAndRectangles) {
  const PlanPoint p = OffsetPoint(-1.00005F, 2, 1, 0);
  EXPECT_EQ(p.x, 0.0F);  // below 0.0001 in size: exactly 0
  EXPECT_FLOAT_EQ(p.y, 2);
  const PlanVector v = VectorBetween(1, 2, 4, -2);
  EXPECT_FLOAT_EQ(v.dx, 3);
  EXPECT_FLOAT_EQ(v.dy, -4);

  struct Round {
    float value, step, want;
  };
  const Round rounds[] = {{2.5F, 1, 3}, {2.4F, 1, 2}, {7, 0, 7}, {-7.3F, 5, -5}, {12, 5, 10}, {12.5F, 5, 15}};
  for (const Round& r : rounds) EXPECT_FLOAT_EQ(RoundToMultiple(r.value, r.step), r.want) << r.value << "/" << r.step;

  EXPECT_FLOAT_EQ(MoveTowards(3, 5, 10, 20), 12);
  EXPECT_FLOAT_EQ(MoveTowards(5, 3, 10, 0), 8);
  EXPECT_FLOAT_EQ(MoveTowards(5, 3, 10, 10), 8);  // not below: moves down

  const PlanRect r = NormaliseRect(5, -1, 2, 3);
  EXPECT_FLOAT_EQ(r.left, 2);
  EXPECT_FLOAT_EQ(r.top, -1);
  EXPECT_FLOAT_EQ(r.width, 3);
  EXPECT_FLOAT_EQ(r.height, 4);
}

TEST(DesignerGeometry, TruncationHoldsFarValuesToTheIntsRange) {
  struct Case {
    float value;
    int want;
  };
  const Case cases[] = {{2.9F, 2},
                        {-2.9F, -2},
                        {1e8F, 100000000},
                        {2147483520.0F, 2147483520},
                        {2147483648.0F, 2147483647},
                        {1e30F, 2147483647},
                        {-2147483648.0F, -2147483647 - 1},
                        {-1e30F, -2147483647 - 1},
                        {std::numeric_limits<float>::infinity(), 2147483647},
                        {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const Case& c : cases) EXPECT_EQ(TruncatedToInt(c.value), c.want) << c.value;
}

TEST(DesignerGeometry, DistanceAlongABearingLineIsTheFootOfThePerpendicular) {
  struct Case {
    float x, y, bearing, px, py, want;
  };
  const Case cases[] = {
      {0, 0, 0, 3, 4, 4},   // north: the y distance
      {0, 0, 90, 3, 4, 3},  // east: the x distance
      {1, 1, 45, 3, 3, 2.8284F}, {0, 0, 0, 0, 0, 0},
      {0, 0, 180, 0, 5, 5},  // behind the point: still the length to the foot
  };
  for (const Case& c : cases)
    EXPECT_NEAR(DistanceAlongBearingLine(c.x, c.y, c.bearing, c.px, c.py), c.want, 1e-4) << c.bearing;
}

TEST(DesignerGeometry, MetreConversions) {
  EXPECT_NEAR(MetresToFeet(1), 3.28084, 1e-5);
  EXPECT_NEAR(MetresToInches(2), 78.74016, 1e-4);
  EXPECT_NEAR(MetresToYards(100), 109.36133, 1e-3);
}

}  // namespace
