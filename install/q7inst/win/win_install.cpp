/*
 * Carries out the install entry's requests against the registry, the process and the locale
 * functions, converting between UTF-8 and wide text at the border. Both registry setters end in
 * SetValue, and both UserLanguage methods in UserLanguageAbbreviation, so the two callers get the
 * same answer. Path and language queries report failure or a cut result as empty text. The running
 * event is the one resource held between calls, and its handle belongs to CWinInstallProcess.
 */
#include "win_install.h"

#include <string>

#include "platform/ui_seam.h"
#include "win_profile.h"

namespace q7 {

namespace {

// Opens the key under HKEY_LOCAL_MACHINE, creating it when missing, and writes one value; size
// counts bytes. False means that either step failed.
bool SetValue(const std::string& key, const std::string& name, DWORD type, const void* data, DWORD size, bool view64) {
  HKEY handle = nullptr;
  // The 64-bit view flag is ignored by 32-bit Windows; under WOW64 it reaches the native view.
  const REGSAM access = KEY_SET_VALUE | (view64 ? KEY_WOW64_64KEY : 0);
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, Wide(key).c_str(), 0, nullptr, 0, access, nullptr, &handle, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const bool set =
      RegSetValueExW(handle, Wide(name).c_str(), 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
  RegCloseKey(handle);
  return set;
}

BOOL CALLBACK AddGroup(LGRPID group, LPWSTR, LPWSTR, DWORD, LONG_PTR param) {
  reinterpret_cast<std::vector<std::string>*>(param)->push_back(std::to_string(group));
  // TRUE keeps the enumeration going; FALSE would end it after the first group.
  return TRUE;
}

}  // namespace

bool CWinRegistry::SetBinary(const std::string& key, const std::string& name, const std::vector<uint8_t>& data,
                             bool view64) {
  return SetValue(key, name, REG_BINARY, data.data(), static_cast<DWORD>(data.size()), view64);
}

bool CWinRegistry::SetString(const std::string& key, const std::string& name, const std::string& value, bool view64) {
  const std::wstring wide = Wide(value);
  // The registry expects the size of a string in bytes with its terminator: "abc" is (3 + 1) * 2 =
  // 8.
  return SetValue(key, name, REG_SZ, wide.c_str(), static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)), view64);
}

bool CWinInstallProcess::IsWow64() {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  // The function is looked up at run time, so a system without it gives false instead of failing
  // to load this module.
  auto isWow64 = reinterpret_cast<IsWow64ProcessFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "IsWow64Process")));
  BOOL wow64 = FALSE;
  return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
}

std::string CWinInstallProcess::UserLanguage() { return UserLanguageAbbreviation(); }

std::string CWinInstallProcess::LibraryPath() {
  wchar_t path[MAX_PATH] = L"";
  const DWORD n = GetModuleFileNameW(library_, path, MAX_PATH);
  // A return of MAX_PATH means the path was cut, so it counts as a failure.
  return n > 0 && n < MAX_PATH ? Utf8(path) : std::string();
}

void CWinInstallProcess::SetRunningEvent(bool running) {
  if (running && !running_) {
    // The named event exists as long as a handle to it is open, so holding the handle is the
    // signal to others. It is manual-reset and starts signaled. Repeated calls with the same state
    // change nothing.
    running_ = CreateEventW(nullptr, TRUE, TRUE, L"ZEB.Q7inst.Running");
  } else if (!running && running_) {
    CloseHandle(running_);
    running_ = nullptr;
  }
}

void CWinConfigHost::ShowMessage(const std::string& text, const std::string& caption, bool warning) {
  vk::ui::ShowMessageBoxW(nullptr, Wide(text).c_str(), Wide(caption).c_str(), MB_OK | (warning ? MB_ICONWARNING : 0));
}

std::vector<std::string> CWinConfigHost::InstalledLanguageGroups() {
  std::vector<std::string> groups;
  // The callback runs before this call returns, so passing the address of a local list is sound.
  EnumSystemLanguageGroupsW(AddGroup, LGRPID_INSTALLED, reinterpret_cast<LONG_PTR>(&groups));
  return groups;
}

std::string CWinConfigHost::UserLanguage() { return UserLanguageAbbreviation(); }

std::string UserLanguageAbbreviation() {
  wchar_t name[21] = L"";
  const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  return GetLocaleInfoW(locale, LOCALE_SABBREVLANGNAME, name, 21) > 0 ? Utf8(name) : std::string();
}

const std::string& WorkFilePath() {
  static const std::string path = [] {
    wchar_t folder[MAX_PATH + 1] = L"";
    const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    // GetTempPathW ends the folder with a backslash, so the name is appended directly.
    return (n > 0 && n <= MAX_PATH ? Utf8(folder) : std::string()) + "q7inst.ini";
  }();
  return path;
}

std::string CurrentFolderPath() {
  wchar_t folder[MAX_PATH] = L"";
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, folder);
  std::string path = n > 0 && n < MAX_PATH ? Utf8(folder) : std::string();
  // A drive's root is the case that ends with a backslash: "C:\" becomes "C:".
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

}  // namespace q7
