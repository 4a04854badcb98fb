// CRovAzovezSettingsDlg: how the gun-motion sensor sits on the gun (template 335, section
// "RovAzovez"): the setting RovAzovezSensorOrientation's three values 1, 2 and 4.
//
//   CRovAzovezSettingsDlg dlg(client, TheAppData.RovAzovezSensorOrientation);
//   if (dlg.DoModal(::GetActiveWindow()) == 1) TheAppData.RovAzovezSensorOrientation = dlg.Orientation();
#pragma once
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "gunmotion/rovazovez_view_core.h"
#include "platform/win/dialog_impl.h"

class CRovAzovezClient;

class CRovAzovezSettingsDlg : public CDialogImpl<CRovAzovezSettingsDlg> {
 public:
  enum { IDD = kRovAzovezSettingsDialog };

  // The client is kept for the dialog's owner and not used; orientation: the current setting
  // (a value other than 1, 2 and 4 checks no radio).
  CRovAzovezSettingsDlg(CRovAzovezClient* client, int orientation) : m_client(client), m_orientation(orientation) {}

  // 1 after OK (Orientation() holds the choice), 2 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND owner);
  int Orientation() const { return m_orientation; }

  BEGIN_MSG_MAP(CRovAzovezSettingsDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(kHelpButton, OnHelp)
  END_MSG_MAP()

 private:
  static constexpr int kHelpButton = 9;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);

  CRovAzovezClient* m_client;
  int m_orientation;
  CMessageSection m_section;
  CDialogHelper m_helper;
};
