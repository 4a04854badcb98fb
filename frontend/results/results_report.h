// ResultsReport: one shooter's shots as report pages. The first page holds the page header, an
// optional score card (a row of marks per stand or target), the summary with its breakdown by
// the clay's direction and the start of the shot list; further pages continue the list.
//
//   ResultsReport report(platform, imperial, now);
//   report.SetStatistics(&stations);
//   const int pages = report.CountPages(shooter, &log, layout, flags | 0x13);
//   int next = report.BuildPages(page, shooter, &log, layout, &label, flags | 0x11);
//   while (next < log.GetCount()) { page.Clear(); next = report.BuildSessionPage(page, ..., next, 50, flags | 2); }
//
// The stations are named by a LayoutTargetNameList of the layouts the shots cover: a shot's list
// index picks the layout and its target number the name.
#pragma once
#include <map>
#include <vector>

#include "foundation/date_parts.h"
#include "platform/core/cstring.h"
#include "results/report_output.h"

class AppPlatform;
class CAppData;
struct ShotLogEntry;

// The options of a page (combined freely).
enum ResultsReportFlags : int {
  kReportFlagShotList = 1,    // the shot list starts on the first page
  kReportFlagPageHeader = 2,  // shot-list pages get the page header (48 rows instead of 50)
  kReportFlagCartridge = 4,   // the summary's third panel with the cartridge block
  kReportFlagShotNumber = 8,  // the shot list's number column
  kReportFlagScoreRows = 16,  // the score card on the first page (with a layout)
};

class ResultsReport : public ResultsReportPages {
 public:
  // Texts of section "Results" (and direction words of the root section) from the platform;
  // distances in yards, feet and inches when imperial, else metres; now is the report's date.
  ResultsReport(AppPlatform& platform, bool imperial, const DateParts& now);

  void SetStatistics(const LayoutTargetNameList* stations) override { m_stations = stations; }
  // The pages BuildPages and BuildSessionPage make of the log: the first page counted as
  // BuildPages lays it (its shot list without a second page header), the later ones with the
  // page header when the options ask for it.
  int CountPages(CUserDetails* shooter, const CShotLog* log, const CWorldDefinition* layout, int options) override;
  int BuildPages(PageItemList& page, CUserDetails* shooter, const CShotLog* log, const CWorldDefinition* layout,
                 const CString* subtitle, int options) override;
  int BuildSessionPage(PageItemList& page, CUserDetails* shooter, const CShotLog* log, const CString& title, int first,
                       int top, int options) override;

  // The shot-list rows a page holds from top on.
  static int SessionRows(int top, int options);
  // The last x a score mark may reach; marks past it go on a further line of the row.
  static constexpr int kScoreMarkRight = 950;

 private:
  struct ScoreMark {
    int entry;  // the first shot of the mark
    wchar_t mark;
  };
  struct ScoreCard {
    bool shown = false;
    bool stands = false;
    int rows = 0;   // stands or targets of the layout
    int lines = 0;  // rows plus the further lines of wrapped rows
    std::vector<ScoreMark> marks;
  };

  CString Text(int n) const;
  CString RootText(int n) const;
  CString Distance(double metres, int unit) const;
  ScoreCard MakeScoreCard(const CShotLog* log, const CWorldDefinition* layout, int options) const;
  static int SummaryOffset(const ScoreCard& card) { return card.shown ? 18 * card.lines + 30 : 0; }
  int ScoreRowOf(const ScoreCard& card, const ShotLogEntry& entry) const;
  void AddPageHeader(PageItemList& page, CUserDetails* shooter, const CString* subtitle) const;
  void AddScoreRows(PageItemList& page, const ScoreCard& card, const CShotLog& log,
                    const CWorldDefinition& layout) const;
  void AddSummary(PageItemList& page, const CShotLog& log, int e, int options) const;
  void AddBreakdown(PageItemList& page, const CShotLog& log, int e) const;
  void AddCartridge(PageItemList& page, int e) const;
  CString StationText(const ShotLogEntry& entry) const;

  AppPlatform& m_platform;
  bool m_imperial;
  CString m_date;
  const LayoutTargetNameList* m_stations = nullptr;
  // Every row repeats the same few messages: each is asked once (negative: the root's).
  mutable std::map<int, CString> m_texts;
};
