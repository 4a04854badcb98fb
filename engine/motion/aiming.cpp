/*
 * Computes what one head does at one instant: where it points, whether the laser is on, and why a
 * target cannot be shown. ComputeSimulatorMotion gets the target from ComputeHeadTrajectory, which
 * takes either a clay's flight or the way points of a pattern. If the target is not showable, it
 * searches ahead and parks the head where the target appears next. SmoothHeadTrajectory then
 * compares the move with the servo rates and sets flags. All memory between frames is in AimState,
 * so a head needs its own and a Reset before each new run.
 */
#include "head_helpers.h"
#include "aiming.h"

#include <cmath>
#include <cstdlib>

#include "packed.h"
#include "sight.h"

namespace vk::motion {

using engine::EngineState;
using engine::LaserTarget;
using engine::TrapState;

namespace {

void ServoIntoTarget(LaserTarget* target, float pan, float tilt) {
  target->servo[0] = static_cast<int16_t>(pan);
  target->servo[1] = static_cast<int16_t>(tilt);
}

// The servo values of a way point's surface point, by the pattern flag word.
void WayPointServo(EngineState& state, int head, const AimState& aim, float u, float v, uint16_t code,
                   LaserTarget* target) {
  const uint16_t flags = aim.patternFlags;
  float values[2];
  if (flags & kPatternServoSteps) {
    values[0] = static_cast<float>(link::kCentrePan) + (Reversed(state, head, 0) ? -u : u);
    values[1] = static_cast<float>(link::kCentreTilt) + (Reversed(state, head, 1) ? -v : v);
    // Pattern steps are whole servo units, so a fraction is dropped here, before corrections are
    // added.
    values[0] = std::trunc(values[0]);
    values[1] = std::trunc(values[1]);
  } else if (flags & kPatternHeadAngles) {
    // Written as a negated range test so that a NaN is marked unreachable too. The angles are in
    // degrees and become radians below.
    if (!(u >= -90 && u <= 90 && v >= -40 && v <= 110)) target->state |= kFrameUnreachable;
    uint16_t servo[2];
    ServoValueForPosition(state, head, u * kDegree, v * kDegree, servo);
    values[0] = servo[0];
    values[1] = servo[1];
  } else {
    engine::LaserAim aimed;
    // Offsets and laser adjustment are switched off in this call because the steps below apply
    // them by the pattern's own flags; otherwise they would count twice.
    const uint16_t options = engine::kOptNoServoOffsets | engine::kOptNoLaserAdjust | engine::kOptMaxHeadAngle;
    if (engine::ComputeLaserPosition(state, u, v, code, head, options, &aimed, true) != 0 || !aimed.servoValid) {
      target->state |= kFrameUnreachable;
      // Leaves before ServoIntoTarget, so the target's servo values are not set on this path.
      return;
    }
    values[0] = aimed.servo[0];
    values[1] = aimed.servo[1];
  }
  if (!(flags & kPatternNoLaserAdjust)) {
    // The correction is looked up at the uncorrected position, before the servo offsets are added.
    int16_t at[2] = {static_cast<int16_t>(values[0]), static_cast<int16_t>(values[1])};
    float correction[2];
    engine::LookUpLaserAdjust(state, head, at, correction);
    values[0] += correction[0];
    values[1] += correction[1];
  }
  if (!(flags & kPatternNoServoOffsets)) {
    values[0] += static_cast<float>(state.servo.effective[head * 2]);
    values[1] += static_cast<float>(state.servo.effective[head * 2 + 1]);
  }
  ServoIntoTarget(target, values[0], values[1]);
}

// Plans the segment from the way point P to N (N's time more than 0.009 s ahead).
void PlanSegment(AimState& aim, const PatternWayPoint& P, PatternWayPoint& N) {
  WayPointSegment& s = aim.segment;
  const float du = N.point[0] - P.point[0], dv = N.point[1] - P.point[1];
  s = WayPointSegment{};
  s.active = true;
  s.length = std::sqrt(du * du + dv * dv);
  const float T = N.time - P.time;
  const float a = std::fabs(N.acceleration);
  bool found = false;
  if (a >= 1e-5f) {
    // A negative speed means "not given": the start speed carries on from the previous way point,
    // and the end speed then equals the start speed.
    if (N.startSpeed < 0) N.startSpeed = P.endSpeed;
    if (N.endSpeed < 0) N.endSpeed = N.startSpeed;
    found = SolveTwoAccelerationProfile(s.length, T, N.startSpeed, N.endSpeed, a, -a, P.time, &s);
    if (!found) N.acceleration = 0;
  }
  if (!found) {
    // Constant speed, used when no acceleration is given or no profile fits. A length of 2 in 4 s
    // gives a cruise of 0.5, and with t1 and t2 at the two way-point times the cruise phase spans
    // the whole segment.
    s.active = true;
    s.a1 = s.a2 = 0;
    s.cruise = T > 0 ? s.length / T : 0;
    s.t1 = P.time;
    s.t2 = N.time;
    s.d1 = 0;
    s.d2 = s.length;
    N.endSpeed = s.cruise;
  }
}

// Where the head stands on the active segment at t.
void PlaceOnSegment(const AimState& aim, const PatternWayPoint& P, const PatternWayPoint& N, float t, float* u,
                    float* v) {
  const WayPointSegment& s = aim.segment;
  float d;
  if (t < s.t1) {
    float dt = t - P.time;
    d = P.startSpeed * dt + s.a1 * dt * dt / 2;
  } else if (t < s.t2) {
    d = s.d1 + s.cruise * (t - s.t1);
  } else {
    float dt = t - s.t2;
    d = s.d2 + s.cruise * dt + s.a2 * dt * dt / 2;
  }
  // Two way points at one spot: the head stays on it.
  float f = s.length > 1e-6f ? d / s.length : 0.0f;
  *u = P.point[0] + (N.point[0] - P.point[0]) * f;
  *v = P.point[1] + (N.point[1] - P.point[1]) * f;
}

uint16_t WayPointTrajectory(EngineState& state, int head, AimState& aim, float t, LaserTarget* target) {
  target->state = 0;
  target->flying = 0;
  target->position = target->velocity = {};
  float u, v;
  uint16_t code;
  PatternWayPoint* P = &aim.slots[aim.from];
  PatternWayPoint* N = &aim.slots[1 - aim.from];
  // Inside a planned segment the pattern is not asked again. Otherwise the point just reached
  // becomes P and its partner slot is refilled.
  if (aim.segment.active && t < N->time) {
    PlaceOnSegment(aim, *P, *N, t, &u, &v);
    code = N->surface;
    target->flying = N->laser;
  } else {
    aim.segment.active = false;
    aim.from = 1 - aim.from;
    P = &aim.slots[aim.from];
    N = &aim.slots[1 - aim.from];
    *N = PatternWayPoint{};
    // Defaults for a pattern that sets only some fields: stay at P, laser on, time now. The
    // pattern moves the head by changing the point and setting a later time.
    N->time = t;
    N->laser = 1;
    N->point[0] = P->point[0];
    N->point[1] = P->point[1];
    N->surface = P->surface;
    N->user = P->user;
    int32_t answer = 1;
    if (aim.step)
      answer = aim.step(N, P);
    else if (aim.pattern != nullptr)
      answer = aim.pattern(aim.patternHead, N, P, aim.patternUser);
    if (answer != 0) {
      target->flying = 0;
      target->state = kFrameEnded;
      u = P->point[0];
      v = P->point[1];
      code = P->surface;
    } else if (N->time - t > 0.009f) {
      PlanSegment(aim, *P, *N);
      PlaceOnSegment(aim, *P, *N, t, &u, &v);
      code = N->surface;
      target->flying = N->laser;
    } else {
      // Too close in time to plan, so the head goes straight to the point. The segment stays
      // inactive and the next call asks for another way point.
      u = N->point[0];
      v = N->point[1];
      code = N->surface;
      target->flying = N->laser;
      const float du = N->point[0] - P->point[0], dv = N->point[1] - P->point[1];
      const float dt = N->time - P->time;
      // A way point at the same instant as the last one has no speed to hand on.
      N->endSpeed = dt > 1e-6f ? std::sqrt(du * du + dv * dv) / dt : 0.0f;
    }
  }
  target->u = u;
  target->v = v;
  target->surface = code;
  WayPointServo(state, head, aim, u, v, code, target);
  return 0;
}

// Wraps a difference into the 16-bit range so that pan takes the short way round: from 65530 to 10
// is -65520, which becomes +16.
int32_t Signed16(int32_t x) { return static_cast<int16_t>(static_cast<uint16_t>(x)); }

}  // namespace

// Pan fills the low 16 bits and tilt the next 15, leaving bit 31 clear. Pan 0x1234 with tilt
// 0x8001 gives 0x00011234.
uint32_t ServoWord(int32_t pan, int32_t tilt) {
  return (static_cast<uint32_t>(pan) & 0xFFFF) | ((static_cast<uint32_t>(tilt) & 0x7FFF) << 16);
}

bool SolveTwoAccelerationProfile(float L, float T, float vs, float ve, float a1, float a2, float t0,
                                 WayPointSegment* out) {
  double factor = 1.01;
  double A1 = a1, A2 = a2;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The three phase lengths must add up to L and their times to T, which leaves a quadratic in
    // the cruise speed vc; B and C are its lower coefficients and D its discriminant. With L 3, T
    // 4, both end speeds 0 and accelerations 1 and -1: B = -4, C = 3, D = 4.
    const double B = ve / A2 - vs / A1 - T;
    const double C = static_cast<double>(vs) * vs / (2 * A1) - static_cast<double>(ve) * ve / (2 * A2) + L;
    const double D = B * B - 4 * (1 / (2 * A1) - 1 / (2 * A2)) * C;
    bool scale = true;
    if (D >= 0 && std::fabs(std::sqrt(D) - B) > 1e-5) {
      // This form of the root still works when A1 equals A2 and the square term vanishes. The
      // example gives 6 / (2 + 4) = 1, so ta = te = 1, tc = 2, d1 = 0.5 and d2 = 2.5.
      const double vc = 2 * C / (std::sqrt(D) - B);
      const double ta = (vc - vs) / A1, te = (ve - vc) / A2;
      if (ta < 0 || te < 0) {
        // A phase running backwards: that acceleration had the wrong sign.
        if (ta < 0) A1 = -A1;
        if (te < 0) A2 = -A2;
        // A sign flip uses up a try but leaves the magnitudes alone, so the flipped values are
        // tested as they are.
        scale = false;
      } else {
        const double tc = T - ta - te;
        const double d1 = (vc * vc - static_cast<double>(vs) * vs) / (2 * A1);
        const double last = (static_cast<double>(ve) * ve - vc * vc) / (2 * A2);
        if (tc >= 0 && d1 >= 0 && last >= 0 && vc * tc >= 0) {
          out->a1 = static_cast<float>(A1);
          out->a2 = static_cast<float>(A2);
          out->cruise = static_cast<float>(vc);
          out->t1 = static_cast<float>(t0 + ta);
          out->t2 = static_cast<float>(t0 + ta + tc);
          out->d1 = static_cast<float>(d1);
          out->d2 = static_cast<float>(d1 + vc * tc);
          return true;
        }
      }
    }
    // No usable solution at this strength. With L 5 in the example D is 16 - 20, below zero: the
    // run cannot be covered in time until the accelerations reach 1.25.
    if (scale) {
      A1 *= factor;
      A2 *= factor;
      factor *= 1.006;
    }
  }
  return false;
}

