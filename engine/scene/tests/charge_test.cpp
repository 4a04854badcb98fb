#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "charge.h"
#include "setup.h"
#include "test_support.h"
#include "traps.h"

using namespace vk::engine;
using namespace vk::engine::testing;

namespace {

constexpr double kChargeG = 9.81;

// A shooter at (0, 0, 1.5) facing +y, with a point target (a clay that stands still) ahead.
struct ChargeScene {
  EngineState state;
  TrapState row;

  explicit ChargeScene(float density = 0, Vec3 clay = {0, 30, 1.5f}) {
    state.setup = DefaultSetup();
    PhysicalRecord& air = state.env.physical;
    air.gravity = static_cast<float>(kChargeG);
    air.airDensity = density;
    air.speedOfSound = 340;
    air.pelletDragLow = 0.45f;
    air.pelletDragHigh = 0.65f;
    air.pelletDragMach = 1.0f;
    air.pelletDragBase = 3.0f;
    state.env.shooter.barrelLength = 0.7f;
    row.view.position = {0, 0, 1.5f};
    row.view.back = {0, -1, 0};
    ComputeTrapView(row, 0, 0);
    row.flags = kRowDefined | kRowPoint | kRowLaunched | kRowCalibrated;
    row.P = clay;
  }
  void Aim(Vec3 direction, float speed, float pelletRadius = 0.00125f, float pellets = 300, float load = 0.028f) {
    row.shot.gunDirection = row.shot.shotDirection = Normalise(direction);
    row.shot.muzzleVelocity = speed;
    row.shot.dragBase = state.env.physical.airDensity * 1.5707964f * pelletRadius * pelletRadius * pellets / load;
  }
};

// The muzzle: barrel length along the gun line from the eye, the barrel's offsets across it.
V3 Muzzle(const ChargeScene& s, const BarrelEntry& barrel) {
  V3 d = D(s.row.shot.gunDirection);
  V3 right = Unit({d.y * 1 - d.z * 0, d.z * 0 - d.x * 1, 0});  // d x z
  V3 up = {right.y * d.z - right.z * d.y, right.z * d.x - right.x * d.z, right.x * d.y - right.y * d.x};
  return D(s.row.view.position) + d * s.state.env.shooter.barrelLength + right * barrel.lateral -
         Unit(up) * barrel.vertical;
}

TEST(PelletDrag, CurveBetweenTheTwoCoefficients) {
  struct Case {
    float speed, soundSpeed, base;
    double expected;
  } cases[] = {
      {0, 340, 3, 0.45},                                      // at rest: the low-speed value
      {170, 340, 3, 0.45 + 0.20 * (std::sqrt(3.0) - 1) / 2},  // half the transition Mach number
      {340, 340, 3, 0.65},                                    // at the transition
      {500, 340, 3, 0.65},                                    // above it
      {170, 340, 1, 0.45 + 0.20 * 0.5},                       // a base of 1: the straight line
      {170, 0, 3, 0.65},                                      // no speed of sound: supersonic
      {0, 0, 3, 0.65},                                        // and no speed either
  };
  for (const Case& c : cases) {
    PhysicalRecord air{};
    air.speedOfSound = c.soundSpeed;
    air.pelletDragLow = 0.45f;
    air.pelletDragHigh = 0.65f;
    air.pelletDragMach = 1.0f;
    air.pelletDragBase = c.base;
    EXPECT_NEAR(PelletDragCoefficient(air, c.speed), c.expected, 1e-6)
        << c.speed << " " << c.soundSpeed << " " << c.base;
  }
}

// Without air the charge flies a parabola from the muzzle, and its table holds it row by row.
TEST(ShotPath, VacuumRowsFollowTheParabolaFromTheMuzzle) {
  ChargeScene s;
  s.Aim({0.05f, 1, 0.08f}, 400);
  BarrelEntry barrel{12, 0.02f, 0.03f};
  ASSERT_EQ(BuildShotPath(s.state, s.row, barrel, s.row.P, 500), 0);
  EXPECT_EQ(s.row.shot.lastRow, 500u);
  EXPECT_EQ(s.row.shot.path.size(), 600u);  // allocated 500, grown once by 100 at row 500

  // Time to fly 1.5 ranges with the least drag factor the table allows (1e-5 per metre).
  double range = Len(D(s.row.P) - D(s.row.view.position)) - 0.7;
  double k = 1e-5, V = 400;
  double T = std::expm1(1.5 * range * k) / (V * k);
  EXPECT_NEAR(s.row.shot.timeStep, T / 500, 1e-9);

  V3 m = Muzzle(s, barrel), u = D(s.row.shot.shotDirection);
  for (uint32_t i : {0u, 1u, 137u, 250u, 500u}) {
    double t = i * static_cast<double>(s.row.shot.timeStep);
    const FlightSample& r = s.row.shot.path[i];
    EXPECT_NEAR(r.x, m.x + V * u.x * t, 2e-4) << i;
    EXPECT_NEAR(r.y, m.y + V * u.y * t, 2e-4) << i;
    EXPECT_NEAR(r.z, m.z + V * u.z * t - kChargeG * t * t / 2, 2e-4) << i;
    EXPECT_NEAR(r.vz, V * u.z - kChargeG * t, 1e-3) << i;
    // Path length: the arc of the parabola, integrated here by Simpson's rule.
    auto speed = [&](double x) { return Len({V * u.x, V * u.y, V * u.z - kChargeG * x}); };
    double arc = 0;
    const int n = 200;
    for (int j = 0; j < n; ++j) {
      double a = t * j / n, b = t * (j + 1) / n;
      arc += (b - a) / 6 * (speed(a) + 4 * speed((a + b) / 2) + speed(b));
    }
    EXPECT_NEAR(r.length, arc, 2e-3) << i;
    EXPECT_NEAR(r.horizontal, V * std::hypot(u.x, u.y) * t, 2e-3) << i;
  }
  // A later build reuses the table without growing it.
  const FlightSample* before = s.row.shot.path.data();
  ASSERT_EQ(BuildShotPath(s.state, s.row, barrel, s.row.P, 500), 0);
  EXPECT_EQ(s.row.shot.path.size(), 600u);
  EXPECT_EQ(s.row.shot.path.data(), before);
}

// With drag and wind the table follows an independent fourth-order integration of the same
// motion: drag k0 Cd(|r|) |r| r against the air-relative velocity r, and gravity.
TEST(ShotPath, DragAndWindAgainstAReferenceIntegration) {
  struct Case {
    const char* name;
    float roughness;   // z0
    float normaliser;  // Lref
    Vec3 wind;
  } cases[] = {
      {"still air", 0, 0, {0, 0, 0}},
      {"full wind at every height", 0, 0, {4, -2, 0}},
      {"wind profile", 0.05f, static_cast<float>(std::log(10 / 0.05)), {5, 0, 0}},
      {"roughness above the charge: no wind", 50, 1, {5, 0, 0}},
  };
  for (const Case& c : cases) {
    ChargeScene s(1.2f);
    s.row.T = {0, 40, 0};  // the trap's target point, on the ground
    s.row.model.roughness = c.roughness;
    s.row.model.profileNormaliser = c.normaliser;
    s.row.model.wind = c.wind;
    s.Aim({0, 1, 0.05f}, 390);
    ASSERT_EQ(BuildShotPath(s.state, s.row, BarrelEntry{12, 0, 0}, s.row.P, 500), 0) << c.name;
    const PhysicalRecord& air = s.state.env.physical;
    const double k0 = s.row.shot.dragBase;
    auto cd = [&](double v) {
      double M = v / 340.0;
      return M >= 1.0 ? 0.65 : 0.45 + 0.20 * (std::pow(3.0, M) - 1) / 2;
    };
    auto accel = [&](V3 p, V3 v) {
      double f = 1;
      if (c.roughness != 0) {
        double dz = p.z - 0;
        f = c.roughness >= dz ? 0 : std::log(dz / c.roughness) / c.normaliser;
      }
      V3 r{v.x - f * c.wind.x, v.y - f * c.wind.y, v.z};
      double sp = Len(r);
      return r * (-k0 * cd(sp) * sp) + V3{0, 0, -static_cast<double>(air.gravity)};
    };
    V3 p = D(Vec3{s.row.shot.path[0].x, s.row.shot.path[0].y, s.row.shot.path[0].z});
    V3 v = D(s.row.shot.shotDirection) * 390.0;
    const double h = s.row.shot.timeStep / 20.0;
    for (uint32_t i = 1; i <= 500; ++i) {
      for (int j = 0; j < 20; ++j) {
        V3 k1v = accel(p, v), k1p = v;
        V3 k2v = accel(p + k1p * (h / 2), v + k1v * (h / 2)), k2p = v + k1v * (h / 2);
        V3 k3v = accel(p + k2p * (h / 2), v + k2v * (h / 2)), k3p = v + k2v * (h / 2);
        V3 k4v = accel(p + k3p * h, v + k3v * h), k4p = v + k3v * h;
        p = p + (k1p + k2p * 2 + k3p * 2 + k4p) * (h / 6);
        v = v + (k1v + k2v * 2 + k3v * 2 + k4v) * (h / 6);
      }
      if (i % 100 != 0) continue;
      // The table's step takes the drag at the start of each step, so it agrees with the
      // reference to about a thousandth of what the charge travelled and lost.
      const FlightSample& r = s.row.shot.path[i];
      V3 m0{s.row.shot.path[0].x, s.row.shot.path[0].y, s.row.shot.path[0].z};
      EXPECT_NEAR(r.x, p.x, 2e-3 * std::fabs(p.x - m0.x) + 1e-3) << c.name << " row " << i;
      EXPECT_NEAR(r.y, p.y, 2e-3 * std::fabs(p.y - m0.y) + 1e-3) << c.name << " row " << i;
      EXPECT_NEAR(r.z, p.z, 2e-3 * std::fabs(p.z - m0.z) + 1e-3) << c.name << " row " << i;
      EXPECT_NEAR(r.vy, v.y, 3e-3 * (390 - v.y) + 1e-3) << c.name << " row " << i;
    }
    if (c.roughness == 50) {
      EXPECT_NEAR(s.row.shot.path[500].x, 0, 1e-4) << "no drift without wind";
    }
    if (c.wind.x != 0 && c.roughness == 0) {
      EXPECT_GT(s.row.shot.path[500].x, 0.01) << "drift with the wind";
    }
  }
}

TEST(ShotPath, PositionsAtTimesBetweenAndBeyondTheRows) {
  ChargeScene s;
  s.Aim({0, 1, 0.1f}, 400);
  ASSERT_EQ(BuildShotPath(s.state, s.row, BarrelEntry{12, 0, 0}, s.row.P, 500), 0);
  const float step = s.row.shot.timeStep;
  // An exact multiple of the step is the stored row, bit for bit.
  FlightSample at = ShotPositionAtTime(s.state, s.row, 7 * step);
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit is meant
  EXPECT_EQ(std::memcmp(&at, &s.row.shot.path[7], sizeof at), 0);
  // Between rows and beyond the table: one step from a row, exact for a parabola.
  V3 m = D(Vec3{s.row.shot.path[0].x, s.row.shot.path[0].y, s.row.shot.path[0].z});
  V3 u = D(s.row.shot.shotDirection);
  for (double t : {2.5 * step, 123.4 * step, 500.0 * step + 0.3, 520.0 * step}) {
    FlightSample p = ShotPositionAtTime(s.state, s.row, static_cast<float>(t));
    EXPECT_NEAR(p.y, m.y + 400 * u.y * t, 1e-3 + 1e-4 * t * 400) << t;
    EXPECT_NEAR(p.z, m.z + 400 * u.z * t - kChargeG * t * t / 2, 1e-3 + 1e-4 * t * 400) << t;
  }
  // Times that are not numbers, infinite or negative answer without failing.
  for (float t : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f, 1e30f})
    (void)ShotPositionAtTime(s.state, s.row, t);
  TrapState empty;
  FlightSample none = ShotPositionAtTime(s.state, empty, 0.1f);
  EXPECT_EQ(none.x, 0);
}

