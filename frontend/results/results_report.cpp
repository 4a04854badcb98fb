/*
 * Lays out a shooter's results as pages: a first page with an optional scorecard, the summary, the
 * breakdown by direction and optionally the cartridge and the start of the shot list, then further
 * pages of shots. BuildPages places its blocks below an offset taken from the scorecard and hands
 * the list to BuildSessionPage, whose return value is the next shot to list. CountPages works out
 * the same layout without drawing, so its options, tops and row steps must match theirs. Texts
 * come from the platform and are kept in a map after their first use.
 */
#include "results/results_report.h"

#include <cmath>
#include <utility>

#include "data/layout_text.h"
#include "foundation/number_text.h"
#include "data/shot_log.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "designer/layout_target_names.h"
#include "foundation/app_data.h"
#include "foundation/app_platform.h"
#include "foundation/file_system.h"
#include "foundation/units.h"

namespace {

constexpr wchar_t kResultsSection[] = L"Results";
constexpr int kDateMessage = 170;
constexpr int kShotListTitleMessage = 200;
constexpr int kCopyrightLineTop = 980;
constexpr wchar_t kCopyrightLine[] =
    L"Velkora dry-fire trainer - Copyright 2026 Velkora Corporation. All rights reserved.";

// Score rows are stands for these disciplines, else targets.
constexpr int kStandRowDisciplines = 0x7F6;
constexpr int kScoreRowTop = 140;
constexpr int kScoreRowHeight = 18;
constexpr int kScoreMarkLeft = 250;
constexpr int kScoreMarkStep = 18;
// Whole marks that fit between the left edge and the right limit; MakeScoreCard and AddScoreRows
// both wrap rows by this number.
constexpr int kMarksPerLine = (ResultsReport::kScoreMarkRight - kScoreMarkLeft) / kScoreMarkStep;

// The shot list: its column edges (the last one the right edge) and headings.
constexpr int kColumnEdges[] = {50, 110, 380, 460, 550, 620, 710, 830, 951};
constexpr int kColumnHeadings[] = {201, 191, 192, 194, 193, 195, 196, 197};
constexpr int kColumnCount = 8;
constexpr int kListBottom = 900;
constexpr int kListRowHeight = 16;

CString Real(double value) {
  CString s;
  s.Format(L"%0.2f", value);
  return s;
}

bool IsKill(const ShotLogEntry& entry) { return entry.kills > 0; }

}  // namespace

// ---- ResultsReport -----------------------------------------------------------------------------

ResultsReport::ResultsReport(AppPlatform& platform, bool imperial, const DateParts& now)
    : m_platform(platform), m_imperial(imperial) {
  // The date text is composed once here, so the pages of one report carry the same time even if
  // building them takes a while. The items' order is what message 170 refers to by number.
  const std::vector<CString> items = {
      IntText(now.day),
      IntText(now.month),
      platform.SectionText(L"MonthNames", static_cast<unsigned>(now.month)),
      IntText(now.year),
      TwoDigits(now.hour),
      IntText(TwelveHourClock(now.hour)),
      CString(AmPm(now.hour)),
      TwoDigits(now.minute),
      TwoDigits(now.second),
  };
  m_date = SubstituteItems(Text(kDateMessage), items);
}

CString ResultsReport::Text(int n) const {
  auto known = m_texts.find(n);
  if (known == m_texts.end()) {
    known = m_texts.emplace(n, m_platform.SectionText(kResultsSection, static_cast<unsigned>(n))).first;
  }
  return known->second;
}

CString ResultsReport::RootText(int n) const {
  // Root texts share the map with the section's texts under negated numbers, so root text 442
  // cannot be mistaken for message 442 of the section.
  auto known = m_texts.find(-n);
  if (known == m_texts.end()) {
    known = m_texts.emplace(-n, m_platform.SectionText(nullptr, static_cast<unsigned>(n))).first;
  }
  return known->second;
}

CString ResultsReport::Distance(double metres, int unit) const { return FormatDistanceText(metres, unit, m_imperial); }

