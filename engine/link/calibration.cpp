/*
 * Moves calibration data between the engine's state, the blocks kept in the unit's flash and
 * single-servo files. Reading collects and parses everything first and changes the tables
 * afterwards under the link's motion lock. Writing works the other way: tables are thinned to the
 * room there is, packed into blocks and programmed. The flag link.calibrationDefined ties the two
 * together: each read clears it at the start and sets it only after everything was applied, and
 * both writes refuse to run without it. Servo entries for a head and axis sit at index head * 2 +
 * axis throughout.
 */
#include "calibration.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

#include "firmware.h"
#include "heads.h"
#include "imagers.h"
#include "room.h"
#include "setup.h"
#include "sim_link.h"
#include "unit_memory.h"

namespace vk::link {

using engine::HeadState;

namespace {

constexpr uint32_t kImagerDataRoom = 2032;  // imager memory less the block's header
constexpr uint32_t kVkiPointRoom = 1938;    // that less the block's fixed part
constexpr uint8_t kImagerBlockSum = 0xAA;   // of the header and the padded data
constexpr uint32_t kMaxServoFile = 0x10000;
constexpr float kTenDegrees = 0.1745329f;
constexpr int32_t kMirror[2] = {18400, 14000};  // twice the centre: a value turned about it

// The exception flags are sticky, so callers clear them before the arithmetic they want to judge;
// otherwise a fault left by earlier work would count.
bool FloatFault() { return std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID) != 0; }

std::vector<StoredServoPoint> Stored(const std::vector<ServoPoint>& table) {
  std::vector<StoredServoPoint> out;
  out.reserve(table.size());
  for (const ServoPoint& p : table) out.push_back({p.angle, static_cast<int16_t>(p.value)});
  return out;
}

// The head a servo calibration file is for: the only imager head when there is one.
int ServoFileHead(SimLink& link, uint16_t head) {
  // With a single imager the head number asked for is ignored, even an invalid one.
  if (link.imagerCount == 1) return link.onlyHead2Imager ? 1 : 0;
  // Callers count heads from 1 and the tables from 0; -1 stands for a number that is neither 1 nor
  // 2.
  if (head == 0 || head > 2) return -1;
  return head - 1;
}

// Rounds up to whole imager pages: 0 stays 0, an exact multiple is unchanged, and one byte more
// takes a further page.
uint32_t Padded(uint32_t length) { return (length + kImagerPageSize - 1) / kImagerPageSize * kImagerPageSize; }

}  // namespace

