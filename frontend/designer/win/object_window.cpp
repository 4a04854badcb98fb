/*
 * Connects a designer object to a real child window. Mouse, paint, drag, zoom and restore messages
 * are passed on to the object, while the object's own requests come back through the host methods
 * as window calls or sent messages. OnCreate builds the height slider and, for a trap, the side
 * view; both go on WM_DESTROY or in the destructor, whichever comes first. Drawing is collected in
 * a DrawList and carried out by the shared canvas, not on the window itself.
 */
#include "designer/win/object_window.h"

#include "designer/height_slider.h"
#include "designer/trap.h"
#include "designer/win/height_slider_dialog.h"
#include "designer/win/trajectory_side_view.h"
#include "designer/world.h"

namespace designer {

ObjectWindow::ObjectWindow(WorldObject& object, CMessageMap& world, DrawListCanvas& canvas)
    : m_object(object), m_world(world), m_canvas(canvas) {}

ObjectWindow::~ObjectWindow() {
  // The object is detached first, so it no longer holds a host that is being torn down. The two
  // resets do nothing if OnDestroy has already run.
  m_object.SetHost(nullptr);
  m_sideView.reset();
  m_slider.reset();
  if (m_hWnd != nullptr) DestroyWindow();
}

void ObjectWindow::PlaceWindow(const ClientRect& r, bool bottom) {
  if (m_hWnd == nullptr) return;
  // With bottom unset, SWP_NOZORDER keeps the stacking order and the null insert-after handle
  // below is ignored. Sizes come from the edges: left 10 and right 60 give a width of 50.
  const UINT flags = SWP_NOREDRAW | SWP_NOACTIVATE | (bottom ? 0 : SWP_NOZORDER);
  SetWindowPos(bottom ? HWND_BOTTOM : nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
}

void ObjectWindow::CaptureMouse() {
  if (m_hWnd != nullptr) ::SetCapture(m_hWnd);
}

bool ObjectWindow::HasCapture() { return m_hWnd != nullptr && ::GetCapture() == m_hWnd; }

void ObjectWindow::ReleaseMouse() {
  if (HasCapture()) ::ReleaseCapture();
}

void ObjectWindow::DrawNow(const DrawList& list) { m_canvas.Draw(list); }

// The addresses of the two parameters travel in the message. This works because SendMessage
// returns only after OnMoved has run; a posted message would find them gone.
void ObjectWindow::Moved(float dx, float dy) {
  if (m_hWnd != nullptr) SendMessage(kMsgObjectMoved, reinterpret_cast<WPARAM>(&dx), reinterpret_cast<LPARAM>(&dy));
}

void ObjectWindow::SelectionStateChanged() {
  if (m_hWnd != nullptr) SendMessage(kMsgSelectionState, 0, 0);
}

LRESULT ObjectWindow::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  SetChainEntry(kWorldChainId, &m_world);
  m_object.CreateDrawingTools();
  m_object.UpdatePenWidths();
  HeightSlider* slider = m_object.GetSlider();
  HWND sliderParent = m_canvas.GetSliderParent();
  if (slider != nullptr && m_object.GetWorld() != nullptr) {
    m_slider = std::make_unique<HeightSliderDialog>(*slider, *m_object.GetWorld(), GetParent(), m_hWnd);
    // Over the canvas: the overlay when the design view has one, else the canvas itself.
    m_slider->CreateIn(sliderParent != nullptr ? sliderParent : GetParent());
  }
  // A trap's side view floats beside it on the same overlay.
  if (auto* trap = dynamic_cast<Trap*>(&m_object); trap != nullptr && m_object.GetWorld() != nullptr) {
    m_sideView = std::make_unique<TrajectorySideView>(*trap, *m_object.GetWorld(), GetParent());
    m_sideView->CreateIn(sliderParent != nullptr ? sliderParent : GetParent());
  }
  // By now the slider and the side view exist, where the object has them.
  m_object.OnWindowCreated();
  // The kinds place their windows on WM_USER+2.
  SendMessage(kMsgObjectMoved, 0, 0);
  return 0;
}

LRESULT ObjectWindow::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
  m_sideView.reset();
  m_slider.reset();
  return 0;
}

// Gives the window the object's shape for the mouse: where the object's HitTest is negative,
// HTTRANSPARENT lets the mouse through to the window below.
LRESULT ObjectWindow::OnHitTest(UINT, WPARAM, LPARAM lParam, BOOL&) {
  World* world = m_object.GetWorld();
  if (world == nullptr) return HTTRANSPARENT;
  // Screen coordinates are signed. On a monitor left of the primary one, x = -5 arrives as 65531,
  // and the cast to short restores it.
  POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ::ScreenToClient(GetParent(), &p);
  return m_object.HitTest(world->ClientToWorld(p.x, p.y)) >= 0 ? HTCLIENT : HTTRANSPARENT;
}

LRESULT ObjectWindow::OnMouseMove(UINT, WPARAM, LPARAM, BOOL&) {
  // Leave tracking ends once WM_MOUSELEAVE has been delivered, so it is requested again on each
  // move.
  TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, m_hWnd, 0};
  ::TrackMouseEvent(&track);
  m_object.OnMouseMove();
  return 0;
}

LRESULT ObjectWindow::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
  m_object.OnMouseUp();
  return 0;
}

LRESULT ObjectWindow::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
  m_object.OnMouseLeave();
  return 0;
}

// Both pointers are null when OnCreate sends the message.
LRESULT ObjectWindow::OnMoved(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  m_object.OnMoved(reinterpret_cast<const float*>(wParam), reinterpret_cast<const float*>(lParam));
  return 0;
}

LRESULT ObjectWindow::OnSelectionState(UINT, WPARAM, LPARAM, BOOL&) {
  m_object.OnSelectionChanged();
  return 0;
}

LRESULT ObjectWindow::OnHeightChanged(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  m_object.OnSliderValue(static_cast<int>(wParam), lParam != 0);
  return 0;
}

LRESULT ObjectWindow::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  // The World sends WM_PAINT to draw each object into the back buffer. Handled here, so that it
  // never goes on to the World's own painting.
  ::ValidateRect(m_hWnd, nullptr);
  DrawList list;
  m_object.Paint(list);
  if (!list.IsEmpty()) m_canvas.Draw(list);
  return 0;
}

LRESULT ObjectWindow::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
  m_object.OnMouseDown();
  return 0;
}

LRESULT ObjectWindow::OnZoomChanged(UINT, WPARAM, LPARAM, BOOL&) {
  m_object.UpdatePenWidths();
  return 0;
}

LRESULT ObjectWindow::OnDragOffset(UINT, WPARAM, LPARAM lParam, BOOL&) {
  if (const auto* offset = reinterpret_cast<const PlanVector*>(lParam)) m_object.OnDragOffset(offset->dx, offset->dy);
  return 0;
}

LRESULT ObjectWindow::OnDragEnd(UINT, WPARAM, LPARAM, BOOL&) {
  m_object.OnDragEnd();
  return 0;
}

LRESULT ObjectWindow::OnRestore(UINT, WPARAM, LPARAM lParam, BOOL&) {
  if (const auto* record = reinterpret_cast<const UndoRestoreRecord*>(lParam)) m_object.OnRestore(*record);
  return 0;
}

}  // namespace designer
