// The unit's shots in the frame: the shot events of the simulator (WM_USER+22) handed to the
// session or judged by the frame (hit or miss, the clay broken on the unit, the pair's second
// clay, the unit's errors, the end of the target), the after-shot display, and StopTarget, which
// abandons the current target. Everything here runs on the window thread; the counters shared
// with AcceptShot on the engine's thread are written under the run state's shot lock.
#include "app/target_shot.h"

#include <cstddef>
#include <cstring>
#include <mutex>
#include <vector>

#include "app/frame_arcade.h"
#include "app/frame_projector.h"
#include "app/frame_projector_cycle.h"
#include "app/frame_projector_launch.h"
#include "app/frame_routing.h"
#include "app/frame_session.h"
#include "app/frame_session_rifle.h"
#include "app/frame_shot_group.h"
#include "app/frame_window_ops.h"
#include "app/shot_tests.h"
#include "app/target_stop_motion.h"
#include "data/gun_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/number_text.h"
#include "foundation/played_sounds.h"
#include "modes/rifle_simulation.h"
#include "sessions/shooting_session.h"
#include "simulator/sim_events.h"

namespace {

// Engine answers of the hit registration that end the shot's handling without a word: the clay
// had already ended, or no playback runs for the trap.
constexpr int kHitAfterTheEnd = 59;
constexpr int kHitWithoutPlayback = 231;
// A rifle shot hits within this distance of the point aimed at (metres) unless its bird has a
// hit radius of its own.
constexpr double kRifleHitRadius = 0.06;
// The shot slots a pointing exercise's verdict goes into; the unit keeps the first two of them.
constexpr int kExerciseHitSlots = 10;
constexpr int kShotIcon = 296;
constexpr int kLinkIcon = 297;
constexpr int kSessionPatternTest = -2;
constexpr int kUnitStopAfterError = 5;
// How long the last shot waits for a falling game target to land on the projector.
constexpr int kGameTargetLandingMs = 2000;

// Record fields by their place in the engine's 460-byte record.
constexpr std::size_t kSpotXAt = 4, kSpotYAt = 6, kSpotWidthAt = 8, kSpotHeightAt = 10, kHeadAt = 16;
constexpr std::size_t kTrapAt = 20, kResultCodeAt = 28, kPatternRadiusAt = 156, kMissDistanceAt = 192;
constexpr std::size_t kGameValuesAt = 204, kHitAt = 212, kNearHitAt = 214, kClayAtImpactAt = 132;
// The evaluated record's clay at impact: the result part's shot record starts 32 bytes in.
static_assert(kClayAtImpactAt == 32 + offsetof(ShotRecord, clayAtImpact), "clay at impact in the 460-byte record");
static_assert(kPatternRadiusAt == 32 + offsetof(ShotRecord, patternRadius), "pattern radius in the 460-byte record");

float FloatAt(const SimShotSlot& r, std::size_t at) {
  float v;
  std::memcpy(&v, r.bytes + at, sizeof v);
  return v;
}
std::int32_t IntAt(const SimShotSlot& r, std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, r.bytes + at, sizeof v);
  return v;
}

}  // namespace

ShotFields ReadShotFields(const SimShotSlot& record) {
  ShotFields f;
  f.spotX = record.U16(kSpotXAt);
  f.spotY = record.U16(kSpotYAt);
  f.spotWidth = record.U16(kSpotWidthAt);
  f.spotHeight = record.U16(kSpotHeightAt);
  f.head = record.U16(kHeadAt);
  f.trap = IntAt(record, kTrapAt);
  f.resultCode = record.U16(kResultCodeAt);
  f.hit = record.U16(kHitAt) != 0;
  f.nearHit = record.U16(kNearHitAt) != 0;
  f.patternRadius = FloatAt(record, kPatternRadiusAt);
  f.missDistance = FloatAt(record, kMissDistanceAt);
  f.gameValues[0] = FloatAt(record, kGameValuesAt);
  f.gameValues[1] = FloatAt(record, kGameValuesAt + 4);
  for (int i = 0; i < 3; ++i) f.clayAtImpact[i] = FloatAt(record, kClayAtImpactAt + 4 * static_cast<std::size_t>(i));
  return f;
}

int UnitShotErrorDetail(int resultCode) {
  switch (resultCode) {
    case 13:
      return 521;
    case 12:
      return 522;
    case 8:
      return 523;
    case 63:
      return 528;
    default:
      return 0;
  }
}

