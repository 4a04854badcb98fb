/*
 * Turns game flight text into a list of points with the engine's header and launch records beside
 * it, and turns the points back into text. Load cuts a file into lines, or inline text into brace
 * groups, and feeds each to one FlightScanner, which keeps the open point, the running time and
 * the last position between calls. The finished points go through TakePoints, which also serves
 * the edits that change their number, because the header holds a raw pointer into the vector and
 * must be set again. Write and FormatInline share the same item formatting, so both forms read
 * back through the same scanner.
 */
#include "modes/game_flight.h"

#include <cerrno>
#include <cstring>

#include "data/layout_text.h"
#include "foundation/text_file.h"

namespace {

constexpr int kUnitLength = 500;  // characters of a line or group read at once
constexpr int kNotFound = ENOENT;

// Only a space parts a key from its values. Scan treats a tab there as the end of an ordinary
// word, so that word never reaches Apply.
bool IsBlank(wchar_t c) { return c == L' '; }

// The comma-separated values of a key.
std::vector<double> SplitValues(const CString& text) {
  // Text without a visible character gives an empty list, which Apply reports as insufficient
  // parameters. Otherwise there is one value for each comma-separated piece, so "1, 2, 3" gives
  // three and "1, 2" too few for a position.
  std::vector<double> values;
  bool any = false;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] > L' ') any = true;
  }
  if (!any) return values;
  int start = 0;
  for (;;) {
    const int comma = text.Find(L',', start);
    values.push_back(LayoutDouble(text.Mid(start, comma < 0 ? text.GetLength() - start : comma - start)));
    if (comma < 0) break;
    start = comma + 1;
  }
  return values;
}

// The items of one point as the writer and the inline form give them: the timing item, then
// pause, tension and bias when they are not 0.
std::vector<CString> ValueItems(const GameFlightPoint& p) {
  std::vector<CString> items;
  auto add = [&](const wchar_t* key, double value) {
    CString item;
    item.Format(L"%ls %g", key, value);
    items.push_back(item);
  };
  // Only the value that the kind selects is written. A point that holds both a time and a speed,
  // with the speed kind, gives "vel" and drops the time.
  switch (p.kind) {
    case kGameTimingSpeed:
      add(L"vel", p.speed);
      break;
    case kGameTimingAbsolute:
      add(L"abstime", p.time);
      break;
    case kGameTimingRelative:
      add(L"time", p.time);
      break;
    case kGameTimingAcceleration:
      add(L"accel", p.acceleration);
      break;
    default:
      break;
  }
  if (p.pause != 0) add(L"pause", p.pause);
  if (p.tension != 0) add(L"tension", p.tension);
  if (p.bias != 0) add(L"bias", p.bias);
  return items;
}

CString PositionItem(const GameFlightPoint& p) {
  CString item;
  // %g keeps six significant digits, so 123.4567 is written as 123.457 and reads back as that.
  item.Format(L"pos %g, %g, %g", static_cast<double>(p.position[0]), static_cast<double>(p.position[1]),
              static_cast<double>(p.position[2]));
  return item;
}

// Reads the units of a flight into points.
class FlightScanner {
 public:
  FlightScanner(GameFlightReporter& reporter, const CString& path) : m_reporter(reporter), m_path(path) {
    // All 100 slots exist from the start, so the slot at m_count can be written while a point is
    // open. Scan opens no point once m_count is 100, and only ClosePoint raises the count.
    m_points.resize(CGameFlight::kMaxPoints);
  }

