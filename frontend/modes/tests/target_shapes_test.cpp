#include "modes/target_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

CTargetShapeSet Line(std::vector<CString> zones) {
  zones.insert(zones.begin(), {L"#HITZONE", L"model"});
  return CTargetShapeSet(zones);
}

const CString kSquare = L"m(0 0 0 0 1 0 1 0 1 1 1 1 0 1 0 1)";

TEST(TargetShapes, BuiltInModelFindsTheCircleAtTheAimPoint) {
  CTargetShapeSet set(std::vector<CString>{L"#HITZONE", L"nato11a", L"h(0.325 0.76)", L"c(0.325 0.76 0.05 0.05)"});
  EXPECT_EQ(set.GetName(), L"nato11a");
  double x = 0, y = 0;
  ASSERT_TRUE(set.GetAimPoint(x, y));
  EXPECT_FLOAT_EQ(x, 0.325F);
  EXPECT_FLOAT_EQ(y, 0.76F);
  float offset[2] = {9, 9}, rim[2] = {9, 9};
  EXPECT_EQ(set.FindNearestZone(0, 0, 0, offset, rim), 1);
  EXPECT_EQ(offset[0], 0);
  EXPECT_EQ(offset[1], 0);
  EXPECT_FLOAT_EQ(rim[0], 0);
  EXPECT_FLOAT_EQ(rim[1], -0.05F);
  EXPECT_EQ(set.GetLastZoneText(), L"c(0.325 0.76 0.05 0.05)");
  EXPECT_DOUBLE_EQ(set.Zone(1)->GetDistance(0, 0, 0.325F, 0.76F, 0, nullptr, nullptr), 0);
}

TEST(TargetShapes, AimPointComesFromTheFirstZoneUntilAnAimZoneFollows) {
  struct Case {
    std::vector<CString> zones;
    double x, y;
  } cases[] = {
      {{L"c(1 2 0.1 0.2)"}, 1, 2},                    // a circle as aim point
      {{L"c(1 2 0.1 0.2)", L"h(3 4)"}, 3, 4},         // an aim zone wins over it
      {{L"h(1 1)", L"c(0 0 1 1)", L"h(2 3)"}, 2, 3},  // the last aim zone wins
      {{L"h(5)"}, 5, 0},                              // a missing value reads 0
  };
  for (const Case& c : cases) {
    CTargetShapeSet set = Line(c.zones);
    double x = -1, y = -1;
    ASSERT_TRUE(set.GetAimPoint(x, y));
    EXPECT_FLOAT_EQ(x, c.x);
    EXPECT_FLOAT_EQ(y, c.y);
  }
  CTargetShapeSet empty;
  double x = 0, y = 0;
  EXPECT_FALSE(empty.GetAimPoint(x, y));
  EXPECT_EQ(empty.FindNearestZone(0, 0, 0, nullptr, nullptr), -1);
}