int ResultsReport::SessionRows(int top, int options) {
  const int y = (options & kReportFlagPageHeader) != 0 ? top + 30 : top;
  int rows = 0;
  // Steps exactly as BuildSessionPage does. With top 50 and the page header the rows start at 133,
  // the last at 885, which makes 48; without the header they start at 103 and there are 50.
  for (int t = y + 53; t < kListBottom; t += kListRowHeight) ++rows;
  return rows;
}

int ResultsReport::ScoreRowOf(const ScoreCard& card, const ShotLogEntry& entry) const {
  const int row = (card.stands ? entry.station : entry.target) - 1;
  // Stations and targets count from 1 and rows from 0; a shot whose number lies outside the card
  // gets -1 and is left off it.
  return row >= 0 && row < card.rows ? row : -1;
}

// The marks in the order of the log: a target's two barrels make one mark.
ResultsReport::ScoreCard ResultsReport::MakeScoreCard(const CShotLog* log, const CWorldDefinition* layout,
                                                      int options) const {
  ScoreCard card;
  // A card is marked as shown only past this test, so BuildPages may dereference the layout
  // whenever card.shown is set.
  if ((options & kReportFlagScoreRows) == 0 || layout == nullptr) return card;
  card.shown = true;
  card.stands = (layout->DisciplineFlags() & kStandRowDisciplines) != 0;
  card.rows = card.stands ? layout->GetStandCount() : layout->GetTargetCount();
  card.lines = card.rows;
  if (log == nullptr) return card;
  const int count = log->GetCount();
  for (int i = 0; i < count; ++i) {
    const ShotLogEntry& p = *log->GetEntry(i);
    const ShotLogEntry* q = i + 1 < count ? log->GetEntry(i + 1) : nullptr;
    wchar_t mark;
    const int first = i;
    if (q != nullptr && p.barrel == 1 && q->barrel == 2 && q->target == p.target) {
      // The digit adds 1 for a kill with the first barrel and 2 for one with the second: '0' is
      // two misses, '2' a kill with the second alone, '3' both.
      mark = static_cast<wchar_t>(L'0' + (IsKill(p) ? 1 : 0) + (IsKill(*q) ? 2 : 0));
      // The second barrel's entry is used up with the first, otherwise it would get a mark of its
      // own.
      ++i;
    } else {
      const LayoutTarget* target = p.target >= 1 ? layout->GetTarget(p.target) : nullptr;
      // A single shot at a target with two traps is marked '1' or '0', like half of a pair; at
      // other targets it is '/' for a kill and 'x' for a miss.
      const bool pair = target != nullptr && target->firstTrap > 0 && target->secondTrap > 0;
      mark = pair ? (IsKill(p) ? L'1' : L'0') : (IsKill(p) ? L'/' : L'x');
    }
    card.marks.push_back({first, mark});
  }
  // A row longer than the page's width goes on in further lines.
  std::vector<int> perRow(static_cast<size_t>(card.rows), 0);
  for (const ScoreMark& m : card.marks) {
    const int row = ScoreRowOf(card, *log->GetEntry(m.entry));
    if (row >= 0) ++perRow[static_cast<size_t>(row)];
  }
  for (const int marks : perRow) {
    // Counts the lines beyond the row's first. Exactly kMarksPerLine marks need none and one mark
    // more needs one, the same point at which AddScoreRows wraps.
    if (marks > kMarksPerLine) card.lines += (marks - 1) / kMarksPerLine;
  }
  return card;
}

int ResultsReport::CountPages(CUserDetails*, const CShotLog* log, const CWorldDefinition* layout, int options) {
  const int shots = log != nullptr ? log->GetCount() : 0;
  const ScoreCard card = MakeScoreCard(log, layout, options);
  // The first page's room for shots, with the same top and options that BuildPages passes on. With
  // an offset of 0 the rows start at 503 and 25 fit; without the shot list none are placed there.
  const int first = (options & kReportFlagShotList) != 0
                        ? SessionRows(SummaryOffset(card) + 450, options & ~kReportFlagPageHeader)
                        : 0;
  if (shots <= first) return 1;
  const int per = SessionRows(50, options);
  // Rounds up to whole pages: with 100 shots, 25 on the first page and 48 on a later one, (75 +
  // 47) / 48 = 2 more pages, so 3 in all.
  return 1 + (shots - first + per - 1) / per;
}

