// Session control of the main frame and its shoot commands.
#include "app/frame_session.h"
#include "app/course_walk_port.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "app/frame_core.h"
#include "app/frame_session_rifle.h"
#include "app/frame_session_squad.h"
#include "app/frame_training.h"
#include "data/target_round.h"
#include "data/user_access_file.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/number_text.h"
#include "sessions/active_squad.h"
#include "sessions/competition.h"
#include "sessions/competition_session.h"
#include "sessions/layout_sessions.h"
#include "sessions/shooting_session.h"
#include "sessions/squad_session.h"

namespace {

std::atomic<unsigned char> g_sessionActive{0};

constexpr unsigned kGreyLamps = 0xC0C0C0;
constexpr int kSidePanelSplit = 260;
constexpr unsigned kProjectorPanelOnly = 0x40;  // "ProjDisplayOptions": the side panel stays as it is
constexpr unsigned kScoreCardButtons = 0xD000;  // Print, Save PDF and Upload
constexpr int kLayoutDuckPond = 0x2000;
constexpr int kRifleTargetKind = 1000;

enum SessionCommandId : unsigned {
  kCommandShootTarget = 32775,
  kCommandShootLayout = 32776,
  kCommandShootFromTarget = 32852,
  kCommandShootSquad = 32898,
  kCommandOpenCompetition = 32917,
  kCommandRifleTarget = 32999,
};

enum ScoreCardListing : int { kCardOneTarget = 1, kCardRound = 2, kCardTrainingPlan = 3 };

}  // namespace

// ---- factory, flag, command lists ---------------------------------------------------------

SessionKind SessionKindFor(int type, int layoutFlags) {
  switch (type) {
    case kSessionCompleteLayout:
      return (layoutFlags & kPlinkingLayoutFlags) != 0 ? SessionKind::kPlinking : SessionKind::kCompleteLayout;
    case kSessionExercise:
      return SessionKind::kExercise;
    case kSessionSquad:
      return SessionKind::kSquad;
    default:
      return SessionKind::kSingleTarget;
  }
}

FrameSessionMakers::FrameSessionMakers() {
  m_makers[SessionKind::kSingleTarget] = [] { return std::make_unique<CSingleTargetShootingSession>(); };
  m_makers[SessionKind::kCompleteLayout] = [] { return std::make_unique<CCompleteLayoutShootingSession>(); };
}

void FrameSessionMakers::SetMaker(SessionKind kind, Maker maker) {
  if (maker)
    m_makers[kind] = std::move(maker);
  else
    m_makers.erase(kind);
}

bool FrameSessionMakers::HasMaker(SessionKind kind) const { return m_makers.count(kind) != 0; }

std::unique_ptr<CShootingSession> FrameSessionMakers::Make(SessionKind kind) const {
  const auto maker = m_makers.find(kind);
  return maker != m_makers.end() ? maker->second() : nullptr;
}

UserAccessGate::UserAccessGate(CAppData& app, std::function<ProjectorMessageTarget*()> projector)
    : m_app(app), m_projector(std::move(projector)) {}
UserAccessGate::~UserAccessGate() = default;

void UserAccessGate::Open(const CUserDetails* user) {
  m_shooter = AccessShooter();
  if (user != nullptr) {
    m_shooter.userId = user->UserID;
    m_shooter.name = user->name;
  }
  m_access = std::make_unique<UserAccessFile>(m_app, user != nullptr ? &m_shooter : nullptr);
}

UserAccessFile& UserAccessGate::Access() {
  if (!m_access) Open(nullptr);
  return *m_access;
}

bool UserAccessGate::PasswordsRequired() { return Access().IsSecondFlagOn(); }
int UserAccessGate::AskUserPasswordOrSet() {
  return Access().AskUserPasswordOrSet(m_projector ? m_projector() : nullptr);
}

