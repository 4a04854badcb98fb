// The drawings of a trap's two panels, in the owner-drawn controls' pixels: the side view of the
// flight and the launch pane's bank and oscillation previews.
#include <algorithm>
#include <cmath>

#include "designer/trap.h"
#include "designer/trap_panels.h"

namespace designer {

namespace {

constexpr std::uint32_t kPanelFrameArgb = 0xFF000000;
constexpr std::uint32_t kPanelGroundArgb = 0xFFFFFFFF;
constexpr std::uint32_t kPanelRangeArgb = 0x80FF6A00;
constexpr std::uint32_t kPanelLevelArgb = 0xFFC4C4C4;
// The top byte is the alpha: 0xB4 is 180 of 255, so where this curve crosses the level line, the
// line beneath still shows.
constexpr std::uint32_t kPanelSwayArgb = 0xB4FF0000;
constexpr std::uint32_t kPanelVerticalArgb = 0xB40000FF;
// Yards and feet to the metre, applied only when the text lines are written: 50 m reads 54.68yd,
// 10 m reads 32.81'.
constexpr float kPanelYard = 1.0936133F;
constexpr float kPanelFoot = 3.28084F;

// The control's rectangle as the device context's stock pen and brush draw it: white, framed
// black on its outermost pixels.
void PanelFrame(DrawList& list, int width, int height) {
  // The half-pixel inset runs the outline through the middle of the border pixels: a width of 100
  // gives 0.5 to 99.5, pixels 0 and 99.
  const auto w = static_cast<float>(width);
  const auto h = static_cast<float>(height);
  list.FillAndStroke(DrawSurface::kWorld,
                     Polygon({{0.5F, 0.5F}, {w - 0.5F, 0.5F}, {w - 0.5F, h - 0.5F}, {0.5F, h - 0.5F}}),
                     kPanelGroundArgb, SolidPen(kPanelFrameArgb));
}

DrawText PanelText(const CString& text, float x, float y) {
  DrawText t;
  t.text = text;
  t.at = {x, y};
  t.points = kPanelTextPoints;
  t.argb = kPanelTextArgb;
  return t;
}

// The format brings its own leading space and unit, and must hold exactly one floating-point
// conversion, since the value is passed on as a double.
CString PanelValue(const CString& label, const wchar_t* format, double value) {
  CString number;
  number.Format(format, value);
  return label + number;
}

}  // namespace

PlanFigure CardinalCurve(const std::vector<PlanPoint>& points, float tension) {
  PlanFigure curve;
  curve.closed = false;
  if (points.size() < 2) {
    curve.points = points;
    return curve;
  }
  // Each span becomes a cubic Bezier; at tension 0.5 its control points are offset by a sixth of
  // the neighbours' difference. For (0,0), (30,0), (60,0) the first span gets c1 at 0 + 30/6 = 5
  // and c2 at 30 - 60/6 = 20.
  const float k = tension / 3.0F;
  const size_t n = points.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    // At either end of the row the end point itself replaces the neighbour it lacks.
    const PlanPoint before = points[i == 0 ? 0 : i - 1];
    const PlanPoint from = points[i];
    const PlanPoint to = points[i + 1];
    const PlanPoint after = points[std::min(i + 2, n - 1)];
    const PlanPoint c1{from.x + k * (to.x - before.x), from.y + k * (to.y - before.y)};
    const PlanPoint c2{to.x - k * (after.x - from.x), to.y - k * (after.y - from.y)};
    // Two pixels a step are smooth enough for a one-pixel line, and keep the dashes cheap.
    const float hull = std::hypot(c1.x - from.x, c1.y - from.y) + std::hypot(c2.x - c1.x, c2.y - c1.y) +
                       std::hypot(to.x - c2.x, to.y - c2.y);
    // The control polygon is at least as long as the curve, so it bounds the step length: the
    // example's 30 pixels give 15 steps. The minimum of 1 keeps coincident points from dividing by
    // zero below.
    const int steps = std::clamp(static_cast<int>(std::ceil(hull / 2.0F)), 1, 200);
    // Later spans begin at step 1, because their step 0 is the end point already stored by the
    // span before.
    for (int j = curve.points.empty() ? 0 : 1; j <= steps; ++j) {
      const float t = static_cast<float>(j) / static_cast<float>(steps);
      const float u = 1 - t;
      const float a = u * u * u;
      const float b = 3 * u * u * t;
      const float c = 3 * u * t * t;
      const float d = t * t * t;
      curve.points.push_back(
          {a * from.x + b * c1.x + c * c2.x + d * to.x, a * from.y + b * c1.y + c * c2.y + d * to.y});
    }
  }
  return curve;
}

