// The trap on the canvas: its figures, what the mouse finds on them, the handle drags and the
// pop-ups (the height slider; the launch panes of the side bar).
#include <cmath>

#include "designer/designer_messages.h"
#include "designer/trap.h"
#include "designer/trap_panels.h"
#include "designer/world.h"

namespace designer {

namespace {

constexpr int kTrapPaneLaunchPoint = 315;
constexpr int kTrapPaneLaunchConfig = 317;
// PushSideViewUndo writes this code into an undo record and OnRestore compares against it. It must
// differ from kRestoreHeightSlider, which OnRestore tests first.
constexpr int kTrapRestoreSideView = 309;
constexpr float kTrapYard = 1.0936133F;

// The angle between two bearings, 0 to 180.
float TrapBearingGap(float a, float b) {
  // Taking the shorter way round keeps the result right across north: 350 and 10 differ by 340,
  // which gives 20.
  float d = std::fmod(std::fabs(a - b), 360.0F);
  return d > 180.0F ? 360.0F - d : d;
}

// fmod keeps the sign of its first argument, so a negative angle needs one more turn: -30 becomes
// 330.
float TrapWrap(float a) {
  a = std::fmod(a, 360.0F);
  return a < 0 ? a + 360.0F : a;
}

// half is half the side length. The corners are laid out unrotated around centre and then turned
// about it, so the square faces along bearing.
PlanFigure TrapSquare(PlanPoint centre, float half, float bearing) {
  return Rotated(Polygon({{centre.x - half, centre.y - half},
                          {centre.x - half, centre.y + half},
                          {centre.x + half, centre.y + half},
                          {centre.x + half, centre.y - half}}),
                 centre, bearing);
}

DrawText TrapLabel(const CString& text, PlanPoint at) {
  DrawText label;
  label.text = text;
  label.at = at;
  label.boxed = true;
  return label;
}

// The value stays in metres up to this point and is converted for the text alone: 10 gives
// "10.00m" or, with imperial set, "10.94yd".
CString TrapDistanceText(float metres, bool imperial) {
  CString text;
  if (imperial) {
    text.Format(L"%0.2fyd", static_cast<double>(metres * kTrapYard));
  } else {
    text.Format(L"%0.2fm", static_cast<double>(metres));
  }
  return text;
}

}  // namespace

// Builds a triangle beside the direction line as if there were no sway, then turns it about the
// trap by half the oscillation: with 40 degrees the low handle turns by -20 and the high one by
// +20. tip, base and width are in pixels, so the handle keeps its screen size only if the path is
// rebuilt when the scale changes.
Trap::ZoneFigure Trap::SwayHandle(int zone, float tip, float base, float width) const {
  const PlanPoint p = GetPosition2D();
  const PlanPoint a = GetAimHandle();
  const float d = BearingAndDistance(p.x, p.y, a.x, a.y).distance;
  const float direction = GetDirection();
  // The handle's place along the line is in metres: with the aim 10 m away it sits 4.55 m from the
  // trap.
  const PlanPoint m = PointAtBearing(p.x, p.y, direction, (d - 0.9F) / 2);
  // Away from the direction line: to its left for the low side, to its right for the high side.
  const float side = zone == kZoneSwayLow ? direction - 90.0F : direction + 90.0F;
  const PlanPoint baseCentre = PointAtBearing(m.x, m.y, side, Pixels(base));
  const PlanPoint one = PointAtBearing(baseCentre.x, baseCentre.y, direction, Pixels(width) / 2);
  const PlanPoint two = PointAtBearing(baseCentre.x, baseCentre.y, direction + 180.0F, Pixels(width) / 2);
  const PlanPoint top = PointAtBearing(m.x, m.y, side, Pixels(tip));
  const float half = m_oscillation / 2;
  return {zone, Rotated(Polygon({one, top, two}), p, zone == kZoneSwayLow ? -half : half)};
}

// Rebuilds all figures from the current position, aim, selection state, mode and oscillation, so
// it has to run again after a change to one of them. The order of the list is the order in which
// Paint draws.
void Trap::BuildDrawingPath() {
  const PlanPoint p = GetPosition2D();
  const PlanPoint a = GetAimHandle();
  const BearingDistance to = BearingAndDistance(p.x, p.y, a.x, a.y);
  const float direction = GetDirection();
  m_drawing.clear();
  m_drawing.push_back({kZoneBody, TrapSquare(p, 0.5F, direction)});
  // The line starts 0.5 m from the centre and stops 0.4 m before the aim, which is the radius of
  // the aim circle, so it does not run through the handle.
  m_drawing.push_back({kZoneLine, Segment(PointAtBearing(p.x, p.y, to.bearing, 0.5F),
                                          PointAtBearing(p.x, p.y, to.bearing, to.distance - 0.4F))});
  m_drawing.push_back({kZoneAim, Circle(a, 0.4F)});
  if (GetSelectionState() == 2) {
    // The loop below indexes up to the last sample, so a missing or partial sample set must leave
    // the track out.
    if (m_samples.size() == kSampleCount) {
      // Cubic pieces through the ground positions of samples 0 to 24.
      PlanFigure track;
      track.closed = false;
      // Neighbouring pieces share an end sample, hence the step of 3: with 25 samples i runs from
      // 0 to 21 and gives 8 pieces.
      for (int i = 0; i + 3 < kSampleCount; i += 3) {
        auto at = [this](int k) {
          const ClayPositionRecordEx& s = m_samples[static_cast<size_t>(k)];
          return PlanPoint{s.position.position[0], s.position.position[1]};
        };
        const PlanFigure piece = Bezier(at(i), at(i + 1), at(i + 2), at(i + 3));
        // The first point of a later piece is the last point of the one before, so it is skipped
        // to avoid doubling the joint.
        track.points.insert(track.points.end(), piece.points.begin() + (track.points.empty() ? 0 : 1),
                            piece.points.end());
      }
      m_drawing.push_back({kZoneTrack, track});
    }
    if (m_mode != kModeRabbit) {
      m_drawing.push_back(SwayHandle(kZoneSwayLow, 15, 5, 10));
      m_drawing.push_back(SwayHandle(kZoneSwayHigh, 15, 5, 10));
      const float half = m_oscillation / 2;
      PlanFigure wedge;
      wedge.points.push_back(PointAtBearing(p.x, p.y, direction + half, 0.5F));
      wedge.points.push_back(PointAtBearing(p.x, p.y, direction + half, to.distance - 0.4F));
      // One step per 5 degrees and at least two, so that a narrow wedge still gets a middle point:
      // 40 degrees give 8 steps and 9 points, 5 degrees give 2 steps and 3 points.
      const int steps = std::max(2, static_cast<int>(m_oscillation / 5));
      for (int i = 0; i <= steps; ++i)
        wedge.points.push_back(PointAtBearing(p.x, p.y, direction + half - m_oscillation * i / steps, to.distance));
      wedge.points.push_back(PointAtBearing(p.x, p.y, direction - half, to.distance - 0.4F));
      wedge.points.push_back(PointAtBearing(p.x, p.y, direction - half, 0.5F));
      // The wedge is stored as zone 0, is filled by Paint's default case and is not among the
      // zones that BuildHitPath copies.
      m_drawing.push_back({0, wedge});
    }
  }
  // Has to come last, because the hit path copies figures out of the finished m_drawing.
  BuildHitPath();
}

// Derives what the mouse can find from m_drawing. The order matters: HitTest lets a later figure
// win over an earlier one, so the sway handles and the target box come after the body, line and
// aim. The body is hit as a circle although it is drawn as a square.
void Trap::BuildHitPath() {
  const PlanPoint p = GetPosition2D();
  const PlanPoint a = GetAimHandle();
  m_hit.clear();
  m_hit.push_back({kZoneBody, Circle(p, 0.5F)});
  for (const ZoneFigure& f : m_drawing)
    if (f.zone == kZoneLine || f.zone == kZoneAim || f.zone == kZoneTrack) m_hit.push_back(f);
  if (GetSelectionState() == 2 && m_mode != kModeRabbit) {
    // The same triangles as the drawn ones but larger, which makes them easier to grab: 17 pixels
    // to the tip and 15 wide instead of 15 and 10.
    m_hit.push_back(SwayHandle(kZoneSwayLow, 17, 2, 15));
    m_hit.push_back(SwayHandle(kZoneSwayHigh, 17, 2, 15));
  }
  const World* world = GetWorld();
  const LayoutTarget* target =
      world != nullptr ? const_cast<World*>(world)->GetSelection().GetCurrentTarget() : nullptr;
  if (target != nullptr && target->References(this)) {
    // Paint draws this box from the same numbers, 10 pixels right of the aim and 20 pixels wide.
    // Change both together, or the clickable area leaves the visible box.
    const float left = a.x + Pixels(10);
    const float side = Pixels(20);
    m_hit.push_back(
        {kZoneTargetBox, Polygon({{left, a.y}, {left, a.y + side}, {left + side, a.y + side}, {left + side, a.y}})});
  }
  FitWindowToPath();
}

// Sizes the trap's window to the bounds of the hit figures, so m_hit must be current. It does
// nothing without a world, a host or a hit path.
void Trap::FitWindowToPath() const {
  const World* world = GetWorld();
  if (world == nullptr || GetHost() == nullptr || m_hit.empty()) return;
  std::vector<PlanFigure> figures;
  figures.reserve(m_hit.size());
  for (const ZoneFigure& f : m_hit) figures.push_back(f.figure);
  const PlanRect box = FiguresBounds(figures);
  // World y grows upwards and client y downwards, so the window's upper left corner comes from the
  // largest y of the box.
  const ClientPoint corner = world->WorldToClient(box.left, box.top + box.height);
  GetHost()->PlaceWindow({corner.x, corner.y, corner.x + world->WorldToPixels(box.width) + 5,
                          corner.y + world->WorldToPixels(box.height) + 2},
                         false);
}

// Besides answering 1 or -1, this stores the zone found in m_zone. Painting, selection, clicks and
// drags all read that zone afterwards, so the call has a lasting effect although the method is
// const.
int Trap::HitTest(PlanPoint point) const {
  m_zone = kZoneNone;
  const float tolerance = Pixels(5);
  for (const ZoneFigure& f : m_hit) {
    if (!IsInsideOrOnOutline(f.figure, point, tolerance)) continue;
    // The ground track runs under the body, the line and the aim handle: they keep the mouse (the
    // clay flies over its aim, so the handle could not be grabbed otherwise).
    if (f.zone == kZoneTrack && m_zone != kZoneNone) continue;
    // There is no early exit: each later match overwrites the zone, which is how the target box
    // and sway handles win over what lies beneath.
    m_zone = f.zone;
  }
  return m_zone != kZoneNone ? 1 : -1;
}

bool Trap::IsInRect(float left, float bottom, float width, float height) const {
  const PlanPoint a = GetAimHandle();
  auto inside = [&](PlanPoint q) {
    // The left and bottom edges count as inside, the right and top ones do not, so a point on the
    // border of two adjoining rectangles belongs to one of them.
    return left <= q.x && q.x < left + width && bottom <= q.y && q.y < bottom + height;
  };
  // Either the trap or its aim handle inside the rectangle is enough.
  return inside(GetPosition2D()) || inside(a);
}

void Trap::Paint(DrawList& list) const {
  const PlanPoint p = GetPosition2D();
  const DrawPen orange = SolidPen(kOrangeArgb);
  for (const ZoneFigure& f : m_drawing) {
    switch (f.zone) {
      case kZoneBody:
        list.Fill(DrawSurface::kWorld, f.figure, kBodyArgb);
        break;
      case kZoneLine:
        list.Stroke(DrawSurface::kWorld, f.figure, orange);
        break;
      case kZoneAim:
        list.FillAndStroke(DrawSurface::kWorld, f.figure, kHandleArgb, orange);
        break;
      case kZoneTrack:
        list.Stroke(DrawSurface::kWorld, f.figure, DashedPen(kOrangeArgb, 1, 5));
        break;
      case kZoneSwayLow:
      case kZoneSwayHigh:
        list.FillAndStroke(DrawSurface::kWorld, f.figure, kHandleArgb, orange);
        break;
      default:
        list.Fill(DrawSurface::kWorld, f.figure, kWedgeArgb);
        break;
    }
  }
  const int state = GetSelectionState();
  if (state > 0)
    list.Stroke(DrawSurface::kWorld, TrapSquare(p, 0.5F + Pixels(2), GetDirection()), SolidPen(kFrameArgb));
  const World* world = GetWorld();
  World* editable = const_cast<World*>(world);
  if (state == 2 && world != nullptr && editable->GetSideBar().OpenPane() == kTrapPaneLaunchPoint) {
    // The signed distance serves both as the printed number and as the label's place along the
    // direction, so the two cannot disagree.
    const float reach = SignedSampleDistance(FarthestSample());
    list.Text(DrawSurface::kOverlay,
              TrapLabel(TrapDistanceText(reach, IsImperial()), PointAtBearing(p.x, p.y, GetDirection(), reach)));
  }
  // An unselected trap shows its name while the mouse is on the body. OnMouseMove asks for the
  // repaint, and OnMouseLeave clears m_zone so that the name goes away.
  if (state == 3 || (state == 0 && m_zone == kZoneBody)) list.Text(DrawSurface::kOverlay, TrapLabel(m_name, p));
  // m_dragPolar exists from the first UpdateDrag until OnMouseUp clears it, so this feedback is
  // limited to a handle drag.
  if (GetHost() != nullptr && GetHost()->HasCapture() && m_dragPolar) {
    const BearingDistance drag = *m_dragPolar;
    if (m_zone == kZoneAim) {
      // During an aim drag only this sketch follows the mouse; the trap keeps its old aim until
      // OnMouseUp. A sway drag, by contrast, changes the oscillation at every move.
      const PlanPoint end = PointAtBearing(p.x, p.y, drag.bearing, drag.distance);
      list.Stroke(DrawSurface::kOverlay, Segment(p, end), SolidPen(kDragArgb));
      list.Stroke(DrawSurface::kOverlay, Circle(end, 0.4F), SolidPen(kDragArgb));
      CString bearing;
      // Bearings above 180 are shown as negative angles: 350 reads -10.0.
      bearing.Format(L"%.1f\u00b0", static_cast<double>(drag.bearing > 180.0F ? drag.bearing - 360.0F : drag.bearing));
      list.Text(DrawSurface::kOverlay, TrapLabel(bearing, PointAtBearing(p.x, p.y, drag.bearing, drag.distance / 2)));
      list.Text(DrawSurface::kOverlay, TrapLabel(TrapDistanceText(drag.distance, IsImperial()), end));
    } else if (m_zone == kZoneSwayLow || m_zone == kZoneSwayHigh) {
      CString sway;
      sway.Format(L"%0.1f\u00b0", static_cast<double>(std::fabs(m_oscillation)));
      list.Text(DrawSurface::kOverlay, TrapLabel(sway, {(p.x + m_aim.x) / 2, (p.y + m_aim.y) / 2}));
    }
  }
  const LayoutTarget* target = world != nullptr ? editable->GetSelection().GetCurrentTarget() : nullptr;
  if (target != nullptr && target->References(this)) {
    const PlanPoint a = GetAimHandle();
    const float left = a.x + Pixels(10);
    const float side = Pixels(20);
    list.FillAndStroke(DrawSurface::kOverlay,
                       Polygon({{left, a.y}, {left, a.y + side}, {left + side, a.y + side}, {left + side, a.y}}),
                       0xFFFFFFFF, SolidPen(kFrameArgb));
    DrawText slot;
    slot.text.Format(L"%d", target->TrapSlotOf(this));
    slot.at = {left, a.y + side};
    slot.offsetX = 5;
    slot.offsetY = 3;
    list.Text(DrawSurface::kOverlay, slot);
  }
}

void Trap::DrawPreviewAt(DrawList& list, PlanPoint at) const {
  // The aim is added to the given point, not to the trap's own position, so the preview can be
  // drawn where the trap does not stand yet.
  const PlanPoint end{at.x + m_aim.x, at.y + m_aim.y};
  list.Stroke(DrawSurface::kOverlay, Circle(at, 0.5F), SolidPen(kOrangeArgb));
  list.Stroke(DrawSurface::kOverlay, Segment(at, end), SolidPen(kOrangeArgb));
  list.Stroke(DrawSurface::kOverlay, Circle(end, 0.4F), SolidPen(kOrangeArgb));
}

void Trap::DrawDragOutline(DrawList& list, float dx, float dy) const {
  for (const ZoneFigure& f : m_drawing)
    if (f.zone >= kZoneBody && f.zone <= kZoneTrack)
      list.Stroke(DrawSurface::kWorld, Moved(f.figure, dx, dy), SolidPen(kDragArgb));
}

// ---- the window's messages -------------------------------------------------------------------

void Trap::OnWindowCreated() {
  BuildDrawingPath();
  // The inverse of the conversion in OnSliderValue; both must use the same lowest height, or the
  // thumb and the trap's height drift apart.
  m_slider.SetValue(SliderValueOf(GetZ(), kLowestGroundHeight));
}

void Trap::OnMoved(const float* dx, const float* dy) {
  if (!m_hit.empty()) FitWindowToPath();
  m_slider.OnMoved(dx, dy);
  // The slider shows itself for a selected owner; only the pop-up chosen last shows again.
  if (m_sideViewChosen) m_slider.Show(false);
  PlaceSideView();
}

// The zone left by the last HitTest picks the pop-up: the line or aim opens the side view with its
// pane, anything else the height slider with the other pane. Only one of the two pop-ups is wanted
// at a time, so each branch hides the other.
void Trap::OnSelectionChanged() {
  World* world = GetWorld();
  if (GetSelectionState() == 2 && world != nullptr) {
    const PlanPoint cursor = CursorPoint();
    if (m_zone == kZoneLine || m_zone == kZoneAim) {
      m_slider.Show(false);
      ShowSideViewAt(cursor.x, cursor.y, 0);
      ShowSideView(true);
      world->GetSideBar().ShowPane(kTrapPaneLaunchConfig);
    } else {
      m_sideViewChosen = false;
      m_slider.SetAnchor(cursor.x, cursor.y, 0);
      m_slider.Show(true);
      ShowSideView(false);
      world->GetSideBar().ShowPane(kTrapPaneLaunchPoint);
    }
  } else {
    m_slider.Show(false);
    ShowSideView(false);
  }
  // The track, the wedge and the sway handles depend on the selection state, so the figures are
  // rebuilt on selecting and on deselecting.
  BuildDrawingPath();
}

// The window may arrive after the panel was asked for: ShowSideView has remembered the wish and it
// is applied here. Null detaches the window.
void Trap::AttachSideView(TrapSideViewWindow* window) {
  m_sideView = window;
  if (m_sideView == nullptr) return;
  m_sideView->Refresh();
  PlaceSideView();
  // Comes after PlaceSideView, which can itself set m_sideViewShown for a selected trap.
  m_sideView->Show(m_sideViewShown);
}

// Placement 0 looks for a suitable spot near the point, 1 takes the point exactly as given, and
// another value keeps the earlier anchor. In each case the side view becomes the chosen pop-up.
void Trap::ShowSideViewAt(float x, float y, int placement) {
  m_sideViewChosen = true;
  const World* world = GetWorld();
  if (placement == 0 && world != nullptr) {
    // Without a window the panel's size is unknown: it opens at the point.
    const ClientPoint size = m_sideView != nullptr ? m_sideView->ClientSize() : ClientPoint{};
    const float w = world->PixelsToWorld(static_cast<float>(size.x));
    const float h = world->PixelsToWorld(static_cast<float>(size.y));
    m_sideViewAnchor = ChooseSideViewAnchor(x, y, w, h, GetDirection(), m_zone,
                                            [world](float px, float py) { return world->IsInView(px, py); });
  } else if (placement == 1) {
    m_sideViewAnchor = {x, y};
  }
  PlaceSideView();
}

// The anchor is kept in world coordinates and converted on each call, so the panel follows the
// view when this runs after a move. For a selected trap whose chosen pop-up is the side view it
// also shows the panel again.
void Trap::PlaceSideView() {
  World* world = GetWorld();
  if (world == nullptr) return;
  if (m_sideView != nullptr) m_sideView->MoveTo(world->WorldToClient(m_sideViewAnchor.x, m_sideViewAnchor.y));
  if (GetSelectionState() == 2 && m_sideViewChosen) {
    ShowSideView(true);
    world->GetView().InvalidateView();
  }
}

void Trap::ShowSideView(bool show) {
  m_sideViewShown = show;
  if (m_sideView != nullptr) m_sideView->Show(show);
}

void Trap::OnDragOffset(float dx, float dy) {
  WorldObject::OnDragOffset(dx, dy);
  World* world = GetWorld();
  if (world == nullptr) return;
  const auto drag = world->GetSelection().GetDragBearingDistance();
  // Up to 5 pixels counts as an unsteady click, and the pop-ups stay open.
  if (drag && drag->distance > Pixels(5)) {
    m_slider.Show(false);
    ShowSideView(false);
  }
}

// Reopens at the cursor the pop-up that OnDragOffset hid, provided this drag involved a single
// selected object. The aim and sway handles are missing here because their drags end in OnMouseUp.
void Trap::OnDragEnd() {
  WorldObject::OnDragEnd();
  World* world = GetWorld();
  if (world == nullptr || world->GetSelection().GetCount() != 1 || GetSelectionState() == 0) return;
  const PlanPoint cursor = CursorPoint();
  if (m_zone == kZoneBody) {
    ShowSideView(false);
    m_sideViewChosen = false;
    m_slider.SetAnchor(cursor.x, cursor.y, 0);
    m_slider.Show(true);
  } else if (m_zone == kZoneLine) {
    m_slider.Show(false);
    ShowSideViewAt(cursor.x, cursor.y, 0);
    ShowSideView(true);
  }
}

void Trap::OnMouseDown() {
  OnLButtonDown();
  World* world = GetWorld();
  if (world == nullptr) return;
  LayoutTarget* target = world->GetSelection().GetCurrentTarget();
  if (target != nullptr && target->References(this)) {
    if (m_zone == kZoneTargetBox) {
      target->SwapLaunchers();
      InvalidateView();
    } else if (world->GetSideBar().OpenPane() == kPaneTargetCreation) {
      world->GetSelection().Add(this, false);
    }
  }
  // Only the three handles start a drag of their own; a press on the body or line goes no further
  // here.
  if (m_zone != kZoneAim && m_zone != kZoneSwayLow && m_zone != kZoneSwayHigh) return;
  if (GetHost() == nullptr) return;
  TakeOverDrag();
  // m_dragStart marks a running handle drag: without it OnMouseMove does not follow the mouse and
  // OnMouseUp returns at once.
  m_dragStart = CursorPoint();
  UpdateDrag();
}

std::optional<BearingDistance> Trap::GetDragPolar() const { return m_dragPolar; }

// Turns the cursor into a bearing and distance from the trap. With Ctrl held the bearing stays
// fixed: locked at 30, a cursor at bearing 50 and 10 m gives 30 and 9.4 m, and one at bearing 200
// flips to 210 and 9.85 m.
void Trap::UpdateDrag() {
  const PlanPoint p = GetPosition2D();
  m_dragPoint = CursorPoint();
  BearingDistance polar = BearingAndDistance(p.x, p.y, m_dragPoint->x, m_dragPoint->y);
  const bool ctrl = GetWorld() != nullptr && GetWorld()->GetView().IsCtrlDown();
  if (!ctrl) {
    // Releasing Ctrl forgets the lock, so the next press locks whatever bearing the cursor has
    // then.
    m_lockedBearing.reset();
    m_dragPolar = polar;
    return;
  }
  if (!m_lockedBearing) m_lockedBearing = polar.bearing;
  const float locked = *m_lockedBearing;
  const float gap = TrapBearingGap(polar.bearing, locked);
  // Behind the trap the line flips; the distance is the drag point's projection onto it.
  const float bearing = gap > 90.0F ? OppositeBearing(locked) : locked;
  polar.distance = std::fabs(polar.distance * std::cos(TrapBearingGap(polar.bearing, bearing) * 3.14159265F / 180.0F));
  polar.bearing = bearing;
  m_dragPolar = polar;
}

void Trap::OnMouseMove() {
  World* world = GetWorld();
  if (GetHost() != nullptr && GetHost()->HasCapture() && m_dragStart) {
    UpdateDrag();
    m_slider.Show(false);
    ShowSideView(false);
    if ((m_zone == kZoneSwayLow || m_zone == kZoneSwayHigh) && m_dragPolar) {
      const float drag = m_dragPolar->bearing;
      // The angle from the direction to the dragged edge is half the spread, hence the doubling
      // below. Wrapping handles north: direction 10 and a low edge dragged to 350 give 20, so an
      // oscillation of 40.
      const float a = m_zone == kZoneSwayLow ? TrapWrap(GetDirection() - drag) : TrapWrap(drag - GetDirection());
      SetOscillation(2 * a, true);
      // Shows m_oscillation as it stands after SetOscillation, not the requested value, cut to
      // whole degrees.
      if (world != nullptr) world->GetSideBar().ShowChangingNumber(kControlDirection, static_cast<int>(m_oscillation));
      BuildDrawingPath();
    }
    if (world != nullptr) world->GetView().RedrawViewNow();
  } else if (GetSelectionState() == 0 && m_zone == kZoneBody) {
    InvalidateView();
  }
}

void Trap::PushSideViewUndo() {
  World* world = GetWorld();
  if (world == nullptr) return;
  auto record = std::make_unique<UndoRestoreRecord>();
  record->objects.push_back(world->GetObjectNumber(this));
  record->code = kTrapRestoreSideView;
  record->data = m_sideViewAnchor;
  world->PushUndoState(std::move(record));
}

void Trap::OnMouseUp() {
  if (GetHost() == nullptr || !GetHost()->HasCapture() || !m_dragStart) return;
  World* world = GetWorld();
  if (m_zone == kZoneAim && m_dragPolar && m_dragPoint) {
    const PlanPoint a = GetAimHandle();
    const BearingDistance moved = BearingAndDistance(a.x, a.y, m_dragPoint->x, m_dragPoint->y);
    // Measured from the old handle to the raw cursor, so a mere click on the handle leaves the aim
    // and the flight mode alone.
    if (moved.distance > Pixels(5)) {
      const PlanPoint p = GetPosition2D();
      // Uses the drag's polar value instead of the cursor point, so a bearing locked with Ctrl
      // also holds for the final aim.
      const PlanPoint q = PointAtBearing(p.x, p.y, m_dragPolar->bearing, m_dragPolar->distance);
      const TrapPoint aim{q.x, q.y, GetZ()};
      if (m_mode == kModeRabbit) {
        SetAimPoint(aim);
      } else {
        // Setting an aim by hand moves every mode but rabbit to kModeSpeedAngle; a rabbit keeps
        // its mode.
        SetFlightMode(kModeSpeedAngle, &aim);
      }
      // Runs before the undo state is pushed, so the flight already belongs to the new aim by
      // then.
      RecomputeFlight();
      if (world != nullptr) world->PushUndoState(nullptr);
    }
  } else if (m_zone == kZoneSwayLow || m_zone == kZoneSwayHigh) {
    // The oscillation was already applied during the drag; only the undo entry is left to do.
    PushSideViewUndo();
  }
  // The drag state is cleared before the mouse is released, so a message handled during the
  // release finds no drag running.
  m_dragStart.reset();
  m_dragPoint.reset();
  m_dragPolar.reset();
  m_lockedBearing.reset();
  GetHost()->ReleaseMouse();
  m_zone = kZoneNone;
  BuildDrawingPath();
  InvalidateView();
}

void Trap::OnMouseLeave() {
  m_zone = kZoneNone;
  InvalidateView();
}

// Runs for each slider step. The trap and the side bar follow at once, but the undo entry and the
// final value wait for complete, so one slide makes one undo step.
void Trap::OnSliderValue(int value, bool complete) {
  World* world = GetWorld();
  const PlanPoint p = GetPosition2D();
  // Must precede the text, which is made from the new GetZ.
  MoveTo(p.x, p.y, HeightOfSliderValue(value, kLowestGroundHeight));
  const CString text = HeightText(GetZ(), IsImperial());
  m_slider.SetTipText(text);
  if (world == nullptr) return;
  world->GetSideBar().ShowChangingValue(kControlHeight, text);
  world->GetSideBar().RebuildPreview();
  if (!complete) return;
  PushHeightUndo(m_slider);
  world->GetSideBar().ValueFinal(kControlHeight);
}

// Reopens the pane and pop-up that belonged to the undone step and hides the other pop-up. Records
// without a code are ignored.
void Trap::OnRestore(const UndoRestoreRecord& record) {
  World* world = GetWorld();
  if (world == nullptr || !record.code) return;
  if (*record.code == kRestoreHeightSlider) {
    world->GetSideBar().ShowPane(kTrapPaneLaunchPoint);
    m_sideViewChosen = false;
    ShowSideView(false);
    if (record.data) m_slider.SetAnchor(record.data->x, record.data->y, 1);
    m_slider.Show(true);
  } else if (*record.code == kTrapRestoreSideView) {
    world->GetSideBar().ShowPane(kTrapPaneLaunchConfig);
    m_slider.Show(false);
    if (record.data) {
      ShowSideViewAt(record.data->x, record.data->y, 1);
    } else {
      // Placement 2 ignores the zeros and leaves the panel at its present anchor.
      ShowSideViewAt(0, 0, 2);
    }
    ShowSideView(true);
  }
}

}  // namespace designer
