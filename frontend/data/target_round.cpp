/*
 * Holds two forms of a round: a flat list of target numbers built from split text fields, and an
 * editable list of entries that pair a target pointer with a repeat count. The flat form takes its
 * type flags from the option word tables and builds its per-target state rows on first request,
 * dropping them when targets are removed. The editable form resolves numbers through its world in
 * ParseLine and turns them back into text in WriteLine. Several of its edits ask the world for an
 * undo state after the change.
 */
#include "data/target_round.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

#include "data/random_source.h"

namespace {

// The bits are combined with OR, and several words may share one: "double" and "doubles" both give
// 0x400.
struct OptionWord {
  const wchar_t* word;
  int bit;
};

// Searched in this order: the first match wins.
const OptionWord kFirstWordOptions[] = {
    {L"training", 0x10000},  {L"testplate", 0x4000},   {L"atafixed", 0x40},        {L"atasingle", 0x10},
    {L"atasingle50", 0x80},  {L"wobble", 0x100},       {L"atadouble", 0x20},       {L"continental", 0x100},
    {L"olympic", 0x2},       {L"olympic2013", 0x200},  {L"odt2013", 0x200},        {L"trench", 0x4},
    {L"star", 0x8},          {L"duckpond", 0x2000},    {L"skeet", 0x1000},         {L"game", 0x8000},
    {L"editable", 0x80000},  {L"uselibrary", 0x40000}, {L"shuffle", 0x200000},     {L"upload", 0x400000},
    {L"double", 0x400},      {L"doubles", 0x400},      {L"fov", 0x800000},         {L"popup", 0x1000000},
    {L"static", 0x2000000},  {L"light", 0x4000000},    {L"useimages", 0x10000000}, {L"share", 0x20000000},
    {L"random", 0x40000000},
};

// "continental" is 0x8 here but 0x100 in the first table, so a bit means nothing without its
// table.
const OptionWord kSecondWordOptions[] = {
    {L"autorelease", 0x1}, {L"advance", 0x2}, {L"practical", 0x4}, {L"continental", 0x8}, {L"stopclay", 0x10},
};

bool BeginsWithDigit(const CString& text) { return !text.IsEmpty() && std::iswdigit(text[0]) != 0; }

// A decimal integer at the start of the text (after blanks); false when there is none.
bool ReadInteger(const CString& text, long& value) {
  const wchar_t* start = text.GetString();
  wchar_t* end = nullptr;
  // Text after the digits is ignored, so "12abc" reads as 12. The end pointer tells a real 0 from
  // no number.
  value = std::wcstol(start, &end, 10);
  return end != start;
}

// A decimal number truncated to an integer; 0 for no number or one beyond the integers.
int ReadTruncated(const CString& text) {
  const double value = std::wcstod(text.GetString(), nullptr);
  // Written as a negated range so that NaN, which fails both comparisons, also gives 0; casting
  // such values to int would be undefined.
  if (!(value > -2147483648.0 && value < 2147483648.0)) {
    return 0;
  }
  return static_cast<int>(value);
}

}  // namespace

// Ignores case. An unknown word or table gives 0, which leaves flags unchanged when ORed in.
int LookupLayoutOption(const wchar_t* word, int table) {
  if (word == nullptr) {
    return 0;
  }
  const CString text(word);
  if (table == 0) {
    for (const OptionWord& option : kFirstWordOptions) {
      if (text.CompareNoCase(option.word) == 0) {
        return option.bit;
      }
    }
  } else if (table == 1) {
    for (const OptionWord& option : kSecondWordOptions) {
      if (text.CompareNoCase(option.word) == 0) {
        return option.bit;
      }
    }
  }
  return 0;
}

// ---- CTargetRound ------------------------------------------------------------------------

