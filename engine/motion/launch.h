// Launching a trap's target (its flight for the views, the unit's laser and the shots) and the
// star targets the last shot broke through.
#pragma once

#include <cstdint>

#include "engine_state.h"
#include "head_index.h"
#include "vkgraph.h"

namespace vk::motion {

// The head selection shared with the shots: one rule for launching, playing, aiming and
// calibrating.
using engine::HeadIndexForNumber;
using engine::SingleUsableHead;

// VKLaunchTrap.
uint16_t LaunchTrap(engine::EngineState& state, uint32_t trap, LaunchRecord* launch);
// VKLaunchGameTrap: a game target along the caller's path (its header and points are read, and
// their work fields written, during this call only); the game data is kept in the row.
uint16_t LaunchGameTrap(engine::EngineState& state, uint32_t trap, const GameFlightHeader* header, const GameData* game,
                        LaunchRecord* launch);
// VKFallingBird: the fall of a bird the shot broke (segment 1), from the shot's impact on;
// without a record only the row's falling-bird flag is cleared.
uint16_t FallingBird(engine::EngineState& state, uint32_t trap, const ShotRecord* shot, FallingBirdRecord* record);
// The roughness length of a terrain roughness class (0.0002 m for class 0, 0.03 m for class 1).
float RoughnessLength(float roughnessClass);
// VKStar.
uint16_t Star(engine::EngineState& state, uint32_t trap, uint32_t star, StarResult* result);

}  // namespace vk::motion
