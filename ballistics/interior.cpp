/*
 * Computes what happens between ignition and the muzzle. CheckCase and CheckBulletInCase validate
 * the records, SeatingOf and ComputeMassDistribution derive geometry from them, and ComputeCoppock
 * answers with closed formulas. BurnSimulation integrates instead: Run turns the records into
 * constants, Simulate repeats Step until the bullet has covered its travel, and Derive supplies
 * pressure and rates for each trial state. The states stay in history_, from which Resample
 * interpolates evenly spaced samples, so a successful Run has to come first. ComputeCoppock and
 * Simulate hand out their results only on success.
 */
#include "ballistics/interior.h"
#include "angles.h"

#include "ballistics/fault_watch.h"
#include "ballistics/step_error.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace trajex {

namespace {

constexpr double kPiD = 3.14159265358979323846;

struct AccuracySet {
  float stepTolerance;
  float largestStep;      // s
  float muzzleTolerance;  // m
};
// Indexed by the accuracy argument, which Run limits to 0 to 2. The last row has the tightest
// tolerances, yet its largest step is twice that of the middle row.
constexpr AccuracySet kAccuracy[3] = {
    {0.001f, 0.0001f, 0.005f},
    {0.0001f, 0.00005f, 0.005f},
    {0.00000001f, 0.0001f, 0.0001f},
};
constexpr float kSmallestBurnStep = 0.00000001f;
constexpr float kLongestBurn = 0.02f;                  // s
constexpr float kPeakPressureResolution = 3447.3787f;  // Pa (half a psi)
// More states than this means the steps collapsed; the run ends as still in the barrel.
constexpr size_t kMostBurnStates = 400000;

// Per material: volume, axial inertia and first moment per unit density.
struct MaterialVolume {
  double volume = 0, inertia = 0, moment = 0;
  void Ring(double ro, double ri, double x, double dx) {
    const double v = kPiD * (ro * ro - ri * ri) * dx;
    volume += v;
    inertia += v * (ri * ri + ro * ro) / 2.0;
    moment += v * (x + dx / 2.0);
  }
  // Cone with its base (radius r) at x and its apex at x + |h|; a negative h takes it away.
  void Cone(double r, double x, double h) {
    const double v = kPiD * r * r * h / 3.0;
    volume += v;
    inertia += v * 0.3 * r * r;
    // The centroid lies a quarter of the height from the base. The fabs keeps it on the apex side
    // when h is negative, while the negative v takes the moment away.
    moment += v * (x + std::fabs(h) / 4.0);
  }
  // Solid of revolution narrowing linearly from r0 at x0 to r1 at x1.
  void Frustum(double x0, double r0, double x1, double r1) {
    // A cone carried on to its apex, less the cone beyond x1. From radius 1 to 0.75 over length 1
    // the full cone is 4 long and the removed one 3, so the volume is pi/3 x (4 - 0.5625 x 3) =
    // pi/3 x 2.3125.
    const double len = x1 - x0;
    if (len <= 0 || r0 <= 0) return;
    // Nearly equal radii would push the apex towards infinity, so the piece counts as a cylinder.
    if (r0 - r1 < 1e-12) {
      Ring(r0, 0, x0, len);
      return;
    }
    const double h = len * r0 / (r0 - r1);
    Cone(r0, x0, h);
    if (r1 > 0) Cone(r1, x1, -(h - len));
  }
};

}  // namespace

