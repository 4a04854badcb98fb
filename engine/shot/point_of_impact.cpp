#include "shot_angles.h"
#include "point_of_impact.h"

#include <cmath>
#include <cstring>

#include "charge.h"

namespace vk::engine {

namespace {

constexpr double kPiD = 3.14159265358979323846;

// What a point-of-impact search is asked: the board, the aim mark, and either the centre height
// or the percentage above the mark.
struct Board {
  float distance = 0, markHeight = 0, centreHeight = 0, percentage = 0, lateralMark = 0;
  bool percentageGiven = false;
  bool legacy = false;
};

// The charge flown in a vertical plane from the muzzle: x forward, z up, no wind.
class PlaneFlight {
 public:
  PlaneFlight(const EngineState& state, float dragBase) : state_(state) { row_.shot.dragBase = dragBase; }

  // Flies at angle a (radians above the horizontal) until x reaches Ds; 0 and the sample at the
  // board, or kShotDoesntReachTarget.
  uint16_t Fly(float V, float a, float Ds, float dt, FlightSample* at) const {
    FlightSample s{0, 0, 0, V * Cosf(a), 0, V * Sinf(a), 0, 0};
    int stalls = 0;
    // However slowly it goes, a charge still moving gets there within this many steps; one
    // that would not has long stalled.
    for (int n = 0; s.x < Ds; ++n) {
      const FlightSample next = StepShotCharge(state_, row_, s, dt);
      stalls = next.x - s.x < 1e-5f ? stalls + 1 : 0;
      if (stalls > 100 || n > kMaxSteps || !std::isfinite(next.x)) return vk::kShotDoesntReachTarget;
      if (next.x >= Ds) break;
      s = next;
    }
    // Home in from the last sample short of the board with halved steps.
    float h = dt;
    for (int n = 0; n < 100 && !(std::fabs(s.x - Ds) < 1e-4f); ++n) {
      h /= 2;
      const FlightSample next = StepShotCharge(state_, row_, s, h);
      if (next.x < Ds || std::fabs(next.x - Ds) < 1e-4f) s = next;
    }
    *at = s;
    return 0;
  }

