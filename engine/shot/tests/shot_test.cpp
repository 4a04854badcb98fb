#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "scene_faces.h"
#include "shot_fixture.h"

using namespace vk::engine;
using namespace vk::engine::testing;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

void SetGun(ShotRecord& r, V3 gun) {
  r.gunDirection[0] = static_cast<float>(gun.x);
  r.gunDirection[1] = static_cast<float>(gun.y);
  r.gunDirection[2] = static_cast<float>(gun.z);
}

// Shots at known clays: where the pattern went is set by the gun direction, worked out here
// from the clay's and the charge's parabolas; hit or miss, the miss's direction and its sizes
// follow from that geometry.
TEST_F(ShotFixture, ShotsAtKnownClays) {
  enum Side { kOn, kAbove, kBelow, kRight, kAhead, kBehind };
  struct Case {
    const char* name;
    uint32_t trap;
    float time;
    Side side;
    double distance;  // from the clay, or relative to the pattern radius (edge cases)
    bool relativeToEdge;
    int inPattern;  // expected; -1: not checked
    int broken;
    int leadSign, lineSign;  // expected signs of lead and line (0: about zero)
  } cases[] = {
      {"dead on, still clay", kStillTrap, 1.0f, kOn, 0, false, 1, 1, 0, 0},
      {"just inside the pattern's edge", kStillTrap, 1.0f, kRight, -0.02, true, 1, -1, 1, 0},
      {"just outside the pattern's edge", kStillTrap, 1.0f, kRight, 0.02, true, 0, 0, 1, 0},
      {"high", kStillTrap, 1.0f, kAbove, 0.3, false, 1, -1, 0, 1},
      {"low and out", kStillTrap, 1.0f, kBelow, 0.8, false, 0, 0, 0, -1},
      {"dead on, crossing clay", kCrossingTrap, 0.6f, kOn, 0, false, 1, 1, 0, 0},
      {"in front of the crossing clay", kCrossingTrap, 0.6f, kAhead, 0.6, false, 0, 0, 1, 0},
      {"behind it", kCrossingTrap, 0.6f, kBehind, 0.6, false, 0, 0, -1, 0},
      {"just behind, inside", kCrossingTrap, 0.9f, kBehind, 0.15, false, 1, -1, -1, 0},
      {"above the crossing clay near its top", kCrossingTrap, 0.45f, kAbove, 0.5, false, 0, 0, 0, 1},
      {"below it", kCrossingTrap, 0.45f, kBelow, 0.5, false, 0, 0, 0, -1},
      {"above it as it drops (lead measured along its fall)", kCrossingTrap, 0.9f, kAbove, 0.5, false, 0, 0, -1, 1},
  };
  for (const Case& c : cases) {
    V3 clay = ClayAt(c.trap, c.time);
    V3 motion = c.trap == kStillTrap ? V3{1, 0, 0} : Unit(ClayVelocity(c.trap, c.time + 0.08));
    V3 toward;
    switch (c.side) {
      case kOn:
        toward = {};
        break;
      case kAbove:
        toward = {0, 0, 1};
        break;
      case kBelow:
        toward = {0, 0, -1};
        break;
      case kRight:
        toward = {1, 0, 0};
        break;
      case kAhead:
        toward = motion;
        break;
      case kBehind:
        toward = motion * -1;
        break;
    }
    double distance = c.distance;
    if (c.relativeToEdge) {
      // The pattern radius depends on how far the charge flew: settle both together.
      distance = 0.4;
      for (int i = 0; i < 20; ++i)
        distance = Work(c.trap, c.time, AimBeside(c.trap, c.time, toward, distance)).radius + c.distance;
    }
    V3 gun = AimBeside(c.trap, c.time, toward, distance);
    Expected e = Work(c.trap, c.time, gun);
    ShotRecord r = Record(c.time, kShotGivenDirection);
    SetGun(r, gun);
    ASSERT_EQ(EvaluateShot(state, Row(c.trap), &r), 0) << c.name;
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(r.options & kShotResultValid);
    EXPECT_NEAR(r.flightTime, e.tau, 1e-4);
    // The search settles the flight time to about a ten-thousandth of a second; the charge
    // covers 4 cm in that time, along its path.
    EXPECT_NEAR(Len(D(r.patternCentre) - e.centre), 0, 0.05);
    EXPECT_NEAR(Len(D(r.clayAtTrigger) - clay), 0, 1e-3);
    EXPECT_NEAR(Len(D(r.clayAtImpact) - e.clay), 0, 2e-3);
    EXPECT_NEAR(r.patternOffset, e.offset, 2e-3);
    if (!c.relativeToEdge) {
      EXPECT_NEAR(r.patternOffset, distance * (c.side == kOn ? 0 : 1), 0.01);
    }
    EXPECT_NEAR(r.patternRadius, e.radius, 1e-3);
    EXPECT_NEAR(r.rangeAtImpact, e.range, 2e-3);
    EXPECT_NEAR(r.rangeAtTrigger, Len(Eye() - clay), 1e-3);
    if (c.inPattern >= 0) {
      EXPECT_EQ(r.inPattern, c.inPattern);
    }
    if (c.broken >= 0) {
      EXPECT_EQ(r.broken, c.broken);
    }
    EXPECT_EQ(r.obscured, 0);
    // The miss: the pattern centre's angle off the line of sight, and its chord at the range.
    double miss = std::atan(std::hypot(e.x, e.y));
    EXPECT_NEAR(r.missAngle, miss / kDegrees, 5e-3);
    EXPECT_NEAR(r.missDistance, 2 * std::sin(miss / 2) * e.range, 3e-3);
    // Lead along the clay's apparent motion (to the right for both clays here), line across it.
    double mx = 1, my = 0;
    if (c.trap == kCrossingTrap) {
      V3 back = Unit(Eye() - e.clay);
      V3 right = Unit(Cross3({0, 0, 1}, back)), up = Cross3(back, right);
      V3 ahead = e.clay + Unit(ClayVelocity(c.trap, c.time + e.tau));
      double depth = Dot3(back, Eye() - ahead);
      mx = Dot3(right, ahead - Eye()) / depth;
      my = Dot3(up, ahead - Eye()) / depth;
      double n = std::hypot(mx, my);
      mx /= n;
      my /= n;
      EXPECT_NEAR(r.motion[0], mx, 1e-4);
      EXPECT_NEAR(r.motion[1], my, 1e-4);
    } else {
      EXPECT_EQ(r.motion[0], 1.0f);
      EXPECT_EQ(r.motion[1], 0.0f);
    }
    EXPECT_EQ(r.motionClass, 0);
    double lead = std::atan(mx * e.x + my * e.y), line = std::atan(mx * e.y - my * e.x);
    EXPECT_NEAR(r.leadAngle, lead / kDegrees, 5e-3);
    EXPECT_NEAR(r.lineAngle, line / kDegrees, 5e-3);
    EXPECT_NEAR(r.leadDistance, 2 * std::sin(lead / 2) * e.range, 3e-3);
    EXPECT_NEAR(r.lineDistance, 2 * std::sin(line / 2) * e.range, 3e-3);
    auto sign = [](double v) { return std::fabs(v) < 0.05 ? 0 : (v > 0 ? 1 : -1); };
    EXPECT_EQ(sign(r.leadDistance), c.leadSign);
    EXPECT_EQ(sign(r.lineDistance), c.lineSign);
    if (c.side != kOn) {
      EXPECT_NEAR(std::hypot(r.leadDistance, r.lineDistance), distance, 0.12 * distance);
    }
    // The trap keeps the shot.
    EXPECT_TRUE(Row(c.trap).flags & kRowShotHeld);
    EXPECT_EQ(std::memcmp(&Row(c.trap).shot.lastShot, &r, 208), 0);
  }
}

