// UTF-8, UTF-16 and wide text: what is a character and what is not (overlong forms, surrogates,
// values above U+10FFFF, cut sequences), the strict and the replacing conversions, and the way
// back.
#include "common/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace vk {
namespace {

std::string Hex(const std::string& bytes) {
  std::string out;
  const char* digits = "0123456789ABCDEF";
  for (const char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    if (!out.empty()) out += ' ';
    out += digits[u >> 4];
    out += digits[u & 15];
  }
  return out;
}

TEST(Utf8, WhatStartsACharacterAndWhatDoesNot) {
  struct Case {
    const char* bytes;
    char32_t code;
    size_t length;
  };
  const Case cases[] = {
      {"A", U'A', 1},
      {"\x7F", 0x7F, 1},
      {"\xC2\x80", 0x80, 2},
      {"\xDF\xBF", 0x7FF, 2},
      {"\xE0\xA0\x80", 0x800, 3},
      {"\xE2\x82\xAC!", 0x20AC, 3},  // only the first character
      {"\xEF\xBF\xBF", 0xFFFF, 3},
      {"\xF0\x90\x80\x80", 0x10000, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\xC0\xAF", 0, 0},              // overlong '/'
      {"\xE0\x80\xAF", 0, 0},          // overlong '/'
      {"\xF0\x80\x80\xAF", 0, 0},      // overlong '/'
      {"\xED\xA0\x80", 0, 0},          // a high surrogate
      {"\xED\xBF\xBF", 0, 0},          // a low surrogate
      {"\xF4\x90\x80\x80", 0, 0},      // above U+10FFFF
      {"\xE2\x82", 0, 0},              // cut short
      {"\xE2\x28\xAC", 0, 0},          // a continuation missing
      {"\x80", 0, 0},                  // a continuation alone
      {"\xF8\x88\x80\x80\x80", 0, 0},  // no such lead byte
      {"\xFF", 0, 0},
  };
  for (const Case& c : cases) {
    const Utf8Char d = DecodeUtf8(c.bytes);
    EXPECT_EQ(d.code, c.code) << Hex(c.bytes);
    EXPECT_EQ(d.length, c.length) << Hex(c.bytes);
  }
  EXPECT_EQ(DecodeUtf8("").length, 0u);
  EXPECT_EQ(DecodeUtf8(std::string_view("\0", 1)).length, 1u);  // a zero byte is a character

  // Whole texts: valid only when every byte belongs to a character.
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("a\xC3\xA9\xF4\x8F\xBF\xBF."));
  for (const char* bad : {"ok\xC3", "\xC1\xBF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xBF"})
    EXPECT_FALSE(IsValidUtf8(bad)) << Hex(bad);
}

TEST(Utf8, EveryCharacterThereAndBack) {
  for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x3000 ? 1 : 0x35)) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string bytes;
    AppendUtf8(bytes, c);
    const Utf8Char d = DecodeUtf8(bytes);
    ASSERT_EQ(d.code, c) << Hex(bytes);
    ASSERT_EQ(d.length, bytes.size()) << Hex(bytes);
    std::u16string units;
    ASSERT_TRUE(Utf8ToUtf16(bytes, &units));
    ASSERT_EQ(units.size(), c > 0xFFFF ? 2u : 1u);
    ASSERT_EQ(Utf8(units), bytes);
    ASSERT_EQ(Utf8(Wide(bytes)), bytes);
  }
  // What is no character has no UTF-8 form of its own.
  for (const char32_t c : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
    std::string bytes;
    AppendUtf8(bytes, c);
    EXPECT_EQ(bytes, "\xEF\xBF\xBD") << static_cast<unsigned long>(c);
  }
}

TEST(Utf8, StrictConversionRefusesWhatReplacingOnesMark) {
  std::u16string out = u"left over";
  ASSERT_TRUE(Utf8ToUtf16("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", &out));
  EXPECT_EQ(out, u"a\u00E9\u20AC\U0001F600");
  for (const char* bad : {"ok\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\x80z"}) {
    out = u"left over";
    EXPECT_FALSE(Utf8ToUtf16(bad, &out)) << Hex(bad);
    EXPECT_TRUE(out.empty()) << Hex(bad);
  }
  // The replacing conversions: each byte that starts no character is one U+FFFD, and the text
  // goes on after it.
  EXPECT_EQ(Utf16("a\xC3"), u"a\uFFFD");
  EXPECT_EQ(Utf16("\xE2\x28\xAC!"), u"\uFFFD(\uFFFD!");
  EXPECT_EQ(Utf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(Wide("a\xC3\xA9\xF0\x9F\x98\x80\xFF"), L"a\u00E9\U0001F600\uFFFD");
  EXPECT_EQ(Wide(""), L"");
}

TEST(Utf16, PairsAreOneCharacterAndHalvesAloneAreNone) {
  EXPECT_EQ(Utf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  const char16_t high[] = {u'a', 0xD83D, u'b', 0};
  EXPECT_EQ(Utf8(std::u16string_view(high)),
            "a\xEF\xBF\xBD"
            "b");
  const char16_t low[] = {0xDE00, 0xD83D, 0};  // the halves in the wrong order
  EXPECT_EQ(Utf8(std::u16string_view(low)), "\xEF\xBF\xBD\xEF\xBF\xBD");
  const char16_t last[] = {u'x', 0xD83D, 0};  // a high half at the end
  EXPECT_EQ(Utf8(std::u16string_view(last)), "x\xEF\xBF\xBD");
}

TEST(Wide, TheEnginesUtf16WhateverTheWidthOfWcharT) {
  EXPECT_EQ(Utf16(std::wstring_view(L"a\u00E9\U0001F600")), u"a\u00E9\U0001F600");
  EXPECT_EQ(Utf8(std::wstring_view(L"a\u00E9\U0001F600")), "a\xC3\xA9\xF0\x9F\x98\x80");
  if constexpr (sizeof(wchar_t) == 4) {
    // Only 32-bit wide text can hold a value above U+10FFFF: it is no character.
    const wchar_t beyond[] = {L'a', static_cast<wchar_t>(0x110000), static_cast<wchar_t>(-1), 0};
    EXPECT_EQ(Utf16(std::wstring_view(beyond)), u"a\uFFFD\uFFFD");
    EXPECT_EQ(Utf8(std::wstring_view(beyond)), "a\xEF\xBF\xBD\xEF\xBF\xBD");
    std::wstring appended;
    AppendWide(appended, 0x110000);
    EXPECT_EQ(appended, L"\uFFFD");
  }
  // A surrogate value in wide text reaches the engine as it is, as it would from 16-bit text.
  const wchar_t half[] = {static_cast<wchar_t>(0xD800), 0};
  EXPECT_EQ(Utf16(std::wstring_view(half)), std::u16string(1, static_cast<char16_t>(0xD800)));
  EXPECT_EQ(Utf8(std::wstring_view(half)), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vk
