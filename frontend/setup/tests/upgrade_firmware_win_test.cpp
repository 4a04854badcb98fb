// The firmware upgrade dialog under Wine, driven as a user would, on the real engine library
// and the emulated unit (its stand-in driver beside this program, steered through its control
// port): the requested upgrade programs the unit from firmware files made here and resets its
// calibration, a programming that fails part-way is reported and never claimed, the direct run
// saves the unit's memory below firmware 4.0, the required run reads the calibration.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "firmware_images.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "loader_with_stand_ins.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "setup/win/upgrade_firmware_dlg.h"
#include "simulator/sim_events.h"
#include "simulator/vkgraph_func.h"
#include "simunit_control.h"
#include "test_paths.h"
#include "win_test_support.h"

namespace {

namespace t = vk::testing;
namespace img = vk::link::testing;

std::wstring UpgradeWide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::string UpgradeBin() { return Parent(Folder()); }

std::uint16_t VKAPI UpgradeNoFlightSound(const FlightSoundSettings*) { return 0; }
LoaderWithStandIns g_upgradeLoader({{"VKSound", reinterpret_cast<void*>(&UpgradeNoFlightSound)}});
SimUnitControlFn g_upgradeControl = nullptr;

std::string UpgradeUnit(const std::string& command) {
  char answer[8192] = {};
  g_upgradeControl(command.c_str(), answer, sizeof answer);
  return answer;
}

std::vector<std::wstring> VkmFiles(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((folder + L"*.vkm").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do names.push_back(found.cFileName);
  while (FindNextFileW(h, &found));
  FindClose(h);
  return names;
}

std::wstring UpgradeItemText(HWND dialog, int id) {
  wchar_t text[512] = {};
  GetDlgItemTextW(dialog, id, text, 512);
  return text;
}

bool AnyBoxHas(const t::UiRecorder& ui, const std::wstring& part) {
  for (const auto& b : ui.boxes())
    if (b.text.find(part) != std::wstring::npos) return true;
  return false;
}

class UpgradeOnTheUnit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    LoadRootMessageSection(UpgradeWide(UpgradeBin()).c_str(), L"eng");
    if (!g_upgradeControl) {
      HMODULE m = LoadLibraryA((Folder() + "FTD2xx.DLL").c_str());
      ASSERT_NE(m, nullptr);
      g_upgradeControl =
          reinterpret_cast<SimUnitControlFn>(reinterpret_cast<void*>(GetProcAddress(m, kSimUnitControlName)));
      ASSERT_NE(g_upgradeControl, nullptr);
      char temp[MAX_PATH] = {};
      GetTempPathA(MAX_PATH, temp);
      const std::string store = std::string(temp) + "vk_upgrade_unit_" + std::to_string(GetCurrentProcessId()) + ".dat";
      DeleteFileA(store.c_str());
      ASSERT_EQ(UpgradeUnit("store " + store), "ok");
    }
  }
  static void TearDownTestSuite() { t::RemoveOwnDataFolder(t::OwnDataFolder(L"vk_upgrade_unit")); }
  // The unit as the case wants it, opened as the main window opens it.
  void Open(const std::vector<std::string>& settings) {
    ASSERT_EQ(UpgradeUnit("reset"), "ok");
    for (const std::string& s : settings) ASSERT_EQ(UpgradeUnit(s), "ok") << s;
    ASSERT_EQ(UpgradeUnit("calibration seed"), "ok");
    TheAppData.SetDefaults(2);
    // The direct run dumps the unit's memory into the data folder: one of this program's own.
    TheAppData.dataFolder = t::OwnDataFolder(L"vk_upgrade_unit");
    TheAppData.BuildFilePaths();
    // The picture and the firmware files come from the install folder: the programs' own.
    TheAppData.installFolder = UpgradeWide(UpgradeBin()).c_str();
    SimEventState::Instance().Clear();
    engine = std::make_unique<CVKGraphFunc>(TheAppData, g_upgradeLoader);
    engine->SetLibraryName(UpgradeWide(UpgradeBin() + "VKGraph.dll").c_str());
    ASSERT_EQ(engine->Load(), 1);
    t::UiRecorder quiet;
    ASSERT_EQ(engine->OpenSimulator(CVKGraphFunc::kOpenForced), 0) << quiet.boxes().size();
    owner = CreateWindowExW(0, L"STATIC", L"upgrade owner", WS_POPUP | WS_VISIBLE, 500, 400, 20, 20, nullptr, nullptr,
                            nullptr, nullptr);
  }
  void TearDown() override {
    for (const char* f : {"QentraV3.hex", "newimager.hex"}) DeleteFileA((UpgradeBin() + f).c_str());
    // As the main window ends: the unit closed, then the engine's sound stream and scene state,
    // before its library goes.
    if (engine) {
      engine->SimClose();
      engine->CloseStream(0);
      engine->Close();
      engine.reset();
    }
    if (owner) DestroyWindow(owner);
    owner = nullptr;
    SimEventState::Instance().Clear();
  }
  void WriteFirmwareFiles() {
    // The third generation's controller firmware: 3.9, of the older protocol.
    ASSERT_TRUE(img::WriteText(UpgradeBin() + "QentraV3.hex",
                               img::HexFile(128, 39, "controller", img::ControllerCode(39, 38, 3600))));
    ASSERT_TRUE(img::WriteText(UpgradeBin() + "newimager.hex",
                               img::HexFile(2, 48, "imager", img::ImagerCode(2, 48, 1040, 128))));
  }
  // The dialog in the mode, Start pressed; the texts seen before it.
  int Run(int mode, const char* screenshot = nullptr) {
    CUpgradeFirmwareDlg dlg(*engine, mode);
    ui.Drive([&](HWND w) -> int {
      introBefore = UpgradeItemText(w, IDC_UPGRADE_INTRO);
      barHiddenBefore = !t::IsVisible(w, IDC_UPGRADE_PROGRESS);
      if (screenshot) t::SaveScreenshot(w, UpgradeBin() + "screenshots\\" + screenshot);
      const int clicked = t::Click(w, IDOK);
      statusAfter = UpgradeItemText(w, IDC_UPGRADE_STATUS);
      cancelShownAfter = t::IsVisible(w, IDCANCEL);
      return clicked;
    });
    return static_cast<int>(dlg.DoModal(owner));
  }

