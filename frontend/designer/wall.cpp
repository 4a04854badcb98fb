/*
 * Keeps a wall as a centre, direction, length and thickness, and derives from these its two ends
 * and the plan figures that are painted, hit and dragged. ComputeEnds works out the ends and then
 * calls RebuildOutline, so it has to run after each change of position, direction or length.
 * HitTest stores the part under the cursor, which the mouse handlers read to choose the kind of
 * drag. An end drag collects its result in m_result and changes the wall at the release, while a
 * thickness drag changes it at once. Values go to the side bar as changing ones during a drag and
 * as final ones at its end.
 */
#include "designer/wall.h"

#include <algorithm>
#include <cmath>

#include "designer/designer_messages.h"
#include "designer/layout_line.h"
#include "designer/world.h"

namespace designer {

namespace {

// The number of values GetLayoutLine writes; the text is the one at index 7.
constexpr int kWallPieces = 11;
// These limits apply to dragging a side triangle only. A thickness read from a layout line is
// taken as it stands.
constexpr float kThinnest = 1.0F;
constexpr float kThickest = 5.0F;

PlanFigure WallSquare(PlanPoint c, float half) {
  return Polygon(
      {{c.x - half, c.y - half}, {c.x - half, c.y + half}, {c.x + half, c.y + half}, {c.x + half, c.y - half}});
}

CString WallNumber(float value) {
  CString text;
  text.Format(L"%.2f", static_cast<double>(value));
  return text;
}

}  // namespace

float TextSizeScale(int code) {
  switch (code) {
    case 1:
      return 0.75F;
    case 2:
      return 1.0F;
    case 3:
      return 1.5F;
    default:
      return 0.0F;
  }
}

// Comparing floats exactly is enough here, because 0.75, 1.0 and 1.5 have exact binary values. Two
// equal sizes of 1.5 give 3; 1.0 with 1.5 gives 0.
int TextSizeCode(float a, float b) {
  if (a != b) return 0;
  for (int code = 1; code <= 3; ++code)
    if (a == TextSizeScale(code)) return code;
  return 0;
}

// The name is taken by value, so removing the quotes leaves the caller's string alone.
float TextSizeFromName(CString name) {
  name.Remove(L'"');
  if (name == L"Small") return TextSizeScale(1);
  if (name == L"Medium") return TextSizeScale(2);
  if (name == L"Large") return TextSizeScale(3);
  return 0.0F;
}

// (ux, uy) is the unit vector at right angles to the segment, and each end is shifted by half the
// thickness both ways along it. From (0,0) to (0,10) with thickness 2, ux is 1 and uy 0, so the
// corners are (-1,0), (-1,10), (1,10) and (1,0).
PlanFigure Band(PlanPoint a, PlanPoint b, float thickness) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float length = std::hypot(dx, dy);
  // Across the segment; a segment of no length has no direction, so it is taken along y.
  const float ux = length > 0 ? dy / length : 1.0F;
  const float uy = length > 0 ? -dx / length : 0.0F;
  const float h = thickness / 2;
  return Polygon({{a.x - ux * h, a.y - uy * h},
                  {b.x - ux * h, b.y - uy * h},
                  {b.x + ux * h, b.y + uy * h},
                  {a.x + ux * h, a.y + uy * h}});
}

Wall::Wall()
    : WorldObject(kKindWall),
      m_length(20),
      m_thickness(1),
      m_height(3),
      m_sizeCode(2),
      m_sizeB(1),
      m_sizeA(1),
      m_letterValue(0.2F) {
  ComputeEnds();
  SetValid(true);
}

