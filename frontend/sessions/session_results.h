// What the session results and statistics dialogs show of a shot log, without their windows:
// the text of every control of the results page, and the pages of a log in a report.
#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "data/shot_log.h"
#include "platform/core/cstring.h"

class CUserDetails;
class CWorldDefinition;
class PageOutput;
class ResultsReportPages;

// Controls of the results page (dialog template 258).
enum SessionResultsControls : int {
  kResultsTabs = 1313,
  kResultsFilterCombo = 1138,
  kResultsLabel = 1252,
  kResultsPrintAll = 1001,
  kResultsSavePdf = 1002,
  kResultsExtraButton = 1003,
  kResultsPrintSelected = 1497,
  kResultsHelp = 9,
  kResultsDistanceUnit = 1373,
};

// The metric unit labels (message 50 of section "Results" with metric units, else empty).
inline constexpr int kResultsUnitLabels[] = {1374, 1249, 1380, 1389, 1382, 1391, 1384, 1393};

// The controls' texts for the log (distances in metres, or in the imperial form without metric
// units); without a log the controls the page empties, each with an empty text.
std::vector<std::pair<int, CString>> FillResults(const CShotLog* log, bool metric);

// The pages of one log: the first page, then pages of 50 shots until every shot is listed; each
// page goes to the output as it is built. The number of pages written, or -1 when the output
// failed to write one (a file that could not take it): nothing further is written then.
int WriteLogPages(ResultsReportPages& report, PageOutput& output, CUserDetails* shooter, const CShotLog* log,
                  const CWorldDefinition* layout, const CString* label, int firstOptions, int nextOptions);

// A member of a squad in its results dialog: the tab's name and the shots of the session.
struct ResultsMember {
  CUserDetails* user = nullptr;
  CString name;
  const CShotLog* log = nullptr;  // null: the member shot nothing
};

// The squad's members in member order, each with the shots his log holds (the squad session
// logs every target a member shoots, after emptying the logs at its start).
std::vector<ResultsMember> SquadResultsMembers(const std::vector<CUserDetails*>& members);

// One collection of shots of the statistics dialog: its own copy of the shots.
struct StatisticsEntry {
  CUserDetails* shooter = nullptr;  // not owned
  CShotLog log;
  CString name;   // the shooter's name: the tab's text
  CString label;  // shown above the statistics and printed with them
};

class StatisticsEntries {
 public:
  // An entry with the same label and the same shot count is selected and returned; otherwise a
  // new entry with copies of the log's entries (none without a log) is appended and selected.
  StatisticsEntry* Add(CUserDetails* shooter, const CString& name, const CShotLog* log, const CString& label);
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  StatisticsEntry* Get(int i) const;
  int GetSelected() const { return m_selected; }
  void Select(int i) { m_selected = i; }

 private:
  std::vector<std::unique_ptr<StatisticsEntry>> m_entries;
  int m_selected = 0;
};
