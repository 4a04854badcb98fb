/*
 * Turns the state of the gun-motion view into visible controls, rectangles and drawing steps,
 * without drawing anything itself. ShowConnectionState stores the sensor count and types, Controls
 * reads them to choose between the recording list and the status page, and the layout holds
 * rectangles for both. AddRecordingItemSteps builds one list row and calls AddRovAzovezTraceSteps
 * for the plot at its left, which reads frames through the recording's steady-range index. The
 * step builders only append to the caller's vector, background first.
 */
#include "gunmotion/rovazovez_view_core.h"

#include <cmath>

#include "gunmotion/rovazovez_recording.h"

namespace {

constexpr std::uint32_t kViewItemBlack = 0xFF000000;
constexpr std::uint32_t kViewItemWhite = 0xFFFFFFFF;
// Mode-1 traces: the aim direction, 50 pixels to one.
constexpr double kAimScale = 50.0;

void AddViewFill(std::vector<DrawStep>& steps, float x, float y, float w, float h, std::uint32_t argb) {
  DrawStep s;
  s.op = DrawOp::kFillRect;
  s.x = x;
  s.y = y;
  s.w = w;
  s.h = h;
  s.argb = argb;
  steps.push_back(s);
}

void AddViewText(std::vector<DrawStep>& steps, const CString& text, float x, float y, float w, float h, int font,
                 int align, std::uint32_t argb) {
  DrawStep s;
  s.op = DrawOp::kText;
  s.x = x;
  s.y = y;
  s.w = w;
  s.h = h;
  s.text = text;
  s.font = font;
  s.align = align;
  s.argb = argb;
  steps.push_back(s);
}

struct TracePoint {
  int x, y;
};

// Joins neighbouring points, so fewer than two points add nothing. The width and height of a line
// step are signed differences: from (10, 20) to (7, 25) they are -3 and 5. Every line carries the
// plot square as its clip, since points may lie outside it.
void AddTraceLines(std::vector<DrawStep>& steps, const std::vector<TracePoint>& points, int x, int y, int size) {
  for (size_t i = 1; i < points.size(); ++i) {
    DrawStep s;
    s.op = DrawOp::kLine;
    s.x = static_cast<float>(points[i - 1].x);
    s.y = static_cast<float>(points[i - 1].y);
    s.w = static_cast<float>(points[i].x - points[i - 1].x);
    s.h = static_cast<float>(points[i].y - points[i - 1].y);
    s.argb = kRovAzovezTracePen;
    s.width = 1;
    s.clipX = static_cast<float>(x);
    s.clipY = static_cast<float>(y);
    s.clipW = static_cast<float>(size);
    s.clipH = static_cast<float>(size);
    steps.push_back(s);
  }
}

// A coordinate as GDI takes it: truncated, and bounded so that a wild value stays an integer.
int TraceCoordinate(double v) {
  constexpr double kLimit = 1e6;
  // Written as a negated comparison so that NaN is caught here too; converting NaN or an
  // out-of-range double to int is undefined. In range, -2.7 becomes -2.
  if (!(v > -kLimit)) return static_cast<int>(-kLimit);
  if (!(v < kLimit)) return static_cast<int>(kLimit);
  return static_cast<int>(v);
}

}  // namespace

// Orientations are 1, 2 and 4; any other value, such as 3, has no button and gives 0.
// RovAzovezOrientationForViewButton is the inverse and must change together with this.
int RovAzovezViewButtonFor(int orientation) {
  switch (orientation) {
    case 1:
      return kRovAzovezOrientation1Id;
    case 2:
      return kRovAzovezOrientation2Id;
    case 4:
      return kRovAzovezOrientation4Id;
    default:
      return 0;
  }
}

int RovAzovezOrientationForViewButton(int id) {
  switch (id) {
    case kRovAzovezOrientation1Id:
      return 1;
    case kRovAzovezOrientation2Id:
      return 2;
    case kRovAzovezOrientation4Id:
      return 4;
    default:
      return 0;
  }
}

