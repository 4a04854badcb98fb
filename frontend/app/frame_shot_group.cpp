/*
 * Works on the current shooter's shot group over the life of one target. Each step looks the group
 * up anew and skips the group's part when there is no shooter, so callers need no check of their
 * own. CloseGroupTarget has to run before MarkGroupRound, because the mark is read from the last
 * round in the group.
 */
#include "app/frame_shot_group.h"

#include "app/frame_session.h"
#include "data/shot_group.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "modes/game_target.h"
#include "modes/rifle_simulation.h"

CShotGroup* FrameShotGroup::ShooterGroup() {
  CUserDetails* user = m_frame.CurrentUser();
  return user != nullptr ? user->GetShotGroup() : nullptr;
}

bool FrameShotGroup::KeepsShotGroups() { return (m_frame.CurrentLayout().PlayOptions() & layout::kPractical) != 0; }

void FrameShotGroup::ResetShooterGroup() {
  if (CShotGroup* group = ShooterGroup()) group->Reset();
}

void FrameShotGroup::CountGroupShot(bool hit, const ShotRecord& evaluated, bool rifleShot) {
  CShotGroup* group = ShooterGroup();
  if (group == nullptr) return;
  if (hit)
    group->AddHit(1, 1);
  else
    group->AddMiss(1);
  // The rifle's miss, else the point the hit zones test.
  float x = 0.0f;
  float y = 0.0f;
  CRifleSimulation* rifleSimulation = m_frame.RifleSimulation();
  if (rifleShot && rifleSimulation != nullptr) {
    x = rifleSimulation->lastShot.miss[0];
    y = rifleSimulation->lastShot.miss[1];
  } else {
    CGameTarget::ShotPoint(evaluated, x, y);
  }
  group->AddPosition(x, y);
}

void FrameShotGroup::CloseGroupTarget() {
  CShotGroup* group = ShooterGroup();
  if (group == nullptr) return;
  const TargetCycleState& cycle = m_frame.Cycle();
  // A game target's own shot count takes precedence over the cycle's figure. The count is added
  // before FinishRound so that it belongs to the round being closed.
  const int allowed = cycle.gameTargetA != nullptr ? m_gameTargets.ShotCount(cycle.gameTargetA) : cycle.shotsAllowed;
  group->AddAllowed(allowed);
  group->FinishRound();
  group->AppendToHistory(&m_frame.CurrentLayout(), cycle.currentTarget);
}

void FrameShotGroup::MarkGroupRound() {
  CShotGroup* group = ShooterGroup();
  // With no rounds the index is -1; the card is marked only if GetRound returns a round.
  const ShotGroupRound* round = group != nullptr ? group->GetRound(group->GetRoundCount() - 1) : nullptr;
  if (round != nullptr) m_frame.MarkScoreCard(round->shots, round->hits, round->hits != 0);
}

void FrameShotGroup::ClearShooterGroup() {
  if (CShotGroup* group = ShooterGroup()) group->ClearRounds();
  m_sessionWindow.ClearShotGroupText();
}
