/*
 * Turns a room layout into millimetre points measured from the simulator unit, then into pixels
 * for drawing and for mouse hits. LoadRoom fills the stands and anchors and has ComputeScale
 * choose one scale from the client size and the room's depth; painting and hit testing share that
 * scale and the same pixel conversions, so a mark is hit close to where it is drawn. A button
 * press stores an item code, and a release on the same item sends the laser or opens the
 * projection properties. LoadRoom has to run first, since it supplies the host that gives label
 * texts and projection edges.
 */
#include "projector/room_layout_control.h"

#include <algorithm>
#include <cmath>

#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/units.h"

namespace {

constexpr int kRoomTopLine = 8;          // the front wall's line, pixels from the top
constexpr int kRoomMinimumAimMm = 1500;  // lower aim heights would point at the floor's clutter
constexpr double kRoomHighestAim = 2.5;  // metres: the laser is not sent this high
// Metres added to the aim height after each out-of-range answer.
constexpr double kRoomAimStep = 0.01;
constexpr int kRoomDefaultScale = 40;
constexpr int kRoomDefaultStandMessage = 744;
constexpr int kRoomMetricUnitMessage = 11, kRoomImperialUnitMessage = 14;
// Text numbers handed to the host's RootText; the texts carry the "!1" to "!5" places that
// PressedLabel fills.
enum RoomLabelMessage : int {
  kRoomLabelAnchorNoHeight = 741,
  kRoomLabelStand = 742,
  kRoomLabelUnit = 743,
  kRoomLabelAnchor = 745
};
// Wall numbers as the layout's anchor points hold them; LoadRoom takes any value other than these
// two as the right wall.
enum RoomWall : int { kRoomFrontWall = 0, kRoomLeftWall = 2 };
enum RoomWallCode : std::uint16_t { kRoomCodeFront = 0x80, kRoomCodeLeft = 0x82, kRoomCodeRight = 0x83 };

// Truncates toward zero, so a part of a millimetre is dropped: 1.2345 m gives 1234.
int RoomMm(double metres) { return static_cast<int>(metres * 1000.0); }

// "!1" to "!9" replaced by the items (one digit each).
CString RoomFillItems(const CString& text, const std::vector<CString>& items) {
  // One pass over the text: inserted items are not scanned again, so a stand named "!1" stays as
  // it is. With the items "2.00", "3.00" and "m", "!1 !3" becomes "2.00 m".
  CString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t c = text[i];
    if (c == L'!' && i + 1 < text.GetLength() && text[i + 1] >= L'1' && text[i + 1] <= L'9') {
      const size_t n = static_cast<size_t>(text[i + 1] - L'1');
      // A place number beyond the items disappears from the text; a "!" without a digit from 1 to
      // 9 after it is kept.
      if (n < items.size()) out += items[n];
      ++i;
      continue;
    }
    out += c;
  }
  return out;
}

RoomDrawStep RoomShape(RoomDrawOp op, int x, int y, int w, int h, std::uint32_t argb) {
  RoomDrawStep step;
  step.op = op;
  step.x = x;
  step.y = y;
  step.w = w;
  step.h = h;
  step.argb = argb;
  return step;
}

RoomDrawStep RoomPolygon(std::vector<int> points, std::uint32_t argb) {
  RoomDrawStep step;
  step.op = RoomDrawOp::kFillPolygon;
  step.points = std::move(points);
  step.argb = argb;
  return step;
}

}  // namespace

// Only the addresses are kept, so the application data and the canvas must outlive the control.
CRoomLayoutControl::CRoomLayoutControl(const CAppData& app, RoomLayoutCanvas& canvas)
    : m_app(&app), m_canvas(&canvas) {}

