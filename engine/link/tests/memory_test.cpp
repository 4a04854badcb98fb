// The unit's memories through the link: EEPROM writes with verification and progress, the rights
// of each unit generation, the user area, the flash file with its checksum, and imager EEPROMs.
#include <cstring>
#include <string>
#include <vector>

#include "imagers.h"
#include "model_link.h"
#include "unit_memory.h"

namespace vk::link::testing {
namespace {

using Lines = std::vector<std::string>;

// One call of the progress callback. operator== compares the four fields, so a whole run of calls
// can be checked with one EXPECT_EQ on vectors.
struct Progress {
  int32_t user, step, total, done;
  bool operator==(const Progress& o) const {
    return user == o.user && step == o.step && total == o.total && done == o.done;
  }
};
// File-level state, because the callback is a plain function that cannot reach the fixture. It
// outlives a test, so the MemoryTest constructor resets it.
std::vector<Progress> g_progress;
// Counts of done start at 0, so -1 matches no call and nothing is cancelled. Only done is
// compared: a later pass that reaches the same count would be answered non-zero too.
int32_t g_cancelAt = -1;  // answer non-zero when done reaches this
int32_t g_cancelWith = 1;

// The call is recorded before the answer is chosen, so the cancelling call is in the list as well:
// cancelling at 2 leaves three entries, done 0, 1 and 2.
int32_t VKAPI OnProgress(int32_t user, int32_t step, int32_t total, int32_t done) {
  g_progress.push_back({user, step, total, done});
  return done == g_cancelAt ? g_cancelWith : 0;
}

class MemoryTest : public LinkFixture {
 protected:
  MemoryTest() {
    g_progress.clear();
    g_cancelAt = -1;
    g_cancelWith = 1;
  }
  // Opens a unit of the older protocol (all memory rights) or the newer one (none).
  void OpenUnit(bool older) {
    if (older) Do("set firmware 35");
    ASSERT_EQ(Open(), 0);
    Do("log clear");
  }
  // Direct access to the emulated unit's memory, past the link: tests use it to see what really
  // arrived and to plant contents.
  simunit::UnitStore& store() { return bridge.store(); }
};

TEST_F(MemoryTest, EepromWriteIsCutAt510VerifiedAndClosedWithByte511) {
  OpenUnit(true);
  std::vector<uint8_t> data(20);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0xA0 + i);
  // Offset 500 plus 20 bytes would run to 519. The write stops at 510, so 11 bytes go out, 0xA0 to
  // 0xAA, and the call still returns 0.
  ASSERT_EQ(SimWriteEeprom(link, 500, 20, data.data(), &OnProgress, 77), 0);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(store().eeprom[500 + i], 0xA0 + i) << i;
  EXPECT_EQ(store().eeprom[511], 0xAA) << "byte 511 takes the last data byte written";

