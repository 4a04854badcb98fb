// The statistics graphs without their windows: day numbers, the series of daily kill
// percentages of shot logs, and the graph's axes and lines as draw steps.
#pragma once
#include <cstdint>
#include <vector>

#include "sessions/score_card_draw.h"

class CShotLog;

// Days counted from 1 January 2000 (day 1), every leap day in its place; earlier dates give 0
// or less.
int DayNumber(int year, int month, int day);
// The day of a shot log entry's date (local seconds from 1970-01-01); 0 for an entry without one.
int DayNumberOfDate(std::int64_t date);

class StatsGraph {
 public:
  static constexpr std::int32_t kNoValue = INT32_MIN;
  static constexpr int kMaxSeries = 15;

  // A series for every day of the range, without values; -1 when 15 exist.
  int AddSeries();
  // Stored when the series exists and the day lies in the range; otherwise ignored.
  void SetValue(int series, int day, std::int32_t value);
  // Series added later cover the new range.
  void SetDayRange(int first, int last);
  int GetFirstDay() const { return m_firstDay; }
  int GetLastDay() const { return m_lastDay; }
  int GetSeriesCount() const { return static_cast<int>(m_series.size()); }
  std::int32_t GetValue(int series, int day) const;
  int GetMaximum() const { return m_maximum; }

  // The axes and each series' lines in the client rectangle; a range that ends before it starts
  // draws the axes alone.
  void AddPaintSteps(std::vector<DrawStep>& steps, int left, int top, int right, int bottom) const;

  // A series of the log's daily kill percentage over the range (entries without a date or
  // outside the range take no part); -1 when no series can be added.
  int AddLogSeries(const CShotLog& log);

 private:
  int Days() const { return m_lastDay - m_firstDay + 1; }

  int m_firstDay = 0;
  int m_lastDay = 100;
  int m_maximum = 100;
  std::vector<std::vector<std::int32_t>> m_series;
};

// The pen colour of series s: six colours, then the first again.
std::uint32_t SeriesColour(int series);
