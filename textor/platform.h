// What the message-text core needs from the system: boxes, the code page's lead bytes, full paths,
// a check of caller memory and the details-key setting. Implemented once for Win32
// (textor/win) and faked in the native tests. The core never shows a box itself.
#pragma once
#include <cstddef>
#include <string>

namespace textor {

// Box styles the core asks for (the values of the system's message-box flags).
enum BoxStyle : unsigned {
  kBoxIconError = 0x10,
};

class Platform {
 public:
  virtual ~Platform() = default;

  // A modal box; owner is the caller's window or null. Returns the box's answer.
  virtual int ShowBox(void* owner, const std::string& text, const std::string& caption, unsigned style) = 0;

  // True for the first byte of a double-byte character in the system's code page.
  virtual bool IsLeadByte(unsigned char c) const = 0;

  // The full form of a path. With mustExist, false and the system's error code when the file
  // does not exist (full may still hold the full form).
  virtual bool FullPath(const std::string& path, bool mustExist, std::string* full, int* error) const = 0;

  // Caller memory: how many bytes of a zero-ended text can be read (at most max, the zero not
  // counted), and whether n bytes can be read. Natively the caller is trusted.
  virtual std::size_t ReadableLength(const char* text, std::size_t max) const = 0;
  virtual bool CanRead(const void* p, std::size_t n) const = 0;

  // The details-file key as set for this installation (16 hex digits); empty when not set.
  virtual std::string DetailsKeySetting() const = 0;
};

}  // namespace textor
