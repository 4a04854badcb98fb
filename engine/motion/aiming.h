// Head aiming along a target's path: for one head and one instant, the motion frame the unit
// plays (servo values, laser bit and the reasons the target cannot be shown), with a look-ahead
// for the instant a hidden target becomes showable again and a rate limit that tells when the
// servos cannot follow. Without a trap row a head follows the way points of a pattern function.
#pragma once

#include <cstdint>
#include <functional>

#include "engine_state.h"
#include "head_motion.h"
#include "room.h"
#include "vkgraph.h"

namespace vk::motion {

constexpr float kFramePeriod = 0.018f;

// Motion frame state flags.
enum : uint16_t {
  kFrameHidden = 0x0001,
  kFrameUnreachable = 0x0002,
  kFrameEnded = 0x0004,
  kFrameNeverShowable = 0x0008,
  kFrameLimited = 0x0010,
  kFrameTooFast = 0x0020,
};

// Pattern flag word bits the aiming reads.
enum : uint16_t {
  kPatternServoSteps = 0x0001,
  kPatternHeadAngles = 0x0020,
  kPatternNoLaserAdjust = 0x0100,
  kPatternNoServoOffsets = 0x1000,
};

// The current way-point segment of a pattern: s(t) along the straight line between the points.
struct WayPointSegment {
  bool active = false;
  float length = 0;
  float a1 = 0, a2 = 0;  // accelerations of the first and last phase
  float cruise = 0;      // speed between the switch times
  float t1 = 0, t2 = 0;  // switch times
  float d1 = 0, d2 = 0;  // distances reached at them
};

// The engine's own pattern in place of a caller's function (the servo exercise): the same
// arguments, next and previous way point.
using PatternStep = std::function<int32_t(PatternWayPoint*, const PatternWayPoint*)>;

// A head's aiming state, kept from frame to frame.
struct AimState {
  uint32_t lastWord = link::kCentreServoWord;
  float hiddenStart = -1;
  float lookStart = -1, lookEnd = -1;  // lookEnd -1: no look-ahead
  uint16_t lookFlags = 0;
  bool hiddenCounts = false;        // a hidden target counts as not showable (start of a flight)
  float lookStep = 1;               // look-ahead step in frames
  bool unreachableDecides = false;  // only unreachability switches the laser off
  int32_t smoothPan = link::kCentrePan, smoothTilt = link::kCentreTilt;
  float smoothTime = 1e20f;
  bool tooFast = false;
  // Way points.
  PatternWayPoint slots[2] = {};
  int from = 0;  // slot of the way point the head comes from; the other is the one it moves to
  WayPointSegment segment;
  SimPatternFunction pattern = nullptr;
  PatternStep step;  // used instead of pattern when set
  int32_t patternUser = 0;
  uint16_t patternFlags = 0;
  int32_t patternHead = 1;  // head number handed to the pattern function

  // As a play or pattern starts a head.
  void Reset(bool hidden, bool unreachableOnly) {
    lastWord = link::kCentreServoWord;
    smoothTime = 1e20f;
    lookEnd = -1;
    hiddenStart = -1;
    hiddenCounts = hidden;
    unreachableDecides = unreachableOnly;
    tooFast = false;
    segment = WayPointSegment{};
  }
};

// The two-acceleration speed profile over a run of length L in time T from speed vs to ve:
// accelerate with a1, cruise, change speed with a2. Up to 100 tries, the accelerations growing
// by a factor that starts at 1.01 and grows by 0.6 % a try. Switch times from t0.
bool SolveTwoAccelerationProfile(float L, float T, float vs, float ve, float a1, float a2, float t0,
                                 WayPointSegment* out);

// Servo values for head angles (radians): through the head's servo tables when it has them,
// else the nominal 3500 units per radian about the centre.
void ServoValueForPosition(const engine::EngineState& state, int head, float pan, float tilt, uint16_t out[2]);

// The laser target of a head at t: of the row's clay, or (no row) of the head's way points.
uint16_t ComputeHeadTrajectory(engine::EngineState& state, const engine::TrapState* row, int head, AimState& aim,
                               float t, int segment, engine::LaserTarget* target);
// Updates the smoothing values and the target's flags 0x10 and 0x20.
void SmoothHeadTrajectory(const engine::EngineState& state, const engine::TrapState* row, int head, AimState& aim,
                          float t, engine::LaserTarget& target);
// The motion frame of the head at t; aim is the head's state (the row's playing head with a row).
uint16_t ComputeSimulatorMotion(engine::EngineState& state, const engine::TrapState* row, int head, AimState& aim,
                                float t, MotionFrame* frame, int segment);

uint32_t ServoWord(int32_t pan, int32_t tilt);

}  // namespace vk::motion