DrawList SideViewDrawing(const Trap& trap, int width, int controlHeight, bool imperial, const PanelMessage& messages,
                         const TextMeasure& measure) {
  DrawList list;
  PanelFrame(list, width, controlHeight);
  const bool range = trap.HasAngleRange();
  std::vector<std::vector<ClayPositionRecordEx>> others;
  if (range) {
    for (int variant : {1, 3}) {
      std::vector<ClayPositionRecordEx> flight = trap.ComputeFlightPath(variant);
      if (flight.size() == Trap::kSampleCount) others.push_back(std::move(flight));
    }
  }
  // Reach and controlHeight over every flight drawn.
  float reach = 0;
  float greatestHeight = 0;
  bool any = false;
  auto consider = [&](const std::vector<ClayPositionRecordEx>& flight) {
    if (flight.size() != Trap::kSampleCount) return;
    const auto farthest = std::max_element(flight.begin(), flight.end(), [](const auto& a, const auto& b) {
      return a.horizontalDistance < b.horizontalDistance;
    });
    const auto highest = std::max_element(flight.begin(), flight.end(), [](const auto& a, const auto& b) {
      return a.position.position[2] < b.position.position[2];
    });
    // The reach carries a sign, of which SideViewScale uses only the size. The first flight
    // therefore sets it outright below; compared with the initial 0, a negative reach would be
    // lost.
    const float r = trap.SignedDistanceOf(*farthest);
    const float z = highest->position.position[2];
    reach = any ? std::max(reach, r) : r;
    greatestHeight = any ? std::max(greatestHeight, z) : z;
    any = true;
  };
  consider(trap.Samples());
  for (const auto& flight : others) consider(flight);

  const float scale = any ? SideViewScale(reach, greatestHeight, width, controlHeight) : 0;
  const bool right = SideViewRunsRight(trap.GetDirection());
  // From metres, y upward, to pixels counted down from the top. At a width of 300, a height of 150
  // and a scale of 5, side point (20, 10) lands on (100, 99), or mirrored on (199, 99).
  auto pixel = [&](PlanPoint side) {
    const float x = side.x * scale;
    return PlanPoint{right ? x : static_cast<float>(width - 1) - x,
                     static_cast<float>(controlHeight - 1) - side.y * scale};
  };
  auto curveOf = [&](const std::vector<ClayPositionRecordEx>& flight) {
    std::vector<PlanPoint> points;
    points.reserve(flight.size());
    for (const ClayPositionRecordEx& s : flight) points.push_back(pixel(trap.SideViewPointOf(s)));
    return points;
  };
  if (scale > 0 && trap.Samples().size() == Trap::kSampleCount) {
    const std::vector<PlanPoint> main = curveOf(trap.Samples());
    list.Stroke(DrawSurface::kWorld, CardinalCurve(main), DashedPen(Trap::kOrangeArgb, 1, 5));
    // The direction of flight: an arrow head on a pixel's length from point 3 toward point 4.
    const PlanPoint from = main[3];
    const float dx = main[4].x - from.x;
    const float dy = main[4].y - from.y;
    const float length = std::hypot(dx, dy);
    // Points 3 and 4 may coincide, which leaves no direction to normalise. Otherwise a step of (3,
    // -4) has length 5, and the head points along (0.6, -0.8).
    if (length > 0) {
      DrawPen arrow = SolidPen(Trap::kOrangeArgb, 6);
      arrow.endCap = LineCap::kArrowAnchor;
      list.Stroke(DrawSurface::kWorld, Segment(from, {from.x + dx / length, from.y + dy / length}), arrow);
    }
    for (const auto& flight : others)
      list.Stroke(DrawSurface::kWorld, CardinalCurve(curveOf(flight)), DashedPen(kPanelRangeArgb, 1, 5));
  }

  // The messages for reach and height change with the range, because the values then cover every
  // complete flight and not just the trap's own. Both values are 0 when no flight is complete.
  std::vector<CString> lines;
  lines.push_back(imperial ? PanelValue(messages(range ? 111 : 105), L" %.2fyd", reach * kPanelYard)
                           : PanelValue(messages(range ? 111 : 105), L" %.2fm", reach));
  lines.push_back(imperial ? PanelValue(messages(range ? 106 : 112), L" %.2f'", greatestHeight * kPanelFoot)
                           : PanelValue(messages(range ? 106 : 112), L" %.2fm", greatestHeight));
  lines.push_back(PanelValue(messages(range ? 108 : 107), L" %.0f\u00b0", trap.GetHighestAngle()));
  if (range) lines.push_back(PanelValue(messages(109), L" %.0f\u00b0", trap.GetLowestAngle()));
  lines.push_back(PanelValue(messages(110), L" %.0f", trap.GetLaunchSpeed()));
  const TextSize first = measure(lines.front(), kPanelTextPoints);
  const float x = right ? static_cast<float>(width) - first.width - 3 : 2;
  for (size_t k = 0; k < lines.size(); ++k)
    list.Text(DrawSurface::kWorld, PanelText(lines[k], x, static_cast<float>(k) * first.height + 2));
  return list;
}

