// CTrapDetailsDlg: the measured flights of the traps the layout's targets use, six to a page
// (template 208, section "Traps"). Each page is measured afresh by the flight source (a
// temporary 3D view that prepares every trap of the page in the engine).
//
//   CTrapDetailsDlg dlg;
//   dlg.m_layout = &layout;
//   dlg.m_flights = &flights;              // none: only the reference rows are filled
//   dlg.DoModal(owner);                    // 2 when closed
#pragma once
#include <vector>

#include "data/trap_details.h"
#include "data/world_definition.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

enum TrapDetailsControls {
  IDD_TRAP_DETAILS = 208,
  IDC_TRAP_DETAILS_BACK = 1001,
  IDC_TRAP_DETAILS_FORWARD = 1002,
  IDC_TRAP_DETAILS_NOTE = 1112,
};

class CTrapDetailsDlg : public CDialogImpl<CTrapDetailsDlg> {
 public:
  enum { IDD = IDD_TRAP_DETAILS };
  static constexpr int kRows = 5;
  static constexpr int kColumns = TrapDetailsPages::kColumns;
  // The heading of each column, then its five value fields.
  static constexpr int kHeadings[kColumns] = {1077, 1078, 1080, 1082, 1084, 1086};
  static constexpr int kValues[kRows][kColumns] = {{1076, 1079, 1081, 1083, 1085, 1087},
                                                   {1088, 1089, 1090, 1091, 1092, 1093},
                                                   {1094, 1095, 1096, 1097, 1098, 1099},
                                                   {1100, 1101, 1102, 1103, 1104, 1105},
                                                   {1106, 1107, 1108, 1109, 1110, 1111}};

  const CWorldDefinition* m_layout = nullptr;  // placed by the caller, not owned
  TrapFlightSource* m_flights = nullptr;       // placed by the caller, not owned

  CTrapDetailsDlg() = default;
  ~CTrapDetailsDlg() override;
  CTrapDetailsDlg(const CTrapDetailsDlg&) = delete;
  CTrapDetailsDlg& operator=(const CTrapDetailsDlg&) = delete;

  // 2 when closed, -1 when the dialog cannot be made or there is no layout.
  INT_PTR DoModal(HWND owner);
  // The trap numbers listed, and the first shown position.
  const std::vector<int>& Traps() const { return m_traps; }
  int PageStart() const { return m_pages.Start(); }

  BEGIN_MSG_MAP(CTrapDetailsDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDC_TRAP_DETAILS_BACK, OnBack)
    COMMAND_ID_HANDLER(IDC_TRAP_DETAILS_FORWARD, OnForward)
    COMMAND_ID_HANDLER(IDOK, OnClose)
    COMMAND_ID_HANDLER(IDCANCEL, OnClose)
  END_MSG_MAP()

 private:
  CMessageSection m_section;
  CDialogHelper m_helper;
  std::vector<int> m_traps;
  TrapDetailsPages m_pages{0};
  HFONT m_pagingFont = nullptr;

  void ShowPage();
  void UpdatePaging();
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnBack(WORD, WORD, HWND, BOOL&);
  LRESULT OnForward(WORD, WORD, HWND, BOOL&);
  LRESULT OnClose(WORD, WORD, HWND, BOOL&);
};
