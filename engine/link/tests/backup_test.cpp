// Backups of the unit's memories: the cipher against its published validation data, the file's
// layout, saves of the emulated unit, a full restore onto a wiped unit, and files refused before
// anything reaches the unit.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "backup.h"
#include "common/crc32.h"
#include "firmware_images.h"
#include "model_link.h"
#include "common/three_way.h"

namespace vk::link::testing {
namespace {

using Lines = std::vector<std::string>;

// Generators `a` and `b` share a seed and `c` has the next one up. Two draws in a row from `a`
// must differ, the first draw from `b` must repeat the first from `a`, and a seed changed by one
// must already give other bytes.
TEST(RandomBytesTest, ACounterGivesNewBytesEachTimeAndTheSameSeedTheSame) {
  RandomBytes a(0x12345678), b(0x12345678), c(0x12345679);
  uint8_t first[12], second[12], again[12], other[12];
  a.Generate(first, 12);
  a.Generate(second, 12);
  b.Generate(again, 12);
  c.Generate(other, 12);
  EXPECT_NE(std::memcmp(first, second, 12), 0);
  EXPECT_EQ(std::memcmp(first, again, 12), 0);
  EXPECT_NE(std::memcmp(first, other, 12), 0);
}

// A backup is checked from both ends here: the .VKM file on disk, read back with Read and
// deciphered with Opened, and the emulated unit's memories, reached through bridge.store(). The
// log of commands the unit received shows whether a restore tried to write.
class BackupTest : public LinkFixture {
 protected:
  BackupTest() {
    platform.timeStampCounter = 0xC0FFEE;
    // The fixture's own address is part of the folder name, so two fixtures alive at once in one
    // process do not share files.
    dir_ = std::filesystem::temp_directory_path() / ("vkbackup_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(dir_);
    // The name has no extension. The save adds ".VKM" itself, which is why the tests read name_ +
    // ".VKM".
    name_ = (dir_ / "unit").string();
  }

 public:
  ~BackupTest() override {
    // The overload that takes an error code does not throw for a folder that cannot be removed; an
    // exception leaving a destructor would end the whole test program.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // Memories that differ from a fresh unit's everywhere; the imagers' programs carry the stamp of
  // firmware 45 so that the unit still has working imagers.
  void FillMemories() {
    simunit::UnitStore& s = bridge.store();
    for (size_t i = 0; i < s.program.size(); ++i) s.program[i] = static_cast<uint8_t>(i * 3 + 1);
    for (size_t i = 0; i < sizeof s.eeprom; ++i) s.eeprom[i] = static_cast<uint8_t>(i ^ 0x5A);
    // The pattern alone would give 0xA4 at 510 and 0xA5 at 511. With both at 0xA4 the memory is
    // one the unit can reproduce, so the full restore can compare all 512 bytes.
    s.eeprom[511] = s.eeprom[510];  // the unit's last byte repeats the one before it once written whole
    for (int h = 0; h < 2; ++h) {
      const std::vector<uint8_t> code = ImagerCode(static_cast<uint8_t>(2 + h), 45, 1000, 2048);
      // std::copy writes into storage that is already there, so imagerProgram[h] must hold at
      // least the 2048 bytes asked for.
      std::copy(code.begin(), code.end(), s.imagerProgram[h].begin());
      // The first imager gets 0x40 to 0x4F and the second 0x50 to 0x5F, so a mix-up of the two
      // shows in a compare.
      for (size_t i = 0; i < 16; ++i) s.imagerEeprom[h][i] = static_cast<uint8_t>(0x40 + 16 * h + i);
    }
  }
  // In the flags, bit n selects section type n: 0x02 is type 1, the EEPROM, and 0x3F is types 0 to
  // 5. The request holds a bare pointer into name_, so it must not outlive the fixture or a change
  // of that string.
  SimBackupRequest Request(uint16_t flags) {
    SimBackupRequest r{};
    r.size = sizeof r;
    r.path = name_.c_str();
    r.flags = flags;
    return r;
  }
  std::vector<uint8_t> Read(const std::string& path) {
    std::vector<uint8_t> bytes;
    // This is an EXPECT because an ASSERT cannot be used in a function that returns a value. After
    // a failed read the caller goes on with whatever bytes came back.
    EXPECT_EQ(platform.ReadWholeFile(path.c_str(), 1 << 20, &bytes), 0);
    return bytes;
  }
  void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    // A failing ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(platform.WriteWholeFile(path.c_str(), bytes.data(), bytes.size()), 0);
  }
  // The file deciphered with the built-in key, and its sections.
  std::vector<uint8_t> Opened(std::vector<uint8_t> file) {
    uint32_t key[3];
    BackupKey(link, key);
    // The file came in by value and is deciphered in place, so the caller's copy stays ciphered
    // and can be compared or altered afterwards.
    EXPECT_EQ(OpenBackup(key, &file), 0);
    return file;
  }
  // Some command types count as writes whatever they carry, others only above a certain length,
  // since their shorter forms do not alter the unit. An "8e" counts with exactly 18 payload bytes.
  static bool WritesSomething(const Lines& log) {
    for (const std::string& l : log) {
      // A log line is two hex digits of type and then a space and two digits for each payload
      // byte. A line of 56 characters thus has (56 - 2) / 3 = 18 payload bytes.
      const size_t payload = (l.size() - 2) / 3;
      const std::string type = l.substr(0, 2);
      if ((type == "8f" && payload > 2) || type == "89" || (type == "8e" && payload == 18) || type == "91" ||
          type == "80" || (type == "0f" && payload > 2))
        return true;
    }
    return false;
  }

  std::filesystem::path dir_;
  std::string name_;
};

TEST_F(BackupTest, ASaveOfTheEepromAloneIs1280Bytes) {
  ASSERT_EQ(Open(), 0);
  SimBackupRequest r = Request(0x02);
  ASSERT_EQ(SimSaveMemory(engine, link, &r, nullptr, 0), 0);
  EXPECT_EQ(r.done, 0x02);
  const std::vector<uint8_t> file = Read(name_ + ".VKM");
  // The first 20 bytes stay in clear. The other 1260 are 105 whole blocks of the cipher's 12
  // bytes, which is what the four bytes of padding are for.
  ASSERT_EQ(file.size(), 1280u) << "728 + 16 + 512 + 16 + 4 padding + 4";
  const std::vector<uint8_t> plain = Opened(file);
  std::vector<BackupSection> sections;
  ASSERT_EQ(WalkBackup(plain.data(), plain.size(), &sections), 0);
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].type, 1);
  EXPECT_EQ(std::memcmp(plain.data() + sections[0].at, bridge.store().eeprom, 512), 0);
  EXPECT_EQ(r.open.firmwareVersion, 45);
  EXPECT_TRUE(link.normalOpen()) << "open again in the mode it had";
}

TEST_F(BackupTest, AFullSaveHoldsEverySectionReadAndTheInitialVectorsDiffer) {
  FillMemories();
  ASSERT_EQ(Open(kOpenReset), 0);
  // For a save, flags of 0 ask for everything, as the 0x3F in `done` shows. A restore treats 0
  // differently: RequestChecks has it ask for no section.
  SimBackupRequest r = Request(0);
  ASSERT_EQ(SimSaveMemory(engine, link, &r, nullptr, 0), 0);
  EXPECT_EQ(r.done, 0x3F);
  const std::vector<uint8_t> first = Read(name_ + ".VKM");
  std::vector<uint8_t> plain = Opened(first);
  std::vector<BackupSection> sections;
  ASSERT_EQ(WalkBackup(plain.data(), plain.size(), &sections), 0);
  std::vector<int> types;
  types.reserve(sections.size());
  for (const BackupSection& s : sections) types.push_back(s.type);
  EXPECT_EQ(types, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // The program section holds 16128 bytes, which may be less than the emulated flash array, so the
  // compare below goes by the section's size.
  EXPECT_EQ(sections[0].size, 63 * 256);
  EXPECT_EQ(std::memcmp(plain.data() + sections[0].at, bridge.store().program.data(), sections[0].size), 0);
  // Sections come in type order with none left out, so index 3 is also type 3, the second imager's
  // program.
  EXPECT_EQ(std::memcmp(plain.data() + sections[3].at, bridge.store().imagerProgram[1].data(), 2048), 0);

  SimBackupRequest again = Request(0x02);
  ASSERT_EQ(SimSaveMemory(engine, link, &again, nullptr, 0), 0);
  // The second save replaces the file under the same name, so the first file had to be read before
  // it. Bytes 6 to 17 hold the initial vector in clear.
  const std::vector<uint8_t> second = Read(name_ + ".VKM");
  EXPECT_NE(std::memcmp(first.data() + 6, second.data() + 6, 12), 0) << "a new initial vector";
}

TEST_F(BackupTest, ASectionThatCannotBeReadHasNoHeader) {
  ASSERT_EQ(Open(), 0);
  Do("fault error 16 1");  // head 1's imager EEPROM
  SimBackupRequest r = Request(0x3E);
  ASSERT_EQ(SimSaveMemory(engine, link, &r, nullptr, 0), 0);
  // One unreadable section does not fail the save. Its bit is missing from `done` instead: 0x3E
  // without 0x10, the bit of type 4, is 0x2E.
  EXPECT_EQ(r.done, 0x2E);
  const std::vector<uint8_t> plain = Opened(Read(name_ + ".VKM"));
  std::vector<BackupSection> sections;
  ASSERT_EQ(WalkBackup(plain.data(), plain.size(), &sections), 0);
  for (const BackupSection& s : sections) EXPECT_NE(s.type, 4);
  EXPECT_EQ(sections.size(), 4u);
}

TEST_F(BackupTest, AutomaticBackups) {
  ASSERT_EQ(Open(), 0);
  // 0x8000 marks the backup as automatic and 0x02 still selects the EEPROM. The unit opened first
  // has firmware 45 and is turned down; firmware 35 is accepted.
  SimBackupRequest r = Request(0x8002);
  EXPECT_EQ(SimSaveMemory(engine, link, &r, nullptr, 0), kSimulatorIsNotAV3Device);
  link.Close();
  Do("set firmware 35");
  ASSERT_EQ(Open(), 0);
  platform.backupsKey = false;
  EXPECT_EQ(SimSaveMemory(engine, link, &r, nullptr, 0), kFailedToAccessRegistry);
  platform.backupsKey = true;
  ASSERT_EQ(SimSaveMemory(engine, link, &r, nullptr, 0), 0);
  // The attempt refused for want of the registry key must have recorded nothing, so the one entry
  // belongs to the save that succeeded. It holds the full path, extension included.
  ASSERT_EQ(platform.backupValues.size(), 1u);
  EXPECT_EQ(platform.backupValues[0].first, "20261213053000123");
  EXPECT_EQ(platform.backupValues[0].second, name_ + ".VKM");
  // A restore that asks for an automatic backup takes only one.
  SimBackupRequest plain = Request(0x0002);
  // This save overwrites the automatic backup under the same name, so the restore below finds a
  // good file that lacks the automatic mark.
  ASSERT_EQ(SimSaveMemory(engine, link, &plain, nullptr, 0), 0);
  r = Request(0x8002);
  EXPECT_EQ(SimRestoreMemory(engine, link, &r, nullptr, 0), kMemoryDumpFileIsNotAV3AutoBackup);
}

TEST_F(BackupTest, AFullSaveRestoredOntoAWipedUnitBringsEveryMemoryBack) {
  FillMemories();
  ASSERT_EQ(Open(kOpenReset), 0);
  SimBackupRequest r = Request(0x3F);
  ASSERT_EQ(SimSaveMemory(engine, link, &r, nullptr, 0), 0);
  // The reset below wipes the store, so the expected contents are copied out first.
  simunit::UnitStore saved;
  saved.program = bridge.store().program;
  std::memcpy(saved.eeprom, bridge.store().eeprom, sizeof saved.eeprom);
  for (int h = 0; h < 2; ++h) {
    saved.imagerProgram[h] = bridge.store().imagerProgram[h];
    std::memcpy(saved.imagerEeprom[h], bridge.store().imagerEeprom[h], 16);
  }
  link.Close();
  Do("reset");
  ASSERT_EQ(Open(), 0);
  SimBackupRequest restore = Request(0x3F);
  ASSERT_EQ(SimRestoreMemory(engine, link, &restore, nullptr, 0), 0);
  EXPECT_EQ(restore.done, 0x3F);
  const simunit::UnitStore& now = bridge.store();
  // The compare stops at 63 * 256 bytes because the file carries no more of the program memory
  // than that.
  EXPECT_TRUE(std::equal(now.program.begin(), now.program.begin() + 63 * 256, saved.program.begin()));
  EXPECT_EQ(std::memcmp(now.eeprom, saved.eeprom, sizeof saved.eeprom), 0);
  for (int h = 0; h < 2; ++h) {
    EXPECT_EQ(now.imagerProgram[h], saved.imagerProgram[h]) << h;
    EXPECT_EQ(std::memcmp(now.imagerEeprom[h], saved.imagerEeprom[h], 16), 0) << h;
  }
  EXPECT_TRUE(link.normalOpen()) << "open again in the mode it had";
}

TEST_F(BackupTest, BadFilesAreRefusedWithNothingWrittenToTheUnit) {
  FillMemories();
  ASSERT_EQ(Open(kOpenReset), 0);
  SimBackupRequest r = Request(0x3F);
  ASSERT_EQ(SimSaveMemory(engine, link, &r, nullptr, 0), 0);
  const std::vector<uint8_t> good = Read(name_ + ".VKM");
  const std::vector<uint8_t> plain = Opened(good);
  uint32_t key[3];
  BackupKey(link, key);
  const uint8_t iv[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // A file made of the good one's header (its unit's firmware changed when given) and the sections
  // given, sealed properly.
  auto sealed = [&](const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& sections, uint16_t endExtra = 0,
                    uint16_t firmware = 0) {
    std::vector<uint8_t> f(plain.begin(), plain.begin() + kBackupHeaderSize);
    // The unit's open record starts at byte 20 of the deciphered file, so the firmware version can
    // be patched at its offset within that record.
    if (firmware != 0) std::memcpy(f.data() + 20 + offsetof(SimOpenRecord, firmwareVersion), &firmware, 2);
    for (const auto& s : sections) {
      const size_t at = f.size();
      f.resize(at + 16, 0);
      f[at] = static_cast<uint8_t>(s.first);
      f[at + 1] = static_cast<uint8_t>(s.first >> 8);
      // `endExtra` enlarges the size in the header without adding data: 1024 bytes with 2000 extra
      // claim 3024, which runs past the end. Type and size are stored low byte first.
      f[at + 2] = static_cast<uint8_t>(s.second.size() + endExtra);
      f[at + 3] = static_cast<uint8_t>((s.second.size() + endExtra) >> 8);
      f.insert(f.end(), s.second.begin(), s.second.end());
    }
    return SealBackup(key, f, iv);
  };
  std::vector<uint8_t> flipped = good;
  // Byte 700 lies in the ciphered part of the 728-byte header.
  flipped[700] ^= 0x01;
  std::vector<uint8_t> version = good;
  // Byte 4 is outside the ciphered part, so the version can be changed without sealing the file
  // again.
  version[4] = 1;
  // Twelve bytes are one cipher block, so the remaining length is still a whole number of blocks.
  std::vector<uint8_t> cut(good.begin(), good.end() - 12);
  const uint32_t other[3] = {7, 7, 7};
  std::vector<uint8_t> otherKey = plain;
  // The plain bytes and the initial vector are those of the good file, which leaves the key as the
  // one difference.
  three_way::EncryptCbc(other, good.data() + 6, otherKey.data() + 20, otherKey.size() - 20);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    // A command for the emulated unit before the restore; empty when the case needs none.
    std::string setup;
    uint16_t expected;
    uint16_t flags = 0x3F;
  };
  // The sealed cases are ciphered correctly, so their contents must be what gets them refused.
  // Among the sizes, 16256 is one 128-byte page more than a full save holds, 63 * 64 = 4032 is
  // 31.5 pages of 128, and 600 exceeds the 512 bytes of EEPROM.
  const Case cases[] = {
      {"one flipped byte", flipped, "", kMemoryDumpFileIsInvalid},
      {"format version 1", version, "", kMemoryDumpFileFormatIsNotSupported},
      {"a truncated file", cut, "", kMemoryDumpFileIsInvalid},
      {"ciphered under another key", otherKey, "", kMemoryDumpFileIsInvalid},
      {"a section running past the end", sealed({{0, std::vector<uint8_t>(1024, 1)}}, 2000), "",
       kMemoryDumpFileIsInvalid},
      {"an unknown section type", sealed({{6, std::vector<uint8_t>(16, 1)}}), "", kMemoryDumpFileIsInvalid},
      {"an oversized section", sealed({{1, std::vector<uint8_t>(600, 1)}}), "", kMemoryDumpFileIsInvalid},
      {"an imager section of the wrong size", sealed({{2, std::vector<uint8_t>(1024, 1)}}), "",
       kMemoryDumpFileIsInvalid},
      {"a controller section the boot loader's page size cannot take",
       sealed({{0, std::vector<uint8_t>(4096, 1)}, {1, std::vector<uint8_t>(512, 1)}}), "set program-page-size 32",
       kProcessorPageSizeIsUnsupported},
      {"a controller section above the maximum", sealed({{0, std::vector<uint8_t>(16256, 1)}}), "", kFirmwareIsTooLong},
      // The last page of such a section would be programmed from the bytes behind it in the file.
      {"a controller section of no whole number of pages", sealed({{0, std::vector<uint8_t>(100, 1)}}), "",
       kMemoryDumpFileIsInvalid},
      {"a controller section of 64-byte pages for a boot loader of 128",
       sealed({{0, std::vector<uint8_t>(63 * 64, 1)}, {1, std::vector<uint8_t>(512, 1)}}), "",
       kProcessorPageSizeIsUnsupported},
      {"an older unit's controller program for a newer unit",
       sealed({{0, std::vector<uint8_t>(1024, 1)}, {1, std::vector<uint8_t>(512, 1)}}, 0, 35), "",
       kFirmwareTypeMismatch},
      {"an automatic backup restored onto a newer unit", good, "", kCantProgramV4Simulator, 0x8003},
  };
  for (const Case& c : cases) {
    Write(name_ + ".VKM", c.file);
    if (!c.setup.empty()) {
      ASSERT_EQ(Do(c.setup), "ok");
    }
    // Cleared after the setup command and before the restore, so that the log checked below
    // belongs to this case.
    Do("log clear");
    const std::vector<uint8_t> flash = bridge.store().program;
    SimBackupRequest restore = Request(c.flags);
    EXPECT_EQ(SimRestoreMemory(engine, link, &restore, nullptr, 0), c.expected) << c.name;
    EXPECT_EQ(restore.done, 0) << c.name;
    EXPECT_FALSE(WritesSomething(Received())) << c.name;
    EXPECT_TRUE(bridge.store().program == flash) << c.name;
    // Puts back the page size that a case's setup may have changed, so the next case starts from
    // 128.
    Do("set program-page-size 128");
  }
}

TEST_F(BackupTest, ASaveThatFailsLeavesTheOlderFileAsItWas) {
  ASSERT_EQ(Open(), 0);
  const std::vector<uint8_t> older = {'o', 'l', 'd'};
  Write(name_ + ".VKM", older);
  Do("fault error 16 2");  // both imager EEPROM reads, the last sections of the save
  // 0x32 asks for types 1, 4 and 5. The EEPROM can still be read, but with both imager reads
  // failing the save reports an error, unlike the single failure in
  // ASectionThatCannotBeReadHasNoHeader.
  SimBackupRequest r = Request(0x32);
  EXPECT_EQ(SimSaveMemory(engine, link, &r, nullptr, 0), kErrorResponseFromSimulator);
  EXPECT_EQ(Read(name_ + ".VKM"), older);
}

TEST_F(BackupTest, AFileThatCannotBeMadeOrWrittenHasItsOwnError) {
  ASSERT_EQ(Open(), 0);
  // A folder that does not exist takes no file: refused before the unit is asked for anything.
  const std::string nowhere = (dir_ / "no such folder" / "unit").string();
  Do("log clear");
  SimBackupRequest r = Request(0x02);
  // The request keeps the pointer, so the path has to live in a named string and not in a
  // temporary.
  r.path = nowhere.c_str();
  EXPECT_EQ(SimSaveMemory(engine, link, &r, nullptr, 0), kCantCreateCalibrationFile);
  EXPECT_TRUE(Received().empty()) << "the unit was read for a file that could never be made";
  EXPECT_FALSE(std::filesystem::exists(dir_ / "no such folder"));
  // A folder in the file's place: made and written beside it, but it cannot take its place.
  std::filesystem::create_directories(dir_ / "unit.VKM" / "inside");
  // A new request brings the path back to name_; the old one still points into the folder that
  // does not exist.
  r = Request(0x02);
  EXPECT_EQ(SimSaveMemory(engine, link, &r, nullptr, 0), kCantWriteCalibrationFile);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "unit.VKM"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "unit.VKM.vktmp")) << "the temporary is removed";
}

