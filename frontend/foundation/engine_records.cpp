// CAppData's engine set-up records: the environment record it keeps, and the physical, room,
// shooter and simulator records built from the settings and from that record.
#include <algorithm>
#include <cstring>

#include "foundation/app_data.h"

namespace {

constexpr float kHeadPivots[2][3] = {{-0.06435f, 0.02745f, 0.05026f}, {0.06065f, 0.02745f, 0.05026f}};
constexpr float kBarrelPairs[4][2] = {{0, 0.02f}, {0, 0.04f}, {0, 0}, {0, 0}};

void PutU16(std::uint8_t* at, int value) {
  const auto v = static_cast<std::uint16_t>(value);
  std::memcpy(at, &v, sizeof v);
}

}  // namespace

void CAppData::SetEnvironmentDefaults() {
  // The integer calibration values start as the record's defaults would be read back: the
  // general values, ten reference points of which the imagers saw four, each head used.
  const int general[4] = {1500, 4000, 4000, 4000};
  std::copy(general, general + 4, calibration.general);
  calibration.points.assign(10, CalibrationPoint());
  calibration.headTableLength = 4;
  for (int& g : calibration.groupCounts) g = 1;

  EnvironmentRecord& e = environment;
  e = EnvironmentRecord{};
  e.size = sizeof(EnvironmentRecord);
  e.physical[5] = 9.80665f;  // gravity
  e.physical[6] = 1.25f;     // air density
  e.physical[7] = 344.0f;    // speed of sound
  std::memcpy(e.barrels, kBarrelPairs, sizeof e.barrels);
  e.barrelLength = 0.98f;
  e.secondGunLength = 0.025f;
  e.barrelInUse = 1;
  const float distances[4] = {1.5f, 4.0f, 4.0f, 4.0f};
  std::copy(distances, distances + 4, e.simulatorDistances);
  for (int h = 0; h < 2; ++h) {
    HeadBlock& b = e.heads[h];
    std::copy(kHeadPivots[h], kHeadPivots[h] + 3, b.pivot);
    b.imagerCentre[0] = 163;
    b.imagerCentre[1] = 123;
    b.laserSpot[0] = 163;
    b.laserSpot[1] = 123;
    b.measurements[0] = b.measurements[1] = 1;
    b.imagerType = 1;
    b.viewHalfWidth = 0.758f;
    b.quarterTurn[0] = b.quarterTurn[1] = 2000;
  }
  const float laserExit[3] = {0.00833f, 0.02069f, -0.025f};
  const float imager[3] = {-0.00804f, 0.02031f, -0.0226f};
  std::copy(laserExit, laserExit + 3, e.laserExit);
  std::copy(imager, imager + 3, e.imager);
  e.referenceCount = 10;
  e.seenCount = 4;
  e.markDistance = 1.0f;
  e.mirrorImager = 1;
  std::fill(std::begin(targetTable), std::end(targetTable), ServoCalibrationPoint{});
  targetTableCount = 0;
}

EnvironmentRecord& CAppData::GetEnvironmentRecord() {
  EnvironmentRecord& e = environment;
  e.size = sizeof(EnvironmentRecord);
  const float physical[5] = {Latitude, Height, Temperature, RelativeHumidity, Pressure};
  std::copy(physical, physical + 5, e.physical);
  e.physical[8] = MinCD;
  e.physical[9] = MaxCD;
  e.physical[10] = MaxMach;
  e.physical[11] = CDCurvePower;
  e.eyeDistance = ShooterToWall;
  e.eyeHeight = ShooterHeight;
  e.simulatorAcross = SimulatorToRight;
  e.simulatorDistance = SimulatorToWall;
  e.simulatorHeight = SimulatorHeight;
  e.aimAcross = SimulatorCentrePos;
  e.aimHeight = SimulatorCentreHeight;
  e.tilt = TiltAngle;
  e.wallHeight = CeilingHeight;
  // The places at 88, 100, 104 and 108 are filled by position with the usable wall and ceiling
  // settings, whatever names the engine's header gives them (eye above the lowest point, depth
  // behind the eye, unused): the bytes are what crosses the boundary.
  e.eyeAboveLowest = UsableWall;
  e.leftWall = UsableWallLeft;
  e.rightWall = UsableWallRight;
  e.depthBehindEye = UsableCeiling;
  e.unused104[0] = UsableCeilingLeft;
  e.unused104[1] = UsableCeilingRight;
  e.slopeLowerEdge = SlopeHeight;
  e.slopeLength = SlopeLength;
  return e;
}