// With more than 11 pieces the constructor leaves before SetValid(true), with the wall's own
// values still 0. Fewer pieces are accepted.
Wall::Wall(const CString& rest) : WorldObject(kKindWall) {
  const std::vector<CString> pieces = QuotedPieces(rest);
  if (static_cast<int>(pieces.size()) > kWallPieces) return;
  float v[kWallPieces] = {};
  for (size_t i = 0; i < pieces.size(); ++i) {
    // The text takes piece 7, so v[7] stays unused and the later numbers keep their own index.
    if (i == 7) {
      m_text = pieces[i];
      m_text.Remove(L'"');
    } else {
      v[i] = ReadDecimal(pieces[i]);
    }
  }
  SetPosition(v[0], v[1], v[2]);
  // Without a fourth piece the base class's direction is kept instead of converting a 0 that was
  // never given.
  if (pieces.size() > 3) SetDirection(FromLayoutAngle(v[3]));
  m_length = v[4];
  m_thickness = v[5];
  m_height = v[6];
  m_sizeA = v[8];
  m_letterValue = v[9];
  m_sizeB = v[10];
  // The code is derived, but both sizes are kept as read, so a pair that matches no code is still
  // written back by GetLayoutLine.
  m_sizeCode = TextSizeCode(m_sizeA, m_sizeB);
  ComputeEnds();
  SetValid(true);
}

std::unique_ptr<WorldObject> Wall::Make(const CString& rest) { return std::make_unique<Wall>(rest); }

// The order must match the indices the constructor reads, and the direction is turned back into
// the layout's angle. Numbers are cut to two decimals, so a length of 12.345 does not survive
// saving and loading exactly.
CString Wall::GetLayoutLine() const {
  const PlanPoint p = GetPosition2D();
  CString line;
  line.Format(L"Wall %.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,\"%ls\",%.2f,%.2f,%.2f\r\n", static_cast<double>(p.x),
              static_cast<double>(p.y), static_cast<double>(GetZ()), static_cast<double>(ToLayoutAngle(GetDirection())),
              static_cast<double>(m_length), static_cast<double>(m_thickness), static_cast<double>(m_height),
              m_text.GetString(), static_cast<double>(m_sizeA), static_cast<double>(m_letterValue),
              static_cast<double>(m_sizeB));
  return line;
}

// A double quote inside the text would end the quoted piece of the layout line too early. No undo
// step is made here; that waits until the edit loses the focus.
void Wall::SetText(const CString& typed) {
  m_text = typed;
  m_text.Replace(L"\"", L"''");
  if (GetWorld() != nullptr) GetWorld()->GetSideBar().RebuildPreview();
}

// Both sizes are set alike, so TextSizeCode finds the same code when the line is read again. A
// code outside 1 to 3 makes both 0.
void Wall::SetTextSize(int code) {
  m_sizeCode = code;
  m_sizeA = TextSizeScale(code);
  m_sizeB = m_sizeA;
}

void Wall::ChooseTextSize(int code) {
  SetTextSize(code);
  PushUndoIfChanged();
  if (GetWorld() != nullptr) GetWorld()->GetSideBar().RebuildPreview();
}

CString Wall::LengthValueText() const { return LengthText(m_length, IsImperial()); }
CString Wall::ThicknessValueText() const { return ThicknessText(m_thickness, IsImperial()); }
CString Wall::HeightValueText() const { return HeightText(m_height, IsImperial()); }

// The first end lies against the direction and the second along it, each half a length from the
// centre: 10 away for a length of 20.
void Wall::ComputeEnds() {
  m_centre = GetPosition2D();
  m_first = PointAtBearing(m_centre.x, m_centre.y, OppositeBearing(GetDirection()), m_length / 2);
  m_second = PointAtBearing(m_centre.x, m_centre.y, GetDirection(), m_length / 2);
  RebuildOutline();
}

// The order of the figures is fixed, since HitTest answers with index + 1: 1 is the band, 2 the
// first end, 3 the second end, 4 and 5 the side triangles. Paint and the mouse handlers rely on
// it, so a new figure belongs at the end.
void Wall::RebuildOutline() {
  m_outline.clear();
  m_outline.push_back(Band(m_first, m_second, m_thickness));
  m_outline.push_back(Circle(m_first, 0.5F));
  m_outline.push_back(Circle(m_second, 0.5F));
  if (GetSelectionState() == 2 && m_length > 0) {
    // In the wall's frame: across to the right of the direction, then along it.
    const float h = Pixels(5) + m_thickness / 2;
    const float t = Pixels(10);
    const float e = Pixels(5);
    const PlanPoint c = m_centre;
    m_outline.push_back(
        Rotated(Polygon({{c.x + h, c.y - e}, {c.x + h + t, c.y}, {c.x + h, c.y + e}}), c, GetDirection()));
    m_outline.push_back(
        Rotated(Polygon({{c.x - h, c.y - e}, {c.x - h - t, c.y}, {c.x - h, c.y + e}}), c, GetDirection()));
  }
  // The outline may have grown or shrunk, so the window over it and the slider have to be placed
  // again.
  OnMoved(nullptr, nullptr);
}

