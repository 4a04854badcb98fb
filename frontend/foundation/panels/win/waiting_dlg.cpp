/*
 * Shows one modeless dialog that is created on the first Show and reused, with new texts, by later
 * ones.
 */
#include "foundation/panels/win/waiting_dlg.h"

CWaitingDlg::~CWaitingDlg() {
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
}

bool CWaitingDlg::Show(HWND parent, const wchar_t* caption, const wchar_t* text, bool noClose) {
  if (m_hWnd == nullptr && Create(parent) == nullptr) return false;
  HMENU system = ::GetSystemMenu(m_hWnd, FALSE);
  // Set both ways on each call, because the window may still carry the state of an earlier Show.
  if (system != nullptr) ::EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | (noClose ? MF_GRAYED : MF_ENABLED));
  SetWindowText(caption != nullptr ? caption : L"");
  ::SetDlgItemTextW(m_hWnd, kTextId, text != nullptr ? text : L"");
  CenterWindow(parent);
  ShowWindow(SW_SHOW);
  // Paints now instead of waiting for the message loop, which may not run during the caller's
  // work.
  UpdateWindow();
  return true;
}

LRESULT CWaitingDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_helper.Attach(m_hWnd);
  // The program's own icon when it has one, else the system's information icon.
  HICON icon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128));
  if (icon == nullptr) icon = ::LoadIconW(nullptr, MAKEINTRESOURCEW(32516));  // IDI_INFORMATION
  ::SendDlgItemMessageW(m_hWnd, kIconId, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  return TRUE;
}