TEST(ClosestApproach, ChargeAgainstAStillClay) {
  struct Case {
    Vec3 clay;
    Vec3 aim;
    float speed;
  } cases[] = {
      {{0, 30, 1.5f}, {0, 1, 0.002f}, 400},      // nearly straight at it
      {{2, 25, 3}, {0.08f, 1, 0.06f}, 380},      // up and to the right, slightly off
      {{-5, 45, 8}, {-0.1f, 1, 0.17f}, 420},     // a far high one, passing 0.4 m away
      {{0, 12, 1.0f}, {0.01f, 1, -0.04f}, 300},  // near and low
  };
  for (const Case& c : cases) {
    ChargeScene s(0, c.clay);
    s.Aim(c.aim, c.speed);
    ASSERT_EQ(BuildShotPath(s.state, s.row, BarrelEntry{12, 0, 0}, c.clay, 500), 0);
    ClosestApproach ca;
    ASSERT_EQ(FindClosestApproach(s.state, s.row, 1.0f, c.clay, true, &ca), 0);
    V3 m = D(Vec3{s.row.shot.path[0].x, s.row.shot.path[0].y, s.row.shot.path[0].z});
    V3 u = D(s.row.shot.shotDirection);
    auto charge = [&](double t) { return m + u * (c.speed * t) + V3{0, 0, -kChargeG * t * t / 2}; };
    auto distance = [&](double t) { return Len(charge(t) - D(c.clay)); };
    double t = Minimum(distance, 0, 1);  // golden-section search
    EXPECT_NEAR(ca.time, t, 2e-4) << c.clay.y;
    EXPECT_NEAR(ca.distance, distance(t), 2e-3) << c.clay.y;
    EXPECT_FALSE(ca.landed);
  }
}

