// Packet framing and the command catalogue: the bytes each command puts on the wire, the reply
// each waits for, which replies the dispatcher takes, and how replies fill their slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue.h"
#include "packets.h"

namespace vk::link {
namespace {

using Bytes = std::vector<uint8_t>;

// The whole packet as sent, including the length byte in front and the command number after it.
Bytes Wire(const Command& c) { return Bytes(c.packet.data(), c.packet.data() + c.packet.length()); }

TEST(Packets, LengthByteAnnouncesTheWholePacket) {
  struct Case {
    uint8_t byte;
    uint32_t length;
  };
  // The length counts the length byte itself and the type, so 1 cannot occur and maps to 0,
  // meaning no packet. 256 does not fit in a byte and travels as 0.
  const Case cases[] = {{0, 256}, {1, 0}, {2, 2}, {3, 3}, {130, 130}, {255, 255}};
  for (const Case& c : cases) EXPECT_EQ(PacketLengthFromByte(c.byte), c.length) << int(c.byte);
  EXPECT_EQ(PacketLengthByte(256), 0);
  EXPECT_EQ(PacketLengthByte(130), 130);
}

TEST(Packets, EveryCommandOfTheCatalogueOnTheWire) {
  const uint8_t page[4] = {0xde, 0xad, 0xbe, 0xef};
  const uint8_t imager[2] = {0x34, 0x12};
  struct Case {
    const char* name;
    Command command;
    Bytes wire;
    uint8_t reply;
  };
  // Numbers go low byte first, so 0x3140 becomes 40 31, while page and imager data keep their
  // order. The three flash commands share number 0x00, and their packets here differ in length: 2,
  // 4 and 8. Many commands wait for the same plain acknowledgement, 0x55.
  const Case cases[] = {
      {"flash geometry", commands::FlashGeometryQuery(), {2, 0x00}, 0x60},
      {"flash block", commands::ReadFlashBlock(0x3140), {4, 0x00, 0x40, 0x31}, 0x66},
      {"flash page", commands::WriteFlashPage(0x3000, page, 4), {8, 0x00, 0x00, 0x30, 0xde, 0xad, 0xbe, 0xef}, 0x55},
      {"servo positions",
       commands::ServoPositions(0x1B5823F0, 0),
       {10, 0x01, 0xF0, 0x23, 0x58, 0x1B, 0, 0, 0, 0},
       0x55},
      {"reset acknowledge", commands::ResetAcknowledge(), {2, 0x03}, 0x55},
      {"status", commands::Status(), {2, 0x04}, 0x44},
      {"stop motion", commands::StopMotion(0x0f), {3, 0x05, 0x0f}, 0x55},
      {"head register", commands::HeadRegister(1, 0x27, 0x10), {5, 0x06, 1, 0x27, 0x10}, 0x55},
      {"imager information", commands::ImagerInfo(3), {4, 0x07, 3, 2}, 0x77},
      {"read EEPROM", commands::ReadEeprom(384), {4, 0x08, 0x80, 0x01}, 0x88},
      {"write EEPROM", commands::WriteEeprom(511, 0x5a), {5, 0x09, 0xff, 0x01, 0x5a}, 0x55},
      {"motion control", commands::MotionControl(0x80, 0xff), {4, 0x0a, 0x80, 0xff}, 0x55},
      {"acoustic threshold", commands::AcousticThreshold(60), {3, 0x0b, 60}, 0xbb},
      {"flight clock", commands::FlightClockStart(), {2, 0x0c}, 0x55},
      {"unit mode", commands::UnitMode(0x0c), {3, 0x0d, 0x0c}, 0x55},
      {"imager chip id", commands::ImagerChipId(1), {6, 0x0e, 1, 0, 0, 0}, 0xe0},
      {"bootloader identification", commands::BootloaderIdentification(), {2, 0x0f}, 0xf0},
      {"read imager EEPROM", commands::ReadImagerEeprom(2), {3, 0x10, 2}, 0x99},
      {"write imager EEPROM", commands::WriteImagerEeprom(1, 11, imager, 2), {6, 0x11, 1, 11, 0x34, 0x12}, 0x55},
      {"level", commands::Level(), {2, 0x12}, 0x22},
      {"close session", commands::CloseSession(), {2, 0x13}, 0x55},
      {"trap time", commands::TrapTime(), {2, 0x15}, 0x40},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Wire(c.command), c.wire) << c.name;
    EXPECT_EQ(c.command.reply, c.reply) << c.name;
    EXPECT_TRUE(c.command.packet.valid()) << c.name;
  }
}

TEST(Packets, ACommandThatWouldOutgrowAPacketIsMarkedInvalid) {
  // 254 bytes plus the length byte and the command number make exactly 256, the largest packet.
  std::vector<uint8_t> big(254, 7);
  CommandPacket full(0x02);
  full.Bytes(big.data(), big.size());
  EXPECT_TRUE(full.valid());
  EXPECT_EQ(full.length(), 256u);
  EXPECT_EQ(full.data()[0], 0) << "256 is written as 0";
  // One byte too many is dropped but marks the packet for good measure: the length alone would
  // still look like a full packet, so valid() has to be asked.
  full.U8(1);
  EXPECT_FALSE(full.valid());
  EXPECT_EQ(full.length(), 256u) << "nothing beyond the packet was written";
}

TEST(Packets, CollectorCutsPacketsAndRefusesLengthOne) {
  PacketCollector c;
  // A refused length leaves the collector idle, ready for the next Begin.
  EXPECT_FALSE(c.Begin(1));
  EXPECT_FALSE(c.collecting());

  ASSERT_TRUE(c.Begin(0));
  // The length byte was already consumed by Begin, so 255 of the 256 bytes are still to come.
  EXPECT_EQ(c.remaining(), 255u);
  std::vector<uint8_t> body(300, 0x11);
  body[0] = 0x66;
  // Append returns how many bytes it took. The 45 left over belong to whatever follows, so the
  // caller has to go on from that count.
  EXPECT_EQ(c.Append(body.data(), 300), 255u) << "never more than the packet holds";
  ASSERT_TRUE(c.complete());
  EXPECT_EQ(c.type(), 0x66);
  // The type takes one of the 255 bytes, which leaves 254 of payload.
  EXPECT_EQ(c.payloadLength(), 254u);

  // The same collector starts over after a complete packet. Length 4 leaves three bytes, which
  // arrive here in two pieces: the type with the first payload byte, then the second. Low byte
  // first, 10 27 reads as 0x2710.
  ASSERT_TRUE(c.Begin(4));
  const uint8_t part1[] = {0x22, 0x10};
  const uint8_t part2[] = {0x27};
  c.Append(part1, 2);
  EXPECT_FALSE(c.complete());
  EXPECT_EQ(c.remaining(), 1u);
  c.Append(part2, 1);
  ASSERT_TRUE(c.complete());
  EXPECT_EQ(ReadU16(c.payload()), 0x2710);
}

TEST(Catalogue, RepliesAreTakenOnlyWithTheirListedLengths) {
  struct Case {
    uint8_t type;
    std::vector<uint32_t> accepted;
    std::vector<uint32_t> refused;
  };
  // Lengths are of the payload alone, without length byte and type. Some replies have one exact
  // length, others a choice such as 4 or 7 for 0x60, and 0x44 takes 10 up to 120.
  const Case cases[] = {
      {0x22, {2}, {0, 1, 3}},  {0x40, {3}, {2, 4}},       {0x44, {10, 11, 12, 120}, {9, 13, 119, 121}},
      {0x55, {0, 1, 254}, {}}, {0x60, {4, 7}, {5, 6, 8}}, {0x66, {0, 64, 128}, {129, 254}},
      {0x77, {17}, {16, 18}},  {0x88, {128}, {127, 129}}, {0x99, {16}, {15, 17}},
      {0xaa, {24}, {23, 25}},  {0xbb, {1}, {0, 2}},       {0xe0, {3}, {2, 4}},
      {0xee, {0, 128}, {129}}, {0xf0, {2, 3}, {1, 4}},    {0xfe, {0, 9}, {}},
      {0xff, {0, 200}, {}},
  };
  for (const Case& c : cases) {
    for (uint32_t n : c.accepted) EXPECT_EQ(CheckReply(c.type, n), ReplyCheck::kAccepted) << int(c.type) << " " << n;
    for (uint32_t n : c.refused) EXPECT_EQ(CheckReply(c.type, n), ReplyCheck::kBadLength) << int(c.type) << " " << n;
  }
  // Length 2 suits several known types, so the refusal here is due to the type, and it is told
  // apart from a bad length.
  for (uint8_t unknown : {0x00, 0x04, 0x21, 0x45, 0x84, 0xab, 0xfd})
    EXPECT_EQ(CheckReply(unknown, 2), ReplyCheck::kUnknownType) << int(unknown);
}

TEST(Catalogue, StatusSlotKeepsElevenBytesAndZeroNibblesForTheShortForm) {
  ReplySlots slots;
  // Twelve bytes, one more than the slot keeps, so the final 0x77 is dropped. Flags are at index
  // 1, the tick at 2 and 3 low byte first, the versions at 8 and 9, and the nibbles at 10.
  const uint8_t longer[12] = {9, 0xcc, 0x34, 0x12, 1, 2, 3, 4, 45, 31, 0x21, 0x77};
  StoreReply(slots, 0x44, longer, 12);
  UnitStatus s = slots.Status();
  EXPECT_EQ(s.flags, 0xcc);
  EXPECT_EQ(s.tick, 0x1234);
  EXPECT_EQ(s.firmware, 45);
  EXPECT_EQ(s.secondVersion, 31);
  EXPECT_EQ(s.imagerNibbles, 0x21);
  const uint8_t shorter[10] = {0, 0x04, 0, 0, 0, 0, 0, 0, 26, 20};
  // Stored over the longer reply on purpose: the nibbles must be set to 0, not left at 0x21 from
  // before.
  StoreReply(slots, 0x44, shorter, 10);
  EXPECT_EQ(slots.Status().imagerNibbles, 0) << "the short form has no imager nibbles";
  EXPECT_EQ(slots.Status().firmware, 26);
}

TEST(Catalogue, FlashGeometryLongAndShortForms) {
  ReplySlots slots;
  // The long form has three 16-bit values, low byte first, then the page size: 40 30 is 0x3040.
  const uint8_t longer[7] = {0x00, 0x30, 0x40, 0x30, 0x00, 0x10, 64};
  StoreReply(slots, 0x60, longer, 7);
  EXPECT_EQ(slots.flash.headerPage, 0x3000);
  EXPECT_EQ(slots.flash.dataStart, 0x3040);
  EXPECT_EQ(slots.flash.capacity, 0x1000);
  EXPECT_EQ(slots.flash.pageSize, 64);
  // The short form carries only the high byte of each value, so 0x71 stands for 0x7100 and 0x08
  // for 0x0800. The page size is sent whole in both forms.
  const uint8_t shorter[4] = {0x70, 0x71, 0x08, 128};
  StoreReply(slots, 0x60, shorter, 4);
  EXPECT_EQ(slots.flash.headerPage, 0x7000);
  EXPECT_EQ(slots.flash.dataStart, 0x7100);
  EXPECT_EQ(slots.flash.capacity, 0x0800);
  EXPECT_EQ(slots.flash.pageSize, 128);
}

TEST(Catalogue, BootloaderIdentificationAndChipIdSlots) {
  struct Case {
    Bytes payload;
    uint16_t id;
    uint8_t byte;
  };
  // The first two bytes form the id: 45 is 0x2D, so 45 and 0x80 give 0x802D. Without a third byte
  // its value depends on the id, 0x3f for 0x802D and 0x1f for 0x812D.
  const Case cases[] = {
      {{45, 0x80, 0x12}, 0x802D, 0x12},
      {{45, 0x80}, 0x802D, 0x3f},
      {{45, 0x81}, 0x812D, 0x1f},
  };
  for (const Case& c : cases) {
    // Fresh slots for each case, so a byte filled in by default cannot be one left from the case
    // before.
    ReplySlots slots;
    StoreReply(slots, 0xf0, c.payload.data(), static_cast<uint32_t>(c.payload.size()));
    EXPECT_EQ(slots.bootloaderId, c.id);
    EXPECT_EQ(slots.bootloaderByte, c.byte);
  }
  ReplySlots slots;
  const uint8_t chip[3] = {0x1E, 0x91, 0x0A};
  StoreReply(slots, 0xe0, chip, 3);
  // Three bytes, low byte first: 1E 91 0A becomes 0x0A911E.
  EXPECT_EQ(slots.chipId, 0xA911Eu);
}

}  // namespace
}  // namespace vk::link
