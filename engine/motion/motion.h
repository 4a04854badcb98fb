// The motion side of the simulator link: the frames of a flight computed and sent in batches on
// the unit's 18 ms tick, single moves with their backlash approach, watchdogs, clay play, launch
// and hit, and the unit's reports turned into events and evaluated shots.
//
// Threads and locks. The motion thread (the link's) calls OnMotionSignal; the reader thread calls
// OnReport and OnFramesAcknowledged; the exports run on the caller's thread. Lock order: the
// link's motion lock, the flight lock, the head-action lock, the callback lock. The shot lock is
// taken without the motion lock, with only the callback lock (and the leaf locks below) inside.
//  - The reader never takes the motion lock: the motion thread holds it while it waits for the
//    unit's acknowledgement, which the reader delivers. The bits the reader changes in a head's
//    state are single atomic operations.
//  - The flight lock guards each head's flight timing (trap, start tick, speed, segment), which
//    the reader reads for a shot's time; no command is ever sent while it is held.
//  - The pair lock (a leaf) guards the play's pair state that the shots read and change.
//  - The motion thread computes frames from its own copy of each played trap's row, so trap
//    definitions elsewhere never move a row under it; the environment exports take the motion
//    lock while they replace the tables the frames are computed from.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "aiming.h"
#include "queries.h"
#include "sim_link.h"
#include "trap_clock.h"

namespace vk::sound {
class FlightSoundOutput;
}

