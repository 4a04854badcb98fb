#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "environment_fixture.h"
#include "heads.h"
#include "room.h"

using namespace vk::engine;
using namespace vk::engine::testing;

namespace {

constexpr double kPiD = 3.14159265358979;
constexpr double kDeg = kPiD / 180;

void SetTable(EngineState& state, int head, int axis, std::vector<ServoPoint> points) {
  HeadState& h = state.heads[head];
  h.tables[axis] = std::move(points);
  if (axis == 0) {
    h.geometry.panTable = h.tables[0].data();
    h.geometry.panCount = static_cast<uint16_t>(h.tables[0].size());
  } else {
    h.geometry.tiltTable = h.tables[1].data();
    h.geometry.tiltCount = static_cast<uint16_t>(h.tables[1].size());
  }
}

TEST(ServoTables, LinearInterpolationAndExtrapolation) {
  EngineState state;
  SetTable(state, 0, 1, {{0, 7000, 0}, {1, 8000, 0}});
  struct Case {
    float angle, value;
  } cases[] = {{0.5f, 7500}, {0, 7000}, {1, 8000}, {-0.5f, 6500}, {1.5f, 8500}};
  for (const Case& c : cases) {
    float v = -1;
    ASSERT_EQ(ServoValueFromAngle(state, 0, 1, c.angle, &v, false), 0);
    EXPECT_NEAR(v, c.value, 1e-3) << c.angle;
  }
  float v = 5;
  EXPECT_EQ(ServoValueFromAngle(state, 1, 0, 0.5f, &v, false), 1);  // no table
  EXPECT_EQ(v, 0.0f);
  SetTable(state, 0, 0, {{0, 9200, 0}});
  EXPECT_EQ(ServoValueFromAngle(state, 0, 0, 0.5f, &v, false), 1);
}

TEST(ServoTables, LongTablesFindTheirSegment) {
  // A curved table of 23 points: between points the value is the straight line between them.
  EngineState state;
  std::vector<ServoPoint> points;
  for (int i = 0; i < 23; ++i) {
    float angle = -1.1f + 0.1f * i;
    points.push_back({angle, static_cast<uint16_t>(9200 + 2000 * angle + 300 * angle * angle), 0});
  }
  SetTable(state, 0, 0, points);
  for (int i = 0; i + 1 < 23; ++i) {
    const ServoPoint& a = points[i];
    const ServoPoint& b = points[i + 1];
    for (float f : {0.25f, 0.5f, 0.9f}) {
      float angle = a.angle + f * (b.angle - a.angle);
      float v;
      ASSERT_EQ(ServoValueFromAngle(state, 0, 0, angle, &v, false), 0);
      EXPECT_NEAR(v, a.value + f * (b.value - a.value), 0.05) << i << " " << f;
    }
  }
}

TEST(ServoTables, SmoothingBlendsNeighbouringSegments) {
  EngineState state;
  state.smoothingFactor = 3;
  state.servo.smoothing = true;
  // On a straight table smoothing changes nothing.
  SetTable(state, 0, 0, {{0, 1000, 0}, {1, 2000, 0}, {2, 3000, 0}, {3, 4000, 0}});
  float v;
  ASSERT_EQ(ServoValueFromAngle(state, 0, 0, 1.5f, &v, false), 0);
  EXPECT_NEAR(v, 2500, 1e-3);
  // A kink at angle 1: at 1.5 the plain value is 2000, the next segment's end (points 1 and 3
  // clamped to 2) gives 2000, the previous segment's start (points 0 and 2) gives 1750; with
  // t = 0.5 and s = 3 the blend is (0.5 x 1750 + 3 x 2000 + 0.5 x 2000) / 4.
  SetTable(state, 0, 0, {{0, 1000, 0}, {1, 2000, 0}, {2, 2000, 0}});
  ASSERT_EQ(ServoValueFromAngle(state, 0, 0, 1.5f, &v, false), 0);
  EXPECT_NEAR(v, (875 + 6000 + 1000) / 4.0, 1e-3);
}

TEST(ServoTables, CorrectedValuesUseOffsetsAndAngleCorrection) {
  EngineState state;
  SetTable(state, 1, 0, {{0, 9200, 0}, {1, 11200, 0}});
  state.heads[1].angleCorrection[0] = 0.1f;
  state.servo.effective[2] = 50;
  float v;
  ASSERT_EQ(ServoValueFromAngle(state, 1, 0, 0.2f, &v, true), 0);
  EXPECT_NEAR(v, 9200 + 2000 * 0.3 - 50, 1e-2);
  EXPECT_NEAR(DefaultServoValue(state, 1, 0, 100), 0.05f, 1e-6);
  state.env.simulator.heads[1].servoType[0] = 1;  // reversed: the offset counts the other way
  SetTable(state, 1, 0, {{0, 9200, 0}, {1, 7200, 0}});
  EXPECT_NEAR(DefaultServoValue(state, 1, 0, 100), 0.05f, 1e-6);
}

TEST(ServoTables, InsertingKeepsTheTableInOrder) {
  EngineState state;
  std::vector<ServoPoint> table;
  FindServoTableEntry(state, 0, 0, table, 0.5f, 9500);
  FindServoTableEntry(state, 0, 0, table, 0.1f, 9300);
  FindServoTableEntry(state, 0, 0, table, 0.3f, 9400);
  FindServoTableEntry(state, 0, 0, table, 0.9f, 9900);
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[1].angle, 0.3f);
  EXPECT_EQ(state.servo.dropped, 0);
  EXPECT_FALSE(state.servo.tableFault);

