// Opening and closing the link against the emulated unit, SendCommand's answers, and the reader
// thread's handling of malformed, truncated and failing input.
#include <cstring>
#include <string>
#include <vector>

#include "imagers.h"
#include "model_link.h"
#include "usb_eeprom.h"

namespace vk::link::testing {
namespace {

using Lines = std::vector<std::string>;

const char* kCentre = "81 f0 23 58 1b f0 23 58 1b";
const char* kOlderCentre = "01 f0 23 58 1b f0 23 58 1b";

// What the default unit (newer protocol, power on, imager types 2 and 3) hears at an open
// without flags: status, centring, motion control with power reports, the imager probes and
// information, the EEPROM in four blocks, then each imager's settings (defaults: type 2 gain 24
// and exposure 60 give registers 12 and 25; type 3 gain 11 and exposure 60 give 11 and 46).
const Lines kOpenSequence = {
    "84",          kCentre,       "8a 80 ff",    "86 00 27 10", "86 01 27 10", "87 03 02",
    "88 00 00",    "88 80 00",    "88 00 01",    "88 80 01",    "86 00 01 0c", "86 00 02 19",
    "86 00 04 00", "86 00 03 00", "86 01 01 0b", "86 01 02 2e", "86 01 04 00", "86 01 03 00",
};

class LinkTest : public LinkFixture {};

TEST_F(LinkTest, OpenFillsTheRecordAndTalksToTheUnitInOrder) {
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(Received(), kOpenSequence);
  EXPECT_EQ(record.vendorId, 0x0403);
  EXPECT_EQ(record.productId, 0xD8B2);
  EXPECT_STREQ(record.description, "Velkora Simulator");
  EXPECT_EQ(std::string(record.description + 18, 238), std::string(238, ' ')) << "padded with spaces";
  EXPECT_STREQ(record.serialNumber, "VK000123");
  EXPECT_EQ(record.serialNumber[255], ' ');
  EXPECT_EQ(record.imagerCount, 2);
  EXPECT_EQ(record.firmwareVersion, 45);
  EXPECT_EQ(record.secondVersion, 45);
  EXPECT_EQ(record.imagerVersion[0], 45);
  EXPECT_EQ(record.imagerVersion[1], 45);
  EXPECT_EQ(record.imagerType[0], 2);
  EXPECT_EQ(record.imagerType[1], 3);
  EXPECT_EQ(record.unitFlags, 0x0001) << "external power on";
  EXPECT_TRUE(engine.link.open);
  EXPECT_TRUE(engine.link.newerProtocol);
  EXPECT_EQ(engine.link.detectedImager[1], 3);

  // The bridge was set up as the link needs it.
  const simunit::Bridge::Device& d = bridge.unitDevice();
  EXPECT_EQ(d.baud, 125000u);
  EXPECT_EQ(d.latency, 2u);
  EXPECT_EQ(d.bits, 8);
  EXPECT_EQ(d.readTimeout, 50u);
  EXPECT_EQ(bridge.unit().motionControl(), 0x80);

  SimOpenRecord kept{};
  EXPECT_EQ(link.GetOpenData(&kept), 0);
  EXPECT_EQ(std::memcmp(&kept, &record, sizeof kept), 0);
}

TEST_F(LinkTest, OpenFlagsShapeTheStartUp) {
  struct Case {
    uint16_t flags;
    const char* setting;
    Lines first;
    uint32_t slept;
  };
  const Case cases[] = {
      {0x001, "set power 1", {"84", "8a 80 ff"}, 300},               // reset pulse: no centring
      {0x040, "set power 1", {"84", "8a 80 ff"}, 0},                 // never move the heads
      {0x021, "set power 1", {"84", "83", kCentre, "8a 80 ff"}, 0},  // command 0x03 instead of the reset
      {0x000, "set power 0", {"84", "8a 80 ff", "88 00 00"}, 0},     // no power: no heads, no imagers
  };
  for (const Case& c : cases) {
    Do(c.setting);
    Do("log clear");
    platform.slept = 0;
    uint16_t result = Open(c.flags);
    Lines got = Received();
    got.resize(std::min(got.size(), c.first.size()));
    EXPECT_EQ(got, c.first) << c.flags;
    EXPECT_GE(platform.slept.load(), c.slept) << c.flags;
    if (c.setting == std::string("set power 0")) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(record.imagerCount, 0);
      EXPECT_EQ(record.unitFlags, 0);
    }
    link.Close();
  }
}

TEST_F(LinkTest, CloseSendsTheCloseSequenceForTheUnitAndItsAge) {
  struct Case {
    const char* name;
    uint16_t flags;
    const char* before;  // unit setting before the open
    const char* after;   // and after it
    uint32_t age;
    Lines expected;
    uint16_t result;
  };
  const Case cases[] = {
      {"newer, fresh", 0, nullptr, nullptr, 0, {"8d 0c", "8a 00 00", kCentre}, 0},
      {"newer, older than five minutes", 0, nullptr, nullptr, 300001, {"93", "8d 0c", "8a 00 00", kCentre}, 0},
      {"older protocol", 0, "set firmware 35", nullptr, 300001, {"0d 0c", "0a 00 00", kOlderCentre}, 0},
      {"no head movement", 0x040, nullptr, nullptr, 0, {"8d 0c", "8a 00 00"}, 0},
      {"power off: 54 counts as success", 0, nullptr, "set power 0", 0, {"8d 0c"}, 0},
      {"silent unit", 0, nullptr, "fault silent 1", 0, {"8d 0c"}, kNoResponseFromSimulator},
  };
  for (const Case& c : cases) {
    Do("reset");
    if (c.before != nullptr) Do(c.before);
    ExpectSilence(false);
    ASSERT_EQ(Open(c.flags), 0) << c.name;
    if (c.after != nullptr) Do(c.after);
    ExpectSilence(c.result == kNoResponseFromSimulator);
    clock.Skip(c.age);
    Do("log clear");
    EXPECT_EQ(link.Close(), c.result) << c.name;
    EXPECT_EQ(Received(), c.expected) << c.name;
    EXPECT_FALSE(link.isOpen());
    EXPECT_FALSE(bridge.AnyOpen()) << c.name << ": the device is closed";
  }
  // A play or target call asks for command 0x13 however young the link.
  Do("reset");
  ExpectSilence(false);
  ASSERT_EQ(Open(), 0);
  link.closeCommandRequest = true;
  Do("log clear");
  link.Close();
  EXPECT_EQ(Received().front(), "93");
}

TEST_F(LinkTest, BootLoaderOpenIdentifiesTheLoaderOnly) {
  struct Case {
    int version;
    Lines expected;
  };
  const Case cases[] = {
      {45, {"8f"}}, {35, {"8f", "0f"}},  // an older loader refuses the marked command; asked again unmarked
  };
  for (const Case& c : cases) {
    Do("set bootloader " + std::to_string(c.version));
    Do("log clear");
    ASSERT_EQ(Open(kOpenBootloader), 0) << c.version;
    EXPECT_EQ(Received(), c.expected);
    EXPECT_EQ(record.secondVersion, c.version);
    EXPECT_EQ(record.unitFlags, 0x8000);
    EXPECT_EQ(record.firmwareVersion, 0);
    EXPECT_TRUE(link.bootloader());
    EXPECT_EQ(link.newerProtocol(), c.version >= 40);
    uint16_t status = 0;
    EXPECT_EQ(SimStatus(link, &status), kSimulatorIsInBootloaderMode);
    Do("log clear");
    EXPECT_EQ(link.Close(), 0);
    EXPECT_TRUE(Received().empty()) << "nothing is sent to a boot loader at close";
  }
}

TEST_F(LinkTest, FailedOpensLeaveNothingOpen) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    uint16_t loadError;
    bool serial;
    uint16_t flags;
    uint16_t expected;
  };
  // The driver library stays loaded once it was: the cases without it come first.
  const Case cases[] = {
      {"no driver library", {}, kCantLoadFTDIFTD2xxDLLUSBCommsDLL, false, 0, kCantLoadFTDIFTD2xxDLLUSBCommsDLL},
      {"no library and no serial bridge",
       {},
       kCantLoadFTDIFTD2xxDLLUSBCommsDLL,
       false,
       kOpenComPortFirst,
       kCantFindSimulatorDevice},
      {"library without an entry",
       {},
       kCantFindFunctionInFTD2xxDLL,
       true,
       kOpenComPortFirst,
       kCantFindFunctionInFTD2xxDLL},
      {"firmware older than 26", {"set firmware 25"}, 0, false, 0, kIncompatibleSimulatorFirmwareVersion},
      {"two devices in boot-loader recovery",
       {"set devices 2"},
       0,
       false,
       kOpenFirstDevice,
       kMultipleFTDIDevicesConnected},
      {"no device of that description", {"set description FT232R USB UART"}, 0, false, 0, kCantFindSimulatorDevice},
      {"silent unit", {"fault silent 1"}, 0, false, 0, kNoResponseFromSimulator},
      {"the bridge refuses its baud rate", {}, 0, false, 0, kCommsErrorWithSimulator},
  };
  for (const Case& c : cases) {
    Do("reset");
    for (const std::string& s : c.settings) Do(s);
    platform.driver().baudFailure =
        c.name == std::string("the bridge refuses its baud rate") ? uint32_t{kFtIoError} : 0u;
    platform.loadError = c.loadError;
    platform.serialBridge = c.serial;
    ExpectSilence(c.expected == kNoResponseFromSimulator);
    EXPECT_EQ(Open(c.flags), c.expected) << c.name;
    EXPECT_FALSE(link.isOpen()) << c.name;
    EXPECT_FALSE(bridge.AnyOpen()) << c.name;
    EXPECT_EQ(link.GetOpenData(nullptr), kSimulatorIsNotOpen) << c.name << ": no open has ever succeeded";
  }
}

