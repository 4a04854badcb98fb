// ZEBNSIS.dll loaded as the installer loads it, its exports called with string stacks laid out as
// the installer lays them out; and the plug-in's Windows parts (the search window, the program
// run from bytes, the driver file's version) over fakes where Wine has nothing to offer.
//
// What Wine offers here, found by trying: own-process services (install, start, stop, config,
// description, failure actions, removal) run for real with the test service; kernel-driver
// services are registry entries; the Ports class key exists in the prefix's registry; RSTCLS64
// runs under 64-bit Wine (with no Ports devices to restart); the TCP table lists the test's
// loopback listener; file security descriptors are kept. Print monitors, device restarts and the
// Task Scheduler's runs are not there: their logic is tested with fakes in the native tests.
#include <winsock2.h>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "filter_driver.h"
#include "platform/testing/ui_recorder.h"
#include "platform/ui_seam.h"
#include "port_filters.h"
#include "plugin_stack.h"
#include "printer_search_window.h"

namespace zeb {
namespace {

using Texts = std::vector<std::string>;
using PluginFn = void(__cdecl*)(HWND, int, char*, StackEntry**, void*);

std::string BinFolder() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n);
  return s.substr(0, s.find_last_of('\\'));
}

HMODULE Plugin() {
  static HMODULE module = LoadLibraryA((BinFolder() + "\\ZEBNSIS.dll").c_str());
  return module;
}

// The installer's stack: blocks from the global heap, zero-filled, string size + 8 bytes.
class InstallerStack {
 public:
  explicit InstallerStack(int stringSize) : size_(stringSize) {}
  ~InstallerStack() {
    while (top_) {
      StackEntry* next = top_->next;
      GlobalFree(top_);
      top_ = next;
    }
  }
  InstallerStack(const InstallerStack&) = delete;
  InstallerStack& operator=(const InstallerStack&) = delete;

  void Push(const std::string& text) {
    auto* entry = static_cast<StackEntry*>(GlobalAlloc(GPTR, sizeof(StackEntry*) + static_cast<size_t>(size_) + 8));
    lstrcpynA(entry->text, text.c_str(), size_);
    entry->next = top_;
    top_ = entry;
  }
  // Top first.
  Texts Contents() const {
    Texts texts;
    for (StackEntry* e = top_; e; e = e->next) texts.emplace_back(e->text);
    return texts;
  }
  StackEntry** Top() { return &top_; }
  int Size() const { return size_; }

 private:
  int size_;
  StackEntry* top_ = nullptr;
};

// Calls an export with its arguments in the order it pops them, under a marker the export must
// leave alone; gives what it pushed, top first.
Texts Call(const char* name, const Texts& args, int stringSize = 1024) {
  auto fn = reinterpret_cast<PluginFn>(GetProcAddress(Plugin(), name));
  EXPECT_NE(fn, nullptr) << name;
  if (!fn) return {};
  InstallerStack stack(stringSize);
  stack.Push("marker");
  for (auto it = args.rbegin(); it != args.rend(); ++it) stack.Push(*it);
  char variables[1024 * 25] = {};
  fn(nullptr, stringSize, variables, stack.Top(), nullptr);
  Texts texts = stack.Contents();
  EXPECT_FALSE(texts.empty()) << name;
  if (texts.empty()) return texts;
  EXPECT_EQ(texts.back(), "marker") << name;
  texts.pop_back();
  return texts;
}

std::string One(const char* name, const Texts& args) {
  const Texts pushed = Call(name, args);
  EXPECT_EQ(pushed.size(), 1u) << name;
  return pushed.empty() ? "" : pushed[0];
}

constexpr char kService[] = "VelkoraZebTestService";
constexpr char kPorts[] = "{4D36E978-E325-11CE-BFC1-08002BE10318}";
constexpr char kPortsKey[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E978-E325-11CE-BFC1-08002BE10318}";

