#include "shot_queries.h"

#include <cmath>

#include "charge.h"
#include "shot.h"
#include "traps.h"

namespace vk::engine {

namespace {

// The trap of a shot query: defined, launched and shot at.
uint16_t ShotTrap(EngineState& state, uint32_t trap, const TrapState** row) {
  *row = FindDefinedTrap(state, trap);
  if (*row == nullptr) return vk::kUndefinedTrap;
  if (!((*row)->flags & kRowLaunched)) return vk::kUnlaunchedTrap;
  if (!((*row)->flags & kRowShotHeld)) return vk::kUndefinedShot;
  return 0;
}

// The charge's position at t with the offset added in its frame.
Vec3 OffsetChargeAt(const EngineState& state, const TrapState& row, Vec3 offset, uint16_t frame, float t) {
  const FlightSample c = ShotPositionAtTime(state, row, t);
  Vec3 p = PositionOf(c);
  OffsetPointInFrame(row, offset, frame, &p, VelocityOf(c));
  return p;
}

// Bisection on time for the charge's path length or horizontal range: a positive value counts
// from the muzzle, a negative one back from the closest approach.
float TimeAtLength(const EngineState& state, const TrapState& row, float L, bool horizontal) {
  const ShotState& shot = row.shot;
  const float atApproach = horizontal ? shot.horizontalRange : shot.pathLength;
  float lo = 0, hi = L > 0 ? shot.displayEndTime : (L < 0 ? shot.lastShot.flightTime : 0.0f), mid = 0;
  for (int n = 0; n < 100; ++n) {
    mid = (lo + hi) / 2;
    const FlightSample c = ShotPositionAtTime(state, row, mid);
    const float length = horizontal ? c.horizontal : c.length;
    const bool upper = L < 0 ? atApproach - length < -L : L <= length;
    (upper ? hi : lo) = mid;
    if (hi - lo < 1e-4f) break;
  }
  return mid;
}

}  // namespace

void OffsetPointInFrame(const TrapState& row, Vec3 offset, uint16_t frame, Vec3* point, Vec3 direction) {
  const TrapView& v = row.view;
  Vec3 a = v.right, b = -v.back, c = v.up;  // frame 1: the room's axes, b towards the front wall
  switch (frame & 3) {
    case 0: {
      const Vec3 d = Normalise(direction);
      // A charge moving along the room's lateral axis has no frame of its own: the room's axes
      // serve.
      if (std::fabs(Dot(d, v.right)) <= 0.99999f) {
        c = Normalise(Cross(v.right, d));
        a = Normalise(Cross(d, c));
        b = d;
      }
      break;
    }
    case 1:
      break;
    default:
      a = kAxisX;
      b = kAxisY;
      c = kAxisZ;
      break;
  }
  *point = *point + a * offset.x + b * offset.y + c * offset.z;
}

void FindShotTime(const EngineState& state, const TrapState& row, Vec3 offset, uint16_t frame, float d, Vec3* point,
                  float* time) {
  const ShotState& shot = row.shot;
  // From the muzzle outwards; a negative distance counts back from the closest approach and is
  // measured from the charge there.
  const bool back = d < 0;
  const float reach = std::fabs(d);
  const float from = back ? shot.lastShot.flightTime : 0.0f;
  const float to = back ? 0.0f : shot.displayEndTime;
  const Vec3 B = PositionOf(ShotPositionAtTime(state, row, from));
  const Vec3 F = OffsetChargeAt(state, row, offset, frame, to);
  if (Length(F - B) <= reach) {
    *time = to;
    *point = F;
    return;
  }
  float near = from, far = to, mid = from;
  Vec3 P = B;
  for (int n = 0; n < 100; ++n) {
    mid = (near + far) / 2;
    P = OffsetChargeAt(state, row, offset, frame, mid);
    (Length(P - B) > reach ? far : near) = mid;
    if (std::fabs(far - near) < 1e-4f) break;
  }
  *time = mid;
  *point = P;
}

uint16_t GetShotPosition(EngineState& state, uint32_t trap, float time, float* position) {
  if ((state.env.word & kEnvComplete) != kEnvComplete) return vk::kEnvironmentNotDefined;
  const TrapState* row;
  if (uint16_t e = ShotTrap(state, trap, &row)) return e;
  if (!(time >= 0) || !std::isfinite(time)) return vk::kInvalidTimeValue;
  if (position != nullptr) ToArray(PositionOf(ShotPositionAtTime(state, *row, time)), position);
  return 0;
}

uint16_t GetShotPositionEx(EngineState& state, uint32_t trap, ShotPositionQuery* q) {
  if (q == nullptr || q->size != sizeof(ShotPositionQuery)) return vk::kStructureIsIncorrectLength;
  if (!(state.env.word & kEnvPhysical)) return vk::kEnvironmentNotDefined;
  const TrapState* row;
  if (uint16_t e = ShotTrap(state, trap, &row)) return e;
  if (q->mode > 3) return vk::kBadPositionMode;
  const Vec3 offset = FromArray(q->offset);
  // A time or a length that is no number has no place on the path.
  if (q->mode == 0 && !std::isfinite(q->time)) return vk::kInvalidTimeValue;
  const float input = q->mode == 2 ? q->range : q->length;
  if ((q->mode != 0 && !std::isfinite(input)) || !std::isfinite(offset.x) || !std::isfinite(offset.y) ||
      !std::isfinite(offset.z))
    return vk::kInvalidDistanceValue;

  const ShotState& shot = row->shot;
  float t = q->time;
  Vec3 position;
  switch (q->mode) {
    case 0:
      if (t < 0) t = shot.lastShot.flightTime - t;
      break;
    case 1:
    case 2:
      t = TimeAtLength(state, *row, input, q->mode == 2);
      break;
    default:
      FindShotTime(state, *row, offset, q->frame, input, &position, &t);
      break;
  }
  const FlightSample c = ShotPositionAtTime(state, *row, t);
  q->time = t;
  if (q->mode != 1) q->length = c.length;
  if (q->mode != 2) q->range = c.horizontal;
  q->patternRadius = PatternRadius(shot.lastShot, c.length);
  position = PositionOf(c);
  const Vec3 velocity = VelocityOf(c);
  OffsetPointInFrame(*row, offset, q->frame, &position, velocity);
  ToArray(position, q->position);
  ToArray(Normalise(velocity), q->direction);
  q->speed = Length(velocity);
  const Vec3 S = row->view.position, from = position - S;
  q->horizontalDistance = Sqrtf(static_cast<double>(from.x) * from.x + static_cast<double>(from.y) * from.y);
  q->distance = Length(from);
  TiltAndHeading(Normalise(velocity), &q->tilt, &q->heading);
  return 0;
}

}  // namespace vk::engine