void ResultsReport::AddPageHeader(PageItemList& page, CUserDetails* shooter, const CString* subtitle) const {
  page.SetFont(2, 140);
  // A missing shooter leaves the name blank; the rest of the header is still drawn.
  page.AddText(shooter != nullptr ? shooter->name.GetString() : L"", 50, 30, 500, 25, kPageAlignLeft);
  page.SetFont(1, 120);
  if (subtitle != nullptr && !subtitle->IsEmpty()) page.AddText(*subtitle, 50, 60, 900, 25, kPageAlignLeft);
  page.AddText(m_date, 650, 30, 300, 25, kPageAlignRight);
}

int ResultsReport::BuildPages(PageItemList& page, CUserDetails* shooter, const CShotLog* log,
                              const CWorldDefinition* layout, const CString* subtitle, int options) {
  const ScoreCard card = MakeScoreCard(log, layout, options);
  // Every block from the summary down adds this offset, which leaves the space above for the
  // scorecard.
  const int e = SummaryOffset(card);
  if (card.shown) {
    page.SetFont(2, 120);
    page.AddText(L"Scorecard", 50, 112, 900, 30, kPageAlignLeft);
  }
  page.SetFont(2, 120);
  page.AddText(L"Summary", 50, e + 112, 900, 30, kPageAlignLeft);
  const bool cartridge = (options & kReportFlagCartridge) != 0;
  page.AddRectangle(50, e + 150, 900, 290);
  // The cartridge block needs the right-hand box, so the averages and the kill counts share the
  // left side in two smaller boxes. AddSummary picks its columns by the same flag, and the two
  // must stay in step.
  if (cartridge) {
    page.AddRectangle(60, e + 155, 230, 110);
    page.AddRectangle(300, e + 155, 220, 110);
  } else {
    page.AddRectangle(60, e + 155, 460, 110);
  }
  page.AddRectangle(530, e + 155, 410, 110);
  AddPageHeader(page, shooter, subtitle);
  // Without a log the page keeps its headings and empty frames, and 0 tells the caller that no
  // shot was listed.
  if (log == nullptr) return 0;

  page.SetFont(1, 85);
  if (card.shown) AddScoreRows(page, card, *log, *layout);
  AddSummary(page, *log, e, options);
  AddBreakdown(page, *log, e);
  if (cartridge) AddCartridge(page, e);
  // Returning 0 lets the caller start the session pages at the first shot, which agrees with
  // CountPages reserving no rows here.
  if ((options & kReportFlagShotList) == 0) return 0;
  // The page header is this page's own: the list below it needs none.
  return BuildSessionPage(page, shooter, log, Text(kShotListTitleMessage), 0, e + 450,
                          options & ~kReportFlagPageHeader);
}

void ResultsReport::AddScoreRows(PageItemList& page, const ScoreCard& card, const CShotLog& log,
                                 const CWorldDefinition& layout) const {
  int y = kScoreRowTop;
  for (int row = 0; row < card.rows; ++row) {
    int placed = 0;
    // Goes through all the marks again for each row, so a row keeps its marks in log order
    // although the card is not sorted by row.
    for (const ScoreMark& m : card.marks) {
      if (ScoreRowOf(card, *log.GetEntry(m.entry)) != row) continue;
      // The name is written beside the first mark alone; the lines a long row continues on have
      // none.
      if (placed == 0) {
        const wchar_t* name = nullptr;
        if (card.stands) {
          if (const LayoutStand* stand = layout.GetStand(row + 1)) name = stand->name;
        } else if (const LayoutTarget* target = layout.GetTarget(row + 1)) {
          name = target->name;
        }
        page.AddText(name != nullptr ? name : L"", 50, y, 900, kScoreRowHeight, kPageAlignLeft);
      } else if (placed % kMarksPerLine == 0) {
        y += kScoreRowHeight;
      }
      // The place restarts at the left edge on each line: the third mark of a line stands at 250 +
      // 2 * 18 = 286.
      const int x = kScoreMarkLeft + (placed % kMarksPerLine) * kScoreMarkStep;
      page.AddScoreMark(m.mark, x, y, kScoreMarkStep, kScoreRowHeight);
      ++placed;
    }
    // A row without marks takes up no height, so the next row with marks moves up.
    if (placed > 0) y += kScoreRowHeight;
  }
}

