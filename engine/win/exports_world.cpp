// VKGraph's exports of the scene language: scenes, models and their animation.
#include <windows.h>

#include "frame.h"
#include "vkgraph.h"
#include "win/win_world_platform.h"
#include "world.h"

using namespace vk::engine;

namespace {
// Built on first use and then shared by loading and animating, so both work through the same
// platform object.
WinWorldPlatform& Platform() {
  static WinWorldPlatform platform;
  return platform;
}
}  // namespace

extern "C" {

// The wake-up follows the load whatever the result was, since the result is not examined here. It
// is kept in a local so that the caller still gets the load's own number.
uint32_t VKAPI VKLoadWorldFunc(void* owner, const char* source, const char* function, uint16_t count,
                               const float* values, uint16_t stringPosition, const char* stringParameter,
                               uint16_t flags) {
  const uint32_t result = LoadWorldFunc(TheEngine(), Platform(), owner, source, function, count, values, stringPosition,
                                        stringParameter, flags);
  // A scene's statements may have given models commands: paced windows animate them.
  WakePacedWindows(TheEngine());
  return result;
}

// Forwarding with no function, no values and no string parameter keeps one path for both exports,
// so the windows are woken here too.
uint32_t VKAPI VKLoadWorld(void* owner, const char* source, uint16_t flags) {
  return VKLoadWorldFunc(owner, source, nullptr, 0, nullptr, 0, nullptr, flags);
}

uint16_t VKAPI VKAnimate(uint16_t* changed) { return Animate(TheEngine(), Platform(), changed); }

// Joints and angles are parallel arrays that share the single count, so both must hold at least
// that many entries.
uint16_t VKAPI VKMoveJoints(uint32_t instance, uint16_t count, const uint16_t* joints, const float* angles) {
  return MoveModelJoints(TheEngine(), instance, count, joints, angles);
}

uint16_t VKAPI VKMoveJoint(uint32_t instance, uint16_t joint, float degrees) {
  return MoveModelJoint(TheEngine(), instance, joint, degrees);
}

}  // extern "C"
