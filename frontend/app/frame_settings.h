// The main frame's settings, view and tool commands: what they decide (frame_settings.cpp, the
// imager exposure in frame_exposure.cpp) and what they ask of the window side (FrameSettingsPort,
// CMainFrame's in win/frame_settings_ports; ExposurePort). FrameSettings holds the commands' own
// state and reaches the rest of the frame through FrameForSettings, which FrameCore hands it.
//
//   frame.SettingsPart().RunCommand(32785);   // the front view
//   frame.SettingsPart().OnProjectorOptions(1);
#pragma once
#include <vector>

#include "app/target_cycle.h"
#include "platform/core/cstring.h"

class CActiveSquad;
class CAppData;
class CShootingSession;
class CUserDetails;
class FrameGunMotion;
class FramePanesPort;
class GameRule;
class ProjectorWindowPort;
struct GunMotionSettingsAnswer;
struct LaunchRecord;
struct TrapDefinition;

// Root messages of these commands.
enum SettingsCommandMessage : int {
  kFrontViewMessage = 31,
  kAboveViewMessage = 33,
  kFlightPathViewMessage = 34,
  kStopWalkingMessage = 290,
  kFlightViewNoReplayMessage = 453,
  kSimulatorClosedMessage = 517,
  kNoClayPositionsMessage = 970,
  kTriggerAppMissingMessage = 971,
  kSimulatorConnectedMessage = 974,
  kSimulatorNotConnectedMessage = 975,
};
// The link-status icon of pane 12003 while no usable unit is connected.
inline constexpr int kNoSimulatorIcon = 298;
inline constexpr int kSimulatorPane = 12003;
// "ViewState" bits.
inline constexpr unsigned kViewStateFormPane = 1;
inline constexpr unsigned kViewStateStatusBar = 2;

// What "ViewState" shows: bit 0 the form pane (92 pixels high), bit 1 the status bar.
struct ViewStateLayout {
  bool formPane = false;
  bool statusBar = false;
  int formPaneHeight = 0;  // 0: the splitter shows its bottom pane alone
};
ViewStateLayout ViewStateEffects(unsigned viewState);
inline constexpr int kFormPaneHeight = 92;

// What "SideBarState" shows: bit 15 hides the side panel; the rest is the expanded section's id
// (id 3, the squad shooters, hidden at start, expands the score card instead).
struct SideBarLayout {
  bool panelShown = true;
  int expandedSection = 0;
};
SideBarLayout SideBarStateEffects(int sideBarState);
inline constexpr int kSideBarHidden = 0x8000;
// The target tools form's "projector targets" box.
inline constexpr int kProjectorTargetsBox = 1208;
// "ProjDisplayOptions" bit that the box reflects.
inline constexpr unsigned kProjectorTargetsOption = 0x20;

// What the form pane shows when the pane is switched on: the first that applies.
enum class FormPaneContent { kSessionPanel, kExerciseForm, kTestPlateForm, kMainForm };
FormPaneContent FormPaneContentFor(bool sessionPanel, bool exerciseActive, bool shotTestMode);

// The help page of F1: "Target" while the target view window is shown, "advancedguide" in
// shot-test mode, else "guide".
const wchar_t* FrameHelpPage(bool targetViewVisible, bool shotTestMode);

// What projector targets mean to the frame (the projector window exists and is shown).
struct ProjectorTargetsInput {
  bool windowExists = false;
  bool windowVisible = false;
  bool simulatorOpen = false;
  unsigned arcadeOptions = 0;
  bool gameTargetCurrent = false;
};
bool ProjectorTargetsInUse(const ProjectorTargetsInput& in);

// The commands whose check marks or enabling these operations set.
inline constexpr unsigned kClayPositionsCommand = 32790;
inline constexpr unsigned kCaptionCommand = 32830;
inline constexpr unsigned kStandWindowCommand = 32856;
inline constexpr unsigned kFormPaneCommand = 59392;
inline constexpr unsigned kStatusBarCommand = 59393;
inline constexpr unsigned kDesignerPanesCommand = 32957;
inline constexpr unsigned kLaserAnchorCommand = 32944;
inline constexpr unsigned kWalkCommand = 32888;

// The test launch's kind: 3 a pair with a delay, 1 a pair at once, 0 one trap.
int TestLaunchKind(int trapA, int trapB, double delaySeconds);
// Its play flags: 0xA00 with the projector, else 0x200; plus 1 for kind 3.
unsigned TestLaunchFlags(int kind, bool projector);

