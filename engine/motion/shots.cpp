// The unit's status packets on the reader thread: frame requests, the end of a head's frames,
// the shooter's call, the power state, and spot reports turned into shots evaluated against the
// clays the heads show.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "head_helpers.h"
#include "common/little_endian.h"
#include "motion.h"
#include "shot.h"
#include "spots.h"

namespace vk::motion {

using link::HeadMotion;
using link::Signal;

namespace {

// Passed as angle and miss difference when a shot has no second clay to compare with. It lies far
// above any ordinary threshold, so the "too close" tests in ClassifyShotAngles do not fire on it.
constexpr float kNoAngle = 1e20f;

}  // namespace

// b[5] selects the layout. Positions and widths come out in doubled units, so a centre between two
// pixels stays an integer: corners x0 = 10 and x1 = 13 give x = 23 (centre 11.5) and width 2 * 3 +
// 2 = 8, four pixels doubled.
DecodedSpot DecodeSpot(const uint8_t b[8], uint8_t imagerType) {
  DecodedSpot s;
  const uint8_t form = b[5];
  // This form carries centre and extent directly. frameWidth stays 0, which later switches off the
  // edge test and leaves the size limit unscaled.
  if (form < 20) {
    s.present = b[1] != 255;
    s.size = b[4];
    s.x = 2 * b[1];
    s.y = 2 * b[0];
    s.width = 2 * b[3];
    s.height = 2 * b[2];
    return s;
  }
  if (form < 30) {
    s.present = b[1] != 255;
    s.size = b[4];
    s.x0 = b[2], s.x1 = b[3], s.y0 = b[0], s.y1 = b[1];
    s.frameWidth = 164, s.frameHeight = 124;
  } else if (imagerType == 2) {
    s.present = (b[0] & 0x10) != 0;
    // Coordinates in a 356-wide frame need a ninth bit, and b[0] holds one for each corner value
    // beside the presence bit 0x10. With b[0] = 0x12 and b[3] = 40, x1 is 40 + 256 = 296.
    s.x0 = b[2] + 256 * (b[0] & 1);
    s.x1 = b[3] + 256 * ((b[0] >> 1) & 1);
    s.y0 = b[4] + 256 * ((b[0] >> 2) & 1);
    s.y1 = b[1] + 256 * ((b[0] >> 3) & 1);
    s.frameWidth = 356, s.frameHeight = 292;
  } else {
    s.present = (b[0] & 0x10) != 0;
    // A 640-wide frame needs ten bits across but nine down, so x takes two high bits from b[0] and
    // y one. Bit 4 remains the presence bit, which is why the y bits start at bit 5.
    s.x0 = b[2] + 256 * (b[0] & 3);
    s.x1 = b[3] + 256 * ((b[0] >> 2) & 3);
    s.y0 = b[4] + 256 * ((b[0] >> 5) & 1);
    s.y1 = b[1] + 256 * ((b[0] >> 6) & 1);
    s.frameWidth = 640, s.frameHeight = 480;
  }
  s.x = s.x0 + s.x1;
  s.y = s.y0 + s.y1;
  s.width = 2 * (s.x1 - s.x0) + 2;
  s.height = 2 * (s.y1 - s.y0) + 2;
  return s;
}

// A maxDiameter of 0 stays 0 in all forms, and HandleSpotReport takes 0 as no limit. A setting of
// 30 becomes 60 for the 356 frame and 120 for the 640 frame.
int32_t SpotSizeLimit(const DecodedSpot& spot, int32_t maxDiameter) {
  if (spot.frameWidth == 356) return maxDiameter * 2;
  if (spot.frameWidth == 640) return maxDiameter * 4;
  return maxDiameter;
}

bool SpotAtFrameEdge(const DecodedSpot& s) {
  // Without corners x0 and y0 are still at their default 0, which the test below would take for a
  // spot on the edge.
  if (s.frameWidth == 0) return false;
  return s.x0 == 0 || s.y0 == 0 || s.x1 >= s.frameWidth - 1 || s.y1 >= s.frameHeight - 1;
}

// ---- status packets ----

void Motion::OnReport(link::SimLink&, const uint8_t* payload) {
  // Bits the unit sets for functions that are not switched on are dropped here. Clearing a detect
  // bit in motionControlFlags is therefore enough to make later spot reports go unheeded.
  const uint8_t bits = payload[0] & link_.motionControlFlags;
  // Spots come before the flight ends, so a shot in the same packet is evaluated before
  // HandleHeadStatusFlag marks the flight as ended. Head 1 has its tick at byte 6 and its spot at
  // byte 16.
  for (int head = 0; head < 2; ++head)
    if (bits & link::kDetectBit[head]) HandleSpotReport(head, ReadLe16(payload + 4 + 2 * head), payload + 8 + 8 * head);
  for (int head = 0; head < 2; ++head)
    if (bits & (link::kMotionEndHead0 << head)) HandleHeadStatusFlag(head);
  for (int head = 0; head < 2; ++head) {
    if (!(bits & (link::kMotionFramesHead0 << head))) continue;
    HeadMotion& h = link_.heads[head];
    if (h.state & link::kHeadLaunched) {
      h.state |= link::kHeadUnitWantsBatch;
      link_.wakeMotion = true;
    }
  }
  if (bits & link::kMotionAcousticArmed) link_.RaiseEvent(2, 0);
  if (bits & link::kMotionPowerReports) {
    const bool on = (payload[1] & link::kStatusExternalPower) != 0;
    link_.SetExternalPower(on);
    link_.RaiseEvent(1, on ? 1 : 0);
  }
}

// Both bits of 0x4100 must be set for the end to matter. If the last batch was acknowledged, the
// motion thread is woken to finish the flight; otherwise the frames ended early and event 9 names
// the trap.
void Motion::HandleHeadStatusFlag(int head) {
  HeadMotion& h = link_.heads[head];
  const uint32_t s = h.state;
  if ((s & 0x4100) != 0x4100) return;
  if (s & link::kHeadLastBatchAcknowledged) {
    h.state |= link::kHeadFlightEndedOnUnit;
    link_.wakeMotion = true;
  } else {
    link_.RaiseEvent(9, h.trap);
  }
}

// Copies the values under flightLock, so that start tick, speed and segment belong together. The
// shot code then works on the copy without holding up the motion thread.
HeadSnapshot Motion::Snapshot(int head) {
  std::lock_guard<std::recursive_mutex> flights(flightLock);
  HeadSnapshot s;
  s.state = link_.heads[head].state;
  s.trap = link_.heads[head].trap;
  s.startTick = flight[head].startTick;
  s.speed = flight[head].speed;
  s.segment = flight[head].segment;
  s.staticTime = flight[head].staticTime;
  return s;
}

void Motion::StartShot(PairState* pair) {
  *pair = PairCopy();
  // Work left from an earlier play must not be paired with a new shot. Within one play work_ is
  // kept, because the second head's report needs the first one's result and awaited mark. Callers
  // hold shotLock.
  if (work_.play != pair->play) {
    work_ = ShotWork{};
    work_.play = pair->play;
  }
}

// Writes back just the fields that shot handling may change. Others, such as armed and
// stopMotionSwap, can have been set by other calls since the copy was taken.
void Motion::FinishShot(const PairState& pair) {
  std::lock_guard<std::mutex> hold(pairLock_);
  if (pair_.play != pair.play) return;  // a new play began meanwhile
  pair_.barrel = pair.barrel;
  pair_.secondRule = pair.secondRule;
  pair_.chosen = pair.chosen;
  pair_.alternate = pair.alternate;
}

void Motion::HandleSpotReport(int head, uint16_t tick, const uint8_t* report) {
  // StopMotion sets this swap when a single usable head shows the clay of the pair's other trap,
  // so the report is credited to the head index that owns that trap.
  if (PairCopy().stopMotionSwap) head = 1 - head;
  const HeadSnapshot snaps[2] = {Snapshot(0), Snapshot(1)};
  const HeadSnapshot& snap = snaps[head];
  float t = 0;
  int32_t trap = 0;
  // A static target (played without motion, or frozen by a stop) stands for as long as the head
  // holds it: its shots are evaluated at its stored time, whenever they come.
  if (snap.state & (link::kHeadStatic | link::kHeadStopMotionStatic)) {
    t = snap.staticTime;
    trap = snap.trap;
  } else if ((snap.state & 0x4004) && !(snap.state & link::kHeadSingleMove)) {
    // The unit's tick is shifted by the flight's start tick and scaled by the playing speed.
    // ShotLatency is in milliseconds: 40 takes 0.04 s off, and a shot in the first instants is
    // clamped to time 0.
    const int32_t ticks = static_cast<int32_t>(tick) + snap.startTick;
    t = std::max(0.0f, static_cast<float>(ticks) * kFramePeriod * snap.speed -
                           static_cast<float>(engine_.setup.ShotLatency) / 1000.0f);
    if (snap.state & 0x06) trap = snap.trap;
  }
  const DecodedSpot spot = DecodeSpot(report, link_.imagers[head].type);
  SimEventBlock block{};
  block.time = t;
  block.head = HeadNumber(head);
  if (!spot.present) {
    if (report[5] < 30) block.size = spot.size;
    link_.RaiseEvent(7, trap, &block);
    return;
  }
  block.x = static_cast<uint16_t>(spot.x);
  block.y = static_cast<uint16_t>(spot.y);
  block.width = static_cast<uint16_t>(spot.width);
  block.height = static_cast<uint16_t>(spot.height);
  block.size = spot.size;
  const int32_t limit = SpotSizeLimit(spot, engine_.setup.MaxSpotDiameter);
  // Compared in the decoder's doubled units: with a setting of 20 and a 356 frame the limit is 40,
  // so corners 100 and 120 (width 42) are refused. Size is tested before the edge, so a spot
  // failing both raises event 10 alone.
  if (limit != 0 && (limit < spot.width || limit < spot.height)) {
    link_.RaiseEvent(10, trap, &block);
    return;
  }
  if (SpotAtFrameEdge(spot)) {
    link_.RaiseEvent(13, trap, &block);
    return;
  }
  // Held until the shot is finished, so that SecondShotTimer cannot complete the same shot from
  // its own thread halfway through.
  std::lock_guard<std::recursive_mutex> shots(link_.shotLock);
  PairState pair;
  StartShot(&pair);
  const uint32_t now = link_.platform().Now();
  // Event 4 is limited to one in 50 ms and is not raised while the other head's report is awaited.
  // The unsigned subtraction stays right when the millisecond counter wraps.
  if (work_.awaited == 0 && (!work_.spotNoted || now - work_.lastSpotEvent >= 50)) {
    work_.spotNoted = true;
    work_.lastSpotEvent = now;
    if (link_.RaiseEvent(4, trap, &block) != 0) return;
  }
  // With trap 0 the event is still raised, but there is no clay to evaluate. A nonzero answer from
  // the event handler also ends the matter here.
  const uint16_t answer = link_.RaiseEvent(5, trap, &block);
  if (trap != 0 && answer == 0) {
    ProcessHeadShot(head, tick, block, snaps, pair);
    FinishShot(pair);
  }
}

// Fills the result even on failure. The shot comes by value, so callers can pass a changed copy of
// a record that this call then overwrites.
void Motion::EvaluateHeadShot(SimClayResult& result, ShotRecord shot, int head, uint16_t tick,
                              const HeadSnapshot& snap) {
  result.head = HeadNumber(head);
  result.trap = snap.trap;
  result.wrongClay = 0;
  result.zero = 0;
  if (snap.state & link::kHeadStatic) {
    shot.shotTime = snap.staticTime;
  } else {
    const int32_t ticks = static_cast<int32_t>(tick) + snap.startTick;
    shot.shotTime = std::max(0.0f, static_cast<float>(ticks) * kFramePeriod * snap.speed -
                                       static_cast<float>(engine_.setup.ShotLatency) / 1000.0f);
  }
  uint16_t error;
  if (snap.trap < 0 || static_cast<size_t>(snap.trap) >= engine_.traps.size()) {
    error = vk::kUndefinedTrap;
  } else if (snap.segment == 1) {
    error = vk::kHeadFliesTheFall;
  } else {
    engine::TrapState copy;
    error = engine::CopyTrapForShot(engine_, static_cast<uint32_t>(snap.trap), &copy);
    if (error == 0) error = engine::EvaluateShot(engine_, copy, &shot);
  }
  if (error != 0) {
    // A failed evaluation gets a huge miss distance, so that it loses the comparisons with a real
    // one, and its hit flags are cleared.
    shot.missDistance = 1e20f;
    shot.broken = shot.inPattern = 0;
    shot.gunDirection[0] = shot.gunDirection[1] = shot.gunDirection[2] = 0;
  }
  result.error = error;
  result.shot = shot;
}

// awaited holds the first reporting head's number plus one, or 0. The first report either finishes
// the shot or starts a timer and returns; the other head's report, or the timer, then completes
// it.
void Motion::ProcessHeadShot(int head, uint16_t tick, const SimEventBlock& spot, const HeadSnapshot snaps[2],
                             PairState& pair) {
  // A repeated report from the head that already reported is not the second view of the shot.
  if (work_.awaited == head + 1) return;
  const bool second = work_.awaited != 0;
  if (!second) {
    work_.firstHead = head;
    work_.firstTick = tick;
  }
  const int k = second ? 1 : 0;
  const bool mode = pair.barrel == 0 ? pair.firstRule : pair.secondRule;
  const int chosenHead = pair.barrel == 0 ? pair.chosen : pair.alternate;
  ShotRecord shot;
  std::memcpy(&shot, pair.records[pair.barrel & 1], sizeof shot);
  shot.spotX = static_cast<int16_t>(spot.x);
  shot.spotY = static_cast<int16_t>(spot.y);
  uint16_t useTick = tick;
  // Under a rule the chosen head's spot defines where the gun pointed. When that head reported
  // first, this clay is judged with its direction and at its tick, not with its own spot.
  if (second && mode && head != chosenHead && work_.results[0].error == 0) {
    std::memcpy(shot.gunDirection, work_.results[0].shot.gunDirection, sizeof shot.gunDirection);
    shot.options |= kShotGivenDirection;
    useTick = work_.firstTick;
  }
  EvaluateHeadShot(work_.results[k], shot, head, useTick, snaps[head]);
  work_.decision = 1;
  const int other = 1 - head;

  if (!second) {
    const bool twoHeads = link_.imagerCount == 2;
    const bool bothClays = (snaps[0].state & 0x02) && (snaps[1].state & 0x02);
    const bool bothStatic = (snaps[0].state & link::kHeadStatic) && (snaps[1].state & link::kHeadStatic);
    if (twoHeads && (bothClays || bothStatic)) {
      work_.awaited = head + 1;
      link_.signals().SetTimer(Signal::kSecondShotTimer, timings.secondShot);
      return;
    }
    // No second report is awaited, but the other head still has a clay: ProcessShot evaluates that
    // one from this spot's gun direction.
    if (snaps[other].state & 0x8008) {
      link_.signals().CancelTimer(Signal::kSecondShotTimer);
      ProcessShot(snaps, pair);
      return;
    }
    if (mode && head != chosenHead) work_.results[0].wrongClay = 1;
    ReportShotEvent(pair);
    ClassifyShotAngles(head, kNoAngle, kNoAngle, snaps, pair);
    link_.signals().CancelTimer(Signal::kSecondShotTimer);
    return;
  }

  // The other head's report of the same shot.
  SimClayResult* r = work_.results;
  const int head0 = work_.firstHead;
  // Without a rule the spot nearer its imager's centre supplies the gun direction, and the other
  // clay is evaluated again with it. Distances are cut to whole units, so 12.1 against 12.9 is a
  // tie, which keeps the first report's direction.
  if (r[0].error == 0 && r[1].error == 0 && !mode) {
    auto offCentre = [&](const SimClayResult& x, int h) {
      const uint16_t* centre = engine_.heads[h].geometry.imagerCentre;
      const double dx = x.shot.spotX - centre[0], dy = x.shot.spotY - centre[1];
      return static_cast<int64_t>(std::sqrt(dx * dx + dy * dy));
    };
    if (offCentre(r[1], head) < offCentre(r[0], head0)) {
      ShotRecord again = r[0].shot;
      std::memcpy(again.gunDirection, r[1].shot.gunDirection, sizeof again.gunDirection);
      again.options |= kShotGivenDirection;
      EvaluateHeadShot(r[0], again, head0, tick, snaps[head0]);
    } else {
      ShotRecord again = r[1].shot;
      std::memcpy(again.gunDirection, r[0].shot.gunDirection, sizeof again.gunDirection);
      again.options |= kShotGivenDirection;
      EvaluateHeadShot(r[1], again, head, work_.firstTick, snaps[head]);
    }
  } else if (mode && head == chosenHead && r[1].error == 0) {
    ShotRecord again = r[0].shot;
    std::memcpy(again.gunDirection, r[1].shot.gunDirection, sizeof again.gunDirection);
    again.options |= kShotGivenDirection;
    EvaluateHeadShot(r[0], again, head0, tick, snaps[head0]);
  }

  const float m = 1 + pair.margin / 100;
  const float miss[2] = {r[0].shot.missDistance, r[1].shot.missDistance};
  int chosenRecord;
  if (mode) {
    chosenRecord = head0 == chosenHead ? 0 : 1;
    r[1 - chosenRecord].wrongClay = 1;
    // Margin is a percentage. At 20, misses of 0.50 (chosen) and 0.55 (other) give 0.60 >= 0.55,
    // hence decision 2 with the chosen clay kept. Had the other missed by 0.40, 0.48 < 0.50 would
    // switch the record to it.
    if (m * miss[chosenRecord] >= miss[1 - chosenRecord]) {
      work_.decision = 2;
      if (m * miss[1 - chosenRecord] < miss[chosenRecord]) chosenRecord = 1 - chosenRecord;
    }
  } else {
    chosenRecord = miss[1] < miss[0] ? 1 : 0;
    if (m * miss[chosenRecord] >= miss[1 - chosenRecord]) work_.decision = 2;
  }
  // The clay set aside was also within the pattern, so the decision is 2. It takes first place if
  // the favoured clay did not break.
  if (r[1 - chosenRecord].shot.inPattern) {
    work_.decision = 2;
    if (!r[chosenRecord].shot.broken) {
      chosenRecord = 1 - chosenRecord;
      if (!r[chosenRecord].shot.broken && r[1 - chosenRecord].shot.broken) chosenRecord = 1 - chosenRecord;
    }
  }
  float angle, difference;
  // Must run before the records are moved below: once r[0] is overwritten with r[1], both would
  // describe one clay and the angle would be 0.
  CompareClays(snaps, &angle, &difference);
  const int shotHead = chosenRecord == 0 ? head0 : head;
  if (chosenRecord == 1) {
    if (work_.decision == 2)
      std::swap(r[0], r[1]);
    else
      r[0] = r[1];
  }
  ReportShotEvent(pair);
  ClassifyShotAngles(shotHead, angle, difference, snaps, pair);
  link_.signals().CancelTimer(Signal::kSecondShotTimer);
}

void Motion::CompareClays(const HeadSnapshot snaps[2], float* angle, float* missDifference) {
  const SimClayResult* r = work_.results;
  // The pair's common eye: that of the trap of head index 0.
  engine::Vec3 eye{};
  // Trap numbers start at 1. If index 0 shows no known trap, the eye stays at the origin. The lock
  // keeps the trap table in place while the position is read.
  const int32_t trap = snaps[0].trap;
  if (trap > 0 && static_cast<size_t>(trap) < engine_.traps.size()) {
    std::unique_ptr<engine::EngineLock>& lock = engine_.shotLock;
    if (lock) lock->lock();
    eye = engine_.traps[trap].view.position;
    if (lock) lock->unlock();
  }
  const engine::Vec3 a = engine::FromArray(r[0].shot.clayAtImpact) - eye;
  const engine::Vec3 b = engine::FromArray(r[1].shot.clayAtImpact) - eye;
  const float product = engine::Length(a) * engine::Length(b);
  // A clay at the eye has no direction, so the division is avoided. In the other branch rounding
  // can push the cosine slightly past 1, where acos gives NaN, hence the clamp.
  if (product < 1e-5f) {
    *angle = 0;
  } else {
    *angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, engine::Dot(a, b) / product))) * kRadian;
  }
  *missDifference = std::fabs(r[0].shot.missAngle - r[1].shot.missAngle);
}

