/*
 * Shows shot statistics in tabs, sends them to a printer or a PDF, and opens a second dialog that
 * graphs them. The statistics dialog owns the entries; its tabs, output and graphs all read from
 * that one list by index. For the graphs it passes pointers to the entries' logs and the date
 * range to CStatsGraphsDlg, which hands them to its graph control when the dialog is initialised.
 * The control then paints itself from the series it has been given.
 */
#include "sessions/win/statistics_dlg.h"

#include <cerrno>
#include <cwchar>

#include "foundation/win/show_help.h"

namespace {

constexpr UINT kStatisticsTitleMessage = 3;
constexpr COLORREF kWhite = RGB(255, 255, 255);
// FromWindow compares against this text, so it must stay equal to the name in the control's class
// declaration, or no graph control would be recognised.
constexpr wchar_t kGraphClassName[] = L"STATSGRAPHCONTROLCLASSNAME";

// The background of the graph's parent dialog.
COLORREF ParentBackground(HWND control, HDC dc) {
  // The parent is asked with the message the system itself uses for dialog backgrounds, so a
  // dialog that answers with its own brush gets a matching graph. The system's dialog face colour
  // is used if no brush comes back or the brush cannot be read.
  HWND parent = ::GetParent(control);
  auto brush = reinterpret_cast<HBRUSH>(
      ::SendMessageW(parent, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(parent)));
  if (brush == nullptr) {
    return ::GetSysColor(COLOR_3DFACE);
  }
  LOGBRUSH info{};
  return ::GetObjectW(brush, sizeof info, &info) == sizeof info ? info.lbColor : ::GetSysColor(COLOR_3DFACE);
}

}  // namespace

// No time zone shift is made, so a time of 23:30 counts for the day it is written with. A time
// that cannot be converted gives 0.
int DayNumberOfFileTime(const FILETIME& time) {
  SYSTEMTIME date{};
  if (!::FileTimeToSystemTime(&time, &date)) {
    return 0;
  }
  return DayNumber(date.wYear, date.wMonth, date.wDay);
}

// ---- CStatisticsDlg ----------------------------------------------------------------------

CStatisticsDlg::CStatisticsDlg(ResultsOutputs& outputs) : CSquaddingSessionResultsDlg(outputs) {
  m_helpTopic = L"Statistics";
  // Until SetDateRange is called the range is today alone, with both ends at the same moment.
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  ::SystemTimeToFileTime(&now, &m_from);
  m_to = m_from;
}

StatisticsEntry* CStatisticsDlg::AddEntry(CUserDetails* shooter, const CString& name, const CShotLog* log,
                                          const CString& label) {
  StatisticsEntry* entry = m_entries.Add(shooter, name, log, label);
  // The list selects the new or the already existing entry, and the dialog's tab has to follow it,
  // since PrintCurrent and WritePdf work on m_selectedTab.
  m_selectedTab = m_entries.GetSelected();
  return entry;
}

void CStatisticsDlg::SetDateRange(const FILETIME& from, const FILETIME& to) {
  m_from = from;
  m_to = to;
}

LRESULT CStatisticsDlg::OnExternalClose(WPARAM, LPARAM) {
  // A dialog is normally disabled while a modal window is open above it; the request is then
  // dropped. Otherwise the cancel command is posted, so closing starts only after this handler has
  // returned.
  if (::IsWindowEnabled(m_hWnd)) {
    PostMessage(WM_COMMAND, IDCANCEL, 0);
  }
  return 0;
}

void CStatisticsDlg::OnOpened() {
  SetWindowText(m_section.GetText(kStatisticsTitleMessage));
  // The graphs are this dialog's extra button.
  ::ShowWindow(GetDlgItem(kResultsExtraButton), SW_SHOW);
}

void CStatisticsDlg::ShowTab(int index) {
  // An index without an entry leaves the page as it was.
  if (StatisticsEntry* entry = m_entries.Get(index)) {
    FillResults(&entry->log);
    SetDlgItemText(kResultsLabel, entry->label);
  }
}