// Fits the tables of one axis into capacity bytes by dropping points one at a time. The point to
// go is the one whose kept neighbours lie closest together in angle: with angles 0, 1, 3 and 10,
// point 1 spans 3 and point 3 spans 9, so point 1 goes. When two heads are packed they share the
// room, and dense stretches of either are thinned first. It works on copies, so the engine's own
// tables keep all their points, and only the heads asked for are filled in out.
uint16_t PackServoCalibration(const engine::EngineState& state, int firstHead, int lastHead, int axis,
                              uint32_t capacity, uint16_t* available, uint16_t* fitting,
                              std::vector<StoredServoPoint> out[2]) {
  const uint32_t room = capacity / kStoredPointBytes;
  const uint32_t heads = static_cast<uint32_t>(lastHead - firstHead + 1);
  // Each head needs room for three points: its two ends, which are never dropped, and one between
  // them.
  if (room < 3 * heads) return kInsufficientFlashMemoryToStoreCalibrationData;
  std::vector<ServoPoint> tables[2];
  size_t total = 0;
  for (int h = firstHead; h <= lastHead; ++h) {
    tables[h] = state.heads[h].tables[axis];
    for (ServoPoint& p : tables[h]) p.mark = 0;
    total += tables[h].size();
  }
  // The counts reported are 16 bits wide, so a larger total shows as 65535.
  if (available != nullptr) *available = static_cast<uint16_t>(std::min<size_t>(total, 0xFFFF));
  size_t kept = total;
  while (kept > room) {
    int bestHead = -1;
    size_t bestPoint = 0;
    float bestGap = std::numeric_limits<float>::infinity();
    for (int h = firstHead; h <= lastHead; ++h) {
      const std::vector<ServoPoint>& t = tables[h];
      size_t previous = 0;  // the last unmarked point before i
      for (size_t i = 1; i + 1 < t.size(); ++i) {
        // Dropped points are only marked, not erased, so indexes stay valid. This scan steps over
        // them, and so does the search for the next neighbour, which can always stop at the
        // unmarked last point.
        if (t[i].mark) continue;
        size_t next = i + 1;
        while (next + 1 < t.size() && t[next].mark) ++next;
        const float gap = t[next].angle - t[previous].angle;
        // The strict comparison gives a tie to the lower head and then to the earlier point, so
        // the same tables are always thinned the same way.
        if (bestHead < 0 || gap < bestGap) {
          bestHead = h;
          bestPoint = i;
          bestGap = gap;
        }
        previous = i;
      }
    }
    if (bestHead < 0) return kCalibrationDataWithinSimulatorIsInvalid;
    tables[bestHead][bestPoint].mark = 1;
    --kept;
  }
  if (fitting != nullptr) *fitting = static_cast<uint16_t>(kept);
  for (int h = firstHead; h <= lastHead; ++h) {
    out[h].clear();
    for (const ServoPoint& p : tables[h])
      if (!p.mark) out[h].push_back({p.angle, static_cast<int16_t>(p.value)});
  }
  return 0;
}

// Reworks the live tables in place: it sets new end points, turns falling tables into rising ones
// and recomputes slope and steps. The caller must hold the motion lock.
void PackCalibrationTables(engine::EngineState& state) {
  for (int head = 0; head < 2; ++head) {
    HeadState& hs = state.heads[head];
    for (int axis = 0; axis < 2; ++axis) {
      std::vector<ServoPoint>& t = hs.tables[axis];
      const size_t n = t.size();
      // One point gives no slope, so such a table is left untouched with its old slope and steps.
      if (n < 2) continue;
      float inner[2] = {0, 0};
      // The ends move only where the table answers for the inner points.
      if (n >= 4 && engine::ServoValueFromAngle(state, head, axis, t[1].angle + kTenDegrees, &inner[0], false) == 0 &&
          engine::ServoValueFromAngle(state, head, axis, t[n - 2].angle - kTenDegrees, &inner[1], false) == 0) {
        const auto rounded = [](float v) { return static_cast<int32_t>(std::lround(v)); };
        // The new first point lies ten degrees outside t[1] and mirrors the table's course ten
        // degrees inside it. If t[1] has the value 5000 and the table gives 5600 ten degrees
        // further in, the new end gets 2 * 5000 - 5600 = 4400. The last point is made the same
        // way.
        t[0] = ServoPoint{t[1].angle - kTenDegrees, static_cast<uint16_t>(2 * t[1].value - rounded(inner[0])), 0};
        t[n - 1] =
            ServoPoint{t[n - 2].angle + kTenDegrees, static_cast<uint16_t>(2 * t[n - 2].value - rounded(inner[1])), 0};
      }
      // With four or more points the slope is taken between the inner ones, so the end points do
      // not influence it.
      const size_t first = n >= 4 ? 1 : 0, last = n >= 4 ? n - 2 : n - 1;
      // A falling table is turned about the axis's centre so that it rises. Pan values 12000 and
      // 6000 become 18400 - 12000 = 6400 and 12400. This has to come before the slope, which is
      // computed from the turned values.
      if (t[last].value < t[first].value)
        for (ServoPoint& p : t) p.value = static_cast<uint16_t>(kMirror[axis] - p.value);
      const float slope =
          (static_cast<float>(t[last].value) - static_cast<float>(t[first].value)) / (t[last].angle - t[first].angle);
      // Servo units covered in one tick at the configured speed, with the fraction dropped. The
      // slope is per radian, hence the factor for one degree: a slope of 6000 at speed 100 makes
      // about 10472 units a second before the tick length is applied.
      const auto steps = static_cast<uint16_t>(std::fabs(slope) * static_cast<float>(state.setup.ServoSpeed) *
                                               0.0174533f * engine::kServoTickSeconds);
      if (axis == 0) {
        hs.geometry.panSlope = slope;
        hs.geometry.panSteps = steps;
      } else {
        hs.geometry.tiltSlope = slope;
        hs.geometry.tiltSteps = steps;
      }
    }
  }
}

