// The simulator link through VKGraph.dll's exports, as the front-end reaches it, against the
// emulated unit: through the stand-in FTD2xx.DLL (copied beside this program once the library
// has been found missing) and, under serial-pair.sh, through a COM port whose other end the
// emulated unit answers.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "control.h"
#include "firmware_images.h"
#include "serial_unit.h"
#include "simunit_control.h"
#include "test_paths.h"
#include "platform/testing/ui_recorder.h"
#include "vkgraph.h"
#include "vkgraph_backup.h"
#include "vkgraph_firmware.h"

namespace {

// Set once by LinkEnvironment::SetUp and read by the tests after it. Entry looks exports up in
// this handle, so nothing may call Entry before the library has been loaded.
HMODULE g_graph = nullptr;
HMODULE g_standIn = nullptr;
SimUnitControlFn g_control = nullptr;
// Keeps 0xFFFF until the environment has tried its first open, so the test for error 44 cannot
// pass on a value that was never set.
uint16_t g_openWithoutDriver = 0xFFFF;

template <typename F>
F Entry(const char* name) {
  // GetProcAddress answers null for a name the library does not export, and that null is passed on
  // unchecked: a call through it would crash the test program. F has to match the export's
  // signature exactly, as the casts leave the compiler nothing to check.
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(g_graph, name)));
}

// Events of the engine, with the user value when the open asked for it.
struct Event {
  // user is -1 for events that came through OnEvent, which is given no user value.
  int32_t event, value, user;
};
std::mutex g_eventsMutex;
std::vector<Event> g_events;

// A test that waits for an event does nothing but sleep and look, so the event has to be delivered
// on another thread; hence the lock around the shared list.
uint16_t WINAPI OnEvent(int32_t event, int32_t value, void*) {
  std::lock_guard<std::mutex> lock(g_eventsMutex);
  g_events.push_back({event, value, -1});
  return 0;
}
// Takes one argument more than SimEventCallback. Under the i386 WINAPI convention the called
// function removes its own arguments from the stack, so this callback may be given only to an open
// whose flags make the engine pass the user value, as 0x081 does below.
uint16_t WINAPI OnEventWithUser(int32_t event, int32_t value, void*, int32_t user) {
  std::lock_guard<std::mutex> lock(g_eventsMutex);
  g_events.push_back({event, value, user});
  return 0;
}
// Hands out a copy, so callers can walk the events without holding the lock while the engine adds
// more.
std::vector<Event> Events() {
  std::lock_guard<std::mutex> lock(g_eventsMutex);
  return g_events;
}
std::string EventsText() {
  std::string text = "events:";
  for (const Event& e : Events()) text += " " + std::to_string(e.event) + "/" + std::to_string(e.value);
  return text;
}
void ClearEvents() {
  std::lock_guard<std::mutex> lock(g_eventsMutex);
  g_events.clear();
}
// Looks through all events kept so far, then sleeps 5 ms and looks again; with the default 2000
// that makes up to 401 looks. An event from before the call counts too, so a test that expects a
// fresh one has to call ClearEvents first. Sleep may take longer than asked, so ms is a lower
// bound on the time before giving up, not an exact limit.
bool AwaitEvent(int32_t event, int32_t value, int ms = 2000) {
  for (int waited = 0; waited <= ms; waited += 5) {
    for (const Event& e : Events())
      if (e.event == event && e.value == value) return true;
    Sleep(5);
  }
  return false;
}

// Loads VKGraph.dll from the programs' folder with no driver library beside this program, tries
// an open, then puts the stand-in in place.
class LinkEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string here = Folder(), bin = Parent(here);
    // The child of ProcessEndingWithTheLinkOpen (the stand-in lies beside it already): open, then
    // end without closing.
    if (GetEnvironmentVariableA(kEndOpen, nullptr, 0) > 0) {
      g_graph = LoadLibraryA((bin + "VKGraph.dll").c_str());
      SimOpenRecord open{};
      uint16_t result =
          g_graph == nullptr
              ? 1
              : Entry<uint16_t(WINAPI*)(uint16_t, SimOpenRecord*, SimEventCallback)>("VKSimOpen")(0, &open, &OnEvent);
      char how[8] = {};
      GetEnvironmentVariableA(kEndOpen, how, sizeof how);
      char ending[64] = {};
      // Tells the parent that the open is over, so that its clock covers only the ending. The
      // event is set even when the open failed; the exit code then shows the parent the
      // difference.
      if (GetEnvironmentVariableA(kEnding, ending, sizeof ending) > 0) {
        HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, ending);
        if (event != nullptr) SetEvent(event);
      }
      // "unload": the library is let go first, with the link still open.
      if (result == 0 && std::string(how) == "unload" && !FreeLibrary(g_graph)) result = 99;
      ExitProcess(result == 0 ? kEndOpenCode : 100 + result);
    }
    // No driver library beside this program for the first open; a copy left by an earlier run goes.
    ASSERT_TRUE(DeleteFileA((here + "FTD2xx.DLL").c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) << GetLastError();
    g_graph = LoadLibraryA((bin + "VKGraph.dll").c_str());
    ASSERT_NE(g_graph, nullptr) << GetLastError();
    SimOpenRecord record{};
    g_openWithoutDriver =
        Entry<uint16_t(WINAPI*)(uint16_t, SimOpenRecord*, SimEventCallback)>("VKSimOpen")(0, &record, &OnEvent);
    // FALSE lets the copy overwrite an existing file. The test then loads the same file by its
    // full path and keeps it loaded: Windows gives one module for one file, so the commands sent
    // through g_control act on the emulated unit that the engine talks to.
    ASSERT_TRUE(CopyFileA((bin + "simunit\\FTD2xx.DLL").c_str(), (here + "FTD2xx.DLL").c_str(), FALSE))
        << GetLastError();
    g_standIn = LoadLibraryA((here + "FTD2xx.DLL").c_str());
    ASSERT_NE(g_standIn, nullptr);
    g_control =
        reinterpret_cast<SimUnitControlFn>(reinterpret_cast<void*>(GetProcAddress(g_standIn, kSimUnitControlName)));
    ASSERT_NE(g_control, nullptr);
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The unit's memories are kept in this file. It is removed before use so that nothing written
    // by an earlier run is carried into this one, and again in TearDown.
    store_ = std::string(temp) + "vk_link_dll_test.dat";
    DeleteFileA(store_.c_str());
    char answer[200];
    ASSERT_EQ(g_control(("store " + store_).c_str(), answer, sizeof answer), 0) << answer;
  }
  // Its presence turns this program into the child, whatever its value; the value chooses the
  // ending. "unload" frees the library first, and anything else goes straight to ExitProcess.
  static constexpr const char* kEndOpen = "LINKTEST_END_WITH_LINK_OPEN";
  // Differs from the 0 and 1 that a GoogleTest run returns, from the 2 the parent uses to
  // terminate a stuck child, and from the codes of 100 and above for a failed open, so a 3 can
  // come only from the intended ending.
  static constexpr UINT kEndOpenCode = 3;
  // Names the event the child sets just before it lets the open link go.
  static constexpr const char* kEnding = "LINKTEST_ENDING_EVENT";
  void TearDown() override {
    if (g_graph != nullptr) Entry<uint16_t(WINAPI*)()>("VKSimClose")();
    DeleteFileA(store_.c_str());
  }

 private:
  std::string store_;
};
// The initializer runs before main, which registers the environment in time for the test run.
// GoogleTest owns the object from then on and deletes it, so it must not be deleted here.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new LinkEnvironment);

