// The unit's shots in the frame: the fields of the engine's shot records that the frame reads,
// the port through which the shot handling reaches the views and the unit beyond the target
// cycle's ports (CMainFrame implements it; native tests give a fake), and FrameTargetShots, the
// shot handling itself (target_shot.cpp), which reaches the rest of the frame through
// FrameForTargetShots, handed to it by FrameCore.
//
//   frame.ShotsPart().OnEngineEvent(2, &record);  // WM_USER+22 with the evaluated record copied out
//   frame.ShowShotDisplay(0, nullptr);            // the target's end: both shots against their clays
#pragma once
#include <cstdint>

#include "app/frame_session.h"
#include "app/target_cycle.h"
#include "platform/core/cstring.h"

struct ShotInfo;
struct SimShotSlot;

// What the frame reads of a 460-byte shot record.
struct ShotFields {
  // A raw record (the spot the imager saw).
  int spotX = 0, spotY = 0, spotWidth = 0, spotHeight = 0;
  int head = 0;  // 1 or 2
  // An evaluated record: the clay it was judged against and the unit's result.
  int trap = 0;
  int resultCode = 0;  // 0: evaluated
  bool hit = false, nearHit = false;
  float patternRadius = 0, missDistance = 0;
  float gameValues[2] = {};
  float clayAtImpact[3] = {};  // the clay where the shot reached it (room, m)
};
ShotFields ReadShotFields(const SimShotSlot& record);

// Root messages of the shot handling.
enum ShotMessage : int {
  kReadyMessage = 452,
  kShotTitleMessage = 527,
  kUnitShotErrorMessage = 520,
  kShotResultMessage = 425,
};
// The text of message 520's second item for a unit result code (0 for codes that end nothing).
int UnitShotErrorDetail(int resultCode);

// The display flags ShowShotDisplay gives ProcessShot for one shot.
struct DisplayFlagsInput {
  int mode = 0;  // 0 the target's end, 1 after a shot, 2 a replayed shot
  bool clayHalo = true;
  bool replayOpen = false;
  int autoShotMode = 0;
  bool rifle = false;
  bool gameTarget = false;
  bool slotHit = false;  // the shot slot's hit word
};
unsigned ShotDisplayFlags(const DisplayFlagsInput& in);

class ShotViewPort {
 public:
  virtual ~ShotViewPort() = default;
  enum View { kMainView = 0, kSecondView = 1 };
  // ---- the unit ----
  // The unit told that its clay of the trap was hit: 0 or the engine's error.
  virtual int RegisterHit(int trap) = 0;
  // ---- the views ----
  // The main view's message band.
  virtual void ShowMainViewMessage(const CString& text) = 0;
  // The main and second views show their result panels again (overlay modes 1 and 2), also after
  // the result was hidden or the message cleared.
  virtual void ShowResultOverlays() = 0;
  // The main view's pane alone, its scene copied into the second view; or both panes side by
  // side at half the client width.
  virtual void ShowMainPaneAlone() = 0;
  virtual void ShowPanesSideBySide() = 0;
  virtual void SetMainView() = 0;
  // A view shows first-shot slot 0 or 1 against its clay: 0 or the engine's error; kill: the
  // view counted the clay broken.
  struct Shown {
    int error = -1;
    bool kill = false;
  };
  virtual Shown ProcessShot(int view, int slot, unsigned flags) = 0;
  // The first-shot slot's fields; false when the slot holds no shot.
  virtual bool ShotSlot(int slot, ShotFields* fields) = 0;
  // Title message 527 with its value; the camera along the pose the shot gave, or the one given
  // (six values: eye and look point).
  virtual void ShowShotTitle(int view, unsigned value) = 0;
  virtual void LookAtShot(int view, const double* pose) = 0;
  virtual void ShowResultText(int view, int slot, int message, unsigned flags) = 0;
  virtual void RepaintView(int view) = 0;
  // The view's record of the shot it processed last (target, stand, shot number, the engine's
  // evaluation, its own kill count); false when it holds none.
  virtual bool ViewShotInfo(int view, ShotInfo* info) = 0;
  // ---- sounds and status ----
  // The shot sound loaded into both views' engine bindings (a path of the install folder's
  // sounds, or a file name); a file already loaded is not read again.
  virtual void LoadShotSound(const CString& file) = 0;
  // Status-bar pane 12003 shows icon resource 296 (shot) or 297 (link).
  virtual void ShowStatusIcon(int resource) = 0;
};

// The shot sound of an announced shot, played on the engine's thread inside its event callback:
// an implementation never waits on the window thread. view: the main view's binding for the
// first shot, the second view's for later ones (ShotViewPort::View); nothing when no sound was
// loaded into it.
class ShotSoundPort {
 public:
  virtual ~ShotSoundPort() = default;
  virtual void PlayShotSound(int view) = 0;
};

