// The language of the message texts: command line, plain codes, the file chosen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/language.h"

namespace {

// The fallback is the current language, passed in as "eng", so a rejected or missing code shows up
// as "eng". The option is matched as the bare characters "/lang": in "/languages" the rest,
// "uages", is itself a plain code and is taken. A bad code is refused whole and not cut at its
// first bad character, so "ger/../x" gives "eng" and not "ger".
TEST(Language, CommandLineOptionGivesAPlainCodeOrNothing) {
  struct Case {
    const wchar_t* commandLine;
    const wchar_t* expected;  // with "eng" current
  };
  const Case cases[] = {
      {L"vk2.exe /lang ger", L"ger"},
      {L"vk2.exe /lang:fra /World x.wrc", L"fra"},
      {L"vk2.exe /lang=en-GB", L"en-GB"},
      {L"vk2.exe /lang deu /lang fra", L"deu"},  // the first occurrence
      {L"vk2.exe /languages", L"uages"},         // anywhere, as written
      {L"vk2.exe /lang", L"eng"},
      {L"vk2.exe /lang   ", L"eng"},
      {L"vk2.exe", L"eng"},
      {L"vk2.exe /lang ..\\..\\evil", L"eng"},
      {L"vk2.exe /lang C:\\temp\\x", L"eng"},
      {L"vk2.exe /lang ger/../x", L"eng"},
      {L"vk2.exe /lang %s%s", L"eng"},
      {nullptr, L"eng"},
  };
  // The label needs the null check because one row passes a null command line.
  for (const Case& c : cases)
    EXPECT_EQ(LanguageFromCommandLine(c.commandLine, L"eng").ToStdWString(), c.expected)
        << CString(c.commandLine ? c.commandLine : L"(null)").ToUtf8();
}

TEST(Language, PlainCodesAreLettersDigitsDashAndUnderscore) {
  struct Case {
    const wchar_t* code;
    bool plain;
  };
  const Case cases[] = {
      {L"eng", true},
      {L"a_b-C9", true},
      {L"", false},
      {L"e n", false},
      {L"e.g", false},
      {L"..", false},
      {L"x/y", false},
      {L"x\\y", false},
      {L"C:", false},
      {L"\u00e9ng", false},
      {L"abcdefghijabcdefghijabcdefghijab", true},    // 32
      {L"abcdefghijabcdefghijabcdefghijabc", false},  // 33
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlainLanguageCode(c.code), c.plain) << CString(c.code).ToUtf8();
}

// An empty result means there is nothing to load, whether the user's code is missing, not plain,
// or equal to the current one.
TEST(Language, UserLanguageIsLoadedOnlyWhenPlainAndDifferent) {
  struct Case {
    const wchar_t* user;
    const wchar_t* current;
    const wchar_t* load;
  };
  const Case cases[] = {
      {L"ger", L"eng", L"ger"},
      {L"ENG", L"eng", L""},  // the same, in any case
      {L"", L"eng", L""},
      {L"..\\..\\Windows\\x", L"eng", L""},
      {L"\\\\server\\share\\m", L"eng", L""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UserLanguageToLoad(c.user, c.current).ToStdWString(), c.load) << CString(c.user).ToUtf8();
}

TEST(Language, MessageFileFallsBackToEnglish) {
  // Records each path the function asks about, in order, so the test can check the probes as well
  // as the results.
  std::vector<std::wstring> asked;
  auto exists = [&](const CString& p) {
    asked.push_back(p.ToStdWString());
    return p.Find(L"vkger.cmf") >= 0;
  };
  EXPECT_EQ(MessageFileForLanguage(L"C:\\VK\\", L"ger", exists).ToStdWString(), L"C:\\VK\\Messages\\vkger.cmf");
  // vkfra.cmf is asked for and reported absent. The English path is then returned without a probe,
  // which is why vkeng.cmf does not appear in the recorded list.
  EXPECT_EQ(MessageFileForLanguage(L"C:\\VK\\", L"fra", exists).ToStdWString(), L"C:\\VK\\Messages\\vkeng.cmf");
  EXPECT_EQ(MessageFileForLanguage(L"C:\\VK\\", L"..\\..\\x", exists).ToStdWString(), L"C:\\VK\\Messages\\vkeng.cmf");
  // A path is never even looked at.
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"C:\\VK\\Messages\\vkger.cmf", L"C:\\VK\\Messages\\vkfra.cmf"}));
}

}  // namespace