// "SideBarState" after a section opened: its id, the panel's hidden bit kept.
int SideBarStateAfterExpand(int sideBarState, int sectionId);

// The settings dialogs' answers (1 OK, anything else Cancel).
struct RemoteDisplayAnswer {
  int result = 2;
  int mode = 0;
  unsigned channel = 0;
};
struct SkeetOptionsAnswer {
  int result = 2;
  double blinkTime = 0;
};
struct ProjectorOptionsAnswer {
  int result = 2;              // 1 OK: the projector keys below were written by the dialog into the settings
  unsigned arcadeOptions = 0;  // with OK: the arcade options as the dialog left them
};

// The window side of the commands. A dialog cancelled leaves every setting as it was.
class FrameSettingsPort {
 public:
  virtual ~FrameSettingsPort() = default;
  // ---- views ----
  enum class Camera { kFront, kStand, kAbove };
  // The main and second views take the camera.
  virtual void SetViewsCamera(Camera camera) = 0;
  // The view splitter shows the main view alone.
  virtual void ShowMainViewAlone() = 0;
  virtual void ShowMainViewFlightPath(int mode) = 0;
  // The main view's status text (root message 0 when message is 0).
  virtual void SetMainViewStatusMessage(int message) = 0;
  // The main view's camera flies along a trap's flight from the station (speed factor).
  virtual void FlyAlongTrap(int trap, int station, double speed) = 0;
  // The check points of the prepared traps' clays (trap B's none when 0) worked out for the
  // station, then the unit's lasers show the first clay's.
  virtual void ShowClayPositions(int trapA, int trapB, int station) = 0;
  // The caption panel: the main view's caption slide position (0 hidden, 100 shown), its message
  // text, and the layout's two caption texts shown or hidden (style 15).
  virtual int CaptionPosition() = 0;
  virtual bool MainViewHasMessage() = 0;
  virtual void ClearMainViewMessage() = 0;
  virtual void SetCaption(bool shown) = 0;
  virtual bool IsStandWindowVisible() = 0;
  // Shown or hidden, repainted, the focus back to the frame.
  virtual void ShowStandWindow(bool show) = 0;
  virtual bool IsStatusBarVisible() = 0;
  virtual void ShowStatusBar(bool show) = 0;
  // The form splitter with both panes (the top one at height, showing content, enabled; the
  // main form hidden and disabled unless it is shown), or its right pane alone.
  virtual void ShowFormPane(FormPaneContent content, int height) = 0;
  virtual void HideFormPane() = 0;
  // Rebar, status bar and client area laid out again.
  virtual void LayoutFrame() = 0;
  // The main and second views hide their message texts, or show them again, and repaint.
  virtual void ToggleViewMessageTexts() = 0;
  // The course designer's panes: the second (the side bar's preview selection 0x103) or the first
  // (0x203) pane of the view splitter alone; false without the design view.
  virtual bool SwapDesignerPanes(bool secondPane) = 0;
  // ---- the unit ----
  // Pane 12003's icon: icon 298, or none.
  virtual void ShowNoSimulatorIcon(bool show) = 0;
  virtual void EnableCommand(unsigned id, bool enable) = 0;
  // ---- help and tools ----
  virtual bool IsTargetViewVisible() = 0;
  // The window with the keyboard focus, when of class "Edit", gets WM_CHAR 8; false otherwise.
  virtual bool BackspaceInFocusedEdit() = 0;
  // The projector window's view option toggled, when the window exists.
  virtual void ToggleProjectorViewOption() = 0;
  // The target tools form's box 1208.
  virtual void SetProjectorTargetsBox(bool checked) = 0;
  // ---- dialogs ----
  virtual RemoteDisplayAnswer RunRemoteDisplay(int mode, unsigned channel) = 0;
  virtual SkeetOptionsAnswer RunSkeetOptions(double blinkTime) = 0;
  virtual void WriteSettings() = 0;
  // The projector options dialog (the page value given), showing and editing the arcade options
  // given (the settings' own are off while it is up).
  virtual ProjectorOptionsAnswer RunProjectorOptions(int page, unsigned arcadeOptions) = 0;
  // The projector options dialog has closed and the frame has taken its answer: what waited for
  // it is applied now (the configuration confirmed from its calibration's room check).
  virtual void ProjectorOptionsClosed() = 0;
  // The projection properties dialog: 1784 asks for the projector options.
  virtual int RunProjectionProperties() = 0;
  // The laser anchor adjustment: the notice 164 of "LaserAdjust" when the layout has no anchor
  // value and a kind-1 laser position is saved, the target stopped, the dialog, and on OK the
  // saved positions sent to the unit again.
  virtual void RunLaserAnchor() = 0;
  // The projector options' step 3 on a visible window: reset, display mode 3, texts cleared.
  virtual void ResetProjectorForOptions() = 0;
  // The arcade game made (the frame asks once).
  virtual void MakeArcadeGame() = 0;
  // The arcade game restarts when it is active.
  virtual void RestartArcadeGame() = 0;
  // The course walk: true while one goes on; its end, or its start with the flags (the first
  // step's time in milliseconds, 0 for none; negative when no walk could start).
  virtual bool IsWalking() = 0;
  virtual void EndWalk() = 0;
  virtual int StartWalk(int flags) = 0;
  virtual void SetMenuItemText(unsigned id, int message) = 0;
  // The side panel: the target tools form (index 1) and the coaching object (2) refreshed.
  virtual void RefreshTargetTools() = 0;
  virtual void RefreshCoaching() = 0;
  // The test launch's projector side before the unit plays: the group's counters cleared and
  // redrawn, the given traps' shot marks drawn; with the projector taking part, its window's blank
  // screen off, its hits cleared and the target launched on it.
  virtual void PrepareProjectorLaunch(int trapA, int trapB, int kind, bool projector) = 0;
  // After the play: the target launched on the window again and its flight begun.
  virtual void LaunchOnProjector(int trapA, int trapB, int kind) = 0;
  // The designer's pair: the projector window (locked) off its blank screen, then the unit
  // launches the two traps' definitions; 0 or the engine's error.
  virtual int LaunchTrapPair(const TrapDefinition* first, const LaunchRecord* firstLaunch, const TrapDefinition* second,
                             const LaunchRecord* secondLaunch) = 0;
};

