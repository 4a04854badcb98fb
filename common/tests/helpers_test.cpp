// The small shared helpers: hexadecimal digits of narrow and wide text, the case of ASCII
// letters, little-endian fields, civil day numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/ascii.h"
#include "common/civil_days.h"
#include "common/hex.h"
#include "common/little_endian.h"

namespace vk {
namespace {

TEST(HexDigit, DigitsOfEitherCaseAndNothingElse) {
  static_assert(HexDigit('7') == 7 && HexDigit(L'f') == 15 && HexDigit(U'A') == 10);
  const char* digits = "0123456789abcdef";
  const char* upper = "ABCDEF";
  for (int i = 0; i < 16; ++i) EXPECT_EQ(HexDigit(digits[i]), i) << digits[i];
  for (int i = 0; i < 6; ++i) EXPECT_EQ(HexDigit(upper[i]), 10 + i) << upper[i];
  // The neighbours of each range, a negative char (a byte above 0x7F), and wide characters
  // whose low byte is a digit.
  for (const char32_t c :
       {U'/', U':', U'@', U'G', U'`', U'g', U' ', U'\0', char32_t{0x130}, char32_t{0xFF10}, char32_t{0x10041}})
    EXPECT_EQ(HexDigit(c), -1) << static_cast<unsigned>(c);
  EXPECT_EQ(HexDigit(static_cast<char>(0xB1)), -1);
  EXPECT_EQ(HexDigit(static_cast<wchar_t>(-1)), -1);
}

TEST(AsciiCase, OnlyAsciiLettersHaveACase) {
  EXPECT_EQ(AsciiLower("VAVUD Zebpt-1@[`]"), "vavud zebpt-1@[`]");
  // UTF-8 and Latin-1 bytes stay as they are ("\xC3\x84" is A with diaeresis).
  EXPECT_EQ(AsciiLower("\xC3\x84\xC4\xE4"), "\xC3\x84\xC4\xE4");
  struct Case {
    const char* a;
    const char* b;
    bool equal;
    bool starts;
  };
  const Case cases[] = {
      {"Manual", "manual", true, true},
      {"USBPRINT\\x", "usbprint\\", false, true},
      {"COM1", "com", false, true},
      {"co", "com", false, false},
      {"", "", true, true},
      {"abc", "", false, true},
      {"@", "`", false, false},
      {"[", "{", false, false},  // the bytes beside the letters
      {"\xC4", "\xE4", false, false},
      {"rundll32.EXE", "RUNDLL32.exe", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(EqualNoCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
    EXPECT_EQ(StartsWithNoCase(c.a, c.b), c.starts) << c.a << " / " << c.b;
  }
  // A text with a zero byte inside is compared whole.
  EXPECT_FALSE(EqualNoCase(std::string("ab\0c", 4), "ab"));
}

TEST(LittleEndian, FieldsLowestByteFirstAtAnyAddress) {
  // One byte before the fields, so that none of them stands on an aligned address.
  const uint8_t bytes[] = {0xEE, 0x34, 0x12, 0xFE, 0xFF, 0x80, 0x01};
  EXPECT_EQ(ReadLe16(bytes + 1), 0x1234u);
  EXPECT_EQ(ReadLe16(bytes + 3), 0xFFFEu);
  EXPECT_EQ(ReadLe32(bytes + 1), 0xFFFE1234u);
  EXPECT_EQ(ReadLe32(bytes + 3), 0x0180FFFEu);  // the top byte's high bit stays out of the sign
  EXPECT_EQ(ReadLe(bytes + 1, 0), 0u);
  EXPECT_EQ(ReadLe(bytes + 5, 1), 0x80u);
  EXPECT_EQ(ReadLe(bytes + 1, 3), 0xFE1234u);
  EXPECT_EQ(ReadLe(bytes + 2, 4), ReadLe32(bytes + 2));
}

TEST(CivilDays, KnownDatesLeapYearsAndTheWayBack) {
  struct Case {
    int64_t year;
    int month, day;
    int64_t days;
  };
  const Case cases[] = {
      {1970, 1, 1, 0},         {1969, 12, 31, -1},     {2000, 1, 1, 10957},  {2000, 2, 29, 11016},
      {2000, 3, 1, 11017},     {1900, 2, 28, -25509},  {1900, 3, 1, -25508},  // 1900 has no 29 February
      {2038, 1, 19, 24855},    {1600, 2, 29, -135081}, {0, 3, 1, -719468},   {-1, 12, 31, -719529},
      {9999, 12, 31, 2932896},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DaysFromCivil(c.year, c.month, c.day), c.days) << c.year << "-" << c.month << "-" << c.day;
    const CivilDate date = CivilFromDays(c.days);
    EXPECT_EQ(date.year, c.year) << c.days;
    EXPECT_EQ(date.month, c.month) << c.days;
    EXPECT_EQ(date.day, c.day) << c.days;
  }
  // Every day of four centuries around the epoch follows the one before it.
  CivilDate previous = CivilFromDays(-73049);
  for (int64_t days = -73048; days <= 73049; ++days) {
    const CivilDate date = CivilFromDays(days);
    ASSERT_EQ(DaysFromCivil(date.year, date.month, date.day), days);
    const bool nextDay = date.year == previous.year && date.month == previous.month && date.day == previous.day + 1;
    const bool nextMonth =
        date.day == 1 && ((date.year == previous.year && date.month == previous.month + 1) ||
                          (date.year == previous.year + 1 && date.month == 1 && previous.month == 12));
    ASSERT_TRUE(nextDay || nextMonth) << days;
    previous = date;
  }
}

}  // namespace
}  // namespace vk
