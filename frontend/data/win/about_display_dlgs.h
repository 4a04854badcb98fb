// CAboutDlg (template 100): the program's, the engine's and the unit's versions and the unit's
// serial number (root messages 90 and 92 or 93). CDisplayOptionsDlg (template 358, fixed English
// texts): the 3D view's clay size factor and its scenery.
//
//   CAboutDlg about;  about.facts.serial = 42;  about.DoModal(frame);
//   CDisplayOptionsDlg options;  options.clayFactor = app.ClaySizeMultiplier2;
//   if (options.DoModal(owner) == 1) app.ViewScene = options.scene;
#pragma once
#include "data/about_display.h"
#include "foundation/win/dialog_helper.h"
#include "platform/win/dialog_impl.h"

enum AboutDisplayControls {
  IDD_ABOUT = 100,
  IDD_DISPLAY_OPTIONS = 358,
  IDC_ABOUT_TEXT = 1136,
  IDC_ABOUT_UNIT = 1399,
  IDC_CLAY_SIZE = 1585,
  IDC_SCENE = 1138,
};

class CAboutDlg : public CDialogImpl<CAboutDlg> {
 public:
  enum { IDD = IDD_ABOUT };
  // Set by the caller; the versions of the program's own resource are read at the start.
  AboutFacts facts;

  BEGIN_MSG_MAP(CAboutDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnClose)
    COMMAND_ID_HANDLER(IDCANCEL, OnClose)
  END_MSG_MAP()

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnClose(WORD, WORD, HWND, BOOL&);
};

class CDisplayOptionsDlg : public CDialogImpl<CDisplayOptionsDlg> {
 public:
  enum { IDD = IDD_DISPLAY_OPTIONS };
  double clayFactor = 3.0;
  int scene = 0;  // 0 summer, 1 winter, 2 desert

  BEGIN_MSG_MAP(CDisplayOptionsDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
  END_MSG_MAP()

 private:
  CDialogHelper m_helper;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};