// The charge is the shooter's record's: without a password asked first (charging off, refusal of
// uncovered targets on) nothing has found it yet, and no record reads as covered.
int UserAccessGate::GetCharge(int targets, int clays) {
  if (Access().GetRecordIndex() == 0) Access().LoadCurrentUserLevel();
  return Access().GetCharge(targets, clays);
}

int UserAccessGate::GetCredits() {
  if (Access().GetRecordIndex() == 0) Access().LoadCurrentUserLevel();
  return -Access().GetCredits();
}

bool UserAccessGate::ShootersPay() { return Access().ShootersPay(); }

FrameSessionState::FrameSessionState() = default;
FrameSessionState::~FrameSessionState() = default;

void SetSessionActive(bool active) { g_sessionActive.store(active ? 1 : 0); }
bool IsSessionActive() { return g_sessionActive.load() != 0; }

const std::vector<unsigned>& SessionCommands() {
  static const std::vector<unsigned> ids{32898, 32917, 32896, 32926, 32939, 32775, 32776, 32852, 32888};
  return ids;
}

const std::vector<unsigned>& SquadEndCommands() {
  static const std::vector<unsigned> ids{32855, 32799, 32898, 32917, 32896, 32926, 32939, 32775, 32776, 32852, 32888};
  return ids;
}

// ---- session control ------------------------------------------------------------------------

bool FrameCore::StartSession(int type, int option) {
  SessionWindowPort& port = sessionWindow;
  if (!port.IsSimulatorReady(true)) return run.sessionRunning;
  RelayoutWithSidePanel();
  if (run.sessionRunning) {  // the toggle: stop
    FinishSession(true);
    projectorCycle.OnSessionStopped();
    if (!(m_training.multiShooterTraining && type == kSessionExercise)) EndSessionMode();
    return run.sessionRunning;
  }
  // A restart needs a session, and a type needs its maker: refused, nothing changes.
  const SessionKind kind = SessionKindFor(type, layout.DisciplineFlags());
  if (type == kSessionRestart ? session == nullptr : !CanMakeSession(kind)) return run.sessionRunning;

  targetStarted = false;
  run.sessionRunning = true;
  cycle.sessionMode = type;
  SetSessionActive(true);
  if (cycle.roundOrder == nullptr) cycle.roundOrder = layout.GetSquadOrder(squadOrderNumber);
  if (m_replay.Replaying())
    StopTarget();
  else
    LeaveStopMotion(0);
  cycle.score = cycle.targetsScored = cycle.roundScore = 0;
  if (m_shotGroup.KeepsShotGroups()) m_shotGroup.ClearShooterGroup();
  ShowScoreText();
  UpdateScoreCard();
  port.ReloadShotSound((layout.DisciplineFlags() & kLayoutDuckPond) != 0);
  m_gunMotionPart.ClearGunMotionRecordings();
  projectorCycle.OnSessionStarting();
  port.SimStop(7);
  port.ShowRoomLayoutHint(false);
  // A call into the computer's microphone releases: its meter listens from now on, not armed.
  if (!soundMeter.IsMade() && !m_app.MicrophoneId.IsEmpty())
    soundMeter.Start(m_app.MicrophoneId, m_app.MicrophoneThreshold);
  port.EnableAngleControls(false);

  if (type != kSessionRestart) SetSession(MakeSession(kind).release(), option);
  if (session->Start(this) < 0) {
    // The session has said why; the frame is left stopped and out of session mode.
    StopTarget();
    run.sessionRunning = false;
    targetStarted = false;
    SetSessionActive(false);
    return false;
  }
  run.sessionRunning = true;
  sessionOwesStop = true;
  sessionPanel = session->GetPanelWindow();
  port.SetMainViewStatus(0);
  port.SetStartButtonText(kMessageStopButton);
  if (port.IsGunMotionConnected()) port.ExpandSection(7);
  port.SetCameraToStand();
  port.SetPaneText(12001, kMessageStandView);
  if (session->CountdownTick() >= 1)
    port.StartTimer(kTimerCountdown, 1000);
  else
    RunTarget(0);
  return run.sessionRunning;
}

