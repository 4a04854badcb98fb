// The message-text core's platform on Windows: boxes through the system's one box seam, the
// ANSI code page's lead bytes, full paths, checks of caller memory, and the details-key setting
// from "Textor32.ini" beside the library:
//
//   [Details]
//   Key=5465787426f72332     ; 16 hex digits, the 8 bytes that unscramble "SYSTEM.@PI"
#pragma once
#include <windows.h>

#include "textor/platform.h"

namespace textor::win {

// Caller memory: n bytes that can be read (or written) now.
bool CanAccess(const void* p, std::size_t n, bool write);
// Bytes of a zero-ended text that can be read, at most max, the zero not counted.
std::size_t ReadableTextLength(const char* text, std::size_t max);
// The text when it is readable and ends within max bytes, else null.
const char* ReadableText(const char* text, std::size_t max);

class Win32Platform : public Platform {
 public:
  explicit Win32Platform(HMODULE module) : module_(module) {}

  int ShowBox(void* owner, const std::string& text, const std::string& caption, unsigned style) override;
  bool IsLeadByte(unsigned char c) const override { return IsDBCSLeadByte(c) != 0; }
  bool FullPath(const std::string& path, bool mustExist, std::string* full, int* error) const override;
  std::size_t ReadableLength(const char* text, std::size_t max) const override { return ReadableTextLength(text, max); }
  bool CanRead(const void* p, std::size_t n) const override { return CanAccess(p, n, false); }
  std::string DetailsKeySetting() const override;

 private:
  HMODULE module_;
};

}  // namespace textor::win
