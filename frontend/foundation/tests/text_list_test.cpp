// Text lists, keyed lines, value fields, filters and numbered lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text_list.h"

namespace {

std::vector<std::wstring> Items(const CTextList& l) {
  std::vector<std::wstring> v;
  v.reserve(l.items.size());
  for (const CString& s : l.items) v.push_back(s.ToStdWString());
  return v;
}

using W = std::vector<std::wstring>;

TEST(TextList, SplitCountsRunsOfSeparatorsOnce) {
  struct Case {
    const wchar_t* text;
    wchar_t sep;
    W expected;
  };
  // A run of separators counts as one. A run at the start still leaves one empty item before it,
  // so ",,a" gives "" and "a", while a run at the end adds nothing, so "a,b,,," gives two items.
  const Case cases[] = {
      {L"one two  three", L' ', {L"one", L"two", L"three"}},
      {L" one two  three", L' ', {L"", L"one", L"two", L"three"}},
      {L",,a", L',', {L"", L"a"}},
      {L"a,b,", L',', {L"a", L"b"}},
      {L"a,b,,,", L',', {L"a", L"b"}},
      {L"abc", L',', {L"abc"}},
      {L"", L',', {}},
      {L"\"x y\" z", L' ', {L"\"x", L"y\"", L"z"}},  // quotes are ordinary characters
  };
  for (const Case& c : cases) {
    CTextList l;
    // Split has to drop what the list held before; the old item would otherwise show up in both
    // the count and the items.
    l.Add(L"stale");
    EXPECT_EQ(l.Split(c.text, c.sep), static_cast<int>(c.expected.size())) << CString(c.text).ToUtf8();
    EXPECT_EQ(Items(l), c.expected) << CString(c.text).ToUtf8();
  }
}

TEST(TextList, JoinPutsTheSeparatorBetweenItems) {
  CTextList l;
  EXPECT_EQ(l.Join(L", ").ToStdWString(), L"");
  l.Split(L"a b c", L' ');
  EXPECT_EQ(l.Join(L", ").ToStdWString(), L"a, b, c");
  // Join returns the text and also keeps it in the list's joined member.
  EXPECT_EQ(l.joined.ToStdWString(), L"a, b, c");
  // A null separator counts as an empty one.
  EXPECT_EQ(l.Join(nullptr).ToStdWString(), L"abc");
  l.Split(L"only", L' ');
  EXPECT_EQ(l.Join(L"--").ToStdWString(), L"only");
}

TEST(KeyedTextFile, ParseLineFindsKeyAndValueOrLeavesThemAlone) {
  struct Case {
    const wchar_t* line;
    wchar_t sep;
    bool ok;
    const wchar_t* key;  // expected afterwards ("old" when unchanged)
    const wchar_t* value;
  };
  // Blanks before the key and after the separator are dropped, but those before the separator or
  // at the end of the value stay: "  Name  :   Ann Lee \r\n" gives "Name  " and "Ann Lee ". Only
  // the first separator divides, so "Key:value:more" keeps its second colon in the value. A line
  // whose first non-blank character is # or ' is a comment.
  const Case cases[] = {
      {L"Name: Ann\n", L':', true, L"Name", L"Ann"},
      {L"  Name  :   Ann Lee \r\n", L':', true, L"Name  ", L"Ann Lee "},
      {L"Key:", L':', true, L"Key", L""},
      {L"Key:value:more\n", L':', true, L"Key", L"value:more"},
      {L"Level=3", L'=', true, L"Level", L"3"},
      {L"   \n", L':', false, L"old", L"old"},
      {L"", L':', false, L"old", L"old"},
      {L"# comment: x\n", L':', false, L"old", L"old"},
      {L"  ' note: y\n", L':', false, L"old", L"old"},
      {L"NoSeparator\n", L':', false, L"old", L"old"},
  };
  for (const Case& c : cases) {
    // Parsing needs no file, so the reader may be built on null here.
    KeyedTextFile k(nullptr, 0);
    // Both members start as "old" to show that a refused line leaves the last key and value in
    // place.
    k.key = L"old";
    k.value = L"old";
    EXPECT_EQ(k.ParseLine(c.line, c.sep), c.ok) << CString(c.line).ToUtf8();
    EXPECT_EQ(k.key.ToStdWString(), c.key) << CString(c.line).ToUtf8();
    EXPECT_EQ(k.value.ToStdWString(), c.value) << CString(c.line).ToUtf8();
  }
}

TEST(KeyedTextFile, SplitValueHonoursQuotesAndTrailingSeparators) {
  struct Case {
    const wchar_t* text;
    int flags;
    W expected;
  };
  // Here, unlike in a list's Split, each separator counts, so "a,,b" has an empty middle field.
  // Flag 1 decides about the end: "a," is one field with 0 and two with 1. It adds nothing when no
  // separator ends the text, as "a" and the empty text show. A separator inside closed quotes does
  // not divide, and the quotes are removed.
  const Case cases[] = {
      {L"a,b,c", 0, {L"a", L"b", L"c"}},
      {L" a , b", 0, {L"a ", L"b"}},  // leading blanks skipped, trailing kept
      {L"a,,b", 0, {L"a", L"", L"b"}},
      {L"a, ,b", 0, {L"a", L"", L"b"}},
      {L",a", 0, {L"", L"a"}},
      {L"a,", 0, {L"a"}},
      {L"a,", 1, {L"a", L""}},
      {L"a,,", 1, {L"a", L"", L""}},
      {L"a", 1, {L"a"}},
      {L"", 1, {}},
      {L"\"red, green\",blue", 0, {L"red, green", L"blue"}},
      {L"\"red, green\",blue,", 1, {L"red, green", L"blue", L""}},
      {L"\"x\"", 1, {L"x"}},
      {L"\"open,end", 0, {L"\"open,end"}},  // unterminated: keeps its quote
      {L"a,b\r\nc,d", 0, {L"a", L"b"}},     // ends at the line end
  };
  for (const Case& c : cases)
    EXPECT_EQ(Items(KeyedTextFile::SplitValue(c.text, L',', c.flags)), c.expected)
        << CString(c.text).ToUtf8() << " flags " << c.flags;

  KeyedTextFile k(nullptr, 0);
  // ParseLine leaves the text after the colon in the object's value, and SplitValueAtComma works
  // on that, so the parse has to come first.
  ASSERT_TRUE(k.ParseLine(L"Colours: \"red, green\",blue\r\n", L':'));
  EXPECT_EQ(Items(k.SplitValueAtComma()), (W{L"red, green", L"blue"}));
}

TEST(TextHelpers, TrimLineEndNeverTakesTheFirstCharacterAndSkipBlanksSkipsSpaces) {
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
  };
  // Blanks and line ends are taken from the back until one character is left, so three blanks
  // become one and a lone "\n" stays.
  const Case cases[] = {
      {L"abc \r\n", L"abc"}, {L"abc", L"abc"}, {L"\n", L"\n"}, {L"   ", L" "}, {L"", L""}, {L"a b\n\n", L"a b"},
  };
  for (const Case& c : cases) {
    CString s(c.in);
    // The string is changed in place and also returned, so both are checked.
    EXPECT_EQ(TrimLineEnd(s).ToStdWString(), c.out);
    EXPECT_EQ(s.ToStdWString(), c.out);
  }
  EXPECT_EQ(std::wstring(SkipBlanks(L"  x y")), L"x y");
  // Only spaces are skipped; a tab counts as text.
  EXPECT_EQ(std::wstring(SkipBlanks(L"\tx")), L"\tx");
  // Null comes back as an empty string, so the result can be used without a check.
  EXPECT_EQ(std::wstring(SkipBlanks(nullptr)), L"");
}

