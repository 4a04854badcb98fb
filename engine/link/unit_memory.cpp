/*
 * Reads and writes the unit's memories: the controller EEPROM, the EEPROM in each imager and the
 * flash file, plus the servo offsets and types kept in them. The Sim functions check that the link
 * is open, turn the link's rights into option bits where these matter, and call the block
 * functions, which exchange commands through SimLink. An EEPROM write marks its memory invalid
 * before the first byte and lifts the mark after the last step, so a write that breaks off leaves
 * it refused by ordinary reads. The flash file is guarded by a checksum and by writing its header
 * last. Errors are nonzero codes, and the first one ends the operation.
 */
#include "unit_memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "heads.h"
#include "imagers.h"
#include "sim_link.h"

namespace vk::link {

namespace {

constexpr uint8_t kImagerInvalid[2] = {kStatusImager1Invalid, kStatusImager2Invalid};
constexpr uint32_t kImagerEepromRetries = 4;
constexpr const char* kImagerEepromWarning =
    "Error writing to imager EEPROM.  The operation will be retried.\n\nPlease report any occurrence of this error.";

// The value, modulo 256, that header page and data pages add up to. ReadFlashBlock starts its sum
// at 256 minus this, 0x56 or 0xAB, so an intact file ends at 0.
uint8_t FlashTarget(SimLink& link) { return link.newerProtocol() ? 0xAA : 0x55; }

// An imager EEPROM write, retried after error replies with a warning each time.
uint16_t SendImagerEepromWrite(SimLink& link, uint8_t headNumber, uint8_t address, const uint8_t* data,
                               uint32_t count) {
  for (uint32_t attempt = 1;; ++attempt) {
    Command c = commands::WriteImagerEeprom(headNumber, address, data, count);
    uint16_t error = link.SendCommand(c);
    // The fourth error reply is returned without a warning, so there are at most four sends and
    // three warnings. Other errors are not retried.
    if (error != kErrorResponseFromSimulator || attempt == kImagerEepromRetries) return error;
    link.platform().Warn("VKGraph", kImagerEepromWarning);
  }
}

// head counts from 0 here, while the imager commands take head + 1.
uint16_t CheckImagerHead(SimLink& link, int head, uint8_t options) {
  if (head < 0 || head > 1 || !link.imagers[head].present) return kHeadDoesNotExist;
  if (!(options & kImagerEepromIgnoreInvalid) && (link.StatusFlags() & kImagerInvalid[head]))
    return kEEPROMOrImagerEEPROMIsCorrupt;
  return 0;
}

// Imagers that pass this test hold their head's tilt servo type in byte 4 of their own EEPROM; for
// the others the type stays in the simulator record.
bool NewerImager(SimLink& link, int head) {
  const ImagerHead& im = link.imagers[head];
  return im.present && im.type >= 2 && im.firmware >= 40;
}

}  // namespace

// The sum modulo 256: bytes 200 and 100 give 300, which is returned as 44.
uint8_t ByteSum(const uint8_t* p, uint32_t n) {
  uint32_t s = 0;
  for (uint32_t i = 0; i < n; ++i) s += p[i];
  return static_cast<uint8_t>(s);
}

// Calls the client between transfers; a nonzero answer stops the operation. Below step 256 the
// caller sees kInterruptedByClient, from 256 up the callback's own answer becomes the error code.
uint16_t ReportProgress(SimLink& link, SimProgressCallback callback, int32_t user, uint32_t step, uint32_t total,
                        uint32_t done) {
  if (callback == nullptr) return 0;
  int32_t answer = callback(user, static_cast<int32_t>(step), static_cast<int32_t>(total), static_cast<int32_t>(done));
  if (answer == 0) return 0;
  return step < 256 ? uint16_t{kInterruptedByClient} : static_cast<uint16_t>(answer);
}

// ---- controller EEPROM ----

uint16_t ReadEepromBlock(SimLink& link, uint8_t* buffer, uint8_t options) {
  if (!(options & kEepromIgnoreInvalid) && (link.StatusFlags() & kStatusEepromInvalid))
    return kEEPROMOrImagerEEPROMIsCorrupt;
  // While a copy is active the unit is not asked, and typesLastRead stays as it was.
  if (link.eepromCopyActive) {
    std::memcpy(buffer, link.eepromCopy, kEepromSize);
    return 0;
  }
  for (uint16_t offset = 0; offset < kEepromSize; offset += kEepromBlock) {
    ReplySlots slots;
    Command c = commands::ReadEeprom(offset);
    if (uint16_t e = link.SendCommand(c, &slots)) return e;
    std::memcpy(buffer + offset, slots.eeprom, kEepromBlock);
    if (options & kEepromFirstBlockOnly) {
      // Only the four 16-bit servo offsets in bytes 0 to 7 are passed on; the rest of the caller's
      // buffer is zeroed.
      std::memset(buffer + 8, 0, kEepromSize - 8);
      return 0;
    }
  }
  if (link.newerProtocol()) {
    // Byte 8 packs two pan types, head 1 in the low half and head 2 in the high half: 0x31 gives
    // types 1 and 3.
    link.typesLastRead[0] = buffer[8] & 0x0f;
    link.typesLastRead[2] = buffer[8] >> 4;
  }
  return 0;
}

// Writes byte by byte, reads everything back to compare, and then closes with a write to
// kEepromLastByte. The checks before the mark is set leave the unit untouched.
uint16_t WriteEepromBlock(SimLink& link, uint16_t offset, uint16_t count, const uint8_t* data,
                          SimProgressCallback callback, int32_t user, uint8_t options) {
  if (!(options & kEepromIgnoreInvalid) && (link.StatusFlags() & kStatusEepromInvalid))
    return kEEPROMOrImagerEEPROMIsCorrupt;
  if (offset >= kEepromSize) return kInvalidEEPROMOffset;
  // The byte at kEepromLastByte is reserved for the closing write, so longer data is cut to end
  // just before it. An offset on that byte leaves count 0 and nothing is written.
  if (offset + count > kEepromLastByte) count = static_cast<uint16_t>(kEepromLastByte - offset);
  // Restricts the caller to the servo offsets: offset 4 with 4 bytes passes, offset 4 with 5 bytes
  // is refused.
  if ((options & kEepromFirstBlockOnly) && (offset >= 8 || offset + count > 8)) return kInvalidEEPROMOffset;
  if (count == 0) return 0;
  if (data == nullptr) return kStructureIsIncorrectLength;

  // Set before the first byte changes. Every early return below, a client's interruption included,
  // leaves the mark in place.
  link.MarkStatus(kStatusEepromInvalid, true);
  for (uint16_t i = 0; i < count; ++i) {
    if (uint16_t e = ReportProgress(link, callback, user, link.progressStep, count, i)) return e;
    Command c = commands::WriteEeprom(static_cast<uint16_t>(offset + i), data[i]);
    if (uint16_t e = link.SendCommand(c)) return e;
  }
  if (uint16_t e = ReportProgress(link, callback, user, link.progressStep, count, count)) return e;

  uint8_t back[kEepromSize];
  // The ignore option is needed because the mark set above would otherwise make this read fail.
  if (uint16_t e = ReadEepromBlock(link, back, static_cast<uint8_t>(options | kEepromIgnoreInvalid))) return e;
  if (std::memcmp(back + offset, data, count) != 0) return kEEPROMDidNotVerify;
  int16_t offsets[4];
  std::memcpy(offsets, back, sizeof offsets);
  // The engine takes the offsets actually read back, so its calibration follows the unit after a
  // write to any part of the EEPROM.
  engine::ApplyServoCalibration(link.engine(), offsets);

  // With kEepromNoFinalWrite the mark stays set, and a further write with kEepromIgnoreInvalid has
  // to finish the update.
  if (!(options & kEepromNoFinalWrite)) {
    Command c = commands::WriteEeprom(kEepromLastByte, data[count - 1]);
    if (uint16_t e = link.SendCommand(c)) return e;
    link.MarkStatus(kStatusEepromInvalid, false);
  }
  return 0;
}

// ---- imager EEPROM ----

uint16_t ReadImagerEeprom(SimLink& link, int head, uint8_t* out, uint8_t options) {
  if (uint16_t e = CheckImagerHead(link, head, options)) return e;
  WaitImagerSpacing(link);
  ReplySlots slots;
  Command c = commands::ReadImagerEeprom(static_cast<uint8_t>(head + 1));
  if (uint16_t e = link.SendCommand(c, &slots)) return e;
  // out may be null; the call then only refreshes eepromByte8.
  if (out != nullptr) std::memcpy(out, slots.imagerEeprom, kImagerEepromSize);
  link.imagers[head].eepromByte8 = slots.imagerEeprom[8];
  return 0;
}

uint16_t WriteImagerEeprom(SimLink& link, int head, uint8_t address, const uint8_t* data, uint8_t length,
                           uint8_t options) {
  if (uint16_t e = CheckImagerHead(link, head, options)) return e;
  // The sum is computed as int, so it cannot wrap: address 250 with length 10 gives 260 and is
  // refused.
  if (length == 0 || address + length > kImagerEepromSize) return kInvalidEEPROMOffset;
  WaitImagerSpacing(link);
  link.MarkStatus(kImagerInvalid[head], true);
  const uint8_t number = static_cast<uint8_t>(head + 1);
  uint8_t bytes[kImagerEepromSize] = {};
  std::memcpy(bytes, data, length);
  uint32_t count = length;
  const uint32_t last = address + length - 1u;
  // Byte 15 must end up zero unless the data covers it. Data ending at byte 14 takes the zero in
  // the same command; there length is at most 15, so the index stays within 15.
  if (last == 14) bytes[count++] = 0;  // byte 15 goes along
  if (uint16_t e = SendImagerEepromWrite(link, number, address, bytes, count)) return e;
  // Data that stops earlier needs a second command. The two tilt offset bytes at address 11, for
  // example, end at 12, so byte 15 is written separately before the mark is lifted.
  if (last < 14) {
    const uint8_t zero = 0;
    if (uint16_t e = SendImagerEepromWrite(link, number, 15, &zero, 1)) return e;
  }
  link.MarkStatus(kImagerInvalid[head], false);
  return 0;
}

// ---- flash file ----

uint16_t ReadFlashInfo(SimLink& link, uint8_t* sum, uint8_t options, uint16_t* storedLength) {
  // Reset first and filled in only after every check below, so a failure never leaves the geometry
  // of an earlier call behind.
  link.flash = FlashGeometry{};
  *storedLength = 0xFFFF;
  if (link.SlotsCopy().Status().secondVersion <= 30) return kFlashFileFunctionsAreNotSuppported;
  // Success with the default geometry and a stored length of 0xFFFF, which ReadFlashBlock treats
  // as no data.
  if (options & kFlashNothing) return 0;
  ReplySlots slots;
  Command geometry = commands::FlashGeometryQuery();
  if (uint16_t e = link.SendCommand(geometry, &slots)) return e;
  const FlashGeometry g = slots.flash;
  // WriteFlashBlock builds its pages in a 128-byte buffer, so a larger page size must not get
  // through.
  if (g.pageSize != 64 && g.pageSize != 128) return kProcessorPageSizeIsUnsupported;
  Command header = commands::ReadFlashBlock(g.headerPage);
  if (uint16_t e = link.SendCommand(header, &slots)) return e;
  if (slots.flashBlockLength != g.pageSize) return kFlashFileContentsAreCorrupt;
  *sum = static_cast<uint8_t>(*sum + ByteSum(slots.flashBlock, g.pageSize));
  // The header page starts with the file length in two bytes, and a third byte balances the
  // checksum. 0xFFFF stands for no file.
  uint16_t stored = ReadU16(slots.flashBlock);
  if (stored != 0xFFFF && stored > g.capacity) {
    // A writer passes kFlashLengthToZero so that an impossible length in the old header does not
    // prevent it from being replaced.
    if (!(options & kFlashLengthToZero)) return kFlashFileContentsAreCorrupt;
    stored = 0;
  }
  if (g.capacity > kFlashBufferSize) return kFlashFileContentsAreCorrupt;
  link.flash = g;
  *storedLength = stored;
  return 0;
}

uint16_t ReadFlashBlock(SimLink& link, uint16_t* length, uint16_t* capacity, uint8_t* buffer,
                        SimProgressCallback callback, int32_t user, uint32_t stepBase, uint8_t options) {
  if (link.StatusFlags() & kStatusFlashCorrupt) return kFlashFileContentsAreCorrupt;
  uint8_t sum = link.newerProtocol() ? 0x56 : 0xAB;
  uint16_t stored = 0;
  if (uint16_t e = ReadFlashInfo(link, &sum, options, &stored)) return e;
  const FlashGeometry g = link.flash;
  const uint16_t dataLength = stored == 0xFFFF ? 0 : stored;
  if (capacity != nullptr) *capacity = g.capacity;
  if (length != nullptr) *length = dataLength;
  // With no buffer only the lengths are reported; the data pages are not read and the checksum is
  // not tested.
  if (dataLength == 0 || buffer == nullptr) return 0;

  // Bases below 256 are counted from the link's current step; larger ones go to the callback
  // unchanged.
  const uint32_t step = stepBase < 256 ? stepBase + link.progressStep : stepBase;
  // Rounded up to whole pages: 130 bytes in pages of 64 make (130 + 63) / 64 = 3, the last holding
  // 2 bytes of the file.
  const uint32_t pages = (dataLength + g.pageSize - 1u) / g.pageSize;
  for (uint32_t page = 0; page < pages; ++page) {
    if (uint16_t e = ReportProgress(link, callback, user, step, pages, page)) return e;
    ReplySlots slots;
    Command c = commands::ReadFlashBlock(static_cast<uint16_t>(g.dataStart + page * g.pageSize));
    if (uint16_t e = link.SendCommand(c, &slots)) return e;
    if (slots.flashBlockLength != g.pageSize) return kFlashFileContentsAreCorrupt;
    // The sum takes the whole page, padding included, as the writer's does, though only the file's
    // own bytes are copied out.
    sum = static_cast<uint8_t>(sum + ByteSum(slots.flashBlock, g.pageSize));
    uint32_t at = page * g.pageSize;
    std::memcpy(buffer + at, slots.flashBlock, std::min<uint32_t>(g.pageSize, dataLength - at));
  }
  if (uint16_t e = ReportProgress(link, callback, user, step, pages, pages)) return e;
  if (sum != 0) {
    // Later reads are refused at the top of this function until WriteFlashBlock clears the mark.
    link.MarkStatus(kStatusFlashCorrupt, true);
    return kFlashFileContentsAreCorrupt;
  }
  return 0;
}

// Blanks the header, writes the data pages, then the real header, and reads the file back. The
// order matters: a write that breaks off among the data pages leaves a stored length of 0, which
// reads as an empty file and not as a mixture of old and new.
uint16_t WriteFlashBlock(SimLink& link, uint16_t length, const uint8_t* data, SimProgressCallback callback,
                         int32_t user, uint8_t options) {
  uint8_t ignored = 0;
  uint16_t stored = 0;
  if (uint16_t e = ReadFlashInfo(link, &ignored, static_cast<uint8_t>(options | kFlashLengthToZero), &stored)) return e;
  const FlashGeometry g = link.flash;
  if (g.capacity < length) return kFlashFileDataLengthIsInvalid;
  // Only length 0 gets this far with no capacity, so there is nothing to write.
  if (g.capacity == 0) return 0;
  if (length > 0 && data == nullptr) return kStructureIsIncorrectLength;

  uint8_t page[128] = {};
  Command blank = commands::WriteFlashPage(g.headerPage, page, g.pageSize);
  if (uint16_t e = link.SendCommand(blank)) return e;

  const uint32_t pages = (length + g.pageSize - 1u) / g.pageSize;
  uint8_t sum = 0;
  for (uint32_t p = 0; p < pages; ++p) {
    if (uint16_t e = ReportProgress(link, callback, user, link.progressStep, pages, p)) return e;
    uint32_t at = p * g.pageSize;
    // Clears what the previous page left behind, so a short last page is padded with zeros.
    std::memset(page, 0, sizeof page);
    std::memcpy(page, data + at, std::min<uint32_t>(g.pageSize, length - at));
    sum = static_cast<uint8_t>(sum + ByteSum(page, g.pageSize));
    Command c = commands::WriteFlashPage(static_cast<uint16_t>(g.dataStart + at), page, g.pageSize);
    if (uint16_t e = link.SendCommand(c)) return e;
  }
  std::memset(page, 0, sizeof page);
  WriteU16(page, length);
  // Brings the total to the target. For target 0xAA and data 1, 2, 3 the data sum is 6 and the
  // length bytes add 3, so this byte is 170 - 9 = 161. The reader then gets 0x56 + 3 + 161 + 6 =
  // 256, which is 0 in a byte.
  page[2] = static_cast<uint8_t>(FlashTarget(link) - sum - page[0] - page[1]);
  Command header = commands::WriteFlashPage(g.headerPage, page, g.pageSize);
  if (uint16_t e = link.SendCommand(header)) return e;

  // Must come before the read back, which refuses to run while the mark is set; a wrong checksum
  // sets it again.
  link.MarkStatus(kStatusFlashCorrupt, false);
  std::vector<uint8_t> back(kFlashBufferSize);
  uint16_t backLength = 0;
  if (uint16_t e = ReadFlashBlock(link, &backLength, nullptr, back.data(), callback, user, 1, options)) return e;
  if (backLength != length || (length > 0 && std::memcmp(back.data(), data, length) != 0))
    return kFlashFileDidNotVerify;
  return 0;
}

// ---- servo offsets and types ----

void ApplyServoDirections(SimLink& link, int16_t* offsets) {
  // On the older protocol an odd servo type turns the sign of its offset. Doing it twice restores
  // the value, so the same call serves reading and writing.
  if (link.newerProtocol()) return;
  const SimulatorRecord& sim = link.engine().env.simulator;
  for (int i = 0; i < 4; ++i)
    if (sim.heads[i / 2].servoType[i % 2] & 1) offsets[i] = static_cast<int16_t>(-offsets[i]);
}

uint16_t SimReadEeprom(SimLink& link, uint8_t* buffer) {
  if (uint16_t e = link.CheckOpen()) return e;
  if (buffer == nullptr) return kStructureIsIncorrectLength;
  // Without kRightFullEeprom the caller gets the servo offsets and zeros for the rest.
  uint8_t options = static_cast<uint8_t>(((link.rights & kRightFullEeprom) ? 0 : kEepromFirstBlockOnly) |
                                         ((link.rights & kRightReadInvalid) ? kEepromIgnoreInvalid : 0));
  return ReadEepromBlock(link, buffer, options);
}

uint16_t SimWriteEeprom(SimLink& link, uint16_t offset, uint16_t count, const uint8_t* data,
                        SimProgressCallback callback, int32_t user) {
  if (uint16_t e = link.CheckOpen()) return e;
  uint8_t options = static_cast<uint8_t>(((link.rights & kRightFullEeprom) ? 0 : kEepromFirstBlockOnly) |
                                         ((link.rights & kRightWriteInvalid) ? kEepromIgnoreInvalid : 0));
  return WriteEepromBlock(link, offset, count, data, callback, user, options);
}

namespace {
// Both user areas end at byte 510, since 8 + 503 and 143 + 368 are each 511. The newer layout
// keeps a two-byte length directly before its area.
constexpr uint16_t kOlderUserArea = 503;
constexpr uint16_t kNewerUserArea = 368;
constexpr uint16_t kNewerLengthAt = 141;
constexpr uint16_t kNewerAreaAt = 143;
}  // namespace

// On entry *length is the room in buffer, on return the stored length. A short buffer receives the
// first part, and the caller can tell from the larger length that more exists.
uint16_t SimReadEepromEx(SimLink& link, uint8_t* buffer, uint16_t* length, uint16_t* capacity) {
  if (uint16_t e = link.CheckOpen()) return e;
  uint8_t all[kEepromSize];
  if (uint16_t e = ReadEepromBlock(link, all, 0)) return e;
  uint16_t stored, room, at;
  if (link.newerProtocol()) {
    stored = ReadU16(all + kNewerLengthAt);
    // A length beyond the area cannot be genuine, and copying by it could run past the end of the
    // block.
    if (stored > kNewerUserArea) return kEEPROMOrImagerEEPROMIsCorrupt;
    room = kNewerUserArea;
    at = kNewerAreaAt;
  } else {
    // The older layout stores no length, so the full area is always reported, zero padding
    // included.
    stored = room = kOlderUserArea;
    at = 8;
  }
  if (capacity != nullptr) *capacity = room;
  if (length != nullptr) {
    uint16_t n = std::min(*length, stored);
    *length = stored;
    if (buffer != nullptr) std::memcpy(buffer, all + at, n);
  }
  return 0;
}

uint16_t SimWriteEepromEx(SimLink& link, const uint8_t* data, uint16_t length, SimProgressCallback callback,
                          int32_t user) {
  if (uint16_t e = link.CheckOpen()) return e;
  if (length > (link.newerProtocol() ? kNewerUserArea : kOlderUserArea)) return kEEPROMDataLengthIsInvalid;
  if (length > 0 && data == nullptr) return kStructureIsIncorrectLength;
  if (!link.newerProtocol()) {
    // The whole area is written, so nothing of a longer earlier text remains after the new data.
    uint8_t padded[kOlderUserArea] = {};
    if (length > 0) std::memcpy(padded, data, length);
    return WriteEepromBlock(link, 8, kOlderUserArea, padded, callback, user, 0);
  }
  // With length 0 this returns at once without setting the mark, and the length write below is the
  // whole update.
  if (uint16_t e = WriteEepromBlock(link, kNewerAreaAt, length, data, callback, user, kEepromNoFinalWrite)) return e;
  uint8_t stored[2];
  WriteU16(stored, length);
  // The data write left the invalid mark on purpose; the length completes that same update.
  return WriteEepromBlock(link, kNewerLengthAt, 2, stored, callback, user, kEepromIgnoreInvalid);
}

uint16_t SimReadServoOffsets(SimLink& link, int16_t* offsets) {
  if (uint16_t e = link.CheckOpen()) return e;
  if (link.newerProtocol()) {
    if (!link.externalPower()) return kSimulatorExternalPowerIsSwitchedOff;
    if (link.StatusFlags() & kStatusAnyEepromInvalid) return kEEPROMOrImagerEEPROMIsCorrupt;
  }
  uint8_t block[kEepromSize];
  if (uint16_t e = ReadEepromBlock(link, block, kEepromFirstBlockOnly)) return e;
  int16_t read[4];
  std::memcpy(read, block, sizeof read);
  // The engine gets the offsets as the unit stores them; only the caller's copy has its signs
  // turned, so this must come first.
  engine::ApplyServoCalibration(link.engine(), read);
  ApplyServoDirections(link, read);
  if (offsets != nullptr) std::memcpy(offsets, read, sizeof read);
  return 0;
}

uint16_t SimWriteServoOffsets(SimLink& link, const int16_t* offsets) {
  if (uint16_t e = link.CheckOpen()) return e;
  int16_t values[4];
  if (offsets == nullptr) {
    if (!link.engine().servo.offsetsKnown) return kServoOffsetValuesAreNotKnown;
    // A null argument writes the kept offsets again. They go out as they are, without the sign
    // change applied to a caller's values.
    std::memcpy(values, link.engine().servo.kept, sizeof values);
  } else {
    std::memcpy(values, offsets, sizeof values);
    ApplyServoDirections(link, values);
  }
  uint8_t bytes[8];
  std::memcpy(bytes, values, sizeof bytes);
  if (uint16_t e = WriteEepromBlock(link, 0, 8, bytes, nullptr, 0, kEepromFirstBlockOnly)) return e;
  if (!link.newerProtocol()) return 0;
  // Needed only for the imagers: when this error is returned, the controller EEPROM already holds
  // the new offsets.
  if (!link.externalPower()) return kSimulatorExternalPowerIsSwitchedOff;
  for (int head = 0; head < 2; ++head) {
    if (!link.imagers[head].present || link.imagers[head].firmware < 40) continue;
    // Each newer imager also keeps its own head's tilt offset, values[1] for head 1 and values[3]
    // for head 2.
    uint8_t tilt[2];
    WriteU16(tilt, static_cast<uint16_t>(values[head * 2 + 1]));
    if (uint16_t e = WriteImagerEeprom(link, head, 11, tilt, 2, 0)) return e;
  }
  return 0;
}

uint16_t SimReadServoTypes(SimLink& link, uint8_t* types) {
  if (uint16_t e = link.CheckOpen()) return e;
  SimulatorRecord& sim = link.engine().env.simulator;
  uint8_t t[4];
  // The order is pan and tilt of head 1, then of head 2. Values from the record stand wherever the
  // unit does not store the type itself.
  for (int i = 0; i < 4; ++i) t[i] = sim.heads[i / 2].servoType[i % 2];
  if (link.newerProtocol()) {
    uint8_t block[kEepromSize];
    if (uint16_t e = ReadEepromBlock(link, block, 0)) return e;
    t[0] = block[8] & 0x0f;
    t[2] = block[8] >> 4;
    for (int head = 0; head < 2; ++head) {
      if (!NewerImager(link, head)) continue;
      uint8_t imager[kImagerEepromSize];
      if (uint16_t e = ReadImagerEeprom(link, head, imager, 0)) return e;
      t[head * 2 + 1] = imager[4];
    }
  }
  // Kept so that SimWriteServoTypes can write the same set again when it is given null.
  std::memcpy(link.typesLastRead, t, sizeof t);
  if (types != nullptr) std::memcpy(types, t, sizeof t);
  return 0;
}

uint16_t SimWriteServoTypes(SimLink& link, const uint8_t* types) {
  if (uint16_t e = link.CheckOpen()) return e;
  uint8_t t[4];
  // Copied before anything is sent, because the read back within WriteEepromBlock can change
  // typesLastRead.
  std::memcpy(t, types != nullptr ? types : link.typesLastRead, sizeof t);
  SimulatorRecord& sim = link.engine().env.simulator;
  if (!link.newerProtocol()) {
    // On the older protocol the types exist only in the simulator record, and nothing is sent.
    for (int i = 0; i < 4; ++i) sim.heads[i / 2].servoType[i % 2] = t[i];
    return 0;
  }
  if (!link.externalPower()) return kSimulatorExternalPowerIsSwitchedOff;
  uint8_t pan = static_cast<uint8_t>((t[2] << 4) | (t[0] & 0x0f));
  if (uint16_t e = WriteEepromBlock(link, 8, 1, &pan, nullptr, 0, 0)) return e;
  for (int head = 0; head < 2; ++head) {
    // A type now stored in the unit is zeroed in the record; a tilt type that the imager cannot
    // hold stays there, where SimReadServoTypes finds it.
    sim.heads[head].servoType[0] = 0;
    if (NewerImager(link, head)) {
      if (uint16_t e = WriteImagerEeprom(link, head, 4, &t[head * 2 + 1], 1, 0)) return e;
      sim.heads[head].servoType[1] = 0;
    } else {
      sim.heads[head].servoType[1] = t[head * 2 + 1];
    }
  }
  return 0;
}

uint16_t SimReadFlash(SimLink& link, uint16_t* length, uint16_t* capacity, uint8_t* buffer,
                      SimProgressCallback callback, int32_t user) {
  if (uint16_t e = link.CheckOpen()) return e;
  // Without kRightFlash the block functions get kFlashNothing, and the query for the geometry is
  // not sent.
  uint8_t options = (link.rights & kRightFlash) ? 0 : kFlashNothing;
  return ReadFlashBlock(link, length, capacity, buffer, callback, user, 2, options);
}

uint16_t SimFlashInfo(SimLink& link, uint16_t* length, uint16_t* capacity) {
  if (uint16_t e = link.CheckOpen()) return e;
  uint8_t sum = 0;
  uint16_t stored = 0;
  // Only the version test is run, so the result tells whether the unit supports the flash
  // functions; both sizes are reported as 0.
  uint16_t error = ReadFlashInfo(link, &sum, kFlashNothing, &stored);
  if (length != nullptr) *length = 0;
  if (capacity != nullptr) *capacity = 0;
  return error;
}

uint16_t SimWriteFlash(SimLink& link, uint16_t length, const uint8_t* data, SimProgressCallback callback,
                       int32_t user) {
  if (uint16_t e = link.CheckOpen()) return e;
  uint8_t options = (link.rights & kRightFlash) ? 0 : kFlashNothing;
  return WriteFlashBlock(link, length, data, callback, user, options);
}

}  // namespace vk::link
