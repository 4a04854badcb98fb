/*
 * Checks the table of game target kinds against a second copy written out here, so that an
 * accidental change to any cell fails with its row number. Two further tests cover what the rest
 * of the program can rely on: display numbers that run without gaps or repeats, and picture names
 * built from a kind and a frame number. The rows are compared by position, so the order of the
 * table counts as well as its contents.
 */
#include "sessions/game_kinds.h"
#include "memory_platform.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <set>
#include <string>

namespace {

using vk::testing::U8;

struct Row {
  int display;
  const wchar_t* image;
  int frames;
  // Held as double and narrowed to float at the comparison. Compared directly, a float 0.05
  // widened to double would differ from the double 0.05.
  double hr, cx, hx, hy;
  const wchar_t* fall;
  const wchar_t* subTarget;
};

// The table as it is published, row by row.
const Row kExpected[] = {
    {223, L"rabbit", 1, 0.05, 0.35, 0.175, 0.18, nullptr, nullptr},
    {200, L"boar", 1, 0.2, 1.5, 0.75, 0.68, nullptr, nullptr},
    {228, L"runningrabbit", 1, 0.05, 0.35, 0.175, 0.14, nullptr, nullptr},
    {224, L"rabbitlr", 7, 0.08, 0.35, 0.175, 0.14, nullptr, nullptr},
    {225, L"rabbitrl", 7, 0.08, 0.35, 0.175, 0.14, nullptr, nullptr},
    {226, L"rat", 1, 0.03, 0.3, 0.1, 0.1, nullptr, nullptr},
    {229, L"squirrel", 1, 0.03, 0.3, 0.14, 0.14, nullptr, nullptr},
    {201, L"boarlr", 7, 0.2, 1.35, 0.65, 0.65, nullptr, nullptr},
    {202, L"boarrl", 7, 0.2, 1.35, 0.65, 0.65, nullptr, nullptr},
    {211, L"boarfront", 1, 0.2, 1.5, 0.75, 0.68, nullptr, nullptr},
    {212, L"frontrlboar", 4, 0.2, 1.35, 0.65, 0.65, nullptr, nullptr},
    {203, L"deera", 1, 0.18, 1.8, 0.95, 0.85, nullptr, nullptr},
    {204, L"deerb", 1, 0.18, 1.8, 0.65, 0.85, nullptr, nullptr},
    {205, L"deerc", 1, 0.18, 1.8, 0.65, 0.85, nullptr, nullptr},
    {206, L"deerlr", 18, 0.18, 1.8, 1.0, 0.85, nullptr, nullptr},
    {207, L"deerrl", 18, 0.18, 1.8, 0.65, 0.9, nullptr, nullptr},
    {227, L"runningdeer", 1, 0.15, 1.8, 0.65, 0.9, nullptr, nullptr},
    {208, L"duck", 1, 0.04, 0.4, 0.18, 0.2, nullptr, nullptr},
    {209, L"ducklr", 8, 0.05, 0.35, 0.175, 0.14, nullptr, nullptr},
    {210, L"duckrl", 8, 0.05, 0.35, 0.175, 0.14, nullptr, nullptr},
    {230, L"teal", 7, 0.05, 0.35, 0.175, 0.14, nullptr, nullptr},
    {221, L"pigeonlr", 8, 0.06, 0.65, 0.35, 0.38, nullptr, nullptr},
    {222, L"pigeonrl", 8, 0.06, 0.65, 0.3, 0.38, nullptr, nullptr},
    {219, L"pheasantlr", 8, 0.06, 0.35, 0.175, 0.14, nullptr, nullptr},
    {220, L"pheasantrl", 8, 0.06, 0.35, 0.175, 0.14, nullptr, nullptr},
    {213, L"grouselr", 6, 0.04, 0.4, 0.24, 0.22, nullptr, nullptr},
    {214, L"grouserl", 6, 0.04, 0.4, 0.2, 0.25, nullptr, nullptr},
    {215, L"multibirda", 7, 0.05, 1.35, 1.05, 0.65, L"multibirdhit", nullptr},
    {216, L"multibirdb", 7, 0.05, 1.35, 0.27, 0.68, L"multibirdhit", nullptr},
    {217, L"multibirdc", 6, 0.04, 3.4, 1.4, 1.85, L"multibirdhitc", nullptr},
    {218, L"multibird", 7, 0.05, 1.35, 1.05, 0.65, L"multibirdhit", nullptr},
    {231, L"nato11", 1, 0.1, 1.0, 0.5, 1.1, nullptr, nullptr},
    {232, L"lollipop", 1, 0.05, 0.65, 0.325, 0.81, nullptr, L"0.05/0.05/nato11a"},
};
// kExpected takes its size from its rows, so a row added to only one of the tables stops the build
// here, before the loop below could read past the end.
static_assert(sizeof kExpected / sizeof kExpected[0] == kGameTargetKindCount, "33 rows");

std::wstring Text(const wchar_t* s) { return s == nullptr ? L"<none>" : s; }

TEST(GameKinds, TableMatchesCellByCell) {
  for (int i = 0; i < kGameTargetKindCount; ++i) {
    const GameTargetKind& kind = kGameTargetKinds[i];
    const Row& row = kExpected[i];
    SCOPED_TRACE("row " + std::to_string(i + 1));
    EXPECT_EQ(kind.display, row.display);
    EXPECT_EQ(Text(kind.image), Text(row.image));
    EXPECT_EQ(kind.frames, row.frames);
    // Each value is the float nearest to the published decimal.
    EXPECT_EQ(kind.hr, static_cast<float>(row.hr));
    EXPECT_EQ(kind.cx, static_cast<float>(row.cx));
    EXPECT_EQ(kind.hx, static_cast<float>(row.hx));
    EXPECT_EQ(kind.hy, static_cast<float>(row.hy));
    EXPECT_EQ(Text(kind.fall), Text(row.fall));
    EXPECT_EQ(Text(kind.subTarget), Text(row.subTarget));
  }
}

TEST(GameKinds, DisplayNumbersCoverTheDesignerMessagesOnce) {
  std::set<int> displays;
  for (const GameTargetKind& kind : kGameTargetKinds) {
    displays.insert(kind.display);
  }
  // The three checks work together: 33 different whole numbers with 200 as the lowest and 232 as
  // the highest must be every number from 200 to 232. A repeated number would make the set smaller
  // than 33.
  EXPECT_EQ(displays.size(), 33u);
  EXPECT_EQ(*displays.begin(), 200);
  EXPECT_EQ(*displays.rbegin(), 232);
  // The first row is the designer's default kind.
  EXPECT_STREQ(kGameTargetKinds[0].image, L"rabbit");
}

TEST(GameKinds, PictureNames) {
  const GameTargetKind& rabbit = kGameTargetKinds[0];
  // Picked by position: row 15 has 18 frames and row 11 has 4, while the first row has a single
  // one. Moving rows in the table means changing these indexes.
  const GameTargetKind& deer = kGameTargetKinds[14];
  const GameTargetKind& boar = kGameTargetKinds[10];
  struct Case {
    const GameTargetKind* kind;
    int frame;
    const char* name;
  };
  // A kind with one frame gets its bare name, one with several gets "_" and the frame number.
  // Frames count from 1 to the kind's frames; just outside, as with 0 and 19 for the 18 frames of
  // deerlr, the name is empty.
  const Case cases[] = {
      {&rabbit, 1, "rabbit.png"},      {&rabbit, 2, ""}, {&deer, 1, "deerlr_1.png"},
      {&deer, 18, "deerlr_18.png"},    {&deer, 19, ""},  {&deer, 0, ""},
      {&boar, 4, "frontrlboar_4.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(U8(GameKindPictureName(*c.kind, c.frame)), c.name) << U8(CString(c.kind->image)) << " " << c.frame;
  }
  EXPECT_STREQ(kGameImageFolder, L"Images\\Game\\");
}

}  // namespace
