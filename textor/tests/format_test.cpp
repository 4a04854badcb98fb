// The library's printf, item lists, the tilde and the texts of placeholders and boxes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "loaded_file.h"
#include "textor/format.h"

namespace textor::testing {
namespace {

// Messages 11, 13 and 14 are printf formats, 15 to 17 refer to items, and 12 ends in a tilde. In
// 17 the reference has two digits, so "!12" must be read as item 12 and not as item 1 followed by
// "2".
const char* const kMessages =
    "[A]\n"
    "10=Dialog ten\n"
    "11=Value %d of %s\n"
    "12=Hello ~\n"
    "13=Error %d\n"
    "14=File %s failed with %ld\n"
    "15=!0 of !1\n"
    "16=!2\n"
    "17=ab!12\n";

class Formatting : public ::testing::Test {
 protected:
  // The handle number from the load is turned into the object behind it, so tests can call the
  // formatting directly, without the buffer limits of the library's own calls.
  Formatting() : file(kMessages, "A", "format") { handle = file.library.FindSectionHandle(file.handle); }

  // Formats text with the slots; "<fail>" when the formatting refused.
  std::string Format(const std::string& text, std::vector<Slot> slots, std::size_t* used = nullptr) {
    // The list counts the slots taken as formatting goes on, so used() is read after the call, and
    // it is reported even when the formatting refused.
    SlotList args(slots.data(), slots.size());
    std::string out;
    bool ok = handle->FormatPrintf(text, args, &out);
    if (used) *used = args.used();
    return ok ? out : "<fail>";
  }

