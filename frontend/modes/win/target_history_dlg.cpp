/*
 * Lists the entries of a history file and shows the chosen ones: a single one large with its
 * figures, several as small cells. m_entries owns the entries, and each list row carries a raw
 * pointer to one. ChosenEntries turns the selection back into pointers; UpdateDisplay stores them
 * in m_chosen and m_chosenCount, from which OnDrawItem paints. Printing and saving read the
 * selection afresh, so their pages can hold more entries than the cells.
 */
#include "modes/win/target_history_dlg.h"

#include <algorithm>

#include "foundation/app_data.h"
#include "foundation/win/date_text.h"
#include "foundation/win/show_help.h"
#include "results/page_items.h"
#include "sessions/win/session_results_dlg.h"

namespace {

// Section "TargetHistory".
constexpr int kHistoryCaption = 1;
constexpr int kMetresText = 50;
constexpr int kMillimetresText = 56;
constexpr int kYardsText = 60;
constexpr int kInchesText = 70;
constexpr int kHistoryPdfFilter = 110;
constexpr int kHistorySaveFailed = 111;
// First of three consecutive texts, as is kGroupLabels: figure i takes the base plus i, so the
// rifle labels are 120 to 122 and the group labels 123 to 125.
constexpr int kRifleLabels = 120;
constexpr int kGroupLabels = 123;
constexpr int kHistoryNoteText = 103;
constexpr int kHistoryTooManyText = 104;
constexpr int kTargetGroupListText = 130;
constexpr int kHistoryJobName = 171;
constexpr int kHistoryPrintFailed = 172;
constexpr int kAreaMargin = 40;
constexpr int kCellMargin = 5;
constexpr double kHistoryMetresPerYard = 0.9144;
constexpr double kHistoryMetresPerInch = 0.0254;

constexpr int kFigureLabels[3] = {kHistoryFigureLabel1, kHistoryFigureLabel2, kHistoryFigureLabel3};
constexpr int kHistoryFigureControls[] = {
    kHistoryFigureLabel1, kHistoryFigureLabel2, kHistoryFigureLabel3, kHistoryFigure1,   kHistoryFigure2,
    kHistoryFigure3,      kHistoryDistanceUnit, kHistoryHeightUnit,   kHistoryScaleUnit, kHistoryScore};

}  // namespace

CTargetShootingHistoryDlg::CTargetShootingHistoryDlg(CAppData& app, ResultsOutputs& outputs, const CString& historyPath)
    : m_app(app), m_outputs(outputs), m_historyPath(historyPath), m_pages(app, m_section, historyPath) {}

CTargetShootingHistoryDlg::~CTargetShootingHistoryDlg() {
  // A control does not take ownership of a font set with WM_SETFONT, so the dialog deletes it
  // itself.
  if (m_scoreFont != nullptr) ::DeleteObject(m_scoreFont);
}

// Sets the units for a rifle entry. ShowOneEntry calls it again for each such entry, because
// showing a target group blanks two of these labels and may change the third.
void CTargetShootingHistoryDlg::SetUnitLabels() {
  const bool metric = m_helper.UsesMetricUnits();
  ::SetDlgItemTextW(m_hWnd, kHistoryDistanceUnit, Text(metric ? kMetresText : kYardsText));
  ::SetDlgItemTextW(m_hWnd, kHistoryHeightUnit, Text(metric ? kMetresText : kYardsText));
  ::SetDlgItemTextW(m_hWnd, kHistoryScaleUnit, Text(metric ? kMillimetresText : kInchesText));
}

