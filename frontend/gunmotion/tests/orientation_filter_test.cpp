#include "gunmotion/orientation_filter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;

void ExpectQuaternion(const Quaternion& q, double q0, double q1, double q2, double q3, double tolerance) {
  EXPECT_NEAR(q.q0, q0, tolerance);
  EXPECT_NEAR(q.q1, q1, tolerance);
  EXPECT_NEAR(q.q2, q2, tolerance);
  EXPECT_NEAR(q.q3, q3, tolerance);
}

bool Same(const Quaternion& a, const Quaternion& b) {
  return a.q0 == b.q0 && a.q1 == b.q1 && a.q2 == b.q2 && a.q3 == b.q3;
}

// Brings the filter to an attitude other than the start.
void Turn(COrientationFilter& f, int steps) {
  for (int i = 0; i < steps; ++i) f.Update(0.1 * i, 0.3, -1.0, 0.4, -0.2, 0.7, 50);
}

TEST(OrientationFilter, StartsAndResetsToTheSameAttitude) {
  COrientationFilter f;
  EXPECT_TRUE(Same(f.Current(), Quaternion{0, 1, 0, 0}));
  EXPECT_EQ(f.SampleRate(), 50.0);
  EXPECT_EQ(f.Gain(), 0.02);
  Turn(f, 500);
  ASSERT_FALSE(Same(f.Current(), Quaternion{0, 1, 0, 0}));
  f.Reset();
  EXPECT_TRUE(Same(f.Current(), Quaternion{0, 1, 0, 0}));  // exactly, not up to rounding
  EXPECT_EQ(f.SampleRate(), 50.0);
  EXPECT_EQ(f.Gain(), 0.02);
}

// With all three accelerations exactly 0 the rates are integrated and nothing pulls towards
// gravity: from (0, 1, 0, 0) one step is (-gx, 2·rate, -gz, gy) / (2·rate), normalised.
TEST(OrientationFilter, ZeroAccelerationIntegratesTheRatesOnly) {
  struct Case {
    double gx, gy, gz, rate;
  } cases[] = {{0.5, 0, 0, 50}, {0, -1.2, 0, 50}, {0, 0, 2.0, 50}, {0.3, -0.4, 0.8, 25}, {1, 1, 1, 200}};
  for (const Case& c : cases) {
    COrientationFilter f;
    const Quaternion q = f.Update(0, 0, 0, c.gx, c.gy, c.gz, c.rate);
    const double r = 2 * c.rate;
    const double v[4] = {-c.gx / r, 1, -c.gz / r, c.gy / r};
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
    ExpectQuaternion(q, v[0] / n, v[1] / n, v[2] / n, v[3] / n, 1e-15);
  }
}

// A squared acceleration of at most 1e-10 ends the step before anything, the rates included;
// just above it the step runs.
TEST(OrientationFilter, ATinyAccelerationLeavesTheAttitudeAlone) {
  double below = std::sqrt(1e-10);
  while (below * below > 1e-10) below = std::nextafter(below, 0.0);
  const double above = std::sqrt(2e-10);
  ASSERT_GT(above * above, 1e-10);

  COrientationFilter f;
  Turn(f, 10);
  const Quaternion before = f.Current();
  EXPECT_TRUE(Same(f.Update(below, 0, 0, 0.5, 0.5, 0.5, 50), before));
  EXPECT_TRUE(Same(f.Update(0, 0, below, 3, -2, 1, -1), before));
  EXPECT_FALSE(Same(f.Update(above, 0, 0, 0.5, 0.5, 0.5, 50), before));
}

