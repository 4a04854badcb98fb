// The calibration sheet under Wine, driven as a user would, with the stand-in calibration library
// (built for the tests into a folder of its own, never the install folder) and the web servers of
// web_test_servers.py: the version shown, the request the library gets, the data block reaching
// the HTTPS server byte for byte, the refusal box with Retry and Cancel, the library's failure,
// the setting afterwards, and the page without the library. The firmware page's browse buttons.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/app_data.h"
#include "foundation/web_hosts.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "setup/win/calibration_sheet.h"
#include "web_test_support.h"
#include "win_test_support.h"

namespace {

namespace t = vk::testing;

using ScriptFn = void(WINAPI*)(std::uint32_t, std::uint16_t, std::uint16_t, std::uint32_t, const char*, std::int32_t);
using LastRequestFn = void(WINAPI*)(std::uint8_t*, char*);
using CountsFn = void(WINAPI*)(std::int32_t*, std::int32_t*);

// The test program's folder (bin\ of the build, with the shipped content).
std::wstring CalibrationBin() { return std::wstring(t::ProgramFolder().GetString()); }

// Paths of the test folders are plain ASCII.
std::string CalibrationNarrow(const std::wstring& path) { return std::string(path.begin(), path.end()); }

std::string CalibrationFileBytes(const std::wstring& path) {
  std::string bytes;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return bytes;
  char block[4096];
  DWORD n = 0;
  while (ReadFile(f, block, sizeof block, &n, nullptr) && n > 0) bytes.append(block, n);
  CloseHandle(f);
  return bytes;
}

std::wstring CalibrationItemText(HWND dialog, int id) {
  wchar_t text[512] = {};
  GetDlgItemTextW(dialog, id, text, 512);
  return text;
}

bool CalibrationChecked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

class CalibrationSheetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadRootMessageSection(CalibrationBin().c_str(), L"eng"); }
  static void TearDownTestSuite() { t::RemoveOwnDataFolder(t::OwnDataFolder(L"vk_calibration_sheet")); }
  void SetUp() override {
    TheAppData.SetDefaults(2);
    // The sheet writes the settings file: into a folder of this program's own.
    TheAppData.dataFolder = t::OwnDataFolder(L"vk_calibration_sheet");
    TheAppData.BuildFilePaths();
    TheAppData.installFolder = (CalibrationBin() + L"calstandin\\").c_str();
    TheAppData.WebServicesHost = t::HttpsServer();
    CreateDirectoryW((CalibrationBin() + L"screenshots").c_str(), nullptr);
    library = LoadLibraryW((CalibrationBin() + L"calstandin\\VKCalibrate.dll").c_str());
    ASSERT_NE(library, nullptr);
    script = reinterpret_cast<ScriptFn>(reinterpret_cast<void*>(GetProcAddress(library, "StandInCalScript")));
    lastRequest =
        reinterpret_cast<LastRequestFn>(reinterpret_cast<void*>(GetProcAddress(library, "StandInCalLastRequest")));
    counts = reinterpret_cast<CountsFn>(reinterpret_cast<void*>(GetProcAddress(library, "StandInCalCounts")));
    ASSERT_TRUE(script && lastRequest && counts);
  }
  void TearDown() override {
    if (library) FreeLibrary(library);
  }
  HWND MainPage(HWND sheet) { return PropSheet_IndexToHwnd(sheet, 0); }

  HMODULE library = nullptr;
  ScriptFn script = nullptr;
  LastRequestFn lastRequest = nullptr;
  CountsFn counts = nullptr;
  t::UiRecorder ui;
};

const char kCalibrationData[] = "VKC\x01\x00\x02\xFF calibration block";

