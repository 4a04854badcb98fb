// The trap disciplines that layout files do not spell out target by target: the layout gives
// the traps (and for the trench disciplines an angle table and an order), and the stands,
// targets and round are generated here.
#include <cmath>
#include <utility>

#include "data/layout_text.h"
#include "data/world_definition.h"
#include "foundation/number_text.h"
#include "foundation/units.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The trap of the generated stands, in metres.
constexpr double kTrapX = 50.0;
constexpr double kTrapY = 50.0;

// Olympic trench trap values: five groups of five, one group per stand.
constexpr int kOlympicValues[layout::kOrderSize] = {1, 1, 2,  3,  3,  4,  4,  5,  6,  6,  7,  7, 8,
                                                    9, 9, 10, 10, 11, 12, 12, 13, 13, 14, 15, 15};

// Random double schemes: "A" traps 1 and 2, "B" 2 and 3, "C" 1 and 3.
struct DoubleScheme {
  const wchar_t* letter;
  int first, second;
};
constexpr DoubleScheme kSchemes[3] = {{L"A", 1, 2}, {L"B", 2, 3}, {L"C", 1, 3}};
constexpr int kSchemeOrderSize = 15;

void SetAnchorIds(LayoutTarget& target, int first) {
  target.anchorIds[0] = first;
  target.anchorIds[1] = 0;
}

}  // namespace

void CWorldDefinition::PlaceGeneratedStand(int yards, int stand, LayoutStand& out) const {
  const double r = yards * kMetresPerYard;
  const double offset = (stand - 3) * m_disciplineValues[layout::kStandAngle];
  const double t = offset * kPi / 180.0;
  out.x = kTrapX + r * std::sin(t);
  out.y = (r - r * std::cos(t)) + (kTrapY - r);
  out.z = 0;
  // Facing the trap: a stand to its left (negative offset) looks to the right of north.
  out.direction = -offset;
  out.factor = 1.0;
}

void CWorldDefinition::NameGeneratedTarget(LayoutTarget& target, unsigned message,
                                           const std::vector<CString>& items) const {
  CopyLayoutName(target.name, RootMessage(message, items));
}

void CWorldDefinition::BuildTrapStands(int yards) {
  m_trapStandDistance = yards;
  m_standCount = 5;
  for (int s = 1; s <= 5; ++s) {
    LayoutStand& stand = m_stands[s - 1];
    stand = LayoutStand{};
    CopyLayoutName(stand.name, RootMessage(kMessageStandName, {IntText(s)}));
    PlaceGeneratedStand(yards, s, stand);
  }
}

namespace {

// A generated target's common values: its stand, facing as the stand does, no clay colours.
LayoutTarget GeneratedTarget(const LayoutStand* stand, int standNumber, int roomStandId, int anchorId) {
  LayoutTarget target{};
  target.stand = standNumber;
  target.viewAngle = stand != nullptr ? stand->direction : 0;
  target.firstClayColour = target.secondClayColour = -1;
  target.roomStandId = roomStandId;
  SetAnchorIds(target, anchorId);
  return target;
}

}  // namespace

void CWorldDefinition::BuildAmericanFixedTargets(int yards) {
  BuildTrapStands(yards);
  m_targetCount = 0;
  for (int s = 1; s <= 5; ++s) {
    for (int j = 1; j <= 2; ++j) {
      LayoutTarget& target = m_targets[m_targetCount++];
      target = GeneratedTarget(GetStand(s), s, static_cast<wchar_t>(L'0' + s), L'T');
      NameGeneratedTarget(target, kMessageStandName + static_cast<unsigned>(j), {IntText(s)});
      target.firstTrap = j;
      target.markedTrap = j;
      target.kind = layout::kSingle;
    }
  }
}

void CWorldDefinition::BuildAmericanTargets(int yards, int perStandCount, int markedTrap) {
  BuildTrapStands(yards);
  m_targetCount = 0;
  for (int s = 1; s <= 5; ++s) {
    LayoutTarget& target = m_targets[m_targetCount++];
    target = GeneratedTarget(GetStand(s), s, static_cast<wchar_t>(L'0' + s), L'T');
    NameGeneratedTarget(target, kMessageAtaTarget, {IntText(s), L"*"});
    target.firstTrap = 1;
    target.markedTrap = markedTrap;
    target.kind = layout::kSingle;
  }
  if (m_roundCount == 0) {
    CTargetRound round;
    for (int s = 1; s <= 5; ++s) {
      for (int i = 0; i < perStandCount; ++i) round.PushBackInt(s);
    }
    FillRound(0, std::move(round));
    m_roundCount = 1;
  }
}

void CWorldDefinition::BuildAmericanDoubleTargets(int yards) {
  BuildTrapStands(yards);
  m_targetCount = 0;
  for (int s = 1; s <= 5; ++s) {
    LayoutTarget& target = m_targets[m_targetCount++];
    target = GeneratedTarget(GetStand(s), s, static_cast<wchar_t>(L'0' + s), L'T');
    NameGeneratedTarget(target, kMessageAtaTarget, {IntText(s), L"*"});
    target.kind = layout::kSimultaneousPair;
    target.markedTrap = -1;
    const bool rightFirst = m_release[s - 1] == 1;
    target.firstTrap = rightFirst ? 2 : 1;
    target.secondTrap = rightFirst ? 1 : 2;
  }
  CTargetRound round;
  for (int s = 1; s <= 5; ++s) {
    for (int i = 0; i < 5; ++i) round.PushBackInt(s);
  }
  FillRound(0, std::move(round));
  m_roundCount = 1;
  // The file's other rounds name targets these pairs replaced: emptied where they are, so that
  // GetSquadOrder fills them again with these targets.
  for (int i = 1; i < layout::kMaxRounds; ++i) {
    if (m_rounds[i]) FillRound(i, CTargetRound());
  }
}

