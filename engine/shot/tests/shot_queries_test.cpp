// Where the charge of the last shot was: by time, path length, horizontal range or the distance
// of an offset point, in each frame of the offset; the refusals.
#include "shot_queries.h"

#include <cmath>
#include <limits>

#include "charge.h"
#include "shot_fixture.h"

namespace vk::engine::testing {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each test starts with one shot at the crossing clay, fired at 0.5 s; the trap keeps its path and
// the queries read it from there. The record shot supplies the flight time to the closest
// approach. The still trap is never shot at, which the refusals rely on.
struct ShotQueryTest : ShotFixture {
  ShotRecord shot;
  void SetUp() override {
    ShotFixture::SetUp();
    // Aimed where the clay is at the trigger, the charge passes behind it, which does not matter:
    // the queries need a path, not a hit.
    shot = Record(0.5f, kShotAimAtClay);
    ASSERT_EQ(ShootTrap(state, kCrossingTrap, &shot), 0);
  }
  // The mode decides which field carries value: time for 0, range for 2, length for the others, so
  // mode 3 takes its distance through length.
  static ShotPositionQuery Query(uint16_t mode, float value, uint16_t frame = 0, V3 offset = {}) {
    ShotPositionQuery q{};
    q.size = sizeof q;
    q.mode = mode;
    (mode == 0 ? q.time : (mode == 2 ? q.range : q.length)) = value;
    q.frame = frame;
    q.offset[0] = static_cast<float>(offset.x);
    q.offset[1] = static_cast<float>(offset.y);
    q.offset[2] = static_cast<float>(offset.z);
    return q;
  }
  // Samples the kept path through the engine, so the queries are checked against its own sampler
  // and not against the closed forms.
  FlightSample ChargeAt(double t) { return ShotPositionAtTime(state, Row(kCrossingTrap), static_cast<float>(t)); }
  static V3 At(const FlightSample& s) { return {s.x, s.y, s.z}; }
};

TEST_F(ShotQueryTest, ByTimeLengthAndRange) {
  const ShotState& st = Row(kCrossingTrap).shot;
  const double tau = shot.flightTime;
  struct Case {
    const char* name;
    ShotPositionQuery query;
    // From the trigger, in seconds; -1, -2 and -3 are marks that choose a check by path length, by
    // horizontal range or back from the closest approach.
    double time;
    double tolerance;
  } cases[] = {
      {"a time", Query(0, 0.03f), 0.03, 0},
      {"a time before the trigger counts after the closest approach", Query(0, -0.1f), tau + 0.1, 1e-6},
      {"no length: the muzzle", Query(1, 0), 0, 0},
      {"10 m of path", Query(1, 10), -1, 1e-4},
      {"10 m of horizontal range", Query(2, 10), -2, 1e-4},
      {"5 m back from the closest approach", Query(1, -5), -3, 1e-4},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShotPositionQuery& q = c.query;
    ASSERT_EQ(GetShotPositionEx(state, kCrossingTrap, &q), 0);
    if (c.time >= 0) {
      EXPECT_NEAR(q.time, c.time, c.tolerance + 1e-7);
    } else if (c.time == -1) {
      // A time settled to 1e-4 s leaves the charge, at 400 m/s, up to 0.04 m off along its path.
      EXPECT_NEAR(ChargeAt(q.time).length, 10, 400 * 1e-4);
      EXPECT_EQ(q.length, 10) << "the input is kept";
    } else if (c.time == -2) {
      EXPECT_NEAR(ChargeAt(q.time).horizontal, 10, 400 * 1e-4);
      EXPECT_EQ(q.range, 10);
    } else {
      EXPECT_NEAR(st.pathLength - ChargeAt(q.time).length, 5, 400 * 1e-4);
    }
    // q.time passes through double and back unchanged, so the sample is taken at the very time the
    // query returned and its position is compared exactly.
    const FlightSample c1 = ChargeAt(q.time);
    EXPECT_EQ(q.position[0], c1.x);
    EXPECT_EQ(q.position[2], c1.z);
    // In mode 1 length holds the caller's input, which may be negative, so only the other modes
    // return the sample's length in it.
    if (c.query.mode != 1) {
      EXPECT_EQ(q.length, c1.length);
    }
    EXPECT_NEAR(q.speed, Len(V3{c1.vx, c1.vy, c1.vz}), 1e-3);
    EXPECT_NEAR(Len(D(q.direction)), 1, 1e-6);
    EXPECT_NEAR(q.distance, Len(At(c1) - Eye()), 1e-4);
    EXPECT_NEAR(q.horizontalDistance, std::hypot(c1.x, c1.y), 1e-4);
    EXPECT_NEAR(q.patternRadius, PatternRadius(shot, c1.length), 1e-6);
    // Tilt runs from 0 for straight up through -90 for level to -180 for straight down.
    EXPECT_NEAR(q.tilt, -std::acos(q.direction[2]) / kDegrees, 1e-3);
  }
}

// The offset point in each frame: around the charge's direction, the room's axes (forward is
// towards the front wall), the world's.
TEST_F(ShotQueryTest, TheOffsetFrames) {
  struct Case {
    uint16_t frame;
    V3 offset;
  } cases[] = {{1, {0, 1, 0}}, {1, {1, 0, 0}}, {1, {0, 0, 1}}, {2, {0.5, -1, 2}},
               {3, {1, 1, 1}}, {0, {0, 1, 0}}, {0, {1, 0, 0}}, {0, {0, 0, 1}}};
  for (const Case& c : cases) {
    ShotPositionQuery q = Query(0, 0.04f, c.frame, c.offset);
    ASSERT_EQ(GetShotPositionEx(state, kCrossingTrap, &q), 0);
    const FlightSample s = ChargeAt(0.04);
    const V3 moved = D(q.position) - At(s);
    // A frame only turns the offset, so (0.5, -1, 2) still moves the point by sqrt(5.25), about
    // 2.29 m.
    EXPECT_NEAR(Len(moved), Len(c.offset), 1e-5) << c.frame;
    if (c.frame >= 1) {  // the eye looks along +y: room and world axes agree here
      EXPECT_NEAR(moved.x, c.offset.x, 1e-5) << c.frame;
      EXPECT_NEAR(moved.y, c.offset.y, 1e-5) << c.frame;
      EXPECT_NEAR(moved.z, c.offset.z, 1e-5) << c.frame;
    } else {
      // Forward along the charge, up square to it and to the room's lateral axis, lateral
      // square to both.
      const V3 d = Unit(V3{s.vx, s.vy, s.vz});
      EXPECT_NEAR(Dot3(moved, d), c.offset.y, 1e-5) << "forward is along the charge";
      if (c.offset.z != 0) {
        EXPECT_NEAR(moved.x, 0, 1e-5);
        EXPECT_GT(moved.z, 0.9);
      }
      if (c.offset.x != 0) {
        // The charge heads for x of about -5.3 at y = 30, which turns the lateral axis by some 10
        // degrees: about 0.98 of it stays along x.
        EXPECT_GT(moved.x, 0.9);
      }
    }
  }
  // Frame 0 of a charge moving along the room's lateral axis falls back to the room's axes.
  TrapState& row = Row(kCrossingTrap);
  Vec3 point{};
  // With the motion along view.right there is no single direction square to both, so up cannot be
  // derived from them.
  OffsetPointInFrame(row, {0, 1, 0}, 0, &point, row.view.right * 3);
  EXPECT_NEAR(point.y, 1, 1e-6);
}

// Mode 3: the time at which the offset point lies a distance from the muzzle; beyond its reach
// the display end; a negative distance counts back from the charge at the closest approach.
TEST_F(ShotQueryTest, ByTheDistanceOfTheOffsetPoint) {
  const ShotState& st = Row(kCrossingTrap).shot;
  const V3 muzzle = At(ChargeAt(0));
  const V3 offset{0, 0, 0.5};
  // The distance is that of the offset point: 12 m with the point 0.5 m above a level charge puts
  // the charge sqrt(144 - 0.25), about 11.99 m, out.
  ShotPositionQuery q = Query(3, 12, 2, offset);
  ASSERT_EQ(GetShotPositionEx(state, kCrossingTrap, &q), 0);
  EXPECT_NEAR(Len(D(q.position) - muzzle), 12, 400 * 1e-4);
  ShotPositionQuery far = Query(3, 1e4f, 2, offset);
  ASSERT_EQ(GetShotPositionEx(state, kCrossingTrap, &far), 0);
  EXPECT_EQ(far.time, st.displayEndTime);
  ShotPositionQuery back = Query(3, -3, 2, offset);
  ASSERT_EQ(GetShotPositionEx(state, kCrossingTrap, &back), 0);
  EXPECT_LT(back.time, shot.flightTime);
  EXPECT_NEAR(Len(D(back.position) - At(ChargeAt(shot.flightTime))), 3, 400 * 1e-4);
  ShotPositionQuery beyond = Query(3, -1e4f, 2, offset);
  ASSERT_EQ(GetShotPositionEx(state, kCrossingTrap, &beyond), 0);
  EXPECT_EQ(beyond.time, 0) << "no further back than the muzzle";
}

TEST_F(ShotQueryTest, Refusals) {
  struct Case {
    const char* name;
    ShotPositionQuery query;
    uint16_t error;
  } cases[] = {
      {"mode 4", Query(4, 0), vk::kBadPositionMode},
      {"a time of no number", Query(0, kNaN), vk::kInvalidTimeValue},
      {"an infinite time", Query(0, -INFINITY), vk::kInvalidTimeValue},
      {"a length of no number", Query(1, kNaN), vk::kInvalidDistanceValue},
      {"a range of no number", Query(2, kNaN), vk::kInvalidDistanceValue},
      {"a distance of no number", Query(3, kNaN), vk::kInvalidDistanceValue},
      {"an offset of no number", Query(0, 0.1f, 0, {0, kNaN, 0}), vk::kInvalidDistanceValue},
  };
  for (Case& c : cases) EXPECT_EQ(GetShotPositionEx(state, kCrossingTrap, &c.query), c.error) << c.name;
  ShotPositionQuery q = Query(0, 0.1f);
  q.size = 76;
  EXPECT_EQ(GetShotPositionEx(state, kCrossingTrap, &q), vk::kStructureIsIncorrectLength);
  q = Query(0, 0.1f);
  EXPECT_EQ(GetShotPositionEx(state, 99, &q), vk::kUndefinedTrap);
  EXPECT_EQ(GetShotPositionEx(state, kStillTrap, &q), vk::kUndefinedShot) << "before any shot";
  float p[3];
  EXPECT_EQ(GetShotPosition(state, kStillTrap, 0.1f, p), vk::kUndefinedShot);
  // The plain call refuses the negative times that GetShotPositionEx counts from the closest
  // approach.
  EXPECT_EQ(GetShotPosition(state, kCrossingTrap, -0.1f, p), vk::kInvalidTimeValue);
  EXPECT_EQ(GetShotPosition(state, kCrossingTrap, kNaN, p), vk::kInvalidTimeValue);
  ASSERT_EQ(GetShotPosition(state, kCrossingTrap, 0.02f, p), 0);
  EXPECT_EQ(p[1], ChargeAt(0.02).y);
  EXPECT_EQ(GetShotPosition(state, kCrossingTrap, 0.02f, nullptr), 0);
  // Cleared and put back, so that the next refusals come from the environment alone.
  Row(kCrossingTrap).flags &= static_cast<uint16_t>(~kRowLaunched);
  EXPECT_EQ(GetShotPositionEx(state, kCrossingTrap, &q), vk::kUnlaunchedTrap);
  Row(kCrossingTrap).flags |= kRowLaunched;
  // Only the room bit goes; the rest of the word stays, which is what tells the two calls apart.
  state.env.word &= static_cast<uint16_t>(~kEnvRoom);
  EXPECT_EQ(GetShotPosition(state, kCrossingTrap, 0.1f, p), vk::kEnvironmentNotDefined);
  EXPECT_EQ(GetShotPositionEx(state, kCrossingTrap, &q), 0) << "the query needs the physical set-up only";
  state.env.word = 0;
  EXPECT_EQ(GetShotPositionEx(state, kCrossingTrap, &q), vk::kEnvironmentNotDefined);
}

}  // namespace
}  // namespace vk::engine::testing
