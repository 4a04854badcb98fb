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
//   watcher, this frame (OnUserLeaving), while the shooter is alive: the online card, the
//   projector's score panel, the rifle target, a squad or training and the current shooter and
//   gun let go of him. Guns are deleted only in the users dialogs the frame runs, after which
//   KeepShooterInList checks the frame's gun pointers against the list.
// - The session belongs to the frame (`session`), replaced only through ReplaceSession: a session
//   not stopped yet is stopped there (OnStopped, once), so what it borrowed (a layout, the tilt,
//   the shooter's gun, the auto-release interval) comes back. The rifle target lends the shooter
//   its eye height (CUserDetails::LendEyeHeight): the users file keeps his own meanwhile.
// - A gun-motion recording belongs to the gun-motion view once listed, else to the frame's
//   gun-motion part (GunMotionPart().gunMotionRecording); the frame shows and moves only what one
//   of them kept.
// - The parts (Replay(), Walk(), Arcade(), Coaching(), SettingsPart(), ShotGroupPart(),
//   SquadPart()) belong to the frame, made after the links they reach it through and gone before
//   them. Replay mode's log belongs to Replay(): ending replay mode only retires it, as the end may
//   come from inside one of its own replays, and the next replay mode deletes it. The coaching
//   script belongs to Coaching(): made after the window is first shown, deleted with the window
//   before the side bar it calls goes. The active squad stays the frame's (DeleteActiveSquad):
//   SquadPart() and the squad shooters window only read it.
// - The rifle part (RifleFrame()) belongs to the frame like the parts above; the gun the rifle
//   target took over from is kept there and given back when the rifle session stops.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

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

// ---- ports --------------------------------------------------------------------------------

// The frame window itself.
struct ProjectRecord;

class FrameWindowPort {
 public:
  virtual ~FrameWindowPort() = default;
  // WM_CLOSE posted to the frame: the program ends through the normal close once the loop runs.
  virtual void PostClose() = 0;
  virtual bool IsFrameVisible() = 0;
  // Hides the frame, or shows it normally.
  virtual void ShowFrame(bool show) = 0;
  // The main form shows the shooter and gun (either may be null).
  virtual void ShowShooter(CUserDetails* user, CGunDetails* gun) = 0;
  // WM_COMMAND posted to the frame.
  virtual void PostCommand(unsigned id) = 0;
  // The course designer's design view exists and is visible.
  virtual bool IsDesignerVisible() = 0;
  virtual void ShowHelpPage(const wchar_t* page) = 0;
  // The check mark of a command (its UI state).
  virtual void CheckCommand(unsigned id, bool check) = 0;
  virtual bool IsCommandChecked(unsigned id) = 0;
  // Status pane 12000's text.
  virtual void SetUnitsPaneText(unsigned message) = 0;
};

