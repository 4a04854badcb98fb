#include "app/frame_arcade.h"

#include "app/frame_core.h"
#include "app/target_shot.h"
#include "data/user_details.h"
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
  if (CArcadeGame* game = arcadePort->ArcadeGameMade()) game->ShowStatus(text, flags, nullptr);
}

void FrameCore::OpenArcadeStartMenu() {
  if (arcadePort == nullptr) return;  // a frame without windows has no projector view
  if (CArcadeGame* game = arcadePort->ArcadeGameMade()) game->OpenMenu(L"StartLayout");
}
