/*
 * Carries out single requests on a unit: most functions check the caller's record or the link
 * first, then work out a flag byte, a delay or a table entry and send or store it. Acoustic arming
 * and shot detection share link.motionControlFlags: each takes the current byte, changes its own
 * bit and passes the result to SendMotionControl, so the other bits survive. The backlash and
 * servo-offset functions check no link state and treat a null pointer as all zeros.
 */
#include "unit_settings.h"

#include <algorithm>
#include <cstring>

#include "heads.h"
#include "sim_link.h"

namespace vk::link {

namespace {

// Each largest coordinate is half the frame's dimension less one: 328 / 2 - 1 = 163 and 248 / 2 -
// 1 = 123.
struct ImagerFrame {
  uint16_t largestX, largestY, width, height;
};
// Imager types 1 to 3.
constexpr ImagerFrame kImagerFrames[3] = {{163, 123, 328, 248}, {355, 291, 712, 584}, {639, 479, 1280, 960}};

// Relies on the record's first four bytes holding its size, which the caller must set before the
// call.
bool SizeIs(const void* record, int32_t size) {
  return record != nullptr && *static_cast<const int32_t*>(record) == size;
}

}  // namespace

uint16_t SimAcousticRelease(SimLink& link, uint16_t arm, uint32_t minimumMs) {
  if (uint16_t e = link.CheckOpen()) return e;
  std::lock_guard<std::recursive_mutex> lock(link.motionLock);
  if (arm) {
    // A parking error does not stop the arming; it is kept and returned ahead of any error from
    // ArmTrigger.
    uint16_t error = ParkHeads(link);
    uint32_t longest = std::max(RemainingMoveTime(link, 0), RemainingMoveTime(link, 1));
    int32_t releaseDelay = std::max<int32_t>(link.engine().setup.AcReleaseDelay, 0);
    // The cap limits the move time alone, before the release delay is added. Moves of 300 and 450
    // ms under the cap with a release delay of 50 give 500; a minimumMs of 800 raises that to 800.
    uint32_t delay = std::min(longest, kMaxMoveMs) + static_cast<uint32_t>(releaseDelay);
    delay = std::max(delay, minimumMs);
    link.releaseArmed = true;
    if (delay != 0) {
      link.signals().SetTimer(Signal::kArmTimer, delay);
      return error;
    }
    uint16_t armed = link.ArmTrigger();
    return error != 0 ? error : armed;
  }
  link.signals().CancelTimer(Signal::kArmTimer);
  link.releaseArmed = false;
  return link.SendMotionControl(static_cast<uint8_t>(link.motionControlFlags & ~kMotionAcousticArmed), 0);
}

uint16_t SimLaser(SimLink& link, const SimLaserRecord* record) {
  if (!SizeIs(record, sizeof(SimLaserRecord))) return kStructureIsIncorrectLength;
  if (uint16_t e = link.CheckUnit()) return e;
  int head;
  if (record->head == 0) {
    head = 2;
  } else {
    head = link.HeadIndex(record->head);
    if (head < 0) return kInvalidHeadNumber;
  }
  return SendLaser(link, head, record->laser != 0);
}

uint16_t SimShotDetect(SimLink& link, const SimShotDetectRecord* record) {
  if (!SizeIs(record, sizeof(SimShotDetectRecord))) return kStructureIsIncorrectLength;
  if (uint16_t e = link.CheckUnit()) return e;
  int head = link.HeadIndex(record->head);
  if (head < 0) return kInvalidHeadNumber;
  const bool enable = record->enable != 0;
  // Bit 2 of the mode moves up to bit 6 and bit 3 stays in place, so 12 becomes 0x48; disabling
  // sends 0.
  const uint8_t mode = enable ? static_cast<uint8_t>(((record->mode & 4) << 4) | (record->mode & 8)) : 0;
  if (uint16_t e = SendHeadMode(link, head, mode)) return e;
  uint8_t flags = link.motionControlFlags;
  if (enable) {
    flags = static_cast<uint8_t>(flags | kDetectBit[head]);
    return link.SendMotionControl(flags, kDetectBit[head]);
  }
  flags = static_cast<uint8_t>(flags & ~kDetectBit[head]);
  return link.SendMotionControl(flags, 0);
}

uint16_t GetImagerInfo(SimLink& link, ImagerInfoRecord* record) {
  if (!SizeIs(record, sizeof(ImagerInfoRecord))) return kStructureIsIncorrectLength;
  uint16_t type;
  if (record->head != 0) {
    if (uint16_t e = link.CheckOpen()) return e;
    if (!link.externalPower()) return kSimulatorExternalPowerIsSwitchedOff;
    if (link.imagerCount == 0) return kSimulatorHasNoHeads;
    int head = link.HeadIndex(record->head);
    if (head < 0) return kInvalidHeadNumber;
    type = link.imagers[head].type;
    record->imagerType = type;
    record->version = link.imagers[head].firmware;
  } else {
    type = record->imagerType;
    if (type < 1 || type > 3) return kImagerTypeIsUnknown;
    record->version = 0;
  }
  // imagerType is already stored, so the caller still sees 4 beside the frame of type 2.
  if (type == 4) type = 2;  // a type-2 imager that missed its first register write
  ImagerFrame frame{0, 0, 0, 0};
  if (type >= 1 && type <= 3) frame = kImagerFrames[type - 1];
  record->largestX = frame.largestX;
  record->largestY = frame.largestY;
  record->width = frame.width;
  record->height = frame.height;
  return 0;
}

uint16_t BacklashPolarity(SimLink& link, const uint8_t* polarity) {
  uint32_t word = 0;
  if (polarity != nullptr) std::memcpy(&word, polarity, sizeof word);
  link.backlashPolarity = word;
  return 0;
}

uint16_t ServoOffsets(engine::EngineState& engine, const int16_t* offsets) {
  engine::ServoState& servo = engine.servo;
  for (int i = 0; i < 4; ++i) {
    servo.adjust[i] = offsets != nullptr ? offsets[i] : 0;
    // The sum starts from kept each time, so repeated calls replace the adjustment instead of
    // adding to it.
    servo.effective[i] = static_cast<int16_t>(servo.kept[i] + servo.adjust[i]);
  }
  engine::ApplyServoCalibration(engine, nullptr);
  return 0;
}

}  // namespace vk::link
