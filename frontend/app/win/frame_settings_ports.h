// The settings, view and tool commands' window side (FrameSettingsPort over CMainFrame): the 3D
// views' cameras and texts, the panes, the stand window, the status bar, the unit's icon, the
// remote display and skeet dialogs, the backspace key.
#pragma once
#include "app/frame_settings.h"

class CMainFrame;

// Holds no windows of its own, only a reference to the frame, so the frame must outlive it.
class FrameSettingsPorts : public FrameSettingsPort {
 public:
  explicit FrameSettingsPorts(CMainFrame& frame) : m_frame(frame) {}

  void SetViewsCamera(Camera camera) override;
  void ShowMainViewAlone() override;
  void ShowMainViewFlightPath(int mode) override;
  void SetMainViewStatusMessage(int message) override;
  void FlyAlongTrap(int trap, int station, double speed) override;
  // A trap number of 0 means that the target has no such clay.
  void ShowClayPositions(int trapA, int trapB, int station) override;
  int CaptionPosition() override;
  bool MainViewHasMessage() override;
  void ClearMainViewMessage() override;
  void SetCaption(bool shown) override;
  bool IsStandWindowVisible() override;
  void ShowStandWindow(bool show) override;
  bool IsStatusBarVisible() override;
  void ShowStatusBar(bool show) override;
  // The height is the splitter position, measured from the top of the form splitter.
  void ShowFormPane(FormPaneContent content, int height) override;
  void HideFormPane() override;
  void LayoutFrame() override;
  void ToggleViewMessageTexts() override;
  // False means that no design view exists and the panes were left as they were.
  bool SwapDesignerPanes(bool secondPane) override;
  void ShowNoSimulatorIcon(bool show) override;
  void EnableCommand(unsigned id, bool enable) override;
  bool IsTargetViewVisible() override;
  // False leaves the key unhandled here, so the caller can give it another meaning.
  bool BackspaceInFocusedEdit() override;
  void ToggleProjectorViewOption() override;
  void SetProjectorTargetsBox(bool checked) override;
  RemoteDisplayAnswer RunRemoteDisplay(int mode, unsigned channel) override;
  // The blink time comes back even after a cancel; the result tells whether to keep it.
  SkeetOptionsAnswer RunSkeetOptions(double blinkTime) override;
  void RunLaserAnchor() override;  // frame_laser_adjust.cpp
  // frame_projection.cpp
  int RunProjectionProperties() override;
  // frame_projector_options.cpp
  ProjectorOptionsAnswer RunProjectorOptions(int page, unsigned arcadeOptions) override;
  void ProjectorOptionsClosed() override;
  void WriteSettings() override;
  void MakeArcadeGame() override;
  void RestartArcadeGame() override;
  void SetMenuItemText(unsigned id, int message) override;
  void RefreshTargetTools() override;
  void RefreshCoaching() override;
  // The course walk (frame_course_walk.cpp).
  bool IsWalking() override;
  void EndWalk() override;
  int StartWalk(int flags) override;
  // Gives back the main view's result, whether or not a projector window is open.
  int LaunchTrapPair(const TrapDefinition* first, const LaunchRecord* firstLaunch, const TrapDefinition* second,
                     const LaunchRecord* secondLaunch) override;
  void ResetProjectorForOptions() override;
  // The last argument asks for a launch on the projector too; without it only the view group is
  // prepared.
  void PrepareProjectorLaunch(int trapA, int trapB, int kind, bool projector) override;
  // Does nothing without a projector window, and leaves the group's counters and shot marks alone.
  void LaunchOnProjector(int trapA, int trapB, int kind) override;

 private:
  CMainFrame& m_frame;
  // Flipped by each ToggleViewMessageTexts call, even when neither view has a window yet.
  bool m_messagesHidden = false;
};