// The imager exposure dialog over the frame (1 OK, 2 Cancel; after OK the gain and exposure).
class ExposurePort {
 public:
  struct Result {
    int result = 2;
    int gain = 0;
    int exposure = 0;
  };
  virtual ~ExposurePort() = default;
  virtual Result RunExposure() = 0;
};

// What the settings, view and tool commands read and change of the rest of the frame.
class FrameForSettings : public TargetCycleFrame {
 public:
  // ---- the frame window and its boxes ----
  virtual bool IsFrameVisible() = 0;
  // The side panel's section the user opened, expanded again when a mode gives the panel back.
  virtual void RememberExpandedSection(int section) = 0;
  virtual void CheckCommand(unsigned id, bool check) = 0;
  virtual bool IsCommandChecked(unsigned id) = 0;
  virtual void ShowHelpPage(const wchar_t* page) = 0;
  // The default status pane's root message.
  virtual void SetStatusMessage(int message) = 0;
  virtual CString RootMessage(int n, const std::vector<CString>& items) = 0;
  virtual int ShowMessageBox(const CString& text, const CString& caption, unsigned style) = 0;
  // ---- what the frame shows ----
  virtual bool Replaying() = 0;
  virtual bool ShotTestMode() = 0;
  virtual bool StopMotionShown() = 0;
  // The form pane's candidates: a session's panel, a multi-shooter training loaded.
  virtual bool SessionPanelShown() = 0;
  virtual bool MultiShooterTraining() = 0;
  virtual void ShowMainFormPanel(bool force) = 0;
  // ---- the unit ----
  virtual bool SimulatorIsOpen() = 0;
  // The unit's link opened again; the frame's state follows; whether the unit is open now.
  virtual bool OpenSimulatorAgain() = 0;
  virtual int CheckDevice(int flags) = 0;
  virtual int ApplyCommandLine(const wchar_t* text, int mode) = 0;
  // The simulator view's environment for the gun and eye height.
  virtual void SetSimulatorEnvironment(CGunDetails* gun, double eyeHeight) = 0;
  // ---- the session and the target cycle ----
  virtual CShootingSession* Session() = 0;
  // A session is current and refuses a change now.
  virtual bool SessionRefusesChange() = 0;
  virtual void FinishSession(bool stoppedByUser) = 0;
  virtual CActiveSquad* ActiveSquad() = 0;
  virtual CUserDetails* CurrentUser() = 0;
  virtual void SetShooter(CUserDetails* user, CGunDetails* gun, int flags) = 0;
  virtual void StopTarget() = 0;
  virtual bool SelectTarget(int target, int refresh) = 0;
  virtual int PrepareTargets(int trapA, int trapB, int loadUnit, int flags) = 0;
  virtual void RunTarget(int speedPercent) = 0;
  // A running session's target prepared and run again after a dialog.
  virtual void RelaunchCurrentTarget() = 0;
  // A dialog over the target cycle: the countdown stops and a running session's targets wait for
  // ResumeTargetCycle, which runs them again (or arms the arcade lasers again).
  virtual void PauseTargetCycle() = 0;
  virtual void ResumeTargetCycle() = 0;
  virtual void ArmArcadeShooting(int flags) = 0;
  // ---- the projector ----
  // The projector window, when it exists (null otherwise).
  virtual ProjectorWindowPort* ProjectorWindow() = 0;
  virtual void ShowProjectorWindow(bool show, bool blank) = 0;
  virtual void RefreshProjectorTargets() = 0;
  // ---- the other parts ----
  // The gun-motion settings dialog (frames without windows answer Cancel) and the gun-motion part.
  virtual GunMotionSettingsAnswer RunGunMotionSettings(int current) = 0;
  virtual FrameGunMotion& GunMotion() = 0;
  // Command 32888: the course walk starts or ends.
  virtual void OnWalkCommand() = 0;
};

