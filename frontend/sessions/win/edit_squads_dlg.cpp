/*
 * Runs the squad editor as a modal dialog over m_core, which holds the edited name and members
 * apart from the caller's squad. A filter change rebuilds the list from m_core, and a tick sends
 * the listed ticks back to it; m_syncOn keeps the rebuild from being taken for user ticks. Name
 * and member changes also update the OK button. RunSquadEditor copies the result out only when the
 * dialog ends with 1.
 */
#include "sessions/win/edit_squads_dlg.h"

#include <commctrl.h>

#include <vector>

#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/win/show_help.h"

namespace {

enum EditSquadsMessages : unsigned {
  kSquadsCaption = 1,
  kShooterColumn = 121,
  kNameTaken = 130,  // !1 the name
};

}  // namespace

// Members are initialised in declaration order, so m_ownAccess must stay declared before m_access,
// which may refer to it.
CEditSquadsDlg::CEditSquadsDlg(UserDialogHost& host, CAppData& app, const SquadList& squads,
                               UserAccessFile* callerAccess)
    : m_host(host),
      m_app(app),
      m_squads(squads),
      m_ownAccess(callerAccess == nullptr ? std::make_unique<UserAccessFile>(app, nullptr) : nullptr),
      m_access(callerAccess != nullptr ? *callerAccess : *m_ownAccess) {}

LRESULT CEditSquadsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_helper.Attach(m_hWnd);
  m_section.LoadSubSection(RootMessageSection, L"Squads");
  m_section.SetDialogTexts(m_hWnd);
  // Name and ticks are taken from m_core while the dialog opens, so LoadFromSquad has to be called
  // before DoModal.
  SetDlgItemText(IDC_SQUAD_NAME, m_core.name);
  m_helper.SetListCheckBoxStyle(IDC_SQUAD_SHOOTERS);
  RECT list{};
  ::GetClientRect(GetDlgItem(IDC_SQUAD_SHOOTERS), &list);
  m_helper.AddListColumn(IDC_SQUAD_SHOOTERS, m_section.GetText(kShooterColumn), list.right - list.left);
  // Only the administrator adds shooters while access control is on.
  if (m_access.GetAccessMode() != 0 && !m_access.IsAdministrator()) {
    m_helper.EnableItem(IDC_SQUAD_NEW_SHOOTER, false);
    m_helper.ShowItem(IDC_SQUAD_NEW_SHOOTER, SW_HIDE);
  }
  FillList();
  m_helper.ShowItem(IDC_SQUAD_TOO_MANY, m_core.TooManyMembers() ? SW_SHOW : SW_HIDE);
  UpdateOkButton();
  CenterWindow(GetParent());
  return TRUE;
}

void CEditSquadsDlg::FillList() {
  // Ticking rows here raises LVN_ITEMCHANGED too. With members A and B, a sync after A's row was
  // added would report A alone as ticked, because B is not listed yet.
  m_syncOn = false;
  m_helper.ClearList(IDC_SQUAD_SHOOTERS);
  for (const SquadEditCore::Row& row : m_core.Rows(Users(m_app), m_helper.GetItemText(IDC_SQUAD_FILTER))) {
    // The item data is the shooter's pointer, which SyncMembers casts back.
    const int index = m_helper.AddListItem(IDC_SQUAD_SHOOTERS, row.user->name, reinterpret_cast<LPARAM>(row.user));
    m_helper.SetListCheck(IDC_SQUAD_SHOOTERS, index, row.ticked);
  }
  m_syncOn = true;
}

void CEditSquadsDlg::SyncMembers() {
  std::vector<const CUserDetails*> ticked;
  const int rows = m_helper.GetListItemCount(IDC_SQUAD_SHOOTERS);
  for (int row = 0; row < rows; ++row) {
    if (m_helper.GetListCheck(IDC_SQUAD_SHOOTERS, row) == 1)
      ticked.push_back(reinterpret_cast<const CUserDetails*>(m_helper.GetListItemData(IDC_SQUAD_SHOOTERS, row)));
  }
  // The filter goes along because the ticks cover only the rows listed under it.
  m_core.Sync(m_helper.GetItemText(IDC_SQUAD_FILTER), ticked);
  m_helper.ShowItem(IDC_SQUAD_TOO_MANY, m_core.TooManyMembers() ? SW_SHOW : SW_HIDE);
  UpdateOkButton();
}

