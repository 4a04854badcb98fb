/*
 * Shows one squad member at a time against the chosen layout targets, and puts the same choice on
 * printed or PDF pages. Two fields steer it: m_shown, set by the tabs, and m_chosen, the list rows
 * selected. A change of either ends in Update, which shows, hides and invalidates the owner-drawn
 * windows; the plots themselves are drawn only in OnDrawItem. Pages are built from m_chosen too,
 * one per member, so they follow the selection on screen.
 */
#include "modes/win/squad_results_dlg.h"

#include <commctrl.h>

#include <algorithm>

#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "modes/rifle_history_file.h"
#include "modes/win/target_history_dlg.h"
#include "results/page_items.h"
#include "sessions/win/session_results_dlg.h"

namespace {

// Section "Results".
constexpr int kResultsCaption = 1;
constexpr int kResultsPdfTitle = 160;
constexpr int kResultsPdfFilter = 161;
constexpr int kResultsSaveFailed = 162;
constexpr int kResultsPrintFailed = 163;
constexpr int kResultsJobName = 171;

}  // namespace

// m_pages is given m_section before OnInitDialog has loaded its texts. The header declares
// m_section first, so it is already constructed by then; keep that order.
CTargetSquaddingResultsDlg::CTargetSquaddingResultsDlg(CAppData& app, ResultsOutputs& outputs,
                                                       SquadResultsSource& results, const CWorldDefinition& layout,
                                                       std::vector<CUserDetails*> members)
    : m_members(std::move(members)),
      m_app(app),
      m_outputs(outputs),
      m_results(results),
      m_layout(layout),
      m_pages(app, m_section, app.DataFilePath(kRifleHistoryFile)) {}

LRESULT CTargetSquaddingResultsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  // Without members there is nothing to show, and front() on an empty vector is undefined, so this
  // test has to come first.
  if (m_members.empty()) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  m_shown = m_members.front();
  m_section.LoadSubSection(RootMessageSection, L"Results");
  m_section.SetDialogTexts(m_hWnd);
  ::SetWindowTextW(m_hWnd, Text(kResultsCaption));
  m_helper.Attach(m_hWnd);
  m_tabs = GetDlgItem(kSquadResultsTabs);
  // Tabs go in at the member's own index; OnTabChanged uses the tab number directly as an index
  // into m_members.
  for (size_t i = 0; i < m_members.size(); ++i) {
    TCITEMW tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = const_cast<wchar_t*>(m_members[i]->name.GetString());
    ::SendMessageW(m_tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&tab));
  }
  const int count = m_layout.GetTargetCount();
  m_chosen.reserve(static_cast<size_t>(count) + 1);
  // Layout targets count from 1 and list rows from 0, so row i stands for target i + 1. A missing
  // target still gets an empty row, because skipping it would shift every later row onto the wrong
  // target.
  for (int number = 1; number <= count; ++number) {
    const LayoutTarget* target = m_layout.GetTarget(number);
    m_helper.AddListBoxItem(kSquadResultsList, target != nullptr ? target->name : L"", number);
  }
  ::SendDlgItemMessageW(m_hWnd, kSquadResultsList, LB_SETSEL, TRUE, -1);
  // LB_SETSEL sends no LBN_SELCHANGE, so selecting all rows above does not reach OnChoiceChanged;
  // the choice must be read by hand before Update uses it.
  ReadChoice();
  Update();
  CenterWindow(GetParent());
  return TRUE;
}

