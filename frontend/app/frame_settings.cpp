// The main frame's settings, view and tool commands and the operations other windows call: the
// side panel's notification, the projector-target test, the course designer's test launch.
#include "app/frame_settings.h"

#include <cmath>

#include "app/frame_gun_motion.h"
#include "app/frame_projector.h"
#include "app/frame_session.h"
#include "app/frame_window_ops.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/app_platform.h"
#include "sessions/active_squad.h"
#include "sessions/shooting_session.h"

namespace {

constexpr int kSettingsFlightPathMode = 6;
constexpr double kSettingsFlightCameraSpeed = 0.98;
constexpr int kSettingsProjectionOptionsButton = 1784;
// Bits 2, 3 and 4 of the arcade options, read together as one value: ProjectorTargetsInUse
// compares the masked result with 0x0C and 0x10, so all three bits set (0x1C) match neither.
constexpr unsigned kSettingsProjectorTargetMask = 0x1C;

}  // namespace

// The order of the tests is the priority: a session's panel covers the exercise form even when
// both apply, and the main form is what remains when nothing else does.
FormPaneContent FormPaneContentFor(bool sessionPanel, bool exerciseActive, bool shotTestMode) {
  if (sessionPanel) return FormPaneContent::kSessionPanel;
  if (exerciseActive) return FormPaneContent::kExerciseForm;
  if (shotTestMode) return FormPaneContent::kTestPlateForm;
  return FormPaneContent::kMainForm;
}

const wchar_t* FrameHelpPage(bool targetViewVisible, bool shotTestMode) {
  if (targetViewVisible) return L"Target";
  return shotTestMode ? L"advancedguide" : L"guide";
}

// A hidden or missing window ends the question at once, and a shown one without an open unit
// always counts. With a unit the options decide: 0x0D is masked to 0x0C and gives true, 0x10 gives
// true, 0x1C gives true only while a game target is current.
bool ProjectorTargetsInUse(const ProjectorTargetsInput& in) {
  if (!in.windowExists || !in.windowVisible) return false;
  if (!in.simulatorOpen) return true;
  const unsigned bits = in.arcadeOptions & kSettingsProjectorTargetMask;
  if (bits == 0x0C || in.gameTargetCurrent) return true;
  return bits == 0x10;
}

// Both traps must be above 0 to make a pair; otherwise the delay is not looked at. Traps 2 and 5
// with 1.5 seconds give 3, with 0 or a negative delay 1, and trap 2 alone gives 0.
int TestLaunchKind(int trapA, int trapB, double delaySeconds) {
  if (trapA > 0 && trapB > 0) return delaySeconds > 0 ? 3 : 1;
  return 0;
}

// Bit 0 is clear in both base values, so adding 1 sets it and changes nothing else: kind 3 gives
// 0xA01 with the projector and 0x201 without.
unsigned TestLaunchFlags(int kind, bool projector) {
  const unsigned flags = projector ? 0xA00u : 0x200u;
  return kind == 3 ? flags + 1 : flags;
}

// State 3 gives both parts and a height of 92; state 2 gives the status bar alone and leaves the
// height 0.
ViewStateLayout ViewStateEffects(unsigned viewState) {
  ViewStateLayout v;
  v.formPane = (viewState & 1u) != 0;
  v.statusBar = (viewState & 2u) != 0;
  v.formPaneHeight = v.formPane ? kFormPaneHeight : 0;
  return v;
}

// The hidden bit is taken off before the id is used, so a hidden panel still knows its section:
// 0x8003 gives a panel not shown, with section 4 in place of 3. The stored value itself is not
// changed.
SideBarLayout SideBarStateEffects(int sideBarState) {
  SideBarLayout s;
  s.panelShown = (sideBarState & kSideBarHidden) == 0;
  s.expandedSection = sideBarState & ~kSideBarHidden;
  if (s.expandedSection == 3) s.expandedSection = 4;
  return s;
}

