// The multi-shooter training dialog on its real window, over an access file with known passwords:
// sign-in by row and by the administrator, the wrong-password notice, the credit notice and the
// credits dialog, OK handing the entries over.
#include "sessions/win/multi_shooter_training_dlg.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "data/exercise.h"
#include "data/exercise_plan.h"
#include "data/multi_shooter_training.h"
#include "data/random_source.h"
#include "data/user_details.h"
#include "data/win/exercise_editor_dlgs.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "quiet_results_outputs.h"
#include "sessions/win/session_results_dlg.h"
#include "sessions/win/squad_credits_dlg.h"
#include "squad_test_support.h"
#include "win_test_support.h"

namespace {

namespace t = vk::testing;
namespace ts = training_setup;

// Gives the same number on every draw, so nothing the plans or the dialog take from it changes
// from run to run.
class TrainingTestRandom : public RandomSource {
 public:
  int Next() override { return 16384; }
};

// Counts up before returning, so the first id is 1. The frame lends one counter to the dialog, and
// the tests build their target training on that same counter, so ids from both sides stay
// distinct.
struct TrainingTestIds : EngineIdSource {
  std::int32_t last = 0;
  std::int32_t NewId() override { return ++last; }
};

// The administrator's question answered with the password the test types.
class AdministratorAnswers : public PasswordQuestions {
 public:
  CString typed;
  int asked = 0;
  // The dialog reaches this through the pointer SetUp installs. CheckPassword gives 2 for the
  // administrator's password, so any other result is a refusal. The count goes up before the
  // check, which means a refused question is counted too.
  bool AskPassword(UserAccessFile& access, int, ProjectorMessageTarget*) override {
    ++asked;
    return access.CheckPassword(typed) == 2;
  }
  // Refuses and leaves the string as it came.
  bool AskNewPassword(const AccessShooter*, CString&) override { return false; }
};

// The trap editor's own dialogs are not asked here.
struct TrainingEditorDialogs : ExerciseEditorDialogs {
  // 2 is IDCANCEL, so an editor that did open one of these dialogs would see it cancelled, with
  // its arguments untouched.
  int EditGun(HWND, CGunDetails&, double, unsigned) override { return 2; }
  int EditReleaseDelays(HWND) override { return 2; }
  int ChooseLayout(HWND, const CString&, CString&) override { return 2; }
  int DefineTrapLayout(HWND, TrapLayoutValues&, EngineIdSource*) override { return 2; }
  int Exchange(HWND, CString&, CString&) override { return 2; }
  bool SaveFile(OPENFILENAMEW&) override { return false; }
};

class NoCreditsPrinter : public QuietResultsOutputs {};

// The dialog gets its current shooter, ids, editor dialogs and outputs here. The current shooter
// starts as null; the first test sets it before building the dialog, while the others leave it
// null and still find the first shooter in row 0.
struct TrainingTestFrame : TrainingDialogFrame {
  CUserDetails* current = nullptr;
  TrainingTestIds ids;
  TrainingEditorDialogs editors;
  NoCreditsPrinter outputs;
  CUserDetails* CurrentShooter() override { return current; }
  EngineIdSource& EngineObjects() override { return ids; }
  ExerciseEditorDialogs& EditorDialogs() override { return editors; }
  ResultsOutputs& CreditOutputs() override { return outputs; }
};

// Each test starts with three shooters who have passwords of their own, an administrator password
// and two saved plans. The setup goes through the same access file and plan classes that the
// dialog then reads, so the tests exercise real files.
class MultiShooterTrainingDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(t::ProgramFolder(), L"eng"));
    // This hands out a pointer to a fixture member, so TearDown has to set it back to null before
    // the fixture is destroyed.
    SetPasswordQuestions(&answers);
    const wchar_t* names[] = {L"Ann Example", L"Bob Sample", L"Cleo Trial"};
    CUserDetailsArray& users = Users(*app.app);
    for (int i = 0; i < 3; ++i) {
      CUserDetails* user = users.Add(std::make_unique<CUserDetails>(*app.app, names[i]));
      // The ids must be 1 to 3, because the access file below is made for those ids and each
      // password is stored under i + 1.
      user->UserID = i + 1;
      shooters.push_back(user);
    }
    // The first test expects yardage 16 for this shooter as well as for the others, so a handicap
    // of 23 shows that the dialog does not start a row from the handicap.
    shooters[1]->Handicap = 23;
    ASSERT_TRUE(app.MakeAccessFile({1, 2, 3}));
    UserAccessFile admin(*app.app, nullptr);
    // The check must give 2, the administrator's level, on the password the test access file is
    // made with. The same object then replaces it with the one the tests type.
    ASSERT_EQ(admin.CheckPassword(L"quorbix"), 2);
    ASSERT_EQ(admin.ChangeAdministratorPassword(L"boss"), 1);
    const wchar_t* own[] = {L"ann1", L"bob1", L"cleo1"};
    for (int i = 0; i < 3; ++i) {
      AccessShooter shooter{i + 1, names[i]};
      UserAccessFile file(*app.app, &shooter);
      // The shooter's own record is loaded before the password is set, so that the change applies
      // to that shooter's entry.
      ASSERT_TRUE(file.LoadCurrentUserLevel());
      const CString password = own[i];
      ASSERT_EQ(file.SetPassword(&password, 0), 1);
    }
    // The dialog lists this plan at index 0 and the next at index 1. The different exercise
    // counts, 2 and 1, let the tests tell the plans apart and give the credit test its price.
    SavePlan(L"Doubles", 2, L"Watch the second bird.");
    SavePlan(L"Singles", 1, L"");
  }
  void TearDown() override { SetPasswordQuestions(nullptr); }
  // Builds a trap plan with numbered exercises, so two exercises under "Doubles" become "Doubles
  // 1" and "Doubles 2", and stores it where the dialog looks for plans.
  void SavePlan(const wchar_t* name, int exercises, const wchar_t* guidance) {
    ExercisePlan plan(*app.app, random, exercise::kTrapPlan);
    plan.Name = name;
    plan.Guidance = guidance;
    for (int i = 0; i < exercises; ++i) {
      CExercise* e = plan.AddExercise(plan.MakeExercise());
      e->Name.Format(L"%ls %d", name, i + 1);
      e->ExerciseType = exercise::kRandomAngle;
    }
    // Save writes no guidance: a plan with guidance is written as an export is.
    const CString guidanceText = guidance;
    // The path is built from the plan's name in the application's data folder, so a plan written
    // as an export still turns up in the dialog's list beside a saved one.
    const CString path = app.app->DataFilePath((CString(name) + L".vkx").GetString());
    ASSERT_EQ(guidanceText.IsEmpty() ? plan.Save() : plan.Write(path, nullptr, &guidanceText), 0);
  }
  // Turns on charging in the header and gives the first shooter a credit. Credit is kept as a
  // negative counter, so Charge(10) stores -10.
  void Charge(int annCredit) {
    UserAccessFile header(*app.app, nullptr);
    ASSERT_EQ(header.WriteHeader(true, true, kPayShootersPay | kPayRefuseUncovered), 0);
    AccessShooter ann{1, L""};
    UserAccessFile file(*app.app, &ann);
    ASSERT_TRUE(file.LoadCurrentUserLevel());
    file.SetCounter2(-annCredit);
    // Drops what was cached from the access file, so the dialog reads the new header and counter.
    UserAccessFile::ResetCache();
  }

  // Declared first and so destroyed last: the other members and each test's dialog refer to it,
  // and the shooter pointers lead to users it holds.
  t::SquadApp app;
  TrainingTestRandom random;
  TrainingTestFrame frame;
  AdministratorAnswers answers;
  UserPointers shooters;
};

