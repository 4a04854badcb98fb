/*
 * Presents the results of a finished training in the results dialog, with one tab per shooter and
 * a filter for a single exercise. SetTraining must run before DoModal, since tabs, page count and
 * filters all come from it. Choosing a tab or a filter entry sets the filter on the shooter's own
 * shot log, and printing and the PDF read that same log. Tabs and shooters count from 0, print
 * ranges from 1.
 */
#include "sessions/win/exercise_complete_dlg.h"

#include <cerrno>

#include "data/exercise.h"
#include "data/exercise_plan.h"
#include "data/multi_shooter_training.h"
#include "data/shot_log.h"
#include "data/user_details.h"
#include "foundation/played_sounds.h"
#include "sessions/session_frame.h"
#include "sessions/sound_cue_list.h"

namespace {

enum TrainingCompleteMessage : unsigned { kCompleteTitle = 2, kCompleteAllExercises = 172 };
constexpr unsigned kFinalScoresFlags = 0x20002;

// Folds a missing shooter, user or log into one null, so a log that is not null also proves that
// shooter and user are there.
CShotLog* TrainingShooterLog(const TrainingShooter* shooter) {
  return shooter != nullptr && shooter->user != nullptr ? shooter->user->FindShotLog() : nullptr;
}

}  // namespace

CExerciseCompleteDlg::CExerciseCompleteDlg(ResultsOutputs& outputs) : CSquaddingSessionResultsDlg(outputs) {
  m_sectionName = L"TrainingComplete";
  m_helpTopic = L"TrainingComplete";
}

void CExerciseCompleteDlg::SetTraining(MultiShooterTraining* training) {
  m_training = training;
  // One filter per shooter, starting at 0 for all exercises; a null training leaves the list
  // empty. Setting a training again forgets earlier choices.
  m_filters.assign(training != nullptr ? static_cast<size_t>(training->GetShooterCount()) : 0, 0);
}

int CExerciseCompleteDlg::GetFilter(int shooter) const {
  return shooter >= 0 && shooter < static_cast<int>(m_filters.size()) ? m_filters[static_cast<size_t>(shooter)] : 0;
}

void CExerciseCompleteDlg::OnOpened() { ::SetWindowTextW(m_hWnd, m_section.GetText(kCompleteTitle)); }

void CExerciseCompleteDlg::AddTabs() {
  if (m_training == nullptr) return;
  for (int i = 0; i < m_training->GetShooterCount(); ++i) {
    const TrainingShooter* shooter = m_training->GetShooter(i);
    // A shooter without a user still gets a tab, with an empty name, so that tab and shooter
    // indexes stay equal.
    AddTab(shooter->user != nullptr ? shooter->user->name : CString());
  }
}

int CExerciseCompleteDlg::GetPageCount() { return m_training != nullptr ? m_training->GetShooterCount() : 0; }

void CExerciseCompleteDlg::ShowTab(int index) {
  const TrainingShooter* shooter = m_training != nullptr ? m_training->GetShooter(index) : nullptr;
  if (shooter == nullptr) return;
  m_helper.ShowItem(kResultsFilterCombo, SW_SHOW);
  ::SendDlgItemMessageW(m_hWnd, kResultsFilterCombo, CB_RESETCONTENT, 0, 0);
  // Item data 0 stands for all exercises and n + 1 for exercise n, so a plan of three exercises
  // uses 1 to 3.
  m_helper.AddComboItem(kResultsFilterCombo, m_section.GetText(kCompleteAllExercises), 0);
  if (shooter->plan != nullptr)
    for (int n = 0; n < shooter->plan->GetExerciseCount(); ++n)
      m_helper.AddComboItem(kResultsFilterCombo, shooter->plan->GetExercise(n)->Name, n + 1);
  // Each tab gets back the filter last chosen on it. The log is given the filter before
  // FillResults reads it; without a log FillResults receives null.
  const int filter = GetFilter(index);
  m_helper.SelectComboByData(kResultsFilterCombo, filter);
  CShotLog* log = TrainingShooterLog(shooter);
  if (log != nullptr) log->SetFilter(filter);
  FillResults(log);
}

