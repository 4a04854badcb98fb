/*
 * Checks the JSON parser, the writer and the node tree through their public calls. Parser cases
 * mostly go through one helper that feeds a text in pieces and folds the outcome into a string, so
 * a table row can state verdict and rewritten text in one literal. Writer tests build a tree with
 * the adders and compare its text, and several send that text back through the parser, so that
 * each half checks the other. A parser keeps its state from call to call until Reset, so the order
 * of Parse, Finish, DetachRoot and Reset is part of what is tested.
 */
#include "common/json/json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace std::string_view_literals;

namespace {

std::string Narrow(const CString& s) { return s.ToUtf8(); }

// Feeds the text in pieces of the given size (0: whole) into an exact-size heap buffer each, so
// that a read past a piece is caught by the address sanitizer. Returns the parser's verdict:
// "ok" with the compact text of the value, "incomplete", or "error".
std::string ParseInPieces(const std::string& text, size_t piece, size_t* usedOut = nullptr) {
  CJsonParser p;
  size_t pos = 0;
  // A piece size of 0 would never advance. For an empty text any nonzero size does, since the loop
  // is then skipped and the verdict is "incomplete".
  if (piece == 0) piece = text.size() ? text.size() : 1;
  while (pos < text.size()) {
    size_t n = std::min(piece, text.size() - pos);
    std::vector<char> buf(text.begin() + static_cast<long>(pos), text.begin() + static_cast<long>(pos + n));
    int r = p.Parse(buf.data(), static_cast<int>(n));
    if (r < 0) return "error";
    // Advances by what the parser took, not by what it was offered: "[1]x" given whole yields 3 of
    // 4. A return of 0 without completion would offer the same piece again, so the loop counts on
    // either progress or completion.
    pos += static_cast<size_t>(r);
    // Needed for the loop to end: a complete parser takes 0 bytes of further input, so with bytes
    // left over pos would stand still.
    if (p.IsComplete()) break;
  }
  if (p.HasError()) return "error";
  if (!p.IsComplete()) return "incomplete";  // not an error before the stream ends
  // Written only on success; after "error" or "incomplete" the caller's variable keeps its old
  // value.
  if (usedOut) *usedOut = pos;
  return "ok " + Narrow(p.GetRoot()->ToCompactText());
}

struct ParseCase {
  std::string_view input;  // may hold zero bytes
  const char* expected;    // "ok <compact text>", "error" or "incomplete"
};

// Each row runs with several piece sizes, so its verdict must not depend on where the text is cut.
// Inputs with a real zero byte need the sv suffix, because a view made from a plain literal ends
// at the first zero: "[1]\0"sv has four bytes, without the suffix three. A bare "42" is incomplete
// because another digit could follow; the blank in "42 " settles it.
const ParseCase kParseCases[] = {
    // Containers, blanks, nesting.
    {"{}", "ok {}"},
    {"[]", "ok []"},
    {" \r\n[ 1 , 2 ,\n3 ]", "ok [1,2,3]"},
    {"{\"a\" : [ true , false, null ], \"b\":{}}", "ok {\"a\":[true,false,null],\"b\":{}}"},
    {"[[],[[]],{}]", "ok [[],[[]],{}]"},
    // Booleans stay booleans when written again.
    {"{\"t\":true,\"f\":false,\"n\":null}", "ok {\"t\":true,\"f\":false,\"n\":null}"},
    // Numbers keep their text exactly.
    {"[0,-0,1.50,-0.5e+10,2E-3,123456789012345678901234567890]",
     "ok [0,-0,1.50,-0.5e+10,2E-3,123456789012345678901234567890]"},
    // Top-level scalars.
    {"\"top\"", "ok \"top\""},
    {"42", "incomplete"},
    {"42 ", "ok 42"},
    {"true ", "ok true"},
    {"null\n", "ok null"},
    // Strings: escapes, tab kept, names escaped, code points beyond U+FFFF as pairs.
    {"[\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"]", "ok [\"a\\\"b\\\\c/d\\b\\f\\n\\r\\t\"]"},
    {"[\"tab\there\"]", "ok [\"tab\\there\"]"},
    {"{\"we\\\"ird\":1}", "ok {\"we\\\"ird\":1}"},
    {"{\"\":[\"\"],\"\":{\"\":0}}", "ok {\"\":[\"\"],\"\":{\"\":0}}"},
    {"[\"\\u00e9\\u20AC\\ud83d\\ude00\"]", "ok [\"\\u00e9\\u20ac\\ud83d\\ude00\"]"},
    {"[\"caf\xC3\xA9 \xF0\x9F\x98\x80\"]", "ok [\"caf\\u00e9 \\ud83d\\ude00\"]"},
    {"[\"\\u0001\"]", "ok [\"\\u0001\"]"},
    // Only the first value is read; what follows is the caller's.
    {"[1]x", "ok [1]"},
    {"{\"\":[\"\"],\"\":{\"\":0}}", "ok {\"\":[\"\"],\"\":{\"\":0}}"},
    {"{\"a\":1}}", "ok {\"a\":1}"},
    // Incomplete input is not an error until the stream ends.
    {"[1,2", "incomplete"},
    {"{\"a\":", "incomplete"},
    // Malformed input.
    {"[1,]", "error"},
    {"{\"a\":1,}", "error"},
    {"{,}", "error"},
    {"[,1]", "error"},
    {"[1 2]", "error"},
    {"{\"a\" 1}", "error"},
    {"{\"a\":1 \"b\":2}", "error"},
    {"{1:2}", "error"},
    {"[\"a\":1]", "error"},
    {"{\"a\"}", "error"},
    {"]", "error"},
    {"+1", "error"},
    {"1e+-2", "error"},
    {"01", "error"},
    {"[01]", "error"},
    {"1. ", "error"},
    {"[1.]", "error"},
    {"- ", "error"},
    {"[-]", "error"},
    {".5", "error"},
    {"[1e]", "error"},
    {"[1.e5]", "error"},
    {"12x", "error"},
    {"tru ", "error"},
    {"[truex]", "error"},
    {"[nul]", "error"},
    {"[True]", "error"},
    {"\t[1]", "error"},
    {"[1,\t2]", "error"},
    {"[\"a\x01\"]", "error"},
    {"[\"line\nbreak\"]", "error"},
    {"[\"\\q\"]", "error"},
    {"[\"\\u12G4\"]", "error"},
    {"[\"\\ud800\"]", "error"},
    {"[\"\\udc00\"]", "error"},
    {"[\"\\ud800\\u0041\"]", "error"},
    {"[\"\\ud800x\"]", "error"},
    {"[\"\\ud800\\n\"]", "error"},
    {"\"open", "incomplete"},
    {"1e", "incomplete"},
    {"'single'", "error"},
    // Zero characters are kept in names and values, and written as escapes again.
    {"[\"\\u0000\",\"a\\u0000\"]", "ok [\"\\u0000\",\"a\\u0000\"]"},
    {"{\"foo\\u0000bar\":42}", "ok {\"foo\\u0000bar\":42}"},
    {"{\"k\\u0000\":{\"\\u0000\":[null]}}", "ok {\"k\\u0000\":{\"\\u0000\":[null]}}"},
    // More valid documents of the usual conformance lists.
    {"[1E22,1E-2,1e+2,-0.0,123e65,0e+1,0e1,-1E-0,1E+02]", "ok [1E22,1E-2,1e+2,-0.0,123e65,0e+1,0e1,-1E-0,1E+02]"},
    {"[\"\\u002c\\/\\uD834\\uDd1e\"]", "ok [\",/\\ud834\\udd1e\"]"},
    {"[\"\x7f\"]", "ok [\"\x7f\"]"},  // DEL needs no escape
    {"[[]   ]", "ok [[]]"},
    {"{\"a\":[],\"a\":{}}", "ok {\"a\":[],\"a\":{}}"},  // duplicate names are kept
    {"{\"\xC3\xA9\":\"\xE2\x82\xAC\"}", "ok {\"\\u00e9\":\"\\u20ac\"}"},
    {"[\"\xFF\"]", "ok [\"\\u00ff\"]"},  // not UTF-8: taken as Latin-1, not lost
    {"[1] ", "ok [1]"},
    {"true x", "ok true"},  // the blank ends the literal; the rest is the caller's
    // Huge numbers are valid JSON and keep their text.
    {"[123123e100000,-123123e100000,123e-10000000]", "ok [123123e100000,-123123e100000,123e-10000000]"},
    {"[-123123123123123123123123123123,100000000000000000000]",
     "ok [-123123123123123123123123123123,100000000000000000000]"},
    {"[0.4e006699999999999999999999999999999999999999999999999999999999999999999999999999969999999006]",
     "ok [0.4e006699999999999999999999999999999999999999999999999999999999999999999999999999969999999006]"},
    // Numbers outside the grammar.
    {"[Infinity]", "error"},
    {"[-Infinity]", "error"},
    {"[NaN]", "error"},
    {"NaN", "error"},
    {"[0x1]", "error"},
    {"[- 1]", "error"},
    {"[-012]", "error"},
    {"[-00]", "error"},
    {"[1.0e+]", "error"},
    {"[1.0e-]", "error"},
    {"[1eE2]", "error"},
    {"[.-1]", "error"},
    {"[-.123]", "error"},
    {"[1.2a-3]", "error"},
    {"[0.e1]", "error"},
    {"[2.e+3]", "error"},
    {"[1 000.0]", "error"},
    {"[1.5.5]", "error"},
    {"[1e1.5]", "error"},
    // Structure.
    {"[1,,2]", "error"},
    {"[,]", "error"},
    {"[\"a\",,]", "error"},
    {"[1:2]", "error"},
    {"{\"a\":\"b\",,\"c\":\"d\"}", "error"},
    {"{\"a\"::1}", "error"},
    {"{:\"b\"}", "error"},
    {"{\"a\":\"b\"#}", "error"},
    {"{\"a\":1,\"b\"}", "error"},
    {"{'a':0}", "error"},
    {"{a:1}", "error"},
    {"/* c */[]", "error"},
    {"[1/*c*/]", "error"},
    {"[tru]", "error"},
    {"[nulll]", "error"},
    {"[truefalse]", "error"},
    {"[fals e]", "error"},
    {"[", "incomplete"},
    {" ", "incomplete"},
    {"", "incomplete"},
    // Strings: bad escapes, lone or inverted surrogates, raw control characters and zero bytes.
    {"[\"\\x00\"]", "error"},
    {"[\"\\a\"]", "error"},
    {"[\"\\UA66D\"]", "error"},
    {"[\"\\u00A\"]", "error"},
    {"[\"\\uD800\\u\"]", "error"},
    {"[\"\\uDFAA\"]", "error"},
    {"[\"\\uD888\\u1234\"]", "error"},
    {"[\"\\uDC00\\uD800\"]", "error"},
    {"[\"\\uD800\\uD800\\n\"]", "error"},
    {"[\"\x1f\"]", "error"},
    {"[\"a\0b\"]"sv, "error"},
    {"[\"\\\0\"]"sv, "error"},
    {"\0[]"sv, "error"},
    {"[1]\0"sv, "ok [1]"},
};

TEST(JsonParser, DocumentsParseOrFailTheSameInAnyPieces) {
  for (const ParseCase& c : kParseCases) {
    for (size_t piece : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{7}}) {
      EXPECT_EQ(ParseInPieces(std::string(c.input), piece), c.expected) << c.input << " in pieces of " << piece;
    }
  }
}