bool CWorldDefinition::BuildOlympicTrapTargets(int table, bool noMark, int* out, int capacity) {
  return BuildTrenchTargets(table, noMark, out, capacity, true);
}

bool CWorldDefinition::BuildUniversalTrenchTargets(int table, bool noMark, int* out, int capacity) {
  return BuildTrenchTargets(table, noMark, out, capacity, false);
}

bool CWorldDefinition::BuildTrenchTargets(int table, bool noMark, int* out, int capacity, bool olympic) {
  if (table < 1 || table > layout::kAngleRows) return false;
  // The trap value of each target: Olympic values shuffled within each stand's group, or the
  // universal order as the layout gives it.
  int values[layout::kOrderSize];
  if (olympic) {
    for (int i = 0; i < layout::kOrderSize; ++i) values[i] = kOlympicValues[i];
    for (int group = 0; group < layout::kOrderSize; group += 5) {
      for (int p = 0; p < 5; ++p) std::swap(values[group + p], values[group + DrawBelow(*m_random, 5)]);
    }
  }
  int traps[layout::kOrderSize];
  for (int c = 0; c < layout::kOrderSize; ++c) {
    const int e = c % 5;
    const int f = c / 5;
    const long long v = olympic ? values[e * 5 + f] : m_order[c];
    const long long m = v + (olympic ? 15LL : 5LL) * (table - 1);
    // A value from the layout file may name a trap the layout does not have.
    if (m < 1 || m > m_trapCount) return false;
    traps[c] = static_cast<int>(m);
  }

  m_trenchTable = table;
  m_noMarkedTrap = noMark ? 1 : 0;
  m_targetCount = layout::kOrderSize;
  for (int c = 0; c < layout::kOrderSize; ++c) {
    const int e = c % 5;
    const int f = c / 5;
    const int v = olympic ? values[e * 5 + f] : m_order[c];
    const int m = traps[c];
    LayoutTarget& target = m_targets[c];
    target = GeneratedTarget(GetStand(e + 1), e + 1, static_cast<wchar_t>(L'1' + e), static_cast<wchar_t>(L'A' + e));
    NameGeneratedTarget(target, kMessageTrenchTarget, {IntText(table), IntText(c + 1), IntText(e + 1), IntText(f + 1)});
    target.firstTrap = m;
    target.markedTrap = noMark ? -1 : m;
    target.kind = layout::kSingle;
    // The row of the table, indexed by the trap value from 0: value 15 reaches the first cell
    // of the next row, and a cell outside the table sets no angle.
    const long long cell = static_cast<long long>(table - 1) * layout::kAngleColumns + v;
    if (cell >= 0 && cell < layout::kAngleRows * layout::kAngleColumns)
      m_traps[m - 1].setAngle = m_angles[cell / layout::kAngleColumns][cell % layout::kAngleColumns];
    if (out != nullptr && c < capacity) out[c] = m;
  }
  return true;
}

bool CWorldDefinition::BuildRandomTrapTargets(int* out, int capacity) {
  if (m_trapCount < 3) return false;
  int order[kSchemeOrderSize];
  for (int i = 0; i < kSchemeOrderSize; ++i) order[i] = i % 3;
  for (int group = 0; group < kSchemeOrderSize && group < m_targetCount; group += 3) {
    for (int p = 0; p < 3; ++p) std::swap(order[group + p], order[group + DrawBelow(*m_random, 3)]);
  }
  for (int c = 0; c < m_targetCount; ++c) {
    const int b = c % 5;
    const int pass = c / 5;
    // Beyond three passes the passes cycle through the stand's schemes.
    const DoubleScheme& scheme = kSchemes[order[b * 3 + pass % 3]];
    LayoutTarget& target = m_targets[c];
    target = GeneratedTarget(GetStand(b + 1), b + 1, static_cast<wchar_t>(L'1' + b), L'T');
    NameGeneratedTarget(target, kMessageRandomDoubleTarget, {IntText(b + 1), IntText(pass + 1), scheme.letter});
    target.firstTrap = scheme.first;
    target.secondTrap = scheme.second;
    target.markedTrap = -1;
    target.kind = layout::kSimultaneousPair;
    if (out != nullptr && c < capacity) out[c] = scheme.first + scheme.second * 65536;
  }
  return true;
}

bool CWorldDefinition::GetTrapStandPosition(int yards, int stand, LayoutStand* out) const {
  if (out == nullptr) return false;
  *out = LayoutStand{};
  if (m_disciplineFlags & layout::kAtaDisciplines) {
    CopyLayoutName(out->name, RootMessage(kMessageStandName, {IntText(stand)}));
    if (stand < 1 || stand > 5) return false;
    PlaceGeneratedStand(yards, stand, *out);
    return true;
  }
  const LayoutStand* own = GetStand(stand);
  if (own == nullptr) return false;
  *out = *own;
  return true;
}
