// The angle constants of the shot files (single precision, as the evaluation computes).
#pragma once

namespace vk::engine {

constexpr float kDeg = 0.017453292f;
constexpr float kPiF = 3.1415927f;

}  // namespace vk::engine
