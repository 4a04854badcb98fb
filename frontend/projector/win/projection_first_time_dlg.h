// CProjectionFirstTimeDlg: the projector's first-time page (template 332, section "Projector",
// help page "ProjectorFirstTime"), shown once the main window is visible on a first start. It
// tells whether a projector screen was found; its check box 1444 asks not to show it again.
//
//   CProjectionFirstTimeDlg page(app, engine);         // the monitors as Win32 lists them
//   if (page.DoModal(active) == 1) ... projector options ...;  page.DontShowAgain()
#pragma once
#include <windows.h>

#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "projector/projector_window.h"

enum ProjectionFirstTimeIds {
  IDD_PROJECTION_FIRST_TIME = 332,
  IDC_FIRST_TIME_HELP = 9,
  IDC_FIRST_TIME_DONT_SHOW = 1444,
  IDC_FIRST_TIME_PICTURE = 1726,
  IDC_FIRST_TIME_TEXT = 1727,
  IDC_FIRST_TIME_TITLE = 1728,
};

class CProjectionFirstTimeDlg : public CDialogImpl<CProjectionFirstTimeDlg> {
 public:
  enum { IDD = IDD_PROJECTION_FIRST_TIME };

  // The projector window's engine for the detection; monitors: null for the system's.
  CProjectionFirstTimeDlg(CAppData& app, ProjectorWindowEngine& engine, ProjectorMonitors* monitors = nullptr);
  ~CProjectionFirstTimeDlg() override;

  INT_PTR DoModal(HWND owner);
  bool DontShowAgain() const { return m_dontShowAgain; }
  int ShownMessage() const { return m_message; }

  BEGIN_MSG_MAP(CProjectionFirstTimeDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnEnd)
    COMMAND_ID_HANDLER(IDCANCEL, OnEnd)
    COMMAND_ID_HANDLER(IDC_FIRST_TIME_HELP, OnHelp)
  END_MSG_MAP()

 private:
  CAppData& m_app;
  ProjectorWindowEngine& m_engine;
  ProjectorMonitors* m_monitors;
  CMessageSection m_section;
  CDialogHelper m_helper;
  HFONT m_bold = nullptr;
  bool m_dontShowAgain = false;
  int m_message = 0;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEnd(WORD, WORD id, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};
