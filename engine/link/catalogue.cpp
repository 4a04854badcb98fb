/*
 * Holds the link's message knowledge: which replies are acceptable, where their contents are kept,
 * and how each command is laid out. A command builder pairs its packet with the reply type
 * expected for it. CheckReply judges an incoming type and payload length against a table, and
 * StoreReply then copies the payload into the shared ReplySlots, overwriting what an earlier reply
 * of that type left there. StoreReply does not check lengths itself, so it must only be given
 * replies that CheckReply accepted.
 */
#include "catalogue.h"

#include <algorithm>
#include <cstring>

namespace vk::link {

namespace {

constexpr uint32_t kAny = 0xFFFFFFFF;

// A rule uses one of three forms: a list of exact lengths, any length, or an upper limit. Unused
// entries in the list are zero.
struct ReplyRule {
  uint8_t type;
  uint32_t lengths[4];  // accepted payload lengths; kAny as the first: any length
  uint32_t atMost;      // non-zero: any length up to this
};

// The lengths here are what StoreReply relies on when it reads fixed offsets, so a shorter length
// added to a row needs a matching branch there. A type without a row is reported as unknown.
const ReplyRule kReplies[] = {
    {kReplyLevel, {2}, 0},
    {kReplyTrapTime, {3}, 0},
    {kReplyStatus, {10, 11, 12, 120}, 0},
    {kReplyAck, {kAny}, 0},
    {kReplyFlashGeometry, {7, 4}, 0},
    {kReplyFlashBlock, {}, 128},
    {kReplyImagerInfo, {kImagerInfoLength}, 0},
    {kReplyEeprom, {kEepromBlock}, 0},
    {kReplyImagerEeprom, {kImagerEepromSize}, 0},
    {kReplyReport, {kReportLength}, 0},
    {kReplyAcousticLevel, {1}, 0},
    {kReplyChipId, {3}, 0},
    {kReplyImagerMemory, {}, 128},
    {kReplyBootloader, {3, 2}, 0},
    {kReplyNoPower, {kAny}, 0},
    {kReplyError, {kAny}, 0},
};

}  // namespace

ReplyCheck CheckReply(uint8_t type, uint32_t payloadLength) {
  for (const ReplyRule& rule : kReplies) {
    if (rule.type != type) continue;
    if (rule.lengths[0] == kAny) return ReplyCheck::kAccepted;
    // An upper limit also admits an empty payload: 0 and 128 pass for a flash block, 129 does not.
    if (rule.atMost != 0) return payloadLength <= rule.atMost ? ReplyCheck::kAccepted : ReplyCheck::kBadLength;
    // Zero entries are only filler, so they are skipped; otherwise an empty level reply would
    // match the unused places after its 2.
    for (uint32_t n : rule.lengths)
      if (n != 0 && n == payloadLength) return ReplyCheck::kAccepted;
    return ReplyCheck::kBadLength;
  }
  return ReplyCheck::kUnknownType;
}

// Decodes the bytes kept from the latest status reply on each call; nothing is cached.
UnitStatus ReplySlots::Status() const {
  UnitStatus s;
  s.flags = status[1];
  s.tick = ReadU16(status + 2);
  s.firmware = status[8];
  s.secondVersion = status[9];
  s.imagerNibbles = status[10];
  return s;
}

// Types without a case, the report among them, leave the slots as they were.
void StoreReply(ReplySlots& slots, uint8_t type, const uint8_t* p, uint32_t length) {
  switch (type) {
    case kReplyLevel:
      slots.level = ReadU16(p);
      break;
    case kReplyTrapTime:
      slots.trapTick = ReadU16(p);
      slots.trapSubTick = p[2];
      break;
    case kReplyStatus:
      // Status replies differ in length, so the slot is cleared first. After a 10-byte reply, byte
      // 10 then reads as zero instead of keeping the imager nibbles of an earlier, longer one.
      // Replies beyond kStatusKept are cut to it.
      std::memset(slots.status, 0, sizeof slots.status);
      std::memcpy(slots.status, p, std::min<uint32_t>(length, kStatusKept));
      break;
    case kReplyFlashGeometry:
      // CheckReply admits only 7 and 4 bytes for this type, so the other branch is the 4-byte
      // form.
      if (length == 7) {
        slots.flash.headerPage = ReadU16(p);
        slots.flash.dataStart = ReadU16(p + 2);
        slots.flash.capacity = ReadU16(p + 4);
        slots.flash.pageSize = p[6];
      } else {
        // The short form gives the three 16-bit fields' high bytes only.
        slots.flash.headerPage = static_cast<uint16_t>(p[0] << 8);
        // A byte of 0x1C becomes 0x1C00; the low half is lost in this form, and only the page size
        // arrives whole.
        slots.flash.dataStart = static_cast<uint16_t>(p[1] << 8);
        slots.flash.capacity = static_cast<uint16_t>(p[2] << 8);
        slots.flash.pageSize = p[3];
      }
      break;
    case kReplyFlashBlock:
      std::memcpy(slots.flashBlock, p, length);
      // A block may be shorter than the one before it, and bytes past this length are left over
      // from earlier replies, so readers must go by the length.
      slots.flashBlockLength = static_cast<uint16_t>(length);
      break;
    case kReplyImagerMemory:
      std::memcpy(slots.imagerMemory, p, length);
      slots.imagerMemoryLength = static_cast<uint16_t>(length);
      break;
    case kReplyImagerInfo:
      std::memcpy(slots.imagerInfo, p, kImagerInfoLength);
      break;
    case kReplyEeprom:
      std::memcpy(slots.eeprom, p, kEepromBlock);
      break;
    case kReplyImagerEeprom:
      std::memcpy(slots.imagerEeprom, p, kImagerEepromSize);
      break;
    case kReplyAcousticLevel:
      slots.acousticLevel = p[0];
      break;
    case kReplyChipId:
      // The third byte becomes bits 16 to 23, above the 16-bit value.
      slots.chipId = ReadU16(p) | (static_cast<uint32_t>(p[2]) << 16);
      break;
    case kReplyBootloader:
      slots.bootloaderId = ReadU16(p);
      // The 2-byte form lacks the last byte, so it is derived from the identifier's high byte:
      // 0x8012 gives 0x3f, 0x9012 gives 0x1f.
      if (length == 3)
        slots.bootloaderByte = p[2];
      else
        slots.bootloaderByte = (slots.bootloaderId >> 8) == 0x80 ? 0x3f : 0x1f;
      break;
    default:  // acknowledgements and error replies carry nothing kept
      break;
  }
}

namespace commands {

// The flash command has three forms told apart by payload: empty asks for the geometry, an address
// alone reads a block, and an address followed by a page writes it. Each expects a different reply
// type.
Command FlashGeometryQuery() { return {CommandPacket(kCmdFlash), kReplyFlashGeometry}; }
Command ReadFlashBlock(uint16_t address) { return {CommandPacket(kCmdFlash).U16(address), kReplyFlashBlock}; }
Command WriteFlashPage(uint16_t address, const uint8_t* page, uint32_t pageSize) {
  return {CommandPacket(kCmdFlash).U16(address).Bytes(page, pageSize), kReplyAck};
}
Command ServoPositions(uint32_t head1, uint32_t head2) {
  return {CommandPacket(kCmdServoPositions).U32(head1).U32(head2), kReplyAck};
}
// Both counts go first, then all of head0's words, then head1's. With counts 2 and 1 that is two
// count bytes and three words. An array whose count is 0 is not read.
Command Frames(const uint32_t* head0, uint8_t count0, const uint32_t* head1, uint8_t count1) {
  CommandPacket p(kCmdFrames);
  p.U8(count0).U8(count1);
  for (uint8_t i = 0; i < count0; ++i) p.U32(head0[i]);
  for (uint8_t i = 0; i < count1; ++i) p.U32(head1[i]);
  return {p, kReplyAck};
}
Command ResetAcknowledge() { return {CommandPacket(kCmdResetAcknowledge), kReplyAck}; }
Command Status() { return {CommandPacket(kCmdStatus), kReplyStatus}; }
Command StopMotion(uint8_t headBits) { return {CommandPacket(kCmdStopMotion).U8(headBits), kReplyAck}; }
Command HeadRegister(uint8_t head, uint8_t first, uint8_t second) {
  return {CommandPacket(kCmdHeadRegister).U8(head).U8(first).U8(second), kReplyAck};
}
Command ImagerInfo(uint8_t headMask) { return {CommandPacket(kCmdImagerInfo).U8(headMask).U8(2), kReplyImagerInfo}; }
Command ReadEeprom(uint16_t offset) { return {CommandPacket(kCmdReadEeprom).U16(offset), kReplyEeprom}; }
Command WriteEeprom(uint16_t offset, uint8_t value) {
  return {CommandPacket(kCmdWriteEeprom).U16(offset).U8(value), kReplyAck};
}
Command MotionControl(uint8_t flags, uint8_t switchedOn) {
  return {CommandPacket(kCmdMotionControl).U8(flags).U8(switchedOn), kReplyAck};
}
Command AcousticThreshold(uint8_t threshold) {
  return {CommandPacket(kCmdAcousticThreshold).U8(threshold), kReplyAcousticLevel};
}
Command FlightClockStart() { return {CommandPacket(kCmdFlightClock), kReplyAck}; }
Command UnitMode(uint8_t mode) { return {CommandPacket(kCmdUnitMode).U8(mode), kReplyAck}; }
// The imager select command is told apart by payload length: four bytes here, one to select a
// head, three for programming mode, none to end it. The three zeros must stay, or this would have
// the shape of a head selection, which expects a plain acknowledgement.
Command ImagerChipId(uint8_t head) {
  return {CommandPacket(kCmdImagerSelect).U8(head).U8(0).U8(0).U8(0), kReplyChipId};
}
Command BootloaderIdentification() { return {CommandPacket(kCmdImagerMemory), kReplyBootloader}; }
Command ImagerSelectHead(uint8_t headIndex) { return {CommandPacket(kCmdImagerSelect).U8(headIndex), kReplyAck}; }
Command ImagerProgrammingMode(const uint8_t sequence[3]) {
  return {CommandPacket(kCmdImagerSelect).Bytes(sequence, 3), kReplyAck};
}
Command ImagerEndProgramming() { return {CommandPacket(kCmdImagerSelect), kReplyAck}; }
// The caller chooses the command code, so one builder serves several page-reading commands; the
// reply lands in the imagerMemory slot whichever was sent.
Command ReadProgramPage(uint8_t command, uint16_t address) {
  return {CommandPacket(command).U16(address), kReplyImagerMemory};
}
Command WriteProgramPage(uint8_t command, uint16_t address, const uint8_t* page, uint32_t pageSize) {
  return {CommandPacket(command).U16(address).Bytes(page, pageSize), kReplyAck};
}
Command ReadImagerEeprom(uint8_t headNumber) {
  return {CommandPacket(kCmdReadImagerEeprom).U8(headNumber), kReplyImagerEeprom};
}
// Copies count bytes from data into the packet, so data must hold at least that many.
Command WriteImagerEeprom(uint8_t headNumber, uint8_t address, const uint8_t* data, uint32_t count) {
  return {CommandPacket(kCmdWriteImagerEeprom).U8(headNumber).U8(address).Bytes(data, count), kReplyAck};
}
Command Level() { return {CommandPacket(kCmdLevel), kReplyLevel}; }
Command CloseSession() { return {CommandPacket(kCmdCloseSession), kReplyAck}; }
Command TrapTime() { return {CommandPacket(kCmdTrapTime), kReplyTrapTime}; }

}  // namespace commands

}  // namespace vk::link
