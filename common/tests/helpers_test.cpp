// The small shared helpers: hexadecimal digits of narrow and wide text.
#include <gtest/gtest.h>

#include "common/hex.h"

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
  for (const char32_t c : {U'/', U':', U'@', U'G', U'`', U'g', U' ', U'\0', char32_t{0x130}, char32_t{0xFF10},
                           char32_t{0x10041}})
    EXPECT_EQ(HexDigit(c), -1) << static_cast<unsigned>(c);
  EXPECT_EQ(HexDigit(static_cast<char>(0xB1)), -1);
  EXPECT_EQ(HexDigit(static_cast<wchar_t>(-1)), -1);
}

}  // namespace
}  // namespace vk
