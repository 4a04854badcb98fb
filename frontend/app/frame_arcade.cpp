/*
 * Links the unit's shots and the frame's state to an arcade game that the port makes on demand and
 * may not have, so each use checks for null. A raw shot goes to the game while it is active and
 * otherwise opens its menu, which stops the unit, sends the shooter and arms it again. For the
 * status line, Status gathers score, target, squad and exercise into one value.
 */
#include "app/frame_arcade.h"

#include "app/frame_session.h"
#include "app/frame_training.h"
#include "app/target_cycle.h"
#include "app/target_shot.h"
#include "data/exercise.h"
#include "data/multi_shooter_training.h"
#include "data/target_round.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "sessions/active_squad.h"
#include "sessions/arcade_game.h"

unsigned ArcadeTargetStatusFlags(bool practical, bool squad, bool exercisePlan) {
  // The squad wins over the plan: a practical layout shot by a squad gives 7 + 0x80 + 8 = 0x8F,
  // even with exercisePlan set.
  return 7u | (practical ? 0x80u : 0u) | (squad ? 8u : exercisePlan ? 0x20u : 0u);
}

void FrameArcade::OpenMenu() {
  CArcadeGame* game = m_port.MakeArcadeGame((m_app.ProjDisplayOptions & 0x40u) != 0);
  // Tested before the unit is touched, so a repeated command leaves a running game undisturbed.
  if (game == nullptr || game->IsActive()) return;
  // Has to come before ArmArcadeShooting, since a stop after it would undo the arming.
  m_port.StopUnitQuietly(kMenuStop);
  m_frame.SetShooter(m_frame.CurrentUser(), m_frame.CurrentGun(), 1);
  const CUserDetails* user = m_frame.CurrentUser();
  m_frame.SetSimulatorEnvironment(m_frame.CurrentGun(), user ? user->eyeHeight : 0.0);
  m_frame.CycleEngine().LoadDisplayOffsets();
  m_frame.ArmArcadeShooting(3);
  m_port.UnblankArcadeView();
  game->Open();
}

CArcadeGame* FrameArcade::GameMade() { return m_port.ArcadeGameMade(); }

CArcadeGame* FrameArcade::ActiveGame() {
  CArcadeGame* game = GameMade();
  return game != nullptr && game->IsActive() ? game : nullptr;
}

void FrameArcade::GiveShot(int type, const SimShotSlot* record) {
  CArcadeGame* game = ActiveGame();
  if (game != nullptr) {
    // The game takes the raw shots; the evaluated ones of the same shot are ignored.
    if (type == 1 && record != nullptr) {
      const ShotFields fields = ReadShotFields(*record);
      ::ArcadeShot shot;
      shot.spotX = fields.spotX;
      shot.spotY = fields.spotY;
      shot.head = fields.head;
      game->OnShot(&shot);
    }
    return;
  }
  // The shot that opens the menu is not passed on to the game, and its record may be null here.
  if (type == 1) OpenMenu();
}

void FrameArcade::ShowStatus(const CString& text, unsigned flags) {
  // The game is made with the projector window; its status line shows in arcade mode only.
  if ((m_app.ArcadeOptions & 1u) == 0) return;
  if (CArcadeGame* game = m_port.ArcadeGameMade()) game->ShowStatus(text, flags, nullptr);
}

void FrameArcade::OpenStartMenu() {
  if (CArcadeGame* game = m_port.ArcadeGameMade()) game->OpenMenu(L"StartLayout");
}

ArcadeStatusValues FrameArcade::Status() {
  ArcadeStatusValues values;
  values.scoreText = m_frame.ScoreText();
  // Trap disciplines group their marks by the stand's five targets.
  m_frame.GetScoreString((m_frame.LayoutOptions(0) & 0x206) != 0 ? 5 : 0, values.marks);
  CWorldDefinition& layout = m_frame.Layout();
  const TargetCycleState& cycle = m_frame.Cycle();
  if (const LayoutTarget* target = layout.GetTarget(cycle.currentTarget)) values.targetName = target->name;
  values.roundCount = layout.GetRoundCount();
  values.squadCardMode = cycle.sessionMode == kSessionSquad;
  CActiveSquad* activeSquad = m_frame.ActiveSquad();
  if (values.squadCardMode && activeSquad != nullptr) {
    // GetOrder turns the shooting position into a member index, so turn compares with i: if
    // position 0 holds 2, the third member is on turn.
    const int turn = activeSquad->GetOrder(activeSquad->GetPosition());
    for (int i = 0; i < activeSquad->GetMemberCount(); ++i) {
      const CUserDetails* user = activeSquad->GetMember(i);
      if (user == nullptr) continue;
      ArcadeSquadMember member;
      member.name = user->name;
      // Counts skipped null members too, so the number stays the member's place in the squad.
      member.number = i + 1;
      member.turn = i == turn;
      // The first round that holds his next target; none (he has shot them all): 0.
      for (int round = 0; user->NextTarget > 0 && round < values.roundCount && member.nextRound == 0; ++round) {
        // Rounds count from 0 here but from 1 in nextRound: a target found at round 1 stores 2,
        // and that nonzero value ends the search.
        const CTargetRound* order = layout.GetSquadOrder(round);
        if (order != nullptr && order->ContainsTarget(user->NextTarget)) member.nextRound = round + 1;
      }
      values.squad.push_back(member);
    }
  }
  FrameTraining& training = m_frame.Training();
  if (training.Exercise() != nullptr) {
    values.exercise = true;
    values.exerciseName = training.Exercise()->Name;
    // The training's current entry names the shooter; without a training, an entry or its user,
    // the frame's current user does.
    const TrainingShooter* shooter = training.Training() ? training.Training()->GetCurrentEntry() : nullptr;
    if (shooter != nullptr && shooter->user != nullptr)
      values.trainingShooter = shooter->user->name;
    else if (CUserDetails* user = m_frame.CurrentUser())
      values.trainingShooter = user->name;
  }
  return values;
}
