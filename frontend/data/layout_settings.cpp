// A layout's per-layout settings (its ".custom" file in the data folder), its own texts (a
// message file per layout) and the rewrite of its trap-discipline lines.
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <string>

#include "data/laser_positions.h"
#include "data/layout_text.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/file_system.h"
#include "foundation/text_list.h"

namespace {

// The section that stands in when a caller passes a null section name.
const wchar_t kDefaultSection[] = L"VelkoraSystem";
// A fallback no value can hold: tells a missing key from an empty one.
const wchar_t kMissing[] = L"\x1\x2missing";
// Counted in characters; ReadSetting cuts whatever it returns to this length, the caller's
// fallback included.
constexpr int kMaxSettingLength = 200;

const wchar_t* SectionOf(const wchar_t* section) { return section != nullptr ? section : kDefaultSection; }

// Also serves WriteSettingInt, which formats the value itself with it.
CString Key(const wchar_t* format, int n) {
  CString key;
  key.Format(format, n);
  return key;
}

// The file name alone: message files are looked up by name in their own folder only.
CString FileNameOf(const CString& path) {
  // ReverseFind gives -1 when there is no separator, so Mid then starts at 0 and keeps the whole
  // text.
  const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  return path.Mid(slash + 1);
}

CString WithoutWdf(const CString& name) {
  if (EndsWithNoCase(name, L".wdf")) return name.Left(name.GetLength() - 4);
  return name;
}

// Reads up to count numbers separated by commas; the number read.
int ReadNumbers(const CString& text, double* values, int count) {
  const wchar_t* p = text.GetString();
  int n = 0;
  while (n < count) {
    wchar_t* end = nullptr;
    const double v = std::wcstod(p, &end);
    // No number at this place ends the list, so "1,2,,4" yields 2 and leaves the later elements of
    // values untouched.
    if (end == p) break;
    values[n++] = v;
    p = end;
    while (*p == L' ') ++p;
    if (*p != L',') break;
    ++p;
  }
  return n;
}

// Unlike LayoutInt, accepts a text only when it is one whole integer with optional blanks around
// it; on failure *value is not changed.
bool ReadInteger(const CString& text, int* value) {
  const wchar_t* p = text.GetString();
  while (*p == L' ') ++p;
  wchar_t* end = nullptr;
  const long long v = std::wcstoll(p, &end, 10);
  if (end == p) return false;
  while (*end == L' ') ++end;
  // wcstoll holds huge inputs at the long long limits, so they fail this range test too.
  if (*end != 0 || v < -2147483647LL - 1 || v > 2147483647LL) return false;
  *value = static_cast<int>(v);
  return true;
}

}  // namespace

// Derives the layout name, the title and the settings path from the file path. An empty data
// folder leaves the settings path empty, and then reads return their fallback and writes return
// false.
void CWorldDefinition::SetPathAndNames(const CString& path) {
  m_path = path;
  CString name = FileNameOf(path);
  // The double extension needs its own test because WithoutWdf only looks at the very end:
  // "Trap.wdf.comp" loses 9 characters and becomes "Trap".
  if (EndsWithNoCase(name, L".wdf.comp")) {
    name = name.Left(name.GetLength() - 9);
  } else {
    name = WithoutWdf(name);
  }
  m_layoutName = name;
  m_title = name;
  if (m_settings->dataFolder.IsEmpty()) {
    m_customSettingsPath.Empty();
  } else if (IsCdLayout()) {
    m_customSettingsPath = m_settings->dataFolder + L"CDLayouts\\" + name + L".custom";
  } else {
    m_customSettingsPath = m_settings->dataFolder + name + L".custom";
  }
}

// ---- generic settings ---------------------------------------------------------------------

ProfileFile& CWorldDefinition::Custom() const { return m_profiles->Open(m_customSettingsPath); }

// The other setting readers go through here, so the null section, the null fallback and the empty
// path are dealt with in one place.
CString CWorldDefinition::ReadSetting(const wchar_t* section, const wchar_t* key, const wchar_t* fallback) const {
  if (m_customSettingsPath.IsEmpty()) return fallback != nullptr ? fallback : L"";
  return Custom().ReadString(SectionOf(section), key, fallback != nullptr ? fallback : L"").Left(kMaxSettingLength);
}