// The break: the pellets expected on the clay's face and edge as the charge meets it, their
// energy against the clay's break energy.
TEST_F(ShotFixture, BreakFollowsStrikesAndEnergy) {
  struct Case {
    uint32_t trap;
    float time;
    double distance;
    float energyFactor;
  } cases[] = {{kStillTrap, 1, 0, 1},          {kStillTrap, 1, 0.05, 1},       {kStillTrap, 1, 0.3, 1},
               {kCrossingTrap, 0.6f, 0, 1},    {kCrossingTrap, 0.6f, 0.25, 1}, {kStillTrap, 1, 0, 0.05f},
               {kCrossingTrap, 0.6f, 0, 0.01f}};
  for (const Case& c : cases) {
    V3 gun = AimBeside(c.trap, c.time, {1, 0, 0.3}, c.distance);
    Expected e = Work(c.trap, c.time, gun);
    ShotRecord r = Record(c.time, kShotGivenDirection);
    r.strikeEnergyFactor = c.energyFactor;
    SetGun(r, gun);
    ASSERT_EQ(EvaluateShot(state, Row(c.trap), &r), 0);
    // Disc axis: vertical for the still clay; the launch tilts the crossing one back by 15 degrees.
    V3 axis = c.trap == kStillTrap ? V3{0, 0, 1} : V3{-std::sin(15 * kDegrees), 0, std::cos(15 * kDegrees)};
    double cosine = std::fabs(Dot3(Unit(e.velocity), axis));
    ClayParameters clay = StandardClay();
    double area = cosine * clay.faceArea + std::sqrt(1 - cosine * cosine) * clay.edgeArea;
    double R = e.radius, k = 0.5, m = e.offset;
    if (m / R > k) area *= (1 - m / R) / (1 - k);
    double pattern = 3.14159265358979 * R * R * (k * k + k + 1) / 3;
    double strikes = 300 * std::min(1.0, area / pattern);
    double closing = Len(e.velocity) - Dot3(ClayVelocity(c.trap, c.time + e.tau), Unit(e.velocity));
    double energy = strikes * 0.028 * closing * closing * c.energyFactor / (2 * 300);
    double threshold = clay.edgeOnBreakEnergy + (clay.faceOnBreakEnergy - clay.edgeOnBreakEnergy) * cosine;
    EXPECT_EQ(r.inPattern, 1);
    EXPECT_NEAR(r.faceFactor, cosine, 1e-4);
    EXPECT_NEAR(r.strikes, strikes, 1e-3 * strikes + 1e-4) << c.distance;
    EXPECT_LE(r.strikes, 300.0f);
    ASSERT_GT(std::fabs(energy - threshold), 0.02 * threshold) << "a case too close to call";
    EXPECT_EQ(r.broken, energy >= threshold ? 1 : 0) << c.distance << " " << c.energyFactor;
    // The clay's and the charge's orientations.
    EXPECT_NEAR(r.clayTilt, -std::acos(axis.z) / kDegrees, 1e-3);
    V3 u = Unit(e.velocity);
    EXPECT_NEAR(r.shotTilt, -std::acos(u.z) / kDegrees, 1e-3);
    EXPECT_NEAR(r.shotHeading, -std::asin(u.x / std::hypot(u.x, u.y)) / kDegrees, 1e-3);
  }
}

