#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calibrate.h"
#include "flight.h"
#include "setup.h"
#include "test_support.h"
#include "traps.h"

using namespace vk::engine;
using namespace vk::engine::testing;

namespace {

constexpr double kCalibrationG = 9.81;

struct Range {
  EngineState state;
  explicit Range(float density = 0) {
    state.setup = DefaultSetup();
    state.env.physical.gravity = static_cast<float>(kCalibrationG);
    state.env.physical.airDensity = density;
    state.env.word = kEnvPhysical;
  }
  TrapState& Define(Vec3 P, Vec3 T, float first, float second, float lowest, float highest, uint16_t flags) {
    TrapDefinition d{};
    d.size = 70;
    d.trap = 3;
    ToArray(P, d.position);
    ToArray(T, d.target);
    d.speedOrMeasuringDistance = first;
    d.elevationOrMeasuredHeight = second;
    d.lowest = lowest;
    d.highest = highest;
    d.flags = flags;
    EXPECT_EQ(DefineTrap(state, &d), 0);
    return state.traps[3];
  }
};

// The vacuum elevation at speed v through a point dx ahead and dz above: the root nearer to near.
double VacuumElevation(double v, double dx, double dz, double near) {
  double root = std::sqrt(v * v * v * v - kCalibrationG * (kCalibrationG * dx * dx + 2 * dz * v * v));
  double a = std::atan((v * v + root) / (kCalibrationG * dx)), b = std::atan((v * v - root) / (kCalibrationG * dx));
  return std::fabs(a - near) < std::fabs(b - near) ? a : b;
}

// A measured trap whose heights come from a vacuum parabola converges to that parabola's
// launch, and its lowest and highest elevations to the vacuum elevations through them.
TEST(TrapCalibration, MeasuredTrapInStillAirFindsTheParabola) {
  const double theta = 20 * 3.14159265358979 / 180, X = 60, xm = 20, z0 = 1;
  const double v =
      std::sqrt(kCalibrationG * X * X / (2 * std::cos(theta) * std::cos(theta) * (z0 + X * std::tan(theta))));
  const double hm =
      z0 + xm * std::tan(theta) - kCalibrationG * xm * xm / (2 * v * v * std::cos(theta) * std::cos(theta));
  struct Case {
    double low, high;
  } cases[] = {{hm - 1.0, hm + 1.5}, {hm, hm}, {hm - 2.5, hm + 0.5}};
  for (const Case& c : cases) {
    Range r;
    TrapState& row = r.Define({0, 0, 1}, {0, 60, 0}, 20, static_cast<float>(hm), static_cast<float>(c.low),
                              static_cast<float>(c.high), 0);
    ClayParameters clay = StandardClay();
    ASSERT_EQ(CalibrateTrap(r.state, 3, &clay), 0);
    EXPECT_TRUE(row.flags & kRowCalibrated);
    EXPECT_NEAR(row.launchSpeed, v, 2e-3);
    EXPECT_NEAR(row.elevation, theta, 1e-4);
    EXPECT_NEAR(row.lowestElevation, VacuumElevation(v, xm, c.low - z0, theta), 2e-4) << c.low;
    EXPECT_NEAR(row.highestElevation, VacuumElevation(v, xm, c.high - z0, theta), 2e-4) << c.high;
    if (c.low == hm) {
      EXPECT_EQ(row.lowestElevation, row.elevation);
    }
  }
}

// With air the flight model differs from the vacuum guess; the calibrated launch then
// reproduces the measurements through the model itself.
TEST(TrapCalibration, MeasuredTrapInAirReproducesTheMeasurements) {
  Range r(1.2f);
  TrapState& row = r.Define({0, 0, 1}, {10, 70, 0}, 25, 6.5f, 5.5f, 7.5f, 0);
  ClayParameters clay = StandardClay();
  ASSERT_EQ(CalibrateTrap(r.state, 3, &clay), 0);
  ASSERT_EQ(ComputeTrapFlight(r.state, row, 200, 0, row.elevation, 0), 0);
  EXPECT_NEAR(MeasureFlight(r.state, row), 6.5f, 2e-3);
  ClayPosition end;
  ASSERT_EQ(ClayPositionAtTime(r.state, row, row.segments[0].endTime, 0, &end), 0);
  EXPECT_NEAR(std::hypot(end.position.x, end.position.y), std::hypot(10.0, 70.0), 0.05);
  for (auto [height, elevation] : {std::pair{5.5f, row.lowestElevation}, std::pair{7.5f, row.highestElevation}}) {
    ASSERT_EQ(ComputeTrapFlight(r.state, row, 200, 0, elevation, 0), 0);
    EXPECT_NEAR(MeasureFlight(r.state, row), height, 2e-3);
  }
}

TEST(TrapCalibration, RollingTargetStopsAtItsTarget) {
  Range r;
  TrapState& row = r.Define({0, 0, 0}, {0, 40, 0}, 0, 0, 0, 0, kTrapRolling);
  ClayParameters clay = StandardClay();
  ASSERT_EQ(CalibrateTrap(r.state, 3, &clay), 0);
  // Rolling resistance alone on level ground: constant deceleration mu g.
  EXPECT_NEAR(row.launchSpeed, std::sqrt(2 * 40 * 0.1 * kCalibrationG), 2e-3);
  ClayPosition end;
  ASSERT_EQ(ClayPositionAtTime(r.state, row, row.segments[0].endTime, 0, &end), 0);
  EXPECT_NEAR(end.position.y, 40, 1e-3);
}

// A search that runs out of iterations far from the measurements says so and leaves the trap
// uncalibrated; the full budget finds them. (The measurements themselves are found only to a
// ten-thousandth of a second, so a search that ends close to them is accepted.)
TEST(TrapCalibration, RunningOutOfIterationsIsNotSuccess) {
  ClayParameters clay = StandardClay();
  for (int budget : {1, 3}) {
    Range air(1.2f);
    TrapState& measured = air.Define({0, 0, 1}, {10, 70, 0}, 25, 6.5f, 5.5f, 7.5f, 0);
    EXPECT_EQ(CalibrateTrap(air.state, 3, &clay, budget), vk::kFlightPathIsImpossible) << budget;
    EXPECT_FALSE(measured.flags & kRowCalibrated);
  }
  Range air(1.2f);
  TrapState& rolling = air.Define({0, 0, 0}, {0, 40, 0}, 0, 0, 0, 0, kTrapRolling);
  EXPECT_EQ(CalibrateTrap(air.state, 3, &clay, 1), vk::kFlightPathIsImpossible);
  EXPECT_FALSE(rolling.flags & kRowCalibrated);
  EXPECT_EQ(CalibrateTrap(air.state, 3, &clay), 0);
  EXPECT_TRUE(rolling.flags & kRowCalibrated);
  ClayPosition end;
  ASSERT_EQ(ClayPositionAtTime(air.state, rolling, rolling.segments[0].endTime, 0, &end), 0);
  EXPECT_NEAR(end.position.y, 40, kClose);

  // The fit of one height: its first try is the vacuum elevation, well off in air.
  TrapState& row = air.Define({0, 0, 1}, {0, 60, 0}, 20, 7, 6, 8, 0);
  ASSERT_EQ(CalibrateTrap(air.state, 3, &clay), 0);
  EXPECT_EQ(FitTrapToMeasurement(air.state, row, 7.9f, 0), kNoElevation);
  float elevation = FitTrapToMeasurement(air.state, row, 7.9f);
  ASSERT_NE(elevation, kNoElevation);
  ASSERT_EQ(ComputeTrapFlight(air.state, row, 200, 0, elevation, 0), 0);
  EXPECT_NEAR(MeasureFlight(air.state, row), 7.9f, kClose);
}

TEST(TrapCalibration, RefusalsAndKindsThatNeedNone) {
  ClayParameters clay = StandardClay();
  ClayParameters bad = clay;
  bad.mass = std::numeric_limits<float>::quiet_NaN();
  Range r;
  // Angle traps, point targets and game paths only confirm the row, whatever the clay.
  for (uint16_t kind : {kTrapAngle, kTrapPoint, kTrapGamePath}) {
    TrapState& row = r.Define({0, 0, 1}, {0, 60, 1}, 20, 15, 0, 0, kind);
    EXPECT_EQ(CalibrateTrap(r.state, 3, nullptr), 0) << kind;
    EXPECT_EQ(CalibrateTrap(r.state, 3, &bad), 0) << kind;
    EXPECT_TRUE(row.flags & kRowCalibrated);
  }
  TrapState& row = r.Define({0, 0, 1}, {0, 60, 0}, 20, 7, 0, 0, 0);
  EXPECT_EQ(CalibrateTrap(r.state, 3, &bad), vk::kInvalidClayPhysicalData);
  EXPECT_EQ(CalibrateTrap(r.state, 3, nullptr), vk::kInvalidClayPhysicalData);
  EXPECT_EQ(CalibrateTrap(r.state, 4, &clay), vk::kUndefinedTrap);
  EXPECT_EQ(CalibrateTrap(r.state, 0xFFFFFFFFu, &clay), vk::kUndefinedTrap);
  row.flags |= kRowBusy;
  EXPECT_EQ(CalibrateTrap(r.state, 3, &clay), vk::kTargetFromTrapIsBeingDisplayed);
  row.flags &= static_cast<uint16_t>(~kRowBusy);
  // A highest height no elevation at the calibrated speed can reach.
  r.Define({0, 0, 1}, {0, 60, 0}, 20, 7, 6, 80, 0);
  EXPECT_EQ(CalibrateTrap(r.state, 3, &clay), vk::kHoopHeightIsImpossible);
  EXPECT_FALSE(r.state.traps[3].flags & kRowCalibrated);
  // A rolling target running downhill with no resistance never stops.
  ClayParameters slippery = clay;
  slippery.rollingResistance = 0;
  r.Define({0, 0, 2}, {0, 40, 0}, 0, 0, 0, 0, kTrapRolling);
  EXPECT_EQ(CalibrateTrap(r.state, 3, &slippery), vk::kRabbitDoesntStop);
  r.state.env.word = 0;
  EXPECT_EQ(CalibrateTrap(r.state, 3, &clay), vk::kEnvironmentNotDefined);
}

}  // namespace
