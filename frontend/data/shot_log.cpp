/*
 * Builds a list of shot entries and derives counts, a kill percentage and average offsets from it.
 * AddShot picks between the engine's evaluated record, handed to AddShotResult, and the view's own
 * values; both paths append to m_entries and raise m_kills by one for a shot with a kill.
 * SetFilter takes a snapshot of the shot and kill counts for one tag, and the getters return that
 * snapshot while the filter is on. The averages and direction counts walk the entries afresh on
 * each call and test the tag there.
 */
#include "data/shot_log.h"

namespace {

// The comparison in AverageOffset is strict, so an offset of 0.0001 or less in size belongs to
// neither side.
constexpr double kOffsetThreshold = 0.0001;

// A zero component sets no bit, so the result can be 0, and such an entry matches no mask, not
// even kDirectionAll. Kind 3 with horizontal -2 and vertical 5 gives 0x02 | 0x04 = 0x06; kind 2
// with the same motion ignores the horizontal part and gives 0x04 | 0x20 = 0x24.
int DirectionOf(int kind, float horizontal, float vertical) {
  int direction = 0;
  if (kind == 0 || kind == 3) {
    if (horizontal > 0) {
      direction |= kDirectionLeftToRight;
    } else if (horizontal < 0) {
      direction |= kDirectionRightToLeft;
    }
  }
  if (vertical > 0) {
    direction |= kDirectionRising;
  } else if (vertical < 0) {
    direction |= kDirectionFalling;
  }
  if (kind == 2) {
    direction |= kDirectionAway;
  }
  return direction;
}

// The miss offsets by the kind of view the clay was seen in: A along the path, C across it.
void MapOffsets(ShotLogEntry& entry, double along, double across) {
  // An offset that a case does not assign keeps its initial 0, which AverageOffset then skips.
  switch (entry.kind) {
    case 0:
      entry.aheadBehind = along;
      entry.aboveBelow = across;
      break;
    case 1:
      entry.aheadBehind = along;
      entry.leftRight = across;
      entry.aboveBelow = across;
      break;
    case 2:
      entry.leftRight = across;
      entry.aboveBelow = along;
      break;
    case 3:
      // Reads the direction bits, so entry.direction must be set before this call. An across of
      // 0.3 becomes 0.3 ahead when travelling left to right, -0.3 (behind) right to left, and
      // leaves 0 when neither bit is set.
      if (entry.direction & kDirectionLeftToRight) {
        entry.aheadBehind = across;
      } else if (entry.direction & kDirectionRightToLeft) {
        entry.aheadBehind = -across;
      }
      entry.leftRight = across;
      entry.aboveBelow = along;
      break;
    default:
      break;
  }
}

}  // namespace

ShotLogEntry* CShotLog::AddShotResult(int target, int station, int barrel, const ShotRecord* record, int tag,
                                      bool notCounted, int shotNumber) {
  if (record == nullptr) {
    return nullptr;
  }
  ShotLogEntry entry;
  entry.target = target;
  entry.station = station;
  entry.shotNumber = shotNumber;
  entry.barrel = barrel;
  entry.shotTime = record->shotTime;
  entry.recordValueA = record->flightTime;
  entry.shotDistance = record->rangeAtImpact;
  entry.missDistance = record->missDistance;
  entry.recordValueB = record->strikes;
  entry.kind = record->motionClass;
  entry.alongAngle = record->leadAngle;
  entry.acrossAngle = record->lineAngle;
  entry.direction = DirectionOf(entry.kind, record->motion[0], record->motion[1]);
  MapOffsets(entry, record->leadDistance, record->lineDistance);
  entry.tag = tag;
  // A shot not counted still gets its entry, so it adds to GetCount, but with kills -1 it is
  // neither a hit nor a miss for CountHits and CountMisses.
  if (notCounted) {
    entry.kills = -1;
  } else {
    entry.kills = record->broken;
    // m_kills counts shots with a kill, not clays: broken 2 adds 1.
    if (record->broken > 0) {
      ++m_kills;
    }
  }
  m_entries.push_back(entry);
  return &m_entries.back();
}

