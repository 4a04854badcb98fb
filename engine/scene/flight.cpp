/*
 * Works out a target's path as a table of evenly timed samples, then answers queries by time or by
 * distance. SetTrapParameters, then PrepareRollingModel for a rolling target, must fill row.model
 * before ComputeTrapFlight integrates, because FlightAcceleration reads its clay, wind and rolling
 * deceleration there. ComputeTrapFlight repeats Step until Landed, or lets IntegrateGamePath fill
 * the table, and then bisects for the landing moment to set endTime. ClayPositionAtTime picks the
 * sample before a time and bridges the rest with EvaluateFlightModel; FindClayTime and
 * MeasureFlight bisect over it.
 */
#include "flight.h"

#include <cfenv>
#include <cmath>
#include <cstring>
#include <new>

#include "game_path.h"

namespace vk::engine {

namespace {

bool IsRolling(const TrapState& row) { return (row.flags & kRowRolling) != 0; }
bool IsGamePath(const TrapState& row, int segment) { return segment == 0 && (row.flags & kRowGamePath) != 0; }

// Logarithmic wind profile over height above row.T.z. It reaches 1 where ln(h / roughness) equals
// profileNormaliser. A rolling target gets 1 because PrepareRollingModel has already scaled its
// wind.
float WindFactor(const TrapState& row, float z) {
  const ClayModel& m = row.model;
  if (IsRolling(row) || m.roughness == 0.0f) return 1.0f;
  float h = z - row.T.z;
  // At or below the roughness height the logarithm would be zero or negative, which would turn the
  // wind round.
  if (h <= m.roughness) return 0.0f;
  return static_cast<float>(std::log(static_cast<double>(h / m.roughness))) / m.profileNormaliser;
}

// K is the sine of the angle between the motion through the air and the disc's plane, and
// minimumDragAngle is already a sine here. Both branches give dragMinimum at K = s0, where the
// power is 1; K = 1 gives dragTop and K = -1 gives dragBottom. The shapes must not be 1, or the
// last division fails.
float DragCoefficient(const ClayParameters& c, float K) {
  float s0 = c.minimumDragAngle;
  if (K >= s0) {
    float e = static_cast<float>(std::pow(static_cast<double>(c.topCurveShape), (K - s0) / (1 - s0)));
    return c.dragMinimum + (c.dragTop - c.dragMinimum) * (e - 1) / (c.topCurveShape - 1);
  }
  float e = static_cast<float>(std::pow(static_cast<double>(c.bottomCurveShape), (s0 - K) / (s0 + 1)));
  return c.dragMinimum + (c.dragBottom - c.dragMinimum) * (e - 1) / (c.bottomCurveShape - 1);
}

// Four cosine and sine pieces that meet without a jump when a1 < a2 < a3: 0 at -90 degrees,
// liftPeak at a1, 0 at a2, -liftTrough at a3 and 0 again at 90 degrees. Unlike the drag, this
// takes the angle in radians.
float LiftCoefficient(const ClayParameters& c, float alpha) {
  const float halfPi = kPi / 2;
  float a1 = c.liftPeakAngle, a2 = c.liftZeroAngle, a3 = c.liftTroughAngle;
  if (alpha > a3) return c.liftTrough * (Cosf(kPi * (1 + (alpha - a3) / (halfPi - a3))) - 1) / 2;
  if (alpha > a2) return -c.liftTrough * Sinf((alpha - a2) * halfPi / (a3 - a2));
  if (alpha > a1) return c.liftPeak * Cosf((alpha - a1) * halfPi / (a2 - a1));
  return c.liftPeak * (Cosf(kPi * (1 + (alpha + halfPi) / (a1 + halfPi))) + 1) / 2;
}

// Drag deceleration of a falling bird (its game data's mass, area and drag coefficient); none
// without a mass.
float FallDrag(const TrapState& row, float rho, float speed) {
  const GameData& g = row.game;
  return g.fallMass > 0 ? g.fallDrag * g.fallArea * rho * speed * speed / (2 * g.fallMass) : 0.0f;
}

FlightSample Sample(Vec3 p, Vec3 v, float length, float horizontal) {
  return {p.x, p.y, p.z, v.x, v.y, v.z, length, horizontal};
}

FlightSample CatmullRom(const FlightSegment& seg, uint32_t i, float dt) {
  // No sample follows the last one, so it is returned unchanged whatever dt is.
  if (i + 1 >= seg.count) return seg.samples[seg.count - 1];
  // At either end of the table the missing neighbour is replaced by the nearest sample of the
  // pair. The curve still passes through c1 at u = 0 and c2 at u = 1.
  const FlightSample& c0 = seg.samples[i == 0 ? 0 : i - 1];
  const FlightSample& c1 = seg.samples[i];
  const FlightSample& c2 = seg.samples[i + 1];
  const FlightSample& c3 = seg.samples[i + 2 >= seg.count ? i + 1 : i + 2];
  float u = dt / seg.interval, u2 = u * u, u3 = u2 * u;
  FlightSample out;
  const float* a = &c0.x;
  const float* b = &c1.x;
  const float* c = &c2.x;
  const float* d = &c3.x;
  float* o = &out.x;
  for (int k = 0; k < 8; ++k)
    o[k] =
        b[k] +
        ((c[k] - a[k]) * u + (2 * a[k] - 5 * b[k] + 4 * c[k] - d[k]) * u2 + (3 * (b[k] - c[k]) - a[k] + d[k]) * u3) / 2;
  return out;
}

// Takes the acceleration at the start of the step as constant, so the position moves by the mean
// of the old and new velocities. The two distances grow by the length of that straight move.
FlightSample Step(const EngineState& state, const TrapState& row, int segment, const FlightSample& from, float dt) {
  Vec3 p = PositionOf(from), v = VelocityOf(from);
  Vec3 dv = FlightAcceleration(state, row, segment, p, v) * dt;
  Vec3 mid = v + dv * 0.5f;
  return Sample(p + mid * dt, v + dv, from.length + Length(mid) * dt,
                from.horizontal + Sqrtf(mid.x * mid.x + mid.y * mid.y) * dt);
}

// A rolling target has ended once it no longer moves along D; a flying one must be at the ground
// and descending, so a rising launch from ground level does not count. The strict form, used while
// sampling, lets a sample at exactly z = 0 pass; the bisection counts it as landed.
bool Landed(const TrapState& row, const FlightSample& s, bool strict) {
  if (IsRolling(row)) return Dot(VelocityOf(s), row.D) <= 0.0f;
  return (strict ? s.z < 0.0f : s.z <= 0.0f) && s.vz < 0.0f;
}

}  // namespace

uint16_t SetTrapParameters(TrapState& row, const ClayParameters& clay) {
  float values[18];
  static_assert(sizeof values == sizeof(ClayParameters), "eighteen reals");
  std::memcpy(values, &clay, sizeof values);
  for (float v : values)
    if (!std::isfinite(v)) return vk::kInvalidClayPhysicalData;
  // The whole set is checked before the row is written, so a refused clay leaves the old model in
  // place. Shapes above 1 keep the divisions by shape - 1 in DragCoefficient valid.
  if (!(clay.mass > 0 && clay.faceArea > 0 && clay.edgeArea > 0 && clay.dragTop > 0 && clay.dragBottom > 0 &&
        clay.dragMinimum > 0 && clay.topCurveShape > 1 && clay.bottomCurveShape > 1))
    return vk::kInvalidClayPhysicalData;
  ClayParameters& c = row.model.clay;
  c = clay;
  // Angles change sign because a disc leaning back from its motion gives a negative K. This one is
  // kept as a sine to compare with K, so 30 degrees becomes -0.5; the lift angles stay in radians.
  c.minimumDragAngle = Sinf(-clay.minimumDragAngle * kDegree);
  c.liftPeakAngle = -clay.liftPeakAngle * kDegree;
  c.liftZeroAngle = -clay.liftZeroAngle * kDegree;
  c.liftTroughAngle = -clay.liftTroughAngle * kDegree;
  // Starts again from the input wind, since PrepareRollingModel scales wind in place and a second
  // call without this reset would scale it twice.
  row.model.wind = {row.model.windInput[0], row.model.windInput[1], 0};
  return 0;
}

uint16_t PrepareRollingModel(const EngineState& state, TrapState& row) {
  ClayModel& m = row.model;
  const ClayParameters& c = m.clay;
  float g = state.env.physical.gravity, rho = state.env.physical.airDensity;
  float factor = 1.0f;
  // Takes the wind at height 1.5 from the same logarithmic profile as WindFactor, and none when
  // the roughness reaches that height.
  if (m.roughness >= 1.5f) {
    factor = 0.0f;
  } else if (m.roughness != 0.0f) {
    factor = static_cast<float>(std::log(1.5 / m.roughness)) / m.profileNormaliser;
  }
  m.wind = m.wind * factor;
  // The wind's component along U is removed from the vector and, only when positive, adds to the
  // deceleration below.
  float along = Dot(m.wind, row.U);
  m.wind = m.wind - row.U * along;
  Vec3 ground = row.T - row.P;
  float horizontal = Sqrtf(ground.x * ground.x + ground.y * ground.y);
  // Rolling resistance plus the climb from P to T, spread over the distance. With 40 horizontal, a
  // resistance of 0.05 and a drop of 2, the bracket is 2 - 2 = 0, so without wind the target never
  // slows and is refused below.
  float d = (horizontal * c.rollingResistance + row.T.z - row.P.z) * g / row.distance;
  if (along > 0) d += c.dragMinimum * c.edgeArea * rho * along * along / (2 * c.mass);
  m.rollingDeceleration = d;
  if (!(d > 0.0f)) return vk::kRabbitDoesntStop;
  return 0;
}

Vec3 FlightAcceleration(const EngineState& state, const TrapState& row, int segment, Vec3 p, Vec3 v) {
  const ClayModel& m = row.model;
  const ClayParameters& c = m.clay;
  float g = state.env.physical.gravity, rho = state.env.physical.airDensity;
  // Drag and lift depend on the velocity relative to the air, not to the ground.
  Vec3 r = v - m.wind * WindFactor(row, p.z);
  float s = Length(r);
  Vec3 flow = Normalise(r);

  if (IsRolling(row)) {
    float pressure = c.edgeArea * rho * s * s / (2 * c.mass);
    float drag = segment == 1 ? 0.0f : DragCoefficient(c, 0.0f) * pressure;
    float lift = segment == 1 ? 0.0f : LiftCoefficient(c, 0.0f) * pressure;
    if (segment == 1) drag = FallDrag(row, rho, s);
    Vec3 side = Normalise(Cross(flow, kAxisZ));
    // Rolling resistance opposes the motion over the ground, while drag opposes the motion through
    // the air. Gravity is absent because the slope is already part of rollingDeceleration.
    return side * lift - flow * drag - Normalise(v) * m.rollingDeceleration;
  }
  if (segment == 1) {
    return -flow * FallDrag(row, rho, s) - kAxisZ * g;
  }
  // Clamped because rounding can push the product of two unit vectors just past 1, outside the
  // arcsine's domain.
  float K = Clamp1(Dot(flow, m.axis));
  float alpha = Asinf(K);
  float pressure = (Cosf(alpha) * c.edgeArea + std::fabs(K) * c.faceArea) * rho * s * s / (2 * c.mass);
  float drag = DragCoefficient(c, K) * pressure;
  float lift = LiftCoefficient(c, alpha) * pressure;
  Vec3 across;
  // The part of the axis at right angles to the flow gives the lift direction. When the flow runs
  // nearly along the axis that part vanishes and its direction would be rounding noise.
  if (std::fabs(K) < 0.99999f) across = Normalise(Cross(Cross(flow, m.axis), flow));
  return across * lift - flow * drag - kAxisZ * g;
}

FlightSample EvaluateFlightModel(const EngineState& state, const TrapState& row, uint32_t i, int segment, float dt) {
  const FlightSegment& seg = row.segments[segment];
  if (IsGamePath(row, segment)) return CatmullRom(seg, i, dt);
  return Step(state, row, segment, seg.samples[i], dt);
}

uint16_t ComputeTrapFlight(EngineState& state, TrapState& row, uint32_t steps, float azimuth, float elevation,
                           int segment) {
  FlightSegment& seg = row.segments[segment];
  float g = state.env.physical.gravity;
  bool rolling = IsRolling(row);
  bool landed = true;
  uint32_t i = 0;

  if (IsGamePath(row, segment)) {
    uint16_t e = IntegrateGamePath(state, row, azimuth, elevation, &landed);
    state.detailError = e;
    if (e != 0) return e;
    i = seg.count - 1;
  } else {
    Vec3 p, v;
    float duration;
    if (rolling) {
      p = row.P;
      v = row.D * row.launchSpeed;
      duration = row.launchSpeed / row.model.rollingDeceleration;
    } else {
      if (segment == 0) {
        Vec3 D = TurnAbout(row.D, row.U, azimuth);
        Vec3 S = TurnAbout(row.S, row.U, azimuth);
        // Order matters: azimuth turns the frame about U, elevation then turns about the already
        // turned S, and the disc tilt about the final D. The axis must be stored before the first
        // Step, which reads it.
        Vec3 N = TurnAbout(row.U, S, -elevation);
        D = TurnAbout(D, S, -elevation);
        N = TurnAbout(N, D, row.discTilt);
        row.model.axis = N;
        p = row.P;
        v = D * row.launchSpeed;
      } else {
        p = FromArray(row.fall.start);
        v = FromArray(row.fall.startVelocity);
      }
      // Vacuum flight down to the ground gives the time scale of the sampling.
      std::feclearexcept(FE_ALL_EXCEPT);
      // Roots of z + vz * t - g * t * t / 2 = 0. With z = 10, vz = 5 and g = 10 the root is 15,
      // giving -1 and 2, so the duration is 2. Flags are cleared first so that earlier arithmetic
      // is not taken for a fault; a negative radicand raises FE_INVALID.
      volatile double radicand = static_cast<double>(v.z) * v.z + 2.0 * g * p.z;
      volatile double root = std::sqrt(radicand);
      double t1 = (v.z - root) / g, t2 = (v.z + root) / g;
      bool fault =
          std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID) != 0 || !std::isfinite(t1) || !std::isfinite(t2);
      if (fault || (t1 <= 0 && t2 <= 0)) return vk::kFlightPathIsImpossible;
      // Of two positive times the one with the lower vertical speed wins, which is the descending
      // crossing.
      duration = static_cast<float>((t2 > 0 && (t1 <= 0 || v.z - g * t1 > v.z - g * t2)) ? t2 : t1);
    }
    if (!std::isfinite(duration) || !(duration > 0)) return vk::kFlightPathIsImpossible;

    // A step count of 0 on a later call keeps the existing interval, even if the new duration
    // differs. The duration only sets the spacing, 4 seconds over 200 steps giving 0.02; the loop
    // runs until landing, however many samples that takes.
    if (seg.steps == 0) {
      seg.steps = steps != 0 ? steps : kDefaultFlightSteps;
      seg.interval = duration / static_cast<float>(seg.steps);
    } else if (steps != 0) {
      seg.steps = steps;
      seg.interval = duration / static_cast<float>(seg.steps);
    }
    try {
      if (seg.samples.empty()) seg.samples.resize(kInitialSampleCapacity);
    } catch (const std::bad_alloc&) {
      return vk::kInsufficientMemory;
    }
    if (rolling) p = p + row.U * row.model.clay.rollingHeight;
    seg.samples[0] = Sample(p, v, 0, 0);
    seg.count = 1;

    uint32_t atLaunchSpeed = 0;
    for (i = 1;; ++i) {
      if (i >= seg.samples.size()) {
        // Tested only when the table is full, this stops a flight that never lands. For 200 steps
        // the limit is 25600 samples.
        if (static_cast<uint64_t>(i) > static_cast<uint64_t>(seg.steps) * 128) return vk::kFlightPathIsImpossible;
        try {
          seg.samples.resize(i + 200);
        } catch (const std::bad_alloc&) {
          state.detailError = 120;
          return vk::kInsufficientMemory;
        }
      }
      seg.samples[i] = Step(state, row, segment, seg.samples[i - 1], seg.interval);
      seg.count = i + 1;
      const FlightSample& s = seg.samples[i];
      if (Landed(row, s, true)) break;
      if (rolling) {
        // Counts consecutive samples that have not slowed below launch speed; one slower sample
        // resets it.
        atLaunchSpeed = Dot(VelocityOf(s), row.D) >= row.launchSpeed - 1e-5f ? atLaunchSpeed + 1 : 0;
        if (atLaunchSpeed > 100) return vk::kRabbitDoesntStop;
      }
    }
  }