TEST(Zebnsis, EveryExportWithOneStringTooFewPushesMinus87) {
  ASSERT_NE(Plugin(), nullptr);
  struct Case {
    const char* name;
    Texts args;  // all but the last argument it pops
  } cases[] = {
      {"_InstallService", {"VelkoraZebNotMade", "Not made", "d", "C:\\nothing.exe"}},
      {"_RemoveService", {}},
      {"_StartService", {}},
      {"_StopService", {}},
      {"_ChangeServiceConfig", {"VelkoraZebNotMade", "3"}},
      {"_SetServiceRecovery", {"VelkoraZebNotMade", "restart", "restart", "none", "1"}},
      {"_InstallClassFilterDriver", {"VAVUD", "Port filter", kPorts}},
      {"_RemoveClassFilterDriver", {"VAVUD", kPorts}},
      {"_RestartClass", {}},
      {"_AddMonitor", {"Velkora Test Monitor"}},
      {"_DeleteMonitor", {}},
      {"_BrowseForPrinter", {"Choose"}},
      {"_IsTcpPortListening", {"127.0.0.1"}},
      {"_SetPermissions", {"C:\\nothing.txt"}},
      {"_RunAsStdUser", {"C:\\nothing.exe", "", "C:\\"}},
  };
  vk::testing::UiRecorder ui;
  for (const Case& c : cases) {
    // The marker stands for the missing string: the export must not take it.
    auto fn = reinterpret_cast<PluginFn>(GetProcAddress(Plugin(), c.name));
    ASSERT_NE(fn, nullptr) << c.name;
    InstallerStack stack(1024);
    for (auto it = c.args.rbegin(); it != c.args.rend(); ++it) stack.Push(*it);
    char variables[1024] = {};
    fn(nullptr, 1024, variables, stack.Top(), nullptr);
    EXPECT_EQ(stack.Contents(), Texts{"-87"}) << c.name;
  }
  // Nothing was done: no service, no box, no browser.
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(OpenServiceA(manager, "VelkoraZebNotMade", SERVICE_QUERY_STATUS), nullptr);
  CloseServiceHandle(manager);
  EXPECT_TRUE(ui.modals().empty());
  // Exports without arguments push their answer.
  EXPECT_EQ(Call("_RemoveRM8Devices", {}), Texts{"0"});
  const std::string ts = One("_IsTerminalServicesEnabled", {});
  EXPECT_TRUE(ts == "0" || ts == "1") << ts;
  EXPECT_EQ(Call("_Unload", {}), Texts{});
}

TEST(Zebnsis, PushedTextsAreCutToTheStringSize) {
  vk::testing::UiRecorder ui;
  ui.Choose(L"\\\\PRINTSERVER\\Laser printer on the second floor");
  // The title too is popped within the string size.
  const Texts pushed = Call("_BrowseForPrinter", {"Choose a printer", ""}, 16);
  EXPECT_EQ(pushed, (Texts{"\\\\PRINTSERVER\\L", "0"}));
  ASSERT_EQ(ui.modals().size(), 1u);
  EXPECT_EQ(ui.modals()[0].kind, VkUiBrowseForFolder);
  EXPECT_EQ(vk::testing::Utf8(ui.modals()[0].caption), "Choose a printe");
  // Cancelled: 0 and an empty name.
  EXPECT_EQ(Call("_BrowseForPrinter", {"Choose a printer", ""}), (Texts{"", "0"}));
}

// --- services -------------------------------------------------------------------------------

struct ServiceConfig {
  bool exists = false;
  DWORD type = 0, start = 0;
  std::string path, display, description;
};

