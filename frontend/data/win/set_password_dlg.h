// CSetPasswordDlg: a new password typed twice (template 295, section "SetPassword"). OK is
// enabled only while the first field holds text and both hold the same; the notice shows while
// they differ.
//
//   CSetPasswordDlg dlg;
//   dlg.m_user = &shooter;                       // or none: the prompt names "?"
//   if (dlg.DoModal(owner, 120) == 1) store(dlg.m_password);
#pragma once
#include "data/user_access_file.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

enum SetPasswordControls {
  IDD_SET_PASSWORD = 295,
  IDC_SET_PASSWORD_PROMPT = 1428,
  IDC_SET_PASSWORD_NEW = 1378,
  IDC_SET_PASSWORD_CONFIRM = 1379,
  IDC_SET_PASSWORD_NOTICE = 1531,
};

class CSetPasswordDlg : public CDialogImpl<CSetPasswordDlg> {
 public:
  enum { IDD = IDD_SET_PASSWORD };

  const AccessShooter* m_user = nullptr;  // whose password is set, placed by the caller
  int m_prompt = -1;                      // a message of the section, or 0 and below for none
  CString m_password;                     // the typed password after OK
  int m_template = IDD_SET_PASSWORD;      // the dialog resource (tests name a missing one)

  // 1 with m_password after OK, 2 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND owner, int prompt);

  BEGIN_MSG_MAP(CSetPasswordDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnColourStatic)
    COMMAND_HANDLER(IDC_SET_PASSWORD_NEW, EN_CHANGE, OnTextChange)
    COMMAND_HANDLER(IDC_SET_PASSWORD_CONFIRM, EN_CHANGE, OnTextChange)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
  END_MSG_MAP()

 private:
  CMessageSection m_section;

  void UpdateState();
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnColourStatic(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  LRESULT OnTextChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
};

// The password questions of the access file as this program asks them: the password dialog for
// a required level, the set-password dialog for the set step. A program installs one with
// SetPasswordQuestions before its first question.
class WinPasswordQuestions : public PasswordQuestions {
 public:
  bool AskPassword(UserAccessFile& access, int level, ProjectorMessageTarget* projector) override;
  bool AskNewPassword(const AccessShooter* shooter, CString& password) override;
};