  struct Case {
    const char* name;
    float angle;
    uint16_t value;
    bool order;
  } cases[] = {{"just above a point", 0.300005f, 9450, false},
               {"just below a point", 0.499995f, 9450, false},
               {"just above the last point", 0.900005f, 9990, false},
               {"value out of order", 0.4f, 9600, true},
               {"value below the previous", 0.4f, 9350, true}};
  for (const Case& c : cases) {
    state.servo = ServoState{};
    FindServoTableEntry(state, 0, 0, table, c.angle, c.value);
    EXPECT_EQ(table.size(), 4u) << c.name;
    EXPECT_EQ(state.servo.dropped, 1) << c.name;
    EXPECT_TRUE(state.servo.tableFault) << c.name;
    EXPECT_EQ(state.servo.orderFault, c.order) << c.name;
  }
  // A reversed servo's values fall with the angle.
  state.servo = ServoState{};
  state.env.simulator.heads[0].servoType[0] = 1;
  std::vector<ServoPoint> reversed{{0.1f, 9000, 0}, {0.5f, 8000, 0}};
  FindServoTableEntry(state, 0, 0, reversed, 0.3f, 8500);
  EXPECT_EQ(reversed.size(), 3u);
  FindServoTableEntry(state, 0, 0, reversed, 0.2f, 8400);
  EXPECT_EQ(reversed.size(), 3u);
  EXPECT_TRUE(state.servo.orderFault);
}

TEST(ServoTables, OffsetsReadLaterShiftTablesOnce) {
  EngineState state;
  state.setup = DefaultSetup();
  SimulatorRecord sim = NominalSimulator();
  ASSERT_EQ(SetSimulator(state, &sim, nullptr), 0);
  ASSERT_TRUE(state.servo.offsetsPending);
  int16_t offsets[4] = {30, -20, 5, 0};
  ApplyServoCalibration(state, offsets);
  EXPECT_EQ(state.heads[0].tables[0][0].value, 9230);
  EXPECT_EQ(state.heads[0].tables[1][0].value, 6980);
  EXPECT_EQ(state.heads[1].tables[0][1].value, 11114);
  EXPECT_FALSE(state.servo.offsetsPending);
  // Again: the tables stay, only the angle corrections are worked out.
  ApplyServoCalibration(state, nullptr);
  EXPECT_EQ(state.heads[0].tables[0][0].value, 9230);
  // The servo stands at centre + 30 at angle 0 now.
  EXPECT_NEAR(state.heads[0].angleCorrection[0], 0.0f, 1e-6);
  EXPECT_NEAR(state.heads[0].angleCorrection[1], 0.0f, 1e-6);
  // Limits, corrected: pan at -90 degrees.
  EXPECT_EQ(state.heads[0].panLimit, static_cast<int16_t>(std::lround(9230 - 1909 * kPiD / 2 - 30)));
}