  seg.count = i + 1;
  if (landed && seg.count >= 2) {
    // The last sample is the first one past landing, so the moment lies between it and the one
    // before. An interval of 0.02 takes 8 halvings to fall below 1e-4.
    const float base = static_cast<float>(seg.count - 2) * seg.interval;
    float lo = base;
    float hi = static_cast<float>(seg.count - 1) * seg.interval;
    FlightSample last{};
    for (int n = 0; n < 100 && hi - lo >= 1e-4f; ++n) {
      float mid = (lo + hi) / 2;
      // Every evaluation steps from the same sample, by the time since it.
      last = EvaluateFlightModel(state, row, seg.count - 2, segment, mid - base);
      if (Landed(row, last, false))
        hi = mid;
      else
        lo = mid;
    }
    // The lower bound is the latest time found not yet landed, so queries clamped to endTime stop
    // just short of the ground.
    seg.endTime = lo;
    if (segment == 1) {
      if (std::fabs(last.z) < 1e-4f) last.z = 0;
      ToArray(PositionOf(last), row.fall.landing);
      ToArray(VelocityOf(last), row.fall.landingVelocity);
      row.fall.landingTime = lo;
    }
  } else if (!IsGamePath(row, segment)) {
    seg.endTime = static_cast<float>(seg.count - 1) * seg.interval;
  }  // a game path that did not land ends at its last point's time, which the integrator set
  return 0;
}

