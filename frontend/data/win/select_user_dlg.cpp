/*
 * Lets the user pick a shooter from a combo box and one of that shooter's guns from a list box.
 * The public m_user and m_gun carry the selection in and out and are updated at each change, not
 * at OK. OnInitDialog therefore saves the given pair and OnCancel puts it back. FillGuns rebuilds
 * the gun list and resets m_gun whenever the shooter is set.
 */
#include "data/win/select_user_dlg.h"

LRESULT CSelectUserDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_helper.Attach(m_hWnd);
  m_section.LoadSubSection(RootMessageSection, L"SelectUser");
  m_section.SetDialogTexts(m_hWnd);
  m_givenUser = m_user;
  m_givenGun = m_gun;
  // The array index is stored as item data, so later look-ups do not depend on the order of the
  // rows.
  for (int i = 0; i < m_users.GetCount(); ++i) m_helper.AddComboItem(IDC_SELECT_USER_SHOOTERS, m_users.Get(i)->name, i);
  int shown = -1;
  for (int i = 0; i < m_users.GetCount(); ++i) {
    if (m_users.Get(i) == m_user) shown = m_helper.SelectComboByData(IDC_SELECT_USER_SHOOTERS, i);
  }
  if (shown < 0) {
    ::SendDlgItemMessageW(m_hWnd, IDC_SELECT_USER_SHOOTERS, CB_SETCURSEL, 0, 0);
    m_user = m_users.Get(0);
  }
  // A gun that does not belong to the shooter now chosen matches no row, and the first one is
  // taken.
  FillGuns(m_gun);
  CenterWindow(GetParent());
  return TRUE;
}

void CSelectUserDlg::FillGuns(const CGunDetails* select) {
  ::SendDlgItemMessageW(m_hWnd, IDC_SELECT_USER_GUNS, LB_RESETCONTENT, 0, 0);
  // Cleared first, so a shooter without guns ends with none. The argument is a copy of the
  // pointer, so passing m_gun itself still works.
  m_gun = nullptr;
  if (m_user == nullptr) return;
  int selected = -1;
  for (int i = 0; i < m_user->guns.GetCount(); ++i) {
    CGunDetails* gun = m_user->guns.Get(i);
    const int row = m_helper.AddListBoxItem(IDC_SELECT_USER_GUNS, gun->name, i);
    if (gun == select) selected = row;
  }
  if (m_user->guns.GetCount() == 0) return;
  if (selected < 0) selected = 0;
  ::SendDlgItemMessageW(m_hWnd, IDC_SELECT_USER_GUNS, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  // LB_SETCURSEL sends no LBN_SELCHANGE, so OnGunChange will not run and the gun is fetched here
  // through the row's index.
  m_gun = m_user->guns.Get(static_cast<int>(m_helper.GetListBoxSelData(IDC_SELECT_USER_GUNS)));
}

LRESULT CSelectUserDlg::OnShooterChange(WORD, WORD, HWND, BOOL&) {
  CUserDetails* user = m_users.Get(static_cast<int>(m_helper.GetComboSelData(IDC_SELECT_USER_SHOOTERS)));
  if (user == nullptr) return 0;
  m_user = user;
  // The previous gun belongs to another shooter, so none is asked for and the first row is
  // selected.
  FillGuns(nullptr);
  return 0;
}

LRESULT CSelectUserDlg::OnGunChange(WORD, WORD, HWND, BOOL&) {
  if (m_user == nullptr) return 0;
  if (CGunDetails* gun = m_user->guns.Get(static_cast<int>(m_helper.GetListBoxSelData(IDC_SELECT_USER_GUNS))))
    m_gun = gun;
  return 0;
}

LRESULT CSelectUserDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  EndDialog(1);
  return 0;
}

LRESULT CSelectUserDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  m_user = m_givenUser;
  m_gun = m_givenGun;
  EndDialog(2);
  return 0;
}
