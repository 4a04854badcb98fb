// UTF-8, UTF-16 and the program's wide text (UTF-16 where wchar_t has 16 bits, as on Windows;
// UTF-32 where it has 32), converted by the same rules everywhere. No character is a surrogate
// value or lies above U+10FFFF; in UTF-8 an overlong form, a cut sequence or a stray byte starts
// none either. Where a conversion cannot refuse, what is no character becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vk {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The character the UTF-8 text starts with and the bytes it takes; length 0 (and code 0) when the
// text is empty or its first byte starts no character.
struct Utf8Char {
  char32_t code = 0;
  size_t length = 0;
};
Utf8Char DecodeUtf8(std::string_view text);

// Appends the UTF-8 form of a character; a surrogate value or one above U+10FFFF appends U+FFFD.
void AppendUtf8(std::string& out, char32_t c);
// Appends a character as wide text: a surrogate pair above U+FFFF where wchar_t has 16 bits; a
// value above U+10FFFF appends U+FFFD, a surrogate value stays as it is.
void AppendWide(std::wstring& out, char32_t c);

// True when the text is UTF-8 whole: every byte belongs to a character.
bool IsValidUtf8(std::string_view text);

// UTF-8 text as UTF-16: false (and the output cleared) when it is not valid UTF-8.
bool Utf8ToUtf16(std::string_view utf8, std::u16string* out);
// UTF-8 text as UTF-16 or as wide text, each byte that starts no character as U+FFFD.
std::u16string Utf16(std::string_view utf8);
std::wstring Wide(std::string_view utf8);

// UTF-16 or wide text as UTF-8: a pair of surrogates is one character, a half alone (and in
// UTF-32 a value above U+10FFFF) becomes U+FFFD.
std::string Utf8(std::u16string_view text);
std::string Utf8(std::wstring_view text);

// Wide text as UTF-16, as the engine takes text whatever the width of wchar_t: unchanged where
// wchar_t has 16 bits; else a pair above U+FFFF, U+FFFD above U+10FFFF, surrogate values as they are.
std::u16string Utf16(std::wstring_view text);

}  // namespace vk
