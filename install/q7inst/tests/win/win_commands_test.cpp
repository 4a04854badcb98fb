// Install commands over the real file system, INF registration and the shell under Wine.
#include "win_commands.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/testing/ui_recorder.h"
#include "win_profile.h"

namespace q7 {
namespace {

// Runs install commands from a small medium built in the temporary folder and checks their effects
// on disk, in started programs and in message boxes. The fixture writes a configuration with three
// commands: one that succeeds, one whose registration fails and one whose program is missing. Each
// fixture test reads one command by name through CInstallConfig and hands it to RunInstallCommand
// with an environment of configuration, files, host and work file. The results are the return
// code, the program in CommandRun and the files copied to the work folder. The last test needs no
// medium and tries WaitDispatching alone.
class CommandsQuietHost : public IConfigHost {
 public:
  void ShowMessage(const std::string&, const std::string&, bool) override {}
  std::vector<std::string> InstalledLanguageGroups() override { return {"1"}; }
  std::string UserLanguage() override { return "ENU"; }
};

// Callers append names without a separator, so the result has to end in a backslash.
std::string Temp() {
  CWinInstallFiles files;
  return files.TemporaryFolder();
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream(Wide(path).c_str(), std::ios::binary) << text;
}

std::string Read(const std::string& path) {
  std::ifstream in(Wide(path).c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes the bytes as raw UTF-16 units, two per character on Windows: 10 bytes give 5 characters,
// and an odd last byte is dropped.
std::wstring ReadWide(const std::string& path) {
  const std::string bytes = Read(path);
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

// True for folders as well as files, since both have attributes.
bool Exists(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// Keeps the path up to and including the last backslash, so the helper program must lie beside the
// test program.
std::string Program() {
  wchar_t own[MAX_PATH];
  GetModuleFileNameW(nullptr, own, MAX_PATH);
  std::string path = Utf8(own);
  return path.substr(0, path.find_last_of('\\') + 1) + "q7inst_command_program.exe";
}

// A [Version] section alone is enough for the registration the tests expect to succeed; it names
// no files to copy.
const char kInf[] =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Ports\r\n"
    "ClassGuid={4D36E978-E325-11CE-BFC1-08002BE10318}\r\nProvider=Velkora\r\nDriverVer=01/02/2026,1.2.3.4\r\n";

// A medium in the temporary folder: its install configuration and a drivers folder.
class WinCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    medium = Temp() + "q7medium.test";
    files.CreateFolder(medium);
    files.CreateFolder(medium + "\\Drivers");
    files.CreateFolder(medium + "\\Drivers\\x64");
    // Exists only to show that the copy skips it.
    files.CreateFolder(medium + "\\Drivers\\.svn");
    Write(medium + "\\Drivers\\velkoratest.inf", kInf);
    Write(medium + "\\Drivers\\x64\\drv64.sys", "sys64");
    Write(medium + "\\Drivers\\.svn\\entries", "svn");
    CopyFileW(Wide(Program()).c_str(), Wide(medium + "\\command.exe").c_str(), FALSE);
    // Must name the folder the command copies into: q7inst. followed by the package name given to
    // CInstallConfig.
    work = Temp() + "q7inst.velkoratest";
    // Drv copies the medium's Drivers folder to usb in the work folder and registers the INF found
    // there. Bad names an INF that the medium lacks. The output path is quoted because the
    // temporary folder may contain blanks.
    Write(medium + "\\velkoratest.ins",
          "[Install]\r\nDrv=Drivers (dir=usb, setupinf=velkoratest.inf)\r\nBad=Drivers (setupinf=none.inf)\r\n"
          "[Command.drivers]\r\nInvoke=command.exe\r\nCmdLine=\"" +
              Temp() +
              "q7command.out\" two\r\nPreinstall=Drv\r\nPostExec=Wait\r\n"
              "[Command.bad]\r\nInvoke=command.exe\r\nPreinstall=Bad\r\n[Command.missing]\r\nInvoke=missing-program."
              "exe\r\n");
    // An output file left by an earlier run would otherwise pass for this run's.
    DeleteFileW(Wide(Temp() + "q7command.out").c_str());
  }
  void TearDown() override {
    DeleteFolderFiles(files, medium);
    DeleteFolderFiles(files, work);
    // Subfolders come before their parents, because only empty folders can be removed; the empty
    // string last stands for the medium itself.
    for (const char* folder : {"\\Drivers\\x64", "\\Drivers\\.svn", "\\Drivers", ""})
      RemoveDirectoryW(Wide(medium + folder).c_str());
    for (const char* folder : {"\\usb\\x64", "\\usb", ""}) RemoveDirectoryW(Wide(work + folder).c_str());
  }

  CWinInstallFiles files;
  CWinCommandHost host;
  std::string medium, work;
};

// Reports no window and ignores every request. A pending auxiliary command handed to it is
// destroyed, not run.
class NoDialog : public IInstallDialog {
 public:
  bool HasWindow() override { return false; }
  void Hide() override {}
  void Show() override {}
  void StartCloseTimer() override {}
  void Navigate(const std::string&) override {}
  void SetResetInstallFlags(bool) override {}
  bool HasPendingAuxCommand() override { return false; }
  void StartAuxTimer() override {}
  void SetPendingAuxCommand(std::unique_ptr<InstallCommand>) override {}
};

TEST_F(WinCommands, PreInstallCopiesRegistersStartsAndWaits) {
  CWinProfile profile(medium + "\\velkoratest.ins");
  CommandsQuietHost configHost;
  CInstallConfig config("velkoratest", medium, profile, configHost);
  CWinWorkFile workFile(Temp() + "q7command-work.ini");
  CommandEnvironment env{config, files, host, workFile};
  NoDialog dialog;
  // Taken before the command runs, to show both that the current folder is unchanged afterwards
  // and that the program was started in it.
  const std::string before = files.CurrentFolder();

  auto command = config.ReadCommand("drivers", "");
  ASSERT_NE(command, nullptr);
  CommandRun run;
  EXPECT_EQ(RunInstallCommand(*command, &run, 0, &dialog, env), 0);
  EXPECT_EQ(files.CurrentFolder(), before);
  // dir=usb takes the place of Drivers, while the levels below stay: Drivers\x64\drv64.sys becomes
  // usb\x64\drv64.sys.
  EXPECT_EQ(Read(work + "\\usb\\x64\\drv64.sys"), "sys64");
  EXPECT_TRUE(Exists(work + "\\usb\\velkoratest.inf"));
  EXPECT_FALSE(Exists(work + "\\usb\\.svn")) << "folders starting with a dot stay behind";

  // "Wait": the program has ended when the command returns, and it ran in the current folder.
  ASSERT_NE(run.program, nullptr);
  // GetExitCodeProcess also reports STILL_ACTIVE for a running program, so reading 0 proves that
  // it has ended.
  DWORD code = STILL_ACTIVE;
  EXPECT_TRUE(GetExitCodeProcess(ProcessOf(*run.program), &code));
  EXPECT_EQ(code, 0u);
  const std::wstring out = ReadWide(Temp() + "q7command.out");
  // The program writes its command line, a line feed and then its current folder. Only the end of
  // the first line is checked; everything after the line feed must equal the folder exactly.
  EXPECT_NE(out.find(L"q7command.out\" two\n"), std::wstring::npos) << Utf8(out);
  EXPECT_EQ(out.substr(out.find(L'\n') + 1), Wide(before));
  DeleteFileW(Wide(Temp() + "q7command.out").c_str());
  DeleteFileW(Wide(Temp() + "q7command-work.ini").c_str());
}

TEST_F(WinCommands, AFailedRegistrationStartsNothing) {
  CWinProfile profile(medium + "\\velkoratest.ins");
  CommandsQuietHost configHost;
  CInstallConfig config("velkoratest", medium, profile, configHost);
  CWinWorkFile workFile(Temp() + "q7command-work.ini");
  CommandEnvironment env{config, files, host, workFile};
  NoDialog dialog;
  auto command = config.ReadCommand("bad", "");
  ASSERT_NE(command, nullptr);
  CommandRun run;
  // The registration comes before the start, so its failure gives -1 and leaves run.program null.
  EXPECT_EQ(RunInstallCommand(*command, &run, 0, &dialog, env), -1);
  EXPECT_EQ(run.program, nullptr);
  DeleteFileW(Wide(Temp() + "q7command-work.ini").c_str());
}

TEST_F(WinCommands, AProgramThatCannotStartShowsTheSystemsMessage) {
  CWinProfile profile(medium + "\\velkoratest.ins");
  CommandsQuietHost configHost;
  CInstallConfig config("velkoratest", medium, profile, configHost);
  CWinWorkFile workFile(Temp() + "q7command-work.ini");
  CommandEnvironment env{config, files, host, workFile};
  // Must exist before the command runs, to catch the box it shows.
  vk::testing::UiRecorder ui;
  auto command = config.ReadCommand("missing", "");
  ASSERT_NE(command, nullptr);
  CommandRun run;
  // Unlike a failed registration, a failed start still returns 0; only the null run.program and
  // the box reveal it.
  EXPECT_EQ(RunInstallCommand(*command, &run, 0, nullptr, env), 0);
  EXPECT_EQ(run.program, nullptr);
  // Fatal on failure, because the lines below index the first box.
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].caption, L"");
  EXPECT_EQ(ui.boxes()[0].style, static_cast<UINT>(MB_OK | MB_ICONWARNING));
  // The expected text comes from the host itself, so the test holds in any system language; the
  // next check rules out two empty texts matching.
  EXPECT_EQ(Utf8(ui.boxes()[0].text), host.ErrorText(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(ui.boxes()[0].text.empty());
  DeleteFileW(Wide(Temp() + "q7command-work.ini").c_str());
}

// The wait keeps the window's messages flowing: a message posted before the wait is handled
// during it (the event it sets would otherwise never be set).
LRESULT CALLBACK SetsEvent(HWND window, UINT message, WPARAM w, LPARAM l) {
  // The event's handle travels in the message's LPARAM.
  if (message == WM_APP) SetEvent(reinterpret_cast<HANDLE>(l));
  return DefWindowProcW(window, message, w, l);
}

TEST(WinCommandWait, DispatchesMessagesWhileItWaits) {
  WNDCLASSW type{};
  type.lpfnWndProc = SetsEvent;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = L"Q7WaitTest";
  RegisterClassW(&type);
  // A message-only window is never shown but still receives posted messages.
  HWND window = CreateWindowW(L"Q7WaitTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  // Manual reset keeps the event set after WaitDispatching has seen it; with automatic reset that
  // wait could clear it and the check below would fail.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Posted rather than sent: SendMessageW would run the handler at once and set the event before
  // the wait began.
  PostMessageW(window, WM_APP, 0, reinterpret_cast<LPARAM>(event));
  WaitDispatching(event);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  CloseHandle(event);
  DestroyWindow(window);
}

}  // namespace
}  // namespace q7
