// The scene clock and the sun as frames and paced windows see them.
#pragma once

#include <cstdint>

#include "render_state.h"

namespace vk::engine {

// The clock is set, runs, and its sun update is due at now.
bool SunUpdateDue(EngineState& e, uint32_t now);
// Advances the clock to now and updates the daylight (the caller holds the world lock).
void AdvanceSun(EngineState& e, uint32_t now);
// The clock as VKInit leaves it: unset.
void ResetSceneClock(EngineState& e);

}  // namespace vk::engine
