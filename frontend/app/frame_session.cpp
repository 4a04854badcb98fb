// Session control of the main frame and its shoot commands.
#include "app/frame_session.h"
#include "app/course_walk_port.h"

#include <algorithm>
#include <atomic>

#include "app/frame_arcade.h"
#include "app/frame_gun_motion.h"
#include "app/frame_ports.h"
#include "app/frame_projector.h"
#include "app/frame_projector_cycle.h"
#include "app/frame_session_squad.h"
#include "app/frame_settings.h"
#include "app/frame_shot_group.h"
#include "app/frame_training.h"
#include "data/world_definition.h"
#include "data/target_round.h"
#include "data/user_access_file.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/number_text.h"
#include "sessions/active_squad.h"
#include "sessions/arcade_game.h"
#include "sessions/competition.h"
#include "sessions/competition_session.h"
#include "sessions/layout_sessions.h"
#include "sessions/shooting_session.h"
#include "sessions/squad_credits.h"
#include "sessions/squad_session.h"

namespace {

// Atomic, so it can be read without a lock from a thread other than the one that starts and ends
// sessions.
std::atomic<unsigned char> g_sessionActive{0};

constexpr unsigned kGreyLamps = 0xC0C0C0;
constexpr int kSidePanelSplit = 260;
constexpr unsigned kProjectorPanelOnly = 0x40;  // "ProjDisplayOptions": the side panel stays as it is
constexpr unsigned kScoreCardButtons = 0xD000;  // Print, Save PDF and Upload
constexpr int kLayoutDuckPond = 0x2000;

enum SessionCommandId : unsigned {
  kCommandShootTarget = 32775,
  kCommandShootLayout = 32776,
  kCommandShootFromTarget = 32852,
  kCommandShootSquad = 32898,
  kCommandOpenCompetition = 32917,
  kCommandRifleTarget = 32999,
};

// What scoreCardMode holds while the card lists something; ListPlanOnScoreCard(false) puts it back
// to 0, which is none of these.
enum ScoreCardListing : int { kCardOneTarget = 1, kCardRound = 2, kCardTrainingPlan = 3 };

}  // namespace

// ---- factory, flag, command lists ---------------------------------------------------------

SessionKind SessionKindFor(int type, int layoutFlags) {
  // The layout flags matter for a complete layout alone: one bit of kPlinkingLayoutFlags is enough
  // to make it plinking. A restart also lands in the default, which does no harm because
  // StartSession uses the kind just for types that make a new session.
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

// Two kinds can be made from the start. Another kind has to be registered through SetMaker, or for
// a squad come from the session factory, before StartSession accepts it.
FrameSessionMakers::FrameSessionMakers() {
  m_makers[SessionKind::kSingleTarget] = [] { return std::make_unique<CSingleTargetShootingSession>(); };
  m_makers[SessionKind::kCompleteLayout] = [] { return std::make_unique<CCompleteLayoutShootingSession>(); };
}

// An empty maker removes the entry instead of being stored, so a kind found in the map has a
// function that can be called. HasMaker and Make rely on this.
void FrameSessionMakers::SetMaker(SessionKind kind, Maker maker) {
  if (maker)
    m_makers[kind] = std::move(maker);
  else
    m_makers.erase(kind);
}

bool FrameSessionMakers::HasMaker(SessionKind kind) const { return m_makers.count(kind) != 0; }

// Null means that no maker is registered for the kind; the caller owns what it gets.
std::unique_ptr<CShootingSession> FrameSessionMakers::Make(SessionKind kind) const {
  const auto maker = m_makers.find(kind);
  return maker != m_makers.end() ? maker->second() : nullptr;
}

// The projector comes as a function and not as a pointer: it is asked again at each password
// prompt, so a projector window made or closed in between is taken into account.
UserAccessGate::UserAccessGate(CAppData& app, std::function<ProjectorMessageTarget*()> projector)
    : m_app(app), m_projector(std::move(projector)) {}
UserAccessGate::~UserAccessGate() = default;

// Starts over for a shooter: the record is reset first so that nothing of the former shooter stays
// in it, and a new access file replaces the old one with what that had looked up. The file
// receives the address of the member m_shooter, which lives as long as the gate; without a user it
// receives null.
void UserAccessGate::Open(const CUserDetails* user) {
  m_shooter = AccessShooter();
  if (user != nullptr) {
    m_shooter.userId = user->UserID;
    m_shooter.name = user->name;
  }
  m_access = std::make_unique<UserAccessFile>(m_app, user != nullptr ? &m_shooter : nullptr);
}

// Opens without a shooter when nobody called Open before, so the other methods can count on a file
// being there. A command that needs the shooter's own record must call Open first.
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
  // The sign is turned here: a file value of -10 becomes 10 credits, which OnShootLayout subtracts
  // from the charge.
  return -Access().GetCredits();
}

bool UserAccessGate::ShootersPay() { return Access().ShootersPay(); }

FrameSessionState::FrameSessionState() = default;
FrameSessionState::~FrameSessionState() = default;

void SetSessionActive(bool active) { g_sessionActive.store(active ? 1 : 0); }
bool IsSessionActive() { return g_sessionActive.load() != 0; }

const std::vector<unsigned>& ModeCommands() {
  static const std::vector<unsigned> ids{32898, 32917, 32896, 32926, 32939};
  return ids;
}

// Built once on the first call, five mode commands and four more. OnOpenCompetition disables this
// list and EndSessionMode enables it again, so both must keep using the same one.
const std::vector<unsigned>& SessionCommands() {
  static const std::vector<unsigned> ids = [] {
    std::vector<unsigned> all = ModeCommands();
    all.insert(all.end(), {32775, 32776, 32852, 32888});
    return all;
  }();
  return ids;
}

