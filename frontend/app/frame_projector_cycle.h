// The target cycle's steps on the projector views beyond the launch: the target presented on the
// projector window (its blank screen off, the aim marks, the views' texts), each trap's start
// mark drawn once the target is armed, the countdown's indicator and its clearing after the
// release (timer 33), the stop of a target, the session's start and end, the layout's caption,
// and the stop-motion display's own group of views. The views are reached through
// ProjectorCyclePort (CMainFrame's projector window and pane view); native tests fake it.
//
//   frame.projectorCycle.PresentTarget();    // RunTarget, before the status texts
//   frame.projectorCycle.DrawStartMarks();   // RunTarget, the target armed
#pragma once
#include "app/frame_projector_launch.h"
#include "app/target_cycle.h"
#include "platform/core/cstring.h"

class CAppData;
class FrameArcadePort;
class GameTargetPort;
class ProjectorWindowPort;
class ShotViewPort;

class ProjectorCyclePort {
 public:
  virtual ~ProjectorCyclePort() = default;
  // Which views there are: the projector window's view (shown or not), the main window's pane view.
  virtual bool HasWindowView() = 0;
  virtual bool HasPaneView() = 0;
  // ---- the projector window's view ----
  // The target presented: blank screen off, the perfect shot's aim marks shown or not.
  virtual void PresentOnWindow(bool shotAim) = 0;
  // The status box shown or not.
  virtual void SetOverlayFlag(bool on) = 0;
  // The blank (idle) screen switched off and the view repainted.
  virtual void UnblankWindow() = 0;
  // Stop motion: the view reset, text blocks cleared, blank screen off.
  virtual void ClearWindowForStopMotion() = 0;
  // ---- each present view (the pane's first, then the window's) ----
  // The session's state told to every view of the group.
  virtual void SetSessionState(int state) = 0;
  // Every view reset (its clays, marks' slots and texts' places).
  virtual void ResetViews() = 0;
  // ---- the main window's pane view ----
  // Attached to the frame for the target (its animation state cleared).
  virtual void AttachPaneView() = 0;
  // The clay of a trap marked (the first mark) at its room position.
  virtual void MarkPaneClay(int trap, const double position[3]) = 0;
  // Text flags: none (bits 1 to 3 of the display options cleared), else the view's own options.
  virtual void SetTextFlags(bool none) = 0;
  // The paths' counters cleared, the slots' start marks sampled (DrawShot) and every view redrawn.
  virtual void DrawStartMarks(bool slotA, bool slotB) = 0;
  // The countdown's pie on one view (the pane's or the window's): value, total; (-1, 0) clears it.
  virtual void SetStatusIndicator(bool paneView, int value, int total) = 0;
  // The message of the projector window's view gone.
  virtual void ClearWindowMessage() = 0;
  // A session starts: each view reset with its text blocks cleared; the window's blank screen off
  // with its texts and states cleared.
  virtual void ResetForSession() = 0;
  // A session ended: both views drop it (reset when its results are not kept on them).
  virtual void DetachSession(bool reset) = 0;
  // The caption drawn beside the corner logo (the layout's "#CAPTION" text).
  virtual void SetCaption(const CString& caption) = 0;
  // Text blocks cleared (flags: bit 0 block 1, bit 1 block 2) and every view redrawn.
  virtual void ClearTextAndRedraw(unsigned flags) = 0;
  // The perfect shot's aim marks on the stop-motion display's group: the window's view (when
  // given) and the pane's.
  virtual void SetStopMotionShotAim(bool windowView, bool on) = 0;
  // Every view's shot marks gone; a frozen clay marked on every view (value 1 the first, 2 the
  // second) at its room position.
  virtual void ClearClayMarks() = 0;
  virtual void MarkClay(int value, int trap, const double position[3]) = 0;
  // A message on every view of the group for the given kind (5: the banner); empty clears it.
  virtual void ShowGroupMessage(const CString& text, int kind) = 0;
  // A replayed shot: the projector window's view reset, and every view's shot marks gone (the
  // replayed shots of one target would otherwise pile up).
  virtual void ResetForReplay() = 0;
  // Every view repainted.
  virtual void RedrawViews() = 0;
  // The projector window's lock entered (on) or left: its animation steps wait meanwhile.
  virtual void LockWindow(bool on) = 0;
};

