// The main frame's settings, view and tool commands and the operations other windows call: the
// side panel's notification, the projector-target test, the course designer's test launch.
#include "app/frame_settings.h"

#include <cmath>

#include "app/frame_core.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/app_platform.h"
#include "sessions/active_squad.h"
#include "sessions/shooting_session.h"

namespace {

constexpr int kSettingsFlightPathMode = 6;
constexpr double kSettingsFlightCameraSpeed = 0.98;
constexpr int kSettingsProjectionOptionsButton = 1784;
constexpr unsigned kSettingsProjectorTargetMask = 0x1C;

}  // namespace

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

bool ProjectorTargetsInUse(const ProjectorTargetsInput& in) {
  if (!in.windowExists || !in.windowVisible) return false;
  if (!in.simulatorOpen) return true;
  const unsigned bits = in.arcadeOptions & kSettingsProjectorTargetMask;
  if (bits == 0x0C || in.gameTargetCurrent) return true;
  return bits == 0x10 && in.targetSource != 1;
}

int TestLaunchKind(int trapA, int trapB, double delaySeconds) {
  if (trapA > 0 && trapB > 0) return delaySeconds > 0 ? 3 : 1;
  return 0;
}

unsigned TestLaunchFlags(int kind, bool projector) {
  const unsigned flags = projector ? 0xA00u : 0x200u;
  return kind == 3 ? flags + 1 : flags;
}

int SideBarStateAfterExpand(int sideBarState, int sectionId) {
  return (sideBarState & kSideBarHidden) | (sectionId & ~kSideBarHidden);
}

// ---- FrameCore ------------------------------------------------------------------------------

bool FrameCore::SessionRefusesChange() { return session != nullptr && !session->ConfirmChange(); }

bool FrameCore::PauseTargetCycle() {
  m_system->KillTimer(kCountdownTimer);
  return run.sessionRunning;
}

void FrameCore::ResumeAfterPause(bool wasRunning) {
  if (wasRunning)
    RelaunchCurrentTarget();
  else
    ArmArcadeShooting(2);
}

void FrameCore::ShowSimulatorClosed() {
  ShowMessageBox(RootMessage(kSimulatorClosedMessage, {}), RootMessage(1, {}), msgbox::kIconWarning);
}

void FrameCore::OnViewCamera(FrameSettingsPort::Camera camera) {
  using Camera = FrameSettingsPort::Camera;
  unsigned message = kAboveViewMessage;
  if (camera == Camera::kFront) message = kFrontViewMessage;
  if (camera == Camera::kStand) message = kStandViewMessage;
  panes.SetPaneMessage(kViewModePane, message);
  if (settingsPort) settingsPort->SetViewsCamera(camera);
}

void FrameCore::OnFlightPathView() {
  panes.SetPaneMessage(kViewModePane, kFlightPathViewMessage);
  if (settingsPort == nullptr) return;
  settingsPort->ShowMainViewAlone();
  settingsPort->ShowMainViewFlightPath(kSettingsFlightPathMode);
}

void FrameCore::OnFlightView() {
  if (shotTestMode || settingsPort == nullptr) return;
  if (!m_replay.Replaying()) {
    SetStatusMessage(kFlightViewNoReplayMessage);
    settingsPort->SetMainViewStatusMessage(0);
  }
  settingsPort->ShowMainViewAlone();
  settingsPort->FlyAlongTrap(cycle.trapA, cycle.currentStation, kSettingsFlightCameraSpeed);
}

void FrameCore::OnShowClayPositions() {
  if (!m_views->IsSimulatorOpen()) return;
  // Without a target there is no clay to show: the user is told to choose one.
  if (cycle.trapA <= 0 && cycle.trapB <= 0) {
    m_system->ShowMessageBox(m_system->RootMessage(kNoClayPositionsMessage, {}), m_system->RootMessage(1, {}),
                             msgbox::kOk | msgbox::kIconInformation);
    return;
  }
  PrepareTargets(cycle.trapA, cycle.trapB, 1, 0);
  if (settingsPort) settingsPort->ShowClayPositions(cycle.trapA, cycle.trapB, cycle.currentStation);
}

