// A training's shooters, plans and exercises as the score card lists them. The card compares
// exercises by their entries, so each exercise has one entry for as long as the card lives.
#pragma once
#include <map>
#include <memory>

#include "sessions/score_card.h"

class CExercise;
class MultiShooterTraining;

class ExerciseScoreCardEntry : public ScoreCardExercise {
 public:
  explicit ExerciseScoreCardEntry(const CExercise& exercise) : m_exercise(exercise) {}
  int GetType() const override;
  CString GetName() const override;
  int GetTargetCount() const override;
  void GetTarget(int i, int& target, int& repeats) const override;

 private:
  const CExercise& m_exercise;
};

// Numbers: 0 the shooter's stand, 1 his yardage, 2 his total.
class TrainingScoreCard : public ScoreCardTraining {
 public:
  explicit TrainingScoreCard(const MultiShooterTraining& training) : m_training(training) {}
  int GetShooterCount() const override;
  CString GetShooterName(int shooter) const override;
  CString GetPlanName(int shooter) const override;
  int GetNumber(int shooter, int which) const override;
  int GetPlanLength(int shooter) const override;
  const ScoreCardExercise* GetExercise(int shooter, int index) const override;
  int GetCurrentShooter() const override;
  // The entry of an exercise (of a plan of the training or not); null for null.
  const ScoreCardExercise* EntryFor(const CExercise* exercise) const;

 private:
  const MultiShooterTraining& m_training;
  mutable std::map<const CExercise*, std::unique_ptr<ExerciseScoreCardEntry>> m_entries;
};
