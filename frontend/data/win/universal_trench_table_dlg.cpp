/*
 * Asks for a trench table and the marked-trap flag, then has the layout build its targets from
 * them. ChooseUniversalTrenchTable presets the dialog members, runs DoModal and reads them back
 * only after OK. OnInitDialog and OnOk translate between table numbers from 1 and combo data from
 * 0.
 */
#include "data/win/universal_trench_table_dlg.h"

namespace {

constexpr UINT kTableMessage = 120;

}  // namespace

INT_PTR CUniversalTrenchTableDlg::DoModal(HWND owner) {
  // One object can run only one window at a time; m_hWnd is cleared after the run so that it can
  // be used again.
  if (m_hWnd != nullptr) return -1;
  m_bModal = true;
  vk::win::ParkCreatingObject(static_cast<CDialogImplBase*>(this));
  const INT_PTR r = vk::ui::RunModalDialog(CWindow::InstanceOfThisModule(),
                                           MAKEINTRESOURCEW(IDD_UNIVERSAL_TRENCH_TABLE), owner, StartDialogProc, 0);
  vk::win::ParkCreatingObject(nullptr);
  m_hWnd = nullptr;
  m_bModal = false;
  return r;
}

LRESULT CUniversalTrenchTableDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"UniversalTrench");
  m_section.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  for (int n = 1; n <= kTables; ++n) {
    m_section.SetIntItem(1, n);
    m_helper.AddComboItem(IDC_TRENCH_TABLE, m_section.GetTextWithItems(kTableMessage), n - 1);
  }
  // Table 3 looks for data 2. The default of -1 looks for -2, which no entry has, so the first
  // table is selected instead.
  if (m_helper.SelectComboByData(IDC_TRENCH_TABLE, m_table - 1) < 0)
    SendDlgItemMessage(IDC_TRENCH_TABLE, CB_SETCURSEL, 0, 0);
  CheckDlgButton(IDC_TRENCH_NO_MARKED_TRAP, m_noMarkedTrap ? BST_CHECKED : BST_UNCHECKED);
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CUniversalTrenchTableDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  m_table = static_cast<int>(m_helper.GetComboSelData(IDC_TRENCH_TABLE)) + 1;
  m_noMarkedTrap = IsDlgButtonChecked(IDC_TRENCH_NO_MARKED_TRAP) == BST_CHECKED;
  EndDialog(1);
  return 0;
}

LRESULT CUniversalTrenchTableDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

bool ChooseUniversalTrenchTable(HWND owner, CWorldDefinition& layout, int& table, bool& noMarkedTrap) {
  CUniversalTrenchTableDlg dlg;
  dlg.m_table = table;
  dlg.m_noMarkedTrap = noMarkedTrap;
  if (dlg.DoModal(owner) != 1) return false;
  // Both values are handed back before the layout builds, so they are already updated if it then
  // returns false.
  table = dlg.m_table;
  noMarkedTrap = dlg.m_noMarkedTrap;
  return layout.BuildUniversalTrenchTargets(table, noMarkedTrap, nullptr, 0);
}
