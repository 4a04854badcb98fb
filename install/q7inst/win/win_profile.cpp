#include "win_profile.h"

#include <windows.h>

namespace q7 {

std::wstring Wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(n), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &text[0], n, nullptr, nullptr);
  return text;
}

bool CWinProfile::Exists() const { return GetFileAttributesW(Wide(path_).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string CWinProfile::String(const std::string& section, const std::string& key, const std::string& byDefault,
                                size_t size) const {
  if (size == 0) return std::string();
  std::wstring buffer(size, L'\0');
  const DWORD n = GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(byDefault).c_str(),
                                           &buffer[0], static_cast<DWORD>(size), Wide(path_).c_str());
  buffer.resize(n);
  return Utf8(buffer);
}

int CWinProfile::Int(const std::string& section, const std::string& key, int byDefault) const {
  return static_cast<int>(
      GetPrivateProfileIntW(Wide(section).c_str(), Wide(key).c_str(), byDefault, Wide(path_).c_str()));
}

std::vector<std::string> CWinProfile::Keys(const std::string& section, size_t size) const {
  std::wstring buffer(size + 1, L'\0');
  const DWORD n = GetPrivateProfileStringW(Wide(section).c_str(), nullptr, L"", &buffer[0], static_cast<DWORD>(size),
                                           Wide(path_).c_str());
  std::vector<std::string> keys;
  // A list cut by the buffer ends with a cut key, which is dropped.
  const bool cut = size >= 2 && n == size - 2;
  size_t start = 0;
  while (start < n) {
    const size_t end = buffer.find(L'\0', start);
    if (end == start || end == std::wstring::npos) break;
    if (!(cut && end >= n)) keys.push_back(Utf8(buffer.substr(start, end - start)));
    start = end + 1;
  }
  return keys;
}

}  // namespace q7
