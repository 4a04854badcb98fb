// The target cycle of the main frame: a layout target made current, its traps prepared in the
// engine and played into the unit, the countdown or the shooter's call releasing it after its
// delay, and the frame's timers. Everything runs on the window thread; the window, the engine
// and the clock are reached through the ports of target_cycle.h, the rest of the frame through
// FrameForTargetCycle.
#include "app/target_cycle.h"

#include <algorithm>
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
  const bool wasStopMotion = m_run.stopMotionActive;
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
  if (IsSessionLayoutMode(mode) || (mode == 1 && m_run.sessionRunning) ||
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
  if (!m_run.sessionRunning && mode != 5 && !m_frame.Replaying() && !m_run.walkRunning) m_frame.ArmArcadeShooting(2);
  m_frame.UpdateModeButtons();  // the positions' button follows the target's first game target
  return true;
}

// The frame's preparation step: the traps prepared without loading the unit, the flight paths
// drawn, an unreachable trap remembered for the warning (not shown here).
int FrameTargetCycle::PrepareWithChecks() {
  TargetCycleState& cycle = m_frame.Cycle();
  const int result = PrepareTargets(false, 0);
  if (result == 0 && cycle.sessionMode != 2 && cycle.sessionMode != 5) m_frame.DrawFlightPaths();
  if (result == kCannotReachTraps) m_run.gameTargetWarning |= 1;
  return result;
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
  if (!m_run.sessionRunning && cycle.sessionMode != 5 && cycle.currentTarget > 0)
    m_ports.panels.MarkScoreCardTarget(cycle.currentTarget - 1);
  m_ports.panels.MarkRoomStand(cycle.currentTarget > 0 ? cycle.currentTarget - 1 : 0);
  if (!m_frame.AnchorErrors().empty()) m_ports.panels.ShowAnchorErrors(m_frame.AnchorErrors());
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
    m_run.flightTimes[0] = m_ports.engine.StoreFlightTime(0);
  }
  if (cycle.trapB > 0) {
    m_frame.PrepareTrap(cycle.trapB, flags);
    m_run.flightTimes[1] = m_ports.engine.StoreFlightTime(1);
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
  if (m_run.stopMotionActive) {
    m_run.stopMotionMode = -1;
    m_ports.panels.ResetStopMotionControls();
    m_run.stopMotionActive = false;
    m_run.stopMotionMode = 0;
    m_frame.StopMotionPart().ForgetFrozenClays();
    if (m_ports.views.IsSimulatorOpen()) m_ports.engine.SimStop(0x13);
  }
  for (int* id : {&m_run.shotObjectA, &m_run.shotObjectB}) {
    if (*id != 0) m_ports.engine.DeleteShotObject(*id);
    *id = 0;
  }
  if (m_run.shotMarkerObject != 0) m_ports.engine.DeleteMarkerObject(m_run.shotMarkerObject);
  m_run.shotMarkerObject = 0;
  m_frame.SyncShotGate();
}

void FrameTargetCycle::RedrawMainView() {
  m_ports.engine.DeleteSceneObjects();
  m_ports.views.Render(FrameViewsPort::kMainView, 0);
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
  if (!m_run.sessionRunning && m_frame.Cycle().sessionMode != kSessionSquad && !m_frame.Replaying())
    m_frame.ArmArcadeShooting(2);
  m_frame.UpdateAnchorErrors();
  m_ports.projectorWindow.ShowCurrentTargets();
}

int FrameTargetCycle::CheckFlightData() {
  if (m_run.gameTargetWarning & 1)
    m_ports.system.ShowMessageBox(m_ports.system.RootMessage(kFlightDataWarningMessage, {}),
                                  m_ports.system.RootMessage(1, {}), msgbox::kOk | msgbox::kIconWarning);
  return m_run.gameTargetWarning;
}

// ---- running a target ------------------------------------------------------------------------

