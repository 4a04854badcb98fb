// VK2.exe started as a user would, under Wine: the program runs in the modal seam's process mode
// (VK_UI_LOG), so every box it shows is written to a log and answered with its first button.
// Each start gets its own install folder beside this test (the program, its libraries and the
// shipped content), and the data folder of the prefix (the common application data's
// "Velkora\") is filled with the case's files first.
#include <winsock2.h>
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "copy_tree.h"
#include "data_folder_aside.h"
#include "vk2_driving.h"

namespace {

using vk2drive::BinFolder;
using vk2drive::ChildById;
using vk2drive::DataFolder;
using vk2drive::FreeLoopbackPort;
using vk2drive::LayoutPackage;
using vk2drive::ReadFileBytes;
using vk2drive::WaitFor;

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

enum class Engine { None, Real, RealWithoutUnit, StandIn };

// An install folder: VK2.exe, Textor32.dll, the engine library of the case and the shipped
// content the start-up needs, and nothing else. What an earlier case left there goes; the copies
// of shipped files it left unchanged stay (copying them again costs seconds under qemu-i386).
std::wstring MakeInstall(const std::wstring& name, Engine engine) {
  const std::wstring bin = BinFolder();
  const std::wstring dir = vk2drive::InstallFolder(name);
  std::vector<std::pair<std::wstring, std::wstring>> files;  // (the file, its name in the install)
  for (const wchar_t* f : {L"VK2.exe", L"Textor32.dll", L"velkora.ccc", L"velkora.car", L"vksound.wav",
                           L"caldefaults.txt", L"caldefaultsnew.txt"})
    files.emplace_back(bin + f, f);
  switch (engine) {
    case Engine::None:
      break;
    case Engine::Real:
      files.emplace_back(bin + L"VKGraph.dll", L"VKGraph.dll");
      files.emplace_back(bin + L"simunit\\FTD2xx.DLL", L"FTD2xx.DLL");
      break;
    case Engine::RealWithoutUnit:
      files.emplace_back(bin + L"VKGraph.dll", L"VKGraph.dll");
      break;
    case Engine::StandIn:
      files.emplace_back(bin + L"bindingtest\\standin-full\\VKGraph.dll", L"VKGraph.dll");
      break;
  }
  const std::vector<std::wstring> folders = {L"Messages", L"Layouts4", L"VKManual", L"Images"};
  const std::wstring at = dir.substr(0, dir.size() - 1);
  RemoveEntriesBut(at, [&](const std::wstring& n, bool folder) {
    if (folder) return std::find(folders.begin(), folders.end(), n) != folders.end();
    return std::any_of(files.begin(), files.end(), [&](const auto& f) { return f.second == n; });
  });
  CreateDirectoryW(at.c_str(), nullptr);
  for (const auto& f : files) CopyFileIfChanged(f.first, dir + f.second);
  for (const std::wstring& folder : folders) MirrorTree(bin + folder, dir + folder);
  return dir;
}

const char kUsers[] =
    "User name: Ann\r\nUserID: 1\r\nUser eye height: 1.6500\r\nGun name: Miroku\r\nBarrel length: 0.7600\r\n\r\n"
    "User name: Bob\r\nUserID: 2\r\nUser eye height: 1.8000\r\nGun name: Beretta\r\nBarrel length: 0.8100\r\n";
const char kUserWithoutGun[] = "User name: Cyd\r\nUserID: 3\r\nUser eye height: 1.7000\r\n";

// The data folder as the case wants it: emptied, then the files given (name, bytes).
void PrepareData(const std::vector<std::pair<std::wstring, std::string>>& files) {
  const std::wstring data = DataFolder();
  RemoveTree(data.substr(0, data.size() - 1));
  CreateDirectoryW(data.c_str(), nullptr);
  for (const auto& f : files) WriteFileBytes(data + f.first, f.second);
}

struct Vk2Run {
  DWORD exitCode = 0xFFFFFFFF;
  bool windowShown = false;
  std::string log;
  DWORD started = 0;         // tick count at the process's start
  DWORD millisToWindow = 0;  // from the start until the window was seen (to within 50 ms)
};

// Starts VK2 with the arguments; when the main window appears (found by its property), close
// asks it to close (WM_CLOSE) after looking at it; waits for the end.
Vk2Run StartVk2(const std::wstring& install, const std::wstring& arguments,
                const std::function<void(HWND)>& whileOpen = nullptr, const std::wstring& versionAnswer = L"") {
  Vk2Run run;
  const std::wstring log = install + L"ui.log";
  DeleteFileW(log.c_str());
  vk2drive::ClearFrameGuardMark();
  SetEnvironmentVariableW(L"VK_UI_LOG", log.c_str());
  SetEnvironmentVariableW(L"VK_STANDIN_VERSION", versionAnswer.empty() ? nullptr : versionAnswer.c_str());
  std::wstring line = L"\"" + install + L"VK2.exe\" " + arguments;
  // Other tests share the display: the program's window is shown without taking the activation
  // (and the settings of every case with a window place it beyond the screen's right edge).
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNOACTIVATE;
  PROCESS_INFORMATION pi{};
  const BOOL started =
      CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, install.c_str(), &si, &pi);
  SetEnvironmentVariableW(L"VK_UI_LOG", nullptr);
  SetEnvironmentVariableW(L"VK_STANDIN_VERSION", nullptr);
  SetEnvironmentVariableW(L"VK2_TEST_SERVER", nullptr);
  SetEnvironmentVariableW(L"SIMUNIT_CONTROL_PORT", nullptr);
  EXPECT_TRUE(started);
  if (!started) return run;
  run.started = GetTickCount();
  // Waits for the end, pumping this thread's messages (a second instance may send to a window
  // of this test), and looks for the window meanwhile.
  const DWORD deadline = GetTickCount() + 120000;
  for (;;) {
    DWORD wait = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 50, QS_ALLINPUT);
    if (wait == WAIT_OBJECT_0) break;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (!run.windowShown) {
      struct Find {
        DWORD process;
        HWND found;
      } find{pi.dwProcessId, nullptr};
      EnumWindows(
          [](HWND w, LPARAM p) WINAPI -> BOOL {
            auto* f = reinterpret_cast<Find*>(p);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == f->process && GetPropW(w, L"ZEB.VK2.MainWindow") && IsWindowVisible(w)) {
              f->found = w;
              return FALSE;
            }
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&find));
      if (find.found) {
        run.windowShown = true;
        run.millisToWindow = GetTickCount() - run.started;
        if (whileOpen) whileOpen(find.found);
        PostMessageW(find.found, WM_CLOSE, 0, 0);
      }
    }
    if (GetTickCount() > deadline) {
      ADD_FAILURE() << "VK2 did not end";
      TerminateProcess(pi.hProcess, 99);
      WaitForSingleObject(pi.hProcess, 10000);
      break;
    }
  }
  GetExitCodeProcess(pi.hProcess, &run.exitCode);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  run.log = ReadFileBytes(log);
  return run;
}

