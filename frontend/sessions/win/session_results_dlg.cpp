/*
 * Shows one tab per squad member and fills the page from that member's shot log. Opening goes
 * through a fixed sequence of virtual steps (AddTabs, OnOpened, ShowTab, and later OnAnnounce by
 * timer) that a derived dialog can replace. Tab number and position in m_members are the same
 * thing throughout, for showing as well as for printing the current tab. Printing and PDF output
 * both count the pages of all logs concerned first and then write them with the same report,
 * skipping members without a log.
 */
#include "sessions/win/session_results_dlg.h"

#include <commctrl.h>

#include <cerrno>

#include "foundation/app_data.h"
#include "foundation/win/show_help.h"
#include "sessions/session_frame.h"
#include "results/win/pdf_file.h"

namespace {

enum ResultsMessages : UINT {
  kCaptionMessage = 1,
  kMetricUnitMessage = 50,
  kImperialUnitMessage = 60,
  kSaveTitleMessage = 160,
  kSaveFilterMessage = 161,
  kSaveFailedMessage = 162,
  kPrintFailedMessage = 163,
  kDocumentNameMessage = 171,
};

constexpr UINT kAnnounceDelayMs = 1000;

}  // namespace

CSquaddingSessionResultsDlg::CSquaddingSessionResultsDlg(ResultsOutputs& outputs) : m_outputs(outputs) {}

LRESULT CSquaddingSessionResultsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, m_sectionName);
  m_section.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(m_section.GetText(kCaptionMessage));
  m_tabs = GetDlgItem(kResultsTabs);

  // The tabs must exist before OnOpened and the first ShowTab, which may rely on them.
  AddTabs();

  const bool metric = m_helper.UsesMetricUnits(true);
  SetDlgItemText(kResultsDistanceUnit, m_section.GetText(metric ? kMetricUnitMessage : kImperialUnitMessage));
  // The labels beside the values get the metric unit or are blanked; only kResultsDistanceUnit
  // also has an imperial text.
  const CString unit = metric ? CString(m_section.GetText(kMetricUnitMessage)) : CString();
  for (int id : kResultsUnitLabels) {
    SetDlgItemText(id, unit);
  }
  // Printing and PDF files wait for what can make them.
  const bool outputs = m_outputs.Available();
  for (int id : {kResultsPrintAll, kResultsPrintSelected, kResultsSavePdf}) {
    m_helper.EnableItem(id, outputs);
  }

  // Runs before the first page is filled, so an override can still change m_selectedTab.
  OnOpened();
  // Called directly because TCM_SETCURSEL sends no TCN_SELCHANGE, so OnTabChange would not fill
  // the first page.
  ShowTab(m_selectedTab);
  ::SendMessageW(m_tabs, TCM_SETCURSEL, static_cast<WPARAM>(m_selectedTab), 0);

  // Without a frame there are no settings to read, and nothing is announced.
  if (m_frame != nullptr && m_frame->Settings().SpeechLevel >= 1) {
    ::SetTimer(m_hWnd, kAnnounceTimer, kAnnounceDelayMs, nullptr);
  }
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CSquaddingSessionResultsDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  if (wParam != kAnnounceTimer) {
    // Other timers are left to the default handling.
    handled = FALSE;
    return 0;
  }
  ::KillTimer(m_hWnd, kAnnounceTimer);
  // The timer is already stopped, so the announcement comes once per opening, even if an override
  // runs a message loop.
  OnAnnounce();
  return 0;
}

LRESULT CSquaddingSessionResultsDlg::OnExternalCloseMessage(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  return OnExternalClose(wParam, lParam);
}

LRESULT CSquaddingSessionResultsDlg::OnClose(WORD, WORD id, HWND, BOOL&) {
  EndDialog(id);
  return 0;
}

LRESULT CSquaddingSessionResultsDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(m_helpTopic);
  return 0;
}

LRESULT CSquaddingSessionResultsDlg::OnPrintAll(WORD, WORD, HWND, BOOL&) {
  int from = 0, to = 0;
  const CString name = m_section.GetText(kDocumentNameMessage);
  // ChoosePrinter leaves from and to at 0, which stands for all.
  std::unique_ptr<PageOutput> printer =
      PrintRangeCountsMembers() ? m_outputs.ChoosePrinterRange(m_hWnd, name, GetPageCount(), from, to, nullptr)
                                : m_outputs.ChoosePrinter(m_hWnd, name, GetPageCount());
  if (printer != nullptr) {
    // Set before PrintAll, so that an override can read the range as member numbers.
    SetPrintRange(from, to);
    ReportPrinted(PrintAll(*printer));
  }
  return 0;
}

