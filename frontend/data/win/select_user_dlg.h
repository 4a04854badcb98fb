// CSelectUserDlg: picks a shooter and one of his guns (template 353, section "SelectUser").
// The given shooter is shown chosen, or else the first of the list, who then is the chosen one:
// no shooter outside the list is handed back.
//
//   CSelectUserDlg dlg(Users(app));
//   dlg.m_user = current; dlg.m_gun = gun;           // either may be none
//   if (dlg.DoModal(owner) == 1) use(dlg.m_user, dlg.m_gun);
#pragma once
#include "data/user_details.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

// The design gives the dialog no number of its own: 353 was unused.
enum SelectUserControls {
  IDD_SELECT_USER = 353,
  IDC_SELECT_USER_SHOOTERS = 1138,
  IDC_SELECT_USER_GUNS = 1182,
};

class CSelectUserDlg : public CDialogImpl<CSelectUserDlg> {
 public:
  enum { IDD = IDD_SELECT_USER };

  explicit CSelectUserDlg(CUserDetailsArray& users) : m_users(users) {}

  CUserDetails* m_user = nullptr;  // given, and chosen after OK
  CGunDetails* m_gun = nullptr;    // given, and chosen after OK (none when he has no gun)

  BEGIN_MSG_MAP(CSelectUserDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(IDC_SELECT_USER_SHOOTERS, CBN_SELCHANGE, OnShooterChange)
    COMMAND_HANDLER(IDC_SELECT_USER_GUNS, LBN_SELCHANGE, OnGunChange)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
  END_MSG_MAP()

 private:
  CUserDetailsArray& m_users;
  CUserDetails* m_givenUser = nullptr;
  CGunDetails* m_givenGun = nullptr;
  CMessageSection m_section;
  CDialogHelper m_helper;

  // The chosen shooter's guns, the given gun selected or else the first; it becomes the chosen.
  void FillGuns(const CGunDetails* select);
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnShooterChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnGunChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
};