TEST_F(LinkTest, OpenDataOutlivesTheLinkAndFailedOpensDoNotReplaceIt) {
  ASSERT_EQ(Open(), 0);
  link.Close();
  Do("set firmware 25");
  EXPECT_EQ(Open(), kIncompatibleSimulatorFirmwareVersion);
  SimOpenRecord kept{};
  ASSERT_EQ(link.GetOpenData(&kept), 0);
  EXPECT_EQ(kept.firmwareVersion, 45);
}

TEST_F(LinkTest, DevicesAreFoundByTheirFallbacks) {
  // A serial number of two characters or fewer: description and serial come from the bridge EEPROM.
  bridge.unitDevice().serialNumber = "1";
  bridge.store().bridge.description = "Velkora Simulator";
  bridge.store().bridge.serialNumber = "VK000777";
  ASSERT_EQ(Open(), 0);
  EXPECT_STREQ(record.serialNumber, "VK000777");
  link.Close();

  // A device that lost its description is found by its id with flag 0x004.
  Do("reset");
  Do("set description FT232R USB UART");
  EXPECT_EQ(Open(), kCantFindSimulatorDevice);
  ASSERT_EQ(Open(kOpenFallbackById), 0);
  EXPECT_STREQ(record.description, "FT232R USB UART");
  link.Close();

  // Boot-loader recovery opens the only device whatever its description.
  ASSERT_EQ(Open(kOpenFirstDevice), 0);
  EXPECT_EQ(record.firmwareVersion, 45);
}

