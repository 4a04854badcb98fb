/*
 * Builds and applies the affine matrices used to place objects and joints. The rotation builders
 * start from the identity and fill in the 3 x 3 part, and JointRotation chains three of them
 * through MultiplyTransform. Vectors stand on the right, so in a product the right-hand matrix
 * acts first.
 */
#include "transform.h"

#include <cmath>

namespace vk::engine {

Matrix4 MultiplyTransform(const Matrix4& a, const Matrix4& b) {
  Matrix4 r{};
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 3; ++row) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[column * 4 + k];
      r.m[column * 4 + row] = sum;
    }
  }
  // The row loop stops at 3, so the bottom row keeps its zeros from the initialisation and needs
  // only this element.
  r.m[15] = 1.0f;
  return r;
}

Vec3 TransformByMatrix(const Matrix4& m, Vec3 p) {
  return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12], m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
          m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]};
}

Vec3 RotateByMatrix(const Matrix4& m, Vec3 v) {
  return {m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z, m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z,
          m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z};
}

Matrix4 JointRotation(float ax, float ay, float az, Vec3 offset) {
  Matrix4 rx = IdentityMatrix(), ry = IdentityMatrix(), rz = IdentityMatrix();
  float c = Cosf(ax), s = Sinf(ax);
  rx.m[5] = c, rx.m[6] = s, rx.m[9] = -s, rx.m[10] = c;
  c = Cosf(ay), s = Sinf(ay);
  ry.m[0] = c, ry.m[2] = -s, ry.m[8] = s, ry.m[10] = c;
  rz = RotationZ(az);
  // A vector is turned about x first, then z, then y; swapping the factors changes the pose.
  Matrix4 r = MultiplyTransform(ry, MultiplyTransform(rz, rx));
  // Set after the product, so the rotations do not turn the offset.
  r.m[12] = offset.x;
  r.m[13] = offset.y;
  r.m[14] = offset.z;
  return r;
}

Matrix4 RotationZ(float a) {
  Matrix4 r = IdentityMatrix();
  float c = Cosf(a), s = Sinf(a);
  r.m[0] = c, r.m[1] = s, r.m[4] = -s, r.m[5] = c;
  return r;
}

Matrix4 ClockwiseRotation(Vec3 axis, float a) {
  // Counter-clockwise by -a: R = cI + s[k]x + (1 - c)kk^T with s = sin(-a).
  float c = Cosf(a), s = -Sinf(a), t = 1 - c;
  float x = axis.x, y = axis.y, z = axis.z;
  Matrix4 r = IdentityMatrix();
  r.m[0] = c + t * x * x, r.m[4] = t * x * y - s * z, r.m[8] = t * x * z + s * y;
  r.m[1] = t * x * y + s * z, r.m[5] = c + t * y * y, r.m[9] = t * y * z - s * x;
  r.m[2] = t * x * z - s * y, r.m[6] = t * y * z + s * x, r.m[10] = c + t * z * z;
  return r;
}

}  // namespace vk::engine