// Normalises the record in place before judging it: a point without a diameter loses its distance,
// and a lone second point moves into the first place, so later code finds point 1 set whenever
// there is a point at all. Case type 5 also has its head profile rescaled into the working table,
// which the other types leave alone.
int CheckCase(CaseData& c, CasePoint (&working)[10], bool& firstChanged) {
  firstChanged = false;
  if (c.point1Diameter == 0.0f) c.point1Distance = 0.0f;
  if (c.point2Diameter == 0.0f) c.point2Distance = 0.0f;
  if (c.point1Distance == 0.0f) {
    c.point1Distance = c.point2Distance;
    c.point1Diameter = c.point2Diameter;
    c.point2Distance = 0.0f;
  }
  // Written as negated comparisons so that a NaN, for which each comparison is false, is rejected
  // too.
  if (!(c.caseLength >= 0.01f) || !(c.overallLength > c.caseLength)) return kCaseLengthInvalid;
  if (!(c.headDiameter >= 0.006f) || !(c.neckDiameter >= 0.006f)) return kHeadOrNeckTooSmall;
  if (c.point1Distance != 0.0f &&
      (!(c.point1Distance >= 0.01f) || !(c.point1Distance < c.caseLength) || !(c.point1Diameter > 0.0f)))
    return kCaseProfileInvalid;
  if (c.point2Distance != 0.0f &&
      (!(c.point2Distance >= c.point1Distance) || !(c.point2Distance < c.caseLength) || !(c.point2Diameter > 0.0f)))
    return kCaseProfileInvalid;
  if (c.caseType < 0 || c.caseType > 5) return kCaseTypeInvalid;
  if (c.caseType != 5) return kOk;

  const float oldFirst = working[0].diameter;
  CasePoint t[10];
  std::copy(c.headProfile, c.headProfile + 10, t);
  if (t[0].x != 0.0f) return kNoViewOrBadCaseTable;
  int end = 0;
  while (end < 10 && !(t[end].x < 0.0f)) ++end;
  // The first x was checked to be 0, so end is at least 1 and this index is valid.
  const float b = t[end - 1].diameter;
  // The scale is the root of the last value: it must be a positive number.
  if (!(b > 0.0f) || !std::isfinite(b)) return kNoViewOrBadCaseTable;
  const float s = std::sqrt(b);
  for (int i = 0; i < end; ++i) {
    // Positions and diameters become offsets in units of the root of the last diameter. With b =
    // 0.01 the root is 0.1, and a point at 0.002 with diameter 0.009 turns into (0.02, -0.01); the
    // last point's diameter becomes 0.
    t[i] = {t[i].x / s, (t[i].diameter - b) / s};
    if (i > 0 && !(t[i].x >= t[i - 1].x)) return kNoViewOrBadCaseTable;
  }
  if (end < 10) {
    if (t[end].diameter != 0.0f) return kNoViewOrBadCaseTable;
    // Whatever the record holds after its end mark is replaced by the mark, so stale entries do
    // not reach the working table.
    for (int i = end + 1; i < 10; ++i) t[i] = t[end];
  }
  std::copy(t, t + 10, working);
  firstChanged = working[0].diameter != oldFirst;
  return kOk;
}

// The depth is the part of the bullet inside the case: 0.051 + 0.031 - 0.071 = 0.011 m. The volume
// below assumes that the boattail lies wholly within that depth, which CheckBulletInCase verifies
// afterwards.
Seating SeatingOf(const BulletData& b, const CaseData& c) {
  Seating s;
  const float D = b.diameter, DB = b.baseDiameter, LBT = b.boattailLength;
  s.depth = c.caseLength + b.length - c.overallLength;
  s.area = kPiF * D * D / 4.0f;
  s.bulletVolume = s.area * (s.depth - LBT);
  if (LBT != 0.0f) {
    // Height of the cone the boattail would form if carried on to a point. With D = 8, DB = 7 and
    // LBT = 4 it is 32, and the cone removed is 28 high.
    const float H = D / ((D - DB) / LBT);
    s.bulletVolume = s.bulletVolume + kPiF * D * D * H / 12.0f - kPiF * DB * DB * (H - LBT) / 12.0f;
  }
  return s;
}

int CheckBulletInCase(const BulletData& b, const CaseData& c, const Seating& s) {
  if (!(s.depth > b.boattailLength)) return kBoattailAtCaseMouth;
  // A nose longer than the part standing out of the case would put the ogive inside the mouth.
  if (b.noseLength > c.overallLength - c.caseLength || !(c.capacity > s.bulletVolume)) return kBulletInsideCase;
  return kOk;
}

