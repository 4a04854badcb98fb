// The layout file reader. A layout file holds two languages on its lines: lines that begin with
// a '#' keyword (and a few engine lines, "stand" and "trap") describe the layout for the
// front-end, every other line is a statement of the engine's scene language, which the 3D view
// hands to the engine unchanged. The reader takes what it knows, ignores the rest, and never
// lets a value of the file reach past a table.
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "common/hex.h"
#include "data/layout_text.h"
#include "data/target_round.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/file_system.h"
#include "foundation/text_file.h"

namespace {

// The last place is for the terminator, so a line keeps at most 1199 characters; MemoryLines and
// FileLines set their flag from 1198 characters on.
constexpr int kLineBufferSize = 1200;  // characters, the terminator included
constexpr int kTrapStandYards = 16;

// Decides where the first field of a line may end. kKeywordLine lets a blank end it when the line
// starts with '#', kEngineStand lets a blank end it on any line, and kPlain ends it at a comma, a
// ':' or the line's end.
enum SplitMode { kPlain = 0, kKeywordLine = 1, kEngineStand = 2 };

// No word end is looked for after the prefix: "#TARGETS" also counts as "#TARGET". That is why the
// order of the rows in kKeywords matters.
bool StartsWithNoCase(const CString& text, const wchar_t* prefix) {
  const int n = static_cast<int>(std::wcslen(prefix));
  return text.GetLength() >= n && text.Left(n).CompareNoCase(prefix) == 0;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

// Walks the line once with p, one field per round of the loop. In mode kKeywordLine, #STAND "A,
// B", 1, 2 gives four fields: #STAND, "A, B (opening quote kept), 1 and 2. Blanks before a field
// are skipped, but blanks between an unquoted value and its comma stay in the field. A null line
// gives no fields.
std::vector<CString> SplitLayoutFields(const wchar_t* line, int mode) {
  std::vector<CString> fields;
  if (line == nullptr) return fields;
  const bool keyword = mode == kEngineStand || (mode == kKeywordLine && line[0] == L'#');
  const wchar_t* p = line;
  auto atEnd = [](wchar_t c) { return c == 0 || c == L'\r' || c == L'\n'; };
  bool first = true;
  for (;;) {
    while (IsBlank(*p)) ++p;
    // A ':' outside quotes ends the statement, and what follows it on the line is not read. In the
    // first field of a keyword line it is an ordinary character.
    if (atEnd(*p) || (*p == L':' && !first)) break;
    CString field;
    if (*p == L'"') {
      // A quoted field runs to the next quote, commas and colons included; it keeps its opening
      // quote, and what follows its closing quote up to the next comma is dropped.
      const wchar_t* start = p++;
      while (*p != 0 && *p != L'"') ++p;
      field = CString(start, static_cast<int>(p - start));
      if (*p == L'"') ++p;
      while (!atEnd(*p) && *p != L',') ++p;
    } else {
      const wchar_t* start = p;
      while (!atEnd(*p) && *p != L',') {
        if (*p == L':' && !(first && keyword)) break;
        if (first && keyword && IsBlank(*p)) break;
        ++p;
      }
      field = CString(start, static_cast<int>(p - start));
    }
    fields.push_back(field);
    first = false;
    while (IsBlank(*p)) ++p;
    if (*p != L',') {
      if (atEnd(*p) || *p == L':') break;
      continue;  // the keyword ended at a blank: the next field begins here
    }
    // The field count depends on this look ahead: "a,,b" gives three fields, while "a,b," gives
    // two. Readers test the count to see which optional values a line has.
    ++p;
    // An empty field between two commas counts; an empty last field does not.
    const wchar_t* q = p;
    while (IsBlank(*q)) ++q;
    if (atEnd(*q) || *q == L':') break;
  }
  return fields;
}

// The text is read as three pairs of hex digits, and the first pair lands in the lowest byte.
// "FF8000" gives 255 + 128 * 256 + 0 = 33023. Missing digits count as 0 at their place, so "FF"
// gives 255, and a null or empty text gives 0.
int ParseHexColour(const wchar_t* text) {
  int digits[6] = {};
  // A character that is not a hex digit counts as 0.
  for (int i = 0; i < 6 && text != nullptr && text[i] != 0; ++i) digits[i] = std::max(0, vk::HexDigit(text[i]));
  return (digits[0] * 16 + digits[1]) + (digits[2] * 16 + digits[3]) * 256 + (digits[4] * 16 + digits[5]) * 65536;
}

// ---- the reader ---------------------------------------------------------------------------

namespace {

// Messages of section "WdfErrors".
enum WdfError : int {
  kErrVersion = 1,
  kErrSimAngle = 2,
  kErrMinDelay = 3,
  kErrMaxDelay = 4,
  kErrLimits = 5,
  kErrStand = 6,
  kErrTrap = 7,
  kErrTarget = 8,
  kErrAnchor = 9,
  kErrRoomStand = 10,
  kErrSquadding = 11,
  kErrLineTooLong = 12,
  kErrScoring = 13,
  kErrPreview = 15,
  kErrGame = 16,
  kErrImage = 17,
  kErrDiscipline = 18,
  kErrTooManyRounds = 19,
  kErrDraw = 20,
  kErrAnnounce = 21,
  kErrHitZone = 22,
  kErrTooManyAngleRows = 23,
  kErrRoundTarget = 24,
  kErrRoomStandStand = 30,
  kErrTargetStand = 31,
};

// Keyword lines in the order they are tried: the first keyword a line begins with (without
// regard to case) whose table has room wins; a line its keyword cannot take falls through to
// the later ones.
enum Keyword {
  kVersion,
  kOptions,
  kSimAngle,
  kMinDelay,
  kMaxDelay,
  kLimits,
  kEngineStandLine,
  kStand,
  kTrapImage,
  kEngineTrapLine,
  kTrapKeyword,
  kObject,
  kTarget,
  kPreview,
  kGame,
  kAngles,
  kOrder,
  kInfo,
  kRelease,
  kRound,
  kSquadding,
  kAnchor,
  kRoomStand,
  kScoring,
  kProjection,
  kImage,
  kDraw,
  kAnnounce,
  kHitZone,
  kDiscipline,
  kGunType,
  kClayColour,
  kClayColor,
  kColour,
  kClay,
  kFlight,
  kCaption,
  kName,
};

struct KeywordRow {
  Keyword keyword;
  const wchar_t* text;
  int need;   // fields, the keyword included
  int error;  // "WdfErrors" message of a shorter line; 0: ignored without a word
  int kind;   // kept as the last line kind; -1: not kept
};

// Matching is by prefix, so a longer keyword has to stand before a shorter one that it begins
// with: #TRAPIMAGE before #TRAP, #CLAYCOLOUR and #CLAYCOLOR before #CLAY. Moved below, their lines
// would be taken by the shorter keyword. A new keyword needs a row here and a case in
// ReadKeywordLine.
const KeywordRow kKeywords[] = {
    {kVersion, L"#VERSION", 2, kErrVersion, 0},
    {kOptions, L"#OPTIONS", 1, 0, 14},
    {kSimAngle, L"#SIMANGLE", 2, kErrSimAngle, 1},
    {kMinDelay, L"#MINDELAY", 2, kErrMinDelay, 2},
    {kMaxDelay, L"#MAXDELAY", 2, kErrMaxDelay, 3},
    {kLimits, L"#LIMITS", 5, kErrLimits, 4},
    {kEngineStandLine, L"stand", 6, kErrStand, -1},
    {kStand, L"#STAND", 6, kErrStand, 5},
    {kTrapImage, L"#TRAPIMAGE", 5, 0, -1},
    {kEngineTrapLine, L"trap", 5, kErrTrap, -1},
    {kTrapKeyword, L"#TRAP", 3, kErrTrap, 6},
    {kObject, L"#OBJECT", 1, 0, 7},
    {kTarget, L"#TARGET", 2, kErrTarget, 8},
    {kPreview, L"#PREVIEW", 2, kErrPreview, 9},
    {kGame, L"#GAME", 11, kErrGame, -1},
    {kAngles, L"#ANGLES", 1, 0, 10},
    {kOrder, L"#ORDER", 1, 0, 11},
    {kInfo, L"#INFO", 0, 0, 12},
    {kRelease, L"#RELEASE", 1, 0, 13},
    {kRound, L"#ROUND", 1, 0, 15},
    {kSquadding, L"#SQUADDING", 4, kErrSquadding, 16},
    {kAnchor, L"#ANCHOR", 6, kErrAnchor, 17},
    {kRoomStand, L"#ROOMSTAND", 7, kErrRoomStand, 18},
    {kScoring, L"#SCORING", 4, kErrScoring, 19},
    {kProjection, L"#PROJECTION", 2, 0, -1},
    {kImage, L"#IMAGE", 3, kErrImage, 20},
    {kDraw, L"#DRAW", 8, kErrDraw, -1},
    {kAnnounce, L"#ANNOUNCE", 3, kErrAnnounce, -1},
    {kHitZone, L"#HITZONE", 2, kErrHitZone, -1},
    {kDiscipline, L"#DISCIPLINE", 2, kErrDiscipline, -1},
    {kGunType, L"#GUNTYPE", 2, 0, -1},
    {kClayColour, L"#CLAYCOLOUR", 3, 0, -1},
    {kClayColor, L"#CLAYCOLOR", 3, 0, -1},
    {kColour, L"#COLOUR", 3, 0, -1},
    {kClay, L"#CLAY", 3, 0, -1},
    {kFlight, L"#FLIGHT", 3, 0, -1},
    {kCaption, L"#CAPTION", 2, 0, -1},
    {kName, L"#NAME", 2, 0, -1},
};

// The place in this table is the index in m_disciplineValues, so the order must agree with the
// index constants that ReadTrapLine uses. The letters are compared with regard to case.
const wchar_t* const kSettingPairs[layout::kDisciplineValueCount] = {L"sa", L"ta", L"td", L"id", L"ih", L"lh", L"uh"};

// Names give disciplines the file need not spell out: the first that the name holds.
struct NamedDiscipline {
  const wchar_t* part;
  int flags;
};
const NamedDiscipline kNamedDisciplines[] = {
    {L"american-fixed", layout::kAtaFixed},
    {L"american-single", layout::kAtaSingle},
    {L"trap-american-double", layout::kAtaDouble},
    {L"trap-olympic-single", layout::kOlympic},
    {L"trap-universal", layout::kTrench},
    {L"duckpond", layout::kDuckPond},
    {L"duck-pond", layout::kDuckPond},
    {L"testplate", layout::kTestPlate},
};

// ReadInfoLine cuts this phrase out of the main info text.
const wchar_t kVersionPhrase[] = L" for Velkora Version 3 onwards";
// LoadState starts at version 1, so a layout without a #VERSION line is refused just like one that
// states 1 or 2.
constexpr int kFirstVersion = 3;

// Works on copies because MakeLower changes its string in place.
bool ContainsNoCase(const CString& text, const wchar_t* part) {
  CString low = text;
  CString p = part;
  return low.MakeLower().Find(p.MakeLower()) >= 0;
}

CString Lower(const CString& text) {
  CString low = text;
  return low.MakeLower();
}

// The lines of a text in memory: separated by any run of CR and LF; each cut to the reader's
// buffer (the rest of a longer line is skipped), with a flag for a line that filled it.
struct SourceLine {
  CString text;
  bool tooLong;
};

std::vector<SourceLine> MemoryLines(const wchar_t* text) {
  std::vector<SourceLine> lines;
  const wchar_t* p = text != nullptr ? text : L"";
  const int room = kLineBufferSize - 1;
  // Runs of CR and LF are skipped as one separator, so blank lines give no entry. Load counts
  // entries, which means the line numbers in messages for a text in memory leave its blank lines
  // out.
  while (*p != 0) {
    while (*p == L'\r' || *p == L'\n') ++p;
    if (*p == 0) break;
    const wchar_t* start = p;
    while (*p != 0 && *p != L'\r' && *p != L'\n') ++p;
    const int length = static_cast<int>(p - start);
    // With room at 1199, a line of 1500 characters is cut to 1199 and flagged. The flag is already
    // set at 1198, where nothing has been cut yet.
    lines.push_back({CString(start, length < room ? length : room), length >= room - 1});
  }
  return lines;
}

// The lines of a file as the run-time library's wide text mode reads them into the reader's
// buffer: a longer line goes on as the next piece.
std::vector<SourceLine> FileLines(const std::string& bytes) {
  std::vector<SourceLine> lines;
  CTextFile file;
  file.OpenBytes(bytes);
  const int room = kLineBufferSize - 1;
  for (CString line; file.ReadLine(line);) {
    // A line of 2500 characters becomes pieces of 1199, 1199 and 102, the first two flagged. Load
    // then counts and reads every piece as a line of its own, so a later piece is tested for
    // keywords too. A line that is empty gives no piece.
    for (int start = 0; start < line.GetLength(); start += room) {
      const CString piece = line.Mid(start, room);
      lines.push_back({piece, piece.GetLength() >= room - 1});
    }
  }
  return lines;
}

// A line without its trailing line end and blanks; its first character always stays.
CString TrimmedLine(const CString& line) {
  // The loop stops at one character, so a line of blanks comes out as a single blank and not as an
  // empty text. ReadLine then treats it as an ordinary line that matches no keyword.
  int n = line.GetLength();
  while (n > 1 && (line[n - 1] == L'\r' || line[n - 1] == L'\n' || IsBlank(line[n - 1]))) --n;
  return line.Left(n);
}

// The first character of a field (ids are one character), 0 for an empty one.
int FirstCharacter(const CString& field) {
  const CString text = LayoutFieldText(field);
  return text.IsEmpty() ? 0 : text[0];
}

// Takes at most kAnchorIdCharacters ids and drops the rest, so the closing 0 stays inside the
// array. An empty field gives an empty id list.
void CopyIds(wchar_t (&ids)[layout::kAnchorIdsSize], const CString& field) {
  const CString text = LayoutFieldText(field);
  const int n = text.GetLength() < layout::kAnchorIdCharacters ? text.GetLength() : layout::kAnchorIdCharacters;
  for (int i = 0; i < n; ++i) ids[i] = text[i];
  ids[n] = 0;
}

// Values of a line's fields: 0 for a field the line does not have.
struct Fields {
  // A reference, not a copy: the vector must outlive this view, and the pointers from Raw are good
  // only while its strings stay unchanged.
  const std::vector<CString>& f;
  int Count() const { return static_cast<int>(f.size()); }
  CString Text(int i) const { return i < Count() ? LayoutFieldText(f[static_cast<size_t>(i)]) : CString(); }
  const wchar_t* Raw(int i) const { return i < Count() ? f[static_cast<size_t>(i)].GetString() : L""; }
  // A missing field is read as an empty text. Readers that must tell "not given" from 0 therefore
  // test Count first.
  int Int(int i) const { return LayoutInt(Raw(i)); }
  double Double(int i) const { return LayoutDouble(Raw(i)); }
};

}  // namespace

// What one Load run carries from line to line: the caller's flags, the version stated so far and
// the number of the current line for messages.
struct CWorldDefinition::LoadState {
  int flags = 0;
  int version = 1;
  int line = 0;
};

// Messages appear only when the caller asked for them with kLoadReportErrors, except the two
// listed here, which are shown in any case. Callers pass -1 as the line for errors found after the
// lines were read.
void CWorldDefinition::ReportLoadError(const LoadState& state, int number, int line, const wchar_t* text) const {
  const bool always = number == kErrLineTooLong || number == kErrRoomStandStand;
  if (always || (state.flags & kLoadReportErrors) != 0) ReportError(nullptr, number, line, text);
}

// Puts back the defaults that hold when a layout has no line for a value. m_disciplineFlags and
// m_playOptions are not touched here; Load sets them itself once the layout's name is known.
void CWorldDefinition::ResetForLoad() {
  m_simulatorAngle = 0;
  m_minimumDelay = m_maximumDelay = 0;
  m_lastLineKind = -1;
  for (LayoutImage& image : m_images) {
    image = LayoutImage{};
    image.nameIndex = -1;
    image.angle = layout::kNoImageAngle;
  }
  m_imageNames.RemoveAll();
  m_drawItems.clear();
  m_announcements.clear();
  m_hitZones.clear();
  for (auto& round : m_rounds) round.reset();
  m_roundCount = 0;
  // The last value, 10, is the one a #SCORING line without a fifth field also stores; keep the two
  // alike.
  const int scoring[4] = {1, 1, 2, 10};
  const int squadding[3] = {2, 1, 1};
  for (int i = 0; i < 4; ++i) m_scoring[i] = scoring[i];
  for (int i = 0; i < 3; ++i) m_squadding[i] = squadding[i];
  // Done for every slot of the table, before a trap line fills it. ReadTrapLine sets no
  // clayColour, so -1 is what marks a trap without a colour of its own.
  for (LayoutTrap& trap : m_traps) {
    trap.clayColour = -1;
    trap.setAngle = 0;
  }
  for (auto& row : m_angles) {
    for (double& cell : row) cell = 0;
  }

  // Of the stand and target tables only the counts are reset here. Old records can still lie
  // beyond the count, so code has to go by the counts and not by the contents.
  m_standCount = m_trapCount = m_trapImageCount = m_targetCount = m_previewCount = 0;
  m_anchorPointCount = m_roomStandCount = 0;
  m_trenchTable = 0;
  m_noMarkedTrap = 0;
  const int projection[3] = {0, 1, 0};
  for (int i = 0; i < 3; ++i) m_projection[i] = projection[i];
  m_changeFlags = 0;
  m_gunType = 0;
  m_olympicAngleRows = m_trenchAngleRows = 0;
  // In the terms of a #RELEASE line: 1 is what an entry starting with 'r' gives, -1 what any other
  // entry gives.
  const int release[layout::kReleaseSize] = {1, 1, 1, -1, -1};
  for (int i = 0; i < layout::kReleaseSize; ++i) m_release[i] = release[i];
  m_infoText.Empty();
  m_secondInfoText.Empty();
  m_caption.Empty();
  m_discipline.Empty();
  m_disciplineOptions = 0;
  m_anchorPoints.clear();
  m_objects.clear();
  m_gameRules.clear();
  m_flights.clear();
  // What the previous layout placed or computed belongs to it.
  m_launchBlocks.clear();
  for (int& angle : m_layoutViewAngles) angle = 0;
  for (int& limit : m_limits) limit = 0;
  for (LayoutExtentPoint& point : m_extentPath) point = LayoutExtentPoint{};
}

// Resets the object, derives discipline flags from the name, reads the lines and finishes with
// CompleteLayout. The reset comes first, so after kLoadNoFile or kLoadOldVersion the previous
// layout is gone. After kLoadOldVersion the lines' values are stored, but no targets were
// generated and no default round was made.
int CWorldDefinition::Load(const wchar_t* pathOrText, int flags) {
  LoadState state;
  state.flags = flags;
  ResetForLoad();
  // Has to come before the name tests below, which look at m_layoutName. For a text in memory the
  // names stay as they were before the call.
  if ((flags & kLoadText) == 0) SetPathAndNames(pathOrText != nullptr ? pathOrText : L"");

  m_disciplineFlags = 0;
  for (const NamedDiscipline& named : kNamedDisciplines) {
    if (ContainsNoCase(m_layoutName, named.part)) {
      m_disciplineFlags = named.flags;
      break;
    }
  }
  // Replaces what the table gave instead of adding to it: a name holding both "skeet" and
  // "duckpond" ends with kSkeet alone. Flags from #OPTIONS lines are added later.
  if (ContainsNoCase(m_layoutName, L"skeet")) m_disciplineFlags = layout::kSkeet;
  m_playOptions = 0;

  std::vector<SourceLine> lines;
  if ((flags & kLoadText) != 0) {
    lines = MemoryLines(pathOrText);
  } else {
    std::string bytes;
    // This message box does not depend on kLoadReportErrors.
    if (!Platform().Files().ReadAll(m_path, bytes)) {
      Platform().ShowMessageBox(nullptr, m_path, L"Can't open WDF", msgbox::kOk | msgbox::kIconWarning);
      return kLoadNoFile;
    }
    lines = FileLines(bytes);
  }
  for (const SourceLine& line : lines) {
    ++state.line;
    // A line that is too long is reported and still read, in its cut form.
    if (line.tooLong) ReportLoadError(state, kErrLineTooLong, state.line);
    ReadLine(line.text, state);
  }
  // Tested after the last line, so #VERSION may stand anywhere in the layout.
  if (state.version < kFirstVersion) return kLoadOldVersion;
  CompleteLayout(state);
  return kLoadOk;
}

// FilterLine sees each line first, and a result other than 0 keeps the built-in reading from
// happening, though AfterLine still follows. Empty lines and comments (starting with ' or ;) are
// shown to FilterLine as well, but its result is ignored there and AfterLine is not called.
void CWorldDefinition::ReadLine(const CString& line, LoadState& state) {
  const CString text = TrimmedLine(line);
  if (text.IsEmpty() || text[0] == L'\'' || text[0] == L';') {
    FilterLine(text, 0);
    return;
  }
  if (FilterLine(text, 0) == 0) {
    // A '=' as the third character makes a setting line: "sa=22.5" stores 22.5 in
    // m_disciplineValues[0]. A pair that is not in the table is ignored.
    if (text.GetLength() >= 3 && text[2] == L'=') {
      // A setting line, never a keyword line.
      for (int i = 0; i < layout::kDisciplineValueCount; ++i) {
        if (text[0] == kSettingPairs[i][0] && text[1] == kSettingPairs[i][1]) {
          m_disciplineValues[i] = LayoutDouble(text.GetString() + 3);
          break;
        }
      }
    } else {
      ReadKeywordLine(text, state);
    }
  }
  AfterLine(text, 0);
}

// Goes through kKeywords in order: prefix, then room in the table, then field count, then the
// keyword's case. A full table sends the search on to later rows, but a line with too few fields
// ends it. False means that nothing matched or that the line was refused; in both cases
// m_lastLineKind keeps its value.
bool CWorldDefinition::ReadKeywordLine(const CString& line, LoadState& state) {
  for (const KeywordRow& row : kKeywords) {
    if (!StartsWithNoCase(line, row.text)) continue;
    bool room = true;
    switch (row.keyword) {
      case kEngineStandLine:
      case kStand:
        room = m_standCount < layout::kMaxStands;
        break;
      case kTrapImage:
        room = m_trapImageCount < layout::kMaxTrapImages;
        break;
      case kEngineTrapLine:
        room = m_trapCount < layout::kMaxTraps;
        break;
      case kTrapKeyword:
        // #TRAP changes the trap read last, so it needs one: without this test the index
        // m_trapCount - 1 would be -1.
        room = m_trapCount > 0;
        break;
      case kTarget:
        room = m_targetCount < layout::kMaxTargets;
        break;
      case kPreview:
        room = m_previewCount < layout::kMaxPreviews;
        break;
      case kAnchor:
        room = m_anchorPointCount < layout::kMaxAnchorPoints;
        break;
      case kRoomStand:
        room = m_roomStandCount < layout::kMaxRoomStands;
        break;
      default:
        break;
    }
    if (!room) continue;

    // "stand A, 1, 2, 0, 90" gives six fields because a blank ends its keyword. A "trap" line is
    // split in plain mode, so its name is field 1 only when a comma follows the keyword.
    const int mode = row.keyword == kEngineStandLine  ? kEngineStand
                     : row.keyword == kEngineTrapLine ? kPlain
                                                      : kKeywordLine;
    const std::vector<CString> fields = SplitLayoutFields(line, mode);
    const Fields f{fields};
    if (f.Count() < row.need) {
      if (row.error != 0) ReportLoadError(state, row.error, state.line);
      return false;
    }

    switch (row.keyword) {
      case kVersion:
        state.version = f.Int(1);
        break;
      case kOptions:
        for (int i = 1; i < f.Count(); ++i) {
          const CString word = f.Text(i);
          // Each word is looked up in two sets, and the flags found are added, never taken away.
          // #ANGLES, #ROOMSTAND and "trap" lines test m_disciplineFlags as they are read, so an
          // option has to stand above the lines it is meant to affect.
          m_disciplineFlags |= LookupLayoutOption(word, 0);
          m_playOptions |= LookupLayoutOption(word, 1);
        }
        break;
      case kSimAngle:
        // "*" takes the tilt already in the settings. A whole-number tilt then equals
        // m_simulatorAngle, which by itself gives CompleteLayout no reason to change the setting
        // or to report a change.
        m_simulatorAngle = f.Text(1).Left(1) == L"*" ? TruncateToInt(m_settings->TiltAngle) : f.Int(1);
        break;
      case kMinDelay:
        // Each of the two delay lines hands over the other bound as it stands, so they may come in
        // either order.
        SetDelays(f.Double(1), m_maximumDelay);
        break;
      case kMaxDelay:
        SetDelays(m_minimumDelay, f.Double(1));
        break;
      case kLimits:
        SetLimits(fields);
        break;
      case kEngineStandLine:
      case kStand: {
        // The pointer is used without a test because the room check above has already found a free
        // place; the same holds for trap images, traps, targets and previews. Keep the check and
        // the case together when adding a table.
        LayoutStand* stand = AddStand();
        CopyLayoutName(stand->name, f.Raw(1));
        stand->x = f.Double(2);
        stand->y = f.Double(3);
        stand->z = f.Double(4);
        stand->direction = f.Double(5);
        break;
      }
      case kTrapImage: {
        LayoutTrapImage* image = AddTrapImage();
        CopyLayoutName(image->fileName, f.Raw(1));
        image->firstValue = f.Int(2);
        image->secondValue = f.Double(3);
        image->thirdValue = f.Int(4);
        break;
      }
      case kEngineTrapLine:
        ReadTrapLine(fields);
        break;
      case kTrapKeyword: {
        // The line belongs to the last trap read, and its field 1 is not looked at.
        LayoutTrap& trap = m_traps[m_trapCount - 1];
        trap.setAngle = f.Double(2);
        trap.kind = layout::kNamedClayTrap;
        if (f.Count() > 3) CopyLayoutName(trap.clayName, f.Raw(3));
        break;
      }
      case kObject:
        // The flags are set even when ReadObjectLine then leaves the object out.
        m_disciplineFlags |= layout::kObject | layout::kEditable;
        ReadObjectLine(fields);
        break;
      case kTarget:
        ReadTargetLine(fields, *AddTarget(), false);
        break;
      case kPreview:
        ReadTargetLine(fields, *AddPreview(), true);
        break;
      case kGame:
        // The rule has no target record yet, since its target may come further down;
        // CompleteLayout makes the link.
        AddGameRule(m_items->MakeGameRule(*this, fields));
        m_disciplineFlags |= layout::kGame;
        break;
      case kAngles: {
        // The flags choose which row counter applies, Olympic before trench. With neither flag set
        // so far, the line is ignored without a message.
        int* rows = (m_disciplineFlags & layout::kOlympic) != 0  ? &m_olympicAngleRows
                    : (m_disciplineFlags & layout::kTrench) != 0 ? &m_trenchAngleRows
                                                                 : nullptr;
        if (rows == nullptr) break;
        if (*rows >= layout::kAngleRows) {
          // The table has ten rows; further ones are left out, not written past it.
          ReportLoadError(state, kErrTooManyAngleRows, state.line);
          return false;
        }
        // Fields past the last column are ignored. The counter moves on only for a row that was
        // taken, so it is also the index of the next row.
        for (int i = 1; i < f.Count() && i <= layout::kAngleColumns; ++i) SetAngle(*rows, i - 1, f.Double(i));
        ++*rows;
        break;
      }
      case kOrder:
        for (int i = 1; i < f.Count() && i <= layout::kOrderSize; ++i) SetOrder(i - 1, f.Int(i));
        break;
      case kInfo:
        ReadInfoLine(line);
        break;
      case kRelease:
        for (int i = 1; i < f.Count() && i <= layout::kReleaseSize; ++i) {
          const CString value = f.Text(i);
          // An empty entry counts as -1, and entries the line does not reach keep their values:
          // "#RELEASE r,,R" sets the first three to 1, -1, 1 and leaves the last two.
          SetRelease(i - 1, !value.IsEmpty() && (value[0] == L'r' || value[0] == L'R') ? 1 : -1);
        }
        break;
      case kRound: {
        auto round = std::make_unique<CTargetRound>(fields);
        // A round without targets is dropped without a message.
        if (round->GetTargetCount() == 0) return false;
        if (!round->GetName().IsEmpty()) round->SetName(LayoutFieldText(round->GetName()));
        // The limit is tested here for a named round; one without a name goes on to AddRound even
        // when the count has reached kMaxRounds.
        if (!round->GetName().IsEmpty() && m_roundCount >= layout::kMaxRounds) {
          ReportLoadError(state, kErrTooManyRounds, state.line);
          return false;
        }
        AddRound(std::move(round));
        break;
      }
      case kSquadding:
        for (int i = 0; i < 3; ++i) m_squadding[i] = f.Int(i + 1);
        break;
      case kAnchor:
        ReadAnchorLine(fields);
        break;
      case kRoomStand:
        if (!ReadRoomStandLine(fields, state)) return false;
        break;
      case kScoring:
        for (int i = 0; i < 3; ++i) m_scoring[i] = f.Int(i + 1);
        m_scoring[3] = f.Count() > 4 ? f.Int(4) : 10;
        break;
      case kProjection:
        m_projection[0] = f.Int(1);
        // Values the line leaves out keep what they had, which after the reset is 1 and 0.
        if (f.Count() > 2) m_projection[1] = f.Int(2);
        if (f.Count() > 3) m_projection[2] = f.Int(3);
        break;
      case kImage:
        ReadImageLine(fields);
        break;
      case kDraw:
        AddDrawItem(m_items->MakeDrawItem(fields));
        break;
      case kAnnounce:
        AddAnnouncement(std::make_unique<CAnnouncementItem>(fields));
        break;
      case kHitZone:
        AddHitZone(m_items->MakeHitZone(fields));
        break;
      case kDiscipline:
        m_discipline = Lower(f.Text(1));
        for (int i = 2; i < f.Count(); ++i) {
          const CString word = f.Text(i);
          if (word.CompareNoCase(L"by_target") == 0) m_disciplineOptions |= layout::kByTarget;
          if (word.CompareNoCase(L"separate_targets") == 0) m_disciplineOptions |= layout::kSeparateTargets;
        }
        break;
      case kGunType: {
        const CString type = Lower(f.Text(1));
        // An unknown type changes nothing, so the default 0 stays.
        if (type == L"shotgun") m_gunType = 0;
        if (type == L"rifle") m_gunType = 1;
        if (type == L"pistol") m_gunType = 2;
        break;
      }
      case kClayColour:
      case kClayColor:
      case kColour: {
        const int n = f.Int(1);
        // The number counts from 1 and must belong to a target already read, so the colour line
        // has to follow its #TARGET line. The #CLAY case below has the same rule for traps.
        if (n < 1 || n > m_targetCount) break;
        m_targets[n - 1].firstClayColour = ParseHexColour(f.Text(2));
        if (f.Count() > 3) m_targets[n - 1].secondClayColour = ParseHexColour(f.Text(3));
        break;
      }
      case kClay: {
        const int n = f.Int(1);
        if (n < 1 || n > m_trapCount) break;
        LayoutTrap& trap = m_traps[n - 1];
        // An empty name leaves the clay's name and the trap's kind alone, so a line can set just
        // the colour: "#CLAY 2,,FF8000" gives trap 2 the colour 33023.
        if (!f.Text(2).IsEmpty()) {
          CopyLayoutName(trap.clayName, f.Raw(2));
          trap.kind = layout::kNamedClayTrap;
        }
        if (f.Count() > 3) trap.clayColour = ParseHexColour(f.Text(3));
        break;
      }
      case kFlight: {
        // The rest of the line is handed over unsplit, since the flight reads it by itself:
        // "#FLIGHT A, 1, 2" passes the name A and the text " 1, 2".
        const int comma = line.Find(L',');
        if (comma >= 0) AddFlight(m_items->MakeFlight(f.Text(1), line.Mid(comma + 1)));
        break;
      }
      case kCaption:
        m_caption = f.Text(1);
        break;
      case kName:
        m_title = f.Text(1);
        break;
    }
    if (row.kind >= 0) m_lastLineKind = row.kind;
    return true;
  }
  return false;
}

// The fields come as x1, x2, y1, y2, and the path starts at the middle and then runs around the
// area. Limits -100, 100, 0, 300 give (0, 150), then (0, -20), (120, 0), (140, 150), (180, 300),
// (0, 420) and back along the other side through (-180, 300), (-140, 150) and (-120, 0).
void CWorldDefinition::SetLimits(const std::vector<CString>& fields) {
  const Fields f{fields};
  for (int i = 0; i < 4; ++i) m_limits[i] = f.Int(i + 1);
  // Wide arithmetic: the values are the file's; the path keeps 16-bit points.
  const long long x1 = m_limits[0], x2 = m_limits[1], y1 = m_limits[2], y2 = m_limits[3];
  const long long mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  const long long points[9][3] = {{mx, my, 0},       {mx, y1 - 20, 10}, {x2 + 20, y1, 15},
                                  {x2 + 40, my, 20}, {x2 + 80, y2, 25}, {mx, y2 + 120, 30},
                                  {x1 - 80, y2, 25}, {x1 - 40, my, 20}, {x1 - 20, y1, 15}};
  for (int i = 0; i < 9; ++i) {
    m_extentPath[i].x = static_cast<std::int16_t>(points[i][0]);
    m_extentPath[i].y = static_cast<std::int16_t>(points[i][1]);
    m_extentPath[i].value = static_cast<std::int16_t>(points[i][2]);
  }
}

// Fills the trap in stages, the later ones overriding the earlier: the line's own fields, then
// oscillation by discipline, then the ATA disciplines' values. Flags and values are taken as they
// stand at this line, so #OPTIONS and setting lines count for a trap only when they come before
// it.
void CWorldDefinition::ReadTrapLine(const std::vector<CString>& fields) {
  const Fields f{fields};
  LayoutTrap& trap = *AddTrap();
  CopyLayoutName(trap.name, f.Raw(1));
  trap.x = f.Double(2);
  trap.y = f.Double(3);
  trap.z = f.Double(4);
  trap.setAngle = layout::kNoSetAngle;
  const CString name = trap.name;
  // The launch values need fields 5 to 7. A shorter line, or the test plate by its exact name,
  // gets its name and position and skips this block.
  if (name != L"Test plate" && f.Count() > 7) {
    for (int i = 0; i < 3; ++i) trap.launch[i] = f.Double(5 + i);
    // Exactly eight fields means launch values and nothing more, which makes a rabbit trap; a name
    // with "Rabbit" or "rabbit" does so at any length.
    if (f.Count() < 9 || name.Find(L"Rabbit") >= 0 || name.Find(L"rabbit") >= 0) {
      trap.kind = layout::kRabbitTrap;
    } else {
      trap.referenceDistance = f.Double(8);
      trap.referenceHeight = f.Double(9);
      trap.lowestHeight = f.Double(10);
      trap.highestHeight = f.Double(11);
      trap.angleRange = f.Double(12);
      // The sign of the reference distance decides what field 13 means. Above 0 it is the extra
      // value; otherwise it is the alternative value, and the extra value moves to field 14.
      if (trap.referenceDistance > 0) {
        trap.alternativeValue = 0;
        trap.extraValue = f.Double(13);
      } else {
        trap.alternativeValue = f.Double(13);
        trap.extraValue = f.Double(14);
      }
      // A trap stands still only when both height bounds equal the reference height and the angle
      // range is not above 0. Heights of 3, 3 and 3 with range 0 give 0; a lowest height of 2
      // gives 1.
      trap.oscillates =
          trap.lowestHeight != trap.referenceHeight || trap.highestHeight != trap.referenceHeight || trap.angleRange > 0
              ? 1
              : 0;
    }
  }
  if ((m_disciplineFlags & (layout::kTraining | layout::kAtaSingle | layout::kAtaSingle50 | layout::kWobble)) != 0) {
    trap.oscillates = 1;
  }
  if ((m_disciplineFlags & layout::kAtaDisciplines) != 0) {
    const bool wobble = (m_disciplineFlags & layout::kWobble) != 0;
    // The line's own distance, heights and angle range are replaced here. Without kWobble both
    // height bounds take the reference height, so the height does not vary; oscillates is not
    // worked out again.
    trap.referenceDistance = m_disciplineValues[layout::kReferenceDistance];
    trap.referenceHeight = m_disciplineValues[layout::kReferenceHeight];
    trap.lowestHeight = m_disciplineValues[wobble ? layout::kLowestHeight : layout::kReferenceHeight];
    trap.highestHeight = m_disciplineValues[wobble ? layout::kHighestHeight : layout::kReferenceHeight];
    trap.angleRange = m_disciplineValues[layout::kAngleRange];
  }
}

// Serves #TARGET and #PREVIEW. A preview's kind is read as a plain number and its clay colours are
// not touched; a target's kind may also be a letter, in capitals, or a number with a delay after
// '/'.
void CWorldDefinition::ReadTargetLine(const std::vector<CString>& fields, LayoutTarget& target, bool preview) {
  const Fields f{fields};
  CopyLayoutName(target.name, f.Raw(1));
  target.stand = f.Int(2);
  target.firstTrap = f.Int(3);
  target.secondTrap = f.Int(4);
  target.markedTrap = f.Int(5);
  target.viewAngle = f.Double(7);
  target.pairDelay = target.pairDelaySpread = 0;
  if (!preview) target.firstClayColour = target.secondClayColour = -1;

  const CString kind = f.Text(6);
  const wchar_t first = kind.IsEmpty() ? 0 : kind[0];
  if (preview) {
    target.kind = f.Int(6);
  } else if (first == L'F') {
    // A following pair after a delay, or after a delay drawn up to an upper bound.
    wchar_t* end = nullptr;
    // "F1.5-3" gives a pairDelay of 1.5 and a pairDelaySpread of 3 - 1.5 = 1.5: the spread is the
    // width above the delay, not the upper bound. "F2" leaves the spread at 0.
    const double delay = std::wcstod(kind.GetString() + 1, &end);
    target.kind = layout::kFollowingPair;
    target.pairDelay = delay;
    if (end != nullptr && *end == L'-') target.pairDelaySpread = LayoutDouble(end + 1) - delay;
  } else if (first == L'S') {
    target.kind = layout::kSingle;
  } else if (first == L'D') {
    target.kind = layout::kSimultaneousPair;
  } else if (first == L'R') {
    target.kind = layout::kReportPair;
  } else {
    target.kind = LayoutInt(kind);
    if (target.kind == layout::kFollowingPair) {
      // The numeric way to write a following pair: the text after '/' is the delay, and without a
      // '/' the delay is 0.
      const int slash = kind.Find(L'/');
      target.pairDelay = slash >= 0 ? LayoutDouble(kind.GetString() + slash + 1) : 0;
    }
  }
  // A pair needs a second trap, and trap numbers start at 1; without one the target falls back to
  // a single.
  if (target.kind > 0 && target.secondTrap < 1) target.kind = layout::kSingle;

  // The ids are taken only when fields 8 and 9 are both there, which also keeps the direct
  // indexing below within the vector.
  if (f.Count() >= 10) {
    CopyIds(target.anchorIds, fields[8]);
    target.roomStandId = FirstCharacter(fields[9]);
  } else {
    target.anchorIds[0] = 0;
    target.roomStandId = 0;
  }
}

void CWorldDefinition::ReadObjectLine(const std::vector<CString>& fields) {
  // "#OBJECT" "Kind", name, ?, x, y, z, ...: a line without its position, or with a position
  // that is not a number, is left out.
  const Fields f{fields};
  // The position is in fields 4 to 6, hence the seven fields. Once the table is full, further
  // objects are left out without a message.
  if (f.Count() < 7 || static_cast<int>(m_objects.size()) >= layout::kMaxObjects) return;
  LayoutObject object;
  object.kind = static_cast<wchar_t>(FirstCharacter(fields[1]));
  for (int i = 0; i < 3; ++i) {
    object.position[i] = f.Double(4 + i);
    if (!std::isfinite(object.position[i])) return;
  }
  // An object with an empty kind field is dropped as well.
  if (object.kind != 0) m_objects.push_back(object);
}

// The fields are not in storage order: field 5 is the position, while 3, 4 and 6 make up the first
// point. The line may end after field 5, in which case the third coordinate and the height are 0
// and extended is false.
void CWorldDefinition::ReadAnchorLine(const std::vector<CString>& fields) {
  const Fields f{fields};
  CAnchorPoint& anchor = *AddAnchorPoint();
  anchor.name = f.Text(1);
  anchor.id = FirstCharacter(fields[2]);
  anchor.first[0] = f.Double(3);
  anchor.first[1] = f.Double(4);
  anchor.first[2] = f.Double(6);
  anchor.position = f.Double(5);
  anchor.height = f.Double(7);
  anchor.stand = f.Count() > 8 ? f.Int(8) : 1;
  anchor.extended = f.Count() > 6;
  // The second point needs all of fields 9 to 11; a shorter line repeats the first point.
  for (int i = 0; i < 3; ++i) anchor.second[i] = f.Count() >= 12 ? f.Double(9 + i) : anchor.first[i];
  // These keep the layout's own values apart from the working ones, before CompleteLayout loads
  // any room settings.
  anchor.layoutPosition = anchor.position;
  anchor.layoutHeight = anchor.height;
  anchor.layoutWall = anchor.wall;
}

bool CWorldDefinition::ReadRoomStandLine(const std::vector<CString>& fields, LoadState& state) {
  const Fields f{fields};
  const int standNumber = f.Int(5);
  // Generated trap stands are built in CompleteLayout, after the lines, so their number cannot be
  // taken from m_standCount yet and is fixed at five. Otherwise the stand must have been read
  // before this line.
  const int last = (m_disciplineFlags & layout::kFiveTrapStands) != 0 ? 5 : m_standCount;
  if (standNumber < 1 || standNumber > last) {
    ReportLoadError(state, kErrRoomStandStand, state.line);
    return false;
  }
  // Added after the number has passed the test, so a refused line leaves no half-filled entry
  // behind.
  LayoutRoomStand& stand = *AddRoomStand();
  CopyLayoutName(stand.name, f.Raw(1));
  stand.id = FirstCharacter(fields[2]);
  stand.position = stand.layoutPosition = f.Double(3);
  stand.distance = stand.layoutDistance = f.Double(4);
  stand.standNumber = standNumber;
  CopyIds(stand.anchorIds, fields[6]);
  return true;
}

void CWorldDefinition::ReadImageLine(const std::vector<CString>& fields) {
  const Fields f{fields};
  const CString file = f.Text(2);
  m_imageNames.Add(file);
  LayoutImageInfo info;
  // An empty field gets the marker value, which keeps "no angle given" apart from an angle of 0.
  info.angle = f.Text(3).IsEmpty() ? layout::kNoImageAngle : f.Double(3);
  // The rectangle is taken whole or not at all, as are the five values after it.
  if (f.Count() >= 8) {
    for (int i = 0; i < 4; ++i) info.rect[i] = f.Int(4 + i);
  }
  if (f.Count() >= 13) {
    for (int i = 0; i < 3; ++i) info.values[i] = static_cast<float>(f.Double(8 + i));
    for (int i = 0; i < 2; ++i) info.shorts[i] = static_cast<std::int16_t>(f.Int(11 + i));
  }
  // Field 1: items separated by ';' or '/', each "*", a number or a range "a-b".
  const CString numbers = f.Text(1);
  const wchar_t* p = numbers.GetString();
  while (*p != 0) {
    while (IsBlank(*p)) ++p;
    int from = 0;
    int to = 0;
    if (*p == L'*') {
      from = 1;
      to = 100;
    } else {
      wchar_t* end = nullptr;
      from = LayoutInt(p);
      // Called for its end pointer alone, to see whether a '-' follows the number. "1/3-5" sets
      // images 1, 3, 4 and 5.
      std::wcstol(p, &end, 10);
      to = from;
      if (end != nullptr && *end == L'-') to = LayoutInt(end + 1);
    }
    // Cutting both ends to the table keeps SetImage within it, "*" included. An item 0 becomes the
    // range 1 to 0 and a reversed range such as "5-3" stays empty, so neither sets an image.
    if (from < 1) from = 1;
    if (to > layout::kMaxImages) to = layout::kMaxImages;
    for (int n = from; n <= to; ++n) SetImage(n, file, info);
    while (*p != 0 && *p != L';' && *p != L'/') ++p;
    if (*p != 0) ++p;
  }
}

// Works on the raw line instead of split fields, so commas and colons in the text survive. The
// first text that is not empty becomes the main info; later lines are collected in the second.
void CWorldDefinition::ReadInfoLine(const CString& line) {
  const wchar_t* p = line.GetString() + 5;  // after "#INFO"
  while (IsBlank(*p)) ++p;
  if (*p == L',') ++p;
  while (IsBlank(*p)) ++p;
  CString text = p;
  if (!text.IsEmpty() && text[0] == L'"') text = text.Mid(1);
  if (!text.IsEmpty() && text[text.GetLength() - 1] == L'"') text = text.Left(text.GetLength() - 1);
  if (m_infoText.IsEmpty()) {
    if (!text.IsEmpty()) {
      m_infoText = text;
      m_infoText.Replace(kVersionPhrase, L"");
    }
    return;
  }
  // Lines are joined with a line break, so an empty #INFO line between two others shows as a blank
  // line.
  if (!m_secondInfoText.IsEmpty()) m_secondInfoText += L"\r\n";
  m_secondInfoText += text;
}

// Rounds are read before the targets are complete; a round entry that names no target would
// reach past the target table in every session that plays it.
void CWorldDefinition::DropRoundEntriesOutsideTargets(LoadState& state) {
  // The rounds that stay move down over the dropped ones, so a round's index can change here. With
  // 10 targets, a round of 1, 5 and 12 loses the 12 and stays; a round of only 12 goes, unless it
  // is round 0.
  int kept = 0;
  for (int i = 0; i < m_roundCount; ++i) {
    std::unique_ptr<CTargetRound> round = std::move(m_rounds[i]);
    if (round && round->RemoveTargetsAbove(m_targetCount) > 0) {
      CString name = round->GetName();
      // Made from i, so the message gives the round's place in the layout before anything moved.
      if (name.IsEmpty()) name.Format(L"%d", i + 1);
      ReportLoadError(state, kErrRoundTarget, -1, name);
      if (round->GetTargetCount() == 0) round.reset();
    }
    // Round 0 keeps its place even when empty: the targets in order stand in for it.
    if (round || i == 0) m_rounds[kept++] = std::move(round);
  }
  m_roundCount = kept;
  // Slots beyond the count hold no round of another layout's targets.
  for (int i = kept; i < layout::kMaxRounds; ++i) m_rounds[i].reset();
}

// The order matters: generated targets first, then the default round and the check of round
// entries, which need the final target count, then the user's values, and last the texts, view
// angles and rule links that go over the finished tables.
void CWorldDefinition::CompleteLayout(LoadState& state) {
  const int flags = state.flags;
  m_trapStandDistance = kTrapStandYards;
  const int yards = kTrapStandYards;

  if ((m_disciplineFlags & layout::kAtaFixed) != 0) BuildAmericanFixedTargets(yards);
  if ((m_disciplineFlags & layout::kAtaSingle) != 0) BuildAmericanTargets(yards, 5, -1);
  if ((m_disciplineFlags & layout::kAtaSingle50) != 0) BuildAmericanTargets(yards, 10, -1);
  if ((m_disciplineFlags & layout::kAtaDouble) != 0) BuildAmericanDoubleTargets(yards);
  if ((m_disciplineFlags & layout::kWobble) != 0)
    BuildAmericanTargets(yards, 5, (m_playOptions & layout::kContinental) != 0 ? 1 : -1);
  if ((m_disciplineFlags & layout::kTraining) != 0) BuildTrapStands(yards);

  // Unlike the separate tests above, at most one of these three builders runs, Olympic first.
  if ((m_disciplineFlags & layout::kOlympic) != 0) {
    BuildOlympicTrapTargets(1, false, nullptr, 0);
  } else if ((m_disciplineFlags & layout::kOlympic2013) != 0) {
    BuildRandomTrapTargets(nullptr, 0);
  } else if ((m_disciplineFlags & layout::kTrench) != 0) {
    BuildUniversalTrenchTargets(1, false, nullptr, 0);
  }

  // A layout without rounds gets one that plays the targets 1 to m_targetCount in order. It has to
  // follow the builders, whose targets count too.
  if (m_roundCount == 0) {
    auto round = std::make_unique<CTargetRound>();
    for (int n = 1; n <= m_targetCount; ++n) round->PushBackInt(n);
    SetRound0(std::move(round));
  }
  DropRoundEntriesOutsideTargets(state);

  if ((flags & kLoadReportErrors) != 0) {
    // Only reported: such a target is kept, and the stand queries answer null for it, so no
    // reader indexes the stand table with its number.
    for (int n = 0; n < m_targetCount; ++n) {
      if (m_targets[n].stand < 1 || m_targets[n].stand > m_standCount) {
        ReportLoadError(state, kErrTargetStand, -1, m_targets[n].name);
        // One message per load: the first such target is named and the search stops.
        break;
      }
    }
  }

  m_anchorMode = 0;

  if ((flags & kLoadCustom) != 0) {
    const int starting = m_settings->LaserStartingPosition;
    // The current position is also the default, so a layout with no stored value counts as
    // matching. On a mismatch the room settings are saved before LoadRoomSettings below reads
    // them.
    if (ReadSettingInt(nullptr, L"LaserStart", starting) != starting) {
      // The anchors were set up from the other laser starting position: their values do not fit.
      SaveRoomSettings();
      SaveLaserStart(-1);
    }
    // These loads come before the tilt comparison below, so that an angle from the user's values
    // is the one compared.
    LoadSimAngle();
    LoadDelays();
    LoadRoomSettings(1);
  }

  if ((flags & kLoadKeepTilt) == 0 && m_settings->TiltAngle != static_cast<float>(m_simulatorAngle)) {
    // Bit 1 records that this load changed the tilt in the settings. With kLoadKeepTilt the
    // setting stays, even if it differs from the layout's angle.
    m_changeFlags |= 1;
    m_settings->TiltAngle = static_cast<float>(m_simulatorAngle);
    if ((flags & kLoadTiltMessage) != 0) {
      CString number;
      number.Format(L"%d", m_simulatorAngle);
      m_secondInfoText = RootMessage(kMessageTiltChanged, {number}) + L"\r\n\r\n" + m_secondInfoText;
    }
  }

  // A text that is found replaces the one from the layout; otherwise the layout's own stays. The
  // numbers count from 1 while the tables start at 0, and generated targets and stands are covered
  // because they already exist.
  CString text;
  if (GetLayoutText(1, text, nullptr, nullptr)) m_infoText = text;
  if (GetLayoutText(2, text, nullptr, nullptr)) m_secondInfoText = text;
  for (int n = 1; n <= m_targetCount; ++n) {
    if (GetLayoutText(n, text, nullptr, L"targets")) CopyLayoutName(m_targets[n - 1].name, text);
  }
  for (int n = 1; n <= m_trapCount; ++n) {
    if (GetLayoutText(n, text, nullptr, L"traps")) CopyLayoutName(m_traps[n - 1].name, text);
  }
  for (int n = 1; n <= m_standCount; ++n) {
    if (GetLayoutText(n, text, nullptr, L"stands")) CopyLayoutName(m_stands[n - 1].name, text);
  }

  if (m_discipline.IsEmpty() && IsCdLayout()) m_discipline = L"esp";

  // Whole degrees, with the fraction cut off: 12.7 is kept as 12.
  for (int n = 0; n < m_targetCount; ++n) m_layoutViewAngles[n] = TruncateToInt(m_targets[n].viewAngle);

  for (const auto& rule : m_gameRules) {
    const int number = rule->GetTargetNumber();
    // A rule whose number is below 1 gets the first target. Linking waits until here because a
    // #GAME line may precede its target's line and the builders may add targets.
    rule->SetTargetRecord(GetTarget(number < 1 ? 1 : number));
  }
}