void CStatisticsDlg::AddTabs() {
  // Tabs are added in list order, because ShowTab uses the index it gets to look up the entry.
  for (int i = 0; i < m_entries.GetCount(); ++i) {
    AddTab(m_entries.Get(i)->name);
  }
}

int CStatisticsDlg::GetPageCount() { return m_entries.GetCount(); }

bool CStatisticsDlg::PrintAll(PageOutput& printer) {
  std::unique_ptr<ResultsReportPages> report = m_outputs.MakeReport();
  if (report == nullptr) {
    return false;
  }
  report->SetStatistics(m_stations);
  // One page is written per entry, so the entry count is also the page count: three entries
  // announce 3 pages.
  if (!printer.Begin(m_entries.GetCount())) {
    return false;
  }
  // Each entry's first page.
  for (int i = 0; i < m_entries.GetCount(); ++i) {
    StatisticsEntry* entry = m_entries.Get(i);
    PageItemList page;
    report->BuildPages(page, entry->shooter, &entry->log, nullptr, &entry->label, m_reportFlags | kReportFirstPage);
    if (!printer.WritePage(page)) {
      // Once Begin has succeeded, Finish is called on the failure path too. Its result does not
      // matter there, as the output has already failed.
      printer.Finish();
      return false;
    }
  }
  return printer.Finish();
}

bool CStatisticsDlg::PrintCurrent(PageOutput& printer) {
  StatisticsEntry* entry = m_entries.Get(m_selectedTab);
  std::unique_ptr<ResultsReportPages> report = m_outputs.MakeReport();
  // Having no selected entry counts as success, since there is nothing to print. A missing report
  // is a failure.
  if (entry == nullptr) {
    return true;
  }
  if (report == nullptr) {
    return false;
  }
  report->SetStatistics(m_stations);
  // Begin needs the number of pages in advance, so they are counted before any is written.
  const int pages = report->CountPages(entry->shooter, &entry->log, nullptr, m_reportFlags | 0x3);
  if (!printer.Begin(pages)) {
    return false;
  }
  const bool written = WriteLogPages(*report, printer, entry->shooter, &entry->log, nullptr, &entry->label,
                                     m_reportFlags | kReportFirstPage, m_reportFlags | kReportSessionPages) >= 0;
  // Finish stands first so that it runs even when writing failed; in the other order, && would
  // skip it.
  return printer.Finish() && written;
}

// Returns an errno-style code. Unlike PrintCurrent, it treats a missing entry as an error, EIO.
int CStatisticsDlg::WritePdf(const CString& path) {
  StatisticsEntry* entry = m_entries.Get(m_selectedTab);
  std::unique_ptr<ResultsReportPages> report = m_outputs.MakeReport();
  if (entry == nullptr || report == nullptr) {
    return EIO;
  }
  report->SetStatistics(m_stations);
  // The extra bits are added to the dialog's own flags for this call only: the initial 8 becomes
  // 0x1B here and 0x19 for the first page.
  const int pages = report->CountPages(entry->shooter, &entry->log, nullptr, m_reportFlags | 0x13);
  return WritePdfPages(path, pages, [&](PageOutput& pdf) {
    return WriteLogPages(*report, pdf, entry->shooter, &entry->log, nullptr, &entry->label, m_reportFlags | 0x11,
                         m_reportFlags | kReportSessionPages) >= 0;
  });
}

void CStatisticsDlg::OnExtraButton() {
  CStatsGraphsDlg graphs;
  // The capacity has to come first: it starts at 0, and AddLog ignores logs for which there is no
  // room.
  graphs.SetCapacity(m_entries.GetCount());
  graphs.SetDateRange(m_from, m_to);
  for (int i = 0; i < m_entries.GetCount(); ++i) {
    // The graphs dialog borrows these logs, so the entries must not change until DoModal returns.
    graphs.AddLog(&m_entries.Get(i)->log);
  }
  graphs.DoModal(::GetActiveWindow());
}

// ---- CStatsGraphControl ------------------------------------------------------------------

