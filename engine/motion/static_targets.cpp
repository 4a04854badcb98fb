// Static targets and patterns: a head's laser put where the caller says, a motion made by the
// caller's pattern function (or the engine's servo exercise), the wait for the servos, a clay
// played without motion frozen at a shot, and a clay's flight time from the unit's clock.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "flight.h"
#include "head_helpers.h"
#include "head_index.h"
#include "imagers.h"
#include "motion.h"
#include "perfect_shot.h"
#include "room.h"
#include "traps.h"

namespace vk::motion {

using engine::EngineState;
using link::HeadMotion;
using link::Signal;

namespace {

// What must be set up before a room position can be turned into servo values. Targets given as
// servo offsets or head angles do without it.
constexpr uint16_t kEnvPlacing = engine::kEnvSimulator | engine::kEnvRoom | engine::kEnvShooter;

// Moves flag 4 to bit 6 and leaves flag 8 where it is: flags 12 give 0x48.
uint8_t ModeBits(uint32_t flags) { return static_cast<uint8_t>(((flags & 4) << 4) | (flags & 8)); }

// The servo word a static target asks for: servo offsets from the centre, head angles in degrees
// or a room position; then the laser adjust and the head's servo offsets unless the flags leave
// them out.
uint16_t TargetServoWord(const EngineState& state, int head, const SimTargetRecord& T, uint32_t* word) {
  if (!std::isfinite(T.x) || !std::isfinite(T.y)) return vk::kOutOfSimulatorOrRoomRange;
  float values[2];
  if (T.flags & kTargetServoOffsets) {
    const float offsets[2] = {T.x, T.y};
    for (int axis = 0; axis < 2; ++axis) {
      const float centre = engine::kServoCentre[axis];
      // On a reversed axis a positive offset lowers the servo value, so the caller's directions
      // stay the same for both heads. Fractions are cut to a whole step.
      values[axis] = std::trunc(Reversed(state, head, axis) ? centre - offsets[axis] : centre + offsets[axis]);
    }
  } else if (T.flags & kTargetAngles) {
    if (!(T.x >= -90 && T.x <= 90 && T.y >= -40 && T.y <= 110)) return vk::kOutOfSimulatorOrRoomRange;
    uint16_t servo[2];
    ServoValueForPosition(state, head, T.x * kDegree, T.y * kDegree, servo);
    values[0] = servo[0];
    values[1] = servo[1];
  } else {
    engine::LaserAim aim;
    // Both corrections are left out of the aim because they are added below under the target's own
    // flags; otherwise they would count twice.
    const uint16_t options = engine::kOptNoLaserAdjust | engine::kOptNoServoOffsets;
    if (uint16_t e = engine::ComputeLaserPosition(state, T.x, T.y, T.reference, head, options, &aim, true)) return e;
    if (!aim.servoValid) return vk::kOutOfSimulatorOrRoomRange;
    values[0] = aim.servoReal[0];
    values[1] = aim.servoReal[1];
  }
  if (!(T.flags & kTargetNoLaserAdjust)) {
    // The adjustment is looked up at the uncorrected position, rounded to a servo step. The head's
    // offsets come after it, so they do not shift the place of the lookup.
    const int16_t at[2] = {static_cast<int16_t>(std::lround(values[0])), static_cast<int16_t>(std::lround(values[1]))};
    float correction[2];
    engine::LookUpLaserAdjust(state, head, at, correction);
    values[0] += correction[0];
    values[1] += correction[1];
  }
  if (!(T.flags & kTargetNoServoOffsets)) {
    values[0] += static_cast<float>(state.servo.effective[head * 2]);
    values[1] += static_cast<float>(state.servo.effective[head * 2 + 1]);
  }
  // A servo value the word cannot carry would move the head somewhere else.
  if (!(values[0] >= 0 && values[0] <= 0xFFFF && values[1] >= 0 && values[1] <= 0x7FFF))
    return vk::kOutOfSimulatorOrRoomRange;
  *word = ServoWord(static_cast<int32_t>(std::lround(values[0])), static_cast<int32_t>(std::lround(values[1])));
  return 0;
}

}  // namespace

// Parks the heads, marks the pair armed, then arms the trigger now or by timer. A parking error is
// returned, but it does not keep the arming from going ahead.
uint16_t Motion::Rearm(bool atOnce) {
  uint16_t error = link::ParkHeads(link_);
  {
    std::lock_guard<std::mutex> hold(pairLock_);
    pair_.armed = true;
  }
  if (atOnce) {
    const uint16_t armed = link_.ArmTrigger();
    return error != 0 ? error : armed;
  }
  // The release waits for the slower head. With 300 and 450 ms left and a release delay of 100 the
  // timer is set to 550 ms, provided the move is within kMaxMoveMs. A negative delay counts as 0.
  const uint32_t longest = std::max(link::RemainingMoveTime(link_, 0), link::RemainingMoveTime(link_, 1));
  const int32_t delay = std::max<int32_t>(engine_.setup.AcReleaseDelay, 0);
  link_.signals().SetTimer(Signal::kArmTimer, std::min(longest, link::kMaxMoveMs) + static_cast<uint32_t>(delay));
  return error;
}

// Sends a command only when the head's detect bit really changes, so repeated calls cost no
// traffic to the unit.
void Motion::SetDetection(int head, bool on) {
  const uint8_t bit = link::kDetectBit[head];
  const uint8_t flags = link_.motionControlFlags;
  if (on && !(flags & bit))
    link_.SendMotionControl(static_cast<uint8_t>(flags | bit), bit);
  else if (!on && (flags & bit))
    link_.SendMotionControl(static_cast<uint8_t>(flags & ~bit), 0);
}

// ---- VKSimTarget ----

uint16_t Motion::Target(const SimTargetRecord* target) {
  if (target == nullptr) return vk::kStructureIsIncorrectLength;
  // Works on a copy, so that the checks and the later steps see the same values even if the caller
  // reuses its record.
  const SimTargetRecord T = *target;
  if ((engine_.env.word & kEnvPlacing) != kEnvPlacing && !(T.flags & (kTargetServoOffsets | kTargetAngles)))
    return vk::kEnvironmentNotDefined;
  if (uint16_t e = link_.CheckUnit(true)) return e;
  link_.closeCommandRequest = true;
  int head;
  if (uint16_t e = engine::HeadIndexForNumber(engine_, T.head, &head)) return e;
  if (T.options & kTargetOptionDetect) link::ConfigureImagers(link_, false);
  std::lock_guard<std::recursive_mutex> lock(link_.motionLock);
  return TargetHead(head, T);
}

// Callers hold motionLock. Order matters: work out the servo word, end what the head is doing,
// then either confirm a head already in place or start a move whose remaining tasks are left to
// the timer as action flags.
uint16_t Motion::TargetHead(int head, const SimTargetRecord& T) {
  // The position is worked out before anything changes: a target out of range leaves the head
  // as it was.
  uint32_t position;
  if (uint16_t e = TargetServoWord(engine_, head, T, &position)) return e;
  HeadMotion& h = link_.heads[head];
  if (h.state & (link::kHeadPositioned | link::kHeadLaunched)) StopHeadsAndReport(false, head, true);
  h.state.Clear(link::kHeadStopMotionStatic);
  if (uint16_t e = link::SendHeadMode(link_, head, ModeBits(T.flags))) return e;
  link::StopHeadMotion(link_, head);
  if (T.flags & kTargetForgetPosition) {
    std::lock_guard<std::recursive_mutex> hold(link_.headActionLock);
    // With no remembered position, a backlash request no longer qualifies for the shortcut below,
    // so the head really moves.
    h.lastCommanded = 0;
  }
  const bool detect = (T.options & kTargetOptionDetect) != 0;
  const bool rearm = (T.options & kTargetOptionRearm) || link_.releaseArmed;

  // Already there: only the laser, the release and the detection.
  const bool ended = link::RemainingMoveTime(link_, head) == 0;
  // The laser bit is left out of the comparison, since lighting or darkening the laser needs no
  // move. A backlash target also needs a known last position, as the approach depends on where the
  // head came from.
  if ((h.state & link::kHeadSingleMove) && ended && (h.target & ~link::kLaserBit) == position &&
      (!(T.flags & kTargetBacklash) || h.lastCommanded != 0)) {
    if (uint16_t e = link::SendLaser(link_, head, T.laserMode != 0)) return e;
    if (rearm) Rearm(true);
    SetDetection(head, detect);
    Publish(head);
    if (T.flags & kTargetEvents) link_.RaiseEvent(15, head + 1);
    return 0;
  }

  const uint8_t bit = link::kDetectBit[head];
  // Detection stays on through the move only if the caller asks for it at once. Otherwise the bit
  // is cleared first, so spots seen while the head travels raise no shot events.
  const bool keepDetection = detect && (T.flags & kTargetDetectAtOnce);
  uint8_t flags = static_cast<uint8_t>(link_.motionControlFlags & ~link::kMotionAcousticArmed);
  if (!keepDetection) flags = static_cast<uint8_t>(flags & ~bit);
  if (uint16_t e = link_.SendMotionControl(flags, 0)) return e;
  if (T.flags & kTargetEvents) {
    // Event 14 tells the start of a move and 15 its end; the shortcut above raises 15 alone. The
    // report flag is set before the move starts, under the lock that guards the action flags.
    link_.RaiseEvent(14, head + 1);
    std::lock_guard<std::recursive_mutex> hold(link_.headActionLock);
    h.actionFlags |= link::kActionReportEvents;
  }
  // Mode 2 keeps the laser lit during the move, mode 1 lights it on arrival, and 0 leaves it dark.
  const bool laserNow = T.laserMode == 2;
  const bool backlash = (T.flags & kTargetBacklash) != 0;
  if (uint16_t e = StartHeadMotion(position | (laserNow ? link::kLaserBit : 0u), head, laserNow, backlash)) return e;
  uint16_t actions = T.flags & kTargetEvents ? link::kActionReportEvents : 0;
  if (T.laserMode == 1) actions |= link::kActionLaserAtEnd;
  if (detect && !(link_.motionControlFlags & bit)) {
    if (T.flags & kTargetDetectAtOnce)
      SetDetection(head, true);
    else
      actions |= bit;
  }
  if (actions != 0) {
    bool secondLeg;
    {
      std::lock_guard<std::recursive_mutex> hold(link_.headActionLock);
      h.actionFlags |= actions;
      secondLeg = (h.actionFlags & link::kActionMoving) != 0;
    }
    // A backlash approach has its timer running; its second leg sets it again for the rest.
    if (!secondLeg) {
      // The timer covers the move plus the configured settling time: a 300 ms move with
      // MovementDelay 20 fires after 320 ms. Negative settings count as 0.
      const int32_t delay = std::max<int32_t>(engine_.setup.MovementDelay, 0);
      link_.signals().SetTimer(MoveTimer(head), static_cast<uint32_t>(delay) + h.moveDuration);
    }
  }
  // Called after the move has started, so the remaining time it reads includes this move.
  if (rearm) Rearm(false);
  // Marks the head as standing after a single move. The shortcut above relies on this bit, and
  // HandleSpotReport uses it to avoid computing a flight time.
  h.state |= link::kHeadSingleMove;
  Publish(head);
  return 0;
}

// ---- VKSimPattern and the servo exercise ----

uint16_t Motion::Pattern(uint16_t number, uint32_t flags, uint32_t options, uint16_t eventMask, float speed,
                         SimPatternFunction pattern, int32_t user) {
  if ((engine_.env.word & kEnvPlacing) != kEnvPlacing && !(flags & (kPatternServoSteps | kPatternHeadAngles)))
    return vk::kEnvironmentNotDefined;
  if (uint16_t e = link_.CheckUnit(true)) return e;
  // The negated comparison refuses NaN as well as zero, negative and very small speeds; infinity
  // is caught by the second test.
  if (!(speed >= 1e-5f) || !std::isfinite(speed)) return vk::kBadTrajectorySpeedFactor;
  int head;
  if (uint16_t e = engine::HeadIndexForNumber(engine_, number, &head)) return e;
  if (options & kTargetOptionDetect) link::ConfigureImagers(link_, false);
  link_.closeCommandRequest = true;
  std::lock_guard<std::recursive_mutex> lock(link_.motionLock);
  return StartPattern(head, number, flags, options, eventMask, speed, pattern, user, nullptr);
}

// Serves both caller patterns and the servo exercise. It resets the head's flight, computes the
// first frame, brings the head there and signals the frame computation; the launch follows at
// once, at the end of the move, or later. Callers hold motionLock.
uint16_t Motion::StartPattern(int head, uint16_t number, uint32_t flags, uint32_t options, uint16_t eventMask,
                              float speed, SimPatternFunction pattern, int32_t user, const Exercise* exercise) {
  HeadMotion& h = link_.heads[head];
  FlightHead& f = flight[head];
  // The earlier motion is ended before its flight record is reset, so the stop still works on the
  // old flight's values.
  if (h.state & (link::kHeadPositioned | link::kHeadLaunched)) StopHeadsAndReport(false, head, true);
  {
    // The whole record is replaced under one lock, so that Snapshot cannot mix an old start tick
    // with the new speed or segment.
    std::lock_guard<std::recursive_mutex> flights(flightLock);
    f.flightTick = 0;
    f.startTick = 0;
    f.framesReady = 0;
    f.countdown = 0;
    f.laserOff = 0;
    // A fall's segment left from an earlier clay would make the pattern's laser blink.
    f.segment = 0;
    f.aim.Reset(false, (flags & kPatternUnreachableOnly) != 0);
    f.aim.slots[0] = f.aim.slots[1] = PatternWayPoint{};
    f.aim.from = 0;
    f.aim.pattern = pattern;
    f.aim.patternUser = user;
    f.aim.patternHead = number;
    uint32_t word = flags & 0xFFFF;
    if (!(engine_.env.word & engine::kEnvSimulator)) word |= kPatternOutsideSimulator;
    f.aim.patternFlags = static_cast<uint16_t>(word);
    f.aim.step = nullptr;
    f.speed = speed;
    f.eventMask = eventMask;
    f.holdOut = (flags & kPatternHoldOut) ? 1 : 0;
    f.detectPattern = 0;
    f.detectClay = 0;
    f.hasRow = false;
    f.launchTime = f.launchOffset = 0;
    f.lastReported = 0;
    f.exercisePhase = 0;
    f.exerciseCycle = 0;
    if (exercise != nullptr) {
      f.exercisePattern = exercise->pattern;
      f.exerciseAxes = exercise->axes;
      f.exerciseCallback = exercise->callback;
      f.exerciseUser = exercise->user;
      // For the exercise the way points come from ExerciseStep instead of a caller's function. The
      // closure keeps the head index, as both heads may run an exercise at the same time with
      // separate phases.
      f.aim.step = [this, head](PatternWayPoint* next, const PatternWayPoint* previous) {
        return ExerciseStep(head, next, previous);
      };
    } else {
      f.exerciseCallback = nullptr;
      f.exerciseAxes = 0;
    }
    // A pattern belongs to no trap. With 0 here a spot on it still raises its events, but
    // HandleSpotReport does not evaluate it against a clay.
    h.trap = 0;
  }

  // The start.
  MotionFrame start{};
  // Frame 0 gives the position the head must reach before the launch. A pattern that can never be
  // shown is refused here, before the head's mode is changed or a new move begins.
  if (uint16_t e = ComputeSimulatorMotion(engine_, nullptr, head, f.aim, 0, &start, 0)) return e;
  if (start.flags & kFrameNeverShowable) return vk::kTargetCompletelyOutOfRange;
  const uint32_t startWord = start.servo & ~link::kLaserBit;
  const bool startLaser = (start.servo & link::kLaserBit) != 0;

  if (uint16_t e = link::SendHeadMode(link_, head, ModeBits(flags))) return e;
  link::StopHeadMotion(link_, head);
  if (flags & kTargetForgetPosition) {
    std::lock_guard<std::recursive_mutex> hold(link_.headActionLock);
    h.lastCommanded = 0;
  }
  const bool detectAtEnd = (options & kTargetOptionDetect) && (flags & kTargetDetectAtOnce);
  const bool rearm = (options & kTargetOptionRearm) || link_.releaseArmed;
  // Assigned to the state as a whole rather than added, so the single-move bit from an earlier
  // target disappears and spots are timed as in a flight.
  const uint32_t prepared = link::kHeadPositioned | link::kHeadPatternPrepared | link::kHeadFramesWanted;

  const bool ended = link::RemainingMoveTime(link_, head) == 0;
  // As in TargetHead, a head already standing on the start point skips the move. Its laser,
  // detection and event 15 are handled here, because no move timer will do it.
  if ((h.state & link::kHeadSingleMove) && ended && (h.target & ~link::kLaserBit) == startWord &&
      (!(flags & kTargetBacklash) || h.lastCommanded != 0)) {
    if (uint16_t e = link::SendLaser(link_, head, startLaser)) return e;
    if (rearm) Rearm(true);
    SetDetection(head, detectAtEnd);
    h.state = prepared;
    Publish(head);
    if (flags & kTargetEvents) link_.RaiseEvent(15, head + 1);
    // Sending is held back before computing is requested, so a signal left from an earlier flight
    // cannot send frames that are not ready. The same order is used after a move.
    link_.signals().Reset(Signal::kSendFrames);
    link_.signals().Set(Signal::kComputeFrames);
    if (flags & kPatternLaunchAtOnce) return LaunchTarget(static_cast<uint8_t>(1 << head));
    return 0;
  }

  const uint8_t bit = link::kDetectBit[head];
  // Detection is always off while the head travels to the start, even with kTargetDetectAtOnce;
  // that flag brings it on when the move ends.
  const uint8_t control = static_cast<uint8_t>(link_.motionControlFlags & ~(link::kMotionAcousticArmed | bit));
  if (uint16_t e = link_.SendMotionControl(control, 0)) return e;
  if (flags & kTargetEvents) {
    link_.RaiseEvent(14, head + 1);
    std::lock_guard<std::recursive_mutex> hold(link_.headActionLock);
    h.actionFlags |= link::kActionReportEvents;
  }
  f.detectPattern = (options & kTargetOptionDetect) ? 1 : 0;
  const bool backlash = (flags & kTargetBacklash) != 0;
  // The approach is made dark. If the first frame wants the laser, it is lit at the end of the
  // move, and only when the caller's flags ask for that.
  if (uint16_t e = StartHeadMotion(startWord, head, false, backlash)) return e;
  uint16_t actions = 0;
  if (flags & kPatternLaunchAtOnce) actions |= link::kActionLaunchAtEnd;
  if (startLaser && (flags & kPatternLaserAtEnd)) actions |= link::kActionLaserAtEnd;
  if (detectAtEnd) actions |= bit;
  // The end of the move raises event 15 only through its timer.
  if (flags & kTargetEvents) actions |= link::kActionReportEvents;
  if (actions != 0) {
    bool secondLeg;
    {
      std::lock_guard<std::recursive_mutex> hold(link_.headActionLock);
      h.actionFlags |= actions;
      secondLeg = (h.actionFlags & link::kActionMoving) != 0;
    }
    if (!secondLeg) {
      const int32_t delay = std::max<int32_t>(engine_.setup.MovementDelay, 0);
      link_.signals().SetTimer(MoveTimer(head), static_cast<uint32_t>(delay) + h.moveDuration);
    }
  }
  h.state = prepared;
  Publish(head);
  link_.signals().Reset(Signal::kSendFrames);
  link_.signals().Set(Signal::kComputeFrames);
  if (rearm) Rearm(false);
  return 0;
}

// Computes the next way point as head angles from a sine. The phase runs at 3.5 radians per unit
// of way-point time: pattern 2 has a limit of 4 pi, about 12.57, and ends after roughly 3.6 units.
// Returning 1 ends the motion.
int32_t Motion::ExerciseStep(int head, PatternWayPoint* next, const PatternWayPoint* previous) {
  FlightHead& f = flight[head];
  const float limit = f.exercisePattern == 0 ? kPi : 2 * kPi * static_cast<float>(f.exercisePattern);
  if (f.exercisePhase > limit) return 1;
  // A step backwards in time counts as no step, so the phase never decreases.
  f.exercisePhase += 3.5f * std::max(next->time - previous->time, 0.0f);
  const float phase = f.exercisePhase;
  // The second axis swings about 35 rather than 0, so it is faded in over the first radian and out
  // over the last; otherwise the head would jump at both ends. At phase 0.5 the full value of
  // about 71 is halved to 35.5.
  float ramp = 1;
  if (phase < 1)
    ramp = phase;
  else if (phase > limit - 1)
    ramp = std::max(limit - phase, 0.0f);
  // Pattern 0 is a single half wave, shifted to the negative side: midway s is -1 and the angles
  // are -90 and -40. At s = 1 they are 90 and 110, so the swing spans exactly the range
  // TargetServoWord accepts.
  const float s = std::sin(f.exercisePattern == 0 ? phase + kPi : phase);
  next->point[0] = (f.exerciseAxes & 1) ? 90 * s : 0.0f;
  next->point[1] = (f.exerciseAxes & 2) ? (75 * s + 35) * ramp : 0.0f;
  const float turn = 3.5f * kPi;
  // The first cycle lasts until 3.5 pi and the following ones 2 pi each. At 6 pi, (6 - 3.5) / 2 =
  // 1.25 is cut to 1, which gives cycle 3.
  const uint16_t cycle = phase <= turn ? 1 : static_cast<uint16_t>(2 + std::floor((phase - turn) / (2 * kPi)));
  // The stored cycle starts at 0, so the first step already reports cycle 1; after that the
  // callback runs on a change. It is called with motionLock held.
  if (cycle != f.exerciseCycle) {
    f.exerciseCycle = cycle;
    std::lock_guard<std::recursive_mutex> lock(link_.motionLock);
    if (f.exerciseCallback != nullptr)
      f.exerciseCallback(f.exerciseUser, static_cast<int32_t>(15 + link_.progressStep), f.exercisePattern, cycle);
  }
  return 0;
}

uint16_t Motion::ExerciseServos(const ServoExerciseRecord* exercise, SimProgressCallback progress, int32_t user) {
  if (exercise == nullptr) return vk::kStructureIsIncorrectLength;
  if (uint16_t e = link_.CheckUnit(true)) return e;
  link_.closeCommandRequest = true;
  std::lock_guard<std::recursive_mutex> lock(link_.motionLock);
  bool started = false;
  for (int head = 0; head < 2; ++head) {
    // Two bits per head: axes 0x0C leaves head 0 alone and moves both axes of head 1.
    const uint16_t axes = static_cast<uint16_t>((exercise->axes >> (2 * head)) & 3);
    if (axes == 0 || !link_.imagers[head].present) continue;
    // Only the first head started reports the cycles.
    const Exercise e{exercise->pattern, axes, started ? nullptr : progress, started ? 0 : user};
    if (uint16_t error =
            StartPattern(head, static_cast<uint16_t>(head + 1),
                         uint32_t{kPatternLaunchAtOnce} | uint32_t{kPatternHeadAngles}, 0, 0, 1.0f, nullptr, 0, &e))
      return error;
    started = true;
  }
  // Reached with nothing started when no present head had an axis selected.
  return started ? 0 : vk::kNoHeadStarted;
}

// ---- VKSimStopMotion ----

uint16_t Motion::StopMotion(SimStopRecord* stop, ShotRecord* result) {
  if (stop == nullptr || stop->size != static_cast<int32_t>(sizeof(SimStopRecord)))
    return vk::kStructureIsIncorrectLength;
  if ((engine_.env.word & engine::kEnvComplete) != engine::kEnvComplete) return vk::kEnvironmentNotDefined;
  if (stop->choice > 2) return vk::kBarrelNumberIsInvalid;
  if (result == nullptr) return vk::kStructureIsIncorrectLength;
  std::lock_guard<std::recursive_mutex> lock(link_.motionLock);
  const bool anyStatic = (link_.heads[0].state & link::kHeadStatic) || (link_.heads[1].state & link::kHeadStatic);
  // Having no static head is not an error, just nothing to do. The size check matters because the
  // pair's record is later copied into the caller's buffer at that length.
  if (!anyStatic || result->size != PairCopy().recordSize) return kStopMotionNothingDone;
  const int32_t trap = stop->trap;
  const int32_t shown[2] = {link_.heads[0].trap, link_.heads[1].trap};
  PairState pair;
  {
    std::lock_guard<std::recursive_mutex> shots(link_.shotLock);
    // Drops a shot still waiting for its second report, so that a spot on the frozen clay is not
    // taken for the other half of it. A pending timer then finds nothing awaited.
    work_.awaited = 0;
  }
  {
    std::lock_guard<std::mutex> hold(pairLock_);
    pair_.barrel = stop->choice == 2 ? 1 : 0;
    if (!pair_.firstRule || pair_.chosen == pair_.alternate) pair_.secondRule = false;
    pair = pair_;
  }
  if (pair.linked && (trap == 0 || (trap == shown[1 - pair.firstHead] && stop->choice != 2)))
    return kStopMotionNothingDone;
  if (trap != 0 && shown[0] != trap && shown[1] != trap) return kStopMotionNothingDone;
  {
    std::lock_guard<std::mutex> hold(pairLock_);
    // With a single usable head, the second trap's clay is seen by the other head's imager;
    // HandleSpotReport reads this mark and exchanges the indices.
    pair_.stopMotionSwap = SingleUsableHead(engine_) >= 0 && trap != 0 && shown[pair.firstHead] != trap;
  }
  stop->head = 0;

  bool frozen = false;
  for (int head = 0; head < 2; ++head) {
    if (!(link_.heads[head].state & link::kHeadStatic)) continue;
    // A given trap selects the heads that show it. Trap 0 takes every static head, except in a
    // one-head pair, where the first head alone counts.
    if (trap != 0 ? shown[head] != trap : (pair.oneHead && head != pair.firstHead)) continue;
    const uint32_t number = static_cast<uint32_t>(shown[head]);
    engine::TrapState row;
    if (uint16_t e = engine::CopyTrapForShot(engine_, number, &row)) return e;
    if (!(row.flags & engine::kRowDefined)) return vk::kUndefinedTrap;
    if (!(row.flags & engine::kRowLaunched)) return vk::kUnlaunchedTrap;
    // This clay is already down at the requested time. The head is passed over, and if no other is
    // frozen the call answers that nothing was done.
    if (stop->time > row.segments[0].endTime) continue;

    engine::ClayPosition at;
    if (uint16_t e = engine::ClayPositionAtTime(engine_, row, stop->time, 0, &at)) return e;
    engine::ToArray(at.position, stop->clay);
    // The barrel's stored record supplies the gun and pattern settings; time and options are then
    // set for the perfect-shot solution.
    std::memcpy(result, pair.records[stop->choice == 2 ? 1 : 0], pair.recordSize);
    result->options = 2;
    result->shotTime = stop->time;
    PerfectShotPoint point{};
    const uint16_t error = engine::PerfectShot(engine_, number, result, &point);
    stop->values[0] = result->clayTilt;
    stop->values[1] = result->clayHeading;
    stop->status = static_cast<uint16_t>(point.status & 0x41);
    if (trap != 0) stop->head = HeadNumber(head);

    // The head that moves is taken from the trap's row and need not be the index whose state was
    // tested above.
    const int moving = row.motionHead & 1;
    SimTargetRecord T{};
    if (stop->perfect != 0) {
      // Without a solution there is no point to show.
      if (error != 0) {
        link::SendLaser(link_, moving, false);
        return error;
      }
      T.x = point.lateral;
      T.y = point.height;
      T.reference = point.onCeiling ? engine::kSurfaceCeiling : engine::kSurfaceFront;
    } else {
      if (error != 0) {
        link::SendLaser(link_, moving, false);
        return error;
      }
      // The frozen clay itself is shown: its position is projected from the shooter onto the
      // room's surfaces. If that fails the laser is put out, rather than left pointing at an old
      // place.
      if (uint16_t e = engine::ProjectPointToRoom(engine_, row, at.position, false, &T.x, &T.y, &T.reference)) {
        link::SendLaser(link_, moving, false);
        return e;
      }
    }
    // Read before TargetHead, which clears this bit. The laser stays lit between two positions
    // only when stepping from one frozen clay to another; otherwise it comes on at arrival.
    const bool wasFrozen = (link_.heads[moving].state & link::kHeadStopMotionStatic) != 0;
    T.laserMode = (stop->holdLaser != 0 && stop->perfect == 0 && wasFrozen) ? 2 : 1;
    T.head = HeadNumber(moving);
    T.flags = static_cast<uint16_t>(stop->targetFlags & kTargetBacklash);
    // Detection is offered for the clay but not for the perfect aiming point, where a spot would
    // not be a shot at the target.
    T.options = stop->perfect == 0 ? static_cast<uint16_t>(stop->options & kTargetOptionDetect) : 0;
    if (uint16_t e = TargetHead(moving, T)) return e;
    {
      // The shots at the frozen clay are taken at this instant (the spot report reads it).
      std::lock_guard<std::recursive_mutex> flights(flightLock);
      flight[head].staticTime = flight[moving].staticTime = stop->time;
    }
    // Set after TargetHead for the same reason: set earlier, it would be cleared again and spots
    // would not be evaluated at the stored time.
    if (stop->perfect == 0) link_.heads[moving].state |= link::kHeadStopMotionStatic;
    Publish(moving);
    frozen = true;
  }
  return frozen ? 0 : kStopMotionNothingDone;
}

// ---- VKSimGetTrapTime ----

uint16_t Motion::GetTrapTime(uint32_t trap, SimTrapTimeRecord* record) {
  if (record == nullptr || record->size != static_cast<int32_t>(sizeof(SimTrapTimeRecord)))
    return vk::kStructureIsIncorrectLength;
  bool shown = false;
  float ends[2] = {0, 0};
  {
    // The end times are copied out and the lock released before the unit is asked, because the
    // table's lock should not be held during a command exchange.
    std::unique_ptr<engine::EngineLock>& lock = engine_.shotLock;
    if (lock) lock->lock();
    const engine::TrapState* row = engine::FindDefinedTrap(engine_, trap);
    if (row != nullptr) {
      shown = (row->flags & engine::kRowBusy) != 0;
      ends[0] = row->segments[0].endTime;
      ends[1] = row->segments[1].endTime;
    }
    if (lock) lock->unlock();
    if (row == nullptr) return vk::kUndefinedTrap;
  }
  int head = -1;
  {
    std::lock_guard<std::recursive_mutex> flights(flightLock);
    for (int h = 0; h < 2; ++h)
      if (link_.heads[h].trap == static_cast<int32_t>(trap) &&
          (link_.heads[h].state & (link::kHeadClayRunning | link::kHeadSecondClayWaiting)))
        head = h;
  }
  // A row can be marked busy by a sound check without any head showing it, so a matching head with
  // a running or waiting clay is required as well.
  if (!shown || head < 0) return vk::kTargetIsNotActive;

  // The unit is read without the flight lock: its answer comes through the reader thread, which
  // takes that lock for the shots.
  std::lock_guard<std::mutex> serial(trapTimeLock_);
  link::LinkPlatform& p = link_.platform();
  const uint32_t now = p.Now();
  double unit = 0;
  bool read = false, fromStart = true;
  if (PairCopy().oneHeadLaunch) {
    // The unit's clock restarts for the second clay of a one-head pair: it is not read meanwhile.
    if (trapClock_.CanExtrapolate()) {
      unit = trapClock_.Extrapolate(p.CycleCounter());
    } else {
      std::lock_guard<std::recursive_mutex> flights(flightLock);
      const FlightHead& f = flight[head];
      // Continues from the last answer when there is one, else counts from the launch. An answer
      // of 1.5 s given 200 ms ago becomes 1.7 s. Being already measured from the launch, it must
      // not get the start tick added.
      unit = f.lastReported > 0 ? f.lastReported + (now - f.lastQuery) / 1000.0 : (now - f.launchTime) / 1000.0;
      fromStart = false;
    }
  } else if (trapClock_.ReadingDue(now)) {
    // The unit reads its clock somewhere between the command and its answer: the middle of the
    // two is the reading's moment, whatever delays the answer on its way back.
    const uint32_t sentAt = p.Now();
    const uint64_t sentCounter = p.CycleCounter();
    link::ReplySlots slots;
    uint16_t tick;
    uint8_t subTick;
    // Older firmware has no command for the finer reading. The status packet gives the whole tick,
    // and a fixed mid-tick value stands in for the part below it.
    if (link_.openData().firmwareVersion >= kFirstTrapTimeFirmware) {
      link::Command c = link::commands::TrapTime();
      if (uint16_t e = link_.SendCommand(c, &slots)) return e;
      tick = slots.trapTick;
      subTick = slots.trapSubTick;
    } else {
      link::Command c = link::commands::Status();
      if (uint16_t e = link_.SendCommand(c, &slots)) return e;
      tick = slots.Status().tick;
      subTick = kMidTickSubTick;
    }
    // A command sent at 1000 ms and answered at 1008 ms is dated 1004. The cycle counter is
    // treated the same way, so both time bases describe one moment.
    const uint32_t at = sentAt + (p.Now() - sentAt) / 2;
    const uint64_t counter = sentCounter + (p.CycleCounter() - sentCounter) / 2;
    unit = UnitTimeOfReading(tick, subTick, lastTick_, lastSubTick_, engine_.setup.FrameLatency);
    lastTick_ = tick;
    lastSubTick_ = subTick;
    // A clock not yet started (tick 0 answers 0, without the latency) tells no rate.
    if (tick != 0) trapClock_.Reading(at, counter, unit);
    read = true;
  } else {
    unit = trapClock_.Extrapolate(p.CycleCounter());
  }

  std::lock_guard<std::recursive_mutex> flights(flightLock);
  if (read)
    for (FlightHead& f : flight) f.readStartTick = f.startTick;
  FlightHead& f = flight[head];
  const double t = unit + (fromStart ? f.readStartTick * static_cast<double>(kFramePeriod) : 0.0);
  const int segment = f.segment & 1;
  if (t >= ends[segment]) return vk::kClayHasLanded;
  // Reported time does not run backwards: if an extrapolation gave 1.20 s and a fresh reading says
  // 1.18, the answer stays 1.20.
  const float reported = std::max(static_cast<float>(t), f.lastReported);
  record->flightTime = reported;
  // launchOffset is in milliseconds: an offset of 250 puts this clay's pair time 0.25 s ahead of
  // its own flight time.
  record->pairTime = reported + static_cast<float>(f.launchOffset) / 1000.0f;
  record->flags = segment == 1 ? kTrapTimeFalling : 0;
  f.lastReported = reported;
  f.lastQuery = now;
  return 0;
}

uint16_t Motion::WaitServos() {
  // Asks just for an open link, not for the fuller unit check made by the calls that move a head,
  // and takes no motion lock here.
  if (uint16_t e = link_.CheckOpen()) return e;
  WaitForServos();
  return 0;
}

}  // namespace vk::motion