// The aim-at-clay option (spot x of -1) aims from the eye straight at the clay at the trigger,
// and counts a clay in the pattern square to the charge. Aimed where it was, the crossing clay
// has moved out of the pattern by the time the charge arrives: the face factor is not written.
TEST_F(ShotFixture, NoSpotAimsAtTheClay) {
  for (uint32_t trap : {kStillTrap, kCrossingTrap}) {
    ShotRecord r = Record(0.7f, 0);
    r.spotX = -1;
    r.spotY = 123;
    r.faceFactor = 7;
    ASSERT_EQ(EvaluateShot(state, Row(trap), &r), 0);
    EXPECT_TRUE(r.options & kShotAimAtClay);
    V3 gun = Unit(ClayAt(trap, 0.7) - Eye());
    EXPECT_NEAR(Len(D(r.gunDirection) - gun), 0, 1e-5);
    Expected e = Work(trap, 0.7, gun);
    EXPECT_NEAR(r.patternOffset, e.offset, 2e-3);
    EXPECT_NEAR(r.flightTime, e.tau, 1e-4);
    EXPECT_EQ(r.inPattern, trap == kStillTrap ? 1 : 0);
    EXPECT_EQ(r.faceFactor, trap == kStillTrap ? 1.0f : 7.0f);
  }
}

// A shot seen by the imager: the spot at the imager's centre while the laser shows the clay is
// a shot along the line from the eye to the clay.
TEST_F(ShotFixture, ImagerSpotOnTheLaserIsAShotAtTheClay) {
  const HeadBlock& block = state.env.simulator.heads[0];
  for (uint32_t trap : {kStillTrap, kCrossingTrap}) {
    ShotRecord r = Record(0.7f, 0);
    r.spotX = static_cast<int16_t>(block.imagerCentre[0]);
    r.spotY = static_cast<int16_t>(block.imagerCentre[1]);
    ASSERT_EQ(EvaluateShot(state, Row(trap), &r), 0);
    EXPECT_FALSE(r.options & kShotAimAtClay);
    V3 gun = Unit(ClayAt(trap, 0.7) - Eye());
    EXPECT_LT(std::acos(std::min(1.0, Dot3(D(r.gunDirection), gun))), 3e-3) << trap;
  }
}

// When the imager's geometry cannot place the spot, the shot fails with that error and nothing
// of the trap or the record changes (but the result-valid bit).
TEST_F(ShotFixture, SpotThatCannotBePlacedChangesNothing) {
  ShotRecord first = Record(1.0f, kShotGivenDirection);
  SetGun(first, Unit(ClayAt(kStillTrap, 1.0) - Eye()));
  ASSERT_EQ(EvaluateShot(state, Row(kStillTrap), &first), 0);
  TrapState before = Row(kStillTrap);
  state.heads[0].geometry.cameraCount = 0;  // no camera model
  ShotRecord r = Record(1.0f, 0);
  r.spotX = 300;
  r.spotY = 200;
  r.options = kShotResultValid | kShotJudgeAtTrigger;
  ShotRecord sent = r;
  EXPECT_EQ(EvaluateShot(state, Row(kStillTrap), &r), vk::kInsufficientCameraCalibrationData);
  sent.options &= static_cast<uint16_t>(~kShotResultValid);
  EXPECT_EQ(std::memcmp(&r, &sent, 208), 0);
  const TrapState& after = Row(kStillTrap);
  EXPECT_EQ(after.flags, before.flags);
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit is meant
  EXPECT_EQ(std::memcmp(&after.shot.lastShot, &before.shot.lastShot, sizeof(ShotRecord)), 0);
  EXPECT_EQ(after.shot.path.size(), before.shot.path.size());
  EXPECT_EQ(
      std::memcmp(after.shot.path.data(), before.shot.path.data(), before.shot.path.size() * sizeof(FlightSample)), 0);
  EXPECT_EQ(after.shot.muzzleVelocity, before.shot.muzzleVelocity);
}