TEST_F(BackupTest, RequestChecks) {
  // A link never opened: the file's name comes from the engine's folder rules all the same.
  SimBackupRequest none = Request(0);
  // With no section selected the restore gets as far as opening the file, and fails because there
  // is none.
  EXPECT_EQ(SimRestoreMemory(engine, link, &none, nullptr, 0), kCantOpenFirmwareFile);
  SimBackupRequest r = Request(0x02);
  EXPECT_EQ(SimSaveMemory(engine, link, &r, nullptr, 0), kSimulatorIsNotOpen);
  EXPECT_EQ(SimRestoreMemory(engine, link, &r, nullptr, 0), kSimulatorIsNotOpen);
  // The link is still closed here, so the expected errors also show that the length is checked
  // before the link.
  r.size = 583;
  EXPECT_EQ(SimSaveMemory(engine, link, &r, nullptr, 0), kStructureIsIncorrectLength);
  EXPECT_EQ(SimRestoreMemory(engine, link, &r, nullptr, 0), kStructureIsIncorrectLength);
  ASSERT_EQ(Open(), 0);
  link.Close();
  r = Request(0);
  EXPECT_EQ(SimRestoreMemory(engine, link, &r, nullptr, 0), kCantOpenFirmwareFile)
      << "no section asked, no unit needed";
}

}  // namespace
}  // namespace vk::link::testing
