/*
 * Keeps a table of laser corrections per head, keyed by servo position, and works out the
 * correction at positions between the keys. A caller's entry first becomes a key in servo steps,
 * either directly or through ComputeLaserPosition with the adjust switched off, and the key then
 * finds or creates a point. Updates change a private copy under the update lock and publish it
 * whole, while lookups work on a snapshot. The same interpolation answers lookups, reads at a key
 * without a point, and the results reported for removals.
 */
#include "laser_adjust.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <new>

#include "room.h"

namespace vk::engine {

namespace {

struct Weighing {
  float distance;  // from the queried position, plus half a step
  float weight;
  float bearing;  // radians, from the queried position to the key
};

// A real number of servo steps as a whole number of them, or false outside the servo range.
bool WholeSteps(double value, int32_t* out) {
  // The bound keeps the cast to int32_t defined and later sums with a servo value far from
  // overflow; ToServo then applies the narrower 16-bit range.
  if (!(std::fabs(value) < 65536.0)) return false;  // also not a number
  *out = static_cast<int32_t>(value);               // truncated
  return true;
}

bool ToServo(int32_t value, int16_t* out) {
  if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) return false;
  *out = static_cast<int16_t>(value);
  return true;
}

int FindKey(const LaserAdjustTable& table, const int16_t key[2]) {
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].key[0] == key[0] && table[i].key[1] == key[1]) return static_cast<int>(i);
  return -1;
}

// The servo position of a room position (no laser adjust, no servo offsets), or with
// withAdjust the existing adjust applied.
uint16_t ServoPositionOf(const EngineState& state, int head, float x, float y, uint16_t surface, bool withAdjust,
                         int16_t key[2]) {
  LaserAim aim;
  // Keys are computed without the adjust, so a room position keeps the same key after a correction
  // has been stored for it.
  uint16_t options = kOptNoServoOffsets | (withAdjust ? 0 : kOptNoLaserAdjust);
  if (uint16_t e = ComputeLaserPosition(state, x, y, surface, head, options, &aim, true)) return e;
  if (!aim.servoValid) return vk::kInsufficientServoCalibrationData;
  key[0] = aim.servo[0];
  key[1] = aim.servo[1];
  return 0;
}

// The key of an entry: its servo steps from the head centre, or its room position positioned.
uint16_t EntryKey(const EngineState& state, int head, const LaserAdjustEntry& entry, int16_t key[2]) {
  if (entry.flags & kAdjustPositionInSteps) {
    for (int axis = 0; axis < 2; ++axis) {
      int32_t steps;
      if (!WholeSteps(entry.position[axis], &steps)) return vk::kOutOfSimulatorOrRoomRange;
      // Bit 0 of the servo type mirrors the axis: 100 steps then lie at the centre minus 100.
      bool reversed = (state.env.simulator.heads[head].servoType[axis] & 1) != 0;
      if (!ToServo(kServoCentre[axis] + (reversed ? -steps : steps), &key[axis])) return vk::kOutOfSimulatorOrRoomRange;
    }
    return 0;
  }
  // Only a room position needs both the simulator and the room; a position in steps has returned
  // above.
  if ((state.env.word & (kEnvSimulator | kEnvRoom)) != (kEnvSimulator | kEnvRoom)) return vk::kEnvironmentNotDefined;
  return ServoPositionOf(state, head, entry.position[0], entry.position[1], entry.surface, false, key);
}

void LookUp(const EngineState& state, int head, const int16_t key[2], float out[2]) {
  // Holding the shared pointer keeps this table alive through the interpolation even if an update
  // publishes another meanwhile.
  std::shared_ptr<const LaserAdjustTable> table = state.laserAdjust.Snapshot(head);
  out[0] = out[1] = 0;
  if (table) InterpolateLaserAdjust(*table, state.env.geometry, key, out);
}

}  // namespace

