// FrameCore: the main frame's portable half. CMainFrame (win/main_frame.h) derives from it and
// implements its ports with real windows, views and timers; native tests give fakes.
//
// It holds the frame's selection state (current layout path, user, gun, the target cycle) and
// runs the parts of window creation and destruction that decide rather than draw: the opening of
// the simulator up to the shooter and gun, the start layout, the stand window's place, what the
// stored "ViewState" and "SideBarState" show, and what is written back at the end.
//
// What the frame shares has one owner. Whoever frees or replaces a shared object tells every
// holder first (or holders keep a number and look the object up each time), and a value
// borrowed for a session is given back when the session ends, however it ends:
// - Rounds and game targets belong to the layout (`layout`). Rebuilding its targets (a yardage,
//   a trench table) fills the rounds in place, so a held round stays good. Reading a layout frees
//   them: every read goes through ReloadCurrentLayout, whose ForgetLayoutObjects takes them from
//   the projector views and the target cycle before the read; the views get the new round after.
// - Shooters and their guns belong to the users list (Users(app)). A removal tells the list's
//   watchers, this frame among them (OnUserLeaving, OnGunLeaving), while the shooter or gun is
//   alive: the online card, the projector's score panel, the rifle target, a squad or training
//   and the current shooter and gun let go of him.
// - The session belongs to the frame (`session`), replaced only through session control's
//   ReplaceSession (SessionControl()), which installs it under the shot lock: a session not
//   stopped yet is stopped there (OnStopped, once), so what it borrowed (a layout, the tilt,
//   the shooter's gun, the auto-release interval) comes back. The rifle target lends the shooter
//   its eye height (CUserDetails::LendEyeHeight): the users file keeps his own meanwhile.
// - A gun-motion recording belongs to the gun-motion view once listed, else to the frame's
//   gun-motion part (GunMotionPart().KeptRecording()); the frame shows and moves only what one
//   of them kept.
// - The parts (Replay(), Walk(), Arcade(), Coaching(), SettingsPart(), ShotGroupPart(),
//   SquadPart()) belong to the frame, made after the links they reach it through and gone before
//   them. Replay mode's log belongs to Replay(): ending replay mode only retires it, as the end may
//   come from inside one of its own replays, and the next replay mode deletes it. The coaching
//   script belongs to Coaching(): made after the window is first shown, deleted with the window
//   before the side bar it calls goes. The active squad stays the frame's, made and
//   deleted only by session control (SessionControl().DeleteActiveSquad): SquadPart() and the
//   squad shooters window only read it.
// - The rifle part (RifleFrame()) belongs to the frame like the parts above; the gun the rifle
//   target took over from is kept there and given back when the rifle session stops.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "app/command_line.h"
#include "app/current_objects.h"
#include "app/layout_loading.h"
#include "app/first_start.h"
#include "app/frame_arcade.h"
#include "app/frame_coaching.h"
#include "app/frame_projector.h"
#include "app/frame_ports.h"
#include "app/frame_projector_launch.h"
#include "app/frame_projector_cycle.h"
#include "app/frame_replay.h"
#include "app/frame_room_commands.h"
#include "app/frame_walk.h"
#include "app/frame_session.h"
#include "app/frame_session_frame.h"
#include "app/frame_session_rifle.h"
#include "app/frame_session_squad.h"
#include "app/frame_settings.h"
#include "app/frame_shot_group.h"
#include "app/frame_gun_motion.h"
#include "app/frame_training.h"
#include "app/frame_window_ops.h"
#include "app/shot_tests.h"
#include "app/target_cycle.h"
#include "app/target_end.h"
#include "app/target_panes.h"
#include "app/target_shot.h"
#include "app/target_stop_motion.h"
#include "app/test_server_core.h"
#include "data/user_access_file.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "gunmotion/rovazovez_recording.h"
#include "platform/core/cstring.h"
#include "results/online_scorecard.h"
#include "sessions/session_frame.h"
#include "sessions/too_far_timer.h"
#include "simulator/main_window_services.h"

class CAppData;
class CompetitionPanelFrame;
class CurrentObjectsPort;
class FrameForPlinking;
class LayoutLoadingPort;
struct LayoutShortcut;
class ShortcutFrame;
class UserCommandsPort;
class CGunDetails;
class CShootingSession;
class CShotGroup;
class CUserDetails;
class CUserDetailsArray;

// ---- pure decisions -----------------------------------------------------------------------