bool FrameCore::CanMakeSession(SessionKind kind) const {
  if (sessionMakers.HasMaker(kind)) return true;
  // Type 5 makes a squad session once the squad's side was handed to the squad session.
  return kind == SessionKind::kSquad && m_squadSession.Handed() && GetSessionFactory().squad != nullptr;
}

std::unique_ptr<CShootingSession> FrameCore::MakeSession(SessionKind kind) {
  if (sessionMakers.HasMaker(kind)) return sessionMakers.Make(kind);
  if (kind == SessionKind::kSquad && m_squadSession.Handed() && GetSessionFactory().squad)
    return GetSessionFactory().squad(m_squadSession);
  return nullptr;
}

// The engine's thread asks the session about shots under the shot lock: the pointer changes under
// it, and the old session is deleted once no shot can reach it. A session that was not stopped
// is stopped first, as if it ended: what it borrowed (a layout, the tilt, the shooter's gun and
// eye height) comes back whichever way it goes.
void FrameCore::ReplaceSession(CShootingSession* newSession) {
  if (session != nullptr && session != newSession && sessionOwesStop) {
    sessionOwesStop = false;
    session->OnStopped(this);
  }
  CShootingSession* old = nullptr;
  {
    std::lock_guard<std::mutex> lock(run.shotLock);
    if (session != newSession) old = session;
    session = newSession;
  }
  delete old;
}

int FrameCore::SetSession(CShootingSession* newSession, int option) {
  ReplaceSession(newSession);
  RelayoutWithSidePanel();
  if (session == nullptr) return -1;
  session->Attach(this, option);
  sessionOwesStop = true;
  session->NotifyPanel(kPanelSessionAttached, 0);
  sessionPanel = session->GetPanelWindow();
  if (sessionPanel != nullptr && (m_app.ViewState & 1u) != 0) sessionWindow.ShowSessionPanel(sessionPanel);
  customSidebar = session->UsesCustomSidebar();
  return session->OnAttached();
}

void FrameCore::FinishSession(bool stoppedByUser) {
  if (!run.sessionRunning) return;
  ResetAfterSession();
  sessionWindow.SetStartButtonText(kMessageStartButton);
  int flags = stoppedByUser ? kFinishedByUser : 0;
  if (cycle.targetsScored == 0) flags |= kFinishedNothingCounted;
  run.sessionRunning = false;
  cycle.targetKind = 0;
  if (session != nullptr) session->OnFinished(cycle.score, cycle.roundScore, flags);
  if (gunMotion.Exists()) gunMotion.StopRecording();
  soundMeter.Arm(0, 0);
  ArmArcadeShooting(2);
}

void FrameCore::ResetAfterSession() {
  SessionWindowPort& port = sessionWindow;
  if (HasProjectorWindow()) projectorWindowPort.StartTarget();  // its animation stops
  ResetTargetState();
  const int type = cycle.sessionMode;
  if (type == kSessionCompleteLayout) {
    cycle.currentTarget = 0;
    port.SelectTargetListEntry(squadOrderNumber);
    SelectTarget(0, -1);
  }
  if (type == kSessionExercise || type == kSessionSquad) port.SetExerciseButtonText(kMessageExerciseButton);
  if (type != kSessionSquad) {
    port.ShowMainViewOnly();
    port.SetPaneText(12001, kMessageStandView);
    m_views.SetStandView(FrameViewsPort::kMainView);
    port.RefreshViewLayout();
  }
  projectorCycle.OnSessionReset();
  port.SetProgressLamps(kGreyLamps);
}

void FrameCore::ResetTargetState() {
  SessionWindowPort& port = sessionWindow;
  port.SimStop(11);
  if (m_replay.Leave()) {
    ShowMainFormPanel(false);
    port.SetMainViewStatus(0);
    RestorePreviousLayout();
  }
  if (cycle.sessionMode != kSessionCompleteLayout && cycle.sessionMode != kSessionSquad) {
    DeleteSceneObjects();
    ClearViewMessages();
    port.SetPaneText(0, kMessageReady);
    port.SetMainViewStatus(0);
  } else {
    port.ClearViewStatusTexts();
  }
  port.ShowRoomLayoutHint(true);
  targetPending = false;
  targetStarted = false;
}