void CEditSquadsDlg::UpdateOkButton() { m_helper.EnableItem(IDOK, m_core.CanConfirm()); }

LRESULT CEditSquadsDlg::OnNameChange(WORD, WORD, HWND, BOOL&) {
  m_core.name = m_helper.GetItemText(IDC_SQUAD_NAME);
  UpdateOkButton();
  return 0;
}

LRESULT CEditSquadsDlg::OnFilterChange(WORD, WORD, HWND, BOOL&) {
  FillList();
  return 0;
}

// The tick lives in the state image bits: 0x1000 unticked, 0x2000 ticked. A tick gives an XOR of
// 0x3000, which passes the mask; a selection changes only bit 0x2, which the mask removes.
LRESULT CEditSquadsDlg::OnRowChanged(int, LPNMHDR header, BOOL&) {
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  // Only a tick or an untick changes the members; selection and focus do not.
  if (!m_syncOn || (change->uChanged & LVIF_STATE) == 0 ||
      ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK) == 0)
    return 0;
  SyncMembers();
  return 0;
}

LRESULT CEditSquadsDlg::OnNewShooter(WORD, WORD, HWND, BOOL&) {
  if (!::IsWindowEnabled(GetDlgItem(IDC_SQUAD_NEW_SHOOTER))) return 0;
  CUserDetailsArray& users = Users(m_app);
  auto user = std::make_unique<CUserDetails>(m_app, CString());
  CUserDlg dlg(m_host, m_access, m_app);
  dlg.m_user = user.get();
  dlg.m_users = &users;
  if (dlg.DoModal(m_hWnd) != 1) return 0;  // the new shooter is dropped
  // Ownership moves into the array here; added is used from now on because user is empty.
  CUserDetails* added = users.Add(std::move(user));
  // The save gives him his UserID, which his member and his record take.
  users.SaveToFile(m_app.usersFile);
  WriteNewShooterRecord(m_app, *added, dlg.m_password, dlg.m_level);
  // The row is added directly instead of through FillList, so the new shooter is listed whatever
  // the filter says.
  const int row = m_helper.AddListItem(IDC_SQUAD_SHOOTERS, added->name, reinterpret_cast<LPARAM>(added));
  ::SendDlgItemMessageW(m_hWnd, IDC_SQUAD_SHOOTERS, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
  // The tick makes him a member through the member sync.
  m_helper.SetListCheck(IDC_SQUAD_SHOOTERS, row, true);
  return 0;
}

LRESULT CEditSquadsDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  if (!m_core.CanConfirm()) return 0;
  // A taken name keeps the dialog open with the name selected for retyping.
  if (m_core.NameTaken(m_squads)) {
    m_section.SetStringItem(1, m_core.name);
    m_section.ShowMessageBox(m_hWnd, kNameTaken, kSquadsCaption, MB_ICONEXCLAMATION);
    ::SendDlgItemMessageW(m_hWnd, IDC_SQUAD_NAME, EM_SETSEL, 0, -1);
    ::SetFocus(GetDlgItem(IDC_SQUAD_NAME));
    return 0;
  }
  EndDialog(1);
  return 0;
}

LRESULT CEditSquadsDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CEditSquadsDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"Squad");
  return 0;
}

int RunSquadEditor(HWND owner, UserDialogHost& host, CAppData& app, CSquad& squad, bool load,
                   UserAccessFile& callerAccess) {
  CEditSquadsDlg dlg(host, app, Squads(app), &callerAccess);
  if (load) dlg.LoadFromSquad(squad);
  const int result = static_cast<int>(dlg.DoModal(owner));
  // Other results, such as 2 from OnCancel or -1 from a dialog that failed to open, leave the
  // squad as it was.
  if (result == 1) dlg.SaveToSquad(squad);
  return result;
}
