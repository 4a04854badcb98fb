#include "modes/game_flight_plan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/layout_text.h"
#include "modes/game_target.h"

namespace {

// Window pixels are whole: a room position taken from a pixel (stored as a float) maps back to
// that pixel, not to the one before it.
int PlanPixel(double v) { return static_cast<int>(v + std::copysign(1e-4, v)); }

bool IsTimedPoint(const GameFlightPoint& p) { return p.kind == kGameTimingAbsolute || p.kind == kGameTimingRelative; }

CString PlanSeconds(double value) {
  CString text;
  text.Format(L"%0.2f", value);
  return text;
}

}  // namespace

CGameFlight* GameFlightPlan::SetTarget(const CGameTarget& target) {
  if (const CGameFlight* own = target.GetFlight()) {
    if (!m_flight) m_flight = std::make_unique<CGameFlight>(m_context);
    m_flight->CopyPoints(*own);
  } else {
    m_flight = std::make_unique<CGameFlight>(m_context, target.GetName());
  }
  m_selection = m_previous = -1;
  m_window.Repaint();
  return m_flight.get();
}

CGameFlight* GameFlightPlan::CopyPointsTo(CGameFlight* flight, bool fit) {
  if (flight == nullptr) return nullptr;
  if (m_flight)
    flight->CopyPoints(*m_flight);
  else
    flight->CopyPoints(CGameFlight(m_context));
  if (fit) {
    FitScale();
    m_window.Repaint();
  }
  return flight;
}

void GameFlightPlan::FitScale() {
  // A flight without points keeps its scale.
  if (!m_flight || m_flight->PointCount() == 0) return;
  m_scale = 1;
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 0; i < m_flight->PointCount(); ++i) {
    const GameFlightPoint& p = *m_flight->Point(i);
    const int x = WindowX(p.position[0]), y = WindowY(p.position[1]);
    if (i == 0 || x < minX) minX = x;
    if (i == 0 || x > maxX) maxX = x;
    if (i == 0 || y < minY) minY = y;
    if (i == 0 || y > maxY) maxY = y;
  }
  const double byHeight = static_cast<double>(m_height) / (maxY - minY + 20);
  const double byWidth = static_cast<double>(m_width) / (maxX - minX + 20);
  double s = std::max(byHeight, byWidth);
  if (minX == maxX)
    s = byHeight;
  else if (minY == maxY)
    s = byWidth;
  // Scale 0 would leave the inverse mapping dividing by it.
  m_scale = std::max(1.0, std::floor(s * 0.5));
}

void GameFlightPlan::SetScale(double pixelsPerMetre) {
  m_scale = std::max(1.0, pixelsPerMetre);
  m_window.Repaint();
}

const GameFlightPoint* GameFlightPlan::GetPoint(int index) const { return m_flight ? m_flight->Point(index) : nullptr; }

int GameFlightPlan::AppendPoint(double x, double y) {
  if (!m_flight) m_flight = std::make_unique<CGameFlight>(m_context);
  const int count = m_flight->PointCount();
  const float before = count > 0 ? m_flight->Point(count - 1)->time : 0.0f;
  return m_flight->AppendPoint(static_cast<float>(x), static_cast<float>(y), 0.0f, kGameTimingAbsolute,
                               before + kAppendedTimeStep);
}

int GameFlightPlan::DeleteSelectedPoint() {
  // Point 0 is the launch position.
  if (!m_flight || m_selection <= 0 || !m_flight->RemovePoint(m_selection)) return -1;
  if (m_selection >= m_flight->PointCount()) m_selection = -1;
  m_window.Repaint();
  return 0;
}

bool GameFlightPlan::InSquare(int index, int x, int y) const {
  const GameFlightPoint* p = GetPoint(index);
  if (p == nullptr) return false;
  const int px = WindowX(p->position[0]), py = WindowY(p->position[1]);
  return x >= px - kPointRadius && x < px + kPointRadius && y >= py - kPointRadius && y < py + kPointRadius;
}