int CRoomLayoutControl::LoadRoom(RoomLayoutHost& host, const CWorldDefinition& layout) {
  const CAppData& app = *m_app;
  // The host is kept for later clicks and paints, so it must live as long as the control uses it.
  m_host = &host;
  m_stands.clear();
  m_standNames.clear();
  m_anchors.clear();
  m_anchorNames.clear();
  m_halfWidth = app.GetUsableWallHalfWidth(false);
  const double shooterHeight =
      layout.ReadSettingDouble(nullptr, L"AnchorShooterHeight", layout.GetAnchorShooterHeight());
  m_defaultAimHeight = std::max(RoomMm(shooterHeight), kRoomMinimumAimMm);

  // The layout keeps a room stand's place across the wall as a fraction of the usable half width.
  m_standsFromLayout = false;
  if (!host.IsRifleTarget()) {
    for (int n = 0; n < layout.GetRoomStandCount(); ++n) {
      const LayoutRoomStand* stand = layout.GetRoomStand(n);
      // With a half width of 2 m, a position of -0.5 becomes -1 m, stored by AddStand as -1000 mm.
      // The distance is already in metres.
      AddStand(stand->position * m_halfWidth, stand->distance, stand->name);
    }
    m_standsFromLayout = !m_stands.empty();
  }
  // Guarantees at least one stand after loading. The unit is the origin, so a unit 0.5 m to the
  // right puts this stand at x = -500 mm.
  if (!m_standsFromLayout) AddStand(-app.SimulatorToRight, app.ShooterToWall, host.RootText(kRoomDefaultStandMessage));

  // Zero makes AimRecord ignore the anchors' own heights and use the default aim height.
  m_anchorHeights = layout.GetAnchorPointCount() > 0 ? layout.CountActiveAnchorPoints() : 0;
  // Both walls are re-measured from the unit: with 2 m usable on each side and the unit 0.5 m to
  // the right, they lie at -2.5 m and 1.5 m.
  const double leftWall = -(static_cast<double>(app.UsableWallLeft) + app.SimulatorToRight);
  const double rightWall = static_cast<double>(app.UsableWallRight) - app.SimulatorToRight;
  for (int n = 0; n < layout.GetAnchorPointCount(); ++n) {
    const CAnchorPoint& a = *layout.GetAnchorPoint(n);
    RoomPoint p;
    if (a.wall == kRoomFrontWall) {
      p.x = static_cast<float>(a.position * m_halfWidth * 1000.0);
      // A y of 0 is what AimRecord and Paint later recognise a front wall anchor by; the wall
      // number itself is not stored.
      p.y = 0;
    } else {
      p.x = static_cast<float>((a.wall == kRoomLeftWall ? leftWall : rightWall) * 1000.0);
      // On a side wall the position runs into the room, as a fraction of the same half width.
      p.y = static_cast<float>(a.position * m_halfWidth * 1000.0);
    }
    p.z = static_cast<float>(a.height * 1000.0);
    m_anchors.push_back(p);
    m_anchorNames.push_back(a.name);
  }
  // Must follow the stands, because the deepest one limits the scale.
  ComputeScale();
  // The old code may index lists that have just been rebuilt.
  m_pressedItem = kRoomItemNone;
  m_canvas->Repaint();
  return 0;
}

void CRoomLayoutControl::SetDistance(double metres) {
  // The scales are not touched here; ComputeScale takes the new distance into account when it next
  // runs.
  m_unitDistance = static_cast<int>(std::floor(metres * 1000.0));
  m_canvas->Repaint();
}

void CRoomLayoutControl::SelectStand(int index) {
  // An index outside the list leaves the earlier selection in place; ClearSelection is the way to
  // remove it.
  if (index >= 0 && index < static_cast<int>(m_stands.size())) m_selectedStand = index;
}

void CRoomLayoutControl::SetShowProjection(bool show) {
  if (show == m_showProjection) return;
  m_showProjection = show;
  m_canvas->Repaint();
}

