// The gun-motion client with the hub program VKMotion.exe under Wine: a name with a quote and a
// letter beyond ASCII registers and comes back in the hub's discovery answer in the ANSI code
// page; the client's hub launcher starts VKMotion.exe from a folder holding it, the hub serves its
// own port 11711 with its window hidden, and "shutdown" ends it with exit code 2. The runner holds the machine-wide
// lock of the hub's ports (discovery on UDP 11717, the hub's 11711), so no other hub runs meanwhile.
#include <winsock2.h>
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gunmotion/rovazovez_client.h"
#include "gunmotion/win/rovazovez_win.h"
#include "gunmotion/win/system_recording_clock.h"
#include "net/hub_socket.h"

namespace client_program_test {

constexpr uint16_t kDiscoveryPort = 11717;
constexpr DWORD kProgramWaitMs = 60000;  // a program under Wine may take a while to start or end

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > timeoutMs) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(20);
  }
  return true;
}

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::wstring text(path, n);
  return text.substr(0, text.find_last_of(L'\\') + 1);
}

uint16_t FreePort() {
  const hubnet::Socket s = hubnet::TcpListen(0, "127.0.0.1", 1);
  const uint16_t port = hubnet::LocalPort(s);
  hubnet::Close(s);
  return port;
}

bool Listening(uint16_t port) {
  const hubnet::Socket s = hubnet::TcpConnect("127.0.0.1", port, 500);
  if (s == hubnet::kInvalidSocket) return false;
  hubnet::Close(s);
  return true;
}

// The hub's answer to "gm?" on the discovery port; empty when none came.
std::string AskDiscovery() {
  const hubnet::Socket udp = hubnet::UdpBind(0, "127.0.0.1", false);
  std::string answer;
  const hubnet::Address hub{0x7F000001, kDiscoveryPort};
  for (int attempt = 0; attempt < 10 && answer.empty(); ++attempt) {
    hubnet::SendTo(udp, "gm?", 3, hub);
    WaitUntil(
        [&] {
          char buffer[512];
          const int n = hubnet::RecvFrom(udp, buffer, sizeof buffer, nullptr);
          if (n > 0) answer.assign(buffer, static_cast<size_t>(n));
          return n > 0;
        },
        1000);
  }
  hubnet::Close(udp);
  return answer;
}

std::string Ansi(const std::wstring& text) {
  const int n =
      WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n > 0 ? n : 0), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  return bytes;
}

// A window that receives what the client posts, as the main window does.
class PostedMessages {
 public:
  PostedMessages() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &PostedMessages::Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VkGunMotionClientProgramTest";
    RegisterClassW(&wc);
    window_ = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    poster.SetOwnerWindow(window_);
  }
  ~PostedMessages() {
    poster.SetOwnerWindow(nullptr);
    DestroyWindow(window_);
  }
  int Count(WPARAM wParam) const {
    int n = 0;
    for (WPARAM w : received_) n += w == wParam;
    return n;
  }
  RovAzovezWindowPoster poster;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<PostedMessages*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message == RovAzovezDataMessage() && lParam == 0) self->received_.push_back(wParam);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  HWND window_ = nullptr;
  std::vector<WPARAM> received_;
};

// Started by the test itself, so its exit code can be read.
struct HubProgram {
  PROCESS_INFORMATION info{};
  bool Start(const std::wstring& arguments) {
    std::wstring line = L"\"" + ProgramFolder() + L"VKMotion.exe\" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    return CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &info) != 0;
  }
  ~HubProgram() {
    if (info.hProcess == nullptr) return;
    if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info.hProcess, 99);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
  }
};

// The one VKMotion.exe of this Wine session whose program file is the given one; null when none.
HANDLE FindHubProcess(const std::wstring& program) {
  HANDLE found = nullptr;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && found == nullptr;
       more = Process32NextW(snapshot, &entry)) {
    if (lstrcmpiW(entry.szExeFile, L"VKMotion.exe") != 0) continue;
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, entry.th32ProcessID);
    if (process == nullptr) continue;
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (QueryFullProcessImageNameW(process, 0, path, &size) && lstrcmpiW(path, program.c_str()) == 0)
      found = process;
    else
      CloseHandle(process);
  }
  CloseHandle(snapshot);
  return found;
}

