/*
 * Flies a bullet through the air by numerical integration and turns its end point into sight
 * angles, reticle positions and clicks. ComputeZero and ComputeShot both build a SightGeometry and
 * run Flight::Trajectory, which finds the muzzle speed, steps to the range and closes in on it by
 * bisection. ComputeZero yields the angles between bore and line of sight that ComputeShot needs
 * as input, and ComputeSightAdjustment shifts them by clicks. The origin is the eye, with x
 * forward, y up and z to the right. The drag model must have been prepared beforehand with the
 * same options.
 */
#include "ballistics/exterior.h"
#include "angles.h"

#include "ballistics/fault_watch.h"
#include "ballistics/step_error.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace trajex {

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kTwoPi = 6.2831853f;
constexpr float kMagnusCoefficient = 0.4f;
constexpr float kFlightTolerance = 0.001f;
constexpr float kLargestFlightStep = 0.05f;
constexpr float kSmallestFlightStep = 0.000001f;
constexpr float kRangeTolerance = 0.0001f;
constexpr int kFlightSteps = 500;
// A flight that needs more steps than this is not going anywhere (stalled or pathological
// input); it ends as a search that did not converge instead of running on.
constexpr int kMostFlightSteps = 2000000;
constexpr const char* kTrajectoryFault = "Error calculating trajectory!";

// Spin damping (Mach, coefficient), ended by a negative Mach.
constexpr float kSpinDamping[][2] = {
    {0.0f, 0.015f},  {0.5f, 0.0125f},  {0.8f, 0.0108f}, {0.85f, 0.0107f}, {0.9f, 0.0105f}, {0.95f, 0.0103f},
    {1.0f, 0.0101f}, {1.05f, 0.0099f}, {1.1f, 0.0098f}, {1.2f, 0.0095f},  {1.4f, 0.0088f}, {1.6f, 0.0083f},
    {1.8f, 0.0080f}, {2.0f, 0.0076f},  {2.2f, 0.0073f}, {2.5f, 0.0068f},  {3.0f, 0.0063f}, {3.5f, 0.0059f},
    {4.0f, 0.0056f}, {5.0f, 0.0052f},  {-1.0f, 0.0f},
};

// Rounding can push a unit vector's component just past 1, where asin gives NaN. A NaN passed in
// comes out as 1, so callers have to check for it first.
float Clamp1(float v) { return std::max(-1.0f, std::min(1.0f, v)); }

// Half away from zero, then toward zero; saturated so that no value is out of an int's range.
int32_t Nearest(float v) {
  // Examples: 2.4 gives 2, 2.5 gives 3 and -2.5 gives -3. The bound 2147483520 is the largest
  // float below 2^31, so the cast stays in range.
  if (!(v == v)) return 0;
  float r = v >= 0 ? v + 0.5f : v - 0.5f;
  r = std::max(-2147483520.0f, std::min(2147483520.0f, r));
  return static_cast<int32_t>(r);
}

struct FlightState {
  Vec3 position;
  float spin = 0;  // rad/s
  Vec3 velocity;
  float distance = 0;  // from the start point
};

struct Rates {
  Vec3 position;  // = velocity
  Vec3 velocity;  // = acceleration
  float spin = 0;
};

Rates Combine(const Rates& a, float ka, const Rates& b, float kb, const Rates& c, float kc, const Rates& d, float kd,
              float divisor) {
  Rates r;
  r.position = (1.0f / divisor) * (ka * a.position + kb * b.position + kc * c.position + kd * d.position);
  r.velocity = (1.0f / divisor) * (ka * a.velocity + kb * b.velocity + kc * c.velocity + kd * d.velocity);
  r.spin = (ka * a.spin + kb * b.spin + kc * c.spin + kd * d.spin) / divisor;
  return r;
}

struct SightGeometry {
  Vec3 bore;   // b
  Vec3 right;  // e1
  Vec3 up;     // e2
  Vec3 start;
  Vec3 groundReference;
  float cant = 0;  // radians
};

// Components of v in the frame of the unit vector b: along b, up, right.
Vec3 FrameComponents(Vec3 v, Vec3 b) {
  // b must not be vertical, as its cross product with the Y axis would vanish and leave no
  // direction for right.
  const Vec3 e1 = Normalise(Cross(b, kAxisY));
  const Vec3 e2 = Normalise(Cross(e1, b));
  return {Dot(v, b), Dot(v, e2), Dot(v, e1)};
}

