#include "modes/history_pages.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "data/user_details.h"
#include "data/world_definition.h"
#include "modes/game_items.h"
#include "modes_test_support.h"
#include "results/page_items.h"

namespace vk::testing {
namespace {

class FakeHistorySource : public HistoryPageSource {
 public:
  bool hasPicture = true;
  // 0.5 m wide, 0.25 m high; the aim point 0.3 m from its left and 0.1 m from its top.
  HistoryTargetPicture picture{L"C:\\Images\\Game\\pheasantlr_1.png", 200, 100, 0.5, 0.3, 0.1};
  std::vector<int> asked;
  CString EntryDate(std::int64_t t) override { return CString::FromUtf8("date " + std::to_string(t)); }
  CString HeaderDate(std::int64_t t) override { return CString::FromUtf8("header " + std::to_string(t)); }
  bool FindTargetPicture(const TargetHistoryEntry& entry, HistoryTargetPicture& out) override {
    asked.push_back(entry.targetNumber);
    if (hasPicture) out = picture;
    return hasPicture;
  }
};

// An item as (kind, text, x, y, w, h) and its value where it matters (font, colour).
std::string Describe(const PageItem& item) {
  std::string s = std::to_string(item.kind) + "," + item.text.ToUtf8() + "," + std::to_string(item.x) + "," +
                  std::to_string(item.y) + "," + std::to_string(item.w) + "," + std::to_string(item.h);
  if (item.kind == kPageFont) s += "," + std::to_string(item.value) + "/" + std::to_string(item.size);
  if (item.kind == kPageColour) s += "," + std::to_string(item.value);
  return s;
}
std::vector<std::string> Items(const PageItemList& page, int kind = -1) {
  std::vector<std::string> out;
  for (const PageItem& item : page.Items())
    if (kind < 0 || item.kind == kind) out.push_back(Describe(item));
  return out;
}

std::unique_ptr<TargetHistoryEntry> RifleEntry(std::int64_t time, std::vector<float> shots) {
  auto entry = std::make_unique<TargetHistoryEntry>(static_cast<int>(shots.size() / 2), 0.2, 50, 1.2);
  entry->time = time;
  for (size_t i = 0; i + 1 < shots.size(); i += 2) entry->AddShot(nullptr, &shots[i]);
  return entry;
}
std::unique_ptr<TargetHistoryEntry> GroupEntry(std::int64_t time, int target, std::vector<float> shots) {
  auto entry = std::make_unique<TargetHistoryEntry>(static_cast<int>(shots.size() / 2), 0, 0, 0);
  entry->time = time;
  entry->targetNumber = target;
  entry->fromTargetGroup = true;
  for (size_t i = 0; i + 1 < shots.size(); i += 2) entry->AddShot(nullptr, &shots[i]);
  return entry;
}

TEST(HistoryPages, OneRifleEntryHasItsDateScoreAndRingFace) {
  FakeHistorySource source;
  PageItemList page;
  auto entry = RifleEntry(77, {0.0123f, 0, 0.5f, 0});  // a 9 and a shot off the face
  const TargetHistoryEntry* entries[] = {entry.get()};
  BuildHistoryPage(page, source, nullptr, entries, nullptr, 1);
  const std::vector<std::string> items = Items(page);
  ASSERT_GE(items.size(), 8u);
  EXPECT_EQ(items[0], "1,,0,0,0,0,0");
  EXPECT_EQ(items[1], "0,,0,0,0,0,2/130");
  EXPECT_EQ(items[2], "12,date 77,50,50,900,50");
  EXPECT_EQ(items[3], "0,,0,0,0,0,1/200");
  EXPECT_EQ(items[4], "12,9 / 20,50,100,900,80");
  // The face: grey disc of d / 2 = 200 at the page's centre, ten rings.
  EXPECT_EQ(items[6], "22,,500,500,200,200");
  EXPECT_EQ(Items(page, kPageCircle).size(), 10u + 1u);  // the rings and the one mark's outline
  // Only the shot inside +-d is marked: 0.0123 x 800 / 0.2 = 49.
  EXPECT_EQ(Items(page, kPageFilledCircle), (std::vector<std::string>{"22,,500,500,200,200", "22,,49,0,10,10"}));
  EXPECT_TRUE(source.asked.empty());
}

TEST(HistoryPages, DrawToPageMarksShotsWithinTheFaceOnly) {
  struct Case {
    float x, y;
    bool marked;
    int m, o;
  } cases[] = {
      {0, 0, true, 0, 0},       {0.1f, -0.1f, true, 200, -200},  // on the edge of +-d (d = 200)
      {0.101f, 0, false, 0, 0}, {0, -0.11f, false, 0, 0},       {-0.025f, 0.01f, true, -50, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    RifleTargetScore group(1, 0.2, 0, 0);
    const float shot[2] = {c.x, c.y};
    group.AddShot(nullptr, shot);
    PageItemList page;
    const rifle::PageBox box{100, 100, 500, 500};  // e = 400, d = 200
    group.DrawToPage(page, &box, 5);
    const std::vector<std::string> marks = Items(page, kPageFilledCircle);
    ASSERT_EQ(marks.size(), c.marked ? 2u : 1u);
    EXPECT_EQ(marks[0], "22,,300,300,100,100");
    if (c.marked) {
      EXPECT_EQ(marks[1], "22,," + std::to_string(c.m) + "," + std::to_string(c.o) + ",5,5");
    }
  }
}

TEST(HistoryPages, EightEntriesWithAHeaderFillTwoColumnsOfFour) {
  FakeHistorySource source;
  std::vector<std::unique_ptr<TargetHistoryEntry>> owned;
  std::vector<const TargetHistoryEntry*> entries;
  for (int k = 0; k < 8; ++k) {
    owned.push_back(k % 2 == 0 ? RifleEntry(k, {0, 0}) : GroupEntry(k, k, {0.1f, 0.1f}));
    entries.push_back(owned.back().get());
  }
  const HistoryPageHeader header{L"Ann Smith", true, 1797249600};
  PageItemList page;
  BuildHistoryPage(page, source, &header, entries.data(), nullptr, 8);
  const std::vector<std::string> items = Items(page);
  EXPECT_EQ(items[0], "0,,0,0,0,0,2/140");
  EXPECT_EQ(items[1], "12,Ann Smith,50,30,500,25");
  EXPECT_EQ(items[2], "0,,0,0,0,0,1/120");
  EXPECT_EQ(items[3], "12,header 1797249600,650,30,300,25");
  std::vector<std::string> frames, texts;
  for (const PageItem& item : page.Items()) {
    if (item.kind == kPageRectangle) frames.push_back(Describe(item));
    if (item.kind == kPageText && item.y > 30) texts.push_back(Describe(item));
  }
  std::vector<std::string> expectedFrames;
  for (int k = 0; k < 8; ++k) {
    const int x0 = (k / 4) * 500, y0 = 30 + (k % 4) * 210;
    expectedFrames.push_back("10,," + std::to_string(x0 + 40) + "," + std::to_string(y0 + 50) + ",420,210");
  }
  EXPECT_EQ(frames, expectedFrames);
  // Rifle entries: the score, then the date; target groups the date only.
  EXPECT_EQ(texts[0], "12,10 / 10,50,120,130,60");
  EXPECT_EQ(texts[1], "12,date 0,50,90,130,20");
  EXPECT_EQ(texts[2], "12,date 1,50,300,130,20");
  EXPECT_EQ(texts.back(), "12,date 7,550,720,130,20");
  // The layout pictures in their boxes (x0 + 150, y0 + 70) - (x0 + 350, y0 + 270).
  EXPECT_EQ(source.asked, (std::vector<int>{1, 3, 5, 7}));
  const std::vector<std::string> images = Items(page, kPageImage);
  ASSERT_EQ(images.size(), 4u);
  // Box 200 x 200: 170 available, s = 200 / 170; 170 x 85 centred at (250, 30 + 210 + 170).
  EXPECT_EQ(images[0], "17,C:\\Images\\Game\\pheasantlr_1.png,165,367,170,85");
}

TEST(HistoryPages, ATargetGroupEntryIsItsLayoutPictureWithMarks) {
  FakeHistorySource source;
  auto entry = GroupEntry(5, 2, {0.125f, 0.125f, -0.25f, 0});
  const TargetHistoryEntry* entries[] = {entry.get()};
  PageItemList page;
  BuildHistoryPage(page, source, nullptr, entries, nullptr, 1);
  // 200 x 100 pixels in 900 x 900: s = 200 / 900, 900 x 450 at the page's centre; a 0.5 m target,
  // 1800 page units a metre; the aim point at (50 + 0.3 x 1800, 275 + 0.1 x 1800) = (590, 455).
  const std::vector<std::string> items = Items(page);
  const std::vector<std::string> expected = {
      "1,,0,0,0,0,0",           "0,,0,0,0,0,2/130",
      "12,date 5,50,50,900,50", "17,C:\\Images\\Game\\pheasantlr_1.png,50,275,900,450",
      "1,,0,0,0,0,204",
      "22,,815,230,10,10",  // 0.125 right, 0.125 up: right of the aim point and above it
      "1,,0,0,0,0,16777215",    "21,,815,230,10,10",
      "1,,0,0,0,0,204",         "22,,140,455,10,10",
      "1,,0,0,0,0,16777215",    "21,,140,455,10,10",
  };
  EXPECT_EQ(items, expected);
}

// Where a shot lands on the page against the aim point, large and in a cell: a shot up and to the
// right of the aim point (y upward, as the group keeps it) is up and to the right on the page, as
// the screen's plot draws it.
TEST(HistoryPages, MarksStandWhereTheScreensPlotPutsThemFromTheAimPoint) {
  struct Case {
    float x, y;
    int dx, dy;  // the mark's sign against the aim point on the page (y downward)
  } cases[] = {{0.05f, 0.02f, 1, -1}, {-0.04f, -0.01f, -1, 1}, {0, 0.1f, 0, -1}, {0.1f, 0, 1, 0}, {0, 0, 0, 0}};
  // In a cell: box (150, 70) - (350, 270), 170 x 85 at (165, 127); 340 page units a metre.
  struct Layout {
    int n;
    int aimX, aimY;
  } layouts[] = {{1, 590, 455}, {2, 165 + 102, 127 + 34}};
  for (const Layout& l : layouts) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(l.n) + ": " + std::to_string(c.x) + ", " + std::to_string(c.y));
      FakeHistorySource source;
      auto entry = GroupEntry(5, 2, {c.x, c.y});
      const TargetHistoryEntry* entries[] = {entry.get(), entry.get()};
      PageItemList page;
      BuildHistoryPage(page, source, nullptr, entries, nullptr, l.n);
      const PageItem* mark = nullptr;
      for (const PageItem& item : page.Items())
        if (item.kind == kPageFilledCircle && mark == nullptr) mark = &item;
      ASSERT_NE(mark, nullptr);
      auto sign = [](int v) { return (v > 0) - (v < 0); };
      EXPECT_EQ(sign(mark->x - l.aimX), c.dx) << mark->x;
      EXPECT_EQ(sign(mark->y - l.aimY), c.dy) << mark->y;
    }
  }
}