// Completes a shot from the first head's report alone, called from the timer or directly by
// ProcessHeadShot. The other clay is evaluated at the first tick with the first spot's direction;
// results[0] keeps the first head's clay throughout.
void Motion::ProcessShot(const HeadSnapshot snaps[2], PairState& pair) {
  std::lock_guard<std::recursive_mutex> shots(link_.shotLock);
  SimClayResult* r = work_.results;
  const int first = work_.firstHead, other = 1 - first;
  float angle = kNoAngle, difference = kNoAngle;
  if (r[0].error == 0 && (snaps[other].state & 0x800a)) {
    ShotRecord again = r[0].shot;
    again.options |= kShotGivenDirection;
    EvaluateHeadShot(r[1], again, other, work_.firstTick, snaps[other]);
    CompareClays(snaps, &angle, &difference);
    const bool mode = pair.barrel == 0 ? pair.firstRule : pair.secondRule;
    const int chosenHead = pair.barrel == 0 ? pair.chosen : pair.alternate;
    if (mode) r[chosenHead == first ? 1 : 0].wrongClay = 1;
    if (r[1].error != vk::kClayHasLanded) {
      const float m = 1 + pair.margin / 100;
      if (mode && first != chosenHead) work_.decision = 2;
      if (r[1].shot.inPattern || r[1].shot.missDistance <= m * r[0].shot.missDistance) work_.decision = 2;
    }
  }
  ReportShotEvent(pair);
  ClassifyShotAngles(first, angle, difference, snaps, pair);
}

