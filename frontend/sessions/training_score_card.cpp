/*
 * Presents a multi-shooter training to the score card as names, numbers and exercises. Values are
 * read from the training at each call, and a shooter, user or plan that is absent gives an empty
 * text, 0 or null. Exercises are handed out as entries that EntryFor makes on first request and
 * keeps, so the card can recognise the current exercise by comparing pointers.
 */
#include "sessions/training_score_card.h"

#include "data/exercise.h"
#include "data/exercise_plan.h"
#include "data/multi_shooter_training.h"
#include "data/user_details.h"

int ExerciseScoreCardEntry::GetType() const { return m_exercise.ExerciseType; }

CString ExerciseScoreCardEntry::GetName() const { return m_exercise.Name; }

int ExerciseScoreCardEntry::GetTargetCount() const { return m_exercise.GetTargetCount(); }

void ExerciseScoreCardEntry::GetTarget(int i, int& target, int& repeats) const {
  // Set beforehand so the caller gets 0 if the exercise leaves the count unwritten.
  repeats = 0;
  target = m_exercise.GetTarget(i, &repeats);
}

int TrainingScoreCard::GetShooterCount() const { return m_training.GetShooterCount(); }

CString TrainingScoreCard::GetShooterName(int shooter) const {
  const TrainingShooter* s = m_training.GetShooter(shooter);
  return s && s->user ? s->user->name : CString();
}

CString TrainingScoreCard::GetPlanName(int shooter) const {
  const TrainingShooter* s = m_training.GetShooter(shooter);
  return s && s->plan ? s->plan->Name : CString();
}

// Selects by number: 0 is the stand, 1 the yardage, and any other value gives the total.
int TrainingScoreCard::GetNumber(int shooter, int which) const {
  const TrainingShooter* s = m_training.GetShooter(shooter);
  if (!s) return 0;
  switch (which) {
    case 0:
      return s->stand;
    case 1:
      return s->yardage;
    default:
      return s->total;
  }
}

int TrainingScoreCard::GetPlanLength(int shooter) const { return m_training.GetPlanLength(shooter); }

const ScoreCardExercise* TrainingScoreCard::GetExercise(int shooter, int index) const {
  const TrainingShooter* s = m_training.GetShooter(shooter);
  return s && s->plan ? EntryFor(s->plan->GetExercise(index)) : nullptr;
}

int TrainingScoreCard::GetCurrentShooter() const { return m_training.GetCurrentShooterIndex(); }

// Entries are keyed by the exercise's address, so two exercises with the same name stay apart.
const ScoreCardExercise* TrainingScoreCard::EntryFor(const CExercise* exercise) const {
  if (!exercise) return nullptr;
  // Indexing adds an empty slot for a new exercise, which the next line fills. The entry is
  // allocated on its own, so pointers given out earlier stay valid as more are added.
  std::unique_ptr<ExerciseScoreCardEntry>& entry = m_entries[exercise];
  if (!entry) entry = std::make_unique<ExerciseScoreCardEntry>(*exercise);
  return entry.get();
}