// Base of the link tests: each starts with a reset unit and an empty event list, and ends with the
// link closed. The library itself stays loaded from test to test, so whatever the engine keeps
// between opens is carried over.
class Link : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(g_control, nullptr);
    Control("reset");
    ClearEvents();
  }
  // Runs also when an ASSERT has left the test early, so the next test does not meet an open link.
  // The result is dropped because many tests have closed the link themselves by then.
  void TearDown() override { VKSimClose(); }

  // The buffer is large because the "log" command answers with every packet the unit has recorded.
  // The command's return code is not looked at, so a test that depends on a command checks the
  // answer text, as with "calibration seed".
  static std::string Control(const std::string& command) {
    char answer[65536];
    g_control(command.c_str(), answer, sizeof answer);
    return answer;
  }
  static std::vector<std::string> Received() { return simunit::LogLines(Control("log")); }

  // These members carry the exports' own names and look them up at each call, so the program links
  // against no import library and goes the way the front-end does.
  uint16_t VKSimOpen(uint16_t flags, SimOpenRecord* r, SimEventCallback cb = &OnEvent) {
    return Entry<uint16_t(WINAPI*)(uint16_t, SimOpenRecord*, SimEventCallback)>("VKSimOpen")(flags, r, cb);
  }
  uint16_t VKSimClose() { return Entry<uint16_t(WINAPI*)()>("VKSimClose")(); }
  uint16_t VKSimStatus(uint16_t* s) { return Entry<uint16_t(WINAPI*)(uint16_t*)>("VKSimStatus")(s); }
  uint16_t VKGetOpenData(SimOpenRecord* r) { return Entry<uint16_t(WINAPI*)(SimOpenRecord*)>("VKGetOpenData")(r); }

  // Zeroed for every test, since GoogleTest builds a new fixture object for each.
  SimOpenRecord record{};
};

TEST_F(Link, WithoutTheDriverLibraryTheOpenFailsWith44) {
  EXPECT_EQ(g_openWithoutDriver, vk::kCantLoadFTDIFTD2xxDLLUSBCommsDLL);
}

TEST_F(Link, EveryLinkExportByNameIsTheOneAtItsOrdinal) {
  struct Export {
    const char* name;
    WORD ordinal;
  };
  // Callers may bind by number as well as by name, so a renumbered export would send them to
  // another function. The table pins each pair; an export added with a fixed ordinal belongs here
  // too.
  const Export exports[] = {
      {"VKSimOpen", 52},
      {"VKSimClose", 53},
      {"VKSimStatus", 54},
      {"VKSimImager", 55},
      {"VKSimReadEEPROM", 95},
      {"VKSimWriteEEPROM", 96},
      {"VKSimReadServoOffsets", 97},
      {"VKSimWriteServoOffsets", 98},
      {"VKSimProgramUSB", 99},
      {"VKSimARThreshold", 102},
      {"VKSimReadFlash", 110},
      {"VKSimWriteFlash", 111},
      {"VKSimFlashInfo", 112},
      {"VKSimReadEEPROMEx", 137},
      {"VKSimWriteEEPROMEx", 138},
      {"VKSimImagerEx", 143},
      {"VKSimReadImagerEEPROM", 144},
      {"VKSimWriteImagerEEPROM", 145},
      {"VKSimGetFlashInfo", 146},
      {"VKSimReadFlashPage", 147},
      {"VKSimWriteFlashPage", 148},
      {"VKSimReadImagerFlash", 149},
      {"VKSimWriteImagerFlash", 150},
      {"VKSimReadServoTypes", 151},
      {"VKSimWriteServoTypes", 152},
      {"VKSimARThresholdEx", 157},
      {"VKSimImagerV4", 158},
      {"VKSimReadUSB", 172},
      {"VKGetOpenData", 174},
      {"VKSimProgramAVR", 100},
      {"VKSimProgramImager", 101},
      {"VKSimGetImagerType", 114},
      {"VKGetFirmwareInfo", 115},
      {"VKSimReadCalibration", 141},
      {"VKSimWriteCalibration", 142},
      {"VKSimReadServoCalibration", 153},
      {"VKSimWriteServoCalibration", 154},
      {"VKSimProgramImagerEx", 173},
      {"VKGetServoValue", 182},
      {"VKSimProgram", 183},
  };
  for (const Export& e : exports) {
    // MAKEINTRESOURCEA puts the number where the name pointer would go, and GetProcAddress then
    // searches by ordinal. Equal addresses prove that both ways lead to one function. A missing
    // name stops the test, since two nulls would otherwise compare equal.
    FARPROC byName = GetProcAddress(g_graph, e.name);
    ASSERT_NE(byName, nullptr) << e.name;
    EXPECT_EQ(byName, GetProcAddress(g_graph, MAKEINTRESOURCEA(e.ordinal))) << e.name;
  }
  for (const char* name : {"VKSimAcousticRelease", "VKSimLaser", "VKSimShotDetect", "VKGetImagerInfo",
                           "VKBacklashPolarity", "VKServoOffsets"})
    EXPECT_NE(GetProcAddress(g_graph, name), nullptr) << name;
  // The entries reached by ordinal only.
  auto query = reinterpret_cast<uint16_t(WINAPI*)(uint16_t*)>(GetProcAddress(g_graph, MAKEINTRESOURCEA(208)));
  ASSERT_NE(query, nullptr);
  // Starts at 7 so that the 0 expected afterwards must have been written by the call.
  uint16_t out = 7;
  EXPECT_EQ(query(&out), 0);
  EXPECT_EQ(out, 0);
  for (WORD ordinal : {209, 210}) {
    auto unsupported = reinterpret_cast<uint16_t(WINAPI*)(void*)>(GetProcAddress(g_graph, MAKEINTRESOURCEA(ordinal)));
    ASSERT_NE(unsupported, nullptr) << ordinal;
    EXPECT_EQ(unsupported(nullptr), vk::kFunctionIsNotSupported) << ordinal;
  }
  EXPECT_EQ(GetProcAddress(g_graph, "VKSimQueryNone"), nullptr) << "by ordinal only";
  for (WORD ordinal : {211, 212}) EXPECT_NE(GetProcAddress(g_graph, MAKEINTRESOURCEA(ordinal)), nullptr) << ordinal;
  EXPECT_EQ(GetProcAddress(g_graph, "VKSimSaveMemory"), nullptr) << "by ordinal only";
  EXPECT_EQ(GetProcAddress(g_graph, "VKSimRestoreMemory"), nullptr) << "by ordinal only";
}