  std::unique_ptr<CVKGraphFunc> engine;
  HWND owner = nullptr;
  t::UiRecorder ui;
  std::wstring introBefore, statusAfter;
  bool barHiddenBefore = false, cancelShownAfter = true;
};

// Mode 3 programs a third-generation unit's controller through the boot loader and both imagers
// in mode 1 from the install folder's files (the unit then reports the new versions), then resets
// the calibration: the unit, which kept none yet, holds the defaults in its EEPROM afterwards.
// Box 140 says the program closes, and the run ends 1.
TEST_F(UpgradeOnTheUnit, OnRequestProgramsTheUnitAndResetsItsCalibration) {
  Open({"set firmware 35", "set bootloader 35", "set imager1 2", "set imager2 2", "set imager-fw1 40",
        "set imager-fw2 40"});
  WriteFirmwareFiles();
  CreateDirectoryA((UpgradeBin() + "screenshots").c_str(), nullptr);
  const int result = Run(3, "upgrade_firmware_dialog.png");
  EXPECT_NE(introBefore.find(L"brought up to date"), std::wstring::npos) << introBefore;
  EXPECT_TRUE(barHiddenBefore);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(AnyBoxHas(ui, L"program closes now")) << ui.boxes()[0].text;
  EXPECT_EQ(statusAfter, L"Finished");
  // The unit runs what was programmed and keeps the calibration in its EEPROM from byte 10.
  ASSERT_EQ(engine->ReopenSimulator(1), 0);
  EXPECT_EQ(engine->OpenRecord().firmwareVersion, 39);
  EXPECT_EQ(engine->OpenRecord().imagerVersion[0], 48);
  EXPECT_EQ(engine->OpenRecord().imagerVersion[1], 48);
  std::uint8_t eeprom[512] = {};
  ASSERT_EQ(engine->SimReadEEPROM(eeprom), 0);
  EXPECT_EQ(eeprom[8], 0xAA);
  EXPECT_EQ(eeprom[9], 0x55);
  TheAppData.calibration.storedLayout = CalibrationValues::kNoLayout;
  ASSERT_EQ(TheAppData.ReadSimulatorCalibration(*engine, 0), 0);
  EXPECT_EQ(TheAppData.calibration.storedLayout, CalibrationValues::kEeprom);
  EXPECT_EQ(TheAppData.calibration.general[0], 1500);  // the defaults' distance to the front wall
}

