#include "designer/win/object_window.h"

#include "designer/world.h"

namespace designer {

ObjectWindow::ObjectWindow(WorldObject& object, CMessageMap& world, DrawListCanvas& canvas)
    : m_object(object), m_world(world), m_canvas(canvas) {}

ObjectWindow::~ObjectWindow() {
  m_object.SetHost(nullptr);
  if (m_hWnd != nullptr) DestroyWindow();
}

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
  // The kinds place their windows on WM_USER+2.
  SendMessage(kMsgObjectMoved, 0, 0);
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
  m_object.OnLButtonDown();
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
