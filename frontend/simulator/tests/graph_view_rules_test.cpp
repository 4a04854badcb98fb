// The 3D view's portable rules, each by a table.
#include <gtest/gtest.h>

#include <string>

#include "data/gun_details.h"
#include "foundation/tests/memory_platform.h"
#include "simulator/graph_view_rules.h"

namespace {

using namespace graph_view;

// Checks the view's rules that need no window and no engine: distance texts, world file options,
// keys, slide steps, panel and button places, message items and the gun's part of the shooter
// record. The functions are called directly with plain values, and most tests walk a table of
// inputs and expected answers. A failing row names its input through the text streamed into the
// check. Just the gun test needs more, an application object on a fake platform.
TEST(GraphViewRules, DistancesAsTheUserReadsThem) {
  struct Case {
    double metres;
    bool imperial, longForm;
    const char* text;
  } cases[] = {
      {1.5, false, false, "1.50m"},      {-2.345, false, true, "-2.35m"},  // metric keeps the sign
      {1.5, true, false, "4' 11.1\""},   {1.5, true, true, "1.64yds"},
      {-1.5, true, false, "4' 11.1\""},   // imperial shows the size
      {1.8278, true, false, "6' 0.0\""},  // the inches rounded before the feet: never 5' 12.0"
      {0.0, true, false, "0' 0.0\""},    {0.3047, true, false, "1' 0.0\""},
  };
  // Worked rows: 1.5 m is 4.921 ft, so 4' 11.1" in the short imperial form and 1.64yds in the long
  // one. 1.8278 m is 71.96 inches, that is 5 ft and 11.96 in; the inches round to 12.0, which has
  // to carry into the feet and give 6' 0.0".
  for (const Case& c : cases) EXPECT_EQ(FormatDistance(c.metres, c.imperial, c.longForm).ToUtf8(), c.text) << c.metres;
}

// The library text is appended when an options line asks for it, wherever that line stands. A text
// with no options line gets default colours 13 and 14, unless it defines colour 13 itself. The
// rows also fix the matching: "uselibrary" is accepted in either case, but "#OPTIONS" in capitals
// does not count as an options line, so that text gets the colours instead.
TEST(GraphViewRules, WorldOptions) {
  // Starts with a line break of its own, which is what separates it from a world text that ends
  // without one.
  const std::string library = "\r\nFUNCTION AddStand Id, X, Y { }\r\n";
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"#Options UseLibrary\r\nCUBE", "#Options UseLibrary\r\nCUBE\r\nFUNCTION AddStand Id, X, Y { }\r\n"},
      {"#Options night\r\n#Options uselibrary",
       "#Options night\r\n#Options uselibrary\r\nFUNCTION AddStand Id, X, Y { }\r\n"},
      {"CUBE", "CUBE\r\nrgb 200,200,200 as 13\r\nrgb 217,215,144 as 14\r\n"},
      {"RGB 1,2,3 as 13\r\nCUBE", "RGB 1,2,3 as 13\r\nCUBE"},  // its own colour 13
      {"#Options night\r\nCUBE", "#Options night\r\nCUBE"},    // options without the library
      {"#OPTIONS uselibrary\r\nCUBE",
       "#OPTIONS uselibrary\r\nCUBE\r\nrgb 200,200,200 as 13\r\nrgb 217,215,144 as 14\r\n"},
      {"CUBE\r\n#Options uselibrary", "CUBE\r\n#Options uselibrary\r\nFUNCTION AddStand Id, X, Y { }\r\n"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    ApplyWorldOptions(text, library);
    EXPECT_EQ(text, c.expected) << c.text;
  }
}

