/*
 * Keeps the list behind the score card and turns it into item heights, a score string and an
 * upload. The Show methods empty the list and fill it from the frame's layout or a training;
 * AppendMark and AddRingScores then grow the marks, and MeasureItem derives each height from them.
 * Blank items are null pointers in the same list, so GetEntry is the guarded way in for the other
 * methods. The training methods find entries by position alone and so depend on the block order
 * that ShowExercisePlan lays down. UploadScoreCard stands apart and works on the session's shot
 * log, not on these entries.
 */
#include "sessions/score_card.h"

#include <algorithm>

#include "data/target_round.h"
#include "foundation/number_text.h"
#include "sessions/session_frame.h"
#include "sessions/shooting_session.h"

namespace {

// Rounds up, with one row as the minimum: at 5 per row, 0 and 5 marks take 1 row and 6 take 2.
int Rows(int marks, int perRow) { return marks <= perRow ? 1 : (marks + perRow - 1) / perRow; }

}  // namespace

// Out-of-range indexes give null just as blank items do, so the -1 of FindEntry can be passed
// straight in.
ScoreCardEntry* CScoreCard::GetEntry(int i) const {
  return i >= 0 && i < GetCount() ? m_items[static_cast<size_t>(i)].get() : nullptr;
}

CString CScoreCard::TargetName(const LayoutTarget* record) const {
  TargetRecordValues values;
  return m_frame->ReadTargetRecord(record, values) ? values.name : CString();
}

void CScoreCard::Reset(int mode) {
  SetLegend(mode != 1);
  if (mode == 1) {
    Clear();
  }
}

void CScoreCard::ShowTarget(int n) {
  Clear();
  if (const LayoutTarget* record = m_frame->LayoutTargetRecord(n)) {
    AddEntry(std::make_unique<ScoreCardEntry>(record, TargetName(record)));
  }
  AddBlank();
}

void CScoreCard::ShowLayout(const CTargetRound* filter) {
  Clear();
  const int count = m_frame->LayoutTargetCount();
  // Targets count from 1, and those filtered out or without a record leave no gap. An item's index
  // therefore need not be the target number less one; FindEntry looks it up by record.
  for (int n = 1; n <= count; ++n) {
    if (filter != nullptr && !filter->ContainsTarget(n)) {
      continue;
    }
    if (const LayoutTarget* record = m_frame->LayoutTargetRecord(n)) {
      AddEntry(std::make_unique<ScoreCardEntry>(record, TargetName(record)));
    }
  }
}

void CScoreCard::ShowExercisePlan(const ScoreCardTraining& training, const ScoreCardExercise& exercise) {
  Clear();
  if (exercise.GetType() == 0) {
    for (int i = 0; i < exercise.GetTargetCount(); ++i) {
      int target = 0;
      int repeats = 0;
      exercise.GetTarget(i, target, repeats);
      const LayoutTarget* record = m_frame->LayoutTargetRecord(target);
      auto entry = std::make_unique<ScoreCardEntry>(
          record, m_frame->RootMessage(kExerciseTargetMessage, {TargetName(record), IntText(repeats)}));
      AddEntry(std::move(entry));
    }
    return;
  }
  // Plan entries all carry the layout's first target as their key, so a search by key cannot tell
  // them apart; they are addressed by position.
  const LayoutTarget* first = m_frame->LayoutTargetRecord(1);
  for (int s = 0; s < training.GetShooterCount(); ++s) {
    for (int x = 0; x < training.GetPlanLength(s); ++x) {
      const ScoreCardExercise* step = training.GetExercise(s, x);
      const std::vector<CString> items = {step != nullptr ? step->GetName() : CString(), training.GetShooterName(s),
                                          training.GetPlanName(s), IntText(training.GetNumber(s, 0)),
                                          IntText(training.GetNumber(s, 1))};
      const int nameMessage = step != nullptr && step->GetType() == 1 ? kExerciseTypeOneMessage : kExerciseOtherMessage;
      auto entry = std::make_unique<ScoreCardEntry>(first, m_frame->RootMessage(nameMessage, items));
      entry->header = m_frame->RootMessage(kShooterHeaderMessage, items);
      entry->subHeader = m_frame->RootMessage(kShooterSubHeaderMessage, items);
      // Only the first entry of a shooter's block carries the headers, the total and the
      // highlight. UpdateTrainingHighlight looks for them there.
      if (x == 0) {
        entry->flags = kEntryPlain | kEntryHeader | kEntrySubHeader | kEntryNumber;
        entry->number = training.GetNumber(s, 2);
        entry->highlighted = s == training.GetCurrentShooter();
      }
      AddEntry(std::move(entry));
    }
  }
}