void Motion::SecondShotTimer() {
  // The snapshots are taken before waiting for shotLock. If a new play has begun, StartShot clears
  // work_ and the late timer ends at the awaited test.
  const HeadSnapshot snaps[2] = {Snapshot(0), Snapshot(1)};
  std::lock_guard<std::recursive_mutex> shots(link_.shotLock);
  PairState pair;
  StartShot(&pair);
  if (work_.awaited == 0) return;  // the second report came in time
  ProcessShot(snaps, pair);
  FinishShot(pair);
}

void Motion::ReportShotEvent(const PairState& pair) {
  SimShotRecord record{};
  record.decision = work_.decision;
  record.results[0] = work_.results[0];
  record.results[1] = work_.results[1];
  uint16_t answer;
  if (pair.recordSize == kShotRecordExtendedSize) {
    answer = link_.RaiseEvent(6, 0, &record);
  } else {
    uint8_t basic[kSimShotRecordBasicSize];
    // The basic layout has a shorter result, so the two cannot be copied as one block: the header
    // and first result go together, then the second follows at the shorter stride.
    std::memcpy(basic, &record, 20 + kSimClayResultBasicSize);
    std::memcpy(basic + 20 + kSimClayResultBasicSize, &record.results[1], kSimClayResultBasicSize);
    answer = link_.RaiseEvent(6, 0, basic);
  }
  // A nonzero answer stops further shots at the running clays. No command goes to the unit here;
  // OnReport masks its packets with these flags.
  if (answer != 0) {
    for (int head = 0; head < 2; ++head)
      if (link_.heads[head].state & link::kHeadClayRunning)
        link_.motionControlFlags &= static_cast<uint8_t>(~link::kDetectBit[head]);
  }
}

// Ends the shot by clearing awaited and, for moving clays, advances to the second barrel, for
// which ProcessHeadShot reads alternate instead of chosen.
void Motion::ClassifyShotAngles(int head, float angle, float missDifference, const HeadSnapshot snaps[2],
                                PairState& pair) {
  work_.awaited = 0;
  if ((snaps[0].state & link::kHeadStatic) || (snaps[1].state & link::kHeadStatic) || pair.barrel == 1) return;
  pair.barrel = 1;
  if (pair.firstRule || !pair.secondRule) return;
  // Clays too close together, or missed by nearly the same angle, do not show which one was shot
  // at, so the second barrel's rule is dropped. Otherwise, after a shot at head 0, a nonzero
  // alternate becomes 1 and a zero one leaves both choices at 0.
  if (angle < engine_.setup.SeparationAngle || missDifference < engine_.setup.MissAngleDelta) {
    pair.secondRule = false;
  } else if (pair.alternate != 0) {
    pair.alternate = 1 - head;
  } else {
    pair.alternate = pair.chosen = head;
  }
}

}  // namespace vk::motion
