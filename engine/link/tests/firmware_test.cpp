// Firmware images and programming against the emulated unit: the Intel-hex reader, the
// controller programmed through its boot loader, imagers page by page with the verification
// pass, the whole update of a unit, and the faults a transfer can meet.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/crc32.h"
#include "firmware.h"
#include "firmware_images.h"
#include "hex_image.h"
#include "imagers.h"
#include "model_link.h"

namespace vk::link::testing {
namespace {

using Lines = std::vector<std::string>;

// The nine digits are the usual test input for this checksum, so the result can be compared with
// any other implementation.
TEST(Crc32Test, GivesTheStandardCheckValueAndResidue) {
  const uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(Crc32(text, sizeof text), 0xCBF43926u);
  // The result for the first four bytes goes in as the start value for the other five, and the sum
  // comes out as for one run.
  EXPECT_EQ(Crc32(text + 4, 5, Crc32(text, 4)), 0xCBF43926u) << "a run goes on over more bytes";
  uint8_t closed[13];
  std::copy(text, text + 9, closed);
  const uint32_t crc = Crc32(text, 9);
  // The checksum is appended low byte first. In another order the closed run would not end in the
  // fixed residue.
  for (int i = 0; i < 4; ++i) closed[9 + i] = static_cast<uint8_t>(crc >> (8 * i));
  // Data followed by its own checksum always leaves the same register value. The inversion undoes
  // the final one of Crc32, because the constant is the bare register.
  EXPECT_EQ(~Crc32(closed, sizeof closed), kCrc32Residue);
  EXPECT_EQ(Crc32(text, 0), 0u);
}

// Gives the text's bytes to the reader and returns its error code, 0 for a good file.
uint16_t Parse(const std::string& text, HexImage* image) {
  return ParseHexImage(reinterpret_cast<const uint8_t*>(text.data()), text.size(), image);
}

TEST(HexImageTest, ReadsTheInformationBlockAndTheCodeSize) {
  // 0x123 is 291 bytes, 18 records of 16 and a last one of 3, so a short final record is covered
  // as well.
  std::vector<uint8_t> code(0x123);
  for (size_t i = 0; i < code.size(); ++i) code[i] = static_cast<uint8_t>(i);
  HexImage image;
  ASSERT_EQ(Parse(HexFile(2, 47, "Imager 2", code), &image), 0);
  EXPECT_EQ(image.codeSize, 0x123u) << "highest code address + 1";
  EXPECT_TRUE(std::equal(code.begin(), code.end(), image.code.begin()));
  EXPECT_EQ(image.code[0x123], 0xFF) << "the rest of the code image stays erased";
  FirmwareInfoRecord info;
  // Filled with a pattern first, so that a byte the description leaves unwritten would show.
  std::memset(&info, 0x55, sizeof info);
  DescribeHexImage(image, &info);
  EXPECT_EQ(info.type, 2);
  EXPECT_EQ(info.version, 47);
  EXPECT_EQ(info.codeSize, 0x123);
  EXPECT_STREQ(info.description, "Imager 2");
  // The text takes eight bytes and its terminator the ninth, so the spaces begin at index 9.
  EXPECT_EQ(info.description[9], ' ');
  EXPECT_EQ(info.description[255], ' ') << "the rest of the description is spaces";
}

// Each row is a whole file with the error it must give. A wrong checksum has its own code; the
// other defects, from a missing end record to an address out of range, count as an invalid file.
TEST(HexImageTest, ATableOfFiles) {
  const uint8_t two[2] = {0x12, 0x34};
  const std::string data = HexRecord(0, 0, two, 2);
  std::string badSum = data;
  // The last character is the line end, so the one before it is the low digit of the checksum. B8
  // becomes B0, still a valid digit but the wrong sum.
  badSum[badSum.size() - 2] = badSum[badSum.size() - 2] == '0' ? '1' : '0';
  // Sixteen bytes from 0xFFF8 end at 0x10007, past the 16-bit range.
  const uint8_t sixteen[16] = {};
  struct Case {
    const char* name;
    std::string text;
    uint16_t expected;
    uint32_t codeSize;
  };
  const Case cases[] = {
      {"plain", data + HexEnd(), 0, 2},
      {"lower-case digits and spaces inside a record", ":02 0000 00 1234 b8\n:00000001ff\n", 0, 2},
      {"other characters between records", "junk\r\n" + data + "# note\n" + HexEnd(), 0, 2},
      {"other record types are checked and left alone", ":020000040000FA\n" + data + HexEnd(), 0, 2},
      {"a wrong checksum", badSum + HexEnd(), kFirmwareChecksumIsIncorrect, 0},
      {"a colon after the end record", data + HexEnd() + ":", kFirmwareFileIsInvalid, 0},
      {"a record after the end record", HexEnd() + data, kFirmwareFileIsInvalid, 0},
      {"no end record", data, kFirmwareFileIsInvalid, 0},
      {"an empty file", "", kFirmwareFileIsInvalid, 0},
      {"a bad digit", ":02000000123G00\n" + HexEnd(), kFirmwareFileIsInvalid, 0},
      {"a record cut short", ":0200000012", kFirmwareFileIsInvalid, 0},
      {"a code record past 0xFFFF", data + HexRecord(0xFFF8, 0, sixteen, 16) + HexEnd(), kFirmwareFileIsInvalid, 0},
      {"an information record below its base", HexRecord(0xF000, 0, two, 2) + HexRecord(0xE000, 0, two, 2) + HexEnd(),
       kFirmwareFileIsInvalid, 0},
      {"an information record past the image",
       HexRecord(0x0010, 0, two, 2) + HexRecord(0xFFF8, 0, sixteen, 16) + HexEnd(), kFirmwareFileIsInvalid, 0},
  };
  for (const Case& c : cases) {
    HexImage image;
    EXPECT_EQ(Parse(c.text, &image), c.expected) << c.name;
    // The code size of a refused file is not looked at; the zeros in those rows are fillers.
    if (c.expected == 0) {
      EXPECT_EQ(image.codeSize, c.codeSize) << c.name;
    }
  }
}

TEST(HexImageTest, ParseHexDigitsPassesOverSpacesOnly) {
  const std::string text = " 1\t2 a";
  size_t at = 0;
  uint32_t value = 0;
  // Asks for three digits: the space, the tab and the second space are passed over, and the
  // lower-case digit counts.
  ASSERT_EQ(ParseHexDigits(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &at, 3, &value), 0);
  EXPECT_EQ(value, 0x12Au);
  // The position ends just behind the last digit used, ready for the next field.
  EXPECT_EQ(at, text.size());
  at = 0;
  // The text holds three digits, so a fourth runs into the end and must be an error, not a shorter
  // number.
  EXPECT_EQ(ParseHexDigits(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &at, 4, &value),
            kFirmwareFileIsInvalid)
      << "the text ends";
}

TEST(HexImageTest, ALongDescriptionIsCutWithinTheRecord) {
  HexImage image;
  const std::string text = HexData(0xF000, InfoBlock(1, 2, std::string(300, 'x'))) + HexEnd();
  ASSERT_EQ(Parse(text, &image), 0);
  FirmwareInfoRecord info;
  DescribeHexImage(image, &info);
  // The field has 256 bytes, so 255 characters are left beside the terminator.
  EXPECT_EQ(std::strlen(info.description), 255u);
  // The file has an information block but no code records.
  EXPECT_EQ(info.codeSize, 0);
}

struct FirmwareProgress {
  int32_t user, step, total, done;
};
// The callback is a plain function that receives four integers, so what it records and what steers
// it lives in globals.
std::vector<FirmwareProgress> g_firmwareProgress;
// The step at which the callback asks to stop; -1 matches no step.
int32_t g_cancelStep = -1;
std::string g_atFirstPage;  // a control command given when the first page is about to go
simunit::Bridge* g_bridge = nullptr;

// Records each report and can act in the middle of a transfer: it sends the waiting control
// command once, when a pass with a page count has none done, and answers 1 to stop after the first
// page of the chosen step.
int32_t VKAPI OnFirmwareProgress(int32_t user, int32_t step, int32_t total, int32_t done) {
  g_firmwareProgress.push_back({user, step, total, done});
  if (!g_atFirstPage.empty() && done == 0 && total > 0) {
    simunit::Control(*g_bridge, g_atFirstPage);
    // Cleared after use, or the verification pass, which starts from 0 again, would send the
    // command a second time.
    g_atFirstPage.clear();
  }
  return step == g_cancelStep && done == 1 ? 1 : 0;
}

class FirmwareTest : public LinkFixture {
 protected:
  FirmwareTest() {
    // The globals outlive a test, so they are reset here before the next one starts.
    g_firmwareProgress.clear();
    g_cancelStep = -1;
    g_atFirstPage.clear();
    g_bridge = &bridge;
    // The object's address and the seed go into the name to keep test programs that run side by
    // side out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("vkfirmware_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "_" +
            std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir_);
  }

