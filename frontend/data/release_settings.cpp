/*
 * Converts the release settings between their stored form and what the two dialogs show, and
 * checks typed values. From copies the application's settings, a Refused function tests an entry,
 * and Apply takes it into the copy. Apply does no range check itself, so the entry must have
 * passed first.
 */
#include "data/release_settings.h"

#include <cmath>

#include "foundation/units.h"

namespace {

enum ReleaseLabels {
  kDelayMinimumLabel = 110,
  kDelayInterShotLabel = 111,
  kDelayMaximumLabel = 115,
  kAutoReleaseIntervalLabel = 103,
  kAutoReleaseDistanceLabel = 132,
};

// Values and checks are matched by position, so both lists must be built in the same order.
int FirstRefused(const std::vector<ReleaseFieldCheck>& checks, const std::vector<double>& values) {
  for (size_t i = 0; i < checks.size() && i < values.size(); ++i)
    if (values[i] < checks[i].minimum || values[i] > checks[i].maximum || std::isnan(values[i])) return checks[i].label;
  return 0;
}

}  // namespace

DelaySettings DelaySettings::From(const CAppData& app) {
  DelaySettings s;
  s.minimumDelay = app.TrapDelay;
  s.interShotDelay = app.InterShotDelay;
  s.voiceReleaseDelay = app.VoiceReleaseDelay;
  s.onReportDelay = app.OnReportDelay;
  s.fixedLaunchDelay = app.FixedLaunchDelay;
  s.randomLaunchDelay = app.RandomLaunchDelay;
  return s;
}

void DelaySettings::Apply(const DelayEntry& entry) {
  minimumDelay = entry.minimum;
  interShotDelay = entry.interShot;
  voiceReleaseDelay = 0;
  onReportDelay = entry.minimum;
  // The maximum is stored as a width above the minimum: 1.0 and 1.5 give 0.5. An entry whose
  // maximum lies below its minimum would give a negative width.
  randomLaunchDelay = entry.maximum - entry.minimum;
}

CString DelayText(double seconds) {
  CString s;
  s.Format(L"%0.2f", seconds);
  return s;
}

std::vector<ReleaseFieldCheck> DelayChecks(double typedMinimum) {
  return {{kDelayMinimumControl, kDelayMinimumLabel, 0, kLongestReleaseDelay},
          {kDelayInterShotControl, kDelayInterShotLabel, 0, kLongestReleaseDelay},
          {kDelayMaximumControl, kDelayMaximumLabel, typedMinimum, kLongestReleaseDelay}};
}

int RefusedDelayField(const DelayEntry& entry) {
  return FirstRefused(DelayChecks(entry.minimum), {entry.minimum, entry.interShot, entry.maximum});
}

AutoReleaseSettings AutoReleaseSettings::From(const CAppData& app) {
  AutoReleaseSettings s;
  // The sign carries the switch, so -4 is read as off with an interval of 4, and StoredInterval
  // gives -4 again. The demo mode is not read here and stays 0 until the caller sets it.
  s.releaseOn = app.AutoReleaseInterval > 0;
  s.interval = std::fabs(app.AutoReleaseInterval);
  s.override = app.AutoReleaseOverride;
  s.distanceOn = app.TargetDistanceSound > 0;
  s.distance = std::fabs(app.TargetDistanceSound);
  s.releaseSound = app.AutoReleaseSound;
  return s;
}

AutoReleaseEntry AutoReleaseSettings::Shown(bool imperial) const {
  AutoReleaseEntry e;
  e.releaseOn = releaseOn;
  e.interval = interval;
  e.override = override > 0;
  e.distanceOn = distanceOn;
  e.distance = imperial ? distance / kMetresPerYard : distance;
  e.sound = releaseSound > 0;
  e.demo = demoMode > 0;
  return e;
}

void AutoReleaseSettings::Apply(const AutoReleaseEntry& entry, bool imperial, bool demoOffered) {
  releaseOn = entry.releaseOn;
  interval = std::fabs(entry.interval);
  override = entry.override ? 1 : 0;
  distanceOn = entry.distanceOn;
  // The copy is kept in metres whatever the display unit, so yards are converted here and divided
  // back in Shown.
  distance = std::fabs(imperial ? entry.distance * kMetresPerYard : entry.distance);
  releaseSound = entry.sound ? 1 : 0;
  if (demoOffered) demoMode = entry.demo ? 1 : 0;
}

CString AutoReleaseDistanceText(double metres, bool imperial) {
  return FormatDistanceText(metres, kUnitYards, imperial);
}

std::vector<ReleaseFieldCheck> AutoReleaseChecks(const AutoReleaseEntry& entry) {
  std::vector<ReleaseFieldCheck> checks;
  if (entry.releaseOn) checks.push_back({kAutoReleaseIntervalControl, kAutoReleaseIntervalLabel, 0.1, 25});
  // The limits apply to the number as typed, before conversion: 100 is accepted in yards as well
  // as in metres.
  if (entry.distanceOn) checks.push_back({kAutoReleaseDistanceControl, kAutoReleaseDistanceLabel, 10, 100});
  return checks;
}

// Adds values under the same conditions and in the same order as AutoReleaseChecks. With only the
// distance switched on, both lists hold just that one field; with both switched off they are empty
// and the result is 0.
int RefusedAutoReleaseField(const AutoReleaseEntry& entry) {
  std::vector<double> values;
  if (entry.releaseOn) values.push_back(entry.interval);
  if (entry.distanceOn) values.push_back(entry.distance);
  return FirstRefused(AutoReleaseChecks(entry), values);
}
