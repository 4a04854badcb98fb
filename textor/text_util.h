// Small byte-text helpers shared by the parser, the lookup and the substitutions.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace textor {

class Platform;

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A number with the usual prefix rules (0x hexadecimal, leading 0 octal, else decimal), read from
// text[*pos], which must be a digit; *pos moves past it. Saturates at 0xFFFFFFFF, so a caller that
// keeps 16 bits gets 0xFFFF for an overlong number on every build.
std::uint32_t ReadNumber(std::string_view text, std::size_t* pos);

// ASCII upper case; the trail bytes of double-byte characters are left alone.
std::string UpperCase(std::string_view text, const Platform& platform);

// Number of bytes of the character at text[i]: 2 for a lead byte with its trail, else 1.
std::size_t CharLength(std::string_view text, std::size_t i, const Platform& platform);

// printf into a string, cut to size - 1 characters (the library's fixed text buffers).
std::string FormatText(std::size_t size, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// The text cut to size - 1 characters (a buffer of size bytes with its ending zero).
inline std::string Cut(std::string text, std::size_t size) {
  if (size == 0) return std::string();
  if (text.size() > size - 1) text.resize(size - 1);
  return text;
}

}  // namespace textor