void FrameCore::EndSessionMode() {
  if ((layout.DisciplineFlags() & kPlinkingLayoutFlags) == 0) ShowMainFormPanel(false);
  sessionPanel = nullptr;
  SetSessionActive(false);
  if (customSidebar != 0) {
    RestoreSidebarSections();
    customSidebar = 0;
  }
  sessionWindow.ResetTitle();
  sessionWindow.SetFrontView();
  if (session != nullptr && sessionOwesStop) {
    sessionOwesStop = false;
    session->OnStopped(this);
  }
  sessionWindow.KillTimer(kTimerRifleTick);
  sessionWindow.EnableCommands(SessionCommands(), true);
}

void FrameCore::EndRunningSession() {
  if (run.sessionRunning) {
    FinishSession(true);
    projectorCycle.OnSessionStopped();
  }
  if (session != nullptr && sessionOwesStop) EndSessionMode();
}

void FrameCore::EndSquad(bool force) {
  if (!force && !(cycle.sessionMode == kSessionSquad && squadInProgress)) return;
  if (activeSquad) activeSquad->ChargeCreditsOnce(m_app, nullptr);
  m_arcade.ShowStatus(CString(), 0x1Au | ((layout.PlayOptions() & 0x10) != 0 ? 0x80u : 0u));
  sessionWindow.ShowPanelNotice(kMessageSquadEnded, kNoticeSquadEnded);
  sessionWindow.EnableCommands(SquadEndCommands(), true);
  squadInProgress = false;
}

void FrameCore::CloseSession() {
  FinishSession(false);
  sessionWindow.HideExerciseForm();
  StopTarget();
  ShowMainFormPanel(false);
  DeleteActiveSquad();
  UpdateScoreCard();
  RelayoutWithSidePanel();
  Training().DeleteTraining();
  // Without a session the simulator's callback must not act as in one.
  SetSessionActive(false);
  ReplaceSession(nullptr);
  RestorePreviousLayout();
  sessionWindow.ResetMainView();
  sessionWindow.SetPaneText(12001, kMessageStandView);
  m_views.SetStandView(FrameViewsPort::kMainView);
  m_views.SetStandView(FrameViewsPort::kSecondView);
  ArmArcadeShooting(2);
}

int FrameCore::OnSessionState(unsigned code) {
  RelayoutWithSidePanel();
  switch (code) {
    case 1:
    case 2:
      if (session != nullptr) session->OnFrameEvent(kFrameEventShowResults, nullptr);
      break;
    case 3:
    case 4:
      m_app.UnifiedView = code == 4 ? 1 : 0;
      sessionWindow.ArrangeViews();
      if (code == 3) {
        if (cycle.shotsFired >= 2) sessionWindow.ShowBothViews();
        if (sessionWindow.IsGunMotionConnected())
          sessionWindow.ShowPanelNotice(kMessageSeparateViews, kNoticeSeparateViews);
      } else {
        sessionWindow.ShowPanelNotice(kMessageUnifiedView, kNoticeUnifiedView);
      }
      break;
    default:
      break;
  }
  return 0;
}

void FrameCore::UpdateScoreCard() {
  if (!sessionWindow.HasScoreCard()) return;
  if (cycle.sessionMode == kSessionSingleTarget && cycle.currentTarget > 0) {
    scoreCardMode = kCardOneTarget;
    sessionWindow.ScoreCardShowTarget(cycle.currentTarget);
    return;
  }
  if (cycle.sessionMode == kSessionExercise && Training().exercise != nullptr) {
    Training().ShowPlanOnScoreCard();
    return;
  }
  scoreCardMode = kCardRound;
  sessionWindow.ScoreCardShowLayout(layout.GetSquadOrder(squadOrderNumber));
}