void FrameTargetCycle::RunTarget(int speedPercent) {
  CWorldDefinition& layout = m_frame.Layout();
  TargetCycleState& cycle = m_frame.Cycle();
  CAppData& app = m_app;
  if (m_accessCredits.ChargesTargets()) {
    const int charge = m_accessCredits.GetCharge(1, cycle.trapB != 0 ? 2 : 1);
    if (charge != 0) {
      ShowCreditWarning(m_frame.CurrentUser() ? m_frame.CurrentUser()->name : CString(), charge,
                        m_accessCredits.GetCredits(), charge <= 1 ? kCreditShortMessage : kCreditsShortMessage);
      m_frame.StopTarget();
      return;
    }
  }
  const LayoutTarget* record = layout.GetTarget(cycle.currentTarget);
  if (cycle.targetKind != 1000 && record) cycle.targetKind = record->kind;
  m_run.killsA = m_run.killsB = m_run.countedA = 0;
  // The shot sound follows the gun and the layout (a file already loaded is kept).
  m_frame.TargetShots().LoadShotSound();

  const int letter =
      cycle.gameTargetA ? m_ports.gameTargets.NextSequenceCode(cycle.gameTargetA, 0) : static_cast<int>('S');
  m_frame.WindowOps().SetShooterPosition(letter, false, 0);
  // The birds presented show their highlight pictures until a shot.
  for (GameRule* game : {cycle.gameTargetA, cycle.gameTargetB}) {
    if (game != nullptr) m_ports.gameTargets.ShowHighlightImages(game);
  }

  m_ports.system.KeepDisplayOn();
  m_ports.engine.RandomizeWind();
  m_frame.ProjectorLaunch().ShowWind();  // the dial follows the target's wind
  CString status;
  if (CShootingSession* session = m_frame.Session()) session->BeginTarget(&status);
  m_frame.ProjectorCycle().PresentTarget();
  if (speedPercent >= 1)
    m_run.speed = speedPercent / 100.0;
  else
    m_run.speed = m_frame.Session() ? m_frame.Session()->GetTargetSpeed() : 1.0;

  const CString name = record ? CString(record->name) : CString();
  const bool autoRelease = app.AutoReleaseInterval > 0 || (layout.PlayOptions() & layout::kAutoRelease) != 0;
  const int statusMessage = cycle.sessionMode == 3 ? kExerciseStepMessage
                            : autoRelease          ? kCountdownMessage
                                                   : kReadyToCallMessage;
  m_ports.panels.SetStatusText(m_ports.system.RootMessage(statusMessage, {name}));
  if (!(cycle.sessionMode == 2 && cycle.currentTarget != 1)) m_ports.panels.ShowTargetOnForm(cycle.currentTarget);
  m_ports.panels.SendPanelLamp(kLampGrey, 0);

  // Coaching prepares the targets itself from its release button on (a plan's exercise of a
  // type other than 0 prepares as ever).
  if (!m_frame.Coaching().Prepares() || (m_frame.ExerciseStep() != nullptr && m_frame.ExerciseStep()->Type() != 0))
    PrepareTargets(true, 0);
  // A shooting squad marks whose turn it is, else the score card marks the target.
  if (cycle.sessionMode == kSessionSquad && m_frame.ActiveSquad() != nullptr) {
    m_frame.SquadWindow().SelectSquadShooter(m_frame.ActiveSquad()->GetCurrentShooter(), cycle.currentTarget - 1);
  } else if (cycle.currentTarget > 0) {
    m_ports.panels.MarkScoreCardTarget(cycle.currentTarget - 1);
  }
  m_ports.panels.MarkRoomStand(cycle.currentTarget > 0 ? cycle.currentTarget - 1 : 0);
  m_frame.SetTooFarDistance(app.TargetDistanceSound > 0 ? app.TargetDistanceSound : 0.0);

  const bool twoHeads = m_ports.engine.DeviceType() == 2;
  if (cycle.gameTargetA && !m_ports.gameTargets.HasFlight(cycle.gameTargetA) &&
      !m_ports.engine.TrapsStartInRoom(cycle.trapA, cycle.trapB)) {
    m_run.gameTargetWarning = 1;
    m_frame.CheckFlightData();
  }

  // The round text: how often this target came up so far in the round.
  const LayoutStand* stand = layout.GetStand(cycle.currentStation);
  const CString standName = stand ? CString(stand->name) : CString();
  if ((cycle.sessionMode == 2 || cycle.sessionMode == 5 ||
       (m_frame.ExerciseStep() && m_frame.ExerciseStep()->Type() == 0)) &&
      cycle.roundOrder != nullptr && cycle.roundOrder->GetTargetCount() > 0) {
    int count = 0;
    for (int i = 0; i <= cycle.roundPosition && i < cycle.roundOrder->GetTargetCount(); ++i)
      if (cycle.roundOrder->GetTarget(i) == cycle.currentTarget) ++count;
    const std::vector<CString> items = {name,
                                        standName,
                                        IntText(count),
                                        cycle.roundOrder->GetName(),
                                        m_ports.system.RootMessage(app.ImperialMeasures ? 12 : 11, {}),
                                        IntText(cycle.currentTarget),
                                        IntText(cycle.currentStation)};
    status +=
        m_ports.system.RootMessage(count >= 1 && cycle.sessionMode != 5 ? kRoundRepeatMessage : kRoundMessage, items);
  }

  // The pair text: which clay flies first.
  const int firstTrap = record ? record->markedTrap : 0;
  const bool bothTraps = cycle.trapA != 0 && cycle.trapB != 0;
  if (firstTrap == -1 && bothTraps && twoHeads) {
    if (!status.IsEmpty()) status += L"\r\n\r\n";
    status += m_ports.system.RootMessage(kReportPairMessage, {});
  } else if (firstTrap > 0 && twoHeads && bothTraps) {
    const LayoutTrap* trapA = layout.GetTrap(cycle.trapA);
    const LayoutTrap* trapB = layout.GetTrap(cycle.trapB);
    const std::vector<CString> items = {trapA ? CString(trapA->name) : CString(),
                                        trapB ? CString(trapB->name) : CString()};
    status += m_ports.system.RootMessage(kPairOrderMessage, items);
    status += L" ";
    status += m_ports.system.RootMessage(firstTrap == cycle.trapB ? kTrapBFirstMessage : kTrapAFirstMessage, items);
  }
  // One head shows the second bird once the first clay's flight is over (its flight time as
  // prepared above).
  if (!twoHeads && cycle.gameTargetB) m_ports.gameTargets.FollowTrapA(cycle.gameTargetB, m_run.flightTimes[0]);

  PlayFlagsInput in;
  in.targetKind = cycle.targetKind;
  in.laserStartingPosition = app.LaserStartingPosition;
  in.standDisplay = m_ports.engine.ShowTargetOfStand(cycle.currentTarget, 0, cycle.targetKind, cycle.trapA, 0);
  in.firstTrap = firstTrap;
  in.trapB = cycle.trapB;
  in.simulatorOpen = m_ports.views.IsSimulatorOpen();
  in.arcadeOptions = app.ArcadeOptions;
  in.gameTarget = cycle.gameTargetA != nullptr || cycle.gameTargetB != nullptr;
  in.standingTargets = PlinkingTargetsStand(layout.DisciplineFlags(), cycle.sessionMode);
  // The projector window shows the targets itself (game targets, no unit, the arcade's modes).
  in.projectorVisible = m_ports.projectorWindow.IsVisible();
  in.rifleGun = m_frame.CurrentGun() != nullptr && m_frame.CurrentGun()->GunType != gun::kShotgun;
  in.gameTargetAWithoutFlight = cycle.gameTargetA && !m_ports.gameTargets.HasFlight(cycle.gameTargetA);
  const unsigned flags = SimPlayFlags(in);
  m_ports.engine.SetDistanceWords(app.DistanceFormat ? 8 : 0);

  bool continuing = false;
  {
    std::lock_guard<std::mutex> lock(m_run.shotLock);
    continuing = m_run.continuing;
  }
  int mode = continuing ? 1 : 3;
  int acoustic = 1;
  // While coaching holds the target, neither the unit's acoustic release nor the auto-release
  // releases it: the side bar's release button does.
  if ((app.AutoReleaseInterval > 0 && app.AutoReleaseOverride == 0) || m_frame.Coaching().Holds() ||
      in.standingTargets) {
    mode &= ~2;
    acoustic = 0;
  }
  m_frame.ArmArcadeShooting(1);
  m_run.targetPresented = true;

  // The projector samples the target's flights before the unit plays them.
  if (m_ports.projectorWindow.Exists()) {
    int precision[2] = {};
    layout.GetPrecision(cycle.currentTarget - 1, precision);
    m_ports.projectorWindow.LaunchTarget(cycle.trapA, cycle.trapB, cycle.targetKind, m_run.speed, precision[0],
                                         precision[1]);
    // The projector goes back to its idle screen after a while without a target.
    m_ports.system.KillTimer(kProjectorIdleTimer);
    if (app.ProjectionRestartInterval > 0)
      m_ports.system.SetTimer(kProjectorIdleTimer, static_cast<unsigned>(app.ProjectionRestartInterval) * 1000u);
  }
  const int chosen = m_frame.Session() ? m_frame.Session()->SelectNextTarget() : -1;
  if (chosen < 0) {
    const int error = m_ports.engine.SimPlay(cycle.trapA, cycle.trapB, flags, mode, 0x3F, m_run.speed, 20);
    if (error != 0) {
      m_ports.system.ReportEngineError(error, L"RunTarget");
      m_frame.ArmArcadeShooting(3);
      return;
    }
  } else {
    m_frame.Session()->OnFrameEvent(kFrameEventPresented, &acoustic);
  }
  m_run.releasePending = true;
  m_frame.ArmArcadeShooting(0);
  if (twoHeads && cycle.targetKind == 0 && (app.ArcadeOptions & 1u)) m_ports.engine.PointLaser(flags & 2 ? 1 : 2, true);
  m_ports.engine.SimAcousticRelease(acoustic, continuing ? static_cast<int>(app.InterShotDelay * 1000) : 0);
  // Shots at standing targets are looked for from their play on: no launch arms the detection.
  if (in.standingTargets) {
    m_ports.sessionWindow.ArmShotDetection(1, 1);
    if (twoHeads) m_ports.sessionWindow.ArmShotDetection(2, 1);
  }
  m_frame.SyncShotGate();
  m_ports.engine.CopyShotContext();
  if (!status.IsEmpty()) m_ports.engine.ShowStatusText(status);
  if ((layout.DisciplineFlags() & kPlinkingOptions) == 0)
    m_frame.Arcade().ShowStatus(status, ArcadeTargetStatusFlags((layout.PlayOptions() & layout::kPractical) != 0,
                                                                cycle.sessionMode == 5, cycle.sessionMode == 3));
  m_frame.ProjectorCycle().DrawStartMarks();

  // The countdown.
  const bool plinking = (layout.DisciplineFlags() & kPlinkingOptions) != 0;
  const bool gameTarget = cycle.gameTargetA != nullptr;
  if (plinking) {
    m_frame.ReleaseTarget(true);
  } else if (app.AutoReleaseInterval > 0 || (layout.PlayOptions() & layout::kAutoRelease) != 0 || gameTarget) {
    const int delay = gameTarget ? m_ports.system.Random() * 4000 / 32767
                                 : static_cast<int>(std::fabs(app.AutoReleaseInterval) * 1000);
    m_ports.panels.SendPanelDelay(delay);
    if (!(gameTarget && app.AutoReleaseInterval < 0 && (layout.PlayOptions() & layout::kPractical) != 0) &&
        !m_frame.Coaching().Holds()) {
      m_run.countdownStart = m_ports.system.TickCount();
      m_ports.system.SetTimer(kCountdownTimer, gameTarget ? static_cast<unsigned>(delay) : 100u);
    }
  }
  if (m_ports.gunMotion.Exists()) m_ports.gunMotion.TargetLaunched(false, 0);
}

