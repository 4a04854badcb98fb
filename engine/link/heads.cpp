/*
 * Turns calibration data into the geometry that links imager pixels, servo values and directions
 * in the room. FitHeadCalibration or ComputeHeadAlignment sets up a head's camera points and
 * direction frame, and ComputeHeadTransform uses these to turn a spot into a direction.
 * BuildServoTables needs that transform while the frame is still in simulator axes, with -z
 * forward; UpdateRoomGeometry later turns the frame into room axes. Servo tables are owned by the
 * vectors in HeadState, while HeadGeometry holds raw pointers to them, so each change of size must
 * be followed by SyncTable. ApplyServoCalibration finally brings in the stored offsets.
 */
#include "heads.h"

#include <cmath>
#include <new>

#include "room.h"

namespace vk::engine {

namespace {

constexpr float kEps = 1e-5f;

Vec3 LaserExit(const SimulatorRecord& sim) { return FromArray(sim.laserExit); }
Vec3 ImagerPoint(const SimulatorRecord& sim) { return FromArray(sim.imager); }

// Gives -1 for an axis whose servo values fall as the angle rises, so that code can multiply by it
// and treat both directions alike.
int Sigma(const EngineState& state, int head, int axis) {
  return (state.env.simulator.heads[head].servoType[axis] & 1) ? -1 : 1;
}

// The geometry keeps a bare pointer and a count, which go stale when the vector grows, shrinks or
// moves its storage. An empty table is published as null with count 0.
void SyncTable(HeadState& h, int axis) {
  std::vector<ServoPoint>& t = h.tables[axis];
  ServoPoint* data = t.empty() ? nullptr : t.data();
  auto count = static_cast<uint16_t>(t.size());
  if (axis == 0) {
    h.geometry.panTable = data;
    h.geometry.panCount = count;
  } else {
    h.geometry.tiltTable = data;
    h.geometry.tiltCount = count;
  }
}

// Steps per radian times degrees per second times radians per degree times the tick length gives
// the steps in one tick, with the fraction cut off.
uint16_t StepsPerTick(const EngineState& state, float slope) {
  return static_cast<uint16_t>(std::fabs(slope) * static_cast<float>(state.setup.ServoSpeed) * 0.017453292f *
                               kServoTickSeconds);
}

int16_t RoundedServo(const EngineState& state, int head, int axis, float degrees) {
  float v = 0;
  ServoValueFromAngle(state, head, axis, degrees * kDegree, &v, false);
  return static_cast<int16_t>(std::lround(v));
}

// Works out the servo values at pan -90 degrees and at tilt 110 and -40 degrees. The table
// builders pass false for corrected; ApplyServoCalibration passes true once it has set the angle
// corrections, so the limits have to be computed again after either.
void ServoLimits(EngineState& state, int head, bool corrected) {
  float v = 0;
  HeadState& h = state.heads[head];
  ServoValueFromAngle(state, head, 0, -90.0f * kDegree, &v, corrected);
  h.panLimit = static_cast<int16_t>(std::lround(v));
  ServoValueFromAngle(state, head, 1, 110.0f * kDegree, &v, corrected);
  h.tiltHigh = static_cast<int16_t>(std::lround(v));
  ServoValueFromAngle(state, head, 1, -40.0f * kDegree, &v, corrected);
  h.tiltLow = static_cast<int16_t>(std::lround(v));
}

void SetSlope(HeadState& h, int axis, float slope) {
  if (axis == 0)
    h.geometry.panSlope = slope;
  else
    h.geometry.tiltSlope = slope;
}

void SetSteps(EngineState& state, int head, int axis, float slope) {
  uint16_t steps = StepsPerTick(state, slope);
  if (axis == 0)
    state.heads[head].geometry.panSteps = steps;
  else
    state.heads[head].geometry.tiltSteps = steps;
}

// Inserts a camera point in order of its polar angle.
void InsertCameraPoint(HeadGeometry& g, const CameraPoint& p) {
  // The array holds 32 points, and further ones are dropped silently. A point with an angle equal
  // to a stored one goes behind it.
  if (g.cameraCount >= 32) return;
  int at = g.cameraCount;
  for (int i = 0; i < g.cameraCount; ++i)
    if (g.camera[i].angle > p.angle) {
      at = i;
      break;
    }
  for (int i = g.cameraCount; i > at; --i) g.camera[i] = g.camera[i - 1];
  g.camera[at] = p;
  ++g.cameraCount;
}

// The marker for a missing spot is 0xFFFF, which reads as -1 in the signed coordinate, hence the
// cast before comparing.
bool NoSpot(int16_t x) { return static_cast<uint16_t>(x) == 0xFFFF; }

}  // namespace

void ImagerCentre(uint16_t type, uint16_t centre[2]) {
  if (type == 1) {
    centre[0] = 163;
    centre[1] = 123;
  } else if (type == 2) {
    centre[0] = 355;
    centre[1] = 291;
  } else {
    centre[0] = 639;
    centre[1] = 479;
  }
}

// Writes the pixel offset from the image centre as a weighted sum of two camera points and applies
// the same weights to their u and w, which are offsets along basis1 and basis2. With points (100,
// 0) and (0, 100), an offset of (50, 20) gives alpha 0.5 and beta 0.2. The result is a unit vector
// in whichever axes the head's frame currently has.
uint16_t ComputeHeadTransform(const EngineState& state, int head, int16_t x, int16_t y, Vec3* out) {
  const HeadGeometry& g = state.heads[head].geometry;
  float cx, cy;
  // During the first fitting pass the camera points are taken relative to the centre in the
  // simulator record, so a lookup must use that centre too.
  if (state.servo.calibrationPass1) {
    cx = state.env.simulator.heads[head].imagerCentre[0];
    cy = state.env.simulator.heads[head].imagerCentre[1];
  } else {
    cx = g.imagerCentre[0];
    cy = g.imagerCentre[1];
  }
  float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
  float phi = Atan2f(dy, dx);
  int n = g.cameraCount;
  if (n < 2) return vk::kInsufficientCameraCalibrationData;
  // The points are sorted by polar angle, so an angle outside the stored range lies between the
  // last and the first point. This pair is the default when the search finds no bracket.
  int first = n - 1, second = 0;
  for (int i = 1; i < n; ++i)
    if (g.camera[i - 1].angle <= phi && phi <= g.camera[i].angle) {
      first = i - 1;
      second = i;
      break;
    }
  float alpha = 0, beta = 0;
  for (;;) {
    const CameraPoint& p1 = g.camera[first];
    const CameraPoint& p2 = g.camera[second];
    float a = p1.x, b = p1.y, c = p2.x, e = p2.y;
    float k;
    bool solved = false;
    // Elimination divides by the first point's x, or by its y when x is near zero. A k near zero
    // means the two points lie on one line through the centre and cannot span the plane.
    if (std::fabs(a) <= kEps) {
      k = c - e * a / b;
      if (std::fabs(k) > kEps) {
        beta = (dx - dy * a / b) / k;
        alpha = (dy - e * beta) / b;
        solved = true;
      }
    } else {
      k = e - b * c / a;
      if (std::fabs(k) > kEps) {
        beta = (dy - b * dx / a) / k;
        alpha = (dx - c * beta) / a;
        solved = true;
      }
    }
    if (solved && std::isfinite(alpha) && std::isfinite(beta)) break;
    // An unusable pair is retried with the next point round the circle. Coming back to the first
    // point means no partner works.
    second = (second + 1) % n;
    if (second == first) return vk::kInsufficientCameraCalibrationData;
  }
  const CameraPoint& p1 = g.camera[first];
  const CameraPoint& p2 = g.camera[second];
  float u = alpha * p1.u + beta * p2.u, w = alpha * p1.w + beta * p2.w;
  *out = Normalise(FromArray(g.centre) + FromArray(g.basis1) * u + FromArray(g.basis2) * w);
  return 0;
}

uint16_t ComputeAimGeometry(const EngineState& state, int head, float pan, float tilt, int16_t x, int16_t y,
                            uint16_t surface, Vec3* out) {
  Vec3 d;
  if (uint16_t e = ComputeHeadTransform(state, head, x, y, &d)) return e;
  const RoomGeometry& g = state.env.geometry;
  Vec3 o = state.servo.imagerOffset;
  // Tilt is applied before pan because g.right is the tilt axis of a head that has not been
  // panned. The imager offset turns with the head, and the head position is added only after both
  // rotations.
  o = RotateAboutAxis(g.right, o, -tilt);
  d = RotateAboutAxis(g.right, d, -tilt);
  o = RotateAboutAxis(g.up, o, pan);
  d = RotateAboutAxis(g.up, d, pan);
  o = o + state.heads[head].position;
  // With 0xFFFF the surface is found by intersecting the room; any other number projects onto that
  // surface.
  if (surface == 0xFFFF) return IntersectRoom(state, o, d, out);
  return ProjectToRoom(state, o, d, surface, out);
}

// Keeps the table in ascending angle, with sigma times value strictly ascending as well. Between
// 0.1 rad at 9300 and 0.2 rad at 9500, a point at 0.15 rad with 9400 goes in, while one with 9600
// is dropped and sets both faults. Angles closer than kEps count as duplicates, and the earlier
// entry stays.
void FindServoTableEntry(EngineState& state, int head, int axis, std::vector<ServoPoint>& table, float angle,
                         uint16_t value) {
  int sigma = Sigma(state, head, axis);
  size_t n = table.size();
  for (size_t i = 0; i < n; ++i) {
    bool duplicate = (i > 0 && angle - table[i - 1].angle < kEps && angle >= table[i - 1].angle) ||
                     (table[i].angle >= angle && table[i].angle - angle < kEps);
    if (duplicate) {
      ++state.servo.dropped;
      state.servo.tableFault = true;
      return;
    }
    if (table[i].angle >= angle) {
      bool ordered = sigma * static_cast<int>(value) < sigma * static_cast<int>(table[i].value) &&
                     (i == 0 || sigma * static_cast<int>(value) > sigma * static_cast<int>(table[i - 1].value));
      if (!ordered) {
        ++state.servo.dropped;
        state.servo.orderFault = true;
        state.servo.tableFault = true;
        return;
      }
      table.insert(table.begin() + static_cast<std::ptrdiff_t>(i), ServoPoint{angle, value, 0});
      return;
    }
  }
  // The loop never compares the new angle with the last entry as its lower neighbour, so that
  // check is made here.
  if (n > 0 && angle - table[n - 1].angle < kEps) {
    ++state.servo.dropped;
    state.servo.tableFault = true;
    return;
  }
  // A point past the end is added without checking the order of its value. BuildServoTables finds
  // such a break when it walks the intervals.
  table.push_back(ServoPoint{angle, value, 0});
}

// Fits the camera points in two passes. The first uses the recorded image centre and a frame
// looking straight along -z to find the mean viewing direction. The second rebuilds the points
// around the geometry's image centre in a frame aligned with that direction.
uint16_t FitHeadCalibration(EngineState& state, int head) {
  SimulatorRecord& sim = state.env.simulator;
  HeadBlock& hb = sim.heads[head];
  HeadGeometry& g = state.heads[head].geometry;
  int n = sim.seenCount;
  if (n > 32) return vk::kTooMuchCameraCalibrationData;
  if (n == 0) return vk::kInsufficientCameraCalibrationData;
  Vec3 Q = ImagerPoint(sim);
  float T = hb.pivot[2] + sim.referenceDistance + Q.z;
  // An eighth of the centre coordinate, for example 79 pixels for 639. Spots nearer than this give
  // poor scales, since the pixel distance is the divisor.
  int threshold = g.imagerCentre[0] / 8;

  float sumX = 0, sumY = 0, sumSq = 0;
  int values = 0, xs = 0, ys = 0;
  for (int i = 0; i < n; ++i) {
    const ReferencePoint& r = sim.references[i];
    if (r.kind != 0 && static_cast<uint16_t>(r.kind) != 0x8000) return vk::kInvalidCameraCalibrationData;
    if (NoSpot(hb.referenceSpots[i][0])) continue;
    float dx = static_cast<float>(hb.referenceSpots[i][0]) - hb.imagerCentre[0];
    float dy = static_cast<float>(hb.referenceSpots[i][1]) - hb.imagerCentre[1];
    if (std::fabs(dx) >= static_cast<float>(threshold)) {
      float k = (r.first - hb.pivot[0] - Q.x) / dx;
      if (k != 0) {
        sumX += k;
        sumSq += k * k;
        ++values;
        ++xs;
      }
    }
    if (std::fabs(dy) >= static_cast<float>(threshold)) {
      float k = r.second / dy;
      if (k != 0) {
        sumY += k;
        sumSq += k * k;
        ++values;
        ++ys;
      }
    }
  }
  if (xs == 0 || ys == 0) return vk::kInsufficientCameraCalibrationData;
  // The x and y scales can have opposite signs because the image axes may run against the wall
  // axes, so the sums are joined by magnitude.
  float total = std::fabs(sumX) + std::fabs(sumY);
  float N = static_cast<float>(values);
  float m = total / N;
  // Twice the standard deviation as a percentage of the mean scale. Scales of 0.010 and 0.012 have
  // mean 0.011 and deviation 0.001, which gives about 18.2.
  hb.cameraQuality = Sqrtf(std::fabs((sumSq - total * total / N) / N)) * 200 / m;

  ToArray({0, 0, -1}, g.centre);
  ToArray({1, 0, 0}, g.basis1);
  ToArray({0, 1, 0}, g.basis2);
  for (int pass = 1; pass <= 2; ++pass) {
    // ComputeHeadTransform reads this flag, so each way out of the loop has to leave it false.
    state.servo.calibrationPass1 = pass == 1;
    float cx = pass == 1 ? hb.imagerCentre[0] : g.imagerCentre[0];
    float cy = pass == 1 ? hb.imagerCentre[1] : g.imagerCentre[1];
    g.cameraCount = 0;
    Vec3 c = FromArray(g.centre);
    for (int i = 0; i < n; ++i) {
      if (NoSpot(hb.referenceSpots[i][0])) continue;
      float dx = static_cast<float>(hb.referenceSpots[i][0]) - cx;
      float dy = static_cast<float>(hb.referenceSpots[i][1]) - cy;
      if (std::fabs(dx) < static_cast<float>(threshold) && std::fabs(dy) < static_cast<float>(threshold)) continue;
      const ReferencePoint& r = sim.references[i];
      float X = r.first - hb.pivot[0] - Q.x, Y = r.second;
      CameraPoint p{Atan2f(dy, dx), static_cast<int16_t>(dx), static_cast<int16_t>(dy), 0, 0};
      if (pass == 1) {
        p.u = X / T;
        p.w = Y / T;
      } else {
        Vec3 v{X, Y, -T};
        // Stretches the ray until it meets the plane that touches the unit sphere at c, then
        // subtracts c. The rest lies in that plane, so its parts along basis1 and basis2 are the u
        // and w that ComputeHeadTransform adds back to the centre.
        Vec3 q = v * (Dot(c, c) / Dot(c, v)) - c;
        p.u = Dot(q, FromArray(g.basis1));
        p.w = Dot(q, FromArray(g.basis2));
      }
      InsertCameraPoint(g, p);
    }
    if (g.cameraCount < 2) {
      state.servo.calibrationPass1 = false;
      return vk::kInsufficientCameraCalibrationData;
    }
    if (pass == 1) {
      // Eight points on the image border, listed as opposite pairs, and the middle last. Adding
      // the pair means and a doubly weighted middle gives the mean direction of view.
      static const int grid[9][2] = {{0, 1}, {2, 1}, {1, 0}, {1, 2}, {0, 0}, {2, 2}, {0, 2}, {2, 0}, {1, 1}};
      Vec3 dirs[9];
      for (int j = 0; j < 9; ++j) {
        auto sx = static_cast<int16_t>(g.imagerCentre[0] * grid[j][0]);
        auto sy = static_cast<int16_t>(g.imagerCentre[1] * grid[j][1]);
        if (uint16_t e = ComputeHeadTransform(state, head, sx, sy, &dirs[j])) {
          state.servo.calibrationPass1 = false;
          return e;
        }
      }
      Vec3 sum = dirs[8] * 2.0f;
      for (int j = 0; j < 8; j += 2) sum = sum + Normalise(dirs[j] + dirs[j + 1]);
      Vec3 centre = Normalise(sum);
      Vec3 b1 = Normalise(Cross(centre, kAxisY));
      Vec3 b2 = Normalise(Cross(b1, centre));
      ToArray(centre, g.centre);
      ToArray(b1, g.basis1);
      ToArray(b2, g.basis2);
    }
  }
  state.servo.calibrationPass1 = false;
  for (int k = 0; k < 3; ++k) {
    // These copies stay in simulator axes, while UpdateRoomGeometry overwrites centre and the
    // bases. The second basis is not kept because it follows from a cross product.
    g.keptCentre[k] = g.centre[k];
    g.keptBasis1[k] = g.basis1[k];
  }
  // Scales the direction until its z reaches -T, the depth of the reference wall seen from the
  // imager.
  hb.centreOnWall[0] = -T / g.centre[2] * g.centre[0];
  hb.centreOnWall[1] = -T / g.centre[2] * g.centre[1];
  return 0;
}

// Derives one angle and servo value per calibration point, sorts them into the table, then
// computes quality and slope and adds a point beyond each end. Missing input is refused before the
// old table is touched; later errors leave the published table empty. The head's camera points
// must have been fitted already.
uint16_t BuildServoTables(EngineState& state, int head, int axis, const ServoCalibrationPoint* points, uint16_t count) {
  SimulatorRecord& sim = state.env.simulator;
  HeadBlock& hb = sim.heads[head];
  HeadState& hs = state.heads[head];
  if (count == 0 || points == nullptr) return vk::kInsufficientServoCalibrationData;
  std::vector<ServoPoint>& table = hs.tables[axis];
  std::vector<ServoPoint>().swap(table);
  SyncTable(hs, axis);
  try {
    // Leaves room for all points and the two added at the ends, so later inserts do not allocate
    // outside this try block.
    table.reserve(static_cast<size_t>(count) + 3);
  } catch (const std::bad_alloc&) {
    return vk::kInsufficientMemory;
  }
  int sigma = Sigma(state, head, axis);
  state.servo.orderFault = false;
  Vec3 Q = ImagerPoint(sim);
  const float V0 = hb.pivot[2] + sim.referenceDistance;
  const float tan5 = Tanf(5.0 * kDegree);
  for (uint16_t k = 0; k < count; ++k) {
    const ServoCalibrationPoint& cp = points[k];
    if (cp.reference >= sim.referenceCount || cp.reference >= 32) return vk::kInvalidServoCalibrationData;
    const ReferencePoint& r = sim.references[cp.reference];
    float V = V0;
    float h = axis == 0 ? r.first - hb.pivot[0] : r.second + Q.y;
    if (r.kind < 0) {
      // A negative kind carries a signed 15-bit depth in millimetres: 0x81F4 is 500 and brings the
      // point 0.5 m nearer, while 0xFE0C is -500 and moves it 0.5 m away.
      int mm = r.kind & 0x7FFF;
      if (mm & 0x4000) mm -= 0x8000;
      V -= static_cast<float>(mm) / 1000.0f;
    } else if (r.kind != 0) {
      // For points on a side wall or the ceiling, the coordinate along that surface shortens the
      // depth V, and the fixed distance of the surface becomes the sideways or upward part h.
      if (axis == 0 && r.kind == 2) {
        V -= r.first;
        h = -sim.leftDistance - hb.pivot[0];
      } else if (axis == 0 && r.kind == 3) {
        V -= r.first;
        h = sim.rightDistance - hb.pivot[0];
      } else if (axis == 1 && r.kind == 1) {
        V -= r.second;
        h = sim.ceilingHeight - hb.pivot[1];
      } else if (axis == 1 && r.kind == 4) {
        V -= r.first;
      } else {
        return vk::kWallTypeIsInvalid;
      }
    }
    float dist = Sqrtf(h * h + V * V);
    if (r.kind != 4) {
      float off = axis == 0 ? r.second / dist : (r.first - hb.pivot[0] - Q.x) / dist;
      // A point for one axis must lie close to zero on the other, within 5 degrees. At a distance
      // of 4 m that allows about 0.35 m.
      if (std::fabs(off) > tan5) {
        ++state.servo.dropped;
        continue;
      }
    }
    if (NoSpot(cp.spotX)) continue;
    Vec3 d;
    if (uint16_t e = ComputeHeadTransform(state, head, cp.spotX, cp.spotY, &d)) return e;
    float offAxis = Atanf((axis == 0 ? d.y : d.x) / -d.z);
    if (std::fabs(offAxis) > 20.0f * kDegree) {
      ++state.servo.dropped;
      continue;
    }
    float a = Atanf((axis == 0 ? d.x : d.y) / -d.z);
    float gg = axis == 0 ? Q.x : Q.y;
    float phi = Atan2f(gg, Q.z);
    float rr = Sqrtf(Q.z * Q.z + gg * gg);
    // Subtracts from the target's angle at the pivot the angle at which the imager sees it, then
    // the parallax of the imager's offset from the pivot. The line of sight passes the pivot at rr
    // * sin(phi + a); with a = 0, an offset of 0.04 m at 4 m costs 0.01 rad.
    float angle = Atan2f(h, V) - a - rr * Sinf(phi + a) / dist;
    auto value = static_cast<uint16_t>(kServoCentre[axis] + sigma * cp.offset);
    FindServoTableEntry(state, head, axis, table, angle, value);
  }
  SyncTable(hs, axis);
  if (table.size() < 2) return vk::kInsufficientServoCalibrationData;

  float sum = 0, sumSq = 0;
  for (size_t i = 1; i < table.size(); ++i) {
    float delta = static_cast<float>(sigma * (static_cast<int>(table[i].value) - static_cast<int>(table[i - 1].value)));
    // Catches values out of order that were appended at the end of the table, and leaves them out
    // of the slope statistics.
    if (delta <= 0) {
      ++state.servo.dropped;
      state.servo.orderFault = true;
      state.servo.tableFault = true;
    } else {
      float k = delta / (table[i].angle - table[i - 1].angle);
      sum += k;
      sumSq += k * k;
    }
  }
  float& quality = hb.servoQuality[axis];
  // With an order fault the previous quality stays, unless bit 0 of the simulator flags asks for
  // the new one. Two points make a single interval with no spread, hence 0.
  if (!state.servo.orderFault || (sim.flags & 0x01)) {
    float m = static_cast<float>(table.size() - 1);
    quality = table.size() > 2 ? Sqrtf(std::fabs((sumSq - sum * sum / m) / m)) * 200 / (sum / m) : 0.0f;
  }
  float slope = (static_cast<float>(table.back().value) - static_cast<float>(table.front().value)) /
                (table.back().angle - table.front().angle);
  SetSlope(hs, axis, slope);

  // Copied, and the inner values computed, before the inserts shift the table and change its ends.
  ServoPoint first = table.front(), last = table.back();
  int16_t inFirst = RoundedServo(state, head, axis, first.angle / kDegree + 10.0f);
  int16_t inLast = RoundedServo(state, head, axis, last.angle / kDegree - 10.0f);
  // Mirrors the value found 10 degrees inside the end to a point 10 degrees outside it. If the
  // first value is 8000 and the inner one 8200, the new one is 7800.
  table.insert(table.begin(),
               ServoPoint{first.angle - 10.0f * kDegree, static_cast<uint16_t>(2 * first.value - inFirst), 0});
  table.push_back(ServoPoint{last.angle + 10.0f * kDegree, static_cast<uint16_t>(2 * last.value - inLast), 0});
  SyncTable(hs, axis);
  SetSteps(state, head, axis, slope);
  ServoLimits(state, head, false);
  return 0;
}

// Sets up a head from a few alignment measurements instead of a set of reference points: two
// synthetic camera points and a straight two-point servo table per axis.
uint16_t ComputeHeadAlignment(EngineState& state, int head) {
  SimulatorRecord& sim = state.env.simulator;
  HeadBlock& hb = sim.heads[head];
  HeadState& hs = state.heads[head];
  HeadGeometry& g = hs.geometry;
  Vec3 P = LaserExit(sim), Q = ImagerPoint(sim);
  uint16_t type = hb.imagerType;
  float w = type == 1 ? 164.0f : (type == 2 ? 356.0f : 640.0f);
  float H1 = hb.pivot[2] + sim.referenceDistance + Q.z;
  float H2 = hb.pivot[2] + sim.referenceDistance + P.z;
  // Pixels per unit of tangent. A half width of 640 pixels covering 1 m at 4 m gives 2560, so a
  // spot 256 pixels off centre lies at tangent 0.1.
  float s = w * H1 / hb.viewHalfWidth;
  float sigma = 1;
  if (sim.mirrorImager != 0) {
    s = -s;
    sigma = -1;
  }
  float cx = g.imagerCentre[0], cy = g.imagerCentre[1];
  float ex = (cx - hb.imagerCentre[0]) / s, ey = (hb.imagerCentre[1] - cy) / s;
  float phiX = Atanf(ex), phiY = Atanf(ey);
  Vec3 centre = Normalise({ex, ey, -1});
  Vec3 b1 = Normalise(Cross(centre, kAxisY));
  ToArray(centre, g.keptCentre);
  ToArray(b1, g.keptBasis1);
  ToArray(centre, g.centre);
  ToArray(b1, g.basis1);
  ToArray(Normalise(Cross(b1, centre)), g.basis2);
  auto st = static_cast<int16_t>(s);
  g.cameraCount = 2;
  g.camera[0] = CameraPoint{0, st, 0, sigma, 0};
  // The minus sign is there because image rows count downwards: with a scale of 2560, a spot 256
  // rows below the centre gives w = -0.1.
  g.camera[1] = CameraPoint{kPi / 2, 0, st, 0, -sigma};
  hb.centreOnWall[0] = H1 * centre.x;
  hb.centreOnWall[1] = H1 * centre.y;
  hb.cameraQuality = 0;

  float px = 0, py = 0;
  if (!NoSpot(hb.laserSpot[0])) {
    // Finds where the laser meets the wall as seen by the imager, then measures from the laser
    // exit instead. Without a recorded spot both offsets stay 0.
    px = Tanf(Atanf((hb.laserSpot[0] - cx) / s) + phiX) * H1 + Q.x - P.x;
    py = Tanf(Atanf((cy - hb.laserSpot[1]) / s) + phiY) * H1 + Q.y - P.y;
  }
  g.panOffset = Atanf(px / H2);
  g.tiltOffset = Atanf(py / H2);
  hb.laserOffset[0] = px;
  hb.laserOffset[1] = py;
  if (sim.flags & 0x02) hb.laserOffset[0] = Atanf(Sqrtf(px * px + py * py) / H2) / kDegree;

  float D = sim.markDistance;
  for (int axis = 0; axis < 2; ++axis) {
    float slope;
    if (D == 0) {
      // Without a mark distance the measured step count covers 90 degrees: 3142 steps give about
      // 2000 per radian. Otherwise the angle turned is worked out from the mark's position, the
      // laser exit and the laser's offset angle.
      slope = hb.quarterTurn[axis] / (kPi / 2);
    } else {
      float V = hb.pivot[2] + sim.referenceDistance;
      float across = axis == 0 ? D - hb.pivot[0] : D - hb.pivot[1];
      float r1 = Sqrtf(across * across + V * V);
      float gl = axis == 0 ? P.x : P.y;
      float r2 = Sqrtf(gl * gl + P.z * P.z);
      float offset = axis == 0 ? g.panOffset : g.tiltOffset;
      slope = hb.quarterTurn[axis] /
              (Acosf(Clamp1(V / r1)) - Asinf(Clamp1(Cosf(Asinf(Clamp1(-P.z / r2)) + offset) * r2 / r1)) - offset);
    }
    int sg = Sigma(state, head, axis);
    if (sg < 0) slope = -slope;
    SetSlope(hs, axis, slope);
    std::vector<ServoPoint>& table = hs.tables[axis];
    try {
      table.assign(2, ServoPoint{});
    } catch (const std::bad_alloc&) {
      return vk::kInsufficientMemory;
    }
    uint16_t centreValue = kServoCentre[axis];
    table[0] = ServoPoint{0, centreValue, 0};
    table[1] = ServoPoint{1, static_cast<uint16_t>(centreValue + static_cast<int>(slope)), 0};
    // The value must move by at least one step per radian in the servo's own direction, or the
    // table is marked faulty.
    if (!(sg * (static_cast<int>(table[1].value) - static_cast<int>(centreValue)) >= 1)) state.servo.tableFault = true;
    SyncTable(hs, axis);
    SetSteps(state, head, axis, slope);
    hb.servoQuality[axis] = 0;
  }
  ServoLimits(state, head, false);
  return 0;
}

// Loads a stored table as it is. The servo type is reset to 0, so Sigma returns 1 and the stored
// slope and values carry their own direction. Fewer than two points leave an empty table and
// return success without setting defined.
uint16_t UnpackServoCalibration(EngineState& state, int head, int axis, float slope, uint16_t count,
                                const StoredServoPoint* points) {
  HeadState& hs = state.heads[head];
  state.env.simulator.heads[head].servoType[axis] = 0;
  SetSlope(hs, axis, slope);
  std::vector<ServoPoint>& table = hs.tables[axis];
  std::vector<ServoPoint>().swap(table);
  SyncTable(hs, axis);
  if (count < 2 || points == nullptr) return 0;
  for (uint16_t i = 1; i < count; ++i)
    if (!(points[i].angle > points[i - 1].angle)) return vk::kCalibrationDataWithinSimulatorIsInvalid;
  try {
    table.reserve(count);
  } catch (const std::bad_alloc&) {
    return vk::kInsufficientMemory;
  }
  for (uint16_t i = 0; i < count; ++i)
    table.push_back(ServoPoint{points[i].angle, static_cast<uint16_t>(points[i].value), 0});
  SyncTable(hs, axis);
  hs.geometry.defined = 1;
  SetSteps(state, head, axis, slope);
  ServoLimits(state, head, false);
  return 0;
}

void UpdateRoomGeometry(EngineState& state) {
  // Needs both the simulator and the room; with only one of them the old values stay.
  if ((state.env.word & (kEnvSimulator | kEnvRoom)) != (kEnvSimulator | kEnvRoom)) return;
  const RoomGeometry& rg = state.env.geometry;
  const SimulatorRecord& sim = state.env.simulator;
  Vec3 Q = ImagerPoint(sim);
  state.servo.imagerOffset = rg.right * Q.x + rg.up * Q.y + rg.back * Q.z;
  Vec3 O = FromArray(state.env.room.simulator);
  for (int head = 0; head < 2; ++head) {
    HeadState& h = state.heads[head];
    const HeadBlock& hb = sim.heads[head];
    h.position = O + rg.right * hb.pivot[0] + rg.up * hb.pivot[1] + rg.back * hb.pivot[2];
    // Each value is the constant term of a plane through the pivot, so that Dot(x, axis) + plane
    // is zero at the head itself.
    h.plane[0] = -Dot(h.position, rg.right);
    h.plane[1] = -Dot(h.position, rg.up);
    h.plane[2] = -Dot(h.position, rg.back);
    // Starts from the kept simulator-axis vectors each time; turning the current ones would add up
    // rotations over repeated calls.
    Vec3 c = FromArray(h.geometry.keptCentre), b = FromArray(h.geometry.keptBasis1);
    Vec3 centre = rg.right * c.x + rg.up * c.y + rg.back * c.z;
    Vec3 b1 = rg.right * b.x + rg.up * b.y + rg.back * b.z;
    ToArray(centre, h.geometry.centre);
    ToArray(b1, h.geometry.basis1);
    ToArray(Normalise(Cross(b1, centre)), h.geometry.basis2);
  }
}

// Takes four offsets indexed by head * 2 + axis, so head 1 pan is number 2. Null reuses the ones
// given earlier, and does nothing if there were none. Without a simulator the offsets are only
// stored.
void ApplyServoCalibration(EngineState& state, const int16_t* offsets) {
  ServoState& s = state.servo;
  if (offsets != nullptr) {
    for (int i = 0; i < 4; ++i) {
      s.kept[i] = offsets[i];
      s.effective[i] = static_cast<int16_t>(s.kept[i] + s.adjust[i]);
    }
    s.offsetsKnown = true;
    if (!(state.env.word & kEnvSimulator)) return;
  } else if (!s.offsetsKnown) {
    return;
  }
  for (int head = 0; head < 2; ++head) {
    HeadState& h = state.heads[head];
    for (int axis = 0; axis < 2; ++axis) {
      if (s.offsetsPending) {
        // Pending offsets go straight into the table values, for example 9200 with 5 becomes 9205,
        // so no angle correction is needed on top. The table keeps its size, so its pointer
        // remains valid.
        for (ServoPoint& p : h.tables[axis]) p.value = static_cast<uint16_t>(p.value + s.effective[head * 2 + axis]);
        h.angleCorrection[axis] = 0;
      } else {
        h.angleCorrection[axis] = DefaultServoValue(state, head, axis, s.effective[head * 2 + axis]);
      }
    }
  }
  // Cleared only after both heads are done, and it stops a later call from adding the offsets to
  // the table values again.
  s.offsetsPending = false;
  for (int head = 0; head < 2; ++head) ServoLimits(state, head, true);
}

}  // namespace vk::engine
