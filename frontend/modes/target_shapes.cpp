/*
 * Parses a target's zones from layout text, finds the zone nearest to a shot and draws the zones.
 * A shape keeps its values as text tokens and converts them on each use; circles and polygons can
 * hold two sizes, chosen by radiusSet. The set owns the shapes and keeps one aim point, to which
 * shot coordinates are relative: GetDistance adds it to reach the zones' own coordinates. Zones
 * have y upward, and drawing flips it.
 */
#include "modes/target_shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/layout_text.h"

namespace {

constexpr std::uint32_t kZoneGrey = 0xFFC0C0C0;
constexpr std::uint32_t kZoneGreyTranslucent = 0x80C0C0C0;
constexpr std::uint32_t kAimCyan = 0xFF00FFFF;

void SplitAtBlanks(const CString& text, std::vector<CString>& out) {
  int start = -1;
  const int n = text.GetLength();
  // The loop runs one step past the last character so that a token ending with the text is closed
  // as well. Runs of blanks give no empty tokens.
  for (int i = 0; i <= n; ++i) {
    const bool blank = i == n || text[i] == L' ' || text[i] == L'\t';
    if (!blank && start < 0) start = i;
    if (blank && start >= 0) {
      out.push_back(text.Mid(start, i - start));
      start = -1;
    }
  }
}

void SetPair(float* out, double x, double y) {
  if (out == nullptr) return;
  out[0] = static_cast<float>(x);
  out[1] = static_cast<float>(y);
}

// Distance from p to the segment a-b.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  // The projection of p on the line is held to the segment's ends. For p (5, 3) and the segment
  // (0, 0) to (4, 0), t is 20 / 16, cut to 1, so the distance is measured to (4, 0). A segment of
  // no length uses its start point.
  double t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

}  // namespace

CTargetShape::CTargetShape(const CString& text) : m_text(text) {
  const int open = text.Find(L'(');
  if (open < 0) return;
  // Only the part after the bracket is split, and a closing bracket stays on the last token: "c(1
  // 2 3)" gives "1", "2" and "3)".
  SplitAtBlanks(text.Mid(open + 1), m_values);
  switch (text.IsEmpty() ? L'\0' : text[0]) {
    case L'c':
      m_kind = kCircle;
      break;
    case L'h':
      m_kind = kAimPoint;
      break;
    case L'm':
      m_kind = kPolygon;
      break;
    default:
      m_kind = kNoShape;
  }
}

// Values that are absent read as 0, so callers need no length check of their own.
double CTargetShape::Value(size_t i) const { return i < m_values.size() ? LayoutDouble(m_values[i]) : 0.0; }

void CTargetShape::AppendValues(const CString& text) { SplitAtBlanks(text, m_values); }

double CTargetShape::Radius(int radiusSet) const {
  if (m_values.size() < 3) return 0;
  // Radius set 1 falls back to the first radius when the shape has only three values.
  return radiusSet == 1 && m_values.size() >= 4 ? Value(3) : Value(2);
}

std::vector<float> CTargetShape::GetPolygonPoints(int radiusSet, float scale, float xOffset) const {
  std::vector<float> points;
  if (m_kind != kPolygon) return points;
  // Each vertex takes four values, x and y for one radius set and then x and y for the other.
  // Eight values make two vertices in either set, and an incomplete group of four at the end is
  // ignored.
  const size_t first = radiusSet == 1 ? 2 : 0;
  for (size_t k = 0; (k + 1) * 4 <= m_values.size(); ++k) {
    points.push_back(xOffset + scale * static_cast<float>(Value(4 * k + first)));
    points.push_back(scale * static_cast<float>(Value(4 * k + first + 1)));
  }
  return points;
}