// The block begins at the head's calibration word with one header page: the data length in the
// first two bytes, then a sum byte. The data follows, padded to whole pages. An erased header
// returns 0 with empty data, so success alone does not mean that a block was there.
uint16_t ReadImagerCalibration(SimLink& link, int head, std::vector<uint8_t>* data, SimProgressCallback callback,
                               int32_t user) {
  if (!link.imagers[head].present) return kHeadDoesNotExist;
  if (uint16_t e = link.CheckPowered()) return e;
  if (!link.newerProtocol()) return kSimulatorIsNotAV4Device;
  const uint16_t word = link.imagers[head].calibration;
  if (uint16_t e = SelectImagerProgramming(link, static_cast<uint8_t>(head), true)) {
    // Programming mode is ended even when selecting it failed, and the selection's error is the
    // one returned.
    EndImagerProgramming(link);
    return e;
  }
  uint16_t error = 0;
  uint8_t header[kImagerPageSize];
  uint8_t sum = 0;
  data->clear();
  if ((error = ReadImagerMemory(link, word, header, &sum)) == 0) {
    uint16_t length = ReadU16(header);
    if (length == 0xFFFF) {
      length = 0;  // an erased header: no block
    } else if (word > kImagerDataRoom || Padded(length) > kImagerDataRoom - word) {
      // The word is tested before it is subtracted from the room, since the unsigned difference
      // would wrap for a word beyond it.
      error = kFlashFileDataLengthIsInvalid;
    } else {
      const uint32_t padded = Padded(length);
      // Sized for the padding too, because the sum covers it; the extra bytes are cut off once the
      // sum has been checked.
      data->assign(padded, 0);
      error = ReadImagerPages(link, data->data(), static_cast<uint16_t>(word + kImagerPageSize), padded, &sum,
                              link.progressStep, callback, user);
      // The same sum runs through the header and every data page, and its low byte must come to
      // 0xAA.
      if (error == 0 && sum != kImagerBlockSum) error = kFlashFileContentsAreCorrupt;
      data->resize(length);
    }
  }
  const uint16_t ended = EndImagerProgramming(link);
  if (error != 0) data->clear();
  return error != 0 ? error : ended;
}

