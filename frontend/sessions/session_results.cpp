/*
 * Turns shot logs into what is shown of them: texts paired with control ids for a results page,
 * pages for a report, and stored entries for a list of statistics. FillResults collects its pairs
 * in a Page, with Offset writing an average and its count side by side. WriteLogPages alternates
 * between building a page and handing it to the output until the shots are listed.
 * StatisticsEntries keeps its own logs, whereas SquadResultsMembers returns pointers to the
 * members' logs, so those must outlive its result.
 */
#include "sessions/session_results.h"

#include "data/shot_log.h"
#include "data/user_details.h"
#include "foundation/units.h"
#include "results/report_output.h"

namespace {

// Where the title of a page of shots stands.
constexpr int kSessionPageTop = 50;

// Collects the pairs in the order of the calls. Nothing looks for an earlier pair, so an id given
// twice would stand in the list twice.
class Page {
 public:
  void Text(int id, const CString& text) { values.emplace_back(id, text); }
  void Number(int id, int value) {
    CString text;
    text.Format(L"%d", value);
    Text(id, text);
  }
  void Fixed(int id, double value) {
    CString text;
    text.Format(L"%0.2f", value);
    Text(id, text);
  }
  // The formatter's last argument is the reverse of metric; callers pass metric as it is.
  void Distance(int id, double metres, bool metric) { Text(id, FormatDistanceText(metres, kUnitFeetInches, !metric)); }
  // "hits (percent of hits and misses)", the hits alone when there are none of either.
  void HitsOfAll(int id, int hits, int misses) {
    const int total = hits + misses;
    // Guards the division below against a total of zero.
    if (total <= 0) {
      Number(id, hits);
      return;
    }
    CString text;
    // The factor 100.0 makes this a floating-point division: 3 hits and 1 miss give "3 (75%)".
    text.Format(L"%d (%0.0f%%)", hits, hits * 100.0 / total);
    Text(id, text);
  }
  std::vector<std::pair<int, CString>> values;
};

// An offset average and its count in two controls.
template <typename Average>
void Offset(Page& page, int valueId, int countId, bool metric, Average average) {
  int count = 0;
  // The average receives the address of count, so it has to run before count is read for the
  // second control.
  const double value = average(&count);
  page.Distance(valueId, value, metric);
  page.Number(countId, count);
}

}  // namespace

std::vector<std::pair<int, CString>> FillResults(const CShotLog* log, bool metric) {
  Page page;
  if (log == nullptr) {
    // Without a log the result names just these ids. Others that a log fills, such as 1371 or
    // 1433, are absent from it, not blank.
    for (int id : {1369, 1370, 1375, 1376, 1377, 1378, 1385, 1394, 1386, 1395, 1387, 1396}) {
      page.Text(id, CString());
    }
    return page.values;
  }
  page.Fixed(1369, log->GetAverageShotTime());
  // The average is in metres, so yards come from a division: 36.576 m at 0.9144 m per yard is 40
  // yards.
  page.Fixed(1370, metric ? log->GetAverageDistance() : log->GetAverageDistance() / kMetresPerYard);
  const int percentage = log->GetKillPercentage();
  // A negative percentage stands for no value and leaves the control blank; 0 is a real result and
  // is printed.
  if (percentage < 0) {
    page.Text(1375, CString());
  } else {
    page.Number(1375, percentage);
  }
  page.Number(1376, log->GetKillCount());
  page.Number(1377, log->GetMissCount());
  page.Number(1378, log->GetShotCount());
  double sum = 0;
  // This call also fills sum, which the next line prints, so the two must stay in this order.
  page.Distance(1371, log->GetAverageMissDistance(&sum), metric);
  page.Distance(1372, sum, metric);

  const int all = kDirectionAll;
  Offset(page, 1379, 1385, metric, [&](int* n) { return log->GetAverageAhead(all, n); });
  Offset(page, 1388, 1394, metric, [&](int* n) { return log->GetAverageBehind(all, n); });
  Offset(page, 1381, 1386, metric, [&](int* n) { return log->GetAverageLeft(all, n); });
  Offset(page, 1390, 1395, metric, [&](int* n) { return log->GetAverageRight(all, n); });
  Offset(page, 1383, 1387, metric, [&](int* n) { return log->GetAverageAbove(all, n); });
  Offset(page, 1392, 1396, metric, [&](int* n) { return log->GetAverageBelow(all, n); });

  // The ids of one direction's two controls; percent tells whether the hits control also shows the
  // share of hits.
  struct HitsAndMisses {
    int bit, hits, misses;
    bool percent;
  };
  const HitsAndMisses counts[] = {
      {kDirectionLeftToRight, 1433, 1434, true}, {kDirectionRightToLeft, 1437, 1438, true},
      {kDirectionRising, 1435, 1436, true},      {kDirectionFalling, 1439, 1440, true},
      {kDirectionAway, 1441, 1442, false},       {kDirectionTowards, 1443, 1444, false},
  };
  for (const HitsAndMisses& c : counts) {
    const int hits = log->CountHits(c.bit);
    const int misses = log->CountMisses(c.bit);
    if (c.percent) {
      page.HitsOfAll(c.hits, hits, misses);
    } else {
      page.Number(c.hits, hits);
    }
    page.Number(c.misses, misses);
  }

  // Crossing clays: ahead and behind; the others: left and right; all: above and below.
  struct ByDirection {
    int bit;
    bool crossing;
    int first;  // ahead or left, its count, behind or right, its count, above, count, below, count
  };
  const ByDirection directions[] = {
      {kDirectionLeftToRight, true, 1447}, {kDirectionRightToLeft, true, 1457}, {kDirectionRising, false, 1465},
      {kDirectionFalling, false, 1473},    {kDirectionTowards, false, 1489},    {kDirectionAway, false, 1481},
  };
  for (const ByDirection& d : directions) {
    // Each block has eight ids counted from first. The block at 1457 runs through to 1464; the one
    // at 1447 uses 1447 to 1450 and then 1453 to 1456.
    const int bit = d.bit;
    // The first crossing block leaves two ids out before its vertical pair.
    const int vertical = d.first == 1447 ? d.first + 6 : d.first + 4;
    if (d.crossing) {
      Offset(page, d.first, d.first + 1, metric, [&](int* n) { return log->GetAverageAhead(bit, n); });
      Offset(page, d.first + 2, d.first + 3, metric, [&](int* n) { return log->GetAverageBehind(bit, n); });
    } else {
      Offset(page, d.first, d.first + 1, metric, [&](int* n) { return log->GetAverageLeft(bit, n); });
      Offset(page, d.first + 2, d.first + 3, metric, [&](int* n) { return log->GetAverageRight(bit, n); });
    }
    Offset(page, vertical, vertical + 1, metric, [&](int* n) { return log->GetAverageAbove(bit, n); });
    Offset(page, vertical + 2, vertical + 3, metric, [&](int* n) { return log->GetAverageBelow(bit, n); });
  }
  return page.values;
}

