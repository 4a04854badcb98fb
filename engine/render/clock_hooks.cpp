// The scene clock is not built yet: it is never set, so the sun is never due and frames and paced
// windows never move it. These are the places where they will.
#include "scene_clock.h"

namespace vk::engine {

bool SunUpdateDue(EngineState&, uint32_t) { return false; }
void AdvanceSun(EngineState&, uint32_t) {}
void ResetSceneClock(EngineState&) {}

}  // namespace vk::engine
