// The engine binding under Wine: the stand-in engine libraries the project builds (every entry;
// without VKRenderEx; without VKSimTarget; only the required entries) bound through the system's
// loader; the real VKGraph.dll; opening the emulated unit behind the stand-in FTD2xx.DLL with the
// boxes answered by the seam; the unit's events reaching a window as messages; and a 3D view's
// pair flown on the unit and its servo exercise.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/app_data.h"
#include "foundation/win/app_platform_win.h"
#include "data/gun_details.h"
#include "data/laser_positions.h"
#include "data/world_definition.h"
#include "data/win/maintenance_dlg.h"
#include "firmware_images.h"
#include "foundation/win/message_section.h"
#include "graph_flights.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "simulator/layout_engine.h"
#include "simulator/maintenance_unit.h"
#include "simulator/sim_events.h"
#include "simulator/vkgraph_func.h"
#include "loader_with_stand_ins.h"
#include "quiet_main_window.h"
#include "simulator/win/system_simulator_platform.h"
#include "simulator/win/vk_graph_view.h"
#include "simunit_control.h"
#include "test_paths.h"

namespace {

using vk::testing::UiRecorder;
using vk::testing::Utf8;

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::string Here() { return Folder(); }
std::string Bin() { return Parent(Folder()); }
std::wstring StandIn(const char* variant) { return Wide(Here() + "standin-" + variant + "\\VKGraph.dll"); }

// ---- the stand-in libraries ----

std::string StandInLog(const std::wstring& path) {
  HMODULE m = GetModuleHandleW(path.c_str());
  if (!m) return "(not loaded)";
  auto log =
      reinterpret_cast<int32_t(WINAPI*)(char*, int32_t)>(reinterpret_cast<void*>(GetProcAddress(m, "StandInLog")));
  std::string text(static_cast<size_t>(log(nullptr, 0)) + 1, '\0');
  log(&text[0], static_cast<int32_t>(text.size()));
  text.resize(text.size() - 1);
  return text;
}

void StandInClear(const std::wstring& path) {
  HMODULE m = GetModuleHandleW(path.c_str());
  reinterpret_cast<void(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(m, "StandInClear")))();
}

struct Bound {
  CVKGraphFunc binding{TheAppData, SystemSimulatorPlatform::Instance()};
  explicit Bound(const std::wstring& library) { binding.SetLibraryName(library.c_str()); }
};

TEST(StandInEngine, TheFullLibraryBindsEveryEntryOrdinal211Too) {
  const std::wstring path = StandIn("full");
  Bound b(path);
  ASSERT_EQ(b.binding.Load(), 1);
  const auto& table = b.binding.Entries();
  int bound = 0;
#define VK_COUNT_BOUND(name, operation, required, forwarding) bound += table.name != nullptr;
  VKGRAPH_ENTRIES(VK_COUNT_BOUND)
#undef VK_COUNT_BOUND
  EXPECT_EQ(bound, kVKGraphEntryCount);
  EXPECT_EQ(b.binding.Version(), 0x40045u);
  // The memory save has no name: only its ordinal reaches it.
  HMODULE m = GetModuleHandleW(path.c_str());
  EXPECT_EQ(GetProcAddress(m, "VKSimSaveMemory"), nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(table.VKSimSaveMemory),
            reinterpret_cast<void*>(GetProcAddress(m, MAKEINTRESOURCEA(211))));
  StandInClear(path);
  SimBackupRequest request{};
  EXPECT_EQ(b.binding.SimBackupMemory(&request, nullptr, 7), 0);
  EXPECT_EQ(StandInLog(path).substr(0, 16), "VKSimSaveMemory ");

  // Loaded: another name or another load is refused, and the library stays.
  EXPECT_EQ(b.binding.SetLibraryName(StandIn("required").c_str()), 0);
  EXPECT_EQ(b.binding.Load(), 0);
  EXPECT_EQ(Utf8(b.binding.GetLibraryName().ToStdWString()), Utf8(path));
  EXPECT_NE(GetModuleHandleW(path.c_str()), nullptr);
  b.binding.Unload();
  EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
}

TEST(StandInEngine, WithoutRenderExRendersThroughRender) {
  const std::wstring path = StandIn("norenderex");
  Bound b(path);
  ASSERT_EQ(b.binding.Load(), 1);
  StandInClear(path);
  EXPECT_EQ(b.binding.RenderEx(reinterpret_cast<void*>(0x1234), 1, 2, nullptr, 5), 0);
  EXPECT_EQ(StandInLog(path), "VKRender 1234\n");
}

TEST(StandInEngine, WithoutSimTargetTheLibraryIsRefusedAndUnloaded) {
  const std::wstring path = StandIn("nosimtarget");
  Bound b(path);
  EXPECT_EQ(b.binding.Load(), 0);
  EXPECT_FALSE(b.binding.IsLoaded());
  EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
}

TEST(StandInEngine, LookAtTenThousandNeverReachesTheEngine) {
  const std::wstring path = StandIn("full");
  Bound b(path);
  ASSERT_EQ(b.binding.Load(), 1);
  StandInClear(path);
  EXPECT_EQ(b.binding.Look(10000, 0, 0, 1, 1, 1), 0);
  EXPECT_EQ(b.binding.Look(0, 0, -10000, 1, 1, 1), 0);
  EXPECT_EQ(StandInLog(path), "");
  EXPECT_EQ(b.binding.Look(9999.9f, -9999.9f, 0, 1, 2, 3), 0);
  EXPECT_EQ(StandInLog(path), "VKLook 9999.9 -9999.9 0 1 2 3\n");
}

