// Date parts, packed product versions and the choice of a help page.
#include <gtest/gtest.h>

#include <set>

#include "foundation/date_parts.h"
#include "foundation/help_page.h"

namespace {

// The cases stand on both sides of midnight and noon, where the rule changes: hours 0 and 12 both
// show as 12, and 13 becomes 13 - 12 = 1. Noon itself already counts as pm.
TEST(DateParts, TwelveHourClock) {
  struct Case {
    int hour;
    int twelve;
    const wchar_t* half;
  };
  const Case cases[] = {{0, 12, L"am"},  {1, 1, L"am"},  {11, 11, L"am"},
                        {12, 12, L"pm"}, {13, 1, L"pm"}, {23, 11, L"pm"}};
  for (const Case& c : cases) {
    EXPECT_EQ(TwelveHourClock(c.hour), c.twelve) << c.hour;
    EXPECT_STREQ(AmPm(c.hour), c.half) << c.hour;
  }
  EXPECT_EQ(TwoDigits(7), L"07");
  EXPECT_EQ(TwoDigits(42), L"42");
}

TEST(DateParts, PackProductVersion) {
  struct Case {
    const wchar_t* version;
    std::uint32_t packed;
  };
  // Missing parts count as 0 and a fifth is dropped. A part over 255 keeps its low byte and does
  // not spill into its neighbour: 256 is 0x100, which leaves 0. A comma does not separate parts,
  // so "5, 1, 0, 3" yields just the 5, while the empty part in "3..1" still takes up its byte.
  const Case cases[] = {
      {L"4.10.2.7", 0x040A0207u},
      {L"1.2", 0x01020000u},
      {L"4.0.0.0.9", 0x04000000u},
      {L"256.1", 0x00010000u},
      {L"", 0u},
      {L"5, 1, 0, 3", 0x05000000u},
      {L"3..1", 0x03000100u},
  };
  for (const Case& c : cases) EXPECT_EQ(PackProductVersion(c.version), c.packed) << CString(c.version).ToUtf8();
  EXPECT_EQ(PackProductVersion(nullptr), 0u);
}

TEST(HelpPage, ChoosesThePageOrTheGuide) {
  const CString install = L"C:\\VK\\";
  struct Case {
    const char* what;
    std::set<std::wstring> present;  // below the install folder
    const wchar_t* language;
    const wchar_t* page;
    const wchar_t* address;
    const wchar_t* anchor;
    const char* parameters;
    // True when the page asked for exists itself; falling back to a guide or opening a web address
    // leaves it false.
    bool found;
  };
  // The page is looked for in the language's folder, then in eng, then at the top of the manual;
  // after that a guide is taken, with the page name as its anchor. A web address wins over an
  // installed guide, and quotes, spaces and tabs in it become %22, %20 and %09, so it stays one
  // quoted argument.
  const Case cases[] = {
      {"page in the language",
       {L"vkmanual\\fra\\Room.html", L"vkmanual\\eng\\Room.html"},
       L"fra",
       L"Room",
       nullptr,
       nullptr,
       "\"file://C:\\VK\\vkmanual\\fra\\Room.html\"",
       true},
      {"English page, no anchor",
       {L"vkmanual\\eng\\Room.html", L"vkmanual\\eng\\guide.html"},
       L"fra",
       L"Room",
       nullptr,
       nullptr,
       "\"file://C:\\VK\\vkmanual\\eng\\Room.html\"",
       true},
      {"page at the top of the manual",
       {L"vkmanual\\Room.html"},
       L"fra",
       L"Room",
       nullptr,
       nullptr,
       "\"file://C:\\VK\\vkmanual\\Room.html\"",
       true},
      {"no page: the guide at the page's anchor",
       {L"vkmanual\\eng\\guide.html"},
       L"fra",
       L"Room",
       nullptr,
       nullptr,
       "\"file://C:\\VK\\vkmanual\\eng\\guide.html#Room\"",
       false},
      {"page with an anchor",
       {L"vkmanual\\eng\\Room.html"},
       L"eng",
       L"Room",
       nullptr,
       L"walls",
       "\"file://C:\\VK\\vkmanual\\eng\\Room.html#walls\"",
       true},
      {"no page asked: the guide of the language",
       {L"vkmanual\\fra\\userguide.htm", L"vkmanual\\eng\\guide.html"},
       L"fra",
       nullptr,
       nullptr,
       nullptr,
       "\"file://C:\\VK\\vkmanual\\fra\\userguide.htm\"",
       false},
      {"the older English guide",
       {L"vkmanual\\eng\\userguide.htm", L"vkmanual\\userguide.htm"},
       L"fra",
       nullptr,
       nullptr,
       nullptr,
       "\"file://C:\\VK\\vkmanual\\eng\\userguide.htm\"",
       false},
      {"nothing installed: the last guide anyway",
       {},
       L"fra",
       L"Room",
       nullptr,
       nullptr,
       "\"file://C:\\VK\\vkmanual\\userguide.htm#Room\"",
       false},
      {"web address",
       {L"vkmanual\\eng\\guide.html"},
       L"eng",
       nullptr,
       L"https://share.velkora.com/l?t=ab12",
       nullptr,
       "\"https://share.velkora.com/l?t=ab12\"",
       false},
      {"web address that tries to end its argument",
       {},
       L"eng",
       nullptr,
       L"http://x/\" --evil a\tb",
       nullptr,
       "\"http://x/%22%20--evil%20a%09b\"",
       false},
  };
  for (const Case& c : cases) {
    // Answers from the case's set and not from the disk: the install prefix is cut off and the
    // rest looked up, so a path outside the install folder counts as missing.
    auto exists = [&](const CString& path) {
      return path.Left(install.GetLength()) == install &&
             c.present.count(path.Mid(install.GetLength()).ToStdWString()) > 0;
    };
    HelpTarget t = ChooseHelpTarget(install, c.language, c.page, c.address, c.anchor, exists);
    EXPECT_EQ(t.parameters.ToUtf8(), c.parameters) << c.what;
    EXPECT_EQ(t.pageFound, c.found) << c.what;
  }
}

}  // namespace
