/*
 * Reads configuration values and reads and writes the work file's [Device] section through the
 * Windows profile functions. CWinProfile gives UTF-8 text, while CWinWorkFile keeps device values
 * in UTF-16 all the way. Its two writing methods first call MakeUnicode, because the file's
 * encoding decides which characters survive the write. Sizes count wide characters with the
 * terminator, so a longer value is cut.
 */
#include "win_profile.h"

#include <windows.h>

namespace q7 {

bool CWinProfile::Exists() const { return GetFileAttributesW(Wide(path_).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string CWinProfile::String(const std::string& section, const std::string& key, const std::string& byDefault,
                                size_t size) const {
  // With no room even for the terminator there is nothing to ask for. A size of 4 gives at most 3
  // characters: "abcdef" comes back as "abc".
  if (size == 0) return std::string();
  std::wstring buffer(size, L'\0');
  const DWORD n = GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(byDefault).c_str(),
                                           &buffer[0], static_cast<DWORD>(size), Wide(path_).c_str());
  buffer.resize(n);
  return Utf8(buffer);
}

int CWinProfile::Int(const std::string& section, const std::string& key, int byDefault) const {
  // The system function returns an unsigned number; the cast brings a default of -1 back as -1.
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

namespace {

// The profile functions keep a file's encoding: one that starts as UTF-16LE with its mark keeps
// every character of a value, an ANSI one loses those outside the code page. A work file left
// in ANSI (by an earlier version, or by hand) is rewritten as UTF-16LE with its content.
void MakeUnicode(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  std::string bytes;
  if (file != INVALID_HANDLE_VALUE) {
    const DWORD size = GetFileSize(file, nullptr);
    if (size != INVALID_FILE_SIZE && size < (1u << 20)) {
      bytes.resize(size);
      DWORD read = 0;
      if (!ReadFile(file, bytes.empty() ? nullptr : &bytes[0], size, &read, nullptr)) read = 0;
      bytes.resize(read);
    }
    CloseHandle(file);
  }
  // The casts matter where char is signed: 0xFF would otherwise compare as -1 and the mark would
  // go unseen.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
    return;
  // The mark goes first and the converted text starts at index 1. A missing or empty file comes
  // out with the mark alone, enough for later writes to be in UTF-16LE.
  std::wstring text(1, L'\xFEFF');
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n > 0) {
    text.resize(1 + static_cast<size_t>(n));
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &text[1], n);
  }
  file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

void CWinWorkFile::DeleteDeviceSection() {
  MakeUnicode(Wide(path_));
  // A null key removes the whole [Device] section.
  WritePrivateProfileStringW(L"Device", nullptr, nullptr, Wide(path_).c_str());
}

void CWinWorkFile::WriteDeviceValue(const std::string& key, const std::u16string& value) {
  MakeUnicode(Wide(path_));
  const std::wstring text(value.begin(), value.end());  // UTF-16 either way on Windows
  WritePrivateProfileStringW(L"Device", Wide(key).c_str(), text.c_str(), Wide(path_).c_str());
}

std::u16string CWinWorkFile::ReadDeviceValue(const std::string& key, size_t size) {
  if (size == 0) return std::u16string();
  std::wstring buffer(size, L'\0');
  const DWORD n = GetPrivateProfileStringW(L"Device", Wide(key).c_str(), L"", &buffer[0], static_cast<DWORD>(size),
                                           Wide(path_).c_str());
  // Just the n characters copied are returned, without the buffer's zeroed rest; a missing key
  // gives empty text.
  return std::u16string(buffer.begin(), buffer.begin() + n);
}

}  // namespace q7