// Integrates one shot, keeping its constants in members so that Derive need not recompute them.
// Trajectory sets them before the first step. The inputs and counter are held by reference and
// must outlive the object.
class Flight {
 public:
  Flight(const FlightInputs& in, StepCounter& counter) : in_(in), counter_(counter) {}

  int Trajectory(const ShotQuery& query, const SightGeometry& sight, ShotResult& result, Vec3& position);

 private:
  int SolveMuzzleVelocity(const ShotQuery& query, float& v0);
  Rates Derive(Vec3 velocity, float spin, float windFactor) const;
  float WindFactor(float height) const;
  FlightState Step(const FlightState& s, float& h, float* next);
  float InitialStep(float v0, float range, int divisions) const;
  // A fault of the arithmetic shows in the state: every rate feeds position, velocity or spin.
  static bool Faulted(const FlightState& s) {
    return !AllFinite({s.position.x, s.position.y, s.position.z, s.velocity.x, s.velocity.y, s.velocity.z, s.spin});
  }

  const FlightInputs& in_;
  StepCounter& counter_;
  float kspin_ = 0, kyaw_ = 0, klift_ = 0, kmagnus_ = 0, kdrag_ = 0;
  Vec3 wind_;
  float z0_ = 0, lref_ = 1;
  Vec3 coriolis_;
  Vec3 start_;
  float groundOffset_ = 0;  // height above ground = y + groundOffset_
};

// Time to cover 1.5 times the range if speed decays as exp(-k * x), split into equal parts. With
// v0 = 800, k = 0.001, range 1000 and 500 divisions that is 4.35 / 500 = 0.0087 s. The floor on k
// avoids dividing by zero.
float Flight::InitialStep(float v0, float range, int divisions) const {
  const float k = std::max(in_.drag->Cd(v0 / in_.air.soundSpeed) * kdrag_, 0.00001f);
  return (std::exp(1.5f * range * k) - 1.0f) / (v0 * k) / static_cast<float>(divisions);
}

// Logarithmic wind profile: 1 at the height where the wind was measured, 0 at or below z0_. With
// z0_ = 0.05 and a measuring height of 2 m, the factor at 10 m is 5.30 / 3.69 = 1.44. A z0_ of 0
// means uniform wind.
float Flight::WindFactor(float height) const {
  if (z0_ == 0.0f) return 1.0f;
  if (height <= z0_) return 0.0f;
  return std::log(height / z0_) / lref_;
}

// Gives the rates of change for one velocity and spin. Position is not an argument, so the wind
// factor f has to be worked out by the caller.
Rates Flight::Derive(Vec3 v, float p, float f) const {
  const unsigned opt = in_.options;
  const Vec3 vr = v - f * wind_;
  const float V = Length(vr);
  const float M = V / in_.air.soundSpeed;
  Rates r;
  r.position = v;
  // Spin decays: the damping moment opposes the spin.
  r.spin = -(SpinDampingAt(M) * kspin_ * V * p / in_.axialInertia);
  float cd = in_.drag->Cd(M);
  const float g = in_.gravity;
  Vec3 acc;
  Vec3 repose;
  if (opt & (kOptionLift | kOptionYawDrag | kOptionMagnus)) {
    const YawCoefficients yaw = in_.drag->Yaw(M);
    const float k = -V * kdrag_ * cd;
    const Vec3 ad{k * v.x, k * v.y - g, k * v.z};
    const float V2 = V * V;
    // The bullet's small steady yaw, from the turning of its path under drag and gravity. It uses
    // cd before yaw drag is added below, so the order of these lines matters.
    repose = (kyaw_ * p / (V2 * V2 * yaw.overturning)) * Cross(vr, ad);
    if (!in_.rifle->rightHand) repose = -1.0f * repose;
    if (opt & kOptionLift) acc = (klift_ * V2 * yaw.lift) * repose;
    if (opt & kOptionYawDrag) cd = cd + Dot(repose, repose) * yaw.yawDrag;
  }
  acc = acc - (kdrag_ * V * cd) * vr;
  acc.y -= g;
  if (opt & kOptionMagnus) acc = acc + (kmagnus_ * p * kMagnusCoefficient) * Cross(vr, repose);
  if (opt & kOptionCoriolis) acc = acc + Cross(coriolis_, vr);
  r.velocity = acc;
  return r;
}