CTargetRound::CTargetRound(const std::vector<CString>& fields) {
  // Field 0 is never read. With three or more fields and a field 1 that starts with no digit,
  // fields 1 and 2 are name and type and the targets start at 3; otherwise they start at 1. So
  // {"x", "A", "trench+double", "3", "5"} gives name A, flags 0x4 | 0x400 = 0x404 and targets 3
  // and 5.
  size_t first = 1;
  if (fields.size() >= 3 && !BeginsWithDigit(fields[1])) {
    m_name = fields[1];
    const CString& type = fields[2];
    if (BeginsWithDigit(type)) {
      long value = 0;
      ReadInteger(type, value);
      m_typeFlags = static_cast<std::int32_t>(value);
    } else {
      int pos = 0;
      // Tokenize sets pos to -1 once no token is left, so pos is tested rather than the text.
      for (CString part = type.Tokenize(L"+", pos); pos >= 0; part = type.Tokenize(L"+", pos)) {
        part.MakeLower();
        m_typeFlags |= LookupLayoutOption(part, 0);
      }
    }
    first = 3;
  }
  for (size_t i = first; i < fields.size(); ++i) {
    long value = 0;
    // A layout's targets are numbered from 1: anything else names no target.
    if (ReadInteger(fields[i], value) && value >= 1 && value <= 0x7FFFFFFF) {
      m_targets.push_back(static_cast<std::int32_t>(value));
    }
  }
}

// Returns 0 outside the list, which the constructor never stores as a target.
int CTargetRound::GetTarget(int position) const {
  return position >= 0 && position < GetTargetCount() ? m_targets[static_cast<size_t>(position)] : 0;
}

bool CTargetRound::ContainsTarget(int target) const {
  return std::find(m_targets.begin(), m_targets.end(), target) != m_targets.end();
}

int CTargetRound::CountTarget(int target) const {
  return static_cast<int>(std::count(m_targets.begin(), m_targets.end(), target));
}

// Drops numbers below 1 too and keeps the order of the rest: {3, 7, 5} with count 5 becomes {3, 5}
// and returns 1. The state rows match the targets by position, so they are dropped and rebuilt on
// the next request.
int CTargetRound::RemoveTargetsAbove(int count) {
  const auto outside = [count](std::int32_t target) { return target < 1 || target > count; };
  const auto end = std::remove_if(m_targets.begin(), m_targets.end(), outside);
  const int removed = static_cast<int>(m_targets.end() - end);
  m_targets.erase(end, m_targets.end());
  m_states.clear();
  m_statesBuilt = false;
  return removed;
}

void CTargetRound::Shuffle(RandomSource& random) {
  const int n = GetTargetCount();
  for (int i = 0; i < n; ++i) {
    const int j = DrawBelow(random, n);
    std::swap(m_targets[static_cast<size_t>(i)], m_targets[static_cast<size_t>(j)]);
  }
}

// The rows are built once, one per target with duplicates kept; until they are dropped, later
// calls ignore their layout argument. The caller gets the stored rows themselves, so its changes
// persist.
std::vector<TargetStateRow>& CTargetRound::GetTargetStates(const TargetRuleLookup& layout) {
  if (!m_statesBuilt) {
    m_states.clear();
    m_states.reserve(m_targets.size());
    for (std::int32_t target : m_targets) {
      TargetStateRow row;
      row.target = target;
      row.gameTarget = layout.FindScoringRule(target, layout.GetTargetTrapA(target));
      m_states.push_back(row);
    }
    m_statesBuilt = true;
  }
  return m_states;
}

// ---- CTargetRoundList --------------------------------------------------------------------

void CTargetRoundList::Init() {
  m_entries.clear();
  m_current = 0;
  m_shuffled = 0;
}

// The pointer goes into the vector: adding or removing entries can invalidate it.
TargetRoundEntry* CTargetRoundList::GetEntry(int i) {
  return i >= 0 && i < GetCount() ? &m_entries[static_cast<size_t>(i)] : nullptr;
}

const TargetRoundEntry* CTargetRoundList::GetEntry(int i) const {
  return i >= 0 && i < GetCount() ? &m_entries[static_cast<size_t>(i)] : nullptr;
}

