// The layout's "Precision" setting read into the target slots and written back.
#include "projector/projected_targets.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ProjectedTargets, PrecisionItemsFillTheSlotsInOrder) {
  struct Case {
    const wchar_t* text;
    int targets;
    std::vector<int> xy;  // x, y of each slot 0 to the target count
  };
  const Case cases[] = {
      {L"", 2, {0, 0, 0, 0, 0, 0}},
      {L"1,2 3,-4", 3, {1, 2, 3, -4, 0, 0, 0, 0}},                     // fewer items than slots: the rest 0, 0
      {L"1,2 3,4 5,6 7,8 9,9", 2, {1, 2, 3, 4, 5, 6}},                 // beyond the last slot: ignored
      {L"1,2  x,4 5 6,7,8 9,10", 4, {1, 2, 0, 0, 0, 0, 0, 0, 9, 10}},  // malformed items are 0, 0
      {L"  -3,5 ", 1, {-3, 5, 0, 0}},
      {L"1,2", 0, {1, 2}},
  };
  for (const Case& c : cases) {
    const auto slots = ParsePrecision(c.text, c.targets);
    std::vector<int> xy;
    for (const auto& s : slots) {
      xy.push_back(s.x);
      xy.push_back(s.y);
    }
    EXPECT_EQ(xy, c.xy) << c.targets;
  }
}

TEST(ProjectedTargets, APairIsWrittenForEverySlot) {
  EXPECT_EQ(FormatPrecision(ParsePrecision(L"1,2", 3)), CString(L"1,2 0,0 0,0 0,0"));
  EXPECT_EQ(FormatPrecision(ParsePrecision(L"1,2 3,4 5,6", 1)), CString(L"1,2 3,4"));
  EXPECT_EQ(FormatPrecision({}), CString(L""));
}

}  // namespace