TEST_F(ShotFixture, ObscuredByAFace) {
  FaceList scene;
  // A wall across the line of sight to the crossing clay around its impact, facing the shooter.
  scene.AddObject(1, {{{-3, 20, 0}, {2.3f, 20, 0}, {2.3f, 20, 6}, {-3, 20, 6}}});
  V3 gun = AimBeside(kCrossingTrap, 0.6, {}, 0);
  for (bool wall : {false, true}) {
    state.faces = wall ? &scene : nullptr;
    ShotRecord r = Record(0.6f, kShotGivenDirection);
    SetGun(r, gun);
    ASSERT_EQ(EvaluateShot(state, Row(kCrossingTrap), &r), 0);
    EXPECT_EQ(r.obscured, wall ? 1 : 0);
    EXPECT_EQ(r.broken, 1) << "the charge itself is not stopped by faces";
  }
  state.faces = nullptr;
}

TEST_F(ShotFixture, AfterTheClayHasLanded) {
  TrapState& row = Row(kCrossingTrap);
  const float end = row.segments[0].endTime;
  struct Case {
    float time;
    uint16_t expected;
  } cases[] = {{end - 0.01f, vk::kClayHasLanded},  // lands before the charge gets there
               {end, vk::kClayHasLanded},          // the flight's end passes the time check
               {std::nextafter(end, 100.0f), vk::kInvalidTimeValue},
               {end + 5, vk::kInvalidTimeValue}};
  for (const Case& c : cases) {
    ShotRecord r = Record(c.time, kShotGivenDirection);
    SetGun(r, Unit(ClayAt(kCrossingTrap, end) - Eye()));
    EXPECT_EQ(EvaluateShot(state, row, &r), c.expected) << c.time;
    EXPECT_FALSE(r.options & kShotResultValid);
    EXPECT_FALSE(row.flags & kRowShotHeld);
  }
  // A still clay may be shot at any time below the stationary limit, and has ended from then on.
  ShotRecord r = Record(19.0f, kShotAimAtClay);
  EXPECT_EQ(EvaluateShot(state, Row(kStillTrap), &r), 0);
  r = Record(20.0f, kShotAimAtClay);
  EXPECT_EQ(EvaluateShot(state, Row(kStillTrap), &r), vk::kClayHasLanded);
  r = Record(kInf, kShotAimAtClay);
  EXPECT_EQ(EvaluateShot(state, Row(kStillTrap), &r), vk::kClayHasLanded);
}