void InterpolateLaserAdjust(const LaserAdjustTable& table, const RoomGeometry& g, const int16_t p[2],
                            float correction[2]) {
  correction[0] = correction[1] = 0;
  if (table.empty()) return;
  // The weighing is the call's own (lookups run on the motion thread and the caller's): on the
  // stack for tables of a usual size, on the heap beyond. (Not a thread_local: in the Windows
  // build one with a destructor is destroyed after its storage is freed.)
  constexpr size_t kOnStack = 64;
  Weighing onStack[kOnStack];
  std::vector<Weighing> onHeap;
  Weighing* scratch = onStack;
  if (table.size() > kOnStack) {
    try {
      onHeap.resize(table.size());
    } catch (const std::bad_alloc&) {
      // Without memory for the weighing the correction stays zero, as for an empty table.
      return;
    }
    scratch = onHeap.data();
  }
  const float W = g.overlapAngle, W2 = g.overlapAngleSquared;
  float sum = 0, largest = -1;
  size_t dominant = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    const LaserAdjustPoint& point = table[i];
    double dx = static_cast<double>(point.key[0]) - p[0], dy = static_cast<double>(point.key[1]) - p[1];
    Weighing& wi = scratch[i];
    wi.distance = static_cast<float>(std::sqrt(dx * dx + dy * dy) + 0.5);
    // Keys and positions are whole steps, so with the added half step the distance is 0.5 at the
    // key itself and at least 1.5 elsewhere. Only an exact hit returns the stored correction, and
    // the division below never meets zero.
    if (wi.distance < 1) {
      correction[0] = point.correction[0];
      correction[1] = point.correction[1];
      return;
    }
    // The weight is 1 where the distance equals the half-effect distance of the point's strength,
    // and a quarter at twice that. Strengths above 2 use the last class.
    wi.weight = g.halfEffectSquared[std::min<uint16_t>(point.strength, 2)] / (wi.distance * wi.distance);
    wi.bearing = static_cast<float>(std::atan2(dy, dx));
    // Nearer points shade farther ones that lie in the same direction.
    for (size_t j = 0; j < i; ++j) {
      Weighing& wj = scratch[j];
      float b = std::fabs(wi.bearing - wj.bearing);
      // Folds the difference into 0 to pi, so bearings of 3.1 and -3.1 count as about 0.08 apart.
      if (b > kPi) b = 2 * kPi - b;
      if (!(b < W)) continue;
      // The farther point keeps the square of the angle's share of W: nothing on the same bearing,
      // a quarter at half of W, its full weight from W on.
      float s = b * b / W2;
      if (wj.distance <= wi.distance) {
        wi.weight *= s;
      } else {
        // The earlier point's weight is already in the sum, so it is taken out, shaded and put
        // back.
        sum -= wj.weight;
        wj.weight *= s;
        sum += wj.weight;
      }
    }
    if (wi.weight >= largest) {
      largest = wi.weight;
      dominant = i;
    }
    sum += wi.weight;
  }
  // Written as a negated comparison so that a sum that is not a number also leaves the correction
  // at zero, as does one too small to divide by.
  if (!(sum >= 1e-5f)) return;
  float H = g.halfEffect[std::min<uint16_t>(table[dominant].strength, 2)];
  float d = scratch[dominant].distance;
  // Fades the whole correction with distance from the dominant point: f is 1/2 at d = H, 1/4 at 2H
  // and 1/7 at 3H.
  float f = H / ((d / H + 1) * d / 2 + H);
  if (!(f >= 1e-5f)) return;
  double cx = 0, cy = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    // The shares add up to f, not to 1. A lone point with a correction of 10 steps gives 5 at its
    // half-effect distance.
    double w = static_cast<double>(scratch[i].weight) * f / sum;
    cx += w * table[i].correction[0];
    cy += w * table[i].correction[1];
  }
  correction[0] = static_cast<float>(std::round(cx));  // halves away from zero
  correction[1] = static_cast<float>(std::round(cy));
}

void LookUpLaserAdjust(const EngineState& state, int head, const int16_t position[2], float correction[2]) {
  LookUp(state, head, position, correction);
}

uint16_t SelectAdjustHead(const EngineState& state, uint16_t head, bool requireHeads, int* index) {
  int present = (state.link.headPresent[0] ? 1 : 0) + (state.link.headPresent[1] ? 1 : 0);
  if (requireHeads && present == 0) return vk::kSimulatorHasNoHeads;
  // On a single-head unit the number is not even checked. With requireHeads off, a unit without
  // heads falls through and the number alone decides.
  if (present == 1) {
    *index = state.link.headPresent[0] ? 0 : 1;
    return 0;
  }
  if (head != 1 && head != 2) return vk::kInvalidHeadNumber;
  *index = head - 1;
  if (state.env.room.headsSwapped != 0) *index ^= 1;
  return 0;
}

