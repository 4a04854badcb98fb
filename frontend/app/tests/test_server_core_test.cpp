/*
 * Checks the text side of the test server on plain objects, with no socket involved. Received
 * bytes are assembled into lines, a line is split into a command word and arguments, the word is
 * looked up in a command table, and a numeric argument is parsed and then tested for permission to
 * drive the program. Password failures and the status reply are covered separately. Each test
 * builds its own objects, so the tests share no state and may run in any order.
 */
#include "app/test_server_core.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Each case feeds its blocks to a fresh connection and lists the lines that came out.
TEST(TestServerLines, BlocksBecomeLines) {
  struct Case {
    const char* name;
    std::vector<std::string> blocks;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF in one block: the LF is dropped with the rest", {"CMD\r\n"}, {"CMD"}},
      {"LF alone later: an empty line", {"CMD\r", "\n"}, {"CMD", ""}},
      {"two lines in one block: only the first", {"one\ntwo\n"}, {"one"}},
      {"a line across blocks", {"sta", "tus", "\n"}, {"status"}},
      {"nothing ended", {"status"}, {}},
      {"after a line, a new one starts empty", {"a\n", "b\n"}, {"a", "b"}},
  };
  for (const Case& c : cases) {
    TestLineAssembler lines;
    std::vector<std::string> got;
    for (const std::string& b : c.blocks) {
      // Feed returns an optional, so a block yields at most one line: "sta" and "tus" give
      // nothing, and the later "\n" releases "status".
      if (auto line = lines.Feed(b.data(), b.size())) got.push_back(*line);
    }
    EXPECT_EQ(got, c.lines) << c.name;
  }
}

TEST(TestServerLines, AFullBufferWithoutAnEndIsNeverProcessed) {
  TestLineAssembler lines;
  // The limit counts the line end: here byte 256 is another x, while in the last case below it is
  // the newline, which still completes a line.
  const std::string full(256, 'x');
  EXPECT_FALSE(lines.Feed(full.data(), full.size()));
  // Later bytes, an end of line included, are dropped until the connection ends.
  EXPECT_FALSE(lines.Feed("status\n", 7));
  EXPECT_FALSE(lines.Feed("\n", 1));
  // Without the reset, the next Feed would be dropped like the two above.
  lines.Reset();
  EXPECT_EQ(lines.Feed("status\n", 7).value_or("(none)"), "status");
  // 255 bytes and the end still make a line.
  TestLineAssembler other;
  const std::string almost = std::string(255, 'y') + "\n";
  EXPECT_EQ(other.Feed(almost.data(), almost.size()).value_or("(none)"), std::string(255, 'y'));
}

TEST(TestServerLines, CommandWordAndArguments) {
  struct Case {
    const char* line;
    const char* command;
    std::vector<std::string> arguments;
  } cases[] = {
      {"status", "status", {}},
      {"password secret", "password", {"secret"}},
      {"password   a b", "password", {"a", "b"}},
      {"password a  b", "password", {"a", "", "b"}},
      {"password ", "password", {}},
      {" password x", " password x", {}},
      {"command 32994", "command", {"32994"}},
  };
  for (const Case& c : cases) {
    // The run of spaces after the command word is skipped as one, but from then on each space
    // separates, so "password a  b" has an empty middle argument. A leading space makes the whole
    // line the command.
    TestRequest r = ParseTestRequest(c.line);
    EXPECT_EQ(r.command, c.command) << c.line;
    EXPECT_EQ(r.arguments, c.arguments) << c.line;
  }
}

TEST(TestServerCommands, FoundByExactNameInRegistrationOrder) {
  TestCommandTable table;
  // These serve only as two distinct addresses to tell the owners apart.
  int window = 0, other = 0;
  table.Add({1, "status", &window, 4, 0});
  table.Add({0, "ping", &window, 9, 77});
  table.Add({1, "status", &other, 44, 0});
  EXPECT_EQ(table.Count(), 3u);
  // Both "status" entries match and the first registered wins, giving 4 and not 44.
  EXPECT_EQ(table.FindByName("status").value_or(TestCommandEntry{}).code, 4);
  EXPECT_FALSE(table.FindByName("Status"));
  EXPECT_FALSE(table.FindByName("stat"));
  // The window learns a request's kind by its code.
  const TestCommandEntry ping = table.FindByCode(9, &window).value_or(TestCommandEntry{});
  EXPECT_EQ(ping.kind, 0);
  EXPECT_EQ(ping.lParam, 77);
  // The code alone is not enough: 9 was registered for the first window, so the second finds
  // nothing.
  EXPECT_FALSE(table.FindByCode(9, &other));
  table.Clear();
  EXPECT_FALSE(table.FindByName("status"));
}

