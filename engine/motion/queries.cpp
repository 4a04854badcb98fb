/*
 * Answers questions about clays and laser positions from the engine state handed in: where a clay
 * is at a time, when it can first or last be shown, where a point falls on the room, which servo
 * position reaches it, and which head suits which trap. The queries check the caller's record and
 * then, in most cases, the environment and the trap, before they calculate, and report trouble as
 * an error code. Some of them leave traces in shared state: the laser query remembers its last
 * good word for each head, the head choice stores votes in the trap rows, and the simulator query
 * keeps an aim state per head under its own lock.
 */
#include "head_helpers.h"
#include "queries.h"

#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "flight.h"
#include "launch.h"
#include "packed.h"
#include "room.h"
#include "sight.h"
#include "traps.h"

namespace vk::motion {

using engine::ClayPosition;
using engine::EngineState;
using engine::TrapState;
using engine::Vec3;

namespace {

// On kUndefinedTrap the row pointer is null; on kUnlaunchedTrap it already points to the row.
uint16_t LaunchedTrap(EngineState& state, uint32_t trap, TrapState** row) {
  *row = engine::FindDefinedTrap(state, trap);
  if (*row == nullptr) return vk::kUndefinedTrap;
  if (!((*row)->flags & engine::kRowLaunched)) return vk::kUnlaunchedTrap;
  return 0;
}

// Whether a position query's mode shows the target at an instant.
bool Showable(EngineState& state, const TrapState& row, int mode, Vec3 position) {
  // Modes 3 and 4 ask whether the laser can reach the point on the room, 7 and 8 whether the clay
  // is free of obstacles, and 5 and 6 ask both.
  if (mode <= 6) {
    float u, v;
    uint16_t surface;
    if (engine::ProjectPointToRoom(state, row, position, true, &u, &v, &surface) != 0) return false;
    if (engine::ComputeLaserPosition(state, u, v, surface, row.laserHead & 1, 0, nullptr, false) != 0) return false;
  }
  if (mode >= 5 && engine::IsClayObscured(state, row, position) != 0) return false;
  return true;
}

void Store(ClayPositionRecord* r, const ClayPosition& at) {
  StoreVec(&r->position, at.position);
  r->length = at.length;
  r->horizontal = at.horizontal;
}

}  // namespace

// The low byte of the mode picks the question and bit 8 picks the fall instead of the flight. Mode
// 0 takes the time as given, 1 and 2 find the time from a length or a horizontal distance, and 3
// to 8 search from the given time for an instant when the clay can be shown, odd modes forwards
// and even ones backwards.
uint16_t GetClayPosition(EngineState& state, uint32_t trap, ClayPositionRecord* r) {
  if (r == nullptr) return vk::kStructureIsIncorrectLength;
  const int mode = r->mode & 0xFF;
  const int segment = (r->mode & 0x0100) ? 1 : 0;
  if ((r->mode & ~0x01FF) != 0 || mode > 8) return vk::kBadPositionMode;
  // Showing the target on the room needs the whole room and head set-up, not just part of it.
  const uint16_t needed =
      mode >= 3 && mode <= 6 ? (engine::kEnvPhysical | engine::kEnvSimulator | engine::kEnvRoom) : engine::kEnvPhysical;
  if ((state.env.word & needed) != needed) return vk::kEnvironmentNotDefined;
  TrapState* row;
  if (uint16_t e = LaunchedTrap(state, trap, &row)) return e;
  if (segment == 1 && !(row->flags & engine::kRowFallingBird)) return vk::kUnlaunchedTrap;

  ClayPosition at;
  // The record's length or horizontal distance is the input here, so just the other of the two is
  // written back, along with the time and position found.
  if (mode == 1 || mode == 2) {
    float time;
    Vec3 position;
    if (uint16_t e = engine::FindClayTime(state, *row, mode == 1 ? r->length : r->horizontal, mode == 2, segment, &time,
                                          &position))
      return e;
    if (uint16_t e = engine::ClayPositionAtTime(state, *row, time, segment, &at)) return e;
    r->time = time;
    StoreVec(&r->position, position);
    if (mode == 1) r->horizontal = at.horizontal;
    if (mode == 2) r->length = at.length;
    return 0;
  }
  // Negated so that a NaN is refused together with negative times.
  if (!(r->time >= 0)) return vk::kInvalidTimeValue;
  const bool point = (row->flags & engine::kRowPoint) != 0;
  // A point target has no path that ends, so the set-up's stationary time limits it. A later time
  // is pulled back to the end, and the caller sees the changed value in the record.
  const float end = point ? static_cast<float>(state.setup.MaxStationaryTime) : row->segments[segment].endTime;
  if (r->time > end) r->time = end;
  float t = r->time;
  if (uint16_t e = engine::ClayPositionAtTime(state, *row, t, segment, &at)) return e;
  Store(r, at);
  // If the target can be shown at the given time itself, that time is the answer and no search is
  // made.
  if (mode == 0 || Showable(state, *row, mode, at.position)) return 0;

  // Step to the first (or last) showable instant, then close in on it.
  const bool forward = mode == 3 || mode == 5 || mode == 7;
  float shown;
  for (;;) {
    // Going back, the last step is cut to land exactly on 0. That instant is still tested, and the
    // next round then gives up because t is 0.
    float next = forward ? t + kFramePeriod : std::fmax(t - kFramePeriod, 0.0f);
    if (!forward && t <= 0) return vk::kOutOfSimulatorOrRoomRange;
    if (uint16_t e = engine::ClayPositionAtTime(state, *row, next, segment, &at)) return e;
    // A forward search stops at the end of the path. It also stops at once for a point target,
    // which stands still and would look the same at every later instant.
    if (forward && (at.ended || point)) return vk::kOutOfSimulatorOrRoomRange;
    if (Showable(state, *row, mode, at.position)) {
      shown = next;
      break;
    }
    t = next;
  }
  ClayPosition found = at;
  float hidden = t;
  // Of the two times, shown is one at which the target can be seen and hidden one at which it
  // cannot; each halving moves one of them and keeps that true. A gap of 0.02 s falls below 0.0001
  // after 8 halvings. The limit of 100 ends the loop where float times cannot come that close.
  for (int halvings = 0; halvings < 100 && std::fabs(shown - hidden) >= 1e-4f; ++halvings) {
    const float mid = (shown + hidden) / 2;
    if (uint16_t e = engine::ClayPositionAtTime(state, *row, mid, segment, &at)) return e;
    if (Showable(state, *row, mode, at.position)) {
      shown = mid;
      found = at;
    } else {
      hidden = mid;
    }
  }
  StoreVec(&r->position, found.position);
  r->time = shown;
  r->length = at.length;
  r->horizontal = at.horizontal;
  return 0;
}

// Runs the plain query first, which may change the time in the record, and then evaluates the clay
// again at that final time for its velocity, distances and axis.
uint16_t GetClayPositionEx(EngineState& state, uint32_t trap, ClayPositionRecordEx* r) {
  if (r == nullptr || r->size != static_cast<int32_t>(sizeof(ClayPositionRecordEx)))
    return vk::kStructureIsIncorrectLength;
  if (uint16_t e = GetClayPosition(state, trap, &r->position)) return e;
  // Direct indexing is possible because the query above has already refused an undefined trap.
  TrapState& row = state.traps[trap];
  const int segment = (r->position.mode & 0x0100) ? 1 : 0;
  ClayPosition at;
  if (uint16_t e = engine::ClayPositionAtTime(state, row, r->position.time, segment, &at)) return e;
  StoreVec(&r->velocity, at.velocity);
  const Vec3 p = LoadVec(&r->position.position);
  const Vec3 from = p - row.P;
  r->horizontalDistance = std::sqrt(from.x * from.x + from.y * from.y);
  r->distance = engine::Length(from);
  r->hidden = engine::IsClayObscured(state, row, p) != 0 ? 1 : 0;
  Vec3 axis;
  // A rolling target turns about a level axis square to its motion: a velocity along +x gives an
  // axis along -y. One on a game path points along its velocity, and the others use the axis of
  // their model.
  if (row.flags & engine::kRowRolling)
    axis = engine::Normalise(engine::Cross(engine::Normalise(at.velocity), engine::kAxisZ));
  else if (row.flags & engine::kRowGamePath)
    axis = engine::Normalise(at.velocity);
  else
    axis = row.model.axis;
  StoreVec(&r->axis, axis);
  // Rounding can leave z slightly beyond 1, for which acos gives NaN, hence the clamp. An upright
  // axis gives 0 and a level one -90.
  r->axisTilt = -std::acos(std::fmax(-1.0f, std::fmin(1.0f, axis.z))) * kRadian;
  const float across = std::sqrt(axis.x * axis.x + axis.y * axis.y);
  // An axis this close to upright has no usable bearing, so the tiny horizontal part, close to 0,
  // is stored in its place.
  if (across < 1e-5f) {
    r->axisBearing = across;
  } else {
    float bearing = -std::atan2(axis.x, axis.y) * kRadian;
    // Keeps the bearing above -180 and up to 180: an axis along +y gives 0, one along +x gives
    // -90, and one along -y comes out as -180 and is turned into 180.
    if (bearing <= -180) bearing += 360;
    r->axisBearing = bearing;
  }
  r->reserved = 0;
  return 0;
}

uint16_t Project(EngineState& state, uint32_t trap, ProjectRecord* r) {
  if (r == nullptr) return vk::kStructureIsIncorrectLength;
  if ((state.env.word & engine::kEnvComplete) != engine::kEnvComplete) return vk::kEnvironmentNotDefined;
  TrapState* row;
  if (uint16_t e = LaunchedTrap(state, trap, &row)) return e;
  float u = 0, v = 0;
  uint16_t surface = 0;
  if (uint16_t e = engine::ProjectPointToRoom(state, *row, LoadVec(&r->point), true, &u, &v, &surface)) return e;
  r->u = u;
  r->v = v;
  r->surface = surface;
  return 0;
}

// A point that cannot be reached is an answer, not an error: the record gets the head's last good
// servo word with the laser bit off, so the mirror position stays put and dark.
uint16_t GetLaserPosition(EngineState& state, LaserPositionRecord* r) {
  if (r == nullptr) return vk::kStructureIsIncorrectLength;
  if ((state.env.word & engine::kEnvComplete) != engine::kEnvComplete) return vk::kEnvironmentNotDefined;
  int head;
  if (uint16_t e = HeadIndexForNumber(state, r->head, &head)) return e;
  engine::LaserAim aim;
  // A reference into the engine state, so the word stored on success is what a later unreachable
  // query for the same head gets back.
  uint32_t& last = state.heads[head].lastLaserWord;
  if (engine::ComputeLaserPosition(state, r->u, r->v, r->surface, head, 0, &aim, true) == 0 && aim.servoValid) {
    r->unreachable = 0;
    r->motionWord = ServoWord(aim.servo[0], aim.servo[1]) | link::kLaserBit;
    last = r->motionWord;
  } else {
    r->unreachable = 1;
    r->motionWord = last & ~link::kLaserBit;
  }
  return 0;
}

uint16_t GetLaserPositionEx(EngineState& state, LaserPositionExRecord* r) {
  if (r == nullptr || r->size != static_cast<int32_t>(sizeof(LaserPositionExRecord)))
    return vk::kStructureIsIncorrectLength;
  if ((state.env.word & engine::kEnvComplete) != engine::kEnvComplete) return vk::kEnvironmentNotDefined;
  int head;
  if (uint16_t e = HeadIndexForNumber(state, r->head, &head)) return e;
  // Of the caller's options just these two reach the laser calculation; 0x0200 is handled further
  // down in this function.
  const uint16_t kept = r->options & (engine::kOptNoLaserAdjust | engine::kOptNoServoOffsets);
  engine::LaserAim aim;
  if (uint16_t e =
          engine::ComputeLaserPosition(state, r->u, r->v, r->surface, head, kept | engine::kOptRealServo, &aim, true))
    return e;
  if (!aim.servoValid) return vk::kOutOfSimulatorOrRoomRange;
  // Turns a servo value into a signed distance from the axis centre, with the sign turned for a
  // reversed servo: centre + 40 gives 40, or -40 when reversed.
  auto relative = [&](int axis, float value) {
    const int32_t n = static_cast<int32_t>(std::lround(value));
    const bool reversed = (state.env.simulator.heads[head].servoType[axis] & 1) != 0;
    const int32_t centre = engine::kServoCentre[axis];
    return static_cast<int16_t>(reversed ? centre - n : n - centre);
  };
  r->pan = relative(0, aim.servoReal[0]);
  r->tilt = relative(1, aim.servoReal[1]);
  // On request, also tells which way the servos move for a step of 0.2 along u and along v, found
  // by computing the moved point and taking the difference.
  if (r->options & 0x0200) {
    const bool left = (r->surface & 3) == engine::kSurfaceLeft;
    const float steps[2][2] = {{left ? std::fabs(r->u) - 0.2f : r->u + 0.2f, r->v}, {r->u, r->v + 0.2f}};
    float* out[2] = {r->panStep, r->tiltStep};
    for (int k = 0; k < 2; ++k) {
      engine::LaserAim moved;
      // The range check is switched off so that a point at the edge of the range still gets its
      // directions.
      const uint16_t options = kept | engine::kOptRealServo | engine::kOptNoRangeCheck | engine::kOptSignedLeft;
      if (engine::ComputeLaserPosition(state, steps[k][0], steps[k][1], r->surface, head, options, &moved, true) != 0 ||
          !moved.servoValid)
        continue;
      const float dp = moved.servoReal[0] - aim.servoReal[0], dt = moved.servoReal[1] - aim.servoReal[1];
      // Scaled so that the larger part becomes 1 or -1: differences of 6 and -3 give 1 and -0.5. A
      // step that fails or moves the servos too little leaves the caller's values in place.
      const float largest = std::fmax(std::fabs(dp), std::fabs(dt));
      if (!(largest > 1e-5f)) continue;
      out[k][0] = dp / largest;
      out[k][1] = dt / largest;
    }
  }
  return 0;
}

// Compares the angles at which the two traps are seen from q, measured from the +x axis. From the
// origin, A at (-3, 4) and B at (3, 4) give about 2.21 - 0.93 = 1.29, and a positive score puts A
// further towards -x.
float ScoreHeadChoice(const EngineState& state, const float q[2], uint32_t a, uint32_t b) {
  const TrapState& A = state.traps[a];
  const TrapState& B = state.traps[b];
  auto score = [&](Vec3 pa, Vec3 pb) {
    auto direction = [&](Vec3 p) {
      const float x = p.x - q[0], y = p.y - q[1];
      const float n = std::sqrt(x * x + y * y);
      return n > 0 ? x / n : 0.0f;
    };
    return std::acos(direction(pa)) - std::acos(direction(pb));
  };
  float s = score(A.P, B.P);
  // Trap positions less than about 5 degrees apart say too little, so the T points decide instead.
  // If those agree too, the score is 1, so that the caller still gets a definite sign.
  if (std::fabs(s) < 0.0872664600610733f) s = score(A.T, B.T);
  if (std::fabs(s) < 1e-5f) s = 1.0f;
  return s;
}

// First lets every pair in the caller's list vote on which side each trap lies, then names the
// head for trap A and says whether B is on the left for this shooter.
uint16_t ChooseHead(EngineState& state, HeadChoiceRecord* r) {
  if (r == nullptr || r->size != static_cast<int32_t>(sizeof(HeadChoiceRecord))) return vk::kStructureIsIncorrectLength;
  if (r->pairs != nullptr && r->count > 0) {
    const uint32_t stride = r->stride == 0 ? 16 : r->stride;
    // With no stride given an entry is 16 bytes: two trap numbers, then a position at offset 8. An
    // offset of 0 beside a given stride is taken as meant. The size test below looks at stride < 8
    // first, because the unsigned subtraction would otherwise wrap round.
    const uint32_t offset = r->stride == 0 && r->positionOffset == 0 ? 8 : r->positionOffset;
    // An entry must hold its two trap numbers and its position.
    if (stride < 8 || offset > stride - 8) return vk::kStructureIsIncorrectLength;
    // Votes are cleared when a list comes with the call. Without one, the votes of an earlier call
    // still decide.
    for (size_t i = 1; i < state.traps.size(); ++i) state.traps[i].votes = 0;
    std::set<std::pair<uint32_t, uint32_t>> seen;
    const auto* bytes = static_cast<const uint8_t*>(r->pairs);
    for (uint32_t i = 0; i < r->count; ++i) {
      const uint8_t* entry = bytes + static_cast<size_t>(i) * stride;
      uint32_t a, b;
      float q[2];
      std::memcpy(&a, entry, 4);
      std::memcpy(&b, entry + 4, 4);
      std::memcpy(q, entry + offset, 8);
      if (a == 0 || b == 0) continue;
      if (engine::FindDefinedTrap(state, a) == nullptr || engine::FindDefinedTrap(state, b) == nullptr)
        return vk::kUndefinedTrap;
      // A pair counts once whichever way round it is listed: after (3, 7), an entry (7, 3) is
      // passed over.
      if (!seen.insert({std::min(a, b), std::max(a, b)}).second) continue;
      // The trap further towards -x loses a vote and the other gains one, so a negative total
      // means left.
      const int32_t vote = ScoreHeadChoice(state, q, a, b) >= 0 ? -1 : 1;
      state.traps[a].votes += vote;
      state.traps[b].votes -= vote;
    }
  }
  const int single = SingleUsableHead(state);
  // Heads are numbered from 1 for the caller. This value stands unless both heads are present.
  r->headA = static_cast<uint16_t>((single >= 0 ? single : 0) + 1);
  r->bLeft = 0;
  uint32_t a = r->trapA, b = r->trapB;
  // A lone trap given as B is treated as A, so the answer for head A is then about that trap.
  if (a == 0) {
    a = b;
    b = 0;
  }
  if (engine::FindDefinedTrap(state, a) == nullptr) return vk::kUndefinedTrap;
  if (b != 0) {
    if (engine::FindDefinedTrap(state, b) == nullptr) return vk::kUndefinedTrap;
    if (ScoreHeadChoice(state, r->shooter, a, b) < 0) r->bLeft = 1;
  }
  if (state.link.headPresent[0] && state.link.headPresent[1]) {
    // The trap with the stronger vote chooses, and A does on a tie. A total of 0 or less takes
    // head 1, anything above it head 2; if B decides, A gets the head that is left. Votes of -1
    // for A and 3 for B put B on head 2 and A on head 1.
    const int32_t eA = state.traps[a].votes, eB = b != 0 ? state.traps[b].votes : 0;
    if (std::abs(eA) < std::abs(eB))
      r->headA = eB <= 0 ? 2 : 1;
    else
      r->headA = eA <= 0 ? 1 : 2;
  }
  return 0;
}

// Computes one motion frame for time t with an aim state of its own per head, so a query does not
// disturb the aim of a clay being played. The lock covers the whole calculation, because that
// state is handed over by reference.
uint16_t SimulatorQuery(EngineState& state, SimulatorQueryState& queries, uint32_t trap, float t, MotionFrame* frame) {
  if (frame == nullptr) return vk::kStructureIsIncorrectLength;
  if ((state.env.word & engine::kEnvComplete) != engine::kEnvComplete) return vk::kEnvironmentNotDefined;
  TrapState* row;
  if (uint16_t e = LaunchedTrap(state, trap, &row)) return e;
  std::lock_guard<std::mutex> hold(queries.lock);
  return ComputeSimulatorMotion(state, row, row->motionHead & 1, queries.heads[row->motionHead & 1], t, frame, 0);
}

}  // namespace vk::motion
