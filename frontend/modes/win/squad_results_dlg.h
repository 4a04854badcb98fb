// CTargetSquaddingResultsDlg: at the end of a squad's round on a layout that keeps each target's
// shots, every member's shots on the layout's targets: a tab per member, the targets to choose,
// and a page per member printed (all members or the one shown) or saved as PDF.
//
//   CTargetSquaddingResultsDlg dlg(app, outputs, results, layout, members);
//   dlg.DoModal(frameWindow);
#pragma once
#include <windows.h>

#include <vector>

#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "modes/history_pages.h"
#include "modes/win/history_pages_win.h"
#include "platform/win/dialog_impl.h"

class CAppData;
class CUserDetails;
class CWorldDefinition;
class ResultsOutputs;

enum SquadResultsControl : int {
  kSquadResultsArea = 1001,
  kSquadResultsPrintAll = 1003,
  kSquadResultsPdf = 1011,
  kSquadResultsStatic = 1252,
  kSquadResultsTabs = 1313,
  kSquadResultsList = 1365,
  kSquadResultsPrintShown = 1497,
  kSquadResultsHint = 1795,
};

class CTargetSquaddingResultsDlg : public CDialogImpl<CTargetSquaddingResultsDlg> {
 public:
  enum { IDD = 346 };

  // All must outlive the dialog; members in squad order (none: the dialog ends at once).
  CTargetSquaddingResultsDlg(CAppData& app, ResultsOutputs& outputs, SquadResultsSource& results,
                             const CWorldDefinition& layout, std::vector<CUserDetails*> members);

  BEGIN_MSG_MAP(CTargetSquaddingResultsDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_DRAWITEM, OnDrawItem)
    NOTIFY_HANDLER(kSquadResultsTabs, TCN_SELCHANGE, OnTabChanged)
    COMMAND_HANDLER(kSquadResultsList, LBN_SELCHANGE, OnChoiceChanged)
    COMMAND_ID_HANDLER(kSquadResultsPrintAll, OnPrintAll)
    COMMAND_ID_HANDLER(kSquadResultsPrintShown, OnPrintShown)
    COMMAND_ID_HANDLER(kSquadResultsPdf, OnSavePdf)
    COMMAND_ID_HANDLER(IDOK, OnClose)
    COMMAND_ID_HANDLER(IDCANCEL, OnClose)
    COMMAND_ID_HANDLER(9, OnHelp)
  END_MSG_MAP()

  CUserDetails* ShownMember() const { return m_shown; }
  const std::vector<int>& ChosenIndexes() const { return m_chosen; }
  // The member's page as printed and saved.
  void BuildMemberPage(CUserDetails& member, PageItemList& list);

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDrawItem(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnTabChanged(int, LPNMHDR, BOOL&);
  LRESULT OnChoiceChanged(WORD, WORD, HWND, BOOL&);
  LRESULT OnPrintAll(WORD, WORD, HWND, BOOL&);
  LRESULT OnPrintShown(WORD, WORD, HWND, BOOL&);
  LRESULT OnSavePdf(WORD, WORD, HWND, BOOL&);
  LRESULT OnClose(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);

  void ReadChoice();
  void Update();
  void PrintMembers(const std::vector<CUserDetails*>& members);
  CString Text(int message) { return m_section.GetText(static_cast<UINT>(message)); }

  CDialogHelper m_helper;
  CMessageSection m_section;
  std::vector<CUserDetails*> m_members;
  CUserDetails* m_shown = nullptr;
  HWND m_tabs = nullptr;
  std::vector<int> m_chosen;  // list indexes, rebuilt on every change of the choice

  CAppData& m_app;
  ResultsOutputs& m_outputs;
  SquadResultsSource& m_results;
  const CWorldDefinition& m_layout;
  WinHistoryPageSource m_pages;
};
