/*
 * Connects the training part to the frame's windows: menu commands and plan files go in to
 * Training(), and its requests come back here to reach the exercise form, the 3D views, the score
 * card and the dialogs. Most methods pass straight through to the current window, and several
 * first test its handle, so they do nothing while it is not created. The dialogs are modal, and
 * their plans and report outputs are locals that last just for the call. Two things are made on
 * first use and kept in the object: the stand markers of each view and the credits' outputs.
 */
#include "app/win/frame_training_window.h"

#include "app/win/main_frame.h"
#include "data/exercise_editing.h"
#include "data/exercise_plan.h"
#include "data/win/exercise_editor_dlgs.h"
#include "data/win/exercise_plans_dlg.h"
#include "foundation/win/message_section.h"
#include "sessions/win/exercise_complete_dlg.h"
#include "sessions/win/report_card_outputs.h"
#include "sessions/win/squad_credits_dlg.h"

namespace {

constexpr COLORREF kTrainingGreyLamp = 0xC0C0C0;
// The import box's caption in section "OpenExercise".
constexpr unsigned kTrainingImportCaption = 130;
// Section "TrainingPlans": the boxes' caption and a plan that could not be written (!1 the
// error, !2 the file).
constexpr unsigned kTrainingPlansCaption = 1;
constexpr unsigned kTrainingPlanSaveFailed = 140;
// The graph view's station that takes the stand's own heading.
constexpr int kStandHeading = -100;

}  // namespace

FrameTrainingWindow::FrameTrainingWindow(CMainFrame& frame) : m_frame(frame) {}
FrameTrainingWindow::~FrameTrainingWindow() = default;

bool FrameTrainingWindow::RunCommand(unsigned id) {
  switch (id) {
    case frame_training::kTrainingPlansCommand:
      m_frame.Training().OnTrainingPlans();
      return true;
    case frame_training::kMultiShooterTrainingCommand:
      m_frame.Training().OnMultiShooterTraining();
      return true;
    case frame_training::kTrapExercisesCommand:
      m_frame.Training().OnTrapExercises();
      return true;
    default:
      // False leaves the command to the caller, as it is not one of the training commands.
      return false;
  }
}

void FrameTrainingWindow::OpenExercisePlanFile(const CString& path) {
  // The file is read into a plan of its own, so a failed import leaves the training that is
  // running alone.
  ExercisePlan imported(m_frame.App(), m_frame.Random(), exercise::kLayoutPlan);
  const int result = imported.Import(path);
  // The import's code is turned into a message number, and 0 means there is nothing to report.
  if (const unsigned message = ImportFailureMessage(result)) {
    CMessageSection open;
    open.LoadSubSection(RootMessageSection, L"OpenExercise");
    // Shows just the low 16 bits of the code: 0x80070002 would appear as 2.
    open.SetIntItem(1, result & 0xFFFF);
    open.SetStringItem(2, path);
    open.SetStringItem(3, imported.filePath);
    m_frame.App().Platform().ShowMessageBox(m_frame.m_hWnd, open.GetTextWithItems(message),
                                            open.GetText(kTrainingImportCaption), msgbox::kOk | msgbox::kIconWarning);
    return;
  }
  // The plan is a local and ends with this method, so what is opened must not hold on to a
  // reference to it.
  m_frame.Training().OpenExercisePlan(imported, 0);
}

// ---- the exercise form ----------------------------------------------------------------------

WindowHandle FrameTrainingWindow::ExerciseFormWindow() { return m_frame.exerciseForm.m_hWnd; }

void FrameTrainingWindow::ShowExerciseForm() {
  if (m_frame.exerciseForm.m_hWnd) m_frame.m_sessionWindow.ShowSessionPanel(m_frame.exerciseForm.m_hWnd);
}

void FrameTrainingWindow::FormSetPlanMode(bool squad) { m_frame.exerciseForm.SetPlanMode(squad); }
void FrameTrainingWindow::FormShowExercise(const CExercise& exercise) { m_frame.exerciseForm.ShowExercise(exercise); }
void FrameTrainingWindow::FormFillTargetCombo() { m_frame.exerciseForm.FillTargetCombo(); }