// The id is masked as well, so that an opened section can never hide the panel. State 0x8002 and
// section 4 give 0x8004.
int SideBarStateAfterExpand(int sideBarState, int sectionId) {
  return (sideBarState & kSideBarHidden) | (sectionId & ~kSideBarHidden);
}

// ---- FrameSettings ---------------------------------------------------------------------------

void FrameSettings::ShowSimulatorClosed() {
  m_frame.ShowMessageBox(m_frame.RootMessage(kSimulatorClosedMessage, {}), m_frame.RootMessage(1, {}),
                         msgbox::kIconWarning);
}

void FrameSettings::OnViewCamera(FrameSettingsPort::Camera camera) {
  using Camera = FrameSettingsPort::Camera;
  unsigned message = kAboveViewMessage;
  if (camera == Camera::kFront) message = kFrontViewMessage;
  if (camera == Camera::kStand) message = kStandViewMessage;
  m_panes.SetPaneMessage(kViewModePane, message);
  m_port.SetViewsCamera(camera);
}

void FrameSettings::OnFlightPathView() {
  m_panes.SetPaneMessage(kViewModePane, kFlightPathViewMessage);
  m_port.ShowMainViewAlone();
  m_port.ShowMainViewFlightPath(kSettingsFlightPathMode);
}

void FrameSettings::OnFlightView() {
  if (m_frame.ShotTestMode()) return;
  // A missing replay changes only the messages; the command still goes on to show the main view
  // and fly the camera along trap A.
  if (!m_frame.Replaying()) {
    m_frame.SetStatusMessage(kFlightViewNoReplayMessage);
    m_port.SetMainViewStatusMessage(0);
  }
  m_port.ShowMainViewAlone();
  const TargetCycleState& cycle = m_frame.Cycle();
  m_port.FlyAlongTrap(cycle.trapA, cycle.currentStation, kSettingsFlightCameraSpeed);
}

void FrameSettings::OnShowClayPositions() {
  if (!m_frame.SimulatorIsOpen()) return;
  const TargetCycleState& cycle = m_frame.Cycle();
  // Without a target there is no clay to show: the user is told to choose one.
  if (cycle.trapA <= 0 && cycle.trapB <= 0) {
    CycleSystemPort& system = m_frame.CycleSystem();
    system.ShowMessageBox(system.RootMessage(kNoClayPositionsMessage, {}), system.RootMessage(1, {}),
                          msgbox::kOk | msgbox::kIconInformation);
    return;
  }
  // The targets are prepared first because the clays' check points are worked out from the
  // prepared traps.
  m_frame.PrepareTargets(cycle.trapA, cycle.trapB, 1, 0);
  m_port.ShowClayPositions(cycle.trapA, cycle.trapB, cycle.currentStation);
}

void FrameSettings::OnToggleCaption() {
  const int position = m_port.CaptionPosition();
  m_port.ShowMainViewAlone();
  // Only a fully hidden caption is brought up; one still sliding, at 40 for example, counts as
  // shown and is hidden. A message in the main view overrides this below.
  bool shown = position == 0;
  if (m_port.MainViewHasMessage()) {
    // A message over the scene gives way to the caption.
    m_port.ClearMainViewMessage();
    shown = true;
  }
  m_port.SetCaption(shown);
  m_frame.CheckCommand(kCaptionCommand, shown);
}

void FrameSettings::OnToggleStandWindow() {
  const bool show = !m_port.IsStandWindowVisible();
  m_port.ShowStandWindow(show);
  m_frame.CheckCommand(kStandWindowCommand, show);
}

// The stored bit is flipped first and everything after follows its new value: ViewState 2 becomes
// 3 and opens the pane, 3 becomes 2 and hides it.
void FrameSettings::OnToggleFormPane() {
  m_app.ViewState ^= kViewStateFormPane;
  const bool shown = (m_app.ViewState & kViewStateFormPane) != 0;
  if (shown) {
    m_frame.ShowMainFormPanel(true);
    // The session mode counts only while a session is current, but a loaded multi-shooter training
    // asks for the exercise form without one.
    const bool exercise = m_frame.MultiShooterTraining() ||
                          (m_frame.Session() != nullptr && m_frame.Cycle().sessionMode == kSessionExercise);
    m_port.ShowFormPane(FormPaneContentFor(m_frame.SessionPanelShown(), exercise, m_frame.ShotTestMode()),
                        kFormPaneHeight);
  } else {
    m_port.HideFormPane();
  }
  m_frame.CheckCommand(kFormPaneCommand, shown);
  m_port.LayoutFrame();
}

