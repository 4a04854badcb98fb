/*
 * Keeps the trap layout dialog's graph view and passes the dialog's requests on to it. Create must
 * come first; until it has made a window, and again after Destroy, the other calls do nothing or
 * return false.
 */
#include "simulator/win/trap_layout_view.h"

namespace {
// The view renders continuously while the dialog is open.
constexpr int kTrapLayoutRenderMode = 2;
}  // namespace

void CTrapLayoutView::Create(HWND dialog, const RECT& area) {
  m_view = MakeView();
  const HWND window = m_view->Create(dialog, &area);
  // The view object stays without a window here, which is why the methods below test the handle as
  // well as the pointer.
  if (window == nullptr) return;
  ::SetWindowLongW(window, GWL_STYLE, ::GetWindowLongW(window, GWL_STYLE) | WS_BORDER | WS_VISIBLE);
  ::SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  m_view->Render(kTrapLayoutRenderMode);
}

bool CTrapLayoutView::ShowLayout(const CString& path, const CWorldDefinition& layout) {
  // The extents and the camera change only after the world has loaded.
  if (!m_view || m_view->m_hWnd == nullptr || !m_view->LoadWorld(path, 0)) return false;
  m_view->SetWorldExtent(layout);
  m_view->SetFrontView();
  return true;
}

void CTrapLayoutView::RemoveStandMarkers() {
  if (m_view && m_view->m_hWnd != nullptr) m_view->RemoveStandMarkers();
}

bool CTrapLayoutView::AddStandMarker(int id, float x, float y) {
  return m_view && m_view->m_hWnd != nullptr && m_view->AddStandMarker(id, x, y);
}

void CTrapLayoutView::Repaint() {
  if (m_view && m_view->m_hWnd != nullptr) m_view->Repaint();
}

// The pointer is empty afterwards, so the destructor can call this again after the dialog has done
// so.
void CTrapLayoutView::Destroy() {
  if (m_view && m_view->m_hWnd != nullptr) m_view->DestroyWindow();
  m_view.reset();
}