int CWorldDefinition::ReadSettingInt(const wchar_t* section, const wchar_t* key, int fallback) const {
  const CString value = ReadSetting(section, key, L"");
  // An empty stored value counts as missing and gives the fallback, but text without a leading
  // number, such as "abc", gives 0.
  return value.IsEmpty() ? fallback : LayoutInt(value);
}

double CWorldDefinition::ReadSettingDouble(const wchar_t* section, const wchar_t* key, double fallback) const {
  const CString value = ReadSetting(section, key, L"");
  return value.IsEmpty() ? fallback : LayoutDouble(value);
}

// All or nothing: rect is zero unless four integers are found. "1,2,3" leaves zeros, as does a
// blank before a comma; text after the fourth number is ignored.
void CWorldDefinition::ReadSettingRect(const wchar_t* section, const wchar_t* key, int rect[4]) const {
  for (int i = 0; i < 4; ++i) rect[i] = 0;
  const CString value = ReadSetting(section, key, L"");
  // Parsed into a local array so that a failure halfway cannot leave rect partly filled.
  int values[4];
  const wchar_t* p = value.GetString();
  for (int i = 0; i < 4; ++i) {
    wchar_t* end = nullptr;
    const long long v = std::wcstoll(p, &end, 10);
    if (end == p) return;
    values[i] = v > 2147483647LL ? 2147483647 : v < -2147483647LL - 1 ? -2147483647 - 1 : static_cast<int>(v);
    p = end;
    if (i < 3) {
      if (*p != L',') return;
      ++p;
    }
  }
  for (int i = 0; i < 4; ++i) rect[i] = values[i];
}

// The other writers end here. WriteSetting does not: it removes a key.
bool CWorldDefinition::WriteSettingText(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  if (m_customSettingsPath.IsEmpty()) return false;
  return Custom().WriteString(SectionOf(section), key, value);
}

bool CWorldDefinition::WriteSettingInt(const wchar_t* section, const wchar_t* key, int value) {
  return WriteSettingText(section, key, Key(L"%d", value));
}

bool CWorldDefinition::WriteSettingDouble(const wchar_t* section, const wchar_t* key, double value) {
  CString text;
  // Six decimals are kept, so 0.0000001 is stored as 0.000000.
  text.Format(L"%f", value);
  return WriteSettingText(section, key, text);
}

bool CWorldDefinition::WriteSettingRect(const wchar_t* section, const wchar_t* key, const int rect[4]) {
  CString text;
  text.Format(L"%d,%d,%d,%d", rect[0], rect[1], rect[2], rect[3]);
  return WriteSettingText(section, key, text);
}

// Deletes the key rather than storing anything, so the next read of it returns the caller's
// fallback.
bool CWorldDefinition::WriteSetting(const wchar_t* section, const wchar_t* key) {
  if (m_customSettingsPath.IsEmpty()) return false;
  return Custom().RemoveKey(SectionOf(section), key);
}

// ---- layout values ------------------------------------------------------------------------

void CWorldDefinition::SetDelays(double minimum, double maximum) {
  // NaN needs its own case because clamp compares with it, finds neither bound exceeded and would
  // hand it back.
  const auto held = [](double seconds, double longest) {
    return std::isnan(seconds) ? 0.0 : std::clamp(seconds, 0.0, longest);
  };
  m_minimumDelay = held(minimum, layout::kLongestMinimumDelay);
  m_maximumDelay = held(maximum, layout::kLongestMaximumDelay);
}

void CWorldDefinition::LoadDelays() {
  // The current delays are the fallbacks, so a missing key keeps its value; what is read still
  // passes through the limits of SetDelays.
  SetDelays(ReadSettingDouble(nullptr, L"MinDelay", m_minimumDelay),
            ReadSettingDouble(nullptr, L"MaxDelay", m_maximumDelay));
}

// Stores the values as given and leaves the members alone; the limits are applied when LoadDelays
// reads them back.
void CWorldDefinition::SaveDelays(double minimum, double maximum) {
  WriteSettingDouble(nullptr, L"MinDelay", minimum);
  WriteSettingDouble(nullptr, L"MaxDelay", maximum);
}

int CWorldDefinition::LoadSimAngle() {
  m_simulatorAngle = ReadSettingInt(nullptr, L"SimAngle", m_simulatorAngle);
  return m_simulatorAngle;
}

