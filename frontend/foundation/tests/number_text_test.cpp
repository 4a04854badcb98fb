// Numbers in text files: the decimal text of an integer reads back as that integer, and the
// hexadecimal reader takes digits of either case and stops at the first other character.
#include "foundation/number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

TEST(NumberText, IntTextReadsBackAsTheSameInteger) {
  for (const int value : {0, 7, -1, 1234567, INT_MAX, INT_MIN}) {
    const CString text = IntText(value);
    EXPECT_EQ(TextToInt(text), value) << text.ToUtf8();
  }
  EXPECT_EQ(IntText(-42).ToUtf8(), "-42");
}

TEST(NumberText, HexTextOfEitherCaseUpToTheFirstOtherCharacter) {
  struct Case {
    const wchar_t* text;
    std::uint32_t value;
    bool startsWithHex;
  };
  const Case cases[] = {
      {L"ff", 0xFF, true}, {L"0x1A2b", 0x1A2B, true}, {L"  C0ffee!", 0xC0FFEE, true},   {L"0xg", 0, true},
      {L"g1", 0, false},   {L"", 0, false},           {L"123456789", 0x23456789, true},  // modulo 2^32
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexTextToUnsigned(c.text), c.value) << CString(c.text).ToUtf8();
    EXPECT_EQ(TextStartsWithHex(c.text), c.startsWithHex) << CString(c.text).ToUtf8();
  }
}

}  // namespace