int FrameTargetCycle::RunTrialTarget(int speedPercent) {
  CWorldDefinition& layout = m_frame.Layout();
  TargetCycleState& cycle = m_frame.Cycle();
  if (!m_ports.views.IsSimulatorOpen()) return 0;
  CAppData& app = m_app;
  const LayoutTarget* record = layout.GetTarget(cycle.currentTarget);
  PlayFlagsInput in;
  in.standDisplay = m_ports.engine.ShowTargetOfStand(cycle.currentTarget, 0, cycle.targetKind, cycle.trapA, 0);
  in.firstTrap = record ? record->markedTrap : 0;
  in.trapB = cycle.trapB;
  in.laserStartingPosition = app.LaserStartingPosition;
  unsigned flags = SimPlayFlags(in) & ~0x001u;
  if (record) cycle.targetKind = record->kind;
  cycle.flightsLaunched = cycle.targetKind == 1 && m_ports.engine.DeviceType() == 2 ? 2 : 1;
  {
    std::lock_guard<std::mutex> lock(m_run.shotLock);
    m_run.flightsEnded = 0;
  }
  m_ports.panels.MarkRoomStand(cycle.currentTarget > 0 ? cycle.currentTarget - 1 : 0);
  RefreshProjectorTargets();
  m_ports.engine.SetDistanceWords(app.DistanceFormat ? 8 : 0);
  const double speed = speedPercent >= 1 ? speedPercent / 100.0 : 1.0;
  const int error = m_ports.engine.SimPlay(cycle.trapA, cycle.trapB, flags, 0, 0x3F, speed, 20);
  if (error != 0) {
    m_ports.system.ReportEngineError(error, L"RunTrialTarget");
    return error;
  }
  m_run.releasePending = true;
  m_run.targetPresented = false;
  m_ports.engine.SimAcousticRelease(1, 0);
  return 0;
}