TEST(StandInEngine, MissingOptionalEntriesAnswerWithoutACrash) {
  const std::wstring path = StandIn("required");
  Bound b(path);
  ASSERT_EQ(b.binding.Load(), 1);
  StandInClear(path);
  ShotRecord shot{};
  ClayPositionRecordEx clay{};
  SimBackupRequest backup{};
  EXPECT_EQ(b.binding.Shot(1, &shot), 999);
  EXPECT_EQ(b.binding.GetClayPositionEx(1, &clay), 999);
  EXPECT_EQ(b.binding.SimStop(-1), 999);
  EXPECT_EQ(b.binding.SimBackupMemory(&backup, nullptr, 0), 999);
  EXPECT_EQ(b.binding.Version(), 999u);
  EXPECT_EQ(b.binding.CopyView(nullptr, nullptr), 0);
  EXPECT_EQ(b.binding.SetView(nullptr), 0);
  ImagerRecordV4 imager{};
  EXPECT_EQ(b.binding.SimImagerV4(1, &imager), 0);
  // VKSimTarget is there, VKGetLaserPositionEx is not: the target goes straight to the head.
  SimTargetRecord target{};
  target.head = 1;
  EXPECT_EQ(b.binding.SimTarget(&target), 0);
  const std::string log = StandInLog(path);
  EXPECT_EQ(log.substr(0, 12), "VKSimTarget ");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST(StandInEngine, ALibraryInTheCurrentFolderOnlyIsNotLoaded) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"vk_binding_cwd_" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring planted = folder + L"\\VKGraph.dll";
  ASSERT_TRUE(CopyFileW(StandIn("full").c_str(), planted.c_str(), FALSE));
  wchar_t previous[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
  // The program's folder holds no VKGraph.dll: a bare name would find the planted one.
  ASSERT_EQ(GetFileAttributesW((Wide(Here()) + L"VKGraph.dll").c_str()), INVALID_FILE_ATTRIBUTES);
  HMODULE bare = LoadLibraryW(L"VKGraph.dll");
  const bool bareFindsIt = bare != nullptr;
  if (bare) FreeLibrary(bare);

  CVKGraphFunc fromInstall(TheAppData, SystemSimulatorPlatform::Instance());
  EXPECT_EQ(fromInstall.Load(), 0);
  CVKGraphFunc byName(TheAppData, SystemSimulatorPlatform::Instance());
  byName.SetLibraryName(L"VKGraph.dll");
  EXPECT_EQ(byName.Load(), 0);
  EXPECT_EQ(GetModuleHandleW(planted.c_str()), nullptr);

  SetCurrentDirectoryW(previous);
  DeleteFileW(planted.c_str());
  RemoveDirectoryW(folder.c_str());
  EXPECT_TRUE(bareFindsIt) << "the folder was searched by a bare name, so the test meant something";
}

// ---- the real engine ----

// The required entries the real library lacks, if any.
std::vector<std::string> MissingRequired(HMODULE m) {
  std::vector<std::string> missing;
#define VK_MISSING(name, operation, required, forwarding) \
  if (required && !GetProcAddress(m, #name)) missing.push_back(#name);
  VKGRAPH_ENTRIES(VK_MISSING)
#undef VK_MISSING
  return missing;
}

TEST(RealEngine, BindsExactlyWhenItExportsEveryRequiredEntry) {
  const std::wstring path = Wide(Bin() + "VKGraph.dll");
  HMODULE m = LoadLibraryW(path.c_str());
  ASSERT_NE(m, nullptr);
  const std::vector<std::string> missing = MissingRequired(m);
  std::string list;
  for (const std::string& n : missing) list += " " + n;
  RecordProperty("missing_required", list);
  std::printf("real VKGraph.dll lacks %zu required entries:%s\n", missing.size(), list.c_str());
  Bound b(path);
  EXPECT_EQ(b.binding.Load(), missing.empty() ? 1 : 0);
  if (b.binding.IsLoaded()) {
    EXPECT_EQ(b.binding.Version(), 0x40045u);
  }
  FreeLibrary(m);
}

// The system's loader, with a stand-in for the one entry of another family that opening the
// simulator calls and the real library may still lack (VKSound: the flight sound's settings).
std::uint16_t VKAPI NoFlightSound(const FlightSoundSettings*) { return 0; }
LoaderWithStandIns g_loader({{"VKSound", reinterpret_cast<void*>(&NoFlightSound)}});

// The real engine bound with whatever it exports: the simulator's own operations, which it has,
// whether or not it has every entry of the other families.
class EngineAsItIs : public CVKGraphFunc {
 public:
  EngineAsItIs() : CVKGraphFunc(TheAppData, g_loader) { SetLibraryName(Wide(Bin() + "VKGraph.dll").c_str()); }

 protected:
  int BindEntries() override {
    CVKGraphFunc::BindEntries();
    return 1;
  }
};

SimUnitControlFn g_control = nullptr;

std::string Control(const std::string& command) {
  char answer[512] = {};
  g_control(command.c_str(), answer, sizeof answer);
  return answer;
}

std::string FileBytes(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

// The stand-in driver library beside this program (VKGraph looks for it there), its memories in a
// file of the test's own. A copy left by an earlier build is replaced when the build's differs; an
// equal one is kept (it may be in use by another program started from this folder).
void LoadStandInDriver() {
  if (g_control) return;
  const std::string path = Here() + "FTD2xx.DLL", built = Bin() + "simunit\\FTD2xx.DLL";
  const std::string wanted = FileBytes(built);
  ASSERT_FALSE(wanted.empty()) << built;
  if (FileBytes(path) != wanted) {
    ASSERT_TRUE(CopyFileA(built.c_str(), path.c_str(), FALSE)) << GetLastError();
  }
  ASSERT_EQ(FileBytes(path), wanted);
  HMODULE m = LoadLibraryA(path.c_str());
  ASSERT_NE(m, nullptr);
  g_control = reinterpret_cast<SimUnitControlFn>(reinterpret_cast<void*>(GetProcAddress(m, kSimUnitControlName)));
  ASSERT_NE(g_control, nullptr);
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string store = std::string(temp) + "vk_binding_unit_" + std::to_string(GetCurrentProcessId()) + ".dat";
  DeleteFileA(store.c_str());
  ASSERT_EQ(Control("store " + store), "ok");
}

class OpenWithTheUnit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadRootMessageSection(Wide(Bin()).c_str(), L"eng"); }
  void SetUp() override {
    TheAppData.SetDefaults(2);
    TheAppData.BuildFilePaths();
  }
  void TearDown() override { engine.SimClose(); }
  EngineAsItIs engine;
};

// Without the driver library (this runs before any test puts the stand-in beside the program)
// the open with the serial bridge allowed (0x100) finds no unit at all: 46, and the same box.
TEST_F(OpenWithTheUnit, AWithoutTheDriverLibrary) {
  const std::string beside = Here() + "FTD2xx.DLL";
  if (GetModuleHandleA(beside.c_str()) == nullptr) DeleteFileA(beside.c_str());
  ASSERT_EQ(GetFileAttributesA(beside.c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_EQ(engine.Load(), 1);
  UiRecorder ui;
  ui.Answer(IDCONTINUE);
  EXPECT_EQ(engine.OpenSimulator(1), 0);
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_CANCELTRYCONTINUE | MB_ICONQUESTION));
  EXPECT_NE(boxes[0].text.find(L"simulator"), std::wstring::npos) << Utf8(boxes[0].text);
  EXPECT_FALSE(engine.SimulatorReady);
  // Suppressed: no box.
  UiRecorder quiet;
  TheAppData.SuppressWarnings = 1;
  EXPECT_EQ(engine.OpenSimulator(2), 0);
  EXPECT_TRUE(quiet.boxes().empty());
  EXPECT_FALSE(engine.SimulatorReady);
}

struct WineOpenRow {
  const char* what;
  std::vector<std::string> unit;  // control commands
  int suppress;
  std::vector<int> answers;
  int result;
  std::vector<unsigned> messages;  // root messages the boxes begin with
  bool ready;
  unsigned pending;  // root message of the pending warning, or 0
};

TEST_F(OpenWithTheUnit, OpenSimulatorTable) {
  LoadStandInDriver();
  ASSERT_EQ(engine.Load(), 1);
  const WineOpenRow rows[] = {
      {"a usable unit", {}, 0, {}, 0, {}, true, 0},
      {"no unit, Continue", {"set description Other device"}, 0, {IDCONTINUE}, 0, {506}, false, 0},
      {"no unit, Cancel", {"set description Other device"}, 0, {IDCANCEL}, 0x10000, {506}, false, 0},
      {"no unit, warnings suppressed", {"set description Other device"}, 1, {}, 0, {}, false, 0},
      {"firmware 20, Yes", {"set firmware 20"}, 0, {IDYES}, 0, {507}, true, 0},
      {"firmware 20, No, then No", {"set firmware 20"}, 0, {IDNO, IDNO}, 0x10000, {507, 508}, false, 0},
      {"a silent unit", {"fault silent 1"}, 0, {IDYES}, 0, {509}, false, 0},
      {"external power off", {"set power 0"}, 0, {IDYES}, 0, {510}, false, 0},
      {"status bit 1 (EEPROM marked invalid)", {"set status-bits 8"}, 0, {}, 4, {}, true, 511},
      {"status bit 2 (flash file corrupt)", {"set status-bits 16"}, 0, {}, 4, {}, true, 512},
  };
  for (const WineOpenRow& r : rows) {
    SCOPED_TRACE(r.what);
    engine.SimClose();
    ASSERT_EQ(Control("reset"), "ok");
    for (const std::string& c : r.unit) ASSERT_EQ(Control(c), "ok") << c;
    TheAppData.SuppressWarnings = r.suppress;
    engine.SimulatorReady = true;
    engine.PendingWarning.Empty();
    UiRecorder ui;
    for (int a : r.answers) ui.Answer(a);
    EXPECT_EQ(engine.OpenSimulator(1), r.result);
    const auto boxes = ui.boxes();
    std::string shown;
    for (const auto& box : boxes) shown += "[" + Utf8(box.text) + "] ";
    ASSERT_EQ(boxes.size(), r.messages.size()) << shown;
    for (size_t i = 0; i < boxes.size(); ++i) {
      const std::wstring expected = RootMessageSection.GetText(r.messages[i]);
      EXPECT_FALSE(expected.empty());
      EXPECT_EQ(Utf8(boxes[i].text.substr(0, std::min(expected.size(), expected.find(L'!')))),
                Utf8(expected.substr(0, std::min(expected.size(), expected.find(L'!')))));
      EXPECT_EQ(Utf8(boxes[i].caption), "Velkora");
    }
    EXPECT_EQ(engine.SimulatorReady, r.ready);
    EXPECT_EQ(Utf8(engine.PendingWarning.ToStdWString()),
              r.pending ? Utf8(RootMessageSection.GetText(r.pending)) : std::string());
    Control("fault silent 0");
  }
}

TEST_F(OpenWithTheUnit, DifferingImagerTypesClearTheCameraSettings) {
  LoadStandInDriver();
  ASSERT_EQ(engine.Load(), 1);
  ASSERT_EQ(Control("reset"), "ok");
  ASSERT_EQ(Control("set imager1 3"), "ok");  // the unit: types 3 and 3
  ASSERT_EQ(Control("set serial VK004711"), "ok");
  TheAppData.ImagerTypes = 0x30002;
  TheAppData.CameraExposure = 40;
  TheAppData.CameraGain = 3;
  TheAppData.CameraExposure2 = 44;
  UiRecorder ui;
  EXPECT_EQ(engine.OpenSimulator(1), 0);
  EXPECT_EQ(TheAppData.ImagerTypes, 0xFFFFu);
  EXPECT_EQ(TheAppData.CameraExposure, 0);
  EXPECT_EQ(TheAppData.CameraExposure2, -1);
  EXPECT_EQ(TheAppData.SimulatorHeadCount, 2);
  EXPECT_EQ(TheAppData.imagerFrameWidth, 712);
  EXPECT_EQ(TheAppData.calibration.deviceType, 3);
  EXPECT_EQ(engine.GetUnitSerialNumber(), 4711u) << engine.OpenRecord().serialNumber;
}

// An older unit whose EEPROM holds the calibration signature and an image that cannot be used:
// the open ends with 516, then 515 and 0x10000, the link left open.
TEST_F(OpenWithTheUnit, AnUnreadableCalibrationEndsTheStart) {
  LoadStandInDriver();
  ASSERT_EQ(engine.Load(), 1);
  ASSERT_EQ(Control("reset"), "ok");
  ASSERT_EQ(Control("set firmware 35"), "ok");  // the older protocol: the whole EEPROM is ours
  SimOpenRecord record{};
  ASSERT_EQ(engine.SimOpen(0, &record, nullptr), 0);
  const std::uint8_t image[4] = {0xAA, 0x55, 0, 0};  // signature, then an image ...
  ASSERT_EQ(engine.SimWriteEEPROM(8, 4, image, nullptr, 0), 0);
  const std::uint8_t counts[2] = {33, 0};  // ... with 33 points
  ASSERT_EQ(engine.SimWriteEEPROM(18, 2, counts, nullptr, 0), 0);
  engine.SimClose();
  UiRecorder ui;
  EXPECT_EQ(engine.OpenSimulator(1), 0x10000);
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(Utf8(boxes[0].text), Utf8(RootMessageSection.GetText(516)));
  EXPECT_EQ(Utf8(boxes[1].text), Utf8(RootMessageSection.GetText(515)));
  EXPECT_EQ(boxes[1].style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  std::uint16_t status = 0;
  EXPECT_EQ(engine.SimStatus(&status), 0) << "the link stays open";
}

// ---- events reaching a window ----

struct Received {
  UINT message;
  WPARAM wParam;
  SimShotSlot record;
  bool hasRecord;
  std::chrono::steady_clock::time_point at;
};
std::vector<Received>* g_received = nullptr;

LRESULT CALLBACK EventWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= WM_USER + 20 && message <= WM_USER + 27 && g_received) {
    Received r{message, wParam, {}, false, std::chrono::steady_clock::now()};
    r.hasRecord = lParam != 0 && SimEventState::Instance().CopyPosted(lParam, r.record);
    g_received->push_back(r);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class EventsInAWindow : public OpenWithTheUnit {
 protected:
  void SetUp() override {
    OpenWithTheUnit::SetUp();
    LoadStandInDriver();
    ASSERT_EQ(engine.Load(), 1);
    ASSERT_EQ(Control("reset"), "ok");
    ASSERT_EQ(Control("set imager2 2"), "ok");  // the nominal unit of the flight scene
    WNDCLASSW wc{};
    wc.lpfnWndProc = EventWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VkBindingEvents";
    RegisterClassW(&wc);
    window = CreateWindowW(L"VkBindingEvents", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    g_received = &received;
    SimEventState::Instance().Clear();
    SimEventState::Instance().SetEventWindow(window);
    UiRecorder ui;
    ASSERT_EQ(engine.OpenSimulator(1), 0);
    graph = GetModuleHandleW(Wide(Bin() + "VKGraph.dll").c_str());
    PhysicalRecord air = vk::engine::testing::StillAir();
    air.gravity = 9.81f;
    air.airDensity = 1e-9f;
    const char* failed = "";
    ASSERT_EQ(vk::motion::testing::SetUpScene(graph, air, &failed), 0) << failed;
    GraphSetup setup{};
    setup.size = sizeof setup;
    ASSERT_EQ(engine.CVKGraphDLL::GetSetup(&setup), 0);
    setup.MaxStationaryTime = 1;  // a standing clay ends after a second
    ASSERT_EQ(engine.CVKGraphDLL::WriteSetup(&setup), 0);
    for (const TrapDefinition& d : {vk::motion::testing::CrossingTrap(1, true), vk::motion::testing::StandingTrap(3)})
      ASSERT_EQ(vk::motion::testing::DefineAndLaunch(graph, d, &failed), 0) << failed;
  }
  void TearDown() override {
    OpenWithTheUnit::TearDown();
    SimEventState::Instance().Clear();
    g_received = nullptr;
    DestroyWindow(window);
  }
  // Pumps the window's messages until one of this number (and wParam, unless -1) came, waking
  // as each message arrives.
  bool AwaitMessage(UINT message, int wParam, int ms) {
    const DWORD start = GetTickCount();
    for (;;) {
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
      for (const Received& r : received)
        if (r.message == message && (wParam < 0 || r.wParam == static_cast<WPARAM>(wParam))) return true;
      const DWORD waited = GetTickCount() - start;
      if (waited >= static_cast<DWORD>(ms)) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(ms) - waited, QS_ALLINPUT);
    }
  }
  const Received* Find(UINT message, WPARAM wParam) const {
    for (const Received& r : received)
      if (r.message == message && r.wParam == wParam) return &r;
    return nullptr;
  }

  HWND window = nullptr;
  HMODULE graph = nullptr;
  std::vector<Received> received;
};

TEST_F(EventsInAWindow, SpotsCallsAndFlightEndsArriveAsMessages) {
  using vk::motion::testing::Launch;
  using vk::motion::testing::PlayTrap;
  // The shooter's call, with the acoustic release armed by the play.
  ASSERT_EQ(PlayTrap(graph, 3, 0x03), 0);
  ASSERT_TRUE(AwaitMessage(WM_USER + 26, -1, 3000));
  ASSERT_EQ(Control("call"), "ok");
  ASSERT_TRUE(AwaitMessage(WM_USER + 20, 0, 3000));
  // A shot at the standing clay: the spot's announcement, the raw and the evaluated record.
  ASSERT_EQ(Control("spot 1 xy 356 292 at 30"), "ok");
  ASSERT_EQ(Launch(graph), 0);
  ASSERT_TRUE(AwaitMessage(WM_USER + 22, 2, 5000));
  ASSERT_TRUE(AwaitMessage(WM_USER + 21, 3, 5000));
  ASSERT_NE(Find(WM_USER + 22, 0), nullptr);
  const Received* raw = Find(WM_USER + 22, 1);
  const Received* evaluated = Find(WM_USER + 22, 2);
  ASSERT_NE(raw, nullptr);
  ASSERT_NE(evaluated, nullptr);
  ASSERT_TRUE(raw->hasRecord);
  ASSERT_TRUE(evaluated->hasRecord);
  SimShotRecord shot;
  std::memcpy(&shot, evaluated->record.bytes, sizeof evaluated->record.bytes);
  EXPECT_EQ(shot.results[0].trap, 3);
  EXPECT_EQ(shot.results[0].shot.broken, 1);
  SimShotSlot first;
  ASSERT_TRUE(SimEventState::Instance().CopyFirstShot(0, first));
  EXPECT_EQ(std::memcmp(first.bytes, evaluated->record.bytes, sizeof first.bytes), 0);
  EXPECT_EQ(SimEventState::Instance().FirstShotCount(), 1);
  EXPECT_EQ(Utf8(engine.GetEventLog().ToStdWString()), "A B H L ");
}

TEST_F(EventsInAWindow, WithoutAnEventWindowTheSpotIsRefused) {
  using vk::motion::testing::Launch;
  using vk::motion::testing::PlayTrap;
  SimEventState::Instance().SetEventWindow(nullptr);
  ASSERT_EQ(PlayTrap(graph, 3, 0x01), 0);
  ASSERT_EQ(Control("spot 1 xy 356 292 at 30"), "ok");
  ASSERT_EQ(Launch(graph), 0);
  for (int waited = 0; waited < 5000 && engine.GetEventLog().Find(L"L ") < 0; waited += 10) Sleep(10);
  EXPECT_EQ(Utf8(engine.GetEventLog().ToStdWString()), "B L ");
  SimShotSlot none;
  EXPECT_FALSE(SimEventState::Instance().CopyRawShot(0, none));
  EXPECT_FALSE(SimEventState::Instance().CopyEvaluatedShot(0, none));
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  EXPECT_TRUE(received.empty());
}

// Times the engine thread's posts of the spot announcement, then posts it on.
class TimingPoster : public SimulatorMessagePoster {
 public:
  std::chrono::steady_clock::time_point spotPosted;
  bool PostWindowMessage(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override {
    if (message == WM_USER + 22 && wParam == 0) spotPosted = std::chrono::steady_clock::now();
    return SystemSimulatorPlatform::Instance().PostWindowMessage(window, message, wParam, lParam);
  }
};

// The played frames of the unit's first head (its state's "played=a,b").
unsigned PlayedOnHeadOne() {
  const std::string state = Control("state");
  unsigned played = 0;
  const size_t at = state.find("played=");
  if (at != std::string::npos) std::sscanf(state.c_str() + at, "played=%u", &played);
  return played;
}

// How long the unit's spots take to reach the window, and how long an open with the calibration
// read takes. Each spot is announced (WM_USER+22, 0) with its time of posting; the figures are
// printed for the notes and not judged (the machine's load decides them).
TEST_F(EventsInAWindow, SpotLatencyAndOpenTime) {
  using vk::motion::testing::Launch;
  using vk::motion::testing::PlayTrap;
  TimingPoster timing;
  SimEventState::Instance().SetPoster(&timing);
  constexpr int kSpots = 20;
  std::vector<double> fromPost, fromPlacing;
  for (int i = 0; i < kSpots; ++i) {
    received.clear();
    ASSERT_EQ(PlayTrap(graph, 3, 0x01), 0);
    ASSERT_EQ(Launch(graph), 0);
    // The head plays its frames: the unit looks for spots.
    const unsigned before = PlayedOnHeadOne();
    for (int waited = 0; waited < 5000 && PlayedOnHeadOne() <= before + 2; waited += 5) Sleep(5);
    const auto placed = std::chrono::steady_clock::now();
    ASSERT_EQ(Control("spot 1 xy 356 292"), "ok");  // reported at the unit's next tick
    ASSERT_TRUE(AwaitMessage(WM_USER + 22, 0, 5000)) << i;
    const Received* spot = Find(WM_USER + 22, 0);
    fromPost.push_back(std::chrono::duration<double, std::milli>(spot->at - timing.spotPosted).count());
    fromPlacing.push_back(std::chrono::duration<double, std::milli>(spot->at - placed).count());
    // The clay is not flown to its end: the next one is played at once.
    engine.SimStop(-1);
  }
  SimEventState::Instance().SetPoster(&SystemSimulatorPlatform::Instance());
  for (auto* v : {&fromPost, &fromPlacing}) std::sort(v->begin(), v->end());
  auto report = [](const char* what, const std::vector<double>& v) {
    const double median = v[v.size() / 2], p99 = v[(v.size() * 99 - 1) / 100];
    std::printf("%s: median %.3f ms, p99 %.3f ms (%.1f%% and %.1f%% of the 18 ms tick)\n", what, median, p99,
                median / 18 * 100, p99 / 18 * 100);
  };
  std::printf("%d spots:\n", kSpots);
  report("  spot event posted to WM_USER+22 in the window", fromPost);
  report("  spot placed at the unit to WM_USER+22 in the window (the unit reports at its next tick)", fromPlacing);
  engine.SimClose();
  UiRecorder ui;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(engine.OpenSimulator(2), 0);
  std::printf("OpenSimulator with the calibration read: %.0f ms\n",
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  EXPECT_TRUE(engine.SimulatorReady);
  EXPECT_TRUE(ui.boxes().empty());
}

// ---- the 3D view's traps on the unit ----

// The real library's entries (with the stand-ins of g_loader); with hide, the servo exercise's
// entry is taken away, as from a library that lacks it.
class ViewLoader : public LoaderWithStandIns {
 public:
  explicit ViewLoader(bool hideExercise)
      : LoaderWithStandIns({{"VKSound", reinterpret_cast<void*>(&NoFlightSound)}}), hideExercise_(hideExercise) {}
  void* ModuleEntry(void* module, const char* name) override {
    if (hideExercise_ && std::strcmp(name, "VKSimExerciseServos") == 0) return nullptr;
    return LoaderWithStandIns::ModuleEntry(module, name);
  }

 private:
  bool hideExercise_;
};

// The view's own binding of the real library one folder up (the view looks beside the program).
int BindToTheRealEngine(GraphView& view) {
  view.Engine().Unload();
  view.Engine().SetLibraryName(Wide(Bin() + "VKGraph.dll").c_str());
  return view.Engine().Load();
}

class ViewMain : public QuietMainWindow {
 public:
  HWND window = nullptr;
  CWorldDefinition* layout = nullptr;
  int secondTrap = 0;
  int AcceptShot(int, const void*) override { return 0; }
  void* GetMainWindowHandle() override { return window; }
  void* GetMessageWindowHandle() override { return window; }
  CWorldDefinition* GetLayout() override { return layout; }
  int GetSecondTrap() override { return secondTrap; }
};

// Flags bit 0: the pair defined, calibrated and launched in the engine, then played and launched
// on the unit, one clay on each head; each flight's end comes to the event window.
TEST_F(EventsInAWindow, AViewsPairFliesOnBothHeads) {
  ViewLoader loader(false);
  GraphViewWindowHost host;
  GraphView view(TheAppData, loader, host);
  ASSERT_EQ(BindToTheRealEngine(view), 1);
  const TrapDefinition first = vk::motion::testing::CrossingTrap(5, true);
  const TrapDefinition second = vk::motion::testing::CrossingTrap(6, false);
  const LaunchRecord firstLaunch = vk::motion::testing::FromTheEye(1);
  const LaunchRecord secondLaunch = vk::motion::testing::FromTheEye(2);
  for (int i = 0; i < 2; ++i) {
    ShotRecord cartridge = vk::engine::testing::StandardCartridge(kShotRecordExtendedSize);
    cartridge.barrel = static_cast<std::uint16_t>(i + 1);
    std::memcpy(view.TargetRecords() + i * kShotRecordExtendedSize, &cartridge, kShotRecordExtendedSize);
  }
  ASSERT_EQ(view.LaunchTrapPair(&first, &firstLaunch, &second, &secondLaunch, 1, false), 0);
  EXPECT_TRUE(AwaitMessage(WM_USER + 21, 5, 15000));
  EXPECT_TRUE(AwaitMessage(WM_USER + 21, 6, 15000));
}

// Without the engine's servo exercise the exercise is over at once: the end message waits for
// the main window when the call returns, however long the time-out.
TEST_F(EventsInAWindow, AServoExerciseWithoutItsEntryEndsAtOnce) {
  ViewLoader loader(true);
  GraphViewWindowHost host;
  GraphView view(TheAppData, loader, host);
  ASSERT_EQ(BindToTheRealEngine(view), 1);
  ViewMain main;
  main.window = window;
  view.SetMainFrame(&main);
  const DWORD start = GetTickCount();
  EXPECT_EQ(view.ExerciseServos(2, 100000), 0);
  EXPECT_LT(GetTickCount() - start, 5000u);
  MSG m;
  EXPECT_TRUE(PeekMessageW(&m, window, GraphView::kServosDoneMessage, GraphView::kServosDoneMessage, PM_REMOVE));
  EXPECT_FALSE(PeekMessageW(&m, window, GraphView::kServosDoneMessage, GraphView::kServosDoneMessage, PM_REMOVE));
}

// The unit's heads as its state tells them: servo words and lasers.
struct UnitHeads {
  unsigned servo[2] = {};
  int laser[2] = {};
};

UnitHeads Heads() {
  const std::string state = Control("state");
  UnitHeads h;
  const size_t at = state.find("servo1=");
  if (at != std::string::npos)
    std::sscanf(state.c_str() + at, "servo1=%x servo2=%x laser=%1d%1d", &h.servo[0], &h.servo[1], &h.laser[0],
                &h.laser[1]);
  return h;
}

// The servo words the unit was sent for a head (index), in order, from its command log.
std::vector<unsigned> ServoCommands(int head) {
  std::vector<char> answer(1 << 20);
  g_control("log", answer.data(), static_cast<int32_t>(answer.size()));
  std::vector<unsigned> words;
  std::istringstream lines(answer.data());
  for (std::string line; std::getline(lines, line);) {
    unsigned bytes[9];
    if (std::sscanf(line.c_str(), "%x %x %x %x %x %x %x %x %x", &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4],
                    &bytes[5], &bytes[6], &bytes[7], &bytes[8]) != 9 ||
        (bytes[0] & 0x7f) != 0x01)
      continue;
    const unsigned* w = bytes + 1 + 4 * head;
    const unsigned word = w[0] | (w[1] << 8) | (w[2] << 16) | (w[3] << 24);
    if (word & 0x7FFFFFFF) words.push_back(word);
  }
  return words;
}

// A host whose pause hands the moment to the test instead of sleeping.
class PausedHost : public GraphViewWindowHost {
 public:
  std::function<void(unsigned)> onPause;
  void Pause(unsigned milliseconds) override {
    if (onPause) onPause(milliseconds);
  }
};

// The check points of a crossing clay's first second shown on the unit: three rounds over the
// launch point (twice: no hold point) and the end point, each on the head's laser where the engine
// puts a laser on that point, then the laser off; at the end both lasers are off. The warning box
// tells of the missing hold point and reference distance.
TEST_F(EventsInAWindow, ShowClayPositionsPutsAHeadOnEachCheckPointThenParks) {
  ViewLoader loader(false);
  PausedHost host;
  GraphView view(TheAppData, loader, host);
  ASSERT_EQ(BindToTheRealEngine(view), 1);
  view.Launch().duration = 1.0f;
  UiRecorder ui;
  ASSERT_EQ(view.ComputeClayCheckPoints(nullptr, 1, 0, 0), 0);
  const GraphView::ClayCheckPoints& points = view.CheckPoints(0);
  const int head = TheAppData.SimulatorHeadCount > 1 && points.points[0].values[0] > 0 ? 2 : 1;
  EXPECT_EQ(points.points[2].values[0], 0);  // no reference distance: skipped
  // Where the engine puts this head's laser for each point shown.
  auto laserAt =
      vk::motion::testing::GraphEntry<std::uint16_t(WINAPI*)(LaserPositionRecord*)>(graph, "VKGetLaserPosition");
  unsigned words[4] = {};
  for (int n : {0, 1, 3}) {
    LaserPositionRecord at{};
    at.u = static_cast<float>(points.points[n].values[0]);
    at.v = static_cast<float>(points.points[n].values[1]);
    at.surface = static_cast<std::uint16_t>(points.points[n].surface);
    at.head = static_cast<std::uint16_t>(head);
    ASSERT_EQ(laserAt(&at), 0) << n;
    words[n] = at.motionWord & 0x7FFFFFFF;
  }
  ASSERT_EQ(words[0], words[1]);
  ASSERT_NE(words[0], words[3]) << "the clay moves in its first second";

  std::vector<unsigned> shown;
  host.onPause = [&](unsigned milliseconds) {
    EXPECT_EQ(milliseconds, 1000u);
    EXPECT_EQ(view.Engine().SimWaitServos(), 0);
    // The laser comes on at the end of the move.
    UnitHeads h = Heads();
    for (int waited = 0; waited < 10000 && !h.laser[head - 1]; waited += 10, h = Heads()) Sleep(10);
    shown.push_back(h.servo[head - 1] | (h.laser[head - 1] ? 0x80000000u : 0u));
  };
  Control("log clear");
  view.ShowClayPositions();

  std::vector<unsigned> expected;
  for (int round = 0; round < 3; ++round)
    for (int n : {0, 1, 3}) expected.push_back(words[n] | 0x80000000u);
  EXPECT_EQ(shown, expected);
  // The unit was sent the head's way to each point in turn (a backlash approach may add a leg
  // before each, and a repeated point needs no move).
  const std::vector<unsigned> sent = ServoCommands(head - 1);
  const unsigned way[] = {words[0], words[3], words[0], words[3], words[0], words[3]};
  size_t found = 0;
  std::string sentText;
  for (unsigned w : sent) {
    char text[16];
    std::snprintf(text, sizeof text, " %08x", w);
    sentText += text;
    if (found < 6 && (w & 0x7FFFFFFF) == way[found]) ++found;
  }
  EXPECT_EQ(found, 6u) << sentText;
  // Parked: both lasers off, each head where the engine puts a laser on the room's origin.
  EXPECT_EQ(view.Engine().SimWaitServos(), 0);
  const UnitHeads after = Heads();
  for (int h = 0; h < 2; ++h) {
    LaserPositionRecord origin{};
    origin.head = static_cast<std::uint16_t>(h + 1);
    ASSERT_EQ(laserAt(&origin), 0);
    EXPECT_EQ(after.servo[h], origin.motionWord & 0x7FFFFFFF) << h;
    EXPECT_EQ(after.laser[h], 0) << h;
  }
  std::printf("head %d: points %08x %08x; sent%s; after %08x %08x\n", head, words[0], words[3], sentText.c_str(),
              after.servo[0], after.servo[1]);
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Utf8(boxes[0].caption), Utf8(RootMessageSection.GetText(1)));
  EXPECT_NE(boxes[0].text.find(RootMessageSection.GetText(412)), std::wstring::npos);
  EXPECT_NE(boxes[0].text.find(RootMessageSection.GetText(414)), std::wstring::npos);
}

// With the engine's servo exercise the call waits for the report of the second cycle (a little
// over three seconds of swinging), far inside its time-out, and the end message follows.
TEST_F(EventsInAWindow, AServoExerciseEndsWithItsSecondCycleLongBeforeItsTimeOut) {
  ViewLoader loader(false);
  GraphViewWindowHost host;
  GraphView view(TheAppData, loader, host);
  ASSERT_EQ(BindToTheRealEngine(view), 1);
  ViewMain main;
  main.window = window;
  view.SetMainFrame(&main);
  Control("log clear");
  const DWORD start = GetTickCount();
  EXPECT_EQ(view.ExerciseServos(2, 100000), 0);
  const DWORD took = GetTickCount() - start;
  std::printf("the exercise's wait ended after %lu ms\n", static_cast<unsigned long>(took));
  EXPECT_LT(took, 60000u);
  MSG m;
  EXPECT_TRUE(PeekMessageW(&m, window, GraphView::kServosDoneMessage, GraphView::kServosDoneMessage, PM_REMOVE));
  // Both heads swung: the unit had frames of the exercise for each.
  const std::string state = Control("state");
  unsigned played[2] = {};
  const size_t at = state.find("played=");
  ASSERT_NE(at, std::string::npos) << state;
  std::sscanf(state.c_str() + at, "played=%u,%u", &played[0], &played[1]);
  EXPECT_GT(played[0], 0u) << state;
  EXPECT_GT(played[1], 0u) << state;
  view.AbortEngineWait();
}

// The equipment tables shipped beside the programs ("velkora.ccc"): chokes, shot loads, pellets
// and clays, which a new gun's barrels and the traps' clays take.
void LoadShippedEquipment() {
  TheAppData.pellets.clear();
  TheAppData.shotLoads.clear();
  TheAppData.chokes.clear();
  TheAppData.clays.clear();
  TheAppData.ParseEquipment(FileBytes(Bin() + "velkora.ccc"));
  ASSERT_FALSE(TheAppData.chokes.empty());
  ASSERT_GT(TheAppData.shotLoads.size(), 8u);
  ASSERT_GT(TheAppData.pellets.size(), 8u);
  ASSERT_FALSE(TheAppData.clays.empty());
}

// What the countdown pays before every target: its traps prepared in the engine, with the aim
// path (LaserAim 1) of a single clay flown for a gun whose choke and shot tables come from the
// shipped equipment file. Each path gets its perfect aim points, and the times are printed for the
// notes (not judged: the machine's load decides them).
TEST_F(EventsInAWindow, PreparingTargetsWithTheAimPath) {
  ViewLoader loader(false);
  GraphViewWindowHost host;
  GraphView view(TheAppData, loader, host);
  ASSERT_EQ(BindToTheRealEngine(view), 1);
  LoadShippedEquipment();
  CGunDetails gun(TheAppData, gun::kShotgun);

  // The layout's traps 5 and 6 where the engine's crossing traps of that number start.
  CWorldDefinition layout(TheAppData);
  const char* failed = "";
  for (std::uint32_t n = 1; n <= 6; ++n) {
    LayoutTrap* t = layout.AddTrap();
    if (n < 5) continue;
    const TrapDefinition d = vk::motion::testing::CrossingTrap(n, n == 5);
    t->x = d.position[0];
    t->y = d.position[1];
    t->z = d.position[2];
    ASSERT_EQ(vk::motion::testing::DefineAndLaunch(graph, d, &failed), 0) << failed;
  }
  ViewMain main;
  main.window = window;
  main.layout = &layout;
  view.SetMainFrame(&main);
  GraphView::SetAimTrap(200);
  TheAppData.LaserAim = 1;
  UiRecorder ui;

  constexpr int kRounds = 15;
  std::vector<double> single, pair;
  for (int round = 0; round < kRounds; ++round) {
    main.secondTrap = 0;
    view.SimStop(-1);
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(view.PrepareTrap(&layout, 5, 0, nullptr, nullptr, nullptr, nullptr, &gun), 0);
    single.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    // Half a second apart over the flight: the points the path has room for, each aimed.
    const int expected =
        static_cast<int>(std::min(std::ceil(view.Launch().duration / 0.5), std::floor(view.Launch().duration * 10.0)));
    ASSERT_GT(expected, 1);
    ASSERT_EQ(view.AimPathPoints(), expected) << view.Launch().duration;

    // A pair: both traps prepared, no aim path.
    main.secondTrap = 6;
    view.SimStop(-1);
    start = std::chrono::steady_clock::now();
    ASSERT_EQ(view.PrepareTrap(&layout, 5, 0, nullptr, nullptr, nullptr, nullptr, &gun), 0);
    ASSERT_EQ(view.PrepareTrap(&layout, 6, GraphView::kTrapSecondHead, nullptr, nullptr, nullptr, nullptr, &gun), 0);
    pair.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  EXPECT_TRUE(ui.boxes().empty());
  for (auto* v : {&single, &pair}) std::sort(v->begin(), v->end());
  std::printf("aim path of %d points (flight %.2f s):\n", view.AimPathPoints(),
              static_cast<double>(view.Launch().duration));
  std::printf("  a single clay with its aim path: median %.2f ms, slowest %.2f ms (%.1f%% of the 100 ms step)\n",
              single[kRounds / 2], single.back(), single[kRounds / 2]);
  std::printf("  a pair, both traps: median %.2f ms, slowest %.2f ms (%.1f%% of the 100 ms step)\n", pair[kRounds / 2],
              pair.back(), pair[kRounds / 2]);
}

// ---- saved laser positions and the gun's point of impact, on the real engine ----

// "velkora.hpa" as the program keeps it: positions of this unit saved, read back for the unit the
// engine has open (another unit's line is not), each head's table loaded into the engine at the
// current tilt, and the engine's table read back at each position: corrections in servo steps
// are the saved offsets, one in distances moves the servos and a position made at another tilt
// is not in the table.
TEST_F(EventsInAWindow, SavedLaserPositionsReachTheEnginesTables) {
  VKGraphLayoutEngine seam(engine);
  ASSERT_EQ(seam.GetUnitSerialNumber(), 123u);
  ASSERT_EQ(seam.GetHeadCount(), 2);
  TheAppData.TiltAngle = 10.4f;
  struct Saved {
    const wchar_t* name;
    float x, y;
    int offsetKind, tilt;
    float offsets[2][2];
  } saved[] = {
      {L"Left high", -1.0f, 2.0f, 0, 10, {{3, -4}, {-2, 5}}},
      {L"Right, low", 0.5f, 1.2f, 0, 10, {{7, 0}, {0, -6}}},
      {L"By distance", 1.5f, 1.6f, 1, 10, {{0.05f, 0.02f}, {-0.04f, 0}}},
      {L"Other tilt", -0.5f, 1.4f, 0, 3, {{9, 9}, {9, 9}}},
  };
  const std::string path = Utf8(CLaserPositionList(TheAppData, false, nullptr).FilePath().ToStdWString());
  DeleteFileA(path.c_str());
  {
    CLaserPositionList other(TheAppData, false, nullptr);
    auto p = std::make_unique<CLaserPosition>(TheAppData);
    p->name = L"Another unit's";
    p->x = 0.2f;
    p->y = 1.5f;
    p->offsets[0][0] = 40;
    other.Add(std::move(p));
    ASSERT_EQ(other.SaveToFile(999), 0);
    CLaserPositionList mine(TheAppData, false, nullptr);
    for (const Saved& s : saved) {
      auto q = std::make_unique<CLaserPosition>(TheAppData);
      q->name = s.name;
      q->x = s.x;
      q->y = s.y;
      q->offsetKind = s.offsetKind;
      q->tilt = s.tilt;
      std::memcpy(q->offsets, s.offsets, sizeof q->offsets);
      mine.Add(std::move(q));
    }
    ASSERT_EQ(mine.SaveToFile(123), 0);
  }
  const std::string file = FileBytes(path);
  EXPECT_NE(file.find("1.999="), std::string::npos) << file;
  EXPECT_NE(file.find("4.123="), std::string::npos) << file;

  CLaserPositionList loaded(TheAppData, true, &seam);
  ASSERT_EQ(loaded.GetCount(), 4);
  EXPECT_NE(loaded.Get(0)->baseServo[0][0], 0) << "read from the engine as it loads";
  ASSERT_EQ(loaded.SendToSimulator(seam, nullptr), 0);

  auto query = [&](int head, const Saved& s, LaserAdjustEntry& entry) {
    entry = LaserAdjustEntry{};
    entry.size = sizeof entry;
    entry.position[0] = s.x;
    entry.position[1] = s.y;
    entry.surface = 128;
    return engine.GetLaserAdjust(static_cast<std::uint16_t>(head), &entry);
  };
  for (int head = 1; head <= 2; ++head) {
    for (const Saved& s : saved) {
      SCOPED_TRACE(Utf8(s.name) + ", head " + std::to_string(head));
      LaserAdjustEntry entry;
      ASSERT_EQ(query(head, s, entry), 0);
      if (s.tilt != 10) {
        EXPECT_EQ(entry.strength, kAdjustRemove) << "not a point of the table";
      } else if (s.offsetKind == 0) {
        EXPECT_EQ(entry.strength, 1);
        EXPECT_EQ(entry.result[0], static_cast<int>(s.offsets[head - 1][0]));
        EXPECT_EQ(entry.result[1], static_cast<int>(s.offsets[head - 1][1]));
      } else {
        EXPECT_EQ(entry.strength, 1);
        EXPECT_NE(entry.result[0], 0) << "5 or 4 cm across moves the pan servo";
      }
    }
  }
  // Read back into a position as the editor does: the offsets the engine holds.
  CLaserPosition* first = loaded.Get(0);
  std::memset(first->offsets, 0, sizeof first->offsets);
  ASSERT_EQ(first->ReadAllFromSimulator(seam), 0);
  EXPECT_EQ(first->offsets[0][0], 3);
  EXPECT_EQ(first->offsets[1][1], 5);
  // Cleared: nothing left at the first position.
  ASSERT_EQ(loaded.ClearSimulatorLaserAdjust(seam), 0);
  LaserAdjustEntry entry;
  ASSERT_EQ(query(1, saved[0], entry), 0);
  EXPECT_EQ(entry.strength, kAdjustRemove);
  EXPECT_EQ(entry.result[0], 0);
  DeleteFileA(path.c_str());
}

// The gun's point of impact through the view on the real engine, the unit open: a pattern
// centre 30 cm higher on the board at 32 m raises each barrel's angle by about atan(0.3 / 32)
// (the board is a little nearer the muzzle than the eye); the under barrel, further below the eye,
// is raised more than the over barrel. A side-by-side gun's barrels each take the mark in front of
// themselves (half the barrels' distance to either side), so neither is turned sideways.
TEST_F(EventsInAWindow, RecalcPoiMovesTheAngleWithTheBoardsCentre) {
  ViewLoader loader(false);
  GraphViewWindowHost host;
  GraphView view(TheAppData, loader, host);
  ASSERT_EQ(BindToTheRealEngine(view), 1);
  LoadShippedEquipment();
  UiRecorder ui;
  struct Result {
    double elevation[2], lateral[2];
    float lastMark;
  };
  auto run = [&](int configuration, double centre) {
    CGunDetails gun(TheAppData, gun::kShotgun);
    gun.BarrelConfiguration = configuration;
    gun.DistanceBetweenBarrels = 0.022;
    for (int b = 1; b <= 2; ++b) {
      gun.Barrel(b).poiOption = 0;  // the centre's height given
      gun.Barrel(b).poiHigh = centre;
      gun.Barrel(b).poiDistance = 32;
      gun.Barrel(b).poiAngle = -99;
    }
    view.UpdatePoiAngles(&gun, nullptr, 1.5, 3, 1);
    Result r{};
    for (int b = 0; b < 2; ++b) {
      r.elevation[b] = gun.Barrel(b + 1).poiAngle;
      r.lateral[b] = gun.horizontalPoiAngle[b];
    }
    r.lastMark = gun.poiRequest.lateralMark;
    return r;
  };
  const Result level = run(gun::kOverAndUnder, 0);
  const Result high = run(gun::kOverAndUnder, 0.3);
  ASSERT_TRUE(ui.boxes().empty()) << Utf8(ui.boxes()[0].text);
  const double expected = std::atan(0.3 / 32) * 180 / 3.14159265358979;
  for (int b = 0; b < 2; ++b) {
    EXPECT_NE(level.elevation[b], -99) << "the engine answered";
    EXPECT_NEAR(high.elevation[b] - level.elevation[b], expected, 0.03) << b;
  }
  EXPECT_GT(level.elevation[1], level.elevation[0]) << "the under barrel";
  const Result sideBySide = run(gun::kSideBySide, 0);
  ASSERT_TRUE(ui.boxes().empty());
  EXPECT_FLOAT_EQ(sideBySide.lastMark, 0.011f) << "barrel 2's mark, to the right";
  for (int b = 0; b < 2; ++b) {
    EXPECT_NEAR(sideBySide.lateral[b], 0, 1e-4) << b;
    EXPECT_NEAR(sideBySide.elevation[b], sideBySide.elevation[0], 1e-4) << b;
  }
  std::printf("over and under: %.4f, %.4f -> %.4f, %.4f degrees (atan(0.3/32) = %.4f); side by side %.4f, %.4f\n",
              level.elevation[0], level.elevation[1], high.elevation[0], high.elevation[1], expected,
              sideBySide.elevation[0], sideBySide.lateral[0]);
}

// ---- the maintenance dialog on the unit ----

// A unit with two heads of imager type 2, its calibration seeded and serial VK000042, opened by
// the view's own binding as the main window's would be; made firmware files in the temp folder.
class MaintenanceOnTheUnit : public OpenWithTheUnit {
 protected:
  void SetUp() override {
    OpenWithTheUnit::SetUp();
    LoadStandInDriver();
    ASSERT_EQ(engine.Load(), 1);
    for (const char* c : {"reset", "calibration seed", "set serial VK000042", "set imager1 2", "set imager2 2",
                          "set imager-fw1 40", "set imager-fw2 40"})
      ASSERT_EQ(Control(c), "ok") << c;
    ASSERT_EQ(BindToTheRealEngine(view), 1);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VkMaintenanceEvents";
    RegisterClassW(&wc);
    main.window =
        CreateWindowW(L"VkMaintenanceEvents", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(main.window, nullptr);
    SimEventState::Instance().Clear();
    SimEventState::Instance().SetEventWindow(main.window);
    view.SetMainFrame(&main);
    ASSERT_EQ(view.ReopenSimulator(1), 0);
    ASSERT_EQ(view.Engine().SimReadCalibration(nullptr, 0), 0) << "as the main window's open reads it";
    TheAppData.ServoExerciseCycles = 2;
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    folder = std::string(temp) + "vk_maintenance_" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    using namespace vk::link::testing;
    const std::string controllerText = HexFile(128, 53, "Controller 5.3 (test)", ControllerCode(53, 52, 3600));
    ASSERT_TRUE(WriteText(folder + "controller.hex", controllerText));
    ASSERT_TRUE(WriteText(folder + "imager.hex", HexFile(2, 48, "Imager 4.8 (test)", ImagerCode(2, 48, 1040, 64))));
    // Cut off before its end record.
    ASSERT_TRUE(WriteText(folder + "cut.hex", controllerText.substr(0, controllerText.size() / 2)));
  }
  void TearDown() override {
    view.Engine().SimClose();
    OpenWithTheUnit::TearDown();
    SimEventState::Instance().Clear();
    DestroyWindow(main.window);
  }
  // The files of the data folder that match the pattern.
  static std::vector<std::wstring> DataFiles(const wchar_t* pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(TheAppData.DataFilePath(pattern), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.emplace_back(found.cFileName);
    while (FindNextFileW(h, &found));
    FindClose(h);
    return names;
  }
  // The unit's received commands of a type (the log's first byte: the type with bit 7, "8f" ...).
  static int Commands(const std::string& log, const char* type) {
    int n = 0;
    for (size_t at = log.find('\n'); at != std::string::npos; at = log.find('\n', at + 1))
      if (log.compare(at + 1, 2, type) == 0) ++n;
    return n;
  }
  // Pumps this thread's messages until the test holds or the time is up.
  static bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
    const DWORD start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start > ms) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      vk::testing::PumpMessages();
    }
    return true;
  }

  ViewLoader loader{false};
  GraphViewWindowHost host;
  GraphView view{TheAppData, loader, host};
  ViewMain main;
  ViewMaintenanceUnit unit{view};
  std::string folder;
};

TEST_F(MaintenanceOnTheUnit, TheControllerIsProgrammedAfterABackupOfItsMemory) {
  namespace t = vk::testing;
  const std::vector<std::wstring> before = DataFiles(L"*.vkm");
  UiRecorder ui;
  ui.Answer(IDYES);
  std::wstring description;
  bool offered = false, closeAfter = false, programAfter = false;
  LRESULT bar = 0;
  std::string log;
  ui.Drive([&](HWND dlg) {
    t::SetText(dlg, IDC_FIRMWARE_PATH, Wide(folder + "controller.hex"));
    description = t::GetText(dlg, IDC_FIRMWARE_DESCRIPTION);
    offered = t::IsEnabled(dlg, IDC_FIRMWARE_PROGRAM);
    Control("log clear");
    t::Click(dlg, IDC_FIRMWARE_PROGRAM);
    log = Control("log");
    bar = SendDlgItemMessageW(dlg, IDC_FIRMWARE_PROGRESS, PBM_GETPOS, 0, 0);
    closeAfter = t::IsEnabled(dlg, IDCANCEL);
    programAfter = t::IsEnabled(dlg, IDC_FIRMWARE_PROGRAM);
    return t::Click(dlg, IDCANCEL);
  });
  CMaintenanceDlg dialog(unit, TheAppData);
  EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
  EXPECT_EQ(description, L"Controller 5.3 (test)");
  EXPECT_TRUE(offered);
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 2u) << (boxes.size() > 2 ? Utf8(boxes[2].text) : "");
  EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(boxes[1].style & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION)) << Utf8(boxes[1].text);
  EXPECT_GT(Commands(log, "8f"), 20) << "the controller's pages written and read back";
  EXPECT_GT(bar, 0) << "the bar moved";
  EXPECT_TRUE(closeAfter);
  EXPECT_TRUE(programAfter);
  EXPECT_EQ(DataFiles(L"*.vkm").size(), before.size() + 1) << "the memory saved first, under the time";
  EXPECT_TRUE(unit.IsOpen()) << "back in normal use";
}

TEST_F(MaintenanceOnTheUnit, ImagerFirmwareGoesIntoBothHeadsAndACutOffOrMissingFileIntoNone) {
  namespace t = vk::testing;
  UiRecorder ui;
  ui.Answer(IDYES);
  // A file cut off before its end, and one that is not there (no firmware is shipped): message
  // 161 with the path and the engine's error, Program not offered, the unit not touched.
  struct Refused {
    const char* file;
    int error;
    std::string log;
    std::wstring description;
    bool offered = true;
  } refused[] = {{"cut.hex", vk::kFirmwareFileIsInvalid}, {"missing.hex", vk::kCantOpenFirmwareFile}};
  ui.Drive([&](HWND dlg) {
    for (Refused& r : refused) {
      Control("log clear");
      t::SetText(dlg, IDC_FIRMWARE_PATH, Wide(folder + r.file));
      r.description = t::GetText(dlg, IDC_FIRMWARE_DESCRIPTION);
      r.offered = t::IsEnabled(dlg, IDC_FIRMWARE_PROGRAM);
      t::Click(dlg, IDC_FIRMWARE_PROGRAM);
      r.log = Control("log");
    }
    t::SetText(dlg, IDC_FIRMWARE_PATH, Wide(folder + "imager.hex"));
    t::Click(dlg, IDC_FIRMWARE_PROGRAM);
    return t::Click(dlg, IDCANCEL);
  });
  CMaintenanceDlg dialog(unit, TheAppData);
  dialog.DoModal(nullptr);
  CMessageSection texts;
  texts.LoadSubSection(RootMessageSection, L"Maintenance");
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.file);
    texts.SetStringItem(1, Wide(folder + r.file).c_str());
    texts.SetIntItem(2, r.error);
    EXPECT_EQ(Utf8(r.description), texts.GetTextWithItems(161).ToUtf8());
    EXPECT_FALSE(r.offered);
    EXPECT_EQ(r.log, "ok") << "the unit was not touched";
  }
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 2u) << (boxes.size() > 2 ? Utf8(boxes[2].text) : "");
  EXPECT_EQ(boxes[1].style & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION)) << Utf8(boxes[1].text);
  // Both heads run the new firmware (version 48: the stamp of the file's code) when opened again.
  ASSERT_EQ(view.ReopenSimulator(1), 0);
  EXPECT_EQ(view.Engine().OpenRecord().imagerVersion[0], 48);
  EXPECT_EQ(view.Engine().OpenRecord().imagerVersion[1], 48);
}

