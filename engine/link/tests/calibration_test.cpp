// The calibration a unit keeps for itself: the "VKC", "VKI" and ".VKS" forms (checked against
// the emulated unit's own writer), thinning to the room the unit has, a seeded unit's blocks
// loaded into the library, written back and read again, and what a damaged block gives.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "calibration.h"
#include "calibration_blocks.h"
#include "calibration_seed.h"
#include "common/crc32.h"
#include "imagers.h"
#include "model_link.h"
#include "room.h"
#include "setup.h"
#include "unit_memory.h"

namespace vk::link::testing {
namespace {

using Lines = std::vector<std::string>;

// Copies the emulated unit's seed into the library's own structure, so that both block writers can
// be given the same calibration and their bytes compared. The memcpy calls rely on each pair of
// arrays having the same layout.
VkcBlock FromSeed(const simunit::CalibrationSeed& s) {
  VkcBlock b;
  b.acousticBase = s.acousticBase;
  b.panTypes = s.panTypes;
  b.panOffset[0] = s.panOffset[0];
  b.panOffset[1] = s.panOffset[1];
  std::memcpy(b.settings, s.settings, sizeof b.settings);
  for (int h = 0; h < 2; ++h) {
    std::memcpy(b.heads[h].pivot, s.heads[h].pivot, sizeof b.heads[h].pivot);
    b.heads[h].panSlope = s.heads[h].panSlope;
    std::memcpy(b.heads[h].imagerOffsets, s.heads[h].imagerOffsets, sizeof b.heads[h].imagerOffsets);
    for (const simunit::SeedPoint& p : s.heads[h].pan) b.heads[h].pan.push_back({p.angle, p.value});
  }
  return b;
}

// Builds the block of one imager; `head` is an index from 0. Camera points carry an angle and four
// values, tilt points an angle and one value.
VkiBlock FromSeed(const simunit::CalibrationSeed& s, int head) {
  const simunit::CalibrationSeed::Head& h = s.heads[head];
  VkiBlock b;
  std::memcpy(b.laserExit, h.laserExit, sizeof b.laserExit);
  std::memcpy(b.imager, h.imager, sizeof b.imager);
  b.panOffset = h.panOffset;
  b.tiltOffset = h.tiltOffset;
  std::memcpy(b.keptCentre, h.keptCentre, sizeof b.keptCentre);
  std::memcpy(b.keptBasis1, h.keptBasis1, sizeof b.keptBasis1);
  b.tiltSlope = h.tiltSlope;
  std::memcpy(b.imagerDefaults, h.imagerDefaults, sizeof b.imagerDefaults);
  b.tiltType = h.tiltType;
  b.tiltServoOffset = h.tiltServoOffset;
  for (const simunit::SeedCameraPoint& p : h.camera) b.camera.push_back({p.angle, p.x, p.y, p.u, p.w});
  for (const simunit::SeedPoint& p : h.tilt) b.tilt.push_back({p.angle, p.value});
  return b;
}

// Closes bytes again after a change: the CRC made right.
void Reclose(std::vector<uint8_t>& bytes) {
  // The CRC covers everything but the last four bytes, where it is stored low byte first. The
  // block must have at least those four, or the unsigned size would wrap.
  const uint32_t crc = Crc32(bytes.data(), bytes.size() - 4);
  for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

TEST(CalibrationBlocksTest, ControllerBlockOfFiveAndSixPanPointsIs144BytesAsTheUnitWritesIt) {
  const simunit::CalibrationSeed seed = simunit::DefaultCalibrationSeed();
  ASSERT_EQ(seed.heads[0].pan.size(), 5u);
  ASSERT_EQ(seed.heads[1].pan.size(), 6u);
  const std::vector<uint8_t> bytes = BuildVkcBlock(FromSeed(seed));
  // Eleven pan points of 6 bytes, a 4-byte angle and a 2-byte value, make 66, and the fixed part
  // with the CRC makes 78.
  EXPECT_EQ(bytes.size(), 144u);
  EXPECT_EQ(bytes, simunit::ControllerBlock(seed)) << "the library's writer and the unit's agree";
  VkcBlock back;
  ASSERT_EQ(ParseVkcBlock(bytes.data(), bytes.size(), &back), 0);
  // Building again from the parsed block compares every stored byte in one step, so a field lost
  // in parsing shows without a check of its own.
  EXPECT_EQ(BuildVkcBlock(back), bytes);
}

TEST(CalibrationBlocksTest, ImagerBlockAndServoFileRoundTrip) {
  const simunit::CalibrationSeed seed = simunit::DefaultCalibrationSeed();
  const std::vector<uint8_t> bytes = BuildVkiBlock(FromSeed(seed, 1));
  // The fixed part is 94 bytes, three camera points take 16 each and four tilt points 6 each: 94 +
  // 48 + 24 = 166.
  EXPECT_EQ(bytes.size(), 94u + 16 * 3 + 6 * 4);
  EXPECT_EQ(bytes, simunit::ImagerBlock(seed, 1));
  VkiBlock back;
  ASSERT_EQ(ParseVkiBlock(bytes.data(), bytes.size(), &back), 0);
  EXPECT_EQ(BuildVkiBlock(back), bytes);

  VksFile file;
  file.axis = 1;
  file.servoType = 2;
  file.servoOffset = -7;
  file.slope = 1750.5f;
  file.points = {{-0.5f, 6100}, {0.0f, 7000}, {0.5f, 7900}};
  const std::vector<uint8_t> vks = BuildVksFile(file);
  // A servo file has a fixed part of 276 bytes, and its three points take 6 bytes each.
  ASSERT_EQ(vks.size(), 276u + 18);
  VksFile read;
  ASSERT_EQ(ParseVksFile(vks.data(), vks.size(), &read), 0);
  EXPECT_EQ(BuildVksFile(read), vks);
}

// Starts from a good block of each form, damages one place and checks which error comes back. The
// same damage can mean different things: a cut controller block counts as no calibration, a cut
// imager block as a missing head, and a cut servo file as invalid data.
TEST(CalibrationBlocksTest, DamagedBlocksAreRefused) {
  const simunit::CalibrationSeed seed = simunit::DefaultCalibrationSeed();
  const std::vector<uint8_t> vkc = simunit::ControllerBlock(seed);
  const std::vector<uint8_t> vki = simunit::ImagerBlock(seed, 0);
  VksFile f;
  f.points = {{0.0f, 1}, {1.0f, 2}};
  const std::vector<uint8_t> vks = BuildVksFile(f);
  enum Kind { kVkc, kVki, kVks };
  struct Case {
    const char* name;
    Kind kind;
    size_t at;     // the byte changed (or the length kept, for a cut)
    int change;    // added to the byte; 0 cuts the bytes at `at`
    // Needed to reach the checks behind the CRC. Without it a wrong point count would be refused
    // for its checksum and the count would go untested.
    bool reclose;  // the CRC made right again
    uint16_t expected;
  };
  // In the 144-byte controller block the CRC takes bytes 140 to 143, so 141 falls inside it. The
  // magic cases leave the CRC wrong and still expect the unknown-format error, so the magic is
  // judged first. In the imager block, camera points start at byte 90, which makes 90 + 16 + 3 the
  // top byte of the second point's angle.
  const Case cases[] = {
      {"vkc: one byte changed", kVkc, 80, 1, false, kCalibrationDataWithinSimulatorIsInvalid},
      {"vkc: the CRC changed", kVkc, 141, 1, false, kCalibrationDataWithinSimulatorIsInvalid},
      {"vkc: another magic", kVkc, 2, 1, false, kCalibrationDataFormatWithinSimulatorIsUnknown},
      {"vkc: shorter than its stored length", kVkc, 100, 0, false, kNoCalibrationDataIsDefinedForTheSimulator},
      {"vkc: shorter than the fixed part", kVkc, 40, 0, false, kNoCalibrationDataIsDefinedForTheSimulator},
      {"vkc: a point count that does not match", kVkc, 22, 1, true, kCalibrationDataWithinSimulatorIsInvalid},
      {"vki: one byte changed", kVki, 70, 1, false, kCalibrationDataWithinSimulatorIsInvalid},
      {"vki: another magic", kVki, 0, 1, false, kCalibrationDataFormatWithinSimulatorIsUnknown},
      {"vki: not its stored length", kVki, 100, 0, false, kMissingCalibrationDataForRequiredHead},
      {"vki: camera angles not increasing", kVki, 90 + 16 + 3, 0x40, true, kCalibrationDataWithinSimulatorIsInvalid},
      {"vks: one byte changed", kVks, 10, 1, false, kCalibrationDataWithinSimulatorIsInvalid},
      {"vks: another magic", kVks, 1, 1, false, kCalibrationDataFormatWithinSimulatorIsUnknown},
      {"vks: axis 2", kVks, 6, 2, true, kCalibrationDataWithinSimulatorIsInvalid},
      {"vks: cut", kVks, 200, 0, false, kCalibrationDataWithinSimulatorIsInvalid},
  };
  for (const Case& c : cases) {
    // Each case works on a fresh copy, so damage does not carry over to the next.
    std::vector<uint8_t> bytes = c.kind == kVkc ? vkc : c.kind == kVki ? vki : vks;
    if (c.change == 0) {
      bytes.resize(c.at);
    } else {
      // The sum is cut to a byte, so a change can wrap past 255 and still alter the value.
      bytes[c.at] = static_cast<uint8_t>(bytes[c.at] + c.change);
      if (c.reclose) Reclose(bytes);
    }
    uint16_t result = 0;
    if (c.kind == kVkc) {
      VkcBlock b;
      result = ParseVkcBlock(bytes.data(), bytes.size(), &b);
    } else if (c.kind == kVki) {
      VkiBlock b;
      result = ParseVkiBlock(bytes.data(), bytes.size(), &b);
    } else {
      VksFile b;
      result = ParseVksFile(bytes.data(), bytes.size(), &b);
    }
    EXPECT_EQ(result, c.expected) << c.name;
  }
}

TEST(CalibrationBlocksTest, ThinningDropsTheInteriorPointsClosestToTheirNeighbours) {
  engine::EngineState state;
  // Makes a table with the given angles and values that rise by 100 from 8100, so the spacing of
  // the angles is what tells the points apart.
  auto table = [](std::initializer_list<float> angles) {
    std::vector<ServoPoint> t;
    uint16_t value = 8000;
    for (float a : angles) t.push_back({a, value += 100, 0});
    return t;
  };
  state.heads[0].tables[0] = table({0.0f, 0.1f, 0.12f, 0.5f, 1.0f});
  state.heads[1].tables[0] = table({0.0f, 0.3f, 0.31f, 0.65f, 0.9f, 1.2f});
  std::vector<StoredServoPoint> out[2];
  uint16_t available = 0, fitting = 0;
  // A 128-byte flash file leaves 50 bytes for points: 8 of them.
  ASSERT_EQ(PackServoCalibration(state, 0, 1, 0, 128 - kVkcFixedBytes, &available, &fitting, out), 0);
  // Five and six points are available and 50 / 6 leaves room for eight, so three must go: 0.1 and
  // 0.12 from the first head and 0.3 from the second. The first and last point of each table stay.
  EXPECT_EQ(available, 11);
  EXPECT_EQ(fitting, 8);
  auto angles = [](const std::vector<StoredServoPoint>& points) {
    std::vector<float> a;
    a.reserve(points.size());
    for (const StoredServoPoint& p : points) a.push_back(p.angle);
    return a;
  };
  // Exact comparison of floats works because the angles are copied and not computed.
  EXPECT_EQ(angles(out[0]), (std::vector<float>{0.0f, 0.5f, 1.0f}));
  EXPECT_EQ(angles(out[1]), (std::vector<float>{0.0f, 0.31f, 0.65f, 0.9f, 1.2f}));
  EXPECT_EQ(state.heads[0].tables[0].size(), 5u) << "the library's own tables stay whole";

  // Two heads at three points each need 6 * 6 = 36 bytes, so 35 is one byte short.
  EXPECT_EQ(PackServoCalibration(state, 0, 1, 0, 35, &available, &fitting, out),
            kInsufficientFlashMemoryToStoreCalibrationData)
      << "below three points a head";
  // The two numbers after the state are the first and last head to pack, here the second head
  // alone. Its 18 bytes hold exactly the minimum of three points, so this still succeeds.
  EXPECT_EQ(PackServoCalibration(state, 1, 1, 0, 18, &available, &fitting, out), 0);
  EXPECT_EQ(angles(out[1]), (std::vector<float>{0.0f, 0.65f, 1.2f}));
}

// Runs the library against an emulated unit that may hold a seeded calibration. The tests follow
// the data from the unit's blocks through SimReadCalibration into the engine's heads and
// environment, and back through SimWriteCalibration.
class CalibrationTest : public LinkFixture {
 protected:
  CalibrationTest() {
    dir_ =
        std::filesystem::temp_directory_path() / ("vkcalibration_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(dir_);
  }

 public:
  ~CalibrationTest() override {
    // As a destructor must not throw, a folder that cannot be removed is passed over.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  // Puts the calibration into the unit and opens the link. It does not read the calibration; tests
  // that need it in the library call SimReadCalibration next.
  void OpenSeeded() {
    ASSERT_EQ(Do("calibration seed"), "ok");
    ASSERT_EQ(Open(), 0);
  }
  // Reduces the library's points to angle and value, leaving out their third member, so that they
  // compare directly with the seed's points from the overload below.
  static std::vector<std::pair<float, int>> Table(const std::vector<ServoPoint>& t) {
    std::vector<std::pair<float, int>> out;
    out.reserve(t.size());
    for (const ServoPoint& p : t) out.push_back({p.angle, p.value});
    return out;
  }
  static std::vector<std::pair<float, int>> Table(const std::vector<simunit::SeedPoint>& t) {
    std::vector<std::pair<float, int>> out;
    out.reserve(t.size());
    for (const simunit::SeedPoint& p : t) out.push_back({p.angle, p.value});
    return out;
  }
  simunit::UnitStore& store() { return bridge.store(); }
  std::filesystem::path dir_;
};

TEST_F(CalibrationTest, ASeededUnitLoadsItsCalibrationIntoTheLibrary) {
  const simunit::CalibrationSeed seed = simunit::DefaultCalibrationSeed();
  OpenSeeded();
  // Opening alone leaves the base at 0. The 48 expected further down therefore comes from the
  // calibration read.
  EXPECT_EQ(link.acousticBase, 0);
  ASSERT_EQ(SimReadCalibration(link, nullptr, 0), 0);
  EXPECT_TRUE(link.calibrationDefined);
  for (int h = 0; h < 2; ++h) {
    const engine::HeadState& hs = engine.heads[h];
    EXPECT_EQ(Table(hs.tables[0]), Table(seed.heads[h].pan)) << h;
    EXPECT_EQ(Table(hs.tables[1]), Table(seed.heads[h].tilt)) << h;
    EXPECT_EQ(hs.geometry.defined, 1);
    EXPECT_EQ(hs.geometry.panSlope, seed.heads[h].panSlope);
    EXPECT_EQ(hs.geometry.tiltSlope, seed.heads[h].tiltSlope);
    EXPECT_EQ(hs.geometry.cameraCount, 3);
    EXPECT_EQ(hs.geometry.camera[2].angle, seed.heads[h].camera[2].angle);
    EXPECT_EQ(hs.geometry.panOffset, seed.heads[h].panOffset);
    EXPECT_EQ(engine.env.simulator.heads[h].pivot[0], seed.heads[h].pivot[0]);
    EXPECT_EQ(link.imagers[h].defaults.gain, 9) << "the imager's defaults come from its block";
    EXPECT_EQ(link.imagers[h].defaults.exposure, 55);
    EXPECT_EQ(link.imagers[h].defaults.channelGain[3], 13);
  }
  EXPECT_EQ(engine.heads[0].geometry.imagerCentre[0], 355) << "type 2";
  EXPECT_EQ(engine.heads[1].geometry.imagerCentre[0], 639) << "type 3";
  EXPECT_EQ(link.acousticBase, 48);
  // The record asks for a threshold of 0 relative to the base, with the result written back: 0 +
  // 48 = 48.
  ARThresholdRecord threshold{sizeof(ARThresholdRecord), 0, kThresholdRelative | kThresholdWriteBack, 0};
  ASSERT_EQ(SimARThresholdEx(link, &threshold), 0);
  EXPECT_EQ(threshold.value, 48) << "relative to the unit's base";

  float value = 0, expected = 0;
  // GetServoValue counts heads from 1 and takes degrees, while the engine's own function takes an
  // index from 0 and radians. Head 2 at 10 degrees is therefore index 1 at 10 * kDegree.
  ASSERT_EQ(GetServoValue(engine, 2, 0, 10.0f, &value, 0), 0);
  ASSERT_EQ(engine::ServoValueFromAngle(engine, 1, 0, 10.0f * engine::kDegree, &expected, false), 0);
  EXPECT_EQ(value, expected);
  // Ten degrees are about 0.1745 radians, so the line gives 9200 + 2100 * 0.1745, about 9566.5.
  // The tolerance allows for table values being whole numbers.
  EXPECT_NEAR(value, 9200 + 2100 * 10.0f * engine::kDegree, 2.0f) << "from the seeded table";
}

TEST_F(CalibrationTest, ReadFailuresLeaveNoCalibration) {
  const simunit::CalibrationSeed seed = simunit::DefaultCalibrationSeed();
  struct Case {
    const char* name;
    // A change of 0 writes an intact controller block, since adding 0 leaves the byte alone. The
    // last case relies on this: the controller block is good and the imagers, fresh from the
    // reset, have none.
    int change;  // -1: no blocks; else a byte of the "VKC" block changed (at `at`)
    size_t at;
    bool eraseImager;
    uint16_t expected;
  };
  const Case cases[] = {
      {"a unit without blocks", -1, 0, false, kNoCalibrationDataIsDefinedForTheSimulator},
      {"another magic", 1, 0, false, kCalibrationDataFormatWithinSimulatorIsUnknown},
      {"one byte changed", 1, 60, false, kCalibrationDataWithinSimulatorIsInvalid},
      {"an imager without its block", 0, 0, true, kMissingCalibrationDataForRequiredHead},
  };
  for (const Case& c : cases) {
    Do("reset");
    ASSERT_EQ(Open(), 0) << c.name;
    // Set beforehand so that the check after the read shows that a failure clears the flag, and
    // not merely that it was never set.
    link.calibrationDefined = true;
    if (c.change >= 0) {
      std::vector<uint8_t> vkc = simunit::ControllerBlock(seed);
      vkc[c.at] = static_cast<uint8_t>(vkc[c.at] + c.change);
      ASSERT_EQ(WriteFlashBlock(link, static_cast<uint16_t>(vkc.size()), vkc.data(), nullptr, 0, 0), 0) << c.name;
    }
    EXPECT_EQ(SimReadCalibration(link, nullptr, 0), c.expected) << c.name;
    EXPECT_FALSE(link.calibrationDefined) << c.name;
    link.Close();
  }
}

TEST_F(CalibrationTest, WrittenBlocksReadBackAsTheLibraryHadThem) {
  OpenSeeded();
  ASSERT_EQ(SimReadCalibration(link, nullptr, 0), 0);
  // The library's calibration changes: the unit must get these values, not keep the seeded ones.
  engine.heads[0].tables[0][2].value = 9321;
  engine.heads[1].tables[1][1].value = 6555;
  engine.heads[1].geometry.panOffset = 0.125f;
  // The 17 bytes are cleared first so that nothing of the seed remains. The 21 put in byte 0 comes
  // back as the imager's gain, and the 66 in unitSettings[0] as the acoustic base.
  std::memset(engine.env.simulator.imagerDefaults[0], 0, 17);
  engine.env.simulator.imagerDefaults[0][0] = 21;
  engine.env.simulator.unitSettings[0] = 66;
  // Copies of the changed tables, taken now because the engine is closed and initialised again
  // before the comparison.
  const auto pan = Table(engine.heads[0].tables[0]);
  const auto tilt = Table(engine.heads[1].tables[1]);

  Do("log clear");
  CalibrationWriteRecord write{};
  write.size = sizeof write;
  write.flags = kWriteControllerBlock | kWriteHead1Block | kWriteHead2Block;
  ASSERT_EQ(SimWriteCalibration(link, &write, nullptr, 0), 0);
  // Five and six pan points are available and fit, so nothing was thinned and the tables can be
  // compared in full later.
  EXPECT_EQ(write.panAvailable, 11);
  EXPECT_EQ(write.panFitting, 11);
  EXPECT_EQ(write.cameraPoints[0], 3);
  EXPECT_EQ(write.tiltAvailable[1], 4);
  EXPECT_EQ(write.tiltFitting[1], 4);
  // No firmware page below the calibration word's page is rewritten.
  const Lines log = Received();
  size_t pageWrites = 0;
  for (const std::string& l : log) {
    // Keeps only the "8e" commands with 18 payload bytes: two of address and 16 of data.
    if (l.compare(0, 2, "8e") != 0 || (l.size() - 2) / 3 != 18) continue;
    ++pageWrites;
    // The address comes low byte first, so a line starting "8e e0 03" is for 0x03E0, which is 992.
    const unsigned address =
        static_cast<unsigned>(std::stoul(l.substr(3, 2), nullptr, 16) | (std::stoul(l.substr(6, 2), nullptr, 16) << 8));
    EXPECT_GE(address, 992u) << l;
  }
  // Without this check the loop above would also pass if no page had been written at all.
  EXPECT_GT(pageWrites, 0u);

  link.Close();
  // Closing and initialising the engine drops the library's tables, so the values compared below
  // must have come from the unit.
  engine::EngineClose(engine);
  engine::EngineInit(engine);
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(SimReadCalibration(link, nullptr, 0), 0);
  EXPECT_EQ(Table(engine.heads[0].tables[0]), pan);
  EXPECT_EQ(Table(engine.heads[1].tables[1]), tilt);
  EXPECT_EQ(engine.heads[1].geometry.panOffset, 0.125f);
  EXPECT_EQ(link.imagers[0].defaults.gain, 21);
  EXPECT_EQ(link.acousticBase, 66);
}

TEST_F(CalibrationTest, AMisreadFirmwareByteIsNeverWrittenBack) {
  OpenSeeded();
  ASSERT_EQ(SimReadCalibration(link, nullptr, 0), 0);
  const std::vector<uint8_t> before = store().imagerProgram[0];
  Do("log clear");
  // The fault is set after the calibration has been read, so that it strikes while
  // SimWriteCalibration is at work.
  Do("fault corrupt 1");
  CalibrationWriteRecord write{};
  write.size = sizeof write;
  write.flags = kWriteHead1Block;
  EXPECT_EQ(SimWriteCalibration(link, &write, nullptr, 0), kFirmwareVerifyFailed);
  // Two separate checks: the imager's memory is the same as before, and the log shows that no page
  // write was even sent.
  EXPECT_EQ(store().imagerProgram[0], before);
  for (const std::string& l : Received()) EXPECT_FALSE(l.compare(0, 2, "8e") == 0 && (l.size() - 2) / 3 == 18) << l;
}

TEST_F(CalibrationTest, WriteRefusals) {
  ASSERT_EQ(Open(), 0);
  CalibrationWriteRecord write{};
  write.size = sizeof write;
  write.flags = kWriteControllerBlock;
  EXPECT_EQ(SimWriteCalibration(link, &write, nullptr, 0), kNoCalibrationDataIsDefinedForTheSimulator);
  // Set by hand to get past the refusal above, so that the next calls meet the checks on the mask
  // and the size.
  link.calibrationDefined = true;
  // This flag on its own names no block to write, so the mask is refused.
  write.flags = kNormaliseTables;
  EXPECT_EQ(SimWriteCalibration(link, &write, nullptr, 0), kInvalidDataMask);
  write.size = sizeof write + 1;
  EXPECT_EQ(SimWriteCalibration(link, &write, nullptr, 0), kStructureIsIncorrectLength);
  link.Close();
  Do("set firmware 35");
  ASSERT_EQ(Open(), 0);
  // The record still has the wrong size and a mask without blocks, yet the error is about the
  // device: the unit's version is checked before either.
  EXPECT_EQ(SimWriteCalibration(link, &write, nullptr, 0), kSimulatorIsNotAV4Device);
  EXPECT_EQ(SimReadCalibration(link, nullptr, 0), kSimulatorIsNotAV4Device);
}

TEST_F(CalibrationTest, ServoCalibrationFilesRoundTripAndRefuseAChangedByte) {
  OpenSeeded();
  ASSERT_EQ(SimReadCalibration(link, nullptr, 0), 0);
  const std::string name = (dir_ / "tilt2").string();
  ServoCalibrationRequest request{};
  request.size = sizeof request;
  request.head = 2;
  request.axis = 1;
  // The request keeps a pointer into `name`, so that string must stay unchanged while the request
  // is in use. The extension ".VKS" is added by the library.
  request.fileName = name.c_str();
  request.servoType = 3;
  request.servoOffset = 4;
  request.flags = kServoFileGivenType | kServoFileGivenOffset;
  ASSERT_EQ(SimWriteServoCalibration(link, &request), 0);
  // Head 2 and axis 1 of the request are heads[1] and tables[1] in the engine.
  const auto tilt = Table(engine.heads[1].tables[1]);
  ASSERT_TRUE(std::filesystem::exists(name + ".VKS"));

  // Emptied so that the table compared next can only have been filled from the file.
  engine.heads[1].tables[1].clear();
  ASSERT_EQ(SimReadServoCalibration(link, name.c_str(), 2), 0);
  EXPECT_EQ(Table(engine.heads[1].tables[1]), tilt);
  EXPECT_EQ(link.typesLastRead[3], 3);
  EXPECT_TRUE(link.calibrationDefined);

  std::vector<uint8_t> bytes;
  ASSERT_EQ(platform.ReadWholeFile((name + ".VKS").c_str(), 1 << 16, &bytes), 0);
  // One bit is changed and the CRC is left as it was, so the file no longer agrees with its
  // checksum.
  bytes[20] ^= 0x04;
  ASSERT_EQ(platform.WriteWholeFile((name + ".VKS").c_str(), bytes.data(), bytes.size()), 0);
  EXPECT_EQ(SimReadServoCalibration(link, name.c_str(), 2), kCalibrationDataWithinSimulatorIsInvalid);
  EXPECT_FALSE(link.calibrationDefined) << "a failing read leaves none";
  EXPECT_EQ(SimReadServoCalibration(link, (dir_ / "absent").string().c_str(), 2), kCantOpenFirmwareFile);

  request.axis = 2;
  // The failed reads left no calibration defined. The flag is set again so that the axis is what
  // the write objects to.
  link.calibrationDefined = true;
  EXPECT_EQ(SimWriteServoCalibration(link, &request), kTheServoSpecifiedIsInvalid);
  // The axis is still the invalid 2, so this error shows that the size is checked first.
  request.size = 17;
  EXPECT_EQ(SimWriteServoCalibration(link, &request), kStructureIsIncorrectLength);
}

TEST_F(CalibrationTest, ServoValueArguments) {
  float value = -1;
  struct Case {
    uint16_t head, axis;
    uint16_t expected;
  };
  // Heads count from 1, so 0 and 3 lie just outside the range, and axis 2 is one past tilt. The
  // last case has valid arguments but a table of one point, which gives error 1.
  const Case cases[] = {
      {0, 0, kInvalidHeadNumber}, {3, 0, kInvalidHeadNumber}, {1, 2, kTheServoSpecifiedIsInvalid}, {1, 0, 1}};
  engine.heads[0].tables[0] = {{0.0f, 9000, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(GetServoValue(engine, c.head, c.axis, 5.0f, &value, 0), c.expected) << c.head << " " << c.axis;
}

}  // namespace
}  // namespace vk::link::testing

namespace vk::link::testing {
namespace {

// Gives PackCalibrationTables a rising table, a falling one and a short one, and checks the points
// and slopes it leaves. The points lie on straight lines, so the expected values can be worked out
// by hand.
TEST(CalibrationTablesTest, NormalisingMovesTheEndsTenDegreesOutAndTurnsFallingValues) {
  engine::EngineState state;
  engine::EngineInit(state);
  const float kTen = 0.1745329f;
  // Pan rises 2000 a radian; tilt falls 2000 a radian (a servo mounted the other way).
  state.heads[0].tables[0] = {{-0.6f, 8000, 0}, {-0.3f, 8600, 0}, {0.0f, 9200, 0}, {0.3f, 9800, 0}, {0.6f, 10400, 0}};
  state.heads[0].tables[1] = {{-0.6f, 8200, 0}, {-0.3f, 7600, 0}, {0.0f, 7000, 0}, {0.3f, 6400, 0}, {0.6f, 5800, 0}};
  state.heads[1].tables[0] = {{-0.5f, 8000, 0}, {0.5f, 10000, 0}};
  // The tables are filled by hand here, so the counts beside them have to be set to match.
  state.heads[0].geometry.panCount = state.heads[0].geometry.tiltCount = 5;
  state.heads[1].geometry.panCount = 2;
  PackCalibrationTables(state);
  const std::vector<ServoPoint>& pan = state.heads[0].tables[0];
  // The old end at -0.6 is replaced by one ten degrees beyond the inner point at -0.3, at about
  // -0.4745 radians. Its value is 9200 - 2000 * 0.4745, about 8251, and the tolerance of 1 covers
  // the rounding to a whole number.
  EXPECT_FLOAT_EQ(pan[0].angle, -0.3f - kTen);
  EXPECT_NEAR(pan[0].value, 9200 + 2000 * (-0.3f - kTen), 1.0f) << "on the line through the inner points";
  EXPECT_FLOAT_EQ(pan[4].angle, 0.3f + kTen);
  EXPECT_NEAR(pan[4].value, 9200 + 2000 * (0.3f + kTen), 1.0f);
  EXPECT_FLOAT_EQ(state.heads[0].geometry.panSlope, 2000.0f);
  const std::vector<ServoPoint>& tilt = state.heads[0].tables[1];
  // The centre value is 7000 and each value v becomes 14000 - v. The centre stays as it was, 7600
  // at -0.3 becomes 6400, and the slope of -2000 turns into 2000.
  EXPECT_EQ(tilt[2].value, 14000 - 7000);
  EXPECT_EQ(tilt[1].value, 14000 - 7600) << "values turned about the centre: rising with the angle";
  EXPECT_FLOAT_EQ(state.heads[0].geometry.tiltSlope, 2000.0f);
  // The cast drops the fraction, so the expected number is built with the same float factors and
  // cut in the same way.
  EXPECT_EQ(state.heads[0].geometry.tiltSteps,
            static_cast<uint16_t>(2000.0f * static_cast<float>(state.setup.ServoSpeed) * 0.0174533f * 0.018f));
  EXPECT_EQ(state.heads[1].tables[0][0].angle, -0.5f) << "a short table keeps its ends";
  // With two points the slope is taken straight from the ends: (10000 - 8000) / (0.5 + 0.5) =
  // 2000.
  EXPECT_FLOAT_EQ(state.heads[1].geometry.panSlope, 2000.0f);
  engine::EngineClose(state);
}

}  // namespace
}  // namespace vk::link::testing