// Sums the bullet from tip to base as thin discs and cones, with core and jacket kept apart. The
// jacket's density is given; the core's is solved from the total mass, so the result weighs
// exactly what the record says.
MassDistribution ComputeMassDistribution(const BulletData& b) {
  // Geometry in double: a secant ogive of a large radius loses its shape in single precision.
  const double D = b.diameter, L = b.length, LN = b.noseLength, LBT = b.boattailLength;
  const double rb = D / 2.0, rm = b.meplatDiameter / 2.0, rbase = b.baseDiameter / 2.0;
  const double t = b.jacketThickness;
  // The jacket covers from xj to the base (x from the tip).
  double xj = L;
  // The jacket reaches at least its own thickness up from the base. Without a jacket xj stays at L
  // and everything falls to the core.
  if (b.jacketExtent > 0 && t > 0) xj = std::max(0.0, L - std::max<double>(b.jacketExtent, t));
  MaterialVolume core, jacket;

  auto slice = [&](double x, double dx, double r) {
    if (dx <= 0) return;
    if (x + dx <= xj) {
      core.Ring(r, 0, x, dx);
      return;
    }
    // A slice across the jacket's start is cut there: the front part is all core, the rest is
    // handled as jacketed.
    if (x < xj) {
      core.Ring(r, 0, x, xj - x);
      dx -= xj - x;
      x = xj;
    }
    const double inner = std::max(0.0, r - t);
    jacket.Ring(r, inner, x, dx);
    core.Ring(inner, 0, x, dx);
  };

  // Nose: the ogive arc of the bullet's radius through the meplat edge and the shank.
  const double R = b.ogiveRadius;
  const double dxc = LN, dyc = rb - rm, chord = std::sqrt(dxc * dxc + dyc * dyc);
  // Distance from the chord's midpoint to the arc's centre. A radius shorter than half the chord
  // cannot span it, and the clamp then puts the centre on the chord instead of taking the root of
  // a negative number.
  const double off = std::sqrt(std::max(0.0, R * R - chord * chord / 4.0));
  const double cx = dxc / 2.0 + off * dyc / chord, cy = (rm + rb) / 2.0 - off * dxc / chord;
  const int slices = 200;
  const double dx = LN / slices;
  for (int i = 0; i < slices; ++i) {
    const double xm = (i + 0.5) * dx;
    double r = cy + std::sqrt(std::max(0.0, R * R - (xm - cx) * (xm - cx)));
    r = std::min(rb, std::max(rm, r));
    slice(i * dx, dx, r);
  }
  // Shank.
  slice(LN, L - LBT - LN, rb);
  // Boattail, split where the jacket starts.
  if (LBT > 0) {
    const double x0 = L - LBT;
    auto radius = [&](double x) { return rb + (rbase - rb) * (x - x0) / LBT; };
    auto part = [&](double a, double e, bool jacketed) {
      if (e <= a) return;
      const double ra = radius(a), re = radius(e);
      if (!jacketed) {
        core.Frustum(a, ra, e, re);
        return;
      }
      const double ca = std::max(0.0, ra - t), ce = std::max(0.0, re - t);
      jacket.Frustum(a, ra, e, re);
      // The jacket is a shell: the outer frustum less the hollow, and the hollow is then filled
      // with core.
      MaterialVolume inner;
      inner.Frustum(a, ca, e, ce);
      jacket.volume -= inner.volume;
      jacket.inertia -= inner.inertia;
      jacket.moment -= inner.moment;
      core.Frustum(a, ca, e, ce);
    };
    const double split = std::min(L, std::max(x0, xj));
    part(x0, split, false);
    part(split, L, true);
  }

  const double rhoJ = b.jacketDensity;
  const double rhoC = (b.mass - rhoJ * jacket.volume) / core.volume;
  MassDistribution m;
  m.volume = static_cast<float>(core.volume + jacket.volume);
  // Dividing by D expresses the distance from the tip in calibres.
  m.centreOfGravity =
      static_cast<float>((rhoC * core.moment + rhoJ * jacket.moment) / (rhoC * core.volume + rhoJ * jacket.volume) / D);
  m.axialInertia = static_cast<float>(rhoC * core.inertia + rhoJ * jacket.inertia);
  return m;
}

