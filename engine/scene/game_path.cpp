#include "game_path.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "flight.h"

namespace vk::engine {

namespace {

// A control point as the integration works on it.
struct Point {
  Vec3 placed;
  float tension = 0, bias = 0;
  uint16_t kind = 0;
  float pause = 0;
  double arrival = 0, leaving = 0, speed = 0;
  uint32_t run = 0;        // the run its segment (the one ending here) belongs to
  double runDistance = 0;  // from the run's start to the start of that segment
  float segmentLength = 0;
  float arc[kArcLengthSamples] = {};  // accumulated chord lengths of that segment
};

// The timing from one timed point to the next.
struct Run {
  uint32_t from = 0, to = 0;
  double t0 = 0, vs = 0;
  bool two = false;
  double a = 0;                           // constant acceleration
  double a1 = 0, a2 = 0, vc = 0;          // two accelerations and the cruise between them
  double t1 = 0, t2 = 0, d1 = 0, d2 = 0;  // switch times (absolute) and distances
};

struct Path {
  std::vector<Point> points;
  std::vector<Run> runs;
};

// The tension-bias cubic of segment i (from point i - 1 to point i) at u.
Vec3 SplinePoint(const std::vector<Point>& p, size_t i, float u) {
  u = std::clamp(u, 0.0f, 1.0f);
  const Point& a = p[i - 1];
  const Point& b = p[i];
  const Vec3 before = p[i >= 2 ? i - 2 : i - 1].placed;
  const Vec3 after = p[i + 1 < p.size() ? i + 1 : i].placed;
  const Vec3 p0 = a.placed, p1 = b.placed;
  const float A = (1 + a.bias) * (1 - a.tension), O = (1 - a.bias) * (1 - a.tension);
  const float D = (1 + b.bias) * (1 - b.tension), R = (1 - b.bias) * (1 - b.tension);
  const float u2 = u * u, u3 = u2 * u;
  const Vec3 square = before * (2 * A) + p0 * (2 * (O - A) + D - 6) + p1 * (6 - 2 * O - D + R) - after * R;
  const Vec3 cube = p0 * (A + 4 - O - D) - before * A + p1 * (D + O - R - 4) + after * R;
  const Vec3 linear = p0 * (A - O) - before * A + p1 * O;
  return p0 + (square * u2 + cube * u3 + linear * u) * 0.5f;
}

// The spline parameter at a travelled distance s along a segment: the table interval holding
// s, interpolated with Catmull-Rom weights over the neighbouring sample parameters. The
// parameters are evenly spaced (the ends' neighbours continue the spacing), which those weights
// reproduce exactly: the parameter is linear in s inside the interval.
float ArcParameter(const Point& p, double s) {
  const float* L = p.arc;
  constexpr uint32_t last = kArcLengthSamples - 1;
  if (!(s < L[last])) return 1.0f;
  if (!(s > 0)) return 0.0f;
  uint32_t k = static_cast<uint32_t>(std::upper_bound(L, L + last, static_cast<float>(s)) - L);
  k = k == 0 ? 0 : k - 1;
  const float span = L[k + 1] - L[k];
  const float f = span > 0 ? static_cast<float>((s - L[k]) / span) : 0.0f;
  return (static_cast<float>(k) + std::clamp(f, 0.0f, 1.0f)) / static_cast<float>(last);
}

// Distance from the run's start and speed, tau seconds after the run's start.
void RunAt(const Run& r, double tau, double* s, double* v) {
  tau = std::max(tau, 0.0);
  if (!r.two) {
    *s = r.vs * tau + r.a * tau * tau / 2;
    *v = r.vs + r.a * tau;
    return;
  }
  const double ta = r.t1 - r.t0, tc = r.t2 - r.t1;
  if (tau <= ta) {
    *s = r.vs * tau + r.a1 * tau * tau / 2;
    *v = r.vs + r.a1 * tau;
  } else if (tau <= ta + tc) {
    *s = r.d1 + r.vc * (tau - ta);
    *v = r.vc;
  } else {
    const double t3 = tau - ta - tc;
    *s = r.d2 + r.vc * t3 + r.a2 * t3 * t3 / 2;
    *v = r.vc + r.a2 * t3;
  }
}

// Turns a vector by the header's yaw (plus the launch's azimuth), pitch and roll, as a trap's
// frame is turned: yaw to the right about Z, pitch raising the front, roll about the front.
Vec3 TurnByAngles(Vec3 p, float yaw, float pitch, float roll) {
  Vec3 D = kAxisY, S = kAxisX, U = kAxisZ;
  D = TurnAbout(D, U, yaw);
  S = TurnAbout(S, U, yaw);
  D = TurnAbout(D, S, -pitch);
  U = TurnAbout(U, S, -pitch);
  S = TurnAbout(S, D, -roll);
  U = TurnAbout(U, D, -roll);
  return S * p.x + D * p.y + U * p.z;
}

bool HeaderFinite(const GameFlightHeader& h) {
  if (!Finite({h.lengthScale, h.timeScale})) return false;
  if (h.options & kGamePathMatrix)
    for (float m : h.matrix)
      if (!std::isfinite(m)) return false;
  if ((h.options & kGamePathTurn) && !Finite({h.roll, h.pitch, h.yaw})) return false;
  if ((h.options & (kGamePathStartAtOffset | kGamePathAddOffset)) && !Finite({h.offset[0], h.offset[1], h.offset[2]}))
    return false;
  return true;
}

// The input fields a point's timing reads (the first point's speed only).
bool PointFinite(const GameFlightPoint& p, bool first) {
  if (!Finite({p.position[0], p.position[1], p.position[2], p.tension, p.bias})) return false;
  if (first) return std::isfinite(p.speed);
  if (!std::isfinite(p.pause)) return false;
  switch (p.kind) {
    case kGameTimingAbsolute:
    case kGameTimingRelative:
      return std::isfinite(p.time);
    case kGameTimingSpeed:
      return std::isfinite(p.speed);
    case kGameTimingAcceleration:
      return std::isfinite(p.acceleration);
    case kGameTimingAbsoluteTwo:
    case kGameTimingRelativeTwo:
      return Finite({p.time, p.speed, p.acceleration, p.secondAcceleration});
    default:
      return true;
  }
}

// Placement steps 1 to 6.
void Place(const GameFlightHeader& h, const GameFlightPoint* in, std::vector<Point>& p, float azimuth,
           float elevation) {
  const Vec3 origin = FromArray(in[0].position);
  for (Point& q : p) q.placed = q.placed - origin;
  if (h.options & kGamePathMatrix) {
    const float* m = h.matrix;
    for (Point& q : p) {
      const Vec3 v = q.placed;
      q.placed = {v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12], v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13],
                  v.x * m[2] + v.y * m[6] + v.z * m[10] + m[14]};
    }
  }
  if (h.lengthScale != 0 && h.lengthScale != 1)
    for (Point& q : p) q.placed = q.placed * h.lengthScale;
  if (h.options & kGamePathTurn) {
    const float yaw = h.yaw * kDegree + azimuth, pitch = h.pitch * kDegree, roll = h.roll * kDegree;
    for (Point& q : p) q.placed = TurnByAngles(q.placed, yaw, pitch, roll);
  } else if (azimuth != 0) {
    for (Point& q : p) q.placed = TurnAbout(q.placed, kAxisZ, azimuth);
  }
  if (elevation != 0) {
    // The start direction raised by the elevation. A start that is exactly horizontal keeps
    // its elevation (the rotation is made only when the direction climbs or falls); a vertical
    // start has no horizontal axis to turn about and is left as it is too.
    const Vec3 d = Normalise(SplinePoint(p, 1, 0.001f) - p[0].placed);
    const Vec3 across = Cross(d, kAxisZ);
    if (std::fabs(d.z) > 1e-5f && Length(across) >= 1e-5f) {
      const Vec3 axis = Normalise(across);
      for (Point& q : p) q.placed = TurnAbout(q.placed, axis, -elevation);
    }
  }
  Vec3 start = origin;
  if (h.options & kGamePathStartAtOffset)
    start = FromArray(h.offset);
  else if (h.options & kGamePathAddOffset)
    start = start + FromArray(h.offset);
  for (Point& q : p) q.placed = q.placed + start;
}

