// CProjectionCalibrationDlg: the projection calibration dialog (template 325, section
// "ProjectorCalibration", help page "ProjectorCalibration"). The logic is
// ProjectionCalibrationCore's (projector/projection_calibration.h); this is its window. While it
// is open it is the simulator's event window. Its owner (the projector options dialog) runs it
// through one of the three entry points:
//
//   CProjectionCalibrationDlg::CalibrateByPoints(app, owner);  // 1: the points are the model's
//   CProjectionCalibrationDlg::CalibrateFull(app, owner);      // 1: rectangle and points applied
//   CProjectionCalibrationDlg::CalibrateByCross(app, owner);   // 1: the rectangle is the model's
#pragma once
#include <windows.h>

#include <functional>

#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "projector/projection_calibration.h"

enum ProjectionCalibrationDialogIds {
  IDD_PROJECTION_CALIBRATION = 325,
};

class CProjectionCalibrationDlg : public CDialogImpl<CProjectionCalibrationDlg>, private ProjectionCalibrationWindow {
 public:
  enum { IDD = IDD_PROJECTION_CALIBRATION };

  // The room check's two operations of the main configuration (null: the room is left as it is
  // and no configuration opens).
  struct RoomCheck {
    std::function<void()> refresh;
    std::function<void()> configure;
  };

  CProjectionCalibrationDlg(CAppData& app, ProjectionDialogOwner& owner, int start, RoomCheck room = {});

  static int CalibrateByPoints(CAppData& app, ProjectionDialogOwner& owner);
  static int CalibrateFull(CAppData& app, ProjectionDialogOwner& owner, RoomCheck room = {});
  static int CalibrateByCross(CAppData& app, ProjectionDialogOwner& owner);

  // Modal over the owner's window; what the start hands to the model on 1.
  INT_PTR Run();
  ProjectionCalibrationCore& Core() { return m_core; }

  BEGIN_MSG_MAP(CProjectionCalibrationDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    MESSAGE_HANDLER(SimEventState::kShot, OnShot)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
  END_MSG_MAP()

 private:
  CAppData& m_app;
  ProjectionDialogOwner& m_owner;
  int m_start;
  RoomCheck m_room;
  ProjectionCalibrationCore m_core;
  CMessageSection m_section;
  CDialogHelper m_helper;

  // ---- ProjectionCalibrationWindow ----
  CString Text(int n, int item) override;
  void SetItemText(int id, const CString& text) override { SetDlgItemText(id, text); }
  CString ItemText(int id) override { return GetDlgItemText(id); }
  void EnableItem(int id, bool enabled) override { m_helper.EnableItem(id, enabled); }
  void ShowItem(int id, bool shown) override { m_helper.ShowItem(id, shown ? SW_SHOW : SW_HIDE); }
  void StartTimer(unsigned id, unsigned milliseconds) override { SetTimer(id, milliseconds); }
  void StopTimer(unsigned id) override { KillTimer(id); }
  std::uint32_t TickCount() override { return m_owner.TickCount(); }
  void Close(int result) override { EndDialog(result); }
  void PostCommand(int id) override { PostMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  void RefreshRoom() override;
  bool AskRoomIsRight() override;
  void OpenConfiguration() override;
  void ShowHelp(const CString& page) override;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnNotify(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnShot(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
};
