#include "foundation/controls/win/repeating_button.h"

CRepeatingButton::~CRepeatingButton() {
  StopTimer();
  // The dialog may outlive its member: its button then goes back to its own procedure.
  if (m_hWnd != nullptr) UnsubclassWindow();
}

bool CRepeatingButton::SubclassDlgItem(HWND dialog, int id) {
  HWND button = ::GetDlgItem(dialog, id);
  // Parenthesised: windowsx.h may define SubclassWindow as a macro.
  return button != nullptr && (SubclassWindow)(button) != FALSE;
}

void CRepeatingButton::StopTimer() {
  if (m_timer != 0 && m_hWnd != nullptr) ::KillTimer(m_hWnd, m_timer);
  m_timer = 0;
}

void CRepeatingButton::SendCommand() {
  ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), BN_CLICKED),
                 reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CRepeatingButton::OnButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
  ::SetCapture(m_hWnd);
  StopTimer();
  m_timer = ::SetTimer(m_hWnd, kRepeatTimer, kFirstRepeatMs, nullptr);
  // Drawn pressed while held (the button's own procedure does not see the press).
  ::SendMessageW(m_hWnd, BM_SETSTATE, TRUE, 0);
  return 0;
}

LRESULT CRepeatingButton::OnTimer(UINT, WPARAM, LPARAM, BOOL&) {
  ::KillTimer(m_hWnd, kRepeatTimer);
  m_timer = ::SetTimer(m_hWnd, kRepeatTimer, kRepeatMs, nullptr);
  SendCommand();
  return 0;
}

LRESULT CRepeatingButton::OnButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
  ::ReleaseCapture();
  StopTimer();
  ::SendMessageW(m_hWnd, BM_SETSTATE, FALSE, 0);
  SendCommand();
  return 0;
}

LRESULT CRepeatingButton::OnCancelMode(UINT, WPARAM, LPARAM, BOOL&) {
  ::ReleaseCapture();
  StopTimer();
  ::SendMessageW(m_hWnd, BM_SETSTATE, FALSE, 0);
  return 0;
}