// Builds the block in a memory image and programs it from the start of the page that holds the
// calibration word. All size checks come before programming mode is selected, so a block that is
// too long never touches the imager.
uint16_t WriteImagerCalibration(SimLink& link, int head, const std::vector<uint8_t>& data, SimProgressCallback callback,
                                int32_t user) {
  if (!link.imagers[head].present) return kHeadDoesNotExist;
  const uint32_t word = link.imagers[head].calibration;
  // The page start at or below the word. With 16-byte pages and a word of 1000 this is 992, so
  // eight firmware bytes share the first page. For 100 data bytes the block ends at 1000 + 16 +
  // 112 = 1128, and the 136 bytes from 992 round up to 160 for the size check.
  const uint32_t first = word / kImagerPageSize * kImagerPageSize;
  // The data padded to whole pages, and the write in pairs of pages, stay within the memory.
  if (word > kImagerDataRoom || data.size() > kImagerDataRoom ||
      Padded(static_cast<uint32_t>(data.size())) > kImagerDataRoom - word ||
      first + (word + kImagerPageSize + Padded(static_cast<uint32_t>(data.size())) - first + 31) / 32 * 32 >
          kImagerMemorySize)
    return kFlashFileDataLengthIsInvalid;
  if (uint16_t e = SelectImagerProgramming(link, static_cast<uint8_t>(head), true)) {
    EndImagerProgramming(link);
    return e;
  }
  // The image from the page that holds the calibration word: the firmware bytes of that page
  // below the word are read twice and must agree, so that a misread byte is never written back.
  std::vector<uint8_t> image(kImagerMemorySize, 0xFF);
  uint16_t error = 0;
  // A word on a page boundary shares its page with no firmware, so there is nothing to preserve.
  if (first < word) {
    uint8_t once[kImagerPageSize], twice[kImagerPageSize];
    error = ReadImagerMemory(link, static_cast<uint16_t>(first), once, nullptr);
    if (error == 0) error = ReadImagerMemory(link, static_cast<uint16_t>(first), twice, nullptr);
    if (error == 0 && std::memcmp(once, twice, word - first) != 0) error = kFirmwareVerifyFailed;
    std::memcpy(image.data() + first, once, word - first);
  }
  if (error == 0) {
    uint8_t* header = image.data() + word;
    WriteU16(header, static_cast<uint16_t>(data.size()));
    std::copy(data.begin(), data.end(), header + kImagerPageSize);
    const uint32_t padded = Padded(static_cast<uint32_t>(data.size()));
    // The sum byte is part of what is summed, so it must be zero while its value is worked out. If
    // the other bytes add up to 0x30 it becomes 0xAA - 0x30 = 0x7A. Unused header bytes and the
    // padding keep the image's 0xFF fill and count too.
    header[2] = 0;
    header[2] = static_cast<uint8_t>(kImagerBlockSum - ByteSum(header, kImagerPageSize + padded));
    const uint32_t end = word + kImagerPageSize + padded;
    error = WriteImagerMemory(link, false, image.data(), end - first, kImagerPageSize, callback, user, first);
  }
  const uint16_t ended = EndImagerProgramming(link);
  return error != 0 ? error : ended;
}

// Copies the controller's settings and the pan tables of the present heads into the engine's
// state. It stops at the first error with the earlier parts already in place, so the caller must
// not mark the calibration as defined after a failure.
uint16_t ApplyControllerBlock(engine::EngineState& state, SimLink& link, const VkcBlock& block) {
  SimulatorRecord& sim = state.env.simulator;
  link.acousticBase = block.acousticBase;
  sim.unitSettings[0] = block.acousticBase;
  std::memcpy(sim.unitSettings + 6, block.settings, sizeof block.settings);
  for (int head = 0; head < 2; ++head) {
    if (!link.imagers[head].present) continue;
    const VkcBlock::Head& h = block.heads[head];
    std::memcpy(sim.heads[head].pivot, h.pivot, sizeof h.pivot);
    std::memcpy(sim.imagerOffsets[head], h.imagerOffsets, sizeof h.imagerOffsets);
    // The count is handed on in 16 bits; a larger one would be cut to a wrong number of points.
    if (h.pan.size() > 0xFFFF) return kCalibrationDataWithinSimulatorIsInvalid;
    if (uint16_t e = engine::UnpackServoCalibration(state, head, 0, h.panSlope, static_cast<uint16_t>(h.pan.size()),
                                                    h.pan.data()))
      return e;
  }
  return 0;
}