// Two commands of its own in front of the nine of SessionCommands; a command added to ModeCommands
// therefore arrives here too.
const std::vector<unsigned>& SquadEndCommands() {
  static const std::vector<unsigned> ids = [] {
    std::vector<unsigned> all{32855, 32799};
    all.insert(all.end(), SessionCommands().begin(), SessionCommands().end());
    return all;
  }();
  return ids;
}

const std::vector<unsigned>& BorrowedLayoutCommands() {
  static const std::vector<unsigned> ids{32789, 32922, 32860};
  return ids;
}

// ---- session control ------------------------------------------------------------------------

void FrameSessionControl::SetSessionMaker(SessionKind kind, FrameSessionMakers::Maker maker) {
  sessionMakers.SetMaker(kind, std::move(maker));
}

// Start and stop in one: while a session runs, the call stops it, whatever the type. The result
// tells whether a session runs afterwards, so false can mean stopped as well as refused.
bool FrameSessionControl::StartSession(int type, int option) {
  SessionWindowPort& port = m_ports.window;
  const TargetRunState& run = m_frame.RunState();
  TargetCycleState& cycle = m_frame.Cycle();
  CWorldDefinition& layout = m_frame.Layout();
  // Checked before the toggle, so with a simulator that is not ready a running session is not
  // stopped either; the result then reports the unchanged state.
  if (!port.IsSimulatorReady(true)) return run.SessionRunning();
  RelayoutWithSidePanel();
  if (run.SessionRunning()) {  // the toggle: stop
    m_frame.FinishSession(true);
    m_frame.ProjectorCycle().OnSessionStopped();
    // FinishSession has reported the scores by now, and EndSessionMode follows with OnStopped and
    // the commands. An exercise in multi-shooter training skips this: its session stays attached,
    // in session mode, and is still owed its OnStopped.
    if (!(m_frame.MultiShooterTraining() && type == kSessionExercise)) EndSessionMode();
    return run.SessionRunning();
  }
  // A restart needs a session, and a type needs its maker: refused, nothing changes.
  const SessionKind kind = SessionKindFor(type, layout.DisciplineFlags());
  if (type == kSessionRestart ? m_frame.Session() == nullptr : !CanMakeSession(kind)) return run.SessionRunning();

  m_frame.BeginSessionTargets();
  cycle.sessionMode = type;
  SetSessionActive(true);
  // An order already set is kept. It is null after RestorePreviousLayout has reloaded a layout,
  // and then the selected squad order is fetched from the layout now loaded.
  if (cycle.roundOrder == nullptr) cycle.roundOrder = layout.GetSquadOrder(m_frame.SquadOrderNumber());
  if (m_frame.Replaying())
    m_frame.StopTarget();
  else
    m_frame.LeaveStopMotion(0);
  cycle.score = cycle.targetsScored = cycle.roundScore = 0;
  if (m_frame.ShotGroup().KeepsShotGroups()) m_frame.ShotGroup().ClearShooterGroup();
  m_frame.ShowScoreText();
  m_frame.UpdateScoreCard();
  port.ReloadShotSound((layout.DisciplineFlags() & kLayoutDuckPond) != 0);
  m_frame.GunMotion().ClearGunMotionRecordings();
  m_frame.ProjectorCycle().OnSessionStarting();
  port.SimStop(7);
  port.ShowRoomLayoutHint(false);
  // A call into the computer's microphone releases: its meter listens from now on, not armed.
  if (!m_ports.soundMeter.IsMade() && !m_app.MicrophoneId.IsEmpty())
    m_ports.soundMeter.Start(m_app.MicrophoneId, m_app.MicrophoneThreshold);
  port.EnableAngleControls(false);

  // A restart goes on with the session already installed. For the other types the new session
  // replaces it, and SetSession first gives the old one its OnStopped if that is still owed.
  if (type != kSessionRestart) SetSession(MakeSession(kind).release(), option);
  if (m_frame.Session()->Start(&m_frame.Sessions()) < 0) {
    // The session has said why; the frame is left stopped and out of session mode.
    m_frame.StopTarget();
    m_frame.EndSessionTargets();
    SetSessionActive(false);
    // A session attached above is still owed its OnStopped here; the next ReplaceSession or
    // EndRunningSession delivers it.
    return false;
  }
  m_frame.BeginSessionTargets();
  // Set again here because a restart does not pass through SetSession, and an earlier stop of the
  // same session may have cleared it.
  m_sessionOwesStop = true;
  CShootingSession* session = m_frame.Session();
  sessionPanel = session->GetPanelWindow();
  port.SetMainViewStatus(0);
  port.SetStartButtonText(kMessageStopButton);
  if (port.IsGunMotionConnected()) port.ExpandSection(7);
  port.SetCameraToStand();
  port.SetPaneText(12001, kMessageStandView);
  // With a countdown of 1 or more the timer ticks first and no target is run here; with 0 or less
  // the first target runs at once.
  if (session->CountdownTick() >= 1)
    port.StartTimer(kTimerCountdown, 1000);
  else
    m_frame.RunTarget(0);
  return run.SessionRunning();
}

// The mark is set after a successful start, because EndSquad without force takes it as proof of a
// squad round under way. Called while a session runs, this stops that session and returns false.
bool FrameSessionControl::StartSquadSession() {
  if (!StartSession(kSessionSquad, 0)) return false;
  squadInProgress = true;
  return true;
}

// The conditions must stay the same as in MakeSession. StartSession asks here before it clears
// scores and stops the simulator; by the time it makes the session it can no longer refuse without
// a trace.
bool FrameSessionControl::CanMakeSession(SessionKind kind) const {
  if (sessionMakers.HasMaker(kind)) return true;
  // Type 5 makes a squad session once the squad's side was handed to the squad session.
  return kind == SessionKind::kSquad && m_frame.SquadSession().Handed() && GetSessionFactory().squad != nullptr;
}