// The lines turn by bank while the text prints shown, and the two may differ by a full turn:
// slider position 90 gives 270 from BankFromSlider and -90 from BankShown, the same slope.
DrawList BankPreview(float bank, int shown, int width, int height, const CString& label) {
  DrawList list;
  PanelFrame(list, width, height);
  const int w = width;
  const int h = height;
  const PlanPoint centre{static_cast<float>(w) / 2, static_cast<float>(h) / 2};
  // Turned on the screen (y down) clockwise by the bank.
  const float turn = bank * 3.14159265F / 180.0F;
  auto turned = [&](int x, int y) {
    const float dx = static_cast<float>(x) - centre.x;
    const float dy = static_cast<float>(y) - centre.y;
    return PlanPoint{centre.x + dx * std::cos(turn) - dy * std::sin(turn),
                     centre.y + dx * std::sin(turn) + dy * std::cos(turn)};
  };
  const DrawPen orange = SolidPen(Trap::kOrangeArgb);
  list.Stroke(DrawSurface::kWorld, Segment(turned(0, h / 2), turned(w, h / 2)), orange);
  // In a control of 80 by 40 the unturned lines lie at rows 20, 15 and 10 and span columns 0 to
  // 80, 20 to 60 and 30 to 50, all turned about (40, 20).
  list.Stroke(DrawSurface::kWorld, Segment(turned(w / 2 - w / 4, h / 2 - 5), turned(w / 2 + w / 4, h / 2 - 5)), orange);
  list.Stroke(DrawSurface::kWorld, Segment(turned(w / 2 - w / 8, h / 2 - 10), turned(w / 2 + w / 8, h / 2 - 10)),
              orange);
  list.Text(DrawSurface::kWorld, PanelText(PanelValue(label, L" %.0f\u00b0", shown), 0, 2));
  return list;
}

DrawList OscillationPreview(float oscillation, int rangePosition, float rangeDegrees, int width, int height,
                            const CString& oscillationLabel, const CString& rangeLabel, float lineHeight) {
  DrawList list;
  PanelFrame(list, width, height);
  // One unit is (height / 2) / 180 pixels, y upward from the middle; three lengths m span the width.
  const float unit = static_cast<float>(height) / 2 / 180.0F;
  // Dividing by unit cancels the multiplication in at, so the points fall on thirds of the width
  // at any height: 120 by 90 pixels gives unit 0.25, m 160 and at(m, 0) = (40, 45).
  const float m = static_cast<float>(width) / 3 / unit;
  auto at = [&](float x, float y) { return PlanPoint{x * unit, static_cast<float>(height) / 2 - y * unit}; };
  list.Stroke(DrawSurface::kWorld, CardinalCurve({at(0, 0), at(m, 0), at(2 * m, 0), at(3 * m, 0)}),
              SolidPen(kPanelLevelArgb));
  // At 0 the curve would only cover the level line. The points alternate half the value above and
  // below the middle, so the whole swing is the oscillation: 60 gives 30 units either way, 7.5
  // pixels at unit 0.25.
  if (oscillation > 0) {
    const float o = oscillation / 2;
    list.Stroke(DrawSurface::kWorld, CardinalCurve({at(0, o), at(m, -o), at(2 * m, o), at(3 * m, -o)}),
                SolidPen(kPanelSwayArgb));
  }
  if (rangePosition > 0) {
    // Half the position, truncated to whole units.
    const int half = rangePosition / 2;
    // This curve starts below the middle where the sway starts above it, so the two run in
    // opposite phase. A position of 45 gives r = 22.
    const auto r = static_cast<float>(half);
    list.Stroke(DrawSurface::kWorld, CardinalCurve({at(0, -r), at(m, r), at(2 * m, -r), at(3 * m, r)}),
                SolidPen(kPanelVerticalArgb));
  }
  list.Text(DrawSurface::kWorld, PanelText(PanelValue(oscillationLabel, L" %.0f\u00b0", oscillation), 0, 2));
  list.Text(DrawSurface::kWorld, PanelText(PanelValue(rangeLabel, L" %.0f\u00b0", rangeDegrees), 0, 2 + lineHeight));
  return list;
}

}  // namespace designer
