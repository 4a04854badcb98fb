#include "ballistics/exterior.h"
#include "ballistics/step_error.h"
#include "ballistics/tests/fixtures.h"
#include "ballistics/tests/point_mass.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

using namespace trajex;
using namespace trajex::testing;

namespace {

constexpr double kPi = 3.141592653589793;

std::string DragTablePath() { return std::string(VK_TEST_SOURCE_DIR) + "/data/drag-tables.csv"; }

struct Flight {
  Library lib;
  Flight(BulletData bullet, uint8_t options = 0, SightsData sights = Sights()) {
    lib.Init();
    SetFlightRecords(lib, bullet, options, sights);
  }
  ShotResult Shoot(ShotQuery q) {
    ShotResult r = Result();
    EXPECT_EQ(lib.Shot(&q, &r), kOk) << "range " << q.range;
    return r;
  }
  ShotResult Zero(ShotQuery q) {
    ShotResult r = Result();
    EXPECT_EQ(lib.ZeroShot(&q, &r), kOk) << "range " << q.range;
    return r;
  }
};

// Stated tolerances against the double-precision reference. The library integrates in single
// precision with a relative step tolerance of 1e-3, and its speed of sound is 0.07 % off the
// textbook one (its gas constants differ); the deviations seen are a third of these or less.
struct Tolerance {
  double dropRelative = 0.001, dropAbsolute = 0.002;    // 0.1 % + 2 mm
  double driftRelative = 0.003, driftAbsolute = 0.001;  // 0.3 % + 1 mm
  double speedRelative = 0.001;                         // 0.1 %
  double timeRelative = 0.001;                          // 0.1 %
};

struct ReferenceCase {
  const char* model;
  int number;
  float bc;
};

}  // namespace

TEST(FlightAgainstReference, FlatFireDropDriftSpeedAndTime) {
  const ReferenceCase bullets[] = {{"G1", 1, 0.475f}, {"G7", 7, 0.243f}};
  const Tolerance tol;
  for (const ReferenceCase& b : bullets) {
    const reference::DragTable table = reference::ReadDragTable(DragTablePath(), b.model);
    Flight f(Bullet(b.number, b.bc), kOptionWind);
    MeteorologyData met = Meteorology();
    met.windDirection = 90.0f;  // from the right
    met.windSpeed = 4.0f;
    ASSERT_EQ(f.lib.SetMeteorology(&met), kOk);
    reference::Conditions air;
    air.crossWind = 4.0;
    reference::Shot shot;
    shot.muzzleVelocity = 790.0;
    shot.bc = b.bc;
    for (int hundreds = 1; hundreds <= 10; ++hundreds) {
      const float range = 100.0f * static_cast<float>(hundreds);
      const ShotResult r = f.Shoot(Query(range));
      const reference::Impact want = reference::Fly(table, air, shot, range);
      SCOPED_TRACE(std::string(b.model) + " at " + std::to_string(range));
      const double drop = -want.y, drift = want.z;
      EXPECT_NEAR(r.offsetV, drop, tol.dropRelative * std::fabs(drop) + tol.dropAbsolute);
      EXPECT_NEAR(-r.position[1], drop, tol.dropRelative * std::fabs(drop) + tol.dropAbsolute);
      EXPECT_NEAR(r.position[2], drift, tol.driftRelative * std::fabs(drift) + tol.driftAbsolute);
      EXPECT_LT(drift, 0.0) << "a wind from the right carries the bullet left";
      EXPECT_NEAR(r.speed, want.speed, tol.speedRelative * want.speed);
      EXPECT_NEAR(r.time, want.time, tol.timeRelative * want.time);
    }
  }
}

TEST(FlightAgainstReference, ZeroedRifleDropBelowTheLineOfSight) {
  const ReferenceCase bullets[] = {{"G1", 1, 0.475f}, {"G7", 7, 0.243f}};
  const Tolerance tol;
  for (const ReferenceCase& b : bullets) {
    const reference::DragTable table = reference::ReadDragTable(DragTablePath(), b.model);
    Flight f(Bullet(b.number, b.bc), 0, Sights(0.05f));
    const ShotResult zero = f.Zero(Query(100.0f));
    reference::Conditions air;
    reference::Shot shot;
    shot.muzzleVelocity = 790.0;
    shot.bc = b.bc;
    shot.startHeight = -0.05;
    shot.elevation = reference::ZeroElevation(table, air, shot, 100.0);
    // The impact at the zero lies below the bore line by the bore's elevation above the line
    // of sight; the correction is that angle negated.
    EXPECT_NEAR(zero.correctionV, shot.elevation * 180.0 / kPi, 0.002 * shot.elevation * 180.0 / kPi);
    for (int hundreds = 1; hundreds <= 10; ++hundreds) {
      const float range = 100.0f * static_cast<float>(hundreds);
      SCOPED_TRACE(std::string(b.model) + " at " + std::to_string(range));
      const ShotResult r = f.Shoot(Query(range));
      const reference::Impact want = reference::Fly(table, air, shot, range);
      EXPECT_NEAR(r.offsetV, -want.y, tol.dropRelative * std::fabs(want.y) + tol.dropAbsolute);
      EXPECT_NEAR(r.time, want.time, tol.timeRelative * want.time);
    }
  }
}