// Keys 0x61 to 0x69 form a three by three grid: the number rises with x inside a row and with y
// from row to row, so 0x61 moves by (-0.5, -0.5) and 0x69 by (0.5, 0.5). The middle key, 0x65,
// moves nothing and just asks for a new picture. Keys without a meaning must give kNone with zero
// axis, angle and move.
TEST(GraphViewRules, KeysMoveAndTurnByTheSteps) {
  struct Case {
    unsigned key;
    KeyAction::Kind kind;
    int axis;
    float angle;
    float x, y, z;
  } cases[] = {
      {kKeyPageUp, KeyAction::kPivot, 1, 2, 0, 0, 0},
      {kKeyPageDown, KeyAction::kPivot, 1, -2, 0, 0, 0},
      {kKeyEnd, KeyAction::kPivot, 0, 2, 0, 0, 0},
      {kKeyHome, KeyAction::kPivot, 0, -2, 0, 0, 0},
      {kKeyLeft, KeyAction::kPan, 0, -2, 0, 0, 0},
      {kKeyRight, KeyAction::kPan, 0, 2, 0, 0, 0},
      {kKeyUp, KeyAction::kPan, 1, -2, 0, 0, 0},
      {kKeyDown, KeyAction::kPan, 1, 2, 0, 0, 0},
      {kKeyInsert, KeyAction::kPerspective, 0, 0, 0, 0, 0},
      {kKeyDelete, KeyAction::kOrthographic, 0, 0, 0, 0, 0},
      {0x61, KeyAction::kMove, 0, 0, -0.5f, -0.5f, 0},
      {0x62, KeyAction::kMove, 0, 0, 0, -0.5f, 0},
      {0x63, KeyAction::kMove, 0, 0, 0.5f, -0.5f, 0},
      {0x64, KeyAction::kMove, 0, 0, -0.5f, 0, 0},
      {0x65, KeyAction::kRenderOnly, 0, 0, 0, 0, 0},
      {0x66, KeyAction::kMove, 0, 0, 0.5f, 0, 0},
      {0x67, KeyAction::kMove, 0, 0, -0.5f, 0.5f, 0},
      {0x68, KeyAction::kMove, 0, 0, 0, 0.5f, 0},
      {0x69, KeyAction::kMove, 0, 0, 0.5f, 0.5f, 0},
      {kKeyAdd, KeyAction::kMove, 0, 0, 0, 0, 0.5f},
      {kKeySubtract, KeyAction::kMove, 0, 0, 0, 0, -0.5f},
      {0x41, KeyAction::kNone, 0, 0, 0, 0, 0},
      {kKeyPad0, KeyAction::kNone, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // 0.5 is the step of a move and 2.0 the step of a turn. They differ so that a mix-up of the
    // two shows in the table.
    const KeyAction a = ActionOfKey(c.key, 0.5, 2.0);
    EXPECT_EQ(a.kind, c.kind) << c.key;
    EXPECT_EQ(a.axis, c.axis) << c.key;
    EXPECT_FLOAT_EQ(a.angle, c.angle) << c.key;
    EXPECT_FLOAT_EQ(a.move[0], c.x) << c.key;
    EXPECT_FLOAT_EQ(a.move[1], c.y) << c.key;
    EXPECT_FLOAT_EQ(a.move[2], c.z) << c.key;
  }
}

// A step that would pass the goal lands on it: 90 + 30 gives 100, not 120. A step of 0 goes to the
// goal at once, since a slide would otherwise never end, and so does a step that points away from
// the goal, as in 20 towards 0 by +30.
TEST(GraphViewRules, SlideStepsStopAtTheGoal) {
  struct Case {
    int position, goal, step, next;
  } cases[] = {{0, 100, 30, 30}, {90, 100, 30, 100}, {100, 0, -30, 70},
               {20, 0, 30, 0},   {50, 50, 10, 50},   {10, 100, 0, 100}};
  for (const Case& c : cases) EXPECT_EQ(NextSlide(c.position, c.goal, c.step), c.next) << c.position << " " << c.goal;
}

// The panel keeps 60 px from the bottom, so it runs from 540 up to 440 for a table 100 high, and
// the box around it reaches 30 px further out.
TEST(GraphViewRules, PanelsSitAtTheBottomAndGrowForACaption) {
  // 800 x 600 view, a table of 300 x 100.
  PanelPlace p = PlacePanel(800, 600, 300, 100, false, false, true);
  EXPECT_TRUE(p.shown);
  EXPECT_EQ(p.panel.left, 90);
  EXPECT_EQ(p.panel.bottom, 540);
  EXPECT_EQ(p.panel.top, 440);
  EXPECT_EQ(p.box.left, 60);
  EXPECT_EQ(p.box.bottom, 570);
  EXPECT_TRUE(IsEmpty(p.band));
  EXPECT_EQ(p.help.right - p.help.left, 41);
  EXPECT_EQ(p.help.bottom - p.help.top, 41);

  // With the caption the top moves from 440 to 402. The table is just 120 wide, so the 200 px band
  // sets the panel's width.
  p = PlacePanel(800, 600, 120, 100, true, false, true);  // caption: 38 px more, the band 200 wide
  EXPECT_EQ(p.panel.top, 402);
  EXPECT_EQ(p.panel.right - p.panel.left, 200);
  EXPECT_EQ(p.band.top, 506);
  EXPECT_EQ(p.band.bottom, 536);
  EXPECT_EQ(p.band.right - p.band.left, 200);
  EXPECT_EQ((p.band.left + p.band.right) / 2, (p.panel.left + p.panel.right) / 2);

  p = PlacePanel(800, 600, 300, 100, false, true, true);  // the second panel on the right
  EXPECT_EQ(p.panel.right, 740);
  EXPECT_EQ(p.panel.left, 440);

  // 150 - 60 - 100 puts the panel's top at -10, so it is not shown. A view 161 high puts it at 1,
  // which is enough, although the box around it would then begin above the view.
  EXPECT_FALSE(PlacePanel(800, 150, 300, 100, false, false, true).shown);  // would reach the top
  EXPECT_TRUE(PlacePanel(800, 161, 300, 100, false, false, true).shown);
}

// Buttons are 25 px squares, 5 px from the top and the right edge, and each next one starts 30 px
// further left.
TEST(GraphViewRules, TheButtonStripFromTheRight) {
  const std::vector<StripButton> two = PlaceButtons(512 | 1, 800);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].bit, 512u);
  EXPECT_EQ(two[0].rect.right, 795);
  EXPECT_EQ(two[0].rect.left, 770);
  EXPECT_EQ(two[0].rect.top, 5);
  EXPECT_EQ(two[0].rect.bottom, 30);
  EXPECT_EQ(two[1].bit, 1u);
  EXPECT_EQ(two[1].rect.right, 765);  // 30 px left of the previous one
  EXPECT_EQ(PlaceButtons(512 | 256 | 2 | 1, 800).size(), 4u);
  // With mask 513 the buttons cover x 770 to 795 and 740 to 765, so x 767 falls into the gap and y
  // 31 lies below the strip; both give 0. With mask 3, bit 2 takes the rightmost place, which
  // shows that absent buttons leave no hole.
  struct Case {
    unsigned mask;
    int x, y;
    unsigned bit;
  } cases[] = {{513, 750, 10, 1}, {513, 780, 10, 512}, {513, 767, 10, 0}, {513, 750, 31, 0},
               {3, 780, 20, 2},   {3, 750, 20, 1},     {0, 780, 20, 0}};
  for (const Case& c : cases) EXPECT_EQ(ButtonAt(c.mask, 800, c.x, c.y), c.bit) << c.mask << " " << c.x;
}

