#include "data/laser_positions.h"

#include <cmath>
#include <cwchar>
#include <utility>

#include "data/layout_text.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/text_file.h"
#include "foundation/text_list.h"

namespace {

constexpr std::uint16_t kSurfaceBase = 128;
constexpr std::uint16_t kStepDirections = 768;  // return the step directions; no adjust applied
constexpr std::uint16_t kEntryInSteps = 2;
// A query names its point as the table's entries do (room coordinates): the engine's flag 1 would
// take the metres for servo steps from the head's centre, a point the table never holds.
constexpr std::uint16_t kEntryQuery = 0;
constexpr int kFileNotFound = 2;
constexpr int kAccessDenied = 5;
const char kByteOrderMark[] = "\xEF\xBB\xBF";

int HeadCountOf(LayoutEngine& engine) {
  const int n = engine.GetHeadCount();
  return n < 1 ? 1 : n > 2 ? 2 : n;
}

// The name as a field of the line. The reader takes a field that begins with a quote as a quoted
// field and skips blanks before a field, and a quoted field cannot hold a quote: so a leading
// quote is written as an apostrophe, and a name that holds a comma or begins with a blank is
// written between quotes, with its quotes as apostrophes. What is written reads back as a name
// that is written the same way again.
CString NameField(const CString& name) {
  CString field = name;
  if (!field.IsEmpty() && field[0] == L'"') field.SetAt(0, L'\'');
  const bool quoted = field.Find(L',') >= 0 || (!field.IsEmpty() && field[0] == L' ');
  if (!quoted) return field;
  field.Replace(L'"', L'\'');
  return L"\"" + field + L"\"";
}

// A distance in whole thousandths, toward zero. A value read back from the file (n / 1000 in
// single precision) may lie a hair below n thousandths; truncating it would write n - 1, and each
// save would move the offset further. Values that close to a whole number are that number.
int Thousandths(float value) {
  const double t = static_cast<double>(value) * 1000.0;
  const double nearest = std::nearbyint(t);
  if (std::fabs(t - nearest) <= 1e-6 * std::fmax(1.0, std::fabs(t))) return TruncateToInt(nearest);
  return TruncateToInt(t);
}

// One line of the file as the text-mode reader gives it: CR LF as one line feed.
CString DecodeLine(std::string raw) {
  if (raw.size() >= 2 && raw[raw.size() - 1] == '\n' && raw[raw.size() - 2] == '\r') raw.erase(raw.size() - 2, 1);
  return CString::FromUtf8(raw);
}

bool SplitKey(const CString& key, std::uint64_t* serial) {
  CTextList parts;
  if (parts.Split(key, L'.') < 2) return false;
  const CString& number = parts[1];
  const wchar_t* p = number.GetString();
  while (*p == L' ') ++p;
  bool negative = false;
  if (*p == L'-' || *p == L'+') negative = *p++ == L'-';
  std::uint64_t value = 0;
  for (; *p >= L'0' && *p <= L'9'; ++p) {
    if (value < (1ULL << 40)) value = value * 10 + static_cast<std::uint64_t>(*p - L'0');
  }
  // A negative or enormous serial is no unit's.
  *serial = negative && value != 0 ? ~0ULL : value;
  return true;
}

}  // namespace

CLaserPosition::CLaserPosition(const CAppData& settings) : tilt(TruncateToInt(settings.TiltAngle)) {}

std::uint16_t CLaserPosition::ReadFromSimulator(LayoutEngine& engine, int head) {
  if (head < 1 || head > 2) return kBadHead;
  LaserPositionExRecord request{};
  request.size = sizeof request;
  request.u = x;
  request.v = y;
  request.surface = static_cast<std::uint16_t>(kSurfaceBase + kind);
  request.head = static_cast<std::uint16_t>(head);
  request.options = kStepDirections;
  const std::uint16_t error = engine.GetLaserPositionEx(request);
  if (error == 0) {
    baseServo[head - 1][0] = request.pan;
    baseServo[head - 1][1] = request.tilt;
    steps[head - 1][0][0] = request.panStep[0];
    steps[head - 1][0][1] = request.panStep[1];
    steps[head - 1][1][0] = request.tiltStep[0];
    steps[head - 1][1][1] = request.tiltStep[1];
  }
  return error;
}

std::uint16_t CLaserPosition::ReadAllFromSimulator(LayoutEngine& engine) {
  const int heads = HeadCountOf(engine);
  for (int head = 1; head <= heads; ++head) {
    if (std::uint16_t error = ReadFromSimulator(engine, head)) return error;
    LaserAdjustEntry query{};
    query.size = sizeof query;
    query.position[0] = x;
    query.position[1] = y;
    query.surface = static_cast<std::uint16_t>(kSurfaceBase + kind);
    query.flags = kEntryQuery;
    if (std::uint16_t error = engine.GetLaserAdjust(static_cast<std::uint16_t>(head), query)) return error;
    offsets[head - 1][0] = query.result[0];
    offsets[head - 1][1] = query.result[1];
  }
  return 0;
}

