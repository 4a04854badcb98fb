/*
 * Holds one value per day for several series and turns them into line steps for painting. Days are
 * plain numbers with 1 January 2000 as day 1, and a series stores its values by distance from the
 * first day of the range. The range must therefore be set before series are added: AddSeries takes
 * its length from it.
 */
#include "sessions/stats_graph.h"

#include <climits>

#include "common/civil_days.h"

#include "data/shot_log.h"

namespace {

constexpr std::int64_t kDay2000 = vk::DaysFromCivil(2000, 1, 1);

constexpr std::uint32_t kAxisGrey = 0xFFC0C0C0;
constexpr std::uint32_t kSeriesColours[] = {0xFFCC0000, 0xFF00CC00, 0xFF0080C0, 0xFF0000C0, 0xFFFF00C0, 0xFFFF8000};

}  // namespace

int DayNumber(int year, int month, int day) {
  return static_cast<int>(vk::DaysFromCivil(year, month, day) - kDay2000 + 1);
}

// The date is in seconds from 1 January 1970, with 0 for no date. For -1 the division gives
// -(86400 / 86400) = -1, the day before, where a plain division would give 0.
int DayNumberOfDate(std::int64_t date) {
  if (date == 0) {
    return 0;
  }
  // Floor division: a date before 1970 still falls on its own day.
  const std::int64_t days = date >= 0 ? date / 86400 : -((-date + 86399) / 86400);
  return static_cast<int>(days - kDay2000 + 1);
}

std::uint32_t SeriesColour(int series) {
  return series >= 0 && series < 6 ? kSeriesColours[series] : kSeriesColours[0];
}

int StatsGraph::AddSeries() {
  if (GetSeriesCount() >= kMaxSeries) {
    return -1;
  }
  // A range without days makes an empty series, which still uses up one of the kMaxSeries places.
  m_series.emplace_back(static_cast<size_t>(Days() > 0 ? Days() : 0), kNoValue);
  return GetSeriesCount() - 1;
}

void StatsGraph::SetValue(int series, int day, std::int32_t value) {
  if (series < 0 || series >= GetSeriesCount() || day < m_firstDay || day > m_lastDay) {
    return;
  }
  std::vector<std::int32_t>& values = m_series[static_cast<size_t>(series)];
  const size_t index = static_cast<size_t>(day - m_firstDay);
  // A range widened after the series was added reaches past its end; such days are ignored.
  if (index < values.size()) {
    values[index] = value;
  }
}

// Existing series are neither resized nor shifted. After a change from 10-12 to 11-13, the value
// stored for day 10 is read as day 11.
void StatsGraph::SetDayRange(int first, int last) {
  m_firstDay = first;
  m_lastDay = last;
}

std::int32_t StatsGraph::GetValue(int series, int day) const {
  if (series < 0 || series >= GetSeriesCount() || day < m_firstDay || day > m_lastDay) {
    return kNoValue;
  }
  const std::vector<std::int32_t>& values = m_series[static_cast<size_t>(series)];
  const size_t index = static_cast<size_t>(day - m_firstDay);
  return index < values.size() ? values[index] : kNoValue;
}

// Gives each day the percentage of its log entries with a kill, rounded down: 2 of 3 entries give
// 66. An entry with two kills counts once, so 100 is the most. Days without entries keep kNoValue
// rather than 0.
int StatsGraph::AddLogSeries(const CShotLog& log) {
  const int series = AddSeries();
  if (series < 0 || Days() <= 0) {
    return series;
  }
  std::vector<int> shots(static_cast<size_t>(Days()), 0);
  std::vector<int> kills(static_cast<size_t>(Days()), 0);
  for (int i = 0; i < log.GetCount(); ++i) {
    const ShotLogEntry* entry = log.GetEntry(i);
    const int day = DayNumberOfDate(entry->date);
    // The date is tested as well, because day 0 is also 31 December 1999 and can lie in the range.
    if (entry->date == 0 || day < m_firstDay || day > m_lastDay) {
      continue;
    }
    const size_t index = static_cast<size_t>(day - m_firstDay);
    ++shots[index];
    if (entry->kills > 0) {
      ++kills[index];
    }
  }
  for (size_t i = 0; i < shots.size(); ++i) {
    if (shots[i] > 0) {
      SetValue(series, m_firstDay + static_cast<int>(i), kills[i] * 100 / shots[i]);
    }
  }
  return series;
}

void StatsGraph::AddPaintSteps(std::vector<DrawStep>& steps, int left, int top, int right, int bottom) const {
  auto line = [&steps](int x1, int y1, int x2, int y2, std::uint32_t argb) {
    DrawStep s;
    s.op = DrawOp::kLine;
    s.x = static_cast<float>(x1);
    s.y = static_cast<float>(y1);
    s.w = static_cast<float>(x2 - x1);
    s.h = static_cast<float>(y2 - y1);
    s.argb = argb;
    s.width = 1;
    steps.push_back(s);
  };
  // The axes come before the range check, so an empty graph still shows them.
  line(left + 10, bottom - 10, right - 10, bottom - 10, kAxisGrey);
  line(left + 10, bottom - 10, left + 10, 10, kAxisGrey);
  const int n = Days();
  // A range that ends before it starts has no days to place.
  if (n <= 0 || m_maximum <= 0) {
    return;
  }
  const int width = right - 20;
  const int height = bottom - 20;
  for (int s = 0; s < GetSeriesCount(); ++s) {
    const std::vector<std::int32_t>& values = m_series[static_cast<size_t>(s)];
    bool havePoint = false;
    int lastX = 0;
    int lastY = 0;
    for (int i = 0; i < n && static_cast<size_t>(i) < values.size(); ++i) {
      const std::int32_t v = values[static_cast<size_t>(i)];
      // A day without a value leaves no gap: the next line joins the points on either side. A
      // series with a single point draws nothing.
      if (v == kNoValue) {
        continue;
      }
      // With left 0, right 320 and 30 days, day index 3 lands at 10 + 3 * 300 / 30 = 40. The
      // 64-bit product keeps large values from overflowing before the division.
      const int x = left + 10 + static_cast<int>(static_cast<std::int64_t>(i) * width / n);
      const int y = bottom - 10 - static_cast<int>(static_cast<std::int64_t>(v) * height / m_maximum);
      if (havePoint) {
        line(lastX, lastY, x, y, SeriesColour(s));
      }
      havePoint = true;
      lastX = x;
      lastY = y;
    }
  }
}
