// The motion thread's side of a flight: frame batches, their acknowledgement, the watchdogs, the
// end of single moves, stopping heads and VKSimStop.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "head_helpers.h"
#include "flight_output.h"
#include "head_motion.h"
#include "motion.h"
#include "shot.h"
#include "sound_check.h"
#include "traps.h"

namespace vk::motion {

using link::HeadMotion;
using link::Signal;

namespace {

Signal Watchdog(int head) { return head == 0 ? Signal::kWatchdog0 : Signal::kWatchdog1; }

// A servo word holds pan in its low 16 bits and tilt in the 15 bits above; bit 31 belongs to
// neither. 0x81230456 gives pan 0x0456 and tilt 0x0123.
int32_t Pan(uint32_t w) { return static_cast<int32_t>(w & 0xFFFF); }
int32_t Tilt(uint32_t w) { return static_cast<int32_t>((w >> 16) & 0x7FFF); }

}  // namespace

// Turns an engine head index into the number reported to the caller. A single imager is always 1;
// with swapped heads index 0 becomes 2 and index 1 becomes 1.
uint16_t Motion::HeadNumber(int head) const {
  if (link_.imagerCount == 1) return 1;
  int number = head + 1;
  if (engine_.env.room.headsSwapped != 0) number = 3 - number;
  return static_cast<uint16_t>(number);
}

void Motion::Publish(int head) { link::PublishHeadState(link_, head); }

// SendFrames restarts this timer after each batch the unit accepts. If it runs out,
// HandleHeadTimeout stops the head.
void Motion::SetWatchdog(int head) { link_.signals().SetTimer(Watchdog(head), timings.watchdog); }

void Motion::SetRowFlags(int32_t trap, uint16_t set, uint16_t clear) {
  if (trap <= 0) return;  // no trap on the head
  engine::SetTrapRowFlags(engine_, static_cast<uint32_t>(trap), set, clear);
}

// The flight works from its own copy of the trap's row. When hasRow is false the copy failed and
// f.row must not be used for a clay.
void Motion::CopyRow(int head) {
  FlightHead& f = flight[head];
  f.hasRow = engine::CopyTrapForShot(engine_, static_cast<uint32_t>(link_.heads[head].trap), &f.row) == 0;
}

// Returns a snapshot, so the caller can use the pair's fields without holding pairLock_.
PairState Motion::PairCopy() {
  std::lock_guard<std::mutex> hold(pairLock_);
  return pair_;
}

void Motion::ResetForOpen(link::SimLink&) {
  {
    // The trap time takes its own lock before the flight lock: not the other way round here.
    std::lock_guard<std::mutex> serial(trapTimeLock_);
    trapClock_.Reset();
    lastTick_ = 0;
    lastSubTick_ = 0;
  }
  std::lock_guard<std::recursive_mutex> lock(flightLock);
  for (FlightHead& f : flight) f = FlightHead{};
  for (engine::HeadMotionState& m : engine_.motion) m.fallingTrap.store(engine::kNoFallingTrap);
  {
    std::lock_guard<std::mutex> hold(pairLock_);
    // The play count survives the reset and moves on by one, so a value kept from before the open,
    // say 5, no longer matches the new 6.
    const uint32_t play = pair_.play;
    pair_ = PairState{};
    pair_.play = play + 1;
  }
  inBatch_[0] = inBatch_[1] = false;
}

// ---- the clay's whistle ----

// The frame's hidden and ended flags are the whistle's attenuate and end flags.
static_assert(uint16_t{kFrameHidden} == uint16_t{sound::kMotionAttenuate} &&
              uint16_t{kFrameEnded} == uint16_t{sound::kMotionEnded});

void Motion::StopEffectSound(link::SimLink&, int head) {
  // Under the motion lock: a stuck device is waited for, never asked about.
  if (sound_ != nullptr) sound_->Stop(head, false);
}

// Feeds one frame of the clay's sound to the mixer. Without a row there is no shooter position to
// hear it from, so nothing is mixed.
void Motion::MixClaySound(int head, uint32_t tick, const MotionFrame& frame, bool ending) {
  const FlightHead& f = flight[head];
  if (sound_ == nullptr || !f.hasRow) return;
  sound::SoundTarget target;
  for (int i = 0; i < 3; ++i) target.clay[i] = frame.position[i];
  target.shooter[0] = f.row.view.position.x;
  target.shooter[1] = f.row.view.position.y;
  target.shooter[2] = f.row.view.position.z;
  // Segment 1 is the fall after a hit; segment 0 is the main flight.
  target.fallingBird = f.segment == 1;
  target.fallHeight = f.row.fall.start[2];
  target.flags = static_cast<uint16_t>(frame.flags & (kFrameHidden | kFrameEnded));
  sound_->Mix(head, (f.row.flags & engine::kRowPoint) != 0, target, tick, ending);
}

// Moves the whistle to this head's clay when the sound still belongs to the other head, then fills
// in sound for frames already computed, which MixClaySound will not see again.
void Motion::ScheduleClaySound(int head) {
  if (sound_ == nullptr || sound_->SelectedHead() != 1 - head) return;
  if (!(link_.heads[head].state & link::kHeadClayRunning) || !flight[head].hasRow) return;
  uint16_t tick;
  if (ReadTick(&tick) != 0) return;
  int32_t startTick, flightTick;
  float speed;
  int segment;
  {
    // The four values are copied under one hold of the lock so that they belong to the same moment
    // of the flight.
    std::lock_guard<std::recursive_mutex> flights(flightLock);
    const FlightHead& f = flight[head];
    startTick = f.startTick;
    flightTick = f.flightTick;
    speed = f.speed;
    segment = f.segment & 1;
  }
  const engine::TrapState& row = flight[head].row;
  // Same time rule as in SendMotionFrame: a negative time on the fall segment is still before the
  // hit. With a fall starting at 1.5 s, -0.2 means 1.3 s on segment 0.
  auto timeAt = [&](int32_t k, int* seg) {
    float t = static_cast<float>(startTick + k) * kFramePeriod * speed;
    *seg = segment;
    // Before its fall a hit bird is on its main flight.
    if (segment == 1 && t < 0) {
      t += row.fall.startTime;
      *seg = 0;
    }
    return t;
  };
  int seg;
  const float now = timeAt(tick, &seg);
  // The latency is set in milliseconds, the flight times are in seconds. With an end at 3.0, now
  // at 2.4 and 0.2 of latency, 0.4 s remain and no sound is started.
  const float latency = static_cast<float>(engine_.setup.FrameLatency) / 1000.0f;
  // Too little of the flight left to be worth a new sound.
  if (row.segments[seg].endTime - now - latency < 0.5f) return;
  sound_->Start(head, sound_->Shape(), false);
  // The frames the unit holds already: their sound now, a slot every 31 ticks.
  int mixed = 0;
  // From the unit's current tick up to, but not including, the next frame to be computed.
  for (int32_t k = tick; k < flightTick; ++k) {
    sound::SoundTarget target;
    const float t = timeAt(k, &seg);
    if (!ClaySoundTarget(engine_, row, t, seg, &target)) break;
    sound_->Mix(head, (row.flags & engine::kRowPoint) != 0, target, static_cast<uint32_t>(k), false);
    if (++mixed % 31 == 0) sound_->Queue(head);
  }
  // Hands over the last, possibly short, slot.
  sound_->Queue(head);
}

// ---- the motion thread ----

void Motion::OnMotionSignal(link::SimLink&, Signal signal) {
  // Entry point for signals on the motion thread. A link stop goes through SendFrames as well,
  // because that is where a head's stop state is noticed and acted on.
  switch (signal) {
    case Signal::kSendFrames:
    case Signal::kLinkStop:
      SendFrames();
      break;
    case Signal::kComputeFrames:
      ComputeFrames();
      break;
    case Signal::kMoveTimer0:
    case Signal::kMoveTimer1:
      FinishHeadMove(signal == Signal::kMoveTimer0 ? 0 : 1);
      break;
    case Signal::kWatchdog0:
    case Signal::kWatchdog1:
      HandleHeadTimeout(signal == Signal::kWatchdog0 ? 0 : 1);
      break;
    case Signal::kSecondShotTimer:
      SecondShotTimer();
      break;
    default:
      break;
  }
}

void Motion::ComputeFrames() {
  std::lock_guard<std::recursive_mutex> lock(link_.motionLock);
  const PairState pair = PairCopy();
  for (int head = 0; head < 2; ++head) {
    const uint32_t s = link_.heads[head].state;
    if (!(s & link::kHeadFramesWanted)) continue;
    // Patterns are computed for each head that wants frames. For clays the second head computes
    // its own only if the pair is neither flown by one head nor linked.
    const bool pattern = (s & 0x30) != 0;
    const bool clay = (s & 0x03) != 0 && (head == pair.firstHead || (!pair.oneHead && !pair.linked));
    if (pattern || clay) SendMotionFrame(head);
  }
}

// Despite its name it sends nothing: it computes the next batch of up to 31 frames into f.frames,
// and SendFrames transmits it later. Both callers hold the motion lock. The batch is shorter when
// the flight ends within it.
void Motion::SendMotionFrame(int head) {
  HeadMotion& h = link_.heads[head];
  FlightHead& f = flight[head];
  const uint32_t state = h.state;
  // With no motion, or with the last frame already computed, there is nothing left to make, and a
  // zero count keeps SendFrames from sending.
  if (!(state & 0x7fff) || (state & link::kHeadLastFrameComputed)) {
    f.framesReady = 0;
    return;
  }
  const HeadMotion& other = link_.heads[1 - head];
  SimEventBlock block{};
  int made = 0;
  bool ended = false;
  while (made < 31 && !ended) {
    const int32_t tick = f.startTick + f.flightTick;
    float t = static_cast<float>(tick) * kFramePeriod * f.speed;
    int segment = f.segment;
    const engine::TrapState* row = f.hasRow ? &f.row : nullptr;
    if (segment == 1 && t < 0 && row != nullptr) {
      t += row->fall.startTime;
      segment = 0;
    }
    MotionFrame frame{};
    // A flight whose clay cannot be computed any further ends where it stands.
    bool computed = true;
    if (ComputeSimulatorMotion(engine_, row, head, f.aim, t, &frame, segment) != 0) {
      // Holds the last position with the laser dark.
      frame.servo = f.aim.lastWord & ~link::kLaserBit;
      frame.flags = kFrameEnded;
      computed = false;
    }
    uint32_t word;
    // A fixed word overrides the computed position. Otherwise, with the laser off, a falling clay
    // sends zero words, while the main flight still moves the head but without its laser bit.
    if (h.state & link::kHeadFixedServoWord) {
      word = f.fixedWord;
    } else if (f.laserOff && f.segment == 1) {
      word = 0;
    } else {
      word = frame.servo;
      // During a fall the laser bit survives only on ticks divisible by 8: tick 16 may light it,
      // 17 to 23 may not.
      if (f.laserOff || (f.segment == 1 && tick % 8 != 0)) word &= ~link::kLaserBit;
    }
    f.frames[made++] = word;
    if (frame.flags & f.eventMask) {
      block.time = t;
      block.frameFlags = static_cast<uint16_t>(frame.flags & f.eventMask);
      block.head = HeadNumber(head);
      link_.RaiseEvent(8, h.trap, &block);
    }
    // Sound ticks count from the flight's first frame, without startTick, as in ScheduleClaySound.
    const auto soundTick = static_cast<uint32_t>(f.flightTick);
    if (computed) MixClaySound(head, soundTick, frame, false);
    if (frame.flags & kFrameEnded) {
      ended = true;
    } else if (h.state & link::kHeadOutOfRangeCountdown) {
      // Checked before the out-of-reach test below, so a countdown once started runs on and is not
      // restarted by later frames.
      if (--f.countdown <= 0) ended = true;
    } else if ((frame.flags & kFrameNeverShowable) && (h.state & 0x32) && f.holdOut &&
               (!(other.state & 0x7fff) || (other.state & 0x1005))) {
      // A target gone out of reach for good ends after the out-of-range delay. (Patterns and
      // clays alike: the delay is there for a clay that leaves the room.)
      h.state |= link::kHeadOutOfRangeCountdown;
      // The delay becomes a number of frames: 1000 gives 55 more, while anything below 18,
      // negatives included, ends the flight on this frame.
      f.countdown = std::max<int32_t>(engine_.setup.OutRangeDelay, 0) / 18;
      if (f.countdown <= 0) ended = true;
    }
    if (ended) {
      // The whistle ends at its next zero crossing, at most three ticks on.
      MixClaySound(head, soundTick + 3, frame, true);
      // From here on further calls make no frames. flightTick is not advanced, so it stays on the
      // last frame.
      h.state |= link::kHeadLastFrameComputed;
    } else {
      ++f.flightTick;
    }
  }
  h.state.Clear(link::kHeadFramesWanted);
  f.framesReady = static_cast<uint8_t>(made);
}

// Sends the ready batches of both heads in one command, then computes the next batch at once so
// that it is waiting when the unit asks again.
void Motion::SendFrames() {
  std::lock_guard<std::recursive_mutex> lock(link_.motionLock);
  uint8_t count[2] = {0, 0};
  for (int head = 0; head < 2; ++head) {
    HeadMotion& h = link_.heads[head];
    const uint32_t s = h.state;
    // Both bits must be set; the head is then stopped and reported instead of being given more
    // frames.
    if ((s & 0x4800) == 0x4800) {
      StopHeadsAndReport(true, head, true);
      continue;
    }
    FlightHead& f = flight[head];
    if ((s & 0x4080) == 0x4080 && !(s & link::kHeadLastBatchAcknowledged) && f.framesReady > 0) {
      count[head] = f.framesReady;
      // Records where the head will stand once the batch has played, with no single move left to
      // wait for.
      h.target = f.frames[f.framesReady - 1] & ~link::kLaserBit;
      h.moveDuration = 0;
      // Set before the send and cleared after it, so OnFramesAcknowledged touches only heads that
      // took part in the command under way.
      inBatch_[head] = true;
    }
  }
  if (count[0] + count[1] == 0) return;
  link::Command c = link::commands::Frames(flight[0].frames, count[0], flight[1].frames, count[1]);
  uint16_t error = link_.SendCommand(c);
  // The unit asks for a batch once: when its request came before a batch it refused, no second
  // request follows, so the refused batch goes out again at once.
  if (error == vk::kErrorResponseFromSimulator) error = link_.SendCommand(c);
  for (int head = 0; head < 2; ++head) {
    if (count[head] == 0) continue;
    inBatch_[head] = false;
    // A batch the unit did not take is kept for its next request; the watchdog, not restarted,
    // then tells a silent unit.
    if (error != 0) continue;
    // Order matters: the batch is released and its sound queued before SendMotionFrame writes new
    // frames and mixes their sound.
    flight[head].framesReady = 0;
    if (sound_ != nullptr) sound_->Queue(head);
    SetWatchdog(head);
    SendMotionFrame(head);
  }
}

// Marks the batch as taken. If the last frame was already computed, this was the final batch, and
// the extra bit stops SendFrames from sending more.
void Motion::OnFramesAcknowledged(link::SimLink&) {
  for (int head = 0; head < 2; ++head) {
    if (!inBatch_[head]) continue;
    HeadMotion& h = link_.heads[head];
    if (h.state.Move(link::kHeadUnitWantsBatch, link::kHeadBatchAcknowledged) &&
        (h.state & link::kHeadLastFrameComputed))
      h.state |= link::kHeadLastBatchAcknowledged;
  }
}

void Motion::HandleHeadTimeout(int head) {
  std::lock_guard<std::recursive_mutex> lock(link_.motionLock);
  // A timer that fires after the head has already been stopped is ignored.
  if (!(link_.heads[head].state & link::kHeadLaunched)) return;
  link_.RaiseEvent(0, vk::kNoResponseFromSimulator);
  StopHeadsAndReport(true, head, true);
}

// ---- single moves ----

uint16_t Motion::StartHeadMotion(uint32_t value, int head, bool laserMode, bool backlash) {
  // Moves one head to a position. With backlash it first drives to a point short of the target and
  // leaves the second leg to FinishHeadMove, so that the final approach comes from a known side.
  HeadMotion& h = link_.heads[head];
  const bool laser = (value & link::kLaserBit) != 0 || laserMode;
  const uint32_t position = value & ~link::kLaserBit;
  // Already commanded to this position: only the laser needs a command, and no move is started.
  if (position == (h.lastCommanded & ~link::kLaserBit)) {
    {
      std::lock_guard<std::recursive_mutex> hold(link_.headActionLock);
      h.lastCommanded = position | (laser ? link::kLaserBit : 0);
    }
    return link::SendLaser(link_, head, laser);
  }
  uint32_t point = position;
  if (backlash) {
    const engine::HeadState& hs = engine_.heads[head];
    const float angle = static_cast<float>(engine_.setup.BacklashAngle) * 3.14159265f / 180.0f;
    const float scales[2] = {hs.geometry.panSlope, hs.geometry.tiltSlope};
    const int32_t limits[2] = {hs.panLimit, hs.tiltLow};
    int32_t axes[2] = {Pan(position), Tilt(position)};
    const uint32_t polarity = link_.backlashPolarity;
    for (int axis = 0; axis < 2; ++axis) {
      // One polarity byte per head and axis, so head 1's tilt sits in bits 24 to 31.
      const bool inverted = ((polarity >> (8 * (head * 2 + axis))) & 0xFF) != 0;
      const float s = inverted ? -1.0f : 1.0f;
      // The angle is turned from degrees to radians and scaled to servo steps. One degree at a
      // slope of 1000 is 17 steps, so 500 becomes 483, or 517 with inverted polarity.
      int32_t v = axes[axis] - static_cast<int32_t>(s * angle * scales[axis]);
      const bool reversed = (engine_.env.simulator.heads[head].servoType[axis] & 1) != 0;
      // For a reversed servo the same limit is an upper bound instead of a lower one.
      if (!reversed && v < limits[axis]) v = limits[axis];
      if (reversed && v > limits[axis]) v = limits[axis];
      axes[axis] = v;
    }
    point = ServoWord(axes[0], axes[1]);
    if (h.actionFlags & link::kActionReportEvents) link_.RaiseEvent(16, head + 1);
  }
  link::InterpolateServoPosition(link_, head, point);
  const uint32_t sent = point | (laser ? link::kLaserBit : 0);
  link::Command c = link::commands::ServoPositions(head == 0 ? sent : 0u, head == 1 ? sent : 0u);
  const uint16_t error = link_.SendCommand(c);
  if (backlash) {
    {
      std::lock_guard<std::recursive_mutex> hold(link_.headActionLock);
      h.lastCommanded = position | (laser ? link::kLaserBit : 0);
      // FinishHeadMove takes a nonzero time as the sign of a pending second leg; adding 1 keeps it
      // nonzero even when the move itself takes no time.
      h.pendingActionTime = link::ServoMoveTime(link_, head, point, position) + 1;
      // Only the reporting bit is carried over; other end actions left from an earlier move are
      // dropped.
      h.actionFlags = static_cast<uint16_t>((h.actionFlags & link::kActionReportEvents) | link::kActionMoving);
    }
    const int32_t delay = std::max<int32_t>(engine_.setup.BacklashDelay, 0);
    link_.signals().SetTimer(MoveTimer(head), static_cast<uint32_t>(delay) + h.moveDuration);
  }
  return error;
}

// Runs when a head's move timer fires. If a second backlash leg is pending it starts that leg;
// otherwise it carries out the actions stored for the end of the move. A reported backlash move
// therefore raises events 16, 17 and finally 15.
void Motion::FinishHeadMove(int head) {
  if (!link_.imagers[head].present) return;
  std::lock_guard<std::recursive_mutex> lock(link_.motionLock);
  HeadMotion& h = link_.heads[head];
  uint16_t flags;
  bool second = false;
  uint32_t target = 0;
  {
    // Flags are read and cleared in one hold of the lock, so each stored action is taken once; the
    // code below works from the copy.
    std::lock_guard<std::recursive_mutex> hold(link_.headActionLock);
    flags = h.actionFlags;
    if ((flags & link::kActionMoving) && h.pendingActionTime != 0) {
      second = true;
      h.pendingActionTime = 0;
      target = h.lastCommanded;
      h.actionFlags = static_cast<uint16_t>(flags & ~link::kActionMoving);
    } else {
      h.actionFlags = 0;
    }
  }
  if (second) {
    link::InterpolateServoPosition(link_, head, target);
    link::Command c = link::commands::ServoPositions(head == 0 ? target : 0u, head == 1 ? target : 0u);
    link_.SendCommand(c);
    // The remaining actions wait for the end of this leg. With none left no further timer is
    // needed.
    if (h.actionFlags != 0) {
      const int32_t delay = std::max<int32_t>(engine_.setup.MovementDelay, 0);
      link_.signals().SetTimer(MoveTimer(head), static_cast<uint32_t>(delay) + h.moveDuration);
    }
    if (flags & link::kActionReportEvents) link_.RaiseEvent(17, head + 1);
    return;
  }
  if (flags & link::kActionReportEvents) link_.RaiseEvent(15, head + 1);
  if (flags & link::kActionParkAtEnd) {
    link::StopHeadMotion(link_, head);
    link::InterpolateServoPosition(link_, head, link::kCentreServoWord);
    link::Command c = link::commands::ServoPositions(head == 0 ? link::kCentreServoWord : 0u,
                                                     head == 1 ? link::kCentreServoWord : 0u);
    link_.SendCommand(c);
  }
  if (flags & link::kActionLaserAtEnd) {
    link::Command c = link::commands::UnitMode(head == 0 ? 0x05 : 0x0a);
    link_.SendCommand(c);
  }
  // The low byte holds motion control bits, which are added to those already in force.
  if (flags & 0xFF) {
    const uint8_t bits = static_cast<uint8_t>(flags & 0xFF);
    link_.SendMotionControl(static_cast<uint8_t>(link_.motionControlFlags | bits), bits);
  }
  // Comes last, so the laser and control commands have gone out before the target is launched.
  if (flags & link::kActionLaunchAtEnd) LaunchTarget(static_cast<uint8_t>(1 << head));
}

void Motion::WaitForServos() {
  // The pending second leg of a backlash move is waited for once: its own timer (on the motion
  // thread, which needs the motion lock this caller may hold) ends it later.
  link::LinkPlatform& p = link_.platform();
  // Both heads move at the same time, so the longer remaining time covers the two.
  const uint32_t longest = std::max(link::RemainingMoveTime(link_, 0), link::RemainingMoveTime(link_, 1));
  const uint32_t start = p.Now();
  for (;;) {
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32.
    const uint32_t elapsed = p.Now() - start;
    if (elapsed >= longest) break;
    p.Sleep(std::min(longest - elapsed, link::kMaxMoveMs));
  }
  link_.heads[0].moveDuration = link_.heads[1].moveDuration = 0;
}

// ---- stopping ----

uint16_t Motion::StopHeadsAndReport(bool report, int head, bool stopUnit) {
  std::lock_guard<std::recursive_mutex> lock(link_.motionLock);
  HeadMotion& h = link_.heads[head];
  HeadMotion& other = link_.heads[1 - head];
  // The state before the stop, as later steps still need it after the live state has been cleared.
  const uint32_t s = h.state;
  // A servo exercise on the head hears its end once, whatever the stop's outcome.
  FlightHead& f = flight[head];
  const SimProgressCallback exercise = f.exerciseCallback;
  f.exerciseCallback = nullptr;
  if (!(s & 0x6000)) return vk::kTargetIsNotActive;
  // A clay's trap row is released for use again, but only when the unit is being stopped too.
  if ((s & 0x0b) && stopUnit) SetRowFlags(h.trap, 0, engine::kRowBusy);
  link_.signals().CancelTimer(Watchdog(head));
  uint16_t error = 0;
  bool handOver = false;
  // While the other head has any state, only this head is stopped; otherwise StopCore stops the
  // whole unit.
  if (other.state != 0) {
    link_.motionControlFlags &= static_cast<uint8_t>(~link::kStopMask[head]);
    if (stopUnit) {
      link::Command c = link::commands::StopMotion(head == 0 ? 0x05 : 0x0a);
      // A failed command returns before the head states change, and no stop event is raised.
      if ((error = link_.SendCommand(c)) != 0) return error;
    }
    std::lock_guard<std::recursive_mutex> flights(flightLock);
    auto park = [&](int which) {
      link_.heads[which].state = 0;
      link::StopHeadMotion(link_, which);
      {
        std::lock_guard<std::recursive_mutex> hold(link_.headActionLock);
        // The timer set below leads to FinishHeadMove, which centres the head because of this
        // flag.
        link_.heads[which].actionFlags = link::kActionParkAtEnd;
      }
      link_.signals().SetTimer(MoveTimer(which), timings.parkDelay);
      Publish(which);
    };
    // In these states of the other head this one can be parked now, together with the other if it
    // was stopped earlier and left waiting. Otherwise this head is only marked as stopped and
    // stays unparked while the other flies on.
    if (other.state & 0x80034) {
      park(head);
      if (other.state & link::kHeadStoppedWhileOther) park(1 - head);
    } else {
      h.state = link::kHeadStoppedWhileOther;
      handOver = true;
    }
  } else {
    error = StopCore();
  }
  Publish(head);
  // The other head's clay takes the whistle over (the unit is asked for its tick: not under the
  // flight lock); otherwise this head's whistle stops unless its flight ended on the unit.
  if (handOver) ScheduleClaySound(1 - head);
  if (!(s & link::kHeadFlightEndedOnUnit) && sound_ != nullptr) sound_->Stop(head, false);
  if (report) {
    if (exercise != nullptr)
      exercise(f.exerciseUser, static_cast<int32_t>(15 + link_.progressStep), f.exercisePattern, 0);
    SimEventBlock block{};
    block.head = static_cast<uint16_t>(head + 1);
    link_.RaiseEvent(3, h.trap, &block);
  }
  return error;
}

uint16_t Motion::StopCore() {
  if (!link_.isOpen()) return vk::kSimulatorIsNotOpen;
  std::lock_guard<std::recursive_mutex> lock(link_.motionLock);
  // Read before StopAllHeadMotion, because the choices below depend on what was running.
  const uint32_t before[2] = {link_.heads[0].state, link_.heads[1].state};
  link::StopAllHeadMotion(link_, true);
  link_.signals().CancelTimer(Signal::kArmTimer);
  {
    std::lock_guard<std::mutex> hold(pairLock_);
    // Disarming happens even when no head is active, so a stop also cancels an armed shot while
    // still returning kNoTargetsAreActive.
    pair_.armed = false;
  }
  link_.motionControlFlags &= static_cast<uint8_t>(~link::kMotionAcousticArmed);
  if (before[0] == 0 && before[1] == 0) return vk::kNoTargetsAreActive;
  // 0x0f joins the two heads' masks, 0x05 and 0x0a.
  link::Command stop = link::commands::StopMotion(0x0f);
  if (uint16_t e = link_.SendCommand(stop)) return e;
  if (uint16_t e = link_.SendMotionControl(link::kMotionPowerReports, 0)) return e;
  link::StopHeadMotion(link_, 0);
  // After a flight the heads are parked by their timers once the park delay has passed; otherwise
  // they are centred straight away.
  if ((before[0] | before[1]) & 0x7fff) {
    for (int head = 0; head < 2; ++head) {
      {
        std::lock_guard<std::recursive_mutex> hold(link_.headActionLock);
        link_.heads[head].actionFlags = link::kActionParkAtEnd;
      }
      link_.signals().SetTimer(MoveTimer(head), timings.parkDelay);
    }
    return 0;
  }
  link::StopHeadMotion(link_, 1);
  return link::CentreHeads(link_);
}

uint16_t Motion::Stop() { return StopCore(); }

}  // namespace vk::motion
