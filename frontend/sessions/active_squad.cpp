/*
 * Decides which squad member shoots next and at which target, and keeps the members' scores and
 * the targets they still owe credits for. LoadMembers takes the squad's users and Start sets up
 * order, counters and statistics for a layout. For a target shot, AddTargetResult has to come
 * before Advance, because it books the result to the current position and Advance moves that
 * position. Positions map through m_order to member indexes, and m_stats and m_targetNames use
 * those same indexes. ChargeCredits writes the owed targets to the users' access files and keeps
 * what could not be written.
 */
#include "sessions/active_squad.h"

#include <algorithm>

#include "data/target_round.h"
#include "data/user_access_file.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "sessions/sound_cue_list.h"

namespace {

// Six shooters on an Olympic trap layout shoot five stations; a round is then 30 passes.
constexpr int kOlympicStations = 5;
constexpr int kOlympicSquadTargets = 30;
constexpr int kScorePauseMs = 500;

// i is 0 for the mode, 1 for the count and 2 for the rounds. The default table holds just these
// three and is not range checked.
int SquaddingValue(const CWorldDefinition* layout, int i) {
  // The layout's defaults when there is none: mode 2, count 1, rounds 1.
  static constexpr int kDefaults[3] = {2, 1, 1};
  return layout != nullptr ? layout->GetSquaddingValue(i) : kDefaults[i];
}

}  // namespace

// Replaces the members but leaves m_order, m_stats and m_targetNames alone; Start rebuilds those.
// A null squad gives an empty name and no members.
int CActiveSquad::LoadMembers(CSquad* squad, const CUserDetailsArray& users) {
  m_members.clear();
  m_squad = squad;
  m_name = squad != nullptr ? squad->name : CString();
  if (squad != nullptr) {
    const UserPointers* details = squad->GetMemberDetails(users, true);
    // The order has ten places: members beyond them do not shoot with the squad.
    const size_t count = std::min(details->size(), static_cast<size_t>(kMaxMembers));
    m_members.assign(details->begin(), details->begin() + static_cast<std::ptrdiff_t>(count));
  }
  m_memberSets[0] = 0;
  m_memberSets[1] = 0;
  return GetMemberCount();
}

int CActiveSquad::Reload(const CUserDetailsArray& users) {
  const int count = LoadMembers(m_squad, users);
  ClearLoginList();
  return count;
}

void CActiveSquad::Start(CWorldDefinition* layout) {
  m_layout = layout;
  m_stats.clear();
  m_targetNames.RemoveAll();
  for (int i = 0; i < kMaxMembers; ++i) m_order[i] = i;
  if (!m_members.empty()) {
    m_stats.assign(m_members.size(), SquadMemberStats{});
    for (CUserDetails* member : m_members) {
      if (layout != nullptr) member->BuildTargetSequence(*layout);
      member->FreeTargetResults();
    }
    BuildTargetNames();
  }
  m_position = 0;
  m_turnRepeats = 0;
  m_targetsCovered = 0;
  m_roundsDone = 0;
  m_turnCount = 0;
  m_lastTurnCount = 0;
  const int mode = SquaddingMode();
  // In modes 0 and 2 the whole squad shoots in a pass. Otherwise the stands limit it, to five at
  // most on trench layouts: of six members, positions 0 to 4 shoot and position 5 waits.
  if (mode == 0 || mode == 2 || layout == nullptr) {
    m_activePositions = GetMemberCount();
  } else {
    m_activePositions = layout->GetStandCount();
    if ((layout->DisciplineFlags() & layout::kTrenchDisciplines) != 0 && m_activePositions > kOlympicStations) {
      m_activePositions = kOlympicStations;
    }
  }
  m_passCount = 0;
}

