/*
 * Turns a length in metres into display text, where the unit matters only for imperial output, and
 * strips a field's label down to its words.
 */
#include "foundation/units.h"

#include <cmath>

CString FormatDistanceText(double metres, int unit, bool imperial) {
  if (metres == 0.0) metres = 0.0;  // -0.0 becomes +0.0
  CString s;
  if (!imperial) {
    s.Format(L"%0.2f", metres);
    return s;
  }
  switch (unit) {
    case kUnitInches:
      s.Format(L"%0.1f", metres / kMetresPerInch);
      break;
    case kUnitYards:
      s.Format(L"%0.1f", metres / kMetresPerYard);
      break;
    case kUnitFeet:
      s.Format(L"%0.1f", metres / kMetresPerFoot);
      break;
    case kUnitFeetInches: {
      // 1 m is 39.37 inches: floor(39.37 / 12) gives 3 feet, 39.37 - 36 leaves 3.37, shown as 3'
      // 3.4".
      double inches = metres / kMetresPerInch;
      double feet = std::floor(inches / 12.0);
      double rest = inches - 12.0 * feet;
      if (feet == 0.0) feet = 0.0;
      s.Format(L"%0.0f' %0.1f\"", feet, rest);
      break;
    }
    default:
      s.Format(L"%0.2f", metres);
      break;
  }
  return s;
}

CString MakeFieldLabel(const wchar_t* text) {
  CString s(text ? text : L"");
  s.Remove(L'&');
  s.TrimRight(L" :");
  return s;
}