  Lines log = Received();
  // Eleven single-byte writes, four reads of 128 bytes for the 512-byte EEPROM, and one closing
  // write.
  ASSERT_EQ(log.size(), 11u + 4u + 1u);
  // A log line holds the command number, the offset with its low byte first, and the value: 500 is
  // 0x01F4, hence f4 01.
  EXPECT_EQ(log[0], "09 f4 01 a0");
  EXPECT_EQ(log[10], "09 fe 01 aa");
  EXPECT_EQ(log[11], "08 00 00") << "the whole EEPROM is read back";
  // Byte 511 goes out only after the read-back. Its place at the end is what lets it mark a
  // finished write, so the order matters.
  EXPECT_EQ(log[15], "09 ff 01 aa");
  // Done runs from 0 to 11 inclusive, which makes 12 calls for 11 bytes. The total is the
  // shortened count, not the 20 asked for, and byte 511 is not counted.
  ASSERT_EQ(g_progress.size(), 12u);
  EXPECT_EQ(g_progress.front(), (Progress{77, 0, 11, 0}));
  EXPECT_EQ(g_progress.back(), (Progress{77, 0, 11, 11}));
}

TEST_F(MemoryTest, EepromWriteRangesAndRights) {
  struct Case {
    bool older;
    uint16_t offset, count;
    uint16_t expected;
  };
  // Older units shorten a write that runs too far: 511 with count 4 has nothing left before byte
  // 511 and succeeds. Newer units refuse instead: 6 plus 4 ends at 10, past the 8 bytes allowed,
  // while 0 plus 8 just fits.
  const Case cases[] = {
      {true, 512, 1, kInvalidEEPROMOffset},
      {true, 511, 4, 0},  // nothing left to write
      {true, 8, 1, 0},
      {false, 8, 1, kInvalidEEPROMOffset},  // newer units: bytes 0-7 only
      {false, 6, 4, kInvalidEEPROMOffset},
      {false, 0, 8, 0},
  };
  const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (const Case& c : cases) {
    // OpenUnit sets the firmware only for older units, so the newer cases rely on this reset to
    // undo the setting of the cases before them.
    Do("reset");
    OpenUnit(c.older);
    EXPECT_EQ(SimWriteEeprom(link, c.offset, c.count, data, nullptr, 0), c.expected)
        << c.older << " " << c.offset << " " << c.count;
    link.Close();
  }
}

TEST_F(MemoryTest, NewerUnitsReadOnlyTheServoBytes) {
  for (int i = 0; i < 512; ++i) store().eeprom[i] = static_cast<uint8_t>(i);
  OpenUnit(false);
  uint8_t buffer[512];
  // The filler differs from the expected zeros, so the check on bytes 8 to 511 proves that the
  // read clears what it may not fetch.
  std::memset(buffer, 0xEE, sizeof buffer);
  ASSERT_EQ(SimReadEeprom(link, buffer), 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(buffer[i], i);
  for (int i = 8; i < 512; ++i) ASSERT_EQ(buffer[i], 0) << i;
  // A newer unit gets the command number with bit 0x80 set, 0x88 here, where the older unit's log
  // shows 0x08.
  EXPECT_EQ(Received(), Lines{"88 00 00"}) << "the first block only";
  link.Close();
  Do("set firmware 35");
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(SimReadEeprom(link, buffer), 0);
  // The first read left 0 at this index, so 300 & 0xff, which is 44, can only come from the second
  // read.
  EXPECT_EQ(buffer[300], 300 & 0xff) << "older units: everything";
}

TEST_F(MemoryTest, CancelledOrUnverifiedWritesLeaveTheInvalidMark) {
  OpenUnit(false);
  const uint8_t data[4] = {9, 9, 9, 9};
  // The callback is asked before each byte: done 0 and 1 let two bytes go, and done 2 stops the
  // third. The callback answers 1, but the caller gets kInterruptedByClient.
  g_cancelAt = 2;
  EXPECT_EQ(SimWriteEeprom(link, 0, 4, data, &OnProgress, 0), kInterruptedByClient);
  EXPECT_EQ(g_progress.size(), 3u);
  EXPECT_EQ(Received().size(), 2u) << "two bytes went out before the cancel";
  // The interrupted write left a mark in the link, and both writing and reading are refused while
  // it stands.
  EXPECT_EQ(SimWriteEeprom(link, 0, 4, data, nullptr, 0), kEEPROMOrImagerEEPROMIsCorrupt);
  uint8_t buffer[512];
  EXPECT_EQ(SimReadEeprom(link, buffer), kEEPROMOrImagerEEPROMIsCorrupt);

  // A status reply says what the unit itself thinks, and the write can go again.
  uint16_t status = 0;
  ASSERT_EQ(SimStatus(link, &status), 0);
  EXPECT_EQ(status & 2, 2) << "the unit too waits for byte 511";
  // The unit still reports its EEPROM as unfinished, so the test drops the link's mark by hand.
  // Otherwise the next write would be refused before the verification it is meant to reach.
  link.MarkStatus(kStatusEepromInvalid, false);
  Do("fault stuck 1");
  EXPECT_EQ(SimWriteEeprom(link, 0, 4, data, nullptr, 0), kEEPROMDidNotVerify);
  // A failed verification sets the same mark again, which is why it has to be dropped once more
  // before the last part.
  EXPECT_EQ(link.StatusFlags() & kStatusEepromInvalid, kStatusEepromInvalid);

  // A step code of 256 or more hands back the callback's own answer.
  link.MarkStatus(kStatusEepromInvalid, false);
  Do("fault stuck 0");
  link.progressStep = 300;
  // Cancels at the very first call. With the step at 300 the result is 1234 itself, not
  // kInterruptedByClient as above.
  g_cancelAt = 0;
  g_cancelWith = 1234;
  EXPECT_EQ(SimWriteEeprom(link, 0, 4, data, &OnProgress, 0), 1234);
}

TEST_F(MemoryTest, UserAreaOfBothGenerations) {
  struct Case {
    bool older;
    uint16_t capacity;
    uint16_t at;
  };
  // Both areas end just below byte 511, which closes a write: 8 + 503 = 511 and 143 + 368 = 511. A
  // change to a start or a capacity must keep that sum.
  const Case cases[] = {{true, 503, 8}, {false, 368, 143}};
  for (const Case& c : cases) {
    Do("reset");
    OpenUnit(c.older);
    // One byte more than the area holds, to show that a write that is too long is refused rather
    // than shortened.
    std::vector<uint8_t> data(c.capacity + 1, 0x5C);
    EXPECT_EQ(SimWriteEepromEx(link, data.data(), c.capacity + 1, nullptr, 0), kEEPROMDataLengthIsInvalid);
    const uint8_t text[5] = {'h', 'e', 'l', 'l', 'o'};
    ASSERT_EQ(SimWriteEepromEx(link, text, 5, nullptr, 0), 0) << c.older;
    EXPECT_EQ(std::memcmp(store().eeprom + c.at, text, 5), 0);
    uint8_t back[512] = {};
    // The length goes both ways: on entry it is the room in the buffer, here 3 bytes, and on
    // return the length of the stored data, which may be larger.
    uint16_t length = 3, capacity = 0;
    ASSERT_EQ(SimReadEepromEx(link, back, &length, &capacity), 0);
    EXPECT_EQ(capacity, c.capacity);
    // Only newer units store a length, in bytes 141 and 142. For an older unit the full capacity
    // is reported, although 5 bytes were written.
    EXPECT_EQ(length, c.older ? 503 : 5) << "the stored length";
    // The explicit size 4 keeps the zero byte in the expected string. Since the buffer began as
    // zeros, that fourth byte shows the copy stopped after 3.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 4), std::string("hel\0", 4)) << "no more than asked";
    if (!c.older) {
      EXPECT_EQ(store().eeprom[141], 5);
      EXPECT_EQ(store().eeprom[142], 0);
      // The length is stored low byte first, so 5 and 2 give 2 * 256 + 5 = 517, above the capacity
      // of 368.
      store().eeprom[142] = 2;  // 517 bytes: more than the area holds
      link.Close();
      ASSERT_EQ(Open(), 0);
      EXPECT_EQ(SimReadEepromEx(link, back, &length, &capacity), kEEPROMOrImagerEEPROMIsCorrupt);
    }
    link.Close();
  }
}

TEST_F(MemoryTest, FlashFileRoundTripsWithProgress) {
  struct Case {
    const char* geometry;
    uint16_t length;
    uint32_t pages;
  };
  // Pages are the length divided by the page size, rounded up: 200 / 64 gives 4 and 300 / 128
  // gives 3. An empty file has none.
  const Case cases[] = {
      {"set page-size 64", 200, 4},
      {"set flash-short 1", 300, 3},  // four-byte geometry, 128-byte pages
      {"set page-size 64", 0, 0},
  };
  for (const Case& c : cases) {
    Do("reset");
    Do("set firmware 35");
    Do(c.geometry);
    if (c.geometry == std::string("set flash-short 1")) Do("set page-size 128");
    ASSERT_EQ(Open(), 0);
    std::vector<uint8_t> data(c.length);
    // The step of 7 makes the pattern repeat only after 256 bytes, so neighbouring pages differ
    // and a page written in the wrong neighbour's place shows up.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
    g_progress.clear();
    ASSERT_EQ(SimWriteFlash(link, c.length, data.data(), &OnProgress, 5), 0) << c.geometry;
    // Writing: one call per page; the read-back: one per page and one at the end, step base 1.
    std::vector<Progress> expected;
    expected.reserve(2 * c.pages + 1);
    for (uint32_t p = 0; p < c.pages; ++p) expected.push_back({5, 0, int32_t(c.pages), int32_t(p)});
    // The second condition matters for the empty file: p <= pages holds for 0 <= 0, but no call is
    // expected there. With 4 pages the two loops give 4 + 5 = 9 calls.
    for (uint32_t p = 0; p <= c.pages && c.pages > 0; ++p) expected.push_back({5, 1, int32_t(c.pages), int32_t(p)});
    EXPECT_EQ(g_progress, expected) << c.geometry;

    std::vector<uint8_t> back(8192, 0xEE);
    uint16_t length = 0, capacity = 0;
    g_progress.clear();
    ASSERT_EQ(SimReadFlash(link, &length, &capacity, back.data(), &OnProgress, 6), 0);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(capacity, 4096);
    EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + c.length), data);
    EXPECT_EQ(back[c.length], 0xEE) << "nothing written past the data";
    if (c.pages > 0) {
      EXPECT_EQ(g_progress.front().step, 2) << "reads report step base 2";
    }
    uint16_t status = 0;
    ASSERT_EQ(SimStatus(link, &status), 0);
    EXPECT_EQ(status & 4, 0) << "the unit finds its flash file whole";
    link.Close();
  }
}

