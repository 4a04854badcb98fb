/*
 * Checks how the environment setters take records filled by a caller into an engine state, and
 * what they derive from them. A test builds a valid record, alters the fields in question, calls a
 * setter, then reads back the return code, the engine's copy in state.env and the bit of
 * state.env.word that tells whether that part is set. SetSimulator also fills the head geometry in
 * state.heads and reports results in the caller's own record. Tests on the fixture start with all
 * four records set; the others start from a bare state, so the word shows just what their own
 * calls did.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "environment_fixture.h"
#include "heads.h"

using namespace vk::engine;
using namespace vk::engine::testing;

namespace {

// Not a number fails each ordered comparison, so a range check written as "too low or too high"
// would let it pass. The tests feed it in to show that the setters refuse it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A zero in the record means "not given": gravity, speed of sound, pressure and density are then
// worked out from the rest. Temperature comes in as degrees Celsius and is kept in kelvin, so 15
// becomes 288.15.
TEST(Physical, ComputesWhatIsLeftZero) {
  EngineState state;
  PhysicalRecord p = StillAir();
  // StillAir gives a humidity of 50. At zero there is no water vapour, so the density below can be
  // checked against the plain gas law.
  p.humidity = 0;
  ASSERT_EQ(SetPhysical(state, &p), 0);
  const PhysicalRecord& k = state.env.physical;
  // The latitude was left at zero, the equator, where the latitude term of the gravity formula
  // vanishes.
  EXPECT_FLOAT_EQ(k.gravity, 9.780318f);
  EXPECT_NEAR(k.speedOfSound, 340.3, 0.5);
  EXPECT_NEAR(k.temperature, 288.15f, 1e-4f);
  EXPECT_NEAR(k.pressure, 1013.25f, 1e-3f);
  // Dry air at sea level and 15 degrees: p / (R T) = 101325 / (287.05 x 288.15).
  EXPECT_NEAR(k.airDensity, 101325.0 / (287.05 * 288.15), 1e-4);
  EXPECT_EQ(state.env.word, kEnvPhysical);

  PhysicalRecord given = StillAir();
  given.latitude = 90;
  given.gravity = 9.81f;
  given.airDensity = 1.1f;
  given.speedOfSound = 330;
  // Set on the same state as before, so this also shows that a new record replaces the old one
  // whole: the pressure of 1013.25 computed above is back to 0 afterwards.
  ASSERT_EQ(SetPhysical(state, &given), 0);
  EXPECT_EQ(state.env.physical.gravity, 9.81f);
  EXPECT_EQ(state.env.physical.airDensity, 1.1f);
  EXPECT_EQ(state.env.physical.pressure, 0.0f);  // only computed with the density
  // Latitude is given in degrees and kept in radians: 90 becomes 1.5708.
  EXPECT_NEAR(state.env.physical.latitude, 3.14159265f / 2, 1e-6f);

  PhysicalRecord pole = StillAir();
  pole.latitude = 90;
  ASSERT_EQ(SetPhysical(state, &pole), 0);
  // The sine of the latitude is 1 at the pole, so the term counts in full: 9.780318 x 1.0053024 =
  // 9.83218.
  EXPECT_NEAR(state.env.physical.gravity, 9.780318 * (1 + 0.0053024), 1e-5);
}

// The size must be 56 and the version 0. A temperature of -273.15 is 0 kelvin, which would put a
// zero under the density formula, so it is refused like a value that is not a number.
TEST(Physical, RefusesBadRecords) {
  struct Case {
    const char* name;
    int32_t size, version;
    float temperature;
    uint16_t error;
  } cases[] = {{"size", 52, 0, 15, vk::kStructureIsIncorrectLength},
               {"version", 56, 1, 15, vk::kStructureVersionIsIncorrect},
               {"absolute zero", 56, 0, -273.15f, vk::kBadEnvironmentData},
               {"not a number", 56, 0, kNaN, vk::kBadEnvironmentData}};
  for (const Case& c : cases) {
    EngineState state;
    PhysicalRecord good = StillAir();
    // A good record goes in first so that the bit is set; otherwise the check below could not tell
    // a cleared bit from one that was never set.
    ASSERT_EQ(SetPhysical(state, &good), 0);
    PhysicalRecord p = StillAir();
    p.size = c.size;
    p.version = c.version;
    p.temperature = c.temperature;
    EXPECT_EQ(SetPhysical(state, &p), c.error) << c.name;
    // True for the two data errors, after which the bit is found cleared. A wrong size or version
    // is refused earlier and leaves the bit of the good record standing.
    bool kept = c.error == vk::kBadEnvironmentData;
    EXPECT_EQ((state.env.word & kEnvPhysical) != 0, !kept) << c.name << ": bit cleared only once the record is taken";
  }
  EngineState state;
  // A null record gives the same error as a wrong length.
  EXPECT_EQ(SetPhysical(state, nullptr), vk::kStructureIsIncorrectLength);
}

TEST(Shooter, BarrelsAndRatio) {
  EngineState state;
  ShooterRecord s = Shooter();
  s.eyeAcross = 0.5f;
  s.aimAcross = 1.5f;
  s.barrelCount = 2;
  s.barrelInUse = 2;
  BarrelEntry barrels[2] = {{12, 0.01f, 0}, {12, -0.01f, 0.02f}};
  ASSERT_EQ(SetShooter(state, &s, barrels), 0);
  // The ratio is the sideways step from eye to aim point over the eye's distance: (1.5 - 0.5) / 4
  // = 0.25.
  EXPECT_FLOAT_EQ(state.env.shooterRatio, 0.25f);
  // The caller counts barrels from 1 and the engine from 0, so 2 is kept as 1.
  EXPECT_EQ(state.env.shooter.barrelInUse, 1);
  EXPECT_EQ(state.env.barrels[1].vertical, 0.02f);

  struct Case {
    const char* name;
    uint16_t count, inUse;
    int32_t entrySize;
    float eyeDistance;
    uint16_t error;
  } cases[] = {{"in use beyond count", 2, 3, 12, 4, vk::kBarrelNumberIsInvalid},
               {"five barrels", 5, 1, 12, 4, vk::kBarrelNumberIsInvalid},
               {"entry size", 2, 1, 16, 4, vk::kStructureIsIncorrectLength},
               {"eye on the wall", 2, 1, 12, 0, vk::kBadEnvironmentData},
               {"first by zero", 2, 0, 12, 4, 0}};
  // A fresh state for each case, so the shooter bit can come from this call alone. The last case
  // shows that a barrel in use of 0 is accepted as well.
  for (const Case& c : cases) {
    EngineState st;
    ShooterRecord r = Shooter();
    r.barrelCount = c.count;
    r.barrelInUse = c.inUse;
    r.eyeDistance = c.eyeDistance;
    // Five real entries, so that the count of five is refused for its number and never reads past
    // the array. The odd size sits in the second entry, which shows that entries after the first
    // are checked too.
    BarrelEntry entries[5] = {{12, 0, 0}, {c.entrySize, 0, 0}, {12, 0, 0}, {12, 0, 0}, {12, 0, 0}};
    EXPECT_EQ(SetShooter(st, &r, entries), c.error) << c.name;
    EXPECT_EQ((st.env.word & kEnvShooter) != 0, c.error == 0) << c.name;
  }
  ShooterRecord noBarrels = Shooter();
  // Two barrels are announced but no array is passed, which counts as a length error.
  noBarrels.barrelCount = 2;
  EXPECT_EQ(SetShooter(state, &noBarrels, nullptr), vk::kStructureIsIncorrectLength);
}

// The three axes form a right-handed set in each case, right x up = back, in room coordinates with
// x to the right, y up and z away from the front wall. For the turned unit, back is (0, 1, 3) -
// (3, 1, 0) = (-3, 0, 3), brought to length 1.
TEST(Room, AxesOfTheUnit) {
  struct Case {
    const char* name;
    float sx, sy, sz, wx, wy, tilt;
    // Swapped heads mean that the unit is upside down: right and up both change sign while back
    // stays, a half turn about the line of aim.
    uint16_t swapped;
    Vec3 right, up, back;
  } cases[] = {
      {"level, straight", 0, 1, 3, 0, 1, 0, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"swapped heads", 0, 1, 3, 0, 1, 0, 1, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
      // aimed 45 degrees to the right: back points from the aim point to the unit
      {"turned", 0, 1, 3, 3, 1, 0, 0, {0.70710678f, 0, 0.70710678f}, {0, 1, 0}, {-0.70710678f, 0, 0.70710678f}},
      // tilted up by 90 degrees: the unit looks at the ceiling, its back points at the floor
      {"tilted", 0, 1, 3, 0, 1, 90, 0, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    EngineState state;
    state.setup = DefaultSetup();
    RoomRecord r = PlainRoom();
    r.simulator[0] = c.sx;
    r.simulator[1] = c.sy;
    r.simulator[2] = c.sz;
    r.aimAcross = c.wx;
    r.aimHeight = c.wy;
    r.tilt = c.tilt;
    r.headsSwapped = c.swapped;
    ASSERT_EQ(SetRoom(state, &r), 0) << c.name;
    const RoomGeometry& g = state.env.geometry;
    for (auto [v, e, what] :
         {std::tuple{g.right, c.right, "right"}, std::tuple{g.up, c.up, "up"}, std::tuple{g.back, c.back, "back"}}) {
      EXPECT_NEAR(v.x, e.x, 1e-5) << c.name << " " << what;
      EXPECT_NEAR(v.y, e.y, 1e-5) << c.name << " " << what;
      EXPECT_NEAR(v.z, e.z, 1e-5) << c.name << " " << what;
    }
  }
}

// Walls and edges are given as positive distances from the middle. An edge may not lie beyond its
// wall, and where a side wall has a depth the edge may not stop short of it. A slope is given by
// its lower edge and its length, or by two negative numbers: the drop below the wall top and the
// run in depth.
TEST(Room, WallLimitsAndSlopingPart) {
  struct Case {
    const char* name;
    float leftEdge, rightEdge, leftDepth, rightDepth, slopeEdge, slopeLength;
    uint16_t error;
    float y0, zS;
  } cases[] = {
      {"plain", 2, 2, 0, 0, 0, 0, 0, 3, 0},
      {"left edge beyond wall", 2.5f, 2, 0, 0, 0, 0, vk::kInvalidWallDimension, 0, 0},
      {"right edge beyond wall", 2, 2.1f, 0, 0, 0, 0, vk::kInvalidWallDimension, 0, 0},
      {"side wall needs its edge", 1.5f, 2, 3, 0, 0, 0, vk::kInvalidWallDimension, 0, 0},
      {"no side wall: narrower edge", 1.5f, 1.0f, 0, 0, 0, 0, 0, 3, 0},
      {"slope by length", 2, 2, 0, 0, 2.4f, 1.0f, 0, 2.4f, 0.8f},
      {"slope below the top", 2, 2, 0, 0, -0.6f, -0.8f, 0, 2.4f, 0.8f},
      {"slope too short", 2, 2, 0, 0, 2.0f, 0.5f, vk::kInvalidSlopingWallDimensions, 0, 0},
  };
  for (const Case& c : cases) {
    EngineState state;
    state.setup = DefaultSetup();
    RoomRecord r = PlainRoom();
    r.leftEdge = c.leftEdge;
    r.rightEdge = c.rightEdge;
    r.leftWallDepth = c.leftDepth;
    r.rightWallDepth = c.rightDepth;
    r.slopeLowerEdge = c.slopeEdge;
    r.slopeLength = c.slopeLength;
    EXPECT_EQ(SetRoom(state, &r), c.error) << c.name;
    EXPECT_EQ((state.env.word & kEnvRoom) != 0, c.error == 0) << c.name;
    // A refused room has no geometry to compare; the last two numbers of those rows are fillers.
    if (c.error != 0) continue;
    // Without a slope this is the wall height, 3. With one it is the height where the slope
    // begins: 2.4 as given, or 3 - 0.6 = 2.4.
    EXPECT_NEAR(state.env.geometry.slopeY0, c.y0, 1e-5) << c.name;
    // From 2.4 to 3 the slope climbs 0.6 m, so a length of 1 m leaves a run of sqrt(1 - 0.36) =
    // 0.8 m. A length of 0.5 m could not climb the 1 m from 2.0 to 3, hence the error in the last
    // case.
    EXPECT_NEAR(state.env.geometry.slopeZ, c.zS, 1e-5) << c.name;
    // Distances to the left turn into x coordinates, so the given 2 is kept as -2; the left edge
    // follows the same rule.
    EXPECT_EQ(state.env.room.leftWall, -2.0f) << c.name;
    EXPECT_EQ(state.env.room.leftEdge, -c.leftEdge) << c.name;
  }
  EngineState state;
  RoomRecord bad = PlainRoom();
  bad.wallHeight = kNaN;
  EXPECT_EQ(SetRoom(state, &bad), vk::kBadEnvironmentData);
  // Starting again from the plain room keeps one defect to a record, so that each error code has a
  // single cause.
  bad = PlainRoom();
  bad.size = 80;
  EXPECT_EQ(SetRoom(state, &bad), vk::kStructureIsIncorrectLength);
  bad = PlainRoom();
  bad.version = 2;
  EXPECT_EQ(SetRoom(state, &bad), vk::kStructureVersionIsIncorrect);
  bad = PlainRoom();
  // PlainRoom has these heights already; they are repeated so that the case holds even if that
  // room is changed.
  bad.aimHeight = 1;
  bad.simulator[1] = 1;
  bad.simulator[2] = 0;  // the unit on its own aim point: no direction
  EXPECT_EQ(SetRoom(state, &bad), vk::kBadEnvironmentData);
}

TEST(Room, LaserAdjustConstants) {
  EngineState state;
  state.setup = DefaultSetup();
  RoomRecord r = PlainRoom();
  ASSERT_EQ(SetRoom(state, &r), 0);
  // Front-wall width 4 m seen from 3 m: 10 % of it spans 2 atan(0.4 / 6) radians.
  EXPECT_NEAR(state.env.geometry.halfEffect[0], 2 * std::atan(0.4 / 6) * 3500, 1e-2);
  // Half the width is 2 m, seen from 3 m: 2 atan(1/3) = 0.6435 radians, times 3500 gives 2252
  // units.
  EXPECT_NEAR(state.env.geometry.halfEffect[2], 2 * std::atan(2.0 / 6) * 3500, 1e-2);
  // Thirty degrees, kept as 0.5236 radians.
  EXPECT_NEAR(state.env.geometry.overlapAngle, 30 * 3.14159265 / 180, 1e-6);
}

TEST_F(EnvironmentFixture, NominalHeadsGetTwoPointTables) {
  for (int h = 0; h < 2; ++h) {
    const HeadState& head = state.heads[h];
    EXPECT_EQ(head.geometry.defined, 1);
    // Asserted, not just expected, because the lines below index the table's second entry.
    ASSERT_EQ(head.geometry.panCount, 2);
    EXPECT_EQ(head.geometry.panTable[0].value, 9200);
    EXPECT_EQ(head.geometry.panTable[1].value, 11109);  // 9200 + trunc(3000 / (pi / 2))
    EXPECT_EQ(head.geometry.tiltTable[1].value, 8909);
    EXPECT_NEAR(head.geometry.panSlope, 1909.86f, 0.01f);
    // The given 178 pixels are doubled to 356 in the engine's record, while the head geometry
    // holds one less.
    EXPECT_EQ(head.geometry.imagerCentre[0], 355);
    EXPECT_EQ(state.env.simulator.heads[h].imagerCentre[0], 356);  // given in pixels, doubled
    EXPECT_EQ(state.env.simulator.heads[h].cameraQuality, 0.0f);
  }
  // Pivots in the room: the unit's reference point plus the head offsets along its axes.
  EXPECT_NEAR(state.heads[0].position.x, -0.1f, 1e-6f);
  // The unit stands level and square to the wall, so the head offset of 0.1 m along its right axis
  // shows in x alone; height and depth stay those of the unit.
  EXPECT_NEAR(state.heads[0].position.y, 1.0f, 1e-6f);
  EXPECT_NEAR(state.heads[0].position.z, 3.0f, 1e-6f);
  EXPECT_NEAR(state.heads[1].position.x, 0.1f, 1e-6f);
}

TEST(Simulator, UnusedAndReversedHeads) {
  EngineState state;
  state.setup = DefaultSetup();
  state.setup.ServoSpeed = 259;
  SimulatorRecord sim = NominalSimulator();
  // Two zero measurements mark a head as unused. Its geometry is then left undefined, but the
  // slopes still get a fixed size of 3500, with the sign taken from the servo type.
  sim.heads[1].measurements[0] = sim.heads[1].measurements[1] = 0;
  sim.heads[1].servoType[0] = 1;
  sim.heads[0].servoType[0] = 1;
  ASSERT_EQ(SetSimulator(state, &sim, nullptr), 0);
  EXPECT_EQ(state.heads[1].geometry.defined, 0);
  EXPECT_EQ(state.heads[1].geometry.panSlope, -3500.0f);
  EXPECT_EQ(state.heads[1].geometry.tiltSlope, 3500.0f);
  // These read the caller's record, not the engine's copy.
  EXPECT_EQ(sim.heads[1].cameraQuality, 0.0f);
  EXPECT_EQ(sim.heads[1].servoQuality[0], 0.0f);
  EXPECT_EQ(sim.heads[0].servoQuality[0], 0.0f);
  // A reversed pan servo turns the other way: its table falls.
  EXPECT_NEAR(state.heads[0].geometry.panSlope, -1909.86f, 0.01f);
  EXPECT_EQ(state.heads[0].geometry.panTable[1].value, 9200 - 1909);
  // 1909.86 units per radian at 259 degrees per second for 18 ms: 155.4 units per tick.
  EXPECT_EQ(state.heads[0].geometry.panSteps, 155);
  // The head tables above were filled without a room: SetSimulator needs no other record and sets
  // its own bit alone.
  EXPECT_EQ(state.env.word, kEnvSimulator);
}

TEST(Simulator, WhatTheOpenLinkReports) {
  struct Case {
    const char* name;
    bool newer;
    uint8_t servoType;
    bool head2Present, head2Used;
    uint16_t error;
  } cases[] = {{"newer unit, reversed servo", true, 1, false, true, vk::kBadServoTypeForV4Simulator},
               {"older unit, reversed servo", false, 1, false, true, 0},
               {"present head without calibration", false, 0, true, false, vk::kMissingCalibrationDataForRequiredHead},
               {"present head with calibration", false, 0, true, true, 0}};
  for (const Case& c : cases) {
    EngineState state;
    state.setup = DefaultSetup();
    // With the link open the record is also held against the unit. A newer unit refuses a reversed
    // servo, and a head that is present must have its measurements. The first two cases show that
    // the reverse is allowed, a calibrated head that is absent.
    state.link.open = true;
    state.link.newerProtocol = c.newer;
    state.link.headPresent[0] = true;
    state.link.headPresent[1] = c.head2Present;
    SimulatorRecord sim = NominalSimulator();
    sim.heads[0].servoType[1] = c.servoType;
    if (!c.head2Used) sim.heads[1].measurements[0] = sim.heads[1].measurements[1] = 0;
    EXPECT_EQ(SetSimulator(state, &sim, nullptr), c.error) << c.name;
    EXPECT_EQ((state.env.word & kEnvSimulator) != 0, c.error == 0) << c.name;
  }
}

TEST(Simulator, SpecialRecordsAndTypes) {
  EngineState state;
  state.setup = DefaultSetup();
  // A null record asks for the default one.
  ASSERT_EQ(SetSimulator(state, nullptr, nullptr), 0);
  EXPECT_EQ(state.env.simulator.heads[0].imagerType, 2);
  EXPECT_EQ(state.env.simulator.heads[0].imagerCentre[0], 355);  // the default record is not doubled
  EXPECT_EQ(state.env.word, kEnvSimulator);

  // Written straight into the engine's copy as a mark. If the next call loaded the default or any
  // other record, the 77 would be lost.
  state.env.simulator.referenceDistance = 77;
  // A pointer with all bits set is a signal, not an address: it keeps the record already in place
  // and must never be read through.
  EXPECT_EQ(SetSimulator(state, reinterpret_cast<SimulatorRecord*>(~uintptr_t{0}), nullptr), 0);
  EXPECT_EQ(state.env.simulator.referenceDistance, 77.0f);

  struct Case {
    const char* name;
    uint16_t type;
    uint16_t detected;
    uint16_t error;
  } cases[] = {{"type 4", 4, 0, vk::kImagerTypeIsInvalid},
               {"type 0, nothing detected", 0, 0, vk::kImagerTypeIsUnknown},
               {"type 0, detected 3", 0, 3, 0},
               {"record 1, detected 3", 1, 3, 0}};
  for (const Case& c : cases) {
    EngineState st;
    st.setup = DefaultSetup();
    // The detected type wins over the record: a record that says 1 ends up as 3, and a 0 stands
    // for "use what was detected". With neither there is no type to work with, and 4 is out of
    // range whatever was detected.
    st.link.detectedImager[0] = st.link.detectedImager[1] = c.detected;
    SimulatorRecord sim = NominalSimulator();
    sim.heads[0].imagerType = sim.heads[1].imagerType = c.type;
    EXPECT_EQ(SetSimulator(st, &sim, nullptr), c.error) << c.name;
    if (c.error == 0) {
      EXPECT_EQ(sim.heads[0].imagerType, c.detected) << c.name << ": the type in use is reported";
      // Type 3 puts the centre at 639 where type 2 gave 355, so the type in use reaches the head
      // geometry too.
      EXPECT_EQ(st.heads[0].geometry.imagerCentre[0], 639) << c.name;
    }
  }
  SimulatorRecord wrong = NominalSimulator();
  wrong.version = 1;
  EXPECT_EQ(SetSimulator(state, &wrong, nullptr), vk::kStructureVersionIsIncorrect);
  wrong = NominalSimulator();
  wrong.heads[0].pivot[2] = kNaN;
  EXPECT_EQ(SetSimulator(state, &wrong, nullptr), vk::kBadEnvironmentData);
  // The calls above had set the bit; after the refused pivot it is gone, as with the physical
  // record.
  EXPECT_EQ(state.env.word & kEnvSimulator, 0);
}

TEST(Simulator, LaserSpotGivesTheLaserOffset) {
  // Spot 100 spot units right of and 50 above the centre; the imager sees 0.9 m either side at
  // 3 m over 356 units, so the spot lies atan(100 / s) to the side with s = 356 x 3 / 0.9.
  EngineState state;
  state.setup = DefaultSetup();
  SimulatorRecord sim = NominalSimulator();
  sim.heads[0].imagerCentre[0] = 355;  // given in pixels: 710 in spot units after doubling
  sim.heads[0].imagerCentre[1] = 291;
  sim.heads[0].laserSpot[0] = 405;
  sim.heads[0].laserSpot[1] = 266;
  ASSERT_EQ(SetSimulator(state, &sim, nullptr), 0);
  // About 1186.7 units per unit of tangent, the scale that turns imager distances into angles.
  const float s = 356.0f * 3.0f / 0.9f;
  float ex = (355.0f - 710.0f) / s, ey = (582.0f - 291.0f) / s;
  // Angles are added before going back to a distance, since tangents do not add. Here 0.3661 -
  // 0.2907 = 0.0755 radians, which is 0.227 m to the side at 3 m.
  float px = std::tan(std::atan((810 - 355) / s) + std::atan(ex)) * 3.0f;
  // Rows count downwards, so the differences are taken the other way round: -0.2004 + 0.2405 =
  // 0.0401 radians, or 0.120 m up.
  float py = std::tan(std::atan((291 - 532) / s) + std::atan(ey)) * 3.0f;
  EXPECT_NEAR(sim.heads[0].laserOffset[0], px, 1e-4);
  EXPECT_NEAR(sim.heads[0].laserOffset[1], py, 1e-4);
  EXPECT_NEAR(state.heads[0].geometry.panOffset, std::atan(px / 3.0f), 1e-5);
  // The direction is brought to length 1 before it is scaled, so the point lies 3 m along the ray
  // and not on a plane 3 m away: about -0.837 instead of -0.897.
  EXPECT_NEAR(sim.heads[0].centreOnWall[0], 3.0f * ex / std::sqrt(ex * ex + ey * ey + 1), 1e-4);
  // Head 1 had no spot: no offset, and 0xFFFF was not doubled into a spot.
  EXPECT_EQ(state.env.simulator.heads[1].laserSpot[0], -1);
  EXPECT_EQ(sim.heads[1].laserOffset[0], 0.0f);
}

TEST(Environment, CombinedRecordFillsAllFour) {
  EngineState state;
  state.setup = DefaultSetup();
  EnvironmentRecord e{};
  e.size = sizeof e;
  e.physical[2] = 15;  // temperature
  e.eyeDistance = 4;
  e.eyeHeight = 1.6f;
  e.simulatorAcross = 0.2f;
  e.simulatorDistance = 3;
  e.simulatorHeight = 1;
  e.aimAcross = 0.2f;
  e.aimHeight = 1;
  e.wallHeight = 3;
  e.eyeAboveLowest = 1.4f;
  e.leftWall = 2;
  e.rightWall = 2.5f;
  e.depthBehindEye = 1;
  // Row 3, column 1 comes out as the vertical value of the fourth barrel.
  e.barrels[3][1] = 0.03f;
  e.barrelInUse = 2;
  SimulatorRecord sim = NominalSimulator();
  std::memcpy(e.heads, sim.heads, sizeof e.heads);
  e.simulatorDistances[0] = 3;
  ASSERT_EQ(SetEnvironment(state, &e, nullptr), 0);
  EXPECT_EQ(state.env.word, kEnvComplete);
  EXPECT_EQ(state.env.room.simulator[0], 0.2f);
  EXPECT_EQ(state.env.room.simulator[1], 1.0f);
  EXPECT_EQ(state.env.room.simulator[2], 3.0f);
  EXPECT_NEAR(state.env.room.lowestHeight, 0.2f, 1e-6f);  // eye height less the source value
  EXPECT_EQ(state.env.room.depthLimit, 5.0f);             // source value plus the eye distance
  EXPECT_EQ(state.env.room.leftWall, -2.0f);
  // No edge was given here; the room's edge comes out equal to the wall distance.
  EXPECT_EQ(state.env.room.rightEdge, 2.5f);
  EXPECT_EQ(state.env.shooter.barrelCount, 4);
  EXPECT_EQ(state.env.shooter.barrelInUse, 1);
  EXPECT_EQ(state.env.barrels[3].vertical, 0.03f);
  EXPECT_EQ(state.env.barrels[3].size, 12);
  EXPECT_EQ(state.env.simulator.referenceDistance, 3.0f);

  EnvironmentRecord broken = e;
  broken.barrelInUse = 9;
  EXPECT_EQ(SetEnvironment(state, &broken, nullptr), vk::kBarrelNumberIsInvalid);
  // The other three parts of the record were good and keep their bits. A failed call therefore
  // leaves the state partly set, without the shooter, and does not bring back what was there
  // before.
  EXPECT_EQ(state.env.word, kEnvPhysical | kEnvSimulator | kEnvRoom);
  // The bad barrel number is still in the record, so the length error shows that the size is
  // checked first.
  broken.size = 990;
  EXPECT_EQ(SetEnvironment(state, &broken, nullptr), vk::kStructureIsIncorrectLength);
}

TEST_F(EnvironmentFixture, QueryHandsOutTheEngineCopies) {
  EnvironmentQuery q{};
  q.size = kEnvironmentQuerySize;
  ASSERT_EQ(GetEnvironment(state, &q), 0);
  EXPECT_EQ(q.environment, kEnvComplete);
  // The query hands out pointers into the engine state, not copies. They are good for as long as
  // the state lives, and they see later changes to it.
  EXPECT_EQ(q.room, &state.env.room);
  EXPECT_EQ(q.head2, &state.heads[1].geometry);
  EXPECT_EQ(q.head1->panTable, state.heads[0].tables[0].data());
  q.size = 4;
  EXPECT_EQ(GetEnvironment(state, &q), vk::kStructureIsIncorrectLength);
  EXPECT_EQ(GetEnvironment(state, nullptr), vk::kStructureIsIncorrectLength);
}

TEST_F(EnvironmentFixture, SlopingWallCalibration) {
  SlopingWallPoint points[3] = {{0, 2.0f, 0, 0}, {0.5f, 2.0f, 0, 0}, {0.1f, 0.7f, 1, 0}};
  // No sloping part: nothing changes.
  EXPECT_EQ(SlopingWallCalibration(state, points, 3, 1.0f), 0);
  EXPECT_EQ(points[0].state, 0);
  // The height is checked even when the room has no slope to correct for.
  EXPECT_EQ(SlopingWallCalibration(state, points, 3, -1.0f), vk::kInvalidSlopingWallDimensions);

  RoomRecord sloped = PlainRoom();
  sloped.slopeLowerEdge = 2.4f;
  sloped.slopeLength = 1.0f;  // climbs 0.6 m over 0.8 m of ceiling
  // All four records are set again, since the calibration needs a complete environment with the
  // new room.
  SetAll(sloped);
  SlopingWallPoint p[3] = {{0, 2.0f, 0, 0}, {0, 0.5f, 0, 0}, {0.1f, 0.7f, 1, 0}};
  ASSERT_EQ(SlopingWallCalibration(state, p, 3, 1.0f), 0);
  // 1 m up the slope from height 1: along the normal's y and z parts (0.8 and -0.6).
  EXPECT_NEAR(p[0].first, 0.8f, 1e-5);
  EXPECT_NEAR(p[0].second, 1.0f + 0.6f, 1e-5);
  EXPECT_EQ(p[0].state, 4);
  EXPECT_EQ(p[1].state, 0);  // below the height: left alone
  // This point came in with state 1, not 0, and is moved although its 0.7 lies below the height of
  // 1.
  EXPECT_NEAR(p[2].second, 0.7f + 0.8f, 1e-5);
  // The same 0.5 passed in the plain room, where the points were left alone. With a slope, a first
  // value that far from zero is refused.
  SlopingWallPoint off[1] = {{0.5f, 2.0f, 0, 0}};
  EXPECT_EQ(SlopingWallCalibration(state, off, 1, 1.0f), vk::kInvalidServoCalibrationData);
  EngineState empty;
  EXPECT_EQ(SlopingWallCalibration(empty, p, 3, 1.0f), vk::kEnvironmentNotDefined);
}

}  // namespace