unsigned ShotDisplayFlags(const DisplayFlagsInput& in) {
  unsigned flags = 0x40 | 0x4000;
  if (in.mode == 0) flags |= 0x1000;
  if (!in.clayHalo) flags |= 0x20;
  if (in.replayOpen || in.mode == 2) flags |= 0x8000;
  if (in.autoShotMode != 0 || in.rifle) flags &= ~0x4000u;
  if (in.gameTarget) flags |= in.slotHit ? 0x10000 : 0x20000;
  if (in.rifle) flags |= 0x40000;
  return flags;
}

// ---- the shot events -----------------------------------------------------------------------

int FrameTargetShots::OnEngineEvent(int type, const SimShotSlot* record) {
  CWorldDefinition& layout = m_frame.Layout();
  const TargetRunState& run = m_frame.RunState();
  TargetCycleState& cycle = m_frame.Cycle();
  CAppData& app = m_app;
  const bool plinking = (layout.DisciplineFlags() & (layout::kPopup | layout::kStatic | layout::kLight)) != 0;
  if (plinking) {
    const ShotLockHeld lock = run.LockShots();
    cycle.shotsFired = 0;
    m_frame.TargetCyclePart().ForgetShotCounts(lock);
  }
  // The session's slots take the engine's whole record; the unit's 460 bytes, the rest zero.
  SimShotRecord full{};
  if (record != nullptr) std::memcpy(&full, record->bytes, sizeof record->bytes);
  CShootingSession* session = m_frame.Session();
  if (session != nullptr && type != 0 && session->OnEngineEvent(type, record ? &full : nullptr) > 0) return 0;

  const bool idle = !run.SessionRunning() && cycle.sessionMode != 5;
  // Idle shots in arcade mode belong to the arcade game, shown on a projector view.
  if ((run.ReleasePending() || idle) && !run.StopMotionActive() && (app.ArcadeOptions & 1u) != 0 &&
      (m_ports.projectorWindow.IsVisible() || (app.ProjDisplayOptions & 0x40u) != 0)) {
    m_frame.Arcade().GiveShot(type, record);
    return 0;
  }
  bool continuing = false;
  int shotsFired = 0;
  {
    const ShotLockHeld lock = run.LockShots();
    continuing = run.Continuing();
    shotsFired = cycle.shotsFired;
  }
  if ((m_frame.ArcadeTimers() != nullptr && m_frame.ArcadeTimers()->IsActive()) ||
      m_frame.Arcade().ActiveGame() != nullptr || continuing)
    return 0;
  // Stop motion in laser mode takes no shot, unless the projector shows the targets.
  if (run.StopMotionMode() == 2 && !m_frame.ProjectorCycle().ShowsTargets()) return 0;
  const LayoutTarget* target = layout.GetTarget(cycle.currentTarget);
  if (!run.StopMotionActive() && target != nullptr && target->markedTrap < 0 &&
      (cycle.trapA == 0 || cycle.trapB == 0) && shotsFired > 0)
    return 0;
  if (record == nullptr) return 0;
  if (type == 1) {
    if (run.StopMotionActive()) m_frame.StopMotionPart().ShowStopMotionShot(ReadShotFields(*record));
    return 0;
  }
  if (type == 2) OnShotResult(record, record->bytes + kSlotResultOffset);
  return 0;
}