TEST_F(MemoryTest, CorruptFlashFileStaysCorruptUntilWrittenAgain) {
  OpenUnit(true);
  const uint8_t data[100] = {1, 2, 3};
  ASSERT_EQ(SimWriteFlash(link, 100, data, nullptr, 0), 0);
  // Flipping a bit guarantees a changed byte, and doing it in the store leaves the checksum as it
  // was. The first read finds the mismatch by fetching the file; the second answers from the mark
  // without sending a command.
  store().flash[0x100 + 50] ^= 0x40;  // a data byte changes behind the checksum
  uint8_t back[8192];
  uint16_t length = 0, capacity = 0;
  EXPECT_EQ(SimReadFlash(link, &length, &capacity, back, nullptr, 0), kFlashFileContentsAreCorrupt);
  Do("log clear");
  EXPECT_EQ(SimReadFlash(link, &length, &capacity, back, nullptr, 0), kFlashFileContentsAreCorrupt);
  EXPECT_EQ(Received(), Lines{}) << "the mark answers at once";
  // A successful write lifts the mark, so the next read goes to the unit again.
  ASSERT_EQ(SimWriteFlash(link, 100, data, nullptr, 0), 0);
  EXPECT_EQ(SimReadFlash(link, &length, &capacity, back, nullptr, 0), 0);
}