// The sheet opens with the stand-in's version and the stored actions 0x402 (1444, 1644, 1649);
// a mask of 0x18 would leave 0x402 nothing (the table's own test);
// Calibrate sends 0x402 with the firmware page's three paths; the stand-in's data block reaches
// the HTTPS server at /caldata/000042 byte for byte with the octet-stream type; VKCalFree once;
// the setting is written afterwards.
TEST_F(CalibrationSheetTest, CalibrateSendsTheRequestAndUploadsTheData) {
  // A library that supports the fine steps too (0x200, 0x400).
  script(0x00010002, 0x7FF, 0, 42, kCalibrationData, sizeof kCalibrationData - 1);
  TheAppData.CalibrationAction = 0x402;
  std::wstring version;
  bool steps = false, laser = false, fine = false, fineEnabled = false;
  ui.Drive([&](HWND sheet) -> int {
    HWND page = MainPage(sheet);
    version = CalibrationItemText(page, kCalibrationVersion);
    steps = CalibrationChecked(page, kCalibrationSteps);
    laser = CalibrationChecked(page, kCalibrationCheck02);
    fine = CalibrationChecked(page, kCalibrationCheck400);
    fineEnabled = IsWindowEnabled(GetDlgItem(page, kCalibrationCheck400)) != FALSE;
    t::SaveScreenshot(sheet, CalibrationNarrow(CalibrationBin()) + "screenshots\\calibration_sheet.png");
    t::Click(page, kCalibrationRun);
    return t::Click(sheet, IDOK);
  });
  RunCalibrationSheet(nullptr, TheAppData);
  EXPECT_EQ(version, L"Calibration library version 1.2");
  EXPECT_TRUE(steps && laser && fine && fineEnabled);
  std::uint8_t request[1353] = {};
  char paths[3][260] = {};
  lastRequest(request, &paths[0][0]);
  std::uint16_t action = 0;
  std::memcpy(&action, request + 4, 2);
  EXPECT_EQ(action, 0x402);
  const std::string folder = CalibrationNarrow(CalibrationBin()) + "calstandin\\";
  EXPECT_EQ(std::string(paths[0]), folder + "QentraV4.hex");
  EXPECT_EQ(std::string(paths[1]), folder + "ImagerPAS106V4.hex");
  EXPECT_EQ(std::string(paths[2]), folder + "ImagerOV7221V4.hex");
  std::int32_t calls = 0, frees = 0;
  counts(&calls, &frees);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(frees, 1);
  std::string hex;
  for (size_t i = 0; i + 1 < sizeof kCalibrationData; ++i) {
    char b[3];
    std::snprintf(b, sizeof b, "%02x", static_cast<unsigned char>(kCalibrationData[i]));
    hex += b;
  }
  const std::string kept = t::AskHttpServer(L"/lastcaldata");
  EXPECT_NE(kept.find("\"path\": \"/caldata/000042\""), std::string::npos) << kept;
  EXPECT_NE(kept.find("\"type\": \"application/octet-stream\""), std::string::npos) << kept;
  EXPECT_NE(kept.find("\"body\": \"" + hex + "\""), std::string::npos) << kept;
  EXPECT_TRUE(ui.boxes().empty());
  const std::string ini = CalibrationFileBytes(std::wstring(TheAppData.dataFolder.GetString()) + L"velkora.ini");
  EXPECT_NE(ini.find("CalibrationAction=1026"), std::string::npos) << ini;
}

// A service that refuses (500) brings box 190: Retry posts again, Cancel gives up; the block is
// freed once. A library that fails reports its error and sends nothing.
TEST_F(CalibrationSheetTest, RefusalsAndLibraryFailures) {
  struct Row {
    const char* name;
    std::uint16_t error;
    std::uint32_t serial;
    size_t boxes;
  } rows[] = {{"refused", 0, 900001, 2}, {"library error", 7, 43, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ui.Clear();
    script(0x00010002, 0x1FF, r.error, r.serial, kCalibrationData, sizeof kCalibrationData - 1);
    const int postsBefore = t::ServerPostCount("https");
    if (r.error == 0) {
      ui.Answer(IDRETRY);
      ui.Answer(IDCANCEL);
    }
    ui.Drive([&](HWND sheet) -> int {
      HWND page = MainPage(sheet);
      t::Click(page, kCalibrationLargeFirst);  // 0x10
      return t::Click(sheet, IDCANCEL);
    });
    RunCalibrationSheet(nullptr, TheAppData);
    ASSERT_EQ(ui.boxes().size(), r.boxes);
    if (r.error == 0) {
      EXPECT_NE(ui.boxes()[0].text.find(L"HTTP status 500"), std::wstring::npos) << ui.boxes()[0].text;
      EXPECT_EQ(ui.boxes()[0].style & MB_TYPEMASK, unsigned{MB_RETRYCANCEL});
      EXPECT_EQ(t::ServerPostCount("https") - postsBefore, 2);
    } else {
      EXPECT_NE(ui.boxes()[0].text.find(L"error 7"), std::wstring::npos) << ui.boxes()[0].text;
      EXPECT_EQ(t::ServerPostCount("https"), postsBefore);
    }
    std::uint8_t request[1353] = {};
    lastRequest(request, nullptr);
    EXPECT_EQ(request[4], 0x10);
    std::int32_t calls = 0, frees = 0;
    counts(&calls, &frees);
    EXPECT_EQ(frees, 1);
  }
}

// The upload through recorded sessions: with no session to be had box 190 asks, and Cancel gives
// -1 with nothing sent; a service that answers 200 takes the block once, to "/caldata/%06d" of the
// services host with the octet-stream type, and no box shows.
TEST_F(CalibrationSheetTest, UploadWithoutASessionAndAccepted) {
  CMessageSection section;
  section.LoadSubSection(RootMessageSection, L"Calibration");
  const std::uint8_t block[] = {0x56, 0x00, 0xFF, 0x0D};
  t::RecordingWebSessions sessions;
  t::ScopedWebSessions scoped(sessions);
  sessions.refuseOpen = true;
  ui.Answer(IDCANCEL);
  EXPECT_EQ(UploadCalibrationData(TheAppData, nullptr, section, 42, block, sizeof block), -1);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].style & MB_TYPEMASK, unsigned{MB_RETRYCANCEL});
  EXPECT_TRUE(sessions.sent.empty());

  ui.Clear();
  sessions.refuseOpen = false;
  sessions.reply.status = 200;
  EXPECT_EQ(UploadCalibrationData(TheAppData, nullptr, section, 42, block, sizeof block), 0);
  EXPECT_TRUE(ui.boxes().empty());
  ASSERT_EQ(sessions.sent.size(), 1u);
  EXPECT_EQ(sessions.sent[0].hostName, L"127.0.0.1");
  EXPECT_EQ(sessions.sent[0].path, L"/caldata/000042");
  EXPECT_EQ(sessions.sent[0].contentType, L"application/octet-stream");
  EXPECT_EQ(sessions.sent[0].body, std::string(reinterpret_cast<const char*>(block), sizeof block));
}