void FrameTargetShots::OnShotResult(const SimShotSlot* given, const std::uint8_t* result) {
  CWorldDefinition& layout = m_frame.Layout();
  const TargetRunState& run = m_frame.RunState();
  TargetCycleState& cycle = m_frame.Cycle();
  CAppData& app = m_app;
  if (m_frame.RifleSimulation() != nullptr) m_frame.RifleSimulation()->lastShot.Clear();
  if (m_frame.IsDesignerVisible()) return;
  // Without the record (a shot the frame made itself) the result part alone is read.
  SimShotSlot record{};
  if (given != nullptr)
    record = *given;
  else if (result != nullptr)
    std::memcpy(record.bytes + kSlotResultOffset, result, kSimClayResultBasicSize);
  else
    return;
  ShotViewPort& views = m_ports.views;
  const ShotFields shot = ReadShotFields(record);
  bool extra = false;
  {
    const ShotLockHeld lock = run.LockShots();
    extra = cycle.shotsFired >= cycle.shotsAllowed;
    if (!extra) ++cycle.shotsFired;
  }
  if (!extra) m_frame.CancelTooFarWarning();
  const int discipline = layout.DisciplineFlags();
  const int options = layout.PlayOptions();
  const bool duckPond = (discipline & layout::kDuckPond) != 0;
  const bool stopClay = (options & layout::kStopClay) != 0;
  const bool practical = (options & layout::kPractical) != 0;
  const bool oneHead = m_ports.engine.DeviceType() != 2;
  const LayoutTarget* target = layout.GetTarget(cycle.currentTarget);
  const int firstTrapValue = target != nullptr ? target->markedTrap : 0;

  SimShotRecord full{};
  std::memcpy(&full, record.bytes, sizeof record.bytes);
  bool done = false;
  bool hit = shot.hit;
  GameRule* shotGame = shot.trap == cycle.trapA   ? cycle.gameTargetA
                       : shot.trap == cycle.trapB ? cycle.gameTargetB
                                                  : nullptr;
  // A rifle's shot is the bullet's impact through the ballistics library: a hit lands within the
  // target's radius of the point aimed at.
  bool rifleScored = false;
  if (m_frame.RifleSimulation() != nullptr && m_frame.RifleSimulation()->IsReady() && m_frame.CurrentGun() != nullptr &&
      m_frame.CurrentGun()->GunType == gun::kRifle && !extra) {
    m_frame.RifleSimulation()->SetStationConditions(&layout, cycle.currentTarget);
    const int error = m_frame.RifleSimulation()->ComputeShot(m_frame.RifleShots(), &full.results[0], 0);
    if (error != 0) {
      m_ports.system.ReportEngineError(error, L"ProcessRifleShot");
      return;
    }
    const double radius = shotGame != nullptr ? m_ports.gameTargets.HitRadius(shotGame, 1) : 0.0;
    hit = m_frame.RifleSimulation()->lastShot.missDistance < (radius > 0 ? radius : kRifleHitRadius);
    full.results[0].shot.broken = hit ? 1 : 0;
    std::memcpy(record.bytes + kSlotShotOffset + offsetof(ShotRecord, broken), &full.results[0].shot.broken,
                sizeof full.results[0].shot.broken);
    // The views show the first two shots from their slots: the kept slot of this shot takes the hit.
    SimEventState& events = SimEventState::Instance();
    const int slot = cycle.shotsFired - 1;
    if (slot >= 0 && slot < events.FirstShotCount()) events.SetFirstShot(slot, record);
    m_ports.engine.RandomizeWind();
    rifleScored = true;
  }
  // A bird on the shot's trap decides the hit by its own zones; its normal pictures come back.
  if (!rifleScored && shotGame != nullptr && shot.resultCode == 0) {
    const int radiusSet = m_frame.CurrentGun() != nullptr && m_frame.CurrentGun()->GunType != 0 ? 1 : 0;
    const int tested = m_ports.gameTargets.TestShot(shotGame, full.results[0].shot, radiusSet);
    if (tested >= 0) hit = tested == 1;
  }
  for (GameRule* game : {cycle.gameTargetA, cycle.gameTargetB}) {
    if (game != nullptr) m_ports.gameTargets.ShowNormalImages(game);
  }
  CShootingSession* session = m_frame.Session();
  const bool sessionScored = session != nullptr && session->EvaluateShot(&full, &full.results[0].shot) >= 1;
  // A pointing exercise decides the hit by its own accuracy rule.
  if (!sessionScored && m_frame.ExerciseStep() != nullptr) {
    hit = m_frame.ExerciseStep()->IsPointingAccurate(full.results[0].shot);
    // The views draw the first shots from their kept slots: they show the exercise's verdict.
    const int slot = cycle.shotsFired - 1;
    if (slot >= 0 && slot < kExerciseHitSlots) SimEventState::Instance().SetFirstShotHit(slot, hit);
  }
  if (!sessionScored && cycle.sessionMode == kSessionPatternTest) m_frame.ShotTestPart().ShowPatternTestShot(record);
  if (!sessionScored && cycle.sessionMode != kSessionPatternTest) {
    bool countedHit = false;
    if (shot.resultCode == 0) {
      int heard = 0;
      {
        const ShotLockHeld lock = run.LockShots();
        heard = run.ShotsHeard();
      }
      const bool duckSound = duckPond && (heard < 3 || run.StopMotionActive());
      if (hit) {
        if (duckSound) m_ports.system.PlaySoundFile(sounds::kDuckHit, kSoundFile);
        // An extra shot cannot break a clay.
        if (!extra) {
          countedHit = true;
          if (m_ports.projectorWindow.Exists()) {
            const ShotRecord& evaluated = full.results[0].shot;
            const int index = shot.trap == cycle.trapB && cycle.trapB != cycle.trapA ? 1 : 0;
            // A game target that falls is marked hit on the views.
            if (m_ports.projectorWindow.HitTarget(shot.trap, index, evaluated) == 0)
              m_frame.ProjectorLaunch().MarkGameTargetHit(index);
          }
          const int error = views.RegisterHit(shot.trap);
          if (error == kHitAfterTheEnd || error == kHitWithoutPlayback) return;
          if (error != 0) m_ports.system.ReportEngineError(error, L"OnShotDetected(RegisterHit)");
          // The first clay of a pair broken: the second follows after the report delay.
          if (cycle.flightsLaunched == 1 &&
              ((cycle.targetKind > 0 && oneHead) || cycle.targetKind == layout::kReportPair))
            LaunchSecondClay(false, false);
        }
      } else {
        if (stopClay && !extra) views.RegisterHit(shot.trap);
        if (duckSound) m_ports.system.PlaySoundFile(sounds::kDuckMiss, kSoundFile);
        if (cycle.flightsLaunched == 1 && cycle.targetKind > 0 && cycle.targetKind != rifle::kRifleTargetKind) {
          const bool missLaunches = app.ShowSecond == 1 ? firstTrapValue != cycle.trapA
                                                        : firstTrapValue == -1 || firstTrapValue == cycle.trapB;
          if (oneHead && missLaunches)
            LaunchSecondClay(true, true);
          else if (!oneHead && cycle.targetKind == layout::kReportPair)
            // The first clay flies on and reports its own end.
            LaunchSecondClay(false, false);
        }
      }
      if (countedHit) {
        const ShotLockHeld lock = run.LockShots();
        m_frame.TargetCyclePart().CountFlightEnded(lock);
      }
      // The last shot at game targets: a falling one lands on the projector first, then both
      // are marked ended there and their flights count ended.
      if ((cycle.gameTargetA != nullptr || cycle.gameTargetB != nullptr) && m_ports.projectorWindow.Exists()) {
        bool last = false;
        {
          const ShotLockHeld lock = run.LockShots();
          last = cycle.shotsFired >= cycle.shotsAllowed;
        }
        if (last) {
          if (m_frame.ProjectorLaunch().CountFallingTargets() > 0) m_ports.system.Sleep(kGameTargetLandingMs);
          m_frame.ProjectorLaunch().MarkGameTargetsEnded();
          const ShotLockHeld lock = run.LockShots();
          m_frame.TargetCyclePart().EndAllFlights(lock, cycle.flightsLaunched);
        }
      }
      m_frame.DrawFlightPaths();
      if (run.DisplayedShots() < 2 && m_frame.ShowShotResultsMode() > 0) m_frame.ShowShotDisplay(1, nullptr);
      if (!extra) m_frame.ShotGroup().CountGroupShot(hit, full.results[0].shot, rifleScored);
    } else if (const int detail = UnitShotErrorDetail(shot.resultCode)) {
      m_ports.engine.SimStop(kUnitStopAfterError);
      const CString text = m_ports.system.RootMessage(
          kUnitShotErrorMessage, {IntText(shot.resultCode), m_ports.system.RootMessage(detail, {})});
      m_ports.panels.ShowMainViewPane();
      views.ShowMainViewMessage(text);
      const ShotLockHeld lock = run.LockShots();
      m_frame.TargetCyclePart().EndAllFlights(lock, cycle.flightsLaunched);
    }
  }

  if (practical && cycle.gameTargetA != nullptr) {
    const ShotLockHeld lock = run.LockShots();
    done = run.ShotsHeard() >= cycle.shotsAllowed &&
           cycle.shotsAllowed <= m_ports.gameTargets.ShotCount(cycle.gameTargetA);
  }

  // Unless done, the bird's next shooter position ("+" between runs is passed over).
  if (!done && cycle.gameTargetA != nullptr) {
    int letter = m_ports.gameTargets.NextSequenceCode(cycle.gameTargetA, 1);
    if (letter == '+') letter = m_ports.gameTargets.NextSequenceCode(cycle.gameTargetA, 1);
    m_frame.WindowOps().SetShooterPosition(letter, true, 0);
  }

  // The end test.
  int ended = 0;
  {
    const ShotLockHeld lock = run.LockShots();
    ended = run.FlightsEnded();
  }
  const bool flightsOut =
      ended < cycle.flightsLaunched || (cycle.targetKind == layout::kFollowingPair && cycle.flightsLaunched < 2);
  if (flightsOut && !done) {
    if (stopClay) m_frame.EndTarget(-1);
    m_frame.SyncShotGate();
    return;
  }
  if (stopClay && !hit) views.RegisterHit(shot.trap);
  if (cycle.sessionMode < 1) return;
  if (m_frame.ShowShotResultsMode() == 0) {
    m_ports.system.SetTimer(kResultTimer, 1000);
    return;
  }
  m_frame.EndTarget(-1);
}