// A clay that ends (a still target past its time) before the charge arrives ends the first pass
// at its first trial: the first trial time is the range over the muzzle velocity.
TEST(ClosestApproach, ClayEndedBeforeTheChargeArrives) {
  ChargeScene s;
  s.Aim({0, 1, 0}, 400);
  ASSERT_EQ(BuildShotPath(s.state, s.row, BarrelEntry{12, 0, 0}, s.row.P, 500), 0);
  ClosestApproach ca;
  ASSERT_EQ(FindClosestApproach(s.state, s.row, 19.99f, s.row.P, true, &ca), 0);
  EXPECT_TRUE(ca.landed);
  EXPECT_NEAR(ca.time, (30.0 - 0.7) / 400, 1e-6);
}

// A charge that reaches the ground while it still closes on a far clay: the search stops at the
// ground, unless the setting says to go on below it.
TEST(ClosestApproach, GroundStopsTheSearchOnlyWhenTheSettingSaysSo) {
  ChargeScene s(1.2f, {0, 150, 1.5f});
  s.Aim({0, 1, 0}, 400);
  ASSERT_EQ(BuildShotPath(s.state, s.row, BarrelEntry{12, 0, 0}, s.row.P, 500), 0);
  ClosestApproach stopped, searched, unstopped;
  ASSERT_EQ(FindClosestApproach(s.state, s.row, 1.0f, s.row.P, true, &stopped), 0);
  FlightSample at = ShotPositionAtTime(s.state, s.row, stopped.time);
  EXPECT_LE(at.z, 0.0f);
  EXPECT_GT(at.z, -0.05f);  // within the last pass's step of the ground
  EXPECT_LT(at.vz, 0.0f);
  s.state.setup.ShotStopOnLanding = 0;
  ASSERT_EQ(FindClosestApproach(s.state, s.row, 1.0f, s.row.P, true, &searched), 0);
  s.state.setup.ShotStopOnLanding = 1;
  ASSERT_EQ(FindClosestApproach(s.state, s.row, 1.0f, s.row.P, false, &unstopped), 0);
  for (const ClosestApproach& c : {searched, unstopped}) {
    EXPECT_GT(c.time, stopped.time + 0.05f);
    EXPECT_LT(ShotPositionAtTime(s.state, s.row, c.time).z, -0.5f);
    EXPECT_LT(c.distance, stopped.distance);
  }
}

