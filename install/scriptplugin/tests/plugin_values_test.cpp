/*
 * Checks how the text arguments of the service functions become numbers, start types, dependency
 * lists and recovery plans. The functions are called directly with texts and need no fake system.
 */
#include "plugin_values.h"

#include <gtest/gtest.h>

#include <string>

namespace zeb {
namespace {

// The prefix picks the base: 0x1F is 16 + 15 = 31 and 010 is octal 8. Text without digits gives 0
// and no error.
TEST(PluginValues, NumbersWithAutomaticBase) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"42", 42}, {"-1", -1}, {"0x1F", 31}, {"010", 8}, {"0", 0}, {"", 0}, {"abc", 0}, {" 7", 7}};
  for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << c.text;
  EXPECT_EQ(StartTypeOf("manual"), 3);
  EXPECT_EQ(StartTypeOf("Manual"), 3);
  EXPECT_EQ(StartTypeOf("auto"), 2);
  EXPECT_EQ(StartTypeOf(""), 2);
}

TEST(PluginValues, DependencyLists) {
  using namespace std::string_literals;
  struct Case {
    const char* text;
    // The s suffix keeps the embedded zeros; a plain literal would end at the first one.
    std::string list;
    bool keep;
  } cases[] = {
      {"Tcpip,Afd", "Tcpip\0Afd\0\0"s, false},
      {"Tcpip, Afd", "Tcpip\0Afd\0\0"s, false},  // an empty name between separators is skipped
      {"Tcpip,,Afd ", "Tcpip\0Afd\0\0"s, false},
      {"Tcpip", "Tcpip\0\0"s, false},
      {"", "\0"s, false},  // clears the dependencies
      {"nochange", "", true},
      {"NoChange", "", true},
  };
  for (const Case& c : cases) {
    // Reset for each row, so a true value can come only from the nochange text.
    bool keep = false;
    EXPECT_EQ(DependencyList(c.text, &keep), c.list) << c.text;
    EXPECT_EQ(keep, c.keep) << c.text;
  }
}

TEST(PluginValues, RecoveryPlan) {
  const RecoveryPlan p = RecoveryPlanOf("restart", "Restart", "none", "1", "2");
  EXPECT_EQ(p.resetPeriodSeconds, 86400u);
  EXPECT_EQ(p.actions[0], kActionRestart);
  EXPECT_EQ(p.actions[1], kActionRestart);
  EXPECT_EQ(p.actions[2], kActionNone);
  // The last two arguments are days and minutes: 1 * 86400 seconds for the reset, 2 * 60000 ms for
  // the delay. A none action gets no delay.
  EXPECT_EQ(p.delaysMs[0], 120000u);
  EXPECT_EQ(p.delaysMs[1], 120000u);
  EXPECT_EQ(p.delaysMs[2], 0u);
  EXPECT_FALSE(p.needsShutdownPrivilege);
  const RecoveryPlan r = RecoveryPlanOf("REBOOT", "other", "restart", "0", "0x1");
  EXPECT_EQ(r.actions[0], kActionReboot);
  EXPECT_EQ(r.actions[1], kActionNone);  // unknown texts count as none
  EXPECT_EQ(r.delaysMs[2], 60000u);
  // A single reboot action is enough to need the privilege; the plan above has only restarts and
  // needs none.
  EXPECT_TRUE(r.needsShutdownPrivilege);
}

}  // namespace
}  // namespace zeb
