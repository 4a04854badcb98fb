// The calibration defaults files: the section chosen, the counts, limits and the device type.
#include <gtest/gtest.h>

#include "foundation/app_data.h"
#include "memory_platform.h"

namespace {

using vk::testing::FakePlatform;

using vk::testing::ShippedFile;

// The first line of a section gives the counts that steer the rest: points, rows per head table,
// then four group counts. Auto's 2, 1, 1, 1, 1, 1 therefore calls for two P lines, one H line for
// each head, two value lists that each start with their own length, and 1+1+1+1 = 4 T lines. A
// line added without changing its count puts everything after it out of step.
const char kSmall[] =
    "' comment before the data\n"
    "Auto\n"  // before "General": ignored
    "General\n"
    "1500, 4000, 3900, 2500\n"
    "\n"
    "Auto\n"
    "2, 1, 1, 1, 1, 1\n"
    "P1, -10, 20, 1, C, 7, first point\n"
    "P2, 30, 40, 0, A, 8\n"
    "H11, 5, 6\n"
    "H21, 7, 8\n"
    "3, 11, 12, 13\n"
    "9, 21\n"  // says 9 values, holds 1
    "T1, -100, 1, 50, 60\n"
    "T2, 100, 2, 51, 61\n"
    "T3, -50, 1, 52, 62\n"
    "T4, 50, 2, 53, 63\n"
    "Manual\n"
    "1, 0, 1, 0, 0, 0\n"
    "' a comment inside\n"
    "PM, 1, 2, 0, B, 0, manual point\n"
    "1, 99\n"
    "0\n"
    "TM, 222, 1, 3, 4\n";

// Section 0 is Auto and section 1 is Manual. Both are read from the same text, so the second read
// also has to get past the whole of Auto.
TEST(CalibrationDefaults, ReadsTheChosenSection) {
  CalibrationValues v;
  EXPECT_TRUE(v.ReadDefaults(kSmall, 0));
  const int general[4] = {1500, 4000, 3900, 2500};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(v.general[i], general[i]);
  ASSERT_EQ(v.points.size(), 2u);
  EXPECT_EQ(v.points[0].x, -10);
  EXPECT_EQ(v.points[0].y, 20);
  EXPECT_EQ(v.points[0].kind, 1);
  EXPECT_EQ(v.points[0].letter, 2);  // 'C' - 'A'
  EXPECT_EQ(v.points[0].value, 7);
  EXPECT_EQ(v.points[0].text.ToUtf8(), "first point");
  EXPECT_EQ(v.points[1].letter, 0);
  EXPECT_EQ(v.headTableLength, 1);
  EXPECT_EQ(v.headTables[0][0].x, 5);
  EXPECT_EQ(v.headTables[1][0].y, 8);
  EXPECT_EQ(v.valueLists[0], (std::vector<int>{11, 12, 13}));
  // The list's length follows the values found on the line and not the 9 it announces, and the T
  // lines after it are still read in step.
  EXPECT_EQ(v.valueLists[1], (std::vector<int>{21}));
  const int counts[4] = {1, 1, 1, 1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(v.groupCounts[i], counts[i]);
  ASSERT_EQ(v.targetRows.size(), 4u);
  EXPECT_EQ(v.targetRows[3].servoOffset, 50);
  EXPECT_EQ(v.targetRows[3].pointIndex, 2);
  EXPECT_EQ(v.targetRows[3].spotY, 63);

  CalibrationValues m;
  EXPECT_TRUE(m.ReadDefaults(kSmall, 1));
  ASSERT_EQ(m.points.size(), 1u);
  EXPECT_EQ(m.points[0].text.ToUtf8(), "manual point");
  EXPECT_EQ(m.headTableLength, 0);
  // The list that announces 0 values comes out empty, and the comment line inside Manual takes no
  // part in the counting.
  EXPECT_EQ(m.valueLists[0], (std::vector<int>{99}));
  EXPECT_TRUE(m.valueLists[1].empty());
  ASSERT_EQ(m.targetRows.size(), 1u);
  EXPECT_EQ(m.targetRows[0].servoOffset, 222);
}

// The counts 40, 10 and 300 exceed the room for 32 points, 8 head rows and 255 target rows. The
// surplus lines have to be consumed and dropped, since stopping at the limit would make the next
// list start on the rest of the previous one.
TEST(CalibrationDefaults, CountsBeyondTheRoomAreReadPastInStep) {
  std::string text = "General\n1, 2, 3, 4\nManual\n40, 10, 300, 0, 0, 0\n";
  for (int i = 0; i < 40; ++i) text += "P, " + std::to_string(i) + ", 0, 0, A, 0, p\n";
  // Head 2's rows are numbered from 100, so a reader that left head 1 after eight rows would put 8
  // into head 2's first row instead of 100.
  for (int h = 0; h < 2; ++h)
    for (int i = 0; i < 10; ++i) text += "H, " + std::to_string(100 * h + i) + ", 1\n";
  text += "12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12\n0\n";
  for (int i = 0; i < 300; ++i) text += "T, " + std::to_string(i) + ", 1, 2, 3\n";
  CalibrationValues v;
  EXPECT_TRUE(v.ReadDefaults(text, 1));
  ASSERT_EQ(v.points.size(), 32u);
  EXPECT_EQ(v.points[31].x, 31);
  EXPECT_EQ(v.headTableLength, 8);
  EXPECT_EQ(v.headTables[0][7].x, 7);
  EXPECT_EQ(v.headTables[1][0].x, 100);  // head 2 starts after all ten rows of head 1
  EXPECT_EQ(v.valueLists[0].size(), 8u);
  ASSERT_EQ(v.targetRows.size(), 255u);
  EXPECT_EQ(v.targetRows[254].servoOffset, 254);
}

TEST(CalibrationDefaults, DamagedOrMissingSections) {
  CalibrationValues v;
  // Three points are announced but only one line follows before the next header, so the result is
  // false. The Auto counts must not be taken for a second point.
  EXPECT_FALSE(v.ReadDefaults("General\n1, 2, 3, 4\nManual\n3, 0, 0, 0, 0, 0\nP, 1, 1\nAuto\n9, 9, 9, 9, 9, 9\n", 1));
  EXPECT_EQ(v.points.size(), 1u);  // the section ended at the next header: what was read stays
  CalibrationValues none;
  EXPECT_FALSE(none.ReadDefaults("Manual\n1, 0, 0, 0, 0, 0\nP, 5, 5\n", 1));  // no "General"
  EXPECT_TRUE(none.points.empty());
  EXPECT_FALSE(none.ReadDefaults("", 1));
}

// An empty Reprogram setting gives the Manual section, like the word itself, and the words match
// in either case. Device type 1 gets limits of 123 and 163, while types 2 and 3 share the larger
// ones.
TEST(CalibrationDefaults, LoadedByDeviceTypeAndReprogramSetting) {
  struct Case {
    int deviceType;
    const wchar_t* reprogram;
    int limits[4];
    size_t rows;  // Manual 14 rows, Auto 18 in the shipped files
  };
  const Case cases[] = {
      {1, L"", {163, 123, 163, 123}, 14},
      {1, L"auto", {163, 123, 163, 123}, 18},
      {2, L"Manual", {100, 292, 100, 292}, 14},
      {3, L"AUTO", {100, 292, 100, 292}, 18},
  };
  for (const Case& c : cases) {
    FakePlatform p;
    p.files.AddFile(p.programFolder + L"caldefaults.txt", ShippedFile("caldefaults.txt"));
    p.files.AddFile(p.programFolder + L"caldefaultsnew.txt", ShippedFile("caldefaultsnew.txt"));
    CAppData a(p);
    a.SetDefaults(2);
    a.calibration.deviceType = c.deviceType;
    // A value planted to show that loading defaults sets the servo offsets back to 0.
    a.calibration.servoOffsets[2] = 17;
    a.Reprogram = c.reprogram;
    a.LoadCalibrationDefaults();
    // Both heads have the same four limits, so i % 4 compares entries 4 to 7 with the first four.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(a.calibration.headLimits[i], c.limits[i % 4]) << c.deviceType;
    EXPECT_EQ(a.calibration.servoOffsets[2], 0);
    EXPECT_EQ(a.calibration.points.size(), 10u);
    EXPECT_EQ(a.calibration.headTableLength, 4);
    EXPECT_EQ(a.calibration.targetRows.size(), c.rows);
    EXPECT_EQ(a.calibration.general[0], 1500);
    // The imager spots fit the device's imager (8-bit rows on the first generation).
    for (const CalibrationTargetRow& r : a.calibration.targetRows) {
      EXPECT_LT(r.spotY, c.deviceType == 1 ? 256 : 584);
      EXPECT_LT(r.spotX, c.deviceType == 1 ? 328 : 712);
    }
    // No two consecutive rows with the same servo offset (the unit refuses them).
    for (size_t i = 1; i < a.calibration.targetRows.size(); ++i)
      EXPECT_NE(a.calibration.targetRows[i].servoOffset, a.calibration.targetRows[i - 1].servoOffset) << i;
  }
  // No file: nothing changes.
  FakePlatform p;
  // This platform was given no files. The 77 shows that a failed read leaves the values alone and
  // does not zero them.
  CAppData a(p);
  a.calibration.general[0] = 77;
  a.ReadCalibrationDefaults(1);
  EXPECT_EQ(a.calibration.general[0], 77);
}

}  // namespace
