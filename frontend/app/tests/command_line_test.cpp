/*
 * Checks how options are picked out of a command line and how a command line arriving as a
 * copy-data block is accepted or refused. Two tests are tables of cases run through one loop, with
 * the line or the case's name printed on failure. The block test builds raw UTF-16 bytes with
 * Utf16, hands them over with a separately stated size, and compares the decoded text only when
 * the block is taken.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The text is copied into the wstring before OptionValue's temporary result ends, so the cases
// compare characters and not pointers.
std::wstring ValueOf(const wchar_t* line, const wchar_t* option) { return OptionValue(line, option).GetString(); }

TEST(CommandLine, OptionValues) {
  const std::wstring longPath(300, L'x');
  // Kept in a named string because the table stores only its c_str(), which must stay valid until
  // the loop has run.
  const std::wstring longLine = L"VK2.exe /World " + longPath;
  struct Case {
    const wchar_t* line;
    const wchar_t* option;
    std::wstring value;
  } cases[] = {
      {L"\"C:\\P F\\VK2.exe\" /World \"C:\\My Layouts\\club one.wrc\" /x", kWorldOption,
       L"C:\\My Layouts\\club one.wrc"},
      {L"VK2.exe /Exercise C:\\plans\\a.vkx more", kExerciseOption, L"C:\\plans\\a.vkx"},
      {L"VK2.exe /Exercise    spaced.vkx", kExerciseOption, L"spaced.vkx"},
      {L"VK2.exe /World", kWorldOption, L""},     // the option at the very end
      {L"VK2.exe /World   ", kWorldOption, L""},  // only blanks after it
      {L"VK2.exe /World \"unterminated", kWorldOption, L"unterminated"},
      {L"VK2.exe /world a.wrc", kWorldOption, L""},  // another letter case
      {L"VK2.exe /COMPETITION a.vkc", kCompetitionOption, L""},
      {L"VK2.exe", kCompetitionOption, L""},
      {longLine.c_str(), kWorldOption, longPath.substr(0, 259)},  // cut to 259
  };
  for (const Case& c : cases) EXPECT_EQ(ValueOf(c.line, c.option), c.value) << c.line;
}

TEST(CommandLine, ParseKeepsWhatTheBufferHoldsAndReturnsTheLength) {
  // Room for four characters and the NUL: of the eight given, "abcd" is kept, and the length
  // returned is 4, not 8.
  wchar_t small[5];
  EXPECT_EQ(ParseOptionArgument(L"/World abcdefgh", small, 5), 4);
  EXPECT_STREQ(small, L"abcd");
  wchar_t full[kOptionArgumentSize];
  EXPECT_EQ(ParseOptionArgument(L"/World \"\" next", full, kOptionArgumentSize), 0);
  EXPECT_STREQ(full, L"");
  EXPECT_EQ(ParseOptionArgument(nullptr, full, kOptionArgumentSize), 0);
}

// Writes each unit low byte first, so 'V' (0x56) becomes 56 00 whatever the width of wchar_t on
// the machine running the test.
std::vector<unsigned char> Utf16(const std::u16string& text, bool nul) {
  std::vector<unsigned char> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    bytes.push_back(static_cast<unsigned char>(c >> 8));
  }
  if (nul) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

TEST(CommandLine, CopyDataIsTakenOnlyWhenWellFormed) {
  const std::vector<unsigned char> good = Utf16(u"\"VK2.exe\" /World a.wrc", true);
  const std::vector<unsigned char> unterminated = Utf16(u"\"VK2.exe\" /World a.wrc", false);
  std::vector<unsigned char> withTail = good;
  withTail.insert(withTail.end(), {'x', 0, 'y', 0});  // characters after the NUL are not read
  const std::vector<unsigned char> huge(kMaxCopyDataBytes + 2, 'a');
  struct Case {
    const char* name;
    std::uintptr_t dwData;
    const std::vector<unsigned char>* block;
    // Stated apart from the block so that a case can misreport it: the good block is 23 units, 46
    // bytes, and the odd case passes 45.
    std::uint32_t bytes;
    bool taken;
  } cases[] = {
      {"command line", 1, &good, static_cast<std::uint32_t>(good.size()), true},
      {"text after the NUL", 1, &withTail, static_cast<std::uint32_t>(withTail.size()), true},
      {"dwData 2", 2, &good, static_cast<std::uint32_t>(good.size()), false},
      {"dwData 0", 0, &good, static_cast<std::uint32_t>(good.size()), false},
      {"odd size", 1, &good, static_cast<std::uint32_t>(good.size() - 1), false},
      {"no NUL", 1, &unterminated, static_cast<std::uint32_t>(unterminated.size()), false},
      {"empty", 1, &good, 0, false},
      {"beyond 64 KiB", 1, &huge, static_cast<std::uint32_t>(huge.size()), false},
  };
  for (const Case& c : cases) {
    const std::optional<CString> line = CommandLineFromCopyData(c.dwData, c.bytes, c.block->data());
    ASSERT_EQ(line.has_value(), c.taken) << c.name;
    if (line.has_value()) {  // taken exactly when the case says, as checked above
      EXPECT_STREQ(line->GetString(), L"\"VK2.exe\" /World a.wrc") << c.name;
    }
  }
  // The code 1 and the even size 4 are acceptable in themselves, which leaves the null pointer as
  // the reason for refusal.
  EXPECT_FALSE(CommandLineFromCopyData(1, 4, nullptr).has_value());
}

}  // namespace
