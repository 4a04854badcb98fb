/*
 * Formats the about box's version and serial texts and converts the clay size factor to a trackbar
 * position, keeping no state between calls.
 */
#include "data/about_display.h"

#include <cmath>

CString EngineVersionText(std::uint32_t engineVersion) {
  CString s;
  s.Format(L"%0d.%03d", static_cast<int>(engineVersion >> 16), static_cast<int>(engineVersion & 0xFFFF));
  return s;
}

std::vector<CString> AboutItems(const AboutFacts& facts) {
  auto tenths = [](std::uint32_t v) {
    CString s;
    s.Format(L"%0.2f", v / 10.0);
    return s;
  };
  CString serial;
  serial.Format(L"%u", static_cast<unsigned>(facts.serial));
  // The order is the messages' item order, so unitVersions[1] comes before [0].
  return {facts.productVersion,
          EngineVersionText(facts.engineVersion),
          tenths(facts.unitVersions[1]),
          tenths(facts.unitVersions[0]),
          tenths(facts.unitVersions[2]),
          tenths(facts.unitVersions[3]),
          serial,
          facts.fileVersion};
}

// Rounds to the nearest step: 1.13 * 20 = 22.6 gives 23.
int ClaySizePosition(double factor) { return static_cast<int>(std::lround(factor * 20)); }
