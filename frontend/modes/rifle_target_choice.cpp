#include "modes/rifle_target_choice.h"

#include <cstdlib>

#include "foundation/app_data.h"
#include "modes/rifle_simulation.h"

namespace {

constexpr double kMetresPerYard = 0.9144;
constexpr double kMetresPerInch = 0.0254;
constexpr int kUnlimitedShotTimeShown = 5;
constexpr int kUnlimitedTargetTimeShown = 20;
constexpr int kEndlessShotsShown = 10;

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
  f.distance = imperial ? c.distance / kMetresPerYard : c.distance;
  const double length = imperial ? kMetresPerInch : 1.0;
  f.diameter = c.diameter / length;
  f.height = c.height / length;
  f.eyeHeight = c.eyeHeight / length;
  f.endless = c.shots == rifle::kEndlessGroup;
  f.shots = f.endless ? kEndlessShotsShown : c.shots;
  f.shotTimeUnlimited = c.shotTime <= 0;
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
  c.shots = f.endless ? rifle::kEndlessGroup : f.shots;
  c.shotTime = f.shotTimeUnlimited ? -f.shotTime : f.shotTime;
  c.targetTime = f.targetTimeUnlimited ? -f.targetTime : f.targetTime;
  c.triggerMode = f.triggerMode;
  c.projectorOption = f.projectorOption;
  c.countdown = f.countdown;
  return c;
}
