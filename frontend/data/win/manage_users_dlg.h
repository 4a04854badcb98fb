// CManageUsersDlg: every shooter in a list, to add, edit and delete them (template 352, section
// "Users"), and the administrator password. Deleting keeps the shooters' access records.
//
//   CManageUsersDlg dlg(host, Users(app), callerAccess, app, squads);
//   dlg.DoModal(owner);                 // the users file is saved after every change
#pragma once
#include "data/user_access_file.h"
#include "data/win/user_dlg.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

// The design gives the dialog no number of its own: 352 was unused.
enum ManageUsersControls {
  IDD_MANAGE_USERS = 352,
  IDC_USERS_LIST = 1149,
  IDC_USERS_ADD = 1157,
  IDC_USERS_DELETE = 1156,
  IDC_USERS_EDIT = 1003,
  IDC_USERS_ADMINISTRATOR = 4,
};

class CManageUsersDlg : public CDialogImpl<CManageUsersDlg> {
 public:
  enum { IDD = IDD_MANAGE_USERS };

  CManageUsersDlg(UserDialogHost& host, CUserDetailsArray& users, UserAccessFile& callerAccess, CAppData& app,
                  ShooterSquads& squads)
      : m_host(host), m_users(users), m_caller(callerAccess), m_app(app), m_squads(squads) {}

  BEGIN_MSG_MAP(CManageUsersDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDC_USERS_ADD, OnAdd)
    COMMAND_ID_HANDLER(IDC_USERS_EDIT, OnEdit)
    COMMAND_ID_HANDLER(IDC_USERS_DELETE, OnDelete)
    COMMAND_ID_HANDLER(IDC_USERS_ADMINISTRATOR, OnAdministrator)
    COMMAND_ID_HANDLER(IDCANCEL, OnClose)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
    NOTIFY_HANDLER(IDC_USERS_LIST, LVN_ITEMCHANGED, OnSelection)
    NOTIFY_HANDLER(IDC_USERS_LIST, NM_DBLCLK, OnDoubleClick)
  END_MSG_MAP()

 private:
  UserDialogHost& m_host;
  CUserDetailsArray& m_users;
  UserAccessFile& m_caller;
  CAppData& m_app;
  ShooterSquads& m_squads;
  CMessageSection m_section;
  CDialogHelper m_helper;
  bool m_accessOn = false;

  CUserDetails* UserOfRow(int row) const;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnAdd(WORD, WORD, HWND, BOOL&);
  LRESULT OnEdit(WORD, WORD, HWND, BOOL&);
  LRESULT OnDelete(WORD, WORD, HWND, BOOL&);
  LRESULT OnAdministrator(WORD, WORD, HWND, BOOL&);
  LRESULT OnClose(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
  LRESULT OnSelection(int, LPNMHDR, BOOL&);
  LRESULT OnDoubleClick(int, LPNMHDR, BOOL&);
};
