/*
 * Checks the score card below its window: the entries it lists, the score string it builds, the
 * height of each item, the drawing steps of marks and entries, the printed page and the score
 * upload. A fake frame supplies targets, shooter and layout, and it records calls, message boxes
 * and uploaded texts, which the tests compare afterwards. Drawing and page building are compared
 * as text: helpers turn the lists of steps or page items into one string, so order, position and
 * colour are all checked at once. Entry indices start at 0 and target numbers at 1, and both
 * appear side by side throughout.
 */
#include "sessions/score_card.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fake_session_frame.h"
#include "common/json/json.h"
#include "sessions/layout_sessions.h"
#include "sessions/score_card_draw.h"
#include "sessions/score_card_page.h"
#include "sessions/score_upload.h"

namespace {

using vk::testing::FakeSessionFrame;
using vk::testing::U8;
using Strings = std::vector<std::string>;

// A frame with n single targets and a card listing all of them.
struct CardFixture {
  explicit CardFixture(int n) : card(&frame) {
    // The targets must be in the frame before ShowLayout, which makes one entry per target; the
    // null filter leaves none of them out.
    frame.SetSingleTargets(n);
    card.ShowLayout(nullptr);
  }
  // Takes the target's number from 1 and turns it into the entry index from 0. Marks go in one at
  // a time, as during shooting, so an empty string leaves the entry without marks.
  void Marks(int target, const wchar_t* marks) {
    for (const wchar_t* m = marks; *m != 0; ++m) {
      card.AppendMark(target - 1, *m);
    }
  }
  // Declared before the card so that it is built first and destroyed last; the card is given its
  // address.
  FakeSessionFrame frame;
  CScoreCard card;
};

// Each case fills a fresh card and compares the whole string, trailing blanks included. Blanks are
// written lazily: one becomes due when a group is full and appears only when another target
// follows.
TEST(ScoreCard, ScoreStrings) {
  struct Case {
    const char* what;
    int targets;
    std::vector<const wchar_t*> marks;  // per target, in layout order
    // Counted targets per group. With 0 a blank falls due after each counted target, so three
    // targets with one mark each give "/ x /".
    int groupSize;
    // With 2 the round decides which targets count and how many places each fills; with 0 the
    // empty round leaves no target out.
    int cardMode;
    // Target numbers from 1, in which a repeat means one more place. {1, 1, 2, 1} gives target 1
    // three places: its single mark and two "_" as padding. The output keeps the layout's order,
    // so {3, 2} still writes target 2 first.
    std::vector<int> round;
    const char* expected;
  };
  const Case cases[] = {
      {"groups of five", 10, {L"/", L"x", L"1", L"2", L"/", L"/", L"x", L"/", L"/", L"/"}, 5, 0, {}, "/x12/ /x///"},
      {"a blank between every two",
       10,
       {L"/", L"x", L"1", L"2", L"/", L"/", L"x", L"/", L"/", L"/"},
       0,
       0,
       {},
       "/ x 1 2 / / x / / /"},
      {"targets without marks do not count", 4, {L"/", L"", L"x", L"//"}, 0, 0, {}, "/ x //"},
      {"a group ends only with counted targets", 7, {L"/", L"/", L"", L"/", L"/", L"/", L"x"}, 5, 0, {}, "///// x"},
      // A target that does not count still takes the pending blank.
      {"round: a target three times with one mark", 3, {L"/", L"x", L"/"}, 0, 2, {1, 1, 2, 1}, "/__ x "},
      {"round: targets outside it do not count", 3, {L"/", L"x", L"/"}, 5, 2, {3, 2}, "x/"},
      {"round: a target without marks is all padding", 2, {L"", L"x"}, 0, 2, {1, 2}, "_ x"},
      {"no targets", 0, {}, 5, 0, {}, ""},
  };
  for (const Case& c : cases) {
    CardFixture f(c.targets);
    for (size_t t = 0; t < c.marks.size(); ++t) {
      f.Marks(static_cast<int>(t) + 1, c.marks[t]);
    }
    CTargetRound round;
    for (int t : c.round) {
      round.PushBackInt(t);
    }
    // The round goes in by address in both card modes; in mode 0 it is simply empty.
    EXPECT_EQ(U8(f.card.BuildScoreString(c.groupSize, c.cardMode, &round)), c.expected) << c.what;
  }
}

// Follows one entry as its marks grow, then measures entries built by hand. A mark reports whether
// the list must ask for the item's height again or only repaint it.
TEST(ScoreCard, ItemHeights) {
  CardFixture f(2);
  f.card.SetLegend(false);
  struct Step {
    wchar_t mark;
    CScoreCard::MarkChange change;
    int height;
  };
  // A row is 20 high and holds five marks. Marks 1 and 6 each begin a row and ask for a new
  // measurement, although the first leaves the height at 20; marks 2 to 5 and 7 land in a row
  // already measured.
  const Step steps[] = {
      {L'/', CScoreCard::MarkChange::kRemeasure, 20},   {L'x', CScoreCard::MarkChange::kRepaintItem, 20},
      {L'1', CScoreCard::MarkChange::kRepaintItem, 20}, {L'2', CScoreCard::MarkChange::kRepaintItem, 20},
      {L'/', CScoreCard::MarkChange::kRepaintItem, 20}, {L'/', CScoreCard::MarkChange::kRemeasure, 40},
      {L'/', CScoreCard::MarkChange::kRepaintItem, 40},
  };
  EXPECT_EQ(f.card.MeasureItem(1), 20);
  for (const Step& s : steps) {
    // The mark has to be appended before the height is read, because the expected height is the
    // one with this mark included.
    EXPECT_EQ(f.card.AppendMark(1, s.mark), s.change);
    EXPECT_EQ(f.card.MeasureItem(1), s.height) << f.card.GetEntry(1)->marks.GetLength() << " marks";
  }
  // The card has entries 0 and 1, so 2 is the first index past the end. The other bad index, -1,
  // is what FindEntry returns when it finds nothing, so a failed lookup can be passed straight on.
  EXPECT_EQ(f.card.AppendMark(2, L'/'), CScoreCard::MarkChange::kIgnored);
  EXPECT_EQ(f.card.AppendMark(-1, L'/'), CScoreCard::MarkChange::kIgnored);

  // The legend adds 82 to the first item only.
  EXPECT_EQ(f.card.MeasureItem(0), 20);
  f.card.SetLegend(true);
  // 82 for the legend and 20 for the one row, which is kept even though the entry has no marks.
  // The second item stays at 40 with its seven marks.
  EXPECT_EQ(f.card.MeasureItem(0), 102);
  EXPECT_EQ(f.card.MeasureItem(1), 40);

  // A single target: its entry and a blank item of 2 pixels, which takes no marks.
  f.card.ShowTarget(2);
  // Stops the test here if the count is wrong, since the checks below read the second item.
  ASSERT_EQ(f.card.GetCount(), 2);
  EXPECT_EQ(f.card.GetEntry(1), nullptr);
  EXPECT_EQ(f.card.MeasureItem(1), 2);
  EXPECT_EQ(f.card.AppendMark(1, L'/'), CScoreCard::MarkChange::kIgnored);

  // Headers and ring scores.
  struct Entry {
    int flags;
    int marks;
    int height;
  };
  // Heights add up from parts: 32 for a header, 20 for a sub-header, then the rows. Plain rows are
  // 20 high with five marks, ring rows 26 high with ten, and ring entries add a margin of 8 unless
  // the flag drops it. So 11 ring marks need two rows, 52 + 8 = 60, and 21 without margin need
  // three, 78. An entry without marks still gets one row.
  const Entry entries[] = {
      {kEntryHeader, 0, 32 + 20},
      {kEntryHeader | kEntrySubHeader, 5, 32 + 20 + 20},
      {kEntryRingScores, 0, 26 + 8},
      {kEntryRingScores, 10, 26 + 8},
      {kEntryRingScores, 11, 52 + 8},
      {kEntryRingScores | kEntryNoTopMargin, 21, 78},
      {kEntryRingScores | kEntryNoTopMargin, 20, 52},
      {kEntryPlain, 10, 40},
      {kEntryPlain, 11, 60},
      {kEntryRingScores | kEntryHeader, 3, 32 + 26 + 8},
  };
  for (const Entry& e : entries) {
    CScoreCard card(&f.frame);
    card.SetLegend(false);
    // Takes index 0, so that the entry under test is item 1, as MeasureItem is asked below, and
    // not the first item, which is the one that can carry the legend.
    card.AddBlank();
    auto entry = std::make_unique<ScoreCardEntry>();
    entry->flags = e.flags;
    entry->marks = CString(L'7', e.marks);
    // The card takes ownership here and the local pointer is empty afterwards, which is why the
    // message below prints the values from the table.
    card.AddEntry(std::move(entry));
    EXPECT_EQ(card.MeasureItem(1), e.height) << e.flags << " " << e.marks;
  }
}

TEST(ScoreCard, ListingsAndLookups) {
  CardFixture f(5);
  EXPECT_EQ(f.card.GetCount(), 5);
  EXPECT_EQ(U8(f.card.GetEntry(2)->name), "T3");
  // Record 4 of the layout is entry 3: records count from 1, entries from 0.
  EXPECT_EQ(f.card.FindEntry(f.frame.LayoutTargetRecord(4)), 3);
  EXPECT_EQ(f.card.FindEntry(nullptr), -1);
  CTargetRound filter;
  // Put in as 4, 2 but listed as T2, T4: the filter selects targets and the layout decides their
  // order.
  filter.PushBackInt(4);
  filter.PushBackInt(2);
  f.card.ShowLayout(&filter);
  ASSERT_EQ(f.card.GetCount(), 2);
  EXPECT_EQ(U8(f.card.GetEntry(0)->name), "T2");
  EXPECT_EQ(U8(f.card.GetEntry(1)->name), "T4");

  // With true a new entry is added behind the two targets, at index 2. The pointer given as data
  // is kept as it is and can be compared later; such an entry has no key.
  f.card.AddRingScores(L"97.", true, kEntryNoTopMargin, &filter);
  ScoreCardEntry* ring = f.card.GetEntry(2);
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->flags, kEntryRingScores | kEntryNoTopMargin);  // the given flags and 0x10
  EXPECT_EQ(ring->data, &filter);
  EXPECT_EQ(ring->key, nullptr);
  // With false the marks replace those of the last entry instead of adding one: "97." becomes "9"
  // and the count stays at 3. The pointer taken above is read again, so the entry has to be
  // changed in place.
  f.card.AddRingScores(L"9", false, 0, nullptr);
  EXPECT_EQ(U8(ring->marks), "9");
  EXPECT_EQ(f.card.GetCount(), 3);

