// The exercise editors on their real windows, driven as a user would, with their sub-dialogs
// answered by a recording stand-in (the wind and hit-criteria dialogs run for real).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/exercise.h"
#include "data/exercise_plan.h"
#include "data/random_source.h"
#include "data/win/exercise_editor_dlgs.h"
#include "data/win/shooting_option_dlgs.h"
#include "foundation/app_data.h"
#include "foundation/units.h"
#include "foundation/wind_speed.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "win_test_support.h"

namespace t = vk::testing;

namespace {

namespace ee = exercise_editing;

// Plans and exercises take their random source from here, so a result that depends on a draw is
// the same in every run.
class EditorTestRandom : public RandomSource {
 public:
  int Next() override { return 16384; }
};

// Answers the other items' dialogs and records what they were asked.
struct RecordingEditorDialogs : ExerciseEditorDialogs {
  int gunCalls = 0;
  unsigned gunFlags = 0;
  double gunEyeHeight = 0;
  // Address of the gun the editor handed over, not a copy. The wind and accuracy test compares it
  // with &e->gun to show that the exercise's own gun is edited.
  CGunDetails* gunEdited = nullptr;
  int releaseCalls = 0;
  int layoutCalls = 0;
  // Tests set IDOK or leave IDCANCEL; ChooseLayout turns that into the 1 or 2 the editor gets
  // back. trapAnswer works the same way for DefineTrapLayout.
  int layoutAnswer = IDCANCEL;
  CString chosenLayout;
  int trapCalls = 0;
  int trapAnswer = IDCANCEL;
  // What the editor passed in, kept apart from trapValues because DefineTrapLayout overwrites its
  // argument when it accepts.
  TrapLayoutValues trapAsked;
  TrapLayoutValues trapValues;
  int exchangeCalls = 0;

  // Accepts at once and changes the gauge, so that a caller which refreshes its gun summary
  // afterwards has something new to show.
  int EditGun(HWND, CGunDetails& gun, double eyeHeight, unsigned modeFlags) override {
    ++gunCalls;
    gunEdited = &gun;
    gunEyeHeight = eyeHeight;
    gunFlags = modeFlags;
    gun.gauge = 20;
    return 1;
  }
  int EditReleaseDelays(HWND) override {
    ++releaseCalls;
    return IDCANCEL;
  }
  // The path is written before the answer is decided, so a cancelled call also hands back
  // chosenLayout.
  int ChooseLayout(HWND, const CString&, CString& chosen) override {
    ++layoutCalls;
    chosen = chosenLayout;
    return layoutAnswer == IDOK ? 1 : 2;
  }
  // Copies the incoming values first, then overwrites them only when the answer is IDOK; a
  // cancelled call leaves the caller's values as they were.
  int DefineTrapLayout(HWND, TrapLayoutValues& values, EngineIdSource*) override {
    ++trapCalls;
    trapAsked = values;
    if (trapAnswer != IDOK) return 2;
    values = trapValues;
    return 1;
  }
  // Accepts with both texts empty, so an export goes on to the file dialog without an e-mail or
  // guidance.
  int Exchange(HWND, CString& email, CString& guidance) override {
    ++exchangeCalls;
    email.Empty();
    guidance.Empty();
    return 1;
  }
  // Passed on to the shared file dialog routine, so the paths queued with
  // UiRecorder::AnswerSaveFile decide where an export goes.
  bool SaveFile(OPENFILENAMEW& file) override { return vk::ui::RunSaveFileDialog(&file); }
};

// Tests share the global TheAppData, so the fixture sets the folder and units before each one. The
// random source and the recording dialogs are members and therefore outlive the plans and editors
// that a test body holds as locals.
class ExerciseEditors : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first because SectionText loads its subsections from the root section filled here;
    // with no texts the comparisons would mean nothing, so a failure stops the test.
    ASSERT_TRUE(LoadRootMessageSection(t::ProgramFolder(), L"eng"));
    UseAppDataSettings();
    TheAppData.installFolder = t::ProgramFolder();
    TheAppData.ImperialMeasures = 0;
    TheAppData.WindUnits = 0;
  }
  // TheAppData outlives the test, so a unit left changed would alter the numbers the next test
  // reads from its fields.
  void TearDown() override {
    TheAppData.ImperialMeasures = 0;
    TheAppData.WindUnits = 0;
  }
  std::unique_ptr<ExercisePlan> Plan(int type) { return std::make_unique<ExercisePlan>(TheAppData, random, type); }

  EditorTestRandom random;
  RecordingEditorDialogs dialogs;
};

// Expected wording is looked up in the same message sections as the dialogs use, so the tests
// don't depend on the exact phrasing. Needs the root section that SetUp loads.
CString SectionText(const wchar_t* section, UINT n) {
  CMessageSection texts;
  texts.LoadSubSection(RootMessageSection, section);
  return texts.GetText(n);
}

