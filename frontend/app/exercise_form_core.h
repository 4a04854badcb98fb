// The exercise form's decisions that need no window: its texts in a training and in a squad, the
// exercise's shown values, the entries of its target combo in a training, the question before a
// shooter changes exercise; and what the form asks of the frame (ExerciseFormFrame).
#pragma once
#include <vector>

#include "platform/core/cstring.h"

class CExercise;
class CGunDetails;
class CUserDetails;
class CWorldDefinition;
class EngineIdSource;
class ExercisePlan;
class MultiShooterTraining;

namespace exercise_form {
// Root messages.
enum Message : unsigned {
  kMetricUnit = 11,
  kImperialUnit = 12,
  kCloseTraining = 159,
  kStart = 160,
  kTrainingTitle = 161,
  kEditExercise = 164,
  kSquadTitle = 166,
  kCloseSquad = 169,
  kAutoReleaseTip = 735,
  kChangeCaption = 782,
  kChangeQuestion = 783,
};
// The session types the start button asks for.
constexpr int kExerciseSession = 3;
constexpr int kSquadSession = 5;
}  // namespace exercise_form

struct ExerciseFormModeTexts {
  unsigned title;  // 1306
  unsigned close;  // 1009
  bool editShown;  // 1002
};
ExerciseFormModeTexts ExerciseFormMode(bool squad);

// 1045: the target speed "%0.2f"; 1163: a random-angle exercise's trap angle, else empty.
CString ExerciseFormSpeedText(const CExercise& exercise);
CString ExerciseFormAngleText(const CExercise& exercise);

// One entry of 1362 in a training: its text and the exercise it stands for (null: none).
struct ExerciseComboEntry {
  CString text;
  const CExercise* exercise = nullptr;
  long long data = 0;  // item data: the exercise, or a layout target's number
};
struct ExerciseComboFill {
  std::vector<ExerciseComboEntry> entries;
  int selected = -1;
  // The entry the exercise question goes back to (the exercise list's selection), or -1.
  int lastExerciseIndex = -1;
};
// A layout-target exercise: one entry, the layout's name of its next target. Otherwise the plan's
// exercises, the current one selected (entry 0 when it is not among them).
ExerciseComboFill ExerciseTargetCombo(const CExercise* current, const ExercisePlan* plan,
                                      const CWorldDefinition* layout);

// The index of the plan's exercise an entry's data names, or -1 ("not a record").
int PlanExerciseIndex(const ExercisePlan* plan, long long data);

// Message 783's items: the shooter, the exercise, the shooter's round in the current exercise.
std::vector<CString> ExerciseChangeItems(const CString& shooter, const CString& exercise, int round);

// What the exercise form asks of the main frame. The training parts answer null until the frame
// runs exercise sessions and training plans.
class ExerciseFormFrame {
 public:
  virtual ~ExerciseFormFrame() = default;
  virtual CUserDetails* FormUser() = 0;
  virtual CGunDetails* FormGun() = 0;
  virtual CExercise* FormExercise() = 0;
  virtual ExercisePlan* FormPlan() = 0;
  virtual MultiShooterTraining* FormTraining() = 0;
  virtual EngineIdSource* FormEngineObjects() = 0;
  virtual const CWorldDefinition* FormLayout() = 0;
  // The squad's current station (1 ...).
  virtual int FormStation() = 0;
  // Both 3D views' messages cleared, then the session of the type started, or stopped.
  virtual void StartOrStopSession(int type) = 0;
  virtual void CloseFormSession() = 0;
  // The edited copy becomes the current exercise's values; the frame makes it current again.
  virtual void ApplyEditedExercise(const CExercise& edited) = 0;
  // The current shooter goes on with the plan's exercise at index.
  virtual void SwitchToExercise(int index) = 0;
  // The shooter's gun during a training: user and gun made current (flags 5).
  virtual void SetFormShooter(CUserDetails* user, CGunDetails* gun) = 0;
  virtual void FormAlignMuzzle() = 0;
  virtual void FormAddGun() = 0;
  virtual void FormEditGun() = 0;
  virtual void FormAutoRelease() = 0;
};