TEST(TextFilter, PrefixOrCharactersInOrder) {
  struct Case {
    const wchar_t* filter;
    const wchar_t* candidate;
    int mode;
    bool expected;
  };
  // Mode 1 asks for a prefix. Mode 0 asks only that the letters appear in order with gaps allowed,
  // so "abc" finds "aXbXc" but not "acb". An empty filter matches whatever the mode.
  const Case cases[] = {
      {L"abc", L"ABCD", 1, true},         {L"abc", L"xabc", 1, false},
      {L"abc", L"aXbXc", 0, true},        {L"abc", L"aXbXc", 1, false},
      {L"abc", L"acb", 0, false},         {L"abc", L"ab", 0, false},
      {L"", L"anything", 1, true},        {L"", L"", 0, true},
      {L"\u00e4b", L"\u00c4BC", 1, true},  // Latin-1 letters fold too
  };
  for (const Case& c : cases)
    EXPECT_EQ(CTextFilter(c.filter).Matches(c.candidate, c.mode), c.expected)
        << CString(c.filter).ToUtf8() << " / " << CString(c.candidate).ToUtf8() << " mode " << c.mode;
}

TEST(NumberedTextList, NumbersFromTheSecondTextTextsFromTheThird) {
  CTextList l;
  // The first text takes no part in the result. The second is split at the slashes into numbers,
  // and the texts from the third on are what a listed number finds: 7 gives both "first" and
  // "second".
  l.items = {L"Stand", L"12/7/30", L"first", L"second"};
  CNumberedTextList n(l);
  EXPECT_EQ(n.numbers, (std::vector<int>{12, 7, 30}));
  ASSERT_NE(n.FindTexts(7), nullptr);
  EXPECT_EQ(Items(*n.FindTexts(7)), (W{L"first", L"second"}));
  EXPECT_EQ(n.FindTexts(8), nullptr);

  // Blanks around a number are allowed and letters after it are ignored, so "4x" reads as 4.
  l.items = {L"x", L" -3 / 4x/5", L"t"};
  EXPECT_EQ(CNumberedTextList(l).numbers, (std::vector<int>{-3, 4, 5}));
  // Without a third text the numbers are dropped too, so even the listed 12 finds nothing.
  l.items = {L"x", L"12/7"};  // too short: nothing
  CNumberedTextList none(l);
  EXPECT_TRUE(none.numbers.empty());
  EXPECT_EQ(none.FindTexts(12), nullptr);
}

