// The trap layout dialog's arithmetic: stands symmetric about the trap, markers behind it, the
// preview's limits and OK's checks.
#include <gtest/gtest.h>

#include "designer/trap_layout.h"

namespace designer {
namespace {

TEST(TrapLayout, StandsLieSymmetricAboutTheTrap) {
  const std::vector<double> five = TrapStandAngles(5, 17.14);
  ASSERT_EQ(five.size(), 5U);
  const double expected[] = {-34.28, -17.14, 0, 17.14, 34.28};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(five[static_cast<size_t>(i)], expected[i], 1e-9);
  EXPECT_EQ(TrapStandAngles(1, 30), std::vector<double>{0});
  EXPECT_EQ(TrapStandAngles(2, 90), (std::vector<double>{-45, 45}));
  EXPECT_EQ(TrapStandAngles(240, 0.5).size(), 240U);

  // Behind the trap (bearing 180 + angle): 16 yards straight back, and 16 yards at 90 degrees.
  const PlanPoint back = TrapStandPoint({50, 50}, 0, 16);
  EXPECT_NEAR(back.x, 50, 1e-4);
  EXPECT_NEAR(back.y, 50 - 16 * 0.9144, 1e-4);
  const PlanPoint side = TrapStandPoint({0, 0}, 90, 10);
  EXPECT_NEAR(side.x, -9.144, 1e-4);
  EXPECT_NEAR(side.y, 0, 1e-4);
}

TEST(TrapLayout, PreviewLimitsAndTheChecksOfOk) {
  struct Case {
    double angle, distance;
    bool shown;
  };
  for (const Case& c : {Case{0, 10, true}, Case{45, 30, true}, Case{45.01, 20, false}, Case{-1, 20, false},
                        Case{20, 9.99, false}, Case{20, 30.01, false}})
    EXPECT_EQ(TrapLayoutPreviewAllowed(c.angle, c.distance), c.shown) << c.angle << " " << c.distance;

  // The largest angle is 180 / count in whole numbers: beyond 180 stands only 0 passes.
  struct Check {
    int count;
    double angle, distance;
    unsigned message;
    int largest;
  };
  for (const Check& c : {Check{5, 37, 16, 130, 36}, Check{5, 36, 16, 0, 0}, Check{2, 90, 16, 0, 0},
                         Check{2, 90.5, 16, 130, 90}, Check{7, 26, 16, 130, 25}, Check{5, 17.14, 9.5, 131, 0},
                         Check{5, 17.14, 31, 131, 0}, Check{5, 17.14, 10, 0, 0}, Check{5, 17.14, 30, 0, 0},
                         Check{240, 0.75, 20, 130, 0}, Check{240, 0, 20, 0, 0}, Check{0, 200, 20, 130, 180}}) {
    const TrapLayoutCheck check = CheckTrapLayout(c.count, c.angle, c.distance);
    EXPECT_EQ(check.message, c.message) << c.count << " " << c.angle << " " << c.distance;
    EXPECT_EQ(check.largestAngle, c.largest);
  }
}

}  // namespace
}  // namespace designer