void FrameCore::OnToggleCaption() {
  if (settingsPort == nullptr) return;
  const int position = settingsPort->CaptionPosition();
  settingsPort->ShowMainViewAlone();
  bool shown = position == 0;
  if (settingsPort->MainViewHasMessage()) {
    // A message over the scene gives way to the caption.
    settingsPort->ClearMainViewMessage();
    shown = true;
  }
  settingsPort->SetCaption(shown);
  Window().CheckCommand(kCaptionCommand, shown);
}

void FrameCore::OnToggleStandWindow() {
  if (settingsPort == nullptr) return;
  const bool show = !settingsPort->IsStandWindowVisible();
  settingsPort->ShowStandWindow(show);
  Window().CheckCommand(kStandWindowCommand, show);
}

void FrameCore::OnToggleFormPane() {
  m_app->ViewState ^= kViewStateFormPane;
  const bool shown = (m_app->ViewState & kViewStateFormPane) != 0;
  if (settingsPort != nullptr) {
    if (shown) {
      ShowMainFormPanel(true);
      const bool exercise = multiShooterTraining || (session != nullptr && cycle.sessionMode == kSessionExercise);
      settingsPort->ShowFormPane(FormPaneContentFor(sessionPanel != nullptr, exercise, shotTestMode), kFormPaneHeight);
    } else {
      settingsPort->HideFormPane();
    }
  }
  Window().CheckCommand(kFormPaneCommand, shown);
  if (settingsPort) settingsPort->LayoutFrame();
}

void FrameCore::OnToggleStatusBar() {
  const bool show =
      settingsPort != nullptr ? !settingsPort->IsStatusBarVisible() : (m_app->ViewState & kViewStateStatusBar) == 0;
  if (settingsPort) settingsPort->ShowStatusBar(show);
  Window().CheckCommand(kStatusBarCommand, show);
  if (settingsPort) settingsPort->LayoutFrame();
  if (show)
    m_app->ViewState |= kViewStateStatusBar;
  else
    m_app->ViewState &= ~kViewStateStatusBar;
}

void FrameCore::OnToggleMessageText() {
  if (settingsPort == nullptr || !(run.sessionRunning || stopMotionShown)) return;
  settingsPort->ToggleViewMessageTexts();
}

void FrameCore::OnDesignerSwapPanes() {
  if (settingsPort == nullptr) return;
  const bool checked = Window().IsCommandChecked(kDesignerPanesCommand);
  if (settingsPort->SwapDesignerPanes(checked)) Window().CheckCommand(kDesignerPanesCommand, !checked);
}

void FrameCore::OnConnectSimulator() {
  StopTarget();
  m_views->OpenSimulator(2);
  simulatorOpen = m_views->IsSimulatorOpen();
  bool usable = false;
  if (simulatorOpen) {
    usable = CheckDevice(0) != 0;
    if (usable) ApplyCommandLine(L"", 1);
  }
  if (settingsPort) {
    settingsPort->EnableCommand(kClayPositionsCommand, usable);
    settingsPort->EnableCommand(kLaserAnchorCommand, usable);
    settingsPort->ShowNoSimulatorIcon(!usable);
  }
  // The link is opened again even when it was open: the status line says how it ended.
  SetStatusMessage(usable ? kSimulatorConnectedMessage : kSimulatorNotConnectedMessage);
  if (usable) ArmArcadeShooting(2);
}

void FrameCore::OnGunMotionSettings() {
  if (!m_views->IsSimulatorOpen()) {
    ShowSimulatorClosed();
    return;
  }
  if (SessionRefusesChange()) return;
  const bool running = PauseTargetCycle();
  const GunMotionSettingsAnswer answer = RunGunMotionSettings(m_app->RovAzovezSensorOrientation);
  if (answer.result == 1) {
    m_gunMotionPart.ChangeSensorOrientation(answer.value);
    m_gunMotionPart.LayoutOrientationButtons();
  }
  ResumeAfterPause(running);
}