uint16_t ClayPositionAtTime(const EngineState& state, const TrapState& row, float t, int segment, ClayPosition* out) {
  // Written as a negated comparison so that NaN is refused along with negative times.
  if (!(t >= 0.0f)) return vk::kInvalidTimeValue;
  const FlightSegment& seg = row.segments[segment];
  bool point = (row.flags & kRowPoint) != 0;
  float end = point ? static_cast<float>(state.setup.MaxStationaryTime) : seg.endTime;
  out->ended = t >= end;
  if (out->ended) t = end;
  if (point) {
    out->position = row.P;
    out->velocity = {};
    out->length = out->horizontal = 0;
    return 0;
  }
  if (seg.count == 0) return vk::kUnlaunchedTrap;
  uint32_t i = seg.count - 1;
  if (seg.interval > 0) {
    float steps = t / seg.interval;
    // Compared as floats before the cast, so a time beyond the table selects the last sample. With
    // an interval of 0.02, t = 0.05 gives sample 2 and dt = 0.01.
    if (steps < static_cast<float>(seg.count - 1)) i = static_cast<uint32_t>(steps);
  }
  float dt = t - static_cast<float>(i) * seg.interval;
  FlightSample s = dt == 0.0f ? seg.samples[i] : EvaluateFlightModel(state, row, i, segment, dt);
  out->position = PositionOf(s);
  out->velocity = VelocityOf(s);
  out->length = s.length;
  out->horizontal = s.horizontal;
  return 0;
}