// Works in inches, pounds and feet inside and converts at both ends, so a new input needs its
// factor here and a new result its factor back. The formulas run in sequence, each using values
// found above it.
int ComputeCoppock(const CoppockData& in, const BulletData& bullet, const RifleData& rifle, CoppockResult& out) {
  // Every quantity is watched: later steps would hide some faults (x / inf is 0, pow(1, NaN) is 1).
  FaultWatch watch;
  const float e = 2.71828175f;
  const float d = watch(bullet.diameter * 39.370079f);
  const float C = watch(in.charge * 2.20461988f);
  const float Dw = watch(in.web * 39.370079f);
  const float Fo = watch(in.force * 0.45359239f / 1.35581803f);
  const float beta = watch(in.rateConstant / 1000.0f);
  const float u = watch(in.seatingLength * 39.370079f);
  const float lg = watch(in.grainLength * 39.370079f);
  const float T0 = watch(in.flameTemperature);
  const float eta = watch(in.covolume * 61023.7383f / 2.20461988f);
  const float hl = watch(in.heatLoss);
  const float Wm = watch((1.0f + in.massAllowance / 100.0f) * bullet.mass * 2.20461988f);
  const float A = watch(kPiF * d * d / 4.0f);

  const float G2 = watch((1.0f + C / (2.0f * Wm)) / (1.0f + C / (3.0f * Wm)));
  const float W1 = watch(C / 3.0f + Wm);
  const float Vc = watch(in.chamberVolume * 61023.7383f);
  const float V0 = watch(Vc - A * u);
  const float Lb = watch(rifle.barrelLength * 39.370079f + u);

  const float H =
      watch(std::pow(d, 1.5f) * (0.397f * hl) * (V0 / A + Lb) * (T0 - 300.0f) /
            (std::pow(d * d / C, 0.86f) * 0.38f * std::sqrt(d) + 1.7f) / ((W1 / 32.174f) * 2548.0f * 2548.0f * 0.5f));
  const float g = watch((H + 1.0f) * (in.gamma - 1.0f) + 1.0f);
  const float g1 = watch(g - 1.0f);

  const float l0 = watch((V0 - C / 0.0585262142f) / A);
  const float Af = watch(l0 * A);
  const float theta = watch(Dw / lg);
  const float theta1 = watch(theta + 1.0f);
  // 17.0863606 is the reciprocal of the 0.0585262142 used for l0, so the two must change together.
  const float Bc = watch((eta - 17.0863606f) * C / Af);

  const float M = watch(A * A * Dw * Dw / (beta * beta * Fo * C * G2 * G2 * W1 / 32.174f));
  const float Q = watch(theta + M * g1 / 2.0f);
  const float R = watch(1.0f - M * g1 / 2.0f);
  const float r = watch(theta / M);
  const float P0 = watch(12.0f * C * Fo * G2);

  const float K =
      watch(((3.0f * g + 1.0f + 2.0f * r) * r + (e + g - 2.0f) * g) / ((0.5f * (g + 1.0f) + r) * (g + 2.0f * r)));
  const float Pm = watch(P0 / ((((2.0f * g + e - 2.0f) * M + 4.0f * theta) / (theta1 * theta1) - K * Bc) * Af));
  // Filled in a copy, so a fault leaves the caller's result untouched.
  CoppockResult res = out;
  res.peakPressure = Pm * 6894.75684f;

  const float N = watch((M + 2.0f * Q) * (Q + M));
  const float Lb4 = watch(1.0f - Bc * g * M * theta1 * theta1 / N);
  const float Ma = watch(g * M * theta1);
  const float Mc = watch(2.0f * theta * (Q + M));
  const float m = watch(M / Q);

  const float xb = watch(std::pow(theta1 / R, m) * l0 * Lb4 + (Ma - Mc) * Bc * l0 * R / N - (1.0f - Bc) * l0);
  res.burntTravel = xb * 0.0254f;

  const float fm = watch(1.0f - theta1 / ((g / (Bc * Af * Pm / P0 + 1.0f) - g + 1.0f) * M + 2.0f * Q));
  res.webAtPeak = fm;

  const float F = watch(fm * Q + R);
  // With fm = 0 this expression turns into the one for xb: the pressure then peaks just as the
  // charge burns out. A change to one formula has to keep that agreement.
  const float xm = watch(std::pow(theta1 / F, m) * l0 * Lb4 + (Ma - (1.0f - fm) * Mc) * F * Bc * l0 / N -
                         (1.0f - (fm * theta + 1.0f) * (1.0f - fm) * Bc) * l0);
  res.peakTravel = xm * 0.0254f;

  // Expansion ratio from burnout to the muzzle. If both coincide, q is 1, Y is 0 and the velocity
  // below is that at burnout.
  const float q = watch((Lb + (1.0f - Bc) * l0) / ((1.0f - Bc) * l0 + xb));
  const float Y = watch(2.0f * (1.0f - std::pow(q, 1.0f - g)) / g1);
  const float v = watch(std::sqrt((Y * R + M) * Fo * C * 32.174f / W1));
  res.muzzleVelocity = v * 0.3048f;
  res.characteristicVelocity = 0.3048f * A * Dw / ((C / 2.0f + Wm) * beta / 32.174f);

  if (watch.Faulted() || !AllFinite({res.muzzleVelocity, res.burntTravel, res.characteristicVelocity, res.peakPressure,
                                     res.webAtPeak, res.peakTravel}))
    return kFloatingPointFault;
  out = res;
  return kOk;
}

// ---- Burn simulation ------------------------------------------------------------------------

