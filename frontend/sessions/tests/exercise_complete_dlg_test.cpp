// The training's results dialog on its real window: tabs by shooter, the exercise filter kept per
// shooter, the final scores' announcement, printing by shooter range and the PDF of one shooter.
#include "sessions/win/exercise_complete_dlg.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/exercise.h"
#include "data/exercise_plan.h"
#include "data/multi_shooter_training.h"
#include "data/random_source.h"
#include "data/shot_log.h"
#include "data/user_details.h"
#include "fake_session_frame.h"
#include "logged_results_outputs.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "foundation/win/app_platform_win.h"
#include "results/report_output.h"
#include "results/win/report_outputs.h"
#include "sessions/win/report_card_outputs.h"
#include "win_test_support.h"

namespace {

namespace t = vk::testing;
// Gives the same number on each draw, so whatever the plans draw from it comes out alike on each
// run.
class CompleteRandom : public RandomSource {
 public:
  int Next() override { return 16384; }
};

// Ids count up from 1 within one test, so two objects of the same training that ask for an id get
// different ones.
struct CompleteIds : EngineIdSource {
  std::int32_t last = 0;
  std::int32_t NewId() override { return ++last; }
};

// The record is zeroed first, then only two fields matter to these tests: a kill is broken 1 at
// distance 0, a miss is broken 0 at distance 0.3.
ShotRecord CompleteShot(bool kill) {
  ShotRecord record{};
  record.broken = kill ? 1 : 0;
  record.missDistance = kill ? 0.0f : 0.3f;
  return record;
}

// The entries of the training point at the users without owning them. The training is declared
// after users, ids, random and frame, so it is destroyed before them and those pointers stay good
// to the end.
class ExerciseCompleteDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dialog and the first test read their texts from the root section, so it must be loaded
    // before a dialog opens. A failure here ends the set-up and the test body does not run.
    ASSERT_TRUE(LoadRootMessageSection(t::ProgramFolder(), L"eng"));
    frame.SetSingleTargets(2);
    training = std::make_unique<MultiShooterTraining>(frame.settings, ids);
    // Ann: exercise 1 three shots (2 kills), exercise 2 two shots (2 kills); Bob: 4 shots of
    // exercise 1 (1 kill); Cleo shot nothing.
    AddShooter(L"Ann", {{1, true}, {1, true}, {1, false}, {2, true}, {2, true}});
    AddShooter(L"Bob", {{1, true}, {1, false}, {1, false}, {1, false}});
    AddShooter(L"Cleo", {});
  }
  // Each pair is an exercise number, counted from 1, and whether the shot killed. The vector holds
  // the users by unique_ptr, so the raw pointer given to the entry stays valid when later shooters
  // make the vector grow. An empty list returns before GetShotLog is called, which is how Cleo is
  // left without shots.
  void AddShooter(const wchar_t* name, const std::vector<std::pair<int, bool>>& shots) {
    users.push_back(std::make_unique<CUserDetails>(frame.settings, name));
    TrainingShooter* entry = training->AddShooter();
    entry->user = users.back().get();
    entry->plan = std::make_unique<ExercisePlan>(frame.settings, random, exercise::kTrapPlan);
    for (const wchar_t* exercise : {L"Lefts", L"Rights"})
      entry->plan->AddExercise(entry->plan->MakeExercise())->Name = exercise;
    if (shots.empty()) return;
    CShotLog* log = entry->user->GetShotLog();
    for (const auto& shot : shots) {
      const ShotRecord record = CompleteShot(shot.second);
      // The exercise number goes into the log with the shot, and the dialog's filter counts by it:
      // Ann's 1, 1, 1, 2, 2 give 5 shots in all and 2 for the second exercise.
      log->AddShotResult(1, 1, 1, &record, shot.first, false, 1);
    }
  }

  t::FakeSessionFrame frame;
  CompleteRandom random;
  CompleteIds ids;
  std::vector<std::unique_ptr<CUserDetails>> users;
  std::unique_ptr<MultiShooterTraining> training;
  LoggedOutputs outputs;
};

TEST_F(ExerciseCompleteDlgTest, TabsAreTheShootersAndAnExerciseFilterSurvivesSwitchingTabs) {
  CExerciseCompleteDlg dlg(outputs);
  dlg.SetTraining(training.get());
  dlg.SetFrame(&frame);
  t::UiRecorder ui;
  std::wstring title, tabs, shotsAll, shotsFiltered, comboFirst, comboAfterReturn, bobShots;
  int comboCount = 0;
  // DoModal does not return until the dialog closes, so the steps are handed over beforehand and
  // run on the open window. They only collect values into locals declared outside the lambda; the
  // checks follow once the dialog has gone.
  ui.Drive([&](HWND w) {
    wchar_t caption[80] = {};
    ::GetWindowTextW(w, caption, 80);
    title = caption;
    for (int i = 0; i < 3; ++i) tabs += ResultsTabName(w, i) + L"|";
    comboCount = static_cast<int>(::SendDlgItemMessageW(w, kResultsFilterCombo, CB_GETCOUNT, 0, 0));
    comboFirst = t::GetText(w, kResultsFilterCombo);
    shotsAll = t::GetText(w, 1378);
    t::SelectComboIndex(w, kResultsFilterCombo, 2);  // Rights
    shotsFiltered = t::GetText(w, 1378);
    // Bob's tab is opened while Ann's filter stands at Rights. He must still show all 4 shots, and
    // going back to tab 0 must bring Rights back for Ann.
    SelectResultsTab(w, 1);
    bobShots = t::GetText(w, 1378);
    SelectResultsTab(w, 0);
    comboAfterReturn = t::GetText(w, kResultsFilterCombo);
    t::SavePrintedScreenshot(w, "training_complete.png");
    return t::Click(w, IDOK);
  });
  dlg.DoModal(nullptr);
  CMessageSection texts;
  texts.LoadSubSection(RootMessageSection, L"TrainingComplete");
  EXPECT_EQ(title, texts.GetText(2));
  EXPECT_EQ(tabs, L"Ann|Bob|Cleo|");
  EXPECT_EQ(comboCount, 3);
  EXPECT_EQ(comboFirst, texts.GetText(172));
  EXPECT_EQ(shotsAll, L"5");
  EXPECT_EQ(shotsFiltered, L"2");
  EXPECT_EQ(bobShots, L"4");
  EXPECT_EQ(comboAfterReturn, L"Rights");
  // The dialog object still answers for its filters after its window has closed: 2 for Ann, and 0,
  // all exercises, for Bob, whose combo was not touched.
  EXPECT_EQ(dlg.GetFilter(0), 2);
  EXPECT_EQ(dlg.GetFilter(1), 0);
}

