/*
 * Checks the exercise form's logic apart from its window: the text numbers of the two modes, the
 * speed and angle texts, the contents of the target combo and the items of the change question.
 * The form functions are called directly with exercises and plans built in the test, and the
 * results are compared as plain values. Cases that need an exercise start an app first, because
 * exercises and plans are constructed with it and a random source.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/exercise_form_core.h"
#include "data/exercise.h"
#include "data/exercise_plan.h"
#include "data/random_source.h"
#include "memory_platform.h"

namespace {

namespace ef = exercise_form;

class ExerciseFormRandom : public RandomSource {
 public:
  int Next() override { return 0; }  // nothing to do: the form's exercises are never shot here
};

TEST(ExerciseFormCore, TrainingAndSquadTexts) {
  const ExerciseFormModeTexts training = ExerciseFormMode(false);
  EXPECT_EQ(training.title, 161u);
  EXPECT_EQ(training.close, 159u);
  EXPECT_TRUE(training.editShown);
  const ExerciseFormModeTexts squad = ExerciseFormMode(true);
  EXPECT_EQ(squad.title, 166u);
  EXPECT_EQ(squad.close, 169u);
  EXPECT_FALSE(squad.editShown);
}

TEST(ExerciseFormCore, SpeedAlwaysAngleOnlyForARandomAngleExercise) {
  vk::testing::StartedApp started;
  ExerciseFormRandom random;
  CExercise e(*started.app, random);
  e.TargetSpeed = 1.25;
  e.TrapAngle = 17.14;
  e.ExerciseType = exercise::kRandomAngle;
  EXPECT_EQ(ExerciseFormSpeedText(e), L"1.25");
  EXPECT_EQ(ExerciseFormAngleText(e), L"17.14");
  e.ExerciseType = exercise::kFixedAngle;
  EXPECT_EQ(ExerciseFormAngleText(e), L"");
  e.ExerciseType = exercise::kLayoutTargets;
  EXPECT_EQ(ExerciseFormAngleText(e), L"");
}

TEST(ExerciseFormCore, TargetComboListsThePlanOrTheNextLayoutTarget) {
  vk::testing::StartedApp started;
  ExerciseFormRandom random;
  ExercisePlan plan(*started.app, random, exercise::kTrapPlan);
  for (const wchar_t* name : {L"Left", L"Middle", L"Right"}) plan.AddExercise(plan.MakeExercise())->Name = name;
  const ExerciseComboFill fill = ExerciseTargetCombo(plan.GetExercise(1), &plan, nullptr);
  // Stops the case here on a wrong count, since the next lines index entry 2.
  ASSERT_EQ(fill.entries.size(), 3u);
  EXPECT_EQ(fill.entries[2].text, L"Right");
  EXPECT_EQ(fill.entries[2].exercise, plan.GetExercise(2));
  EXPECT_EQ(fill.selected, 1);
  EXPECT_EQ(fill.lastExerciseIndex, 1);
  // An entry's data leads back to its record: the third entry gives index 2. Data that matches no
  // record gives -1, as 0 and 7 do with this three-exercise plan.
  EXPECT_EQ(PlanExerciseIndex(&plan, fill.entries[2].data), 2);
  EXPECT_EQ(PlanExerciseIndex(&plan, 0), -1);
  EXPECT_EQ(PlanExerciseIndex(&plan, 7), -1);  // a layout target's number is not a record

  // An exercise from elsewhere: entry 0.
  CExercise outside(*started.app, random);
  EXPECT_EQ(ExerciseTargetCombo(&outside, &plan, nullptr).selected, 0);

  // A layout-target exercise shows its next target alone.
  CExercise layoutTargets(*started.app, random);
  layoutTargets.ExerciseType = exercise::kLayoutTargets;
  layoutTargets.AddTarget(4, 2);
  layoutTargets.ResetProgress();
  const ExerciseComboFill one = ExerciseTargetCombo(&layoutTargets, &plan, nullptr);
  ASSERT_EQ(one.entries.size(), 1u);
  // The data is the 4 given to AddTarget, not a record, so there is no exercise pointer and no
  // plan index to remember (-1).
  EXPECT_EQ(one.entries[0].data, 4);
  EXPECT_EQ(one.entries[0].exercise, nullptr);
  EXPECT_EQ(one.selected, 0);
  EXPECT_EQ(one.lastExerciseIndex, -1);
}

TEST(ExerciseFormCore, TheQuestionNamesShooterExerciseAndRound) {
  const auto items = ExerciseChangeItems(L"Ann", L"Left", 3);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], L"Ann");
  EXPECT_EQ(items[1], L"Left");
  EXPECT_EQ(items[2], L"3");
}

}  // namespace
