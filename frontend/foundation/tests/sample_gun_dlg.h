// A small gun dialog that shows how a front-end dialog is put together: its resource
// (IDD_SAMPLE_GUN in foundation_test.rc, every label a "!NNN" placeholder), its own message
// section ("Sample" below the root), a CDialogHelper, and a message map for its controls.
#pragma once
#include <string>

#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "foundation_test_ids.h"
#include "platform/win/dialog_impl.h"

class CSampleGunDlg : public CDialogImpl<CSampleGunDlg> {
 public:
  enum { IDD = IDD_SAMPLE_GUN };

  // Edited values: read at start, written on OK only.
  std::wstring name;
  double barrelLength = 0.76;  // metres
  int gauge = 12;
  bool readOnly = false;

  BEGIN_MSG_MAP(CSampleGunDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(IDC_SG_NAME, EN_UPDATE, OnNameUpdate)
    COMMAND_HANDLER(IDC_SG_LENGTH, EN_UPDATE, OnLengthUpdate)
    COMMAND_HANDLER(IDC_SG_GAUGE, CBN_SELCHANGE, OnGaugeChange)
    COMMAND_HANDLER(IDC_SG_IMPERIAL, BN_CLICKED, OnUnitsClicked)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
  END_MSG_MAP()

  CMessageSection& Texts() { return m_texts; }
  CDialogHelper& Helper() { return m_helper; }

 private:
  CMessageSection m_texts;
  CDialogHelper m_helper;
  int m_chosenGauge = 12;
  double m_lengthMetres = 0;  // exact until the user types another length
  bool m_lengthTyped = false;
  bool m_updating = false;  // the dialog itself writes a control: no change handling

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnNameUpdate(WORD, WORD, HWND, BOOL&);
  LRESULT OnLengthUpdate(WORD, WORD, HWND, BOOL&);
  LRESULT OnGaugeChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnUnitsClicked(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  void ShowLength(double metres);
  double LengthInMetres();
};
