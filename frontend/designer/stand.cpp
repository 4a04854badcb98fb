#include "designer/stand.h"

#include <cmath>

#include "designer/designer_messages.h"
#include "designer/layout_line.h"
#include "designer/world.h"

namespace designer {

namespace {

constexpr int kStandPieces = 5;
constexpr int kKnobPart = 3;

PlanFigure StandSquare(PlanPoint centre, float half, float bearing) {
  return Rotated(Polygon({{centre.x - half, centre.y - half},
                          {centre.x - half, centre.y + half},
                          {centre.x + half, centre.y + half},
                          {centre.x + half, centre.y - half}}),
                 centre, bearing);
}

}  // namespace

Stand::Stand() : WorldObject(kKindStand) { SetValid(true); }

Stand::Stand(const CString& rest) : WorldObject(kKindStand) {
  // The first part ends at the first ':' outside the quoted name.
  const int colon = FindOutsideQuotes(rest, L':');
  const CString first = colon < 0 ? rest : rest.Left(colon);
  const int draw = rest.Find(L"DrawStand", colon < 0 ? 0 : colon);
  const CString second = draw < 0 ? CString() : rest.Mid(draw + 9);

  const std::vector<CString> pieces = QuotedPieces(first);
  if (static_cast<int>(pieces.size()) > kStandPieces) return;
  float x = 0, y = 0, z = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    CString piece = pieces[i];
    if (i == 0) {
      piece.Remove(L'"');
      m_name = piece;
    } else if (i == 1) {
      x = ReadDecimal(piece);
    } else if (i == 2) {
      y = ReadDecimal(piece);
    } else if (i == 3) {
      z = ReadDecimal(piece);
    }
  }
  SetPosition(x, y, z);
  if (!second.IsEmpty()) {
    const std::vector<CString> drawPieces = TrimmedPieces(second);
    if (static_cast<int>(drawPieces.size()) > kStandPieces) return;
    if (drawPieces.size() > 3) SetDirection(FromLayoutAngle(ReadDecimal(drawPieces[3])));
    if (drawPieces.size() > 4) m_drawOption = ReadTruncated(drawPieces[4]);
  }
  SetValid(true);
}

std::unique_ptr<WorldObject> Stand::Make(const CString& rest) { return std::make_unique<Stand>(rest); }

CString Stand::CleanName(const CString& typed) {
  CString name = typed;
  name.Replace(L"\"", L"''");
  name.Replace(L':', L'-');
  return name;
}

CString Stand::GetLayoutLine() const {
  const PlanPoint p = GetPosition2D();
  const double angle = ToLayoutAngle(GetDirection());
  CString record;
  record.Format(L"Stand \"%ls\",%.2f,%.2f,%.2f,%.2f: ", m_name.GetString(), static_cast<double>(p.x),
                static_cast<double>(p.y), static_cast<double>(GetZ()), angle);
  CString draw;
  draw.Format(L"DrawStand %.2f,%.2f,%.2f,%.2f,%d: ", static_cast<double>(p.x), static_cast<double>(p.y),
              static_cast<double>(GetZ()), angle, m_drawOption);
  return record + draw + L"\r\n";
}

void Stand::RebuildOutline() {
  const PlanPoint c = GetPosition2D();
  m_outline.clear();
  m_outline.push_back(StandSquare(c, 0.5F, 0));
  if (GetSelectionState() == 2) {
    m_outline.push_back(Segment({c.x, c.y - 0.5F}, {c.x, c.y - 2.0F}));
    m_outline.push_back(Circle({c.x, c.y - 2.0F}, 0.5F));
  }
  // The knob lies behind the shooter.
  for (PlanFigure& figure : m_outline) figure = Rotated(figure, c, GetDirection());
  PlaceWindow();
}

void Stand::PlaceWindow() const {
  if (!m_outline.empty()) PlaceWindowOver(FiguresBounds(m_outline), 0, false);
}

void Stand::MoveTo(float x, float y, float z) {
  WorldObject::MoveTo(x, y, z);
  RebuildOutline();
}

int Stand::HitTest(PlanPoint point) const {
  const float tolerance = Pixels(5) / 2;
  bool hit = false;
  for (size_t i = 0; i < m_outline.size(); ++i) {
    if (IsInsideOrOnOutline(m_outline[i], point, tolerance)) {
      m_hoverPart = static_cast<int>(i) + 1;
      hit = true;
    }
  }
  return hit ? 1 : -1;
}

void Stand::Paint(DrawList& list) const {
  const PlanPoint c = GetPosition2D();
  for (size_t i = 0; i < m_outline.size(); ++i) {
    if (i == 0) list.Fill(DrawSurface::kWorld, m_outline[i], kSquareArgb);
    if (i == 1) list.Stroke(DrawSurface::kWorld, m_outline[i], SolidPen(0xFF000000));
    if (i == 2) list.FillAndStroke(DrawSurface::kWorld, m_outline[i], kKnobArgb, SolidPen(kKnobPenArgb));
  }
  const int state = GetSelectionState();
  if (state == 3 || (state == 0 && m_hoverPart == 1)) {
    DrawText label;
    label.text = m_name;
    label.at = c;
    label.argb = kLabelArgb;
    label.boxed = true;
    list.Text(DrawSurface::kOverlay, label);
  }
  if (state > 0)
    list.Stroke(DrawSurface::kWorld, StandSquare(c, Pixels(2) + 0.5F, GetDirection()), SolidPen(0xFF000000));
  const World* world = GetWorld();
  if (world == nullptr) return;
  const LayoutTarget* target = const_cast<World*>(world)->GetSelection().GetCurrentTarget();
  if (target == nullptr || !target->References(this)) return;
  const float bearing = FromLayoutAngle(target->GetDirection());
  const PlanPoint tip = PointAtBearing(c.x, c.y, bearing, 2.0F);
  list.Stroke(DrawSurface::kWorld, Segment(c, tip), SolidPen(kArrowArgb));
  DrawPen head = SolidPen(kArrowArgb, 4);
  head.endCap = LineCap::kArrowAnchor;
  list.Stroke(DrawSurface::kWorld, Segment(tip, PointAtBearing(tip.x, tip.y, bearing, Pixels(1))), head);
}