TEST_F(ExerciseCompleteDlgTest, TheFinalScoresLeaveOutAShooterWithoutALog) {
  CExerciseCompleteDlg dlg(outputs);
  dlg.SetTraining(training.get());
  dlg.SetFrame(&frame);
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    dlg.OnAnnounce();
    return t::Click(w, IDOK);
  });
  dlg.DoModal(nullptr);
  ASSERT_FALSE(frame.sequences.empty());
  // The numbers are kills in the order of the training: Ann 2 + 2 = 4, Bob 1. Cleo would come
  // third and adds no file.
  EXPECT_EQ(frame.sequences[0], (std::vector<std::string>{"FinalScores.wav", "4.wav", "1.wav"}));
  EXPECT_EQ(frame.sequenceFlags[0], 0x20002u);
}

TEST_F(ExerciseCompleteDlgTest, PrintingTakesTheRangeAsShootersAndThePdfIsTheCurrentShooters) {
  CExerciseCompleteDlg dlg(outputs);
  dlg.SetTraining(training.get());
  dlg.SetFrame(&frame);
  const CString folder = t::OwnDataFolder(L"vk_training_complete");
  outputs.savePath = folder + L"ann";
  t::UiRecorder ui;
  PageLog printedRange, printedAll, saved;
  ui.Drive([&](HWND w) {
    // A range of 2 to 2 picks the second shooter, Bob. The 0 to 0 set further down picks no range,
    // and then both shooters with shots are printed while Cleo gets no page.
    outputs.from = outputs.to = 2;
    t::Click(w, kResultsPrintAll);
    printedRange = outputs.log;
    // Each output is copied and the log emptied before the next click, so the three results are
    // compared separately.
    outputs.log.clear();
    outputs.from = outputs.to = 0;
    t::Click(w, kResultsPrintAll);
    printedAll = outputs.log;
    outputs.log.clear();
    t::Click(w, kResultsSavePdf);
    saved = outputs.log;
    return t::Click(w, IDOK);
  });
  dlg.DoModal(nullptr);
  EXPECT_EQ(printedRange, (PageLog{"ChoosePrinter Velkora training results 3", "Begin 1", "Bob 4", "Finish"}));
  EXPECT_EQ(printedAll, (PageLog{"ChoosePrinter Velkora training results 3", "Begin 2", "Ann 5", "Bob 4", "Finish"}));
  EXPECT_EQ(saved, (PageLog{"Begin 1", "Ann 5", "Finish"}));
  EXPECT_TRUE(ui.boxes().empty());
  // savePath was given without an extension, so the file is looked for as ann.pdf. This has to
  // come before the folder is removed.
  EXPECT_NE(GetFileAttributesW((folder + L"ann.pdf").GetString()), INVALID_FILE_ATTRIBUTES);
  t::RemoveOwnDataFolder(folder);
}

// The real report and PDF writer: the runner checks the file (qpdf --check, and pdftotext finds
// the shooter and his shots, as listed beside it).
TEST_F(ExerciseCompleteDlgTest, SavePdfWritesTheCurrentShootersResultsWithTheRealWriter) {
  RealPdfOutputs real(L"vk_training_pdf");
  CExerciseCompleteDlg dlg(real.outputs);
  dlg.SetTraining(training.get());
  t::UiRecorder ui;
  // The answer is registered before the dialog runs, because the click on Save does not return
  // until the file question has been answered.
  ui.AnswerSaveFile((real.folder + L"bob-training").GetString());
  ui.Drive([&](HWND w) {
    // The dialog opens on Ann's tab; moving to tab 1 makes Bob the current shooter, whose name the
    // file is checked for.
    SelectResultsTab(w, 1);
    t::Click(w, kResultsSavePdf);
    return t::Click(w, IDOK);
  });
  dlg.DoModal(nullptr);
  // A message box during the save means something went wrong, so its text becomes the failure
  // message.
  for (const auto& box : ui.boxes()) ADD_FAILURE() << t::Utf8(box.text);
  real.Check(L"bob-training.pdf", "Bob\nShots\nKill\nMiss\n");
}

}  // namespace
