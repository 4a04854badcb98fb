// The end of a target: the unit's flight-end reports counted (the second clay of a pair that a
// one-head unit flies after the first), the target ended once every launched flight has ended
// (the frame's own points when the session does not score it, the score card's mark), and the
// session moved on.
#include "app/target_end.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "app/frame_gun_motion.h"
#include "app/frame_projector.h"
#include "app/frame_projector_cycle.h"
#include "app/frame_projector_launch.h"
#include "app/frame_session.h"
#include "app/frame_shot_group.h"
#include "app/frame_training.h"
#include "app/target_shot.h"
#include "data/gun_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "data/shot_group.h"
#include "foundation/number_text.h"
#include "sessions/active_squad.h"
#include "sessions/shooting_session.h"

namespace {

constexpr int kSessionEndedMessage = 461;
constexpr int kNoScoreMessage = 10;
constexpr int kTargetScoredNotification = 16;

}  // namespace

wchar_t ScoreCardMark(int shots, int kills, bool firstKilled) {
  if (kills == shots) return L'/';
  if (shots > 1 && kills != 0) return firstKilled ? L'1' : L'2';
  return L'x';
}

int TargetPoints(int killsA, int killsB, int firstValue, int secondValue, int bothValue) {
  if (killsA + killsB == 2) return bothValue;
  if (killsA == 1 && killsB == 0) return firstValue;
  if (killsA == 0 && killsB == 1) return secondValue;
  return 0;
}

int FrameTargetEnd::OnFlightEnded(unsigned) {
  CWorldDefinition& layout = m_frame.Layout();
  const TargetRunState& run = m_frame.RunState();
  TargetCycleState& cycle = m_frame.Cycle();
  CAppData& app = m_app;
  ShotLockHeld lock = run.LockShots();
  if ((!run.SessionRunning() && cycle.sessionMode != 5) || cycle.flightsLaunched <= 0) {
    const bool walking = run.WalkRunning();
    if (walking) m_frame.TargetCyclePart().CountFlightEnded(lock);
    lock.unlock();
    // The designer's test target ends its flight on the projector.
    if (!walking && m_frame.IsDesignerVisible() && m_ports.projectorWindow.Exists())
      m_ports.projectorWindow.StartTarget();
    m_frame.ShowCoachedTrapState();
    return 0;
  }
  const int ended = m_frame.TargetCyclePart().CountFlightEnded(lock);
  lock.unlock();
  // A plinking layout shot as a layout: its targets stand until its session has felled them, and
  // the end of their flights (at once for a target on the ground) ends nothing.
  if ((layout.DisciplineFlags() & kPlinkingLayoutFlags) != 0 && cycle.sessionMode == kSessionCompleteLayout &&
      m_frame.Session() != nullptr)
    return 0;
  const bool oneHead = m_ports.engine.DeviceType() != 2;
  // A pair that a one-head unit flies one clay after the other: the first report launches the
  // second clay (and counts for it), so the second report ends the target. This comes before the
  // end test: with one flight launched the end test alone would end the pair after its first clay.
  if (cycle.flightsLaunched == 1 && cycle.targetKind != layout::kSingle && cycle.targetKind != 1000 && oneHead &&
      app.ShowSecond == 1) {
    if (cycle.targetKind != layout::kFollowingPair) {
      const int ms = ReportDelayMs(app, m_frame.ExerciseStep(), m_ports.system);
      if (ms >= 1) m_ports.system.Sleep(ms);
    }
    if (m_ports.engine.SimLaunch() == 0) m_frame.NoteSecondClayLaunched();
    ++cycle.flightsLaunched;
    lock.lock();
    m_frame.TargetCyclePart().CountFlightEnded(lock);
    lock.unlock();
  } else {
    // Every launched flight ended (a following pair once both clays may have flown), or a
    // following pair on one head after its first clay.
    const bool allEnded = ended >= cycle.flightsLaunched && cycle.sessionMode >= 1 && !run.ReleasePending() &&
                          (cycle.targetKind != layout::kFollowingPair || cycle.flightsLaunched >= cycle.shotsAllowed);
    const bool followingOnOneHead = cycle.targetKind == layout::kFollowingPair && oneHead && ended == 1;
    if (allEnded || followingOnOneHead) m_frame.EndTarget(-1);
  }
  m_frame.ShowCoachedTrapState();
  return 0;
}