// The base class stores the position first, because ComputeEnds reads the centre back from it.
void Wall::MoveTo(float x, float y, float z) {
  WorldObject::MoveTo(x, y, z);
  ComputeEnds();
}

// The loop does not stop at the first match, so the last figure wins. An end's handle overlaps the
// band, and a point in both gives 2 or 3, not 1. The part is remembered for the mouse handlers
// even though the method is const, hence the mutable field.
int Wall::HitTest(PlanPoint point) const {
  m_hitPart = 0;
  const float tolerance = Pixels(8) / 2;
  for (size_t i = 0; i < m_outline.size(); ++i)
    if (IsInsideOrOnOutline(m_outline[i], point, tolerance)) m_hitPart = static_cast<int>(i) + 1;
  return m_hitPart > 0 ? 1 : -1;
}

void Wall::Paint(DrawList& list) const {
  for (size_t i = 0; i < m_outline.size() && i < 5; ++i) {
    if (i == 0) {
      list.FillAndStroke(DrawSurface::kWorld, m_outline[i], kBandArgb, SolidPen(kBandPenArgb));
    } else {
      list.FillAndStroke(DrawSurface::kWorld, m_outline[i], kHandleArgb, SolidPen(kHandlePenArgb));
    }
  }
  if (GetSelectionState() >= 2) {
    // The handle's radius of 0.5 plus 2 pixels, so the square stays just outside the circle at any
    // zoom.
    const float half = Pixels(2) + 0.5F;
    list.Stroke(DrawSurface::kWorld, WallSquare(m_first, half), SolidPen(0xFF000000));
    list.Stroke(DrawSurface::kWorld, WallSquare(m_second, half), SolidPen(0xFF000000));
  }
}

// The ends are worked out around the given point with local variables, so the wall's own centre
// and ends stay unchanged.
void Wall::DrawPreviewAt(DrawList& list, PlanPoint at) const {
  const PlanPoint a = PointAtBearing(at.x, at.y, OppositeBearing(GetDirection()), m_length / 2);
  const PlanPoint b = PointAtBearing(at.x, at.y, GetDirection(), m_length / 2);
  list.Stroke(DrawSurface::kOverlay, Band(a, b, m_thickness), SolidPen(kHandlePenArgb));
}

void Wall::DrawDragOutline(DrawList& list, float dx, float dy) const {
  for (const PlanFigure& figure : m_outline)
    list.Stroke(DrawSurface::kOverlay, Moved(figure, dx, dy), SolidPen(kDragPenArgb));
}

void Wall::OnWindowCreated() {
  RebuildOutline();
  // The slider counts five steps to one unit of height: 3 becomes 15. The cast drops fractions, so
  // 2.5 becomes 12, which OnSliderValue would read as 2.4.
  m_slider.SetValue(static_cast<int>(m_height * 5));
}

void Wall::OnMoved(const float* dx, const float* dy) {
  PlaceWindowOver(FiguresBounds(m_outline), 10, false);
  m_slider.OnMoved(dx, dy);
}

// The outline is rebuilt in both cases because the side triangles exist only in selection state 2.
void Wall::OnSelectionChanged() {
  if (GetSelectionState() == 2 && GetWorld() != nullptr) {
    GetWorld()->GetSideBar().ShowPane(kPaneWall);
    const PlanPoint cursor = CursorPoint();
    m_slider.SetAnchor(cursor.x, cursor.y, 0);
    m_slider.Show(true);
  } else {
    m_slider.Show(false);
  }
  RebuildOutline();
}

