// COrientationFilter: the gun's attitude from the trigger unit's inertial samples (three
// accelerations and three rotation rates, about 50 a second). A gradient-descent filter for a
// six-axis sensor: the rates are integrated into a quaternion and a small gradient step pulls it
// towards the attitude in which gravity points along the measured acceleration.
//
//   COrientationFilter filter;                        // q = (0, 1, 0, 0)
//   Quaternion q = filter.Update(ax, ay, az, gx, gy, gz, 50);
//   double aim[4];
//   filter.Rotate(kForward, aim);                     // (0, 1, 0, 0) turned by q
//
// Update takes q0 as the scalar part, Rotate the fourth component: the gun-motion client's
// heading and aim direction are defined by exactly this pair, so neither follows the other.
//
// Portable and allocation-free; not thread-safe (the gun-motion client's receive thread owns it).
#pragma once

struct Quaternion {
  double q0, q1, q2, q3;
};

struct Vec3d {
  double x, y, z;
};

class COrientationFilter {
 public:
  static constexpr double kDefaultSampleRate = 50.0;
  static constexpr double kDefaultGain = 0.02;

  COrientationFilter() = default;

  // q = (0, 1, 0, 0); rate and gain stay.
  void Reset() { q_ = {0, 1, 0, 0}; }

  // One step with accelerations in any unit and rotation rates in radians per second (bias
  // removed). A rate of 0 or below (or not a number) takes the stored sample rate. All three
  // accelerations exactly 0: the rates are integrated without correction; a squared
  // acceleration of at most 1e-10, or an input that is not finite, leaves q as it is. Returns q.
  Quaternion Update(double ax, double ay, double az, double gx, double gy, double gz, double rate);

  // out = q ⊗ v ⊗ q̄ with the fourth component of each as the scalar part; v = (vx, vy, vz, 0).
  void Rotate(const double v[4], double out[4]) const;

  const Quaternion& Current() const { return q_; }
  double SampleRate() const { return sampleRate_; }
  double Gain() const { return gain_; }

 private:
  Quaternion q_{0, 1, 0, 0};
  double sampleRate_ = kDefaultSampleRate;
  double gain_ = kDefaultGain;
};

// The projector's gun trace turns vectors about an axis with this. With s = sin(θ/2),
// c = cos(θ/2) and (q0, q1, q2, q3) = (a.x·s, a.y·s, a.z·s, c):
//   out.x = (1 - 2(q1² + q2²))·v.x + 2(q0·q1 + q2·q3)·v.y + 2(q0·q2 - q1·q3)·v.z
//   out.y = 2(q0·q1 - q2·q3)·v.x + (1 - 2(q0² + q2²))·v.y + 2(q1·q2 + q0·q3)·v.z
//   out.z = 2(q0·q2 + q1·q3)·v.x + 2(q1·q2 - q0·q3)·v.y + (1 - 2(q0² + q1²))·v.z
// The axis is taken as given (a unit vector gives a rotation).
Vec3d RotateAboutAxis(const Vec3d& v, const Vec3d& axis, double theta);