void FrameTargetEnd::EndTarget(int mode) {
  CWorldDefinition& layout = m_frame.Layout();
  const TargetRunState& run = m_frame.RunState();
  TargetCycleState& cycle = m_frame.Cycle();
  m_frame.CancelTooFarWarning();
  bool displayShown = false;
  int shotsFired = 0;
  {
    const ShotLockHeld lock = run.LockShots();
    shotsFired = cycle.shotsFired;
  }
  if (cycle.flightsLaunched != 0) {
    m_ports.engine.SimStop(10);
    if (m_ports.projectorWindow.Exists()) m_ports.projectorWindow.StartTarget();
    m_frame.ProjectorLaunch().ShowTargetShots();
    if (shotsFired == 0) m_ports.engine.DeleteSceneObjects();
    if (run.AutoShotMode() == 1) m_ports.system.KillTimer(kAutoShotTimer);
    m_frame.DrawFlightPaths();
    if (m_ports.projectorWindow.Exists()) m_frame.ProjectorLaunch().MarkGameTargetsEnded();
    if (mode == -1 && run.TargetPresented()) {
      displayShown = true;
      if (shotsFired > 0) {
        m_frame.ShowShotDisplay(0, 0);
      } else {
        CShootingSession* session = m_frame.Session();
        m_ports.engine.ShowNoKillText(session != nullptr ? session->GetNoHitText() : CString());
        m_ports.panels.ShowMainViewPane();
      }
    }
    if (m_frame.ShowShotResultsMode() == 0) m_ports.engine.SetViewsRedraw(true);

    const int kills = run.KillsA() + run.KillsB();
    int counted = 0;
    CShootingSession* session = m_frame.Session();
    const bool sessionScored = session != nullptr && session->ScoreTarget(shotsFired, kills, &counted) != 0;
    if (!sessionScored) {
      const bool star = (layout.DisciplineFlags() & layout::kStar) != 0;
      const bool practical = (layout.PlayOptions() & layout::kPractical) != 0;
      int points = 0;
      if (star) {
        points = kills;
        cycle.targetsScored += run.CountedA();
      } else if (practical) {
        // A grouped-shot target closes into the shooter's shot group (its round, the history
        // file; the card's mark below); the projector views show the results.
        m_frame.ShotGroup().CloseGroupTarget();
        m_frame.ProjectorLaunch().ShowPracticalResults();
      } else {
        if (shotsFired > 0 || counted > 0) cycle.targetsScored += cycle.trapA != 0 && cycle.trapB != 0 ? 2 : 1;
        points = TargetPoints(run.KillsA(), run.KillsB(), layout.GetScoringValue(0), layout.GetScoringValue(1),
                              layout.GetScoringValue(2));
      }
      cycle.score += points;
      cycle.roundScore += points;
      m_frame.ShowScoreText();
      if (!practical && cycle.targetKind != 1000) {
        if (star)
          MarkScoreCard(shotsFired + counted, kills > 0 ? shotsFired : 0, run.KillsA() > 0);
        else
          MarkScoreCard(shotsFired + counted, kills, run.KillsA() > 0);
      }
      if (practical) m_frame.ShotGroup().MarkGroupRound();
      if (shotsFired > 0) m_frame.ChargeTargetCredits();
      m_ports.panels.SendPanelNotification(kTargetScoredNotification,
                                           ((cycle.targetsScored & 0xFFFF) << 16) | (cycle.score & 0xFFFF));
    }
    // The flights are over before the session moves on: a plinking layout launches its next
    // group at once, and that flight stays counted.
    cycle.flightsLaunched = 0;
    // A gun-motion recording of the target is labelled with it and shown before the session
    // moves on (timer 44); after shots the client is given a second to take their samples.
    if (m_ports.gunMotion.Exists() && m_ports.gunMotion.IsRecording()) {
      if (shotsFired > 0) m_ports.system.Sleep(1000);
      m_ports.gunMotion.TargetEnded();
      m_frame.GunMotion().LabelGunMotionRecording();
      m_ports.system.SetTimer(kGunMotionTimer, 2000);
    } else {
      m_frame.ContinueSession();
    }
    if (!displayShown && m_frame.ShowShotResultsMode() == 0) m_ports.engine.SetViewsRedraw(true);
  }
  m_ports.panels.ClearStatusIcon();
  m_ports.engine.ClearPendingShot();
  if (m_ports.projectorWindow.Exists()) {
    CString rate;
    rate.Format(L"Frame rate=%d", m_ports.projectorWindow.FramesPerSecond());
    m_ports.panels.SetStatusText(rate);
  }
  SyncShotGate();
}