// The two-acceleration run: accelerate from vs with a1, cruise, change speed with a2, covering L
// in T and arriving with ve. 0 or kGamePathNoTwoAccelerationRun.
uint16_t SolveTwoAccelerations(Run& r, double L, double T, double ve) {
  double a1 = r.a1, a2 = r.a2, factor = 1.01;
  const double vs = r.vs;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const double B = ve / a2 - vs / a1 - T;
    const double C = vs * vs / (2 * a1) - ve * ve / (2 * a2) + L;
    const double D = B * B - 4 * (1 / (2 * a1) - 1 / (2 * a2)) * C;
    if (D >= 0 && std::fabs(std::sqrt(D) - B) > 1e-5) {
      const double vc = 2 * C / (std::sqrt(D) - B);
      const double ta = (vc - vs) / a1, te = (ve - vc) / a2;
      if (ta < 0 || te < 0) {
        if (ta < 0) a1 = -a1;
        if (te < 0) a2 = -a2;
        continue;
      }
      const double tc = T - ta - te;
      const double d1 = (vc * vc - vs * vs) / (2 * a1), d3 = (ve * ve - vc * vc) / (2 * a2);
      if (d1 >= 0 && d3 >= 0 && vc * tc >= 0) {
        r.a1 = a1;
        r.a2 = a2;
        r.vc = vc;
        r.t1 = r.t0 + ta;
        r.t2 = r.t1 + tc;
        r.d1 = d1;
        r.d2 = d1 + vc * tc;
        return 0;
      }
    }
    a1 *= factor;
    a2 *= factor;
    factor *= 1.006;
  }
  return vk::kGamePathNoTwoAccelerationRun;
}

