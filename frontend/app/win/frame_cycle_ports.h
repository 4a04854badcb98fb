// The target cycle's ports over the frame's windows: the views and the simulator view's engine
// binding, the main form, the status bar and panels, and the frame window's timers, clock,
// boxes and sounds. CMainFrame owns one and hands it to FrameCore.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "app/target_cycle.h"

// Adapts the target cycle's three port interfaces to the application's windows. The cycle calls
// these overrides through the ports, so it depends on no window class, and the adapter's only data
// is a reference to the frame. Engine calls steer the scene, the simulator and the traps, panel
// calls write to the form and the side panels, and system calls cover timers, clock, message boxes
// and sounds. Some results pass through the caller from one group to another, such as the anchor
// errors that one port returns and another displays.
class CMainFrame;
class CVKGraphView;

// Each override has to match its declaration in app/target_cycle.h exactly, so a changed parameter
// must be changed in the port as well or the class no longer compiles.
class FrameCyclePorts final : public CycleEnginePort, public CyclePanelsPort, public CycleSystemPort {
 public:
  // Only binds the reference and calls nothing on the frame, so the object can be built while the
  // frame itself is still being constructed.
  explicit FrameCyclePorts(CMainFrame& frame) : m_frame(frame) {}

  // ---- CycleEnginePort ----
  int DeviceType() override;
  void DeleteSceneObjects() override;
  void DeleteShotObject(int id) override;
  void DeleteMarkerObject(int id) override;
  void SimStop(int code) override;
  void ShowShooterInMainView(int stand, int station) override;
  void SetSimulatorShooter() override;
  void InvalidateViews() override;
  void SetSimulatorView() override;
  void WalkToStand(int view, int fromStand, int toStand, int fromTarget, int toTarget) override;
  void SetCameraToStand(int stand, int station) override;
  int ShowTargetOfStand(int target, int station, int kind, int trap, unsigned flags) override;
  void PrepareTrap(int trap, int flags, CShootingSession* adjuster) override;
  double StoreFlightTime(int index) override;
  void LoadDisplayOffsets() override;
  void ClearPendingShot() override;
  int ShowTrapLaunchPosition(int trap, int head, int target) override;
  // Returns its errors by value; ShowAnchorErrors takes the same vector type, so the caller
  // decides whether they are shown.
  std::vector<TrapAnchorError> AnchorTraps(int trapA, int trapB, int target) override;
  bool TrapsStartInRoom(int trapA, int trapB) override;
  void DeletePreviewObjects() override;
  int DrawClayPath(int trap, const ClayDrawRequest& request, int* id) override;
  void ShowPreviewObject(int id) override;
  void RandomizeWind() override;
  void SetDistanceWords(int words) override;
  int SimPlay(int trapA, int trapB, unsigned flags, int mode, int heads, double speed, int step) override;
  int SimLaunch() override;
  int SimAcousticRelease(int on, int milliseconds) override;
  void PointLaser(int head, bool atStart) override;
  int CurrentHead() override;
  int HeadForTrap(int trap) override;
  void CopyShotContext() override;
  void ShowStatusText(const CString& text) override;
  void ClearViewMessages() override;
  void SetViewsRedraw(bool on) override;
  // The two pointers leave room for a pair of values beside the bool result; ShowFormClock takes
  // an int pair with the same names.
  bool EngineClock(int* first, int* second) override;
  void ShowNoKillText(const CString& text) override;
  void ResetFirstShots() override;

  // ---- CyclePanelsPort ----
  void SetStatusText(const CString& text) override;
  void ShowTargetOnForm(int target) override;
  void ShowTargetNameOnForm(const CString& name) override;
  void SetFormLamps(std::uint32_t colour) override;
  void SendPanelLamp(std::uint32_t colour, int millisecondsLeft) override;
  void SendPanelDelay(int milliseconds) override;
  void ShowToolsAngle(double angle) override;
  void ShowTrapNames(const CString& trapA, const CString& trapB) override;
  void InitialiseToolsControls() override;
  void SetStandWindowCaption(const CString& text) override;
  void ResetStopMotionControls() override;
  void MarkScoreCardTarget(int index) override;
  void MarkRoomStand(int index) override;
  void RefreshRoomPlans() override;
  void RefreshStatusLine() override;
  void ShowAnchorErrors(const std::vector<TrapAnchorError>& errors) override;
  void ShowFormClock(int first, int second) override;
  bool SendSpaceToFocusedEdit() override;
  void ShowTargetDistances(int station, int trapA, int trapB) override;
  std::intptr_t TargetListItemData(int index) override;
  void ShowMainViewPane() override;
  void MarkScoreCardCell(int position, wchar_t mark) override;
  void SendPanelNotification(int code, int value) override;
  void ClearStatusIcon() override;
  void ShowScoreText(const CString& text) override;

  // ---- CycleSystemPort ----
  void SetTimer(unsigned id, unsigned milliseconds) override;
  void KillTimer(unsigned id) override;
  // An unsigned 32-bit count wraps to zero, so elapsed time should be an unsigned difference: 5 -
  // 0xFFFFFFFB gives 10 across the wrap.
  std::uint32_t TickCount() override;
  int Random() override;
  void Sleep(int milliseconds) override;
  int ShowMessageBox(const CString& text, const CString& caption, unsigned style) override;
  void ReportEngineError(int error, const wchar_t* operation) override;
  void PlaySoundFile(const wchar_t* name, unsigned flags) override;
  void PlaySoundSequence(const std::vector<CString>& names, unsigned flags) override;
  CString RootMessage(int n, const std::vector<CString>& items) override;
  void KeepDisplayOn() override;
  // The parameter types are pointer-sized like WPARAM and LPARAM, so values pass through whole in
  // 32-bit and 64-bit builds.
  void PostFrameMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;

 private:
  // A reference, not owned: the frame must outlive this object, and the object cannot be assigned
  // to.
  CMainFrame& m_frame;
  // The view whose engine binding steers the unit (the frame's simulator view has no window;
  // the main view's binding reaches the same unit).
  CVKGraphView& Simulator();
};