namespace vk::motion {

// Play flags of VKSimPlay.
enum : uint32_t {
  kPlayLinked = 0x0001,
  kPlaySecondHeadFirst = 0x0002,
  kPlayOneHead = 0x0004,
  kPlayFirstClayRule = 0x0008,
  kPlayChooseOther = 0x0010,
  kPlaySecondClayRule = 0x0020,
  kPlayAlternateOther = 0x0040,
  kPlayUnreachableOnly = 0x0080,
  kPlayHoldOut = 0x0100,
  kPlayBacklash = 0x0200,
  kPlayObscuring = 0x0400,
  kPlayLaserOff = 0x0800,
  kPlayNoMotion = 0x1000,
};
// Flags of VKSimPattern beyond those the aiming reads (and those it shares with VKSimTarget's).
enum : uint32_t {
  kPatternLaserAtEnd = 0x0040,
  kPatternUnreachableOnly = 0x0080,
  kPatternHoldOut = 0x0100,  // the same bit leaves out the laser adjust
  kPatternLaunchAtOnce = 0x2000,
  kPatternOutsideSimulator = 0x8000,  // added when the simulator record is not set
};
// VKSimStopMotion's answer when no clay played without motion matched.
constexpr uint16_t kStopMotionNothingDone = 9999;
// Controller firmware that answers the trap-time command; older units give the status tick.
constexpr uint16_t kFirstTrapTimeFirmware = 44;
// SimTrapTimeRecord flags.
constexpr uint16_t kTrapTimeFalling = 256;
// Arm flags of VKSimPlay.
enum : uint32_t {
  kArmDetection = 0x01,
  kArmRelease = 0x02,
};

struct MotionTimings {
  uint32_t watchdog = 2000;   // no batch sent for this long during a flight: the unit is silent
  uint32_t secondShot = 50;   // the other head's report of the same shot
  uint32_t parkDelay = 2000;  // heads stopped by a stop are parked after this
};

// A head's flight beside the link's HeadMotion.
struct FlightHead {
  uint32_t frames[31] = {};
  uint8_t framesReady = 0;
  int32_t flightTick = 0;  // ticks computed so far
  int32_t startTick = 0;   // tick offset of the flight's start (flight lock)
  uint16_t holdOut = 0;
  int32_t countdown = 0;  // ticks left after the target left the range
  uint32_t fixedWord = 0;
  uint16_t detectClay = 0;
  uint16_t detectPattern = 0;
  AimState aim;
  uint16_t laserOff = 0;
  uint16_t eventMask = 0;
  uint16_t segment = 0;  // 0 the flight, 1 the fall of a hit clay (flight lock)
  float speed = 1;       // (flight lock)
  uint32_t launchTime = 0;
  uint32_t launchOffset = 0;
  float lastReported = 0;
  uint32_t lastQuery = 0;     // of the trap time, ms
  int32_t readStartTick = 0;  // the start tick at the last reading of the unit's clock
  float staticTime = 0;
  engine::TrapState row;  // the motion thread's copy of the played trap's row
  bool hasRow = false;
  // The servo exercise on this head (motion lock).
  float exercisePhase = 0;
  SimProgressCallback exerciseCallback = nullptr;
  int32_t exerciseUser = 0;
  uint16_t exercisePattern = 0;
  uint16_t exerciseAxes = 0;  // bit 0 pan, bit 1 tilt
  uint16_t exerciseCycle = 0;
};

// What a play set up for its one or two clays (pair lock).
struct PairState {
  uint32_t play = 0;  // increases with every VKSimPlay: the shot state starts afresh
  int firstHead = 0;
  bool linked = false, oneHead = false;
  bool firstRule = false, secondRule = false;
  int chosen = 0;     // head index
  int alternate = 0;  // head index, or (still open) 0x40 or 0
  int barrel = 0;
  float margin = 0;
  uint8_t records[2][kShotRecordExtendedSize] = {};
  uint32_t recordSize = kShotRecordBasicSize;
  uint32_t firstLaunch = 0;
  bool levelCheck = false;
  bool armed = false;
  bool oneHeadLaunch = false;
  bool stopMotionSwap = false;
  uint16_t lastLevel = 0;
};

// A head's flight timing as a shot reads it.
struct HeadSnapshot {
  uint32_t state = 0;
  int32_t trap = 0;
  int32_t startTick = 0;
  float speed = 1;
  uint16_t segment = 0;
  float staticTime = 0;
};

// The shot being evaluated (shot lock).
struct ShotWork {
  uint32_t play = 0;
  int awaited = 0;  // 0, or the head index + 1 of the report that came first
  int firstHead = 0;
  uint16_t firstTick = 0;
  uint16_t decision = 1;
  SimClayResult results[2] = {};
  bool spotNoted = false;
  uint32_t lastSpotEvent = 0;
};

class Motion : public link::MotionHooks {
 public:
  Motion(link::SimLink& link, engine::EngineState& engine) : link_(link), engine_(engine) {}

  // The link's hooks.
  void ResetForOpen(link::SimLink&) override;
  void OnMotionSignal(link::SimLink&, link::Signal signal) override;
  void OnReport(link::SimLink&, const uint8_t* payload) override;
  void OnFramesAcknowledged(link::SimLink&) override;
  void StopEffectSound(link::SimLink&, int head) override;

  // The clay's whistle during play (none: play is silent). Set before the link opens.
  void SetSound(sound::FlightSoundOutput* output) { sound_ = output; }

  // VKSimPlay, VKSimLaunch / VKSimLaunchEx, VKSimHitTarget, VKSimStop.
  uint16_t Play(int32_t trapA, int32_t trapB, uint32_t play, uint32_t arm, uint16_t eventMask, float speed,
                float margin, const ShotRecord* records);
  uint16_t Launch();
  uint16_t LaunchEx(SimLaunchRecord* record);
  uint16_t HitTarget(uint32_t trap);
  uint16_t Stop();
  // VKSimTarget, VKSimPattern, VKSimExerciseServos, VKSimWaitServos, VKSimStopMotion.
  uint16_t Target(const SimTargetRecord* target);
  uint16_t Pattern(uint16_t head, uint32_t flags, uint32_t options, uint16_t eventMask, float speed,
                   SimPatternFunction pattern, int32_t user);
  uint16_t ExerciseServos(const ServoExerciseRecord* exercise, SimProgressCallback progress, int32_t user);
  uint16_t WaitServos();
  uint16_t StopMotion(SimStopRecord* stop, ShotRecord* result);
  uint16_t GetTrapTime(uint32_t trap, SimTrapTimeRecord* record);
  // VKSimulator's aiming state.
  SimulatorQueryState queries;

