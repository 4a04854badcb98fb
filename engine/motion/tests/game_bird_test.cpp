// Game birds: launched along their paths (the launch's refusals, what it keeps, the throw's
// variation), broken on their own game data, and the fall of a hit bird (its refusals, where it
// starts, how it lands, what it leaves in the row).
#include <cmath>
#include <cstring>
#include <memory>

#include "drawings.h"
#include "flight.h"
#include "game_bird_scene.h"
#include "launch.h"
#include "render_state.h"
#include "shot_fixture.h"
#include "traps.h"

namespace vk::motion {
namespace {

using namespace vk::engine;
using namespace vk::engine::testing;
using motion::testing::GameBird;

constexpr uint32_t kBird = 7;

struct GameBirdTest : ShotFixture {
  GameBird bird;
  uint32_t birdTrap = kBird;  // the trap the helpers below fly

  void SetUp() override {
    ShotFixture::SetUp();
    const TrapDefinition d = motion::testing::GameTrap(birdTrap);
    ASSERT_EQ(DefineTrap(state, &d), 0);
  }
  static LaunchRecord Launch(float sideways = 0, float elevation = 0) {
    LaunchRecord r{};
    r.size = kLaunchRecordLongSize;
    r.head = 1;
    r.sideways = sideways;
    r.elevationVariation = elevation;
    r.shooter[2] = 1.5f;
    r.shooterBack = 180;
    return r;
  }
  uint16_t LaunchBird(LaunchRecord r = Launch()) { return LaunchBird(&r); }
  uint16_t LaunchBird(LaunchRecord* r) { return LaunchGameTrap(state, birdTrap, bird.Header(), &bird.data, r); }
  ClayPosition BirdAt(double t, int segment = 0) {
    ClayPosition at;
    EXPECT_EQ(ClayPositionAtTime(state, Row(birdTrap), static_cast<float>(t), segment, &at), 0) << t;
    return at;
  }
  // A shot at t, its gun led onto where the bird is when the charge arrives, less a miss behind
  // the bird (metres along its path).
  ShotRecord Shoot(double t, double behind) {
    ShotRecord r = Record(static_cast<float>(t), kShotGivenDirection);
    V3 gun = Unit(D(BirdAt(t).position) - Eye());
    for (int i = 0; i < 5; ++i) {
      const double tau = Len(D(BirdAt(t).position) - Eye()) / kMuzzleVelocity;
      const ClayPosition there = BirdAt(t + tau);
      const V3 target = D(there.position) - Unit(D(there.velocity)) * behind;
      gun = Unit(target - (Eye() + gun * kBarrelLength) + V3{0, 0, kG * tau * tau / 2});
    }
    r.gunDirection[0] = static_cast<float>(gun.x);
    r.gunDirection[1] = static_cast<float>(gun.y);
    r.gunDirection[2] = static_cast<float>(gun.z);
    EXPECT_EQ(ShootTrap(state, birdTrap, &r), 0);
    return r;
  }
};

TEST_F(GameBirdTest, LaunchRefusals) {
  LaunchRecord r = Launch();
  GameBird other;
  GameFlightHeader shortHeader = *other.Header();
  shortHeader.size = 100;
  GameFlightHeader versioned = *other.Header();
  versioned.zero = 1;
  GameData shortData = other.data;
  shortData.size = 111;
  struct Case {
    const char* name;
    uint32_t trap;
    const GameFlightHeader* header;
    const GameData* data;
    uint16_t error;
  } cases[] = {
      {"no such trap", 99, other.Header(), &other.data, vk::kUndefinedTrap},
      {"a clay's trap", kCrossingTrap, other.Header(), &other.data, vk::kTrapIsNotAGamePath},
      {"no header", kBird, nullptr, &other.data, vk::kStructureIsIncorrectLength},
      {"no game data", kBird, other.Header(), nullptr, vk::kStructureIsIncorrectLength},
      {"a header of another size", kBird, &shortHeader, &other.data, vk::kStructureIsIncorrectLength},
      {"game data of another size", kBird, other.Header(), &shortData, vk::kStructureIsIncorrectLength},
      {"a header of another version", kBird, &versioned, &other.data, vk::kStructureVersionIsIncorrect},
  };
  for (const Case& c : cases) EXPECT_EQ(LaunchGameTrap(state, c.trap, c.header, c.data, &r), c.error) << c.name;
  EXPECT_EQ(LaunchTrap(state, kBird, &r), vk::kTrapIsAGamePath);
  LaunchRecord wrong = Launch();
  wrong.size = 100;
  EXPECT_EQ(LaunchBird(wrong), vk::kStructureIsIncorrectLength);
  wrong = Launch();
  wrong.head = 3;
  EXPECT_EQ(LaunchBird(wrong), vk::kInvalidHeadNumber);

  // Refused before anything changes: a launched bird stays launched with its data.
  ASSERT_EQ(LaunchBird(), 0);
  Row(kBird).flags |= kRowBusy;
  EXPECT_EQ(LaunchBird(), vk::kTargetFromTrapIsBeingDisplayed);
  Row(kBird).flags &= static_cast<uint16_t>(~kRowBusy);
  bird.data.radius = 0.5f;
  EXPECT_EQ(LaunchBird(wrong), vk::kInvalidHeadNumber);
  EXPECT_TRUE(Row(kBird).flags & kRowLaunched);
  EXPECT_EQ(Row(kBird).game.radius, 0.15f);
  state.env.word &= static_cast<uint16_t>(~kEnvPhysical);
  EXPECT_EQ(LaunchBird(), vk::kEnvironmentNotDefined);
  state.env.word = kEnvComplete;
  EXPECT_TRUE(Row(kBird).flags & kRowLaunched);
}

// Game data and paths that cannot be flown leave the bird unlaunched: a drift without a mass,
// values that are no numbers, a path error.
TEST_F(GameBirdTest, PathsThatCannotBeFlownLeaveTheBirdUnlaunched) {
  struct Case {
    const char* name;
    void (*spoil)(GameBird&);
    uint16_t error;
  } cases[] = {
      {"a drift without a mass", [](GameBird& b) { b.data.driftMass = 0; }, vk::kFlightPathIsImpossible},
      {"a negative drift mass", [](GameBird& b) { b.data.driftMass = -1; }, vk::kFlightPathIsImpossible},
      {"a radius of no number", [](GameBird& b) { b.data.radius = std::nanf(""); }, vk::kFlightPathIsImpossible},
      {"an infinite fall area", [](GameBird& b) { b.data.fallArea = INFINITY; }, vk::kFlightPathIsImpossible},
      {"a point of no number", [](GameBird& b) { b.points[1].position[2] = std::nanf(""); },
       vk::kFlightPathIsImpossible},
      {"one point", [](GameBird& b) { b.header.count = 1; }, vk::kGamePathTooFewPoints},
  };
  for (const Case& c : cases) {
    GameBird spoilt;
    c.spoil(spoilt);
    ASSERT_EQ(LaunchBird(), 0) << c.name;
    LaunchRecord r = Launch();
    EXPECT_EQ(LaunchGameTrap(state, kBird, spoilt.Header(), &spoilt.data, &r), c.error) << c.name;
    EXPECT_FALSE(Row(kBird).flags & kRowLaunched) << c.name;
    EXPECT_EQ(Row(kBird).gameHeader, nullptr) << c.name;
  }
  // So is a launch in a wind of no number, before the path is looked at.
  LaunchRecord windless = Launch();
  windless.windSpeed = std::nanf("");
  EXPECT_EQ(LaunchBird(windless), vk::kWindOrWindshearParametersAreInvalid);
}

TEST_F(GameBirdTest, TheLaunchKeepsItsDataAndFliesThePath) {
  LaunchRecord flown = Launch();
  ASSERT_EQ(LaunchBird(&flown), 0) << state.detailError;
  const TrapState& row = Row(kBird);
  EXPECT_TRUE(row.flags & kRowLaunched);
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit is meant
  EXPECT_EQ(std::memcmp(&row.game, &bird.data, sizeof(GameData)), 0) << "all 112 bytes kept";
  EXPECT_EQ(row.gameHeader, nullptr) << "the caller's header is not kept beyond the call";
  EXPECT_FLOAT_EQ(flown.duration, row.segments[0].endTime);
  EXPECT_NEAR(flown.duration, bird.points[2].leaving, 1e-5);
  EXPECT_GT(flown.duration, 8 / 3.0f) << "the path is longer than the chord";
  EXPECT_EQ(row.laserHead, 0);
  // The points' work fields: placed where they were (no spread, no variation).
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(bird.points[i].placed[k], bird.points[i].position[k]);
  const ClayPosition top = BirdAt(flown.duration / 2);
  EXPECT_NEAR(top.position.x, 0, 1e-2);
  EXPECT_NEAR(top.position.z, 3, 1e-3);
  EXPECT_NEAR(Length(top.velocity), 3, 1e-3);
  EXPECT_EQ(row.P.x, -4);
  EXPECT_EQ(row.T.x, 4) << "the bird does not land: its target point is the last point";
}

// The throw's variation: sideways by the azimuth spread about Z, up by the highest elevation
// change (a climbing start only).
TEST_F(GameBirdTest, TheVariationOfAThrow) {
  TrapDefinition d = motion::testing::GameTrap(kBird);
  d.azimuthSpread = 20;
  d.highest = 10;
  d.lowest = 5;
  ASSERT_EQ(DefineTrap(state, &d), 0);
  ASSERT_EQ(LaunchBird(Launch(0.5f, 0)), 0);
  const double a = 10 * kDegrees;
  // (8, 0, 0) from the start turned right by 10 degrees: towards -y.
  EXPECT_NEAR(bird.points[2].placed[0], -4 + 8 * std::cos(a), 1e-4);
  EXPECT_NEAR(bird.points[2].placed[1], 30 - 8 * std::sin(a), 1e-4);

  ASSERT_EQ(LaunchBird(Launch(0, -1)), 0);  // the start climbs: lowered by 5 degrees
  const double rise = std::atan2(bird.points[1].placed[2] - 2, bird.points[1].placed[0] + 4);
  EXPECT_NEAR(rise, std::atan2(1, 4) - 5 * kDegrees, 1e-3);
}

TEST_F(GameBirdTest, AShotBreaksTheBirdOnItsGameData) {
  ASSERT_EQ(LaunchBird(), 0);
  EXPECT_EQ(Shoot(1.0, 0).broken, 1);
  EXPECT_EQ(Shoot(1.0, 3).broken, 0) << "three metres behind";
  bird.data.breakEnergy = 1e6f;
  ASSERT_EQ(LaunchBird(), 0);
  EXPECT_EQ(Shoot(1.0, 0).broken, 0) << "struck, but too hard a bird";
}

TEST_F(GameBirdTest, FallingBirdRefusals) {
  ASSERT_EQ(LaunchBird(), 0);
  const ShotRecord hit = Shoot(1.0, 0);
  ASSERT_EQ(hit.broken, 1);
  FallingBirdRecord fall{};
  fall.size = sizeof fall;
  FallingBirdRecord wrong = fall;
  wrong.size = 70;
  ShotRecord odd = hit;
  odd.size = 200;
  EXPECT_EQ(FallingBird(state, kBird, &hit, &wrong), vk::kStructureIsIncorrectLength);
  EXPECT_EQ(FallingBird(state, kBird, &odd, &fall), vk::kStructureIsIncorrectLength);
  EXPECT_EQ(FallingBird(state, kBird, nullptr, &fall), vk::kStructureIsIncorrectLength);
  EXPECT_EQ(FallingBird(state, 99, &hit, &fall), vk::kUndefinedTrap);
  EXPECT_EQ(FallingBird(state, kCrossingTrap, &hit, &fall), vk::kTrapIsNotAGamePath);
  state.env.word &= static_cast<uint16_t>(~kEnvShooter);
  EXPECT_EQ(FallingBird(state, kBird, &hit, &fall), vk::kEnvironmentNotDefined);
  state.env.word = kEnvComplete;

  ShotRecord missed = Shoot(1.0, 3);
  ASSERT_EQ(missed.broken, 0);
  EXPECT_EQ(FallingBird(state, kBird, &missed, &fall), vk::kShotIsAMiss);
  ShotRecord unjudged = hit;
  unjudged.options &= static_cast<uint16_t>(~kShotResultValid);
  EXPECT_EQ(FallingBird(state, kBird, &unjudged, &fall), vk::kUndefinedShot);
  EXPECT_EQ(fall.shotTime, 0) << "nothing written";

  bird.data.options = kGameDrift;  // drifting, but not falling
  ASSERT_EQ(LaunchBird(), 0);
  EXPECT_EQ(FallingBird(state, kBird, &hit, &fall), vk::kGameDataHasNoFall);
}

// A hit bird falls from where the charge reaches it: the fall starts at shot time + flight time
// and, in air this thin, is a parabola to the ground.
TEST_F(GameBirdTest, TheFallOfAHitBird) {
  ASSERT_EQ(LaunchBird(), 0);
  const ShotRecord hit = Shoot(1.0, 0);
  ASSERT_EQ(hit.broken, 1);
  FallingBirdRecord fall{};
  fall.size = sizeof fall;
  ASSERT_EQ(FallingBird(state, kBird, &hit, &fall), 0);
  const TrapState& row = Row(kBird);
  EXPECT_TRUE(row.flags & kRowFallingBird);
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit is meant
  EXPECT_EQ(std::memcmp(&fall, &row.fall, sizeof fall), 0) << "the record is the row's block";
  EXPECT_EQ(fall.size, 72);
  EXPECT_EQ(fall.shotTime, 1.0f);
  EXPECT_FLOAT_EQ(fall.startTime, 1.0f + hit.flightTime);
  const ClayPosition start = BirdAt(fall.startTime);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(fall.start[k], (&start.position.x)[k]);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(fall.startVelocity[k], (&start.velocity.x)[k]);
  EXPECT_EQ(row.segments[1].steps, 100u);

  const double z0 = fall.start[2], vz = fall.startVelocity[2];
  const double landing = (vz + std::sqrt(vz * vz + 2 * kG * z0)) / kG;
  EXPECT_NEAR(fall.landingTime, landing, 2e-4);
  EXPECT_NEAR(fall.landing[2], 0, 1e-3) << "the last evaluation of the landing's search";
  EXPECT_NEAR(fall.landing[0], fall.start[0] + fall.startVelocity[0] * landing, 2e-3);
  EXPECT_NEAR(fall.landingVelocity[2], vz - kG * landing, 3e-3);
  const double across = std::hypot(fall.landingVelocity[0], fall.landingVelocity[1]);
  EXPECT_GT(fall.landingTilt, 0);
  EXPECT_NEAR(fall.landingTilt, std::atan2(-fall.landingVelocity[2], across) / kDegrees, 1e-3);
  EXPECT_NEAR(fall.landingBearing, -90, 0.5) << "moving towards +x: minus a bearing of 90";

  // The fall as the position queries see it (segment 1, from the fall's start).
  const ClayPosition middle = BirdAt(landing / 2, 1);
  EXPECT_NEAR(middle.position.z, z0 + vz * landing / 2 - kG * landing * landing / 8, 2e-3);
  EXPECT_TRUE(BirdAt(landing + 1, 1).ended);
}

TEST_F(GameBirdTest, WithoutARecordTheFlagIsOnlyCleared) {
  ASSERT_EQ(LaunchBird(), 0);
  const ShotRecord hit = Shoot(1.0, 0);
  FallingBirdRecord fall{};
  fall.size = sizeof fall;
  ASSERT_EQ(FallingBird(state, kBird, &hit, &fall), 0);
  const uint32_t samples = Row(kBird).segments[1].count;
  EXPECT_EQ(FallingBird(state, kBird, nullptr, nullptr), 0);
  EXPECT_FALSE(Row(kBird).flags & kRowFallingBird);
  EXPECT_EQ(Row(kBird).segments[1].count, samples) << "nothing else changes";
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit is meant
  EXPECT_EQ(std::memcmp(&fall, &Row(kBird).fall, sizeof fall), 0);
  // A new launch forgets the fall too.
  ASSERT_EQ(FallingBird(state, kBird, &hit, &fall), 0);
  ASSERT_EQ(LaunchBird(), 0);
  EXPECT_FALSE(Row(kBird).flags & kRowFallingBird);
}

// A bird whose fall a head already flies keeps it: 230, and its flag stays. A bird still in its
// main flight on the unit gets its fall.
TEST_F(GameBirdTest, AFallTheSimulatorFliesIsKept) {
  ASSERT_EQ(LaunchBird(), 0);
  const ShotRecord hit = Shoot(1.0, 0);
  FallingBirdRecord fall{};
  fall.size = sizeof fall;
  Row(kBird).flags |= kRowBusy;
  ASSERT_EQ(FallingBird(state, kBird, &hit, &fall), 0) << "in its main flight";
  state.motion[1].fallingTrap = static_cast<int32_t>(kBird);
  FallingBirdRecord again{};
  again.size = sizeof again;
  EXPECT_EQ(FallingBird(state, kBird, &hit, &again), vk::kSimulatorFliesTheFall);
  EXPECT_TRUE(Row(kBird).flags & kRowFallingBird);
  EXPECT_EQ(again.shotTime, 0);
  Row(kBird).flags &= static_cast<uint16_t>(~kRowBusy);  // the flight over
  EXPECT_EQ(FallingBird(state, kBird, &hit, &again), 0);
}

// The fall VKFallingBird computed is what VKDrawClay draws with 0x100: a line from where the
// bird was hit, along its fall, to where it lands; the main flight's drawing stays apart.
TEST_F(GameBirdTest, TheComputedFallIsDrawn) {
  ASSERT_EQ(LaunchBird(), 0);
  const ShotRecord hit = Shoot(1.0, 0);
  FallingBirdRecord fall{};
  fall.size = sizeof fall;
  ASSERT_EQ(FallingBird(state, kBird, &hit, &fall), 0);
  state.render = std::make_shared<RenderState>();
  state.world.palette.resize(6);
  state.world.palette[5].defined = 1;
  DrawClayRecord d{};
  d.size = sizeof d;
  d.parts = kDrawLine | kDrawFallingBird;
  d.points = 50;
  d.lineColour = 5;
  d.end = 1;
  ASSERT_EQ(DrawClay(state, kBird, &d), 0);
  EXPECT_EQ(static_cast<uint32_t>(Row(kBird).segments[1].sceneObject), d.object);
  EXPECT_EQ(Row(kBird).segments[0].sceneObject, 0);
  const SceneObject* line = nullptr;
  for (const SceneObject& o : state.world.store.objects)
    if (o.objectNumber == d.object) line = &o;
  ASSERT_NE(line, nullptr);
  const Vec3* v = state.world.store.vertices.data() + line->firstVertex;
  ASSERT_GE(line->vertexCount, static_cast<uint32_t>(fall.landingTime * 50));
  const Vec3 first = v[0], last = v[line->vertexCount - 1];
  EXPECT_LT(Length(first - FromArray(fall.start)), 1e-3f);
  EXPECT_LT(Length(last - FromArray(fall.landing)), 3e-3f);
  // Every point between lies on the fall as the position queries give it.
  const ClayPosition middle = BirdAt(fall.landingTime / 2, 1);
  bool passes = false;
  for (uint32_t i = 0; i < line->vertexCount; ++i) passes = passes || Length(v[i] - middle.position) < 0.05f;
  EXPECT_TRUE(passes);
}

// Trap numbers start at 0: a bird of trap 0 that the unit flies, neither head flying a fall, gets
// its fall; one whose fall a head flies keeps it.
struct GameBirdOfTrap0 : GameBirdTest {
  void SetUp() override {
    birdTrap = 0;
    GameBirdTest::SetUp();
  }
};

TEST_F(GameBirdOfTrap0, ItsFallIsComputedWhileNoHeadFliesIt) {
  ASSERT_EQ(LaunchBird(), 0);
  const ShotRecord hit = Shoot(1.0, 0);
  FallingBirdRecord fall{};
  fall.size = sizeof fall;
  Row(0).flags |= kRowBusy;
  EXPECT_EQ(FallingBird(state, 0, &hit, &fall), 0) << "in its main flight";
  EXPECT_TRUE(Row(0).flags & kRowFallingBird);
  state.motion[0].fallingTrap = 0;
  FallingBirdRecord again{};
  again.size = sizeof again;
  EXPECT_EQ(FallingBird(state, 0, &hit, &again), vk::kSimulatorFliesTheFall);
}

}  // namespace
}  // namespace vk::motion
