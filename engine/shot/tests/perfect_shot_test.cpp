// The perfect shot: the gun line whose charge meets the clay, evaluated as a shot and shown as a
// point on the front wall or the ceiling; its refusals; the test calls on a trap's flight.
#include "perfect_shot.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "room.h"
#include "shot_fixture.h"
#include "traps.h"

namespace vk::engine::testing {
namespace {

constexpr uint32_t kRisingTrap = 3;
constexpr uint32_t kFarSideTrap = 4;

struct PerfectShotTest : ShotFixture {
  void SetUp() override {
    ShotFixture::SetUp();
    // Thrown up and away 15 m ahead of the eye: high enough that the gun line meets the ceiling.
    TrapDefinition rising{};
    rising.size = 70;
    rising.trap = kRisingTrap;
    ToArray({0, 15, 1}, rising.position);
    ToArray({0, 30, 1}, rising.target);
    rising.speedOrMeasuringDistance = 20;
    rising.elevationOrMeasuredHeight = 60;
    rising.flags = kTrapAngle;
    ASSERT_EQ(DefineTrap(state, &rising), 0);
    // A clay standing 30 m to the left of the line of sight, beyond the room's side wall.
    TrapDefinition far{};
    far.size = 70;
    far.trap = kFarSideTrap;
    ToArray({-30, 30, 1.5f}, far.position);
    far.flags = kTrapPoint;
    ASSERT_EQ(DefineTrap(state, &far), 0);
    TrapViewRecord view{20, {0, 0, 1.5f}, 180};
    for (uint32_t trap : {kRisingTrap, kFarSideTrap}) {
      ASSERT_EQ(SetTrapView(state, trap, &view), 0);
      TrapState& row = Row(trap);
      ASSERT_EQ(SetTrapParameters(row, StandardClay()), 0);
      if (trap == kRisingTrap) {
        ASSERT_EQ(ComputeTrapFlight(state, row, 0, 0, row.elevation, 0), 0);
      }
      row.flags |= kRowLaunched;
    }
  }
  // Where the gun line from the eye meets the room (room axes from the eye: lateral, up, depth),
  // worked out here: the eye looks along +y, the front wall 4 m ahead, the ceiling 1.4 m above.
  static V3 WallPoint(V3 gun, bool* ceiling) {
    const double toWall = 4 / gun.y;
    *ceiling = gun.z * toWall > 1.4;
    const double along = *ceiling ? 1.4 / gun.z : toWall;
    return {gun.x * along, gun.z * along, -gun.y * along};
  }
};

TEST_F(PerfectShotTest, AHitWhoseAimPointIsOnTheWallOrTheCeiling) {
  struct Case {
    uint32_t trap;
    float time;
    bool ceiling;
  } cases[] = {{kCrossingTrap, 0.5f, false}, {kCrossingTrap, 0.9f, false}, {kRisingTrap, 0.8f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trap);
    ShotRecord r = Record(c.time, 0, kShotRecordExtendedSize);
    r.spotX = 20;  // a spot the perfect shot does not use
    PerfectShotPoint point{};
    ASSERT_EQ(PerfectShot(state, c.trap, &r, &point), 0);
    EXPECT_EQ(r.broken, 1);
    EXPECT_TRUE(r.options & kShotResultValid);
    EXPECT_FALSE(r.options & kShotCentred) << "cleared again after the evaluation";
    EXPECT_TRUE(r.options & kShotGivenDirection);
    EXPECT_LT(r.patternOffset, 1e-4) << "the pattern's centre passes through the clay";
    EXPECT_TRUE(Row(c.trap).flags & kRowShotHeld);
    const V3 gun = D(r.gunDirection);
    bool ceiling;
    const V3 at = WallPoint(gun, &ceiling);
    ASSERT_EQ(ceiling, c.ceiling);
    EXPECT_EQ(point.onCeiling, c.ceiling ? 1 : 0);
    EXPECT_NEAR(point.lateral, at.x, 1e-4);
    EXPECT_NEAR(point.height, c.ceiling ? at.z : at.y, 1e-4);
    // The solved gun line shot again as a given direction: the same shot.
    ShotRecord again = Record(c.time, kShotGivenDirection, kShotRecordExtendedSize);
    std::copy(r.gunDirection, r.gunDirection + 3, again.gunDirection);
    ASSERT_EQ(ShootTrap(state, c.trap, &again), 0);
    EXPECT_EQ(again.broken, 1);
    EXPECT_NEAR(again.patternOffset, r.patternOffset, 1e-5);
  }
}

// The lead of a crossing clay: the solved gun line points ahead of the clay at the trigger, along
// the clay's motion, by about its flight during the charge's flight time.
TEST_F(PerfectShotTest, TheGunLeadsACrossingClay) {
  ShotRecord r = Record(0.5f, 0);
  PerfectShotPoint point{};
  ASSERT_EQ(PerfectShot(state, kCrossingTrap, &r, &point), 0);
  const V3 atTrigger = ClayAt(kCrossingTrap, 0.5);
  const double lead = point.lateral - atTrigger.x * 4 / atTrigger.y;  // on the wall, 4 m ahead
  const double expected = ClayVelocity(kCrossingTrap, 0.5).x * r.flightTime * 4 / atTrigger.y;
  EXPECT_NEAR(lead, expected, 0.1 * expected);
}

// A record with no spot would aim the evaluation at the clay: the perfect shot is evaluated along
// its own gun line all the same, and the record keeps its options.
TEST_F(PerfectShotTest, ARecordWithoutASpotIsEvaluatedAlongTheSolvedLine) {
  ShotRecord r = Record(0.5f, kShotAimAtClay);
  r.spotX = -1;
  PerfectShotPoint point{};
  ASSERT_EQ(PerfectShot(state, kCrossingTrap, &r, &point), 0);
  EXPECT_EQ(r.broken, 1);
  EXPECT_LT(r.patternOffset, 1e-4);
  EXPECT_EQ(r.spotX, -1);
  EXPECT_TRUE(r.options & kShotAimAtClay);
}

// The perfect line shot again as a shot of its own (given direction, the vertical fixed): with a
// spot it breaks the clay, and so does a line a little off it; without a spot (x -1, as the gun
// fills a record) the evaluation aims at the crossing clay where it was and misses it.
TEST_F(PerfectShotTest, ThePerfectLineShotAgainBreaksTheClayOnlyWithASpot) {
  struct Case {
    float time;
    int16_t spot;
    double error;  // added to the line's x and z, then normalised again
    uint16_t broken;
  } cases[] = {{0.5f, 0, 0, 1},      {0.9f, 0, 0, 1},  {0.5f, 0, 0.004, 1},
               {0.9f, 0, -0.004, 1}, {0.5f, -1, 0, 0}, {0.9f, -1, 0.004, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.time) + " spot " + std::to_string(c.spot) + " error " + std::to_string(c.error));
    ShotRecord r = Record(c.time, kShotJudgeAtTrigger | kShotMeasureGunLine);
    r.spotX = r.spotY = -1;
    PerfectShotPoint point{};
    ASSERT_EQ(PerfectShot(state, kCrossingTrap, &r, &point), 0);
    ASSERT_EQ(r.broken, 1);
    const V3 line = Unit(D(r.gunDirection) + V3{c.error, 0, c.error});
    const float given[3] = {static_cast<float>(line.x), static_cast<float>(line.y), static_cast<float>(line.z)};
    std::copy(given, given + 3, r.gunDirection);
    r.options = kShotFixedVertical | kShotGivenDirection;
    r.spotX = r.spotY = c.spot;
    ASSERT_EQ(ShootTrap(state, kCrossingTrap, &r), 0);
    EXPECT_EQ(r.broken, c.broken);
    if (c.spot == -1) {
      EXPECT_TRUE(r.options & kShotAimAtClay);
      EXPECT_GT(r.patternOffset, r.patternRadius);
    } else {
      for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(r.gunDirection[k], given[k]) << k;
    }
  }
}

TEST_F(PerfectShotTest, Refusals) {
  PerfectShotPoint point{};
  ShotRecord r = Record(0.5f, 0);
  r.size = 200;
  EXPECT_EQ(PerfectShot(state, kCrossingTrap, &r, &point), vk::kStructureIsIncorrectLength);
  r = Record(0.5f, 0);
  EXPECT_EQ(PerfectShot(state, 99, &r, &point), vk::kUndefinedTrap);
  Row(kCrossingTrap).flags &= static_cast<uint16_t>(~kRowLaunched);
  EXPECT_EQ(PerfectShot(state, kCrossingTrap, &r, &point), vk::kUnlaunchedTrap);
  Row(kCrossingTrap).flags |= kRowLaunched;
  r.barrel = 3;
  EXPECT_EQ(PerfectShot(state, kCrossingTrap, &r, &point), vk::kBarrelNumberIsInvalid);
  r = Record(0.5f, 0);
  EXPECT_EQ(PerfectShot(state, kFarSideTrap, &r, &point), vk::kOutOfSimulatorOrRoomRange) << "beyond the laser";
  // Shot just before the clay lands: it is down before the charge gets there, however fine the
  // charge's path.
  r = Record(1.2f, 0);
  EXPECT_EQ(PerfectShot(state, kCrossingTrap, &r, &point), vk::kClayCantBeHit);
  r = Record(1.5f, 0);
  EXPECT_EQ(PerfectShot(state, kCrossingTrap, &r, &point), vk::kClayHasLanded);
  r = Record(0.5f, 0);
  r.loadMass = 0;
  EXPECT_EQ(PerfectShot(state, kCrossingTrap, &r, &point), vk::kInvalidShotCartridgeData);
  r = Record(std::nanf(""), 0);
  EXPECT_EQ(PerfectShot(state, kCrossingTrap, &r, &point), vk::kInvalidTimeValue);
  state.env.word &= static_cast<uint16_t>(~kEnvRoom);
  r = Record(0.5f, 0);
  EXPECT_EQ(PerfectShot(state, kCrossingTrap, &r, &point), vk::kEnvironmentNotDefined);
}

// The solution the stop motion uses: the laser's servo word and the clay's range at impact.
TEST_F(PerfectShotTest, TheSolution) {
  ShotRecord r = Record(0.5f, 0);
  AimSolution a;
  {
    std::lock_guard<EngineLock> hold(*state.shotLock);
    ASSERT_EQ(ComputePerfectShot(state, Row(kCrossingTrap), &r, &a), 0);
  }
  EXPECT_EQ(a.solved & 0xFF, 0);
  EXPECT_EQ(a.laserShown, 1);
  EXPECT_EQ(a.visible, 1);
  LaserTarget T;
  ASSERT_EQ(ClayLaserPosition(state, Row(kCrossingTrap), &T, 0.5f, 0), 0);
  EXPECT_EQ(a.servoWord & 0xFFFF, static_cast<uint16_t>(T.servo[0]));
  EXPECT_EQ(a.servoWord >> 16, static_cast<uint16_t>(T.servo[1]));
  EXPECT_EQ(a.range, static_cast<uint16_t>(std::lround(Len(Eye() - D(r.clayAtImpact)))));
  EXPECT_FALSE(a.status & kAimWouldNotBreak);
  // A clay too hard for this load: solved, but it would not break.
  Row(kCrossingTrap).model.clay.faceOnBreakEnergy = 1e6f;
  Row(kCrossingTrap).model.clay.edgeOnBreakEnergy = 1e6f;
  {
    std::lock_guard<EngineLock> hold(*state.shotLock);
    ASSERT_EQ(ComputePerfectShot(state, Row(kCrossingTrap), &r, &a), 0);
  }
  EXPECT_EQ(a.solved & 0xFF, 0);
  EXPECT_TRUE(a.status & kAimWouldNotBreak);
}

TEST_F(PerfectShotTest, TestCalls) {
  // Horizontal distance from the trap 20 cos 15 t in still air; speed from the parabola.
  const double vx = 20 * std::cos(15 * kDegrees), vz0 = 20 * std::sin(15 * kDegrees);
  float speed = 0, time = 0;
  ASSERT_EQ(TestTrap(state, kCrossingTrap, 10, &speed, 20, &time), 0);
  const double t1 = 10 / vx;
  EXPECT_NEAR(speed, std::hypot(vx, vz0 - kG * t1), kG * 1e-4 + 1e-4);
  EXPECT_NEAR(time, 20 / vx, 1e-4);
  EXPECT_LE(time, 20 / vx + 1e-6) << "the lower end of the last interval";
  EXPECT_EQ(TestTrap(state, 99, 10, &speed, 20, &time), vk::kUndefinedTrap);
  Row(kCrossingTrap).flags &= static_cast<uint16_t>(~kRowLaunched);
  EXPECT_EQ(TestTrap(state, kCrossingTrap, 10, &speed, 20, &time), vk::kUnlaunchedTrap);
}

}  // namespace
}  // namespace vk::engine::testing
