/*
 * Turns scanned replay log entries into list rows, shot statistics, a title and table pages. Scan
 * fills the entry list and arms the first filtering; ApplyFilter then walks the entries from the
 * back, reads the records that pass and builds the rows with a parallel list of shots, which feeds
 * the statistics and CheckedShots. PageStarts decides where pages break and BuildTablePage draws
 * by the same steps, so the two must change together. The free functions convert between day
 * codes, file times and text.
 */
#include "results/report_generator.h"

#include <cmath>
#include <cstdlib>

#include "common/civil_days.h"
#include "foundation/number_text.h"
#include "data/layout_text.h"
#include "data/user_details.h"
#include "designer/layout_target_names.h"
#include "results/results_report.h"

namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kDaysFrom1601To1970 = -vk::DaysFromCivil(1601, 1, 1);

// Table pages: rows (and layout lines) from y 105 in steps of 20, each 19 high, within the
// page's 1000 units.
constexpr int kTableRowsTop = 105;
constexpr int kTableLineStep = 20;
constexpr int kTableLineHeight = 19;
constexpr int kTablePageFoot = 1000;

// Section "ReportGenerator".
constexpr int kFirstPlaceMessage = 140;  // + the place choice
constexpr int kAllStationsMessage = 145;
constexpr int kUncheckedMessage = 147;
constexpr int kKillMessage = 130;
constexpr int kMissMessage = 131;
constexpr int kTitleMessage = 175;
constexpr int kAllLayoutsMessage = 176;
constexpr int kFirstHeaderMessage = 110;
constexpr int kResultMessages[2] = {771, 772};

// Printed columns stand side by side across 900 units, as wide as their share of the widths.
int PrintedWidthSum() {
  int sum = 0;
  // Negative widths mark columns that are not printed, so they take no share: the present widths
  // add up to 605.
  for (const int w : ReportGenerator::kColumnWidths)
    if (w > 0) sum += w;
  return sum;
}

}  // namespace

// 15 March 2024 gives 20240315 - 20000000 = 240315. 1 January 2000 gives 101, so 0 is free to mean
// that no day is set.
int ReportDayCode(int year, int month, int day) { return year * 10000 + month * 100 + day - 20000000; }

std::int64_t ReportDayTime(int code, bool endOfDay) {
  // ReportFilter::Passes takes the -1 as no limit at that end.
  if (code == 0) return -1;
  const int full = code + 20000000;
  // Takes the code apart again: 20240315 / 10000 is 2024, 202403 % 100 is 3 and 20240315 % 100 is
  // 15.
  const std::int64_t days = vk::DaysFromCivil(full / 10000, full / 100 % 100, full % 100) + kDaysFrom1601To1970;
  const std::int64_t seconds = days * 86400 + (endOfDay ? 86399 : 0);
  return seconds * kTicksPerSecond;
}

void ReportDateOfTime(std::int64_t fileTime, int& year, int& month, int& day, int& hour, int& minute) {
  const std::int64_t seconds = fileTime / kTicksPerSecond;
  const vk::CivilDate date = vk::CivilFromDays(seconds / 86400 - kDaysFrom1601To1970);
  year = static_cast<int>(date.year);
  month = date.month;
  day = date.day;
  hour = static_cast<int>(seconds % 86400 / 3600);
  // 50000 seconds into a day give hour 13 and, from the 3200 seconds left over, minute 53. Whole
  // days drop out here because 86400 is a multiple of 3600.
  minute = static_cast<int>(seconds % 3600 / 60);
}

CString FormatShortDate(const CString& pattern, int year, int month, int day) {
  CString out;
  const int length = pattern.GetLength();
  for (int i = 0; i < length;) {
    const wchar_t c = pattern[i];
    int run = 1;
    while (i + run < length && pattern[i + run] == c) ++run;
    CString part;
    if (c == L'd' || c == L'M' || c == L'y') {
      // The run's length is a minimum width: day 5 is "5" for "d" and "05" for "dd", while "yy"
      // still gives all four digits of 2024.
      part.Format(L"%0*d", run, c == L'd' ? day : c == L'M' ? month : year);
    } else {
      part = CString(c, 1);
    }
    out += part;
    i += run;
  }
  return out;
}

