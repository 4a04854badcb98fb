/*
 * Turns presses, releases and moves of the mouse into a measurement in two steps: a segment from A
 * to B, then an angle at A whose third point follows the cursor. The handlers advance one shared
 * state and answer with action bits for the caller to carry out. The origin, current point and
 * segment last only until Release, while A, B, C and the result outlive it.
 */
#include "foundation/controls/measurement_tool.h"

#include <cmath>

namespace {

constexpr int kClickPixels = 5;  // a release this close to the press is a click
constexpr float kYardsPerMetre = 1.0936133F;

}  // namespace

PlanPoint MeasurementTool::UpdateCurrent() {
  const PlanPoint current = m_plan.GetCursorWorldPoint();
  m_current = current;
  if (m_origin) m_segment = BearingAndDistance(m_origin->x, m_origin->y, current.x, current.y);
  return current;
}

int MeasurementTool::StartSegment(PlanPoint p) {
  m_origin = p;
  UpdateCurrent();
  return kMeasureCapture;
}

int MeasurementTool::Release() {
  m_origin.reset();
  m_current.reset();
  m_segment.reset();
  return kMeasureRelease;
}

int MeasurementTool::OnButtonDown(bool holdsCapture) {
  if (m_finished) return kMeasureEnd;
  if (!holdsCapture) {
    const PlanPoint a = m_plan.GetCursorWorldPoint();
    m_a = a;
    const int actions = StartSegment(a);
    m_state = kMeasureDragging;
    return actions;
  }
  // Tests the point stored by the last update, not a fresh cursor reading.
  if (!m_current || !m_plan.IsWithinLimits(m_current->x, m_current->y)) return Release() | kMeasureEnd;
  // Copied because Release empties m_current before StartSegment needs the point.
  const PlanPoint current = *m_current;
  if (m_state != kMeasureWaitingForClick) return 0;
  if (m_b && m_c) {
    const int actions = Release();
    m_state = kMeasureIdle;
    m_finished = true;
    return actions;
  }
  if (m_b) return 0;
  m_b = current;
  int actions = Release();
  // Release has to run first: it would clear the origin that StartSegment sets.
  actions |= StartSegment(current);
  m_state = kMeasureDragging;
  return actions;
}

int MeasurementTool::OnButtonUp(bool holdsCapture) {
  if (m_finished) return 0;
  // A capture that no press of the tool took counts as none.
  if (!holdsCapture || !m_origin) {
    const PlanPoint a = m_plan.GetCursorWorldPoint();
    m_a = a;
    m_state = kMeasureWaitingForClick;
    return StartSegment(a);
  }
  const PlanPoint origin = *m_origin;
  const PlanPoint current = UpdateCurrent();
  // Five pixels become a world length, so the click tolerance stays the same on screen at any
  // zoom. After a click on A, the next press places B.
  if (IsWithinDistance(origin.x, origin.y, current.x, current.y, m_plan.PixelsToWorld(kClickPixels)))
    m_state = kMeasureWaitingForClick;
  // A release outside the layout ends the tool; nothing after it may use the dropped points.
  if (!m_plan.IsWithinLimits(current.x, current.y)) return Release() | kMeasureEnd;
  if (m_state != kMeasureDragging) return 0;
  if (!m_b) {
    m_b = current;
    int actions = Release();
    actions |= StartSegment(current);
    m_state = kMeasureWaitingForClick;
    return actions;
  }
  // Reached when a press placed B and the mouse was then dragged: C from the last move completes
  // the angle.
  if (m_c) {
    const int actions = Release();
    m_state = kMeasureIdle;
    m_finished = true;
    return actions;
  }
  return 0;
}

int MeasurementTool::OnMouseMove(bool holdsCapture) {
  if (!holdsCapture) return 0;
  const PlanPoint c = UpdateCurrent();
  if (m_a && m_b) {
    m_c = c;
    AngleDistance r = AngleSpan(m_a->x, m_a->y, m_b->x, m_b->y, c.x, c.y);
    // More than a half turn clockwise becomes a negative angle: 270 gives -90, while exactly 180
    // stays.
    if (r.angle > 180) r.angle -= 360;
    m_result = r;
  } else {
    m_result = AngleDistance{0, m_segment ? m_segment->distance : 0};
  }
  return kMeasureRedraw;
}

CString FormatMeasuredDistance(float metres, bool imperial) {
  CString text;
  if (imperial) {
    text.Format(L"%0.2fyd", static_cast<double>(metres * kYardsPerMetre));
  } else {
    text.Format(L"%0.2fm", static_cast<double>(metres));
  }
  return text;
}

CString FormatMeasuredAngle(float degrees) {
  CString text;
  text.Format(L"%0.1f\u00B0", static_cast<double>(std::fabs(degrees)));
  return text;
}
