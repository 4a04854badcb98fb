/*
 * Measures how far the shot line lands from a point shown by a head's laser, and derives muzzle
 * angles from the same kind of observation. Both start in SightPoint, which turns the spot seen by
 * the imager into a room position. ComputeAim then follows the shot line from the muzzle to the
 * surface, while the calibrations compare the sight point with the eye and barrel geometry.
 * Results are written once every step has succeeded, and new muzzle angles reach the shared
 * shooter record through StoreMuzzleAngles.
 */
#include "shot_angles.h"
#include "aim.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "charge.h"
#include "head_index.h"
#include "heads.h"
#include "room.h"

namespace vk::engine {

namespace {

// Angles above pi come back by a whole turn.
float Reduced(float a) { return a > kPiF ? a - 6.2831855f : a; }

Vec3 Eye(const EngineState& state) {
  const ShooterRecord& s = state.env.shooter;
  return {s.eyeAcross, s.eyeHeight, s.eyeDistance};
}

// The index counts from 0 and is clamped to 3, unlike the barrel number in an aim request, which
// counts from 1.
const BarrelEntry& BarrelInUse(const EngineState& state) {
  return state.env.barrels[std::min<uint16_t>(state.env.shooter.barrelInUse, 3)];
}

// The sight point of the gun: where the imager of a head, turned to show a surface point, sees
// the gun's spot.
uint16_t SightPoint(const EngineState& state, int head, float u, float v, uint16_t code, int16_t x, int16_t y,
                    Vec3* out) {
  LaserAim aim;
  if (uint16_t e = ComputeLaserPosition(state, u, v, code, head, 0, &aim, false)) return e;
  // Without a sight point there is nothing to measure: its error is the answer.
  return ComputeAimGeometry(state, head, aim.pan, aim.tilt, x, y, 0xFFFF, out);
}

// New muzzle angles for the shooter set-up, which shot evaluations read under their lock.
void StoreMuzzleAngles(EngineState& state, float a1, float a2) {
  // The lock is optional. Both angles change under one hold, so a reader that takes the lock
  // cannot see one new and one old angle.
  std::unique_ptr<EngineLock>& lock = state.shotLock;
  if (lock) lock->lock();
  state.env.shooter.muzzleAngle1 = a1;
  state.env.shooter.muzzleAngle2 = a2;
  if (lock) lock->unlock();
}

}  // namespace

uint16_t ComputeAim(EngineState& state, AimRequest* request, uint16_t flags, float lateral) {
  if (request == nullptr) return vk::kStructureIsIncorrectLength;
  AimRequest& r = *request;
  int head;
  if (uint16_t e = HeadIndexForNumber(state, r.head, &head)) return e;
  const ShooterRecord& shooter = state.env.shooter;
  // Barrel 0 is allowed and means no lateral or vertical offset.
  if (r.barrel > shooter.barrelCount) return vk::kBarrelNumberIsInvalid;
  if ((state.env.word & kEnvComplete) != kEnvComplete) return vk::kEnvironmentNotDefined;
  if (!std::isfinite(r.elevation) || !std::isfinite(lateral)) return vk::kInvalidDistanceValue;

  Vec3 P;
  if (uint16_t e = SightPoint(state, head, r.x, r.y, r.surface, r.spotX, r.spotY, &P)) return e;
  // Starts as the sight point and is replaced in place by a direction.
  Vec3 d = P;
  BarrelDirectionToPoint(state, &d, (flags & kAimEyeLine) != 0);
  // Crossing with Y fails when d is almost parallel to it, so X takes over there.
  const Vec3 right = Normalise(Cross(d, std::fabs(Dot(d, kAxisY)) > 0.99999f ? kAxisX : kAxisY));
  const Vec3 up = Normalise(Cross(right, d));
  // Elevation and lateral bend this copy alone; the muzzle position below still follows the unbent
  // barrel direction d.
  Vec3 s = d;
  OffsetShotDirection(&s, nullptr, r.elevation, lateral);
  BarrelEntry barrel{};
  if (r.barrel != 0) barrel = state.env.barrels[(r.barrel - 1) & 3];
  const Vec3 muzzle = Eye(state) + d * shooter.barrelLength + right * barrel.lateral - up * barrel.vertical;

  const uint16_t surface = r.surface & 7;
  Vec3 hit, target;
  if (uint16_t e = ProjectToRoom(state, muzzle, s, surface, &hit)) return e;
  if (uint16_t e = ConvertWallCoordinates(state, r.x, r.y, r.surface, 0, &target)) return e;
  const Vec3 miss = hit - target;
  // The two errors are measured within the surface. The left wall reverses the sign of z: a miss
  // of 0.2 along z reads -0.2 there and 0.2 in the default case.
  switch (surface) {
    case kSurfaceFront:
      r.errorFirst = miss.x;
      r.errorSecond = miss.y;
      break;
    case kSurfaceCeiling:
      r.errorFirst = miss.x;
      r.errorSecond = miss.z;
      break;
    case kSurfaceLeft:
      r.errorFirst = -miss.z;
      r.errorSecond = miss.y;
      break;
    default:
      r.errorFirst = miss.z;
      r.errorSecond = miss.y;
      break;
  }
  return 0;
}

uint16_t AimEx(EngineState& state, AimRequestEx* request) {
  if (request == nullptr || request->size != sizeof(AimRequestEx)) return vk::kStructureIsIncorrectLength;
  // The inner record is copied back after a failure as well, which changes nothing, since
  // ComputeAim writes its error fields on success alone.
  AimRequest inner = request->request;
  const uint16_t e = ComputeAim(state, &inner, request->flags, request->lateral);
  request->request = inner;
  return e;
}

uint16_t MuzzleAnglesFromSightPoint(const EngineState& state, Vec3 P, float* a1, float* a2) {
  const ShooterRecord& s = state.env.shooter;
  const Vec3 E = Eye(state);
  const BarrelEntry& barrel = BarrelInUse(state);
  // The shooter faces towards smaller z. With the eye at z 5, the point at z 0 and lengths of 0.7
  // and 0.3, the depth is 4. A sideways offset of 0 then gives an angle of pi, an offset of 4
  // gives 3/4 pi, and -4 gives 5/4 pi, which Reduced brings to -3/4 pi.
  const float depth = E.z - P.z - s.barrelLength - s.secondGunLength;
  // Keeps the divisions below away from zero and negative depths; the negated form refuses NaN as
  // well.
  if (!(depth > 1e-4f)) return vk::kBarrelIsTooLong;
  *a1 = Reduced(kPiF - Atanf((P.x - barrel.lateral - E.x) / depth));
  *a2 = Reduced(kPiF - Atanf((P.y + barrel.vertical - E.y) / depth));
  return 0;
}

uint16_t CalibrateMuzzle(EngineState& state, MuzzleCalibration* record) {
  if (record == nullptr) return vk::kStructureIsIncorrectLength;
  if ((state.env.word & kEnvComplete) != kEnvComplete) return vk::kEnvironmentNotDefined;
  int head;
  if (uint16_t e = HeadIndexForNumber(state, record->head, &head)) return e;
  Vec3 P;
  // The reference point is fixed at (0, 0) on the front surface, so the record supplies just the
  // head and the spot.
  if (uint16_t e = SightPoint(state, head, 0, 0, kSurfaceFront, record->spotX, record->spotY, &P)) return e;
  float a1, a2;
  if (uint16_t e = MuzzleAnglesFromSightPoint(state, P, &a1, &a2)) return e;
  record->angle1 = a1;
  record->angle2 = a2;
  StoreMuzzleAngles(state, a1, a2);
  return 0;
}

uint16_t CalibrateMuzzleEx(EngineState& state, MuzzleCalibrationEx* record) {
  if (record == nullptr) return vk::kStructureIsIncorrectLength;
  if ((state.env.word & kEnvComplete) != kEnvComplete) return vk::kEnvironmentNotDefined;
  int head;
  if (uint16_t e = HeadIndexForNumber(state, record->head, &head)) return e;
  if (!std::isfinite(record->x) || !std::isfinite(record->y)) return vk::kInvalidDistanceValue;
  Vec3 P1, P2;
  if (uint16_t e = SightPoint(state, head, record->x, record->y, record->surface, record->spotX, record->spotY, &P1))
    return e;
  if (uint16_t e = LocateOnRoomSurface(state, record->x, record->y, record->surface, 0, &P2)) return e;
  const ShooterRecord& s = state.env.shooter;
  const Vec3 E = Eye(state);
  const Vec3 v = P1 - E;
  // The line from the eye to the requested point replaces the fixed z axis of
  // MuzzleAnglesFromSightPoint. With u = (0, 0, -1), right is +X and up is +Y, and both methods
  // give the same angles.
  const Vec3 u = Normalise(P2 - E);
  const Vec3 right = Normalise(Cross(u, std::fabs(Dot(u, kAxisY)) > 0.99999f ? kAxisX : kAxisY));
  const Vec3 up = Normalise(Cross(right, u));
  const BarrelEntry& barrel = BarrelInUse(state);
  const Vec3 m = right * barrel.lateral + u * (s.secondGunLength + s.barrelLength) - up * barrel.vertical;
  // The sight point as seen from the muzzle; its part along u is the depth for both angles.
  const Vec3 q = v - m;
  const float den = Dot(q, u);
  if (!(den >= 1e-5f)) return vk::kBarrelIsTooLong;
  const float a1 = Reduced(kPiF - Atanf(Dot(q, right) / den));
  const float a2 = Reduced(kPiF - Atanf(Dot(q, up) / den));
  record->angle1 = a1;
  record->angle2 = a2;
  // Reached after every check has passed, so a refused calibration leaves the stored angles alone.
  StoreMuzzleAngles(state, a1, a2);
  return 0;
}

}  // namespace vk::engine