TEST_F(LinkTest, SerialBridgeIsTriedFirstWithFlag0x100OrTheSetting) {
  platform.serialBridge = true;
  platform.loadError = kCantLoadFTDIFTD2xxDLLUSBCommsDLL;
  ASSERT_EQ(Open(kOpenComPortFirst), 0);
  EXPECT_EQ(record.firmwareVersion, 45);
  EXPECT_EQ(record.vendorId, 0) << "the serial path reads no USB names";
  EXPECT_EQ(record.description[0], 0);
  EXPECT_EQ(record.imagerCount, 2);
  EXPECT_EQ(link.deviceHandle(), nullptr);
  uint16_t status = 0;
  EXPECT_EQ(SimStatus(link, &status), 0);
  EXPECT_EQ(status, 1);
  UsbEepromRecord usb{};
  usb.size = sizeof usb;
  EXPECT_EQ(ReadUsbRecord(link, &usb), kCantOpenSimulator) << "no D2XX device behind a serial port";
  link.Close();

  platform.loadError = 0;
  engine.setup.V5Simulators = 1;
  int searches = platform.portSearches;
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(platform.portSearches, searches + 1);
  EXPECT_EQ(link.deviceHandle(), nullptr);
}

// A port with a queue of bytes that counts the reader's pauses.
class QueuedPort : public SerialPort {
 public:
  bool Write(const uint8_t*, uint32_t count, uint32_t* written) override {
    *written = count;
    return true;
  }
  bool ReadNow(uint8_t* buffer, uint32_t count, uint32_t* got) override {
    *got = 0;
    while (*got < count && !bytes.empty()) {
      buffer[(*got)++] = bytes.front();
      bytes.erase(bytes.begin());
    }
    return true;
  }
  void Pause(uint32_t) override { ++pauses; }
  void Wake() override {}
  std::vector<uint8_t> bytes;
  int pauses = 0;
};

