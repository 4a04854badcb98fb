// The ports the window build gives the frame when it is made. Every member is a reference and the
// struct has no defaults, so a port left out is a compile error rather than a null found at the
// first shot. The types differ from one another, so a port given in the wrong place does not
// compile either. The native tests give a complete set too (their WindowlessFrame, of do-nothing
// ports where a test names none of its own). Above it, the ports the frame's own steps use: its
// window, its 3D views, the layout chooser, the unit's check, the step after the first display and
// the waits.
#pragma once
#include <cstdint>

#include "platform/core/cstring.h"

class CGunDetails;
class CUserDetails;
struct ClayPositionRecordEx;
struct ProjectRecord;

// The frame window itself.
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

// Waits on the window thread.
class SleepPort {
 public:
  virtual ~SleepPort() = default;
  virtual void Sleep(int milliseconds) = 0;
};

class AfterShowPort;
class CommandLinePort;
class CoachingHost;
class CountdownIndicator;
class CourseWalkPort;
class CurrentObjectsPort;
class CycleEnginePort;
class CyclePanelsPort;
class CycleSystemPort;
class DeviceCheckPort;
class ExposurePort;
class FrameArcadePort;
class FramePanesPort;
class FrameSettingsPort;
class GameTargetPort;
class GunMotionClient;
class GunMotionViewPort;
class LayoutLoadingPort;
class OnlineScorecardMaker;
class ProjectorCyclePort;
class ProjectorLaunchPort;
class ProjectorWindowPort;
class ReplayCommandsPort;
class RifleShotSource;
class RifleTargetDialogPort;
class RifleWindowPort;
class ShootDialogs;
class ShotSoundPort;
class ShotTestPort;
class ShotViewPort;
class SoundMeterPort;
class SquadWindowPort;
class StopMotionPort;
class TargetPanesPort;
class TrainingWindowPort;
class UserCommandsPort;

struct FramePorts {
  // The gun-motion hub's client and the online score cards' maker.
  GunMotionClient& gunMotion;
  OnlineScorecardMaker& scorecards;
  // Start-up: the unit's check, the steps after the window was first shown, the command line.
  DeviceCheckPort& deviceCheck;
  AfterShowPort& afterShow;
  CommandLinePort& commandLine;
  // The target cycle's engine, panels and system (timers, sounds, the clock).
  CycleEnginePort& cycleEngine;
  CyclePanelsPort& cyclePanels;
  CycleSystemPort& cycleSystem;
  // The shots: the views that show them, the shot sound, the test shots, stop motion.
  ShotViewPort& shotViews;
  ShotSoundPort& shotSound;
  ShotTestPort& shotTests;
  StopMotionPort& stopMotion;
  // The panes: the status bar and form, the projector's pane and the round's target panes.
  FramePanesPort& panes;
  TargetPanesPort& targetPanes;
  // The projector window, and the launch and cycle steps' reach into its views.
  ProjectorWindowPort& projectorWindow;
  ProjectorLaunchPort& projectorLaunch;
  ProjectorCyclePort& projectorCycle;
  // The countdown's pie before an automatic release (the window build's projector cycle steps).
  CountdownIndicator& countdown;
  // The game targets' hits and images, the arcade game, the coaching side bar.
  GameTargetPort& gameTargets;
  FrameArcadePort& arcade;
  CoachingHost& coachingHost;
  // The gun-motion view with its recordings; the sound-level meter of the acoustic release.
  GunMotionViewPort& gunMotionView;
  SoundMeterPort& soundMeter;
  // The replay commands' dialogs, the settings and view commands, the course walk.
  ReplayCommandsPort& replayCommands;
  FrameSettingsPort& settings;
  CourseWalkPort& courseWalk;
  // The shooter, gun and layout: their window steps and the user commands' dialogs.
  CurrentObjectsPort& currentObjects;
  LayoutLoadingPort& layoutLoading;
  UserCommandsPort& userCommands;
  ExposurePort& exposure;
  // The sessions' dialogs, the squad's windows and the trainings' windows.
  ShootDialogs& shootDialogs;
  SquadWindowPort& squadWindow;
  TrainingWindowPort& trainingWindow;
  // The rifle session's windows and engine, its target dialog, and what a rifle shot reads of the
  // frame (the main view's target and wind, the shooter and gun).
  RifleWindowPort& rifleWindow;
  RifleTargetDialogPort& rifleTargetDialog;
  RifleShotSource& rifleShots;
};
