// The about box's texts and the 3D display options' trackbar, portable.
//
//   AboutFacts facts;  facts.engineVersion = 0x00040041;  facts.serial = 42;
//   std::vector<CString> items = AboutItems(facts);        // parameter items 1 to 8
//   int unitLine = AboutUnitMessage(facts.serial);          // root message 92, or 93 without a unit
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/cstring.h"

enum AboutMessages {
  kAboutMainText = 90,
  kAboutUnitLine = 92,
  kAboutNoUnitLine = 93,
};

struct AboutFacts {
  CString productVersion;  // the program's version resource
  CString fileVersion;
  std::uint32_t engineVersion = 0;  // VKVersion: major in the high word, minor in the low one
  std::uint32_t serial = 0;         // 0: the unit's identity could not be read
  // The unit's four version words as it reported them when opened (tenths): its firmware,
  // the second version, the imagers of heads 1 and 2.
  std::uint32_t unitVersions[4] = {};
};

// "4.065" for major 4, minor 65.
CString EngineVersionText(std::uint32_t engineVersion);
// Items 1 to 8 of root messages 90 and 92/93: product version, engine version, the unit's second
// version, firmware, head 1 and head 2 imager versions (each / 10, "%0.2f"), serial, file version.
std::vector<CString> AboutItems(const AboutFacts& facts);
inline int AboutUnitMessage(std::uint32_t serial) { return serial != 0 ? kAboutUnitLine : kAboutNoUnitLine; }

// The clay size factor on trackbar 1585 (20 to 100, twenty steps to 1.0).
constexpr int kClaySizeTrackMin = 20;
constexpr int kClaySizeTrackMax = 100;
int ClaySizePosition(double factor);
inline double ClaySizeFactor(int position) { return position / 20.0; }
// The scenes of list 1138, in list order, and the scene OK stores for a selection's data (0 when
// nothing is selected: data -1).
constexpr const wchar_t* kSceneNames[] = {L"Summer", L"Winter", L"Desert"};
inline int SceneOfSelection(long long data) { return data >= 0 && data <= 2 ? static_cast<int>(data) : 0; }
