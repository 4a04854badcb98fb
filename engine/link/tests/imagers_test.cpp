// Imagers (detection, settings and their register values), the status query, the acoustic
// release's threshold and arming, and the single-function exports: laser, shot detection,
// imager information, backlash polarity and servo offsets.
#include <cstring>
#include <string>
#include <vector>

#include "imagers.h"
#include "model_link.h"
#include "unit_settings.h"

namespace vk::link::testing {
namespace {

using Lines = std::vector<std::string>;

// Checks the two register functions alone, with no link. For exposure 60 on type 2, (50 x 60 + 55)
// / 111 - 2 is 27 - 2 = 25 in whole-number division; exposure 4 gives 2 - 2 = 0, and 326 gives
// 145.
TEST(ImagerRegisters, GainAndExposureRegisters) {
  struct Case {
    uint8_t type;
    int32_t gain;
    uint8_t gainRegister;
    int32_t exposure;
    uint8_t exposureRegister;
  };
  const Case cases[] = {
      // Type 3: gain 100 -> 42 with bit 16 -> 13 with bit 32: 13 | 48.
      {3, 100, 61, 60, 46},
      {3, 15, 15, 1, 1},
      {3, 16, 16, 330, 253},
      {3, 480, 255, 100, 77},
      // Other types: gain / 2, exposure (50 e + 55) / 111 - 2.
      {2, 24, 12, 60, 25},
      {2, 62, 31, 326, 145},
      {1, 0, 0, 4, 0},
  };
  for (const Case& c : cases) {
    // The cast to int makes the failure message show the type as a number; a uint8_t would be
    // streamed as a character.
    EXPECT_EQ(ImagerGainRegister(c.type, c.gain), c.gainRegister) << int(c.type) << " " << c.gain;
    EXPECT_EQ(ImagerExposureRegister(c.type, c.exposure), c.exposureRegister) << int(c.type) << " " << c.exposure;
  }
}

class ImagerTest : public LinkFixture {
 protected:
  // The braces zero the channel gains and the DAC offset, so a test that leaves them alone works
  // with gain and exposure, and sees one channel command of 00 and a DAC offset of 00.
  ImagerRecordV4 Record(int16_t gain, int16_t exposure, uint16_t flags) {
    ImagerRecordV4 r{};
    r.size = sizeof r;
    r.settings.gain = gain;
    r.settings.exposure = exposure;
    r.flags = flags;
    return r;
  }
};

TEST_F(ImagerTest, ComputedGainAndExposureOfAType2Imager) {
  ASSERT_EQ(Open(), 0);
  // Defaults of a type-2 imager: gain D = 24, exposure E = 60.
  struct Case {
    int16_t gain, exposure;
    uint16_t flags;
    int16_t gainOut, exposureOut;
    uint16_t result;
  };
  // Flag 0x02 takes the values relative to the defaults, 0x04 takes them as register values, and
  // 0x10 clamps without an error. With 0x40 relative values follow other formulas: gain -8 gives
  // 652 / 24 - 16 = 27 - 16 = 11. Without 0x10 an absolute value out of range returns its error,
  // yet the record still receives the limit, 326 or 62.
  const Case cases[] = {
      {0, 0, 0x08, 24, 60, 0},     // both 0: the defaults
      {8, 10, 0x0a, 44, 70, 0},    // 8 + 24 + (8 x 24 + 8) / 16; 10 + 60
      {-8, -10, 0x4a, 11, 52, 0},  // (384 + 4 + 264) / 24 - 16; (3840 + 5 + 32) / 74
      {0, 32, 0x4a, 24, 90, 0},    // (32 x 60 + 32) / 64 + 60
      {10, 20, 0x0c, 20, 49, 0},   // register values: doubled; (20 x 111 + 247) / 50
      {20, 400, 0x08, 20, 326, kImagerExposureValueIsInvalid},
      {70, 100, 0x08, 62, 100, kImagerGainValueIsInvalid},
      {10, 100, 0x18, 18, 100, 0},  // clamped without error; type 2 at least 18
  };
  for (const Case& c : cases) {
    ImagerRecordV4 r = Record(c.gain, c.exposure, c.flags);
    EXPECT_EQ(SimImagerV4(link, 1, &r), c.result) << c.gain << " " << c.exposure << " " << c.flags;
    EXPECT_EQ(r.settings.gain, c.gainOut) << c.gain << " " << c.flags;
    EXPECT_EQ(r.settings.exposure, c.exposureOut) << c.exposure << " " << c.flags;
  }
  ImagerRecordV4 r = Record(100, 0, 0x20);  // register values back, nothing sent
  r.settings.exposure = 60;
  // Head 2 carries the type-3 imager, so the results must agree with the type-3 rows of the
  // register test: gain 100 gives 61 and exposure 60 gives 46.
  ASSERT_EQ(SimImagerV4(link, 2, &r), 0);
  EXPECT_EQ(r.settings.gain, 61) << "type 3 register of gain 100";
  EXPECT_EQ(r.settings.exposure, 46);
}

TEST_F(ImagerTest, OutOfRangeExposureIsSentClampedOnlyWhenRelative) {
  ASSERT_EQ(Open(), 0);
  Do("log clear");
  ImagerRecordV4 r = Record(20, 400, 0x01);
  EXPECT_EQ(SimImagerV4(link, 1, &r), kImagerExposureValueIsInvalid);
  EXPECT_EQ(Received(), Lines{}) << "nothing is sent";
  r = Record(0, 340, 0x02);  // 340 + 60 = 400: clamped to 326 and sent
  EXPECT_EQ(SimImagerV4(link, 1, &r), 0);
  // Gain 0 relative to the default 24 goes out as 24 / 2 = 12, or 0c; the clamped exposure 326
  // becomes register 145, or 91. The zero channel gains and DAC offset follow.
  EXPECT_EQ(Received(), (Lines{"86 00 01 0c", "86 00 02 91", "86 00 04 00", "86 00 03 00"}));
}

// The second byte of a frame is the head counted from 0, the third selects the register. Four
// equal channel gains go out as one plain value. Differing gains go out one by one as 0x80, plus
// the channel from 0 shifted left by 5, plus the gain: channel 2 with gain 6 is 0x80 + 0x20 + 6 =
// a6. The DAC offset is sent as a signed byte, so -3 is fd.
TEST_F(ImagerTest, ChannelGainsAndDacOffsetGoOutPerType) {
  ASSERT_EQ(Open(), 0);
  struct Case {
    uint16_t head;
    uint8_t channels[4];
    int8_t dac;
    uint16_t flags;
    Lines expected;
    uint16_t result;
  };
  const Case cases[] = {
      {1,
       {5, 6, 7, 8},
       -3,
       0x01,
       {"86 00 01 0c", "86 00 02 19", "86 00 04 85", "86 00 04 a6", "86 00 04 c7", "86 00 04 e8", "86 00 03 fd"},
       0},
      // Type 3 uses channels 1, 2 and 4; the third takes the fourth's value.
      {2, {9, 9, 1, 9}, 4, 0x01, {"86 01 01 0b", "86 01 02 2e", "86 01 04 09", "86 01 03 04"}, 0},
      {2, {9, 9, 1, 9}, 4, 0x05, {"86 01 01 0b", "86 01 02 2e", "86 01 04 09"}, 0},  // registers: no DAC offset
      {1, {0, 0, 0, 0}, 40, 0x01, {}, kImagerDACOffsetValueIsInvalid},
      {1, {32, 0, 0, 0}, 0, 0x01, {}, kImagerGainValueIsInvalid},
      {0, {1, 1, 1, 1}, 0, 0x01, {}, kTheHeadTypesAreIncompatible},  // both at once: types 2 and 3
      {3, {1, 1, 1, 1}, 0, 0x01, {}, kInvalidHeadNumber},
  };
  for (const Case& c : cases) {
    Do("log clear");
    ImagerRecordV4 r = Record(0, 0, c.flags);
    std::memcpy(r.settings.channelGain, c.channels, 4);
    r.settings.dacOffset = c.dac;
    if (c.flags & 0x04) {
      r.settings.gain = 11;  // register values: 22 and (27 x 111 + 247) / 50 = 64
      r.settings.exposure = 27;
    }
    EXPECT_EQ(SimImagerV4(link, c.head, &r), c.result) << c.head << " " << c.flags;
    Lines got = Received();
    // With register values the first two lines, gain and exposure, are cut from both lists, and
    // the comparison covers what follows them. The size test keeps the erase within bounds when
    // fewer lines arrived, so the comparison reports the failure.
    if (c.flags & 0x04) got.erase(got.begin(), got.size() < 2 ? got.end() : got.begin() + 2);
    Lines expected = c.expected;
    // There is no size test here: a row with flag 0x04 must list at least two expected lines.
    if (c.flags & 0x04) expected.erase(expected.begin(), expected.begin() + 2);
    EXPECT_EQ(got, expected) << c.head << " " << c.flags;
  }
}

TEST_F(ImagerTest, ImagerErrorReplyBecomes113AndAOneImagerUnitTakesAnyHead) {
  // The imagers are detected during the open, so a change to them has to come before it; the
  // second half of the test closes and reopens for the same reason.
  Do("set imager2 0");
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(record.imagerCount, 1);
  Do("log clear");
  ImagerRecordV4 r = Record(0, 0, 0x01);
  ASSERT_EQ(SimImagerV4(link, 2, &r), 0);
  EXPECT_EQ(Received().front(), "86 00 01 0c") << "head 2 asked, head 1 set";
  Do("fault error 6 1");
  EXPECT_EQ(SimImagerV4(link, 1, &r), kErrorCommunicatingWithImager);
  link.Close();
  Do("set imager1 0");
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(SimImagerV4(link, 1, &r), kSimulatorHasNoHeads);
  Do("set power 0");
  uint16_t status = 0;
  // The status query lets the link learn that the power is gone. Both imagers are still absent at
  // this point, so the next result also shows that the power check comes before the check for
  // heads.
  ASSERT_EQ(SimStatus(link, &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(SimImagerV4(link, 1, &r), kSimulatorExternalPowerIsSwitchedOff);
}

TEST_F(ImagerTest, DetectionAcrossFirmwareAndImagerGenerations) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    uint16_t types[2];
    uint16_t count;
    uint16_t versions[2];
  };
  // An imager that fails a check keeps its type in the record but is not counted, and its version
  // stays 0. The calibration row uses 2033, the first value past the limit.
  const Case cases[] = {
      {"newer", {}, {2, 3}, 2, {45, 45}},
      {"firmware 27 asks the chip ids",
       {"set firmware 27", "set imager1 1", "set chip1 0x1911E", "set imager-fw1 25", "set imager2 2",
        "set imager-fw2 35"},
       {1, 2},
       2,
       {25, 35}},
      {"firmware 26: type 1 everywhere",
       {"set firmware 26", "set imager-fw1 20", "set imager-fw2 20"},
       {1, 1},
       2,
       {20, 20}},
      {"an old type-2 imager with firmware below 30 is no type 2",
       {"set firmware 35", "set imager-fw1 25"},
       {2, 3},
       1,
       {0, 45}},
      {"a calibration word above 2032", {"set calibration2 2033"}, {2, 3}, 1, {45, 0}},
      {"a head without an imager", {"set imager2 0"}, {2, 0}, 1, {45, 0}},
      {"a type-2 probe that fails becomes type 4", {"fault error 6 1"}, {4, 3}, 1, {0, 45}},
  };
  for (const Case& c : cases) {
    Do("reset");
    for (const std::string& s : c.settings) Do(s);
    // Zeroed just before the open, so that the 75 ms checked below were slept during this open and
    // not in an earlier row.
    platform.slept = 0;
    Open();
    EXPECT_EQ(record.imagerType[0], c.types[0]) << c.name;
    EXPECT_EQ(record.imagerType[1], c.types[1]) << c.name;
    EXPECT_EQ(record.imagerCount, c.count) << c.name;
    EXPECT_EQ(record.imagerVersion[0], c.versions[0]) << c.name;
    EXPECT_EQ(record.imagerVersion[1], c.versions[1]) << c.name;
    // This picks the chip-id row by its first setting, so rewording that string would silently
    // skip the block. Entries 0 to 2 of the log are status, centring and motion control; the chip
    // selections for the two heads follow. Firmware 27 speaks the older protocol, hence 0e without
    // bit 7.
    if (c.settings.size() > 1 && c.settings[0] == "set firmware 27") {
      Lines log = Received();
      EXPECT_EQ(log[3], "0e 00 00 00 00") << c.name;
      EXPECT_EQ(log[4], "0e 01 00 00 00") << c.name;
      EXPECT_GE(platform.slept.load(), 75u) << "75 ms after the last selection";
    }
    link.Close();
  }
}

TEST_F(ImagerTest, SingleHeadSettingAndTheGeometryLimitTheHeads) {
  engine.setup.SingleHead = 1;
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(record.imagerCount, 1);
  EXPECT_EQ(record.imagerType[1], 0);
  link.Close();
  engine.setup.SingleHead = 2;
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(record.imagerCount, 1);
  // Masked, because unitFlags carries other bits too, such as external power.
  EXPECT_EQ(record.unitFlags & kUnitOnlyHead2Imager, kUnitOnlyHead2Imager);
  link.Close();
  // Back to 0, so that the undefined geometry of head 2 is what brings the count down to one.
  engine.setup.SingleHead = 0;
  engine.env.word |= engine::kEnvSimulator;
  engine.heads[0].geometry.defined = 1;
  engine.heads[1].geometry.defined = 0;
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(record.imagerCount, 1) << "the geometry defines head 1 only";
}

TEST_F(ImagerTest, AcousticThresholdAndItsRecord) {
  ASSERT_EQ(Open(), 0);
  Do("log clear");
  uint16_t level = 0;
  ASSERT_EQ(SimARThreshold(link, 70, &level), 0);
  EXPECT_EQ(level, 72);
  EXPECT_EQ(link.threshold, 70);
  // The level pointer may be null when the caller does not want the measured level.
  EXPECT_EQ(SimARThreshold(link, 0, nullptr), 0);
  EXPECT_EQ(link.threshold, 70) << "0 asks without setting";
  EXPECT_EQ(Received(), (Lines{"8b 46", "8b 00"}));

  // Flag 0x01 sends the threshold, 0x02 writes the value used back, 0x04 counts linearly from the
  // base 60 and 0x08 counts in logarithmic steps, 40 of which raise the threshold to the power
  // 1.15. Without 0x04 or 0x08 the value is the threshold itself, held at 255, and the result is
  // the measured level.
  struct Case {
    uint16_t value, flags;
    const char* sent;
    uint16_t valueOut;
    int16_t result;
    const char* acoustic;
  };
  // The order of the rows matters, because a row that sends nothing is measured against the
  // threshold left by the row before: the fourth needs the 35 set by the third, and the last needs
  // the 1. New rows must not come between them.
  const Case cases[] = {
      {0, 0x07, "8b 3c", 60, 12, "72"},      // relative to the base 60: sends 60; 72 - 60
      {40, 0x0b, "8b 6e", 110, -27, "72"},   // 60 ^ 1.15 = 110; 40 ln(ln 72 / ln 110) / ln 1.15
      {65496, 0x0b, "8b 23", 35, 0, "35"},   // -40: 60 ^ (1 / 1.15) = 35
      {5, 0x04, "8b 00", 5, 72 - 35, "72"},  // not sent: the threshold in force stays 35
      {90, 0x01, "8b 5a", 90, -32768, "0"},  // nothing measured: 0x8000
      {300, 0x03, "8b ff", 255, 72, "72"},   {1, 0x01, "8b 01", 1, 72, "72"},  // a threshold of 1 ...
      {40, 0x08, "8b 00", 110, 32767, "72"},  // ... has no logarithm: the result is held at the top
  };
  for (const Case& c : cases) {
    Do(std::string("set acoustic ") + c.acoustic);
    Do("log clear");
    ARThresholdRecord r{};
    r.size = sizeof r;
    r.value = c.value;
    r.flags = c.flags;
    ASSERT_EQ(SimARThresholdEx(link, &r), 0) << c.value << " " << c.flags;
    EXPECT_EQ(Received(), Lines{c.sent}) << c.value << " " << c.flags;
    EXPECT_EQ(r.result, c.result) << c.value << " " << c.flags;
    if (c.flags & 0x02) {
      EXPECT_EQ(r.value, c.valueOut) << c.value;
    } else {
      EXPECT_EQ(r.value, c.value) << "written back only when asked";
    }
  }
  ARThresholdRecord wrong{};
  wrong.size = 12;
  EXPECT_EQ(SimARThresholdEx(link, &wrong), kStructureIsIncorrectLength);
}

TEST_F(ImagerTest, ImagerInformation) {
  struct Case {
    uint16_t head, type;
    bool open;
    uint16_t result;
    uint16_t frame[4];
    uint16_t typeOut, version;
  };
  // Head 0 asks by type and needs no link; heads 1 and 2 report the detected imager and need an
  // open one. Once opened, the link stays open, so the closed rows must come first. Width and
  // height are twice the largest coordinate plus one: 2 x (355 + 1) = 712.
  const Case cases[] = {
      {0, 3, false, 0, {639, 479, 1280, 960}, 3, 0},
      {0, 1, false, 0, {163, 123, 328, 248}, 1, 0},
      {0, 4, false, kImagerTypeIsUnknown, {0, 0, 0, 0}, 4, 0},
      {1, 0, false, kSimulatorIsNotOpen, {0, 0, 0, 0}, 0, 0},
      {1, 0, true, 0, {355, 291, 712, 584}, 2, 45},
      {2, 0, true, 0, {639, 479, 1280, 960}, 3, 45},
      {3, 0, true, kInvalidHeadNumber, {0, 0, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    if (c.open && !link.isOpen()) {
      ASSERT_EQ(Open(), 0);
    }
    ImagerInfoRecord r{};
    r.size = sizeof r;
    r.head = c.head;
    r.imagerType = c.type;
    EXPECT_EQ(GetImagerInfo(link, &r), c.result) << c.head << " " << c.type;
    // For a failed call the result alone is checked; the other columns of such a row are
    // placeholders.
    if (c.result != 0) continue;
    EXPECT_EQ((std::vector<uint16_t>{r.largestX, r.largestY, r.width, r.height}),
              std::vector<uint16_t>(c.frame, c.frame + 4));
    EXPECT_EQ(r.imagerType, c.typeOut);
    EXPECT_EQ(r.version, c.version);
  }
}

class SettingsTest : public LinkFixture {
 protected:
  // Clearing the log drops the commands of the open, so each test sees just its own. If the open
  // fails, the fatal assertion keeps the test body from running.
  void SetUp() override {
    ASSERT_EQ(Open(), 0);
    Do("log clear");
  }
};

TEST_F(SettingsTest, LaserCommandsPerHead) {
  struct Case {
    uint16_t head, on;
    Lines expected;
    uint16_t result;
  };
  // In the data byte 0x04 and 0x08 select heads 1 and 2, while 0x01 and 0x02 switch their lasers
  // on. Head 1 on is 4 + 1 = 05; head 2 off is 08 alone, which leaves head 1's laser as it was.
  // The state checked after the loop depends on this order.
  const Case cases[] = {
      {0, 1, {"8d 0f"}, 0},  // both heads
      {1, 1, {"8d 05"}, 0},
      {2, 0, {"8d 08"}, 0},
      {3, 1, {}, kInvalidHeadNumber},
  };
  for (const Case& c : cases) {
    Do("log clear");
    SimLaserRecord r{};
    r.size = sizeof r;
    r.head = c.head;
    r.laser = c.on;
    EXPECT_EQ(SimLaser(link, &r), c.result) << c.head;
    EXPECT_EQ(Received(), c.expected) << c.head;
  }
  EXPECT_FALSE(bridge.unit().laser(1));
  EXPECT_TRUE(bridge.unit().laser(0));
  SimLaserRecord wrong{};
  wrong.size = 10;
  EXPECT_EQ(SimLaser(link, &wrong), kStructureIsIncorrectLength);
}

TEST_F(SettingsTest, UnitChecksComeBeforeAnythingIsSent) {
  SimLaserRecord r{};
  r.size = sizeof r;
  r.head = 1;
  Do("set status-bits 0x40");  // head 1's imager EEPROM marked invalid
  uint16_t status = 0;
  // The checks use the status the link last received, so each change to the unit needs a query
  // before it shows. The single 84 in the log below is the second query; the refused laser calls
  // sent nothing.
  ASSERT_EQ(SimStatus(link, &status), 0);
  Do("log clear");
  EXPECT_EQ(SimLaser(link, &r), kEEPROMOrImagerEEPROMIsCorrupt);
  Do("set status-bits 0");
  Do("set power 0");
  ASSERT_EQ(SimStatus(link, &status), 0);
  EXPECT_EQ(SimLaser(link, &r), kSimulatorExternalPowerIsSwitchedOff);
  EXPECT_EQ(Received(), (Lines{"84"}));
  link.Close();
  EXPECT_EQ(SimLaser(link, &r), kSimulatorIsNotOpen);
}

TEST_F(SettingsTest, ShotDetectionSendsTheHeadModeThenTheDetectionBit) {
  SimShotDetectRecord r{};
  r.size = sizeof r;
  r.head = 1;
  r.enable = 1;
  r.mode = 0x0c;
  ASSERT_EQ(SimShotDetect(link, &r), 0);
  ASSERT_EQ(SimShotDetect(link, &r), 0);  // the same mode again: no head-mode command
  // The record still holds mode 0x0c, but switching detection off sends head mode 0 before it
  // clears the detection bit.
  r.enable = 0;
  ASSERT_EQ(SimShotDetect(link, &r), 0);
  EXPECT_EQ(Received(), (Lines{"86 00 48 00", "8a 81 01", "8a 81 01", "86 00 00 00", "8a 80 00"}));
  // Head 0 means both heads for the laser, but shot detection needs one particular head.
  r.head = 0;
  EXPECT_EQ(SimShotDetect(link, &r), kInvalidHeadNumber);
}

TEST_F(SettingsTest, AcousticReleaseArmsAtOnceOrByTimer) {
  engine.setup.AcReleaseDelay = 0;
  ASSERT_EQ(SimAcousticRelease(link, 1, 0), 0);
  // Armed at once: event 12 came from this thread, before the call returned.
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0].event, 12);
  EXPECT_EQ(Received(), (Lines{"8a c0 40"}));
  EXPECT_TRUE(link.releaseArmed);

  Do("log clear");
  ASSERT_EQ(SimAcousticRelease(link, 0, 0), 0);
  EXPECT_EQ(Received(), (Lines{"8a 80 00"}));
  EXPECT_FALSE(link.releaseArmed);

  // A minimum beyond the longest move (2000 ms) is what counts.
  ASSERT_EQ(SimAcousticRelease(link, 1, 3000), 0);
  EXPECT_TRUE(link.signals().TimerRunning(Signal::kArmTimer));
  ASSERT_EQ(SimAcousticRelease(link, 0, 0), 0);
  EXPECT_FALSE(link.signals().TimerRunning(Signal::kArmTimer));

  // A short delay arms from the motion thread.
  engine.setup.AcReleaseDelay = 40;
  Do("log clear");
  ASSERT_EQ(SimAcousticRelease(link, 1, 0), 0);
  // Event 12 now comes from another thread, so the test polls for up to about a second. Exactly
  // two events in all also shows that the cancelled 3000 ms timer reported nothing.
  for (int i = 0; i < 200 && Events().size() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(Events().size(), 2u);
  EXPECT_EQ(Events()[1].event, 12);
  EXPECT_EQ(Received(), (Lines{"8a c0 40"}));
}

TEST_F(SettingsTest, BacklashPolarityAndServoOffsetAdjustments) {
  const uint8_t polarity[4] = {1, 0, 0, 1};
  BacklashPolarity(link, polarity);
  // Each of the four entries fills one byte of a single atomic word; a null pointer clears the
  // word.
  EXPECT_EQ(link.backlashPolarity.load(), 0x01000001u);
  BacklashPolarity(link, nullptr);
  EXPECT_EQ(link.backlashPolarity.load(), 0u);

  engine.servo.kept[1] = 100;
  const int16_t adjust[4] = {5, -5, 7, -7};
  ServoOffsets(engine, adjust);
  EXPECT_EQ(engine.servo.adjust[1], -5);
  // The effective offset is the kept one plus the adjustment, 100 - 5 = 95. A null pointer drops
  // the adjustment and leaves the kept value untouched.
  EXPECT_EQ(engine.servo.effective[1], 95);
  ServoOffsets(engine, nullptr);
  EXPECT_EQ(engine.servo.effective[1], 100);
  link.Close();
  // Set while the link is closed, so adjust[0] is 5 before the open and the 0 afterwards must come
  // from the open itself.
  ServoOffsets(engine, adjust);
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(engine.servo.adjust[0], 0) << "every open clears the adjustments";
}

}  // namespace
}  // namespace vk::link::testing