std::unique_ptr<CShootingSession> FrameSessionControl::MakeSession(SessionKind kind) {
  if (sessionMakers.HasMaker(kind)) return sessionMakers.Make(kind);
  if (kind == SessionKind::kSquad && m_frame.SquadSession().Handed() && GetSessionFactory().squad)
    return GetSessionFactory().squad(m_frame.SquadSession());
  return nullptr;
}

// A session that was not stopped is stopped first, as if it ended: what it borrowed (a layout, the
// tilt, the shooter's gun and eye height) comes back whichever way it goes. The frame installs the
// new one under the shot lock.
void FrameSessionControl::ReplaceSession(CShootingSession* newSession) {
  // Passing null just takes the session out, and passing the installed session again does not stop
  // it.
  CShootingSession* session = m_frame.Session();
  if (session != nullptr && session != newSession && m_sessionOwesStop) {
    // Cleared before the call, so that a path leading back here from OnStopped does not stop the
    // same session twice.
    m_sessionOwesStop = false;
    session->OnStopped(&m_frame.Sessions());
  }
  m_frame.InstallSession(newSession);
}

// Takes a released pointer and hands it on to the frame, then attaches the session and its panel.
// The result is -1 without a session, otherwise what OnAttached returns; OnOpenCompetition reads a
// negative value as refused.
int FrameSessionControl::SetSession(CShootingSession* newSession, int option) {
  ReplaceSession(newSession);
  RelayoutWithSidePanel();
  CShootingSession* session = m_frame.Session();
  if (session == nullptr) return -1;
  session->Attach(&m_frame.Sessions(), option);
  m_sessionOwesStop = true;
  session->NotifyPanel(kPanelSessionAttached, 0);
  sessionPanel = session->GetPanelWindow();
  // The panel is shown here if the side pane is open (bit 1 of ViewState); otherwise it is just
  // remembered in sessionPanel.
  if (sessionPanel != nullptr && (m_app.ViewState & 1u) != 0) m_ports.window.ShowSessionPanel(sessionPanel);
  // Kept for EndSessionMode, which puts the standard sections back when the session had replaced
  // them.
  customSidebar = session->UsesCustomSidebar();
  return session->OnAttached();
}

// Ends the run and reports the result, but leaves the session attached and its OnStopped owed;
// EndSessionMode or ReplaceSession does that part. Does nothing when no session runs, so callers
// need not test first.
void FrameSessionControl::FinishSession(bool stoppedByUser) {
  const TargetRunState& run = m_frame.RunState();
  TargetCycleState& cycle = m_frame.Cycle();
  if (!run.SessionRunning()) return;
  m_frame.ResetAfterSession();
  m_ports.window.SetStartButtonText(kMessageStartButton);
  // The flags add up: a stop by the user before a target was scored carries both, a round that
  // ends by itself with scored targets carries 0.
  int flags = stoppedByUser ? kFinishedByUser : 0;
  if (cycle.targetsScored == 0) flags |= kFinishedNothingCounted;
  m_frame.EndSessionTargets();
  cycle.targetKind = 0;
  if (CShootingSession* session = m_frame.Session()) session->OnFinished(cycle.score, cycle.roundScore, flags);
  if (m_ports.gunMotion.Exists()) m_ports.gunMotion.StopRecording();
  m_ports.soundMeter.Arm(0, 0);
  m_frame.ArmArcadeShooting(2);
}

void FrameSessionControl::ResetAfterSession() {
  SessionWindowPort& port = m_ports.window;
  TargetCycleState& cycle = m_frame.Cycle();
  if (m_ports.projectorWindow.Exists()) m_ports.projectorWindow.StartTarget();  // its animation stops
  ResetTargetState();
  // Read after ResetTargetState on purpose: when that leaves a replay, the previous layout is
  // restored and the mode becomes kSessionSingleTarget, and the steps below must follow the new
  // mode.
  const int type = cycle.sessionMode;
  if (type == kSessionCompleteLayout) {
    cycle.currentTarget = 0;
    port.SelectTargetListEntry(m_frame.SquadOrderNumber());
    m_frame.SelectTarget(0, -1);
  }
  if (type == kSessionExercise || type == kSessionSquad) port.SetExerciseButtonText(kMessageExerciseButton);
  // A squad session keeps the views as they are; for the other modes the stand view returns to the
  // main view.
  if (type != kSessionSquad) {
    port.ShowMainViewOnly();
    port.SetPaneText(12001, kMessageStandView);
    m_ports.views.SetStandView(FrameViewsPort::kMainView);
    port.RefreshViewLayout();
  }
  m_frame.ProjectorCycle().OnSessionReset();
  port.SetProgressLamps(kGreyLamps);
}

void FrameSessionControl::ResetTargetState() {
  SessionWindowPort& port = m_ports.window;
  port.SimStop(11);
  if (m_frame.LeaveReplay()) {
    ShowMainFormPanel(false);
    port.SetMainViewStatus(0);
    m_frame.RestorePreviousLayout();
  }
  const int mode = m_frame.Cycle().sessionMode;
  // Complete layouts and squads keep their scene objects and view messages from one target to the
  // next and lose the status texts alone. The other modes are cleared down to the ready text.
  if (mode != kSessionCompleteLayout && mode != kSessionSquad) {
    m_frame.DeleteSceneObjects();
    m_frame.ClearViewMessages();
    port.SetPaneText(0, kMessageReady);
    port.SetMainViewStatus(0);
  } else {
    port.ClearViewStatusTexts();
  }
  // The hub's recording for the target ends with it, however it ended.
  if (m_ports.gunMotion.Exists()) m_ports.gunMotion.TargetEnded();
  port.ShowRoomLayoutHint(true);
}