GunMotionSettingsAnswer FrameCore::RunGunMotionSettings(int current) {
  // A frame without windows (the native tests) has no dialog to show: Cancel.
  GunMotionSettingsAnswer answer;
  answer.value = current;
  return answer;
}

void FrameCore::OnRemoteDisplay() {
  if (settingsPort == nullptr) return;
  const RemoteDisplayAnswer answer = settingsPort->RunRemoteDisplay(m_app->NetworkMode, m_app->NetworkChannel);
  if (answer.result != 1) return;
  m_app->NetworkMode = answer.mode;
  m_app->NetworkChannel = answer.channel;
  settingsPort->WriteSettings();
}

void FrameCore::OnSkeetOptions() {
  if (settingsPort == nullptr) return;
  const SkeetOptionsAnswer answer = settingsPort->RunSkeetOptions(m_app->BlinkTime);
  if (answer.result == 1) m_app->BlinkTime = answer.blinkTime;  // written at shutdown
}

void FrameCore::OnToggleAutoRelease() {
  if (SessionRefusesChange()) return;
  const bool running = PauseTargetCycle();
  m_app->AutoReleaseInterval = -m_app->AutoReleaseInterval;
  ResumeAfterPause(running);
}

bool FrameCore::UsesProjectorTargets() {
  ProjectorTargetsInput in;
  in.windowExists = HasProjectorWindow();
  in.windowVisible = in.windowExists && projectorWindowPort->IsVisible();
  in.simulatorOpen = m_views->IsSimulatorOpen();
  in.arcadeOptions = m_app->ArcadeOptions;
  in.gameTargetCurrent = cycle.gameTargetA != nullptr || cycle.gameTargetB != nullptr;
  in.targetSource = targetSource;
  return ProjectorTargetsInUse(in);
}

void FrameCore::OnProjectorOptions(int page) {
  if (m_projectorOptionsOpen) return;
  m_projectorOptionsOpen = true;
  const unsigned keptArcade = m_app->ArcadeOptions;
  if (session != nullptr && run.sessionRunning) FinishSession(false);
  StopTarget();
  m_system->KillTimer(kProjectorIdleTimer);
  SetShooter(currentUser, currentGun, 1);
  const double eye = currentUser ? currentUser->eyeHeight : 0.0;
  m_views->SetEnvironment(FrameViewsPort::kSimulatorView, currentGun, eye);
  if (HasProjectorWindow() && projectorWindowPort->IsVisible()) {
    if (settingsPort) settingsPort->ResetProjectorForOptions();
  } else {
    ShowProjectorWindow(true, false);
  }
  m_app->ArcadeOptions = 0;  // no arcade target flies while the dialog is up
  const ProjectorOptionsAnswer answer =
      settingsPort ? settingsPort->RunProjectorOptions(page) : ProjectorOptionsAnswer{};
  if (answer.result == 1) {
    const bool check = UsesProjectorTargets() && (m_app->ProjDisplayOptions & kProjectorTargetsOption) != 0;
    if (settingsPort) settingsPort->SetProjectorTargetsBox(check);
  } else {
    m_app->ArcadeOptions = keptArcade;
  }
  if (HasProjectorWindow()) RefreshProjectorTargets();
  if ((m_app->ArcadeOptions & 1u) != 0) {
    if (!arcadeGameMade && settingsPort) {
      settingsPort->MakeArcadeGame();
      arcadeGameMade = true;
    }
    ArmArcadeShooting(2);
  }
  m_views->SetEnvironment(FrameViewsPort::kSimulatorView, currentGun, eye);
  if (HasProjectorWindow() && m_app->ProjectionRestartInterval > 0)
    m_system->SetTimer(kProjectorIdleTimer, static_cast<unsigned>(m_app->ProjectionRestartInterval) * 1000u);
  m_projectorOptionsOpen = false;
  // What waited for the dialog to close (a configuration confirmed from its calibration).
  if (settingsPort) settingsPort->ProjectorOptionsClosed();
}

