/*
 * Serves the engine's requests for settings, registry values, timer resolution, version numbers
 * and locks through Win32 calls. OpenRegistry has to succeed before values can be read or written;
 * until then, and again after CloseRegistry, both calls return false. Failures come back as an
 * empty string, false or 0 rather than as exceptions.
 */
#include "win_platform.h"

#include <mmsystem.h>

#include <vector>

namespace vk::engine {

namespace {
constexpr const char* kSettingsFile = "VKGRAPH.INI";
constexpr const char* kRegistryKey = "Software\\Velkora Corporation\\VKGraph";
constexpr UINT kTimerResolution = 10;
}  // namespace

// A missing key gives an empty string, the default passed in. The buffer holds 63 characters and a
// terminator, so a longer value is cut.
std::string WinPlatform::ReadSetting(const char* section, const char* key) {
  char buffer[64] = {};
  DWORD n = GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, kSettingsFile);
  return std::string(buffer, n);
}

bool WinPlatform::OpenRegistry() {
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kRegistryKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_, nullptr) !=
      ERROR_SUCCESS) {
    key_ = nullptr;
    return false;
  }
  // The subkey is optional: failing to open it leaves backups_ null and the call still succeeds.
  if (RegCreateKeyExA(key_, "V3Backups", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &backups_, nullptr) !=
      ERROR_SUCCESS)
    backups_ = nullptr;
  return true;
}

bool WinPlatform::ReadRegistryValue(const char* name, uint32_t* value) {
  if (key_ == nullptr) return false;
  DWORD data = 0, size = sizeof data, type = 0;
  // Exactly four bytes are required; on failure *value keeps what it had.
  if (RegQueryValueExA(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
      size != sizeof data)
    return false;
  *value = data;
  return true;
}

bool WinPlatform::WriteRegistryValue(const char* name, uint32_t value) {
  if (key_ == nullptr) return false;
  DWORD data = value;
  return RegSetValueExA(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) == ERROR_SUCCESS;
}

void WinPlatform::CloseRegistry() {
  if (backups_ != nullptr) RegCloseKey(backups_);
  if (key_ != nullptr) RegCloseKey(key_);
  // Clearing both handles makes a second call do nothing.
  backups_ = key_ = nullptr;
}

// From Windows 8.1 on, the number reported depends on the compatibility manifest of the running
// program.
int WinPlatform::OsMajorVersion() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExA(&info)) return 0;
#pragma GCC diagnostic pop
  return static_cast<int>(info.dwMajorVersion);
}

// Windows expects each timeBeginPeriod to be matched by a timeEndPeriod with the same value, hence
// the shared constant.
void WinPlatform::RequestTimerResolution() { timeBeginPeriod(kTimerResolution); }
void WinPlatform::ReleaseTimerResolution() { timeEndPeriod(kTimerResolution); }
uint32_t WinPlatform::LibraryVersion() { return ModuleFileVersion(module_); }

uint32_t ModuleFileVersion(HMODULE module) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
  // A result that fills the buffer means the path was cut.
  if (n == 0 || n >= MAX_PATH) return 0;
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return 0;
  std::vector<char> data(size);
  if (!GetFileVersionInfoA(path, 0, size, data.data())) return 0;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  // info points into data, so the fields must be read while the vector lives.
  if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &length) || info == nullptr ||
      length != sizeof(VS_FIXEDFILEINFO))
    return 0;
  uint32_t major = HIWORD(info->dwFileVersionMS), minor = LOWORD(info->dwFileVersionMS);
  uint32_t build = HIWORD(info->dwFileVersionLS);
  // Version 4.2.15 gives 215 in the low word and 4 in the high word, 262359 in all.
  return (minor * 100 + build) | (major << 16);
}

namespace {

// A thread that holds the section may enter it again, but must leave it as many times as it
// entered.
class CriticalSectionLock final : public EngineLock {
 public:
  CriticalSectionLock() { InitializeCriticalSection(&section_); }
  ~CriticalSectionLock() override { DeleteCriticalSection(&section_); }
  void lock() override { EnterCriticalSection(&section_); }
  void unlock() override { LeaveCriticalSection(&section_); }

 private:
  CRITICAL_SECTION section_;
};

}  // namespace

std::unique_ptr<EngineLock> WinPlatform::CreateLock() { return std::make_unique<CriticalSectionLock>(); }

}  // namespace vk::engine
