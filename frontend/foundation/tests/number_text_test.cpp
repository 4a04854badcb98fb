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

TEST(NumberText, ATypedNumberIsOneFiniteNumberWithBlanksAroundIt) {
  const struct {
    const wchar_t* text;
    bool accepted;
    double value;
  } cases[] = {
      {L"1.5", true, 1.5}, {L"  -2 ", true, -2.0}, {L"60", true, 60.0}, {L"", false, 0},      {L"   ", false, 0},
      {L"abc", false, 0},  {L"1.5m", false, 0},    {L"1 2", false, 0},  {L"1e999", false, 0}, {L"nan", false, 0},
  };
  for (const auto& c : cases) {
    double value = 7.0;
    EXPECT_EQ(TypedNumber(c.text, value), c.accepted) << CString(c.text).ToUtf8();
    EXPECT_DOUBLE_EQ(value, c.accepted ? c.value : 7.0) << CString(c.text).ToUtf8();  // untouched when refused
  }
  double value = 3.0;
  EXPECT_FALSE(TypedNumber(nullptr, value));
}

}  // namespace
