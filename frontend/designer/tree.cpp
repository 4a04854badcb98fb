/*
 * Keeps a tree's position and height, reads and writes them as a layout line, and lets a slider
 * change the height. The height sets the crown's diameter, which painting, hit testing and the
 * window's size all use, so a new height must also go through OnMoved. A click that leaves the
 * tree in selection state 2 shows the slider at the cursor; its values come back through
 * OnSliderValue, which updates the window, tip, undo history and view.
 */
#include "designer/tree.h"

#include "designer/designer_messages.h"
#include "designer/layout_line.h"
#include "designer/world.h"

namespace designer {

namespace {

constexpr int kTreePieces = 4;

}  // namespace

Tree::Tree() : WorldObject(kKindTree), m_height(kLowestTree) {
  m_slider.SetRange(0, kSliderMaximum);
  SetValid(true);
}

// Takes up to four pieces in the order GetLayoutLine writes them: x, y, z, height. Those left out
// stay 0, so 1 and 2 alone give position (1, 2, 0) and height 0. With more than four the
// constructor returns before SetValid(true).
Tree::Tree(const CString& rest) : WorldObject(kKindTree) {
  m_slider.SetRange(0, kSliderMaximum);
  const std::vector<CString> pieces = TrimmedPieces(rest);
  if (static_cast<int>(pieces.size()) > kTreePieces) return;
  float v[kTreePieces] = {0, 0, 0, 0};
  for (size_t i = 0; i < pieces.size(); ++i) v[i] = ReadDecimal(pieces[i]);
  SetPosition(v[0], v[1], v[2]);
  m_height = v[3];
  SetValid(true);
}

std::unique_ptr<WorldObject> Tree::Make(const CString& rest) { return std::make_unique<Tree>(rest); }

PlanFigure Tree::Crown() const { return Circle(GetPosition2D(), GetCrownDiameter() / 2); }

CString Tree::GetLayoutLine() const {
  const PlanPoint p = GetPosition2D();
  CString line;
  line.Format(L"Tree %.2f,%.2f,%.2f,%.2f \r\n", static_cast<double>(p.x), static_cast<double>(p.y),
              static_cast<double>(GetZ()), static_cast<double>(m_height));
  return line;
}

void Tree::Paint(DrawList& list) const {
  list.Fill(DrawSurface::kWorld, Crown(), kCrownArgb);
  if (GetSelectionState() <= 0) return;
  const PlanPoint c = GetPosition2D();
  const float half = GetCrownDiameter() / 2 + Pixels(5);
  list.Stroke(
      DrawSurface::kWorld,
      Polygon({{c.x - half, c.y - half}, {c.x - half, c.y + half}, {c.x + half, c.y + half}, {c.x + half, c.y - half}}),
      SolidPen(0xFF000000));
}

void Tree::DrawPreviewAt(DrawList& list, PlanPoint at) const {
  list.Stroke(DrawSurface::kOverlay, Circle(at, GetCrownDiameter() / 2), SolidPen(kCrownArgb));
}

void Tree::DrawDragOutline(DrawList& list, float dx, float dy) const {
  list.Fill(DrawSurface::kOverlay, Moved(Crown(), dx, dy), kDragArgb);
}

int Tree::HitTest(PlanPoint point) const {
  // Beside the crown the clicks reach what lies below.
  return IsInsideOrOnOutline(Crown(), point, 0) ? 1 : -1;
}

void Tree::OnWindowCreated() {
  OnMoved(nullptr, nullptr);
  m_slider.SetValue(SliderValueOf(m_height, kLowestTree));
}

void Tree::OnMoved(const float* dx, const float* dy) {
  // The window is twice as wide as the crown.
  const PlanPoint c = GetPosition2D();
  // A height of 8 gives a crown of 6: for a tree at (10, 10) the window starts at (4, 4) and
  // measures 12 each way.
  const float d = GetCrownDiameter();
  PlaceWindowOver({c.x - d, c.y - d, 2 * d, 2 * d}, 0, false);
  m_slider.OnMoved(dx, dy);
}

void Tree::OnSelectionChanged() {
  if (GetSelectionState() != 2) m_slider.Show(false);
}

void Tree::ShowSliderAtCursor() {
  const PlanPoint cursor = CursorPoint();
  m_slider.SetAnchor(cursor.x, cursor.y, 0);
  m_slider.Show(true);
}

// The selection state is read after OnLButtonDown, so that it includes what the click itself
// changed.
void Tree::OnMouseDown() {
  OnLButtonDown();
  if (GetSelectionState() != 2 || GetWorld() == nullptr) return;
  GetWorld()->GetSideBar().ShowPane(kPaneNone);
  ShowSliderAtCursor();
}

void Tree::OnDragOffset(float, float) {
  // No coordinates are shown for a tree.
  if (GetWorld() == nullptr) return;
  const auto drag = GetWorld()->GetSelection().GetDragBearingDistance();
  // Up to 5 pixels of movement still count as a click and leave the slider up; OnDragEnd shows it
  // again at the cursor.
  if (drag && drag->distance > Pixels(5)) m_slider.Show(false);
}

void Tree::OnDragEnd() {
  if (GetSelectionState() == 2) ShowSliderAtCursor();
}

void Tree::OnSliderValue(int value, bool complete) {
  m_height = HeightOfSliderValue(value, kLowestTree);
  // The crown grows or shrinks with the height: the window follows, so that all of it is hit.
  OnMoved(nullptr, nullptr);
  m_slider.SetTipText(HeightText(m_height, IsImperial()));
  // Values on the way only update the display; the completing one adds the undo step, after
  // m_height has its final value.
  if (complete) PushHeightUndo(m_slider);
  InvalidateView();
  if (GetWorld() != nullptr) GetWorld()->GetSideBar().RebuildPreview();
}

void Tree::OnRestore(const UndoRestoreRecord& record) {
  if (record.code != kRestoreHeightSlider) return;
  // The anchor is set before the slider appears. A record without data shows it at the anchor it
  // already has.
  if (record.data) m_slider.SetAnchor(record.data->x, record.data->y, 1);
  m_slider.Show(true);
}

}  // namespace designer