void CRoomLayoutControl::AddStand(double xMetres, double yMetres, const CString& name) {
  // Stands and names are parallel lists sharing one index, so both must grow together.
  m_stands.push_back(RoomPoint{static_cast<float>(xMetres * 1000.0), static_cast<float>(yMetres * 1000.0), 0});
  m_standNames.push_back(name);
}

void CRoomLayoutControl::Resize(int width, int height) {
  m_width = width;
  m_height = height;
  ComputeScale();
}

// An unmeasured room (no usable wall, the unit at the wall, no stands) gives no divisor: that
// axis keeps the start scale instead of dividing by zero.
void CRoomLayoutControl::ComputeScale() {
  const double larger = m_app->GetUsableWallHalfWidth(true);
  if (m_width == 0 || larger <= 0) {
    m_xScale = kRoomDefaultScale;
  } else {
    // Twice the half width is the whole wall, and the extra 0.1 leaves a margin: 420 pixels for a
    // half width of 2 m give 100 pixels per metre.
    m_xScale = static_cast<int>(m_width / (2.1 * larger));
  }
  if (m_height == 0) {
    m_yScale = m_xScale;
    return;
  }
  // The unit and the stands must all fit into the height, so the one furthest from the front wall
  // decides.
  int deepest = m_unitDistance;
  for (const RoomPoint& s : m_stands) deepest = std::max(deepest, static_cast<int>(s.y));
  // Holds back 30 pixels for the front wall's strip and the mark's own height. At 330 pixels and
  // 3000 mm the scale is 100: the mark starts at 308 and a stand's box ends at 320.
  m_yScale = deepest > 0 ? (m_height * 1000 - 30000) / deepest : kRoomDefaultScale;
  // One scale for both axes keeps the room's proportions, and the smaller one fits both ways.
  m_xScale = m_yScale = std::min(m_xScale, m_yScale);
}

int CRoomLayoutControl::LeftExtent() const {
  const int mm = RoomMm(static_cast<double>(m_app->SimulatorToRight) + m_app->UsableWallLeft);
  return mm * m_xScale / 1000;
}

int CRoomLayoutControl::RightExtent() const {
  const int mm = RoomMm(static_cast<double>(m_app->UsableWallRight) - m_app->SimulatorToRight);
  return mm * m_xScale / 1000;
}

// Shifts the unit off the middle so that the space between the walls is centred. In 400 pixels,
// with the walls 40 and 120 pixels away, the unit sits at 160 and the walls at 120 and 280.
int CRoomLayoutControl::CentreX() const { return m_width / 2 - (RightExtent() - LeftExtent()) / 2; }
int CRoomLayoutControl::PixelX(double xMm) const { return CentreX() + static_cast<int>(xMm) * m_xScale / 1000; }
int CRoomLayoutControl::PixelY(double yMm) const { return static_cast<int>(yMm) * m_yScale / 1000 + kRoomTopLine; }

// An anchor is drawn (and hit) inside the client even when the wall lies beyond it.
int CRoomLayoutControl::AnchorPixelX(const RoomPoint& anchor) const {
  // The lower bound is applied last, so a client of width 0 gives 0 and not -1.
  return std::max(0, std::min(PixelX(anchor.x), m_width - 1));
}

int CRoomLayoutControl::HitTest(int x, int y) const {
  // The order settles overlaps: anchors win over stands, stands over the unit, and the unit over
  // the projection. Within a list the lowest index wins.
  for (size_t i = 0; i < m_anchors.size(); ++i) {
    const int px = AnchorPixelX(m_anchors[i]), py = PixelY(m_anchors[i].y);
    if (std::abs(x - px) <= 5 && y >= py && y <= py + 8) return static_cast<int>(i);
  }
  for (size_t i = 0; i < m_stands.size(); ++i) {
    const int px = PixelX(m_stands[i].x), py = PixelY(m_stands[i].y);
    if (std::abs(x - px) <= 6 && y >= py && y <= py + 12) return kRoomItemStand + static_cast<int>(i);
  }
  const int unitY = PixelY(m_unitDistance);
  if (std::abs(x - CentreX()) <= 4 && y >= unitY && y <= unitY + 8) return kRoomItemUnit;
  if (m_showProjection && m_host != nullptr) {
    double left = 0, right = 0;
    m_host->GetProjectionEdges(left, right);
    if (x >= PixelX(left * 1000.0) && x <= PixelX(right * 1000.0) && y >= 7 && y <= 11) return kRoomItemProjection;
  }
  return kRoomItemNone;
}

