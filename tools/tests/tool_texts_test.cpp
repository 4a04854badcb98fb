// The tools' fixed tables: step names, the engine's error texts and the progress rule.
#include <gtest/gtest.h>

#include <string>

#include "tools/tool_session.h"
#include "tools/tool_texts.h"

namespace vk::tools {
namespace {

TEST(StepNames, EachToolsTableEndsInUnknownAndCoversItsCodes) {
  // entries is highest plus 2: the names run from code 0 to highest, and a closing "Unknown"
  // follows. For the repair tool that is 12 + 2 = 14.
  struct Case {
    const ToolConstants* tool;
    size_t entries;
    int32_t highest;  // the highest code with a name
    const char* highestName;
  };
  const Case cases[] = {
      {&kRepairCalibration, 14, 12, "Resetting simulator"},
      {&kSave, 20, 18, "Saving head 2 Flash"},
      {&kRestoreV3, 28, 26, "Restoring simulator EEPROM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool->name);
    EXPECT_EQ(c.tool->stepCount, c.entries);
    EXPECT_STREQ(c.tool->stepNames[c.entries - 1], "Unknown");
    EXPECT_STREQ(StepName(*c.tool, c.highest), c.highestName);
    EXPECT_STREQ(StepName(*c.tool, c.highest + 1), "Unknown") << "beyond the table";
    // Code 7 lies inside all three tables, so a gap between named codes must read as "Unknown"
    // too.
    EXPECT_STREQ(StepName(*c.tool, 7), "Unknown") << "a code without a name";
    // The code is signed, so a negative one must be caught before it is used as an index.
    EXPECT_STREQ(StepName(*c.tool, -1), "Unknown");
    EXPECT_STREQ(StepName(*c.tool, 0), "Programming");
  }
  // VKSave's table has 20 entries, so 20 is the first index past its end, while the restore tool's
  // longer table does have names there.
  EXPECT_STREQ(StepName(kSave, 20), "Unknown") << "restore steps are not VKSave's";
  EXPECT_STREQ(StepName(kRestoreV3, 21), "Verifying simulator Flash");
}

TEST(ErrorTexts, AsWrittenWithTheUnknownAboveTheTable) {
  struct Case {
    uint32_t number;
    const char* text;
  };
  // The texts are compared character by character, so any change of wording in the table shows
  // here. 200 is the last number with a text and 201 the first above the table; 0, 43 and 138 lie
  // below that end but have no text of their own.
  const Case cases[] = {
      {1, "Environment not defined"},
      {44, "Can't load FTDI \"FTD2xx.DLL\" USB comms DLL"},
      {80, "Interrupted by client"},
      {89, "Defective servo calibration data"},
      {91, "Flash file functions are not suppported"},
      {112, "Percentage shot above centre valud is invalid"},
      {200, "The FTDI USB EEPROM is unprogrammed"},
      {201, "<Unknown error>"},
      {65535, "<Unknown error>"},
      {0, "<Unknown error>"},
      {43, "<Unknown error>"},
      {138, "<Unknown error>"},
  };
  for (const Case& c : cases) EXPECT_STREQ(VKGraphErrorText(c.number), c.text) << c.number;
}

TEST(Progress, PagesAndTheBarWhichRunsBackWhileVerifying) {
  // The four numbers are passed to ProgressFor in this order; range and position describe the bar.
  struct Case {
    const ToolConstants* tool;
    int32_t show, step, count, page;
    const char* stepName;  // null: the phase stays
    const char* pageText;
    uint32_t range, position;
  };
  // For a verifying step the position is count minus page: page 3 of 10 gives 7, and page 128 of
  // 128 gives 0. Other steps use the page itself, so page 3 of 10 gives 3. A count of 0 gives no
  // page text and an empty bar whatever the page, and 0x10000 behaves the same because its low 16
  // bits are 0. A step without a name still moves the bar.
  const Case cases[] = {
      {&kRestoreV3, 1, 1, 10, 3, "Verifying", "Page 3 of 10", 10, 7},
      {&kRestoreV3, 1, 20, 10, 3, "Restoring simulator Flash", "Page 3 of 10", 10, 3},
      {&kRestoreV3, 1, 21, 128, 128, "Verifying simulator Flash", "Page 128 of 128", 128, 0},
      {&kRestoreV3, 1, 23, 4, 1, "Verifying head 1 Flash", "Page 1 of 4", 4, 3},
      {&kSave, 1, 12, 0, 5, "Resetting simulator", "", 0, 0},
      {&kSave, 0, 0, 0, 0, nullptr, "", 0, 0},
      {&kSave, 1, 99, 2, 1, "Unknown", "Page 1 of 2", 2, 1},
      {&kSave, 1, 16, 0x10000, 1, "Saving simulator Flash", "", 0, 0},  // only the low 16 bits count
      {&kRepairCalibration, 1, 9, 8, 2, "Verifying head 2", "Page 2 of 8", 8, 6},
  };
  for (const Case& c : cases) {
    const ProgressView v = ProgressFor(*c.tool, c.show, c.step, c.count, c.page);
    SCOPED_TRACE(std::to_string(c.step) + " " + std::to_string(c.count) + " " + std::to_string(c.page));
    if (c.stepName == nullptr)
      EXPECT_EQ(v.stepName, nullptr);
    else
      EXPECT_STREQ(v.stepName, c.stepName);
    EXPECT_EQ(v.pageText, c.pageText);
    EXPECT_EQ(v.range, c.range);
    EXPECT_EQ(v.position, c.position);
  }
}

TEST(ToolConstants, BindingsVersionsAndOpenFlags) {
  ASSERT_EQ(kSave.bindingCount, 5u);
  // An entry with a null name has just its ordinal to identify it, here 211.
  EXPECT_EQ(kSave.bindings[4].name, nullptr);
  EXPECT_EQ(kSave.bindings[4].ordinal, 211);
  ASSERT_EQ(kRestoreV3.bindingCount, 6u);
  EXPECT_EQ(kRestoreV3.bindings[5].ordinal, 212);
  EXPECT_STREQ(kRestoreV3.bindings[3].name, "VKSimProgramImager");
  ASSERT_EQ(kRepairCalibration.bindingCount, 9u);
  // The repair tool's functions all have names, so none depends on an ordinal alone.
  for (size_t i = 0; i < kRepairCalibration.bindingCount; ++i) EXPECT_NE(kRepairCalibration.bindings[i].name, nullptr);
  EXPECT_EQ(kSave.versionLimit, 0x40027u);
  EXPECT_EQ(kRepairCalibration.versionLimit, 0x40026u);
  EXPECT_EQ(kRestoreV3.versionLimit, 0x40028u);
  // Of these two tools the repair alone adds a flag of its own to an open.
  EXPECT_EQ(kRepairCalibration.extraOpenFlags, 0x20);
  EXPECT_EQ(kSave.extraOpenFlags, 0);
}

}  // namespace
}  // namespace vk::tools
