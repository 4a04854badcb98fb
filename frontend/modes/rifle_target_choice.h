// The rifle target and its rules, chosen before a rifle session (the rifle target dialog): the
// target's distance, diameter and height, the shots and time limits, the shooter's eye height at
// the shooting position, how shooting opens, the projector's aim point and the countdown. The
// settings remember the last choice; the main window hands an accepted one to the simulation.
#pragma once
#include <optional>

class CAppData;
class CRifleSimulation;

struct RifleTargetChoice {
  double distance = 0;      // metres
  double diameter = 0;      // metres
  double height = 0;        // metres
  double eyeHeight = 1.6;   // metres; the main window puts the shooter's in
  int shots = 10;           // rifle::kEndlessGroup: endless
  int shotTime = 0;         // seconds; 0 or less: no limit (a negative value keeps the last one)
  int targetTime = 0;       // the same
  int triggerMode = 1;      // 1..4 (rifle_session.h)
  int countdown = 3;        // seconds
  int projectorOption = 0;  // 1: the aim point on the projector; -1: no projector to offer it on

  // The settings' last choice (TargetDistance ... TargetCountdown).
  static RifleTargetChoice FromSettings(const CAppData& app);
  // The choice remembered in the settings (the countdown only when above 0).
  void StoreInSettings(CAppData& app) const;
  // The target, its rules, the trigger mode, the shooting eye height, the projector option and
  // the countdown set in the simulation.
  void ApplyTo(CRifleSimulation& simulation) const;
};

// What the dialog's controls show for a choice, in the shown units (yards and inches in imperial
// units; the distance as the nearest whole number, all that OK takes), and what their values give
// back.
struct RifleTargetForm {
  double distance = 0;  // yards or metres
  double diameter = 0;  // inches or metres
  double height = 0;
  double eyeHeight = 0;
  int shots = 10;
  bool endless = false;  // the shots edit disabled
  int shotTime = 5;
  bool shotTimeUnlimited = false;  // the shot time edit disabled
  int targetTime = 20;
  bool targetTimeUnlimited = false;
  int triggerMode = 1;
  bool projectorOffered = false;  // the option combo (and its label) enabled with its second entry
  int projectorOption = 0;
  int countdown = 3;
  bool countdownEnabled = false;  // trigger mode 4 only
};

RifleTargetForm ShowRifleTarget(const RifleTargetChoice& choice, bool imperial);
// The form's values as a choice, over `choice` (which keeps what the form does not show).
RifleTargetChoice TakeRifleTarget(const RifleTargetForm& form, bool imperial, RifleTargetChoice choice);
// The distance the form accepts: a whole number of the shown unit from 5 to 100.
inline constexpr int kRifleDistanceMin = 5;
inline constexpr int kRifleDistanceMax = 100;
// A value OK refuses: its control, its label (a message of section "RifleTarget") and the range
// the warning names.
struct RifleTargetLimit {
  int control;
  unsigned label;
  double min;
  double max;
  bool whole;
};
// The first value the dialog's OK refuses (distance, diameter, shots unless endless); none when
// the choice may be taken. A diameter of 0 would leave every shot unscored and the plate
// undrawable.
std::optional<RifleTargetLimit> CheckRifleTarget(const RifleTargetForm& form, bool imperial);