int ReportScanProgress(std::int64_t size, std::int64_t read) {
  if (size <= 0 || read <= 0) return 0;
  // Small files multiply first, because size / 1000 would be coarse or even zero. Larger ones
  // divide first, and the rounded divisor can overshoot: 250999 of 250999 bytes gives 250999 / 250
  // = 1003, hence the limit on the next line.
  const std::int64_t place = size <= 100000 ? read * 1000 / size : read / (size / 1000);
  return place > 1000 ? 1000 : static_cast<int>(place);
}

bool ReportFilter::Passes(const ReplayLogEntry& entry) const {
  // Shooters are compared by address, so the filter must hold the same object that the log's
  // entries point to.
  if (shooter != nullptr && entry.shooter != shooter) return false;
  if (layout != nullptr && entry.layoutName != *layout) return false;
  if (first >= 0 && entry.fileTime < first) return false;
  if (last >= 0 && entry.fileTime > last) return false;
  if (place > 0 && entry.pairPlace != place) return false;
  if (station >= 0 && entry.stationPlace != station) return false;
  if (gun >= 0 && entry.gunId != gun) return false;
  return true;
}

SavedReportFilter& TheSavedReportFilter() {
  static SavedReportFilter saved;
  return saved;
}

// ---- ReportGenerator -------------------------------------------------------------------------

ReportGenerator::ReportGenerator(CReplayLog& log, ReportGeneratorTexts& texts, LayoutTargetNameList& stations,
                                 const CString& datePattern)
    : m_log(log), m_texts(texts), m_stations(stations), m_datePattern(datePattern) {}

int ReportGenerator::Scan() {
  // A new scan makes the next ApplyFilter collect the shooters and the end dates afresh.
  m_firstFilter = true;
  return m_log.ListRecords(m_entries);
}

CString ReportGenerator::StationName(const CReplayShot& shot) {
  const int layout = m_stations.FindOrAddLayout(shot.layoutName);
  if (const CString* name = m_stations.GetTargetName(layout, shot.stationPlace)) return *name;
  // A station without a name in the list is shown by its place number.
  return IntText(shot.stationPlace);
}

void ReportGenerator::FillRow(Row& row, int index, const CReplayShot& shot) {
  CString* c = row.cells;
  // Numbers count back from the end of the whole scan: of 10 entries, index 9 is number 1 and
  // index 0 is number 10. A filter therefore leaves gaps instead of renumbering.
  c[0] = IntText(static_cast<int>(m_entries.size()) - index);
  int year, month, day, hour, minute;
  ReportDateOfTime(m_entries[static_cast<size_t>(index)]->fileTime, year, month, day, hour, minute);
  c[1].Format(L"%ls %02d:%02d", FormatShortDate(m_datePattern, year, month, day).GetString(), hour, minute);
  c[2] = shot.layoutName;
  c[3] = StationName(shot);
  c[4] = IntText(shot.pairPlace);
  c[5].Format(L"%0.3f", static_cast<double>(shot.record.shotTime));
  const double range = shot.record.rangeAtImpact;
  if (m_texts.Imperial()) {
    const double inches = std::fabs(range) / 0.0254;
    // 30 m is 1181.1 inches, which gives 98 whole feet and 5.1 inches. The sign is dropped in this
    // branch, while the metric one keeps it.
    const int feet = static_cast<int>(inches / 12);
    c[6].Format(L"%d' %0.1f\"", feet, inches - 12.0 * feet);
  } else {
    c[6].Format(L"%0.3f m", range);
  }
  c[7] = m_texts.Text(shot.record.broken != 0 ? kKillMessage : kMissMessage);
  c[8] = m_texts.ShotResult(shot, kResultMessages[0]);
  c[9] = m_texts.ShotResult(shot, kResultMessages[1]);
}