void CScoreCard::AddRingScores(const CString& text, bool newEntry, int flags, void* data) {
  if (newEntry) {
    auto entry = std::make_unique<ScoreCardEntry>();
    entry->flags = flags | kEntryRingScores;
    entry->data = data;
    entry->marks = text;
    AddEntry(std::move(entry));
    return;
  }
  // With an empty list, or a blank item at the end, the text is dropped.
  if (ScoreCardEntry* last = GetEntry(GetCount() - 1)) {
    last->marks = text;
  }
}

CScoreCard::MarkChange CScoreCard::AppendMark(int index, wchar_t mark) {
  ScoreCardEntry* entry = GetEntry(index);
  if (entry == nullptr) {
    return MarkChange::kIgnored;
  }
  entry->marks += mark;
  // A remainder of 1 means the mark opened a row: at 5 per row the 6th and 11th make the item
  // taller, while the 7th only needs a repaint. Ring entries wrap at another width and are
  // remeasured at every mark.
  if (entry->marks.GetLength() % m_marksPerRow == 1 || (entry->flags & kEntryRingScores) != 0) {
    return MarkChange::kRemeasure;
  }
  return MarkChange::kRepaintItem;
}

// Compares record pointers, not names, so two targets of the same name stay distinct.
int CScoreCard::FindEntry(const LayoutTarget* key) const {
  for (int i = 0; i < GetCount(); ++i) {
    const ScoreCardEntry* entry = GetEntry(i);
    if (entry != nullptr && entry->key == key) {
      return i;
    }
  }
  return -1;
}

int CScoreCard::MeasureItem(int i) const {
  const ScoreCardEntry* entry = GetEntry(i);
  if (entry == nullptr) {
    return kBlankHeight;
  }
  int height = 0;
  // The legend is drawn within the first item, which must make room for it. A first entry with
  // both headers and 6 marks measures 82 + 20 + 32 + 2 * 20 = 174.
  if (i == 0 && m_legend) {
    height += kLegendHeight;
  }
  if (entry->flags & kEntrySubHeader) {
    height += kSubHeaderHeight;
  }
  if (entry->flags & kEntryHeader) {
    height += kHeaderHeight;
  }
  // As many rows as the marks fill (one at least): a full row does not open the next.
  const int marks = entry->marks.GetLength();
  if (entry->flags & kEntryRingScores) {
    // Twelve rings need two rows, 2 * 26 = 52, and 60 with the top margin.
    height += Rows(marks, kRingsPerRow) * kRingRowHeight;
    if ((entry->flags & kEntryNoTopMargin) == 0) {
      height += kRingTopMargin;
    }
  } else {
    height += Rows(marks, m_marksPerRow) * kMarkRowHeight;
  }
  return height;
}

// Walks the layout rather than the list, so the order in which entries were added does not matter.
// In mode 2 with groups of 2, targets due 2, 1 and 1 times and marked "/x", nothing and "/" give
// "/x_ /".
CString CScoreCard::BuildScoreString(int groupSize, int cardMode, const CTargetRound* round) const {
  CString out;
  bool separatorPending = false;
  int group = 0;
  const int count = m_frame->LayoutTargetCount();
  for (int n = 1; n <= count; ++n) {
    const ScoreCardEntry* entry = GetEntry(FindEntry(m_frame->LayoutTargetRecord(n)));
    CString marks = entry != nullptr ? entry->marks : CString();
    // The blank is held back until a further target is visited, so a group closed by the layout's
    // last target gets none after it.
    if (separatorPending) {
      out += L" ";
      group = 0;
      separatorPending = false;
    }
    bool counts;
    if (cardMode == 2) {
      const int occurrences = round != nullptr ? round->CountTarget(n) : 0;
      counts = occurrences > 0;
      // Padding only lengthens: marks beyond the number of occurrences are kept.
      while (marks.GetLength() < occurrences) {
        marks += L'_';
      }
    } else {
      counts = !marks.IsEmpty();
    }
    if (counts) {
      out += marks;
      ++group;
      if (groupSize == 0 || group == groupSize) {
        separatorPending = true;
      }
    }
  }
  return out;
}