void CRoomLayoutControl::OnLButtonDown(int x, int y) {
  if (m_view == nullptr) return;
  m_pressedItem = HitTest(x, y);
}

SimTargetRecord CRoomLayoutControl::AimRecord(int item) const {
  SimTargetRecord record{};
  record.laserMode = 1;
  record.head = 1;
  record.flags = kTargetBacklash;
  const double defaultHeight = m_defaultAimHeight / 1000.0;
  if (item >= kRoomItemStand && item < kRoomItemStand + static_cast<int>(m_stands.size())) {
    // A stand is aimed at on the front wall, straight ahead of it: x is its place across the room,
    // while its distance from the wall is not used.
    record.x = m_stands[static_cast<size_t>(item - kRoomItemStand)].x / 1000.0f;
    record.y = static_cast<float>(defaultHeight);
    record.reference = kRoomCodeFront;
  } else if (item >= 0 && item < static_cast<int>(m_anchors.size())) {
    const RoomPoint& a = m_anchors[static_cast<size_t>(item)];
    // A height not above 0 is one the engine has still to compute: the stands' height stands in.
    record.y = static_cast<float>(a.z > 0 && m_anchorHeights != 0 ? a.z / 1000.0 : defaultHeight);
    if (a.y == 0) {
      record.x = a.x / 1000.0f;
      record.reference = kRoomCodeFront;
    } else {
      // On a side wall the record's x is the distance into the room, and the sign of the anchor's
      // x tells left from right.
      record.x = a.y / 1000.0f;
      record.reference = a.x < 0 ? kRoomCodeLeft : kRoomCodeRight;
    }
  }
  return record;
}

void CRoomLayoutControl::Aim(int item) {
  // Reached when both press and release were beside everything.
  if (m_pressedItem == kRoomItemNone) {
    m_view->SimStop(-1);
    return;
  }
  const bool anchor = item >= 0 && item < static_cast<int>(m_anchors.size());
  const bool stand = item >= kRoomItemStand && item < kRoomItemStand + static_cast<int>(m_stands.size());
  // The unit and the projection are items too, but neither is a place to point at.
  if (!anchor && !stand) return;
  SimTargetRecord record = AimRecord(item);
  const double start = record.y;
  // The unit answers 13 for a point out of its reach: a little higher may be within it.
  for (int step = 0;; ++step) {
    // Computed from the start each time so that rounding does not add up. From 1.50 m the tries
    // run up to 2.49 m, a hundred at most.
    const double height = start + step * kRoomAimStep;
    // The small tolerance keeps a height that rounding left just under the limit from being sent.
    // Running out of heights ends quietly, without an error box.
    if (height >= kRoomHighestAim - 1e-6) return;
    record.y = static_cast<float>(height);
    const std::uint16_t error = m_view->SimTarget(record);
    if (error == vk::kOutOfSimulatorOrRoomRange) continue;
    if (error != 0) m_view->ReportEngineError(error, L"CRoomLayoutControl::OnLButtonUp");
    return;
  }
}

void CRoomLayoutControl::OnLButtonUp(int x, int y) {
  // A release on another item cancels the click, but the pressed item stays remembered.
  if (m_view == nullptr || HitTest(x, y) != m_pressedItem) return;
  // Stopping the laser passes through here as well, so it too needs aiming enabled and the unit
  // ready.
  if (m_aimEnabled && m_view->IsSimulatorReady()) Aim(m_pressedItem);
  if (m_pressedItem == kRoomItemProjection && m_host != nullptr) m_host->OpenProjectionProperties();
  m_canvas->Repaint();
}

