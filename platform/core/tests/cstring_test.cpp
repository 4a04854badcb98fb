/*
 * Pins down what callers can observe of the string: when copies share storage, how ranges are
 * clamped, what edits and conversions return. Every test builds its own strings, so none depends
 * on another's outcome. Comparing two GetString() results compares addresses and so shows sharing,
 * while comparing a CString with a literal compares text.
 */
#include "platform/core/cstring.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(CString, CopiesShareUntilWritten) {
  CString a(L"trap");
  CString b = a;
  EXPECT_EQ(a.GetString(), b.GetString());
  b += L" house";
  EXPECT_EQ(a, L"trap");
  EXPECT_EQ(b, L"trap house");
  CString c = b;
  c.SetAt(0, L'T');
  EXPECT_EQ(b, L"trap house");
  EXPECT_EQ(c, L"Trap house");
}

TEST(CString, SelfAppendAndAliasing) {
  CString a(L"ab");
  a += a;
  EXPECT_EQ(a, L"abab");
  // The source lies inside the string's own buffer: in "abab", two characters from offset 1 are
  // "ba". They must be copied before growth lets the old buffer go.
  a.Append(a.GetString() + 1, 2);
  EXPECT_EQ(a, L"ababba");
  a = a.GetString() + 2;
  EXPECT_EQ(a, L"abba");
}

TEST(CString, AppendingGrowsTheBufferInSteps) {
  // A text built by many appends moves to a new buffer a few times, not at every append.
  CString s;
  const wchar_t* buffer = s.GetString();
  int moves = 0;
  for (int i = 0; i < 4000; ++i) {
    s += L"line of text\n";
    if (s.GetString() != buffer) ++moves;
    buffer = s.GetString();
  }
  EXPECT_EQ(s.GetLength(), 4000 * 13);
  // Doubling from 13 characters passes 52000 after 12 steps, so 40 leaves room for slower
  // geometric growth, while a move at every append would count thousands.
  EXPECT_LT(moves, 40);
}

TEST(CString, SubstringsClampTheirRanges) {
  CString s(L"velkora");
  struct {
    int first, count;
    const wchar_t* want;
  } cases[] = {
      {0, 3, L"vel"}, {4, 10, L"ora"}, {-2, 2, L"ve"}, {7, 1, L""}, {3, -1, L""}, {20, 2, L""},
  };
  // A negative first becomes 0 with the count kept, so (-2, 2) gives "ve"; (4, 10) stops at the
  // end of the text.
  for (auto& c : cases) EXPECT_EQ(s.Mid(c.first, c.count), c.want) << c.first << "," << c.count;
  EXPECT_EQ(s.Left(99), L"velkora");
  EXPECT_EQ(s.Right(3), L"ora");
  EXPECT_EQ(s.Right(-1), L"");
}

TEST(CString, SearchAndEdit) {
  CString s(L"  a,b,,c  ");
  EXPECT_EQ(s.Find(L','), 3);
  EXPECT_EQ(s.Find(L",,"), 5);
  EXPECT_EQ(s.Find(L',', 99), -1);
  EXPECT_EQ(s.ReverseFind(L','), 6);
  s.Trim();
  EXPECT_EQ(s, L"a,b,,c");
  EXPECT_EQ(s.Replace(L",", L";;"), 3);
  EXPECT_EQ(s, L"a;;b;;;;c");
  // Three commas became two semicolons each, hence six.
  EXPECT_EQ(s.Remove(L';'), 6);
  EXPECT_EQ(s, L"abc");
  s.Insert(1, L"XY");
  EXPECT_EQ(s, L"aXYbc");
  s.Delete(1, 2);
  EXPECT_EQ(s, L"abc");
  EXPECT_EQ(CString(L"Émile").CompareNoCase(L"éMILE"), 0);
  EXPECT_LT(CString(L"abc").CompareNoCase(L"ABD"), 0);
}

TEST(CString, TokenizeSkipsEmptyTokens) {
  CString s(L";a;;bc;");
  int pos = 0;
  std::vector<CString> tokens;
  // The loop tests pos, not the token: pos = -1 is what marks the end.
  for (CString t = s.Tokenize(L";", pos); pos >= 0; t = s.Tokenize(L";", pos)) tokens.push_back(t);
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0], L"a");
  EXPECT_EQ(tokens[1], L"bc");
}

TEST(CString, FormatGrowsPastAnyFixedBuffer) {
  CString s;
  s.Format(L"%d-%ls-%.2f", 42, L"gun", 1.5);
  EXPECT_EQ(s, L"42-gun-1.50");
  CString big(L'x', 5000);
  s.Format(L"[%ls]", big.GetString());
  EXPECT_EQ(s.GetLength(), 5002);
  s.AppendFormat(L"%hs", "!");
  EXPECT_EQ(s.Right(2), L"]!");
}

TEST(CString, BufferRoundTrip) {
  CString s(L"abc");
  wchar_t* p = s.GetBuffer(10);
  p[3] = L'd';
  // ReleaseBuffer() without a length counts up to this zero, giving 4.
  p[4] = 0;
  s.ReleaseBuffer();
  EXPECT_EQ(s, L"abcd");
  p = s.GetBufferSetLength(2);
  EXPECT_EQ(s, L"ab");
}

TEST(CString, Utf8RoundTripAndInvalidBytes) {
  struct {
    const char* utf8;
    const wchar_t* wide;
  } cases[] = {
      {"plain", L"plain"},
      {"\xC3\xA9t\xC3\xA9", L"\u00e9t\u00e9"},
      {"\xE2\x82\xAC", L"\u20ac"},
      {"\xF0\x9F\x8E\xAF", L"\U0001F3AF"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(CString::FromUtf8(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(CString(c.wide).ToUtf8(), c.utf8);
  }
  // A truncated sequence, an overlong form and an encoded surrogate each become U+FFFD.
  EXPECT_EQ(CString::FromUtf8("a\xE2\x82"), L"a\ufffd\ufffd");
  // Each rejected byte gives its own U+FFFD: two here, three below.
  EXPECT_EQ(CString::FromUtf8("\xC0\xAF"), L"\ufffd\ufffd");
  EXPECT_EQ(CString::FromUtf8("\xED\xA0\x80"), L"\ufffd\ufffd\ufffd");
}

TEST(CString, SharedCopiesAcrossThreads) {
  CString shared(L"shared text that many threads copy");
  std::vector<std::thread> threads;
  threads.reserve(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        // Each pass takes a reference, and the append gives c its own buffer, so the threads meet
        // only at the shared text's count.
        CString c = shared;
        c += L'!';
        ASSERT_EQ(c.GetLength(), shared.GetLength() + 1);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(shared, L"shared text that many threads copy");
}
