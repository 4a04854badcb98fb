/*
 * Takes descriptions of the air, the simulator unit, the room and the shooter, checks them and
 * keeps them in state.env in the form the engine works with. Each setter checks size and version
 * before it stores the record and clears its bit in env.word, and sets that bit only once the
 * remaining checks pass, so a late failure leaves the new data stored but not marked ready.
 * SetEnvironment splits one combined record into four and runs the setters on them. SetRoom and
 * SetSimulator both refresh the shared room geometry, and SlopingWallCalibration needs env.word to
 * equal kEnvComplete.
 */
#include "environment.h"

#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "heads.h"
#include "room.h"

namespace vk::engine {

namespace {

// The reals of a record from one offset up to another; NaN passes every range check, and quiet
// NaNs raise no floating-point fault, so they are looked for.
template <typename Record>
bool Finite(const Record& r, size_t from, size_t to) {
  // The walk reads every four bytes as a float, so the range must hold floats only: an integer
  // field of -1 would read as NaN. This is why callers split their records into several ranges.
  for (size_t at = from; at + sizeof(float) <= to; at += sizeof(float)) {
    float v;
    std::memcpy(&v, reinterpret_cast<const char*>(&r) + at, sizeof v);
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// True when no floating-point fault was raised since the last clear.
bool NoFault() { return std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID) == 0; }

// A null pointer counts as a wrong size, so the setters report it as an incorrect length.
template <typename Record>
bool SizeIs(const Record* r) {
  return r != nullptr && r->size == static_cast<int32_t>(sizeof(Record));
}

}  // namespace

uint16_t SetPhysical(EngineState& state, const PhysicalRecord* record) {
  if (!SizeIs(record)) return vk::kStructureIsIncorrectLength;
  if (record->version != 0) return vk::kStructureVersionIsIncorrect;
  PhysicalRecord& p = state.env.physical;
  p = *record;
  state.env.word &= static_cast<uint16_t>(~kEnvPhysical);
  // NoFault sees everything raised since the last clear, so flags left by earlier work must go
  // before the arithmetic starts.
  std::feclearexcept(FE_ALL_EXCEPT);
  // From here the stored record holds radians and kelvin, unlike the caller's degrees and Celsius.
  // Passing the stored record in again would convert it twice.
  p.latitude *= kDegree;
  p.temperature += 273.15f;
  float T = p.temperature;
  // Zero in gravity, speedOfSound, airDensity or pressure asks for a computed value. Gravity comes
  // first because the pressure formula uses it; latitude 45 degrees at altitude 0 gives about
  // 9.806.
  if (p.gravity == 0) {
    double s1 = std::sin(p.latitude), s2 = std::sin(2.0 * p.latitude);
    p.gravity = static_cast<float>(9.780318 * (1 + 0.0053024 * s1 * s1 - 0.0000059 * s2 * s2) - 1.986e-6 * p.altitude);
  }
  // At 15 degrees Celsius, T is 288.15 and the result is about 340.5 m/s.
  if (p.speedOfSound == 0) p.speedOfSound = Sqrtf(11.656887 * T / 0.0289644);
  if (p.airDensity == 0) {
    // Pressure is filled in only when the density has to be computed; with a given density, a
    // pressure of 0 stays 0.
    if (p.pressure == 0)
      p.pressure = static_cast<float>(1013.25 * std::exp(-0.0289644 * p.gravity * p.altitude / (8.31447 * T)));
    double t = T - 273.15;
    // e is the water vapour's share of the pressure, in hPa like the pressure itself. Dry air and
    // vapour are then added with their own gas constants: 1013.25 hPa, 288.15 K and no humidity
    // give about 1.225 kg/m3.
    double e = p.humidity / 100.0 * 6.1078 * std::pow(10.0, 7.5 * t / (t + 237.3));
    p.airDensity = static_cast<float>((p.pressure - e) / (2.8705 * T) + e / (4.61495 * T));
  }
  if (!NoFault() || !Finite(p, offsetof(PhysicalRecord, latitude), sizeof(PhysicalRecord)))
    return vk::kBadEnvironmentData;
  state.env.word |= kEnvPhysical;
  return 0;
}

uint16_t SetShooter(EngineState& state, const ShooterRecord* record, const BarrelEntry* barrels) {
  if (!SizeIs(record)) return vk::kStructureIsIncorrectLength;
  if (record->version != 0) return vk::kStructureVersionIsIncorrect;
  ShooterRecord& s = state.env.shooter;
  s = *record;
  state.env.word &= static_cast<uint16_t>(~kEnvShooter);
  if (s.barrelCount > 4) return vk::kBarrelNumberIsInvalid;
  if (s.barrelCount > 0 && barrels == nullptr) return vk::kStructureIsIncorrectLength;
  // All entries are checked before the first is copied, so a bad one leaves the previous barrels
  // in place, although the shooter record has already been replaced.
  for (int i = 0; i < s.barrelCount; ++i)
    if (!SizeIs(&barrels[i])) return vk::kStructureIsIncorrectLength;
  // Entries beyond the count are blanked so that none survive from an earlier call.
  for (int i = 0; i < 4; ++i) state.env.barrels[i] = i < s.barrelCount ? barrels[i] : BarrelEntry{};
  std::feclearexcept(FE_ALL_EXCEPT);
  // An eyeDistance of 0 raises a divide or invalid fault here, which the NoFault test below turns
  // into an error.
  state.env.shooterRatio = (s.aimAcross - s.eyeAcross) / s.eyeDistance;
  // The caller counts barrels from 1 and the engine from 0; both 0 and 1 select the first. A
  // barrelCount of 0 fails the next test, since 0 >= 0.
  if (s.barrelInUse > 0) --s.barrelInUse;
  if (s.barrelInUse >= s.barrelCount) return vk::kBarrelNumberIsInvalid;
  bool finite = Finite(s, offsetof(ShooterRecord, eyeAcross), offsetof(ShooterRecord, barrelCount)) &&
                std::isfinite(s.muzzleAngle1) && std::isfinite(s.muzzleAngle2) && std::isfinite(state.env.shooterRatio);
  for (int i = 0; i < s.barrelCount; ++i)
    finite = finite && Finite(state.env.barrels[i], offsetof(BarrelEntry, lateral), sizeof(BarrelEntry));
  if (!NoFault() || !finite) return vk::kBadEnvironmentData;
  state.env.word |= kEnvShooter;
  return 0;
}

uint16_t SetRoom(EngineState& state, const RoomRecord* record) {
  if (!SizeIs(record)) return vk::kStructureIsIncorrectLength;
  if (record->version != 1) return vk::kStructureVersionIsIncorrect;
  RoomRecord& r = state.env.room;
  r = *record;
  state.env.word &= static_cast<uint16_t>(~kEnvRoom);
  if (!Finite(r, offsetof(RoomRecord, simulator), offsetof(RoomRecord, headsSwapped))) return vk::kBadEnvironmentData;

  // An edge may fall short of its wall only when that wall's depth is 0; otherwise the two must
  // agree within 1e-5.
  bool leftOk = r.leftEdge <= r.leftWall && (r.leftWallDepth == 0 || std::fabs(r.leftEdge - r.leftWall) <= 1e-5f);
  bool rightOk = r.rightEdge <= r.rightWall && (r.rightWallDepth == 0 || std::fabs(r.rightEdge - r.rightWall) <= 1e-5f);
  if (!leftOk || !rightOk) return vk::kInvalidWallDimension;
  // Must be taken before the left side changes sign below: edges of 2 and 3 give a width of 5, but
  // would give 1 afterwards.
  float frontWidth = r.leftEdge + r.rightEdge;

  std::feclearexcept(FE_ALL_EXCEPT);
  RoomGeometry& g = state.env.geometry;
  Vec3 S = FromArray(r.simulator);
  Vec3 toUnit = S - Vec3{r.aimAcross, r.aimHeight, 0};
  // A unit standing on its own aim point has no direction.
  if (Length(toUnit) == 0.0f) return vk::kBadEnvironmentData;
  // The front wall is the plane z = 0 and back points from the aim point to the unit. Right, then
  // the tilted back, then up are each derived from the axes before them, so negating right for
  // swapped heads also reverses the tilt and the up axis.
  g.back = Normalise(toUnit);
  g.right = Normalise(Cross(kAxisY, g.back));
  if (r.headsSwapped != 0) g.right = -g.right;
  g.back = RotateAboutAxis(g.right, g.back, -r.tilt * kDegree);
  g.up = Normalise(Cross(g.back, g.right));

  // Distances to the left become x coordinates, which are negative on that side.
  r.leftWall = -r.leftWall;
  r.leftEdge = -r.leftEdge;

  float H = r.wallHeight;
  // A positive lower edge is a height; zero or less is measured down from the wall top, so -0.5 on
  // a wall of 3 gives 2.5.
  float y0 = r.slopeLowerEdge > 0 ? r.slopeLowerEdge : H + r.slopeLowerEdge;
  float zS;
  // A positive slopeLength runs along the slope and is reduced to its horizontal depth; zero or
  // less is that depth negated. With a wall height of 3, a lower edge at 2.4 and a length of 1,
  // the rise is 0.6 and the depth 0.8. A length shorter than the rise cannot reach the top.
  if (r.slopeLength > 0) {
    float rise = H - y0;
    if (r.slopeLength * r.slopeLength < rise * rise) return vk::kInvalidSlopingWallDimensions;
    zS = Sqrtf(r.slopeLength * r.slopeLength - rise * rise);
  } else {
    zS = -r.slopeLength;
  }
  g.slopeY0 = y0;
  g.slopeZ = zS;
  g.slopeNormal = Normalise({0, zS, -(H - y0)});
  // The stored record now holds the resolved height and depth, not the caller's two notations.
  r.slopeLowerEdge = y0;
  r.slopeLength = zS;
  if (!NoFault() || !std::isfinite(g.back.x + g.back.y + g.back.z + g.up.x + g.up.y + g.up.z))
    return vk::kBadEnvironmentData;
  // SetSimulator also sets its bit before this call, so whichever of the two succeeds last runs
  // UpdateRoomGeometry with both bits set.
  state.env.word |= kEnvRoom;
  UpdateRoomGeometry(state);

  const int16_t classes[3] = {state.setup.LaserAdjustHalfEffectLow, state.setup.LaserAdjustHalfEffectMed,
                              state.setup.LaserAdjustHalfEffectHigh};
  for (int c = 0; c < 3; ++c) {
    // Each class is a percentage of the front width, turned into the angle it spans from the
    // unit's distance and scaled by 3500. Class 10 with a width of 5 at distance 4 is 0.5 across,
    // giving about 437.
    g.halfEffect[c] = 2 * Atanf(classes[c] * frontWidth / 100 / (2 * S.z)) * 3500;
    g.halfEffectSquared[c] = g.halfEffect[c] * g.halfEffect[c];
  }
  g.overlapAngle = state.setup.LaserAdjustOverlapAngle * kPi / 180;
  g.overlapAngleSquared = g.overlapAngle * g.overlapAngle;
  return 0;
}

SimulatorRecord DefaultSimulatorRecord() {
  // A nominal unit three metres from the front wall with two heads 0.1 m either side of its
  // reference point, each imager seeing 0.9 m either side of its centre line there.
  SimulatorRecord r{};
  r.size = sizeof(SimulatorRecord);
  r.version = 2;
  r.referenceDistance = 3.0f;
  r.leftDistance = 1.5f;
  r.rightDistance = 1.5f;
  r.ceilingHeight = 1.5f;
  for (int h = 0; h < 2; ++h) {
    HeadBlock& b = r.heads[h];
    b.pivot[0] = h == 0 ? -0.1f : 0.1f;
    // -1 reads as 0xFFFF, the mark for no spot.
    b.laserSpot[0] = b.laserSpot[1] = -1;
    for (auto& spot : b.referenceSpots) spot[0] = spot[1] = -1;
    // Nonzero counts keep SetSimulator from treating the head as undefined; with no reference
    // points they lead it to ComputeHeadAlignment.
    b.measurements[0] = b.measurements[1] = 1;
    b.viewHalfWidth = 0.9f;
    b.quarterTurn[0] = b.quarterTurn[1] = 3000;
  }
  r.laserExit[1] = 0.03f;
  r.imager[1] = -0.03f;
  return r;
}

// A null record selects the default unit. The heads are worked through in order, and the first
// error stops that loop but not the write-back to the caller's record, which happens before the
// result is returned.
uint16_t SetSimulator(EngineState& state, SimulatorRecord* record, const ServoCalibrationPoint* points,
                      bool* calibrationDefined) {
  // An all-ones record succeeds before anything is touched, so the stored simulator, its bit and
  // calibrationDefined keep their values.
  if (IsAllOnes(record)) return 0;
  bool unused = false;
  bool& defined = calibrationDefined != nullptr ? *calibrationDefined : unused;
  SimulatorRecord fallback;
  bool isDefault = record == nullptr;
  if (isDefault) {
    fallback = DefaultSimulatorRecord();
    for (int h = 0; h < 2; ++h) {
      uint16_t type = state.link.detectedImager[h] != 0 ? state.link.detectedImager[h] : 2;
      fallback.heads[h].imagerType = type;
      ImagerCentre(type, fallback.heads[h].imagerCentre);
    }
  }
  const SimulatorRecord* source = isDefault ? &fallback : record;
  if (!SizeIs(source)) return vk::kStructureIsIncorrectLength;
  if (source->version != 2) return vk::kStructureVersionIsIncorrect;
  SimulatorRecord& sim = state.env.simulator;
  sim = *source;
  state.env.word &= static_cast<uint16_t>(~kEnvSimulator);
  for (HeadState& h : state.heads) {
    // Swapping with an empty vector releases the old table's memory, which clear() need not do.
    for (auto& table : h.tables) std::vector<ServoPoint>().swap(table);
    h.geometry = HeadGeometry{};
  }
  ServoState& servo = state.servo;
  servo.dropped = 0;
  servo.tableFault = false;
  defined = false;
  bool calibration = sim.referenceCount != 0;
  bool floatsOk = Finite(sim, offsetof(SimulatorRecord, referenceDistance), offsetof(SimulatorRecord, heads)) &&
                  Finite(sim, offsetof(SimulatorRecord, laserExit), offsetof(SimulatorRecord, referenceCount)) &&
                  std::isfinite(sim.markDistance);
  for (const ReferencePoint& p : sim.references)
    floatsOk = floatsOk && std::isfinite(p.first) && std::isfinite(p.second);
  for (const HeadBlock& b : sim.heads)
    floatsOk = floatsOk && Finite(b, 0, offsetof(HeadBlock, imagerCentre)) && std::isfinite(b.viewHalfWidth);
  // Held rather than returned, so that the write-back below still runs.
  uint16_t error = floatsOk ? 0 : vk::kBadEnvironmentData;

  std::feclearexcept(FE_ALL_EXCEPT);
  const ServoCalibrationPoint* next = points;
  for (int h = 0; h < 2 && error == 0; ++h) {
    HeadBlock& hb = sim.heads[h];
    HeadState& hs = state.heads[h];
    HeadGeometry& g = hs.geometry;
    std::memset(hb.centreOnWall, 0, 16);
    // Larger figures are worse, as the threshold tests near the end show, so 999 stands until a
    // fit replaces it.
    hb.cameraQuality = hb.servoQuality[0] = hb.servoQuality[1] = 999.0f;
    // Without reference points or measurements the head stays undefined and gets nominal slopes,
    // with bit 0 of each servo type choosing the direction. That becomes an error below only if
    // the open link reports the head present.
    if (!calibration && hb.measurements[0] == 0 && hb.measurements[1] == 0) {
      hb.cameraQuality = hb.servoQuality[0] = hb.servoQuality[1] = 0;
      g.panSlope = (hb.servoType[0] & 1) ? -3500.0f : 3500.0f;
      g.tiltSlope = (hb.servoType[1] & 1) ? -3500.0f : 3500.0f;
      continue;
    }
    g.defined = 1;
    // A detected type outranks the record's. When none was detected, the record's type must be 1
    // to 3 and is then remembered as detected, so it also outranks the types in later records
    // while it stays set.
    uint16_t type = state.link.detectedImager[h];
    if (type == 0) {
      if (hb.imagerType > 3) {
        error = vk::kImagerTypeIsInvalid;
        break;
      }
      if (hb.imagerType == 0) {
        error = vk::kImagerTypeIsUnknown;
        break;
      }
      type = hb.imagerType;
      state.link.detectedImager[h] = type;
    }
    hb.imagerType = type;
    if (state.link.open && state.link.newerProtocol && (hb.servoType[0] != 0 || hb.servoType[1] != 0)) {
      error = vk::kBadServoTypeForV4Simulator;
      break;
    }
    ImagerCentre(type, g.imagerCentre);
    if (calibration) {
      if ((error = FitHeadCalibration(state, h)) != 0) break;
      Vec3 P = FromArray(sim.laserExit), Q = FromArray(sim.imager);
      if (static_cast<uint16_t>(hb.laserSpot[0]) != 0xFFFF) {
        Vec3 d;
        if ((error = ComputeHeadTransform(state, h, hb.laserSpot[0], hb.laserSpot[1], &d)) != 0) break;
        // The ray d from the imager is extended to the reference plane, and x and y are where it
        // lands relative to the laser exit. With the imager at y -0.03, the exit at 0.03 and the
        // plane 3 away, a ray straight ahead gives y = -0.06 and a tiltOffset of about -0.02.
        float H1 = hb.pivot[2] + sim.referenceDistance + Q.z;
        float H2 = hb.pivot[2] + sim.referenceDistance + P.z;
        float x = d.x * (-H1 / d.z) + Q.x - P.x;
        float y = d.y * (-H1 / d.z) + Q.y - P.y;
        hb.laserOffset[0] = x;
        hb.laserOffset[1] = y;
        g.panOffset = Atanf(x / H2);
        g.tiltOffset = Atanf(y / H2);
        if (sim.flags & 0x02) hb.laserOffset[0] = Atanf(Sqrtf(x * x + y * y) / H2) / kDegree;
      } else {
        hb.laserOffset[0] = hb.laserOffset[1] = 0;
        g.panOffset = g.tiltOffset = 0;
      }
      for (int axis = 0; axis < 2 && error == 0; ++axis) {
        uint16_t count = hb.measurements[axis];
        // The points lie end to end, head by head and pan before tilt, and next moves past each
        // run. With counts 5 and 4 for the first head, the second head's points start at index 9.
        // A null pointer is passed on unchanged.
        error = BuildServoTables(state, h, axis, next, count);
        if (next != nullptr) next += count;
      }
      if (error != 0) break;
    } else {
      // The default record is left out because its centre came from ImagerCentre and it has no
      // laser spot.
      if (!isDefault) {
        // Pixels to spot units; a laser spot of 0xFFFF means none and stays so.
        for (uint16_t& c : hb.imagerCentre) c = static_cast<uint16_t>(c * 2);
        if (static_cast<uint16_t>(hb.laserSpot[0]) != 0xFFFF)
          for (int16_t& c : hb.laserSpot) c = static_cast<int16_t>(c * 2);
      }
      if ((error = ComputeHeadAlignment(state, h)) != 0) break;
    }
  }
  if (error == 0 && state.link.open) {
    for (int h = 0; h < 2; ++h)
      if (state.link.headPresent[h] && !state.heads[h].geometry.defined)
        error = vk::kMissingCalibrationDataForRequiredHead;
  }
  if (error == 0 && !NoFault()) error = vk::kBadEnvironmentData;

  if (!isDefault) {
    for (int h = 0; h < 2; ++h) {
      record->heads[h].imagerType = sim.heads[h].imagerType;
      // Copied by byte count, so a change to HeadBlock's layout from centreOnWall on must be
      // matched here and in the 16 bytes cleared above.
      std::memcpy(record->heads[h].centreOnWall, sim.heads[h].centreOnWall, 28);
    }
  }
  // Runs after the write-back, so the caller can read the quality figures that caused a rejection.
  if (calibration && error == 0) {
    for (int h = 0; h < 2 && error == 0; ++h) {
      if (!state.heads[h].geometry.defined) continue;
      const HeadBlock& hb = sim.heads[h];
      if (hb.cameraQuality > state.setup.CameraBadnessThreshold)
        error = vk::kDefectiveCameraCalibrationData;
      else if (hb.servoQuality[0] > state.setup.ServoBadnessThreshold ||
               hb.servoQuality[1] > state.setup.ServoBadnessThreshold)
        error = vk::kDefectiveServoCalibrationData;
    }
  }
  sim.dropped = servo.dropped;
  if (!isDefault) record->dropped = servo.dropped;
  if (error != 0) return error;
  // Flag 0x01 accepts a unit despite a servo table fault.
  if (servo.tableFault && !(sim.flags & 0x01)) return vk::kDefectiveServoCalibrationData;
  state.env.word |= kEnvSimulator;
  defined = calibration;
  // Flag 0x04 zeroes the servo offsets and leaves them neither known nor pending; otherwise they
  // are marked pending before ApplyServoCalibration runs.
  if (sim.flags & 0x04) {
    for (int i = 0; i < 4; ++i) servo.kept[i] = servo.adjust[i] = servo.effective[i] = 0;
    servo.offsetsKnown = servo.offsetsPending = false;
  } else {
    servo.offsetsPending = true;
    ApplyServoCalibration(state, nullptr);
  }
  UpdateRoomGeometry(state);
  return 0;
}

uint16_t SetEnvironment(EngineState& state, const EnvironmentRecord* record, const ServoCalibrationPoint* points,
                        bool* calibrationDefined) {
  if (!SizeIs(record)) return vk::kStructureIsIncorrectLength;
  const EnvironmentRecord& e = *record;
  PhysicalRecord physical{};
  physical.size = sizeof physical;
  // Copies a run of fields starting at latitude, so PhysicalRecord must keep the order of the
  // combined record; the simulator copies below depend on order in the same way.
  std::memcpy(&physical.latitude, e.physical, sizeof e.physical);

  SimulatorRecord sim{};
  sim.size = sizeof sim;
  sim.version = 2;
  std::memcpy(&sim.referenceDistance, e.simulatorDistances, sizeof e.simulatorDistances);
  std::memcpy(sim.heads, e.heads, sizeof e.heads);
  std::memcpy(sim.laserExit, e.laserExit, sizeof e.laserExit);
  std::memcpy(sim.imager, e.imager, sizeof e.imager);
  sim.referenceCount = e.referenceCount;
  sim.seenCount = e.seenCount;
  std::memcpy(sim.references, e.references, sizeof e.references);
  sim.markDistance = e.markDistance;
  sim.mirrorImager = e.mirrorImager;

  ShooterRecord shooter{};
  shooter.size = sizeof shooter;
  shooter.eyeHeight = e.eyeHeight;
  shooter.eyeDistance = e.eyeDistance;
  shooter.barrelLength = e.barrelLength;
  shooter.secondGunLength = e.secondGunLength;
  shooter.barrelInUse = e.barrelInUse;
  shooter.muzzleAngle1 = e.muzzleAngles[0];
  shooter.muzzleAngle2 = e.muzzleAngles[1];
  shooter.barrelCount = 4;
  BarrelEntry barrels[4];
  for (int i = 0; i < 4; ++i) barrels[i] = BarrelEntry{sizeof(BarrelEntry), e.barrels[i][0], e.barrels[i][1]};

  RoomRecord room{};
  room.size = sizeof room;
  room.version = 1;
  room.simulator[0] = e.simulatorAcross;
  room.simulator[1] = e.simulatorHeight;
  room.simulator[2] = e.simulatorDistance;
  room.aimAcross = e.aimAcross;
  room.aimHeight = e.aimHeight;
  room.tilt = e.tilt;
  room.wallHeight = e.wallHeight;
  // Heights and depths given relative to the eye become absolute: an eye at 1.6 that is 1.2 above
  // the lowest point gives 0.4.
  room.lowestHeight = shooter.eyeHeight - e.eyeAboveLowest;
  room.depthLimit = e.depthBehindEye + shooter.eyeDistance;
  // Equal edge and wall values pass SetRoom's edge test.
  room.leftWall = room.leftEdge = e.leftWall;
  room.rightWall = room.rightEdge = e.rightWall;
  room.slopeLowerEdge = e.slopeLowerEdge;
  room.slopeLength = e.slopeLength;

  state.env.word = 0;
  state.env.physical = PhysicalRecord{};
  state.env.simulator = SimulatorRecord{};
  state.env.room = RoomRecord{};
  state.env.shooter = ShooterRecord{};
  // A braced list is evaluated left to right, so the setters run in this order. All four run even
  // when one fails, and the first error is returned. SetSimulator writes its results into the
  // local sim, so the caller's record stays unchanged.
  uint16_t results[4] = {SetPhysical(state, &physical), SetSimulator(state, &sim, points, calibrationDefined),
                         SetRoom(state, &room), SetShooter(state, &shooter, barrels)};
  for (uint16_t r : results)
    if (r != 0) return r;
  return 0;
}

// Hands out pointers into the live state, not copies, so later setter calls change what the caller
// sees.
uint16_t GetEnvironment(EngineState& state, EnvironmentQuery* query) {
  if (query == nullptr || query->size != kEnvironmentQuerySize) return vk::kStructureIsIncorrectLength;
  query->environment = state.env.word;
  query->physical = &state.env.physical;
  query->simulator = &state.env.simulator;
  query->room = &state.env.room;
  query->shooter = &state.env.shooter;
  query->barrels = state.env.barrels;
  query->head1 = &state.heads[0].geometry;
  query->head2 = &state.heads[1].geometry;
  return 0;
}

uint16_t SlopingWallCalibration(EngineState& state, SlopingWallPoint* points, uint16_t count, float height) {
  if (state.env.word != kEnvComplete) return vk::kEnvironmentNotDefined;
  // Written as a negation so that NaN is refused too.
  if (!(height >= 0)) return vk::kInvalidSlopingWallDimensions;
  const RoomGeometry& g = state.env.geometry;
  // A slope that starts at or above the wall top means there is none, and the points stay as they
  // are.
  if (!(g.slopeY0 < state.env.room.wallHeight)) return 0;
  if (count > 0 && points == nullptr) return vk::kInvalidServoCalibrationData;
  for (uint16_t i = 0; i < count; ++i) {
    SlopingWallPoint& p = points[i];
    // A point measured as if the front wall went straight up is laid back along the slope. With
    // the normal (0, 0.8, -0.6) and height 2.4, a point at 2.9 is 0.5 above, so first becomes 0.4
    // and second 2.7. State 4 keeps it from being converted again.
    if (p.state == 0 && p.second > height) {
      if (std::fabs(p.first) > 1e-5f) return vk::kInvalidServoCalibrationData;
      float above = p.second - height;
      p.first = above * g.slopeNormal.y;
      p.second = height - above * g.slopeNormal.z;
      p.state = 4;
    } else if (p.state == 1) {
      // State 1 is kept, so a second pass over the same array would add the depth again.
      p.second += g.slopeZ;
    }
  }
  return 0;
}

}  // namespace vk::engine