// Here the bar's real visibility decides and ViewState is set to match, so a stored bit that
// disagreed with the window is put right by the next toggle.
void FrameSettings::OnToggleStatusBar() {
  const bool show = !m_port.IsStatusBarVisible();
  m_port.ShowStatusBar(show);
  m_frame.CheckCommand(kStatusBarCommand, show);
  m_port.LayoutFrame();
  if (show)
    m_app.ViewState |= kViewStateStatusBar;
  else
    m_app.ViewState &= ~kViewStateStatusBar;
}

void FrameSettings::OnToggleMessageText() {
  if (!(m_frame.RunState().SessionRunning() || m_frame.StopMotionShown())) return;
  m_port.ToggleViewMessageTexts();
}

void FrameSettings::OnDesignerSwapPanes() {
  // The check mark is the only record of which pane is shown. It picks the pane to show next and
  // flips only when the swap took place, so without the design view it stays as it was.
  const bool checked = m_frame.IsCommandChecked(kDesignerPanesCommand);
  if (m_port.SwapDesignerPanes(checked)) m_frame.CheckCommand(kDesignerPanesCommand, !checked);
}

void FrameSettings::OnConnectSimulator() {
  m_frame.StopTarget();
  // An opened link is not enough: the device check must also answer other than 0. Until both hold,
  // the clay positions and laser anchor commands stay disabled and the icon is shown.
  bool usable = false;
  if (m_frame.OpenSimulatorAgain()) {
    usable = m_frame.CheckDevice(0) != 0;
    if (usable) m_frame.ApplyCommandLine(L"", 1);
  }
  m_port.EnableCommand(kClayPositionsCommand, usable);
  m_port.EnableCommand(kLaserAnchorCommand, usable);
  m_port.ShowNoSimulatorIcon(!usable);
  // The link is opened again even when it was open: the status line says how it ended.
  m_frame.SetStatusMessage(usable ? kSimulatorConnectedMessage : kSimulatorNotConnectedMessage);
  if (usable) m_frame.ArmArcadeShooting(2);
}

void FrameSettings::OnGunMotionSettings() {
  if (!m_frame.SimulatorIsOpen()) {
    ShowSimulatorClosed();
    return;
  }
  // Both refusals come before the pause, so that an early return cannot leave the target cycle
  // paused. After the pause, OK and Cancel both reach the resume.
  if (m_frame.SessionRefusesChange()) return;
  m_frame.PauseTargetCycle();
  const GunMotionSettingsAnswer answer = m_frame.RunGunMotionSettings(m_app.RovAzovezSensorOrientation);
  if (answer.result == 1) {
    m_frame.GunMotion().ChangeSensorOrientation(answer.value);
    m_frame.GunMotion().LayoutOrientationButtons();
  }
  m_frame.ResumeTargetCycle();
}

void FrameSettings::OnRemoteDisplay() {
  const RemoteDisplayAnswer answer = m_port.RunRemoteDisplay(m_app.NetworkMode, m_app.NetworkChannel);
  if (answer.result != 1) return;
  m_app.NetworkMode = answer.mode;
  m_app.NetworkChannel = answer.channel;
  m_port.WriteSettings();
}

void FrameSettings::OnSkeetOptions() {
  const SkeetOptionsAnswer answer = m_port.RunSkeetOptions(m_app.BlinkTime);
  if (answer.result == 1) m_app.BlinkTime = answer.blinkTime;  // written at shutdown
}