TEST(TextEndings, EndsWithNoCaseComparesTheLastLettersWithoutCase) {
  struct Case {
    const wchar_t* text;
    const wchar_t* ending;
    bool ends;
  };
  // An ending longer than the text fails, as "wdf" against ".wdf" does, and an empty ending fits
  // each text. The ending must be the very last part, so ".wdf" does not match "round.wdf.comp".
  const Case cases[] = {
      {L"Club-Round.WDF", L".wdf", true},
      {L"round.wdf.comp", L".wdf.comp", true},
      {L"round.wdf.comp", L".wdf", false},
      {L"wdf", L".wdf", false},
      {L"", L"", true},
      {L"a.csv", L"", true},
      {L"a.csvx", L".csv", false},
  };
  for (const Case& c : cases) EXPECT_EQ(EndsWithNoCase(c.text, c.ending), c.ends) << c.text << L" " << c.ending;
}

TEST(TextEndings, AFileDialogFilterHasNulsForBarsAndEndsWithTwo) {
  // The lengths are given because a plain literal would stop at its first NUL. Here they add up as
  // 17 for the name, 1, 5 for the pattern, 1 for the last bar and 2 closing NULs: 26. The next
  // filter has no bar at its end and so ends in just two.
  EXPECT_EQ(FileDialogFilter(L"PDF files (*.pdf)|*.pdf|"), std::wstring(L"PDF files (*.pdf)\0*.pdf\0\0\0", 26));
  EXPECT_EQ(FileDialogFilter(L"A|*.a|B|*.b"), std::wstring(L"A\0*.a\0B\0*.b\0\0", 13));
  EXPECT_EQ(FileDialogFilter(L""), std::wstring(2, L'\0'));
}

}  // namespace
