/*
 * Checks that a wind speed converts between metres per second and the other units in both
 * directions.
 */
#include "foundation/wind_speed.h"

#include <gtest/gtest.h>

namespace {

TEST(WindSpeed, ConvertsIntoAndOutOfEachUnit) {
  WindSpeed kmh;
  // 10 km/h / 3.6 = 2.7778 m/s.
  kmh.Set(10, kWindKilometresPerHour);
  EXPECT_NEAR(kmh.MetresPerSecond(), 2.7778, 1e-4);
  EXPECT_NEAR(WindSpeed(10).InUnit(kWindMilesPerHour), 22.3693629, 1e-9);
  EXPECT_NEAR(WindSpeed(10).InUnit(kWindFeetPerSecond), 32.8084, 1e-4);
  EXPECT_NEAR(WindSpeed(10).InUnit(kWindKnots), 19.43844, 1e-9);
  // Relies on the unit constants being consecutive, with metres per second first and knots last.
  for (int unit = kWindMetresPerSecond; unit <= kWindKnots; ++unit) {
    WindSpeed speed;
    speed.Set(7.25, unit);
    EXPECT_NEAR(speed.InUnit(unit), 7.25, 1e-12) << unit;
  }
}

TEST(WindSpeed, AnUnknownUnitLeavesTheSpeedAndGivesMetresPerSecond) {
  WindSpeed speed(3.5);
  // Had either call stored its 99, the checks below would show it.
  speed.Set(99, 5);
  speed.Set(99, -1);
  EXPECT_DOUBLE_EQ(speed.MetresPerSecond(), 3.5);
  EXPECT_DOUBLE_EQ(speed.InUnit(5), 3.5);
  EXPECT_DOUBLE_EQ(speed.InUnit(kWindMetresPerSecond), 3.5);
}

}  // namespace