double CTargetShape::GetDistance(float x, float y, float aimX, float aimY, int radiusSet, float* offset,
                                 float* rim) const {
  // In floats, as the zones' values and the aim point are kept: a shot at a centre is at 0.
  const float fx = x + aimX, fy = y + aimY;
  const double px = fx, py = fy;
  if (m_kind == kCircle) {
    // A circle's distance is to its centre, even for a shot inside it, and the offset runs from
    // the shot to the centre. With the shot at (0, 0), centre (3, 4) and radius 10, the distance
    // is 5 and the rim (6, 8). At the exact centre there is no direction, so a fixed one is used.
    const double ox = static_cast<float>(Value(0)) - fx, oy = static_cast<float>(Value(1)) - fy;
    const double d = std::hypot(ox, oy);
    const double r = Radius(radiusSet);
    SetPair(offset, ox, oy);
    if (d > 0)
      SetPair(rim, r * ox / d, r * oy / d);
    else
      SetPair(rim, 0, -r);
    return d;
  }
  // Aim points and unknown shapes return -1, which FindNearestZone takes as no candidate; offset
  // and rim are then left as they were.
  if (m_kind != kPolygon) return -1;

  const std::vector<float> v = GetPolygonPoints(radiusSet, 1, 0);
  const size_t n = v.size() / 2;
  SetPair(offset, 0, 0);
  SetPair(rim, 0, 0);
  if (n == 0) return -1;
  // Area-weighted centroid; a polygon without area takes the mean of its vertices.
  double area2 = 0, cx = 0, cy = 0, mx = 0, my = 0;
  for (size_t i = 0; i < n; ++i) {
    const double x0 = v[2 * i], y0 = v[2 * i + 1];
    const double x1 = v[2 * ((i + 1) % n)], y1 = v[2 * ((i + 1) % n) + 1];
    const double cross = x0 * y1 - x1 * y0;
    area2 += cross;
    cx += (x0 + x1) * cross;
    cy += (y0 + y1) * cross;
    mx += x0;
    my += y0;
  }
  // area2 is twice the signed area, so dividing by 3 * area2 gives the centroid for either
  // winding. For the unit square area2 is 2 and the x sum 3, hence 3 / 6 = 0.5. The threshold
  // avoids dividing by a vanishing area.
  if (std::fabs(area2) > 1e-12) {
    cx /= 3 * area2;
    cy /= 3 * area2;
  } else {
    cx = mx / static_cast<double>(n);
    cy = my / static_cast<double>(n);
  }

  // Inside (even-odd rule) is distance 0; outside, the distance to the nearest edge.
  bool inside = false;
  double distance = std::numeric_limits<double>::max();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = v[2 * i], yi = v[2 * i + 1], xj = v[2 * j], yj = v[2 * j + 1];
    // The first test holds only if the edge's ends lie on different sides of the shot's height, so
    // yj - yi is never 0 in the division. Counting just one side as above makes a shared vertex
    // count once.
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
    distance = std::min(distance, SegmentDistance(px, py, xj, yj, xi, yi));
  }
  if (inside) distance = 0;

  const double dx = px - cx, dy = py - cy;
  SetPair(offset, dx, dy);
  if (dx != 0 || dy != 0) {
    // The rim: where the ray from the centroid through the shot leaves over the first edge met.
    const double ex = 100 * dx, ey = 100 * dy;
    // Solves centroid + s * e = a + t * f for each edge, where e is 100 times the shot's offset
    // from the centroid. In the unit square a shot at (0.75, 0.5) gives e = (25, 0); the edge at x
    // = 1 yields s = 0.02 and t = 0.5, so the rim is (0.5, 0) from the centroid. An edge farther
    // than 100 offsets is not reached and the rim stays (0, 0).
    for (size_t i = 0; i < n; ++i) {
      const double ax = v[2 * i], ay = v[2 * i + 1];
      const double fx = v[2 * ((i + 1) % n)] - ax, fy = v[2 * ((i + 1) % n) + 1] - ay;
      const double denominator = ex * fy - ey * fx;
      if (denominator == 0) continue;
      const double s = ((ax - cx) * fy - (ay - cy) * fx) / denominator;
      const double t = ((ax - cx) * ey - (ay - cy) * ex) / denominator;
      if (s >= 0 && s <= 1 && t >= 0 && t <= 1) {
        SetPair(rim, s * ex, s * ey);
        break;
      }
    }
  }
  return distance;
}

void CTargetShape::Draw(std::vector<DrawStep>& steps, const ShapeRect& box, double targetWidth, int radiusSet,
                        unsigned flags) const {
  if (targetWidth <= 0) return;
  // One scale, taken from the width, serves both axes, so circles stay round in a box of any
  // proportions. A box 200 wide for a target width of 0.5 gives 400 pixels per unit.
  const double scale = box.width / targetWidth;
  const std::uint32_t grey = (flags & kShapesTranslucent) != 0 ? kZoneGreyTranslucent : kZoneGrey;
  auto disc = [&](double r, std::uint32_t colour) {
    const double cx = box.left + scale * Value(0);
    const double cy = box.top + box.height - scale * Value(1);
    DrawStep s;
    s.op = DrawOp::kFillEllipse;
    s.x = static_cast<float>(cx - scale * r);
    s.y = static_cast<float>(cy - scale * r);
    s.w = s.h = static_cast<float>(2 * scale * r);
    s.argb = colour;
    steps.push_back(s);
  };
  switch (m_kind) {
    case kCircle:
      disc(Radius(radiusSet), grey);
      break;
    case kAimPoint:
      disc(0.01, kAimCyan);
      break;
    case kPolygon: {
      DrawStep s;
      s.op = DrawOp::kFramePolygon;
      s.points = GetPolygonPoints(radiusSet, static_cast<float>(scale), box.left);
      if (s.points.empty()) return;
      // GetPolygonPoints has already scaled the points and shifted x; only y is left to be turned
      // over, measured up from the box's bottom edge.
      for (size_t i = 1; i < s.points.size(); i += 2) s.points[i] = box.top + box.height - s.points[i];
      s.argb = grey;
      s.width = 3;
      steps.push_back(std::move(s));
      break;
    }
    default:
      break;
  }
}

