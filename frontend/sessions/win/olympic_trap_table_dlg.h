// COlympicTrapTableDlg: which of the nine Olympic trap tables the layout throws, and the layout's
// Olympic trap option (no marked trap) (template 224, section "OlympicTraps").
//
//   COlympicTrapTableDlg dlg;
//   dlg.m_table = layout.GetTrenchTable();
//   dlg.m_option = layout.NoMarkedTrap();
//   if (dlg.DoModal(frame) == 1) layout.BuildOlympicTrapTargets(dlg.m_table, dlg.m_option, nullptr, 0);
#pragma once
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

enum OlympicTrapTableControls {
  IDD_OLYMPIC_TRAP_TABLE = 224,
  IDC_OLYMPIC_TABLE = 1138,
  IDC_OLYMPIC_OPTION = 1414,
};

class COlympicTrapTableDlg : public CDialogImpl<COlympicTrapTableDlg> {
 public:
  enum { IDD = IDD_OLYMPIC_TRAP_TABLE };
  static constexpr int kTables = 9;

  int m_table = -1;       // in: the layout's table (outside 1..9: the first); out after OK: 1..9
  bool m_option = false;  // in and out after OK: the Olympic trap option

  // 1 after OK (table and option read back), 2 after Cancel (nothing stored), -1 when the dialog
  // cannot be made.
  INT_PTR DoModal(HWND owner);

  BEGIN_MSG_MAP(COlympicTrapTableDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
  END_MSG_MAP()

 private:
  CMessageSection m_section;
  CDialogHelper m_helper;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
};
