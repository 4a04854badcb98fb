// CSquaddingSessionResultsDlg: the shot statistics of a squad session, one tab per member, each
// filled from the member's shot log; printed or written as PDF through the results report.
// Its template (258) and message map are shared with the statistics dialog, which replaces
// some of its virtual operations.
//
//   CSquaddingSessionResultsDlg dlg(outputs);
//   dlg.SetMembers(SquadResultsMembers(squad.GetMembers()));
//   dlg.SetFrame(frame);
//   dlg.DoModal(mainWindow);          // or ShowSquadSessionResults (below) for all of it
#pragma once
#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "results/report_output.h"
#include "sessions/session_results.h"

class SessionFrame;

// The printer, the PDF file and the results report, which results output provides; tests give
// recording doubles.
class ResultsOutputs {
 public:
  virtual ~ResultsOutputs() = default;
  // Printing and PDF files can be made (else their buttons are disabled).
  virtual bool Available() = 0;
  // The print dialog for pages 1 to maxPage; null when it was cancelled.
  virtual std::unique_ptr<PageOutput> ChoosePrinter(HWND owner, const CString& documentName, int maxPage) = 0;
  // The print dialog as above with the range the user chose (from 0: all), for a caller that
  // reads the range as its own numbers: the printer prints every page it is given. colour (may
  // be null): the printer has more than one bit per pixel or more than one plane.
  virtual std::unique_ptr<PageOutput> ChoosePrinterRange(HWND owner, const CString& documentName, int maxPage,
                                                         int& from, int& to, bool* colour) = 0;
  // The save dialog (title, filter with "|" between its parts, default extension "pdf"); false
  // when it was cancelled.
  virtual bool ChooseSavePath(HWND owner, const CString& title, const CString& filter, CString& path) = 0;
  // A PDF document written to the open file (the caller closes it).
  virtual std::unique_ptr<PageOutput> MakePdf(FILE* file) = 0;
  // The results report for one output.
  virtual std::unique_ptr<ResultsReportPages> MakeReport() = 0;
};

class CSquaddingSessionResultsDlg : public CDialogImpl<CSquaddingSessionResultsDlg> {
 public:
  enum { IDD = 258 };
  static constexpr UINT kExternalCloseMessage = WM_USER + 60;
  static constexpr UINT_PTR kAnnounceTimer = 20;

  explicit CSquaddingSessionResultsDlg(ResultsOutputs& outputs);
  ~CSquaddingSessionResultsDlg() override = default;

  BEGIN_MSG_MAP(CSquaddingSessionResultsDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(kExternalCloseMessage, OnExternalCloseMessage)
    COMMAND_ID_HANDLER(IDOK, OnClose)
    COMMAND_ID_HANDLER(IDCANCEL, OnClose)
    COMMAND_ID_HANDLER(kResultsHelp, OnHelp)
    COMMAND_ID_HANDLER(kResultsPrintAll, OnPrintAll)
    COMMAND_ID_HANDLER(kResultsPrintSelected, OnPrintSelected)
    COMMAND_ID_HANDLER(kResultsSavePdf, OnSavePdf)
    COMMAND_HANDLER(kResultsFilterCombo, CBN_SELCHANGE, OnComboChange)
    COMMAND_ID_HANDLER(kResultsExtraButton, OnExtra)
    NOTIFY_HANDLER(kResultsTabs, TCN_SELCHANGE, OnTabChange)
  END_MSG_MAP()

  void SetMembers(std::vector<ResultsMember> members) { m_members = std::move(members); }
  // The frame gives the layout of the report pages and the settings.
  void SetFrame(SessionFrame* frame) { m_frame = frame; }
  int GetSelectedTab() const { return m_selectedTab; }

  // Slots 4 to 14.
  virtual LRESULT OnExternalClose(WPARAM wParam, LPARAM lParam);
  virtual void OnOpened();
  virtual void ShowTab(int index);
  virtual void AddTabs();
  virtual int GetPageCount();
  // False when the printer did not take every page (or no report could be made). The range
  // chosen in the print dialog comes first (from 0: all).
  void SetPrintRange(int from, int to) {
    m_printFrom = from;
    m_printTo = to;
  }
  virtual bool PrintAll(PageOutput& printer);
  // The print dialog's range counts members (given to PrintAll) rather than the printer's pages.
  virtual bool PrintRangeCountsMembers() const { return false; }
  virtual bool PrintCurrent(PageOutput& printer);
  // 0, or the error of the file that could not be written (the file is then removed).
  virtual int WritePdf(const CString& path);
  virtual void OnAnnounce();
  virtual void OnComboSelect(LPARAM data);
  virtual void OnExtraButton();

  // Puts the log's statistics into the page's controls.
  void FillResults(const CShotLog* log);
  // Writes pages to the file through the output; 0, or the error (the file is then removed).
  int WritePdfPages(const CString& path, int pageCount, const std::function<bool(PageOutput&)>& pages);

 protected:
  void AddTab(const CString& name);

  ResultsOutputs& m_outputs;
  CDialogHelper m_helper;
  CMessageSection m_section;
  std::vector<ResultsMember> m_members;
  SessionFrame* m_frame = nullptr;
  CString m_helpTopic = L"SquaddingResults";
  CString m_sectionName = L"Results";  // the texts' section
  int m_selectedTab = 0;
  HWND m_tabs = nullptr;
  int m_printFrom = 0;
  int m_printTo = 0;

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnExternalCloseMessage(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnClose(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
  LRESULT OnPrintAll(WORD, WORD, HWND, BOOL&);
  LRESULT OnPrintSelected(WORD, WORD, HWND, BOOL&);
  LRESULT OnSavePdf(WORD, WORD, HWND, BOOL&);
  LRESULT OnComboChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnExtra(WORD, WORD, HWND, BOOL&);
  LRESULT OnTabChange(int, LPNMHDR, BOOL&);

  int MemberPageCount(ResultsReportPages& report, const ResultsMember& member);
  bool PrintMembers(PageOutput& printer, int only);
  void ReportPrinted(bool printed);
};

// The results of a squad's members (each member's shots of the session), modal over owner; the
// frame gives the report pages' layout and the settings. The dialog's end code.
INT_PTR ShowSquadSessionResults(HWND owner, ResultsOutputs& outputs, SessionFrame* frame,
                                const std::vector<CUserDetails*>& members);