TEST(JsonParser, ValueSplitOverTwoCallsKeepsEveryChild) {
  CJsonParser p;
  const char a[] = "[1,2,3";
  const char b[] = ",4,4.5,\"Ha!\"]";
  // A length of -1 means the text runs to its terminating zero. The cut comes right after the
  // digit 3, so that number is still open when the call returns; the comma that starts the second
  // text closes it.
  EXPECT_EQ(p.Parse(a, -1), 6);
  EXPECT_FALSE(p.IsComplete());
  EXPECT_EQ(p.Parse(b, -1), static_cast<int>(std::strlen(b)));
  ASSERT_TRUE(p.IsComplete());
  CJsonNode* root = p.GetRoot();
  ASSERT_EQ(root->GetType(), kJsonArray);
  ASSERT_EQ(root->GetChildCount(), 6);
  // Numbers are compared as text, since a node keeps the digits as they were written.
  const wchar_t* values[] = {L"1", L"2", L"3", L"4", L"4.5", L"Ha!"};
  for (unsigned i = 0; i < 6; ++i) {
    EXPECT_EQ(root->GetChild(i)->GetValueText(), values[i]);
    EXPECT_EQ(root->GetChild(i)->GetType(), i < 5 ? kJsonNumber : kJsonString);
  }
  // An index equal to the child count gives null, so callers can probe one past the end.
  EXPECT_EQ(root->GetChild(6), nullptr);
}

