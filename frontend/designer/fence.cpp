/*
 * Keeps a fence as centre, direction and length, and derives its ends, outline and window
 * placement from them. A change to any of the three needs RebuildOutline afterwards, or drawing
 * and hit testing use the old shape. HitTest records which outline part lies under the cursor, and
 * the mouse handlers and Paint read that part: a press on an end post starts a drag, moves update
 * only the drag points, and the release turns them into a new direction, length and centre.
 */
#include "designer/fence.h"

#include <cmath>

#include "designer/designer_messages.h"
#include "designer/layout_line.h"
#include "designer/world.h"

namespace designer {

namespace {

constexpr int kFencePieces = 5;
// Hit parts are outline indices plus one: posts are 1, 3 and 5, rails 2 and 4, so the order in
// RebuildOutline must match.
constexpr int kFirstPost = 1;
constexpr int kLastPost = 5;

}  // namespace

Fence::Fence() : WorldObject(kKindFence), m_length(50) {
  RebuildOutline();
  SetValid(true);
}

Fence::Fence(const CString& rest) : WorldObject(kKindFence) {
  const std::vector<CString> pieces = TrimmedPieces(rest);
  // Also keeps the loop below within v; a longer line leaves before the position, the length and
  // SetValid.
  if (static_cast<int>(pieces.size()) > kFencePieces) return;
  float v[kFencePieces] = {};
  for (size_t i = 0; i < pieces.size(); ++i) v[i] = ReadDecimal(pieces[i]);
  SetPosition(v[0], v[1], v[2]);
  // Without a given angle the direction stays as the base class set it, instead of converting a 0.
  if (pieces.size() > 3) SetDirection(FromLayoutAngle(v[3]));
  m_length = v[4];
  RebuildOutline();
  SetValid(true);
}

std::unique_ptr<WorldObject> Fence::Make(const CString& rest) { return std::make_unique<Fence>(rest); }

PlanPoint Fence::GetFirstEnd() const {
  const PlanPoint c = GetPosition2D();
  return PointAtBearing(c.x, c.y, OppositeBearing(GetDirection()), m_length / 2);
}

PlanPoint Fence::GetSecondEnd() const {
  const PlanPoint c = GetPosition2D();
  return PointAtBearing(c.x, c.y, GetDirection(), m_length / 2);
}

CString Fence::GetLayoutLine() const {
  const PlanPoint p = GetPosition2D();
  CString line;
  // The same five values in the order the constructor reads them, with the direction converted
  // back to the layout's angle.
  line.Format(L"Fence %.2f,%.2f,%.2f,%.2f,%.2f \r\n", static_cast<double>(p.x), static_cast<double>(p.y),
              static_cast<double>(GetZ()), static_cast<double>(ToLayoutAngle(GetDirection())),
              static_cast<double>(m_length));
  return line;
}

void Fence::RebuildOutline() {
  const PlanPoint a = GetFirstEnd();
  const PlanPoint c = GetPosition2D();
  const PlanPoint b = GetSecondEnd();
  const float d = GetDirection();
  // A fence shorter than 2 m draws its rails backwards, over the posts.
  const float r = m_length / 2 - 1;
  m_outline.clear();
  m_outline.push_back(Circle(a, 0.5F));
  // For 50 m, r is 24: the first rail runs from 0.5 to 24.5 m and the second from 25.5 to 49.5 m,
  // each stopping half a metre short of the post centres.
  const PlanPoint rail1 = PointAtBearing(a.x, a.y, d, 0.5F);
  m_outline.push_back(Segment(rail1, PointAtBearing(rail1.x, rail1.y, d, r)));
  m_outline.push_back(Circle(c, 0.5F));
  const PlanPoint rail2 = PointAtBearing(c.x, c.y, d, 0.5F);
  m_outline.push_back(Segment(rail2, PointAtBearing(rail2.x, rail2.y, d, r)));
  m_outline.push_back(Circle(b, 0.5F));
  // Comes last because the window is placed over the finished outline; OnMoved ignores its
  // arguments, so null is fine here.
  OnMoved(nullptr, nullptr);
}

void Fence::MoveTo(float x, float y, float z) {
  WorldObject::MoveTo(x, y, z);
  RebuildOutline();
}

int Fence::HitTest(PlanPoint point) const {
  const float tolerance = Pixels(8) / 2;
  bool hit = false;
  for (size_t i = 0; i < m_outline.size(); ++i) {
    if (IsInsideOrOnOutline(m_outline[i], point, tolerance)) {
      // The loop goes on after a hit, so where parts overlap the later one wins. A miss leaves the
      // recorded part unchanged.
      m_hitPart = static_cast<int>(i) + 1;
      hit = true;
    }
  }
  return hit ? 1 : -1;
}

void Fence::Paint(DrawList& list) const {
  for (const PlanFigure& figure : m_outline) {
    if (figure.closed) {
      list.FillAndStroke(DrawSurface::kWorld, figure, kPostArgb, SolidPen(kPenArgb));
    } else {
      list.Stroke(DrawSurface::kWorld, figure, SolidPen(kPenArgb));
    }
  }
  if (GetSelectionState() >= 2) {
    const PlanPoint c = GetPosition2D();
    const float h = Pixels(3) + 0.5F;
    list.Stroke(DrawSurface::kWorld,
                Polygon({{c.x - h, c.y - h}, {c.x - h, c.y + h}, {c.x + h, c.y + h}, {c.x + h, c.y - h}}),
                SolidPen(0xFF000000));
  }
  // The rubber band shows only while this window holds the capture for an end post.
  if (GetHost() != nullptr && GetHost()->HasCapture() && (m_hitPart == kFirstPost || m_hitPart == kLastPost))
    DrawEndDrag(list);
}

void Fence::DrawEndDrag(DrawList& list) const {
  if (!m_currentPoint || !m_dragVector) return;
  const PlanPoint p = *m_currentPoint;
  PlanPoint s = DragOrigin();
  // With Ctrl the band starts at the cursor's mirror image: centre (10, 10) and cursor (13, 14)
  // give (7, 6), so the middle circle falls on the centre.
  if (m_dragMode == 2) s = PointAtBearing(s.x, s.y, OppositeBearing(m_dragVector->bearing), m_dragVector->distance);
  const DrawPen pen = SolidPen(kDragPenArgb);
  list.Stroke(DrawSurface::kOverlay, Segment(s, p), pen);
  list.Stroke(DrawSurface::kOverlay, Circle(s, 0.5F), pen);
  list.Stroke(DrawSurface::kOverlay, Circle({(s.x + p.x) / 2, (s.y + p.y) / 2}, 0.5F), pen);
  list.Stroke(DrawSurface::kOverlay, Circle(p, 0.5F), pen);
}

void Fence::DrawPreviewAt(DrawList& list, PlanPoint at) const {
  const PlanPoint a = PointAtBearing(at.x, at.y, OppositeBearing(GetDirection()), m_length / 2);
  const PlanPoint b = PointAtBearing(at.x, at.y, GetDirection(), m_length / 2);
  const DrawPen pen = SolidPen(kPreviewArgb);
  list.Stroke(DrawSurface::kOverlay, Segment(a, b), pen);
  for (PlanPoint p : {a, b, at}) list.Stroke(DrawSurface::kOverlay, Circle(p, 0.5F), pen);
}

void Fence::DrawDragOutline(DrawList& list, float dx, float dy) const {
  for (const PlanFigure& figure : m_outline)
    list.Stroke(DrawSurface::kOverlay, Moved(figure, dx, dy), SolidPen(kDragPenArgb));
}

void Fence::OnWindowCreated() { RebuildOutline(); }

void Fence::OnMoved(const float*, const float*) { PlaceWindowOver(FiguresBounds(m_outline), 10, false); }

// The fence itself is unchanged until the release, so this point stays fixed throughout the drag.
PlanPoint Fence::DragOrigin() const {
  if (m_dragMode == 2) return GetPosition2D();
  return m_hitPart == kFirstPost ? GetSecondEnd() : GetFirstEnd();
}

void Fence::UpdateDrag() {
  m_currentPoint = CursorPoint();
  const PlanPoint origin = DragOrigin();
  m_dragVector = BearingAndDistance(origin.x, origin.y, m_currentPoint->x, m_currentPoint->y);
}

void Fence::OnMouseDown() {
  OnLButtonDown();
  World* world = GetWorld();
  if (world == nullptr) return;
  if (GetSelectionState() == 2) world->GetSideBar().ShowPane(kPaneNone);
  if ((m_hitPart != kFirstPost && m_hitPart != kLastPost) || GetHost() == nullptr) return;
  m_pressPoint = CursorPoint();
  // Ctrl is read at the press only. The mode must be set before UpdateDrag, which picks its origin
  // by it.
  m_dragMode = world->GetView().IsCtrlDown() ? 2 : 1;
  TakeOverDrag();
  UpdateDrag();
}

void Fence::OnMouseMove() {
  if (GetHost() == nullptr || !GetHost()->HasCapture() || !m_pressPoint) return;
  UpdateDrag();
  InvalidateView();
}

// Uses the point of the last UpdateDrag, not a fresh cursor reading, and clears the drag state
// whether or not the fence changed.
void Fence::OnMouseUp() {
  if (GetHost() == nullptr || !GetHost()->HasCapture()) return;
  World* world = GetWorld();
  // A click without a move leaves the fence as it was, as for walls.
  const bool moved =
      m_pressPoint && m_currentPoint &&
      !IsWithinDistance(m_pressPoint->x, m_pressPoint->y, m_currentPoint->x, m_currentPoint->y, Pixels(5));
  if (moved && m_dragVector && m_currentPoint) {
    const BearingDistance v = *m_dragVector;
    const PlanPoint p = *m_currentPoint;
    // The bearing runs from the origin to the cursor, so the dragged end becomes the second end,
    // even if it was the first. Direction and length must be set before MoveTo, which rebuilds the
    // outline from them.
    SetDirection(v.bearing);
    if (m_dragMode == 1) {
      m_length = v.distance;
      // Fixed end (0, 0) and cursor (6, 8) give length 10 and centre (3, 4).
      const PlanPoint middle = PointAtBearing(p.x, p.y, OppositeBearing(v.bearing), v.distance / 2);
      // The fence keeps its base height.
      MoveTo(middle.x, middle.y, GetZ());
    } else {
      // The drag measures from the centre, so it gives half the length; the centre stays and only
      // the outline is rebuilt.
      m_length = 2 * v.distance;
      RebuildOutline();
    }
    if (world != nullptr) world->PushUndoState(nullptr);
  }
  m_pressPoint.reset();
  m_currentPoint.reset();
  m_dragVector.reset();
  m_hitPart = 0;
  m_dragMode = 0;
  GetHost()->ReleaseMouse();
  if (world != nullptr) world->GetSideBar().RebuildPreview();
  InvalidateView();
}

}  // namespace designer
