// The search for a powder charge: repeated burn simulations, each fill scaled by a step
// estimated from how the five quantities responded to the previous step.
#include "ballistics/fault_watch.h"
#include "ballistics/interior.h"

#include <algorithm>
#include <cmath>

namespace trajex {

namespace {

enum Quantity { kPressure, kVelocity, kCaseFill, kBurnFrac, kBarrelFrac, kQuantities };
// The exponent tells how the fill must scale to move a quantity: factor = (wanted /
// value)^exponent. A pressure that should be 1.21 times higher starts with a step of 1.21^0.5 =
// 1.1. A negative exponent means that the quantity falls as the fill grows.
constexpr float kStartExponents[kQuantities] = {0.5f, 1.0f, 1.0f, 2.0f, -0.5f};
constexpr int kMostRuns = 50;
constexpr int kMostCrossings = 10;

// Optional bounds on a factor; an empty bound is no bound.
struct Bounds {
  bool hasLow = false, hasHigh = false;
  float low = 0, high = 0;
  void RaiseLow(float v) {
    low = hasLow ? std::max(low, v) : v;
    hasLow = true;
  }
  void LowerHigh(float v) {
    high = hasHigh ? std::min(high, v) : v;
    hasHigh = true;
  }
  // Crossed bounds allow no value, so the geometric mean serves as a compromise: 1.1 and 0.9 give
  // 0.995.
  float Apply(float f) const {
    if (hasLow && hasHigh && high < low) return std::sqrt(low * high);
    if (hasHigh && f > high) return high;
    if (hasLow && f < low) return low;
    return f;
  }
};

}  // namespace

// Each run simulates one fill, compares the results with the limits and multiplies the fill by a
// step. A limit of 0 counts as not given. On an error out keeps the caller's contents, because the
// runs write to a local result.
int CheckPowder(const BurnInputs& in, PowderCheck& check, BurnSimulation& burn, BurnResult& out) {
  const PowderData& powder = *in.powder;
  const Seating seat = SeatingOf(*in.bullet, *in.cartridge);
  const float tolerance = check.tolerance / 100.0f;
  const float usable = in.cartridge->capacity - seat.bulletVolume;
  PowderLimit lim[kQuantities];
  std::copy(check.limits, check.limits + kQuantities, lim);
  // Barrel limits count only when the burn minimum is at least 1.
  if (lim[kBurnFrac].minimum < 1.0f) lim[kBarrelFrac] = PowderLimit{};

  for (int q = 0; q < kQuantities; ++q) {
    const PowderLimit& l = lim[q];
    if (!(l.minimum >= 0.0f) || !std::isfinite(l.maximum) || !std::isfinite(l.target)) return kInconsistentCheckTargets;
    if (l.minimum != 0.0f && l.target != 0.0f && l.target < l.minimum) return kInconsistentCheckTargets;
    if (l.maximum != 0.0f && (l.maximum < l.minimum || (l.target != 0.0f && l.maximum < l.target)))
      return kInconsistentCheckTargets;
    if (q == kBarrelFrac && (l.minimum > 1.0f || l.maximum > 1.0f || l.target > 1.0f)) return kInconsistentCheckTargets;
  }
  float exponent[kQuantities];
  std::copy(kStartExponents, kStartExponents + kQuantities, exponent);

  // Powder cannot be packed beyond its solid density.
  const float fillLimit = powder.solidDensity / powder.bulkDensity - 0.0001f;
  PowderLimit& fillLim = lim[kCaseFill];
  if (fillLim.maximum > fillLimit) {
    fillLim.maximum = fillLimit;
    if (fillLim.minimum > fillLimit) return kNoChargeMeetsLimits;
    if (fillLim.target > fillLimit) fillLim.target = fillLimit;
  }

  // Fill 1 is the usable volume at bulk density. This guess comes before the defaults below, so
  // with no limits the first run uses 0.9 although the target becomes 1.
  float fill;
  if (fillLim.target != 0.0f)
    fill = fillLim.target;
  else if (fillLim.minimum != 0.0f && fillLim.maximum != 0.0f)
    fill = (fillLim.minimum + fillLim.maximum) / 2.0f;
  else if (fillLim.minimum > 1.0f)
    fill = fillLim.minimum;
  else if (fillLim.minimum != 0.0f)
    fill = (fillLim.minimum + 1.0f) / 2.0f;
  else if (fillLim.maximum != 0.0f)
    fill = 0.8f * fillLim.maximum;
  else
    fill = 0.9f;

  bool anyGiven = false, anyTarget = false;
  for (const PowderLimit& l : lim) {
    anyGiven = anyGiven || l.minimum != 0.0f || l.maximum != 0.0f || l.target != 0.0f;
    anyTarget = anyTarget || l.target != 0.0f;
  }
  if (!anyGiven) {
    lim[kCaseFill].target = 1.0f;
    lim[kBurnFrac].target = 1.0f;
  } else if (!anyTarget) {
    for (PowderLimit& l : lim)
      if (l.minimum != 0.0f && l.maximum != 0.0f) l.target = (l.minimum + l.maximum) / 2.0f;
  }
  int targets = 0;
  for (const PowderLimit& l : lim) targets += l.target != 0.0f;

  int accuracy = 0;
  bool hasLowerFill = false, hasUpperFill = false;
  float lowerFill = 0, upperFill = 0;
  bool hasStep = false;
  float lastStep = 1.0f;
  float previous[kQuantities] = {};
  int crossings = 0, quietRuns = 0;
  bool violated = false;
  float values[kQuantities] = {};
  BurnResult result = out;
  bool anyGood = false;

  for (int run = 1; run <= kMostRuns; ++run) {
    const float charge = fill * usable * powder.bulkDensity;
    int e = burn.Run(in, charge, accuracy, result);
    // Too little powder: a failed fill of 0.6 leads to 0.9, with 0.66 as the lower bound. hasStep
    // is cleared because lastStep does not describe this jump and would spoil the exponent
    // estimate.
    if (e == kBurntBeforeShotStart || e == kStillInBarrel) {
      hasLowerFill = true;
      lowerFill = 1.1f * fill;
      fill = 1.5f * fill;
      hasStep = false;
      continue;
    }
    if (e == kNoFreeVolume || e == kNegativePressure) {
      hasUpperFill = true;
      upperFill = 0.99f * fill;
      fill = 0.98f * fill;
      hasStep = false;
      continue;
    }
    if (e) return e;
    anyGood = true;

    const bool burntInBarrel = result.muzzleBurnt >= 1.0f && result.allBurntTravel > 0.0f;
    values[kPressure] = result.peakBreechPressure;
    values[kVelocity] = result.muzzleVelocity;
    values[kCaseFill] = fill;
    // Continues past 1 when all the powder burns in the barrel: burnt after 0.4 of a travel of 0.6
    // gives 1.5, while 90 percent burnt at the muzzle gives 0.9. The next quantity is the
    // reciprocal.
    values[kBurnFrac] = burntInBarrel ? result.totalTravel / result.allBurntTravel : result.muzzleBurnt;
    values[kBarrelFrac] = burntInBarrel ? result.allBurntTravel / result.totalTravel : 1.0f / result.muzzleBurnt;

    Bounds limits, barrel;
    // The bounds' comparisons would pass a NaN factor by.
    FaultWatch watch;
    float product = 1.0f;
    bool miss = false;
    violated = false;
    float targetFactors[kQuantities];
    int nTargets = 0;
    for (int q = 0; q < kQuantities; ++q) {
      const float v = values[q];
      if (hasStep && std::fabs(v / previous[q] - 1.0f) > 0.00001f) {
        // A step of 1.1 that raised the value 1.21 times gives 0.5. Tiny changes are skipped
        // because the divisor would be close to 0, and an estimate that is too large leaves the
        // old exponent in place.
        const float estimate = std::log(lastStep) / std::log(v / previous[q]);
        if (std::fabs(estimate) < (q == kBarrelFrac ? 1.0f : 8.0f)) exponent[q] = estimate;
      }
      const float ex = exponent[q];
      const PowderLimit& l = lim[q];
      if (l.target != 0.0f) {
        targetFactors[nTargets++] = watch(std::pow(l.target / v, ex));
        if (std::fabs(v - l.target) > tolerance * v) miss = true;
      }
      if (l.minimum != 0.0f) {
        const float f = watch(std::pow(l.minimum / v, ex));
        if (v < l.minimum * (1.0f - tolerance)) {
          violated = true;
          // With a positive exponent a value below its minimum needs more powder, so this fill
          // becomes the lower bound; with a negative one it becomes the upper. The maximum mirrors
          // this.
          if (ex > 0) {
            hasLowerFill = true;
            lowerFill = fill;
          } else {
            hasUpperFill = true;
            upperFill = fill;
          }
          if (q == kBarrelFrac) (ex > 0 ? barrel.RaiseLow(f) : barrel.LowerHigh(f));
        }
        if (q != kBarrelFrac) limits.RaiseLow(f);
      }
      if (l.maximum != 0.0f) {
        const float f = watch(std::pow(l.maximum / v, ex));
        if (v > l.maximum * (1.0f + tolerance)) {
          violated = true;
          if (ex > 0) {
            hasUpperFill = true;
            upperFill = fill;
          } else {
            hasLowerFill = true;
            lowerFill = fill;
          }
          if (q == kBarrelFrac) (ex > 0 ? barrel.LowerHigh(f) : barrel.RaiseLow(f));
        }
        if (q != kBarrelFrac) limits.LowerHigh(f);
      }
    }
    if (watch.Faulted()) return kFloatingPointFault;
    float step;
    if (nTargets > 0) {
      // Each factor is held within the limits before the geometric mean is taken; 1.21 and 1 give
      // a step of 1.1.
      for (int i = 0; i < nTargets; ++i) product *= limits.Apply(targetFactors[i]);
      step = nTargets > 1 ? std::pow(product, 1.0f / static_cast<float>(nTargets)) : product;
    } else if (limits.hasLow && limits.hasHigh) {
      step = std::sqrt(limits.low * limits.high);
    } else if (violated && limits.hasLow) {
      step = limits.low;
    } else if (violated && limits.hasHigh) {
      step = limits.high;
    } else {
      step = 1.0f;
    }

    // The fill bounds met so far, as factors of this fill.
    Bounds fillBounds = limits;
    if (hasLowerFill) fillBounds.RaiseLow(lowerFill / fill);
    if (hasUpperFill) fillBounds.LowerHigh(upperFill / fill);
    if (fillBounds.hasLow && fillBounds.hasHigh && fillBounds.high < fillBounds.low) {
      // Wider contradictions use up the allowance faster: low 1.3 and high 0.8 count 1 + int(1.25)
      // = 2.
      crossings += 1 + static_cast<int>(2.0f * (fillBounds.low - fillBounds.high) / fillBounds.high);
      if (crossings >= kMostCrossings) return kNoChargeMeetsLimits;
    } else {
      crossings = 0;
    }
    step = barrel.Apply(step);
    step = fillBounds.Apply(step);

    quietRuns = violated ? 0 : quietRuns + 1;
    // Several targets may not be reachable together, so a small step or three runs in a row
    // without a violation are enough.
    const bool converged = targets > 1 ? (std::fabs(step - 1.0f) <= tolerance || quietRuns >= 3) : !miss;
    std::copy(values, values + kQuantities, previous);
    if (accuracy == 2) {
      if (converged && !violated) break;
    } else if (converged && !violated) {
      accuracy = 2;
      // The same fill runs again at accuracy 2, so changed values then come from the accuracy and
      // not from a step.
      hasStep = false;
      continue;
    } else if (run == 2 || run == 7) {
      ++accuracy;
    }
    // Leaves before the fill changes, so that it still belongs to values and result.
    if (run == kMostRuns) break;
    if (!(step > 0.0f) || !std::isfinite(step)) return kFloatingPointFault;
    fill = step * fill;
    lastStep = step;
    hasStep = true;
  }
  // Running out of runs is no failure by itself: a fill that violates no limit is accepted without
  // convergence.
  if (violated || !anyGood) return kNoChargeMeetsLimits;

  check.charge = fill * usable * powder.bulkDensity;
  check.fill = fill;
  float deviation = 0.0f;
  // Relative misses add up, so 2 and 3 percent give 5. Reading lim includes the targets derived
  // above.
  for (int q = 0; q < kQuantities; ++q)
    if (lim[q].target != 0.0f) deviation += std::fabs(values[q] - lim[q].target) / lim[q].target;
  check.deviation = deviation * 100.0f;
  if (!AllFinite({check.charge, check.fill, check.deviation})) return kFloatingPointFault;
  out = result;
  return kOk;
}

}  // namespace trajex