void FrameTargetEnd::ContinueSession() {
  CWorldDefinition& layout = m_frame.Layout();
  const TargetRunState& run = m_frame.RunState();
  TargetCycleState& cycle = m_frame.Cycle();
  CShootingSession* session = m_frame.Session();
  if (session != nullptr && session->AdvanceTarget()) {
    {
      const ShotLockHeld lock = run.LockShots();
      m_frame.TargetCyclePart().SetContinuing(lock, true);
    }
    m_frame.RunTarget(0);
  } else {
    m_ports.panels.SetStatusText(m_ports.system.RootMessage(kSessionEndedMessage, {}));
    m_frame.FinishSession(true);
  }
  if (cycle.sessionMode == 1) {
    const LayoutStand* stand = layout.GetStand(cycle.currentStation);
    m_ports.panels.SetStandWindowCaption(m_ports.system.RootMessage(22, {stand ? CString(stand->name) : CString()}));
    m_frame.ShowStandView();
  }
}

void FrameTargetEnd::MarkScoreCard(int shots, int kills, bool firstKilled) {
  TargetCycleState& cycle = m_frame.Cycle();
  if (shots <= 0) return;
  int position = cycle.currentTarget - 1;
  if (cycle.sessionMode == 1)
    position = 0;
  else if (cycle.sessionMode == 2)
    position = cycle.roundPosition;
  else if (cycle.sessionMode == kSessionExercise && m_frame.ExerciseStep() != nullptr)
    position = m_frame.Training().ScoreCardPosition();
  m_ports.panels.MarkScoreCardCell(position, ScoreCardMark(shots, kills, firstKilled));
}

void FrameTargetEnd::ShowScoreText() { m_ports.panels.ShowScoreText(ScoreText()); }

CString FrameTargetEnd::ScoreText() {
  CWorldDefinition& layout = m_frame.Layout();
  TargetCycleState& cycle = m_frame.Cycle();
  const int message = layout.GetScoringValue(3);
  // A grouped-shot layout shows the group's totals: hits of the allowed shots.
  const CShotGroup* group = m_frame.ShotGroup().KeepsShotGroups() ? m_frame.ShotGroup().ShooterGroup() : nullptr;
  int score = group != nullptr ? group->GetTotalScore() : cycle.score;
  int counted = group != nullptr ? group->GetAllowedTotal() : cycle.targetsScored;
  // A shooting squad shows its current member's own kills of the targets he shot.
  CActiveSquad* squad = m_frame.ActiveSquad();
  if (group == nullptr && cycle.sessionMode == kSessionSquad && squad != nullptr) {
    if (const SquadMemberStats* member = squad->GetStats(squad->GetOrder(squad->GetPosition()))) {
      score = member->kills;
      counted = member->targets;
    }
  }
  CString text = m_ports.system.RootMessage(message, {IntText(score), IntText(counted)});
  if (text.IsEmpty() || counted >= 10000) text = IntText(score);
  if (text.IsEmpty()) text = m_ports.system.RootMessage(kNoScoreMessage, {});
  return text;
}

// ---- the shot the unit heard, asked on the engine's thread ------------------------------------

void FrameTargetEnd::SyncShotGate() {
  CWorldDefinition& layout = m_frame.Layout();
  const TargetRunState& run = m_frame.RunState();
  TargetCycleState& cycle = m_frame.Cycle();
  const LayoutTarget* record = layout.GetTarget(cycle.currentTarget);
  const CGunDetails* gun = m_frame.CurrentGun();
  TargetRunState::Gate g;
  g.sessionRunning = run.SessionRunning();
  g.sessionMode = cycle.sessionMode;
  g.releasePending = run.ReleasePending();
  g.stopMotionActive = run.StopMotionActive();
  g.stopMotionMode = run.StopMotionMode();
  g.projectorShowsTargets = m_frame.ProjectorCycle().ShowsTargets();
  g.firstTrap = record ? record->markedTrap : 0;
  g.trapA = cycle.trapA;
  g.trapB = cycle.trapB;
  g.shotsAllowed = cycle.shotsAllowed;
  g.plinking = (layout.DisciplineFlags() & (layout::kPopup | layout::kStatic | layout::kLight)) != 0;
  g.duckPond = (layout.DisciplineFlags() & layout::kDuckPond) != 0;
  g.designerVisible = m_frame.IsDesignerVisible();
  g.gunNoFireTime = gun != nullptr ? gun->NoFireTime : 0;
  const ShotLockHeld lock = run.LockShots();
  m_frame.TargetCyclePart().SetShotGate(lock, g);
}