void Wall::OnDragOffset(float dx, float dy) {
  WorldObject::OnDragOffset(dx, dy);
  if (GetWorld() == nullptr) return;
  const auto drag = GetWorld()->GetSelection().GetDragBearingDistance();
  // Up to 5 pixels the slider stays, so a click with a slight movement does not hide it.
  if (drag && drag->distance > Pixels(5)) m_slider.Show(false);
}

void Wall::OnDragEnd() {
  if (GetSelectionState() != 2) return;
  const PlanPoint cursor = CursorPoint();
  m_slider.SetAnchor(cursor.x, cursor.y, 0);
  m_slider.Show(true);
}

// Parts 0 and 1, nothing and the band, leave the press to the selection's drag.
void Wall::OnMouseDown() {
  OnLButtonDown();
  World* world = GetWorld();
  if (world == nullptr || GetHost() == nullptr || m_hitPart < 2) return;
  // Ctrl is read once, at the press; pressing or releasing it later does not change the drag. Mode
  // 1 moves one end, mode 2 turns and stretches about the centre.
  if (m_hitPart <= 3) m_dragMode = world->GetView().IsCtrlDown() ? 2 : 1;
  // An end or a side triangle: the wall's own drag instead of the selection's.
  TakeOverDrag();
  m_pressPoint = CursorPoint();
  m_currentPoint = m_pressPoint;
}

void Wall::SendValue(int control, const CString& text) const {
  if (GetWorld() != nullptr) GetWorld()->GetSideBar().ShowChangingValue(control, text);
}

void Wall::OnMouseMove() {
  if (GetHost() == nullptr || !GetHost()->HasCapture() || !m_pressPoint) return;
  m_slider.Show(false);
  const PlanPoint p = CursorPoint();
  m_currentPoint = p;
  if (m_hitPart == 2 || m_hitPart == 3) {
    EndDrag r;
    if (m_dragMode == 2) {
      // The bearing runs from the cursor to the centre, so the opposite end lies at the same
      // bearing and distance beyond the centre. A cursor 6 away from the centre gives a length of
      // 12. The direction must run from first to second end, so it is this bearing for part 2 and
      // its opposite for part 3.
      const BearingDistance bd = BearingAndDistance(p.x, p.y, m_centre.x, m_centre.y);
      r.centre = m_centre;
      r.length = 2 * bd.distance;
      if (m_hitPart == 2) {
        r.first = p;
        r.second = PointAtBearing(m_centre.x, m_centre.y, bd.bearing, bd.distance);
        r.direction = bd.bearing;
      } else {
        r.second = p;
        r.first = PointAtBearing(m_centre.x, m_centre.y, bd.bearing, bd.distance);
        r.direction = OppositeBearing(bd.bearing);
      }
    } else {
      // The end not held stays in place, and the centre moves to the middle between both. That is
      // why only this mode sends x and y.
      r.first = m_hitPart == 2 ? p : m_first;
      r.second = m_hitPart == 2 ? m_second : p;
      const BearingDistance bd = BearingAndDistance(r.first.x, r.first.y, r.second.x, r.second.y);
      r.centre = PointAtBearing(r.first.x, r.first.y, bd.bearing, bd.distance / 2);
      r.direction = bd.bearing;
      r.length = bd.distance;
      SendValue(kControlX, WallNumber(r.centre.x));
      SendValue(kControlY, WallNumber(r.centre.y));
    }
    SendValue(kControlDirection, WallNumber(r.direction));
    SendValue(kControlLength, LengthText(r.length, IsImperial()));
    // Only the result is stored; the wall keeps its old shape until OnMouseUp, and the preview
    // goes to the overlay.
    m_result = r;
    DrawList preview;
    const DrawPen pen = SolidPen(kDragPenArgb);
    preview.Stroke(DrawSurface::kOverlay, Segment(r.first, r.second), pen);
    preview.Stroke(DrawSurface::kOverlay, Circle(r.first, Pixels(10) / 2), pen);
    preview.Stroke(DrawSurface::kOverlay, Circle(r.second, Pixels(10) / 2), pen);
    GetHost()->DrawNow(preview);
    InvalidateView();
  } else if (m_hitPart == 4 || m_hitPart == 5) {
    // The distance is measured across the wall and doubled, because both sides move together. A
    // cursor 1.5 off the centre line gives 3, one at 4 gives 8 and is held to 5, and one at 0.2
    // ends at 1.
    const float across = DistanceAlongBearingLine(m_centre.x, m_centre.y, AddAngle(GetDirection(), 90), p.x, p.y);
    m_thickness = std::clamp(2 * std::fabs(across), kThinnest, kThickest);
    ComputeEnds();
    RebuildOutline();
    InvalidateView();
    SendValue(kControlThickness, ThicknessValueText());
  }
}