// Only the settings change here; m_simulatorAngle follows at the next LoadSimAngle.
void CWorldDefinition::SaveSimAngle(int angle) { WriteSettingInt(nullptr, L"SimAngle", angle); }

int CWorldDefinition::LoadLaserStart() const { return ReadSettingInt(nullptr, L"LaserStart", 0); }

void CWorldDefinition::SaveLaserStart(int value) {
  // A negative value means the program's current starting position is stored instead.
  WriteSettingInt(nullptr, L"LaserStart", value < 0 ? m_settings->LaserStartingPosition : value);
}

// The index counts from 0 but the keys count from 1, so index 0 reads ViewAngle_1. An index
// outside the targets returns 0 and changes nothing.
int CWorldDefinition::LoadViewAngle(int index, const wchar_t* section) {
  if (index < 0 || index >= m_targetCount) return 0;
  // The fallback is the angle from the layout, not the target's current one, so a missing key puts
  // the layout's angle back.
  const int angle = ReadSettingInt(section, Key(L"ViewAngle_%d", index + 1), m_layoutViewAngles[index]);
  m_targets[index].viewAngle = angle;
  return angle;
}

// Here n goes into the key as it is: to be read back by LoadViewAngle(index), it must be index +
// 1.
void CWorldDefinition::SaveViewAngle(int n, const wchar_t* section, int value) {
  WriteSettingInt(section, Key(L"ViewAngle_%d", n), value);
}

// A missing key counts as 0 and gives false, whereas LoadRoomSettings takes 1 for the same missing
// key.
bool CWorldDefinition::ReadRoomDimensions() const { return ReadSettingInt(nullptr, L"RoomDimensions", 0) > 0; }

// Returns pair n of a blank-separated list and also packs it into one int. A missing or malformed
// pair gives 0 and a zero pair, which a stored "0,0" gives as well.
int CWorldDefinition::GetPrecision(int n, int pair[2]) const {
  pair[0] = pair[1] = 0;
  if (n < 0) return 0;
  CTextList items;
  items.Split(ReadSetting(nullptr, L"Precision", L""), L' ');
  // Item 0 of the list is skipped: with "x 3,-1 5,2", n = 0 selects "3,-1", which packs to
  // 0xFFFF0003, or -65533.
  if (n + 1 >= items.GetCount()) return 0;
  const CString& item = items[n + 1];
  const int comma = item.Find(L',');
  // Exactly one comma is accepted; "1,2,3" is rejected as a whole.
  if (comma < 0 || item.Find(L',', comma + 1) >= 0) return 0;
  // Both halves are read into locals first, so pair stays zero when only one of them is valid.
  int a = 0;
  int b = 0;
  if (!ReadInteger(item.Left(comma), &a) || !ReadInteger(item.Mid(comma + 1), &b)) return 0;
  pair[0] = a;
  pair[1] = b;
  // b in the high half, the low 16 bits of a in the low half (a negative b keeps its sign).
  return static_cast<int>((static_cast<unsigned>(b) << 16) | (static_cast<unsigned>(a) & 0xFFFFu));
}

// ---- room settings ------------------------------------------------------------------------