// The counterpart of ApplyControllerBlock for one head: geometry, camera points, imager defaults
// and the tilt table.
uint16_t ApplyImagerBlock(engine::EngineState& state, SimLink& link, int head, const VkiBlock& block) {
  SimulatorRecord& sim = state.env.simulator;
  HeadGeometry& g = state.heads[head].geometry;
  std::memcpy(sim.laserExit, block.laserExit, sizeof block.laserExit);
  std::memcpy(sim.imager, block.imager, sizeof block.imager);
  g.panOffset = block.panOffset;
  g.tiltOffset = block.tiltOffset;
  for (int k = 0; k < 3; ++k) {
    // The stored vectors go into both the working and the kept copies. SimWriteCalibration writes
    // the kept ones back.
    g.keptCentre[k] = g.centre[k] = block.keptCentre[k];
    g.keptBasis1[k] = g.basis1[k] = block.keptBasis1[k];
  }
  // The second basis vector is not in the block but derived from the other two, so it must follow
  // the loop above. Swapping the factors of the cross product would reverse its direction.
  const engine::Vec3 b2 = engine::Normalise(engine::Cross(engine::FromArray(g.basis1), engine::FromArray(g.centre)));
  engine::ToArray(b2, g.basis2);
  std::memcpy(sim.imagerDefaults[head], block.imagerDefaults, sizeof block.imagerDefaults);
  std::memcpy(&link.imagers[head].defaults, block.imagerDefaults, sizeof block.imagerDefaults);
  // Never more points than the 32 this code allows for, however many the block lists.
  g.cameraCount = static_cast<uint16_t>(std::min<size_t>(block.camera.size(), 32));
  std::copy(block.camera.begin(), block.camera.begin() + g.cameraCount, g.camera);
  engine::ImagerCentre(link.imagers[head].type, g.imagerCentre);
  if (block.tilt.size() > 0xFFFF) return kCalibrationDataWithinSimulatorIsInvalid;
  return engine::UnpackServoCalibration(state, head, 1, block.tiltSlope, static_cast<uint16_t>(block.tilt.size()),
                                        block.tilt.data());
}

// Loads the whole calibration from the unit into the engine. An error while blocks are read or
// parsed returns before the engine's tables are changed; one while they are applied can leave them
// partly changed, with calibrationDefined still false.
uint16_t SimReadCalibration(SimLink& link, SimProgressCallback callback, int32_t user) {
  engine::EngineState& state = link.engine();
  link.calibrationDefined = false;  // a failing read leaves none
  if (uint16_t e = link.CheckPowered()) return e;
  if (!link.newerProtocol()) return kSimulatorIsNotAV4Device;

  // The unit is read first; the library's tables change afterwards under the motion lock, with no
  // command in flight (the reader thread may need that lock to hand over a reply).
  std::vector<uint8_t> flash(kFlashBufferSize);
  uint16_t length = 0;
  link.progressStep = 0;
  if (uint16_t e = ReadFlashBlock(link, &length, nullptr, flash.data(), callback, user, kStepReadingFlash, 0)) return e;
  VkcBlock vkc;
  if (uint16_t e = ParseVkcBlock(flash.data(), length, &vkc)) return e;
  VkiBlock vki[2];
  bool withBlock[2] = {false, false};
  for (int head = 0; head < 2; ++head) {
    // The heads that the controller's block defines.
    if (!link.imagers[head].present || vkc.heads[head].pan.size() < 2) continue;
    std::vector<uint8_t> data;
    link.progressStep = head == 0 ? kStepHead1 : kStepHead2;
    if (uint16_t e = ReadImagerCalibration(link, head, &data, callback, user)) return e;
    if (uint16_t e = ParseVkiBlock(data.data(), data.size(), &vki[head])) return e;
    withBlock[head] = true;
  }

  std::lock_guard<std::recursive_mutex> tables(link.motionLock);
  // Cleared here so that FloatFault below judges only the arithmetic done on the data just read.
  std::feclearexcept(FE_ALL_EXCEPT);
  if (uint16_t e = ApplyControllerBlock(state, link, vkc)) return e;
  for (int head = 0; head < 2; ++head) {
    if (!link.imagers[head].present) continue;
    // Every present head needs both an imager block and defined geometry. A head skipped above
    // because its pan table has fewer than two points therefore fails the whole read.
    if (withBlock[head] && state.heads[head].geometry.defined) {
      if (uint16_t e = ApplyImagerBlock(state, link, head, vki[head])) return e;
    } else {
      return kMissingCalibrationDataForRequiredHead;
    }
  }
  if (FloatFault()) return kBadEnvironmentData;
  link.calibrationDefined = true;
  // The tables carry whatever offsets they were written with: the offsets now go on as angle
  // corrections, never into the tables again.
  state.servo.offsetsPending = false;
  engine::ApplyServoCalibration(state, nullptr);
  engine::UpdateRoomGeometry(state);
  return 0;
}

