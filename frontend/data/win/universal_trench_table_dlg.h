// CUniversalTrenchTableDlg: which of the ten universal trench tables to shoot, and whether the
// generated targets carry no marked trap (template 225, section "UniversalTrench").
//
//   if (ChooseUniversalTrenchTable(owner, layout, table, noMark)) ...   // targets made anew
#pragma once
#include "data/world_definition.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

enum UniversalTrenchTableControls {
  IDD_UNIVERSAL_TRENCH_TABLE = 225,
  IDC_TRENCH_TABLE = 1138,
  IDC_TRENCH_NO_MARKED_TRAP = 1414,
};

class CUniversalTrenchTableDlg : public CDialogImpl<CUniversalTrenchTableDlg> {
 public:
  enum { IDD = IDD_UNIVERSAL_TRENCH_TABLE };
  static constexpr int kTables = 10;

  int m_table = -1;             // 1..10 after OK; preset by the caller (-1: the first)
  bool m_noMarkedTrap = false;  // preset by the caller

  // 1 after OK (the table and the flag read back), 2 after Cancel (nothing changed), -1 when the
  // dialog cannot be made.
  INT_PTR DoModal(HWND owner);

  BEGIN_MSG_MAP(CUniversalTrenchTableDlg)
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

// The dialog preset with the table and the flag; after OK they are read back and the layout's
// targets are made anew from that table. False after Cancel (nothing changed) or when the
// layout refuses the table.
bool ChooseUniversalTrenchTable(HWND owner, CWorldDefinition& layout, int& table, bool& noMarkedTrap);
