#include "sessions/session_results.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/units.h"
#include "results/report_output.h"
#include "sessions/stats_graph.h"
#include "memory_platform.h"

namespace {

using vk::testing::U8;

ShotRecord Shot(int kind, float horizontal, float vertical, float along, float across, int broken) {
  ShotRecord record{};
  record.motion[0] = horizontal;
  record.motion[1] = vertical;
  record.leadDistance = along;
  record.lineDistance = across;
  record.broken = static_cast<std::uint16_t>(broken);
  record.motionClass = static_cast<std::uint16_t>(kind);
  return record;
}

// Shots in each direction of travel, one of them not counted.
CShotLog FixtureLog() {
  CShotLog log;
  struct Row {
    int kind;
    float h, v, along, across;
    int broken;
    double time, distance, miss;
    bool notCounted;
  };
  const Row rows[] = {
      {0, 1, 0.5f, 0.5f, 0.25f, 1, 1.0, 20.0, 0.0, false},    // left to right, rising: a kill
      {0, 1, -0.5f, -0.5f, 0.25f, 0, 1.5, 25.0, 0.6, false},  // left to right, falling: behind
      {0, -1, 0, 0.75f, -0.25f, 0, 1.5, 30.0, 0.8, false},    // right to left: ahead, below
      {1, 0, 1, 0.5f, 0.5f, 0, 2.0, 35.0, 0.5, false},        // rising straight: right and above
      {2, 0, -1, 0.5f, -0.5f, 1, 2.0, 30.0, 0.0, false},      // going away, falling: a kill
      {2, 0, 1, -0.5f, 0.25f, 0, 1.0, 28.0, 0.4, true},       // not counted
  };
  for (const Row& r : rows) {
    const ShotRecord record = Shot(r.kind, r.h, r.v, r.along, r.across, r.broken);
    ShotLogEntry* entry = log.AddShotResult(1, 1, 1, &record, 0, r.notCounted, 1);
    entry->shotTime = r.time;
    entry->shotDistance = r.distance;
    entry->missDistance = r.miss;
  }
  return log;
}

std::map<int, std::string> Texts(const std::vector<std::pair<int, CString>>& values) {
  std::map<int, std::string> out;
  for (const auto& v : values) {
    EXPECT_EQ(out.count(v.first), 0u) << "control " << v.first << " twice";
    out[v.first] = U8(v.second);
  }
  return out;
}

TEST(SessionResults, TheControlsOfAFixtureLog) {
  const CShotLog log = FixtureLog();
  struct Text {
    int id;
    const char* text;
  };
  const Text texts[] = {
      {1369, "1.50"},  // average shot time
      {1375, "33"},    // 2 kills in 6 shots
      {1376, "2"},       {1377, "4"}, {1378, "6"}, {1385, "3"}, {1394, "1"}, {1386, "1"}, {1395, "2"}, {1387, "4"},
      {1396, "2"},                     // offset counts
      {1433, "1 (50%)"}, {1434, "1"},  // left to right
      {1437, "0 (0%)"},  {1438, "1"},  // right to left
      {1435, "1 (50%)"}, {1436, "1"},  // rising: the shot not counted is neither
      {1439, "1 (50%)"}, {1440, "1"},  // falling
      {1441, "1"},       {1442, "0"},  // going away: plain numbers
      {1443, "0"},       {1444, "0"},  // towards: the log never sets it
      {1448, "1"},       {1450, "1"}, {1454, "2"}, {1456, "0"}, {1458, "1"}, {1460, "0"}, {1462, "0"}, {1464, "1"},
      {1466, "0"},       {1468, "2"}, {1470, "2"}, {1472, "1"}, {1474, "1"}, {1476, "0"}, {1478, "2"}, {1480, "0"},
      {1482, "1"},       {1484, "1"}, {1486, "1"}, {1488, "1"}, {1490, "0"}, {1492, "0"}, {1494, "0"}, {1496, "0"},
  };
  struct Distance {
    int id;
    double metres;
  };
  const Distance distances[] = {
      {1371, 0.38},     {1372, 1.9},  // miss distance over the 5 counted shots, and its sum
      {1379, 1.75 / 3}, {1388, 0.5},   {1381, 0.5},   {1390, 0.375}, {1383, 0.375}, {1392, 0.375},
      {1447, 0.5},      {1449, 0.5},   {1453, 0.25},  {1455, 0},     // left to right: ahead, behind, above, below
      {1457, 0.75},     {1459, 0},     {1461, 0},     {1463, 0.25},  // right to left
      {1465, 0},        {1467, 0.375}, {1469, 0.375}, {1471, 0.5},   // rising: left, right, above, below
      {1473, 0.5},      {1475, 0},     {1477, 0.375}, {1479, 0},     // falling
      {1481, 0.5},      {1483, 0.25},  {1485, 0.5},   {1487, 0.5},   // going away
      {1489, 0},        {1491, 0},     {1493, 0},     {1495, 0},     // towards
  };
  for (bool metric : {true, false}) {
    const std::map<int, std::string> values = Texts(FillResults(&log, metric));
    SCOPED_TRACE(metric ? "metric" : "imperial");
    EXPECT_EQ(values.at(1370), metric ? "28.00" : "30.62");  // 168 m in 6 shots, or yards
    for (const Text& t : texts) {
      ASSERT_EQ(values.count(t.id), 1u) << t.id;
      EXPECT_EQ(values.at(t.id), t.text) << "control " << t.id;
    }
    for (const Distance& d : distances) {
      ASSERT_EQ(values.count(d.id), 1u) << d.id;
      // Near the floats' widening: the values are single-precision in the engine's record.
      const CString expected = FormatDistanceText(d.metres, kUnitFeetInches, !metric);
      EXPECT_EQ(values.at(d.id), U8(expected)) << "control " << d.id;
    }
    EXPECT_EQ(values.at(1371), metric ? "0.38" : U8(FormatDistanceText(0.38, kUnitFeetInches, true)));
    // Every control of the page gets a text: 8 totals, 12 offsets, 12 hits and misses, 48 by direction.
    EXPECT_EQ(values.size(), 80u);
  }
}

TEST(SessionResults, NineMetresAndAHalfAreTenYards) {
  CShotLog log;
  const ShotRecord record = Shot(0, 1, 0, 0, 0, 1);
  log.AddShotResult(1, 1, 1, &record, 0, false, 1)->shotDistance = 9.144;
  EXPECT_EQ(Texts(FillResults(&log, false)).at(1370), "10.00");
  EXPECT_EQ(Texts(FillResults(&log, true)).at(1370), "9.14");
}

TEST(SessionResults, AnEmptyLogAndNoLog) {
  CShotLog empty;
  const std::map<int, std::string> texts = Texts(FillResults(&empty, true));
  EXPECT_EQ(texts.at(1375), "");  // no shots: no percentage
  EXPECT_EQ(texts.at(1378), "0");
  EXPECT_EQ(texts.at(1433), "0");  // no hits nor misses: the plain count
  const std::map<int, std::string> none = Texts(FillResults(nullptr, true));
  const std::map<int, std::string> emptied = {{1369, ""}, {1370, ""}, {1375, ""}, {1376, ""}, {1377, ""}, {1378, ""},
                                              {1385, ""}, {1394, ""}, {1386, ""}, {1395, ""}, {1387, ""}, {1396, ""}};
  EXPECT_EQ(none, emptied);
}

TEST(StatsGraph, DayNumbersAreATrueCount) {
  struct Pair {
    int y1, m1, d1, y2, m2, d2;
  };
  const Pair consecutive[] = {
      {2003, 12, 31, 2004, 1, 1}, {2004, 2, 28, 2004, 2, 29}, {2004, 2, 29, 2004, 3, 1},
      {2000, 2, 29, 2000, 3, 1},  {2100, 2, 28, 2100, 3, 1},  {1999, 12, 31, 2000, 1, 1},
  };
  for (const Pair& p : consecutive) {
    EXPECT_EQ(DayNumber(p.y2, p.m2, p.d2), DayNumber(p.y1, p.m1, p.d1) + 1)
        << p.y1 << "-" << p.m1 << "-" << p.d1 << " and " << p.y2 << "-" << p.m2 << "-" << p.d2;
  }
  EXPECT_EQ(DayNumber(2000, 1, 1), 1);
  EXPECT_EQ(DayNumber(2001, 1, 1), 367);
  EXPECT_EQ(DayNumber(2004, 3, 1) - DayNumber(2000, 3, 1), 4 * 365 + 1);
  // A shot's date: local seconds from 1970; the day changes at midnight.
  const std::int64_t day2004 = 12418;  // days from 1970-01-01 to 2004-01-01
  EXPECT_EQ(DayNumberOfDate(day2004 * 86400 + 5), DayNumber(2004, 1, 1));
  EXPECT_EQ(DayNumberOfDate(day2004 * 86400 - 1), DayNumber(2003, 12, 31));
  EXPECT_EQ(DayNumberOfDate(0), 0);
}

ShotLogEntry* Dated(CShotLog& log, int year, int month, int day, int broken) {
  const ShotRecord record = Shot(0, 1, 0, 0, 0, broken);
  ShotLogEntry* entry = log.AddShotResult(1, 1, 1, &record, 0, false, 1);
  const std::int64_t days = DayNumber(year, month, day) - DayNumber(1970, 1, 1);
  entry->date = days * 86400 + 12 * 3600;
  return entry;
}

TEST(StatsGraph, DailyKillPercentages) {
  CShotLog log;
  for (int broken : {1, 1, 0, 1}) {
    Dated(log, 2024, 5, 2, broken);
  }
  Dated(log, 2024, 5, 5, 0);
  Dated(log, 2024, 4, 30, 1);  // before the range
  const ShotRecord record = Shot(0, 1, 0, 0, 0, 1);
  log.AddShotResult(1, 1, 1, &record, 0, false, 1);  // no date: not plotted
  StatsGraph graph;
  const int first = DayNumber(2024, 5, 1);
  graph.SetDayRange(first, DayNumber(2024, 5, 31));
  ASSERT_EQ(graph.AddLogSeries(log), 0);
  EXPECT_EQ(graph.GetValue(0, first + 1), 75);
  EXPECT_EQ(graph.GetValue(0, first + 4), 0);
  EXPECT_EQ(graph.GetValue(0, first), StatsGraph::kNoValue);
  EXPECT_EQ(graph.GetValue(0, first - 1), StatsGraph::kNoValue);
}

TEST(StatsGraph, SeriesAndValues) {
  StatsGraph graph;
  graph.SetDayRange(10, 19);
  for (int s = 0; s < 15; ++s) {
    EXPECT_EQ(graph.AddSeries(), s);
  }
  EXPECT_EQ(graph.AddSeries(), -1);  // the sixteenth
  EXPECT_EQ(graph.GetSeriesCount(), 15);
  graph.SetValue(0, 10, 50);
  graph.SetValue(0, 19, 60);
  graph.SetValue(0, 9, 70);
  graph.SetValue(0, 20, 70);
  graph.SetValue(15, 12, 70);
  EXPECT_EQ(graph.GetValue(0, 10), 50);
  EXPECT_EQ(graph.GetValue(0, 19), 60);
  EXPECT_EQ(graph.GetValue(0, 9), StatsGraph::kNoValue);
  EXPECT_EQ(SeriesColour(0), 0xFFCC0000u);
  EXPECT_EQ(SeriesColour(5), 0xFFFF8000u);
  EXPECT_EQ(SeriesColour(6), 0xFFCC0000u);  // the seventh takes the first colour again
}

TEST(StatsGraph, Painting) {
  StatsGraph graph;
  graph.SetDayRange(1, 10);
  graph.AddSeries();
  graph.SetValue(0, 1, 100);
  graph.SetValue(0, 4, 50);
  for (int s = 1; s < 7; ++s) {
    graph.AddSeries();
    graph.SetValue(s, 2, 10);
    graph.SetValue(s, 3, 20);
  }
  std::vector<DrawStep> steps;
  graph.AddPaintSteps(steps, 0, 0, 220, 120);
  // Two axes, one line for the first series (days 1 and 4), one for each of the others.
  ASSERT_EQ(steps.size(), 2u + 1u + 6u);
  EXPECT_EQ(steps[0].argb, 0xFFC0C0C0u);
  EXPECT_EQ(steps[0].x, 10);
  EXPECT_EQ(steps[0].y, 110);
  EXPECT_EQ(steps[0].w, 200);
  EXPECT_EQ(steps[1].h, -100);
  // W = 200, H = 100, n = 10: day 1 at x 10, y 10; day 4 at x 10 + 60, y 110 - 50.
  const DrawStep& first = steps[2];
  EXPECT_EQ(first.x, 10);
  EXPECT_EQ(first.y, 10);
  EXPECT_EQ(first.x + first.w, 70);
  EXPECT_EQ(first.y + first.h, 60);
  EXPECT_EQ(first.argb, 0xFFCC0000u);
  EXPECT_EQ(steps[8].argb, 0xFFCC0000u);  // the seventh series
  EXPECT_EQ(steps[7].argb, 0xFFFF8000u);

  // A range that ends before it starts: the axes alone.
  StatsGraph backwards;
  backwards.SetDayRange(10, 5);
  EXPECT_EQ(backwards.AddSeries(), 0);
  backwards.SetValue(0, 7, 50);
  steps.clear();
  backwards.AddPaintSteps(steps, 0, 0, 220, 120);
  EXPECT_EQ(steps.size(), 2u);
}

// A squad's results dialog lists its members in member order, each with the targets his log holds
// from the session; a member who shot nothing has no log to show.
TEST(SessionResults, TheSquadsMembersWithTheirShots) {
  vk::testing::FakePlatform platform;
  CAppData app(platform);
  CUserDetails ann(app, L"Ann"), bob(app, L"Bob"), cy(app, L"Cy");
  ShotInfo first;
  first.target = 1;
  first.shotNumber = 1;
  first.record = Shot(1, 1, 0, 0.2f, 0, 1);
  ShotInfo second = first;
  second.shotNumber = 2;
  ann.AddTargetToLog(&first, &second, 0);
  ann.AddTargetToLog(&first, nullptr, 0);
  cy.AddTargetToLog(&first, nullptr, 0);
  cy.FreeShotLog();  // the session's start empties the logs
  const std::vector<ResultsMember> members = SquadResultsMembers({&cy, &ann, nullptr, &bob});
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].name, L"Cy");
  EXPECT_EQ(members[0].user, &cy);
  EXPECT_EQ(members[0].log, nullptr);
  EXPECT_EQ(members[1].name, L"Ann");
  ASSERT_EQ(members[1].log, ann.FindShotLog());
  EXPECT_EQ(members[1].log->GetShotCount(), 3);
  EXPECT_EQ(members[2].name, L"Bob");
  EXPECT_EQ(members[2].log, nullptr);
}

