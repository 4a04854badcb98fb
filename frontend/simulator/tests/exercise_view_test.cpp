// An ATA training's exercise drawn in a real view: its stand markers carry the ids of the engine
// object list and reach the engine; the view's answers reach the exercise.
#include <gtest/gtest.h>

#include "data/exercise_plan.h"
#include "data/multi_shooter_training.h"
#include "graph_view_fixture.h"
#include "simulator/engine_object_list.h"
#include "simulator/exercise_view.h"

namespace vk::testing {
namespace {

class FixedRandom : public RandomSource {
 public:
  int Next() override { return 32767; }
};

TEST(ExerciseView, AnAtaTrainingsMarkersCarryTheObjectListsIds) {
  ViewBench b;
  FixedRandom random;
  EngineObjectList objects;
  objects.DeleteAll();  // the shared counter from 0
  MultiShooterTraining training(*b.app, objects);
  training.SetTrapLayoutType(exercise::kAta);
  ExercisePlan plan(*b.app, random, exercise::kTrapPlan);
  CExercise exercise(*b.app, random);
  GraphViewStandMarkers markers(*b.view);
  ASSERT_TRUE(markers.HasEngine());
  exercise.ApplyToLayout(&training, plan, *b.layout, &markers);

  const auto shown = b.engine.CallsOf(Entry::VKShowObject);
  ASSERT_EQ(shown.size(), 60u);
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].args[1].value, i + 1) << i;
  EXPECT_EQ(objects.SceneIds().size(), 60u);
  EXPECT_EQ(b.layout->GetStandCount(), 5);

  // Applied again (the frame's second view, or the next exercise): the old markers go first.
  b.engine.ClearCalls();
  exercise.ApplyToLayout(&training, plan, *b.layout, &markers);
  EXPECT_EQ(b.engine.CallsOf(Entry::VKDelete).size(), 60u);
  EXPECT_EQ(b.engine.CallsOf(Entry::VKShowObject).size(), 60u);
  EXPECT_EQ(b.engine.CallsOf(Entry::VKShowObject).front().args[1].value, 61u);
}

TEST(ExerciseView, TheViewsQuestionsAreTheExercises) {
  ViewBench b;
  FixedRandom random;
  CExercise exercise(*b.app, random);
  exercise.EnablePointingAccuracy = exercise::kMissDistance;
  exercise.PointingAccuracy = 0.5;
  exercise.WindDirectionMin = 10;
  exercise.WindDirectionMax = 20;
  exercise.currentAngle = -4.5;
  ExerciseViewServices services(exercise);
  ShotRecord shot{};
  shot.missDistance = 0.5f;
  EXPECT_TRUE(services.IsPointingAccurate(shot));
  shot.missDistance = 0.6f;
  EXPECT_FALSE(services.IsPointingAccurate(shot));
  EXPECT_EQ(services.GetCurrentValue(), -4.5);
  EXPECT_EQ(services.GetExerciseType(), exercise::kRandomAngle);
  LaunchRecord launch{};
  EXPECT_TRUE(services.RandomWind(&launch));
  EXPECT_FLOAT_EQ(launch.windDirection, 20);
}

}  // namespace
}  // namespace vk::testing