TEST(JsonParser, ReturnsTheIndexAfterTheValueAndStopsThere) {
  CJsonParser p;
  const std::string s = "[\"a\"][\"b\"]";
  // All ten bytes are offered, but each of the two arrays is five bytes long, so 5 is both the
  // count taken and the offset where the next value starts.
  EXPECT_EQ(p.Parse(s.data(), static_cast<int>(s.size())), 5);
  EXPECT_TRUE(p.IsComplete());
  EXPECT_EQ(p.Parse(s.data() + 5, 5), 0);  // complete: nothing more until Reset
  p.Reset();
  EXPECT_EQ(p.Parse(s.data() + 5, 5), 5);
  EXPECT_EQ(Narrow(p.GetRoot()->ToCompactText()), "[\"b\"]");
  // After an error every call fails until Reset.
  p.Reset();
  EXPECT_EQ(p.Parse("[,", 2), -1);
  EXPECT_EQ(p.Parse("1]", 2), -1);
  EXPECT_TRUE(p.HasError());
  p.Reset();
  EXPECT_EQ(p.Parse("{}", 2), 2);
  EXPECT_TRUE(p.IsComplete());
}

// The index counts from the start of the piece given last, not from the start of the stream. A raw
// newline that opens the second piece is therefore at 0, although three bytes came before it. In
// "e,nul]" the literal is found to be cut short only at the bracket, which is byte 5.
TEST(JsonParser, ErrorIndexNamesTheMalformedByteOfThePiece) {
  struct Case {
    std::vector<std::string> pieces;
    int index;  // in the last piece
  } cases[] = {
      {{"[1,,2]"}, 3},    {{"[\"a\n\"]"}, 3},      {{"[\"a", "\n\"]"}, 0},
      {{"{\"k\" 1}"}, 5}, {{"[tru", "e,nul]"}, 5}, {{"[,", "1]"}, -1},  // malformed in the piece before
  };
  for (const Case& c : cases) {
    CJsonParser p;
    int r = 0;
    // Goes on feeding after a failure on purpose, with r keeping the last result. For "[,"
    // followed by "1]" the second call still returns -1, but the index is -1 as well, because no
    // byte of that piece is to blame.
    for (const std::string& piece : c.pieces) r = p.Parse(piece.data(), static_cast<int>(piece.size()));
    EXPECT_EQ(r, -1) << c.pieces[0];
    EXPECT_EQ(p.ErrorIndex(), c.index) << c.pieces[0];
  }
}

// The root is not counted as a level, so there is one bracket pair more than levels: Nested(0) is
// "[]" and Nested(2) is "[[[]]]".
std::string Nested(int levels) {
  return std::string(static_cast<size_t>(levels) + 1, '[') + std::string(static_cast<size_t>(levels) + 1, ']');
}

