// The UTF-8 text-mode file and keyed files on disk: byte-exact round trips, reported lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/text_file.h"
#include "foundation/text_list.h"

namespace {

// The source folder comes in as a narrow string and is decoded as UTF-8, so the build must define
// VK_TEST_SOURCE_DIR without a separator at its end.
std::wstring Fixture(const char* name) {
#ifdef _WIN32
  const char* sep = "\\tests\\";
#else
  const char* sep = "/tests/";
#endif
  return CString::FromUtf8(std::string(VK_TEST_SOURCE_DIR) + sep + name).ToStdWString();
}

// Binary mode keeps the mark and the CR LF pairs as they are on disk. A file that cannot be opened
// gives an empty string, the same as an empty file, so a caller that needs the file has to check
// the size.
std::string ReadBytes(const std::wstring& path) {
  std::string out;
  std::FILE* f = nullptr;
#ifdef _WIN32
  f = _wfopen(path.c_str(), L"rb");
#else
  f = std::fopen(CString(path.c_str()).ToUtf8().c_str(), "rb");
#endif
  if (!f) return out;
  char buf[4096];
  // The last chunk is usually shorter than the buffer, so only the n bytes just read are appended.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  std::fclose(f);
  return out;
}

// A relative name, so it lands in the working directory. Each test that uses it first opens it for
// Write, which replaces what an earlier test left there.
const std::wstring kScratch = L"text_file_test.tmp";

TEST(TextFile, KeyedFileRoundTripsByteForByte) {
  std::wstring path = Fixture("settings_sample.txt");
  std::string original = ReadBytes(path);
  // Also shows that the sample was found, since ReadBytes gives an empty string when it was not.
  ASSERT_GT(original.size(), 3u);
  ASSERT_EQ(original.substr(0, 3), "\xEF\xBB\xBF");

  CTextFile in;
  ASSERT_TRUE(in.Open(path.c_str(), CTextFile::Read));
  KeyedTextFile reader(&in, 0);
  auto lines = reader.ReadLines(L':');
  ASSERT_EQ(lines.size(), 11u);

  struct Expect {
    int index;
    KeyedTextFile::Line::Kind kind;
    const wchar_t* key;
    const wchar_t* value;
  };
  using K = KeyedTextFile::Line;
  const Expect expected[] = {
      {0, K::Comment, L"", L""},
      {3, K::KeyValue, L"ShooterName         ", L"Ren\u00e9e M\u00fcller"},
      {4, K::KeyValue, L"Currency            ", L"\u20ac 12,50"},
      {5, K::Blank, L"", L""},
      {6, K::Comment, L"", L""},
      {7, K::KeyValue, L"Clef                ", L"\U0001D11E"},
      {8, K::KeyValue, L"Padded   ", L"value with trailing blank "},
      {10, K::KeyValue, L"LastLine            ", L"no line end"},
  };
  // The index counts from zero while the line number in the messages counts from one. Keys keep
  // the padding blanks before the colon, but values lose the blank after it, so a caller that
  // looks up a key by name has to allow for the padding.
  for (const Expect& e : expected) {
    const K& l = lines[static_cast<size_t>(e.index)];
    EXPECT_EQ(l.kind, e.kind) << "line " << l.number;
    EXPECT_EQ(l.key.ToStdWString(), e.key) << "line " << l.number;
    EXPECT_EQ(l.value.ToStdWString(), e.value) << "line " << l.number;
    EXPECT_FALSE(l.badEncoding);
  }
  EXPECT_EQ(lines[3].text.ToStdWString(), L"ShooterName         : Ren\u00e9e M\u00fcller\n");  // CR LF read as "\n"
  EXPECT_EQ(lines[10].text.Right(1).ToStdWString(), L"d");  // the last line has no line end
  EXPECT_TRUE(in.MalformedLines().empty());

  CTextFile out;
  ASSERT_TRUE(out.Open(kScratch.c_str(), CTextFile::Write));
  KeyedTextFile writer(&out, 0);
  // The raw text is written rather than key and value, so comments, blank lines and odd padding
  // come back unchanged. Each text carries its own "\n" or, for the last line, none; the file
  // turns "\n" into CR LF and puts the mark in front.
  for (const auto& l : lines) ASSERT_TRUE(writer.WriteRaw(l.text));
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(ReadBytes(kScratch), original);
}

TEST(TextFile, MalformedLinesAreReportedAndTheRestIsKept) {
  CTextFile in;
  ASSERT_TRUE(in.Open(Fixture("malformed_sample.txt").c_str(), CTextFile::Read));
  KeyedTextFile reader(&in, 0);
  auto lines = reader.ReadLines(L':');
  // A line that cannot be parsed still takes its place in the list, so index and line number stay
  // in step.
  ASSERT_EQ(lines.size(), 7u);
  using K = KeyedTextFile::Line;
  EXPECT_EQ(lines[2].kind, K::Malformed);  // no separator
  EXPECT_EQ(lines[2].number, 3);
  EXPECT_TRUE(lines[4].badEncoding);  // bytes that are not UTF-8
  // Bad bytes do not spoil the parse: the separator is still found, and the value shows U+FFFD
  // where bytes could not be decoded, with the readable text between them kept.
  EXPECT_EQ(lines[4].kind, K::KeyValue);
  EXPECT_EQ(lines[4].key.ToStdWString(), L"Broken");
  EXPECT_EQ(lines[4].value.ToStdWString(), L"\uFFFD\uFFFD bad \uFFFD\uFFFD");
  EXPECT_EQ(in.MalformedLines(), std::vector<int>{5});
  // The null entry is the line without a separator, whose key is not checked.
  const wchar_t* keys[] = {L"First", L"Second", nullptr, L"Third", L"Broken", L"Fourth", L"Fifth"};
  for (size_t i = 0; i < lines.size(); ++i) {
    if (keys[i]) {
      EXPECT_EQ(lines[i].key.ToStdWString(), keys[i]) << i;
    }
  }
  EXPECT_EQ(lines[6].value.ToStdWString(), L"f\u00fcnf");
}

TEST(TextFile, TextModeLineEndsAndTheMark) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::wstring> lines;
  };
  const Case cases[] = {
      {"mark and CR LF",
       "\xEF\xBB\xBF"
       "a\r\nb\r\n",
       {L"a\n", L"b\n"}},
      {"no mark", "a\r\nb", {L"a\n", L"b"}},
      {"bare LF", "a\nb\n", {L"a\n", L"b\n"}},
      {"lone CR stays", "a\rb\r\n", {L"a\rb\n"}},
      {"mark only", "\xEF\xBB\xBF", {}},
      {"empty", "", {}},
      {"blank lines", "\r\n\r\n", {L"\n", L"\n"}},
  };
  for (const Case& c : cases) {
    CTextFile f;
    // OpenBytes reads from memory, so no scratch file is needed for these cases.
    f.OpenBytes(c.bytes);
    std::vector<std::wstring> got;
    // ReadLine gives false once nothing is left, so a file holding only the mark yields no line at
    // all, not one empty line.
    for (CString line; f.ReadLine(line);) got.push_back(line.ToStdWString());
    EXPECT_EQ(got, c.lines) << c.what;
  }
  // Encode adds no mark; that belongs to opening a file. Only "\n" gains a CR, so the lone "\r" in
  // the next check stays a single byte.
  EXPECT_EQ(CTextFile::Encode(L"x\ny\n"), "x\r\ny\r\n");
  EXPECT_EQ(CTextFile::Encode(L"\u00e9\r"), "\xC3\xA9\r");
}