  // Reset(0) keeps the three entries and leaves the legend on; Reset(1) empties the card and
  // leaves the legend off.
  f.card.Reset(0);
  EXPECT_TRUE(f.card.GetLegend());
  EXPECT_EQ(f.card.GetCount(), 3);
  f.card.Reset(1);
  EXPECT_FALSE(f.card.GetLegend());
  EXPECT_EQ(f.card.GetCount(), 0);
}

// Writes each step as name(x,y,w,h) and the colour in hex, with a blank after it, so a test can
// compare a whole drawing or search it for a part. For a line, w and h are the way to its end
// point: line(13,33,10,-10) rises to (23,23).
std::string StepsText(const std::vector<DrawStep>& steps) {
  std::ostringstream out;
  for (const DrawStep& s : steps) {
    // Stays in the text if an operation has no case below, so the comparison fails visibly instead
    // of dropping the step.
    const char* op = "?";
    switch (s.op) {
      case DrawOp::kFillRect:
        op = "fill";
        break;
      case DrawOp::kFrameRect:
        op = "frame";
        break;
      case DrawOp::kLine:
        op = "line";
        break;
      case DrawOp::kFillEllipse:
        op = "disc";
        break;
      case DrawOp::kFrameEllipse:
        op = "ring";
        break;
      case DrawOp::kText:
        op = "text";
        break;
      // Both polygon kinds get one name and their points are not written, so this text cannot tell
      // two polygons in the same box apart.
      case DrawOp::kFramePolygon:
      case DrawOp::kFillPolygon:
        op = "polygon";
        break;
    }
    // The stream is set back to decimal right after the colour; otherwise the widths and the
    // coordinates of later steps would come out in hex.
    out << op << "(" << s.x << "," << s.y << "," << s.w << "," << s.h << ")" << std::hex << s.argb << std::dec;
    // Only lines and frames show their pen width. A ring's width is left out, so the disc tests do
    // not check it.
    if (s.op == DrawOp::kLine || s.op == DrawOp::kFrameRect) {
      out << "/" << s.width;
    }
    if (s.op == DrawOp::kText) {
      out << "'" << U8(s.text) << "'f" << s.font << "a" << s.align;
    }
    out << " ";
  }
  return out.str();
}