// The serial reader polls one byte at a time; while bytes keep coming it polls again at once,
// and only a poll that found nothing pauses.
TEST(SerialTransportTest, PausesOnlyWhenNothingCame) {
  auto owned = std::make_unique<QueuedPort>();
  QueuedPort& port = *owned;
  for (int i = 0; i < 40; ++i) port.bytes.push_back(static_cast<uint8_t>(i));
  SerialTransport transport(std::move(owned));
  std::vector<uint8_t> read;
  for (int poll = 0; poll < 100; ++poll) {
    uint32_t waiting = 0, got = 0;
    ASSERT_EQ(transport.BytesWaiting(&waiting), kFtOk);
    if (waiting == 0) break;
    uint8_t b = 0;
    ASSERT_EQ(transport.Read(&b, 1, &got), kFtOk);
    ASSERT_EQ(got, 1u);
    read.push_back(b);
    EXPECT_EQ(transport.WaitForData(100), WaitResult::kData);
  }
  ASSERT_EQ(read.size(), 40u);
  EXPECT_EQ(read.back(), 39);
  EXPECT_EQ(port.pauses, 0) << "no pause between the bytes of a packet";
  EXPECT_EQ(transport.WaitForData(100), WaitResult::kTimeout);
  EXPECT_EQ(port.pauses, 1) << "an empty poll pauses";
  transport.Wake();
  EXPECT_EQ(transport.WaitForData(100), WaitResult::kWoken);
}

TEST_F(LinkTest, SendCommandAnswers) {
  ASSERT_EQ(Open(), 0);
  struct Case {
    const char* name;
    const char* fault;
    Command command;
    uint16_t expected;
  };
  const Case cases[] = {
      {"status", nullptr, commands::Status(), 0},
      {"error reply", "fault error 4 1", commands::Status(), kErrorResponseFromSimulator},
      {"no power", "set power 0", commands::UnitMode(5), kSimulatorExternalPowerIsSwitchedOff},
      {"another reply", nullptr, Command{CommandPacket(kCmdLevel), kReplyStatus}, kUnexpectedResponseFromSimulator},
      {"no reply", "fault silent 1", commands::Status(), kNoResponseFromSimulator},
  };
  for (Case c : cases) {
    Do("fault clear");
    Do("set power 1");
    if (c.fault != nullptr) Do(c.fault);
    ExpectSilence(c.expected == kNoResponseFromSimulator);
    EXPECT_EQ(link.SendCommand(c.command), c.expected) << c.name;
    EXPECT_EQ(c.command.packet.type() & 0x80, 0x80) << c.name << ": newer units get bit 7";
  }
}

TEST_F(LinkTest, OlderUnitsGetCommandsWithoutBit7) {
  Do("set firmware 35");
  ASSERT_EQ(Open(), 0);
  Do("log clear");
  uint16_t status = 0;
  ASSERT_EQ(SimStatus(link, &status), 0);
  EXPECT_EQ(Received(), Lines{"04"});
}

