// ReportGenerator: what the report generator makes of the replay log, without its window: the
// scan's progress, the filter over the scanned records, the rows of the list with their ten
// columns, the statistics of the listed shots, the title, and the table pages of the rows the
// user keeps checked.
//
//   ReportGenerator generator(log, texts, stations, L"d/M/yyyy");
//   generator.Scan();                          // on the worker thread
//   generator.ApplyFilter(filter);             // rows and statistics
//   for (int p = 0; p < generator.CountPages(); ++p) generator.BuildTablePage(page, p, name, title);
#pragma once
#include <cstdint>
#include <vector>

#include "data/shot_log.h"
#include "platform/core/cstring.h"
#include "results/page_items.h"
#include "results/replay_log.h"

class LayoutTargetNameList;

// A day of the saved filter: year × 10000 + month × 100 + day − 20000000 (0: not set).
int ReportDayCode(int year, int month, int day);
// The local file time of a day's first second (endOfDay: of its last second); -1 for code 0.
std::int64_t ReportDayTime(int code, bool endOfDay);
// The date of a file time (100 ns units from 1601).
void ReportDateOfTime(std::int64_t fileTime, int& year, int& month, int& day, int& hour, int& minute);

// The date in the user's short date pattern, run by run: a run of "d", "M" or "y" is the day,
// the month or the full year with leading zeros to the run's length; any other run gives its
// first character.
CString FormatShortDate(const CString& pattern, int year, int month, int day);

// The progress bar's place (0 to 1000) for bytes read of a file's size.
int ReportScanProgress(std::int64_t size, std::int64_t read);

// The choice of the filter controls.
struct ReportFilter {
  const CUserDetails* shooter = nullptr;  // null: every shooter
  const CString* layout = nullptr;        // null: every layout (compared exactly)
  std::int64_t first = -1, last = -1;     // file times, inclusive; -1: no end
  int place = -1;                         // above 0: that place in a pair only
  int station = -1;                       // 0 or more: that station place only
  int gun = -1;                           // 0 or more: that GunID only
  bool Passes(const ReplayLogEntry& entry) const;
};

// The filter last used, kept for the rest of the run.
struct SavedReportFilter {
  CString layout;  // empty: every layout
  int gun = -1;
  int station = -1;
  int place = 0;                  // the place combo's choice (0 all, 1 first, 2 second)
  int firstDay = 0, lastDay = 0;  // ReportDayCode, 0 when not set
};
SavedReportFilter& TheSavedReportFilter();

// What the rows need of the program: the section's texts, the units, and the 3D view's result
// text of a shot.
class ReportGeneratorTexts {
 public:
  virtual ~ReportGeneratorTexts() = default;
  // Message n of section "ReportGenerator".
  virtual CString Text(int n) = 0;
  virtual bool Imperial() = 0;
  // The view's result text for the shot with its message (771 or 772).
  virtual CString ShotResult(const CReplayShot& shot, int message) = 0;
};

class ReportGenerator {
 public:
  static constexpr int kColumnCount = 10;
  // List widths in dialog units; a negative one is listed but not printed.
  static constexpr int kColumnWidths[kColumnCount] = {50, 95, -80, 140, 45, 45, 50, 50, 65, 65};
  static constexpr int kRowsPerPage = 41;

  struct Row {
    int entry = 0;  // in Entries()
    bool checked = true;
    CString cells[kColumnCount];
  };

  // All must outlive the generator.
  ReportGenerator(CReplayLog& log, ReportGeneratorTexts& texts, LayoutTargetNameList& stations,
                  const CString& datePattern);

  // The whole log into the entry list (the worker thread): the number of records, -1 when it
  // could not be read or the scan was cancelled.
  int Scan();
  void CancelScan() { m_log.CancelScan(); }
  int Progress() const { return ReportScanProgress(m_log.FileSize(), m_log.BytesRead()); }
  const ReplayLogEntryList& Entries() const { return m_entries; }

  // The rows of the entries the filter passes, newest first, each read whole from the log; the
  // statistics of their shots. The first filtering after a scan also collects the shooters
  // found and the dates of the newest and oldest records.
  void ApplyFilter(const ReportFilter& filter);
  const std::vector<Row>& Rows() const { return m_rows; }
  void SetChecked(int row, bool checked) { m_rows[static_cast<size_t>(row)].checked = checked; }
  bool SomeUnchecked() const;
  // The shots of the listed rows (only the checked ones with checkedOnly).
  CShotLog CheckedShots(bool checkedOnly) const;
  const CShotLog& Statistics() const { return m_statistics; }
  const std::vector<CUserDetails*>& Shooters() const { return m_shooters; }
  std::int64_t NewestTime() const { return m_newest; }
  std::int64_t OldestTime() const { return m_oldest; }

  // The report's title (message 175): the shooter, the layout or message 176, the days, the
  // place (message 140 + place), the station or message 145, message 147 when some rows are
  // unchecked.
  CString BuildTitle(const CString& shooter, const CString* layout, int firstDay, int lastDay, int place,
                     const CString* station) const;
  // The table pages hold the checked rows, 41 to a page, fewer when the layout lines between
  // them would take a row past the page's foot: the rows that start them.
  std::vector<int> PageStarts() const;
  int CountPages() const { return static_cast<int>(PageStarts().size()); }
  void BuildTablePage(PageItemList& page, int p, const CString& shooter, const CString& title) const;

 private:
  CString StationName(const CReplayShot& shot);
  void FillRow(Row& row, int index, const CReplayShot& shot);

  CReplayLog& m_log;
  ReportGeneratorTexts& m_texts;
  LayoutTargetNameList& m_stations;
  CString m_datePattern;
  ReplayLogEntryList m_entries;
  std::vector<Row> m_rows;
  // The shot of each row as the statistics take it.
  struct RowShot {
    ShotRecord record;
    int target, station, barrel, pairPlace, listIndex;
    std::int64_t date;
  };
  std::vector<RowShot> m_shots;
  static void AddShot(CShotLog& log, const RowShot& shot);
  CShotLog m_statistics;
  std::vector<CUserDetails*> m_shooters;
  std::int64_t m_newest = 0, m_oldest = 0;
  bool m_firstFilter = true;
};