// Sent after each end drag, even one too short to count, so the side bar drops the values of the
// preview and shows those the wall really has.
void Wall::SendEndValues() const {
  SendValue(kControlX, WallNumber(GetPosition2D().x));
  SendValue(kControlY, WallNumber(GetPosition2D().y));
  SendValue(kControlDirection, WallNumber(GetDirection()));
  SendValue(kControlLength, LengthValueText());
  if (GetWorld() == nullptr) return;
  for (int control : {kControlX, kControlY, kControlDirection, kControlLength})
    GetWorld()->GetSideBar().ValueFinal(control);
}

void Wall::OnMouseUp() {
  if (GetHost() == nullptr || !GetHost()->HasCapture()) return;
  World* world = GetWorld();
  if (m_hitPart == 2 || m_hitPart == 3) {
    // An end moved by 5 pixels or less counts as a click, and its result is thrown away.
    const bool moved =
        m_pressPoint && m_currentPoint &&
        !IsWithinDistance(m_pressPoint->x, m_pressPoint->y, m_currentPoint->x, m_currentPoint->y, Pixels(5));
    if (moved && m_result) {
      const EndDrag r = *m_result;
      m_result.reset();
      SetDirection(r.direction);
      // A length below 1 collapses to 0, which also removes the side triangles. Direction and
      // length must be set before MoveTo, which computes the ends from them.
      m_length = r.length < 1.0F ? 0.0F : r.length;
      // The wall keeps its base height.
      MoveTo(r.centre.x, r.centre.y, GetZ());
      if (world != nullptr) world->PushUndoState(nullptr);
    }
    SendEndValues();
  } else if (m_hitPart == 4 || m_hitPart == 5) {
    // The thickness was already applied during the move, so only the undo step and the final value
    // remain.
    if (world != nullptr) world->PushUndoState(nullptr);
    SendValue(kControlThickness, ThicknessValueText());
    if (world != nullptr) world->GetSideBar().ValueFinal(kControlThickness);
  }
  GetHost()->ReleaseMouse();
  m_pressPoint.reset();
  m_currentPoint.reset();
  m_result.reset();
  m_dragMode = 0;
  InvalidateView();
  if (world != nullptr) world->GetSideBar().RebuildPreview();
}

// Called for each slider step, with complete set at the last one. The height follows at once (15
// gives 3.0), but the undo step and the final value wait for the end, so one slide makes one undo
// step.
void Wall::OnSliderValue(int value, bool complete) {
  m_height = static_cast<float>(static_cast<unsigned>(value)) / 5;
  const CString text = HeightValueText();
  m_slider.SetTipText(text);
  SendValue(kControlHeight, text);
  if (GetWorld() != nullptr) GetWorld()->GetSideBar().RebuildPreview();
  if (!complete) return;
  PushHeightUndo(m_slider);
  if (GetWorld() != nullptr) GetWorld()->GetSideBar().ValueFinal(kControlHeight);
}

// Other restore codes are ignored. Without a stored position the slider is shown where it was last
// anchored.
void Wall::OnRestore(const UndoRestoreRecord& record) {
  if (record.code != kRestoreHeightSlider) return;
  if (record.data) m_slider.SetAnchor(record.data->x, record.data->y, 1);
  m_slider.Show(true);
}

}  // namespace designer