void ResultsReport::AddSummary(PageItemList& page, const CShotLog& log, int e, int options) const {
  const bool cartridge = (options & kReportFlagCartridge) != 0;
  const int y1 = e + 158, y2 = e + 183, y3 = e + 208, y4 = e + 233;
  // With the cartridge block the value boxes sit further left, to stay inside the narrower frame
  // drawn by BuildPages.
  const int vx = cartridge ? 202 : 302;
  page.AddText(Text(110), 70, y1, 80, 18);
  page.AddTextBox(Real(log.GetAverageShotTime()), vx, y1, 70, 18, kPageAlignRight);
  page.AddText(Text(82), vx + 74, y1, 30, 18);
  page.AddText(Text(111), 70, y2, 130, 18);
  page.AddTextBox(Distance(log.GetAverageDistance(), kUnitYards), vx, y2, 70, 18, kPageAlignRight);
  page.AddText(Text(m_imperial ? 60 : 50), vx + 74, y2, 30, 18);
  page.AddText(Text(114), 70, y3, 130, 18);
  page.AddTextBox(Distance(log.GetAverageMissDistance(), kUnitFeetInches), vx, y3, 70, 18, kPageAlignRight);

  const int lx = cartridge ? 310 : 540;
  const int vx2 = cartridge ? 442 : 700;
  const int percentage = log.GetKillPercentage();
  page.AddText(Text(120), lx, y1, 130, 18);
  // A negative percentage means there is no value to show, and the box stays blank.
  page.AddTextBox(percentage >= 0 ? IntText(percentage) : CString(), vx2, y1, 50, 18, kPageAlignRight);
  page.AddText(L"%", vx2 + 54, y1, 30, 18);
  page.AddText(Text(121), lx, y2, 130, 18);
  page.AddTextBox(IntText(log.GetKillCount()), vx2, y2, 50, 18, kPageAlignRight);
  page.AddText(Text(122), lx, y3, 130, 18);
  page.AddTextBox(IntText(log.GetMissCount()), vx2, y3, 50, 18, kPageAlignRight);
  page.AddText(Text(123), lx, y4, 130, 18);
  page.AddTextBox(IntText(log.GetShotCount()), vx2, y4, 50, 18, kPageAlignRight);
}