LRESULT CSquaddingSessionResultsDlg::OnPrintSelected(WORD, WORD, HWND, BOOL&) {
  std::unique_ptr<PageOutput> printer = m_outputs.ChoosePrinter(m_hWnd, m_section.GetText(kDocumentNameMessage), 1);
  if (printer != nullptr) {
    ReportPrinted(PrintCurrent(*printer));
  }
  return 0;
}

void CSquaddingSessionResultsDlg::ReportPrinted(bool printed) {
  if (!printed) m_helper.ShowMessage(m_section.GetText(kPrintFailedMessage), MB_OK | MB_ICONWARNING);
}

LRESULT CSquaddingSessionResultsDlg::OnSavePdf(WORD, WORD, HWND, BOOL&) {
  const CString title = m_section.GetText(kSaveTitleMessage);
  const CString filter = CString(m_section.GetText(kSaveFilterMessage)).Left(300);
  CString path;
  if (!m_outputs.ChooseSavePath(m_hWnd, title, filter, path)) {
    return 0;
  }
  // An error here skips the writing and ends in the same message as a failed write.
  int error = AddPdfEnding(path);
  if (error == 0) {
    error = WritePdf(path);
  }
  if (error != 0) {
    // Items 1 and 2 of the failure text are the error number and the path.
    m_section.SetIntItem(1, error);
    m_section.SetStringItem(2, path);
    m_helper.ShowMessage(m_section.GetTextWithItems(kSaveFailedMessage), MB_OK | MB_ICONWARNING);
  }
  return 0;
}

LRESULT CSquaddingSessionResultsDlg::OnComboChange(WORD, WORD, HWND, BOOL&) {
  OnComboSelect(m_helper.GetComboSelData(kResultsFilterCombo));
  return 0;
}

LRESULT CSquaddingSessionResultsDlg::OnExtra(WORD, WORD, HWND, BOOL&) {
  OnExtraButton();
  return 0;
}

LRESULT CSquaddingSessionResultsDlg::OnTabChange(int, LPNMHDR, BOOL&) {
  m_selectedTab = static_cast<int>(::SendMessageW(m_tabs, TCM_GETCURSEL, 0, 0));
  ShowTab(m_selectedTab);
  return 0;
}

LRESULT CSquaddingSessionResultsDlg::OnExternalClose(WPARAM, LPARAM) { return 0; }

void CSquaddingSessionResultsDlg::OnOpened() {}

void CSquaddingSessionResultsDlg::ShowTab(int index) {
  // Covers a dialog without members and a tab control without a selection (-1); the page then
  // stays as it is.
  if (index < 0 || index >= static_cast<int>(m_members.size())) {
    return;
  }
  FillResults(m_members[static_cast<size_t>(index)].log);
}

void CSquaddingSessionResultsDlg::AddTab(const CString& name) {
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  // TCITEMW wants a writable pointer, hence the copy; the tab control takes its own copy of the
  // text during the insert.
  CString text = name;
  item.pszText = text.GetBuffer();
  const int count = static_cast<int>(::SendMessageW(m_tabs, TCM_GETITEMCOUNT, 0, 0));
  ::SendMessageW(m_tabs, TCM_INSERTITEMW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&item));
  text.ReleaseBuffer();
}

void CSquaddingSessionResultsDlg::AddTabs() {
  // One tab for every member, even without a log, keeps tab numbers equal to member positions. An
  // override that breaks this must replace ShowTab and PrintCurrent too.
  for (const ResultsMember& member : m_members) {
    AddTab(member.name);
  }
}

// Counts members, as the upper limit offered in the print dialog; PrintMembers works out the
// report's pages itself.
int CSquaddingSessionResultsDlg::GetPageCount() { return static_cast<int>(m_members.size()); }

void CSquaddingSessionResultsDlg::FillResults(const CShotLog* log) {
  // The leading :: is needed, since the member function of the same name hides the free one.
  for (const auto& value : ::FillResults(log, m_helper.UsesMetricUnits())) {
    SetDlgItemText(value.first, value.second);
  }
}