// Registration on one thread while another looks commands up (ThreadSanitizer runs this).
TEST(TestServerCommands, RegistrationAndLookUpOnTwoThreads) {
  TestCommandTable table;
  int window = 0;
  // The reader may finish before "c5" is added, so a miss is allowed; an entry that is found must
  // already be complete.
  std::thread reader([&] {
    for (int i = 0; i < 2000; ++i) {
      if (auto e = table.FindByName("c5")) {
        EXPECT_EQ(e->code, 5);
      }
    }
  });
  for (int i = 0; i < 200; ++i) table.Add({1, "c" + std::to_string(i), &window, i, 0});
  // The thread refers to the table by reference, so it must end before the table goes out of
  // scope.
  reader.join();
  EXPECT_EQ(table.Count(), 200u);
}

TEST(TestServerCommands, OnlyTheFixedCommandIdsDrive) {
  struct Case {
    std::vector<std::string> args;
    bool valid;
    long id;
    bool drivable;
  } cases[] = {
      {{"57665"}, true, 57665, true},    {{"32775"}, true, 32775, true}, {{"32776"}, true, 32776, true},
      {{"32852"}, true, 32852, true},    {{"32909"}, true, 32909, true}, {{"32994"}, true, 32994, true},
      {{"32999"}, true, 32999, true},    {{"32799"}, true, 32799, true}, {{"32911"}, true, 32911, false},
      {{"32958"}, true, 32958, true},    {{"32984"}, true, 32984, true}, {{"1"}, true, 1, false},
      {{"32843"}, true, 32843, false},   {{"-5"}, false, 0, false},      {{"0x7f"}, false, 0, false},
      {{"32877"}, true, 32877, true},    {{"32955"}, true, 32955, true}, {{"32961"}, true, 32961, false},
      {{"32904"}, true, 32904, true},    {{}, false, 0, false},          {{"1", "2"}, false, 0, false},
      {{"9999999999"}, false, 0, false},
  };
  for (const Case& c : cases) {
    // Parsing and permission are separate steps: "32911" parses but may not drive, while a sign, a
    // hex prefix, a value beyond 32 bits or a wrong argument count gives no id at all.
    auto id = ParseCommandId(c.args);
    // With no arguments there is no first element to print, hence the guard in the message.
    ASSERT_EQ(id.has_value(), c.valid) << (c.args.empty() ? "" : c.args[0]);
    if (id) {
      EXPECT_EQ(*id, c.id);
      EXPECT_EQ(IsDrivableCommand(*id), c.drivable) << *id;
    }
  }
}

TEST(TestServerPasswords, TheThirdWrongPasswordDropsTheConnection) {
  TestPasswordGate gate;
  EXPECT_FALSE(gate.Failed());
  EXPECT_FALSE(gate.Failed());
  // Failed both counts the failure and reports whether the limit is reached: false, false, then
  // true.
  EXPECT_TRUE(gate.Failed());
  gate.Reset();
  EXPECT_EQ(gate.Failures(), 0);
  EXPECT_FALSE(gate.Failed());
}

TEST(TestServerStatus, ShooterGunAndScoreOutsideASquad) {
  TestStatus s;
  s.layoutName = "Trap starter";
  s.user = "Ann";
  s.gun = "Miroku";
  EXPECT_EQ(TestStatusText(s), "L:Trap starter\n-\nU:Ann\nG:Miroku\nS:\n-\n");
  s.score = "XX0";
  s.user.clear();
  s.gun.clear();
  EXPECT_EQ(TestStatusText(s), "L:Trap starter\n-\nU:\nG:\nS:XX0\n-\n");
}

TEST(TestServerStatus, SquadMembersThatShootWithoutAScoreLine) {
  TestStatus s;
  s.layoutName = "Skeet";
  s.squadShooting = true;
  // Set to show that squad mode leaves the single shooter out; with no members only the layout
  // block remains.
  s.user = "ignored";
  EXPECT_EQ(TestStatusText(s), "L:Skeet\n-\n");
  // Bob's missing gun still gets its "G:" line, and each member's block ends with "-".
  s.members = {{"Ann", "A"}, {"Bob", ""}};
  EXPECT_EQ(TestStatusText(s), "L:Skeet\n-\nU:Ann\nG:A\n-\nU:Bob\nG:\n-\n");
}

TEST(TestServerStatus, ProtocolTexts) {
  // The sizes exclude the terminating NUL, so an edit that changes a text's length fails here.
  EXPECT_EQ(std::string(kTestBusyLine).size(), 51u);
  EXPECT_EQ(std::string(kTestFileEnd).size(), 5u);
  EXPECT_EQ(TestErrorLine(kTestParameterMissing), "! Parameter missing\r\n");
}

}  // namespace
