// A shot of the replay log shown again: its target made current, its clay's path drawn from the
// shot's own launch data, and, while its shooter and gun still exist, the shot itself in the
// main view as the after-shot display shows a replayed shot.
#include <cstring>
#include <mutex>

#include "app/frame_projector_cycle.h"
#include "app/frame_replay.h"
#include "app/frame_session.h"
#include "app/target_cycle.h"
#include "app/target_panes.h"
#include "foundation/app_platform.h"
#include "results/replay_shot.h"
#include "simulator/sim_events.h"

SimShotSlot ReplayShotSlot(const CReplayShot& shot) {
  SimShotSlot slot{};
  SimClayResult result{};
  result.trap = shot.trap;
  result.head = shot.slot;
  result.wrongClay = shot.flagWord;
  result.error = shot.noteCode;
  result.shot = shot.record;
  std::memcpy(slot.bytes + kSlotResultOffset, &result, kSimClayResultBasicSize);
  return slot;
}

void FrameReplay::ShowReplayedShot(const CReplayShot& shot) {
  TargetPanesPort& panes = m_frame.Panes();
  CycleEnginePort& engine = m_frame.CycleEngine();
  TargetCycleState& cycle = m_frame.Cycle();
  engine.SetSimulatorView();
  cycle.currentTarget = shot.stationPlace;
  cycle.currentStation = shot.station;
  cycle.trapA = shot.trap;
  cycle.trapB = 0;
  m_frame.UpdateAnchorErrors();
  engine.ShowShooterInMainView(cycle.currentStation > 0 ? cycle.currentStation - 1 : 0,
                               cycle.currentTarget > 0 ? cycle.currentTarget - 1 : 0);
  // A shooter or gun deleted since the shot: only the clay is shown.
  const bool shooterKnown = shot.shooter != nullptr && shot.gun != nullptr;
  if (shooterKnown) {
    m_frame.SetShooter(shot.shooter, shot.gun, 9);
  } else {
    CycleSystemPort& system = m_frame.CycleSystem();
    system.ShowMessageBox(system.RootMessage(kReplayShooterMissingMessage, {}),
                          system.RootMessage(kMessageBoxCaption, {}), msgbox::kOk | msgbox::kIconWarning);
  }

  panes.PrepareReplayTrap(shot);
  panes.InvalidateStandView();
  engine.DeletePreviewObjects();
  ClayDrawRequest request;
  int id = 0;
  if (engine.DrawClayPath(shot.trap, request, &id) == 0) engine.ShowPreviewObject(id);
  m_frame.SyncShotGate();
  if (!shooterKnown) return;

  panes.FillShotSlot(0, ReplayShotSlot(shot));
  {
    const TargetRunState& run = m_frame.RunState();
    const ShotLockHeld lock = run.LockShots();
    cycle.shotsFired = 1;
  }
  ProjectorCycleSteps& projectorCycle = m_frame.ProjectorCycle();
  projectorCycle.BeforeReplayedShot();
  m_frame.ShowShotDisplay(2, nullptr);
  panes.ShowReplayOnForm(shot, m_log != nullptr ? m_log->CurrentShot() : 0, m_log != nullptr ? m_log->ShotCount() : 0);
  projectorCycle.AfterReplayedShot();
}
