#include "designer/plan_shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace designer {

namespace {

constexpr float kRadiansPerDegree = 0.017453292F;
constexpr float kFlatness = 0.25F;
constexpr float kPi = 3.14159265F;
constexpr int kMostSteps = 1000;

// Segments for an arc of the radius so that the chord strays at most the flatness from it, and
// never more than a curve's 1000: a layout file's circle of a million metres would ask for more
// than a float's acos can tell from 0.
int ArcSteps(float radius) {
  if (!(radius > kFlatness)) return 8;
  const double step = 2 * std::acos(1 - static_cast<double>(kFlatness) / radius);
  if (!(step > 2 * kPi / kMostSteps)) return kMostSteps;
  return std::max(8, static_cast<int>(std::ceil(2 * kPi / step)));
}

float SegmentDistance(PlanPoint a, PlanPoint b, PlanPoint p) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float length2 = dx * dx + dy * dy;
  float t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0F, 1.0F);
  const float ex = a.x + t * dx - p.x;
  const float ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

PlanPoint BezierAt(PlanPoint p0, PlanPoint p1, PlanPoint p2, PlanPoint p3, float t) {
  const float u = 1 - t;
  const float a = u * u * u;
  const float b = 3 * u * u * t;
  const float c = 3 * u * t * t;
  const float d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

// An open figure is hit as a pen with flat ends strokes it: beside a piece, not beyond the ends.
bool IsOnOpenOutline(const PlanFigure& figure, PlanPoint p, float tolerance) {
  const std::vector<PlanPoint>& pts = figure.points;
  if (pts.size() == 1) return std::hypot(p.x - pts[0].x, p.y - pts[0].y) <= tolerance;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const PlanPoint a = pts[i];
    const PlanPoint b = pts[i + 1];
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    if (length2 <= 0) continue;
    const float t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2;
    const bool firstEnd = i == 0 && t < 0;
    const bool lastEnd = i + 2 == pts.size() && t > 1;
    if (firstEnd || lastEnd) continue;
    if (SegmentDistance(a, b, p) <= tolerance) return true;
  }
  return false;
}

}  // namespace

PlanRect FigureBounds(const PlanFigure& figure) {
  if (figure.points.empty()) return {};
  float left = figure.points[0].x;
  float right = left;
  float bottom = figure.points[0].y;
  float top = bottom;
  for (const PlanPoint& p : figure.points) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    bottom = std::min(bottom, p.y);
    top = std::max(top, p.y);
  }
  return {left, bottom, right - left, top - bottom};
}

PlanFigure Polygon(std::vector<PlanPoint> points) { return {std::move(points), true}; }

PlanFigure Segment(PlanPoint a, PlanPoint b) { return {{a, b}, false}; }

PlanFigure Circle(PlanPoint centre, float radius) { return Ellipse(centre, radius, radius); }

PlanFigure Ellipse(PlanPoint centre, float rx, float ry) {
  const int steps = ArcSteps(std::max(std::fabs(rx), std::fabs(ry)));
  PlanFigure figure;
  figure.points.reserve(static_cast<size_t>(steps));
  for (int i = 0; i < steps; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(steps);
    figure.points.push_back({centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)});
  }
  return figure;
}

PlanFigure Bezier(PlanPoint p0, PlanPoint p1, PlanPoint p2, PlanPoint p3) {
  // The control polygon bounds the curve: its length over the flatness is steps enough.
  const auto length = [](PlanPoint a, PlanPoint b) { return std::hypot(b.x - a.x, b.y - a.y); };
  const float hull = length(p0, p1) + length(p1, p2) + length(p2, p3);
  const float pieces = std::ceil(hull / kFlatness);
  const int steps = !(pieces < kMostSteps) ? kMostSteps : std::max(1, static_cast<int>(pieces));
  PlanFigure figure;
  figure.closed = false;
  figure.points.reserve(static_cast<size_t>(steps) + 1);
  for (int i = 0; i <= steps; ++i)
    figure.points.push_back(BezierAt(p0, p1, p2, p3, static_cast<float>(i) / static_cast<float>(steps)));
  return figure;
}

PlanFigure Rotated(const PlanFigure& figure, PlanPoint centre, float bearing) {
  const float r = bearing * kRadiansPerDegree;
  const float c = std::cos(r);
  const float s = std::sin(r);
  PlanFigure turned = figure;
  for (PlanPoint& p : turned.points) {
    const float dx = p.x - centre.x;
    const float dy = p.y - centre.y;
    // Clockwise: +y turns towards +x.
    p = {centre.x + dx * c + dy * s, centre.y - dx * s + dy * c};
  }
  return turned;
}

PlanFigure Moved(const PlanFigure& figure, float dx, float dy) {
  PlanFigure moved = figure;
  for (PlanPoint& p : moved.points) p = {p.x + dx, p.y + dy};
  return moved;
}

float DistanceToOutline(const PlanFigure& figure, PlanPoint p) {
  const std::vector<PlanPoint>& pts = figure.points;
  if (pts.empty()) return HUGE_VALF;
  if (pts.size() == 1) return std::hypot(p.x - pts[0].x, p.y - pts[0].y);
  float best = HUGE_VALF;
  for (size_t i = 0; i + 1 < pts.size(); ++i) best = std::min(best, SegmentDistance(pts[i], pts[i + 1], p));
  if (figure.closed) best = std::min(best, SegmentDistance(pts.back(), pts.front(), p));
  return best;
}

bool IsInsideOrOnOutline(const PlanFigure& figure, PlanPoint p, float tolerance) {
  if (!figure.closed) return IsOnOpenOutline(figure, p, tolerance);
  if (DistanceToOutline(figure, p) <= tolerance) return true;
  if (!figure.closed || figure.points.size() < 3) return false;
  // Even-odd crossings of a ray towards +x.
  bool inside = false;
  const std::vector<PlanPoint>& pts = figure.points;
  for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    if ((pts[i].y > p.y) != (pts[j].y > p.y) &&
        p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
      inside = !inside;
  }
  return inside;
}

}  // namespace designer
