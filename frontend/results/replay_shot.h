// CReplayShot: one evaluated shot as the replay log keeps it. The 3D view fills one for every
// shot it shows (the time, layout, station, shooter and gun, the simulator's words and the
// engine's evaluation record, and the result texts it composed) and hands it on to the replay
// log and the session's shot log.
#pragma once
#include <cstdint>

#include "platform/core/cstring.h"
#include "vkgraph.h"

class CAppData;
class CUserDetails;
class CGunDetails;

class CReplayShot {
 public:
  CReplayShot() { record.size = kShotRecordBasicSize; }
  virtual ~CReplayShot() = default;
  CReplayShot(const CReplayShot&) = default;
  CReplayShot& operator=(const CReplayShot&) = default;

  // Everything back to a new record (place in a pair 1, choke key -1).
  void Clear();
  // The shooter, gun and barrel (1 or 2), and that barrel's choke from the configuration's
  // table (its name and values; a key without a record leaves them as they are).
  void SetShooter(CUserDetails* user, CGunDetails* gun, int barrel, const CAppData& app);

  // ---- the simulator's shot entry ----
  std::int32_t trap = 0;          // the entry's first word: the trap number
  std::uint16_t slot = 0;         // the entry's 16-bit words at +4, +6 and +8:
  std::uint16_t flagWord = 0;     //   slot index, flag word ("w"),
  std::uint16_t noteCode = 0;     //   note code
  ShotRecord record{};            // the engine's evaluation record, size 208
  std::uint32_t afterRecord = 0;  // the entry's word after the record; 0 when read from the log

  // ---- when and where ----
  std::int32_t day = 0, month = 0, year = 0, hour = 0, minute = 0;
  CString layoutName;  // the layout's file name without its folder
  std::int32_t station = 0;
  std::int32_t yardage = 0;  // the layout's trap stand distance
  std::int32_t barrel = 0;   // 1 or 2

  // ---- the result texts the view composed (items 2 to 9 of its result message) ----
  static constexpr int kTextCount = 8;
  CString texts[kTextCount];

  std::int32_t trapCopy = 0;        // a copy of the entry's first word
  std::int32_t stationPlace = 1;    // the station's place in the layout's list, from 1
  CUserDetails* shooter = nullptr;  // not owned
  CGunDetails* gun = nullptr;       // not owned
  double variations[4] = {};        // the target's launch variations

  // ---- values the view keeps for its display ----
  float shotTime = 0;             // the record's +4
  float shotDistance = 0;         // +136
  std::uint16_t spot[2] = {};     // +8, +10
  float gunDirection[2] = {};     // +64, +68
  float resultValue = 0;          // +72
  std::uint16_t options = 0;      // +60
  std::int32_t tiltAngle = 0;     // the setting TiltAngle, whole degrees
  std::int32_t hit = 0;           // the hit flag as the view decided it
  std::int32_t patternCount = 0;  // the record's +184
  float horizontalMiss = 0;       // +172
  float verticalMiss = 0;         // +176
  float missDistance = 0;         // +160
  std::int32_t resultIndex = 0;   // cleared (to -1) before the shot goes to the shot log as empty

  std::int32_t chokeKey = -1;  // of the barrel that fired; -1 without a gun
  std::int32_t pairPlace = 1;  // 1 first shot, 2 second shot
  CString chokeName;           // of the choke record with chokeKey
  double chokeValues[4] = {};  // its two distances and pattern sizes
};

// Where ProcessShot hands a shot for the replay log (CReplayLog, results/replay_log.h). A view
// without one writes nothing.
class ReplayLogWriter {
 public:
  virtual ~ReplayLogWriter() = default;
  // 0, or the error number when the record could not be written.
  virtual int AppendShot(const CReplayShot* shot) = 0;
};
