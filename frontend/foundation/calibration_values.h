// The simulator unit's calibration values in the unit's own integer form, and the reader of
// the installed calibration defaults ("caldefaults.txt", "caldefaultsnew.txt"):
//
//   General                          the line that starts the file's data
//   1500, 4000, 4000, 4000           four general values (mm)
//   Manual                           or Auto: the two alternative sections
//   P, H, G1, G2, G3, G4             counts
//   P point rows                     label, x mm, y mm, kind, letter, integer, text
//   H rows for head 1, H for head 2  label, spot x, spot y
//   n, v1 .. vn                      first value list (at most 8 values)
//   n, v1 .. vn                      second value list
//   G1 + G2 + G3 + G4 target rows    label, servo offset, point index from 1, spot x, spot y
//
// Empty lines and lines starting with an apostrophe are skipped. Counts beyond the room of
// the values (32 points, 8 head-table rows, 255 target rows, 8 list values) are read past, so
// the rows that follow stay in step, but only what fits is kept.
#pragma once
#include <vector>

#include "platform/core/cstring.h"

struct CalibrationPoint {
  int x = 0, y = 0;  // millimetres
  int kind = 0;      // the surface code of the reference point
  int letter = 0;    // its letter as the distance from 'A'
  int value = 0;
  CString text;
};

struct CalibrationSpot {
  int x = 0, y = 0;
};

struct CalibrationTargetRow {
  int servoOffset = 0;  // from the servo's centre value
  int pointIndex = 0;   // reference point, counted from 1
  int spotX = 0, spotY = 0;
};

struct CalibrationValues {
  static constexpr int kMaxPoints = 32;
  static constexpr int kMaxHeadTable = 8;
  static constexpr int kMaxTargetRows = 255;
  static constexpr int kMaxListValues = 8;

  int general[4] = {};     // mm: unit to front wall, to left wall, to right wall, ceiling
  int headLimits[8] = {};  // per head: imager centre x, y, laser spot x, y
  std::vector<CalibrationPoint> points;
  int headTableLength = 0;  // H
  CalibrationSpot headTables[2][kMaxHeadTable];
  int groupCounts[4] = {};  // G1, G2 (head 1 pan, tilt), G3, G4 (head 2)
  std::vector<CalibrationTargetRow> targetRows;
  std::vector<int> valueLists[2];
  short servoOffsets[4] = {};
  // Servo types: head 1 pan, head 1 tilt, head 2 pan, head 2 tilt; 1 turns the other way, any
  // other byte does not (kept as the unit gave it, so a write gives back the same byte).
  unsigned char headFlags[4] = {};
  // Where the unit keeps these values: none found, its flash file, or its EEPROM at byte 10.
  enum Layout { kNoLayout = 0, kFlashFile = 1, kEeprom = 2 };
  int storedLayout = kNoLayout;
  int deviceType = 1;  // 1 the first unit generation, 2 and above later ones

  void ClearServoOffsets() {
    for (short& s : servoOffsets) s = 0;
  }
  // The eight head limits of the device type.
  void SetHeadLimitsForDevice();
  // Reads the defaults of one section (1 "Manual", 0 "Auto") from the file's text; returns
  // false when the section was not found complete. What was read is kept either way.
  bool ReadDefaults(const std::string& fileBytes, int manual);
};