TEST(Zeroing, ZeroRangeHasNoDropAndNoCorrection) {
  struct Case {
    float sightHeight, eyeToMuzzle, inclination, cant;
  } cases[] = {
      {0.05f, 0.0f, 0.0f, 0.0f}, {0.045f, 0.9f, 0.0f, 0.0f}, {0.05f, 0.9f, 15.0f, 0.0f}, {0.05f, 0.9f, -10.0f, 3.0f}};
  for (const Case& c : cases) {
    for (float zeroRange : {100.0f, 300.0f}) {
      SCOPED_TRACE(::testing::Message() << "height " << c.sightHeight << " incline " << c.inclination << " cant "
                                        << c.cant << " zero " << zeroRange);
      Flight f(Bullet(), 0, Sights(c.sightHeight, c.eyeToMuzzle));
      ShotQuery q = Query(zeroRange);
      q.inclination = c.inclination;
      q.cant = c.cant;
      const ShotResult zero = f.Zero(q);
      EXPECT_EQ(zero.offsetH, 0.0f);
      EXPECT_EQ(zero.offsetV, 0.0f);
      EXPECT_EQ(zero.clicks1, 0);
      EXPECT_EQ(zero.clicks2, 0);
      const ShotResult r = f.Shoot(q);
      EXPECT_NEAR(r.offsetV, 0.0, 0.0005);
      EXPECT_NEAR(r.offsetH, 0.0, 0.0005);
      EXPECT_NEAR(r.correctionV, 0.0, 2e-5);
      EXPECT_NEAR(r.correctionH, 0.0, 2e-5);
      EXPECT_EQ(r.clicks1, 0);
      EXPECT_EQ(r.clicks2, 0);
      // Past the zero the bullet falls below the line of sight and needs clicks up.
      q.range = zeroRange + 300.0f;
      const ShotResult far = f.Shoot(q);
      EXPECT_GT(far.offsetV, 0.1f);
      EXPECT_GT(far.clicks2, 0);
    }
  }
}

TEST(Zeroing, CorrectionsInDegreesReticleUnitsAndClicksAgree) {
  Flight f(Bullet(), 0, Sights(0.05f));
  f.Zero(Query(100.0f));
  const ShotResult r = f.Shoot(Query(600.0f));
  // Drop over range is the angle seen from the eye.
  const double angle = std::atan2(r.offsetV, r.position[0]);
  EXPECT_NEAR(r.correctionV, angle * 180.0 / kPi, 0.0005);
  // Reticle scale 1: reticle units are the tangent of the angle of the impact (below = negative).
  EXPECT_NEAR(r.reticleV, -std::tan(angle), 1e-5);
  // 0.1 mrad per click.
  EXPECT_EQ(r.clicks2, static_cast<int>(std::lround(angle / 0.0001)));
}

TEST(Zeroing, SightAdjustmentMovesTheZeroByItsClicks) {
  Flight f(Bullet(), 0, Sights(0.05f));
  const ShotResult zero = f.Zero(Query(100.0f));
  SightAdjustment adjust{sizeof(SightAdjustment), 0, 3, -20, 0.0f, 0.0f};
  ASSERT_EQ(f.lib.AdjustSights(&adjust), kOk);
  const double click = 0.0057295779;  // degrees
  EXPECT_NEAR(adjust.zeroH, zero.correctionH + std::atan(3 * std::tan(click * kPi / 180)) * 180 / kPi, 1e-6);
  EXPECT_NEAR(adjust.zeroV, zero.correctionV - std::atan(20 * std::tan(click * kPi / 180)) * 180 / kPi, 1e-6);
  // 20 clicks down move the impact at 100 m by about 20 x 1 cm: the shot reports it and the
  // clicks that take it back.
  const ShotResult r = f.Shoot(Query(100.0f));
  EXPECT_NEAR(r.offsetV, 0.20, 0.003);
  EXPECT_NEAR(r.offsetH, -0.03, 0.001);
  EXPECT_EQ(r.clicks2, 20);
  EXPECT_EQ(r.clicks1, -3);
}