// Returns the turn to the first position and restores the members' own order. The totals in
// m_stats are kept.
void CActiveSquad::ResetRound() {
  m_position = 0;
  m_turnRepeats = 0;
  m_targetsCovered = 0;
  m_roundsDone = 0;
  m_turnCount = 0;
  m_lastTurnCount = 0;
  for (int i = 0; i < kMaxMembers; ++i) m_order[i] = i;
  for (CUserDetails* member : m_members) {
    CShotGroup* group = member->GetShotGroup();
    group->ClearRounds();
    group->Reset();
  }
}

// Swaps the members without resizing m_stats, which is why AddTargetResult and GetStats check
// their index against m_stats and not against the member count.
void CActiveSquad::SetMembers(const UserPointers& members) {
  const std::size_t count = std::min(members.size(), static_cast<std::size_t>(kMaxMembers));
  m_members.assign(members.begin(), members.begin() + static_cast<std::ptrdiff_t>(count));
}

int CActiveSquad::SquaddingMode() const { return SquaddingValue(m_layout, 0); }

// With m_order {2, 0, 1}, position 0 gives member 2. A position outside the order gives null.
CUserDetails* CActiveSquad::MemberAtPosition(int position) const {
  if (position < 0 || position >= kMaxMembers) return nullptr;
  return GetMember(m_order[position]);
}

// The layout holds one set of traps, so the sequence of whoever shoots next has to be copied into
// it at a change of shooter.
void CActiveSquad::TakeTrapsOf(int memberIndex) {
  CUserDetails* member = GetMember(memberIndex);
  if (member != nullptr && m_layout != nullptr) m_layout->SetTargetTraps(member->targetSequence, users::kSequenceSize);
}

