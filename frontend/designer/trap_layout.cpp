/*
 * Stateless arithmetic: an angle from TrapStandAngles fits straight into TrapStandPoint, which
 * adds it to 180, while the limits are tested separately for the preview and for OK.
 */
#include "designer/trap_layout.h"

#include <cstddef>

namespace designer {

std::vector<double> TrapStandAngles(int count, double angle) {
  std::vector<double> angles;
  angles.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  // Three stands 20 degrees apart give -20, 0 and 20; a count of zero or less gives an empty list.
  for (int i = 0; i < count; ++i) angles.push_back(i * angle - (count - 1) * angle / 2);
  return angles;
}

bool TrapLayoutPreviewAllowed(double angle, double distance) {
  return angle >= 0 && angle <= kTrapLayoutPreviewMaxAngle && distance >= kTrapLayoutMinDistance &&
         distance <= kTrapLayoutMaxDistance;
}

PlanPoint TrapStandPoint(PlanPoint trap, double angle, double yards) {
  return PointAtBearing(trap.x, trap.y, static_cast<float>(180.0 + angle), static_cast<float>(yards * kTrapLayoutYard));
}

TrapLayoutCheck CheckTrapLayout(int count, double angle, double distance) {
  // A count the list cannot hold is taken as one stand (the list never gives one).
  const int stands = count >= 1 ? count : 1;
  // Seven stands allow 25 degrees, so 25.5 is refused.
  const int largest = 180 / stands;
  if (angle > largest) return {kTrapLayoutAngleTooLarge, largest};
  if (distance < kTrapLayoutMinDistance || distance > kTrapLayoutMaxDistance) return {kTrapLayoutDistanceOutOfRange, 0};
  return {};
}

}  // namespace designer