// Rebuilds m_chosen from the list box in ascending row order, so cells and page entries follow the
// layout's order and not the order of clicking.
void CTargetSquaddingResultsDlg::ReadChoice() {
  m_chosen.clear();
  const auto count = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kSquadResultsList, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // LB_GETSEL gives a positive value for a selected row, 0 for an unselected one and LB_ERR (-1)
    // on failure, so a plain non-zero test would take an error for a selection.
    if (::SendDlgItemMessageW(m_hWnd, kSquadResultsList, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
      m_chosen.push_back(i);
  }
}

// Picks the layout from the number chosen: none shows the hint, one the large area, several the
// small cells. With three chosen, cells 0 to 2 appear with their lines and the rest are hidden.
// Targets beyond kEntriesPerPage get no cell.
void CTargetSquaddingResultsDlg::Update() {
  const int n = static_cast<int>(m_chosen.size());
  m_helper.ShowItem(kSquadResultsArea, n == 1 ? SW_SHOW : SW_HIDE);
  m_helper.ShowItem(kSquadResultsHint, n == 0 ? SW_SHOW : SW_HIDE);
  for (int i = 0; i < history::kEntriesPerPage; ++i) {
    const int show = n > 1 && i < n ? SW_SHOW : SW_HIDE;
    m_helper.ShowItem(kHistoryCells[i], show);
    m_helper.ShowItem(kHistoryCellLines[i], show);
    if (show == SW_SHOW) {
      // The line names the target the cell shows.
      const LayoutTarget* target = m_layout.GetTarget(m_chosen[static_cast<size_t>(i)] + 1);
      ::SetDlgItemTextW(m_hWnd, kHistoryCellLines[i], target != nullptr ? target->name : L"");
      ::InvalidateRect(GetDlgItem(kHistoryCells[i]), nullptr, TRUE);
    }
  }
  if (n <= 1) ::InvalidateRect(GetDlgItem(kSquadResultsArea), nullptr, TRUE);
}

LRESULT CTargetSquaddingResultsDlg::OnTabChanged(int, LPNMHDR, BOOL&) {
  const auto tab = static_cast<int>(::SendMessageW(m_tabs, TCM_GETCURSEL, 0, 0));
  // TCM_GETCURSEL gives -1 when no tab is selected; the member shown before then stays.
  if (tab >= 0 && tab < static_cast<int>(m_members.size())) m_shown = m_members[static_cast<size_t>(tab)];
  Update();
  return 0;
}

LRESULT CTargetSquaddingResultsDlg::OnChoiceChanged(WORD, WORD, HWND, BOOL&) {
  ReadChoice();
  Update();
  return 0;
}

// Draws the large area or one small cell, told apart by control id. The white fill comes before
// the tests for something to show, so a window with no target is left blank and not with its old
// picture.
LRESULT CTargetSquaddingResultsDlg::OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  const bool area = item->CtlID == kSquadResultsArea;
  const auto* cell = std::find(std::begin(kHistoryCells), std::end(kHistoryCells), static_cast<int>(item->CtlID));
  // Another owner-drawn control is left to default handling.
  if (!area && cell == std::end(kHistoryCells)) {
    handled = FALSE;
    return 0;
  }
  ::FillRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  // The large area shows the one chosen target, cell i the i-th of several.
  const size_t position = area ? 0 : static_cast<size_t>(cell - std::begin(kHistoryCells));
  const bool shown = area ? m_chosen.size() == 1 : m_chosen.size() > 1 && position < m_chosen.size();
  if (!shown || m_shown == nullptr) return TRUE;
  const int index = m_chosen[position];
  const CGameTarget* target = TargetPlot::FindLayoutTarget(m_layout, index + 1);
  if (target == nullptr) return TRUE;
  // The shown member's shots on the target's game-target picture; without a result the picture
  // and its aim point.
  const TargetHistoryEntry* result = m_results.GetTargetResult(*m_shown, index);
  const RECT& r = item->rcItem;
  const PlotRect rect{static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right - r.left),
                      static_cast<float>(r.bottom - r.top)};
  std::vector<PlotStep> steps;
  TargetPlot(target, result).Draw(steps, rect, *target);
  DrawTargetPlotSteps(item->hDC, steps);
  return TRUE;
}

// Takes the same first kEntriesPerPage targets that the cells show. A target without a result
// stays in as a null entry, which keeps entries and names in step by position.
void CTargetSquaddingResultsDlg::BuildMemberPage(CUserDetails& member, PageItemList& list) {
  const int n = std::min(static_cast<int>(m_chosen.size()), history::kEntriesPerPage);
  std::vector<const TargetHistoryEntry*> entries;
  std::vector<CString> names;
  for (int k = 0; k < n; ++k) {
    const int index = m_chosen[static_cast<size_t>(k)];
    entries.push_back(m_results.GetTargetResult(member, index));
    const LayoutTarget* target = m_layout.GetTarget(index + 1);
    names.emplace_back(target != nullptr ? target->name : L"");
  }
  // The pointers are taken only once names is complete: growing the vector can move its strings
  // and would leave earlier pointers dangling.
  std::vector<const CString*> titles;
  for (const CString& name : names) titles.push_back(&name);
  HistoryPageHeader header;
  header.name = member.name;
  header.hasDate = m_results.GetFirstRoundTime(member, header.firstRound);
  BuildHistoryPage(list, m_pages, &header, entries.data(), titles.data(), n);
}

// Prints one page per member, page p being members[p]. The callback holds the list by reference;
// the temporary list from OnPrintShown lives until this call returns.
void CTargetSquaddingResultsDlg::PrintMembers(const std::vector<CUserDetails*>& members) {
  const bool printed =
      PrintHistoryPages(m_outputs, m_hWnd, Text(kResultsJobName), static_cast<int>(members.size()),
                        [&](int p, PageItemList& list) { BuildMemberPage(*members[static_cast<size_t>(p)], list); });
  if (!printed) m_section.ShowMessageBox(m_hWnd, kResultsPrintFailed, kResultsCaption, MB_OK | MB_ICONWARNING);
}

LRESULT CTargetSquaddingResultsDlg::OnPrintAll(WORD, WORD, HWND, BOOL&) {
  PrintMembers(m_members);
  return 0;
}

LRESULT CTargetSquaddingResultsDlg::OnPrintShown(WORD, WORD, HWND, BOOL&) {
  PrintMembers({m_shown});
  return 0;
}

LRESULT CTargetSquaddingResultsDlg::OnSavePdf(WORD, WORD, HWND, BOOL&) {
  // The PDF holds a page for each member, whichever tab is shown.
  SaveHistoryPdf(m_outputs, m_hWnd, m_section, kResultsPdfTitle, kResultsPdfFilter, kResultsSaveFailed, kResultsCaption,
                 static_cast<int>(m_members.size()),
                 [&](int p, PageItemList& list) { BuildMemberPage(*m_members[static_cast<size_t>(p)], list); });
  return 0;
}

LRESULT CTargetSquaddingResultsDlg::OnClose(WORD, WORD id, HWND, BOOL&) {
  // The button's id, IDOK or IDCANCEL, becomes the result of DoModal.
  EndDialog(id);
  return 0;
}

// The results have no manual page of their own.
LRESULT CTargetSquaddingResultsDlg::OnHelp(WORD, WORD, HWND, BOOL&) { return 0; }
