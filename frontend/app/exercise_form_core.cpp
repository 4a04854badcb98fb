/*
 * Turns an exercise, a plan and a layout into the texts, combo entries and indexes that the
 * exercise form shows, and keeps no state between calls. An entry's data links two of the
 * functions: ExerciseTargetCombo stores an exercise's address in it, and PlanExerciseIndex looks
 * that address up in the plan again. The entries point into the plan without owning anything, so
 * they must not outlive its exercises.
 */
#include "app/exercise_form_core.h"

#include "data/exercise.h"
#include "data/exercise_plan.h"
#include "data/world_definition.h"

namespace ef = exercise_form;

ExerciseFormModeTexts ExerciseFormMode(bool squad) {
  if (squad) return {ef::kSquadTitle, ef::kCloseSquad, false};
  return {ef::kTrainingTitle, ef::kCloseTraining, true};
}

CString ExerciseFormSpeedText(const CExercise& exercise) {
  CString text;
  text.Format(L"%0.2f", exercise.TargetSpeed);
  return text;
}

CString ExerciseFormAngleText(const CExercise& exercise) {
  CString text;
  if (exercise.ExerciseType == exercise::kRandomAngle) text.Format(L"%0.2f", exercise.TrapAngle);
  return text;
}

ExerciseComboFill ExerciseTargetCombo(const CExercise* current, const ExercisePlan* plan,
                                      const CWorldDefinition* layout) {
  ExerciseComboFill fill;
  if (current != nullptr && current->ExerciseType == exercise::kLayoutTargets) {
    const int number = current->NextTargetNumber();
    const LayoutTarget* target = layout != nullptr && number >= 1 ? layout->GetTarget(number) : nullptr;
    ExerciseComboEntry entry;
    entry.text = target != nullptr ? CString(target->name) : CString();
    // Kept at 1 or above, as PlanExerciseIndex takes 0 for no entry: a next target of 0 gives an
    // empty text with data 1.
    entry.data = number >= 1 ? number : 1;
    fill.entries.push_back(entry);
    fill.selected = 0;
    return fill;
  }
  if (plan == nullptr) return fill;
  for (const auto& e : plan->exercises) {
    ExerciseComboEntry entry;
    entry.text = e->Name;
    entry.exercise = e.get();
    entry.data = reinterpret_cast<long long>(e.get());
    // Taken before the push, so the size is this entry's own index: 2 for the third exercise.
    if (e.get() == current) fill.selected = static_cast<int>(fill.entries.size());
    fill.entries.push_back(entry);
  }
  if (fill.selected < 0 && !fill.entries.empty()) fill.selected = 0;
  fill.lastExerciseIndex = fill.selected;
  return fill;
}

int PlanExerciseIndex(const ExercisePlan* plan, long long data) {
  if (plan == nullptr || data == 0) return -1;
  for (int i = 0; i < plan->GetExerciseCount(); ++i)
    if (reinterpret_cast<long long>(plan->GetExercise(i)) == data) return i;
  return -1;
}

std::vector<CString> ExerciseChangeItems(const CString& shooter, const CString& exercise, int round) {
  CString roundText;
  roundText.Format(L"%d", round);
  return {shooter, exercise, roundText};
}
