// The calibration values in the unit's own memory form. Little-endian; "w" is one byte on the
// first unit generation (device type 1) and two bytes on later ones:
//
//   general values 1-4      4 x i16 (mm)
//   P, H                    u8, u8
//   L1, L2, L3, L4, G1, G2  u16, w, u16, w, u8, u8      head 1
//   L5, L6, L7, L8, G3, G4  the same                    head 2
//   P point rows            x i16, y i16, kind u8
//   head 1 table            H x (x i16, y w)
//   head 2 table            H x (x i16, y w)
//   G1+G2+G3+G4 target rows servo offset i16, point index u8 (from 1), spot x i16, spot y w
//   head flags              4 x u8: head 1 pan, tilt, head 2 pan, tilt servo types
//
// The image lives in the unit's flash file or in its EEPROM from byte 10; units of the first
// generation keep only a short form at EEPROM bytes 8 to 24. Decoding is always given the number
// of bytes the unit gave and never reads past them; an image whose counts pass what the values
// can hold (32 points, 8 head-table rows, 255 target rows) is refused whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/calibration_values.h"

enum class CalibrationImageError {
  kNone,
  kTooManyPoints,      // P above 32
  kHeadTableTooLong,   // H above 8
  kTooManyTargetRows,  // G1 + G2 + G3 + G4 above 255
  kCut,                // the image ends before its counts say
  kRowsDisagree,       // (encoding) the group counts do not add up to the target rows held
  kValueOutOfRange,    // (encoding) a value does not fit its field
};

// Fills the fields the image holds (general values, head limits, points with their kinds, H and
// the first H rows of each head table, group counts, target rows, head flags) from `count`
// bytes. On an error `values` is left as it was.
CalibrationImageError DecodeCalibrationImage(const std::uint8_t* bytes, std::size_t count, int deviceType,
                                             CalibrationValues& values);
// The image of those fields; on an error `image` is empty.
CalibrationImageError EncodeCalibrationImage(const CalibrationValues& values, int deviceType,
                                             std::vector<std::uint8_t>& image);

// True when a target row has the servo offset of the row before it (the rows of the four groups
// are one sequence; the first row is compared with -9999): the unit cannot use such rows.
bool HasRepeatedServoOffset(const std::vector<CalibrationTargetRow>& rows);

// The first generation's short form, EEPROM bytes 8 to 24.
struct ShortCalibrationForm {
  static constexpr std::size_t kFirst = 8;
  static constexpr std::size_t kEnd = 25;
  int headLimits[8] = {};          // L1 .. L8, one byte each (stored L1 L2 L5 L6 L3 L4 L7 L8)
  int servoUnits[2][2] = {};       // per head: pan and tilt servo units (u16 at 16, 18, 20, 22)
  int markDistanceHundredths = 0;  // the servo mark distance in hundredths of a metre (byte 24)

  // False when the EEPROM image given is too short to hold it.
  bool Decode(const std::uint8_t* eeprom, std::size_t count);
  bool Encode(std::uint8_t* eeprom, std::size_t count) const;
  // True when every byte of the form is 0: the unit keeps nothing there (or would not let us read
  // it).
  static bool IsBlank(const std::uint8_t* eeprom, std::size_t count);
};
