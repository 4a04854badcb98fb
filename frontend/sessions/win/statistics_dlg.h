// CStatisticsDlg: the statistics of one or more shot collections, each with its own tab (the
// results page of the session results dialog), a label, printing, PDF output and the graphs of
// the daily kill percentage (CStatsGraphsDlg over a CStatsGraphControl).
//
//   CStatisticsDlg dlg(outputs);
//   dlg.AddEntry(shooter, name, &log, label);
//   dlg.SetStationList(&layouts);
//   dlg.SetDateRange(from, to);
//   dlg.DoModal(frameWindow);
#pragma once
#include <windows.h>

#include <vector>

#include "platform/win/control_impl.h"
#include "sessions/stats_graph.h"
#include "sessions/win/card_graphics.h"
#include "sessions/win/session_results_dlg.h"

class LayoutTargetNameList;

// Dates of the range: FILETIMEs holding local times, as the shots' dates do.
int DayNumberOfFileTime(const FILETIME& time);

class CStatisticsDlg : public CSquaddingSessionResultsDlg {
 public:
  explicit CStatisticsDlg(ResultsOutputs& outputs);

  // The same label with the same shot count selects the existing tab; otherwise a new entry
  // with copies of the log's shots.
  StatisticsEntry* AddEntry(CUserDetails* shooter, const CString& name, const CShotLog* log, const CString& label);
  // The layouts the statistics cover, with their station names (not owned).
  void SetStationList(const LayoutTargetNameList* stations) { m_stations = stations; }
  void SetDateRange(const FILETIME& from, const FILETIME& to);
  void ClearReportFlags() { m_reportFlags = 0; }
  const StatisticsEntries& Entries() const { return m_entries; }

  LRESULT OnExternalClose(WPARAM wParam, LPARAM lParam) override;
  void OnOpened() override;
  void ShowTab(int index) override;
  void AddTabs() override;
  int GetPageCount() override;
  bool PrintAll(PageOutput& printer) override;
  bool PrintCurrent(PageOutput& printer) override;
  int WritePdf(const CString& path) override;
  void OnExtraButton() override;

 private:
  StatisticsEntries m_entries;
  const LayoutTargetNameList* m_stations = nullptr;
  int m_reportFlags = 8;
  FILETIME m_from{};
  FILETIME m_to{};
};

// The graph of daily kill percentages, the program's control class "STATSGRAPHCONTROLCLASSNAME".
class CStatsGraphControl : public CWindowsControl {
 public:
  DECLARE_CONTROL_CLASS(CStatsGraphControl, L"STATSGRAPHCONTROLCLASSNAME", COLOR_APPWORKSPACE)
  explicit CStatsGraphControl(HWND hWnd);

  BEGIN_MSG_MAP(CStatsGraphControl)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
  END_MSG_MAP()

  // The object of a control window of this class; null for another window.
  static CStatsGraphControl* FromWindow(HWND window);

  StatsGraph& Graph() { return m_graph; }
  void SetDayRange(int first, int last) { m_graph.SetDayRange(first, last); }
  // RGB; 0: the parent dialog's background. Repaints at once.
  void SetBackground(COLORREF colour);

 private:
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }

  StatsGraph m_graph;
  COLORREF m_background = 0;
};

class CStatsGraphsDlg : public CDialogImpl<CStatsGraphsDlg> {
 public:
  enum { IDD = 319 };
  static constexpr int kGraphControl = 1669;

  CStatsGraphsDlg();

  BEGIN_MSG_MAP(CStatsGraphsDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(9, OnHelp)
  END_MSG_MAP()

  void SetCapacity(int n);
  void SetDateRange(const FILETIME& from, const FILETIME& to);
  // Appended while there is room (not owned).
  void AddLog(const CShotLog* log);
  CStatsGraphControl* GetGraph() const { return m_graph; }

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);

  CDialogHelper m_helper;
  CMessageSection m_section;
  CStatsGraphControl* m_graph = nullptr;
  std::vector<const CShotLog*> m_logs;
  size_t m_capacity = 0;
  int m_firstDay = 0;
  int m_lastDay = 0;
};
