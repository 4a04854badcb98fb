// The score card of the side panel, without its window: one entry per listed target or
// exercise, each with a row of score marks that grows as the shooter shoots, the rule that
// measures an entry, the score string of a round and the card's upload. CScoreCardView
// (win/score_card_view.h) shows it in an owner-drawn list; ScoreCardPage prints it.
//
// Score marks: "/" every clay hit, "x" (or "0") lost, "1" a pair with only the first clay hit,
// "2" only the second. Ring-score entries hold ring values "0" to "9" and "." for a miss.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/cstring.h"

class CTargetRound;
class SessionFrame;
struct LayoutTarget;

enum ScoreCardEntryFlags : std::int32_t {
  kEntryPlain = 0x1,
  kEntryHeader = 0x2,
  kEntrySubHeader = 0x4,
  kEntryNumber = 0x8,
  kEntryRingScores = 0x10,
  kEntryNoTopMargin = 0x20,
};

struct ScoreCardEntry {
  ScoreCardEntry() = default;
  ScoreCardEntry(const LayoutTarget* key, const CString& name) : key(key), name(name) {}

  const LayoutTarget* key = nullptr;  // the layout target the entry stands for; null for ring scores
  CString name;
  CString marks;
  CString header;           // shown with kEntryHeader
  CString subHeader;        // shown with kEntrySubHeader
  std::int32_t number = 0;  // shown right of the header with kEntryNumber
  bool highlighted = false;
  std::int32_t flags = kEntryPlain;
  void* data = nullptr;  // what a ring-score entry reports
};

// An exercise of a training plan as the card lists it.
class ScoreCardExercise {
 public:
  virtual ~ScoreCardExercise() = default;
  virtual int GetType() const = 0;  // 0: a list of layout targets with repeats
  virtual CString GetName() const = 0;
  virtual int GetTargetCount() const = 0;
  // Pair i (from 0): the layout target number and its repeat count.
  virtual void GetTarget(int i, int& target, int& repeats) const = 0;
};

// The shooters of a training and their plans.
class ScoreCardTraining {
 public:
  virtual ~ScoreCardTraining() = default;
  virtual int GetShooterCount() const = 0;
  virtual CString GetShooterName(int shooter) const = 0;
  virtual CString GetPlanName(int shooter) const = 0;
  // The shooter entry's numbers: 0 and 1 as the card shows them, 2 the shooter's total.
  virtual int GetNumber(int shooter, int which) const = 0;
  virtual int GetPlanLength(int shooter) const = 0;
  virtual const ScoreCardExercise* GetExercise(int shooter, int index) const = 0;
  virtual int GetCurrentShooter() const = 0;
};

class CScoreCard {
 public:
  // Item heights in pixels.
  static constexpr int kBlankHeight = 2;
  static constexpr int kLegendHeight = 82;
  static constexpr int kHeaderHeight = 32;
  static constexpr int kSubHeaderHeight = 20;
  static constexpr int kMarkRowHeight = 20;
  static constexpr int kRingRowHeight = 26;
  static constexpr int kRingTopMargin = 8;
  static constexpr int kRingsPerRow = 10;

  // What an appended mark asks of the list window.
  enum class MarkChange { kIgnored, kRepaintItem, kRemeasure };

  // Texts and the layout come from the frame, which must outlive the card.
  explicit CScoreCard(SessionFrame* frame) : m_frame(frame) {}

  // ---- contents ---------------------------------------------------------------------------
  int GetCount() const { return static_cast<int>(m_items.size()); }
  // The entry of item i; null for a blank item or outside the list.
  ScoreCardEntry* GetEntry(int i) const;
  void Clear() { m_items.clear(); }
  void AddEntry(std::unique_ptr<ScoreCardEntry> entry) { m_items.push_back(std::move(entry)); }
  void AddBlank() { m_items.push_back(nullptr); }

  bool GetLegend() const { return m_legend; }
  void SetLegend(bool on) { m_legend = on; }
  int GetMarksPerRow() const { return m_marksPerRow; }

  // Mode 1 empties the list and switches the legend off; other modes switch it on.
  void Reset(int mode);
  // Target n of the layout, then a blank item.
  void ShowTarget(int n);
  // Every target of the layout, or those the filter holds.
  void ShowLayout(const CTargetRound* filter);
  // The exercise's targets (type 0), else every shooter's plan in blocks.
  void ShowExercisePlan(const ScoreCardTraining& training, const ScoreCardExercise& exercise);
  // newEntry: a ring-score entry with these marks; else the last entry's marks are replaced.
  void AddRingScores(const CString& text, bool newEntry, int flags, void* data);
  MarkChange AppendMark(int index, wchar_t mark);
  // First entry with the key; -1 when none.
  int FindEntry(const LayoutTarget* key) const;

  // Height of item i in pixels.
  int MeasureItem(int i) const;

  // The marks of the layout's listed targets in layout order, a blank after every groupSize
  // counted targets (after each with 0). In mode 2 only the round's targets count, padded with
  // "_" to one character per occurrence in the round.
  CString BuildScoreString(int groupSize, int cardMode, const CTargetRound* round) const;

  // Moves the highlight to the current shooter's block and refreshes the totals: the items
  // changed, and the list's new top index (-1: unchanged).
  struct HighlightChange {
    std::vector<int> changed;
    int topIndex = -1;
  };
  HighlightChange UpdateTrainingHighlight(const ScoreCardTraining& training);
  // The name of the entry that shows the exercise in the current shooter's block; empty when
  // the exercise is not in the plan or there is no such entry.
  CString GetExerciseEntryText(const ScoreCardTraining& training, const ScoreCardExercise* exercise) const;

 private:
  CString TargetName(const LayoutTarget* record) const;
  static int BlockStart(const ScoreCardTraining& training, int shooter);

  SessionFrame* m_frame;
  std::vector<std::unique_ptr<ScoreCardEntry>> m_items;
  bool m_legend = true;
  int m_marksPerRow = 5;
};

// Root messages of the card.
enum ScoreCardMessages {
  kScoreCardTitleMessage = 42,
  kExerciseTargetMessage = 172,   // !1 target, !2 repeats
  kExerciseTypeOneMessage = 173,  // !1 exercise, !2 shooter, !3 plan, !4 and !5 the numbers
  kExerciseOtherMessage = 174,
  kShooterHeaderMessage = 175,
  kShooterSubHeaderMessage = 176,
  kLegendTitleMessage = 750,  // then 751 to 754 for "/", "x", "1", "2"
  kNoDisciplineMessage = 798,
  kNothingToUploadMessage = 799,
};

// The card's upload: nothing without a session log or while the frame's online card is not
// complete (message 799), nor for a layout without a discipline code (798); a shooter without an
// e-mail address is asked for one (editSubscription: true when the user confirmed); then the
// frame's online card uploads the session's log.
class SubscriptionEditor {
 public:
  virtual ~SubscriptionEditor() = default;
  virtual bool Edit(CString& email, int& onlineScores) = 0;
};
void UploadScoreCard(SessionFrame& frame, SubscriptionEditor& editor);