void FrameCore::ResetScore() {
  cycle.score = 0;
  cycle.targetsScored = 0;
  cycle.roundScore = 0;
  ShowScoreText();
  UpdateScoreCard();
}

void FrameCore::RestoreSidebarSections() {
  SessionWindowPort& port = sessionWindow;
  const int state = port.IsSidePanelHidden() && (m_app.ProjDisplayOptions & kProjectorPanelOnly) != 0 ? kSectionHidden
                                                                                                      : kSectionShown;
  for (const int section : {0, 1, 4, 7}) port.SetSectionState(section, state);
  port.SetSectionButtons(4, kScoreCardButtons);
  if (m_app.ShowCoaching != 0) port.SetSectionState(2, state);
  if (port.HasConfigurationSection()) port.SetSectionState(5, state);
  if (rememberedSection >= 0) {
    port.ExpandSection(rememberedSection);
    rememberedSection = -1;
  }
}

void FrameCore::RestorePreviousLayout() {
  if (!savedLayoutPath.IsEmpty()) {
    const CString path = savedLayoutPath;
    savedLayoutPath.Empty();
    StopTarget();
    currentLayoutPath = path;
    ReloadCurrentLayout(0);
    cycle.roundOrder = nullptr;  // the reloaded layout's orders are new: fetched again when needed
    m_views.LoadWorld(path, 0);
    sessionWindow.ShowRestoredLayout();
    FillStandCombo();
    SelectTarget(savedTarget, -1);
    UpdateScoreCard();
    projectorCycle.OnLayoutRestored();
    m_app.AddRecentLayout(path);
  }
  cycle.sessionMode = kSessionSingleTarget;
  sessionLayout = false;
  sessionWindow.EnableCommands({32789, 32922, 32860}, true);
}

void FrameCore::ArmArcadeShooting(int flags) {
  if ((m_app.ArcadeOptions & 1u) == 0 || !simulatorOpen) return;
  SessionWindowPort& port = sessionWindow;
  const bool twoHeads = m_app.SimulatorHeadCount > 1;
  if (flags & 2) {
    m_views.SetEnvironment(FrameViewsPort::kSimulatorView, currentGun, currentUser ? currentUser->eyeHeight : 0.0);
    port.SimStop(12);
    port.AimHeadLaser(1, twoHeads ? -0.3 : 0.0);
    if (twoHeads) port.AimHeadLaser(2, 0.3);
  }
  if (flags == 1) UpdateAnchorErrors();
  const int mode = (flags & 1) == 0 ? 1 : 0;
  port.ArmShotDetection(1, mode);
  if (twoHeads) port.ArmShotDetection(2, mode);
}

void FrameCore::UpdateAnchorErrors() {
  // A rifle target and a layout without anchor points keep the list as it is.
  if (cycle.targetKind == kRifleTargetKind || layout.GetAnchorPointCount() == 0) return;
  anchorErrors = m_engine.AnchorTraps(cycle.trapA, cycle.trapB, cycle.currentTarget > 0 ? cycle.currentTarget : 1);
}

void FrameCore::ResumeTargetCycle() {
  if (resumeCycle) {
    resumeCycle = false;
    run.sessionRunning = true;
    PrepareTargets(cycle.trapA, cycle.trapB, 1, 0);
    RunTarget(0);
  } else {
    ArmArcadeShooting(2);
  }
}

void FrameCore::RestartProjectorTimeout() {
  if (!sessionWindow.ProjectorWindowExists()) return;
  sessionWindow.KillTimer(kTimerProjectorRestart);
  if (m_app.ProjectionRestartInterval > 0)
    sessionWindow.StartTimer(kTimerProjectorRestart, m_app.ProjectionRestartInterval * 1000);
}

void FrameCore::DeleteActiveSquad() {
  if (!activeSquad) return;
  // Every holder lets go first: the squad shooters window keeps a pointer to it.
  sessionWindow.ClearSquadWindow();
  activeSquad.reset();
  squadInProgress = false;
}