void BurnSimulation::Derive(BurnState& s) const {
  const Constants& k = k_;
  const float z = std::min(s.z, 1.0f);
  // The travel is split because the bullet first clears the seating depth, at the bullet's own
  // cross-section, and only the rest counts with the bore area.
  const float a = std::min(s.x, k.seat), b = s.x - a;
  s.volume = k.freeVolume + k.area * a + k.boreArea * b + z / k.kr;
  const float den = s.volume / k.kc - z / k.keta;
  float p = 0.0f;
  // Energy balance: the gas released by z, less what the motion of bullet and a third of the
  // charge has taken, over the volume left after the covolume.
  if (den != 0.0f) p = (z - s.v * s.v / k.kv) / den;
  if (p < 0.0f) {
    p = 0.0f;
    negativePressure_ = true;
  }
  // The air enclosed at the start adds its share, 100000 Pa at the initial volume and less as that
  // grows. It also starts the burning: at z = 0 the gas term is 0, and dzdt is proportional to p.
  p = p + k.air / s.volume;
  s.pressure = p;
  s.acceleration = s.code != kBulletStanding ? k.ka * p : 0.0f;
  if (z >= 1.0f) {
    s.dzdt = 0.0f;
  } else {
    // k1 is chosen so that both branches give the same value at zb; otherwise the burning rate
    // would jump there.
    const float phi = z <= k.zb ? std::sqrt(1.0f + k.a * z) : k.k1 * std::sqrt(1.0f - z);
    s.dzdt = phi * p / k.vivacityTerm;
  }
}

// One fourth-order Runge-Kutta step. With next given, the error is estimated, h may be shortened
// and comes back as the step really taken, and next receives a proposal for the following one.
// With next null the step is exactly h, as the searches for peak and muzzle need.
BurnState BurnSimulation::Step(const BurnState& s, float& h, float* next, int accuracy) {
  const AccuracySet& set = kAccuracy[accuracy];
  struct K {
    float z, v, x;
  };
  const K k1{s.dzdt, s.acceleration, s.v};
  auto stage = [&](const K& k, float dt, bool thirdOrder) {
    BurnState t = s;
    t.z = s.z + dt * k.z;
    if (thirdOrder && t.z < 0.0f) t.z = 1.0f;
    t.v = s.v + dt * k.v;
    t.x = s.x + dt * k.x;
    Derive(t);
    return K{t.dzdt, t.acceleration, t.v};
  };
  const bool moving = s.code != kBulletStanding;
  K inc{};
  for (int reductions = 0;;) {
    const K k2 = stage(k1, h / 2.0f, false);
    const K k3 = stage(k2, h / 2.0f, false);
    const K k4 = stage(k3, h, false);
    inc = {(k1.z + 2.0f * k2.z + 2.0f * k3.z + k4.z) / 6.0f, (k1.v + 2.0f * k2.v + 2.0f * k3.v + k4.v) / 6.0f,
           (k1.x + 2.0f * k2.x + 2.0f * k3.x + k4.x) / 6.0f};
    if (!next) break;
    // A third-order result from the same k1 and k2 plus one more stage; its distance from the
    // fourth-order result serves as the error estimate.
    const K k3b = stage(K{2.0f * k2.z - k1.z, 2.0f * k2.v - k1.v, 2.0f * k2.x - k1.x}, h, true);
    const K third{(k1.z + 4.0f * k2.z + k3b.z) / 6.0f, (k1.v + 4.0f * k2.v + k3b.v) / 6.0f,
                  (k1.x + 4.0f * k2.x + k3b.x) / 6.0f};
    float worst = StepErrorRatio(third.z, inc.z);
    // Before the bullet moves, v and x are held at 0, so z alone is judged.
    if (moving) worst = std::max({worst, StepErrorRatio(third.v, inc.v), StepErrorRatio(third.x, inc.x)});
    const float err = worst / set.stepTolerance;
    if (err < 1.0f) {
      // An error of 0.0016 of the tolerance gives 0.9 x 5 = 4.5 times the step. The growth is
      // limited to five times and by the largest step.
      const float factor = err < 0.00001f ? 5.0f : std::min(5.0f, 0.9f * std::pow(err, -0.25f));
      *next = std::min(factor * h, set.largestStep);
      break;
    }
    // After three reductions, at the smallest step or with a NaN error the step is taken as it
    // stands, so the loop ends.
    if (reductions == 3 || h <= kSmallestBurnStep || !(err == err)) {
      *next = h;
      break;
    }
    // An error 8 times too large gives 0.9 / 2 = 0.45 of the step; one reduction does not go below
    // a tenth, nor under the smallest step.
    h = std::max(kSmallestBurnStep, std::max(0.1f, 0.9f * std::pow(err, -1.0f / 3.0f)) * h);
    ++reductions;
  }
  BurnState n = s;
  n.z = s.z + h * inc.z;
  if (moving) {
    n.v = s.v + h * inc.v;
    n.x = s.x + h * inc.x;
  } else {
    n.v = 0.0f;
    n.x = 0.0f;
    // The bullet is released by the pressure at the start of the step and still stands at its end;
    // the Derive below then gives it its first acceleration.
    if (s.pressure >= k_.shotStart) ++n.code;
  }
  // The rate falls to 0 as z nears 1, so a step may end just short of it or beyond; both count as
  // burnt out.
  if (n.z > 0.99999f) n.z = 1.0f;
  n.t = s.t + h;
  Derive(n);
  return n;
}