  // Handles one unit, a file line or an inline group. A block may span units because m_open and
  // the current slot outlive the call, so the units of one flight must go through the same scanner
  // in order.
  void Scan(const CString& unit) {
    const int n = unit.GetLength();
    int i = 0;
    while (i < n && unit[i] != L'\0' && unit[i] != L'\n') {
      const wchar_t c = unit[i];
      if (!m_open) {
        if (c == L'{') {
          // Further points are dropped silently. Later units stop at their first "{" as well,
          // since no point is open then.
          if (m_count >= CGameFlight::kMaxPoints) break;
          OpenPoint();
        }
        ++i;
        continue;
      }
      if (c == L'}') {
        ClosePoint();
        ++i;
        continue;
      }
      if (c == L'#') break;
      if (c <= L' ') {
        ++i;
        continue;
      }
      int end = i;
      while (end < n && unit[end] > L' ') ++end;
      const CString key = unit.Mid(i, end - i);
      if (end >= n || !IsBlank(unit[end])) {
        i = end;
        continue;
      }
      int start = end;
      while (start < n && IsBlank(unit[start])) ++start;
      // With a colon the values end there and the next key follows, as in "pos 1, 2, 3:t 2".
      // Without one they take the rest of the unit, and scanning resumes at the "}" if there is
      // one, so that "t 2 }" still closes its point on the next pass.
      const int colon = unit.Find(L':', start);
      CString values;
      if (colon >= 0) {
        values = unit.Mid(start, colon - start);
        i = colon + 1;
      } else {
        values = unit.Mid(start);
        const int close = unit.Find(L'}', start);
        i = close >= 0 ? close : n;
      }
      if (!Apply(key, SplitValues(values))) break;
    }
    ++m_line;
  }

  int Count() const { return m_count; }
  float Highest() const { return m_highest; }
  std::vector<GameFlightPoint>& Points() { return m_points; }

 private:
  void OpenPoint() {
    GameFlightPoint& p = m_points[static_cast<size_t>(m_count)];
    // A point without a position of its own stands where the last one given was, or at 0, 0, 0
    // when none has been.
    std::memcpy(p.position, m_carried, sizeof m_carried);
    p.tension = p.bias = p.time = p.speed = p.acceleration = p.pause = 0;
    p.kind = kGameTimingNone;
    p.placed[0] = 0;  // the value at offset 44
    m_open = true;
  }

  void ClosePoint() {
    GameFlightPoint& p = m_points[static_cast<size_t>(m_count)];
    std::memcpy(p.position, m_carried, sizeof m_carried);
    // A point counts only from here. One still open when the text ends lies beyond Count, and Load
    // cuts it off.
    ++m_count;
    m_open = false;
  }

  // False when the rest of the unit is to be skipped.
  bool Apply(CString key, const std::vector<double>& v) {
    key.MakeLower();
    GameFlightPoint& p = m_points[static_cast<size_t>(m_count)];
    const size_t needed = key == L"p" || key == L"pos" ? 3 : 1;
    const bool known = key == L"p" || key == L"pos" || key == L"t" || key == L"time" || key == L"a" ||
                       key == L"abstime" || key == L"v" || key == L"vel" || key == L"acc" || key == L"accel" ||
                       key == L"tension" || key == L"bias" || key == L"pause";
    CString text;
    if (!known) {
      text.Format(L"Unknown parameter %ls in game flight definition file %ls at line %d", key.GetString(),
                  m_path.GetString(), m_line);
      m_reporter.Warn(text);
      return true;
    }
    if (v.size() < needed) {
      text.Format(L"Insufficient parameters in game flight definition file %ls at line %d", m_path.GetString(), m_line);
      m_reporter.Warn(text);
      return false;
    }
    const auto value = static_cast<float>(v[0]);
    if (needed == 3) {
      for (int k = 0; k < 3; ++k) m_carried[k] = static_cast<float>(v[static_cast<size_t>(k)]);
      std::memcpy(p.position, m_carried, sizeof m_carried);
      if (m_carried[2] > m_highest) m_highest = m_carried[2];
    } else if (key == L"t" || key == L"time") {
      p.kind = kGameTimingAbsolute;
      // A relative time is stored as an absolute one. After "abstime 2", "t 1.5" gives 3.5, and a
      // following "t 1" gives 4.5. Speed and acceleration keys leave the running time alone.
      p.time = m_running + value;
      m_running = p.time;
    } else if (key == L"a" || key == L"abstime") {
      p.kind = kGameTimingAbsolute;
      p.time = value;
      m_running = p.time;
    } else if (key == L"v" || key == L"vel") {
      p.kind = kGameTimingSpeed;
      p.speed = value;
    } else if (key == L"acc" || key == L"accel") {
      p.kind = kGameTimingAcceleration;
      p.acceleration = value;
    } else if (key == L"tension") {
      p.tension = value;
    } else if (key == L"bias") {
      p.bias = value;
    } else {
      p.pause = value;
    }
    return true;
  }