  LoadedFile file;
  CSectionHandle* handle = nullptr;
};

Slot N(std::uint32_t v) { return Slot::Number(v); }
Slot S(const char* s) { return Slot::Text(s); }

TEST_F(Formatting, Directives) {
  // The three lengths lie around the budget of 255. A string of 254 fits because the "%" has
  // already cost one, 255 no longer fits, and 256 passes only where a precision shortens it.
  static const std::string k254(254, 'x'), k255(255, 'x'), k256(256, 'x');
  // Numbers wider than their directive show which bits count: %d takes 0x10005 as 5, %c takes
  // 0x141 as 0x41, which is "A", and %M takes 0x1000C as message 12. In the row with 250 letters
  // and "%100d|more" the padded field comes out whole, making 350 characters, but the text after
  // it is lost. With 19 flag characters the padding fills the result to 1023 characters and pushes
  // the digit itself off the end.
  struct Case {
    std::string text;
    std::vector<Slot> args;
    std::string out;
  } cases[] = {
      {"%d", {N(0x10005)}, "5"},  // low 16 bits
      {"%D|%i|%u", {N(0xFFFF), N(3), N(0x20004)}, "65535|3|4"},
      {"%ld", {N(0x10005)}, "65541"},  // all 32 bits
      {"%ld %lu %lx %lX %LI",
       {N(0xFFFFFFFF), N(0xFFFFFFFF), N(0xBEEF1234), N(0xBEEF1234), N(7)},
       "-1 4294967295 beef1234 BEEF1234 7"},
      {"%x %X %#x", {N(0x1ABCD), N(0xabcd), N(255)}, "abcd ABCD 0xff"},
      {"%04d|%-4d|%.3d|%6.3d", {N(7), N(7), N(7), N(7)}, "0007|7   |007|   007"},
      {"%#d", {N(5)}, "5"},  // "#" only where it is defined
      {"%c%3c%-3c|", {N(0x141), N('b'), N('c')}, "A  bc  |"},
      {"%s and %S", {S("a"), S("b")}, "a and b"},
      {"%5s|%-5s|%.2s|%05s", {S("ab"), S("ab"), S("abc"), S("ab")}, "   ab|ab   |ab|   ab"},
      {"[%s]", {S(nullptr)}, "[]"},
      {"%m / %M", {N(10), N(0x1000C)}, "Dialog ten / Hello "},
      {"100%% %5%", {}, "100% %"},
      {"abc%", {N(1)}, "abc"},
      // Refused conversions print nothing and take no argument.
      {"%n%d", {N(5)}, "5"},
      {"%ln%ls%lc%d", {N(6)}, "6"},
      {"%q%e%f%p%d", {N(8)}, "8"},
      {"%+d", {N(9)}, "d"},
      // Malformed flags take their argument and print nothing.
      {"%5-3d%d", {N(1), N(2)}, "2"},
      {"%1.2.3s%s", {S("a"), S("b")}, "b"},
      // Never more arguments than passed.
      {"%d %d %s %m %c|", {N(1)}, "1    |"},
      // The budget of 255 characters.
      {std::string(300, 'a'), {}, std::string(255, 'a')},
      {"%s", {S(k254.c_str())}, k254},  // the "%" costs one of the 255
      {"%s", {S(k255.c_str())}, "<fail>"},
      {"x%s", {S(k254.c_str())}, "<fail>"},
      {"%.10s", {S(k256.c_str())}, std::string(10, 'x')},
      {std::string(250, 'a') + "%100d|more", {N(1)}, std::string(250, 'a') + std::string(99, ' ') + "1"},
      // Flags: more than 19 end the formatting.
      {"ab%12345678901234567890d", {N(1)}, "ab"},
      {"ab%1234567890123456789d", {N(1)}, "ab" + std::string(1021, ' ')},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.text, c.args), c.out) << c.text;
}

// The budget of 255 does not hold back field widths, so a second limit has to: the result stops at
// 1023 characters. "%1023.1023ld" meets that limit exactly, and the last row starts its directive
// on the last character of the budget.
TEST_F(Formatting, OutputIsBoundedByTheArea) {
  struct Case {
    std::string text;
    std::vector<Slot> args;
  } cases[] = {
      {"%99999d", {N(1)}},
      {"%2000s", {S("b")}},
      {"%1023.1023ld", {N(1)}},
      {"%-9999c", {N('c')}},
      {std::string(254, 'a') + "%9999999999999999999x", {N(1)}},
  };
  for (const Case& c : cases) {
    std::string out = Format(c.text, c.args);
    EXPECT_EQ(out.size(), 1023u) << c.text;
  }
}

TEST_F(Formatting, ArgumentsAreTakenInOrderOfTheDirectives) {
  std::size_t used = 0;
  // %s takes "k", %d takes 2, the refused %n takes nothing, and %ld therefore gets 3. The fourth
  // slot stays unused, which makes the count 3.
  EXPECT_EQ(Format("%s=%d, %n%ld", {S("k"), N(2), N(3), N(4)}, &used), "k=2, 3");
  EXPECT_EQ(used, 3u);
}

TEST_F(Formatting, PrintfTextThroughTheLibrary) {
  std::vector<Slot> slots = {N(42), S("seven")};
  SlotList args(slots.data(), slots.size());
  char buffer[64];
  int length = file.library.GetMessagePrintf(file.handle, buffer, sizeof buffer, 11, args);
  EXPECT_STREQ(buffer, "Value 42 of seven");
  EXPECT_EQ(length, 17);

  // Cut to the caller's size.
  SlotList again(slots.data(), slots.size());
  // The first list is used up, so the same slots go into a fresh one. A size of 6 leaves room for
  // five characters and the terminator, and the returned length is that of the cut text.
  EXPECT_EQ(file.library.GetMessagePrintf(file.handle, buffer, 6, 11, again), 5);
  EXPECT_STREQ(buffer, "Value");

  // A string that does not fit leaves the buffer alone.
  std::string big(300, 'b');
  std::vector<Slot> tooLong = {N(1), S(big.c_str())};
  SlotList failing(tooLong.data(), tooLong.size());
  // The known content shows that a refused formatting returns 0 without writing even a terminator.
  std::strcpy(buffer, "untouched");
  EXPECT_EQ(file.library.GetMessagePrintf(file.handle, buffer, sizeof buffer, 11, failing), 0);
  EXPECT_STREQ(buffer, "untouched");
}

TEST_F(Formatting, MessageBoxTexts) {
  std::vector<Slot> slots = {N(7), S("x.dat"), N(0x10003)};
  SlotList args(slots.data(), slots.size());
  std::string text, caption;
  // Message 14 is the text and 13 the caption, both fed from one list. The caption takes 7, then
  // the text takes "x.dat" and 0x10003, which %ld prints in full as 65539.
  ASSERT_TRUE(handle->BuildMessageBox(14, 13, args, &text, &caption));
  EXPECT_EQ(caption, "Error 7");  // the caption's arguments come first
  EXPECT_EQ(text, "File x.dat failed with 65539");

  std::string big(300, 'b');
  std::vector<Slot> tooLong = {N(7), S(big.c_str()), N(1)};
  SlotList failing(tooLong.data(), tooLong.size());
  // The caption still formats here. It is the 300 characters for the text that exceed the budget,
  // and one failing half refuses the whole box.
  EXPECT_FALSE(handle->BuildMessageBox(14, 13, failing, &text, &caption));
}

// The first number of an item is its kind. Kinds 1 to 6 hold the value: signed 32 and 16 bits,
// unsigned 32 and 16 bits, a character and a byte, so 0x12345 as kind 4 gives 0x2345, which is
// 9029. Kinds 7 to 12 read the same six types through a pointer. A null pointer, an unknown kind
// and a zero character give empty text. References are read like C numbers, so "!01" and "!0x1"
// both mean item 1.
TEST_F(Formatting, Items) {
  std::int32_t minusSeven = -7;
  std::int16_t minusTwo = -2;
  std::uint8_t byte = 200;
  char letter = 'Z';
  // At 600 characters this is longer than a single item may contribute; the last row expects it
  // cut to 511.
  std::string longText(600, 't');
  struct Case {
    std::string text;
    std::vector<TextItem> items;
    std::string out;
  } cases[] = {
      {"!0 of !1", {TextItem::Number(1, 5), TextItem::Text("ten")}, "5 of ten"},
      {"[!2]", {TextItem::Number(1, 5), TextItem::Text("ten")}, "[]"},
      {"!1!0", {TextItem::Text("a"), TextItem::Text("b")}, "ba"},
      {"!01 !0x1 !1x", {TextItem::Text("a"), TextItem::Text("b")}, "b b bx"},
      {"!x ! !-1 a!", {TextItem::Text("a")}, "!x ! !-1 a!"},
      {"!0|!1|!2|!3|!4|!5|!6",
       {TextItem::Text(nullptr), TextItem::Number(1, 0xFFFFFFFB), TextItem::Number(2, 0x1FFFF),
        TextItem::Number(3, 0xFFFFFFFF), TextItem::Number(4, 0x12345), TextItem::Number(5, 0x141),
        TextItem::Number(6, 0x1FF)},
       "|-5|-1|4294967295|9029|A|255"},
      {"!0|!1|!2|!3|!4|!5|!6",
       {TextItem::Pointer(7, &minusSeven), TextItem::Pointer(8, &minusTwo), TextItem::Pointer(9, &minusSeven),
        TextItem::Pointer(10, &minusTwo), TextItem::Pointer(11, &letter), TextItem::Pointer(12, &byte),
        TextItem::Pointer(7, nullptr)},
       "-7|-2|4294967289|65534|Z|200|"},
      {"!0|!1|!2", {TextItem::Number(13, 1), TextItem::Number(0xFFFF, 1), TextItem::Number(5, 0)}, "||"},
      {"!0", {TextItem::Text(longText.c_str())}, std::string(511, 't')},
  };
  // A size of 4096 is well above the expected results, so the cuts seen here come from the
  // formatting's own limits and not from the caller's size.
  for (const Case& c : cases)
    EXPECT_EQ(handle->SubstituteItems(c.text, 4096, c.items.data(), c.items.size()), c.out) << c.text;

  std::vector<TextItem> items = {TextItem::Number(1, 5), TextItem::Text("ten")};
  char buffer[32];
  EXPECT_EQ(file.library.GetMessageItemList(file.handle, 15, buffer, sizeof buffer, items.data(), items.size()), 8);
  EXPECT_STREQ(buffer, "5 of ten");
  EXPECT_EQ(file.library.GetMessageItemList(file.handle, 15, buffer, 4, items.data(), items.size()), 3);
  EXPECT_STREQ(buffer, "5 o");
  // Message 16 refers to item 2 but only items 0 and 1 are passed, so the result is empty and its
  // length 0.
  EXPECT_EQ(file.library.GetMessageItemList(file.handle, 16, buffer, sizeof buffer, items.data(), items.size()), 0);

  // A small buffer cuts the result, never a reference.
  std::vector<TextItem> thirteen(13, TextItem::Text("one"));
  thirteen[12] = TextItem::Text("twelve");
  // Taking "!12" as "!1" would give "abone" in these five characters. Item 12 is the only
  // different one, so "abtwe" proves that the whole reference was read before the cut.
  EXPECT_EQ(file.library.GetMessageItemList(file.handle, 17, buffer, 6, thirteen.data(), thirteen.size()), 5);
  EXPECT_STREQ(buffer, "abtwe");
}

TEST_F(Formatting, ItemResultIsCutAtItsArea) {
  std::string longText(500, 'q');
  std::vector<TextItem> items = {TextItem::Text(longText.c_str())};
  // Six times 500 characters would make 3000. The caller allows 8192, so the cut to 2047 comes
  // from the result's own area.
  std::string out = handle->SubstituteItems("!0!0!0!0!0!0", 8192, items.data(), items.size());
  EXPECT_EQ(out.size(), 2047u);
}

// PlaceholderText returns true when it has something to replace: a leading "!" with a message
// number, or a tilde. A missing message such as 99 still counts as replaced and gives empty text.
// In the row with two tildes the plain one vanishes, while the one after a backslash stays and
// loses the backslash.
TEST_F(Formatting, TildeAndPlaceholders) {
  EXPECT_EQ(file.Text(12), "Hello ");  // no details: the tilde stands for nothing
  struct Case {
    std::string current;
    bool replaced;
    std::string text;
  } cases[] = {
      {"!10", true, "Dialog ten"},
      {"!012", true, "Dialog ten"},  // octal
      {"!0xA trailing", true, "Dialog ten"},
      {"!99", true, ""},
      {"!x", false, ""},
      {"plain", false, ""},
      {"10", false, ""},
      {"a~b\\~c", true, "ab~c"},
      {"!", false, ""},
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_EQ(handle->PlaceholderText(c.current, &text), c.replaced) << c.current;
    if (c.replaced) {
      EXPECT_EQ(text, c.text) << c.current;
    }
  }
}

TEST(FormattingDoubleByte, TrailBytesAreNeverDirectivesOrMarks) {
  LoadedFile file("[A]\n1=x\n", "A", "dbcs");
  // IsLeadByte compares against these two fields at each call, so the range can be set after the
  // file has been loaded.
  file.platform.leadFirst = 0x81;
  file.platform.leadLast = 0x9F;
  CSectionHandle* handle = file.library.FindSectionHandle(file.handle);
  std::vector<TextItem> items = {TextItem::Text("item")};
  // 0x81 and the "!" after it form one character, so the first "!0" is plain text and only the
  // second is a reference.
  EXPECT_EQ(handle->SubstituteItems("\x81!0 !0", 64, items.data(), items.size()), "\x81!0 item");
  EXPECT_EQ(handle->SubstituteDetails("\x81~\x82\\~", 64), "\x81~\x82\\");  // the last tilde is a lone one
  std::string text;
  // The only tilde is a trail byte, so there is nothing to replace.
  EXPECT_FALSE(handle->PlaceholderText("\x81~", &text));
  Slot slot = Slot::Number(5);
  SlotList args(&slot, 1);
  std::string out;
  ASSERT_TRUE(handle->FormatPrintf("%\x81x%d", args, &out));
  // Dropping just the lead byte would leave its trail byte as text and give "x5".
  EXPECT_EQ(out, "5");  // the double-byte letter is refused whole
}

}  // namespace
}  // namespace textor::testing
