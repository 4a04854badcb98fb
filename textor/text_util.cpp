/*
 * Reads numbers, steps through text one whole character at a time, upper-cases ASCII and formats
 * into strings of limited length; UpperCase moves by CharLength so that a trail byte is not taken
 * for a letter.
 */
#include "text_util.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform.h"

namespace textor {

namespace {

// 99 lies above every base, so the one test against base in ReadNumber stops at non-digits and at
// digits too large for it, such as '8' in octal.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

}  // namespace

std::uint32_t ReadNumber(std::string_view text, std::size_t* pos) {
  std::size_t i = *pos;
  int base = 10;
  if (i < text.size() && text[i] == '0') {
    base = 8;
    // The prefix counts only with a hexadecimal digit behind it: "0xG" gives 0 and leaves *pos at
    // the x.
    if (i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && DigitValue(text[i + 2]) < 16) {
      base = 16;
      i += 2;
    }
  }
  std::uint64_t value = 0;
  while (i < text.size() && DigitValue(text[i]) < base) {
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(DigitValue(text[i]));
    // The loop goes on after this, so *pos still ends up past the whole number.
    if (value > 0xFFFFFFFFu) value = 0x100000000u;  // stays saturated, never wraps
    ++i;
  }
  *pos = i;
  return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

std::size_t CharLength(std::string_view text, std::size_t i, const Platform& platform) {
  if (i + 1 < text.size() && platform.IsLeadByte(static_cast<unsigned char>(text[i]))) return 2;
  return 1;
}

std::string UpperCase(std::string_view text, const Platform& platform) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size();) {
    std::size_t n = CharLength(out, i, platform);
    if (n == 1 && out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
    i += n;
  }
  return out;
}

std::string FormatText(std::size_t size, const char* format, ...) {
  std::vector<char> buffer(size == 0 ? 1 : size);
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  if (n < 0) return std::string();
  return std::string(buffer.data());
}

}  // namespace textor