ServiceConfig ReadService(const char* name) {
  ServiceConfig c;
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE service = manager ? OpenServiceA(manager, name, SERVICE_QUERY_CONFIG) : nullptr;
  if (service) {
    c.exists = true;
    std::vector<char> buffer(8192);
    DWORD needed = 0;
    if (QueryServiceConfigA(service, reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data()),
                            static_cast<DWORD>(buffer.size()), &needed)) {
      const auto* q = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
      c.type = q->dwServiceType;
      c.start = q->dwStartType;
      c.path = q->lpBinaryPathName ? q->lpBinaryPathName : "";
      c.display = q->lpDisplayName ? q->lpDisplayName : "";
    }
    if (QueryServiceConfig2A(service, SERVICE_CONFIG_DESCRIPTION, reinterpret_cast<BYTE*>(buffer.data()),
                             static_cast<DWORD>(buffer.size()), &needed)) {
      const auto* d = reinterpret_cast<SERVICE_DESCRIPTIONA*>(buffer.data());
      c.description = d->lpDescription ? d->lpDescription : "";
    }
    CloseServiceHandle(service);
  }
  if (manager) CloseServiceHandle(manager);
  return c;
}

std::string RegisteredDependencies(const char* name) {
  HKEY key = nullptr;
  const std::string path = std::string("SYSTEM\\CurrentControlSet\\Services\\") + name;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return "<no key>";
  char data[512];
  DWORD type = 0, size = sizeof data;
  std::string list;
  if (RegQueryValueExA(key, "DependOnService", nullptr, &type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS)
    for (const std::string& n : ReadMultiString(data, size)) list += n + ";";
  RegCloseKey(key);
  return list;
}

DWORD ServiceState(const char* name) {
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE service = manager ? OpenServiceA(manager, name, SERVICE_QUERY_STATUS) : nullptr;
  SERVICE_STATUS status{};
  if (service) QueryServiceStatus(service, &status);
  if (service) CloseServiceHandle(service);
  if (manager) CloseServiceHandle(manager);
  return status.dwCurrentState;
}

TEST(Zebnsis, ServiceLifeWithTheTestService) {
  const std::string program = BinFolder() + "\\zebnsis_test_service.exe";
  One("_RemoveService", {kService});  // what an earlier, broken run may have left

  EXPECT_EQ(One("_InstallService", {kService, "Velkora test", "First description", "\"" + program + "\"", "manual"}),
            "0");
  ServiceConfig c = ReadService(kService);
  ASSERT_TRUE(c.exists);
  EXPECT_EQ(c.type & SERVICE_WIN32_OWN_PROCESS, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));
  EXPECT_EQ(c.start, static_cast<DWORD>(SERVICE_DEMAND_START));
  EXPECT_EQ(c.display, "Velkora test");
  EXPECT_EQ(c.description, "First description");

  // Installed again: path, start type, display name and description are updated.
  EXPECT_EQ(One("_InstallService", {kService, "Velkora test 2", "Second", "\"" + program + "\" /again", "auto"}), "0");
  c = ReadService(kService);
  EXPECT_EQ(c.start, static_cast<DWORD>(SERVICE_AUTO_START));
  EXPECT_EQ(c.display, "Velkora test 2");
  EXPECT_EQ(c.description, "Second");
  EXPECT_EQ(c.path, "\"" + program + "\" /again");
  EXPECT_EQ(One("_InstallService", {kService, "Velkora test", "First description", "\"" + program + "\"", "manual"}),
            "0");

  EXPECT_EQ(One("_StartService", {kService}), "0");
  EXPECT_EQ(ServiceState(kService), static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_EQ(One("_StartService", {kService}), "0");  // already running
  EXPECT_EQ(One("_StopService", {kService}), "0");
  EXPECT_EQ(ServiceState(kService), static_cast<DWORD>(SERVICE_STOPPED));
  EXPECT_EQ(One("_StopService", {kService}), "0");  // not active

  // Wine takes failure actions without keeping them (its service manager says so): the plan they
  // are made of is checked in the native tests; here the call must succeed, and fail for a
  // service that is not there.
  EXPECT_EQ(One("_SetServiceRecovery", {kService, "restart", "restart", "none", "1", "2"}), "0");
  EXPECT_EQ(One("_SetServiceRecovery", {"VelkoraZebNotMade", "restart", "restart", "none", "1", "2"}), "-1060");

  // Wine's service manager answers no dependencies to a query and forgets them at any later
  // change; it writes them to the service's registry key, which is read here. That a "nochange"
  // passes no list is checked in the native tests (the list's keep flag).
  struct Dependencies {
    const char* start;
    const char* dependencies;
    DWORD startType;
    const char* list;
  } table[] = {
      {"3", "Tcpip,Afd", SERVICE_DEMAND_START, "Tcpip;Afd;"},
      {"2", "Tcpip, Afd", SERVICE_AUTO_START, "Tcpip;Afd;"},  // both kept
      {"0x3", "Tcpip", SERVICE_DEMAND_START, "Tcpip;"},
      {"-1", "", SERVICE_DEMAND_START, ""},  // -1 keeps the start type; an empty text clears the list
      {"-1", "nochange", SERVICE_DEMAND_START, nullptr},
  };
  for (const Dependencies& d : table) {
    EXPECT_EQ(One("_ChangeServiceConfig", {kService, d.start, d.dependencies}), "0") << d.dependencies;
    EXPECT_EQ(ReadService(kService).start, d.startType) << d.start << " " << d.dependencies;
    if (d.list) {
      EXPECT_EQ(RegisteredDependencies(kService), d.list) << d.start << " " << d.dependencies;
    }
  }
  EXPECT_EQ(One("_ChangeServiceConfig", {"VelkoraZebNotMade", "3", "nochange"}), "-1060");

  EXPECT_EQ(One("_RemoveService", {kService}), "0");
  EXPECT_FALSE(ReadService(kService).exists);
  EXPECT_EQ(One("_RemoveService", {kService}), "0");
  EXPECT_EQ(One("_StartService", {kService}), "-1060");  // ERROR_SERVICE_DOES_NOT_EXIST
}

// --- the Ports filter ---------------------------------------------------------------------

Texts ReadFilterValue(const char* value) {
  HKEY key = nullptr;
  Texts names;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPortsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {"<no key>"};
  char data[1024];
  DWORD type = 0, size = sizeof data;
  if (RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS)
    names = ReadMultiString(data, size);
  else
    names = {"<no value>"};
  RegCloseKey(key);
  return names;
}

void WriteFilterValue(const char* value, const std::string& multi) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPortsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr), 0);
  RegSetValueExA(key, value, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi.data()),
                 static_cast<DWORD>(multi.size()));
  RegCloseKey(key);
}