TEST(PatternRadius, StraightLineThroughTheTwoMeasuredPoints) {
  struct Case {
    float d1, d2, D1, D2, L;
    double expected;
  } cases[] = {
      {20, 35, 0.75f, 1.05f, 30, (0.75 + 0.30 * 10 / 15) / 2},  // between the points
      {35, 20, 1.05f, 0.75f, 30, (0.75 + 0.30 * 10 / 15) / 2},  // given the other way round
      {20, 35, 0.75f, 1.05f, 50, (0.75 + 0.30 * 30 / 15) / 2},  // beyond the far point
      {20, 35, 0.75f, 1.05f, 20, 0.75 / 2},                     // at the near point
      {20, 35, 0.75f, 1.05f, 8, 8 * 0.75 / 40},                 // grows from zero at the muzzle
      {20, 35, 0.75f, 1.05f, 0, 0},
      {25, 25, 0.9f, 0.9f, 40, 40 * 0.9 / 50},  // one point: from the muzzle through it
      {25, 25, 0.9f, 1.2f, 10, 10 * 0.9 / 50},
      {0, 0, 0.9f, 0.9f, 40, 0.45},  // a point at the muzzle
  };
  for (const Case& c : cases) {
    ShotRecord r{};
    r.patternDistance[0] = c.d1;
    r.patternDistance[1] = c.d2;
    r.patternDiameter[0] = c.D1;
    r.patternDiameter[1] = c.D2;
    float R = PatternRadius(r, c.L);
    EXPECT_TRUE(std::isfinite(R)) << c.d1 << " " << c.d2 << " " << c.L;
    EXPECT_NEAR(R, c.expected, 1e-5) << c.d1 << " " << c.d2 << " " << c.L;
  }
}