TEST_F(Link, OpensTheEmulatedUnitAndClosesItWithTheCloseSequence) {
  // The user value travels in the record, so it has to be set before the open. It comes back as
  // the fourth argument of OnEventWithUser.
  record.userValue = 4711;
  ASSERT_EQ(VKSimOpen(0x081, &record, reinterpret_cast<SimEventCallback>(reinterpret_cast<void*>(&OnEventWithUser))),
            0);
  EXPECT_EQ(record.vendorId, 0x0403);
  EXPECT_EQ(record.productId, 0xD8B2);
  EXPECT_STREQ(record.description, "Velkora Simulator");
  // The description ends with a null, as the string comparison above needs, yet its byte 255 is a
  // space: what follows the text is not zeroed. Code that copies the whole field must stop at the
  // null.
  EXPECT_EQ(record.description[255], ' ');
  EXPECT_STREQ(record.serialNumber, "VK000123");
  EXPECT_EQ(record.firmwareVersion, 45);
  EXPECT_EQ(record.secondVersion, 45);
  EXPECT_EQ(record.imagerCount, 2);
  EXPECT_EQ(record.imagerType[0], 2);
  EXPECT_EQ(record.imagerType[1], 3);
  EXPECT_EQ(record.imagerVersion[0], 45);
  EXPECT_EQ(record.unitFlags, 1);
  // Compared byte for byte, so VKGetOpenData has to return the whole record as the open left it,
  // including the caller's user value and the bytes after the strings.
  SimOpenRecord kept{};
  ASSERT_EQ(VKGetOpenData(&kept), 0);
  EXPECT_EQ(std::memcmp(&kept, &record, sizeof kept), 0);

  // A malformed packet is reported as event 0 with the open's user value.
  Control("inject 01");
  ASSERT_TRUE(AwaitEvent(0, vk::kInvalidResponseFromSimulator));
  EXPECT_EQ(Events().back().user, 4711);

  // Cleared after the open, so that the log holds the packets of the close alone. The comparison
  // below fixes both their bytes and their order.
  Control("log clear");
  EXPECT_EQ(VKSimClose(), 0);
  EXPECT_EQ(Received(), (std::vector<std::string>{"8d 0c", "8a 00 00", "81 f0 23 58 1b f0 23 58 1b"}));
  uint16_t status = 0;
  EXPECT_EQ(VKSimStatus(&status), vk::kSimulatorIsNotOpen);
  EXPECT_EQ(VKGetOpenData(&kept), 0) << "the open data outlive the link";
}

TEST_F(Link, StatusRoundTripLatencyThroughTheStandInLibrary) {
  ASSERT_EQ(VKSimOpen(0, &record), 0);
  constexpr int kRounds = 300;
  std::vector<double> ms;
  LARGE_INTEGER frequency, a, b;
  QueryPerformanceFrequency(&frequency);
  uint16_t status = 0;
  for (int i = 0; i < kRounds; ++i) {
    QueryPerformanceCounter(&a);
    ASSERT_EQ(VKSimStatus(&status), 0);
    QueryPerformanceCounter(&b);
    ms.push_back(1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(frequency.QuadPart));
  }
  EXPECT_EQ(status, 1) << "external power on";
  // Sorting makes the percentiles plain indexes: of 300 rounds the median is element 150 and the
  // 95% value element 300 * 95 / 100 = 285. The limit is set on the median rather than the mean,
  // so a few rounds delayed by a busy machine do not fail the test.
  std::sort(ms.begin(), ms.end());
  double mean = 0;
  for (double m : ms) mean += m;
  mean /= kRounds;
  std::printf("status round trip over %d commands: mean %.3f ms, median %.3f ms, 95%% %.3f ms, max %.3f ms\n", kRounds,
              mean, ms[kRounds / 2], ms[kRounds * 95 / 100], ms.back());
  // Given in microseconds because the property is stored as a whole number: 0.4 ms would become 0,
  // but is kept as 400.
  RecordProperty("status_round_trip_mean_us", static_cast<int>(mean * 1000));
  EXPECT_LT(ms[kRounds / 2], 50.0) << "a reply within milliseconds";
}

// Counts the calls of OnProgress, not pages as such. Each test part sets it to 0 before the write
// it measures.
int32_t g_pages = 0;
// The value of done at which OnProgress asks to stop by returning 1. At -1 it lets every write run
// to its end.
int32_t g_cancelAt = -1;
int32_t WINAPI OnProgress(int32_t user, int32_t step, int32_t total, int32_t done) {
  ++g_pages;
  return done == g_cancelAt ? 1 : 0;
}

TEST_F(Link, EepromAndFlashWritesRoundTripWithProgressAndCancelling) {
  Control("set firmware 35");  // an older unit: every memory right
  ASSERT_EQ(VKSimOpen(0, &record), 0);
  auto writeEeprom =
      Entry<uint16_t(WINAPI*)(uint16_t, uint16_t, const uint8_t*, SimProgressCallback, int32_t)>("VKSimWriteEEPROM");
  auto readEeprom = Entry<uint16_t(WINAPI*)(uint8_t*)>("VKSimReadEEPROM");
  auto writeFlash = Entry<uint16_t(WINAPI*)(uint16_t, const uint8_t*, SimProgressCallback, int32_t)>("VKSimWriteFlash");
  auto readFlash =
      Entry<uint16_t(WINAPI*)(uint16_t*, uint16_t*, uint8_t*, SimProgressCallback, int32_t)>("VKSimReadFlash");

  uint8_t data[16];
  for (int i = 0; i < 16; ++i) data[i] = static_cast<uint8_t>(0x30 + i);
  g_pages = 0;
  g_cancelAt = -1;
  ASSERT_EQ(writeEeprom(100, 16, data, &OnProgress, 1), 0);
  // Sixteen bytes give seventeen calls, one more than the number of bytes, just as reading back
  // sixteen pages of flash does below.
  EXPECT_EQ(g_pages, 17);
  std::vector<uint8_t> flash(1000);
  // 13 is odd, so the low bytes repeat only after 256 entries: i = 19 gives 247, i = 20 gives 260,
  // stored as 4. Neighbouring pages therefore differ, and one written to the wrong place shows in
  // the comparison.
  for (size_t i = 0; i < flash.size(); ++i) flash[i] = static_cast<uint8_t>(i * 13);
  g_pages = 0;
  ASSERT_EQ(writeFlash(static_cast<uint16_t>(flash.size()), flash.data(), &OnProgress, 2), 0);
  EXPECT_EQ(g_pages, 16 + 17) << "16 pages written, then read back with one more call";

  // Closed and opened again, the unit still holds both.
  ASSERT_EQ(VKSimClose(), 0);
  ASSERT_EQ(VKSimOpen(0, &record), 0);
  uint8_t eeprom[512] = {};
  ASSERT_EQ(readEeprom(eeprom), 0);
  EXPECT_EQ(std::memcmp(eeprom + 100, data, 16), 0);
  // VKSimReadFlash is told no buffer size, so the buffer has to be large enough for whatever the
  // unit holds; length comes back as the number of bytes that count.
  std::vector<uint8_t> back(8192);
  uint16_t length = 0, capacity = 0;
  ASSERT_EQ(readFlash(&length, &capacity, back.data(), nullptr, 0), 0);
  EXPECT_EQ(length, 1000);
  EXPECT_EQ(std::memcmp(back.data(), flash.data(), flash.size()), 0);

  // The write stops at the fourth call, so the calls came with done at 0, 1, 2 and 3: the callback
  // is asked once before the first page is finished.
  g_cancelAt = 3;
  g_pages = 0;
  EXPECT_EQ(writeFlash(static_cast<uint16_t>(flash.size()), flash.data(), &OnProgress, 2), vk::kInterruptedByClient);
  EXPECT_EQ(g_pages, 4);
  g_cancelAt = 5;
  EXPECT_EQ(writeEeprom(100, 16, data, &OnProgress, 1), vk::kInterruptedByClient);
  g_cancelAt = -1;
  // The unit counts its EEPROM invalid until an update is completed.
  uint16_t status = 0;
  ASSERT_EQ(VKSimStatus(&status), 0);
  // Bit 2 of the status stays set after the cancelled EEPROM write. The full write that follows
  // clears it, so a caller who cancels has to write again before the unit counts its EEPROM valid.
  EXPECT_EQ(status & 2, 2);
  ASSERT_EQ(writeEeprom(100, 16, data, nullptr, 0), 0);
  ASSERT_EQ(VKSimStatus(&status), 0);
  EXPECT_EQ(status & 2, 0);

  // A newer unit's user area.
  ASSERT_EQ(VKSimClose(), 0);
  Control("set firmware 45");
  ASSERT_EQ(VKSimOpen(0, &record), 0);
  auto writeEx = Entry<uint16_t(WINAPI*)(const uint8_t*, uint16_t, SimProgressCallback, int32_t)>("VKSimWriteEEPROMEx");
  auto readEx = Entry<uint16_t(WINAPI*)(uint8_t*, uint16_t*, uint16_t*)>("VKSimReadEEPROMEx");
  ASSERT_EQ(writeEx(data, 12, nullptr, 0), 0);
  uint8_t user[368] = {};
  // Still holds 1000 from the flash read, so it is set to the buffer's 368 bytes first. The call
  // replaces it with the 12 bytes stored and puts the area's full size in capacity.
  length = 368;
  ASSERT_EQ(readEx(user, &length, &capacity), 0);
  EXPECT_EQ(length, 12);
  EXPECT_EQ(capacity, 368);
  EXPECT_EQ(std::memcmp(user, data, 12), 0);
  uint8_t all[512];
  ASSERT_EQ(readEeprom(all), 0);
  EXPECT_EQ(all[143], 0) << "a newer unit shows the caller only the servo bytes";
}