// At rest, with gravity measured where the attitude expects it, the gradient is zero and the
// attitude stays. For a unit q the expected direction is (2(q1q3 - q0q2), 2(q0q1 + q2q3),
// 1 - 2(q1² + q2²)).
TEST(OrientationFilter, ZeroRatesAndTheExpectedGravityKeepTheAttitude) {
  // At the start, (0, 1, 0, 0), gravity is expected along -z.
  for (double scale : {1.0, 9.81, 16384.0}) {
    COrientationFilter f;
    EXPECT_TRUE(Same(f.Update(0, 0, -scale, 0, 0, 0, 50), Quaternion{0, 1, 0, 0})) << scale;
  }
  for (int steps : {3, 40, 200}) {
    COrientationFilter f;
    Turn(f, steps);
    const Quaternion s = f.Current();
    const double ax = 2 * (s.q1 * s.q3 - s.q0 * s.q2), ay = 2 * (s.q0 * s.q1 + s.q2 * s.q3),
                 az = 1 - 2 * (s.q1 * s.q1 + s.q2 * s.q2);
    for (double scale : {1.0, 9.81, 16384.0}) {
      const Quaternion q = f.Update(scale * ax, scale * ay, scale * az, 0, 0, 0, 50);
      ExpectQuaternion(q, s.q0, s.q1, s.q2, s.q3, 1e-12);
    }
  }
}

// Rate -1 is the stored 50, and so are rate 0 and a rate that is no number (instead of a division
// by zero). Rate 100 takes half the step of rate 50: with no acceleration the step from
// (0, 1, 0, 0) leaves q1 at 1, so the other components against q1 are the step itself.
TEST(OrientationFilter, TheRateSetsTheStep) {
  auto step = [](double acceleration, double rate) {
    COrientationFilter f;
    return f.Update(0.2 * acceleration, -0.1 * acceleration, -1.0 * acceleration, 0.6, -0.4, 0.9, rate);
  };
  for (double a : {0.0, 1.0}) {
    const Quaternion at50 = step(a, 50);
    EXPECT_TRUE(Same(step(a, -1), at50));
    EXPECT_TRUE(Same(step(a, -7.5), at50));
    EXPECT_TRUE(Same(step(a, 0), at50));
    EXPECT_TRUE(Same(step(a, std::numeric_limits<double>::quiet_NaN()), at50));
    EXPECT_FALSE(Same(step(a, 100), at50));
  }
  const Quaternion at50 = step(0, 50), at100 = step(0, 100);
  EXPECT_NEAR(at50.q0 / at50.q1, -0.6 / 100, 1e-17);
  EXPECT_NEAR(at100.q0 / at100.q1, 0.5 * at50.q0 / at50.q1, 1e-17);
  EXPECT_NEAR(at100.q2 / at100.q1, 0.5 * at50.q2 / at50.q1, 1e-17);
  EXPECT_NEAR(at100.q3 / at100.q1, 0.5 * at50.q3 / at50.q1, 1e-17);
}

TEST(OrientationFilter, AnInputThatIsNoNumberLeavesTheAttitude) {
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
  for (double b : bad) {
    for (int slot = 0; slot < 6; ++slot) {
      double in[6] = {0.1, 0.2, -1, 0.3, 0.2, 0.1};
      in[slot] = b;
      COrientationFilter f;
      Turn(f, 5);
      const Quaternion before = f.Current();
      EXPECT_TRUE(Same(f.Update(in[0], in[1], in[2], in[3], in[4], in[5], 50), before)) << slot;
      // And the next good sample goes on from there.
      const Quaternion after = f.Update(0.1, 0.2, -1, 0.3, 0.2, 0.1, 50);
      EXPECT_TRUE(std::isfinite(after.q0) && std::isfinite(after.q3));
    }
  }
}

// Rotate of (0, 1, 0, 0) for a unit q is (2(q0q1 - q2q3), q1² + q3² - q0² - q2², 2(q1q2 + q0q3)).
TEST(OrientationFilter, RotateTurnsTheForwardVectorAsTheClosedForm) {
  for (int steps : {0, 1, 7, 60, 333}) {
    COrientationFilter f;
    Turn(f, steps);
    const Quaternion q = f.Current();
    const double forward[4] = {0, 1, 0, 0};
    double out[4] = {9, 9, 9, 9};
    f.Rotate(forward, out);
    EXPECT_NEAR(out[0], 2 * (q.q0 * q.q1 - q.q2 * q.q3), 1e-15) << steps;
    EXPECT_NEAR(out[1], q.q1 * q.q1 + q.q3 * q.q3 - q.q0 * q.q0 - q.q2 * q.q2, 1e-15) << steps;
    EXPECT_NEAR(out[2], 2 * (q.q1 * q.q2 + q.q0 * q.q3), 1e-15) << steps;
    EXPECT_NEAR(out[3], 0, 1e-15) << steps;
  }
  // The fourth component is the scalar: the start (0, 1, 0, 0) is a half turn about y, which
  // takes x to -x (with q0 as the scalar it would be a half turn about x, leaving x as it is).
  COrientationFilter f;
  const double x[4] = {1, 0, 0, 0};
  double out[4];
  f.Rotate(x, out);
  EXPECT_NEAR(out[0], -1, 1e-15);
  EXPECT_NEAR(out[1], 0, 1e-15);
  EXPECT_NEAR(out[2], 0, 1e-15);
}