void ResultsReport::AddBreakdown(PageItemList& page, const CShotLog& log, int e) const {
  static constexpr int kGroupX[] = {490, 610, 720, 840};
  // The first two headings differ between the tables, as their rows do: ahead and behind for
  // crossing targets, left and right for rising and falling ones. The last two, above and below,
  // are shared.
  static constexpr int kGroupHeadings[2][4] = {{230, 231, 232, 233}, {234, 235, 232, 233}};
  for (int table = 0; table < 2; ++table) {
    const int groupY = e + (table == 0 ? 268 : 348);
    const int headY = e + (table == 0 ? 280 : 360);
    for (int g = 0; g < 4; ++g) page.AddText(Text(kGroupHeadings[table][g]), kGroupX[g], groupY, 130, 18);
    page.AddText(Text(240), 330, headY, 80, 18);
    page.AddText(Text(241), 420, headY, 60, 18);
    for (const int x : kGroupX) {
      page.AddText(Text(242), x, headY, 58, 18);
      page.AddText(Text(243), x + 60, headY, 58, 18);
    }
  }
  struct Row {
    int bit, label, y;
  };
  const Row rows[] = {{kDirectionLeftToRight, 220, e + 298},
                      {kDirectionRightToLeft, 221, e + 318},
                      {kDirectionRising, 222, e + 380},
                      {kDirectionFalling, 223, e + 400}};
  for (const Row& row : rows) {
    page.AddText(Text(row.label), 70, row.y, 230, 18);
    const int kills = log.CountHits(row.bit);
    const int misses = log.CountMisses(row.bit);
    CString killText;
    // Guards the division: 3 kills and 1 miss print as "3 (75%)", while a direction without shots
    // prints a plain 0.
    if (kills + misses > 0) {
      killText.Format(L"%d (%0.0f%%)", kills, 100.0 * kills / (kills + misses));
    } else {
      killText = IntText(kills);
    }
    page.AddTextBox(killText, 332, row.y, 78, 18, kPageAlignRight);
    page.AddTextBox(IntText(misses), 422, row.y, 58, 18, kPageAlignRight);
    int counts[4] = {};
    double values[4];
    // Decides which averages fill the first two columns, and must agree with the table that the
    // row's y puts it in.
    const bool crossing = row.bit == kDirectionLeftToRight || row.bit == kDirectionRightToLeft;
    if (crossing) {
      values[0] = log.GetAverageAhead(row.bit, &counts[0]);
      values[1] = log.GetAverageBehind(row.bit, &counts[1]);
    } else {
      values[0] = log.GetAverageLeft(row.bit, &counts[0]);
      values[1] = log.GetAverageRight(row.bit, &counts[1]);
    }
    values[2] = log.GetAverageAbove(row.bit, &counts[2]);
    values[3] = log.GetAverageBelow(row.bit, &counts[3]);
    static constexpr int kValueX[] = {492, 612, 722, 842};
    for (int g = 0; g < 4; ++g) {
      // Each average is followed by the number of shots the log counted for it, filled in through
      // the pointer passed above.
      page.AddTextBox(Distance(values[g], kUnitFeetInches), kValueX[g], row.y, 58, 18, kPageAlignRight);
      page.AddTextBox(IntText(counts[g]), kValueX[g] + 63, row.y, 38, 18, kPageAlignRight);
    }
  }
}

void ResultsReport::AddCartridge(PageItemList& page, int e) const {
  // These are the line heights of AddSummary, so the cartridge's lines stand level with the
  // summary's.
  const int y1 = e + 158, y2 = e + 183, y3 = e + 208, y4 = e + 233;
  page.AddText(Text(180), 730, y1, 130, 18);
  page.AddTextBox(L"1.0", 870, y1, 60, 18, kPageAlignRight);
  page.AddText(Text(181), 730, y2, 130, 18);
  page.AddTextBox(L"1197.5", 870, y2, 60, 18, kPageAlignRight);
  page.AddText(Text(182), 540, y3, 130, 18);
  page.AddTextBox(L"16", 660, y3, 50, 18, kPageAlignRight);
  page.AddText(Text(183), 540, y4, 130, 18);
  page.AddTextBox(L"5", 660, y4, 50, 18, kPageAlignRight);
  page.AddText(Text(184), 730, y3, 130, 18);
  page.AddTextBox(L"Modified", 800, y3, 130, 18, kPageAlignRight);
  page.AddText(Text(185), 730, y4, 130, 18);
  page.AddTextBox(L"60/40", 800, y4, 130, 18, kPageAlignRight);
}

CString ResultsReport::StationText(const ShotLogEntry& entry) const {
  if (m_stations != nullptr) {
    // The name is looked up by the shot's list index and target. For shots from ReportGenerator
    // the target holds the station's place in the layout, which is what the names are keyed by
    // there.
    if (const CString* name = m_stations->GetTargetName(entry.listIndex, entry.target)) return *name;
  }
  return IntText(entry.station);
}