// The mark's box is 16 by 16 at (10,20). The white ground comes first, then the mark from 3 pixels
// inside, and the frame last, so that nothing covers it.
TEST(ScoreCard, MarkGeometry) {
  struct Case {
    wchar_t mark;
    const char* steps;
  };
  // A full mark is 11 wide, while the halves of '1' and '2' are 5 each, at 13 and 18. '1' has
  // green on the left and red on the right, '2' the reverse. '0' is drawn exactly like 'x', and
  // '_' is the empty box.
  const Case cases[] = {
      {L'/', "fill(10,20,16,16)ffffffff fill(13,23,11,11)ff00c018 frame(10,20,16,16)ff000080/1 "},
      {L'x',
       "fill(10,20,16,16)ffffffff line(13,23,10,10)ffc00000/2 line(13,33,10,-10)ffc00000/2 "
       "frame(10,20,16,16)ff000080/1 "},
      {L'0',
       "fill(10,20,16,16)ffffffff line(13,23,10,10)ffc00000/2 line(13,33,10,-10)ffc00000/2 "
       "frame(10,20,16,16)ff000080/1 "},
      {L'1',
       "fill(10,20,16,16)ffffffff fill(13,23,5,11)ff00c018 fill(18,23,5,11)ffc00000 frame(10,20,16,16)ff000080/1 "},
      {L'2',
       "fill(10,20,16,16)ffffffff fill(13,23,5,11)ffc00000 fill(18,23,5,11)ff00c018 frame(10,20,16,16)ff000080/1 "},
      {L'_', "fill(10,20,16,16)ffffffff frame(10,20,16,16)ff000080/1 "},
  };
  for (const Case& c : cases) {
    std::vector<DrawStep> steps;
    AddMarkSteps(steps, c.mark, 10, 20, 16, 16);
    EXPECT_EQ(StepsText(steps), c.steps) << static_cast<char>(c.mark);
  }
}

// The painter's marks have neither white ground nor frame, and they follow the cell size passed as
// the last argument.
TEST(ScoreCard, PainterMarkGeometry) {
  struct Case {
    wchar_t mark;
    const char* steps;
  };
  // In a cell of 20 the mark keeps 3 pixels from the edge: the cross runs from 3 to 17 with a pen
  // of 1, and the full mark is 15 wide. '0' draws nothing here, although the list draws it as a
  // cross.
  const Case cases[] = {
      {L'x', "line(3,3,14,14)ffc00000/1 line(3,17,14,-14)ffc00000/1 "},
      {L'/', "fill(3,3,15,15)ff00c018 "},
      {L'1', "fill(3,3,7,15)ff00c018 fill(10,3,7,15)ffc00000 "},
      {L'2', "fill(3,3,7,15)ffc00000 fill(10,3,7,15)ff00c018 "},
      {L'0', ""},
  };
  for (const Case& c : cases) {
    std::vector<DrawStep> steps;
    AddPainterMarkSteps(steps, c.mark, 0, 0, 20);
    EXPECT_EQ(StepsText(steps), c.steps) << static_cast<char>(c.mark);
  }
}

