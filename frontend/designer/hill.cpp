/*
 * Reads, writes, draws and edits an elliptical hill on the plan. Position, direction, length and
 * width are the source of the cached outline and of two sets of handles, one drawn and one for
 * hits, so RebuildPaths has to follow a change to them and come before OnMoved, which places the
 * window by those paths. A handle drag runs from OnMouseDown, which records the starting sizes,
 * through OnMouseMove, which computes new ones from that start, to OnMouseUp, which makes it an
 * undo step. The height changes through the slider alone.
 */
#include "designer/hill.h"

#include <algorithm>
#include <cmath>

#include "designer/designer_messages.h"
#include "designer/layout_line.h"
#include "designer/world.h"

namespace designer {

namespace {

// In the line's order: x, y, z, angle, length, width, height.
constexpr int kHillPieces = 7;
constexpr float kSmallestHill = 1.0F;

// The pieces of a text at commas, trimmed, two commas in a row counting as one.
std::vector<CString> HillPieces(const CString& rest) {
  std::vector<CString> pieces;
  // Dropping empty pieces moves the later values forward: "1,,3" gives x 1 and y 3, so a blank
  // can't stand for a value left out.
  for (const CString& piece : TrimmedPieces(rest))
    if (!piece.IsEmpty()) pieces.push_back(piece);
  return pieces;
}

}  // namespace

Hill::Hill() : WorldObject(kKindHill), m_length(20), m_width(5), m_height(5) {
  RebuildPaths();
  SetValid(true);
}

Hill::Hill(const CString& rest) : WorldObject(kKindHill) {
  const std::vector<CString> pieces = HillPieces(rest);
  // Too many pieces leave the constructor before SetValid(true); too few are accepted.
  if (static_cast<int>(pieces.size()) > kHillPieces) return;
  float v[kHillPieces] = {};
  for (size_t i = 0; i < pieces.size(); ++i) v[i] = ReadDecimal(pieces[i]);
  SetPosition(v[0], v[1], v[2]);
  // A missing angle is not converted: the bearing stays 0.
  if (pieces.size() > 3) SetDirection(FromLayoutAngle(v[3]));
  m_length = v[4];
  m_width = v[5];
  m_height = v[6];
  RebuildPaths();
  SetValid(true);
}

std::unique_ptr<WorldObject> Hill::Make(const CString& rest) { return std::make_unique<Hill>(rest); }

CString Hill::GetLayoutLine() const {
  // Same order as the constructor reads, with the bearing turned back into the layout's angle. Two
  // decimals are kept, so finer differences are lost on saving.
  const PlanPoint p = GetPosition2D();
  CString line;
  line.Format(L"Hill %.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f \r\n", static_cast<double>(p.x), static_cast<double>(p.y),
              static_cast<double>(GetZ()), static_cast<double>(ToLayoutAngle(GetDirection())),
              static_cast<double>(m_length), static_cast<double>(m_width), static_cast<double>(m_height));
  return line;
}

// The order of the circles is their numbering: HandleCentre and OnMouseDown count closed figures
// from 1, and OnMouseMove picks the sides to resize by that number. The segments between them are
// open and not counted. For a hill 5 m wide and 20 m long, w is 2.5 and l is 10, so handle 1 is
// centred 2.5 m left of and 10 m ahead of the centre.
std::vector<PlanFigure> Hill::Handles(float circlePixels, float stemPixels) const {
  const PlanPoint c = GetPosition2D();
  const float d = Pixels(circlePixels);
  const float s = Pixels(stemPixels);
  const float r = d / 2;
  const float w = m_width / 2;
  const float l = m_length / 2;
  // In the hill's frame: u across (x), v along the length (y), about the centre.
  const auto at = [c](float u, float v) { return PlanPoint{c.x + u, c.y + v}; };
  std::vector<PlanFigure> figures = {
      Circle(at(-w, l), r),                         // 1
      Segment(at(-w + r, l), at(-r, l)),            //
      Circle(at(0, l), r),                          // 2
      Segment(at(0, l), at(0, l + s)),              //
      Circle(at(0, l + s + r), r),                  // 3, the knob
      Segment(at(r, l - r), at(w - r, l - r)),      //
      Circle(at(w, l - r), r),                      // 4
      Segment(at(w, l - d), at(w, 0)),              //
      Circle(at(w, -r), r),                         // 5
      Segment(at(w, -d), at(w, -l)),                //
      Circle(at(w, -l - r), r),                     // 6
      Segment(at(w - r, -l - r), at(r, -l - r)),    //
      Circle(at(0, -l - r), r),                     // 7
      Segment(at(-r, -l - r), at(-w + r, -l - r)),  //
      Circle(at(-w, -l - r), r),                    // 8
      Segment(at(-w, -l), at(-w, -d)),              //
      Circle(at(-w, -r), r),                        // 9
      Segment(at(-w, 0), at(-w, l - d)),
  };
  // The figures above are laid out for bearing 0; turning them about the centre brings them onto
  // the hill.
  for (PlanFigure& figure : figures) figure = Rotated(figure, c, GetDirection());
  return figures;
}

// A number without a circle gives the hill's own position.
PlanPoint Hill::HandleCentre(int handle, bool drawn) const {
  int n = 0;
  for (const PlanFigure& figure : drawn ? m_drawnHandles : m_hitHandles) {
    if (!figure.closed || ++n != handle) continue;
    const PlanRect b = FigureBounds(figure);
    return {b.left + b.width / 2, b.top + b.height / 2};
  }
  return GetPosition2D();
}

void Hill::RebuildPaths() {
  m_outline.clear();
  m_outline.push_back(Rotated(Ellipse(GetPosition2D(), m_width / 2, m_length / 2), GetPosition2D(), GetDirection()));
  // The hit circles are larger than the drawn ones, and their stem is shorter to match: the drawn
  // knob spans 10 to 18 pixels beyond the hill's end, its hit circle 2 to 20, so the whole knob
  // can be grabbed.
  m_drawnHandles = Handles(8, 10);
  m_hitHandles = Handles(18, 2);
}

void Hill::MoveTo(float x, float y, float z) {
  // No deltas: the slider keeps its anchor until the next group-drag end or selection.
  SetPosition(x, y, z);
  RebuildPaths();
  OnMoved(nullptr, nullptr);
}

int Hill::HitTest(PlanPoint point) const {
  const float tolerance = Pixels(5) / 2;
  for (const PlanFigure& figure : m_outline)
    if (IsInsideOrOnOutline(figure, point, tolerance)) return 1;
  // The handles reach beyond the ellipse but are there only while the hill is the selection;
  // otherwise a point on them has to miss.
  if (GetSelectionState() != 2) return -1;
  for (const PlanFigure& figure : m_hitHandles)
    if (IsInsideOrOnOutline(figure, point, tolerance)) return 1;
  return -1;
}

void Hill::Paint(DrawList& list) const {
  for (const PlanFigure& figure : m_outline) list.Fill(DrawSurface::kWorld, figure, kHillArgb);
  if (GetSelectionState() < 2) return;
  for (const PlanFigure& figure : m_drawnHandles) {
    if (figure.closed) {
      list.FillAndStroke(DrawSurface::kWorld, figure, kHandleArgb, SolidPen(kHandlePenArgb));
    } else {
      list.Stroke(DrawSurface::kWorld, figure, DashedPen(0xFF000000, 1, 5));
    }
  }
}

void Hill::DrawPreviewAt(DrawList& list, PlanPoint at) const {
  list.Stroke(DrawSurface::kOverlay, Rotated(Ellipse(at, m_width / 2, m_length / 2), at, GetDirection()),
              SolidPen(kHillArgb));
}

void Hill::DrawDragOutline(DrawList& list, float dx, float dy) const {
  for (const PlanFigure& figure : m_outline) list.Fill(DrawSurface::kOverlay, Moved(figure, dx, dy), kDragArgb);
}

void Hill::OnWindowCreated() {
  RebuildPaths();
  OnMoved(nullptr, nullptr);
  // Quarter metres: 5 m gives 20, and OnSliderValue turns 20 back into 5 m. A height of 5.3 m sets
  // the slider to 21, while m_height keeps 5.3.
  m_slider.SetValue(static_cast<int>(m_height * 4));
}

void Hill::OnMoved(const float* dx, const float* dy) {
  // As the selection the window has to cover the hit handles too, not just the ellipse.
  const PlanRect box = FiguresBounds(GetSelectionState() == 2 ? m_hitHandles : m_outline);
  PlaceWindowOver(box, 5, true);
  m_slider.OnMoved(dx, dy);
}

void Hill::OnSelectionChanged() {
  // The box depends on the selection state, so the window is placed anew first. The slider's own
  // OnMoved can show it but not hide it, hence the Show call after it.
  OnMoved(nullptr, nullptr);
  m_slider.Show(GetSelectionState() == 2);
}

void Hill::OnDragEnd() {
  const PlanPoint cursor = CursorPoint();
  m_slider.SetAnchor(cursor.x, cursor.y, 0);
}

void Hill::OnMouseDown() {
  OnLButtonDown();
  World* world = GetWorld();
  if (world == nullptr) return;
  const PlanPoint cursor = CursorPoint();
  if (GetSelectionState() == 2) {
    world->GetSideBar().ShowPane(kPaneNone);
    m_slider.SetAnchor(cursor.x, cursor.y, 0);
    m_slider.Show(true);
  }
  m_activeHandle = 0;
  // Inside the circle itself: the hit circles of the knob and of handle 2 nearly touch.
  int n = 0;
  // The first circle holding the cursor wins, so where two overlap the lower number is taken.
  for (const PlanFigure& figure : m_hitHandles) {
    if (!figure.closed) continue;
    ++n;
    if (!IsInsideOrOnOutline(figure, cursor, 0)) continue;
    m_activeHandle = n;
    const PlanPoint p = GetPosition2D();
    m_dragStart = DragStart{p.x, p.y, m_width, m_length, cursor};
    m_dragPoint = cursor;
    TakeOverDrag();
    return;
  }
}

// Example: a hill 5 m wide at x 0, bearing 0, grabbed at x -2.5. A lies at x 0; a cursor at x -4
// is 4 m along, giving a width of 8. Movement at right angles to that line has no effect, and past
// the axis the size grows again.
float Hill::ResizedFrom(float startSize, float sideAngle) const {
  // A is on the hill's axis, across from the grabbed side: the size is twice the cursor's
  // distance from it along the line to where the handle was grabbed, without sign.
  if (!m_dragStart || !m_dragPoint) return startSize;
  const PlanPoint start = m_dragStart->point;
  const PlanPoint a = PointAtBearing(start.x, start.y, sideAngle, startSize / 2);
  const float lx = start.x - a.x;
  const float ly = start.y - a.y;
  const float norm = std::hypot(lx, ly);
  // A starting size of 0, as from a line without sizes, puts A on the grabbed point and leaves no
  // line to measure along.
  if (norm <= 0) return kSmallestHill;
  const float along = ((m_dragPoint->x - a.x) * lx + (m_dragPoint->y - a.y) * ly) / norm;
  return std::max(kSmallestHill, 2 * std::fabs(along));
}

void Hill::OnMouseMove() {
  if (GetHost() == nullptr || !GetHost()->HasCapture() || !m_dragStart) return;
  m_dragPoint = CursorPoint();
  const int h = m_activeHandle;
  const float bearing = GetDirection();
  if (h == kKnob) {
    const PlanPoint c = GetPosition2D();
    SetDirection(BearingAndDistance(c.x, c.y, m_dragPoint->x, m_dragPoint->y).bearing);
  } else {
    // Handles 2 and 7 sit in the middle of the ends and change the length alone, 5 and 9 in the
    // middle of the sides and change the width alone; the corners change both.
    if (h != 2 && h != 7) {
      const float across = AddAngle(bearing, 90);
      const bool fromLeft = h == 1 || h == 8 || h == 9;
      m_width = ResizedFrom(m_dragStart->width, fromLeft ? across : OppositeBearing(across));
    }
    if (h != 5 && h != 9) {
      const bool fromFront = h == 1 || h == 2 || h == 4;
      m_length = ResizedFrom(m_dragStart->length, fromFront ? OppositeBearing(bearing) : bearing);
    }
  }
  RebuildPaths();
  OnMoved(nullptr, nullptr);
  InvalidateView();
}

void Hill::OnMouseUp() {
  if (GetHost() == nullptr || !GetHost()->HasCapture()) return;
  GetHost()->ReleaseMouse();
  m_dragStart.reset();
  m_dragPoint.reset();
  m_activeHandle = 0;
  // A handle drag is one undo step, so that the next undo does not drop it.
  PushUndoIfChanged();
  if (GetWorld() != nullptr) GetWorld()->GetSideBar().RebuildPreview();
  InvalidateView();
}

void Hill::OnSliderValue(int value, bool complete) {
  // Applied at each report, so the preview follows the slider, but only a complete change becomes
  // an undo step. The plan's paths don't depend on the height and need no rebuilding.
  m_height = static_cast<float>(value) * 0.25F;
  m_slider.SetTipText(HeightText(m_height, IsImperial()));
  if (complete) PushHeightUndo(m_slider);
  if (GetWorld() != nullptr) GetWorld()->GetSideBar().RebuildPreview();
}

void Hill::OnRestore(const UndoRestoreRecord& record) {
  if (record.code != kRestoreHeightSlider) return;
  // Mode 1 takes the recorded point as it is; mode 0 would shift it by five pixels.
  if (record.data) m_slider.SetAnchor(record.data->x, record.data->y, 1);
  m_slider.Show(true);
}

}  // namespace designer