void CAppData::GetPhysicalRecord(PhysicalRecord* r) const {
  *r = PhysicalRecord{};
  r->size = sizeof(PhysicalRecord);
  r->version = 0;
  r->latitude = Latitude;
  r->altitude = Height;
  r->temperature = Temperature;
  r->humidity = RelativeHumidity;
  // Pressure, gravity, density and the speed of sound stay 0: the engine computes them.
  r->pelletDragLow = MinCD;
  r->pelletDragHigh = MaxCD;
  r->pelletDragMach = MaxMach;
  r->pelletDragBase = CDCurvePower;
}

void CAppData::GetRoomRecord(RoomRecord* r) const {
  *r = RoomRecord{};
  r->size = sizeof(RoomRecord);
  r->version = 1;
  r->simulator[0] = 0;  // the room's x origin is the unit
  r->simulator[1] = SimulatorHeight;
  r->simulator[2] = SimulatorToWall;
  r->aimAcross = 0;
  r->aimHeight = SimulatorCentreHeight;
  r->tilt = TiltAngle;
  r->wallHeight = CeilingHeight;
  r->lowestHeight = 0;
  r->depthLimit = ShooterToWall;
  r->leftWall = SimulatorToRight + UsableWallLeft;
  r->rightWall = UsableWallRight - SimulatorToRight;
  r->leftEdge = r->leftWall;
  r->rightEdge = r->rightWall;
  r->leftWallDepth = SideWallLeft;
  r->rightWallDepth = SideWallRight;
  r->slopeLowerEdge = SlopeHeight;
  r->slopeLength = SlopeLength;
  r->headsSwapped = static_cast<std::uint16_t>(SimInverted);
}

void CAppData::GetShooterRecord(ShooterRecord* r, BarrelEntry* barrels, int count) const {
  *r = ShooterRecord{};
  r->size = sizeof(ShooterRecord);
  r->version = 0;
  r->eyeAcross = -SimulatorToRight;
  r->eyeHeight = ShooterHeight;
  r->eyeDistance = ShooterToWall;
  r->aimAcross = -SimulatorToRight;
  r->barrelLength = environment.barrelLength;
  r->secondGunLength = environment.secondGunLength;
  r->barrelCount = 4;
  r->barrelInUse = environment.barrelInUse;
  r->muzzleAngle1 = environment.muzzleAngles[0];
  r->muzzleAngle2 = environment.muzzleAngles[1];
  for (int i = 0; barrels && i < std::min(count, 4); ++i) {
    barrels[i].size = sizeof(BarrelEntry);
    barrels[i].lateral = environment.barrels[i][0];
    barrels[i].vertical = environment.barrels[i][1];
  }
}