LRESULT CTargetShootingHistoryDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"TargetHistory");
  m_section.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  m_helper.UsesMetricUnits(true);
  m_list = GetDlgItem(kHistoryList);
  SetUnitLabels();

  // The list rows point into these entries, so m_entries must not be refilled or trimmed while the
  // rows exist.
  m_entries = ReadTargetHistoryFile(m_historyPath);
  for (const auto& entry : m_entries) {
    CDateText date;
    date.InitFromTime(entry->time);
    CString text = date.Format(1);
    // A target-group row puts the date and the target number into a message text as items 1 and 2;
    // a rifle row is the date alone.
    if (entry->fromTargetGroup) {
      m_section.SetStringItem(1, text.GetString());
      m_section.SetIntItem(2, entry->targetNumber);
      text = m_section.GetTextWithItems(kTargetGroupListText);
    }
    m_helper.AddListBoxItem(kHistoryList, text.GetString(), reinterpret_cast<LPARAM>(entry.get()));
  }
  m_scoreFont = CDialogHelper::CreateGuiFont(24, FW_NORMAL);
  ::SendDlgItemMessageW(m_hWnd, kHistoryScore, WM_SETFONT, reinterpret_cast<WPARAM>(m_scoreFont), TRUE);
  // Runs once with the new list, so the hint, the cells and the print and PDF buttons start in
  // agreement with the selection.
  UpdateDisplay();
  CenterWindow(GetParent());
  return TRUE;
}

