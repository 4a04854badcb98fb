/*
 * Checks the small decisions taken at program start, plus the parsing of a typed room distance.
 * The functions under test get their inputs as arguments, and the expected results stand in local
 * tables or beside the call, so the tests share no state and can run in any order. Only the window
 * rectangle needs a started application, whose stored settings the test overwrites before asking
 * for the rectangle.
 */
#include "app/startup.h"

#include "app/first_start.h"

#include <gtest/gtest.h>

#include "memory_platform.h"

namespace {

TEST(Startup, AssociationsQuoteTheProgramPathAndNameTheirKeys) {
  const CString program = L"C:\\Program Files\\Velkora\\VK2.exe";
  std::vector<FileAssociation> table = FileAssociations(ProgramFileName(program));
  // Stops the test on a mismatch, because the loop below runs to the table's size and would read
  // past the three expected rows.
  ASSERT_EQ(table.size(), 3u);
  struct Expected {
    const wchar_t* key;
    const wchar_t* description;
    const wchar_t* extension;
    // The quotes keep a path with spaces as one argument, and the shell puts the opened file in
    // place of %1. The program's own row has neither switch nor file.
    const wchar_t* command;
  } expected[] = {
      {L"Velkora.Exercise", L"Velkora Exercise", L".vkx", L"\"C:\\Program Files\\Velkora\\VK2.exe\" /Exercise \"%1\""},
      {L"Velkora.World", L"Velkora World Resources", L".wrc", L"\"C:\\Program Files\\Velkora\\VK2.exe\" /World \"%1\""},
      {L"Applications\\VK2.exe", L"Velkora", L"", L"\"C:\\Program Files\\Velkora\\VK2.exe\""},
  };
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(table[i].key, expected[i].key);
    EXPECT_STREQ(table[i].description, expected[i].description);
    EXPECT_STREQ(table[i].extension, expected[i].extension);
    EXPECT_STREQ(AssociationCommand(program, table[i].argument), expected[i].command);
  }
}

TEST(Startup, ProgramFileNameIsThePathsLastPart) {
  EXPECT_STREQ(ProgramFileName(L"C:\\a b\\VK2.exe"), L"VK2.exe");
  EXPECT_STREQ(ProgramFileName(L"Z:/x/VK2.exe"), L"VK2.exe");
  EXPECT_STREQ(ProgramFileName(L"VK2.exe"), L"VK2.exe");
}

TEST(Startup, OptionsAreCaseSensitiveSubstringsAnywhere) {
  struct Case {
    const wchar_t* line;
    bool found;
  } cases[] = {
      {L"/associations", true},   {L"/World x.wrc /associations", true},
      {L"x/associationsy", true}, {L"/Associations", false},
      {L"/association", false},   {L"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(HasCommandLineOption(c.line, kAssociationsOption), c.found) << c.line;
  // A null command line counts as one without the option.
  EXPECT_FALSE(HasCommandLineOption(nullptr, kAssociationsOption));
}

TEST(Startup, EngineVersionsOutsideTheRangeAreRefused) {
  struct Case {
    // Both ends are tested from each side: 0x40041 is the lowest version taken and 0x8FFFF the
    // highest.
    unsigned version;
    bool accepted;
  } cases[] = {{0x40040, false}, {0x40041, true}, {0x50000, true}, {0x8FFFF, true}, {0x90000, false}, {0, false}};
  for (const Case& c : cases) EXPECT_EQ(IsEngineVersionAccepted(c.version), c.accepted) << std::hex << c.version;
}

TEST(Startup, StoredRectangleOnlyWithAPositiveWidth) {
  vk::testing::StartedApp started;
  CAppData& app = *started.app;
  // Position and height are usable from the start, so the width alone decides the outcome.
  app.WindowLeft = 10;
  app.WindowTop = 20;
  app.WindowHeight = 300;
  for (int width : {0, -5}) {
    app.WindowWidth = width;
    EXPECT_TRUE(StartupWindowRect(app).systemChosen) << width;
  }
  app.WindowWidth = 400;
  // The result holds edges, not sizes: right is 10 + 400 and bottom is 20 + 300.
  StartupRect r = StartupWindowRect(app);
  EXPECT_FALSE(r.systemChosen);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 410);
  EXPECT_EQ(r.bottom, 320);
}

TEST(Startup, FormerScorecardsHostIsReplacedEverywhere) {
  CString host = L"scores.velkora.example:8080,scores.velkora.example";
  ReplaceFormerScorecardsHost(host);
  EXPECT_STREQ(host, L"scorecards.velkora.example:8080,scorecards.velkora.example");
  CString other = L"example.org";
  ReplaceFormerScorecardsHost(other);
  EXPECT_STREQ(other, L"example.org");
}

TEST(Startup, StoredUserIndexOutsideTheListBecomesZero) {
  struct Case {
    // An index equal to the count is kept (3 of 3 stays 3); 4 and -1 fall back to 0.
    int user, count, expected;
  } cases[] = {{-1, 3, 0}, {0, 3, 0}, {2, 3, 2}, {3, 3, 3}, {4, 3, 0}};
  for (const Case& c : cases) EXPECT_EQ(CheckedUserIndex(c.user, c.count), c.expected) << c.user;
}

// The room dialog's typed distances: only numbers above 0 are taken; inches become metres.
TEST(RoomDistance, OnlyNumbersAbove0AreDistances) {
  struct Case {
    // Blanks around the number are accepted, but trailing text such as "2.5m" or a value too large
    // for a double is refused.
    const wchar_t* text;
    bool imperial;
    bool taken;
    double metres;
  } cases[] = {
      {L"2.25", false, true, 2.25}, {L" 3 ", false, true, 3.0},  {L"100", true, true, 2.54}, {L"abc", false, false, 0},
      {L"", false, false, 0},       {L"-1", false, false, 0},    {L"0", false, false, 0},    {L"0.00", true, false, 0},
      {L"2.5m", false, false, 0},   {L"1e400", false, false, 0},
  };
  for (const Case& c : cases) {
    // No accepted distance is negative, so finding -7 again after a refusal proves that the output
    // was left untouched.
    double metres = -7;
    EXPECT_EQ(ParseRoomDistance(c.text, c.imperial, metres), c.taken) << CString(c.text).ToUtf8();
    EXPECT_NEAR(metres, c.taken ? c.metres : -7, 1e-9) << CString(c.text).ToUtf8();
  }
}

}  // namespace
