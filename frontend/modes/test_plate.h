// The test-plate form: the shooter patterns a gun against a plate at a chosen distance (5 to 60
// metres or yards). TestPlateForm decides what the form's controls show, launches the unit's test
// target and draws each evaluated shot on the plate; the dialog (win/target_tools_win.h) gives its
// controls and chosen gun, and the main window the layout, the views and the unit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "modes/panel_controls.h"
#include "platform/core/cstring.h"

class CGunDetails;

enum TestPlateControl : int {
  kPlateClose = 1009,
  kPlateSimulate = 1010,
  kPlateSimulateAll = 1011,
  kPlateRedraw = 1012,
  kPlateLaunch = 1013,
  kPlateUser = 1044,
  kPlateGun = 1139,
  kPlateMuzzle = 1225,
  kPlateSlider = 1247,
  kPlateDistance = 1248,
  kPlateUnit = 1249,
  kPlateAddUser = 1356,
  kPlateEditUser = 1357,
  kPlateAddGun = 1358,
  kPlateEditGun = 1359,
  kPlateBarrel1 = 1617,
  kPlateBarrel2 = 1618,
};

inline constexpr std::size_t kTestPlateRecordSize = 248;

// What the form asks of the main window.
class TestPlateFrame {
 public:
  virtual ~TestPlateFrame() = default;
  virtual bool Metric() = 0;
  // The main window shows the test plate (its layout loaded).
  virtual bool TestPlateOn() = 0;
  // The layout's plate position (metres from the far end) set, the target selected again and the
  // main view's camera put back at the stand.
  virtual void MovePlate(double platePosition) = 0;
  virtual bool SimulatorReady() = 0;
  virtual void SetStatusMessage(int number) = 0;
  // The unit's target stopped (every head).
  virtual void StopTarget() = 0;
  virtual void SendSimValues() = 0;
  // The engine's shot-parameter record of a barrel of a gun.
  virtual void ShotParameterRecord(const CGunDetails& gun, int barrel,
                                   std::uint8_t (&record)[kTestPlateRecordSize]) = 0;
  // The current target's traps played with the record; then the launch: 0 or the engine's error.
  virtual void PlayTestTarget(const std::uint8_t (&record)[kTestPlateRecordSize]) = 0;
  virtual int Launch() = 0;
  virtual void SetTimer(unsigned id, unsigned milliseconds) = 0;
  virtual void KillTimer(unsigned id) = 0;
  // The main view's status text (empty: cleared) and an immediate repaint.
  virtual void SetMainViewStatus(const CString& text) = 0;
  virtual void RepaintMainView() = 0;
  virtual void PlayShotSound() = 0;
  // An evaluated shot record of the unit (460 bytes) drawn on the plate with its result.
  virtual void DrawPattern(const std::uint8_t* shotRecord) = 0;
  // The unit's laser held still at the plate's centre (head 1).
  virtual void ShowStaticTarget() = 0;
  virtual void SimulateShot(CGunDetails& gun, int barrel) = 0;
  virtual void SimulateAllPlates(CGunDetails& gun, int barrel) = 0;
  // The alignment ended keeping its values and the test plate left (layout and main form back).
  virtual void CloseTestPlate() = 0;
  virtual void AlignMuzzle() = 0;
  // The user and gun commands, each after the current user's password; true when one changed
  // something.
  virtual bool RunUserCommand(int control) = 0;
  virtual CString RootMessage(int number, std::initializer_list<CString> items) = 0;
};

// What the form's own window gives: the chosen gun, the slider's ticks, the lists filled again.
class TestPlateWindow {
 public:
  virtual ~TestPlateWindow() = default;
  virtual CGunDetails* ChosenGun() = 0;
  virtual void SetSliderTicks(int value) = 0;
  virtual void FillLists() = 0;
};

class TestPlateForm {
 public:
  static constexpr unsigned kTestTargetTimer = 9;
  static constexpr unsigned kTestTargetMs = 16000;
  static constexpr int kNearest = 5, kFarthest = 60;

  TestPlateForm(TestPlateFrame& frame, TestPlateWindow& window, PanelControls& controls)
      : m_frame(frame), m_window(window), m_controls(controls) {}

  void Open();
  // The form shown (after the window took the simulator's events) or hidden.
  void OnShow(bool shown);
  void OnCommand(int id);
  void OnTyped(int id);
  void OnSlider();
  void OnTimer(unsigned id);
  // A simulator event WM_USER+22: type (wParam), the evaluated record for type 2 (null when none
  // could be read).
  void OnShotEvent(int type, const std::uint8_t* record);

  void ShowGunDistance();
  void SetPlateDistance(int value);
  void ShowBarrelTexts();
  void ResetBarrelButtons();
  // The units changed (configuration, status bar): the plate's distance shown in the new unit,
  // the plate where it was.
  void ApplyTimerSetting();
  // 1 when barrel 1's button is checked, else 2; with bit 0 of request the gun's order of firing.
  int ChosenBarrel(int request = 0);
  // -1 when the unit is not ready, else the launch's answer.
  int LaunchTestTarget(int barrel);
  bool TargetShowing() const { return m_showing; }

  // The distance shown for a point-of-impact distance (metres): rounded, in yards when not metric,
  // within 5 to 60.
  static int ShownDistance(double metres, bool metric);
  // The layout's plate position for a shown distance.
  static double PlatePosition(int distance, bool metric);

 private:
  void SetText(int id, const CString& text);
  TestPlateFrame& m_frame;
  TestPlateWindow& m_window;
  PanelControls& m_controls;
  bool m_settingDistance = false;
  bool m_showing = false;
  int m_writing = 0;
  bool m_shownMetric = true;  // the unit of the distance shown
};
