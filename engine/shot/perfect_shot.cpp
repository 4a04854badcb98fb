/*
 * Solves for the gun direction whose charge meets a clay in flight, then has EvaluateShot judge
 * that shot. PerfectShot checks the request and works on a copy of the record, while
 * ComputePerfectShot flies a trial charge, measures how far its pattern centre lies from the clay
 * as seen from the eye, and turns the shot until that offset is negligible. The trials rewrite the
 * row's shot state and path table, so they run under shotLock, which is released before
 * EvaluateShot because that takes it itself. The range and time functions at the end only read the
 * trap's flight.
 */
#include "shot_angles.h"
#include "perfect_shot.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "charge.h"
#include "flight.h"
#include "room.h"
#include "sight.h"
#include "traps.h"

namespace vk::engine {

namespace {

constexpr uint32_t kFirstPathSteps = 100;
constexpr uint32_t kFullPathSteps = 500;
constexpr uint32_t kPathStepGrowth = 200;
constexpr int kCorrections = 10;

// The aim point: where the gun line from the eye meets the front wall or the ceiling, in room
// axes relative to the eye (lateral, vertical, depth; depth grows towards the shooter's back).
uint16_t AimPoint(const EngineState& state, const TrapState& row, Vec3 gun, Vec3* out) {
  const TrapView& v = row.view;
  const Vec3 X = v.position + gun;
  const Vec3 r = Normalise(Vec3{Dot(X, v.right) + v.t2, Dot(X, v.up) + v.t3, Dot(X, v.back) + v.t1});
  const ShooterRecord& s = state.env.shooter;
  const float Lb = s.barrelLength, Ey = s.eyeHeight, Ez = s.eyeDistance, H = state.env.room.wallHeight;
  // The distance from the eye along r is along + Lb, chosen so that depth reaches -Ez: with r.z =
  // -0.8, Ez = 4 and Lb = 1, along is 4 and the whole distance 5. Directions almost parallel to
  // the wall are kept out, as the division would blow up.
  if (r.z <= -0.01f) {
    const float along = -(Lb * r.z + Ez) / r.z;
    const float vertical = along * r.y + Lb * r.y;
    if (vertical <= H - Ey) {
      *out = {along * r.x + Lb * r.x, vertical, -Ez};
      return 0;
    }
  }
  // A line that passes over the wall or points away from it needs some climb to reach the ceiling;
  // without it there is no aim point.
  if (r.y < 0.01f) return vk::kOutOfSimulatorOrRoomRange;
  const float along = (H - Ey - Lb * r.y) / r.y;
  *out = {along * r.x + Lb * r.x, H - Ey, along * r.z + Lb * r.z};
  return 0;
}

}  // namespace

// A return of 0 does not by itself mean a solution. The early exits leave the low byte of solved
// as AimSolution{} set it, only the last step clears it, and PerfectShot reads 0xFF there as a
// clay that can't be hit.
uint16_t ComputePerfectShot(EngineState& state, TrapState& row, ShotRecord* record, AimSolution* out) {
  AimSolution& a = *out;
  a = AimSolution{};
  ShotRecord& r = *record;
  const bool extended = r.size == kShotRecordExtendedSize;
  if (r.barrel > state.env.shooter.barrelCount) return vk::kBarrelNumberIsInvalid;
  uint32_t steps = kFirstPathSteps;
  int budget = kCorrections;

  // 2. The clay at the shot time, and whether the laser can show it.
  const float t = r.shotTime;
  LaserTarget target;
  if (uint16_t e = ClayLaserPosition(state, row, &target, t, 0)) return e;
  a.status = target.state;
  if (target.state & kLaserEnded) return vk::kClayHasLanded;
  if (target.state & kLaserUnreachable) return 0;
  // Each servo value is cut to 16 bits before packing, so a negative one cannot spill its sign
  // into the other half: -1 and 2 give 0x0002FFFF.
  a.servoWord = static_cast<uint16_t>(target.servo[0]) | static_cast<uint32_t>(static_cast<uint16_t>(target.servo[1]))
                                                             << 16;
  a.laserShown = 1;
  a.visible = !(target.state & kAimHeadTooFast) && IsClayObscured(state, row, target.position) == 0 ? 1 : 0;

  // 3.
  const TrapView& view = row.view;
  const Vec3 S = view.position;
  const Vec3 clay = target.position;
  // The first trial points straight at the clay's place at the shot time, with no lead; the
  // corrections below add the lead and the drop.
  Vec3 d = Normalise(clay - S);
  ToArray(d, r.shotDirection);
  ShotState& shot = row.shot;
  shot.muzzleVelocity = r.muzzleVelocity;
  // Half the air density times the pellets' total frontal area, per unit of load mass. The drag
  // coefficient is not included, and the load mass must not be zero, which PerfectShot checks.
  shot.dragBase =
      state.env.physical.airDensity * 1.5707964f * r.pelletRadius * r.pelletRadius * r.pelletCount / r.loadMass;
  // Barrels 0 and 1 both use entry 0, barrel 2 uses entry 1, and the mask keeps the index within 0
  // to 3.
  const BarrelEntry& barrel = state.env.barrels[r.barrel == 0 ? 0 : (r.barrel - 1) & 3];
  const float elevation = r.impactElevation * kDeg, lateral = extended ? r.impactLateral * kDeg : 0.0f;

  Vec3 gun;
  FlightSample charge{};
  ClayPosition impact;
  for (;;) {
    // 4. The gun line that throws the charge along d.
    const Vec3 right = Normalise(std::fabs(Dot(d, kAxisZ)) > 0.99999f ? view.right : Cross(d, kAxisZ));
    const Vec3 up = Normalise(Cross(right, d));
    // The charge strikes off the gun line by these angles, so the gun is set back by them: with an
    // elevation of 1 degree and a level d, it points 1 degree below d.
    gun = Normalise(d - up * Tanf(elevation) - right * Tanf(lateral));
    ToArray(gun, r.gunDirection);
    ToArray(d, r.shotDirection);
    shot.gunDirection = gun;
    shot.shotDirection = d;
    if (uint16_t e = BuildShotPath(state, row, barrel, clay, steps)) return e;
    ClosestApproach approach;
    if (uint16_t e = FindClosestApproach(state, row, t, clay, false, &approach)) return e;

    // 5.
    if (uint16_t e = ClayPositionAtTime(state, row, t + approach.time, 0, &impact)) return e;
    ToArray(impact.position, r.clayAtImpact);
    charge = ShotPositionAtTime(state, row, approach.time);
    ToArray(PositionOf(charge), r.patternCentre);
    const Vec3 e = Normalise(S - impact.position);
    const float range = Length(S - impact.position) + 0.5f;
    // The rounded range stays within 1 to 65534, whatever the distance.
    a.range = range >= 65535 ? 0xFFFE : static_cast<uint16_t>(std::fmax(1.0f, range));

    // 6. A clay that has landed before the charge comes: only a finer path can tell.
    if (impact.ended) {
      if (steps < kFullPathSteps) {
        steps = kFullPathSteps;
        continue;
      }
      return 0;
    }

    // 7. Turn the shot direction by the pattern centre's offset seen from the eye.
    if (approach.distance >= 1e-4f) {
      const Vec3 R1 = view.right, R2 = view.up;
      Vec3 across = Normalise(std::fabs(Dot(R2, e)) > 0.99999f ? R1 : Cross(R2, e));
      const Vec3 above = Normalise(Cross(e, across));
      const Vec3 X = PositionOf(charge);
      const float depth = Dot(e, S - X);
      // A pattern centre square to the line of sight cannot be seen from the eye: no
      // correction, and so no solution.
      if (!(std::fabs(depth) > 1e-5f)) return 0;
      // Tangents of the pattern centre's angles beside and above the line from the eye to the
      // clay; d is turned back by the same angles.
      const float x = Dot(across, X - S) / depth, y = Dot(above, X - S) / depth;
      const float turn = Atanf(x);
      d = RotateAboutAxis(above, d, -turn);
      across = RotateAboutAxis(above, across, -turn);
      d = RotateAboutAxis(across, d, Atanf(y));
      SightBasis& sight = shot.sight;
      sight.e = e;
      sight.right = across;
      sight.up = above;
      sight.plane[0] = -Dot(S, e);
      sight.plane[1] = -Dot(S, across);
      sight.plane[2] = -Dot(S, above);
      // The tenth correction gives up unsolved even if its offset was small, which bounds the
      // loop.
      if (--budget == 0) return 0;
      if (std::fabs(x) >= 1e-5f || std::fabs(y) >= 1e-5f) {
        if (steps < kFullPathSteps) steps += kPathStepGrowth;
        continue;
      }
    }
    // 8.
    if (steps < kFullPathSteps) {
      steps = kFullPathSteps;
      continue;
    }
    break;
  }

  // 9. Would this shot break the clay? Judged on the clay parameters, whatever the trap.
  if (IsClayObscured(state, row, impact.position) != 0) a.status |= kAimImpactObscured;
  const float R = PatternRadius(r, charge.length);
  r.patternRadius = R;
  const Vec3 w = VelocityOf(charge);
  const Vec3 u = Normalise(w);
  const float c = std::fabs(Dot(u, row.model.axis));
  r.faceFactor = c;
  const ClayParameters& clayModel = row.model.clay;
  const float k = r.coreFraction, n = r.pelletCount;
  // The pattern's area weighted by density, taken as full out to k * R and falling evenly to
  // nothing at R. With k = 1 it is the whole circle, with k = 0 a third of it.
  const float P = 3.1415927f * R * R * (k * k + k + 1) / 3;
  const float A = c * clayModel.faceArea + Sqrtf(1.0 - static_cast<double>(c) * c) * clayModel.edgeArea;
  // The pellets are shared out by area: 300 pellets, A = 0.01 and P = 0.5 give 6 strikes. A target
  // larger than P takes them all.
  r.strikes = A < P ? n * A / P : n;
  const float closing = Length(w) - Dot(impact.velocity, u);
  const float energy = r.strikes * r.loadMass * closing * closing * r.strikeEnergyFactor / (2 * n);
  // The energy needed runs linearly from the edge-on value at c = 0 to the face-on value at c = 1.
  // Falling short only sets a status bit; the solution still stands.
  if (energy < clayModel.edgeOnBreakEnergy + (clayModel.faceOnBreakEnergy - clayModel.edgeOnBreakEnergy) * c)
    a.status |= kAimWouldNotBreak;

  // 10.
  if (uint16_t e = AimPoint(state, row, gun, &a.aimPoint)) return e;
  a.solved &= 0xFF00;
  return 0;
}

uint16_t PerfectShot(EngineState& state, uint32_t trap, ShotRecord* record, PerfectShotPoint* point) {
  if (record == nullptr) return vk::kStructureIsIncorrectLength;
  const uint32_t size = record->size;
  if (size != kShotRecordBasicSize && size != kShotRecordExtendedSize) return vk::kStructureIsIncorrectLength;
  if ((state.env.word & kEnvComplete) != kEnvComplete) return vk::kEnvironmentNotDefined;
  TrapState* row = FindDefinedTrap(state, trap);
  if (row == nullptr) return vk::kUndefinedTrap;
  if (!(row->flags & kRowLaunched)) return vk::kUnlaunchedTrap;
  if (!state.shotLock) return vk::kInternalError;
  // The evaluation refuses such a load too, but only after the solution has flown it.
  if (!(record->pelletCount > 0 && record->loadMass > 0 && record->pelletRadius > 0) || !(record->muzzleVelocity > 0) ||
      !std::isfinite(record->pelletCount * record->loadMass * record->pelletRadius * record->muzzleVelocity))
    return vk::kInvalidShotCartridgeData;

  ShotRecord r{};
  const size_t used = size == kShotRecordExtendedSize ? offsetof(ShotRecord, reserved) : kShotRecordBasicSize;
  std::memcpy(&r, record, used);
  AimSolution solution;
  uint16_t error;
  {
    // The row's charge path table and shot state are rewritten: the motion thread copies rows
    // under this lock.
    std::lock_guard<EngineLock> hold(*state.shotLock);
    // A shot held from before would no longer match the shot state about to be overwritten.
    row->flags &= static_cast<uint16_t>(~kRowShotHeld);
    error = ComputePerfectShot(state, *row, &r, &solution);
  }
  // Copied back even on an error. On success this also hands the solved gunDirection to
  // EvaluateShot.
  std::memcpy(record, &r, used);
  if (error != 0) return error;
  if (solution.status & kLaserUnreachable) return vk::kOutOfSimulatorOrRoomRange;
  if ((solution.solved & 0xFF) == 0xFF) return vk::kClayCantBeHit;

  if (point != nullptr) {
    PerfectShotPoint p{};
    p.lateral = solution.aimPoint.x;
    // AimPoint stores exactly -eyeDistance for a wall hit, so an exact comparison can tell the two
    // surfaces apart. For the ceiling, height carries the depth instead.
    p.onCeiling = solution.aimPoint.z != -state.env.shooter.eyeDistance ? 1 : 0;
    p.height = p.onCeiling ? solution.aimPoint.z : solution.aimPoint.y;
    p.status = solution.status;
    *point = p;
  }
  // Evaluated along the solved gun line: a record without a spot (or aimed at the clay) would
  // otherwise be evaluated with the gun on the clay. Its spot and that option come back after.
  const int16_t spot = record->spotX;
  const uint16_t aimAtClay = record->options & kShotAimAtClay;
  // EvaluateShot turns a spotX of -1 into the aim-at-clay option, which would override the given
  // direction.
  if (spot == -1) record->spotX = 0;
  record->options = static_cast<uint16_t>((record->options & ~kShotAimAtClay) | kShotCentred | kShotGivenDirection);
  error = EvaluateShot(state, *row, record);
  record->options = static_cast<uint16_t>((record->options & ~kShotCentred) | aimAtClay);
  record->spotX = spot;
  return error;
}

// The bisection relies on the distance growing with time. A range that is never reached gives
// practically the end of the first segment, and an empty segment gives 0.
float FindClayTimeAtRange(const EngineState& state, const TrapState& row, float range) {
  const FlightSegment& seg = row.segments[0];
  float lo = 0, hi = seg.count > 0 ? static_cast<float>(seg.count - 1) * seg.interval : 0.0f;
  ClayPosition at;
  for (int n = 0; n < 100 && hi - lo >= 1e-4f; ++n) {
    const float mid = (lo + hi) / 2;
    if (ClayPositionAtTime(state, row, mid, 0, &at) != 0) break;
    const Vec3 from = at.position - row.P;
    if (Sqrtf(static_cast<double>(from.x) * from.x + static_cast<double>(from.y) * from.y) >= range)
      hi = mid;
    else
      lo = mid;
  }
  return lo;
}

uint16_t TestTrap(EngineState& state, uint32_t trap, float range1, float* speed, float range2, float* time) {
  if ((state.env.word & kEnvComplete) != kEnvComplete) return vk::kEnvironmentNotDefined;
  const TrapState* row = FindDefinedTrap(state, trap);
  if (row == nullptr) return vk::kUndefinedTrap;
  if (!(row->flags & kRowLaunched)) return vk::kUnlaunchedTrap;
  ClayPosition at;
  // Since an unreached range yields the end of the flight, speed and time are then those of the
  // end, not an error.
  if (uint16_t e = ClayPositionAtTime(state, *row, FindClayTimeAtRange(state, *row, range1), 0, &at)) return e;
  if (speed != nullptr) *speed = Length(at.velocity);
  if (time != nullptr) *time = FindClayTimeAtRange(state, *row, range2);
  return 0;
}

}  // namespace vk::engine
