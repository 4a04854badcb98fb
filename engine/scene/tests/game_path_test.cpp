// Game paths: the refusals, the timing of each kind of control point against the test's own
// closed forms, pauses, the two-acceleration run, untimed points, placement, the wind drift,
// landing, and records that are no numbers.
#include "game_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "flight.h"
#include "test_support.h"

using namespace vk::engine;
using namespace vk::engine::testing;

namespace {

constexpr double kRadD = 3.14159265358979323846 / 180;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

GameFlightPoint Pt(float x, float y, float z, uint16_t kind = kGameTimingNone) {
  GameFlightPoint p{};
  p.position[0] = x;
  p.position[1] = y;
  p.position[2] = z;
  p.kind = kind;
  return p;
}
GameFlightPoint Timed(float x, float y, float z, uint16_t kind, float time) {
  GameFlightPoint p = Pt(x, y, z, kind);
  p.time = time;
  return p;
}
GameFlightPoint AtSpeed(float x, float y, float z, float speed, float pause = 0) {
  GameFlightPoint p = Pt(x, y, z, kGameTimingSpeed);
  p.speed = speed;
  p.pause = pause;
  return p;
}
GameFlightPoint Accelerating(float x, float y, float z, float a) {
  GameFlightPoint p = Pt(x, y, z, kGameTimingAcceleration);
  p.acceleration = a;
  return p;
}
GameFlightPoint TwoAccelerations(float x, float y, float z, uint16_t kind, float time, float speed, float a1,
                                 float a2) {
  GameFlightPoint p = Timed(x, y, z, kind, time);
  p.speed = speed;
  p.acceleration = a1;
  p.secondAcceleration = a2;
  return p;
}
GameFlightPoint Start(float x, float y, float z, float speed) {
  GameFlightPoint p = Pt(x, y, z);
  p.speed = speed;
  return p;
}

// A game trap row flown from points: still air unless a test gives wind, thin drift data.
struct GamePath {
  EngineState state;
  TrapState row;
  std::vector<GameFlightPoint> points;
  GameFlightHeader header{};
  bool landed = false;