// The speed and time at which a run reaches an untimed point distance d from its start (its own
// segment l long, the point before it reached at vp and tp).
uint16_t UntimedPoint(const Run& r, double d, double l, double vp, double tp, double* v, double* t) {
  if (!r.two) {
    const double q = 2 * r.a * l + vp * vp;
    if (q <= 1e-5) return vk::kGamePathPointUnreachable;
    *v = std::sqrt(q);
    *t = tp + 2 * l / (vp + *v);
    return 0;
  }
  if (d <= r.d1) {
    *v = std::sqrt(std::max(2 * r.a1 * d + r.vs * r.vs, 0.0));
    *t = r.t0 + (*v - r.vs) / r.a1;
  } else if (d <= r.d2) {
    *v = r.vc;
    *t = r.t1 + (d - r.d1) / r.vc;
  } else {
    *v = std::sqrt(std::max(2 * r.a2 * (d - r.d2) + r.vc * r.vc, 0.0));
    *t = r.t2 + (*v - r.vc) / r.a2;
  }
  return 0;
}

// The timing of every run: each timed point's arrival, leaving time and speed, and those of the
// untimed points between.
uint16_t Time(const GameFlightHeader& h, const GameFlightPoint* in, Path& path) {
  std::vector<Point>& p = path.points;
  const double ls = (h.lengthScale == 0 || h.lengthScale == 1) ? 1.0 : h.lengthScale;
  // A time scale left at 0 is taken as none, as the length scale's is.
  const double ts = h.timeScale == 0 ? 1.0 : h.timeScale;
  const double speedScale = ls / ts, accelerationScale = ls / (ts * ts);

  double vs = in[0].speed * speedScale, t0 = 0;
  p[0].speed = vs;
  std::vector<double> runStart(p.size(), 0);  // distance of each point from the path's start
  for (size_t i = 1; i < p.size(); ++i) runStart[i] = runStart[i - 1] + p[i].segmentLength;
  uint32_t from = 0;
  for (uint32_t k = 1; k < p.size(); ++k) {
    const GameFlightPoint& q = in[k];
    if (q.pause != 0) {
      const bool atRest =
          q.kind == kGameTimingSpeed || q.kind == kGameTimingAbsoluteTwo || q.kind == kGameTimingRelativeTwo;
      if (!atRest || q.speed != 0) return vk::kGamePathPauseNotAtRest;
    }
    if (q.kind == kGameTimingNone) continue;

    Run r;
    r.from = from;
    r.to = k;
    r.t0 = t0;
    r.vs = vs;
    const double L = runStart[k] - runStart[from];
    double T = 0, ve = 0;
    switch (q.kind) {
      case kGameTimingAbsolute:
      case kGameTimingRelative:
      case kGameTimingAbsoluteTwo:
      case kGameTimingRelativeTwo: {
        const bool absolute = q.kind == kGameTimingAbsolute || q.kind == kGameTimingAbsoluteTwo;
        T = absolute ? q.time * ts - t0 : q.time * ts;
        if (!(T >= 1e-5)) return vk::kGamePathBadDuration;
        if (q.kind == kGameTimingAbsolute || q.kind == kGameTimingRelative) {
          r.a = 2 * (L - vs * T) / (T * T);
          ve = vs + r.a * T;
          if (ve < -1e-5) return vk::kGamePathBadDuration;
          if (std::fabs(ve) <= 1e-5) {
            ve = 0;
            if (vs < 1e-5) return vk::kGamePathRunAtRest;
          }
        } else {
          ve = q.speed * speedScale;
          if (ve < 0) return vk::kGamePathNegativeSpeed;
          r.a1 = q.acceleration * accelerationScale;
          r.a2 = q.secondAcceleration * accelerationScale;
          if (std::fabs(r.a1) < 1e-5 || std::fabs(r.a2) < 1e-5) return vk::kGamePathAccelerationTooSmall;
          r.two = true;
          if (uint16_t e = SolveTwoAccelerations(r, L, T, ve)) return e;
        }
        break;
      }
      case kGameTimingSpeed:
        ve = q.speed * speedScale;
        if (ve < 0) return vk::kGamePathNegativeSpeed;
        if (vs + ve < 1e-5) return vk::kGamePathRunAtRest;
        T = 2 * L / (vs + ve);
        r.a = (ve - vs) / T;
        break;
      case kGameTimingAcceleration: {
        r.a = q.acceleration * accelerationScale;
        double root = 2 * r.a * L + vs * vs;
        if (root <= 1e-5) {
          if (root < -1e-5) return vk::kGamePathNoEndSpeed;
          if (vs < 1e-5) return vk::kGamePathRunAtRest;
          root = 0;
        }
        ve = std::sqrt(root);
        T = 2 * L / (vs + ve);
        r.a = (ve - vs) / T;
        break;
      }
      default:
        return vk::kEnvironmentNotDefined;
    }
    // A first speed against the path, or scales that make no sense, can run time backwards.
    if (!std::isfinite(T) || !(T > 0) || !std::isfinite(ve)) return vk::kFlightPathIsImpossible;

    const uint32_t run = static_cast<uint32_t>(path.runs.size());
    double vp = vs, tp = t0;
    for (uint32_t m = from + 1; m <= k; ++m) {
      p[m].run = run;
      p[m].runDistance = runStart[m - 1] - runStart[from];
      if (m == k) break;
      double v, t;
      if (uint16_t e = UntimedPoint(r, runStart[m] - runStart[from], p[m].segmentLength, vp, tp, &v, &t)) return e;
      p[m].speed = vp = v;
      p[m].arrival = p[m].leaving = tp = t;
    }
    p[k].arrival = t0 + T;
    p[k].leaving = p[k].arrival + q.pause;
    p[k].speed = ve;
    path.runs.push_back(r);
    from = k;
    t0 = p[k].leaving;
    vs = ve;
  }
  return 0;
}

