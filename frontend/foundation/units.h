// Lengths on screen: metres, or inches, yards and feet when the imperial option is on; and
// the label of a field as warnings quote it. Portable.
#pragma once
#include "platform/core/cstring.h"

enum DistanceUnit {
  kUnitInches = 0,        // imperial: inches; metric: metres
  kUnitYards = 1,         // imperial: yards; metric: metres
  kUnitFeet = 2,          // imperial: feet; metric: metres
  kUnitFeetInches = 100,  // imperial: 3' 3.4"; metric: metres
};

constexpr double kMetresPerInch = 0.0254;
constexpr double kMetresPerFoot = 0.3048;
constexpr double kMetresPerYard = 0.9144;

// Metric: metres "%0.2f" whatever the unit. Imperial: inches, yards or feet "%0.1f", or feet
// and inches. A negative zero shows as 0.
CString FormatDistanceText(double metres, int unit, bool imperial);

// Every '&' removed, then trailing blanks and ':' cut: "&Barrel length:" -> "Barrel length".
CString MakeFieldLabel(const wchar_t* text);