void FrameTargetCycle::ContinueTarget() {
  TargetCycleState& cycle = m_frame.Cycle();
  CAppData& app = m_app;
  m_ports.engine.RandomizeWind();
  PrepareTargets(true, 0);
  unsigned flags = app.LaserStartingPosition == 1 ? 0x600u : 0x200u;
  if (m_ports.engine.ShowTargetOfStand(cycle.currentTarget, 0, cycle.targetKind, cycle.trapA, 0) == 2) flags |= 2;
  m_ports.engine.SetDistanceWords(app.DistanceFormat ? 8 : 0);
  const double speed = m_frame.Session() ? m_frame.Session()->GetTargetSpeed() : 1.0;
  const int error = m_ports.engine.SimPlay(cycle.trapA, cycle.trapB, flags, 1, 0x3F, speed, 20);
  if (error != 0) {
    m_ports.system.ReportEngineError(error, L"ContinueTarget");
    m_frame.ArmArcadeShooting(3);
    return;
  }
  m_run.releasePending = true;
  m_frame.ArmArcadeShooting(0);
  if (m_ports.engine.DeviceType() == 2 && cycle.targetKind == 0 && (app.ArcadeOptions & 1u))
    m_ports.engine.PointLaser(flags & 2 ? 1 : 2, true);
  m_frame.ReleaseTarget(false);
}