void ReportGenerator::AddShot(CShotLog& log, const RowShot& shot) {
  // Both the statistics and CheckedShots add their shots through here, so they hold the same
  // values for a row. The list index and date are not arguments of the call and are set on the
  // entry it returns.
  ShotLogEntry* entry =
      log.AddShotResult(shot.target, shot.station, shot.barrel, &shot.record, 0, false, shot.pairPlace);
  if (entry != nullptr) {
    entry->listIndex = shot.listIndex;
    entry->date = shot.date;
  }
}

void ReportGenerator::ApplyFilter(const ReportFilter& filter) {
  m_rows.clear();
  m_shots.clear();
  m_statistics.Clear();
  const bool first = m_firstFilter;
  m_firstFilter = false;
  if (first) {
    m_shooters.clear();
    // The two dates come from the ends of the list, so they rely on the entries standing oldest
    // first.
    m_newest = m_entries.empty() ? 0 : m_entries.back()->fileTime;
    m_oldest = m_entries.empty() ? 0 : m_entries.front()->fileTime;
  }
  m_rows.reserve(m_entries.size());
  m_shots.reserve(m_entries.size());
  std::unique_ptr<ReplayLogStream> stream;
  // If the log cannot be opened the loop still runs, so the shooters are collected although no row
  // is made.
  const bool readable = m_log.OpenForReading(stream) == 0;
  for (int i = static_cast<int>(m_entries.size()) - 1; i >= 0; --i) {
    const ReplayLogEntry& entry = *m_entries[static_cast<size_t>(i)];
    // This comes before the filter test, so the list of shooters is not narrowed by the first
    // filter.
    if (first && entry.shooter != nullptr) {
      bool known = false;
      for (const CUserDetails* s : m_shooters) known = known || s == entry.shooter;
      if (!known) m_shooters.push_back(entry.shooter);
    }
    if (!filter.Passes(entry)) continue;
    CReplayShot shot;
    // A record that cannot be read gets neither a row nor a shot, which keeps m_rows and m_shots
    // matched index by index.
    if (!readable || m_log.ReadRecordAt(*stream, entry, shot) != 1) continue;
    // The place in a pair is the scan's, which saw the records before this one.
    shot.pairPlace = entry.pairPlace;
    Row row;
    row.entry = i;
    FillRow(row, i, shot);
    m_rows.push_back(std::move(row));
    // The values follow the field order of RowShot: the station's place goes in as the target, and
    // the date becomes seconds from 1970.
    RowShot rowShot{shot.record,
                    shot.stationPlace,
                    shot.station,
                    shot.barrel,
                    shot.pairPlace,
                    m_stations.IndexOf(shot.layoutName),
                    entry.fileTime / kTicksPerSecond - kDaysFrom1601To1970 * 86400};
    m_shots.push_back(rowShot);
    AddShot(m_statistics, rowShot);
  }
  if (stream) stream->Close();
}

bool ReportGenerator::SomeUnchecked() const {
  for (const Row& row : m_rows)
    if (!row.checked) return true;
  return false;
}

CShotLog ReportGenerator::CheckedShots(bool checkedOnly) const {
  CShotLog log;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    // Row i and shot i belong together; anything that reorders or removes rows must do the same to
    // m_shots.
    if (!checkedOnly || m_rows[i].checked) AddShot(log, m_shots[i]);
  }
  return log;
}

CString ReportGenerator::BuildTitle(const CString& shooter, const CString* layout, int firstDay, int lastDay, int place,
                                    const CString* station) const {
  auto day = [this](int code) {
    if (code == 0) return CString();
    const int full = code + 20000000;
    return FormatShortDate(m_datePattern, full / 10000, full / 100 % 100, full % 100);
  };
  // The order is fixed by the numbered items of message 175, so an item without a value goes in as
  // empty text and keeps its place.
  const std::vector<CString> items = {
      shooter,
      layout != nullptr ? *layout : m_texts.Text(kAllLayoutsMessage),
      day(firstDay),
      day(lastDay),
      m_texts.Text(kFirstPlaceMessage + (place > 0 ? place : 0)),
      station != nullptr ? *station : m_texts.Text(kAllStationsMessage),
      SomeUnchecked() ? m_texts.Text(kUncheckedMessage) : CString(),
  };
  return SubstituteItems(m_texts.Text(kTitleMessage), items);
}

