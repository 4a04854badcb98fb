// The training plans dialog on its real window over a data folder of three plans, with the real
// editors, the real exchange dialog and the plan name dialog.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "data/exercise.h"
#include "data/exercise_plan.h"
#include "data/random_source.h"
#include "data/win/exercise_exchange_dlg.h"
#include "data/win/exercise_plans_dlg.h"
#include "data/win/plan_details_dlg.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "win_test_support.h"

namespace t = vk::testing;

namespace {

// Gives a constant, so the plans and exercises made here do not vary between runs and no test
// depends on how many numbers are drawn.
class PlansTestRandom : public RandomSource {
 public:
  int Next() override { return 16384; }
};

// The program's own exchange dialog and save dialog; the other items' dialogs are not asked here.
struct PlansTestDialogs : ExerciseEditorDialogs {
  // Counts the exchange dialogs opened, so that the export test can tell that each of its three
  // clicks reached one.
  int exchangeCalls = 0;
  // The answer 2 is the value of IDCANCEL: an editor that did ask for one of these dialogs would
  // see it cancelled and go on without blocking the test.
  int EditGun(HWND, CGunDetails&, double, unsigned) override { return 2; }
  int EditReleaseDelays(HWND) override { return 2; }
  int ChooseLayout(HWND, const CString&, CString&) override { return 2; }
  int DefineTrapLayout(HWND, TrapLayoutValues&, EngineIdSource*) override { return 2; }
  // Counts first and then runs the real dialog modally, so a driver queued with UiRecorder::Drive
  // must be waiting for it.
  int Exchange(HWND owner, CString& email, CString& guidance) override {
    ++exchangeCalls;
    return RunExerciseExchange(owner, email, guidance);
  }
  bool SaveFile(OPENFILENAMEW& file) override { return vk::ui::RunSaveFileDialog(&file); }
};

struct PlansTestFrame : TrainingPlansFrame {
  CString CurrentLayoutFile() override { return L"default"; }
  EngineIdSource* EngineObjects() override { return nullptr; }
};

// Looks the expected wording up in the loaded message file instead of spelling it out in the
// tests. It needs RootMessageSection, which SetUp loads first.
CString PlansSectionText(const wchar_t* section, UINT n) {
  CMessageSection texts;
  texts.LoadSubSection(RootMessageSection, section);
  return texts.GetText(n);
}

// Asks the list control itself for what it shows. The buffer starts zeroed, so a row that does not
// exist, such as -1, reads as an empty string, and a text over 259 characters is cut.
std::wstring PlansCell(HWND dlg, int row, int column) {
  wchar_t text[260] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 260;
  SendDlgItemMessageW(dlg, IDC_PLANS_LIST, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

int PlansRows(HWND dlg) { return static_cast<int>(SendDlgItemMessageW(dlg, IDC_PLANS_LIST, LVM_GETITEMCOUNT, 0, 0)); }

// Compares the first column exactly and returns the first match, or -1 when no row has the name.
// Rows are looked up by name because the tests do not rely on the list's order. Check for -1
// before selecting: the list control takes that index as all rows.
int PlansRowNamed(HWND dlg, const std::wstring& name) {
  for (int row = 0; row < PlansRows(dlg); ++row)
    if (PlansCell(dlg, row, 0) == name) return row;
  return -1;
}

// Selects the rows given (a click, then ctrl-clicks).
void SelectPlanRows(HWND dlg, std::initializer_list<int> rows) {
  // With state left at zero, the mask names the bits to clear, and row -1 addresses all rows. The
  // old selection is therefore gone before the new rows are set, one after the other.
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendDlgItemMessageW(dlg, IDC_PLANS_LIST, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  for (int row : rows) {
    state.state = LVIS_SELECTED;
    SendDlgItemMessageW(dlg, IDC_PLANS_LIST, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(&state));
  }
}

// Binary mode keeps the \r\n pairs that the export test searches for. A file that cannot be opened
// gives an empty string, so a check that a text is absent proves something only next to one that
// finds a text.
std::string ReadPlanFile(const CString& path) {
  std::ifstream in(path.ToUtf8(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool PlanFileExists(const CString& path) { return GetFileAttributesW(path.GetString()) != INVALID_FILE_ATTRIBUTES; }

// Each test gets two folders of its own: one stands in as the program's data folder and holds the
// three plans, the other is for files exchanged with the outside. Tests queue their drivers and
// answers on a UiRecorder, call Run, and check afterwards what the drivers noted.
class ExercisePlansDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(t::ProgramFolder(), L"eng"));
    UseAppDataSettings();
    TheAppData.installFolder = t::ProgramFolder();
    // TheAppData is global, so the folder in use is kept before it is replaced and TearDown puts
    // it back. The replacement must come before the SavePlan calls, because Save writes into the
    // current data folder.
    savedDataFolder = TheAppData.dataFolder;
    folder = t::OwnDataFolder(L"vk_training_plans");
    TheAppData.dataFolder = folder;
    outside = t::OwnDataFolder(L"vk_training_plans_out");
    // One plan for each way the layout column is filled: a full path, a trap plan with no layout,
    // and the name "default".
    SavePlan(L"Alpha", exercise::kLayoutPlan, L"C:\\L\\Sporting 1.wdf");
    SavePlan(L"Bravo", exercise::kTrapPlan, L"");
    SavePlan(L"Charlie", exercise::kLayoutPlan, L"default");
  }
  void TearDown() override {
    TheAppData.dataFolder = savedDataFolder;
    t::RemoveOwnDataFolder(folder);
    t::RemoveOwnDataFolder(outside);
  }
  // Gives the plan one exercise of a type that suits the plan's type. A failed ASSERT here returns
  // from this helper alone, so the failure is recorded while SetUp carries on.
  void SavePlan(const wchar_t* name, int type, const wchar_t* layout) {
    ExercisePlan plan(TheAppData, random, type);
    plan.Name = name;
    plan.LayoutFile = layout;
    CExercise* e = plan.AddExercise(plan.MakeExercise());
    e->Name = L"First";
    e->ExerciseType = type == exercise::kTrapPlan ? exercise::kRandomAngle : exercise::kLayoutTargets;
    e->LayoutFile = L"default";
    ASSERT_EQ(plan.Save(), 0);
  }
  // DoModal blocks until the dialog closes, so whatever is to drive it must be queued before this
  // call. The tests expect 1, the value of IDOK.
  INT_PTR Run() {
    CExercisePlansDlg dlg(TheAppData, random, frame, dialogs);
    return dlg.DoModal(nullptr);
  }

  PlansTestRandom random;
  PlansTestDialogs dialogs;
  PlansTestFrame frame;
  CString savedDataFolder, folder, outside;
};

TEST_F(ExercisePlansDialog, RowsShowTheLayoutColumnAndTwoSelectedRowsDisableTheRowButtons) {
  t::UiRecorder ui;
  std::wstring alpha, bravo, charlie;
  int rows = 0;
  bool oneOn = false, twoOff = false, noneOff = false;
  // The driver runs while Run is blocked in DoModal. It stores what it sees in the captured
  // locals, and the expectations come after the dialog has closed.
  ui.Drive([&](HWND dlg) {
    rows = PlansRows(dlg);
    alpha = PlansCell(dlg, PlansRowNamed(dlg, L"Alpha"), 1);
    bravo = PlansCell(dlg, PlansRowNamed(dlg, L"Bravo"), 1);
    charlie = PlansCell(dlg, PlansRowNamed(dlg, L"Charlie"), 1);
    noneOff = !t::IsEnabled(dlg, IDC_PLANS_EDIT);
    SelectPlanRows(dlg, {0});
    // Starts at true and is and-ed with every button's state, so one button in the wrong state is
    // enough to fail the check. The same pattern serves twoOff.
    oneOn = true;
    for (int id : {IDC_PLANS_DELETE, IDC_PLANS_EDIT, IDC_PLANS_COPY, IDC_PLANS_EXPORT}) oneOn &= t::IsEnabled(dlg, id);
    SelectPlanRows(dlg, {0, 1});
    twoOff = true;
    for (int id : {IDC_PLANS_DELETE, IDC_PLANS_EDIT, IDC_PLANS_COPY, IDC_PLANS_EXPORT})
      twoOff &= !t::IsEnabled(dlg, id);
    t::SavePrintedScreenshot(dlg, "training_plans.png");
    return t::Click(dlg, IDOK);
  });
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(rows, 3);
  // The column shows a path without folder and extension: C:\L\Sporting 1.wdf becomes "Sporting
  // 1".
  EXPECT_EQ(alpha, L"Sporting 1");
  EXPECT_EQ(bravo, PlansSectionText(L"TrainingPlans", plan_rows::kNoLayout).GetString());
  EXPECT_EQ(charlie, L"default");
  EXPECT_TRUE(noneOff);
  EXPECT_TRUE(oneOn);
  EXPECT_TRUE(twoOff);
}

TEST_F(ExercisePlansDialog, ANewTrapPlanIsSavedCopyMakesTheCopyNamedFileAndDeleteRemovesIt) {
  t::UiRecorder ui;
  std::wstring newLayout;
  int rowsAfterNew = 0, rowsAfterCopy = 0, rowsAfterNo = 0, rowsAfterDelete = 0;
  bool copyFileMade = false, copyFileKeptOnNo = false;
  const CString copyName = CString(L"Copy of Alpha");
  ui.Drive([&](HWND dlg) {
    t::Click(dlg, IDC_PLANS_NEW_TRAP);  // the trap editor, driven below
    rowsAfterNew = PlansRows(dlg);
    const int fresh = PlansRowNamed(dlg, L"Fresh");
    if (fresh >= 0) newLayout = PlansCell(dlg, fresh, 1);
    SelectPlanRows(dlg, {PlansRowNamed(dlg, L"Alpha")});
    t::Click(dlg, IDC_PLANS_COPY);
    rowsAfterCopy = PlansRows(dlg);
    copyFileMade = PlanFileExists(folder + copyName + L".vkx");
    SelectPlanRows(dlg, {PlansRowNamed(dlg, copyName.GetString())});
    // The answer is queued before the click, because the click does not return until the question
    // has been answered.
    ui.Answer(IDNO);
    t::Click(dlg, IDC_PLANS_DELETE);
    rowsAfterNo = PlansRows(dlg);
    copyFileKeptOnNo = PlanFileExists(folder + copyName + L".vkx");
    ui.Answer(IDYES);
    t::Click(dlg, IDC_PLANS_DELETE);
    rowsAfterDelete = PlansRows(dlg);
    return t::Click(dlg, IDOK);
  });
  // Queued second, for the second window to open: the trap editor that the New click brings up
  // inside the first driver.
  ui.Drive([](HWND trap) {
    t::SetText(trap, IDC_EXERCISE_PLAN_NAME, L"Fresh");
    return t::Click(trap, IDOK);
  });
  ASSERT_EQ(Run(), 1);
  const auto boxes = ui.boxes();  // the two questions, nothing else
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes) {
    EXPECT_NE(box.text.find(L"Copy of Alpha"), std::wstring::npos) << t::Utf8(box.text);
    // The mask drops the icon and default-button bits, leaving the kind of buttons to compare.
    EXPECT_EQ(box.style & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
  }
  // The row counts run 3 + 1 new = 4, + 1 copy = 5, still 5 after No, and 4 after Yes.
  EXPECT_EQ(rowsAfterNew, 4);
  EXPECT_EQ(newLayout, PlansSectionText(L"TrainingPlans", plan_rows::kNoLayout).GetString());
  ExercisePlan fresh(TheAppData, random, exercise::kTrapPlan);
  ASSERT_EQ(fresh.LoadFromFile(folder + L"Fresh.vkx"), 0);
  EXPECT_EQ(fresh.PlanType, exercise::kTrapPlan);
  EXPECT_EQ(rowsAfterCopy, 5);
  EXPECT_TRUE(copyFileMade);
  EXPECT_EQ(rowsAfterNo, 5);
  EXPECT_TRUE(copyFileKeptOnNo);
  EXPECT_EQ(rowsAfterDelete, 4);
  EXPECT_FALSE(PlanFileExists(folder + copyName + L".vkx"));
}

TEST_F(ExercisePlansDialog, ImportShowsTheGuidanceOnceAndAMissingFileShowsWhy) {
  ExercisePlan fixture(TheAppData, random, exercise::kLayoutPlan);
  fixture.Name = L"Brought";
  CExercise* e = fixture.AddExercise(fixture.MakeExercise());
  e->Name = L"One";
  e->ExerciseType = exercise::kLayoutTargets;
  const CString email = L"coach@example.org", guidance = L"Swing through.";
  ASSERT_EQ(fixture.Write(outside + L"fixture.vkx", &email, &guidance), 0);
  t::UiRecorder ui;
  // The recorder's save-file answers also serve the open dialog, as files[0].open shows below, and
  // are used in order: the good file for the first import, the missing one for the second.
  ui.AnswerSaveFile((outside + L"fixture.vkx").GetString());
  ui.AnswerSaveFile((outside + L"missing.vkx").GetString());
  int rowsAfterImport = 0;
  std::wstring importedLayout;
  ui.Drive([&](HWND dlg) {
    t::Click(dlg, IDC_PLANS_IMPORT);
    rowsAfterImport = PlansRows(dlg);
    importedLayout = PlansCell(dlg, PlansRowNamed(dlg, L"Brought"), 1);
    t::Click(dlg, IDC_PLANS_IMPORT);
    return t::Click(dlg, IDOK);
  });
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(rowsAfterImport, 4);
  const auto files = ui.saveFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_TRUE(files[0].open);
  EXPECT_EQ(files[0].title, PlansSectionText(L"OpenExercise", 130).GetString());
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  // rfind with position 0 can match at the start alone, so the message has to begin with the
  // guidance.
  EXPECT_EQ(boxes[0].text.rfind(L"Swing through.", 0), 0u) << t::Utf8(boxes[0].text);
  EXPECT_EQ(boxes[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_EQ(boxes[0].caption, PlansSectionText(L"OpenExercise", 130).GetString());
  CMessageSection open;
  open.LoadSubSection(RootMessageSection, L"OpenExercise");
  // The missing file's failure: the copy's error 2 in the high half.
  EXPECT_NE(boxes[1].text.find((outside + L"missing.vkx").GetString()), std::wstring::npos) << t::Utf8(boxes[1].text);
  const std::wstring failed = open.GetText(133);
  // Compares the stored text up to its first '!' and no further; the path in the message was
  // checked on its own above.
  EXPECT_EQ(boxes[1].text.substr(0, failed.find(L'!')), failed.substr(0, failed.find(L'!')));
  // The copy in the data folder: IMP<day><month><year>-1.vkx.
  SYSTEMTIME now;
  GetLocalTime(&now);
  CString imported;
  // The numbers are not padded: day 5 of month 3 in 2024 gives IMP532024-1.vkx.
  imported.Format(L"IMP%d%d%d-1.vkx", now.wDay, now.wMonth, now.wYear);
  EXPECT_TRUE(PlanFileExists(folder + imported)) << imported.ToUtf8();
  EXPECT_EQ(importedLayout, PlansSectionText(L"TrainingPlans", plan_rows::kNoLayout).GetString());
}

TEST_F(ExercisePlansDialog, ExportWritesTheExchangeTextsAndLaterEditsStillSaveToTheDataFolder) {
  t::UiRecorder ui;
  // Three exports take three file names. The cancelled one must use up its own answer too,
  // otherwise the second export would write cancelled.vkx and fail the check below.
  ui.AnswerSaveFile((outside + L"cancelled").GetString());
  ui.AnswerSaveFile((outside + L"empty").GetString());
  ui.AnswerSaveFile((outside + L"out").GetString());
  ui.Drive([&](HWND dlg) {
    SelectPlanRows(dlg, {PlansRowNamed(dlg, L"Charlie")});
    t::Click(dlg, IDC_PLANS_EXPORT);  // Cancel in the exchange dialog
    t::Click(dlg, IDC_PLANS_EXPORT);  // OK with both fields empty
    t::Click(dlg, IDC_PLANS_EXPORT);  // an e-mail and two guidance lines
    t::Click(dlg, IDC_PLANS_EDIT);
    return t::Click(dlg, IDOK);
  });
  // Drivers are queued in the order the windows open: the plans dialog, three exchange dialogs,
  // then the editor.
  ui.Drive([](HWND exchange) { return t::Click(exchange, IDCANCEL); });
  ui.Drive([](HWND exchange) { return t::Click(exchange, IDOK); });
  ui.Drive([](HWND exchange) {
    t::SetText(exchange, IDC_EXCHANGE_EMAIL, L"coach@example.org");
    t::SetText(exchange, IDC_EXCHANGE_GUIDANCE, L"Keep the head down.\r\nFollow through.");
    t::SavePrintedScreenshot(exchange, "exercise_exchange.png");
    return t::Click(exchange, IDOK);
  });
  ui.Drive([](HWND editor) {
    t::SetText(editor, IDC_EXERCISE_PLAN_NAME, L"Charlie edited");
    return t::Click(editor, IDOK);
  });
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(dialogs.exchangeCalls, 3);
  // A plain export and edit should raise no message, so any box that appeared fails the test with
  // its text.
  for (const auto& box : ui.boxes()) ADD_FAILURE() << t::Utf8(box.text);
  EXPECT_FALSE(PlanFileExists(outside + L"cancelled.vkx"));
  const std::string empty = ReadPlanFile(outside + L"empty.vkx");
  EXPECT_NE(empty.find("Name: Charlie"), std::string::npos);
  const std::string out = ReadPlanFile(outside + L"out.vkx");
  EXPECT_NE(out.find("Email: coach@example.org"), std::string::npos) << out;
  EXPECT_NE(out.find("-- Guidance"), std::string::npos) << out;
  EXPECT_NE(out.find("Keep the head down.\r\nFollow through."), std::string::npos) << out;
  // The edit after the export went to the plan's own file.
  EXPECT_NE(ReadPlanFile(folder + L"Charlie.vkx").find("Name: Charlie edited"), std::string::npos);
  // The exported file must still hold the old name: exporting may not turn the plan's own path
  // into the export path, or the edit would be saved there.
  EXPECT_EQ(ReadPlanFile(outside + L"out.vkx").find("Charlie edited"), std::string::npos);
}

TEST_F(ExercisePlansDialog, ThePlanNameDialogAllowsOkOnlyWithText) {
  ExercisePlan plan(TheAppData, random, exercise::kLayoutPlan);
  plan.Name = L"Old";
  t::UiRecorder ui;
  bool onAtFirst = false, offWhenEmpty = false;
  ui.Drive([&](HWND dlg) {
    onAtFirst = t::IsEnabled(dlg, IDOK);
    t::SetText(dlg, IDC_PLAN_DETAILS_NAME, L"");
    // Read straight after the text changes, so the button has to follow the edit field at once and
    // not wait for OK to be pressed.
    offWhenEmpty = !t::IsEnabled(dlg, IDOK);
    t::SetText(dlg, IDC_PLAN_DETAILS_NAME, L"New name");
    return t::Click(dlg, IDOK);
  });
  CExercisePlanDetailsDlg dlg(plan);
  ASSERT_EQ(dlg.DoModal(nullptr), 1);
  EXPECT_TRUE(onAtFirst);
  EXPECT_TRUE(offWhenEmpty);
  EXPECT_EQ(plan.Name, L"New name");
}

}  // namespace
