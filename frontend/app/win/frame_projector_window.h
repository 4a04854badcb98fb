// The main frame's projector window: created when the projector is switched on, driven by the
// target cycle (ProjectorWindowPort), its clays sampled through the main 3D view's engine, and
// the projector view group rebuilt each time it comes or goes. CMainFrame owns one.
#pragma once
#include <memory>

#include <string>

#include "app/frame_projector.h"
#include "app/frame_projector_cycle.h"
#include "app/frame_projector_launch.h"
#include "data/projector_message_target.h"
#include "projector/projector_view_group.h"

class CMainFrame;
class CProjectorWindow;

class FrameProjectorWindow final : public ProjectorWindowPort,
                                   public ProjectorLaunchPort,
                                   public ProjectorCyclePort,
                                   public CountdownIndicator,
                                   public ProjectorMessageTarget,
                                   private ProjectorWindowEngine {
 public:
  explicit FrameProjectorWindow(CMainFrame& frame);
  ~FrameProjectorWindow() override;
  FrameProjectorWindow(const FrameProjectorWindow&) = delete;
  FrameProjectorWindow& operator=(const FrameProjectorWindow&) = delete;

  // The engine a projector window of the frame works with (also a window made only to probe).
  ProjectorWindowEngine& Engine() { return *this; }
  bool Exists() override;
  bool IsVisible() override;
  void Show(bool show, bool blank) override;
  void LaunchTarget(int trapA, int trapB, int kind, double speed, int precisionA, int precisionB) override;
  void BeginSession() override;
  void RecordTargetTime() override;
  int HitTarget(int trap, int index, const ShotRecord& shot) override;
  void StartTarget() override;
  void MarkShotTime() override;
  int FramesPerSecond() override;
  int FlightTimeMs() override;

  // The wall's message for dialogs that wait for the shooter (a password): the window's view
  // shows it; none to give while no window exists.
  ProjectorMessageTarget* MessageTarget() { return Exists() ? this : nullptr; }
  void ShowMessage(const CString& text, unsigned flags) override;
  void ClearMessage() override;

  // The window, when it was created.
  CProjectorWindow* Window() { return Exists() ? m_window.get() : nullptr; }
  CProjectorViewGroup& Group() { return m_group; }
  // The window goes before the engine closes (the frame's WM_DESTROY).
  void Destroy();
  // The wall picture of the layout (its image of the current target when preferred), else the
  // user's own picture, else the canvas, on every view of the group.
  void SetProjectorBackground() override;
  // The main window's display changed: a maximised projector window hides until timer 48.
  bool HideForDisplayChange();
  void PlaceAgain() override;
  void ShowIdleScreen() override;
  void ShowCurrentTargets() override;
  void ShowTrace(ProjectorRecording* trace, int mode, int shotCount) override;
  // For the test server: the window's state and the pixels of a painted copy of its view (kept
  // as "projector.bmp" in the folder): "state= shown= maximised= fps= width= height= wall= other=
  // canvas= house= prepared= wind= idle= mode= blink= extent= flying= birds= tracks= box= marks= trace="
  // (wall: the grey without a picture;
  // canvas: the canvas's sky; house: a trap house's face; prepared: bit i, slot i's flight
  // prepared at the release; wind: the wind dial's text, "-" none; idle: the idle screen may show;
  // mode: the view's display mode; blink: the last shot's time of flight in ms while it blinks, 0
  // none; extent: the centre of the layout's traps, the shot spread's; flying: the animation loop
  // runs; birds: the animation steps that drew a game target in flight since the flight began;
  // tracks: bit i, the window sampled clay i's flight; box: the status box shows; marks: the shot
  // marks a frame draws; trace: the view holds a gun-motion trace), then the menu's cells, the
  // wall picture's line "picture=" and the shown banner's "banner=".
  // With `asShown`, of the frame the window shows now (flights and bursts included), into
  // "projector-shown.bmp"; otherwise of a full paint, into "projector.bmp".
  // With `burst`, of the last frame shown with a broken clay's fragments since KeepBurstFrames
  // ("none" before one), into "projector-burst.bmp".
  std::string Report(const CString& folder, bool asShown = false, bool burst = false);
  // "projector games": the game targets each view holds on the wall (-1 without the view), the
  // rows the frame's round holds and how long the current target's second bird waits for trap A
  // (ms, -1 without one): "window=<n> pane=<n> frame=<n> followB=<ms>".
  std::string GamesReport();

  // ---- the launch steps on every projector view (the pane's, then the window's, shown or not) ----
  void PrepareGameTargets(bool keep) override;
  void ClearGameTargets() override;
  void ComputeShotSpread() override;
  void ResetForLayout() override;
  void ResetForLaunch(bool unblank) override;
  void PrepareFlight(int slot, const ProjectorLaunch& launch, CGameTarget* target) override;
  void SetScoreCounts(int target, bool show) override;
  void LoadTrapImages() override;
  void SetDisplayModes(unsigned paneMode, unsigned windowMode) override;
  void SetScoreSource(ProjectorScoreSource* scores, const wchar_t* targetName) override;
  void SetPracticeTarget(CGameTarget* target) override;
  void MarkTargetHit(int slot, CGameTarget* target) override;
  void RedrawUnblanked() override;
  void SetWind(bool on, double speed, int direction) override;
  void CurrentWind(double& speed, double& direction) override;
  std::uint16_t FallingBird(int trap, const ShotRecord& shot, FallingBirdRecord& fall) override;
  std::uint16_t SimHitTarget(int trap) override;
  std::uint16_t PerfectShot(int trap, ShotRecord& shot, PerfectShotPoint& point) override;

  // ---- the cycle's other steps (frame_projector_cycle_port.cpp) ----
  bool HasWindowView() override { return Exists(); }            // the window has its one view once made
  bool HasPaneView() override { return ViewAt(0) != nullptr; }  // the main pane's embedded view is made
  void PresentOnWindow(bool shotAim) override;
  void SetOverlayFlag(bool on) override;
  void SetOverlayMode(int mode) override;
  void SetSessionState(int state) override;
  void ResetViews() override;
  void AttachPaneView() override;
  void MarkPaneClay(int trap, const double position[3]) override;
  void UnblankWindow() override;
  void ClearWindowForStopMotion() override;
  void SetTextFlags(bool none) override;
  void DrawStartMarks(bool slotA, bool slotB) override;
  void SetStatusIndicator(bool paneView, int value, int total) override;
  // The countdown's indicator the frame is given: the frame's projector cycle steps, which choose
  // the view that shows it.
  void SetStatusIndicator(int value, int total) override;
  void ClearWindowMessage() override;
  void ResetForSession() override;
  void DetachSession(bool reset) override;
  void SetCaption(const CString& caption) override;
  void ClearTextAndRedraw(unsigned flags) override;
  void SetStopMotionShotAim(bool windowView, bool on) override;
  void ClearClayMarks() override;
  void MarkClay(int value, int trap, const double position[3]) override;
  void ShowGroupMessage(const CString& text, int kind) override;
  void ResetForReplay() override;
  void RedrawViews() override;
  void LockWindow(bool on) override;
  // The shown frame kept when the burst of a broken clay is drawn (the test server's "burst"):
  // armed, the window keeps the last frame with fragments until asked again.
  void KeepBurstFrames();

 private:
  std::uint16_t GetClayPosition(int trap, ClayPositionRecord& record) override;
  std::uint16_t GetClayPositionEx(int trap, ClayPositionRecordEx& record) override;
  std::uint16_t SimGetTrapTime(int trap, SimTrapTimeRecord& record) override;
  void Create();
  void RebuildGroup();
  // The pane's view (0) and the window's (1), when they exist.
  CProjectorView* ViewAt(int index);
  template <typename Op>
  void EachView(Op op) {
    for (int i = 0; i < 2; ++i) {
      if (CProjectorView* view = ViewAt(i)) op(*view, i);
    }
  }

  CMainFrame& m_frame;
  std::unique_ptr<CProjectorWindow> m_window;
  CProjectorViewGroup m_group;
  // Each view's practice target (the side panel draws it with the view's own drawing).
  std::unique_ptr<GamePracticeTarget> m_practice[2];
};
