// The running exercise as the 3D views see it, and a 3D view as an exercise draws its stand
// markers in it: the frame makes one of each over its current exercise and its two views.
#pragma once
#include "data/exercise.h"
#include "simulator/main_window_services.h"

class GraphView;

class ExerciseViewServices : public ExerciseServices {
 public:
  explicit ExerciseViewServices(CExercise& exercise) : m_exercise(exercise) {}
  bool IsPointingAccurate(const ShotRecord& shot) override { return m_exercise.IsPointingAccurate(shot); }
  double GetCurrentValue() override { return m_exercise.GetCurrentValue(); }
  int GetExerciseType() override { return m_exercise.ExerciseType; }
  bool RandomWind(LaunchRecord* launch) override { return m_exercise.RandomWind(launch); }
  CExercise& Exercise() const { return m_exercise; }

 private:
  CExercise& m_exercise;
};

class GraphViewStandMarkers : public ExerciseStandView {
 public:
  explicit GraphViewStandMarkers(GraphView& view) : m_view(view) {}
  bool HasEngine() override;
  void RemoveStandMarkers() override;
  bool AddStandMarker(int id, float x, float y) override;
  void Invalidate() override;

 private:
  GraphView& m_view;
};
