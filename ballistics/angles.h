// Pi in the two precisions the ballistics code computes in.
#pragma once

namespace trajex {

constexpr double kPi = 3.14159265358979323846;
constexpr float kPiF = 3.14159265f;

}  // namespace trajex
