// The text rules of a message file: line reading and joining, quotes, escapes, blanks, comments,
// numbers with their prefixes.
#include <gtest/gtest.h>

#include "loaded_file.h"
#include "textor/message_file.h"
#include "textor/text_util.h"

namespace textor::testing {
namespace {

TEST(TextRules, NumbersFollowThePrefixRules) {
  struct Case {
    const char* text;
    std::uint32_t value;
    std::size_t end;
  } cases[] = {
      {"12=x", 12, 2},   {"0x10 =", 16, 4},   {"010", 8, 3},
      {"08", 0, 1},      {"0x", 0, 1},        {"0xG", 0, 1},
      {"0", 0, 1},       {"65536", 65536, 5}, {"99999999999", 0xFFFFFFFFu, 11},
      {"0XfF!", 255, 4}, {"7a", 7, 1},
  };
  for (const Case& c : cases) {
    std::size_t pos = 0;
    EXPECT_EQ(ReadNumber(c.text, &pos), c.value) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
  }
}

TEST(TextRules, LogicalLineProcessing) {
  struct Case {
    std::string raw;
    std::string processed;
    bool quoteOpen;
  } cases[] = {
      {"1=Hello", "1=Hello", false},
      {"2 = \"a ; b\" ; note", "2 = a ; b", false},
      {"say \"\"hi\"\"", "say \"hi\"", false},
      {"\"\"\"\"", "\"\"", false},    // two doubled quotes
      {"\"a\"\"b\"", "a\"b", false},  // a doubled quote inside quotes
      {"a  \tb", "a   b", false},     // a run becomes as many blanks
      {"\"a \tb\"", "a \tb", false},  // kept inside quotes
      {"a   ;c", "a", false},         // dropped before a comment
      {"a \\;b", "a ;b", false},
      {"\\a\\b\\e\\f\\n\\r\\t\\v", "\a\b\x1B\f\n\r\t\v", false},
      {"\\q\\Q\\\\\\\"", "qQ\\\"", false},
      {"\\x41\\X4a\\x", "AJx", false},
      {"\\x141", "A", false},  // one byte: the low one
      {"\\0101\\0x42\\0", std::string("AB") + '\0', false},
      {"\\~ ~", "\\~ ~", false},  // kept for the tilde substitution
      {"x\\", "x", false},
      {"open \"quote", "open quote", true},
  };
  FakePlatform platform;
  for (const Case& c : cases) {
    bool open = false;
    EXPECT_EQ(CMessageFile::ProcessLogicalLine(c.raw, platform, &open), c.processed) << c.raw;
    EXPECT_EQ(open, c.quoteOpen) << c.raw;
  }
}

TEST(TextRules, DoubleByteCharactersAreCopiedWhole) {
  // With lead bytes 0x81..0x9F, a trail byte that looks like a quote, ";" or "\" is text.
  FakePlatform platform;
  platform.leadFirst = 0x81;
  platform.leadLast = 0x9F;
  bool open = false;
  std::string raw = "a\x81\"b\x82;c\x83\\d";
  EXPECT_EQ(CMessageFile::ProcessLogicalLine(raw, platform, &open), raw);
  EXPECT_FALSE(open);
}

TEST(TextRules, MessagesAsStored) {
  struct Case {
    std::string lines;
    std::uint16_t number;
    std::string text;
  } cases[] = {
      {"1=Hello\n", 1, "Hello"},
      {"1 = Hello\n", 1, " Hello"},
      {"2 = \"a ; b\" ; note\n", 2, " a ; b"},
      {"0x10 = x\n", 16, " x"},
      {"010 = y\n", 8, " y"},
      {"3 = first \\\nsecond\n", 3, " first second"},
      {"3 = first\\\n   second\n", 3, " firstsecond"},
      {"4 = a\\\n; a comment inside the continuation\nb\n", 4, " ab"},
      {"5 = a\\\n\n6 = b\n", 5, " a"},  // a blank line ends the continuation
      {"5 = a\\\n\n6 = b\n", 6, " b"},
      {"\t  7=  indented \t \r\n", 7, "  indented"},
      {"8 =\n", 8, ""},
      {"65544 = wraps\n", 8, " wraps"},
      {"9 = end of file\\", 9, " end of file"},
  };
  for (const Case& c : cases) {
    LoadedFile file("[A]\n" + c.lines);
    ASSERT_NE(file.handle, 0) << c.lines;
    EXPECT_EQ(file.Text(c.number), c.text) << c.lines;
    EXPECT_TRUE(file.platform.boxes.empty()) << c.lines;
  }
}

TEST(TextRules, LongPhysicalLinesAreReadInPieces) {
  // 2047 characters make one physical line; the rest of a longer line is a line of its own,
  // counted as such in error texts.
  std::string text(2047 - 4, 'a');
  LoadedFile ok("[A]\n1 = " + text + "\n");
  EXPECT_EQ(ok.Text(1, 4096), " " + text);

  LoadedFile split("[A]\n1 = " + text + "tail\n");
  ASSERT_EQ(split.handle, 0);
  ASSERT_EQ(split.platform.boxes.size(), 1u);
  EXPECT_EQ(split.platform.boxes[0].text,
            "Error on line 3 of " + split.path + "\nMessage definition doesn't start with a number");
}

TEST(TextRules, JoinedLinesAreCutAtTheLogicalLineLimit) {
  std::string lines = "[A]\n1 = ";
  for (int i = 0; i < 10; ++i) lines += std::string(1000, static_cast<char>('a' + i)) + "\\\n";
  lines += "end\n2 = next\n";
  LoadedFile file(lines);
  ASSERT_NE(file.handle, 0);
  EXPECT_EQ(file.Length(1), 2047 - 3);  // all after the "=" of "1 = "
  EXPECT_EQ(file.Text(2), " next");
}

TEST(TextRules, UnterminatedQuoteIsReportedAndTheLineKept) {
  LoadedFile file("[A]\n\n1 = \"open\n", "A");
  ASSERT_NE(file.handle, 0);
  EXPECT_EQ(file.Text(1), " open");
  ASSERT_EQ(file.platform.boxes.size(), 1u);
  EXPECT_EQ(file.platform.boxes[0].text, "Error on line 3 of " + file.path + "\nMessage requires closing \"");
  EXPECT_EQ(file.platform.boxes[0].caption, "Textor.DLL Section Load Failure");
  EXPECT_EQ(file.platform.boxes[0].style, 0x10u);

  // Shown whatever the caller's flags.
  FakePlatform quiet;
  TextorLibrary library(quiet);
  EXPECT_NE(library.LoadMessageSection(file.path.c_str(), "A", 0), 0);
  EXPECT_EQ(quiet.boxes.size(), 1u);
}

}  // namespace
}  // namespace textor::testing