void CAppData::GetSimCalibrationRecord(SimulatorRecord* r) const {
  const EnvironmentRecord& e = environment;
  *r = SimulatorRecord{};
  r->size = sizeof(SimulatorRecord);
  r->version = 2;
  r->referenceDistance = e.simulatorDistances[0];
  r->leftDistance = e.simulatorDistances[1];
  r->rightDistance = e.simulatorDistances[2];
  r->ceilingHeight = e.simulatorDistances[3];
  r->heads[0] = e.heads[0];
  r->heads[1] = e.heads[1];
  // The unit settings and imager-to-room offsets stay 0. The imagers' default settings (gain,
  // then exposure; head 2 its own exposure when it has one) only once the imager types are known.
  if (ImagerTypes != 0xFFFF) {
    PutU16(r->imagerDefaults[0], CameraGain);
    PutU16(r->imagerDefaults[0] + 2, CameraExposure);
    PutU16(r->imagerDefaults[1], CameraGain);
    PutU16(r->imagerDefaults[1] + 2, CameraExposure2 > 0 ? CameraExposure2 : CameraExposure);
  }
  std::copy(e.laserExit, e.laserExit + 3, r->laserExit);
  std::copy(e.imager, e.imager + 3, r->imager);
  r->referenceCount = e.referenceCount;
  r->seenCount = e.seenCount;
  std::copy(e.references, e.references + 32, r->references);
  r->dropped = static_cast<std::uint16_t>(e.unused984);
  r->flags = 0;
  r->markDistance = e.markDistance;
  r->mirrorImager = e.mirrorImager;
}

void CAppData::ApplyCalibrationDefaults() {
  const CalibrationValues& c = calibration;
  EnvironmentRecord& e = environment;
  for (int i = 0; i < 4; ++i) e.simulatorDistances[i] = static_cast<float>(c.general[i]) / 1000.0f;
  const int points = std::min(static_cast<int>(c.points.size()), CalibrationValues::kMaxPoints);
  const int seen = std::clamp(c.headTableLength, 0, static_cast<int>(CalibrationValues::kMaxHeadTable));
  e.referenceCount = static_cast<std::uint16_t>(points);
  e.seenCount = static_cast<std::uint16_t>(seen);
  for (int i = 0; i < points; ++i) {
    const CalibrationPoint& p = c.points[static_cast<std::size_t>(i)];
    e.references[i] = ReferencePoint{static_cast<float>(p.x) / 1000.0f, static_cast<float>(p.y) / 1000.0f,
                                     static_cast<std::int16_t>(p.kind), 0};
  }
  for (int h = 0; h < 2; ++h) {
    HeadBlock& b = e.heads[h];
    const int* limits = c.headLimits + 4 * h;
    b.imagerCentre[0] = static_cast<std::uint16_t>(limits[0]);
    b.imagerCentre[1] = static_cast<std::uint16_t>(limits[1]);
    b.laserSpot[0] = static_cast<std::int16_t>(limits[2]);
    b.laserSpot[1] = static_cast<std::int16_t>(limits[3]);
    for (int i = 0; i < seen; ++i) {
      b.referenceSpots[i][0] = static_cast<std::int16_t>(c.headTables[h][i].x);
      b.referenceSpots[i][1] = static_cast<std::int16_t>(c.headTables[h][i].y);
    }
    b.measurements[0] = static_cast<std::uint16_t>(c.groupCounts[2 * h]);
    b.measurements[1] = static_cast<std::uint16_t>(c.groupCounts[2 * h + 1]);
    // The head flags are the servo types of the head block: 1 turns the other way.
    b.servoType[0] = c.headFlags[2 * h] == 1 ? 1 : 0;
    b.servoType[1] = c.headFlags[2 * h + 1] == 1 ? 1 : 0;
  }
  const int rows = std::min(static_cast<int>(c.targetRows.size()), static_cast<int>(kMaxTargetTable));
  for (int i = 0; i < rows; ++i) {
    const CalibrationTargetRow& r = c.targetRows[static_cast<std::size_t>(i)];
    targetTable[i] =
        ServoCalibrationPoint{static_cast<std::uint16_t>(r.pointIndex - 1), static_cast<std::int16_t>(r.servoOffset),
                              static_cast<std::int16_t>(r.spotX), static_cast<std::int16_t>(r.spotY)};
  }
  std::fill(targetTable + rows, targetTable + kMaxTargetTable, ServoCalibrationPoint{});
  targetTableCount = rows;
}