void ServoValueForPosition(const EngineState& state, int head, float pan, float tilt, uint16_t out[2]) {
  const float angles[2] = {pan, tilt};
  const bool simulator = (state.env.word & engine::kEnvSimulator) != 0;
  for (int axis = 0; axis < 2; ++axis) {
    float value = 0;
    // A failing table lookup falls through to the nominal formula, where 0.1 rad is 350 units from
    // the centre, on the other side for a reversed axis.
    if (simulator && engine::ServoValueFromAngle(state, head, axis, angles[axis], &value, true) == 0) {
      out[axis] = static_cast<uint16_t>(std::lround(value));
    } else {
      float nominal = static_cast<float>(engine::kServoCentre[axis]) +
                      (Reversed(state, head, axis) ? -3500.0f : 3500.0f) * angles[axis];
      out[axis] = static_cast<uint16_t>(std::lround(nominal));
    }
  }
}

uint16_t ComputeHeadTrajectory(EngineState& state, const TrapState* row, int head, AimState& aim, float t, int segment,
                               LaserTarget* target) {
  if (row == nullptr) return WayPointTrajectory(state, head, aim, t, target);
  if (uint16_t e = engine::ClayLaserPosition(state, *row, target, t, segment)) return e;
  // Obstruction is tested here only while it counts as not showable; later ComputeSimulatorMotion
  // tests it for the frame itself.
  if (aim.hiddenCounts && engine::IsClayObscured(state, *row, target->position) != 0) target->state |= kFrameHidden;
  return 0;
}