void FrameSettings::OnToggleAutoRelease() {
  if (m_frame.SessionRefusesChange()) return;
  m_frame.PauseTargetCycle();
  // The sign is the switch and the size of the interval survives it: 5 becomes -5, and the next
  // call brings back 5; 0 stays 0. The change is made between pause and resume, so the cycle goes
  // on with the new value.
  m_app.AutoReleaseInterval = -m_app.AutoReleaseInterval;
  m_frame.ResumeTargetCycle();
}

bool FrameSettings::UsesProjectorTargets() {
  ProjectorWindowPort* window = m_frame.ProjectorWindow();
  const TargetCycleState& cycle = m_frame.Cycle();
  ProjectorTargetsInput in;
  in.windowExists = window != nullptr;
  in.windowVisible = window != nullptr && window->IsVisible();
  in.simulatorOpen = m_frame.SimulatorIsOpen();
  in.arcadeOptions = m_app.ArcadeOptions;
  in.gameTargetCurrent = cycle.gameTargetA != nullptr || cycle.gameTargetB != nullptr;
  return ProjectorTargetsInUse(in);
}

// Brings shooting to rest, runs the dialog, then sets things going again. A running session is
// finished, the target stopped and the idle timer killed before the dialog; afterwards the targets
// are refreshed, the arcade game armed if chosen, and the timer set anew. Each step after the
// dialog runs on Cancel too, with the old arcade options back in place.
void FrameSettings::OnProjectorOptions(int page) {
  if (m_projectorOptionsOpen) return;
  m_projectorOptionsOpen = true;
  CycleSystemPort& system = m_frame.CycleSystem();
  const unsigned keptArcade = m_app.ArcadeOptions;
  if (m_frame.Session() != nullptr && m_frame.RunState().SessionRunning()) m_frame.FinishSession(false);
  m_frame.StopTarget();
  system.KillTimer(kProjectorIdleTimer);
  CUserDetails* user = m_frame.CurrentUser();
  m_frame.SetShooter(user, m_frame.CurrentGun(), 1);
  const double eye = user ? user->eyeHeight : 0.0;
  m_frame.SetSimulatorEnvironment(m_frame.CurrentGun(), eye);
  ProjectorWindowPort* window = m_frame.ProjectorWindow();
  if (window != nullptr && window->IsVisible())
    m_port.ResetProjectorForOptions();
  else
    m_frame.ShowProjectorWindow(true, false);
  m_app.ArcadeOptions = 0;  // no arcade target flies while the dialog is up
  // The dialog shows and keeps the arcade options as they were.
  const ProjectorOptionsAnswer answer = m_port.RunProjectorOptions(page, keptArcade);
  if (answer.result == 1) {
    // Stored before the box is worked out, because UsesProjectorTargets reads these options from
    // the settings, where they are 0 until now.
    m_app.ArcadeOptions = answer.arcadeOptions;
    const bool check = UsesProjectorTargets() && (m_app.ProjDisplayOptions & kProjectorTargetsOption) != 0;
    m_port.SetProjectorTargetsBox(check);
  } else {
    m_app.ArcadeOptions = keptArcade;
  }
  // The window is asked for again: the pointer taken earlier may be null although
  // ShowProjectorWindow has been called since.
  if (m_frame.ProjectorWindow() != nullptr) m_frame.RefreshProjectorTargets();
  if ((m_app.ArcadeOptions & 1u) != 0) {
    if (!m_arcadeGameMade) {
      m_port.MakeArcadeGame();
      m_arcadeGameMade = true;
    }
    m_frame.ArmArcadeShooting(2);
  }
  m_frame.SetSimulatorEnvironment(m_frame.CurrentGun(), eye);
  // The interval is in seconds and the timer in milliseconds: 30 becomes 30000. An interval of 0
  // or below leaves the idle timer off.
  if (m_frame.ProjectorWindow() != nullptr && m_app.ProjectionRestartInterval > 0)
    system.SetTimer(kProjectorIdleTimer, static_cast<unsigned>(m_app.ProjectionRestartInterval) * 1000u);
  // Cleared before the port is told, so that what is applied there may open the projector options
  // again instead of being turned away by the guard.
  m_projectorOptionsOpen = false;
  // What waited for the dialog to close (a configuration confirmed from its calibration).
  m_port.ProjectorOptionsClosed();
}