void FrameTargetShots::LaunchSecondClay(bool switchSound, bool countFirstEnded) {
  const TargetRunState& run = m_frame.RunState();
  TargetCycleState& cycle = m_frame.Cycle();
  CAppData& app = m_app;
  if (switchSound) m_ports.system.PlaySoundFile(sounds::kSwitch, kSoundFile);
  const int ms = ReportDelayMs(app, m_frame.ExerciseStep(), m_ports.system);
  if (ms >= 1) m_ports.system.Sleep(ms);
  // A launch the unit refused adds no flight: the target then ends with the flights it has.
  const int error = m_ports.engine.SimLaunch();
  if (error != 0) {
    m_ports.system.ReportEngineError(error, L"OnShotDetected");
    return;
  }
  m_frame.NoteSecondClayLaunched();
  ++cycle.flightsLaunched;
  if (countFirstEnded) {
    const ShotLockHeld lock = run.LockShots();
    m_frame.TargetCyclePart().CountFlightEnded(lock);
  }
}

void FrameTargetShots::LoadShotSound() {
  CWorldDefinition& layout = m_frame.Layout();
  CString file;
  if ((layout.DisciplineFlags() & layout::kDuckPond) != 0)
    file = sounds::kDuckHit;
  else if (m_frame.CurrentGun() != nullptr && m_frame.CurrentGun()->GunType == gun::kRifle)
    file = m_app.RifleShotSoundFile;
  else
    file = m_app.ShotSoundFile;
  if (!file.IsEmpty()) m_ports.views.LoadShotSound(file);
}

