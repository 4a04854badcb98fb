// 4 x 4 affine transformations of the scene language and the models, in column order
// (element = column x 4 + row), applied to column vectors.
#pragma once

#include "vec3.h"

namespace vk::engine {

struct Matrix4 {
  float m[16];
};

inline Matrix4 IdentityMatrix() {
  Matrix4 r{};
  r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
  return r;
}

// a x b for affine matrices; the bottom row of the result is (0, 0, 0, 1).
Matrix4 MultiplyTransform(const Matrix4& a, const Matrix4& b);

// The matrix applied to a point (with its translation) and to a direction (3 x 3 part only).
Vec3 TransformByMatrix(const Matrix4& m, Vec3 p);
Vec3 RotateByMatrix(const Matrix4& m, Vec3 v);

// Ry(ay) x Rz(az) x Rx(ax) (radians, right-handed) with the offset as translation: the rotation
// of a model joint or keyframe.
Matrix4 JointRotation(float ax, float ay, float az, Vec3 offset);

// Right-handed rotation about z by a radians.
Matrix4 RotationZ(float a);

// Rotation about a unit axis by a radians, clockwise seen from the axis tip (so about +z it turns
// +y towards +x), as the light and the bearings of the scene turn.
Matrix4 ClockwiseRotation(Vec3 axis, float a);

// Degrees of the scene language to radians.
constexpr float kWorldDegree = 0.017453292f;

}  // namespace vk::engine
