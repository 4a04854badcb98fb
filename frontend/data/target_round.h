// Target rounds: a round is a named, ordered list of a layout's target numbers ("#Round" lines
// of a layout file, or the targets 1 to count). CTargetRound is the form the layout and the
// sessions use, CTargetRoundList the course designer's editable form. LookupLayoutOption reads
// the words that name layout options.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/cstring.h"

class GameRule;
class RandomSource;
namespace designer {
class LayoutTarget;
}

// The bit of an option word (table 0: the first option word of a layout and a round's type;
// table 1: the second option word), compared without regard to case; 0 for an unknown word.
int LookupLayoutOption(const wchar_t* word, int table);

// What a round's target states are built from: the layout's game rules.
class TargetRuleLookup {
 public:
  virtual ~TargetRuleLookup() = default;
  // Trap A of target n (from 1); 0 when there is no such target.
  virtual int GetTargetTrapA(int target) const = 0;
  // The scoring rule (game target) of a target and trap, or null.
  virtual GameRule* FindScoringRule(int target, int trap) const = 0;
};

// One row of a round's target-state table.
struct TargetStateRow {
  std::int32_t target = 0;
  std::int32_t state = 0;  // 0 standing, 1 hit, 2 pending or missed, 3 disabled
  GameRule* gameTarget = nullptr;
};

class CTargetRound {
 public:
  // An empty round: no name, no targets, type 0.
  CTargetRound() = default;
  // The fields of a "#Round" line, field 0 being the keyword: an optional name and type word
  // (when there are three fields or more and field 1 does not begin with a digit), then the
  // target numbers. Fields that are not a target number (1 or more) are left out.
  explicit CTargetRound(const std::vector<CString>& fields);

  void PushBackInt(int target) { m_targets.push_back(target); }
  // No targets; the name and type stay, the state table is built again when asked.
  void RemoveAllTargets() {
    m_targets.clear();
    m_states.clear();
    m_statesBuilt = false;
  }
  int GetTargetCount() const { return static_cast<int>(m_targets.size()); }
  // The target at a position (from 0); 0 outside the round.
  int GetTarget(int position) const;
  bool ContainsTarget(int target) const;
  int CountTarget(int target) const;
  // Removes the entries outside 1..count (a layout's targets); the number removed.
  int RemoveTargetsAbove(int count);
  const std::vector<std::int32_t>& Targets() const { return m_targets; }
  const CString& GetName() const { return m_name; }
  void SetName(const CString& name) { m_name = name; }
  std::int32_t GetTypeFlags() const { return m_typeFlags; }

  // Every position is exchanged with a position drawn from the whole round: the targets keep
  // their multiset.
  void Shuffle(RandomSource& random);

  // The state table of the round's targets, built on the first call (every state 0) and then
  // returned as it stands: its users write the states.
  std::vector<TargetStateRow>& GetTargetStates(const TargetRuleLookup& layout);

 private:
  std::vector<std::int32_t> m_targets;
  CString m_name;
  std::int32_t m_typeFlags = 0;
  std::vector<TargetStateRow> m_states;
  bool m_statesBuilt = false;
};

// What the designer's round list asks of the designer's world; its entries are the designer's
// targets.
class TargetRoundWorld {
 public:
  virtual ~TargetRoundWorld() = default;
  // Position (from 1) of the target object in the world's list; 0 when it is not there.
  virtual int GetTargetNumber(const designer::LayoutTarget* target) const = 0;
  // The target object of a number from 1 to the target count; null otherwise.
  virtual designer::LayoutTarget* GetTarget(int number) const = 0;
  // Saves the current layout text as an undo step.
  virtual void PushUndoState() = 0;
};

struct TargetRoundEntry {
  designer::LayoutTarget* target = nullptr;
  std::int32_t repeat = 1;  // at least 1
};

class CTargetRoundList {
 public:
  CTargetRoundList() = default;

  // Empty list, shuffle flag 0, current entry 0.
  void Init();
  void SetWorld(TargetRoundWorld* world) { m_world = world; }
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  // Entry i (from 0); null outside the list.
  TargetRoundEntry* GetEntry(int i);
  const TargetRoundEntry* GetEntry(int i) const;
  int IsShuffled() const { return m_shuffled; }
  void SetShuffled(int flag) { m_shuffled = flag; }
  int GetCurrent() const { return m_current; }
  void SetCurrent(int index) { m_current = index; }

  // Appends an entry (a repeat below 1 counts 1); no undo step.
  void AddEntry(designer::LayoutTarget* target, int repeat);
  // Removes entry index; an undo step unless noUndo. False for an index outside the list.
  bool RemoveAt(int index, bool noUndo);
  // Removes every entry of the target, then an undo step.
  void RemoveObject(const designer::LayoutTarget* target);
  // Exchanges two entries, then an undo step. False (nothing done) for an index outside.
  bool Swap(int i, int j);
  // Sets an entry's repeat count (at least 1), then an undo step.
  bool SetRepeat(int index, int repeat);
  // Every entry of old refers to replacement afterwards (old is about to be deleted); no undo
  // step.
  void ReplaceObject(const designer::LayoutTarget* old, designer::LayoutTarget* replacement);
  bool Contains(const designer::LayoutTarget* target) const;
  void DeleteAll() { m_entries.clear(); }
  void Free() { std::vector<TargetRoundEntry>().swap(m_entries); }

  // Reads the rest of a "#Round" line: numbers separated by commas; a run of equal numbers is
  // one entry with the run's length as repeat count. Numbers that name no target of the world
  // are left out.
  void ParseLine(const wchar_t* text);
  // "#Round " and each entry's target number once per repeat, separated by commas, "\r\n".
  CString WriteLine() const;

 private:
  void PushUndo();

  std::vector<TargetRoundEntry> m_entries;
  TargetRoundWorld* m_world = nullptr;
  int m_current = 0;
  int m_shuffled = 0;
};