TEST_F(Link, ImagerEepromErrorRepliesShowTheWarningThroughTheSeam) {
  // Has to exist before the call that warns: it records the message boxes, which would otherwise
  // wait for someone to press a button.
  vk::testing::UiRecorder ui;
  ASSERT_EQ(VKSimOpen(0, &record), 0);
  Control("fault error 17 2");
  const int16_t offsets[4] = {1, 2, 3, 4};
  // The command still answers 0: the unit's error replies reach the user as two warning boxes and
  // not the caller as an error code.
  EXPECT_EQ(Entry<uint16_t(WINAPI*)(const int16_t*)>("VKSimWriteServoOffsets")(offsets), 0);
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[0].caption, L"VKGraph");
  // MB_ICONWARNING is 0x30 and shares bits with the error icon, 0x10, and the question icon, 0x20.
  // A test for any common bit would accept those as well, so the masked style has to equal the
  // whole value.
  EXPECT_EQ(ui.boxes()[0].style & MB_ICONWARNING, static_cast<UINT>(MB_ICONWARNING));
}

TEST_F(Link, InjectedFaultsEndInEventsOrCommandErrorsNeverInAHang) {
  ASSERT_EQ(VKSimOpen(0, &record), 0);
  uint16_t status = 0;
  // Malformed input from the unit: each is reported and the next reply is read whole.
  struct Case {
    const char* bytes;
    int32_t error;
  };
  const Case cases[] = {
      {"inject 01", vk::kInvalidResponseFromSimulator},
      {"inject 04 31 00 00", vk::kUnexpectedResponseFromSimulator},
      {"inject 0d 44 00 04", vk::kCommsErrorWithSimulator},
  };
  for (const Case& c : cases) {
    // AwaitEvent also accepts older events, so without this a case could pass on the report of the
    // one before it.
    ClearEvents();
    Control(c.bytes);
    EXPECT_TRUE(AwaitEvent(0, c.error)) << c.bytes;
    EXPECT_EQ(VKSimStatus(&status), 0) << c.bytes;
  }

  // A corrupt length byte in a reply: the command gets no reply, the link comes back.
  ClearEvents();
  // Spoils one reply only. The command that loses its reply fails, the bad packet is reported as
  // an event besides, and the next status succeeds on the same link without a new open.
  Control("fault length 1");
  EXPECT_EQ(VKSimStatus(&status), vk::kNoResponseFromSimulator);
  EXPECT_TRUE(AwaitEvent(0, vk::kInvalidResponseFromSimulator));
  EXPECT_EQ(VKSimStatus(&status), 0);

  // A silent unit: the command and the close both end after their time-out.
  Control("fault silent 1");
  // The status and the close each wait for a reply that does not come. At 5 s for a command's wait
  // the two take about 10 s, which leaves some room below the 12 s allowed.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(VKSimStatus(&status), vk::kNoResponseFromSimulator);
  EXPECT_EQ(VKSimClose(), vk::kNoResponseFromSimulator);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(12));

  // Unplugged in the middle of a command.
  Control("fault clear");
  ASSERT_EQ(VKSimOpen(0, &record), 0);
  // The command under way sees only a missing reply; the close is the first call to report the
  // broken connection. Until the device is back, an open finds no device, and afterwards it works
  // without the library being loaded again.
  Control("fault disconnect 4");
  EXPECT_EQ(VKSimStatus(&status), vk::kNoResponseFromSimulator);
  EXPECT_EQ(VKSimClose(), vk::kCommsErrorWithSimulator);
  EXPECT_EQ(VKSimOpen(0, &record), vk::kCantFindSimulatorDevice);
  Control("fault reconnect");
  EXPECT_EQ(VKSimOpen(0, &record), 0);
}

TEST_F(Link, BootLoaderOldFirmwareAndSeveralDevices) {
  ASSERT_EQ(VKSimOpen(0x002, &record), 0);
  EXPECT_EQ(record.unitFlags, 0x8000);
  EXPECT_EQ(record.secondVersion, 45);
  uint16_t status = 0;
  EXPECT_EQ(VKSimStatus(&status), vk::kSimulatorIsInBootloaderMode);
  // Closing does not take the unit out of its boot loader: the state read afterwards still shows
  // boot=1.
  EXPECT_EQ(VKSimClose(), 0);
  Control("state");
  EXPECT_NE(Control("state").find("boot=1"), std::string::npos);

  Control("set firmware 25");
  EXPECT_EQ(VKSimOpen(0x001, &record), vk::kIncompatibleSimulatorFirmwareVersion);
  // An open refused for its firmware leaves no link behind, although the unit had already been
  // reached to read the version.
  EXPECT_EQ(VKSimStatus(&status), vk::kSimulatorIsNotOpen);
  Control("set firmware 45");
  Control("set devices 2");
  EXPECT_EQ(VKSimOpen(0x008, &record), vk::kMultipleFTDIDevicesConnected);
}

TEST_F(Link, BridgeEepromIsReadAndProgrammed) {
  auto readUsb = Entry<uint16_t(WINAPI*)(UsbEepromRecord*)>("VKSimReadUSB");
  auto programUsb = Entry<uint16_t(WINAPI*)(const char*)>("VKSimProgramUSB");
  UsbEepromRecord usb{};
  // The caller states the record's size and the call checks it: at the end of this test 143 is
  // refused with a length error.
  usb.size = sizeof usb;
  EXPECT_EQ(readUsb(&usb), vk::kSimulatorIsNotOpen);
  // The pointer is the highest address, where no string can lie, and no link is open. The call
  // answers by the argument's value alone; reading text there would crash.
  EXPECT_EQ(programUsb(reinterpret_cast<const char*>(~uintptr_t{0})), vk::kFunctionIsNotSupported);
  Control("set firmware 35");
  // A serial that is not of the unit's own form, so the caller's text is used: "4711" is stored as
  // "VK4711". With VK000042 in place further down, the caller's "999" is ignored and the call
  // still answers 0.
  Control("set eeprom-serial 12");
  ASSERT_EQ(VKSimOpen(0, &record), 0);
  ASSERT_EQ(programUsb("4711"), 0);
  ASSERT_EQ(readUsb(&usb), 0);
  EXPECT_STREQ(usb.serialNumber, "VK4711");
  EXPECT_STREQ(usb.description, "Velkora Simulator");
  EXPECT_STREQ(usb.manufacturer, "Velkora");
  EXPECT_EQ(usb.productId, 0xD8B2);
  // A serial of the unit's own form is kept whatever the caller gives.
  Control("set eeprom-serial VK000042");
  ASSERT_EQ(programUsb("999"), 0);
  ASSERT_EQ(readUsb(&usb), 0);
  EXPECT_STREQ(usb.serialNumber, "VK000042");
  usb.size = 143;
  EXPECT_EQ(readUsb(&usb), vk::kStructureIsIncorrectLength);
}