TEST_F(MaintenanceOnTheUnit, TheServoExerciseWaitsOverADisabledDialog) {
  namespace t = vk::testing;
  UiRecorder ui;
  bool disabledDuring = false, waitingShown = false, ended = false, enabledAfter = false, waitingGone = false;
  const std::wstring caption = [] {
    CMessageSection texts;
    texts.LoadSubSection(RootMessageSection, L"Maintenance");
    return std::wstring(texts.GetText(1));
  }();
  auto waiting = [&]() -> HWND {
    HWND w = nullptr;
    while ((w = FindWindowExW(nullptr, w, L"#32770", caption.c_str())) != nullptr)
      if (GetDlgItem(w, CWaitingDlg::kTextId) != nullptr && IsWindowVisible(w)) return w;
    return nullptr;
  };
  ui.Drive([&](HWND dlg) {
    t::Click(dlg, IDC_EXERCISE_SERVOS);
    disabledDuring = !IsWindowEnabled(dlg);
    waitingShown = waiting() != nullptr;
    // The servos swing for a while; then the wait is ended as closing the dialog would end it (the
    // exercise's cycle reports need the scene the flight tests set up).
    PumpUntil([] { return false; }, 3000);
    view.AbortEngineWait();
    ended = PumpUntil([&] { return IsWindowEnabled(dlg) != FALSE; }, 60000);
    enabledAfter = IsWindowEnabled(dlg) != FALSE;
    waitingGone = waiting() == nullptr;
    return t::Click(dlg, IDCANCEL);
  });
  CMaintenanceDlg dialog(unit, TheAppData);
  dialog.DoModal(nullptr);
  EXPECT_TRUE(disabledDuring);
  EXPECT_TRUE(waitingShown);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(enabledAfter);
  EXPECT_TRUE(waitingGone);
  const std::string state = Control("state");
  unsigned played[2] = {};
  const size_t at = state.find("played=");
  ASSERT_NE(at, std::string::npos) << state;
  std::sscanf(state.c_str() + at, "played=%u,%u", &played[0], &played[1]);
  EXPECT_GT(played[0] + played[1], 0u) << state;
}

