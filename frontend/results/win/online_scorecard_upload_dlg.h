// COnlineScorecardUploadDlg: sends a score card to the online score-card service (template 328,
// section "OnlineScorecards"). The user types the password and presses OK; a worker thread
// posts the card and reports its steps to the status line; OK then closes the dialog. In
// automatic mode (a remembered password) the card goes at once and the dialog closes itself.
//
//   COnlineScorecardUploadDlg dlg(app.OnlineScorecardsHost, app.installFolder);
//   dlg.m_prompt = 207; dlg.m_email = ...; dlg.m_password = ...; dlg.m_json = ...;
//   if (dlg.DoModal(owner) == IDOK && dlg.m_state.done) ... sent ...
//
// Cancel ends the dialog at once: a running upload goes on alone and reports to nobody.
#pragma once
#include <windows.h>

#include <memory>

#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "results/scorecard_exchange.h"

enum OnlineScorecardUploadControls {
  IDD_SCORECARD_UPLOAD = 328,
  IDC_SCORECARD_PROMPT = 1701,
  IDC_SCORECARD_PASSWORD = 1255,
  IDC_SCORECARD_REMEMBER = 1444,
  IDC_SCORECARD_STATUS = 1703,
  IDC_SCORECARD_SAVE = 1004,
  IDC_SCORECARD_LOGO = 1712,
};
// Posted by the upload's worker: wParam the step (ScorecardUploadStep), lParam a failure's code.
inline constexpr UINT kScorecardProgressMessage = WM_USER + 100;

// The uploads whose worker has not ended yet (tests wait for them).
int RunningScorecardUploads();

// The poster every upload and login test of the program uses: a form of the web client.
ScorecardPoster& SystemScorecardPoster();

struct ScorecardUploadJob;

class COnlineScorecardUploadDlg : public CDialogImpl<COnlineScorecardUploadDlg> {
 public:
  enum { IDD = IDD_SCORECARD_UPLOAD };

  // hostSetting: "OnlineScorecardsHost" as it is now; installFolder: where "Images\" lies.
  COnlineScorecardUploadDlg(const CString& hostSetting, const CString& installFolder);
  ~COnlineScorecardUploadDlg() override;

  int m_prompt = 207;
  CString m_json;
  CString m_email;
  CString m_password;      // in: the remembered one; out: as typed
  bool m_remember = true;  // out: the box's state
  ScorecardUploadState m_state;

  INT_PTR DoModal(HWND parent);
  // With a password: sends at once and closes when done. Runs on the active window.
  INT_PTR RunAutomatic();

  BEGIN_MSG_MAP(COnlineScorecardUploadDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(kScorecardProgressMessage, OnProgress)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    COMMAND_HANDLER(IDC_SCORECARD_PASSWORD, EN_CHANGE, OnPasswordChange)
    COMMAND_ID_HANDLER(IDC_SCORECARD_SAVE, OnSaveToFile)
    COMMAND_ID_HANDLER(IDC_SCORECARD_LOGO, OnLogo)
    COMMAND_ID_HANDLER(IDOK, OnOK)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
  END_MSG_MAP()

 private:
  CString m_host;
  CString m_installFolder;
  CMessageSection m_section;
  CDialogHelper m_helper;
  std::shared_ptr<ScorecardUploadJob> m_job;

  void StartUpload();
  void UpdateOk();
  CString ReadPassword() const;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnProgress(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnPasswordChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnSaveToFile(WORD, WORD, HWND, BOOL&);
  LRESULT OnLogo(WORD code, WORD, HWND, BOOL&);
  LRESULT OnOK(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};