// One fourth-order Runge-Kutta step. With next given, a third-order result from the same start
// estimates the error, and h may be shortened; the caller must then count time with the changed h.
// With next null, h is used as it stands, which the bisections rely on. The wind factor is fixed
// at the height where the step begins.
FlightState Flight::Step(const FlightState& s, float& h, float* next) {
  const float f = (in_.options & kOptionWind) ? WindFactor(s.position.y + groundOffset_) : 0.0f;
  const Rates k1 = Derive(s.velocity, s.spin, f);
  auto at = [&](const Rates& k, float dt) { return Derive(s.velocity + dt * k.velocity, s.spin + dt * k.spin, f); };
  Rates inc;
  for (int reductions = 0;;) {
    const Rates k2 = at(k1, h / 2.0f);
    const Rates k3 = at(k2, h / 2.0f);
    const Rates k4 = at(k3, h);
    inc = Combine(k1, 1, k2, 2, k3, 2, k4, 1, 6);
    if (!next) break;
    Rates twoK2MinusK1;
    twoK2MinusK1.velocity = 2.0f * k2.velocity - k1.velocity;
    twoK2MinusK1.spin = 2.0f * k2.spin - k1.spin;
    const Rates k3b = at(twoK2MinusK1, h);
    const Rates third = Combine(k1, 1, k2, 4, k3b, 1, k3b, 0, 6);
    const float a[7] = {third.position.x, third.position.y, third.position.z, third.velocity.x,
                        third.velocity.y, third.velocity.z, third.spin};
    const float b[7] = {inc.position.x, inc.position.y, inc.position.z, inc.velocity.x,
                        inc.velocity.y, inc.velocity.z, inc.spin};
    float worst = 0.0f;
    for (int i = 0; i < 7; ++i) worst = std::max(worst, StepErrorRatio(a[i], b[i]));
    const float err = worst / kFlightTolerance;
    // Accepted: the next step may grow up to fivefold but not past 0.05 s. An err of 0.5 gives 0.9
    // * 1.19, a growth of 7 %.
    if (err < 1.0f) {
      const float factor = err < 0.00001f ? 5.0f : std::min(5.0f, 0.9f * std::pow(err, -0.25f));
      *next = std::min(factor * h, kLargestFlightStep);
      break;
    }
    // After three reductions, or at the smallest step, the result is taken with its error, so the
    // loop is sure to end.
    if (reductions == 3 || h <= kSmallestFlightStep || !(err == err)) {
      *next = h;
      break;
    }
    // An err of 8 gives 0.9 / 2 = 0.45 of the step. k1 is kept, since the starting state has not
    // changed.
    const float factor = std::max(0.1f, 0.9f * std::pow(err, -1.0f / 3.0f));
    h = std::max(kSmallestFlightStep, factor * h);
    ++reductions;
  }
  FlightState n;
  n.spin = s.spin + h * inc.spin;
  n.velocity = s.velocity + h * inc.velocity;
  n.position = s.position + h * inc.position;
  n.distance = Length(n.position - start_);
  ++counter_.steps;
  return n;
}

// When the speed was measured at some distance, finds the muzzle speed that leads to it. Flies a
// level shot along x to that distance, compares speeds and corrects v0, for up to 100 passes. A
// distance that is not positive means the speed is already the muzzle speed.
int Flight::SolveMuzzleVelocity(const ShotQuery& query, float& v0) {
  v0 = query.speed;
  const float d = query.speedDistance;
  if (!(d > 0.0f)) return kOk;
  const float measured = query.speed;
  const float firstStep = InitialStep(v0, d, 300);
  const Vec3 saveStart = start_;
  start_ = Vec3{};
  int answer = kMuzzleVelocityNotConverged;
  for (int pass = 0; pass < 100; ++pass) {
    FlightState s;
    s.velocity = {v0, 0, 0};
    s.spin = kTwoPi * v0 / in_.rifle->twist;
    FlightState prev = s;
    float h = firstStep, taken = h, next = h;
    for (int n = 0; s.position.x < d; ++n) {
      if (n == kMostFlightSteps || Faulted(s)) break;
      prev = s;
      taken = h;
      s = Step(prev, taken, &next);
      h = next;
    }
    if (Faulted(s)) {
      answer = kFloatingPointFault;
      break;
    }
    if (s.position.x < d) break;
    // The last step crossed d, so the crossing lies between 0 and the time of that step; each try
    // starts again from prev.
    float lo = 0.0f, hi = taken;
    bool hit = false;
    for (int i = 0; i < 100 && !hit; ++i) {
      float mid = (lo + hi) / 2.0f;
      s = Step(prev, mid, nullptr);
      if (std::fabs(s.position.x - d) < kRangeTolerance)
        hit = true;
      else if (s.position.x < d)
        lo = mid;
      else
        hi = mid;
    }
    if (!hit || Faulted(s)) {
      answer = Faulted(s) ? kFloatingPointFault : kMuzzleVelocityNotConverged;
      break;
    }
    const float vd = Length(s.velocity);
    // If 800 was measured and the trial arrives with 790, an 800 start becomes 800 * 800 / 790 =
    // 810.1.
    v0 = v0 * (measured / vd);
    if (std::fabs(measured - vd) < 0.0001f) {
      answer = kOk;
      break;
    }
  }
  start_ = saveStart;
  return answer;
}