// Without a world the edits still take effect, just with no undo state.
void CTargetRoundList::PushUndo() {
  if (m_world != nullptr) {
    m_world->PushUndoState();
  }
}

// Raises a repeat below 1 to 1 and, unlike SetRepeat, pushes no undo state.
void CTargetRoundList::AddEntry(designer::LayoutTarget* target, int repeat) {
  m_entries.push_back(TargetRoundEntry{target, std::max(repeat, 1)});
}

bool CTargetRoundList::RemoveAt(int index, bool noUndo) {
  if (index < 0 || index >= GetCount()) {
    return false;
  }
  m_entries.erase(m_entries.begin() + index);
  if (!noUndo) {
    PushUndo();
  }
  return true;
}

// Removes every entry of the target, comparing addresses only, and pushes an undo state even when
// none matched.
void CTargetRoundList::RemoveObject(const designer::LayoutTarget* target) {
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                 [target](const TargetRoundEntry& entry) { return entry.target == target; }),
                  m_entries.end());
  PushUndo();
}

bool CTargetRoundList::Swap(int i, int j) {
  if (i < 0 || i >= GetCount() || j < 0 || j >= GetCount()) {
    return false;
  }
  std::swap(m_entries[static_cast<size_t>(i)], m_entries[static_cast<size_t>(j)]);
  PushUndo();
  return true;
}

bool CTargetRoundList::SetRepeat(int index, int repeat) {
  TargetRoundEntry* entry = GetEntry(index);
  if (entry == nullptr) {
    return false;
  }
  entry->repeat = std::max(repeat, 1);
  PushUndo();
  return true;
}

// Keeps each entry's place and repeat count, and pushes no undo state.
void CTargetRoundList::ReplaceObject(const designer::LayoutTarget* old, designer::LayoutTarget* replacement) {
  for (TargetRoundEntry& entry : m_entries) {
    if (entry.target == old) entry.target = replacement;
  }
}

bool CTargetRoundList::Contains(const designer::LayoutTarget* target) const {
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [target](const TargetRoundEntry& entry) { return entry.target == target; });
}

// Appends to the entries already present. It expects bare numbers: a piece starting with "#Round"
// would read as 0.
void CTargetRoundList::ParseLine(const wchar_t* text) {
  if (text == nullptr || m_world == nullptr) {
    return;
  }
  const CString line(text);
  std::vector<int> numbers;
  int start = 0;
  for (;;) {
    const int comma = line.Find(L',', start);
    CString piece = comma < 0 ? line.Mid(start) : line.Mid(start, comma - start);
    piece.Trim();
    numbers.push_back(ReadTruncated(piece));
    // Tested after the piece is stored, so the text behind the last comma counts too.
    if (comma < 0) {
      break;
    }
    start = comma + 1;
  }
  // Joins equal neighbours into one entry: "3,3,5" gives 3 twice and 5 once, while "3,5,3" gives
  // three entries. A number the world has no target for is skipped with its whole run.
  for (size_t i = 0; i < numbers.size();) {
    size_t run = 1;
    while (i + run < numbers.size() && numbers[i + run] == numbers[i]) {
      ++run;
    }
    if (designer::LayoutTarget* target = m_world->GetTarget(numbers[i])) {
      m_entries.push_back(TargetRoundEntry{target, static_cast<std::int32_t>(run)});
    }
    i += run;
  }
}

// Writes each number as often as its entry repeats, so 3 twice and 5 once become "#Round 3,3,5".
// Neighbouring entries of one target come back from ParseLine as a single entry.
CString CTargetRoundList::WriteLine() const {
  CString line = L"#Round ";
  for (const TargetRoundEntry& entry : m_entries) {
    const int number = m_world != nullptr ? m_world->GetTargetNumber(entry.target) : 0;
    for (int k = 0; k < entry.repeat; ++k) {
      line.AppendFormat(L"%d,", number);
    }
  }
  line.TrimRight(L",");
  line += L"\r\n";
  return line;
}
