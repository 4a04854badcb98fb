// The release delays and the automatic release as their two dialogs edit them. Each dialog copies
// the settings at construction, edits its copy and leaves the storing to its caller.
//
//   DelaySettings delays = DelaySettings::From(app);
//   DelayEntry typed{1.0, 0.5, 1.5};
//   if (RefusedDelayField(typed) == 0) delays.Apply(typed);   // else the field's label (110 ...)
//
//   AutoReleaseSettings release = AutoReleaseSettings::From(app);
//   AutoReleaseEntry entry = release.Shown(imperial);
//   entry.interval = 4;  if (RefusedAutoReleaseField(entry) == 0) release.Apply(entry, imperial);
#pragma once
#include <vector>

#include "foundation/app_data.h"
#include "platform/core/cstring.h"

// A field's range check: the control, the label message quoted by the warning, the limits.
struct ReleaseFieldCheck {
  int control;
  int label;
  double minimum;
  double maximum;
};

// ---- the delays dialog ---------------------------------------------------------------------

enum DelayControls {
  kDelayMinimumControl = 1017,
  kDelayInterShotControl = 1018,
  kDelayMaximumControl = 1022,
};

// What the three fields hold (seconds).
struct DelayEntry {
  double minimum = 0;
  double interShot = 0;
  double maximum = 0;
};

struct DelaySettings {
  double minimumDelay = 0;  // TrapDelay
  double interShotDelay = 0;
  double voiceReleaseDelay = 0;
  double onReportDelay = 0;
  double fixedLaunchDelay = 0;
  double randomLaunchDelay = 0;  // the width of the delay window

  static DelaySettings From(const CAppData& app);
  // The fields at opening: the maximum is the minimum plus the window's width.
  DelayEntry Shown() const { return DelayEntry{minimumDelay, interShotDelay, minimumDelay + randomLaunchDelay}; }
  // An accepted entry: the voice release delay becomes 0 and the on-report delay the minimum; the
  // fixed launch delay stays.
  void Apply(const DelayEntry& entry);
};

// "%0.2f", as the fields show the delays.
CString DelayText(double seconds);
// The checks of OK in order; the maximum may not lie below the typed minimum.
std::vector<ReleaseFieldCheck> DelayChecks(double typedMinimum);
// The label of the first field out of its range (110, 111, 115), or 0.
int RefusedDelayField(const DelayEntry& entry);

// ---- the automatic release dialog ------------------------------------------------------------

enum AutoReleaseControls {
  kAutoReleaseIntervalControl = 1378,
  kAutoReleaseDistanceControl = 1379,
};

// What the controls hold: the distance in the display unit (metres, or yards when imperial).
struct AutoReleaseEntry {
  bool releaseOn = false;
  double interval = 0;
  bool override = false;
  bool distanceOn = false;
  double distance = 0;
  bool sound = false;
  bool demo = false;
};

// The sign of AutoReleaseInterval and of TargetDistanceSound is their switch: above 0 on, below
// 0 off with the value kept, 0 off without a value.
struct AutoReleaseSettings {
  bool releaseOn = false;
  double interval = 0;  // seconds, never negative
  int override = 0;
  bool distanceOn = false;
  double distance = 0;  // metres, never negative
  int releaseSound = 0;
  int demoMode = 0;  // set by the caller; the dialog only offers it with DemoMode 0 or above

  static AutoReleaseSettings From(const CAppData& app);
  AutoReleaseEntry Shown(bool imperial) const;
  // An accepted entry; demoOffered: DemoMode is 0 or above (else the demo mode stays).
  void Apply(const AutoReleaseEntry& entry, bool imperial, bool demoOffered);
  // The stored forms: the interval and the distance negated while switched off.
  double StoredInterval() const { return releaseOn ? interval : -interval; }
  double StoredDistance() const { return distanceOn ? distance : -distance; }
};

// The distance field's text: metres "%0.2f", or yards "%0.1f".
CString AutoReleaseDistanceText(double metres, bool imperial);
// The checks of OK for the switched-on fields, in order: the interval 0.1 to 25 s (label 103),
// the distance 10 to 100 in the display unit (label 132).
std::vector<ReleaseFieldCheck> AutoReleaseChecks(const AutoReleaseEntry& entry);
int RefusedAutoReleaseField(const AutoReleaseEntry& entry);