int RovAzovezDialogButtonFor(int orientation) {
  switch (orientation) {
    case 1:
      return kRovAzovezSettings1Id;
    case 2:
      return kRovAzovezSettings2Id;
    case 4:
      return kRovAzovezSettings4Id;
    default:
      return 0;
  }
}

// The first button wins when both are checked, and neither checked means orientation 1.
int RovAzovezDialogValue(bool checked1745, bool checked1746) {
  if (checked1745) return 4;
  return checked1746 ? 2 : 1;
}

bool RovAzovezViewModel::ShowConnectionState(int count, int types) {
  // Count and types are stored before the early return, because Controls uses them even while the
  // list is showing. The message is then left as it was, and false tells the caller so.
  m_count = count;
  m_types = types;
  if (m_items > 0) return false;
  if (count < 0) {
    m_statusMessage = kRovAzovezNoHubMessage;
  } else if (count == 0) {
    m_statusMessage = kRovAzovezNoSensorMessage;
  } else if (count == 1) {
    m_statusMessage = kRovAzovezOneSensorMessage;
  } else {
    m_statusMessage = kRovAzovezSensorsMessage;
  }
  return true;
}

// Needs exactly one sensor and bit 0 of the types; other bits do not matter, so types 3 passes as
// well as 1.
bool RovAzovezViewModel::OrientationShown() const { return m_items == 0 && m_count == 1 && (m_types & 1) != 0; }

RovAzovezControls RovAzovezViewModel::Controls(bool triggerApp, int orientation) const {
  RovAzovezControls c;
  const bool listed = m_items > 0;
  c.list = listed;
  c.slider = listed;
  c.status = !listed;
  c.triggerApp = !listed && triggerApp;
  c.orientation = OrientationShown();
  // The checked button depends on the type bit alone, so it is set even while the orientation
  // buttons are hidden.
  if ((m_types & 1) != 0) c.checkedButton = RovAzovezViewButtonFor(orientation);
  c.statusMessage = m_statusMessage;
  return c;
}

RovAzovezViewLayout RovAzovezLayoutFor(int width, int height) {
  RovAzovezViewLayout l;
  // List and slider share the area with the status controls, because Controls never shows both
  // groups. At 300 by 400 the status takes the top 200 pixels, the list 360 and the slider the
  // last 40.
  l.status = {0, 0, width, height / 2};
  l.triggerApp = {15, height - 60, width - 30, 30};
  l.list = {0, 0, width, height - 40};
  l.slider = {0, height - 40, width, 40};
  const int top = height / 2;
  // The three buttons are 40 high and 40 apart, so they touch: at height 400 they start at 210,
  // 250 and 290.
  l.orientation[0] = {10, top + 10, width - 20, 40};
  l.orientation[1] = {10, top + 50, width - 20, 40};
  l.orientation[2] = {10, top + 90, width - 20, 40};
  return l;
}

void AddRovAzovezStatusSteps(std::vector<DrawStep>& steps, int w, int h, const CString& text) {
  AddViewFill(steps, 0, 0, static_cast<float>(w), static_cast<float>(h), kRovAzovezBackground);
  const CString shown = text.GetLength() > kRovAzovezStatusMaxChars ? text.Left(kRovAzovezStatusMaxChars) : text;
  AddViewText(steps, shown, 10, 30, static_cast<float>(w - 10), static_cast<float>(h - 40), kRovAzovezStatusFont,
              kAlignCentre, kRovAzovezStatusText);
  // AddViewText has just appended the text step, so back() is that step; nothing may be added in
  // between.
  steps.back().wrap = true;
}