TEST(TargetShapes, ZoneTextsOutsideTheGrammarTakeNoPart) {
  CTargetShapeSet set = Line({L"circle 0 0 0.35", L"x(1 2)", L"C(0 0 1 1)"});
  ASSERT_EQ(set.Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(set.Zone(i)->GetKind(), CTargetShape::kNoShape) << i;
  EXPECT_EQ(set.FindNearestZone(0, 0, 0, nullptr, nullptr), -1);
}

TEST(TargetShapes, PolygonVerticesByRadiusSet) {
  const CTargetShape six(L"m(1 2 3 4 5 6)");
  EXPECT_EQ(six.GetPolygonPoints(0, 1, 0), (std::vector<float>{1, 2}));
  EXPECT_EQ(six.GetPolygonPoints(1, 1, 0), (std::vector<float>{3, 4}));
  EXPECT_EQ(six.GetPolygonPoints(0, 2, 10), (std::vector<float>{12, 4}));
  EXPECT_TRUE(CTargetShape(L"c(1 2 3 4)").GetPolygonPoints(0, 1, 0).empty());

  // "l" items continue the polygon before them; with none before they are left out.
  CTargetShapeSet set = Line({L"l9 9 9 9", L"m(0 0 0 0 1 0 1 0", L"l1 1 1 1 0 1 0 1)"});
  ASSERT_EQ(set.Count(), 1);
  EXPECT_EQ(set.Zone(0)->GetPolygonPoints(0, 1, 0), (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
}

TEST(TargetShapes, AddCircleOnAnEmptySetMakesTheAimPointFirst) {
  CTargetShapeSet set;
  const CTargetShape* circle = set.AddCircle(1, 2, 0.5F, 0.25F);
  ASSERT_EQ(set.Count(), 2);
  EXPECT_EQ(set.Zone(0)->GetKind(), CTargetShape::kAimPoint);
  EXPECT_EQ(set.Zone(0)->GetText(), L"h(1 2)");
  EXPECT_EQ(set.Zone(1), circle);
  EXPECT_EQ(circle->GetText(), L"c(1 2 0.5 0.25)");
  set.AddCircle(3, 3, 1, 1);
  EXPECT_EQ(set.Count(), 3);  // the aim point is made once
}

TEST(TargetShapes, CircleRimTakesTheRadiusOfTheSet) {
  struct Case {
    const wchar_t* zone;
    int set;
    float rimLength;
  } cases[] = {{L"c(0 0 1 2)", 0, 1}, {L"c(0 0 1 2)", 1, 2}, {L"c(0 0 1)", 1, 1}, {L"c(0 0)", 0, 0}};
  for (const Case& c : cases) {
    float offset[2], rim[2];
    const double d = CTargetShape(c.zone).GetDistance(3, 4, 0, 0, c.set, offset, rim);
    EXPECT_DOUBLE_EQ(d, 5);
    EXPECT_FLOAT_EQ(offset[0], -3);
    EXPECT_FLOAT_EQ(offset[1], -4);
    EXPECT_NEAR(std::hypot(rim[0], rim[1]), c.rimLength, 1e-6);
  }
}

// A polygon's distance is to its edge (0 inside); every edge, the closing one too, can give
// the rim; offset and rim are always set.
TEST(TargetShapes, PolygonDistanceAndRim) {
  const CTargetShape square(kSquare);
  struct Case {
    float x, y;
    double distance;
    float offsetX, offsetY, rimX, rimY;
  } cases[] = {
      {0.25F, 0.5F, 0, -0.25F, 0, -0.5F, 0},  // inside, through the closing edge (3 to 0)
      {2, 0.5F, 1, 1.5F, 0, 0.5F, 0},         // right of it
      {-1, 0.5F, 1, -1.5F, 0, -0.5F, 0},      // left: the closing edge
      {0.5F, 3, 2, 0, 2.5F, 0, 0.5F},         // above
      {2, 2, std::sqrt(2.0), 1.5F, 1.5F, 0.5F, 0.5F},
      {0.5F, 0.5F, 0, 0, 0, 0, 0},  // at the centroid
  };
  for (const Case& c : cases) {
    float offset[2] = {7, 7}, rim[2] = {7, 7};
    EXPECT_NEAR(square.GetDistance(c.x, c.y, 0, 0, 0, offset, rim), c.distance, 1e-6) << c.x << "," << c.y;
    EXPECT_NEAR(offset[0], c.offsetX, 1e-6);
    EXPECT_NEAR(offset[1], c.offsetY, 1e-6);
    EXPECT_NEAR(rim[0], c.rimX, 1e-6) << c.x << "," << c.y;
    EXPECT_NEAR(rim[1], c.rimY, 1e-6) << c.x << "," << c.y;
  }
  // A polygon of one vertex measures to that point.
  EXPECT_NEAR(CTargetShape(L"m(1 1 1 1)").GetDistance(4, 5, 0, 0, 0, nullptr, nullptr), 5, 1e-6);
}

TEST(TargetShapes, NearestZoneIsTheTrueNearest) {
  // A polygon far away no longer wins over a circle the shot is close to.
  CTargetShapeSet set = Line({L"h(0 0)", L"m(10 10 10 10 11 10 11 10 11 11 11 11)", L"c(0 0 0.1 0.1)"});
  float offset[2], rim[2];
  EXPECT_EQ(set.FindNearestZone(0.05F, 0, 0, offset, rim), 2);
  EXPECT_EQ(set.FindNearestZone(10.5F, 10.2F, 0, offset, rim), 1);
  // On equal distances the earlier zone wins.
  CTargetShapeSet twins = Line({L"c(0 0 1 1)", L"c(0 0 2 2)"});
  EXPECT_EQ(twins.FindNearestZone(1, 0, 0, nullptr, nullptr), 0);
}

TEST(TargetShapes, DrawStepsOfEachKind) {
  CTargetShapeSet set =
      Line({L"h(0.325 0.76)", L"c(0.325 0.76 0.05 0.1)", L"m(0 0 0 0 0.65 0 0.65 0 0.325 1 0.325 1)", L"junk"});
  const ShapeRect box{10, 20, 130, 200};  // 130 pixels for 0.65 m: 200 pixels a metre
  for (const unsigned flags : {0U, kShapesTranslucent}) {
    std::vector<DrawStep> steps;
    set.Draw(steps, box, 0.65, 1, flags);
    ASSERT_EQ(steps.size(), 3U);
    const std::uint32_t grey = flags != 0 ? 0x80C0C0C0 : 0xFFC0C0C0;
    // The aim point: radius 0.01 m, always opaque cyan.
    EXPECT_EQ(steps[0].op, DrawOp::kFillEllipse);
    EXPECT_EQ(steps[0].argb, 0xFF00FFFFU);
    EXPECT_FLOAT_EQ(steps[0].x, 10 + 65 - 2);
    EXPECT_FLOAT_EQ(steps[0].y, 20 + 200 - 152 - 2);
    EXPECT_FLOAT_EQ(steps[0].w, 4);
    // The circle of radius set 1: 0.1 m.
    EXPECT_EQ(steps[1].op, DrawOp::kFillEllipse);
    EXPECT_EQ(steps[1].argb, grey);
    EXPECT_FLOAT_EQ(steps[1].x, 10 + 65 - 20);
    EXPECT_FLOAT_EQ(steps[1].y, 20 + 200 - 152 - 20);
    EXPECT_FLOAT_EQ(steps[1].w, 40);
    EXPECT_FLOAT_EQ(steps[1].h, 40);
    // The polygon's outline, y turned upward from the box's bottom.
    EXPECT_EQ(steps[2].op, DrawOp::kFramePolygon);
    EXPECT_EQ(steps[2].argb, grey);
    EXPECT_FLOAT_EQ(steps[2].width, 3);
    EXPECT_EQ(steps[2].points, (std::vector<float>{10, 220, 140, 220, 75, 20}));
  }
  std::vector<DrawStep> rect;
  set.DrawInRect(rect, 10, 20, 140, 220, 0.65, 1, 0);
  ASSERT_EQ(rect.size(), 3U);
  EXPECT_FLOAT_EQ(rect[1].x, 10 + 65 - 20);
}

}  // namespace
