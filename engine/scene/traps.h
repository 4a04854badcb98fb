// The trap table: definitions, freeing, the shooter's view of a trap and the trap camera time.
#pragma once

#include <cstdint>

#include "engine_state.h"

namespace vk::engine {

// The row of a defined trap, or null.
TrapState* FindDefinedTrap(EngineState& state, uint32_t trap);

uint16_t DefineTrap(EngineState& state, const TrapDefinition* definition);
uint16_t FreeTrap(EngineState& state, uint32_t trap);
uint16_t SetTrapView(EngineState& state, uint32_t trap, const TrapViewRecord* view);
uint16_t SetTrapCameraPosition(EngineState& state, uint32_t trap, const TrapCameraRecord* camera);

// Builds the view basis from the row's shooter position and back vector, turned left by
// atan(turn) and raised by rise; sets the view flag and the translation terms.
void ComputeTrapView(TrapState& row, float turn, float rise);

// The view coordinates (back, right, up) of a scene point in the row's trap view.
Vec3 TrapViewCoordinates(const TrapState& row, Vec3 point);

// The table grows no further than this many bytes; beyond it a definition answers as when memory
// runs out.
constexpr size_t kTrapTableLimit = 64u << 20;

}  // namespace vk::engine