// Called after a target is shot. Mode 0 keeps a shooter for all targets of his stand, mode 2 for
// as often as the round holds his target, and mode 1 changes shooter after one turn and repeats
// the whole pass. round matters in mode 2 alone; when it is null the turn passes on at once.
int CActiveSquad::Advance(const CTargetRound* round) {
  const int n = GetMemberCount();
  CUserDetails* shooter = GetCurrentShooter();
  // Nobody shoots an empty squad or one without a layout: it is done.
  if (shooter == nullptr || m_layout == nullptr) return kSquadAllRoundsDone;
  const int mode = SquaddingMode();
  const int count = SquaddingValue(m_layout, 1);
  const int rounds = SquaddingValue(m_layout, 2);
  const int targets = m_layout->GetTargetCount();
  const int flags = m_layout->DisciplineFlags();
  const bool olympicGroup = (flags & layout::kTrenchDisciplines) != 0;

  // 1. The same target again, up to the mode's limit.
  if (mode == 0 || mode == 2) {
    // With a limit of 2, the first call raises m_turnRepeats to 1 and keeps the shooter; the
    // second reaches 2 and moves on. A limit of 0 or 1 moves on at once.
    const int limit = mode == 0 ? count : (round != nullptr ? round->CountTarget(shooter->NextTarget) : 0);
    if (++m_turnRepeats < limit) {
      ++m_turnCount;
      return kSquadSameShooter;
    }
    m_turnRepeats = 0;
    if (mode == 2) {
      ++m_turnCount;
    } else {
      // 2. Mode 0: the next target of the same stand.
      const int t = shooter->NextTarget;
      const LayoutTarget* here = m_layout->GetTarget(t);
      const LayoutTarget* next = t >= 1 && t < targets ? m_layout->GetTarget(t + 1) : nullptr;
      if (here != nullptr && next != nullptr && next->stand == here->stand) {
        shooter->NextTarget = t + 1;
        ++m_turnCount;
        return kSquadSameShooter;
      }
    }
  }

  // 3. The next shooter; those who sit out are skipped.
  ++m_position;
  while (m_position < n && m_position < kMaxMembers) {
    const CUserDetails* next = MemberAtPosition(m_position);
    if (next != nullptr && next->NextTarget > 0) break;
    ++m_position;
  }
  // Saved before the counter is cleared, because step 7 needs the length of the turn just
  // finished.
  m_lastTurnCount = m_turnCount;
  m_turnCount = 0;
  if (m_position < n && m_position < m_activePositions) {
    TakeTrapsOf(m_order[m_position]);
    return kSquadNextShooter;
  }

  // 4. The pass is complete.
  m_position = 0;
  TakeTrapsOf(m_order[0]);
  ++m_passCount;
  // Step 1 does not run in mode 1, so here m_turnRepeats counts whole passes: the targets move on
  // after count passes.
  if (mode == 1 && ++m_turnRepeats < count) return kSquadNextShooter;

  // 5. Every shooter moves on.
  const int q = n > 5 ? m_passCount / 6 : m_passCount / 5;
  // The first target of the current block of five, less one. With six members, passes 1 to 5 give
  // base 0 and pass 6 gives base 5.
  const int base = kOlympicStations * q;
  for (CUserDetails* member : m_members) {
    int t = member->NextTarget;
    if (olympicGroup && n > kOlympicStations) {
      // With six members and base 0, target 3 becomes 4, 5 becomes -1 (he sits out the next pass)
      // and -1 becomes 1. After pass 6 base is 5: 3 becomes 3 + 5 + 1 = 9, 5 would be 11 and
      // becomes -1, and -1 becomes 6.
      if (t < 0) {
        t = base + 1;
      } else {
        if (t <= base) t += kOlympicStations;
        ++t;
        if (t > base + kOlympicStations) t = -1;
      }
    } else {
      ++t;
    }
    if (t > targets) t = 1;
    member->NextTarget = t;
  }

  // 6. Mode 1 outside the American group: the order follows the targets.
  if (mode == 1 && (flags & layout::kAtaDisciplines) == 0) {
    const bool keepOrder = (flags & (layout::kOlympic | layout::kOlympic2013)) != 0 && n <= kOlympicStations;
    // Next targets 3, 1, 2 give the order {1, 2, 0}. One of six who sits out with -1 matches no
    // target and gets no place; the old entry left at the end lies beyond the five active
    // positions.
    if (!keepOrder) {
      int position = 0;
      for (int t = 1; t <= targets && position < kMaxMembers; ++t) {
        for (int i = 0; i < n && position < kMaxMembers; ++i) {
          if (m_members[static_cast<size_t>(i)]->NextTarget == t) m_order[position++] = i;
        }
      }
    }
    // Step 4 set the traps for the old first position; the new order may put another member there.
    TakeTrapsOf(m_order[0]);
  }

  // 7. Names, and progress through the layout.
  BuildTargetNames();
  m_turnRepeats = 0;
  // In mode 0 with count 1 and two targets on the stand, the turn count ends at 1, so 1 + 1 = 2
  // targets are covered. The other modes cover one per pass.
  m_targetsCovered += mode == 0 ? m_lastTurnCount + 1 : 1;

  // 8. Six on five Olympic stations cover 30 targets, whatever the layout holds.
  if ((mode != 0 || (flags & layout::kDoubles) != 0) && olympicGroup && n > kOlympicStations &&
      m_targetsCovered < kOlympicSquadTargets) {
    return kSquadMovedOn;
  }
  if (m_targetsCovered < targets) return kSquadMovedOn;

  // 9. The round is complete.
  ++m_roundsDone;
  m_targetsCovered = 0;
  return m_roundsDone >= rounds ? kSquadAllRoundsDone : kSquadMovedOn;
}

CUserDetails* CActiveSquad::GetCurrentShooter() const { return MemberAtPosition(m_position); }

CUserDetails* CActiveSquad::GetMember(int i) const {
  return i >= 0 && i < GetMemberCount() ? m_members[static_cast<size_t>(i)] : nullptr;
}

int CActiveSquad::GetOrder(int position) const {
  return position >= 0 && position < kMaxMembers ? m_order[position] : -1;
}

