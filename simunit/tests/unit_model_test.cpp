// The emulated unit at the byte level: what it answers to each command, its boot loader, its
// memories surviving a reopen, its 18 ms tick and the faults a test can inject.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bridge.h"
#include "control.h"
#include "control_lines.h"
#include "unit_model.h"

namespace simunit {
namespace {

using Bytes = std::vector<uint8_t>;

class UnitTest : public ::testing::Test {
 protected:
  UnitTest() : bridge(clock) {}
  UnitModel& unit() { return bridge.unit(); }
  Bytes Exchange(const Bytes& command) {
    unit().Receive(command.data(), command.size());
    return Drain();
  }
  Bytes Drain() {
    Bytes out(unit().Pending());
    unit().Take(out.data(), out.size());
    return out;
  }
  std::string Do(const std::string& command) { return Control(bridge, command); }

  ManualClock clock;
  Bridge bridge;
};

TEST_F(UnitTest, StatusReplyCarriesFlagsTickVersionsAndImagerNibbles) {
  struct Case {
    int length;
    bool power;
    Bytes expected;
  };
  const Case cases[] = {
      {11, true, {13, 0x44, 0, 0x04, 0, 0, 0, 0, 0, 0, 45, 45, 0x22}},
      {10, true, {12, 0x44, 0, 0x04, 0, 0, 0, 0, 0, 0, 45, 45}},
      {12, false, {14, 0x44, 0, 0x00, 0, 0, 0, 0, 0, 0, 45, 45, 0x22, 0}},
  };
  for (const Case& c : cases) {
    Do("set status-length " + std::to_string(c.length));
    Do(std::string("set power ") + (c.power ? "1" : "0"));
    EXPECT_EQ(Exchange({2, 0x84}), c.expected) << c.length;
  }
  // A long status reply of 120 bytes says its length as 122.
  Do("set status-length 120");
  Bytes reply = Exchange({2, 0x04});
  ASSERT_EQ(reply.size(), 122u);
  EXPECT_EQ(reply[0], 122);
}

// The counter runs from power-up; 0x0c makes it the flight clock: 0 until the first frame is
// played, which is tick 0, then one a tick.
TEST_F(UnitTest, TickCounterRunsEvery18MsAndTheFlightClockRestartsIt) {
  unit().Advance();  // the first call starts the tick clock
  clock.Advance(18 * 5 + 17);
  auto tick = [&] {
    Bytes out = Exchange({2, 0x04});
    for (size_t at = 0; at + 2 <= out.size(); at += out[at])
      if (out[at + 1] == 0x44) return out[at + 4] | (out[at + 5] << 8);
    return -1;
  };
  EXPECT_EQ(tick(), 5);
  EXPECT_EQ(Exchange({2, 0x0c}), (Bytes{2, 0x55}));
  clock.Advance(18 * 3);
  EXPECT_EQ(tick(), 0) << "held until a frame plays";
  Exchange({4, 0x0a, 0x14, 0x14});
  Exchange({12, 0x02, 2, 0, 0x10, 0x27, 0x58, 0x1B, 0x20, 0x27, 0x58, 0x1B});
  clock.Advance(18);
  EXPECT_EQ(tick(), 0) << "the first frame's tick";
  EXPECT_EQ(unit().framesPlayed(0), 1u);
  clock.Advance(18 * 4);
  EXPECT_EQ(tick(), 4) << "runs on after the frames, until the next 0x0c";
}

// What the stand-in library's tick thread sleeps for: until the next tick is due.
TEST_F(UnitTest, TimeUntilTheNextTick) {
  EXPECT_EQ(unit().MsUntilTick(), 0u);  // the tick clock has not started
  unit().Advance();
  EXPECT_EQ(unit().MsUntilTick(), 18u);
  clock.Advance(5);
  EXPECT_EQ(unit().MsUntilTick(), 13u);
  clock.Advance(20);
  EXPECT_EQ(unit().MsUntilTick(), 0u);  // late: due now
  unit().Advance();
  EXPECT_EQ(unit().MsUntilTick(), 11u);  // the ticks keep their phase
  unit().faults().disconnected = true;
  clock.Advance(30);
  EXPECT_EQ(unit().MsUntilTick(), 18u);  // no ticks while pulled out: looked at a tick later
  unit().faults().disconnected = false;
  EXPECT_EQ(bridge.Pump(), UnitModel::kTickMs);  // no device open: no ticks to time
}

// The trap-time command (firmware 44 on): the flight clock's tick and the time into it in units
// of 18 ms / 105.47; 0 while the clock waits for its first frame. Older firmware refuses it.
TEST_F(UnitTest, TrapTimeGivesTheFlightClocksTickAndTheTimeIntoIt) {
  unit().Advance();
  auto trapTime = [&] {
    Bytes out = Exchange({2, 0x15});
    for (size_t at = 0; at + 2 <= out.size(); at += out[at])
      if (out[at + 1] == 0x40) return std::vector<int>{out[at + 2] | (out[at + 3] << 8), out[at + 4]};
    return std::vector<int>{};
  };
  Exchange({2, 0x0c});
  clock.Advance(18 * 2 + 5);
  EXPECT_EQ(trapTime(), (std::vector<int>{0, 0})) << "held until a frame plays";
  Exchange({4, 0x0a, 0x14, 0x14});
  Exchange({12, 0x02, 2, 0, 0x10, 0x27, 0x58, 0x1B, 0x20, 0x27, 0x58, 0x1B});
  clock.Advance(18);
  unit().Advance();  // the first frame, 5 ms into its tick (the ticks run from the first call on)
  clock.Advance(18 * 3);
  // 5 ms into tick 3: 5000 us / 170.67 us.
  EXPECT_EQ(trapTime(), (std::vector<int>{3, 29}));
  clock.Advance(8);
  EXPECT_EQ(trapTime(), (std::vector<int>{3, 76}));
  clock.Advance(5);
  EXPECT_EQ(trapTime(), (std::vector<int>{4, 0}));
  ASSERT_EQ(Do("set firmware 43"), "ok");
  EXPECT_EQ(Exchange({2, 0x15}), (Bytes{2, 0xff}));
}

// A spot placed for a tick of the flight clock is reported at that tick, with it.
TEST_F(UnitTest, SpotsAtAChosenTickOfTheFlight) {
  unit().Advance();
  Exchange({4, 0x0a, 0x15, 0x15});
  Exchange({2, 0x0c});
  ASSERT_EQ(Do("spot 1 01 02 03 04 05 06 07 08 at 3"), "ok");
  clock.Advance(18 * 5);
  unit().Advance();
  Drain();
  Bytes frames = {14, 0x02, 3, 0};
  for (int i = 0; i < 3; ++i) frames.insert(frames.end(), {0x10, 0x27, 0x58, 0x1B});
  frames[0] = static_cast<uint8_t>(frames.size());
  Exchange(frames);
  Bytes seen;
  for (int k = 0; k < 6; ++k) {
    clock.Advance(18);
    unit().Advance();
    Bytes out = Drain();
    for (size_t at = 0; at + 26 <= out.size(); at += out[at]) {
      if (out[at + 1] == 0xaa && (out[at + 2] & 0x01)) seen.push_back(static_cast<uint8_t>(out[at + 6]));
    }
  }
  EXPECT_EQ(seen, Bytes{3}) << "once, at flight tick 3";
  EXPECT_EQ(Do("spot 1 xy 100 200 at 70000"), "error spot <head> <8 bytes>|xy <x> <y> [at <tick>]");
  EXPECT_EQ(Do("spot 3 xy 100 200"), "error spot <head> <8 bytes>|xy <x> <y> [at <tick>]");
}

// The xy spots in the corner forms: x0 + x1 and y0 + y1 are the given point, each corner's
// ninth bit in the first byte where that form keeps it.
TEST_F(UnitTest, SpotsAtAPointOfTheImagerFrame) {
  struct Case {
    const char* setting;
    int head;
    long x, y;
    uint8_t expected[8];
  } cases[] = {
      // Type 2 (356 x 292): bits 0..3 the ninth bits of x0, x1, y0, y1; bit 4 a spot.
      {"set imager1 2", 1, 356, 292, {0x10, 147, 177, 179, 145, 30, 0, 0}},
      {"set imager1 2", 1, 600, 100, {0x13, 51, 43, 45, 49, 30, 0, 0}},  // x0 = 299, x1 = 301
      {"set imager1 2", 1, 101, 540, {0x1C, 15, 49, 52, 13, 30, 0, 0}},  // y0 = 269, y1 = 271
      // Type 3 (640 x 480): x0 bits 0-1, x1 bits 2-3, y0 bit 5, y1 bit 6.
      {"set imager2 3", 2, 1100, 700, {0x10 | 2 | 8 | 0x20 | 0x40, 95, 37, 39, 93, 30, 0, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Do(c.setting), "ok");
    char command[64];
    std::snprintf(command, sizeof command, "spot %d xy %ld %ld", c.head, c.x, c.y);
    ASSERT_EQ(Do(command), "ok") << command;
    Exchange({4, 0x0a, static_cast<uint8_t>(c.head), 0});
    clock.Advance(18);
    unit().Advance();
    Bytes out = Drain();
    ASSERT_EQ(out.size(), 26u) << command;
    const uint8_t* spot = out.data() + 2 + 8 + 8 * (c.head - 1);
    EXPECT_EQ(Bytes(spot, spot + 8), Bytes(c.expected, c.expected + 8)) << command;
  }
  EXPECT_EQ(Do("spot 1 xy 2 100"), "error spot outside the frame");
}

TEST_F(UnitTest, CommandsNeedingPowerAreRefusedWithNoPowerReply) {
  Do("set power 0");
  const Bytes needPower[] = {{10, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}, {3, 0x0d, 0x0c}, {2, 0x13}, {5, 0x06, 0, 0x27, 0x10}};
  for (const Bytes& c : needPower) EXPECT_EQ(Exchange(c), (Bytes{2, 0xfe})) << int(c[1]);
  // Memory, status and motion control work on USB power alone.
  EXPECT_EQ(Exchange({4, 0x0a, 0x80, 0xff}), (Bytes{2, 0x55}));
  EXPECT_EQ(Exchange({4, 0x08, 0, 0}).size(), 130u);
}

TEST_F(UnitTest, MalformedCommandsGetTheErrorReply) {
  const Bytes bad[] = {
      {3, 0x04, 0},              // status with a payload
      {4, 0x08, 5, 0},           // EEPROM offset not a block start
      {5, 0x09, 0x00, 0x02, 1},  // EEPROM offset 512
      {3, 0x10, 3},              // head number 3
      {6, 0x11, 1, 15, 1, 2},    // imager EEPROM write past byte 15 (15 + 2 bytes)
      {2, 0x14},                 // no such command
      {5, 0x02, 1, 0, 0},        // frame count 1 but no frame
      {4, 0x00, 0x10, 0x30},     // flash read of a page that is not the flash file's
  };
  for (const Bytes& c : bad) EXPECT_EQ(Exchange(c), (Bytes{2, 0xff})) << int(c[1]);
}

TEST_F(UnitTest, EepromAndImagerEepromWritesSurviveAReopenOfTheStore) {
  const std::string path = ::testing::TempDir() + "simunit_store_test.dat";
  std::remove(path.c_str());
  ASSERT_EQ(Do("store " + path), "ok");
  EXPECT_EQ(Exchange({5, 0x09, 200, 0, 0xA5}), (Bytes{2, 0x55}));
  EXPECT_EQ(unit().statusFlags() & 0x08, 0x08) << "invalid until byte 511 is written";
  EXPECT_EQ(Exchange({5, 0x09, 0xff, 0x01, 0x01}), (Bytes{2, 0x55}));
  EXPECT_EQ(unit().statusFlags() & 0x08, 0);
  EXPECT_EQ(Exchange({6, 0x11, 2, 11, 0x34, 0x12}), (Bytes{2, 0x55}));
  EXPECT_EQ(unit().statusFlags() & 0x80, 0x80) << "imager EEPROM of head 2 invalid until byte 15";

  UnitStore again;
  ASSERT_TRUE(again.Attach(path));
  EXPECT_EQ(again.eeprom[200], 0xA5);
  EXPECT_EQ(again.eeprom[511], 0x01);
  EXPECT_EQ(again.imagerEeprom[1][11], 0x34);
  EXPECT_EQ(again.imagerEeprom[1][12], 0x12);
  std::remove(path.c_str());
}

TEST_F(UnitTest, BootLoaderStartsWhenDtrIsHeldAcrossTheResetPulse) {
  struct Case {
    uint8_t version;
    bool shortId;
    uint8_t type;
    Bytes expected;
  };
  const Case cases[] = {
      {45, false, 0x8f, {5, 0xf0, 45, 0x80, 0x3f}},
      {45, true, 0x8f, {4, 0xf0, 45, 0x80}},
      {35, false, 0x8f, {2, 0xff}},  // an older boot loader refuses the newer protocol's marked command
      {35, false, 0x0f, {5, 0xf0, 35, 0x80, 0x3f}},
  };
  for (const Case& c : cases) {
    Do("set bootloader " + std::to_string(c.version));
    Do(std::string("set bootloader-short ") + (c.shortId ? "1" : "0"));
    Bridge::Handle h = nullptr;
    ASSERT_EQ(bridge.OpenEx("Velkora Simulator", 2, &h), kOk);
    bridge.SetDtr(h, true);
    bridge.SetRts(h, true);
    bridge.SetRts(h, false);
    bridge.SetDtr(h, false);
    EXPECT_TRUE(unit().bootloader());
    EXPECT_EQ(Exchange({2, c.type}), c.expected);
    EXPECT_EQ(Exchange({2, 0x84}), (Bytes{2, 0xff})) << "the boot loader knows no status";
    // A reset pulse without DTR starts the firmware again.
    bridge.SetRts(h, true);
    bridge.SetRts(h, false);
    EXPECT_FALSE(unit().bootloader());
    bridge.Close(h);
  }
}

TEST_F(UnitTest, ImagerInformationAndChipIdsDescribeTheConfiguredHeads) {
  Do("set imager1 1");
  Do("set imager-fw1 25");
  Do("set calibration2 1500");
  Bytes info = Exchange({4, 0x87, 0x03, 2});
  ASSERT_EQ(info.size(), 19u);
  EXPECT_EQ(info[1], 0x77);
  const uint8_t* p = info.data() + 2;
  EXPECT_EQ(p[0], 0x03);
  EXPECT_EQ((Bytes{p[2], p[3], p[6]}), (Bytes{1, 0xC3, 25}));
  EXPECT_EQ((Bytes{p[10], p[11], p[12], p[13], p[14]}), (Bytes{3, 0xC3, 0xDC, 0x05, 45}));
  Do("set chip2 0x1911E");
  EXPECT_EQ(Exchange({6, 0x0e, 1, 0, 0, 0}), (Bytes{5, 0xe0, 0x1E, 0x91, 0x01}));
  Do("set imager2 0");
  EXPECT_EQ(Exchange({5, 0x06, 1, 0x27, 0x10}), (Bytes{2, 0xff})) << "no imager on head 2";
  EXPECT_EQ(Exchange({4, 0x87, 0x03, 2})[2], 0x01);
}

TEST_F(UnitTest, FlashGeometryPagesAndTheCorruptMark) {
  EXPECT_EQ(Exchange({2, 0x00}), (Bytes{9, 0x60, 0x00, 0x30, 0x00, 0x31, 0x00, 0x10, 64}));
  Do("set flash-short 1");
  EXPECT_EQ(Exchange({2, 0x00}), (Bytes{6, 0x60, 0x30, 0x31, 0x10, 64}));

  // A header of length 1 with a data page: correct sum 0xAA (newer firmware), then a wrong one.
  Bytes header(64, 0), data(64, 0);
  data[0] = 0x10;
  header[0] = 1;
  header[2] = static_cast<uint8_t>(0xAA - 1 - 0x10);
  auto write = [&](uint16_t address, const Bytes& page) {
    Bytes c = {68, 0x00, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8)};
    c.insert(c.end(), page.begin(), page.end());
    return Exchange(c);
  };
  EXPECT_EQ(write(0x3100, data), (Bytes{2, 0x55}));
  EXPECT_EQ(write(0x3000, header), (Bytes{2, 0x55}));
  EXPECT_EQ(unit().statusFlags() & 0x10, 0);
  Bytes read = Exchange({4, 0x00, 0x00, 0x31});
  ASSERT_EQ(read.size(), 66u);
  EXPECT_EQ(read[2], 0x10);
  data[1] = 1;
  write(0x3100, data);
  EXPECT_EQ(unit().statusFlags() & 0x10, 0x10);
}

TEST_F(UnitTest, TicksPlayFramesRequestMoreAndReportTheEnd) {
  unit().Advance();
  EXPECT_EQ(Exchange({4, 0x0a, 0x14, 0x14}), (Bytes{2, 0x55}));
  // Two frames for head 1 (index 0), none for head 2.
  EXPECT_EQ(Exchange({12, 0x02, 2, 0, 0x10, 0x27, 0x58, 0x9B, 0x20, 0x27, 0x58, 0x1B}), (Bytes{2, 0x55}));
  clock.Advance(18);
  unit().Advance();
  Bytes report = Drain();
  ASSERT_EQ(report.size(), 26u);
  EXPECT_EQ(report[1], 0xaa);
  EXPECT_EQ(report[2], 0x04) << "frame request of head 1";
  EXPECT_EQ(unit().servo(0), 0x1B582710u);
  EXPECT_TRUE(unit().laser(0));
  clock.Advance(18);
  unit().Advance();
  EXPECT_TRUE(Drain().empty()) << "one request until frames come";
  EXPECT_EQ(unit().servo(0), 0x1B582720u);
  EXPECT_FALSE(unit().laser(0));
  clock.Advance(18);
  unit().Advance();
  report = Drain();
  ASSERT_EQ(report.size(), 26u);
  EXPECT_EQ(report[2], 0x10) << "end of frames of head 1";
  EXPECT_EQ(unit().framesPlayed(0), 2u);
}

// A stop of one head switches its bits of the motion byte off (spots, frame requests, end of
// frames): the stopped head asks for nothing more while the other flies on.
TEST_F(UnitTest, AStoppedHeadNoLongerAsksForFramesWhileTheOtherFlies) {
  unit().Advance();
  Exchange({4, 0x0a, 0x3f, 0x3f});
  EXPECT_EQ(Exchange({3, 0x05, 0x0a}), (Bytes{2, 0x55}));
  EXPECT_EQ(unit().motionControl(), 0x15);
  clock.Advance(18);
  unit().Advance();
  const Bytes report = Drain();
  ASSERT_EQ(report.size(), 26u);
  EXPECT_EQ(report[2], 0x04) << "only head 1 asks for frames";
  EXPECT_EQ(Exchange({3, 0x05, 0x05}), (Bytes{2, 0x55}));
  EXPECT_EQ(unit().motionControl(), 0x00);
  clock.Advance(18);
  unit().Advance();
  EXPECT_TRUE(Drain().empty()) << "no head asks once both are stopped";
}

TEST_F(UnitTest, AHeldFlightEndIsReportedOnceLetGo) {
  unit().Advance();
  Exchange({4, 0x0a, 0x14, 0x14});
  EXPECT_EQ(Do("hold 1 1"), "ok");
  Exchange({8, 0x02, 1, 0, 0x10, 0x27, 0x58, 0x1B});
  for (int tick = 0; tick < 3; ++tick) {
    clock.Advance(18);
    unit().Advance();
    const Bytes report = Drain();
    EXPECT_TRUE(report.empty() || (report[2] & 0x10) == 0) << "no end while held, tick " << tick;
  }
  EXPECT_EQ(unit().framesPlayed(0), 1u);
  EXPECT_EQ(Do("hold 1 0"), "ok");
  clock.Advance(18);
  unit().Advance();
  const Bytes report = Drain();
  ASSERT_EQ(report.size(), 26u);
  EXPECT_EQ(report[2] & 0x10, 0x10) << "the end at the next tick once let go";
  clock.Advance(18);
  unit().Advance();
  EXPECT_TRUE(Drain().empty()) << "reported once";
}

// The unit times each batch from the tick that asked for it.
TEST_F(UnitTest, HowLateBatchesCome) {
  unit().Advance();
  Exchange({4, 0x0a, 0x04, 0x04});
  clock.Advance(18);
  unit().Advance();  // this tick asks for frames
  Drain();
  clock.Advance(7);
  Exchange({8, 0x02, 1, 0, 0x10, 0x27, 0x58, 0x1B});
  clock.Advance(18 * 2);
  unit().Advance();  // asks again (one frame queued, then none)
  Drain();
  clock.Advance(18 + 3);
  unit().Advance();
  Exchange({8, 0x02, 1, 0, 0x10, 0x27, 0x58, 0x1B});
  EXPECT_EQ(Do("batches"), "ok batches=2 median=7000 p99=7000 max=46000 fewest=0");
  EXPECT_EQ(Do("batches clear"), "ok");
  EXPECT_EQ(Do("batches"), "ok batches=0");
}

TEST_F(UnitTest, SpotReportsFollowTheDetectionBits) {
  unit().Advance();
  const uint8_t spot[8] = {10, 20, 3, 4, 5, 6, 0, 0};
  unit().PlaceSpot(1, spot);
  clock.Advance(18);
  unit().Advance();
  EXPECT_TRUE(Drain().empty()) << "detection of head 2 is off";

  Exchange({4, 0x0a, 0x02, 0x02});
  unit().PlaceSpot(1, spot);
  clock.Advance(18 * 3);
  unit().Advance();
  Bytes report = Drain();
  ASSERT_EQ(report.size(), 26u);
  const uint8_t* p = report.data() + 2;
  EXPECT_EQ(p[0], 0x02);
  EXPECT_EQ(p[6] | (p[7] << 8), 2) << "tick of the spot: the first of the three ticks";
  EXPECT_EQ(Bytes(p + 16, p + 24), Bytes(spot, spot + 8));
}

TEST_F(UnitTest, FaultsShapeTheNextReply) {
  struct Case {
    std::string fault;
    Bytes expected;
  };
  const Case cases[] = {
      {"fault drop 3", {13, 0x44, 0, 0, 0, 0, 0, 0, 0, 45, 45, 0x22}},
      {"fault length 1", {1, 0x44, 0, 0x04, 0, 0, 0, 0, 0, 0, 45, 45, 0x22}},
      {"fault truncate 5", {13, 0x44, 0, 0x04, 0}},
      {"fault silent 1", {}},
      {"fault error 4 1", {2, 0xff}},
      {"fault disconnect 4", {}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Do("fault clear"), "ok");
    ASSERT_EQ(Do(c.fault), "ok");
    EXPECT_EQ(Exchange({2, 0x84}), c.expected) << c.fault;
  }
  // The faults of one reply do not outlive it, except silence and a disconnect.
  Do("fault clear");
  Do("fault truncate 2");
  Exchange({2, 0x84});
  EXPECT_EQ(Exchange({2, 0x84}).size(), 13u);
  Do("fault error 4 2");
  EXPECT_EQ(Exchange({2, 0x84}), (Bytes{2, 0xff}));
  EXPECT_EQ(Exchange({2, 0x84}), (Bytes{2, 0xff}));
  EXPECT_EQ(Exchange({2, 0x84}).size(), 13u);
}

TEST_F(UnitTest, UnpluggedBridgeFailsItsCallsAndLeavesTheDeviceList) {
  Bridge::Handle h = nullptr;
  ASSERT_EQ(bridge.OpenEx("Velkora Simulator", 2, &h), kOk);
  uint32_t n = 0;
  ASSERT_EQ(Do("fault disconnect 4"), "ok");
  uint8_t status[2] = {2, 0x84};
  uint32_t written = 0;
  EXPECT_EQ(bridge.Write(h, status, 2, &written), kOk);
  EXPECT_EQ(bridge.GetQueueStatus(h, &n), kIoError);
  EXPECT_EQ(bridge.Write(h, status, 2, &written), kIoError);
  bridge.CreateDeviceInfoList(&n);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(bridge.Close(h), kOk);
  Bridge::Handle again = nullptr;
  EXPECT_EQ(bridge.OpenEx("Velkora Simulator", 2, &again), kDeviceNotFound);
  Do("fault reconnect");
  EXPECT_EQ(bridge.OpenEx("Velkora Simulator", 2, &again), kOk);
}

TEST_F(UnitTest, DeviceListAndOpeningByDescriptionLocationAndIndex) {
  Do("set devices 3");
  uint32_t n = 0;
  ASSERT_EQ(bridge.CreateDeviceInfoList(&n), kOk);
  ASSERT_EQ(n, 3u);
  DeviceNode nodes[3] = {};
  ASSERT_EQ(bridge.GetDeviceInfoList(nodes, &n), kOk);
  EXPECT_EQ(nodes[0].id, 0x0403D8B2u);
  EXPECT_EQ(nodes[2].id, 0x04036001u);
  EXPECT_STREQ(nodes[0].description, "Velkora Simulator");
  Bridge::Handle h = nullptr;
  EXPECT_EQ(bridge.OpenEx("Another", 2, &h), kDeviceNotFound);
  EXPECT_EQ(bridge.OpenEx(reinterpret_cast<void*>(uintptr_t{nodes[2].location}), 4, &h), kOk);
  uint32_t id = 0;
  bridge.GetDeviceInfo(h, nullptr, &id, nullptr, nullptr);
  EXPECT_EQ(id, 0x04036001u);
  Bridge::Handle first = nullptr;
  EXPECT_EQ(bridge.Open(0, &first), kOk);
  EXPECT_EQ(bridge.Open(0, &first), kDeviceNotOpened) << "already open";
}

TEST_F(UnitTest, BridgeEepromProgramAndErase) {
  Bridge::Handle h = nullptr;
  ASSERT_EQ(bridge.Open(0, &h), kOk);
  char m[34] = {}, mid[18] = {}, d[66] = {}, s[18] = {};
  ProgramData data{};
  data.signature2 = 0xFFFFFFFF;
  data.manufacturer = m;
  data.manufacturerId = mid;
  data.description = d;
  data.serialNumber = s;
  ASSERT_EQ(bridge.ReadEE(h, &data), kOk);
  EXPECT_STREQ(s, "VK000123");
  char serial[] = "VK004711";
  data.serialNumber = serial;
  EXPECT_EQ(bridge.EraseEE(h), kOk);
  data.serialNumber = s;
  EXPECT_EQ(bridge.ReadEE(h, &data), kEepromNotProgrammed);
  data.serialNumber = serial;
  EXPECT_EQ(bridge.ProgramEE(h, &data), kOk);
  data.serialNumber = s;
  ASSERT_EQ(bridge.ReadEE(h, &data), kOk);
  EXPECT_STREQ(s, "VK004711");
  data.signature2 = 0;
  EXPECT_EQ(bridge.ReadEE(h, &data), kInvalidArgs);
}

TEST_F(UnitTest, ControlCommandsAnswerOkOrSayWhatIsWrong) {
  struct Case {
    std::string command;
    std::string answer;
  };
  const Case cases[] = {
      {"set firmware 25", "ok"},
      {"set firmware x", "error bad value"},
      {"set colour 3", "error unknown setting colour"},
      {"fault jam", "error unknown fault jam"},
      {"spot 3 00 00 00 00 00 00 00 00", "error spot <head> <8 bytes>|xy <x> <y> [at <tick>]"},
      {"spot 1 00 00", "error spot <head> <8 bytes>|xy <x> <y> [at <tick>]"},
      {"inject 1g", "error inject <bytes>"},
      {"hold 3 1", "error hold <head> <0|1>"},
      {"hold 1", "error hold <head> <0|1>"},
      {"dance", "error unknown command dance"},
  };
  for (const Case& c : cases) EXPECT_EQ(Do(c.command), c.answer) << c.command;
  EXPECT_EQ(unit().config().firmware, 25);
  Exchange({3, 0x8d, 0x0c});
  EXPECT_EQ(Do("log"), "ok\n8d 0c");
  EXPECT_EQ(Do("log clear"), "ok");
  EXPECT_EQ(Do("log"), "ok");
  EXPECT_EQ(Do("state").rfind("ok motion=00 mode=0c", 0), 0u) << Do("state");
}

// "programs" tells each program memory apart by its CRC: a write into one changes its value only.
TEST_F(UnitTest, ProgramsAnswerTheProgramMemoriesCrcs) {
  const std::string before = Do("programs");
  ASSERT_EQ(before.rfind("ok controller=", 0), 0u) << before;
  unsigned controller = 0, imager1 = 0, imager2 = 0;
  ASSERT_EQ(std::sscanf(before.c_str(), "ok controller=%x imager1=%x imager2=%x", &controller, &imager1, &imager2), 3);
  EXPECT_EQ(imager1, imager2) << "both erased alike";
  unit().store().imagerProgram[1][7] = 0x12;
  unsigned after[3] = {};
  ASSERT_EQ(
      std::sscanf(Do("programs").c_str(), "ok controller=%x imager1=%x imager2=%x", &after[0], &after[1], &after[2]),
      3);
  EXPECT_EQ(after[0], controller);
  EXPECT_EQ(after[1], imager1);
  EXPECT_NE(after[2], imager2);
}

TEST(ControlLines, LinesEndWithLfAndEachAnswerEndsWithADotLine) {
  ControlLines lines;
  EXPECT_TRUE(lines.Feed("sta", 3).empty());
  EXPECT_EQ(lines.Feed("te\r\nlog\n\n", 9), (std::vector<std::string>{"state", "log", ""}));
  const std::string overlong(ControlLines::kMaxLine + 10, 'x');
  EXPECT_TRUE(lines.Feed(overlong.data(), overlong.size()).empty());
  EXPECT_EQ(lines.Feed("\nstate\n", 7), (std::vector<std::string>{ControlLines::kOverlong, "state"}));
  EXPECT_EQ(ControlReply("ok"), "ok\n.\n");
  EXPECT_EQ(ControlReply("ok\r\n01 02\n03"), "ok\n01 02\n03\n.\n");
  EXPECT_EQ(ControlReply(""), ".\n");
}

}  // namespace
}  // namespace simunit