// The frame's 3D views and, through the simulator view, the engine binding of the unit.
class FrameViewsPort {
 public:
  enum View { kMainView = 0, kSecondView = 1, kStandView = 2, kSimulatorView = 3 };
  virtual ~FrameViewsPort() = default;
  // The simulator view opens the unit (the binding's boxes included); bit 0x10000 ends the
  // program. The unit's open record is copied by the port.
  virtual int OpenSimulator(int flags) = 0;
  virtual bool IsSimulatorOpen() = 0;
  virtual void GetSetup() = 0;
  // 0 when a new calibration image was written.
  virtual int SaveCalibrationImage(bool force) = 0;
  virtual void ExerciseServos(int mode, int timeout) = 0;
  // The engine's error number.
  virtual int ReadCalibration() = 0;
  virtual int SetEnvironment(View view, CGunDetails* gun, double eyeHeight) = 0;
  // Flags bit 0: quiet (the caller reports the engine's error); the engine's error number.
  virtual int SetV3Environment(int flags) = 0;
  // The unit's calibration data into the configuration (flags 3); 0 or -1.
  virtual int ReadSimulatorCalibration() = 0;
  // The main view builds the layout's world; false when the engine refused it.
  virtual bool LoadWorld(const CString& path, int flags) = 0;
  virtual void Render(View view, int mode) = 0;
  // The scene's north and date and time to the engine.
  virtual void SetSceneTime() = 0;
  // The result box's operations: the stand view, the button's title (a root message) and state,
  // the last shot evaluated again (false when it failed; pose: eye and look point), the camera.
  virtual void SetStandView(View view) = 0;
  virtual void SetTitleText(View view, unsigned message, unsigned state) = 0;
  virtual bool EvaluateLastShot(View view, unsigned flags, float pose[6]) = 0;
  virtual void Look(View view, const float pose[6]) = 0;
  // The engine's display objects of targets and shots deleted.
  virtual void ClearDisplayObjects() = 0;
  virtual void StartAimView() = 0;
  // The simulator view parks the heads' lasers (its flight-complete step).
  virtual void ParkLasers() = 0;
  // The unit's target stopped and the engine and its sound stream closed.
  virtual void StopSimulatorAndClose(int code) = 0;
  // ---- what the projector views read of the main 3D view ----
  // The engine's projection of a room point for a trap (13: it lies on no surface).
  virtual std::uint16_t Project(int trap, ProjectRecord& record) = 0;
  // Its two display offsets: the horizontal offset and the shooter-to-wall distance.
  virtual void DisplayOffsets(float& horizontal, float& wall) = 0;
  // The flight time of the trap prepared in a slot (seconds).
  virtual float FlightTime(int slot) = 0;
  // A trap's clay or game target position (74-byte request; 4: no further position).
  virtual std::uint16_t ClayPositionEx(int trap, ClayPositionRecordEx& record) = 0;
};

// The layout chooser, modal (answers 1 OK, 2 Cancel).
class LayoutChooserPort {
 public:
  virtual ~LayoutChooserPort() = default;
  struct Result {
    int answer = 2;
    CString path;
    int value = 0;
    bool exitFlag = false;
  };
  virtual Result Run(const CString& candidate, int mode) = 0;
};

// What the unit's check at start-up and at a reconnection asks of the window side.
class DeviceCheckPort {
 public:
  virtual ~DeviceCheckPort() = default;
  // The identity read's status (0: no problem).
  virtual unsigned ReadUnitStatus() = 0;
  // The open record's version words, in tenths.
  virtual int FirstVersionWord() = 0;
  virtual int SecondVersionWord() = 0;
  // Renews the frame's other-instance window; true when another main window of VK2 exists.
  virtual bool FindOtherInstance() = 0;
  // A root message in an error box over the frame.
  virtual void ShowErrorMessage(unsigned message) = 0;
  virtual void ReportEngineError(int error, const wchar_t* operation) = 0;
  // The firmware upgrade dialog (mode 0 after the version-3 environment, 1 when required); 1
  // when the unit was upgraded.
  virtual int RunUpgradeFirmware(int mode) = 0;
  // 0x10000 when the user declined the pending warning (the unit is then closed).
  virtual int ConfirmSimulatorWarning() = 0;
};

// What the step after the window's first display works on.
class AfterShowPort {
 public:
  virtual ~AfterShowPort() = default;
  // The stand view takes the front view; the stand window is shown without activation, or hidden.
  virtual void ShowStandWindow(bool show) = 0;
  virtual bool ProjectorWindowExists() = 0;
  virtual void SaveSidePanelState() = 0;
  // Mode 1: the stop-motion button; 2: the projected-target-positions button, enabled only when
  // firstGameTargetStill.
  virtual void SetModeButtons(int mode, bool firstGameTargetStill) = 0;
  // The frame becomes the foreground window with the keyboard focus.
  virtual void ActivateFrame() = 0;
  // The projector's first-time page over the active window: 1 when the user wants the projector
  // options; dontShowAgain gets its box.
  virtual int RunProjectorFirstTime(bool& dontShowAgain) = 0;
};

