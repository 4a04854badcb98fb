// Angle constants and small head questions the motion files share.
#pragma once

#include "engine_state.h"
#include "signals.h"

namespace vk::motion {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegree = kPi / 180.0f;
constexpr float kRadian = 180.0f / kPi;

// The unit's move timer of a head.
inline link::Signal MoveTimer(int head) { return head == 0 ? link::Signal::kMoveTimer0 : link::Signal::kMoveTimer1; }

// The head's servo on this axis turns the other way.
inline bool Reversed(const engine::EngineState& state, int head, int axis) {
  return (state.env.simulator.heads[head].servoType[axis] & 1) != 0;
}

}  // namespace vk::motion