void FrameTargetShots::OnShotStatus() { m_ports.views.ShowStatusIcon(kShotIcon); }
void FrameTargetShots::OnLinkStatus() { m_ports.views.ShowStatusIcon(kLinkIcon); }

// ---- the after-shot display ----------------------------------------------------------------

void FrameTargetShots::ShowShotDisplay(int mode, const double* cameraPose) {
  CWorldDefinition& layout = m_frame.Layout();
  const TargetRunState& run = m_frame.RunState();
  TargetCycleState& cycle = m_frame.Cycle();
  int shots = 0;
  {
    const ShotLockHeld lock = run.LockShots();
    shots = cycle.shotsFired;
  }
  const bool practical = (layout.PlayOptions() & layout::kPractical) != 0;
  if ((practical && mode == 1) || shots <= 0) return;
  ShotViewPort& views = m_ports.views;
  views.ShowResultOverlays();
  if (mode == 0) m_ports.engine.DeleteSceneObjects();
  if (shots < 2 || m_frame.ProjectorInPane()) {
    m_ports.engine.DeleteSceneObjects();
    views.ShowMainPaneAlone();
  } else if (cycle.targetKind != rifle::kRifleTargetKind) {
    views.ShowPanesSideBySide();
  }
  views.SetMainView();

  const bool rifle = m_frame.CurrentGun() != nullptr && m_frame.CurrentGun()->GunType == gun::kRifle;
  auto flagsFor = [&](int slot) {
    DisplayFlagsInput in;
    in.mode = mode;
    in.clayHalo = m_app.ShowClayHalo != 0;
    in.replayOpen = m_frame.Replaying();
    in.autoShotMode = run.AutoShotMode();
    in.rifle = rifle;
    in.gameTarget = cycle.gameTargetA != nullptr || cycle.gameTargetB != nullptr;
    ShotFields fields;
    in.slotHit = views.ShotSlot(slot, &fields) && fields.hit;
    unsigned flags = ShotDisplayFlags(in);
    if (CShootingSession* session = m_frame.Session())
      flags = static_cast<unsigned>(session->FilterDisplayFlags(static_cast<int>(flags)));
    return flags;
  };
  // One shot in one view: its title and camera on success, the kill the view counted.
  auto show = [&](int view, int slot, const double* pose) {
    // The view's shot of an earlier target is never taken for this one's.
    m_frame.KeepViewShot(view, FrameSessionState::ViewShot{});
    FrameSessionState::ViewShot kept;
    const bool locked = view == ShotViewPort::kMainView && m_frame.ProjectorCycle().LockWindow();
    const ShotViewPort::Shown shown = views.ProcessShot(view, slot, flagsFor(slot));
    if (locked) m_frame.ProjectorCycle().UnlockWindow();
    ShotFields fields;
    const bool inSlot = views.ShotSlot(slot, &fields);
    const bool evaluated = inSlot && fields.resultCode == 0;
    if (inSlot && views.ViewShotInfo(view, &kept.info)) {
      kept.kept = true;
      kept.trap = fields.trap;
      kept.noted = fields.resultCode != 0;
      m_frame.KeepViewShot(view, kept);
    }
    if (shown.error == 0 && evaluated) {
      // The title hands the view back with its button (WM_USER+40), state 0: the stand view next.
      views.ShowShotTitle(view, ViewButtonTitleState(view == ShotViewPort::kSecondView ? 1 : 0, 0));
      views.LookAtShot(view, pose);
    } else if (shown.error != 0 && mode == 2) {
      views.ShowResultText(view, slot, kShotResultMessage, 0x50);
    }
    views.RepaintView(view);
    return shown;
  };
  if (mode == 0 || mode == 2 || shots == 1) {
    const ShotViewPort::Shown shown = show(ShotViewPort::kMainView, 0, cameraPose);
    // A view that could not show the shot counted nothing: the count it gave before stands.
    m_frame.TargetCyclePart().NoteShotShown(ShotViewPort::kMainView, shown.error == 0, shown.kill);
  }
  // The projector follows the first shot's display and each target's end.
  const bool projectorShows = mode == 0 || run.DisplayedShots() == 1;
  if (shots > 1 && (mode == 0 || run.DisplayedShots() == 1)) {
    const ShotViewPort::Shown shown = show(ShotViewPort::kSecondView, 1, nullptr);
    m_frame.TargetCyclePart().NoteShotShown(ShotViewPort::kSecondView, shown.error == 0, shown.kill);
  }
  if (projectorShows) m_frame.ProjectorCycle().ShowShotDisplay(mode, shots);
}

