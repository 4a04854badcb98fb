/*
 * Builds the side bar's preview window and ties its lifetime to the preview object. The maker
 * creates the view, gives it its buttons and any layout extents, draws it once and hands it over
 * to a CSideBarPreviewView, which destroys the window at its end.
 */
#include "simulator/win/side_bar_preview_view.h"

#include "data/world_definition.h"

// The base is initialised first and takes a reference to the view; moving the pointer afterwards
// leaves the view at the same address.
CSideBarPreviewView::CSideBarPreviewView(std::unique_ptr<CVKGraphView> view, GraphView* second)
    : DesignerSideBarPreview(*view, second), m_view(std::move(view)) {}

CSideBarPreviewView::~CSideBarPreviewView() {
  // The parent may have destroyed its child windows already, so the handle is tested before it is
  // used.
  if (m_view && m_view->m_hWnd != nullptr && ::IsWindow(m_view->m_hWnd)) m_view->DestroyWindow();
}

std::unique_ptr<designer::SideBarPreview> CSideBarPreviewMaker::MakePreview(void* parent,
                                                                            const designer::ClientRect& rect) {
  std::unique_ptr<CVKGraphView> view = MakeView();
  const RECT area{rect.left, rect.top, rect.right, rect.bottom};
  const HWND window = view->Create(static_cast<HWND>(parent), &area);
  if (window == nullptr) return nullptr;
  ::SetWindowLongW(window, GWL_STYLE, ::GetWindowLongW(window, GWL_STYLE) | WS_BORDER | WS_VISIBLE);
  ::SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  view->SetSelection(kPreviewButtons);
  if (m_layout != nullptr) view->SetWorldExtent(*m_layout);
  view->Render();
  return std::make_unique<CSideBarPreviewView>(std::move(view), m_second);
}