// The second half of a stop, after FinishSession: gives up the panel, the sidebar and the title,
// tells the session with OnStopped and frees the commands. It can run for a session that was
// attached but not running.
void FrameSessionControl::EndSessionMode() {
  if ((m_frame.Layout().DisciplineFlags() & kPlinkingLayoutFlags) == 0) ShowMainFormPanel(false);
  sessionPanel = nullptr;
  SetSessionActive(false);
  // Resetting the mark keeps a second call from rebuilding the sidebar and moving the expanded
  // section again.
  if (customSidebar != 0) {
    RestoreSidebarSections();
    customSidebar = 0;
  }
  m_ports.window.ResetTitle();
  m_ports.window.SetFrontView();
  CShootingSession* session = m_frame.Session();
  // m_sessionOwesStop pairs each attach or start with one OnStopped. Without the test a session
  // would return what it borrowed twice.
  if (session != nullptr && m_sessionOwesStop) {
    m_sessionOwesStop = false;
    session->OnStopped(&m_frame.Sessions());
  }
  m_ports.window.KillTimer(kTimerRifleTick);
  m_ports.window.EnableCommands(SessionCommands(), true);
}

// Two tests, because a session can be attached without running, such as a competition just opened.
// It has no result to finish, but still needs its OnStopped.
void FrameSessionControl::EndRunningSession() {
  if (m_frame.RunState().SessionRunning()) {
    m_frame.FinishSession(true);
    m_frame.ProjectorCycle().OnSessionStopped();
  }
  if (m_frame.Session() != nullptr && m_sessionOwesStop) EndSessionMode();
}

// Without force this acts on a squad round in progress alone, so a repeated call falls out at the
// first line once squadInProgress is false. Without a squad object the credits count as settled.
void FrameSessionControl::EndSquad(bool force) {
  if (!force && !(m_frame.Cycle().sessionMode == kSessionSquad && squadInProgress)) return;
  bool settled = true;
  if (CActiveSquad* squad = m_frame.ActiveSquad())
    settled = SettleSquadCredits(*squad, m_app, m_ports.window.FrameWindow()).Settled();
  // Bit 0x10 of the play options adds 0x80 to the status flags: 0x1A becomes 0x9A.
  m_frame.Arcade().ShowStatus(CString(), 0x1Au | ((m_frame.Layout().PlayOptions() & 0x10) != 0 ? 0x80u : 0u));
  m_ports.window.ShowPanelNotice(SquadEndNotice(settled), kNoticeSquadEnded);
  m_ports.window.EnableCommands(SquadEndCommands(), true);
  squadInProgress = false;
}

// The order matters: the session gets its OnStopped while the squad still exists, then the squad
// is settled and deleted. ReplaceSession(nullptr) finds nothing owed any more and just takes the
// session out.
void FrameSessionControl::EndForExit() {
  EndRunningSession();
  DeleteActiveSquad();
  ReplaceSession(nullptr);
}

// Closes without EndSessionMode: a finish not marked as the user's, then squad and training go,
// and ReplaceSession gives the OnStopped that is still owed.
void FrameSessionControl::CloseSession() {
  m_frame.FinishSession(false);
  m_ports.window.HideExerciseForm();
  m_frame.StopTarget();
  ShowMainFormPanel(false);
  DeleteActiveSquad();
  m_frame.UpdateScoreCard();
  RelayoutWithSidePanel();
  m_frame.Training().DeleteTraining();
  // Without a session the simulator's callback must not act as in one.
  SetSessionActive(false);
  ReplaceSession(nullptr);
  // Comes after the session is gone. Even with no saved layout it puts the mode back to
  // kSessionSingleTarget and enables the layout commands.
  m_frame.RestorePreviousLayout();
  m_ports.window.ResetMainView();
  m_ports.window.SetPaneText(12001, kMessageStandView);
  m_ports.views.SetStandView(FrameViewsPort::kMainView);
  m_ports.views.SetStandView(FrameViewsPort::kSecondView);
  m_frame.ArmArcadeShooting(2);
}

// Codes 1 and 2 pass to the session as a request for its results; 3 separates the views and 4
// joins them, which is kept in the settings. Other codes change nothing beyond the relayout, and
// the result is 0 throughout.
int FrameSessionControl::OnSessionState(unsigned code) {
  SessionWindowPort& port = m_ports.window;
  RelayoutWithSidePanel();
  switch (code) {
    case 1:
    case 2:
      if (CShootingSession* session = m_frame.Session()) session->OnFrameEvent(kFrameEventShowResults, nullptr);
      break;
    case 3:
    case 4:
      m_app.UnifiedView = code == 4 ? 1 : 0;
      port.ArrangeViews();
      if (code == 3) {
        // Both views are brought up here when at least two shots were fired; with fewer the
        // arrangement stays as ArrangeViews left it.
        if (m_frame.Cycle().shotsFired >= 2) port.ShowBothViews();
        if (port.IsGunMotionConnected()) port.ShowPanelNotice(kMessageSeparateViews, kNoticeSeparateViews);
      } else {
        port.ShowPanelNotice(kMessageUnifiedView, kNoticeUnifiedView);
      }
      break;
    default:
      break;
  }
  return 0;
}