int CWorldDefinition::LoadRoomSettings(int flags) {
  // The stored measurement count is compared with the current one before anything else is loaded;
  // on a mismatch the anchor and stand values in memory stay as they are.
  const int dimensions = ReadSettingInt(nullptr, L"RoomDimensions", 1);
  const int mode = ReadSettingInt(nullptr, L"AnchorMode", m_anchorMode);
  if (mode != 0 && dimensions != m_settings->DimensionChanges) {
    // The room has been measured again since the anchors were set up: they no longer fit it.
    m_anchorMode = 0;
    // Stored too, so the next load reads mode 0, skips this branch and does not repeat the
    // message.
    WriteSettingText(nullptr, L"AnchorMode", L"0");
    if (flags != 0) {
      Platform().ShowMessageBox(nullptr, RootMessage(kMessageRoomMeasuredAgain, {}), m_layoutName,
                                msgbox::kOk | msgbox::kIconInformation);
    }
    return 0;
  }
  m_anchorMode = mode;
  // Bit 0 of flags loads the anchor values even when the mode is 0, while for the message above
  // any nonzero flags will do.
  if (mode != 0 || (flags & 1) != 0) {
    m_anchorShooterHeight = ReadSettingDouble(nullptr, L"AnchorShooterHeight", m_anchorShooterHeight);
    m_anchorHandicap = ReadSettingDouble(nullptr, L"AnchorHandicap", m_anchorHandicap);
    for (int n = 0; n < m_anchorPointCount; ++n) {
      CAnchorPoint& anchor = *m_anchorPoints[static_cast<size_t>(n)];
      // Each current value is its own fallback, so settings that hold only some of the keys change
      // just those.
      anchor.position = ReadSettingDouble(nullptr, Key(L"AnchorPointPos_%d", n), anchor.position);
      anchor.height = ReadSettingDouble(nullptr, Key(L"AnchorPointHeight_%d", n), anchor.height);
      anchor.wall = ReadSettingInt(nullptr, Key(L"AnchorPointWall_%d", n), anchor.wall);
    }
    for (int n = 0; n < m_targetCount; ++n) {
      // An empty stored text clears the target's anchor ids, while a missing key leaves them
      // alone; the special fallback tells the two apart.
      const CString ids = ReadSetting(nullptr, Key(L"TargetAnchors_%d", n), kMissing);
      if (ids == kMissing) continue;
      // Longer texts are cut, and the terminator goes to index length, so anchorIds needs room for
      // kAnchorIdCharacters + 1 elements.
      const int length = ids.GetLength() < layout::kAnchorIdCharacters ? ids.GetLength() : layout::kAnchorIdCharacters;
      for (int i = 0; i < length; ++i) m_targets[n].anchorIds[i] = ids[i];
      m_targets[n].anchorIds[length] = 0;
    }
    for (int n = 0; n < m_roomStandCount; ++n) {
      LayoutRoomStand& stand = m_roomStands[n];
      stand.position = ReadSettingDouble(nullptr, Key(L"RoomStandPos_%d", n), stand.position);
      stand.distance = ReadSettingDouble(nullptr, Key(L"RoomStandDistance_%d", n), stand.distance);
    }
  }
  return m_anchorMode;
}

// Of the three arguments only the mode is also taken into the object; the shooter height and the
// handicap go to the settings alone and reach the members through LoadRoomSettings.
void CWorldDefinition::SaveAnchorSettings(int mode, double shooterHeight, double handicap) {
  m_anchorMode = mode;
  WriteSettingInt(nullptr, L"AnchorMode", mode);
  WriteSettingDouble(nullptr, L"AnchorShooterHeight", shooterHeight);
  WriteSettingDouble(nullptr, L"AnchorHandicap", handicap);
  WriteSettingInt(nullptr, L"LaserStart", m_settings->LaserStartingPosition);
}

// Returns the room setup to the layout's own values: it removes the stored keys and copies the
// layout's positions, heights, walls and distances back into the anchors and stands.
void CWorldDefinition::SaveRoomSettings() {
  for (int n = 0; n < m_anchorPointCount; ++n) {
    WriteSetting(nullptr, Key(L"AnchorPointPos_%d", n));
    WriteSetting(nullptr, Key(L"AnchorPointHeight_%d", n));
    WriteSetting(nullptr, Key(L"AnchorPointWall_%d", n));
    CAnchorPoint& anchor = *m_anchorPoints[static_cast<size_t>(n)];
    anchor.position = anchor.layoutPosition;
    anchor.height = anchor.layoutHeight;
    anchor.wall = anchor.layoutWall;
  }
  for (int n = 0; n < m_targetCount; ++n) WriteSetting(nullptr, Key(L"TargetAnchors_%d", n));
  for (int n = 0; n < m_roomStandCount; ++n) {
    WriteSetting(nullptr, Key(L"RoomStandPos_%d", n));
    WriteSetting(nullptr, Key(L"RoomStandDistance_%d", n));
    m_roomStands[n].position = m_roomStands[n].layoutPosition;
    m_roomStands[n].distance = m_roomStands[n].layoutDistance;
  }
}

// The stand is matched by id to a launch block and only the first match is filled. Without a match
// nothing changes, not even the stand's distance.
void CWorldDefinition::SetRoomStandValues(int index, double value1, double value2, double distance) {
  if (index < 0 || index >= m_roomStandCount) return;
  for (LayoutLaunchBlock& launch : m_launchBlocks) {
    if (launch.roomStandId != m_roomStands[index].id) continue;
    m_roomStands[index].distance = distance;
    launch.results[0] = static_cast<float>(value1);
    launch.results[1] = static_cast<float>(value2);
    return;
  }
}