double AngleBetween(Vec3 a, Vec3 b) { return std::acos(std::min(1.0, Dot3(Unit(D(a)), Unit(D(b))))); }

TEST(Directions, PointOfImpactOffsets) {
  TrapState row;
  row.view.position = {0, 0, 1.5f};
  row.view.back = {0, -1, 0};
  ComputeTrapView(row, 0, 0);
  const double deg = 3.14159265358979 / 180;
  struct Case {
    Vec3 d;
    float elevation, lateral;
  } cases[] = {{{0, 1, 0}, 2, 0}, {{0, 2, 0}, 0, 3}, {{0.3f, 1, 0.2f}, 1.5f, -2}, {{0, 1, 0}, -4, 0}};
  for (const Case& c : cases) {
    Vec3 out = c.d;
    OffsetShotDirection(&out, &row, c.elevation, c.lateral);
    EXPECT_NEAR(Length(out), 1, 1e-6);
    V3 d = Unit(D(c.d));
    // The offsets are tangents across the view's right and up of the direction.
    V3 right = Unit({d.y, -d.x, 0});  // d x z
    V3 up = {right.y * d.z - right.z * d.y, right.z * d.x - right.x * d.z, right.x * d.y - right.y * d.x};
    double te = std::tan(c.elevation * deg), tl = std::tan(c.lateral * deg);
    double norm = std::sqrt(1 + te * te + tl * tl);
    EXPECT_NEAR(Dot3(D(out), up), te / norm, 1e-6);
    EXPECT_NEAR(Dot3(D(out), right), tl / norm, 1e-6);
    EXPECT_NEAR(AngleBetween(out, c.d), std::atan(std::sqrt(te * te + tl * tl)), 1e-5);
  }
  // Without a row the room's vertical (y) is up.
  Vec3 out{0, 0, -1};
  OffsetShotDirection(&out, nullptr, 3, 0);
  EXPECT_NEAR(out.y, std::sin(3 * deg), 1e-6);
  EXPECT_NEAR(out.z, -std::cos(3 * deg), 1e-6);
}