std::wstring ReadClassesRootDefault(const std::wstring& key) {
  wchar_t value[1024] = L"";
  LONG size = sizeof value;
  if (RegQueryValueW(HKEY_CLASSES_ROOT, key.c_str(), value, &size) != ERROR_SUCCESS) return L"";
  return value;
}

const std::string kBaseIni =
    "ShooterToWall=3.5\r\nWindowLeft=3000\r\nWindowTop=0\r\nWindowWidth=900\r\nWindowHeight=700\r\n"
    "ProjectionSetup=1\r\n";  // the projector's first-time page is not the cases' matter

TEST(Vk2Startup, AssociationsAreWrittenQuotedAndTheProgramEnds) {
  const std::wstring install = MakeInstall(L"assoc", Engine::None);
  PrepareData({});
  RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Velkora.Exercise");
  Vk2Run run = StartVk2(install, L"/associations");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_FALSE(run.windowShown);
  EXPECT_EQ(run.log, "");
  const std::wstring program = L"\"" + install + L"VK2.exe\"";
  EXPECT_EQ(ReadClassesRootDefault(L"Velkora.Exercise\\shell\\open\\command"), program + L" /Exercise \"%1\"");
  EXPECT_EQ(ReadClassesRootDefault(L"Velkora.World\\shell\\open\\command"), program + L" /World \"%1\"");
  EXPECT_EQ(ReadClassesRootDefault(L"Applications\\VK2.exe\\shell\\open\\command"), program);
  EXPECT_EQ(ReadClassesRootDefault(L".vkx"), L"Velkora.Exercise");
  EXPECT_EQ(ReadClassesRootDefault(L".wrc"), L"Velkora.World");
  EXPECT_EQ(ReadClassesRootDefault(L"Velkora.World"), L"Velkora World Resources");
  // Nothing else of the start-up ran: no data folder was made.
  EXPECT_FALSE(Exists(DataFolder() + L"velkora.ini"));
}

struct EarlyEnd {
  const char* name;
  Engine engine;
  const wchar_t* version;  // the stand-in's VKVersion answer
  std::function<void()> prepare;
  const char* expected;  // in the log's one box
};

TEST(Vk2Startup, EarlyEndsShowTheirMessageAndEndWithZero) {
  const std::wstring data = DataFolder();
  const std::vector<EarlyEnd> cases = {
      {"no engine library", Engine::None, L"",
       [] {
         PrepareData({{L"velkora.usf", kUsers}});
       },
       "VKGraph.dll) could not be loaded"},
      {"engine 0x40040", Engine::StandIn, L"40040",
       [] {
         PrepareData({{L"velkora.usf", kUsers}});
       },
       "needs version 4.0.65.0 or later"},
      {"engine 0x90000", Engine::StandIn, L"90000",
       [] {
         PrepareData({{L"velkora.usf", kUsers}});
       },
       "needs version 4.0.65.0 or later"},
      {"data folder a file", Engine::StandIn, L"",
       [data] {
         RemoveTree(data.substr(0, data.size() - 1));
         WriteFileBytes(data.substr(0, data.size() - 1), "not a folder");
       },
       "cannot use a folder or file it needs"},
      {"equipment unreadable", Engine::StandIn, L"",
       [data] {
         PrepareData({{L"velkora.usf", kUsers}});
         CreateDirectoryW((data + L"velkora.ccc").c_str(), nullptr);
       },
       "velkora.ccc) could not be read"},
      {"empty users file", Engine::StandIn, L"",
       [] {
         PrepareData({{L"velkora.usf", ""}, {L"velkora.usr", kUsers}});
       },
       "no shooters in the users file"},
  };
  for (const EarlyEnd& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring install = MakeInstall(L"early", c.engine);
    c.prepare();
    Vk2Run run = StartVk2(install, L"", nullptr, c.version);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_FALSE(run.windowShown);
    EXPECT_EQ(run.log.rfind("box\tVelkora start-up\t", 0), 0u) << run.log;
    EXPECT_NE(run.log.find(c.expected), std::string::npos) << run.log;
    EXPECT_EQ(std::count(run.log.begin(), run.log.end(), '\n'), 1) << run.log;
  }
  RemoveTree(data.substr(0, data.size() - 1));
}