// Picks the listing from the narrowest to the widest: one target, the training plan, the round. A
// single-target session with no target selected (0) falls through to the round. The plan branch
// leaves scoreCardMode alone, since ListPlanOnScoreCard is what sets it for a plan.
void FrameSessionControl::UpdateScoreCard() {
  SessionWindowPort& port = m_ports.window;
  const TargetCycleState& cycle = m_frame.Cycle();
  if (!port.HasScoreCard()) return;
  if (cycle.sessionMode == kSessionSingleTarget && cycle.currentTarget > 0) {
    scoreCardMode = kCardOneTarget;
    port.ScoreCardShowTarget(cycle.currentTarget);
    return;
  }
  if (cycle.sessionMode == kSessionExercise && m_frame.Training().Exercise() != nullptr) {
    m_frame.Training().ShowPlanOnScoreCard();
    return;
  }
  scoreCardMode = kCardRound;
  port.ScoreCardShowLayout(m_frame.Layout().GetSquadOrder(m_frame.SquadOrderNumber()));
}

// The counters go to zero before the text and the card are redrawn. FinishSession takes
// targetsScored 0 as nothing counted.
void FrameSessionControl::ResetScore() {
  TargetCycleState& cycle = m_frame.Cycle();
  cycle.score = 0;
  cycle.targetsScored = 0;
  cycle.roundScore = 0;
  m_frame.ShowScoreText();
  m_frame.UpdateScoreCard();
}

void FrameSessionControl::RestoreSidebarSections() {
  SessionWindowPort& port = m_ports.window;
  // Both conditions are needed to hide: a hidden side panel without the 0x40 option still gets its
  // sections shown.
  const int state = port.IsSidePanelHidden() && (m_app.ProjDisplayOptions & kProjectorPanelOnly) != 0 ? kSectionHidden
                                                                                                      : kSectionShown;
  for (const int section : {0, 1, 4, 7}) port.SetSectionState(section, state);
  port.SetSectionButtons(4, kScoreCardButtons);
  if (m_app.ShowCoaching != 0) port.SetSectionState(2, state);
  if (port.HasConfigurationSection()) port.SetSectionState(5, state);
  ExpandRememberedSection();
}

void FrameSessionControl::RememberExpandedSection(int section) { rememberedSection = section; }

// A remembered section is used once; -1 stands for none. It is cleared before the call, so a
// section remembered during the expansion is not wiped out afterwards.
void FrameSessionControl::ExpandRememberedSection() {
  if (rememberedSection < 0) return;
  const int section = rememberedSection;
  rememberedSection = -1;
  m_ports.window.ExpandSection(section);
}

// Brings back the layout that a session, squad or replay had replaced, if one was saved. The mode,
// the session layout mark and the commands at the end are reset in either case.
void FrameSessionControl::RestorePreviousLayout() {
  TargetCycleState& cycle = m_frame.Cycle();
  CString& savedLayoutPath = m_frame.SavedLayoutPath();
  if (!savedLayoutPath.IsEmpty()) {
    // The path is copied and the saved one emptied before anything else runs, so a call that comes
    // back here during the reload finds nothing to restore and does not load the layout again.
    const CString path = savedLayoutPath;
    savedLayoutPath.Empty();
    m_frame.StopTarget();
    m_frame.CurrentLayoutPath() = path;
    m_frame.ReloadCurrentLayout(0);
    cycle.roundOrder = nullptr;  // the reloaded layout's orders are new: fetched again when needed
    m_frame.LoadWorld(path);
    m_ports.window.ShowRestoredLayout();
    m_frame.FillStandCombo();
    // The target is selected after the world and the stand list are loaded, because its number
    // refers to the restored layout.
    m_frame.SelectTarget(m_frame.SavedTarget(), -1);
    m_frame.UpdateScoreCard();
    m_frame.ProjectorCycle().OnLayoutRestored();
    m_app.AddRecentLayout(path);
  }
  cycle.sessionMode = kSessionSingleTarget;
  m_frame.SessionLayout() = false;
  m_ports.window.EnableCommands(BorrowedLayoutCommands(), true);
}

// Flag 2 prepares for a new shooter or session: gun, eye height and head lasers, then detection in
// mode 1. Flag 1 refreshes the anchor errors and arms in mode 0. Without the arcade option or an
// open simulator nothing happens.
void FrameSessionControl::ArmArcadeShooting(int flags) {
  if ((m_app.ArcadeOptions & 1u) == 0 || !m_frame.SimulatorOpen()) return;
  SessionWindowPort& port = m_ports.window;
  const bool twoHeads = m_app.SimulatorHeadCount > 1;
  if (flags & 2) {
    const CUserDetails* user = m_frame.CurrentUser();
    m_frame.SetSimulatorEnvironment(m_frame.CurrentGun(), user != nullptr ? user->eyeHeight : 0.0);
    port.SimStop(12);
    // A single head points to 0.0; with two, the first takes -0.3 and the second 0.3, one on each
    // side.
    port.AimHeadLaser(1, twoHeads ? -0.3 : 0.0);
    if (twoHeads) port.AimHeadLaser(2, 0.3);
  }
  if (flags == 1) UpdateAnchorErrors();
  const int mode = (flags & 1) == 0 ? 1 : 0;
  port.ArmShotDetection(1, mode);
  if (twoHeads) port.ArmShotDetection(2, mode);
}

void FrameSessionControl::UpdateAnchorErrors() {
  const TargetCycleState& cycle = m_frame.Cycle();
  // A rifle target and a layout without anchor points keep the list as it is.
  if (cycle.targetKind == rifle::kRifleTargetKind || m_frame.Layout().GetAnchorPointCount() == 0) return;
  // With no target selected (0) the first target stands in.
  m_frame.SetAnchorErrors(
      m_frame.CycleEngine().AnchorTraps(cycle.trapA, cycle.trapB, cycle.currentTarget > 0 ? cycle.currentTarget : 1));
}

