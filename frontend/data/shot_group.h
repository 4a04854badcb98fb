// CShotGroup: a shooter's shots on the current target of a grouped-shot layout (marks, hits,
// shots and where the shots went), the rounds closed from them, and the target history
// "targetrecord.dat" of the data folder to which each closed target is appended.
//
//   group.Reset();                       // a target is released
//   group.AddHit(1, 1); group.AddPosition(x, y);
//   group.AddAllowed(3); group.FinishRound();
//   group.AppendToHistory(&layout, target);
//
// The history keeps a layout record (kind 3, the layout file's path) and after it the target
// groups (kind 2) that point back to it. The group remembers the path and offset of the layout
// record it wrote last, as copies: the layout object may be gone by the next target.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/cstring.h"

class CAppData;
class CWorldDefinition;
class FileSystem;

namespace shotgroup {
constexpr int kMaxPositions = 20;
constexpr int kCurrentRound = -1000;  // GetRound: the target being shot
constexpr float kLeastSpread = 0.01f;
constexpr std::uint32_t kTargetGroupKind = 2;
constexpr std::uint32_t kLayoutKind = 3;
inline constexpr wchar_t kHistoryFile[] = L"targetrecord.dat";

// A layout record: 12 + 2n bytes (the path, its terminator, two reserved zero bytes).
std::string LayoutRecord(const CString& layoutPath);
// A target group: 32 + 8c bytes, c the first 20 of count shots (x, y pairs).
std::string TargetGroupRecord(std::int64_t utcSeconds, std::uint32_t layoutOffset, int targetNumber,
                              const float* positions, int count);
}  // namespace shotgroup

// One closed target.
struct ShotGroupRound {
  std::int32_t hits = 0;
  std::int32_t shots = 0;
  std::int32_t positionCount = 0;  // at most 20
  float positions[shotgroup::kMaxPositions][2] = {};
  float spread = 0.0f;
};

// A layout target's group as the history would store it; the target modes make their history
// entry of it.
struct TargetGroupEntry {
  bool filled = false;
  int count = 0;  // at most 20
  float positions[shotgroup::kMaxPositions][2] = {};
  std::int64_t time = 0;  // UTC seconds
  std::uint32_t layoutOffset = 0;
  int targetNumber = 0;
};

class CShotGroup {
 public:
  // UTC seconds now.
  using Clock = std::function<std::int64_t()>;

  // app gives the file system and the data folder of the history (none: nothing is appended);
  // without a clock the system's.
  explicit CShotGroup(const CAppData* app = nullptr, Clock clock = {});
  ~CShotGroup();
  CShotGroup(const CShotGroup&) = delete;
  CShotGroup& operator=(const CShotGroup&) = delete;

  void Reset();
  void AddHit(int hitValue, int shotValue);
  void AddMiss(int shotValue);
  void AddPosition(float x, float y);
  void AddAllowed(int shotsAllowed) { m_allowedTotal += shotsAllowed; }
  void FinishRound();
  // kCurrentRound, or the round count while a hit or miss is in: the target being shot (its
  // positions left zero, its spread at most the largest); else a finished round or null.
  const ShotGroupRound* GetRound(int index);
  int GetRoundCount() const { return static_cast<int>(m_rounds.size()); }
  int GetTotalScore() const;
  int GetMostShots() const { return m_mostShots; }
  float GetLargestSpread() const { return m_largestSpread; }
  int GetAllowedTotal() const { return m_allowedTotal; }
  void ClearRounds();

  // The current target to the data folder's history; false when nothing was stored.
  bool AppendToHistory(const CWorldDefinition* layout, int targetNumber);
  // The same on any file: a layout record first when none was written for this path, then the
  // target group when a position was added. Each record is written whole or not at all; a layout
  // record that failed is not remembered and no group follows it.
  bool AppendToHistory(FileSystem& files, const CString& historyPath, const CString& layoutPath, int targetNumber);
  void MakeHistoryEntry(TargetGroupEntry& entry, int targetNumber) const;

  const CString& GetMarks() const { return m_marks; }
  int GetHits() const { return m_hits; }
  int GetShots() const { return m_shots; }
  int GetPositionCount() const { return m_positionCount; }
  bool HasData() const { return m_hasData; }
  // UTC seconds of the first finished round; false before one.
  bool GetFirstRoundTime(std::int64_t& utcSeconds) const;
  bool HasHistoryLayout() const { return m_historyWritten; }
  std::uint32_t GetHistoryOffset() const { return m_historyOffset; }

 private:
  std::int64_t Now() const;
  int StoredPositions() const;
  float Spread() const;

  const CAppData* m_app;
  Clock m_clock;
  CString m_marks = L"|";
  std::int32_t m_hits = 0;
  std::int32_t m_shots = 0;
  std::int32_t m_mostShots = 0;
  std::int32_t m_allowedTotal = 0;
  std::int32_t m_positionCount = 0;
  float m_sumX = 0.0f;
  float m_sumY = 0.0f;
  float m_positions[shotgroup::kMaxPositions][2] = {};
  float m_largestSpread = shotgroup::kLeastSpread;
  bool m_hasFirstRound = false;
  std::int64_t m_firstRoundTime = 0;
  std::vector<std::unique_ptr<ShotGroupRound>> m_rounds;
  bool m_historyWritten = false;
  CString m_historyPath;
  std::uint32_t m_historyOffset = 0;
  bool m_hasData = false;
  ShotGroupRound m_current;
};