// ---- stopping ------------------------------------------------------------------------------

void FrameTargetShots::StopTarget() {
  CWorldDefinition& layout = m_frame.Layout();
  TargetCycleState& cycle = m_frame.Cycle();
  // A session's abort may come back here (a competition round restores its layout, which
  // stops the target): the stop in progress finishes it.
  if (m_stoppingTarget) return;
  m_stoppingTarget = true;
  CAppData& app = m_app;
  if (app.AutoReleaseInterval > 0 || (layout.PlayOptions() & layout::kAutoRelease) != 0 ||
      cycle.gameTargetA != nullptr || cycle.gameTargetB != nullptr)
    m_ports.system.KillTimer(kCountdownTimer);
  m_ports.countdown.SetStatusIndicator(-1, 0);
  m_frame.ProjectorCycle().OnStopTarget();
  m_ports.system.KillTimer(kRifleTickTimer);
  m_frame.StopWalk();
  if (CShootingSession* session = m_frame.Session()) session->OnTargetAbort();
  // The plate's target is given up: the main views come back and the projector views draw the
  // live scene again.
  if (m_frame.RifleWindow().PlateShown()) {
    m_frame.RifleWindow().HideRifleWindows();
    m_frame.RifleWindow().ProjectorSession(nullptr);
  }
  m_frame.LeaveStopMotion(0);
  m_frame.ResetTargetState();
  m_frame.ShowMainFormPanel(false);

  m_ports.sessionWindow.SetStartButtonText(111);
  m_frame.TargetCyclePart().DropRelease();
  m_frame.EndSessionTargets();
  m_ports.panels.SendPanelLamp(kLampGrey, 0);
  if (cycle.sessionMode == 2 || cycle.sessionMode == 3) cycle.sessionMode = 1;
  m_ports.sessionWindow.ShowRoomLayoutHint(true);
  m_ports.sessionWindow.EnableAngleControls(true);
  m_ports.sessionWindow.EnableCommands(SessionCommands(), true);
  m_ports.panels.SetStatusText(m_ports.system.RootMessage(kReadyMessage, {}));
  m_frame.SyncShotGate();
  m_stoppingTarget = false;
}
