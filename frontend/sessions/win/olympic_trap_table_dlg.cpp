/*
 * Runs the modal choice of an Olympic trap table and its option. List entries count from 0 and
 * m_table from 1, so filling the list and reading it back shift by one; both fields change on OK
 * only.
 */
#include "sessions/win/olympic_trap_table_dlg.h"

namespace {

// Messages 120 to 128 name tables 1 to 9.
constexpr UINT kFirstTableMessage = 120;

}  // namespace

// Refuses a second run while the window is open.
INT_PTR COlympicTrapTableDlg::DoModal(HWND owner) {
  if (m_hWnd != nullptr) return -1;
  m_bModal = true;
  vk::win::ParkCreatingObject(static_cast<CDialogImplBase*>(this));
  const INT_PTR r = vk::ui::RunModalDialog(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(IDD_OLYMPIC_TRAP_TABLE),
                                           owner, StartDialogProc, 0);
  vk::win::ParkCreatingObject(nullptr);
  // Must be cleared, or the next DoModal would return -1.
  m_hWnd = nullptr;
  m_bModal = false;
  return r;
}

LRESULT COlympicTrapTableDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"OlympicTraps");
  m_section.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  // A table outside 1..9 leaves the first entry selected.
  for (int i = 0; i < kTables; ++i) {
    const int index = m_helper.AddComboItem(IDC_OLYMPIC_TABLE, m_section.GetText(kFirstTableMessage + i), i);
    // The first entry is selected at once and a match replaces it: m_table 4 matches at i = 3,
    // message 123.
    if (i == 0 || m_table == i + 1) SendDlgItemMessage(IDC_OLYMPIC_TABLE, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  CheckDlgButton(IDC_OLYMPIC_OPTION, m_option ? BST_CHECKED : BST_UNCHECKED);
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT COlympicTrapTableDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  m_table = static_cast<int>(m_helper.GetComboSelData(IDC_OLYMPIC_TABLE)) + 1;
  m_option = IsDlgButtonChecked(IDC_OLYMPIC_OPTION) == BST_CHECKED;
  EndDialog(1);
  return 0;
}

LRESULT COlympicTrapTableDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}