// A context for an item 260 wide at the given index and height range. It does not set the legend
// or the current station; a test that wants either switches it on itself.
CardItemContext Item(int index, float top, float bottom) {
  CardItemContext c;
  c.index = index;
  c.left = 0;
  c.top = top;
  c.width = 260;
  c.bottom = bottom;
  c.listClientWidth = 260;
  c.legendTitle = L"Marks";
  for (int k = 0; k < 4; ++k) {
    // The texts are "m751" to "m754", so a test can see which text stands beside which legend
    // mark.
    c.legendTexts[k].Format(L"m%d", 751 + k);
  }
  return c;
}

// Each ring mark makes three steps: disc, ring and text. Here 7 and 6 get a black disc with white
// text and 5 a white disc with black text, while the point becomes a red 0 on white.
TEST(ScoreCard, RingDiscs) {
  ScoreCardEntry entry;
  entry.flags = kEntryPlain | kEntryRingScores | kEntryNoTopMargin;
  entry.marks = L"7.56";
  std::vector<DrawStep> steps;
  AddEntrySteps(steps, &entry, Item(1, 100, 126));
  // Cells 26 wide: discs of 22 at 2 + 26 k, 4 below the top.
  EXPECT_EQ(StepsText(steps),
            "fill(0,100,260,26)ffc0c0c0 "
            "disc(2,104,22,22)ff000000 ring(2,104,22,22)ff000000 text(0,104,26,22)ffffffff'7'f1a1 "
            "disc(28,104,22,22)ffffffff ring(28,104,22,22)ff000000 text(26,104,26,22)ffff0000'0'f1a1 "
            "disc(54,104,22,22)ffffffff ring(54,104,22,22)ff000000 text(52,104,26,22)ff000000'5'f1a1 "
            "disc(80,104,22,22)ff000000 ring(80,104,22,22)ff000000 text(78,104,26,22)ffffffff'6'f1a1 ");
  // The eleventh disc starts the second row, 26 lower; the top margin moves them 8 down.
  entry.flags = kEntryPlain | kEntryRingScores;
  entry.marks = L"00000000009";
  // AddEntrySteps appends to the vector, so the steps of the first drawing have to go before the
  // next one.
  steps.clear();
  AddEntrySteps(steps, &entry, Item(1, 0, 60));
  // The last mark's disc, ring and text are the final three steps, so the third from the end is
  // its disc. The eleventh mark is back in the first column, at x = 2.
  const DrawStep& last = steps[steps.size() - 3];
  EXPECT_EQ(last.op, DrawOp::kFillEllipse);
  EXPECT_EQ(last.x, 2);
  EXPECT_EQ(last.y, 8 + 4 + 26);
  EXPECT_EQ(last.argb, kCardBlack);
}

TEST(ScoreCard, EntryDrawing) {
  // A blank item draws nothing.
  std::vector<DrawStep> steps;
  AddEntrySteps(steps, nullptr, Item(1, 0, 2));
  EXPECT_TRUE(steps.empty());

  // The first entry with the legend: the title, the four marks with their texts, the line;
  // then the name and the marks, seven of them in two rows.
  ScoreCardEntry entry;
  entry.name = L"Stand 1";
  entry.marks = L"/x12/x/";
  // 82 for the legend and 40 for two rows: seven marks fill one row of five and start another.
  CardItemContext first = Item(0, 0, 82 + 40);
  first.legend = true;
  AddEntrySteps(steps, &entry, first);
  const std::string text = StepsText(steps);
  // rfind with position 0 matches only at the very start, so this checks that ground and title are
  // drawn first.
  EXPECT_EQ(text.rfind("fill(0,0,260,122)ffc0c0c0 text(0,0,260,18)ff000000'Marks'f0a0 ", 0), 0u) << text;
  // Legend rows are 20 apart: the first mark is at y = 0, the second text, m752, at 20 and the
  // fourth mark at 60, which is the '2' with red on the left.
  EXPECT_NE(text.find("fill(70,0,16,16)ffffffff fill(73,3,11,11)ff00c018"), std::string::npos);
  EXPECT_NE(text.find("text(91,20,169,16)ff000000'm752'f1a0"), std::string::npos);
  EXPECT_NE(text.find("fill(70,60,16,16)ffffffff fill(73,63,5,11)ffc00000 fill(78,63,5,11)ff00c018"),
            std::string::npos);
  EXPECT_NE(text.find("line(0,80,260,0)ffe0e0e0/2"), std::string::npos);
  EXPECT_NE(text.find("text(0,82,150,20)ff000000'Stand 1'f1a0"), std::string::npos);
  // Marks begin at x = 150, 2 below the legend's 82, and are 18 apart. The fifth is at 150 + 4 *
  // 18 = 222, the sixth back at 150 and 20 lower.
  EXPECT_NE(text.find("fill(150,84,16,16)ffffffff fill(153,87,11,11)ff00c018"), std::string::npos);
  EXPECT_NE(text.find("fill(222,84,16,16)ffffffff"), std::string::npos);   // the fifth mark
  EXPECT_NE(text.find("fill(150,104,16,16)ffffffff"), std::string::npos);  // the sixth starts a row
  // The closing line lies on the item's last pixel row, 122 - 1 = 121, and has to be the last
  // step.
  const std::string bottomLine = "line(0,121,260,0)ff606060/1 ";
  EXPECT_EQ(text.substr(text.size() - bottomLine.size()), bottomLine);

  // A highlighted header with its number, a sub-header and the current station's band.
  ScoreCardEntry head;
  head.flags = kEntryPlain | kEntryHeader | kEntrySubHeader | kEntryNumber;
  head.highlighted = true;
  head.header = L"Ann";
  head.subHeader = L"Plan A";
  head.number = 17;
  // 72 high: 32 for the header, 20 for the sub-header and 20 for the row. The band of the current
  // station therefore begins at 200 + 52 = 252.
  CardItemContext item = Item(3, 200, 272);
  item.currentStation = true;
  steps.clear();
  AddEntrySteps(steps, &head, item);
  const std::string expected =
      "fill(0,200,260,72)ffc0c0c0 fill(0,200,260,31)ffa5010d text(0,200,220,31)ffffffff'Ann'f2a0 "
      "text(220,200,40,31)ffffffff'17'f2a0 text(0,232,260,19)ff000000'Plan A'f3a0 fill(0,252,260,20)ffe0e0e0 ";
  // Compares only the beginning, up to the band; what is drawn after it is not checked here.
  EXPECT_EQ(StepsText(steps).substr(0, expected.size()), expected);
}

