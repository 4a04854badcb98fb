/*
 * Entry points that lock the world and pass the work to the interpreter or the model code. A scene
 * run lives inside the locked block, and its error number, line and source name are copied out for
 * the message and the packed result.
 */
#include "world.h"

#include <cstdio>
#include <mutex>

#include "models.h"
#include "setup.h"
#include "world_run.h"

namespace vk::engine {

std::string WorldErrorMessage(const std::string& sourceName, uint16_t error, uint16_t line) {
  std::string text = "Error reading \"" + sourceName + "\"\n\n" + WorldErrorText(error);
  if (line != 0) text += " in line " + std::to_string(line);
  return text;
}

uint32_t LoadWorldFunc(EngineState& engine, WorldPlatform& platform, void* owner, const char* source,
                       const char* function, uint16_t count, const float* values, uint16_t stringPosition,
                       const char* stringParameter, uint16_t flags) {
  // Happens before the lock is taken; a failure returns at once, with no box.
  if (!engine.initialised && EngineInit(engine) != 0) return kErrInsufficientMemory;
  uint16_t error, line;
  std::string errorSource;
  {
    std::unique_lock<vk::SharedMutex> lock(engine.world.lock);
    WorldRun run(engine, platform, flags);
    error = run.Execute(source, function, count, values, stringPosition, stringParameter);
    line = error != 0 ? run.ErrorLine() : 0;
    // Copied because ErrorSource() returns a reference into the run or the locked world state.
    errorSource = run.ErrorSource();
  }
  if (error == 0) return 0;
  // A modal box waits for the user, so holding the lock here would stall scene readers.
  if (!(flags & kRunNoBox)) platform.ShowWorldError(owner, WorldErrorMessage(errorSource, error, line));
  return error | (static_cast<uint32_t>(line) << 16);
}

uint16_t Animate(EngineState& engine, WorldPlatform& platform, uint16_t* changed) {
  std::unique_lock<vk::SharedMutex> lock(engine.world.lock);
  // The clock is read once the lock is held, so time spent waiting for it is included.
  bool any = AnimateModels(engine.world, platform.Milliseconds());
  if (changed != nullptr) *changed = any ? 1 : 0;
  return 0;
}

uint16_t MoveModelJoints(EngineState& engine, uint32_t instance, uint16_t count, const uint16_t* joints,
                         const float* angles) {
  std::unique_lock<vk::SharedMutex> lock(engine.world.lock);
  return MoveJoints(engine.world, instance, count, joints, angles);
}

uint16_t MoveModelJoint(EngineState& engine, uint32_t instance, uint16_t joint, float degrees) {
  std::unique_lock<vk::SharedMutex> lock(engine.world.lock);
  return MoveJoint(engine.world, instance, joint, degrees);
}

}  // namespace vk::engine
