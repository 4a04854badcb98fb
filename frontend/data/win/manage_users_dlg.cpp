/*
 * Shows the shooters in a list and lets them be added, edited and deleted. Each row carries a
 * pointer to its user as item data, and that pointer leads from a selected row back to the user.
 * Changes go to the user array and the list together, and then the users file is saved. With
 * access control on, a caller who is not the administrator cannot edit, and his selections do not
 * enable the buttons.
 */
#include "data/win/manage_users_dlg.h"

#include <commctrl.h>

#include <memory>
#include <vector>

#include "data/win/password_dlg.h"
#include "foundation/app_data.h"
#include "foundation/win/show_help.h"
#include "platform/ui_seam.h"

namespace {

enum ManageUsersMessages : unsigned {
  kUsersCaption = 1,
  kNameColumn = 120,
  kDeleteQuestion = 180,
  kKeepOne = 181,
  kSquadMember = 183,
};

}  // namespace

LRESULT CManageUsersDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_helper.Attach(m_hWnd);
  m_section.LoadSubSection(RootMessageSection, L"Users");
  m_section.SetDialogTexts(m_hWnd);
  m_helper.SetListFullRowStyle(IDC_USERS_LIST);
  RECT list{};
  ::GetClientRect(GetDlgItem(IDC_USERS_LIST), &list);
  m_helper.AddListColumn(IDC_USERS_LIST, m_section.GetText(kNameColumn), list.right - list.left);
  for (int i = 0; i < m_users.GetCount(); ++i)
    m_helper.AddListItem(IDC_USERS_LIST, m_users.Get(i)->name, reinterpret_cast<LPARAM>(m_users.Get(i)));
  // Read once at the start: a change of the access mode while the dialog is open is not noticed by
  // the checks below.
  m_accessOn = m_caller.GetAccessMode() != 0;
  if (m_caller.IsAdministrator()) {
    m_helper.ShowItem(IDC_USERS_ADMINISTRATOR, SW_SHOW);
    m_helper.EnableItem(IDC_USERS_ADMINISTRATOR, true);
  }
  CenterWindow(GetParent());
  return TRUE;
}

// The pointer from the row is returned only if the array still contains it, so callers must be
// ready for null.
CUserDetails* CManageUsersDlg::UserOfRow(int row) const {
  auto* user = reinterpret_cast<CUserDetails*>(m_helper.GetListItemData(IDC_USERS_LIST, row));
  return m_users.Contains(user) ? user : nullptr;
}

LRESULT CManageUsersDlg::OnSelection(int, LPNMHDR, BOOL&) {
  if (m_accessOn && !m_caller.IsAdministrator()) return 0;
  const int selected = m_helper.GetListSelectedCount(IDC_USERS_LIST);
  // Three selected rows, for example, enable Delete but not Edit, which works on a single shooter.
  m_helper.EnableItem(IDC_USERS_DELETE, selected >= 1);
  m_helper.EnableItem(IDC_USERS_EDIT, selected == 1);
  return 0;
}

LRESULT CManageUsersDlg::OnAdd(WORD, WORD, HWND, BOOL&) {
  // The new shooter belongs to this function until OK, so any other ending destroys him. Add then
  // takes him over, and from there on only the pointer it returned may be used.
  auto user = std::make_unique<CUserDetails>(m_app, CString());
  CUserDlg dlg(m_host, m_caller, m_app);
  dlg.m_user = user.get();
  dlg.m_users = &m_users;
  if (dlg.DoModal(m_hWnd) != 1) return 0;  // the new shooter is dropped
  CUserDetails* added = m_users.Add(std::move(user));
  m_helper.AddListItem(IDC_USERS_LIST, added->name, reinterpret_cast<LPARAM>(added));
  // The save gives him his UserID, which his record needs.
  m_users.SaveToFile(m_app.usersFile);
  WriteNewShooterRecord(m_app, *added, dlg.m_password, dlg.m_level);
  return 0;
}