void FrameTargetEnd::SyncGunNoFireTime() {
  const CGunDetails* gun = m_frame.CurrentGun();
  const std::uint32_t noFireTime = gun != nullptr ? gun->NoFireTime : 0;
  const ShotLockHeld lock = m_frame.RunState().LockShots();
  m_frame.TargetCyclePart().SetGunNoFireTime(lock, noFireTime);
}

bool FrameTargetEnd::ShotIntervalOK(const ShotLockHeld& held, int flags) {
  const TargetRunState& run = m_frame.RunState();
  TargetCycleState& cycle = m_frame.Cycle();
  FrameTargetCycle& part = m_frame.TargetCyclePart();
  const int setting = m_app.MinConsecutiveShotInterval;
  const std::uint32_t gunInterval = run.ShotGate().gunNoFireTime;
  if (setting <= 0 && gunInterval == 0) return true;
  // The setting and the gun's own no-fire time: the longer applies.
  const std::uint32_t limit = std::max(setting > 0 ? static_cast<std::uint32_t>(setting) : 0u, gunInterval);
  const std::uint32_t now = m_ports.system.TickCount();
  std::uint32_t elapsed = now - run.ShotTimerStart();
  if ((flags & 2) != 0 || ((flags & 1) != 0 && setting > 0 && elapsed < static_cast<std::uint32_t>(setting))) {
    part.RestartShotTimer(held, now);
    elapsed = 0;
  }
  if (cycle.shotsFired > 0 && elapsed < limit) return false;
  part.RestartShotTimer(held, now);
  return true;
}

bool FrameTargetEnd::AcceptAlignmentShot() {
  const ShotLockHeld lock = m_frame.RunState().LockShots();
  if (!ShotIntervalOK(lock, 1)) return false;
  m_frame.TargetCyclePart().CountShotHeard(lock);
  return true;
}

int FrameTargetEnd::AcceptShot(int type, const void* record) {
  const TargetRunState& run = m_frame.RunState();
  TargetCycleState& cycle = m_frame.Cycle();
  FrameTargetCycle& part = m_frame.TargetCyclePart();
  if (type != 0) return 0;
  const bool arcade = (m_app.ArcadeOptions & 1u) != 0;
  // The session's slot takes the record as the engine gives it.
  auto* announced =
      static_cast<SimShotRecord*>(const_cast<void*>(record));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
  // The shot sound is played after the lock is let go: the window thread never waits on a sound.
  int soundView = -1;
  bool stopMotion = false;
  const int refused = [&] {
    const ShotLockHeld lock = run.LockShots();
    const TargetRunState::Gate& g = run.ShotGate();
    stopMotion = g.stopMotionActive;
    if (!ShotIntervalOK(lock, 1)) return 1;
    // Sessions are replaced and deleted under this lock; one installed but not (or no longer)
    // active is not asked.
    CShootingSession* session = m_frame.Session();
    if (session != nullptr && IsSessionActive() && session->OnEngineEvent(0, announced) > 0) return 0;
    const bool idle = !g.sessionRunning && g.sessionMode != 5;
    if (arcade && (idle || g.releasePending) && !g.stopMotionActive) return 0;
    if (g.plinking) {
      cycle.shotsFired = 0;
      part.ForgetShotCounts(lock);
    }
    if (run.Continuing() || g.designerVisible) return 1;
    // The stop-motion display in laser mode takes no shot, unless the projector shows the targets.
    if (g.stopMotionMode == 2 && !g.projectorShowsTargets) return 1;
    if (!g.stopMotionActive && g.firstTrap < 0 && (g.trapA == 0 || g.trapB == 0) && cycle.shotsFired > 0) return 1;
    const int heard = part.CountShotHeard(lock);
    // An extra shot is silent; stop motion takes every shot.
    if ((heard <= g.shotsAllowed || g.stopMotionActive) && !g.duckPond)
      soundView = heard == 1 ? ShotViewPort::kMainView : ShotViewPort::kSecondView;
    part.RestartShotTimer(lock, m_ports.system.TickCount());
    if (!g.stopMotionActive && heard > g.shotsAllowed) return 1;
    return 0;
  }();
  if (soundView >= 0) m_ports.shotSound.PlayShotSound(soundView);
  // The gun's attitude at the shot; the client keeps its own lock.
  if (refused == 0 && m_ports.gunMotion.Exists()) m_ports.gunMotion.MarkShotSample();
  // Only the time the shot was heard: the projector window, its clock and the unit's trap time
  // are the window thread's (the unit answers through this very thread).
  if (refused == 0 && !stopMotion) m_ports.projectorWindow.MarkShotTime();
  return refused;
}