int CWorldDefinition::CountActiveAnchorPoints() const {
  int n = 0;
  for (int i = 0; i < m_anchorPointCount; ++i) {
    if (m_anchorPoints[static_cast<size_t>(i)]->extended) ++n;
  }
  return n;
}

// Returns 0 when four offsets were read, 1 when none are stored, -1 when the stored text has fewer
// than four numbers, and -2 for an unknown anchor. With -2 the position is untouched; with 1 and
// -1 its offsets become zero.
int CWorldDefinition::LoadHeadAdjustment(int anchorIndex, std::uint32_t serial, CLaserPosition& position,
                                         int fill) const {
  const CAnchorPoint* anchor = GetAnchorPoint(anchorIndex);
  if (anchor == nullptr) return -2;
  // Bit 0 of fill also sets name, wall and coordinates from the anchor, whatever the outcome for
  // the offsets.
  if (fill & 1) {
    position.name = anchor->name;
    position.kind = anchor->wall;
    // The anchor's position is a share of the usable half width: 0.5 on a half width of 3 gives x
    // = 1.5.
    position.x = static_cast<float>(anchor->position * m_settings->GetUsableWallHalfWidth(false));
    // An anchor height of zero or less means none is set, and the shooter height takes its place.
    position.y = static_cast<float>(anchor->height > 0 ? anchor->height : m_settings->ShooterHeight);
  }
  CString key;
  // The unit's serial number is part of the key, so units keep separate offsets for one anchor.
  // SaveHeadAdjustment must build the same key.
  key.Format(L"HeadAdjustment_%d.%u", anchorIndex, static_cast<unsigned>(serial));
  const CString value = ReadSetting(nullptr, key, L"");
  double values[4] = {};
  int result = 0;
  if (value.IsEmpty()) {
    result = 1;
  } else if (ReadNumbers(value, values, 4) < 4) {
    result = -1;
    // ReadNumbers may have filled the first elements, so they are cleared: "1,2" must not leave
    // half an adjustment.
    for (double& v : values) v = 0;
  }
  // Values 0 and 1 go to offsets[0], values 2 and 3 to offsets[1], the order in which
  // SaveHeadAdjustment writes them.
  for (int i = 0; i < 4; ++i) position.offsets[i / 2][i % 2] = static_cast<float>(values[i]);
  return result;
}

bool CWorldDefinition::SaveHeadAdjustment(int anchorIndex, std::uint32_t serial, const CLaserPosition& position) {
  if (GetAnchorPoint(anchorIndex) == nullptr) return false;
  CString key;
  key.Format(L"HeadAdjustment_%d.%u", anchorIndex, static_cast<unsigned>(serial));
  CString value;
  // %g keeps six significant digits, so 0.1234567 comes back as 0.123457.
  value.Format(L"%g,%g,%g,%g", static_cast<double>(position.offsets[0][0]), static_cast<double>(position.offsets[0][1]),
               static_cast<double>(position.offsets[1][0]), static_cast<double>(position.offsets[1][1]));
  return WriteSettingText(nullptr, key, value);
}

void CWorldDefinition::LoadLaserPositions(std::uint32_t serial, CLaserPositionList& list) const {
  if (m_anchorMode == 0) return;
  for (int i = 0; i < m_anchorPointCount; ++i) {
    auto position = std::make_unique<CLaserPosition>(*m_settings);
    // Anchors without a complete stored adjustment for this unit are left out, so list places need
    // not equal anchor indexes.
    if (LoadHeadAdjustment(i, serial, *position, 1) == 0) list.Add(std::move(position));
  }
}

// ---- texts --------------------------------------------------------------------------------

CString CWorldDefinition::MessageFilePath(const wchar_t* fileName) const {
  // A null fileName means this layout. Folder and ".wdf" are dropped, so "Sub\Trap.wdf" leads to
  // "Trap.cmf".
  const CString name = WithoutWdf(FileNameOf(fileName != nullptr ? CString(fileName) : m_layoutName));
  return m_settings->installFolder + L"Messages\\Layouts4\\" + name + L".cmf";
}