void AddRovAzovezTraceSteps(std::vector<DrawStep>& steps, const CRovAzovezRecording& recording, int x, int y,
                            int size) {
  AddViewFill(steps, static_cast<float>(x), static_cast<float>(y), static_cast<float>(size), static_cast<float>(size),
              kRovAzovezPlotBox);
  const double half = size / 2.0;
  const double cx = x + half, cy = y + half;
  std::vector<TracePoint> points;
  RovAzovezFrame frame{};
  // The first frame of the steady range decides the mode for the whole trace.
  if (recording.FrameCount() > 0 && recording.GetFrame(&frame, 0) != nullptr && frame.mode == 1) {
    // The frames between the steady ends (all of them while the range is not computed).
    const int frames =
        recording.SteadyStart() >= 0 ? recording.SteadyEnd() - recording.SteadyStart() : recording.FrameCount();
    // In a square of 100 at x = 0 the centre is 50, so an aim[0] of 0.5 lands at 50 - 25 = 25.
    // This branch uses a fixed scale and the stored aim, with signs opposite to the branch below.
    for (int i = 0; i < frames && recording.GetFrame(&frame, i) != nullptr; ++i)
      points.push_back(
          {TraceCoordinate(cx - kAimScale * frame.aim[0]), TraceCoordinate(cy + kAimScale * frame.aim[2])});
  } else {
    RovAzovezBox box{};
    // The box spans all stored frames from time 0 on, not just the steady ones. Without such a
    // frame no points are made and only the plot background is drawn.
    if (recording.Extent(&box, 0, -1) != nullptr) {
      // A gun held still has no range: its points lie on the centre lines.
      double zRange = box.maxZ - box.minZ, yRange = box.maxY - box.minY;
      if (zRange == 0) zRange = 1;
      if (yRange == 0) yRange = 1;
      float d[3] = {};
      // The loop ends when AimPoint returns null past the last frame. In a square of 100 at x = 0
      // with a zRange of 2, a d[0] of 0.4 lands at 50 + 50 * 0.4 / 2 = 60.
      for (int i = 0; recording.AimPoint(nullptr, i, d) != nullptr; ++i)
        points.push_back({TraceCoordinate(cx + half * d[0] / zRange), TraceCoordinate(cy - half * d[2] / yRange)});
    }
  }
  AddTraceLines(steps, points, x, y, size);
}

void AddRecordingItemSteps(std::vector<DrawStep>& steps, const CRovAzovezRecording& recording,
                           const RovAzovezRect& item, bool selected, int lineHeight) {
  const float x = static_cast<float>(item.x), y = static_cast<float>(item.y);
  const float w = static_cast<float>(item.w), h = static_cast<float>(item.h);
  AddViewFill(steps, x, y, w, h, selected ? kViewItemWhite : kRovAzovezBackground);
  AddRovAzovezTraceSteps(steps, recording, item.x, item.y, item.h);
  // The plot is a square as wide as the row is high. A row 300 by 80 leaves the text 216 pixels,
  // starting 84 from the left.
  const float textX = x + h + 4;
  const float textW = w - h - 4;
  // A line height of 0 or less becomes 1, so the lines below still advance.
  const float line = static_cast<float>(lineHeight > 0 ? lineHeight : 1);
  // The client names none of its recordings: the target's name it was labelled with stands in.
  const CString& name = recording.Name().IsEmpty() ? recording.TargetName() : recording.Name();
  AddViewText(steps, name, textX, y, textW, line, kFontGui, kAlignLeft, kViewItemBlack);
  RovAzovezShotEntry shot{};
  // The name takes the first line, so shot i goes on line i + 1: at a line height of 16 the first
  // shot is 16 below the top. GetPoint returning null ends the list.
  for (int i = 0; recording.GetPoint(&shot, i) != nullptr; ++i) {
    const float top = y + line * static_cast<float>(i + 1);
    AddPainterMarkSteps(steps, shot.hit != 0 ? L'/' : L'x', textX, top, line);
    CString time;
    time.Format(L"%0.2fs", shot.time);
    AddViewText(steps, time, textX + line, top, textW - line, line, kFontGui, kAlignLeft, kViewItemBlack);
  }
  DrawStep bottom;
  bottom.op = DrawOp::kLine;
  bottom.x = x;
  // One pixel up from the bottom edge keeps the separator inside its own row.
  bottom.y = y + h - 1;
  bottom.w = w;
  bottom.h = 0;
  bottom.argb = kViewItemBlack;
  bottom.width = 1;
  steps.push_back(bottom);
}