TEST(Zebnsis, FilterListInTheRegistry) {
  // A value of the test's own beside the class's real filters.
  constexpr char kValue[] = "VelkoraTestUpperFilters";
  WriteFilterValue(kValue, MultiStringOf({"serenum", "zebpt"}));
  // A wrong class id changes nothing.
  EXPECT_EQ(
      One("_InstallClassFilterDriver", {"VAVUD", "Port filter", "{4D36E96D-E325-11CE-BFC1-08002BE10318}", kValue}),
      "-87");
  EXPECT_EQ(ReadFilterValue(kValue), (Texts{"serenum", "zebpt"}));
  EXPECT_FALSE(ReadService("VAVUD").exists);

  // Installed: the kernel-driver service, "VAVUD" in front; the restart finds no Ports devices.
  EXPECT_EQ(One("_InstallClassFilterDriver", {"VAVUD", "Velkora port filter", kPorts, kValue}), "0");
  EXPECT_EQ(ReadFilterValue(kValue), (Texts{"VAVUD", "serenum"}));
  const ServiceConfig driver = ReadService("VAVUD");
  ASSERT_TRUE(driver.exists);
  EXPECT_EQ(driver.type, static_cast<DWORD>(SERVICE_KERNEL_DRIVER));
  EXPECT_EQ(driver.start, static_cast<DWORD>(SERVICE_DEMAND_START));
  EXPECT_EQ(driver.display, "Velkora port filter");
  // The 32-bit plug-in on 64-bit Windows names the 64-bit driver file.
  EXPECT_NE(driver.path.find("drivers\\VAVUD64.sys"), std::string::npos) << driver.path;

  EXPECT_EQ(One("_RemoveClassFilterDriver", {"VAVUD", "{4d36e978-e325-11ce-bfc1-08002be10318}", kValue}), "0");
  EXPECT_EQ(ReadFilterValue(kValue), Texts{"serenum"});
  EXPECT_EQ(One("_RestartClass", {"COM1"}), "0");

  // A missing value is an empty list.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPortsKey, 0, KEY_SET_VALUE, &key), 0);
  RegDeleteValueA(key, kValue);
  RegCloseKey(key);
  EXPECT_EQ(One("_InstallClassFilterDriver", {"VAVUD", "Velkora port filter", kPorts, kValue}), "0");
  EXPECT_EQ(ReadFilterValue(kValue), Texts{"VAVUD"});

  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPortsKey, 0, KEY_SET_VALUE, &key), 0);
  RegDeleteValueA(key, kValue);
  RegCloseKey(key);
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  SC_HANDLE service = OpenServiceA(manager, "VAVUD", DELETE);
  if (service) DeleteService(service), CloseServiceHandle(service);
  CloseServiceHandle(manager);
}