// The horizontal drift of a bird in the wind: its velocity and offset, kept from sample to
// sample.
struct Drift {
  float vx = 0, vy = 0;
  float ox = 0, oy = 0;
};

// One drift step for sample i, whose spline position is at: the wind's push on the bird's
// body over one sample interval.
void DriftStep(const EngineState& state, const TrapState& row, const std::vector<FlightSample>& samples, uint32_t i,
               Vec3 at, float dt, Drift& drift) {
  const GameData& g = row.game;
  const ClayModel& m = row.model;
  const float wx = m.windInput[0], wy = m.windInput[1];
  const float ws = Sqrtf(static_cast<double>(wx) * wx + static_cast<double>(wy) * wy);
  float ux = wx, uy = wy;
  if (ws != 0 && ws != 1) {
    ux /= ws;
    uy /= ws;
  }
  float factor = 1;
  if (m.roughness != 0)
    factor = m.roughness >= at.z
                 ? 0.0f
                 : static_cast<float>(std::log(static_cast<double>(at.z / m.roughness))) / m.profileNormaliser;
  const float o = ws * factor;
  if (o == 0 || !std::isfinite(o)) return;

  const bool pullUp = (g.options & kGamePullUp) && at.z < g.heightLimit && i >= 2 && samples[i - 1].vz < 0;
  // The direction of travel: the previous sample's velocity, or further back while it is
  // (nearly) vertical; the chord from sample 0 to sample 1 at the start.
  auto direction = [&](uint32_t n) {
    if (n == 0) {
      const Vec3 second = i == 1 ? at : Vec3{samples[1].x, samples[1].y, samples[1].z};
      return Normalise(second - Vec3{samples[0].x, samples[0].y, samples[0].z});
    }
    return Normalise(Vec3{samples[n].vx, samples[n].vy, samples[n].vz});
  };
  uint32_t n = i - 1;
  Vec3 d = direction(n);
  while (std::fabs(d.z) >= 0.99999f && n > 0) d = direction(--n);
  // The side axis lies across the direction and Z; a direction still vertical when the walk
  // back reached the first chord takes -Y instead (a chord that is not vertical keeps Z, so that
  // the first sample's side wind is not lost).
  const bool vertical = std::fabs(d.z) >= 0.99999f;
  const Vec3 side = Normalise(Cross(d, vertical ? Vec3{0, -1, 0} : kAxisZ));
  Vec3 body;
  if (g.options & kGameDriftHorizontalBody) {
    body = std::fabs(d.z) > 0.99999f ? Cross(d, side) : d;
    body.z = 0;
    body = Normalise(body);
  } else {
    body = d;
    if (pullUp) body = RotateAboutAxis(side, body, -g.pullUpAngle * kDegree);
  }
  const Vec3 up = Normalise(Cross(side, body));

  const float c[3] = {ux * body.x + uy * body.y, ux * up.x + uy * up.y, ux * side.x + uy * side.y};
  float drag = 0, area = 0;
  for (int k = 0; k < 3; ++k) {
    const float coefficient = c[k] > 0 ? g.driftDragWindward[k] : g.driftDrag[k];
    drag += (c[k] * coefficient) * (c[k] * coefficient);
    area += (c[k] * g.driftArea[k]) * (c[k] * g.driftArea[k]);
  }
  const float dv = Sqrtf(drag) * Sqrtf(area) * state.env.physical.airDensity * o * o * dt / (2 * g.driftMass);
  drift.ox += dt * (drift.vx + ux * dv / 2);
  drift.oy += dt * (drift.vy + uy * dv / 2);
  drift.vx += ux * dv;
  drift.vy += uy * dv;
}