// Looks in the section named after the language, with "_" and the kind added when one is given. An
// empty text counts as missing, and out is written only on success.
bool CWorldDefinition::GetLayoutText(int n, CString& out, const wchar_t* fileName, const wchar_t* kind) const {
  if (n < 0) return false;
  CString section = m_settings->language;
  if (kind != nullptr && *kind != 0) section += CString(L"_") + kind;
  CString text;
  if (!m_texts->GetText(MessageFilePath(fileName), section, static_cast<unsigned>(n), text) || text.IsEmpty())
    return false;
  out = text;
  return true;
}

void CWorldDefinition::GetLayoutDisplayName(CString& out, const wchar_t* fileName) const {
  // Text 3 of the message file is the display name; without it the file name is reshaped, so
  // "double-trap.wdf" becomes "Double trap".
  if (GetLayoutText(3, out, fileName, nullptr)) return;
  CString name = WithoutWdf(FileNameOf(fileName != nullptr ? CString(fileName) : m_layoutName));
  if (!name.IsEmpty()) name.SetAt(0, static_cast<wchar_t>(std::towupper(static_cast<wint_t>(name[0]))));
  name.Replace(L'-', L' ');
  out = name;
}

CString CWorldDefinition::GetDisplayName() const {
  CString name;
  GetLayoutDisplayName(name, m_layoutName);
  return name;
}

// Copies the layout file into the data folder under its own name, with the seven values replaced.
// It changes no member, so the object keeps its present values.
bool CWorldDefinition::RewriteLayoutSettings(double sa, double ta, double td, double id, double ih, double lh,
                                             double uh) {
  static const char* const kPairs[] = {"sa=", "ta=", "td=", "id=", "ih=", "lh=", "uh="};
  const double values[] = {sa, ta, td, id, ih, lh, uh};
  FileSystem& files = Platform().Files();
  const CString name = FileNameOf(m_path);
  if (m_settings->dataFolder.IsEmpty() || name.IsEmpty()) return false;
  const CString target = m_settings->dataFolder + name;
  std::string old;
  // An empty source counts as a failure, so it cannot replace an existing target with an empty
  // file.
  if (!files.ReadAll(m_path, old) || old.empty()) return false;

  // Every line keeps its own bytes and line end; a setting line gets the new value.
  std::string out;
  for (size_t pos = 0; pos < old.size();) {
    size_t end = old.find('\n', pos);
    // The line includes its '\n'; a last line without one runs to the end of the text.
    end = end == std::string::npos ? old.size() : end + 1;
    std::string line = old.substr(pos, end - pos);
    pos = end;
    for (int i = 0; i < 7; ++i) {
      // A key matches only at the very start of a line and in lower case; an indented or
      // upper-case one is copied unchanged.
      if (line.compare(0, 3, kPairs[i]) != 0) continue;
      size_t body = line.size();
      while (body > 0 && (line[body - 1] == '\n' || line[body - 1] == '\r')) --body;
      std::string ending = line.substr(body);
      // A setting on an unterminated last line gains a line end; other lines are copied byte for
      // byte.
      if (ending.empty()) ending = "\r\n";
      CString value;
      value.Format(L"%f", values[i]);
      // Everything after the key is replaced: "sa=1.5 x" with sa = 2 becomes "sa=2.000000".
      line = std::string(kPairs[i]) + value.ToUtf8() + ending;
      break;
    }
    out += line;
  }
  const SaveResult result = SaveFileSafely(files, target, out);
  if (!result.ok()) {
    Platform().ReportSaveFailure(result);
    return false;
  }
  return true;
}

void CWorldDefinition::ReportError(void* owner, int number, int line, const wchar_t* text) const {
  // The message's item 1 is the line number, or "-" when line is below 1; item 2 is the given text
  // or the in-memory label.
  CString lineText = L"-";
  if (line >= 1) lineText.Format(L"%d", line);
  const CString item2 = text != nullptr ? CString(text) : CString(L"<in memory layout>");
  const CString message =
      LayoutMessage(Platform(), L"WdfErrors", static_cast<unsigned>(number < 0 ? 0 : number), {lineText, item2});
  Platform().ShowMessageBox(owner, message, m_layoutName, msgbox::kOk | msgbox::kIconWarning);
}
