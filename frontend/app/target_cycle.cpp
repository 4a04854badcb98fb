// The target cycle of the main frame: a layout target made current, its traps prepared in the
// engine and played into the unit, the countdown or the shooter's call releasing it after its
// delay, and the frame's timers. Everything runs on the window thread; the window, the engine
// and the clock are reached through the ports of target_cycle.h, the rest of the frame through
// FrameForTargetCycle.
#include "app/target_cycle.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

#include "app/frame_arcade.h"
#include "app/frame_coaching.h"
#include "app/frame_gun_motion.h"
#include "app/frame_ports.h"
#include "app/frame_projector.h"
#include "app/frame_projector_cycle.h"
#include "app/frame_projector_launch.h"
#include "app/frame_session.h"
#include "app/frame_session_rifle.h"
#include "app/frame_session_squad.h"
#include "app/frame_shot_group.h"
#include "app/frame_training.h"
#include "app/frame_walk.h"
#include "app/frame_window_ops.h"
#include "app/shot_tests.h"
#include "app/target_shot.h"
#include "app/target_stop_motion.h"
#include "data/gun_details.h"
#include "data/layout_items.h"
#include "data/multi_shooter_training.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/app_platform.h"
#include "foundation/number_text.h"
#include "foundation/played_sounds.h"
#include "sessions/active_squad.h"
#include "sessions/coaching_script.h"
#include "sessions/shooting_session.h"
#include "sessions/too_far_timer.h"

namespace {

constexpr unsigned kWmUser = 0x400;
constexpr unsigned kPatternTestTimeoutMessage = kWmUser + 52;
constexpr unsigned kSequenceFlags = 0x20002;
constexpr int kNoTargetToLaunch = 58;
constexpr int kCannotReachTraps = 13;
// The unit's play flag: the projector shows the targets, the unit's laser stays off.
constexpr unsigned kProjectorPlays = 0x800;
// The rifle plate's start text (the end texts' first, + the trigger mode) on the projector group:
// five seconds, over the rifle panels too.
constexpr int kRifleStartSeconds = 5;
constexpr int kRifleStartStyle = 0x200;
// Layout options that release at once (plinking).
constexpr int kPlinkingOptions = layout::kPopup | layout::kStatic | layout::kLight;

bool IsSessionLayoutMode(int mode) { return mode == 2 || mode == 4 || mode == 5; }

// 1 to 5, each equally likely from a source of 0..32767 (draws above 32764 are drawn again).
int DrawTrenchTrap(CycleSystemPort& system) {
  for (;;) {
    const int r = system.Random();
    if (r >= 0 && r < 32765) return 1 + r % 5;
  }
}

}  // namespace

// ---- pure decisions ------------------------------------------------------------------------

