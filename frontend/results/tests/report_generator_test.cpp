/*
 * Runs the report generator on a replay log held in memory, with no window involved. The tests
 * write shots through a shared fixture, scan the log into entries, apply a filter to turn entries
 * into numbered rows, and then compare cells, statistics, titles and printed pages with fixed
 * values. That order matters: shots must be in the log before the scan, and the scan must end
 * before the filter is applied. The last tests put the scan on a second thread, where atomics or a
 * join order what both threads touch.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "data/gun_details.h"
#include "data/user_details.h"
#include "designer/layout_target_names.h"
#include "memory_platform.h"
#include "replay_log_memory.h"
#include "results/report_generator.h"
#include "results/results_report.h"

namespace vk::testing {
namespace {

// The log and the in-memory storage must use the same path, since the progress test looks up the
// file's size under it.
constexpr const wchar_t* kGeneratorLogPath = L"C:\\ProgramData\\Velkora\\replayv4.csv";

class GeneratorTexts : public ReportGeneratorTexts {
 public:
  // Text 175 is the title's pattern. Its bars keep empty slots visible, so a missing day shows up
  // as two bars with nothing between them.
  std::map<int, CString> texts = {
      {130, L"Kill"},        {131, L"Miss"},         {140, L"Both"},       {141, L"First"},
      {142, L"Second"},      {145, L"All stations"}, {147, L"(selected)"}, {175, L"!1|!2|!3|!4|!5|!6|!7"},
      {176, L"All layouts"}, {110, L"No."},          {111, L"Date"},       {112, L"Layout"},
      {113, L"Station"}};
  bool imperial = false;
  // The count comes first because operator[] on a map would insert an empty entry for an unknown
  // number.
  CString Text(int n) override { return texts.count(n) != 0 ? texts[n] : CString(); }
  bool Imperial() override { return imperial; }
  // Puts both arguments into the text, so a cell of "771:2" proves that message 771 was asked for
  // the shot at station place 2.
  CString ShotResult(const CReplayShot& shot, int message) override {
    CString s;
    s.Format(L"%d:%d", message, shot.stationPlace);
    return s;
  }
};

// Ann (11, gun 21), Ben (12, gun 31) and Cat (13, no gun), and a log of their shots.
struct Generator {
  // Members are built in this order and destroyed in reverse. Each is made from ones above it, so
  // moving the generator above the log or the stations would hand it objects not yet built.
  FakePlatform platform;
  CAppData app{platform};
  MemoryReplayLogStorage storage;
  CReplayLog log{kGeneratorLogPath, &app, storage};
  GeneratorTexts texts;
  LayoutTargetNameList stations{app};
  ReportGenerator generator{log, texts, stations, L"d/M/yy"};
  CUserDetails* ann;
  CUserDetails* ben;
  CUserDetails* cat;

  Generator() {
    app.users = std::make_shared<CUserDetailsArray>(app);
    ann = AddUser(L"Ann", 11, 21);
    ben = AddUser(L"Ben", 12, 31);
    cat = AddUser(L"Cat", 13, 0);
    CTextList& club = stations.AddLayout(L"Club.wdf")->targetNames;  // no such file: names given here
    // The order gives the station places, counted from 1: place 2 is shown as "Low house". Place 7
    // has no name and is shown as its number.
    for (const wchar_t* name : {L"High house", L"Low house", L"Springer"}) club.Add(name);
  }
  CUserDetails* AddUser(const wchar_t* name, int id, int gunId) {
    CUserDetails* user = app.users->Add(std::make_unique<CUserDetails>(app, name));
    user->UserID = id;
    // An id of 0 leaves the user without a gun, and Add then logs the shot with a null gun.
    if (gunId > 0) {
      auto gun = std::make_unique<CGunDetails>(app, 0);
      gun->GunID = gunId;
      user->guns.Add(std::move(gun));
    }
    return user;
  }
  // One shot: the day of March 2024, the station place, the barrel, a kill.
  void Add(CUserDetails* who, const wchar_t* layout, int day, int place, int barrel, bool kill) {
    CReplayShot s;
    s.day = day;
    s.month = 3;
    s.year = 2024;
    // Shots of one day share the same time, so their order in the list can come only from their
    // order in the log. Minute 5 also shows the zero padding in "09:05".
    s.hour = 9;
    s.minute = 5;
    s.layoutName = layout;
    s.station = 1;
    s.shooter = who;
    s.gun = who->guns.GetCount() > 0 ? who->guns.Get(0) : nullptr;
    s.stationPlace = place;
    s.barrel = barrel;
    s.record.barrel = static_cast<std::uint16_t>(barrel);
    s.record.broken = kill ? 1 : 0;
    s.record.shotTime = 0.5f;
    s.record.rangeAtImpact = 27.5f;
    // ASSERT_EQ needs a function returning void, and a failure leaves this helper only, not the
    // test that called it.
    ASSERT_EQ(log.AppendShot(&s), 0);
  }
  // Returns the cells in list order and includes unchecked rows, because a check mark does not
  // remove a row.
  std::vector<std::string> Column(int c) const {
    std::vector<std::string> out;
    for (const ReportGenerator::Row& row : generator.Rows()) out.push_back(U8(row.cells[c]));
    return out;
  }
};

TEST(ReportGenerator, TheFilterKeepsEachEndOfItsDaysAndTakesMinusOneAsAny) {
  FakePlatform platform;
  CAppData app(platform);
  CUserDetails someone(app, L"Ann"), another(app, L"Ben");
  ReplayLogEntry entry;
  entry.shooter = &someone;
  entry.layoutName = L"Club.wdf";
  entry.pairPlace = 2;
  entry.stationPlace = 0;
  entry.gunId = 0;
  // Place and gun id are 0 in the entry on purpose: 0 has to match as a real value, while -1 in
  // the filter means no restriction.
  const int day = ReportDayCode(2024, 3, 5);
  const CString club = L"Club.wdf", other = L"club.wdf";
  struct Case {
    const char* what;
    std::int64_t time;
    ReportFilter filter;
    bool passes;
  };
  // Times count in units of 100 ns, so the 10000000 used in the cases is one second. Both ends
  // belong to the range.
  const std::int64_t start = ReportDayTime(day, false), end = ReportDayTime(day, true);
  // The filters are filled by position: shooter, layout, first time, last time, place in the pair,
  // station, gun id. Inserting a field in ReportFilter would shift these values without a compile
  // error wherever the types still fit.
  const Case cases[] = {
      {"no restriction", start, {}, true},
      {"the first second of the first day", start, {nullptr, nullptr, start, end}, true},
      {"the last second of the last day", end, {nullptr, nullptr, start, end}, true},
      {"a second before", start - 10000000, {nullptr, nullptr, start, end}, false},
      {"a second after", end + 10000000, {nullptr, nullptr, start, end}, false},
      {"only a first end", end + 10000000, {nullptr, nullptr, start, -1}, true},
      {"the shooter", start, {&someone}, true},
      {"another shooter", start, {&another}, false},
      {"the layout, exactly", start, {nullptr, &club}, true},
      {"the layout in another case", start, {nullptr, &other}, false},
      {"second shots", start, {nullptr, nullptr, -1, -1, 2}, true},
      {"first shots", start, {nullptr, nullptr, -1, -1, 1}, false},
      {"station 0 is a station", start, {nullptr, nullptr, -1, -1, -1, 0}, true},
      {"station 1", start, {nullptr, nullptr, -1, -1, -1, 1}, false},
      {"GunID 0 is a gun", start, {nullptr, nullptr, -1, -1, -1, -1, 0}, true},
      {"GunID 5", start, {nullptr, nullptr, -1, -1, -1, -1, 5}, false},
  };
  for (const Case& c : cases) {
    entry.fileTime = c.time;
    EXPECT_EQ(c.filter.Passes(entry), c.passes) << c.what;
  }
}

// Six records are numbered from the newest, so Ben's last shot is 1 and Ann's first is 6.
// Filtering on Ann drops Ben's 1 and 5 and leaves 2, 3, 4 and 6, with no renumbering.
TEST(ReportGenerator, RowsAreNumberedFromTheNewestRecordAlsoWhenFiltered) {
  Generator g;
  g.Add(g.ann, L"Club.wdf", 4, 1, 1, true);
  g.Add(g.ben, L"Club.wdf", 4, 2, 1, false);
  g.Add(g.ann, L"Club.wdf", 5, 2, 1, false);  // with the next a pair
  g.Add(g.ann, L"Club.wdf", 5, 2, 2, true);
  g.Add(g.ann, L"Field.wdf", 6, 7, 1, true);  // a station the list does not name
  g.Add(g.ben, L"Club.wdf", 6, 3, 1, true);
  ASSERT_EQ(g.generator.Scan(), 6);
  ReportFilter filter;
  filter.shooter = g.ann;
  g.generator.ApplyFilter(filter);
  EXPECT_EQ(g.Column(0), (std::vector<std::string>{"2", "3", "4", "6"}));
  EXPECT_EQ(g.Column(1),
            (std::vector<std::string>{"6/3/2024 09:05", "5/3/2024 09:05", "5/3/2024 09:05", "4/3/2024 09:05"}));
  EXPECT_EQ(g.Column(3), (std::vector<std::string>{"7", "Low house", "Low house", "High house"}));
  EXPECT_EQ(g.Column(4), (std::vector<std::string>{"1", "2", "1", "1"}));
  EXPECT_EQ(g.Column(5)[0], "0.500");
  EXPECT_EQ(g.Column(6)[0], "27.500 m");
  EXPECT_EQ(g.Column(7), (std::vector<std::string>{"Kill", "Kill", "Miss", "Kill"}));
  EXPECT_EQ(g.Column(8)[1], "771:2");
  EXPECT_EQ(g.Column(9)[1], "772:2");
  // The first filtering found the shooters, newest first, and the log's days.
  EXPECT_EQ(g.generator.Shooters(), (std::vector<CUserDetails*>{g.ben, g.ann}));
  int y, m, d, h, min;
  ReportDateOfTime(g.generator.NewestTime(), y, m, d, h, min);
  EXPECT_EQ(d, 6);
  ReportDateOfTime(g.generator.OldestTime(), y, m, d, h, min);
  EXPECT_EQ(d, 4);
  // The statistics of the listed shots, the checked ones alone on request.
  EXPECT_EQ(g.generator.Statistics().GetShotCount(), 4);
  EXPECT_EQ(g.generator.Statistics().GetKillCount(), 3);
  // The index is the row's position in the list, not its number: row 0 is the shot numbered 2.
  g.generator.SetChecked(0, false);
  EXPECT_EQ(g.generator.CheckedShots(true).GetShotCount(), 3);
  EXPECT_EQ(g.generator.CheckedShots(false).GetShotCount(), 4);

  // Imperial lengths; a day range and the second place of pairs.
  g.texts.imperial = true;
  filter.first = ReportDayTime(ReportDayCode(2024, 3, 5), false);
  filter.last = ReportDayTime(ReportDayCode(2024, 3, 5), true);
  // Of Ann's pair on 5 March only the second barrel passes, and it keeps its number 3.
  filter.place = 2;
  g.generator.ApplyFilter(filter);
  EXPECT_EQ(g.Column(0), (std::vector<std::string>{"3"}));
  // 27.5 m is 1082.68 inches, which is 90 feet (1080 inches) and 2.7 inches.
  EXPECT_EQ(g.Column(6), (std::vector<std::string>{"90' 2.7\""}));
}

TEST(ReportGenerator, ShortDatesDaysAndTheSavedFilter) {
  // A "yy" still prints the year with four digits.
  EXPECT_EQ(U8(FormatShortDate(L"d/M/yy", 2024, 3, 5)), "5/3/2024");
  EXPECT_EQ(U8(FormatShortDate(L"dd.MM.yyyy", 2024, 3, 5)), "05.03.2024");
  EXPECT_EQ(U8(FormatShortDate(L"yyyy-MM-dd", 2024, 11, 25)), "2024-11-25");
  EXPECT_EQ(U8(FormatShortDate(L"d//M..yyy", 2024, 3, 5)), "5/3.2024");  // other runs: their first character
  // The code is (year - 2000) * 10000 + month * 100 + day. For 1999 that is -10000 + 1231 = -8769,
  // so days before 2000 are negative.
  EXPECT_EQ(ReportDayCode(2024, 3, 5), 240305);
  EXPECT_EQ(ReportDayCode(1999, 12, 31), -8769);
  // Code 0 stands for no day chosen, and its time of -1 is what the filter takes as an open end.
  EXPECT_EQ(ReportDayTime(0, false), -1);
  int y, m, d, h, min;
  // The second argument asks for the day's last second, hence 23:59; the leap day must survive the
  // way there and back.
  ReportDateOfTime(ReportDayTime(ReportDayCode(2024, 2, 29), true), y, m, d, h, min);
  EXPECT_EQ((std::vector<int>{y, m, d, h, min}), (std::vector<int>{2024, 2, 29, 23, 59}));
  TheSavedReportFilter().station = 3;
  EXPECT_EQ(TheSavedReportFilter().station, 3);  // kept for the rest of the run
  // The saved filter is one object for the whole process, so it is put back to its defaults for
  // tests that run later.
  TheSavedReportFilter() = SavedReportFilter();
}

TEST(ReportGenerator, TheProgressOfALargeLogRunsFromZeroToAThousand) {
  EXPECT_EQ(ReportScanProgress(-1, 0), 0);  // a missing log
  EXPECT_EQ(ReportScanProgress(0, 0), 0);   // an empty one
  EXPECT_EQ(ReportScanProgress(150000, 0), 0);
  EXPECT_EQ(ReportScanProgress(150000, 75000), 500);
  EXPECT_EQ(ReportScanProgress(150000, 150000), 1000);
  // A size that is no multiple of 1000 must still end at exactly 1000. Dividing by a rounded 99999
  // / 1000 = 99 would give 1010.
  EXPECT_EQ(ReportScanProgress(99999, 99999), 1000);
  EXPECT_EQ(ReportScanProgress(1500, 750), 500);

  Generator g;
  // The file does not exist until the first shot is appended, so a missing file counts as too
  // small and keeps the loop going.
  while (g.storage.Has(kGeneratorLogPath) ? g.storage.File(kGeneratorLogPath).size() < 150000 : true) {
    g.Add(g.ann, L"Club.wdf", 5, 1, 1, true);
  }
  std::vector<int> seen;
  // The hook runs inside Scan at each read, which is how progress is sampled midway without a
  // second thread.
  g.storage.onRead = [&](long long) { seen.push_back(g.generator.Progress()); };
  EXPECT_GT(g.generator.Scan(), 0);
  // Stops the test here if there were too few reads, as front() on an empty vector is undefined.
  ASSERT_GT(seen.size(), 5u);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
  EXPECT_LT(seen.front(), 200);
  EXPECT_EQ(g.generator.Progress(), 1000);
}

TEST(ReportGenerator, TheTitleNamesEveryChoice) {
  Generator g;
  g.Add(g.ann, L"Club.wdf", 4, 1, 1, true);
  g.Add(g.ann, L"Club.wdf", 5, 1, 1, true);
  g.generator.Scan();
  g.generator.ApplyFilter({});
  const CString layout = L"Club.wdf", station = L"Low house";
  // Null or 0 means nothing chosen: the layout and station fall back to their "All" texts, the
  // days stay empty and place 0 reads "Both". The last slot is empty while every row is checked.
  EXPECT_EQ(U8(g.generator.BuildTitle(L"Ann", nullptr, 0, 0, 0, nullptr)), "Ann|All layouts|||Both|All stations|");
  // The choices in the title come from the arguments, but "(selected)" comes from the rows' check
  // marks, so one unchecked row is enough.
  g.generator.SetChecked(1, false);
  EXPECT_EQ(
      U8(g.generator.BuildTitle(L"Ann", &layout, ReportDayCode(2024, 3, 4), ReportDayCode(2024, 3, 5), 2, &station)),
      "Ann|Club.wdf|4/3/2024|5/3/2024|Second|Low house|(selected)");
}

TEST(ReportGenerator, TablePagesHoldTheCheckedRowsFortyOneToAPage) {
  Generator g;
  // The newest shots are listed first, so rows 0 to 29 are the Field shots and rows 30 to 89 the
  // Club ones.
  for (int i = 0; i < 90; ++i) g.Add(i < 45 ? g.ann : g.ben, i < 60 ? L"Club.wdf" : L"Field.wdf", 5, 1, 1, true);
  g.generator.Scan();
  g.generator.ApplyFilter({});
  ASSERT_EQ(g.generator.Rows().size(), 90u);
  EXPECT_EQ(g.generator.PageStarts(), (std::vector<int>{0, 41, 82}));
  for (int row = 0; row < 10; ++row) g.generator.SetChecked(row, false);
  // Page starts are row positions, not counts of checked rows. With rows 0 to 9 unchecked the
  // first page begins at 10 and, after 41 checked rows, the next at 51.
  EXPECT_EQ(g.generator.PageStarts(), (std::vector<int>{10, 51}));

  PageItemList page;
  g.generator.BuildTablePage(page, 0, L"Ann", L"The title");
  std::vector<std::pair<int, std::string>> headers;
  int rows = 0, layoutLines = 0;
  // Items carry no role, so they are told apart by place and size: y 85 is the header line, width
  // 500 a layout line, and the scaled width of the first column a row's number.
  for (const PageItem& item : page.Items()) {
    if (item.kind != kPageText) continue;
    if (item.y == 85) headers.emplace_back(item.x, U8(item.text));
    if (item.x == 50 && item.w == 500) ++layoutLines;
    if (item.y > 105 && item.w == 50 * 900 / 605 && item.x == 50) ++rows;
  }
  // The layout column (negative width) is not printed; the others share 900 units.
  ASSERT_EQ(headers.size(), 9u);
  EXPECT_EQ(headers[0], (std::pair<int, std::string>{50, "No."}));
  // Each width is scaled and cut to a whole number by itself: 50 * 900 / 605 is 74 and 95 * 900 /
  // 605 is 141, which puts Date at 124 and Station at 265.
  EXPECT_EQ(headers[1], (std::pair<int, std::string>{50 + 50 * 900 / 605, "Date"}));
  EXPECT_EQ(headers[2], (std::pair<int, std::string>{50 + 50 * 900 / 605 + 95 * 900 / 605, "Station"}));
  EXPECT_EQ(rows, 41);
  // Rows 10 to 50 are Field's (30 newest) then Club's: a layout line before each run.
  EXPECT_EQ(layoutLines, 2);
  EXPECT_EQ(page.Items()[1].kind, kPageText);
  EXPECT_EQ(U8(page.Items()[1].text), "Ann");

  // Nothing checked: one page without rows.
  for (int row = 0; row < 90; ++row) g.generator.SetChecked(row, false);
  EXPECT_EQ(g.generator.CountPages(), 1);
}

// Layout lines take room too: where they would push rows below the page, the page ends sooner.
// On every page built, each text lies within the page; all checked rows are printed once, in
// order, and the pages counted are the pages built.
TEST(ReportGenerator, TablePagesEndBeforeTheirRowsPassThePagesFoot) {
  struct Case {
    const char* name;
    int rows;
    int run;  // rows of one layout before the next (0: one layout)
    std::vector<int> starts;
  };
  // Where layout lines decide, a first page holds 44 lines: 22 rows with 22 layout lines, 33 with
  // 11, or 39 with 5. In runs of ten the newest run has just 5 rows, hence the fifth layout line.
  // With one layout the limit of 41 rows comes first.
  const Case cases[] = {
      {"one layout", 90, 0, {0, 41, 82}},
      {"every row another layout", 60, 1, {0, 22, 44}},
      {"runs of three", 60, 3, {0, 33}},
      {"runs of ten", 45, 10, {0, 39}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Generator g;
    for (int i = 0; i < c.rows; ++i) {
      // Runs alternate between the two layouts: with a run of 3, shots 0 to 2 are Club and 3 to 5
      // Field. Testing for 0 first avoids a division by zero.
      const bool second = c.run > 0 && (i / c.run) % 2 == 1;
      g.Add(g.ann, second ? L"Field.wdf" : L"Club.wdf", 5, 1, 1, true);
    }
    g.generator.Scan();
    g.generator.ApplyFilter({});
    ASSERT_EQ(g.generator.Rows().size(), static_cast<size_t>(c.rows));
    EXPECT_EQ(g.generator.PageStarts(), c.starts);
    std::vector<std::string> numbers;
    for (int p = 0; p < g.generator.CountPages(); ++p) {
      PageItemList page;
      g.generator.BuildTablePage(page, p, L"Ann", L"The title");
      for (const PageItem& item : page.Items()) {
        if (item.kind != kPageText) continue;
        EXPECT_LE(item.y + item.h, 1000) << "page " << p << ": " << U8(item.text);
        // Collects the number cell of each printed row; the test on y keeps out the header, which
        // has the same x and width.
        if (item.y > 105 && item.x == 50 && item.w == 50 * 900 / 605) numbers.push_back(U8(item.text));
      }
    }
    ASSERT_EQ(numbers.size(), static_cast<size_t>(c.rows));
    // With no filter the numbers run from 1 without gaps, so a row lost, repeated or moved at a
    // page break shows up here.
    for (int r = 0; r < c.rows; ++r) EXPECT_EQ(numbers[static_cast<size_t>(r)], std::to_string(r + 1));
  }
}

// The scan runs on its own thread while the window's timer reads its progress; closing cancels
// it and waits for the thread, which stops after the line it reads.
TEST(ReportGeneratorScan, ACancelledScanOnItsThreadEndsAtOnce) {
  Generator g;
  for (int i = 0; i < 400; ++i) g.Add(g.ann, L"Club.wdf", 5, 1, 1, true);
  std::atomic<bool> reading{false}, cancelled{false};
  // Runs on the scan's thread and holds it inside a read, so the test's thread can look at the
  // progress while the scan is surely unfinished.
  g.storage.onRead = [&](long long) {
    reading = true;
    while (!cancelled) std::this_thread::yield();
  };
  int answer = 0;
  std::thread scan([&] { answer = g.generator.Scan(); });
  while (!reading) {
    EXPECT_GE(g.generator.Progress(), 0);
    std::this_thread::yield();
  }
  const int seen = g.generator.Progress();
  EXPECT_GE(seen, 0);
  EXPECT_LE(seen, 1000);
  // The cancel must come before the flag that releases the reader; the other way round, the scan
  // could read on to the end before it was cancelled.
  g.generator.CancelScan();
  cancelled = true;
  // The answer is a plain int written by the other thread, so it may be read only after the join.
  scan.join();
  EXPECT_EQ(answer, -1);
  EXPECT_LT(g.generator.Entries().size(), 400u);

  // Scanned again, the whole log.
  g.storage.onRead = nullptr;
  std::thread again([&] { answer = g.generator.Scan(); });
  again.join();
  // A new scan starts over: the entries left by the cancelled one are not counted again.
  EXPECT_EQ(answer, 400);
  EXPECT_EQ(g.generator.Progress(), 1000);
}

// Closed at once: the cancel comes before the scan's thread has begun to read. The scan stops at
// the log's first line instead of reading it all, and the next scan is not cancelled by it.
TEST(ReportGeneratorScan, ACancelMadeBeforeTheScanBeganStopsItAtTheFirstLine) {
  Generator g;
  for (int i = 0; i < 400; ++i) g.Add(g.ann, L"Club.wdf", 5, 1, 1, true);
  int reads = 0;
  g.storage.onRead = [&](long long) { ++reads; };
  // The request has to stay pending until a scan takes it up. If Scan cleared it on starting, this
  // cancel would be lost and all 400 shots read.
  g.generator.CancelScan();
  int answer = 0;
  std::thread scan([&] { answer = g.generator.Scan(); });
  scan.join();
  EXPECT_EQ(answer, -1);
  EXPECT_TRUE(g.generator.Entries().empty());
  EXPECT_EQ(reads, 1) << "one block, for the header line";

  // The cancelled scan has used up the request, so this one, on the test's own thread, reads
  // everything.
  EXPECT_EQ(g.generator.Scan(), 400);
  EXPECT_EQ(g.generator.Entries().size(), 400u);
}

}  // namespace
}  // namespace vk::testing