int Flight::Trajectory(const ShotQuery& query, const SightGeometry& sight, ShotResult& result, Vec3& position) {
  const BulletData& bullet = *in_.bullet;
  const MeteorologyData& met = *in_.meteorology;
  const float rho = in_.air.density;
  const float D = bullet.diameter, D2 = D * D, m = bullet.mass, Ix = in_.axialInertia;
  kspin_ = rho * kPiF * D2 * D2 / 8.0f;
  kyaw_ = -8.0f * Ix / (rho * kPiF * D2 * D);
  klift_ = rho * kPiF * D2 / (8.0f * m);
  kmagnus_ = D * klift_;
  // With a standard table bc takes the place of mass and diameter; 5624.557 is about 8 times the
  // 703.07 used for the sectional density. A geometry-built Cd is the bullet's own, so it needs
  // the true mass and area.
  kdrag_ = (in_.options & kOptionGeometryDrag) ? klift_ : rho * kPiF / (5624.557f * bullet.bc);
  // An infinite constant (no air, no mass) would turn up in the flight as a NaN at best, or as a
  // step of zero length: it is a fault at once.
  if (!AllFinite({kspin_, kyaw_, klift_, kmagnus_, kdrag_, in_.axialInertia, in_.air.soundSpeed}))
    return kFloatingPointFault;
  // Wind and Coriolis must be zero while the muzzle speed is solved, so they are set after that
  // call.
  wind_ = Vec3{};
  z0_ = 0.0f;
  coriolis_ = Vec3{};
  start_ = sight.start;
  groundOffset_ = query.groundHeight - sight.groundReference.y;

  float v0 = 0.0f;
  if (int e = SolveMuzzleVelocity(query, v0)) return e;

  const float dir = met.windDirection * kDegToRad, u = met.windSpeed;
  // Direction 0 is a headwind, along -x; 90 degrees blows from the right, along -z.
  wind_ = Vec3{-u * std::cos(dir), 0.0f, -u * std::sin(dir)};
  if (u != 0.0f && met.windHeight != 0.0f) {
    const float c = in_.location->roughness;
    // The two branches meet at class 1, where both give a roughness length of about 0.03 m.
    z0_ = c < 1.0f ? std::exp((c - 1.699823f) * std::log(150.0f)) : std::exp((c - 3.9124892f) * std::log(3.3333333f));
    lref_ = std::log(met.windHeight / z0_);
  }
  if (!AllFinite({wind_.x, wind_.z, z0_, lref_})) return kFloatingPointFault;

  const float L = bullet.length, twist = in_.rifle->twist;
  result.sectionalDensity = m / (703.07043f * D2);
  // The speed factor is 1 near 853 m/s, and the air factor is about 1 at 15 degrees and 101325 Pa.
  result.stability = m * 7.586731f / (L * twist * twist * (L * L / D2 + 1.0f)) * (std::cbrt(v0) / 9.485444f) *
                     ((met.temperature * 351.40137f + 96049.703125f) / in_.air.pressure);

  const Vec3 north = Rotate(kAxisX, kAxisY, in_.location->azimuth * kDegToRad);
  const Vec3 east = Normalise(Cross(north, kAxisY));
  // Twice the Earth's rotation rate along its axis, which points north and is raised by the
  // latitude. The minus sign is included here so that Derive can simply add the cross product.
  coriolis_ = -0.00014544411f * Rotate(north, east, in_.location->latitude * kDegToRad);
  if (!AllFinite({coriolis_.x, coriolis_.y, coriolis_.z, result.sectionalDensity, result.stability}))
    return kFloatingPointFault;

  const float range = query.range;
  if (!(range >= 0.0f) || !std::isfinite(range)) return kFloatingPointFault;
  float h = InitialStep(v0, range, kFlightSteps);

  FlightState s;
  s.position = sight.start;
  s.velocity = v0 * sight.bore;
  s.spin = kTwoPi * v0 / twist;
  result.muzzleEnergy = m * v0 * v0 / 2.0f;
  result.muzzleSpinEnergy = Ix * s.spin * s.spin / 2.0f;
  float time = 0.0f;
  FlightState prev = s;
  float taken = 0.0f;
  // Distance is the straight line from the start point, not x. A range of 0 skips the loop and the
  // search, and the result is the state at the muzzle.
  for (int n = 0; s.distance < range; ++n) {
    if (n == kMostFlightSteps) return kSearchNotConverged;
    prev = s;
    taken = h;
    float next = h;
    s = Step(prev, taken, &next);
    // Step may have shortened taken, so the time is added afterwards.
    time += taken;
    h = next;
    if (Faulted(s)) return kFloatingPointFault;
  }
  // The last step overshot the range, so it is repeated from prev with halved intervals until the
  // distance fits within 0.1 mm.
  if (taken > 0.0f) {
    const float before = time - taken;
    float lo = 0.0f, hi = taken, mid = taken;
    bool hit = false;
    for (int i = 0; i < 500 && !hit; ++i) {
      mid = (lo + hi) / 2.0f;
      s = Step(prev, mid, nullptr);
      if (Faulted(s)) return kFloatingPointFault;
      if (std::fabs(s.distance - range) < kRangeTolerance)
        hit = true;
      else if (s.distance < range)
        lo = mid;
      else
        hi = mid;
    }
    if (!hit) return kSearchNotConverged;
    time = before + mid;
  }
  // An empirical drift for flights that do not model lift; with lift on, the yaw already carries
  // the bullet sideways and this would count it twice. Stability 1.5 after 1 s gives 2.7 / 31.5 =
  // 0.086 m.
  if ((in_.options & kOptionSpinDrift) && !(in_.options & kOptionLift)) {
    float drift = (result.stability + 1.2f) * std::pow(time, 1.83f) / 31.496063f;
    if (!in_.rifle->rightHand) drift = -drift;
    s.position.z += drift;
  }
  result.time = time;
  const float v = Length(s.velocity);
  result.speed = v;
  result.energy = m * v * v / 2.0f;
  result.spinEnergy = Ix * s.spin * s.spin / 2.0f;
  position = s.position;
  return kOk;
}

