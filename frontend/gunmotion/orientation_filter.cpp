#include "gunmotion/orientation_filter.h"

#include <cmath>

namespace {

// m^(-1/2), or -1 when m is too small to normalise by.
double InverseRoot(double m) { return m > 1e-10 ? std::pow(m, -0.5) : -1.0; }

}  // namespace

Quaternion COrientationFilter::Update(double ax, double ay, double az, double gx, double gy, double gz, double rate) {
  // A value that is not a number would stay in q until the next reset.
  if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(az) || !std::isfinite(gx) || !std::isfinite(gy) ||
      !std::isfinite(gz))
    return q_;
  const double q0 = q_.q0, q1 = q_.q1, q2 = q_.q2, q3 = q_.q3;

  // The quaternion's rate of change from the rotation rates.
  double d0 = 0.5 * (-q1 * gx - q2 * gy - q3 * gz);
  double d1 = 0.5 * (q0 * gx + q2 * gz - q3 * gy);
  double d2 = 0.5 * (q0 * gy - q1 * gz + q3 * gx);
  double d3 = 0.5 * (q0 * gz + q1 * gy - q2 * gx);

  // A rate of 0 would divide by zero and leave q not a number for good.
  if (!(rate > 0) || !std::isfinite(rate)) rate = sampleRate_;

  if (!(ax == 0.0 && ay == 0.0 && az == 0.0)) {
    const double n = ax * ax + ay * ay + az * az;
    if (n <= 1e-10) return q_;
    const double r = std::pow(n, -0.5);
    ax *= r;
    ay *= r;
    az *= r;

    // Gradient of the gravity error.
    const double s0 = 4 * q0 * q2 * q2 + 2 * q2 * ax + 4 * q0 * q1 * q1 - 2 * q1 * ay;
    const double s1 = 4 * q1 * q3 * q3 - 2 * q3 * ax + 4 * q0 * q0 * q1 - 2 * q0 * ay - 4 * q1 + 8 * q1 * q1 * q1 +
                      8 * q1 * q2 * q2 + 4 * q1 * az;
    const double s2 = 4 * q0 * q0 * q2 + 2 * q0 * ax + 4 * q2 * q3 * q3 - 2 * q3 * ay - 4 * q2 + 8 * q2 * q1 * q1 +
                      8 * q2 * q2 * q2 + 4 * q2 * az;
    const double s3 = 4 * q1 * q1 * q3 - 2 * q1 * ax + 4 * q2 * q2 * q3 - 2 * q2 * ay;
    const double k = InverseRoot(s0 * s0 + s1 * s1 + s2 * s2 + s3 * s3);
    d0 -= gain_ * k * s0;
    d1 -= gain_ * k * s1;
    d2 -= gain_ * k * s2;
    d3 -= gain_ * k * s3;
  }

  Quaternion q{q0 + d0 / rate, q1 + d1 / rate, q2 + d2 / rate, q3 + d3 / rate};
  const double k = InverseRoot(q.q0 * q.q0 + q.q1 * q.q1 + q.q2 * q.q2 + q.q3 * q.q3);
  q_ = {k * q.q0, k * q.q1, k * q.q2, k * q.q3};
  return q_;
}

void COrientationFilter::Rotate(const double v[4], double out[4]) const {
  // Hamilton's product of (x, y, z, w) quaternions, w the scalar part.
  struct Q {
    double x, y, z, w;
  };
  auto product = [](const Q& a, const Q& b) {
    return Q{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
             a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  };
  const Q q{q_.q0, q_.q1, q_.q2, q_.q3};
  const Q conjugate{-q_.q0, -q_.q1, -q_.q2, q_.q3};
  const Q r = product(product(q, Q{v[0], v[1], v[2], v[3]}), conjugate);
  out[0] = r.x;
  out[1] = r.y;
  out[2] = r.z;
  out[3] = r.w;
}

Vec3d RotateAboutAxis(const Vec3d& v, const Vec3d& axis, double theta) {
  const double s = std::sin(theta / 2), c = std::cos(theta / 2);
  const double q0 = axis.x * s, q1 = axis.y * s, q2 = axis.z * s, q3 = c;
  return {(1 - 2 * (q1 * q1 + q2 * q2)) * v.x + 2 * (q0 * q1 + q2 * q3) * v.y + 2 * (q0 * q2 - q1 * q3) * v.z,
          2 * (q0 * q1 - q2 * q3) * v.x + (1 - 2 * (q0 * q0 + q2 * q2)) * v.y + 2 * (q1 * q2 + q0 * q3) * v.z,
          2 * (q0 * q2 + q1 * q3) * v.x + 2 * (q1 * q2 - q0 * q3) * v.y + (1 - 2 * (q0 * q0 + q1 * q1)) * v.z};
}
