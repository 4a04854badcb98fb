// The frame's small window operations: notices in the form pane, status texts, the result font,
// the views' refresh, the stand camera and the shooter's position, the projector window's
// command, the rifle projector's value and the game targets again on activation. FrameWindowOps
// decides; the window side carries the effects out through FramePanesPort, and the rest of the
// frame is reached through FrameForWindowOps, which FrameCore hands it.
//
//   frame.WindowOps().SetStatusText(L"Stand 3");
//   frame.WindowOps().RefreshViews(true);
#pragma once
#include <cstdint>

#include "app/target_cycle.h"
#include "platform/core/cstring.h"

class CAppData;
class CShootingSession;
class CUserDetails;
class CWorldDefinition;
class GameTargetPort;
class ProjectorWindowPort;

// A notice for the form pane (WM_USER+113 to its window): the frame's window, a text, a link's
// text, two values and the kind of notice.
struct FrameNotice {
  CString text;
  CString linkText;
  int value1 = 0;
  int value2 = 0;
  int kind = 0;
};
inline constexpr unsigned kShowNoticeMessage = 0x400 + 113;
inline constexpr int kNoticeFormPaneHeight = 122;
// The scene object the refresh removes.
inline constexpr int kRefreshedEngineObject = 97;
// "ProjDisplayOptions" bit: the projector shows in a pane, never in a window of its own.
inline constexpr unsigned kProjectorInPaneOption = 0x40;
inline constexpr unsigned kProjectorWindowCommand = 32921;
// Status panes the operations write: the default one and the view mode's.
inline constexpr int kDefaultPane = 0;
inline constexpr int kViewModePane = 12001;
inline constexpr unsigned kStandViewMessage = 32;

// What the operations ask of the window side.
class FramePanesPort {
 public:
  virtual ~FramePanesPort() = default;
  // ---- the form pane ----
  // The form pane holds a window (the main form or a session's panel).
  virtual bool FormPaneHoldsWindow() = 0;
  // WM_USER+113 with the notice's block (the frame's window first) to the form pane's window.
  virtual void SendNotice(const FrameNotice& notice) = 0;
  // The form splitter's top pane takes this height; the frame is laid out again.
  virtual void SetFormPaneHeight(int height) = 0;
  // ---- the status bar ----
  // A pane's text (0: the default pane), or a root message as its text.
  virtual void SetPaneText(int pane, const CString& text) = 0;
  virtual void SetPaneMessage(int pane, unsigned message) = 0;
  // ---- the views ----
  // The main and second views make their fonts anew at this height and repaint at once; the
  // projector's views take the main view's fonts.
  virtual void SetViewFonts(int height) = 0;
  // One object of the frame's scene objects deleted (id), or all of them (id < 0).
  virtual void DeleteSceneObjects(int id) = 0;
  // The main view shows a scene ("ViewScene").
  virtual void ShowScene(int scene) = 0;
  // The second and stand views repainted at once.
  virtual void RepaintSideViews() = 0;
  // The main view's camera at a stand (stand and target counted from 0; forward 1.5 m).
  virtual void CameraToStand(int stand, int target) = 0;
  // The simulator view redoes its view, its camera at the stand and the shooter with this eye
  // height.
  virtual void PlaceShooter(int stand, int target, double eyeHeight) = 0;
  // The simulator stops every head's action.
  virtual void StopSimulator() = 0;
  // ---- the rifle simulation and the projector ----
  virtual bool RifleSimulationExists() = 0;
  virtual void RepaintRifleTargetPlate() = 0;
  // The projector window's view leaves its blank screen, its texts cleared.
  virtual void ClearProjectorBlankScreen() = 0;
};

// What the operations read and change of the rest of the frame.
class FrameForWindowOps : public TargetCycleFrame {
 public:
  virtual CWorldDefinition& Layout() = 0;
  virtual CUserDetails* CurrentUser() = 0;
  // The current session (null: none).
  virtual CShootingSession* Session() = 0;
  virtual bool Replaying() = 0;
  virtual bool IsDesignerVisible() = 0;
  virtual void CheckCommand(unsigned id, bool check) = 0;
  // The current target launched again after the shooter moved.
  virtual void ContinueTarget() = 0;
  // The current traps prepared again with the unit's checks.
  virtual int PrepareWithChecks() = 0;
};

class FrameWindowOps {
 public:
  FrameWindowOps(FrameForWindowOps& frame, CAppData& app, FramePanesPort& panes, ProjectorWindowPort& projector,
                 GameTargetPort& gameTargets)
      : m_frame(frame), m_app(app), m_panes(panes), m_projector(projector), m_gameTargets(gameTargets) {}
  FrameWindowOps(const FrameWindowOps&) = delete;
  FrameWindowOps& operator=(const FrameWindowOps&) = delete;

  // The views are drawn again at the next RefreshViews without force (until the first refresh).
  bool ViewsNeedRefresh() const { return m_viewsNeedRefresh; }

  // A notice in the form pane, while "ViewState" shows the form pane and it holds a window
  // (the sessions' notice: a text, a link's text, two values and its kind).
  void ShowNotification(const CString& text, const CString& link, int value1, int value2, int kind);
  // The projector window created and shown, or hidden (not while the projector shows in a pane);
  // its command checked accordingly.
  void ShowProjectorWindow(bool show, bool blank);
  // Command 32921: the projector window shown when hidden or missing, else hidden.
  void OnToggleProjector();
  void SetResultFontSize(int height);
  void RefreshViews(bool force);
  // The shooter's position letter ('S', 'K', 'P'); a new one moves him, and with relaunch the
  // current target starts again. Returns the letter.
  int SetShooterPosition(int letter, bool relaunch, int eyeArgument);
  // The main view's camera at the current stand, while a station is current.
  void ShowStandView();
  // The rifle panel's scale: the current target's stand drawn at it (1 nominal), the camera set
  // at the stand again.
  void SetStandScale(double scale);
  // The default status pane: a root message, or a text.
  void SetStatusMessage(int message);
  void SetStatusText(const CString& text);
  // The score card's entry chosen (the value: the entry), while a rifle simulation and a session
  // exist: to the session as its ring entry, the rifle plate repainted, the projector's blank
  // screen off.
  void SetRifleProjectorValue(int ignored, std::intptr_t value);
  // WM_ACTIVATEAPP: on activation the game targets' flights are prepared again once their last
  // flights have ended (never while the designer is shown).
  void OnActivateApp(bool active);
  // The stand window hidden while the frame is minimised: whether it was shown is kept until it
  // comes back.
  void StandWindowHidden(bool wasShown);
  // True once when the stand window was shown before it was hidden: it is shown again then, and
  // nothing is kept any more.
  bool TakeStandWindowBack();
  // It was shown before it was hidden (the pattern test's end shows it again).
  bool StandWindowWasShown() const { return m_standWindowShown > 0; }
  // Design mode keeps the stand window hidden while it lasts: neither a resize nor a minimise
  // brings it back or forgets it; after the release TakeStandWindowBack shows it again.
  void HoldStandWindowHidden(bool wasShown);
  void ReleaseStandWindow() { m_standWindowHeld = false; }

 private:
  FrameForWindowOps& m_frame;
  CAppData& m_app;
  FramePanesPort& m_panes;
  ProjectorWindowPort& m_projector;
  GameTargetPort& m_gameTargets;
  bool m_viewsNeedRefresh = true;
  // 1 when the stand window was shown before it was hidden, 0 when it was hidden already, -1 when
  // nothing is kept.
  int m_standWindowShown = -1;
  bool m_standWindowHeld = false;
};