int ReleaseDelayMs(const ReleaseDelayInput& in) {
  double ms = in.voiceReleaseDelay * 1000.0;
  if (in.layoutMaximum > 0) {
    ms += in.layoutMinimum * 1000.0 + (in.layoutMaximum - in.layoutMinimum) * 1000.0 * in.random / 32767.0 + 1.0;
  } else {
    ms += in.trapDelay * 1000.0;
    if (in.exerciseStep)
      ms += in.exerciseRandomDelayMs;
    else if (in.randomLaunchDelay > 0)
      ms += in.random * in.randomLaunchDelay * 1000.0 / 32767.0;
  }
  // Converting a value beyond an int's range would be undefined.
  if (!(ms > 0)) return 0;
  if (ms >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(ms);
}

int ReportDelayMs(const CAppData& app, CycleExercise* step, CycleSystemPort& system) {
  ReleaseDelayInput delay;
  delay.trapDelay = app.OnReportDelay;
  delay.randomLaunchDelay = app.RandomLaunchDelay;
  delay.exerciseStep = step != nullptr;
  delay.exerciseRandomDelayMs = step != nullptr ? step->RandomReleaseDelayMs() : 0;
  delay.random = step == nullptr && app.RandomLaunchDelay > 0 ? system.Random() : 0;
  return ReleaseDelayMs(delay);
}

unsigned SimPlayFlags(const PlayFlagsInput& in) {
  unsigned flags = 0x200;
  if (in.targetKind == 2 || in.targetKind == 3) flags |= 0x001;
  if (in.laserStartingPosition == 1) flags |= 0x400;
  if (in.standDisplay == 2) flags |= 0x002;
  if (in.firstTrap == -1)
    flags |= 0x060;
  else if (in.firstTrap > 0)
    flags |= (in.trapB != 0 && in.firstTrap == in.trapB) ? 0x068u : 0x028u;
  const unsigned arcadeMode = (in.arcadeOptions >> 2) & 7u;
  if (in.projectorVisible && (!in.simulatorOpen || arcadeMode == 3 || in.gameTarget || arcadeMode == 4)) flags |= 0x800;
  if (in.rifleGun && in.gameTargetAWithoutFlight) flags &= ~0x800u;
  if (in.standingTargets) flags |= 0x1000u;
  return flags;
}

bool PlinkingTargetsStand(int disciplineFlags, int sessionMode) {
  return (disciplineFlags & kPlinkingOptions) != 0 && sessionMode == kSessionCompleteLayout;
}

bool TrenchStationAngle(int station, double* angle) {
  static const double kAngles[5] = {71.5651, 80.5377, 90.0, 99.4623, 108.4349};
  if (station < 1 || station > 5) return false;
  *angle = kAngles[station - 1];
  return true;
}

// ---- selection and preparation --------------------------------------------------------------

bool FrameTargetCycle::SelectTarget(int target, int refresh) {
  CWorldDefinition& layout = m_frame.Layout();
  TargetCycleState& cycle = m_frame.Cycle();
  if (target > layout.GetTargetCount()) return false;
  LayoutTarget* record = layout.GetTarget(target);
  const int previousStation = cycle.currentStation;
  const int previousTarget = cycle.currentTarget;
  cycle.currentTarget = target;
  cycle.currentStation = record ? record->stand : 0;
  cycle.trapA = record ? record->firstTrap : 0;
  cycle.trapB = record ? record->secondTrap : 0;
  cycle.targetKind = record ? record->kind : 0;
  cycle.shotsAllowed = 2;

  const int ruleTarget = target == 0 ? 1 : target;
  cycle.gameTargetA = layout.FindScoringRule(ruleTarget, cycle.trapA);
  cycle.gameTargetB = layout.FindScoringRule(ruleTarget, cycle.trapB);
  if (cycle.gameTargetA && record) cycle.gameTargetA->SetTargetRecord(record);
  if (cycle.gameTargetB && record) cycle.gameTargetB->SetTargetRecord(record);

  if ((layout.DisciplineFlags() & layout::kTrench) != 0) {
    cycle.trapA = DrawTrenchTrap(m_ports.system);
    double angle = 0;
    if (record && TrenchStationAngle(cycle.currentStation, &angle)) record->viewAngle = angle;
  }

  // Stop motion is left by ClearShotObjects; its display's objects go as well.
  const bool wasStopMotion = m_run.m_stopMotionActive;
  ClearShotObjects();
  if (refresh > 0 || wasStopMotion || (refresh < 0 && !IsSessionLayoutMode(cycle.sessionMode)))
    m_ports.engine.DeleteSceneObjects();

  m_ports.panels.ShowToolsAngle(record ? record->viewAngle : 0.0);
  const LayoutTrap* trapA = layout.GetTrap(cycle.trapA);
  const LayoutTrap* trapB = layout.GetTrap(cycle.trapB);
  const CString nameA =
      trapA && trapA->name[0] ? CString(trapA->name) : m_ports.system.RootMessage(kNoTrapAMessage, {});
  const CString nameB =
      trapB && trapB->name[0] ? CString(trapB->name) : m_ports.system.RootMessage(kNoTrapBMessage, {});
  m_ports.panels.ShowTrapNames(nameA, nameB);

  const int standIndex = cycle.currentStation > 0 ? cycle.currentStation - 1 : 0;
  const int targetIndex = target > 0 ? target - 1 : 0;
  m_ports.engine.ShowShooterInMainView(standIndex, targetIndex);
  m_ports.engine.SetSimulatorShooter();
  PrepareWithChecks();
  m_ports.engine.InvalidateViews();
  m_ports.engine.SetSimulatorView();
  PrepareWithChecks();

  // The camera: the stand view follows a running session or a list exercise, else the main view.
  const int mode = cycle.sessionMode;
  int view = -1;
  if (IsSessionLayoutMode(mode) || (mode == 1 && m_run.m_sessionRunning) ||
      (m_frame.ExerciseStep() && m_frame.ExerciseStep()->Type() == 0)) {
    const LayoutStand* stand = layout.GetStand(cycle.currentStation);
    m_ports.panels.SetStandWindowCaption(m_ports.system.RootMessage(22, {stand ? CString(stand->name) : CString()}));
    view = FrameViewsPort::kStandView;
  } else if (mode >= 1) {
    view = FrameViewsPort::kMainView;
  }
  if (view >= 0) {
    // The test plate's shot test stays at its plate.
    if (m_app.WalkBetweenStands != 0 && previousStation > 0 && !m_frame.ShotTestMode() && !m_frame.Replaying()) {
      m_ports.engine.WalkToStand(view, std::max(previousStation - 1, 0), standIndex, std::max(previousTarget - 1, 0),
                                 targetIndex);
    } else {
      m_ports.views.SetStandView(static_cast<FrameViewsPort::View>(view));
    }
  }
  m_ports.panels.InitialiseToolsControls();
  if (CCoachingScript* script = m_frame.Coaching().Script()) script->Restart();
  // The wall shows the picture of this layout and target, not the one it was made with.
  m_ports.projectorWindow.SetProjectorBackground();
  m_ports.engine.SetSimulatorShooter();
  m_frame.SyncShotGate();
  if (!m_run.m_sessionRunning && mode != 5 && !m_frame.Replaying() && !m_run.m_walkRunning)
    m_frame.ArmArcadeShooting(2);
  m_frame.UpdateModeButtons();  // the positions' button follows the target's first game target
  return true;
}

// The frame's preparation step: the traps prepared without loading the unit, the flight paths
// drawn, an unreachable trap remembered for the warning (not shown here).
int FrameTargetCycle::PrepareWithChecks() {
  TargetCycleState& cycle = m_frame.Cycle();
  const int result = PrepareTargets(false, 0);
  if (result == 0 && cycle.sessionMode != 2 && cycle.sessionMode != 5) m_frame.DrawFlightPaths();
  if (result == kCannotReachTraps) m_run.m_gameTargetWarning |= 1;
  return result;
}

int FrameTargetCycle::PrepareCurrentTargets(bool checkStart) {
  const TargetCycleState& cycle = m_frame.Cycle();
  const int result = PrepareTargets(cycle.trapA, cycle.trapB, checkStart ? 1 : 0, 0);
  m_run.m_gameTargetWarning = 0;
  if (result == 0 && cycle.sessionMode != 2 && cycle.sessionMode != 5) m_frame.DrawFlightPaths();
  if (result == kCannotReachTraps) {
    m_run.m_gameTargetWarning |= 1;
    if (checkStart) m_frame.CheckFlightData();
  }
  return result;
}

void FrameTargetCycle::ShowForTarget(int target, const std::function<void()>& show) {
  TargetCycleState& cycle = m_frame.Cycle();
  const LayoutTarget* record = target > 0 ? m_frame.Layout().GetTarget(target) : nullptr;
  if (record == nullptr || target == cycle.currentTarget) {
    show();
    return;
  }
  const TargetCycleState current = cycle;
  cycle.currentTarget = target;
  cycle.currentStation = record->stand;
  cycle.trapA = record->firstTrap;
  cycle.trapB = record->secondTrap;
  PrepareWithChecks();
  show();
  cycle.currentTarget = current.currentTarget;
  cycle.currentStation = current.currentStation;
  cycle.trapA = current.trapA;
  cycle.trapB = current.trapB;
  PrepareWithChecks();
}

void FrameTargetCycle::OnTargetSelected(int itemIndex) {
  CWorldDefinition& layout = m_frame.Layout();
  TargetCycleState& cycle = m_frame.Cycle();
  m_frame.StopTarget();
  int value = static_cast<int>(m_ports.panels.TargetListItemData(itemIndex));
  if (value < 0) {
    cycle.currentRound = -1 - value;
    cycle.roundOrder = layout.GetSquadOrder(cycle.currentRound);
    value = 0;
  }
  m_ports.engine.ClearPendingShot();
  m_frame.SelectTarget(value, -1);
  m_ports.panels.ShowMainViewPane();
  m_ports.engine.ClearViewMessages();
  ClearShotObjects();
  // The card shows the chosen target (in idle mode it showed the one before).
  m_frame.UpdateScoreCard();
  if (!m_run.m_sessionRunning && cycle.sessionMode != 5 && cycle.currentTarget > 0)
    m_ports.panels.MarkScoreCardTarget(cycle.currentTarget - 1);
  m_ports.panels.MarkRoomStand(cycle.currentTarget > 0 ? cycle.currentTarget - 1 : 0);
  if (!m_frame.AnchorErrors().empty()) m_ports.panels.ShowAnchorErrors(m_frame.AnchorErrors());
  // The wall keeps only the chosen target's shot marks.
  m_frame.ProjectorLaunch().ShowTargetShots();
  RefreshProjectorTargets();
}

int FrameTargetCycle::PrepareTargets(int trapA, int trapB, int loadUnit, int flags) {
  TargetCycleState& cycle = m_frame.Cycle();
  cycle.trapA = trapA;
  cycle.trapB = trapB;
  return PrepareTargets(loadUnit != 0, flags);
}

int FrameTargetCycle::PrepareTargets(bool loadUnit, int flags) {
  CWorldDefinition& layout = m_frame.Layout();
  TargetCycleState& cycle = m_frame.Cycle();
  for (GameRule* game : {cycle.gameTargetA, cycle.gameTargetB}) {
    if (game == nullptr) continue;
    if (m_ports.gameTargets.LoadFlight(game) == -1) {
      CString text;
      text.Format(L"Can't load flight file: %ls", m_ports.gameTargets.Name(game).GetString());
      m_ports.system.ShowMessageBox(text, CString(), msgbox::kOk | msgbox::kIconWarning);
      return -1;
    }
  }
  if (CShootingSession* session = m_frame.Session())
    session->ShowTargetDistances(&layout, cycle.currentStation, cycle.trapA, cycle.trapB);
  else
    m_ports.panels.ShowTargetDistances(cycle.currentStation, cycle.trapA, cycle.trapB);
  m_ports.engine.LoadDisplayOffsets();
  m_ports.engine.ClearPendingShot();
  if (cycle.trapA != 0) {
    if (m_frame.PrepareTrap(cycle.trapA, flags) == 0) return 0;
    m_run.m_flightTimes[0] = m_ports.engine.StoreFlightTime(0);
  }
  if (cycle.trapB > 0) {
    m_frame.PrepareTrap(cycle.trapB, flags);
    m_run.m_flightTimes[1] = m_ports.engine.StoreFlightTime(1);
  }
  m_frame.UpdateAnchorErrors();
  int result = 0;
  if (loadUnit && m_ports.views.IsSimulatorOpen()) {
    const int target = cycle.currentTarget == 0 ? 1 : cycle.currentTarget;
    // Without trap A, trap B goes into head 0 as well as into head 1.
    if (cycle.trapA != 0)
      result = m_ports.engine.ShowTrapLaunchPosition(cycle.trapA, 0, target);
    else if (cycle.trapB > 0)
      result = m_ports.engine.ShowTrapLaunchPosition(cycle.trapB, 0, target);
    if (cycle.trapB > 0) result = m_ports.engine.ShowTrapLaunchPosition(cycle.trapB, 1, target);
  }
  return result;
}

void FrameTargetCycle::PrepareTrapInEngine(int trap, int flags, CShootingSession* adjuster) {
  m_ports.engine.PrepareTrap(trap, flags, adjuster);
}

int FrameTargetCycle::PrepareTrap(int trap, int flags) {
  CWorldDefinition& layout = m_frame.Layout();
  TargetCycleState& cycle = m_frame.Cycle();
  const int stand = cycle.currentStation > 0 ? cycle.currentStation - 1 : 0;
  const int target = cycle.currentTarget > 0 ? cycle.currentTarget - 1 : 0;
  m_ports.engine.SetCameraToStand(stand, target);
  if (m_ports.engine.ShowTargetOfStand(cycle.currentTarget, 0, cycle.targetKind, trap, 0) == 2) flags |= 4;
  if (CShootingSession* session = m_frame.Session())
    return session->PrepareTrap(trap, layout.GetTarget(cycle.currentTarget), flags);
  m_ports.engine.PrepareTrap(trap, flags, nullptr);
  return 1;
}

void FrameTargetCycle::SetTargetViewAngle(int station, int angle) {
  CWorldDefinition& layout = m_frame.Layout();
  TargetCycleState& cycle = m_frame.Cycle();
  layout.SaveViewAngle(station, IntText(m_frame.CurrentUser() ? m_frame.CurrentUser()->UserID : 0).GetString(), angle);
  m_frame.SelectTarget(cycle.currentTarget, -1);
}

void FrameTargetCycle::ClearShotObjects() {
  if (m_run.m_stopMotionActive) {
    m_run.m_stopMotionMode = -1;
    m_ports.panels.ResetStopMotionControls();
    m_run.m_stopMotionActive = false;
    m_run.m_stopMotionMode = 0;
    m_frame.StopMotionPart().ForgetFrozenClays();
    if (m_ports.views.IsSimulatorOpen()) m_ports.engine.SimStop(0x13);
  }
  DeletePatterns();
  KeepShotMarker(0);
  m_frame.SyncShotGate();
}

int FrameTargetCycle::DrawFlightPaths() {
  TargetCycleState& cycle = m_frame.Cycle();
  m_ports.engine.DeletePreviewObjects();
  ClayDrawRequest request;
  m_ports.engine.SetSimulatorView();
  int id = 0;
  // The trap that coaching does not coach is drawn in colour 5.
  const auto colour = [&](std::uint16_t c) {
    for (std::uint16_t& word : request.colours) word = c;
  };
  CCoachingScript* coaching = m_frame.Coaching().Script();
  colour(coaching != nullptr && coaching->IsCurrentTrap(cycle.trapB) && cycle.trapB > 0 ? 5 : 7);
  if (const int error = m_ports.engine.DrawClayPath(cycle.trapA, request, &id)) return error;
  m_ports.engine.ShowPreviewObject(id);
  if (cycle.trapB > 0) {
    colour(coaching != nullptr && coaching->IsCurrentTrap(cycle.trapA) ? 5 : 7);
    if (const int error = m_ports.engine.DrawClayPath(cycle.trapB, request, &id)) return error;
    m_ports.engine.ShowPreviewObject(id);
  }
  return 0;
}

void FrameTargetCycle::RefreshProjectorTargets() {
  if (!m_ports.projectorWindow.Exists()) return;
  // Between targets the wall's arcade game takes shots.
  if (!m_run.m_sessionRunning && m_frame.Cycle().sessionMode != kSessionSquad && !m_frame.Replaying())
    m_frame.ArmArcadeShooting(2);
  m_frame.UpdateAnchorErrors();
  m_ports.projectorWindow.ShowCurrentTargets();
}

int FrameTargetCycle::CheckFlightData() {
  if (m_run.m_gameTargetWarning & 1)
    m_ports.system.ShowMessageBox(m_ports.system.RootMessage(kFlightDataWarningMessage, {}),
                                  m_ports.system.RootMessage(1, {}), msgbox::kOk | msgbox::kIconWarning);
  return m_run.m_gameTargetWarning;
}

// ---- running a target ------------------------------------------------------------------------

// RunTarget's steps, in their order: the target presented and armed, waiting for its release.
void FrameTargetCycle::RunTarget(int speedPercent) {
  if (!CreditsCoverTarget()) return;
  TakeTargetKind();
  TakeShootingPosition();
  CString status;
  ReadyTarget(speedPercent, &status);
  m_frame.ProjectorCycle().PresentTarget();
  ShowTargetStatus();
  // Coaching prepares the targets itself from its release button on (a plan's exercise of a
  // type other than 0 prepares as ever).
  if (!m_frame.Coaching().Prepares() || (m_frame.ExerciseStep() != nullptr && m_frame.ExerciseStep()->Type() != 0))
    PrepareTargets(true, 0);
  MarkTargetOnPanels();
  m_frame.SetTooFarDistance(m_app.TargetDistanceSound > 0 ? m_app.TargetDistanceSound : 0.0);
  CheckGameTargetFlight();
  AddRoundText(&status);
  AddPairText(&status);
  FollowTrapAOnOneHead();
  PlayRequest play = BuildPlay();
  m_frame.ArmArcadeShooting(1);
  m_run.m_targetPresented = true;
  if (!PlayIntoUnit(play)) {
    // Nothing armed: the wall goes back to its idle screen in time, and the hub hears of no launch.
    RestartProjectorIdleTimer();
    return;
  }
  ArmTarget(play);
  LaunchOnProjector(m_run.m_speed, true);
  ShowTargetOnViews(status);
  m_frame.ProjectorCycle().DrawStartMarks();
  StartCountdown();
  RestartProjectorIdleTimer();
  if (m_ports.gunMotion.Exists()) m_ports.gunMotion.TargetLaunched(false, 0);
}

bool FrameTargetCycle::CreditsCoverTarget() {
  const TargetCycleState& cycle = m_frame.Cycle();
  if (!m_accessCredits.ChargesTargets()) return true;
  const int charge = m_accessCredits.GetCharge(1, cycle.trapB != 0 ? 2 : 1);
  if (charge == 0) return true;
  ShowCreditWarning(m_frame.CurrentUser() ? m_frame.CurrentUser()->name : CString(), charge,
                    m_accessCredits.GetCredits(), charge <= 1 ? kCreditShortMessage : kCreditsShortMessage);
  m_frame.StopTarget();
  return false;
}

// A rifle target's kind (set by the rifle target) stays.
void FrameTargetCycle::TakeTargetKind() {
  TargetCycleState& cycle = m_frame.Cycle();
  const LayoutTarget* record = m_frame.Layout().GetTarget(cycle.currentTarget);
  if (cycle.targetKind != 1000 && record) cycle.targetKind = record->kind;
  m_run.m_killsA = m_run.m_killsB = m_run.m_countedA = 0;
  // The shot sound follows the gun and the layout (a file already loaded is kept).
  m_frame.TargetShots().LoadShotSound();
}

void FrameTargetCycle::TakeShootingPosition() {
  const TargetCycleState& cycle = m_frame.Cycle();
  const int letter =
      cycle.gameTargetA ? m_ports.gameTargets.NextSequenceCode(cycle.gameTargetA, 0) : static_cast<int>('S');
  m_frame.WindowOps().SetShooterPosition(letter, false, 0);
  // The birds presented show their highlight pictures until a shot.
  for (GameRule* game : {cycle.gameTargetA, cycle.gameTargetB}) {
    if (game != nullptr) m_ports.gameTargets.ShowHighlightImages(game);
  }
}

// The display kept on, the projector views told of the session's state, the target's wind, the
// session's status text and the clay speed.
void FrameTargetCycle::ReadyTarget(int speedPercent, CString* status) {
  m_ports.system.KeepDisplayOn();
  m_frame.ProjectorCycle().TellSessionState();
  m_ports.engine.RandomizeWind();
  m_frame.ProjectorLaunch().ShowWind();  // the dial follows the target's wind
  if (CShootingSession* session = m_frame.Session()) session->BeginTarget(status);
  if (speedPercent >= 1)
    m_run.m_speed = speedPercent / 100.0;
  else
    m_run.m_speed = m_frame.Session() ? m_frame.Session()->GetTargetSpeed() : 1.0;
}

void FrameTargetCycle::ShowTargetStatus() {
  const CWorldDefinition& layout = m_frame.Layout();
  const TargetCycleState& cycle = m_frame.Cycle();
  const LayoutTarget* record = layout.GetTarget(cycle.currentTarget);
  const bool autoRelease = m_app.AutoReleaseInterval > 0 || (layout.PlayOptions() & layout::kAutoRelease) != 0;
  const int statusMessage = cycle.sessionMode == 3 ? kExerciseStepMessage
                            : autoRelease          ? kCountdownMessage
                                                   : kReadyToCallMessage;
  m_ports.panels.SetStatusText(m_ports.system.RootMessage(statusMessage, {record ? CString(record->name) : CString()}));
  if (!(cycle.sessionMode == 2 && cycle.currentTarget != 1)) m_ports.panels.ShowTargetOnForm(cycle.currentTarget);
  m_ports.panels.SendPanelLamp(kLampGrey, 0);
}

// A shooting squad marks whose turn it is, else the score card marks the target; the room plan
// marks the stand unless the rifle plate stands in the view's place.
void FrameTargetCycle::MarkTargetOnPanels() {
  const TargetCycleState& cycle = m_frame.Cycle();
  if (cycle.sessionMode == kSessionSquad && m_frame.ActiveSquad() != nullptr) {
    m_frame.SquadWindow().SelectSquadShooter(m_frame.ActiveSquad()->GetCurrentShooter(), cycle.currentTarget - 1);
  } else if (cycle.currentTarget > 0) {
    m_ports.panels.MarkScoreCardTarget(cycle.currentTarget - 1);
  }
  if (!m_frame.RifleWindow().PlateShown())
    m_ports.panels.MarkRoomStand(cycle.currentTarget > 0 ? cycle.currentTarget - 1 : 0);
}

void FrameTargetCycle::CheckGameTargetFlight() {
  const TargetCycleState& cycle = m_frame.Cycle();
  if (cycle.gameTargetA && !m_ports.gameTargets.HasFlight(cycle.gameTargetA) &&
      !m_ports.engine.TrapsStartInRoom(cycle.trapA, cycle.trapB)) {
    m_run.m_gameTargetWarning = 1;
    m_frame.CheckFlightData();
  }
}

// The round text: how often this target came up so far in the round.
void FrameTargetCycle::AddRoundText(CString* status) {
  const CWorldDefinition& layout = m_frame.Layout();
  const TargetCycleState& cycle = m_frame.Cycle();
  if (!(cycle.sessionMode == 2 || cycle.sessionMode == 5 ||
        (m_frame.ExerciseStep() && m_frame.ExerciseStep()->Type() == 0)) ||
      cycle.roundOrder == nullptr || cycle.roundOrder->GetTargetCount() <= 0)
    return;
  const LayoutTarget* record = layout.GetTarget(cycle.currentTarget);
  const LayoutStand* stand = layout.GetStand(cycle.currentStation);
  int count = 0;
  for (int i = 0; i <= cycle.roundPosition && i < cycle.roundOrder->GetTargetCount(); ++i)
    if (cycle.roundOrder->GetTarget(i) == cycle.currentTarget) ++count;
  const std::vector<CString> items = {record ? CString(record->name) : CString(),
                                      stand ? CString(stand->name) : CString(),
                                      IntText(count),
                                      cycle.roundOrder->GetName(),
                                      m_ports.system.RootMessage(m_app.ImperialMeasures ? 12 : 11, {}),
                                      IntText(cycle.currentTarget),
                                      IntText(cycle.currentStation)};
  *status +=
      m_ports.system.RootMessage(count >= 1 && cycle.sessionMode != 5 ? kRoundRepeatMessage : kRoundMessage, items);
}

// The pair text: which clay flies first.
void FrameTargetCycle::AddPairText(CString* status) {
  const CWorldDefinition& layout = m_frame.Layout();
  const TargetCycleState& cycle = m_frame.Cycle();
  const LayoutTarget* record = layout.GetTarget(cycle.currentTarget);
  const int firstTrap = record ? record->markedTrap : 0;
  const bool bothTraps = cycle.trapA != 0 && cycle.trapB != 0;
  const bool twoHeads = m_ports.engine.DeviceType() == 2;
  if (firstTrap == -1 && bothTraps && twoHeads) {
    if (!status->IsEmpty()) *status += L"\r\n\r\n";
    *status += m_ports.system.RootMessage(kReportPairMessage, {});
  } else if (firstTrap > 0 && twoHeads && bothTraps) {
    const LayoutTrap* trapA = layout.GetTrap(cycle.trapA);
    const LayoutTrap* trapB = layout.GetTrap(cycle.trapB);
    const std::vector<CString> items = {trapA ? CString(trapA->name) : CString(),
                                        trapB ? CString(trapB->name) : CString()};
    *status += m_ports.system.RootMessage(kPairOrderMessage, items);
    *status += L" ";
    *status += m_ports.system.RootMessage(firstTrap == cycle.trapB ? kTrapBFirstMessage : kTrapAFirstMessage, items);
  }
}

// One head shows the second bird once the first clay's flight is over (its flight time as
// prepared).
void FrameTargetCycle::FollowTrapAOnOneHead() {
  const TargetCycleState& cycle = m_frame.Cycle();
  if (m_ports.engine.DeviceType() != 2 && cycle.gameTargetB)
    m_ports.gameTargets.FollowTrapA(cycle.gameTargetB, m_run.m_flightTimes[0]);
}

// The play flags, the view's distance words, the launch mode and the acoustic release.
FrameTargetCycle::PlayRequest FrameTargetCycle::BuildPlay() {
  const CWorldDefinition& layout = m_frame.Layout();
  const TargetCycleState& cycle = m_frame.Cycle();
  const LayoutTarget* record = layout.GetTarget(cycle.currentTarget);
  PlayFlagsInput in;
  in.targetKind = cycle.targetKind;
  in.laserStartingPosition = m_app.LaserStartingPosition;
  in.standDisplay = m_ports.engine.ShowTargetOfStand(cycle.currentTarget, 0, cycle.targetKind, cycle.trapA, 0);
  in.firstTrap = record ? record->markedTrap : 0;
  in.trapB = cycle.trapB;
  in.simulatorOpen = m_ports.views.IsSimulatorOpen();
  in.arcadeOptions = m_app.ArcadeOptions;
  in.gameTarget = cycle.gameTargetA != nullptr || cycle.gameTargetB != nullptr;
  in.standingTargets = PlinkingTargetsStand(layout.DisciplineFlags(), cycle.sessionMode);
  // The projector window shows the targets itself (game targets, no unit, the arcade's modes).
  in.projectorVisible = m_ports.projectorWindow.IsVisible();
  in.rifleGun = m_frame.CurrentGun() != nullptr && m_frame.CurrentGun()->GunType != gun::kShotgun;
  in.gameTargetAWithoutFlight = cycle.gameTargetA && !m_ports.gameTargets.HasFlight(cycle.gameTargetA);
  PlayRequest play;
  play.flags = SimPlayFlags(in);
  play.standingTargets = in.standingTargets;
  m_ports.engine.SetDistanceWords(m_app.DistanceFormat ? 8 : 0);
  {
    const ShotLockHeld lock = m_run.LockShots();
    play.continuing = m_run.m_continuing;
  }
  play.mode = play.continuing ? 1 : 3;
  // While coaching holds the target, neither the unit's acoustic release nor the auto-release
  // releases it: the side bar's release button does.
  if ((m_app.AutoReleaseInterval > 0 && m_app.AutoReleaseOverride == 0) || m_frame.Coaching().Holds() ||
      play.standingTargets) {
    play.mode &= ~2;
    play.acoustic = 0;
  }
  return play;
}

// Into the unit, unless the session chose and plays the target; false when the unit refused it
// (nothing is armed then).
bool FrameTargetCycle::PlayIntoUnit(PlayRequest& play) {
  const TargetCycleState& cycle = m_frame.Cycle();
  const int chosen = m_frame.Session() ? m_frame.Session()->SelectNextTarget() : -1;
  if (chosen >= 0) {
    m_frame.Session()->OnFrameEvent(kFrameEventPresented, &play.acoustic);
    return true;
  }
  const int error = m_ports.engine.SimPlay(cycle.trapA, cycle.trapB, play.flags, play.mode, 0x3F, m_run.m_speed, 20);
  if (error == 0) return true;
  m_ports.system.ReportEngineError(error, L"RunTarget");
  m_frame.ArmArcadeShooting(3);
  return false;
}

// The target waits for its release: the laser hint, the acoustic release, standing targets'
// shot detection.
void FrameTargetCycle::ArmTarget(const PlayRequest& play) {
  const TargetCycleState& cycle = m_frame.Cycle();
  const bool twoHeads = m_ports.engine.DeviceType() == 2;
  m_run.m_releasePending = true;
  m_frame.ArmArcadeShooting(0);
  if (twoHeads && cycle.targetKind == 0 && (m_app.ArcadeOptions & 1u))
    m_ports.engine.PointLaser(play.flags & 2 ? 1 : 2, true);
  m_ports.engine.SimAcousticRelease(play.acoustic, play.continuing ? static_cast<int>(m_app.InterShotDelay * 1000) : 0);
  // Shots at standing targets are looked for from their play on: no launch arms the detection.
  if (play.standingTargets) {
    m_ports.sessionWindow.ArmShotDetection(1, 1);
    if (twoHeads) m_ports.sessionWindow.ArmShotDetection(2, 1);
  }
  m_frame.SyncShotGate();
}

// The projector window samples the flights the unit accepted (a target the unit refused never
// reaches the wall).
void FrameTargetCycle::LaunchOnProjector(double speed, bool presented) {
  m_frame.ProjectorCycle().LaunchTarget(speed, presented);
}

// Both views draw this target's shots; the status text on the main view and the arcade's line.
void FrameTargetCycle::ShowTargetOnViews(const CString& status) {
  const CWorldDefinition& layout = m_frame.Layout();
  const TargetCycleState& cycle = m_frame.Cycle();
  m_ports.engine.CopyShotContext();
  if (!status.IsEmpty()) m_ports.engine.ShowStatusText(status);
  if ((layout.DisciplineFlags() & kPlinkingOptions) == 0)
    m_frame.Arcade().ShowStatus(status, ArcadeTargetStatusFlags((layout.PlayOptions() & layout::kPractical) != 0,
                                                                cycle.sessionMode == 5, cycle.sessionMode == 3));
}

// The release: at once for a plinking layout, after the countdown, or by the shooter's call. The
// rifle plate starts its own target: its start text, and in trigger mode 1 the first shot the
// heads see starts it.
void FrameTargetCycle::StartCountdown() {
  const CWorldDefinition& layout = m_frame.Layout();
  const TargetCycleState& cycle = m_frame.Cycle();
  if (m_frame.RifleWindow().PlateShown()) {
    StartRifleTarget();
    return;
  }
  const bool plinking = (layout.DisciplineFlags() & kPlinkingOptions) != 0;
  const bool gameTarget = cycle.gameTargetA != nullptr;
  if (plinking) {
    m_frame.ReleaseTarget(true);
    return;
  }
  if (!(m_app.AutoReleaseInterval > 0 || (layout.PlayOptions() & layout::kAutoRelease) != 0 || gameTarget)) return;
  const int delay = gameTarget ? m_ports.system.Random() * 4000 / 32767
                               : static_cast<int>(std::fabs(m_app.AutoReleaseInterval) * 1000);
  m_ports.panels.SendPanelDelay(delay);
  if ((gameTarget && m_app.AutoReleaseInterval < 0 && (layout.PlayOptions() & layout::kPractical) != 0) ||
      m_frame.Coaching().Holds())
    return;
  m_run.m_countdownStart = m_ports.system.TickCount();
  m_ports.system.SetTimer(kCountdownTimer, gameTarget ? static_cast<unsigned>(delay) : 100u);
}

void FrameTargetCycle::StartRifleTarget() {
  const CRifleSimulation* simulation = m_frame.RifleWindow().Simulation();
  const int mode = simulation != nullptr ? simulation->triggerMode : 0;
  const CString text = m_ports.system.RootMessage(rifle::kEndTextBase + mode, {});
  m_frame.RifleWindow().PlateText(text, false);
  m_frame.RifleWindow().ProjectorMessage(text, kRifleStartSeconds, kRifleStartStyle);
  if (mode == 1) {
    m_ports.sessionWindow.ArmShotDetection(1, 1);
    m_ports.sessionWindow.ArmShotDetection(2, 1);
  } else {
    m_frame.ArmArcadeShooting(1);
  }
}

// The projector goes back to its idle screen after a while without a target.
void FrameTargetCycle::RestartProjectorIdleTimer() {
  if (!m_ports.projectorWindow.Exists()) return;
  m_ports.system.KillTimer(kProjectorIdleTimer);
  if (m_app.ProjectionRestartInterval > 0)
    m_ports.system.SetTimer(kProjectorIdleTimer, static_cast<unsigned>(m_app.ProjectionRestartInterval) * 1000u);
}

int FrameTargetCycle::RunTrialTarget(int speedPercent) {
  const CWorldDefinition& layout = m_frame.Layout();
  TargetCycleState& cycle = m_frame.Cycle();
  if (!m_ports.views.IsSimulatorOpen()) return 0;
  const LayoutTarget* record = layout.GetTarget(cycle.currentTarget);
  PlayFlagsInput in;
  in.standDisplay = m_ports.engine.ShowTargetOfStand(cycle.currentTarget, 0, cycle.targetKind, cycle.trapA, 0);
  in.firstTrap = record ? record->markedTrap : 0;
  in.trapB = cycle.trapB;
  in.laserStartingPosition = m_app.LaserStartingPosition;
  unsigned flags = SimPlayFlags(in) & ~0x001u;
  if (m_ports.projectorWindow.Exists() && m_frame.ProjectorCycle().ShowsTargets()) flags |= kProjectorPlays;
  if (record) cycle.targetKind = record->kind;
  cycle.flightsLaunched = cycle.targetKind == 1 && m_ports.engine.DeviceType() == 2 ? 2 : 1;
  {
    const ShotLockHeld lock = m_run.LockShots();
    m_run.m_flightsEnded = 0;
  }
  m_ports.panels.MarkRoomStand(cycle.currentTarget > 0 ? cycle.currentTarget - 1 : 0);
  RefreshProjectorTargets();
  m_ports.engine.SetDistanceWords(m_app.DistanceFormat ? 8 : 0);
  const double speed = speedPercent >= 1 ? speedPercent / 100.0 : 1.0;
  const int error = m_ports.engine.SimPlay(cycle.trapA, cycle.trapB, flags, 0, 0x3F, speed, 20);
  if (error != 0) {
    m_ports.system.ReportEngineError(error, L"RunTrialTarget");
    return error;
  }
  m_run.m_releasePending = true;
  m_run.m_targetPresented = false;
  m_ports.engine.SimAcousticRelease(1, 0);
  LaunchOnProjector(1.0, false);
  return 0;
}

void FrameTargetCycle::ContinueTarget() {
  const TargetCycleState& cycle = m_frame.Cycle();
  m_ports.engine.RandomizeWind();
  PrepareTargets(true, 0);
  unsigned flags = m_app.LaserStartingPosition == 1 ? 0x600u : 0x200u;
  if (m_ports.engine.ShowTargetOfStand(cycle.currentTarget, 0, cycle.targetKind, cycle.trapA, 0) == 2) flags |= 2;
  // ShowsTargets already leaves out a rifle's game target that has no flight.
  if (m_frame.ProjectorCycle().ShowsTargets()) flags |= kProjectorPlays;
  m_ports.engine.SetDistanceWords(m_app.DistanceFormat ? 8 : 0);
  const double speed = m_frame.Session() ? m_frame.Session()->GetTargetSpeed() : 1.0;
  const int error = m_ports.engine.SimPlay(cycle.trapA, cycle.trapB, flags, 1, 0x3F, speed, 20);
  if (error != 0) {
    m_ports.system.ReportEngineError(error, L"ContinueTarget");
    m_frame.ArmArcadeShooting(3);
    return;
  }
  m_run.m_releasePending = true;
  m_frame.ArmArcadeShooting(0);
  if (m_ports.engine.DeviceType() == 2 && cycle.targetKind == 0 && (m_app.ArcadeOptions & 1u))
    m_ports.engine.PointLaser(flags & 2 ? 1 : 2, true);
  m_frame.ReleaseTarget(false);
}

void FrameTargetCycle::RunArcadeTarget(int) {
  const TargetCycleState& cycle = m_frame.Cycle();
  if (!m_run.m_sessionRunning && cycle.sessionMode != 5) {
    m_frame.ArmArcadeShooting(2);
    return;
  }
  m_frame.ArmArcadeShooting(0);
  m_frame.RunTarget(0);
  m_run.m_countdownStart = m_ports.system.TickCount();
}

void FrameTargetCycle::ChargeTargetCredits() {
  TargetCycleState& cycle = m_frame.Cycle();
  if (!m_accessCredits.ChargesTargets()) return;
  if (m_frame.Session() != nullptr && m_frame.Session()->ChargeTarget(cycle.flightsLaunched) != 0) return;
  const int mode = m_accessCredits.GetChargeMode(cycle.flightsLaunched);
  m_accessCredits.AddCredits(mode, mode);
}

bool AccessFileCredits::ChargesTargets() { return UserAccessFile(m_app, &m_shooter).IsSecondFlagOn(); }

// Without a record of the shooter nothing is charged nor missing.
int AccessFileCredits::GetCharge(int targets, int clays) {
  UserAccessFile access(m_app, &m_shooter);
  return access.LoadCurrentUserLevel() ? access.GetCharge(targets, clays) : 0;
}

int AccessFileCredits::GetCredits() {
  UserAccessFile access(m_app, &m_shooter);
  return access.LoadCurrentUserLevel() ? -access.GetCredits() : 0;
}

int AccessFileCredits::GetChargeMode(int flights) { return UserAccessFile(m_app, &m_shooter).GetChargeMode(flights); }

void AccessFileCredits::AddCredits(int usage, int credit) {
  UserAccessFile access(m_app, &m_shooter);
  if (access.LoadCurrentUserLevel()) access.AddCredits(usage, credit);
}

void FrameTargetCycle::ShowCreditWarning(const CString& user, int charge, int credit, int message) {
  const CString text = m_ports.system.RootMessage(message, {IntText(charge), IntText(charge - credit), user});
  const bool onWall = m_frame.ProjectorCycle().ShowWarningText(text);
  m_ports.system.ShowMessageBox(text, m_ports.system.RootMessage(1, {}), msgbox::kOk | msgbox::kIconWarning);
  if (onWall) m_frame.ProjectorCycle().ClearWarningText();
}

// ---- releasing a target ----------------------------------------------------------------------

// ReleaseTarget's steps, in their order: the armed target launched after its delay, and the
// timers of the rest of the target started.
void FrameTargetCycle::ReleaseTarget(bool newTarget) {
  if (!TakePendingRelease()) return;
  m_ports.panels.SetFormLamps(kLampRed);
  m_ports.engine.ClearViewMessages();
  const bool announced = PlayAnnouncement();
  MarkLaunchOnGunMotion();
  m_frame.ProjectorCycle().TellSessionState();
  m_frame.ProjectorLaunch().OnRelease();
  m_frame.ProjectorCycle().OnRelease();
  RestartArcadeLasers();
  WaitReleaseDelay();
  if (!announced && m_run.m_sessionRunning && m_run.m_autoShotMode == 0 && m_frame.Cycle().gameTargetA == nullptr &&
      m_app.AutoReleaseSound > 0)
    m_ports.system.PlaySoundFile(sounds::kRelease, kSoundFile);
  m_ports.panels.SetFormLamps(kLampYellow);
  m_ports.panels.SetStatusText(m_ports.system.RootMessage(kLaunchedMessage, {}));
  CountFlightsAndShots(newTarget);
  ShowReleasedTarget();
  const int result = Launch();
  if (result > 0) {
    // The unit refused the launch: nothing flies, so no second clay, no automatic shot and no
    // frozen views wait for a flight that never comes.
    m_frame.Cycle().flightsLaunched = 0;
    return;
  }
  if (result == 0) AfterLaunch();
  StartLaunchTimers();
  if (m_frame.ShowShotResultsMode() == 0) m_ports.engine.SetViewsRedraw(false);
}

// The countdown ends with the release; false (nothing to release) unless a target is armed and a
// session's targets or a timed step run.
bool FrameTargetCycle::TakePendingRelease() {
  const CWorldDefinition& layout = m_frame.Layout();
  // A game target's random countdown ends with its release too: expiring later, during the flight,
  // it would forget the shots already kept.
  const bool countdown = m_app.AutoReleaseInterval > 0 || (layout.PlayOptions() & layout::kAutoRelease) != 0 ||
                         m_frame.Cycle().gameTargetA != nullptr;
  if (countdown) m_ports.system.KillTimer(kCountdownTimer);
  if (!m_run.m_releasePending) return false;
  if (!m_run.m_sessionRunning && !m_run.m_walkRunning) return false;
  m_run.m_releasePending = false;
  const ShotLockHeld lock = m_run.LockShots();
  m_run.m_continuing = false;
  return true;
}

// The layout's announcement of the target, as one sequence; true when one played.
bool FrameTargetCycle::PlayAnnouncement() {
  const CAnnouncementItem* item = m_frame.Layout().FindAnnouncement(m_frame.Cycle().currentTarget);
  if (item == nullptr || item->Texts().empty()) return false;
  m_ports.system.PlaySoundSequence(item->Texts(), kSequenceFlags);
  return true;
}

void FrameTargetCycle::MarkLaunchOnGunMotion() {
  if (!m_ports.gunMotion.Exists()) return;
  m_ports.gunMotion.MarkLaunch(static_cast<int>(m_run.m_flightTimes[0] + m_run.m_flightTimes[1]));
  m_ports.gunMotion.CaptureReferenceAttitude();
  m_ports.gunMotion.TrimRecording();
}

// In arcade mode: the game starts again, and on a two-head unit the head that does not show the
// single clay (or, beside the rifle plate, the second head) puts its laser out.
void FrameTargetCycle::RestartArcadeLasers() {
  if ((m_app.ArcadeOptions & 1u) == 0) return;
  if (m_frame.ArcadeTimers() && m_frame.ArcadeTimers()->IsActive()) m_frame.ArcadeTimers()->Restart();
  if (m_ports.engine.DeviceType() != 2 || m_frame.Cycle().targetKind != 0) return;
  const bool plate = m_frame.RifleWindow().PlateShown();
  const int head = plate ? 1 : m_ports.engine.CurrentHead();
  if (plate || head == m_ports.engine.HeadForTrap(m_frame.Cycle().trapA)) m_ports.engine.PointLaser(3 - head, false);
}

void FrameTargetCycle::WaitReleaseDelay() {
  const CWorldDefinition& layout = m_frame.Layout();
  ReleaseDelayInput delay;
  delay.voiceReleaseDelay = m_app.VoiceReleaseDelay;
  delay.layoutMinimum = layout.GetMinimumDelay();
  delay.layoutMaximum = layout.GetMaximumDelay();
  delay.trapDelay = m_app.TrapDelay;
  delay.randomLaunchDelay = m_app.RandomLaunchDelay;
  CycleExercise* const step = m_frame.ExerciseStep();
  delay.exerciseStep = step != nullptr;
  delay.exerciseRandomDelayMs = step ? step->RandomReleaseDelayMs() : 0;
  const bool needsRandom = delay.layoutMaximum > 0 || (!delay.exerciseStep && delay.randomLaunchDelay > 0);
  delay.random = needsRandom ? m_ports.system.Random() : 0;
  const int waitMs = ReleaseDelayMs(delay);
  const bool plinking = (layout.DisciplineFlags() & kPlinkingOptions) != 0;
  if (waitMs > 0 && !plinking) m_ports.system.Sleep(waitMs);
}

// The flights launched, the shots allowed and, for a new target, its shot counts forgotten.
void FrameTargetCycle::CountFlightsAndShots(bool newTarget) {
  TargetCycleState& cycle = m_frame.Cycle();
  const bool twoHeads = m_ports.engine.DeviceType() == 2;
  cycle.flightsLaunched = cycle.targetKind == 1 && twoHeads ? 2 : 1;
  cycle.shotsAllowed = 2;
  if (cycle.gameTargetA) {
    const int capacity = m_frame.CurrentGun() ? m_frame.CurrentGun()->NumShots : 2;
    const int birdShots = m_ports.gameTargets.ShotCount(cycle.gameTargetA);
    cycle.shotsAllowed = birdShots > 0 && birdShots < capacity ? birdShots : capacity;
  }
  {
    const ShotLockHeld lock = m_run.LockShots();
    cycle.shotsFired = 0;
    if (newTarget) {
      m_run.m_flightsEnded = 0;
      m_run.m_shotsHeard = 0;
      m_run.m_shotTimerStart = m_ports.system.TickCount();
    }
  }
  if (newTarget) {
    m_run.m_displayedShots = 0;
    m_frame.ShotGroup().ResetShooterGroup();
  }
  m_frame.SyncShotGate();
}

// The main form names the target; the projector views take its traps' pictures.
void FrameTargetCycle::ShowReleasedTarget() {
  const LayoutTarget* record = m_frame.Layout().GetTarget(m_frame.Cycle().currentTarget);
  m_ports.panels.ShowTargetNameOnForm(record ? CString(record->name) : CString());
  m_frame.ProjectorLaunch().LoadTrapPictures();
}

// The session launches, or the unit does (standing targets need no launch): 0, -2 when the
// session launched the clays itself, or the engine's error (reported unless 58).
int FrameTargetCycle::Launch() {
  const CWorldDefinition& layout = m_frame.Layout();
  int result = -1;
  if (m_frame.Session() != nullptr) result = m_frame.Session()->Release();
  if (m_frame.Session() == nullptr || result == -1)
    result =
        PlinkingTargetsStand(layout.DisciplineFlags(), m_frame.Cycle().sessionMode) ? 0 : m_ports.engine.SimLaunch();
  if (result > 0 && result != kNoTargetToLaunch) m_ports.system.ReportEngineError(result, L"OnAcousticRelease");
  return result;
}

// The unit launched the clays: the projector's flight begins, the automatic shots count from now
// and a trap discipline's too-far warning starts.
void FrameTargetCycle::AfterLaunch() {
  const CWorldDefinition& layout = m_frame.Layout();
  m_frame.ShotTestPart().NoteClayLaunched();
  m_frame.ProjectorCycle().OnLaunched();
  if (TooFarWarningApplies(layout.DisciplineFlags(), layout.GetDiscipline())) m_frame.StartTooFarWarning();
}

// A following pair's second clay, and the first automatic shot.
void FrameTargetCycle::StartLaunchTimers() {
  const TargetCycleState& cycle = m_frame.Cycle();
  const LayoutTarget* record = m_frame.Layout().GetTarget(cycle.currentTarget);
  if (cycle.targetKind == 3 && record) {
    double ms = record->pairDelay * 1000.0;
    if (record->pairDelaySpread > 0) ms += m_ports.system.Random() * record->pairDelaySpread * 1000.0 / 32767.0;
    m_ports.system.SetTimer(kSecondClayTimer, static_cast<unsigned>(ms));
  }
  if (m_run.m_autoShotMode == 1) {
    const int base = cycle.gameTargetA ? 2500 : 400;
    m_ports.system.SetTimer(kAutoShotTimer, static_cast<unsigned>(base + m_ports.system.Random() * base / 32767));
  }
}

void FrameTargetCycle::OnReleaseCommand() {
  TargetCycleState& cycle = m_frame.Cycle();
  if (m_ports.panels.SendSpaceToFocusedEdit()) return;
  m_ports.soundMeter.Arm(0, 0);
  if (!m_ports.views.IsSimulatorOpen()) return;
  m_ports.engine.SimAcousticRelease(0, 0);
  m_ports.engine.ResetFirstShots();
  if (m_run.m_releasePending) {
    m_frame.ReleaseTarget(true);
  } else if (cycle.flightsLaunched == 0 && cycle.sessionMode != 4 && cycle.sessionMode != 5) {
    m_frame.PostCommand(cycle.currentTarget > 0 ? 32775u : 32776u);
  }
}

// While the coaching script holds, the shooter's call and the microphone do not release: the
// side bar's countdown does.
void FrameTargetCycle::OnContinueRelease() {
  if (m_frame.Coaching().Holds()) return;
  m_ports.soundMeter.Arm(0, 0);
  if (m_run.m_releasePending) m_frame.ReleaseTarget(true);
}

void FrameTargetCycle::OnVoiceRelease() {
  if (!m_frame.Coaching().Holds()) m_frame.PostCommand(32909);
}

void FrameTargetCycle::OnDing() {
  if (!m_app.MicrophoneId.IsEmpty()) m_ports.soundMeter.Arm(1, 0);
  if (!m_run.m_stopMotionActive) {
    int play = 1;
    if (CShootingSession* session = m_frame.Session()) session->OnFrameEvent(kFrameEventBeforeDing, &play);
    if (play != 0) m_ports.system.PlaySoundFile(sounds::kDing, kSoundFile);
  }
  m_ports.panels.SendPanelLamp(kLampGreen, 0);
  const ShotLockHeld lock = m_run.LockShots();
  m_run.m_continuing = false;
}

bool FrameTargetCycle::EnterStopMotion() {
  CAppData& app = m_app;
  m_frame.ProjectorCycle().OnEnterStopMotion();
  if (m_ports.views.IsSimulatorOpen()) {
    m_ports.engine.SimStop(18);
    if ((app.ArcadeOptions & 1u) != 0) m_frame.ArmArcadeShooting(0);
  }
  m_frame.Walk().Stop();
  // The coaching page the shooter works on stays open.
  if (!m_frame.Coaching().Holds() && !m_frame.Coaching().SideBarShown()) m_ports.sessionWindow.ExpandSection(1);
  m_ports.sessionWindow.SetSidePanelSplit(260);
  m_ports.panels.ShowMainViewPane();
  m_frame.UpdateAnchorErrors();
  m_frame.StopMotionPart().ShowStopMotion(0, nullptr, 1);
  m_frame.TargetShots().LoadShotSound();
  m_ports.system.KillTimer(kProjectorIdleTimer);
  return true;
}

void FrameTargetCycle::NoteSecondClayLaunched() {
  m_frame.ShotTestPart().NoteClayLaunched();
  if (m_ports.projectorWindow.Exists()) m_ports.projectorWindow.RecordTargetTime();
  if (m_ports.gunMotion.Exists()) m_ports.gunMotion.TargetLaunched(true, 0);
}

void FrameTargetCycle::LeaveStopMotion(int resume) {
  TargetCycleState& cycle = m_frame.Cycle();
  if (!m_run.m_stopMotionActive) return;
  ClearShotObjects();
  m_ports.engine.ClearViewMessages();
  m_frame.ProjectorCycle().OnLeaveStopMotion(resume != 0 && (m_run.m_sessionRunning || cycle.sessionMode == 5));
  if (resume != 0 && (m_run.m_sessionRunning || cycle.sessionMode == 5)) {
    PrepareTargets(true, 0);
    m_frame.RunTarget(0);
    m_frame.ArmArcadeShooting(0);
  } else {
    m_frame.ArmArcadeShooting(2);
  }
}

// ---- a session's targets --------------------------------------------------------------------

void FrameTargetCycle::BeginSessionTargets() { m_run.m_sessionRunning = true; }

void FrameTargetCycle::EndSessionTargets() {
  m_run.m_sessionRunning = false;
  m_resumeAfterDialog = false;
}

void FrameTargetCycle::PauseForDialog() {
  m_ports.system.KillTimer(kCountdownTimer);
  m_resumeAfterDialog = m_run.m_sessionRunning;
  m_run.m_sessionRunning = false;
}

void FrameTargetCycle::ResumeAfterDialog() {
  if (!m_resumeAfterDialog) {
    m_frame.ArmArcadeShooting(2);
    return;
  }
  m_resumeAfterDialog = false;
  m_run.m_sessionRunning = true;
  m_frame.RelaunchCurrentTarget();
}

// ---- timers ------------------------------------------------------------------------------------

void FrameTargetCycle::OnTimer(unsigned id) {
  TargetCycleState& cycle = m_frame.Cycle();
  CAppData& app = m_app;
  switch (id) {
    case kWalkStepTimer:
      m_frame.Walk().OnStepTimer();
      return;
    case kClockTimer: {
      int first = 0, second = 0;
      if (m_ports.engine.EngineClock(&first, &second)) m_ports.panels.ShowFormClock(first, second);
      return;
    }
    case kPatternTestTimer:
      m_ports.system.PostFrameMessage(kPatternTestTimeoutMessage, 0, 0);
      m_ports.system.KillTimer(id);
      return;
    case kResultTimer:
      m_ports.system.KillTimer(id);
      m_frame.EndTarget(-1);
      return;
    case kCountdownTimer:
      OnCountdownTick();
      return;
    case kIndicatorTimer:
      m_ports.system.KillTimer(id);
      m_ports.countdown.SetStatusIndicator(-1, 0);
      return;
    case kSecondClayTimer:
      m_ports.system.KillTimer(id);
      if (cycle.flightsLaunched == 1) {
        if (m_run.m_autoShotMode == 0 && cycle.gameTargetA == nullptr && app.AutoReleaseSound > 0)
          m_ports.system.PlaySoundFile(sounds::kRelease, kSoundFile);
        if (m_ports.engine.SimLaunch() == 0) NoteSecondClayLaunched();
        ++cycle.flightsLaunched;
      }
      return;
    case kAutoShotTimer:
      m_ports.system.KillTimer(id);
      if (m_run.m_sessionRunning) m_frame.FireAutoShot();
      return;
    case kGunMotionTimer:
      m_ports.system.KillTimer(id);
      m_frame.GunMotion().ShowGunMotionTrace();
      if (m_run.m_sessionRunning) m_frame.ContinueSession();
      return;
    case kRifleTickTimer:
      if (CShootingSession* session = m_frame.Session()) session->OnFrameEvent(kFrameEventRifleTick, nullptr);
      return;
    case kSessionCountdownTimer:
      if (m_frame.Session() == nullptr || m_frame.Session()->CountdownTick() <= 0) m_ports.system.KillTimer(id);
      return;
    case kProjectorIdleTimer:
    case kDisplayChangeTimer:
      // The arcade game sees them first.
      if (m_frame.ArcadeTimers() && m_frame.ArcadeTimers()->OnTimer(id) > 0) return;
      m_ports.system.KillTimer(id);
      if (!m_ports.projectorWindow.Exists()) return;
      if (id == kDisplayChangeTimer) {
        m_ports.projectorWindow.PlaceAgain();
        m_ports.sessionWindow.RefreshViewLayout();
        RefreshProjectorTargets();
      } else if (!m_frame.Coaching().Holds() && !m_frame.RifleWindow().PlateShown()) {
        // A rifle target on the plate keeps the projector showing it.
        m_ports.projectorWindow.ShowIdleScreen();
      }
      return;
    default:
      if (m_frame.ArcadeTimers()) m_frame.ArcadeTimers()->OnTimer(id);
      return;
  }
}

void FrameTargetCycle::OnCountdownTick() {
  CWorldDefinition& layout = m_frame.Layout();
  TargetCycleState& cycle = m_frame.Cycle();
  CAppData& app = m_app;
  if (!m_run.m_sessionRunning) {
    m_ports.system.KillTimer(kCountdownTimer);
    m_ports.countdown.SetStatusIndicator(-1, 0);
    return;
  }
  if (m_frame.ArcadeTimers() && m_frame.ArcadeTimers()->IsActive()) return;
  const int total = static_cast<int>(std::fabs(app.AutoReleaseInterval) * 1000);
  int left = static_cast<int>(m_run.m_countdownStart + static_cast<std::uint32_t>(total) - m_ports.system.TickCount());
  if ((layout.DisciplineFlags() & kPlinkingOptions) != 0 || cycle.gameTargetA != nullptr ||
      m_frame.RifleWindow().PlateShown())
    left = 0;
  m_ports.panels.SendPanelLamp(kLampRed, left > 0 ? left : 0);
  if (left <= 0) {
    m_ports.system.KillTimer(kCountdownTimer);
    // A target already released (the call, the release command) flies with its shots kept: a
    // tick queued before the release ends nothing.
    if (!m_run.m_releasePending) return;
    m_ports.engine.SimAcousticRelease(0, 0);
    m_ports.engine.ResetFirstShots();
    if (m_run.m_autoShotMode != 0) m_ports.system.PlaySoundFile(sounds::kPull, kSoundFile);
    m_frame.ReleaseTarget(true);
  } else {
    m_ports.countdown.SetStatusIndicator(left, total);
  }
}

// ---- the run state's changes the other parts ask for -------------------------------------------

void FrameTargetCycle::CheckHeld(const ShotLockHeld& held) const {
  assert(held.owns_lock() && held.mutex() == &m_run.m_shotLock);
  (void)held;
}

void FrameTargetCycle::DropRelease() {
  {
    const ShotLockHeld lock = m_run.LockShots();
    m_run.m_continuing = false;
  }
  m_run.m_releasePending = false;
}

void FrameTargetCycle::SetAutoShotMode(int mode) { m_run.m_autoShotMode = mode; }

void FrameTargetCycle::BeginTimedStep() { m_run.m_walkRunning = true; }

void FrameTargetCycle::EndTimedStep() { m_run.m_walkRunning = false; }

void FrameTargetCycle::ShowingStopMotion(int mode) {
  m_run.m_stopMotionActive = true;
  m_run.m_stopMotionMode = mode;
  const ShotLockHeld lock = m_run.LockShots();
  m_run.m_shotsHeard = 0;
  m_run.m_continuing = false;
}

void FrameTargetCycle::DeletePatterns() {
  for (int& id : m_run.m_shotObjects) {
    if (id != 0) m_ports.engine.DeleteShotObject(id);
    id = 0;
  }
}

void FrameTargetCycle::KeepPattern(int index, int id) { m_run.m_shotObjects[index == 1 ? 1 : 0] = id; }

void FrameTargetCycle::KeepShotMarker(int id) {
  if (m_run.m_shotMarkerObject != 0) m_ports.engine.DeleteMarkerObject(m_run.m_shotMarkerObject);
  m_run.m_shotMarkerObject = id;
}

void FrameTargetCycle::NoteShotShown(int view, bool shown, bool kill) {
  if (view == 0) {
    if (shown) {
      m_run.m_killsA = kill ? 1 : 0;
      m_run.m_countedA = 1;
    }
    m_run.m_displayedShots = 1;
  } else {
    if (shown) m_run.m_killsB = kill ? 1 : 0;
    m_run.m_displayedShots = 2;
  }
}

void FrameTargetCycle::ForgetDisplayedShots() { m_run.m_displayedShots = 0; }

void FrameTargetCycle::ForgetShotCounts(const ShotLockHeld& held) {
  CheckHeld(held);
  m_run.m_flightsEnded = 0;
  m_run.m_shotsHeard = 0;
  m_run.m_continuing = false;
}

void FrameTargetCycle::ForgetFlightsEnded(const ShotLockHeld& held) {
  CheckHeld(held);
  m_run.m_flightsEnded = 0;
}

int FrameTargetCycle::CountFlightEnded(const ShotLockHeld& held) {
  CheckHeld(held);
  return ++m_run.m_flightsEnded;
}

void FrameTargetCycle::EndAllFlights(const ShotLockHeld& held, int launched) {
  CheckHeld(held);
  m_run.m_flightsEnded = launched;
}

int FrameTargetCycle::CountShotHeard(const ShotLockHeld& held) {
  CheckHeld(held);
  return ++m_run.m_shotsHeard;
}

void FrameTargetCycle::RestartShotTimer(const ShotLockHeld& held, std::uint32_t now) {
  CheckHeld(held);
  m_run.m_shotTimerStart = now;
}

void FrameTargetCycle::SetContinuing(const ShotLockHeld& held, bool on) {
  CheckHeld(held);
  m_run.m_continuing = on;
}

void FrameTargetCycle::SetShotGate(const ShotLockHeld& held, const TargetRunState::Gate& gate) {
  CheckHeld(held);
  m_run.m_gate = gate;
}

void FrameTargetCycle::SetGunNoFireTime(const ShotLockHeld& held, std::uint32_t milliseconds) {
  CheckHeld(held);
  m_run.m_gate.gunNoFireTime = milliseconds;
}
