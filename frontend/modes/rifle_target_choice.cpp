/*
 * Carries a rifle target choice between the settings, the dialog's form and the simulation. The
 * choice itself stays metric and the form holds the shown units, so ShowRifleTarget and
 * TakeRifleTarget are the two places that convert. TakeRifleTarget does no checking, so
 * CheckRifleTarget has to pass the form first. The result then goes to StoreInSettings and
 * ApplyTo.
 */
#include "modes/rifle_target_choice.h"

#include <cmath>
#include <cstdlib>

#include "foundation/app_data.h"
#include "foundation/units.h"
#include "modes/rifle_simulation.h"

namespace {

// Offered when the stored limit is 0, which holds no earlier value to show.
constexpr int kUnlimitedShotTimeShown = 5;
constexpr int kUnlimitedTargetTimeShown = 20;
constexpr int kEndlessShotsShown = 10;

// The dialog's controls and labels that OK checks.
constexpr int kDistanceControl = 1378;
constexpr int kDiameterControl = 1379;
constexpr int kShotsControl = 1381;
constexpr unsigned kDistanceLabel = 101;
constexpr unsigned kDiameterLabel = 102;
constexpr unsigned kShotsLabel = 105;
// A plate from 1 mm to 10 m across (inches in imperial units).
constexpr double kDiameterMinMetres = 0.001;
constexpr double kDiameterMaxMetres = 10;
constexpr double kDiameterMinInches = 0.04;
constexpr double kDiameterMaxInches = 400;
// 32766, because 32767 is the mark for an endless group and must not be reachable as a typed
// count.
constexpr int kShotsMax = rifle::kEndlessGroup - 1;

bool OutsideTargetLimit(double value, const RifleTargetLimit& limit) {
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
  if (!(value >= limit.min && value <= limit.max)) return true;
  return limit.whole && value != std::floor(value);
}

}  // namespace

RifleTargetChoice RifleTargetChoice::FromSettings(const CAppData& app) {
  RifleTargetChoice c;
  c.distance = app.TargetDistance;
  c.diameter = app.TargetDiameter;
  c.height = app.TargetHeight;
  c.shots = app.ShotsPerTarget;
  c.shotTime = app.ShotTime;
  c.targetTime = app.TargetTime;
  c.triggerMode = app.TargetTrigger;
  c.countdown = app.TargetCountdown;
  return c;
}

void RifleTargetChoice::StoreInSettings(CAppData& app) const {
  app.TargetDistance = distance;
  app.TargetDiameter = diameter;
  app.TargetHeight = height;
  app.ShotsPerTarget = shots;
  app.ShotTime = shotTime;
  app.TargetTime = targetTime;
  app.TargetTrigger = triggerMode;
  if (countdown > 0) app.TargetCountdown = countdown;
}

void RifleTargetChoice::ApplyTo(CRifleSimulation& simulation) const {
  simulation.SetTarget(distance, diameter, height);
  simulation.SetShotsPerTarget(shots);
  simulation.SetShotTime(shotTime);
  simulation.SetTargetTime(targetTime);
  simulation.triggerMode = triggerMode;
  simulation.shootingEyeHeight = eyeHeight;
  simulation.aimDisplay = projectorOption;
  simulation.countdown = countdown;
}

RifleTargetForm ShowRifleTarget(const RifleTargetChoice& c, bool imperial) {
  RifleTargetForm f;
  // OK takes only a whole number of the shown unit: the remembered distance is offered as one (10 m
  // would otherwise show as 10.9361 yards, which OK refuses).
  f.distance = std::round(imperial ? c.distance / kMetresPerYard : c.distance);
  // Metres per shown unit: divided by here, multiplied by in TakeRifleTarget, so the two must use
  // the same factor.
  const double length = imperial ? kMetresPerInch : 1.0;
  f.diameter = c.diameter / length;
  f.height = c.height / length;
  f.eyeHeight = c.eyeHeight / length;
  f.endless = c.shots == rifle::kEndlessGroup;
  f.shots = f.endless ? kEndlessShotsShown : c.shots;
  f.shotTimeUnlimited = c.shotTime <= 0;
  // The sign carries "unlimited" and the size the last value: -8 shows 8 with the limit off, while
  // 0 shows 5 and comes back from TakeRifleTarget as -5.
  f.shotTime = c.shotTime == 0 ? kUnlimitedShotTimeShown : std::abs(c.shotTime);
  f.targetTimeUnlimited = c.targetTime <= 0;
  f.targetTime = c.targetTime == 0 ? kUnlimitedTargetTimeShown : std::abs(c.targetTime);
  f.triggerMode = c.triggerMode;
  f.projectorOffered = c.projectorOption >= 0;
  f.projectorOption = c.projectorOption < 0 ? 0 : c.projectorOption;
  f.countdownEnabled = c.triggerMode == 4;
  f.countdown = std::abs(c.countdown);
  return f;
}

RifleTargetChoice TakeRifleTarget(const RifleTargetForm& f, bool imperial, RifleTargetChoice c) {
  const double length = imperial ? kMetresPerInch : 1.0;
  c.distance = imperial ? f.distance * kMetresPerYard : f.distance;
  c.diameter = f.diameter * length;
  c.height = f.height * length;
  c.eyeHeight = f.eyeHeight * length;
  // The number in the disabled edit is dropped for an endless group, so the next showing starts
  // from 10 again.
  c.shots = f.endless ? rifle::kEndlessGroup : f.shots;
  c.shotTime = f.shotTimeUnlimited ? -f.shotTime : f.shotTime;
  c.targetTime = f.targetTimeUnlimited ? -f.targetTime : f.targetTime;
  c.triggerMode = f.triggerMode;
  c.projectorOption = f.projectorOption;
  c.countdown = f.countdown;
  return c;
}

// Stops at the first refused value, whose limit names the control and label to warn about. Height,
// eye height and the times are not checked.
std::optional<RifleTargetLimit> CheckRifleTarget(const RifleTargetForm& f, bool imperial) {
  // The same 5 to 100 applies to yards and metres, so the longest distance is 91.44 m in imperial
  // units.
  const RifleTargetLimit distance{kDistanceControl, kDistanceLabel, kRifleDistanceMin, kRifleDistanceMax, true};
  if (OutsideTargetLimit(f.distance, distance)) return distance;
  const RifleTargetLimit diameter{kDiameterControl, kDiameterLabel, imperial ? kDiameterMinInches : kDiameterMinMetres,
                                  imperial ? kDiameterMaxInches : kDiameterMaxMetres, false};
  if (OutsideTargetLimit(f.diameter, diameter)) return diameter;
  const RifleTargetLimit shots{kShotsControl, kShotsLabel, 1, kShotsMax, true};
  if (!f.endless && OutsideTargetLimit(f.shots, shots)) return shots;
  return std::nullopt;
}