// The texts of section "Scorecard" as a test gives them.
class PageTexts : public ScoreCardPageTexts {
 public:
  // Only text 22, the heading, can have content. An empty answer makes the page use its own words,
  // which one test below relies on.
  CString SectionText(int n) override { return n == 22 ? heading : CString(); }
  // Puts the number of the requested format into the text, so the expected pages show which one
  // was asked for.
  CString Today(int formatMessage) override {
    CString text;
    text.Format(L"today/%d", formatMessage);
    return text;
  }
  CString InstallFilePath(const wchar_t* name) override { return CString(L"C:\\Velkora\\") + name; }
  CString heading = L"Score card";
};

// Writes one page item per line with its kind as a number. Value and size follow only for fonts,
// texts and colours, so those of other kinds are not compared.
std::string Items(const PageItemList& page) {
  std::ostringstream out;
  for (const PageItem& item : page.Items()) {
    out << item.kind << ":" << U8(item.text) << "@" << item.x << "," << item.y << "," << item.w << "," << item.h;
    if (item.kind == kPageFont || item.kind == kPageText || item.kind == kPageColour) {
      out << "/" << item.value << "," << item.size;
    }
    out << "\n";
  }
  return out.str();
}

// The beginning shared by the coloured pages below: logo, font, date. The page without colour
// differs in the logo's file name and is therefore written out in full.
const char kPageTop[] =
    "17:C:\\Velkora\\Images\\VK400Colour.png@800,25,150,76\n"
    "0:@0,0,0,0/1,120\n"
    "12:today/20@50,30,300,25/0,-1\n";
const char kPageNotice[] =
    "0:@0,0,0,0/1,90\n"
    "12:Scored with Velkora, the dry-fire shooting trainer@50,980,900,16/6,-1\n";

// With no shooter, subtitle or title the heading moves up to 155, and its line follows 34 lower at
// 189. Build returns 0, and the last argument chooses the coloured logo.
TEST(ScoreCardPage, AnEmptyCard) {
  PageTexts texts;
  ScoreCardPage page(texts);
  EXPECT_EQ(page.Build(CString(), CString(), true), 0);
  EXPECT_EQ(Items(page), std::string(kPageTop) +
                             "0:@0,0,0,0/2,180\n"
                             "12:Score card@50,155,900,30/0,-1\n"
                             "15:@50,189,900,0\n"
                             "0:@0,0,0,0/1,110\n" +
                             kPageNotice);
}

// The three optional texts go to fixed heights, 65, 95 and 135. A title pushes the heading down by
// 45, from 155 to 200, and its line moves along to 234.
TEST(ScoreCardPage, ShooterSubtitleTitleAndDefaultHeading) {
  PageTexts texts;
  texts.heading = L"";
  ScoreCardPage page(texts);
  page.SetTitle(L"87 / 100");
  page.Build(L"Ann", L"Sporting One", false);
  EXPECT_EQ(Items(page),
            "17:C:\\Velkora\\Images\\VK400Grey.png@800,25,150,76\n"
            "0:@0,0,0,0/1,120\n"
            "12:today/20@50,30,300,25/0,-1\n"
            "0:@0,0,0,0/2,160\n"
            "12:Ann@50,65,500,30/0,-1\n"
            "0:@0,0,0,0/1,120\n"
            "12:Sporting One@50,95,900,25/0,-1\n"
            "0:@0,0,0,0/2,180\n"
            "12:87 / 100@50,135,900,30/0,-1\n"
            "0:@0,0,0,0/2,180\n"
            "12:Scorecard@50,200,900,30/0,-1\n"
            "15:@50,234,900,0\n"
            "0:@0,0,0,0/1,110\n"
            "0:@0,0,0,0/1,90\n"
            "12:Scored with Velkora, the dry-fire shooting trainer@50,980,900,16/6,-1\n");
  // A null title is no title.
  ScoreCardPage untitled(texts);
  untitled.SetTitle(nullptr);
  untitled.Build(CString(), CString(), true);
  // The "2:" is the end of "12:", the text item. The heading at 155 shows that a null title takes
  // no room.
  EXPECT_NE(Items(untitled).find("2:Scorecard@50,155,900,30"), std::string::npos);
}