void FrameCore::ShowMainFormPanel(bool force) {
  if (!force && (m_app.ViewState & 1u) == 0) return;
  m_app.ViewState |= 1u;
  m_window.CheckCommand(kFormPaneCommand, true);  // the View menu marks the pane it shows
  sessionWindow.ShowMainFormPanel();
}

void FrameCore::RelayoutWithSidePanel() {
  if ((m_app.ViewState & 1u) != 0) sessionWindow.RelayoutWithSidePanel();
}

ArcadeGame* FrameCore::GetArcadeGame(bool force) {
  return (m_app.ArcadeOptions & 1u) != 0 || force ? arcadeGameDisplay : nullptr;
}

const LayoutTarget* FrameCore::GetStationName() {
  if (const LayoutTarget* walked = m_walk.WalkedRecord()) return walked;
  if (session != nullptr) {
    if (const LayoutTarget* own = session->GetStationName()) return own;
  }
  return layout.GetTarget(cycle.currentTarget > 0 ? cycle.currentTarget : 1);
}

int FrameCore::GetTargetViewAngle() {
  const LayoutTarget* record = layout.GetTarget(cycle.currentTarget > 0 ? cycle.currentTarget : 1);
  return record != nullptr ? static_cast<int>(record->viewAngle) : 0;
}

bool FrameCore::GetViewShotInfo(int view, ShotInfo& info) const {
  // Only a shot the display showed since the target was released: a view may still hold the
  // previous target's, which would be logged for the wrong shooter.
  if (view < 0 || view > 1 || view >= run.displayedShots || !viewShots[view].kept) return false;
  info = viewShots[view].info;
  return true;
}

// A clay not shot at: an entry without an evaluation, for the barrel of the view's clay.
void FrameCore::AddEmptyShotToLog(int view, CShotLog& log) {
  const int barrel = view == 1 && cycle.trapB != 0 ? 2 : 1;
  log.AddShot(nullptr, barrel, 0);
}

void FrameCore::AddShotToLog(int view, CShotLog& log, int value, bool force) {
  ShotInfo info;
  if (!GetViewShotInfo(view, info)) return;
  const ViewShot& kept = viewShots[view];
  if (kept.noted && !force) return;
  // The second barrel's entry is the shot at the target's second clay.
  const int barrel = cycle.trapB != 0 && kept.trap == cycle.trapB ? 2 : 1;
  ShotLogEntry* entry = log.AddShot(&info, barrel, 0);
  if (entry != nullptr && value >= 0) entry->listIndex = value;
}

// ---- shoot commands -------------------------------------------------------------------------

bool FrameCore::RunSessionCommand(unsigned id) {
  switch (id) {
    case kCommandShootTarget:
      if (cycle.currentTarget <= 0)
        OnShootLayout();
      else
        OnShootTarget();
      return true;
    case kCommandShootLayout:
      OnShootLayout();
      return true;
    case kCommandShootFromTarget:
      OnShootFromTarget();
      return true;
    case kCommandShootSquad:
      OnShootSquad();
      return true;
    case kCommandOpenCompetition:
      OnOpenCompetition();
      return true;
    case kCommandRifleTarget:
      m_rifleSession.OnRifleTarget();
      return true;
    default:
      return false;
  }
}

namespace {

// The password gate of the shoot commands: true when the start may go on.
bool PasswordGiven(ShootAccessPort& access) {
  return !access.PasswordsRequired() || access.AskUserPasswordOrSet() == 1;
}

}  // namespace

