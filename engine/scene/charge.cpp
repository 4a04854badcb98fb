/*
 * Computes the flight of the shot charge and its meeting with the clay. BuildShotPath puts the
 * muzzle state in row 0 of the trap's path table and derives each later row from the one before
 * with StepShotCharge. ShotPositionAtTime reads that table and steps on from a stored row, and
 * FindClosestApproach compares its answers with the clay's positions, so the path must be built
 * before either is called. The pattern radius and the two direction functions are plain geometry
 * that does not use the table.
 */
#include "charge.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "flight.h"

namespace vk::engine {

namespace {

float ChargeWindFactor(const TrapState& row, float z) {
  const ClayModel& m = row.model;
  // No roughness means the same wind at each height. Otherwise the factor follows the logarithm of
  // the height above T: with roughness 0.1 and a normaliser of ln(100), a height of 1 gives ln(10)
  // / ln(100) = 0.5.
  if (m.roughness == 0.0f) return 1.0f;
  float dz = z - row.T.z;
  // Also catches points below T, so the logarithm is never taken of a negative number.
  if (m.roughness >= dz) return 0.0f;
  return static_cast<float>(std::log(static_cast<double>(dz / m.roughness))) / m.profileNormaliser;
}

// The view's right vector of a direction: d x up, or right when d is (nearly) vertical.
Vec3 RightOf(const TrapState& row, Vec3 d) {
  const TrapView& v = row.view;
  // Close to vertical the cross product shrinks towards zero and its direction would be
  // meaningless.
  return Normalise(std::fabs(Dot(v.up, d)) > 0.99999f ? v.right : Cross(d, v.up));
}

}  // namespace

float PelletDragCoefficient(const PhysicalRecord& air, float speed) {
  float cd0 = air.pelletDragLow, cd1 = air.pelletDragHigh, mt = air.pelletDragMach, b = air.pelletDragBase;
  float mach = speed / air.speedOfSound;
  // At or above the transition, and whenever the Mach number is undefined (no speed of sound).
  if (!(mach < mt)) return cd1;
  // The coefficient runs from cd0 at rest to cd1 at the transition along (b^x - 1) / (b - 1). With
  // b = 4 and x = 0.5 the shape is 1/3, so 0.4 and 1.0 give 0.6.
  float x = mach / mt;
  // A base of 1 is the straight line the curve tends to (it would divide by zero).
  float shape = b == 1.0f ? x : (static_cast<float>(std::pow(static_cast<double>(b), x)) - 1) / (b - 1);
  if (!std::isfinite(shape)) shape = x;
  return cd0 + (cd1 - cd0) * shape;
}

FlightSample StepShotCharge(const EngineState& state, const TrapState& row, const FlightSample& from, float h) {
  const PhysicalRecord& air = state.env.physical;
  Vec3 p = PositionOf(from), v = VelocityOf(from);
  float f = ChargeWindFactor(row, p.z);
  Vec3 W = row.model.wind;
  // Drag depends on the speed relative to the air; the wind has only a horizontal effect.
  Vec3 r{v.x - f * W.x, v.y - f * W.y, v.z};
  float s = Length(r);
  Vec3 rh = Normalise(r);
  float a = s * s * row.shot.dragBase * PelletDragCoefficient(air, s);
  Vec3 dv{-rh.x * a * h, -rh.y * a * h, (-rh.z * a - air.gravity) * h};
  // The position moves with the mean of the old and new velocities. Without drag, a step of h thus
  // drops exactly g * h * h / 2 below the straight line.
  Vec3 vm = v + dv * 0.5f;
  Vec3 p2 = p + vm * h, v2 = v + dv;
  return {p2.x,
          p2.y,
          p2.z,
          v2.x,
          v2.y,
          v2.z,
          from.length + Length(vm) * h,
          from.horizontal + Sqrtf(static_cast<double>(vm.x) * vm.x + static_cast<double>(vm.y) * vm.y) * h};
}

uint16_t BuildShotPath(EngineState& state, TrapState& row, const BarrelEntry& barrel, Vec3 clay, uint32_t steps) {
  ShotState& shot = row.shot;
  if (steps == 0) steps = 1;
  const PhysicalRecord& air = state.env.physical;
  const float Lb = state.env.shooter.barrelLength;
  Vec3 d = shot.gunDirection, S = row.view.position;
  Vec3 right = RightOf(row, d);
  Vec3 up = Normalise(Cross(right, d));

  // Time to fly one and a half times the range, or until the charge has slowed to 5 m/s.
  float V = shot.muzzleVelocity;
  float range = std::max(1.0f, Length(S - clay) - Lb);
  // The floor keeps the divisions by k below finite when there is no drag.
  float k = std::max(1e-5f, PelletDragCoefficient(air, V) * shot.dragBase);
  // Under drag alone, distance s takes (e^(k*s) - 1) / (V * k). With V = 400, k = 0.02 and a range
  // of 40 m this is 2.32 / 8 = 0.29 s, well under the 9.9 s needed to slow to 5 m/s.
  float T = static_cast<float>(std::expm1(1.5 * range * k)) / (V * k);
  if (V > 5) T = std::min(T, (V - 5) / (5 * V * k));
  // Written as a negation so that a time that is not a number also becomes 10.
  if (!(T <= 10.0f)) T = 10.0f;
  shot.timeStep = T / static_cast<float>(steps);

  try {
    if (shot.path.empty()) shot.path.resize(steps);
  } catch (const std::bad_alloc&) {
    return vk::kInsufficientMemory;
  }
  Vec3 muzzle = S + d * Lb + right * barrel.lateral - up * barrel.vertical;
  Vec3 v0 = shot.shotDirection * V;
  shot.path[0] = {muzzle.x, muzzle.y, muzzle.z, v0.x, v0.y, v0.z, 0, 0};
  for (uint32_t i = 1; i <= steps; ++i) {
    if (i >= shot.path.size()) {
      try {
        // Rows 0 to steps are one more than the first allocation holds, so a new table of 50 grows
        // to 150 at row 50. Spare or older rows can therefore follow the path, and lastRow marks
        // its end.
        shot.path.resize(static_cast<size_t>(i) + 100);
      } catch (const std::bad_alloc&) {
        state.worldError = 120;
        return vk::kInsufficientMemory;
      }
    }
    shot.path[i] = StepShotCharge(state, row, shot.path[i - 1], shot.timeStep);
  }
  shot.lastRow = steps;
  return 0;
}

FlightSample ShotPositionAtTime(const EngineState& state, const TrapState& row, float t) {
  const ShotState& shot = row.shot;
  if (shot.path.empty()) return FlightSample{};
  uint32_t last = std::min<uint32_t>(shot.lastRow, static_cast<uint32_t>(shot.path.size() - 1));
  float q = t / shot.timeStep;
  uint32_t i;
  if (!(q < static_cast<float>(last)))
    i = last;  // beyond the table, and a time that is not a number
  else if (!(q >= 0))
    i = 0;
  else
    i = static_cast<uint32_t>(q);
  // With a step of 0.01, t = 0.234 takes row 23 and one step of 0.004. Past the table the whole
  // remainder is a single step from the last row, and a negative time steps back from row 0.
  float rest = t - static_cast<float>(i) * shot.timeStep;
  if (rest == 0.0f) return shot.path[i];
  return StepShotCharge(state, row, shot.path[i], rest);
}

uint16_t FindClosestApproach(const EngineState& state, const TrapState& row, float shotTime, Vec3 clay, bool groundStop,
                             ClosestApproach* out) {
  const ShotState& shot = row.shot;
  const PhysicalRecord& air = state.env.physical;
  float V = shot.muzzleVelocity;
  float range = std::max(1.0f, Length(row.view.position - clay) - state.env.shooter.barrelLength);
  // A lower bound for the meeting time: no drag, and the clay coming straight at the shooter at
  // its launch speed. The first step is a fifth of the gap between this and the time with
  // low-speed drag.
  float tau0 = range / (V + row.launchSpeed);
  float kc = shot.dragBase * air.pelletDragLow;
  float step = (static_cast<float>(std::expm1(static_cast<double>(kc) * range)) / (kc * V) - tau0) / 5;
  // Still air without drag divides by zero here; the fallback then serves, as for a short step.
  if (!(step >= 1e-5f) || !std::isfinite(step)) step = tau0 / 100;
  if (!(step > 0) || !std::isfinite(step) || !std::isfinite(tau0)) {
    *out = ClosestApproach{};
    return vk::kInvalidTimeValue;
  }
  const bool stopAtGround = groundStop && state.setup.ShotStopOnLanding != 0;

  float start = tau0;
  ClosestApproach result;
  for (int pass = 0; pass < kMaxApproachPasses; ++pass) {
    float best = 1e20f, bracket = start, candidate = start, end = start, previous = start;
    bool landed = false;
    for (int k = 0; k < kMaxApproachTrials; ++k) {
      float tau = start + static_cast<float>(k) * step;
      ClayPosition at;
      if (uint16_t e = ClayPositionAtTime(state, row, shotTime + tau, 0, &at)) return e;
      FlightSample charge = ShotPositionAtTime(state, row, tau);
      float distance = Length(at.position - PositionOf(charge));
      landed = at.ended;
      end = candidate = tau;
      if (distance < best) {
        // The trial before the best one starts the next pass, since the true minimum can lie on
        // either side of the best.
        bracket = k == 0 ? start : previous;
        best = distance;
      } else if (distance > best) {
        candidate = previous;
        break;
      }
      // A clay whose flight has ended stops the pass even if the distance was still shrinking.
      if (at.ended) break;
      if (stopAtGround && charge.z <= 0 && charge.vz <= 0) break;
      previous = tau;
    }
    result = {candidate, best, landed};
    // With trials 0.01 apart, a best at 0.13 and growth at 0.14, the next pass runs from 0.12 in
    // steps of 0.002. Passes end once the step would fall below 1e-4 s.
    float next = (end - bracket) / 10;
    if (!(next >= 1e-4f)) break;
    start = bracket;
    step = next;
  }
  *out = result;
  return 0;
}

float PatternRadius(const ShotRecord& shot, float L) {
  float d1 = shot.patternDistance[0], d2 = shot.patternDistance[1];
  float D1 = shot.patternDiameter[0], D2 = shot.patternDiameter[1];
  // The two measurements may come in either order. Up to the nearer one the pattern is a cone from
  // the muzzle, beyond it a straight line through both: 0.5 m at 20 m and 1.1 m at 40 m give a
  // radius of 0.125 at 10 m and 0.4 at 30 m.
  bool secondNear = d1 > d2;
  float dn = secondNear ? d2 : d1, Dn = secondNear ? D2 : D1;
  float df = secondNear ? d1 : d2, Df = secondNear ? D1 : D2;
  // Equal distances give one measured point: the pattern grows from the muzzle through it (a
  // point at the muzzle itself gives its diameter at every range).
  if (df == dn) return dn > 0 ? L * Dn / (2 * dn) : Dn / 2;
  if (L > dn) return ((Df - Dn) * (L - dn) / (df - dn) + Dn) / 2;
  return L * Dn / (2 * dn);
}

void OffsetShotDirection(Vec3* direction, const TrapState* row, float elevation, float lateral) {
  // The tangents below are offsets at unit distance, so the direction must have length 1 first.
  Vec3 d = Normalise(*direction);
  *direction = d;
  Vec3 right;
  if (row != nullptr)
    right = RightOf(*row, d);
  else
    right = Normalise(Cross(d, std::fabs(Dot(kAxisY, d)) > 0.99999f ? kAxisX : kAxisY));
  Vec3 up = Normalise(Cross(right, d));
  *direction = Normalise(d + up * Tanf(elevation * 0.017453292) + right * Tanf(lateral * 0.017453292));
}

void BarrelDirectionToPoint(const EngineState& state, Vec3* point, bool eyeOnly) {
  const ShooterRecord& s = state.env.shooter;
  Vec3 eye{s.eyeAcross, s.eyeHeight, s.eyeDistance};
  Vec3 v = *point - eye;
  float D = Length(v);
  Vec3 P = Normalise(v);
  *point = P;
  if (eyeOnly) return;
  Vec3 right = Normalise(Cross(P, std::fabs(Dot(P, kAxisY)) > 0.99999f ? kAxisX : kAxisY));
  Vec3 up = Normalise(Cross(right, P));
  float L = s.secondGunLength + s.barrelLength;
  // A point no farther away than the muzzle keeps the plain eye direction.
  if (!(D > L)) return;
  const BarrelEntry& barrel = state.env.barrels[std::min<uint16_t>(s.barrelInUse, 3)];
  double ol = barrel.lateral, ov = barrel.vertical, th1 = s.muzzleAngle1, th2 = s.muzzleAngle2;
  auto clamp = [](double a) { return a < -1 ? -1.0 : (a > 1 ? 1.0 : a); };
  // Sine rule in the triangle of eye, muzzle and point. With a muzzle angle of 0, a barrel 0.05 m
  // to the side and a point 20 m away give asin(0.0025). The vertical offset is negated because it
  // counts downwards, as in BuildShotPath.
  float T1 = Tanf(std::asin(clamp(std::sin(std::atan2(ol, L) + th1) * std::sqrt(ol * ol + L * L) / D)) + th1);
  float T2 = Tanf(std::asin(clamp(std::sin(std::atan2(-ov, L) + th2) * std::sqrt(ov * ov + L * L) / D)) + th2);
  *point = Normalise(P + right * T1 + up * T2);
}

}  // namespace vk::engine