void FrameTrainingWindow::FormSetShooter(CUserDetails* user, CGunDetails* gun) {
  m_frame.exerciseForm.SetShooter(user, gun);
}

void FrameTrainingWindow::FormSetItemText(int item, const CString& text) {
  if (m_frame.exerciseForm.m_hWnd) m_frame.exerciseForm.SetDlgItemText(item, text);
}

void FrameTrainingWindow::FormShowDistances(double first, double second) {
  // A negative second distance means a single target. With 30 and -1 one value is shown, with 30
  // and 0 a pair, since 0 still counts as a distance.
  if (second < 0)
    m_frame.exerciseForm.SetItemValue(first);
  else
    m_frame.exerciseForm.SetItemValuePair(first, second);
}

void FrameTrainingWindow::FormShowRound(int round) { m_frame.exerciseForm.ShowRound(round); }
void FrameTrainingWindow::FormClearRound() { m_frame.exerciseForm.ClearRound(); }
void FrameTrainingWindow::FormGreyLamp() { m_frame.exerciseForm.SetProgressLamp(kTrainingGreyLamp, 0); }

// ---- the 3D views -----------------------------------------------------------------------------

void FrameTrainingWindow::SetMainViewCaption(const CString& heading, const CString& text) {
  if (m_frame.MainView().m_hWnd) m_frame.MainView().SetCaption(heading, text, nullptr, 1, 5);
}

void FrameTrainingWindow::ShowShooterOnViews(int standIndex, int targetIndex) {
  for (CVKGraphView* view : {&m_frame.m_views.mainView, &m_frame.m_views.secondView}) {
    if (view->m_hWnd)
      view->ShowShooter(m_frame.GetLayout(), m_frame.CurrentUser(), standIndex + 1, targetIndex + 1, 1.0f);
  }
}

void FrameTrainingWindow::ShowShooterAtStand(int standIndex) {
  CVKGraphView& view = m_frame.m_views.mainView;
  // The heading constant takes the place of a target number; being negative, it cannot be mistaken
  // for one of those, which start at 1.
  if (view.m_hWnd) view.ShowShooter(m_frame.GetLayout(), m_frame.CurrentUser(), standIndex + 1, kStandHeading, 1.0f);
}

ExerciseStandView* FrameTrainingWindow::StandView(int view) {
  // Null is a normal answer, both for a view number other than 0 or 1 and for a view without a
  // window, so callers have to test for it.
  if (view != 0 && view != 1) return nullptr;
  CVKGraphView& graph = view == 0 ? m_frame.m_views.mainView : m_frame.m_views.secondView;
  if (!graph.m_hWnd) return nullptr;
  // Made on the first request and reused after that. This object owns the markers; the pointer
  // returned is only lent and must not be deleted.
  if (!m_markers[view]) m_markers[view] = std::make_unique<GraphViewStandMarkers>(graph);
  return m_markers[view].get();
}

int FrameTrainingWindow::FreeTrap(int trap) {
  // The view drops its own note of the trap before the engine frees it; otherwise it could go on
  // treating a freed trap as prepared.
  m_frame.MainView().ForgetPreparedTrap(trap);
  return m_frame.MainView().Engine().FreeTrap(static_cast<std::uint32_t>(trap));
}

int FrameTrainingWindow::DefineTrap(const TrapDefinition& definition) {
  return m_frame.MainView().Engine().DefineTrap(&definition);
}

void FrameTrainingWindow::PrepareExerciseTrap(int trap, int flags, ExerciseServices* exercise) {
  // The layout, session and gun are those current at the time of the call, so a trap prepared
  // before one of them changes does not follow the change.
  m_frame.MainView().PrepareTrap(m_frame.GetLayout(), trap, static_cast<unsigned>(flags), nullptr, nullptr, exercise,
                                 m_frame.GetSession(), m_frame.CurrentGun());
}

// ---- the score card ---------------------------------------------------------------------------

void FrameTrainingWindow::ScoreCardShowPlan(const ScoreCardTraining& training, const ScoreCardExercise& exercise) {
  if (m_frame.scoreCardView.m_hWnd) m_frame.scoreCardView.ShowExercisePlan(training, exercise);
}