// Writes the blocks the flags ask for, the controller's first and then one per head. Each is
// programmed before the next is built, so an error leaves the earlier blocks in the unit. The
// record receives the point counts before and after thinning.
uint16_t SimWriteCalibration(SimLink& link, CalibrationWriteRecord* record, SimProgressCallback callback,
                             int32_t user) {
  engine::EngineState& state = link.engine();
  if (uint16_t e = link.CheckPowered()) return e;
  if (!link.calibrationDefined) return kNoCalibrationDataIsDefinedForTheSimulator;
  if (!link.newerProtocol()) return kSimulatorIsNotAV4Device;
  if (state.servo.offsetsPending) return kServoOffsetValuesAreNotKnown;
  if (record == nullptr || record->size != static_cast<int32_t>(sizeof(CalibrationWriteRecord)))
    return kStructureIsIncorrectLength;
  const uint16_t flags = record->flags;
  // At least one block must be asked for; kNormaliseTables alone is refused.
  if (!(flags & (kWriteControllerBlock | kWriteHead1Block | kWriteHead2Block))) return kInvalidDataMask;
  if (flags & kNormaliseTables) {
    // The lock is held only while the tables are reworked and is released before the next command
    // is sent.
    std::lock_guard<std::recursive_mutex> tables(link.motionLock);
    PackCalibrationTables(state);
  }
  uint8_t sum = 0;
  uint16_t stored = 0;
  if (uint16_t e = ReadFlashInfo(link, &sum, kFlashLengthToZero, &stored)) return e;
  const FlashGeometry flash = link.flash;
  const SimulatorRecord& sim = state.env.simulator;

  if (flags & kWriteControllerBlock) {
    VkcBlock vkc;
    vkc.acousticBase = sim.unitSettings[0];
    // Two pan types share a byte, the first head's in the low half. Types 3 and 5 give 0x53.
    vkc.panTypes = static_cast<uint8_t>((link.typesLastRead[0] & 0x0F) | (link.typesLastRead[2] << 4));
    vkc.panOffset[0] = state.servo.kept[0];
    vkc.panOffset[1] = state.servo.kept[2];
    std::memcpy(vkc.settings, sim.unitSettings + 6, sizeof vkc.settings);
    std::vector<StoredServoPoint> pan[2];
    // A capacity smaller than the fixed part gives no room instead of wrapping, and
    // PackServoCalibration then reports too little memory.
    const uint32_t room = flash.capacity > kVkcFixedBytes ? flash.capacity - kVkcFixedBytes : 0;
    if (uint16_t e = PackServoCalibration(state, 0, 1, 0, room, &record->panAvailable, &record->panFitting, pan))
      return e;
    for (int head = 0; head < 2; ++head) {
      VkcBlock::Head& h = vkc.heads[head];
      std::memcpy(h.pivot, sim.heads[head].pivot, sizeof h.pivot);
      h.panSlope = state.heads[head].geometry.panSlope;
      std::memcpy(h.imagerOffsets, sim.imagerOffsets[head], sizeof h.imagerOffsets);
      h.pan = std::move(pan[head]);
    }
    const std::vector<uint8_t> block = BuildVkcBlock(vkc);
    link.progressStep = kStepProgramming;
    if (uint16_t e = WriteFlashBlock(link, static_cast<uint16_t>(block.size()), block.data(), callback, user, 0))
      return e;
  }

  bool missing = false;
  for (int head = 0; head < 2; ++head) {
    if (!(flags & (head == 0 ? kWriteHead1Block : kWriteHead2Block)) || !link.imagers[head].present) continue;
    const HeadState& hs = state.heads[head];
    if (!hs.geometry.defined) {
      // A head without geometry does not stop the other one from being written; the error is
      // returned at the end.
      missing = true;
      continue;
    }
    VkiBlock vki;
    std::memcpy(vki.laserExit, sim.laserExit, sizeof vki.laserExit);
    std::memcpy(vki.imager, sim.imager, sizeof vki.imager);
    vki.panOffset = hs.geometry.panOffset;
    vki.tiltOffset = hs.geometry.tiltOffset;
    std::memcpy(vki.keptCentre, hs.geometry.keptCentre, sizeof vki.keptCentre);
    std::memcpy(vki.keptBasis1, hs.geometry.keptBasis1, sizeof vki.keptBasis1);
    vki.tiltSlope = hs.geometry.tiltSlope;
    std::memcpy(vki.imagerDefaults, sim.imagerDefaults[head], sizeof vki.imagerDefaults);
    vki.tiltType = link.typesLastRead[head * 2 + 1];
    vki.tiltServoOffset = state.servo.kept[head * 2 + 1];
    const uint16_t cameras = std::min<uint16_t>(hs.geometry.cameraCount, kMaxCameraPoints);
    vki.camera.assign(hs.geometry.camera, hs.geometry.camera + cameras);
    // Each camera point takes 16 bytes away from the tilt table: a calibration word of 1000 and 10
    // points leave 1938 - 1000 - 160 = 778. The value is signed so that a negative result is
    // caught by the test below before the cast to unsigned.
    const int32_t room = static_cast<int32_t>(kVkiPointRoom) - link.imagers[head].calibration - 16 * cameras;
    std::vector<StoredServoPoint> tilt[2];
    if (room < 18) return kInsufficientFlashMemoryToStoreCalibrationData;
    if (uint16_t e = PackServoCalibration(state, head, head, 1, static_cast<uint32_t>(room),
                                          &record->tiltAvailable[head], &record->tiltFitting[head], tilt))
      return e;
    vki.tilt = std::move(tilt[head]);
    record->cameraPoints[head] = cameras;
    link.progressStep = head == 0 ? kStepHead1 : kStepHead2;
    if (uint16_t e = WriteImagerCalibration(link, head, BuildVkiBlock(vki), callback, user)) return e;
  }
  return missing ? uint16_t{kMissingCalibrationDataForRequiredHead} : uint16_t{0};
}

