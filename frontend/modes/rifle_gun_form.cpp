/*
 * Translates a gun between its stored form, in metres, square metres, metres per second and
 * milliseconds, and the numbers a dialog shows in metric or imperial units. ShowRifleGun fills the
 * form and TakeRifleGun applies the inverse factors, so a unit changed in one must be changed in
 * the other. CheckRifleGun tests a form against the limit table of the same units; TakeRifleGun
 * does not call it, so the caller has to check first. Both directions take the bore area from the
 * calibre table when an entry is chosen.
 */
#include "modes/rifle_gun_form.h"

#include <cmath>
#include <iterator>

#include "data/gun_details.h"
#include "foundation/units.h"

namespace {

constexpr double kCalibrePi = 3.14159265358979323846;
constexpr double kSquareMetresPerSquareInch = 0.00064516;
constexpr double kSquareMillimetresPerSquareMetre = 1000000.0;
constexpr double kMillisecondsPerSecond = 1000.0;

// The position in this table is the number kept in the gun's Calibre, so moving an entry changes
// the calibre of guns already stored. Several diameters repeat, so an entry cannot be found back
// from its diameter.
constexpr double kCalibreDiameters[rifle_gun::kCalibreCount] = {
    0.0045,  0.0045,   0.0055,   0.0055,  0.0055,  0.00556,   0.00614,  0.005,   0.00762,
    0.00762, 0.007,    0.0069,   0.00762, 0.00762, 0.0076962, 0.009652, 0.01143, 0.009,
    0.01016, 0.009652, 0.011176, 0.01143, 0.00556, 0.00762,   0.00763};

constexpr double kNewRifleBarrel = 0.9;
constexpr double kNewPistolBarrel = 0.15;
constexpr double kNewGunVelocity = 600.0;

// Controls of the rifle dialog that OK checks, and their labels in section "Rifle".
constexpr int kShotCountControl = 1198;
constexpr int kNoFireControl = 1433;
constexpr int kZeroDistanceControl = 1093;
constexpr int kVelocityControl = 1091;
constexpr int kBcControl = 1050;

// A BC, muzzle velocity or zero distance of 0 fails every shot in the ballistics library: each
// must be above 0 (the upper limits only bound typing slips).
constexpr RifleGunLimit kMetricLimits[] = {
    {kShotCountControl, 153, 1, 30, true},       {kNoFireControl, 152, 0, 10, false},
    {kZeroDistanceControl, 151, 1, 2000, false}, {kVelocityControl, 122, 1, 2000, false},
    {kBcControl, 120, 0.001, 2, false},
};
// The speed bounds are the metric ones roughly converted (1 m/s is 3.28 ft/s, 2000 m/s about 6562
// ft/s). The zero distance keeps 1 to 2000, in metres or in yards.
constexpr RifleGunLimit kImperialLimits[] = {
    {kShotCountControl, 153, 1, 30, true},       {kNoFireControl, 152, 0, 10, false},
    {kZeroDistanceControl, 151, 1, 2000, false}, {kVelocityControl, 122, 3, 6500, false},
    {kBcControl, 120, 0.001, 2, false},
};

double RifleFormValue(const RifleGunForm& f, int control) {
  switch (control) {
    case kShotCountControl:
      return f.shotCount;
    case kNoFireControl:
      return f.noFireSeconds;
    case kZeroDistanceControl:
      return f.zeroDistance;
    case kVelocityControl:
      return f.velocity;
    // The BC is the fallback: a control added to the limit tables needs its own case here, or the
    // BC would be tested in its place.
    default:
      return f.bc;
  }
}

}  // namespace

namespace rifle_gun {

double CalibreDiameter(int entry) { return entry >= 0 && entry < kCalibreCount ? kCalibreDiameters[entry] : 0.0; }

double CalibreBoreArea(int entry) {
  const double radius = CalibreDiameter(entry) / 2;
  return kCalibrePi * radius * radius;
}

bool IsListedTwistRatio(int ratio) { return ratio >= kShortestTwistRatio && ratio <= kLongestTwistRatio; }

void SetNewGunDefaults(CGunDetails& gun, int kind) {
  gun.GunType = kind;
  gun.barrelLength = kind == gun::kRifle ? kNewRifleBarrel : kNewPistolBarrel;
  // The length is held twice, here and in the ballistic part; TakeRifleGun also writes both so
  // that they agree.
  gun.rifle.barrelLength = static_cast<float>(gun.barrelLength);
  gun.barrels[0].velocity = kNewGunVelocity;
}

}  // namespace rifle_gun

