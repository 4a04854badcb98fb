/*
 * Runs the modal squad list on top of a SelectSquadCore that lives for one DoModal. Each list row
 * carries the core's squad index as item data, so the handlers go from selection to index to
 * squad, change the core and then refresh the list. A new squad is written to the file at once,
 * while edits and deletions wait for OK, or for a double click in choosing mode, to commit and
 * write them. With any other ending DoModal has the core restore the list.
 */
#include "sessions/win/select_squad_dlg.h"

#include <commctrl.h>

#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/file_system.h"
#include "foundation/win/show_help.h"
#include "platform/ui_seam.h"

namespace {

enum SelectSquadMessages : UINT {
  kSelectSquadCaption = 1,
  kSelectSquadNameColumn = 120,
  kSelectSquadMembersColumn = 121,
  kSelectSquadDeleteQuestion = 130,
};

constexpr int kSelectSquadNameWidth = 100;
constexpr wchar_t kSelectSquadHelpPage[] = L"SelectSquad";

}  // namespace

INT_PTR CSelectSquadDlg::DoModal(HWND owner) {
  // Cleared first, so a run ended by Cancel cannot leave the squad of an earlier run as the
  // choice.
  m_chosen = nullptr;
  if (m_squads == nullptr) return IDCANCEL;
  m_core = std::make_unique<SelectSquadCore>(*m_squads, m_mode);
  const INT_PTR result = CDialogImpl<CSelectSquadDlg>::DoModal(owner);
  // Whatever ended the run without OK restores the list.
  if (result != IDOK) m_core->Cancel();
  // From here GetSelectedSquad answers null; the handlers use m_core unchecked because they run
  // only inside the modal loop.
  m_core.reset();
  return result;
}

LRESULT CSelectSquadDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"SelectSquad");
  m_section.SetDialogTexts(m_hWnd);
  SetWindowText(m_section.GetText(kSelectSquadCaption));
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(m_section.GetText(kSelectSquadCaption));
  m_accessUser = AccessShooter{};
  // A member rather than a local, because its address goes to UserAccessFile and must outlast this
  // handler.
  if (m_user != nullptr) m_accessUser = AccessShooter{m_user->UserID, m_user->name};
  m_access = std::make_unique<UserAccessFile>(m_app, m_user != nullptr ? &m_accessUser : nullptr);

  m_helper.SetListFullRowStyle(IDC_SELECT_SQUAD_LIST);
  RECT client{};
  ::GetClientRect(GetDlgItem(IDC_SELECT_SQUAD_LIST), &client);
  // Room for a vertical scroll bar is kept free. With a client width of 300 and a 17 pixel bar the
  // members column gets 183; at 150 the rest is 33 and the minimum of 40 applies.
  const int rest = client.right - client.left - kSelectSquadNameWidth - ::GetSystemMetrics(SM_CXVSCROLL);
  m_helper.AddListColumn(IDC_SELECT_SQUAD_LIST, m_section.GetText(kSelectSquadNameColumn), kSelectSquadNameWidth);
  m_helper.AddListColumn(IDC_SELECT_SQUAD_LIST, m_section.GetText(kSelectSquadMembersColumn), rest > 40 ? rest : 40);
  FillList();
  UpdateButtons();
  CenterWindow(GetParent());
  return TRUE;
}

void CSelectSquadDlg::FillList() {
  m_helper.ClearList(IDC_SELECT_SQUAD_LIST);
  for (const SelectSquadCore::Row& row : m_core->Rows()) {
    // The item data is the core's index, which SelectedIndex reads back; the row number must not
    // be used in its place.
    const int item = m_helper.AddListItem(IDC_SELECT_SQUAD_LIST, row.name, row.index);
    m_helper.SetListSubItemText(IDC_SELECT_SQUAD_LIST, item, 1, row.members);
  }
}

void CSelectSquadDlg::UpdateButtons() {
  const SelectSquadCore::Buttons b =
      SelectSquadCore::ButtonStates(m_helper.GetListSelectedCount(IDC_SELECT_SQUAD_LIST), m_mode);
  m_helper.EnableItem(IDC_SELECT_SQUAD_DELETE, b.remove);
  m_helper.EnableItem(IDC_SELECT_SQUAD_EDIT, b.edit);
  m_helper.EnableItem(IDOK, b.ok);
}

int CSelectSquadDlg::SelectedIndex() const {
  if (m_helper.GetListSelectedCount(IDC_SELECT_SQUAD_LIST) != 1) return -1;
  const int row = m_helper.GetListSelection(IDC_SELECT_SQUAD_LIST);
  return row < 0 ? -1 : static_cast<int>(m_helper.GetListItemData(IDC_SELECT_SQUAD_LIST, row));
}