// Writes one servo's table with its type, offset and slope to a file, and leaves the calibration
// in the unit as it is. Type and offset come from the request when its flags say so, otherwise
// from the unit.
uint16_t SimWriteServoCalibration(SimLink& link, const ServoCalibrationRequest* request) {
  if (request == nullptr || request->size != static_cast<int32_t>(sizeof(ServoCalibrationRequest)))
    return kStructureIsIncorrectLength;
  engine::EngineState& state = link.engine();
  if (uint16_t e = link.CheckPowered()) return e;
  if (!link.calibrationDefined) return kNoCalibrationDataIsDefinedForTheSimulator;
  const int head = ServoFileHead(link, request->head);
  if (head < 0) return kInvalidHeadNumber;
  const uint16_t axis = request->axis;
  if (axis > 1) return kTheServoSpecifiedIsInvalid;
  if (!link.imagers[head].present) return kHeadDoesNotExist;
  if (!state.heads[head].geometry.defined) return kMissingCalibrationDataForRequiredHead;

  VksFile file;
  file.axis = static_cast<uint8_t>(axis);
  if (request->flags & kServoFileGivenType) {
    file.servoType = request->servoType;
  } else {
    uint8_t types[4];
    if (uint16_t e = SimReadServoTypes(link, types)) return e;
    file.servoType = types[head * 2 + axis];
  }
  if (request->flags & kServoFileGivenOffset) {
    if (state.servo.offsetsPending) return kServoOffsetValuesAreNotKnown;
    file.servoOffset = request->servoOffset;
  } else {
    int16_t offsets[4];
    if (uint16_t e = SimReadServoOffsets(link, offsets)) return e;
    file.servoOffset = offsets[head * 2 + axis];
  }
  const HeadState& hs = state.heads[head];
  file.slope = axis == 0 ? hs.geometry.panSlope : hs.geometry.tiltSlope;
  file.points = Stored(hs.tables[axis]);
  // Keeps the whole file, fixed part and points together, within 65535 bytes.
  if (file.points.size() > (0xFFFF - kVksFixedBytes) / kStoredPointBytes) return kCantWriteCalibrationFile;
  if (request->fileName == nullptr || request->fileName[0] == 0) return kCantCreateCalibrationFile;
  const std::string path = engine::BuildFileName(state, request->fileName, 0, nullptr, ".VKS");
  const std::vector<uint8_t> bytes = BuildVksFile(file);
  return link.platform().WriteWholeFile(path.c_str(), bytes.data(), bytes.size());
}