int GameFlightPlan::HitTestPoint(int x, int y) const {
  const int count = m_flight ? m_flight->PointCount() : 0;
  for (int i = 0; i < count; ++i)
    if (InSquare(i, x, y)) return i;
  return -1;
}

int GameFlightPlan::WindowX(double x) const { return PlanPixel(x * m_scale) + m_centreX; }
int GameFlightPlan::WindowY(double y) const { return m_centreY - PlanPixel(y * m_scale); }

void GameFlightPlan::RoomPosition(int windowX, int windowY, double& x, double& y) const {
  x = (windowX - m_centreX) / m_scale;
  y = (m_centreY - windowY) / m_scale;
}

void GameFlightPlan::OnCreate() {
  m_selection = m_previous = -1;
  m_dragging = false;
}

void GameFlightPlan::OnSize(int width, int height) {
  m_width = width;
  m_height = height;
  m_centreX = width / 2;
  m_centreY = height / 2;
}

void GameFlightPlan::OnLButtonDown(int x, int y) {
  if (m_selection >= 0) {
    if (!InSquare(m_selection, x, y)) return;
  } else {
    if (!m_near) return;
    double rx = 0, ry = 0;
    RoomPosition(x, y, rx, ry);
    const int added = AppendPoint(rx, ry);
    if (added < 0) return;
    m_selection = added;
    m_near = false;
  }
  m_lastX = x;
  m_lastY = y;
  m_window.Notify(kFlightDragStarted);
  m_window.CaptureMouse();
  m_dragging = true;
}

void GameFlightPlan::OnMouseMove(int x, int y) {
  if (m_dragging) {
    m_lastX = x;
    m_lastY = y;
    double rx = 0, ry = 0;
    RoomPosition(x, y, rx, ry);
    if (m_flight) m_flight->SetPointPosition(m_selection, static_cast<float>(rx), static_cast<float>(ry));
    m_window.Notify(kFlightPointMoved);
    m_window.Repaint();
    return;
  }
  const int count = m_flight ? m_flight->PointCount() : 0;
  if (count == 0) return;
  m_bandX = x;
  m_bandY = y;
  const GameFlightPoint& last = *m_flight->Point(count - 1);
  const int dx = x - WindowX(last.position[0]), dy = y - WindowY(last.position[1]);
  const bool near = dx * dx + dy * dy <= kNearPixels * kNearPixels;
  if (!m_near && !near) return;
  m_near = near;
  m_window.Repaint();
}

void GameFlightPlan::OnLButtonUp(int x, int y) {
  m_lastX = x;
  m_lastY = y;
  m_previous = m_selection;
  m_selection = HitTestPoint(x, y);
  // The drag ends before the parent hears of the selection: what it shows then (a warning box)
  // must not find the mouse still captured.
  if (m_dragging) {
    m_window.ReleaseMouse();
    m_dragging = false;
    m_window.Notify(kFlightDragEnded);
  }
  m_window.Notify(kFlightSelectionChanged);
  m_window.Repaint();
}

void GameFlightPlan::AddPaintSteps(std::vector<DrawStep>& steps, int width, int height) const {
  auto add = [&](DrawOp op, float x, float y, float w, float h, std::uint32_t argb, float pen) {
    DrawStep s;
    s.op = op;
    s.x = x;
    s.y = y;
    s.w = w;
    s.h = h;
    s.argb = argb;
    s.width = pen;
    steps.push_back(s);
  };
  add(DrawOp::kFillRect, 0, 0, static_cast<float>(width), static_cast<float>(height), kBackground, 1);
  const int count = m_flight ? m_flight->PointCount() : 0;
  const auto side = static_cast<float>(2 * kPointRadius);
  int lastX = 0, lastY = 0;
  for (int i = 0; i < count; ++i) {
    const GameFlightPoint& p = *m_flight->Point(i);
    const int x = WindowX(p.position[0]), y = WindowY(p.position[1]);
    const auto left = static_cast<float>(x - kPointRadius), top = static_cast<float>(y - kPointRadius);
    add(DrawOp::kFillEllipse, left, top, side, side, i == 0 ? kLaunchPoint : kPoint, 1);
    if (i > 0)
      add(DrawOp::kLine, static_cast<float>(lastX), static_cast<float>(lastY), static_cast<float>(x - lastX),
          static_cast<float>(y - lastY), kLine, 1);
    if (i == m_selection) add(DrawOp::kFrameEllipse, left, top, side, side, kSelection, 2);
    lastX = x;
    lastY = y;
  }
  if (m_near && count > 0) {
    const int half = kBandSquare / 2;
    add(DrawOp::kFrameRect, static_cast<float>(m_bandX - half), static_cast<float>(m_bandY - half),
        static_cast<float>(kBandSquare), static_cast<float>(kBandSquare), kBand, 1);
    add(DrawOp::kLine, static_cast<float>(lastX), static_cast<float>(lastY), static_cast<float>(m_bandX - lastX),
        static_cast<float>(m_bandY - lastY), kBand, 1);
  }
}

