/*
 * Connects the exercise form and its editors to the main frame. Questions about the shooter, gun,
 * layout and training are answered from the frame's state at the moment of the call, with nothing
 * cached here. Commands pass on to the session control, the training or the main form. The editor
 * dialogs run modally, with their helper objects living on the stack for the length of the call.
 */
#include "app/win/frame_exercise_form.h"

#include "app/frame_training.h"
#include "app/win/layout_preview_view.h"
#include "app/frame_core.h"
#include "app/main_form_core.h"
#include "app/win/frame_views.h"
#include "data/exercise.h"
#include "data/win/edit_gun_dlg.h"
#include "data/win/exercise_exchange_dlg.h"
#include "data/win/release_dlgs.h"
#include "sessions/win/open_layout_dlg.h"
#include "simulator/view_poi_calculator.h"

CUserDetails* FrameExerciseForm::FormUser() { return m_frame.CurrentUser(); }
CGunDetails* FrameExerciseForm::FormGun() { return m_frame.CurrentGun(); }
EngineIdSource* FrameExerciseForm::FormEngineObjects() { return &m_views.mainView.Objects(); }
const CWorldDefinition* FrameExerciseForm::FormLayout() { return m_frame.GetLayout(); }
int FrameExerciseForm::FormStation() { return m_frame.CycleState().currentStation; }
CExercise* FrameExerciseForm::FormExercise() { return m_frame.Training().Exercise(); }
ExercisePlan* FrameExerciseForm::FormPlan() { return m_frame.Training().Plan(); }
MultiShooterTraining* FrameExerciseForm::FormTraining() { return m_frame.Training().Training(); }
void FrameExerciseForm::ApplyEditedExercise(const CExercise& edited) { m_frame.Training().ApplyEditedExercise(edited); }
void FrameExerciseForm::SwitchToExercise(int index) { m_frame.Training().SwitchToExercise(index); }

// The view messages are cleared first, so a message put up while the session starts is not wiped
// by this call.
void FrameExerciseForm::StartOrStopSession(int type) {
  m_frame.ClearViewMessages();
  m_frame.SessionControl().StartSession(type, 0);
}

void FrameExerciseForm::CloseFormSession() { m_frame.SessionControl().CloseSession(); }
// The main form's commands of the same purpose.
void FrameExerciseForm::SetFormShooter(CUserDetails* user, CGunDetails* gun) { m_mainForm.SetShooter(user, gun, 5); }
void FrameExerciseForm::FormAlignMuzzle() { m_mainForm.OnAlignMuzzle(); }
void FrameExerciseForm::FormAddGun() { m_mainForm.OnAddGun(0); }
void FrameExerciseForm::FormEditGun() { m_mainForm.OnEditGun(); }
void FrameExerciseForm::FormAutoRelease() { m_mainForm.OnAutoReleaseSettings(); }

// Edits the caller's gun through a pointer, without a shooter. The calculator is declared before
// the dialog that takes it, so it is destroyed after it. OK gives 1 and every other way of closing
// gives 2.
int FrameExerciseForm::EditGun(HWND owner, CGunDetails& gun, double eyeHeight, unsigned modeFlags) {
  ViewPoiCalculator poi(m_views.mainView);
  CEditGunDlg dlg(poi);
  dlg.m_shooter = nullptr;
  dlg.m_gun = &gun;
  dlg.m_eyeHeight = eyeHeight;
  dlg.m_modeFlags = modeFlags;
  return dlg.DoModal(owner) == IDOK ? 1 : 2;
}

int FrameExerciseForm::EditReleaseDelays(HWND owner) {
  CDelayConfigDlg dlg(m_frame.App());
  // The dialog's own result is passed on without being reduced to 1 or 2 as in EditGun.
  return static_cast<int>(dlg.DoModal(owner));
}

// chosenPath is written only when the result is 1; after 2 the caller's string is as it was.
int FrameExerciseForm::ChooseLayout(HWND owner, const CString& currentLayout, CString& chosenPath) {
  CLayoutPreviewView preview(m_frame.App());
  COpenLayoutDlg dlg(m_frame.App(), preview);
  dlg.m_currentPath = ExerciseLayoutPath(m_frame.App(), currentLayout);
  if (dlg.DoModal(owner, false, 0) != 1) return 2;
  chosenPath = dlg.m_chosenPath;
  return 1;
}

int FrameExerciseForm::Exchange(HWND owner, CString& email, CString& guidance) {
  return RunExerciseExchange(owner, email, guidance);
}

CString FrameExerciseForm::CurrentLayoutFile() { return m_frame.CurrentLayoutPath(); }

bool FrameExerciseForm::SaveFile(OPENFILENAMEW& file) { return vk::ui::RunSaveFileDialog(&file); }