  GameFlightReporter& m_reporter;
  CString m_path;
  std::vector<GameFlightPoint> m_points;
  int m_count = 0;
  // Counts calls of Scan, so for inline text the number in a warning is that of the group.
  int m_line = 1;
  bool m_open = false;
  float m_running = 0;
  float m_carried[3] = {0, 0, 0};
  // Starts at 0, so a flight that lies wholly below 0 reports 0.
  float m_highest = 0;
};

}  // namespace

// The name is kept even when loading fails, and the flight is then empty. The launch constants are
// filled in only when loading gave at least one point.
CGameFlight::CGameFlight(const GameModeContext& context, const CString& name, const wchar_t* text)
    : m_context(context) {
  m_header.size = kFlightRecordSize;
  m_header.lengthScale = 1.0F;
  m_header.timeScale = 1.0F;
  m_header.options = kGamePathAddOffset;
  m_launch.size = kLaunchRecordSize;
  if (name.IsEmpty()) return;
  m_name = name;
  Load(name, text);
  if (m_header.count > 0) WriteLaunchConstants();
}

CGameFlight::CGameFlight(const CGameFlight& other)
    : GameFlightItem(other),
      m_context(other.m_context),
      m_header(other.m_header),
      m_launch(other.m_launch),
      m_highest(other.m_highest),
      m_points(other.m_points) {
  // The copied header still points at the other flight's points. It must be aimed at this object's
  // own vector, or the engine would read memory that the other flight can free or change.
  m_header.points = m_header.count > 0 ? m_points.data() : nullptr;
}

void CGameFlight::WriteLaunchConstants() {
  m_launch.driftMass = 1.2F;
  const float area[3] = {0.05F, 0.1F, 0.07F}, drag[3] = {0.4F, 1.0F, 0.6F}, windward[3] = {0.6F, 1.1F, 0.6F};
  std::memcpy(m_launch.driftArea, area, sizeof area);
  std::memcpy(m_launch.driftDrag, drag, sizeof drag);
  std::memcpy(m_launch.driftDragWindward, windward, sizeof windward);
  m_launch.fallMass = 1.2F;
  // Offsets 60 to 71: three floats 0.09; 72 to 95: six floats 0.9.
  auto* bytes = reinterpret_cast<unsigned char*>(&m_launch);
  // These fields are written by byte offset, so the writes depend on the layout of GameData. They
  // end at byte 95, inside the 112-byte record.
  const float fallArea = 0.09F, fallDrag = 0.9F;
  for (int k = 0; k < 3; ++k) std::memcpy(bytes + 60 + 4 * k, &fallArea, 4);
  for (int k = 0; k < 6; ++k) std::memcpy(bytes + 72 + 4 * k, &fallDrag, 4);
  m_launch.options |= kGameDriftAndFall;
}

CString CGameFlight::FilePath(const CString& name) const {
  CString relative;
  relative.Format(L"Game\\%ls.gam", name.GetString());
  return relative;
}

// Keeps the header in step with the vector: the count matches and the pointer is null exactly when
// there are no points. The pointer is taken after the resize, since a resize may move the storage.
// Pointers got earlier from Point, EditPoint or the header must not be used after this call.
void CGameFlight::TakePoints(std::vector<GameFlightPoint> points, int count) {
  m_points = std::move(points);
  m_points.resize(static_cast<size_t>(count));
  m_header.count = static_cast<std::uint32_t>(count);
  m_header.points = count > 0 ? m_points.data() : nullptr;
}

