#include <gtest/gtest.h>

#include <cmath>

#include "environment_fixture.h"
#include "heads.h"
#include "room.h"
#include "traps.h"

using namespace vk::engine;
using namespace vk::engine::testing;

namespace {

constexpr double kPi = 3.14159265358979;

void ExpectPoint(Vec3 p, double x, double y, double z, const std::string& what) {
  EXPECT_NEAR(p.x, x, 1e-4) << what;
  EXPECT_NEAR(p.y, y, 1e-4) << what;
  EXPECT_NEAR(p.z, z, 1e-4) << what;
}

// The plain room: x from -2 to 2, front wall 3 m high, eye at (0, 1.6, 4), unit at (0, 1, 3).
using RoomGeometryTest = EnvironmentFixture;

TEST_F(RoomGeometryTest, SurfaceCoordinatesToRoomPoints) {
  ShooterRecord s = Shooter();
  s.eyeAcross = 0.5f;
  s.aimAcross = 1.0f;
  BarrelEntry b = Barrel();
  ASSERT_EQ(SetShooter(state, &s, &b), 0);
  // Simulator-relative heights count from head 1's imager: unit height 1 + pivot 0 + imager 0.
  struct Case {
    float u, v;
    uint16_t code, options;
    Vec3 expected;
  } cases[] = {
      {0, 0, 0x00, 0, {0.5f, 1.6f, 0}},         // straight ahead of the eye at eye height
      {0.3f, -0.2f, 0x40, 0, {1.3f, 1.4f, 0}},  // across from the aim point
      {0.3f, 0.2f, 0x20, 0, {0.3f, 1.2f, 0}},   // from the unit
      {1.2f, 2.2f, 0x80, 0, {1.2f, 2.2f, 0}},   // absolute
      {1, -2, 0x01, 0, {1.5f, 3, 2}},           // ceiling, eye-relative: 2 m ahead of the eye
      {1, 2.5f, 0x21, 0, {1, 3, 2.5f}},         // ceiling, from the unit
      {1, 0.5f, 0x02, 0, {-2, 2.1f, 3}},        // left wall, eye-relative: 1 m ahead
      {-1.5f, 1, 0x82, 0, {-2, 1, 1.5f}},       // left wall, absolute: distance taken as |u|
      {-1.5f, 1, 0x82, 0x08, {-2, 1, -1.5f}},   // unless the sign is kept
      {1, 0.5f, 0x03, 0, {2, 2.1f, 5}},         // right wall, eye-relative: 1 m behind the eye
      {-2.5f, 0.5f, 0xA3, 0, {2, 0.5f, 2.5f}},  // right wall, absolute
  };
  for (const Case& c : cases) {
    Vec3 p;
    ASSERT_EQ(ConvertWallCoordinates(state, c.u, c.v, c.code, c.options, &p), 0) << c.code;
    ExpectPoint(p, c.expected.x, c.expected.y, c.expected.z, "code " + std::to_string(c.code));
  }
  Vec3 p;
  for (uint16_t bad : {4, 5, 7, 0x87})
    EXPECT_EQ(ConvertWallCoordinates(state, 0, 0, bad, 0, &p), vk::kWallTypeIsInvalid) << bad;
}

TEST_F(RoomGeometryTest, ShiftingTheOriginAgreesWithTheRoomPoint) {
  // Relative coordinates made absolute name the same room point; and back again.
  for (uint16_t code : {0x00, 0x40, 0x20, 0x01, 0x21, 0x02, 0x22, 0x03, 0x23}) {
    float u = 0.7f, v = 0.4f;
    Vec3 relative;
    ASSERT_EQ(ConvertWallCoordinates(state, u, v, code, 0, &relative), 0);
    float au = u, av = v;
    ASSERT_EQ(ShiftSurfaceOrigin(state, &au, &av, code, true), 0);
    Vec3 absolute;
    ASSERT_EQ(ConvertWallCoordinates(state, au, av, static_cast<uint16_t>((code & 7) | 0x80), 0x08, &absolute), 0);
    ExpectPoint(absolute, relative.x, relative.y, relative.z, "code " + std::to_string(code));
    ASSERT_EQ(ShiftSurfaceOrigin(state, &au, &av, code, false), 0);
    EXPECT_NEAR(au, u, 1e-5) << code;
    EXPECT_NEAR(av, v, 1e-5) << code;
  }
  float u = 1, v = 2;
  EXPECT_EQ(ShiftSurfaceOrigin(state, &u, &v, 0xA0, true), vk::kWallTypeIsInvalid);
  EXPECT_EQ(ShiftSurfaceOrigin(state, &u, &v, 0x60, true), vk::kWallTypeIsInvalid);
  EXPECT_EQ(ShiftSurfaceOrigin(state, &u, &v, 0x81, true), 0);
  EXPECT_EQ(ShiftSurfaceOrigin(state, &u, &v, 0x05, true), 0);
  EXPECT_EQ(u, 1.0f);
  EXPECT_EQ(v, 2.0f);
}

TEST_F(RoomGeometryTest, LinesOfSightMeetEachSurface) {
  RoomRecord r = PlainRoom();
  r.leftWallDepth = 3;
  r.rightWallDepth = 0;
  SetAll(r);
  const Vec3 eye{0, 1.6f, 4};
  struct Case {
    const char* name;
    Vec3 direction;
    uint16_t error;
    Vec3 expected;
  } cases[] = {
      {"front", {0.5f, 0.1f, -2}, 0, {1.0f, 1.8f, 0}},
      {"ceiling", {0, 1.4f, -1}, 0, {0, 3, 3}},
      {"left wall", {-1, 0, -1}, 0, {-2, 1.6f, 2}},
      // no right side wall: the line goes on to the front wall, beyond the room's width
      {"no right wall", {1, 0, -1}, 0, {4, 1.6f, 0}},
      {"level and parallel", {0, 0, 1}, vk::kOutOfSimulatorOrRoomRange, {}},
      {"down and back", {0, -1, 1}, vk::kOutOfSimulatorOrRoomRange, {}},
      {"front above the top: ceiling", {0, 2, -1}, 0, {0, 3, 3.3f}},
  };
  for (const Case& c : cases) {
    Vec3 p;
    EXPECT_EQ(IntersectRoom(state, eye, c.direction, &p), c.error) << c.name;
    if (c.error == 0) ExpectPoint(p, c.expected.x, c.expected.y, c.expected.z, c.name);
  }
}

TEST_F(RoomGeometryTest, ParallelLinesNeverMeetAPlane) {
  // Below the ceiling and level: (H - y) / 0 is infinite, not a point.
  Vec3 p;
  EXPECT_EQ(ProjectToRoom(state, {0, 1, 2}, {1, 0, 0}, kSurfaceCeiling, &p), vk::kOutOfSimulatorOrRoomRange);
  EXPECT_EQ(ProjectToRoom(state, {0, 1, -1}, {1, 0, 0}, kSurfaceFront, &p), vk::kOutOfSimulatorOrRoomRange);
  EXPECT_EQ(ProjectToRoom(state, {-2, 1, 2}, {0, 1, 0}, kSurfaceLeft, &p), vk::kOutOfSimulatorOrRoomRange);
  EXPECT_EQ(ProjectToRoom(state, {0, 1, 2}, {0, 1, 0}, 4, &p), vk::kWallTypeIsInvalid);
  ASSERT_EQ(ProjectToRoom(state, {0, 1, 2}, {1, 0, 0}, kSurfaceRight, &p), 0);
  ExpectPoint(p, 2, 1, 2, "right wall");
}

TEST_F(RoomGeometryTest, SlopingPartTakesWhatLiesBehindIt) {
  RoomRecord r = PlainRoom();
  r.slopeLowerEdge = 2.4f;
  r.slopeLength = 1.0f;  // from (y 2.4, z 0) up to (y 3, z 0.8)
  r.leftWallDepth = 3;
  SetAll(r);
  const Vec3 eye{0, 1.6f, 4};
  // The plane through (y0 = 2.4, z = 0) and (y = 3, z = 0.8): 0.8 (y - 2.4) = 0.6 z.
  auto onSlope = [](Vec3 o, Vec3 d) {
    double s = (0.6 * o.z - 0.8 * (o.y - 2.4)) / (0.8 * d.y - 0.6 * d.z);
    return Vec3{static_cast<float>(o.x + s * d.x), static_cast<float>(o.y + s * d.y),
                static_cast<float>(o.z + s * d.z)};
  };
  struct Case {
    const char* name;
    Vec3 direction;
    bool slope;
    Vec3 plain;
  } cases[] = {
      {"front wall below the edge", {0, 0.7f, -4}, false, {0, 2.3f, 0}},
      {"front wall behind the slope", {0, 1.2f, -4}, true, {}},
      {"ceiling behind the slope", {0, 1.4f, -3.6f}, true, {}},
      {"ceiling beyond the slope", {0, 1.4f, -2}, false, {0, 3, 2}},
      // high on the side wall but still in front of the slope
      {"left wall in front of the slope", {-2, 0.9f, -3.5f}, false, {-2, 2.5f, 0.5f}},
      {"left wall behind the slope", {-2, 1.3f, -3.9f}, true, {}},
  };
  for (const Case& c : cases) {
    Vec3 p;
    ASSERT_EQ(IntersectRoom(state, eye, c.direction, &p), 0) << c.name;
    Vec3 e = c.slope ? onSlope(eye, c.direction) : c.plain;
    ExpectPoint(p, e.x, e.y, e.z, c.name);
  }
}

TEST_F(RoomGeometryTest, LocateChecksTheRoomLimits) {
  RoomRecord r = PlainRoom();
  r.leftWallDepth = 3;
  SetAll(r);
  struct Case {
    const char* name;
    float u, v;
    uint16_t code, options, error;
  } cases[] = {
      {"front, inside", 1, 1, 0x80, 0, 0},
      {"front, beyond the right edge", 2.5f, 1, 0x80, 0, vk::kOutOfSimulatorOrRoomRange},
      {"front, beyond the edge, unchecked", 2.5f, 1, 0x80, 0x02, 0},
      {"front, below the lowest height", 0, 0.1f, 0x80, 0, vk::kOutOfSimulatorOrRoomRange},
      {"left wall, within its depth", 2.5f, 1, 0x82, 0, 0},
      {"left wall, beyond its depth", 3.5f, 1, 0x82, 0, vk::kOutOfSimulatorOrRoomRange},
      {"ceiling, within the depth limit", 0, 4.9f, 0x81, 0, 0},
      {"ceiling, beyond the depth limit", 0, 5.2f, 0x81, 0, vk::kOutOfSimulatorOrRoomRange},
      {"surface 6", 0, 0, 0x86, 0, vk::kWallTypeIsInvalid},
  };
  for (const Case& c : cases) {
    Vec3 p;
    EXPECT_EQ(LocateOnRoomSurface(state, c.u, c.v, c.code, c.options, &p), c.error) << c.name;
  }
}

TEST_F(RoomGeometryTest, SceneTargetsProjectOntoTheFrontWallOrCeiling) {
  TrapDefinition d{};
  d.size = 70;
  d.flags = kTrapPoint;
  ASSERT_EQ(DefineTrap(state, &d), 0);
  // The shooter stands at the scene's origin with the eye 1.6 m up, facing +Y.
  TrapViewRecord view{20, {0, 0, 1.6f}, 180};
  ASSERT_EQ(SetTrapView(state, 0, &view), 0);
  const TrapState& row = state.traps[0];
  struct Case {
    const char* name;
    Vec3 target;
    uint16_t error, surface;
    float u, v;
  } cases[] = {
      // 20 m ahead, 1 m right, 1 m up: the front wall 4 m ahead of the eye shows it at a fifth
      {"front", {1, 20, 2.6f}, 0, 0, 0.2f, 0.2f},
      // 5 m ahead and 2 m up: at the front wall 1.6 m up, above its top (1.4 m above the eye),
      // so on the ceiling, which the line meets 3.5 m ahead of the eye
      {"ceiling", {0, 5, 3.6f}, 0, 1, 0, -3.5f},
      {"behind, level", {0, -3, 1.6f}, vk::kOutOfSimulatorOrRoomRange, 0, 0, 0},
      {"beside, level", {3, 0, 1.6f}, vk::kOutOfSimulatorOrRoomRange, 0, 0, 0},
  };
  for (const Case& c : cases) {
    float u = 0, v = 0;
    uint16_t surface = 99;
    EXPECT_EQ(ProjectPointToRoom(state, row, c.target, false, &u, &v, &surface), c.error) << c.name;
    if (c.error != 0) continue;
    EXPECT_EQ(surface, c.surface) << c.name;
    EXPECT_NEAR(u, c.u, 1e-5) << c.name;
    EXPECT_NEAR(v, c.v, 1e-5) << c.name;
  }
  // With locate, the room's limits apply: 40 m to the side is off the front wall.
  float u, v;
  uint16_t surface;
  EXPECT_EQ(ProjectPointToRoom(state, row, {40, 20, 1.6f}, true, &u, &v, &surface), vk::kOutOfSimulatorOrRoomRange);
  EXPECT_EQ(ProjectPointToRoom(state, row, {1, 20, 2.6f}, true, &u, &v, &surface), 0);
}

// Head 1 pivots at (-0.1, 1, 3), 3 m from the front wall, its laser on its axes.
TEST_F(RoomGeometryTest, HeadAnglesOfKnownSpots) {
  const double hx = -0.1, hy = 1.0, hz = 3.0;
  struct Case {
    const char* name;
    float u, v;
    uint16_t code, options;
    uint16_t error;
  } cases[] = {
      {"straight ahead", -0.1f, 1.0f, 0x80, 0, 0},
      {"right and up", 1.4f, 2.5f, 0x80, 0, 0},
      {"left and low", -1.9f, 0.4f, 0x80, 0, 0},
      {"ceiling ahead", 0.5f, 1.0f, 0x81, 0, 0},
      {"ceiling steep", -0.1f, 2.5f, 0x81, 0x01, 0},
      {"ceiling on the pan axis", -0.1f, 3.0f, 0x81, 0, 0},
      {"ceiling off the pan axis", 0.2f, 3.0f, 0x81, 0, vk::kOutOfSimulatorOrRoomRange},
      {"steeper than 85 degrees", -0.1f, 2.9f, 0x81, 0x01, vk::kOutOfSimulatorOrRoomRange},
      {"steep but no limit asked", -0.1f, 2.9f, 0x81, 0, 0},
      {"tilt of 111 degrees", -0.1f, 3.768f, 0x81, 0, vk::kOutOfSimulatorOrRoomRange},
      {"tilt of 111 degrees, unchecked", -0.1f, 3.768f, 0x81, 0x02, 0},
  };
  for (const Case& c : cases) {
    LaserAim aim;
    ASSERT_EQ(ComputeLaserPosition(state, c.u, c.v, c.code, 0, c.options, &aim, true), c.error) << c.name;
    if (c.error != 0) continue;
    Vec3 R;
    ASSERT_EQ(ConvertWallCoordinates(state, c.u, c.v, c.code, 0, &R), 0);
    double a = R.x - hx, h = R.y - hy, d = hz - R.z;
    // Pan turns right about the vertical, tilt raises from the level plane (beyond 90 degrees
    // when the spot lies behind the pivot).
    double pan = std::fabs(d) < 1e-6 ? 0 : std::atan(a / d);
    double tilt = std::atan2(h, std::sqrt(a * a + d * d));
    if (d < 0) tilt = kPi - tilt;
    EXPECT_NEAR(aim.pan, pan, 2e-5) << c.name;
    EXPECT_NEAR(aim.tilt, tilt, 2e-5) << c.name;
    // Nominal tables: 1909 servo units per radian about the centres 9200 and 7000.
    ASSERT_TRUE(aim.servoValid) << c.name;
    EXPECT_EQ(aim.servo[0], static_cast<int16_t>(std::lround(9200 + 1909 * pan))) << c.name;
    EXPECT_EQ(aim.servo[1], static_cast<int16_t>(std::lround(7000 + 1909 * tilt))) << c.name;
  }
}

TEST_F(RoomGeometryTest, LaserMountingParallax) {
  // A laser 5 cm right of the pan axis and 3 cm above the tilt axis, parallel to the head: each
  // angle gives up the angle that the offset subtends at the spot's distance.
  SimulatorRecord sim = NominalSimulator();
  sim.laserExit[0] = 0.05f;
  sim.laserExit[1] = 0.03f;
  SetAll(PlainRoom(), sim);
  struct Case {
    float x, y;
  } cases[] = {{-0.1f, 1.0f}, {1.4f, 2.0f}, {-1.5f, 0.5f}};
  for (const Case& c : cases) {
    LaserAim aim;
    ASSERT_EQ(ComputeLaserPosition(state, c.x, c.y, 0x80, 0, 0, &aim, false), 0);
    double a = c.x + 0.1, h = c.y - 1.0, d = 3.0;
    double D = std::sqrt(a * a + h * h + d * d);
    EXPECT_NEAR(aim.pan, std::atan(a / d) - std::asin(0.05 / D), 2e-5) << c.x;
    EXPECT_NEAR(aim.tilt, std::atan(h / std::sqrt(a * a + d * d)) - std::asin(0.03 / D), 2e-5) << c.x;
    EXPECT_FALSE(aim.servoValid);
  }
}

TEST_F(RoomGeometryTest, ServoOffsetsShiftTheValues) {
  int16_t offsets[4] = {25, -40, 0, 0};
  state.servo.offsetsPending = false;
  ApplyServoCalibration(state, offsets);
  LaserAim plain, shifted;
  ASSERT_EQ(ComputeLaserPosition(state, 1.4f, 2.5f, 0x80, 0, kOptNoServoOffsets, &plain, true), 0);
  ASSERT_EQ(ComputeLaserPosition(state, 1.4f, 2.5f, 0x80, 0, 0, &shifted, true), 0);
  // The corrected lookup subtracts the offsets, the positioning adds them back: the head stands
  // where the calibration said, and the offsets alone move the value.
  EXPECT_NEAR(shifted.servoReal[0] - plain.servoReal[0], 25, 1e-3);
  EXPECT_NEAR(shifted.servoReal[1] - plain.servoReal[1], -40, 1e-3);
}

TEST_F(RoomGeometryTest, ClayLaserPositionFollowsTheTarget) {
  TrapDefinition d{};
  d.size = 70;
  d.flags = kTrapPoint;
  d.position[1] = 20;
  d.position[2] = 2.6f;
  d.position[0] = 1;
  ASSERT_EQ(DefineTrap(state, &d), 0);
  TrapViewRecord view{20, {0, 0, 1.6f}, 180};
  ASSERT_EQ(SetTrapView(state, 0, &view), 0);
  LaserTarget target;
  ASSERT_EQ(ClayLaserPosition(state, state.traps[0], &target, 1.0f, 0), 0);
  EXPECT_EQ(target.surface, 0);
  EXPECT_NEAR(target.u, 0.2f, 1e-5);
  EXPECT_EQ(target.state, 0);
  EXPECT_EQ(target.flying, 1);
  // The spot (0.2, 1.8, 0) seen from head 1 at (-0.1, 1, 3).
  EXPECT_NEAR(target.pan, std::atan(0.3 / 3), 2e-5);
  ASSERT_EQ(ClayLaserPosition(state, state.traps[0], &target, 25.0f, 0), 0);
  EXPECT_EQ(target.state, kLaserEnded);
  EXPECT_EQ(target.flying, 0);
  // A target behind the shooter cannot be shown.
  state.traps[0].P = {0, -5, 1.6f};
  ASSERT_EQ(ClayLaserPosition(state, state.traps[0], &target, 1.0f, 0), 0);
  EXPECT_EQ(target.state, kLaserUnreachable);
  EXPECT_EQ(ClayLaserPosition(state, state.traps[0], &target, -1.0f, 0), vk::kInvalidTimeValue);
}

}  // namespace