TEST_F(MemoryTest, FlashFileRefusals) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    uint16_t length;
    uint16_t write, read;
  };
  // A newer unit reports a capacity of 0, so 10 bytes are too long while an empty write passes,
  // and reading succeeds with length 0. The last case is one byte over its capacity of 64.
  const Case cases[] = {
      {"newer unit without the right", {}, 10, kFlashFileDataLengthIsInvalid, 0},
      {"newer unit, empty write", {}, 0, 0, 0},
      {"firmware without flash functions",
       {"set firmware 35", "set second 30"},
       10,
       kFlashFileFunctionsAreNotSuppported,
       kFlashFileFunctionsAreNotSuppported},
      {"page size 32",
       {"set firmware 35", "set page-size 32"},
       10,
       kProcessorPageSizeIsUnsupported,
       kProcessorPageSizeIsUnsupported},
      {"longer than the capacity", {"set firmware 35", "set flash-capacity 64"}, 65, kFlashFileDataLengthIsInvalid, 0},
  };
  for (const Case& c : cases) {
    Do("reset");
    for (const std::string& s : c.settings) Do(s);
    ASSERT_EQ(Open(), 0) << c.name;
    // The extra element keeps data() pointing at real storage when the length is 0.
    std::vector<uint8_t> data(c.length + 1, 1);
    g_cancelAt = -1;
    EXPECT_EQ(SimWriteFlash(link, c.length, data.data(), nullptr, 0), c.write) << c.name;
    uint8_t back[8192];
    // Both start at 9, so the zeros expected below must have been written by the read.
    uint16_t length = 9, capacity = 9;
    EXPECT_EQ(SimReadFlash(link, &length, &capacity, back, nullptr, 0), c.read) << c.name;
    if (c.read == 0 && c.settings.empty()) {
      EXPECT_EQ(length, 0) << c.name;
      EXPECT_EQ(capacity, 0) << c.name;
    }
    // Of these cases only the missing flash functions make the info call fail; a page size of 32
    // stops reading and writing but not this. The size check comes first because some cases have
    // no settings to index.
    EXPECT_EQ(SimFlashInfo(link, &length, &capacity),
              c.settings.size() == 2 && c.settings[1] == "set second 30" ? kFlashFileFunctionsAreNotSuppported : 0);
    link.Close();
  }
}