TEST(Zeroing, ClicksSetInTheQueryMoveTheImpact) {
  Flight f(Bullet(), 0, Sights(0.05f));
  f.Zero(Query(100.0f));
  // Five clicks up on the vertical axis raise the impact at 100 m by about 5 cm; the answered
  // clicks are those that bring it back, counted from the current setting.
  ShotQuery q = Query(100.0f);
  q.clicks2 = 5;
  const ShotResult r = f.Shoot(q);
  EXPECT_NEAR(r.offsetV, -0.05, 0.001);
  EXPECT_EQ(r.clicks2, -5);
  EXPECT_EQ(r.clicks1, 0);
}

TEST(Flight, MeasuredSpeedDownrangeIsMetThere) {
  Flight f(Bullet());
  for (float measuredAt : {20.0f, 100.0f}) {
    ShotQuery q = Query(measuredAt, 740.0f);
    q.speedDistance = measuredAt;
    const ShotResult r = f.Shoot(q);
    EXPECT_NEAR(r.speed, 740.0f, 0.01f) << measuredAt;
    EXPECT_GT(r.muzzleEnergy, 0.5f * 0.01134f * 740.0f * 740.0f);
  }
  // Measured at the muzzle: the speed is the muzzle velocity unchanged.
  const ShotResult r = f.Shoot(Query(50.0f, 790.0f));
  EXPECT_FLOAT_EQ(r.muzzleEnergy, 0.5f * 0.01134f * 790.0f * 790.0f);
}

TEST(Flight, SpinDecaysAlongTheFlight) {
  for (uint8_t options : {uint8_t(0), uint8_t(kOptionLift | kOptionYawDrag | kOptionMagnus)}) {
    Flight f(Bullet(), options);
    float previous = 0.0f;
    for (float range : {100.0f, 500.0f, 1000.0f}) {
      const ShotResult r = f.Shoot(Query(range));
      // Spin energy at the muzzle: I p^2 / 2 with p = 2 pi V0 / twist.
      if (options == 0) {
        const double ix = 0.87 * 0.01134 * 0.00782 * 0.00782 / 8, p = 2 * kPi * 790 / 0.254;
        EXPECT_NEAR(r.muzzleSpinEnergy, ix * p * p / 2, 1e-4 * ix * p * p);
      }
      EXPECT_LT(r.spinEnergy, previous == 0.0f ? r.muzzleSpinEnergy : previous) << range;
      // Spin decays far more slowly than speed: well over half is left at 1000 m.
      EXPECT_GT(r.spinEnergy, 0.5f * r.muzzleSpinEnergy) << range;
      previous = r.spinEnergy;
    }
  }
}

TEST(Flight, WindActsOnlyWithItsOptionAndFollowsTheProfile) {
  struct Case {
    uint8_t options;
    float speed, height, groundHeight;
    bool expectDrift;
  } cases[] = {
      {0, 5.0f, 0.0f, 1.0f, false},              // option clear: wind ignored
      {kOptionWind, 0.0f, 0.0f, 1.0f, false},    // no wind
      {kOptionWind, 5.0f, 0.0f, 1.0f, true},     // same wind at every height
      {kOptionWind, 5.0f, 10.0f, 1.0f, true},    // profile, bullet above the roughness length
      {kOptionWind, 5.0f, 10.0f, -5.0f, false},  // bullet below the roughness length: no wind
  };
  for (const Case& c : cases) {
    Flight f(Bullet(), c.options);
    MeteorologyData met = Meteorology();
    met.windDirection = 90.0f;
    met.windSpeed = c.speed;
    met.windHeight = c.height;
    ASSERT_EQ(f.lib.SetMeteorology(&met), kOk);
    ShotQuery q = Query(300.0f);
    q.groundHeight = c.groundHeight;
    const ShotResult r = f.Shoot(q);
    if (c.expectDrift)
      EXPECT_LT(r.position[2], -0.05f) << int(c.options) << " " << c.speed << " " << c.height;
    else
      EXPECT_EQ(r.position[2], 0.0f) << int(c.options) << " " << c.speed << " " << c.height;
  }
  // The profile weakens the wind near the ground: a bullet 1 m up drifts less than with the
  // measured wind at every height.
  auto drift = [](float height) {
    Flight f(Bullet(), kOptionWind);
    MeteorologyData met = Meteorology();
    met.windDirection = 90.0f;
    met.windSpeed = 5.0f;
    met.windHeight = height;
    f.lib.SetMeteorology(&met);
    return f.Shoot(Query(300.0f)).position[2];
  };
  EXPECT_LT(std::fabs(drift(10.0f)), std::fabs(drift(0.0f)));
}