// Records are checked in order: size, environment, trap, flight, time, barrel, angle range,
// cartridge; a failed check changes nothing but the result-valid bit.
TEST_F(ShotFixture, RecordChecksInOrder) {
  auto base = [] {
    ShotRecord r = Record(0.5f, kShotGivenDirection);
    SetGun(r, Unit(ClayAt(kCrossingTrap, 0.5) - Eye()));
    r.options |= kShotResultValid;
    return r;
  };
  struct Case {
    const char* name;
    std::function<void(ShotRecord&)> change;
    uint16_t expected;
  } cases[] = {
      {"size 200", [](ShotRecord& r) { r.size = 200; }, vk::kStructureIsIncorrectLength},
      {"size 0", [](ShotRecord& r) { r.size = 0; }, vk::kStructureIsIncorrectLength},
      {"size 249", [](ShotRecord& r) { r.size = 249; }, vk::kStructureIsIncorrectLength},
      {"negative time", [](ShotRecord& r) { r.shotTime = -0.1f; }, vk::kInvalidTimeValue},
      {"time not a number", [](ShotRecord& r) { r.shotTime = kNaN; }, vk::kInvalidTimeValue},
      {"infinite time", [](ShotRecord& r) { r.shotTime = kInf; }, vk::kInvalidTimeValue},
      {"barrel 3 of 2", [](ShotRecord& r) { r.barrel = 3; }, vk::kBarrelNumberIsInvalid},
      {"angle range 46", [](ShotRecord& r) { r.verticalAngleRange = 46; }, vk::kVerticalAngleRangeIsTooLarge},
      {"angle range not a number", [](ShotRecord& r) { r.verticalAngleRange = kNaN; },
       vk::kVerticalAngleRangeIsTooLarge},
      {"barrel and angle: barrel first",
       [](ShotRecord& r) {
         r.barrel = 7;
         r.verticalAngleRange = 50;
       },
       vk::kBarrelNumberIsInvalid},
      {"no pellets", [](ShotRecord& r) { r.pelletCount = 0; }, vk::kInvalidShotCartridgeData},
      {"negative load", [](ShotRecord& r) { r.loadMass = -1; }, vk::kInvalidShotCartridgeData},
      {"pellet radius not a number", [](ShotRecord& r) { r.pelletRadius = kNaN; }, vk::kInvalidShotCartridgeData},
      {"no muzzle velocity", [](ShotRecord& r) { r.muzzleVelocity = 0; }, vk::kInvalidShotCartridgeData},
      {"infinite muzzle velocity", [](ShotRecord& r) { r.muzzleVelocity = kInf; }, vk::kInvalidShotCartridgeData},
      {"pattern diameter not a number", [](ShotRecord& r) { r.patternDiameter[1] = kNaN; },
       vk::kInvalidShotCartridgeData},
      {"negative pattern distance", [](ShotRecord& r) { r.patternDistance[0] = -20; }, vk::kInvalidShotCartridgeData},
      {"elevation not a number", [](ShotRecord& r) { r.impactElevation = kNaN; }, vk::kInvalidShotCartridgeData},
      {"time checked before barrel",
       [](ShotRecord& r) {
         r.shotTime = -1;
         r.barrel = 9;
       },
       vk::kInvalidTimeValue},
  };
  for (const Case& c : cases) {
    ShotRecord r = base();
    c.change(r);
    ShotRecord sent = r;
    if (c.expected != vk::kStructureIsIncorrectLength) sent.options &= static_cast<uint16_t>(~kShotResultValid);
    EXPECT_EQ(EvaluateShot(state, Row(kCrossingTrap), &r), c.expected) << c.name;
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit is meant
    EXPECT_EQ(std::memcmp(&r, &sent, sizeof r), 0) << c.name << ": only the result-valid bit may change";
  }
  EXPECT_EQ(EvaluateShot(state, Row(kCrossingTrap), nullptr), vk::kStructureIsIncorrectLength);

  ShotRecord r = base();
  Row(kCrossingTrap).flags &= static_cast<uint16_t>(~kRowLaunched);
  EXPECT_EQ(EvaluateShot(state, Row(kCrossingTrap), &r), vk::kUnlaunchedTrap);
  Row(kCrossingTrap).flags |= kRowLaunched;
  TrapState undefined;
  EXPECT_EQ(EvaluateShot(state, undefined, &r), vk::kUndefinedTrap);
  state.env.word &= static_cast<uint16_t>(~kEnvRoom);
  EXPECT_EQ(EvaluateShot(state, Row(kCrossingTrap), &r), vk::kEnvironmentNotDefined);
  state.env.word |= kEnvRoom;
  // VKShot: the size first, then the trap number.
  EXPECT_EQ(ShootTrap(state, 99, &r), vk::kUndefinedTrap);
  EXPECT_EQ(ShootTrap(state, 0, &r), vk::kUndefinedTrap);  // a row, but not defined
  r.size = 12;
  EXPECT_EQ(ShootTrap(state, 99, &r), vk::kStructureIsIncorrectLength);
  EXPECT_EQ(ShootTrap(state, kCrossingTrap, nullptr), vk::kStructureIsIncorrectLength);
}

TEST_F(ShotFixture, GivenDirectionMustBeAUnitVector) {
  V3 gun = Unit(ClayAt(kCrossingTrap, 0.5) - Eye());
  struct Case {
    double length;
    uint16_t expected;
  } cases[] = {{1.00002, vk::kInvalidSightingDirectionVector},
               {1.000005, 0},
               {0.99998, vk::kInvalidSightingDirectionVector},
               {0.999995, 0},
               {0, vk::kInvalidSightingDirectionVector}};
  for (const Case& c : cases) {
    ShotRecord r = Record(0.5f, kShotGivenDirection);
    SetGun(r, gun * c.length);
    EXPECT_EQ(EvaluateShot(state, Row(kCrossingTrap), &r), c.expected) << c.length;
  }
  ShotRecord r = Record(0.5f, kShotGivenDirection);
  SetGun(r, gun);
  r.gunDirection[2] = kNaN;
  EXPECT_EQ(EvaluateShot(state, Row(kCrossingTrap), &r), vk::kInvalidSightingDirectionVector);
}

