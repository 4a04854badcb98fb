// Static targets and patterns: a head's laser put where the caller says, a motion made by the
// caller's pattern function (or the engine's servo exercise), and the wait for the servos.
#include <algorithm>
#include <cmath>

#include "head_index.h"
#include "imagers.h"
#include "motion.h"
#include "room.h"

namespace vk::motion {

using engine::EngineState;
using link::HeadMotion;
using link::Signal;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegree = kPi / 180.0f;
constexpr uint16_t kEnvPlacing = engine::kEnvSimulator | engine::kEnvRoom | engine::kEnvShooter;

Signal MoveTimer(int head) { return head == 0 ? Signal::kMoveTimer0 : Signal::kMoveTimer1; }

bool Reversed(const EngineState& state, int head, int axis) {
  return (state.env.simulator.heads[head].servoType[axis] & 1) != 0;
}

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
    const uint16_t options = engine::kOptNoLaserAdjust | engine::kOptNoServoOffsets;
    if (uint16_t e = engine::ComputeLaserPosition(state, T.x, T.y, T.reference, head, options, &aim, true)) return e;
    if (!aim.servoValid) return vk::kOutOfSimulatorOrRoomRange;
    values[0] = aim.servoReal[0];
    values[1] = aim.servoReal[1];
  }
  if (!(T.flags & kTargetNoLaserAdjust)) {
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
  const uint32_t longest = std::max(link::RemainingMoveTime(link_, 0), link::RemainingMoveTime(link_, 1));
  const int32_t delay = std::max<int32_t>(engine_.setup.AcReleaseDelay, 0);
  link_.signals().SetTimer(Signal::kArmTimer, std::min(longest, link::kMaxMoveMs) + static_cast<uint32_t>(delay));
  return error;
}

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
    h.lastCommanded = 0;
  }
  const bool detect = (T.options & kTargetOptionDetect) != 0;
  const bool rearm = (T.options & kTargetOptionRearm) || link_.releaseArmed;

  // Already there: only the laser, the release and the detection.
  const bool ended = link::RemainingMoveTime(link_, head) == 0;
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
  const bool keepDetection = detect && (T.flags & kTargetDetectAtOnce);
  uint8_t flags = static_cast<uint8_t>(link_.motionControlFlags & ~link::kMotionAcousticArmed);
  if (!keepDetection) flags = static_cast<uint8_t>(flags & ~bit);
  if (uint16_t e = link_.SendMotionControl(flags, 0)) return e;
  if (T.flags & kTargetEvents) {
    link_.RaiseEvent(14, head + 1);
    std::lock_guard<std::recursive_mutex> hold(link_.headActionLock);
    h.actionFlags |= link::kActionReportEvents;
  }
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
      const int32_t delay = std::max<int32_t>(engine_.setup.MovementDelay, 0);
      link_.signals().SetTimer(MoveTimer(head), static_cast<uint32_t>(delay) + h.moveDuration);
    }
  }
  if (rearm) Rearm(false);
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
  if (!(speed >= 1e-5f) || !std::isfinite(speed)) return vk::kBadTrajectorySpeedFactor;
  int head;
  if (uint16_t e = engine::HeadIndexForNumber(engine_, number, &head)) return e;
  if (options & kTargetOptionDetect) link::ConfigureImagers(link_, false);
  link_.closeCommandRequest = true;
  std::lock_guard<std::recursive_mutex> lock(link_.motionLock);
  return StartPattern(head, number, flags, options, eventMask, speed, pattern, user, nullptr);
}

uint16_t Motion::StartPattern(int head, uint16_t number, uint32_t flags, uint32_t options, uint16_t eventMask,
                              float speed, SimPatternFunction pattern, int32_t user, const Exercise* exercise) {
  HeadMotion& h = link_.heads[head];
  FlightHead& f = flight[head];
  if (h.state & (link::kHeadPositioned | link::kHeadLaunched)) StopHeadsAndReport(false, head, true);
  {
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
      f.aim.step = [this, head](PatternWayPoint* next, const PatternWayPoint* previous) {
        return ExerciseStep(head, next, previous);
      };
    } else {
      f.exerciseCallback = nullptr;
      f.exerciseAxes = 0;
    }
    h.trap = 0;
  }

  // The start.
  MotionFrame start{};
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
  const uint32_t prepared = link::kHeadPositioned | link::kHeadPatternPrepared | link::kHeadFramesWanted;

  const bool ended = link::RemainingMoveTime(link_, head) == 0;
  if ((h.state & link::kHeadSingleMove) && ended && (h.target & ~link::kLaserBit) == startWord &&
      (!(flags & kTargetBacklash) || h.lastCommanded != 0)) {
    if (uint16_t e = link::SendLaser(link_, head, startLaser)) return e;
    if (rearm) Rearm(true);
    SetDetection(head, detectAtEnd);
    h.state = prepared;
    Publish(head);
    if (flags & kTargetEvents) link_.RaiseEvent(15, head + 1);
    link_.signals().Reset(Signal::kSendFrames);
    link_.signals().Set(Signal::kComputeFrames);
    if (flags & kPatternLaunchAtOnce) return LaunchTarget(static_cast<uint8_t>(1 << head));
    return 0;
  }

  const uint8_t bit = link::kDetectBit[head];
  const uint8_t control = static_cast<uint8_t>(link_.motionControlFlags & ~(link::kMotionAcousticArmed | bit));
  if (uint16_t e = link_.SendMotionControl(control, 0)) return e;
  if (flags & kTargetEvents) {
    link_.RaiseEvent(14, head + 1);
    std::lock_guard<std::recursive_mutex> hold(link_.headActionLock);
    h.actionFlags |= link::kActionReportEvents;
  }
  f.detectPattern = (options & kTargetOptionDetect) ? 1 : 0;
  const bool backlash = (flags & kTargetBacklash) != 0;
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

int32_t Motion::ExerciseStep(int head, PatternWayPoint* next, const PatternWayPoint* previous) {
  FlightHead& f = flight[head];
  const float limit = f.exercisePattern == 0 ? kPi : 2 * kPi * static_cast<float>(f.exercisePattern);
  if (f.exercisePhase > limit) return 1;
  f.exercisePhase += 3.5f * std::max(next->time - previous->time, 0.0f);
  const float phase = f.exercisePhase;
  float ramp = 1;
  if (phase < 1)
    ramp = phase;
  else if (phase > limit - 1)
    ramp = std::max(limit - phase, 0.0f);
  const float s = std::sin(f.exercisePattern == 0 ? phase + kPi : phase);
  next->point[0] = (f.exerciseAxes & 1) ? 90 * s : 0.0f;
  next->point[1] = (f.exerciseAxes & 2) ? (75 * s + 35) * ramp : 0.0f;
  const float turn = 3.5f * kPi;
  const uint16_t cycle = phase <= turn ? 1 : static_cast<uint16_t>(2 + std::floor((phase - turn) / (2 * kPi)));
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
  return started ? 0 : vk::kNoHeadStarted;
}

uint16_t Motion::WaitServos() {
  if (uint16_t e = link_.CheckOpen()) return e;
  WaitForServos();
  return 0;
}

}  // namespace vk::motion
