/*
 * Keeps one 3D view as a bordered child of the dialog. Create must come before Show, and Destroy
 * may run twice, as the destructor calls it again.
 */
#include "app/win/layout_preview_view.h"

#include "foundation/app_data.h"

void CLayoutPreviewView::Create(HWND dialog, const RECT& area) {
  m_view = std::make_unique<CVKGraphView>();
  const HWND window = m_view->Create(dialog, &area);
  // The view object stays although its window failed, so Show tests both and returns false.
  if (window == nullptr) return;
  ::SetWindowLongW(window, GWL_STYLE, ::GetWindowLongW(window, GWL_STYLE) | WS_BORDER);
  ::SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  m_view->Render();
}

bool CLayoutPreviewView::Show(const CString& path, const CWorldDefinition& layout) {
  if (!m_view || m_view->m_hWnd == nullptr || !m_view->LoadWorld(path, 0)) return false;
  m_view->SetWorldExtent(layout);
  m_view->ShowScene(static_cast<float>(m_app.ViewScene));
  m_view->SetFrontView();
  m_view->Render();
  return true;
}

void CLayoutPreviewView::Destroy() {
  if (m_view && m_view->m_hWnd != nullptr) m_view->DestroyWindow();
  m_view.reset();
}