int CGameFlight::Load(const CString& name, const wchar_t* text) {
  // The old points go first, so a failed load leaves an empty flight and not the previous one.
  TakePoints({}, 0);
  m_highest = 0;
  const bool safe = IsSafeGameName(name);
  const CString relative = FilePath(name);
  // A flight saved from the program lies in the data folder and wins over the shipped one.
  CString path = safe ? m_context.DataFilePath(relative) : CString();
  FileSystem& files = m_context.Files();
  if (safe && (path.IsEmpty() || !files.Exists(path))) path = m_context.InstallFilePath(relative);

  FlightScanner scanner(m_context.Reporter(), path);
  // Any non-null text is used instead of the file, even an empty one, which gives no points and
  // returns 0. The name is checked only for file access, so inline text loads under a name that no
  // file could have.
  if (text == nullptr) {
    std::string bytes;
    if (!safe || !files.ReadAll(path, bytes)) return kNotFound;
    CTextFile file;
    file.OpenBytes(bytes);
    // An empty line is still scanned once, which keeps the line count right. A line of 600
    // characters goes in as pieces of 499 and 101.
    for (CString line; file.ReadLine(line);) {
      // A long line is read in pieces, as a line buffer of 500 characters reads it.
      for (int at = 0; at < line.GetLength() || at == 0; at += kUnitLength - 1) {
        scanner.Scan(line.Mid(at, kUnitLength - 1));
        if (line.GetLength() <= at + kUnitLength - 1) break;
      }
    }
  } else {
    const CString inline_text(text);
    // Text between groups is skipped. "{pos 1, 2, 3:t 2},{t 3}" gives two units, and the second
    // point keeps the position 1, 2, 3 and gets the time 5.
    for (int at = inline_text.Find(L'{'); at >= 0; at = inline_text.Find(L'{', at + 1)) {
      const int close = inline_text.Find(L'}', at);
      CString unit = inline_text.Mid(at, (close < 0 ? inline_text.GetLength() : close) - at);
      // The cut leaves room for the brace added below, so a unit has at most 499 characters. A
      // group without its own "}" runs to the end of the text and is closed the same way.
      if (unit.GetLength() > kUnitLength - 2) unit = unit.Left(kUnitLength - 2);
      scanner.Scan(unit + L"}");
      if (close < 0) break;
      at = close;
    }
  }
  m_highest = scanner.Highest();
  TakePoints(std::move(scanner.Points()), scanner.Count());
  return 0;
}

int CGameFlight::Write(const CString& name) const {
  if (!IsSafeGameName(name)) return kNotFound;
  const CString folder = m_context.DataFilePath(L"Game\\");
  if (folder.IsEmpty()) return kNotFound;
  FileSystem& files = m_context.Files();
  if (const int error = files.CreateFolder(folder)) return error;
  CString text;
  for (int i = 0; i < PointCount(); ++i) {
    const GameFlightPoint& p = m_points[static_cast<size_t>(i)];
    // The words before the first brace are only for readers, as the scanner skips text outside a
    // block.
    text += i == 0 ? L"Launch position {\n" : L"{\n";
    text += L" " + PositionItem(p) + L"\n";
    for (const CString& item : ValueItems(p)) text += L" " + item + L"\n";
    text += L"}\n\n";
  }
  const SaveResult saved = SaveFileSafely(files, m_context.DataFilePath(FilePath(name)), Utf8TextFileBytes(text));
  if (saved.ok()) return 0;
  // A failed save without an error number must not return 0, which callers take as success.
  return saved.error != 0 ? saved.error : kNotFound;
}

// The first item wins over the name, and the prefix is put in front without a comma. With flags 1,
// the name "duck" and one point, the result is like "duck,{pos 1, 2, 3:abstime 2}". The text is
// returned whether or not out is given.
CString CGameFlight::FormatInline(CString* out, const wchar_t* firstItem, const wchar_t* prefix, unsigned flags) const {
  std::vector<CString> list;
  if (firstItem != nullptr)
    list.emplace_back(firstItem);
  else if ((flags & 1) != 0)
    list.push_back(m_name);
  for (int i = 0; i < PointCount(); ++i) {
    const GameFlightPoint& p = m_points[static_cast<size_t>(i)];
    CString group = L"{" + PositionItem(p);
    for (const CString& item : ValueItems(p)) group += L":" + item;
    list.push_back(group + L"}");
  }
  CString result = prefix != nullptr ? CString(prefix) : CString();
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) result += L",";
    result += list[i];
  }
  if (out != nullptr) *out = result;
  return result;
}

