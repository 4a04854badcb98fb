// A shot of the replay log shown again: its target made current, its clay's path drawn from the
// shot's own launch data, and, while its shooter and gun still exist, the shot itself in the
// main view as the after-shot display shows a replayed shot.
#include <cstring>
#include <mutex>

#include "app/frame_core.h"
#include "app/target_panes.h"
#include "foundation/app_platform.h"
#include "results/replay_shot.h"
#include "simulator/sim_events.h"

namespace {}  // namespace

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

void FrameCore::ShowReplayedShot(const CReplayShot& shot) {
  TargetPanesPort& panes = TargetPanes();
  m_engine->SetSimulatorView();
  cycle.currentTarget = shot.stationPlace;
  cycle.currentStation = shot.station;
  cycle.trapA = shot.trap;
  cycle.trapB = 0;
  UpdateAnchorErrors();
  m_engine->ShowShooterInMainView(cycle.currentStation > 0 ? cycle.currentStation - 1 : 0,
                                  cycle.currentTarget > 0 ? cycle.currentTarget - 1 : 0);
  // A shooter or gun deleted since the shot: only the clay is shown.
  const bool shooterKnown = shot.shooter != nullptr && shot.gun != nullptr;
  if (shooterKnown)
    SetShooter(shot.shooter, shot.gun, 9);
  else
    m_system->ShowMessageBox(m_system->RootMessage(kReplayShooterMissingMessage, {}),
                             m_system->RootMessage(kMessageBoxCaption, {}), msgbox::kOk | msgbox::kIconWarning);

  panes.PrepareReplayTrap(shot);
  panes.InvalidateStandView();
  m_engine->DeletePreviewObjects();
  ClayDrawRequest request;
  int id = 0;
  if (m_engine->DrawClayPath(shot.trap, request, &id) == 0) m_engine->ShowPreviewObject(id);
  SyncShotGate();
  if (!shooterKnown) return;

  panes.FillShotSlot(0, ReplayShotSlot(shot));
  {
    std::lock_guard<std::mutex> lock(run.shotLock);
    cycle.shotsFired = 1;
  }
  projectorCycle.BeforeReplayedShot();
  ShowShotDisplay(2, nullptr);
  panes.ShowReplayOnForm(shot, replayLog != nullptr ? replayLog->CurrentShot() : 0,
                         replayLog != nullptr ? replayLog->ShotCount() : 0);
  projectorCycle.AfterReplayedShot();
}
