// Floating-point faults of the calculations, decided from the values they computed: an invalid
// operation, a division by zero or an overflow leaves a NaN or an infinity behind. The processor's
// exception flags are not read: an optimising compiler may raise them early, late or for work the
// source never asked for (vector lanes that are thrown away), so they gave different answers at
// different optimisation levels.
#pragma once

#include <cmath>
#include <initializer_list>

namespace trajex {

inline bool AllFinite(std::initializer_list<float> values) {
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Watches the named quantities of one calculation. A value that a later step could hide (a NaN
// through a clamp, std::min or a comparison, an infinity as a divisor or under atan or exp) goes
// through it where it is computed, so the fault is seen even when the result looks finite.
class FaultWatch {
 public:
  float operator()(float v) {
    finite_ = finite_ && std::isfinite(v);
    return v;
  }
  double operator()(double v) {
    finite_ = finite_ && std::isfinite(v);
    return v;
  }
  void Check(std::initializer_list<float> values) { finite_ = finite_ && AllFinite(values); }
  bool Faulted() const { return !finite_; }

 private:
  bool finite_ = true;
};

}  // namespace trajex