void CLaserPosition::Nudge(int head, int a, int b) {
  if (head < 1 || head > 2) return;
  float* o = offsets[head - 1];
  const float(*s)[2] = steps[head - 1];
  o[0] += static_cast<float>(a) * s[0][0] + static_cast<float>(b) * s[1][0];
  o[1] += static_cast<float>(a) * s[0][1] + static_cast<float>(b) * s[1][1];
}

void CLaserPosition::Reset(LayoutEngine* engine) {
  for (int h = 0; h < 2; ++h) {
    offsets[h][0] = offsets[h][1] = 0;
    baseServo[h][0] = baseServo[h][1] = 0;
  }
  if (engine != nullptr) {
    ReadFromSimulator(*engine, 1);
    ReadFromSimulator(*engine, 2);
  }
}

CString CLaserPosition::Format() const {
  int o[4];
  for (int i = 0; i < 4; ++i)
    o[i] = offsetKind == 1 ? Thousandths(offsets[i / 2][i % 2]) : TruncateToInt(offsets[i / 2][i % 2]);
  CString text;
  text.Format(L"%g,%g,%d,%d,%d,%d,%d,%d,%ls,%ls", static_cast<double>(x), static_cast<double>(y), kind, tilt, o[0],
              o[1], o[2], o[3], offsetKind == 1 ? L"m" : L"*", NameField(name).GetString());
  return text;
}

LaserAdjustEntry CLaserPosition::AdjustEntry(int head) const {
  LaserAdjustEntry entry{};
  entry.size = sizeof entry;
  entry.position[0] = x;
  entry.position[1] = y;
  entry.surface = static_cast<std::uint16_t>(kSurfaceBase + kind);
  entry.flags = offsetKind == 0 ? kEntryInSteps : 0;
  if (head >= 1 && head <= 2) {
    entry.correction[0] = offsets[head - 1][0];
    entry.correction[1] = offsets[head - 1][1];
  }
  entry.strength = 1;
  return entry;
}

bool ParseLaserPositionLine(const CString& line, std::uint64_t* serial, CLaserPosition* position) {
  KeyedTextFile keyed(nullptr, 0);
  if (!keyed.ParseLine(line, L'=')) return false;
  if (!SplitKey(keyed.key, serial)) return false;
  const CTextList fields = KeyedTextFile::SplitValue(keyed.value, L',', 1);
  if (fields.GetCount() < 9) return false;
  position->x = static_cast<float>(LayoutDouble(fields[0]));
  position->y = static_cast<float>(LayoutDouble(fields[1]));
  position->kind = LayoutInt(fields[2]);
  position->tilt = LayoutInt(fields[3]);
  int o[4];
  for (int i = 0; i < 4; ++i) o[i] = LayoutInt(fields[4 + i]);
  float divisor = 1.0f;
  if (fields.GetCount() > 9 && fields[8].GetLength() == 1) {
    position->name = fields[9];
    position->offsetKind = fields[8][0] == L'm' ? 1 : 0;
    if (position->offsetKind == 1) divisor = 1000.0f;
  } else {
    position->name = fields[8];
    position->offsetKind = 0;
  }
  for (int i = 0; i < 4; ++i) position->offsets[i / 2][i % 2] = static_cast<float>(o[i]) / divisor;
  return true;
}

// ---- the list ---------------------------------------------------------------------------

CLaserPositionList::CLaserPositionList(const CAppData& settings, bool load, LayoutEngine* engine)
    : m_settings(&settings) {
  if (load && engine != nullptr) LoadFromFile(engine, engine->GetUnitSerialNumber());
}

CLaserPosition* CLaserPositionList::Get(int i) const {
  return i >= 0 && i < GetCount() ? m_positions[static_cast<size_t>(i)].get() : nullptr;
}

void CLaserPositionList::Add(std::unique_ptr<CLaserPosition> position) {
  if (position) m_positions.push_back(std::move(position));
}