// A pending reprogramming ("Reprogram" in the settings) opens the calibration sheet before the
// main window; closed without a change (the seam's Cancel) the program ends with 0 and no window,
// the settings written again as the sheet leaves them. Without it the window opens as always.
TEST(Vk2Startup, APendingReprogrammingOpensTheCalibrationSheetFirst) {
  const std::wstring install = MakeInstall(L"reprogram", Engine::StandIn);
  const std::wstring settings = DataFolder() + L"velkora.ini";
  PrepareData({{L"velkora.usf", kUsers}, {L"velkora.ini", kBaseIni + "Reprogram=AUTO\r\nCalibrationAction=1026\r\n"}});
  Vk2Run run = StartVk2(install, L"");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_FALSE(run.windowShown);
  EXPECT_EQ(run.log, "sheet\tSimulator calibration\t\t0\r\n");
  const std::string written = ReadFileBytes(settings);
  EXPECT_NE(written.find("Reprogram=AUTO"), std::string::npos) << written;
  EXPECT_NE(written.find("CalibrationAction=1026"), std::string::npos) << written;
  EXPECT_NE(written.find("TrapDelay="), std::string::npos) << written;  // every setting: the file written anew

  PrepareData({{L"velkora.usf", kUsers}, {L"velkora.ini", kBaseIni}});
  run = StartVk2(install, L"");
  EXPECT_TRUE(run.windowShown);
  EXPECT_EQ(run.log.find("sheet\t"), std::string::npos) << run.log;
  RemoveTree(DataFolder().substr(0, DataFolder().size() - 1));
}

TEST(Vk2Startup, LanguageOptionWithoutItsFileAndTheStoredUserLanguage) {
  const std::wstring install = MakeInstall(L"lang", Engine::None);
  // A second language whose engine message differs from the English one.
  std::string french = ReadFileBytes(install + L"Messages\\vkeng.cmf");
  const std::string english501 = "501=The Velkora engine library (VKGraph.dll) could not be loaded.";
  const size_t at = french.find(english501);
  ASSERT_NE(at, std::string::npos);
  french.replace(at, english501.size(), "501=La bibliotheque VKGraph.dll est introuvable.");
  WriteFileBytes(install + L"Messages\\vkfra.cmf", french);

  struct Case {
    const wchar_t* arguments;
    std::string ini;
    const char* expected;
  } cases[] = {
      {L"/lang deu", kBaseIni, "could not be loaded"},
      {L"/lang:deu", kBaseIni, "could not be loaded"},
      {L"/lang=deu", kBaseIni, "could not be loaded"},
      {L"/lang fra", kBaseIni, "est introuvable"},
      {L"/lang=eng", kBaseIni + "UserLanguage=fra\r\n", "est introuvable"},
      {L"/lang fra", kBaseIni + "UserLanguage=eng\r\n", "could not be loaded"},
      // Settings that were not read (no ShooterToWall) leave the option's language.
      {L"/lang eng", "UserLanguage=fra\r\n", "could not be loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.arguments, c.arguments + wcslen(c.arguments)) << " " << c.ini);
    PrepareData({{L"velkora.ini", c.ini}, {L"velkora.usf", kUsers}});
    Vk2Run run = StartVk2(install, c.arguments);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_NE(run.log.find(c.expected), std::string::npos) << run.log;
  }
}

// A window of this test that carries the main window's property: VK2 takes it for a running
// instance and hands it its command line.
struct FakeInstance {
  static std::vector<std::pair<ULONG_PTR, std::wstring>>& Received() {
    static std::vector<std::pair<ULONG_PTR, std::wstring>> received;
    return received;
  }
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_COPYDATA) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      std::wstring text(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
      Received().emplace_back(data->dwData, text);
      return TRUE;
    }
    return DefWindowProcW(w, m, wp, lp);
  }
};