TEST(JsonParser, NestingIsBoundedAtTheRootAndTwentyLevels) {
  EXPECT_EQ(ParseInPieces(Nested(CJsonParser::kMaxDepth), 0), "ok " + Nested(CJsonParser::kMaxDepth));
  EXPECT_EQ(ParseInPieces(Nested(CJsonParser::kMaxDepth + 1), 0), "error");
  // Must be "error", not "incomplete": the parser has to refuse at the limit instead of waiting
  // for the closing brackets.
  EXPECT_EQ(ParseInPieces(std::string(100000, '['), 0), "error");
  // The same depth count for objects: objects(1) is {"a":{"a":1}}. The number in the innermost
  // object does not count as a level, so it is still accepted at the limit.
  auto objects = [](int levels) {
    std::string s;
    for (int i = 0; i <= levels; ++i) s += "{\"a\":";
    return s + "1" + std::string(static_cast<size_t>(levels) + 1, '}');
  };
  EXPECT_EQ(ParseInPieces(objects(CJsonParser::kMaxDepth), 0), "ok " + objects(CJsonParser::kMaxDepth));
  EXPECT_EQ(ParseInPieces(objects(CJsonParser::kMaxDepth + 1), 0), "error");
}

TEST(JsonParser, NeverReadsPastThePieceItIsGiven) {
  // Exact-size buffers without a terminating zero; the sanitizer reports any read beyond.
  const std::string doc = "{\"a\":[1,2.5e3,\"x\\u00e9\\ud83d\\ude00\",true,null],\"b\":{\"c\":\"d\"}}";
  // Runs up to and including doc.size(), so an empty head and an empty tail both occur. An empty
  // vector's data() may be null, and its length is passed as 0, not as -1, which would ask for a
  // terminating zero.
  for (size_t cut = 0; cut <= doc.size(); ++cut) {
    CJsonParser p;
    std::vector<char> head(doc.begin(), doc.begin() + static_cast<long>(cut));
    std::vector<char> tail(doc.begin() + static_cast<long>(cut), doc.end());
    // The whole head is always taken, because only the last brace of the document completes the
    // value.
    ASSERT_EQ(p.Parse(head.data(), static_cast<int>(head.size())), static_cast<int>(cut));
    ASSERT_EQ(p.Parse(tail.data(), static_cast<int>(tail.size())), static_cast<int>(tail.size()));
    ASSERT_TRUE(p.IsComplete()) << cut;
  }
  // Random damage to the document: any verdict, never a crash or an overread.
  // NOLINTNEXTLINE(bugprone-random-generator-seed): a fixed seed, so a failing case repeats
  std::mt19937 rng(1234);
  const char alphabet[] = "{}[]\",:\\u0123456789eE+-.tfnrl \t\r\n\x01\xC3\xA9\xFF";
  for (int round = 0; round < 3000; ++round) {
    std::string s = doc;
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      size_t at = rng() % s.size();
      // The size less one leaves out the literal's terminating zero, so no zero byte is ever put
      // in.
      char ch = alphabet[rng() % (sizeof alphabet - 1)];
      switch (rng() % 3) {
        case 0:
          s[at] = ch;
          break;
        case 1:
          s.insert(s.begin() + static_cast<long>(at), ch);
          break;
        default:
          s.erase(at, 1 + rng() % 3);
          break;
      }
      // The next edit takes a remainder by s.size(), which must not be zero.
      if (s.empty()) s = "[";
    }
    std::string whole = ParseInPieces(s, 0);
    EXPECT_EQ(ParseInPieces(s, 1 + rng() % 5), whole) << s;
    // The compact text has to be a fixed point: parsed and written once more, it comes out
    // unchanged. substr(3) drops the "ok " in front.
    if (whole.rfind("ok ", 0) == 0) {  // anything accepted is written as valid JSON again
      EXPECT_EQ(ParseInPieces(whole.substr(3), 0), whole) << s;
    }
  }
}

// Finish says that the stream has ended, which settles a top-level number: "123" is complete only
// then, while "1e" still lacks its exponent digits and fails. Empty input returns 0 without being
// complete, so a caller has to look at IsComplete as well as at the return value.
TEST(JsonParser, FinishCompletesATopLevelNumberOrLiteralOnly) {
  struct Case {
    const char* input;
    int finish;
    bool complete;
  } cases[] = {
      {"123", 0, true},  {"-1.5e3", 0, true}, {"false", 0, true}, {"1e", -1, false}, {"fals", -1, false},
      {"[1", -1, false}, {"\"ab", -1, false}, {"", 0, false},     {"[1]", 0, true},
  };
  for (const Case& c : cases) {
    CJsonParser p;
    p.Parse(c.input, -1);
    EXPECT_EQ(p.Finish(), c.finish) << c.input;
    EXPECT_EQ(p.IsComplete(), c.complete) << c.input;
  }
}

TEST(JsonParser, DetachedRootBelongsToTheCaller) {
  CJsonParser p;
  p.Parse("{\"k\":\"v\"}", -1);
  std::unique_ptr<CJsonNode> root = p.DetachRoot();
  ASSERT_TRUE(root);
  EXPECT_EQ(p.GetRoot(), nullptr);
  // Taking the root away does not make the parser ready for a new value; it stays complete, with a
  // null root, and takes 0 bytes.
  EXPECT_EQ(p.Parse("[1]", 3), 0);  // still done until Reset
  // Read after the further Parse call, to show that the detached tree no longer depends on what
  // the parser does.
  EXPECT_EQ(root->GetString(L"k"), L"v");
  p.Reset();
  EXPECT_EQ(p.Parse("[1]", 3), 3);
}

// ---- writer