double TwistLengthShown(int ratio, bool imperial) { return imperial ? ratio : ratio * kMetresPerInch; }

RifleGunForm ShowRifleGun(const CGunDetails& g, bool imperial) {
  const double length = imperial ? kMetresPerInch : 1.0;
  RifleGunForm f;
  f.barrelLength = g.rifle.barrelLength / length;
  // A listed ratio decides the length by itself, whatever twist is stored: ratio 10 shows 10
  // inches or 0.254 m. Any other ratio shows the stored length as a custom one.
  if (rifle_gun::IsListedTwistRatio(g.TwistRatio)) {
    f.twistRatio = g.TwistRatio;
    f.twistLength = TwistLengthShown(g.TwistRatio, imperial);
    f.twistEditable = false;
  } else {
    f.twistRatio = rifle_gun::kCustomTwist;
    f.twistLength = g.rifle.twist / length;
    f.twistEditable = true;
  }
  f.twistDirection = g.rifle.rightHand != 0 ? 1 : 0;
  f.chamberLength = g.rifle.extraTravel / length;
  if (g.Calibre >= 0 && g.Calibre < rifle_gun::kCalibreCount) {
    f.calibre = g.Calibre;
  } else {
    f.calibre = rifle_gun::kNoCalibre;
  }
  // A calibre shows the bore area OK will store for it.
  const double bore = f.calibre >= 0 ? rifle_gun::CalibreBoreArea(f.calibre) : g.rifle.boreArea;
  f.boreArea = imperial ? bore / kSquareMetresPerSquareInch : bore * kSquareMillimetresPerSquareMetre;
  f.sightHeight = g.BeadBarrelDistance / length;
  f.zeroDistance = g.ZeroDistance / (imperial ? kMetresPerYard : 1.0);
  f.noFireSeconds = g.NoFireTime / kMillisecondsPerSecond;
  f.shotCount = g.NumShots;
  f.velocity = g.barrels[0].velocity / (imperial ? kMetresPerFoot : 1.0);
  f.bc = g.bullet.bc;
  f.model = g.bullet.dragModel;
  return f;
}

void TakeRifleGun(const RifleGunForm& f, bool imperial, CGunDetails& g) {
  const double length = imperial ? kMetresPerInch : 1.0;
  g.TwistRatio = f.twistRatio;
  g.barrelLength = f.barrelLength * length;
  g.rifle.barrelLength = static_cast<float>(g.barrelLength);
  g.rifle.twist = static_cast<float>(f.twistLength * length);
  g.rifle.extraTravel = static_cast<float>(f.chamberLength * length);
  g.BeadBarrelDistance = f.sightHeight * length;
  g.ZeroDistance = f.zeroDistance * (imperial ? kMetresPerYard : 1.0);
  g.barrels[0].velocity = f.velocity * (imperial ? kMetresPerFoot : 1.0);
  g.rifle.rightHand = static_cast<std::int16_t>(f.twistDirection);
  // fmax turns a negative or NaN time into 0 before the conversion to unsigned; 2.5 s is stored as
  // 2500.
  g.NoFireTime = static_cast<std::uint32_t>(std::lround(std::fmax(0.0, f.noFireSeconds) * kMillisecondsPerSecond));
  g.NumShots = f.shotCount;
  g.Calibre = f.calibre;
  // A chosen calibre overrides the form's bore area; a typed area counts only with kNoCalibre.
  if (f.calibre >= 0) {
    g.rifle.boreArea = static_cast<float>(rifle_gun::CalibreBoreArea(f.calibre));
  } else {
    g.rifle.boreArea = static_cast<float>(imperial ? f.boreArea * kSquareMetresPerSquareInch
                                                   : f.boreArea / kSquareMillimetresPerSquareMetre);
  }
  g.bullet.dragModel = static_cast<std::int16_t>(f.model);
  g.bullet.bc = static_cast<float>(f.bc);
}

const RifleGunLimit* RifleGunLimits(bool imperial, int& count) {
  // One count serves both tables, so they must keep the same number of rows.
  count = static_cast<int>(std::size(kMetricLimits));
  return imperial ? kImperialLimits : kMetricLimits;
}

std::optional<RifleGunLimit> CheckRifleGun(const RifleGunForm& form, bool imperial) {
  int count = 0;
  const RifleGunLimit* limits = RifleGunLimits(imperial, count);
  for (int i = 0; i < count; ++i) {
    const double value = RifleFormValue(form, limits[i].control);
    // NaN fails too.
    if (!(value >= limits[i].min && value <= limits[i].max)) return limits[i];
  }
  return std::nullopt;
}