TEST(SessionResults, StatisticsEntries) {
  CShotLog log = FixtureLog();
  StatisticsEntries entries;
  int ann = 0;
  auto* shooter = reinterpret_cast<CUserDetails*>(&ann);
  StatisticsEntry* first = entries.Add(shooter, L"Ann", &log, L"May");
  EXPECT_EQ(first->log.GetShotCount(), 6);
  EXPECT_EQ(entries.GetSelected(), 0);
  entries.Add(nullptr, L"Bob", nullptr, L"June");
  EXPECT_EQ(entries.GetSelected(), 1);
  EXPECT_EQ(entries.Get(1)->log.GetShotCount(), 0);
  // The same label with an unchanged log: the existing tab.
  EXPECT_EQ(entries.Add(shooter, L"Ann", &log, L"May"), first);
  EXPECT_EQ(entries.GetCount(), 2);
  EXPECT_EQ(entries.GetSelected(), 0);
  // A changed log makes a new entry; the copy does not follow the source.
  const ShotRecord record = Shot(0, 1, 0, 0, 0, 1);
  log.AddShotResult(1, 1, 1, &record, 0, false, 1);
  entries.Add(shooter, L"Ann", &log, L"May");
  EXPECT_EQ(entries.GetCount(), 3);
  EXPECT_EQ(first->log.GetShotCount(), 6);
  EXPECT_EQ(entries.Get(2)->log.GetShotCount(), 7);
  EXPECT_EQ(entries.Get(3), nullptr);
}