TEST(JsonWriter, CompactAndIndentedTextOfAnObject) {
  CJsonHelper tree;
  // The adders return raw pointers to nodes inside the tree, so tree has to outlive every use of o
  // and a.
  CJsonNode* o = tree.NewRootObject();
  o->AddString(L"s", L"x");
  o->AddInt(L"n", 5);
  CJsonNode* a = o->AddArray(L"a");
  a->AddArrayIntValue(1);
  a->AddArrayNumber(L"2");
  // The node's own text has no line end; the helper's ToText below adds one "\n". The pretty form
  // has no final line end, and indents object members by a blank while number elements of an array
  // start at the margin.
  EXPECT_EQ(Narrow(o->ToText(-1)), "{\"s\":\"x\",\"n\":5,\"a\":[1,2]}");
  EXPECT_EQ(Narrow(tree.ToText()), "{\"s\":\"x\",\"n\":5,\"a\":[1,2]}\n");
  EXPECT_EQ(Narrow(tree.ToPrettyText()), "{\n \"s\":\"x\",\n \"n\":5,\n \"a\":[\n1,\n2\n ]\n}");
  EXPECT_EQ(Narrow(o->TextWithSuffix(L"\r\n")), "{\"s\":\"x\",\"n\":5,\"a\":[1,2]}\r\n");
  CJsonHelper empty;
  // A helper without a root gives empty text, not "null" and not a lone line end.
  EXPECT_TRUE(empty.ToText().IsEmpty());
}

TEST(JsonWriter, AddersFormatTheirValues) {
  CJsonHelper tree;
  CJsonNode* o = tree.NewRootObject();
  // Written as a difference because 2147483648 does not fit an int, so a plain -2147483648 would
  // have a wider type.
  o->AddInt(L"i", -2147483647 - 1);
  o->AddUnsigned(L"u", 4294967295u);
  // In binary the sum is 0.30000000000000004. The expected 0.3 shows that doubles are written with
  // fewer digits than an exact round trip would take.
  o->AddDouble(L"d", 0.1 + 0.2);
  o->AddDouble(L"big", 1e21);
  // JSON has no form for NaN or infinity, so both are written as null, which keeps the document
  // readable.
  o->AddDouble(L"nan", std::numeric_limits<double>::quiet_NaN());
  o->AddBool(L"yes", true);
  o->AddBool(L"no", false);
  CJsonNode* a = o->AddArray(L"arr");
  a->AddArrayString(L"s");
  a->AddArrayDouble(-2.5);
  a->AddArrayDouble(std::numeric_limits<double>::infinity());
  a->AddUnnamedObject()->AddString(L"k", L"v");
  a->AddUnnamedArray();
  // Text outside the number grammar also becomes null; copied as it is, it would spoil the whole
  // document.
  a->AddArrayNumber(L"not a number");
  EXPECT_EQ(Narrow(o->ToCompactText()),
            "{\"i\":-2147483648,\"u\":4294967295,\"d\":0.3,\"big\":1e+21,\"nan\":null,\"yes\":true,\"no\":false,"
            "\"arr\":[\"s\",-2.5,null,{\"k\":\"v\"},[],null]}");
  EXPECT_TRUE(o->GetBool(L"yes"));
  // The default is true, so a false result can only come from the stored member.
  EXPECT_FALSE(o->GetBool(L"no", true));
}

// Characters beyond U+FFFF come out as two escapes. For U+1F600, taking off 0x10000 leaves 0xF600;
// its upper ten bits, 0x3D, give d83d and its lower ten, 0x200, give de00. U+10FFFF, the last code
// point, gives the highest pair, dbff and dfff.
TEST(JsonWriter, EscapesEveryCharacterOutsidePrintableAscii) {
  struct Case {
    CString text;
    const char* escaped;
  } cases[] = {
      {L"a\"b\\c\td", "a\\\"b\\\\c\\td"},
      {L"\b\f\n\r", "\\b\\f\\n\\r"},
      {CString(L"x\x01y\x1f", 4), "x\\u0001y\\u001f"},
      {L"~\x7f", "~\x7f"},
      {CString::FromUtf8("caf\xC3\xA9 \xE2\x82\xAC"), "caf\\u00e9 \\u20ac"},
      {CString::FromUtf8("\xF0\x9F\x98\x80"), "\\ud83d\\ude00"},
      {CString::FromUtf8("\xF4\x8F\xBF\xBF"), "\\udbff\\udfff"},
      {CString(L"\xD800z", 2), "\\ufffdz"},  // a lone surrogate unit has no character
  };
  for (const Case& c : cases) {
    // EscapeString appends to its output, so the "<" already there must still be in front
    // afterwards.
    CString out = L"<";
    EscapeString(c.text, out);
    EXPECT_EQ(Narrow(out), std::string("<") + c.escaped);
  }
}

TEST(JsonWriter, TextSurvivesAWriteAndAReadByteForByte) {
  const CString texts[] = {
      CString::FromUtf8("plain"),
      CString::FromUtf8("q\"b\\s/\x01\x7f"),
      CString::FromUtf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"),
      CString(L"\0z\0", 3),
  };
  for (const CString& t : texts) {
    CJsonHelper tree;
    CJsonNode* o = tree.NewRootObject();
    // Used as name and value at once, because both have to be escaped and read back.
    o->AddString(t, t);
    std::string text = Narrow(tree.ToText());
    CJsonParser p;
    ASSERT_GT(p.Parse(text.data(), static_cast<int>(text.size())), 0);
    ASSERT_TRUE(p.IsComplete()) << text;
    const CJsonNode* member = p.GetRoot()->GetChild(0);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->GetName(), t);
    EXPECT_EQ(member->GetValueText(), t);
  }
}

