// What the shooting option dialogs show, check and store, apart from their windows: the hit
// criteria of an exercise, the seven values of an ATA trap layout, the preferred distance from
// the wall, the skeet blink time and the remote display's channel. Portable; the dialogs are in
// win/shooting_option_dlgs.h.
//
// A dialog shows its values in the units of the setting ImperialMeasures, checks each field in
// that unit (a failed check quotes the field's label message) and stores metres.
#pragma once
#include <vector>

#include "platform/core/cstring.h"

// One range check of a field: the control, its label's message in the dialog's section, the
// range in the unit shown.
struct OptionFieldCheck {
  int control;
  int label;
  double minimum;
  double maximum;
};

// The label message of the first check that value(control) fails, or 0 when all pass.
template <typename Value>
int FirstRefusedField(const std::vector<OptionFieldCheck>& checks, Value value) {
  for (const OptionFieldCheck& check : checks) {
    const double v = value(check.control);
    if (v < check.minimum || v > check.maximum) return check.label;
  }
  return 0;
}

// ---- hit criteria ----------------------------------------------------------------------------

enum HitCriteriaControls {
  IDC_HIT_CRITERIA_ON = 1291,
  IDC_HIT_CRITERIA_GROUP = 1292,
  IDC_HIT_CRITERIA_SIZE = 1301,
  IDC_HIT_CRITERIA_NEAREST = 1302,
  IDC_HIT_CRITERIA_FARTHEST = 1303,
  IDC_HIT_CRITERIA_DISTANCE_UNIT = 1304,
  IDC_HIT_CRITERIA_SIZE_UNIT = 1305,
};

// mode: 0 off, 1 on, 2 on with the distance range. Lengths in metres.
struct HitCriteria {
  int mode = 0;
  double size = 0.1;
  double nearest = 25.0;
  double farthest = 35.0;

  // 2 in, 25 yd and 35 yd when imperial.
  static HitCriteria Defaults(bool imperial);
  // Size in inches, distances in yards when imperial; metres else. "%0.2f".
  CString SizeText(bool imperial) const;
  CString NearestText(bool imperial) const;
  CString FarthestText(bool imperial) const;
  // The values as read from the fields (in the unit shown), stored in metres.
  void Store(int newMode, double shownSize, double shownNearest, double shownFarthest, bool imperial);
};

// The box's state after a click: clear or indeterminate become checked, checked becomes clear.
int NextHitCriteriaMode(int mode);
// With the box clear there is nothing to check.
std::vector<OptionFieldCheck> HitCriteriaChecks(int mode, double shownNearest);

// ---- ATA trap values ------------------------------------------------------------------------

enum AtaTrapControls {
  IDC_ATA_STAND_ANGLE = 1162,  // hidden, still checked
  IDC_ATA_ANGLE_RANGE = 1163,
  IDC_ATA_DISTANCE = 1164,
  IDC_ATA_REFERENCE_DISTANCE = 1165,  // hidden, still checked
  IDC_ATA_REFERENCE_HEIGHT = 1166,
  IDC_ATA_LOWEST_HEIGHT = 1167,
  IDC_ATA_HIGHEST_HEIGHT = 1168,
  IDC_ATA_RESET = 1002,
  IDC_ATA_HEIGHT_GROUP = 1412,
  IDC_ATA_DISTANCE_UNIT = 1413,
  IDC_ATA_REFERENCE_DISTANCE_UNIT = 1414,
  IDC_ATA_REFERENCE_HEIGHT_UNIT = 1266,
  IDC_ATA_LOWEST_UNIT = 1416,
  IDC_ATA_HIGHEST_UNIT = 1267,
  IDC_ATA_REFERENCE_HEIGHT_LABEL = 1827,
};

constexpr int kAtaValueCount = 7;
constexpr double kAtaYardsPerMetre = 1.0936;
constexpr double kAtaFeetPerMetre = 3.2808;

// The seven values in the layout's order (stand angle, angle range, distance, reference
// distance, reference height, lowest and highest height), each field's control beside it.
constexpr int kAtaControls[kAtaValueCount] = {
    IDC_ATA_STAND_ANGLE,      IDC_ATA_ANGLE_RANGE,   IDC_ATA_DISTANCE,      IDC_ATA_REFERENCE_DISTANCE,
    IDC_ATA_REFERENCE_HEIGHT, IDC_ATA_LOWEST_HEIGHT, IDC_ATA_HIGHEST_HEIGHT};

// The values as the fields show them: angles as they are; imperial distance in yards, the
// other lengths in feet.
void AtaShownValues(const double values[kAtaValueCount], bool imperial, double shown[kAtaValueCount]);
// The checks in their order over the shown values (ranges in the unit shown).
std::vector<OptionFieldCheck> AtaTrapChecks(const double shown[kAtaValueCount], bool wobble, bool imperial);
// The shown values back in degrees and metres; a wobble layout's reference height the mean of
// its lowest and highest height.
void AtaStoredValues(const double shown[kAtaValueCount], bool wobble, bool imperial, double values[kAtaValueCount]);

// ---- preferred distance, skeet options, remote display ------------------------------------

enum ShootingOptionControls {
  IDC_OPTION_VALUE = 1378,
  IDC_PREFERRED_DISTANCE_UNIT = 1575,
  IDC_OPTION_SWITCH = 1444,
  IDC_SKEET_BLINK_LABEL = 1790,
  IDC_SKEET_BLINK_UNIT = 1791,
  IDC_REMOTE_CHANNEL_LABEL = 1571,
  IDC_REMOTE_SECOND_BUTTON = 1001,
  IDC_WIND_DIRECTION_HIGHEST = 1039,
  IDC_WIND_DIRECTION_LOWEST = 1040,
  IDC_WIND_SPEED_HIGHEST = 1041,
  IDC_WIND_SPEED_LOWEST = 1042,
};

// 1-5 m, or 36-180 in when imperial, over the distance shown.
OptionFieldCheck PreferredDistanceCheck(bool imperial);

// The edit's text: the blink time, or 0.2 while blinking is off (0 or less).
CString SkeetBlinkText(double blinkTime);
// Blinking on: the edit's value (unchecked); off: 0.
double SkeetBlinkStored(bool on, double shown);

// The remote display's channels.
constexpr int kRemoteChannelFirst = 1;
constexpr int kRemoteChannelLast = 255;
inline bool RemoteChannelAccepted(int channel) {
  return channel >= kRemoteChannelFirst && channel <= kRemoteChannelLast;
}
