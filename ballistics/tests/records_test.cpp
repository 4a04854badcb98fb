/*
 * Compares the compiled drag tables with the CSV file value by value, then checks how a model
 * number picks a table and how a Mach number is read from it. The last test covers the prefix, the
 * line end and the cutting of trace lines. The tests call the tables and functions directly and
 * share no state, so they can run in any order.
 */
#include "ballistics/drag.h"
#include "ballistics/trace.h"
#include "ballistics/tests/fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace trajex;

TEST(StandardTables, CompiledTablesMatchTheDataFile) {
  std::ifstream in(std::string(VK_TEST_SOURCE_DIR) + "/data/drag-tables.csv");
  ASSERT_TRUE(in) << "drag-tables.csv beside the library";
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "mach,GS,GI,G1,G2,G5,G6,G7,G8");
  int row = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::stringstream cells(line);
    std::string cell;
    std::getline(cells, cell, ',');
    // Rows must be 0.05 Mach apart from 0 without a gap, since a table holds no Mach numbers of
    // its own: row 20 is Mach 1.
    EXPECT_NEAR(std::stod(cell), row * 0.05, 1e-9);
    for (int t = 0; t < kStandardTableCount; ++t) {
      std::getline(cells, cell, ',');
      EXPECT_EQ(kStandardDragTables[t][row], std::stof(cell)) << "table " << t << " row " << row;
    }
    ++row;
  }
  EXPECT_EQ(row, kDragTableRows);
  // One more entry follows the last data row in each table, and it must be zero.
  for (int t = 0; t < kStandardTableCount; ++t) EXPECT_EQ(kStandardDragTables[t][kDragTableRows], 0.0f);
}

TEST(StandardTables, ModelNumbersSelectTheirTables) {
  struct Case {
    int model;
    float first, second, last;  // Mach 0, 0.05 and 5
  } cases[] = {
      {-2, 0.4662f, 0.4689f, 0.8980f}, {-1, 0.2282f, 0.2282f, 0.4082f}, {1, 0.2629f, 0.2558f, 0.4988f},
      {2, 0.2303f, 0.2298f, 0.1648f},  {5, 0.1710f, 0.1719f, 0.2280f},  {6, 0.2617f, 0.2553f, 0.1574f},
      {7, 0.1198f, 0.1197f, 0.1618f},  {8, 0.2105f, 0.2105f, 0.1713f},
  };
  for (const Case& c : cases) {
    // The index is the model number plus 2, so -2 becomes 0 and 8 becomes 10.
    const float* t = StandardTableAt(c.model + 2);
    ASSERT_NE(t, nullptr) << c.model;
    EXPECT_EQ(t[0], c.first) << c.model;
    EXPECT_EQ(t[1], c.second) << c.model;
    EXPECT_EQ(t[100], c.last) << c.model;
  }
  for (int model : {-3, 0, 3, 4, 9, 100}) EXPECT_EQ(StandardTableAt(model + 2), nullptr) << model;
}

TEST(StandardTables, LookUpInterpolatesAndExtrapolatesPastMachFive) {
  const float* g7 = StandardTableAt(9);
  struct Case {
    float mach, want;
  } cases[] = {
      {0.0f, 0.1198f},
      {0.025f, (0.1198f + 0.1197f) / 2},
      {1.0f, g7[20]},
      {2.0f, g7[40]},
      {5.0f, 0.1618f},
      // Beyond Mach 5 along the interval 4.95 to 5.00.
      {5.2f, g7[99] + (5.2f - 4.95f) / 0.05f * (g7[100] - g7[99])},
  };
  // Mach 5.2 lies 0.25 above 4.95, so five whole steps of the last interval are added to row 99.
  for (const Case& c : cases) EXPECT_NEAR(LookUpTable(g7, c.mach), c.want, 2e-6) << c.mach;
}

TEST(Trace, LinesAreFormattedAndTruncatedToTheBuffer) {
  char line[kTraceBufferSize];
  FormatTraceLine(line, "Bad location data!");
  EXPECT_STREQ(line, "TRAJEX: Bad location data!\n");
  const std::string longMessage(400, 'x');
  FormatTraceLine(line, longMessage.c_str());
  // Of the 300 bytes, 8 hold the prefix, 290 the message, one the line end and one the terminating
  // zero.
  EXPECT_EQ(std::strlen(line), kTraceBufferSize - 1);
  EXPECT_EQ(std::string(line, 8), "TRAJEX: ");
  EXPECT_EQ(line[kTraceBufferSize - 2], '\n');
}