// Looks for one pixel of exactly this colour with no tolerance, so a blended edge pixel does not
// count and some part of the notice must be drawn in the pure colour.
bool HasRedPixel(const std::vector<unsigned>& pixels) {
  for (unsigned p : pixels)
    if (p == 0xC00000u) return true;
  return false;
}

// Controls of a row are addressed as the base id plus the row number: row 0 is the current
// shooter, rows 1 and 2 the other two, and row 3 stays empty.
TEST_F(MultiShooterTrainingDlgTest, RowsSignInByPasswordAndTheAdministratorAndOkHandsTheEntriesOver) {
  frame.current = shooters[0];
  CMultiShooterTrainingDlg dlg(*app.app, random, frame);
  EXPECT_EQ(dlg.CountPlans(), 2);
  t::UiRecorder ui;
  bool loginFirst = false, setupHiddenFirst = false, okOffFirst = false, noticeShown = false, noticeHidden = false;
  bool redSeen = false, signedInSetup = false, rowsSignedByAdmin = false, okOnAfter = false;
  std::wstring standOfRow1;
  // The callback runs while DoModal is showing the window. It only stores what it sees, and the
  // checks follow once the dialog has closed. Its return value reports whether the last click went
  // through.
  ui.Drive([&](HWND w) {
    loginFirst = t::IsVisible(w, IDC_TRAINING_LOGIN) && t::IsVisible(w, IDC_TRAINING_PASSWORD);
    setupHiddenFirst = !t::IsVisible(w, IDC_TRAINING_STAND) && !t::IsVisible(w, IDC_TRAINING_PLAN);
    okOffFirst = !t::IsEnabled(w, IDOK);
    t::SetText(w, IDC_TRAINING_PASSWORD, L"nope");
    t::Click(w, IDC_TRAINING_LOGIN);
    noticeShown = t::IsVisible(w, IDC_TRAINING_WRONG_PASSWORD);
    std::vector<unsigned> pixels;
    t::SavePrintedScreenshot(w, "training_wrong_password.png", &pixels);
    redSeen = HasRedPixel(pixels);
    // Editing the password must be enough to hide the notice, so the next line looks before the
    // login button is pressed again.
    t::SetText(w, IDC_TRAINING_PASSWORD, L"ann1");
    noticeHidden = !t::IsVisible(w, IDC_TRAINING_WRONG_PASSWORD);
    t::Click(w, IDC_TRAINING_LOGIN);
    signedInSetup = t::IsVisible(w, IDC_TRAINING_STAND) && !t::IsVisible(w, IDC_TRAINING_PASSWORD);
    // Bob and Cleo are present; the administrator's password in Bob's row signs both in.
    t::Click(w, IDC_TRAINING_PRESENT + 1);
    t::Click(w, IDC_TRAINING_PRESENT + 2);
    t::SetText(w, IDC_TRAINING_PASSWORD + 1, L"boss");
    t::Click(w, IDC_TRAINING_LOGIN + 1);
    // Row 2 had nothing typed into it and still shows its plan list, which proves the one
    // administrator password covered both present rows. Row 3 was not marked present and must stay
    // without one.
    rowsSignedByAdmin = t::IsVisible(w, IDC_TRAINING_PLAN + 1) && t::IsVisible(w, IDC_TRAINING_PLAN + 2) &&
                        !t::IsVisible(w, IDC_TRAINING_PLAN + 3);
    standOfRow1 = t::GetText(w, IDC_TRAINING_STAND + 1);
    t::SelectComboIndex(w, IDC_TRAINING_PLAN + 2, 1);  // Cleo: Singles
    t::SelectComboIndex(w, IDC_TRAINING_ROUNDS, 1);    // 10 rounds
    okOnAfter = t::IsEnabled(w, IDOK);
    t::SavePrintedScreenshot(w, "multi_shooter_training.png");
    return t::Click(w, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(nullptr), 1);
  EXPECT_TRUE(loginFirst);
  EXPECT_TRUE(setupHiddenFirst);
  EXPECT_TRUE(okOffFirst);
  EXPECT_TRUE(noticeShown);
  EXPECT_TRUE(redSeen);
  EXPECT_TRUE(noticeHidden);
  EXPECT_TRUE(signedInSetup);
  EXPECT_TRUE(rowsSignedByAdmin);
  EXPECT_EQ(standOfRow1, L"Stand 2");
  EXPECT_TRUE(okOnAfter);
  // A complete setup goes through without a question or an error box.
  EXPECT_TRUE(ui.boxes().empty());
  MultiShooterTraining target(*app.app, frame.ids);
  // The entries move into the target, so the count is 3 the first time and the second call finds
  // nothing left.
  ASSERT_EQ(dlg.TakeTraining(target), 3);
  EXPECT_EQ(dlg.TakeTraining(target), 0);  // taken once
  EXPECT_EQ(target.GetRoundsPerExercise(), 10);
  // The first two rows never chose a plan and so keep the first in the list, with 2 exercises. The
  // stand is the row number plus one.
  const struct {
    CUserDetails* user;
    int stand, yardage;
    const wchar_t* plan;
    int exercises;
  } expected[] = {
      {shooters[0], 1, 16, L"Doubles", 2}, {shooters[1], 2, 16, L"Doubles", 2}, {shooters[2], 3, 16, L"Singles", 1}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TrainingShooter* entry = target.GetShooter(i);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->user, expected[i].user);
    EXPECT_EQ(entry->stand, expected[i].stand);
    EXPECT_EQ(entry->yardage, expected[i].yardage);
    ASSERT_NE(entry->plan, nullptr);
    EXPECT_EQ(entry->plan->Name, expected[i].plan);
    EXPECT_EQ(entry->plan->GetExerciseCount(), expected[i].exercises);
  }
}

// The first shooter has credit for 10 targets, but 25 rounds of a plan with 2 exercises need 50,
// so OK stays off. Once the credit is 110 the notice goes and OK comes on.
TEST_F(MultiShooterTrainingDlgTest, ShortCreditShowsTheNoticeAndTheCreditsDialogClearsIt) {
  Charge(10);
  // The dialog asks for the administrator's password once in this run, and this answer lets it
  // open the credits.
  answers.typed = L"boss";
  CMultiShooterTrainingDlg dlg(*app.app, random, frame);
  t::UiRecorder ui;
  bool noticeShown = false, creditsShown = false, okOff = false, noticeGone = false, okOn = false;
  std::wstring notice;
  ui.Drive([&](HWND w) {
    t::SetText(w, IDC_TRAINING_PASSWORD, L"ann1");
    t::Click(w, IDC_TRAINING_LOGIN);
    noticeShown = t::IsVisible(w, IDC_TRAINING_CREDIT_NOTICE);
    notice = t::GetText(w, IDC_TRAINING_CREDIT_NOTICE);
    creditsShown = t::IsVisible(w, IDC_TRAINING_CREDITS) && t::IsEnabled(w, IDC_TRAINING_CREDITS);
    okOff = !t::IsEnabled(w, IDOK);
    // The click returns only after the credits dialog has closed, so the two lines below see the
    // training dialog with the credit worked out again.
    t::Click(w, IDC_TRAINING_CREDITS);  // the credits dialog, driven below
    noticeGone = !t::IsVisible(w, IDC_TRAINING_CREDIT_NOTICE) && !t::IsVisible(w, IDC_TRAINING_CREDITS);
    okOn = t::IsEnabled(w, IDOK);
    return t::Click(w, IDCANCEL);
  });
  int creditRows = 0;
  // The second callback takes the second window to open. It has to be queued before DoModal, since
  // that window opens inside the first callback.
  ui.Drive([&](HWND credits) {
    creditRows = static_cast<int>(::SendDlgItemMessageW(credits, IDC_CREDITS_LIST, LVM_GETITEMCOUNT, 0, 0));
    // Ann pays for 100 more targets: the counter becomes -110.
    AccessShooter ann{1, L""};
    UserAccessFile file(*app.app, &ann);
    // The new counter is written straight to the access file instead of through the list, so the
    // training dialog must read the file again to notice it.
    if (file.LoadCurrentUserLevel()) file.SetCounter2(-110);
    return 1;  // as if the edits were written at OK
  });
  // 2 is IDCANCEL: the first callback leaves by Cancel even though OK has become available.
  EXPECT_EQ(dlg.DoModal(nullptr), 2);
  EXPECT_EQ(answers.asked, 1);
  EXPECT_TRUE(noticeShown);
  EXPECT_NE(notice.find(L"Ann Example"), std::wstring::npos) << t::Utf8(notice);
  EXPECT_NE(notice.find(L"50"), std::wstring::npos) << t::Utf8(notice);  // 25 rounds x 2 exercises
  EXPECT_TRUE(creditsShown);
  EXPECT_TRUE(okOff);
  EXPECT_EQ(creditRows, 1);  // the signed-in present rows only
  EXPECT_TRUE(noticeGone);
  EXPECT_TRUE(okOn);
}

// With sign-in and charging switched off in the header, both rows count without a password, and
// the only thing that can hold OK back is the doubled shooter.
TEST_F(MultiShooterTrainingDlgTest, AShooterChosenTwiceIsAskedAboutAndANoKeepsTheDialogOpen) {
  UserAccessFile header(*app.app, nullptr);
  ASSERT_EQ(header.WriteHeader(false, false, 0), 0);
  UserAccessFile::ResetCache();
  CMultiShooterTrainingDlg dlg(*app.app, random, frame);
  t::UiRecorder ui;
  bool stillOpen = false;
  ui.Drive([&](HWND w) {
    t::Click(w, IDC_TRAINING_PRESENT + 1);
    t::SelectComboIndex(w, IDC_TRAINING_SHOOTER + 1, 0);  // Ann again
    // The answer is queued before the click, because the question opens and closes inside it.
    ui.Answer(IDNO);
    t::Click(w, IDOK);
    stillOpen = IsWindowVisible(w) != FALSE;
    ui.Answer(IDYES);
    return t::Click(w, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(nullptr), 1);
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_NE(ui.boxes()[0].text.find(L"Ann Example"), std::wstring::npos);
  MultiShooterTraining target(*app.app, frame.ids);
  // Yes keeps both rows, so the same shooter is handed over twice.
  EXPECT_EQ(dlg.TakeTraining(target), 2);
}

TEST_F(MultiShooterTrainingDlgTest, ThePlanGuidanceIsShownAndAnAdHocPlanJoinsTheRowsList) {
  UserAccessFile header(*app.app, nullptr);
  ASSERT_EQ(header.WriteHeader(false, false, 0), 0);
  UserAccessFile::ResetCache();
  CMultiShooterTrainingDlg dlg(*app.app, random, frame);
  t::UiRecorder ui;
  bool guidanceOn = false, guidanceOffAfter = false;
  std::wstring planShown;
  int plansAfter = 0;
  ui.Drive([&](HWND w) {
    // A start index of -1 makes the search cover the whole list, and the exact match finds the
    // plan wherever the list puts it.
    const int doubles = static_cast<int>(::SendDlgItemMessageW(
        w, IDC_TRAINING_PLAN, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"Doubles")));
    t::SelectComboIndex(w, IDC_TRAINING_PLAN, doubles);  // with guidance
    guidanceOn = t::IsEnabled(w, IDC_TRAINING_GUIDANCE);
    // The guidance appears in a message box, which the recorder keeps for the checks on its
    // caption and text below.
    t::Click(w, IDC_TRAINING_GUIDANCE);
    t::Click(w, IDC_TRAINING_AD_HOC_FIRST);  // the trap editor, driven below
    // The editor has closed by now, so the row should already show the new plan. The list holds
    // the two saved plans and this one, 3 in all, and the guidance button goes off because the new
    // plan has none.
    planShown = t::GetText(w, IDC_TRAINING_PLAN);
    plansAfter = static_cast<int>(::SendDlgItemMessageW(w, IDC_TRAINING_PLAN, CB_GETCOUNT, 0, 0));
    guidanceOffAfter = !t::IsEnabled(w, IDC_TRAINING_GUIDANCE);
    return t::Click(w, IDOK);
  });
  ui.Drive([](HWND editor) {
    t::SetText(editor, IDC_EXERCISE_NAME, L"Quick pair");
    return t::Click(editor, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(nullptr), 1);
  EXPECT_TRUE(guidanceOn);
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, L"Doubles");
  // Searching backwards from position 0 is a test for a prefix, so the box may show more text
  // after the guidance.
  EXPECT_EQ(boxes[0].text.rfind(L"Watch the second bird.", 0), 0u) << t::Utf8(boxes[0].text);
  EXPECT_EQ(planShown, L"Ad hoc: Quick pair");
  EXPECT_EQ(plansAfter, 3);
  EXPECT_TRUE(guidanceOffAfter);
  MultiShooterTraining target(*app.app, frame.ids);
  ASSERT_EQ(dlg.TakeTraining(target), 1);
  ASSERT_NE(target.GetShooter(0)->plan, nullptr);
  EXPECT_EQ(target.GetShooter(0)->plan->adHoc, 1);
  EXPECT_EQ(target.GetShooter(0)->plan->Name, L"Ad hoc: Quick pair");
}

}  // namespace