// The Windows filter system with the running driver's answer and the driver file given.
class KnownDriverSystem : public CWinFilterSystem {
 public:
  KnownDriverSystem(uint32_t running, std::string file) : running_(running), file_(std::move(file)) {}
  uint32_t RunningVersion() override { return running_; }
  std::string DriverFile(const std::string&) override { return file_; }

 private:
  uint32_t running_;
  std::string file_;
};

TEST(Zebnsis, AnUpToDateDriverChangesNothing) {
  const std::string sys = BinFolder() + "\\zebnsis_test_driver.dll";
  EXPECT_EQ(FileVersionOf(sys), 0x01020304u);
  EXPECT_EQ(FileVersionOf(BinFolder() + "\\zebnsis_test_exit1.exe"), 0u);  // no version resource

  constexpr char kValue[] = "VelkoraTestUpperFiltersVersion";
  WriteFilterValue(kValue, MultiStringOf({"serenum", "zebpt"}));
  KnownDriverSystem system(0x01020304, sys);
  bool flag = false;
  EXPECT_EQ(InstallClassFilter(system, &flag, "VAVUD", "d", kPorts, kValue), 0);
  EXPECT_EQ(ReadFilterValue(kValue), (Texts{"serenum", "zebpt"}));
  EXPECT_FALSE(ReadService("VAVUD").exists);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPortsKey, 0, KEY_SET_VALUE, &key), 0);
  RegDeleteValueA(key, kValue);
  RegCloseKey(key);
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Zebnsis, TheRestartProgramsExitCodeIsRead) {
  const std::string exit1 = FileBytes(BinFolder() + "\\zebnsis_test_exit1.exe");
  ASSERT_FALSE(exit1.empty());
  bool flag = false;
  EXPECT_EQ(RestartThroughProgram(exit1.data(), static_cast<DWORD>(exit1.size()), &flag), 0u);
  EXPECT_TRUE(flag);
  // What cannot be started is an error, not a success.
  const std::string junk(600, 'x');
  flag = false;
  EXPECT_EQ(RestartThroughProgram(junk.data(), static_cast<DWORD>(junk.size()), &flag),
            static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  EXPECT_FALSE(flag);
  // The temporary files are gone.
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((std::string(folder) + "ZEB*.tmp").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE) << found.cFileName;
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

DWORD RunAndWait(const std::string& line) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string command = line;
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return 0xFFFFFFFF;
  WaitForSingleObject(process.hProcess, 60000);
  DWORD code = 0xFFFFFFFE;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

TEST(Zebnsis, Rstcls64RunsWithAndWithoutAPort) {
  const std::string program = "\"" + BinFolder() + "\\RSTCLS64.exe\"";
  EXPECT_EQ(RunAndWait(program), 0u);
  EXPECT_EQ(RunAndWait(program + " COM1"), 0u);
  EXPECT_EQ(RunAndWait(program + " \"\""), 0u);
}

// --- system queries -----------------------------------------------------------------------

TEST(Zebnsis, TcpListenerOnLoopback) {
  WSADATA wsa;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  int length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string port = std::to_string(ntohs(address.sin_port));

  // A port that was bound and closed again listens nowhere.
  SOCKET closed = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in other{};
  other.sin_family = AF_INET;
  other.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(closed, reinterpret_cast<sockaddr*>(&other), sizeof other);
  length = sizeof other;
  getsockname(closed, reinterpret_cast<sockaddr*>(&other), &length);
  const std::string closedPort = std::to_string(ntohs(other.sin_port));
  closesocket(closed);

  char hex[16];
  snprintf(hex, sizeof hex, "0x%x", ntohs(address.sin_port));
  EXPECT_EQ(One("_IsTcpPortListening", {"127.0.0.1", port}), "1");
  EXPECT_EQ(One("_IsTcpPortListening", {"0.0.0.0", port}), "1");
  EXPECT_EQ(One("_IsTcpPortListening", {"127.0.0.1", hex}), "1");  // automatic base
  EXPECT_EQ(One("_IsTcpPortListening", {"127.0.0.1", closedPort}), "0");
  closesocket(listener);
  EXPECT_EQ(One("_IsTcpPortListening", {"127.0.0.1", port}), "0");
  WSACleanup();
}

std::string DaclOf(const char* path) {
  std::vector<char> buffer(4096);
  DWORD needed = 0;
  if (!GetFileSecurityA(path, DACL_SECURITY_INFORMATION, buffer.data(), static_cast<DWORD>(buffer.size()), &needed))
    return "<unread>";
  LPSTR text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(buffer.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                            &text, nullptr))
    return "<unconverted>";
  std::string dacl = text;
  LocalFree(text);
  return dacl;
}

// Wine keeps a file's access list as the Unix mode of the file: everyone's read-only access
// reads back as read and execute (0x1200a9), full access as 0x1301ff.
TEST(Zebnsis, PermissionsReadBack) {
  char folder[MAX_PATH], path[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  GetTempFileNameA(folder, "zpt", 0, path);
  EXPECT_EQ(One("_SetPermissions", {path, "D:(A;;FA;;;SY)(A;;FR;;;WD)"}), "0");
  std::string dacl = DaclOf(path);
  EXPECT_NE(dacl.find("(A;;0x1200a9;;;WD)"), std::string::npos) << dacl;
  EXPECT_EQ(One("_SetPermissions", {path, "D:(A;;FA;;;WD)"}), "0");
  dacl = DaclOf(path);
  EXPECT_NE(dacl.find("(A;;0x1301ff;;;WD)"), std::string::npos) << dacl;
  // A text that is no descriptor is the caller's fault (ERROR_INVALID_PARAMETER).
  EXPECT_EQ(One("_SetPermissions", {path, "not a descriptor"}), "-87");
  EXPECT_EQ(One("_SetPermissions", {"C:\\no such folder\\file", "D:(A;;FA;;;WD)"}), "-3");
  DeleteFileA(path);
}

// --- the network-printer search -----------------------------------------------------------

// A network whose second server's listing presses Cancel in the search window, as a user would.
class CancellingNetwork : public INetwork {
 public:
  bool Children(const NetResource* container, std::vector<NetResource>* children) override {
    const std::string name = container ? container->remoteName : "";
    auto share = [](const char* remote, const char* comment) {
      NetResource r;
      r.printerShare = true;
      r.remoteName = remote;
      r.comment = comment;
      return r;
    };
    auto server = [](const char* remote) {
      NetResource r;
      r.container = true;
      r.remoteName = remote;
      return r;
    };
    char computer[MAX_COMPUTERNAME_LENGTH + 1] = "";
    DWORD size = sizeof computer;
    GetComputerNameA(computer, &size);
    own = std::string("\\\\") + computer;
    if (name.empty()) {
      *children = {server("\\\\ALPHA"), server(own.c_str()), server("\\\\BETA"), server("\\\\GAMMA")};
    } else if (name == "\\\\ALPHA") {
      *children = {share("\\\\ALPHA\\Laser", "Second floor")};
    } else if (name == own) {
      *children = {share((own + "\\Mine").c_str(), "")};
    } else if (name == "\\\\BETA") {
      HWND window = FindWindowA(nullptr, "Velkora printer search");
      HWND cancel = GetDlgItem(window, IDCANCEL);
      visible = IsWindowVisible(window) != FALSE;
      GetWindowRect(window, &place);
      seenText = [&] {
        char text[256] = "";
        GetDlgItemTextA(window, kSearchText, text, sizeof text);
        return std::string(text);
      }();
      // The button's command, as a click sends it, without moving the focus to the window.
      PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      // The installer's thread handles the click; the search stops at its next resource.
      for (int i = 0; i < 2000 && IsWindowEnabled(cancel); ++i) Sleep(5);
      *children = {share("\\\\BETA\\Q7", "console")};
    } else {
      *children = {share("\\\\GAMMA\\Late", "")};
    }
    return true;
  }
  std::string own, seenText;
  bool visible = false;
  RECT place{};
};

TEST(Zebnsis, CancelledSearchKeepsWhatItFound) {
  CancellingNetwork network;
  std::string list;
  EXPECT_EQ(SearchNetworkPrinters(nullptr, network, "Velkora printer search", "Looking for printers", "Stop", &list),
            -1223);
  EXPECT_EQ(list, "\\\\ALPHA\\Laser: Second floor");  // this computer's share is never listed
  EXPECT_EQ(network.seenText, "Looking for printers");
  EXPECT_EQ(FindWindowA(nullptr, "Velkora printer search"), nullptr);  // the window is gone
  EXPECT_FALSE(network.visible) << "a silent install (no installer window) shows no window";
}

TEST(Zebnsis, TheSearchWindowIsShownOverTheInstallersWindow) {
  // The installer's window, beyond the screen's edge: tests beside this one that read screen pixels
  // see their own windows.
  HWND installer = CreateWindowExA(WS_EX_NOACTIVATE, "STATIC", "installer", WS_POPUP, 4000, 3000, 400, 300, nullptr,
                                   nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(installer, nullptr);
  ShowWindow(installer, SW_SHOWNOACTIVATE);
  CancellingNetwork network;
  std::string list;
  EXPECT_EQ(SearchNetworkPrinters(installer, network, "Velkora printer search", "Looking", "Stop", &list), -1223);
  EXPECT_TRUE(network.visible);
  EXPECT_NEAR((network.place.left + network.place.right) / 2, 4200, 1);
  EXPECT_NEAR((network.place.top + network.place.bottom) / 2, 3150, 1);
  EXPECT_EQ(list, "\\\\ALPHA\\Laser: Second floor");
  DestroyWindow(installer);
}

TEST(Zebnsis, NetworkPrinterListExport) {
  // Wine's network has no printer shares: the search ends by itself with an empty list.
  EXPECT_EQ(Call("_GetNetworkPrinterList", {"", "", ""}), (Texts{"", "0"}));
  // Missing texts keep the template's and the call still searches.
  auto fn = reinterpret_cast<PluginFn>(GetProcAddress(Plugin(), "_GetNetworkPrinterList"));
  ASSERT_NE(fn, nullptr);
  InstallerStack stack(1024);
  char variables[1024] = {};
  fn(nullptr, 1024, variables, stack.Top(), nullptr);
  EXPECT_EQ(stack.Contents(), (Texts{"", "0"}));
}

}  // namespace
}  // namespace zeb