// The CRC-32 of a program memory as the unit's "programs" answer gives it ("imager1", ...).
std::string ProgramOf(const std::string& programs, const std::string& memory) {
  const size_t at = programs.find(memory + "=");
  return at == std::string::npos ? "" : programs.substr(at + memory.size() + 1, 8);
}

// A one-head unit (no imager 2): mode 3 programs its controller and the one imager it has, resets
// its calibration and says the program closes; no second imager is asked to take the firmware.
TEST_F(UpgradeOnTheUnit, OnRequestOnAOneHeadUnitProgramsItsOneImager) {
  Open({"set firmware 35", "set bootloader 35", "set imager1 2", "set imager2 0", "set imager-fw1 40"});
  WriteFirmwareFiles();
  const std::string before = UpgradeUnit("programs");
  EXPECT_EQ(Run(3), 1);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(AnyBoxHas(ui, L"program closes now")) << ui.boxes()[0].text;
  EXPECT_EQ(statusAfter, L"Finished");
  const std::string after = UpgradeUnit("programs");
  EXPECT_NE(ProgramOf(after, "controller"), ProgramOf(before, "controller")) << after;
  EXPECT_NE(ProgramOf(after, "imager1"), ProgramOf(before, "imager1")) << after;
  EXPECT_EQ(ProgramOf(after, "imager2"), ProgramOf(before, "imager2")) << after;
  ASSERT_EQ(engine->ReopenSimulator(1), 0);
  EXPECT_EQ(engine->OpenRecord().firmwareVersion, 39);
  EXPECT_EQ(engine->OpenRecord().imagerVersion[0], 48);
}

// An imager that does not take its firmware once the controller took its own: reported under its
// step, and box 143 says how to recover the unit; the run ends 2, nothing claimed.
TEST_F(UpgradeOnTheUnit, OnRequestAnImagerFailingAfterTheControllerShowsHowToRecover) {
  Open({"set firmware 35", "set bootloader 35", "set imager1 2", "set imager2 2", "set imager-fw1 40",
        "set imager-fw2 40"});
  WriteFirmwareFiles();
  ASSERT_EQ(UpgradeUnit("fault error 14 1"), "ok");  // the first selection of an imager to program
  EXPECT_EQ(Run(3), 2);
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_TRUE(AnyBoxHas(ui, L"OnUpgrade - SimProgramImager")) << ui.boxes()[0].text;
  EXPECT_TRUE(AnyBoxHas(ui, L"could not be brought up to date completely")) << ui.boxes()[1].text;
  EXPECT_FALSE(AnyBoxHas(ui, L"program closes now"));
  EXPECT_NE(statusAfter, L"Finished");
}

// A programming whose pages read back changed is reported under its step and ends with 2: no
// box 140, the unit not claimed to be upgraded, and out of its boot loader in normal use again.
TEST_F(UpgradeOnTheUnit, OnRequestProgrammingFailureIsReportedAndEndsWithTwo) {
  Open({"set firmware 45", "set imager1 2", "set imager2 2"});
  WriteFirmwareFiles();
  ASSERT_EQ(UpgradeUnit("fault corrupt 1"), "ok");
  EXPECT_EQ(Run(3), 2);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(AnyBoxHas(ui, L"OnUpgrade - SimProgramAVR")) << ui.boxes()[0].text;
  EXPECT_FALSE(AnyBoxHas(ui, L"program closes now"));
  EXPECT_NE(statusAfter, L"Finished");
  EXPECT_NE(UpgradeUnit("state").find(" boot=0 "), std::string::npos) << UpgradeUnit("state");
  EXPECT_TRUE(engine->IsUnitOpen());
}

