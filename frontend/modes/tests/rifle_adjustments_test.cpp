#include "modes/rifle_adjustments.h"

#include <gtest/gtest.h>

namespace {

TEST(RifleAdjustments, OneEntryHidesTheStepsAndShowsTheDefault) {
  RifleAdjustmentTable table;
  table.SetContext(12, -4);
  EXPECT_EQ(table.Index(), -1);
  EXPECT_EQ(table.Count(), 1);
  EXPECT_FALSE(table.ShowsSteps());
  // Typing before any entry is current selects entry 0.
  const AdjustmentPair shown = table.Select(table.Index() < 0 ? 0 : table.Index());
  EXPECT_EQ(table.Index(), 0);
  EXPECT_EQ(shown.x, 12);
  EXPECT_EQ(shown.y, -4);
  // The default pair is not overwritten by typing: only a per-target table keeps typed pairs.
  table.Store({1, 1});
  EXPECT_EQ(table.Current().x, 12);
  EXPECT_EQ(table.NextIndex(), 0);
  EXPECT_EQ(table.PreviousIndex(), 0);
}

TEST(RifleAdjustments, PerTargetPairsWrapBothWaysAndKeepWhatWasTyped) {
  RifleAdjustmentTable table;
  table.SetContext(5, 5);
  table.SetTargets(3);
  EXPECT_TRUE(table.PerTarget());
  EXPECT_TRUE(table.ShowsSteps());
  table.Select(0);
  EXPECT_EQ(table.Current().x, 0);
  table.Store({-5, 7});
  struct Step {
    bool next;
    int index;
  } steps[] = {{true, 1}, {true, 2}, {true, 0}, {false, 2}, {false, 1}, {false, 0}, {false, 2}};
  for (const Step& s : steps) {
    table.Select(s.next ? table.NextIndex() : table.PreviousIndex());
    EXPECT_EQ(table.Index(), s.index);
  }
  EXPECT_EQ(table.Select(0).x, -5);
  EXPECT_EQ(table.Current().y, 7);
  // Clamped into the table.
  EXPECT_EQ((table.Select(9), table.Index()), 2);
  EXPECT_EQ((table.Select(-3), table.Index()), 0);
  // A smaller table moves an index beyond it to entry 0; the default pair comes back alone.
  table.Select(2);
  table.SetTargets(2);
  EXPECT_EQ(table.Index(), 0);
  table.Select(1);
  table.ResetToDefault();
  EXPECT_EQ(table.Index(), 0);
  EXPECT_FALSE(table.ShowsSteps());
  EXPECT_EQ(table.Current().x, 5);
}

TEST(RifleAdjustments, MillimetresAndTargetStates) {
  EXPECT_DOUBLE_EQ(RifleAdjustmentTable::Metres(-5), -0.005);
  EXPECT_DOUBLE_EQ(RifleAdjustmentTable::Metres(120), 0.12);
  // A round of targets 4, 2, 3 (and 2 again); entry 1 is target 2.
  std::vector<TargetStateRow> rows(4);
  const int targets[] = {4, 2, 3, 2};
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].target = targets[i];
    rows[i].state = 1;
  }
  auto states = [&] {
    std::vector<int> out;
    for (const TargetStateRow& r : rows) out.push_back(r.state);
    return out;
  };
  RifleAdjustmentTable::MarkTargetStates(rows, 1);
  EXPECT_EQ(states(), (std::vector<int>{3, 0, 3, 0}));
  RifleAdjustmentTable::MarkTargetStates(rows, -1);
  EXPECT_EQ(states(), (std::vector<int>{3, 3, 3, 3}));
}

}  // namespace