  explicit GamePath(std::vector<GameFlightPoint> p) : points(std::move(p)) {
    state.env.physical.gravity = 9.81f;
    state.env.physical.airDensity = 1.2f;
    row.flags = kRowGamePath | kRowDefined | kRowCalibrated;
    row.game.size = sizeof(GameData);
    header.size = sizeof header;
    header.timeScale = 1;
  }
  uint16_t Fly(float azimuth = 0, float elevation = 0) {
    header.points = points.data();
    header.count = static_cast<uint32_t>(points.size());
    row.gameHeader = &header;
    const uint16_t e = ComputeTrapFlight(state, row, 0, azimuth, elevation, 0);
    row.gameHeader = nullptr;
    return e;
  }
  ClayPosition At(double t) {
    ClayPosition p;
    EXPECT_EQ(ClayPositionAtTime(state, row, static_cast<float>(t), 0, &p), 0) << t;
    return p;
  }
  const FlightSegment& Segment() const { return row.segments[0]; }
  // The time of sample k.
  double SampleTime(uint32_t k) const { return k * static_cast<double>(Segment().interval); }
  const FlightSample& SampleAt(uint32_t k) const { return Segment().samples[k]; }
  static double Speed(const FlightSample& s) { return std::sqrt(s.vx * s.vx + s.vy * s.vy + s.vz * s.vz); }
};

TEST(GamePath, Refusals) {
  GameFlightPoint unknownKind = Timed(0, 10, 5, kGameTimingAbsolute, 2);
  unknownKind.kind = 7;
  GameFlightPoint pausedMoving = AtSpeed(0, 10, 5, 2, 1);
  GameFlightPoint pausedTimed = Timed(0, 10, 5, kGameTimingAbsolute, 2);
  pausedTimed.pause = 1;
  GameFlightPoint pausedUntimed = Pt(0, 10, 5);
  pausedUntimed.pause = 1;
  struct Case {
    const char* name;
    std::vector<GameFlightPoint> points;
    uint16_t error;
  } cases[] = {
      {"one point", {Start(0, 0, 5, 5)}, vk::kGamePathTooFewPoints},
      {"the last point untimed", {Start(0, 0, 5, 5), Pt(0, 10, 5)}, vk::kGamePathLastPointUntimed},
      {"a timing kind above 6", {Start(0, 0, 5, 5), unknownKind}, vk::kEnvironmentNotDefined},
      {"a segment of no length", {Start(0, 0, 5, 5), AtSpeed(0, 0, 5, 5)}, vk::kGamePathSegmentTooShort},
      {"starting and ending at rest", {Start(0, 0, 5, 0), AtSpeed(0, 10, 5, 0)}, vk::kGamePathRunAtRest},
      {"a pause on a moving bird", {Start(0, 0, 5, 5), pausedMoving}, vk::kGamePathPauseNotAtRest},
      {"a pause on a timed point", {Start(0, 0, 5, 5), pausedTimed}, vk::kGamePathPauseNotAtRest},
      {"a pause on an untimed point",
       {Start(0, 0, 5, 5), pausedUntimed, AtSpeed(0, 20, 5, 5)},
       vk::kGamePathPauseNotAtRest},
      {"kind 1 at the leaving time",
       {Start(0, 0, 5, 5), Timed(0, 10, 5, kGameTimingAbsolute, 0)},
       vk::kGamePathBadDuration},
      {"kind 2 of no time", {Start(0, 0, 5, 5), Timed(0, 10, 5, kGameTimingRelative, 0)}, vk::kGamePathBadDuration},
      {"a time that would turn the bird back",  // 1 m in 1 s from 10 m/s ends at -8 m/s
       {Start(0, 0, 5, 10), Timed(0, 1, 5, kGameTimingAbsolute, 1)},
       vk::kGamePathBadDuration},
      {"a negative speed", {Start(0, 0, 5, 5), AtSpeed(0, 10, 5, -1)}, vk::kGamePathNegativeSpeed},
      {"a negative end speed of two accelerations",
       {Start(0, 0, 5, 5), TwoAccelerations(0, 10, 5, kGameTimingAbsoluteTwo, 2, -1, 2, -2)},
       vk::kGamePathNegativeSpeed},
      {"braking to a stop short of the point",
       {Start(0, 0, 5, 5), Accelerating(0, 10, 5, -2)},
       vk::kGamePathNoEndSpeed},
      {"a second acceleration of 0",
       {Start(0, 0, 5, 5), TwoAccelerations(0, 10, 5, kGameTimingAbsoluteTwo, 2, 5, 2, 0)},
       vk::kGamePathAccelerationTooSmall},
      {"a first acceleration of 0",
       {Start(0, 0, 5, 5), TwoAccelerations(0, 10, 5, kGameTimingRelativeTwo, 2, 5, 0, 1)},
       vk::kGamePathAccelerationTooSmall},
      // From 10 m/s to 1 m/s over 1 m in 1 s: only ever nearer with harder braking.
      {"no run of two accelerations",
       {Start(0, 0, 5, 10), TwoAccelerations(0, 1, 5, kGameTimingAbsoluteTwo, 1, 1, 1, -2)},
       vk::kGamePathNoTwoAccelerationRun},
      // 1 mm/s braking to a stop over 10 m: the untimed point half-way is passed at 0.7 mm/s.
      {"an untimed point the run cannot reach",
       {Start(0, 0, 5, 0.001f), Pt(0, 5, 5), AtSpeed(0, 10, 5, 0, 1)},
       vk::kGamePathPointUnreachable},
  };
  for (const Case& c : cases) {
    GamePath g(c.points);
    EXPECT_EQ(g.Fly(), c.error) << c.name;
    EXPECT_EQ(g.state.detailError, c.error) << c.name;
  }
  GamePath none({});
  EXPECT_EQ(none.Fly(), vk::kGamePathTooFewPoints);
  GamePath noHeader({Start(0, 0, 5, 5), AtSpeed(0, 10, 5, 5)});
  EXPECT_EQ(ComputeTrapFlight(noHeader.state, noHeader.row, 0, 0, 0, 0), vk::kFlightPathIsImpossible);
}

// Straight runs along +y at 5 m height, each kind against its closed form: the speed and
// distance at each sample time, the arrival times written into the points, the end.
TEST(GamePath, TimingOfEachKind) {
  struct Case {
    const char* name;
    std::vector<GameFlightPoint> points;
    float timeScale;
    // The closed form: distance and speed at t, and the path's end.
    std::function<void(double t, double* s, double* v)> motion;
    double end;
  } cases[] = {
      {"two points 10 m apart, arriving at 2 s from 5 m/s",
       {Start(0, 0, 5, 5), Timed(0, 10, 5, kGameTimingAbsolute, 2)},
       1,
       [](double t, double* s, double* v) {
         *s = 5 * t;
         *v = 5;
       },
       2},
      {"an end speed equal to the start speed",
       {Start(0, 0, 5, 8), AtSpeed(0, 12, 5, 8)},
       1,
       [](double t, double* s, double* v) {
         *s = 8 * t;
         *v = 8;
       },
       1.5},
      {"speeding up from 4 to 12 m/s over 16 m",  // T = 2 L / (vs + ve) = 2, a = 4
       {Start(0, 0, 5, 4), AtSpeed(0, 16, 5, 12)},
       1,
       [](double t, double* s, double* v) {
         *s = 4 * t + 2 * t * t;
         *v = 4 + 4 * t;
       },
       2},
      {"an acceleration of 3 from 2 m/s over 10 m",
       {Start(0, 0, 5, 2), Accelerating(0, 10, 5, 3)},
       1,
       [](double t, double* s, double* v) {
         *s = 2 * t + 1.5 * t * t;
         *v = 2 + 3 * t;
       },
       (std::sqrt(64.0) - 2) / 3},
      {"3 s after the previous point, from 6 m/s over 12 m",  // a = 2 (12 - 18) / 9
       {Start(0, 0, 5, 6), Timed(0, 12, 5, kGameTimingRelative, 3)},
       1,
       [](double t, double* s, double* v) {
         const double a = 2 * (12.0 - 18) / 9;
         *s = 6 * t + a * t * t / 2;
         *v = 6 + a * t;
       },
       3},
      {"the same in half the time scale's seconds",  // speeds double, times halve
       {Start(0, 0, 5, 3), Timed(0, 12, 5, kGameTimingRelative, 6)},
       0.5f,
       [](double t, double* s, double* v) {
         const double a = 2 * (12.0 - 18) / 9;
         *s = 6 * t + a * t * t / 2;
         *v = 6 + a * t;
       },
       3},
      {"untimed points inside a run: one constant acceleration over all three segments",
       {Start(0, 0, 5, 2), Pt(0, 5, 5), Pt(0, 10, 5), AtSpeed(0, 15, 5, 8)},
       1,
       [](double t, double* s, double* v) {  // T = 30 / 10 = 3, a = 2
         *s = 2 * t + t * t;
         *v = 2 + 2 * t;
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GamePath g(c.points);
    g.header.timeScale = c.timeScale;
    ASSERT_EQ(g.Fly(), 0);
    EXPECT_NEAR(g.Segment().endTime, c.end, 1e-4);
    EXPECT_EQ(g.Segment().steps, kGamePathSteps);
    EXPECT_NEAR(g.Segment().interval, c.end / kGamePathSteps, 1e-6);
    EXPECT_NEAR(g.points.back().arrival, c.end, 1e-4);
    for (uint32_t k = 1; k + 1 < g.Segment().count; k += 13) {
      const double t = g.SampleTime(k);
      double s, v;
      c.motion(t, &s, &v);
      const FlightSample& at = g.SampleAt(k);
      EXPECT_NEAR(GamePath::Speed(at), v, 1e-3) << t;
      EXPECT_NEAR(at.length, s, 2e-3 * (1 + s)) << t;
      EXPECT_NEAR(at.horizontal, s, 2e-3 * (1 + s)) << t;
      // The arc-length table's intervals: the spline's curvature in its parameter leaves at
      // most (1/30)² × 3 L / 8 of the segment's length L between them.
      EXPECT_NEAR(at.y, s, 5e-4 * c.points.back().position[1] + 1e-4) << t;
      EXPECT_NEAR(at.x, 0, 1e-6) << t;
      EXPECT_NEAR(at.z, 5, 1e-6) << t;
    }
    // Untimed points get the time and speed at which the run reaches them.
    for (size_t i = 1; i + 1 < c.points.size(); ++i) {
      double s = 0, v = 0, t = 0, hi = c.end;
      for (int n = 0; n < 100; ++n) {
        const double mid = (t + hi) / 2;
        c.motion(mid, &s, &v);
        (s < c.points[i].position[1] ? t : hi) = mid;
      }
      EXPECT_NEAR(g.points[i].arrival, t, 1e-4) << i;
      EXPECT_NEAR(g.points[i].pointSpeed, v, 1e-3) << i;
    }
    const ClayPosition end = g.At(c.end + 1);
    EXPECT_TRUE(end.ended);
    EXPECT_NEAR(end.position.y, c.points.back().position[1], 1e-3);
  }
}

// A bird that stops at a point with a pause stands there for the pause, which the time scale
// does not stretch, then sets off again.
TEST(GamePath, APauseAtRest) {
  // In path units: 10 m/s down to 0 over 10 m, a pause of 1 s, then up to 10 m/s over 10 m.
  // With a time scale of 2 the speeds are 5 m/s: 4 s to the stop, 1 s standing, 4 s on.
  GamePath g({Start(0, 0, 5, 10), AtSpeed(0, 10, 5, 0, 1), AtSpeed(0, 20, 5, 10)});
  g.header.timeScale = 2;
  ASSERT_EQ(g.Fly(), 0);
  EXPECT_NEAR(g.points[1].arrival, 4, 1e-5);
  EXPECT_NEAR(g.points[1].leaving, 5, 1e-5);
  EXPECT_NEAR(g.points[1].pointSpeed, 0, 1e-6);
  EXPECT_NEAR(g.Segment().endTime, 9, 1e-5);
  for (uint32_t k = 0; k < g.Segment().count; ++k) {
    const double t = g.SampleTime(k);
    const FlightSample& s = g.SampleAt(k);
    double y, v;
    if (t <= 4) {
      y = 5 * t - 0.625 * t * t;
      v = 5 - 1.25 * t;
    } else if (t <= 5) {
      y = 10;
      v = 0;
    } else {
      const double tau = std::fmin(t, 9) - 5;
      y = 10 + 0.625 * tau * tau;
      v = 1.25 * tau;
    }
    ASSERT_NEAR(s.y, y, 5e-3) << t;
    if (k > 0) {
      EXPECT_NEAR(GamePath::Speed(s), v, 1e-3) << t;
    }
  }
  // Standing still: two samples inside the pause at the same place.
  const ClayPosition a = g.At(4.3), b = g.At(4.8);
  EXPECT_NEAR(a.position.y, 10, 1e-3);
  EXPECT_NEAR(b.position.y, 10, 1e-3);
}

// The two-acceleration run: from rest with 5 m/s², cruising, braking with -5 m/s² to rest, 10 m in
// 4 s. Solved here by bisection of the cruise speed over the distance it gives.
TEST(GamePath, TwoAccelerationsMatchTheirSolution) {
  const double L = 10, T = 4, a1 = 5, a2 = -5;
  auto distance = [&](double vc) { return vc * vc / (2 * a1) + vc * (T - vc / a1 + vc / a2) - vc * vc / (2 * a2); };
  double lo = 0, hi = a1 * T / 2;  // the distance rises with vc up to the triangle's peak
  for (int n = 0; n < 200; ++n) {
    const double mid = (lo + hi) / 2;
    (distance(mid) < L ? lo : hi) = mid;
  }
  const double vc = lo, ta = vc / a1, te = -vc / a2, tc = T - ta - te;
  const double d1 = vc * vc / (2 * a1), d2 = d1 + vc * tc;
  for (uint16_t kind : {kGameTimingAbsoluteTwo, kGameTimingRelativeTwo}) {
    SCOPED_TRACE(kind);
    GamePath g({Start(0, 0, 5, 0), TwoAccelerations(0, 10, 5, kind, 4, 0, 5, -5)});
    ASSERT_EQ(g.Fly(), 0);
    const GameFlightPoint& p = g.points[1];
    EXPECT_NEAR(p.cruiseSpeed, vc, 1e-4);
    EXPECT_NEAR(p.switchTime[0], ta, 1e-4);
    EXPECT_NEAR(p.switchTime[1], ta + tc, 1e-4);
    EXPECT_NEAR(p.switchDistance[0], d1, 1e-4);
    EXPECT_NEAR(p.switchDistance[1], d2, 1e-4);
    EXPECT_EQ(p.previousTimed, 0u);
    EXPECT_NEAR(p.arrival, 4, 1e-5);
    for (uint32_t k = 1; k + 1 < g.Segment().count; k += 7) {
      const double t = g.SampleTime(k);
      double s, v;
      if (t <= ta) {
        s = a1 * t * t / 2;
        v = a1 * t;
      } else if (t <= ta + tc) {
        s = d1 + vc * (t - ta);
        v = vc;
      } else {
        const double t3 = t - ta - tc;
        s = d2 + vc * t3 + a2 * t3 * t3 / 2;
        v = vc + a2 * t3;
      }
      EXPECT_NEAR(GamePath::Speed(g.SampleAt(k)), v, 1e-3) << t;
      EXPECT_NEAR(g.SampleAt(k).length, s, 5e-3) << t;
    }
  }
}

// Accelerations too gentle for the run are grown until a run is found; the run then covers its
// length in its time and ends at its speed.
TEST(GamePath, TwoAccelerationsGrowUntilTheyFit) {
  GamePath g({Start(0, 0, 5, 2), Pt(0, 6, 5), TwoAccelerations(0, 20, 5, kGameTimingAbsoluteTwo, 3, 1, 0.2f, -0.2f)});
  ASSERT_EQ(g.Fly(), 0);
  const GameFlightPoint& p = g.points[2];
  const double a1 = p.runAcceleration[0], a2 = p.runAcceleration[1], vc = p.cruiseSpeed;
  EXPECT_GT(a1, 0.2);
  EXPECT_LT(a2, -0.2);
  const double ta = p.switchTime[0], tc = p.switchTime[1] - p.switchTime[0];
  EXPECT_NEAR(ta, (vc - 2) / a1, 1e-4);
  EXPECT_NEAR(p.switchDistance[0], (vc * vc - 4) / (2 * a1), 1e-3);
  EXPECT_NEAR(p.switchDistance[1] - p.switchDistance[0], vc * tc, 1e-3);
  const double te = (1 - vc) / a2;
  EXPECT_NEAR(ta + tc + te, 3, 1e-4);
  EXPECT_NEAR(p.switchDistance[1] + (1 - vc * vc) / (2 * a2), 20, 1e-3);
  // The untimed point 6 m on, by the phase it lies in.
  const double d1 = p.switchDistance[0], d2 = p.switchDistance[1];
  double v, t;
  if (6 <= d1) {
    v = std::sqrt(2 * a1 * 6 + 4);
    t = (v - 2) / a1;
  } else if (6 <= d2) {
    v = vc;
    t = ta + (6 - d1) / vc;
  } else {
    v = std::sqrt(2 * a2 * (6 - d2) + vc * vc);
    t = p.switchTime[1] + (v - vc) / a2;
  }
  EXPECT_NEAR(g.points[1].pointSpeed, v, 1e-3);
  EXPECT_NEAR(g.points[1].arrival, t, 1e-4);
}

// Placement: each option and scale moves the points as worked out here; a turn by the launch's
// azimuth turns the path about Z; its elevation raises a climbing start.
TEST(GamePath, Placement) {
  const std::vector<GameFlightPoint> path = {Start(2, 3, 4, 5), Pt(2, 8, 5), AtSpeed(4, 12, 6, 5)};
  auto rotZ = [](V3 p, double a) {
    return V3{p.x * std::cos(a) + p.y * std::sin(a), -p.x * std::sin(a) + p.y * std::cos(a), p.z};
  };
  struct Case {
    const char* name;
    uint16_t options;
    float lengthScale, yaw, azimuth;
    std::function<V3(V3 relative)> expected;  // of the point less the first point
  } cases[] = {
      {"nothing", 0, 0, 0, 0,
       [](V3 r) {
         return V3{2, 3, 4} + r;
       }},
      {"a length scale of 1 is none", 0, 1, 0, 0,
       [](V3 r) {
         return V3{2, 3, 4} + r;
       }},
      {"a length scale of 2", 0, 2, 0, 0,
       [](V3 r) {
         return V3{2, 3, 4} + r * 2;
       }},
      {"the matrix: doubled and moved", kGamePathMatrix, 0, 0, 0,
       [](V3 r) {
         return V3{2, 3, 4} + V3{2 * r.x + 1, 2 * r.y - 1, 2 * r.z + 0.5};
       }},
      {"yawed 90 degrees right", kGamePathTurn, 0, 90, 0,
       [&](V3 r) {
         return V3{2, 3, 4} + rotZ(r, 90 * kRadD);
       }},
      {"yaw and the launch's azimuth add", kGamePathTurn, 0, 30, 0.5f,
       [&](V3 r) {
         return V3{2, 3, 4} + rotZ(r, 30 * kRadD + 0.5);
       }},
      {"the launch's azimuth alone", 0, 0, 0, -0.25f,
       [&](V3 r) {
         return V3{2, 3, 4} + rotZ(r, -0.25);
       }},
      {"started at the offset", kGamePathStartAtOffset, 0, 0, 0,
       [](V3 r) {
         return V3{-1, 7, 2} + r;
       }},
      {"the offset added", kGamePathAddOffset, 0, 0, 0,
       [](V3 r) {
         return V3{1, 10, 6} + r;
       }},
      {"started at the offset, not added", kGamePathStartAtOffset | kGamePathAddOffset, 0, 0, 0,
       [](V3 r) {
         return V3{-1, 7, 2} + r;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GamePath g(path);
    g.header.options = c.options;
    g.header.lengthScale = c.lengthScale;
    g.header.yaw = c.yaw;
    g.header.offset[0] = -1;
    g.header.offset[1] = 7;
    g.header.offset[2] = 2;
    const float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, -1, 0.5f, 1};
    std::copy(m, m + 16, g.header.matrix);
    ASSERT_EQ(g.Fly(c.azimuth), 0);
    for (size_t i = 0; i < path.size(); ++i) {
      const V3 want = c.expected(D(path[i].position) - D(path[0].position));
      const V3 got = D(g.points[i].placed);
      EXPECT_NEAR(got.x, want.x, 1e-4) << i;
      EXPECT_NEAR(got.y, want.y, 1e-4) << i;
      EXPECT_NEAR(got.z, want.z, 1e-4) << i;
    }
    EXPECT_NEAR(g.row.P.x, g.points[0].placed[0], 1e-6);
    EXPECT_NEAR(g.SampleAt(0).y, g.points[0].placed[1], 1e-5) << "the path starts at the placed start";
  }
}

// Pitch and roll turn the path's frame as a trap's frame turns: pitch raises the front, roll
// lowers the right side.
TEST(GamePath, PitchAndRoll) {
  const std::vector<GameFlightPoint> path = {Start(0, 0, 5, 5), AtSpeed(0, 10, 5, 5), AtSpeed(10, 10, 5, 5)};
  GamePath pitched(path);
  pitched.header.options = kGamePathTurn;
  pitched.header.pitch = 30;
  ASSERT_EQ(pitched.Fly(), 0);
  EXPECT_NEAR(pitched.points[1].placed[1], 10 * std::cos(30 * kRadD), 1e-4);
  EXPECT_NEAR(pitched.points[1].placed[2], 5 + 10 * std::sin(30 * kRadD), 1e-4);
  GamePath rolled(path);
  rolled.header.options = kGamePathTurn;
  rolled.header.roll = 30;
  ASSERT_EQ(rolled.Fly(), 0);
  EXPECT_NEAR(rolled.points[2].placed[0], 10 * std::cos(30 * kRadD), 1e-4);
  EXPECT_NEAR(rolled.points[2].placed[2], 5 - 10 * std::sin(30 * kRadD), 1e-4);
}

// The launch's elevation turns a climbing (or falling) start about the horizontal axis across
// it; a level start, and a vertical one that has no such axis, are left as they are.
TEST(GamePath, ElevationOfTheStart) {
  const float E = 10 * static_cast<float>(kRadD);
  // Climbing at 45 degrees along +y: raised to 55 degrees about +x.
  GamePath climbing({Start(0, 0, 1, 5), AtSpeed(0, 10, 11, 5), AtSpeed(0, 20, 21, 5)});
  ASSERT_EQ(climbing.Fly(0, E), 0);
  const V3 second = D(climbing.points[1].placed) - V3{0, 0, 1};
  EXPECT_NEAR(std::atan2(second.z, second.y), 55 * kRadD, 1e-4);
  EXPECT_NEAR(Len(second), std::sqrt(200.0), 1e-4);
  EXPECT_NEAR(second.x, 0, 1e-5);

  GamePath level({Start(0, 0, 5, 5), AtSpeed(0, 10, 5, 5)});
  ASSERT_EQ(level.Fly(0, E), 0);
  EXPECT_NEAR(level.points[1].placed[2], 5, 1e-6);

  // Straight up: no axis to raise it about; a finite path, still vertical.
  GamePath vertical({Start(0, 0, 1, 5), AtSpeed(0, 0, 11, 5), AtSpeed(0, 0, 21, 5)});
  ASSERT_EQ(vertical.Fly(0, E), 0);
  EXPECT_EQ(vertical.points[1].placed[1], 0);
  EXPECT_EQ(vertical.points[2].placed[2], 21);
  for (uint32_t k = 0; k < vertical.Segment().count; ++k) {
    const FlightSample& s = vertical.SampleAt(k);
    ASSERT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z) && std::isfinite(s.vz)) << k;
  }
}

// The wind pushes a bird flying level along +y at 10 m/s, 5 m up: the drift grows as the test's
// own integration of the push has it, with the coefficient the wind's side of the body takes.
TEST(GamePath, WindDrift) {
  struct Case {
    const char* name;
    float wind[2];
    float roughness, normaliser;
    uint16_t options;
  } cases[] = {
      {"a side wind from the left", {4, 0}, 0, 0, kGameDrift},
      {"a side wind from the right", {-4, 0}, 0, 0, kGameDriftAndFall},
      {"a tail wind", {0, 3}, 0, 0, kGameDrift},
      {"a head wind", {0, -3}, 0, 0, kGameDrift},
      {"a side wind weaker near the ground", {4, 0}, 0.03f, std::log(10 / 0.03f), kGameDrift},
      {"a side wind on a horizontal body axis", {4, 0}, 0, 0, kGameDrift | kGameDriftHorizontalBody},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GamePath g({Start(0, 0, 5, 10), AtSpeed(0, 30, 5, 10)});
    GameData& d = g.row.game;
    d.options = c.options;
    d.driftMass = 0.5f;
    d.driftArea[0] = 0.01f;  // along the direction of travel
    d.driftArea[1] = 0.05f;  // up
    d.driftArea[2] = 0.03f;  // side
    d.driftDrag[0] = 0.3f;
    d.driftDrag[1] = 0.4f;
    d.driftDrag[2] = 0.7f;
    d.driftDragWindward[0] = 0.5f;
    d.driftDragWindward[1] = 0.6f;
    d.driftDragWindward[2] = 0.9f;
    g.row.model.windInput[0] = c.wind[0];
    g.row.model.windInput[1] = c.wind[1];
    g.row.model.roughness = c.roughness;
    g.row.model.profileNormaliser = c.normaliser;
    ASSERT_EQ(g.Fly(), 0);
    const double ws = std::hypot(c.wind[0], c.wind[1]);
    const double factor = c.roughness == 0 ? 1 : std::log(5 / c.roughness) / c.normaliser;
    const double o = ws * factor;
    // Each sample adds a push along the wind. The body lies along the previous step (level, so
    // the up axis meets no wind): the drift turns it a little away from +y.
    const double dt = g.Segment().interval;
    const V3 wind = Unit(V3{c.wind[0], c.wind[1], 0});
    double vd = 0, od = 0, before = 0, step = 0;
    for (uint32_t k = 1; k < g.Segment().count; ++k) {
      const V3 body = Unit(wind * step + V3{0, 10 * dt, 0});
      const V3 side = Unit(Cross3(body, V3{0, 0, 1}));
      const double cd = Dot3(wind, body), cs = Dot3(wind, side);
      const double drag[2] = {cd * (cd > 0 ? 0.5 : 0.3), cs * (cs > 0 ? 0.9 : 0.7)};
      const double area[2] = {cd * 0.01, cs * 0.03};
      const double push = std::hypot(drag[0], drag[1]) * std::hypot(area[0], area[1]) * 1.2 * o * o / (2 * 0.5);
      before = od;
      od += dt * (vd + push * dt / 2);
      vd += push * dt;
      step = od - before;
      const FlightSample& s = g.SampleAt(k);
      const double along = 10 * g.SampleTime(std::min(k, 200u));
      ASSERT_NEAR(s.x, od * c.wind[0] / ws, 1e-5 + 1e-5 * od) << k;
      ASSERT_NEAR(s.y, std::fmin(along, 30) + od * c.wind[1] / ws, 1.5e-2) << k;
      if (k < 200) {
        EXPECT_NEAR(GamePath::Speed(s), 10 + vd, 1e-3 * (10 + vd)) << k;
      }
    }
    EXPECT_GT(od, 0.01);
  }
}

// Pull-up below the height limit turns the body of a descending bird: a head wind then meets
// its underside too, and the bird is pushed harder than without it.
TEST(GamePath, PullUpTurnsTheBody) {
  auto driftOf = [](uint16_t options) {
    GamePath g({Start(0, 0, 6, 10), AtSpeed(0, 20, 3, 10), AtSpeed(0, 40, 2.5f, 10)});
    GameData& d = g.row.game;
    d.options = options;
    d.driftMass = 0.5f;
    d.driftArea[0] = 0.01f;
    d.driftArea[1] = 0.2f;
    d.driftArea[2] = 0.03f;
    for (float& c : d.driftDrag) c = 0.5f;
    for (float& c : d.driftDragWindward) c = 0.5f;
    d.heightLimit = 10;
    d.pullUpAngle = 40;
    g.row.model.windInput[1] = -5;
    EXPECT_EQ(g.Fly(), 0);
    const FlightSample& last = g.SampleAt(g.Segment().count - 1);
    return last.y - 40;
  };
  const double plain = driftOf(kGameDrift), pulled = driftOf(kGameDrift | kGamePullUp);
  EXPECT_LT(plain, 0);
  EXPECT_LT(pulled, plain);
}

// A bird that comes down below 0.2 m lands there; one that stays above ends at its last
// point's time, unlanded.
TEST(GamePath, LandingAndEnd) {
  GamePath down({Start(0, 0, 5, 10), AtSpeed(0, 20, -1, 10)});
  ASSERT_EQ(down.Fly(), 0);
  const FlightSegment& s = down.Segment();
  const FlightSample& last = s.samples[s.count - 1];
  EXPECT_LT(last.z, kGameLandingHeight);
  EXPECT_LT(last.vz, 0);
  EXPECT_GE(s.samples[s.count - 2].z, kGameLandingHeight);
  EXPECT_LT(s.count, kGamePathSteps);
  EXPECT_LE(s.endTime, (s.count - 1) * s.interval);
  EXPECT_GE(s.endTime, (s.count - 2) * s.interval);

  GamePath above({Start(0, 0, 5, 10), AtSpeed(0, 20, 0.25f, 10)});
  above.row.T = {9, 9, 9};
  ASSERT_EQ(above.Fly(), 0);
  EXPECT_NEAR(above.Segment().endTime, std::hypot(20, 4.75) / 10, 1e-5);
  EXPECT_NEAR(above.row.T.y, 20, 1e-6) << "the target point is the last point";
  EXPECT_NEAR(above.row.T.z, 0.25, 1e-6);
  const ClayPosition end = above.At(5);
  EXPECT_TRUE(end.ended);
  EXPECT_NEAR(end.position.z, 0.25, 1e-4);
  // Sample 0 moves along the path at the first point's speed.
  const FlightSample& first = above.SampleAt(0);
  EXPECT_NEAR(GamePath::Speed(first), 10, 1e-4);
  EXPECT_NEAR(first.vy, 10 * 20 / std::hypot(20.0, 4.75), 1e-3);
}

// Records that are no numbers, infinite or enormous are refused or flown finite; nothing hangs.
TEST(GamePath, HostileRecords) {
  const std::vector<GameFlightPoint> good = {Start(0, 0, 5, 10), Pt(0, 10, 5), AtSpeed(0, 20, 5, 10)};
  struct Case {
    const char* name;
    std::function<void(GamePath&)> spoil;
  } cases[] = {
      {"a position", [](GamePath& g) { g.points[1].position[0] = kNaN; }},
      {"a tension", [](GamePath& g) { g.points[2].tension = kInf; }},
      {"a bias", [](GamePath& g) { g.points[0].bias = kNaN; }},
      {"the first speed", [](GamePath& g) { g.points[0].speed = kNaN; }},
      {"an end speed", [](GamePath& g) { g.points[2].speed = kInf; }},
      {"a pause", [](GamePath& g) { g.points[2].pause = kNaN; }},
      {"a negative pause", [](GamePath& g) { g.points[2].pause = -1; }},
      {"the time scale", [](GamePath& g) { g.header.timeScale = kNaN; }},
      {"the length scale", [](GamePath& g) { g.header.lengthScale = -kInf; }},
      {"the matrix",
       [](GamePath& g) {
         g.header.options = kGamePathMatrix;
         g.header.matrix[5] = kNaN;
       }},
      {"the yaw",
       [](GamePath& g) {
         g.header.options = kGamePathTurn;
         g.header.yaw = kInf;
       }},
      {"the offset",
       [](GamePath& g) {
         g.header.options = kGamePathAddOffset;
         g.header.offset[2] = kNaN;
       }},
      {"a length scale that overflows", [](GamePath& g) { g.header.lengthScale = 1e38f; }},
      {"a first speed against the path",
       [](GamePath& g) {
         g.points[0].speed = -30;
         g.points[2] = Accelerating(0, 20, 5, -1);
       }},
  };
  for (const Case& c : cases) {
    GamePath g(good);
    c.spoil(g);
    EXPECT_EQ(g.Fly(), vk::kFlightPathIsImpossible) << c.name;
  }
  // Enormous but finite: flown, with every sample a number.
  for (float scale : {1e-3f, 1e6f}) {
    GamePath g({Start(0, 0, 5, 1e6f), Pt(0, 1e7f, 5), AtSpeed(1e7f, 1e7f, 1e5f, 1e-3f)});
    g.header.timeScale = scale;
    const uint16_t e = g.Fly();
    EXPECT_TRUE(e == 0 || e == vk::kFlightPathIsImpossible) << e;
    for (uint32_t k = 0; e == 0 && k < g.Segment().count; ++k) ASSERT_TRUE(std::isfinite(g.SampleAt(k).length));
  }
}

TEST(GamePath, UsableGameData) {
  GameData g{};
  g.size = sizeof g;
  EXPECT_TRUE(GameDataUsable(g));
  g.options = kGameDrift;
  EXPECT_FALSE(GameDataUsable(g)) << "a drift without a mass divides by zero";
  g.driftMass = 0.4f;
  EXPECT_TRUE(GameDataUsable(g));
  g.driftDrag[1] = kNaN;
  EXPECT_FALSE(GameDataUsable(g));
  g.driftDrag[1] = 0;
  g.options = kGameDriftAndFall;
  g.fallArea = kInf;
  EXPECT_FALSE(GameDataUsable(g));
  g.fallArea = 0.02f;
  g.breakEnergy = kNaN;
  EXPECT_FALSE(GameDataUsable(g));
  g.breakEnergy = 1;
  g.options |= kGamePullUp;
  g.pullUpAngle = kNaN;
  EXPECT_FALSE(GameDataUsable(g));
  g.options = 0;
  EXPECT_TRUE(GameDataUsable(g)) << "values the options do not use are not read";
}

}  // namespace
