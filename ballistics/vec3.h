// Single-precision 3-vectors of the flight frame (x downrange, y up, z right).
#pragma once

#include <cmath>

namespace trajex {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(float k, Vec3 a) { return {k * a.x, k * a.y, k * a.z}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Normalise(Vec3 a) { return (1.0f / Length(a)) * a; }

// Turns v by angle (radians) about the unit axis k, right-handed.
inline Vec3 Rotate(Vec3 v, Vec3 k, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return c * v + s * Cross(k, v) + ((1.0f - c) * Dot(k, v)) * k;
}

constexpr Vec3 kAxisX{1, 0, 0};
constexpr Vec3 kAxisY{0, 1, 0};
constexpr Vec3 kAxisZ{0, 0, 1};

}  // namespace trajex
