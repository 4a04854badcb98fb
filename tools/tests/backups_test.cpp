// The restore tool's list of automatic backups.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tools/backups.h"

namespace vk::tools {
namespace {

// Each rejected value breaks one rule and meets the others. binary.VKM and the empty path are
// therefore listed as present below: their files would open, so it must be the type or the path
// that excludes them.
TEST(Backups, NewestFirstAndOnlyTheUsableOnes) {
  const std::vector<BackupValue> values = {
      {"20131105143000123", true, "C:\\b\\nov.VKM"},
      {"2013120109000050", true, "C:\\b\\short.VKM"},  // 16 characters
      {"20131201090000500", true, "C:\\b\\dec.VKM"},
      {"20140101000000000", true, "C:\\b\\gone.VKM"},     // the file is missing
      {"20150101000000000", false, "C:\\b\\binary.VKM"},  // not a string
      {"20160101000000000", true, ""},                    // no path
  };
  const std::set<std::string> present = {"C:\\b\\nov.VKM", "C:\\b\\short.VKM", "C:\\b\\dec.VKM", "C:\\b\\binary.VKM",
                                         ""};
  const std::vector<BackupEntry> usable =
      UsableBackups(values, [&](const std::string& p) { return present.count(p) != 0; });
  ASSERT_EQ(usable.size(), 2u);
  EXPECT_EQ(usable[0].path, "C:\\b\\dec.VKM");
  EXPECT_EQ(usable[1].path, "C:\\b\\nov.VKM");
  // The day and hour are padded to two places, so hour 9 follows the date after three spaces and
  // hour 14 after two.
  EXPECT_EQ(BackupLine(usable[0].name), " 1-Dec-2013   9:00:00");
  EXPECT_EQ(BackupLine(usable[1].name), " 5-Nov-2013  14:30:00");
}

TEST(Backups, NothingUsableGivesAnEmptyList) {
  // This value has a good name, type and path, so the file that does not open is what empties the
  // list.
  EXPECT_TRUE(UsableBackups({{"20131105143000123", true, "x"}}, [](const std::string&) { return false; }).empty());
  EXPECT_TRUE(UsableBackups({}, [](const std::string&) { return true; }).empty());
}

TEST(Backups, LinesOfOddNames) {
  struct Case {
    const char* name;
    const char* line;
  };
  const Case cases[] = {
      {"20131305143000123", " 5-?\?\?-2013  14:30:00"},  // month 13
      {"20130005143000123", " 5-?\?\?-2013  14:30:00"},  // month 0
      {"2013x105143000123", " 5-?\?\?-2013  14:30:00"},  // a month field that stops at once
      {"99991231235959999", "31-Dec-9999  23:59:59"},   {"0000010100000000x", " 1-Jan-0000   0:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(BackupLine(c.name), c.line) << c.name;
}

// Fields of a backup name follow each other without separators, so the width has to end the
// number: 20131 read with width 4 gives 2013.
TEST(Backups, ParseDecimalFieldStopsAtTheFirstNonDigitAndTheWidth) {
  EXPECT_EQ(ParseDecimalField("2013", 4), 2013u);
  EXPECT_EQ(ParseDecimalField("20131", 4), 2013u);
  EXPECT_EQ(ParseDecimalField("2x13", 4), 2u);
  EXPECT_EQ(ParseDecimalField("x", 1), 0u);
  EXPECT_EQ(ParseDecimalField("07", 2), 7u);
}

}  // namespace
}  // namespace vk::tools