TEST_F(LinkTest, ReaderReportsMalformedInputAndFindsTheNextPacket) {
  ASSERT_EQ(Open(), 0);
  struct Case {
    const char* name;
    const char* bytes;
    int32_t error;
  };
  const Case cases[] = {
      {"length byte 1", "inject 01", kInvalidResponseFromSimulator},
      {"unknown type", "inject 04 31 00 00", kUnexpectedResponseFromSimulator},
      {"known type, wrong length", "inject 03 44 00", kInvalidResponseFromSimulator},
      {"report of 23 bytes", "inject 19 aa 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
       kInvalidResponseFromSimulator},
      {"truncated packet", "inject 0d 44 00 04", kCommsErrorWithSimulator},
  };
  for (const Case& c : cases) {
    ClearEvents();
    ASSERT_EQ(Do(c.bytes), "ok");
    EXPECT_TRUE(AwaitLinkError(c.error)) << c.name;
    uint16_t status = 0;
    EXPECT_EQ(SimStatus(link, &status), 0) << c.name << ": the next reply is read whole";
    EXPECT_EQ(Events().size(), 1u) << c.name;
  }
}

TEST_F(LinkTest, CorruptRepliesEndInCommandErrorsAndTheLinkRecovers) {
  ASSERT_EQ(Open(), 0);
  struct Case {
    const char* fault;
    int32_t event;
  };
  const Case cases[] = {
      {"fault drop 4", kCommsErrorWithSimulator},         // one byte short: abandoned after its wait
      {"fault length 1", kInvalidResponseFromSimulator},  // then the type byte reads as a length
      {"fault truncate 6", kCommsErrorWithSimulator},
  };
  for (const Case& c : cases) {
    ClearEvents();
    Do(c.fault);
    uint16_t status = 0;
    ExpectSilence();
    EXPECT_EQ(SimStatus(link, &status), kNoResponseFromSimulator) << c.fault;
    ExpectSilence(false);
    EXPECT_TRUE(AwaitLinkError(c.event)) << c.fault;
    // Whatever the reader was collecting is given up in time for the next command.
    EXPECT_TRUE(AwaitLinkError(kCommsErrorWithSimulator, 2000)) << c.fault;
    EXPECT_EQ(SimStatus(link, &status), 0) << c.fault;
  }
}

TEST_F(LinkTest, UnitUnpluggedMidCommandFailsTheCommandAndClosesCleanly) {
  ASSERT_EQ(Open(), 0);
  Do("fault disconnect 4");
  uint16_t status = 0;
  ExpectSilence();
  EXPECT_EQ(SimStatus(link, &status), kNoResponseFromSimulator);
  ExpectSilence(false);
  EXPECT_EQ(link.Close(), kCommsErrorWithSimulator) << "the close sequence cannot be written";
  EXPECT_FALSE(link.isOpen());
  EXPECT_EQ(Open(), kCantFindSimulatorDevice) << "the unit is gone";
  Do("fault reconnect");
  EXPECT_EQ(Open(), 0);
}

TEST_F(LinkTest, DriverErrorWhileAskingForBytesIsReportedOnce) {
  ASSERT_EQ(Open(), 0);
  // Unsolicited reports wake the reader without answering anything.
  std::string report = "inject 1a aa";
  for (int i = 0; i < 24; ++i) report += " 00";
  platform.driver().queueFailure = kFtIoError;
  Do(report);
  EXPECT_TRUE(AwaitLinkError(kCommsErrorWithSimulator));
  Do(report);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Events().size(), 1u);
  platform.driver().queueFailure = 0;
  uint16_t status = 0;
  EXPECT_EQ(SimStatus(link, &status), 0);
}

SimLink* g_closing = nullptr;
std::atomic<int> g_closeResult{-1};
uint16_t VKAPI CloseOnError(int32_t event, int32_t, void*) {
  if (event == 0 && g_closing != nullptr) g_closeResult = g_closing->Close();
  return 0;
}

