// Launching targets: the wind and roughness of a throw, its variation, the head that shows it,
// the refusals; star targets broken through.
#include "launch.h"

#include <cmath>

#include "flight.h"
#include "shot_fixture.h"
#include "traps.h"

namespace vk::motion {
namespace {

using namespace vk::engine;
using namespace vk::engine::testing;

constexpr uint32_t kAngleTrap = 5;
// Defined without kTrapAngle, so the two shared fields hold a measuring distance and a height. No
// test calibrates this trap, and launching it is refused with error 3.
constexpr uint32_t kMeasuredTrap = 6;

struct LaunchTest : ShotFixture {
  void SetUp() override {
    ShotFixture::SetUp();
    // Thrown north from the origin at 25 m/s, 15 degrees up (10 to 20), 8 degrees either side.
    TrapDefinition d{};
    d.size = 70;
    d.trap = kAngleTrap;
    d.target[1] = 50;
    d.speedOrMeasuringDistance = 25;
    d.elevationOrMeasuredHeight = 15;
    d.lowest = 10;
    d.highest = 20;
    d.azimuthSpread = 8;
    d.flags = kTrapAngle;
    ASSERT_EQ(DefineTrap(state, &d), 0);
    TrapDefinition measured = d;
    measured.trap = kMeasuredTrap;
    measured.speedOrMeasuringDistance = 20;
    measured.elevationOrMeasuredHeight = 3;
    measured.flags = 0;
    ASSERT_EQ(DefineTrap(state, &measured), 0);
  }
  // The variations run from -1 to 1: sideways 1 is the full 8 degrees, elevation -1 the lowest
  // angle. Fields not set stay zero, so the default throw has no wind.
  static LaunchRecord Record(float sideways = 0, float elevation = 0) {
    LaunchRecord r{};
    r.size = kLaunchRecordSize;
    r.clay = StandardClay();
    r.sideways = sideways;
    r.elevationVariation = elevation;
    r.head = 1;
    return r;
  }
  // Elevation and bearing (degrees) of the first velocity of the launched flight.
  void LaunchDirection(double* elevation, double* bearing) {
    // Needs a launched kAngleTrap, whose row holds a first segment. Bearings run from +Y towards
    // +X, hence atan2(vx, vy): due north is 0, right is positive.
    const FlightSample& s = Row(kAngleTrap).segments[0].samples[0];
    *elevation = std::atan2(s.vz, std::hypot(s.vx, s.vy)) / kDegrees;
    *bearing = std::atan2(s.vx, s.vy) / kDegrees;
  }
};

// Between whole classes the length is interpolated logarithmically: class 0.5 gives the geometric
// mean of 0.0002 and 0.03, which is 0.0002 * sqrt(150) = 0.00245.
TEST(Roughness, LengthOfEachClass) {
  struct Case {
    float roughnessClass, length;
  } cases[] = {{0, 0.0002f}, {1, 0.03f}, {2, 0.1f}, {3, 0.3333f}, {0.5f, 0.0002f * std::sqrt(150.0f)}};
  for (const Case& c : cases)
    EXPECT_NEAR(RoughnessLength(c.roughnessClass), c.length, c.length * 0.01) << c.roughnessClass;
}

// An elevation variation of 0.5 goes half the way from 15 to the highest angle, 20, giving 17.5; a
// sideways -0.5 gives half the spread of 8 to the left, -4.
TEST_F(LaunchTest, TheVariationOfAThrow) {
  struct Case {
    float sideways, elevation;
    double expectElevation, expectBearing;
  } cases[] = {
      {0, 0, 15, 0},       {0, -1, 10, 0}, {0, 1, 20, 0},      {0, 0.5f, 17.5, 0},
      {0, -0.5f, 12.5, 0}, {1, 0, 15, 8},  {-0.5f, 0, 15, -4},
  };
  for (const Case& c : cases) {
    LaunchRecord r = Record(c.sideways, c.elevation);
    ASSERT_EQ(LaunchTrap(state, kAngleTrap, &r), 0);
    double elevation, bearing;
    LaunchDirection(&elevation, &bearing);
    EXPECT_NEAR(elevation, c.expectElevation, 1e-3) << c.elevation;
    EXPECT_NEAR(bearing, c.expectBearing, 1e-3) << c.sideways;
    EXPECT_EQ(r.duration, Row(kAngleTrap).segments[0].endTime);
    // From the ground in (almost) no air: back down after 2 v sin(e) / g.
    EXPECT_NEAR(r.duration, 2 * 25 * std::sin(c.expectElevation * kDegrees) / kG, 2e-3);
    EXPECT_TRUE(Row(kAngleTrap).flags & kRowLaunched);
  }
}

// The direction is where the wind comes from, clockwise from north, so the vector is -speed *
// (sin, cos): 180 degrees at 3 m/s gives (0, 3). A reference height or speed of zero sets the
// roughness to 0, which stands for a uniform wind.
TEST_F(LaunchTest, WindAndRoughness) {
  struct Case {
    float direction, speed, height, roughnessClass;
    float windX, windY, roughness;
  } cases[] = {
      {90, 5, 10, 1, -5, 0, 0.03f},  // from +X blows towards -X
      {0, 4, 10, 2, 0, -4, 0.1f},    // from the north
      {180, 3, 0, 2, 0, 3, 0},       // no reference height: a uniform wind
      {270, 0, 10, 3, 0, 0, 0},      // no wind: uniform whatever the roughness
  };
  for (const Case& c : cases) {
    LaunchRecord r = Record();
    r.windDirection = c.direction;
    r.windSpeed = c.speed;
    r.windHeight = c.height;
    r.roughness = c.roughnessClass;
    ASSERT_EQ(LaunchTrap(state, kAngleTrap, &r), 0);
    const ClayModel& m = Row(kAngleTrap).model;
    EXPECT_NEAR(m.windInput[0], c.windX, 1e-5) << c.direction;
    EXPECT_NEAR(m.windInput[1], c.windY, 1e-5) << c.direction;
    EXPECT_NEAR(m.roughness, c.roughness, c.roughness * 0.01 + 1e-9);
    // The normaliser is ln(height / roughness), which needs a roughness above zero; for 10 m over
    // 0.03 m it is ln 333 = 5.81.
    if (c.roughness > 0) {
      EXPECT_NEAR(m.profileNormaliser, std::log(c.height / c.roughness), 1e-3);
    }
  }
}

// With both heads present, numbers 0 and 1 mean the first and 2 the second, and a swapped room
// exchanges them. With a single head present that one is taken, so head 3 is accepted there.
TEST_F(LaunchTest, TheHeadThatShowsTheTarget) {
  struct Case {
    bool present[2];
    int16_t swapped;
    uint16_t head;
    uint16_t error;
    int index;
  } cases[] = {
      {{true, true}, 0, 0, 0, 0},   {{true, true}, 0, 1, 0, 0},
      {{true, true}, 0, 2, 0, 1},   {{true, true}, 0, 3, vk::kInvalidHeadNumber, -1},
      {{true, true}, 1, 1, 0, 1},   {{true, true}, 1, 2, 0, 0},
      {{false, true}, 0, 3, 0, 1},  {{true, false}, 1, 2, 0, 0},
      {{false, false}, 0, 2, 0, 1},
  };
  for (const Case& c : cases) {
    state.link.headPresent[0] = c.present[0];
    state.link.headPresent[1] = c.present[1];
    state.env.room.headsSwapped = c.swapped;
    // 7 is no head index, so a launch that fails to set either field is caught, and so is a
    // refused one that sets laserHead; a value left by the previous case cannot pass.
    Row(kAngleTrap).laserHead = Row(kAngleTrap).motionHead = 7;
    LaunchRecord r = Record();
    r.head = c.head;
    EXPECT_EQ(LaunchTrap(state, kAngleTrap, &r), c.error) << c.head;
    if (c.error == 0) {
      EXPECT_EQ(Row(kAngleTrap).laserHead, c.index) << c.head;
      EXPECT_EQ(Row(kAngleTrap).motionHead, c.index) << c.head;
    } else {
      EXPECT_EQ(Row(kAngleTrap).laserHead, 7) << "a refused launch changes nothing";
    }
  }
}

// The record and row checks change nothing; errors of the throw itself leave the trap unlaunched.
TEST_F(LaunchTest, Refusals) {
  // Each case launches kAngleTrap, then changes the record or the state and launches again. The
  // field trap names the target of that second launch, while stillLaunched is about kAngleTrap in
  // every case.
  struct Case {
    const char* name;
    uint32_t trap;
    void (*change)(LaunchRecord&, EngineState&);
    uint16_t error;
    bool stillLaunched;
  } cases[] = {
      {"short record", kAngleTrap, [](LaunchRecord& r, EngineState&) { r.size = 105; }, 36, true},
      {"undefined trap", 99, [](LaunchRecord&, EngineState&) {}, 2, true},
      {"played by the unit", kAngleTrap, [](LaunchRecord&, EngineState& s) { s.traps[kAngleTrap].flags |= kRowBusy; },
       62, true},
      {"no physical constants", kAngleTrap, [](LaunchRecord&, EngineState& s) { s.env.word &= ~kEnvPhysical; }, 1,
       true},
      {"not calibrated", kMeasuredTrap, [](LaunchRecord&, EngineState&) {}, 3, true},
      {"head 3", kAngleTrap, [](LaunchRecord& r, EngineState&) { r.head = 3; }, 61, true},
      {"negative wind height", kAngleTrap, [](LaunchRecord& r, EngineState&) { r.windHeight = -1; }, 81, false},
      {"negative roughness", kAngleTrap, [](LaunchRecord& r, EngineState&) { r.roughness = -0.5f; }, 81, false},
      {"wind speed not a number", kAngleTrap, [](LaunchRecord& r, EngineState&) { r.windSpeed = std::nanf(""); }, 81,
       false},
      {"clay without mass", kAngleTrap, [](LaunchRecord& r, EngineState&) { r.clay.mass = 0; }, 179, false},
      {"variation not a number", kAngleTrap, [](LaunchRecord& r, EngineState&) { r.sideways = std::nanf(""); }, 6,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineState& s = state;
    LaunchRecord first = Record();
    ASSERT_EQ(LaunchTrap(s, kAngleTrap, &first), 0);
    const float end = Row(kAngleTrap).segments[0].endTime;
    const uint16_t word = s.env.word;
    LaunchRecord r = Record();
    // Applied only after the first launch: a change to the state, such as the busy flag, would
    // refuse that one too and end the test at its ASSERT.
    c.change(r, s);
    EXPECT_EQ(LaunchTrap(s, c.trap, &r), c.error);
    EXPECT_EQ((Row(kAngleTrap).flags & kRowLaunched) != 0, c.stillLaunched);
    if (c.stillLaunched) {
      EXPECT_EQ(Row(kAngleTrap).segments[0].endTime, end);
    }
    // The state outlives the case, so what a change touched is put back by hand; a new case that
    // alters another field of the state must be undone here too.
    s.env.word = word;
    Row(kAngleTrap).flags &= static_cast<uint16_t>(~kRowBusy);
  }
}

TEST_F(LaunchTest, APointTargetFacesTheShooterAndTheLongFormSetsTheView) {
  LaunchRecord r = Record();
  r.size = kLaunchRecordLongSize;
  r.shooter[0] = 3;
  r.shooter[1] = -4;
  r.shooter[2] = 1.5f;
  r.shooterBack = 180;
  // A value the launch must overwrite: a still target reports a duration of 0, which a record left
  // at zero would show without being written.
  r.duration = 99;
  ASSERT_EQ(LaunchTrap(state, kStillTrap, &r), 0);
  EXPECT_EQ(r.duration, 0.0f);
  const TrapState& row = Row(kStillTrap);
  EXPECT_NEAR(row.view.position.x, 3, 1e-6);
  EXPECT_NEAR(row.view.position.y, -4, 1e-6);
  // The still clay stands at (0, 30, 1.5): its face turns to (3, -4, 1.5).
  V3 expected = Unit(V3{3, -34, 0});
  EXPECT_NEAR(row.model.axis.x, expected.x, 1e-5);
  EXPECT_NEAR(row.model.axis.y, expected.y, 1e-5);
  EXPECT_NEAR(row.model.axis.z, 0, 1e-5);
}

// A star of 9 sectors of 40 degrees and 5 rings of 0.1 m, 30 m ahead of the eye, facing it: the
// shot's clay-at-impact lies on the star, m across (to the right) and o up from its centre.
struct StarTest : LaunchTest {
  void SetUp() override {
    LaunchTest::SetUp();
    StarTarget s;
    s.centre = {0, 30, 1.5f};
    s.normal = {0, -1, 0};
    s.across = {1, 0, 0};
    s.sectors = 9;
    s.rings = 5;
    s.sectorAngle = static_cast<float>(40 * kDegrees);
    s.ringWidth = 0.1f;
    s.defined = 1;
    // Entry 1 stays undefined and 40 lies beyond the end: the two ways in which the refusals below
    // ask for a star that is not there.
    state.world.stars.resize(4);
    state.world.stars[2] = s;
    s.sectors = 8;
    s.sectorAngle = static_cast<float>(45 * kDegrees);
    state.world.stars[3] = s;
  }
  // Writes a held shot straight into the row instead of computing one. The y of 30 keeps the
  // impact in the star's plane; broken = false makes the shot a miss.
  void Hit(float m, float o, bool broken = true) {
    TrapState& row = Row(kStillTrap);
    row.flags |= kRowShotHeld;
    row.shot.lastShot.broken = broken ? 1 : 0;
    row.shot.lastShot.clayAtImpact[0] = m;
    row.shot.lastShot.clayAtImpact[1] = 30;
    row.shot.lastShot.clayAtImpact[2] = 1.5f + o;
    row.shot.fallingAtImpact = true;
  }
};

TEST_F(StarTest, SectorAndRing) {
  // The ring step along a sector's centre line is J = 0.1 cos 20 = 0.094.
  struct Case {
    uint32_t star;
    float m, o;
    // Sector 5 is centred on straight up and the numbers grow to the right. At 30 degrees to the
    // right, 5.5 + 30 / 40 = 6.25 gives sector 6; the distance along its centre line is 0.15 cos
    // 10 = 0.148, between J and 2J, so ring 2. Zero means outside, and a sector can be given
    // although the ring is 0.
    uint16_t sector, ring;
  } cases[] = {
      {2, 0, 0, 5, 1},      // the centre
      {2, 0, 0.15f, 5, 2},  // straight up: J < 0.15 <= 2J
      {2, 0, 0.6f, 5, 0},   // beyond the last ring (5J = 0.47)
      {2, 0.2f, 0, 7, 3},   // right: 5 + 90/40 + 0.5; p = 0.2 sin 80
      {2, -0.2f, 0, 3, 3},  // left, the mirror image
      {2, 0, -0.2f, 0, 0},  // straight down: sector 10 of 9
      {2, static_cast<float>(0.15 * std::sin(30 * kDegrees)), static_cast<float>(0.15 * std::cos(30 * kDegrees)), 6, 2},
      {3, 0, 0.05f, 5, 1},  // 8 sectors: straight up lies in sector 5
  };
  for (const Case& c : cases) {
    Hit(c.m, c.o);
    // No case expects a 9, so a field that Star leaves unwritten shows, even where 0 is the
    // answer.
    StarResult r{9, 9, 9};
    ASSERT_EQ(Star(state, kStillTrap, c.star, &r), 0) << c.m << " " << c.o;
    EXPECT_EQ(r.sector, c.sector) << c.m << " " << c.o;
    EXPECT_EQ(r.ring, c.ring) << c.m << " " << c.o;
    EXPECT_EQ(r.fallingAtImpact, 1);
  }
}

TEST_F(StarTest, Refusals) {
  Hit(0, 0);
  StarResult r{};
  EXPECT_EQ(Star(state, 99, 2, &r), vk::kUndefinedTrap);
  EXPECT_EQ(Star(state, kStillTrap, 1, &r), vk::kUndefinedStarShootTarget);
  EXPECT_EQ(Star(state, kStillTrap, 40, &r), vk::kUndefinedStarShootTarget);
  Hit(0, 0, false);
  EXPECT_EQ(Star(state, kStillTrap, 2, &r), vk::kShotIsAMiss);
  // The shot is still marked as a miss here, so the absent shot must be reported first; in the
  // next step the undefined room in turn comes before the shot.
  Row(kStillTrap).flags &= static_cast<uint16_t>(~kRowShotHeld);
  EXPECT_EQ(Star(state, kStillTrap, 2, &r), vk::kUndefinedShot);
  state.env.word &= ~kEnvRoom;
  EXPECT_EQ(Star(state, kStillTrap, 2, &r), vk::kEnvironmentNotDefined);
}

}  // namespace
}  // namespace vk::motion