// Writes the work fields into the caller's points.
void WriteBack(const Path& path, GameFlightPoint* out) {
  for (size_t i = 0; i < path.points.size(); ++i) {
    const Point& p = path.points[i];
    GameFlightPoint& o = out[i];
    ToArray(p.placed, o.placed);
    o.segmentLength = p.segmentLength;
    o.arrival = static_cast<float>(p.arrival);
    o.leaving = static_cast<float>(p.leaving);
    o.pointSpeed = static_cast<float>(p.speed);
    const Run* r = i == 0 || path.runs.empty() ? nullptr : &path.runs[p.run];
    o.switchTime[0] = r ? static_cast<float>(r->t1) : 0.0f;
    o.switchTime[1] = r ? static_cast<float>(r->t2) : 0.0f;
    o.switchDistance[0] = r ? static_cast<float>(r->d1) : 0.0f;
    o.switchDistance[1] = r ? static_cast<float>(r->d2) : 0.0f;
    o.cruiseSpeed = r ? static_cast<float>(r->vc) : 0.0f;
    o.runAcceleration[0] = r ? static_cast<float>(r->two ? r->a1 : r->a) : 0.0f;
    o.runAcceleration[1] = r ? static_cast<float>(r->two ? r->a2 : 0.0) : 0.0f;
    o.previousTimed = r ? r->from : 0;
  }
}