// The old timer is killed first, so each call begins a full interval again. An interval of 60
// starts the timer with 60000; 0 or less leaves it off.
void FrameSessionControl::RestartProjectorTimeout() {
  SessionWindowPort& port = m_ports.window;
  if (!port.ProjectorWindowExists()) return;
  port.KillTimer(kTimerProjectorRestart);
  if (m_app.ProjectionRestartInterval > 0)
    port.StartTimer(kTimerProjectorRestart, m_app.ProjectionRestartInterval * 1000);
}

// Does nothing without a squad, so callers need not test. References to the squad or its members
// are no longer valid afterwards.
void FrameSessionControl::DeleteActiveSquad() {
  CActiveSquad* squad = m_frame.ActiveSquad();
  if (squad == nullptr) return;
  // Targets still owed would die with the squad: one more try, and the box says who if it fails.
  if (squad->IsChargePending()) SettleSquadCredits(*squad, m_app, m_ports.window.FrameWindow());
  // Every holder lets go first: the squad shooters window keeps a pointer to it.
  m_ports.window.ClearSquadWindow();
  m_frame.SetActiveSquad(nullptr);
  squadInProgress = false;
}

// Without force this refreshes a pane that is already open and leaves a closed one closed. With
// force it opens the pane and keeps that in ViewState.
void FrameSessionControl::ShowMainFormPanel(bool force) {
  if (!force && (m_app.ViewState & 1u) == 0) return;
  m_app.ViewState |= 1u;
  m_frame.CheckCommand(kFormPaneCommand, true);  // the View menu marks the pane it shows
  m_ports.window.ShowMainFormPanel();
}

void FrameSessionControl::RelayoutWithSidePanel() {
  if ((m_app.ViewState & 1u) != 0) m_ports.window.RelayoutWithSidePanel();
}

ArcadeGame* FrameSessionControl::GetArcadeGame(bool force) {
  return (m_app.ArcadeOptions & 1u) != 0 || force ? m_frame.Arcade().GameMade() : nullptr;
}

// The first answer wins: the record being walked, then the session's own, then the current target,
// with target 1 when none is selected. The layout's answer is passed on as it comes, so callers
// must allow for null.
const LayoutTarget* FrameSessionControl::GetStationName() {
  if (const LayoutTarget* walked = m_frame.WalkedRecord()) return walked;
  if (CShootingSession* session = m_frame.Session()) {
    if (const LayoutTarget* own = session->GetStationName()) return own;
  }
  const int current = m_frame.Cycle().currentTarget;
  return m_frame.Layout().GetTarget(current > 0 ? current : 1);
}

int FrameSessionControl::GetTargetViewAngle() {
  const int current = m_frame.Cycle().currentTarget;
  const LayoutTarget* record = m_frame.Layout().GetTarget(current > 0 ? current : 1);
  return record != nullptr ? static_cast<int>(record->viewAngle) : 0;
}

// On false, info is left untouched. With one displayed shot view 0 can answer and view 1 is
// refused; with two, both can.
bool FrameSessionControl::GetViewShotInfo(int view, ShotInfo& info) const {
  // Only a shot the display showed since the target was released: a view may still hold the
  // previous target's, which would be logged for the wrong shooter.
  if (view < 0 || view > 1 || view >= m_frame.RunState().DisplayedShots() || !m_frame.ViewShotOf(view).kept)
    return false;
  info = m_frame.ViewShotOf(view).info;
  return true;
}

// A clay not shot at: the empty entry of the current target and station (both views show the
// same target), counted as a miss.
void FrameSessionControl::AddEmptyShotToLog(int /*view*/, CShotLog& log) {
  const TargetCycleState& cycle = m_frame.Cycle();
  log.AddEmptyEntry(cycle.currentTarget, cycle.currentStation);
}

void FrameSessionControl::AddShotToLog(int view, CShotLog& log, int value, bool force) {
  ShotInfo info;
  if (!GetViewShotInfo(view, info)) return;
  const FrameSessionState::ViewShot& kept = m_frame.ViewShotOf(view);
  // A shot already noted is not logged twice unless the caller insists.
  if (kept.noted && !force) return;
  // The second barrel's entry is the shot at the target's second clay.
  const int trapB = m_frame.Cycle().trapB;
  // The test for 0 is needed: a target with one clay has trapB 0, and a kept trap of 0 would
  // otherwise count as barrel 2.
  const int barrel = trapB != 0 && kept.trap == trapB ? 2 : 1;
  ShotLogEntry* entry = log.AddShot(&info, barrel, 0);
  // A negative value means the caller has no list index to set; the entry is still added.
  if (entry != nullptr && value >= 0) entry->listIndex = value;
}

void FrameSessionControl::ListPlanOnScoreCard(bool shown) { scoreCardMode = shown ? kCardTrainingPlan : 0; }

// ---- shoot commands -------------------------------------------------------------------------

void FrameSessionControl::TakeDemoCheck() {
  // With DemoMode at 0 or below, demoFlag keeps its former value. That is why the callers test
  // DemoMode again before they use it.
  if (m_app.DemoMode > 0) demoFlag = m_frame.IsCommandChecked(kDemoCommand) ? 1 : 0;
}

bool FrameSessionControl::RunSessionCommand(unsigned id) {
  switch (id) {
    case kCommandShootTarget:
      // With no target selected the single-target command shoots the whole layout instead.
      if (m_frame.Cycle().currentTarget <= 0)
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
      m_frame.OnRifleTarget();
      return true;
    default:
      return false;
  }
}

namespace {

// The password gate of the shoot commands: true when the start may go on.
bool PasswordGiven(ShootAccessPort& access) {
  // The question is put to the shooter when passwords are required, and 1 alone lets the start go
  // on. The caller must have opened the access for the current shooter before.
  return !access.PasswordsRequired() || access.AskUserPasswordOrSet() == 1;
}

}  // namespace