CTargetShapeSet::CTargetShapeSet(const std::vector<CString>& fields) {
  if (fields.size() > 1) m_name = LayoutFieldText(fields[1]);
  CTargetShape* last = nullptr;
  for (size_t i = 2; i < fields.size(); ++i) {
    const CString& token = fields[i];
    if (!token.IsEmpty() && token[0] == L'l') {
      // A token starting with l carries further values for the polygon just before it and makes no
      // zone of its own; after any other shape it is dropped.
      if (last != nullptr && last->GetKind() == CTargetShape::kPolygon) last->AppendValues(token.Mid(1));
    } else {
      m_zones.push_back(std::make_unique<CTargetShape>(token));
      last = m_zones.back().get();
    }
    // The first zone serves as a provisional aim until an aim point appears, and a later aim point
    // replaces an earlier one. For a polygon the provisional aim is its first vertex.
    if (last != nullptr && (m_aim == nullptr || last->GetKind() == CTargetShape::kAimPoint)) TakeAimFrom(*last);
  }
}

void CTargetShapeSet::TakeAimFrom(const CTargetShape& zone) {
  // Points to a shape owned by m_zones. The shapes are held by unique_ptr, so the pointer survives
  // growth of the vector.
  m_aim = &zone;
  m_aimX = static_cast<float>(zone.Value(0));
  m_aimY = static_cast<float>(zone.Value(1));
}

void CTargetShapeSet::Clear() {
  m_zones.clear();
  // The pointer must go together with the zones it refers to. The aim coordinates keep old
  // numbers, which GetAimPoint hides while m_aim is null.
  m_aim = nullptr;
}

CTargetShape* CTargetShapeSet::SetAimPoint(float x, float y) {
  CString text;
  text.Format(L"h(%g %g)", static_cast<double>(x), static_cast<double>(y));
  m_zones.push_back(std::make_unique<CTargetShape>(text));
  m_aim = m_zones.back().get();
  // The coordinates are kept directly because the text form holds six significant digits:
  // 0.1234567 is written as 0.123457. Earlier aim points stay in the list as zones.
  m_aimX = x;
  m_aimY = y;
  return m_zones.back().get();
}

CTargetShape* CTargetShapeSet::AddCircle(float x, float y, float r0, float r1) {
  CString text;
  text.Format(L"c(%g %g %g %g)", static_cast<double>(x), static_cast<double>(y), static_cast<double>(r0),
              static_cast<double>(r1));
  // Without an aim point the circle's centre becomes one, added first, so in an empty set the
  // circle gets index 1 and not 0.
  if (m_aim == nullptr) SetAimPoint(x, y);
  m_zones.push_back(std::make_unique<CTargetShape>(text));
  return m_zones.back().get();
}

bool CTargetShapeSet::GetAimPoint(double& x, double& y) const {
  if (m_aim == nullptr) return false;
  x = m_aimX;
  y = m_aimY;
  return true;
}

int CTargetShapeSet::FindNearestZone(float x, float y, int radiusSet, float* offset, float* rim) {
  if (m_aim == nullptr || m_zones.empty()) return -1;
  int best = -1;
  double bestDistance = 0;
  for (size_t i = 0; i < m_zones.size(); ++i) {
    const double d = m_zones[i]->GetDistance(x, y, m_aimX, m_aimY, radiusSet, nullptr, nullptr);
    if (d < 0) continue;
    // The strict comparison leaves a tie with the earlier zone, so of circles with the same centre
    // the first one listed wins.
    if (best < 0 || d < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = d;
    }
  }
  if (best < 0) return -1;
  const CTargetShape& zone = *m_zones[static_cast<size_t>(best)];
  // Offset and rim are asked for only now, for the winner, so losing zones never write to them and
  // a result of -1 leaves them unchanged.
  zone.GetDistance(x, y, m_aimX, m_aimY, radiusSet, offset, rim);
  m_lastZone = zone.GetText();
  return best;
}

const CTargetShape* CTargetShapeSet::Zone(int index) const {
  return index >= 0 && index < Count() ? m_zones[static_cast<size_t>(index)].get() : nullptr;
}

void CTargetShapeSet::Draw(std::vector<DrawStep>& steps, const ShapeRect& box, double targetWidth, int radiusSet,
                           unsigned flags) const {
  for (const auto& zone : m_zones) zone->Draw(steps, box, targetWidth, radiusSet, flags);
}

void CTargetShapeSet::DrawInRect(std::vector<DrawStep>& steps, float left, float top, float right, float bottom,
                                 double targetWidth, int radiusSet, unsigned flags) const {
  Draw(steps, ShapeRect{left, top, right - left, bottom - top}, targetWidth, radiusSet, flags);
}
