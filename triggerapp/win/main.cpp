// Quillset: the trigger app as a plain Win32 program.
//
// It was designed as a Windows Runtime app (a XAML application and page, the core dispatcher,
// protocol activation declared in its package, Windows Runtime sockets, the app's property set
// and local folder). MinGW cannot build that and Wine cannot run it, so here: a dialog for the
// page, posted window messages for the dispatcher, an HKCU registration of "velkoratrigger://"
// with one instance for activation, and the hub's socket layer for the sockets. There is no
// Bluetooth LE here either: the emulated trigger unit is the program's backend.
//
// Command line: /hub:<port> and /announce:<port> move the hub's port and the announcement port
// (tests only); /pulls:<ms> makes the emulated unit's trigger pull every so often; a URI given by
// the URI scheme is accepted and not read.
#include "emulated/emulated_trigger.h"
#include "hub_link.h"
#include "main_dlg.h"
#include "main_page.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cwchar>
#include <filesystem>
#include <string>

namespace {

constexpr const wchar_t* kInstanceMutex = L"Local\\VelkoraQuillset";
constexpr const wchar_t* kSchemeKey = L"Software\\Classes\\velkoratrigger";
constexpr const wchar_t* kSettingsKey = L"Software\\Velkora\\Quillset";

struct CommandLine {
  uint16_t hubPort = 11711;
  uint16_t announcePort = 9192;
  uint32_t pullsMs = 0;
};

// "/name:<number>" within range, else the default stays.
void ReadNumber(const wchar_t* argument, const wchar_t* name, uint32_t maximum, uint32_t* value) {
  const size_t n = std::wcslen(name);
  if (_wcsnicmp(argument, name, n) != 0) return;
  wchar_t* end = nullptr;
  const unsigned long number = std::wcstoul(argument + n, &end, 10);
  if (end == argument + n || *end != L'\0' || number == 0 || number > maximum) return;
  *value = static_cast<uint32_t>(number);
}

CommandLine ParseCommandLine() {
  CommandLine command;
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!arguments) return command;
  for (int i = 1; i < count; ++i) {
    uint32_t hub = command.hubPort;
    uint32_t announce = command.announcePort;
    ReadNumber(arguments[i], L"/hub:", 65535, &hub);
    ReadNumber(arguments[i], L"/announce:", 65535, &announce);
    ReadNumber(arguments[i], L"/pulls:", 3600000, &command.pullsMs);
    command.hubPort = static_cast<uint16_t>(hub);
    command.announcePort = static_cast<uint16_t>(announce);
  }
  LocalFree(arguments);
  return command;
}

std::wstring ProgramPath() {
  wchar_t path[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
  return std::wstring(path, n);
}

std::wstring ReadString(HKEY key, const wchar_t* name) {
  wchar_t value[MAX_PATH * 4] = {};
  DWORD size = sizeof value - sizeof(wchar_t);
  DWORD type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return std::wstring();
  }
  return value;
}

bool WriteString(HKEY key, const wchar_t* name, const std::wstring& value) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// "velkoratrigger://" opens this program, written when missing or naming another one.
void RegisterUriScheme() {
  const std::wstring command = L"\"" + ProgramPath() + L"\" \"%1\"";
  HKEY scheme = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kSchemeKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &scheme, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  HKEY open = nullptr;
  if (RegCreateKeyExW(scheme, L"shell\\open\\command", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &open, nullptr) ==
      ERROR_SUCCESS) {
    if (ReadString(open, nullptr) != command) {
      WriteString(scheme, nullptr, L"URL:Velkora trigger unit");
      WriteString(scheme, L"URL Protocol", L"");
      WriteString(open, nullptr, command);
    }
    RegCloseKey(open);
  }
  RegCloseKey(scheme);
}

// The address of the unit in use, kept from run to run.
class RegistryUnitMemory : public trigger::UnitMemory {
 public:
  std::string Load() override {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::string();
    const std::wstring value = ReadString(key, L"TriggerUnitAddress");
    RegCloseKey(key);
    return std::string(value.begin(), value.end());  // an address is ASCII
  }
  void Save(const std::string& address) override {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
      return;
    }
    WriteString(key, L"TriggerUnitAddress", std::wstring(address.begin(), address.end()));
    RegCloseKey(key);
  }
};

// %LOCALAPPDATA%\Velkora\Quillset, as UTF-8.
std::string LocalFolder() {
  wchar_t base[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, base) != S_OK) return ".";
  const std::filesystem::path folder = std::filesystem::path(base) / L"Velkora" / L"Quillset";
  return folder.u8string();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // One instance: a second start (also through "velkoratrigger://") brings the first forward and
  // leaves its unit and hub link alone.
  HANDLE single = CreateMutexW(nullptr, FALSE, kInstanceMutex);
  if (single && GetLastError() == ERROR_ALREADY_EXISTS) {
    HWND first = nullptr;
    for (int i = 0; i < 50 && !first; ++i) {
      first = FindWindowW(L"#32770", CQuillsetDlg::kTitle);
      if (!first) Sleep(100);  // the first may still be opening its window
    }
    if (first) {
      if (IsIconic(first)) ShowWindow(first, SW_RESTORE);
      SetForegroundWindow(first);
    }
    CloseHandle(single);
    return 0;
  }
  RegisterUriScheme();

  const CommandLine command = ParseCommandLine();
  trigger::SteadyClock clock;
  trigger::CEmulatedTriggerRadio radio(clock);
  const int unit0 = radio.AddUnit("c0:ff:ee:00:00:01");
  if (command.pullsMs) radio.SetPeriodicPulls(unit0, command.pullsMs);
  trigger::CVelkoraTriggerUnit unit(radio, clock);
  trigger::HubLinkOptions options;
  options.hubPort = command.hubPort;
  options.announcePort = command.announcePort;
  trigger::CRovAzovezConnection link(clock, options);
  trigger::PageHubLinkAdapter hub(link);
  RegistryUnitMemory memory;
  CQuillsetDlg dialog;
  {
    trigger::CMainPage page(unit, hub, dialog, dialog, memory, LocalFolder());
    dialog.SetPage(&page);
    dialog.DoModal(instance);
    // Nothing reaches the page once the unit is closed and the link has stopped.
    unit.Close();
    link.Stop();
    dialog.SetPage(nullptr);
  }
  if (single) CloseHandle(single);
  return 0;
}