TEST(TextFile, WritersPadKeysAndAppendMarksOnlyANewFile) {
  struct Case {
    int width;
    const wchar_t* key;
    std::string line;
  };
  // The width is a minimum: "Name" gets 8 blanks to reach 12, a key of 12 or more gets none and is
  // never cut. Width 40 pads "Short" by 25 to 30 columns only, so 30 is the upper bound. Zero and
  // negative widths mean no padding.
  const Case cases[] = {
      {12, L"Name", "Name        : Ann\r\n"},
      {12, L"TwelveChars_", "TwelveChars_: Ann\r\n"},
      {12, L"LongerThan12Chars", "LongerThan12Chars: Ann\r\n"},
      {40, L"Short", "Short" + std::string(25, ' ') + ": Ann\r\n"},
      {0, L"Name", "Name: Ann\r\n"},
      {-3, L"Name", "Name: Ann\r\n"},
  };
  for (const Case& c : cases) {
    CTextFile f;
    ASSERT_TRUE(f.Open(kScratch.c_str(), CTextFile::Write));
    KeyedTextFile k(&f, c.width);
    ASSERT_TRUE(k.WriteString(c.key, L"Ann"));
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(ReadBytes(kScratch), "\xEF\xBB\xBF" + c.line) << c.width;
  }

  CTextFile f;
  ASSERT_TRUE(f.Open(kScratch.c_str(), CTextFile::Write));
  KeyedTextFile k(&f, 0);
  k.WriteInt(L"I", -5);
  // 4294967295 is the largest 32-bit unsigned value and would come out as -1 if it were formatted
  // as signed.
  k.WriteUnsigned(L"U", 4294967295u);
  k.WriteDouble(L"D", 1.5, L"%0.3f");
  ASSERT_TRUE(f.Close());
  ASSERT_TRUE(f.Open(kScratch.c_str(), CTextFile::Append));  // not empty: no second mark
  f.WriteString(L"Tail: 1\n");
  ASSERT_TRUE(f.Close());
  EXPECT_EQ(ReadBytes(kScratch),
            "\xEF\xBB\xBF"
            "I: -5\r\nU: 4294967295\r\nD: 1.500\r\nTail: 1\r\n");

  // Append marks a file only when it is new, so the old one has to go first. The name is plain
  // ASCII, so its UTF-8 form names the same file on each platform.
  std::remove(CString(kScratch.c_str()).ToUtf8().c_str());
  ASSERT_TRUE(f.Open(kScratch.c_str(), CTextFile::Append));  // new file: the mark first
  f.WriteString(L"A: 1\n");
  ASSERT_TRUE(f.Close());
  EXPECT_EQ(ReadBytes(kScratch),
            "\xEF\xBB\xBF"
            "A: 1\r\n");

  CTextFile missing;
  EXPECT_FALSE(missing.Open(L"no/such/folder/file.txt", CTextFile::Read));
  EXPECT_FALSE(missing.Open(L"no/such/folder/file.txt", CTextFile::Write));
  // After the failed opens the object has no file, and a write must answer false instead of
  // touching one.
  EXPECT_FALSE(missing.WriteString(L"x"));
}

}  // namespace
