/*
 * Checks the flight model against answers worked out separately: closed forms for parabolas and
 * rolling stops, force balances at chosen angles, and a fine integrator for flight with drag. The
 * Flight fixture defines one trap with standard clay. ComputeTrapFlight then fills segment 0 with
 * samples of the launch, or segment 1 with those of a fall, and the queries by time and distance
 * answer from that segment. Changes to the row's model therefore come before the flight is
 * computed, and asking for a fall that was not computed is refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "flight.h"
#include "test_support.h"
#include "traps.h"

using namespace vk::engine;
using vk::engine::testing::StandardClay;

namespace {

constexpr double kStandardG = 9.80665;
// Kept in float so that an angle handed to the model and the same product widened to double for
// the expected value are the identical rounded number.
constexpr float kRadF = 3.14159265358979f / 180.0f;

// Owns an engine state with one defined trap. row points into that state, so a copied Flight would
// still refer to the original's trap. The constructor uses EXPECT because gtest's ASSERT macros
// cannot be used in a constructor.
struct Flight {
  EngineState state;
  TrapState* row = nullptr;

  Flight(Vec3 P, Vec3 T, float speed, uint16_t kind = kTrapAngle, float density = 0) {
    state.env.physical.gravity = static_cast<float>(kStandardG);
    state.env.physical.airDensity = density;
    // PointTargetStaysPut depends on this value: a target that does not move counts as ended from
    // 20 s on.
    state.setup.MaxStationaryTime = 20;
    TrapDefinition d{};
    d.size = 70;
    ToArray(P, d.position);
    ToArray(T, d.target);
    d.speedOrMeasuringDistance = speed;
    d.flags = kind;
    EXPECT_EQ(DefineTrap(state, &d), 0);
    row = &state.traps[0];
    EXPECT_EQ(SetTrapParameters(*row, StandardClay()), 0);
  }
  // Queries segment 0, the launch, by default and segment 1, the fall, on request. A refused query
  // fails the test with its time but does not stop it.
  ClayPosition At(float t, int segment = 0) {
    ClayPosition p;
    EXPECT_EQ(ClayPositionAtTime(state, *row, t, segment, &p), 0) << t;
    return p;
  }
};

// Without air the path is a parabola: launch, apex and landing have closed forms.
TEST(Flight, VacuumPathMatchesTheParabola) {
  struct Case {
    float z0, speed, elevation, azimuth;
  } cases[] = {{1, 25, 30, 0}, {1.5f, 30, 10, 20}, {0.5f, 18, 55, -35}, {0, 20, 40, 0}, {3, 22, -5, 10}};
  for (const Case& c : cases) {
    Flight f({0, 0, c.z0}, {0, 50, c.z0}, c.speed);
    ASSERT_EQ(ComputeTrapFlight(f.state, *f.row, 0, c.azimuth * kRadF, c.elevation * kRadF, 0), 0);
    double e = c.elevation * kRadF, a = c.azimuth * kRadF;
    double vh = c.speed * std::cos(e), vz = c.speed * std::sin(e);
    double vx = vh * std::sin(a), vy = vh * std::cos(a);
    // The later root of z0 + vz t - g t² / 2 = 0. For the first case vz is 12.5, so the landing is
    // at (12.5 + 13.26) / 9.80665 = 2.627 s. The root stays positive for the downward launch too,
    // as that one starts 3 m up.
    double landing = (vz + std::sqrt(vz * vz + 2 * kStandardG * c.z0)) / kStandardG;
    auto expectAt = [&](double t, const char* what) {
      ClayPosition p = f.At(static_cast<float>(t));
      EXPECT_NEAR(p.position.x, vx * t, 2e-3) << what << " elevation " << c.elevation;
      EXPECT_NEAR(p.position.y, vy * t, 2e-3) << what << " elevation " << c.elevation;
      EXPECT_NEAR(p.position.z, c.z0 + vz * t - kStandardG * t * t / 2, 2e-3) << what << " elevation " << c.elevation;
      EXPECT_NEAR(p.velocity.z, vz - kStandardG * t, 2e-3) << what;
      EXPECT_NEAR(p.horizontal, vh * t, 2e-3) << what;
    };
    expectAt(0, "launch");
    // A launch aimed down has its apex before time 0, and a negative time would be refused by the
    // query.
    if (vz > 0) {
      expectAt(vz / kStandardG, "apex");
      EXPECT_NEAR(f.At(static_cast<float>(vz / kStandardG)).velocity.z, 0, 2e-3);
    }
    expectAt(landing * 0.37, "in flight");
    EXPECT_NEAR(f.row->segments[0].endTime, landing, 2e-4) << c.elevation;
    // A query 5 s after the landing must give the landing state with ended set, not a point
    // further down the parabola.
    ClayPosition end = f.At(f.row->segments[0].endTime + 5);
    EXPECT_TRUE(end.ended);
    EXPECT_NEAR(end.position.z, 0, 5e-3);
    EXPECT_FALSE(f.At(static_cast<float>(landing) * 0.5f).ended);
  }
}

TEST(Flight, GroundStartEndsAfterTwiceTheRiseTime) {
  Flight f({0, 0, 0}, {0, 50, 0}, 20, kTrapAngle);
  ASSERT_EQ(ComputeTrapFlight(f.state, *f.row, 0, 0, 30 * kRadF, 0), 0);
  double vz = 20 * std::sin(30 * kRadF);
  // With a step count of 0 on a fresh row the flight is divided into 200 steps. From the ground
  // the vacuum time is 2 × 10 / 9.80665 = 2.039 s, so one interval is about 0.0102 s.
  EXPECT_NEAR(f.row->segments[0].interval * 200, 2 * vz / kStandardG, 1e-5);
  EXPECT_NEAR(f.row->segments[0].endTime, 2 * vz / kStandardG, 1e-4 + 1e-6);
}

TEST(Flight, StepCountPersistsAcrossLaunches) {
  Flight f({0, 0, 1}, {0, 50, 1}, 25);
  ASSERT_EQ(ComputeTrapFlight(f.state, *f.row, 50, 0, 30 * kRadF, 0), 0);
  EXPECT_EQ(f.row->segments[0].steps, 50u);
  float interval = f.row->segments[0].interval;
  // A step count of 0 on a row already flown keeps both the count and the interval. The interval
  // stays that of the 30 degree launch although this flight is shorter, 1.08 s against 2.63 s in
  // vacuum; the old samples' span still covers it.
  ASSERT_EQ(ComputeTrapFlight(f.state, *f.row, 0, 0, 10 * kRadF, 0), 0);
  EXPECT_EQ(f.row->segments[0].steps, 50u);
  EXPECT_EQ(f.row->segments[0].interval, interval);
  ASSERT_EQ(ComputeTrapFlight(f.state, *f.row, 100, 0, 10 * kRadF, 0), 0);
  EXPECT_EQ(f.row->segments[0].steps, 100u);
}

TEST(Flight, QueriesAtSamplesAndBeyond) {
  Flight f({0, 0, 1}, {0, 50, 1}, 25);
  ASSERT_EQ(ComputeTrapFlight(f.state, *f.row, 0, 0, 20 * kRadF, 0), 0);
  const FlightSegment& seg = f.row->segments[0];
  // A time that falls on a sample must return the stored values unchanged, hence the exact
  // comparisons without a tolerance.
  ClayPosition p = f.At(7 * seg.interval);
  EXPECT_EQ(p.position.z, seg.samples[7].z);
  EXPECT_EQ(p.velocity.y, seg.samples[7].vy);
  ClayPosition a = f.At(seg.endTime), b = f.At(seg.endTime + 100);
  EXPECT_TRUE(a.ended);
  EXPECT_EQ(a.position.y, b.position.y);
  ClayPosition out;
  // Negative times are refused rather than clamped to the launch. NaN needs its own case because
  // it compares false with everything, so a plain test for less than 0 would let it through.
  EXPECT_EQ(ClayPositionAtTime(f.state, *f.row, -0.01f, 0, &out), vk::kInvalidTimeValue);
  EXPECT_EQ(ClayPositionAtTime(f.state, *f.row, std::numeric_limits<float>::quiet_NaN(), 0, &out),
            vk::kInvalidTimeValue);
  EXPECT_EQ(ClayPositionAtTime(f.state, *f.row, 0.5f, 1, &out), vk::kUnlaunchedTrap);  // no fall computed
}

TEST(Flight, FindClayTimeByDistance) {
  Flight f({0, 0, 1}, {0, 50, 1}, 25);
  ASSERT_EQ(ComputeTrapFlight(f.state, *f.row, 0, 0, 20 * kRadF, 0), 0);
  // Without air the horizontal speed stays constant, so distance L is reached at L / vh: 20 m at
  // 23.49 m/s takes 0.851 s. The three distances lie inside the range of about 43.5 m.
  double vh = 25 * std::cos(20 * kRadF);
  for (float L : {5.0f, 20.0f, 31.5f}) {
    float t = -1;
    Vec3 at;
    ASSERT_EQ(FindClayTime(f.state, *f.row, L, true, 0, &t, &at), 0);
    EXPECT_NEAR(t, L / vh, 2e-4) << L;
    EXPECT_NEAR(at.y, L, 0.01) << L;
  }
  // Starting from -1 shows that the call really wrote the 0. The position output is optional, as
  // the null pointer shows.
  float t = -1;
  ASSERT_EQ(FindClayTime(f.state, *f.row, 0, false, 0, &t, nullptr), 0);
  EXPECT_EQ(t, 0.0f);
  EXPECT_EQ(FindClayTime(f.state, *f.row, -1, false, 0, &t, nullptr), vk::kInvalidDistanceValue);
  EXPECT_EQ(FindClayTime(f.state, *f.row, std::numeric_limits<float>::quiet_NaN(), false, 0, &t, nullptr),
            vk::kInvalidDistanceValue);
  // Past the end of the path the answer is the end.
  ASSERT_EQ(FindClayTime(f.state, *f.row, 1000, true, 0, &t, nullptr), 0);
  EXPECT_NEAR(t, f.row->segments[0].endTime, 2e-4);
}

TEST(Flight, ImpossibleStartsAreRefused) {
  // The start lies 10 m under the ground and the clay rises less than 0.04 m at this speed, so the
  // landing equation has no real root.
  Flight below({0, 0, -10}, {0, 50, -10}, 5);
  EXPECT_EQ(ComputeTrapFlight(below.state, *below.row, 0, 0, 10 * kRadF, 0), vk::kFlightPathIsImpossible);
  Flight noGravity({0, 0, 1}, {0, 50, 1}, 5);
  // Cleared after the fixture has defined the trap, so the refusal under test comes from the
  // flight computation and not from the setup.
  noGravity.state.env.physical.gravity = 0;
  EXPECT_EQ(ComputeTrapFlight(noGravity.state, *noGravity.row, 0, 0, 10 * kRadF, 0), vk::kFlightPathIsImpossible);
  // A start on the ground aimed downwards gives a landing time of (-0.868 + 0.868) / g = 0, which
  // leaves no flight to sample.
  Flight downwards({0, 0, 0}, {0, 50, 0}, 5);
  EXPECT_EQ(ComputeTrapFlight(downwards.state, *downwards.row, 0, 0, -10 * kRadF, 0), vk::kFlightPathIsImpossible);
}

TEST(Flight, ClayParametersAreChecked) {
  struct Case {
    const char* name;
    // A pointer to member lets each table row spoil one field of an otherwise valid clay, so a
    // refusal can only come from that field. The table holds the boundaries as well: 0 for masses,
    // areas and drags, exactly 1 for the top shape.
    float ClayParameters::*field;
    float value;
  } cases[] = {{"mass", &ClayParameters::mass, 0},
               {"face", &ClayParameters::faceArea, -1},
               {"edge", &ClayParameters::edgeArea, 0},
               {"top drag", &ClayParameters::dragTop, 0},
               {"bottom drag", &ClayParameters::dragBottom, 0},
               {"minimum drag", &ClayParameters::dragMinimum, 0},
               {"top shape", &ClayParameters::topCurveShape, 1},
               {"bottom shape", &ClayParameters::bottomCurveShape, 0.5f},
               {"lift NaN", &ClayParameters::liftPeak, std::numeric_limits<float>::quiet_NaN()},
               {"mass infinite", &ClayParameters::mass, std::numeric_limits<float>::infinity()}};
  for (const Case& c : cases) {
    TrapState row;
    // A marker value: if it survives the refused call, the parameters were checked before the mass
    // was stored.
    row.model.clay.mass = 42;
    ClayParameters clay = StandardClay();
    clay.*c.field = c.value;
    EXPECT_EQ(SetTrapParameters(row, clay), vk::kInvalidClayPhysicalData) << c.name;
    EXPECT_EQ(row.model.clay.mass, 42.0f) << c.name << ": nothing stored";
  }
  TrapState row;
  // Set before the call because SetTrapParameters copies these two inputs into the model's wind
  // and leaves its vertical part at 0.
  row.model.windInput[0] = 2;
  row.model.windInput[1] = -3;
  ASSERT_EQ(SetTrapParameters(row, StandardClay()), 0);
  // The minimum drag angle is stored as its sine, -0.17365, but the two lift angles as radians,
  // -0.17453 for the same -10 degrees. The tolerance is tight enough to tell the two forms apart.
  EXPECT_NEAR(row.model.clay.minimumDragAngle, std::sin(-10 * kRadF), 1e-6);
  EXPECT_NEAR(row.model.clay.liftPeakAngle, -10 * kRadF, 1e-6);
  EXPECT_NEAR(row.model.clay.liftTroughAngle, 20 * kRadF, 1e-6);
  EXPECT_EQ(row.model.wind.x, 2.0f);
  EXPECT_EQ(row.model.wind.y, -3.0f);
  EXPECT_EQ(row.model.wind.z, 0.0f);
}

// Flow along +Y meets a disc whose axis leans by the angle of attack: drag along -Y, lift along
// +Z, with the coefficients at the ends and the marked angles of the curves.
TEST(Flight, DragAndLiftAtTheirMarkedAngles) {
  ClayParameters c = StandardClay();
  struct Case {
    float alphaDegrees;
    // A negative drag marks a row whose drag is not compared; the lift is compared in every row.
    float drag, lift;
  } cases[] = {
      {-10, c.dragMinimum, c.liftPeak},  // minimum drag angle and lift peak
      {0, -1, 0},                        // lift zero (drag from the curve, not checked)
      {20, -1, -c.liftTrough},           // lift trough
      {90, c.dragTop, 0},                // flow on the top face
      {-90, c.dragBottom, 0},            // flow on the bottom face
  };
  const double rho = 1.2, s = 20;
  for (const Case& k : cases) {
    Flight f({0, 0, 1}, {0, 50, 1}, 20, kTrapAngle, static_cast<float>(rho));
    double alpha = k.alphaDegrees * kRadF;
    // The axis makes a dot product of sin(alpha) with the flow along +Y. At 0 degrees the air
    // meets the edge alone, and at 90 or -90 the face alone. It is set by hand because no launch
    // has been computed to set it.
    f.row->model.axis = {0, static_cast<float>(std::sin(alpha)), static_cast<float>(std::cos(alpha))};
    Vec3 a = FlightAcceleration(f.state, *f.row, 0, {0, 0, 5}, {0, static_cast<float>(s), 0});
    // Already divided by the mass, so this is the acceleration for a coefficient of 1 and can be
    // compared directly after multiplying by the drag or lift. The absolute value makes the face
    // area count the same from above and below.
    double pressure =
        (std::cos(alpha) * c.edgeArea + std::fabs(std::sin(alpha)) * c.faceArea) * rho * s * s / (2 * c.mass);
    if (k.drag >= 0) {
      EXPECT_NEAR(a.y, -k.drag * pressure, 1e-3 * pressure + 1e-4) << k.alphaDegrees;
    }
    // Adding gravity back leaves the lift alone, since the model returns the total acceleration.
    EXPECT_NEAR(a.z + kStandardG, k.lift * pressure, 1e-3 * pressure + 1e-4) << k.alphaDegrees;
    EXPECT_NEAR(a.x, 0, 1e-5);
  }
}

TEST(Flight, WindProfile) {
  // With z0 = 0 the wind acts at every height: the clay feels the air moving past it.
  Flight f({0, 0, 1}, {0, 50, 1}, 20, kTrapAngle, 1.2f);
  f.row->model.axis = {0, 0, 1};
  // The reference has no wind and 3 m/s across. In a 3 m/s cross wind a clay at 6 m/s across has
  // the same velocity relative to the air, so the accelerations must agree.
  Vec3 still = FlightAcceleration(f.state, *f.row, 0, {0, 0, 0.5f}, {3, 20, 1});
  f.row->model.wind = {3, 0, 0};
  Vec3 windy = FlightAcceleration(f.state, *f.row, 0, {0, 0, 0.5f}, {6, 20, 1});
  EXPECT_NEAR(windy.x, still.x, 1e-5);
  EXPECT_NEAR(windy.y, still.y, 1e-5);
  EXPECT_NEAR(windy.z, still.z, 1e-5);

  // With z0 = 0.03 the wind is 0 up to 0.03 m above the target point, 1 at the reference height.
  f.row->model.roughness = 0.03f;
  // The logarithmic profile is ln(height / 0.03) over this value, ln(333.3) = 5.81, which makes
  // the factor exactly 1 at 10 m.
  f.row->model.profileNormaliser = static_cast<float>(std::log(10 / 0.03));
  // Heights count from the target point at 1 m, so this is 0.02 m up, under the roughness height.
  // The clay keeps 3 m/s across because there is no wind to make up for; at 11 m it needs 6 again.
  Vec3 low = FlightAcceleration(f.state, *f.row, 0, {0, 0, 1.02f}, {3, 20, 1});
  EXPECT_NEAR(low.x, still.x, 1e-5);
  Vec3 reference = FlightAcceleration(f.state, *f.row, 0, {0, 0, 11.0f}, {6, 20, 1});
  EXPECT_NEAR(reference.x, still.x, 1e-3);
  EXPECT_NEAR(reference.y, still.y, 1e-3);
}

// An independent integrator (double precision, small steps) of the same drag law with constant
// drag coefficient and no lift.
TEST(Flight, DragPathAgreesWithAFineIntegrator) {
  ClayParameters clay = StandardClay();
  // Equal coefficients flatten the drag curve, so the angle of attack matters only through the
  // exposed area and the integrator below needs no curve of its own.
  clay.dragTop = clay.dragBottom = clay.dragMinimum = 0.5f;
  clay.liftPeak = clay.liftTrough = 0;
  const double rho = 1.225;
  Flight f({0, 0, 1}, {0, 60, 1}, 28, kTrapAngle, static_cast<float>(rho));
  ASSERT_EQ(SetTrapParameters(*f.row, clay), 0);
  // Must follow SetTrapParameters, which overwrites the model's wind from the row's inputs, and
  // must precede the launch, whose samples are computed with it.
  f.row->model.wind = {2, 0, 0};
  const double elevation = 15 * kRadF;
  ASSERT_EQ(ComputeTrapFlight(f.state, *f.row, 0, 0, static_cast<float>(elevation), 0), 0);
  // Disc axis: the trap's up turned with the elevation.
  double N[3] = {0, -std::sin(elevation), std::cos(elevation)};
  EXPECT_NEAR(f.row->model.axis.y, N[1], 1e-6);
  EXPECT_NEAR(f.row->model.axis.z, N[2], 1e-6);

  double p[3] = {0, 0, 1}, v[3] = {0, 28 * std::cos(elevation), 28 * std::sin(elevation)};
  // Works on the velocity relative to the 2 m/s wind. K is the cosine between the disc axis and
  // that flow, so it weights the face and its sine weights the edge. Position plays no part,
  // because the wind is the same at every height.
  auto accel = [&](const double* vel, double* a) {
    double r[3] = {vel[0] - 2, vel[1], vel[2]};
    double s = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    double K = (r[0] * N[0] + r[1] * N[1] + r[2] * N[2]) / s;
    double area = std::sqrt(1 - K * K) * clay.edgeArea + std::fabs(K) * clay.faceArea;
    // The 0.5 is the drag coefficient set above; the half of the dynamic pressure is in the
    // divisor.
    double drag = 0.5 * area * rho * s * s / (2 * clay.mass);
    for (int k = 0; k < 3; ++k) a[k] = -drag * r[k] / s;
    a[2] -= kStandardG;
  };
  const double h = 1e-4;
  double t = 0;
  for (double check : {0.4, 0.8, 1.2}) {
    // t is a sum of rounded steps, so comparing with half a step to spare stops at the step
    // nearest the check time: 4000 steps for 0.4 s. The state carries over from one check to the
    // next.
    while (t < check - h / 2) {
      // classical Runge-Kutta on (p, v)
      double k1v[3], k2v[3], k3v[3], k4v[3], tmp[3];
      accel(v, k1v);
      for (int k = 0; k < 3; ++k) tmp[k] = v[k] + h / 2 * k1v[k];
      accel(tmp, k2v);
      // The stage velocities are kept because they are also the position's derivatives, and tmp is
      // overwritten by the next stage. After the last stage tmp itself holds the fourth one.
      double v2[3] = {tmp[0], tmp[1], tmp[2]};
      for (int k = 0; k < 3; ++k) tmp[k] = v[k] + h / 2 * k2v[k];
      accel(tmp, k3v);
      double v3[3] = {tmp[0], tmp[1], tmp[2]};
      for (int k = 0; k < 3; ++k) tmp[k] = v[k] + h * k3v[k];
      accel(tmp, k4v);
      for (int k = 0; k < 3; ++k) {
        // Position is advanced first, as it needs v as it was at the start of the step.
        p[k] += h / 6 * (v[k] + 2 * v2[k] + 2 * v3[k] + tmp[k]);
        v[k] += h / 6 * (k1v[k] + 2 * k2v[k] + 2 * k3v[k] + k4v[k]);
      }
      t += h;
    }
    ClayPosition at = f.At(static_cast<float>(check));
    EXPECT_NEAR(at.position.x, p[0], 0.01) << check;
    EXPECT_NEAR(at.position.y, p[1], 0.01) << check;
    EXPECT_NEAR(at.position.z, p[2], 0.01) << check;
    EXPECT_NEAR(at.velocity.y, v[1], 0.01) << check;
    EXPECT_LT(at.velocity.y, 28 * std::cos(elevation));  // the air slows it
    EXPECT_GT(at.position.x, 0);                         // and the wind carries it
  }
}

// In air the path lands short of the vacuum estimate the sampling was set for, between two
// samples: the refined end time and a fall's landing state lie where the path meets the ground.
TEST(Flight, TheLandingIsFoundBetweenSamples) {
  Flight f({0, 0, 1}, {0, 60, 1}, 28, kTrapAngle, 1.225f);
  ASSERT_EQ(ComputeTrapFlight(f.state, *f.row, 0, 0, 15 * kRadF, 0), 0);
  const float end = f.row->segments[0].endTime;
  ClayPosition at = f.At(end);
  // The end time is good to about 0.1 ms, so the height may be off by the falling speed times
  // that: 0.8 mm at 8 m/s. The small constant covers rounding.
  EXPECT_NEAR(at.position.z, 0, std::fabs(at.velocity.z) * 1e-4 + 1e-5);
  EXPECT_GT(f.At(end - 1e-3f).position.z, 0);

  // The fall of a bird with drag, from 3 m at 6 m/s across.
  f.row->flags |= kRowGamePath;
  f.row->game.fallMass = 0.4f;
  f.row->game.fallArea = 0.05f;
  f.row->game.fallDrag = 0.8f;
  ToArray({0, 30, 3}, f.row->fall.start);
  ToArray({6, 0, 0}, f.row->fall.startVelocity);
  ASSERT_EQ(ComputeTrapFlight(f.state, *f.row, 100, 0, 0, 1), 0);
  const float landed = f.row->fall.landingTime;
  EXPECT_EQ(landed, f.row->segments[1].endTime);
  at = f.At(landed, 1);
  EXPECT_NEAR(f.row->fall.landing[2], 0, std::fabs(at.velocity.z) * 1e-4 + 1e-5);
  EXPECT_NEAR(f.row->fall.landing[0], at.position.x, 1e-3);
  EXPECT_NEAR(f.row->fall.landingVelocity[2], at.velocity.z, 1e-2);
  // The bird starts with no vertical speed, so in vacuum it would drop 3 m in 0.782 s. Drag slows
  // the descent a little, and the two bounds hold the landing between 0.782 s and 0.832 s.
  EXPECT_LT(landed, std::sqrt(2 * 3 / kStandardG) + 0.05) << "drag makes the fall no shorter than in vacuum";
  EXPECT_GT(landed, std::sqrt(2 * 3 / kStandardG));
}

TEST(Flight, RollingTargetStopsWhereFrictionSays) {
  Flight f({0, 0, 0}, {0, 30, 0}, 10, kTrapRolling);
  f.row->launchSpeed = 10;
  // The rolling model is prepared after the launch speed is set and before the path is computed.
  // On level ground the deceleration is 0.1 g = 0.981 m/s², so 10 m/s is used up after 10.2 s and
  // 51 m, well past the target point at 30 m.
  ASSERT_EQ(PrepareRollingModel(f.state, *f.row), 0);
  double d = 0.1 * kStandardG;
  EXPECT_NEAR(f.row->model.rollingDeceleration, d, 1e-5);
  ASSERT_EQ(ComputeTrapFlight(f.state, *f.row, 0, 0, 0, 0), 0);
  EXPECT_NEAR(f.row->segments[0].endTime, 10 / d, 2e-4);
  ClayPosition end = f.At(100);
  EXPECT_TRUE(end.ended);
  EXPECT_NEAR(end.position.y, 100 / (2 * d), 2e-3);
  EXPECT_NEAR(end.position.z, 0.05, 1e-6);  // raised by its rolling height
  ClayPosition mid = f.At(0.5f);
  EXPECT_NEAR(mid.position.y, 10 * 0.5 - d * 0.25 / 2, 1e-3);
}

TEST(Flight, RollingTargetThatNeverStopsIsRefused) {
  // Dropping 5 m over 10 m, gravity pulls along the slope with 0.447 g while friction holds back
  // only about 0.09 g, so the target would speed up.
  Flight downhill({0, 0, 5}, {0, 10, 0}, 10, kTrapRolling);
  EXPECT_EQ(PrepareRollingModel(downhill.state, *downhill.row), vk::kRabbitDoesntStop);
  Flight frictionless({0, 0, 0}, {0, 10, 0}, 10, kTrapRolling);
  ClayParameters clay = StandardClay();
  // Zero rolling resistance is accepted as clay data, unlike a zero mass; it is refused only when
  // the rolling model finds nothing to slow the target.
  clay.rollingResistance = 0;
  ASSERT_EQ(SetTrapParameters(*frictionless.row, clay), 0);
  EXPECT_EQ(PrepareRollingModel(frictionless.state, *frictionless.row), vk::kRabbitDoesntStop);
}

TEST(Flight, PointTargetStaysPut) {
  // No flight is computed here: a point target answers queries straight from its definition. The
  // times on both sides of 20 s show that the limit itself already counts as ended, while the
  // position never changes.
  Flight f({2, 3, 4}, {0, 0, 0}, 0, kTrapPoint);
  for (float t : {0.0f, 5.0f, 19.9f, 20.0f, 500.0f}) {
    ClayPosition p = f.At(t);
    EXPECT_EQ(p.position.x, 2.0f);
    EXPECT_EQ(p.position.z, 4.0f);
    EXPECT_EQ(p.velocity.y, 0.0f);
    EXPECT_EQ(p.length, 0.0f);
    EXPECT_EQ(p.ended, t >= 20.0f) << t;
  }
}

TEST(Flight, MeasureFlightFindsTheHeightAtTheMeasuringDistance) {
  Flight f({0, 0, 1}, {0, 50, 1}, 25);
  f.row->measuringDistance = 20;
  ASSERT_EQ(ComputeTrapFlight(f.state, *f.row, 0, 0, 20 * kRadF, 0), 0);
  double vh = 25 * std::cos(20 * kRadF), vz = 25 * std::sin(20 * kRadF);
  double t = 20 / vh;
  // The clay covers 20 m in 0.851 s and is then at 1 + 7.28 - 3.55 = 4.73 m.
  EXPECT_NEAR(MeasureFlight(f.state, *f.row), 1 + vz * t - kStandardG * t * t / 2, 5e-3);
}

TEST(Flight, GamePathStepIsCatmullRom) {
  // Samples on a straight line at constant speed: the spline reproduces the line.
  TrapState row;
  row.flags = kRowGamePath | kRowDefined;
  FlightSegment& seg = row.segments[0];
  seg.interval = 0.1f;
  seg.count = 6;
  // The store is larger than the path on purpose: the count of 6, not the vector's size, must
  // bound what the spline reads.
  seg.samples.resize(800);
  for (uint32_t i = 0; i < 6; ++i) seg.samples[i] = {0, 2.0f * i, 1, 0, 20, 0, 2.0f * i, 2.0f * i};
  EngineState state;
  // Half an interval past sample 2 lies midway between 4 m and 6 m.
  FlightSample mid = EvaluateFlightModel(state, row, 2, 0, 0.05f);
  EXPECT_NEAR(mid.y, 5.0f, 1e-5);
  FlightSample first = EvaluateFlightModel(state, row, 0, 0, 0.05f);
  // Half-way, the Catmull-Rom weights are (-1, 9, 9, -1) / 16. With neighbours 0, 0, 2 and 4 that
  // gives (18 - 4) / 16 = 0.875 instead of the 1 a straight line would give.
  EXPECT_NEAR(first.y, 0.875f, 1e-5f);  // the first sample stands in for the one before it
  FlightSample last = EvaluateFlightModel(state, row, 5, 0, 0.05f);
  // Sample 5 is the last, so there is nothing to interpolate towards; the sample comes back
  // unchanged whatever the offset.
  EXPECT_EQ(last.y, 10.0f);
}

}  // namespace