// Reads a cell through the control itself. The buffer starts zeroed, so a row that doesn't exist
// gives an empty string, and text over 127 characters is cut.
std::wstring Cell(HWND dlg, int id, int row, int column) {
  wchar_t text[128] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 128;
  SendDlgItemMessageW(dlg, id, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

int Rows(HWND dlg, int id) { return static_cast<int>(SendDlgItemMessageW(dlg, id, LVM_GETITEMCOUNT, 0, 0)); }

// A user's click on a list view row: it becomes the only selected one.
void ClickRow(HWND dlg, int id, int row) {
  // Index -1 addresses all rows: with state left at 0 under this mask, every selection and the
  // focus are cleared first. Without this step an earlier row would stay selected in a list that
  // allows several.
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendDlgItemMessageW(dlg, id, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  // The second message sets both bits on the one row. The control then notifies the dialog of the
  // change by itself, so no WM_NOTIFY has to be made up here.
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendDlgItemMessageW(dlg, id, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

// A double click on a cell, as the list view reports it.
void DoubleClickCell(HWND dlg, int id, int row, int column) {
  // Only the notification is sent; the control sees no mouse input, so the selection does not
  // move. Tests call ClickRow first when the row must be selected too.
  NMITEMACTIVATE click{};
  click.hdr.hwndFrom = GetDlgItem(dlg, id);
  click.hdr.idFrom = static_cast<UINT_PTR>(id);
  click.hdr.code = NM_DBLCLK;
  click.iItem = row;
  click.iSubItem = column;
  SendMessageW(dlg, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&click));
}

// The repeats typed into the cell editor and Enter pressed.
void TypeRepeats(HWND dlg, const wchar_t* text) {
  // Call DoubleClickCell first, so that the editor belongs to the cell that is meant.
  HWND editor = GetDlgItem(dlg, IDC_EXERCISE_CELL_EDIT);
  SetWindowTextW(editor, text);
  SendMessageW(editor, WM_CHAR, VK_RETURN, 0);
  // Lets anything that Enter posted rather than sent be handled before the caller reads the cell.
  t::PumpMessages();
}

// Each pair is a target number, counted from 1, and its repeats: {3, 2} is target 3 shown twice.
// The plan owns the exercise; the returned pointer is for later checks and is good only while the
// plan lives.
CExercise* AddLayoutExercise(ExercisePlan& plan, const wchar_t* name, std::vector<std::pair<int, int>> pairs) {
  CExercise* e = plan.AddExercise(plan.MakeExercise());
  e->Name = name;
  e->ExerciseType = exercise::kLayoutTargets;
  e->LayoutFile = L"default";
  for (const auto& p : pairs) e->AddTarget(p.first, p.second);
  return e;
}

// The function given to Drive runs once DoModal has opened the window, so it must be queued
// beforehand. It collects what it sees in locals, which are checked after the dialog has closed.
TEST_F(ExerciseEditors, EmptyPlanOpensWithOneExerciseAndATargetAddedTwiceGivesTwoPairs) {
  auto plan = Plan(exercise::kLayoutPlan);
  plan->Name = L"Drills";
  t::UiRecorder ui;
  std::wstring firstRow, layoutName, firstTargetRow, secondTargetRow;
  bool addOffFirst = false, deleteOn = false;
  ui.Drive([&](HWND dlg) {
    firstRow = Cell(dlg, IDC_EXERCISE_LIST, 0, 0);
    layoutName = t::GetText(dlg, IDC_EXERCISE_LAYOUT_NAME);
    // Nothing is selected in the layout's target list yet, so there is nothing to add.
    addOffFirst = !t::IsEnabled(dlg, IDC_EXERCISE_ADD_TARGET);
    // Delete is on here with a single exercise, unlike in the trap exercise editor, where it is
    // off in that case.
    deleteOn = t::IsEnabled(dlg, IDC_EXERCISE_DELETE);
    // Row 2 is the third target of the layout, so the stored target number is 3.
    ClickRow(dlg, IDC_EXERCISE_LAYOUT_TARGETS, 2);
    t::Click(dlg, IDC_EXERCISE_ADD_TARGET);
    // The second click must append another pair with 1 repeat, not raise the first pair's repeats
    // to 2.
    t::Click(dlg, IDC_EXERCISE_ADD_TARGET);
    firstTargetRow = Cell(dlg, IDC_EXERCISE_TARGETS, 0, 0) + L"|" + Cell(dlg, IDC_EXERCISE_TARGETS, 0, 1);
    secondTargetRow = Cell(dlg, IDC_EXERCISE_TARGETS, 1, 0) + L"|" + Cell(dlg, IDC_EXERCISE_TARGETS, 1, 1);
    t::SaveScreenshot(dlg, "exercise_editor.png");
    return t::Click(dlg, IDOK);
  });
  CEditExercisesDlg dlg(TheAppData, dialogs);
  dlg.SetPlan(plan.get(), L"default");
  ASSERT_EQ(dlg.DoModal(nullptr), 1);
  EXPECT_EQ(firstRow, SectionText(L"Exercises", ee::kFirstExerciseName).GetString());
  EXPECT_FALSE(layoutName.empty());
  EXPECT_TRUE(addOffFirst);
  EXPECT_TRUE(deleteOn);
  EXPECT_EQ(firstTargetRow, L"Tower and crosser|1");
  EXPECT_EQ(secondTargetRow, L"Tower and crosser|1");
  // The plan was empty when the dialog opened: this exercise is the one the editor created, stored
  // by OK.
  ASSERT_EQ(plan->GetExerciseCount(), 1);
  CExercise* e = plan->GetExercise(0);
  ASSERT_EQ(e->GetTargetCount(), 2);
  for (int i = 0; i < 2; ++i) {
    int repeats = 0;
    EXPECT_EQ(e->GetTarget(i, &repeats), 3);
    EXPECT_EQ(repeats, 1);
  }
  EXPECT_EQ(e->LayoutFile, L"default");
  EXPECT_EQ(e->ExerciseType, exercise::kLayoutTargets);
}

// While the rows still match the stored pairs, typed repeats go straight into the exercise, so
// Cancel does not take them back.
TEST_F(ExerciseEditors, TypedRepeatsReachThePairAtOnceAndOnlyOneToNinetyNineIsTaken) {
  auto plan = Plan(exercise::kLayoutPlan);
  CExercise* e = AddLayoutExercise(*plan, L"Pairs", {{1, 2}, {3, 2}, {4, 5}});
  t::UiRecorder ui;
  std::wstring afterFour, afterZero, afterText, afterBillion;
  ui.Drive([&](HWND dlg) {
    ClickRow(dlg, IDC_EXERCISE_TARGETS, 1);
    DoubleClickCell(dlg, IDC_EXERCISE_TARGETS, 1, 1);
    TypeRepeats(dlg, L"4");
    afterFour = Cell(dlg, IDC_EXERCISE_TARGETS, 1, 1);
    // One value below the range, one that is no number and one far above it. 1000000000 still fits
    // a 32-bit int, so it has to be refused for its size and not because it can't be read. The
    // first character picks the variable that receives the cell's text.
    for (auto* typed : {L"0", L"abc", L"1000000000"}) {
      // The editor is opened anew for each try; row 1 is still selected from the click above.
      DoubleClickCell(dlg, IDC_EXERCISE_TARGETS, 1, 1);
      TypeRepeats(dlg, typed);
      (typed[0] == L'0'   ? afterZero
       : typed[0] == L'a' ? afterText
                          : afterBillion) = Cell(dlg, IDC_EXERCISE_TARGETS, 1, 1);
    }
    return t::Click(dlg, IDCANCEL);
  });
  CEditExercisesDlg dlg(TheAppData, dialogs);
  dlg.SetPlan(plan.get(), L"default");
  ASSERT_EQ(dlg.DoModal(nullptr), 2);
  EXPECT_EQ(afterFour, L"4");
  // A refused entry leaves the cell at the last accepted value, the 4 typed before.
  EXPECT_EQ(afterZero, L"4");
  EXPECT_EQ(afterText, L"4");
  EXPECT_EQ(afterBillion, L"4");
  int repeats = 0;
  EXPECT_EQ(e->GetTarget(1, &repeats), 3);
  EXPECT_EQ(repeats, 4);  // even though cancelled
  // The neighbouring pair keeps its own 2 repeats, so the edit reached just the row that was
  // clicked.
  EXPECT_EQ(e->GetTarget(0, &repeats), 1);
  EXPECT_EQ(repeats, 2);
}

// Once rows have been added or removed, a row number no longer names the same stored pair, so
// typed repeats must stay in the list until OK.
TEST_F(ExerciseEditors, RepeatsTypedAfterARowWasAddedWaitForOk) {
  auto plan = Plan(exercise::kLayoutPlan);
  CExercise* e = AddLayoutExercise(*plan, L"Pairs", {{1, 2}, {3, 2}});
  t::UiRecorder ui;
  ui.Drive([&](HWND dlg) {
    ClickRow(dlg, IDC_EXERCISE_LAYOUT_TARGETS, 0);
    // Target 1 is appended with 1 repeat, so the rows are (1, 2), (3, 2), (1, 1).
    t::Click(dlg, IDC_EXERCISE_ADD_TARGET);
    // Makes the first row the only selected one, so that Remove takes (1, 2) and nothing else.
    ClickRow(dlg, IDC_EXERCISE_TARGETS, 0);
    t::Click(dlg, IDC_EXERCISE_REMOVE_TARGETS);  // rows: (3, 2), (1, 1)
    ClickRow(dlg, IDC_EXERCISE_TARGETS, 1);
    DoubleClickCell(dlg, IDC_EXERCISE_TARGETS, 1, 1);
    // The 7 goes to (1, 1), now in row 1. Written at once by row number, it would have turned the
    // stored pair (3, 2) into (3, 7).
    TypeRepeats(dlg, L"7");
    return t::Click(dlg, IDCANCEL);
  });
  CEditExercisesDlg dlg(TheAppData, dialogs);
  dlg.SetPlan(plan.get(), L"default");
  ASSERT_EQ(dlg.DoModal(nullptr), 2);
  int repeats = 0;
  // Row 1 is no longer the second pair: the cancelled dialog left the pairs alone.
  EXPECT_EQ(e->GetTarget(1, &repeats), 3);
  EXPECT_EQ(repeats, 2);
}

TEST_F(ExerciseEditors, TheLastExerciseMovedUpReordersThePlanOnOk) {
  auto plan = Plan(exercise::kLayoutPlan);
  for (auto* name : {L"A", L"B", L"C"}) AddLayoutExercise(*plan, name, {{1, 1}});
  t::UiRecorder ui;
  ui.Drive([&](HWND dlg) {
    ClickRow(dlg, IDC_EXERCISE_LIST, 2);
    // Row 2 changes places with row 1: A, B, C becomes A, C, B.
    t::Click(dlg, IDC_EXERCISE_UP);
    return t::Click(dlg, IDOK);
  });
  CEditExercisesDlg dlg(TheAppData, dialogs);
  dlg.SetPlan(plan.get(), L"default");
  ASSERT_EQ(dlg.DoModal(nullptr), 1);
  ASSERT_EQ(plan->GetExerciseCount(), 3);
  EXPECT_EQ(plan->GetExercise(0)->Name, L"A");
  EXPECT_EQ(plan->GetExercise(1)->Name, L"C");
  EXPECT_EQ(plan->GetExercise(2)->Name, L"B");
  // The moved exercise still has its pair, so the targets travel with it.
  EXPECT_EQ(plan->GetExercise(1)->GetTargetCount(), 1);
}

// Pairs refer to targets by number within a layout, so choosing a different layout empties the
// list, while choosing the current one must keep it.
TEST_F(ExerciseEditors, TheSameLayoutFromTheChooserChangesNothingAnotherIsLoaded) {
  auto plan = Plan(exercise::kLayoutPlan);
  AddLayoutExercise(*plan, L"A", {{1, 1}, {2, 3}});
  t::UiRecorder ui;
  // rowsAfterOther starts at -1 so that the expected 0 can come only from reading the list.
  int rowsBefore = 0, rowsAfterSame = 0, rowsAfterOther = -1, layoutRowsOther = 0;
  std::wstring nameBefore, nameAfterSame, nameAfterOther;
  ui.Drive([&](HWND dlg) {
    rowsBefore = Rows(dlg, IDC_EXERCISE_TARGETS);
    nameBefore = t::GetText(dlg, IDC_EXERCISE_LAYOUT_NAME);
    // Set while the editor is open: the recorder is consulted on each click, so its answer can
    // differ between two clicks.
    dialogs.layoutAnswer = IDOK;
    // A full path in other letter case, yet the same layout as the "default" the editor was opened
    // with. Comparing the raw strings would take it for a new one and drop the two pairs.
    dialogs.chosenLayout = TheAppData.installFolder + L"Layouts4\\DEFAULT.wdf";
    t::Click(dlg, IDC_EXERCISE_LAYOUT);
    rowsAfterSame = Rows(dlg, IDC_EXERCISE_TARGETS);
    nameAfterSame = t::GetText(dlg, IDC_EXERCISE_LAYOUT_NAME);
    dialogs.chosenLayout = TheAppData.installFolder + L"Layouts4\\trap-american-single.wdf";
    t::Click(dlg, IDC_EXERCISE_LAYOUT);
    rowsAfterOther = Rows(dlg, IDC_EXERCISE_TARGETS);
    layoutRowsOther = Rows(dlg, IDC_EXERCISE_LAYOUT_TARGETS);
    nameAfterOther = t::GetText(dlg, IDC_EXERCISE_LAYOUT_NAME);
    return t::Click(dlg, IDCANCEL);
  });
  CEditExercisesDlg dlg(TheAppData, dialogs);
  dlg.SetPlan(plan.get(), L"default");
  ASSERT_EQ(dlg.DoModal(nullptr), 2);
  EXPECT_EQ(dialogs.layoutCalls, 2);
  EXPECT_EQ(rowsBefore, 2);
  EXPECT_EQ(rowsAfterSame, 2);
  EXPECT_EQ(nameAfterSame, nameBefore);
  EXPECT_EQ(rowsAfterOther, 0);
  EXPECT_GT(layoutRowsOther, 0);
  EXPECT_NE(nameAfterOther, nameBefore);
  // The chosen path is reduced to its bare name, without folder and extension, the form in which
  // exercises store a layout.
  EXPECT_EQ(dlg.LayoutFile(), L"trap-american-single");
}

// Three windows are driven in the order they open: the editor, then the wind dialog, then the
// accuracy dialog. The queue must match the order of the clicks in the first function.
TEST_F(ExerciseEditors, WindAndAccuracyAreStoredAndTheSummariesFollowTheGunEditorIsAskedForAnExerciseGun) {
  auto plan = Plan(exercise::kLayoutPlan);
  CExercise* e = AddLayoutExercise(*plan, L"A", {{1, 1}});
  // Accuracy starts switched off, so the first summary has to be the text for no accuracy.
  e->EnablePointingAccuracy = 0;
  t::UiRecorder ui;
  std::wstring windBefore, windAfter, accuracyBefore, accuracyAfter, gunAfter;
  ui.Drive([&](HWND dlg) {
    windBefore = t::GetText(dlg, IDC_EXERCISE_WIND_SUMMARY);
    accuracyBefore = t::GetText(dlg, IDC_EXERCISE_ACCURACY_MODE);
    // The click returns when the wind dialog has been closed by its own function below, so the
    // summary read next is the updated one.
    t::Click(dlg, IDC_EXERCISE_WIND);
    windAfter = t::GetText(dlg, IDC_EXERCISE_WIND_SUMMARY);
    t::Click(dlg, IDC_EXERCISE_ACCURACY);
    accuracyAfter = t::GetText(dlg, IDC_EXERCISE_ACCURACY_MODE);
    t::Click(dlg, IDC_EXERCISE_GUN);
    gunAfter = t::GetText(dlg, IDC_EXERCISE_GUN_SUMMARY);
    t::Click(dlg, IDC_EXERCISE_RELEASE);
    return t::Click(dlg, IDCANCEL);
  });
  ui.Drive([](HWND wind) {
    t::SetText(wind, IDC_WIND_DIRECTION_LOWEST, L"90");
    t::SetText(wind, IDC_WIND_DIRECTION_HIGHEST, L"180");
    t::SetText(wind, IDC_WIND_SPEED_LOWEST, L"2");
    t::SetText(wind, IDC_WIND_SPEED_HIGHEST, L"10");
    return t::Click(wind, IDOK);
  });
  ui.Drive([](HWND accuracy) {
    t::Click(accuracy, IDC_HIT_CRITERIA_ON);
    // A click toggles the box, so if it was already on, the first click turned it off and a second
    // is needed. Either way it ends up checked.
    if (IsDlgButtonChecked(accuracy, IDC_HIT_CRITERIA_ON) != BST_CHECKED) t::Click(accuracy, IDC_HIT_CRITERIA_ON);
    t::SetText(accuracy, IDC_HIT_CRITERIA_SIZE, L"0.2");
    return t::Click(accuracy, IDOK);
  });
  CEditExercisesDlg dlg(TheAppData, dialogs);
  dlg.SetPlan(plan.get(), L"default");
  // The editor itself is cancelled, yet the values below are stored: accepted sub-dialogs write to
  // the exercise directly.
  ASSERT_EQ(dlg.DoModal(nullptr), 2);
  EXPECT_EQ(e->WindDirectionMin, 90);
  EXPECT_EQ(e->WindDirectionMax, 180);
  EXPECT_DOUBLE_EQ(e->WindSpeedMin, 2);
  EXPECT_DOUBLE_EQ(e->WindSpeedMax, 10);
  EXPECT_NE(windBefore, windAfter);
  // WindUnits is 0 from SetUp, so speeds are shown in m/s, with two decimals.
  EXPECT_EQ(windAfter, L"2.00 to 10.00 m/s, from 90° to 180°");
  EXPECT_EQ(e->EnablePointingAccuracy, 1);
  EXPECT_DOUBLE_EQ(e->PointingAccuracy, 0.2);
  EXPECT_EQ(accuracyBefore, SectionText(L"Exercises", ee::kNoAccuracySummary).GetString());
  // rfind with position 0 matches only at the start, so this checks how the summary begins and
  // leaves the rest open.
  EXPECT_EQ(accuracyAfter.rfind(L"Within 0.20 m", 0), 0u) << t::Utf8(accuracyAfter);
  EXPECT_EQ(dialogs.gunCalls, 1);
  EXPECT_EQ(dialogs.gunFlags, 10u);
  EXPECT_DOUBLE_EQ(dialogs.gunEyeHeight, 1.8);
  EXPECT_EQ(dialogs.gunEdited, &e->gun);
  // The 20 comes from EditGun, so the summary was rebuilt after the gun dialog returned.
  EXPECT_EQ(gunAfter.rfind(L"Gauge 20.00", 0), 0u) << t::Utf8(gunAfter);
  EXPECT_EQ(dialogs.releaseCalls, 1);
}

TEST_F(ExerciseEditors, OneExerciseHidesThePlanAndTheCallersExerciseLivesOnEdited) {
  // Lives on the stack and belongs to the test: the editor may change it but must not delete it.
  CExercise exercise(TheAppData, random);
  exercise.Name = L"Alone";
  exercise.ExerciseType = exercise::kLayoutTargets;
  exercise.AddTarget(2, 2);
  t::UiRecorder ui;
  bool groupVisible = true, listVisible = true;
  std::wstring caption;
  ui.Drive([&](HWND dlg) {
    groupVisible = t::IsVisible(dlg, IDC_EXERCISE_LIST_GROUP);
    listVisible = t::IsVisible(dlg, IDC_EXERCISE_LIST);
    wchar_t text[128] = {};
    GetWindowTextW(dlg, text, 128);
    caption = text;
    t::SetText(dlg, IDC_EXERCISE_NAME, L"Alone again");
    return t::Click(dlg, IDOK);
  });
  {
    // The inner block destroys the dialog before the exercise is looked at, so a destructor that
    // freed or reset it would show up in the checks.
    CEditExercisesDlg dlg(TheAppData, dialogs);
    ASSERT_EQ(dlg.RunForExercise(nullptr, exercise, L"default"), 1);
  }
  EXPECT_FALSE(groupVisible);
  EXPECT_FALSE(listVisible);
  EXPECT_EQ(caption, SectionText(L"Exercises", ee::kSingleExerciseCaption).GetString());
  EXPECT_EQ(exercise.Name, L"Alone again");
  EXPECT_EQ(exercise.LayoutFile, L"default");
  // Counts pairs, not repeats: target 2 with 2 repeats is one.
  EXPECT_EQ(exercise.GetTargetCount(), 1);
  // And after Cancel too.
  ui.Drive([](HWND dlg) { return t::Click(dlg, IDCANCEL); });
  {
    CEditExercisesDlg dlg(TheAppData, dialogs);
    ASSERT_EQ(dlg.RunForExercise(nullptr, exercise, L"default"), 2);
  }
  EXPECT_EQ(exercise.Name, L"Alone again");
}

// ---- the trap exercise editor ----------------------------------------------------------------

CExercise* AddTrapExercise(ExercisePlan& plan, const wchar_t* name) {
  // The values are all acceptable to the trap editor, so a test can break one field at a time and
  // know which check answers.
  CExercise* e = plan.AddExercise(plan.MakeExercise());
  e->Name = name;
  e->ExerciseType = exercise::kRandomAngle;
  e->Stand = 2;
  // A factor that the dialog shows as a percentage: 1.0 appears as 100, and a typed 125 is stored
  // as 1.25.
  e->TargetSpeed = 1.0;
  e->MinReleaseDelay = 0.2;
  e->MaxReleaseDelay = 0.5;
  e->WindSpeedMin = 0;
  e->WindSpeedMax = 5;
  e->WindDirectionMin = 90;
  e->WindDirectionMax = 270;
  e->IntermediateHeight = 2.7;
  e->EnablePointingAccuracy = 2;
  e->PointingAccuracy = 0.1;
  e->MinHitDistance = 25;
  e->MaxHitDistance = 35;
  return e;
}

// Each case puts in a wrong value, presses OK, expects one more message box and an editor still
// open, then restores a good value so that the next case fails for its own reason alone.
TEST_F(ExerciseEditors, EveryTrapCheckNamesItsFieldAndGivesItTheFocus) {
  auto plan = Plan(exercise::kTrapPlan);
  plan->Name = L"Trap";
  CExercise* e = AddTrapExercise(*plan, L"Left");
  // The first two cases break an order, not a range: a shortest delay of 1.0 against a longest of
  // 0.5, and a lowest wind of 8 against a highest of 5. In the others a single field is wrong. The
  // 101 for the nearest distance is also above the farthest, 35, but the focus is still expected
  // there, so the range check has to answer first.
  const struct {
    int field;
    const wchar_t* wrong;
    const wchar_t* good;
    unsigned label;
    int second;  // an order check's other field, set together
    const wchar_t* secondWrong;
  } cases[] = {
      {IDC_TRAP_MIN_DELAY, L"1.0", L"0.20", ee::kMinDelayLabel, IDC_TRAP_MAX_DELAY, L"0.5"},
      {IDC_TRAP_MIN_WIND, L"8", L"0.00", ee::kMinWindLabel, IDC_TRAP_MAX_WIND, L"5"},
      {IDC_TRAP_MIN_DELAY, L"-1", L"0.20", ee::kMinDelayLabel, 0, nullptr},
      {IDC_TRAP_MAX_DELAY, L"21", L"0.50", ee::kMaxDelayLabel, 0, nullptr},
      {IDC_TRAP_SPEED, L"9", L"100", ee::kSpeedLabel, 0, nullptr},
      {IDC_TRAP_MIN_WIND, L"-1", L"0.00", ee::kMinWindLabel, 0, nullptr},
      {IDC_TRAP_MAX_WIND, L"61", L"5.00", ee::kMaxWindLabel, 0, nullptr},
      {IDC_TRAP_MAX_DIRECTION, L"361", L"270", ee::kMaxDirectionLabel, 0, nullptr},
      {IDC_TRAP_MIN_DIRECTION, L"-5", L"90", ee::kMinDirectionLabel, 0, nullptr},
      {IDC_TRAP_CENTRE_LINE, L"61", L"0", ee::kCentreLineLabel, 0, nullptr},
      {IDC_TRAP_ANGLE, L"-61", L"17", ee::kTrapAngleLabel, 0, nullptr},
      {IDC_TRAP_HEIGHT, L"1.5", L"2.70", ee::kHeightLabel, 0, nullptr},
      {IDC_TRAP_ACCURACY_SIZE, L"3", L"0.10", ee::kAccuracyLabel, 0, nullptr},
      {IDC_TRAP_NEAREST, L"101", L"25.00", ee::kNearestLabel, 0, nullptr},
      {IDC_TRAP_FARTHEST, L"20", L"35.00", ee::kFarthestLabel, 0, nullptr},
  };
  t::UiRecorder ui;
  std::vector<size_t> boxCounts;
  std::vector<bool> focused, open;
  bool okOffWithoutName = false, deleteOffWithOne = false;
  ui.Drive([&](HWND dlg) {
    // With a single exercise there is none to fall back on, and the trap editor keeps Delete off.
    deleteOffWithOne = !t::IsEnabled(dlg, IDC_EXERCISE_DELETE);
    for (const auto& c : cases) {
      t::SetText(dlg, c.field, c.wrong);
      if (c.second != 0) t::SetText(dlg, c.second, c.secondWrong);
      t::Click(dlg, IDOK);
      // Recorded after every OK, so a value that slipped through, or one that raised two boxes,
      // shows up at its own case.
      boxCounts.push_back(ui.boxes().size());
      // Has to be read before the next texts are set and OK is pressed again.
      focused.push_back(GetFocus() == GetDlgItem(dlg, c.field));
      open.push_back(IsWindowVisible(dlg) != FALSE);
      t::SetText(dlg, c.field, c.good);
      if (c.second == IDC_TRAP_MAX_DELAY) t::SetText(dlg, c.second, L"0.50");
      if (c.second == IDC_TRAP_MAX_WIND) t::SetText(dlg, c.second, L"5.00");
    }
    t::SetText(dlg, IDC_EXERCISE_NAME, L"");
    // An exercise without a name can't be accepted; the name is put back so that the final OK
    // works.
    okOffWithoutName = !t::IsEnabled(dlg, IDOK);
    t::SetText(dlg, IDC_EXERCISE_NAME, L"Left");
    t::SaveScreenshot(dlg, "trap_exercise_editor.png");
    return t::Click(dlg, IDOK);
  });
  CEditTrapExercisesDlg dlg(TheAppData, dialogs);
  dlg.SetPlan(plan.get(), nullptr);
  ASSERT_EQ(dlg.DoModal(nullptr), 1);
  const auto boxes = ui.boxes();
  // One box per case also means that the last OK raised none. It is an ASSERT because the loop
  // indexes boxes by case.
  ASSERT_EQ(boxes.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const CString label = MakeFieldLabel(SectionText(L"TrapExercises", cases[i].label));
    EXPECT_EQ(boxCounts[i], i + 1) << i;
    EXPECT_NE(boxes[i].text.find(label.GetString()), std::wstring::npos) << i << ": " << t::Utf8(boxes[i].text);
    EXPECT_TRUE(open[i]) << i;
    // An order warning selects no field.
    if (cases[i].second == 0) EXPECT_TRUE(focused[i]) << i;
  }
  // An order warning names both fields; the loop has already looked for the shorter delay's label.
  EXPECT_NE(boxes[0].text.find(MakeFieldLabel(SectionText(L"TrapExercises", ee::kMaxDelayLabel)).GetString()),
            std::wstring::npos);
  EXPECT_TRUE(okOffWithoutName);
  EXPECT_TRUE(deleteOffWithOne);
  // What was finally accepted is stored.
  EXPECT_EQ(e->TargetSpeed, 1.0);
  EXPECT_DOUBLE_EQ(e->IntermediateHeight, 2.7);
}

TEST_F(ExerciseEditors, TrapFieldsAreStoredTheWindUnitSwitchConvertsAndDeleteRemovesTheExercise) {
  auto plan = Plan(exercise::kTrapPlan);
  plan->Name = L"Trap";
  CExercise* left = AddTrapExercise(*plan, L"Left");
  // Lowest and highest are equal, which the order check must let through.
  left->WindSpeedMin = 10;
  left->WindSpeedMax = 10;
  AddTrapExercise(*plan, L"Right");
  t::UiRecorder ui;
  // Queued for the question that Delete asks before removing an exercise.
  ui.Answer(IDYES);
  std::wstring kmh, fixedAngleEnabled;
  bool angleEditOn = false, randomGroupHidden = false;
  ui.Drive([&](HWND dlg) {
    t::SelectComboIndex(dlg, IDC_EXERCISE_WIND_UNIT, kWindKilometresPerHour);
    // The shown speeds are converted, not just relabelled: 10 m/s times 3.6 is 36.00 km/h.
    kmh = t::GetText(dlg, IDC_TRAP_MIN_WIND) + L"|" + t::GetText(dlg, IDC_TRAP_MAX_WIND);
    t::SetText(dlg, IDC_TRAP_SPEED, L"125");
    t::SelectComboIndex(dlg, IDC_EXERCISE_TYPE, 1);  // fixed angles
    randomGroupHidden = !t::IsVisible(dlg, IDC_TRAP_ANGLE);
    // Checks and their angle fields alternate in the numbering: +0 and +1 belong to the first
    // angle, +2 and +3 to the second. That is why index 1 is checked in the arrays below.
    t::Click(dlg, IDC_EXERCISE_FIRST_FIXED_CHECK + 2);
    angleEditOn = t::IsEnabled(dlg, IDC_EXERCISE_FIRST_FIXED_CHECK + 3);
    t::SetText(dlg, IDC_EXERCISE_FIRST_FIXED_CHECK + 3, L"-7.5");
    // Changing the row is what saves the fields of the row being left. Skipping it would delete
    // Left, the selected exercise.
    ClickRow(dlg, IDC_EXERCISE_LIST, 1);  // stores Left
    t::Click(dlg, IDC_EXERCISE_DELETE);   // Right, asked and answered Yes
    return t::Click(dlg, IDOK);
  });
  CEditTrapExercisesDlg dlg(TheAppData, dialogs);
  dlg.SetPlan(plan.get(), nullptr);
  ASSERT_EQ(dlg.DoModal(nullptr), 1);
  EXPECT_EQ(kmh, L"36.00|36.00");
  EXPECT_TRUE(randomGroupHidden);
  EXPECT_TRUE(angleEditOn);
  ASSERT_EQ(plan->GetExerciseCount(), 1);
  // The very object added above, not a copy, so the pointer left stays good after OK.
  EXPECT_EQ(plan->GetExercise(0), left);
  EXPECT_EQ(left->TargetSpeed, 1.25);
  EXPECT_EQ(left->ExerciseType, exercise::kFixedAngle);
  // Stored in m/s again after being shown as 36 km/h. The division can leave a rounding error,
  // hence the tolerance.
  EXPECT_NEAR(left->WindSpeedMin, 10, 1e-9);
  EXPECT_EQ(left->FixedAnglesSelected[1], 1);
  EXPECT_EQ(left->FixedAngles[1], -7.5);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_NE(ui.boxes()[0].text.find(L"Right"), std::wstring::npos);
}

TEST_F(ExerciseEditors, ExportWritesTheExerciseWithItsExtensionOrTellsWhyNot) {
  auto plan = Plan(exercise::kTrapPlan);
  plan->Name = L"Trap";
  CExercise* e = AddTrapExercise(*plan, L"Export me");
  e->CentreLine = -4.5;
  const CString folder = t::OwnDataFolder(L"vk_exercise_export");
  t::UiRecorder ui;
  // Answers are used in order: the first export gets a path without extension, the second one a
  // folder that doesn't exist.
  ui.AnswerSaveFile((folder + L"drill").GetString());
  ui.AnswerSaveFile((folder + L"missing\\drill").GetString());
  ui.Drive([&](HWND dlg) {
    t::Click(dlg, IDC_EXERCISE_EXPORT);
    t::Click(dlg, IDC_EXERCISE_EXPORT);
    return t::Click(dlg, IDCANCEL);
  });
  CEditTrapExercisesDlg dlg(TheAppData, dialogs);
  dlg.SetPlan(plan.get(), nullptr);
  ASSERT_EQ(dlg.DoModal(nullptr), 2);
  const auto files = ui.saveFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].title, SectionText(L"TrapExercises", ee::kExportTitle).GetString());
  EXPECT_EQ(files[0].defaultExtension, L"vkx");
  EXPECT_EQ(dialogs.exchangeCalls, 2);
  // Read back into a fresh exercise, so the values can come only from the file. The editor was
  // cancelled, which doesn't undo an export.
  CExercise read(TheAppData, random);
  ASSERT_EQ(read.LoadExerciseFile(folder + L"drill.vkx"), 0);
  EXPECT_EQ(read.Name, L"Export me");
  EXPECT_EQ(read.CentreLine, -4.5);
  EXPECT_EQ(read.WindDirectionMax, 270);
  EXPECT_EQ(read.EnablePointingAccuracy, 2);
  const auto boxes = ui.boxes();
  // Only the failed export reports anything; the successful one is silent.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, SectionText(L"TrapExercises", ee::kExportTitle).GetString());
  EXPECT_NE(boxes[0].text.find((folder + L"missing\\drill.vkx").GetString()), std::wstring::npos)
      << t::Utf8(boxes[0].text);
  t::RemoveOwnDataFolder(folder);
}

TEST_F(ExerciseEditors, TrapModesHideTheirPartsAndFewerStandsShowTheLast) {
  // Mode 1: the name read-only, the list hidden; the caller's exercise lives on.
  CExercise alone(TheAppData, random);
  alone.Name = L"Alone";
  t::UiRecorder ui;
  bool readOnly = false, listHidden = false;
  ui.Drive([&](HWND dlg) {
    // The read-only state is a style bit of the edit control, so it is read from the window's
    // style.
    readOnly = (GetWindowLongW(GetDlgItem(dlg, IDC_EXERCISE_NAME), GWL_STYLE) & ES_READONLY) != 0;
    listHidden = !t::IsVisible(dlg, IDC_EXERCISE_LIST);
    t::SetText(dlg, IDC_TRAP_SPEED, L"80");
    return t::Click(dlg, IDOK);
  });
  {
    CEditTrapExercisesDlg dlg(TheAppData, dialogs);
    ASSERT_EQ(dlg.RunForExercise(nullptr, alone, nullptr), 1);
  }
  EXPECT_TRUE(readOnly);
  EXPECT_TRUE(listHidden);
  EXPECT_EQ(alone.Name, L"Alone");
  // The typed 80 passes through a float on its way to 0.8, and 0.8F widened to double isn't equal
  // to the double 0.8. The expected value takes the same route.
  EXPECT_EQ(alone.TargetSpeed, static_cast<double>(0.8F));

  // Mode 2: the plan part hidden. The trap layout dialog answers 3 stands: stand 5 shows stand 3.
  auto plan = Plan(exercise::kTrapPlan);
  plan->Name = L"Training";
  plan->NumStands = 5;
  CExercise* e = AddTrapExercise(*plan, L"Far right");
  e->Stand = 5;
  dialogs.trapAnswer = IDOK;
  // The third value is the number of stands, which drops from 5 to 3 while the exercise is on
  // stand 5.
  dialogs.trapValues = {exercise::kDtl, 14.63, 3, 12.0};
  bool planHidden = false;
  int standsBefore = 0, standsAfter = 0;
  std::wstring standShown;
  ui.Drive([&](HWND dlg) {
    planHidden = !t::IsVisible(dlg, IDC_EXERCISE_PLAN_NAME) && !t::IsVisible(dlg, IDC_EXERCISE_PLAN_GROUP);
    standsBefore = static_cast<int>(SendDlgItemMessageW(dlg, IDC_EXERCISE_STAND, CB_GETCOUNT, 0, 0));
    // In the trap editor this button leads to DefineTrapLayout, not to the layout chooser.
    t::Click(dlg, IDC_EXERCISE_LAYOUT);
    standsAfter = static_cast<int>(SendDlgItemMessageW(dlg, IDC_EXERCISE_STAND, CB_GETCOUNT, 0, 0));
    standShown = t::GetText(dlg, IDC_EXERCISE_STAND);
    return t::Click(dlg, IDOK);
  });
  CEditTrapExercisesDlg dlg(TheAppData, dialogs);
  ASSERT_EQ(dlg.RunForPlan(nullptr, *plan, nullptr), 1);
  EXPECT_TRUE(planHidden);
  EXPECT_EQ(standsBefore, 5);
  EXPECT_EQ(standsAfter, 3);
  EXPECT_EQ(standShown, L"Stand 3");
  // The dialog was offered the plan's 5 stands before it answered 3.
  EXPECT_EQ(dialogs.trapAsked.numStands, 5);
  EXPECT_EQ(plan->NumStands, 3);
  EXPECT_DOUBLE_EQ(plan->Yardage, 14.63);
  // Stand 5 no longer exists, so the last one left is shown, and OK stores it with the exercise.
  EXPECT_EQ(e->Stand, 3);
}

}  // namespace