void SmoothHeadTrajectory(const EngineState& state, const TrapState* row, int head, AimState& aim, float t,
                          LaserTarget& target) {
  const int geometryHead = row != nullptr ? (row->laserHead & 1) : head;
  const HeadGeometry& g = state.heads[geometryHead].geometry;
  const int32_t pan = static_cast<uint16_t>(target.servo[0]);
  const int32_t tilt = static_cast<uint16_t>(target.servo[1]) & 0x7FFF;
  // smoothTime starts at 1e20, so the first frame after Reset lands here and takes the target as
  // its starting point. A step back in time does the same.
  if (t < aim.smoothTime) {
    aim.smoothPan = pan;
    aim.smoothTilt = tilt;
    aim.tooFast = false;
    aim.smoothTime = t;
    return;
  }
  const int32_t Mp = g.panSteps, Mt = g.tiltSteps;
  const int32_t d = Signed16(pan - aim.smoothPan);
  const int32_t ad = std::abs(d);
  // A head without known step rates (no servo set-up) is not limited.
  if (Mp > 0 && ad > Mp) {
    // The followed position closes only part of the gap, and less than Mp. With Mp 100 and d 300
    // it moves 300 / 3.5, cut to 85.
    aim.smoothPan += static_cast<int32_t>(static_cast<double>(d) / (static_cast<double>(ad) / Mp + 0.5));
    target.state |= kFrameLimited;
    const double slope = std::fabs(static_cast<double>(g.tiltSlope) * kPi / 4);
    const double x = slope > 0 ? std::abs(tilt - static_cast<int32_t>(link::kCentreTilt)) / slope : 1.0;
    // The pan excess tolerated depends on the tilt's distance from the centre: 4 * Mp at x = 0,
    // 1.75 * Mp at x = 0.5, and none from x = 1 on.
    if (x >= 1 || static_cast<int32_t>(((1 - x) * (1 - x) * 3 + 1) * Mp) < ad)
      target.state |= kFrameLimited | kFrameTooFast;
  } else {
    aim.smoothPan = pan;
  }
  const int32_t d2 = tilt - aim.smoothTilt;
  const int32_t ad2 = std::abs(d2);
  if (Mt > 0 && ad2 > Mt) {
    aim.smoothTilt += static_cast<int32_t>(static_cast<double>(d2) / (static_cast<double>(ad2) / Mt + 0.5));
    target.state |= kFrameLimited;
    // A limited tilt alone is tolerated; it becomes too fast when pan also moves more than a
    // quarter of its rate.
    if (ad > Mp / 4) target.state |= kFrameLimited | kFrameTooFast;
  } else {
    aim.smoothTilt = tilt;
  }
  // The stored flag is this frame's own result, taken before the old one is added, so one fast
  // frame marks exactly one more.
  const bool was = aim.tooFast;
  aim.tooFast = (target.state & kFrameTooFast) != 0;
  if (was) target.state |= kFrameTooFast;
  aim.smoothTime = t;
}

