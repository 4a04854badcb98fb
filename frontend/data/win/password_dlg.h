// CPasswordDlg: asks for a password of a required level (template 350, section "Password") and
// checks it against the access file at OK. A wrong one is told (message 120) and the dialog
// stays open with the text; the process's PasswordGate then makes the next tries wait, with OK
// disabled and the seconds shown (message 121). A given projector shows message 110 while the
// dialog is open.
//
//   CPasswordDlg dlg;
//   if (dlg.RunAdministrator(access, projector) == 1) ...   // access.IsAdministrator()
//
// CAdminSettingsDlg: a new administrator password typed twice (template 351, section
// "AdminSettings"). With the store-at-once flag it is written to the access file before the
// dialog ends; without it the caller takes m_password after OK.
#pragma once
#include "data/password_gate.h"
#include "data/projector_message_target.h"
#include "data/user_access_file.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

// Neither dialog has a number of its own in the design: 350 and 351 were unused.
enum PasswordControls {
  IDD_PASSWORD = 350,
  IDC_PASSWORD_EDIT = 1255,
  IDC_PASSWORD_PROMPT = 1256,
  IDC_PASSWORD_WAIT = 1254,  // the gate's notice (message 121), hidden while tries are taken
};

enum AdminSettingsControls {
  IDD_ADMIN_SETTINGS = 351,
  IDC_ADMIN_PASSWORD = 1260,
  IDC_ADMIN_CONFIRM = 1261,
};

class CPasswordDlg : public CDialogImpl<CPasswordDlg> {
 public:
  enum { IDD = IDD_PASSWORD };
  // Flags of the projector's message: shown at once, kept until cleared.
  static constexpr unsigned kProjectorFlags = 5;

  explicit CPasswordDlg(PasswordGate& gate = ProcessPasswordGate()) : m_gate(gate) {}

  // The required level 2, 1 or 0; owned by the active window. 1 when the password passed (the
  // access object's level is the one it gave), 2 after Cancel, -1 when no dialog could be made.
  INT_PTR RunAdministrator(UserAccessFile& access, ProjectorMessageTarget* projector);
  INT_PTR RunLevel1(UserAccessFile& access, ProjectorMessageTarget* projector);
  INT_PTR RunUser(UserAccessFile& access, ProjectorMessageTarget* projector);

  BEGIN_MSG_MAP(CPasswordDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
  END_MSG_MAP()

 private:
  PasswordGate& m_gate;
  UserAccessFile* m_access = nullptr;
  ProjectorMessageTarget* m_projector = nullptr;
  int m_level = kLevelUser;
  CMessageSection m_section;
  bool m_timerOn = false;

  INT_PTR Run(UserAccessFile& access, int level, ProjectorMessageTarget* projector);
  // OK and the notice as the gate stands; the timer runs while it is closed.
  void UpdateGate();
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
};

class CAdminSettingsDlg : public CDialogImpl<CAdminSettingsDlg> {
 public:
  enum { IDD = IDD_ADMIN_SETTINGS };

  CAdminSettingsDlg(UserAccessFile& access, bool storeAtOnce) : m_access(access), m_storeAtOnce(storeAtOnce) {}

  CString m_password;  // the new password after OK

  BEGIN_MSG_MAP(CAdminSettingsDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(IDC_ADMIN_PASSWORD, EN_CHANGE, OnPasswordChange)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
  END_MSG_MAP()

 private:
  UserAccessFile& m_access;
  bool m_storeAtOnce;
  CMessageSection m_section;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnPasswordChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};