// An ideal pinhole imager at the head's pivot, looking at the front wall 3 m away: spots of
// reference points on a grid, then the fitted camera model must give back their directions.
struct Pinhole {
  float scale = 1000;  // spot units per unit of tangent
  float cx = 355, cy = 291;
  void Spot(float x, float y, float T, int16_t* out) const {
    out[0] = static_cast<int16_t>(std::lround(cx + scale * x / T));
    out[1] = static_cast<int16_t>(std::lround(cy - scale * y / T));
  }
};

SimulatorRecord CalibrationRecord(const Pinhole& cam) {
  SimulatorRecord r = NominalSimulator();
  r.heads[0].imagerCentre[0] = 355;
  r.heads[0].imagerCentre[1] = 291;
  r.heads[0].pivot[0] = 0;
  r.heads[1].measurements[0] = r.heads[1].measurements[1] = 0;
  int n = 0;
  for (int iy = -1; iy <= 1; ++iy)
    for (int ix = -2; ix <= 2; ++ix) {
      ReferencePoint& p = r.references[n];
      p.first = 0.4f * ix;
      p.second = 0.3f * iy;
      p.kind = 0;
      cam.Spot(p.first, p.second, 3, r.heads[0].referenceSpots[n]);
      ++n;
    }
  r.referenceCount = static_cast<uint16_t>(n);
  r.seenCount = static_cast<uint16_t>(n);
  return r;
}

TEST(HeadCalibration, FittedCameraGivesBackTheDirections) {
  Pinhole cam;
  EngineState state;
  state.setup = DefaultSetup();
  state.env.simulator = CalibrationRecord(cam);
  ImagerCentre(2, state.heads[0].geometry.imagerCentre);
  ASSERT_EQ(FitHeadCalibration(state, 0), 0);
  EXPECT_LT(state.env.simulator.heads[0].cameraQuality, 1.0f);  // a perfect camera fits well
  const HeadGeometry& g = state.heads[0].geometry;
  EXPECT_GE(g.cameraCount, 10);
  EXPECT_NEAR(g.keptCentre[2], -1, 1e-3);
  EXPECT_NEAR(state.env.simulator.heads[0].centreOnWall[0], 0, 5e-3);
  for (float x : {-0.6f, 0.2f, 0.7f})
    for (float y : {-0.25f, 0.1f, 0.35f}) {
      int16_t spot[2];
      cam.Spot(x, y, 3, spot);
      Vec3 d;
      ASSERT_EQ(ComputeHeadTransform(state, 0, spot[0], spot[1], &d), 0);
      EXPECT_NEAR(d.x / -d.z, x / 3, 3e-3) << x << " " << y;
      EXPECT_NEAR(d.y / -d.z, y / 3, 3e-3) << x << " " << y;
    }
}

TEST(HeadCalibration, TooLittleDataIsRefused) {
  Pinhole cam;
  struct Case {
    const char* name;
    int seen;
    int16_t kind;
    bool nearCentre;
    uint16_t error;
  } cases[] = {{"nothing seen", 0, 0, false, vk::kInsufficientCameraCalibrationData},
               {"33 points", 33, 0, false, vk::kTooMuchCameraCalibrationData},
               {"a ceiling point", 15, 1, false, vk::kInvalidCameraCalibrationData},
               {"all at the centre", 15, 0, true, vk::kInsufficientCameraCalibrationData}};
  for (const Case& c : cases) {
    EngineState state;
    state.env.simulator = CalibrationRecord(cam);
    state.env.simulator.seenCount = static_cast<uint16_t>(c.seen);
    state.env.simulator.references[3].kind = c.kind;
    if (c.nearCentre)
      for (auto& spot : state.env.simulator.heads[0].referenceSpots) {
        spot[0] = static_cast<int16_t>(355 + (spot[0] % 5));
        spot[1] = 291;
      }
    ImagerCentre(2, state.heads[0].geometry.imagerCentre);
    EXPECT_EQ(FitHeadCalibration(state, 0), c.error) << c.name;
  }
}