class ArcadeTimerHook;
class CRifleSimulation;
class CShootingSession;
class CWorldDefinition;
class FrameArcade;
class FrameShotGroup;
class FrameStopMotion;
class FrameWindowOps;
class ProjectorCycleSteps;
class ProjectorLaunchSteps;
class ProjectorWindowPort;
class RifleShotSource;
class RifleWindowPort;
class SessionWindowPort;
class ShotTests;

// What the shot handling reads and changes of the rest of the frame.
class FrameForTargetShots : public TargetCycleFrame {
 public:
  virtual CWorldDefinition& Layout() = 0;
  // The second projector view holds the main view's pane.
  virtual bool ProjectorInPane() = 0;
  // The current session (null: none).
  virtual CShootingSession* Session() = 0;
  // The training's exercise step while one is chosen (null: none).
  virtual CycleExercise* ExerciseStep() = 0;
  // The arcade game's hook on the frame's timers while a game runs (null: no game).
  virtual ArcadeTimerHook* ArcadeTimers() = 0;
  // The window's rifle simulation (null: none made), what its shots read and the rifle session's
  // window (always there: before the window is made and after it goes, they do nothing).
  virtual CRifleSimulation* RifleSimulation() = 0;
  virtual RifleShotSource& RifleShots() = 0;
  virtual RifleWindowPort& RifleWindow() = 0;
  virtual bool IsDesignerVisible() = 0;
  virtual bool Replaying() = 0;
  // 0: the result waits for the result timer; above 0 the after-shot display follows each shot.
  virtual int ShowShotResultsMode() = 0;
  // The record of the shot each 3D view (main 0, second 1) showed last, kept for the view.
  virtual void KeepViewShot(int view, const FrameSessionState::ViewShot& shot) = 0;
  // ---- the other parts ----
  virtual FrameArcade& Arcade() = 0;
  virtual ShotTests& ShotTestPart() = 0;
  virtual FrameStopMotion& StopMotionPart() = 0;
  virtual FrameShotGroup& ShotGroup() = 0;
  virtual FrameWindowOps& WindowOps() = 0;
  virtual ProjectorCycleSteps& ProjectorCycle() = 0;
  virtual ProjectorLaunchSteps& ProjectorLaunch() = 0;
  // ---- the rest of the target cycle ----
  virtual void CancelTooFarWarning() = 0;
  virtual int DrawFlightPaths() = 0;
  virtual void EndTarget(int mode) = 0;
  virtual void ShowShotDisplay(int mode, const double* cameraPose) = 0;
  // A second clay flew: the shot tests, the projector and the gun-motion recording are told.
  virtual void NoteSecondClayLaunched() = 0;
  virtual void StopWalk() = 0;
  virtual void LeaveStopMotion(int resume) = 0;
  // No session's targets run any more (the target cycle's running flag).
  virtual void EndSessionTargets() = 0;
  virtual void ResetTargetState() = 0;
  virtual void ShowMainFormPanel(bool force) = 0;
};

class FrameTargetShots {
 public:
  // The ports the shot handling works through.
  struct Ports {
    ShotViewPort& views;
    CycleEnginePort& engine;
    CyclePanelsPort& panels;
    CycleSystemPort& system;
    GameTargetPort& gameTargets;
    ProjectorWindowPort& projectorWindow;
    SessionWindowPort& sessionWindow;
    CountdownIndicator& countdown;
  };
  FrameTargetShots(FrameForTargetShots& frame, CAppData& app, const Ports& ports)
      : m_frame(frame), m_app(app), m_ports(ports) {}
  FrameTargetShots(const FrameTargetShots&) = delete;
  FrameTargetShots& operator=(const FrameTargetShots&) = delete;

  // WM_USER+22: type 0 an announcement, 1 a raw and 2 an evaluated record (copied out of the
  // binding's slot; null without one).
  int OnEngineEvent(int type, const SimShotSlot* record);
  // The frame's handling of an evaluated shot (result: the record's result part, read from the
  // record when it is given, else from result alone).
  void OnShotResult(const SimShotSlot* record, const std::uint8_t* result);
  // The after-shot display: mode 0 the target's end, 1 after a shot, 2 a replayed shot; a
  // camera pose (eye and look point) replaces the first shot's own. killsA and killsB become
  // the kills the main and second views counted.
  void ShowShotDisplay(int mode, const double* cameraPose);
  void LoadShotSound();
  void OnShotStatus();
  void OnLinkStatus();
  // Abandons the current target and returns to the idle state.
  void StopTarget();

 private:
  // The pair's second clay after the report delay; a one-head unit's first flight counts ended.
  void LaunchSecondClay(bool switchSound, bool countFirstEnded);
  FrameForTargetShots& m_frame;
  CAppData& m_app;
  Ports m_ports;
  bool m_stoppingTarget = false;
};