std::vector<int> ReportGenerator::PageStarts() const {
  std::vector<int> starts;
  int onPage = 0, y = kTableRowsTop;
  const CString* previousLayout = nullptr;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const Row& row = m_rows[i];
    if (!row.checked) continue;
    bool layoutLine = previousLayout == nullptr || *previousLayout != row.cells[2];
    // A row that would end below the page (its layout line before it) begins the next page.
    const int rowTop = y + (layoutLine ? kTableLineStep : 0);
    // 41 rows fit with up to three layout lines: the last row then starts at 105 + 43 * 20 = 965
    // and ends at 984. A fourth line would move its end to 1004, so that row goes to the next
    // page.
    if (onPage == kRowsPerPage || (onPage > 0 && rowTop + kTableLineHeight > kTablePageFoot)) onPage = 0;
    if (onPage == 0) {
      starts.push_back(static_cast<int>(i));
      y = kTableRowsTop;
      layoutLine = true;  // every page names its first row's layout
    }
    y += (layoutLine ? kTableLineStep : 0) + kTableLineStep;
    ++onPage;
    previousLayout = &row.cells[2];
  }
  // With no checked row there is still one page, starting past the last row, which shows the
  // headings alone.
  if (starts.empty()) starts.push_back(static_cast<int>(m_rows.size()));
  return starts;
}

void ReportGenerator::BuildTablePage(PageItemList& page, int p, const CString& shooter, const CString& title) const {
  page.SetFont(2, 140);
  page.AddText(shooter, 50, 30, 400, 25);
  if (!title.IsEmpty()) {
    page.SetFont(1, 110);
    page.AddText(title, 50, 55, 700, 25);
  }
  const int sum = PrintedWidthSum();
  int x[kColumnCount + 1];
  int at = 50;
  for (int c = 0; c < kColumnCount; ++c) {
    x[c] = at;
    // The first column gets 50 * 900 / 605 = 74 units, so the second starts at 124. An unprinted
    // column leaves the position as it is.
    if (kColumnWidths[c] > 0) at += kColumnWidths[c] * 900 / sum;
  }
  x[kColumnCount] = at;
  auto width = [&](int c) { return kColumnWidths[c] * 900 / sum; };
  page.SetFont(2, 100);
  for (int c = 0; c < kColumnCount; ++c) {
    // The message number follows the column's index, counting the unprinted column too, so the
    // later headings stay with their cells.
    if (kColumnWidths[c] > 0) page.AddText(m_texts.Text(kFirstHeaderMessage + c), x[c], 85, width(c), 19);
  }
  page.AddLine(50, 106, 900, 0);

  page.SetFont(1, 95);
  const std::vector<int> starts = PageStarts();
  // A page number out of range leaves the page with its heading and no rows.
  if (p < 0 || p >= static_cast<int>(starts.size())) return;
  const auto end = static_cast<size_t>(p + 1 < static_cast<int>(starts.size()) ? starts[static_cast<size_t>(p) + 1]
                                                                               : static_cast<int>(m_rows.size()));
  int y = kTableRowsTop;
  // Starting without a previous layout puts a layout line at the top of the page, as PageStarts
  // assumed when it counted the space.
  const CString* previousLayout = nullptr;
  for (size_t i = static_cast<size_t>(starts[static_cast<size_t>(p)]); i < end && i < m_rows.size(); ++i) {
    const Row& row = m_rows[i];
    if (!row.checked) continue;
    if (previousLayout == nullptr || *previousLayout != row.cells[2]) {
      page.AddText(row.cells[2], 50, y, 500, kTableLineHeight);
      y += kTableLineStep;
    }
    previousLayout = &row.cells[2];
    for (int c = 0; c < kColumnCount; ++c) {
      if (kColumnWidths[c] > 0) page.AddText(row.cells[c], x[c], y, width(c), kTableLineHeight);
    }
    y += kTableLineStep;
  }
}