TEST_F(Link, UnitSettingsThroughTheExports) {
  ASSERT_EQ(VKSimOpen(0, &record), 0);
  Control("log clear");
  SimLaserRecord laser{12, 0, 1, {}};
  EXPECT_EQ(Entry<uint16_t(WINAPI*)(const SimLaserRecord*)>("VKSimLaser")(&laser), 0);
  SimShotDetectRecord detect{12, 2, 1, 0x04, {}};
  EXPECT_EQ(Entry<uint16_t(WINAPI*)(const SimShotDetectRecord*)>("VKSimShotDetect")(&detect), 0);
  ImagerInfoRecord info{};
  info.size = sizeof info;
  info.head = 2;
  EXPECT_EQ(Entry<uint16_t(WINAPI*)(ImagerInfoRecord*)>("VKGetImagerInfo")(&info), 0);
  EXPECT_EQ(info.imagerType, 3);
  EXPECT_EQ(info.width, 1280);
  ImagerRecordV4 v4{};
  v4.size = sizeof v4;
  v4.settings.gain = 100;
  v4.settings.exposure = 60;
  v4.flags = 0x20;
  EXPECT_EQ(Entry<uint16_t(WINAPI*)(uint16_t, ImagerRecordV4*)>("VKSimImagerV4")(2, &v4), 0);
  // The record goes both ways: the gain asked for was 100 and the one returned is 61, so a caller
  // has to read the settings back rather than assume its own.
  EXPECT_EQ(v4.settings.gain, 61);
  ARThresholdRecord threshold{10, 0, 0x07, 0};
  EXPECT_EQ(Entry<uint16_t(WINAPI*)(ARThresholdRecord*)>("VKSimARThresholdEx")(&threshold), 0);
  EXPECT_EQ(threshold.value, 60);
  EXPECT_EQ(threshold.result, 12);
  // The packets have to come in the order of the calls. The last one carries the threshold: 0x3c
  // is the 60 that came back in threshold.value.
  EXPECT_EQ(Received(), (std::vector<std::string>{"8d 0f", "86 01 40 00", "8a 82 02", "8b 3c"}));
  EXPECT_NE(Control("state").find("laser=11"), std::string::npos);

  // The release works after its call has returned, so the result 0 says only that it was accepted;
  // the event is what tells that it took place.
  ClearEvents();
  EXPECT_EQ(Entry<uint16_t(WINAPI*)(uint16_t, uint32_t)>("VKSimAcousticRelease")(1, 60), 0);
  EXPECT_TRUE(AwaitEvent(12, 0)) << "armed by the motion thread after 60 ms";
}

TEST_F(Link, EngineShutDownClosesTheLink) {
  ASSERT_EQ(VKSimOpen(0, &record), 0);
  ASSERT_EQ(Entry<uint16_t(WINAPI*)()>("VKClose")(), 0);
  uint16_t status = 0;
  EXPECT_EQ(VKSimStatus(&status), vk::kSimulatorIsNotOpen);
  // The driver library is loaded again by the next open.
  EXPECT_EQ(VKSimOpen(0, &record), 0);
}

TEST_F(Link, ProcessEndingOrUnloadingTheLibraryWithTheLinkOpenDoesNotStall) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  // The process id keeps two runs on one machine from signalling each other's event.
  const std::string endingName = "vk_link_test_ending_" + std::to_string(GetCurrentProcessId());
  // A manual-reset event stays set after a wait has seen it, so each round has to reset it before
  // starting its child. Otherwise the second round's clock would start at once.
  HANDLE ending = CreateEventA(nullptr, TRUE, FALSE, endingName.c_str());
  ASSERT_NE(ending, nullptr) << GetLastError();
  for (const char* how : {"end", "unload"}) {
    ResetEvent(ending);
    // The child inherits this process's environment because CreateProcessA is given none of its
    // own. The variables are removed straight after the start.
    SetEnvironmentVariableA(LinkEnvironment::kEndOpen, how);
    SetEnvironmentVariableA(LinkEnvironment::kEnding, endingName.c_str());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The filter has to match some test, as GoogleTest sets up the environments only when there is
    // one to run; which test it is does not matter, since the child ends in the environment's
    // SetUp. The text is kept in a variable because CreateProcessA wants a writable command line.
    std::string command = std::string("\"") + self + "\" --gtest_filter=Link.WithoutTheDriverLibraryTheOpenFailsWith44";
    BOOL started =
        CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableA(LinkEnvironment::kEndOpen, nullptr);
    SetEnvironmentVariableA(LinkEnvironment::kEnding, nullptr);
    ASSERT_TRUE(started) << GetLastError();
    // The clock runs from the moment the child lets the link go: its start, the library's loading
    // and the open take seconds on a loaded machine or under an emulator of the i386 side.
    HANDLE endingOrEnded[2] = {ending, process.hProcess};
    // Waits for either handle, so a child that dies early ends the wait at once instead of after a
    // minute. If both are set, the lower index is reported: a child that signalled and has already
    // ended still counts as opened.
    EXPECT_EQ(WaitForMultipleObjects(2, endingOrEnded, FALSE, 60000), WAIT_OBJECT_0) << how << ": never opened";
    auto start = std::chrono::steady_clock::now();
    const DWORD waited = WaitForSingleObject(process.hProcess, 20000);
    // A stuck child must not outlive the test and keep its files in use. Its code 2 also fails the
    // check of the exit code below.
    if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 2);
    EXPECT_EQ(waited, WAIT_OBJECT_0) << how;
    auto took = std::chrono::steady_clock::now() - start;
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(code, LinkEnvironment::kEndOpenCode) << how;
    // Nothing waits for replies that no reader is left to take (a command's wait is 5 s), nor for
    // threads that cannot end.
    EXPECT_LT(took, std::chrono::milliseconds(4000)) << how;
  }
  CloseHandle(ending);
}

// The CP210x path: serial-pair.sh joined two COM ports with a pseudo-terminal pair and names
// them in SIMUNIT_SERIAL_PAIR ("COM41,COM42"); the bridge's device entry makes SetupAPI find the
// first, and the emulated unit answers on the second.
class SerialPath : public Link {
 protected:
  // A key of the test's own below the bridge's entry, so TearDown can delete the whole tree
  // without touching a real device. Writing under HKEY_LOCAL_MACHINE needs administrator rights.
  static constexpr const char* kDeviceKey = "System\\CurrentControlSet\\Enum\\USB\\VID_10C4&PID_EA60\\VKLINKTEST";

