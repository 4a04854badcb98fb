// The arithmetic of a trap's two flight panels: the trajectory side view beside the trap (its
// angle sliders, where it opens, how it scales and turns the flight) and the launch configuration
// pane of the side bar (bank, target direction and the vertical range of launch angles).
#pragma once
#include <array>
#include <functional>

#include "foundation/controls/designer_geometry.h"

namespace designer {

class Trap;

// ---- the trajectory side view ----

// The angle sliders: positions 0 to maximum, angle = position - offset.
struct AngleSliderRange {
  int maximum = 90;
  int offset = 0;
};
// On or below the ground 0 to 90; above it -90 to 90, or -44 to 90 for a rabbit.
AngleSliderRange SideViewAngleRange(float trapHeight, bool rabbit);
int AngleToSliderPosition(float angle, const AngleSliderRange& range);
float SliderPositionToAngle(int position, const AngleSliderRange& range);
// The highest-angle slider stops at the lowest angle, the lowest-angle slider at the highest.
float ClampHighestAngle(float angle, float lowest);
float ClampLowestAngle(float angle, float highest);

// The order in which the four places beside a point are tried: 1, 2, 3, 0 for a trap throwing
// into [90, 180] or [270, 360] while no sway handle is held, else 3, 0, 1, 2.
std::array<int, 4> SideViewPlacementOrder(float direction, int hitZone);
// The top-left corner of place i beside (x, y) for a panel W × H (world lengths, y upward), and
// the corner of it that must lie in view.
struct SideViewCandidate {
  PlanPoint anchor;
  PlanPoint tested;
};
SideViewCandidate SideViewPlace(int place, float x, float y, float w, float h);
// The first place of the order whose tested corner is in view, else the order's first.
PlanPoint ChooseSideViewAnchor(float x, float y, float w, float h, float direction, int hitZone,
                               const std::function<bool(float, float)>& isInView);

// Pixels per metre of the side view: the reach across the width, unless the height would then
// exceed 120 pixels, when the greatest height fills the control's height. 0 when there is nothing
// to draw (no reach or no height).
float SideViewScale(float reach, float height, int width, int controlHeight);
// Flights heading into (0, 180] run left to right; the others are mirrored.
bool SideViewRunsRight(float direction);

// ---- the launch configuration pane ----

// Bank slider position (0 to 360) and bank angle: 0 gives 179.99, above 180 p - 180, else p + 180.
float BankFromSlider(int position);
int SliderFromBank(float bank);
// The value the bank slider shows: p - 180.
int BankShown(int position);
// Target slider position (0 to 360) and the target's direction.
float TargetFromSlider(int position);
int SliderFromTarget(float direction);
// The vertical range slider's maximum for a launch angle and trap height.
int VerticalRangeMaximum(float launchAngle, float trapHeight);

// The pane's refresh skip: a vertical range change ignores exactly the next refresh notice.
class LaunchPanelRefresh {
 public:
  void RangeChanged() { m_skip = true; }
  // True when the notice refreshes the pane.
  bool Notice() {
    if (!m_skip) return true;
    m_skip = false;
    return false;
  }

 private:
  bool m_skip = false;
};

}  // namespace designer