// A damaged file's shot that is no number gets no mark; the others keep theirs.
TEST(HistoryPages, AShotThatIsNoNumberIsNotMarked) {
  FakeHistorySource source;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  auto entry = GroupEntry(5, 2, {nan, 0, 0, inf, 0.125f, 0.125f});
  const TargetHistoryEntry* entries[] = {entry.get()};
  PageItemList page;
  BuildHistoryPage(page, source, nullptr, entries, nullptr, 1);
  EXPECT_EQ(Items(page, kPageFilledCircle), (std::vector<std::string>{"22,,815,230,10,10"}));
}

TEST(HistoryPages, AMissingPictureOrATargetWithoutWidthDrawsNothing) {
  auto entry = GroupEntry(5, 2, {0.1f, 0.05f});
  const TargetHistoryEntry* entries[] = {entry.get()};
  struct Case {
    bool found;
    int width, height;
    double targetWidth;
  } cases[] = {
      {false, 200, 100, 0.5}, {true, 0, 100, 0.5}, {true, 200, 0, 0.5}, {true, 200, 100, 0}, {true, 200, 100, -1}};
  for (const Case& c : cases) {
    FakeHistorySource source;
    source.hasPicture = c.found;
    source.picture.width = c.width;
    source.picture.height = c.height;
    source.picture.targetWidth = c.targetWidth;
    PageItemList page;
    BuildHistoryPage(page, source, nullptr, entries, nullptr, 1);
    EXPECT_EQ(Items(page).size(), 3u) << c.width << " " << c.height << " " << c.targetWidth;  // the date only
  }
}