TEST(Flight, SpinDriftFollowsTheTwist) {
  struct Case {
    uint8_t options;
    int16_t rightHand;
    int sign;  // of the drift
  } cases[] = {
      {kOptionSpinDrift, 1, 1},
      {kOptionSpinDrift, 0, -1},
      {kOptionLift | kOptionYawDrag, 1, 1},
      {kOptionLift | kOptionYawDrag, 0, -1},
      {0, 1, 0},
  };
  for (const Case& c : cases) {
    Flight f(Bullet(), c.options);
    RifleData rifle = Rifle();
    rifle.rightHand = c.rightHand;
    f.lib.SetRifle(&rifle);
    const ShotResult r = f.Shoot(Query(800.0f));
    SCOPED_TRACE(::testing::Message() << "options " << int(c.options) << " right " << c.rightHand);
    if (c.sign == 0) {
      EXPECT_EQ(r.position[2], 0.0f);
    } else {
      EXPECT_GT(c.sign * r.position[2], 0.05f);
      EXPECT_LT(c.sign * r.position[2], 1.0f);
    }
    if (c.options == kOptionSpinDrift) {
      // The empirical drift: 1.25 (Sg + 1.2) t^1.83 inches.
      const double want = 1.25 * (r.stability + 1.2) * std::pow(r.time, 1.83) * 0.0254;
      EXPECT_NEAR(c.sign * r.position[2], want, 0.002 * want);
    }
  }
  // With lift from the yaw of repose the empirical drift is not added on top.
  Flight both(Bullet(), kOptionSpinDrift | kOptionLift);
  Flight lift(Bullet(), kOptionLift);
  EXPECT_FLOAT_EQ(both.Shoot(Query(800.0f)).position[2], lift.Shoot(Query(800.0f)).position[2]);
}

TEST(Flight, CoriolisLiftsAnEastwardShotInTheNorth) {
  auto height = [](float azimuth, float latitude, uint8_t options) {
    Flight f(Bullet(), options);
    LocationData loc = Location(latitude);
    loc.azimuth = azimuth;
    f.lib.SetLocation(&loc);
    const ShotResult r = f.Shoot(Query(1000.0f));
    return std::array<float, 3>{r.position[0], r.position[1], r.position[2]};
  };
  const auto east = height(90.0f, 45.0f, kOptionCoriolis);
  const auto west = height(270.0f, 45.0f, kOptionCoriolis);
  const auto plain = height(90.0f, 45.0f, 0);
  // Vertical: 2 Omega V cos(lat) sin(azimuth) over the flight; about +/-5 cm at 1000 m.
  EXPECT_GT(east[1] - plain[1], 0.02f);
  EXPECT_LT(west[1] - plain[1], -0.02f);
  // Horizontal: northern hemisphere deflects right, southern left.
  const auto north = height(0.0f, 45.0f, kOptionCoriolis);
  const auto south = height(0.0f, -45.0f, kOptionCoriolis);
  EXPECT_GT(north[2], 0.03f);
  EXPECT_LT(south[2], -0.03f);
}

