/*
 * Reads shot groups back from an append-only file of little-endian records and makes the same kind
 * of entry from a result in memory. A file is loaded whole, then walked record by record, each
 * size field leading to the next record; group records become scored entries and the rest are
 * stepped over. A target group's entry keeps only the file offset of its layout record, so
 * ReadLayoutPath opens the file again when the path is wanted.
 */
#include "modes/target_history.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/little_endian.h"
#include "common/utf.h"
#include "data/shot_group.h"

namespace {

// No bounds check here or in the readers built on it: callers must first make sure that the bytes
// from at are present.
std::uint32_t HistoryLe32(std::string_view bytes, size_t at) {
  return vk::ReadLe32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at);
}
std::uint64_t HistoryLe64(std::string_view bytes, size_t at) {
  return static_cast<std::uint64_t>(HistoryLe32(bytes, at)) |
         (static_cast<std::uint64_t>(HistoryLe32(bytes, at + 4)) << 32);
}
double HistoryDouble(std::string_view bytes, size_t at) {
  const std::uint64_t bits = HistoryLe64(bytes, at);
  double value;
  // The bits are copied rather than the pointer cast, which keeps clear of alignment and aliasing
  // trouble.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
float HistoryFloat(std::string_view bytes, size_t at) {
  const std::uint32_t bits = HistoryLe32(bytes, at);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::FILE* OpenHistoryForReading(const CString& path) {
#ifdef _WIN32
  return _wfopen(path.GetString(), L"rb");
#else
  return std::fopen(path.ToUtf8().c_str(), "rb");
#endif
}

// The shots from at: a pair stored as a timed-out shot is one again.
void AddStoredShots(TargetHistoryEntry& entry, std::string_view bytes, size_t at, std::uint32_t count) {
  // The count must already be checked against the record's size, since each shot reads 8 bytes,
  // two floats, without a further test.
  for (std::uint32_t i = 0; i < count; ++i) {
    const float shot[2] = {HistoryFloat(bytes, at + 8 * i), HistoryFloat(bytes, at + 8 * i + 4)};
    if (shot[0] == rifle::kTimedOut && shot[1] == rifle::kTimedOut) {
      entry.AddMiss(nullptr);
    } else {
      entry.AddShot(nullptr, shot);
    }
  }
}

}  // namespace

std::unique_ptr<TargetHistoryEntry> MakeTargetHistoryEntry(const TargetGroupEntry& group) {
  // The count bounds both the capacity and the loop over positions: 25 becomes 20, and -3 becomes
  // 0, an entry without shots.
  const int count = std::clamp(group.count, 0, history::kMaxTargetShots);
  auto entry = std::make_unique<TargetHistoryEntry>(count, 0.0, 0.0, 0.0);
  entry->time = group.time;
  entry->layoutOffset = group.layoutOffset;
  entry->targetNumber = group.targetNumber;
  entry->fromTargetGroup = true;
  for (int i = 0; i < count; ++i) entry->AddShot(nullptr, group.positions[i]);
  return entry;
}

bool AppendRifleGroupFile(const CString& historyPath, const RifleTargetScore& group, const CRifleSimulation* simulation,
                          std::int64_t utcSeconds) {
  // An empty group is turned away before the file is opened, so it leaves the history untouched.
  if (group.Count() <= 0) return false;
  std::unique_ptr<RecordFile> file = OpenAppendRecordFile(historyPath);
  return file != nullptr && group.WriteRecord(*file, simulation, utcSeconds);
}

TargetHistory ReadTargetHistory(std::string_view bytes) {
  TargetHistory entries;
  size_t offset = 0;
  // The subtraction cannot wrap, because offset only grows by sizes found to fit in the bytes
  // left.
  while (bytes.size() - offset >= history::kRecordHead) {
    const std::string_view record = bytes.substr(offset);
    const std::uint32_t size = HistoryLe32(record, 0);
    const std::uint32_t kind = HistoryLe32(record, 4);
    // A size below 8 could keep the walk from advancing (0 would loop forever), and one beyond the
    // bytes left would read past the end. Without a usable size the next record cannot be found,
    // so the walk ends.
    if (size < history::kRecordHead || size > record.size()) break;
    std::unique_ptr<TargetHistoryEntry> entry;
    if (kind == history::kRifleGroup) {
      if (size < history::kRifleHead) break;
      const std::uint32_t count = HistoryLe32(record, 40);
      // The division comes first because 8 * count can wrap in 32 bits: a count of 0x20000001
      // gives 8 and would match a size of 56, but (56 - 48) / 8 = 1 rejects it.
      if (count > (size - history::kRifleHead) / 8 || size != history::kRifleHead + 8 * count) break;
      entry = std::make_unique<TargetHistoryEntry>(static_cast<int>(count), HistoryDouble(record, 16),
                                                   HistoryDouble(record, 24), HistoryDouble(record, 32));
      entry->time = static_cast<std::int64_t>(HistoryLe64(record, 8));
      AddStoredShots(*entry, record, history::kRifleHead, count);
    } else if (kind == history::kTargetGroup) {
      if (size < history::kTargetHead) break;
      const std::uint32_t count = HistoryLe32(record, 24);
      if (count > static_cast<std::uint32_t>(history::kMaxTargetShots) || size != history::kTargetHead + 8 * count)
        break;
      entry = std::make_unique<TargetHistoryEntry>(static_cast<int>(count), 0.0, 0.0, 0.0);
      entry->time = static_cast<std::int64_t>(HistoryLe64(record, 8));
      entry->layoutOffset = HistoryLe32(record, 16);
      entry->targetNumber = static_cast<int>(HistoryLe32(record, 20));
      entry->fromTargetGroup = true;
      AddStoredShots(*entry, record, history::kTargetHead, count);
    }
    // Layout records and unknown kinds leave entry null and are only stepped over. Inserting at
    // the front turns file order into newest first.
    if (entry) entries.insert(entries.begin(), std::move(entry));
    offset += size;
  }
  return entries;
}

TargetHistory ReadTargetHistoryFile(const CString& path) {
  std::FILE* file = OpenHistoryForReading(path);
  if (file == nullptr) return {};
  std::string bytes;
  char buffer[16384];
  size_t n = 0;
  // A failing read ends the bytes; what came before it is read as a shorter file.
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  std::fclose(file);
  return ReadTargetHistory(bytes);
}

bool LayoutPathOfRecord(std::string_view bytes, CString& path) {
  bytes = bytes.substr(0, std::min<size_t>(bytes.size(), history::kMaxLayoutRecord));
  if (bytes.size() < history::kLayoutHead) return false;
  const std::uint32_t size = HistoryLe32(bytes, 0);
  if (HistoryLe32(bytes, 4) != history::kLayoutRecord) return false;
  if (size < history::kLayoutHead || size > history::kMaxLayoutRecord || size > bytes.size()) return false;
  std::u16string units;
  // The path starts at byte 8 and the record's last 4 bytes are not read as part of it: size 20
  // gives 4 code units, size 532 gives 260, and size 12 gives an empty path that still counts as
  // success.
  for (size_t i = 0; i < (size - history::kLayoutHead) / 2; ++i) {
    units.push_back(
        static_cast<char16_t>(vk::ReadLe16(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 8 + 2 * i)));
  }
  path = CString(vk::Wide(vk::Utf8(units)).c_str());
  return true;
}

bool TargetHistoryEntry::ReadLayoutPath(const CString& historyPath, CString& path) const {
  std::FILE* file = OpenHistoryForReading(historyPath);
  if (file == nullptr) return false;
  char buffer[history::kMaxLayoutRecord];
  size_t n = 0;
#ifdef _WIN32
  // The offset is an unsigned 32-bit number, which can exceed the 32-bit long that plain fseek
  // takes on Windows.
  const bool placed = _fseeki64(file, layoutOffset, SEEK_SET) == 0;
#else
  const bool placed = fseeko(file, static_cast<off_t>(layoutOffset), SEEK_SET) == 0;
#endif
  // If the seek fails or the offset is at the end of the file, n stays 0 and LayoutPathOfRecord
  // returns false. A short read is fine as long as the record itself is complete.
  if (placed) n = std::fread(buffer, 1, sizeof buffer, file);
  std::fclose(file);
  return LayoutPathOfRecord(std::string_view(buffer, n), path);
}
