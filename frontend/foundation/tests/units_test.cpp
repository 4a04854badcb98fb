// Distances on screen and field labels.
#include <gtest/gtest.h>

#include "foundation/units.h"

namespace {

TEST(Units, FormatDistanceInEachUnit) {
  struct Case {
    double metres;
    int unit;
    bool imperial;
    const wchar_t* expected;
  };
  // Imperial values worked by hand: 1 m = 39.370 in = 3 ft 3.370 in; 2.5 m = 98.425 in =
  // 8 ft 2.425 in; -1 m = -39.370 in = -4 ft + 8.630 in (whole feet rounded down).
  const Case cases[] = {
      {1.0, kUnitFeetInches, true, L"3' 3.4\""},
      {1.0, kUnitFeetInches, false, L"1.00"},
      {2.5, kUnitFeetInches, true, L"8' 2.4\""},
      {0.3048, kUnitFeetInches, true, L"1' 0.0\""},
      {-1.0, kUnitFeetInches, true, L"-4' 8.6\""},
      {-0.0, kUnitInches, false, L"0.00"},
      {-0.0, kUnitInches, true, L"0.0"},
      {-0.0, kUnitFeetInches, true, L"0' 0.0\""},
      {0.0254, kUnitInches, true, L"1.0"},
      {0.9144, kUnitYards, true, L"1.0"},
      {3.048, kUnitFeet, true, L"10.0"},
      {27.432, kUnitYards, true, L"30.0"},
      {1.5, kUnitYards, false, L"1.50"},
      {12.346, kUnitFeet, false, L"12.35"},
      {0.75, 7, true, L"0.75"},  // no such unit: metres
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDistanceText(c.metres, c.unit, c.imperial).ToStdWString(), c.expected)
        << c.metres << " unit " << c.unit << (c.imperial ? " imperial" : " metric");
}

TEST(Units, FieldLabelsLoseAmpersandsAndTrailingColons) {
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
  };
  const Case cases[] = {
      {L"&Barrel length:", L"Barrel length"}, {L"Name : ", L"Name"},          {L"A&&B", L"AB"}, {L":", L""},
      {L"Speed (m/s)", L"Speed (m/s)"},       {L"Ratio: 1:2", L"Ratio: 1:2"}, {nullptr, L""},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeFieldLabel(c.in).ToStdWString(), c.out);
}

}  // namespace