TEST_F(ShotFixture, BarrelsOptionsAndTheExtendedRecord) {
  V3 gun = AimBeside(kCrossingTrap, 0.6, {0, 0, 1}, 0.2);
  ShotRecord zero = Record(0.6f, kShotGivenDirection), one = zero;
  SetGun(zero, gun);
  one = zero;
  zero.barrel = 0;
  ASSERT_EQ(EvaluateShot(state, Row(kCrossingTrap), &zero), 0);
  ASSERT_EQ(EvaluateShot(state, Row(kCrossingTrap), &one), 0);
  zero.barrel = 1;
  EXPECT_EQ(std::memcmp(&zero, &one, 208), 0) << "barrel 0 and barrel 1 are the same barrel";

  // Barrel 2 sits 1 cm right and 2 cm below the gun line: the pattern centre moves with it.
  ShotRecord two = one;
  two.barrel = 2;
  ASSERT_EQ(EvaluateShot(state, Row(kCrossingTrap), &two), 0);
  EXPECT_NEAR(two.patternCentre[0] - one.patternCentre[0], 0.01, 2e-3);
  EXPECT_NEAR(two.patternCentre[2] - one.patternCentre[2], -0.02, 2e-3);

  // Centred: in the pattern whatever the offset.
  ShotRecord wide = Record(0.6f, kShotGivenDirection | kShotCentred);
  SetGun(wide, AimBeside(kCrossingTrap, 0.6, {0, 0, 1}, 2.0));
  ASSERT_EQ(EvaluateShot(state, Row(kCrossingTrap), &wide), 0);
  EXPECT_EQ(wide.inPattern, 1);
  EXPECT_GT(wide.patternOffset, 1.9f);
  // VKShot always clears it.
  wide.options |= kShotCentred;
  ASSERT_EQ(ShootTrap(state, kCrossingTrap, &wide), 0);
  EXPECT_FALSE(wide.options & kShotCentred);
  EXPECT_EQ(wide.inPattern, 0);

  // The extended record: lateral point of impact, view distance, and its last 32 bytes untouched.
  ShotRecord ext = Record(0.6f, kShotGivenDirection, 248);
  SetGun(ext, gun);
  ext.impactElevation = 1.0f;
  ext.impactLateral = -2.0f;
  ext.viewDistance = 40;
  std::memset(ext.reserved, 0xAB, sizeof ext.reserved);
  ASSERT_EQ(EvaluateShot(state, Row(kCrossingTrap), &ext), 0);
  for (uint8_t b : ext.reserved) EXPECT_EQ(b, 0xAB);
  V3 g = D(ext.gunDirection), u = D(ext.shotDirection);
  V3 right = Unit(Cross3(g, {0, 0, 1})), up = Cross3(right, g);
  EXPECT_NEAR(Dot3(u, up) / Dot3(u, g), std::tan(1.0 * kDegrees), 1e-5);
  EXPECT_NEAR(Dot3(u, right) / Dot3(u, g), std::tan(-2.0 * kDegrees), 1e-5);
  double miss = ext.missAngle * kDegrees;
  EXPECT_NEAR(ext.missDistance, 2 * std::sin(miss / 2) * 40, 1e-3) << "measured at the view distance";
  // The basic record ignores the lateral offset.
  ShotRecord basic = ext;
  basic.size = 208;
  ASSERT_EQ(EvaluateShot(state, Row(kCrossingTrap), &basic), 0);
  V3 ub = D(basic.shotDirection);
  EXPECT_NEAR(Dot3(ub, right), 0, 1e-6);
  EXPECT_NEAR(basic.missDistance, 2 * std::sin(basic.missAngle * kDegrees / 2) * basic.rangeAtImpact, 1e-3);

  // Judged at the trigger: against the clay where it was when the trigger was pulled.
  ShotRecord trig = Record(0.6f, kShotGivenDirection | kShotJudgeAtTrigger);
  SetGun(trig, gun);
  ASSERT_EQ(EvaluateShot(state, Row(kCrossingTrap), &trig), 0);
  V3 Q = ClayAt(kCrossingTrap, 0.6);
  V3 back = Unit(Eye() - Q), right2 = Unit(Cross3({0, 0, 1}, back)), up2 = Cross3(back, right2);
  V3 X = D(trig.patternCentre);
  double depth = Dot3(back, Eye() - X);
  double x = Dot3(right2, X - Eye()) / depth, y = Dot3(up2, X - Eye()) / depth;
  EXPECT_NEAR(trig.missAngle, std::atan(std::hypot(x, y)) / kDegrees, 2e-3);
  EXPECT_GT(trig.leadDistance, 0.3f) << "the charge arrives ahead of where the clay was";

  // The gun line: the miss of the gun's own direction, one metre from the eye.
  ShotRecord line = Record(0.6f, kShotGivenDirection | kShotMeasureGunLine);
  SetGun(line, gun);
  ASSERT_EQ(EvaluateShot(state, Row(kCrossingTrap), &line), 0);
  V3 back3 = Unit(Eye() - D(line.clayAtImpact));
  EXPECT_NEAR(line.missAngle, std::acos(Dot3(gun, back3 * -1)) / kDegrees, 2e-3);
}