 private:
  static constexpr int kMaxSteps = 1000000;
  const EngineState& state_;
  TrapState row_;  // no wind, the charge's drag base only
};

// The chord height of a circle of radius 1 that leaves a share p (0..1) of its area above it:
// phi - sin(phi) = 2 pi p, solved by Newton's method from pi.
double SegmentAngle(double p) {
  double phi = kPiD;
  for (int n = 0; n < 50; ++n) {
    const double derivative = 1 - std::cos(phi);
    if (derivative == 0) break;
    const double correction = (phi - std::sin(phi) - 2 * kPiD * p) / derivative;
    phi -= correction;
    if (std::fabs(correction) < 1e-5) break;
  }
  return phi;
}

}  // namespace

uint16_t PointOfImpact(EngineState& state, ShotRecord* record, void* request) {
  if (record == nullptr || request == nullptr) return vk::kStructureIsIncorrectLength;
  const uint32_t size = record->size;
  if (size != kShotRecordBasicSize && size != kShotRecordExtendedSize) return vk::kStructureIsIncorrectLength;
  const bool extended = size == kShotRecordExtendedSize;

  Board b;
  uint32_t first;
  std::memcpy(&first, request, sizeof first);
  PoiRequest poi{};
  if (first == kPoiRequestSize || first == kPoiRequestLongSize) {
    std::memcpy(&poi, request, first);
    b.distance = poi.boardDistance;
    b.markHeight = poi.markHeight;
    b.centreHeight = poi.centreHeight;
    b.percentage = poi.percentage;
    b.percentageGiven = poi.percentageGiven != 0;
    b.lateralMark = first == kPoiRequestLongSize ? poi.lateralMark : 0.0f;
  } else {
    float legacy[3];
    std::memcpy(legacy, request, sizeof legacy);
    if (!(legacy[0] >= 1 && legacy[0] <= 1000)) return vk::kStructureIsIncorrectLength;
    if (extended) return vk::kStructureIsIncorrectLength;
    b.legacy = true;
    b.distance = legacy[0];
    b.markHeight = legacy[1];
    b.centreHeight = legacy[2];
  }

  ShotRecord r{};
  std::memcpy(&r, record, size);
  if ((state.env.word & kEnvComplete) != kEnvComplete) return vk::kEnvironmentNotDefined;
  const ShooterRecord& shooter = state.env.shooter;
  if (r.barrel > shooter.barrelCount) return vk::kBarrelNumberIsInvalid;
  // The legacy form is checked as the new one: a load of no mass would fly a charge of no
  // numbers.
  if (!(r.pelletCount > 0 && r.loadMass > 0 && r.pelletRadius > 0) || !(r.muzzleVelocity > 0) ||
      !Finite({r.muzzleVelocity, r.pelletCount, r.loadMass, r.pelletRadius, r.patternDistance[0], r.patternDistance[1],
               r.patternDiameter[0], r.patternDiameter[1]}))
    return vk::kInvalidShotCartridgeData;
  if (b.percentageGiven && !(b.percentage >= 0 && b.percentage <= 100))
    return vk::kPercentageShotAboveCentreValudIsInvalid;
  const BarrelEntry& barrel = state.env.barrels[r.barrel == 0 ? 0 : (r.barrel - 1) & 3];
  if (!extended && !b.legacy && b.lateralMark != barrel.lateral) return vk::kMustSpecifyFireExForHorizontalAdjustment;
  if (!Finite({b.distance, b.markHeight, b.lateralMark, b.percentageGiven ? 0.0f : b.centreHeight}))
    return vk::kInvalidDistanceValue;

  // 3. The muzzle, seen from the eye along the line to the aim mark.
  const float t0 = Atanf((b.markHeight - shooter.eyeHeight) / b.distance);
  const float Lb = shooter.barrelLength, ov = barrel.vertical;
  const float muzzleX = Lb * Cosf(t0) + ov * Sinf(t0);
  const float muzzleZ = Lb * Sinf(t0) - ov * Cosf(t0);
  const float Xb = b.distance - muzzleX;
  if (!(Xb >= 1e-5f)) return vk::kInvalidDistanceValue;
  const float lateral = b.legacy ? 0.0f : b.lateralMark - barrel.lateral;
  const float Ds = Sqrtf(static_cast<double>(Xb) * Xb + static_cast<double>(lateral) * lateral);

  // 4.
  const float V = r.muzzleVelocity;
  const float k0 =
      state.env.physical.airDensity * 1.5707964f * r.pelletRadius * r.pelletRadius * r.pelletCount / r.loadMass;
  float k = k0 * PelletDragCoefficient(state.env.physical, V);
  if (k == 0) k = 1e-5f;
  // The time to fly one and a half times the distance, within the limits the charge's path
  // table keeps (until it slows to 5 m/s, at most 10 s): a slow charge at a far board would
  // otherwise take steps of days, which fly it anywhere.
  float T = static_cast<float>(std::expm1(1.5 * Ds * k) / (k * V));
  if (V > 5) T = std::fmin(T, (V - 5) / (5 * V * k));
  if (!(T <= 10.0f)) T = 10.0f;
  const float dt = T / 500;
  if (!(dt > 0) || !std::isfinite(dt)) return vk::kShotDoesntReachTarget;
  const PlaneFlight flight(state, k0);

  // 5 to 8.
  bool heightKnown = !b.percentageGiven;
  bool firstPass = true;
  float alpha = 0, zTarget = 0, gain = 1, previous = 0;
  int run = 0, budget = 100;
  bool hasPrevious = false;
  auto aim = [&] {
    zTarget = b.markHeight - shooter.eyeHeight - muzzleZ + (heightKnown ? b.centreHeight : 0.0f);
    alpha = Atanf(zTarget / Ds) - t0;
    gain = 1;
    run = 0;
    hasPrevious = false;
  };
  aim();
  for (;;) {
    FlightSample at;
    if (uint16_t e = flight.Fly(V, alpha + t0, Ds, dt, &at)) return e;
    if (firstPass && !b.legacy) {
      firstPass = false;
      const float R = PatternRadius(r, at.length);
      if (b.percentageGiven) {
        const double phi = SegmentAngle(b.percentage / 100.0);
        b.centreHeight = static_cast<float>(-std::cos(phi / 2) * R);
        heightKnown = true;
        aim();
        continue;
      }
      if (R >= std::fabs(b.centreHeight) && R > 0) {
        const double phi = 2 * std::acos(std::fmax(-1.0, std::fmin(1.0, -b.centreHeight / static_cast<double>(R))));
        const double share = (phi - std::sin(phi)) / 2 * 100 / kPiD;
        b.percentage = static_cast<float>(std::fmax(0.0, std::fmin(100.0, share)));
        b.percentageGiven = true;
      }
    }
    const float err = at.z - zTarget;
    if (std::fabs(err) < 1e-4f) break;
    if (hasPrevious) {
      if ((err > 0) == (previous > 0)) {
        run = run > 0 ? run + 1 : 1;
        if (run == 3) {
          gain *= 2;
          run = 0;
        }
      } else {
        run = run < 0 ? run - 1 : -1;
        if (run == -3) {
          gain /= 2;
          run = 0;
        }
      }
    }
    previous = err;
    hasPrevious = true;
    const float change = std::fabs(Atanf((err + zTarget) / Ds) - Atanf(zTarget / Ds));
    alpha -= change * gain * (err > 0 ? 1.0f : -1.0f);
    if (--budget == 0) break;
  }

  // 9.
  r.impactElevation = alpha / kDeg;
  if (extended) r.impactLateral = Atanf(lateral / Xb) / kDeg;
  std::memcpy(record, &r, extended ? offsetof(ShotRecord, reserved) : kShotRecordBasicSize);
  if (!b.legacy) {
    poi.centreHeight = b.centreHeight;
    poi.percentage = b.percentage;
    poi.percentageGiven = b.percentageGiven ? 1 : 0;
    std::memcpy(request, &poi, first);
  }
  return 0;
}

}  // namespace vk::engine