// Collects every selected entry in list order, with no page limit. The pointers stay owned by
// m_entries.
std::vector<const TargetHistoryEntry*> CTargetShootingHistoryDlg::ChosenEntries() const {
  std::vector<const TargetHistoryEntry*> chosen;
  const auto count = static_cast<int>(::SendMessageW(m_list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // The test is for zero or less because LB_GETSEL returns LB_ERR (-1) on failure.
    if (::SendMessageW(m_list, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0) continue;
    const auto data = ::SendMessageW(m_list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
    chosen.push_back(reinterpret_cast<const TargetHistoryEntry*>(data));
  }
  return chosen;
}

// Fills the three figures for a single entry. A target group uses them for its shot count and size
// and leaves the third and the score empty; a rifle entry uses them for distance, height and ring
// scale.
void CTargetShootingHistoryDlg::ShowOneEntry(const TargetHistoryEntry& entry) {
  const bool metric = m_helper.UsesMetricUnits();
  for (int i = 0; i < 3; ++i) {
    const int label = (entry.fromTargetGroup ? kGroupLabels : kRifleLabels) + i;
    ::SetDlgItemTextW(m_hWnd, kFigureLabels[i], Text(label));
  }
  if (entry.fromTargetGroup) {
    ::SetDlgItemTextW(m_hWnd, kHistoryDistanceUnit, L"");
    ::SetDlgItemTextW(m_hWnd, kHistoryScaleUnit, L"");
    // The group's size is shown in metres or inches: its label says which.
    ::SetDlgItemTextW(m_hWnd, kHistoryHeightUnit, Text(metric ? kMetresText : kInchesText));
    m_helper.SetItemDouble(kHistoryFigure1, entry.Count(), L"%0.0f");
    const double size = entry.GetGroupSize();
    // A group with no positive size gets an empty field, not a zero.
    if (size > 0) {
      m_helper.SetItemDistance(kHistoryFigure2, size, 0);
    } else {
      ::SetDlgItemTextW(m_hWnd, kHistoryFigure2, L"");
    }
    ::SetDlgItemTextW(m_hWnd, kHistoryFigure3, L"");
    ::SetDlgItemTextW(m_hWnd, kHistoryScore, L"");
  } else {
    SetUnitLabels();
    // Distance and height are in metres and are divided by the length of the shown unit: 100 m
    // stays 100.00 in metric and becomes 100 / 0.9144 = 109.36 yards.
    const double length = metric ? 1.0 : kHistoryMetresPerYard;
    m_helper.SetItemDouble(kHistoryFigure1, entry.TargetDistance() / length, L"%0.2f");
    m_helper.SetItemDouble(kHistoryFigure2, entry.TargetHeight() / length, L"%0.2f");
    // The ring scale is in metres as well: 0.0254 shows as 25.40 millimetres or 1.00 inch.
    m_helper.SetItemDouble(kHistoryFigure3,
                           metric ? entry.RingScale() * 1000 : entry.RingScale() / kHistoryMetresPerInch, L"%0.2f");
    ::SetDlgItemTextW(m_hWnd, kHistoryScore, entry.FormatScore());
  }
  ::SetDlgItemTextW(m_hWnd, kHistoryNote, Text(kHistoryNoteText));
}

// Brings the whole dialog in line with the selection. It must run after each change, as OnDrawItem
// trusts the two fields set here and does not look at the list.
void CTargetShootingHistoryDlg::UpdateDisplay() {
  const std::vector<const TargetHistoryEntry*> chosen = ChosenEntries();
  const int n = static_cast<int>(chosen.size());
  // m_chosenCount keeps the full number while m_chosen is cut to one page. The full number decides
  // the layout and the note about too many; the cut list supplies the cells.
  m_chosenCount = n;
  m_chosen.assign(chosen.begin(), chosen.begin() + std::min(n, history::kEntriesPerPage));
  m_helper.ShowItem(kHistoryArea, n == 1 ? SW_SHOW : SW_HIDE);
  // The figures stand where the cells do: they go while several groups are shown.
  for (const int id : kHistoryFigureControls) m_helper.ShowItem(id, n > 1 ? SW_HIDE : SW_SHOW);
  m_helper.ShowItem(kHistoryHint, n == 0 ? SW_SHOW : SW_HIDE);
  for (int i = 0; i < history::kEntriesPerPage; ++i) {
    const int show = n > 1 && i < n ? SW_SHOW : SW_HIDE;
    m_helper.ShowItem(kHistoryCells[i], show);
    m_helper.ShowItem(kHistoryCellLines[i], show);
  }
  if (n == 1) {
    ShowOneEntry(*m_chosen[0]);
    ::InvalidateRect(GetDlgItem(kHistoryArea), nullptr, TRUE);
  } else {
    // With none or several chosen, the last single entry's figures are cleared so that they do not
    // pass for the present choice.
    for (const int id : {kHistoryFigure1, kHistoryFigure2, kHistoryFigure3, kHistoryScore})
      ::SetDlgItemTextW(m_hWnd, id, L"");
    if (n > 1) {
      for (size_t i = 0; i < m_chosen.size(); ++i) {
        const TargetHistoryEntry& entry = *m_chosen[i];
        ::InvalidateRect(GetDlgItem(kHistoryCells[i]), nullptr, TRUE);
        ::SetDlgItemTextW(m_hWnd, kHistoryCellLines[i], entry.fromTargetGroup ? CString() : entry.FormatScore());
      }
      ::SetDlgItemTextW(m_hWnd, kHistoryNote, n > history::kEntriesPerPage ? Text(kHistoryTooManyText) : CString());
    } else {
      ::SetDlgItemTextW(m_hWnd, kHistoryNote, Text(kHistoryNoteText));
    }
  }
  // With nothing chosen there is no page to make; OnPrint and OnSavePdf also return early in that
  // case.
  m_helper.EnableItem(kHistoryPrint, n > 0);
  m_helper.EnableItem(kHistoryPdf, n > 0);
}

LRESULT CTargetShootingHistoryDlg::OnChoiceChanged(WORD, WORD, HWND, BOOL&) {
  UpdateDisplay();
  return 0;
}

// Paints the large area or one cell from m_chosen. Cells use a narrow margin, a scale of 0.4 and
// the kNoMissArrow flag; the large area uses a wide margin, full scale and no flags.
LRESULT CTargetShootingHistoryDlg::OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  const TargetHistoryEntry* entry = nullptr;
  int margin = kCellMargin;
  double scale = 0.4;
  int flags = rifle::kNoMissArrow;
  if (item->CtlID == kHistoryArea) {
    if (m_chosenCount == 1) entry = m_chosen[0];
    margin = kAreaMargin;
    scale = 1.0;
    flags = 0;
  } else {
    const auto* cell = std::find(std::begin(kHistoryCells), std::end(kHistoryCells), static_cast<int>(item->CtlID));
    if (cell == std::end(kHistoryCells)) {
      handled = FALSE;
      return 0;
    }
    const auto index = static_cast<size_t>(cell - std::begin(kHistoryCells));
    // The large area and the cells are never filled together: cells need more than one entry
    // chosen, the area exactly one.
    if (m_chosenCount > 1 && index < m_chosen.size()) entry = m_chosen[index];
  }
  ::FillRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  // The white fill is already done, so a window without an entry ends up blank.
  if (entry == nullptr) return TRUE;
  // The margin comes off each side: an area 400 pixels wide leaves 400 - 2 * 40 = 320 for the
  // plot.
  RECT area = item->rcItem;
  ::InflateRect(&area, -margin, -margin);
  if (entry->fromTargetGroup) {
    // The group's layout target, found through the layout record it points to.
    std::vector<PlotStep> steps;
    const PlotRect rect{static_cast<float>(area.left), static_cast<float>(area.top),
                        static_cast<float>(area.right - area.left), static_cast<float>(area.bottom - area.top)};
    // When the target cannot be loaded, nothing is drawn and the white ground remains.
    if (TargetPlot(entry).LoadTarget(steps, rect, m_pages)) DrawTargetPlotSteps(item->hDC, steps);
  } else {
    DrawRifleGroup(item->hDC, area, *entry, scale, flags);
  }
  return TRUE;
}

// Builds one page from its slice of the chosen entries; pages count from 0. The last page may be
// partly filled, as n is the smaller of what remains and kEntriesPerPage. No header or titles are
// passed.
void CTargetShootingHistoryDlg::BuildPage(const std::vector<const TargetHistoryEntry*>& chosen, int page,
                                          PageItemList& list) {
  const size_t first = static_cast<size_t>(page) * history::kEntriesPerPage;
  // This also guards the subtraction below: the sizes are unsigned, so a start past the end would
  // wrap to a huge count.
  if (first >= chosen.size()) return;
  const int n = static_cast<int>(std::min<size_t>(chosen.size() - first, history::kEntriesPerPage));
  BuildHistoryPage(list, m_pages, nullptr, chosen.data() + first, nullptr, n);
}

LRESULT CTargetShootingHistoryDlg::OnPrint(WORD, WORD, HWND, BOOL&) {
  // The selection is read again because m_chosen stops at one page, while printing covers all
  // chosen entries.
  const std::vector<const TargetHistoryEntry*> chosen = ChosenEntries();
  if (chosen.empty()) return 0;
  const int pages = history::PageCount(static_cast<int>(chosen.size()));
  const bool printed = PrintHistoryPages(m_outputs, m_hWnd, Text(kHistoryJobName), pages,
                                         [&](int p, PageItemList& list) { BuildPage(chosen, p, list); });
  if (!printed) m_section.ShowMessageBox(m_hWnd, kHistoryPrintFailed, kHistoryCaption, MB_OK | MB_ICONWARNING);
  return 0;
}

LRESULT CTargetShootingHistoryDlg::OnSavePdf(WORD, WORD, HWND, BOOL&) {
  // The list lives in this handler and the callback refers to it, so each page is cut from the
  // same selection.
  const std::vector<const TargetHistoryEntry*> chosen = ChosenEntries();
  if (chosen.empty()) return 0;
  const int pages = history::PageCount(static_cast<int>(chosen.size()));
  SaveHistoryPdf(m_outputs, m_hWnd, m_section, kHistoryCaption, kHistoryPdfFilter, kHistorySaveFailed, kHistoryCaption,
                 pages, [&](int p, PageItemList& list) { BuildPage(chosen, p, list); });
  return 0;
}

LRESULT CTargetShootingHistoryDlg::OnClose(WORD, WORD id, HWND, BOOL&) {
  EndDialog(id);
  return 0;
}

LRESULT CTargetShootingHistoryDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"TargetHistory");
  return 0;
}