uint16_t SetLaserAdjust(EngineState& state, uint16_t head, LaserAdjustEntry* entries, uint32_t count, int16_t replace,
                        uint32_t* failures) {
  if (failures != nullptr) *failures = 0;
  int h = 0;
  if (uint16_t e = SelectAdjustHead(state, head, true, &h)) return e;
  if ((state.env.word & (kEnvSimulator | kEnvRoom)) != (kEnvSimulator | kEnvRoom)) return vk::kEnvironmentNotDefined;
  // An empty list with replace set clears the head's table; without it nothing changes.
  if (count == 0) {
    if (replace != 0) {
      std::lock_guard<std::mutex> updating(state.laserAdjust.UpdateLock());
      state.laserAdjust.Publish(h, nullptr);
    }
    return 0;
  }
  if (entries == nullptr || entries[0].size != sizeof(LaserAdjustEntry)) return vk::kStructureIsIncorrectLength;

  // One update at a time: from reading the committed table to publishing the new one.
  std::lock_guard<std::mutex> updating(state.laserAdjust.UpdateLock());
  // The snapshot is taken under the lock, since another update published between this copy and our
  // own publish would be lost.
  std::shared_ptr<const LaserAdjustTable> committed = state.laserAdjust.Snapshot(h);
  std::shared_ptr<LaserAdjustTable> work;
  std::vector<bool> remove;
  try {
    work = std::make_shared<LaserAdjustTable>();
    if (replace == 0 && committed) *work = *committed;
    // Each entry adds at most one point, so the push_back below never reallocates or throws
    // halfway through the batch.
    work->reserve(work->size() + static_cast<size_t>(count) + 20);
    // Sized by capacity, so points appended later already have their flag.
    remove.assign(work->capacity(), false);
  } catch (const std::bad_alloc&) {
    state.worldError = 120;
    return vk::kInsufficientMemory;
  }

  uint32_t failed = 0;
  for (uint32_t k = 0; k < count; ++k) {
    LaserAdjustEntry& entry = entries[k];
    // Entries fail one by one: a bad one gets its status and is counted, the others are still
    // applied, and the call returns 0.
    entry.status = 0;
    entry.result[0] = entry.result[1] = 0;
    const bool removal = entry.strength == kAdjustRemove;
    if (!removal && entry.strength > 2) {
      entry.status = kAdjustBadClass;
      ++failed;
      continue;
    }
    int16_t key[2];
    if (uint16_t e = EntryKey(state, h, entry, key)) {
      entry.status = e;
      ++failed;
      continue;
    }
    // Searches the working copy, so a later entry with the same key overwrites the point of an
    // earlier one.
    int at = FindKey(*work, key);
    if (removal) {
      // Parks the key in the result until the last loop, which replaces it with the correction
      // found there after publishing.
      entry.result[0] = key[0];
      entry.result[1] = key[1];
      // Points are only marked here, which keeps the indices valid; a later entry that sets the
      // same key clears the mark again. With kAdjustAddToExisting the point stays and the entry
      // merely asks for its correction.
      if (!(entry.flags & kAdjustAddToExisting) && at >= 0) remove[static_cast<size_t>(at)] = true;
      continue;
    }
    int16_t corrected[2];
    // The correction is in room units only when neither flag is set. The shifted room position is
    // then turned into servo steps, and its distance from the key is what gets stored.
    if (!(entry.flags & (kAdjustPositionInSteps | kAdjustCorrectionInSteps))) {
      float cx = entry.correction[0];
      // Surface 0x82 passes this test and 0x81 does not; a passing surface turns a horizontal
      // correction of -3 into 3.
      bool sideWallAbsolute = (entry.surface & 7) >= 2 && (entry.surface & 0xE0) == 0x80;
      if (sideWallAbsolute) cx = std::fabs(cx);
      int16_t servo[2];
      uint16_t e = ServoPositionOf(state, h, entry.position[0] + cx, entry.position[1] + entry.correction[1],
                                   entry.surface, (entry.flags & kAdjustAddToExisting) != 0, servo);
      // Two valid servo positions can differ by more than 16 bits hold, such as 20000 and -20000,
      // so the difference is checked as well.
      if (e == 0 && !(ToServo(servo[0] - key[0], &corrected[0]) && ToServo(servo[1] - key[1], &corrected[1])))
        e = vk::kOutOfSimulatorOrRoomRange;
      if (e != 0) {
        entry.status = e;
        ++failed;
        continue;
      }
    } else {
      float base[2] = {0, 0};
      // The base comes from the published table, interpolated if the key has no point. A base of 5
      // and a correction of 2.7 give 7, as the fraction is cut off.
      if (entry.flags & kAdjustAddToExisting) LookUp(state, h, key, base);
      int32_t steps[2];
      bool ok = WholeSteps(entry.correction[0], &steps[0]) && WholeSteps(entry.correction[1], &steps[1]) &&
                ToServo(static_cast<int32_t>(base[0]) + steps[0], &corrected[0]) &&
                ToServo(static_cast<int32_t>(base[1]) + steps[1], &corrected[1]);
      if (!ok) {
        entry.status = vk::kOutOfSimulatorOrRoomRange;
        ++failed;
        continue;
      }
    }
    if (at < 0) {
      work->push_back(LaserAdjustPoint{{key[0], key[1]}, {0, 0}, 0});  // within the reserved room
      at = static_cast<int>(work->size()) - 1;
    }
    LaserAdjustPoint& point = (*work)[static_cast<size_t>(at)];
    point.strength = entry.strength;
    point.correction[0] = corrected[0];
    point.correction[1] = corrected[1];
    remove[static_cast<size_t>(at)] = false;
    entry.result[0] = corrected[0];
    entry.result[1] = corrected[1];
  }

  // Closes the gaps in place and in order; kept never passes i, so no point is overwritten before
  // it has been moved.
  size_t kept = 0;
  for (size_t i = 0; i < work->size(); ++i)
    if (!remove[i]) (*work)[kept++] = (*work)[i];
  work->resize(kept);
  state.laserAdjust.Publish(h, std::move(work));

  // Must follow the publish, so that a removal reports what the remaining points still give at its
  // key.
  for (uint32_t k = 0; k < count; ++k) {
    LaserAdjustEntry& entry = entries[k];
    if (entry.strength != kAdjustRemove || entry.status != 0) continue;
    float now[2];
    LookUp(state, h, entry.result, now);
    entry.result[0] = static_cast<int16_t>(now[0]);
    entry.result[1] = static_cast<int16_t>(now[1]);
  }
  if (failures != nullptr) *failures = failed;
  return 0;
}