// Documents for the second parser: each is written compact and indented into json_writer_check
// in the working folder, where json_second_parser.py reads them back with Python's json module
// and compares them with the values listed there.
void BuildEscapes(CJsonNode* o) {
  // The literal is split before "end" because a hex escape takes in every hex digit after it: \x7f
  // followed by e would be read as \x7fe.
  o->AddString(L"quote\"back\\slash", CString(L"tab\tline\ncr\rbs\bff\f/ctl\x01\x1f\x7f"
                                              L"end"));
  o->AddString(L"", L"empty name");
  // The value is two characters, a backslash and a slash. Were the backslash not escaped, a reader
  // would take the pair as an escaped slash and return one character.
  o->AddString(L"slash/", L"\\/");
}

void BuildUnicode(CJsonNode* o) {
  o->AddString(CString::FromUtf8("caf\xC3\xA9"),
               CString::FromUtf8("\xF0\x9F\x98\x80\xE2\x82\xAC\xF4\x8F\xBF\xBF\xC3\xA9"));
  o->AddString(CString(L"zero\0", 5), CString(L"a\0b", 3));
  o->AddString(L"lone", CString(L"\xD800x", 2));
  CJsonNode* list = o->AddArray(L"list");
  // Three edges: U+00FF, the last Latin-1 character, then U+10000, the first that needs a
  // surrogate pair, and U+FFFF, the last that fits a single escape.
  list->AddArrayString(CString::FromUtf8("\xC3\xBF"));
  list->AddArrayString(CString::FromUtf8("\xF0\x90\x80\x80"));
  list->AddArrayString(CString::FromUtf8("\xEF\xBF\xBF"));
}

void BuildNumbers(CJsonNode* o) {
  o->AddInt(L"min", -2147483647 - 1);
  o->AddUnsigned(L"umax", 4294967295u);
  o->AddDouble(L"tenth", 0.1);
  o->AddDouble(L"big", 1e21);
  o->AddDouble(L"small", -2.5e-7);
  o->AddDouble(L"nan", std::numeric_limits<double>::quiet_NaN());
  CJsonNode* list = o->AddArray(L"list");
  list->AddArrayNumber(L"-0.5e+10");
  list->AddArrayNumber(L"123456789012345678901234567890");
  // Not a JSON number, so this element is written as null; the elements around it keep their
  // places.
  list->AddArrayNumber(L"0x10");
  list->AddArrayIntValue(7);
  list->AddArrayNumber(L"-0.0");
  list->AddArrayDouble(1.5);
  o->AddBool(L"yes", true);
  o->AddBool(L"no", false);
}

// Alternating arrays and objects, the innermost holding "deep"; object members are named "l<level>".
void AddNested(CJsonNode* parent, const CString& name, int level) {
  // Object members need a name and array elements have none, so the parent's type decides which
  // adder is used. A name handed down to an array's child is dropped.
  const bool inObject = parent->GetType() == kJsonObject;
  if (level < 0) {
    if (inObject)
      parent->AddString(name, L"deep");
    else
      parent->AddArrayString(L"deep");
    return;
  }
  // Even levels are arrays and odd ones objects. Called with level 18, this makes 19 nested
  // containers below the caller's object, and only names from odd levels, l17 down to l1, appear
  // in the text.
  CJsonNode* node = level % 2 == 0 ? (inObject ? parent->AddArray(name) : parent->AddUnnamedArray())
                                   : (inObject ? parent->AddObject(name) : parent->AddUnnamedObject());
  AddNested(node, CString::FromUtf8(("l" + std::to_string(level)).c_str()), level - 1);
}

void BuildContainers(CJsonNode* o) {
  o->AddArray(L"emptyArray");
  o->AddObject(L"emptyObject");
  CJsonNode* mixed = o->AddArray(L"mixed");
  mixed->AddUnnamedArray();
  mixed->AddUnnamedObject();
  mixed->AddUnnamedArray()->AddUnnamedObject();
  CJsonNode* a = mixed->AddUnnamedObject()->AddArray(L"a");
  a->AddArrayIntValue(1);
  CJsonNode* inner = a->AddUnnamedArray();
  inner->AddArrayIntValue(2);
  inner->AddUnnamedObject()->AddDouble(L"b", std::numeric_limits<double>::infinity());
  // The depth has to stay within CJsonParser::kMaxDepth, because the test below reads this
  // document back with our own parser.
  AddNested(o, L"deep", 18);
}

