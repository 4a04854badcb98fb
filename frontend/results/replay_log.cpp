#include "results/replay_log.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "common/civil_days.h"
#include "data/user_details.h"
#include "foundation/app_data.h"

namespace {

constexpr int kMissingFile = 2;  // the C library's ENOENT, on Windows and here
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

// Fields 21 to 75: the evaluation record from its second word on, by byte offset.
struct RecordField {
  std::uint16_t offset;
  bool word;  // a 16-bit word, else a 32-bit real
};

constexpr int kRecordFieldCount = 55;
constexpr int kFirstRecordField = 21;
constexpr int kBarrelField = 37;

constexpr std::array<RecordField, kRecordFieldCount> MakeRecordFields() {
  std::array<RecordField, kRecordFieldCount> fields{};
  int n = 0;
  auto add = [&](int offset, bool word) {
    fields[static_cast<std::size_t>(n++)] = {static_cast<std::uint16_t>(offset), word};
  };
  add(4, false);
  add(8, true);
  add(10, true);
  for (int at = 12; at <= 56; at += 4) add(at, false);
  add(60, true);
  add(62, true);
  for (int at = 64; at <= 176; at += 4) add(at, false);
  for (int at = 180; at <= 186; at += 2) add(at, true);
  for (int at = 188; at <= 204; at += 4) add(at, false);
  return fields;
}
constexpr std::array<RecordField, kRecordFieldCount> kRecordFields = MakeRecordFields();
static_assert(kFirstRecordField + kRecordFieldCount - 1 == CReplayLog::kFieldCount);

void AppendInt(std::string& out, long long value) {
  char buffer[24];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
  out += ',';
}

// "%0.6f" as the C locale writes it.
void AppendReal(std::string& out, double value) {
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  out.append(buffer, r.ptr);
  out += ',';
}

// The fields of a line: split at commas up to the first CR or LF; spaces before a field are
// skipped; a field that starts with a double quote runs to the next one.
struct LineFields {
  std::array<std::string_view, CReplayLog::kFieldCount> field{};
  int count = 0;

  explicit LineFields(std::string_view line, int wanted = CReplayLog::kFieldCount) {
    const std::size_t end = line.find_first_of("\r\n");
    if (end != std::string_view::npos) line = line.substr(0, end);
    std::size_t at = 0;
    while (count < wanted && at <= line.size()) {
      while (at < line.size() && line[at] == ' ') ++at;
      if (at < line.size() && line[at] == '"') {
        const std::size_t close = line.find('"', at + 1);
        const std::size_t stop = close == std::string_view::npos ? line.size() : close;
        field[static_cast<std::size_t>(count++)] = line.substr(at + 1, stop - at - 1);
        at = stop + 1;
        const std::size_t comma = line.find(',', at);
        if (comma == std::string_view::npos) break;
        at = comma + 1;
        continue;
      }
      const std::size_t comma = line.find(',', at);
      const std::size_t stop = comma == std::string_view::npos ? line.size() : comma;
      field[static_cast<std::size_t>(count++)] = line.substr(at, stop - at);
      if (comma == std::string_view::npos) break;
      at = comma + 1;
    }
  }
  // Field n from 1; empty past the line's end.
  std::string_view operator[](int n) const {
    return n >= 1 && n <= count ? field[static_cast<std::size_t>(n - 1)] : std::string_view();
  }
};

// The C library's decimal conversion: a leading number, 0 when there is none.
long long IntOf(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  if (at < text.size() && text[at] == '+') ++at;
  long long value = 0;
  std::from_chars(text.data() + at, text.data() + text.size(), value);
  return value;
}

double RealOf(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  if (at < text.size() && text[at] == '+') ++at;
  double value = 0;
  std::from_chars(text.data() + at, text.data() + text.size(), value);
  return value;
}

int Int32Of(std::string_view text) { return static_cast<int>(static_cast<std::int32_t>(IntOf(text))); }

std::int64_t FileTimeOf(int day, int month, int year, int hour, int minute) {
  // A date no file time can hold (a damaged record) has none.
  if (year < 1601 || year > 30000 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59)
    return 0;
  const std::int64_t days = vk::DaysFromCivil(year, month, day) - vk::DaysFromCivil(1601, 1, 1);
  return ((days * 24 + hour) * 60 + minute) * 60 * 10000000LL;
}

// A name that stays one field on one line: no quote nor line end in it (file names have none).
std::string LogFieldText(const CString& name) {
  std::string text = name.ToUtf8();
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text)
    if (c != '"' && c != '\r' && c != '\n') out += c;
  if (out.find(',') != std::string::npos) return '"' + out + '"';
  return out;
}

