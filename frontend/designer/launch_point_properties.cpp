/*
 * Turns the launch point pane's entries into changes to its trap, with an empty clay name or a
 * cleared colour standing for no choice.
 */
#include "designer/launch_point_properties.h"

#include "designer/trap.h"

namespace designer {

CString LaunchPointName(const CString& typed) {
  CString name;
  // For example, Left "A": 2 becomes Left ''A''- 2, each double quote growing to two characters.
  for (int i = 0; i < typed.GetLength(); ++i) {
    const wchar_t c = typed[i];
    if (c == L'"')
      name += L"''";
    else if (c == L':')
      name += L'-';
    else
      name += c;
  }
  return name;
}

void ChooseLaunchPointClay(Trap& trap, const CString& item) {
  if (!item.IsEmpty() && item != L"Standard")
    trap.SetClayName(item);
  else
    trap.SetClayName(CString());
}

void ChooseLaunchPointColourMode(Trap& trap, int item) {
  if (item == 1)
    trap.SetClayColour(kLaunchPointDefaultColour);
  else
    trap.ClearClayColour();
}

bool LaunchPointClayEnabled(const Trap& trap) { return trap.GetFlightMode() != 2; }

}  // namespace designer