// The frame's calls. Implements the countdown's indicator (the projector window's view, or the
// pane's view when there is no separate window).
class ProjectorCycleSteps final : public CountdownIndicator {
 public:
  // The ports: the projector window and its views, the game targets, the shot views (their
  // first-shot slots) and the arcade game.
  struct Ports {
    ProjectorWindowPort& window;
    ProjectorCyclePort& views;
    GameTargetPort& gameTargets;
    ShotViewPort& shotViews;
    FrameArcadePort& arcade;
  };
  ProjectorCycleSteps(FrameForProjector& frame, CAppData& app, ProjectorLaunchSteps& launch, const Ports& ports)
      : m_frame(frame),
        m_app(app),
        m_launch(launch),
        m_window(ports.window),
        m_port(ports.views),
        m_gameTargets(ports.gameTargets),
        m_shotViews(ports.shotViews),
        m_arcade(ports.arcade) {}
  ProjectorCycleSteps(const ProjectorCycleSteps&) = delete;
  ProjectorCycleSteps& operator=(const ProjectorCycleSteps&) = delete;
  ProjectorCyclePort& Port() const { return m_port; }

  // Whether the projector window shows the targets (the unit's play flag 0x800).
  bool ShowsTargets() const;
  // RunTarget: the projector window shows the target (its idle timer stopped, targets refreshed,
  // blank screen off, aim marks by "ProjDisplayOptions" bit 5); each view's text flags none for
  // a game target that starts without texts.
  void PresentTarget();
  // RunTarget, the target armed: the start marks of the set traps (not while coaching holds).
  void DrawStartMarks();
  // RunTarget, before anything of the target is shown, and the release: the views told a target
  // starts.
  void TellSessionState();
  // The unit accepted the target: the projector window samples its flights at the speed; a
  // presented target (not a trial's) shows the status box and the pane's view is attached.
  void LaunchTarget(double speed, bool presented);
  // The release launched the clays: the pane's view reset (a practical layout's trap A clay
  // marked on it) and the projector window's flight begun.
  void OnLaunched();
  // ReleaseTarget with the countdown on: the indicator cleared and timer 33 started.
  void OnRelease();
  // StopTarget: the window starts its next target with its overlay flag off.
  void OnStopTarget();
  // StartSession's stop (the window's message gone) and start (every view reset), and
  // ResetAfterSession (both views drop the session).
  void OnSessionStopped();
  void OnSessionStarting();
  void OnSessionReset();
  // The layout's caption on every view (a new layout, the window created).
  void ShowLayoutCaption();
  // Stop motion: the window's target started again at speed 1.0 on a clean view; the group's
  // aim marks; the frozen clays marked; leaving it.
  void OnEnterStopMotion();
  void SetStopMotionShotAim(bool laserMode);
  void ClearClayMarks();
  void MarkFrozenClays(bool markA, bool markB);
  void OnLeaveStopMotion(bool resumed);
  // A warning box about a charge to pay is up: in arcade mode, with a projector window, the
  // group shows its text as the banner until the box closes. True when it was shown.
  bool ShowWarningText(const CString& text);
  void ClearWarningText();
  // ShowShotDisplay with shots, after the first shot's display or at the target's end: the
  // target's shot marks shown (a replayed shot's clay marked first), every view redrawn for more
  // than one shot or at the target's end.
  void ShowShotDisplay(int mode, int shots);
  // The main view processes the first shot: with the projector window visible its lock is held
  // meanwhile (the window's animation samples the clays through the same engine). True when
  // locked: UnlockWindow then leaves it.
  bool LockWindow();
  void UnlockWindow();
  // ShowReplayedShot with its shooter: the window's view reset before the display, every view
  // redrawn after.
  void BeforeReplayedShot();
  void AfterReplayedShot();
  // The projector window made: the shot display again; with no session (nor a squad's), the
  // arcade game made on first use and, asked for, the idle screen.
  void OnWindowCreated(bool blank);
  // RestorePreviousLayout: the views' shot spread and game targets again; with the window, the
  // unit armed for idle arcade shooting (no session, squad or replay) and the anchor errors,
  // before the targets are shown.
  void OnLayoutRestored();

  // CountdownIndicator
  void SetStatusIndicator(int value, int total) override;

 private:
  FrameForProjector& m_frame;
  CAppData& m_app;
  ProjectorLaunchSteps& m_launch;
  ProjectorWindowPort& m_window;
  ProjectorCyclePort& m_port;
  GameTargetPort& m_gameTargets;
  ShotViewPort& m_shotViews;
  FrameArcadePort& m_arcade;
};