void FrameTrainingWindow::ScoreCardHighlight(const ScoreCardTraining& training) {
  if (m_frame.scoreCardView.m_hWnd) m_frame.scoreCardView.UpdateTrainingHighlight(training);
}

// ---- dialogs ----------------------------------------------------------------------------------

EngineIdSource& FrameTrainingWindow::EngineObjects() { return m_frame.MainView().Objects(); }

int FrameTrainingWindow::RunTrainingDialog(MultiShooterTraining& training) {
  CMultiShooterTrainingDlg dialog(m_frame.App(), m_frame.Random(), *this);
  // Counted before the dialog is shown, so with no plans the user does not face an empty list and
  // the caller gets a code of its own for that case.
  if (dialog.CountPlans() == 0) return kNoTrainingPlans;
  // Any answer but 1 is returned as 2, and training is then left unchanged.
  if (dialog.DoModal(m_frame.m_hWnd) != 1) return 2;
  dialog.TakeTraining(training);
  return 1;
}

void FrameTrainingWindow::RunTrainingPlans() {
  // The same object fills two of the dialog's roles, hence the repeated argument.
  CExercisePlansDlg dialog(m_frame.App(), m_frame.Random(), m_frame.m_exerciseFormPorts, m_frame.m_exerciseFormPorts);
  dialog.DoModal(m_frame.m_hWnd);
}

void FrameTrainingWindow::RunCreditsDialog(const std::vector<CUserDetails*>& shooters) {
  PagesReportOutputs outputs(m_frame.reportOutputs, m_frame.App().Platform());
  CSquadCreditsDlg dialog(m_frame.App(), outputs);
  // The dialog takes another list type, so the pointers are copied, not the users. The users must
  // outlive the modal call.
  const UserPointers list(shooters.begin(), shooters.end());
  dialog.DoModal(m_frame.m_hWnd, &list);
}

int FrameTrainingWindow::ShowTrainingComplete(MultiShooterTraining& training) {
  PagesReportOutputs outputs(m_frame.reportOutputs, m_frame.App().Platform());
  return ShowExerciseComplete(training, &m_frame, outputs, m_frame.m_hWnd);
}

int FrameTrainingWindow::RunTrapExercises(EngineIdSource& objects, const CString& layoutName) {
  ExercisePlan plan(m_frame.App(), m_frame.Random(), exercise::kTrapPlan);
  plan.Name = layoutName;
  CEditTrapExercisesDlg editor(m_frame.App(), EditorDialogs());
  // The editor works on this local plan through a pointer, so the plan has to be set before
  // DoModal and must live until it returns.
  editor.SetPlan(&plan, &objects);
  const INT_PTR answer = editor.DoModal(m_frame.m_hWnd);
  // Leaving with another answer drops the plan unsaved and hands that answer to the caller.
  if (answer != 1) return static_cast<int>(answer);
  // Kept as the plans dialog keeps a new plan, so the user finds it among the training plans.
  if (const int error = plan.Save()) {
    CMessageSection plans;
    plans.LoadSubSection(RootMessageSection, L"TrainingPlans");
    plans.SetIntItem(1, error);
    plans.SetStringItem(2, plan.filePath);
    m_frame.App().Platform().ShowMessageBox(m_frame.m_hWnd, plans.GetTextWithItems(kTrainingPlanSaveFailed),
                                            plans.GetText(kTrainingPlansCaption), msgbox::kOk | msgbox::kIconWarning);
  }
  // Also reached after a failed save: the user has seen the message, and the code tells just that
  // the editor was confirmed.
  return 1;
}

CUserDetails* FrameTrainingWindow::CurrentShooter() { return m_frame.CurrentUser(); }
ExerciseEditorDialogs& FrameTrainingWindow::EditorDialogs() { return m_frame.m_exerciseFormPorts; }

ResultsOutputs& FrameTrainingWindow::CreditOutputs() {
  // The caller gets a reference, so the outputs cannot be a local as in the dialogs above; they
  // are made once and stay valid as long as this object.
  if (!m_creditOutputs)
    m_creditOutputs = std::make_unique<PagesReportOutputs>(m_frame.reportOutputs, m_frame.App().Platform());
  return *m_creditOutputs;
}
