/*
 * Answers, for each launcher slot of a target, whether the engine can serve it, with 0 meaning
 * yes. CheckTargetLaunchers opens one temporary engine, builds a single view from the target and
 * takes the slots in turn through CheckTrap or CheckGame. Inside those, a step runs only while the
 * answer is still 0, so the first nonzero answer is the one handed back. Game points also depend
 * on a file-wide function pointer, which SetGameLaunchDefiner has to fill beforehand.
 */
#include "designer/target_check.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "designer/layout_target.h"
#include "designer/trap.h"
#include "designer/world.h"
#include "foundation/equipment.h"

namespace designer {

namespace {

GameLaunchDefiner g_gameLaunchDefiner = nullptr;

// A trap wins over a game point in the same slot. Null comes back when the slot holds neither, and
// the caller turns that into kCheckNotLauncher.
WorldObject* CheckedLauncher(const LayoutTarget& target, int slot) {
  WorldObject* trap = target.GetTrap(slot);
  return trap != nullptr ? trap : target.GetGame(slot);
}

std::uint16_t AskPosition(TrapEngine& engine, std::uint32_t number) {
  ClayPositionRecordEx record = MakeCheckRecord();
  return engine.GetClayPositionEx(number, record);
}

// The shooter on the target's stand at eye height, facing the target's direction: the engine
// shows the clay in the room as seen from there.
TrapViewRecord CheckView(const LayoutTarget& target) {
  TrapViewRecord view{};
  view.size = static_cast<std::int32_t>(sizeof view);
  // Without a stand the position stays 0 on all three axes; the eye height is added only to a real
  // stand's height.
  if (const WorldObject* stand = target.GetStand()) {
    view.position[0] = stand->GetPosition2D().x;
    view.position[1] = stand->GetPosition2D().y;
    view.position[2] = stand->GetZ() + kCheckEyeHeight;
  }
  // The view's bearing is the one of the shooter's back.
  view.bearing = std::fmod(FromLayoutAngle(target.GetDirection()) + 180.0F, 360.0F);
  return view;
}

// As a trap computes its flight (variant 0): defined, calibrated unless thrown by speed and
// angle, launched and seen from the target's stand; then asked and freed.
std::uint16_t CheckTrap(TrapEngine& engine, const Trap& trap, std::uint32_t number, const TrapViewRecord& view) {
  std::uint16_t answer = engine.DefineTrap(trap.BuildTrapDefinition(0));
  // A refused definition leaves here without FreeTrap; once the definition is accepted, the later
  // steps all end at FreeTrap.
  if (answer != 0) return answer;
  LaunchRecord launch = trap.BuildEngineClay();
  if (trap.GetFlightMode() != Trap::kModeSpeedAngle) answer = engine.CalibrateTrap(number, launch.clay);
  if (answer == 0) answer = engine.LaunchTrap(number, launch);
  if (answer == 0) answer = engine.SetTrapView(number, view);
  if (answer == 0) answer = AskPosition(engine, number);
  // Runs whether or not the steps above succeeded, and its own result is not looked at, so the
  // first failing step's answer survives.
  engine.FreeTrap(number);
  return answer;
}

std::uint16_t CheckGame(TrapEngine& engine, const WorldObject& game, std::uint32_t number, const TrapViewRecord& view,
                        LaunchRecord& launch) {
  if (!game.IsDefined()) return 0;
  // A flight nobody can define here cannot be shown either.
  if (g_gameLaunchDefiner == nullptr) return kCheckNotLauncher;
  // The definer both defines and launches, so there is no separate launch step here as there is in
  // CheckTrap, and FreeTrap below runs even when it refuses.
  std::uint16_t answer = g_gameLaunchDefiner(engine, game, number, launch);
  if (answer == 0) answer = engine.SetTrapView(number, view);
  if (answer == 0) answer = AskPosition(engine, number);
  engine.FreeTrap(number);
  return answer;
}

}  // namespace

void SetGameLaunchDefiner(GameLaunchDefiner definer) { g_gameLaunchDefiner = definer; }

LaunchRecord MakeGameLaunchRequest(TrapEngineSource* engines) {
  LaunchRecord launch;
  // Clears the whole record first, so without a clay list the clay part stays zero; the fields set
  // below must come after this.
  std::memset(&launch, 0, sizeof launch);
  launch.size = kLaunchRecordSize;
  if (engines != nullptr) {
    const auto& clays = engines->Clays();
    if (!clays.empty()) {
      EngineClayBlock block{};
      clays.front()->ToEngineClay(block);
      // Copies by the size of the block, so launch.clay must be at least as large as
      // EngineClayBlock.
      std::memcpy(&launch.clay, &block, sizeof block);
    }
  }
  launch.windHeight = 10.0F;
  launch.roughness = 1.0F;
  launch.head = 1;
  return launch;
}

ClayPositionRecordEx MakeCheckRecord() {
  ClayPositionRecordEx record;
  std::memset(&record, 0, sizeof record);
  record.size = static_cast<std::int32_t>(sizeof record);
  record.position.time = 0;
  record.position.mode = 3;
  return record;
}

std::vector<std::uint16_t> CheckTargetLaunchers(TrapEngineSource* engines, const LayoutTarget& target) {
  const int launchers = target.HasSecondLauncher() ? 2 : 1;
  std::unique_ptr<TrapEngine> engine = engines != nullptr ? engines->OpenTemporary() : nullptr;
  // The result has one entry per launcher even without an engine: a target with two gives {0xFFFF,
  // 0xFFFF}. Callers rely on index 0 being the first launcher.
  if (engine == nullptr) return std::vector<std::uint16_t>(static_cast<size_t>(launchers), kCheckNoEngine);
  engine->SimStop();
  const TrapViewRecord view = CheckView(target);
  std::vector<std::uint16_t> answers;
  for (int slot = 1; slot <= launchers; ++slot) {
    const WorldObject* launcher = CheckedLauncher(target, slot);
    // Slots count from 1 here but GetLauncherNumber counts from 0, hence the minus 1.
    const auto number = static_cast<std::uint32_t>(target.GetLauncherNumber(slot - 1));
    // The cast of a null launcher gives null, so an empty slot falls through to the last branch.
    const auto* trap = dynamic_cast<const Trap*>(launcher);
    if (trap != nullptr) {
      answers.push_back(CheckTrap(*engine, *trap, number, view));
    } else if (launcher != nullptr && launcher->GetKind() == kKindGame) {
      // Built anew for the slot because the definer takes it by non-const reference and may change
      // it.
      LaunchRecord launch = MakeGameLaunchRequest(engines);
      answers.push_back(CheckGame(*engine, *launcher, number, view, launch));
    } else {
      answers.push_back(kCheckNotLauncher);
    }
  }
  return answers;
}

}  // namespace designer