// Each refused file leaves the unit's program memories as they were and the unit in normal use:
// both files are read and checked before the unit is opened for programming, so a bad imager
// file leaves the controller unprogrammed. The box names the step and the engine's error.
TEST_F(UpgradeOnTheUnit, OnRequestRefusedFilesLeaveTheUnitUntouched) {
  const std::string controller = img::HexFile(128, 39, "controller", img::ControllerCode(39, 38, 3600));
  const std::string imager = img::HexFile(2, 48, "imager", img::ImagerCode(2, 48, 1040, 128));
  struct Row {
    const char* name;
    std::string controller, imager;  // empty: no such file
    const wchar_t* reported;
  } rows[] = {
      {"no controller file", "", imager, L"error 72 in OnUpgrade - SimProgramAVR"},
      {"a cut-off controller file", controller.substr(0, controller.size() / 2), imager,
       L"in OnUpgrade - SimProgramAVR"},
      {"no imager file", controller, "", L"error 72 in OnUpgrade - SimProgramImager"},
      {"a cut-off imager file", controller, imager.substr(0, imager.size() / 2), L"in OnUpgrade - SimProgramImager"},
      {"an imager file of another type", controller, img::HexFile(3, 48, "imager", img::ImagerCode(3, 48, 1040, 128)),
       L"error 110 in OnUpgrade - SimProgramImager"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Open({"set firmware 35", "set bootloader 35", "set imager1 2", "set imager2 2", "set imager-fw1 40",
          "set imager-fw2 40"});
    for (const auto& file :
         {std::make_pair("QentraV3.hex", &r.controller), std::make_pair("newimager.hex", &r.imager)}) {
      DeleteFileA((UpgradeBin() + file.first).c_str());
      if (!file.second->empty()) {
        ASSERT_TRUE(img::WriteText(UpgradeBin() + file.first, *file.second));
      }
    }
    const std::string before = UpgradeUnit("programs");
    ASSERT_EQ(UpgradeUnit("log clear"), "ok");
    EXPECT_EQ(Run(3), 2);
    EXPECT_EQ(UpgradeUnit("programs"), before);
    EXPECT_EQ(UpgradeUnit("log"), "ok") << "nothing was sent to the unit";
    EXPECT_NE(UpgradeUnit("state").find(" boot=0 "), std::string::npos) << UpgradeUnit("state");
    EXPECT_TRUE(engine->IsUnitOpen());
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_TRUE(AnyBoxHas(ui, r.reported)) << ui.boxes()[0].text;
    TearDown();
    ui.Clear();
  }
}

// Mode 0 below firmware 4.0 saves the unit's memories into a time-stamped ".vkm" file of the data
// folder before the calibration request; at 4.0 it saves nothing.
TEST_F(UpgradeOnTheUnit, DirectRunSavesTheMemoryBelowFirmwareForty) {
  for (int firmware : {39, 45}) {
    SCOPED_TRACE(firmware);
    Open({"set firmware " + std::to_string(firmware)});
    const std::wstring data = TheAppData.dataFolder.GetString();
    CreateDirectoryW(data.c_str(), nullptr);
    for (const std::wstring& f : VkmFiles(data)) DeleteFileW((data + f).c_str());
    const int result = Run(0);
    const std::vector<std::wstring> dumps = VkmFiles(data);
    EXPECT_EQ(dumps.size(), firmware < 40 ? 1u : 0u);
    if (!dumps.empty()) {
      EXPECT_EQ(dumps[0].size(), std::wstring(L"20261214-233000.vkm").size()) << dumps[0];
    }
    // The calibration request either went in (1) or its failure was reported (2), never both:
    // the emulated unit's engine holds no calibration here, so the write is refused and said so.
    EXPECT_EQ(AnyBoxHas(ui, L"OnUpgrade - WriteCalibration"), result == 2);
    EXPECT_EQ(statusAfter == L"Finished", result == 1);
    for (const std::wstring& f : dumps) DeleteFileW((data + f).c_str());
    TearDown();
    ui.Clear();
  }
}

// Mode 1 reads the unit's calibration into the engine and ends 1 after its pause.
TEST_F(UpgradeOnTheUnit, RequiredRunReadsTheCalibration) {
  Open({});
  const DWORD start = GetTickCount();
  EXPECT_EQ(Run(1), 1);
  EXPECT_GE(GetTickCount() - start, 2000u);
  EXPECT_NE(introBefore.find(L"asks for its calibration"), std::wstring::npos) << introBefore;
  EXPECT_EQ(statusAfter, L"Finished");
  EXPECT_TRUE(ui.boxes().empty()) << ui.boxes()[0].text;
}

}  // namespace