void CExerciseCompleteDlg::OnComboSelect(LPARAM data) {
  // This also covers a null training, for which m_filters is empty, so m_training can be used
  // below.
  if (m_selectedTab < 0 || m_selectedTab >= static_cast<int>(m_filters.size())) return;
  m_filters[static_cast<size_t>(m_selectedTab)] = static_cast<int>(data);
  CShotLog* log = TrainingShooterLog(m_training->GetShooter(m_selectedTab));
  if (log != nullptr) log->SetFilter(static_cast<int>(data));
  FillResults(log);
}

// Prints shooters first to last, counted from 1 and both included. It runs twice over them because
// Begin needs the total number of pages; both passes must skip the same shooters, or that total
// would not match what is written.
bool CExerciseCompleteDlg::PrintShooters(PageOutput& printer, int first, int last) {
  std::unique_ptr<ResultsReportPages> report = m_outputs.MakeReport();
  if (report == nullptr || m_training == nullptr) return false;
  const CWorldDefinition* layout = m_frame != nullptr ? m_frame->Layout() : nullptr;
  int pages = 0;
  // A shooter without a shot log has no results to print, as in the squad's results.
  for (int i = first; i <= last; ++i)
    if (const CShotLog* log = TrainingShooterLog(m_training->GetShooter(i - 1)))
      pages += report->CountPages(m_training->GetShooter(i - 1)->user, log, layout, kReportFirstPage);
  if (!printer.Begin(pages)) return false;
  for (int i = first; i <= last; ++i) {
    const TrainingShooter* shooter = m_training->GetShooter(i - 1);
    const CShotLog* log = TrainingShooterLog(shooter);
    if (log != nullptr &&
        WriteLogPages(*report, printer, shooter->user, log, layout, nullptr, kReportFirstPage, 0) < 0) {
      // The output is still closed after a failed shooter, but the result stays false whatever
      // Finish returns.
      printer.Finish();
      return false;
    }
  }
  return printer.Finish();
}

bool CExerciseCompleteDlg::PrintAll(PageOutput& printer) {
  const int count = GetPageCount();
  // The print dialog's range counts shooters.
  int first = 1, last = count;
  // A start of 0 means no range was given. With five shooters a range of 2 to 9 is cut to 2 to 5.
  if (m_printFrom > 0) {
    first = m_printFrom;
    last = m_printTo < count ? m_printTo : count;
  }
  return PrintShooters(printer, first, last);
}

bool CExerciseCompleteDlg::PrintCurrent(PageOutput& printer) {
  // The first tab, index 0, is shooter 1 in the print range.
  return PrintShooters(printer, m_selectedTab + 1, m_selectedTab + 1);
}

int CExerciseCompleteDlg::WritePdf(const CString& path) {
  std::unique_ptr<ResultsReportPages> report = m_outputs.MakeReport();
  const TrainingShooter* shooter = m_training != nullptr ? m_training->GetShooter(m_selectedTab) : nullptr;
  const CShotLog* log = TrainingShooterLog(shooter);
  // The result is an errno value, so a missing report or log is reported as EIO before any file is
  // written.
  if (report == nullptr || log == nullptr) return EIO;
  const CWorldDefinition* layout = m_frame != nullptr ? m_frame->Layout() : nullptr;
  const int pages = report->CountPages(shooter->user, log, layout, kReportFirstPage);
  return WritePdfPages(path, pages, [&](PageOutput& pdf) {
    // A negative page result means failure and is turned into false for the PDF writer.
    return WriteLogPages(*report, pdf, shooter->user, log, layout, nullptr, kReportFirstPage, 0) >= 0;
  });
}

// Queues the final scores sound, then one kill count per shooter in tab order, leaving out those
// without a log.
void CExerciseCompleteDlg::OnAnnounce() {
  if (m_training == nullptr || m_frame == nullptr) return;
  CSoundCueList cues;
  cues.AddSound(sounds::kFinalScores);
  for (int i = 0; i < m_training->GetShooterCount(); ++i)
    if (const CShotLog* log = TrainingShooterLog(m_training->GetShooter(i)))
      cues.AddNumber(log->GetKillCount(), nullptr, nullptr, 0);
  m_frame->PlaySoundSequence(cues, kFinalScoresFlags);
}

// The dialog keeps plain pointers to the training and the frame, which both have to last until
// DoModal returns.
int ShowExerciseComplete(MultiShooterTraining& training, SessionFrame* frame, ResultsOutputs& outputs, HWND owner) {
  CExerciseCompleteDlg dialog(outputs);
  dialog.SetTraining(&training);
  dialog.SetFrame(frame);
  return static_cast<int>(dialog.DoModal(owner));
}
