// The finish check of a target: can each of its launchers serve it? A fresh engine binding
// defines and launches the designer's own launcher first (the engine holds only what the main
// window defined), sets the trap's view from the target's stand and direction, then asks the
// clay's position in mode 3 (the first instant the room can show it) and frees the launcher.
#pragma once
#include <cstdint>
#include <vector>

#include "designer/trap_engine.h"

namespace designer {

class LayoutTarget;
class WorldObject;

// The shooter's eye above the stand in the check's view, metres.
constexpr float kCheckEyeHeight = 1.6F;

// The engine could not be bound: no answer, so the target is not accepted.
constexpr std::uint16_t kCheckNoEngine = 0xFFFF;
// The launcher is not one the check can define (an object of another kind).
constexpr std::uint16_t kCheckNotLauncher = 0xFFFE;

// Defines and launches a game point's flight on the binding under the number (a flight of kind
// 8, as the game preview launches it); the engine's answer. The game point's kind registers it.
using GameLaunchDefiner = std::uint16_t (*)(TrapEngine& engine, const WorldObject& game, std::uint32_t number);
void SetGameLaunchDefiner(GameLaunchDefiner definer);

// The mode-3 position request of the check: size 74, time 0, mode 3, the rest 0.
ClayPositionRecordEx MakeCheckRecord();

// The answers for the first and, when there is one, the second launcher: 0 where the launcher
// can serve the target. A game point without flight is not asked (0).
std::vector<std::uint16_t> CheckTargetLaunchers(TrapEngineSource* engines, const LayoutTarget& target);

}  // namespace designer