void FrameSettings::OnProjectionProperties() {
  if (m_frame.SessionRefusesChange()) return;
  m_frame.PauseTargetCycle();
  const int result = m_port.RunProjectionProperties();
  // The way to the projector options does not resume the cycle, since that command finishes a
  // running session and stops the target itself.
  if (result == kSettingsProjectionOptionsButton)
    OnProjectorOptions(0);
  else
    m_frame.ResumeTargetCycle();
}

void FrameSettings::OnLaserAnchorAdjust() {
  if (!m_frame.SimulatorIsOpen()) return;
  m_port.RunLaserAnchor();
}

void FrameSettings::OnHelp() {
  m_frame.ShowHelpPage(FrameHelpPage(m_port.IsTargetViewVisible(), m_frame.ShotTestMode()));
}

// Advance moves the squad on and so is called once per command. Its answer decides between
// finishing the session, when all rounds are done, and running the next target.
void FrameSettings::OnNextSquadShooter() {
  CActiveSquad* squad = m_frame.ActiveSquad();
  if (m_frame.Cycle().sessionMode != kSessionSquad || squad == nullptr) return;
  if (squad->Advance(m_frame.Cycle().roundOrder) == kSquadAllRoundsDone)
    m_frame.FinishSession(true);
  else
    m_frame.RunTarget(0);
}

void FrameSettings::OnEscape() {
  // While the projector options dialog is up the arcade options are 0, so the key does not restart
  // the game then.
  if ((m_app.ArcadeOptions & 1u) != 0) m_port.RestartArcadeGame();
}

void FrameSettings::OnBackspace() {
  // A focused edit field takes the key first; otherwise deleting a character would also switch the
  // projector's view.
  if (m_port.BackspaceInFocusedEdit()) return;
  m_port.ToggleProjectorViewOption();
}

// The section's id is what gets stored, while its index picks the form to refresh. A section
// opened by the program still changes SideBarState but is not remembered as the user's choice.
void FrameSettings::OnSidePanelSectionExpanded(int index, int sectionId, bool byProgram) {
  if (!m_frame.IsFrameVisible()) return;
  if (!byProgram) m_frame.RememberExpandedSection(sectionId);
  m_app.SideBarState = SideBarStateAfterExpand(m_app.SideBarState, sectionId);
  if (index == 1) m_port.RefreshTargetTools();
  if (index == 2) m_port.RefreshCoaching();
}

bool FrameSettings::AllFlightsEnded() {
  const int launched = m_frame.Cycle().flightsLaunched;
  // Without the test for a launch, 0 flights ended of 0 launched would count as finished. With a
  // pair in the air, 1 ended of 2 is not enough.
  return launched > 0 && m_frame.RunState().FlightsEnded() >= launched;
}

