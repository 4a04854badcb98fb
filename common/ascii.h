// Letter case of ASCII text, as the C library's "C" locale sees it: only 'A' to 'Z' and 'a' to
// 'z' have a case; every other byte, UTF-8 ones included, stays as it is. For names of services,
// devices, files and protocol words, never for the user's text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vk {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiLower(std::string text) {
  for (char& c : text) c = AsciiLower(c);
  return text;
}

// The same text but for the case of ASCII letters.
constexpr bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

constexpr bool StartsWithNoCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && EqualNoCase(text.substr(0, start.size()), start);
}

}  // namespace vk