TEST(ScoreCardPage, EntriesAndTheirMarks) {
  PageTexts texts;
  ScoreCardEntry blankFirst;  // stands for the null entry's place
  ScoreCardEntry thirty;
  thirty.name = L"Stand 1";
  // More than one row: a page row takes 25 marks, so five are left for a second.
  thirty.marks = CString(L'/', 30);
  ScoreCardEntry rings;
  rings.name = L"Rifle";
  rings.flags = kEntryPlain | kEntryRingScores;
  rings.marks = L"9.";
  ScoreCardPage page(texts);
  page.AddEntry(nullptr);
  page.AddEntry(&thirty);
  page.AddEntry(&rings);
  page.Build(CString(), CString(), true);
  std::ostringstream expected;
  expected << kPageTop << "0:@0,0,0,0/2,180\n12:Score card@50,155,900,30/0,-1\n15:@50,189,900,0\n0:@0,0,0,0/1,110\n";
  // The null entry only moves the rows on by 30: the first entry's row is 205 + 30.
  expected << "12:Stand 1@50,235,240,17/0,-1\n";
  // Rebuilds the expected positions by the page's rule: a step of 23 per mark, and 28 after each
  // fifth to set groups of five apart. A full row thus takes 5 * 120 = 600.
  int x = 300;
  int row = 235;
  for (int k = 0; k < 30; ++k) {
    if (k == 25) {
      row += 24;
      x = 300;
    }
    // Each of these marks makes four items: the frame, a colour, the filled box inside it, and the
    // colour back to 0 so that later items are not green. 1622016 is 0x18C000, the list's green
    // 00c018 with its red and blue bytes exchanged.
    expected << "10:@" << x << "," << row << ",20,20\n1:@0,0,0,0/1622016,0\n16:@" << x + 2 << "," << row + 3
             << ",15,13\n1:@0,0,0,0/0,0\n";
    x += k % 5 == 4 ? 28 : 23;
  }
  // The next entry starts 30 below the last row used, not below the entry's first row: 235 + 24 +
  // 30 = 289.
  expected << "12:Rifle@50," << row + 30 << ",240,17/0,-1\n";
  // Ring marks are printed as plain characters, 23 apart. The point stays a point here, whereas
  // the list shows a red 0.
  expected << "12:9@300," << row + 30 << ",20,20/0,-1\n12:.@323," << row + 30 << ",20,20/0,-1\n";
  expected << kPageNotice;
  EXPECT_EQ(Items(page), expected.str());
}

TEST(ScoreUpload, SessionUploadFieldsInOrder) {
  FakeSessionFrame frame;
  frame.SetSingleTargets(2);
  frame.unitSerial = 40123;
  frame.layoutName = L"dtl-stand";
  frame.cycle.score = 17;
  frame.hasScoreString = true;
  frame.scoreString = L"/x12/ /";
  frame.hasGun = true;
  frame.gun.muzzleVelocity[0] = 365;
  frame.gun.muzzleVelocity[1] = 370.5;
  frame.shooter.name = L"A&B+C%=D \"Q\"";
  frame.options = 0x4;  // trench: marks grouped by five
  CSingleTargetShootingSession session;
  // The session reads everything from the frame it is attached to, so this has to come before
  // UploadScore.
  session.Attach(&frame, 0);
  session.UploadScore();
  ASSERT_EQ(frame.uploads.size(), 1u);
  // Compared as text, so the order of the keys counts too. Whole speeds are written without
  // decimals, quotes are escaped, and & + % = stay as they are, because form encoding is not part
  // of this text.
  EXPECT_EQ(frame.uploads[0],
            "{\"serial_number\":40123,\"layout\":\"dtl-stand\",\"score\":17,\"scorestring\":\"/x12/ /\","
            "\"gun\":{\"barrels\":[{\"muzzle_velocity\":365},{\"muzzle_velocity\":370.5}]},"
            "\"shooter\":{\"name\":\"A&B+C%=D \\\"Q\\\"\"}}\n");
  EXPECT_TRUE(frame.Called("GetScoreString 5"));

  // Without card, gun and shooter: the three score keys alone; marks grouped by one otherwise.
  frame.hasScoreString = false;
  frame.hasGun = false;
  frame.hasShooter = false;
  frame.options = 0;
  frame.unitSerial = 0;
  session.UploadScore();
  EXPECT_EQ(frame.uploads[1], "{\"serial_number\":0,\"layout\":\"dtl-stand\",\"score\":17}\n");
  // The frame is still asked for the string, and the key is dropped only because there is none.
  // The recorded calls add up over both uploads, but 5 and 0 keep them apart.
  EXPECT_TRUE(frame.Called("GetScoreString 0"));
}

// A null gun or shooter adds no key at all, not an empty one, so callers can pass on what they
// have without testing it.
TEST(ScoreUpload, FourScoreKeysWithoutGunAndShooter) {
  CJsonHelper json;
  CJsonNode* root = json.NewRootObject();
  ScoreUpload::AddScore(root, 7, L"Skeet", 23, L"/////");
  ScoreUpload::AddGun(root, nullptr);
  ScoreUpload::AddShooter(root, nullptr);
  EXPECT_EQ(U8(json.ToText()), "{\"serial_number\":7,\"layout\":\"Skeet\",\"score\":23,\"scorestring\":\"/////\"}\n");
}

