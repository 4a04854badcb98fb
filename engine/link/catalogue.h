// The unit's command and reply catalogue: command codes and their expected replies, the reply
// types with the payload lengths the dispatcher accepts, and the slots replies are kept in.
#pragma once

#include <cstdint>

#include "imager_programming.h"
#include "packets.h"

namespace vk::link {

enum CommandCode : uint8_t {
  kCmdFlash = 0x00,           // geometry, read a block, or write a page
  kCmdServoPositions = 0x01,  // u32 servo word per head
  kCmdFrames = 0x02,
  kCmdResetAcknowledge = 0x03,
  kCmdStatus = 0x04,
  kCmdStopMotion = 0x05,
  kCmdHeadRegister = 0x06,
  kCmdImagerInfo = 0x07,
  kCmdReadEeprom = 0x08,
  kCmdWriteEeprom = 0x09,
  kCmdMotionControl = 0x0a,
  kCmdAcousticThreshold = 0x0b,
  kCmdFlightClock = 0x0c,
  kCmdUnitMode = 0x0d,
  // By payload length: none ends imager programming, 1 selects a head's imager, 2 reads 16 bytes
  // of its memory, 3 opens its programming mode, 4 asks the chip identity, 2 + 16 writes a page.
  kCmdImagerSelect = 0x0e,
  // The controller's boot loader: none identifies it, 2 reads a page, 2 + page size writes one.
  kCmdImagerMemory = 0x0f,
  kCmdReadImagerEeprom = 0x10,
  kCmdWriteImagerEeprom = 0x11,
  kCmdLevel = 0x12,
  kCmdCloseSession = 0x13,
  kCmdTrapTime = 0x15,
};

enum ReplyType : uint8_t {
  kReplyLevel = 0x22,
  kReplyTrapTime = 0x40,
  kReplyStatus = 0x44,
  kReplyAck = 0x55,
  kReplyFlashGeometry = 0x60,
  kReplyFlashBlock = 0x66,
  kReplyImagerInfo = 0x77,
  kReplyEeprom = 0x88,
  kReplyImagerEeprom = 0x99,
  kReplyReport = 0xaa,  // the unsolicited status packet; never completes a command
  kReplyAcousticLevel = 0xbb,
  kReplyChipId = 0xe0,
  kReplyImagerMemory = 0xee,
  kReplyBootloader = 0xf0,
  kReplyNoPower = 0xfe,
  kReplyError = 0xff,
};

enum class ReplyCheck { kAccepted, kBadLength, kUnknownType };
// Whether the dispatcher takes a packet of this type and payload length.
ReplyCheck CheckReply(uint8_t type, uint32_t payloadLength);

constexpr uint32_t kReportLength = 24;
constexpr uint32_t kEepromBlock = 128;
constexpr uint32_t kImagerEepromSize = 16;
constexpr uint32_t kImagerInfoLength = 17;
constexpr uint32_t kStatusKept = 11;

struct FlashGeometry {
  uint16_t headerPage = 0;
  uint16_t dataStart = 0;
  uint16_t capacity = 0;
  uint8_t pageSize = 0;
};

// The status reply's fields that the engine uses.
struct UnitStatus {
  uint8_t flags = 0;  // status byte 1
  uint16_t tick = 0;
  uint8_t firmware = 0;
  uint8_t secondVersion = 0;
  uint8_t imagerNibbles = 0;  // low nibble head 1, high nibble head 2
};

// One slot per reply type, written by the reader thread before it wakes the sender.
struct ReplySlots {
  uint16_t level = 0;
  uint16_t trapTick = 0;
  uint8_t trapSubTick = 0;
  uint8_t status[kStatusKept] = {};
  FlashGeometry flash;
  uint8_t flashBlock[128] = {};
  uint16_t flashBlockLength = 0;
  uint8_t imagerInfo[kImagerInfoLength] = {};
  uint8_t eeprom[kEepromBlock] = {};
  uint8_t imagerEeprom[kImagerEepromSize] = {};
  uint8_t acousticLevel = 0;
  uint32_t chipId = 0;  // u8 high, u16 low
  uint8_t imagerMemory[128] = {};
  uint16_t imagerMemoryLength = 0;
  uint16_t bootloaderId = 0;
  uint8_t bootloaderByte = 0;

  UnitStatus Status() const;
};

// Stores an accepted reply (CheckReply said kAccepted) in its slot.
void StoreReply(ReplySlots& slots, uint8_t type, const uint8_t* payload, uint32_t length);

// A command and the reply that completes it.
struct Command {
  CommandPacket packet;
  uint8_t reply;
};

namespace commands {
Command FlashGeometryQuery();
Command ReadFlashBlock(uint16_t address);
Command WriteFlashPage(uint16_t address, const uint8_t* page, uint32_t pageSize);
Command ServoPositions(uint32_t head1, uint32_t head2);
// A batch of motion frames: those of head 0, then those of head 1 (62 at most).
Command Frames(const uint32_t* head0, uint8_t count0, const uint32_t* head1, uint8_t count1);
Command ResetAcknowledge();
Command Status();
Command StopMotion(uint8_t headBits);
Command HeadRegister(uint8_t head, uint8_t first, uint8_t second);
Command ImagerInfo(uint8_t headMask);
Command ReadEeprom(uint16_t offset);
Command WriteEeprom(uint16_t offset, uint8_t value);
Command MotionControl(uint8_t flags, uint8_t switchedOn);
Command AcousticThreshold(uint8_t threshold);
Command FlightClockStart();
Command UnitMode(uint8_t mode);
Command ImagerChipId(uint8_t head);
Command BootloaderIdentification();
Command ImagerSelectHead(uint8_t headIndex);
Command ImagerProgrammingMode(const uint8_t sequence[3]);
Command ImagerEndProgramming();
// A page of program memory: the controller's (0x0f, boot loader) or the selected imager's (0x0e).
Command ReadProgramPage(uint8_t command, uint16_t address);
Command WriteProgramPage(uint8_t command, uint16_t address, const uint8_t* page, uint32_t pageSize);
Command ReadImagerEeprom(uint8_t headNumber);
Command WriteImagerEeprom(uint8_t headNumber, uint8_t address, const uint8_t* data, uint32_t count);
Command Level();
Command CloseSession();
Command TrapTime();
}  // namespace commands

}  // namespace vk::link