ShotLogEntry* CShotLog::AddShot(const ShotInfo* info, int barrel, int tag) {
  if (info == nullptr) {
    return nullptr;
  }
  ShotLogEntry* entry;
  if (info->kind >= 0) {
    entry = AddShotResult(info->target, info->station, barrel, &info->record, tag, info->notCounted, info->shotNumber);
  } else {
    // No engine evaluation: the view's own values, the angles and direction from its record.
    const ShotRecord& record = info->record;
    ShotLogEntry added;
    added.target = info->target;
    added.station = info->station;
    added.shotNumber = info->shotNumber;
    added.barrel = barrel;
    added.shotTime = info->shotTime;
    added.shotDistance = info->shotDistance;
    added.missDistance = info->missDistance;
    added.aheadBehind = info->aheadBehind;
    added.leftRight = info->leftRight;
    added.aboveBelow = info->aboveBelow;
    added.kind = info->kind;
    added.recordValueA = record.flightTime;
    added.recordValueB = record.strikes;
    added.alongAngle = record.leadAngle;
    added.acrossAngle = record.lineAngle;
    // Takes the record's motionClass because info->kind is negative here, and with a negative kind
    // DirectionOf would drop the horizontal bits.
    added.direction = DirectionOf(record.motionClass, record.motion[0], record.motion[1]);
    added.tag = tag;
    if (info->notCounted) {
      added.kills = -1;
    } else {
      // noKill overrides the view's kills, so the entry becomes a miss even when kills is above 0.
      added.kills = info->noKill ? 0 : info->kills;
      if (added.kills > 0) {
        ++m_kills;
      }
    }
    m_entries.push_back(added);
    entry = &m_entries.back();
  }
  // AddShotResult has no date parameter, so the date is set here for both paths. Entry cannot be
  // null: the record passed above is a member of info.
  entry->date = info->date;
  return entry;
}

// With tag 0 and no direction bits, the entry drops out under a tag filter and out of the mask
// counts. m_targets is left alone.
ShotLogEntry& CShotLog::AddEmptyEntry(int target, int station) {
  ShotLogEntry entry;
  entry.target = target;
  entry.station = station;
  entry.kind = -1;
  m_entries.push_back(entry);
  return m_entries.back();
}

void CShotLog::AddTarget(const ShotInfo* first, const ShotInfo* second, int tag) {
  if (first != nullptr) {
    AddShot(first, 1, tag);
  }
  if (second != nullptr) {
    AddShot(second, 2, tag);
  }
  if (first != nullptr || second != nullptr) {
    ++m_targets;
  }
}

// The filtered counts may keep old values, since the getters do not read them while the tag filter
// is 0. The shot number filter stays in force.
void CShotLog::Clear() {
  m_entries.clear();
  m_kills = 0;
  m_targets = 0;
  m_tagFilter = 0;
}

void CShotLog::SetFilter(int tag) {
  m_tagFilter = tag;
  if (tag == 0) {
    m_filteredShots = GetCount();
    m_filteredKills = m_kills;
    return;
  }
  m_filteredShots = 0;
  m_filteredKills = 0;
  // Shots with kills -1 are included in the filtered shot count, as they are in GetCount.
  for (const ShotLogEntry& entry : m_entries) {
    if (entry.tag == tag) {
      ++m_filteredShots;
      if (entry.kills > 0) {
        ++m_filteredKills;
      }
    }
  }
}

const ShotLogEntry* CShotLog::GetEntry(int n) const {
  return n >= 0 && n < GetCount() ? &m_entries[static_cast<size_t>(n)] : nullptr;
}

ShotLogEntry* CShotLog::GetEntry(int n) {
  return n >= 0 && n < GetCount() ? &m_entries[static_cast<size_t>(n)] : nullptr;
}

// Without a filter the count is live; with one it is the number SetFilter found.
int CShotLog::GetShotCount() const { return m_tagFilter != 0 ? m_filteredShots : GetCount(); }

int CShotLog::GetKillCount() const { return m_tagFilter != 0 ? m_filteredKills : m_kills; }

int CShotLog::GetKillPercentage() const {
  const int shots = GetShotCount();
  // Integer arithmetic: 2 kills in 3 shots give 200 / 3 = 66. The test also prevents a division by
  // zero.
  return shots <= 0 ? -1 : GetKillCount() * 100 / shots;
}

double CShotLog::GetAverageShotTime() const {
  double sum = 0;
  int count = 0;
  for (const ShotLogEntry& entry : m_entries) {
    if (PassesTag(entry) && PassesShotNumber(entry)) {
      sum += entry.shotTime;
      ++count;
    }
  }
  return count > 0 ? sum / count : 0;
}