// Without the library the page says so and Calibrate calls nothing.
TEST_F(CalibrationSheetTest, WithoutTheLibrary) {
  script(0x00010002, 0x1FF, 0, 42, nullptr, 0);
  TheAppData.installFolder = (CalibrationBin() + L"nocalibration\\").c_str();
  TheAppData.CalibrationAction = 0x10;
  std::wstring version;
  ui.Drive([&](HWND sheet) -> int {
    HWND page = MainPage(sheet);
    version = CalibrationItemText(page, kCalibrationVersion);
    t::Click(page, kCalibrationRun);
    return t::Click(sheet, IDOK);
  });
  RunCalibrationSheet(nullptr, TheAppData);
  EXPECT_EQ(version, L"The calibration library is not installed.");
  std::int32_t calls = 0;
  counts(&calls, nullptr);
  EXPECT_EQ(calls, 0);
}

// Browse answered with a file shows it and the next request names it; cancelled leaves the path;
// text typed into an edit is not taken.
TEST_F(CalibrationSheetTest, FirmwarePageBrowse) {
  script(0x00010002, 0x1FF, 0, 42, nullptr, 0);
  TheAppData.CalibrationAction = 0x10;
  const std::wstring chosen = CalibrationBin() + L"calstandin\\Other.hex";
  ui.AnswerSaveFile(chosen);
  ui.AnswerSaveFile(L"");
  std::wstring shown, afterCancel;
  ui.Drive([&](HWND sheet) -> int {
    PropSheet_SetCurSel(sheet, nullptr, 1);
    HWND page = PropSheet_IndexToHwnd(sheet, 1);
    t::Click(page, IDC_CALIBRATION_BROWSE_FIRST);
    shown = CalibrationItemText(page, IDC_CALIBRATION_CONTROLLER);
    t::Click(page, IDC_CALIBRATION_BROWSE_FIRST + 1);
    afterCancel = CalibrationItemText(page, IDC_CALIBRATION_IMAGER_A);
    SetDlgItemTextW(page, IDC_CALIBRATION_IMAGER_B, L"C:\\typed.hex");
    PropSheet_SetCurSel(sheet, nullptr, 0);
    t::Click(MainPage(sheet), kCalibrationRun);
    return t::Click(sheet, IDOK);
  });
  RunCalibrationSheet(nullptr, TheAppData);
  EXPECT_EQ(shown, chosen);
  const std::wstring folder = CalibrationBin() + L"calstandin\\";
  EXPECT_EQ(afterCancel, folder + L"ImagerPAS106V4.hex");
  ASSERT_EQ(ui.saveFiles().size(), 2u);
  EXPECT_TRUE(ui.saveFiles()[0].open);
  EXPECT_EQ(ui.saveFiles()[0].defaultExtension, L"hex");
  EXPECT_EQ(ui.saveFiles()[0].filter, L"Firmware files (*.hex)|*.hex|All files (*.*)|*.*|");
  EXPECT_EQ(ui.saveFiles()[0].title, L"Choose a firmware file");
  EXPECT_EQ(ui.saveFiles()[0].flags & (OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR),
            DWORD{OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR});
  char paths[3][260] = {};
  lastRequest(nullptr, &paths[0][0]);
  EXPECT_EQ(std::string(paths[0]), CalibrationNarrow(chosen));
  EXPECT_EQ(std::string(paths[2]), CalibrationNarrow(folder) + "ImagerOV7221V4.hex");
}

}  // namespace
