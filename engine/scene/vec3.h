// Single-precision 3-vectors of the engine's world and room frames.
#pragma once

#include <cmath>
#include <initializer_list>

namespace vk::engine {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, Vec3 a) { return a * s; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(Vec3 a) { return static_cast<float>(std::sqrt(static_cast<double>(Dot(a, a)))); }

// Unit vector; a zero vector or one that is already of length 1 is left as it is.
inline Vec3 Normalise(Vec3 a) {
  float len = Length(a);
  if (len == 0.0f || len == 1.0f) return a;
  return a * (1.0f / len);
}

// True when every value is a finite number (neither infinite nor NaN).
inline bool Finite(std::initializer_list<float> values) {
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return true;
}
inline bool Finite(Vec3 v) { return Finite({v.x, v.y, v.z}); }

inline Vec3 FromArray(const float* v) { return {v[0], v[1], v[2]}; }
inline void ToArray(Vec3 a, float* v) {
  v[0] = a.x;
  v[1] = a.y;
  v[2] = a.z;
}

inline const Vec3 kAxisX{1, 0, 0};
inline const Vec3 kAxisY{0, 1, 0};
inline const Vec3 kAxisZ{0, 0, 1};

// Single-precision results of double-precision transcendental functions.
inline float Sinf(double a) { return static_cast<float>(std::sin(a)); }
inline float Cosf(double a) { return static_cast<float>(std::cos(a)); }
inline float Tanf(double a) { return static_cast<float>(std::tan(a)); }
inline float Atanf(double a) { return static_cast<float>(std::atan(a)); }
inline float Atan2f(double y, double x) { return static_cast<float>(std::atan2(y, x)); }
inline float Asinf(double a) { return static_cast<float>(std::asin(a)); }
inline float Acosf(double a) { return static_cast<float>(std::acos(a)); }
inline float Sqrtf(double a) { return static_cast<float>(std::sqrt(a)); }
inline float Clamp1(float a) { return a < -1.0f ? -1.0f : (a > 1.0f ? 1.0f : a); }

constexpr float kPi = 3.14159265358979f;
constexpr float kDegree = kPi / 180.0f;

// Turns v about the axis by angle (radians); a positive angle turns clockwise seen from the
// axis tip, so about +Z it turns +Y towards +X.
Vec3 RotateAboutAxis(Vec3 axis, Vec3 v, float angle);

// Turns v about the unit axis a: v cos t + (v x a) sin t + a (a . v)(1 - cos t).
Vec3 TurnAbout(Vec3 v, Vec3 a, float angle);

}  // namespace vk::engine
