// The windows of the frame's training plans on CMainFrame: the exercise form, the 3D views' trap
// and shooter figure, the score card, the training, plans, credits and completion dialogs
// and the trap exercises editor (TrainingWindowPort); what the training dialog asks of the frame
// (TrainingDialogFrame); the plan commands 32894, 32896 and 32904, and "/Exercise" of the command
// line.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "app/frame_training.h"
#include "simulator/exercise_view.h"
#include "sessions/win/multi_shooter_training_dlg.h"

class CMainFrame;

class FrameTrainingWindow : public TrainingWindowPort, public TrainingDialogFrame {
 public:
  explicit FrameTrainingWindow(CMainFrame& frame);
  ~FrameTrainingWindow() override;
  FrameTrainingWindow(const FrameTrainingWindow&) = delete;
  FrameTrainingWindow& operator=(const FrameTrainingWindow&) = delete;

  // The plan commands; false for any other.
  bool RunCommand(unsigned id);
  // "/Exercise": the plan imported into the data folder and its first exercise opened; a failed
  // import shows the plans dialog's import box (section "OpenExercise" 132 or 133).
  void OpenExercisePlanFile(const CString& path);

  // ---- TrainingWindowPort ----
  WindowHandle ExerciseFormWindow() override;
  void ShowExerciseForm() override;
  void FormSetPlanMode(bool squad) override;
  void FormShowExercise(const CExercise& exercise) override;
  void FormFillTargetCombo() override;
  void FormSetShooter(CUserDetails* user, CGunDetails* gun) override;
  void FormSetItemText(int item, const CString& text) override;
  void FormShowDistances(double first, double second) override;
  void FormShowRound(int round) override;
  void FormClearRound() override;
  void FormGreyLamp() override;
  void SetMainViewCaption(const CString& heading, const CString& text) override;
  void ShowShooterOnViews(int standIndex, int targetIndex) override;
  void ShowShooterAtStand(int standIndex) override;
  ExerciseStandView* StandView(int view) override;
  int FreeTrap(int trap) override;
  int DefineTrap(const TrapDefinition& definition) override;
  void PrepareExerciseTrap(int trap, int flags, ExerciseServices* exercise) override;
  void ScoreCardShowPlan(const ScoreCardTraining& training, const ScoreCardExercise& exercise) override;
  void ScoreCardHighlight(const ScoreCardTraining& training) override;
  EngineIdSource& EngineObjects() override;
  int RunTrainingDialog(MultiShooterTraining& training) override;
  void RunTrainingPlans() override;
  void RunCreditsDialog(const std::vector<CUserDetails*>& shooters) override;
  int ShowTrainingComplete(MultiShooterTraining& training) override;
  int RunTrapExercises(EngineIdSource& objects, const CString& layoutName) override;

  // ---- TrainingDialogFrame ----
  CUserDetails* CurrentShooter() override;
  ExerciseEditorDialogs& EditorDialogs() override;
  ResultsOutputs& CreditOutputs() override;

 private:
  CMainFrame& m_frame;
  std::unique_ptr<GraphViewStandMarkers> m_markers[2];
  std::unique_ptr<ResultsOutputs> m_creditOutputs;
};
