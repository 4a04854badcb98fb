// CTargetShootingHistoryDlg: the target history "targetrecord.dat" as a list, newest first; one
// chosen group drawn large with its figures, or up to eight side by side; the chosen groups
// printed or saved as PDF pages, eight a page.
//
//   CTargetShootingHistoryDlg dlg(app, outputs, app.DataFilePath(kRifleHistoryFile));
//   dlg.DoModal(::GetActiveWindow());
#pragma once
#include <windows.h>

#include <vector>

#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "modes/target_history.h"
#include "modes/win/history_pages_win.h"
#include "platform/win/dialog_impl.h"

class CAppData;
class ResultsOutputs;

enum TargetHistoryControl : int {
  kHistoryArea = 1001,
  kHistoryPrint = 1003,
  kHistoryHeightUnit = 1141,
  kHistoryList = 1365,
  kHistoryDistanceUnit = 1373,
  kHistoryScaleUnit = 1375,
  kHistoryScore = 1410,
  kHistoryNote = 1428,
  kHistoryFigureLabel2 = 1502,
  kHistoryFigure2 = 1585,
  kHistoryHint = 1795,
  kHistoryPdf = 1796,
  kHistoryFigure1 = 1797,
  kHistoryFigure3 = 1799,
  kHistoryFigureLabel1 = 1807,
  kHistoryFigureLabel3 = 1808,
};

// The eight cells and their score lines, in order (shared with the squad results).
inline constexpr int kHistoryCells[8] = {1002, 1004, 1005, 1006, 1007, 1008, 1009, 1010};
inline constexpr int kHistoryCellLines[8] = {1798, 1800, 1801, 1802, 1803, 1804, 1805, 1806};

class CTargetShootingHistoryDlg : public CDialogImpl<CTargetShootingHistoryDlg> {
 public:
  enum { IDD = 345 };

  // All must outlive the dialog.
  CTargetShootingHistoryDlg(CAppData& app, ResultsOutputs& outputs, const CString& historyPath);
  ~CTargetShootingHistoryDlg();
  CTargetShootingHistoryDlg(const CTargetShootingHistoryDlg&) = delete;
  CTargetShootingHistoryDlg& operator=(const CTargetShootingHistoryDlg&) = delete;

  BEGIN_MSG_MAP(CTargetShootingHistoryDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_DRAWITEM, OnDrawItem)
    COMMAND_HANDLER(kHistoryList, LBN_SELCHANGE, OnChoiceChanged)
    COMMAND_ID_HANDLER(kHistoryPrint, OnPrint)
    COMMAND_ID_HANDLER(kHistoryPdf, OnSavePdf)
    COMMAND_ID_HANDLER(IDOK, OnClose)
    COMMAND_ID_HANDLER(IDCANCEL, OnClose)
    COMMAND_ID_HANDLER(9, OnHelp)
  END_MSG_MAP()

  // The entries as listed (newest first).
  const TargetHistory& Entries() const { return m_entries; }

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDrawItem(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnChoiceChanged(WORD, WORD, HWND, BOOL&);
  LRESULT OnPrint(WORD, WORD, HWND, BOOL&);
  LRESULT OnSavePdf(WORD, WORD, HWND, BOOL&);
  LRESULT OnClose(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);

  void UpdateDisplay();
  void ShowOneEntry(const TargetHistoryEntry& entry);
  void SetUnitLabels();
  // Every chosen entry in list order.
  std::vector<const TargetHistoryEntry*> ChosenEntries() const;
  void BuildPage(const std::vector<const TargetHistoryEntry*>& chosen, int page, PageItemList& list);
  CString Text(int message) { return m_section.GetText(static_cast<UINT>(message)); }

  CDialogHelper m_helper;
  CMessageSection m_section;
  HWND m_list = nullptr;
  HFONT m_scoreFont = nullptr;
  int m_chosenCount = 0;
  std::vector<const TargetHistoryEntry*> m_chosen;  // at most eight, rebuilt on every change

  CAppData& m_app;
  ResultsOutputs& m_outputs;
  CString m_historyPath;
  TargetHistory m_entries;
  WinHistoryPageSource m_pages;
};
