/*
 * Tests how layout text becomes the stands, traps, targets, rounds and settings of a
 * CWorldDefinition. Many tests hand a few lines to the fixture, which puts a version line in front
 * and loads them from memory, then read the layout back and compare the message boxes raised.
 * Others load from an in-memory file system, load one layout several times, or feed in oversized,
 * damaged and shipped layouts. The outcome depends on the path set before loading, whose name can
 * choose a discipline, and on the flags, which govern error reports, custom settings and the tilt.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data/layout_text.h"
#include "data/world_definition.h"
#include "fake_layout_engine.h"
#include "fake_platform.h"
#include "layout_test_support.h"
#include "textor/textor_library.h"

namespace vk::testing {
namespace {

const wchar_t kLayouts[] = L"C:\\Program Files\\Velkora\\Layouts4\\";

// Sets the profile store, the message texts and the path before a load, because loading consults
// them. The name "sporting" selects no discipline, so the flags start at 0; a test of a discipline
// sets another path before it loads.
struct ReaderFixture : LayoutFixture {
  MemoryProfileFileStore store;
  FakeLayoutTexts texts;
  ReaderFixture() : LayoutFixture({L"WdfErrors"}) {
    layout->SetProfileFiles(store);
    layout->SetLayoutTexts(texts);
    layout->SetPathAndNames(CString(kLayouts) + L"sporting.wdf");
  }
  CWorldDefinition& L() { return *layout; }
  // The layout's text with "#VERSION 3" before it.
  int Text(const std::wstring& body, int flags = 0) {
    return layout->Load((L"#VERSION 3\r\n" + body).c_str(), flags | CWorldDefinition::kLoadText);
  }
  // The message boxes' texts, in order.
  std::vector<std::wstring> Boxes() const {
    std::vector<std::wstring> out;
    out.reserve(app.platform.boxes.size());
    for (const auto& box : app.platform.boxes) out.push_back(box.text.ToStdWString());
    return out;
  }
  // Compares just the beginnings, so the tail of a message is free to change, but the number of
  // boxes has to match. A wrong count ends this helper before the loop could index past startings.
  // It does not end the calling test.
  void ExpectErrors(const std::vector<std::wstring>& startings) {
    const std::vector<std::wstring> boxes = Boxes();
    ASSERT_EQ(boxes.size(), startings.size());
    for (size_t i = 0; i < boxes.size(); ++i)
      EXPECT_EQ(boxes[i].rfind(startings[i], 0), 0u) << CString(boxes[i].c_str()).ToUtf8();
  }
};

// Read in binary, so the line ends and other bytes reach the reader unchanged. A file that cannot
// be opened gives an empty string and not an error, so a caller has to check for that.
std::string ShippedLayout(const std::string& name) {
  std::ifstream in(std::string(VK_TEST_SOURCE_DIR) + "/../../content/Layouts4/" + name + ".wdf", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const char* const kShippedLayouts[] = {"default",
                                       "trap-starter",
                                       "testplate",
                                       "trap-american-single",
                                       "trap-american-double",
                                       "trap-american-fixed",
                                       "trap-olympic-single",
                                       "trap-universal",
                                       "trap-random-doubles",
                                       "sporting-anchors",
                                       "woodland-game",
                                       "plinking-static",
                                       "sporting-messages",
                                       "demonstration",
                                       "training-ata",
                                       "training-dtl",
                                       "training-abt"};

// ---- fields and colours ---------------------------------------------------------------------

TEST(LayoutReader, FieldsOfALine) {
  // Mode 1 splits off the word after "#", mode 2 a leading word without "#", and mode 0 leaves
  // "Trap 3" as one field. A quoted field keeps its opening quote, protects commas and colons, and
  // loses whatever follows the closing quote up to the comma. In modes 1 and 2 a later colon
  // outside quotes ends the line. An empty field in the middle counts; one at the end does not.
  struct Case {
    const wchar_t* line;
    int mode;
    std::vector<std::wstring> fields;
  };
  const Case cases[] = {
      {L"#TARGET a,b , c", 1, {L"#TARGET", L"a", L"b ", L"c"}},
      {L"#STAND \"North, stand: 1\", 1, 2", 1, {L"#STAND", L"\"North, stand: 1", L"1", L"2"}},
      {L"#TARGET \"quoted\"dropped, next", 1, {L"#TARGET", L"\"quoted", L"next"}},
      {L"#ROUND 1,,3", 1, {L"#ROUND", L"1", L"", L"3"}},
      {L"#ROUND 1,2,", 1, {L"#ROUND", L"1", L"2"}},
      {L"#ROUND 1,2, \t", 1, {L"#ROUND", L"1", L"2"}},
      {L"#INFO: keyword colon", 1, {L"#INFO:", L"keyword colon"}},
      {L"#CLAY 1, x: engine, text", 1, {L"#CLAY", L"1", L"x"}},
      {L"stand \"A\", 1, 2, 3, 4: Stand 1, 2, 3", 2, {L"stand", L"\"A", L"1", L"2", L"3", L"4"}},
      {L"Trap 3, \"Name\", 1", 0, {L"Trap 3", L"\"Name", L"1"}},
      {L"plain a, b", 1, {L"plain a", L"b"}},
      {L"#X\t  a", 1, {L"#X", L"a"}},
      {L"", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<CString> fields = SplitLayoutFields(c.line, c.mode);
    ASSERT_EQ(fields.size(), c.fields.size());
    for (size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i].ToStdWString(), c.fields[i]);
  }
}

TEST(LayoutReader, HexColours) {
  // The text is in the order red, green, blue, while the number has red in its lowest byte, so
  // FF0000 gives 0xFF and 0000Fa gives 0xFA0000.
  EXPECT_EQ(ParseHexColour(L"FF0000"), 0xFF);
  EXPECT_EQ(ParseHexColour(L"00ff00"), 0xFF00);
  EXPECT_EQ(ParseHexColour(L"0000Fa"), 0xFA0000);
  // The pair "1x" gives 0x10 for red, and the lone "2" is the high digit of green, 0x20, which is
  // then shifted up by one byte.
  EXPECT_EQ(ParseHexColour(L"1x2"), 0x10 + 0x20 * 256);  // other characters count 0; short text
  EXPECT_EQ(ParseHexColour(L""), 0);
  EXPECT_EQ(ParseHexColour(nullptr), 0);
}

// ---- line classes and keywords --------------------------------------------------------------

TEST(LayoutReader, Versions) {
  struct Case {
    const wchar_t* text;
    int result;
    bool error;  // with flag 4
  };
  // Versions from 3 upwards return 0; an older version or none returns 1, quietly. The line need
  // not come first, but a comment mark hides it. "#version3", with no blank before its number, is
  // the one case here that raises a message.
  const Case cases[] = {
      {L"#VERSION 3", 0, false},
      {L"#version 4 ", 0, false},
      {L"#VERSIONx 3", 0, false},
      {L"#Version 2", 1, false},
      {L"#version3", 1, true},
      {L"'#VERSION 3", 1, false},
      {L"sa=1\r\n#VERSION\t5", 0, false},
      {L"", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ReaderFixture f;
    EXPECT_EQ(f.L().Load(c.text, CWorldDefinition::kLoadText | CWorldDefinition::kLoadReportErrors), c.result);
    EXPECT_EQ(f.Boxes().size(), c.error ? 1u : 0u);
  }
}

TEST(LayoutReader, AnOldLayoutIsNotCompleted) {
  ReaderFixture f;
  // A result of 1 is not a failure to read: the target and the anchor are there. What is left out
  // is the completion of the layout, so a caller cannot count on round 0 existing.
  EXPECT_EQ(f.L().Load(L"#TARGET a, 1, 1\r\n#ANCHOR a, A, 1, 2, 0.5", CWorldDefinition::kLoadText), 1);
  EXPECT_EQ(f.L().GetTargetCount(), 1);
  EXPECT_EQ(f.L().GetAnchorPointCount(), 1);
  EXPECT_EQ(f.L().GetRoundCount(), 0);  // completion makes round 0
  EXPECT_EQ(f.L().GetTrapStandDistance(), 0);
}

TEST(LayoutReader, SettingLines) {
  ReaderFixture f;
  // The later SA=99 does not disturb sa, "uh" takes the number in front of its unit, and an empty
  // value counts as 0. The unknown key is passed over, and the "=" inside "#T=ARGET" keeps that
  // line from making a target.
  ASSERT_EQ(f.Text(L"sa=12.5\r\nSA=99\r\nta=30\r\nuh=3.25 m\r\nzz=7\r\ntd=\r\n#T=ARGET x, 1"), 0);
  EXPECT_EQ(f.L().GetDisciplineValue(layout::kStandAngle), 12.5);
  EXPECT_EQ(f.L().GetDisciplineValue(layout::kAngleRange), 30.0);
  EXPECT_EQ(f.L().GetDisciplineValue(layout::kHighestHeight), 3.25);
  EXPECT_EQ(f.L().GetDisciplineValue(layout::kDistance), 0.0);
  EXPECT_EQ(f.L().GetTargetCount(), 0);
}

TEST(LayoutReader, StandLines) {
  ReaderFixture f;
  // The colon inside the quotes belongs to the name, while the one after 90 ends the line, so the
  // nines are never read. The blanks around "Second" are trimmed. The last line has one number too
  // few and makes no stand at all.
  ASSERT_EQ(f.Text(L"Stand \"North, stand: 1\", 1.5, 2, 0.5, 90: Stand 9, 9, 9, 9, 9\r\n"
                   L"#STAND   Second   , -1, -2, 0, 180\r\n"
                   L"#stand short, 1, 2, 3\r\n"),
            0);
  ASSERT_EQ(f.L().GetStandCount(), 2);
  const LayoutStand* first = f.L().GetStand(1);
  EXPECT_STREQ(first->name, L"North, stand: 1");
  EXPECT_EQ(first->x, 1.5);
  EXPECT_EQ(first->z, 0.5);
  EXPECT_EQ(first->direction, 90.0);
  EXPECT_EQ(first->factor, 1.0);
  EXPECT_STREQ(f.L().GetStand(2)->name, L"Second");
  EXPECT_EQ(f.L().GetStand(2)->direction, 180.0);
  EXPECT_EQ(f.L().GetLastLineKind(), 5);  // the short line is not kept as the last kind
}

TEST(LayoutReader, ShortLinesAreReportedOnlyWhenAsked) {
  const std::wstring text = L"#SIMANGLE\r\n#LIMITS 1,2,3\r\n#TARGET\r\n#GAME 1,2,3\r\n#TRAPIMAGE a\r\n";
  for (int flags : {0, static_cast<int>(CWorldDefinition::kLoadReportErrors)}) {
    SCOPED_TRACE(flags);
    ReaderFixture f;
    // A short line costs only itself: the load still returns 0, with or without the reports.
    ASSERT_EQ(f.Text(text, flags), 0);
    if (flags == 0) {
      EXPECT_TRUE(f.Boxes().empty());
    } else {
      // Lines from 2: the version line comes first. "#TRAPIMAGE" is quiet.
      f.ExpectErrors({L"Line 2: the #SIMANGLE", L"Line 3: the #LIMITS", L"Line 4: the #TARGET", L"Line 5: the #GAME"});
      EXPECT_EQ(f.app.platform.boxes[0].caption, L"sporting");
    }
  }
}

TEST(LayoutReader, KeywordsFallThroughWhenTheirTableCannotTakeTheLine) {
  ReaderFixture f;
  // "#TRAP" before any trap falls through and is ignored; after one it sets the trap.
  ASSERT_EQ(f.Text(L"#TRAP x, 12, Rabbit\r\ntrap 1, \"T\", 0, 10, 1\r\n#TRAP x, 12, Rabbit\r\n"), 0);
  ASSERT_EQ(f.L().GetTrapCount(), 1);
  const LayoutTrap* trap = f.L().GetTrap(1);
  // The second "#TRAP" line changes the trap made just before it, which had no set angle and no
  // clay name of its own.
  EXPECT_EQ(trap->setAngle, 12.0);
  EXPECT_EQ(trap->kind, layout::kNamedClayTrap);
  EXPECT_STREQ(trap->clayName, L"Rabbit");
  EXPECT_TRUE(f.L().IsRabbitTarget(1));
}

// "#OBJECT" lines: the kind word's first letter and the position (the fourth to sixth values);
// the first object of a kind is found; a line without a position, or with one that is not a
// number, is left out; the layout becomes editable.
TEST(LayoutReader, ObjectLinesKeepTheirKindAndPosition) {
  ReaderFixture f;
  ASSERT_EQ(f.Text(L"#OBJECT \"Tree\", \"Oak\", 0, 1, 2, 3\r\n"
                   L"#OBJECT \"Stake\", \"Pole\", 0, 4.5, 18, 0.25, 1, 2\r\n"
                   L"#OBJECT \"Stand\", \"Second\", 0, 9, 9, 9\r\n"
                   L"#OBJECT \"Short\", \"x\", 0, 1\r\n"
                   L"#OBJECT \"Wall\", \"w\", 0, nan, 1, 1\r\n"),
            0);
  EXPECT_NE(f.L().DisciplineFlags() & layout::kEditable, 0);
  // "Stake" and "Stand" share the letter S, so the earlier line, the pole, is the one found. The
  // values 1 and 2 after its position play no part in it.
  const LayoutObject* pole = f.L().FindObject(L'S');
  ASSERT_NE(pole, nullptr);
  EXPECT_DOUBLE_EQ(pole->position[0], 4.5);
  EXPECT_DOUBLE_EQ(pole->position[1], 18.0);
  EXPECT_DOUBLE_EQ(pole->position[2], 0.25);
  const LayoutObject* tree = f.L().FindObject(L'T');
  ASSERT_NE(tree, nullptr);
  EXPECT_DOUBLE_EQ(tree->position[2], 3.0);
  EXPECT_EQ(f.L().FindObject(L'W'), nullptr);  // its position is not a number
  EXPECT_EQ(f.L().FindObject(L'X'), nullptr);
  // A new load forgets them.
  ASSERT_EQ(f.Text(L"#OPTIONS skeet\r\n"), 0);
  EXPECT_EQ(f.L().FindObject(L'S'), nullptr);
}

TEST(LayoutReader, TrapLines) {
  ReaderFixture f;
  // After the name come x, y, z, three launch values, the reference distance, the reference,
  // lowest and highest heights and the angle range. With a range other than 0, an alternative
  // value stands before the extra one: trap 3's 10, 8, 9 gives 8 and 9, while trap 1's 0, 7 gives
  // the extra value alone.
  ASSERT_EQ(f.Text(L"Trap 1, \"Full\", 1, 2, 3, 4, 5, 6, 40, 2.5, 2.5, 2.5, 0, 7\r\n"
                   L"Trap 2, \"Oscillating\", 0, 0, 0, 4, 5, 6, 40, 2.5, 2, 3, 0\r\n"
                   L"Trap 3, \"Angle\", 0, 0, 0, 4, 5, 6, 0, 2, 2, 2, 10, 8, 9\r\n"
                   L"Trap 4, \"Roller\", 0, 0, 0, 4, 5, 6\r\n"
                   L"Trap 5, \"My rabbit\", 0, 0, 0, 4, 5, 6, 40, 2, 2, 2, 0\r\n"
                   L"Trap 6, \"Test plate\", 0, 16, 1.5, 4, 5, 6, 40, 2, 2, 2, 0\r\n"
                   L"Trap 7, \"Point\", 9, 8, 7\r\n"
                   L"TRAP 8, \"Short\", 1, 2\r\n"),
            0);
  // Trap 8 lacks its third coordinate and is dropped whole; a line needs at least a complete place
  // to make a trap.
  ASSERT_EQ(f.L().GetTrapCount(), 7);
  const LayoutTrap& full = *f.L().GetTrap(1);
  EXPECT_STREQ(full.name, L"Full");
  EXPECT_EQ(full.z, 3.0);
  EXPECT_EQ(full.launch[2], 6.0);
  EXPECT_EQ(full.referenceDistance, 40.0);
  EXPECT_EQ(full.extraValue, 7.0);
  EXPECT_EQ(full.alternativeValue, 0.0);
  EXPECT_EQ(full.oscillates, 0);
  EXPECT_EQ(full.kind, layout::kStandardTrap);
  EXPECT_EQ(full.setAngle, layout::kNoSetAngle);
  // The lowest and highest heights, 2 and 3, differ, which is enough to make the trap oscillate.
  // Trap 1 has equal heights and no angle range, and stays still.
  EXPECT_EQ(f.L().GetTrap(2)->oscillates, 1);
  EXPECT_EQ(f.L().GetTrap(3)->alternativeValue, 8.0);
  EXPECT_EQ(f.L().GetTrap(3)->extraValue, 9.0);
  EXPECT_EQ(f.L().GetTrap(3)->oscillates, 1);  // an angle range
  // A line that stops after the launch values makes a rabbit trap, and so does a name containing
  // "rabbit". For the latter, the written distance of 40 is not kept.
  EXPECT_EQ(f.L().GetTrap(4)->kind, layout::kRabbitTrap);
  EXPECT_EQ(f.L().GetTrap(5)->kind, layout::kRabbitTrap);
  EXPECT_EQ(f.L().GetTrap(5)->referenceDistance, 0.0);
  EXPECT_EQ(f.L().GetTrap(6)->launch[0], 0.0);  // a test plate reads its place only
  EXPECT_TRUE(f.L().TrapHasFixedDirection(7));
}

TEST(LayoutReader, AtaTrapsTakeTheSettingLines) {
  for (bool wobble : {false, true}) {
    // The path's name chooses the American single discipline, where the setting lines overrule the
    // 30, 1, 1, 1, 0 of the trap line. Without "wobble" both height limits become the reference
    // height, 2.5; with it they are taken from lh and uh.
    ReaderFixture f;
    f.L().SetPathAndNames(CString(kLayouts) + L"trap-american-single.wdf");
    ASSERT_EQ(f.Text(std::wstring(wobble ? L"#OPTIONS wobble\r\n" : L"") +
                     L"id=40\r\nih=2.5\r\nlh=2\r\nuh=3.5\r\nta=34\r\n"
                     L"Trap 1, \"House\", 0, 14.6, 0.5, 0, 74.6, 2.5, 30, 1, 1, 1, 0\r\n"),
              0);
    const LayoutTrap& trap = *f.L().GetTrap(1);
    EXPECT_EQ(trap.referenceDistance, 40.0);
    EXPECT_EQ(trap.referenceHeight, 2.5);
    EXPECT_EQ(trap.lowestHeight, wobble ? 2.0 : 2.5);
    EXPECT_EQ(trap.highestHeight, wobble ? 3.5 : 2.5);
    EXPECT_EQ(trap.angleRange, 34.0);
    EXPECT_EQ(trap.oscillates, 1);
    // Generated: five stands at 16 yards, a target per stand, 25 shots.
    EXPECT_EQ(f.L().GetStandCount(), 5);
    EXPECT_EQ(f.L().GetTargetCount(), 5);
    EXPECT_EQ(f.L().GetSquadOrderLength(0), 25);
  }
}

TEST(LayoutReader, TargetKinds) {
  struct Case {
    const wchar_t* line;
    int kind;
    double delay, spread, viewAngle;
  };
  // The seventh field, counting the keyword, gives the kind by letter or digit; the kinds that
  // need two clays fall back to a single when the second trap is 0. A following pair may carry its
  // delay: "3/1.2" waits 1.2, and "F1.5-2.5" is stored as a delay of 1.5 with a spread of 1.0, the
  // difference of the two.
  const Case cases[] = {
      {L"#TARGET t, 1, 1, 2, 0, S, 45", layout::kSingle, 0, 0, 45},
      {L"#TARGET t, 1, 1, 0, 0, D", layout::kSingle, 0, 0, 0},  // a pair without a second trap
      {L"#TARGET t, 1, 1, 2, 0, D", layout::kSimultaneousPair, 0, 0, 0},
      {L"#TARGET t, 1, 1, 2, 0, R, -30", layout::kReportPair, 0, 0, -30},
      {L"#TARGET t, 1, 1, 2, 0, 3/1.2", layout::kFollowingPair, 1.2, 0, 0},
      {L"#TARGET t, 1, 1, 2, 0, 3", layout::kFollowingPair, 0, 0, 0},
      {L"#TARGET t, 1, 1, 2, 0, F1.5-2.5", layout::kFollowingPair, 1.5, 1.0, 0},
      {L"#TARGET t, 1, 1, 2, 0, F2", layout::kFollowingPair, 2.0, 0, 0},
      {L"#TARGET t, 1, 1, 2, 0, 2", layout::kReportPair, 0, 0, 0},
      {L"#TARGET t, 1, 1, 2, 0, s", layout::kSingle, 0, 0, 0},  // lower case: an integer, 0
      {L"#TARGET t, 1, 1", layout::kSingle, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ReaderFixture f;
    // The stand line gives the target's stand number 1 something to refer to.
    ASSERT_EQ(f.Text(std::wstring(L"#STAND s, 0, 0, 0, 0\r\n") + c.line), 0);
    ASSERT_EQ(f.L().GetTargetCount(), 1);
    const LayoutTarget& t = *f.L().GetTarget(1);
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_DOUBLE_EQ(t.pairDelay, c.delay);
    EXPECT_DOUBLE_EQ(t.pairDelaySpread, c.spread);
    EXPECT_EQ(t.viewAngle, c.viewAngle);
    EXPECT_EQ(f.L().GetLayoutViewAngle(0), static_cast<int>(c.viewAngle));
    // -1 means that no colour was given, since 0 would be black.
    EXPECT_EQ(t.firstClayColour, -1);
  }
}

TEST(LayoutReader, TargetAnchorsAndColours) {
  ReaderFixture f;
  // Target one has ten fields, which is what the anchors need: ABCDEFGHIJ is cut to seven letters,
  // and the room stand is the first letter of "Xyz". Target two has nine, so its "AB" is not used.
  // The colour lines name a target by number, under several spellings of the keyword; the one for
  // target 3, which does not exist, makes no target.
  ASSERT_EQ(f.Text(L"#STAND s, 0, 0, 0, 0\r\n"
                   L"#TARGET \"One\", 1, 1, 0, 2, S, 10.7, ABCDEFGHIJ, Xyz\r\n"
                   L"#TARGET Two, 1, 1, 0, 0, S, 0, AB\r\n"
                   L"#CLAYCOLOUR 1, FF8000, 0000ff\r\n#COLOUR 2, 00FF00\r\n#CLAYCOLOR 3, 123456\r\n"),
            0);
  const LayoutTarget& one = *f.L().GetTarget(1);
  EXPECT_STREQ(one.name, L"One");
  EXPECT_EQ(one.markedTrap, 2);
  EXPECT_STREQ(one.anchorIds, L"ABCDEFG");
  EXPECT_EQ(one.roomStandId, L'X');
  EXPECT_EQ(one.firstClayColour, 0x0080FF);
  EXPECT_EQ(one.secondClayColour, 0xFF0000);
  // The target keeps 10.7, but the view angle is handed out as a whole number, cut to 10.
  EXPECT_EQ(f.L().GetLayoutViewAngle(0), 10);
  const LayoutTarget& two = *f.L().GetTarget(2);
  EXPECT_STREQ(two.anchorIds, L"");  // fewer than ten fields
  EXPECT_EQ(two.roomStandId, 0);
  EXPECT_EQ(two.firstClayColour, 0x00FF00);
  EXPECT_EQ(two.secondClayColour, -1);
}

TEST(LayoutReader, Images) {
  ReaderFixture f;
  // An image list mixes single numbers and ranges, parted by ";" or "/". "1-3;7" covers 1, 2, 3
  // and 7. "9 / 0-1" covers 9 and 1, as image numbers start at 1.
  ASSERT_EQ(f.Text(L"#IMAGE 1-3;7, \"back.jpg\", 15\r\n"
                   L"#IMAGE  9 / 0-1, side.png, , 1, 2, 3, 4, 0.5, 1.5, 2.5, 7, 8\r\n"),
            0);
  LayoutImageInfo info;
  for (int n : {2, 3, 7}) {
    SCOPED_TRACE(n);
    const CString* name = f.L().GetImage(n, &info);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(*name, L"back.jpg");
    EXPECT_EQ(info.angle, 15.0);
    EXPECT_EQ(info.rect[2], 0);
  }
  EXPECT_EQ(f.L().GetImage(4, &info), nullptr);
  for (int n : {9, 1}) {  // image 1 taken over by the later line
    const CString* name = f.L().GetImage(n, &info);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(*name, L"side.png");
    // The empty angle field gives kNoImageAngle, which a caller can tell apart from a written
    // angle of 0.
    EXPECT_EQ(info.angle, layout::kNoImageAngle);
    EXPECT_EQ(info.rect[3], 4);
    EXPECT_EQ(info.values[2], 2.5f);
    EXPECT_EQ(info.shorts[1], 8);
  }

  ReaderFixture all;
  ASSERT_EQ(all.Text(L"#IMAGE *, all.jpg, 0\r\n"), 0);
  // "*" stands for the image numbers from 1 up to the limit; a number beyond it gives null and not
  // a stray entry.
  for (int n = 1; n <= layout::kMaxImages; ++n) ASSERT_NE(all.L().GetImage(n, &info), nullptr) << n;
  EXPECT_EQ(all.L().GetImage(100, &info), nullptr);
}

TEST(LayoutReader, Rounds) {
  ReaderFixture f;
  // A round line that starts with a number has no name and sets round 0, so the second such line
  // replaces the first. Named rounds are added after it and have a type in front of their targets.
  // "Empty" lists no target and is not kept, which leaves two rounds.
  ASSERT_EQ(f.Text(L"#STAND s, 0, 0, 0, 0\r\n#TARGET a, 1, 1\r\n#TARGET b, 1, 1\r\n#TARGET c, 1, 1\r\n"
                   L"#ROUND 1, 2\r\n#ROUND 3, 2, 1\r\n#ROUND \"Named\", doubles, 2, 2\r\n#ROUND \"Empty\", 0\r\n"),
            0);
  EXPECT_EQ(f.L().GetRoundCount(), 2);
  EXPECT_EQ(f.L().GetSquadOrder(0)->Targets(), (std::vector<std::int32_t>{3, 2, 1}));
  EXPECT_EQ(f.L().GetSquadOrder(1)->GetName(), L"Named");
  EXPECT_EQ(f.L().GetSquadOrder(1)->GetTypeFlags(), layout::kDoubles);

  // Twenty named rounds at most: the 21st is refused (error 19 when asked).
  std::wstring rounds = L"#STAND s, 0, 0, 0, 0\r\n#TARGET a, 1, 1\r\n";
  for (int i = 1; i <= 21; ++i) rounds += L"#ROUND R" + std::to_wstring(i) + L", 0, 1\r\n";
  for (int flags : {0, static_cast<int>(CWorldDefinition::kLoadReportErrors)}) {
    ReaderFixture g;
    ASSERT_EQ(g.Text(rounds, flags), 0);
    EXPECT_EQ(g.L().GetRoundCount(), 20);
    EXPECT_EQ(g.L().GetSquadOrder(19)->GetName(), L"R20");
    if (flags != 0) {
      g.ExpectErrors({L"Line 24: a layout may hold 20 named rounds"});
    } else {
      EXPECT_TRUE(g.Boxes().empty());
    }
  }
}

TEST(LayoutReader, WithoutRoundsRoundZeroHoldsEveryTarget) {
  ReaderFixture f;
  ASSERT_EQ(f.Text(L"#STAND s, 0, 0, 0, 0\r\n#TARGET a, 1, 1\r\n#TARGET b, 1, 1\r\n"), 0);
  // A layout without round lines still gets one round, so a session has something to shoot.
  EXPECT_EQ(f.L().GetRoundCount(), 1);
  EXPECT_EQ(f.L().GetSquadOrder(0)->Targets(), (std::vector<std::int32_t>{1, 2}));
}

// A session keeps the round it was given and shuffles it in place: asking again for a round
// beyond the layout's own gives the same round, not a fresh one that frees the first.
TEST(LayoutReader, ARoundBeyondTheLayoutsOwnIsKept) {
  ReaderFixture f;
  ASSERT_EQ(f.Text(L"#STAND s, 0, 0, 0, 0\r\n#TARGET a, 1, 1\r\n#TARGET b, 1, 1\r\n"), 0);
  CTargetRound* beyond = f.L().GetSquadOrder(3);
  ASSERT_NE(beyond, nullptr);
  beyond->SetName(L"kept");
  EXPECT_EQ(f.L().GetSquadOrder(3), beyond);
  EXPECT_EQ(beyond->GetName(), L"kept");
  // The round made on request is not counted among the layout's own.
  EXPECT_EQ(f.L().GetRoundCount(), 1);

  // A target added since: the same round, now of every target.
  ASSERT_NE(f.L().AddTarget(), nullptr);
  // The pointer must stay the same while the contents grow, because a caller may still be holding
  // it.
  EXPECT_EQ(f.L().GetSquadOrder(3), beyond);
  EXPECT_EQ(beyond->Targets(), (std::vector<std::int32_t>{1, 2, 3}));
}

// American doubles make round 0 of their own and one round in all: the file's rounds after it,
// of targets these pairs replaced, never reach a session that asks for a further round.
TEST(LayoutReader, RoundsReplacedByAmericanDoublesAreGone) {
  ReaderFixture f;
  // The discipline comes from the file name and has to be set before the load. The three round
  // lines are read first, and the generated pairs then take the place of what they named.
  f.L().SetPathAndNames(CString(kLayouts) + L"trap-american-double.wdf");
  ASSERT_EQ(f.L().Load(L"#VERSION 3\r\n#ROUND R1, 0, 1, 2, 3, 4, 9\r\n#ROUND R2, 0, 5, 5, 5, 5, 5\r\n"
                       L"#ROUND R3, 0, 9, 9, 9, 9, 9\r\n",
                       CWorldDefinition::kLoadText),
            0);
  ASSERT_EQ(f.L().GetTargetCount(), 5);
  EXPECT_EQ(f.L().GetRoundCount(), 1);
  // Round 0 is the layout's own. Rounds 1 and 2 are made on request, without a name and with the
  // five generated targets, so neither R2 nor R3 shows through.
  for (int n = 1; n <= 2; ++n) {
    const CTargetRound* round = f.L().GetSquadOrder(n);
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->GetName(), L"") << n;
    EXPECT_EQ(round->Targets(), (std::vector<std::int32_t>{1, 2, 3, 4, 5})) << n;
  }
}

// A round beyond the layout's own that no longer lists each target once is made anew.
TEST(LayoutReader, ARoundBeyondTheLayoutsOwnListsEveryTarget) {
  ReaderFixture f;
  ASSERT_EQ(f.Text(L"#STAND s, 0, 0, 0, 0\r\n#TARGET a, 1, 1\r\n#TARGET b, 1, 1\r\n"), 0);
  CTargetRound* beyond = f.L().GetSquadOrder(3);
  ASSERT_NE(beyond, nullptr);
  *beyond = CTargetRound({L"#ROUND", L"2", L"7"});
  // Targets 2 and 7 are not the layout's 1 and 2, so the round is refilled. This happens in place,
  // and the pointer already handed out stays good.
  EXPECT_EQ(f.L().GetSquadOrder(3), beyond);
  EXPECT_EQ(beyond->Targets(), (std::vector<std::int32_t>{1, 2}));
  *beyond = CTargetRound({L"#ROUND", L"2", L"1"});  // shuffled by a session: kept
  // 2, 1 names both targets once in another order, which is a valid shuffle and must not be
  // undone.
  EXPECT_EQ(f.L().GetSquadOrder(3)->Targets(), (std::vector<std::int32_t>{2, 1}));
}

TEST(LayoutReader, AnchorsAndRoomStands) {
  ReaderFixture f;
  ASSERT_EQ(f.Text(L"#STAND s, 0, 0, 0, 0\r\n#STAND t, 0, 0, 0, 0\r\n"
                   L"#ANCHOR \"Left\", Lx, -2.5, 4, -0.8, 1.6, 2.2, 2, -2.4, 4.2, 1.7\r\n"
                   L"#ANCHOR Plain, P, 1, 2, 0.5\r\n"
                   L"#ROOMSTAND \"Peg\", A, -0.3, 3.5, 2, LPQRSTUV\r\n"
                   L"#ROOMSTAND Far, B, 0, 1, 3, L\r\n"),
            0);
  ASSERT_EQ(f.L().GetAnchorPointCount(), 2);
  const CAnchorPoint& left = *f.L().GetAnchorPoint(0);
  EXPECT_EQ(left.name, L"Left");
  EXPECT_EQ(left.id, L'L');
  EXPECT_EQ(left.first[0], -2.5);
  EXPECT_EQ(left.first[2], 1.6);
  EXPECT_EQ(left.position, -0.8);
  EXPECT_EQ(left.height, 2.2);
  EXPECT_EQ(left.stand, 2);
  EXPECT_TRUE(left.extended);
  EXPECT_EQ(left.second[2], 1.7);
  // The layout's own values are kept beside the current ones, so they remain known when custom
  // settings change position or height.
  EXPECT_EQ(left.layoutPosition, -0.8);
  EXPECT_EQ(left.layoutHeight, 2.2);
  const CAnchorPoint& plain = *f.L().GetAnchorPoint(1);
  EXPECT_FALSE(plain.extended);
  EXPECT_EQ(plain.stand, 1);
  EXPECT_EQ(plain.second[1], 2.0);  // a copy of the first set
  // The room stand on stand 3 of two is left out and always reported.
  ASSERT_EQ(f.L().GetRoomStandCount(), 1);
  const LayoutRoomStand& peg = *f.L().GetRoomStand(0);
  EXPECT_STREQ(peg.name, L"Peg");
  EXPECT_EQ(peg.id, L'A');
  EXPECT_EQ(peg.standNumber, 2);
  EXPECT_EQ(peg.layoutDistance, 3.5);
  // The eight letters written are cut to seven, the same limit as for a target's anchors.
  EXPECT_STREQ(peg.anchorIds, L"LPQRSTU");
  f.ExpectErrors({L"Line 7: the room stand's stand is not one of the layout's stands"});
}

TEST(LayoutReader, InfoTexts) {
  ReaderFixture f;
  // Empty "#INFO" lines before the first and before the second text add nothing; the one after
  // "second" becomes the blank line inside the second text. The outer quotes are dropped and the
  // quote after "third" stays. The closing words about the version are cut from the first text,
  // leaving "A layout".
  ASSERT_EQ(f.Text(L"#INFO\r\n#INFO , \"A layout for Velkora Version 3 onwards\"\r\n#INFO\r\n#INFO  second\r\n"
                   L"#INFO\r\n#INFO \"third\" line\"\r\n"),
            0);
  EXPECT_EQ(f.L().GetInfoText(), L"A layout");
  EXPECT_EQ(f.L().GetSecondInfoText(), L"second\r\n\r\nthird\" line");
}

TEST(LayoutReader, ValuesOfOtherKeywords) {
  ReaderFixture f;
  f.app.app->TiltAngle = 7.9f;
  ASSERT_EQ(
      f.Text(L"#SIMANGLE *\r\n#MINDELAY 0.5\r\n#MAXDELAY 2.5\r\n#LIMITS -10, 30, 0, 40\r\n"
             L"#OBJECT\r\n#ORDER 5, 4, 3\r\n#RELEASE r, L, R, x, r\r\n#SQUADDING 3, 2, 1\r\n"
             L"#SCORING 5, 6, 7\r\n#PROJECTION 2, 3\r\n#DISCIPLINE ESP, By_Target, other\r\n"
             L"#GUNTYPE Rifle\r\n#CAPTION \"Caption\"\r\n#NAME Title\r\n#OPTIONS Shuffle, AUTORELEASE, unknown\r\n",
             CWorldDefinition::kLoadKeepTilt),
      0);
  // "#SIMANGLE *" takes the application's present tilt instead of a number, and 7.9 is cut to 7.
  EXPECT_EQ(f.L().GetSimulatorAngle(), 7);
  EXPECT_EQ(f.L().GetMinimumDelay(), 0.5);
  EXPECT_EQ(f.L().GetMaximumDelay(), 2.5);
  EXPECT_EQ(f.L().GetLimits()[1], 30);
  const LayoutExtentPoint* path = f.L().GetExtentPath();
  EXPECT_EQ(path[0].x, 10);
  EXPECT_EQ(path[0].y, 20);
  EXPECT_EQ(path[4].x, 110);
  EXPECT_EQ(path[5].y, 160);
  EXPECT_EQ(path[8].x, -30);
  // "#OPTIONS" feeds two sets of flags: Shuffle ends up here and AUTORELEASE among the play
  // options. Case does not matter, and the unknown word changes nothing.
  EXPECT_EQ(f.L().DisciplineFlags(), layout::kObject | layout::kEditable | layout::kShuffle);
  EXPECT_EQ(f.L().PlayOptions(), layout::kAutoRelease);
  EXPECT_EQ(f.L().GetOrder(0), 5);
  EXPECT_EQ(f.L().GetOrder(3), 0);
  // r in either case counts as 1; the other letters here, L and x, count as -1.
  const int release[] = {1, -1, 1, -1, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.L().GetRelease(i), release[i]);
  EXPECT_EQ(f.L().GetSquaddingValue(0), 3);
  EXPECT_EQ(f.L().GetScoringValue(2), 7);
  // Three scores were written, so the fourth keeps its default of 10. Orders and projection values
  // that were not written stay 0.
  EXPECT_EQ(f.L().GetScoringValue(3), 10);
  EXPECT_EQ(f.L().GetProjectionValue(1), 3);
  EXPECT_EQ(f.L().GetProjectionValue(2), 0);
  EXPECT_EQ(f.L().GetDiscipline(), L"esp");
  EXPECT_EQ(f.L().GetDisciplineOptions(), layout::kByTarget);
  EXPECT_EQ(f.L().GetGunType(), 1);
  EXPECT_EQ(f.L().GetCaption(), L"Caption");
  EXPECT_EQ(f.L().GetTitle(), L"Title");
  EXPECT_EQ(f.L().GetLastLineKind(), 14);
}

TEST(LayoutReader, ItemsThroughTheFactory) {
  ReaderFixture f;
  ASSERT_EQ(f.Text(L"#STAND s, 0, 0, 0, 0\r\nTrap 1, \"Wood\", 0, 60, 25\r\nTrap 2, \"Ride\", 0, 60, 25\r\n"
                   L"#TARGET a, 1, 1\r\n#TARGET b, 1, 2\r\n"
                   L"#GAME 2, 2, \"Rabbit\", 0.2, 6/8/rabbit, *, 1, 0, 0, 0\r\n"
                   L"#GAME 0, 1, \"Any\", 0.2, 6/8, pic, 1, 0, 0, 0\r\n"
                   L"#GAME 9, 1, \"Nowhere\", 0.2, 6/8, pic, 1, 0, 0, 0\r\n"
                   L"#FLIGHT \"High\", 0, 60, 25, 0, 0, 28\r\n#FLIGHT nocomma\r\n"
                   L"#HITZONE rabbit, circle 0 0 0.25\r\n"
                   L"#DRAW 1, 2, 3, #FF0000, 5, 6, 7\r\n#ANNOUNCE 1/2, Look left\r\n"),
            0);
  EXPECT_TRUE(f.L().DisciplineFlags() & layout::kGame);
  ASSERT_EQ(f.L().GetScoringRuleCount(), 3);
  auto* rabbit = dynamic_cast<PlainGameRule*>(f.L().GetScoringRule(0));
  ASSERT_NE(rabbit, nullptr);
  // The hit model is the third part of "6/8/rabbit"; the fourth field is only "*".
  EXPECT_EQ(rabbit->GetHitModelName(), L"rabbit");
  EXPECT_EQ(rabbit->GetTargetRecord(), f.L().GetTarget(2));
  EXPECT_EQ(f.L().GetScoringRule(1)->GetTargetRecord(), f.L().GetTarget(1));
  EXPECT_EQ(f.L().GetScoringRule(2)->GetTargetRecord(), nullptr);  // target 9 does not exist
  ASSERT_EQ(f.L().CountFlights(), 1);
  EXPECT_EQ(f.L().GetFlight(0)->GetName(), L"High");
  // The definition is passed on as written after the comma that follows the name, leading blank
  // included. "#FLIGHT nocomma" has nothing to pass on and makes no flight.
  EXPECT_EQ(dynamic_cast<PlainGameFlight*>(f.L().GetFlight(0))->GetDefinition(), L" 0, 60, 25, 0, 0, 28");
  EXPECT_NE(f.L().FindHitZoneByName(L"rabbit"), nullptr);
  EXPECT_EQ(f.L().CountDrawItems(), 1);
  ASSERT_EQ(f.L().CountAnnouncements(), 1);
  EXPECT_NE(f.L().FindAnnouncement(2), nullptr);
}

// ---- files, long lines, flags ----------------------------------------------------------------

TEST(LayoutReader, FilesAndLongLines) {
  ReaderFixture f;
  const CString path = CString(kLayouts) + L"sporting.wdf";
  f.app.platform.files.AddFolder(L"C:\\Program Files\\Velkora\\Layouts4");
  // A mark, CR LF and LF lines, a line of 1,200 characters that goes on as the next line.
  const std::string longLine = "#TARGET " + std::string(1192, 'x');
  f.app.platform.files.AddFile(path, "\xEF\xBB\xBF#VERSION 3\r\n#STAND \"S\xC3\xA9\", 0, 0, 0, 0\n" + longLine +
                                         ", 1, 1\r\n#TARGET b, 1, 1\r\n");
  ASSERT_EQ(f.L().Load(path, 0), 0);
  EXPECT_STREQ(f.L().GetStand(1)->name, L"S\u00e9");
  ASSERT_EQ(f.L().GetTargetCount(), 2);
  // The long name is cut to leave room for the terminating zero in its fixed buffer.
  EXPECT_EQ(std::wstring(f.L().GetTarget(1)->name).size(), static_cast<size_t>(layout::kNameSize - 1));
  EXPECT_STREQ(f.L().GetTarget(2)->name, L"b");
  f.ExpectErrors({L"Line 3 is too long"});  // always, without flag 4
  EXPECT_EQ(f.L().GetPath(), path);
  EXPECT_EQ(f.L().GetLayoutName(), L"sporting");

  // In memory the rest of a long line is skipped.
  ReaderFixture g;
  ASSERT_EQ(g.Text(L"#STAND s, 0, 0, 0, 0\r\n#TARGET " + std::wstring(1192, L'y') + L", 1, 1\r\n#TARGET c, 1, 1"), 0);
  // The long target still counts, and the line after it is read normally, so skipping stops at the
  // right line end.
  EXPECT_EQ(g.L().GetTargetCount(), 2);
  g.ExpectErrors({L"Line 3 is too long"});

  ReaderFixture h;
  ASSERT_EQ(h.Text(L"#TARGET " + std::wstring(1189, L'z')), 0);  // 1,197 characters: fits
  EXPECT_TRUE(h.Boxes().empty());
}

TEST(LayoutReader, AMissingFileShowsItsPath) {
  ReaderFixture f;
  const CString path = CString(kLayouts) + L"missing.wdf";
  EXPECT_EQ(f.L().Load(path, CWorldDefinition::kLoadReportErrors), CWorldDefinition::kLoadNoFile);
  ASSERT_EQ(f.app.platform.boxes.size(), 1u);
  // The box shows the bare path and leaves it to the caption to say what went wrong; it has no
  // owner window.
  EXPECT_EQ(f.app.platform.boxes[0].text, path);
  EXPECT_EQ(f.app.platform.boxes[0].caption, L"Can't open WDF");
  EXPECT_EQ(f.app.platform.boxes[0].style, static_cast<unsigned>(msgbox::kOk | msgbox::kIconWarning));
  EXPECT_EQ(f.app.platform.boxes[0].owner, nullptr);
}

TEST(LayoutReader, NamesGiveDisciplines) {
  struct Case {
    const wchar_t* name;
    int flags;
  };
  // Known words are looked for anywhere in the name and without regard to case.
  // "trap-olympic-skeet" contains two of them, and skeet wins.
  const Case cases[] = {
      {L"trap-olympic-single", layout::kOlympic},
      {L"My-Trap-Universal-2", layout::kTrench},
      {L"ata-american-fixed", layout::kAtaFixed},
      {L"duck-pond", layout::kDuckPond},
      {L"testplate", layout::kTestPlate},
      {L"trap-olympic-skeet", layout::kSkeet},
      {L"sporting", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderFixture f;
    f.L().SetPathAndNames(CString(kLayouts) + c.name + L".wdf");
    // Version 1 keeps the layout from being completed, so the flags checked below come from the
    // name alone.
    f.L().Load(L"#VERSION 1", CWorldDefinition::kLoadText);
    EXPECT_EQ(f.L().DisciplineFlags(), c.flags);
  }
}

TEST(LayoutReader, TheOlympicLayoutByItsNameAlone) {
  ReaderFixture f;
  const CString path = CString(kLayouts) + L"trap-olympic-single.wdf";
  std::string text = "#VERSION 3\r\n";
  // The file has five stands and fifteen traps but no targets and no options. The 25 targets
  // checked below are generated because the name chooses the Olympic discipline.
  for (int s = 1; s <= 5; ++s) text += "#STAND s" + std::to_string(s) + ", 0, 0, 0, 0\r\n";
  for (int t = 1; t <= 15; ++t) text += "Trap " + std::to_string(t) + ", \"T\", 0, 15, 0, 0, 80, 2, 45, 2, 2, 2, 0\r\n";
  f.app.platform.files.AddFolder(L"C:\\Program Files\\Velkora\\Layouts4");
  f.app.platform.files.AddFile(path, text);
  ASSERT_EQ(f.L().Load(path, 0), 0);
  EXPECT_EQ(f.L().DisciplineFlags(), layout::kOlympic);
  EXPECT_EQ(f.L().GetTargetCount(), 25);
  EXPECT_EQ(f.L().GetTrenchTable(), 1);
  EXPECT_FALSE(f.L().NoMarkedTrap());
}

TEST(LayoutReader, TiltAngle) {
  // 0x1 prefixes message 418, 0x2 leaves TiltAngle alone.
  ReaderFixture f;
  f.app.app->TiltAngle = 5;
  // The tilt goes from 5 to 12: the application's value changes, the change is flagged, and the
  // notice is put ahead of the second info text with a blank line between them.
  ASSERT_EQ(f.Text(L"#SIMANGLE 12\r\n#INFO first\r\n#INFO second", CWorldDefinition::kLoadTiltMessage), 0);
  EXPECT_EQ(f.app.app->TiltAngle, 12.0f);
  EXPECT_EQ(f.L().GetChangeFlags(), 1);
  EXPECT_EQ(f.L().GetSecondInfoText(), L"This layout sets the simulator's tilt angle to 12 degrees.\r\n\r\nsecond");

  ReaderFixture g;
  g.app.app->TiltAngle = 5;
  // Keeping the tilt takes precedence over the message flag: nothing is changed, so there is
  // nothing to announce.
  ASSERT_EQ(g.Text(L"#SIMANGLE 12", CWorldDefinition::kLoadKeepTilt | CWorldDefinition::kLoadTiltMessage), 0);
  EXPECT_EQ(g.app.app->TiltAngle, 5.0f);
  EXPECT_EQ(g.L().GetChangeFlags(), 0);
  EXPECT_EQ(g.L().GetSecondInfoText(), L"");

  ReaderFixture h;
  // The tilt is already the one the layout asks for, so there is no change flag and no notice even
  // though the message flag is set.
  h.app.app->TiltAngle = 12;
  ASSERT_EQ(h.Text(L"#SIMANGLE 12", CWorldDefinition::kLoadTiltMessage), 0);
  EXPECT_EQ(h.L().GetChangeFlags(), 0);
  EXPECT_EQ(h.L().GetSecondInfoText(), L"");
}

// A received layout's release delays are slept on the window thread before every launch: held to
// what the configuration dialog sets (10 s, and 20 s with its random window), from the file and
// from the layout's own settings alike.
TEST(LayoutReader, ReleaseDelaysAreHeldToTheDialogsRange) {
  struct Case {
    const wchar_t* text;
    const wchar_t* customMinimum;  // the layout's settings, or none
    double minimum, maximum;
  };
  // The minimum is held to 0..10 and the maximum to 0..20, one apart from the other: 3600 gives
  // 10, 1e12 gives 20, and both -5 and nan give 0. In the last case the stored 86400 replaces the
  // 1 from the text and is then held to 10, while the maximum stays at 2, below the minimum.
  const Case cases[] = {
      {L"#MINDELAY 3600\r\n#MAXDELAY 1e12\r\n", nullptr, 10, 20},
      {L"#MINDELAY -5\r\n#MAXDELAY nan\r\n", nullptr, 0, 0},
      {L"#MINDELAY 9.5\r\n#MAXDELAY 19.5\r\n", nullptr, 9.5, 19.5},
      {L"#MINDELAY 1\r\n#MAXDELAY 2\r\n", L"86400", 10, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.text).ToUtf8());
    ReaderFixture f;
    int flags = CWorldDefinition::kLoadKeepTilt;
    if (c.customMinimum != nullptr) {
      // The stored value must be there before the load, and it is read only because kLoadCustom is
      // set as well.
      f.store.Open(f.L().GetCustomSettingsPath()).WriteString(L"VelkoraSystem", L"MinDelay", c.customMinimum);
      flags |= CWorldDefinition::kLoadCustom;
    }
    ASSERT_EQ(f.Text(c.text, flags), 0);
    EXPECT_EQ(f.L().GetMinimumDelay(), c.minimum);
    EXPECT_EQ(f.L().GetMaximumDelay(), c.maximum);
  }
}

TEST(LayoutReader, CustomSettingsAreApplied) {
  const std::wstring text = L"#SIMANGLE 3\r\n#MINDELAY 1\r\n#STAND s, 0, 0, 0, 0\r\n#ANCHOR a, A, 1, 2, 0.5, 1, 2\r\n";
  // The same settings are stored both times. Without kLoadCustom they must have no effect, and the
  // values of the text stand.
  for (bool custom : {false, true}) {
    ReaderFixture f;
    // Equal to the LaserStart stored below. The room values count only for the laser starting
    // position they were saved with.
    f.app.app->LaserStartingPosition = 1;
    ProfileFile& file = f.store.Open(f.L().GetCustomSettingsPath());
    file.WriteString(L"VelkoraSystem", L"SimAngle", L"9");
    file.WriteString(L"VelkoraSystem", L"MinDelay", L"0.25");
    file.WriteString(L"VelkoraSystem", L"LaserStart", L"1");
    file.WriteString(L"VelkoraSystem", L"AnchorMode", L"1");
    file.WriteString(L"VelkoraSystem", L"RoomDimensions", L"0");
    file.WriteString(L"VelkoraSystem", L"AnchorPointPos_0", L"0.75");
    ASSERT_EQ(f.Text(text, custom ? CWorldDefinition::kLoadCustom | CWorldDefinition::kLoadKeepTilt
                                  : CWorldDefinition::kLoadKeepTilt),
              0);
    EXPECT_EQ(f.L().GetSimulatorAngle(), custom ? 9 : 3);
    EXPECT_EQ(f.L().GetMinimumDelay(), custom ? 0.25 : 1.0);
    EXPECT_EQ(f.L().GetAnchorMode(), custom ? 1 : 0);
    EXPECT_EQ(f.L().GetAnchorPoint(0)->position, custom ? 0.75 : 0.5);
  }

  // Saved for the other laser starting position: the room values are dropped.
  ReaderFixture g;
  g.app.app->LaserStartingPosition = 0;
  ProfileFile& file = g.store.Open(g.L().GetCustomSettingsPath());
  file.WriteString(L"VelkoraSystem", L"LaserStart", L"1");
  file.WriteString(L"VelkoraSystem", L"AnchorPointPos_0", L"0.75");
  // The application is at starting position 0, but the values were saved for 1. The anchor's
  // stored position is removed from the file, the 0.5 of the text stands, and LaserStart is
  // rewritten as 0, so the next load finds the two in agreement.
  ASSERT_EQ(g.Text(text, CWorldDefinition::kLoadCustom), 0);
  EXPECT_EQ(g.L().GetAnchorPoint(0)->position, 0.5);
  EXPECT_EQ(file.ReadString(L"VelkoraSystem", L"AnchorPointPos_0", L"<none>"), L"<none>");
  EXPECT_EQ(file.ReadString(L"VelkoraSystem", L"LaserStart", L"<none>"), L"0");
}

TEST(LayoutReader, MessageFileNamesTargetsTrapsAndStands) {
  ReaderFixture f;
  // The message file sits under Messages in a folder named like the layout's own, with the
  // layout's name and the ending ".cmf".
  const CString file = CString(L"C:\\Program Files\\Velkora\\Messages\\Layouts4\\sporting.cmf");
  // Message n belongs to item n, in a section for its type. Where there is no message, the
  // layout's own text stays: the second info text and target 1's name are untouched.
  f.texts.Add(file, L"eng", 1, L"Info from the file");
  f.texts.Add(file, L"eng_targets", 2, L"Second target");
  f.texts.Add(file, L"eng_traps", 1, L"First trap");
  f.texts.Add(file, L"eng_stands", 1, L"First stand");
  ASSERT_EQ(f.Text(L"#INFO own\r\n#INFO own second\r\n#STAND s, 0, 0, 0, 0\r\nTrap 1, \"T\", 0, 1, 0\r\n"
                   L"#TARGET a, 1, 1\r\n#TARGET b, 1, 1\r\n"),
            0);
  EXPECT_EQ(f.L().GetInfoText(), L"Info from the file");
  EXPECT_EQ(f.L().GetSecondInfoText(), L"own second");
  EXPECT_STREQ(f.L().GetTarget(1)->name, L"a");
  EXPECT_STREQ(f.L().GetTarget(2)->name, L"Second target");
  EXPECT_STREQ(f.L().GetTrap(1)->name, L"First trap");
  EXPECT_STREQ(f.L().GetStand(1)->name, L"First stand");
}

TEST(LayoutReader, CdLayoutsAreEspByDefault) {
  ReaderFixture f;
  // Nothing in the text names a discipline; it is the CDLayouts folder in the path that gives
  // "esp".
  f.L().SetPathAndNames(L"C:\\ProgramData\\Velkora\\CDLayouts\\disc.wdf");
  ASSERT_EQ(f.Text(L""), 0);
  EXPECT_EQ(f.L().GetDiscipline(), L"esp");
}

TEST(LayoutReader, HooksSeeEveryLine) {
  // A layout that notes what the two hooks are shown and takes over one particular line.
  struct Hooked : CWorldDefinition {
    using CWorldDefinition::CWorldDefinition;
    std::vector<std::wstring> filtered, after;
    int FilterLine(const wchar_t* line, int) override {
      filtered.emplace_back(line);
      // A result other than 0 tells the reader that the line has been dealt with, so it makes no
      // target of it.
      return std::wstring(line) == L"#TARGET taken, 1, 1" ? 1 : 0;
    }
    int AfterLine(const wchar_t* line, int) override {
      after.emplace_back(line);
      return 0;
    }
  };
  ReaderFixture f;
  Hooked layout(*f.app.app);
  ASSERT_EQ(layout.Load(L"#VERSION 3  \r\n' comment\r\n#TARGET taken, 1, 1\r\n#TARGET kept, 1, 1",
                        CWorldDefinition::kLoadText),
            0);
  // The lines arrive with trailing blanks removed. A comment reaches FilterLine but not AfterLine,
  // while the line that was taken over still reaches both.
  EXPECT_EQ(layout.filtered,
            (std::vector<std::wstring>{L"#VERSION 3", L"' comment", L"#TARGET taken, 1, 1", L"#TARGET kept, 1, 1"}));
  EXPECT_EQ(layout.after, (std::vector<std::wstring>{L"#VERSION 3", L"#TARGET taken, 1, 1", L"#TARGET kept, 1, 1"}));
  EXPECT_EQ(layout.GetTargetCount(), 1);
}

TEST(LayoutReader, ALoadStartsFromNothing) {
  ReaderFixture f;
  ASSERT_EQ(
      f.Text(L"#STAND s, 0, 0, 0, 0\r\n#TARGET a, 1, 1\r\n#ANCHOR a, A, 1, 2, 0.5\r\n#GAME 1, 1, x, 0, 1/2, p, 1, 0, "
             L"0, 0\r\n#IMAGE 1, a.jpg\r\n#INFO x\r\n#ROUND R, 0, 1\r\n#SCORING 5, 5, 5, 5"),
      0);
  // Loaded into the same object. Whatever the first text filled has to go, the image and the
  // scores included; completion then makes round 0 again, now without targets.
  ASSERT_EQ(f.Text(L""), 0);
  EXPECT_EQ(f.L().GetStandCount(), 0);
  EXPECT_EQ(f.L().GetTargetCount(), 0);
  EXPECT_EQ(f.L().GetAnchorPointCount(), 0);
  EXPECT_EQ(f.L().GetScoringRuleCount(), 0);
  LayoutImageInfo info;
  EXPECT_EQ(f.L().GetImage(1, &info), nullptr);
  EXPECT_EQ(f.L().GetInfoText(), L"");
  EXPECT_EQ(f.L().GetRoundCount(), 1);
  EXPECT_EQ(f.L().GetSquadOrder(0)->GetTargetCount(), 0);
  // The default of the first score, where the earlier text had set 5.
  EXPECT_EQ(f.L().GetScoringValue(0), 1);
}

// ---- hostile layouts ---------------------------------------------------------------------------

TEST(LayoutReader, AnglesRowsPastTheTableAreLeftOut) {
  ReaderFixture f;
  std::wstring text = L"#OPTIONS olympic\r\n";
  for (int row = 1; row <= 30; ++row) {
    text += L"#ANGLES";
    for (int c = 0; c < 20; ++c) text += L" " + std::to_wstring(row) + L",";
    text += L"\r\n";
  }
  ASSERT_EQ(f.Text(text, CWorldDefinition::kLoadReportErrors), 0);
  EXPECT_EQ(f.L().GetOlympicAngleRows(), layout::kAngleRows);
  // Still the 10 of the tenth row: the later rows have not written over the last one.
  EXPECT_EQ(f.L().GetAngle(9, 14), 10.0);
  EXPECT_EQ(f.Boxes().size(), 20u);
  EXPECT_EQ(f.Boxes()[0].rfind(L"Line 13: the angle table has ten rows", 0), 0u);
}

TEST(LayoutReader, RoundsNamingMissingTargetsAreCut) {
  ReaderFixture f;
  // Round 0 loses target 500 and keeps 1 and 2. "Gone" names no target that exists and is removed,
  // so "Kept" moves up to index 1. In the messages the unnamed round is called 1, as counted from
  // one.
  ASSERT_EQ(f.Text(L"#STAND s, 0, 0, 0, 0\r\n#TARGET a, 1, 1\r\n#TARGET b, 1, 1\r\n"
                   L"#ROUND 1, 500, 2\r\n#ROUND \"Gone\", 0, 500, 3\r\n#ROUND \"Kept\", 0, 2\r\n",
                   CWorldDefinition::kLoadReportErrors),
            0);
  ASSERT_EQ(f.L().GetRoundCount(), 2);
  EXPECT_EQ(f.L().GetSquadOrder(0)->Targets(), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(f.L().GetSquadOrder(1)->GetName(), L"Kept");
  f.ExpectErrors({L"Round 1 names targets", L"Round Gone names targets"});
  EXPECT_EQ(f.L().CountShotsInSquadOrder(0), 2);
}

TEST(LayoutReader, TargetsOnMissingStandsAreKeptButNeverIndexTheStands) {
  for (int flags : {0, static_cast<int>(CWorldDefinition::kLoadReportErrors)}) {
    ReaderFixture f;
    // Stand numbers start at 1 and there is one stand, so 0 lies just below the range and 7 beyond
    // it. Asking for the stand of such a target gives null, which a caller has to check.
    ASSERT_EQ(f.Text(L"#STAND s, 0, 0, 0, 0\r\n#TARGET ok, 1, 1\r\n#TARGET \"Nowhere\", 0, 1\r\n#TARGET far, 7, 1\r\n",
                     flags),
              0);
    EXPECT_EQ(f.L().GetTargetCount(), 3);
    EXPECT_NE(f.L().GetTargetStand(1), nullptr);
    EXPECT_EQ(f.L().GetTargetStand(2), nullptr);
    EXPECT_EQ(f.L().GetTargetStand(3), nullptr);
    if (flags != 0) {
      f.ExpectErrors({L"Target Nowhere stands on a stand"});  // the first only
    } else {
      EXPECT_TRUE(f.Boxes().empty());
    }
  }
}

TEST(LayoutReader, HostileTablesStayInside) {
  ReaderFixture f;
  // The order holds 0, a negative number and values just past the 32-bit range on both sides.
  std::wstring text = L"#OPTIONS trench\r\n#ORDER 0, 16, -1, 99999, 2147483648, -2147483649\r\n";
  // The counts from here on are larger than the tables they fill. A surplus line has to be
  // dropped, and the count must stop at the table's size.
  for (int i = 0; i < 150; ++i) text += L"#TARGET t" + std::to_wstring(i) + L", 1, 1\r\n";
  for (int i = 0; i < 120; ++i) text += L"#STAND s, 0, 0, 0, 0\r\n";
  for (int i = 0; i < 220; ++i) text += L"Trap " + std::to_wstring(i) + L", \"T\", 0, 0, 0\r\n";
  for (int i = 0; i < 30; ++i) text += L"#ANCHOR a, A, 1, 2, 0.5\r\n#ROOMSTAND r, R, 0, 1, 1, A\r\n";
  for (int i = 0; i < 12; ++i) text += L"#TRAPIMAGE i, 1, 2, 3\r\n#PREVIEW p, 1, 1\r\n";
  for (int i = 0; i < 110; ++i) text += L"#PREVIEW p, 1, 1\r\n";
  // Image numbers far out of range, colours for targets 0 and 101 and a clay for -1 would index
  // outside their tables if they were used unchecked.
  text += L"#IMAGE 0-99999;-5;*, x.jpg\r\n#CLAYCOLOUR 0, FFFFFF\r\n#CLAYCOLOUR 101, FFFFFF\r\n#CLAY -1, x\r\n";
  text += L"#LIMITS 2147483647, 2147483647, -2147483648, -2147483648\r\n";
  text += L"#TARGET " + std::wstring(5000, L'q') + L"\r\n";
  ASSERT_EQ(f.Text(text), 0);
  EXPECT_EQ(f.L().GetTargetCount(), layout::kMaxTargets);
  EXPECT_EQ(f.L().GetStandCount(), layout::kMaxStands);
  EXPECT_EQ(f.L().GetTrapCount(), layout::kMaxTraps);
  EXPECT_EQ(f.L().GetAnchorPointCount(), layout::kMaxAnchorPoints);
  EXPECT_EQ(f.L().GetRoomStandCount(), layout::kMaxRoomStands);
  EXPECT_EQ(f.L().GetTrapImageCount(), layout::kMaxTrapImages);
  EXPECT_EQ(f.L().GetPreviewCount(), layout::kMaxPreviews);
  // The order is kept as written, however wild; the check comes when the order is to be used for
  // generating targets.
  EXPECT_EQ(f.L().GetOrder(3), 99999);
  // The universal trench refuses an order that names traps it does not have: nothing generated.
  EXPECT_EQ(f.L().GetTrenchTable(), 0);
}

// Truncated and mutated copies of every shipped layout: whatever the reader makes of them, it
// stays inside its tables (the sanitizers watch) and completes the layout.
TEST(LayoutReader, DamagedShippedLayouts) {
  std::mt19937 random(20261213);  // NOLINT(bugprone-random-generator-seed): the same copies on every run
  for (const char* name : kShippedLayouts) {
    SCOPED_TRACE(name);
    const std::string bytes = ShippedLayout(name);
    ASSERT_FALSE(bytes.empty());
    // One fixture serves the many loads of a layout, so a load also has to clear away what the
    // damaged one before it left behind.
    ReaderFixture f;
    f.app.platform.files.AddFolder(L"C:\\Program Files\\Velkora\\Layouts4");
    const CString path = CString(kLayouts) + CString::FromUtf8(name) + L".wdf";
    // About forty lengths, from the empty file upwards. The added 1 keeps the step from being 0
    // for a file of fewer than 40 bytes, which would loop forever.
    for (size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 40) {
      f.app.platform.files.AddFile(path, bytes.substr(0, cut));
      const int result = f.L().Load(path, CWorldDefinition::kLoadReportErrors);
      // 1 is allowed because damage to the version line makes the text count as an old layout.
      EXPECT_TRUE(result == 0 || result == 1) << cut;
    }
    // An array of characters and not a string, so sizeof counts these fifteen entries, the zero
    // byte among them, and no added terminator. Many have a meaning in the format, and 0xFF cannot
    // occur in valid UTF-8.
    const char noise[] = {',', ':', '"', '\r', '\n', '-', '*', '/', ';', '9', '0', '#', ' ', '\xFF', '\0'};
    for (int round = 0; round < 40; ++round) {
      // Damage starts from a fresh copy in a round, with at most eight bytes changed, so much of
      // the layout remains readable.
      std::string copy = bytes;
      for (int i = 0; i < 8; ++i) {
        copy[random() % copy.size()] = noise[random() % sizeof noise];
      }
      f.app.platform.files.AddFile(path, copy);
      const int result = f.L().Load(path, CWorldDefinition::kLoadReportErrors);
      EXPECT_TRUE(result == 0 || result == 1);
      EXPECT_LE(f.L().GetTargetCount(), layout::kMaxTargets);
    }
  }
}

// ---- the shipped layouts ---------------------------------------------------------------------

// The messages of a shipped layout message file through the message library's portable core.
class ShippedLayoutTexts : public LayoutTexts {
 public:
  bool GetText(const CString& file, const CString& section, unsigned n, CString& out) override {
    // The path asked for is that of an installed program. Its name after the last backslash is
    // kept and looked up in the source tree's folder instead.
    const int slash = file.ReverseFind(L'\\');
    const std::string path =
        std::string(VK_TEST_SOURCE_DIR) + "/../../content/Messages/Layouts4/" + file.Mid(slash + 1).ToUtf8();
    if (!std::ifstream(path).good()) return false;
    textor::testing::FakePlatform platform;
    textor::TextorLibrary library(platform);
    const std::uint16_t handle = library.LoadMessageSection(path.c_str(), section.ToUtf8().c_str(), 0);
    // A section that is not there gives handle 0, and an unknown message has no length. Returning
    // false makes the layout keep its own text.
    if (handle == 0 || library.GetTextMessageLength(handle, static_cast<std::uint16_t>(n)) <= 0) return false;
    char buffer[1024];
    const int length = library.GetMessageText(handle, static_cast<std::uint16_t>(n), buffer, sizeof buffer);
    // A length of 0 or less would turn into a huge size in the cast, so it counts as empty.
    out = CString::FromUtf8(std::string(buffer, static_cast<size_t>(length > 0 ? length : 0)));
    return true;
  }
};

TEST(ShippedLayouts, EveryOneLoadsAsDesigned) {
  struct Case {
    const char* name;
    int flags;  // DisciplineFlags
    int stands, traps, targets, rounds, firstRoundLength;
  };
  // One row for a layout, in the order of the fields above. In trap-american-single, for example,
  // five targets make a first round of 25 shots, so a round's length is not simply the number of
  // targets.
  const Case cases[] = {
      {"default", 0, 3, 3, 6, 1, 10},
      {"trap-starter", layout::kTraining, 5, 1, 5, 1, 5},
      {"testplate", layout::kTestPlate, 1, 1, 1, 1, 1},
      {"trap-american-single", layout::kAtaSingle, 5, 1, 5, 1, 25},
      {"trap-american-double", layout::kAtaDouble, 5, 2, 5, 1, 25},
      {"trap-american-fixed", layout::kAtaFixed, 5, 2, 10, 1, 10},
      {"trap-olympic-single", layout::kOlympic, 5, 135, 25, 1, 25},
      {"trap-universal", layout::kTrench, 5, 5, 25, 1, 25},
      {"trap-random-doubles", layout::kOlympic2013, 5, 3, 25, 1, 25},
      {"sporting-anchors", 0, 2, 3, 5, 2, 7},
      {"woodland-game", layout::kGame, 1, 2, 2, 1, 5},
      {"plinking-static", layout::kStatic | layout::kGame, 1, 6, 6, 1, 6},
      {"sporting-messages", 0, 2, 2, 3, 1, 3},
      {"demonstration", 0, 1, 3, 3, 1, 3},
      {"training-ata", layout::kTraining, 5, 1, 5, 1, 5},
      {"training-dtl", layout::kTraining, 5, 1, 5, 1, 5},
      {"training-abt", layout::kTraining, 5, 1, 5, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderFixture f;
    ShippedLayoutTexts texts;
    f.L().SetLayoutTexts(texts);
    f.app.platform.files.AddFolder(L"C:\\Program Files\\Velkora\\Layouts4");
    const CString path = CString(kLayouts) + CString::FromUtf8(c.name) + L".wdf";
    f.app.platform.files.AddFile(path, ShippedLayout(c.name));
    // Errors are reported on purpose: a complaint about a shipped layout then appears as a box and
    // fails the next check.
    ASSERT_EQ(f.L().Load(path, CWorldDefinition::kLoadReportErrors | CWorldDefinition::kLoadCustom), 0);
    EXPECT_TRUE(f.Boxes().empty()) << (f.Boxes().empty() ? std::wstring() : f.Boxes()[0]);
    EXPECT_EQ(f.L().DisciplineFlags(), c.flags);
    EXPECT_EQ(f.L().GetStandCount(), c.stands);
    EXPECT_EQ(f.L().GetTrapCount(), c.traps);
    EXPECT_EQ(f.L().GetTargetCount(), c.targets);
    EXPECT_EQ(f.L().GetRoundCount(), c.rounds);
    EXPECT_EQ(f.L().GetSquadOrderLength(0), c.firstRoundLength);
    EXPECT_FALSE(f.L().GetInfoText().IsEmpty());
    // Target numbers start at 1. A target must refer to a stand and a first trap that exist, or a
    // session could not throw it.
    for (int t = 1; t <= f.L().GetTargetCount(); ++t) {
      const LayoutTarget& target = *f.L().GetTarget(t);
      EXPECT_NE(f.L().GetTargetStand(t), nullptr) << t;
      EXPECT_NE(f.L().GetTrap(target.firstTrap), nullptr) << t;
      // The second trap matters only for a pair; a single may leave it at 0.
      if (target.kind != layout::kSingle) {
        EXPECT_NE(f.L().GetTrap(target.secondTrap), nullptr) << t;
      }
    }
  }
}

TEST(ShippedLayouts, TheirOwnFeatures) {
  // Puts a shipped layout into the in-memory file system under its own name, which matters because
  // the name can choose the discipline.
  auto load = [](ReaderFixture& f, const char* name) {
    f.app.platform.files.AddFolder(L"C:\\Program Files\\Velkora\\Layouts4");
    const CString path = CString(kLayouts) + CString::FromUtf8(name) + L".wdf";
    f.app.platform.files.AddFile(path, ShippedLayout(name));
    return f.L().Load(path, CWorldDefinition::kLoadReportErrors);
  };
  {
    ReaderFixture f;
    ASSERT_EQ(load(f, "default"), 0);
    EXPECT_EQ(f.L().GetTarget(5)->kind, layout::kFollowingPair);
    EXPECT_EQ(f.L().GetTarget(5)->pairDelaySpread, 1.0);
    EXPECT_EQ(f.L().GetTrap(3)->kind, layout::kRabbitTrap);
    EXPECT_EQ(f.L().GetMaximumDelay(), 1.5);
  }
  {
    ReaderFixture f;
    ASSERT_EQ(load(f, "sporting-anchors"), 0);
    EXPECT_EQ(f.L().GetAnchorPointCount(), 3);
    EXPECT_EQ(f.L().GetRoomStandCount(), 2);
    // This target was written with its anchors and room stand, which the short target lines in
    // other tests leave empty.
    EXPECT_STREQ(f.L().GetTarget(4)->anchorIds, L"CR");
    EXPECT_EQ(f.L().GetTarget(4)->roomStandId, L'B');
    EXPECT_EQ(f.L().GetSquadOrder(1)->GetName(), L"First peg");
  }
  {
    ReaderFixture f;
    ASSERT_EQ(load(f, "woodland-game"), 0);
    EXPECT_EQ(f.L().GetScoringRuleCount(), 2);
    EXPECT_EQ(f.L().CountHitZoneItems(), 2);
    EXPECT_EQ(f.L().CountFlights(), 1);
    // The rule found by its two numbers points at the layout's own target record and not at a
    // copy.
    EXPECT_EQ(f.L().FindScoringRule(2, 2)->GetTargetRecord(), f.L().GetTarget(2));
  }
  {
    ReaderFixture f;
    ShippedLayoutTexts texts;
    // Set before the load, since the names of targets, traps and stands are replaced while
    // loading.
    f.L().SetLayoutTexts(texts);
    ASSERT_EQ(load(f, "sporting-messages"), 0);
    EXPECT_STREQ(f.L().GetTarget(2)->name, L"Springing teal");
    EXPECT_STREQ(f.L().GetTrap(1)->name, L"Valley side");
    EXPECT_STREQ(f.L().GetStand(2)->name, L"Bottom stand");
    EXPECT_EQ(f.L().GetSecondInfoText(), L"Shoot the pair from the second stand.");
    EXPECT_EQ(f.L().GetDisplayName(), L"Valley sporting");
  }
}

}  // namespace
}  // namespace vk::testing