TEST_F(LinkTest, ACallbackThatClosesTheLinkDoesNotHangTheReader) {
  g_closing = &link;
  g_closeResult = -1;
  ASSERT_EQ(link.Open(engine, 0, &record, &CloseOnError), 0);
  // The close's commands cannot be answered while the reader is in the callback: they time out.
  ExpectSilence();
  Do("inject 01");
  for (int i = 0; i < 4000 && g_closeResult < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(g_closeResult.load(), kNoResponseFromSimulator);
  EXPECT_FALSE(link.isOpen());
  g_closing = nullptr;
  ExpectSilence(false);
  ASSERT_EQ(Open(), 0) << "the link opens again";
}

// An open on a running link closes it first, against the engine it was opened with, and only
// then takes up the new one.
TEST_F(LinkTest, AnOpenOnARunningLinkClosesItFirst) {
  static engine::EngineState other;  // outlives the fixture, whose close still reads the link's engine
  ASSERT_EQ(Open(), 0);
  Do("log clear");
  ASSERT_EQ(link.Open(other, 0, &record, &LinkFixture::OnEvent), 0);
  const Lines heard = Received();
  ASSERT_GE(heard.size(), 4u);
  EXPECT_EQ(Lines(heard.begin(), heard.begin() + 4), (Lines{"8d 0c", "8a 00 00", kCentre, "84"}))
      << "the close sequence, then the open's status";
  EXPECT_FALSE(engine.link.open) << "the first engine is told its link closed";
  EXPECT_TRUE(other.link.open);
  EXPECT_TRUE(link.isOpen());
  ASSERT_EQ(Open(), 0);
  EXPECT_FALSE(other.link.open);
  link.Close();
  engine::EngineClose(other);
}

// A reader that closed the link from inside its work (as a callback may) still has that work to
// finish: an open from another thread waits for it before it resets anything the reader uses.
class SlowToFinish : public MotionHooks {
 public:
  void ResetForOpen(SimLink&) override {
    if (closed) {
      overlapped = overlapped || inReport;
      reopened = true;
    }
  }
  void OnReport(SimLink& link, const uint8_t*) override {
    inReport = true;
    link.Close();
    closed = true;
    for (int i = 0; i < 100 && !reopened; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    inReport = false;
  }
  std::atomic<bool> inReport{false}, closed{false}, reopened{false}, overlapped{false};
};

TEST_F(LinkTest, AnOpenWaitsForTheReaderThatClosedTheLink) {
  SlowToFinish hooks;
  link.SetHooks(&hooks);
  ASSERT_EQ(Open(), 0);
  ExpectSilence();  // the close's commands, sent by the reader itself, get no answer
  std::string report = "inject 1a aa";
  for (int i = 0; i < 24; ++i) report += " 00";
  Do(report);
  for (int i = 0; i < 4000 && !hooks.closed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(hooks.closed);
  EXPECT_FALSE(link.isOpen());
  ExpectSilence(false);
  EXPECT_EQ(Open(), 0);
  EXPECT_TRUE(hooks.reopened);
  EXPECT_FALSE(hooks.overlapped) << "the open reset the link while the old reader was still at work";
  link.Close();
  link.SetHooks(nullptr);
}

std::mutex g_usersMutex;
std::vector<int32_t> g_users;
uint16_t VKAPI WithUser(int32_t event, int32_t value, void*, int32_t user) {
  std::lock_guard<std::mutex> lock(g_usersMutex);
  if (event == 0) g_users.push_back(user);
  return 0;
}
std::vector<int32_t> Users() {
  std::lock_guard<std::mutex> lock(g_usersMutex);
  return g_users;
}

TEST_F(LinkTest, UserValueComesAsTheFourthArgumentWhenAsked) {
  auto callback = reinterpret_cast<SimEventCallback>(reinterpret_cast<void (*)()>(&WithUser));
  {
    std::lock_guard<std::mutex> lock(g_usersMutex);
    g_users.clear();  // a repeated run starts afresh
  }
  record.userValue = 1234;
  ASSERT_EQ(link.Open(engine, kOpenUserValue, &record, callback), 0);
  Do("inject 01");
  for (int i = 0; i < 200 && Users().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  link.Close();
  // Flag 0x8000 keeps what the last open set, whatever this record says.
  record.userValue = 99;
  ASSERT_EQ(link.Open(engine, kOpenKeepUserValue, &record, callback), 0);
  Do("inject 01");
  for (int i = 0; i < 200 && Users().size() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  link.Close();
  EXPECT_EQ(Users(), (std::vector<int32_t>{1234, 1234}));
}

}  // namespace
}  // namespace vk::link::testing
