// The exercise form's ports on CMainFrame: what the form asks of the frame (ExerciseFormFrame) and
// the program's dialogs for the exercise editors it opens (ExerciseEditorDialogs): the gun editor
// over the main 3D view, the release delays, the layout chooser, the exchange and save dialogs;
// the course designer's trap layout dialog. The training plans dialog's frame (TrainingPlansFrame)
// too.
#pragma once
#include "app/exercise_form_core.h"
#include "data/win/exercise_editor_dlgs.h"
#include "data/win/exercise_plans_dlg.h"

class FrameCore;
class FrameViews;
class MainFormFrame;

class FrameExerciseForm : public ExerciseFormFrame, public ExerciseEditorDialogs, public TrainingPlansFrame {
 public:
  // mainForm: the main form's commands the exercise form shares; views: the main 3D view the gun
  // editor aims over.
  FrameExerciseForm(FrameCore& frame, MainFormFrame& mainForm, FrameViews& views)
      : m_frame(frame), m_mainForm(mainForm), m_views(views) {}

  // ---- ExerciseFormFrame ----
  CUserDetails* FormUser() override;
  CGunDetails* FormGun() override;
  CExercise* FormExercise() override;
  ExercisePlan* FormPlan() override;
  MultiShooterTraining* FormTraining() override;
  EngineIdSource* FormEngineObjects() override;
  const CWorldDefinition* FormLayout() override;
  int FormStation() override;
  void StartOrStopSession(int type) override;
  void CloseFormSession() override;
  void ApplyEditedExercise(const CExercise& edited) override;
  void SwitchToExercise(int index) override;
  void SetFormShooter(CUserDetails* user, CGunDetails* gun) override;
  void FormAlignMuzzle() override;
  void FormAddGun() override;
  void FormEditGun() override;
  void FormAutoRelease() override;

  // ---- ExerciseEditorDialogs ----
  int EditGun(HWND owner, CGunDetails& gun, double eyeHeight, unsigned modeFlags) override;
  int EditReleaseDelays(HWND owner) override;
  int ChooseLayout(HWND owner, const CString& currentLayout, CString& chosenPath) override;
  // The course designer's trap layout dialog (trap_layout_view.cpp).
  int DefineTrapLayout(HWND owner, TrapLayoutValues& values, EngineIdSource* objects) override;
  int Exchange(HWND owner, CString& email, CString& guidance) override;
  bool SaveFile(OPENFILENAMEW& file) override;

  // ---- TrainingPlansFrame ----
  CString CurrentLayoutFile() override;
  EngineIdSource* EngineObjects() override { return FormEngineObjects(); }

 private:
  FrameCore& m_frame;
  MainFormFrame& m_mainForm;
  FrameViews& m_views;
};
