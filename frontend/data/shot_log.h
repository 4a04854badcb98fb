// CShotLog: one entry per shot fired in a session, with its timing, distances, miss offsets and
// the direction the clay was travelling, plus kill and target counters. Pure data: the score
// card, the results and statistics dialogs, the reports and the online card read it.
#pragma once
#include <cstdint>
#include <vector>

#include "vkgraph.h"

// The engine's evaluated shot record of one barrel, as the log reads it.
static_assert(offsetof(ShotRecord, shotTime) == 4, "shot time");
static_assert(offsetof(ShotRecord, barrel) == 62, "barrel");
static_assert(offsetof(ShotRecord, rangeAtImpact) == 136, "shot distance");
static_assert(offsetof(ShotRecord, motion) == 140, "travel components");
static_assert(offsetof(ShotRecord, strikes) == 152, "record value B");
static_assert(offsetof(ShotRecord, missDistance) == 160, "miss distance");
static_assert(offsetof(ShotRecord, leadAngle) == 164, "along angle");
static_assert(offsetof(ShotRecord, lineAngle) == 168, "across angle");
static_assert(offsetof(ShotRecord, leadDistance) == 172, "along distance");
static_assert(offsetof(ShotRecord, lineDistance) == 176, "across distance");
static_assert(offsetof(ShotRecord, broken) == 180, "clays broken");
static_assert(offsetof(ShotRecord, motionClass) == 184, "kind");
static_assert(offsetof(ShotRecord, flightTime) == 204, "record value A");

// Direction bits of the clay's travel.
enum ShotDirection : std::int32_t {
  kDirectionLeftToRight = 0x01,
  kDirectionRightToLeft = 0x02,
  kDirectionRising = 0x04,
  kDirectionFalling = 0x08,
  kDirectionTowards = 0x10,  // never set by the log
  kDirectionAway = 0x20,
  kDirectionAll = 0xFFFF,
};

// A 3D view's record of its last shot.
struct ShotInfo {
  int target = 0;  // from 1
  int station = 0;
  int shotNumber = 0;  // 1 first shot, 2 second shot
  ShotRecord record{};
  bool notCounted = false;
  bool noKill = false;
  int kind = -1;  // 0 to 3; negative when the shot had no engine evaluation
  // The view's own values, used when there is no engine evaluation.
  int kills = 0;
  double shotTime = 0;
  double shotDistance = 0;
  double missDistance = 0;
  double aheadBehind = 0;
  double leftRight = 0;
  double aboveBelow = 0;
  std::int64_t date = 0;  // as ShotLogEntry::date
};

struct ShotLogEntry {
  std::int32_t target = 0;
  std::int32_t station = 0;
  std::int32_t kills = 0;       // clays broken; -1 when the shot is not counted
  std::int32_t shotNumber = 0;  // 1 first shot, 2 second shot, 0 for an empty entry
  std::int32_t barrel = 0;      // 1 or 2
  double shotTime = 0;          // seconds from the launch
  double recordValueA = 0;      // the shot record's value at 204
  double shotDistance = 0;      // metres
  double missDistance = 0;
  double recordValueB = 0;  // the shot record's value at 152
  double aheadBehind = 0;   // along the path: positive ahead
  double leftRight = 0;     // positive right
  double aboveBelow = 0;    // positive above
  std::int32_t kind = 0;    // 0 to 3; negative without an engine evaluation
  double alongAngle = 0;    // degrees
  double acrossAngle = 0;
  std::int32_t direction = 0;  // ShotDirection bits
  std::int32_t tag = 0;        // the caller's round, shooter or phase number; 0 = none
  std::int32_t listIndex = -1;
  // Local date and time of the shot, seconds from 1970-01-01 00:00 as read on the calendar;
  // 0 = none. The statistics place entries by day with it.
  std::int64_t date = 0;
};

class CShotLog {
 public:
  CShotLog() = default;

  // Pointers to entries stay valid until the next entry is added or the log is cleared.
  // The entry of one barrel's engine record; null without a record.
  ShotLogEntry* AddShotResult(int target, int station, int barrel, const ShotRecord* record, int tag, bool notCounted,
                              int shotNumber);
  // The entry of a view's last shot; null without one.
  ShotLogEntry* AddShot(const ShotInfo* info, int barrel, int tag);
  // A clay not shot at: an empty entry for the target and station (kills 0, shot number 0, every
  // value 0, kind -1, barrel 0, tag 0). It counts as a shot missed.
  ShotLogEntry& AddEmptyEntry(int target, int station);
  // The shots of one target (either may be null): barrel 1, then barrel 2; counts the target
  // when at least one was given.
  void AddTarget(const ShotInfo* first, const ShotInfo* second, int tag);
  // Removes every entry; kills, targets and the tag filter become 0.
  void Clear();
  // Restricts the counters and statistics to entries with the tag (0: none). The filtered
  // counts are taken now: entries added later change them only when the filter is set again.
  void SetFilter(int tag);
  int GetFilter() const { return m_tagFilter; }
  // When above 0, the averages of shot time, distance and miss distance count only entries
  // with this shot number.
  void SetShotNumberFilter(int shotNumber) { m_shotNumberFilter = shotNumber; }

  int GetCount() const { return static_cast<int>(m_entries.size()); }
  const ShotLogEntry* GetEntry(int n) const;
  ShotLogEntry* GetEntry(int n);

  int GetShotCount() const;
  int GetKillCount() const;
  int GetMissCount() const { return GetShotCount() - GetKillCount(); }
  // kills x 100 / shots, truncated; -1 without shots.
  int GetKillPercentage() const;
  int GetTargetCount() const { return m_targets; }

  double GetAverageShotTime() const;
  double GetAverageDistance() const;
  // Entries with kills 0 or more; the sum through sum when given.
  double GetAverageMissDistance(double* sum = nullptr) const;

  // Offsets beyond 0.0001 of the entries whose direction shares a bit with mask (behind, left
  // and below as magnitudes); count receives the number averaged.
  double GetAverageAhead(int mask = kDirectionAll, int* count = nullptr) const;
  double GetAverageBehind(int mask = kDirectionAll, int* count = nullptr) const;
  double GetAverageRight(int mask = kDirectionAll, int* count = nullptr) const;
  double GetAverageLeft(int mask = kDirectionAll, int* count = nullptr) const;
  double GetAverageAbove(int mask = kDirectionAll, int* count = nullptr) const;
  double GetAverageBelow(int mask = kDirectionAll, int* count = nullptr) const;

  // Entries sharing a bit with mask with kills above 0, respectively equal to 0.
  int CountHits(int mask) const;
  int CountMisses(int mask) const;

  // Over the entries of the target: shots with a kill, clays presented (claysPerTarget for each
  // first shot) and first shots with a kill. Any output may be null; returns 0.
  int GetTargetSummary(int target, int claysPerTarget, int* shotsWithKill, int* claysPresented,
                       int* firstShotsWithKill) const;

 private:
  bool PassesTag(const ShotLogEntry& entry) const { return m_tagFilter == 0 || entry.tag == m_tagFilter; }
  bool PassesShotNumber(const ShotLogEntry& entry) const {
    return m_shotNumberFilter <= 0 || entry.shotNumber == m_shotNumberFilter;
  }
  template <typename Value>
  double AverageOffset(int mask, int* count, Value value) const;

  std::vector<ShotLogEntry> m_entries;
  int m_kills = 0;
  int m_targets = 0;
  int m_tagFilter = 0;
  int m_filteredShots = 0;
  int m_filteredKills = 0;
  int m_shotNumberFilter = -1;
};
