/*
 * Tallies the shots on the current target, closes tallies into rounds and serialises targets into
 * little-endian history records. AddHit, AddMiss and AddPosition feed one running tally, which
 * FinishRound copies but does not clear; only Reset does that. AppendToHistory and
 * MakeHistoryEntry read the same live tally, so they have to run before the next Reset. Target
 * records point back to a layout record by file offset, and the group remembers that offset
 * between calls.
 */
#include "data/shot_group.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "common/utf.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/file_system.h"

namespace {

// Shifting out the lowest byte first fixes the file's byte order whatever the host's: 3 in 4 bytes
// becomes 03 00 00 00.
void PutShotGroupLe(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

// The length counts UTF-16 units, not characters: a path of 10 units gives 12 + 20 = 32 bytes,
// made of size, kind, path, terminator and two reserved bytes.
std::string shotgroup::LayoutRecord(const CString& layoutPath) {
  const std::u16string units = vk::Utf16(std::wstring_view(layoutPath.GetString(), layoutPath.GetLength()));
  std::string out;
  PutShotGroupLe(out, 12 + 2 * units.size(), 4);
  PutShotGroupLe(out, kLayoutKind, 4);
  for (const char16_t unit : units) PutShotGroupLe(out, unit, 2);
  PutShotGroupLe(out, 0, 2);
  PutShotGroupLe(out, 0, 2);
  return out;
}

std::string shotgroup::TargetGroupRecord(std::int64_t utcSeconds, std::uint32_t layoutOffset, int targetNumber,
                                         const float* positions, int count) {
  // A null pointer or negative count gives a record without positions, and the size below is built
  // from the clamped count: 3 shots give 32 + 24 = 56 bytes.
  const int kept = positions != nullptr ? std::clamp(count, 0, kMaxPositions) : 0;
  std::string out;
  PutShotGroupLe(out, 32 + 8u * static_cast<std::uint32_t>(kept), 4);
  PutShotGroupLe(out, kTargetGroupKind, 4);
  PutShotGroupLe(out, static_cast<std::uint64_t>(utcSeconds), 8);
  PutShotGroupLe(out, layoutOffset, 4);
  PutShotGroupLe(out, static_cast<std::uint32_t>(targetNumber), 4);
  PutShotGroupLe(out, static_cast<std::uint32_t>(kept), 4);
  // Fills the fixed part up to its 32 bytes before the positions begin.
  PutShotGroupLe(out, 0, 4);
  for (int i = 0; i < 2 * kept; ++i) {
    std::uint32_t bits;
    // Copying the bits keeps the float exact and avoids reading it through a pointer of another
    // type.
    std::memcpy(&bits, &positions[i], sizeof bits);
    PutShotGroupLe(out, bits, 4);
  }
  return out;
}

CShotGroup::CShotGroup(const CAppData* app, Clock clock) : m_app(app), m_clock(std::move(clock)) {}

CShotGroup::~CShotGroup() = default;

std::int64_t CShotGroup::Now() const { return m_clock ? m_clock() : static_cast<std::int64_t>(std::time(nullptr)); }

// m_positionCount keeps rising past the array's 20 places, so array access has to go through this
// bound.
int CShotGroup::StoredPositions() const { return std::min(m_positionCount, shotgroup::kMaxPositions); }

// The largest distance of a kept position from the mean: shots at (0,0) and (2,0) have their mean
// at (1,0) and a spread of 1. The mean covers every added position, as the sums do.
float CShotGroup::Spread() const {
  if (m_positionCount <= 0) return 0.0f;
  const float meanX = m_sumX / static_cast<float>(m_positionCount);
  const float meanY = m_sumY / static_cast<float>(m_positionCount);
  float spread = 0.0f;
  for (int i = 0; i < StoredPositions(); ++i)
    spread = std::max(spread, std::hypot(m_positions[i][0] - meanX, m_positions[i][1] - meanY));
  return spread;
}

// Starts the next target without touching rounds, totals or the remembered layout record. Marks
// run on across targets: a hit of 1 and a miss leave "|1X|" after the next Reset.
void CShotGroup::Reset() {
  m_hits = m_shots = m_positionCount = 0;
  m_sumX = m_sumY = 0.0f;
  m_hasData = false;
  m_marks += L'|';
}

void CShotGroup::AddHit(int hitValue, int shotValue) {
  m_hits += hitValue;
  m_shots += shotValue;
  // Values 0 to 9 have their own digit; others, such as 10, are marked with a plus sign.
  m_marks += hitValue >= 0 && hitValue <= 9 ? static_cast<wchar_t>(L'0' + hitValue) : L'+';
  m_hasData = true;
}

void CShotGroup::AddMiss(int shotValue) {
  m_shots += shotValue;
  m_marks += L'X';
  m_hasData = true;
}

void CShotGroup::AddPosition(float x, float y) {
  if (m_positionCount < shotgroup::kMaxPositions) {
    m_positions[m_positionCount][0] = x;
    m_positions[m_positionCount][1] = y;
  }
  ++m_positionCount;
  m_sumX += x;
  m_sumY += y;
}

void CShotGroup::FinishRound() {
  auto round = std::make_unique<ShotGroupRound>();
  round->hits = m_hits;
  round->shots = m_shots;
  round->positionCount = StoredPositions();
  // Taken once for the group's lifetime; ClearRounds does not reset it.
  if (!m_hasFirstRound) {
    m_hasFirstRound = true;
    m_firstRoundTime = Now();
  }
  m_mostShots = std::max(m_mostShots, m_shots);
  std::memcpy(round->positions, m_positions, sizeof(float) * 2 * static_cast<size_t>(round->positionCount));
  if (m_positionCount >= 2) {
    round->spread = Spread();
    m_largestSpread = std::max(m_largestSpread, round->spread);
  }
  m_rounds.push_back(std::move(round));
  // The tally itself stays for AppendToHistory; clearing the flag only stops GetRound from
  // offering this target as the current one as well.
  m_hasData = false;
}

// The current target is returned in m_current, which the next such call overwrites. Finished
// rounds are separate heap objects, so their pointers survive added rounds and end with
// ClearRounds.
const ShotGroupRound* CShotGroup::GetRound(int index) {
  if ((index == shotgroup::kCurrentRound || index == GetRoundCount()) && m_hasData) {
    m_current = ShotGroupRound();
    m_current.hits = m_hits;
    m_current.shots = m_shots;
    m_current.positionCount = StoredPositions();
    m_current.spread = std::min(Spread(), m_largestSpread);
    return &m_current;
  }
  if (index < 0 || index >= GetRoundCount()) return nullptr;
  return m_rounds[static_cast<size_t>(index)].get();
}

int CShotGroup::GetTotalScore() const {
  int total = 0;
  for (const auto& round : m_rounds) total += round->hits;
  return total;
}

void CShotGroup::ClearRounds() {
  m_rounds.clear();
  m_mostShots = 0;
  m_allowedTotal = 0;
  // Goes back to the small starting value, not 0, so the largest spread stays above zero.
  m_largestSpread = shotgroup::kLeastSpread;
}

bool CShotGroup::GetFirstRoundTime(std::int64_t& utcSeconds) const {
  if (m_hasFirstRound) utcSeconds = m_firstRoundTime;
  return m_hasFirstRound;
}

bool CShotGroup::AppendToHistory(const CWorldDefinition* layout, int targetNumber) {
  if (m_app == nullptr || layout == nullptr) return false;
  return AppendToHistory(m_app->Platform().Files(), m_app->DataFilePath(shotgroup::kHistoryFile), layout->GetPath(),
                         targetNumber);
}

bool CShotGroup::AppendToHistory(FileSystem& files, const CString& historyPath, const CString& layoutPath,
                                 int targetNumber) {
  // A layout record alone would only grow the file.
  if (m_positionCount <= 0) return false;
  // m_historyPath holds the layout's path, not the history file's. The history file is not
  // compared, so a group must keep to one file for its offset to hold.
  if (!m_historyWritten || m_historyPath != layoutPath) {
    std::int64_t offset = -1;
    if (AppendWhole(files, historyPath, shotgroup::LayoutRecord(layoutPath), &offset) != 0) return false;
    // Offsets are 32-bit: a record beyond them could never be pointed to.
    if (offset < 0) return false;
    if (offset > static_cast<std::int64_t>(UINT32_MAX)) {
      // The offset is where the new record began, so cutting there removes just that record.
      files.Truncate(historyPath, offset);
      return false;
    }
    // Remembered only after a successful write, so a failure makes the next call try the layout
    // record again.
    m_historyWritten = true;
    m_historyPath = layoutPath;
    m_historyOffset = static_cast<std::uint32_t>(offset);
  }
  const std::string record =
      shotgroup::TargetGroupRecord(Now(), m_historyOffset, targetNumber, &m_positions[0][0], StoredPositions());
  return AppendWhole(files, historyPath, record, nullptr) == 0;
}

// Writes nothing to the file. The layout offset is 0 until AppendToHistory has stored a layout
// record, and the time is read afresh, so it can differ from the stored record's.
void CShotGroup::MakeHistoryEntry(TargetGroupEntry& entry, int targetNumber) const {
  entry = TargetGroupEntry();
  entry.filled = true;
  entry.count = StoredPositions();
  std::memcpy(entry.positions, m_positions, sizeof(float) * 2 * static_cast<size_t>(entry.count));
  entry.time = Now();
  entry.layoutOffset = m_historyOffset;
  entry.targetNumber = targetNumber;
}