int FrameSettings::TestLaunch(int trapA, int trapB, GameRule* gameA, GameRule* gameB, int /*flags*/,
                              double delaySeconds) {
  // With no unit open the window need only exist, shown or not; with one, the projector takes part
  // only when it is showing the targets.
  const bool projector = m_frame.ProjectorWindow() != nullptr && (UsesProjectorTargets() || !m_frame.SimulatorIsOpen());
  TargetCycleState& cycle = m_frame.Cycle();
  cycle.gameTargetA = gameA;
  cycle.gameTargetB = gameB;
  cycle.trapA = trapA;
  cycle.trapB = trapB;
  const int kind = TestLaunchKind(trapA, trapB, delaySeconds);
  m_port.PrepareProjectorLaunch(trapA, trapB, kind, projector);
  CycleEnginePort& engine = m_frame.CycleEngine();
  const int error = engine.SimPlay(trapA, trapB, TestLaunchFlags(kind, projector), 1, 0x3F, 1.0, 20);
  if (projector) m_port.LaunchOnProjector(trapA, trapB, kind);
  // The play's error is looked at only after the projector's launch. On an error from the play or
  // from SimLaunch, the count of ended flights, the number launched and the timer are left
  // untouched.
  if (error != 0) return error;
  const int launched = engine.SimLaunch();
  if (launched != 0) return launched;
  {
    // The ended flights are forgotten under the shot lock, which is passed along to show that it
    // is held. The inner block releases it before the timer is set.
    const ShotLockHeld lock = m_frame.RunState().LockShots();
    m_frame.TargetCyclePart().ForgetFlightsEnded(lock);
  }
  // AllFlightsEnded measures against this number. A pair at once counts 2; a delayed pair counts 1
  // here, because its second clay is still waiting for the timer.
  cycle.flightsLaunched = kind == 1 ? 2 : 1;
  if (kind == 3)
    m_frame.CycleSystem().SetTimer(kSecondClayTimer, static_cast<unsigned>(std::lround(delaySeconds * 1000.0)));
  return 0;
}

int FrameSettings::TestLaunchPair(const TrapDefinition* first, const LaunchRecord* firstLaunch, int trapA,
                                  const TrapDefinition* second, const LaunchRecord* secondLaunch, int trapB,
                                  double delaySeconds) {
  // The definitions must reach the unit before TestLaunch plays the traps by number. A failure
  // here is shown in a box, while an error from TestLaunch is only returned. The null game rules
  // passed on clear any game target left in the cycle.
  const int error = m_port.LaunchTrapPair(first, firstLaunch, second, secondLaunch);
  if (error != 0) {
    m_frame.CycleSystem().ReportEngineError(error, L"TestLaunch");
    return error;
  }
  return TestLaunch(trapA, trapB, nullptr, nullptr, 0, delaySeconds);
}

// True means that the id belongs to these commands, not that anything changed: a command that was
// refused or had nothing to do also returns true.
bool FrameSettings::RunCommand(unsigned id) {
  using Camera = FrameSettingsPort::Camera;
  switch (id) {
    case 32785:
      OnViewCamera(Camera::kFront);
      return true;
    case 32787:
      OnViewCamera(Camera::kStand);
      return true;
    case 32824:
      OnViewCamera(Camera::kAbove);
      return true;
    case 32788:
      OnFlightPathView();
      return true;
    case 32789:
      OnFlightView();
      return true;
    case kClayPositionsCommand:
      OnShowClayPositions();
      return true;
    case kCaptionCommand:
      OnToggleCaption();
      return true;
    case kStandWindowCommand:
      OnToggleStandWindow();
      return true;
    case kFormPaneCommand:
      OnToggleFormPane();
      return true;
    case kStatusBarCommand:
      OnToggleStatusBar();
      return true;
    case 33007:
      OnToggleMessageText();
      return true;
    case kDesignerPanesCommand:
      OnDesignerSwapPanes();
      return true;
    case 32797:
      OnConnectSimulator();
      return true;
    case 32798:
    case 33013:
      OnImagerExposure();
      return true;
    case 33000:
      OnGunMotionSettings();
      return true;
    case 33003:  // nothing to do: the running system has no fixed camera to set up
      return true;
    case 32948:
      OnRemoteDisplay();
      return true;
    case 33009:
      OnSkeetOptions();
      return true;
    case 32982:
      OnToggleAutoRelease();
      return true;
    case 32950:
      OnProjectorOptions(1);
      return true;
    case kLaserAnchorCommand:
      OnLaserAnchorAdjust();
      return true;
    case 57669:
      OnHelp();
      return true;
    case 32804:
      m_frame.ShowHelpPage(L"index");
      return true;
    case 32905:
      OnNextSquadShooter();
      return true;
    case 32984:
      OnEscape();
      return true;
    case 33015:
      OnBackspace();
      return true;
    case kWalkCommand:
      m_frame.OnWalkCommand();
      return true;
    default:
      return false;
  }
}