LRESULT CManageUsersDlg::OnEdit(WORD, WORD, HWND, BOOL&) {
  // The check is repeated here because a double click arrives without passing through the Edit
  // button.
  if (m_accessOn && !m_caller.IsAdministrator()) return 0;
  if (m_helper.GetListSelectedCount(IDC_USERS_LIST) != 1) return 0;
  const int row = m_helper.GetListSelection(IDC_USERS_LIST);
  CUserDetails* user = UserOfRow(row);
  if (user == nullptr) return 0;
  CUserDlg dlg(m_host, m_caller, m_app);
  dlg.m_user = user;
  dlg.m_users = &m_users;
  dlg.m_squads = &m_squads;
  if (dlg.DoModal(m_hWnd) != 1) return 0;
  m_helper.SetListItemText(IDC_USERS_LIST, row, user->name);
  m_users.SaveToFile(m_app.usersFile);
  // A shooter with a record had it written by the dialog; the password comes back only without.
  WriteNewShooterRecord(m_app, *user, dlg.m_password, dlg.m_level);
  return 0;
}

LRESULT CManageUsersDlg::OnDelete(WORD, WORD, HWND, BOOL&) {
  const int selected = m_helper.GetListSelectedCount(IDC_USERS_LIST);
  if (selected <= 0) return 0;
  // At least one shooter has to remain: with five rows, selecting all five is refused, while four
  // may go.
  if (selected == m_helper.GetListItemCount(IDC_USERS_LIST)) {
    m_section.ShowMessageBox(m_hWnd, kKeepOne, kUsersCaption, MB_ICONEXCLAMATION);
    return 0;
  }
  // The users are collected before anything is deleted, because each deletion moves the rows below
  // it up and would upset the walk over the selection.
  std::vector<CUserDetails*> chosen;
  for (int row = -1; (row = static_cast<int>(::SendDlgItemMessageW(m_hWnd, IDC_USERS_LIST, LVM_GETNEXTITEM,
                                                                   static_cast<WPARAM>(row), LVNI_SELECTED))) >= 0;) {
    if (CUserDetails* user = UserOfRow(row)) chosen.push_back(user);
  }
  bool removed = false;
  for (CUserDetails* user : chosen) {
    // Item 1 serves both the squad message and the question.
    m_section.SetStringItem(1, user->name);
    const CString squad = m_squads.SquadWithMember(user->name);
    if (!squad.IsEmpty()) {
      m_section.SetStringItem(2, squad);
      m_section.ShowMessageBox(m_hWnd, kSquadMember, kUsersCaption, MB_ICONEXCLAMATION);
      // A squad member, or any answer but Yes, ends the whole run. Shooters already removed stay
      // removed and are saved below.
      break;
    }
    if (m_section.ShowMessageBox(m_hWnd, kDeleteQuestion, kUsersCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) break;
    // The row is looked up again by its user, since earlier deletions may have shifted it.
    LVFINDINFOW find{};
    find.flags = LVFI_PARAM;
    find.lParam = reinterpret_cast<LPARAM>(user);
    const int row = static_cast<int>(::SendDlgItemMessageW(m_hWnd, IDC_USERS_LIST, LVM_FINDITEMW,
                                                           static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
    // The row goes before the user, so that no row is left pointing at a removed one.
    if (row >= 0) m_helper.DeleteListItem(IDC_USERS_LIST, row);
    m_users.RemoveUser(user);
    removed = true;
  }
  // The records stay in the access file.
  if (removed) m_users.SaveToFile(m_app.usersFile);
  return 0;
}

LRESULT CManageUsersDlg::OnAdministrator(WORD, WORD, HWND, BOOL&) {
  // The flag makes the dialog store the new password itself, so nothing has to be fetched from it
  // afterwards.
  CAdminSettingsDlg dlg(m_caller, true);
  dlg.DoModal(m_hWnd);
  return 0;
}

LRESULT CManageUsersDlg::OnClose(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CManageUsersDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"ManageUsers");
  return 0;
}

LRESULT CManageUsersDlg::OnDoubleClick(int, LPNMHDR, BOOL& handled) { return OnEdit(0, 0, nullptr, handled); }