void FrameTargetCycle::RunArcadeTarget(int) {
  TargetCycleState& cycle = m_frame.Cycle();
  if (!m_run.sessionRunning && cycle.sessionMode != 5) {
    m_frame.ArmArcadeShooting(2);
    return;
  }
  m_frame.ArmArcadeShooting(0);
  m_frame.RunTarget(0);
  m_run.countdownStart = m_ports.system.TickCount();
}

void FrameTargetCycle::RunExerciseStep(int shooter, int exercise) {
  FrameTraining& training = m_frame.Training();
  CExercise* chosen = training.Training() ? training.Training()->SelectExercise(shooter, exercise) : nullptr;
  if (chosen == nullptr) return;
  training.SetExercise(chosen);
  m_frame.RunTarget(0);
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

void FrameTargetCycle::ReleaseTarget(bool newTarget) {
  CWorldDefinition& layout = m_frame.Layout();
  TargetCycleState& cycle = m_frame.Cycle();
  CAppData& app = m_app;
  // A game target's random countdown ends with its release too: expiring later, during the flight,
  // it would forget the shots already kept.
  const bool countdown =
      app.AutoReleaseInterval > 0 || (layout.PlayOptions() & layout::kAutoRelease) != 0 || cycle.gameTargetA != nullptr;
  if (countdown) m_ports.system.KillTimer(kCountdownTimer);
  if (!m_run.releasePending) return;
  if (!m_run.sessionRunning && !m_run.walkRunning) return;
  m_run.releasePending = false;
  {
    std::lock_guard<std::mutex> lock(m_run.shotLock);
    m_run.continuing = false;
  }
  m_ports.panels.SetFormLamps(kLampRed);
  m_ports.engine.ClearViewMessages();
  m_frame.ProjectorLaunch().OnRelease();
  m_frame.ProjectorCycle().OnRelease();

  bool announced = false;
  if (const CAnnouncementItem* item = layout.FindAnnouncement(cycle.currentTarget)) {
    if (!item->Texts().empty()) {
      m_ports.system.PlaySoundSequence(item->Texts(), kSequenceFlags);
      announced = true;
    }
  }
  if (m_ports.gunMotion.Exists()) {
    m_ports.gunMotion.MarkLaunch(static_cast<int>(m_run.flightTimes[0] + m_run.flightTimes[1]));
    m_ports.gunMotion.CaptureReferenceAttitude();
    m_ports.gunMotion.TrimRecording();
  }
  if ((app.ArcadeOptions & 1u) != 0) {
    if (m_frame.ArcadeTimers() && m_frame.ArcadeTimers()->IsActive()) m_frame.ArcadeTimers()->Restart();
    if (m_ports.engine.DeviceType() == 2 && cycle.targetKind == 0) {
      // The rifle plate is shot on the first head: the second one's laser goes off.
      const bool plate = m_frame.RifleWindow().PlateShown();
      const int head = plate ? 1 : m_ports.engine.CurrentHead();
      if (plate || head == m_ports.engine.HeadForTrap(cycle.trapA)) m_ports.engine.PointLaser(3 - head, false);
    }
  }

  ReleaseDelayInput delay;
  delay.voiceReleaseDelay = app.VoiceReleaseDelay;
  delay.layoutMinimum = layout.GetMinimumDelay();
  delay.layoutMaximum = layout.GetMaximumDelay();
  delay.trapDelay = app.TrapDelay;
  delay.randomLaunchDelay = app.RandomLaunchDelay;
  CycleExercise* const step = m_frame.ExerciseStep();
  delay.exerciseStep = step != nullptr;
  delay.exerciseRandomDelayMs = step ? step->RandomReleaseDelayMs() : 0;
  const bool needsRandom = delay.layoutMaximum > 0 || (!delay.exerciseStep && delay.randomLaunchDelay > 0);
  delay.random = needsRandom ? m_ports.system.Random() : 0;
  const int waitMs = ReleaseDelayMs(delay);
  const bool plinking = (layout.DisciplineFlags() & kPlinkingOptions) != 0;
  if (waitMs > 0 && !plinking) m_ports.system.Sleep(waitMs);

  if (!announced && m_run.sessionRunning && m_run.autoShotMode == 0 && cycle.gameTargetA == nullptr &&
      app.AutoReleaseSound > 0)
    m_ports.system.PlaySoundFile(sounds::kRelease, kSoundFile);
  m_ports.panels.SetFormLamps(kLampYellow);
  m_ports.panels.SetStatusText(m_ports.system.RootMessage(kLaunchedMessage, {}));

  const bool twoHeads = m_ports.engine.DeviceType() == 2;
  cycle.flightsLaunched = cycle.targetKind == 1 && twoHeads ? 2 : 1;
  cycle.shotsAllowed = 2;
  if (cycle.gameTargetA) {
    const int capacity = m_frame.CurrentGun() ? m_frame.CurrentGun()->NumShots : 2;
    const int birdShots = m_ports.gameTargets.ShotCount(cycle.gameTargetA);
    cycle.shotsAllowed = birdShots > 0 && birdShots < capacity ? birdShots : capacity;
  }
  {
    std::lock_guard<std::mutex> lock(m_run.shotLock);
    cycle.shotsFired = 0;
    if (newTarget) {
      m_run.displayedShots = 0;
      m_run.flightsEnded = 0;
      m_run.shotsHeard = 0;
      m_run.shotTimerStart = m_ports.system.TickCount();
    }
  }
  if (newTarget) m_frame.ShotGroup().ResetShooterGroup();
  m_frame.SyncShotGate();
  const LayoutTarget* record = layout.GetTarget(cycle.currentTarget);
  m_ports.panels.ShowTargetNameOnForm(record ? CString(record->name) : CString());

  int result = -1;
  if (m_frame.Session() != nullptr) result = m_frame.Session()->Release();
  if (m_frame.Session() == nullptr || result == -1)
    result = PlinkingTargetsStand(layout.DisciplineFlags(), cycle.sessionMode) ? 0 : m_ports.engine.SimLaunch();
  if (result > 0 && result != kNoTargetToLaunch) m_ports.system.ReportEngineError(result, L"OnAcousticRelease");
  if (result > 0) {
    // The unit refused the launch: nothing flies, so no second clay, no automatic shot and no
    // frozen views wait for a flight that never comes.
    ++m_run.failedLaunches;
    cycle.flightsLaunched = 0;
    return;
  }
  m_frame.ShotTestPart().NoteClayLaunched();
  if (m_ports.projectorWindow.Exists()) m_ports.projectorWindow.BeginSession();
  if (result == 0 && TooFarWarningApplies(layout.DisciplineFlags(), layout.GetDiscipline()))
    m_frame.StartTooFarWarning();

  if (cycle.targetKind == 3 && record) {
    double ms = record->pairDelay * 1000.0;
    if (record->pairDelaySpread > 0) ms += m_ports.system.Random() * record->pairDelaySpread * 1000.0 / 32767.0;
    m_ports.system.SetTimer(kSecondClayTimer, static_cast<unsigned>(ms));
  }
  if (m_run.autoShotMode == 1) {
    const int base = cycle.gameTargetA ? 2500 : 400;
    m_ports.system.SetTimer(kAutoShotTimer, static_cast<unsigned>(base + m_ports.system.Random() * base / 32767));
  }
  if (m_frame.ShowShotResultsMode() == 0) {
    m_ports.engine.SetViewsRedraw(false);
    m_run.redrawOff = true;
  }
}

void FrameTargetCycle::OnReleaseCommand() {
  TargetCycleState& cycle = m_frame.Cycle();
  if (m_ports.panels.SendSpaceToFocusedEdit()) return;
  m_ports.soundMeter.Arm(0, 0);
  if (!m_ports.views.IsSimulatorOpen()) return;
  m_ports.engine.SimAcousticRelease(0, 0);
  m_ports.engine.ResetFirstShots();
  if (m_run.releasePending) {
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
  if (m_run.releasePending) m_frame.ReleaseTarget(true);
}

void FrameTargetCycle::OnVoiceRelease() {
  if (!m_frame.Coaching().Holds()) m_frame.PostCommand(32909);
}

void FrameTargetCycle::OnDing() {
  if (!m_app.MicrophoneId.IsEmpty()) m_ports.soundMeter.Arm(1, 0);
  if (!m_run.stopMotionActive) {
    int play = 1;
    if (CShootingSession* session = m_frame.Session()) session->OnFrameEvent(kFrameEventBeforeDing, &play);
    if (play != 0) m_ports.system.PlaySoundFile(sounds::kDing, kSoundFile);
  }
  m_ports.panels.SendPanelLamp(kLampGreen, 0);
  std::lock_guard<std::mutex> lock(m_run.shotLock);
  m_run.continuing = false;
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
  if (!m_run.stopMotionActive) return;
  ClearShotObjects();
  m_ports.engine.ClearViewMessages();
  m_frame.ProjectorCycle().OnLeaveStopMotion(resume != 0 && (m_run.sessionRunning || cycle.sessionMode == 5));
  if (resume != 0 && (m_run.sessionRunning || cycle.sessionMode == 5)) {
    PrepareTargets(true, 0);
    m_frame.RunTarget(0);
    m_frame.ArmArcadeShooting(0);
  } else {
    m_frame.ArmArcadeShooting(2);
  }
}

// ---- a session's targets --------------------------------------------------------------------

void FrameTargetCycle::BeginSessionTargets() { m_run.sessionRunning.m_running = true; }

void FrameTargetCycle::EndSessionTargets() {
  m_run.sessionRunning.m_running = false;
  m_resumeAfterDialog = false;
}

void FrameTargetCycle::PauseForDialog() {
  m_ports.system.KillTimer(kCountdownTimer);
  m_resumeAfterDialog = m_run.sessionRunning;
  m_run.sessionRunning.m_running = false;
}

void FrameTargetCycle::ResumeAfterDialog() {
  if (!m_resumeAfterDialog) {
    m_frame.ArmArcadeShooting(2);
    return;
  }
  m_resumeAfterDialog = false;
  m_run.sessionRunning.m_running = true;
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
        if (m_run.autoShotMode == 0 && cycle.gameTargetA == nullptr && app.AutoReleaseSound > 0)
          m_ports.system.PlaySoundFile(sounds::kRelease, kSoundFile);
        if (m_ports.engine.SimLaunch() == 0) NoteSecondClayLaunched();
        ++cycle.flightsLaunched;
      }
      return;
    case kAutoShotTimer:
      m_ports.system.KillTimer(id);
      if (m_run.sessionRunning) m_frame.FireAutoShot();
      return;
    case kGunMotionTimer:
      m_ports.system.KillTimer(id);
      m_frame.GunMotion().ShowGunMotionTrace();
      if (m_run.sessionRunning) m_frame.ContinueSession();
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
  if (!m_run.sessionRunning) {
    m_ports.system.KillTimer(kCountdownTimer);
    m_ports.countdown.SetStatusIndicator(-1, 0);
    return;
  }
  if (m_frame.ArcadeTimers() && m_frame.ArcadeTimers()->IsActive()) return;
  const int total = static_cast<int>(std::fabs(app.AutoReleaseInterval) * 1000);
  int left = static_cast<int>(m_run.countdownStart + static_cast<std::uint32_t>(total) - m_ports.system.TickCount());
  if ((layout.DisciplineFlags() & kPlinkingOptions) != 0 || cycle.gameTargetA != nullptr) left = 0;
  m_ports.panels.SendPanelLamp(kLampRed, left > 0 ? left : 0);
  if (left <= 0) {
    m_ports.system.KillTimer(kCountdownTimer);
    // A target already released (the call, the release command) flies with its shots kept: a
    // tick queued before the release ends nothing.
    if (!m_run.releasePending) return;
    m_ports.engine.SimAcousticRelease(0, 0);
    m_ports.engine.ResetFirstShots();
    if (m_run.autoShotMode != 0) m_ports.system.PlaySoundFile(sounds::kPull, kSoundFile);
    m_frame.ReleaseTarget(true);
  } else {
    m_ports.countdown.SetStatusIndicator(left, total);
  }
}

// Filled by the gun-motion view: it re-shows its recordings at the replay time.