// What opening the command line's files and a first start ask of the window side.
class CommandLinePort {
 public:
  virtual ~CommandLinePort() = default;
  // The program's own command line.
  virtual CString ProgramCommandLine() = 0;
  // A warning box over the frame with a fixed English text (caption root message 1).
  virtual void ShowWarning(const wchar_t* text) = 0;
  // The exercise plan imported into the data folder and opened as the current plan; the import
  // reports its own errors.
  virtual void OpenExercisePlan(const CString& path) = 0;
  enum class WorldImport { kNotImported, kImported, kImportedWithCompetition };
  // The world resource imported into the layout library; layoutPath gets the layout it brought.
  virtual WorldImport ImportWorld(const CString& path, CString* layoutPath) = 0;
  // The room dialog of a first start: false when cancelled, else true with the distances typed.
  virtual bool AskRoomMetrics(RoomMetrics* room) = 0;
  // The welcome dialog after the room.
  virtual void ShowWelcome() = 0;
  // The frame to the foreground (a competition came with an imported world resource).
  virtual void BringToFront() = 0;
  // The world resource's layout loaded (LoadLayoutFile with flags 3); false when it did not load.
  virtual bool LoadLayoutFile(const CString& path, int flags) = 0;
  // The import's own file dialog (a world resource, or a layout copied into "Imported\"); not
  // imported when cancelled or when the import failed (it said why itself).
  virtual WorldImport ImportChosenWorld(CString* layoutPath) = 0;
};