int ResultsReport::BuildSessionPage(PageItemList& page, CUserDetails* shooter, const CShotLog* log,
                                    const CString& title, int first, int top, int options) {
  int y = top;
  if ((options & kReportFlagPageHeader) != 0) {
    AddPageHeader(page, shooter, nullptr);
    // The same 30 units that SessionRows adds for the header; a change to one without the other
    // would make CountPages wrong.
    y += 30;
  }
  page.SetFont(2, 130);
  page.AddText(title, 50, y, 900, 30, kPageAlignCentre);

  const bool numbered = (options & kReportFlagShotNumber) != 0;
  int left[kColumnCount + 1];
  for (int c = 0; c <= kColumnCount; ++c) left[c] = kColumnEdges[c];
  // Without shot numbers the station column starts at the left edge and takes over the number
  // column's width, 50 to 380.
  if (!numbered) left[1] = left[0];
  page.SetFont(2, 100);
  page.AddLine(50, y + 32, 901, 0);
  for (int c = numbered ? 0 : 1; c < kColumnCount; ++c) {
    page.AddText(Text(kColumnHeadings[c]), left[c] + 3, y + 32, left[c + 1] - left[c], 17);
  }
  page.AddLine(50, y + 53, 901, 0);

  page.SetFont(1, 85);
  const int shots = log != nullptr ? log->GetCount() : 0;
  int a = first < 0 ? 0 : first;
  int t = y + 53;
  // Runs to the foot of the page even when the shots have ended, so a short list still gets a full
  // grid of empty rows.
  while (t < kListBottom) {
    if (a < shots) {
      const ShotLogEntry& entry = *log->GetEntry(a);
      const bool positiveFirst = entry.alongAngle >= 0;
      const bool positiveSecond = entry.acrossAngle >= 0;
      int word2 = entry.kind == 0 || entry.kind == 1 ? (positiveFirst ? 442 : 443) : (positiveFirst ? 438 : 439);
      int word4 = entry.kind == 0 ? (positiveSecond ? 444 : 445) : (positiveSecond ? 446 : 447);
      // Kind 3 takes its words the other way round: the first follows the across angle and the
      // second the along angle. With along -5 and across 2 it gets 446 and 439, where kind 0 gets
      // 443 and 444.
      if (entry.kind == 3) {
        word2 = positiveSecond ? 446 : 447;
        word4 = positiveFirst ? 438 : 439;
      }
      // The distances lose their sign because the word beside each one tells the direction.
      const std::vector<CString> items = {Distance(std::fabs(entry.aheadBehind), kUnitFeetInches), RootText(word2),
                                          Distance(std::fabs(entry.aboveBelow), kUnitFeetInches), RootText(word4)};
      // The cells stand in the order of kColumnEdges and kColumnHeadings, so a column must be
      // added or moved in all three.
      const CString cells[kColumnCount] = {
          IntText(a + 1),
          StationText(entry),
          Text(IsKill(entry) ? 210 : 211),
          Real(entry.shotTime),
          m_imperial ? Distance(entry.shotDistance, kUnitYards) : Real(entry.shotDistance),
          m_imperial ? Distance(entry.missDistance, kUnitFeetInches) : Real(entry.missDistance),
          SubstituteItems(Text(173), items),
          SubstituteItems(Text(174), items),
      };
      for (int c = numbered ? 0 : 1; c < kColumnCount; ++c) {
        page.AddText(cells[c], left[c] + 5, t, left[c + 1] - left[c], 15);
      }
      ++a;
    }
    t += kListRowHeight;
    page.AddLine(50, t, 901, 0);
  }
  for (int c = 0; c <= kColumnCount; ++c) {
    // The edges at 710 and 830 begin below the heading row, so the last three headings stand in
    // one undivided space.
    const int from = left[c] == 710 || left[c] == 830 ? y + 54 : y + 32;
    page.AddLine(left[c], from, 0, t - from);
  }
  page.SetFont(1, 90);
  page.AddText(kCopyrightLine, 50, kCopyrightLineTop, 900, 16, kPageAlignCentre);
  // The next shot to list, to be passed as first for the following page; once it reaches the log's
  // count the list is complete.
  return a;
}
