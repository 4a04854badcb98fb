#include "sessions/win/handicap_yardage_dlg.h"

namespace {

// One entry of the list; item 1 is the yardage.
constexpr UINT kEntryMessage = 101;

}  // namespace

INT_PTR CSelectHandicapYardageDlg::DoModal(HWND owner) {
  if (m_hWnd != nullptr) return -1;
  m_bModal = true;
  vk::win::ParkCreatingObject(static_cast<CDialogImplBase*>(this));
  const INT_PTR r = vk::ui::RunModalDialog(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(IDD_HANDICAP_YARDAGE),
                                           owner, StartDialogProc, 0);
  vk::win::ParkCreatingObject(nullptr);
  m_hWnd = nullptr;
  m_bModal = false;
  return r;
}

LRESULT CSelectHandicapYardageDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"SelectYardage");
  m_section.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  // The list sorts by text; the two-digit numbers keep it in yardage order, and a yardage
  // outside the list leaves the first entry (16) selected.
  for (int yards = kNearest; yards <= kFarthest; ++yards) {
    m_section.SetIntItem(1, yards);
    const int index = m_helper.AddComboItem(IDC_YARDAGE_LIST, m_section.GetTextWithItems(kEntryMessage), yards);
    if (index == 0 || yards == m_yardage)
      SendDlgItemMessage(IDC_YARDAGE_LIST, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CSelectHandicapYardageDlg::OnCloseButton(WORD, WORD id, HWND, BOOL&) {
  if (id == IDOK) m_yardage = static_cast<int>(m_helper.GetComboSelData(IDC_YARDAGE_LIST));
  EndDialog(id);
  return 0;
}
