// What the launch point pane (template 315) does to its trap: the name as typed, the clay chosen
// by name and the colour mode. The window is win/launch_point_properties_dialog.h.
#pragma once
#include <cstdint>

#include "platform/core/cstring.h"

namespace designer {

class Trap;

// The colour a trap's clay gets when the pane's colour mode 1 is chosen: orange (0x00BBGGRR).
constexpr std::uint32_t kLaunchPointDefaultColour = 0x0080FF;

// The name as the layout line can hold it between double quotes and before its ':' ending:
// every '"' becomes "''" and every ':' a '-'.
CString LaunchPointName(const CString& typed);
// The clay box's item chosen: an empty text or exactly "Standard" removes the clay name, any
// other text becomes it.
void ChooseLaunchPointClay(Trap& trap, const CString& item);
// Colour mode 0 removes the clay colour, 1 sets the orange default.
void ChooseLaunchPointColourMode(Trap& trap, int item);
// The clay box is disabled for a rabbit (flight mode 2).
bool LaunchPointClayEnabled(const Trap& trap);

}  // namespace designer