// Takes over only the points; the name and launch record stay. They are copied to a separate
// vector before TakePoints replaces m_points, so source may be this flight itself.
void CGameFlight::CopyPoints(const CGameFlight& source) {
  std::vector<GameFlightPoint> points(source.m_points.begin(), source.m_points.begin() + source.PointCount());
  points.reserve(points.size() + 1);
  TakePoints(std::move(points), source.PointCount());
}

int CGameFlight::AppendPoint(float x, float y, float z, std::uint16_t kind, float time) {
  const int count = PointCount();
  // The limit is the one the scanner keeps, so an edited flight can be written and read back with
  // no point lost.
  if (count >= kMaxPoints) return -1;
  GameFlightPoint point{};
  point.position[0] = x;
  point.position[1] = y;
  point.position[2] = z;
  point.kind = kind;
  point.time = time;
  std::vector<GameFlightPoint> points(m_points.begin(), m_points.begin() + count);
  points.push_back(point);
  TakePoints(std::move(points), count + 1);
  return count;
}

bool CGameFlight::RemovePoint(int index) {
  if (At(index) == nullptr) return false;
  std::vector<GameFlightPoint> points(m_points.begin(), m_points.begin() + PointCount());
  points.erase(points.begin() + index);
  const int count = static_cast<int>(points.size());
  TakePoints(std::move(points), count);
  return true;
}

const GameFlightPoint* CGameFlight::Point(int index) const {
  return index >= 0 && index < PointCount() ? &m_points[static_cast<size_t>(index)] : nullptr;
}

GameFlightPoint* CGameFlight::At(int index) {
  return index >= 0 && index < PointCount() ? &m_points[static_cast<size_t>(index)] : nullptr;
}

void CGameFlight::SetPointPosition(int index, float x, float y) {
  if (GameFlightPoint* p = At(index)) {
    p->position[0] = x;
    p->position[1] = y;
  }
}

void CGameFlight::SetPointHeight(int index, float z) {
  if (GameFlightPoint* p = At(index)) p->position[2] = z;
}

void CGameFlight::SetPointTime(int index, float seconds) {
  if (GameFlightPoint* p = At(index)) {
    p->time = seconds;
    // The kind changes with the value, since it decides which timing item is written. A speed set
    // earlier stays in the point but is no longer used for output.
    p->kind = kGameTimingAbsolute;
  }
}

void CGameFlight::SetPointVelocity(int index, float metresPerSecond) {
  if (GameFlightPoint* p = At(index)) {
    p->speed = metresPerSecond;
    p->kind = kGameTimingSpeed;
  }
}

void CGameFlight::SetPointTension(int index, float value) {
  if (GameFlightPoint* p = At(index)) p->tension = value;
}

void CGameFlight::SetPointBias(int index, float value) {
  if (GameFlightPoint* p = At(index)) p->bias = value;
}

void CGameFlight::ClearPointVelocity(int index) {
  GameFlightPoint* p = At(index);
  // Only a point timed by speed changes. The first point falls back to its stored time, which
  // SetPointVelocity left untouched, and later ones have no timing of their own.
  if (p != nullptr && p->kind == kGameTimingSpeed) p->kind = index == 0 ? kGameTimingAbsolute : kGameTimingNone;
}

// The list keeps ownership, so the pointer is valid only until Free or the end of the list.
CGameFlight* CGameFlightList::FindByName(const CString& name) const {
  for (const auto& flight : m_flights) {
    if (flight->GetName() == name) return flight.get();
  }
  return nullptr;
}
