// Sections, headers, bases and every parse error; shared loading of one file by several handles.
#include <gtest/gtest.h>

#include "loaded_file.h"

namespace textor::testing {
namespace {

// The first error ends the load: the handle is 0, no file stays loaded and the last box names the
// line and the reason. In the duplicate case 1 and 0x1 clash because numbers are compared by
// value, not by spelling.
TEST(Parser, EveryErrorEndsTheParseWithItsText) {
  struct Case {
    std::string lines;
    unsigned line;
    std::string reason;
  } cases[] = {
      {"1=x\n", 1, "Message defined before any headers"},
      {"[A]\n1 x\n", 2, "'=' expected after message number"},
      {"[A]\n08=x\n", 2, "'=' expected after message number"},  // 0 then an octal 8: no "="
      {"[A]\n<b>\n1=a\n0x1=b\n", 4, "Message 1 already defined in section A.B"},
      {"<A>\n", 1, "Top level section must be defined before sub-sections"},
      {"[a.b]\n", 1, "Section name 'a.b' contains the path separator '.'"},
      {"[]\n", 1, "Header name is empty"},
      {"[A]\n<>\n", 2, "Header name is empty"},
      {"[A]\n<<B>>\n", 2, "'A' must be defined before a sub-section"},
      {"[A]\n<B>\n<<<C>>>\n", 3, "'A' must be defined before a sub-section"},
      {"[A]\n<B>\n<<C>>\n<<<<D>>>>\n", 4, "'A.B' must be defined before a sub-section"},
      {"[A]\n[a]\n", 2, "Section 'A' already defined"},
      {"[A]\n<B>\n<b>\n", 3, "Section 'A.B' already defined"},
      {"[A]\n[B] : A\n", 2, "'[' missing before base section name"},
      {"[A]\n[B] : []\n", 2, "Base section name is empty"},
      {"[A]\n<S>\n[B] : [A.T]\n", 3, "Base section 'A.T' not found"},
      {"[A] : [a]\n", 1, "Base section cannot be the same as defined section"},
      {"[A] x\n", 1, "Junk found after section declaration"},
      {"[A]\n[B] : [A] [A]\n", 2, "Junk found after section declaration"},
      {"[A]\nhello\n", 2, "Message definition doesn't start with a number"},
      {"; comment\n\n[A]\n   \n1=a\\\nb\nx\n", 7, "Message definition doesn't start with a number"},
  };
  for (const Case& c : cases) {
    LoadedFile file(c.lines, "A");
    EXPECT_EQ(file.handle, 0) << c.lines;
    EXPECT_EQ(file.library.LoadedFileCount(), 0u) << c.lines;  // nothing half-loaded stays
    ASSERT_FALSE(file.platform.boxes.empty()) << c.lines;
    // A missing base shows a box for the failed lookup first, so the parse error is the last box
    // and not always the only one.
    const Box& box = file.platform.boxes.back();
    EXPECT_EQ(box.text, "Error on line " + std::to_string(c.line) + " of " + file.path + "\n" + c.reason) << c.lines;
    EXPECT_EQ(box.caption, "Textor.DLL Section Load Failure");
    EXPECT_EQ(box.style, 0x10u);
  }
}

TEST(Parser, ParseErrorsShowWhateverTheFlags) {
  FakePlatform platform;
  TempDir dir("quietparse");
  std::string path = dir.Write("bad.cmf", "[A]\nbad\n");
  TextorLibrary library(platform);
  // Flags of 0 silence a missing file or section, but a file that is found and cannot be parsed is
  // still reported.
  EXPECT_EQ(library.LoadMessageSection(path.c_str(), "A", 0), 0);
  EXPECT_EQ(platform.boxes.size(), 1u);
}

TEST(Parser, MissingBaseShowsTheLookupAndTheParseError) {
  LoadedFile file("[A]\n[B] : [C]\n");
  ASSERT_EQ(file.platform.boxes.size(), 2u);
  // The order matters: the search for the base reports first, and the parser then adds the line on
  // which the base was named.
  EXPECT_EQ(file.platform.boxes[0].text, "Top level section 'C' not found in " + file.path);
  EXPECT_EQ(file.platform.boxes[1].text, "Error on line 2 of " + file.path + "\nBase section 'C' not found");
}

TEST(Parser, ASixthBaseIsDroppedWithABoxAndTheFileLoads) {
  // Commas and colons both separate bases, with or without blanks around them. F is the sixth in
  // the list, and message 9 exists only there, so looking for 9 shows whether F was taken.
  LoadedFile file("[A]\n1=a\n[B]\n[C]\n[D]\n[E]\n[F]\n9=f\n[G] : [A],[B]:[C] , [D],[E],[F]\n", "G");
  ASSERT_NE(file.handle, 0);
  ASSERT_EQ(file.platform.boxes.size(), 1u);
  EXPECT_EQ(file.platform.boxes[0].text, "Too many base sections defined for G\nUp to 5 bases are allowed");
  EXPECT_EQ(file.Text(1), "a");
  EXPECT_EQ(file.Length(9), -1);  // F was not taken
}

TEST(Parser, FileWithOnlyCommentsHasNoSections) {
  LoadedFile file("; nothing\n\n   ; more\n\t\n", "A");
  // The parse itself succeeds here, so the box speaks of a missing section and gives no line
  // number.
  EXPECT_EQ(file.handle, 0);
  ASSERT_EQ(file.platform.boxes.size(), 1u);
  EXPECT_EQ(file.platform.boxes[0].text, "Top level section 'A' not found in " + file.path);
  // The file itself loaded; it is released again with the failed section.
  EXPECT_EQ(file.library.LoadedFileCount(), 0u);
}

// Y is the current top-level section when "[[W]]" comes, so W becomes a sibling of Z under Y, and
// "<<V>>" then goes under W as the latest section one level up. Blanks inside "[ U ]" and in the
// path " u " are dropped.
TEST(Parser, HeaderDepths) {
  // [[X]] as the first header is top level; "<" and "[[" both open one level down.
  LoadedFile file("[[X]]\n1=x\n[Y]\n<Z>\n[[W]]\n2=w\n<<V>>\n3=v\n[ U ] ;c\n4=u\n", "Y");
  ASSERT_NE(file.handle, 0) << (file.platform.boxes.empty() ? "" : file.platform.boxes[0].text);
  struct Case {
    const char* path;
    std::uint16_t n;
    const char* text;
  } cases[] = {{"X", 1, "x"}, {"Y.W", 2, "w"}, {"y.w.v", 3, "v"}, {" u ", 4, "u"}};
  for (const Case& c : cases) {
    // file already holds a handle on this path, so these loads find their sections in the copy
    // that is parsed already.
    std::uint16_t h = file.library.LoadMessageSection(file.path.c_str(), c.path, 1);
    ASSERT_NE(h, 0) << c.path;
    char text[16];
    file.library.GetMessageText(h, c.n, text, sizeof text);
    EXPECT_STREQ(text, c.text) << c.path;
  }
}

TEST(Parser, MissingFileAndSectionsReportOnlyWhenAsked) {
  FakePlatform platform;
  TextorLibrary library(platform);
  std::string fixture = Fixture("sections.cmf");
  std::string missing = Fixture("no-such-file.cmf");

  EXPECT_EQ(library.LoadMessageSection(missing.c_str(), "A", 0), 0);
  EXPECT_EQ(library.LoadMessageSection(fixture.c_str(), "Nope", 0), 0);
  EXPECT_EQ(library.LoadMessageSection(fixture.c_str(), "Dialogs.Nope", 0), 0);
  // The three loads above all fail with flags 0: a missing file, a missing top-level section and a
  // missing sub-section.
  EXPECT_TRUE(platform.boxes.empty());

  std::string full;
  int error = 0;
  // The boxes show resolved paths, so the expected texts are built with the same function. The
  // missing file is resolved with mustExist false because only its path is wanted.
  platform.FullPath(fixture, true, &full, &error);
  std::string fullMissing;
  platform.FullPath(missing, false, &fullMissing, &error);
  // The "(2)" is the ENOENT that FullPath reports. For a sub-section the box names only the
  // section searched last, 'OPTIONS', and not the whole path to it. Two dots in a row ask for a
  // sub-section with an empty name, which is not found.
  struct Case {
    std::string file;
    const char* section;
    std::string text;
  } cases[] = {
      {missing, "A", "Message file not found: " + fullMissing + " (2)"},
      {fixture, "Nope", "Top level section 'NOPE' not found in " + full},
      {fixture, "dialogs.options.nope", "Sub-section 'NOPE' not found in section 'OPTIONS', in file " + full},
      {fixture, "Dialogs..Options", "Sub-section '' not found in section 'DIALOGS', in file " + full},
  };
  for (const Case& c : cases) {
    platform.boxes.clear();
    EXPECT_EQ(library.LoadMessageSection(c.file.c_str(), c.section, kShowLoadErrors), 0) << c.section;
    ASSERT_EQ(platform.boxes.size(), 1u) << c.section;
    EXPECT_EQ(platform.boxes[0].text, c.text);
    EXPECT_EQ(platform.boxes[0].caption, "Textor.DLL Section Load Failure");
  }
  // A load that fails at the section must also release the file it had opened.
  EXPECT_EQ(library.LoadedFileCount(), 0u);
}

TEST(Parser, OneParseSharedByAllHandlesOfAFile) {
  FakePlatform platform;
  TempDir dir("shared");
  std::string path = dir.Write("m.cmf", "[A]\n1=old\n<B>\n2=sub\n");
  TextorLibrary library(platform);
  std::uint16_t first = library.LoadMessageSection(path.c_str(), "A", 1);
  // The file changes on disk while the first handle is open. The new content has no section B, so
  // the sub-section loaded below can only come from the copy in memory.
  dir.Write("m.cmf", "[A]\n1=new\n");
  std::uint16_t second = library.LoadMessageSection(path.c_str(), "a", 1);
  std::uint16_t sub = library.LoadSubSection(second, "b");
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  ASSERT_NE(sub, 0);
  EXPECT_EQ(library.LoadedFileCount(), 1u);
  char text[16];
  library.GetMessageText(second, 1, text, sizeof text);
  EXPECT_STREQ(text, "old");  // the loaded copy, not the changed file

  // The file stays while any handle on it is open, the sub-section's included.
  EXPECT_EQ(library.FreeMessageSection(first), 0);
  EXPECT_EQ(library.FreeMessageSection(second), 0);
  // Both handles on A are closed by now, and the sub-section's handle alone keeps the file loaded.
  EXPECT_EQ(library.LoadedFileCount(), 1u);
  library.GetMessageText(sub, 2, text, sizeof text);
  EXPECT_STREQ(text, "sub");
  EXPECT_EQ(library.FreeMessageSection(sub), 0);
  EXPECT_EQ(library.LoadedFileCount(), 0u);

  // With the last handle gone the old copy was dropped, so this load reads the disk again and sees
  // the new text.
  std::uint16_t fresh = library.LoadMessageSection(path.c_str(), "A", 1);
  library.GetMessageText(fresh, 1, text, sizeof text);
  EXPECT_STREQ(text, "new");
}

}  // namespace
}  // namespace textor::testing
