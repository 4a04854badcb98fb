#include "foundation/win/profile_file_win.h"

#include <windows.h>

#include <vector>

namespace {

// The profile function's answer in a buffer that grows until it holds it all: the function
// fills the buffer and answers size - 1 (one string) or size - 2 (a list) when it did not fit.
template <class Read>
std::vector<wchar_t> ReadWhole(Read read, DWORD cut) {
  std::vector<wchar_t> buffer(512);
  for (;;) {
    DWORD n = read(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n + cut < buffer.size() || buffer.size() >= (1u << 24)) {
      buffer.resize(n + 1);
      return buffer;
    }
    buffer.assign(buffer.size() * 4, L'\0');
  }
}

}  // namespace

CString WinProfileFile::ReadString(const wchar_t* section, const wchar_t* key, const wchar_t* fallback) {
  std::vector<wchar_t> value = ReadWhole(
      [&](wchar_t* b, DWORD size) {
        return GetPrivateProfileStringW(section, key, fallback ? fallback : L"", b, size, m_path);
      },
      1);
  return CString(value.data());
}

bool WinProfileFile::WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  return WritePrivateProfileStringW(section, key, value ? value : L"", m_path) != 0;
}

bool WinProfileFile::RemoveKey(const wchar_t* section, const wchar_t* key) {
  if (GetFileAttributesW(m_path) == INVALID_FILE_ATTRIBUTES) return true;
  return WritePrivateProfileStringW(section, key, nullptr, m_path) != 0;
}

std::vector<CString> WinProfileFile::SectionKeys(const wchar_t* section) {
  std::vector<wchar_t> list = ReadWhole(
      [&](wchar_t* b, DWORD size) { return GetPrivateProfileStringW(section, nullptr, L"", b, size, m_path); }, 2);
  std::vector<CString> keys;
  for (const wchar_t* p = list.data(); p < list.data() + list.size() && *p; p += wcslen(p) + 1) keys.emplace_back(p);
  return keys;
}
