// The scene language's entry points, as the library's exports call them.
#pragma once

#include <cstdint>
#include <string>

#include "engine_state.h"
#include "world_platform.h"

namespace vk::engine {

// Runs a scene: the source is a file name, the text itself (run flag 0x20) or null for the source
// in memory; function names a function of the source to call with count values (the string
// parameter at its 1-based position), or is null or empty for the top level. Returns 0, or the
// error number with its line in the high 16 bits; unless run flag 1 is set the error is shown.
uint32_t LoadWorldFunc(EngineState& engine, WorldPlatform& platform, void* owner, const char* source,
                       const char* function, uint16_t count, const float* values, uint16_t stringPosition,
                       const char* stringParameter, uint16_t flags);

// The text of the error box for an error of a run.
std::string WorldErrorMessage(const std::string& sourceName, uint16_t error, uint16_t line);

// Advances every animated model instance to the platform's time; *changed (when given) is 1
// when any geometry changed.
uint16_t Animate(EngineState& engine, WorldPlatform& platform, uint16_t* changed);

// The joints of a model instance (see MoveJoints and MoveJoint), with the scene locked.
uint16_t MoveModelJoints(EngineState& engine, uint32_t instance, uint16_t count, const uint16_t* joints,
                         const float* angles);
uint16_t MoveModelJoint(EngineState& engine, uint32_t instance, uint16_t joint, float degrees);

// Each entry point holds the world's lock exclusively while it changes the scene; the error box
// is shown after the lock is released.

}  // namespace vk::engine
