// CProjectionSetupDlg: the projector set-up wizard (template 333, section "ProjectorCalibration",
// help page "ProjectorCalibration2"). The logic is ProjectionSetupCore's
// (projector/projection_setup.h); this is its window. While it runs it is the simulator's event
// window and its owner's window is hidden.
//
//   CProjectionSetupDlg dialog(app, owner);
//   if (dialog.Run() == 1) ... the room values, the owner's model applied ...
#pragma once
#include <windows.h>

#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "projector/projection_setup.h"

enum ProjectionSetupDialogIds {
  IDD_PROJECTION_SETUP = 333,
  IDC_PROJECTION_SETUP_HELP = 9,
};

class CProjectionSetupDlg : public CDialogImpl<CProjectionSetupDlg>, private ProjectionSetupWindow {
 public:
  enum { IDD = IDD_PROJECTION_SETUP };

  CProjectionSetupDlg(CAppData& app, ProjectionDialogOwner& owner);

  // The wizard over the owner's window: 1 finished (stored and applied), 2 cancelled, -1 when
  // the dialog cannot be made.
  INT_PTR Run();
  ProjectionSetupCore& Core() { return m_core; }

  BEGIN_MSG_MAP(CProjectionSetupDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    MESSAGE_HANDLER(SimEventState::kShot, OnShot)
    COMMAND_CODE_HANDLER(EN_CHANGE, OnEditChange)
    COMMAND_ID_HANDLER(kSetupBack, OnBack)
    COMMAND_ID_HANDLER(kSetupNext, OnNext)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDC_PROJECTION_SETUP_HELP, OnHelp)
  END_MSG_MAP()

 private:
  CAppData& m_app;
  ProjectionDialogOwner& m_owner;
  ProjectionSetupCore m_core;
  CMessageSection m_section;
  CDialogHelper m_helper;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnNotify(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnShot(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEditChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnBack(WORD, WORD, HWND, BOOL&);
  LRESULT OnNext(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);

  // ProjectionSetupWindow
  void StartTimer(unsigned id, unsigned milliseconds) override;
  void StopTimer(unsigned id) override;
  CString Text(int n) override;
  void SetItemText(int id, const CString& text) override;
  CString ItemText(int id) override;
  void EnableItem(int id, bool enabled) override;
  void ShowItem(int id, bool shown) override;
  void ShowPicture(const CString& path) override;
  void Pause(unsigned milliseconds) override;
  std::uint32_t TickCount() override;
  void Close(int result) override;
  void ShowHelp(const CString& page) override;
};