void FrameCore::OnShootLayout() {
  if (cycle.sessionMode == kSessionRestart) return;
  if (session != nullptr && !session->ConfirmChange()) return;
  // A running session is stopped by the command (the start/stop toggle), whether or not the
  // rifle target view shows it: replacing it would lose its totals unfinished.
  if (run.sessionRunning) {
    StartSession(kSessionCompleteLayout, 0);
    return;
  }
  ShootAccessPort& access = shootAccess;
  access.Open(currentUser);
  if (!PasswordGiven(access)) return;
  const int charge =
      access.GetCharge(layout.GetSquadOrderLength(squadOrderNumber), layout.CountShotsInSquadOrder(squadOrderNumber));
  if (charge != 0) {
    const CString name = currentUser != nullptr ? currentUser->name : CString();
    const CString text =
        RootMessage(kMessageChargeOutstanding, {IntText(charge), IntText(charge - access.GetCredits()), name});
    // The shooter at the wall reads it there while the box is up.
    const bool onWall = projectorCycle.ShowWarningText(text);
    sessionWindow.ShowWarningBox(text);
    if (onWall) projectorCycle.ClearWarningText();
    return;
  }
  if (m_app.DemoMode > 0) demoFlag = m_window.IsCommandChecked(kDemoCommand) ? 1 : 0;
  // The demonstration shoots every launched clay itself (automatic shots).
  run.autoShotMode = m_app.DemoMode > 0 ? demoFlag : 0;

  cycle.currentTarget = 1;
  cycle.roundPosition = 0;
  SelectTarget(1, -1);
  sessionWindow.ShowLayoutOnForm();
  ClearViewMessages();
  SetSession(MakeSession(SessionKind::kCompleteLayout).release(), 0);
  StartSession(kSessionCompleteLayout, 0);

  sessionWindow.SetSectionState(3, kSectionHidden);
  if ((m_app.ProjDisplayOptions & kProjectorPanelOnly) == 0 &&
      !(sessionWindow.ExpandedSection() == 7 && sessionWindow.IsGunMotionConnected()))
    sessionWindow.ExpandSection(4);
  sessionWindow.SetSidePanelSplit(kSidePanelSplit);
  sessionWindow.RefreshViewLayout();
}

void FrameCore::OnShootTarget() {
  if (cycle.sessionMode == kSessionRestart) return;
  if (session != nullptr && !session->ConfirmChange()) return;
  if (!run.sessionRunning) {
    shootAccess.Open(currentUser);
    if (!PasswordGiven(shootAccess)) return;
  }
  ClearViewMessages();
  sessionWindow.SetSectionState(3, kSectionHidden);
  if ((m_app.ProjDisplayOptions & kProjectorPanelOnly) == 0 &&
      !(sessionWindow.ExpandedSection() == 7 && sessionWindow.IsGunMotionConnected()))
    sessionWindow.ExpandSection(4);
  if (!m_training.multiShooterTraining && m_app.DemoMode > 0)
    demoFlag = m_window.IsCommandChecked(kDemoCommand) ? 1 : 0;
  run.autoShotMode = m_app.DemoMode > 0 ? demoFlag : 0;
  StartSession(m_training.multiShooterTraining ? kSessionExercise : kSessionSingleTarget, 0);
}

void FrameCore::OnShootFromTarget() {
  if (cycle.currentTarget <= 0) {
    OnShootLayout();
    return;
  }
  if (cycle.sessionMode == kSessionRestart) return;
  if (!run.sessionRunning) {
    shootAccess.Open(currentUser);
    if (!PasswordGiven(shootAccess)) return;
  }
  const CTargetRound* order = layout.GetSquadOrder(squadOrderNumber);
  int position = order != nullptr ? order->GetTargetCount() : 0;
  for (int i = 0; order != nullptr && i < order->GetTargetCount(); ++i) {
    if (order->GetTarget(i) == cycle.currentTarget) {
      position = i;
      break;
    }
  }
  cycle.roundPosition = position;
  ClearViewMessages();
  StartSession(kSessionCompleteLayout, 1);
}

void FrameCore::PrepareLayoutSession(int options) {
  if ((options & 1) == 0) {
    cycle.currentTarget = 1;
    cycle.roundPosition = 0;
    SelectTarget(1, -1);
    sessionWindow.ShowLayoutOnForm();
  }
  ClearViewMessages();
  if ((m_app.ProjDisplayOptions & kProjectorPanelOnly) == 0) {
    sessionWindow.SetSectionState(3, kSectionHidden);
    sessionWindow.ExpandSection(4);
    sessionWindow.SetSidePanelSplit(kSidePanelSplit);
    RelayoutWithSidePanel();
  }
}