uint16_t GetLaserAdjust(EngineState& state, uint16_t head, LaserAdjustEntry* entry) {
  if (entry == nullptr || entry->size != sizeof(LaserAdjustEntry)) return vk::kStructureIsIncorrectLength;
  int h = 0;
  if (uint16_t e = SelectAdjustHead(state, head, false, &h)) return e;
  int16_t key[2];
  if (uint16_t e = EntryKey(state, h, *entry, key)) return e;
  // One snapshot serves both the search and the interpolation, so the two cannot see different
  // tables.
  std::shared_ptr<const LaserAdjustTable> table = state.laserAdjust.Snapshot(h);
  int at = table ? FindKey(*table, key) : -1;
  if (at >= 0) {
    const LaserAdjustPoint& p = (*table)[static_cast<size_t>(at)];
    entry->result[0] = p.correction[0];
    entry->result[1] = p.correction[1];
    entry->strength = p.strength;
    return 0;
  }
  float c[2] = {0, 0};
  if (table) InterpolateLaserAdjust(*table, state.env.geometry, key, c);
  entry->result[0] = static_cast<int16_t>(c[0]);
  entry->result[1] = static_cast<int16_t>(c[1]);
  // This strength tells the caller that no point is stored at the key and the result is
  // interpolated, or zero without a table.
  entry->strength = kAdjustRemove;
  return 0;
}

uint16_t ClearLaserAdjust(EngineState& state) {
  // Taking the lock keeps an update already under way from publishing its older copy after the
  // clearing.
  std::lock_guard<std::mutex> updating(state.laserAdjust.UpdateLock());
  for (int h = 0; h < 2; ++h) state.laserAdjust.Publish(h, nullptr);
  return 0;
}

}  // namespace vk::engine
