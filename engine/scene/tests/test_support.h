// What the engine's tests share: a standard clay, double-precision vectors for expected values
// worked out independently of the engine's single-precision code, and a minimum search.
#pragma once

#include <cmath>
#include <functional>

#include "standard_clay.h"
#include "vec3.h"
#include "vkgraph.h"

namespace vk::engine::testing {

// A 28 g load of 300 pellets at 400 m/s, its pattern 0.75 m at 20 m and 1.05 m at 35 m, fired
// from the first barrel; no spot, no options.
inline ShotRecord StandardCartridge(uint32_t size = 208) {
  ShotRecord r{};
  r.size = size;
  r.muzzleVelocity = 400;
  r.patternDistance[0] = 20;
  r.patternDistance[1] = 35;
  r.patternDiameter[0] = 0.75f;
  r.patternDiameter[1] = 1.05f;
  r.coreFraction = 0.5f;
  r.pelletCount = 300;
  r.loadMass = 0.028f;
  r.pelletRadius = 0.00125f;
  r.strikeEnergyFactor = 1;
  r.verticalAngleRange = 20;
  r.barrel = 1;
  return r;
}

struct V3 {
  double x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot3(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross3(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double Len(V3 a) { return std::sqrt(Dot3(a, a)); }
inline V3 Unit(V3 a) { return a * (1 / Len(a)); }
inline V3 D(Vec3 v) { return {v.x, v.y, v.z}; }
inline V3 D(const float* v) { return {v[0], v[1], v[2]}; }

// Where a function with one minimum in [lo, hi] has it (golden-section search).
inline double Minimum(const std::function<double(double)>& f, double lo, double hi) {
  const double g = (std::sqrt(5.0) - 1) / 2;
  for (int i = 0; i < 200; ++i) {
    double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
    if (f(a) < f(b))
      hi = b;
    else
      lo = a;
  }
  return (lo + hi) / 2;
}

}  // namespace vk::engine::testing
