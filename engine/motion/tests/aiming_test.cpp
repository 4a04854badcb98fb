// Head aiming: frames along a clay's flight, hidden stretches and the look-ahead, the rate limit
// of the servos, and pattern way points.
#include "aiming.h"

#include <cmath>
#include <vector>

#include "hiding_walls.h"
#include "shot_fixture.h"

namespace vk::motion {
namespace {

using namespace vk::engine;
using namespace vk::engine::testing;
using namespace vk::motion::testing;

constexpr float kLanding = 1.2221f;  // the crossing clay lands after 1.22 s (z = 1 + 5.18 t - 4.905 t^2)

struct AimingTest : ShotFixture {
  void TearDown() override { state.faces = nullptr; }
  // The servo word that shows the clay at t, from the laser geometry alone.
  uint32_t Shown(float t) {
    LaserTarget T;
    EXPECT_EQ(ClayLaserPosition(state, Row(kCrossingTrap), &T, t, 0), 0);
    return ServoWord(T.servo[0], T.servo[1]);
  }
  MotionFrame Frame(AimState& aim, float t) {
    MotionFrame f{};
    EXPECT_EQ(ComputeSimulatorMotion(state, &Row(kCrossingTrap), 0, aim, t, &f, 0), 0) << t;
    return f;
  }
  static float At(int tick) { return static_cast<float>(tick) * kFramePeriod; }
  static int32_t Pan(uint32_t w) { return static_cast<int32_t>(w & 0xFFFF); }
  static int32_t Tilt(uint32_t w) { return static_cast<int32_t>((w >> 16) & 0x7FFF); }
};

TEST_F(AimingTest, AVisibleClayIsFollowedWithTheLaserOnUntilItLands) {
  AimState aim;
  aim.Reset(false, false);
  for (int k = 0; At(k) < kLanding + 0.1f; ++k) {
    const float t = At(k);
    MotionFrame f = Frame(aim, t);
    EXPECT_EQ(f.servo & 0x7FFFFFFF, Shown(t)) << t;
    EXPECT_EQ(aim.lookEnd, -1.0f);
    if (t < kLanding - 0.001f) {
      EXPECT_EQ(f.flags, 0) << t;
      EXPECT_TRUE(f.servo & link::kLaserBit) << t;
      EXPECT_NEAR(f.position[0], CrossingX(t), 0.01) << t;
    } else if (t > kLanding + 0.001f) {
      EXPECT_EQ(f.flags, kFrameEnded) << t;
      EXPECT_FALSE(f.servo & link::kLaserBit) << t;
    }
  }
}

// A wall hides the clay for its first 0.3 s. Without the hidden-counts flag the head follows it
// with the laser off; with it the head goes at once to where the clay first shows and waits there.
TEST_F(AimingTest, AClayHiddenAtTheStart) {
  FaceList scene;
  AddWall(scene, -12, SightX(0.3));
  AddWall(scene, SightX(0.6), SightX(0.7));  // a second hidden stretch later on
  state.faces = &scene;
  const uint32_t firstShown = Shown(0.3f);
  for (bool counts : {false, true}) {
    SCOPED_TRACE(counts);
    AimState aim;
    aim.Reset(counts, false);
    for (int k = 0; At(k) < 1.0f; ++k) {
      const float t = At(k);
      MotionFrame f = Frame(aim, t);
      const bool hidden = t < 0.3f || (t > 0.6f && t < 0.7f);
      EXPECT_EQ((f.flags & kFrameHidden) != 0, hidden) << t;
      EXPECT_EQ((f.servo & link::kLaserBit) != 0, !hidden) << t;
      if (counts && t < 0.3f) {
        // The whole hidden start shows where the clay comes out, found to within 1e-4 s.
        EXPECT_NEAR(Pan(f.servo), Pan(firstShown), 1) << t;
        EXPECT_NEAR(Tilt(f.servo), Tilt(firstShown), 1) << t;
        EXPECT_NEAR(aim.hiddenStart, 0.3f, 1e-4f);
        EXPECT_NEAR(aim.lookEnd, 0.306f, 1e-5f);
      } else {
        EXPECT_EQ(f.servo & 0x7FFFFFFF, Shown(t)) << t;
      }
      if (t > 0.3f) {
        EXPECT_FALSE(aim.hiddenCounts) << "cleared by the first frame that shows the clay";
      }
    }
  }
}

// A clay that stays hidden: the look-ahead gives up when it reaches the landing, or when it has
// looked more than 60 steps of seconds ahead, and says so with 0x0008.
TEST_F(AimingTest, AClayThatNeverShowsAgain) {
  struct Case {
    const char* name;
    float from;      // first frame
    double wallEnd;  // the wall hides the clay up to here (sight x of that time)
    float lookStep;  // frames
    bool laser;      // the frame's laser: a landed clay no longer flies
  } cases[] = {
      {"lands while hidden", 1.0f, 1.4, 1, false},
      {"hidden longer than 60 steps", 0.0f, 1.0, 0.004f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceList scene;
    AddWall(scene, SightX(c.from) - 0.5, SightX(c.wallEnd));
    state.faces = &scene;
    AimState aim;
    aim.Reset(true, false);
    aim.lookStep = c.lookStep;
    aim.lastWord = 0x12345678 & 0x7FFFFFFF;
    MotionFrame f = Frame(aim, c.from);
    EXPECT_TRUE(f.flags & kFrameNeverShowable);
    EXPECT_EQ(aim.lookFlags, kFrameNeverShowable);
    EXPECT_EQ(f.servo & 0x7FFFFFFF, 0x12345678u & 0x7FFFFFFF) << "the head stays where it was";
    EXPECT_EQ((f.servo & link::kLaserBit) != 0, c.laser);
    // Frames inside the window searched keep the answer without searching again.
    MotionFrame g = Frame(aim, c.from + kFramePeriod);
    EXPECT_TRUE(g.flags & kFrameNeverShowable);
    EXPECT_FALSE(g.servo & link::kLaserBit);
  }
  state.faces = nullptr;
}

// The rate limit: a pan change of more than Mp steps a frame moves the smoothed pan by
// trunc(d / (|d| / Mp + 0.5)) and marks the frame limited; too fast when more than
// trunc(((1 - x)^2 * 3 + 1) Mp), x the tilt's distance from the centre in 45 degrees.
TEST_F(AimingTest, TheServoRateLimit) {
  HeadGeometry& g = state.heads[0].geometry;
  g.panSteps = 100;
  g.tiltSteps = 80;
  g.tiltSlope = 3500;
  const int32_t tilt45 = 7000 + static_cast<int32_t>(3500 * 3.14159265358979 / 4) + 1;
  struct Case {
    int32_t dPan, tilt, dTilt;
    int32_t panMoved, tiltMoved;
    uint16_t flags;
  } cases[] = {
      {1000, 7000, 0, 95, 0, kFrameLimited | kFrameTooFast},   // 1000 / 10.5; 10 Mp > 4 Mp
      {100, 7000, 0, 100, 0, 0},                               // exactly Mp: not limited
      {-300, 7000, 0, -85, 0, kFrameLimited},                  // -300 / 3.5; within 4 Mp
      {-450, 7000, 0, -90, 0, kFrameTooFast | kFrameLimited},  // 4.5 Mp > 4 Mp
      {150, tilt45, 0, 75, 0, kFrameLimited | kFrameTooFast},  // 45 degrees up: any limit is too fast
      {0, 7000, 200, 0, 66, kFrameLimited},                    // 200 / 3: tilt alone
      {50, 7000, 200, 50, 66, kFrameLimited | kFrameTooFast},  // with a pan change above Mp / 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dPan);
    SCOPED_TRACE(c.dTilt);
    AimState aim;
    LaserTarget first;
    first.servo[0] = 9000;
    first.servo[1] = static_cast<int16_t>(c.tilt);
    SmoothHeadTrajectory(state, nullptr, 0, aim, 0.0f, first);
    EXPECT_EQ(first.state, 0) << "the first frame takes its values unlimited";
    LaserTarget next;
    next.servo[0] = static_cast<int16_t>(9000 + c.dPan);
    next.servo[1] = static_cast<int16_t>(c.tilt + c.dTilt);
    SmoothHeadTrajectory(state, nullptr, 0, aim, kFramePeriod, next);
    EXPECT_EQ(aim.smoothPan, 9000 + c.panMoved);
    EXPECT_EQ(aim.smoothTilt, c.tilt + c.tiltMoved);
    EXPECT_EQ(next.state, c.flags);
    // Too fast lasts one frame longer than its cause.
    LaserTarget still = next;
    still.state = 0;
    still.servo[0] = static_cast<int16_t>(aim.smoothPan);
    still.servo[1] = static_cast<int16_t>(aim.smoothTilt);
    SmoothHeadTrajectory(state, nullptr, 0, aim, 2 * kFramePeriod, still);
    EXPECT_EQ(still.state, c.flags & kFrameTooFast);
  }
}

// Way points in servo steps from the centre, given by a pattern function one at a time.
struct Script {
  std::vector<PatternWayPoint> points;
  size_t next = 0;
  int calls = 0;
};

// The user value is 32 bits: it names the script by number.
std::vector<Script*> scripts;

int32_t VKAPI FromScript(int32_t head, PatternWayPoint* next, PatternWayPoint*, int32_t user) {
  Script* s = scripts.at(static_cast<size_t>(user));
  ++s->calls;
  if (s->next >= s->points.size()) return 1;
  *next = s->points[s->next++];
  return 0;
}

PatternWayPoint Way(float time, float u, float v, float acceleration = 0, float start = -1, float end = -1) {
  PatternWayPoint p{};
  p.time = time;
  p.point[0] = u;
  p.point[1] = v;
  p.laser = 1;
  p.acceleration = acceleration;
  p.startSpeed = start;
  p.endSpeed = end;
  return p;
}

struct WayPointTest : AimingTest {
  // The frames of a script at the given times (servo steps, no adjust, no offsets).
  std::vector<MotionFrame> Run(Script& script, const std::vector<float>& times, uint16_t extra = 0) {
    AimState aim;
    aim.Reset(false, false);
    aim.pattern = &FromScript;
    scripts.push_back(&script);
    aim.patternUser = static_cast<int32_t>(scripts.size() - 1);
    aim.patternFlags = static_cast<uint16_t>(kPatternNoLaserAdjust | kPatternNoServoOffsets | extra);
    if (!(extra & kPatternHeadAngles)) aim.patternFlags |= kPatternServoSteps;
    std::vector<MotionFrame> frames;
    for (float t : times) {
      MotionFrame f{};
      EXPECT_EQ(ComputeSimulatorMotion(state, nullptr, 0, aim, t, &f, 0), 0);
      frames.push_back(f);
    }
    scripts.back() = nullptr;
    return frames;
  }
};

TEST_F(WayPointTest, SegmentsBetweenWayPoints) {
  // A trapezoid over 100 steps in 2 s at 200 steps/s^2 from and to rest: the acceleration
  // lasts ta = (T - sqrt(T^2 - 4 L / a)) / 2 and the cruise runs at a ta.
  const double ta = (2 - std::sqrt(4.0 - 4 * 100 / 200.0)) / 2, vc = 200 * ta;
  auto trapezoid = [&](double t) {
    if (t < ta) return 100 * t * t;
    if (t < 2 - ta) return 100 * ta * ta + vc * (t - ta);
    double r = 2 - t;
    return 100 - 100 * r * r;
  };
  struct Case {
    const char* name;
    std::vector<PatternWayPoint> points;
    float t;
    double pan, tilt;  // expected steps from the centre (truncated)
    uint16_t flags;
    bool laser;
  } cases[] = {
      {"constant speed", {Way(1, 100, -40)}, 0.5f, 50, -20, 0, true},
      {"constant speed, later", {Way(1, 100, -40)}, 0.9f, 90, -36, 0, true},
      {"trapezoid, speeding up", {Way(2, 100, 0, 200, 0, 0)}, 0.2f, trapezoid(0.2), 0, 0, true},
      {"trapezoid, cruising", {Way(2, 100, 0, 200, 0, 0)}, 1.0f, trapezoid(1.0), 0, 0, true},
      {"trapezoid, slowing", {Way(2, 100, 0, 200, 0, 0)}, 1.9f, trapezoid(1.9), 0, 0, true},
      {"a way point 8 ms ahead is jumped to", {Way(0.008f, 70, 30)}, 0.0f, 70, 30, 0, true},
      {"two way points on one spot", {Way(1, 0, 0)}, 0.5f, 0, 0, 0, true},
      {"two way points on one spot, speed profile", {Way(1, 0, 0, 50, 0, 0)}, 0.5f, 0, 0, 0, true},
      {"the pattern ends", {}, 0.5f, 0, 0, kFrameEnded, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script script{c.points};
    // The frame at 0 asks for the first way point; the frame at t is the one looked at.
    std::vector<float> times = {0.0f};
    if (c.t > 0) times.push_back(c.t);
    const MotionFrame f = Run(script, times).back();
    const int32_t pan = Pan(f.servo) - 9200, tilt = Tilt(f.servo) - 7000;
    EXPECT_NEAR(pan, std::trunc(c.pan), 1);
    EXPECT_NEAR(tilt, std::trunc(c.tilt), 1);
    EXPECT_EQ(f.flags, c.flags);
    EXPECT_EQ((f.servo & link::kLaserBit) != 0, c.laser);
  }
}

// A pattern in head angles may leave the laser's reach: the target says so and still moves
// there; the frame, which cannot show it, looks ahead (asking for the next way points) and sends
// the head on to the first way point it can show, the laser off meanwhile.
TEST_F(WayPointTest, HeadAnglesBeyondTheReach) {
  auto radians = [](float degrees) { return degrees * 3.14159265f / 180; };
  uint16_t at60[2], at95[2], at50[2];
  ServoValueForPosition(state, 0, radians(60), radians(10), at60);
  ServoValueForPosition(state, 0, radians(95), radians(10), at95);
  ServoValueForPosition(state, 0, radians(50), radians(10), at50);
  ASSERT_GT(at95[0] - at60[0], 1000) << "35 degrees further";
  Script script{{Way(0.001f, 60, 10), Way(0.02f, 95, 10), Way(0.04f, 50, 10)}};
  scripts.push_back(&script);
  AimState aim;
  aim.Reset(false, false);
  aim.pattern = &FromScript;
  aim.patternUser = static_cast<int32_t>(scripts.size() - 1);
  aim.patternFlags = kPatternHeadAngles | kPatternNoLaserAdjust | kPatternNoServoOffsets;
  LaserTarget T;
  ASSERT_EQ(ComputeHeadTrajectory(state, nullptr, 0, aim, 0.0f, 0, &T), 0);
  EXPECT_EQ(T.state, 0);
  EXPECT_EQ(static_cast<uint16_t>(T.servo[0]), at60[0]);
  ASSERT_EQ(ComputeHeadTrajectory(state, nullptr, 0, aim, 0.018f, 0, &T), 0);
  EXPECT_EQ(T.state, kFrameUnreachable);
  EXPECT_EQ(static_cast<uint16_t>(T.servo[0]), at95[0]);

  Script again{{Way(0.001f, 60, 10), Way(0.02f, 95, 10), Way(0.04f, 50, 10)}};
  std::vector<MotionFrame> f = Run(again, {0.0f, 0.018f}, kPatternHeadAngles);
  EXPECT_EQ(Pan(f[0].servo), at60[0]);
  EXPECT_TRUE(f[0].servo & link::kLaserBit);
  EXPECT_TRUE(f[1].flags & kFrameUnreachable);
  EXPECT_EQ(Pan(f[1].servo), at50[0]);
  EXPECT_FALSE(f[1].servo & link::kLaserBit);
  scripts.back() = nullptr;
}

TEST(TwoAccelerationProfile, CoversTheRunInItsTime) {
  struct Case {
    float L, T, vs, ve, a;
  } cases[] = {{100, 2, 0, 0, 200}, {10, 1, 5, 5, 20}, {10, 1, 0, 20, 60}, {5, 2, 8, 0, 30}};
  for (const Case& c : cases) {
    WayPointSegment s;
    ASSERT_TRUE(SolveTwoAccelerationProfile(c.L, c.T, c.vs, c.ve, c.a, -c.a, 3.0f, &s)) << c.L;
    // The three phases in closed form from the profile's own speeds and times.
    const double ta = s.t1 - 3.0, tc = s.t2 - s.t1, te = c.T - ta - tc;
    EXPECT_GE(ta, -1e-5);
    EXPECT_GE(te, -1e-5);
    EXPECT_NEAR(s.cruise, c.vs + s.a1 * ta, 1e-3);
    EXPECT_NEAR(c.ve, s.cruise + s.a2 * te, 1e-3);
    const double covered = (c.vs + s.cruise) / 2 * ta + s.cruise * tc + (s.cruise + c.ve) / 2 * te;
    EXPECT_NEAR(covered, c.L, 1e-3 * c.L);
    EXPECT_NEAR(s.d1, (c.vs + s.cruise) / 2 * ta, 1e-3);
  }
  // Far too weak to cover 100 m in 1 s from rest (that needs 400 m/s^2): the accelerations grow
  // try by try until they can.
  WayPointSegment s;
  ASSERT_TRUE(SolveTwoAccelerationProfile(100, 1, 0, 0, 1e-3f, -1e-3f, 0, &s));
  EXPECT_GE(s.a1, 400);
  EXPECT_NEAR(s.d2 + s.cruise * s.cruise / (2 * -s.a2), 100, 0.1);
}

}  // namespace
}  // namespace vk::motion