struct WindowBox {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The stand window: 360 x 240, 156 pixels below the frame's top at the frame's right edge,
// unless "FrontViewLeft" is above 0 (then at "FrontViewLeft", "FrontViewTop").
WindowBox StandWindowRect(const WindowBox& frame, int frontViewLeft, int frontViewTop);

// "ProjectionRestartInterval" outside 60..600 becomes 120.
int CheckedProjectionRestartInterval(int interval);

// The first user whose name equals name, ignoring case; null when none.
CUserDetails* FindUserByNameNoCase(const CUserDetailsArray& users, const CString& name);
// The user's first gun, then his gun of that name (ignoring case), else a shared gun of that
// name; null when the user has no gun and none matches.
CGunDetails* InitialGun(const CUserDetailsArray& users, const CUserDetails* user, const CString& name);

// ---- the frame's portable half ------------------------------------------------------------

class FrameTraining;
class TrainingWindowPort;

class FrameCore : public MainWindowServices,
                  public SessionFrame,
                  public FrameSessionState,
                  public UserListWatcher,
                  private GunMotionFrame,
                  private StopMotionFrame,
                  private ShotTestFrame {
 public:
  // Every port given here, none left null: the window build's windows, or the native tests'
  // fakes (their WindowlessFrame).
  FrameCore(CAppData& app, FrameWindowPort& window, FrameViewsPort& views, LayoutChooserPort& chooser, SleepPort& sleep,
            SessionWindowPort& sessionPort, ShootAccessPort& accessPort, const FramePorts& ports);
  ~FrameCore() override;
  FrameCore(const FrameCore&) = delete;
  FrameCore& operator=(const FrameCore&) = delete;

  CAppData& App() const { return m_app; }

  // ---- selection state ----
  // The current layout, read only through its loads (ReloadCurrentLayout and the commands that
  // call it); the views reach it through GetLayout.
  const CWorldDefinition& CurrentLayout() override { return m_layout; }
  // The file the current layout was read from (empty for one read from text).
  const CString& CurrentLayoutPath() const { return m_currentLayoutPath; }
  // The current shooter and gun: SetShooter, the users' commands and start-up change them.
  CUserDetails* CurrentUser() const { return m_currentUser; }
  CGunDetails* CurrentGun() override { return m_currentGun; }
  // The target cycle's state (the current target, its traps and shot counts, the session mode):
  // the sessions change it through SessionFrame::Cycle, the frame's parts through their links.
  const TargetCycleState& CycleState() const { return cycle; }
  // The layout a mode that borrows one gives back (empty: none is borrowed), and its target.
  const CString& SavedLayoutPath() const { return savedLayoutPath; }
  int SavedTarget() const { return savedTarget; }
  // The unit opened at start-up or by the connect command (and closed by a failed start).
  bool SimulatorOpened() const { return m_simulatorOpen; }
  // The start's layout chooser: its path (empty after a cancel) and value.
  const CString& LayoutChooserPath() const { return m_layoutChooserPath; }
  int LayoutChooserValue() const { return m_layoutChooserValue; }
  // The projector window (CMainFrame's), given at construction; it may not exist yet.
  ProjectorWindowPort& ProjectorWindow() override { return m_projectorWindow; }
  bool HasProjectorWindow() const { return m_projectorWindow.Exists(); }
  // The projector's parts: what the projector views read of the frame, the launch steps and the
  // cycle's other steps on the projector views.
  FrameProjectorPort& ProjectorViewsFrame() { return m_projectorFrame; }
  ProjectorLaunchSteps& ProjectorLaunch() { return m_projectorLaunch; }
  ProjectorCycleSteps& ProjectorSteps() override { return m_projectorCycle; }
  // What the competition panel asks of this frame (the part links answer it).
  CompetitionPanelFrame& CompetitionPanelLinks();
  // What the plinking session's frame side (frame_plinking.h, the window build's) reads of it.
  FrameForPlinking& PlinkingLinks();
  // The gun-motion part: the recordings, their traces and the client's posts.
  FrameGunMotion& GunMotionPart() { return m_gunMotionPart; }
  // Window creation ran to its end (its last step calls CompleteCreation); a creation that
  // stopped (a close posted) writes no settings at the end, so the stored target and shooter
  // survive a cancelled start.
  void CompleteCreation() { m_creationComplete = true; }
  bool CreationComplete() const { return m_creationComplete; }
  // The gun-motion hub's client; it exists once the window was first shown.
  GunMotionClient& MotionClient() { return m_gunMotion; }
  // The warning of a clay flown beyond "TargetDistanceSound" without a shot; made while the
  // setting is above 0 (null otherwise).
  const CTooFarTimer* TooFarWarning() const { return tooFarTimer.get(); }
  // The window's destruction: the warning's worker plays through the frame, so it is joined
  // before the frame goes, and none starts again.
  void CloseTooFarWarning();

  // ---- window creation and destruction ----
  // Creation steps 14 to 22: the unit opened and checked, its set-up read, the current user and
  // gun chosen, the environment sent. False when creation must stop (the close is posted).
  bool OpenSimulatorAndShooter();
  // Step 23: the start layout, through the chooser when it is missing or does not load. False
  // when creation must stop (the close is posted). Then "WDFName" holds the loaded path.
  bool ChooseStartLayout();
  // Destruction step 13: the target, user and gun are written only when a user and a gun are
  // current and the window's creation was complete; then the settings file is saved.
  void WriteExitSettings();

  // ---- start-up: the unit's check, the step after the first display, the command line ----
  // The unit's check after it was opened (flags bit 2: ask a pending warning); 0 when the unit
  // may not be used (at start-up the program then ends).
  virtual int CheckDevice(int flags);
  // WM_USER+58, once after the window was first shown: the stand window, the anchor errors, the
  // projector's first-time page, the gun-motion hub and its client, the coaching script.
  void OnAfterShow();
  // 1 when the current user ends with a gun (the first user with one, or one the user adds when
  // asked), 0 when he declined or there is no user.
  virtual int EnsureUserHasGun();
  // The current layout read again from currentLayoutPath (flag 0x10: from text) and what depends
  // on it reset; the load's error, or -1 when it was read.
  virtual int ReloadCurrentLayout(int flags, const wchar_t* text = nullptr);
  // The command line's files, a second instance's command line and the import command
  // (command_line.h).
  FrameCommandLine& CommandLinePart() { return m_commandLinePart; }
  // The part's Apply, virtual so that the tests can follow the settings commands' call of it.
  virtual int ApplyCommandLine(const wchar_t* text, int mode);
  // The user and gun made current (a gun neither the user's nor shared gives his first gun);
  // flags 1 applies the gun and, without 8, selects the current target again; flags 2 makes the
  // user the access file's current user.
  virtual void SetShooter(CUserDetails* user, CGunDetails* gun, int flags);
  // The user-access file's current user (whose passwords, level and credits it works on): the
  // shooter chosen at start-up, then whoever SetShooter with flag 2 names.
  const AccessShooter& AccessUser() const { return m_accessUser; }
  // Operations these call, virtual so that the tests can follow them.
  // Abandons the current target and returns to the idle state (target_shot.h).
  virtual void StopTarget();
  // The views' scene objects and message texts, through the target cycle's engine port.
  virtual void DeleteSceneObjects();
  virtual void ClearViewMessages();
  // Makes a target of the layout current (FrameTargetCycle::SelectTarget).
  bool SelectTarget(int target, int refresh) override { return m_targetCycle.SelectTarget(target, refresh); }
  // ---- the frame's small window operations (frame_window_ops.h) ----
  FrameWindowOps& WindowOps() { return m_windowOps; }
  // The sessions' notice in the form pane (FrameWindowOps::ShowNotification).
  void ShowNotification(const CString& text, const CString& link, int value1, int value2, int kind) override {
    m_windowOps.ShowNotification(text, link, value1, value2, kind);
  }
  virtual void ApplyGunParameters(CUserDetails* user, CGunDetails* gun, void* options);

  // ---- the target cycle (target_cycle.h): selection, running, release, timers ----
  FrameTargetCycle& TargetCyclePart() override { return m_targetCycle; }
  // The projector's countdown indicator: the projector cycle steps in the window build.
  CountdownIndicator& Countdown() { return m_countdown; }
  SoundMeterPort& SoundMeter() { return m_soundMeter; }
  void OnTargetSelected(int itemIndex) override { m_targetCycle.OnTargetSelected(itemIndex); }
  // Trap A and B made current and prepared (the sessions' and the window build's name).
  int PrepareTargets(int trapA, int trapB, int loadUnit, int flags) {
    return m_targetCycle.PrepareTargets(trapA, trapB, loadUnit, flags);
  }
  int PrepareTrap(int trap, int flags) override { return m_targetCycle.PrepareTrap(trap, flags); }
  int DrawFlightPaths() override { return m_targetCycle.DrawFlightPaths(); }
  int CheckFlightData() override { return m_targetCycle.CheckFlightData(); }
  void RunTarget(int speedPercent) override { m_targetCycle.RunTarget(speedPercent); }
  void ReleaseTarget(bool newTarget) override { m_targetCycle.ReleaseTarget(newTarget); }
  // The gun-motion settings dialog over the active window with the current orientation; frames
  // without windows answer Cancel.
  virtual GunMotionSettingsAnswer RunGunMotionSettings(int current);
  // Stop motion left (FrameTargetCycle::LeaveStopMotion).
  virtual void LeaveStopMotion(int resume);
  // ---- flight end, target end and the shot the unit heard (target_end.h) ----
  FrameTargetEnd& EndPart() { return m_targetEnd; }
  void EndTarget(int mode) override { m_targetEnd.EndTarget(mode); }
  void ContinueSession() override { m_targetEnd.ContinueSession(); }
  void ShowScoreText() override { m_targetEnd.ShowScoreText(); }
  void SyncShotGate() override { m_targetEnd.SyncShotGate(); }
  // ---- the shooter's shot group on grouped-shot layouts (frame_shot_group.h) ----
  FrameShotGroup& ShotGroupPart() { return m_shotGroup; }
  // ---- the unit's shots, the after-shot display and the target's stop (target_shot.h) ----
  ShotViewPort& ShotViews() { return m_shotViews; }
  FrameTargetShots& ShotsPart() { return m_targetShots; }
  void OnShotResult(const SimShotSlot* record, const std::uint8_t* result) override {
    m_targetShots.OnShotResult(record, result);
  }
  virtual void ShowShotDisplay(int mode, const double* cameraPose);
  // The arcade game's share (frame_arcade.h): its port, its shots, status line and menus.
  FrameArcade& Arcade() { return m_arcade; }
  // ---- the coaching script and its commands (frame_coaching.h) ----
  FrameCoaching& Coaching() { return m_coaching; }
  // ---- a round's target, the flight path, the layout title, the projector's pane
  // (target_panes.h) ----
  TargetPanesPort& TargetPanes() const override;
  FrameTargetPanes& PanesPart() { return m_targetPanes; }
  // ---- replay mode and the replay commands (frame_replay.h) ----
  FrameReplay& Replay() { return m_replay; }
  // ---- stop motion (target_stop_motion.cpp) ----
  // The frozen clays, their patterns and the raw shots meanwhile (target_stop_motion.h); entering
  // stops what runs and shows them at the flight's start.
  FrameStopMotion& StopMotionPart() { return m_stopMotionPart; }
  // ---- pattern test, simulated and automatic shots (shot_tests.h) ----
  ShotTests& ShotTestPart() { return m_shotTestPart; }
  // The shot-test part's automatic shot (a trigger unit's pull, timer 43).
  void FireAutoShot() override { m_shotTestPart.FireAutoShot(); }

  // ---- current shooter, gun and layout (the selection, in frame_core.cpp) ----
  void LoadUserLayoutSettings();
  // After users left the list: a current user no longer in it gives way to the list's first user
  // and his first gun, a gun that no user of the list holds to the user's first gun. The frame
  // holds plain pointers into the list, so whoever removes users calls it before anything reads
  // the shooter (the views ask for him on every camera move).
  void KeepShooterInList();
  // The users list's removal, told while the user and his guns are still alive (the frame
  // watches the list from its construction): a squad or training he shoots in ends, the online
  // card, the projector's score panel and the rifle target let go of him, and the current
  // shooter, gun and the gun a rifle target keeps give way as KeepShooterInList has it.
  void OnUserLeaving(CUserDetails& user) override;
  // A gun taken from a listed shooter: the current gun and the gun a rifle target keeps give way.
  void OnGunLeaving(CUserDetails& owner, CGunDetails& gun) override;
  void SetStationAngle(int degrees);
  // The shooter, gun and user commands and the release settings (current_objects.h).
  FrameShooterCommands& ShooterCommands() { return m_shooterCommands; }
  // The rifle session's muzzle alignment (FrameShooterCommands::OnAlignMuzzle).
  void OnAlignMuzzle();
  // The layout file made current (flags: 1 prefer the layouts folder's file, 2 store it as
  // "WDFName", 8 look in "CDLayouts\" for a missing file); false, with the previous layout in the
  // frame and the views, when it does not load.
  bool LoadLayoutFile(const CString& path, int flags, const LayoutShortcut* shortcut = nullptr);
  // An installed layout by name (the install folder's "Layouts4\" name ".wdf"): -1 when the
  // session refuses the change, else 0.
  int LoadInstalledLayout(const CString& name, int flags, const LayoutShortcut* shortcut = nullptr);
  // WM_USER+15 from the course designer (wParam 1: nothing to load).
  void OnCourseDesignerClosed(std::uintptr_t wParam);
  // The current traps prepared (PrepareTargets with trap A and B; loadUnit as checkStart) and,
  // outside the session types 2 and 5, trap A's flight drawn; the preparation's answer. A missing
  // flight the unit cannot reach (13) is remembered for the warning (the cycle's game target
  // warning).
  int PrepareCurrentTargets(bool checkStart);
  // The one step every layout read takes before the old layout's tables are freed: the
  // projector views drop its round's target states and game targets, the target cycle its round
  // and game targets (ReloadCurrentLayout fetches the new round after the read).
  void ForgetLayoutObjects();
  // The window's destruction: the current target lets go of its game targets.
  void ForgetGameTargets() { cycle.gameTargetA = cycle.gameTargetB = nullptr; }
  // The main form's mode buttons: mode 2 (the projected target positions) with a projector
  // window and scoring rules without a flight, else 1 (stop motion); the positions' button
  // usable only while the first game target stands still.
  void UpdateModeButtons();
  // The trap disciplines' commands: the ATA trap values and the tables (layout_loading.h).
  FrameLayoutTables& LayoutTables() { return m_layoutTables; }
  // The layout chooser on the current layout, owned by the frame: the choice's value, or -1
  // when cancelled (then the chooser's path is empty).
  int ChooseLayout();
  void OnOpenLayout();
  // The test plate on (its layout borrowed, the current one kept as the saved layout) or off
  // (the saved layout and target back through RestorePreviousLayout).
  void OnTestPlate();
  // The test plate's shot test runs on its own layout (the shot-test mode).
  bool TestPlateOn() const { return testPlateOn; }
  // The commands of the shooter, gun and layout; false for another command.
  bool RunCurrentObjectsCommand(unsigned id);
  // A running session's target prepared and run again after a dialog (the target cycle's
  // PrepareTargets (trap A, trap B, 1, 0) and RunTarget (0)).
  virtual void RelaunchCurrentTarget();

  // ---- settings, view and tool commands, the imager exposure (frame_settings.h) ----
  FrameSettings& SettingsPart() { return m_settings; }
  // A session is current and refuses a change now.
  bool SessionRefusesChange();
  // The course walk (frame_walk.h).
  FrameWalk& Walk() { return m_walk; }
  // What the shortcut commands (shortcut_commands.h, the window build's) reach of the frame.
  ShortcutFrame& ShortcutLinks();

  // ---- window handlers of the frame's own table ----
  // WM_CLOSE: false keeps the window (a session refused, or the designer closes first).
  bool OnClose();
  void OnViewButton(std::uintptr_t wParam);
  void OnViewHelp();
  void OnServoExerciseDone();
  // WM_USER+59: the too-far warning now.
  void OnTooFarWarning();
  void OnUploadScore(unsigned code);
  // Pane 12000 double-clicked: the unit system toggled.
  void ToggleUnits();
  // The commands the frame runs itself, after the window side's own; false for a command the
  // table does not handle here.
  bool RunTableCommand(unsigned id);

  // ---- MainWindowServices ----
  int AcceptShot(int type, const void* record) override { return m_targetEnd.AcceptShot(type, record); }
  // Null: each view's parent owns its boxes and the engine's windows it asks for (the engine
  // makes no GL window for a view owned by the frame's window). The window build answers
  // GetMessageWindowHandle with its window, which hears the views' messages.
  void* GetMainWindowHandle() override { return nullptr; }
  CWorldDefinition* GetLayout() override;
  int GetCurrentStand() override;
  int GetCurrentStation() override;
  int GetFirstTrap() override;
  int GetSecondTrap() override;
  GameRule* GetGameTarget(int which) override;
  GameLaunchServices* GetGameLaunch(int trap) override;
  CUserDetails* GetShooter(int shot) override;
  CGunDetails* GetGun(int shot) override;

  // ---- session control and shoot commands (frame_session.h) ----
  // SessionControl() runs them; the frame keeps the names its interfaces and hooks need.
  FrameSessionControl& SessionControl() { return m_sessionControl; }
  SessionWindowPort& SessionWindow() { return m_sessionWindow; }
  void FinishSession(bool stoppedByUser) override { m_sessionControl.FinishSession(stoppedByUser); }
  // Virtual: the window build gives its designer's views back after it; session control calls it
  // through its links.
  virtual void ResetAfterSession();
  void UpdateScoreCard() override { m_sessionControl.UpdateScoreCard(); }
  void RestorePreviousLayout() override { m_sessionControl.RestorePreviousLayout(); }
  // Virtual so that the window build and the tests follow it; session control calls it through
  // its links.
  virtual void ArmArcadeShooting(int flags);
  // The target cycle's name for session control's UpdateAnchorErrors.
  void UpdateAnchorErrors() { m_sessionControl.UpdateAnchorErrors(); }
  // The traps the anchor points could not place, from the last computation; shown when a target
  // is chosen from the list and after the window is shown.
  const std::vector<TrapAnchorError>& AnchorErrors() const { return anchorErrors; }
  // The test server's status: while a squad shoots, its shooting members with their guns; else the
  // current shooter, gun and the score card's marks. `text` gives a name as the reply carries it.
  TestStatus TestServerStatus(std::string (*text)(const CString&));
  ArcadeGame* GetArcadeGame(bool force) override { return m_sessionControl.GetArcadeGame(force); }
  const LayoutTarget* GetStationName() override { return m_sessionControl.GetStationName(); }
  int GetTargetViewAngle() override { return m_sessionControl.GetTargetViewAngle(); }
  bool GetViewShotInfo(int view, ShotInfo& info) const override { return m_sessionControl.GetViewShotInfo(view, info); }
  void PrepareLayoutSession(int options) override { m_sessionControl.PrepareLayoutSession(options); }
  // The squad's side (frame_session_squad.h): its windows, its start after the login; handed to
  // the squad session as what it asks of the frame.
  FrameSquadSession& SquadPart() { return m_squadSession; }
  SquadSessionFrame& SquadFrame() { return m_squadSession.Hand(); }
  // The rifle target command and what the rifle session asks of the frame (frame_session_rifle.h).
  FrameRifleSession& RifleFrame() { return m_rifleSession; }
  // The window's rifle simulation (null: none was made or it is gone).
  CRifleSimulation* RifleSimulation() const { return m_rifleSession.Window().Simulation(); }
  // The sessions' calls on the current target's traps.
  // Trap A and B from the current target's record, their flights prepared.
  void SelectTargetTraps() override;
  // A session's trap: the simulator view prepares it, the session adjusting the launch.
  void PrepareTrapInEngine(int trap, const LayoutTarget*, int flags, CShootingSession* adjuster) override {
    m_targetCycle.PrepareTrapInEngine(trap, flags, adjuster);
  }

  // ---- the rest of SessionFrame (most answered by the session answers, frame_session_frame.h) ----
  CShootingSession* GetSession() override { return session; }
  bool ReadTargetRecord(const LayoutTarget* record, TargetRecordValues& values) override {
    return FrameSessionAnswers::ReadTargetRecord(record, values);
  }
  const CWorldDefinition* Layout() override { return &m_layout; }
  int LayoutOptions(int word) override { return m_sessionAnswers.LayoutOptions(word); }
  CString LayoutDisplayName() override { return m_sessionAnswers.LayoutDisplayName(); }
  CString LayoutName() override { return m_sessionAnswers.LayoutName(); }
  int LayoutTargetCount() override { return m_sessionAnswers.LayoutTargetCount(); }
  const LayoutTarget* LayoutTargetRecord(int n) override { return m_sessionAnswers.LayoutTargetRecord(n); }
  CString LayoutDisciplineCode() override { return m_sessionAnswers.LayoutDisciplineCode(); }
  int TargetListOffset() override { return m_sessionAnswers.TargetListOffset(); }
  bool GetStationPosition(const CWorldDefinition* layout, int station, double position[3]) override {
    return FrameSessionAnswers::GetStationPosition(layout, station, position);
  }
  bool GetTrapPosition(const CWorldDefinition* layout, int trap, double position[3]) override {
    return FrameSessionAnswers::GetTrapPosition(layout, trap, position);
  }
  void BuildOlympicTrapTargets() override { m_sessionAnswers.BuildOlympicTrapTargets(); }
  void BuildRandomTrapTargets() override { m_sessionAnswers.BuildRandomTrapTargets(); }
  bool GetCurrentShooter(ShooterValues& shooter) override { return m_sessionAnswers.GetCurrentShooter(shooter); }
  bool GetCurrentGun(GunValues& gun) override { return m_sessionAnswers.GetCurrentGun(gun); }
  void SetShooterOnlineScores(CUserDetails* user, const CString& email, int onlineScores) override {
    FrameSessionAnswers::SetShooterOnlineScores(user, email, onlineScores);
  }
  CAppData& Settings() override { return m_app; }
  WindowHandle MainFormWindow() override { return m_sessionAnswers.MainFormWindow(); }
  void ShowTargetDistances(double first, double second) override {
    m_sessionAnswers.ShowTargetDistances(first, second);
  }
  int GetTargetListSelection() override { return m_sessionAnswers.GetTargetListSelection(); }
  std::intptr_t GetTargetListItemData(int index) override { return m_sessionAnswers.GetTargetListItemData(index); }
  void SelectTargetListItem(int index) override { m_sessionAnswers.SelectTargetListItem(index); }
  // The sessions' name for filling the frame's target list again.
  void FillStandCombo() override { m_sessionAnswers.FillStandCombo(); }
  int ScoreCardMode() override { return m_sessionControl.ScoreCardMode(); }
  bool GetScoreString(int groupSize, CString& marks) override {
    return m_sessionAnswers.GetScoreString(groupSize, marks);
  }
  // The score card's entry goes to the rifle session, whose plate is repainted over the
  // projector's blank screen (FrameWindowOps::SetRifleProjectorValue).
  void OnScoreCardEntryChosen(int index, ScoreCardEntry* entry) override {
    m_windowOps.SetRifleProjectorValue(index, reinterpret_cast<std::intptr_t>(entry));
  }
  CString RifleTargetScoreText() override { return m_rifleSession.TargetScoreText(); }
  // The anchor points command, the laser corrections and the sound meter's rearming
  // (frame_room_commands.h).
  FrameRoomCommands& RoomCommands() { return m_roomCommands; }
  int OnAnchorPoints() override { return m_roomCommands.OnAnchorPoints(); }
  // The anchor points dialog itself: 1 after OK.
  virtual int RunAnchorPointsDialog() = 0;
  void SendPanelNotification(WindowHandle panel, int code, int value) override {
    m_sessionAnswers.SendPanelNotification(panel, code, value);
  }
  void AddShotToLog(int view, CShotLog& log, int value, bool force) override {
    m_sessionControl.AddShotToLog(view, log, value, force);
  }
  CString RootMessage(int n, const std::vector<CString>& items) override {
    return m_sessionAnswers.RootMessage(n, items);
  }
  int ShowMessageBox(const CString& text, const CString& caption, unsigned style) override {
    return m_sessionAnswers.ShowMessageBox(text, caption, style);
  }
  RandomSource& Random() override { return FrameSessionAnswers::Random(); }
  // The frame's one card, made by the first complete-layout session.
  OnlineScorecard* GetOnlineScorecard() override { return m_onlineScorecard.get(); }  // the online score card
  OnlineScorecard* CreateOnlineScorecard(CUserDetails* shooter) override;
  CString SectionMessage(const wchar_t* section, int n, const std::vector<CString>& items) override {
    return m_sessionAnswers.SectionMessage(section, n, items);
  }
  void LoadWorldInViews(const CString& path) override { m_sessionAnswers.LoadWorldInViews(path); }
  bool OpenLayoutFile(const CString& path, int flags) override { return m_sessionAnswers.OpenLayoutFile(path, flags); }
  // A competition's layout goes by the competition's name, not its file's, until the next load.
  void SetLayoutName(const CString& name) override { m_layout.SetLayoutName(name); }
  void SetTitle(const CString& title) override { m_sessionAnswers.SetTitle(title); }
  WindowHandle SidePanelContainer() override { return m_sessionAnswers.SidePanelContainer(); }
  void SetShooter(int shooterId, int gunId, int flags) override {
    m_sessionAnswers.SetShooter(shooterId, gunId, flags);
  }
  // The walk to the stand a session asks for (FrameWalk::StartForSession).
  void StartWalkCourse(int flags) override { m_walk.StartForSession(flags); }
  void AddEmptyShotToLog(int view, CShotLog& log) override { m_sessionControl.AddEmptyShotToLog(view, log); }
  // Training plans and multi-shooter trainings (frame_training.cpp); their windows.
  FrameTraining& Training() { return m_training; }
  TrainingWindowPort& TrainingWindow() { return m_trainingWindow; }
  ExerciseServices* GetExercise() override;

 protected:
  FrameWindowPort& Window() const { return m_window; }
  FrameViewsPort& Views() const { return m_views; }
  bool FileExists(const CString& path) const;
  // The candidate of step 23's first two rules.
  CString StartLayoutCandidate() const;

 private:
  // ---- the selection and what start-up decided (changed by the operations above) ----
  CWorldDefinition m_layout;
  CString m_currentLayoutPath;
  CUserDetails* m_currentUser = nullptr;
  CGunDetails* m_currentGun = nullptr;
  AccessShooter m_accessUser;
  bool m_simulatorOpen = false;
  CString m_layoutChooserPath;
  int m_layoutChooserValue = 0;
  bool m_layoutChooserShown = false;
  bool m_creationComplete = false;
  // The ports the window build gives at construction (the native tests' fakes).
  ProjectorWindowPort& m_projectorWindow;
  GunMotionClient& m_gunMotion;
  DeviceCheckPort& m_deviceCheck;
  AfterShowPort& m_afterShow;
  GameTargetPort& m_gameTargets;  // with the target modes
  CountdownIndicator& m_countdown;
  SoundMeterPort& m_soundMeter;
  ShotViewPort& m_shotViews;
  TargetPanesPort& m_targetPanesPort;
  SessionWindowPort& m_sessionWindow;
  TrainingWindowPort& m_trainingWindow;
  CAppData& m_app;
  FrameWindowPort& m_window;
  FrameViewsPort& m_views;
  LayoutChooserPort& m_chooser;
  SleepPort& m_sleep;
  // What the selection's loads and commands show and ask on the window side.
  CurrentObjectsPort& m_currentObjects;
  LayoutLoadingPort& m_layoutLoading;
  UserCommandsPort& m_userCommands;
  OnlineScorecardMaker& m_scorecards;
  std::unique_ptr<OnlineScorecard> m_onlineScorecard;  // deleted with the frame
  // The current session, owned: replaced only through session control (its SetSession and
  // CloseSession), which installs it under the shot lock.
  CShootingSession* session = nullptr;
  // The layout and target a mode borrowing a layout (a session's, a training's, the replay's)
  // gives back; empty while none is borrowed.
  CString savedLayoutPath;
  int savedTarget = 0;
  std::unique_ptr<CTooFarTimer> tooFarTimer;
  // The traps the anchor points could not place, from the last computation.
  std::vector<TrapAnchorError> anchorErrors;
  // The target cycle's state, changed by the sessions (SessionFrame) and the parts only.
  TargetCycleState cycle;
  TargetCycleState& Cycle() override { return cycle; }
  bool testPlateOn = false;
  // ---- GunMotionFrame ----
  bool SessionTargetsRun() override { return RunState().SessionRunning(); }
  int TargetShotsFired() override;
  int CurrentTargetLabel(CString& name) override;
  void ShowProjectorInMainPane() override;
  void ShowForTarget(int target, const std::function<void()>& show) override {
    m_targetCycle.ShowForTarget(target, show);
  }
  void PostToFrame(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
  // ---- TargetCycleFrame (the stop-motion and shot-test parts) ----
  const TargetRunState& RunState() override { return m_targetCycle.Run(); }
  CycleEnginePort& CycleEngine() override { return m_engine; }
  CyclePanelsPort& CyclePanels() override { return m_panels; }
  CycleSystemPort& CycleSystem() override { return m_system; }
  // ---- StopMotionFrame ----
  void CheckFrameCommand(unsigned id, bool check) override { m_window.CheckCommand(id, check); }
  // ---- ShotTestFrame ----
  bool SimulatorIsOpen() override { return m_views.IsSimulatorOpen(); }
  bool StandWindowWasShown() override { return m_windowOps.StandWindowWasShown(); }
  bool ShotTestDisplayShown() override { return testPlateOn; }
  // The cycle's ports, given at construction and never null.
  CycleEnginePort& m_engine;
  CyclePanelsPort& m_panels;
  CycleSystemPort& m_system;
  FrameGunMotion m_gunMotionPart;
  FrameStopMotion m_stopMotionPart;
  ShotTests m_shotTestPart;
  // What the parts below reach of the frame (frame_core.cpp); made before them.
  class PartLinks;
  struct PartLinksDeleter {
    void operator()(PartLinks* links) const;
  };
  std::unique_ptr<PartLinks, PartLinksDeleter> LinkParts();
  std::unique_ptr<PartLinks, PartLinksDeleter> m_links = LinkParts();
  // Made before the parts below, which reach its run state, and gone after them.
  FrameForTargetCycle& TargetCycleLinks();
  FrameTargetCycle m_targetCycle;  // its ports given at construction
  FrameForReplay& ReplayLinks();
  FrameReplay m_replay;
  FrameForCourseWalk& WalkLinks();
  FrameWalk m_walk;
  FrameForArcade& ArcadeLinks();
  FrameArcade m_arcade;
  FrameForCoaching& CoachingLinks();
  FrameCoaching m_coaching;
  FrameForSettings& SettingsLinks();
  FrameSettings m_settings;  // its ports given at construction
  FrameForRoomCommands& RoomCommandsLinks();
  FrameRoomCommands m_roomCommands{RoomCommandsLinks(), m_app};
  FrameForProjector& ProjectorLinks();
  FrameForShotGroup& ShotGroupLinks();
  FrameShotGroup m_shotGroup{ShotGroupLinks(), m_gameTargets, m_sessionWindow};
  FrameForSquadSession& SquadSessionLinks();
  FrameSquadSession m_squadSession;  // its windows given at construction
  FrameForTargetPanes& TargetPanesLinks();
  FrameTargetPanes m_targetPanes;  // its ports given at construction
  FrameForTargetShots& TargetShotsLinks();
  FrameTargetShots m_targetShots;  // its ports given at construction
  FrameForTargetEnd& TargetEndLinks();
  FrameTargetEnd m_targetEnd;  // its ports given at construction
  FrameForRifleSession& RifleSessionLinks();
  FrameRifleSession m_rifleSession;  // its windows given at construction
  FrameForSessionAnswers& SessionAnswersLinks();
  FrameSessionAnswers m_sessionAnswers;  // its ports given at construction

  // The projector's parts, their ports given at construction: what the projector views read of
  // the frame, the launch steps and the cycle's other steps on the projector views.
  FrameProjectorPort m_projectorFrame;
  ProjectorLaunchSteps m_projectorLaunch;
  ProjectorCycleSteps m_projectorCycle;

  FrameForWindowOps& WindowOpsLinks();
  FrameWindowOps m_windowOps;  // its ports given at construction
  FrameForTraining& TrainingLinks();
  FrameTraining m_training;  // its ports given at construction
  FrameForCommandLine& CommandLineLinks();
  FrameCommandLine m_commandLinePart;  // its ports given at construction
  FrameForShooterCommands& ShooterCommandsLinks();
  FrameShooterCommands m_shooterCommands;  // its ports given at construction
  FrameForLayoutTables& LayoutTablesLinks();
  FrameLayoutTables m_layoutTables;  // its ports given at construction
  FrameForSessionControl& SessionControlLinks();
  FrameSessionControl m_sessionControl;  // its ports given at construction

 public:
  // The target cycle's run state, the part's, as it stands.
  const TargetRunState& TargetRun() const { return m_targetCycle.Run(); }
};

// Engine results the start-up tolerates or acts on.
enum StartupEngineResult : int {
  kEngineOk = 0,
  kEngineNoFieldOfView = 53,
  kEngineUnknownFieldOfView = 54,
  kEngineNeedsV3Environment = 140,
};
inline constexpr int kOpenEndProgram = 0x10000;
inline constexpr int kLayoutChooserStartMode = 7;
