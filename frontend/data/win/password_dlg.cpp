/*
 * Asks for a password at a required level, and lets the administrator password be set. The first
 * dialog takes its level, access file and projector before it opens, and consults a gate that
 * imposes a wait after wrong tries. That gate lives outside the dialog, so closing and reopening
 * it does not end a wait. The second dialog compares two entries and either stores the password
 * itself or leaves it for the caller.
 */
#include "data/win/password_dlg.h"

#include "foundation/win/show_help.h"
#include "platform/ui_seam.h"

namespace {

enum PasswordMessages {
  kPasswordCaption = 1,
  kPromptUser = 100,
  kPromptAdministrator = 101,
  kPromptLevel1 = 102,
  kProjectorText = 110,
  kWrongPassword = 120,
  kWaitSeconds = 121,
};

enum AdminSettingsMessages {
  kAdminCaption = 1,
  kAdminPasswordsDiffer = 120,
  kAdminNotStored = 121,
};

constexpr UINT_PTR kGateTimer = 1;

}  // namespace

INT_PTR CPasswordDlg::RunAdministrator(UserAccessFile& access, ProjectorMessageTarget* projector) {
  return Run(access, kLevelAdministrator, projector);
}

INT_PTR CPasswordDlg::RunLevel1(UserAccessFile& access, ProjectorMessageTarget* projector) {
  return Run(access, kLevelOne, projector);
}

INT_PTR CPasswordDlg::RunUser(UserAccessFile& access, ProjectorMessageTarget* projector) {
  return Run(access, kLevelUser, projector);
}

INT_PTR CPasswordDlg::Run(UserAccessFile& access, int level, ProjectorMessageTarget* projector) {
  // These must be set before DoModal, because OnInitDialog already reads all three.
  m_access = &access;
  m_level = level;
  m_projector = projector;
  return DoModal(::GetActiveWindow());
}

LRESULT CPasswordDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"Password");
  m_section.SetDialogTexts(m_hWnd);
  if (m_level == kLevelAdministrator) {
    SetDlgItemText(IDC_PASSWORD_PROMPT, m_section.GetText(kPromptAdministrator));
  } else if (m_level == kLevelOne) {
    // At the user level with no current user, the prompt keeps the text the dialog already has.
    SetDlgItemText(IDC_PASSWORD_PROMPT, m_section.GetText(kPromptLevel1));
  } else if (const AccessShooter* shooter = m_access->GetCurrentUser()) {
    m_section.SetStringItem(1, shooter->name);
    SetDlgItemText(IDC_PASSWORD_PROMPT, m_section.GetTextWithItems(kPromptUser));
  }
  if (m_projector != nullptr) m_projector->ShowMessage(m_section.GetText(kProjectorText), kProjectorFlags);
  UpdateGate();
  CenterWindow(GetParent());
  return TRUE;
}

// Brings the notice, the OK button and the timer into line with the gate. It runs at the start, at
// each tick and after a wrong try. With 3 seconds left the notice shows 3 and OK is disabled; at 0
// the timer stops and OK comes back.
void CPasswordDlg::UpdateGate() {
  const int seconds = m_gate.SecondsToWait();
  if (seconds > 0) {
    m_section.SetIntItem(1, seconds);
    SetDlgItemText(IDC_PASSWORD_WAIT, m_section.GetTextWithItems(kWaitSeconds));
    // The flag keeps repeated calls from setting the timer again, and stays false if none could be
    // made.
    if (!m_timerOn) m_timerOn = SetTimer(kGateTimer, 1000) != 0;
  } else if (m_timerOn) {
    KillTimer(kGateTimer);
    m_timerOn = false;
  }
  ::ShowWindow(GetDlgItem(IDC_PASSWORD_WAIT), seconds > 0 ? SW_SHOW : SW_HIDE);
  ::EnableWindow(GetDlgItem(IDOK), seconds == 0);
}

LRESULT CPasswordDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
  if (wParam != kGateTimer) {
    // A timer that is not ours is left to the default handling.
    bHandled = FALSE;
    return 0;
  }
  UpdateGate();
  return 0;
}

LRESULT CPasswordDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  if (m_timerOn) KillTimer(kGateTimer);
  m_timerOn = false;
  // Done at destruction, so the projector is cleared after OK and Cancel alike.
  if (m_projector != nullptr) m_projector->ClearMessage();
  bHandled = FALSE;
  return 0;
}

LRESULT CPasswordDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  // Enter reaches here while the gate keeps OK disabled.
  if (m_gate.SecondsToWait() > 0) return 0;
  // Levels are ordered, so a higher one also passes: a password giving 2 opens a dialog that asks
  // for 1, while one giving 1 fails where 2 is required.
  if (m_access->CheckPassword(GetDlgItemText(IDC_PASSWORD_EDIT)) < m_level) {
    // The try is recorded before the message box opens, and UpdateGate then shows whatever wait is
    // left once it closes.
    m_gate.RecordWrong();
    m_section.ShowMessageBox(m_hWnd, kWrongPassword, kPasswordCaption, MB_ICONEXCLAMATION);
    UpdateGate();
    ::SetFocus(GetDlgItem(IDC_PASSWORD_EDIT));
    return 0;
  }
  m_gate.RecordRight();
  EndDialog(1);
  return 0;
}

LRESULT CPasswordDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

// ---- CAdminSettingsDlg ---------------------------------------------------------------------

LRESULT CAdminSettingsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"AdminSettings");
  m_section.SetDialogTexts(m_hWnd);
  ::EnableWindow(GetDlgItem(IDOK), FALSE);
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CAdminSettingsDlg::OnPasswordChange(WORD, WORD, HWND, BOOL&) {
  ::EnableWindow(GetDlgItem(IDOK), ::GetWindowTextLengthW(GetDlgItem(IDC_ADMIN_PASSWORD)) > 0);
  return 0;
}

LRESULT CAdminSettingsDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  // Enter can arrive while OK is disabled, so the button's state is checked again and an empty
  // password goes no further.
  if (!::IsWindowEnabled(GetDlgItem(IDOK))) return 0;
  const CString password = GetDlgItemText(IDC_ADMIN_PASSWORD);
  // The comparison is case-sensitive, so "Abc" and "abc" count as different.
  if (password.Compare(GetDlgItemText(IDC_ADMIN_CONFIRM)) != 0) {
    m_section.ShowMessageBox(m_hWnd, kAdminPasswordsDiffer, kAdminCaption, MB_ICONEXCLAMATION);
    ::SetFocus(GetDlgItem(IDC_ADMIN_PASSWORD));
    return 0;
  }
  // Without the flag the access file is not touched. Any result but 1 keeps the dialog open, with
  // m_password unchanged.
  if (m_storeAtOnce && m_access.ChangeAdministratorPassword(password) != 1) {
    // Not stored: said, so that nobody walks away believing in the new password.
    m_section.ShowMessageBox(m_hWnd, kAdminNotStored, kAdminCaption, MB_ICONEXCLAMATION);
    return 0;
  }
  m_password = password;
  EndDialog(1);
  return 0;
}

LRESULT CAdminSettingsDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CAdminSettingsDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"AdminSettings");
  return 0;
}