int HeightSliderPosition(double z) { return 2000 - static_cast<int>(z * 100); }
double HeightFromSlider(int position) { return (2000 - position) / 100.0; }
int CurveSliderPosition(double value) { return static_cast<int>(std::lround(value * 100)) + 100; }
double CurveFromSlider(int position) { return (position - 100) / 100.0; }
int ScaleSliderPosition(double scale) { return static_cast<int>(scale * 5); }
double ScaleFromSlider(int position) { return position / 5.0; }

PointValueAnswer ApplyPointValues(CGameFlight& flight, int index, const CString& time, const CString& velocity) {
  PointValueAnswer answer;
  GameFlightPoint* point = flight.EditPoint(index);
  if (point == nullptr) return answer;
  const bool hasTime = !time.IsEmpty(), hasVelocity = !velocity.IsEmpty();
  const int last = flight.PointCount() - 1;
  if (index == 0 && !hasVelocity) {
    answer.message = kLaunchNeedsVelocity;
    return answer;
  }
  if (!hasTime && !hasVelocity && index == last) {
    answer.message = kLastPointUntimed;
    return answer;
  }
  const double t = LayoutDouble(time);
  if (hasTime && index > 0 && index < last) {
    double earlier = 0;
    for (int i = index - 1; i >= 1; --i) {
      if (IsTimedPoint(*flight.Point(i))) {
        earlier = flight.Point(i)->time;
        break;
      }
    }
    double later = -1;
    for (int i = index + 1; i <= last; ++i) {
      if (IsTimedPoint(*flight.Point(i))) {
        later = flight.Point(i)->time;
        break;
      }
    }
    // Without a later timed point only the earlier one bounds the time.
    if (t <= earlier || (later >= 0 && t >= later)) {
      answer.message = later < 0 ? kTimeNotAfter : kTimeNotBetween;
      answer.items[0] = PlanSeconds(earlier);
      answer.items[1] = PlanSeconds(later);
      return answer;
    }
  }
  if (hasTime) point->time = static_cast<float>(t);
  if (hasVelocity) point->speed = static_cast<float>(LayoutDouble(velocity));
  return answer;
}

bool ShiftPointTimes(CGameFlight& flight, int index, double time) {
  const GameFlightPoint* point = flight.Point(index);
  if (point == nullptr) return false;
  const double change = time - point->time;
  if (std::fabs(change) <= 0.001) return false;
  for (int i = index; i < flight.PointCount(); ++i) {
    const GameFlightPoint& p = *flight.Point(i);
    if (p.kind != kGameTimingNone) flight.SetPointTime(i, static_cast<float>(p.time + change));
  }
  return true;
}

void FillFlightPathRequest(DrawClayRecord& request) {
  std::memset(&request, 0, sizeof request);
  request.size = sizeof request;
  request.parts = 1;  // the line
  request.points = 10;
  request.stipplePattern = 0xFFFF;
  request.stippleRepeat = 1;
  request.lineColour = request.curtainColour = request.markerColour = 7;
  request.markerSize = 3.0f;
}
