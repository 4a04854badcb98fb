// The arithmetic of a trap's two flight panels: the trajectory side view beside the trap (its
// angle sliders, where it opens, how it scales and turns the flight) and the launch configuration
// pane of the side bar (bank, target direction and the vertical range of launch angles).
#pragma once
#include <array>
#include <functional>

#include "foundation/controls/designer_geometry.h"
#include "platform/core/cstring.h"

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

// What the side view's controls show for a trap (its Refresh): the angle sliders' range and
// positions (1585 the angle or highest angle, 1586 the lowest), the speed slider (1589), the range
// check box (1445) with its label (message 100, or 103 with a range), and which controls a rabbit
// leaves enabled (only the angle slider).
struct SideViewControls {
  AngleSliderRange range;
  int anglePosition = 0;
  int lowestPosition = 0;
  int speedPosition = 0;
  bool rangeChecked = false;
  unsigned angleLabel = 100;
  bool lowestShown = false;
  bool othersEnabled = true;
};
SideViewControls SideViewRefresh(const Trap& trap);
// The range check box clicked: unchecked, the three angles collapse to the launch angle and the
// flight is recomputed; checked changes nothing of the trap.
void SideViewRangeClicked(Trap& trap, bool checked);
// A side view slider moved (WM_HSCROLL: control, scroll code, position). The end of a drag (code
// 8) records the undo step with the side view's anchor and changes nothing else. The answer: the
// tip's text, and the position the slider is set back to when it passed the other angle (-1 when
// not).
struct SideViewSliderAnswer {
  CString tip;
  int setPosition = -1;
  bool ended = false;
};
SideViewSliderAnswer SideViewSliderMoved(Trap& trap, int control, int code, int position, bool rangeChecked);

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
