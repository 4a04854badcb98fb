// COnlineScorecardSubscriberDlg: a shooter's online score-card account (template 327, section
// "OnlineScorecards"): the e-mail address, when his cards are sent, and a test of the login
// with a password that is used for the test only.
//
//   COnlineScorecardSubscriberDlg dlg(app.OnlineScorecardsHost, app.installFolder);
//   dlg.m_email = user.Email; dlg.m_mode = user.OnlineScores;
//   if (dlg.DoModal(owner) == IDOK) { user.Email = dlg.m_email; user.OnlineScores = dlg.m_mode; }
#pragma once
#include <windows.h>

#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

enum OnlineScorecardSubscriberControls {
  IDD_SCORECARD_SUBSCRIBER = 327,
  IDC_SUBSCRIBER_EMAIL = 1378,
  IDC_SUBSCRIBER_PASSWORD = 1255,
  IDC_SUBSCRIBER_TEST = 1001,
  IDC_SUBSCRIBER_WEBSITE = 1003,
  IDC_SUBSCRIBER_MODE = 1138,
  IDC_SUBSCRIBER_LOGO = 1712,
};

class COnlineScorecardSubscriberDlg : public CDialogImpl<COnlineScorecardSubscriberDlg> {
 public:
  enum { IDD = IDD_SCORECARD_SUBSCRIBER };

  COnlineScorecardSubscriberDlg(const CString& hostSetting, const CString& installFolder)
      : m_host(hostSetting), m_installFolder(installFolder) {}

  CString m_email;
  int m_mode = 1;  // "OnlineScores": 0, 1 or 3

  INT_PTR DoModal(HWND owner);

  BEGIN_MSG_MAP(COnlineScorecardSubscriberDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(IDC_SUBSCRIBER_EMAIL, EN_CHANGE, OnEmailChange)
    COMMAND_ID_HANDLER(IDC_SUBSCRIBER_TEST, OnTest)
    COMMAND_ID_HANDLER(IDC_SUBSCRIBER_WEBSITE, OnWebsite)
    COMMAND_ID_HANDLER(IDC_SUBSCRIBER_LOGO, OnLogo)
    COMMAND_ID_HANDLER(IDOK, OnOK)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
  END_MSG_MAP()

 private:
  CString m_host;
  CString m_installFolder;
  CMessageSection m_section;
  CDialogHelper m_helper;

  void UpdateButtons();

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEmailChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnTest(WORD, WORD, HWND, BOOL&);
  LRESULT OnWebsite(WORD, WORD, HWND, BOOL&);
  LRESULT OnLogo(WORD code, WORD, HWND, BOOL&);
  LRESULT OnOK(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};