// Waits on the window thread.
class SleepPort {
 public:
  virtual ~SleepPort() = default;
  virtual void Sleep(int milliseconds) = 0;
};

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

  CAppData& App() const { return *m_app; }

  // ---- selection state ----
  CWorldDefinition layout;  // the current layout
  CString currentLayoutPath;
  CUserDetails* currentUser = nullptr;
  CGunDetails* currentGun = nullptr;
  TargetCycleState cycle;
  CString savedLayoutPath;  // set while a mode borrows a layout
  int savedTarget = 0;
  bool simulatorOpen = false;
  int standWindowShown = -1;
  int bluetoothAvailable = -1;
  int servoExerciseState = -1;
  int showShotResultsMode = 0;
  CString layoutChooserPath;
  int layoutChooserValue = 0;
  bool layoutChooserShown = false;
  bool projectorInPane = false;
  // The projector window (CMainFrame's), given at construction; it may not exist yet.
  ProjectorWindowPort& projectorWindowPort;
  bool HasProjectorWindow() const { return projectorWindowPort.Exists(); }
  // What the competition panel asks of this frame (the part links answer it).
  CompetitionPanelFrame& CompetitionPanelLinks();
  // What the plinking session's frame side (frame_plinking.h, the window build's) reads of it.
  FrameForPlinking& PlinkingLinks();
  // The gun-motion part: the recordings, their traces and the client's posts.
  FrameGunMotion& GunMotionPart() { return m_gunMotionPart; }
  // Set when window creation ran to its end; a creation that stopped (a close posted) writes no
  // settings at the end, so the stored target and shooter survive a cancelled start.
  bool creationComplete = false;
  // The current session, owned (SetSession and CloseSession replace and delete it).
  CShootingSession* session = nullptr;
  // The gun-motion hub's client; it exists once the window was first shown.
  GunMotionClient& gunMotion;
  // The warning of a clay flown beyond "TargetDistanceSound" without a shot; made while the
  // setting is above 0. Its worker plays the sound through the frame, so the frame closes it
  // before it goes.
  std::unique_ptr<CTooFarTimer> tooFarTimer;
  bool servoExerciseRunning = false;
  bool shotTestMode = false;
  bool stopMotionShown = false;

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
  DeviceCheckPort& deviceCheck;
  // WM_USER+58, once after the window was first shown: the stand window, the anchor errors, the
  // projector's first-time page, the gun-motion hub and its client, the coaching script.
  void OnAfterShow();
  AfterShowPort& afterShow;
  // 1 when the current user ends with a gun (the first user with one, or one the user adds when
  // asked), 0 when he declined or there is no user (current_objects.cpp).
  virtual int EnsureUserHasGun();
  // The current layout read again from currentLayoutPath (flag 0x10: from text) and what depends
  // on it reset; the load's error, or -1 when it was read (layout_loading.cpp).
  virtual int ReloadCurrentLayout(int flags, const wchar_t* text = nullptr);
  // The command line's files opened ("/Exercise", "/Competition", "/World", in that order), then
  // the start-up checks (a required firmware upgrade; on a first start the room and the welcome).
  // text null: the program's own command line. 0 when the checks failed: the unit is closed and
  // start-up ends the program.
  virtual int ApplyCommandLine(const wchar_t* text, int mode);
  CommandLinePort& commandLine;
  // False on a first start (no "velkora.ini" was read); start-up sets it before the window.
  bool settingsWereRead = true;
  // WM_COPYDATA: a second instance's command line, taken only from a well-formed block and while
  // the frame is visible (start-up finished).
  void OnCopyData(std::uintptr_t dwData, std::uint32_t bytes, const void* data, bool frameVisible);
  // The user and gun made current (a gun neither the user's nor shared gives his first gun);
  // flags 1 applies the gun and, without 8, selects the current target again; flags 2 makes the
  // user the access file's current user.
  virtual void SetShooter(CUserDetails* user, CGunDetails* gun, int flags);
  // The user-access file's current user (whose passwords, level and credits it works on): the
  // shooter chosen at start-up, then whoever SetShooter with flag 2 names.
  AccessShooter accessUser;
  // Operations these call, virtual so that the tests can follow them.
  // Abandons the current target and returns to the idle state (target_shot.cpp).
  virtual void StopTarget();
  // The views' scene objects and message texts, through the target cycle's engine port.
  virtual void DeleteSceneObjects();
  virtual void ClearViewMessages();
  // Makes a target of the layout current (0: the first record's stand, no target); false,
  // changing nothing, beyond the layout's target count.
  bool SelectTarget(int target, int refresh) override;
  // ---- the frame's small window operations (frame_window_ops.h) ----
  FrameWindowOps& WindowOps() { return m_windowOps; }
  // The sessions' notice in the form pane (FrameWindowOps::ShowNotification).
  void ShowNotification(const CString& text, const CString& link, int value1, int value2, int kind) override {
    m_windowOps.ShowNotification(text, link, value1, value2, kind);
  }
  virtual void ApplyGunParameters(CUserDetails* user, CGunDetails* gun, void* options);

  // ---- the target cycle (target_cycle.cpp): selection, running, release, timers ----
  TargetRunState run;
  GameTargetPort& gameTargets;  // with the target modes
  // The projector's countdown indicator: the projector cycle steps in the window build.
  CountdownIndicator& countdownIndicator;
  // The arcade game's hook while a game runs (the game sets and clears it; null: no game).
  ArcadeTimerHook* arcadeTimers = nullptr;
  SoundMeterPort& soundMeter;
  // The access file's account of accessUser unless a test gives another.
  CreditAccountPort* credits = &m_accessCredits;
  // A training's exercise step while one is chosen (the training sets and clears it).
  CycleExercise* exerciseStep = nullptr;
  void OnTargetSelected(int itemIndex) override;
  int PrepareTargets(bool loadUnit, int flags);
  // The same with trap A and B made current first.
  int PrepareTargets(int trapA, int trapB, int loadUnit, int flags);
  int PrepareTrap(int trap, int flags) override;
  void SetTargetViewAngle(int station, int angle);
  void ClearShotObjects();
  void RedrawMainView();
  int DrawFlightPaths() override;
  void RefreshProjectorTargets();
  int CheckFlightData() override;
  void RunTarget(int speedPercent) override;
  int RunTrialTarget(int speedPercent);
  void ContinueTarget();
  void RunArcadeTarget(int value);
  void RunExerciseStep(int shooter, int exercise);
  void ChargeTargetCredits();
  void ShowCreditWarning(const CString& user, int charge, int credits, int message);
  void ReleaseTarget(bool newTarget) override;
  void OnReleaseCommand();
  void OnContinueRelease();
  void OnVoiceRelease();
  void OnDing();
  void OnTimer(unsigned id);
  // The gun-motion settings dialog over the active window with the current orientation; frames
  // without windows answer Cancel.
  virtual GunMotionSettingsAnswer RunGunMotionSettings(int current);
  virtual void LeaveStopMotion(int resume);
  // ---- flight end and target end (target_end.cpp) ----
  int OnFlightEnded(unsigned trap);
  void EndTarget(int mode) override;
  void ContinueSession() override;
  void MarkScoreCard(int shots, int kills, bool firstKilled);
  void ShowScoreText() override;
  // The text ShowScoreText shows.
  CString ScoreText();
  // ---- the shooter's shot group on grouped-shot layouts (frame_shot_group.h) ----
  FrameShotGroup& ShotGroupPart() { return m_shotGroup; }
  // The minimum interval between consecutive shots (flags bit 0: the setting's own interval
  // restarts the timer first, bit 1: always); called with the shot lock held.
  bool ShotIntervalOK(int flags);
  // The target's state that AcceptShot reads, copied for the engine's thread.
  void SyncShotGate() override;
  // Of the next parts, by name until they land.
  // ---- the unit's shots (target_shot.cpp) ----
  ShotViewPort& shotViews;
  // Asked on the engine's thread.
  ShotSoundPort& shotSound;
  // WM_USER+22: type 0 an announcement, 1 a raw and 2 an evaluated record (copied out of the
  // binding's slot; null without one).
  int OnEngineEvent(int type, const SimShotSlot* record);
  // The frame's handling of an evaluated shot (result: the record's result part, read from the
  // record when it is given, else from result alone).
  void OnShotResult(const SimShotSlot* record, const std::uint8_t* result) override;
  // The after-shot display: mode 0 the target's end, 1 after a shot, 2 a replayed shot; a
  // camera pose (eye and look point) replaces the first shot's own. killsA and killsB become
  // the kills the main and second views counted.
  virtual void ShowShotDisplay(int mode, const double* cameraPose);
  void LoadShotSound();
  // The arcade game's share (frame_arcade.h): its port, its shots, status line and menus.
  FrameArcade& Arcade() { return m_arcade; }
  void OnShotStatus();
  void OnLinkStatus();
  void StopForDesignerPreview();
  // ---- the coaching script and its commands (frame_coaching.h) ----
  FrameCoaching& Coaching() { return m_coaching; }
  // ---- a round's target, the flight path, the layout title, the projector's pane
  // (target_panes.cpp) ----
  TargetPanesPort& targetPanes;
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
  // ---- replay mode and the replay commands (frame_replay.h) ----
  FrameReplay& Replay() { return m_replay; }
  // ---- stop motion (target_stop_motion.cpp) ----
  // The frozen clays, their patterns and the raw shots meanwhile (target_stop_motion.h); entering
  // stops what runs and shows them at the flight's start.
  FrameStopMotion& StopMotionPart() { return m_stopMotionPart; }
  bool EnterStopMotion();
  // ---- spot test, pattern test, simulated, automatic and fixed-camera shots (shot_tests.h) ----
  ShotTests& ShotTestPart() { return m_shotTestPart; }
  // The shot-test part's automatic shot (a trigger unit's pull, timer 43).
  void FireAutoShot() override { m_shotTestPart.FireAutoShot(); }
  // A second clay flew: the gun-motion recording starts again without telling the hub.
  void NoteSecondClayLaunched();

  // ---- current shooter, gun and layout (current_objects.cpp, layout_loading.cpp) ----
  CurrentObjectsPort& currentObjects;
  LayoutLoadingPort& layoutLoading;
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
  void SetStationAngle(int degrees);
  void SetAcousticRelease(const CString& microphoneId, int unitThreshold, int microphoneThreshold);
  void OnAlignMuzzle();
  void OnAutoReleaseSettings();
  void OnVoiceReleaseSettings();
  // The layout file made current (flags: 1 prefer the layouts folder's file, 2 store it as
  // "WDFName", 8 look in "CDLayouts\" for a missing file); false, with the previous layout in the
  // frame and the views, when it does not load.
  bool LoadLayoutFile(const CString& path, int flags, const LayoutShortcut* shortcut = nullptr);
  // An installed layout by name (the install folder's "Layouts4\" name ".wdf"): -1 when the
  // session refuses the change, else 0.
  int LoadInstalledLayout(const CString& name, int flags, const LayoutShortcut* shortcut = nullptr);
  // A competition's layout: flag 4 saves the current layout and target first, flag 0x10 takes
  // text as the layout itself, else as a path; the reload's answer (-1 when read). A layout that
  // does not read changes nothing.
  int LoadLayoutText(const CString& text, int flags);
  // WM_USER+15 from the course designer (wParam 1: nothing to load).
  void OnCourseDesignerClosed(std::uintptr_t wParam);
  // Command 32975: a world resource or layout chosen in the import's own dialog.
  void OnImportWorld();
  // The current traps prepared (PrepareTargets with trap A and B; loadUnit as checkStart) and,
  // outside the session types 2 and 5, trap A's flight drawn; the preparation's answer. A missing
  // flight file (13) is remembered in flightFileMissing.
  int PrepareCurrentTargets(bool checkStart);
  bool flightFileMissing = false;
  // The one step every layout read takes before the old layout's tables are freed: the
  // projector views drop its round's target states and game targets, the target cycle its round
  // and game targets (ReloadCurrentLayout fetches the new round after the read).
  void ForgetLayoutObjects();
  // The main form's mode buttons: mode 2 (the projected target positions) with a projector
  // window and scoring rules without a flight, else 1 (stop motion); the positions' button
  // usable only while the first game target stands still.
  void UpdateModeButtons();
  // Command 32850 (trap disciplines): the layout's seven trap values rewritten in the data
  // folder's copy of its file, or that copy dropped for the installed file, then read again.
  void OnATATrapSettings();
  // Commands 32800, 32802 and 32803: the handicap yardage of an American trap layout and the
  // table and option of an Olympic or universal trench layout, chosen in their dialogs; on OK the
  // layout's targets are built again and target 0 selected. The target cycle pauses while the
  // dialog is up.
  void OnHandicapYardage();
  void OnOlympicTrapTable();
  void OnUniversalTrenchTable();
  void ResumeAfterDisciplineTable(bool running, bool rebuilt);
  // The layout chooser on the current layout, owned by the frame: the choice's value, or -1
  // when cancelled (then the chooser's path is empty).
  int ChooseLayout();
  void OnOpenLayout();
  // The test plate on (its layout borrowed, the current one kept as the saved layout) or off
  // (the saved layout and target back through RestorePreviousLayout).
  void OnTestPlate();
  bool testPlateOn = false;
  // The user commands' dialogs (the window build's, given at construction).
  UserCommandsPort& userCommands;
  void OnAddUser();
  void OnAddGun(int kind);
  void OnEditGun();
  void OnManageUsers(bool ownDetailsOnly);
  void OnSelectUser();
  void OnEditSquads();
  // The choke (chokes true) or clay editor with an item chosen first.
  void OnEditEquipment(bool chokes, int preselect);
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
  int AcceptShot(int type, const void* record) override;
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

  // ---- session control and shoot commands (frame_session.cpp) ----
  SessionWindowPort& sessionWindow;
  ShootDialogs& shootDialogs;
  ShootAccessPort& shootAccess;
  bool StartSession(int type, int option);
  // A session of the kind can be made (its maker exists); the session made, or null.
  bool CanMakeSession(SessionKind kind) const;
  std::unique_ptr<CShootingSession> MakeSession(SessionKind kind);
  int SetSession(CShootingSession* newSession, int option);
  // The session installed (null: none) and the one before deleted, safely for the engine's thread.
  void ReplaceSession(CShootingSession* newSession);
  void FinishSession(bool stoppedByUser) override;
  virtual void ResetAfterSession();
  void ResetTargetState();
  void EndSessionMode();
  // A running or not yet stopped session ends as the stop command ends it (its session mode
  // too), before a command puts another in its place.
  void EndRunningSession();
  void EndSquad(bool force);
  void CloseSession();
  int OnSessionState(unsigned code);
  void UpdateScoreCard() override;
  // The main form's reset: the score, the targets counted and the round's score zeroed and shown.
  void ResetScore();
  void RestoreSidebarSections();
  void RestorePreviousLayout() override;
  virtual void ArmArcadeShooting(int flags);
  void UpdateAnchorErrors();
  // The traps the anchor points could not place, from the last computation; shown when a target
  // is chosen from the list and after the window is shown.
  std::vector<TrapAnchorError> anchorErrors;
  void ResumeTargetCycle();
  void RestartProjectorTimeout();
  void DeleteActiveSquad();
  // The test server's status: while a squad shoots, its shooting members with their guns; else the
  // current shooter, gun and the score card's marks. `text` gives a name as the reply carries it.
  TestStatus TestServerStatus(std::string (*text)(const CString&));
  void ShowMainFormPanel(bool force);
  void RelayoutWithSidePanel();
  ArcadeGame* GetArcadeGame(bool force) override;
  const LayoutTarget* GetStationName() override;
  int GetTargetViewAngle() override;
  // The shot the view (0 main, 1 second) showed for the current target; false for none.
  bool GetViewShotInfo(int view, ShotInfo& info) const override;
  // The session commands (32775, 32776, 32852, 32898, 32917, 32999); false for another.
  bool RunSessionCommand(unsigned id);
  void OnShootLayout();
  void OnShootTarget();
  void OnShootFromTarget();
  void PrepareLayoutSession(int options) override;
  void OnOpenCompetition();
  void OnShootSquad();
  // The squad's side (frame_session_squad.h): its windows, its start after the login; handed to
  // the squad session as what it asks of the frame.
  FrameSquadSession& SquadPart() { return m_squadSession; }
  SquadSessionFrame& SquadFrame() { return m_squadSession.Hand(); }
  // The rifle target command and what the rifle session asks of the frame (frame_session_rifle.h).
  FrameRifleSession& RifleFrame() { return m_rifleSession; }
  // The sessions' calls on the current target's traps.
  // Trap A and B from the current target's record, their flights prepared (layout_loading.cpp).
  void SelectTargetTraps() override;
  // A session's trap: the simulator view prepares it, the session adjusting the launch.
  void PrepareTrapInEngine(int trap, const LayoutTarget* target, int flags, CShootingSession* adjuster) override;

  // ---- the rest of SessionFrame (most answered by the session answers, frame_session_frame.h) ----
  TargetCycleState& Cycle() override { return cycle; }
  CShootingSession* GetSession() override { return session; }
  bool ReadTargetRecord(const LayoutTarget* record, TargetRecordValues& values) override {
    return FrameSessionAnswers::ReadTargetRecord(record, values);
  }
  const CWorldDefinition* Layout() override { return &layout; }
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
  CAppData& Settings() override { return *m_app; }
  WindowHandle MainFormWindow() override { return m_sessionAnswers.MainFormWindow(); }
  void ShowTargetDistances(double first, double second) override {
    m_sessionAnswers.ShowTargetDistances(first, second);
  }
  int GetTargetListSelection() override { return m_sessionAnswers.GetTargetListSelection(); }
  std::intptr_t GetTargetListItemData(int index) override { return m_sessionAnswers.GetTargetListItemData(index); }
  void SelectTargetListItem(int index) override { m_sessionAnswers.SelectTargetListItem(index); }
  // The sessions' name for filling the frame's target list again.
  void FillStandCombo() override { m_sessionAnswers.FillStandCombo(); }
  int ScoreCardMode() override { return scoreCardMode; }
  bool GetScoreString(int groupSize, CString& marks) override {
    return m_sessionAnswers.GetScoreString(groupSize, marks);
  }
  void OnScoreCardEntryChosen(int index, ScoreCardEntry* entry) override {
    m_sessionAnswers.OnScoreCardEntryChosen(index, entry);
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
  void AddShotToLog(int view, CShotLog& log, int value, bool force) override;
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
  // Nothing to do: the frame names the layout from the file it loaded (the title and the form).
  void SetLayoutName(const CString& name) override {}
  void SetTitle(const CString& title) override { m_sessionAnswers.SetTitle(title); }
  WindowHandle SidePanelContainer() override { return m_sessionAnswers.SidePanelContainer(); }
  void SetShooter(int shooterId, int gunId, int flags) override {
    m_sessionAnswers.SetShooter(shooterId, gunId, flags);
  }
  // The walk to the stand a session asks for (FrameWalk::StartForSession).
  void StartWalkCourse(int flags) override { m_walk.StartForSession(flags); }
  void AddEmptyShotToLog(int view, CShotLog& log) override;
  int scoreCardMode = 0;
  // Training plans and multi-shooter trainings (frame_training.cpp); their windows.
  FrameTraining& Training() { return m_training; }
  TrainingWindowPort& trainingWindow;
  ExerciseServices* GetExercise() override;

 protected:
  FrameWindowPort& Window() const { return *m_window; }
  FrameViewsPort& Views() const { return *m_views; }
  bool FileExists(const CString& path) const;
  // The candidate of step 23's first two rules.
  CString StartLayoutCandidate() const;
  // "/World": the import, then (unless a session refuses) its layout made current.
  void OpenWorldResource(const CString& path);
  // An imported world's layout made current, unless a session refuses (the command line's and
  // the import command's common end).
  void OpenImportedWorld(CommandLinePort::WorldImport imported, const CString& layoutPath);

 private:
  CAppData* m_app;
  FrameWindowPort* m_window;
  FrameViewsPort* m_views;
  LayoutChooserPort* m_chooser;
  SleepPort* m_sleep;
  OnlineScorecardMaker& m_scorecards;
  std::unique_ptr<OnlineScorecard> m_onlineScorecard;  // deleted with the frame
  int PrepareWithChecks();
  ShotViewPort& ShotViews() const;
  TargetPanesPort& TargetPanes() const override;
  // ---- GunMotionFrame ----
  bool SessionTargetsRun() override { return run.sessionRunning; }
  int TargetShotsFired() override;
  int CurrentTargetLabel(CString& name) override;
  void ShowProjectorInMainPane() override;
  void PostToFrame(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
  // ---- TargetCycleFrame (the stop-motion and shot-test parts) ----
  TargetRunState& RunState() override { return run; }
  CycleEnginePort& CycleEngine() override { return m_engine; }
  CyclePanelsPort& CyclePanels() override { return m_panels; }
  CycleSystemPort& CycleSystem() override { return m_system; }
  const CWorldDefinition& CurrentLayout() override { return layout; }
  CGunDetails* CurrentGun() override { return currentGun; }
  // ---- StopMotionFrame ----
  ProjectorCycleSteps& ProjectorSteps() override { return projectorCycle; }
  void CheckFrameCommand(unsigned id, bool check) override { m_window->CheckCommand(id, check); }
  // ---- ShotTestFrame ----
  bool SimulatorIsOpen() override { return m_views->IsSimulatorOpen(); }
  bool StandWindowWasShown() override { return standWindowShown > 0; }
  bool ShotTestDisplayShown() override { return testPlateOn || shotTestMode; }
  // The pair's second clay after the report delay; a one-head unit's first flight counts ended.
  void LaunchSecondClay(bool switchSound, bool countFirstEnded);
  bool m_stoppingTarget = false;
  void OnCountdownTick();
  AccessFileCredits m_accessCredits{*m_app, accessUser};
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
  FrameRoomCommands m_roomCommands{RoomCommandsLinks(), *m_app};
  FrameForProjector& ProjectorLinks();
  FrameForShotGroup& ShotGroupLinks();
  FrameShotGroup m_shotGroup{ShotGroupLinks(), gameTargets, sessionWindow};
  FrameForSquadSession& SquadSessionLinks();
  FrameSquadSession m_squadSession;  // its windows given at construction
  FrameForRifleSession& RifleSessionLinks();
  FrameRifleSession m_rifleSession;  // its windows given at construction
  FrameForSessionAnswers& SessionAnswersLinks();
  FrameSessionAnswers m_sessionAnswers;  // its ports given at construction

 public:
  // The projector's parts, their ports given at construction: what the projector views read of
  // the frame, the launch steps and the cycle's other steps on the projector views.
  FrameProjectorPort projectorFrame;
  ProjectorLaunchSteps projectorLaunch;
  ProjectorCycleSteps projectorCycle;

 private:
  FrameForWindowOps& WindowOpsLinks();
  FrameWindowOps m_windowOps;  // its ports given at construction
  FrameForTraining& TrainingLinks();
  FrameTraining m_training;  // its ports given at construction
};

// Engine results the start-up tolerates or acts on.
enum StartupEngineResult : int {
  kEngineOk = 0,
  kEngineNoFieldOfView = 53,
  kEngineUnknownFieldOfView = 54,
  kEngineNeedsV3Environment = 140,
};
inline constexpr int kOpenEndProgram = 0x10000;
// The command line's fixed warnings (English, not message-file texts).
inline constexpr wchar_t kInvalidCompetitionText[] = L"Invalid competition file";
inline constexpr wchar_t kInvalidWorldText[] = L"Invalid world resource file";
inline constexpr int kLayoutChooserStartMode = 7;