// Two digits are read as one number when such an item exists: !12 gives item 12, "1200". There is
// no item 13, so !13 is read as item 1 followed by a plain 3, "1003". An exclamation mark without
// a number after it stays as it is.
TEST(GraphViewRules, ItemsOfAMessage) {
  std::vector<CString> items;
  for (int i = 1; i <= 12; ++i) items.push_back(CString(std::to_wstring(i * 100)));
  EXPECT_EQ(InsertItems(L"!1-!2 !10|!12 !13 !x!", items).ToUtf8(), "100-200 1000|1200 1003 !x!");
}

TEST(GraphViewRules, TheShooterRecordOfAGun) {
  vk::testing::FakePlatform platform;
  CAppData app(platform);
  app.SetDefaults(2);
  struct Case {
    int type, configuration, laser;
    float first[2], second[2];
    std::uint16_t barrel;
  } cases[] = {
      {gun::kShotgun, gun::kOverAndUnder, 1, {0, 0.02f}, {0, 0.042f}, 1},
      {gun::kShotgun, gun::kSideBySide, 2, {-0.011f, 0.02f}, {0.011f, 0.02f}, 2},
      {gun::kShotgun, gun::kSingleBarrel, 5, {0, 0.02f}, {0, 0.02f}, 2},  // above 2 gives 2
      {gun::kShotgun, 7, 1, {9, 9}, {9, 9}, 1},                           // the settings' values stay
      {gun::kRifle, gun::kSideBySide, 1, {0, 0}, {0, 0}, 1},
      {gun::kPistol, gun::kOverAndUnder, 1, {0, 0}, {0, 0}, 1},
  };
  // With a bead distance of 0.02 and barrels 0.022 apart, over and under gives heights 0.02 and
  // 0.042, and side by side gives -0.011 and 0.011 at the same height. The 9s show what is left
  // alone: an unknown configuration keeps them, while a rifle or pistol sets zeros whatever its
  // configuration.
  for (const Case& c : cases) {
    CGunDetails gun(app, c.type);
    gun.BarrelConfiguration = c.configuration;
    gun.BarrelWithLaser = c.laser;
    gun.BeadBarrelDistance = 0.02;
    gun.DistanceBetweenBarrels = 0.022;
    ShooterRecord record{};
    record.eyeHeight = 1.6f;
    record.muzzleAngle1 = record.muzzleAngle2 = 3;
    BarrelEntry entries[4] = {{12, 9, 9}, {12, 9, 9}, {12, 9, 9}, {12, 9, 9}};
    // Index 0 writes entries 0 and 1, so entry 2 must still hold 9. An eye height of -1 means none
    // is given, and the 1.6 already in the record stays.
    ApplyGunToShooter(record, entries, &gun, 0, -1);
    EXPECT_FLOAT_EQ(record.eyeHeight, 1.6f);
    EXPECT_EQ(record.barrelInUse, c.barrel) << c.type << " " << c.configuration;
    EXPECT_FLOAT_EQ(entries[0].lateral, c.first[0]) << c.configuration;
    EXPECT_FLOAT_EQ(entries[0].vertical, c.first[1]) << c.configuration;
    EXPECT_FLOAT_EQ(entries[1].lateral, c.second[0]) << c.configuration;
    EXPECT_FLOAT_EQ(entries[1].vertical, c.second[1]) << c.configuration;
    EXPECT_FLOAT_EQ(entries[2].lateral, 9);
    EXPECT_FLOAT_EQ(record.muzzleAngle1, 3);
  }
  ShooterRecord record{};
  record.muzzleAngle1 = record.muzzleAngle2 = 3;
  BarrelEntry entries[4] = {};
  // Without a gun the muzzle angles are cleared, where a gun leaves them at 3. The eye height is
  // positive this time and is taken over.
  ApplyGunToShooter(record, entries, nullptr, 1, 1.75);
  EXPECT_FLOAT_EQ(record.eyeHeight, 1.75f);
  EXPECT_FLOAT_EQ(record.muzzleAngle1, 0);
  EXPECT_FLOAT_EQ(record.muzzleAngle2, 0);
}

}  // namespace