void FrameCore::OnProjectionProperties() {
  if (SessionRefusesChange()) return;
  m_system->KillTimer(kCountdownTimer);
  resumeCycle = run.sessionRunning;
  run.sessionRunning = false;
  const int result = settingsPort ? settingsPort->RunProjectionProperties() : 2;
  if (result == kSettingsProjectionOptionsButton)
    OnProjectorOptions(0);
  else
    ResumeTargetCycle();
}

void FrameCore::OnLaserAnchorAdjust() {
  if (!m_views->IsSimulatorOpen() || settingsPort == nullptr) return;
  settingsPort->RunLaserAnchor();
}

void FrameCore::OnHelp() {
  const bool targetView = settingsPort != nullptr && settingsPort->IsTargetViewVisible();
  Window().ShowHelpPage(FrameHelpPage(targetView, shotTestMode));
}

void FrameCore::OnNextSquadShooter() {
  if (cycle.sessionMode != kSessionSquad || !activeSquad) return;
  if (activeSquad->Advance(cycle.roundOrder) == kSquadAllRoundsDone)
    FinishSession(true);
  else
    RunTarget(0);
}

void FrameCore::OnEscape() {
  if ((m_app->ArcadeOptions & 1u) != 0 && settingsPort != nullptr) settingsPort->RestartArcadeGame();
}

void FrameCore::OnBackspace() {
  if (settingsPort == nullptr || settingsPort->BackspaceInFocusedEdit()) return;
  settingsPort->ToggleProjectorViewOption();
}

void FrameCore::OnSidePanelSectionExpanded(int index, int sectionId) {
  if (!Window().IsFrameVisible()) return;
  m_app->SideBarState = SideBarStateAfterExpand(m_app->SideBarState, sectionId);
  if (settingsPort == nullptr) return;
  if (index == 1) settingsPort->RefreshTargetTools();
  if (index == 2) settingsPort->RefreshCoaching();
}

bool FrameCore::AllFlightsEnded() const {
  return cycle.flightsLaunched > 0 && run.flightsEnded >= cycle.flightsLaunched;
}

int FrameCore::TestLaunch(int trapA, int trapB, GameRule* gameA, GameRule* gameB, int /*flags*/, double delaySeconds) {
  const bool projector = HasProjectorWindow() && (UsesProjectorTargets() || !m_views->IsSimulatorOpen());
  cycle.gameTargetA = gameA;
  cycle.gameTargetB = gameB;
  cycle.trapA = trapA;
  cycle.trapB = trapB;
  const int kind = TestLaunchKind(trapA, trapB, delaySeconds);
  if (settingsPort) settingsPort->PrepareProjectorLaunch(trapA, trapB, kind, projector);
  const int error = m_engine->SimPlay(trapA, trapB, TestLaunchFlags(kind, projector), 1, 0x3F, 1.0, 20);
  if (projector && settingsPort) settingsPort->LaunchOnProjector(trapA, trapB, kind);
  if (error != 0) return error;
  const int launched = m_engine->SimLaunch();
  if (launched != 0) return launched;
  run.flightsEnded = 0;
  cycle.flightsLaunched = kind == 1 ? 2 : 1;
  if (kind == 3) m_system->SetTimer(kSecondClayTimer, static_cast<unsigned>(std::lround(delaySeconds * 1000.0)));
  return 0;
}

int FrameCore::TestLaunchPair(const TrapDefinition* first, const LaunchRecord* firstLaunch, int trapA,
                              const TrapDefinition* second, const LaunchRecord* secondLaunch, int trapB,
                              double delaySeconds) {
  if (settingsPort != nullptr) {
    const int error = settingsPort->LaunchTrapPair(first, firstLaunch, second, secondLaunch);
    if (error != 0) {
      m_system->ReportEngineError(error, L"TestLaunch");
      return error;
    }
  }
  return TestLaunch(trapA, trapB, nullptr, nullptr, 0, delaySeconds);
}

bool FrameCore::RunSettingsCommand(unsigned id) {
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
      Window().ShowHelpPage(L"index");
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
      m_walk.OnWalkCommand();
      return true;
    default:
      return false;
  }
}