  void SetUp() override {
    Link::SetUp();
    char pair[64] = {};
    ASSERT_GT(GetEnvironmentVariableA("SIMUNIT_SERIAL_PAIR", pair, sizeof pair), 0u) << "run under serial-pair.sh";
    std::string ports = pair;
    // For "COM41,COM42" the comma is at 5: the first five characters give COM41, and the text from
    // 6 on gives COM42.
    enginePort_ = ports.substr(0, ports.find(','));
    unitPort_ = ports.substr(ports.find(',') + 1);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDeviceKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The written-out null and the one the compiler adds make the two that end a REG_MULTI_SZ
    // list; sizeof counts both, where strlen would lose them.
    const char hardware[] = "USB\\VID_10C4&PID_EA60&REV_0100\0";
    RegSetValueExA(key, "HardwareID", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(hardware), sizeof hardware);
    // A device without a class is not listed by SetupAPI: the bridge belongs to the Ports class.
    const char portsClass[] = "{4d36e978-e325-11ce-bfc1-08002be10318}";
    RegSetValueExA(key, "ClassGUID", 0, REG_SZ, reinterpret_cast<const BYTE*>(portsClass), sizeof portsClass);
    HKEY parameters = nullptr;
    ASSERT_EQ(RegCreateKeyExA(key, "Device Parameters", 0, nullptr, 0, KEY_WRITE, nullptr, &parameters, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(parameters, "PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(enginePort_.c_str()),
                   static_cast<DWORD>(enginePort_.size() + 1));
    RegCloseKey(parameters);
    RegCloseKey(key);
    // The unit has to be listening before a test opens the engine's port, or the open's first
    // commands would get no reply.
    ASSERT_TRUE(unit_.Start(unitPort_)) << unitPort_;
  }
  // The order matters: the link is closed while the unit can still answer the close, then the unit
  // stops, and the device entry goes last.
  void TearDown() override {
    Link::TearDown();
    unit_.Stop();
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kDeviceKey);
  }

  simunit::SerialUnit unit_;
  std::string enginePort_, unitPort_;
};

TEST_F(SerialPath, OpensThroughTheComPortAndClosesWithTheCloseSequence) {
  ASSERT_EQ(VKSimOpen(0x100, &record), 0);
  EXPECT_EQ(record.firmwareVersion, 45);
  EXPECT_EQ(record.imagerCount, 2);
  EXPECT_EQ(record.imagerType[1], 3);
  EXPECT_EQ(record.vendorId, 0) << "no USB names on the serial path";
  EXPECT_EQ(record.description[0], 0);

  uint16_t status = 0;
  LARGE_INTEGER frequency, a, b;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&a);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(VKSimStatus(&status), 0) << i << " " << EventsText();
  QueryPerformanceCounter(&b);
  std::printf("status round trip over the serial path: mean %.3f ms\n",
              1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(frequency.QuadPart) / 20);
  EXPECT_EQ(status, 1);

  auto writeEeprom =
      Entry<uint16_t(WINAPI*)(uint16_t, uint16_t, const uint8_t*, SimProgressCallback, int32_t)>("VKSimWriteEEPROM");
  // Read as 16-bit values with the low byte first, these are 5 and -5.
  const uint8_t offsets[4] = {5, 0, 0xfb, 0xff};
  ASSERT_EQ(writeEeprom(0, 4, offsets, nullptr, 0), 0);
  // Looks straight into the emulated unit's store rather than reading back through the link, so an
  // error made alike in writing and reading cannot hide.
  EXPECT_EQ(unit_.bridge().store().eeprom[2], 0xfb);

  unit_.Control("log clear");
  EXPECT_EQ(VKSimClose(), 0);
  std::string log = unit_.Control("log");
  // The raw answer begins with the command's "ok" line. The three packets after it are the same
  // ones the USB path sends on closing.
  EXPECT_EQ(log, "ok\n8d 0c\n8a 00 00\n81 f0 23 58 1b f0 23 58 1b");
}

TEST_F(SerialPath, AFaultyReplyOnTheSerialPathIsReportedAndTheLinkRecovers) {
  ASSERT_EQ(VKSimOpen(0x100, &record), 0);
  unit_.Control("inject 05 31 11 13 11");
  EXPECT_TRUE(AwaitEvent(0, vk::kUnexpectedResponseFromSimulator));
  uint16_t status = 0;
  EXPECT_EQ(VKSimStatus(&status), 0);
}

}  // namespace

