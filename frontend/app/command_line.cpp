#include "app/command_line.h"

#include "app/frame_core.h"

#include <cstring>
#include <cwchar>

int ParseOptionArgument(const wchar_t* atOption, wchar_t* buffer, int size) {
  if (size <= 0) return 0;
  buffer[0] = 0;
  if (atOption == nullptr) return 0;
  const wchar_t* p = atOption;
  while (*p != 0 && *p != L' ') ++p;
  while (*p == L' ') ++p;
  wchar_t end = L' ';
  if (*p == L'"') {
    end = L'"';
    ++p;
  }
  // At most kOptionArgumentSize characters are read, at most size - 1 kept.
  int kept = 0;
  for (int read = 0; *p != 0 && *p != end && read < kOptionArgumentSize; ++p, ++read)
    if (kept < size - 1) buffer[kept++] = *p;
  buffer[kept] = 0;
  return kept;
}

CString OptionValue(const wchar_t* commandLine, const wchar_t* option) {
  if (commandLine == nullptr) return CString();
  const wchar_t* at = std::wcsstr(commandLine, option);
  if (at == nullptr) return CString();
  wchar_t value[kOptionArgumentSize];
  const int n = ParseOptionArgument(at, value, kOptionArgumentSize);
  return CString(value, n);
}

std::optional<CString> CommandLineFromCopyData(std::uintptr_t dwData, std::uint32_t bytes, const void* data) {
  if (dwData != 1 || data == nullptr || bytes == 0 || bytes % sizeof(char16_t) != 0 || bytes > kMaxCopyDataBytes)
    return std::nullopt;
  // The block's bytes are copied out rather than read in place as wide characters: nothing is
  // assumed of the sender's alignment.
  const std::size_t count = bytes / sizeof(char16_t);
  CString text;
  const auto* raw = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < count; ++i) {
    char16_t c = 0;
    std::memcpy(&c, raw + i * sizeof c, sizeof c);
    if (c == 0) return text;
    text += static_cast<wchar_t>(c);
  }
  return std::nullopt;  // no terminating NUL within the block
}

void FrameCore::OnImportWorld() {
  CString layoutPath;
  const CommandLinePort::WorldImport imported = commandLine.ImportChosenWorld(&layoutPath);
  // Cancelled or failed: the import said why, and nothing changes here.
  if (imported == CommandLinePort::WorldImport::kNotImported) return;
  OpenImportedWorld(imported, layoutPath);
}
