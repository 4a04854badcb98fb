// The measuring tool of the course designer, without its window: a distance from A to B, then
// the signed angle at A from B to C, driven by the left button and the mouse. The plan it
// measures on answers the questions about the cursor, the layout limits and the view.
// Portable; the window (win/measurement_window.h) captures the mouse, posts the end and paints.
#pragma once
#include <optional>

#include "foundation/controls/designer_geometry.h"
#include "platform/core/cstring.h"

// What the tool asks of the plan it measures on.
class MeasurementPlan {
 public:
  // The cursor's position in world (layout) coordinates.
  virtual PlanPoint GetCursorWorldPoint() = 0;
  // The world length of n pixels at the current zoom.
  virtual float PixelsToWorld(int pixels) = 0;
  // True when the point lies inside the layout limits.
  virtual bool IsWithinLimits(float x, float y) = 0;
  // The drawing transform: pixel = world × zoom + offset.
  virtual float GetZoom() = 0;
  virtual PlanPoint GetViewOffset() = 0;

 protected:
  ~MeasurementPlan() = default;
};

// What the window must do after an event, as bits.
enum MeasurementAction {
  kMeasureCapture = 1,  // capture the mouse
  kMeasureRelease = 2,  // release the capture (done before a capture of the same event)
  kMeasureEnd = 4,      // ask the designer to end the tool (WM_USER+17)
  kMeasureRedraw = 8,   // redraw the plan at once
};

enum MeasurementState {
  kMeasureIdle = 0,
  kMeasureWaitingForClick = 1,
  kMeasureDragging = 2,
};

class MeasurementTool {
 public:
  explicit MeasurementTool(MeasurementPlan& plan) : m_plan(plan) {}

  // Each takes whether the window holds the mouse capture now and answers the actions.
  int OnButtonDown(bool holdsCapture);
  int OnButtonUp(bool holdsCapture);
  int OnMouseMove(bool holdsCapture);

  bool IsFinished() const { return m_finished; }
  int State() const { return m_state; }
  const std::optional<PlanPoint>& A() const { return m_a; }
  const std::optional<PlanPoint>& B() const { return m_b; }
  const std::optional<PlanPoint>& C() const { return m_c; }
  const std::optional<PlanPoint>& Current() const { return m_current; }
  // (angle in degrees, above -180 up to 180; distance A-B), or (0, the segment's distance).
  const std::optional<AngleDistance>& Result() const { return m_result; }
  // From the segment's origin to the current point.
  const std::optional<BearingDistance>& Segment() const { return m_segment; }

 private:
  MeasurementPlan& m_plan;
  std::optional<PlanPoint> m_a, m_b, m_c;
  std::optional<AngleDistance> m_result;
  std::optional<PlanPoint> m_origin, m_current;
  std::optional<BearingDistance> m_segment;
  int m_state = kMeasureIdle;
  bool m_finished = false;

  // The cursor's point becomes the current point (and the segment's end); returns it.
  PlanPoint UpdateCurrent();
  int StartSegment(PlanPoint p);
  int Release();
};

// "10.00m", or "10.94yd" with imperial measures.
CString FormatMeasuredDistance(float metres, bool imperial);
// "12.5°" of the angle's size.
CString FormatMeasuredAngle(float degrees);