void Stand::DrawPreviewAt(DrawList& list, PlanPoint at) const {
  list.Stroke(DrawSurface::kOverlay, StandSquare(at, 0.5F, 0), SolidPen(kDragArgb));
}

void Stand::DrawDragOutline(DrawList& list, float dx, float dy) const {
  if (!m_outline.empty()) list.Fill(DrawSurface::kWorld, Moved(m_outline[0], dx, dy), kDragArgb);
}

void Stand::OnWindowCreated() {
  RebuildOutline();
  m_slider.SetValue(SliderValueOf(GetZ(), kLowestGroundHeight));
}

void Stand::OnMoved(const float* dx, const float* dy) {
  PlaceWindow();
  m_slider.OnMoved(dx, dy);
}

void Stand::OnSelectionChanged() {
  World* world = GetWorld();
  if (GetSelectionState() == 2 && world != nullptr) {
    world->GetSideBar().ShowPane(kPaneStand);
    const PlanPoint cursor = CursorPoint();
    m_slider.SetAnchor(cursor.x, cursor.y, 0);
    m_slider.Show(true);
  } else {
    m_slider.Show(false);
  }
  RebuildOutline();
}

void Stand::OnDragOffset(float dx, float dy) {
  WorldObject::OnDragOffset(dx, dy);
  World* world = GetWorld();
  if (world == nullptr) return;
  const auto drag = world->GetSelection().GetDragBearingDistance();
  if (drag && drag->distance > Pixels(5)) m_slider.Show(false);
}

void Stand::OnMouseDown() {
  OnLButtonDown();
  World* world = GetWorld();
  if (world == nullptr) return;
  if (world->GetSideBar().OpenPane() == kPaneTargetCreation && world->GetSelection().IsInCurrentTarget(this))
    world->GetSelection().SelectOnly(this, true);
  if (m_hoverPart != kKnobPart || GetHost() == nullptr) return;
  // The knob turns the stand instead of dragging it.
  TakeOverDrag();
  m_slider.Show(false);
  m_pressPoint = CursorPoint();
  m_currentPoint = m_pressPoint;
}

void Stand::OnMouseMove() {
  if (GetHost() != nullptr && GetHost()->HasCapture() && m_pressPoint) {
    m_currentPoint = CursorPoint();
    if (m_hoverPart == kKnobPart) {
      const PlanPoint c = GetPosition2D();
      const BearingDistance to = BearingAndDistance(c.x, c.y, m_currentPoint->x, m_currentPoint->y);
      float direction = to.bearing + 180.0F;
      if (direction > 360.0F) direction -= 360.0F;
      SetDirection(direction);
    }
    RebuildOutline();
    InvalidateView();
  } else if (GetSelectionState() == 0 && m_hoverPart == 1) {
    // The name label shows while the mouse is over the square.
    InvalidateView();
  }
}

void Stand::OnMouseUp() {
  if (GetHost() == nullptr || !GetHost()->HasCapture()) return;
  m_pressPoint.reset();
  m_currentPoint.reset();
  GetHost()->ReleaseMouse();
  if (World* world = GetWorld()) {
    world->PushUndoState(nullptr);
    world->GetSideBar().RebuildPreview();
  }
}

void Stand::OnMouseLeave() {
  m_hoverPart = 0;
  InvalidateView();
}

void Stand::OnSliderValue(int value, bool complete) {
  World* world = GetWorld();
  const PlanPoint p = GetPosition2D();
  SetPosition(p.x, p.y, HeightOfSliderValue(value, kLowestGroundHeight));
  const CString text = HeightText(GetZ(), IsImperial());
  m_slider.SetTipText(text);
  if (world == nullptr) return;
  world->GetSideBar().ShowChangingValue(kControlHeight, text);
  world->GetSideBar().RebuildPreview();
  if (!complete) return;
  PushHeightUndo(m_slider);
  world->GetSideBar().ValueFinal(kControlHeight);
}

void Stand::OnRestore(const UndoRestoreRecord& record) {
  if (record.code != kRestoreHeightSlider || GetWorld() == nullptr) return;
  GetWorld()->GetSideBar().ShowPane(kPaneStand);
  if (record.data) m_slider.SetAnchor(record.data->x, record.data->y, 1);
  m_slider.Show(true);
}

void Stand::OnDrawOptionChecked(int state) {
  if (state != 0 && state != 1) return;
  m_drawOption = 1 - state;
  PushHeightUndo(m_slider);
  if (GetWorld() != nullptr) GetWorld()->GetSideBar().RebuildPreview();
}

void Stand::OnNameEditEnded() { PushUndoIfChanged(); }

}  // namespace designer