int CLaserPositionList::Remove(const CLaserPosition* position) {
  for (size_t i = 0; i < m_positions.size(); ++i) {
    if (m_positions[i].get() == position) {
      (void)m_positions[i].release();  // NOLINT(bugprone-unused-return-value): the caller owns it now
      m_positions.erase(m_positions.begin() + static_cast<std::ptrdiff_t>(i));
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::unique_ptr<CLaserPosition> CLaserPositionList::Take(int index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  std::unique_ptr<CLaserPosition> position = std::move(m_positions[static_cast<size_t>(index)]);
  m_positions.erase(m_positions.begin() + index);
  return position;
}

CString CLaserPositionList::FilePath() const { return m_settings->DataFilePath(L"velkora.hpa"); }

int CLaserPositionList::LoadFromFile(LayoutEngine* engine, std::uint32_t serial) {
  FileSystem& files = m_settings->Platform().Files();
  const CString path = FilePath();
  std::string bytes;
  if (path.IsEmpty() || !files.Exists(path)) return kFileNotFound;
  if (!files.ReadAll(path, bytes)) return kAccessDenied;
  CTextFile file;
  file.OpenBytes(bytes);
  // Whole lines: a long line read in pieces could give a piece that reads as a line of its own.
  for (CString line; file.ReadLine(line);) {
    auto position = std::make_unique<CLaserPosition>(*m_settings);
    std::uint64_t key = 0;
    if (!ParseLaserPositionLine(line, &key, position.get()) || key != serial) continue;
    if (engine != nullptr) {
      const int heads = HeadCountOf(*engine);
      for (int head = 1; head <= heads; ++head) position->ReadFromSimulator(*engine, head);
    }
    m_positions.push_back(std::move(position));
  }
  return 0;
}

int CLaserPositionList::SaveToFile(std::uint32_t serial) {
  FileSystem& files = m_settings->Platform().Files();
  const CString path = FilePath();
  CString mine;
  for (size_t i = 0; i < m_positions.size(); ++i) {
    CString line;
    line.Format(L"%d.%u=%ls\r\n", static_cast<int>(i + 1), static_cast<unsigned>(serial),
                m_positions[i]->Format().GetString());
    mine += line;
  }
  // The text-mode stream turns "\n" into CR LF after the line's own CR.
  const std::string withEnds = CTextFile::Encode(mine.View());

  // The lines of other units (and anything else the file holds) are kept as they are; this
  // unit's lines are replaced where the first of them stood.
  std::string old;
  if (!path.IsEmpty() && files.Exists(path) && !files.ReadAll(path, old)) {
    // Writing this unit's lines alone would lose every other unit's.
    SaveResult refused;
    refused.step = SaveResult::ReadPrevious;
    refused.error = kAccessDenied;
    refused.path = path;
    refused.stepPath = path;
    m_settings->Platform().ReportSaveFailure(refused);
    return kAccessDenied;
  }
  if (old.compare(0, 3, kByteOrderMark) == 0) old.erase(0, 3);
  std::string out = kByteOrderMark;
  bool placed = false;
  for (size_t pos = 0; pos < old.size();) {
    size_t end = old.find('\n', pos);
    end = end == std::string::npos ? old.size() : end + 1;
    const std::string raw = old.substr(pos, end - pos);
    pos = end;
    CLaserPosition probe(*m_settings);
    std::uint64_t key = 0;
    if (ParseLaserPositionLine(DecodeLine(raw), &key, &probe) && key == serial) {
      if (!placed) out += withEnds;
      placed = true;
      continue;
    }
    out += raw;
  }
  if (!placed && !withEnds.empty()) {
    // After a last line without its end, this unit's lines begin a line of their own.
    if (out.size() > 3 && out.back() != '\n') out += "\r\r\n";
    out += withEnds;
  }

  const SaveResult result = SaveFileSafely(files, path, out);
  if (!result.ok()) {
    m_settings->Platform().ReportSaveFailure(result);
    return result.error != 0 ? result.error : -1;
  }
  return 0;
}

int CLaserPositionList::SendToSimulator(LayoutEngine& engine, CWorldDefinition* layout) {
  if (layout != nullptr) layout->LoadLaserPositions(engine.GetUnitSerialNumber(), *this);
  const int currentTilt = TruncateToInt(m_settings->TiltAngle);
  const int heads = HeadCountOf(engine);
  for (int head = 1; head <= heads; ++head) {
    std::vector<LaserAdjustEntry> entries;
    for (const auto& position : m_positions) {
      if (position->tilt == currentTilt) entries.push_back(position->AdjustEntry(head));
    }
    std::uint32_t refused = 0;
    engine.SetLaserAdjust(static_cast<std::uint16_t>(head), entries.empty() ? nullptr : entries.data(),
                          static_cast<std::uint32_t>(entries.size()), 1, &refused);
  }
  return 0;
}

int CLaserPositionList::ClearSimulatorLaserAdjust(LayoutEngine& engine) {
  const int heads = HeadCountOf(engine);
  for (int head = 1; head <= heads; ++head) {
    std::uint32_t refused = 0;
    engine.SetLaserAdjust(static_cast<std::uint16_t>(head), nullptr, 0, 1, &refused);
  }
  return 0;
}