 public:
  ~FirmwareTest() override {
    // With an error code the removal reports a failure instead of throwing, which in a destructor
    // would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // A file of the temporary folder, without extension (the reader adds ".HEX").
  std::string File(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    EXPECT_TRUE(WriteText(path + ".HEX", text));
    return path;
  }
  simunit::UnitStore& store() { return bridge.store(); }
  // Commands of a type (as logged, marker included) with a payload length.
  static size_t Count(const Lines& log, const std::string& type, size_t payload) {
    // A logged line is the two-digit type followed by a space and two digits for each payload
    // byte: "8e 5a c3 21" has 11 characters, and (11 - 2) / 3 gives 3.
    return static_cast<size_t>(std::count_if(log.begin(), log.end(), [&](const std::string& l) {
      return l.compare(0, 2, type) == 0 && (l.size() - 2) / 3 == payload;
    }));
  }
  // The page addresses of matching commands in the order sent. The first two payload bytes are the
  // address, low byte first, so "8e 10 00" gives 16. The payload length asked for must be at least
  // 2.
  static std::vector<unsigned> Addresses(const Lines& log, const std::string& type, size_t payload) {
    std::vector<unsigned> out;
    for (const std::string& l : log)
      if (l.compare(0, 2, type) == 0 && (l.size() - 2) / 3 == payload)
        out.push_back(static_cast<unsigned>(std::stoul(l.substr(3, 2), nullptr, 16) |
                                            (std::stoul(l.substr(6, 2), nullptr, 16) << 8)));
    return out;
  }

  std::filesystem::path dir_;
};

TEST_F(FirmwareTest, FileErrors) {
  EXPECT_EQ(GetFirmwareInfo(engine, platform, "", nullptr), kInvalidFirmwareFilename);
  EXPECT_EQ(GetFirmwareInfo(engine, platform, nullptr, nullptr), kInvalidFirmwareFilename);
  EXPECT_EQ(GetFirmwareInfo(engine, platform, (dir_ / "absent").string().c_str(), nullptr), kCantOpenFirmwareFile);
  // The stamp in the code repeats the type and version of the information block, as the unit reads
  // one and the file check the other.
  const std::string file = File("given", HexFile(3, 50, "three", ImagerCode(3, 50, 1000, 64)));
  FirmwareInfoRecord info{};
  ASSERT_EQ(GetFirmwareInfo(engine, platform, file.c_str(), &info), 0) << "the name takes .HEX";
  EXPECT_EQ(info.type, 3);
  EXPECT_EQ(info.version, 50);
  EXPECT_EQ(info.codeSize, 64);
}

TEST_F(FirmwareTest, ControllerIsProgrammedInItsBootLoaderAndRunsTheImageAfterwards) {
  const std::vector<uint8_t> code = ControllerCode(52, 51, 3500);
  const std::string file = File("controller", HexFile(128, 52, "controller", code));
  ASSERT_EQ(Open(kOpenBootloader), 0);
  // Clears away the commands of the opening, so that the log starts with the programming itself.
  Do("log clear");
  ASSERT_EQ(SimProgramAvr(link, file.c_str(), &OnFirmwareProgress, 9), 0);
  EXPECT_TRUE(std::equal(code.begin(), code.end(), store().program.begin()));
  // The code ends within the last page, and the rest of that page is written as erased bytes.
  EXPECT_EQ(store().program[3500], 0xFF);

  const Lines log = Received();
  // Rounded up: 3500 bytes fill 27 pages of 128 and part of a 28th.
  const size_t pages = (3500 + 127) / 128;
  EXPECT_EQ(log.front(), "8f") << "the boot loader tells its page size first";
  // Two address bytes with 128 data bytes write a page; the address alone reads one back.
  EXPECT_EQ(Count(log, "8f", 2 + 128), pages);
  EXPECT_EQ(Count(log, "8f", 2), pages) << "every page is read back";
  ASSERT_FALSE(g_firmwareProgress.empty());
  EXPECT_EQ(g_firmwareProgress.front().step, 0);
  EXPECT_EQ(g_firmwareProgress.front().user, 9);
  EXPECT_EQ(g_firmwareProgress.back().step, 1);
  EXPECT_EQ(g_firmwareProgress.back().done, static_cast<int32_t>(pages));
  // Writing and verifying are two passes, and each reports 0 to 28 pages done: 2 x 29 = 58
  // reports.
  EXPECT_EQ(g_firmwareProgress.size(), 2 * (pages + 1));

  link.Close();
  // The new version shows after the unit has been reset out of its boot loader and opened again.
  ASSERT_EQ(Open(kOpenReset), 0) << "out of the boot loader";
  EXPECT_EQ(record.firmwareVersion, 52) << "the unit runs what was written";
}

TEST_F(FirmwareTest, ControllerProgrammingRefusals) {
  struct Case {
    const char* name;
    std::string setup;
    std::string text;
    bool bootloader;
    uint16_t expected;
  };
  // The sizes sit at the limits: 3399 is one byte under the least code size, and 128 x 128 - 255 =
  // 16129 is one byte more than 126 pages hold. The last two rows have a good file and fail during
  // the transfer.
  const Case cases[] = {
      {"a link open in normal mode", "", HexFile(128, 52, "", ControllerCode(52, 51, 3500)), false,
       kSimulatorIsNotInBootloaderMode},
      {"a page size of 32", "set program-page-size 32", HexFile(128, 52, "", ControllerCode(52, 51, 3500)), true,
       kProcessorPageSizeIsUnsupported},
      {"a type-1 image", "", HexFile(1, 52, "", ControllerCode(52, 51, 3500)), true, kFirmwareTypeMismatch},
      {"no stated type on the newer protocol", "", HexFile(0, 0, "", ControllerCode(52, 51, 3500)), true,
       kFirmwareTypeMismatch},
      {"a version below 40", "", HexFile(128, 39, "", ControllerCode(39, 39, 3500)), true, kFirmwareTypeMismatch},
      {"less than 3400 bytes of code", "", HexFile(128, 52, "", ControllerCode(52, 51, 3399)), true,
       kFirmwareTypeMismatch},
      {"above the maximum", "", HexFile(128, 52, "", ControllerCode(52, 51, 128 * 128 - 255)), true,
       kFirmwareIsTooLong},
      {"a page read back changed", "fault corrupt 1", HexFile(128, 52, "", ControllerCode(52, 51, 3500)), true,
       kFirmwareVerifyFailed},
      {"an error reply to a page", "", HexFile(128, 52, "", ControllerCode(52, 51, 3500)), true,
       kFailedToProgramImager},
  };
  for (const Case& c : cases) {
    // Puts the emulated unit back to its start, so that a fault or page size set by one case does
    // not carry over to the next.
    Do("reset");
    if (!c.setup.empty()) {
      ASSERT_EQ(Do(c.setup), "ok") << c.name;
    }
    const std::string file = File("c", c.text);
    ASSERT_EQ(Open(c.bootloader ? kOpenBootloader : 0), 0) << c.name;
    // The fault is held back until the first page is due. Set before the call, it would be used up
    // by the identification, the first command sent.
    if (c.expected == kFailedToProgramImager) g_atFirstPage = "fault error 15 1";  // the identification passes
    EXPECT_EQ(SimProgramAvr(link, file.c_str(), &OnFirmwareProgress, 0), c.expected) << c.name;
    link.Close();
  }
}

TEST_F(FirmwareTest, ACancelStopsTheTransfer) {
  const std::string file = File("c", HexFile(128, 52, "", ControllerCode(52, 51, 3500)));
  ASSERT_EQ(Open(kOpenBootloader), 0);
  // Step 0 is the writing pass, so the answer comes after the first page written.
  g_cancelStep = 0;
  EXPECT_EQ(SimProgramAvr(link, file.c_str(), &OnFirmwareProgress, 0), kInterruptedByClient);
  // One report before the first page and one after it, which is answered with the stop.
  EXPECT_EQ(g_firmwareProgress.size(), 2u) << "nothing after the answer";
}

TEST_F(FirmwareTest, ImagerPagesGoInPairsAndAnErasedPairIsOnlyVerified) {
  // Seven pages: the first pair, an erased pair, then three more (rounded up to four).
  std::vector<uint8_t> code = ImagerCode(2, 47, 1100, 7 * 16);
  // Bytes 32 to 63 are the third and fourth page. Erased memory already holds 0xFF, so the pair
  // need not be written.
  std::fill(code.begin() + 32, code.begin() + 64, 0xFF);
  const std::string file = File("imager", HexFile(2, 47, "two", code));
  ASSERT_EQ(Open(), 0);
  Do("log clear");
  ASSERT_EQ(SimProgramImager(link, 1, file.c_str(), &OnFirmwareProgress, 3), 0);
  const Lines log = Received();
  EXPECT_EQ(Count(log, "8e", 1), 1u) << "head 1's imager selected";
  EXPECT_NE(std::find(log.begin(), log.end(), "8e 5a c3 21"), log.end()) << "its programming mode opened";
  // Address and 16 data bytes make 18. Pages 32 and 48 are missing because they are erased, and
  // 112 is there although the image ends before it, because pages go in pairs.
  EXPECT_EQ(Addresses(log, "8e", 18), (std::vector<unsigned>{0, 16, 64, 80, 96, 112}));
  // The reading pass takes in all eight pages, so the pair that was not written is still proved to
  // be erased.
  EXPECT_EQ(Addresses(log, "8e", 2), (std::vector<unsigned>{0, 16, 32, 48, 64, 80, 96, 112}));
  EXPECT_EQ(Count(log, "8e", 0), 1u) << "the selection ended";
  EXPECT_TRUE(std::equal(code.begin(), code.end(), store().imagerProgram[0].begin()));
  EXPECT_EQ(link.imagers[0].firmware, 47) << "detected again after programming";
  // The calibration travels in the image's stamp, low byte first, and comes back when the imager
  // is detected again.
  EXPECT_EQ(link.imagers[0].calibration, 1100);
  ASSERT_FALSE(g_firmwareProgress.empty());
  // An imager is written as step 4 and verified as step 5; for the controller these are 0 and 1.
  EXPECT_EQ(g_firmwareProgress.front().step, 4);
  EXPECT_EQ(g_firmwareProgress.back().step, 5);
  // Eight, not seven: the total counts the page added to fill the last pair.
  EXPECT_EQ(g_firmwareProgress.back().total, 8);
}

TEST_F(FirmwareTest, ImagerFaults) {
  struct Case {
    const char* name;
    std::string setup;
    uint8_t type;
    uint16_t expected;
  };
  const Case cases[] = {
      {"a page read back changed", "fault corrupt 1", 2, kFirmwareVerifyFailed},
      {"no firmware afterwards", "fault nofirmware 1", 2, kImagerHasNoFirmware},
      {"an image of another type", "", 3, kFirmwareTypeMismatch},
      {"no external power", "power 0", 2, kSimulatorExternalPowerIsSwitchedOff},
  };
  for (const Case& c : cases) {
    Do("reset");
    const std::string file = File("i", HexFile(c.type, 47, "", ImagerCode(c.type, 47, 1100, 64)));
    FirmwareUpdateRecord update{};
    update.size = sizeof update;
    // The files are ordered by imager type from 1, not by head.
    update.imager[c.type - 1] = file.c_str();
    ASSERT_EQ(Open(), 0) << c.name;
    if (!c.setup.empty()) {
      ASSERT_EQ(Do(c.setup), "ok") << c.name;
    }
    // The status is read once so that the link has the unit's report of the missing power before
    // programming starts.
    if (c.setup == "power 0") {
      uint16_t status = 0;
      ASSERT_EQ(SimStatus(link, &status), 0);
    }
    // Head 1 has a type 2 imager. The record form picks the file by that type and would find none
    // for a type 3 image, so the mismatch has to be tried with the form that takes a file
    // directly.
    const uint16_t result = c.type == 2 ? SimProgramImagerEx(link, 1, &update, nullptr, 0)
                                        : SimProgramImager(link, 1, file.c_str(), nullptr, 0);
    EXPECT_EQ(result, c.expected) << c.name;
    link.Close();
  }
}

TEST_F(FirmwareTest, ImagerExArgumentChecks) {
  ASSERT_EQ(Open(), 0);
  FirmwareUpdateRecord update{};
  update.size = sizeof update;
  // Heads count from 1 to 2, so 0 and 3 are the nearest wrong numbers.
  EXPECT_EQ(SimProgramImagerEx(link, 0, &update, nullptr, 0), kInvalidHeadNumber);
  EXPECT_EQ(SimProgramImagerEx(link, 3, &update, nullptr, 0), kInvalidHeadNumber);
  // The record is valid but names no files.
  EXPECT_EQ(SimProgramImagerEx(link, 1, &update, nullptr, 0), kNoFirmwareProvidedForImager);
  uint16_t type = 0;
  EXPECT_EQ(SimGetImagerType(link, 2, &type), 0);
  EXPECT_EQ(type, 3);
  link.Close();
  // Changed while the link is closed, so the next opening detects a second imager of unknown type.
  Do("set imager2 0");
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(SimGetImagerType(link, 2, &type), kTheImagerTypeCannotBeDetermined);
  // No file "x" was made; the error is about the type, which shows that the type is checked before
  // the file is opened.
  EXPECT_EQ(SimProgramImager(link, 2, "x", nullptr, 0), kTheImagerTypeCannotBeDetermined);
}

TEST_F(FirmwareTest, TheWholeUnitIsUpdatedAndTheNextOpenShowsTheNewVersions) {
  ASSERT_EQ(Do("set device-id 0x04036001"), "ok");  // a bridge that lost its identity
  store().bridge.productId = 0x6001;
  const std::string controller = File("controller", HexFile(128, 53, "", ControllerCode(53, 52, 3600)));
  const std::string two = File("two", HexFile(2, 48, "", ImagerCode(2, 48, 1040, 96)));
  const std::string three = File("three", HexFile(3, 49, "", ImagerCode(3, 49, 1056, 128)));
  FirmwareUpdateRecord update{};
  update.size = sizeof update;
  update.controller = controller.c_str();
  const std::string absent = (dir_ / "absent").string();
  update.imager[0] = absent.c_str();  // missing: counts as not given
  update.imager[1] = two.c_str();
  update.imager[2] = three.c_str();
  // Opened in normal mode, unlike the controller test: SimProgram brings the unit into its boot
  // loader and out again by itself.
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(SimProgram(engine, link, &update, &OnFirmwareProgress, 4), 0);
  // SimProgram writes the imager type it went by for each head into the caller's record.
  EXPECT_EQ(update.assumedType[0], 2);
  EXPECT_EQ(update.assumedType[1], 3);
  EXPECT_EQ(store().bridge.productId, 0xD8B2) << "the bridge's identity programmed";
  // Reports with a total of 0 have no page count. Picking them out leaves the order of the larger
  // stages, without the page by page reports between them.
  std::vector<int32_t> steps;
  for (const FirmwareProgress& p : g_firmwareProgress)
    if (p.total == 0) steps.push_back(p.step);
  EXPECT_EQ(steps, (std::vector<int32_t>{12, 12, 12, 14}));

  link.Close();
  // The versions and calibrations are read from the unit while opening, so this shows what it now
  // runs and not what the link remembered.
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(record.firmwareVersion, 53);
  EXPECT_EQ(link.imagers[0].firmware, 48);
  EXPECT_EQ(link.imagers[1].firmware, 49);
  EXPECT_EQ(link.imagers[0].calibration, 1040);
  EXPECT_EQ(link.imagers[1].calibration, 1056);
}

// The files are checked before anything is sent to be programmed, so a record with one bad file is
// refused as a whole. Two of the rows name a good controller file and still fail.
TEST_F(FirmwareTest, TheWholeUpdateChecksItsFilesFirst) {
  const std::string controller = File("controller", HexFile(128, 53, "", ControllerCode(53, 52, 3600)));
  const std::string old = File("old", HexFile(2, 39, "", ImagerCode(2, 39, 1040, 96)));
  struct Case {
    const char* name;
    size_t size;
    const char* files[4];
    uint16_t expected;
  };
  const Case cases[] = {
      {"a wrong size",
       sizeof(FirmwareUpdateRecord) - 1,
       {controller.c_str(), nullptr, nullptr, nullptr},
       kStructureIsIncorrectLength},
      {"a controller file in an imager's place",
       sizeof(FirmwareUpdateRecord),
       {nullptr, nullptr, controller.c_str(), nullptr},
       kFirmwareTypeMismatch},
      {"an imager version below 40",
       sizeof(FirmwareUpdateRecord),
       {nullptr, nullptr, old.c_str(), nullptr},
       kFirmwareTypeMismatch},
      {"no file for a head's imager",
       sizeof(FirmwareUpdateRecord),
       {controller.c_str(), nullptr, nullptr, nullptr},
       kNoFirmwareProvidedForImager},
  };
  // On a link never opened the files are read by the engine's folder rules; the open then fails.
  FirmwareUpdateRecord closed{};
  closed.size = sizeof closed;
  // The file itself is good, so the error can come from the closed link alone.
  closed.controller = controller.c_str();
  EXPECT_EQ(SimProgram(engine, link, &closed, nullptr, 0), kSimulatorIsNotOpen);
  ASSERT_EQ(Open(), 0);
  // The link stays open through all the cases: a refusal must leave it fit for the next call.
  for (const Case& c : cases) {
    FirmwareUpdateRecord update{};
    update.size = static_cast<int32_t>(c.size);
    update.controller = c.files[0];
    // The first name in a row is the controller's; the other three are for imager types 1 to 3.
    for (int t = 0; t < 3; ++t) update.imager[t] = c.files[t + 1];
    EXPECT_EQ(SimProgram(engine, link, &update, nullptr, 0), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace vk::link::testing