CString CRoomLayoutControl::PressedLabel() const {
  if (m_pressedItem == kRoomItemNone || m_host == nullptr) return CString();
  const bool imperial = m_app->ImperialMeasures > 0;
  // Whole inches or metres with two decimals: 2540 mm reads "100" or "2.54".
  auto length = [imperial](double mm) {
    CString text;
    if (imperial)
      text.Format(L"%d", static_cast<int>(std::lround(mm / 1000.0 / kMetresPerInch)));
    else
      text.Format(L"%0.2f", mm / 1000.0);
    return text;
  };
  const CString unit =
      imperial ? L" " + m_host->RootText(kRoomImperialUnitMessage) : m_host->RootText(kRoomMetricUnitMessage);
  int message = 0;
  RoomPoint p;
  CString name;
  if (m_pressedItem >= 0 && m_pressedItem < static_cast<int>(m_anchors.size())) {
    p = m_anchors[static_cast<size_t>(m_pressedItem)];
    name = m_anchorNames[static_cast<size_t>(m_pressedItem)];
    message = p.z > 0 ? kRoomLabelAnchor : kRoomLabelAnchorNoHeight;
  } else if (m_pressedItem >= kRoomItemStand && m_pressedItem < kRoomItemStand + static_cast<int>(m_stands.size())) {
    p = m_stands[static_cast<size_t>(m_pressedItem - kRoomItemStand)];
    name = m_standNames[static_cast<size_t>(m_pressedItem - kRoomItemStand)];
    message = kRoomLabelStand;
  } else if (m_pressedItem == kRoomItemUnit) {
    // x and z stay 0, as the unit is the origin across the wall.
    p.y = static_cast<float>(m_unitDistance);
    message = kRoomLabelUnit;
  } else {
    return CString();
  }
  // The order fixes the place numbers in the texts: !1 across, !2 into the room, !3 the unit of
  // measure, !4 the name, !5 the height.
  return RoomFillItems(m_host->RootText(message), {length(p.x), length(p.y), unit, name, length(p.z)});
}

