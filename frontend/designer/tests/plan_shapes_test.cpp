// The plan's figures: flattening, rotation, bounds and the hit test every object runs.
#include <gtest/gtest.h>

#include <cmath>

#include "designer/plan_shapes.h"

namespace designer {
namespace {

// Checks plan figures by building them from small, hand-computable shapes and comparing hits,
// flattened points and bounds with worked values. Curves are tested through the point lists they
// are flattened into, so the limits on chord error and step length apply to those lists.
TEST(PlanShapes, HitTestsInsideOnAndOffTheOutline) {
  const PlanFigure square = Polygon({{0, 0}, {0, 2}, {2, 2}, {2, 0}});
  const PlanFigure ring = Circle({5, 5}, 3);
  const PlanFigure line = Segment({0, 0}, {4, 0});
  struct Case {
    const PlanFigure* figure;
    PlanPoint p;
    float tolerance;
    bool hit;
  };
  // Closed figures also hit in their interior, so the ring's centre counts at tolerance 0. The
  // tolerance widens a line sideways but not past its ends: x = 4.1 misses although it is only 0.1
  // beyond the end at 4.
  const Case cases[] = {
      {&square, {1, 1}, 0, true},       {&square, {2.05F, 1}, 0.1F, true}, {&square, {2.2F, 1}, 0.1F, false},
      {&square, {-1, -1}, 0.5F, false}, {&ring, {5, 5}, 0, true},          {&ring, {8.1F, 5}, 0.2F, true},
      {&ring, {8.5F, 5}, 0.2F, false},  {&line, {2, 0.1F}, 0.2F, true},    {&line, {2, 1}, 0.2F, false},
      {&line, {4.5F, 0}, 0.2F, false},  {&line, {4.1F, 0}, 0.2F, false},   {&line, {3.9F, 0.1F}, 0.2F, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsInsideOrOnOutline(*c.figure, c.p, c.tolerance), c.hit) << c.p.x << "," << c.p.y;
}

TEST(PlanShapes, CurvesStayWithinAQuarterMetre) {
  const PlanFigure circle = Circle({0, 0}, 50);
  for (size_t i = 0; i < circle.points.size(); ++i) {
    const PlanPoint a = circle.points[i];
    // The modulo pairs the last point with the first, so the closing edge is measured too.
    const PlanPoint b = circle.points[(i + 1) % circle.points.size()];
    const float mid = std::hypot((a.x + b.x) / 2, (a.y + b.y) / 2);
    // A chord strays furthest from the arc at its midpoint, so 50 minus the midpoint's distance
    // from the centre is that edge's largest error.
    EXPECT_LE(50 - mid, 0.25F + 1e-3F);
  }
  const PlanFigure curve = Bezier({0, 0}, {0, 10}, {10, 10}, {10, 0});
  EXPECT_FALSE(curve.closed);
  EXPECT_FLOAT_EQ(curve.points.front().x, 0);
  EXPECT_FLOAT_EQ(curve.points.back().x, 10);
  // At half the parameter, y = (3 * 10 + 3 * 10) / 8 = 7.5.
  EXPECT_NEAR(curve.points[curve.points.size() / 2].y, 7.5F, 0.05F);
  for (size_t i = 0; i + 1 < curve.points.size(); ++i)
    EXPECT_LE(std::hypot(curve.points[i + 1].x - curve.points[i].x, curve.points[i + 1].y - curve.points[i].y),
              0.25F + 1e-4F);
}

TEST(PlanShapes, RotationFollowsBearingsAndBoundsHoldEveryPoint) {
  // A point north of the centre, turned by 90, lies east of it.
  const PlanFigure turned = Rotated(Segment({0, 0}, {0, 2}), {0, 0}, 90);
  EXPECT_NEAR(turned.points[1].x, 2, 1e-5);
  EXPECT_NEAR(turned.points[1].y, 0, 1e-5);
  const PlanRect box = FigureBounds(Moved(Ellipse({0, 0}, 3, 1), 10, -5));
  EXPECT_NEAR(box.left, 7, 1e-4);
  // Top is the smallest y: centre -5 less the half height 1.
  EXPECT_NEAR(box.top, -6, 1e-3);
  EXPECT_NEAR(box.width, 6, 1e-4);
  EXPECT_NEAR(box.height, 2, 1e-3);
}

}  // namespace
}  // namespace designer