// Bisection that relies on the distance not shrinking with time. A length beyond the whole path is
// not an error: the search closes in on endTime and returns the position there.
uint16_t FindClayTime(const EngineState& state, const TrapState& row, float length, bool horizontal, int segment,
                      float* time, Vec3* position) {
  if (!(length >= 0.0f)) return vk::kInvalidDistanceValue;
  float lo = 0, hi = length == 0.0f ? 0.0f : row.segments[segment].endTime;
  float mid = 0;
  ClayPosition at;
  for (int n = 0; n < 100; ++n) {
    mid = (lo + hi) / 2;
    if (uint16_t e = ClayPositionAtTime(state, row, mid, segment, &at)) return e;
    if ((horizontal ? at.horizontal : at.length) >= length)
      hi = mid;
    else
      lo = mid;
    if (hi - lo < 1e-4f) break;
  }
  if (time != nullptr) *time = mid;
  if (position != nullptr) *position = at.position;
  return 0;
}

float MeasureFlight(const EngineState& state, const TrapState& row) {
  const FlightSegment& seg = row.segments[0];
  // The upper bound may lie past endTime; ClayPositionAtTime clamps it. If the measuring distance
  // is never reached, the result is the height at the end of the flight, and a failed query gives
  // 0.
  float lo = 0, hi = seg.count > 0 ? static_cast<float>(seg.count - 1) * seg.interval : 0.0f;
  ClayPosition at;
  for (int n = 0; n < 100; ++n) {
    float mid = (lo + hi) / 2;
    if (ClayPositionAtTime(state, row, mid, 0, &at) != 0) return 0;
    Vec3 d = at.position - row.P;
    if (Sqrtf(d.x * d.x + d.y * d.y) >= row.measuringDistance)
      hi = mid;
    else
      lo = mid;
    if (hi - lo < 1e-4f) break;
  }
  return at.position.z;
}

}  // namespace vk::engine