std::vector<RoomDrawStep> CRoomLayoutControl::Paint() const {
  std::vector<RoomDrawStep> steps;
  const int w = m_width, h = m_height;
  const int cx = CentreX();
  const int leftWall = cx - LeftExtent(), rightWall = cx + RightExtent();
  // Steps are executed in this order, so later ones cover earlier ones: the background comes first
  // and the label last.
  steps.push_back(RoomShape(RoomDrawOp::kFillRect, 0, 0, w, h, kRoomBackground));
  steps.push_back(RoomShape(RoomDrawOp::kLine, 0, kRoomTopLine, w, 0, kRoomWallLine));
  steps.push_back(RoomShape(RoomDrawOp::kLine, leftWall, kRoomTopLine, 0, h - kRoomTopLine, kRoomWallLine));
  steps.push_back(RoomShape(RoomDrawOp::kLine, rightWall, kRoomTopLine, 0, h - kRoomTopLine, kRoomWallLine));
  // The bands cover what lies outside the usable room. A side wall beyond the client would give a
  // negative width, hence the limit to 0.
  for (const RoomDrawStep& band :
       {RoomShape(RoomDrawOp::kHatchRect, 0, 0, w, kRoomTopLine, kRoomHatch),
        RoomShape(RoomDrawOp::kHatchRect, 0, kRoomTopLine, std::max(0, leftWall), h - kRoomTopLine, kRoomHatch),
        RoomShape(RoomDrawOp::kHatchRect, rightWall + 1, kRoomTopLine, std::max(0, w - rightWall - 1), h - kRoomTopLine,
                  kRoomHatch)}) {
    // Elements of a braced list are const, so a copy is needed to set the back colour.
    RoomDrawStep hatch = band;
    hatch.back = kRoomWallLine;
    steps.push_back(hatch);
  }
  if (m_showProjection && m_host != nullptr) {
    double left = 0, right = 0;
    m_host->GetProjectionEdges(left, right);
    const int from = PixelX(left * 1000.0), to = PixelX(right * 1000.0);
    // A black line directly above a white one, just below the front wall's line; HitTest accepts a
    // few rows more, 7 to 11.
    steps.push_back(RoomShape(RoomDrawOp::kLine, from, 9, to - from, 0, 0xFF000000));
    steps.push_back(RoomShape(RoomDrawOp::kLine, from, 10, to - from, 0, 0xFFFFFFFF));
  }
  steps.push_back(RoomShape(RoomDrawOp::kFillRect, cx - 4, PixelY(m_unitDistance), 8, 8, kRoomUnit));
  for (const RoomPoint& s : m_stands) {
    const int px = PixelX(s.x), py = PixelY(s.y);
    steps.push_back(RoomShape(RoomDrawOp::kFrameRect, px - 6, py, 12, 12, kRoomStandPen));
    steps.push_back(RoomShape(RoomDrawOp::kLine, px - 6, py, 12, 12, kRoomStandPen));
    steps.push_back(RoomShape(RoomDrawOp::kLine, px + 6, py, -12, 12, kRoomStandPen));
  }
  for (const RoomPoint& a : m_anchors) {
    const int px = AnchorPixelX(a), py = PixelY(a.y);
    if (a.y != 0) {
      const int tip = a.x < 0 ? px + 5 : px - 5;  // pointing into the room
      steps.push_back(RoomPolygon({px, py - 4, px, py + 4, tip, py}, kRoomAnchor));
    } else {
      steps.push_back(RoomPolygon({px - 5, py, px + 5, py, px, py + 8}, kRoomAnchor));
    }
  }
  // Checked again here because LoadRoom may have shortened the list since the stand was selected.
  if (m_selectedStand >= 0 && m_selectedStand < static_cast<int>(m_stands.size())) {
    const RoomPoint& s = m_stands[static_cast<size_t>(m_selectedStand)];
    const int px = PixelX(s.x), py = PixelY(s.y);
    steps.push_back(RoomShape(RoomDrawOp::kFillEllipse, px - 6, py, 12, 12, kRoomSelectedStand));
    steps.push_back(RoomShape(RoomDrawOp::kFillEllipse, px - 10, py + 2, 8, 8, kRoomSelectedStand));
    steps.push_back(RoomShape(RoomDrawOp::kFillEllipse, px + 2, py + 2, 8, 8, kRoomSelectedStand));
  }
  const CString label = PressedLabel();
  if (!label.IsEmpty()) {
    // Starts with the unit's place and height, which stay when the pressed item is neither an
    // anchor nor a stand.
    int px = CentreX(), py = PixelY(m_unitDistance), itemHeight = 8;
    if (m_pressedItem >= 0 && m_pressedItem < static_cast<int>(m_anchors.size())) {
      px = AnchorPixelX(m_anchors[static_cast<size_t>(m_pressedItem)]);
      py = PixelY(m_anchors[static_cast<size_t>(m_pressedItem)].y);
    } else if (m_pressedItem >= kRoomItemStand && m_pressedItem < kRoomItemStand + static_cast<int>(m_stands.size())) {
      const RoomPoint& s = m_stands[static_cast<size_t>(m_pressedItem - kRoomItemStand)];
      px = PixelX(s.x);
      py = PixelY(s.y);
      itemHeight = 12;
    }
    RoomDrawStep step = RoomShape(RoomDrawOp::kLabel, px, py, w, itemHeight, kRoomLabelBack);
    step.back = kRoomLabelFrame;
    step.text = label;
    // In the lower half the label goes above its item, where there is more room.
    step.above = py > h / 2;
    steps.push_back(step);
  }
  return steps;
}
