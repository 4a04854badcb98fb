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

// The engine's launch of a game flight, which the program's bindings offer beside a trap's
// entries (a binding without it cannot check a game point).
class GameTrapEngine {
 public:
  virtual ~GameTrapEngine() = default;
  virtual std::uint16_t LaunchGameTrap(std::uint32_t trap, const GameFlightHeader& header, const GameData& request,
                                       LaunchRecord& launch) = 0;
};

// Defines and launches a game point's flight on the binding under the number (a flight of kind
// 8, as the game preview launches it) with the launch request; the engine's answer. The game
// point's kind registers it.
using GameLaunchDefiner = std::uint16_t (*)(TrapEngine& engine, const WorldObject& game, std::uint32_t number,
                                            LaunchRecord& launch);
void SetGameLaunchDefiner(GameLaunchDefiner definer);

// A game flight's launch request: the first clay of the list (none without a list), still air.
LaunchRecord MakeGameLaunchRequest(TrapEngineSource* engines);

// The mode-3 position request of the check: size 74, time 0, mode 3, the rest 0.
ClayPositionRecordEx MakeCheckRecord();

// The answers for the first and, when there is one, the second launcher: 0 where the launcher
// can serve the target. A game point without flight is not asked (0); one with a flight is
// refused (kCheckNotLauncher) while no definer is registered.
std::vector<std::uint16_t> CheckTargetLaunchers(TrapEngineSource* engines, const LayoutTarget& target);

}  // namespace designer
