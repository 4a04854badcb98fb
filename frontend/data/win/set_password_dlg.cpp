/*
 * Asks for a new password typed twice, and connects the access file's password questions to the
 * two password dialogs. UpdateState compares the fields at opening and after each edit, and its
 * result decides the notice and the OK button. OnOk relies on that button state instead of
 * comparing again. WinPasswordQuestions turns the dialog results into true for 1 and false for
 * anything else.
 */
#include "data/win/set_password_dlg.h"

#include "data/win/password_dlg.h"

namespace {

constexpr COLORREF kNoticeColour = RGB(192, 0, 0);
constexpr int kNewPasswordPrompt = 120;

}  // namespace

// Replaces the inherited DoModal so that a prompt can be given and m_template can name the
// resource.
INT_PTR CSetPasswordDlg::DoModal(HWND owner, int prompt) {
  // A dialog that is already open cannot be started a second time from the same object.
  if (m_hWnd != nullptr) return -1;
  m_prompt = prompt;
  m_bModal = true;
  // The init parameter passed below is 0 and carries no pointer, so the object is parked before
  // creation and the parking is cleared afterwards.
  vk::win::ParkCreatingObject(static_cast<CDialogImplBase*>(this));
  const INT_PTR r =
      vk::ui::RunModalDialog(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(m_template), owner, StartDialogProc, 0);
  vk::win::ParkCreatingObject(nullptr);
  // Without this reset the check at the top would refuse the next call on this object.
  m_hWnd = nullptr;
  m_bModal = false;
  return r;
}

LRESULT CSetPasswordDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"SetPassword");
  m_section.SetDialogTexts(m_hWnd);
  if (m_prompt > 0) {
    // The name must be set as item 1 before GetTextWithItems builds the prompt.
    m_section.SetStringItem(1, m_user != nullptr ? m_user->name.GetString() : L"?");
    SetDlgItemText(IDC_SET_PASSWORD_PROMPT, m_section.GetTextWithItems(static_cast<UINT>(m_prompt)));
  }
  // Both fields start empty and therefore equal: the notice is hidden, yet OK is disabled because
  // there is no text.
  UpdateState();
  CenterWindow(GetParent());
  return TRUE;
}

void CSetPasswordDlg::UpdateState() {
  const CString first = GetDlgItemText(IDC_SET_PASSWORD_NEW);
  const CString second = GetDlgItemText(IDC_SET_PASSWORD_CONFIRM);
  // Compare is case-sensitive: "ab" and "Ab" differ, which shows the notice and disables OK.
  const bool same = first.Compare(second) == 0;
  ::ShowWindow(GetDlgItem(IDC_SET_PASSWORD_NOTICE), same ? SW_HIDE : SW_SHOW);
  ::EnableWindow(GetDlgItem(IDOK), same && !first.IsEmpty());
}

LRESULT CSetPasswordDlg::OnColourStatic(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  // Windows sends this message for other static controls too. Clearing bHandled passes those on to
  // the default handling, so only the notice is coloured.
  if (reinterpret_cast<HWND>(lParam) != GetDlgItem(IDC_SET_PASSWORD_NOTICE)) {
    bHandled = FALSE;
    return 0;
  }
  HDC dc = reinterpret_cast<HDC>(wParam);
  ::SetTextColor(dc, kNoticeColour);
  ::SetBkMode(dc, TRANSPARENT);
  // The returned brush paints the background behind the text. It is a system brush, which the
  // program must not delete.
  return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT CSetPasswordDlg::OnTextChange(WORD, WORD, HWND, BOOL&) {
  UpdateState();
  return 0;
}

LRESULT CSetPasswordDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  // The button may be pressed by the keyboard's Enter while disabled texts differ.
  if (!::IsWindowEnabled(GetDlgItem(IDOK))) return 0;
  m_password = GetDlgItemText(IDC_SET_PASSWORD_NEW);
  EndDialog(1);
  return 0;
}

LRESULT CSetPasswordDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

bool WinPasswordQuestions::AskPassword(UserAccessFile& access, int level, ProjectorMessageTarget* projector) {
  CPasswordDlg dlg;
  // Every branch below replaces this value, and only a result of 1 counts as a pass. A level other
  // than the two named ones asks for a user password.
  INT_PTR r = 2;
  if (level == kLevelAdministrator)
    r = dlg.RunAdministrator(access, projector);
  else if (level == kLevelOne)
    r = dlg.RunLevel1(access, projector);
  else
    r = dlg.RunUser(access, projector);
  return r == 1;
}

bool WinPasswordQuestions::AskNewPassword(const AccessShooter* shooter, CString& password) {
  CSetPasswordDlg dlg;
  dlg.m_user = shooter;
  // After Cancel or a dialog that could not be made, the caller's password string is left
  // untouched.
  if (dlg.DoModal(::GetActiveWindow(), kNewPasswordPrompt) != 1) return false;
  password = dlg.m_password;
  return true;
}