// A report whose first page lists 24 shots and whose shot pages list 50.
class RecordingReport : public ResultsReportPages {
 public:
  void SetStatistics(const LayoutTargetNameList*) override {}  // the shot pages name no stations here
  int CountPages(CUserDetails*, const CShotLog*, const CWorldDefinition*, int) override { return 0; }
  int BuildPages(PageItemList& page, CUserDetails*, const CShotLog* log, const CWorldDefinition*, const CString*,
                 int options) override {
    calls.push_back("first " + std::to_string(options));
    page.AddText(L"first", 0, 0, 1, 1);
    return log != nullptr && log->GetShotCount() > 24 ? 24 : (log != nullptr ? log->GetShotCount() : 0);
  }
  int BuildSessionPage(PageItemList& page, CUserDetails*, const CShotLog* log, const CString&, int first, int top,
                       int options) override {
    calls.push_back("shots " + std::to_string(first) + " " + std::to_string(top) + " " + std::to_string(options) +
                    " items " + std::to_string(page.Items().size()));
    return std::min(first + top, log->GetShotCount());
  }
  std::vector<std::string> calls;
};

class CountingOutput : public PageOutput {
 public:
  bool Begin(int) override { return true; }
  bool WritePage(const PageItemList&) override { return ++pages != failPage; }
  bool Finish() override { return true; }
  int pages = 0;
  int failPage = 0;  // the page that fails to write (from 1), 0: none
};

TEST(SessionResults, PagesOfALog) {
  CShotLog log;
  const ShotRecord record = Shot(0, 1, 0, 0, 0, 1);
  for (int i = 0; i < 120; ++i) {
    log.AddShotResult(1, 1, 1, &record, 0, false, 1);
  }
  RecordingReport report;
  CountingOutput output;
  // 24 shots on the first page, then pages of 50 until the 120 are listed.
  EXPECT_EQ(WriteLogPages(report, output, nullptr, &log, nullptr, nullptr, 1, 0), 3);
  EXPECT_EQ(output.pages, 3);
  EXPECT_EQ(report.calls, (std::vector<std::string>{"first 1", "shots 24 50 0 items 0", "shots 74 50 0 items 0"}));
  // A page the output could not write: the failure, and no page after it.
  for (int failPage : {1, 2}) {
    CountingOutput failing;
    failing.failPage = failPage;
    EXPECT_EQ(WriteLogPages(report, failing, nullptr, &log, nullptr, nullptr, 1, 0), -1);
    EXPECT_EQ(failing.pages, failPage);
  }
}

}  // namespace
