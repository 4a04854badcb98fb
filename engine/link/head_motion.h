// Per-head motion records and the single-move primitives the link itself needs at open and close
// and for the acoustic release: centring, parking, stopping moves and the servo timing. The
// motion side (flights and frames) extends the record and builds on these.
#pragma once

#include <atomic>
#include <cstdint>

namespace vk::link {

class SimLink;

// Servo word: pan in bits 0-15, tilt in bits 16-30, bit 31 the laser.
constexpr uint32_t kCentrePan = 9200;
constexpr uint32_t kCentreTilt = 7000;
constexpr uint32_t kCentreServoWord = kCentrePan | (kCentreTilt << 16);
constexpr uint32_t kLaserBit = 0x80000000u;
constexpr uint32_t kMaxMoveMs = 2000;

// Head state flags.
enum : uint32_t {
  kHeadClayPrepared = 0x0001,
  kHeadClayRunning = 0x0002,
  kHeadStoppedWhileOther = 0x0004,
  kHeadSecondClayWaiting = 0x0008,
  kHeadPatternPrepared = 0x0010,
  kHeadPatternRunning = 0x0020,
  kHeadFramesWanted = 0x0040,
  kHeadUnitWantsBatch = 0x0080,
  kHeadBatchAcknowledged = 0x0100,
  kHeadLastFrameComputed = 0x0200,
  kHeadLastBatchAcknowledged = 0x0400,
  kHeadFlightEndedOnUnit = 0x0800,
  kHeadOutOfRangeCountdown = 0x1000,
  kHeadPositioned = 0x2000,
  kHeadLaunched = 0x4000,
  kHeadStatic = 0x8000,
  kHeadStopMotionStatic = 0x20000,
  kHeadSingleMove = 0x80000,
  kHeadFixedServoWord = 0x100000,
};

// HeadActionFlags.
enum : uint16_t {
  kActionLaserAtEnd = 0x0100,
  kActionParkAtEnd = 0x0200,
  kActionMoving = 0x0400,
  kActionReportEvents = 0x0800,
  kActionLaunchAtEnd = 0x1000,
};

// MotionControlFlags bits.
enum : uint8_t {
  kMotionDetectHead0 = 0x01,
  kMotionDetectHead1 = 0x02,
  kMotionFramesHead0 = 0x04,
  kMotionFramesHead1 = 0x08,
  kMotionEndHead0 = 0x10,
  kMotionEndHead1 = 0x20,
  kMotionAcousticArmed = 0x40,
  kMotionPowerReports = 0x80,
  kMotionFlightBitsAll = 0x3c,
};
constexpr uint8_t kDetectBit[2] = {0x01, 0x02};
constexpr uint8_t kFlightBits[2] = {0x14, 0x28};
constexpr uint8_t kStopMask[2] = {0x15, 0x2a};

// A head's state flags. The reader thread changes single bits of it (frame requests, the
// acknowledgement of a batch, the end of frames) while the motion thread and the exports hold the
// motion lock, so every change is one atomic operation; the record as a whole stays copyable for
// the exchange of two heads' records.
class HeadStateWord {
 public:
  HeadStateWord(uint32_t v = 0) : v_(v) {}
  HeadStateWord(const HeadStateWord& o) : v_(o.load()) {}
  HeadStateWord& operator=(const HeadStateWord& o) {
    v_.store(o.load());
    return *this;
  }
  HeadStateWord& operator=(uint32_t v) {
    v_.store(v);
    return *this;
  }
  operator uint32_t() const { return load(); }
  uint32_t load() const { return v_.load(std::memory_order_acquire); }
  // The old value.
  uint32_t Set(uint32_t bits) { return v_.fetch_or(bits); }
  uint32_t Clear(uint32_t bits) { return v_.fetch_and(~bits); }
  HeadStateWord& operator|=(uint32_t bits) {
    Set(bits);
    return *this;
  }
  HeadStateWord& operator&=(uint32_t mask) {
    v_.fetch_and(mask);
    return *this;
  }
  // Replaces from with to when the word has from; true when it did.
  bool Move(uint32_t from, uint32_t to) {
    uint32_t old = load();
    while (old & from) {
      if (v_.compare_exchange_weak(old, (old & ~from) | to)) return true;
    }
    return false;
  }

 private:
  std::atomic<uint32_t> v_;
};

struct HeadMotion {
  HeadStateWord state = 0;
  int32_t trap = 0;
  uint32_t target = kCentreServoWord;
  uint32_t origin = kCentreServoWord;
  uint32_t moveDuration = 0;  // ms; 0 = no move under way
  uint32_t moveStart = 0;
  uint16_t actionFlags = 0;
  uint32_t pendingActionTime = 0;
  uint32_t lastCommanded = 0;
  uint16_t modeByte = 0;
};

// Makes a head's state flags visible to the shot evaluation (the engine's motion record).
void PublishHeadState(SimLink& link, int head);
uint32_t ServoMoveTime(SimLink& link, int head, uint32_t from, uint32_t to);
void InterpolateServoPosition(SimLink& link, int head, uint32_t value);
void FinishHeadAction(SimLink& link, int head, bool keepCommanded);
void StopHeadMotion(SimLink& link, int head);
void StopAllHeadMotion(SimLink& link, bool clearAll);
uint16_t CentreHeads(SimLink& link);
uint16_t ParkHeads(SimLink& link);
// What is left of a head's move and pending action, in ms.
uint32_t RemainingMoveTime(SimLink& link, int head);
// The laser command (0x0d) for head 0, 1 or both (2).
uint16_t SendLaser(SimLink& link, int head, bool on);
uint16_t SendHeadMode(SimLink& link, int head, uint8_t mode);

}  // namespace vk::link