TEST(JsonWriter, WritesDocumentsForASecondParser) {
  const std::string folder = "json_writer_check";
  // Emptied first, so that a file left by an earlier run cannot pass for one written now.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  struct Doc {
    const char* name;
    // Null marks the document that comes from the parser instead of a builder.
    void (*build)(CJsonNode*);
  } docs[] = {
      {"escapes", BuildEscapes},       {"unicode", BuildUnicode}, {"numbers", BuildNumbers},
      {"containers", BuildContainers}, {"parsed", nullptr},
  };
  for (const Doc& d : docs) {
    CJsonHelper tree;
    if (d.build) {
      d.build(tree.NewRootObject());
    } else {  // read by our parser, then written again
      CJsonParser p;
      p.Parse(
          "{\"t\":true,\"f\":false,\"n\":null,\"s\":\"\\ud83d\\ude00 caf\xC3\xA9 \\\"q\\\"\","
          "\"a\":[1.5,-0,2E-3,{\"k\":[]}],\"k\\u0000\":\"\\u0000\"}",
          -1);
      ASSERT_TRUE(p.IsComplete());
      // The root moves from the parser into the helper, so the tree lives on when p goes at the
      // end of this block.
      tree.SetRoot(p.DetachRoot());
    }
    // Our own parser reads the compact text back to the same text.
    const std::string compact = Narrow(tree.ToText());
    const std::string pretty = Narrow(tree.ToPrettyText());
    size_t used = 0;
    // The helper's text ends in "\n", which the parser's verdict does not repeat, so the last
    // character is cut off before comparing.
    EXPECT_EQ(ParseInPieces(compact, 0, &used), "ok " + compact.substr(0, compact.size() - 1)) << d.name;
    // The indented form must come down to the same compact text, here with cuts every three bytes
    // that also fall inside the added blanks.
    EXPECT_EQ(ParseInPieces(pretty, 3), "ok " + compact.substr(0, compact.size() - 1)) << d.name;
    for (const auto& [suffix, text] : {std::pair{".json", compact}, std::pair{".pretty.json", pretty}}) {
      // Binary mode keeps the line ends as written on platforms that would otherwise turn "\n"
      // into "\r\n".
      std::ofstream out(folder + "/" + d.name + suffix, std::ios::binary);
      out << text;
      ASSERT_TRUE(out.good()) << d.name << suffix;
    }
  }
}

// ---- reading values

TEST(JsonNode, NamedLookupsTakeDefaultsAndTypes) {
  CJsonParser p;
  p.Parse(
      "{\"i\":42,\"neg\":-7,\"f\":2.5,\"s\":\"12\",\"b\":true,\"z\":null,\"huge\":99999999999999999999,"
      "\"small\":-99999999999999999999,\"dup\":1,\"dup\":2,\"frac\":-2.9,\"e3\":1e3,\"e1\":2.5E+1,"
      "\"nege\":-1.5e1,\"tiny\":1e-5,\"e400\":1e400,\"nege400\":-1e400,\"e18\":1.5e18,\"e21\":1e+21}",
      -1);
  ASSERT_TRUE(p.IsComplete());
  const CJsonNode* o = p.GetRoot();
  // The default is used only for a missing name: "s" holds the text "12", yet GetInt gives 0, not
  // -1. Values out of range are clamped to the nearest limit, so "huge" gives 2147483647. Of two
  // members with the same name the first is found, so "dup" is 1.
  struct IntCase {
    const wchar_t* name;
    int def;
    int expected;
  } ints[] = {
      {L"i", -1, 42},
      {L"neg", -1, -7},
      {L"f", -1, 2},
      {L"s", -1, 0},
      {L"b", -1, 0},
      {L"z", -1, 0},
      {L"huge", 0, 2147483647},
      {L"small", 0, -2147483647 - 1},
      {L"missing", 77, 77},
      {L"dup", 0, 1},
      // A fraction is cut toward zero; an exponent scales the value, not cut at the "e".
      {L"frac", 0, -2},
      {L"e3", 0, 1000},
      {L"e1", 0, 25},
      {L"nege", 0, -15},
      {L"tiny", -1, 0},
      {L"e400", 0, 2147483647},
      {L"nege400", 0, -2147483647 - 1},
      {L"e21", 0, 2147483647},
  };
  for (const IntCase& c : ints) EXPECT_EQ(o->GetInt(c.name, c.def), c.expected) << Narrow(c.name);
  EXPECT_EQ(o->GetLong(L"huge"), INT64_MAX);
  EXPECT_EQ(o->GetLong(L"small"), INT64_MIN);
  // 1.5e18 still fits 64 bits, whose upper limit is about 9.22e18; 1e21 does not and is clamped.
  EXPECT_EQ(o->GetLong(L"e18"), 1500000000000000000);
  EXPECT_EQ(o->GetLong(L"e21"), INT64_MAX);
  EXPECT_EQ(o->GetLong(L"nege400"), INT64_MIN);
  EXPECT_DOUBLE_EQ(o->GetDouble(L"e1"), 25.0);
  EXPECT_DOUBLE_EQ(o->GetDouble(L"f"), 2.5);
  EXPECT_DOUBLE_EQ(o->GetDouble(L"s", 9), 0.0);
  EXPECT_EQ(o->GetString(L"s"), L"12");
  EXPECT_EQ(o->GetString(L"i"), L"42");
  EXPECT_EQ(o->GetString(L"none", L"dflt"), L"dflt");
  EXPECT_TRUE(o->GetBool(L"b"));
  // A number is not a boolean: the member exists, so the result is false and not the default.
  EXPECT_FALSE(o->GetBool(L"i", true));
  EXPECT_TRUE(o->GetBool(L"missing", true));
  EXPECT_TRUE(o->FindChild(L"z")->IsNull());
  EXPECT_FALSE(o->FindChild(L"s")->IsNull());
  EXPECT_EQ(o->FindChild(L"b")->GetType(), kJsonNamedBool);
}