CStatsGraphControl::CStatsGraphControl(HWND hWnd) : CWindowsControl(hWnd) { EnsureGdiplus(); }

CStatsGraphControl* CStatsGraphControl::FromWindow(HWND window) {
  wchar_t name[64] = {};
  // The class is checked before the user data is read, because another class may keep something
  // quite different there. A name cut off at the buffer's 63 characters cannot match the
  // 26-character one.
  if (window == nullptr || ::GetClassNameW(window, name, 64) == 0 || std::wcscmp(name, kGraphClassName) != 0) {
    return nullptr;
  }
  return reinterpret_cast<CStatsGraphControl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

void CStatsGraphControl::SetBackground(COLORREF colour) {
  m_background = colour;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  ::UpdateWindow(m_hWnd);
}

LRESULT CStatsGraphControl::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  PAINTSTRUCT paint{};
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // Zero stands for "not set", and RGB(0, 0, 0) is also zero, so asking for black gives the
  // parent's background.
  const COLORREF background = m_background != 0 ? m_background : ParentBackground(m_hWnd, dc);
  {
    // The inner block destroys the GDI+ objects before EndPaint releases the device context they
    // draw on.
    Gdiplus::Graphics graphics(dc);
    Gdiplus::SolidBrush brush(Gdiplus::Color(GetRValue(background), GetGValue(background), GetBValue(background)));
    // The erase handler paints nothing, so this fill is what removes the previous picture.
    graphics.FillRectangle(&brush, static_cast<INT>(client.left), static_cast<INT>(client.top),
                           static_cast<INT>(client.right - client.left), static_cast<INT>(client.bottom - client.top));
    std::vector<DrawStep> steps;
    m_graph.AddPaintSteps(steps, client.left, client.top, client.right, client.bottom);
    // Built at the first paint and then shared by all later paints of every graph control.
    static const CardFonts fonts;
    DrawCardSteps(graphics, dc, steps, fonts);
  }
  ::EndPaint(m_hWnd, &paint);
  return 0;
}

// ---- CStatsGraphsDlg ---------------------------------------------------------------------

CStatsGraphsDlg::CStatsGraphsDlg() { CStatsGraphControl::RegisterControlClass(); }

// Drops the logs added so far, so it belongs before AddLog. A negative count is taken as 0; with a
// capacity of 2, a third log is ignored.
void CStatsGraphsDlg::SetCapacity(int n) {
  m_logs.clear();
  m_capacity = n > 0 ? static_cast<size_t>(n) : 0;
  m_logs.reserve(m_capacity);
}

void CStatsGraphsDlg::SetDateRange(const FILETIME& from, const FILETIME& to) {
  m_firstDay = DayNumberOfFileTime(from);
  m_lastDay = DayNumberOfFileTime(to);
}

void CStatsGraphsDlg::AddLog(const CShotLog* log) {
  if (log != nullptr && m_logs.size() < m_capacity) {
    m_logs.push_back(log);
  }
}

LRESULT CStatsGraphsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"StatsGraphs");
  m_section.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  // The control class is registered in the constructor because a dialog's controls are created
  // before this message arrives. The result is null if the control has another class, and the
  // dialog then opens without graphs.
  m_graph = CStatsGraphControl::FromWindow(GetDlgItem(kGraphControl));
  if (m_graph != nullptr) {
    m_graph->SetBackground(kWhite);
    m_graph->SetDayRange(m_firstDay, m_lastDay);
    // SetBackground has already asked for a repaint, before any series existed. The InvalidateRect
    // after the loop is what brings the series onto the screen.
    for (const CShotLog* log : m_logs) {
      m_graph->Graph().AddLogSeries(*log);
    }
    ::InvalidateRect(*m_graph, nullptr, FALSE);
  }
  CenterWindow(GetParent());
  // TRUE lets the system give the focus to the first control.
  return TRUE;
}

LRESULT CStatsGraphsDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  EndDialog(1);
  return 0;
}

LRESULT CStatsGraphsDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CStatsGraphsDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"StatsGraphs");
  return 0;
}
