// Malformed, truncated and hostile message files: the library refuses or loads them, and never
// crashes (this runs under the address and undefined-behaviour sanitizers natively).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "loaded_file.h"

namespace textor::testing {
namespace {

// Binary mode keeps line ends and odd bytes as they are. A file that cannot be opened gives an
// empty string, which is why the tests below check the size of what they read before working on
// it.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Loads the bytes as a message file and uses every operation on what loaded.
void Exercise(const std::string& bytes, const char* section, bool withLeadBytes = false) {
  // Nothing is asserted in this function: a case passes when it gets through without a crash or a
  // sanitizer report. The platform is declared before the library that refers to it, so it is also
  // destroyed after it.
  FakePlatform platform;
  if (withLeadBytes) {
    platform.leadFirst = 0x81;
    platform.leadLast = 0xFE;
  }
  TempDir dir("hostile");
  std::string path = dir.Write("h.cmf", bytes);
  TextorLibrary library(platform);
  std::uint16_t h = library.LoadMessageSection(path.c_str(), section, kShowLoadErrors);
  // Refusing the file is a valid outcome, and then there is no handle to try.
  if (!h) return;
  char buffer[4096];
  std::vector<TextItem> items = {TextItem::Text("item"), TextItem::Number(1, 7)};
  // Small numbers are the likely ones in these files; 0 and 0xFFFF are the ends of the 16-bit
  // range.
  for (std::uint16_t n : {0, 1, 2, 3, 4, 5, 0xFFFF}) {
    library.GetMessageText(h, n, buffer, sizeof buffer);
    library.GetTextMessageLength(h, n);
    library.GetMessageItemList(h, n, buffer, sizeof buffer, items.data(), items.size());
    // With no slots at all, directives that the damaged text happens to contain must find the list
    // empty instead of reading past it.
    SlotList none(nullptr, 0);
    library.GetMessagePrintf(h, buffer, sizeof buffer, n, none);
    std::string text;
    library.FindSectionHandle(h)->PlaceholderText("!" + std::to_string(n), &text);
  }
  // Many inputs have no section B, and sub is then 0. Freeing a number that is not open only hands
  // it back, so no check is needed.
  std::uint16_t sub = library.LoadSubSection(h, "B");
  library.FreeMessageSection(sub);
  library.FreeMessageSection(h);
}

TEST(HostileFiles, FixturesLoadOrFailCleanly) {
  struct Case {
    const char* file;
    const char* section;
    bool loads;
  } cases[] = {
      {"hostile-quotes.cmf", "A", true},      {"hostile-base-cycle.cmf", "A", false},
      {"hostile-base-family.cmf", "D", true}, {"hostile-bytes.cmf", "\xc3\x84\xff\x80", true},
      {"hostile-truncated.cmf", "A", true},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    TextorLibrary library(platform);
    std::uint16_t h = library.LoadMessageSection(Fixture(c.file).c_str(), c.section, kShowLoadErrors);
    EXPECT_EQ(h != 0, c.loads) << c.file;
    // The same bytes run once as single-byte text and once with 0x81 to 0xFE as lead bytes, since
    // pairing bytes can hide a bracket, quote or backslash from the parser.
    for (bool lead : {false, true}) Exercise(ReadFile(Fixture(c.file)), c.section, lead);
  }
}

TEST(HostileFiles, BaseFamilyLookupsEnd) {
  FakePlatform platform;
  TextorLibrary library(platform);
  std::uint16_t h = library.LoadMessageSection(Fixture("hostile-base-family.cmf").c_str(), "D", 1);
  ASSERT_NE(h, 0);
  // D.3 = "#3" redirects to itself five times; D's bases end in "##" climbs to the root.
  for (std::uint16_t n : {1, 2, 3}) EXPECT_EQ(library.GetTextMessageLength(h, n), -1) << n;
}

TEST(HostileFiles, TruncatedCopiesOfAGoodFile) {
  std::string good = ReadFile(Fixture("sections.cmf"));
  ASSERT_GT(good.size(), 100u);
  // The cuts start with an empty file and move on by 7 bytes, so they fall inside headers, numbers
  // and texts as well as between lines.
  for (std::size_t n = 0; n <= good.size(); n += 7) Exercise(good.substr(0, n), "Dialogs");
}

TEST(HostileFiles, MutatedCopiesOfAGoodFile) {
  std::string good = ReadFile(Fixture("sections.cmf"));
  // NOLINTNEXTLINE(bugprone-random-generator-seed): a fixed seed, so a failing case repeats
  std::mt19937 random(20261212);
  for (int round = 0; round < 150; ++round) {
    std::string bad = good;
    // Up to eight bytes are overwritten and the length stays the same. From C++17 on the right
    // side is evaluated first, so the new value is drawn before the position; splitting this line
    // the other way round would produce other cases from the same seed.
    for (int k = 0; k < 8; ++k) bad[random() % bad.size()] = static_cast<char>(random() & 0xFF);
    Exercise(bad, "Dialogs", round % 2 == 1);
  }
}

TEST(HostileFiles, VeryLongLines) {
  Exercise("[A]\n1=" + std::string(1 << 20, 'a') + "\n", "A");
  Exercise(std::string(100000, '[') + "\n", "A");
  Exercise("[" + std::string(100000, 'N') + "]\n1=x\n", "A");
  Exercise("[A]\n1=" + std::string(5000, '"') + "\n", "A");
  Exercise("[A]\n1=" + std::string(5000, '\\') + "\n", "A");
  std::string joined = "[A]\n1=";
  // The backslash at each line's end joins it to the next, so 20000 short lines grow into one
  // logical line of well over 200000 characters.
  for (int i = 0; i < 20000; ++i) joined += "continued \\\n";
  Exercise(joined + "end\n", "A");
}

TEST(HostileFiles, DeepNesting) {
  // Each level needs one more bracket than the last: about 2000 levels fit a line.
  std::ostringstream file;
  std::string path = "A";
  file << "[A]\n1=##1\n";
  // The number of opening brackets gives the depth, and one closing bracket is enough. All levels
  // up to 2039 are in the file, but the path stops at S299, so the second load opens a section 299
  // levels below A.
  for (int depth = 1; depth < 2040; ++depth) {
    file << std::string(static_cast<std::size_t>(depth), '<') << "S" << depth << ">\n1=##1\n2=x\n";
    if (depth < 300) path += ".S" + std::to_string(depth);
  }
  FakePlatform platform;
  TempDir dir("deep");
  std::string name = dir.Write("deep.cmf", file.str());
  TextorLibrary library(platform);
  std::uint16_t top = library.LoadMessageSection(name.c_str(), "A", 1);
  // On failure the first box is printed, because it holds the parser's line and reason.
  ASSERT_NE(top, 0) << (platform.boxes.empty() ? "" : platform.boxes[0].text);
  std::uint16_t deep = library.LoadMessageSection(name.c_str(), path.c_str(), 1);
  ASSERT_NE(deep, 0);
  EXPECT_EQ(library.GetTextMessageLength(deep, 2), 1);
  // Each "##1" passes the lookup to the parent's message 1, which is again "##1", until A has no
  // parent left to ask.
  EXPECT_EQ(library.GetTextMessageLength(deep, 1), -1);  // "##1" up to the root: nothing
}

TEST(HostileFiles, BaseChainsAndFans) {
  // A long chain of single bases, and layers whose five bases all lead to the layer before.
  std::ostringstream chain;
  chain << "[S0]\n7=bottom\n";
  for (int i = 1; i < 5000; ++i) chain << "[S" << i << "] : [S" << i - 1 << "]\n";
  std::ostringstream fan;
  fan << "[L0A]\n[L0B]\n[L0C]\n[L0D]\n[L0E]\n";
  // Each section of a layer has all five sections of the layer before as bases. Walking every path
  // down from L59A would mean 5 to the power of 59 visits, so the lookup has to limit its work in
  // some way.
  for (int layer = 1; layer < 60; ++layer)
    for (char c : std::string("ABCDE")) {
      fan << "[L" << layer << c << "]";
      for (char b : std::string("ABCDE")) fan << (b == 'A' ? " : " : ", ") << "[L" << layer - 1 << b << "]";
      fan << "\n";
    }
  struct Case {
    std::string bytes;
    const char* section;
    // Message 9 is defined nowhere in the fan, so no early hit can shorten the search. Message 7
    // exists only in S0, and its text "bottom" gives the length 6.
    std::uint16_t n;
    int length;
  } cases[] = {
      {chain.str(), "S100", 7, 6},    // within reach through its bases
      {chain.str(), "S4999", 7, -1},  // beyond the lookup depth: missing, no stack overflow
      {fan.str(), "L59A", 9, -1},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    TempDir dir("chains");
    std::string name = dir.Write("c.cmf", c.bytes);
    TextorLibrary library(platform);
    std::uint16_t h = library.LoadMessageSection(name.c_str(), c.section, 0);
    ASSERT_NE(h, 0) << c.section;
    // The clock starts after the load, so the five seconds apply to the lookup alone.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(library.GetTextMessageLength(h, c.n), c.length) << c.section;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.section;
  }
}

}  // namespace
}  // namespace textor::testing