SightGeometry SightGeometryOf(const FlightInputs& in, const ShotQuery& query) {
  SightGeometry g;
  const float incline = query.inclination * kDegToRad;
  g.cant = query.cant * kDegToRad;
  g.bore = Rotate(kAxisX, kAxisZ, incline);
  g.right = Normalise(Cross(g.bore, kAxisY));
  g.up = Normalise(Cross(g.right, g.bore));
  const Vec3 muzzle{in.sights->eyeToMuzzle, -in.sights->sightHeight, 0.0f};
  g.start = Rotate(Rotate(muzzle, kAxisZ, incline), g.bore, g.cant);
  g.groundReference = (in.sights->eyeToMuzzle - in.rifle->barrelLength - 0.3f) * g.bore;
  return g;
}

float ClickAngle(int32_t clicks, float clickDegrees) {
  return std::atan(-static_cast<float>(clicks) * std::tan(clickDegrees * kDegToRad));
}

// Absolute click setting on one axis; a sight without clicks on that axis answers 0. A setting
// beyond a float's range is a fault, not the largest whole number.
int32_t ClicksFor(float correctionDegrees, float clickAngle, float clickDegrees, int32_t current, FaultWatch& watch) {
  // clickAngle stands for -current clicks, so adding current cancels it. A correction of 0.05
  // degrees at 0.01 degrees a click gives 5, whatever the current setting, as long as the angles
  // are small.
  const float t = std::tan(clickDegrees * kDegToRad);
  if (t == 0.0f) return 0;
  return Nearest(watch(std::tan(correctionDegrees * kDegToRad + clickAngle) / t + static_cast<float>(current)));
}

