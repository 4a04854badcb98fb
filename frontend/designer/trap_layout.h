// The trap layout dialog's arithmetic: the stands of a trap training layout side by side on an
// arc behind the trap, how many, how far apart (degrees seen from the trap) and how far away,
// the count list's entries, the preview's marker points and the checks of OK.
#pragma once
#include <vector>

#include "foundation/controls/designer_geometry.h"

namespace designer {

constexpr int kTrapLayoutMaxStands = 240;
constexpr double kTrapLayoutMinDistance = 10;
constexpr double kTrapLayoutMaxDistance = 30;
constexpr double kTrapLayoutPreviewMaxAngle = 45;
constexpr double kTrapLayoutYard = 0.9144;

// Messages of the section "DefineTrapLayout".
enum TrapLayoutMessage : unsigned {
  kTrapLayoutCaption = 1,
  kTrapLayoutMetres = 50,
  kTrapLayoutYards = 60,
  kTrapLayoutCountEntry = 120,
  kTrapLayoutAngleTooLarge = 130,
  kTrapLayoutDistanceOutOfRange = 131,
};

// The angle of each of n stands a degrees apart, symmetric about the trap's centre line.
std::vector<double> TrapStandAngles(int count, double angle);

// Whether the preview shows the values (angle 0 to 45, distance 10 to 30 in the shown unit).
bool TrapLayoutPreviewAllowed(double angle, double distance);

// Where a stand's marker stands: at bearing 180 + angle from the trap, yards × 0.9144 metres away.
PlanPoint TrapStandPoint(PlanPoint trap, double angle, double yards);

// OK's check: 0 when the values do, else the message (130 with the largest angle 180 / count,
// whole-number division; 131 for a distance outside 10 to 30 in the shown unit).
struct TrapLayoutCheck {
  unsigned message = 0;
  int largestAngle = 0;
};
TrapLayoutCheck CheckTrapLayout(int count, double angle, double distance);

}  // namespace designer
