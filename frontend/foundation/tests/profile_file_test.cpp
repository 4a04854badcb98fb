// Profile files in memory: reading the text form, names without regard to case, key order,
// writing, removing, and a failing write.
#include <gtest/gtest.h>

#include "foundation/profile_file.h"

namespace {

std::vector<std::string> Names(const std::vector<CString>& keys) {
  std::vector<std::string> out;
  out.reserve(keys.size());
  for (const CString& k : keys) out.push_back(k.ToUtf8());
  return out;
}

TEST(ProfileFile, MemoryFileReadsWritesAndRemoves) {
  // The text mixes bare LF with CRLF, puts a key before the first header, has a line without '='
  // and opens the same section twice, as [Voices] and [VOICES].
  MemoryProfileFile f(
      L"orphan=1\n"
      L"; a comment\n"
      L"[Voices]\r\n"
      L"  USFemale = 1 \r\n"
      L"BritishMale=\r\n"
      L"no equals sign\r\n"
      L"[usfemale]\nDescription= American English \n"
      L"[VOICES]\nThird=1\n");
  // Both spellings of the header count as one section, its keys in file order and in their own
  // case; the line without '=' gives no key.
  EXPECT_EQ(Names(f.SectionKeys(L"voices")), (std::vector<std::string>{"USFemale", "BritishMale", "Third"}));
  EXPECT_EQ(f.ReadString(L"USFEMALE", L"description", L"?").ToUtf8(), "American English");
  // A key that is present but empty wins over the fallback.
  EXPECT_EQ(f.ReadString(L"Voices", L"BritishMale", L"?").ToUtf8(), "");
  EXPECT_EQ(f.ReadString(L"Voices", L"Missing", L"fallback").ToUtf8(), "fallback");
  // A null fallback reads as empty text.
  EXPECT_EQ(f.ReadString(L"Nowhere", L"x", nullptr).ToUtf8(), "");
  EXPECT_TRUE(f.SectionKeys(L"Nowhere").empty());

  EXPECT_TRUE(f.WriteString(L"voices", L"usfemale", L"2"));
  EXPECT_TRUE(f.WriteString(L"New", L"Key", L"v"));
  EXPECT_EQ(f.ReadString(L"Voices", L"USFemale", L"").ToUtf8(), "2");
  EXPECT_EQ(Names(f.SectionKeys(L"Voices")).front(), "USFemale");  // replaced in place
  EXPECT_TRUE(f.RemoveKey(L"Voices", L"BRITISHMALE"));
  // Removing a key or section that does not exist counts as success.
  EXPECT_TRUE(f.RemoveKey(L"Voices", L"not there"));
  EXPECT_TRUE(f.RemoveKey(L"No section", L"x"));
  EXPECT_EQ(Names(f.SectionKeys(L"Voices")), (std::vector<std::string>{"USFemale", "Third"}));
  // The text comes out normalised: orphan line, comment and junk line are gone, blanks are
  // trimmed, line ends are CRLF, Third has joined the first [Voices], and the new section stands
  // last.
  EXPECT_EQ(f.Text(),
            L"[Voices]\r\nUSFemale=2\r\nThird=1\r\n[usfemale]\r\nDescription=American English\r\n[New]\r\nKey=v\r\n");

  f.failWrites = true;
  EXPECT_FALSE(f.WriteString(L"New", L"Key", L"w"));
  EXPECT_FALSE(f.RemoveKey(L"New", L"Key"));
  EXPECT_EQ(f.ReadString(L"New", L"Key", L"").ToUtf8(), "v");
}

}  // namespace
