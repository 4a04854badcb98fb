// The arithmetic of a trap's two flight panels: the trajectory side view beside the trap (its
// angle sliders, where it opens, how it scales and turns the flight) and the launch configuration
// pane of the side bar (bank, target direction and the vertical range of launch angles).
#pragma once
#include <array>
#include <functional>
#include <vector>

#include "designer/designer_ports.h"
#include "designer/draw_list.h"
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
float SideViewScale(float reach, float flightHeight, int width, int controlHeight);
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

// The side view's window (win/TrajectorySideView, template 309), a child of the design view's
// overlay from the trap's window creation to its destruction.
class TrapSideViewWindow {
 public:
  virtual ~TrapSideViewWindow() = default;
  // The panel's client size in pixels.
  virtual ClientPoint ClientSize() const = 0;
  // The top-left corner in the World's client pixels.
  virtual void MoveTo(ClientPoint point) = 0;
  virtual void Show(bool show) = 0;
  // The controls from the trap (SideViewRefresh), and the drawing again.
  virtual void Refresh() = 0;
};

// ---- the panels' drawings, in the control's pixels (y down) ----

struct TextSize {
  float width = 0;
  float height = 0;
};
// The measured size of a text in Arial of the points given (the window's font mapper).
using TextMeasure = std::function<TextSize(const CString& text, float points)>;
// Message n of the panel's section.
using PanelMessage = std::function<CString(unsigned)>;

constexpr std::uint32_t kPanelTextArgb = 0xFF646464;
constexpr float kPanelTextPoints = 7.5F;

// A cardinal spline through the points (tension 0.5, as the system's curves draw), flattened.
PlanFigure CardinalCurve(const std::vector<PlanPoint>& points, float tension = 0.5F);

// The side view of control 1662 (width × height pixels): its frame, the flight dashed in orange
// with an arrow head, with a range the lowest and highest flights (computed here) half
// transparent, and the text lines 105 to 112 with their values. Without samples, reach or height
// only the frame and the texts.
DrawList SideViewDrawing(const Trap& trap, int width, int controlHeight, bool imperial, const PanelMessage& messages,
                         const TextMeasure& measure);
// The bank preview (1656): a clay edge-on turned by the bank, and message 107 with the value
// shown.
DrawList BankPreview(float bank, int shown, int width, int height, const CString& label);
// The oscillation preview (1659): the level line, the sway (oscillation) in red and the vertical
// range (the range slider's position) in blue, and messages 108 and 109 with their values.
DrawList OscillationPreview(float oscillation, int rangePosition, float rangeDegrees, int width, int height,
                            const CString& oscillationLabel, const CString& rangeLabel, float lineHeight);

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
