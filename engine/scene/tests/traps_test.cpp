/*
 * Checks the trap table through the functions of traps.h, from defining and freeing a trap to its
 * view and camera time. The tests build a definition, usually with Angle or Measured, change
 * single fields, call the function on a fresh EngineState and read the row in state.traps
 * directly. Launched and busy states are set by hand in row.flags, because none of the functions
 * called here sets those bits. Refusals are judged by the error code and, in several tests, also
 * by what the row still holds afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "traps.h"

using namespace vk::engine;

namespace {

constexpr float kRad = 3.14159265358979f / 180.0f;

// An angle trap that DefineTrap accepts when speed is above zero: it stands at (0, 0, 1) and aims
// level along +Y at a target 50 away. The size must equal sizeof(TrapDefinition), or the
// definition is refused before anything else is looked at.
TrapDefinition Angle(uint32_t trap, float speed, float elevation, float lowest = 0, float highest = 0) {
  TrapDefinition d{};
  d.size = 70;
  d.trap = trap;
  d.position[2] = 1;
  d.target[1] = 50;
  d.target[2] = 1;
  d.speedOrMeasuringDistance = speed;
  d.elevationOrMeasuredHeight = elevation;
  d.lowest = lowest;
  d.highest = highest;
  d.flags = kTrapAngle;
  return d;
}

// With flags left at 0 the definition takes the measured branch. The trap stands at the origin, so
// the horizontal distance is targetY, and measuring has to lie strictly between 0 and that value.
TrapDefinition Measured(uint32_t trap, float measuring, float targetZ, float targetY = 40) {
  TrapDefinition d{};
  d.size = 70;
  d.trap = trap;
  d.target[1] = targetY;
  d.target[2] = targetZ;
  d.speedOrMeasuringDistance = measuring;
  d.elevationOrMeasuredHeight = 3;
  return d;
}

// Takes the definition by value so that a temporary from Angle or Measured can be passed on by
// address.
uint16_t Define(EngineState& state, TrapDefinition d) { return DefineTrap(state, &d); }

// The tolerance absorbs single-precision residue: the cosine of 90 degrees comes out near -4e-8,
// not as 0.
void ExpectVec(Vec3 v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-5f) << what;
  EXPECT_NEAR(v.y, y, 1e-5f) << what;
  EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

// A new trap number beyond the table resizes it to that number plus 10: trap 0 gives 10 rows and
// trap 25 gives 35. Trap 34 is then the last existing row and needs no growth.
TEST(Traps, TableGrowsByTenAndKeepsRows) {
  EngineState state;
  ASSERT_EQ(Define(state, Angle(0, 20, 10)), 0);
  EXPECT_EQ(state.traps.size(), 10u);
  ASSERT_EQ(Define(state, Angle(25, 30, 5)), 0);
  EXPECT_EQ(state.traps.size(), 35u);
  ASSERT_NE(FindDefinedTrap(state, 0), nullptr);
  EXPECT_EQ(FindDefinedTrap(state, 0)->launchSpeed, 20.0f);
  // Row 5 exists since the first growth, but a row without kRowDefined counts as no trap.
  EXPECT_EQ(FindDefinedTrap(state, 5), nullptr);
  ASSERT_EQ(Define(state, Angle(34, 30, 5)), 0);
  EXPECT_EQ(state.traps.size(), 35u);
}

TEST(Traps, DefinitionErrors) {
  // The target (0, 0, 10) lies right above the trap; with z dropped the horizontal distance is 0.
  TrapDefinition straightUpMeasured = Measured(0, 5, 10, 0);
  TrapDefinition straightUpAngle = Angle(0, 20, 0);
  straightUpAngle.target[1] = 0;
  // The direction becomes (0, 0, 39) from the trap at height 1, so it has no horizontal part to
  // build the side vector from.
  straightUpAngle.target[2] = 40;
  // The bound is strict: a measuring distance of 40 is not less than the distance of 40.
  TrapDefinition atDistance = Measured(0, 40, 0);
  TrapDefinition belowGround = Measured(0, 10, -0.1f);
  TrapDefinition zeroSpeed = Angle(0, 0, 10);
  TrapDefinition nanPosition = Angle(0, 20, 10);
  nanPosition.position[0] = std::numeric_limits<float>::quiet_NaN();
  TrapDefinition infiniteYaw = Angle(0, 20, 10);
  infiniteYaw.yaw = std::numeric_limits<float>::infinity();
  TrapDefinition wrongSize = Angle(0, 20, 10);
  wrongSize.size = 72;
  struct Case {
    const char* name;
    TrapDefinition d;
    uint16_t error;
  } cases[] = {
      {"measured straight up", straightUpMeasured, vk::kBadTrapDefinition},
      {"angle straight up", straightUpAngle, vk::kBadTrapDefinition},
      {"measuring distance equals distance", atDistance, vk::kBadTrapDefinition},
      {"target below ground", belowGround, vk::kBadTrapDefinition},
      {"no launch speed", zeroSpeed, vk::kBadTrapDefinition},
      {"not a number", nanPosition, vk::kBadTrapDefinition},
      {"infinite yaw", infiniteYaw, vk::kBadTrapDefinition},
      {"wrong size", wrongSize, vk::kStructureIsIncorrectLength},
  };
  for (const Case& c : cases) {
    EngineState state;
    // A good row is in place first, so that the test can tell an erased row from an untouched one.
    ASSERT_EQ(Define(state, Angle(0, 20, 10)), 0);
    EXPECT_EQ(DefineTrap(state, &c.d), c.error) << c.name;
    // The size is checked before the row is touched, whereas a bad field is found after the flags
    // were cleared. A wrong size therefore keeps the old trap, and bad values lose it.
    if (c.error == vk::kBadTrapDefinition) {
      EXPECT_EQ(state.traps[0].flags, 0) << c.name << ": row left undefined";
    } else {
      EXPECT_NE(FindDefinedTrap(state, 0), nullptr) << c.name << ": row unchanged";
    }
  }
  EngineState state;
  EXPECT_EQ(DefineTrap(state, nullptr), vk::kStructureIsIncorrectLength);
}

// The row count must be formed in 64 bits: 0xFFFFFFF7 + 10 would wrap to 1 in 32 bits and pass for
// a tiny table. The refusal leaves the 13 rows made for trap 3 as they were.
TEST(Traps, HugeTrapNumbersAnswerAsOutOfMemory) {
  for (uint32_t trap : {0xFFFFFFFFu, 0xFFFFFFF7u, 0x7FFFFFFFu, 10000000u}) {
    EngineState state;
    ASSERT_EQ(Define(state, Angle(3, 20, 10)), 0);
    EXPECT_EQ(Define(state, Angle(trap, 20, 10)), vk::kInsufficientMemory) << trap;
    EXPECT_EQ(state.detailError, 120);
    EXPECT_EQ(state.traps.size(), 13u);
    EXPECT_NE(FindDefinedTrap(state, 3), nullptr);
  }
}

// Limits of 0 and 0 mean that none are given, and both take the elevation of 12. A single 0 is a
// real limit, so 0 and 5 stay as they are even though 12 lies outside them.
TEST(Traps, ElevationLimits) {
  struct Case {
    float elevation, lowest, highest;
    float expectLowest, expectHighest;
  } cases[] = {{12, 0, 0, 12, 12}, {12, 0, 5, 0, 5}, {12, -3, 20, -3, 20}};
  for (const Case& c : cases) {
    EngineState state;
    ASSERT_EQ(Define(state, Angle(0, 20, c.elevation, c.lowest, c.highest)), 0);
    const TrapState& row = state.traps[0];
    EXPECT_NEAR(row.elevation, c.elevation * kRad, 1e-6f);
    EXPECT_NEAR(row.lowestElevation, c.expectLowest * kRad, 1e-6f);
    EXPECT_NEAR(row.highestElevation, c.expectHighest * kRad, 1e-6f);
    EXPECT_EQ(row.flags, kRowAngle | kRowDefined | kRowCalibrated);
  }
}

// The signs of the limits are dropped for a game path: 10 and -10 both give a lowest of -10
// degrees, and a highest of -4 gives +4. The game path flag also outranks the angle flag set
// beside it, and the position is not taken over, so P.x stays 0.
TEST(Traps, GamePathTakesSpreadsOnly) {
  for (float lowest : {10.0f, -10.0f}) {
    EngineState state;
    TrapDefinition d{};
    d.size = 70;
    d.lowest = lowest;
    d.highest = -4;
    d.azimuthSpread = 30;
    d.flags = kTrapGamePath | kTrapAngle;
    d.position[0] = 99;
    ASSERT_EQ(DefineTrap(state, &d), 0);
    const TrapState& row = state.traps[0];
    EXPECT_NEAR(row.lowestElevation, -10 * kRad, 1e-6f);
    EXPECT_NEAR(row.highestElevation, 4 * kRad, 1e-6f);
    EXPECT_NEAR(row.azimuthSpread, 30 * kRad, 1e-6f);
    EXPECT_EQ(row.flags, kRowGamePath | kRowDefined | kRowCalibrated);
    EXPECT_EQ(row.P.x, 0.0f);
  }
}

TEST(Traps, KindsAndFrames) {
  EngineState state;
  TrapDefinition point = Angle(0, 20, 10);
  // Point outranks rolling when both bits are set, and further down rolling outranks angle.
  point.flags = kTrapPoint | kTrapRolling;
  point.position[0] = 3;
  ASSERT_EQ(DefineTrap(state, &point), 0);
  EXPECT_EQ(state.traps[0].flags, kRowPoint | kRowDefined | kRowCalibrated);
  EXPECT_EQ(state.traps[0].P.x, 3.0f);

  TrapDefinition rolling = Angle(1, 20, 10);
  rolling.flags = kTrapRolling | kTrapAngle;
  rolling.target[0] = 30;
  rolling.target[1] = 40;
  rolling.target[2] = 1;
  ASSERT_EQ(DefineTrap(state, &rolling), 0);
  // The reference stays valid because traps 0 to 9 fit the first growth; a definition that
  // enlarged the table could move the rows.
  const TrapState& r = state.traps[1];
  EXPECT_EQ(r.flags, kRowRolling | kRowDefined);
  // From (0, 0, 1) to (30, 40, 1) is a 3-4-5 triangle: length 50, D = (0.6, 0.8, 0), and S = D x Z
  // = (0.8, -0.6, 0).
  EXPECT_NEAR(r.distance, 50.0f, 1e-4f);
  ExpectVec(r.D, 0.6f, 0.8f, 0, "rolling D");
  ExpectVec(r.S, 0.8f, -0.6f, 0, "rolling S");
  ExpectVec(r.U, 0, 0, 1, "rolling U");

  ASSERT_EQ(Define(state, Measured(2, 10, 0)), 0);
  EXPECT_EQ(state.traps[2].flags, kRowDefined);
  EXPECT_NEAR(state.traps[2].distance, 40.0f, 1e-5f);
  // No limits were given, so the lowest height falls back to the measured height of 3.
  EXPECT_EQ(state.traps[2].lowestHeight, 3.0f);
}

TEST(Traps, AngleTrapFrameTurns) {
  // Direction +Y, side +X, up +Z before turning; each turn by 90 degrees is easy to see.
  struct Case {
    float yaw, pitch, roll;
    Vec3 D, S, U;
  } cases[] = {
      {90, 0, 0, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  // yaw right
      {0, 90, 0, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  // pitch up
      {0, 0, 90, {0, 1, 0}, {0, 0, -1}, {1, 0, 0}},  // roll: side goes down
  };
  for (const Case& c : cases) {
    EngineState state;
    // The elevation of 10 is stored in the row but does not tilt D, S or U, so the expected
    // vectors show the turn alone.
    TrapDefinition d = Angle(0, 20, 10);
    d.yaw = c.yaw;
    d.pitch = c.pitch;
    d.roll = c.roll;
    ASSERT_EQ(DefineTrap(state, &d), 0);
    const TrapState& row = state.traps[0];
    ExpectVec(row.D, c.D.x, c.D.y, c.D.z, "D");
    ExpectVec(row.S, c.S.x, c.S.y, c.S.z, "S");
    ExpectVec(row.U, c.U.x, c.U.y, c.U.z, "U");
  }
}

TEST(Traps, BusyRowsAreRefused) {
  EngineState state;
  ASSERT_EQ(Define(state, Angle(0, 20, 10)), 0);
  // The launched bit matters as well: FreeTrap asks for it before it looks at the busy bit and
  // would otherwise answer kUnlaunchedTrap.
  state.traps[0].flags |= kRowBusy | kRowLaunched;
  EXPECT_EQ(Define(state, Angle(0, 30, 10)), vk::kTargetFromTrapIsBeingDisplayed);
  // The refusal comes before any write, so the speed of the first definition is still there.
  EXPECT_EQ(state.traps[0].launchSpeed, 20.0f);
  EXPECT_EQ(FreeTrap(state, 0), vk::kTargetFromTrapIsBeingDisplayed);
  TrapViewRecord view{20, {0, 0, 0}, 180};
  EXPECT_EQ(SetTrapView(state, 0, &view), vk::kTargetFromTrapIsBeingDisplayed);
}

// Freeing ends a launch, not the definition: the trap stays defined and calibrated and keeps its
// view, while the flight samples and the launch bits go.
TEST(Traps, FreeTrap) {
  EngineState state;
  ASSERT_EQ(Define(state, Angle(0, 20, 10)), 0);
  EXPECT_EQ(FreeTrap(state, 0), vk::kUnlaunchedTrap);
  EXPECT_EQ(state.traps[0].flags, kRowAngle | kRowDefined | kRowCalibrated);
  EXPECT_EQ(FreeTrap(state, 1), vk::kUndefinedTrap);
  // A number beyond the table gets the same answer as an undefined row and does not make the table
  // grow.
  EXPECT_EQ(FreeTrap(state, 0xFFFFFFFFu), vk::kUndefinedTrap);
  state.traps[0].flags |= kRowLaunched | kRowShotHeld | kRowFallingBird | kRowViewSet;
  state.traps[0].segments[0].samples.resize(800);
  state.traps[0].segments[0].count = 10;
  ASSERT_EQ(FreeTrap(state, 0), 0);
  EXPECT_EQ(state.traps[0].flags, kRowAngle | kRowDefined | kRowCalibrated | kRowViewSet);
  EXPECT_TRUE(state.traps[0].segments[0].samples.empty());
  EXPECT_EQ(state.traps[0].segments[0].count, 0u);
}

// The back vector is (sin, cos, 0) of the bearing, so 180 degrees gives (0, -1, 0), and right is Z
// x back = (1, 0, 0).
TEST(Traps, TrapViewFromBearing) {
  struct Case {
    float bearing;
    float turn;
    Vec3 back, right, up;
  } cases[] = {
      {90, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {180, 0, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      // turn 1: the view turns left by 45 degrees seen from above
      {180, 1, {0.70710678f, -0.70710678f, 0}, {0.70710678f, 0.70710678f, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    EngineState state;
    // SetTrapView hands shooterRatio on as the tangent of the turn, so 1 stands for 45 degrees.
    state.env.shooterRatio = c.turn;
    ASSERT_EQ(Define(state, Angle(0, 20, 10)), 0);
    TrapViewRecord view{20, {1, 2, 1.5f}, c.bearing};
    ASSERT_EQ(SetTrapView(state, 0, &view), 0);
    const TrapState& row = state.traps[0];
    ExpectVec(row.view.back, c.back.x, c.back.y, c.back.z, "back");
    ExpectVec(row.view.right, c.right.x, c.right.y, c.right.z, "right");
    ExpectVec(row.view.up, c.up.x, c.up.y, c.up.z, "up");
    EXPECT_TRUE(row.flags & kRowViewSet);
    // The shooter's own position has view coordinates 0.
    Vec3 eye = TrapViewCoordinates(row, {1, 2, 1.5f});
    ExpectVec(eye, 0, 0, 0, "eye");
  }
}

TEST(Traps, TrapViewFromCamera) {
  EngineState state;
  ASSERT_EQ(Define(state, Angle(0, 20, 10)), 0);
  state.camera->eye = {0, -5, 2};
  state.camera->back = {0, 0, 1};  // looking straight down: the up vector stands in
  state.camera->up = {0, -1, 0};
  ASSERT_EQ(SetTrapView(state, 0, nullptr), 0);
  ExpectVec(state.traps[0].view.back, 0, -1, 0, "back");
  // The term t1 is -Dot(eye, back): the eye (0, -5, 2) along (0, -1, 0) gives 5, hence -5.
  EXPECT_FLOAT_EQ(state.traps[0].view.t1, -5.0f);

  TrapViewRecord wrong{24, {0, 0, 0}, 0};
  EXPECT_EQ(SetTrapView(state, 0, &wrong), vk::kStructureIsIncorrectLength);
  TrapViewRecord nan{20, {0, 0, 0}, std::numeric_limits<float>::quiet_NaN()};
  EXPECT_EQ(SetTrapView(state, 0, &nan), vk::kBadViewDirection);
  // Row 7 lies within the ten rows but was not defined; a null view passes the size check and
  // reaches that answer.
  EXPECT_EQ(SetTrapView(state, 7, nullptr), vk::kUndefinedTrap);
}

TEST(Traps, TrapCameraPosition) {
  EngineState state;
  ASSERT_EQ(Define(state, Angle(0, 20, 10)), 0);
  TrapCameraRecord rec{10, 1.0f, 0};
  EXPECT_EQ(SetTrapCameraPosition(state, 0, &rec), vk::kUnlaunchedTrap);
  state.traps[0].flags |= kRowLaunched | kRowBusy;  // busy does not matter here
  // The end time of the first segment is the upper bound and is itself still accepted.
  state.traps[0].segments[0].endTime = 2.5f;
  struct Case {
    int32_t size;
    float time;
    uint16_t error;
  } cases[] = {{10, -1, 0},
               {10, 0, 0},
               {10, 2.5f, 0},
               {10, -0.5f, vk::kInvalidTimeValue},
               {10, 2.6f, vk::kClayHasLanded},
               {10, std::numeric_limits<float>::quiet_NaN(), vk::kInvalidTimeValue},
               {8, 1, vk::kStructureIsIncorrectLength}};
  for (const Case& c : cases) {
    // The 42 is a marker: it must survive each refused call and be replaced by each accepted one.
    state.traps[0].cameraTime = 42;
    TrapCameraRecord r{c.size, c.time, 0};
    EXPECT_EQ(SetTrapCameraPosition(state, 0, &r), c.error) << c.time;
    EXPECT_EQ(state.traps[0].cameraTime, c.error == 0 ? c.time : 42.0f);
  }
  EXPECT_EQ(SetTrapCameraPosition(state, 0, nullptr), vk::kStructureIsIncorrectLength);
  EXPECT_EQ(SetTrapCameraPosition(state, 3, &rec), vk::kUndefinedTrap);
}

}  // namespace
