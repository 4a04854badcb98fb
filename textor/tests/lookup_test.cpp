// Lookup through bases, redirections and sub-sections; handles and their numbers; the details
// file and its key.
#include <gtest/gtest.h>

#include <cstring>

#include "loaded_file.h"
#include "textor/section.h"

namespace textor::testing {
namespace {

// Each test gets a library of its own, so handle numbers start at 1 again; several tests below
// rely on exact numbers.
class Lookup : public ::testing::Test {
 protected:
  void SetUp() override { path = Fixture("sections.cmf"); }
  std::uint16_t Load(const char* section) { return library.LoadMessageSection(path.c_str(), section, 1); }
  // A missing message and an empty one both come out as an empty string here. Tests that need the
  // difference ask GetTextMessageLength, which gives -1 for a missing message.
  std::string Text(std::uint16_t h, std::uint16_t n) {
    char buffer[256];
    int length = library.GetMessageText(h, n, buffer, sizeof buffer);
    return std::string(buffer, static_cast<std::size_t>(length));
  }

  FakePlatform platform;
  TextorLibrary library{platform};
  std::string path;
};

TEST_F(Lookup, BasesAndRedirections) {
  // A single "#" looks the number up again from the section itself, while "##" asks the parent.
  // "##10" in Options therefore finds the message of Dialogs, although a plain 10 in Options finds
  // nothing.
  struct Case {
    const char* section;
    std::uint16_t n;
    const char* text;  // null: the missing message
  } cases[] = {
      {"Dialogs", 10, "Dialog ten"},
      {"Dialogs", 1, "OK"},              // from the first base
      {"Dialogs", 5, "from common"},     // the first base that has it wins
      {"Dialogs", 6, "six from base2"},  // from the second base
      {"Dialogs", 11, "Dialog ten"},     // "#10"
      {"Dialogs", 21, "Dialog ten"},     // "#0x0A"
      {"Dialogs", 12, nullptr},          // "##20" in a top-level section
      {"Dialogs", 13, "#A literal hash text"},
      {"Dialogs", 14, "##x literal too"},
      {"Dialogs", 16, "end of chain"},  // four redirections are followed
      {"Dialogs", 15, nullptr},         // the fifth is not
      {"Dialogs", 99, nullptr},
      {"Dialogs.Options", 1, "Options one"},
      {"Dialogs.Options", 30, "Dialog ten"},   // "##10": the parent's message
      {"Dialogs.Options", 31, "from common"},  // the parent's lookup uses its bases
      {"Dialogs.Options", 32, "Options one"},  // "#1": own section first
      {"Dialogs.Options", 10, nullptr},        // the parent is no base
      {"Dialogs.Options.Deep", 1, "deep one"},
      {"DIALOGS.OTHER", 1, "other one"},
      {"dialogs.other", 2, "  quoted blanks  "},
      {"Common", 10, nullptr},
  };
  for (const Case& c : cases) {
    std::uint16_t h = Load(c.section);
    ASSERT_NE(h, 0) << c.section;
    EXPECT_EQ(Text(h, c.n), c.text ? c.text : "") << c.section << " " << c.n;
    // This check separates null from empty text, which the comparison above cannot do.
    EXPECT_EQ(library.GetTextMessageLength(h, c.n), c.text ? static_cast<int>(std::strlen(c.text)) : -1)
        << c.section << " " << c.n;
    library.FreeMessageSection(h);
  }
  // A failed message lookup is reported by its result alone and never by a box.
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(Lookup, EmptyTextIsDefinedNotMissing) {
  LoadedFile file("[A]\n1=\n2=#1\n");
  EXPECT_EQ(file.Length(1), 0);
  // Message 2 redirects to message 1, whose empty text counts as found, so the length is 0 and not
  // -1.
  EXPECT_EQ(file.Length(2), 0);
  EXPECT_EQ(file.Length(3), -1);
}

TEST_F(Lookup, HandleNumbersCountUpAndAreNeverReused) {
  std::uint16_t a = Load("Common"), b = Load("Dialogs");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(library.FreeMessageSection(a), 0);
  // Success returns 0 and failure returns the number that was passed, so a second free of the same
  // handle shows up as nonzero.
  EXPECT_EQ(library.FreeMessageSection(a), a);  // unknown now
  // Number 1 is free again at this point, yet the count goes on to 3, so an old number held by a
  // client cannot soon mean another section.
  EXPECT_EQ(Load("Common"), 3);
  EXPECT_EQ(library.FreeMessageSection(777), 777);

  // Unknown handles give the failure results.
  char buffer[8] = "keep";
  EXPECT_EQ(library.GetMessageText(a, 1, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "keep");
  // An unknown handle gives 0, the same as an empty message; -1 is kept for a known handle whose
  // message is missing.
  EXPECT_EQ(library.GetTextMessageLength(a, 1), 0);
  EXPECT_EQ(library.LoadSubSection(a, "Options"), 0);
}

TEST_F(Lookup, AfterWrappingLiveHandlesArePassedOver) {
  std::uint16_t kept = Load("Common");                                         // 1
  // The 65534 rounds use up the numbers 2 to 65535, each freed at once. The handle kept open also
  // keeps the file loaded, so it is not parsed again in each round.
  for (int i = 0; i < 65534; ++i) library.FreeMessageSection(Load("Common"));  // 2..65535
  std::uint16_t next = Load("Dialogs");
  EXPECT_EQ(next, 2);  // 0 is never a handle, 1 is still open
  EXPECT_EQ(Text(kept, 1), "OK");
  EXPECT_EQ(Text(next, 10), "Dialog ten");
}

// Names are compared without regard to case, and the box shows them in capitals.
TEST_F(Lookup, SubSectionsAreFoundFromTheHandlesSection) {
  std::uint16_t dialogs = Load("Dialogs");
  std::uint16_t options = library.LoadSubSection(dialogs, "options");
  std::uint16_t deep = library.LoadSubSection(options, "Deep");
  ASSERT_NE(options, 0);
  ASSERT_NE(deep, 0);
  EXPECT_EQ(Text(deep, 1), "deep one");
  EXPECT_EQ(library.LoadSubSection(dialogs, "Common"), 0);  // not from the root
  ASSERT_EQ(platform.boxes.size(), 1u);                     // shown whatever the load's flags
  // rfind with position 0 tests for a prefix, which leaves out the file's path at the end of the
  // text.
  EXPECT_EQ(platform.boxes[0].text.rfind("Sub-section 'COMMON' not found in section 'DIALOGS', in file ", 0), 0u);
  // The handles so far are 1, 2 and 3. The failed load of Common took no number, so this one is 4,
  // which is dialogs + 3.
  EXPECT_EQ(library.LoadSubSection(dialogs, ""), dialogs + 3);  // an empty path: the section itself
  EXPECT_EQ(library.LoadSubSection(dialogs, nullptr), 0);
}

TEST_F(Lookup, BufferSizesCutTexts) {
  std::uint16_t h = Load("Dialogs");
  struct Case {
    std::size_t size;
    int length;
    const char* text;
  } cases[] = {{1, 0, ""}, {2, 1, "D"}, {11, 10, "Dialog ten"}, {12, 10, "Dialog ten"}};
  for (const Case& c : cases) {
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(library.GetMessageText(h, 10, buffer, c.size), c.length);
    EXPECT_STREQ(buffer, c.text);
    // The largest size tried is 12 and the buffer has 16 bytes, so this index always lies inside
    // it.
    EXPECT_EQ(buffer[c.size], 'x');  // nothing beyond the buffer
  }
  char untouched = 'u';
  // Size 0 leaves no room even for a terminator, so nothing may be written.
  EXPECT_EQ(library.GetMessageText(h, 10, &untouched, 0), 0);
  EXPECT_EQ(untouched, 'u');
}

// A details file as an installation has it: two length-prefixed scrambled fields.
std::string DetailsFile(const std::string& name, const std::string& file, const DetailsKey& key) {
  // A field is the length of the scrambled text in two bytes, low byte first, and then the text
  // itself. A text of 130 characters, for example, starts with 0x82 0x00.
  auto field = [&](const std::string& text) {
    std::string s = Scramble(text, key);
    return std::string(1, static_cast<char>(s.size() & 0xFF)) + static_cast<char>(s.size() >> 8) + s;
  };
  return field(name) + field(file);
}

TEST(Details, ReadWithTheConfiguredKey) {
  const DetailsKey key = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  TempDir dir("details");
  std::string path = dir.Write("m.cmf", "[A]\n1=Hello ~\n2=a \\~ b\n3=~~\n");
  dir.Write("SYSTEM.@PI", DetailsFile("Range Club Nine", "club.dat", key));

  FakePlatform platform;
  // The blanks around the digits are deliberate: they must be ignored when the key is read.
  platform.keySetting = " 1122334455667788 ";
  TextorLibrary library(platform);
  std::uint16_t h = library.LoadMessageSection(path.c_str(), "A", 1);
  // An empty path opens the same section under a second handle. The loop then shows that details
  // are found through either kind of handle.
  std::uint16_t sub = library.LoadSubSection(h, "");
  for (std::uint16_t handle : {h, sub}) {
    SystemPIDetails record;
    ASSERT_TRUE(library.GetSystemPIDetails(handle, &record));
    EXPECT_STREQ(record.name, "Range Club Nine");
    // The details file stores only the bare name "club.dat"; the record holds it joined to the
    // folder of the message file.
    EXPECT_STREQ(record.filePath, dir.Path("club.dat").c_str());
    EXPECT_STREQ(record.detailsPath, dir.Path("SYSTEM.@PI").c_str());
    char text[64];
    library.GetMessageText(handle, 1, text, sizeof text);
    EXPECT_STREQ(text, "Hello Range Club Nine");
    library.GetMessageText(handle, 2, text, sizeof text);
    EXPECT_STREQ(text, "a ~ b");
  }
  char text[64];
  library.GetMessageText(h, 3, text, sizeof text);
  // Two tildes in a row are two marks, not an escape; only a backslash makes a tilde literal.
  EXPECT_STREQ(text, "Range Club NineRange Club Nine");
}

TEST(Details, MissingWrongOrDamagedFilesGiveNoDetails) {
  const DetailsKey key = DefaultDetailsKey();
  std::string good = DetailsFile("Name", "f.dat", key);
  struct Case {
    const char* what;
    // The explicit lengths 2 and 5 in the last two rows keep zero bytes at which a plain C string
    // would end. In the last row the second length is 255 and 300 bytes do follow it, so it is
    // refused for reaching past what is read and not for a lack of bytes.
    std::string bytes;
    bool loaded;
  } cases[] = {
      {"whole", good, true},
      {"five bytes", good.substr(0, 5), false},
      {"name cut", good.substr(0, 4), false},
      {"file name cut", good.substr(0, good.size() - 1), false},
      {"name length too large", std::string("\xFF\x00", 2) + good.substr(2), false},
      {"file length past the read", std::string("\x01\x00x\xFF\x00", 5) + std::string(300, 'a'), false},
  };
  for (const Case& c : cases) {
    TempDir dir("damaged");
    std::string path = dir.Write("m.cmf", "[A]\n1=[~]\n");
    dir.Write("SYSTEM.@PI", c.bytes);
    FakePlatform platform;  // no key set: the default
    TextorLibrary library(platform);
    std::uint16_t h = library.LoadMessageSection(path.c_str(), "A", 1);
    SystemPIDetails record;
    // Filling the record first shows that a failed call still clears the name and does not leave
    // old content behind.
    std::memset(&record, 'x', sizeof record);
    EXPECT_EQ(library.GetSystemPIDetails(h, &record), c.loaded) << c.what;
    char text[16];
    library.GetMessageText(h, 1, text, sizeof text);
    // The message stays readable without details; only the tilde turns into nothing.
    EXPECT_STREQ(text, c.loaded ? "[Name]" : "[]") << c.what;
    if (!c.loaded) {
      EXPECT_STREQ(record.name, "") << c.what;
    }
  }
}

TEST(Details, LongFieldsAreCutToTheRecord) {
  TempDir dir("longdetails");
  std::string path = dir.Write("m.cmf", "[A]\n1=x\n");
  std::string longName(120, 'n'), longFile(130, 'f');
  dir.Write("SYSTEM.@PI", DetailsFile(longName, longFile, DefaultDetailsKey()));
  FakePlatform platform;
  TextorLibrary library(platform);
  std::uint16_t h = library.LoadMessageSection(path.c_str(), "A", 1);
  SystemPIDetails record;
  ASSERT_TRUE(library.GetSystemPIDetails(h, &record));
  EXPECT_EQ(std::string(record.name), std::string(49, 'n'));
  // The path is the folder joined to the 130 letters. The folder's own name, "textor-longdetails-"
  // and the process id, already takes it beyond the limit of 143.
  EXPECT_EQ(std::strlen(record.filePath), 143u);
}

// A setting counts only when exactly 16 hex digits, in either case, remain after the surrounding
// blanks are removed. The rows with 15 and 17 digits miss that length. The one starting with "0x"
// has 16 characters, but "x" is no digit. Each of these gives the default key.
TEST(Details, KeySetting) {
  const DetailsKey fallback = DefaultDetailsKey();
  struct Case {
    const char* setting;
    DetailsKey key;
  } cases[] = {
      {"0011223344556677", {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}},
      {"\tA0b1C2d3E4f5a6B7\r\n", {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0xA6, 0xB7}},
      {"", fallback},
      {"001122334455667", fallback},
      {"00112233445566778", fallback},
      {"00112233445566zz", fallback},
      {"0x11223344556677", fallback},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDetailsKey(c.setting), c.key) << c.setting;
  // Scrambling twice with the same key restores the text, which is why DetailsFile can use the
  // same function to write what the library reads.
  EXPECT_EQ(Scramble(Scramble("round trip", fallback), fallback), "round trip");
}

}  // namespace
}  // namespace textor::testing
