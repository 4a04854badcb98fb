// Floating-point status of the calculations: faults are read from the status flags (the
// exceptions stay masked), and a NaN or an infinity that slipped through without a flag counts
// as a fault as well.
#pragma once

#include <cmath>
#include <initializer_list>

namespace trajex {

void ClearFpStatus();
// Invalid operation, divide by zero or overflow since the last clear.
bool FpFaulted();

inline bool AllFinite(std::initializer_list<float> values) {
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace trajex
