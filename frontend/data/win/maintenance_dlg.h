// CMaintenanceDlg (template 270, section "Maintenance"): programs a firmware file into the unit
// (its controller or its imagers) after a backup of the unit's memory, exercises the servos on a
// worker thread, saves the unit's calibration image and a copy of the settings named after the
// unit's serial number. The servo types are read at the start; their group is then hidden.
//
//   ViewMaintenanceUnit unit(mainView);
//   CMaintenanceDlg dialog(unit, app);
//   dialog.DoModal(owner);                // 1 Enter, 2 Close
#pragma once
#include <memory>

#include "data/maintenance_core.h"
#include "foundation/panels/win/waiting_dlg.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

enum MaintenanceControls {
  IDD_MAINTENANCE = 270,
  IDC_FIRMWARE_PATH = 1378,
  IDC_FIRMWARE_BROWSE = 1003,
  IDC_FIRMWARE_DESCRIPTION = 1426,
  IDC_FIRMWARE_PROGRAM = 1002,
  IDC_FIRMWARE_PROGRESS = 1123,
  IDC_EXERCISE_SERVOS = 1138,
  IDC_CALIBRATION_IMAGE = 1142,
  IDC_SETTINGS_COPY = 1143,
  IDC_SERVO_TYPES = 1168,
};

class CMaintenanceDlg : public CDialogImpl<CMaintenanceDlg>, private MaintenanceProgress {
 public:
  enum { IDD = IDD_MAINTENANCE };
  // Posted by the servo worker when the exercise has ended.
  static constexpr UINT kServosDone = WM_USER + 200;
  static constexpr unsigned kServoWaitMilliseconds = 100000;

  CMaintenanceDlg(MaintenanceUnit& unit, CAppData& app) : m_unit(unit), m_app(app) {}
  // A worker still running is told to stop waiting and waited for.
  ~CMaintenanceDlg() override;
  CMaintenanceDlg(const CMaintenanceDlg&) = delete;
  CMaintenanceDlg& operator=(const CMaintenanceDlg&) = delete;

  BEGIN_MSG_MAP(CMaintenanceDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(kServosDone, OnServosDone)
    COMMAND_ID_HANDLER(IDC_FIRMWARE_BROWSE, OnBrowse)
    COMMAND_HANDLER(IDC_FIRMWARE_PATH, EN_CHANGE, OnPathChange)
    COMMAND_ID_HANDLER(IDC_FIRMWARE_PROGRAM, OnProgram)
    COMMAND_ID_HANDLER(IDC_EXERCISE_SERVOS, OnExerciseServos)
    COMMAND_ID_HANDLER(IDC_CALIBRATION_IMAGE, OnCalibrationImage)
    COMMAND_ID_HANDLER(IDC_SETTINGS_COPY, OnSettingsCopy)
    COMMAND_ID_HANDLER(IDOK, OnEnter)
    COMMAND_ID_HANDLER(IDCANCEL, OnClose)
    COMMAND_ID_HANDLER(IDHELP, OnHelp)
  END_MSG_MAP()

 private:
  MaintenanceUnit& m_unit;
  CAppData& m_app;
  CMessageSection m_texts;
  CDialogHelper m_helper;
  CString m_path;
  int m_kind = kFirmwareNone;
  HANDLE m_worker = nullptr;
  bool m_exerciseStarted = false;
  std::unique_ptr<CWaitingDlg> m_waiting;

  void Show(int percent) override;
  static DWORD WINAPI ServoWorker(void* dialog);
  // The unit told to stop waiting when the simulator is open and asked to; then the end.
  void EndWith(int result, bool abortWait);

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnServosDone(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnBrowse(WORD, WORD, HWND, BOOL&);
  LRESULT OnPathChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnProgram(WORD, WORD, HWND, BOOL&);
  LRESULT OnExerciseServos(WORD, WORD, HWND, BOOL&);
  LRESULT OnCalibrationImage(WORD, WORD, HWND, BOOL&);
  LRESULT OnSettingsCopy(WORD, WORD, HWND, BOOL&);
  LRESULT OnEnter(WORD, WORD, HWND, BOOL&);
  LRESULT OnClose(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};