int WriteLogPages(ResultsReportPages& report, PageOutput& output, CUserDetails* shooter, const CShotLog* log,
                  const CWorldDefinition* layout, const CString* label, int firstOptions, int nextOptions) {
  PageItemList page;
  // placed is how far the listing has come, and each further page starts from it. With 120 shots,
  // 20 of them on the first page and 50 on each later one, it goes 20, 70, 120 and the result is
  // 3. A null log still gives this first page.
  int placed = report.BuildPages(page, shooter, log, layout, label, firstOptions);
  if (!output.WritePage(page)) {
    return -1;
  }
  int pages = 1;
  const int shots = log != nullptr ? log->GetShotCount() : 0;
  while (placed < shots) {
    // The same list is used for each page, so the items of the page just written must go first.
    page.Clear();
    const int next = report.BuildSessionPage(page, shooter, log, CString(), placed, kSessionPageTop, nextOptions);
    if (!output.WritePage(page)) {
      return -1;
    }
    // Counted before the check below, because a page that made no progress has been written all
    // the same.
    ++pages;
    // A report that lists nothing more would never end the loop.
    if (next <= placed) {
      break;
    }
    placed = next;
  }
  return pages;
}

StatisticsEntry* StatisticsEntries::Add(CUserDetails* shooter, const CString& name, const CShotLog* log,
                                        const CString& label) {
  // A null log counts as no shots, so adding one again under the same label finds the earlier
  // entry.
  const int shots = log != nullptr ? log->GetShotCount() : 0;
  for (int i = 0; i < GetCount(); ++i) {
    StatisticsEntry* entry = m_entries[static_cast<size_t>(i)].get();
    // Label and shot count alone decide the match. The entry found is returned as it stands, with
    // its old name, shooter and log.
    if (entry->label == label && entry->log.GetShotCount() == shots) {
      m_selected = i;
      return entry;
    }
  }
  auto entry = std::make_unique<StatisticsEntry>();
  entry->shooter = shooter;
  entry->name = name;
  entry->label = label;
  if (log != nullptr) {
    entry->log = *log;
  }
  // The vector holds pointers to the entries, so a StatisticsEntry pointer returned earlier stays
  // valid when the vector grows.
  m_entries.push_back(std::move(entry));
  // Has to follow the push_back, since GetCount must already include the new entry.
  m_selected = GetCount() - 1;
  return m_entries.back().get();
}

// An index out of range gives null. That covers an empty list too, where the selection is still 0,
// and values that Select stored without a check.
StatisticsEntry* StatisticsEntries::Get(int i) const {
  return i >= 0 && i < GetCount() ? m_entries[static_cast<size_t>(i)].get() : nullptr;
}

std::vector<ResultsMember> SquadResultsMembers(const std::vector<CUserDetails*>& members) {
  std::vector<ResultsMember> out;
  for (CUserDetails* member : members) {
    // Null members are skipped, so a position in the result can differ from the position in
    // members.
    if (member == nullptr) continue;
    const CShotLog* log = member->FindShotLog();
    // An empty log is passed on as null, which leaves readers a single case for a member without
    // shots.
    out.push_back({member, member->name, log != nullptr && log->GetShotCount() > 0 ? log : nullptr});
  }
  return out;
}
