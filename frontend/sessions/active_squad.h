// CActiveSquad: a squad while it shoots a layout. It holds the shooters (users of the users
// list, never owned), the order in which they shoot, whose turn it is, each shooter's target
// and counters, and the rotation rule that decides after every target whether the same shooter
// goes on, the next one steps up or the whole squad moves on.
//
// The rule follows the layout's squadding settings ("#SQUADDING" mode, count, rounds) and its
// discipline: the Olympic trap group (six shooters share five stations), the American group
// (the order is never re-sorted) and doubles.
//
//   squad.LoadMembers(squadRecord, users);      // at most kMaxMembers
//   squad.Start(&layout); squad.ResetRound();
//   per target: GetCurrentShooter, AddTargetResult, LogTargetForCurrentShooter, Advance(round)
//   at the end: SettleSquadCredits(squad, app, owner)   (squad_credits.h)
//
// Every target scored is owed by its shooter until his record in the user-access file has taken
// it: ChargeCredits writes what is owed, and a record that could not be written keeps its
// targets owed for the next try, so nothing is lost and nothing is charged twice.
#pragma once
#include <cstdint>
#include <vector>

#include "data/user_access_file.h"
#include "foundation/file_system.h"
#include "foundation/text_list.h"
#include "platform/core/cstring.h"
#include "sessions/squad.h"

class CAppData;
class CSoundCueList;
class CTargetRound;
class CWorldDefinition;
struct ShotInfo;

// A member's counters while the squad shoots.
struct SquadMemberStats {
  std::int32_t targets = 0;  // targets scored
  std::int32_t shots = 0;
  std::int32_t kills = 0;
  std::int32_t passKills = 0;  // since the last ClearPassKills
};

// A shooter's targets not charged to his record yet.
struct OwedCharge {
  AccessShooter shooter;  // his UserID and name
  int targets = 0;
  SaveResult why;  // the last write that failed: the access file's step and the system's error
};

// What a charge of the squad's credits did.
struct SquadCharge {
  int charged = 0;  // shooters whose records took their targets
  std::vector<OwedCharge> unwritten;
  bool Settled() const { return unwritten.empty(); }
};

// Answers of Advance.
enum SquadAdvance : int {
  kSquadSameShooter = 0,
  kSquadNextShooter = 1,
  kSquadMovedOn = 2,
  kSquadAllRoundsDone = 3,
};

class CActiveSquad {
 public:
  // The size of the order: a squad shoots with at most this many members.
  static constexpr int kMaxMembers = 10;

  CActiveSquad() = default;
  virtual ~CActiveSquad() = default;
  CActiveSquad(const CActiveSquad&) = delete;
  CActiveSquad& operator=(const CActiveSquad&) = delete;

  // The squad's users (CSquad::GetMemberDetails, rebuilt) replace the members, the first
  // kMaxMembers of them; the rest stay in the squad and its file. Empties the member sets (what
  // earlier members owe stays owed). The member count.
  int LoadMembers(CSquad* squad, const CUserDetailsArray& users);
  // LoadMembers with the stored squad, and an empty login list.
  int Reload(const CUserDetailsArray& users);
  // Ready to shoot the layout (not owned): statistics, target sequences, results per target
  // freed, names, counters.
  void Start(CWorldDefinition* layout);
  // Position, turn and round counters 0, the order 0, 1, 2, ...; each member's shot group
  // cleared of its rounds and reset.
  void ResetRound();
  // The rotation after a scored target (SquadAdvance). round: the layout's order of the round.
  int Advance(const CTargetRound* round);

  CUserDetails* GetCurrentShooter() const;  // null for an empty squad
  int GetLastTurnCount() const { return m_lastTurnCount; }
  // The current shooter's statistics; he owes the target.
  void AddTargetResult(int shots, int kills);
  void LogTargetForCurrentShooter(const ShotInfo* first, const ShotInfo* second);
  void ClearPassKills();
  // Null before Start or outside the members.
  const SquadMemberStats* GetStats(int member) const;
  // before, then each member's kills (total) or pass kills as a number and a 500 ms pause, then
  // after; before and after may be null.
  void AddScoresToCue(CSoundCueList& cue, const wchar_t* before, const wchar_t* after, bool total) const;
  void FreeShotLogs();
  // 0 not in the first set, 1 in both, 2 only in the first.
  int GetMemberState(int member) const;
  // The login's members (present, in row order) replace the members, the first kMaxMembers.
  void SetMembers(const UserPointers& members);
  void ClearLoginList() { m_loginList.clear(); }
  void AddLoginMember(CUserDetails* user) { m_loginList.push_back(user); }
  const UserPointers& GetLoginList() const { return m_loginList; }

  // Targets scored that no record has taken yet.
  bool IsChargePending() const { return !m_owed.empty(); }
  // The targets each shooter owes, in the order they were first owed.
  const std::vector<OwedCharge>& GetOwed() const { return m_owed; }
  // Adds what each shooter owes to both counters of his record in the user-access file, in one
  // write per shooter. A shooter without a record is not charged (his targets are no longer
  // owed); a record that could not be written, or a file there that could not be read, keeps
  // his targets owed and says why.
  SquadCharge ChargeCredits(const CAppData& app);

  // ---- what the squad shooters window, the dialogs and the tests read ---------------------
  int GetMemberCount() const { return static_cast<int>(m_members.size()); }
  CUserDetails* GetMember(int i) const;  // from 0, in member order; null outside
  const UserPointers& GetMembers() const { return m_members; }
  const CString& GetName() const { return m_name; }
  CSquad* GetSquad() const { return m_squad; }
  CWorldDefinition* GetLayout() const { return m_layout; }
  // The name of the member's current target; empty when he has none.
  CString GetTargetName(int member) const;
  int GetOrder(int position) const;  // member index at an order position; -1 outside
  int GetPosition() const { return m_position; }
  int GetPassCount() const { return m_passCount; }
  int GetTargetsCovered() const { return m_targetsCovered; }
  int GetRoundsDone() const { return m_roundsDone; }
  int GetActivePositions() const { return m_activePositions; }

 private:
  void BuildTargetNames();
  void TakeTrapsOf(int memberIndex);
  int SquaddingMode() const;
  CUserDetails* MemberAtPosition(int position) const;

  UserPointers m_members;
  CString m_name;
  CSquad* m_squad = nullptr;
  CWorldDefinition* m_layout = nullptr;
  CTextList m_targetNames;
  std::vector<SquadMemberStats> m_stats;
  std::vector<OwedCharge> m_owed;  // targets > 0 each
  int m_passCount = 0;
  int m_position = 0;
  int m_turnRepeats = 0;
  int m_targetsCovered = 0;
  int m_roundsDone = 0;
  int m_activePositions = 0;
  int m_turnCount = 0;
  int m_lastTurnCount = 0;
  std::uint32_t m_memberSets[2] = {};
  int m_order[kMaxMembers] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  UserPointers m_loginList;
};
