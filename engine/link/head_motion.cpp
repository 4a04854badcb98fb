/*
 * Keeps an estimate of where each head's servos are, worked out from the last target, its start
 * time and its computed duration, and sends the commands that centre, park, light or set the mode
 * of a head. Centring and parking first stop the running action, then record the move through
 * InterpolateServoPosition, then send the servo words. RemainingMoveTime reads that same record.
 * Changes to the action flags are made under headActionLock, which is recursive because the stop
 * and interpolate paths call FinishHeadAction while holding it.
 */
#include "head_motion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "imagers.h"
#include "sim_link.h"
#include "traps.h"

namespace vk::link {

namespace {

constexpr float kPi = 3.14159265358979f;

int32_t Pan(uint32_t w) { return static_cast<int32_t>(w & 0xFFFF); }
int32_t Tilt(uint32_t w) { return static_cast<int32_t>((w >> 16) & 0x7FFF); }
uint32_t Word(int32_t pan, int32_t tilt) {
  return (static_cast<uint32_t>(pan) & 0xFFFF) | ((static_cast<uint32_t>(tilt) & 0x7FFF) << 16);
}

// The scale is in servo steps per radian and the speed in degrees per second, so the rate is in
// steps per second. Speed 100 with slope 1800 gives about 3142, and 500 steps then take 159 ms
// plus 50, or 209 ms. The negated comparisons also catch NaN.
uint32_t AxisTime(int32_t delta, float speed, float scale) {
  if (delta == 0) return 0;
  float rate = std::fabs(speed * scale * kPi / 180.0f);
  if (!(rate > 0)) return kMaxMoveMs;  // no usable speed: the longest move
  float ms = static_cast<float>(std::abs(delta)) * 1000.0f / rate;
  if (!(ms < static_cast<float>(kMaxMoveMs))) return kMaxMoveMs + 50;
  return static_cast<uint32_t>(ms) + 50;
}

}  // namespace

void PublishHeadState(SimLink& link, int head) {
  link.engine().motion[head].flags.store(link.heads[head].state, std::memory_order_release);
}

uint32_t ServoMoveTime(SimLink& link, int head, uint32_t from, uint32_t to) {
  const engine::EngineState& e = link.engine();
  const HeadGeometry& g = e.heads[head].geometry;
  float speed = e.setup.ServoSpeed;
  uint32_t pan = AxisTime(Pan(to) - Pan(from), speed, g.panSlope);
  uint32_t tilt = AxisTime(Tilt(to) - Tilt(from), speed, g.tiltSlope);
  // Both axes run at once, so the slower one decides. The cap is needed because AxisTime can
  // return up to 50 ms above the limit.
  return std::min(std::max(pan, tilt), kMaxMoveMs);
}

void InterpolateServoPosition(SimLink& link, int head, uint32_t value) {
  // A word without pan and tilt leaves the record alone, whatever its laser bit.
  if ((value & 0x7FFFFFFF) == 0) return;
  HeadMotion& h = link.heads[head];
  uint32_t now = link.platform().Now();
  uint32_t elapsed = now - h.moveStart;
  if (h.moveDuration != 0 && elapsed < h.moveDuration) {
    auto at = [&](int32_t from, int32_t to) {
      // The 64-bit factor keeps the product signed; with the unsigned elapsed time, a 32-bit one
      // would wrap on a backward move. From 9200 to 9600 in 400 ms, the point at 100 ms is 9300.
      return from + static_cast<int32_t>(static_cast<int64_t>(to - from) * elapsed / h.moveDuration);
    };
    // A move cut short ends at its estimated position, which then becomes the origin of the new
    // one.
    h.target = Word(at(Pan(h.origin), Pan(h.target)), at(Tilt(h.origin), Tilt(h.target)));
    h.moveDuration = 0;
  }
  {
    std::lock_guard<std::recursive_mutex> lock(link.headActionLock);
    if (h.lastCommanded != value) h.lastCommanded = 0;
    FinishHeadAction(link, head, true);
  }
  h.origin = h.target;
  h.target = value;
  h.moveDuration = ServoMoveTime(link, head, h.origin, value);
  h.moveStart = now;
}

void FinishHeadAction(SimLink& link, int head, bool keepCommanded) {
  std::lock_guard<std::recursive_mutex> lock(link.headActionLock);
  HeadMotion& h = link.heads[head];
  if (h.pendingActionTime != 0) {
    if (h.actionFlags & kActionReportEvents) link.RaiseEvent(17, head + 1);
    // Zeroing the time makes the event fire once per pending action.
    h.pendingActionTime = 0;
  }
  if (!keepCommanded) h.lastCommanded = 0;
}

void StopHeadMotion(SimLink& link, int head) {
  HeadMotion& h = link.heads[head];
  uint16_t old;
  {
    std::lock_guard<std::recursive_mutex> lock(link.headActionLock);
    old = h.actionFlags;
    if (old == 0) return;
    // Cleared before FinishHeadAction, so a stopped action raises event 15 below and not event 17.
    h.actionFlags = 0;
    FinishHeadAction(link, head, false);
  }
  if (old & kActionReportEvents) link.RaiseEvent(15, head + 1);
  link.signals().CancelTimer(head == 0 ? Signal::kMoveTimer0 : Signal::kMoveTimer1);
}

void StopAllHeadMotion(SimLink& link, bool clearAll) {
  std::lock_guard<std::recursive_mutex> lock(link.motionLock);
  engine::EngineState& e = link.engine();
  if (clearAll) link.motionControlFlags &= static_cast<uint8_t>(~kMotionFlightBitsAll);
  for (int head = 0; head < 2; ++head) {
    HeadMotion& h = link.heads[head];
    Signal watchdog = head == 0 ? Signal::kWatchdog0 : Signal::kWatchdog1;
    if (h.state & 0x800f) {
      if (h.trap > 0) engine::SetTrapRowFlags(e, static_cast<uint32_t>(h.trap), 0, engine::kRowBusy);
      link.motionControlFlags &= static_cast<uint8_t>(~kFlightBits[head]);
      // A single move survives unless the head was static: 0x80002 becomes 0x80000, while 0x88000
      // becomes 0.
      h.state = ((h.state & kHeadSingleMove) && !(h.state & kHeadStatic)) ? uint32_t{kHeadSingleMove} : 0u;
      PublishHeadState(link, head);
      if (link.hooks() != nullptr) link.hooks()->StopEffectSound(link, head);
      link.signals().CancelTimer(watchdog);
    }
    if (clearAll) {
      h.state = 0;
      PublishHeadState(link, head);
      link.signals().CancelTimer(watchdog);
    }
  }
}

uint16_t CentreHeads(SimLink& link) {
  for (int head = 0; head < 2; ++head) StopHeadMotion(link, head);
  for (int head = 0; head < 2; ++head) InterpolateServoPosition(link, head, kCentreServoWord);
  Command c = commands::ServoPositions(kCentreServoWord, kCentreServoWord);
  return link.SendCommand(c);
}

uint16_t ParkHeads(SimLink& link) {
  for (int head = 0; head < 2; ++head) {
    // Tested before StopHeadMotion, which zeroes the flags. The other head's word goes out as 0.
    if (!(link.heads[head].actionFlags & kActionParkAtEnd)) continue;
    StopHeadMotion(link, head);
    InterpolateServoPosition(link, head, kCentreServoWord);
    Command c = commands::ServoPositions(head == 0 ? kCentreServoWord : 0u, head == 1 ? kCentreServoWord : 0u);
    if (uint16_t e = link.SendCommand(c)) return e;
  }
  return 0;
}

uint32_t RemainingMoveTime(SimLink& link, int head) {
  const HeadMotion& h = link.heads[head];
  uint32_t remaining = h.pendingActionTime;
  uint32_t elapsed = link.platform().Now() - h.moveStart;
  if (h.moveDuration != 0 && elapsed < h.moveDuration) remaining += h.moveDuration - elapsed;
  return remaining;
}

uint16_t SendLaser(SimLink& link, int head, bool on) {
  uint8_t v = on ? 5 : 4;
  // Head 0 gets 5 or 4, head 1 gets 10 or 8, and both together get 15 or 12.
  uint8_t value = head == 0 ? v : head == 1 ? static_cast<uint8_t>(v * 2) : static_cast<uint8_t>(v | (v * 2));
  {
    std::lock_guard<std::recursive_mutex> lock(link.headActionLock);
    for (int h = 0; h < 2; ++h)
      if (head == 2 || head == h) link.heads[h].actionFlags &= static_cast<uint16_t>(~kActionLaserAtEnd);
  }
  Command c = commands::UnitMode(value);
  return link.SendCommand(c);
}

uint16_t SendHeadMode(SimLink& link, int head, uint8_t mode) {
  HeadMotion& h = link.heads[head];
  if (mode == h.modeByte) return 0;
  uint8_t old = static_cast<uint8_t>(h.modeByte);
  h.modeByte = mode;
  WaitImagerSpacing(link);
  link.imagerStampSet = false;
  // For types below 2 the old bits outside 0x48 are carried over: old 0x41 with mode 0x08 sends
  // 0x09. Other types get only the 0x48 bits of the new mode.
  uint8_t sent =
      link.imagers[head].type < 2 ? static_cast<uint8_t>((old & 0xb7) | mode) : static_cast<uint8_t>(mode & 0x48);
  Command c = commands::HeadRegister(static_cast<uint8_t>(head), sent, 0);
  return link.SendCommand(c);
}

}  // namespace vk::link