CSquad* CSelectSquadDlg::GetSelectedSquad() const {
  // Callable from outside the run too, when there is neither core nor window to ask.
  if (m_core == nullptr || m_hWnd == nullptr) return nullptr;
  return m_core->Squad(SelectedIndex());
}

// The password is asked for only when nobody is logged in, since || stops at the first true
// answer.
bool CSelectSquadDlg::MayChange() { return m_access->IsLoggedIn() || m_access->AskUserPassword(nullptr) == 1; }

bool CSelectSquadDlg::MayDelete() {
  return m_access->IsAdministrator() || m_access->IsLevel1() || m_access->AskLevel1Password(nullptr) == 1;
}

void CSelectSquadDlg::WriteList() {
  SaveResult result;
  // Saves *m_squads as it stands, so callers commit the core first. A failure is reported but does
  // not keep the dialog open.
  if (WriteSquadFile(*m_squads, m_app.Platform().Files(), m_app.squadsFile, &result) != 0)
    m_app.Platform().ReportSaveFailure(result);
}

LRESULT CSelectSquadDlg::OnItemChanged(int, LPNMHDR, BOOL&) {
  UpdateButtons();
  return 0;
}

LRESULT CSelectSquadDlg::OnDoubleClick(int, LPNMHDR, BOOL&) {
  if (m_mode == SelectSquadCore::kManaging) {
    EditSquad();
    return 0;
  }
  // Without exactly one selected row the double click does nothing and the dialog stays open.
  if (CSquad* squad = GetSelectedSquad()) {
    m_chosen = squad;
    m_core->Commit();
    if (m_core->Changed()) WriteList();
    EndDialog(IDOK);
  }
  return 0;
}

LRESULT CSelectSquadDlg::OnCloseButton(WORD, WORD id, HWND, BOOL&) {
  if (id == IDOK) {
    // Read before EndDialog, while the selection and the core still exist.
    m_chosen = GetSelectedSquad();
    m_core->Commit();
    if (m_core->Changed()) WriteList();
  }
  EndDialog(id);
  return 0;
}

LRESULT CSelectSquadDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(kSelectSquadHelpPage);
  return 0;
}

// A new squad is the venue's at once: the file gets the squads as a Cancel would leave them.
LRESULT CSelectSquadDlg::OnNewSquad(WORD, WORD, HWND, BOOL&) {
  if (!MayChange()) return 0;
  auto squad = std::make_unique<CSquad>();
  // The squad is still owned here, so leaving the editor without OK simply frees it.
  if (m_editor.Run(::GetActiveWindow(), *squad, false, *m_access) != IDOK) return 0;
  const int index = m_core->Add(std::move(squad));
  SaveResult result;
  if (m_core->WriteKept(m_app.Platform().Files(), m_app.squadsFile, &result) != 0)
    m_app.Platform().ReportSaveFailure(result);
  const CSquad* added = m_core->Squad(index);
  const int item = m_helper.AddListItem(IDC_SELECT_SQUAD_LIST, added->name, index);
  CString members;
  added->JoinMemberNames(members, L", ");
  m_helper.SetListSubItemText(IDC_SELECT_SQUAD_LIST, item, 1, members);
  return 0;
}

void CSelectSquadDlg::EditSquad() {
  const int index = SelectedIndex();
  CSquad* squad = m_core->Squad(index);
  if (squad == nullptr || !MayChange()) return;
  if (m_editor.Run(::GetActiveWindow(), *squad, true, *m_access) != IDOK) return;
  // The editor has already changed the squad in place; this tells the core which one it was.
  m_core->Edited(index);
  const int row = m_helper.GetListSelection(IDC_SELECT_SQUAD_LIST);
  CString members;
  squad->JoinMemberNames(members, L", ");
  m_helper.SetListSubItemText(IDC_SELECT_SQUAD_LIST, row, 0, squad->name);
  m_helper.SetListSubItemText(IDC_SELECT_SQUAD_LIST, row, 1, members);
}

LRESULT CSelectSquadDlg::OnEditSquad(WORD, WORD, HWND, BOOL&) {
  EditSquad();
  return 0;
}

LRESULT CSelectSquadDlg::OnDeleteSquad(WORD, WORD, HWND, BOOL&) {
  const int index = SelectedIndex();
  const CSquad* squad = m_core->Squad(index);
  if (squad == nullptr || !MayDelete()) return 0;
  m_section.SetStringItem(1, squad->name);
  const CString text = m_section.GetTextWithItems(kSelectSquadDeleteQuestion);
  const CString caption = m_section.GetText(kSelectSquadCaption);
  if (vk::ui::ShowMessageBoxW(m_hWnd, text, caption, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
  m_core->Remove(index);
  // Refilled as a whole, so that the rows take their indices afresh from the core after the
  // removal.
  FillList();
  UpdateButtons();
  return 0;
}
