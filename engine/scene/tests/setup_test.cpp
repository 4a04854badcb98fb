/*
 * Checks how the engine loads its settings, derives working values from them, passes the settings
 * record to and from a caller, and joins file names. The engine tests run on an in-memory platform
 * that supplies settings, registry values and a system version, and counts reads, timer requests
 * and open registry keys. Whatever a test wants loaded must be placed there before its first
 * EngineInit, because later calls keep the settings already read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "fake_platform.h"
#include "setup.h"

using namespace vk::engine;
using vk::engine::testing::FakePlatform;

namespace {

// Ties a state to its own fake platform. The state holds a pointer to the os member, so a copy
// would still point at the original's platform. The destructor body closes the engine while both
// members are alive, and it also runs after tests that have already closed it.
struct Engine {
  FakePlatform os;
  EngineState state;
  Engine() { state.platform = &os; }
  ~Engine() { EngineClose(state); }
};

TEST(Setup, DefaultsMatchTheSettingsTable) {
  GraphSetup s = DefaultSetup();
  EXPECT_EQ(s.size, 80);
  // Walks the record as an array of 16-bit words, so the expected values depend on field order and
  // on there being no gaps: index 18 lands on offset 4 + 36 = 40. The two floats interrupt the run
  // and are compared by name.
  const int16_t* words = &s.TextureModels;
  // Integer defaults at offsets 4..40 in order, then 52..78.
  const int16_t first[] = {1, 0, 260, 1, 0, 0, 40, 20, 10, 1, 0, 1000, 60, 20, 40, 1, 2, 85, 0};
  for (size_t i = 0; i < sizeof first / sizeof first[0]; ++i) EXPECT_EQ(words[i], first[i]) << "offset " << 4 + 2 * i;
  EXPECT_EQ(s.SeparationAngle, 3.0f);
  EXPECT_EQ(s.MissAngleDelta, 3.0f);
  const int16_t second[] = {10, 30, 50, 30, 100, 100, 250, 1, 3, 0, 1, 20, 0, 0};
  const int16_t* tail = &s.LaserAdjustHalfEffectLow;
  for (size_t i = 0; i < sizeof second / sizeof second[0]; ++i)
    EXPECT_EQ(tail[i], second[i]) << "offset " << 52 + 2 * i;
}

TEST(Setup, KeyTableCoversEveryNamedValueOnce) {
  ASSERT_EQ(kSettingsKeyCount, 34);
  EXPECT_STREQ(kSettingsKeys[0].key, "TextureModels");
  EXPECT_STREQ(kSettingsKeys[33].key, "TestMode");
  int reals = 0;
  bool seen[80] = {};
  for (const SettingsKey& k : kSettingsKeys) {
    // Stops the test on failure, because the offset is used as an index into seen just below.
    ASSERT_LT(k.offset, 80u);
    EXPECT_FALSE(seen[k.offset]) << k.key;
    seen[k.offset] = true;
    // Offset 0 is the record's size, 42 lies between the integers and the floats, and 66 has a
    // default but no key. That accounts for the count: 19 + 2 + 14 values, less the one at 66,
    // gives 34.
    EXPECT_NE(k.offset, 0u);
    EXPECT_NE(k.offset, 42u);
    EXPECT_NE(k.offset, 66u);
    if (k.real) {
      ++reals;
      EXPECT_TRUE(k.offset == 44 || k.offset == 48) << k.key;
    }
  }
  EXPECT_EQ(reals, 2);
}

TEST(Setup, SettingsFileIsReadOnceWithTypesAndDefaults) {
  Engine e;
  e.os.settings = {{"ServoSpeed", "300"},
                   {"SeparationAngle", "2.5"},
                   {"MaxHeadAngle", ""},
                   {"ShotLatency", "70000"},
                   {"FrameLatency", " 5"}};
  ASSERT_EQ(EngineInit(e.state), 0);
  EXPECT_EQ(e.state.setup.ServoSpeed, 300);
  EXPECT_FLOAT_EQ(e.state.setup.SeparationAngle, 2.5f);
  EXPECT_EQ(e.state.setup.MaxHeadAngle, 85);                          // empty keeps the default
  // 70000 - 65536 = 4464 is what remains in 16 bits.
  EXPECT_EQ(e.state.setup.ShotLatency, static_cast<int16_t>(70000));  // stored in 16 bits
  EXPECT_EQ(e.state.setup.FrameLatency, 5);
  EXPECT_EQ(e.os.settingsReads, 34);

  // A changed source value must not show up after a second init, and the read count must stay at
  // one per key.
  e.os.settings["ServoSpeed"] = "111";
  ASSERT_EQ(EngineInit(e.state), 0);
  EXPECT_EQ(e.state.setup.ServoSpeed, 300);
  EXPECT_EQ(e.os.settingsReads, 34);
}

TEST(Setup, InitAndCloseBalanceRegistryAndTimer) {
  Engine e;
  // Repeated inits without a close must not stack up: the counts stay at 1, so the single close
  // after the loop brings them to 0.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(EngineInit(e.state), 0);
    EXPECT_TRUE(e.state.initialised);
    EXPECT_EQ(e.os.timerRequests, 1);
    EXPECT_EQ(e.os.registryOpen, 1);
    EXPECT_NE(e.state.worldBuffer, nullptr);
    EXPECT_EQ(e.state.version, 0x40045u);
  }
  EngineClose(e.state);
  EXPECT_FALSE(e.state.initialised);
  EXPECT_EQ(e.os.timerRequests, 0);
  EXPECT_EQ(e.os.registryOpen, 0);
  EXPECT_EQ(e.state.worldBuffer, nullptr);
  EngineClose(e.state);  // safe twice
  EXPECT_EQ(e.os.timerRequests, 0);
}

TEST(Setup, InitResetsHeadsToTheirCentres) {
  Engine e;
  ASSERT_EQ(EngineInit(e.state), 0);
  for (const HeadState& h : e.state.heads) {
    // Two 16-bit values packed into one word, 9200 in the low half and 7000 in the high half.
    EXPECT_EQ(h.lastLaserWord, 9200u | (7000u << 16));
    EXPECT_EQ(h.geometry.panSlope, 3500.0f);
    EXPECT_EQ(h.geometry.tiltSlope, 3500.0f);
    EXPECT_EQ(h.geometry.defined, 0);
  }
}

TEST(Setup, GetSetupCopiesAtMostTheRecord) {
  Engine e;
  ASSERT_EQ(EngineInit(e.state), 0);
  // The caller's size limits the copy and comes back clamped to 0..80. bytesChanged includes the
  // size field itself, so sizes 0 and -5 still change 4 bytes.
  struct Case {
    int32_t size;
    int32_t expectedSize;
    size_t bytesChanged;
  } cases[] = {{4, 4, 4}, {80, 80, 80}, {200, 80, 80}, {20, 20, 20}, {0, 0, 4}, {-5, 0, 4}};
  for (const Case& c : cases) {
    unsigned char buffer[200];
    // The fill pattern exposes any write beyond the expected bytes.
    std::memset(buffer, 0xAB, sizeof buffer);
    std::memcpy(buffer, &c.size, 4);
    ASSERT_EQ(GetSetup(e.state, reinterpret_cast<GraphSetup*>(buffer)), 0);
    int32_t size;
    std::memcpy(&size, buffer, 4);
    EXPECT_EQ(size, c.expectedSize) << c.size;
    for (size_t i = 4; i < sizeof buffer; ++i) {
      bool copied = i < c.bytesChanged;
      if (copied)
        EXPECT_EQ(buffer[i], reinterpret_cast<const unsigned char*>(&e.state.setup)[i]) << c.size << " at " << i;
      else
        ASSERT_EQ(buffer[i], 0xAB) << c.size << " at " << i;
    }
  }
  EXPECT_EQ(GetSetup(e.state, nullptr), vk::kStructureIsIncorrectLength);
}

TEST(Setup, WriteSetupClampsTheSizeAndApplies) {
  Engine e;
  ASSERT_EQ(EngineInit(e.state), 0);
  unsigned char buffer[120] = {};
  GraphSetup s = DefaultSetup();
  // Claims 40 bytes more than the record has; the clamped size must be written back to the caller
  // as well as stored.
  s.size = 120;
  s.ServoSmoothing = 100;
  s.MaxHeadAngle = 70;
  std::memcpy(buffer, &s, sizeof s);
  std::memset(buffer + 80, 0x5A, 40);
  ASSERT_EQ(WriteSetup(e.state, reinterpret_cast<GraphSetup*>(buffer)), 0);
  int32_t size;
  std::memcpy(&size, buffer, 4);
  EXPECT_EQ(size, 80);
  EXPECT_EQ(e.state.setup.size, 80);
  EXPECT_EQ(e.state.setup.MaxHeadAngle, 70);
  // Smoothing 100 gives factor 1, which shows that derived values are recalculated on a write.
  EXPECT_FLOAT_EQ(e.state.smoothingFactor, 1.0f);

  // A short record moves only its own bytes.
  GraphSetup small = DefaultSetup();
  small.size = 10;
  small.TextureModels = 0;
  small.SoftwareRender = 0;
  small.ServoSpeed = 999;    // offset 8, within 10 bytes
  small.NewCameraAlign = 7;  // offset 10, beyond
  ASSERT_EQ(WriteSetup(e.state, &small), 0);
  EXPECT_EQ(e.state.setup.ServoSpeed, 999);
  EXPECT_EQ(e.state.setup.NewCameraAlign, 1);
  EXPECT_EQ(WriteSetup(e.state, nullptr), vk::kStructureIsIncorrectLength);
}

// The factor follows 10^((100 - smoothing) / 50): 60 gives 10^0.8, 0 gives 100. List bases 0 and 1
// are kept, while 2 becomes 0 on system 10 and 1 on system 5. Registry mode 2 turns software
// rendering on only if the automatic setting is on.
TEST(Setup, ApplySetupDerivesItsValues) {
  struct Case {
    int16_t smoothing;
    float factor;
    int osMajor;
    int16_t listBase;
    int16_t expectedListBase;
    uint32_t registryMode;
    int16_t software, automatic;
    int16_t expectedSoftware, expectedAutomatic;
  } cases[] = {
      {60, static_cast<float>(std::pow(10.0, 0.8)), 10, 2, 0, 0, 0, 1, 0, 1},
      {100, 1.0f, 5, 2, 1, 0, 0, 1, 0, 1},  // an XP-era system numbers lists from 1
      {0, 100.0f, 6, 1, 1, 2, 0, 1, 1, 0},  // registry mode 2 switches to software rendering
      {60, static_cast<float>(std::pow(10.0, 0.8)), 10, 0, 0, 2, 0, 0, 0, 0},
      {60, static_cast<float>(std::pow(10.0, 0.8)), 10, 7, 0, 0, 1, 1, 1, 0},  // software on: automatic off
  };
  for (const Case& c : cases) {
    // A fresh engine for each case, since settings are read only once per state.
    Engine e;
    e.os.osMajor = c.osMajor;
    // Zero here means no registry entry at all; a stored zero has its own test below.
    if (c.registryMode != 0) e.os.registry["SoftwareRender"] = c.registryMode;
    e.os.settings["ServoSmoothing"] = std::to_string(c.smoothing);
    e.os.settings["glListBase"] = std::to_string(c.listBase);
    e.os.settings["SoftwareRender"] = std::to_string(c.software);
    e.os.settings["AutomaticSoftwareRender"] = std::to_string(c.automatic);
    ASSERT_EQ(EngineInit(e.state), 0);
    // The tolerance scales with the factor, so 100 may be off by 0.001.
    EXPECT_NEAR(e.state.smoothingFactor, c.factor, c.factor * 1e-5f) << c.smoothing;
    EXPECT_EQ(e.state.setup.glListBase, c.expectedListBase);
    EXPECT_EQ(e.state.setup.SoftwareRender, c.expectedSoftware);
    EXPECT_EQ(e.state.setup.AutomaticSoftwareRender, c.expectedAutomatic);
    EXPECT_EQ(e.state.softwareRender, c.expectedSoftware != 0);
    EXPECT_EQ(e.state.automaticSoftwareRender, c.expectedAutomatic != 0);
  }
}

TEST(Setup, RegistryZeroLeavesTheRenderingModeAlone) {
  Engine e;
  e.os.registry["SoftwareRender"] = 0;
  ASSERT_EQ(EngineInit(e.state), 0);
  EXPECT_EQ(e.state.softwareRenderMode, 0u);
  EXPECT_EQ(e.state.setup.AutomaticSoftwareRender, 1);
}

TEST(BuildFileName, JoinsFolderNameAndExtension) {
  EngineState state;
  std::string longName(300, 'a');
  // Length 0 takes the whole name. A name with a folder or drive ignores the default path, and one
  // with an extension keeps it. The 300-character name is cut to 256 and gets no extension.
  struct Case {
    std::string name;
    uint16_t length;
    const char* path;
    const char* extension;
    std::string expected;
  } cases[] = {
      {"tree", 0, "C:\\Scenes\\world.wdf", ".MDL", "C:\\Scenes\\tree.MDL"},
      {"D:\\Models\\tree.mdl", 0, "C:\\Scenes\\world.wdf", ".MDL", "D:\\Models\\tree.mdl"},
      {"tree.tex", 0, "C:\\Scenes\\", ".MDL", "C:\\Scenes\\tree.tex"},
      {"sub\\tree", 0, "C:\\Scenes\\", ".MDL", "sub\\tree.MDL"},
      {"A:tree", 0, "C:\\Scenes\\", ".MDL", "A:tree.MDL"},
      {"my.dir\\tree", 0, "C:\\x\\", ".MDL", "my.dir\\tree.MDL"},  // a dot before the folder is no extension
      {"tree", 0, "plainname", ".MDL", "tree.MDL"},                // a path without a folder adds nothing
      {"tree", 0, nullptr, ".MDL", "tree.MDL"},
      {"tree", 0, "C:\\Scenes\\", nullptr, "C:\\Scenes\\tree"},
      {"treehouse", 4, "C:\\S\\", ".MDL", "C:\\S\\tree.MDL"},  // an explicit length
      {longName, 0, "C:\\S\\", ".MDL", "C:\\S\\" + std::string(256, 'a')},
  };
  for (const Case& c : cases) {
    const char* result = BuildFileName(state, c.name.c_str(), c.length, c.path, c.extension);
    EXPECT_EQ(std::string(result), c.expected) << c.name;
  }
}

TEST(BuildFileName, DefaultPathMayBeTheBufferItself) {
  EngineState state;
  const char* first = BuildFileName(state, "C:\\Scenes\\world", 0, nullptr, ".WDF");
  ASSERT_STREQ(first, "C:\\Scenes\\world.WDF");
  // The earlier result serves as the default path, so its folder must survive while the new name
  // replaces "world.WDF".
  EXPECT_STREQ(BuildFileName(state, "tree", 0, first, ".MDL"), "C:\\Scenes\\tree.MDL");
}

}  // namespace