TEST_F(MaintenanceOnTheUnit, TheCalibrationImageAndACopyOfTheSettings) {
  namespace t = vk::testing;
  const CString settings = TheAppData.DataFilePath(L"velkora.ini");
  const std::string settingsPath = Utf8(std::wstring(settings.GetString()));
  // The shared data folder's settings are put back as they were: a VK2 started there afterwards
  // (./run.sh's) would otherwise find a room it never had and ask for one.
  const bool hadSettings = GetFileAttributesW(settings) != INVALID_FILE_ATTRIBUTES;
  const std::string previous = FileBytes(settingsPath);
  struct PutBack {
    std::function<void()> then;
    ~PutBack() { then(); }
  } putBack{[&] {
    if (hadSettings)
      vk::link::testing::WriteText(settingsPath, previous);
    else
      DeleteFileW(settings);
  }};
  const std::string bytes = "[Settings]\r\nTrapDelay=0.5\r\n";
  ASSERT_TRUE(vk::link::testing::WriteText(settingsPath, bytes));
  const CString image = TheAppData.DataFilePath(L"simcal42.vkm");
  DeleteFileW(image);
  UiRecorder ui;
  ui.AnswerSaveFile(Wide(folder + "copy.ini"));
  ui.AnswerSaveFile(Wide(folder + "missing\\copy.ini"));
  ui.Drive([&](HWND dlg) {
    t::Click(dlg, IDC_CALIBRATION_IMAGE);
    t::Click(dlg, IDC_SETTINGS_COPY);
    t::Click(dlg, IDC_SETTINGS_COPY);
    return t::Click(dlg, IDCANCEL);
  });
  CMaintenanceDlg dialog(unit, TheAppData);
  dialog.DoModal(nullptr);
  EXPECT_NE(GetFileAttributesW(image), INVALID_FILE_ATTRIBUTES) << "the simcal file";
  const auto files = ui.saveFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].initialFile, L"VK000042.ini");
  EXPECT_EQ(files[0].defaultExtension, L"ini");
  EXPECT_FALSE(files[0].open);
  EXPECT_EQ(FileBytes(folder + "copy.ini"), bytes) << "byte for byte";
  CMessageSection texts;
  texts.LoadSubSection(RootMessageSection, L"Maintenance");
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(Utf8(boxes[0].text), Utf8(texts.GetText(183)));
  texts.SetStringItem(1, Wide(folder + "missing\\copy.ini").c_str());
  texts.SetIntItem(2, ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(Utf8(boxes[1].text), texts.GetTextWithItems(195).ToUtf8());
  DeleteFileW(image);
}

}  // namespace
