/*
 * Subsets DejaVu Sans and checks the result in two ways. On hosts other than Windows, Check writes
 * the subset to a temporary file and a Python script compares it with the source font. The other
 * tests work in memory through SubsetFont and then ask the same subsetter for widths, Unicode
 * entries and codes. The characters have to be added before the subset is made, and the queries
 * come after it. The last test feeds damaged copies of the font and expects a refusal with empty
 * output.
 */
#include "results/font_subset.h"

#include <gtest/gtest.h>

#include "font_files.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "common/big_endian.h"

namespace {

using results_test::DejaVu;
using results_test::Shell;

// fontTools is a host program: results_win_tests' runner checks the Windows build's subsets.
#ifndef _WIN32
// Subsets the characters into a file and has fontTools check it against the source.
std::string Check(const std::u16string& chars, const char* name) {
  FontSubsetter subsetter;
  for (const char16_t c : chars) subsetter.AddCharacter(c);
  TrueTypeReader reader;
  if (!reader.Open(DejaVu().data(), DejaVu().size())) return "unopened";
  const std::string path = std::string(::testing::TempDir()) + name;
  if (!TrueTypeSubsetWriter::WriteSubset(subsetter, reader, path.c_str())) return "unwritten";
  std::string list;
  for (const char16_t c : chars) {
    // A UTF-16 unit prints as at most four hex digits, so with the comma and the terminator 8
    // bytes suffice; " A" gives "20,41,".
    char hex[8];
    std::snprintf(hex, sizeof hex, "%x,", static_cast<unsigned>(c));
    list += hex;
  }
  const std::string out = Shell(std::string(VK_SYSTEM_PYTHON) + " " + VK_TESTS_DIR + "/check_subset.py " +
                                VK_DEJAVU_FONT + " " + path + " " + list + " 2>&1");
  // Drops the exit status. The script's errors are in the text too (2>&1), so a failed comparison
  // shows them.
  return out.substr(0, out.rfind("#exit "));
}

TEST(FontSubset, SpaceOnlyGivesTwoGlyphs) { EXPECT_EQ(Check(u" ", "space.ttf"), "ok glyphs=2 first=space\n"); }

TEST(FontSubset, CompositesBringTheirComponents) {
  // é is e and the acute accent; Ǻ (A ring acute) nests a composite.
  const std::string result = Check(u" A\u00e9\u01fa", "composite.ttf");
  EXPECT_EQ(result.substr(0, 3), "ok ") << result;
  // Four characters give 5 glyphs when only the requested ones are copied, as the space alone
  // gives 2; another count shows that components came along.
  EXPECT_NE(result, "ok glyphs=5 first=space\n");
}

TEST(FontSubset, SharedAndMissingGlyphsKeepCodesAligned) {
  // U+00A0 shares the space's glyph in DejaVu Sans; U+E000 has none.
  const std::string result = Check(u" \u00a0\ue000\u0141\u03a9\u20ac", "aligned.ttf");
  EXPECT_EQ(result.substr(0, 3), "ok ") << result;
}
#endif

TEST(FontSubset, WidthsAndUnicodeEntries) {
  FontSubsetter subsetter;
  subsetter.AddCharacter(u' ');
  subsetter.AddCharacter(u'\u03a9');
  std::vector<uint8_t> out;
  ASSERT_TRUE(SubsetFont(DejaVu(), subsetter, out));
  EXPECT_EQ(subsetter.UnitsPerEm(), 2048);
  std::string widths;
  subsetter.WidthsArray(widths, 32, 35);
  // Codes start at 32 in the order of adding: space 32, omega 33. Codes 34 and 35 belong to no
  // character and get 600.
  EXPECT_EQ(widths, "[317 764 600 600]");
  std::string map;
  subsetter.ToUnicodeEntries(map, 32);
  EXPECT_EQ(map, "2 beginbfchar\n<20> <0020>\n<21> <03a9>\nendbfchar\n");
  EXPECT_EQ(subsetter.CodeOf(u'\u03a9'), 33);
  EXPECT_EQ(subsetter.CodeOf(u'x'), 0);
}

TEST(FontSubset, HostileFontsGiveNoSubset) {
  const std::vector<uint8_t>& good = DejaVu();
  std::vector<std::vector<uint8_t>> fonts;
  fonts.emplace_back(good.begin(), good.begin() + 11);
  fonts.emplace_back(good.begin(), good.begin() + 300);
  fonts.emplace_back(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  std::vector<uint8_t> huge = good;
  vk::WriteBe16(huge.data() + 4, 0xFFFF);
  fonts.push_back(huge);
  std::vector<uint8_t> past = good;
  vk::WriteBe32(past.data() + 12 + 8, 0x7FFFFFF0);  // the first table's offset
  fonts.push_back(past);
  // The intact font tells where its tables lie; the copies share those offsets.
  TrueTypeReader reader;
  ASSERT_TRUE(reader.Open(good.data(), good.size()));
  const TrueTypeTable loca = *reader.FindTable("loca");
  const TrueTypeTable cmap = *reader.FindTable("cmap");
  std::vector<uint8_t> decreasing = good;
  // Glyph 0 starts at 1000000 and glyph 1 at 999999, so each length comes out as -1.
  for (size_t g = 0; g < 200; ++g)
    vk::WriteBe32(decreasing.data() + loca.offset + g * 4, 1000000u - static_cast<uint32_t>(g));
  fonts.push_back(decreasing);
  std::vector<uint8_t> segments = good;
  for (size_t at = cmap.offset; at < cmap.offset + cmap.length; ++at) segments[at] = 0xFF;
  fonts.push_back(segments);
  for (size_t i = 0; i < fonts.size(); ++i) {
    FontSubsetter subsetter;
    subsetter.AddCharacter(u' ');
    subsetter.AddCharacter(u'A');
    std::vector<uint8_t> out;
    EXPECT_FALSE(SubsetFont(fonts[i], subsetter, out)) << i;
    EXPECT_TRUE(out.empty()) << i;
  }
}

}  // namespace
