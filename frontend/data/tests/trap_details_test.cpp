// The trap details dialog's list, pages and column texts.
#include "data/trap_details.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/world_definition.h"
#include "layout_test_support.h"

namespace vk::testing {
namespace {

// The result is ascending, holds each trap once and keeps only numbers from 1 to the layout's trap
// count; a second trap of 0 means none. Each trap of a pair is judged alone: with 4 traps, the
// pair 2 and 300 still lists 2.
TEST(TrapDetails, ListsTheUsedTrapsWithinTheLayoutsTraps) {
  struct Case {
    const char* what;
    int traps;
    std::vector<std::pair<int, int>> targets;  // first and second trap
    std::vector<int> listed;
  } cases[] = {
      {"singles", 5, {{3, 0}, {1, 0}, {3, 0}}, {1, 3}},
      {"pairs count both traps", 8, {{2, 7}, {7, 5}}, {2, 5, 7}},
      {"a trap beyond the layout's traps is skipped", 4, {{300, 0}, {2, 300}, {5, 0}, {-1, 200}}, {2}},
      {"no targets", 3, {}, {}},
      {"the whole table", 200, {{200, 1}, {100, 0}}, {1, 100, 200}},
  };
  for (const Case& c : cases) {
    LayoutFixture f;
    AddTraps(*f.layout, c.traps);
    for (const auto& [first, second] : c.targets) AddTarget(*f.layout, 1, first, second);
    EXPECT_EQ(ListUsedTraps(*f.layout), c.listed) << c.what;
  }
}

// Six columns show at a time and paging shifts them by one position, so the last start is the list
// size minus six: 8 entries allow starts 0, 1 and 2. Columns count from 0.
TEST(TrapDetails, PagesMoveOnePositionWithinTheList) {
  TrapDetailsPages three(3);
  EXPECT_FALSE(three.PagingShown());
  EXPECT_FALSE(three.CanGoForward());
  EXPECT_FALSE(three.Forward());
  EXPECT_TRUE(three.ColumnShown(2));
  EXPECT_FALSE(three.ColumnShown(3));

  TrapDetailsPages eight(8);
  EXPECT_TRUE(eight.PagingShown());
  EXPECT_FALSE(eight.CanGoBack());
  EXPECT_TRUE(eight.CanGoForward());
  std::vector<int> starts{eight.Start()};
  while (eight.Forward()) starts.push_back(eight.Start());
  EXPECT_EQ(starts, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(eight.CanGoForward());
  // Start 2 plus column 5 is index 7, the last of the eight entries.
  EXPECT_TRUE(eight.ColumnShown(5));  // positions 3..8 of the list
  EXPECT_TRUE(eight.Back());
  EXPECT_TRUE(eight.Back());
  EXPECT_FALSE(eight.Back());
  EXPECT_EQ(eight.Start(), 0);

  // Six entries fill the columns exactly: the paging controls show, yet there is nowhere to move.
  TrapDetailsPages six(6);
  EXPECT_TRUE(six.PagingShown());
  EXPECT_FALSE(six.CanGoForward());
}

// Rows are, in order, the start-to-end distance, the reference distance and height, the time and
// the end length. Metres get two decimals, feet one: 5 m becomes 16.4 and 61.5 m becomes 201.8,
// while the time stays the same. If either reference value is zero, both reference rows are blank.
TEST(TrapDetails, ColumnTextsFromTheFlightAndTheTrap) {
  TrapFlightFigures flight;
  flight.measured = true;
  flight.start[0] = 1;
  flight.start[1] = 2;
  flight.start[2] = 3;
  flight.end[0] = 4;
  flight.end[1] = 6;
  flight.end[2] = 3;  // 5 m from the start
  flight.time = 2.456f;
  flight.endLength = 61.5f;
  // Same flight with the end moved onto the start, so the distance is 0 and only the first row
  // goes blank.
  TrapFlightFigures still = flight;
  for (int i = 0; i < 3; ++i) still.end[i] = still.start[i];
  struct Case {
    const char* what;
    double referenceDistance, referenceHeight;
    const TrapFlightFigures* figures;
    bool imperial;
    const wchar_t* rows[5];
  } cases[] = {
      {"metres", 30, 2.5, &flight, false, {L"5.00", L"30.00", L"2.50", L"2.46", L"61.50"}},
      {"feet", 30.48, 3.048, &flight, true, {L"16.4", L"100.0", L"10.0", L"2.46", L"201.8"}},
      {"zero reference distance", 0, 2.5, &flight, false, {L"5.00", L"", L"", L"2.46", L"61.50"}},
      {"zero reference height", 30, 0, &flight, false, {L"5.00", L"", L"", L"2.46", L"61.50"}},
      {"a clay that did not move", 30, 2.5, &still, false, {L"", L"30.00", L"2.50", L"2.46", L"61.50"}},
  };
  for (const Case& c : cases) {
    LayoutTrap trap{};
    trap.referenceDistance = c.referenceDistance;
    trap.referenceHeight = c.referenceHeight;
    const TrapColumnTexts texts = FormatTrapColumn(trap, *c.figures, c.imperial);
    for (int row = 0; row < 5; ++row)
      EXPECT_EQ(Utf8(texts.rows[row]), Utf8(c.rows[row])) << c.what << " row " << row + 1;
  }
  LayoutTrap unmeasured{};
  unmeasured.referenceDistance = 30;
  unmeasured.referenceHeight = 2.5;
  // Default figures, without the measured flag set above, blank the flight rows, but the reference
  // distance comes from the trap and still shows.
  const TrapColumnTexts none = FormatTrapColumn(unmeasured, TrapFlightFigures{}, false);
  EXPECT_TRUE(none.rows[0].IsEmpty());
  EXPECT_EQ(Utf8(none.rows[1]), "30.00");
  EXPECT_TRUE(none.rows[3].IsEmpty());
  EXPECT_TRUE(none.rows[4].IsEmpty());
}

}  // namespace
}  // namespace vk::testing