double CShotLog::GetAverageDistance() const {
  double sum = 0;
  int count = 0;
  for (const ShotLogEntry& entry : m_entries) {
    if (PassesTag(entry) && PassesShotNumber(entry)) {
      sum += entry.shotDistance;
      ++count;
    }
  }
  return count > 0 ? sum / count : 0;
}

double CShotLog::GetAverageMissDistance(double* sum) const {
  double total = 0;
  int count = 0;
  for (const ShotLogEntry& entry : m_entries) {
    // Leaves out shots not counted (kills -1), which the two averages above take in.
    if (entry.kills >= 0 && PassesTag(entry) && PassesShotNumber(entry)) {
      total += entry.missDistance;
      ++count;
    }
  }
  if (sum != nullptr) {
    *sum = total;
  }
  return count > 0 ? total / count : 0;
}

// The value callback turns the wanted side positive, so one loop serves both sides of an axis. For
// aheadBehind 0.2, -0.1 and 0.4, ahead averages 0.3 over 2 entries and behind averages 0.1 over 1.
// The shot number filter is not applied here.
template <typename Value>
double CShotLog::AverageOffset(int mask, int* count, Value value) const {
  double sum = 0;
  int n = 0;
  for (const ShotLogEntry& entry : m_entries) {
    if (!PassesTag(entry) || (entry.direction & mask) == 0) {
      continue;
    }
    const double v = value(entry);
    if (v > kOffsetThreshold) {
      sum += v;
      ++n;
    }
  }
  if (count != nullptr) {
    *count = n;
  }
  return n > 0 ? sum / n : 0;
}

double CShotLog::GetAverageAhead(int mask, int* count) const {
  return AverageOffset(mask, count, [](const ShotLogEntry& e) { return e.aheadBehind; });
}

double CShotLog::GetAverageBehind(int mask, int* count) const {
  return AverageOffset(mask, count, [](const ShotLogEntry& e) { return -e.aheadBehind; });
}

double CShotLog::GetAverageRight(int mask, int* count) const {
  return AverageOffset(mask, count, [](const ShotLogEntry& e) { return e.leftRight; });
}

double CShotLog::GetAverageLeft(int mask, int* count) const {
  return AverageOffset(mask, count, [](const ShotLogEntry& e) { return -e.leftRight; });
}

double CShotLog::GetAverageAbove(int mask, int* count) const {
  return AverageOffset(mask, count, [](const ShotLogEntry& e) { return e.aboveBelow; });
}

double CShotLog::GetAverageBelow(int mask, int* count) const {
  return AverageOffset(mask, count, [](const ShotLogEntry& e) { return -e.aboveBelow; });
}

int CShotLog::CountHits(int mask) const {
  int n = 0;
  for (const ShotLogEntry& entry : m_entries) {
    if (PassesTag(entry) && (entry.direction & mask) != 0 && entry.kills > 0) {
      ++n;
    }
  }
  return n;
}

int CShotLog::CountMisses(int mask) const {
  int n = 0;
  for (const ShotLogEntry& entry : m_entries) {
    // Tests for exactly 0, so shots with kills -1 are not counted as misses.
    if (PassesTag(entry) && (entry.direction & mask) != 0 && entry.kills == 0) {
      ++n;
    }
  }
  return n;
}

int CShotLog::GetTargetSummary(int target, int claysPerTarget, int* shotsWithKill, int* claysPresented,
                               int* firstShotsWithKill) const {
  int kills = 0;
  int presented = 0;
  int firstKills = 0;
  for (const ShotLogEntry& entry : m_entries) {
    if (entry.target != target || !PassesTag(entry)) {
      continue;
    }
    // A shot that is not counted (kills -1) is no kill.
    if (entry.kills > 0) {
      ++kills;
    }
    // Clays are counted on first shots alone, so a second shot at the same clays does not count
    // them twice: three first shots with claysPerTarget 2 give 6.
    if (entry.shotNumber == 1) {
      presented += claysPerTarget;
      if (entry.kills > 0) {
        ++firstKills;
      }
    }
  }
  if (shotsWithKill != nullptr) {
    *shotsWithKill = kills;
  }
  if (claysPresented != nullptr) {
    *claysPresented = presented;
  }
  if (firstShotsWithKill != nullptr) {
    *firstShotsWithKill = firstKills;
  }
  return 0;
}
