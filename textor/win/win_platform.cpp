/*
 * Implements the core's platform on Win32 and the checks that exports run on caller pointers. The
 * memory checks ask VirtualQuery about one region after another and never read a byte before its
 * region is known to be readable. Paths and the key setting come from system calls, with failures
 * reported as an error code or an empty string.
 */
#include "win_platform.h"

#include <vector>

#include "platform/ui_seam.h"

namespace textor::win {

namespace {

// A guard page is refused even if its other bits allow access, since touching it would raise an
// exception and use up the guard.
bool RegionAllows(const MEMORY_BASIC_INFORMATION& region, bool write) {
  if (region.State != MEM_COMMIT || (region.Protect & (PAGE_GUARD | PAGE_NOACCESS))) return false;
  DWORD writable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  DWORD readable = writable | PAGE_READONLY | PAGE_EXECUTE_READ;
  return (region.Protect & (write ? writable : readable)) != 0;
}

}  // namespace

bool CanAccess(const void* p, std::size_t n, bool write) {
  if (!p) return false;
  // The sum wraps for a huge n, which the next test catches. With n of 0 and a non-null p the loop
  // never runs and the answer is true.
  std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p), end = at + n;
  if (end < at) return false;
  while (at < end) {
    MEMORY_BASIC_INFORMATION region;
    if (!VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof region) || !RegionAllows(region, write))
      return false;
    // Continues at the region's end: 0x20 bytes at 0x10FF0 in a region ending at 0x11000 need a
    // second query for the last 0x10.
    at = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
  }
  return true;
}

std::size_t ReadableTextLength(const char* text, std::size_t max) {
  if (!text) return 0;
  std::size_t n = 0;
  while (n < max) {
    MEMORY_BASIC_INFORMATION region;
    if (!VirtualQuery(text + n, &region, sizeof region) || !RegionAllows(region, false)) return n;
    const char* regionEnd = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    for (; n < max && text + n < regionEnd; ++n)
      if (text[n] == '\0') return n;
  }
  return n;
}

// The length alone cannot tell a zero from unreadable memory or the limit, so the stopping byte is
// checked again. With max 4, "abc" passes and "abcd" gives null.
const char* ReadableText(const char* text, std::size_t max) {
  std::size_t n = ReadableTextLength(text, max);
  return n < max && CanAccess(text + n, 1, false) && text[n] == '\0' ? text : nullptr;
}

int Win32Platform::ShowBox(void* owner, const std::string& text, const std::string& caption, unsigned style) {
  return vk::ui::ShowMessageBoxA(static_cast<HWND>(owner), text.c_str(), caption.c_str(), style);
}

bool Win32Platform::FullPath(const std::string& path, bool mustExist, std::string* full, int* error) const {
  full->clear();
  DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) {
    *error = static_cast<int>(GetLastError());
    return false;
  }
  // The sizing call counts the ending zero, while the second call returns the length without it; a
  // result that reaches the buffer size means the path did not fit.
  std::vector<char> buffer(needed + 1);
  DWORD n = GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  if (n == 0 || n >= buffer.size()) {
    *error = static_cast<int>(GetLastError());
    return false;
  }
  full->assign(buffer.data(), n);
  if (mustExist && GetFileAttributesA(full->c_str()) == INVALID_FILE_ATTRIBUTES) {
    *error = static_cast<int>(GetLastError());
    return false;
  }
  return true;
}

std::string Win32Platform::DetailsKeySetting() const {
  char module[MAX_PATH];
  DWORD n = GetModuleFileNameA(module_, module, MAX_PATH);
  // A result of MAX_PATH means the module path was cut, so no folder can be taken from it.
  if (n == 0 || n >= MAX_PATH) return std::string();
  std::string ini(module, n);
  std::size_t slash = ini.find_last_of("\\/");
  ini = (slash == std::string::npos ? std::string() : ini.substr(0, slash + 1)) + "Textor32.ini";
  char key[64] = "";
  GetPrivateProfileStringA("Details", "Key", "", key, sizeof key, ini.c_str());
  return key;
}

}  // namespace textor::win