  // The pieces, for the tests.
  void SendMotionFrame(int head);
  uint16_t StartHeadMotion(uint32_t value, int head, bool laser, bool backlash);
  void WaitForServos();
  uint16_t StopHeadsAndReport(bool report, int head, bool stopUnit);
  uint16_t HeadNumber(int head) const;
  void ScheduleClaySound(int head);

  MotionTimings timings;
  FlightHead flight[2];
  std::recursive_mutex flightLock;
  PairState PairCopy();

 private:
  uint16_t LaunchTarget(uint8_t headMask);
  uint16_t TargetHead(int head, const SimTargetRecord& target);
  // The servo exercise a pattern runs instead of a caller's function.
  struct Exercise {
    uint16_t pattern, axes;
    SimProgressCallback callback;
    int32_t user;
  };
  uint16_t StartPattern(int head, uint16_t number, uint32_t flags, uint32_t options, uint16_t eventMask, float speed,
                        SimPatternFunction pattern, int32_t user, const Exercise* exercise);
  int32_t ExerciseStep(int head, PatternWayPoint* next, const PatternWayPoint* previous);
  uint16_t Rearm(bool atOnce);
  void SetDetection(int head, bool on);
  uint16_t LaunchHeadTarget(int head, uint8_t* collected);
  uint16_t PrepareHead(int head, uint32_t trap, uint32_t play, uint32_t arm, uint16_t eventMask, float speed,
                       int movingHead);
  uint16_t StopCore();
  uint16_t ReadTick(uint16_t* tick);
  void SendFrames();
  void ComputeFrames();
  void FinishHeadMove(int head);
  void HandleHeadTimeout(int head);
  void ExchangeHeads();
  void SetRowFlags(int32_t trap, uint16_t set, uint16_t clear);
  void CopyRow(int head);
  void Publish(int head);
  void SetWatchdog(int head);
  void MixClaySound(int head, uint32_t tick, const MotionFrame& frame, bool ending);

  // Reports and shots.
  void HandleSpotReport(int head, uint16_t tick, const uint8_t* report);
  void HandleHeadStatusFlag(int head);
  HeadSnapshot Snapshot(int head);
  void ProcessHeadShot(int head, uint16_t tick, const SimEventBlock& spot, const HeadSnapshot snaps[2],
                       PairState& pair);
  void EvaluateHeadShot(SimClayResult& result, ShotRecord shot, int head, uint16_t tick, const HeadSnapshot& snap);
  void ProcessShot(const HeadSnapshot snaps[2], PairState& pair);
  void ReportShotEvent(const PairState& pair);
  void ClassifyShotAngles(int head, float angle, float missDifference, const HeadSnapshot snaps[2], PairState& pair);
  void CompareClays(const HeadSnapshot snaps[2], float* angle, float* missDifference);
  void StartShot(PairState* pair);
  void FinishShot(const PairState& pair);
  void SecondShotTimer();

  link::SimLink& link_;
  engine::EngineState& engine_;
  std::mutex pairLock_;
  PairState pair_;
  ShotWork work_;  // link_.shotLock
  std::atomic<bool> inBatch_[2] = {{false}, {false}};
  // The trap time's clock (its own lock, taken before the flight lock: the unit is read without it).
  std::mutex trapTimeLock_;
  TrapClock trapClock_;
  uint16_t lastTick_ = 0;
  uint8_t lastSubTick_ = 0;
  sound::FlightSoundOutput* sound_ = nullptr;
};

}  // namespace vk::motion