uint16_t Sample(EngineState& state, TrapState& row, Path& path, bool* landed) {
  const std::vector<Point>& p = path.points;
  const size_t last = p.size() - 1;
  const double duration = p[last].leaving;
  if (!std::isfinite(duration) || !(duration > 0)) return vk::kFlightPathIsImpossible;
  FlightSegment& seg = row.segments[0];
  seg.steps = kGamePathSteps;
  seg.interval = static_cast<float>(duration / kGamePathSteps);
  if (!(seg.interval > 0)) return vk::kFlightPathIsImpossible;
  const float dt = seg.interval;
  const bool drifting = (row.game.options & (kGameDrift | kGameDriftAndFall)) != 0;
  try {
    if (seg.samples.empty()) seg.samples.resize(kInitialSampleCapacity);
  } catch (const std::bad_alloc&) {
    return vk::kInsufficientMemory;
  }

  Drift drift;
  size_t current = 1;
  float previousSpeed = 0;
  *landed = false;
  uint32_t k = 0;
  for (;; ++k) {
    if (k >= seg.samples.size()) {
      if (static_cast<uint64_t>(k) > static_cast<uint64_t>(seg.steps) * 128) return vk::kFlightPathIsImpossible;
      try {
        seg.samples.resize(k + 200);
      } catch (const std::bad_alloc&) {
        state.detailError = 120;
        return vk::kInsufficientMemory;
      }
    }
    // The sample that reaches the end (within the rounding of the interval) is the last one and
    // lies on it: one just short of it would leave a last step of nothing, whose direction is
    // rounding noise.
    const bool final = k >= 1 && static_cast<double>(k) * dt >= duration * (1 - 1e-6);
    const double t = final ? duration : static_cast<double>(k) * dt;
    while (current < last && t > p[current].leaving) ++current;
    const Point& c = p[current];
    Vec3 at;
    double speed = 0;
    if (c.pause > 0 && t >= c.arrival) {
      at = c.placed;  // standing at the point
    } else {
      const Run& r = path.runs[c.run];
      double s;
      RunAt(r, t - r.t0, &s, &speed);
      const double along = std::clamp(s - c.runDistance, 0.0, static_cast<double>(c.segmentLength));
      at = SplinePoint(p, current, ArcParameter(c, along));
    }
    if (k >= 1 && drifting) DriftStep(state, row, seg.samples, k, at, dt, drift);
    at.x += drift.ox;
    at.y += drift.oy;
    const float v = static_cast<float>(std::max(speed, 0.0)) +
                    Sqrtf(static_cast<double>(drift.vx) * drift.vx + static_cast<double>(drift.vy) * drift.vy);
    FlightSample s{at.x, at.y, at.z, 0, 0, 0, 0, 0};
    if (k >= 1) {
      const FlightSample& before = seg.samples[k - 1];
      s.length = before.length;
      s.horizontal = before.horizontal;
      const Vec3 diff = at - Vec3{before.x, before.y, before.z};
      const float len = Length(diff);
      if (len > 0) {
        const Vec3 velocity = diff * (v / len);
        s.vx = velocity.x;
        s.vy = velocity.y;
        s.vz = velocity.z;
        const float grown = dt * (previousSpeed + v) / 2;
        s.length += grown;
        s.horizontal +=
            grown * Sqrtf(static_cast<double>(diff.x) * diff.x + static_cast<double>(diff.y) * diff.y) / len;
      }
    }
    if (!Finite({s.x, s.y, s.z, s.vx, s.vy, s.vz, s.length, s.horizontal})) return vk::kFlightPathIsImpossible;
    seg.samples[k] = s;
    seg.count = k + 1;
    previousSpeed = v;
    if (k >= 1 && s.vz < 0 && s.z < kGameLandingHeight) {
      *landed = true;
      break;
    }
    if (final) break;
  }

  row.P = p[0].placed;
  if (!*landed) {
    seg.endTime = static_cast<float>(duration);
    row.T = p[last].placed;
  }
  FlightSample& first = seg.samples[0];
  const Vec3 onward =
      Normalise(Vec3{seg.samples[1].vx, seg.samples[1].vy, seg.samples[1].vz}) * static_cast<float>(p[0].speed);
  first.vx = onward.x;
  first.vy = onward.y;
  first.vz = onward.z;
  return 0;
}

}  // namespace