// Sums the plan lengths before the shooter, as each plan step is one item: with plans of 3, 4 and
// 2 steps the third block starts at 7. It holds only while the list is as ShowExercisePlan filled
// it.
int CScoreCard::BlockStart(const ScoreCardTraining& training, int shooter) {
  int start = 0;
  for (int s = 0; s < shooter && s < training.GetShooterCount(); ++s) {
    start += training.GetPlanLength(s);
  }
  return start;
}

CScoreCard::HighlightChange CScoreCard::UpdateTrainingHighlight(const ScoreCardTraining& training) {
  HighlightChange change;
  const int current = BlockStart(training, training.GetCurrentShooter());
  int p = 0;
  for (int s = 0; s < training.GetShooterCount(); ++s) {
    if (ScoreCardEntry* head = GetEntry(p)) {
      bool changed = false;
      const bool highlighted = p == current;
      if (head->highlighted != highlighted) {
        head->highlighted = highlighted;
        changed = true;
        if (highlighted) {
          // Leaves two items visible above the block: a start of 7 scrolls to 5, a start of 1 to
          // 0. It is set only when the highlight arrives at a new block, so refreshed totals do
          // not scroll the list.
          change.topIndex = std::max(p - 2, 0);
        }
      }
      const int total = training.GetNumber(s, 2);
      if ((head->flags & kEntryNumber) != 0 && head->number != total) {
        head->number = total;
        changed = true;
      }
      if (changed) {
        change.changed.push_back(p);
      }
    }
    p += training.GetPlanLength(s);
  }
  return change;
}

CString CScoreCard::GetExerciseEntryText(const ScoreCardTraining& training, const ScoreCardExercise* exercise) const {
  const int shooter = training.GetCurrentShooter();
  for (int x = 0; x < training.GetPlanLength(shooter); ++x) {
    // Matches the exercise object itself; one that occurs twice in the plan gives the text of its
    // first entry.
    if (training.GetExercise(shooter, x) == exercise) {
      const ScoreCardEntry* entry = GetEntry(BlockStart(training, shooter) + x);
      return entry != nullptr ? entry->name : CString();
    }
  }
  return CString();
}

void UploadScoreCard(SessionFrame& frame, SubscriptionEditor& editor) {
  CShootingSession* session = frame.GetSession();
  CShotLog* log = session != nullptr ? session->GetShotLog() : nullptr;
  OnlineScorecard* card = frame.GetOnlineScorecard();
  const CString caption = frame.RootMessage(kBoxCaptionMessage, {});
  // Having no online card yet is fine, since one is created below; an existing one must be
  // complete.
  if (log == nullptr || (card != nullptr && !card->IsComplete())) {
    frame.ShowMessageBox(frame.RootMessage(kNothingToUploadMessage, {}), caption, msgbox::kOk | msgbox::kIconWarning);
    return;
  }
  if (frame.LayoutDisciplineCode().IsEmpty()) {
    frame.ShowMessageBox(frame.RootMessage(kNoDisciplineMessage, {}), caption, msgbox::kOk | msgbox::kIconWarning);
    return;
  }
  // The card goes out under the shooter whose round it holds, whoever is current since: his
  // address is the one checked, asked for and sent. A card without one (its shooter deleted)
  // has no round left to send.
  ShooterValues shooter;
  if (card != nullptr ? !ShooterValuesOf(card->Shooter(), shooter) : !frame.GetCurrentShooter(shooter)) {
    if (card != nullptr)
      frame.ShowMessageBox(frame.RootMessage(kNothingToUploadMessage, {}), caption, msgbox::kOk | msgbox::kIconWarning);
    return;
  }
  if (shooter.email.IsEmpty()) {
    // The editor works on copies, so declining leaves the shooter's values alone. Confirmed values
    // go to the frame and also into the local copy, which the next check and the card's creation
    // read.
    CString email = shooter.email;
    int onlineScores = shooter.onlineScores;
    if (editor.Edit(email, onlineScores)) {
      frame.SetShooterOnlineScores(shooter.user, email, onlineScores);
      shooter.email = email;
      shooter.onlineScores = onlineScores;
    }
  }
  // Reached with an empty address when the shooter declined or confirmed without entering one.
  if (shooter.email.IsEmpty()) {
    return;
  }
  // Created only after every check has passed, so a refused upload leaves no new card behind. If
  // the frame gives none, nothing is sent.
  if (card == nullptr) {
    card = frame.CreateOnlineScorecard(shooter.user);
  }
  if (card != nullptr) {
    card->Upload(*log);
  }
}