TEST(HistoryPages, TitlesReplaceTheDatesAndMissingResultsKeepTheirFrames) {
  FakeHistorySource source;
  auto a = RifleEntry(1, {0, 0});
  const TargetHistoryEntry* entries[] = {a.get(), nullptr};
  const CString first = L"Pheasant", second = L"Rabbit";
  const CString* titles[] = {&first, &second};
  PageItemList page;
  BuildHistoryPage(page, source, nullptr, entries, titles, 2);
  const std::vector<std::string> texts = Items(page, kPageText);
  EXPECT_EQ(texts, (std::vector<std::string>{"12,10 / 10,50,90,130,60", "12,Pheasant,50,60,130,20",
                                             "12,Rabbit,50,290,130,20"}));
  EXPECT_EQ(Items(page, kPageRectangle).size(), 2u);
  // One title alone: the given title in the current font.
  PageItemList one;
  BuildHistoryPage(one, source, nullptr, entries, titles, 1);
  EXPECT_EQ(Items(one, kPageText)[0], "12,Pheasant,50,50,900,50");
  EXPECT_EQ(history::PageCount(0), 1);
  EXPECT_EQ(history::PageCount(8), 1);
  EXPECT_EQ(history::PageCount(9), 2);
  EXPECT_EQ(history::PageCount(16), 2);
  EXPECT_EQ(history::PageCount(17), 3);
}