class FrameSettings {
 public:
  FrameSettings(FrameForSettings& frame, CAppData& app, FrameSettingsPort& port, ExposurePort& exposure,
                FramePanesPort& panes)
      : m_frame(frame), m_app(app), m_port(port), m_exposure(exposure), m_panes(panes) {}
  FrameSettings(const FrameSettings&) = delete;
  FrameSettings& operator=(const FrameSettings&) = delete;
  FrameSettingsPort& Port() const { return m_port; }

  // The commands of the View, Settings and Help menus and their keys; false for another command.
  bool RunCommand(unsigned id);
  void OnViewCamera(FrameSettingsPort::Camera camera);
  void OnFlightPathView();
  void OnFlightView();
  void OnShowClayPositions();
  void OnToggleCaption();
  void OnToggleStandWindow();
  void OnToggleFormPane();
  void OnToggleStatusBar();
  void OnToggleMessageText();
  void OnDesignerSwapPanes();
  void OnConnectSimulator();
  void OnGunMotionSettings();
  void OnRemoteDisplay();
  void OnSkeetOptions();
  void OnToggleAutoRelease();
  // Projector options (page 1 from the menu, 0 from the projection properties). One dialog at a
  // time: asked for while it is open (its calibration's room check opens the configuration, whose
  // "Projector..." asks again), the command returns to the open one.
  void OnProjectorOptions(int page);
  bool ProjectorOptionsOpen() const { return m_projectorOptionsOpen; }
  void OnProjectionProperties();
  void OnLaserAnchorAdjust();
  void OnHelp();
  void OnNextSquadShooter();
  void OnEscape();
  void OnBackspace();
  // Commands 32798 and 33013 (frame_exposure.cpp): while the unit is open the exposure dialog; on
  // OK "CameraGain" takes its gain, "CameraExposure" and "CameraExposure2" its exposure; then the
  // target runs again (a running target or mode 5) or is selected again.
  void OnImagerExposure();
  // The side panel opened a section (its index and id); only while the frame is visible is it
  // stored, refreshed and, when the user opened it (not the program, byProgram), remembered.
  void OnSidePanelSectionExpanded(int index, int sectionId, bool byProgram);
  // The projector window shows the targets (the arcade options, a game target, no unit).
  bool UsesProjectorTargets();
  bool AllFlightsEnded();
  // The course designer's test launch of one trap or a pair (delay in seconds before the second):
  // 0, or the engine's error.
  int TestLaunch(int trapA, int trapB, GameRule* gameA, GameRule* gameB, int flags, double delaySeconds);
  // The course designer's side bar form: the pair launched from its definitions (an engine error
  // in a box named "TestLaunch" and returned), then TestLaunch with the traps' numbers.
  int TestLaunchPair(const TrapDefinition* first, const LaunchRecord* firstLaunch, int trapA,
                     const TrapDefinition* second, const LaunchRecord* secondLaunch, int trapB, double delaySeconds);
  // The arcade game exists: the projector options ask for it no more.
  void NoteArcadeGameMade() { m_arcadeGameMade = true; }
  bool ArcadeGameMade() const { return m_arcadeGameMade; }

 private:
  void ShowSimulatorClosed();

  FrameForSettings& m_frame;
  CAppData& m_app;
  FrameSettingsPort& m_port;
  ExposurePort& m_exposure;
  FramePanesPort& m_panes;
  bool m_arcadeGameMade = false;
  bool m_projectorOptionsOpen = false;
};
