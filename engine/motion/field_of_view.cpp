/*
 * Works out which rectangle of a wall or the ceiling an imager covers, and shifts the aim of one
 * or two heads until that rectangle sits where the request wants it. HeadFieldOfView turns an aim
 * point into head angles, follows the four image corners to the surface and reduces them to low
 * and high edges. FieldOfView calls it for each head, compares the edges with the wanted ones,
 * moves the aim and computes again. The fitting works in absolute surface coordinates under the
 * motion lock; the request's own origin is converted on entry and restored on exit.
 */
#include "field_of_view.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "charge.h"
#include "head_index.h"
#include "heads.h"
#include "laser_adjust.h"
#include "room.h"
#include "vec3.h"

namespace vk::motion {

using engine::EngineState;
using engine::Vec3;

namespace {

// A room point's absolute surface coordinates.
void SurfacePoint(Vec3 p, uint16_t surface, float* x, float* y) {
  // Only picks components, so it serves directions as well as points. On the side walls the across
  // coordinate is the depth z.
  switch (surface) {
    case engine::kSurfaceFront:
      *x = p.x;
      *y = p.y;
      break;
    case engine::kSurfaceCeiling:
      *x = p.x;
      *y = p.z;
      break;
    default:
      *x = p.z;
      *y = p.y;
      break;
  }
}

// A zero component counts as positive and gives plus infinity.
float Infinite(float component) { return component < 0 ? -kCornerAtInfinity : kCornerAtInfinity; }

// The imager's line of sight through a spot at the head's angles, in room axes (as the aim
// geometry turns it).
uint16_t CornerDirection(const EngineState& state, int head, float pan, float tilt, int16_t x, int16_t y, Vec3* out) {
  // Tilt is applied about the right axis before pan about the up axis; rotations do not commute,
  // so swapping them would give another direction. On an error out is left unwritten.
  Vec3 d;
  if (uint16_t e = engine::ComputeHeadTransform(state, head, x, y, &d)) return e;
  const engine::RoomGeometry& g = state.env.geometry;
  d = engine::RotateAboutAxis(g.right, d, -tilt);
  *out = engine::RotateAboutAxis(g.up, d, pan);
  return 0;
}

// Which limit a field's edge is held to on one axis. The fitting never returns a lock to kFree, so
// a field cannot swing between two limits from pass to pass.
enum Lock { kFree, kLockedLow, kLockedHigh };

}  // namespace

bool ImagerSize(uint16_t type, int* width, int* height) {
  switch (type) {
    case 1:
      *width = 328;
      *height = 248;
      return true;
    case 2:
      *width = 712;
      *height = 584;
      return true;
    case 3:
      *width = 1280;
      *height = 960;
      return true;
    default:
      // An unknown type, zero included, leaves width and height untouched.
      return false;
  }
}

// The aim is solved for head angles once, then each corner pixel is traced at those angles. The
// aim is read as absolute whatever origin the caller's surface code names. On an error out may be
// partly written.
uint16_t HeadFieldOfView(const EngineState& state, int head, int width, int height, uint16_t surface,
                         const float aim[2], float margin, bool throughBarrel, HeadField* out) {
  engine::LaserAim angles;
  const uint16_t code = static_cast<uint16_t>(surface | engine::kOriginAbsolute);
  if (uint16_t e = engine::ComputeLaserPosition(state, aim[0], aim[1], code, head, 0, &angles, false)) return e;
  // Last pixel indices, not sizes: a 328 by 248 imager has its far corner at (327, 247).
  const int16_t xs[4] = {0, static_cast<int16_t>(width - 1), 0, static_cast<int16_t>(width - 1)};
  const int16_t ys[4] = {0, 0, static_cast<int16_t>(height - 1), static_cast<int16_t>(height - 1)};
  for (int k = 0; k < 4; ++k) {
    Vec3 p;
    uint16_t e = engine::ComputeAimGeometry(state, head, angles.pan, angles.tilt, xs[k], ys[k], surface, &p);
    if (e == 0 && throughBarrel) {
      // The corner's wall point becomes a direction along the barrel, which is then projected from
      // the shooter's eye back onto the same surface. A miss here is handled like a miss of the
      // plain line below.
      engine::BarrelDirectionToPoint(state, &p, false);
      const ShooterRecord& s = state.env.shooter;
      e = engine::ProjectToRoom(state, Vec3{s.eyeAcross, s.eyeHeight, s.eyeDistance}, p, surface, &p);
    }
    if (e == 0) {
      SurfacePoint(p, surface, &out->corners[2 * k], &out->corners[2 * k + 1]);
    } else if (e == vk::kOutOfSimulatorOrRoomRange) {
      // The corner's line misses the surface: that side of the field reaches without end.
      Vec3 d;
      if (uint16_t f = CornerDirection(state, head, angles.pan, angles.tilt, xs[k], ys[k], &d)) return f;
      float dx, dy;
      SurfacePoint(d, surface, &dx, &dy);
      out->corners[2 * k] = Infinite(dx);
      out->corners[2 * k + 1] = Infinite(dy);
    } else {
      return e;
    }
  }
  for (int axis = 0; axis < 2; ++axis) {
    float values[4];
    for (int k = 0; k < 4; ++k) values[k] = out->corners[2 * k + axis];
    // The two middle values of the four are the inner edges. Corners at 0, 1, 9 and 10 give 1 to
    // 9, and a margin of 0.1 narrows that to 1.8 to 8.2. A single corner at infinity sorts to an
    // end and so does not stretch the field.
    std::sort(values, values + 4);
    const float size = values[2] - values[1];
    out->low[axis] = values[1] + margin * size;
    out->high[axis] = values[2] - margin * size;
  }
  return 0;
}

namespace {

// The usable extent of a surface from the room set-up, absolute coordinates.
void SurfaceLimits(const EngineState& state, uint16_t surface, bool fullHeight, float limits[4]) {
  const RoomRecord& r = state.env.room;
  // Limits are ordered low across, low up, high across, high up, so an axis finds its pair at
  // [axis] and [axis + 2]. Full height starts walls at the floor and the ceiling at depth zero.
  const float low = fullHeight ? 0.0f : r.lowestHeight;
  switch (surface) {
    case engine::kSurfaceFront:
      limits[0] = r.leftEdge;
      limits[1] = low;
      limits[2] = r.rightEdge;
      limits[3] = r.wallHeight;
      break;
    case engine::kSurfaceCeiling:
      limits[0] = r.leftWall;
      limits[1] = fullHeight ? 0.0f : state.env.geometry.slopeZ;
      limits[2] = r.rightWall;
      limits[3] = r.depthLimit;
      break;
    default:
      limits[0] = 0;
      limits[1] = low;
      limits[2] = surface == engine::kSurfaceLeft ? r.leftWallDepth : r.rightWallDepth;
      limits[3] = r.wallHeight;
      break;
  }
}

// One head's state during the fitting, with separate values per axis. The aim is what gets
// adjusted; step caps one correction, and gain and last adapt its strength from pass to pass.
struct Fitted {
  int index = 0;  // engine head
  float aim[2] = {0, 0};
  float step[2] = {0, 0};
  float gain[2] = {1, 1};
  float last[2] = {0, 0};
  Lock lock[2] = {kFree, kFree};
  HeadField field;
};

}  // namespace

// Checks the request and the link, converts to absolute coordinates, fits the aims and writes the
// result back. Errors up to the end of the fitting leave the request unchanged; kEmptyFieldOfView
// comes after the aims, corners, width and height are already stored.
uint16_t FieldOfView(link::SimLink& link, EngineState& state, uint16_t head, FieldOfViewRequest* r) {
  if (r == nullptr || r->size != sizeof(FieldOfViewRequest)) return vk::kStructureIsIncorrectLength;
  const uint16_t placing = engine::kEnvSimulator | engine::kEnvRoom | engine::kEnvShooter;
  if ((state.env.word & placing) != placing) return vk::kEnvironmentNotDefined;
  if (uint16_t e = link.CheckOpen()) return e;
  if (!link.externalPower()) return vk::kSimulatorExternalPowerIsSwitchedOff;
  if (link.imagerCount == 0) return vk::kSimulatorHasNoHeads;
  // The environment exports replace the geometry under the motion lock.
  std::lock_guard<std::recursive_mutex> lock(link.motionLock);

  uint16_t flags = r->flags;
  const bool both = head == 0;
  int count = 1;
  Fitted heads[2];
  if (both) {
    if (engine::SingleUsableHead(state) >= 0 || link.imagerCount < 2) return vk::kOneHeadForBothHeads;
    // Two heads are always centred as a pair, whatever the caller's flags say.
    flags |= kFieldCentred;
    count = 2;
    // heads[0] takes the low end of the placement axis, so swapped heads start with engine index
    // 1.
    const int first = state.env.room.headsSwapped != 0 ? 1 : 0;
    heads[0].index = first;
    heads[1].index = 1 - first;
  } else {
    if (head > 2) return vk::kInvalidHeadNumber;
    if (uint16_t e = engine::SelectAdjustHead(state, head, false, &heads[0].index)) return e;
  }
  const int placement = (flags & kFieldStacked) ? 1 : 0;
  const uint16_t code = r->surface;
  const uint16_t surface = code & 7;
  const bool barrel = (flags & kFieldThroughBarrel) != 0;
  if (!std::isfinite(r->aim[0]) || !std::isfinite(r->aim[1]) || !std::isfinite(r->margin))
    return vk::kOutOfSimulatorOrRoomRange;

  // Working coordinates: absolute ones of the surface.
  float target[2] = {r->aim[0], r->aim[1]};
  if (uint16_t e = engine::ShiftSurfaceOrigin(state, &target[0], &target[1], code, true)) return e;
  if (surface > engine::kSurfaceRight) return vk::kWallTypeIsInvalid;

  int size[2][2];
  for (int k = 0; k < count; ++k) {
    Fitted& f = heads[k];
    // The imager reported on the link decides the type; the environment's entry is used only if
    // that is absent or zero.
    uint16_t type = link.imagers[f.index].present ? link.imagers[f.index].type : 0;
    if (type == 0) type = state.env.simulator.heads[f.index].imagerType;
    if (!ImagerSize(type, &size[k][0], &size[k][1])) return vk::kSimulatorHasNoHeads;
    // The largest step per pass: the field's size with the head at home, on the front wall.
    const HeadBlock& block = state.env.simulator.heads[f.index];
    const float home[2] = {
        state.env.room.aimAcross + block.centreOnWall[0] + state.env.simulator.imagerOffsets[f.index][0],
        state.env.room.aimHeight + block.centreOnWall[1] + state.env.simulator.imagerOffsets[f.index][1]};
    HeadField atHome;
    // Margin and barrel are left out, as this size only caps the steps.
    if (HeadFieldOfView(state, f.index, size[k][0], size[k][1], engine::kSurfaceFront, home, 0, false, &atHome) == 0) {
      f.step[0] = atHome.Size(0);
      f.step[1] = atHome.Size(1);
    } else {
      // A home the head cannot show (a set-up without its aim point on the wall): steps unlimited.
      f.step[0] = f.step[1] = kCornerAtInfinity;
    }
    f.aim[0] = target[0];
    f.aim[1] = target[1];
  }

  float limits[4];
  if (flags & kFieldGivenLimits) {
    std::copy(r->limits, r->limits + 4, limits);
    if (uint16_t e = engine::ShiftSurfaceOrigin(state, &limits[0], &limits[1], code, true)) return e;
    if (uint16_t e = engine::ShiftSurfaceOrigin(state, &limits[2], &limits[3], code, true)) return e;
    // The left wall's eye-relative distance runs the other way.
    if (limits[0] > limits[2] && (code & 7) == engine::kSurfaceLeft && !(code & 0xA0)) std::swap(limits[0], limits[2]);
  } else {
    SurfaceLimits(state, surface, (flags & kFieldFullHeight) != 0, limits);
  }
  // Written as negated comparisons so that a NaN limit is refused along with an empty or reversed
  // area.
  if (!(limits[0] < limits[2]) || !(limits[1] < limits[3])) return vk::kOutOfSimulatorOrRoomRange;

  auto compute = [&](Fitted& f, int k) {
    return HeadFieldOfView(state, f.index, size[k][0], size[k][1], surface, f.aim, r->margin, barrel, &f.field);
  };
  for (int k = 0; k < count; ++k)
    if (uint16_t e = compute(heads[k], k)) return e;

  if (flags & (kFieldCentred | kFieldKeepInside)) {
    const bool keep = (flags & kFieldKeepInside) != 0;
    const bool centre = (flags & kFieldCentred) != 0;
    // The first pass uses the fields computed above; later passes recompute them for the moved
    // aims.
    for (int pass = 0; pass < kMaxFittingPasses; ++pass) {
      if (pass > 0)
        for (int k = 0; k < count; ++k)
          if (uint16_t e = compute(heads[k], k)) return e;
      float correction[2][2] = {{0, 0}, {0, 0}};
      for (int axis = 0; axis < 2; ++axis) {
        const float lo = limits[axis], hi = limits[axis + 2];
        // Where a field's low edge should go, locking it to a limit it would cross.
        auto bounded = [&](Fitted& f, float low) {
          // Once locked, the edge stays on its limit even when the wanted position would no longer
          // cross it. With limits 0 to 10 and a field of size 4, a wanted low edge of 7 would
          // reach 11, so it locks high at 6.
          const float s = f.field.Size(axis);
          if (keep) {
            if (f.lock[axis] == kLockedLow) return lo;
            if (f.lock[axis] == kLockedHigh) return hi - s;
            if (low < lo) {
              f.lock[axis] = kLockedLow;
              return lo;
            }
            if (low + s > hi) {
              f.lock[axis] = kLockedHigh;
              return hi - s;
            }
          }
          return low;
        };
        if (count == 2 && axis == placement) {
          Fitted& a = heads[0];
          Fitted& b = heads[1];
          const float total = a.field.Size(axis) + b.field.Size(axis);
          // With limits 0 to 10 and sizes 6 and 7 the excess is 3: the first covers -1 to 5 and
          // the second 4 to 11, sharing 4 to 5.
          const float excess = total - (hi - lo);
          const bool locked = a.lock[axis] != kFree || b.lock[axis] != kFree;
          float lowA, lowB;
          if (excess > 0 && !locked) {
            // Too wide together: each overhangs its end by a third of the excess, so the two
            // overlap by the third in the middle.
            lowA = lo - excess / 3;
            lowB = hi + excess / 3 - b.field.Size(axis);
          } else {
            lowA = a.field.low[axis];
            // The pair is centred on the target, the second field starting where the first ends.
            // Limits 0 to 10, sizes 4 and 4 and a target of 8 give low edges 4 and 8; the second
            // would end at 12, so when keeping inside both move back by 2.
            if (centre && !locked) lowA = target[axis] - total / 2;
            lowA = bounded(a, lowA);
            lowB = lowA + a.field.Size(axis);
            if (keep && lowB + b.field.Size(axis) > hi) {
              const float back = lowB + b.field.Size(axis) - hi;
              lowB -= back;
              lowA -= back;
            }
          }
          correction[0][axis] = lowA - a.field.low[axis];
          correction[1][axis] = lowB - b.field.low[axis];
        } else {
          for (int k = 0; k < count; ++k) {
            Fitted& f = heads[k];
            const float s = f.field.Size(axis);
            float low = f.field.low[axis];
            // A field larger than the limits cannot fit, so it is centred over them instead of on
            // the target.
            if (s - (hi - lo) > 0 && f.lock[axis] == kFree) {
              low = (lo + hi) / 2 - s / 2;
            } else {
              if (centre && f.lock[axis] == kFree) low = target[axis] - s / 2;
              low = bounded(f, low);
            }
            correction[k][axis] = low - f.field.low[axis];
          }
        }
      }
      bool moved = false;
      for (int k = 0; k < count; ++k) {
        Fitted& f = heads[k];
        for (int axis = 0; axis < 2; ++axis) {
          float c = correction[k][axis];
          // Corrections below this tolerance count as settled; the negated test also skips a NaN.
          if (!(std::fabs(c) >= 0.0005f)) continue;
          c = std::clamp(c, -f.step[axis], f.step[axis]);
          // The field does not follow the aim linearly, so the gain adapts. A correction in the
          // same direction as the last raises it by 1.3; a change of sign means an overshoot and
          // lowers it, for example from 1.3 to 0.75 and then to about 0.58.
          if (pass > 0 && f.last[axis] != 0) {
            if ((c > 0) == (f.last[axis] > 0))
              f.gain[axis] *= 1.3f;
            else
              f.gain[axis] = f.gain[axis] < 1 ? f.gain[axis] / 1.3f : 0.75f;
          }
          f.aim[axis] += c * f.gain[axis];
          f.last[axis] = c;
          moved = true;
        }
      }
      if (!moved) break;
    }
  }

  HeadField& first = heads[0].field;
  if (flags & kFieldClampReported) {
    for (int axis = 0; axis < 2; ++axis) {
      // Only the reported rectangle is clamped; the corners keep their computed places.
      first.low[axis] = std::clamp(first.low[axis], limits[axis], limits[axis + 2]);
      first.high[axis] = std::clamp(first.high[axis], limits[axis], limits[axis + 2]);
    }
  }
  auto back = [&](float* u, float* v) { engine::ShiftSurfaceOrigin(state, u, v, code, false); };
  float rect[4] = {first.low[0], first.low[1], first.high[0], first.high[1]};
  r->aim[0] = heads[0].aim[0];
  r->aim[1] = heads[0].aim[1];
  back(&r->aim[0], &r->aim[1]);
  std::copy(first.corners, first.corners + 8, r->corners);
  for (int k = 0; k < 4; ++k) back(&r->corners[2 * k], &r->corners[2 * k + 1]);
  if (count == 2) {
    const HeadField& second = heads[1].field;
    r->secondAim[0] = heads[1].aim[0];
    r->secondAim[1] = heads[1].aim[1];
    back(&r->secondAim[0], &r->secondAim[1]);
    std::copy(second.corners, second.corners + 8, r->secondCorners);
    for (int k = 0; k < 4; ++k) back(&r->secondCorners[2 * k], &r->secondCorners[2 * k + 1]);
    // Along the placement axis the fields are joined end to end; across it only the part both
    // heads see counts. Heights of 1 to 5 and 2 to 6 leave 2 to 5.
    const int other = 1 - placement;
    rect[placement] = first.low[placement];
    rect[placement + 2] = second.high[placement];
    rect[other] = std::max(first.low[other], second.low[other]);
    rect[other + 2] = std::min(first.high[other], second.high[other]);
  }
  // Measured before the shift back, while low and high still run in the absolute direction.
  r->width = rect[2] - rect[0];
  r->height = rect[3] - rect[1];
  if (!(r->width > 0) || !(r->height > 0)) return vk::kEmptyFieldOfView;
  back(&rect[0], &rect[1]);
  back(&rect[2], &rect[3]);
  // The left wall's eye-relative distance runs against the absolute one.
  if (rect[0] > rect[2]) std::swap(rect[0], rect[2]);
  std::copy(rect, rect + 4, r->field);
  return 0;
}

}  // namespace vk::motion
