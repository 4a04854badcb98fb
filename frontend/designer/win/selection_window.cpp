#include "designer/win/selection_window.h"

#include "designer/win/world_window.h"

namespace designer {

LRESULT SelectionWindow::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  ::ValidateRect(m_hWnd, nullptr);
  if (::GetCapture() != m_hWnd) return 0;
  // The overlay starts empty (black is see-through); the selected objects draw their outlines
  // at the drag offset.
  RECT r{};
  ::GetClientRect(m_surface.GetOverlayWindow(), &r);
  ::FillRect(m_surface.GetOverlayDc(), &r, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  DrawList list;
  m_selection.DrawDragOutlines(list);
  if (!list.IsEmpty()) m_canvas.Draw(list);
  return 0;
}

LRESULT SelectionWindow::OnMouseMove(UINT, WPARAM, LPARAM, BOOL&) {
  if (::GetCapture() == m_hWnd) m_selection.OnMouseMove();
  return 0;
}

LRESULT SelectionWindow::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
  if (::GetCapture() == m_hWnd) m_selection.OnLButtonUp();
  return 0;
}

}  // namespace designer
