/*
 * Implements two ways of turning a vector about an axis, both clockwise seen from the axis tip.
 */
#include "vec3.h"

namespace vk::engine {

Vec3 RotateAboutAxis(Vec3 axis, Vec3 v, float angle) {
  if (angle == 0.0f) return v;
  axis = Normalise(axis);
  // A, B, C and w form a unit quaternion, which needs the half angle and the normalised axis.
  float s = Sinf(angle / 2.0), w = Cosf(angle / 2.0);
  float A = s * axis.x, B = s * axis.y, C = s * axis.z;
  return {v.x * (1 - 2 * B * B - 2 * C * C) + v.y * (2 * A * B + 2 * C * w) + v.z * (2 * A * C - 2 * B * w),
          v.x * (2 * A * B - 2 * C * w) + v.y * (1 - 2 * A * A - 2 * C * C) + v.z * (2 * B * C + 2 * A * w),
          v.x * (2 * A * C + 2 * B * w) + v.y * (2 * B * C - 2 * A * w) + v.z * (1 - 2 * A * A - 2 * B * B)};
}

Vec3 TurnAbout(Vec3 v, Vec3 a, float angle) {
  float c = Cosf(angle), s = Sinf(angle);
  return v * c + Cross(v, a) * s + a * (Dot(a, v) * (1 - c));
}

}  // namespace vk::engine