// Motion classes: a clay crossing, one climbing steeply, one flying away along the line of
// sight, and the fixed vertical reference.
TEST_F(ShotFixture, MotionClasses) {
  TrapViewRecord view{20, {0, 0, 1.5f}, 180};
  struct Case {
    Vec3 from, to;
    float elevation;
    uint16_t options;
    uint16_t expected;
  } cases[] = {
      {{-15, 30, 1}, {15, 30, 1}, 15, 0, 0},
      {{2, 30, 0}, {2.5f, 30, 0}, 80, 0, 1},
      {{0.3f, 4, 1}, {0.3f, 60, 1}, 8, 0, 2},
      {{-15, 30, 1}, {15, 30, 1}, 15, kShotFixedVertical, 3},
  };
  for (const Case& c : cases) {
    TrapDefinition d{};
    d.size = 70;
    d.trap = 5;
    ToArray(c.from, d.position);
    ToArray(c.to, d.target);
    d.speedOrMeasuringDistance = 22;
    d.elevationOrMeasuredHeight = c.elevation;
    d.flags = kTrapAngle;
    ASSERT_EQ(DefineTrap(state, &d), 0);
    ASSERT_EQ(SetTrapView(state, 5, &view), 0);
    TrapState& row = state.traps[5];
    ASSERT_EQ(SetTrapParameters(row, StandardClay()), 0);
    ASSERT_EQ(ComputeTrapFlight(state, row, 0, 0, row.elevation, 0), 0);
    row.flags |= kRowLaunched;
    // Aimed 0.3 m above where the clay will be, and 0.2 m to the right.
    ClayPosition at;
    ASSERT_EQ(ClayPositionAtTime(state, row, 0.5f, 0, &at), 0);
    ShotRecord r = Record(0.5f, kShotAimAtClay | c.options);
    ASSERT_EQ(EvaluateShot(state, row, &r), 0);
    EXPECT_EQ(r.motionClass, c.expected) << c.elevation;
    // Whatever the class, a pattern above the clay gives a positive lead or line as the class
    // says: classes 2 and 3 measure the lead upwards and the line to the right.
    V3 back = Unit(Eye() - D(r.clayAtImpact)), right = Unit(Cross3({0, 0, 1}, back)), up = Cross3(back, right);
    V3 X = D(r.patternCentre);
    double depth = Dot3(back, Eye() - X);
    double x = Dot3(right, X - Eye()) / depth, y = Dot3(up, X - Eye()) / depth;
    if (c.expected >= 2) {
      EXPECT_NEAR(r.leadAngle, std::atan(y) / kDegrees, 2e-3);
      EXPECT_NEAR(r.lineAngle, std::atan(x) / kDegrees, 2e-3);
    } else if (c.expected == 1) {
      // Climbing (motion up the view): lead along the motion, line to the right.
      EXPECT_GT(r.motion[1], std::sin(70 * kDegrees));
      EXPECT_NEAR(r.leadAngle, std::atan(r.motion[0] * x + r.motion[1] * y) / kDegrees, 2e-3);
      EXPECT_NEAR(r.lineAngle, std::atan(-(r.motion[0] * y - r.motion[1] * x)) / kDegrees, 2e-3);
    }
  }
}

// The horizontal view: the eye is put level with the clay, so a clay straight overhead has no
// such view.
TEST_F(ShotFixture, HorizontalView) {
  ShotRecord r = Record(1.0f, kShotGivenDirection | kShotHorizontalView);
  V3 gun = AimBeside(kStillTrap, 1.0, {0, 0, 1}, 0.3);
  SetGun(r, gun);
  ASSERT_EQ(EvaluateShot(state, Row(kStillTrap), &r), 0);
  // The still clay is level with the eye already: the pattern centre, moved along its ray onto
  // the clay's plane, is 0.3 m above at 30 m.
  EXPECT_NEAR(r.lineDistance, 2 * std::sin(std::atan(0.3 / 30) / 2) * 30, 0.02);
  TrapState& row = Row(kStillTrap);
  row.P = {0, 0, 30};  // straight above the eye
  ShotRecord up = Record(1.0f, kShotGivenDirection | kShotHorizontalView);
  SetGun(up, V3{0, 0, 1});
  EXPECT_EQ(EvaluateShot(state, row, &up), vk::kDirectionOfViewToTargetIsVertical);
  EXPECT_FALSE(row.flags & kRowShotHeld);
}