int CSquaddingSessionResultsDlg::MemberPageCount(ResultsReportPages& report, const ResultsMember& member) {
  // Layout and first page must be those given to WriteLogPages, or the announced total would not
  // match the pages written.
  return report.CountPages(member.user, member.log, m_frame != nullptr ? m_frame->Layout() : nullptr, kReportFirstPage);
}

// Every member with a log, or only member `only` (when 0 or more).
bool CSquaddingSessionResultsDlg::PrintMembers(PageOutput& printer, int only) {
  std::unique_ptr<ResultsReportPages> report = m_outputs.MakeReport();
  if (report == nullptr) {
    return false;
  }
  const CWorldDefinition* layout = m_frame != nullptr ? m_frame->Layout() : nullptr;
  // Begin needs the total before the first page, hence two passes with the same condition. If
  // three members have 2 pages, no log and 3 pages, printing all begins with 5, and only = 2
  // begins with 3.
  int pages = 0;
  for (size_t i = 0; i < m_members.size(); ++i) {
    if (m_members[i].log != nullptr && (only < 0 || static_cast<int>(i) == only)) {
      pages += MemberPageCount(*report, m_members[i]);
    }
  }
  if (!printer.Begin(pages)) {
    return false;
  }
  for (size_t i = 0; i < m_members.size(); ++i) {
    const ResultsMember& member = m_members[i];
    if (member.log != nullptr && (only < 0 || static_cast<int>(i) == only) &&
        WriteLogPages(*report, printer, member.user, member.log, layout, nullptr, kReportFirstPage, 0) < 0) {
      // The output is finished even after a failed page, but the result stays false whatever
      // Finish says.
      printer.Finish();
      return false;
    }
  }
  return printer.Finish();
}

bool CSquaddingSessionResultsDlg::PrintAll(PageOutput& printer) { return PrintMembers(printer, -1); }

bool CSquaddingSessionResultsDlg::PrintCurrent(PageOutput& printer) {
  if (m_selectedTab >= 0 && m_selectedTab < static_cast<int>(m_members.size()) &&
      m_members[static_cast<size_t>(m_selectedTab)].log != nullptr) {
    return PrintMembers(printer, m_selectedTab);
  }
  // A tab without a log has nothing to print, which counts as success, so no failure message
  // appears.
  return true;
}

int CSquaddingSessionResultsDlg::WritePdfPages(const CString& path, int pageCount,
                                               const std::function<bool(PageOutput&)>& pages) {
  return WritePdfFile(
      path, [this](FILE* file) { return m_outputs.MakePdf(file); }, pageCount, pages);
}

int CSquaddingSessionResultsDlg::WritePdf(const CString& path) {
  std::unique_ptr<ResultsReportPages> report = m_outputs.MakeReport();
  if (report == nullptr) {
    // Any nonzero value makes OnSavePdf report a failure; no file has been touched at this point.
    return EIO;
  }
  const CWorldDefinition* layout = m_frame != nullptr ? m_frame->Layout() : nullptr;
  int pages = 0;
  for (const ResultsMember& member : m_members) {
    if (member.log != nullptr) {
      pages += MemberPageCount(*report, member);
    }
  }
  // The callback borrows report and layout by reference, so it must be done before this function
  // returns.
  return WritePdfPages(path, pages, [&](PageOutput& pdf) {
    for (const ResultsMember& member : m_members) {
      if (member.log != nullptr &&
          WriteLogPages(*report, pdf, member.user, member.log, layout, nullptr, kReportFirstPage, 0) < 0) {
        return false;
      }
    }
    return true;
  });
}

// Empty here, like the two handlers below; derived dialogs give them their work.
void CSquaddingSessionResultsDlg::OnAnnounce() {}

void CSquaddingSessionResultsDlg::OnComboSelect(LPARAM) {}

void CSquaddingSessionResultsDlg::OnExtraButton() {}

INT_PTR ShowSquadSessionResults(HWND owner, ResultsOutputs& outputs, SessionFrame* frame,
                                const std::vector<CUserDetails*>& members) {
  CSquaddingSessionResultsDlg dialog(outputs);
  // Members and frame must be set before DoModal, because OnInitDialog already reads both.
  dialog.SetMembers(SquadResultsMembers(members));
  dialog.SetFrame(frame);
  return dialog.DoModal(owner);
}