// Answers the subscription dialog as a user would.
class FakeEditor : public SubscriptionEditor {
 public:
  bool Edit(CString& email, int& onlineScores) override {
    ++runs;
    // Noted before anything is changed, so a test sees what the dialog was opened with.
    seen = U8(email) + " " + std::to_string(onlineScores);
    if (!confirm) {
      // Changes the address and still reports a cancel, so an upload that used the text without
      // looking at the result would be noticed.
      email = L"ignored@example.org";
      return false;
    }
    email = newEmail;
    onlineScores = 3;
    return true;
  }
  bool confirm = true;
  CString newEmail = L"ann@example.org";
  int runs = 0;
  std::string seen;
};

// Walks through the upload's decisions: is there a session with a usable card, a discipline, a
// shooter with an address. The first that fails ends it with a box, except a lacking address,
// which opens the editor; cancelling that ends the upload silently.
TEST(ScoreCard, UploadOfTheCard) {
  enum Session { kNone, kSingle, kLayout };
  // The card: none, complete (its shooter the current one, another shooter, or deleted since),
  // or not complete.
  enum Card { kNoCard, kComplete, kNotComplete, kCompleteOfAnother, kCompleteOfNobody };
  struct Case {
    const char* what;
    Session session;
    Card card;
    const wchar_t* discipline;
    const wchar_t* email;  // the current shooter's
    bool confirm;
    const char* box;  // expected box text, or ""
    bool uploaded;
    int editorRuns;
  };
  const Case cases[] = {
      {"no session", kNone, kNoCard, L"dtl", L"a@b.c", true, "msg799 / msg1 / 48", false, 0},
      {"a session without a log", kSingle, kNoCard, L"dtl", L"a@b.c", true, "msg799 / msg1 / 48", false, 0},
      {"a card not yet complete", kLayout, kNotComplete, L"dtl", L"a@b.c", true, "msg799 / msg1 / 48", false, 0},
      {"no discipline", kLayout, kNoCard, L"", L"a@b.c", true, "msg798 / msg1 / 48", false, 0},
      {"a new card for a shooter with an address", kLayout, kNoCard, L"dtl", L"a@b.c", true, "", true, 0},
      {"the complete card", kLayout, kComplete, L"dtl", L"a@b.c", true, "", true, 0},
      {"no address: asked for one", kLayout, kNoCard, L"dtl", L"", true, "", true, 1},
      {"no address and the dialog cancelled", kLayout, kNoCard, L"dtl", L"", false, "", false, 1},
      // The card's shooter is asked, whatever the current shooter's address.
      {"the card of a shooter without an address", kLayout, kCompleteOfAnother, L"dtl", L"a@b.c", true, "", true, 1},
      {"the card of a shooter deleted since", kLayout, kCompleteOfNobody, L"dtl", L"a@b.c", true, "msg799 / msg1 / 48",
       false, 0},
  };
  for (const Case& c : cases) {
    // A new frame for each case, because calls and boxes pile up in it and would spill into the
    // next one.
    FakeSessionFrame frame;
    frame.SetSingleTargets(2);
    frame.disciplineCode = c.discipline;
    CUserDetails current(frame.Settings(), L"Ann");
    current.Email = c.email;
    CUserDetails other(frame.Settings(), L"Bob");
    frame.shooter.user = &current;
    // The address exists twice, in the frame's shooter and in the user's own record; the checks
    // below look at both.
    frame.shooter.email = c.email;
    frame.shooter.onlineScores = 1;
    CSingleTargetShootingSession single;
    CCompleteLayoutShootingSession layout;
    if (c.session == kSingle) {
      frame.session = &single;
    } else if (c.session == kLayout) {
      frame.session = &layout;
    }
    if (c.card != kNoCard) {
      frame.onlineCard = std::make_unique<vk::testing::FakeOnlineScorecard>(frame.calls);
      frame.onlineCard->complete = c.card != kNotComplete;
      // Null stands for a shooter who has been deleted; the current shooter must not step in for
      // him.
      frame.onlineCard->shooter = c.card == kCompleteOfAnother  ? &other
                                  : c.card == kCompleteOfNobody ? nullptr
                                                                : &current;
    }
    FakeEditor editor;
    editor.confirm = c.confirm;
    UploadScoreCard(frame, editor);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(frame.boxes, *c.box ? Strings{c.box} : Strings{});
    EXPECT_EQ(frame.Called("card.Upload"), c.uploaded);
    EXPECT_EQ(editor.runs, c.editorRuns);
    if (c.editorRuns > 0) {
      EXPECT_EQ(editor.seen, " 1");
      // A confirmed answer is passed on with the new setting 3; after a cancel no such call may be
      // found.
      EXPECT_EQ(frame.Called("SetShooterOnlineScores ann@example.org 3"), c.confirm);
      CUserDetails& asked = c.card == kCompleteOfAnother ? other : current;
      EXPECT_EQ(U8(asked.Email), c.confirm ? "ann@example.org" : "");
      EXPECT_EQ(U8(frame.shooter.email), c.card == kCompleteOfAnother ? "a@b.c" : c.confirm ? "ann@example.org" : "");
    }
    if (c.uploaded) {
      // A card is created only when the frame has none; an existing complete one is uploaded as it
      // is.
      EXPECT_EQ(frame.Called("CreateOnlineScorecard"), c.card == kNoCard);
    }
  }
}

