// CSelectHandicapYardageDlg: the handicap distance of an American trap layout, 16 to 27 yards
// behind the trap house (template 222, section "SelectYardage").
//
//   CSelectHandicapYardageDlg dlg;
//   dlg.m_yardage = layout.GetTrapStandDistance();
//   if (dlg.DoModal(frame) == 1) ... dlg.m_yardage ...
#pragma once
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

enum HandicapYardageControls {
  IDD_HANDICAP_YARDAGE = 222,
  IDC_YARDAGE_LIST = 1138,
};

class CSelectHandicapYardageDlg : public CDialogImpl<CSelectHandicapYardageDlg> {
 public:
  enum { IDD = IDD_HANDICAP_YARDAGE };
  static constexpr int kNearest = 16;
  static constexpr int kFarthest = 27;

  int m_yardage = 0;  // in: the layout's yardage (outside 16..27: 16); out after OK: 16..27

  // 1 after OK (the yardage read back), 2 after Cancel (nothing stored), -1 when the dialog
  // cannot be made.
  INT_PTR DoModal(HWND owner);

  BEGIN_MSG_MAP(CSelectHandicapYardageDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnCloseButton)
    COMMAND_ID_HANDLER(IDCANCEL, OnCloseButton)
  END_MSG_MAP()

 private:
  CMessageSection m_section;
  CDialogHelper m_helper;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCloseButton(WORD, WORD id, HWND, BOOL&);
};
