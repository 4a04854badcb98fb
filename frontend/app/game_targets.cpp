/*
 * Adapts calls that take a GameRule pointer to the full CGameTarget behind it. All but HasFlight
 * narrow the pointer through Full first, so a null pointer and a rule that is no game target get
 * the same neutral answer. No state is kept here beyond the layout reference that LoadFlight hands
 * on.
 */
#include "app/game_targets.h"

#include "modes/game_target.h"

namespace {

CGameTarget* Full(GameRule* rule) { return rule != nullptr ? rule->AsGameTarget() : nullptr; }

}  // namespace

int LayoutGameTargets::LoadFlight(GameRule* target) {
  // AttachFlight's results are remapped: its -1 becomes 0, its 0 becomes -1, and a count such as
  // 57 passes unchanged.
  CGameTarget* game = Full(target);
  if (game == nullptr) return 0;
  const int points = game->AttachFlight(&m_layout);
  if (points == -1) return 0;
  return points == 0 ? -1 : points;
}

int LayoutGameTargets::NextSequenceCode(GameRule* target, int restart) {
  CGameTarget* game = Full(target);
  // Any nonzero restart reaches the target as 1; without a game target the code is always 'S'.
  return game != nullptr ? game->NextSequenceCode(restart == 0 ? 0 : 1) : static_cast<int>('S');
}

// The rule answers for itself here, without narrowing, so only null needs a guard.
bool LayoutGameTargets::HasFlight(GameRule* target) { return target != nullptr && target->HasFlight(); }

CString LayoutGameTargets::Name(GameRule* target) {
  CGameTarget* game = Full(target);
  return game != nullptr ? game->GetName() : CString();
}

int LayoutGameTargets::StartValue(GameRule* target) {
  CGameTarget* game = Full(target);
  return game != nullptr ? game->GetShotMode() : 1;
}

void LayoutGameTargets::FollowTrapA(GameRule* target, double trapASeconds) {
  if (CGameTarget* game = Full(target)) game->FollowTrap(trapASeconds);
}

int LayoutGameTargets::ShotCount(GameRule* target) {
  CGameTarget* game = Full(target);
  // A plain rule reports 10000 rather than 0, so a caller comparing shots with the total does not
  // find it used up at once.
  return game != nullptr ? game->GetSequenceTotal() : 10000;
}

void LayoutGameTargets::ShowHighlightImages(GameRule* target) {
  if (CGameTarget* game = Full(target)) game->ShowHighlightImages();
}

void LayoutGameTargets::ShowNormalImages(GameRule* target) {
  if (CGameTarget* game = Full(target)) game->ShowNormalImages();
}

int LayoutGameTargets::TestShot(GameRule* target, const ShotRecord& shot, int radiusSet) {
  CGameTarget* game = Full(target);
  return game != nullptr ? game->TestShot(shot, radiusSet) : -1;
}

double LayoutGameTargets::HitRadius(GameRule* target, int set) {
  CGameTarget* game = Full(target);
  return game != nullptr ? game->GetHitRadius(set) : 0.0;
}
