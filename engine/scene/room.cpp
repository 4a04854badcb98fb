/*
 * Turns a spot on a room surface, or a clay in flight, into the head angles and servo values that
 * point a laser at it. Surface coordinates become a room point, a line from the shooter's eye
 * through that point is followed to the wall, ceiling or sloping part it meets, and the head's
 * tables turn the resulting angles into servo values. The functions read the engine state through
 * a const reference and keep nothing between calls. Where a function returns a status, 0 means
 * success, and the outputs count only then.
 */
#include "room.h"

#include <algorithm>
#include <cmath>

#include "flight.h"
#include "traps.h"

namespace vk::engine {

namespace {

constexpr float kEps = 1e-5f;

enum class Origin { kEye, kSimulator, kAbsolute };

// The absolute bit wins over the simulator bit, and a code with neither is relative to the eye.
Origin OriginOf(uint16_t code) {
  if (code & kOriginAbsolute) return Origin::kAbsolute;
  if (code & kOriginSimulator) return Origin::kSimulator;
  return Origin::kEye;
}

bool Reversed(const EngineState& state, int head, int axis) {
  return (state.env.simulator.heads[head].servoType[axis] & 1) != 0;
}

// Follows the straight line through both points without clamping, so an angle outside them
// extrapolates. Points 0.1 -> 1000 and 0.3 -> 2000 give 1500 at 0.2 (m = 0.5) and 2500 at 0.4 (m =
// 1.5). The two angles must differ.
float Interpolate(const ServoPoint& p0, const ServoPoint& p1, float angle, float* m) {
  float f = (angle - p0.angle) / (p1.angle - p0.angle);
  if (m != nullptr) *m = f;
  return static_cast<float>(p0.value) + (static_cast<float>(p1.value) - static_cast<float>(p0.value)) * f;
}

}  // namespace

RoomView GetRoomView(const EngineState& state) {
  const RoomRecord& r = state.env.room;
  const ShooterRecord& s = state.env.shooter;
  RoomView v;
  v.H = r.wallHeight;
  v.yL = r.lowestHeight;
  v.zD = r.depthLimit;
  v.xL = r.leftWall;  // kept as the plane's x
  v.xR = r.rightWall;
  v.dL = r.leftWallDepth;
  v.dR = r.rightWallDepth;
  v.Sx = r.simulator[0];
  // The simulator's height takes the pivot of head 0, whichever head is being aimed.
  v.Sy = r.simulator[1] + state.env.simulator.heads[0].pivot[1] + state.env.simulator.imager[1];
  v.y0 = state.env.geometry.slopeY0;
  v.zS = state.env.geometry.slopeZ;
  v.n = state.env.geometry.slopeNormal;
  v.eye = {s.eyeAcross, s.eyeHeight, s.eyeDistance};
  v.aimAcross = s.aimAcross;
  return v;
}

// Places the point on the flat plane of its surface; neither the slope nor the room's limits are
// looked at here. Surface numbers 4 to 7 are refused.
uint16_t ConvertWallCoordinates(const EngineState& state, float u, float v, uint16_t code, uint16_t options,
                                Vec3* out) {
  uint16_t surface = code & 7;
  if (surface > kSurfaceRight) return vk::kWallTypeIsInvalid;
  RoomView room = GetRoomView(state);
  Origin origin = OriginOf(code);
  Vec3 p{u, v, 0};
  float base = 0;
  if (origin == Origin::kEye) {
    p = {u + room.eye.x, v + room.eye.y, 0};
    base = room.eye.z;
  } else if (origin == Origin::kSimulator) {
    p = {u + room.Sx, v + room.Sy, 0};
  }
  switch (surface) {
    case kSurfaceFront:
      p.z = 0;
      // The aim point replaces the across origin only; the height keeps the origin chosen above.
      if (code & kOriginAimPoint) p.x = u + room.aimAcross;
      break;
    case kSurfaceCeiling:
      p.y = room.H;
      p.z = v + base;
      break;
    case kSurfaceLeft:
      p.x = room.xL;
      // Seen from the eye, u runs towards the front wall on the left side and away from it on the
      // right: with the eye at z = 5, u = 2 gives z = 3 here and z = 7 on the right wall.
      p.z = origin == Origin::kEye ? room.eye.z - u : ((options & kOptSignedLeft) ? u : std::fabs(u));
      break;
    default:
      p.x = room.xR;
      p.z = origin == Origin::kEye ? u + room.eye.z : std::fabs(u);
      break;
  }
  *out = p;
  return 0;
}

// Moves u and v to or from the origin of their code, in place. Absolute codes and surfaces above 3
// succeed with both values unchanged.
uint16_t ShiftSurfaceOrigin(const EngineState& state, float* u, float* v, uint16_t code, bool add) {
  if (code >= 0xA0 || (code & 0x60) == 0x60) return vk::kWallTypeIsInvalid;
  uint16_t surface = code & 7;
  if ((code & kOriginAbsolute) || surface > kSurfaceRight) return 0;
  RoomView room = GetRoomView(state);
  bool eye = OriginOf(code) == Origin::kEye;
  float ou = 0, ov = 0;
  switch (surface) {
    case kSurfaceFront:
      ou = eye ? ((code & kOriginAimPoint) ? room.aimAcross : room.eye.x) : room.Sx;
      ov = eye ? room.eye.y : room.Sy;
      break;
    case kSurfaceCeiling:
      ou = eye ? room.eye.x : room.Sx;
      ov = eye ? room.eye.z : 0.0f;
      break;
    case kSurfaceLeft:
      // Mirroring u about the eye is its own inverse, so add and subtract share the formula: with
      // the eye at 5, 2 becomes 3 and 3 becomes 2 again.
      if (eye) {
        *u = room.eye.z - *u;
        *v = add ? *v + room.eye.y : *v - room.eye.y;
        return 0;
      }
      ov = room.Sy;
      break;
    default:
      ou = eye ? room.eye.z : 0.0f;
      ov = eye ? room.eye.y : room.Sy;
      break;
  }
  *u = add ? *u + ou : *u - ou;
  *v = add ? *v + ov : *v - ov;
  return 0;
}

// Solves o + d * s for the plane of the surface; d needs no unit length, and a plane behind the
// origin gives a negative s and fails.
uint16_t ProjectToRoom(const EngineState& state, Vec3 o, Vec3 d, uint16_t surface, Vec3* out) {
  if (surface > kSurfaceRight) return vk::kWallTypeIsInvalid;
  RoomView room = GetRoomView(state);
  float s;
  switch (surface) {
    case kSurfaceFront:
      s = -o.z / d.z;
      break;
    case kSurfaceCeiling:
      s = (room.H - o.y) / d.y;
      break;
    case kSurfaceLeft:
      s = (room.xL - o.x) / d.x;
      break;
    default:
      s = (room.xR - o.x) / d.x;
      break;
  }
  // A line parallel to the plane never meets it: its s is infinite or not a number.
  if (!(s >= kEps) || !std::isfinite(s)) return vk::kOutOfSimulatorOrRoomRange;
  Vec3 p = o + d * s;
  // Rounding can leave the point just off its plane. The exact value is stored because
  // LocateOnRoomSurface recognises a side wall by comparing x for equality.
  switch (surface) {
    case kSurfaceFront:
      p.z = 0;
      break;
    case kSurfaceCeiling:
      p.y = room.H;
      break;
    case kSurfaceLeft:
      p.x = room.xL;
      break;
    default:
      p.x = room.xR;
      break;
  }
  *out = p;
  return 0;
}

// Pulls a point that lies beyond the sloping part back onto it, along the line from o; other
// points stay as they are. With y0 = 3, zS = 2 and n = (0, 0.707, -0.707), the line from (0, 1, 5)
// to (0, 5, 1) is cut at 0.875 of its length, giving (0, 4.5, 1.5).
uint16_t IntersectRoomWall(const EngineState& state, Vec3 o, Vec3* point) {
  RoomView room = GetRoomView(state);
  Vec3 P = *point;
  Vec3 Q{0, room.y0, 0};
  if (P.y <= room.y0 || P.z >= room.zS || Dot(P - Q, room.n) < 0) return 0;
  Vec3 d = P - o;
  float dn = Dot(d, room.n);
  if (std::fabs(dn) < kEps) return vk::kOutOfSimulatorOrRoomRange;
  P = o + d * (Dot(Q - o, room.n) / dn);
  if (!(P.y >= room.y0 - kEps && P.z <= room.zS + kEps)) return vk::kOutOfSimulatorOrRoomRange;
  *point = P;
  return 0;
}

// Tries the side wall on the line's side, then the front wall, then the ceiling, and takes the
// first hit within bounds. A side wall of depth 0 counts as absent, so the line goes on to the
// next surface.
uint16_t IntersectRoom(const EngineState& state, Vec3 o, Vec3 d, Vec3* out) {
  RoomView room = GetRoomView(state);
  Vec3 P;
  if (std::fabs(d.x) > kEps && (d.x < 0 ? room.dL : room.dR) != 0.0f) {
    if (uint16_t e = ProjectToRoom(state, o, d, d.x < 0 ? kSurfaceLeft : kSurfaceRight, &P)) return e;
    // Hits exactly on the ceiling edge or in the front corner are left to the later surfaces.
    if (P.y < room.H && P.z > 0) {
      uint16_t e = IntersectRoomWall(state, o, &P);
      if (e == 0) *out = P;
      return e;
    }
  }
  if (d.z <= -kEps) {
    if (uint16_t e = ProjectToRoom(state, o, d, kSurfaceFront, &P)) return e;
    if (P.y <= room.H) {
      uint16_t e = IntersectRoomWall(state, o, &P);
      if (e == 0) *out = P;
      return e;
    }
  }
  if (!(d.y >= kEps)) return vk::kOutOfSimulatorOrRoomRange;
  if (uint16_t e = ProjectToRoom(state, o, d, kSurfaceCeiling, &P)) return e;
  uint16_t e = IntersectRoomWall(state, o, &P);
  if (e == 0) *out = P;
  return e;
}

// The nominal point only gives a direction from the eye; the spot returned may be on another
// surface. With the eye at height 1.5 and z = 4 and a ceiling at 3, a front wall point at height
// 4.5 ends on the ceiling at z = 2, if no slope cuts the line earlier.
uint16_t LocateOnRoomSurface(const EngineState& state, float u, float v, uint16_t code, uint16_t options, Vec3* out) {
  Vec3 R;
  if (uint16_t e = ConvertWallCoordinates(state, u, v, code, options, &R)) return e;
  RoomView room = GetRoomView(state);
  Vec3 P;
  if (uint16_t e = IntersectRoom(state, room.eye, R - room.eye, &P)) return e;
  if (!(options & kOptNoRangeCheck)) {
    // Below the ceiling each side wall has its own depth limit; everywhere else the room's limit
    // holds.
    float depth = room.zD;
    if (P.y < room.H) {
      if (P.x == room.xL) depth = room.dL;
      if (P.x == room.xR) depth = room.dR;
    }
    bool inside = P.x >= room.xL - kEps && P.x <= room.xR + kEps && P.y >= room.yL - kEps && P.y <= room.H + kEps &&
                  P.z >= 0 && P.z <= depth + kEps;
    if (!inside) return vk::kOutOfSimulatorOrRoomRange;
  }
  *out = P;
  return 0;
}

// Scales the view vector until it meets the front plane or, if that is too high, the ceiling. With
// eye.z = 4, the view (-2, 1, 0.5) is doubled to u = 2, v = 1. Side walls are not chosen here:
// LocateOnRoomSurface follows the same line on to them.
uint16_t ProjectPointToRoom(const EngineState& state, const TrapState& row, Vec3 point, bool locate, float* u, float* v,
                            uint16_t* surface) {
  RoomView room = GetRoomView(state);
  Vec3 view = TrapViewCoordinates(row, point);
  float a = view.x, b = view.y, c = view.z;
  bool front = false;
  if (a <= -0.01f) {
    float s = -room.eye.z / a;
    if (s * c <= room.H - room.eye.y) {
      *surface = kSurfaceFront;
      *u = s * b;
      *v = s * c;
      front = true;
    }
  }
  if (!front) {
    if (!(c >= 0.01f)) return vk::kOutOfSimulatorOrRoomRange;
    float s = (room.H - room.eye.y) / c;
    *surface = kSurfaceCeiling;
    *u = s * b;
    *v = s * a;
  }
  // The located point is dropped; only the status of the range check is wanted.
  if (locate) {
    Vec3 at;
    return LocateOnRoomSurface(state, *u, *v, *surface, 0, &at);
  }
  return 0;
}

Vec3 HeadCoordinates(const EngineState& state, int head, Vec3 R) {
  const RoomGeometry& g = state.env.geometry;
  const HeadState& h = state.heads[head];
  return {Dot(R, g.right) + h.plane[0], Dot(R, g.up) + h.plane[1], -(Dot(R, g.back) + h.plane[2])};
}

// Finds the spot on the room surface, its angles as seen from the head, then the servo values. A
// null aim makes this a pure reachability test.
uint16_t ComputeLaserPosition(const EngineState& state, float u, float v, uint16_t code, int head, uint16_t options,
                              LaserAim* aim, bool wantServo) {
  Vec3 R;
  if (uint16_t e = LocateOnRoomSurface(state, u, v, code, options, &R)) return e;
  const HeadState& hs = state.heads[head];
  const SimulatorRecord& sim = state.env.simulator;
  float D = Length(R - hs.position);
  float phi0 = hs.geometry.panOffset, theta0 = hs.geometry.tiltOffset;
  // The laser leaves the head beside the pivot axis, so the angles need a correction that shrinks
  // with distance: an exit offset of 0.05 at D = 5 with no pan offset gives about 0.01 radians.
  float phiC = Asinf(Clamp1(Cosf(phi0) * sim.laserExit[0] / D)) + phi0;
  float thetaC = Asinf(Clamp1(Cosf(theta0) * sim.laserExit[1] / D)) + theta0;
  Vec3 hc = HeadCoordinates(state, head, R);
  float a = hc.x, h = hc.y, d = hc.z;
  float pan, tilt;
  // Above 45 degrees the ratios are taken over h, since d may be near zero or negative there. With
  // a = 0 and h = 2, d = 1 gives a tilt of 63.4 degrees and d = -0.5 gives 104, before thetaC.
  if (h > d) {
    if (h < 0.01f) return vk::kOutOfSimulatorOrRoomRange;
    int maxAngle = state.setup.MaxHeadAngle;
    // A limit of 85 refuses spots with d / h below tan(5 degrees), about 0.087, which includes
    // those behind the head. A limit of 0 turns the test off.
    if (maxAngle != 0 && (options & kOptMaxHeadAngle) && Tanf((90.0f - static_cast<float>(maxAngle)) * kDegree) > d / h)
      return vk::kOutOfSimulatorOrRoomRange;
    float sigma = d > 0 ? -1.0f : 1.0f;
    // Overhead or behind, a / d gives no usable pan, so pan is fixed at 0 and only spots close to
    // the centre plane are accepted.
    if (d / h < 1e-5f) {
      if (std::fabs(a / h) > 0.05f) return vk::kOutOfSimulatorOrRoomRange;
      pan = 0;
      tilt = kPi / 2 + sigma * Atanf(std::fabs(d / h)) - thetaC;
    } else {
      pan = Atanf(a / d) - phiC;
      tilt = kPi / 2 + sigma * Atanf(Sqrtf((a / h) * (a / h) + (d / h) * (d / h))) - thetaC;
    }
  } else {
    if (d < 0.01f) return vk::kOutOfSimulatorOrRoomRange;
    pan = Atanf(a / d) - phiC;
    tilt = Atanf((h / d) / Sqrtf((a / d) * (a / d) + 1)) - thetaC;
  }
  if (!(options & kOptNoRangeCheck) && !(tilt >= kTiltLowest && tilt <= kTiltHighest))
    return vk::kOutOfSimulatorOrRoomRange;
  if (aim == nullptr) return 0;
  aim->pan = pan;
  aim->tilt = tilt;
  aim->servoValid = false;
  if (!wantServo) return 0;
  float values[2];
  // A table that is too short still leaves valid angles: the call succeeds with servoValid false.
  if (ServoValueFromAngle(state, head, 0, pan, &values[0], true) != 0 ||
      ServoValueFromAngle(state, head, 1, tilt, &values[1], true) != 0)
    return 0;
  // The values come without servo offsets at this point, so the adjustment is looked up
  // independently of them; the offsets are added afterwards.
  if (!(options & kOptNoLaserAdjust)) {
    int16_t at[2] = {static_cast<int16_t>(std::lround(values[0])), static_cast<int16_t>(std::lround(values[1]))};
    float correction[2];
    LookUpLaserAdjust(state, head, at, correction);
    values[0] += correction[0];
    values[1] += correction[1];
  }
  if (!(options & kOptNoServoOffsets)) {
    values[0] += static_cast<float>(state.servo.effective[head * 2]);
    values[1] += static_cast<float>(state.servo.effective[head * 2 + 1]);
  }
  for (int k = 0; k < 2; ++k) {
    aim->servoReal[k] = values[k];
    aim->servo[k] = static_cast<int16_t>(std::lround(values[k]));
  }
  aim->servoValid = true;
  return 0;
}

// A spot the laser can't reach is reported in the state flags with status 0; position and velocity
// are filled in even then, while pan, tilt and servo keep their earlier values.
uint16_t ClayLaserPosition(const EngineState& state, const TrapState& row, LaserTarget* target, float t, int segment) {
  ClayPosition at;
  if (uint16_t e = ClayPositionAtTime(state, row, t, segment, &at)) return e;
  target->position = at.position;
  target->velocity = at.velocity;
  // Plain assignment, so flags from an earlier call are cleared before new ones are added.
  target->state = at.ended ? kLaserEnded : 0;
  target->flying = at.ended ? 0 : 1;
  // No locating here, because ComputeLaserPosition does it for the same coordinates.
  if (ProjectPointToRoom(state, row, at.position, false, &target->u, &target->v, &target->surface) != 0) {
    target->state |= kLaserUnreachable;
    return 0;
  }
  LaserAim aim;
  if (ComputeLaserPosition(state, target->u, target->v, target->surface, row.laserHead, kOptMaxHeadAngle, &aim, true) !=
      0) {
    target->state |= kLaserUnreachable;
    return 0;
  }
  target->pan = aim.pan;
  target->tilt = aim.tilt;
  target->servo[0] = aim.servo[0];
  target->servo[1] = aim.servo[1];
  return 0;
}

// Needs a table sorted by rising angle. The corrected form adds the head's angle correction before
// the lookup and takes the servo offset off afterwards.
uint16_t ServoValueFromAngle(const EngineState& state, int head, int axis, float angle, float* out, bool corrected) {
  const std::vector<ServoPoint>& table = state.heads[head].tables[axis];
  const uint16_t count = axis == 0 ? state.heads[head].geometry.panCount : state.heads[head].geometry.tiltCount;
  size_t n = std::min<size_t>(count, table.size());
  if (n < 2) {
    *out = 0;
    return 1;
  }
  if (corrected) angle += state.heads[head].angleCorrection[axis];
  // Skips four points at a time, then one at a time, to the first point not below the angle.
  size_t i = 0;
  while (i + 4 <= n && table[i + 3].angle < angle) i += 4;
  while (i < n && table[i].angle < angle) ++i;
  // Keeps i - 1 and i inside the table; angles beyond either end extrapolate from the outermost
  // pair.
  if (i < 1) i = 1;
  if (i > n - 1) i = n - 1;
  float m;
  float value = Interpolate(table[i - 1], table[i], angle, &m);
  // Blends in two wider lines, g reaching one point further back and f one further on. With t =
  // 0.25, s = 1, value 100, g = 104 and f = 96 the result is 101. A larger s means less smoothing.
  if (state.servo.smoothing) {
    size_t next = std::min(i + 1, n - 1);
    size_t prev = i >= 2 ? i - 2 : 0;
    float f = Interpolate(table[i - 1], table[next], angle, nullptr);
    float g = Interpolate(table[prev], table[i], angle, nullptr);
    float t = m < 0 ? 0.0f : (m > 1 ? 1.0f : m);
    float s = state.smoothingFactor;
    value = ((1 - t) * g + s * value + t * f) / (s + 1);
  }
  if (corrected) value -= static_cast<float>(state.servo.effective[head * 2 + axis]);
  *out = value;
  return 0;
}

// Runs the table backwards, from servo value to angle. On a reversed axis the values fall along
// the table, so both the search and the offset change sign: pan with offset 100 looks for 9300, or
// 9100 when reversed. Neighbouring values must differ.
float DefaultServoValue(const EngineState& state, int head, int axis, int16_t offset) {
  const std::vector<ServoPoint>& table = state.heads[head].tables[axis];
  const uint16_t count = axis == 0 ? state.heads[head].geometry.panCount : state.heads[head].geometry.tiltCount;
  size_t n = std::min<size_t>(count, table.size());
  if (n < 2) return 0;
  bool reversed = Reversed(state, head, axis);
  float target = static_cast<float>(kServoCentre[axis]) + (reversed ? -offset : offset);
  size_t i = 0;
  while (i < n && (reversed ? table[i].value > target : table[i].value < target)) ++i;
  if (i < 1) i = 1;
  if (i > n - 1) i = n - 1;
  float v0 = table[i - 1].value, v1 = table[i].value;
  return table[i - 1].angle + (table[i].angle - table[i - 1].angle) * (target - v0) / (v1 - v0);
}

}  // namespace vk::engine
