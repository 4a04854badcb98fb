/*
 * Converts text between UTF-16 and the thread's ANSI code page, and fills buffers with system
 * random bytes. Each conversion calls the API twice, first for the length, then for the data.
 */
#include "sessions/win/competition_win.h"

#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <vector>

std::string ThreadAnsiCodePage::ToAnsi(const CString& text) {
  if (text.IsEmpty()) return {};
  const int n = WideCharToMultiByte(CP_THREAD_ACP, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  // The explicit input length keeps a terminator out of n, so the string holds just the text.
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_THREAD_ACP, 0, text, text.GetLength(), out.data(), n, nullptr, nullptr);
  return out;
}

CString ThreadAnsiCodePage::FromAnsi(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int n = MultiByteToWideChar(CP_THREAD_ACP, 0, bytes.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::vector<wchar_t> out(static_cast<std::size_t>(n));
  MultiByteToWideChar(CP_THREAD_ACP, 0, bytes.data(), size, out.data(), n);
  return CString(out.data(), n);
}

bool SystemRandomBytes(std::uint8_t* buffer, std::size_t count) {
  // A negative NTSTATUS means failure.
  return BCryptGenRandom(nullptr, buffer, static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0;
}