void FrameSessionControl::OnShootLayout() {
  TargetCycleState& cycle = m_frame.Cycle();
  const TargetRunState& run = m_frame.RunState();
  CWorldDefinition& layout = m_frame.Layout();
  CShootingSession* session = m_frame.Session();
  if (cycle.sessionMode == kSessionRestart) return;
  if (session != nullptr && !session->ConfirmChange()) return;
  // A running session is stopped by the command (the start/stop toggle), whether or not the
  // rifle target view shows it: replacing it would lose its totals unfinished.
  if (run.SessionRunning()) {
    // For a running session the type just decides about the multi-shooter exception in
    // StartSession. The layout type is not covered by it, so the stop goes on through
    // EndSessionMode.
    StartSession(kSessionCompleteLayout, 0);
    return;
  }
  ShootAccessPort& access = m_ports.access;
  CUserDetails* user = m_frame.CurrentUser();
  access.Open(user);
  if (!PasswordGiven(access)) return;
  const int order = m_frame.SquadOrderNumber();
  // The charge depends on the selected squad order: its length in targets and the shots counted
  // for it.
  const int charge = access.GetCharge(layout.GetSquadOrderLength(order), layout.CountShotsInSquadOrder(order));
  // Anything but 0 refuses the start. With a charge of 25 and 10 credits the text receives 25 and
  // 15.
  if (charge != 0) {
    const CString name = user != nullptr ? user->name : CString();
    const CString text =
        m_frame.RootMessage(kMessageChargeOutstanding, {IntText(charge), IntText(charge - access.GetCredits()), name});
    // The shooter at the wall reads it there while the box is up.
    const bool onWall = m_frame.ProjectorCycle().ShowWarningText(text);
    m_ports.window.ShowWarningBox(text);
    // Cleared when this call put the text up, so another message on the wall is left alone.
    if (onWall) m_frame.ProjectorCycle().ClearWarningText();
    return;
  }
  TakeDemoCheck();
  // The demonstration shoots every launched clay itself (automatic shots).
  m_frame.TargetCyclePart().SetAutoShotMode(m_app.DemoMode > 0 ? demoFlag : 0);

  cycle.currentTarget = 1;
  cycle.roundPosition = 0;
  m_frame.SelectTarget(1, -1);
  m_ports.window.ShowLayoutOnForm();
  m_frame.ClearViewMessages();
  SetSession(MakeSession(SessionKind::kCompleteLayout).release(), 0);
  StartSession(kSessionCompleteLayout, 0);

  SessionWindowPort& port = m_ports.window;
  port.SetSectionState(3, kSectionHidden);
  // The side panel moves to section 4 unless option 0x40 fixes it, or the shooter has section 7
  // open with the gun-motion client connected.
  if ((m_app.ProjDisplayOptions & kProjectorPanelOnly) == 0 &&
      !(port.ExpandedSection() == 7 && port.IsGunMotionConnected()))
    port.ExpandSection(4);
  port.SetSidePanelSplit(kSidePanelSplit);
  port.RefreshViewLayout();
}

void FrameSessionControl::OnShootTarget() {
  const TargetRunState& run = m_frame.RunState();
  CShootingSession* session = m_frame.Session();
  if (m_frame.Cycle().sessionMode == kSessionRestart) return;
  if (session != nullptr && !session->ConfirmChange()) return;
  // The password guards a start. The same command stops a running session through StartSession,
  // and that needs no password.
  if (!run.SessionRunning()) {
    m_ports.access.Open(m_frame.CurrentUser());
    if (!PasswordGiven(m_ports.access)) return;
  }
  m_frame.ClearViewMessages();
  SessionWindowPort& port = m_ports.window;
  port.SetSectionState(3, kSectionHidden);
  if ((m_app.ProjDisplayOptions & kProjectorPanelOnly) == 0 &&
      !(port.ExpandedSection() == 7 && port.IsGunMotionConnected()))
    port.ExpandSection(4);
  // In multi-shooter training the target is shot as an exercise, and demoFlag is not read again
  // from the menu.
  const bool training = m_frame.MultiShooterTraining();
  if (!training) TakeDemoCheck();
  m_frame.TargetCyclePart().SetAutoShotMode(m_app.DemoMode > 0 ? demoFlag : 0);
  StartSession(training ? kSessionExercise : kSessionSingleTarget, 0);
}

void FrameSessionControl::OnShootFromTarget() {
  TargetCycleState& cycle = m_frame.Cycle();
  if (cycle.currentTarget <= 0) {
    OnShootLayout();
    return;
  }
  if (cycle.sessionMode == kSessionRestart) return;
  if (!m_frame.RunState().SessionRunning()) {
    m_ports.access.Open(m_frame.CurrentUser());
    if (!PasswordGiven(m_ports.access)) return;
  }
  const CTargetRound* order = m_frame.Layout().GetSquadOrder(m_frame.SquadOrderNumber());
  // Starts at the count, which is one past the last entry, and stays there when the target is not
  // in the order. The first match wins: in the order 3, 7, 7, 9 target 7 gives position 1. Without
  // an order the position is 0.
  int position = order != nullptr ? order->GetTargetCount() : 0;
  for (int i = 0; order != nullptr && i < order->GetTargetCount(); ++i) {
    if (order->GetTarget(i) == cycle.currentTarget) {
      position = i;
      break;
    }
  }
  cycle.roundPosition = position;
  m_frame.ClearViewMessages();
  StartSession(kSessionCompleteLayout, 1);
}