bool IsBlank(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

// ---- the shot --------------------------------------------------------------------------

void CReplayShot::SetShooter(CUserDetails* user, CGunDetails* newGun, int newBarrel, const CAppData& app) {
  shooter = user;
  gun = newGun;
  barrel = newBarrel;
  if (gun == nullptr) return;
  chokeKey = gun->Barrel(newBarrel == 1 ? 1 : 2).choke;
  if (const ChokeRecord* choke = app.FindChokeByKey(chokeKey)) {
    chokeName = choke->name;
    chokeValues[0] = choke->distance1;
    chokeValues[1] = choke->pattern1;
    chokeValues[2] = choke->distance2;
    chokeValues[3] = choke->pattern2;
  }
}

// ---- the log ---------------------------------------------------------------------------

CReplayLog::CReplayLog(const CString& path, const CAppData* app, ReplayLogStorage& storage)
    : m_path(path), m_app(app), m_storage(&storage) {}

CReplayLog::CReplayLog(const CAppData& app, ReplayLogStorage& storage)
    : CReplayLog(DataFolderPath(app), &app, storage) {}

CString CReplayLog::DataFolderPath(const CAppData& app) {
  CString path;
  app.DataFilePath(path, kFileName);
  return path;
}

std::string CReplayLog::FormatRecord(const CReplayShot& shot) {
  std::string line;
  line.reserve(900);
  AppendInt(line, shot.day);
  AppendInt(line, shot.month);
  AppendInt(line, shot.year);
  AppendInt(line, shot.hour);
  AppendInt(line, shot.minute);
  line += LogFieldText(shot.layoutName);
  line += ',';
  AppendInt(line, shot.station);
  AppendInt(line, shot.yardage);
  AppendInt(line, shot.shooter != nullptr ? shot.shooter->UserID : -1);
  AppendInt(line, shot.gun != nullptr ? shot.gun->GunID : -1);
  AppendInt(line, shot.gun != nullptr ? shot.gun->Barrel(shot.record.barrel == 1 ? 1 : 2).choke : shot.chokeKey);
  AppendInt(line, shot.stationPlace);
  // The launch variations in the order of fields 13, 14, 16, 15.
  AppendReal(line, shot.variations[0]);
  AppendReal(line, shot.variations[1]);
  AppendReal(line, shot.variations[3]);
  AppendReal(line, shot.variations[2]);
  AppendInt(line, shot.trap);
  AppendInt(line, shot.slot);
  AppendInt(line, shot.flagWord);
  AppendInt(line, shot.noteCode);
  unsigned char bytes[sizeof(ShotRecord)];
  std::memcpy(bytes, &shot.record, sizeof bytes);
  for (const RecordField& f : kRecordFields) {
    if (f.word) {
      std::uint16_t word;
      std::memcpy(&word, bytes + f.offset, sizeof word);
      AppendInt(line, word);
    } else {
      float real;
      std::memcpy(&real, bytes + f.offset, sizeof real);
      AppendReal(line, real);
    }
  }
  line.pop_back();  // the last field's comma
  return line;
}

int CReplayLog::WriteNewFile(std::string_view firstLine) {
  int error = 0;
  std::unique_ptr<ReplayLogStream> stream = m_storage->Open(m_path, ReplayLogStorage::kCreate, error);
  if (!stream) return error;
  std::string bytes(kByteOrderMark);
  bytes += kHeader;
  bytes += kLineEnd;
  bytes += firstLine;
  error = stream->Append(bytes);
  const int closed = stream->Close();
  if (error == 0) error = closed;
  // A header without its end would take the first record into it: no file rather than that.
  if (error != 0) m_storage->Remove(m_path);
  return error;
}

int CReplayLog::AppendShot(const CReplayShot* shot) {
  std::string line;
  if (shot != nullptr) {
    line = FormatRecord(*shot);
    line += kLineEnd;
  }
  int error = 0;
  std::unique_ptr<ReplayLogStream> stream = m_storage->Open(m_path, ReplayLogStorage::kUpdate, error);
  if (!stream) return error == kMissingFile ? WriteNewFile(line) : error;
  if (line.empty()) return stream->Close();

  const std::int64_t size = stream->Size();
  if (size < 0) {
    stream->Close();
    return 5;  // the C library's EIO: the file's end cannot be found
  }
  // A last line left without its end (a write cut short elsewhere) keeps its own line.
  char last = '\n';
  if (size > 0 && !(stream->Seek(size - 1) && stream->Read(&last, 1) == 1)) last = '\n';
  if (last != '\n' && last != '\r') line.insert(0, kLineEnd);

  error = stream->Append(line);
  if (error != 0) stream->Truncate(size);  // no part of a record stays behind
  const int closed = stream->Close();
  return error != 0 ? error : closed;
}

int CReplayLog::Reset() {
  if (m_storage->Remove(m_path) != 0) return 0;
  WriteNewFile({});
  return 1;
}

int CReplayLog::OpenForReading(std::unique_ptr<ReplayLogStream>& stream) {
  int error = 0;
  stream = m_storage->Open(m_path, ReplayLogStorage::kRead, error);
  return stream ? 0 : (error != 0 ? error : kMissingFile);
}

int CReplayLog::ReadRecordAt(ReplayLogStream& stream, const ReplayLogEntry& entry, CReplayShot& shot) {
  if (!stream.Seek(entry.offset)) return -1;
  char buffer[kLineLimit];
  const std::int64_t got = stream.Read(buffer, sizeof buffer);
  if (got <= 0) return -1;
  std::string_view line(buffer, static_cast<std::size_t>(got));
  line = line.substr(0, line.find_first_of("\r\n"));
  if (IsBlank(line)) return -1;
  ParseFields(line, shot, false);
  shot.pairPlace = entry.pairPlace;
  return 1;
}

int CReplayLog::ListRecords(ReplayLogEntryList& list) {
  list.clear();
  m_recordCount = -1;
  m_fileSize = -1;
  m_bytesRead = 0;
  m_lastBarrel = m_lastPairPlace = 0;
  return Scan(-1, nullptr, &list);
}

void CReplayLog::TrackPair(int barrel) {
  m_lastPairPlace = m_lastPairPlace == 1 && m_lastBarrel != barrel ? 2 : 1;
  m_lastBarrel = barrel;
}

void CReplayLog::ParseFields(std::string_view line, CReplayShot& shot, bool headerOnly) const {
  const LineFields f(line);
  const CUserDetailsArray* users = m_app != nullptr ? m_app->users.get() : nullptr;
  // A shooter or gun deleted since keeps the shot without one: it is nobody else's.
  shot.shooter = users != nullptr ? users->FindUserById(Int32Of(f[9])) : nullptr;
  shot.gun = shot.shooter != nullptr ? shot.shooter->FindGunById(Int32Of(f[10])) : nullptr;
  shot.record.size = kShotRecordBasicSize;
  shot.day = Int32Of(f[1]);
  shot.month = Int32Of(f[2]);
  shot.year = Int32Of(f[3]);
  shot.hour = Int32Of(f[4]);
  shot.minute = Int32Of(f[5]);
  shot.layoutName = CString::FromUtf8(f[6]);
  shot.stationPlace = Int32Of(f[12]);
  shot.barrel = Int32Of(f[kBarrelField]);
  shot.record.barrel = static_cast<std::uint16_t>(shot.barrel);
  shot.afterRecord = 0;
  if (headerOnly) return;

  shot.station = Int32Of(f[7]);
  shot.yardage = Int32Of(f[8]);
  shot.chokeKey = Int32Of(f[11]);
  shot.variations[0] = RealOf(f[13]);
  shot.variations[1] = RealOf(f[14]);
  shot.variations[3] = RealOf(f[15]);
  shot.variations[2] = RealOf(f[16]);
  shot.trap = shot.trapCopy = Int32Of(f[17]);
  shot.slot = static_cast<std::uint16_t>(IntOf(f[18]));
  shot.flagWord = static_cast<std::uint16_t>(IntOf(f[19]));
  shot.noteCode = static_cast<std::uint16_t>(IntOf(f[20]));
  unsigned char bytes[sizeof(ShotRecord)];
  std::memcpy(bytes, &shot.record, sizeof bytes);
  for (int i = 0; i < kRecordFieldCount; ++i) {
    const RecordField& rf = kRecordFields[static_cast<std::size_t>(i)];
    const std::string_view text = f[kFirstRecordField + i];
    if (rf.word) {
      const auto word = static_cast<std::uint16_t>(IntOf(text));
      std::memcpy(bytes + rf.offset, &word, sizeof word);
    } else {
      const auto real = static_cast<float>(RealOf(text));
      std::memcpy(bytes + rf.offset, &real, sizeof real);
    }
  }
  std::memcpy(&shot.record, bytes, sizeof bytes);
  if (m_app != nullptr) {
    if (const ChokeRecord* choke = m_app->FindChokeByKey(shot.chokeKey)) {
      shot.chokeName = choke->name;
      shot.chokeValues[0] = choke->distance1;
      shot.chokeValues[1] = choke->pattern1;
      shot.chokeValues[2] = choke->distance2;
      shot.chokeValues[3] = choke->pattern2;
    }
  }
}

void CReplayLog::ParseLine(std::string_view line, CReplayShot& shot, bool headerOnly) {
  ParseFields(line, shot, headerOnly);
  TrackPair(shot.barrel);
  shot.pairPlace = m_lastPairPlace;
}

int CReplayLog::Scan(int n, CReplayShot* shot, ReplayLogEntryList* list) {
  if (n == 0) return -1;  // line 0 is the header
  int error = 0;
  std::unique_ptr<ReplayLogStream> stream = m_storage->Open(m_path, ReplayLogStorage::kRead, error);
  if (!stream) {
    m_cancel = false;  // this scan has ended: the cancel was for it
    return -1;
  }
  m_fileSize = stream->Size();
  m_bytesRead = 0;
  m_lastBarrel = m_lastPairPlace = 0;

  const bool full = n < 0;
  std::vector<char> block(kBlockSize);
  std::string line;
  line.reserve(kLineLimit);
  std::int64_t offset = 0, lineOffset = 0;
  int index = 0;         // of the line being read
  bool inLine = false;   // a line has begun and not ended
  bool reached = false;  // line n was read
  bool found = false;    // and held a record
  bool stop = false;
  CReplayShot summary;

  // One finished line: false ends the scan.
  auto takeLine = [&]() -> bool {
    const std::string_view text(line);
    if (index > 0) {
      const bool blank = IsBlank(text);
      if (full) {
        if (list != nullptr && !blank) {
          ParseLine(text, summary, true);
          auto entry = std::make_unique<ReplayLogEntry>();
          entry->shooter = summary.shooter;
          entry->layoutName = summary.layoutName;
          entry->fileTime = FileTimeOf(summary.day, summary.month, summary.year, summary.hour, summary.minute);
          entry->pairPlace = summary.pairPlace;
          entry->barrel = summary.barrel;
          entry->stationPlace = summary.stationPlace;
          entry->gunId = summary.gun != nullptr ? summary.gun->GunID : -1;
          entry->offset = lineOffset;
          list->push_back(std::move(entry));
        }
      } else if (index < n) {
        if (!blank) TrackPair(static_cast<int>(IntOf(LineFields(text, kBarrelField)[kBarrelField])));
      } else {
        reached = true;
        found = !blank;
        if (found && shot != nullptr) ParseLine(text, *shot, false);
        return false;
      }
    }
    return !m_cancel.load();
  };

  while (!stop) {
    const std::int64_t got = stream->Read(block.data(), block.size());
    if (got <= 0) break;  // the end, or a read that failed: what was read stands
    m_bytesRead += got;
    for (std::int64_t i = 0; i < got && !stop; ++i, ++offset) {
      const char c = block[static_cast<std::size_t>(i)];
      if (c == '\r' || c == '\n') {
        if (!inLine) continue;  // further line ends
        inLine = false;
        if (!takeLine()) stop = true;
        ++index;
        line.clear();
        continue;
      }
      if (!inLine) {
        inLine = true;
        lineOffset = offset;
      }
      if (line.size() < kLineLimit) line += c;
    }
  }
  if (!stop && inLine) {  // the last line, without its end
    takeLine();
    ++index;
  }
  stream->Close();
  // The scan takes the cancel it stopped for: a cancel made while its thread was still starting
  // stops it at the first line instead of being forgotten.
  if (m_cancel.exchange(false)) return -1;
  if (full) {
    const int count = index > 0 ? index - 1 : 0;
    m_recordCount = count;
    return count;
  }
  if (!reached || !found || n == 0) return -1;
  m_lastRecord = n;
  return 1;
}

bool CReplayLog::ReplayShot(ReplayTarget& frame, int n) {
  if (n < 0) {
    n = Scan(-1, nullptr, nullptr);
    if (n <= 0) return false;
  }
  CReplayShot shot;
  if (Scan(n, &shot, nullptr) != 1) return false;
  frame.LoadReplayLayout(shot);
  frame.ShowReplayedShot(shot);
  return true;
}