TEST(Vk2Startup, SecondStartHandsItsCommandLineToTheRunningInstance) {
  const std::wstring install = MakeInstall(L"second", Engine::StandIn);
  PrepareData({{L"velkora.ini", kBaseIni}, {L"velkora.usf", kUsers}});
  WNDCLASSW wc{};
  wc.lpfnWndProc = FakeInstance::Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"SomethingElse";
  RegisterClassW(&wc);
  HWND first =
      CreateWindowW(L"SomethingElse", L"Not VK2", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(first, nullptr);
  SetPropW(first, L"ZEB.VK2.MainWindow", reinterpret_cast<HANDLE>(1));
  FakeInstance::Received().clear();

  Vk2Run run = StartVk2(install, L"/World \"C:\\a b\\x.wrc\"");
  DestroyWindow(first);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_FALSE(run.windowShown);
  EXPECT_EQ(run.log, "");
  ASSERT_EQ(FakeInstance::Received().size(), 1u);
  EXPECT_EQ(FakeInstance::Received()[0].first, 1u);
  const std::wstring expected = L"\"" + install + L"VK2.exe\" /World \"C:\\a b\\x.wrc\"";
  // The whole command line with its terminating zero.
  EXPECT_EQ(FakeInstance::Received()[0].second, expected + L'\0');
}

// While the projector is neither set up nor declined, the window once shown runs the projector's
// first-time page (cancelled here, so the next start shows it again).
TEST(Vk2Startup, TheProjectorsFirstTimePageFollowsTheWindowUntilItIsSetUp) {
  const std::wstring install = MakeInstall(L"projector", Engine::StandIn);
  std::string baseIni = kBaseIni;
  baseIni.erase(baseIni.find("ProjectionSetup=1\r\n"));
  PrepareData({{L"velkora.ini", baseIni + "SuppressWarnings=1\r\n"}, {L"velkora.usf", kUsers}});
  const std::string page = "dialog\tProjector\t\t332\r\n";
  bool shown = false;
  Vk2Run run = StartVk2(install, L"", [&](HWND) {
    shown = WaitFor([&] { return ReadFileBytes(install + L"ui.log").find(page) != std::string::npos; }, 60000, 50);
  });
  EXPECT_TRUE(run.windowShown) << run.log;
  EXPECT_TRUE(shown) << run.log;
  EXPECT_EQ(run.log.find("ProjectionSetup"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(DataFolder() + L"velkora.ini").find("ProjectionSetup=1"), std::string::npos);
}

TEST(Vk2Startup, EngineVersionsAtTheRangesEdgesOpenTheWindow) {
  for (const wchar_t* version : {L"40041", L"8FFFF"}) {
    SCOPED_TRACE(testing::Message() << std::string(version, version + 5));
    const std::wstring install = MakeInstall(L"edges", Engine::StandIn);
    PrepareData({{L"velkora.ini", kBaseIni + "SuppressWarnings=1\r\n"}, {L"velkora.usf", kUsers}});
    Vk2Run run = StartVk2(install, L"", nullptr, version);
    EXPECT_TRUE(run.windowShown) << run.log;
    EXPECT_EQ(run.exitCode, 1u);
  }
}

TEST(Vk2Startup, ClosingTheWindowWritesTheShooterGunAndTarget) {
  const std::wstring install = MakeInstall(L"close", Engine::StandIn);
  PrepareData({{L"velkora.ini", kBaseIni + "InitialUserName=bob\r\nInitialGunName=BERETTA\r\nTarget=2\r\n"},
               {L"velkora.usf", kUsers}});
  // The users file existed, so the access file made at start has access control on: the user
  // management asks the shooter's password first (the logged box mode cancels the dialog).
  Vk2Run run = StartVk2(install, L"", [](HWND frame) { SendMessageW(frame, WM_COMMAND, MAKEWPARAM(32782, 0), 0); });
  EXPECT_TRUE(run.windowShown) << run.log;
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_NE(run.log.find("dialog\tPassword\t\t350\r\n"), std::string::npos) << run.log;
  const std::string ini = ReadFileBytes(DataFolder() + L"velkora.ini");
  EXPECT_NE(ini.find("InitialUserName=Bob"), std::string::npos) << ini;
  EXPECT_NE(ini.find("InitialGunName=Beretta"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Target=2"), std::string::npos) << ini;
}

TEST(Vk2Startup, WithoutAUserWithAGunTheProgramClosesWritingNothing) {
  const std::wstring install = MakeInstall(L"nogun", Engine::StandIn);
  PrepareData({{L"velkora.ini", kBaseIni}, {L"velkora.usf", kUserWithoutGun}});
  Vk2Run run = StartVk2(install, L"");
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_EQ(ReadFileBytes(DataFolder() + L"velkora.ini"), kBaseIni);
}

TEST(Vk2Startup, MissingStartLayoutWithTheChooserCancelledClosesWritingNothing) {
  const std::wstring install = MakeInstall(L"nolayout", Engine::StandIn);
  // The start layout is a must-exist install file: it is there for the start-up but cannot be read.
  WriteFileBytes(install + L"Layouts4\\trap-starter.wdf", "");
  PrepareData({{L"velkora.ini", kBaseIni}, {L"velkora.usf", kUsers}});
  Vk2Run run = StartVk2(install, L"");
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_EQ(ReadFileBytes(DataFolder() + L"velkora.ini"), kBaseIni);
}

// One request to a loopback port: the reply up to and including the text that ends it, or what
// came before the peer closed or 20 s passed.
std::string Ask(unsigned short port, const std::string& request, const std::string& end) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  DWORD timeout = 20000;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  std::string reply;
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      send(s, request.data(), static_cast<int>(request.size()), 0) == static_cast<int>(request.size())) {
    char block[512];
    while (reply.find(end) == std::string::npos) {
      const int n = recv(s, block, sizeof block, 0);
      if (n <= 0) break;
      reply.append(block, static_cast<size_t>(n));
    }
  }
  closesocket(s);
  return reply;
}

// The real engine library with the emulated unit's driver library beside it: the window opens
// with the unit open, no box is shown, the test server tells the start layout, shooter and gun,
// and the unit's control port answers inside the running program.
TEST(Vk2Startup, TheWindowOpensOnTheEmulatedUnit) {
  WSADATA wsa;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
  const std::wstring install = MakeInstall(L"unit", Engine::Real);
  // Laser starting position 1, as the layout change marks the shipped layouts: loading the start
  // layout keeps the mark (with another position it would discard the layout's room values).
  PrepareData({{L"velkora.ini", kBaseIni + "SuppressWarnings=1\r\nSoftwareRendering=0\r\nLaserStartingPosition=1\r\n"},
               {L"velkora.usf", kUsers}});
  const unsigned short server = FreeLoopbackPort(), control = FreeLoopbackPort();
  ASSERT_NE(server, 0);
  ASSERT_NE(control, 0);
  SetEnvironmentVariableW(L"VK2_TEST_SERVER", std::to_wstring(server).c_str());
  SetEnvironmentVariableW(L"SIMUNIT_CONTROL_PORT", std::to_wstring(control).c_str());
  std::string status, state;
  DWORD millisToStatus = 0;
  const DWORD before = GetTickCount();
  Vk2Run run = StartVk2(install, L"", [&](HWND) {
    status = Ask(server, "status\r\n", "_\n-\n");
    // The frame answers through a message posted after the one of the step after the first
    // display, so by now that step has run.
    millisToStatus = GetTickCount() - before;
    state = Ask(control, "state\n", "\n.\n");
  });
  // A figure to read in the log, not a limit: the machine may be loaded or emulated.
  std::printf("start to window %lu ms, to the first reply after the step after the display %lu ms\n",
              static_cast<unsigned long>(run.millisToWindow), static_cast<unsigned long>(millisToStatus));
  EXPECT_TRUE(run.windowShown);
  EXPECT_EQ(run.log, "");  // no box: the unit was found and usable
  // The card lists the start layout's round of five targets, none shot yet.
  EXPECT_EQ(status, "L:Trap starter\n-\nU:Ann\nG:Miroku\nS:_ _ _ _ _\n-\n");
  EXPECT_EQ(state.rfind("ok motion=", 0), 0u) << state;
  EXPECT_NE(state.find("\n.\n"), std::string::npos) << state;
  EXPECT_EQ(run.exitCode, 1u);
  // Closing wrote the shooter, his gun and the target.
  const std::string ini = ReadFileBytes(DataFolder() + L"velkora.ini");
  EXPECT_NE(ini.find("InitialUserName=Ann"), std::string::npos) << ini;
  EXPECT_NE(ini.find("InitialGunName=Miroku"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Target="), std::string::npos) << ini;
  // Closing ended the program's listeners with it.
  EXPECT_EQ(Ask(server, "status\r\n", "\n"), "");
  EXPECT_EQ(Ask(control, "state\n", "\n"), "");
  WSACleanup();
}

// A unit that marks its memory invalid asks for the required firmware run at start-up: the
// firmware dialog (template 239) shows in mode 1, Start reads the unit's calibration, and the
// program goes on to its window; the unit's request answered, no second dialog comes.
TEST(Vk2Startup, AUnitAskingForTheRequiredUpgradeGetsTheDialogAndTheProgramGoesOn) {
  const std::wstring install = MakeInstall(L"upgrade", Engine::Real);
  // Laser starting position 1, as the layout change marks the shipped layouts: loading the start
  // layout keeps the mark (with another position it would discard the layout's room values).
  PrepareData({{L"velkora.ini", kBaseIni + "SuppressWarnings=1\r\nSoftwareRendering=0\r\nLaserStartingPosition=1\r\n"},
               {L"velkora.usf", kUsers}});
  const std::wstring answers = install + L"answers.txt";
  WriteFileBytes(answers, "239\t1\n");
  SetEnvironmentVariableW(L"VK_UI_ANSWERS", answers.c_str());
  SetEnvironmentVariableW(L"SIMUNIT_COMMANDS", L"calibration seed;set status-bits 8");
  Vk2Run run = StartVk2(install, L"");
  SetEnvironmentVariableW(L"VK_UI_ANSWERS", nullptr);
  SetEnvironmentVariableW(L"SIMUNIT_COMMANDS", nullptr);
  EXPECT_TRUE(run.windowShown);
  EXPECT_EQ(run.log.rfind("dialog\tSimulator firmware\t", 0), 0u) << run.log;
  EXPECT_NE(run.log.find("\t239"), std::string::npos) << run.log;
  EXPECT_EQ(std::count(run.log.begin(), run.log.end(), '\n'), 1) << run.log;
  EXPECT_EQ(run.exitCode, 1u);
}

std::wstring WindowText(HWND w) {
  wchar_t text[256] = L"";
  if (w) GetWindowTextW(w, text, 256);
  return text;
}

// Waits (pumping) until the window's text is the one wanted or 20 s have passed; the text.
std::wstring WaitForText(HWND w, const std::wstring& wanted) {
  const DWORD deadline = GetTickCount() + 60000;
  std::wstring text = WindowText(w);
  while (text != wanted && GetTickCount() < deadline) {
    Sleep(50);
    text = WindowText(w);
  }
  return text;
}

// Whether the emulated unit waits for the shooter's call (its motion word's acoustic-arming bit),
// polled until it is as wanted or a minute has passed; the last state read.
bool WaitForUnitArmed(unsigned short control, bool wanted) {
  constexpr unsigned kAcousticArmed = 0x40;
  const DWORD deadline = GetTickCount() + 60000;
  for (;;) {
    const std::string state = Ask(control, "state\n", "\n");
    const size_t at = state.find("motion=");
    const bool armed =
        at != std::string::npos && (std::strtoul(state.c_str() + at + 7, nullptr, 16) & kAcousticArmed) != 0;
    if (armed == wanted || GetTickCount() > deadline) return armed;
    Sleep(50);
  }
}

// On the emulated unit, driven by the test server: "command 32776" starts shooting the layout (the
// score card lists its five targets, the start button shows "Stop"); a second one stops it (the
// button shows "Start" again), and with nothing scored no box or notice comes up.
TEST(Vk2Startup, ShootLayoutStartsAndASecondCommandFinishesTheSession) {
  WSADATA wsa;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
  const std::wstring install = MakeInstall(L"session", Engine::Real);
  PrepareData({{L"velkora.ini", kBaseIni + "SuppressWarnings=1\r\nSoftwareRendering=0\r\nViewState=3\r\n"
                                           "SideBarState=4\r\n"},
               {L"velkora.usf", kUsers}});
  const unsigned short server = FreeLoopbackPort(), control = FreeLoopbackPort();
  ASSERT_NE(server, 0);
  SetEnvironmentVariableW(L"VK2_TEST_SERVER", std::to_wstring(server).c_str());
  SetEnvironmentVariableW(L"SIMUNIT_CONTROL_PORT", std::to_wstring(control).c_str());
  std::wstring idle, running, stopped;
  bool armed = false, disarmed = false;
  int cardEntries = -1;
  std::string first, second;
  Vk2Run run = StartVk2(install, L"", [&](HWND frame) {
    HWND button = ChildById(frame, 1003);
    HWND card = ChildById(frame, 11401);
    idle = WindowText(button);
    first = Ask(server, "command 32776\r\n", ".\n");
    running = WaitForText(button, L"Stop");
    armed = WaitForUnitArmed(control, true);
    cardEntries = static_cast<int>(SendMessageW(card, LB_GETCOUNT, 0, 0));
    second = Ask(server, "command 32776\r\n", ".\n");
    stopped = WaitForText(button, L"Start");
    disarmed = !WaitForUnitArmed(control, false);
  });
  EXPECT_TRUE(run.windowShown);
  EXPECT_EQ(first, "OK\n.\n");
  EXPECT_EQ(second, "OK\n.\n");
  EXPECT_EQ(idle, L"Start");
  EXPECT_EQ(running, L"Stop");
  EXPECT_EQ(cardEntries, 5);  // the layout's five targets
  EXPECT_EQ(stopped, L"Start");
  // The first target ran into the unit, which waited for the call until the session stopped.
  EXPECT_TRUE(armed);
  EXPECT_TRUE(disarmed);
  // No box at all: none of the session's own at the start or the end (nothing was scored: no
  // round notice), and the first target ran into the unit with the gun's shot records filled.
  EXPECT_EQ(run.log, "");
  EXPECT_EQ(run.exitCode, 1u);
  WSACleanup();
}

// A second start with a competition file: the first instance takes its command line and says the
// file is not a competition it can open; the second ends with 0. The first instance then ignores
// blocks that are not a well-formed command line, and takes one that is.
TEST(Vk2Startup, ASecondStartsFilesOpenInTheFirstInstance) {
  const std::wstring install = MakeInstall(L"files", Engine::StandIn);
  PrepareData({{L"velkora.ini", kBaseIni + "SuppressWarnings=1\r\n"}, {L"velkora.usf", kUsers}});
  DWORD secondExit = 0xFFFFFFFF;
  std::string logWhileOpen;
  Vk2Run run = StartVk2(install, L"", [&](HWND first) {
    const std::wstring secondLog = install + L"second.log";
    SetEnvironmentVariableW(L"VK_UI_LOG", secondLog.c_str());
    std::wstring line = L"\"" + install + L"VK2.exe\" /Competition \"C:\\My Files\\club.vkc\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const BOOL started =
        CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, install.c_str(), &si, &pi);
    SetEnvironmentVariableW(L"VK_UI_LOG", nullptr);
    ASSERT_TRUE(started);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    GetExitCodeProcess(pi.hProcess, &secondExit);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(ReadFileBytes(secondLog), "");  // the second instance showed nothing itself

    // Blocks that are not a command line: another dwData, an odd size, no NUL.
    const std::wstring text = L"VK2.exe /World club.wrc";
    std::vector<wchar_t> terminated(text.begin(), text.end());
    terminated.push_back(0);
    struct Block {
      ULONG_PTR dwData;
      DWORD bytes;
      const void* data;
    } blocks[] = {
        {2, static_cast<DWORD>(terminated.size() * 2), terminated.data()},
        {1, static_cast<DWORD>(terminated.size() * 2 - 1), terminated.data()},
        {1, static_cast<DWORD>(text.size() * 2), text.data()},
        {1, static_cast<DWORD>(terminated.size() * 2), terminated.data()},  // this one is taken
    };
    for (const Block& b : blocks) {
      COPYDATASTRUCT data{b.dwData, b.bytes, const_cast<void*>(b.data)};
      DWORD_PTR answer = 0;
      SendMessageTimeoutW(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 30000, &answer);
    }
    logWhileOpen = ReadFileBytes(install + L"ui.log");
  });
  EXPECT_TRUE(run.windowShown);
  EXPECT_EQ(secondExit, 0u);
  // After the stand-in unit's own box: one box for the competition, one for the fourth block.
  const std::string expected =
      "box\tVelkora\tInvalid competition file\t0\r\n"
      "box\tImport a layout\tThe layout package club.wrc could not be opened (error 2).\t0\r\n"
      "box\tVelkora\tInvalid world resource file\t0\r\n";
  ASSERT_GE(logWhileOpen.size(), expected.size()) << logWhileOpen;
  EXPECT_EQ(logWhileOpen.substr(logWhileOpen.size() - expected.size()), expected) << logWhileOpen;
  EXPECT_EQ(logWhileOpen.find("Invalid"), logWhileOpen.size() - expected.size() + 12) << logWhileOpen;
}

// VK2 started with "/World" and a layout package imports the layout into the data folder's
// "Imported\" and shows it; a competition package given later by a second start also hands its
// competition to the store; a text file is no package (its box, then the frame's warning) and the
// layout stays. The start gave the shipped start layout's custom settings "LaserStart=1", which
// the layout's load keeps and, with the layout services installed, writes to its file.
TEST(Vk2Startup, WorldPackagesAreImportedAndShownAndTheStartGivesTheLaserStart) {
  WSADATA wsa;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
  const std::wstring install = MakeInstall(L"world", Engine::Real);
  // Laser starting position 1, as the layout change marks the shipped layouts: loading the start
  // layout keeps the mark (with another position it would discard the layout's room values).
  PrepareData({{L"velkora.ini", kBaseIni + "SuppressWarnings=1\r\nSoftwareRendering=0\r\nLaserStartingPosition=1\r\n"},
               {L"velkora.usf", kUsers},
               {L"trap-starter.custom", "[VelkoraSystem]\r\nMinDelay=1.5\r\n"}});
  const std::string layout = ReadFileBytes(install + L"Layouts4\\trap-starter.wdf");
  ASSERT_FALSE(layout.empty());
  WriteFileBytes(install + L"club.wrc", LayoutPackage("club-round.wdf", layout));
  WriteFileBytes(install + L"cup.wrc",
                 LayoutPackage("club-cup.wdf", layout, vk2drive::CompetitionRecord(4711, 3, "31/12/2099")));
  WriteFileBytes(install + L"notes.txt", "Not a package at all.\r\n");
  const unsigned short server = FreeLoopbackPort();
  ASSERT_NE(server, 0);
  SetEnvironmentVariableW(L"VK2_TEST_SERVER", std::to_wstring(server).c_str());
  std::string imported, withCompetition, afterText, logWhileOpen;
  auto copyData = [](HWND window, const std::wstring& line) {
    std::vector<wchar_t> text(line.begin(), line.end());
    text.push_back(0);
    COPYDATASTRUCT data{1, static_cast<DWORD>(text.size() * 2), text.data()};
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 60000, &answer);
  };
  Vk2Run run = StartVk2(install, L"/World \"" + install + L"club.wrc\"", [&](HWND window) {
    imported = Ask(server, "status\r\n", "_\n-\n");
    copyData(window, L"VK2.exe /World \"" + install + L"cup.wrc\"");
    withCompetition = Ask(server, "status\r\n", "_\n-\n");
    copyData(window, L"VK2.exe /World \"" + install + L"notes.txt\"");
    afterText = Ask(server, "status\r\n", "_\n-\n");
    logWhileOpen = ReadFileBytes(install + L"ui.log");
  });
  EXPECT_TRUE(run.windowShown);
  EXPECT_EQ(imported, "L:Club round\n-\nU:Ann\nG:Miroku\nS:_ _ _ _ _\n-\n");
  EXPECT_EQ(withCompetition.rfind("L:Club cup\n", 0), 0u) << withCompetition;
  EXPECT_EQ(afterText.rfind("L:Club cup\n", 0), 0u) << afterText;
  EXPECT_EQ(ReadFileBytes(DataFolder() + L"Imported\\club-round.wdf"), layout);
  EXPECT_EQ(ReadFileBytes(DataFolder() + L"Imported\\club-cup.wdf.comp"), layout);
  // The competition store keeps the competition with its layout.
  const std::string store = ReadFileBytes(DataFolder() + L"velkora.cmp");
  EXPECT_GE(store.size(), 1024u);
  const std::string narrow(install.begin(), install.end());
  // The competition package's import opens the competition list (32917); then the text file's boxes.
  EXPECT_EQ(logWhileOpen, "dialog\tCompetitions\t\t285\r\nbox\tImport a layout\t" + narrow +
                              "notes.txt is not a layout package.\t0\r\n"
                              "box\tVelkora\tInvalid world resource file\t0\r\n");
  const std::string custom = ReadFileBytes(DataFolder() + L"trap-starter.custom");
  EXPECT_NE(custom.find("[VelkoraSystem]"), std::string::npos) << custom;
  EXPECT_NE(custom.find("LaserStart=1"), std::string::npos) << custom;
  EXPECT_NE(custom.find("MinDelay=1.5"), std::string::npos) << custom;
  EXPECT_FALSE(Exists(DataFolder() + L"default.custom")) << "a layout without custom settings gets none";
  WSACleanup();
}

// A first start (no settings file): the room dialog comes before the window is shown; cancelled,
// the program ends without a window and writes no settings, so the next start asks again.
TEST(Vk2Startup, AFirstStartWhoseRoomIsCancelledEndsWritingNothing) {
  const std::wstring install = MakeInstall(L"first", Engine::StandIn);
  PrepareData({{L"velkora.usf", kUsers}});
  Vk2Run run = StartVk2(install, L"");
  EXPECT_FALSE(run.windowShown);
  const std::string room = "dialog\tYour room\t\t241\r\n";
  ASSERT_GE(run.log.size(), room.size()) << run.log;
  EXPECT_EQ(run.log.substr(run.log.size() - room.size()), room) << run.log;
  EXPECT_FALSE(Exists(DataFolder() + L"velkora.ini"));
}

// The unit's calibration is read as the window is made. A unit of the older protocol (firmware
// below 40, a version-3 set-up) answers the read with 140: the start-up then sets the version-3
// environment, unless "AutoUpgradeFirmware" is above 0, where 140 only lets the program go on. A
// unit of the newer protocol answers otherwise and takes no version-3 environment. The test
// server's "unit" says what the start-up did (the servos are exercised once the unit's calibration
// image was kept); the program comes up without a box either way.
TEST(Vk2Startup, AVersion3UnitsCalibrationAnswer140LeadsToTheVersion3Environment) {
  WSADATA wsa;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
  struct Case {
    const char* name;
    const wchar_t* unit;
    const char* settings;
    const char* report;  // the firmware, the calibration's answer, the version-3 environment's
  } cases[] = {
      {"version-3 unit", L"set firmware 35", "", "open=1 firmware=35 calibration=140 v3=0 exercised=1"},
      {"version-3 unit, firmware upgraded by itself", L"set firmware 35", "AutoUpgradeFirmware=1\r\n",
       "open=1 firmware=35 calibration=140 v3=-1 exercised=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(vk2drive::FillDataFolder(
        {{L"velkora.ini", kBaseIni + "SuppressWarnings=1\r\nSoftwareRendering=0\r\n" + c.settings},
         {L"velkora.usf", kUsers}}));
    vk2drive::Vk2Process vk2;
    SetEnvironmentVariableW(L"SIMUNIT_COMMANDS", c.unit);
    const bool started = vk2.Start(vk2drive::MakeUnitInstall(L"version3"));
    SetEnvironmentVariableW(L"SIMUNIT_COMMANDS", nullptr);
    ASSERT_TRUE(started);
    ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
    const std::string report =
        vk2.Serve("unit\r\n", [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
    std::printf("%s: %s", c.name, report.c_str());
    EXPECT_EQ(report.rfind(std::string(c.report) + " events=", 0), 0u) << report;
    // The unit's calibration image was kept before the servos were exercised.
    EXPECT_NE(GetFileAttributesW((DataFolder() + L"simcal123.vkm").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(vk2.Boxes(), "");
    EXPECT_EQ(vk2.End(), 1u);
  }
  // The newer protocol's unit: its read answers otherwise, no version-3 environment.
  ASSERT_TRUE(vk2drive::FillDataFolder(
      {{L"velkora.ini", kBaseIni + "SuppressWarnings=1\r\nSoftwareRendering=0\r\n"}, {L"velkora.usf", kUsers}}));
  vk2drive::Vk2Process newer;
  SetEnvironmentVariableW(L"SIMUNIT_COMMANDS", L"calibration seed");
  const bool started = newer.Start(vk2drive::MakeUnitInstall(L"version4"));
  SetEnvironmentVariableW(L"SIMUNIT_COMMANDS", nullptr);
  ASSERT_TRUE(started);
  ASSERT_TRUE(newer.WaitUntilReady()) << newer.Boxes();
  const std::string report =
      newer.Serve("unit\r\n", [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
  std::printf("version-4 unit: %s", report.c_str());
  EXPECT_EQ(report.rfind("open=1 firmware=45 calibration=0 v3=-1 exercised=1 events=", 0), 0u) << report;
  newer.End();
  WSACleanup();
}

}  // namespace
