// A rifle's or pistol's settings as the rifle dialog shows them and takes them back: the gun's
// fields in the shown units (metres, or inches, square inches, yards and feet per second), the
// calibre table and its bore areas, the twist ratios, and the limits OK checks.
#pragma once
#include <optional>

class CGunDetails;

namespace rifle_gun {

// The calibre entries of the dialog's combo (their names are messages 200 to 224 of section
// "Rifle"), as bullet diameters in metres.
inline constexpr int kCalibreCount = 25;
double CalibreDiameter(int entry);  // 0 outside the table
// The bore area of a calibre entry: pi * (diameter / 2)^2, m^2.
double CalibreBoreArea(int entry);
// The calibre combo's entry for a bore area typed instead of a calibre.
inline constexpr int kNoCalibre = -1;

// The twist ratios the combo lists ("1:18" down to "1:7"); 0 is its custom entry.
inline constexpr int kLongestTwistRatio = 18;
inline constexpr int kShortestTwistRatio = 7;
inline constexpr int kCustomTwist = 0;
bool IsListedTwistRatio(int ratio);

// A new gun of a kind (1 rifle, 2 pistol): barrel 0.9 m for a rifle, 0.15 m for a pistol, 600 m/s.
void SetNewGunDefaults(CGunDetails& gun, int kind);

}  // namespace rifle_gun

// What the rifle dialog's controls show, in the shown units.
struct RifleGunForm {
  double barrelLength = 0;              // metres or inches
  int twistRatio = 0;                   // the twist combo's data; 0 custom
  double twistLength = 0;               // metres or inches per turn
  bool twistEditable = true;            // only the custom entry lets the length be typed
  int twistDirection = 1;               // 0 left, 1 right
  double chamberLength = 0;             // metres or inches
  int calibre = rifle_gun::kNoCalibre;  // an entry of the table, or kNoCalibre
  double boreArea = 0;                  // mm^2 or square inches
  int shotCount = 1;
  double noFireSeconds = 0;
  double sightHeight = 0;   // metres or inches
  double zeroDistance = 0;  // metres or yards
  double velocity = 0;      // m/s or ft/s
  double bc = 0;
  int model = 1;  // the drag model's combo data, 1 to 8
};

RifleGunForm ShowRifleGun(const CGunDetails& gun, bool imperial);
// The twist edit for a ratio chosen in the combo: ratio inches per turn, in the shown unit.
double TwistLengthShown(int ratio, bool imperial);
// The form's values stored into the gun (its name is the dialog's to store).
void TakeRifleGun(const RifleGunForm& form, bool imperial, CGunDetails& gun);

// A value OK refuses: which field (its control and its label's message of section "Rifle") and the
// range the warning names. Counts are whole numbers; values of the units shown.
struct RifleGunLimit {
  int control;
  unsigned label;
  double min;
  double max;
  bool whole;
};
// The first value outside its range, in the dialog's order; none when all may be stored.
std::optional<RifleGunLimit> CheckRifleGun(const RifleGunForm& form, bool imperial);
// The limits in the order OK checks them (the shown units decide the speeds' and distances').
const RifleGunLimit* RifleGunLimits(bool imperial, int& count);