bool ResultFinite(const ShotResult& r) {
  return AllFinite({r.offsetH, r.offsetV, r.reticleH, r.reticleV, r.correctionH, r.correctionV, r.position[0],
                    r.position[1], r.position[2], r.time, r.speed, r.muzzleEnergy, r.muzzleSpinEnergy, r.energy,
                    r.spinEnergy, r.sectionalDensity, r.stability});
}

}  // namespace

// Gravity grows from equator to pole and falls with altitude: about 9.806 at 45 degrees and sea
// level, and 0.002 less at 1000 m.
float GravityAt(const LocationData& loc) {
  const float lat = std::fabs(loc.latitude * kDegToRad);
  const float s1 = std::sin(lat), s2 = std::sin(2.0f * lat);
  return 9.7803184f * (1.0f + 0.0053024f * s1 * s1 - 0.0000059f * s2 * s2) - 0.000001986f * loc.altitude;
}

Atmosphere DeriveAtmosphere(const MeteorologyData& met, float gravity, float altitude) {
  FaultWatch watch;
  Atmosphere a;
  const float T = watch(met.temperature + 273.15f);
  a.pressure = met.pressure;
  // At T = 0 the exponent is infinite and exp would hide it as a pressure of 0.
  if (a.pressure == 0.0f) a.pressure = 101325.0f * std::exp(watch(-0.0289644f * gravity * altitude / (8.31447f * T)));
  a.soundSpeed = std::sqrt(T * 11.65688694f / 0.0289644f);
  const float t = met.temperature;
  const float es = watch(6.1078f * std::pow(10.0f, watch(7.5f * t / (t + 237.3f))));
  const float e = watch(met.humidity / 100.0f * es);
  // Dry air and water vapour are added by their partial pressures in hPa. Dry air at 15 degrees
  // and 101325 Pa gives 1013.25 / 827.1 = 1.225 kg/m3.
  a.density = (a.pressure / 100.0f - e) / (T * 2.8705f) + e / (T * 4.61495f);
  watch.Check({a.pressure, a.soundSpeed, a.density});
  a.faulted = watch.Faulted();
  return a;
}

float ReticleScale(const SightsData& s) {
  const float* r = s.reticle;
  return ((r[2] + 1.0f) * r[0] / (r[3] + 1.0f)) / (2.0f * r[1]);
}

// Interpolates between neighbouring entries: Mach 2.1 gives 0.00745. Testing entry i + 1 for the
// end mark stops the walk at Mach 5, so higher speeds extend the last interval and the mark is not
// used as a point.
float SpinDampingAt(float mach) {
  int i = 1;
  while (kSpinDamping[i + 1][0] >= 0.0f && mach > kSpinDamping[i][0]) ++i;
  const float* a = kSpinDamping[i - 1];
  const float* b = kSpinDamping[i];
  return a[1] + (mach - a[0]) * (b[1] - a[1]) / (b[0] - a[0]);
}

// Flies the zeroing shot and measures how far the bullet's direction from the eye departs from the
// bore. zero is written only on success, whereas result may be partly filled on failure. message
// is set just for arithmetic faults, so a search that did not converge leaves it alone.
int ComputeZero(const FlightInputs& in, const ShotQuery& query, ShotResult& result, ZeroAngles& zero,
                StepCounter& counter, const char** message) {
  FaultWatch watch;
  const SightGeometry sight = SightGeometryOf(in, query);
  Flight flight(in, counter);
  Vec3 p;
  if (int e = flight.Trajectory(query, sight, result, p)) {
    if (e == kFloatingPointFault) *message = kTrajectoryFault;
    return e;
  }
  Vec3 c = FrameComponents(Normalise(p), sight.bore);
  c = Rotate(c, kAxisX, -sight.cant);
  watch.Check({c.y, c.z});  // a bullet at the eye has no direction, which the clamps below would hide
  const float a1 = ClickAngle(query.clicks1, in.sights->click1);
  const float a2 = ClickAngle(query.clicks2, in.sights->click2);
  ZeroAngles z;
  // The clicks already dialled in are taken out, so the stored angles describe the sight at click
  // 0.
  z.horizontal = std::asin(Clamp1(c.z)) - a1;
  z.vertical = std::asin(Clamp1(c.y)) - a2;
  result.correctionH = z.horizontal / -kDegToRad;
  result.correctionV = z.vertical / -kDegToRad;
  result.clicks1 = result.clicks2 = 0;
  result.offsetH = result.offsetV = 0.0f;
  if (watch.Faulted() || !ResultFinite(result) || !AllFinite({z.horizontal, z.vertical})) {
    *message = "Error calculating zeroing data!";
    return kFloatingPointFault;
  }
  zero = z;
  return kOk;
}