bool GameDataUsable(const GameData& g) {
  if (!Finite({g.radius, g.breakEnergy})) return false;
  if (g.options & (kGameDrift | kGameDriftAndFall)) {
    for (int k = 0; k < 3; ++k)
      if (!Finite({g.driftArea[k], g.driftDrag[k], g.driftDragWindward[k]})) return false;
    // The drift divides by the mass.
    if (!std::isfinite(g.driftMass) || !(g.driftMass > 0)) return false;
  }
  if ((g.options & kGameDriftAndFall) && !Finite({g.fallMass, g.fallArea, g.fallDrag})) return false;
  if ((g.options & kGamePullUp) && !Finite({g.heightLimit, g.pullUpAngle})) return false;
  return true;
}

uint16_t IntegrateGamePath(EngineState& state, TrapState& row, float azimuth, float elevation, bool* landed) {
  *landed = false;
  const GameFlightHeader* header = row.gameHeader;
  if (header == nullptr) return vk::kFlightPathIsImpossible;
  const GameFlightHeader h = *header;
  if (h.points == nullptr || h.count < 2) return vk::kGamePathTooFewPoints;
  if (!HeaderFinite(h) || !Finite({azimuth, elevation})) return vk::kFlightPathIsImpossible;
  const GameFlightPoint* in = h.points;

  Path path;
  try {
    path.points.resize(h.count);
    path.runs.reserve(h.count);
  } catch (const std::bad_alloc&) {
    return vk::kInsufficientMemory;
  } catch (const std::length_error&) {
    return vk::kInsufficientMemory;
  }
  std::vector<Point>& p = path.points;
  for (uint32_t i = 0; i < h.count; ++i) {
    const GameFlightPoint& q = in[i];
    if (q.kind > kGameTimingRelativeTwo) return vk::kEnvironmentNotDefined;
    if (!PointFinite(q, i == 0)) return vk::kFlightPathIsImpossible;
    if (i > 0 && q.pause < 0) return vk::kFlightPathIsImpossible;
    p[i].placed = FromArray(q.position);
    p[i].tension = q.tension;
    p[i].bias = q.bias;
    p[i].kind = q.kind;
    p[i].pause = i == 0 ? 0.0f : q.pause;
  }
  if (in[h.count - 1].kind == kGameTimingNone) return vk::kGamePathLastPointUntimed;

  Place(h, in, p, azimuth, elevation);
  for (const Point& q : p)
    if (!Finite(q.placed)) return vk::kFlightPathIsImpossible;

  // Arc lengths: 31 samples a segment.
  for (size_t i = 1; i < p.size(); ++i) {
    Point& q = p[i];
    Vec3 before = p[i - 1].placed;
    q.arc[0] = 0;
    for (uint32_t k = 1; k < kArcLengthSamples; ++k) {
      const Vec3 at = SplinePoint(p, i, static_cast<float>(k) / static_cast<float>(kArcLengthSamples - 1));
      q.arc[k] = q.arc[k - 1] + Length(at - before);
      before = at;
    }
    q.segmentLength = q.arc[kArcLengthSamples - 1];
    if (!std::isfinite(q.segmentLength)) return vk::kFlightPathIsImpossible;
    if (q.segmentLength < 1e-5f) return vk::kGamePathSegmentTooShort;
  }

  if (uint16_t e = Time(h, in, path)) return e;
  if (uint16_t e = Sample(state, row, path, landed)) return e;
  WriteBack(path, h.points);
  return 0;
}

}  // namespace vk::engine