TEST(RotateAboutAxis, TurnsAsWritten) {
  struct Case {
    Vec3d v, axis;
    double theta;
    Vec3d expected;
  } cases[] = {
      {{1, 0, 0}, {0, 0, 1}, 0, {1, 0, 0}},
      {{1, 0, 0}, {0, 0, 1}, kPi / 2, {0, -1, 0}},  // the transposed turn: x to -y about z
      {{0, 1, 0}, {0, 0, 1}, kPi / 2, {1, 0, 0}},
      {{0, 0, 1}, {1, 0, 0}, kPi / 2, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, kPi, {0, -1, 0}},
      {{1, 2, 3}, {0, 1, 0}, kPi / 2, {-3, 2, 1}},
  };
  for (const Case& c : cases) {
    const Vec3d out = RotateAboutAxis(c.v, c.axis, c.theta);
    EXPECT_NEAR(out.x, c.expected.x, 1e-15);
    EXPECT_NEAR(out.y, c.expected.y, 1e-15);
    EXPECT_NEAR(out.z, c.expected.z, 1e-15);
  }
}

// Fifty samples through the filter, written with their quaternions and the turned forward vector
// to gunmotion_check/filter_sequence.txt in the working folder, where gunmotion_check.py computes
// them again from the formulas and must agree to 1e-12. The sequence passes every branch: the
// zero acceleration, a tiny one, the stored rate (-1), a rate of 100, zero rates.
TEST(OrientationFilter, WritesASequenceForTheSecondReckoning) {
  const std::filesystem::path folder = "gunmotion_check";
  std::filesystem::create_directories(folder);
  FILE* out = std::fopen((folder / "filter_sequence.txt").string().c_str(), "w");
  ASSERT_NE(out, nullptr);
  std::setlocale(LC_NUMERIC, "C");
  COrientationFilter f;
  for (int k = 0; k < 50; ++k) {
    double a[3] = {0.3 * std::sin(0.1 * k), 0.2 * std::cos(0.13 * k), -1 + 0.05 * std::sin(0.07 * k)};
    double g[3] = {0.5 * std::sin(0.2 * k), -0.3 * std::cos(0.11 * k), 0.1 * std::sin(0.05 * k + 1)};
    double rate = 50;
    if (k % 10 == 3) rate = -1;
    if (k == 33) rate = 100;
    if (k == 7 || k == 8) a[0] = a[1] = a[2] = 0;
    if (k == 20) a[0] = a[1] = a[2] = 1e-6;
    if (k == 40 || k == 41) g[0] = g[1] = g[2] = 0;
    if (k == 25) a[0] *= 16384, a[1] *= 16384, a[2] *= 16384;
    const Quaternion q = f.Update(a[0], a[1], a[2], g[0], g[1], g[2], rate);
    const double forward[4] = {0, 1, 0, 0};
    double aim[4];
    f.Rotate(forward, aim);
    std::fprintf(out, "%.17g %.17g %.17g %.17g %.17g %.17g %.17g", a[0], a[1], a[2], g[0], g[1], g[2], rate);
    std::fprintf(out, " %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g\n", q.q0, q.q1, q.q2, q.q3, aim[0], aim[1],
                 aim[2], aim[3]);
  }
  EXPECT_EQ(std::fclose(out), 0);
}

}  // namespace