// The hub window of the process (its title begins "VKMotion"); null while there is none.
HWND HubWindowOf(DWORD processId) {
  struct Search {
    DWORD processId;
    HWND found;
  } search{processId, nullptr};
  EnumWindows(
      [](HWND window, LPARAM p) WINAPI -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t title[64] = {};
        GetWindowTextW(window, title, 64);
        if (owner != s->processId || std::wstring(title).rfind(L"VKMotion", 0) != 0) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

DWORD ExitCodeAfterEnd(HANDLE process) {
  if (WaitForSingleObject(process, kProgramWaitMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process, &code);
  return code;
}

struct NoLaunch : HubLauncher {
  int StartHub() override { return -1; }  // the case started the hub program itself
};

CRovAzovezClient::Timing ProgramTiming() {
  CRovAzovezClient::Timing timing;
  timing.retryForMs = kProgramWaitMs;  // the hub under Wine takes longer than the program's 5 s
  timing.shutdownWaitMs = 5000;        // ended early when the hub closes the connection
  return timing;
}

TEST(RovAzovezClientProgram, ANameWithAQuoteAndAnUmlautComesBackInTheDiscoveryAnswerInAnsi) {
  hubnet::Startup();
  const uint16_t port = FreePort();
  ASSERT_NE(port, 0);
  HubProgram hub;
  ASSERT_TRUE(hub.Start(L"/p:" + std::to_wstring(port) + L" /s:-91"));
  ASSERT_TRUE(WaitUntil([&] { return Listening(port); }, kProgramWaitMs));

  const std::wstring name = L"Jo\"s PC \u00fc";
  PostedMessages posts;
  NoLaunch launcher;
  SystemRecordingClock clock;
  CRovAzovezClient client(&posts.poster, launcher, clock, CString(name.c_str()), L"", ProgramTiming());
  client.SetHubAddress(port);
  ASSERT_EQ(client.Connect(), 0);
  // The hub's answer to the registration's list request reaches the owner window as the message.
  ASSERT_TRUE(WaitUntil([&] { return posts.Count(kRovAzovezSensorList) >= 1; }, kProgramWaitMs));
  EXPECT_EQ(client.SensorCount(), 0);

  const std::string ansi = Ansi(name);
  if (GetACP() != CP_UTF8) EXPECT_EQ(ansi.size(), name.size());  // one byte for the "\u00fc"
  std::string answer;
  EXPECT_TRUE(WaitUntil(
      [&] {
        answer = AskDiscovery();
        return answer == "0 " + ansi;
      },
      30000))
      << answer;

  client.Shutdown();
  EXPECT_FALSE(client.HasConnectionThread());
  EXPECT_EQ(ExitCodeAfterEnd(hub.info.hProcess), 2u);
}

TEST(RovAzovezClientProgram, StartHubOpensVKMotionFromItsFolderOnPort11711AndShutdownEndsIt) {
  hubnet::Startup();
  ASSERT_FALSE(Listening(CRovAzovezClient::kHubPort)) << "another hub serves 11711";
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder =
      std::wstring(temp) + L"gunmotion-program-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring program = folder + L"VKMotion.exe";
  ASSERT_TRUE(CopyFileW((ProgramFolder() + L"VKMotion.exe").c_str(), program.c_str(), FALSE));

  PostedMessages posts;
  ShellHubLauncher launcher(folder.c_str());
  SystemRecordingClock clock;
  {
    CRovAzovezClient client(&posts.poster, launcher, clock, L"StartHub case", L"", ProgramTiming());
    ASSERT_EQ(client.StartHub(), 0);
    client.SetHubAddress();
    EXPECT_EQ(client.HubPort(), 11711);
    ASSERT_EQ(client.Connect(), 0);
    ASSERT_TRUE(WaitUntil([&] { return posts.Count(kRovAzovezSensorList) >= 1; }, kProgramWaitMs));
    EXPECT_TRUE(client.IsConnected());
    HANDLE process = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (process = FindHubProcess(program)) != nullptr; }, kProgramWaitMs));
    // Started hidden, its window stays so: once it shows the client's connection (control 1000,
    // written after the modal window was up), it is still not visible.
    HWND window = nullptr;
    EXPECT_TRUE(WaitUntil(
        [&] {
          window = HubWindowOf(GetProcessId(process));
          return window != nullptr && GetDlgItemInt(window, 1000, nullptr, FALSE) == 1;
        },
        kProgramWaitMs));
    EXPECT_FALSE(IsWindowVisible(window));
    client.Shutdown();
    EXPECT_EQ(ExitCodeAfterEnd(process), 2u);
    CloseHandle(process);
  }
  EXPECT_FALSE(Listening(CRovAzovezClient::kHubPort));
  DeleteFileW(program.c_str());
  RemoveDirectoryW(folder.c_str());
}

}  // namespace client_program_test