// Hostile records never crash or hang: every real drawn from values that include not-a-number,
// infinities, huge and tiny numbers.
TEST_F(ShotFixture, HostileRecordsNeverCrashOrHang) {
  const float values[] = {0,     -0.0f,   1,        -1,   0.5f, 400,   -400, 1e-30f,
                          1e30f, 3.4e38f, -3.4e38f, kNaN, kInf, -kInf, 20,   45};
  // NOLINTNEXTLINE(bugprone-random-generator-seed): a fixed seed, so a failing case repeats
  std::mt19937 random(12345);
  auto pick = [&] { return values[random() % (sizeof values / sizeof values[0])]; };
  int evaluated = 0;
  for (int i = 0; i < 3000; ++i) {
    ShotRecord r = Record(0.5f, 0, (random() & 1) ? 208 : 248);
    float* reals = &r.muzzleVelocity;
    for (int k = 0; k < 11; ++k)
      if (random() % 3 == 0) reals[k] = pick();
    if (random() % 4 == 0) r.shotTime = pick();
    static const uint16_t options[] = {0, kShotAimAtClay, kShotGivenDirection, 0x1F, 0x7F, 0xFFFF};
    r.options = options[random() % 6];
    for (float& g : r.gunDirection) g = pick();
    if (random() % 2) SetGun(r, Unit({pick(), 1, pick() == 0 ? 0.1 : 0.01}));
    r.spotX = static_cast<int16_t>(random() % 4 == 0 ? -1 : static_cast<int>(random() % 2000) - 1000);
    r.spotY = static_cast<int16_t>(static_cast<int>(random() % 2000) - 1000);
    r.impactLateral = pick();
    r.viewDistance = pick();
    r.barrel = static_cast<uint16_t>(random() % 4);
    uint32_t trap = random() % 2 ? kStillTrap : kCrossingTrap;
    if (EvaluateShot(state, Row(trap), &r) == 0) ++evaluated;
  }
  EXPECT_GT(evaluated, 50);
}

}  // namespace

namespace {

TEST(GameBird, CircleOverlapAreas) {
  const double pi = 3.14159265358979;
  struct Case {
    float r1, r2, m;
    double expected;
  } cases[] = {
      {1, 1, 1, 2 * pi / 3 - std::sqrt(3.0) / 2},  // two unit circles through each other's centres
      {1, 2, 0.5f, pi},                            // one inside the other
      {2, 1, 0.5f, pi},
      {1, 1, 2, 0},  // touching
      {1, 1, 3, 0},
      {0, 1, 0, 0},
      {1, 1, 0, pi},
      // Half-plane check: a small circle centred on a large one's rim covers about half of it.
      {0.1f, 1000, 1000, pi * 0.01 / 2},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(CircleOverlap(c.r1, c.r2, c.m), c.expected, 1e-4) << c.r1 << " " << c.r2 << " " << c.m;
}

// The covered measure of a bird against the pattern's density (full inside the core, falling
// straight to nothing at the edge), integrated here over a fine grid.
TEST(GameBird, CoverageFollowsThePatternDensity) {
  struct Case {
    float r, R, m, k;
  } cases[] = {
      {0.1f, 0.5f, 0.1f, 0.5f}, {0.1f, 0.5f, 0.35f, 0.5f}, {0.08f, 0.6f, 0.62f, 0.4f}, {0.12f, 0.4f, 0.0f, 0.6f}};
  for (const Case& c : cases) {
    double sum = 0;
    const int n = 800;
    const double h = 2.0 * c.r / n;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        double x = -c.r + (i + 0.5) * h, y = -c.r + (j + 0.5) * h;
        if (x * x + y * y > c.r * c.r) continue;
        double rho = std::hypot(x + c.m, y);
        double density = rho <= c.k * c.R ? 1 : (rho >= c.R ? 0 : 1 - (rho - c.k * c.R) / ((1 - c.k) * c.R));
        sum += density * h * h;
      }
    EXPECT_NEAR(GameBirdCoverage(c.r, c.R, c.m, c.k), sum, 0.02 * 3.14159265 * c.r * c.r) << c.m;
  }
  // Wholly inside the core: its whole area at full weight; out of reach: nothing.
  EXPECT_NEAR(GameBirdCoverage(0.1f, 0.5f, 0.1f, 0.5f), 3.14159265 * 0.01, 1e-6);
  EXPECT_EQ(GameBirdCoverage(0.1f, 0.5f, 0.6f, 0.5f), 0.0f);
  EXPECT_EQ(GameBirdCoverage(0.1f, 0.5f, 0.7f, 0.5f), 0.0f);
}

}  // namespace
