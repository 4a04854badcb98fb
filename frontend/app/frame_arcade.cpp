#include "app/frame_arcade.h"

#include "app/frame_core.h"
#include "app/frame_training.h"
#include "app/target_shot.h"
#include "data/exercise.h"
#include "data/multi_shooter_training.h"
#include "data/target_round.h"
#include "data/user_details.h"
#include "sessions/active_squad.h"
#include "sessions/arcade_game.h"

unsigned ArcadeTargetStatusFlags(bool practical, bool squad, bool exercisePlan) {
  return 7u | (practical ? 0x80u : 0u) | (squad ? 8u : exercisePlan ? 0x20u : 0u);
}

void FrameCore::OpenArcadeMenu() {
  if (arcadePort == nullptr) return;  // a frame without windows has no projector view
  CArcadeGame* game = arcadePort->MakeArcadeGame((m_app->ProjDisplayOptions & 0x40u) != 0);
  if (game == nullptr || game->IsActive()) return;
  arcadePort->StopUnitQuietly(kArcadeMenuStop);
  SetShooter(currentUser, currentGun, 1);
  m_views->SetEnvironment(FrameViewsPort::kSimulatorView, currentGun, currentUser ? currentUser->eyeHeight : 0.0);
  m_engine->LoadDisplayOffsets();
  ArmArcadeShooting(3);
  arcadePort->UnblankArcadeView();
  game->Open();
}

CArcadeGame* FrameCore::ActiveArcadeGame() {
  CArcadeGame* game = arcadePort != nullptr ? arcadePort->ArcadeGameMade() : nullptr;
  return game != nullptr && game->IsActive() ? game : nullptr;
}

void FrameCore::GiveArcadeShot(int type, const SimShotSlot* record) {
  CArcadeGame* game = ActiveArcadeGame();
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
  if (type == 1) OpenArcadeMenu();
}

void FrameCore::ShowArcadeStatus(const CString& text, unsigned flags) {
  if (arcadePort == nullptr) return;  // a frame without windows has no projector view
  // The game is made with the projector window; its status line shows in arcade mode only.
  if ((m_app->ArcadeOptions & 1u) == 0) return;
  if (CArcadeGame* game = arcadePort->ArcadeGameMade()) game->ShowStatus(text, flags, nullptr);
}

void FrameCore::OpenArcadeStartMenu() {
  if (arcadePort == nullptr) return;  // a frame without windows has no projector view
  if (CArcadeGame* game = arcadePort->ArcadeGameMade()) game->OpenMenu(L"StartLayout");
}

ArcadeStatusValues FrameCore::ArcadeStatus() {
  ArcadeStatusValues values;
  values.scoreText = ScoreText();
  // Trap disciplines group their marks by the stand's five targets.
  GetScoreString((LayoutOptions(0) & 0x206) != 0 ? 5 : 0, values.marks);
  if (const LayoutTarget* target = layout.GetTarget(cycle.currentTarget)) values.targetName = target->name;
  values.roundCount = layout.GetRoundCount();
  values.squadCardMode = cycle.sessionMode == kSessionSquad;
  if (values.squadCardMode && activeSquad != nullptr) {
    const int turn = activeSquad->GetOrder(activeSquad->GetPosition());
    for (int i = 0; i < activeSquad->GetMemberCount(); ++i) {
      const CUserDetails* user = activeSquad->GetMember(i);
      if (user == nullptr) continue;
      ArcadeSquadMember member;
      member.name = user->name;
      member.number = i + 1;
      member.turn = i == turn;
      // The first round that holds his next target; none (he has shot them all): 0.
      for (int round = 0; user->NextTarget > 0 && round < values.roundCount && member.nextRound == 0; ++round) {
        const CTargetRound* order = layout.GetSquadOrder(round);
        if (order != nullptr && order->ContainsTarget(user->NextTarget)) member.nextRound = round + 1;
      }
      values.squad.push_back(member);
    }
  }
  FrameTraining& training = Training();
  if (training.exercise != nullptr) {
    values.exercise = true;
    values.exerciseName = training.exercise->Name;
    const TrainingShooter* shooter = training.training ? training.training->GetCurrentEntry() : nullptr;
    if (shooter != nullptr && shooter->user != nullptr)
      values.trainingShooter = shooter->user->name;
    else if (currentUser != nullptr)
      values.trainingShooter = currentUser->name;
  }
  return values;
}
