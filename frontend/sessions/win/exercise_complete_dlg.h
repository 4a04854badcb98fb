// CExerciseCompleteDlg: the results of a finished multi-shooter training on the squad results
// dialog (template 258, section "TrainingComplete"): one tab per shooter, each shooter's results
// filtered by one exercise of his plan or all, printed by shooter, saved as PDF per shooter, and
// the final scores announced.
//
//   training.SetCompleteDialog([&](MultiShooterTraining& t) {
//     return ShowExerciseComplete(t, frame, outputs, mainWindow); });
#pragma once
#include <windows.h>

#include <vector>

#include "sessions/win/session_results_dlg.h"

class MultiShooterTraining;

class CExerciseCompleteDlg : public CSquaddingSessionResultsDlg {
 public:
  explicit CExerciseCompleteDlg(ResultsOutputs& outputs);

  // Not owned; set before the dialog runs.
  void SetTraining(MultiShooterTraining* training);
  int GetFilter(int shooter) const;

  void OnOpened() override;
  void ShowTab(int index) override;
  void AddTabs() override;
  int GetPageCount() override;
  bool PrintAll(PageOutput& printer) override;
  bool PrintRangeCountsMembers() const override { return true; }  // a shooter's pages each
  bool PrintCurrent(PageOutput& printer) override;
  int WritePdf(const CString& path) override;
  void OnAnnounce() override;
  void OnComboSelect(LPARAM data) override;

 private:
  MultiShooterTraining* m_training = nullptr;
  std::vector<int> m_filters;  // per shooter: 0 all exercises, n exercise n of his plan

  // The shooters first to last (from 1) on the printer, their pages each.
  bool PrintShooters(PageOutput& printer, int first, int last);
};

// The training's results over the owner; the dialog's result.
int ShowExerciseComplete(MultiShooterTraining& training, SessionFrame* frame, ResultsOutputs& outputs, HWND owner);
