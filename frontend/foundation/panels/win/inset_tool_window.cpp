/*
 * Keeps a floating window's last place and shown state in two statics, so that a later window
 * object can open where an earlier one was left. CreateFor takes its rectangle from PlaceFor, and
 * OnMove and OnShowWindow record what happens afterwards. The view handed to SetView is stretched
 * over the client area then and at each resize.
 */
#include "foundation/panels/win/inset_tool_window.h"

POINT CInsetViewToolWindow::s_position{0, 0};
bool CInsetViewToolWindow::s_shown = false;

CInsetViewToolWindow::~CInsetViewToolWindow() {
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
}

RECT CInsetViewToolWindow::PlaceFor(const RECT& mainViewOnScreen) {
  RECT r{};
  if (s_position.x >= 1) {
    r.left = s_position.x;
    r.top = s_position.y;
  } else {
    // For a main view with right 1000 and top 50 this gives left 640 and top 206, and so right
    // 1000 and bottom 446.
    r.left = mainViewOnScreen.right - kWidth;
    r.top = mainViewOnScreen.top + kBelowViewTop;
  }
  r.right = r.left + kWidth;
  r.bottom = r.top + kHeight;
  return r;
}

HWND CInsetViewToolWindow::CreateFor(HWND owner, HWND mainView, const wchar_t* caption) {
  RECT view{};
  if (mainView != nullptr) ::GetWindowRect(mainView, &view);
  RECT place = PlaceFor(view);
  return Create(owner, &place, caption, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW);
}

void CInsetViewToolWindow::SetView(HWND view) {
  m_view = view;
  FitView();
}

void CInsetViewToolWindow::ForgetLastPlace() {
  s_position = POINT{0, 0};
  s_shown = false;
}

void CInsetViewToolWindow::FitView() {
  // WM_SIZE can arrive while the window is being created, before SetView has given it a view.
  if (m_view == nullptr || m_hWnd == nullptr) return;
  RECT client{};
  GetClientRect(&client);
  ::MoveWindow(m_view, 0, 0, client.right, client.bottom, TRUE);
}

LRESULT CInsetViewToolWindow::OnMove(UINT, WPARAM, LPARAM, BOOL&) {
  // Placing the hidden window (its creation among them) is not a move by the shooter.
  if (!IsWindowVisible()) return 0;
  RECT r{};
  GetWindowRect(&r);
  s_position = POINT{r.left, r.top};
  return 0;
}

LRESULT CInsetViewToolWindow::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
  FitView();
  return 0;
}

LRESULT CInsetViewToolWindow::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&) {
  if (m_view != nullptr && ::IsWindow(m_view)) ::SetFocus(m_view);
  return 0;
}

// Default handling would destroy the window; hiding it keeps the view for the next show.
LRESULT CInsetViewToolWindow::OnClose(UINT, WPARAM, LPARAM, BOOL&) {
  ShowWindow(SW_HIDE);
  return 0;
}

LRESULT CInsetViewToolWindow::OnShowWindow(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  // Only the window's own show and hide: not its owner being minimised or restored.
  if (lParam == 0) s_shown = wParam != 0;
  handled = FALSE;
  return 0;
}
