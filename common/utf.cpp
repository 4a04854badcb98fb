/*
 * Converts text between UTF-8, UTF-16 and wchar_t strings one character at a time. DecodeUtf8
 * alone decides what valid UTF-8 is; the validity check, the strict conversion and the replacing
 * ones step through the text by the length it returns. The ForEach templates hand each character
 * to a callback, and the Append functions write it in the target form. Surrogate values are
 * replaced on the way to UTF-8 but can pass from wide text into UTF-16.
 */
#include "common/utf.h"

namespace vk {

namespace {

constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
constexpr bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool IsCharacter(char32_t c) { return c <= 0x10FFFF && !IsSurrogate(c); }

template <typename Unit>
void AppendPair(std::basic_string<Unit>& out, char32_t c) {
  // Needs c from 0x10000 to 0x10FFFF, which leaves 20 bits to split in two. U+1F600 gives 0xF600,
  // so the halves are 0xD83D and 0xDE00.
  c -= 0x10000;
  out += static_cast<Unit>(0xD800 + (c >> 10));
  out += static_cast<Unit>(0xDC00 + (c & 0x3FF));
}

// A character below U+110000 as UTF-16.
void AppendUtf16(std::u16string& out, char32_t c) {
  if (c > 0xFFFF) {
    AppendPair(out, c);
  } else {
    out += static_cast<char16_t>(c);
  }
}

// The characters of UTF-8 text; a byte that starts none is U+FFFD.
template <typename Take>
void ForEachUtf8Character(std::string_view text, Take take) {
  while (!text.empty()) {
    const Utf8Char c = DecodeUtf8(text);
    take(c.length == 0 ? kReplacementCharacter : c.code);
    // Skipping one byte after a failure guarantees progress and lets a valid character right
    // behind a bad byte still be found.
    text.remove_prefix(c.length == 0 ? 1 : c.length);
  }
}

// The characters of UTF-16 text (a unit or a pair); a surrogate half alone is U+FFFD.
template <typename Unit, typename Take>
void ForEachUtf16Character(std::basic_string_view<Unit> text, Take take) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<char32_t>(text[i]);
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(static_cast<char32_t>(text[i + 1]))) {
      take(0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00));
      // The low half is already used up; without this step it would be reported again as a lone
      // surrogate.
      ++i;
    } else {
      take(IsSurrogate(c) ? kReplacementCharacter : c);
    }
  }
}

}  // namespace

Utf8Char DecodeUtf8(std::string_view text) {
  if (text.empty()) return {};
  const auto lead = static_cast<unsigned char>(text[0]);
  size_t more = 0;
  // least is the smallest value that needs this many bytes. The bytes C0 AF decode to 0x2F, below
  // 0x80, and are refused at the end as overlong.
  char32_t c = lead, least = 0;
  if (lead < 0x80) {
    return {c, 1};
  } else if ((lead & 0xE0) == 0xC0) {
    c &= 0x1F, more = 1, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    c &= 0x0F, more = 2, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    c &= 0x07, more = 3, least = 0x10000;
  } else {
    return {};
  }
  // Checked before the loop, which reads text[1] to text[more].
  if (text.size() <= more) return {};
  for (size_t k = 1; k <= more; ++k) {
    const auto next = static_cast<unsigned char>(text[k]);
    if ((next & 0xC0) != 0x80) return {};
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    c = (c << 6) | (next & 0x3F);
  }
  if (c < least || !IsCharacter(c)) return {};
  return {c, more + 1};
}

void AppendUtf8(std::string& out, char32_t c) {
  if (!IsCharacter(c)) c = kReplacementCharacter;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendWide(std::wstring& out, char32_t c) {
  if (c > 0x10FFFF) c = kReplacementCharacter;
  if (sizeof(wchar_t) == 2 && c > 0xFFFF) {
    AppendPair(out, c);
  } else {
    out += static_cast<wchar_t>(c);
  }
}

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const size_t length = DecodeUtf8(text).length;
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

bool Utf8ToUtf16(std::string_view utf8, std::u16string* out) {
  out->clear();
  while (!utf8.empty()) {
    const Utf8Char d = DecodeUtf8(utf8);
    if (d.length == 0) {
      // Drops the characters converted before the bad byte, so a caller never sees half a text.
      out->clear();
      return false;
    }
    AppendUtf16(*out, d.code);
    utf8.remove_prefix(d.length);
  }
  return true;
}

std::u16string Utf16(std::string_view utf8) {
  std::u16string out;
  // Enough for any input: a character takes no more UTF-16 units than UTF-8 bytes, and a bad byte
  // becomes one unit.
  out.reserve(utf8.size());
  ForEachUtf8Character(utf8, [&](char32_t c) { AppendUtf16(out, c); });
  return out;
}

std::wstring Wide(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  ForEachUtf8Character(utf8, [&](char32_t c) { AppendWide(out, c); });
  return out;
}

std::string Utf8(std::u16string_view text) {
  std::string out;
  // Only a starting size, since one unit can become three bytes; the string grows when needed.
  out.reserve(text.size());
  ForEachUtf16Character(text, [&](char32_t c) { AppendUtf8(out, c); });
  return out;
}

std::string Utf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  if (sizeof(wchar_t) == 2) {
    ForEachUtf16Character(text, [&](char32_t c) { AppendUtf8(out, c); });
  } else {
    // Each unit is a whole character here, so halves are not joined; AppendUtf8 replaces
    // surrogates and values out of range.
    for (const wchar_t unit : text) AppendUtf8(out, static_cast<char32_t>(unit));
  }
  return out;
}

std::u16string Utf16(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size() + 1);
  for (const wchar_t unit : text) {
    const auto c = static_cast<char32_t>(unit);
    // Surrogate values pass as they are: the engine takes 16-bit text unit by unit.
    AppendUtf16(out, c > 0x10FFFF ? kReplacementCharacter : c);
  }
  return out;
}

}  // namespace vk