// Two shooters, the first with a plan of two exercises, the second with three.
class FakeExercise : public ScoreCardExercise {
 public:
  FakeExercise(int type, const wchar_t* name) : type(type), name(name) {}
  int GetType() const override { return type; }
  CString GetName() const override { return name; }
  int GetTargetCount() const override { return static_cast<int>(pairs.size()); }
  void GetTarget(int i, int& target, int& repeats) const override {
    target = pairs[static_cast<size_t>(i)].first;
    repeats = pairs[static_cast<size_t>(i)].second;
  }
  int type;
  CString name;
  // Target number and repeats of each pair, filled in by the test after construction. They stay
  // empty for the exercises in the plans.
  std::vector<std::pair<int, int>> pairs;
};

class FakeTraining : public ScoreCardTraining {
 public:
  FakeTraining() {
    plans[0] = {FakeExercise(1, L"Low birds"), FakeExercise(2, L"High birds")};
    plans[1] = {FakeExercise(1, L"Pairs"), FakeExercise(2, L"Crossers"), FakeExercise(1, L"Rabbits")};
  }
  int GetShooterCount() const override { return 2; }
  CString GetShooterName(int s) const override { return s == 0 ? L"Ann" : L"Bob"; }
  CString GetPlanName(int s) const override { return s == 0 ? L"Plan A" : L"Plan B"; }
  // Number 2 is the total, which a test can change; the others are made from shooter and index, so
  // Bob's texts show 10 and 11.
  int GetNumber(int s, int which) const override { return which == 2 ? totals[s] : 10 * s + which; }
  int GetPlanLength(int s) const override { return static_cast<int>(plans[s].size()); }
  // Returns the address of the element itself. Exercises are looked up by pointer, so the plans
  // must not be resized while a card or test holds one.
  const ScoreCardExercise* GetExercise(int s, int x) const override { return &plans[s][static_cast<size_t>(x)]; }
  int GetCurrentShooter() const override { return current; }
  std::vector<FakeExercise> plans[2];
  int totals[2] = {4, 9};
  int current = 0;
};

TEST(ScoreCard, TrainingPlans) {
  CardFixture f(3);
  FakeTraining training;
  // An exercise that is not of layout targets lists the plans of both shooters, 2 + 3 = 5 entries.
  // Bob's therefore begin at index 2.
  f.card.ShowExercisePlan(training, training.plans[0][0]);
  ASSERT_EQ(f.card.GetCount(), 5);
  const ScoreCardEntry* head = f.card.GetEntry(0);
  EXPECT_EQ(U8(head->name), "msg173[Low birds|Ann|Plan A|0|1]");
  EXPECT_EQ(U8(head->header), "msg175[Low birds|Ann|Plan A|0|1]");
  EXPECT_EQ(U8(head->subHeader), "msg176[Low birds|Ann|Plan A|0|1]");
  EXPECT_EQ(head->flags, 15);
  EXPECT_TRUE(head->highlighted);
  EXPECT_EQ(head->number, 4);
  EXPECT_EQ(head->key, f.frame.LayoutTargetRecord(1));
  // The second exercise has type 2 and takes message 174, where type 1 takes 173. It is not the
  // first of its shooter, so its flags are 1 instead of 15.
  EXPECT_EQ(U8(f.card.GetEntry(1)->name), "msg174[High birds|Ann|Plan A|0|1]");
  EXPECT_EQ(f.card.GetEntry(1)->flags, 1);
  EXPECT_EQ(f.card.GetEntry(2)->flags, 15);
  EXPECT_FALSE(f.card.GetEntry(2)->highlighted);
  EXPECT_EQ(U8(f.card.GetEntry(2)->name), "msg173[Pairs|Bob|Plan B|10|11]");

  // The turn passes to Bob, whose total has grown.
  training.current = 1;
  training.totals[1] = 12;
  const CScoreCard::HighlightChange change = f.card.UpdateTrainingHighlight(training);
  // Both first entries have to be repainted: Ann's loses the highlight and Bob's gains it together
  // with his new total.
  EXPECT_EQ(change.changed, (std::vector<int>{0, 2}));
  EXPECT_EQ(change.topIndex, 0);
  EXPECT_FALSE(f.card.GetEntry(0)->highlighted);
  EXPECT_TRUE(f.card.GetEntry(2)->highlighted);
  EXPECT_EQ(f.card.GetEntry(2)->number, 12);
  // Nothing has changed since the last call, so nothing is reported and the list need not repaint.
  EXPECT_TRUE(f.card.UpdateTrainingHighlight(training).changed.empty());

  EXPECT_EQ(U8(f.card.GetExerciseEntryText(training, &training.plans[1][2])), "msg173[Rabbits|Bob|Plan B|10|11]");
  // Bob is the current shooter, and an exercise from Ann's plan gives an empty text.
  EXPECT_EQ(U8(f.card.GetExerciseEntryText(training, &training.plans[0][0])), "");

  // An exercise of layout targets: one entry per pair.
  FakeExercise targets(0, L"Stand work");
  targets.pairs = {{2, 5}, {3, 1}};
  f.card.ShowExercisePlan(training, targets);
  ASSERT_EQ(f.card.GetCount(), 2);
  EXPECT_EQ(U8(f.card.GetEntry(0)->name), "msg172[T2|5]");
  EXPECT_EQ(f.card.GetEntry(1)->key, f.frame.LayoutTargetRecord(3));
}

}  // namespace
