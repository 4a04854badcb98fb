// The relative difference of a third- and a fourth-order estimate of one rate, as both adaptive
// integrators (flight and powder burn) use it to size their steps.
#pragma once

#include <algorithm>
#include <cmath>

namespace trajex {

// 2 |a - b| / (|a| + |b|): the sum of magnitudes keeps the ratio between 0 and 2 where a rate
// passes through zero or the two estimates differ in sign, and the floor keeps it from
// dividing by zero.
inline float StepErrorRatio(float a, float b) {
  const float d = std::fabs(a - b);
  if (d == 0.0f) return 0.0f;
  return 2.0f * d / std::max(std::fabs(a) + std::fabs(b), 1e-30f);
}

}  // namespace trajex
