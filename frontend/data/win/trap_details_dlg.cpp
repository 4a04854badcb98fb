/*
 * Shows the figures of the used traps in columns, one page at a time. DoModal starts the dialog,
 * OnInitDialog lists the traps and sizes the pages, and ShowPage fills the columns. The paging
 * buttons move m_pages first and then refresh the buttons and the columns from it. The caller must
 * set m_layout before DoModal, while m_flights may stay null.
 */
#include "data/win/trap_details_dlg.h"

namespace {

constexpr UINT kHeadingMessage = 100;
constexpr UINT kNoteMessage = 110;
constexpr UINT kImperialUnits = 111;
constexpr UINT kMetricUnits = 112;
constexpr int kPagingFontHeight = 13;

}  // namespace

CTrapDetailsDlg::~CTrapDetailsDlg() {
  if (m_pagingFont) ::DeleteObject(m_pagingFont);
}

INT_PTR CTrapDetailsDlg::DoModal(HWND owner) {
  // OnInitDialog dereferences m_layout, so a missing layout is refused here, as is a second run
  // while the window exists.
  if (m_hWnd != nullptr || m_layout == nullptr) return -1;
  m_bModal = true;
  // The dialog procedure gets 0 as its parameter, so the object is parked beforehand instead of
  // being passed through it.
  vk::win::ParkCreatingObject(static_cast<CDialogImplBase*>(this));
  const INT_PTR r = vk::ui::RunModalDialog(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(IDD_TRAP_DETAILS), owner,
                                           StartDialogProc, 0);
  vk::win::ParkCreatingObject(nullptr);
  m_hWnd = nullptr;
  m_bModal = false;
  return r;
}

LRESULT CTrapDetailsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_traps = ListUsedTraps(*m_layout);
  m_pages = TrapDetailsPages(static_cast<int>(m_traps.size()));
  m_section.LoadSubSection(RootMessageSection, L"Traps");
  m_section.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);

  // A negative height asks GDI for a character height of 13 rather than a cell height. The font is
  // kept in a member because the buttons go on using it until the window is gone; the destructor
  // deletes it.
  m_pagingFont =
      ::CreateFontW(-kPagingFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
  CDialogHelper::SetWindowFontText(GetDlgItem(IDC_TRAP_DETAILS_BACK), m_pagingFont, L"\u25C4");
  CDialogHelper::SetWindowFontText(GetDlgItem(IDC_TRAP_DETAILS_FORWARD), m_pagingFont, L"\u25BA");
  UpdatePaging();

  // The unit text goes into item 1 of the note. ShowPage sets item 1 to trap numbers, so the note
  // is composed before it runs.
  m_section.SetStringItem(1, m_section.GetText(m_helper.UsesMetricUnits() ? kMetricUnits : kImperialUnits));
  SetDlgItemText(IDC_TRAP_DETAILS_NOTE, m_section.GetTextWithItems(kNoteMessage));
  ShowPage();
  CenterWindow(GetParent());
  return TRUE;
}

void CTrapDetailsDlg::UpdatePaging() {
  const int show = m_pages.PagingShown() ? SW_SHOW : SW_HIDE;
  for (const int id : {IDC_TRAP_DETAILS_BACK, IDC_TRAP_DETAILS_FORWARD}) m_helper.ShowItem(id, show);
  m_helper.EnableItem(IDC_TRAP_DETAILS_BACK, m_pages.PagingShown() && m_pages.CanGoBack());
  m_helper.EnableItem(IDC_TRAP_DETAILS_FORWARD, m_pages.PagingShown() && m_pages.CanGoForward());
}

void CTrapDetailsDlg::ShowPage() {
  std::vector<int> page;
  for (int column = 0; column < kColumns; ++column) {
    const bool shown = m_pages.ColumnShown(column);
    const int show = shown ? SW_SHOW : SW_HIDE;
    m_helper.ShowItem(kHeadings[column], show);
    for (const auto& row : kValues) m_helper.ShowItem(row[column], show);
    if (!shown) continue;
    // Column 2 of a page starting at 6 takes m_traps[8]. The lookup comes after the shown test,
    // which keeps unused columns from indexing past the list.
    const int trap = m_traps[static_cast<std::size_t>(m_pages.Start() + column)];
    page.push_back(trap);
    m_section.SetIntItem(1, trap);
    SetDlgItemText(kHeadings[column], m_section.GetTextWithItems(kHeadingMessage));
  }
  // The page's traps measured by a fresh temporary view, made and gone within this call.
  std::vector<TrapFlightFigures> figures;
  if (m_flights && !page.empty()) figures = m_flights->Measure(*m_layout, page);
  // Without a flight source, or with fewer results than traps, the missing entries become default
  // figures, so figures[column] exists for each trap below.
  figures.resize(page.size());
  const bool imperial = !m_helper.UsesMetricUnits();
  // The index into page serves as the screen column too, which holds as long as the shown columns
  // run from 0 without gaps.
  for (std::size_t column = 0; column < page.size(); ++column) {
    const LayoutTrap* trap = m_layout->GetTrap(page[column]);
    const TrapColumnTexts texts = trap ? FormatTrapColumn(*trap, figures[column], imperial) : TrapColumnTexts{};
    for (int row = 0; row < kRows; ++row) SetDlgItemText(kValues[row][column], texts.rows[row]);
  }
}

LRESULT CTrapDetailsDlg::OnBack(WORD, WORD, HWND, BOOL&) {
  if (m_pages.Back()) {
    UpdatePaging();
    ShowPage();
  }
  return 0;
}

LRESULT CTrapDetailsDlg::OnForward(WORD, WORD, HWND, BOOL&) {
  if (m_pages.Forward()) {
    UpdatePaging();
    ShowPage();
  }
  return 0;
}

LRESULT CTrapDetailsDlg::OnClose(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}