void FrameCore::OnOpenCompetition() {
  if (session != nullptr && !session->ConfirmChange()) return;
  if (!sessionWindow.IsSimulatorReady(true)) return;
  StopTarget();
  ShootDialogs& dialogs = shootDialogs;
  ShootDialogs::CompetitionChoice choice = dialogs.RunOpenCompetition();
  if (!choice.ok) return;
  if (!choice.hasShooters || !choice.competition) {
    // Without a shooter who owns a gun the competition's own end dialog says so.
    const CString text = RootMessage(kMessageNoShooters, {});
    if (!choice.competition || !dialogs.ShowCompetitionText(*choice.competition, text))
      sessionWindow.ShowWarningBox(text);
    return;
  }
  // The competition session's maker is registered with the competition panel and dialogs.
  const auto& maker = GetSessionFactory().competition;
  if (!maker) return;
  if (SetSession(maker(*choice.competition).release(), 0) >= 0) sessionWindow.EnableCommands(SessionCommands(), false);
}

void FrameCore::OnShootSquad() {
  if (!sessionWindow.IsSimulatorReady(true)) return;
  ShootDialogs& dialogs = shootDialogs;
  ShootAccessPort& access = shootAccess;
  access.Open(currentUser);
  const bool reused = activeSquad != nullptr && !access.ShootersPay();
  auto restoreSidebar = [this] {
    for (const int section : {1, 4, 7}) sessionWindow.SetSectionState(section, kSectionShown);
    if (m_app.ShowCoaching != 0) sessionWindow.SetSectionState(2, kSectionShown);
    sessionWindow.SetSectionState(3, kSectionHidden);
    sessionWindow.ExpandSection(4);
  };
  CSquad* chosen = nullptr;
  if (reused) {
    activeSquad->ResetRound();
  } else {
    chosen = dialogs.RunSelectSquad();
    if (chosen == nullptr) {
      DeleteActiveSquad();
      restoreSidebar();
      return;
    }
    DeleteActiveSquad();
    activeSquad = std::make_unique<CActiveSquad>();
    activeSquad->LoadMembers(chosen, Users(m_app));
  }
  m_squadSession.Window().ClearSquadSelection();
  std::vector<CString> withoutGuns;
  for (int i = 0; i < activeSquad->GetMemberCount(); ++i) {
    const CUserDetails* member = activeSquad->GetMember(i);
    if (member != nullptr && member->guns.GetCount() == 0) withoutGuns.push_back(member->name);
  }
  if (!withoutGuns.empty()) {
    CString list;
    for (const CString& name : withoutGuns) list += (list.IsEmpty() ? L"" : L", ") + name;
    sessionWindow.ShowInformationBox(RootMessage(kMessageSquadMembersWithoutGuns, {list}));
  }
  CString layoutPath = sessionLayout ? savedLayoutPath : currentLayoutPath;
  if (chosen != nullptr && !chosen->layout.IsEmpty()) layoutPath = chosen->layout;
  if (reused && activeSquad->GetSquad() != nullptr && !activeSquad->GetSquad()->layout.IsEmpty())
    layoutPath = activeSquad->GetSquad()->layout;
  if (layoutPath.IsEmpty()) layoutPath = m_app.SquadLayoutName;
  if (!sessionLayout) {
    savedLayoutPath = currentLayoutPath;
    savedTarget = cycle.currentTarget;
  }
  const ShootDialogs::SquadLogin login = dialogs.RunSquadLogin(*activeSquad, reused, layoutPath, chosen);
  // Cancelled, the login's layout did not load or the session refused to start: back to the
  // layout before, without the squad.
  if (!login.ok || !m_squadSession.StartLoggedInSquad(login, chosen)) {
    RestorePreviousLayout();
    DeleteActiveSquad();
    restoreSidebar();
  }
}
