// The head a caller's head number stands for, one rule for launching, playing, aiming and
// calibrating: the unit's single usable head whatever the number, else head 1 or 2, exchanged
// when the room's heads are swapped.
#pragma once

#include <cstdint>

#include "engine_state.h"

namespace vk::engine {

// The head index of the unit's single usable head, or -1 when it has none or two.
int SingleUsableHead(const EngineState& state);
// The head index for a caller's head number; kInvalidHeadNumber for a number other than 1 or 2
// on a unit without a single usable head.
uint16_t HeadIndexForNumber(const EngineState& state, uint16_t number, int* index);

}  // namespace vk::engine
