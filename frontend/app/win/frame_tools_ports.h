// The target tools panel's and the test-plate form's ports over the main frame: its stop motion,
// the main view's engine, the layout's hold points and view angles, the test plate's layout and
// the unit. CMainFrame owns one of each and hands them to the two windows at construction.
#pragma once
#include <windows.h>

#include <memory>

#include "modes/win/target_tools_win.h"

class CMainFrame;
class CMainFormView;
class CProjectorViewWindow;
class FrameCore;
class FrameViews;
class MainFormFrame;

// The main window's windows the target tools panel reads and sets.
struct ToolsPanelWindows {
  FrameViews& views;
  CMainFormView& mainForm;
  const std::unique_ptr<CProjectorViewWindow>& projectorView;
};

class FrameToolsPanelPort final : public TargetToolsFrame {
 public:
  // mainForm: the main form's stop-motion command, as its own button runs it.
  FrameToolsPanelPort(FrameCore& frame, MainFormFrame& mainForm, const ToolsPanelWindows& windows)
      : m_frame(frame), m_mainForm(mainForm), m_windows(windows) {}
  int TrapA() override;
  int TrapB() override;
  bool Metric() override;
  int CurrentStation() override;
  void EnterStopMotion() override;
  bool ShowStopMotion(int position, int mode, float time[2], float distance[2]) override;
  int GetClayPositionEx(int trap, ClayPositionRecordEx& record) override;
  double LongestFlightTime() override;
  void SetFormStopMotion(int position) override;
  void ClearStopMotionOverride() override;
  void SetStationAngle(int degrees) override;
  void SaveViewAngle(int station, int angle) override;
  int TargetViewAngle() override;
  double ReadHoldPoint(int station, int head) override;
  void WriteHoldPoint(int station, int head, double value) override;
  bool ProjectorInUse() override;
  bool SimulatorReady() override;
  unsigned ProjDisplayOptions() override;
  void EndShotTest() override;
  CString RootText(int number) override;

 private:
  FrameCore& m_frame;
  MainFormFrame& m_mainForm;
  ToolsPanelWindows m_windows;
};

class FrameTestPlatePort final : public TestPlateHost {
 public:
  explicit FrameTestPlatePort(CMainFrame& frame) : m_frame(frame) {}
  bool Metric() override;
  bool TestPlateOn() override;
  void MovePlate(double platePosition) override;
  bool SimulatorReady() override;
  void SetStatusMessage(int number) override;
  void StopTarget() override;
  void SendSimValues() override;
  void ShotParameterRecord(const CGunDetails& gun, int barrel, std::uint8_t (&record)[kTestPlateRecordSize]) override;
  void PlayTestTarget(const std::uint8_t (&record)[kTestPlateRecordSize]) override;
  int Launch() override;
  void SetTimer(unsigned id, unsigned milliseconds) override;
  void KillTimer(unsigned id) override;
  void SetMainViewStatus(const CString& text) override;
  void RepaintMainView() override;
  void PlayShotSound() override;
  void DrawPattern(const std::uint8_t* shotRecord) override;
  void ShowStaticTarget() override;
  void SimulateShot(CGunDetails& gun, int barrel) override;
  void SimulateAllPlates(CGunDetails& gun, int barrel) override;
  void CloseTestPlate() override;
  void AlignMuzzle() override;
  bool RunUserCommand(int control) override;
  CString RootMessage(int number, std::initializer_list<CString> items) override;
  void TakeSimulatorEvents(HWND window) override;
  void GiveBackSimulatorEvents() override;
  bool CopyShotRecord(LPARAM posted, std::uint8_t (&record)[460]) override;
  CUserDetailsArray* Users() override;
  CUserDetails* CurrentUser() override;
  CGunDetails* CurrentGun() override;
  CString InstallFilePath(const wchar_t* name) override;

 private:
  CMainFrame& m_frame;
  void* m_savedEventWindow = nullptr;
  int m_savedSimAngle = 0;
  bool m_saved = false;
};
