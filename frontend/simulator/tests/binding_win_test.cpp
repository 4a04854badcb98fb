// The engine binding under Wine: the stand-in engine libraries the project builds (every entry;
// without VKRenderEx; without VKSimTarget; only the required entries) bound through the system's
// loader; the real VKGraph.dll; opening the emulated unit behind the stand-in FTD2xx.DLL with the
// boxes answered by the seam; the unit's events reaching a window as messages; and a 3D view's
// pair flown on the unit and its servo exercise.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/app_data.h"
#include "foundation/win/app_platform_win.h"
#include "foundation/win/message_section.h"
#include "graph_flights.h"
#include "platform/testing/ui_recorder.h"
#include "simulator/sim_events.h"
#include "simulator/vkgraph_func.h"
#include "loader_with_stand_ins.h"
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

// The stand-in driver library beside this program (VKGraph looks for it there), its memories in a
// file of the test's own.
void LoadStandInDriver() {
  if (g_control) return;
  const std::string path = Here() + "FTD2xx.DLL";
  ASSERT_TRUE(CopyFileA((Bin() + "simunit\\FTD2xx.DLL").c_str(), path.c_str(), FALSE));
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

// How long the unit's spots take to reach the window, and how long an open with the calibration
// read takes: figures for the notes, run on request (--gtest_also_run_disabled_tests).
TEST_F(EventsInAWindow, DISABLED_SpotLatencyAndOpenTime) {
  using vk::motion::testing::Launch;
  using vk::motion::testing::PlayTrap;
  TimingPoster timing;
  SimEventState::Instance().SetPoster(&timing);
  std::vector<double> fromPost, fromPlacing;
  for (int i = 0; i < 40; ++i) {
    received.clear();
    ASSERT_EQ(PlayTrap(graph, 3, 0x01), 0);
    ASSERT_EQ(Launch(graph), 0);
    Sleep(200);
    const auto placed = std::chrono::steady_clock::now();
    ASSERT_EQ(Control("spot 1 xy 356 292"), "ok");  // reported at the unit's next tick
    ASSERT_TRUE(AwaitMessage(WM_USER + 22, 0, 5000));
    const Received* spot = Find(WM_USER + 22, 0);
    fromPost.push_back(std::chrono::duration<double, std::milli>(spot->at - timing.spotPosted).count());
    fromPlacing.push_back(std::chrono::duration<double, std::milli>(spot->at - placed).count());
    ASSERT_TRUE(AwaitMessage(WM_USER + 21, 3, 5000));
  }
  SimEventState::Instance().SetPoster(&SystemSimulatorPlatform::Instance());
  for (auto* v : {&fromPost, &fromPlacing}) std::sort(v->begin(), v->end());
  auto report = [](const char* what, const std::vector<double>& v) {
    const double median = v[v.size() / 2], p99 = v[v.size() * 99 / 100];
    std::printf("%s: median %.3f ms, p99 %.3f ms (%.1f%% and %.1f%% of the 18 ms tick)\n", what, median, p99,
                median / 18 * 100, p99 / 18 * 100);
  };
  report("spot event posted to WM_USER+22 in the window", fromPost);
  report("spot placed at the unit to WM_USER+22 in the window (the unit reports at its next tick)", fromPlacing);
  engine.SimClose();
  UiRecorder ui;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(engine.OpenSimulator(2), 0);
  std::printf("OpenSimulator with the calibration read: %.0f ms\n",
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
}

// ---- the 3D view's traps on the unit ----

std::uint16_t VKAPI NoSimTarget(const SimTargetRecord*) { return 999; }

// The real library's entries with the stand-ins of g_loader and the static target's entry (a
// view refuses a library without it); with hide, the servo exercise's entry is taken away, as
// from a library that lacks it.
class ViewLoader : public LoaderWithStandIns {
 public:
  explicit ViewLoader(bool hideExercise)
      : LoaderWithStandIns({{"VKSound", reinterpret_cast<void*>(&NoFlightSound)},
                            {"VKSimTarget", reinterpret_cast<void*>(&NoSimTarget)}}),
        hideExercise_(hideExercise) {}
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

class ViewMain : public MainWindowServices {
 public:
  HWND window = nullptr;
  int AcceptShot(int, const void*) override { return 0; }
  void* GetMainWindowHandle() override { return window; }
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

}  // namespace
