/*
 * Judges one shot at a clay: where the gun points, how the charge flies, whether the clay breaks,
 * and by how much and in which direction the shot misses. EvaluateShot works on a copy of the
 * caller's record and writes it back on its way out, on errors too once the record's size has been
 * accepted. Under shotLock it sets the directions in row.shot, builds the path table from them,
 * then finds the closest approach, on which the later steps depend. The finished result is also
 * kept in the row, marked by kRowShotHeld. ShootTrap is the plain way in, and CopyTrapForShot
 * takes a row under the same lock.
 */
#include "shot_angles.h"
#include "shot.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "charge.h"
#include "flight.h"
#include "heads.h"
#include "room.h"
#include "sight.h"

namespace vk::engine {

namespace {

// The view's right vector of a direction: up x d, or right when d is (nearly) vertical.
Vec3 RightAcross(const TrapView& v, Vec3 d) {
  // As d nears v.up the cross product shrinks towards zero and has no usable direction left to
  // normalise.
  return Normalise(std::fabs(Dot(v.up, d)) > 0.99999f ? v.right : Cross(v.up, d));
}

// Every real the caller gives: a value that is not finite can only give meaningless results.
bool InputsFinite(const ShotRecord& r, bool extended) {
  const float values[] = {r.muzzleVelocity,     r.patternDistance[0], r.patternDistance[1], r.patternDiameter[0],
                          r.patternDiameter[1], r.coreFraction,       r.pelletCount,        r.loadMass,
                          r.pelletRadius,       r.strikeEnergyFactor, r.impactElevation};
  for (float v : values)
    if (!std::isfinite(v)) return false;
  // These two fields are looked at only in the extended record, since a basic one does not carry
  // them.
  return !extended || (std::isfinite(r.impactLateral) && std::isfinite(r.viewDistance));
}

// An offset from the line of sight as tangents: 0.5 to the side at a distance of 20 is x = 0.025.
// Without formed, x and y are just zeros and must not be read as a centred point.
struct Projection {
  float x = 0, y = 0;
  bool formed = false;
};

Projection Project(const SightBasis& b, Vec3 eye, Vec3 X) {
  Projection p;
  // b.e points from the target back to the eye, so q is positive for a point in front of the eye.
  float q = Dot(b.e, eye - X);
  if (std::fabs(q) > 1e-5f) {
    p.x = Dot(b.right, X - eye) / q;
    p.y = Dot(b.up, X - eye) / q;
    p.formed = true;
  }
  return p;
}

}  // namespace

// Minus the angle of a direction from vertical, and the heading of its horizontal part
// (degrees); a direction within 1e-5 of vertical gives its horizontal length as heading.
void TiltAndHeading(Vec3 N, float* tilt, float* heading) {
  *tilt = Acosf(Clamp1(N.z)) / -kDeg;
  float h = Sqrtf(static_cast<double>(N.x) * N.x + static_cast<double>(N.y) * N.y);
  if (h > 1e-5f) {
    // The arcsine alone cannot tell front from back, so a negative N.y mirrors the angle, and the
    // next line folds it into one turn. N = (0.6, -0.8) gives 36.87, then 143.13, stored as
    // -143.13.
    float a = Asinf(Clamp1(N.x / h));
    if (N.y < 0) a = kPiF - a;
    if (a > kPiF) a -= 6.2831855f;
    *heading = a / -kDeg;
  } else {
    *heading = h;
  }
}

// Shared area of two circles of radii r and ri whose centres are m apart. The order matters:
// separate, vanishing and nested circles are dealt with first, so the general formula never
// divides by a zero radius or distance. For r = ri = m = 1 the result is about 1.228.
float CircleOverlap(float r, float ri, float m) {
  if (r < 1e-5f || ri < 1e-5f || ri + r - m < 1e-5f) return 0;
  if (m < 1e-5f || r + m - ri < 1e-5f || ri + m - r < 1e-5f) {
    float s = r < ri ? r : ri;
    return kPiF * s * s;
  }
  double R = r, Ri = ri, M = m;
  // Rounding can push a cosine just past 1 when the circles barely touch, and acos would then give
  // NaN.
  auto clamp = [](double a) { return a < -1 ? -1.0 : (a > 1 ? 1.0 : a); };
  double k = (R - Ri + M) * (M + Ri + R) * (Ri - R + M) * (Ri + R - M);
  return static_cast<float>(R * R * std::acos(clamp((R * R - Ri * Ri + M * M) / (2 * R * M))) +
                            Ri * Ri * std::acos(clamp((Ri * Ri - R * R + M * M) / (2 * Ri * M))) -
                            0.5 * std::sqrt(k > 0 ? k : 0));
}

// Area of a circle of radius r at offset m from the centre of a pattern of radius R, weighted by
// pellet density: full within k * R, then falling to almost nothing at R over 50 rings.
float GameBirdCoverage(float r, float R, float m, float k) {
  float reach = r + R - m;
  if (!(reach > 0)) return 0;
  int first = 0;
  float outer = (1 - k) * R;
  // Rings too small to touch the circle are skipped. With reach 0.1 and outer 0.4 the sum starts
  // at ring 38. When k is 1, outer is 0 and the division is not reached.
  if (!(reach >= outer)) first = 50 - static_cast<int>(50 * reach / outer);
  if (first < 0) first = 0;
  float A = 0, previous = 0;
  for (int i = first; i <= 50; ++i) {
    float ri = R * (k + (1 - k) * static_cast<float>(i) / 50);
    float Ai = CircleOverlap(r, ri, m);
    float weight = i == 0 ? 1.0f : (50 - i + 0.5f) / 50;
    // Ai covers everything inside ring i, so the difference is the part in that ring alone. Its
    // weight is the density halfway across: 0.99 for ring 1, 0.01 for ring 50.
    A += (Ai - previous) * weight;
    previous = Ai;
  }
  return A;
}

uint16_t EvaluateShot(EngineState& state, TrapState& row, ShotRecord* record) {
  if (record == nullptr) return vk::kStructureIsIncorrectLength;
  const uint32_t size = record->size;
  if (size != kShotRecordBasicSize && size != kShotRecordExtendedSize) return vk::kStructureIsIncorrectLength;
  const bool extended = size == kShotRecordExtendedSize;
  // The extended record's last 32 bytes are neither read nor written.
  const size_t used = extended ? offsetof(ShotRecord, reserved) : kShotRecordBasicSize;
  ShotRecord r{};
  std::memcpy(&r, record, used);
  // Every exit from here on goes through this, so a refused shot also returns with
  // kShotResultValid cleared and with whatever had been worked out by then.
  auto finish = [&](uint16_t error) {
    std::memcpy(record, &r, used);
    return error;
  };

  // 1. Validation.
  r.options &= static_cast<uint16_t>(~kShotResultValid);
  if ((state.env.word & kEnvComplete) != kEnvComplete) return finish(vk::kEnvironmentNotDefined);
  if (!(row.flags & kRowDefined)) return finish(vk::kUndefinedTrap);
  if (!(row.flags & kRowLaunched)) return finish(vk::kUnlaunchedTrap);
  const float t = r.shotTime;
  // Written as a negated test so that NaN is refused too.
  if (!(t >= 0)) return finish(vk::kInvalidTimeValue);
  if (!(row.flags & kRowPoint) && t > row.segments[0].endTime) return finish(vk::kInvalidTimeValue);
  const ShooterRecord& shooter = state.env.shooter;
  if (r.barrel > shooter.barrelCount) return finish(vk::kBarrelNumberIsInvalid);
  if (!(r.verticalAngleRange <= 45) || !std::isfinite(r.verticalAngleRange))
    return finish(vk::kVerticalAngleRangeIsTooLarge);
  if (!(r.pelletCount > 0 && r.loadMass > 0 && r.pelletRadius > 0)) return finish(vk::kInvalidShotCartridgeData);
  // A charge that does not leave the muzzle, a pattern measured at a negative range, or any
  // real that is not finite would give a search without end or meaningless numbers.
  if (!InputsFinite(r, extended) || !(r.muzzleVelocity > 0) || r.patternDistance[0] < 0 || r.patternDistance[1] < 0)
    return finish(vk::kInvalidShotCartridgeData);
  if (!state.shotLock) return finish(vk::kInternalError);

  // 2. The barrel, the lock, the aimed-shot option.
  const BarrelEntry& barrel = state.env.barrels[r.barrel == 0 ? 0 : (r.barrel - 1) & 3];
  const int motionHead = row.motionHead & 1;
  const uint32_t headFlags = state.motion[motionHead].flags.load(std::memory_order_acquire);
  // Pan and tilt are two floats packed in one 64-bit atomic, so a pair is never read half old and
  // half new.
  const uint64_t fixedAngles = state.motion[motionHead].fixedAngles.load(std::memory_order_acquire);
  std::lock_guard<EngineLock> hold(*state.shotLock);
  // Remembered because a failed sight computation puts the held shot back; the other failures
  // after this leave it dropped.
  const uint16_t heldBefore = row.flags & kRowShotHeld;
  row.flags &= static_cast<uint16_t>(~kRowShotHeld);
  if (r.spotX == -1) r.options |= kShotAimAtClay;

  const TrapView& view = row.view;
  const Vec3 S = view.position;

  // 3. Gun direction.
  Vec3 d;
  Vec3 clay;
  if (r.options & (kShotAimAtClay | kShotGivenDirection)) {
    ClayPosition at;
    if (uint16_t e = ClayPositionAtTime(state, row, t, 0, &at)) return finish(e);
    if (at.ended) return finish(vk::kClayHasLanded);
    clay = at.position;
    // Aiming at the clay wins when both options are set, and overwrites the caller's gunDirection.
    if (r.options & kShotAimAtClay) {
      d = Normalise(clay - S);
      ToArray(d, r.gunDirection);
    } else {
      d = FromArray(r.gunDirection);
      // The caller's vector is not normalised here; a length off by more than 1e-5, or NaN, is
      // refused.
      if (!(std::fabs(Length(d) - 1.0f) <= 1e-5f)) return finish(vk::kInvalidSightingDirectionVector);
    }
  } else {
    LaserTarget target;
    if (uint16_t e = ClayLaserPosition(state, row, &target, t, 0)) return finish(e);
    if (target.state & kLaserEnded) return finish(vk::kClayHasLanded);
    if (target.state & kLaserUnreachable) return finish(vk::kOutOfSimulatorOrRoomRange);
    float pan = target.pan, tilt = target.tilt;
    // With the servos fixed, the spot is measured from the fixed angles instead of the clay's own
    // pan and tilt.
    if (headFlags & kHeadFixedServo) {
      auto low = static_cast<uint32_t>(fixedAngles), high = static_cast<uint32_t>(fixedAngles >> 32);
      std::memcpy(&pan, &low, sizeof pan);
      std::memcpy(&tilt, &high, sizeof tilt);
    }
    Vec3 sight;
    if (uint16_t e = ComputeAimGeometry(state, row.laserHead & 1, pan, tilt, r.spotX, r.spotY, 0xFFFF, &sight)) {
      // Without a sight point there is no shot: nothing of the trap changes.
      row.flags |= heldBefore;
      return finish(e);
    }
    BarrelDirectionToPoint(state, &sight, false);
    // The sight vector is in the view's axes; this turns it into the axes used for the clay and
    // the charge.
    d = view.right * sight.x + view.up * sight.y + view.back * sight.z;
    ToArray(d, r.gunDirection);
    clay = target.position;
  }

  // 4. Shot direction.
  Vec3 u0 = d;
  // The reverse of the step in ComputePerfectShot: here the gun line is known and the impact
  // angles lead to the charge's direction.
  OffsetShotDirection(&u0, &row, r.impactElevation, extended ? r.impactLateral : 0.0f);
  ToArray(u0, r.shotDirection);

  // 5, 6, 7. The charge's flight and its closest approach.
  ShotState& shot = row.shot;
  shot.gunDirection = d;
  shot.shotDirection = u0;
  shot.muzzleVelocity = r.muzzleVelocity;
  shot.dragBase =
      state.env.physical.airDensity * 1.5707964f * r.pelletRadius * r.pelletRadius * r.pelletCount / r.loadMass;
  if (uint16_t e = BuildShotPath(state, row, barrel, clay, kShotPathSteps)) return finish(e);
  ClosestApproach approach;
  if (uint16_t e = FindClosestApproach(state, row, t, clay, true, &approach)) return finish(e);
  const float tau = approach.time;
  r.flightTime = tau;

  // 8, 9. The clay at the trigger and at impact.
  ClayPosition trigger, impact;
  if (uint16_t e = ClayPositionAtTime(state, row, t, 0, &trigger)) return finish(e);
  ToArray(trigger.position, r.clayAtTrigger);
  if (uint16_t e = ClayPositionAtTime(state, row, t + tau, 0, &impact)) return finish(e);
  ToArray(impact.position, r.clayAtImpact);
  // The clay came down before the charge arrived. The flight time and clayAtImpact are already in
  // the record, but it is not marked valid.
  if (impact.ended) return finish(vk::kClayHasLanded);
  shot.fallingAtImpact = impact.velocity.z < 0;
  r.obscured = IsClayObscured(state, row, impact.position);

  // 10. The pattern at the closest approach.
  FlightSample charge = ShotPositionAtTime(state, row, tau);
  const Vec3 centre = PositionOf(charge), w = VelocityOf(charge);
  ToArray(centre, r.patternCentre);
  shot.pathLength = charge.length;
  shot.horizontalRange = charge.horizontal;
  const float s = Length(w);
  const Vec3 u = Normalise(w);
  const float R = PatternRadius(r, charge.length);
  r.patternRadius = R;

  // 11. Offset of the clay from the charge's path, seen from one second of travel back.
  SightBasis pathBasis;
  // The back point lies s behind the pattern centre, so the tangents measured from it become a
  // distance when multiplied by s: 0.002 at 200 m/s is 0.4 m.
  const Vec3 B = centre - w;
  pathBasis.e = -u;
  pathBasis.right = RightAcross(view, pathBasis.e);
  pathBasis.up = Normalise(Cross(pathBasis.e, pathBasis.right));
  pathBasis.plane[0] = -Dot(B, pathBasis.e);
  pathBasis.plane[1] = -Dot(B, pathBasis.right);
  pathBasis.plane[2] = -Dot(B, pathBasis.up);
  // A charge that has all but stopped (the clay level with the back point) counts as on its
  // path: x and y stay 0.
  Projection offset = Project(pathBasis, B, impact.position);
  const float m = s * Sqrtf(static_cast<double>(offset.x) * offset.x + static_cast<double>(offset.y) * offset.y);
  r.patternOffset = m;

  // 12, 13. The clay's direction of travel, its disc axis, and the orientations.
  const Vec3 dc = Normalise((r.options & kShotJudgeAtTrigger) ? trigger.velocity : impact.velocity);
  Vec3 N = row.model.axis;
  // On a game path the axis follows the travel; a rolling clay has a level axis square to it. Both
  // are stored in the row's model, so they outlast this call.
  if (row.flags & kRowGamePath) {
    N = dc;
    row.model.axis = N;
  } else if (row.flags & kRowRolling) {
    N = Normalise(Cross(dc, kAxisZ));
    row.model.axis = N;
  }
  TiltAndHeading(N, &r.clayTilt, &r.clayHeading);
  TiltAndHeading(u, &r.shotTilt, &r.shotHeading);

  // 14. Break test.
  r.broken = r.inPattern = 0;
  r.strikes = 0;
  {
    // PerfectShot sets kShotCentred, so its shot is judged as if the pattern centre were exactly
    // on the clay. patternOffset still reports the measured m.
    const float mm = (r.options & kShotCentred) ? 0.0f : m;
    const float k = r.coreFraction, n = r.pelletCount;
    const float P = kPiF * R * R * (k * k + k + 1) / 3;
    float A = 0, c = 0, threshold = 0;
    bool inPattern = false;
    if (row.flags & kRowGamePath) {
      if (row.game.radius + R - mm > 0) {
        A = GameBirdCoverage(row.game.radius, R, mm, k);
        inPattern = true;
        r.faceFactor = 0;
        threshold = row.game.breakEnergy;
      }
    } else if (R > mm) {
      inPattern = true;
      // A shot aimed at the clay is judged face-on, whatever the disc's real attitude.
      c = (r.options & kShotAimAtClay) ? 1.0f : std::fabs(Dot(u, N));
      r.faceFactor = c;
      const ClayParameters& clayModel = row.model.clay;
      A = c * clayModel.faceArea + Sqrtf(1.0 - static_cast<double>(c) * c) * clayModel.edgeArea;
      // Outside the core the density falls evenly to the rim: with k = 0.4 and mm / R = 0.7 half
      // the area counts. As mm / R lies between k and 1 here, 1 - k cannot be zero.
      if (mm / R > k) A = A * (1 - mm / R) / (1 - k);
      threshold = clayModel.edgeOnBreakEnergy + (clayModel.faceOnBreakEnergy - clayModel.edgeOnBreakEnergy) * c;
    }
    if (inPattern) {
      r.inPattern = 1;
      r.strikes = A < P ? n * A / P : n;
      float closing = s - Dot(impact.velocity, u);
      // The load mass over n is one pellet's mass, so this is the kinetic energy of all the
      // strikes at the closing speed, scaled by the record's factor.
      float energy = r.strikes * r.loadMass * closing * closing * r.strikeEnergyFactor / (2 * n);
      r.broken = energy >= threshold ? 1 : 0;
    }
  }

  // 15. How long the shot is shown.
  const float f = r.broken ? 2.0f : 5.0f;
  // The shot stays up while the charge travels another 2 or 5 pattern radii. A stopped charge
  // would divide by zero, so it ends at tau.
  shot.displayEndTime = s > 0 ? tau + f * R / s : tau;
  shot.displayEndRange = std::fmax(1.0f, Length(centre - S) - shooter.barrelLength + f * R);

  // 16. The line of sight to the judged clay.
  r.rangeAtTrigger = Length(S - trigger.position);
  r.rangeAtImpact = Length(S - impact.position);
  const bool atTrigger = (r.options & kShotJudgeAtTrigger) != 0;
  const Vec3 Q = atTrigger ? trigger.position : impact.position;
  float D = atTrigger ? r.rangeAtTrigger : r.rangeAtImpact;
  const Vec3 e0 = Normalise(S - Q);
  Vec3 e = e0, E = S;
  const bool level = (r.options & kShotHorizontalView) != 0;
  if (level) {
    if (std::fabs(e.z) > 0.99999f) return finish(vk::kDirectionOfViewToTargetIsVertical);
    e.z = 0;
    e = Normalise(e);
    Vec3 across{S.x - Q.x, S.y - Q.y, 0};
    float hd = Length(across);
    // The eye is moved level with the clay, keeping its full distance: 30 across and 40 up become
    // 50 across.
    E = hd == 0 ? Q : Q + across * (D / hd);
  } else if (extended && r.viewDistance != 0) {
    // A given view distance only rescales the miss, lead and line distances; the angles do not
    // change.
    D = r.viewDistance;
  }
  SightBasis sight;
  sight.e = e;
  sight.right = RightAcross(view, e);
  sight.up = Normalise(Cross(e, sight.right));
  sight.plane[0] = -Dot(E, sight.e);
  sight.plane[1] = -Dot(E, sight.right);
  sight.plane[2] = -Dot(E, sight.up);
  shot.sight = sight;

  // Moves a point along its ray from S onto the plane through Q normal to e (horizontal view).
  auto ontoClayPlane = [&](Vec3* X) {
    // A ray running along the plane never meets it, and the caller then reports a vertical view.
    float den = Dot(*X - S, e);
    if (std::fabs(den) < 1e-5f) return false;
    *X = S + (*X - S) * (Dot(Q - S, e) / den);
    return true;
  };

  // 17. The miss.
  Vec3 X = (r.options & kShotMeasureGunLine) ? S + d : centre;
  if (level && !ontoClayPlane(&X)) return finish(vk::kDirectionOfViewToTargetIsVertical);
  Projection aim = Project(sight, E, X);
  // If the point is level with the eye, the offset from the charge's path stands in.
  float x = aim.formed ? aim.x : offset.x, y = aim.formed ? aim.y : offset.y;
  const float a = Atanf(Sqrtf(static_cast<double>(x) * x + static_cast<double>(y) * y));
  r.missAngle = a / kDeg;
  // The chord of the miss angle at distance D: 2 degrees at 30 m is about 1.05 m.
  r.missDistance = 2 * Sinf(a / 2.0) * D;

  // 18. Motion class and the clay's apparent motion.
  uint16_t motionClass = (r.options & kShotFixedVertical) ? 3 : 0;
  bool becameAway = false;
  float mx = 1, my = 0;
  if (!(row.flags & kRowPoint)) {
    // Travel within the angle range of the line of sight, towards the eye or away from it, has
    // little sideways motion to measure lead by, so class 2 uses the vertical instead.
    if (motionClass == 0 && std::fabs(Dot(e0, dc)) > Cosf(r.verticalAngleRange * kDeg)) {
      motionClass = 2;
      becameAway = true;
    }
    // Q itself projects to the centre of the view, so a point one unit further along the travel
    // gives the direction of apparent motion.
    Vec3 M = Q + dc;
    if (level && !ontoClayPlane(&M)) return finish(vk::kDirectionOfViewToTargetIsVertical);
    Projection p = Project(sight, E, M);
    // A clay within about a metre of the eye: its direction of travel across the view.
    if (!p.formed) p = {Dot(sight.right, dc), Dot(sight.up, dc), true};
    float len = Sqrtf(static_cast<double>(p.x) * p.x + static_cast<double>(p.y) * p.y);
    mx = p.x;
    my = p.y;
    if (len != 0 && len != 1) {
      mx /= len;
      my /= len;
    }
  }
  r.motion[0] = mx;
  r.motion[1] = my;

  // 19. Lead along the motion and line across it.
  float rx = mx, ry = my;
  if ((r.options & kShotFixedVertical) || becameAway) {
    rx = 0;
    ry = 1;
  }
  // The offset is split by a dot and a cross product into a part along the reference direction and
  // a part square to it.
  const float along = rx * x + ry * y;
  const float across = rx * y - ry * x;
  float line = -across;
  if (motionClass == 0) {
    // Class 1 is motion close to vertical in the view: with a range of 10 degrees, mx below about
    // 0.174.
    if (Sinf(r.verticalAngleRange * kDeg) > std::fabs(mx)) {
      motionClass = 1;
      line = my > 0 ? -across : across;
    } else {
      // The sign is switched with the direction of travel so that positive means towards sight.up
      // whichever way the clay crosses; in the other classes it means towards sight.right.
      line = mx < 0 ? -across : across;
    }
  }
  r.motionClass = motionClass;
  const float lead = Atanf(along), lineAngle = Atanf(line);
  r.leadAngle = lead / kDeg;
  r.lineAngle = lineAngle / kDeg;
  r.leadDistance = 2 * Sinf(lead / 2.0) * D;
  r.lineDistance = 2 * Sinf(lineAngle / 2.0) * D;

  // 20. Done.
  r.options |= kShotResultValid;
  // Cleared first because only the used bytes are copied, which leaves the reserved tail zero.
  shot.lastShot = ShotRecord{};
  std::memcpy(&shot.lastShot, &r, used);
  shot.drawnShot = shot.drawnSight = 0;
  // Set last, once the whole shot is stored, and still under the lock.
  row.flags |= kRowShotHeld;
  return finish(0);
}

uint16_t ShootTrap(EngineState& state, uint32_t trap, ShotRecord* record) {
  if (record == nullptr) return vk::kStructureIsIncorrectLength;
  if (record->size != kShotRecordBasicSize && record->size != kShotRecordExtendedSize)
    return vk::kStructureIsIncorrectLength;
  if (trap >= state.traps.size()) return vk::kUndefinedTrap;
  // Centring is for PerfectShot's own evaluation; a caller's leftover bit must not make a missed
  // shot count as centred.
  record->options &= static_cast<uint16_t>(~kShotCentred);
  return EvaluateShot(state, state.traps[trap], record);
}

// The lock keeps the copy from catching a row while EvaluateShot or PerfectShot is rewriting it.
uint16_t CopyTrapForShot(EngineState& state, uint32_t trap, TrapState* copy) {
  if (!state.shotLock) return vk::kInternalError;
  std::lock_guard<EngineLock> hold(*state.shotLock);
  if (trap >= state.traps.size()) return vk::kUndefinedTrap;
  *copy = state.traps[trap];
  return 0;
}

}  // namespace vk::engine