TEST_F(MemoryTest, CancellingAFlashWrite) {
  OpenUnit(true);
  const uint8_t data[200] = {};
  g_cancelAt = 2;
  EXPECT_EQ(SimWriteFlash(link, 200, data, &OnProgress, 0), kInterruptedByClient);
  // Three calls place the cancel in the writing pass. A cancel in the read-back would have come
  // after the writing calls and left more entries.
  EXPECT_EQ(g_progress.size(), 3u);
}

TEST_F(MemoryTest, ImagerEepromWritesCarryOrFollowWithByte15) {
  OpenUnit(false);
  struct Case {
    uint8_t address, length;
    Lines expected;
  };
  uint8_t data[15];
  for (int i = 0; i < 15; ++i) data[i] = static_cast<uint8_t>(0x10 + i);
  // Byte 15 closes an imager write with 0. It rides along when the data ends at byte 14, follows
  // as its own command when the data ends earlier, and is left out when the data covers it, as in
  // 14 plus 2. Head 0 goes out as 01.
  const Case cases[] = {
      {0, 15, {"91 01 00 10 11 12 13 14 15 16 17 18 19 1a 1b 1c 1d 1e 00"}},
      {11, 2, {"91 01 0b 10 11", "91 01 0f 00"}},
      {14, 2, {"91 01 0e 10 11"}},
  };
  for (const Case& c : cases) {
    Do("log clear");
    ASSERT_EQ(WriteImagerEeprom(link, 0, c.address, data, c.length, 0), 0);
    EXPECT_EQ(Received(), c.expected) << int(c.address);
  }
  EXPECT_EQ(store().imagerEeprom[0][11], 0x10);
  EXPECT_EQ(WriteImagerEeprom(link, 0, 15, data, 2, 0), kInvalidEEPROMOffset) << "past byte 15";
}

TEST_F(MemoryTest, ImagerEepromErrorRepliesAreRetriedWithAWarning) {
  OpenUnit(false);
  const uint8_t data[2] = {1, 2};
  // 17 is 0x11, the command that writes imager EEPROM, and 2 is the number of error replies. Each
  // one brings a warning and another try, so the write still succeeds.
  Do("fault error 17 2");
  EXPECT_EQ(WriteImagerEeprom(link, 1, 11, data, 2, 0), 0);
  EXPECT_EQ(platform.warnings.size(), 2u);
  EXPECT_EQ(platform.warnings[0],
            "VKGraph: Error writing to imager EEPROM.  The operation will be retried.\n\nPlease report any occurrence "
            "of this error.");
  platform.warnings.clear();
  // Three errors are warned about and retried; the fourth ends the write without a further warning
  // and leaves this imager marked, so a plain read is refused.
  Do("fault error 17 4");
  EXPECT_EQ(WriteImagerEeprom(link, 1, 11, data, 2, 0), kErrorResponseFromSimulator);
  EXPECT_EQ(platform.warnings.size(), 3u);
  EXPECT_EQ(ReadImagerEeprom(link, 1, nullptr, 0), kEEPROMOrImagerEEPROMIsCorrupt);
  EXPECT_EQ(ReadImagerEeprom(link, 1, nullptr, kImagerEepromIgnoreInvalid), 0);
}

