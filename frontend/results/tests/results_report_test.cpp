/*
 * Checks the report's pages by building them into a PageItemList and comparing the items' kinds,
 * places and texts, so nothing is drawn or printed. A fixture starts the app with a small set of
 * texts and holds the report, layout, log, shooter and page that a test fills. Tests add shots and
 * targets first, then build, then look items up by exact coordinates. BuildPages makes the first
 * page and BuildSessionPage the pages after it; both return how far into the log they have got,
 * which is the start for the next page. CountPages must agree with that sequence.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/shot_log.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "designer/layout_target_names.h"
#include "foundation/app_data.h"
#include "memory_platform.h"
#include "results/results_report.h"

namespace vk::testing {
namespace {

// The texts the report reads, in the words of an English message file.
void AddReportTexts(FakePlatform& p) {
  // The "!n" marks are places that the report fills. With the fixture's time, "!1 !3 !4 !5:!8"
  // becomes "5 March 2024 14:07", the date in the page header.
  const std::pair<unsigned, const wchar_t*> results[] = {
      {170, L"!1 !3 !4 !5:!8"}, {200, L"Shots"},         {210, L"Kill"}, {211, L"Miss"}, {173, L"!1 !2"},
      {174, L"!3 !4"},          {110, L"Time"},          {82, L"s"},     {50, L"m"},     {60, L"yd"},
      {220, L"Left to right"},  {221, L"Right to left"}, {180, L"Load"}, {201, L"No."},  {191, L"Station"}};
  for (const auto& t : results) p.texts[{L"Results", t.first}] = t.second;
  const std::pair<unsigned, const wchar_t*> root[] = {{442, L"ahead"}, {443, L"behind"}, {444, L"above"},
                                                      {445, L"below"}, {438, L"left"},   {439, L"right"},
                                                      {446, L"high"},  {447, L"low"}};
  for (const auto& t : root) p.texts[{L"", t.first}] = t.second;
  // Month names are looked up by the month's own number, so March is 3, not 2. It is the one month
  // the fixture's date needs.
  p.texts[{L"MonthNames", 3}] = L"March";
}

// Member order matters: the report, layout and shooter are constructed from the started app, and
// the report also takes the time, so both must be declared before them. The app is then destroyed
// last.
struct ReportFixture {
  StartedApp started;
  DateParts now{2024, 3, 5, 14, 7, 9};
  ResultsReport report;
  CWorldDefinition layout{*started.app};
  CShotLog log;
  CUserDetails shooter{*started.app, L"Ann Shooter"};
  PageItemList page;

  explicit ReportFixture(bool imperial = false)
      : started(49, imperial, AddReportTexts), report(started.platform, imperial, now) {}

  // Logs one shot and returns its entry so that a test can set the remaining fields. Callers
  // finish with that reference before they add the next shot or clear the log. The barrel is
  // written to the entry again after AddShot, so the score rows see exactly the value given here.
  ShotLogEntry& Add(int target, int station, int barrel, bool kill) {
    ShotInfo info;
    info.target = target;
    info.station = station;
    info.kills = kill ? 1 : 0;
    ShotLogEntry* entry = log.AddShot(&info, barrel, 0);
    entry->barrel = barrel;
    return *entry;
  }
  // Targets are numbered from 1 in the order given, which is how the shots refer to them. A second
  // trap of 0 makes a single and another number a pair. The names are copied without a length
  // check, so they must fit the target's name field.
  void AddTargets(std::initializer_list<std::pair<const wchar_t*, int>> targets) {  // name, second trap
    for (const auto& t : targets) {
      LayoutTarget* target = layout.AddTarget();
      std::wcscpy(target->name, t.first);
      target->firstTrap = 1;
      target->secondTrap = t.second;
    }
  }
  // Returns the first item with exactly this kind and corner, or null. The pointer leads into the
  // page's own items, so use it before the page is changed.
  const PageItem* Find(int kind, int x, int y) const {
    for (const PageItem& item : page.Items()) {
      if (item.kind == kind && item.x == x && item.y == y) return &item;
    }
    return nullptr;
  }
  // Accepts plain texts and text boxes alike. A place without text gives "(none)", so a missing
  // item shows up as an ordinary mismatch, and a test can also expect a place to be empty.
  std::string TextAt(int x, int y) const {
    for (const PageItem& item : page.Items()) {
      if ((item.kind == kPageText || item.kind == kPageTextBox) && item.x == x && item.y == y) return U8(item.text);
    }
    return "(none)";
  }
};

// A comparable copy of a page item. The font size is not among its fields, so two font items that
// differ only in size compare equal.
struct ReportItem {
  int kind;
  std::string text;
  int x, y, w, h, value;
  bool operator==(const ReportItem& o) const {
    return kind == o.kind && text == o.text && x == o.x && y == o.y && w == o.w && h == o.h && value == o.value;
  }
};
// Lets gtest print the items readably when two lists differ.
std::ostream& operator<<(std::ostream& out, const ReportItem& i) {
  return out << "{" << i.kind << " '" << i.text << "' " << i.x << "," << i.y << "," << i.w << "," << i.h << " v"
             << i.value << "}";
}
// Copies the items from "from" up to but not including "to". An end beyond the list is cut to its
// length, and a start beyond it gives an empty list.
std::vector<ReportItem> ReportItems(const PageItemList& page, size_t from = 0, size_t to = SIZE_MAX) {
  std::vector<ReportItem> out;
  const auto& items = page.Items();
  for (size_t i = from; i < items.size() && i < to; ++i) {
    const PageItem& p = items[i];
    out.push_back({p.kind, U8(p.text), p.x, p.y, p.w, p.h, p.value});
  }
  return out;
}

TEST(ResultsReport, WithoutALogThePageHoldsItsHeadingsFramesAndHeaderOnly) {
  ReportFixture r;
  const CString subtitle = L"May at the club";
  // A null log counts as a log without shots: nothing is placed, so the result is 0, yet there is
  // still one page.
  EXPECT_EQ(r.report.BuildPages(r.page, &r.shooter, nullptr, nullptr, &subtitle, kReportFlagShotList), 0);
  // The order is part of the check: the summary's heading and frames come before the header's
  // texts, although the header stands higher on the page.
  const std::vector<ReportItem> expected = {
      {kPageFont, "", 0, 0, 0, 0, 2},
      {kPageText, "Summary", 50, 112, 900, 30, kPageAlignLeft},
      {kPageRectangle, "", 50, 150, 900, 290, -1},
      {kPageRectangle, "", 60, 155, 460, 110, -1},
      {kPageRectangle, "", 530, 155, 410, 110, -1},
      {kPageFont, "", 0, 0, 0, 0, 2},
      {kPageText, "Ann Shooter", 50, 30, 500, 25, kPageAlignLeft},
      {kPageFont, "", 0, 0, 0, 0, 1},
      {kPageText, "May at the club", 50, 60, 900, 25, kPageAlignLeft},
      {kPageText, "5 March 2024 14:07", 650, 30, 300, 25, kPageAlignRight},
  };
  EXPECT_EQ(ReportItems(r.page), expected);
  EXPECT_EQ(r.report.CountPages(&r.shooter, nullptr, nullptr, 0x13), 1);
}

// Marks of a single (target 1) and a pair (target 2): two barrels at one target make one mark.
TEST(ResultsReport, ScoreRowsGiveEveryMarkOnTheRowOfItsTargetOrStand) {
  // The same shots serve both kinds of row: target 1 is shot from stand 1 and target 2 from stand
  // 3, so the marks agree and only the row names differ.
  for (const bool stands : {false, true}) {
    SCOPED_TRACE(stands ? "stand rows" : "target rows");
    ReportFixture r;
    r.AddTargets({{L"Single", 0}, {L"Pair", 2}});
    for (const wchar_t* name : {L"Peg A", L"Peg B", L"Peg C"}) std::wcscpy(r.layout.AddStand()->name, name);
    // With this flag the rows follow the layout's stands instead of its targets.
    if (stands) r.layout.SetDisciplineFlags(0x2);
    // Targets 1 and 2 from stands 1 and 3.
    r.Add(1, 1, 1, true);   // "/"
    // A first barrel waits for a second at the same target. Miss then kill gives "2", kill then
    // kill "3"; another first barrel starts a new mark, which is why the kill before this line
    // stays a "/".
    r.Add(1, 1, 1, false);  // with the next: "2"
    r.Add(1, 1, 2, true);
    r.Add(2, 3, 1, true);   // a pair shot once: "1"
    r.Add(2, 3, 1, false);  // with the next: "0"
    r.Add(2, 3, 2, false);
    // Back at target 1 after the pair: its marks go on in the same row, in the order shot.
    r.Add(1, 1, 1, false);  // "x"
    r.Add(1, 1, 1, true);   // with the next: "3"
    r.Add(1, 1, 2, true);
    r.report.BuildPages(r.page, &r.shooter, &r.log, &r.layout, nullptr, kReportFlagScoreRows);

    PageItemList expected;
    expected.SetFont(1, 85);
    expected.AddText(stands ? L"Peg A" : L"Single", 50, 140, 900, 18);
    const wchar_t first[] = L"/2x3";
    for (int i = 0; i < 4; ++i) expected.AddScoreMark(first[i], 250 + 18 * i, 140, 18, 18);
    // The stand rows have an empty stand 2: its row takes no room.
    expected.AddText(stands ? L"Peg C" : L"Pair", 50, 158, 900, 18);
    expected.AddScoreMark(L'1', 250, 158, 18, 18);
    expected.AddScoreMark(L'0', 268, 158, 18, 18);

    const auto& items = r.page.Items();
    // The score rows begin at the font of size 85. If there is none, start ends at the item count,
    // the extract is empty and the comparison fails without reading past the list.
    size_t start = 0;
    while (start < items.size() && !(items[start].kind == kPageFont && items[start].size == 85)) ++start;
    const std::vector<ReportItem> want = ReportItems(expected);
    EXPECT_EQ(ReportItems(r.page, start, start + want.size()), want);
    EXPECT_EQ(r.TextAt(50, 112), "Scorecard");
    // The stand without marks still counts here: three stands put the summary at 18 * 3 + 30 + 112
    // = 196, although only two rows are drawn. Two targets give 178.
    const int rows = stands ? 3 : 2;
    EXPECT_EQ(r.TextAt(50, 18 * rows + 30 + 112), "Summary");
  }
}

TEST(ResultsReport, ARowLongerThanThePageGoesOnInAFurtherLineThatIsCounted) {
  ReportFixture r;
  r.AddTargets({{L"Long", 0}, {L"Short", 0}});
  // All first barrels, so 45 shots make 45 marks. From x 250 at 18 each, 38 marks end at 934; a
  // 39th would reach 952, so it starts the next line.
  for (int i = 0; i < 45; ++i) r.Add(1, 1, 1, i % 2 == 0);
  r.Add(2, 1, 1, true);
  r.report.BuildPages(r.page, &r.shooter, &r.log, &r.layout, nullptr, kReportFlagScoreRows | kReportFlagShotList);
  // Marks are told from the page's frames by their size of 18 by 18. The expected 46 are the 45 of
  // the long row and the one of the short row.
  int marks = 0;
  for (const PageItem& item : r.page.Items()) {
    if (item.kind == kPageRectangle && item.w == 18 && item.h == 18) {
      ++marks;
      EXPECT_LE(item.x + item.w, ResultsReport::kScoreMarkRight);
    }
  }
  EXPECT_EQ(marks, 46);
  EXPECT_NE(r.Find(kPageRectangle, 250, 158), nullptr);  // the 39th mark of target 1
  // The long row takes two lines, so the next name stands at 140 + 2 * 18 = 176.
  EXPECT_EQ(r.TextAt(50, 176), "Short");
  // Three lines of marks: the summary below them.
  EXPECT_EQ(r.TextAt(50, 18 * 3 + 30 + 112), "Summary");
}

TEST(ResultsReport, TheSummaryAndItsBreakdownByDirection) {
  ReportFixture r;
  r.Add(1, 1, 1, true).direction = kDirectionLeftToRight;
  ShotLogEntry& miss = r.Add(1, 1, 1, false);
  miss.direction = kDirectionLeftToRight;
  // The sign picks the column and the size is shown without it: -0.5 appears as 0.50 under behind,
  // 0.25 as 0.25 under above. The kill in the same direction does not halve them.
  miss.aheadBehind = -0.5;
  miss.aboveBelow = 0.25;
  r.Add(2, 1, 1, true).direction = kDirectionRising;
  r.report.BuildPages(r.page, &r.shooter, &r.log, nullptr, nullptr, 0);
  EXPECT_EQ(r.TextAt(70, 158), "Time");
  EXPECT_EQ(r.TextAt(376, 183), "m");
  // Two kills of three are 66.67 percent; the fraction is dropped, not rounded up.
  EXPECT_EQ(r.TextAt(700, 158), "66");  // kill percentage
  EXPECT_EQ(r.TextAt(754, 158), "%");
  EXPECT_EQ(r.TextAt(700, 233), "3");  // shots
  EXPECT_EQ(r.TextAt(332, 298), "1 (50%)");
  EXPECT_EQ(r.TextAt(422, 298), "1");
  EXPECT_EQ(r.TextAt(612, 298), "0.50");  // behind
  EXPECT_EQ(r.TextAt(675, 298), "1");
  EXPECT_EQ(r.TextAt(722, 298), "0.25");  // above
  // A direction without shots: the kills alone, no percentage.
  EXPECT_EQ(r.TextAt(332, 318), "0");
  EXPECT_EQ(r.TextAt(332, 380), "1 (100%)");
  EXPECT_EQ(r.TextAt(870, 183), "(none)");  // no cartridge block
}

TEST(ResultsReport, TheCartridgeBlockNarrowsTheSummary) {
  ReportFixture r;
  r.Add(1, 1, 1, true);
  r.report.BuildPages(r.page, &r.shooter, &r.log, nullptr, nullptr, kReportFlagCartridge);
  EXPECT_NE(r.Find(kPageRectangle, 60, 155), nullptr);
  // Without the block this frame is 460 wide and its neighbour starts at 530; here they are 230
  // and 300, which frees the right side for the cartridge.
  EXPECT_EQ(r.Find(kPageRectangle, 60, 155)->w, 230);
  EXPECT_NE(r.Find(kPageRectangle, 300, 155), nullptr);
  EXPECT_EQ(r.TextAt(202, 158), "0.00");
  EXPECT_EQ(r.TextAt(442, 233), "1");
  EXPECT_EQ(r.TextAt(730, 158), "Load");
  // The test sets no cartridge values, so these are defaults; changing a default means changing
  // this table.
  for (const auto& [x, y, text] : std::vector<std::tuple<int, int, std::string>>{{870, 158, "1.0"},
                                                                                 {870, 183, "1197.5"},
                                                                                 {660, 208, "16"},
                                                                                 {660, 233, "5"},
                                                                                 {800, 208, "Modified"},
                                                                                 {800, 233, "60/40"}}) {
    EXPECT_EQ(r.TextAt(x, y), text) << x << "," << y;
  }
}

TEST(ResultsReport, TheFirstPageListsTwentyFiveShotsAndLaterPagesFiftyOrFortyEight) {
  ReportFixture r;
  for (int i = 0; i < 26; ++i) r.Add(1, 1, 1, true);
  // One shot more than the first page holds: 25 are placed and the 26th needs a second page. The
  // same log with 25 shots fits on one.
  EXPECT_EQ(r.report.BuildPages(r.page, &r.shooter, &r.log, nullptr, nullptr, kReportFlagShotList), 25);
  EXPECT_EQ(r.TextAt(50, 450), "Shots");
  EXPECT_EQ(r.report.CountPages(&r.shooter, &r.log, nullptr, 0x13), 2);
  r.log.Clear();
  for (int i = 0; i < 25; ++i) r.Add(1, 1, 1, true);
  EXPECT_EQ(r.report.CountPages(&r.shooter, &r.log, nullptr, 0x13), 1);
  for (int i = 0; i < 100; ++i) r.Add(1, 1, 1, true);
  PageItemList page;
  // The log now holds 125 shots. The result is the index of the next shot, not a count: from 25, a
  // page with the header takes 48 and ends at 73, one without it takes 50 and ends at 75.
  EXPECT_EQ(r.report.BuildSessionPage(page, &r.shooter, &r.log, CString(), 25, 50, kReportFlagPageHeader), 73);
  EXPECT_EQ(r.report.BuildSessionPage(page, &r.shooter, &r.log, CString(), 25, 50, 0), 75);
}

TEST(ResultsReport, AListPageIsRuledToTheBottomWithItsColumnsAndFoot) {
  ReportFixture r;
  ShotLogEntry& first = r.Add(2, 4, 1, true);
  first.listIndex = 0;
  first.kind = 0;
  first.shotTime = 1.25;
  first.shotDistance = 30;
  first.missDistance = 0.15;
  first.aheadBehind = 0.1;
  first.aboveBelow = -0.2;
  first.alongAngle = 1;
  first.acrossAngle = -1;
  ShotLogEntry& second = r.Add(7, 5, 1, false);  // a target the station list does not know
  // Same list as the first shot, so the lookup fails because of target 7 alone: the list has two
  // names, and the row shows the station number 5 instead.
  second.listIndex = 0;
  second.kind = 3;
  second.alongAngle = -1;
  LayoutTargetNameList stations(*r.started.app);
  CTextList& names = stations.AddLayout(L"Club")->targetNames;  // no such file: names given here
  names.Add(L"High one");
  names.Add(L"High two");
  r.report.SetStatistics(&stations);
  EXPECT_EQ(r.report.BuildSessionPage(r.page, &r.shooter, &r.log, L"Shots", 0, 50, kReportFlagShotNumber), 2);
  EXPECT_EQ(r.TextAt(50, 50), "Shots");
  EXPECT_EQ(r.TextAt(53, 82), "No.");
  // Pairs of a column's x and its text, all in the row at y 103. Target 2 gives the second name,
  // and the offsets 0.1 and -0.2 become "0.10 ahead" and "0.20 below".
  const std::vector<std::pair<int, std::string>> row1 = {{55, "1"},           {115, "High two"},  {385, "Kill"},
                                                         {465, "1.25"},       {555, "30.00"},     {625, "0.15"},
                                                         {715, "0.10 ahead"}, {835, "0.20 below"}};
  for (const auto& cell : row1) EXPECT_EQ(r.TextAt(cell.first, 103), cell.second) << cell.first;
  EXPECT_EQ(r.TextAt(115, 119), "5");
  EXPECT_EQ(r.TextAt(385, 119), "Miss");
  // This row's kind and angles differ from the first one's, and its offsets are worded high or low
  // and left or right instead.
  EXPECT_EQ(r.TextAt(715, 119), "0.00 high");
  EXPECT_EQ(r.TextAt(835, 119), "0.00 right");
  // 50 rows ruled, the last at 903; the column lines down to it.
  int rules = 0;
  for (const PageItem& item : r.page.Items()) {
    // Lines across the full width, below the top of the first row. Rows are 16 apart, so from 119
    // the fiftieth rule is at 119 + 49 * 16 = 903, though only two shots are listed.
    if (item.kind == kPageLine && item.w == 901 && item.y > 103) ++rules;
  }
  EXPECT_EQ(rules, 50);
  ASSERT_NE(r.Find(kPageLine, 710, 104), nullptr);
  EXPECT_EQ(r.Find(kPageLine, 710, 104)->h, 903 - 104);
  EXPECT_EQ(r.Find(kPageLine, 951, 82)->h, 903 - 82);
  EXPECT_EQ(r.Find(kPageText, 50, 980)->value, kPageAlignCentre);

  // Imperial units; without the number column, column 1 starts at the page's left.
  ReportFixture imperial(true);
  // Distances are logged in metres: 25 yards of 0.9144 m must come out as "25.0", with one decimal
  // where metric has two.
  imperial.Add(1, 3, 1, true).shotDistance = 0.9144 * 25;
  PageItemList page;
  imperial.report.BuildSessionPage(imperial.page, nullptr, &imperial.log, L"Shots", 0, 50, 0);
  EXPECT_EQ(imperial.TextAt(55, 103), "3");
  EXPECT_EQ(imperial.TextAt(555, 103), "25.0");
  EXPECT_EQ(imperial.TextAt(625, 103), "0' 0.0\"");
  int leftLines = 0;
  for (const PageItem& item : imperial.page.Items()) {
    // A width of 0 marks a vertical line. With column 1 starting at the page's edge, two of them
    // share x 50.
    if (item.kind == kPageLine && item.x == 50 && item.w == 0) ++leftLines;
  }
  EXPECT_EQ(leftLines, 2);
}

// However the options combine, the pages built are the pages counted.
TEST(ResultsReport, PagesBuiltAreThePagesCountedForEveryOption) {
  ReportFixture r;
  r.AddTargets({{L"One", 0}, {L"Two", 2}, {L"Three", 0}});
  // Counts around the page limits: 25 fills a first page that has nothing but the list, 26
  // overflows it, 74 is one more than 25 + 48 with the header, and 75 is exactly 25 + 50 without
  // it.
  for (const int shots : {0, 1, 22, 23, 25, 26, 74, 75}) {
    for (const bool withLayout : {false, true}) {
      r.log.Clear();
      // Shots go round the three targets with first barrels only, so 75 shots give at most 25
      // marks a row and no row needs a further line.
      for (int i = 0; i < shots; ++i) r.Add(1 + i % 3, 1, 1, i % 3 != 0);
      // Runs through every combination of the five lowest option bits.
      for (int options = 0; options < 32; ++options) {
        SCOPED_TRACE(std::to_string(shots) + " shots, options " + std::to_string(options) +
                     (withLayout ? ", layout" : ""));
        const CWorldDefinition* layout = withLayout ? &r.layout : nullptr;
        PageItemList page;
        int placed = r.report.BuildPages(page, &r.shooter, &r.log, layout, nullptr, options);
        int pages = 1;
        // Pages are built as a caller would print them, each starting at the shot where the one
        // before stopped.
        while (placed < shots) {
          page.Clear();
          const int next = r.report.BuildSessionPage(page, &r.shooter, &r.log, CString(), placed, 50, options);
          // A page that placed no shot would keep this loop running for ever, so the test stops
          // here instead.
          ASSERT_GT(next, placed);
          placed = next;
          ++pages;
        }
        EXPECT_EQ(r.report.CountPages(&r.shooter, &r.log, layout, options), pages);
      }
    }
  }
}

}  // namespace
}  // namespace vk::testing