TEST(Atmosphere, GravityDensityAndSpeedOfSound) {
  struct Case {
    float latitude, altitude, g;
  } gravity[] = {
      {0.0f, 0.0f, 9.7803184f},
      {90.0f, 0.0f, 9.7803184f * 1.0053024f},
      {-90.0f, 0.0f, 9.7803184f * 1.0053024f},
      {45.0f, 1000.0f, 9.7803184f * (1.0f + 0.0053024f * 0.5f - 0.0000059f) - 0.001986f},
  };
  for (const Case& c : gravity) {
    LocationData loc = Location(c.latitude);
    loc.altitude = c.altitude;
    EXPECT_NEAR(GravityAt(loc), c.g, 2e-5) << c.latitude;
  }
  // Standard sea-level air: 1.225 kg/m3, 340.3 m/s.
  const Atmosphere air = DeriveAtmosphere(Meteorology(15.0f, 101325.0f), 9.80665f, 0.0f);
  EXPECT_NEAR(air.density, 1.225f, 0.001f);
  EXPECT_NEAR(air.soundSpeed, 340.3f, 0.5f);
  // Humid air is lighter.
  MeteorologyData humid = Meteorology(30.0f, 101325.0f);
  humid.humidity = 100.0f;
  EXPECT_LT(DeriveAtmosphere(humid, 9.80665f, 0.0f).density,
            DeriveAtmosphere(Meteorology(30.0f, 101325.0f), 9.80665f, 0.0f).density - 0.01f);
  // Pressure from the altitude: barometric formula, about 89.9 kPa at 1000 m and 15 C.
  const Atmosphere high = DeriveAtmosphere(Meteorology(15.0f, 0.0f), 9.80665f, 1000.0f);
  EXPECT_NEAR(high.pressure, 101325.0 * std::exp(-0.0289644 * 9.80665 * 1000.0 / (8.31447 * 288.15)), 5.0);
}

TEST(Atmosphere, DerivedPressureIsWrittenBack) {
  Library lib;
  lib.Init();
  MeteorologyData met = Meteorology(15.0f, 0.0f);
  EXPECT_EQ(lib.SetMeteorology(&met), kRecordNotSet) << "pressure 0 needs a location";
  EXPECT_EQ(lib.ValidBits() & kMeteorologyValid, 0);
  LocationData loc = Location();
  loc.altitude = 1000.0f;
  ASSERT_EQ(lib.SetLocation(&loc), kOk);
  ASSERT_EQ(lib.SetMeteorology(&met), kOk);
  // 101325 exp(-M g h / (R T)) with g = 9.8042 at 45 degrees and 1000 m.
  EXPECT_NEAR(met.pressure, 89999.5f, 3.0f);
  EXPECT_NE(lib.ValidBits() & kMeteorologyValid, 0);
}

TEST(SpinDamping, InterpolatesAndExtrapolates) {
  struct Case {
    float mach, want;
  } cases[] = {{0.0f, 0.015f}, {0.25f, 0.01375f}, {1.0f, 0.0101f}, {1.3f, 0.00915f}, {5.0f, 0.0052f}, {6.0f, 0.0048f}};
  for (const Case& c : cases) EXPECT_NEAR(SpinDampingAt(c.mach), c.want, 1e-6) << c.mach;
}

TEST(StepError, RatioIsBoundedWhereRatesPassThroughZero) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float a, b, want;
  } cases[] = {
      {1.0f, 1.0f, 0.0f},          {0.0f, 0.0f, 0.0f},   {1.0f, 1.1f, 0.2f / 2.1f},
      {-1.0f, -1.1f, 0.2f / 2.1f},  // a signed sum would make this negative and never limit the step
      {1.0f, -1.0f, 2.0f},          // a signed sum would divide by zero here
      {1e-3f, -3e-3f, 2.0f},       {0.0f, 1e-20f, 2.0f}, {0.0f, 1e-38f, 0.0f},  // below the floor: negligible
  };
  for (const Case& c : cases) {
    const float r = StepErrorRatio(c.a, c.b);
    EXPECT_NEAR(r, c.want, 1e-6f) << c.a << " " << c.b;
    EXPECT_NE(r, inf);
  }
}

TEST(Flight, SteepShotsThroughTheApexStayAccurate) {
  // Fired steeply uphill the vertical speed passes through zero at the apex, where the step
  // control must still hold. The bullet at the range must lie on its line of fire's plane and
  // match the reference flown along the same inclined bore.
  const reference::DragTable table = reference::ReadDragTable(DragTablePath(), "G7");
  Flight f(Bullet());
  for (float incline : {30.0f, 60.0f, 85.0f}) {
    ShotQuery q = Query(600.0f);
    q.inclination = incline;
    const ShotResult r = f.Shoot(q);
    reference::Shot shot;
    shot.muzzleVelocity = 790.0;
    shot.bc = 0.243;
    shot.elevation = incline * kPi / 180.0;
    const reference::Impact want = reference::Fly(table, reference::Conditions{}, shot, 600.0);
    EXPECT_NEAR(r.position[0], want.x, 0.002 * 600) << incline;
    EXPECT_NEAR(r.position[1], want.y, 0.002 * 600) << incline;
    EXPECT_NEAR(r.time, want.time, 0.002 * want.time) << incline;
  }
}
