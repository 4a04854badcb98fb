/*
 * Checks how the hub's command line yields a port and a suffix, and how that suffix then shapes
 * the service type and window title.
 */
#include "hub_command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(HubCommandLine, PortAndSuffixAnywhereInTheText) {
  // A port counts only from 1 to 65535; 0, 65536 and the twenty-digit number, which would
  // overflow, fall back to 11711. Digits are read up to the first other character, so 123abc gives
  // 123. A suffix ends at the space, and the first /s: wins over a later one.
  struct Case {
    const wchar_t* line;
    uint16_t port;
    const wchar_t* suffix;
  } cases[] = {
      {L"VKMotion.exe", 11711, L""},
      {L"\"C:\\Velkora\\VKMotion.exe\" /p:12000 /s:-2", 12000, L"-2"},
      {L"VKMotion.exe /s:Range /p:12001", 12001, L"Range"},
      {L"VKMotion.exe /p:x12", 11711, L""},
      {L"VKMotion.exe /p:", 11711, L""},
      {L"VKMotion.exe /p:0", 11711, L""},
      {L"VKMotion.exe /p:65535", 65535, L""},
      {L"VKMotion.exe /p:65536", 11711, L""},
      {L"VKMotion.exe /p:99999999999999999999", 11711, L""},
      {L"VKMotion.exe /p:123abc", 123, L""},
      {L"VKMotion.exe /s:", 11711, L""},
      {L"VKMotion.exe /s:a-b c /s:second", 11711, L"a-b"},
  };
  for (const Case& c : cases) {
    HubCommandLine parsed = ParseHubCommandLine(c.line);
    EXPECT_EQ(parsed.port, c.port) << CString(c.line).ToUtf8();
    EXPECT_EQ(parsed.suffix, c.suffix) << CString(c.line).ToUtf8();
  }
  EXPECT_EQ(ParseHubCommandLine(nullptr).port, 11711);
}

TEST(HubCommandLine, ServiceTypeAndTitle) {
  EXPECT_EQ(HubServiceType(L"-2"), L"_vkmotion-2._tcp.");
  EXPECT_EQ(HubServiceType(L""), L"_vkmotion._tcp.");
  EXPECT_EQ(HubWindowTitle(L"-2"), L"VKMotion (-2)");
  EXPECT_EQ(HubWindowTitle(L""), L"VKMotion");
}

}  // namespace