TEST(JsonNode, ZeroCharactersStayInNamesValuesLookupsAndCopies) {
  const CString zeroName(L"a\0b", 3);
  const CString zeroValue(L"x\0y", 3);
  CJsonParser p;
  p.Parse("{\"a\\u0000b\":\"x\\u0000y\",\"a\":1,\"o\":{\"a\\u0000b\":[\"\\u0000\"]}}", -1);
  ASSERT_TRUE(p.IsComplete());
  CJsonNode* o = p.GetRoot();
  EXPECT_EQ(o->GetString(zeroName), zeroValue);
  EXPECT_EQ(o->GetString(zeroName).GetLength(), 3);
  EXPECT_EQ(o->GetInt(L"a", -1), 1);  // "a" is not the name cut at its zero
  EXPECT_EQ(o->FindChild(CString(L"a\0", 2)), nullptr);

  // A deep copy and a built node keep the zeros too.
  CJsonNode copy(kJsonObject, nullptr, nullptr);
  // Copies the children of member "o" into a separate node, which the lines below extend without
  // touching the parsed tree.
  copy.CopyFrom(*o->FindChild(L"o"));
  CJsonNode* array = copy.FindChild(zeroName);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->GetChild(0)->GetValueText(), CString(L"\0", 1));
  // NOLINTNEXTLINE(readability-suspicious-call-argument): the other way round on purpose, a second pair
  copy.AddString(zeroValue, zeroName);
  // A name made of one zero character is a name of length one, not the empty name, and has to be
  // written as such.
  copy.AddArray(CString(L"\0", 1))->AddArrayString(zeroValue);
  EXPECT_EQ(Narrow(copy.ToCompactText()),
            "{\"a\\u0000b\":[\"\\u0000\"],\"x\\u0000y\":\"a\\u0000b\",\"\\u0000\":[\"x\\u0000y\"]}");

  // Takes the member out of the tree and hands it over, leaving two of the three members.
  std::unique_ptr<CJsonNode> detached = o->DetachChild(zeroName);
  ASSERT_TRUE(detached);
  EXPECT_EQ(detached->GetValueText(), zeroValue);
  EXPECT_EQ(o->GetChildCount(), 2);
}

TEST(JsonNode, DetachCopyAndDelete) {
  CJsonHelper tree;
  CJsonNode* o = tree.NewRootObject();
  o->AddInt(L"a", 1);
  CJsonNode* inner = o->AddObject(L"b");
  inner->AddString(L"c", L"d");
  inner->AddArray(L"e")->AddArrayIntValue(3);
  // A second "a", placed after "b", so that detaching by name has two candidates.
  o->AddInt(L"a", 2);

  std::unique_ptr<CJsonNode> first = o->DetachChild(L"a");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetValueText(), L"1");
  // The first "a" was taken and the remaining members kept their order.
  EXPECT_EQ(Narrow(o->ToCompactText()), "{\"b\":{\"c\":\"d\",\"e\":[3]},\"a\":2}");
  EXPECT_EQ(o->DetachChild(L"nothing"), nullptr);

  CJsonNode copy(kJsonObject, L"copy", nullptr);
  // Between containers of one type only the children are copied: the target keeps its own name, as
  // the text below starts with "copy".
  copy.CopyFrom(*inner);
  // Deleting the source's children must leave the copy whole, which shows that the two share no
  // nodes.
  inner->DeleteChildren();
  EXPECT_EQ(inner->GetChildCount(), 0);
  EXPECT_EQ(Narrow(copy.ToCompactText()), "\"copy\":{\"c\":\"d\",\"e\":[3]}");
  CJsonNode array(kJsonArray, nullptr, nullptr);
  array.CopyFrom(copy);  // another container type: nothing
  EXPECT_EQ(array.GetChildCount(), 0);
  CJsonNode scalar(kJsonNamedNumber, L"x", L"1");
  // Unlike a container, a scalar also takes over the name: "x" becomes "a".
  scalar.CopyFrom(*first);
  EXPECT_EQ(Narrow(scalar.ToCompactText()), "\"a\":1");
}

TEST(JsonText, BytesBecomeTextAsUtf8OrLatin1) {
  // Bytes that are not valid UTF-8 become the characters of the same numbers. C0 AF is the
  // two-byte form of 2F, the slash, which UTF-8 forbids as overlong, so it gives U+00C0 and U+00AF
  // and never a slash.
  struct Case {
    std::string bytes;
    std::wstring expected;
  } cases[] = {
      {"abc", L"abc"},
      {"caf\xC3\xA9", L"caf\u00e9"},
      {"caf\xE9", L"caf\u00e9"},                // an 8-bit peer's text is kept
      {"\xC3", L"\u00c3"},                      // cut short
      {"\xC0\xAF", L"\u00c0\u00af"},            // overlong
      {"\xED\xA0\x80", L"\u00ed\u00a0\u0080"},  // an encoded surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(MakeWideString(c.bytes).ToStdWString(), c.expected);
  // Compared as UTF-8, so the check holds whether wchar_t has 16 bits and needs a pair or 32 and
  // needs one unit.
  EXPECT_EQ(MakeWideString("\xF0\x9F\x98\x80").ToUtf8(), "\xF0\x9F\x98\x80");
  EXPECT_TRUE(MakeWideString(static_cast<const char*>(nullptr)).IsEmpty());
}

}  // namespace