// The woodland layout's two targets, each with its game target; a third number names none.
TEST(HistoryPages, ALayoutTargetsPictureIsItsGameTargetsFirstPicture) {
  ModesFixture f;
  f.pictures.sizes[f.Install(L"Images\\Game\\rabbitlr_1.png").GetString()] = {128, 96};
  GameModeItems items{f.context};
  CWorldDefinition layout{*f.app.app};
  layout.SetItemFactory(items);
  const wchar_t* text =
      L"#VERSION 4\r\n#Stand \"Peg\", 0, 0, 0, 0\r\n"
      L"TRAP 1, \"Wood\", 0, 40, 4, 0, -30, 6\r\nTRAP 2, \"Ride\", -25, 20, 0, 25, 20, 0\r\n"
      L"#Target \"Pheasant\", 1, 1, 0, 0, S, 0\r\n#Target \"Rabbit\", 1, 2, 0, 0, S, -20\r\n"
      L"#Target \"Clay\", 1, 1, 0, 0, S, 0\r\n"
      L"#Game 1, 1, \"pheasant-drive\", 0.5, 0.06, pheasantlr, 1, 0.35, 0.175, 0.14\r\n"
      L"#Game 2, 2, \"rabbit-ride\", 0.2, 0.08, rabbitlr, 7, 0.3, 0.175, 0.14\r\n";
  ASSERT_EQ(layout.Load(text, CWorldDefinition::kLoadText), 0);
  HistoryTargetPicture picture;
  ASSERT_TRUE(FindLayoutTargetPicture(layout, 2, picture));
  EXPECT_EQ(picture.path, f.Install(L"Images\\Game\\rabbitlr_1.png"));
  EXPECT_EQ(picture.width, 128);
  EXPECT_EQ(picture.height, 96);
  EXPECT_EQ(picture.targetWidth, 0.3);
  // The aim point the marks are placed from: the hit model's, from the picture's top-left.
  EXPECT_FLOAT_EQ(static_cast<float>(picture.aimX), 0.175f);
  EXPECT_FLOAT_EQ(static_cast<float>(picture.aimY), 0.14f);
  EXPECT_TRUE(FindLayoutTargetPicture(layout, 1, picture));
  for (int number : {0, 3, 4, -1}) EXPECT_FALSE(FindLayoutTargetPicture(layout, number, picture)) << number;
}

// A squad member's results per target come from his own shot group: a target he has not shot
// is none, one he has shot his positions as a target-group entry.
TEST(HistoryPages, SquadResultsAreTheMembersOwnGroups) {
  StartedApp app;
  CWorldDefinition layout(*app.app);
  for (int i = 0; i < 2; ++i) layout.AddTarget();
  layout.SetPlayOptions(layout::kPractical);
  CUserDetails member(*app.app, L"Ann");
  UserSquadResults results;
  std::int64_t first = 0;
  EXPECT_EQ(results.GetTargetResult(member, 0), nullptr);
  EXPECT_FALSE(results.GetFirstRoundTime(member, first));

  CShotGroup* group = member.GetShotGroup();
  group->Reset();
  group->AddHit(1, 1);
  group->AddPosition(0.25f, -0.5f);
  group->FinishRound();
  ASSERT_NE(member.GetTargetRecord(layout, 2), nullptr);
  EXPECT_EQ(results.GetTargetResult(member, 0), nullptr);  // never shot
  const TargetHistoryEntry* entry = results.GetTargetResult(member, 1);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->fromTargetGroup);
  EXPECT_EQ(entry->targetNumber, 2);
  ASSERT_EQ(entry->Count(), 1);
  EXPECT_EQ(entry->Shot(0)[0], 0.25f);
  EXPECT_EQ(entry->Shot(0)[1], -0.5f);
  EXPECT_TRUE(results.GetFirstRoundTime(member, first));
  EXPECT_GT(first, 0);
}

}  // namespace
}  // namespace vk::testing