void CActiveSquad::AddTargetResult(int shots, int kills) {
  const int member = GetOrder(m_position);
  if (member < 0 || member >= static_cast<int>(m_stats.size())) return;
  SquadMemberStats& s = m_stats[static_cast<size_t>(member)];
  s.targets += 1;
  s.shots += shots;
  s.kills += kills;
  s.passKills += kills;
  const CUserDetails* shooter = GetMember(member);
  if (shooter == nullptr) return;
  // One entry per user ID, so repeated targets add up. The entry holds ID and name, not the member
  // pointer, and Start does not clear it, so debts outlast a change of members.
  for (OwedCharge& owed : m_owed) {
    if (owed.shooter.userId == shooter->UserID) {
      owed.targets += 1;
      return;
    }
  }
  OwedCharge owed;
  owed.shooter = AccessShooter{shooter->UserID, shooter->name};
  owed.targets = 1;
  m_owed.push_back(owed);
}

void CActiveSquad::LogTargetForCurrentShooter(const ShotInfo* first, const ShotInfo* second) {
  if (CUserDetails* shooter = GetCurrentShooter()) shooter->AddTargetToLog(first, second, 0);
}

void CActiveSquad::ClearPassKills() {
  for (SquadMemberStats& s : m_stats) s.passKills = 0;
}

const SquadMemberStats* CActiveSquad::GetStats(int member) const {
  return member >= 0 && member < static_cast<int>(m_stats.size()) ? &m_stats[static_cast<size_t>(member)] : nullptr;
}

// Speaks the numbers in member order, not shooting order, with a pause after each; total picks all
// kills instead of those since ClearPassKills.
void CActiveSquad::AddScoresToCue(CSoundCueList& cue, const wchar_t* before, const wchar_t* after, bool total) const {
  if (before != nullptr) cue.AddSound(before);
  for (const SquadMemberStats& s : m_stats) {
    cue.AddNumber(total ? s.kills : s.passKills, nullptr, nullptr, 0);
    cue.AddPause(kScorePauseMs);
  }
  if (after != nullptr) cue.AddSound(after);
}

void CActiveSquad::FreeShotLogs() {
  for (CUserDetails* member : m_members) member->FreeShotLog();
}

// 0 when the member's bit is missing from the first set, 1 when it is in both, 2 when it is in the
// first alone. Member 3 has bit 8. Indexes from 32 up are refused because such a shift is
// undefined.
int CActiveSquad::GetMemberState(int member) const {
  if (member < 0 || member >= 32) return 0;
  const std::uint32_t bit = 1U << member;
  if ((m_memberSets[0] & bit) == 0) return 0;
  return (m_memberSets[1] & bit) != 0 ? 1 : 2;
}

CString CActiveSquad::GetTargetName(int member) const {
  return member >= 0 && member < m_targetNames.GetCount() ? m_targetNames[member] : CString();
}

void CActiveSquad::BuildTargetNames() {
  m_targetNames.RemoveAll();
  for (const CUserDetails* member : m_members) {
    const int t = member->NextTarget;
    const LayoutTarget* target =
        m_layout != nullptr && t >= 1 && t <= m_layout->GetTargetCount() ? m_layout->GetTarget(t) : nullptr;
    // A member without a valid target gets an empty name, so the list stays in step with
    // m_members.
    m_targetNames.Add(target != nullptr ? CString(target->name) : CString());
  }
}

SquadCharge CActiveSquad::ChargeCredits(const CAppData& app) {
  SquadCharge result;
  std::vector<OwedCharge> stillOwed;
  for (OwedCharge& owed : m_owed) {
    UserAccessFile access(app, &owed.shooter);
    if (access.LoadCurrentUserLevel()) {
      // Both counters in one write: a failure leaves the record as it was, never half charged.
      if (access.AddCredits(owed.targets, owed.targets) != 0) {
        ++result.charged;
        continue;
      }
    } else if (!access.IsUnreadable()) {
      continue;  // no access file, or no record of his: nothing to charge
    }
    // Reached when the access file was unreadable or the write failed. The entry is kept with its
    // reason and tried again by the next call, while charged entries are dropped and cannot be
    // charged twice.
    owed.why = access.LastWrite();
    result.unwritten.push_back(owed);
    stillOwed.push_back(owed);
  }
  m_owed = std::move(stillOwed);
  return result;
}
