// The three tools' main programs against VKGraph.dll and the emulated unit, from a folder of
// their own with the engine and the stand-in driver library beside them. The tests press the
// dialogs' buttons with posted commands, answer boxes and the save dialog through the seam, and
// look at the unit's memories in its store file.
#include <gtest/gtest.h>
#include <windows.h>

#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "firmware_images.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "simunit_control.h"
#include "test_paths.h"
#include "tools/win/tools_main.h"
#include "vkgraph.h"
#include "vkgraph_backup.h"
#include "vkgraph_firmware.h"

namespace {

using vk::testing::RecordedBox;
using vk::testing::UiRecorder;
using vk::testing::Utf8;

// Set once in ToolsEnvironment::SetUp: the folder the tools run from, its parent with the built
// programs, the temporary folder and the unit's store file. File names are appended directly, so
// the folders must end in a backslash.
std::string g_here, g_bin, g_temp, g_store;
SimUnitControlFn g_control = nullptr;

std::string Control(const std::string& command) {
  char answer[400] = {};
  g_control(command.c_str(), answer, sizeof answer);
  return answer;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  uint8_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

// ---- driving the tools' modeless dialogs ----

// What the test does with each dialog when it appears: the command it posts (0: none), and a
// screenshot first when a path is given.
struct Plan {
  int introduction = IDOK;
  int progress = 0;        // IDCANCEL: the Interrupt button
  std::string selectLine;  // of the backup list, before the command
  std::string introductionShot, progressShot;
};
// The hook and timer callbacks take no context pointer, so the plan and what they see travel
// through these globals; RunTool resets them before each run.
Plan g_plan;
HWND g_introduction = nullptr, g_progress = nullptr;
std::vector<std::string> g_listLines;  // the backup list as shown
int g_progressDialogs = 0;
bool g_shotTaken[2] = {};

void CALLBACK PressIntroduction(HWND, UINT, UINT_PTR id, DWORD) {
  // A timer without a window repeats until it is killed, so this makes it fire once.
  KillTimer(nullptr, id);
  if (!IsWindow(g_introduction)) return;
  // 1002 is kBackupList. In a dialog without that list no lines are counted, and g_listLines stays
  // empty.
  const int lines = static_cast<int>(SendDlgItemMessageA(g_introduction, 1002, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < lines; ++i) {
    char line[128] = {};
    SendDlgItemMessageA(g_introduction, 1002, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
    g_listLines.push_back(line);
  }
  // g_listLines was cleared by RunTool, so its indexes match the lines in the box. A selectLine
  // that matches nothing leaves the tool's own choice, the first line, in place.
  for (size_t i = 0; i < g_listLines.size(); ++i)
    if (g_listLines[i] == g_plan.selectLine) SendDlgItemMessageA(g_introduction, 1002, LB_SETCURSEL, i, 0);
  if (!g_plan.introductionShot.empty()) {
    RedrawWindow(g_introduction, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    g_shotTaken[0] = vk::testing::SaveScreenshot(g_introduction, g_plan.introductionShot);
  }
  // Posted, not sent: the command is handled by the tool's own message loop after this callback
  // has returned, as a real click would be.
  if (g_plan.introduction != 0) PostMessageW(g_introduction, WM_COMMAND, static_cast<WPARAM>(g_plan.introduction), 0);
}

void CALLBACK PressInterrupt(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (!IsWindow(g_progress)) return;
  if (!g_plan.progressShot.empty()) {
    RedrawWindow(g_progress, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    g_shotTaken[1] = vk::testing::SaveScreenshot(g_progress, g_plan.progressShot);
  }
  if (g_plan.progress != 0) PostMessageW(g_progress, WM_COMMAND, static_cast<WPARAM>(g_plan.progress), 0);
}

// Sees every dialog of the thread as it is initialised; the buttons are pressed from a timer,
// once the dialog is shown and painted (timers come after paints).
LRESULT CALLBACK OnWindowMessage(int code, WPARAM wParam, LPARAM lParam) {
  const auto* m = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  // This hook runs after the window procedure has handled the message, so the dialog's list is
  // already filled when it is seen here.
  if (code == HC_ACTION && m->message == WM_INITDIALOG) {
    // Into the screen's bottom right corner, away from the windows of tests running beside.
    RECT r{};
    GetWindowRect(m->hwnd, &r);
    SetWindowPos(m->hwnd, nullptr, GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left),
                 GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Dialogs are told apart by a control: 1157 is kActionText of the progress dialog, 1000
    // kIntroductionText of the introduction.
    if (GetDlgItem(m->hwnd, 1157) != nullptr) {
      g_progress = m->hwnd;
      ++g_progressDialogs;
      // Only the first progress dialog of a run gets the timer, so a tool that closes and reopens
      // it is interrupted once at most.
      if (g_progressDialogs == 1 && (g_plan.progress != 0 || !g_plan.progressShot.empty()))
        SetTimer(nullptr, 0, 1, &PressInterrupt);
    } else if (GetDlgItem(m->hwnd, 1000) != nullptr) {
      g_introduction = m->hwnd;
      SetTimer(nullptr, 0, 1, &PressIntroduction);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

using ToolMain = int (*)(HINSTANCE);

// Runs a tool's main program with its own program's resources.
void RunTool(ToolMain main, const char* program, const Plan& plan) {
  g_plan = plan;
  g_introduction = g_progress = nullptr;
  g_listLines.clear();
  g_progressDialogs = 0;
  g_shotTaken[0] = g_shotTaken[1] = false;
  // Loaded as data: the program's dialogs can be used as resources, but none of its code runs; the
  // main function called is the one linked into the test.
  HMODULE resources = LoadLibraryExA((g_bin + program).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(resources, nullptr) << program;
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, &OnWindowMessage, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(main(resources), 0);
  UnhookWindowsHookEx(hook);
  FreeLibrary(resources);

  // What the tool left in the queue (a timer not yet due) goes with it.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  // A null handle is no window either, so these hold as well for a run in which the dialog didn't
  // appear.
  EXPECT_FALSE(IsWindow(g_introduction));
  EXPECT_FALSE(IsWindow(g_progress));
}

std::vector<std::string> BoxTexts(const UiRecorder& ui) {
  std::vector<std::string> texts;
  for (const RecordedBox& b : ui.boxes()) texts.push_back(Utf8(b.text));
  return texts;
}

// ---- the engine, as the test itself uses it to set a unit up ----

class Engine {
 public:
  // Loads the copy beside the tools, not the one in g_bin. A failure is recorded but doesn't stop
  // the constructor; the destructor then has nothing to release.
  Engine() {
    module_ = LoadLibraryA((g_here + "VKGraph.dll").c_str());
    EXPECT_NE(module_, nullptr);
  }
  ~Engine() {
    if (module_ == nullptr) return;
    // VKClose has to run while the library is still loaded, so it comes before FreeLibrary.
    Call<uint16_t(WINAPI*)()>("VKClose")();
    FreeLibrary(module_);
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  template <typename F>
  F Call(const char* name) const {
    // The cast is unchecked: F must give the exact parameters and the WINAPI convention of the
    // function named.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }
  uint16_t Open(uint16_t flags, SimOpenRecord* record = nullptr) {
    SimOpenRecord r{};
    return Call<uint16_t(WINAPI*)(uint16_t, SimOpenRecord*, SimEventCallback)>("VKSimOpen")(
        flags, record != nullptr ? record : &r, nullptr);
  }
  // The memory functions are fetched by ordinal: 211 saves and 212 restores, the numbers the
  // tools' binding tables use.
  uint16_t Backup(int ordinal, SimBackupRequest* request) {
    auto f = reinterpret_cast<uint16_t(WINAPI*)(SimBackupRequest*, SimProgressCallback, int32_t)>(
        reinterpret_cast<void*>(GetProcAddress(module_, MAKEINTRESOURCEA(ordinal))));
    return f(request, nullptr, 0);
  }
  uint16_t ProgramController(const std::string& file) {
    return Call<uint16_t(WINAPI*)(const char*, SimProgressCallback, int32_t)>("VKSimProgramAVR")(file.c_str(), nullptr,
                                                                                                 0);
  }

 private:
  HMODULE module_ = nullptr;
};

// The request keeps the pointer from path.c_str(), so the string passed must outlive it; a
// temporary would leave it dangling. Size is set to the structure's own size and the rest, apart
// from path and flags, is zero.
SimBackupRequest Request(const std::string& path, uint16_t flags) {
  SimBackupRequest r;
  std::memset(&r, 0, sizeof r);
  r.size = sizeof r;
  r.path = path.c_str();
  r.flags = flags;
  return r;
}

// Must be the same key as in restore_v3.cpp, since the tests plant and remove the values that tool
// reads.
constexpr const char* kBackupsKey = "Software\\Velkora Corporation\\VKGraph\\V3Backups";

// Deletes the automatic-backup values that name path.
void ForgetBackupsOf(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kBackupsKey, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) return;
  // Names are collected first and deleted afterwards: a deletion during the enumeration would
  // shift the indexes and skip values.
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    char name[64], data[MAX_PATH + 1];
    DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
    if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize) !=
        ERROR_SUCCESS)
      break;
    if (type == REG_SZ && path == data) names.push_back(name);
  }
  for (const std::string& n : names) RegDeleteValueA(key, n.c_str());
  RegCloseKey(key);
}

// ---- the folder ----

bool CopyBeside(const std::string& from, const std::string& name) {
  return CopyFileA(from.c_str(), (g_here + name).c_str(), FALSE) != 0;
}

class ToolsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    g_here = Folder();
    g_bin = Parent(g_here);
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    g_temp = temp;
    // The tools prefer this private library to VKGraph.dll, so one left by a broken-off run would
    // replace the engine under test.
    DeleteFileA((g_here + "VKGraph.Priv.dll").c_str());
    ASSERT_TRUE(CopyBeside(g_bin + "VKGraph.dll", "VKGraph.dll")) << GetLastError();
    ASSERT_TRUE(CopyBeside(g_bin + "simunit\\FTD2xx.DLL", "FTD2xx.DLL")) << GetLastError();
    HMODULE standIn = LoadLibraryA((g_here + "FTD2xx.DLL").c_str());
    ASSERT_NE(standIn, nullptr);
    g_control =
        reinterpret_cast<SimUnitControlFn>(reinterpret_cast<void*>(GetProcAddress(standIn, kSimUnitControlName)));
    ASSERT_NE(g_control, nullptr);
    g_store = g_temp + "vk_tools_unit.dat";
    DeleteFileA(g_store.c_str());
    ASSERT_EQ(Control("store " + g_store).substr(0, 2), "ok");
    // Version-3 imager firmware of the tests' own making, installed beside the tools.
    using namespace vk::link::testing;
    // The first two arguments are the imager type and the version, here 1 and 31, then 2 and 36;
    // the restore test looks for these bytes in the unit's store.
    ASSERT_TRUE(WriteText(g_here + "ImagerVV5301.hex", HexFile(1, 31, "V3 imager", ImagerCode(1, 31, 1000, 96))));
    ASSERT_TRUE(WriteText(g_here + "ImagerPAS106V3.hex", HexFile(2, 36, "V3 imager", ImagerCode(2, 36, 1200, 96))));
  }
  void TearDown() override { DeleteFileA(g_store.c_str()); }
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ToolsEnvironment);

class Tools : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Control("reset"), "ok");
    ui.Clear();
  }
  // Undoes what a library test changed in the folder, also when a failed assertion ended that test
  // early.
  void TearDown() override {
    DeleteFileA((g_here + "VKGraph.Priv.dll").c_str());
    if (GetFileAttributesA((g_here + "VKGraph.dll").c_str()) == INVALID_FILE_ATTRIBUTES)
      CopyBeside(g_bin + "VKGraph.dll", "VKGraph.dll");
  }
  UiRecorder ui;
};

// ---- VKSave ----

TEST_F(Tools, SaveWritesAFileTheRestoreAccepts) {
  const std::string name = g_temp + "vk_tools_saved";
  DeleteFileA((name + ".VKM").c_str());
  ui.AnswerSaveFile(std::wstring(name.begin(), name.end()));  // typed without extension
  RunTool(&vk::tools::win::SaveMemoryMain, "VKSave.exe", Plan{});
  ASSERT_EQ(ui.saveFiles().size(), 1u);
  const vk::testing::RecordedSaveFile dialog = ui.saveFiles()[0];
  EXPECT_EQ(Utf8(dialog.defaultExtension), "VKM");
  EXPECT_EQ(Utf8(dialog.title), "Velkora Memory Dump");
  EXPECT_EQ(Utf8(dialog.filter), "Velkora Memory Dump files (*.VKM)|*.VKM|All files|*.*|");
  EXPECT_EQ(dialog.filterIndex, 1u);
  EXPECT_EQ(dialog.maxFile, static_cast<DWORD>(MAX_PATH));
  EXPECT_TRUE(dialog.initialFile.empty());
  const DWORD flags =
      OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NONETWORKBUTTON | OFN_NOTESTFILECREATE;
  EXPECT_EQ(dialog.flags & flags, flags) << "the overwrite prompt among them";
  EXPECT_EQ(BoxTexts(ui),
            std::vector<std::string>{"Simulator memory saved successfully\n\nFile created: \"" + name + ".VKM\""});
  EXPECT_EQ(ui.boxes()[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_EQ(Utf8(ui.boxes()[0].caption), "VKSave");

  Engine engine;
  ASSERT_EQ(engine.Open(0x001), 0);
  const std::string saved = name + ".VKM";
  SimBackupRequest check = Request(saved, 0);
  EXPECT_EQ(engine.Backup(212, &check), 0) << "the file is whole and readable";
  // Bit 0x02 asks for one part of the dump, and done must report that same bit.
  SimBackupRequest eeprom = Request(saved, 0x02);
  EXPECT_EQ(engine.Backup(212, &eeprom), 0);
  EXPECT_EQ(eeprom.done, 0x02);
  DeleteFileA((name + ".VKM").c_str());
}

TEST_F(Tools, SaveCancelledInTheFileDialogEndsWithoutABox) {
  ui.AnswerSaveFile(L"");
  RunTool(&vk::tools::win::SaveMemoryMain, "VKSave.exe", Plan{});
  EXPECT_EQ(ui.saveFiles().size(), 1u);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(g_progressDialogs, 0);
}

TEST_F(Tools, InterruptAnsweredYesEndsTheSaveAndNoLetsItFinish) {
  const std::string name = g_temp + "vk_tools_interrupted.VKM";
  struct Case {
    int answer;
    std::string result;
  };
  // Error 80 gives "Interrupted by client" in the wording of ReportVKGraphError: context, blank
  // line, text and number.
  const Case cases[] = {
      {IDYES, "Failed to save simulator memory\n\nInterrupted by client (VKGraph error 80)"},
      {IDNO, "Simulator memory saved successfully\n\nFile created: \"" + name + "\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Each case starts without the file and with an empty recorder, as the fixture's SetUp runs
    // once for the whole test and the checks below count boxes and look for the file.
    DeleteFileA(name.c_str());
    ui.Clear();
    ui.AnswerSaveFile(std::wstring(name.begin(), name.end()));
    ui.Answer(c.answer);
    Plan plan;
    plan.progress = IDCANCEL;
    plan.progressShot = c.answer == IDNO ? g_here + "progress_VKSave.png" : std::string();
    RunTool(&vk::tools::win::SaveMemoryMain, "VKSave.exe", plan);
    const std::vector<std::string> texts = BoxTexts(ui);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Do you really want to interrupt?");
    EXPECT_EQ(ui.boxes()[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_EQ(texts[1], c.result);
    // The file must exist exactly when the answer was No; an interrupted save leaves none behind.
    EXPECT_EQ(GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES, c.answer == IDNO);
    if (!plan.progressShot.empty()) {
      EXPECT_TRUE(g_shotTaken[1]);
    }
  }
  DeleteFileA(name.c_str());
}

// ---- VKRestoreV3 ----

class Restore : public Tools {
 protected:
  void SetUp() override {
    Tools::SetUp();
    backup_ = g_temp + "vk_tools_v3_backup.VKM";
    DeleteFileA(backup_.c_str());
    using namespace vk::link::testing;
    v3_ = g_temp + "vk_tools_controller_v3.hex";
    v4_ = g_temp + "vk_tools_controller_v4.hex";
    ASSERT_TRUE(WriteText(v3_, HexFile(128, 39, "V3", ControllerCode(39, 39, 3600))));
    ASSERT_TRUE(WriteText(v4_, HexFile(128, 45, "V4", ControllerCode(45, 39, 3800))));
  }
  void TearDown() override {
    ForgetBackupsOf(backup_);
    DeleteFileA(backup_.c_str());
    DeleteFileA(v3_.c_str());
    DeleteFileA(v4_.c_str());
    Tools::TearDown();
  }
  // A version-3 unit (its boot loader too), with imagers of types 1 and 2, and the automatic
  // backup the engine makes of it; then the upgrade to version 4.
  void BackUpAndUpgrade() {
    ASSERT_EQ(Control("set bootloader 39"), "ok");
    ASSERT_EQ(Control("set imager1 1"), "ok");
    ASSERT_EQ(Control("set imager2 2"), "ok");
    Engine engine;
    // Flag 2 opens the unit in bootloader mode, which comes before the programming; the open with
    // 1 afterwards gives the record with the new version.
    ASSERT_EQ(engine.Open(0x003), 0);
    ASSERT_EQ(engine.ProgramController(v3_), 0);
    SimOpenRecord record{};
    ASSERT_EQ(engine.Open(0x001, &record), 0);
    ASSERT_EQ(record.firmwareVersion, 39);
    // 0x8000 marks the backup as automatic, and it then appears among the registry values that the
    // restore tool lists.
    SimBackupRequest automatic = Request(backup_, 0x8000);
    ASSERT_EQ(engine.Backup(211, &automatic), 0);
    ASSERT_EQ(automatic.done & 0x03, 0x03);
    // The reference copy has to be taken before the upgrade; the inequality at the end proves that
    // the upgrade changed the memories, so equality after the restore means something.
    v3Memories_ = ReadFileBytes(g_store);

    ASSERT_EQ(engine.Open(0x003), 0);
    ASSERT_EQ(engine.ProgramController(v4_), 0);
    ASSERT_EQ(engine.Open(0x001, &record), 0);
    ASSERT_EQ(record.firmwareVersion, 45);
    ASSERT_NE(ReadFileBytes(g_store), v3Memories_);
  }
  std::string backup_, v3_, v4_;
  std::vector<uint8_t> v3Memories_;
};

TEST_F(Restore, AnUpgradedUnitIsBroughtBackFromItsAutomaticBackup) {
  BackUpAndUpgrade();
  Plan plan;
  plan.introductionShot = g_here + "introduction_VKRestoreV3.png";
  plan.progressShot = g_here + "progress_VKRestoreV3.png";
  RunTool(&vk::tools::win::RestoreV3Main, "VKRestoreV3.exe", plan);
  EXPECT_TRUE(g_shotTaken[0]);
  EXPECT_TRUE(g_shotTaken[1]);
  EXPECT_EQ(BoxTexts(ui), std::vector<std::string>{"Simulator successfully restored to V3"});

  // The controller's program and EEPROM as they were; the imagers got version-3 firmware.
  const std::vector<uint8_t> now = ReadFileBytes(g_store);
  // The store ends with the two imagers' programs of 2048 bytes, 4096 together; they are left out
  // of the comparison because the restore writes new firmware there.
  const size_t imagerPrograms = 2 * 2048;
  ASSERT_EQ(now.size(), v3Memories_.size());
  EXPECT_TRUE(std::equal(now.begin(), now.end() - imagerPrograms, v3Memories_.begin()))
      << "the unit's memories back byte for byte";
  Engine engine;
  SimOpenRecord record{};
  ASSERT_EQ(engine.Open(0x001, &record), 0);
  EXPECT_EQ(record.firmwareVersion, 39);
  // Each imager's program begins with the stamp of the image written: type, then version.
  const size_t head1 = now.size() - imagerPrograms, head2 = now.size() - imagerPrograms / 2;
  // Head 1 starts 4096 bytes before the end and head 2 starts 2048 bytes before it; byte 2 of a
  // program is the type and byte 3 the version.
  EXPECT_EQ(now[head1 + 2], 1);
  EXPECT_EQ(now[head1 + 3], 31) << "ImagerVV5301.hex";
  EXPECT_EQ(now[head2 + 2], 2);
  EXPECT_EQ(now[head2 + 3], 36) << "ImagerPAS106V3.hex";
}

TEST_F(Restore, TheBackupsAreListedNewestFirstAndAHeadOfType3IsLeftAlone) {
  BackUpAndUpgrade();
  ASSERT_EQ(Control("set imager1 3"), "ok");
  ASSERT_EQ(Control("set imager2 0"), "ok");
  SimOpenRecord before{};
  {
    // In a block of its own, so that the engine's destructor has closed the unit before the tool
    // opens it.
    Engine engine;
    ASSERT_EQ(engine.Open(0x001, &before), 0);
  }
  // An older backup of the same unit, listed after the engine's.
  const std::string older = g_temp + "vk_tools_older.VKM";
  ASSERT_TRUE(CopyFileA(backup_.c_str(), older.c_str(), FALSE));
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kBackupsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The value name is a time run together: year, month, day, hour, minute and second, then three
  // digits the list line doesn't show. The size passed includes the terminating null, as REG_SZ
  // wants.
  RegSetValueExA(key, "20131105143000123", 0, REG_SZ, reinterpret_cast<const BYTE*>(older.c_str()),
                 static_cast<DWORD>(older.size() + 1));
  RegCloseKey(key);

  Plan plan;
  plan.selectLine = " 5-Nov-2013  14:30:00";
  // Low word the control, high word the notification, as the dialog receives it;
  // RestoreIntroDlgProc turns it into IDOK.
  plan.introduction = MAKEWPARAM(1002, LBN_DBLCLK);  // a double click on the line
  RunTool(&vk::tools::win::RestoreV3Main, "VKRestoreV3.exe", plan);
  ForgetBackupsOf(older);
  DeleteFileA(older.c_str());
  // At least two, not exactly: the user's registry may hold other backups. ASSERT protects back()
  // from an empty vector.
  ASSERT_GE(g_listLines.size(), 2u);
  EXPECT_EQ(g_listLines.back(), " 5-Nov-2013  14:30:00") << "the oldest last";
  // The year stands at characters 7 to 10 of the line, after the two of the day, the month and the
  // dashes.
  EXPECT_GT(g_listLines[0].substr(7, 4), "2013") << g_listLines[0] << ": the engine's backup, made today, first";
  EXPECT_EQ(BoxTexts(ui), std::vector<std::string>{"Simulator successfully restored to V3"});
  Engine engine;
  SimOpenRecord after{};
  ASSERT_EQ(engine.Open(0x001, &after), 0);
  EXPECT_EQ(after.firmwareVersion, 39);
  EXPECT_EQ(after.imagerVersion[0], before.imagerVersion[0]) << "the head of type 3 was not programmed";
}

TEST_F(Restore, AUnitThatWasNotUpgradedIsLeftAsItIs) {
  BackUpAndUpgrade();
  // BackUpAndUpgrade set 39 here; the other boot loader version alone makes the tool refuse the
  // unit, although its backup is listed.
  ASSERT_EQ(Control("set bootloader 40"), "ok");
  const std::vector<uint8_t> before = ReadFileBytes(g_store);
  RunTool(&vk::tools::win::RestoreV3Main, "VKRestoreV3.exe", Plan{});
  EXPECT_EQ(BoxTexts(ui), std::vector<std::string>{
                              "The simulator connected is not an upgraded version 3 device and so cannot be restored"});
  EXPECT_EQ(ui.boxes()[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(ReadFileBytes(g_store), before) << "nothing written";
}

// ---- VKRepairCalibration ----

TEST_F(Tools, RepairOfAVersion4UnitTurnsTheMarkedOffsetsAndWritesTheCalibration) {
  ASSERT_EQ(Control("calibration seed"), "ok");
  {
    Engine engine;
    ASSERT_EQ(engine.Open(0x001), 0);
    // Type 1 marks the first servo. The repair must set its type to 0 and turn its offset from 120
    // to -120, leaving the three unmarked offsets as they are.
    const uint8_t types[4] = {1, 0, 0, 0};
    const int16_t offsets[4] = {120, -40, 15, 7};
    ASSERT_EQ(engine.Call<uint16_t(WINAPI*)(const uint8_t*)>("VKSimWriteServoTypes")(types), 0);
    ASSERT_EQ(engine.Call<uint16_t(WINAPI*)(const int16_t*)>("VKSimWriteServoOffsets")(offsets), 0);
  }
  ui.Answer(IDYES);
  Plan plan;
  plan.introductionShot = g_here + "introduction_VKRepairCalibration.png";
  RunTool(&vk::tools::win::RepairCalibrationMain, "VKRepairCalibration.exe", plan);
  const std::vector<std::string> texts = BoxTexts(ui);
  ASSERT_EQ(texts.size(), 2u);
  // Compares the first 40 characters, enough to know the question without fixing its full wording.
  EXPECT_EQ(texts[0].substr(0, 40), "One or more of the simulator's servos is");
  EXPECT_EQ(texts[1], "Simulator servo calibration data repaired successfully");

  Engine engine;
  ASSERT_EQ(engine.Open(0x001), 0);
  // Filled with 9 so that a read that stored nothing can't pass for the expected zeros.
  uint8_t types[4] = {9, 9, 9, 9};
  int16_t offsets[4] = {};
  ASSERT_EQ(engine.Call<uint16_t(WINAPI*)(uint8_t*)>("VKSimReadServoTypes")(types), 0);
  ASSERT_EQ(engine.Call<uint16_t(WINAPI*)(int16_t*)>("VKSimReadServoOffsets")(offsets), 0);
  EXPECT_EQ(std::vector<int>(types, types + 4), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(std::vector<int>(offsets, offsets + 4), (std::vector<int>{-120, -40, 15, 7}));
}

TEST_F(Tools, RepairOfAVersion3UnitOnlySaysItNeedsNone) {
  // Firmware 39 makes the unit a version 3 one; a single box means that no question was asked.
  ASSERT_EQ(Control("set firmware 39"), "ok");
  RunTool(&vk::tools::win::RepairCalibrationMain, "VKRepairCalibration.exe", Plan{});
  EXPECT_EQ(BoxTexts(ui), std::vector<std::string>{"Version 3 Velkora simulators are not affected by servo calibration "
                                                   "data corruption and so do not need to be repaired."});
  EXPECT_EQ(ui.boxes()[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
}

// ---- which library ----

TEST_F(Tools, WithoutVKGraphTheToolSaysSo) {
  ASSERT_TRUE(DeleteFileA((g_here + "VKGraph.dll").c_str()));
  RunTool(&vk::tools::win::SaveMemoryMain, "VKSave.exe", Plan{});
  EXPECT_EQ(BoxTexts(ui), std::vector<std::string>{"Failed to load VKGraph.DLL"});
  EXPECT_EQ(g_introduction, nullptr);
}

TEST_F(Tools, TheLibraryBesideTheProgramIsJudgedPrivateFirst) {
  struct Case {
    const char* standIn;  // copied as VKGraph.Priv.dll
    ToolMain main;
    const char* program;
    std::vector<std::string> boxes;
    bool introduction;
  };
  // "no211" lacks a function that kSave binds, which gives the missing-function text. "old" is
  // refused by the save and restore tools for its version but accepted by the repair tool, which
  // gets as far as the open and reports error 46 in the function wording.
  const Case cases[] = {
      {"no211",
       &vk::tools::win::SaveMemoryMain,
       "VKSave.exe",
       {"Can't find required functions in VKGraph.DLL\n\nVKSave requires VKGraph version 4.040 or later"},
       false},
      {"old",
       &vk::tools::win::SaveMemoryMain,
       "VKSave.exe",
       {"VKSave requires VKGraph.DLL version 4.040 or later"},
       false},
      {"old",
       &vk::tools::win::RepairCalibrationMain,
       "VKRepairCalibration.exe",
       {"The following error occurred:\n\nCan't find simulator device\n\n(VKGraph function VKSimOpen, error 46)"},
       true},
      {"old",
       &vk::tools::win::RestoreV3Main,
       "VKRestoreV3.exe",
       {"VKRestoreV3 requires VKGraph.DLL version 4.041 or later"},
       false},
  };
  // A backup to offer, so that the restore tool goes as far as the engine.
  const std::string listed = g_here + "ImagerVV5301.hex";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kBackupsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "20131105143000123", 0, REG_SZ, reinterpret_cast<const BYTE*>(listed.c_str()),
                 static_cast<DWORD>(listed.size() + 1));
  RegCloseKey(key);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " with " + c.standIn);
    ui.Clear();
    // The real VKGraph.dll stays beside it, so the expected boxes also prove that the private one
    // is taken first.
    ASSERT_TRUE(CopyBeside(g_here + "standins\\VKGraphStandIn_" + c.standIn + ".dll", "VKGraph.Priv.dll"));
    RunTool(c.main, c.program, Plan{});
    EXPECT_EQ(BoxTexts(ui), c.boxes);
    EXPECT_EQ(g_introduction != nullptr, c.introduction);
    // Windows refuses to delete a library that is still loaded.
    ASSERT_TRUE(DeleteFileA((g_here + "VKGraph.Priv.dll").c_str())) << "the tool let the library go";
  }
  ForgetBackupsOf(listed);
}

TEST_F(Tools, ALibraryInTheCurrentFolderIsNotTakenForTheEngine) {
  const std::string elsewhere = g_temp + "vk_tools_elsewhere\\";
  CreateDirectoryA(elsewhere.c_str(), nullptr);
  for (const char* name : {"VKGraph.Priv.dll", "VKGraph.dll"})
    ASSERT_TRUE(CopyFileA((g_here + "standins\\VKGraphStandIn_old.dll").c_str(), (elsewhere + name).c_str(), FALSE));
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryA(elsewhere.c_str()));
  Plan plan;
  // Cancel is enough, since the library has been loaded and judged by the time the introduction
  // shows.
  plan.introduction = IDCANCEL;
  RunTool(&vk::tools::win::SaveMemoryMain, "VKSave.exe", plan);
  // Set back before the clean-up, as a process's current folder can't be removed.
  SetCurrentDirectoryA(previous);
  EXPECT_TRUE(ui.boxes().empty()) << "the engine beside the program, of a version VKSave takes";
  EXPECT_NE(g_introduction, nullptr);
  for (const char* name : {"VKGraph.Priv.dll", "VKGraph.dll"}) DeleteFileA((elsewhere + name).c_str());
  RemoveDirectoryA(elsewhere.c_str());
}

}  // namespace