// Rebuilds the line of sight from the zero angles and current clicks, then measures the bullet's
// direction against it. The zero has to belong to the same rifle and sights, since the angles are
// relative to the bore.
int ComputeShot(const FlightInputs& in, const ShotQuery& query, const ZeroAngles& zero, ShotResult& result,
                StepCounter& counter, const char** message) {
  FaultWatch watch;
  const SightGeometry sight = SightGeometryOf(in, query);
  Flight flight(in, counter);
  Vec3 p;
  if (int e = flight.Trajectory(query, sight, result, p)) {
    if (e == kFloatingPointFault) *message = kTrajectoryFault;
    return e;
  }
  result.position[0] = p.x;
  result.position[1] = p.y;
  result.position[2] = p.z;
  const Vec3 u = Normalise(p);
  const float a1 = ClickAngle(query.clicks1, in.sights->click1);
  const float a2 = ClickAngle(query.clicks2, in.sights->click2);
  const float s1 = std::sin(zero.horizontal + a1), s2 = std::sin(zero.vertical + a2);
  // The forward part completes a unit vector; the floor at 0 keeps large angles from taking the
  // root of a negative number.
  Vec3 los{std::sqrt(std::max(0.0f, 1.0f - s1 * s1 - s2 * s2)), s2, s1};
  los = Rotate(los, kAxisX, sight.cant);
  const Vec3 aim = los.x * sight.bore + los.y * sight.up + los.z * sight.right;
  Vec3 c = FrameComponents(u, aim);
  c = Rotate(c, kAxisX, -sight.cant);
  watch.Check({c.y, c.z});  // as in the zero: the clamps below would hide a NaN
  const float h = std::asin(Clamp1(c.z)), w = std::asin(Clamp1(c.y));
  result.reticleH = std::tan(h) / in.reticleScale;
  result.reticleV = std::tan(w) / in.reticleScale;
  result.correctionH = h / -kDegToRad;
  result.correctionV = w / -kDegToRad;
  result.clicks1 = ClicksFor(result.correctionH, a1, in.sights->click1, query.clicks1, watch);
  result.clicks2 = ClicksFor(result.correctionV, a2, in.sights->click2, query.clicks2, watch);
  // t stretches the aim line to the bullet's x, and the offsets run from bullet to aim. With p.x =
  // 100, aim.x = 1 and aim.y = 0.01, a bullet at y = 0.8 has offsetV 0.2.
  const float t = p.x / aim.x;
  result.offsetH = t * aim.z - p.z;
  result.offsetV = t * aim.y - p.y;
  if (watch.Faulted() || !ResultFinite(result)) {
    *message = "Error calculating results!";
    return kFloatingPointFault;
  }
  return kOk;
}

// Moves the clicks into the zero angles. Subtracting here matches ClickAngle's negative sign, so a
// sight reset to click 0 aims where the dialled clicks did. Work is done on a copy, and a fault
// leaves both zero and adjust as they were.
int ComputeSightAdjustment(const SightsData& sights, SightAdjustment& adjust, ZeroAngles& zero) {
  FaultWatch watch;  // atan would hide an infinite argument
  ZeroAngles z = zero;
  z.horizontal =
      z.horizontal - std::atan(watch(static_cast<float>(adjust.clicks1) * std::tan(sights.click1 * kDegToRad)));
  z.vertical = z.vertical - std::atan(watch(static_cast<float>(adjust.clicks2) * std::tan(sights.click2 * kDegToRad)));
  const float h = z.horizontal / -kDegToRad, v = z.vertical / -kDegToRad;
  if (watch.Faulted() || !AllFinite({h, v})) return kFloatingPointFault;
  zero = z;
  adjust.zeroH = h;
  adjust.zeroV = v;
  return kOk;
}

}  // namespace trajex