TEST_F(MemoryTest, ServoOffsetsAndTypesOfANewerUnit) {
  OpenUnit(false);
  const int16_t offsets[4] = {-12, 34, 56, -78};
  ASSERT_EQ(SimWriteServoOffsets(link, offsets), 0);
  int16_t stored[4];
  std::memcpy(stored, store().eeprom, 8);
  EXPECT_EQ(std::vector<int16_t>(stored, stored + 4), std::vector<int16_t>(offsets, offsets + 4));
  // The four offsets go to unit bytes 0 to 7. The second and fourth are also copied to bytes 11
  // and 12 of their head's imager EEPROM, low byte first.
  EXPECT_EQ(store().imagerEeprom[0][11] | (store().imagerEeprom[0][12] << 8), 34) << "head 1 tilt";
  // The cast restores the sign: the two bytes of -78 combine to 65458 as an int.
  EXPECT_EQ(static_cast<int16_t>(store().imagerEeprom[1][11] | (store().imagerEeprom[1][12] << 8)), -78);
  int16_t read[4] = {};
  ASSERT_EQ(SimReadServoOffsets(link, read), 0);
  EXPECT_EQ(std::vector<int16_t>(read, read + 4), std::vector<int16_t>(offsets, offsets + 4));
  EXPECT_TRUE(engine.servo.offsetsKnown);

  const uint8_t types[4] = {1, 1, 0, 1};
  ASSERT_EQ(SimWriteServoTypes(link, types), 0);
  // The first type shows in unit byte 8, while the second and fourth go to byte 4 of the two
  // imager EEPROMs.
  EXPECT_EQ(store().eeprom[8], 0x01);
  EXPECT_EQ(store().imagerEeprom[0][4], 1);
  EXPECT_EQ(store().imagerEeprom[1][4], 1);
  EXPECT_EQ(engine.env.simulator.heads[0].servoType[0], 0) << "the unit keeps them now";
  uint8_t back[4] = {};
  ASSERT_EQ(SimReadServoTypes(link, back), 0);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 4), std::vector<uint8_t>(types, types + 4));
  Do("set power 0");
  uint16_t status = 0;
  // The status is asked for after the power goes off and before the two calls that must be refused
  // for it.
  SimStatus(link, &status);
  EXPECT_EQ(SimWriteServoTypes(link, types), kSimulatorExternalPowerIsSwitchedOff);
  EXPECT_EQ(SimReadServoOffsets(link, read), kSimulatorExternalPowerIsSwitchedOff);
}

TEST_F(MemoryTest, OlderUnitsKeepServoTypesInTheLibraryAndTurnReversedOffsets) {
  OpenUnit(true);
  const uint8_t types[4] = {1, 0, 0, 1};
  ASSERT_EQ(SimWriteServoTypes(link, types), 0);
  // The four types are ordered by head, then axis: entry 0 is head 0, axis 0, and entry 3 is head
  // 1, axis 1.
  EXPECT_EQ(engine.env.simulator.heads[0].servoType[0], 1);
  EXPECT_EQ(engine.env.simulator.heads[1].servoType[1], 1);
  EXPECT_EQ(Received(), Lines{}) << "nothing goes to an older unit";
  const int16_t offsets[4] = {10, 20, 30, 40};
  ASSERT_EQ(SimWriteServoOffsets(link, offsets), 0);
  int16_t stored[4];
  std::memcpy(stored, store().eeprom, 8);
  // Offsets of servos with type 1 are stored with their sign turned, so 10 and 40 become -10 and
  // -40. Reading turns them back, and the caller sees the values it wrote.
  EXPECT_EQ(std::vector<int16_t>(stored, stored + 4), (std::vector<int16_t>{-10, 20, 30, -40}));
  int16_t read[4] = {};
  ASSERT_EQ(SimReadServoOffsets(link, read), 0);
  EXPECT_EQ(std::vector<int16_t>(read, read + 4), std::vector<int16_t>(offsets, offsets + 4));
  EXPECT_EQ(SimWriteServoOffsets(link, nullptr), 0) << "the kept offsets";
}

}  // namespace
}  // namespace vk::link::testing
