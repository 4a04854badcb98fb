/*
 * Keeps the trap table, in which the trap number is the index into state.traps and row.flags
 * records the kind and stage of each trap. DefineTrap fills a row and enlarges the table when
 * needed; the other entry points find their row through FindDefinedTrap and refuse one that is not
 * defined. Freeing a trap and setting its camera time also need the launched bit, while defining,
 * freeing and setting a view are refused for a busy row. SetTrapView picks a position and back
 * vector, and ComputeTrapView turns them into the basis that TrapViewCoordinates uses.
 */
#include "traps.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>

namespace vk::engine {

namespace {

// Every real field (position to yaw): NaN would slip through each of the range checks below.
bool AllFinite(const TrapDefinition& d) {
  // The fifteen floats must lie without gaps between position and flags. The assertion stops the
  // build when a field is added there without raising the count, and memcpy reads them whatever
  // the alignment of the record.
  float values[15];
  static_assert(sizeof values == offsetof(TrapDefinition, flags) - offsetof(TrapDefinition, position), "fields");
  std::memcpy(values, reinterpret_cast<const char*>(&d) + offsetof(TrapDefinition, position), sizeof values);
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Grows the table so that it holds row trap: trap + 10 rows, the old rows kept.
uint16_t GrowTable(EngineState& state, uint32_t trap) {
  // Widened first, since 0xFFFFFFFF + 10 would wrap to 9 in 32 bits and slip under the limit.
  uint64_t rows = static_cast<uint64_t>(trap) + 10;
  if (rows * sizeof(TrapState) > kTrapTableLimit) {
    state.detailError = 120;
    return vk::kInsufficientMemory;
  }
  // Growth moves every row: a shot evaluation copying a row for another thread holds the
  // shot-evaluation lock, so the table is not moved under it.
  std::unique_lock<EngineLock> hold;
  if (state.shotLock) hold = std::unique_lock<EngineLock>(*state.shotLock);
  try {
    // This may reallocate, which invalidates pointers and references to rows taken earlier.
    state.traps.resize(static_cast<size_t>(rows));
  } catch (const std::bad_alloc&) {
    state.detailError = 120;
    return vk::kInsufficientMemory;
  }
  return 0;
}

}  // namespace

// The result is good until the table next grows. No lock is taken here.
TrapState* FindDefinedTrap(EngineState& state, uint32_t trap) {
  if (trap >= state.traps.size()) return nullptr;
  TrapState& row = state.traps[trap];
  return (row.flags & kRowDefined) ? &row : nullptr;
}

// Checks run from cheap to destructive: size, growth, busy, and then the old content is erased.
// The kinds are tried in the order game path, point, rolling, angle, measured, so the first one
// named wins when several bits are set. Each branch writes the flags last, which leaves the row
// undefined on any error after the erasure.
uint16_t DefineTrap(EngineState& state, const TrapDefinition* definition) {
  if (definition == nullptr || definition->size != static_cast<int32_t>(sizeof(TrapDefinition)))
    return vk::kStructureIsIncorrectLength;
  const TrapDefinition& d = *definition;
  if (d.trap >= state.traps.size()) {
    if (uint16_t e = GrowTable(state, d.trap)) return e;
  }
  // Bound after the growth, because resizing can move the rows.
  TrapState& row = state.traps[d.trap];
  if (row.flags & kRowBusy) return vk::kTargetFromTrapIsBeingDisplayed;

  row.flags = 0;
  row.votes = 0;
  row.segments[0] = FlightSegment{};
  row.segments[1] = FlightSegment{};
  // Swapping with an empty temporary gives the memory back, which clear() would not do.
  std::vector<FlightSample>().swap(row.shot.path);
  row.shot.lastRow = 0;
  if (!AllFinite(d)) return vk::kBadTrapDefinition;

  if (d.flags & kTrapGamePath) {
    row.azimuthSpread = d.azimuthSpread * kDegree;
    // Works on magnitudes, so lowest ends up at or below 0 and highest at or above 0 whatever
    // signs were given.
    row.lowestElevation = -std::fabs(d.lowest) * kDegree;
    row.highestElevation = std::fabs(d.highest) * kDegree;
    row.flags = kRowGamePath | kRowDefined | kRowCalibrated;
    return 0;
  }
  row.P = FromArray(d.position);
  if (d.flags & kTrapPoint) {
    row.launchSpeed = 0;
    row.flags = kRowPoint | kRowDefined | kRowCalibrated;
    return 0;
  }
  row.T = FromArray(d.target);
  Vec3 D = row.T - row.P;
  bool rolling = (d.flags & kTrapRolling) != 0;
  bool angle = !rolling && (d.flags & kTrapAngle) != 0;
  if (angle || rolling) {
    row.distance = Length(D);
    D = Normalise(D);
    // D is a unit vector here, so this is the cosine of its slope. Near 0 the cross product with Z
    // has no usable direction.
    if (Sqrtf(D.x * D.x + D.y * D.y) < 1e-5f) return vk::kBadTrapDefinition;
  } else {
    // Dropping the height makes the distance a horizontal one; the height of the target is checked
    // on its own further down.
    D.z = 0;
    row.distance = Length(D);
    D = Normalise(D);
    if (row.distance < 1e-5f) return vk::kBadTrapDefinition;
  }
  // The frame is right-handed: D = +Y gives S = +X and U = +Z.
  Vec3 S = Normalise(Cross(D, kAxisZ));
  Vec3 U = Normalise(Cross(S, D));
  if (rolling) {
    row.D = D;
    row.S = S;
    row.U = U;
    row.flags = kRowRolling | kRowDefined;
    return 0;
  }
  if (angle) {
    // Yaw turns about U, pitch about the side vector already yawed, and roll about the direction
    // already pitched. Changing the order would change the frame. TurnAbout turns clockwise seen
    // from the axis tip, hence the minus signs that make positive pitch raise D.
    float yaw = d.yaw * kDegree, pitch = d.pitch * kDegree, roll = d.roll * kDegree;
    D = TurnAbout(D, U, yaw);
    S = TurnAbout(S, U, yaw);
    D = TurnAbout(D, S, -pitch);
    U = TurnAbout(U, S, -pitch);
    S = TurnAbout(S, D, -roll);
    U = TurnAbout(U, D, -roll);
  }
  row.D = D;
  row.S = S;
  row.U = U;
  row.azimuthSpread = d.azimuthSpread * kDegree;
  row.discTilt = -d.discTilt * kDegree;
  // Two zeros mean no limits, and both then take the nominal value; one zero beside another value
  // is a limit of 0.
  bool bothZero = d.lowest == 0.0f && d.highest == 0.0f;
  if (angle) {
    row.elevation = d.elevationOrMeasuredHeight * kDegree;
    row.lowestElevation = bothZero ? row.elevation : d.lowest * kDegree;
    row.highestElevation = bothZero ? row.elevation : d.highest * kDegree;
    if (!(d.speedOrMeasuringDistance > 0.0f)) return vk::kBadTrapDefinition;
    row.launchSpeed = d.speedOrMeasuringDistance;
    row.flags = kRowAngle | kRowDefined | kRowCalibrated;
    return 0;
  }
  // With a horizontal distance of 40, a measuring distance of 10 passes and 40 does not.
  if (!(d.speedOrMeasuringDistance > 0.0f && d.speedOrMeasuringDistance < row.distance && row.T.z >= 0.0f))
    return vk::kBadTrapDefinition;
  row.measuringDistance = d.speedOrMeasuringDistance;
  row.measuredHeight = d.elevationOrMeasuredHeight;
  row.lowestHeight = bothZero ? d.elevationOrMeasuredHeight : d.lowest;
  row.highestHeight = bothZero ? d.elevationOrMeasuredHeight : d.highest;
  // Unlike the angle branch, this one sets neither a launch speed nor kRowCalibrated.
  row.flags = kRowDefined;
  return 0;
}

uint16_t FreeTrap(EngineState& state, uint32_t trap) {
  TrapState* row = FindDefinedTrap(state, trap);
  if (row == nullptr) return vk::kUndefinedTrap;
  if (!(row->flags & kRowLaunched)) return vk::kUnlaunchedTrap;
  if (row->flags & kRowBusy) return vk::kTargetFromTrapIsBeingDisplayed;
  for (FlightSegment& segment : row->segments) {
    std::vector<FlightSample>().swap(segment.samples);
    segment.count = 0;
  }
  std::vector<FlightSample>().swap(row->shot.path);
  row->shot.lastRow = 0;
  row->votes = 0;
  row->flags &= static_cast<uint16_t>(~(kRowLaunched | kRowShotHeld | kRowFallingBird));
  return 0;
}

void ComputeTrapView(TrapState& row, float turn, float rise) {
  TrapView& v = row.view;
  Vec3 back = v.back;
  // The incoming back vector needs a horizontal part; without one, right and up would come out as
  // zero vectors.
  back.z = 0;
  back = Normalise(back);
  // Adds turn times the perpendicular: (0, -1) with turn 1 becomes (1, -1), scaled to (0.707,
  // -0.707).
  if (turn != 0.0f) back = Normalise(Vec3{back.x - back.y * turn, back.x * turn + back.y, 0});
  if (rise != 0.0f) {
    back.z = rise;
    back = Normalise(back);
  }
  v.back = back;
  v.right = Normalise(Cross(kAxisZ, back));
  v.up = Normalise(Cross(back, v.right));
  row.flags |= kRowViewSet;
  v.t1 = -Dot(v.position, v.back);
  v.t2 = -Dot(v.position, v.right);
  v.t3 = -Dot(v.position, v.up);
}

Vec3 TrapViewCoordinates(const TrapState& row, Vec3 point) {
  const TrapView& v = row.view;
  return {Dot(point, v.back) + v.t1, Dot(point, v.right) + v.t2, Dot(point, v.up) + v.t3};
}

uint16_t SetTrapView(EngineState& state, uint32_t trap, const TrapViewRecord* view) {
  if (view != nullptr && view->size != static_cast<int32_t>(sizeof(TrapViewRecord)))
    return vk::kStructureIsIncorrectLength;
  TrapState* row = FindDefinedTrap(state, trap);
  if (row == nullptr) return vk::kUndefinedTrap;
  if (row->flags & kRowBusy) return vk::kTargetFromTrapIsBeingDisplayed;
  if (view != nullptr) {
    // Checked before the first write, so a refused record leaves the earlier view in place.
    if (!std::isfinite(view->position[0]) || !std::isfinite(view->position[1]) || !std::isfinite(view->position[2]) ||
        !std::isfinite(view->bearing))
      return vk::kBadViewDirection;
    row->view.position = FromArray(view->position);
    float bearing = view->bearing * kDegree;
    row->view.back = {Sinf(bearing), Cosf(bearing), 0};
  } else {
    row->view.position = state.camera->eye;
    Vec3 back = state.camera->back;
    // A camera looking almost straight up or down has no horizontal back direction, so its up
    // vector supplies one.
    row->view.back = std::fabs(Dot(back, kAxisZ)) > 0.99999f ? state.camera->up : back;
  }
  ComputeTrapView(*row, state.env.shooterRatio, 0.0f);
  return 0;
}

uint16_t SetTrapCameraPosition(EngineState& state, uint32_t trap, const TrapCameraRecord* camera) {
  if (camera == nullptr || camera->size != static_cast<int32_t>(sizeof(TrapCameraRecord)))
    return vk::kStructureIsIncorrectLength;
  TrapState* row = FindDefinedTrap(state, trap);
  if (row == nullptr) return vk::kUndefinedTrap;
  if (!(row->flags & kRowLaunched)) return vk::kUnlaunchedTrap;
  float t = camera->time;
  // Exactly -1 is stored as it is, without a range check; other negative times are refused.
  if (t != -1.0f) {
    // Written as a negation so that NaN is refused too.
    if (!(t >= 0.0f)) return vk::kInvalidTimeValue;
    if (t > row->segments[0].endTime) return vk::kClayHasLanded;
  }
  row->cameraTime = t;
  return 0;
}

}  // namespace vk::engine
