// The target history "targetrecord.dat" of the data folder: shot groups on single targets, kept
// as self-sized records that are only ever appended. Kind 1 is a rifle group, kind 2 a layout
// target's group that points back to a kind 3 layout record naming the layout's file.
//
//   group.AppendToHistory(&layout, target);  // the shooter's CShotGroup writes a target group
//   for (auto& entry : ReadTargetHistoryFile(path)) ...  // newest first
//
// The reader trusts nothing: a record must have 8 <= size <= the bytes left, a rifle group size
// 48 + 8c, a target group 32 + 8c with c <= 20; the walk stops at the first record that does
// not, keeping what it read before.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/shot_group.h"
#include "modes/rifle_history_file.h"
#include "modes/rifle_score.h"
#include "platform/core/cstring.h"

namespace history {
constexpr std::uint32_t kRifleGroup = 1;
constexpr std::uint32_t kTargetGroup = 2;
constexpr std::uint32_t kLayoutRecord = 3;
constexpr std::uint32_t kRecordHead = 8;
constexpr std::uint32_t kRifleHead = 48;
constexpr std::uint32_t kTargetHead = 32;
constexpr std::uint32_t kLayoutHead = 12;
constexpr int kMaxTargetShots = 20;
// A layout record longer than this (a path of more than 260 code units) is not read back.
constexpr std::uint32_t kMaxLayoutRecord = 532;
}  // namespace history

// One stored group read back: its shots scored as a ring target, with the record's time and,
// for a target group, where its layout record is and the target's number.
class TargetHistoryEntry : public RifleTargetScore {
 public:
  TargetHistoryEntry(int capacity, double ringScale, double distance, double height)
      : RifleTargetScore(capacity, ringScale, distance, height) {}

  std::int64_t time = 0;           // UTC seconds
  std::uint32_t layoutOffset = 0;  // target groups only
  int targetNumber = -1;           // -1 for rifle groups
  bool fromTargetGroup = false;

  double TargetDistance() const { return Value(0); }
  double TargetHeight() const { return Value(1); }
  // The path of the entry's layout from the history file; false when the file cannot be opened
  // or holds no readable layout record at the entry's offset.
  bool ReadLayoutPath(const CString& historyPath, CString& path) const;
};

using TargetHistory = std::vector<std::unique_ptr<TargetHistoryEntry>>;

// A shooter's result on a layout target as the history would read it back.
std::unique_ptr<TargetHistoryEntry> MakeTargetHistoryEntry(const TargetGroupEntry& group);

// A rifle group with at least one shot, through RifleTargetScore::WriteRecord.
bool AppendRifleGroupFile(const CString& historyPath, const RifleTargetScore& group, const CRifleSimulation* simulation,
                          std::int64_t utcSeconds);

// The entries of the file's bytes, newest first.
TargetHistory ReadTargetHistory(std::string_view bytes);
// The file's entries; a missing or unreadable file gives none, a read failing part-way the
// entries of the bytes read before it.
TargetHistory ReadTargetHistoryFile(const CString& path);
// The path of a layout record at the start of bytes (at most 532 of them read); false when
// fewer than 12 bytes, another kind, or a size above 532 or beyond the bytes.
bool LayoutPathOfRecord(std::string_view bytes, CString& path);
