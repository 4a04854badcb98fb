// The target cycle's smaller handlers and their window port: a round's target chosen elsewhere
// (WM_USER+55), the flight path shown after a layout loads (WM_USER+51), the side panel's layout
// title, the projector's claim on the main view's pane, and a shot of the replay log shown again.
// FrameTargetPanes decides (target_panes.cpp) and so does FrameReplay (target_replay.cpp), each
// reaching the rest of the frame through the interface FrameCore hands it; CMainFrame implements
// the port, native tests fake it.
//
//   frame.PanesPart().PostSelectRoundTarget(0, 2);  // WM_USER+55: round 2 from its start, shot as a layout
//   frame.Replay().ShowReplayedShot(shot);          // the replay log's shot against its clay
#pragma once
#include "app/target_cycle.h"
#include "platform/core/cstring.h"

class CAppData;
class CReplayShot;
class ProjectorLaunchSteps;
class SessionWindowPort;
class ProjectorRecording;
struct SimShotSlot;

// Root messages of these handlers.
enum TargetPanesMessage : int {
  kLayoutSectionMessage = 43,
  kLayoutKindMessages = 60,  // + the layout's kind value
  kReplayShooterMissingMessage = 422,
};

// The side panel's first title: message 43, then, unless a rifle target runs in a session, a
// space and the text of the layout's kind.
CString LayoutSectionTitle(const CString& roomLayout, const CString& kindText, bool rifleSessionRunning);

// The second projector view takes the main view's pane for a unified view, a plinking layout or
// the option "practical"; never while there is no such view.
struct ProjectorPaneInput {
  bool projectorView = false;
  bool unifiedView = false;
  bool plinking = false;
  bool practical = false;
};
bool ProjectorTakesPane(const ProjectorPaneInput& in);

class TargetPanesPort {
 public:
  virtual ~TargetPanesPort() = default;
  // The main form's target list filled again (after a round change, for the current round).
  virtual void FillTargetList() = 0;
  // The main view repainted, then showing the current target's flight path (mode 3: the
  // camera along the clay's path).
  virtual void ShowFlightPath(int mode) = 0;
  // The title of a side-panel section.
  virtual void SetSectionTitle(int section, const CString& title) = 0;
  // ---- the projector's pane ----
  // The second projector view exists.
  virtual bool HasProjectorView() = 0;
  // The second projector view takes the main view's pane (pane 0, the second 3D view in pane 1,
  // pane 0 alone, both 3D views hidden), or gives it back (the main view shown with both stand
  // cameras moved, panes 0 and 1 the main and second views, the projector view hidden).
  virtual void SetProjectorPane(bool take) = 0;
  // The second projector view projects the recording's trace and shows it (mode 1 strong colours);
  // null takes the trace away.
  virtual void ShowProjectorTrace(ProjectorRecording* trace, int mode, int shotCount) = 0;
  // The frame's layout refreshed.
  virtual void RefreshFrameLayout() = 0;
  // ---- a replayed shot ----
  // The simulator view prepares the replayed shot's trap with the shot's own launch data.
  virtual void PrepareReplayTrap(const CReplayShot& shot) = 0;
  virtual void InvalidateStandView() = 0;
  // First-shot slot 0 or 1 holds the record (as the unit's first shots do): a replayed shot, or
  // a shot the frame computed itself (the automatic shots).
  virtual void FillShotSlot(int slot, const SimShotSlot& record) = 0;
  // The main form shows the replayed shot: its shooter and gun, the replay position (shot of
  // count) and its values.
  virtual void ShowReplayOnForm(const CReplayShot& shot, int position, int count) = 0;
};

// The first-shot slot's record of a replayed shot: its trap, the three values and its 208-byte
// evaluation block in the result part, as the unit's evaluated records hold them.
SimShotSlot ReplayShotSlot(const CReplayShot& shot);

// What the panes' handlers read and change of the rest of the frame.
class FrameForTargetPanes : public TargetCycleFrame {
 public:
  // The current layout, whose rounds a chosen round's order is taken from.
  virtual CWorldDefinition& Layout() = 0;
  // Makes a target of the layout current; false, changing nothing, beyond its target count.
  virtual bool SelectTarget(int target, int refresh) = 0;
  virtual void FinishSession(bool stoppedByUser) = 0;
  virtual void EndSessionMode() = 0;
  // WM_COMMAND posted to the frame.
  virtual void PostCommand(unsigned id) = 0;
  // The projector's launch steps (its game targets) and its targets drawn again.
  virtual ProjectorLaunchSteps& ProjectorLaunch() = 0;
  virtual void RefreshProjectorTargets() = 0;
};

class FrameTargetPanes {
 public:
  FrameTargetPanes(FrameForTargetPanes& frame, CAppData& app, TargetPanesPort& panes, CycleSystemPort& system,
                   SessionWindowPort& sessionWindow)
      : m_frame(frame), m_app(app), m_panes(panes), m_system(system), m_sessionWindow(sessionWindow) {}
  FrameTargetPanes(const FrameTargetPanes&) = delete;
  FrameTargetPanes& operator=(const FrameTargetPanes&) = delete;

  // The second projector view holds the main view's pane (UpdateProjectorPane decides).
  bool ProjectorInPane() const { return m_projectorInPane; }

  // WM_USER+55: target 0 starts round `round` as a layout; a target of the layout is shot alone.
  void OnSelectRoundTarget(int target, int round);
  void PostSelectRoundTarget(int target, int round);
  // WM_USER+51.
  void OnShowFlightPath();
  void UpdateLayoutSectionTitle();
  // check: the second projector view takes the main view's pane or gives it back as the settings
  // and the layout want; without check the pane stays. The frame is laid out again; whether the
  // projector holds the pane.
  bool UpdateProjectorPane(bool check);
  // Command 32991: "UnifiedView" toggled, the main view alone in the splitter while the projector
  // view takes or gives back the main view's pane.
  void OnToggleUnifiedView();

 private:
  FrameForTargetPanes& m_frame;
  CAppData& m_app;
  TargetPanesPort& m_panes;
  CycleSystemPort& m_system;
  SessionWindowPort& m_sessionWindow;
  bool m_projectorInPane = false;
};