TEST(Directions, BarrelDirectionFromTheEyeToASightPoint) {
  EngineState state;
  ShooterRecord& s = state.env.shooter;
  s.eyeAcross = 0;
  s.eyeHeight = 1.6f;
  s.eyeDistance = 4;
  s.barrelLength = 0.7f;
  s.secondGunLength = 0.3f;
  state.env.barrels[0] = BarrelEntry{12, 0, 0};
  state.env.barrels[1] = BarrelEntry{12, 0.05f, 0};
  state.env.barrels[2] = BarrelEntry{12, 0, 0.03f};
  V3 eye{0, 1.6, 4};
  struct Case {
    Vec3 point;
    uint16_t barrel;
    float angle1, angle2;
    bool eyeOnly;
  } cases[] = {
      {{0.5f, 2.0f, 0}, 0, 0, 0, true},        // the plain line of sight
      {{0.5f, 2.0f, 0}, 0, 0, 0, false},       // no offsets, no angles: the same
      {{0.3f, 1.7f, 3.4f}, 1, 0, 0, false},    // within the gun's length: the same
      {{0.0f, 1.6f, 0}, 1, 0, 0, false},       // barrel 5 cm to the side
      {{0.0f, 1.6f, 0}, 2, 0, 0, false},       // 3 cm below
      {{0.0f, 1.6f, 0}, 0, 0.01f, 0, false},   // a muzzle angle across
      {{0.2f, 1.9f, 0}, 0, 0, -0.02f, false},  // and one upwards
  };
  for (const Case& c : cases) {
    s.barrelInUse = c.barrel;
    s.muzzleAngle1 = c.angle1;
    s.muzzleAngle2 = c.angle2;
    Vec3 p = c.point;
    BarrelDirectionToPoint(state, &p, c.eyeOnly);
    V3 line = D(c.point) - eye;
    double dist = Len(line);
    V3 P = Unit(line);
    V3 right = Unit({P.y * 0 - P.z * 1, P.z * 0 - P.x * 0, P.x * 1 - P.y * 0});  // P x Y
    V3 up = {right.y * P.z - right.z * P.y, right.z * P.x - right.x * P.z, right.x * P.y - right.y * P.x};
    const BarrelEntry& b = state.env.barrels[c.barrel];
    double L = 1.0;
    double across = 0, upward = 0;
    if (!c.eyeOnly && dist > L) {
      // The gun line turned so that a line from the muzzle (offset and angled) meets the point:
      // its angle from the line of sight is asin(muzzle's sideways distance / range) + angle.
      across = std::asin(std::sin(std::atan2(b.lateral, L) + c.angle1) * std::hypot(b.lateral, L) / dist) + c.angle1;
      upward = std::asin(std::sin(std::atan2(-b.vertical, L) + c.angle2) * std::hypot(b.vertical, L) / dist) + c.angle2;
    }
    V3 expected = Unit(P + right * std::tan(across) + Unit(up) * std::tan(upward));
    EXPECT_NEAR(p.x, expected.x, 1e-6) << c.point.x << " barrel " << c.barrel;
    EXPECT_NEAR(p.y, expected.y, 1e-6) << c.point.x << " barrel " << c.barrel;
    EXPECT_NEAR(p.z, expected.z, 1e-6) << c.point.x << " barrel " << c.barrel;
    if (c.barrel == 1 && c.point.z == 0) {
      EXPECT_NEAR(AngleBetween(p, c.point - Vec3{0, 1.6f, 4}), std::asin(0.05 / 4), 1e-6);
    }
  }
}

}  // namespace