namespace {

// Firmware files of the tests' own making in the temporary folder.
class Firmware : public Link {
 protected:
  void SetUp() override {
    Link::SetUp();
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    dir_ = std::string(temp) + "vkfirmware\\";
    CreateDirectoryA(dir_.c_str(), nullptr);
    // Both are static, because the plain callback has no object to reach, and so they outlive a
    // test and have to be reset here.
    g_steps.clear();
    g_cancelStep = -1;
  }
  void TearDown() override {
    // The files go first, as RemoveDirectoryA removes only an empty folder.
    for (const std::string& f : files_) DeleteFileA(f.c_str());
    RemoveDirectoryA(dir_.c_str());
    Link::TearDown();
  }
  // The file's name without extension: the library adds ".HEX".
  std::string File(const std::string& name, const std::string& text) {
    const std::string path = dir_ + name;
    // Noted before the file is written, so that TearDown also removes one that was only partly
    // written.
    files_.push_back(path + ".HEX");
    EXPECT_TRUE(vk::link::testing::WriteText(path + ".HEX", text));
    return path;
  }
  static int32_t WINAPI OnStep(int32_t, int32_t step, int32_t total, int32_t done) {
    // A call with total 0 is noted once per step, so g_steps holds the order of the steps without
    // their progress. Cancelling waits until one unit of the chosen step is done, so the step has
    // really begun.
    if (total == 0) g_steps.push_back(step);
    return step == g_cancelStep && done == 1 ? 1 : 0;
  }
  static inline std::vector<int32_t> g_steps;
  static inline int32_t g_cancelStep = -1;
  std::string dir_;
  std::vector<std::string> files_;
};

using namespace vk::link::testing;

TEST_F(Firmware, VKSimProgramUpdatesTheWholeUnitAndTheNextOpenShowsTheNewVersions) {
  static_assert(sizeof(FirmwareUpdateRecord) == 80, "the 32-bit record");
  Control("set device-id 0x04036001");  // the bridge lost its identity
  std::vector<uint8_t> two = ImagerCode(2, 48, 1040, 7 * 16);
  // Of the seven 16-byte pages this blanks those at 32 and 48. Their absence from the writes and
  // presence in the reads is checked below.
  std::fill(two.begin() + 32, two.begin() + 64, 0xFF);  // an erased pair after the first
  const std::string controller = File("controller", HexFile(128, 53, "controller", ControllerCode(53, 52, 3600)));
  const std::string imager2 = File("two", HexFile(2, 48, "two", two));
  const std::string imager3 = File("three", HexFile(3, 49, "three", ImagerCode(3, 49, 1056, 128)));

  FirmwareInfoRecord info{};
  auto getInfo = Entry<uint16_t(WINAPI*)(const char*, FirmwareInfoRecord*)>("VKGetFirmwareInfo");
  ASSERT_EQ(getInfo(imager2.c_str(), &info), 0);
  EXPECT_EQ(info.type, 2);
  EXPECT_EQ(info.version, 48);
  EXPECT_EQ(info.codeSize, 7 * 16);
  EXPECT_STREQ(info.description, "two");

  FirmwareUpdateRecord update{};
  update.size = 80;
  update.controller = controller.c_str();
  // The images are placed by imager type, type 2 in imager[1] and type 3 in imager[2], while
  // assumedType comes back by head, head 1 in assumedType[0].
  update.imager[1] = imager2.c_str();
  update.imager[2] = imager3.c_str();
  ASSERT_EQ(VKSimOpen(0, &record), 0);
  Control("log clear");
  auto program = Entry<uint16_t(WINAPI*)(FirmwareUpdateRecord*, SimProgressCallback, int32_t)>("VKSimProgram");
  ASSERT_EQ(program(&update, &OnStep, 0), 0);
  EXPECT_EQ(update.assumedType[0], 2);
  EXPECT_EQ(update.assumedType[1], 3);
  EXPECT_EQ(g_steps, (std::vector<int32_t>{12, 12, 12, 14}));

  // Head 1's imager: its pages in pairs, the erased pair not written but read back.
  std::vector<unsigned> writes, reads;
  // The page packets do not name a head, so the selecting packets "8e 00" and "8e 01" are followed
  // to tell whose pages come next.
  bool head1 = false;
  for (const std::string& l : Received()) {
    if (l == "8e 00") head1 = true;
    if (l == "8e 01") head1 = false;
    if (!head1 || l.compare(0, 2, "8e") != 0) continue;
    // A logged packet is two characters for its first byte and three for each further one. "8e 40
    // 00" has 8 characters, so (8 - 2) / 3 = 2 bytes: an address alone, which is a read. A write
    // has 18, the address and 16 bytes of data. The address comes low byte first, so 40 00 is 64.
    const size_t payload = (l.size() - 2) / 3;
    if (payload != 2 && payload != 18) continue;
    const unsigned address =
        static_cast<unsigned>(std::stoul(l.substr(3, 2), nullptr, 16) | (std::stoul(l.substr(6, 2), nullptr, 16) << 8));
    (payload == 18 ? writes : reads).push_back(address);
  }
  EXPECT_EQ(writes, (std::vector<unsigned>{0, 16, 64, 80, 96, 112}));
  EXPECT_EQ(reads, (std::vector<unsigned>{0, 16, 32, 48, 64, 80, 96, 112}));

  ASSERT_EQ(VKSimClose(), 0);
  // The versions are taken from a fresh open, so they show what the unit now reports and not what
  // the programming calls assumed.
  ASSERT_EQ(VKSimOpen(0x001, &record), 0);
  EXPECT_EQ(record.firmwareVersion, 53);
  EXPECT_EQ(record.secondVersion, 52);
  EXPECT_EQ(record.imagerVersion[0], 48);
  EXPECT_EQ(record.imagerVersion[1], 49);
  EXPECT_EQ(record.productId, 0xD8B2) << "the bridge's identity programmed";
  uint16_t type = 0;
  EXPECT_EQ(Entry<uint16_t(WINAPI*)(uint16_t, uint16_t*)>("VKSimGetImagerType")(2, &type), 0);
  EXPECT_EQ(type, 3);
}

TEST_F(Firmware, ProgrammingFailuresThroughTheExports) {
  auto programAvr = Entry<uint16_t(WINAPI*)(const char*, SimProgressCallback, int32_t)>("VKSimProgramAVR");
  auto programImager =
      Entry<uint16_t(WINAPI*)(uint16_t, const char*, SimProgressCallback, int32_t)>("VKSimProgramImager");
  auto programImagerEx =
      Entry<uint16_t(WINAPI*)(uint16_t, FirmwareUpdateRecord*, SimProgressCallback, int32_t)>("VKSimProgramImagerEx");
  const std::string controller = File("controller", HexFile(128, 53, "", ControllerCode(53, 52, 3600)));
  const std::string typeOne = File("one", HexFile(1, 53, "", ControllerCode(53, 52, 3600)));
  const std::string tooLong = File("long", HexFile(128, 53, "", ControllerCode(53, 52, 128 * 128 - 255)));
  const std::string imager = File("two", HexFile(2, 48, "", ImagerCode(2, 48, 1040, 64)));
  struct Case {
    const char* name;
    const char* setup;
    uint16_t openFlags;
    int call;  // 0 the controller, 1 head 1's imager, 2 the same by its type
    const std::string* file;
    int32_t cancelStep;
    uint16_t expected;
  };
  // Each row breaks one condition. The controller's rows open with 0x003 except the first, which
  // shows that programming is refused on a link in normal mode; the imager rows need no boot
  // loader.
  const Case cases[] = {
      {"the controller on a link open in normal mode", "", 0, 0, &controller, -1, vk::kSimulatorIsNotInBootloaderMode},
      {"a page size of 32", "set program-page-size 32", 0x003, 0, &controller, -1, vk::kProcessorPageSizeIsUnsupported},
      {"a type-1 image for the controller", "", 0x003, 0, &typeOne, -1, vk::kFirmwareTypeMismatch},
      {"an image above the maximum", "", 0x003, 0, &tooLong, -1, vk::kFirmwareIsTooLong},
      {"a page read back changed", "fault corrupt 1", 0, 1, &imager, -1, vk::kFirmwareVerifyFailed},
      {"a cancel", "", 0, 1, &imager, 4, vk::kInterruptedByClient},
      {"an imager without firmware afterwards", "fault nofirmware 1", 0, 2, &imager, -1, vk::kImagerHasNoFirmware},
  };
  for (const Case& c : cases) {
    // Faults, settings and half-written firmware of one case would otherwise spoil the next.
    Control("reset");
    if (c.setup[0] != 0) Control(c.setup);
    ASSERT_EQ(VKSimOpen(c.openFlags, &record), 0) << c.name;
    g_cancelStep = c.cancelStep;
    FirmwareUpdateRecord update{};
    update.size = 80;
    update.imager[1] = c.file->c_str();
    // Only the last of the three calls uses the update record, which is filled for every case all
    // the same; the other two are given the file directly.
    const uint16_t result = c.call == 0   ? programAvr(c.file->c_str(), &OnStep, 0)
                            : c.call == 1 ? programImager(1, c.file->c_str(), &OnStep, 0)
                                          : programImagerEx(1, &update, &OnStep, 0);
    EXPECT_EQ(result, c.expected) << c.name;
    VKSimClose();
  }
}

TEST_F(Firmware, CalibrationBlocksOfASeededUnitAndServoFiles) {
  auto readCalibration = Entry<uint16_t(WINAPI*)(SimProgressCallback, int32_t)>("VKSimReadCalibration");
  auto writeCalibration =
      Entry<uint16_t(WINAPI*)(CalibrationWriteRecord*, SimProgressCallback, int32_t)>("VKSimWriteCalibration");
  auto servoValue = Entry<uint16_t(WINAPI*)(uint16_t, uint16_t, float, float*, uint16_t)>("VKGetServoValue");
  auto writeServo = Entry<uint16_t(WINAPI*)(const ServoCalibrationRequest*)>("VKSimWriteServoCalibration");
  auto readServo = Entry<uint16_t(WINAPI*)(const char*, uint16_t)>("VKSimReadServoCalibration");
  auto threshold = Entry<uint16_t(WINAPI*)(ARThresholdRecord*)>("VKSimARThresholdEx");

  ASSERT_EQ(VKSimOpen(0, &record), 0);
  EXPECT_EQ(readCalibration(nullptr, 0), vk::kNoCalibrationDataIsDefinedForTheSimulator);
  CalibrationWriteRecord write{};
  write.size = 22;
  write.flags = 0x0007;
  // The write takes its data from the last successful read and not from the caller, so it has
  // nothing to send after a failed one.
  EXPECT_EQ(writeCalibration(&write, nullptr, 0), vk::kNoCalibrationDataIsDefinedForTheSimulator)
      << "the failing read left none";
  VKSimClose();

  ASSERT_EQ(Control("calibration seed"), "ok");
  ASSERT_EQ(VKSimOpen(0, &record), 0);
  ARThresholdRecord ar{10, 0, 0x0006, 0};
  ASSERT_EQ(threshold(&ar), 0);
  EXPECT_EQ(ar.value, 60) << "no base known yet";
  ASSERT_EQ(readCalibration(nullptr, 0), 0);
  // Filled in afresh because the call writes into the record. The input is the same as before, so
  // the change from 60 to 48 comes from the calibration read in between.
  ar = ARThresholdRecord{10, 0, 0x0006, 0};
  ASSERT_EQ(threshold(&ar), 0);
  EXPECT_EQ(ar.value, 48) << "the unit's base";
  float value = 0;
  ASSERT_EQ(servoValue(1, 0, 0.0f, &value, 0), 0);
  EXPECT_NEAR(value, 9200.0f, 1.0f);
  // Heads count from 1, so 0 is refused; the servo number counts from 0 and 2 is already too high.
  EXPECT_EQ(servoValue(0, 0, 0.0f, &value, 0), vk::kInvalidHeadNumber);
  EXPECT_EQ(servoValue(1, 2, 0.0f, &value, 0), vk::kTheServoSpecifiedIsInvalid);

  Control("log clear");
  ASSERT_EQ(writeCalibration(&write, nullptr, 0), 0);
  EXPECT_EQ(write.panAvailable, 11);
  EXPECT_EQ(write.panFitting, 11);
  for (const std::string& l : Received()) {
    // Only packets of 18 bytes carry page data; selections and reads are passed over. An address
    // logged as "e0 03" is 0x03e0 = 992, the lowest allowed here.
    if (l.compare(0, 2, "8e") != 0 || (l.size() - 2) / 3 != 18) continue;
    const unsigned address =
        static_cast<unsigned>(std::stoul(l.substr(3, 2), nullptr, 16) | (std::stoul(l.substr(6, 2), nullptr, 16) << 8));
    EXPECT_GE(address, 992u) << "no firmware page below the calibration word's is written: " << l;
  }
  ASSERT_EQ(readCalibration(nullptr, 0), 0);

  const std::string name = dir_ + "pan1";
  // The library adds .VKS to the name it is given, so the file noted for deletion carries the
  // extension and the request's name does not.
  files_.push_back(name + ".VKS");
  ServoCalibrationRequest request{};
  request.size = 18;
  request.head = 1;
  request.axis = 0;
  request.fileName = name.c_str();
  ASSERT_EQ(writeServo(&request), 0);
  ASSERT_EQ(readServo(name.c_str(), 1), 0);
  // Share mode 0 asks for the file alone, so this also fails if the library has left its own
  // handle open.
  HANDLE f = CreateFileA((name + ".VKS").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  uint8_t byte = 0;
  DWORD n = 0;
  SetFilePointer(f, 280, nullptr, FILE_BEGIN);
  ReadFile(f, &byte, 1, &n, nullptr);
  // Flipping a bit changes the byte whatever it held, where writing a fixed value might by chance
  // match it.
  byte ^= 0x10;
  // The read has moved the position on to 281, so it is set back before the changed byte is
  // written.
  SetFilePointer(f, 280, nullptr, FILE_BEGIN);
  WriteFile(f, &byte, 1, &n, nullptr);
  CloseHandle(f);
  EXPECT_EQ(readServo(name.c_str(), 1), vk::kCalibrationDataWithinSimulatorIsInvalid);
}

}  // namespace

namespace {

using BackupCall = uint16_t(WINAPI*)(SimBackupRequest*, SimProgressCallback, int32_t);

class Backup : public Link {
 protected:
  void SetUp() override {
    Link::SetUp();
    // These two exports have no names, so Entry cannot find them: 211 saves and 212 restores.
    save_ = reinterpret_cast<BackupCall>(reinterpret_cast<void*>(GetProcAddress(g_graph, MAKEINTRESOURCEA(211))));
    restore_ = reinterpret_cast<BackupCall>(reinterpret_cast<void*>(GetProcAddress(g_graph, MAKEINTRESOURCEA(212))));
    ASSERT_NE(save_, nullptr);
    ASSERT_NE(restore_, nullptr);
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    name_ = std::string(temp) + "vk_backup_test";
    DeleteFileA((name_ + ".VKM").c_str());
  }
  void TearDown() override {
    DeleteFileA((name_ + ".VKM").c_str());
    Link::TearDown();
  }
  SimBackupRequest Request(uint16_t flags) {
    SimBackupRequest r{};
    // The record keeps a pointer into name_, which must not change while a request is in use. The
    // path has no extension; the library adds .VKM.
    r.size = 584;
    r.path = name_.c_str();
    r.flags = flags;
    return r;
  }
  BackupCall save_ = nullptr, restore_ = nullptr;
  std::string name_;
};

TEST_F(Backup, AnAutomaticBackupOfAnOlderUnitIsListedUnderV3Backups) {
  // The engine's key and its sub-key, as VKInit opens them.
  HKEY backups = nullptr;
  // Opens the key or creates it, so the test also runs for a user who has no backups yet. Entries
  // may be there already, hence the count before and after.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Velkora Corporation\\VKGraph\\V3Backups", 0, nullptr, 0,
                            KEY_READ | KEY_WRITE, nullptr, &backups, nullptr),
            ERROR_SUCCESS);
  DWORD before = 0;
  RegQueryInfoKeyA(backups, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &before, nullptr, nullptr, nullptr,
                   nullptr);
  Control("set firmware 35");
  ASSERT_EQ(VKSimOpen(0, &record), 0);
  SimBackupRequest r = Request(0x8002);
  ASSERT_EQ(save_(&r, nullptr, 0), 0);
  // done tells which parts were saved: 0x02 is reported back, while the 0x8000 of the request is
  // not.
  EXPECT_EQ(r.done, 0x02);
  DWORD after = 0;
  RegQueryInfoKeyA(backups, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &after, nullptr, nullptr, nullptr,
                   nullptr);
  EXPECT_EQ(after, before + 1);
  // The newest value names this file.
  bool found = false;
  // Stops at the first match, as deleting a value shifts the numbers of those behind it.
  for (DWORD i = 0; i < after && !found; ++i) {
    char name[64], data[MAX_PATH];
    // Both sizes go in as the room available and come back as the length used, so they have to be
    // set again for every value.
    DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
    if (RegEnumValueA(backups, i, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize) !=
        ERROR_SUCCESS)
      continue;
    if (std::string(data) == name_ + ".VKM") {
      found = true;
      EXPECT_EQ(std::strlen(name), 17u) << name;
      // The list belongs to the user's real registry, and the file it names is deleted in
      // TearDown, so the entry must not stay.
      RegDeleteValueA(backups, name);
    }
  }
  EXPECT_TRUE(found);
  RegCloseKey(backups);
}

TEST_F(Backup, ALinkDroppedMidRestoreEndsWithAnErrorAndTheDoneBitsOfWhatWasWritten) {
  ASSERT_EQ(VKSimOpen(0, &record), 0);
  SimBackupRequest r = Request(0x0E);
  ASSERT_EQ(save_(&r, nullptr, 0), 0);
  EXPECT_EQ(r.done, 0x0E);
  Control("fault disconnect 14");  // the first imager command: after the EEPROM, before the imagers
  // A new request, so that done starts from 0 and does not carry the 0x0E of the save.
  SimBackupRequest restore = Request(0x0E);
  // Any error will do here; what the caller relies on is done, where 0x02 shows that of the three
  // parts asked for only one was written.
  EXPECT_NE(restore_(&restore, nullptr, 0), 0);
  EXPECT_EQ(restore.done, 0x02);
}

}  // namespace