int BurnSimulation::Run(const BurnInputs& in, float charge, int accuracy, BurnResult& out) {
  const BulletData& b = *in.bullet;
  const CaseData& c = *in.cartridge;
  const RifleData& r = *in.rifle;
  const PowderData& p = *in.powder;
  const Seating seat = SeatingOf(b, c);
  Constants& k = k_;
  const float C = charge, E = p.force, eta = p.covolume, rhoS = p.solidDensity;
  // The allowance makes the bullet heavier for the motion only; muzzle energy uses the plain mass
  // kept in mass_.
  const float W = (1.0f + r.massAllowance / 100.0f) * b.mass;
  const float f = (p.gamma - 1.0f) * E;
  k.k1 = std::sqrt((p.zB * p.progressivity + 1.0f) / (1.0f - p.zB));
  k.w = W;
  k.kc = C * f;
  k.keta = f / eta;
  k.vivacityTerm = 100000.0f / p.vivacity;
  k.seat = seat.depth;
  // Travel is counted from the seated base, which stands the seating depth behind the case mouth:
  // 0.6 - 0.051 + 0.011 = 0.56 m.
  k.travel = r.barrelLength + r.extraTravel - c.caseLength + seat.depth;
  k.freeVolume = c.capacity - seat.bulletVolume - C / rhoS;
  k.air = 100000.0f * k.freeVolume;
  k.g3 = 1.0f + C / (3.0f * W);
  // Dividing the mean pressure by g gives the breech pressure and by g3 the base pressure. With
  // C/W = 0.3, g3 is 1.1 and g about 0.957, so a mean of 350 MPa means 366 at the breech and 318
  // at the base.
  k.g = k.g3 / (1.0f + C / (2.0f * W));
  k.kr = rhoS / C;
  k.kv = 2.0f * E / (W / C + 1.0f / 3.0f);
  k.ka = r.boreArea / (k.g * (C / 2.0f + W));
  // The record's pressure is multiplied by g because Step compares it with the mean pressure.
  k.shotStart = k.g * c.shotStartPressure;
  k.area = seat.area;
  k.boreArea = r.boreArea;
  k.a = p.progressivity;
  k.zb = p.zB;
  k.charge = C;
  k.energy = E;
  mass_ = b.mass;
  axialInertia_ = in.axialInertia;
  twist_ = r.twist;
  if (!AllFinite({k.k1,       k.w, k.kc, k.keta,   k.vivacityTerm, k.travel,    k.freeVolume, k.air,
                  k.g3,       k.g, k.kr, k.kv,     k.ka,           k.shotStart, k.area,       k.seat,
                  k.boreArea, k.a, k.zb, k.charge, k.energy,       mass_}))
    return kFloatingPointFault;
  accuracy = std::max(0, std::min(2, accuracy));
  return Simulate(accuracy, out);
}

