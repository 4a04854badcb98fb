// Clay play, launch and hit: one clay or a pair prepared on the heads, launched on the unit's
// clock, and a hit clay's fall.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "flight.h"
#include "flight_output.h"
#include "imagers.h"
#include "launch.h"
#include "motion.h"
#include "room.h"
#include "shot.h"
#include "traps.h"

namespace vk::motion {

using link::HeadMotion;
using link::Signal;

namespace {

int Other(int head) { return 1 - head; }

// The clay of the other head for the chosen and alternate marks of a one-head pair's exchange.
int Flipped(int mark) { return mark == 0 ? 1 : 0; }

}  // namespace

// Asks the unit for its status and takes the tick of the flight clock from the reply. On an error
// *tick is left as it was, so callers must test the result before they use it.
uint16_t Motion::ReadTick(uint16_t* tick) {
  link::ReplySlots slots;
  link::Command c = link::commands::Status();
  if (uint16_t e = link_.SendCommand(c, &slots)) return e;
  *tick = slots.Status().tick;
  return 0;
}

// Checks the arguments, stops both heads, rebuilds the shared pair state, and has PrepareHead set
// up each head that has a trap. After that it starts the flight clock and, if asked, arms the
// release. No clay flies yet: LaunchTarget later sends the flight bits for the heads left ready
// here.
uint16_t Motion::Play(int32_t trapA, int32_t trapB, uint32_t play, uint32_t arm, uint16_t eventMask, float speed,
                      float margin, const ShotRecord* records) {
  // 1. Checks that change nothing.
  if ((engine_.env.word & engine::kEnvComplete) != engine::kEnvComplete) return vk::kEnvironmentNotDefined;
  if (uint16_t e = link_.CheckUnit(true)) return e;
  // Two zeros are let through here, so that the next line can report them as no trap at all and
  // not as the same trap twice.
  if (trapA == trapB && trapA != 0) return vk::kSameTrapUsedTwice;
  if (trapA == 0 && trapB == 0) return vk::kNoTrapsDefined;
  // The comparison is negated so that a NaN fails it as well; infinity would pass it and needs the
  // second test.
  if (!(speed >= 1e-5f) || !std::isfinite(speed)) return vk::kBadTrajectorySpeedFactor;
  link_.closeCommandRequest = true;
  if (records == nullptr) return vk::kStructureIsIncorrectLength;
  // The caller passes two records back to back, each opening with its own size. The first size
  // tells where the second record begins, so it must be one of the two known sizes before it is
  // used as an offset, and the second must then agree with it. The copies avoid any demand on the
  // caller's alignment.
  uint32_t size[2];
  std::memcpy(&size[0], records, 4);
  if (size[0] != kShotRecordBasicSize && size[0] != kShotRecordExtendedSize) return vk::kStructureIsIncorrectLength;
  const auto* bytes = reinterpret_cast<const uint8_t*>(records);
  std::memcpy(&size[1], bytes + size[0], 4);
  if (size[1] != size[0]) return vk::kStructureIsIncorrectLength;
  // Zero-filled, so that with the basic size the bytes beyond each record read as zero and not as
  // leftovers.
  uint8_t kept[2][kShotRecordExtendedSize] = {};
  for (int k = 0; k < 2; ++k) {
    std::memcpy(kept[k], bytes + k * size[0], size[0]);
    ShotRecord r;
    std::memcpy(&r, kept[k], sizeof r);
    // Bits 1 to 4 of the options are kept and the rest are dropped: 0x33 becomes 0x12.
    r.options &= 0x1e;
    std::memcpy(kept[k], &r, sizeof r);
  }
  {
    ShotRecord r0, r1;
    std::memcpy(&r0, kept[0], sizeof r0);
    std::memcpy(&r1, kept[1], sizeof r1);
    // When neither record names a barrel the second clay gets barrel 2. One nonzero barrel in
    // either record is enough to leave both as the caller gave them.
    if (r0.barrel == 0 && r1.barrel == 0) {
      r1.barrel = 2;
      std::memcpy(kept[1], &r1, sizeof r1);
    }
  }
  // A margin of NaN or infinity means that none was given, and is stored as 0 below.
  const bool margined = std::isfinite(margin);

  // 2.
  if (arm & kArmDetection) link::ConfigureImagers(link_, false);

  // 3.
  std::lock_guard<std::recursive_mutex> lock(link_.motionLock);
  link::StopAllHeadMotion(link_, false);
  uint8_t flags = static_cast<uint8_t>(link_.motionControlFlags & ~link::kMotionAcousticArmed);
  if (uint16_t e = link_.SendMotionControl(flags, 0)) return e;

  // 4. The pair.
  const bool both = trapA != 0 && trapB != 0;
  // A value of 0 or more is the index of the one head that can be used; a negative one means that
  // the choice is free.
  const int single = SingleUsableHead(engine_);
  int32_t trapOf[2] = {0, 0};
  int firstHead;
  if (single >= 0) {
    firstHead = single;
    // With one usable head the first clay present goes to that head, and a second one is filed
    // under the other index although that head will not move. Traps 5 and 7 with head 1 usable
    // give {7, 5}; traps 0 and 7 give {0, 7}.
    trapOf[firstHead] = trapA != 0 ? trapA : trapB;
    if (trapA != 0) trapOf[Other(firstHead)] = trapB;
  } else {
    firstHead = (play & kPlaySecondHeadFirst) ? 1 : 0;
    // Swapped heads turn the choice round, so a swap together with the second-head-first option
    // leads back to head 0.
    if (engine_.env.room.headsSwapped != 0) firstHead = Other(firstHead);
    trapOf[firstHead] = trapA;
    trapOf[Other(firstHead)] = trapB;
  }
  {
    std::lock_guard<std::mutex> hold(pairLock_);
    PairState& p = pair_;
    // Two values outlive the reset. The play count goes up by one with each play, and the last
    // level is carried over so that LaunchHeadTarget can tell a level that has just reached 0x3F
    // from one that was there at the play before.
    const uint32_t generation = p.play + 1;
    const uint16_t level = p.lastLevel;
    p = PairState{};
    p.play = generation;
    p.lastLevel = level;
    p.linked = both && (play & kPlayLinked);
    p.oneHead = single >= 0 || (play & kPlayOneHead);
    p.firstRule = (play & kPlayFirstClayRule) != 0;
    p.secondRule = (play & kPlaySecondClayRule) != 0;
    p.firstHead = firstHead;
    // A linked pair ignores the choose-other option, so its chosen mark is the first head.
    p.chosen = (!p.linked && (play & kPlayChooseOther)) ? Other(firstHead) : firstHead;
    // The alternate mark has two forms. With the first rule set, or neither rule, it is a head
    // index; with the second rule alone it is 0 or 0x40, and 0x40 must not be used as an index.
    if (p.firstRule || !p.secondRule)
      p.alternate = (play & kPlayAlternateOther) ? Other(p.chosen) : p.chosen;
    else
      p.alternate = (play & kPlayAlternateOther) ? 0x40 : 0;
    p.margin = margined ? margin : 0;
    std::memcpy(p.records, kept, sizeof kept);
    p.recordSize = size[0];
  }

  // 5. Play ends a running sound check: the output is the play's now.
  if (sound_ != nullptr && sound_->CheckRunning()) {
    const uint32_t checked = sound_->CheckTrap();
    sound_->EndCheck(false);  // its thread no longer reads the row
    SetRowFlags(static_cast<int32_t>(checked), 0, engine::kRowBusy);
  }

  // 6. Each head with a trap, trap A first.
  const int movingForPair = firstHead;
  int order[2] = {firstHead, Other(firstHead)};
  if (single >= 0 && trapA == 0) order[1] = -1;
  for (int head : order) {
    if (head < 0 || trapOf[head] == 0) continue;
    // With one head working, both clays are prepared for the first head's motion. PrepareHead
    // moves a head when its index equals this one, so the second clay gets its flight state and
    // its row but starts no movement.
    const int moving = (single >= 0 || (play & kPlayOneHead)) ? movingForPair : head;
    if (uint16_t e = PrepareHead(head, static_cast<uint32_t>(trapOf[head]), play, arm, eventMask, speed, moving))
      return e;
  }

  // 7. A pair is seen from one place.
  if (both) {
    // Both numbers can index the table directly, because PrepareHead has already found each of
    // them defined.
    const engine::TrapState& a = engine_.traps[static_cast<uint32_t>(trapOf[0])];
    const engine::TrapState& b = engine_.traps[static_cast<uint32_t>(trapOf[1])];
    if (engine::Length(a.view.position - b.view.position) > 1e-5f || engine::Length(a.view.back - b.view.back) > 1e-5f)
      return vk::kViewingIncompatibleForDoubles;
  }

  // 8. The trap time reads the unit afresh.
  {
    std::lock_guard<std::mutex> serial(trapTimeLock_);
    trapClock_.ClearReference();
  }
  if (!(play & kPlayNoMotion)) {
    // The whistle starts on the first head (no device with the flight sound off or none to open;
    // the output thread takes the played slots back).
    if (sound_ != nullptr) {
      sound_->StartThread();
      sound_->Open();
      sound_->Start(firstHead, sound_->Shape(), false);
    }
    // Computing may begin at once, but sending is held back until LaunchTarget sets its signal.
    // The timer of an earlier arming is cancelled so that it cannot fire into this play.
    link_.signals().Reset(Signal::kSendFrames);
    link_.signals().Set(Signal::kComputeFrames);
    link_.signals().CancelTimer(Signal::kArmTimer);
    link::Command start = link::commands::FlightClockStart();
    if (uint16_t e = link_.SendCommand(start)) return e;
  }

  // 9.
  flags = static_cast<uint8_t>(link_.motionControlFlags & ~link::kMotionAcousticArmed);
  if (uint16_t e = link_.SendMotionControl(flags, 0)) return e;
  bool armNow = (arm & kArmRelease) || link_.releaseArmed;
  if (armNow) {
    // An error from parking is held back until the pair is marked as armed and the timer is set,
    // and is returned after that.
    uint16_t e = link::ParkHeads(link_);
    {
      std::lock_guard<std::mutex> hold(pairLock_);
      pair_.armed = true;
    }
    const uint32_t longest = std::max(link::RemainingMoveTime(link_, 0), link::RemainingMoveTime(link_, 1));
    // The release waits for the longer of the two moves, capped, plus the set-up's delay, where a
    // negative delay counts as 0. Moves of 120 and 300 ms with a delay of 50 give 350 ms, provided
    // the cap is not below 300.
    const int32_t delay = std::max<int32_t>(engine_.setup.AcReleaseDelay, 0);
    link_.signals().SetTimer(Signal::kArmTimer, std::min(longest, link::kMaxMoveMs) + static_cast<uint32_t>(delay));
    if (e) return e;
  }

  // 10.
  std::lock_guard<std::mutex> hold(pairLock_);
  // The first launch that reads the level clears this mark, so a pair launched one clay at a time
  // asks the unit once per play.
  pair_.levelCheck = true;
  return 0;
}

// Resets the head's flight state, claims the trap's row for this head, and works out the servo
// word where the clay starts. If this head is also the one that moves, it is then sent there. Play
// calls it with the motion lock held.
uint16_t Motion::PrepareHead(int head, uint32_t trap, uint32_t play, uint32_t arm, uint16_t eventMask, float speed,
                             int moving) {
  engine::TrapState* row = engine::FindDefinedTrap(engine_, trap);
  if (row == nullptr) return vk::kUndefinedTrap;
  if (!(row->flags & engine::kRowLaunched)) return vk::kUnlaunchedTrap;
  HeadMotion& h = link_.heads[head];
  FlightHead& f = flight[head];
  // A camera time of 0 or more freezes the view at that instant: the laser stays off and the head
  // goes to one fixed word. A negative one lets the head follow the flight.
  const bool fixedTime = row->cameraTime >= 0;
  {
    std::lock_guard<std::recursive_mutex> flights(flightLock);
    f.flightTick = 0;
    f.startTick = 0;
    f.framesReady = 0;
    f.countdown = 0;
    f.aim.Reset((play & kPlayObscuring) || engine_.setup.SkipObscured != 0, (play & kPlayUnreachableOnly) != 0);
    f.laserOff = ((play & kPlayLaserOff) || fixedTime) ? 1 : 0;
    f.segment = 0;
    f.holdOut = (play & kPlayHoldOut) ? 1 : 0;
    f.speed = speed;
    f.eventMask = eventMask;
    f.detectClay = (arm & kArmDetection) ? 1 : 0;
    f.launchTime = f.launchOffset = 0;
    f.lastReported = 0;
    f.staticTime = 0;  // a static target stands at its start until a stop freezes another instant
    h.trap = static_cast<int32_t>(trap);
    // Nobody flies this trap's fall any more, nor a fall on this head.
    for (engine::HeadMotionState& m : engine_.motion) {
      // Declared anew in each round, because a failed exchange overwrites it with the value it
      // found, and the next head would then be compared with the wrong trap.
      int32_t played = static_cast<int32_t>(trap);
      m.fallingTrap.compare_exchange_strong(played, engine::kNoFallingTrap);
    }
    engine_.motion[head].fallingTrap.store(engine::kNoFallingTrap);
  }
  // The row is marked busy and loses the held-shot and falling-bird marks of an earlier play. The
  // laser head is the index the clay is filed under, while the motion head is the one that
  // physically moves; the two differ for the second clay of a one-head pair.
  engine::ChangeTrapRow(engine_, trap, [&](engine::TrapState& r) {
    r.laserHead = static_cast<uint16_t>(head);
    r.motionHead = static_cast<uint16_t>(moving);
    r.flags = static_cast<uint16_t>((r.flags | engine::kRowBusy) & ~(engine::kRowShotHeld | engine::kRowFallingBird));
  });
  // Must come after the row change, since the calculations below work on the flight's own row and
  // need the new head numbers and flags.
  CopyRow(head);
  if (!f.hasRow) return vk::kUndefinedTrap;

  uint32_t word;
  if (fixedTime) {
    engine::LaserTarget T;
    if (uint16_t e = engine::ClayLaserPosition(engine_, f.row, &T, row->cameraTime, 0)) return e;
    if (T.state & engine::kLaserUnreachable) return vk::kOutOfSimulatorOrRoomRange;
    word = ServoWord(T.servo[0], T.servo[1]);
    f.fixedWord = word;
    // The bits of both angles go into one 64-bit atomic, pan in the low half and tilt in the high
    // half. A reader thus gets two angles that belong together, without a lock.
    uint32_t pan, tilt;
    std::memcpy(&pan, &T.pan, 4);
    std::memcpy(&tilt, &T.tilt, 4);
    engine_.motion[head].fixedAngles.store(pan | (static_cast<uint64_t>(tilt) << 32), std::memory_order_release);
  } else {
    MotionFrame frame{};
    // The frame at time 0 gives the start position. It uses the aim state that was reset above, so
    // that reset has to come first.
    if (uint16_t e = ComputeSimulatorMotion(engine_, &f.row, head, f.aim, 0, &frame, 0)) return e;
    word = frame.servo;
  }
  if (head == moving) {
    if (uint16_t e = link::SendHeadMode(link_, head, 0)) return e;
  }
  // Bit 0 of 0x41 is one of the two bits in the 0x09 test by which LaunchTarget knows a head that
  // is ready to launch.
  uint32_t state = (play & kPlayNoMotion) ? link::kHeadStatic : (fixedTime ? 0x100041u : 0x41u);
  h.state = state;
  Publish(head);
  if (!(play & kPlayNoMotion) && head == moving) {
    h.state |= link::kHeadPositioned;
    link::StopHeadMotion(link_, head);
    // The laser bit is taken out, so that the head travels to the start position dark.
    if (uint16_t e = StartHeadMotion(word & ~link::kLaserBit, head, false, (play & kPlayBacklash) != 0)) return e;
    link_.motionControlFlags &= link::kStopMask[head];
  }
  return 0;
}

uint16_t Motion::Launch() { return LaunchTarget(3); }

// Launches like Launch, but lets the caller name the heads and reports how far the unit's level is
// from 0x3F00. The record's margin is filled in even when the launch itself fails.
uint16_t Motion::LaunchEx(SimLaunchRecord* record) {
  if (record == nullptr || record->size != static_cast<int32_t>(sizeof(SimLaunchRecord)))
    return vk::kStructureIsIncorrectLength;
  uint8_t mask = static_cast<uint8_t>(record->headMask & 3);
  // The caller's mask counts only while at most one head is ready. With both ready, or with no
  // head named, both are offered to LaunchTarget, which applies the pair's own order.
  if (mask == 0 || ((link_.heads[0].state & 0x09) && (link_.heads[1].state & 0x09))) mask = 3;
  const uint16_t error = LaunchTarget(mask);
  const uint16_t level = PairCopy().lastLevel;
  // Bit 15 of the level is passed on as 0x8000 in place of a margin. Otherwise a level of 0x3E80
  // gives 0x0080, and 0x3F00 or more gives 0.
  if (level & 0x8000)
    record->levelMargin = 0x8000;
  else if (level < 0x3F00)
    record->levelMargin = static_cast<uint16_t>(0x3F00 - level);
  else
    record->levelMargin = 0;
  return error;
}

// Goes through the ready heads, first head first, and collects the control bits of what can start
// now. A linked pair gives one clay per call, a one-head pair launches one and leaves the other
// waiting, and other pairs launch both. Heads with a prepared pattern are added after that, and a
// single command at the end starts all that was collected.
uint16_t Motion::LaunchTarget(uint8_t mask) {
  if (!link_.isOpen()) return vk::kSimulatorIsNotOpen;
  std::lock_guard<std::recursive_mutex> lock(link_.motionLock);
  const PairState pair = PairCopy();
  uint8_t collected = 0;
  bool launched = false;
  for (int head : {pair.firstHead, Other(pair.firstHead)}) {
    if (!(mask & (1 << head)) || !(link_.heads[head].state & 0x09)) continue;
    // One head cannot show two clays at once, so the second is marked as waiting and this call
    // does not launch it.
    if (launched && pair.oneHead) {
      HeadMotion& h = link_.heads[head];
      h.state = (h.state | link::kHeadSecondClayWaiting) & ~0x2001u;
      Publish(head);
      continue;
    }
    if (uint16_t e = LaunchHeadTarget(head, &collected)) return e;
    launched = true;
    if (pair.linked) break;
  }
  for (int head = 0; head < 2; ++head) {
    HeadMotion& h = link_.heads[head];
    if (!(mask & (1 << head)) || !(h.state & link::kHeadPatternPrepared)) continue;
    WaitForServos();
    link::FinishHeadAction(link_, head, true);
    h.state = (h.state & ~0x2010u) | 0x40a0u;
    Publish(head);
    collected |= link::kFlightBits[head];
    if (flight[head].detectPattern) collected |= link::kDetectBit[head];
    SetWatchdog(head);
  }
  // Returns before the arm timer is touched, so a launch that finds nothing leaves an armed
  // release in force.
  if (collected == 0) return vk::kNoTargetToLaunch;
  link_.signals().CancelTimer(Signal::kArmTimer);
  {
    std::lock_guard<std::mutex> hold(pairLock_);
    pair_.armed = false;
  }
  // All collected bits go out in one command, so that two clays launched together do not start a
  // command apart.
  const uint8_t flags = static_cast<uint8_t>((link_.motionControlFlags | collected) & ~link::kMotionAcousticArmed);
  const uint16_t error = link_.SendMotionControl(flags, collected);
  link_.signals().Set(Signal::kSendFrames);
  return error;
}

// Swaps the two clays between the head indices so that the second clay of a one-head pair can use
// the head that showed the first. Rows, flight copies and the pair's marks must all follow, or
// later calls would look for a clay under its old index.
void Motion::ExchangeHeads() {
  std::lock_guard<std::recursive_mutex> flights(flightLock);
  HeadMotion& a = link_.heads[0];
  HeadMotion& b = link_.heads[1];
  // The motion records change places; the physical heads' actions stay where they are.
  HeadMotion keepA = a, keepB = b;
  auto take = [](HeadMotion& to, const HeadMotion& from) {
    to.state = from.state;
    to.trap = from.trap;
    to.target = from.target;
    to.origin = from.origin;
    to.moveDuration = from.moveDuration;
    to.moveStart = from.moveStart;
    to.modeByte = from.modeByte;
  };
  take(a, keepB);
  take(b, keepA);
  std::swap(flight[0], flight[1]);
  // Head 0 takes head 1's value, and the old value that the exchange returns goes to head 1 on the
  // next line.
  const int32_t falling = engine_.motion[0].fallingTrap.exchange(engine_.motion[1].fallingTrap.load());
  engine_.motion[1].fallingTrap.store(falling);
  for (int head = 0; head < 2; ++head) {
    const int32_t trap = link_.heads[head].trap;
    if (trap <= 0 || static_cast<size_t>(trap) >= engine_.traps.size()) continue;
    engine::ChangeTrapRow(engine_, static_cast<uint32_t>(trap),
                          [&](engine::TrapState& r) { r.laserHead = static_cast<uint16_t>(head); });
    // The flight holds its own copy of the row, so the new head number has to be written here as
    // well as in the table.
    flight[head].row.laserHead = static_cast<uint16_t>(head);
    Publish(head);
  }
  std::lock_guard<std::mutex> hold(pairLock_);
  pair_.chosen = Flipped(pair_.chosen);
  pair_.alternate = Flipped(pair_.alternate);
}

// Starts one clay and adds its bits to *collected; the command itself is sent by LaunchTarget.
// What comes first depends on the other head: if that is idle the servos are simply awaited, if
// two heads work a linked clay is tied to the running clock, and if one head does all the clays
// are exchanged and the clock is restarted. The motion lock must be held on entry.
uint16_t Motion::LaunchHeadTarget(int head, uint8_t* collected) {
  const PairState pair = PairCopy();
  int other = Other(head);
  bool linkedStart = false;
  if (link_.heads[other].state & 0x06) {
    if (!pair.oneHead && (link_.heads[head].state & 0x09) && !(link_.heads[head].state & 0x80030)) {
      // The whistle moves to this clay when the other waits stopped, or (as the set-up asks)
      // when the other is a falling bird.
      const bool otherFalling = flight[other].segment == 1;
      if (sound_ != nullptr && ((link_.heads[other].state & link::kHeadStoppedWhileOther) ||
                                (otherFalling && (engine_.setup.FallingBirdSoundFlags & 2))))
        sound_->Start(head, sound_->Shape(), false);
      if (pair.linked) {
        uint16_t tick;
        if (uint16_t e = ReadTick(&tick)) return e;
        {
          std::lock_guard<std::recursive_mutex> flights(flightLock);
          // The flight time is counted from tick + startTick, so the negated tick makes this clay
          // begin at 0 while the clock runs on: at tick 250 the start is -250.
          flight[head].startTick = -static_cast<int32_t>(tick);
          flight[head].flightTick = tick;
        }
        SendMotionFrame(head);
        linkedStart = true;
      }
    } else {
      // The exchange is meant for the second clay; the first head must not come here while the
      // other is under way.
      if (head == pair.firstHead) return vk::kInternalError;
      {
        std::lock_guard<std::mutex> hold(pairLock_);
        pair_.oneHeadLaunch = true;
      }
      if (link_.heads[other].state & link::kHeadClayRunning) {
        StopHeadsAndReport(false, other, false);
        link_.heads[other].state |= link::kHeadSecondClayWaiting;
      } else {
        link_.heads[other].state = 0;
      }
      ExchangeHeads();
      // The second clay is now worked on at the index that showed the first.
      std::swap(head, other);
      uint16_t tick;
      if (uint16_t e = ReadTick(&tick)) return e;
      const uint32_t readAt = link_.platform().Now();
      // The tick is read before the clock is restarted, so base keeps how far the old count had
      // come, plus the frame latency turned from milliseconds into ticks of 18. Tick 200 with a
      // latency of 90 gives 205; a negative latency counts as 0.
      const int32_t base = tick + std::max<int32_t>(engine_.setup.FrameLatency, 0) / 18;
      link::Command restart = link::commands::FlightClockStart();
      if (uint16_t e = link_.SendCommand(restart)) return e;
      int32_t elapsed = 0;
      // The head needs time to reach the second clay, and the clay flies on meanwhile, so the
      // start frame depends on how long the move takes. Each round assumes a number of ticks,
      // makes the move and measures again from readAt. If the first round assumes 0 and 12 have
      // passed, the next starts at base + 12. It ends when the two agree or in the fourth round; a
      // linked pair needs one round.
      for (int round = 1;; ++round) {
        if (sound_ != nullptr) sound_->Start(head, sound_->Shape(), false);
        {
          std::lock_guard<std::recursive_mutex> flights(flightLock);
          flight[head].flightTick = 0;
          flight[head].startTick = base + (pair.linked ? 0 : elapsed);
        }
        link_.heads[head].state.Clear(link::kHeadLastFrameComputed);
        SendMotionFrame(head);
        link::StopHeadMotion(link_, head);
        if (pair.linked || round >= 4) break;
        StartHeadMotion(flight[head].frames[0] & ~link::kLaserBit, head, false, false);
        // The motion lock is let go while the servos travel, so that other threads can work. As
        // the mutex is recursive, this frees it only if the thread holds it once; a caller that
        // already owned it would keep the others out for the whole wait.
        link_.motionLock.unlock();
        WaitForServos();
        link_.motionLock.lock();
        const int32_t now = static_cast<int32_t>((link_.platform().Now() - readAt) / 18);
        if (now == elapsed) break;
        elapsed = now;
      }
      std::lock_guard<std::recursive_mutex> flights(flightLock);
      // The other clay's start is moved by the same number of ticks, so that its flight time
      // carries on across the restarted clock.
      flight[other].startTick += base + elapsed;
    }
  } else {
    WaitForServos();
  }

  HeadMotion& h = link_.heads[head];
  FlightHead& f = flight[head];
  {
    std::lock_guard<std::mutex> serial(trapTimeLock_);
    trapClock_.ClearReference();
  }
  const uint32_t now = link_.platform().Now();
  {
    // The flight lock is taken before the pair lock, as in ExchangeHeads. Taking them the other
    // way round anywhere could deadlock.
    std::lock_guard<std::recursive_mutex> flights(flightLock);
    std::lock_guard<std::mutex> hold(pairLock_);
    pair_.oneHeadLaunch = false;
    f.launchTime = now;
    // Zero stands for no launch yet, so a clock that happens to read 0 is stored as 1.
    if (pair_.firstLaunch == 0) pair_.firstLaunch = now == 0 ? 1 : now;
    // For a linked clay this is the time since the pair's first launch: 10000 and then 11500 give
    // 1500 ms. Other clays get 0.
    f.launchOffset = linkedStart ? now - pair_.firstLaunch : 0;
  }
  // A launch that follows its play at once may come before the motion thread computed the first
  // batch; the launch does it then, so that the first request finds frames.
  if (f.framesReady == 0 && !(h.state & link::kHeadLastFrameComputed)) SendMotionFrame(head);
  link::FinishHeadAction(link_, head, true);
  // Bit 1 of this state is within the 0x06 that the launch of the other head tests, which is how
  // that launch learns that this clay is under way.
  h.state = 0x4082u | (h.state & link::kHeadFixedServoWord);
  Publish(head);
  *collected |= link::kFlightBits[head];
  if (f.detectClay) *collected |= link::kDetectBit[head];
  SetWatchdog(head);

  bool check;
  {
    std::lock_guard<std::mutex> hold(pairLock_);
    check = pair_.levelCheck && link_.newerProtocol();
    // Cleared under the same lock that tested it, before the command is sent, so that the lock is
    // not held while the unit answers.
    if (check) pair_.levelCheck = false;
  }
  if (check) {
    link::ReplySlots slots;
    link::Command level = link::commands::Level();
    // A failed level query is passed over without failing the launch, and the last known level
    // stays.
    if (link_.SendCommand(level, &slots) == 0) {
      uint16_t before;
      {
        std::lock_guard<std::mutex> hold(pairLock_);
        before = pair_.lastLevel;
        pair_.lastLevel = slots.level;
      }
      // The event marks the moment of arrival: 0x3E80 followed by 0x3F10 raises it, 0x3F10
      // followed by 0x3F20 does not.
      if ((before >> 8) != 0x3F && (slots.level >> 8) == 0x3F) link_.RaiseEvent(11, 0);
    }
  }
  return 0;
}

// Finds the head that is playing the trap and either turns the flight into its prepared fall or,
// where there is none or it has already begun, stops the clay and reports it. Trap 0 matches no
// head.
uint16_t Motion::HitTarget(uint32_t trap) {
  if (!link_.isOpen()) return vk::kSimulatorIsNotOpen;
  if (trap != 0 && engine::FindDefinedTrap(engine_, trap) == nullptr) return vk::kUndefinedTrap;
  std::lock_guard<std::recursive_mutex> lock(link_.motionLock);
  int head = -1;
  for (int h = 0; h < 2 && trap != 0; ++h)
    if (link_.heads[h].trap == static_cast<int32_t>(trap) && link_.heads[h].state != 0) head = h;
  if (head < 0) return vk::kTargetPlaybackIsNotActiveForTrap;
  HeadMotion& h = link_.heads[head];
  FlightHead& f = flight[head];
  const engine::TrapState& row = engine_.traps[trap];
  uint16_t error = 0;
  if ((row.flags & engine::kRowFallingBird) && f.segment == 0 && (h.state & link::kHeadLaunched)) {
    link::Command stop = link::commands::StopMotion(head == 0 ? 0x05 : 0x0a);
    if ((error = link_.SendCommand(stop)) != 0) return error;
    link_.motionControlFlags &= static_cast<uint8_t>(~link::kStopMask[head]);
    uint16_t tick;
    if ((error = ReadTick(&tick)) != 0) return error;
    const float latency = static_cast<float>(engine_.setup.FrameLatency) / 1000.0f;
    // Ticks since the clay's start, scaled by the play speed, plus the latency, because the next
    // frame will be seen that much later. Tick 300 with a start of -250 counts as 50 frames.
    const float t = static_cast<float>(static_cast<int32_t>(tick) + f.startTick) * kFramePeriod * f.speed + latency;
    if (row.fall.shotTime > t) return vk::kHitBeforeTheShot;
    // The fall was computed for one shot, so a hit may come at most 0.1 s after its start, with
    // the latency left out. For a fall from 1.50 s and a latency of 0.05, t = 1.60 is accepted and
    // 1.70 is refused.
    if (t - row.fall.startTime - latency > 0.1f) return vk::kHitTooLateForTheFall;
    const float d = t - row.fall.startTime;
    {
      std::lock_guard<std::recursive_mutex> flights(flightLock);
      f.segment = 1;
      engine_.motion[head].fallingTrap.store(static_cast<int32_t>(trap));
      f.flightTick = tick;
      // Rebased so that tick + startTick counts frames from the fall's own start: five frames into
      // the fall at tick 300 gives -295.
      f.startTick = static_cast<int32_t>(d / kFramePeriod) - static_cast<int16_t>(tick);
      // d is a few milliseconds below 0 when the shot lands just before the fall's own start: the
      // launch then lies that far ahead of now, so the difference is taken signed.
      f.launchTime = link_.platform().Now() - static_cast<uint32_t>(static_cast<int32_t>(d * 1000));
      f.launchOffset = f.launchTime - PairCopy().firstLaunch;
      f.lastReported = 0;
    }
    CopyRow(head);
    // The whistle: handed to the other clay while it flies (triangle wave only, as the set-up
    // asks), else it starts again here for the fall.
    if (sound_ != nullptr && sound_->SelectedHead() == head) {
      const int other = Other(head);
      if ((link_.heads[other].state & link::kHeadClayRunning) && flight[other].segment == 0 && sound_->Shape() == 0 &&
          (engine_.setup.FallingBirdSoundFlags & 1))
        ScheduleClaySound(other);
      else
        sound_->Start(head, sound_->Shape(), false);
    }
    h.state.Clear(0x1f00);
    f.aim.lookEnd = -1;
    f.aim.smoothTime = 1e20f;
    // The first batch of the fall is computed before the flight bits go out below, so that frames
    // are ready when the unit asks for them.
    SendMotionFrame(head);
    h.state |= link::kHeadUnitWantsBatch;
    const uint8_t bits = link::kFlightBits[head];
    error = link_.SendMotionControl(static_cast<uint8_t>(link_.motionControlFlags | bits), bits);
    link_.signals().Set(Signal::kSendFrames);
  } else {
    error = StopHeadsAndReport(false, head, true);
  }
  if (error == 0) {
    std::lock_guard<std::mutex> hold(pairLock_);
    // Reached after a successful hit. While the alternate mark is 0x40 it cannot equal a head
    // index, so the rule then stays on.
    if (pair_.chosen == pair_.alternate && pair_.chosen == head) pair_.secondRule = false;
  }
  return error;
}

}  // namespace vk::motion
