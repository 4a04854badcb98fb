// The frame's side of the shooter's shot group on layouts with grouped shots ("practical"): the
// group is reset at each new target, counts each shot that is not an extra one with where it
// went, and closes the target into a round that the history file, the score card and the score
// text take.
#include <mutex>

#include "app/frame_core.h"
#include "data/shot_group.h"
#include "data/user_details.h"
#include "modes/game_target.h"
#include "modes/rifle_simulation.h"

CShotGroup* FrameCore::ShooterGroup() const { return currentUser != nullptr ? currentUser->GetShotGroup() : nullptr; }

bool FrameCore::KeepsShotGroups() const { return (layout.PlayOptions() & layout::kPractical) != 0; }

void FrameCore::ResetShooterGroup() {
  if (CShotGroup* group = ShooterGroup()) group->Reset();
}

void FrameCore::CountGroupShot(bool hit, const ShotRecord& evaluated, bool rifleShot) {
  CShotGroup* group = ShooterGroup();
  if (group == nullptr) return;
  if (hit)
    group->AddHit(1, 1);
  else
    group->AddMiss(1);
  // The rifle's miss, else the point the hit zones test.
  float x = 0.0f;
  float y = 0.0f;
  if (rifleShot && rifleSimulation != nullptr) {
    x = rifleSimulation->lastShot.miss[0];
    y = rifleSimulation->lastShot.miss[1];
  } else {
    CGameTarget::ShotPoint(evaluated, x, y);
  }
  group->AddPosition(x, y);
}

void FrameCore::CloseGroupTarget() {
  CShotGroup* group = ShooterGroup();
  if (group == nullptr) return;
  const int allowed = cycle.gameTargetA != nullptr ? gameTargets.ShotCount(cycle.gameTargetA) : cycle.shotsAllowed;
  group->AddAllowed(allowed);
  group->FinishRound();
  group->AppendToHistory(&layout, cycle.currentTarget);
}

void FrameCore::MarkGroupRound() {
  CShotGroup* group = ShooterGroup();
  const ShotGroupRound* round = group != nullptr ? group->GetRound(group->GetRoundCount() - 1) : nullptr;
  if (round != nullptr) MarkScoreCard(round->shots, round->hits, round->hits != 0);
}

void FrameCore::ClearShooterGroup() {
  if (CShotGroup* group = ShooterGroup()) group->ClearRounds();
  sessionWindow.ClearShotGroupText();
}
