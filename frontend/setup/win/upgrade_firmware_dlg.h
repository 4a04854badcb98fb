// CUpgradeFirmwareDlg: the firmware upgrade dialog (template 239, section "UpgradeFirmware").
// Start (OK) runs the mode's sequence on the main window's simulator binding, on the window thread:
// the engine's progress moves the bar and the status text; OK and Cancel stay hidden until the
// run ends. The sequences are UpgradeFirmwareCore's (setup/upgrade_firmware_core.h).
//
//   int r = CUpgradeFirmwareDlg::RunRequired(engine);   // mode 1 over the active window
//   int r = CUpgradeFirmwareDlg::RunOnRequest(engine);  // mode 3
//   CUpgradeFirmwareDlg(engine, 0).DoModal(frame);      // mode 0
// 1 when the sequence ended normally, 2 when it was cancelled or failed.
#pragma once
#include <windows.h>

#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "setup/upgrade_firmware_core.h"

enum UpgradeFirmwareDialogIds {
  IDD_UPGRADE_FIRMWARE = 239,
  IDC_UPGRADE_INTRO = 1164,
  IDC_UPGRADE_PROGRESS = 1137,
  IDC_UPGRADE_STATUS = 1162,
  IDC_UPGRADE_PICTURE = 1416,
};

class CUpgradeFirmwareDlg : public CDialogImpl<CUpgradeFirmwareDlg>, private UpgradeFirmwareWindow {
 public:
  enum { IDD = IDD_UPGRADE_FIRMWARE };

  CUpgradeFirmwareDlg(CVKGraphFunc& engine, int mode);

  // 1 or 2; 2 also when the dialog cannot be made.
  INT_PTR DoModal(HWND owner);
  static int RunRequired(CVKGraphFunc& engine);
  static int RunOnRequest(CVKGraphFunc& engine);

  BEGIN_MSG_MAP(CUpgradeFirmwareDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnStart)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
  END_MSG_MAP()

 private:
  CVKGraphFunc& m_engine;
  UpgradeFirmwareCore m_core;
  CMessageSection m_section;
  CDialogHelper m_helper;
  bool m_running = false;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnStart(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);

  // UpgradeFirmwareWindow
  void* Owner() override { return m_hWnd; }
  CString Text(unsigned message) override;
  void SetIntro(unsigned message) override;
  void SetStatus(unsigned message) override;
  void SetProgress(int percent) override;
  void ShowRunning() override;
  void ShowCancel() override;
  void Pause(unsigned ms) override;
  int Ask(unsigned message, unsigned style) override;
};