TEST(HeadCalibration, ServoMeasurementsBuildTheTable) {
  // The laser is driven onto reference points on the front wall at the head's height; the
  // imager sees its spot at the centre, so the head's angle is the geometric one.
  Pinhole cam;
  EngineState state;
  state.setup = DefaultSetup();
  state.env.simulator = CalibrationRecord(cam);
  ImagerCentre(2, state.heads[0].geometry.imagerCentre);
  ASSERT_EQ(FitHeadCalibration(state, 0), 0);
  const float slope = 1800;
  std::vector<ServoCalibrationPoint> pan;
  for (int i = 0; i < 5; ++i) {  // references 5..9: the middle row, height 0
    float angle = std::atan2(state.env.simulator.references[5 + i].first, 3.0f);
    pan.push_back({static_cast<uint16_t>(5 + i), static_cast<int16_t>(std::lround(slope * angle)), 355, 291});
  }
  ASSERT_EQ(BuildServoTables(state, 0, 0, pan.data(), static_cast<uint16_t>(pan.size())), 0);
  const HeadState& h = state.heads[0];
  ASSERT_EQ(h.geometry.panCount, 7);  // five measurements and two end points
  EXPECT_NEAR(h.geometry.panSlope, slope, 2);
  EXPECT_LT(state.env.simulator.heads[0].servoQuality[0], 1.0f);
  for (float deg : {-25.0f, -5.0f, 0.0f, 12.0f, 30.0f}) {
    float v;
    ASSERT_EQ(ServoValueFromAngle(state, 0, 0, static_cast<float>(deg * kDeg), &v, false), 0);
    EXPECT_NEAR(v, 9200 + slope * deg * kDeg, 1.5) << deg;
  }
  // The end points lie 10 degrees beyond the measured ones.
  EXPECT_NEAR(h.tables[0].front().angle, std::atan2(-0.8, 3.0) - 10 * kDeg, 1e-4);
  EXPECT_NEAR(h.tables[0].back().angle, std::atan2(0.8, 3.0) + 10 * kDeg, 1e-4);

  ServoCalibrationPoint bad{40, 0, 355, 291};
  EXPECT_EQ(BuildServoTables(state, 0, 0, &bad, 1), vk::kInvalidServoCalibrationData);
  EXPECT_EQ(BuildServoTables(state, 0, 0, pan.data(), 0), vk::kInsufficientServoCalibrationData);
  ServoCalibrationPoint unseen[2] = {{5, 0, -1, 0}, {6, 100, -1, 0}};
  EXPECT_EQ(BuildServoTables(state, 0, 0, unseen, 2), vk::kInsufficientServoCalibrationData);
}

// The whole calibration set-up through the simulator record: both heads see the same grid,
// drive their lasers onto the middle row (pan) and the middle column (tilt).
struct Calibration {
  Pinhole cam;
  SimulatorRecord record;
  std::vector<ServoCalibrationPoint> points;
  static constexpr float kPanSlope = 1800, kTiltSlope = -1500;
  Calibration() {
    record = CalibrationRecord(cam);
    record.heads[1] = record.heads[0];
    record.heads[1].servoType[1] = 1;
    record.heads[0].servoType[1] = 1;
    record.heads[0].laserSpot[0] = 365;
    record.heads[0].laserSpot[1] = 291;
    for (int h = 0; h < 2; ++h) {
      for (int ref : {5, 6, 7, 8, 9}) Add(ref, kPanSlope * std::atan2(record.references[ref].first, 3.0f));
      for (int ref : {2, 7, 12}) Add(ref, -kTiltSlope * std::atan2(record.references[ref].second, 3.0f));
      record.heads[h].measurements[0] = 5;
      record.heads[h].measurements[1] = 3;
    }
  }
  void Add(int ref, float offset) {
    points.push_back({static_cast<uint16_t>(ref), static_cast<int16_t>(std::lround(offset)), 355, 291});
  }
};

TEST(HeadCalibration, SimulatorRecordInCalibrationSetUp) {
  Calibration c;
  EngineState state;
  state.setup = DefaultSetup();
  ASSERT_EQ(SetSimulator(state, &c.record, c.points.data()), 0);
  EXPECT_EQ(state.env.word, kEnvSimulator);
  for (int h = 0; h < 2; ++h) {
    EXPECT_EQ(state.heads[h].geometry.defined, 1);
    EXPECT_LT(c.record.heads[h].cameraQuality, 1.0f) << h;
    EXPECT_LT(c.record.heads[h].servoQuality[0], 5.0f) << h;
    EXPECT_NEAR(state.heads[h].geometry.panSlope, Calibration::kPanSlope, 3) << h;
    // three tilt points 0.2 rad apart, each rounded to a whole servo unit
    EXPECT_NEAR(state.heads[h].geometry.tiltSlope, Calibration::kTiltSlope, 10) << h;
  }
  EXPECT_EQ(c.record.dropped, 0);
  // Head 1's laser shows 10 spot units right of the imager centre: 1 cm at 3 m for this camera.
  EXPECT_NEAR(c.record.heads[0].laserOffset[0], 0.03f, 2e-3f);
  EXPECT_NEAR(state.heads[0].geometry.panOffset, std::atan(0.03 / 3), 1e-3);
  EXPECT_EQ(c.record.heads[1].laserOffset[0], 0.0f);
}