void FrameSessionControl::PrepareLayoutSession(int options) {
  SessionWindowPort& port = m_ports.window;
  // Bit 1 keeps the current target and round position; without it the layout starts over at target
  // 1.
  if ((options & 1) == 0) {
    TargetCycleState& cycle = m_frame.Cycle();
    cycle.currentTarget = 1;
    cycle.roundPosition = 0;
    m_frame.SelectTarget(1, -1);
    port.ShowLayoutOnForm();
  }
  m_frame.ClearViewMessages();
  if ((m_app.ProjDisplayOptions & kProjectorPanelOnly) == 0) {
    port.SetSectionState(3, kSectionHidden);
    port.ExpandSection(4);
    port.SetSidePanelSplit(kSidePanelSplit);
    RelayoutWithSidePanel();
  }
}

void FrameSessionControl::OnOpenCompetition() {
  SessionWindowPort& port = m_ports.window;
  CShootingSession* session = m_frame.Session();
  if (session != nullptr && !session->ConfirmChange()) return;
  if (!port.IsSimulatorReady(true)) return;
  m_frame.StopTarget();
  ShootDialogs& dialogs = m_ports.dialogs;
  ShootDialogs::CompetitionChoice choice = dialogs.RunOpenCompetition();
  if (!choice.ok) return;
  if (!choice.hasShooters || !choice.competition) {
    // Without a shooter who owns a gun the competition's own end dialog says so.
    const CString text = m_frame.RootMessage(kMessageNoShooters, {});
    if (!choice.competition || !dialogs.ShowCompetitionText(*choice.competition, text)) port.ShowWarningBox(text);
    return;
  }
  // The competition session's maker is registered with the competition panel and dialogs.
  const auto& maker = GetSessionFactory().competition;
  if (!maker) return;
  // Attaches the competition's session without starting it. The session commands are locked when
  // the attach succeeds, and EndSessionMode unlocks them.
  if (SetSession(maker(*choice.competition).release(), 0) >= 0) port.EnableCommands(SessionCommands(), false);
}

void FrameSessionControl::OnShootSquad() {
  SessionWindowPort& port = m_ports.window;
  if (!port.IsSimulatorReady(true)) return;
  ShootDialogs& dialogs = m_ports.dialogs;
  ShootAccessPort& access = m_ports.access;
  access.Open(m_frame.CurrentUser());
  // The squad of the last round is taken again without asking, but not when the shooters pay: then
  // a squad has to be selected anew. Access must be open by now, as ShootersPay reads it.
  const bool reused = m_frame.ActiveSquad() != nullptr && !access.ShootersPay();
  auto restoreSidebar = [this, &port] {
    for (const int section : {1, 4, 7}) port.SetSectionState(section, kSectionShown);
    if (m_app.ShowCoaching != 0) port.SetSectionState(2, kSectionShown);
    port.SetSectionState(3, kSectionHidden);
    port.ExpandSection(4);
  };
  // Stays null for a reused squad, and the login and the start receive it that way.
  CSquad* chosen = nullptr;
  if (reused) {
    m_frame.ActiveSquad()->ResetRound();
  } else {
    chosen = dialogs.RunSelectSquad();
    // Cancelling the selection also gives up the squad that was active before.
    if (chosen == nullptr) {
      DeleteActiveSquad();
      restoreSidebar();
      return;
    }
    DeleteActiveSquad();
    m_frame.SetActiveSquad(std::make_unique<CActiveSquad>());
    m_frame.ActiveSquad()->LoadMembers(chosen, Users(m_app));
  }
  CActiveSquad& squad = *m_frame.ActiveSquad();
  m_frame.SquadWindow().ClearSquadSelection();
  // Members without a gun are named in one box, such as "A, B", but the squad goes on to the
  // login.
  std::vector<CString> withoutGuns;
  for (int i = 0; i < squad.GetMemberCount(); ++i) {
    const CUserDetails* member = squad.GetMember(i);
    if (member != nullptr && member->guns.GetCount() == 0) withoutGuns.push_back(member->name);
  }
  if (!withoutGuns.empty()) {
    CString list;
    for (const CString& name : withoutGuns) list += (list.IsEmpty() ? L"" : L", ") + name;
    port.ShowInformationBox(m_frame.RootMessage(kMessageSquadMembersWithoutGuns, {list}));
  }
  const bool sessionLayout = m_frame.SessionLayout();
  // The squad's own layout comes first, whether newly chosen or reused. Next is the frame's
  // layout, taken from the saved path while a session's layout is loaded, and last the squad
  // layout from the settings.
  CString layoutPath = sessionLayout ? m_frame.SavedLayoutPath() : m_frame.CurrentLayoutPath();
  if (chosen != nullptr && !chosen->layout.IsEmpty()) layoutPath = chosen->layout;
  if (reused && squad.GetSquad() != nullptr && !squad.GetSquad()->layout.IsEmpty())
    layoutPath = squad.GetSquad()->layout;
  if (layoutPath.IsEmpty()) layoutPath = m_app.SquadLayoutName;
  // Saved just when the frame's own layout is loaded. Otherwise the borrowed layout would
  // overwrite the path and target that RestorePreviousLayout has to bring back.
  if (!sessionLayout) {
    m_frame.SavedLayoutPath() = m_frame.CurrentLayoutPath();
    m_frame.SavedTarget() = m_frame.Cycle().currentTarget;
  }
  const ShootDialogs::SquadLogin login = dialogs.RunSquadLogin(squad, reused, layoutPath, chosen);
  // Cancelled, the login's layout did not load or the session refused to start: back to the
  // layout before, without the squad.
  if (!login.ok || !m_frame.SquadSession().StartLoggedInSquad(login, chosen)) {
    m_frame.RestorePreviousLayout();
    DeleteActiveSquad();
    restoreSidebar();
  }
}