// Replaces one servo's table from a file. The caller names only the head; the axis comes from the
// file itself.
uint16_t SimReadServoCalibration(SimLink& link, const char* name, uint16_t headNumber) {
  engine::EngineState& state = link.engine();
  link.calibrationDefined = false;  // a failing read leaves none
  if (uint16_t e = link.CheckPowered()) return e;
  const int head = ServoFileHead(link, headNumber);
  if (head < 0) return kInvalidHeadNumber;
  if (!link.imagers[head].present) return kHeadDoesNotExist;
  if (!state.heads[head].geometry.defined) return kMissingCalibrationDataForRequiredHead;
  uint8_t types[4];
  int16_t offsets[4];
  // Types and offsets are asked of the unit before the file is opened, so a unit that does not
  // answer ends the call early.
  if (uint16_t e = SimReadServoTypes(link, types)) return e;
  if (uint16_t e = SimReadServoOffsets(link, offsets)) return e;
  if (name == nullptr || name[0] == 0) return kCantOpenFirmwareFile;
  const std::string path = engine::BuildFileName(state, name, 0, nullptr, ".VKS");
  std::vector<uint8_t> bytes;
  if (uint16_t e = link.platform().ReadWholeFile(path.c_str(), kMaxServoFile, &bytes)) return e;
  VksFile file;
  if (uint16_t e = ParseVksFile(bytes.data(), bytes.size(), &file)) return e;
  if (file.points.size() > 0xFFFF) return kCalibrationDataWithinSimulatorIsInvalid;

  std::lock_guard<std::recursive_mutex> tables(link.motionLock);
  std::feclearexcept(FE_ALL_EXCEPT);
  const int axis = file.axis;
  if (uint16_t e = engine::UnpackServoCalibration(state, head, axis, file.slope,
                                                  static_cast<uint16_t>(file.points.size()), file.points.data()))
    return e;
  link.typesLastRead[head * 2 + axis] = file.servoType;
  int16_t kept[4];
  std::memcpy(kept, state.servo.kept, sizeof kept);
  // Only this servo's offset changes; the other three are passed on as they were kept.
  kept[head * 2 + axis] = file.servoOffset;
  state.servo.offsetsPending = false;
  engine::ApplyServoCalibration(state, kept);
  // Tested after both the unpacking and the offsets. A fault leaves the new table in place but
  // calibrationDefined false, so neither write will store it.
  if (FloatFault()) return kBadEnvironmentData;
  link.calibrationDefined = true;
  return 0;
}

// Heads count from 1 here and from 0 in the engine, and the angle is converted from degrees. When
// the head and axis are valid, value is written even if the lookup returns an error, so callers
// must check the result first.
uint16_t GetServoValue(const engine::EngineState& state, uint16_t head, uint16_t axis, float degrees, float* value,
                       uint16_t applyOffsets) {
  if (head == 0 || head > 2) return kInvalidHeadNumber;
  if (axis > 1) return kTheServoSpecifiedIsInvalid;
  float v = 0;
  uint16_t e = engine::ServoValueFromAngle(state, head - 1, axis, degrees * engine::kDegree, &v, applyOffsets != 0);
  if (value != nullptr) *value = v;
  return e;
}

}  // namespace vk::link