TEST(HeadCalibration, FaultyMeasurementsAreReported) {
  struct Case {
    const char* name;
    uint16_t flags;
    int16_t threshold;
    int disorder;  // 1: a measurement taken twice, 2: a value out of order
    uint16_t error;
  } cases[] = {{"a measurement taken twice", 0, 40, 1, vk::kDefectiveServoCalibrationData},
               {"taken twice, faults accepted", 0x01, 40, 1, 0},
               {"out of order", 0, 40, 2, vk::kDefectiveServoCalibrationData},
               {"out of order, faults accepted but the fit is bad", 0x01, 40, 2, vk::kDefectiveServoCalibrationData},
               {"camera worse than allowed", 0, -1, 0, vk::kDefectiveCameraCalibrationData}};
  for (const Case& k : cases) {
    Calibration c;
    c.record.flags = k.flags;
    if (k.disorder == 1) c.points[1] = c.points[0];
    if (k.disorder == 2) c.points[1].offset = c.points[3].offset;
    EngineState state;
    state.setup = DefaultSetup();
    state.setup.CameraBadnessThreshold = k.threshold;
    EXPECT_EQ(SetSimulator(state, &c.record, c.points.data()), k.error) << k.name;
    EXPECT_EQ((state.env.word & kEnvSimulator) != 0, k.error == 0) << k.name;
    if (k.disorder != 0) {
      EXPECT_GT(c.record.dropped, 0) << k.name;
    }
  }
}

TEST_F(EnvironmentFixture, AimGeometryAndLaserPositionAgree) {
  // The imager sits at the pivot: its centre spot looks where the head points.
  const HeadGeometry& g = state.heads[0].geometry;
  for (auto [pan, tilt] : {std::pair{0.0f, 0.0f}, std::pair{0.3f, 0.1f}, std::pair{-0.4f, 0.25f}}) {
    Vec3 on;
    ASSERT_EQ(ComputeAimGeometry(state, 0, pan, tilt, static_cast<int16_t>(g.imagerCentre[0]),
                                 static_cast<int16_t>(g.imagerCentre[1]), 0xFFFF, &on),
              0);
    // The nominal camera centre is a little off the axis (its record centre is 356, not 355).
    double ex = (355.0 - 356.0) / (356 * 3 / 0.9), ey = (292.0 - 291.0) / (356 * 3 / 0.9);
    double dx = std::tan(pan + std::atan(ex)) * 3, dy = std::tan(tilt + std::atan(ey)) * 3 / std::cos(pan);
    EXPECT_NEAR(on.x, -0.1 + dx, 2e-3) << pan;
    EXPECT_NEAR(on.y, 1.0 + dy, 2e-3) << tilt;
    EXPECT_NEAR(on.z, 0, 1e-6);
    LaserAim aim;
    ASSERT_EQ(
        ComputeLaserPosition(state, -0.1f + static_cast<float>(std::tan(pan) * 3),
                             1.0f + static_cast<float>(std::tan(tilt) * 3 / std::cos(pan)), 0x80, 0, 0, &aim, false),
        0);
    EXPECT_NEAR(aim.pan, pan, 1e-4);
    EXPECT_NEAR(aim.tilt, tilt, 1e-4);
  }
  Vec3 out;
  // Pointing down, the imager's line never meets the ceiling.
  EXPECT_EQ(ComputeAimGeometry(state, 0, 0, -0.2f, 355, 291, 1, &out), vk::kOutOfSimulatorOrRoomRange);
  EXPECT_EQ(ComputeAimGeometry(state, 0, 0, -0.2f, 355, 291, 7, &out), vk::kWallTypeIsInvalid);
}

}  // namespace