uint16_t ComputeSimulatorMotion(EngineState& state, const TrapState* row, int head, AimState& aim, float t,
                                MotionFrame* frame, int segment) {
  LaserTarget T;
  if (uint16_t e = ComputeHeadTrajectory(state, row, head, aim, t, segment, &T)) return e;
  frame->servo = 0;
  frame->flags = T.state;
  if (row != nullptr) {
    // Stored before any look-ahead replaces T, so position and velocity belong to t even when the
    // servo values belong to a later instant.
    StoreVec(&frame->position, T.position);
    StoreVec(&frame->velocity, T.velocity);
  }
  // Before the target has first been shown, being hidden also starts a look-ahead. Afterwards the
  // head keeps following a hidden target with the laser off.
  const uint16_t notShowable = aim.hiddenCounts ? (kFrameHidden | kFrameUnreachable) : kFrameUnreachable;
  auto showable = [&](const LaserTarget& x) { return (x.state & notShowable) == 0; };

  if (showable(T)) {
    aim.lookEnd = -1;
  } else if (aim.lookStart <= t && t < aim.lookEnd) {
    // Inside the last look-ahead: the head waits where the target shows again.
    if (t == aim.hiddenStart) {
      frame->servo = aim.lastWord | link::kLaserBit;
      frame->flags &= static_cast<uint16_t>(~(kFrameHidden | kFrameUnreachable));
    } else {
      frame->servo = aim.lastWord & ~link::kLaserBit;
      frame->flags |= aim.lookFlags;
    }
    return 0;
  } else {
    const float frames = aim.lookStep;
    float step = frames * kFramePeriod;
    aim.lookStart = t;
    aim.lookEnd = t + step;
    float elapsed = step;
    float last = t;  // the last unshowable instant
    auto at = [&](float when, LaserTarget* x) {
      uint16_t e = ComputeHeadTrajectory(state, row, head, aim, when, segment, x);
      // A failed evaluation drops the look-ahead, so the next unshowable frame starts a new
      // search.
      if (e != 0) aim.lookEnd = -1;
      return e;
    };
    if (uint16_t e = at(aim.lookEnd, &T)) return e;
    while (!showable(T)) {
      // With lookStep 1 the search moves in steps of 0.018 s, lengthens the step by 0.018 s after
      // each 5 s searched, and gives up beyond 60 s.
      if (elapsed >= frames * 5) {
        step += frames * kFramePeriod;
        elapsed = 0;
      }
      last = aim.lookEnd;
      if (aim.lookEnd - aim.lookStart > frames * 60) T.state |= kFrameEnded;
      if (T.state & kFrameEnded) {
        frame->servo = aim.lastWord & ~link::kLaserBit;
        if (T.flying) frame->servo |= link::kLaserBit;
        frame->flags |= kFrameNeverShowable;
        // Kept so that later frames inside this window repeat the flag without searching again.
        aim.lookFlags = kFrameNeverShowable;
        return 0;
      }
      aim.lookEnd += step;
      elapsed += step;
      if (uint16_t e = at(aim.lookEnd, &T)) return e;
    }
    aim.lookFlags = 0;
    // Halves the interval between the last unshowable and the first showable instant. From 0.018 s
    // it takes 8 halvings to get below 0.0001 s.
    if (aim.hiddenCounts) {
      float lo = last, hi = aim.lookEnd;
      for (int evaluations = 0;;) {
        if (hi - lo < 1e-4f) {
          aim.hiddenStart = lo;
          break;
        }
        if (evaluations >= 100) break;
        const float mid = (lo + hi) / 2;
        LaserTarget M;
        ++evaluations;
        if (ComputeHeadTrajectory(state, row, head, aim, mid, segment, &M) != 0) break;
        if (showable(M)) {
          // T keeps the earliest showable target found, so an error or the evaluation limit still
          // leaves a usable one.
          T = M;
          hi = mid;
        } else {
          lo = mid;
        }
      }
    }
  }

  // The word takes the target's own servo values. SmoothHeadTrajectory changes only flags and its
  // own record, not the position sent.
  frame->servo = ServoWord(T.servo[0], T.servo[1]);
  SmoothHeadTrajectory(state, row, head, aim, t, T);
  frame->flags |= T.state & (kFrameHidden | kFrameLimited | kFrameTooFast);
  if (row != nullptr && !(frame->flags & kFrameHidden) && engine::IsClayObscured(state, *row, T.position) != 0)
    frame->flags |= kFrameHidden;
  if (!(frame->flags & kFrameHidden)) {
    // The target has now been visible once, so from here on hiding no longer triggers a look-ahead
    // until the next Reset.
    aim.hiddenCounts = false;
    const uint16_t laserOff = aim.unreachableDecides ? kFrameUnreachable : (kFrameUnreachable | kFrameTooFast);
    if (T.flying && !(frame->flags & laserOff)) frame->servo |= link::kLaserBit;
  }
  // A head waiting in a look-ahead repeats this word, so it is stored after the laser bit is
  // settled.
  aim.lastWord = frame->servo;
  return 0;
}

}  // namespace vk::motion
