// Position queries: a launched clay at a time or path length, the instants it can be shown or
// seen, points on the room's surfaces, servo values for surface points, head choice, and motion
// frames asked for on the caller's thread.
#include "queries.h"

#include <cmath>

#include "launch.h"
#include "room.h"
#include "hiding_walls.h"
#include "shot_fixture.h"

namespace vk::motion {
namespace {

using namespace vk::engine;
using namespace vk::engine::testing;
using namespace vk::motion::testing;

struct QueriesTest : ShotFixture {
  void TearDown() override { state.faces = nullptr; }
  ClayPositionRecord Ask(uint16_t mode, float time, float length = 0, float horizontal = 0) {
    ClayPositionRecord r{};
    r.mode = mode;
    r.time = time;
    r.length = length;
    r.horizontal = horizontal;
    return r;
  }
};

TEST_F(QueriesTest, PositionAtATimeOrAPathLength) {
  const double vx = 20 * kCos15, vz = 20 * kSin15;
  // Arc length of the parabola up to t, by Simpson's rule.
  auto arc = [&](double t) {
    const int n = 200;
    double sum = 0;
    for (int i = 0; i <= n; ++i) {
      double s = t * i / n, w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
      sum += w * std::hypot(vx, vz - kG * s);
    }
    return sum * t / (3 * n);
  };
  struct Case {
    uint16_t mode;
    float time, length, horizontal;
    double expectTime;
  } cases[] = {
      {0, 0.5f, 0, 0, 0.5},
      {0, 9.0f, 0, 0, 1.2221},  // beyond the landing: the landing, its time written back
      {1, 0, static_cast<float>(arc(0.7)), 0, 0.7},
      {2, 0, 0, static_cast<float>(vx * 0.4), 0.4},
  };
  for (const Case& c : cases) {
    ClayPositionRecord r = Ask(c.mode, c.time, c.length, c.horizontal);
    ASSERT_EQ(GetClayPosition(state, kCrossingTrap, &r), 0) << c.mode;
    EXPECT_NEAR(r.time, c.expectTime, 2e-3) << c.mode;
    V3 at = ClayAt(kCrossingTrap, c.expectTime);
    EXPECT_NEAR(r.position[0], at.x, 0.02) << c.mode;
    EXPECT_NEAR(r.position[2], at.z, 0.02) << c.mode;
    EXPECT_NEAR(r.length, arc(c.expectTime), 0.02) << c.mode;
    EXPECT_NEAR(r.horizontal, vx * c.expectTime, 0.02) << c.mode;
  }
}

// A wall hides the clay from the start up to 0.3 s and again from 0.6 s to 0.7 s; a room 1.5 m
// to the left of the eye's line keeps the laser off the clay until it crosses x = -11.25 m
// (1.5 m on the front wall 4 m from the eye is 11.25 m at 30 m).
TEST_F(QueriesTest, WhenTheClayCanBeShownOrSeen) {
  RoomRecord room = PlainRoom();
  room.leftWall = room.leftEdge = 1.5f;
  ASSERT_EQ(SetRoom(state, &room), 0);
  FaceList scene;
  AddWall(scene, -12, SightX(0.3));
  AddWall(scene, SightX(0.6), SightX(0.7));
  state.faces = &scene;
  const double reached = 3.75 / (20 * kCos15);
  struct Case {
    uint16_t mode;
    float time;
    uint16_t error;
    double expect;
  } cases[] = {
      {3, 0.0f, 0, reached},                         // first instant the laser can show it
      {3, 0.5f, 0, 0.5},                             // already showable: the time unchanged
      {4, 0.1f, vk::kOutOfSimulatorOrRoomRange, 0},  // not showable back to the launch
      {4, 0.0f, vk::kOutOfSimulatorOrRoomRange, 0},
      {4, 0.65f, 0, 0.65},  // the laser alone does not mind the wall
      {5, 0.0f, 0, 0.3},    // shown and seen: after the wall
      {6, 0.65f, 0, 0.6},   // last instant before the second wall
      {7, 0.0f, 0, 0.3},    // seen, whatever the laser
      {7, 0.62f, 0, 0.7},
      {8, 0.2f, vk::kOutOfSimulatorOrRoomRange, 0},
      {5, 1.0f, vk::kOutOfSimulatorOrRoomRange, 0},  // never shown again before the landing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SCOPED_TRACE(c.time);
    ClayPositionRecord r = Ask(c.mode, c.time);
    if (c.mode == 5 && c.time == 1.0f) AddWall(scene, SightX(0.95), SightX(1.4));
    ASSERT_EQ(GetClayPosition(state, kCrossingTrap, &r), c.error);
    if (c.error != 0) continue;
    EXPECT_NEAR(r.time, c.expect, 1.5e-4);
    EXPECT_NEAR(r.position[0], CrossingX(r.time), 0.01);
  }
}

TEST_F(QueriesTest, Refusals) {
  struct Case {
    uint32_t trap;
    uint16_t mode;
    float time, length;
    uint16_t error;
  } cases[] = {
      {kCrossingTrap, 9, 0, 0, vk::kBadPositionMode},
      {kCrossingTrap, 0x0101, 0.2f, 0, vk::kUnlaunchedTrap},  // no fall of a hit clay computed
      {kCrossingTrap, 0, -0.1f, 0, vk::kInvalidTimeValue},
      {kCrossingTrap, 0, std::nanf(""), 0, vk::kInvalidTimeValue},
      {kCrossingTrap, 1, 0, -1, vk::kInvalidDistanceValue},
      {77, 0, 0, 0, vk::kUndefinedTrap},
  };
  for (const Case& c : cases) {
    ClayPositionRecord r = Ask(c.mode, c.time, c.length);
    EXPECT_EQ(GetClayPosition(state, c.trap, &r), c.error) << c.mode;
  }
  Row(kCrossingTrap).flags &= static_cast<uint16_t>(~kRowLaunched);
  ClayPositionRecord r = Ask(0, 0.1f);
  EXPECT_EQ(GetClayPosition(state, kCrossingTrap, &r), vk::kUnlaunchedTrap);
  Row(kCrossingTrap).flags |= kRowLaunched;
  state.env.word &= ~kEnvRoom;
  r = Ask(3, 0.1f);
  EXPECT_EQ(GetClayPosition(state, kCrossingTrap, &r), vk::kEnvironmentNotDefined) << "showing needs the room";
  r = Ask(7, 0.1f);
  EXPECT_EQ(GetClayPosition(state, kCrossingTrap, &r), 0) << "seeing does not";
}

TEST_F(QueriesTest, TheLongRecord) {
  FaceList scene;
  AddWall(scene, -12, SightX(0.3));
  state.faces = &scene;
  for (float t : {0.2f, 0.9f}) {
    ClayPositionRecordEx r{};
    r.size = sizeof r;
    r.position.time = t;
    ASSERT_EQ(GetClayPositionEx(state, kCrossingTrap, &r), 0);
    V3 v = ClayVelocity(kCrossingTrap, t), p = ClayAt(kCrossingTrap, t);
    EXPECT_NEAR(r.velocity[0], v.x, 1e-3);
    EXPECT_NEAR(r.velocity[2], v.z, 1e-3);
    V3 from = p - V3{-15, 30, 1};
    EXPECT_NEAR(r.distance, Len(from), 1e-3);
    EXPECT_NEAR(r.horizontalDistance, std::hypot(from.x, from.y), 1e-3);
    EXPECT_EQ(r.hidden, t < 0.3f ? 1 : 0);
    // The disc axis of a flat throw along +x turned up by 15 degrees about the y axis.
    V3 axis{r.axis[0], r.axis[1], r.axis[2]};
    EXPECT_NEAR(Len(axis), 1, 1e-5);
    EXPECT_NEAR(r.axisTilt, -std::acos(axis.z) / kDegrees, 1e-3);
  }
  ClayPositionRecordEx wrong{};
  wrong.size = 73;
  EXPECT_EQ(GetClayPositionEx(state, kCrossingTrap, &wrong), vk::kStructureIsIncorrectLength);
}

// Eye 4 m from the front wall and 1.5 m above the floor of the scene: a scene point at 30 m
// lands on the front wall at 4/30 of its offsets from the line of sight.
TEST_F(QueriesTest, ProjectOntoTheRoom) {
  struct Case {
    float point[3];
    uint16_t error;
    float u, v;
  } cases[] = {
      {{3, 30, 2.0f}, 0, 0.4f, 4 * 0.5f / 30},
      {{-6, 30, 1.5f}, 0, -0.8f, 0},
      {{0, -5, 1.5f}, vk::kOutOfSimulatorOrRoomRange, 0, 0},  // behind the shooter
  };
  for (const Case& c : cases) {
    ProjectRecord r{{c.point[0], c.point[1], c.point[2]}, 0, 0, 9};
    ASSERT_EQ(Project(state, kCrossingTrap, &r), c.error) << c.point[0];
    if (c.error) continue;
    EXPECT_NEAR(r.u, c.u, 1e-4);
    EXPECT_NEAR(r.v, c.v, 1e-4);
    EXPECT_EQ(r.surface, kSurfaceFront);
  }
}

TEST_F(QueriesTest, LaserPositionOfASurfacePoint) {
  for (HeadState& h : state.heads) h.lastLaserWord = 9200u | (7000u << 16);  // as the engine starts
  LaserAim expected;
  ASSERT_EQ(ComputeLaserPosition(state, 0.5f, 0.3f, kSurfaceFront, 1, 0, &expected, true), 0);
  LaserPositionRecord r{0.5f, 0.3f, 0, kSurfaceFront, 9, 2};
  ASSERT_EQ(GetLaserPosition(state, &r), 0);
  EXPECT_EQ(r.unreachable, 0);
  EXPECT_EQ(r.motionWord, ServoWord(expected.servo[0], expected.servo[1]) | link::kLaserBit);
  // Far off the room: not reached, the last good values without the reached bit.
  LaserPositionRecord off{40, 0, 0, kSurfaceFront, 0, 2};
  ASSERT_EQ(GetLaserPosition(state, &off), 0);
  EXPECT_EQ(off.unreachable, 1);
  EXPECT_EQ(off.motionWord, r.motionWord & ~link::kLaserBit);
  LaserPositionRecord other{40, 0, 0, kSurfaceFront, 0, 1};
  ASSERT_EQ(GetLaserPosition(state, &other), 0);
  EXPECT_EQ(other.motionWord, 9200u | (7000u << 16)) << "head 1 never reached anything: the centres";
  for (uint16_t head : {0, 3}) {
    LaserPositionRecord bad{0, 0, 0, 0, 0, head};
    EXPECT_EQ(GetLaserPosition(state, &bad), vk::kInvalidHeadNumber) << head;
  }
  state.link.headPresent[1] = true;
  LaserPositionRecord single{0.5f, 0.3f, 0, kSurfaceFront, 0, 3};
  EXPECT_EQ(GetLaserPosition(state, &single), 0) << "a one-head unit takes any number";
  EXPECT_EQ(single.motionWord, r.motionWord);
}

TEST_F(QueriesTest, LaserPositionWithServoDirections) {
  LaserAim expected;
  ASSERT_EQ(ComputeLaserPosition(state, 0.5f, 0.3f, kSurfaceFront, 0, kOptRealServo, &expected, true), 0);
  LaserPositionExRecord r{};
  r.size = sizeof r;
  r.u = 0.5f;
  r.v = 0.3f;
  r.head = 1;
  r.options = 0x0200;
  ASSERT_EQ(GetLaserPositionEx(state, &r), 0);
  EXPECT_EQ(r.pan, static_cast<int32_t>(std::lround(expected.servoReal[0])) - 9200);
  EXPECT_EQ(r.tilt, static_cast<int32_t>(std::lround(expected.servoReal[1])) - 7000);
  // A step to the right mostly turns the pan; a step up mostly the tilt.
  EXPECT_EQ(std::fabs(r.panStep[0]), 1.0f);
  EXPECT_LT(std::fabs(r.panStep[1]), 0.2f);
  EXPECT_EQ(std::fabs(r.tiltStep[1]), 1.0f);
  EXPECT_LT(std::fabs(r.tiltStep[0]), 0.2f);
  r.size = 36;
  EXPECT_EQ(GetLaserPositionEx(state, &r), vk::kStructureIsIncorrectLength);
}

// Three traps in a row across the view, A at x = -10, B at x = 0, C at x = 10 (30 m ahead); D
// stands behind B on the same bearing and is told apart by its target point.
struct HeadChoiceTest : QueriesTest {
  void SetUp() override {
    QueriesTest::SetUp();
    Define(10, -10, -5);
    Define(11, 0, 5);
    Define(12, 10, 5);
    Define(13, 0, -5, 60);
    state.link.headPresent[0] = state.link.headPresent[1] = true;
  }
  void Define(uint32_t trap, float x, float targetX, float y = 30) {
    TrapDefinition d{};
    d.size = 70;
    d.trap = trap;
    d.position[0] = x;
    d.position[1] = y;
    d.target[0] = targetX;
    d.target[1] = y + 20;
    d.speedOrMeasuringDistance = 20;
    d.elevationOrMeasuredHeight = 10;
    d.flags = kTrapAngle;
    ASSERT_EQ(DefineTrap(state, &d), 0);
  }
  struct Entry {
    uint32_t a, b;
    float q[2];
  };
  HeadChoiceRecord Ask(uint32_t a, uint32_t b, const std::vector<Entry>* pairs = nullptr) {
    HeadChoiceRecord r{};
    r.size = sizeof r;
    r.trapA = a;
    r.trapB = b;
    if (pairs != nullptr) {
      r.pairs = pairs->data();
      r.count = static_cast<uint32_t>(pairs->size());
    }
    return r;
  }
};

TEST_F(HeadChoiceTest, LeftAndRight) {
  struct Case {
    uint32_t a, b;
    float q[2];
    float score;  // its sign
  } cases[] = {{10, 11, {0, 0}, 1},  {11, 10, {0, 0}, -1}, {12, 10, {0, 0}, -1},
               {11, 13, {0, 0}, -1}, {13, 11, {0, 0}, 1},  {10, 12, {0, 40}, 1}};
  for (const Case& c : cases) {
    float s = ScoreHeadChoice(state, c.q, c.a, c.b);
    EXPECT_GT(s * c.score, 0) << c.a << " " << c.b;
  }
}

TEST_F(HeadChoiceTest, VotesDecideTheHead) {
  // A lies left of B in two pairs (votes -2 for 10), C right of B in one (12: +1, 11: -1 + 1 = 0).
  std::vector<Entry> pairs = {{10, 11, {0, 0}}, {11, 10, {0, 0}}, {10, 12, {0, 0}}, {11, 12, {0, 0}}, {0, 5, {0, 0}}};
  HeadChoiceRecord r = Ask(10, 12, &pairs);
  ASSERT_EQ(ChooseHead(state, &r), 0);
  EXPECT_EQ(Row(10).votes, -2) << "the pair 11-10 repeats 10-11 and counts once";
  EXPECT_EQ(Row(11).votes, 0);
  EXPECT_EQ(Row(12).votes, 2);
  EXPECT_EQ(r.headA, 1) << "|eA| = |eB|: A's own votes, on the left: head 1";
  EXPECT_EQ(r.bLeft, 0);
  struct Case {
    uint32_t a, b;
    uint16_t head, left;
  } cases[] = {// B's votes decide when they are larger: B on the left sends A to head 2.
               {10, 0, 1, 0},
               {12, 0, 2, 0},
               {0, 12, 2, 0},
               {11, 10, 2, 1},
               {11, 12, 1, 0}};
  for (const Case& c : cases) {
    HeadChoiceRecord q = Ask(c.a, c.b);
    ASSERT_EQ(ChooseHead(state, &q), 0);
    EXPECT_EQ(q.headA, c.head) << c.a << " " << c.b;
    EXPECT_EQ(q.bLeft, c.left) << c.a << " " << c.b;
  }
  state.link.headPresent[0] = false;
  HeadChoiceRecord one = Ask(12, 0);
  ASSERT_EQ(ChooseHead(state, &one), 0);
  EXPECT_EQ(one.headA, 2) << "the single head, whatever the votes";
  HeadChoiceRecord undefined = Ask(12, 44);
  EXPECT_EQ(ChooseHead(state, &undefined), vk::kUndefinedTrap);
  std::vector<Entry> bad = {{10, 44, {0, 0}}};
  HeadChoiceRecord listed = Ask(10, 0, &bad);
  EXPECT_EQ(ChooseHead(state, &listed), vk::kUndefinedTrap);
}

// Motion frames asked for on the caller's thread keep their own aiming state: they never move a
// flight's look-ahead or rate limit.
TEST_F(QueriesTest, MotionFrameQueriesLeaveTheFlightsStateAlone) {
  AimState flight;
  flight.Reset(false, false);
  AimState alone = flight;
  SimulatorQueryState queries;
  for (int k = 0; k < 40; ++k) {
    const float t = static_cast<float>(k) * kFramePeriod;
    MotionFrame a{}, b{}, q{};
    ASSERT_EQ(ComputeSimulatorMotion(state, &Row(kCrossingTrap), 0, flight, t, &a, 0), 0);
    ASSERT_EQ(SimulatorQuery(state, queries, kCrossingTrap, 1.2f - t, &q), 0);
    ASSERT_EQ(ComputeSimulatorMotion(state, &Row(kCrossingTrap), 0, alone, t, &b, 0), 0);
    EXPECT_EQ(a.servo, b.servo);
    EXPECT_EQ(a.flags, b.flags);
  }
  EXPECT_EQ(flight.smoothPan, alone.smoothPan);
  EXPECT_EQ(flight.smoothTime, alone.smoothTime);
  EXPECT_EQ(queries.heads[0].smoothTime, 1.2f - 39 * kFramePeriod) << "the queries' own state moved";
  MotionFrame f{};
  EXPECT_EQ(SimulatorQuery(state, queries, 44, 0, &f), vk::kUndefinedTrap);
  state.env.word &= ~kEnvShooter;
  EXPECT_EQ(SimulatorQuery(state, queries, kCrossingTrap, 0, &f), vk::kEnvironmentNotDefined);
}

}  // namespace
}  // namespace vk::motion