int BurnSimulation::Simulate(int accuracy, BurnResult& out) {
  const Constants& k = k_;
  history_.clear();
  if (!(k.freeVolume > 0.0f)) return kNoFreeVolume;
  BurnResult res = out;
  BurnState first;
  // Derive sets this flag even for a trial stage that is later discarded, and it stays set until
  // the next simulation, so it has to be cleared before the first call.
  negativePressure_ = false;
  Derive(first);
  try {
    history_.reserve(1000);
    history_.push_back(first);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  float h = 0.000001f, lastStep = h;
  res.allBurntTime = res.allBurntTravel = 0.0f;
  bool started = false, peakFound = false, allBurnt = false;
  BurnState startState, peak, burnt;
  auto faulted = [&](const BurnState& s) {
    return !AllFinite({s.t, s.z, s.x, s.v, s.pressure, s.volume, s.dzdt, s.acceleration});
  };
  for (;;) {
    if (history_.size() >= kMostBurnStates) return kStillInBarrel;
    const BurnState s = history_.back();
    // Step may shorten lastStep; the muzzle search needs the length really taken, not the proposal
    // for the next step.
    lastStep = h;
    float next = h;
    BurnState n = Step(s, lastStep, &next, accuracy);
    h = next;
    if (!started && n.code != kBulletStanding) {
      started = true;
      n.code = kShotStartState;
      startState = n;
    }
    try {
      history_.push_back(n);
    } catch (const std::bad_alloc&) {
      return kOutOfMemory;
    }
    const size_t count = history_.size();
    // The first drop in pressure shows that the peak lies within the last two steps, between the
    // third last state and n.
    if (!peakFound && count >= 3 && n.pressure < history_[count - 2].pressure) {
      peakFound = true;
      BurnState left = history_[count - 3], right = n;
      for (int i = 0; i < 200; ++i) {
        const float span = right.t - left.t;
        if (std::fabs(left.pressure - right.pressure) < kPeakPressureResolution || span < 0.0000001f) break;
        float h1 = span / 3.0f, h2 = 2.0f * span / 3.0f;
        const BurnState a = Step(left, h1, nullptr, accuracy);
        const BurnState b = Step(left, h2, nullptr, accuracy);
        // Ternary search: the third beyond the lower of the two inner points cannot hold the peak
        // and is dropped. Trials start from left, so its state must move along with its time.
        if (b.pressure <= a.pressure)
          right = b;
        else
          left = a;
      }
      peak = left;
    }
    // Tested before the burnout check, so a charge that burns out in this very step is recorded
    // after the muzzle search instead.
    if (n.x >= k.travel) break;
    if (!allBurnt && n.z >= 1.0f) {
      allBurnt = true;
      burnt = n;
      if (count == 2) return kNegativePressure;
      // The charge is gone and the pressure never reached the start pressure, so the bullet would
      // not move.
      if (!started) return kBurntBeforeShotStart;
    }
    if (n.t >= kLongestBurn) return kStillInBarrel;
    if (negativePressure_ || faulted(n)) break;
  }
  if (negativePressure_) return kNegativePressure;
  if (faulted(history_.back())) return kFloatingPointFault;

  // The muzzle: the last step cut back until the bullet stands at the end of its travel.
  const BurnState before = history_[history_.size() - 2];
  // Bisection on the length of the last step: at 0 the bullet is short of the muzzle, at lastStep
  // it has reached or passed it.
  float lo = 0.0f, hi = lastStep;
  BurnState muzzle;
  bool hit = false;
  for (int i = 0; i < 100 && !hit; ++i) {
    float mid = (lo + hi) / 2.0f;
    muzzle = Step(before, mid, nullptr, accuracy);
    if (std::fabs(muzzle.x - k.travel) < kAccuracy[accuracy].muzzleTolerance)
      hit = true;
    else if (muzzle.x < k.travel)
      lo = mid;
    else
      hi = mid;
  }
  if (!hit) return kSearchNotConverged;
  muzzle.code = kMuzzleState;
  // Set exactly, so that sampling by travel ends on the full length and not on a value within the
  // tolerance.
  muzzle.x = k.travel;
  history_.back() = muzzle;
  // The pressure was still rising when the bullet left, so the muzzle holds the highest value.
  if (!peakFound) peak = muzzle;

  const float t0 = startState.t;
  res.shotStartTime = t0;
  res.shotStartBurnt = startState.z;
  res.totalTravel = k.travel;
  res.barrelTime = muzzle.t - t0;
  res.muzzleBasePressure = muzzle.pressure / k.g3;
  res.muzzleBurnt = muzzle.z;
  res.muzzleVelocity = muzzle.v;
  if (allBurnt) {
    res.allBurntTime = burnt.t - t0;
    res.allBurntTravel = burnt.x;
  } else if (muzzle.z >= 1.0f) {
    res.allBurntTravel = k.travel;
    res.allBurntTime = res.barrelTime;
  }
  res.peakTime = peak.t - t0;
  res.peakBurnt = peak.z;
  res.peakTravel = peak.x;
  res.peakMeanPressure = peak.pressure;
  res.peakBreechPressure = peak.pressure / k.g;
  res.peakBasePressure = peak.pressure / k.g3;
  res.muzzleEnergy = mass_ * muzzle.v * muzzle.v / 2.0f;
  const float spin = 2.0f * kPiF * muzzle.v / twist_;
  res.spinEnergy = axialInertia_ * spin * spin / 2.0f;
  res.efficiency = res.muzzleEnergy * 100.0f / (k.energy * k.charge);
  // Kept for Resample, which turns the history's times, counted from ignition, into times from
  // shot start.
  shotStartTime_ = t0;
  barrelTime_ = res.barrelTime;
  if (faulted(muzzle) || faulted(peak) ||
      !AllFinite({res.shotStartTime, res.shotStartBurnt, res.barrelTime, res.muzzleVelocity, res.muzzleBasePressure,
                  res.allBurntTime, res.allBurntTravel, res.peakTime, res.peakMeanPressure, res.peakBreechPressure,
                  res.peakBasePressure, res.muzzleEnergy, res.spinEnergy, res.efficiency}))
    return kFloatingPointFault;
  out = res;
  return kOk;
}

// Walks the history once, writing the samples that fall between each pair of neighbouring states.
// The samples array must have room for req.count entries; written reports how many were filled.
int BurnSimulation::Resample(BurnSampleRequest& req, BurnSample* samples) const {
  const unsigned n = req.count;
  if (n < 2) return kTooFewSamples;
  const bool byTravel = (req.flags & kSampleByTravel) != 0;
  const bool fromIgnition = !byTravel && (req.flags & kSampleFromIgnition) != 0;
  const float span = byTravel ? k_.travel : (fromIgnition ? shotStartTime_ + barrelTime_ : barrelTime_);
  const float least = span / static_cast<float>(n - 1);
  // A smaller, or NaN, step is raised so that the samples reach the muzzle: 1.2 ms and 121 samples
  // give at least 0.01 ms. The value used is returned in the request.
  if (!(req.step >= least)) req.step = least;
  const float step = req.step;
  auto position = [&](const BurnState& s) { return byTravel ? s.x : (fromIgnition ? s.t : s.t - shotStartTime_); };
  unsigned written = 0;
  size_t j = 0;
  // The first state of the walk.
  if (!fromIgnition)
    while (j < history_.size() && history_[j].code == kBulletStanding) ++j;
  bool reachedMuzzle = false;
  for (; j + 1 < history_.size() && written < n; ++j) {
    const BurnState& a = history_[j];
    const BurnState& b = history_[j + 1];
    const float pa = position(a), pb = position(b);
    for (; written < n; ++written) {
      float p = static_cast<float>(written) * step;
      // The last sample may miss the muzzle by a rounding.
      if (b.code == kMuzzleState && p > pb && p - pb <= 1e-5f * std::max(1.0f, std::fabs(pb))) p = pb;
      if (p > pb) break;
      // Two states at the same position would divide by 0; the later one is taken instead.
      const float f = pb > pa ? std::max(0.0f, (p - pa) / (pb - pa)) : 1.0f;
      auto mix = [f](float u, float v) { return u + f * (v - u); };
      BurnSample& out = samples[written];
      float time = mix(a.t, b.t) - shotStartTime_;
      if (!fromIgnition && time < 0.0f) time = 0.0f;
      out.time = time;
      out.burnt = mix(a.z, b.z);
      out.meanPressure = mix(a.pressure, b.pressure);
      out.breechPressure = out.meanPressure / k_.g;
      out.basePressure = out.meanPressure / k_.g3;
      out.freeVolume = mix(a.volume, b.volume);
      out.acceleration = mix(a.acceleration, b.acceleration);
      out.velocity = mix(a.v, b.v);
      out.travel = mix(a.x, b.x);
      // The state code cannot be interpolated, so a sample carries the earlier state's code until
      // it falls on the later state.
      out.state = f >= 1.0f ? b.code : a.code;
      out.reserved = 0;
      if (!AllFinite({out.time, out.burnt, out.meanPressure, out.breechPressure, out.basePressure, out.freeVolume,
                      out.acceleration, out.velocity, out.travel})) {
        req.written = static_cast<uint16_t>(written);
        return kFloatingPointFault;
      }
    }
    if (b.code == kMuzzleState) {
      reachedMuzzle = true;
      break;
    }
  }
  req.written = static_cast<uint16_t>(written);
  // Running out of history is an error only while samples are still wanted; a full array is
  // complete without the muzzle.
  if (!reachedMuzzle && written < n) return kHistoryEndsBeforeMuzzle;
  return kOk;
}

}  // namespace trajex
