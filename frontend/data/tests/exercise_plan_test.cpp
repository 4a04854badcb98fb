/*
 * Exercises plans, plan lists and the exercise library against a file system held in memory, so
 * results are compared as exact bytes and nothing touches the disk. A test puts files into the
 * fixture's data folder, runs a load, save, import or scan, and then looks at the plan's fields
 * and the files that remain. The fixture's fault hook is asked before a file operation: 0 lets it
 * go on, another value makes it fail with that error. Loading, saving, writing and importing
 * report success as 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/exercise_plan.h"
#include "foundation/app_data.h"
#include "training_test_support.h"

namespace vk::testing {
namespace {

std::string HandWrittenPlan() { return SourceFile("tests/training_plan.vkx"); }

TEST(ExercisePlan, AHandWrittenPlanLoadsAndWritesBackByteForByte) {
  TrainingFixture f;
  const std::string bytes = HandWrittenPlan();
  // Guards against a missing or cut-off sample, with which the byte comparison would prove little.
  ASSERT_GT(bytes.size(), 1000u);
  const CString path = f.DataPath(L"club.vkx");
  f.Files().AddFile(path, bytes);
  auto plan = f.Plan();
  ASSERT_EQ(plan->LoadFromFile(path), 0);
  EXPECT_EQ(plan->Name, L"Club trap drills");
  EXPECT_EQ(plan->PlanType, exercise::kTrapPlan);
  EXPECT_EQ(plan->TrapLayoutType, exercise::kAta);
  EXPECT_EQ(plan->Email, L"coach@example.org");
  EXPECT_EQ(plan->Guidance, L"Shoot each drill twice.\nKeep the gun low: \u00fcmlaut check.\n");
  ASSERT_EQ(plan->GetExerciseCount(), 2);
  EXPECT_EQ(plan->GetExercise(0)->Name, L"Left angles");
  EXPECT_EQ(plan->GetExercise(1)->GetTargetCount(), 2);
  EXPECT_EQ(plan->GetExercise(1)->LayoutFile, L"trap-american-single");

  const CString again = f.DataPath(L"again.vkx");
  const CString email = plan->Email, guidance = plan->Guidance;
  // E-mail and guidance are handed to Write separately. Save takes neither, which is why they are
  // gone from the file after the Save below.
  ASSERT_EQ(plan->Write(again, &email, &guidance), 0);
  EXPECT_EQ(f.Files().Bytes(again), bytes);
  // A successful Write makes the new path the plan's own, so the later Save goes to again.vkx and
  // not to club.vkx.
  EXPECT_EQ(plan->filePath, again);

  // Rewritten three times (as an import renames), the guidance stays as it is.
  for (int i = 0; i < 3; ++i) {
    // Each round starts from what the previous one wrote, so a line break gained or lost per
    // rewrite would add up and show in the final comparison.
    auto reread = f.Plan();
    ASSERT_EQ(reread->LoadFromFile(again), 0);
    const CString e = reread->Email, g = reread->Guidance;
    ASSERT_EQ(reread->Write(again, &e, &g), 0);
  }
  EXPECT_EQ(f.Files().Bytes(again), bytes);

  // Save writes neither e-mail nor guidance.
  ASSERT_EQ(plan->Save(), 0);
  auto saved = f.Plan();
  ASSERT_EQ(saved->LoadFromFile(again), 0);
  EXPECT_TRUE(saved->Email.IsEmpty());
  EXPECT_TRUE(saved->Guidance.IsEmpty());
  EXPECT_EQ(saved->GetExerciseCount(), 2);
}

TEST(ExercisePlan, UnnamedExercisesAndTooManyStandsAreNotKept) {
  TrainingFixture f;
  const CString path = f.DataPath(L"odd.vkx");
  // The first exercise has a stand but no name and is dropped; a bare "--" separates exercises
  // just as "-- Exercise" does. That leaves two of the three, and 240 stands are cut to 100.
  f.Files().AddFile(path, TextModeBytes("\nName: Odd\nNumStands: 240\n-- Exercise\nStand: 2\n-- Exercise\n"
                                        "Name: Second\n--\nName: Third\n"));
  auto plan = f.Plan();
  ASSERT_EQ(plan->LoadFromFile(path), 0);
  EXPECT_EQ(plan->NumStands, 100);
  ASSERT_EQ(plan->GetExerciseCount(), 2);
  EXPECT_EQ(plan->GetExercise(0)->Name, L"Second");
  EXPECT_EQ(plan->GetExercise(1)->Name, L"Third");

  auto single = f.Plan();  // an exported single exercise: no "--" after its keys
  // Without a separator the keys belong to the plan itself, so it takes the name and layout and
  // holds no exercises.
  f.Files().AddFile(path, TextModeBytes("\nName: Lone\nLayoutFile: woodland\nStand: 4\n"));
  ASSERT_EQ(single->LoadFromFile(path), 0);
  EXPECT_EQ(single->Name, L"Lone");
  EXPECT_EQ(single->LayoutFile, L"woodland");
  EXPECT_EQ(single->GetExerciseCount(), 0);

  auto missing = f.Plan();
  EXPECT_NE(missing->LoadFromFile(f.DataPath(L"none.vkx")), 0);
  // A load that fails leaves the plan without a path, so it isn't tied to a file that was never
  // read.
  EXPECT_TRUE(missing->filePath.IsEmpty());
}

TEST(ExercisePlan, SaveNeverReplacesAnotherPlansFile) {
  TrainingFixture f;
  auto plan = f.Plan();
  // A plan with no name has nothing to make a file name from, and Save refuses with -1.
  EXPECT_EQ(plan->Save(), -1);
  plan->Name = L"A/B:C";
  EXPECT_EQ(plan->MakeFileName(), L"A_B_C");
  // Occupies the name that "A/B:C" turns into once the characters not allowed in file names are
  // replaced.
  f.Files().AddFile(f.DataPath(L"A_B_C.vkx"), "another plan");
  ASSERT_EQ(plan->Save(), 0);
  // The taken name is avoided by numbering the file from 2; the plan's own name isn't touched.
  EXPECT_EQ(plan->filePath, f.DataPath(L"A_B_C (2).vkx"));
  EXPECT_EQ(plan->Name, L"A/B:C");
  EXPECT_EQ(f.Files().Bytes(f.DataPath(L"A_B_C.vkx")), "another plan");
  // The path is now the plan's own, so a second Save overwrites it instead of moving on to (3).
  ASSERT_EQ(plan->Save(), 0);  // its own file from now on
  EXPECT_EQ(plan->filePath, f.DataPath(L"A_B_C (2).vkx"));
  EXPECT_EQ(plan->DeleteFile(), 1);
  // The first call removed the file, so there is nothing left to delete.
  EXPECT_EQ(plan->DeleteFile(), -1);
}

TEST(ExercisePlan, AFullDiskKeepsTheOldPlan) {
  TrainingFixture f;
  auto plan = f.Plan();
  plan->Name = L"Plan";
  const CString path = f.DataPath(L"Plan.vkx");
  f.Files().AddFile(path, "old bytes");
  plan->filePath = path;
  // Only writes fail, with 112, the Windows error for a full disk; other operations go on.
  f.Files().fault = [](MemoryFileSystem::Op op, const CString&) { return op == MemoryFileSystem::Op::Write ? 112 : 0; };
  EXPECT_EQ(plan->Save(), 112);
  EXPECT_EQ(f.Files().Bytes(path), "old bytes");
  EXPECT_EQ(plan->Write(f.DataPath(L"Other.vkx"), nullptr, nullptr), 112);
  // A failed Write must not move the plan to the path it couldn't write.
  EXPECT_EQ(plan->filePath, path);
}

struct ImportFixture : TrainingFixture {
  CString source = L"C:\\Mail\\received.vkx";
  ImportFixture() {
    // The imported file names carry this date as day, month and year without padding: 5, 3 and
    // 2024 give IMP532024, followed by a running number.
    app.platform.day = 5;
    app.platform.month = 3;
    app.platform.year = 2024;
    Files().AddFolder(L"C:\\Mail");
    Files().AddFile(source,
                    TextModeBytes("\nName: Drills\nPlanType: 1\n-- Guidance\nRead me.\n-- Exercise\nName: One\n"));
  }
};

TEST(ExercisePlan, ImportedCopiesAreNumberedAndRenamed) {
  ImportFixture f;
  auto first = f.Plan();
  ASSERT_EQ(first->Import(f.source), 0);
  EXPECT_EQ(first->filePath, f.DataPath(L"IMP532024-1.vkx"));
  EXPECT_EQ(first->Name, L"Drills");
  EXPECT_EQ(first->Guidance, L"Read me.\n");

  auto second = f.Plan();
  ASSERT_EQ(second->Import(f.source), 0);
  EXPECT_EQ(second->filePath, f.DataPath(L"IMP532024-2.vkx"));
  // "Drills" is already taken by the first import, so the copy gets a number. The file number
  // counts separately, which is why (1) goes with -2.
  EXPECT_EQ(second->Name, L"Drills (1)");
  auto reread = f.Plan();
  ASSERT_EQ(reread->LoadFromFile(second->filePath), 0);
  // Read from the file again: the new name was written into the copy and not just set in memory.
  EXPECT_EQ(reread->Name, L"Drills (1)");
  EXPECT_EQ(reread->Guidance, L"Read me.\n");  // the copy keeps its guidance, once

  auto third = f.Plan();
  ASSERT_EQ(third->Import(f.source), 0);
  EXPECT_EQ(third->Name, L"Drills (2)");
  EXPECT_EQ(third->filePath, f.DataPath(L"IMP532024-3.vkx"));
}

TEST(ExercisePlan, AFailedImportIsPacked) {
  ImportFixture f;
  f.Files().fault = [](MemoryFileSystem::Op op, const CString&) { return op == MemoryFileSystem::Op::Copy ? 5 : 0; };
  // The result holds two values: 2 in the low 16 bits and the file error above them. Error 5 gives
  // 5 * 65536 + 2 = 327682.
  EXPECT_EQ(f.Plan()->Import(f.source), 2 | (5 << 16));
  f.Files().fault = nullptr;
  EXPECT_EQ(f.Plan()->Import(L"C:\\Mail\\gone.vkx"), 2 | (MemoryFileSystem::kFileNotFound << 16));
}

// A copy that fails part-way, or a copy that cannot be renamed, leaves nothing in the data folder.
TEST(ExercisePlan, AFailedImportLeavesNoCopyBehind) {
  ImportFixture f;
  ASSERT_EQ(f.Plan()->Import(f.source), 0);  // "Drills": the next import renames its copy
  const CString second = f.DataPath(L"IMP532024-2.vkx");
  struct Case {
    MemoryFileSystem::Op op;
    bool partial;
  };
  // The two ways to fail: the copy breaks off with part of the file already there, or the copy
  // succeeds and the write that renames the plan fails. Both must end with the same packed error.
  for (const Case c : {Case{MemoryFileSystem::Op::Copy, true}, Case{MemoryFileSystem::Op::Write, false}}) {
    SCOPED_TRACE(static_cast<int>(c.op));
    f.Files().fault = [&f, c](MemoryFileSystem::Op op, const CString& path) {
      if (op != c.op) return 0;
      // Leaves a truncated file at the path before reporting the error, as an interrupted copy
      // would.
      if (c.partial) f.Files().AddFile(path, "\nName: Dr");
      return 112;
    };
    EXPECT_EQ(f.Plan()->Import(f.source), 2 | (112 << 16));
    f.Files().fault = nullptr;
    // The number 2 is free again, so the second case tries the same file name as the first.
    EXPECT_FALSE(f.Files().Exists(second));
  }
}

TEST(ExercisePlan, ScanListsTheDataFoldersPlansByTypeAndName) {
  TrainingFixture f;
  f.Files().AddFile(f.DataPath(L"a.vkx"), TextModeBytes("\nName: Alpha\nPlanType: 0\n"));
  f.Files().AddFile(f.DataPath(L"b.vkx"), TextModeBytes("\nName: Beta\nPlanType: 1\n"));
  f.Files().AddFile(f.DataPath(L"c.vkx"), TextModeBytes("\nName: alpha\nPlanType: 1\n"));
  f.Files().AddFile(f.DataPath(L"d.txt"), TextModeBytes("\nName: Alpha\n"));
  ExercisePlanList list(f.Settings(), f.random);
  // -1 stands for any type and a null name for any name. The text file is passed over because of
  // its extension.
  EXPECT_EQ(list.Scan(-1, nullptr), 3);
  EXPECT_EQ(list.Scan(1, nullptr), 2);
  const CString alpha = L"ALPHA";
  // Names match without regard to case, so both "Alpha" and "alpha" are found. Each Scan replaces
  // the previous result: 2 here, not 4.
  EXPECT_EQ(list.Scan(-1, &alpha), 2);
  EXPECT_EQ(list.Scan(0, &alpha), 1);
  EXPECT_EQ(list.Get(0)->Name, L"Alpha");
  // Remove hands the plan over to the caller. Asked again for a plan no longer in the list, it
  // returns null.
  auto taken = list.Remove(list.Get(0));
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.Remove(taken.get()), nullptr);
}

TEST(ExercisePlan, ACopyTakesTheFirstFreeName) {
  TrainingFixture f;
  f.Files().AddFile(f.DataPath(L"a.vkx"),
                    TextModeBytes("\nName: A\nPlanType: 1\nLayoutFile: x\n-- Exercise\nName: E\n"));
  ExercisePlanList list(f.Settings(), f.random);
  ASSERT_EQ(list.Scan(-1, nullptr), 1);
  ExercisePlan& source = *list.Get(0);
  // Changed in memory only, so the copy's "edited" shows that it is taken from the plan as it
  // stands and not just from its file.
  source.LayoutFile = L"edited";
  const CString first = LayoutMessage(f.app.platform, nullptr, 780, {L"A"});
  ASSERT_FALSE(first.IsEmpty());
  auto copy = DuplicateExercisePlan(source, list);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name, first);
  EXPECT_EQ(copy->LayoutFile, L"edited");
  EXPECT_TRUE(copy->filePath.IsEmpty());
  EXPECT_EQ(copy->GetExerciseCount(), 1);
  EXPECT_EQ(copy->PlanType, 1);

  // Puts the first copy's name into use, so the next copy has to move on to the numbered text.
  list.Add(std::move(copy));
  auto second = DuplicateExercisePlan(source, list);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Name, LayoutMessage(f.app.platform, nullptr, 781, {L"A", L"1"}));
  EXPECT_NE(second->Name, first);

  auto unsaved = f.Plan();
  // A plan with neither a name nor a file can't be duplicated.
  EXPECT_EQ(DuplicateExercisePlan(*unsaved, list), nullptr);
}

TEST(ExercisePlan, TheExerciseLibraryIsTheDataFoldersExerciseFiles) {
  TrainingFixture f;
  f.Files().AddFile(f.DataPath(L"1.vkx"), TextModeBytes("\nName: Run\nExerciseType: 0\n"));
  f.Files().AddFile(f.DataPath(L"2.vkx"), TextModeBytes("\nName: Trap\nExerciseType: 1\n"));
  f.Files().AddFile(f.DataPath(L"3.vkx"), TextModeBytes("\nName: Fixed\nExerciseType: 2\n"));
  auto plan = f.Plan();
  EXPECT_EQ(plan->LoadExerciseLibrary(-1, nullptr), 3);
  EXPECT_EQ(plan->LoadExerciseLibrary(0, nullptr), 1);
  EXPECT_EQ(plan->GetExercise(0)->filePath, f.DataPath(L"1.vkx"));
  // Asking for type 1 also brings in the file of type 2, while type 0 above gave just its own.
  EXPECT_EQ(plan->LoadExerciseLibrary(1, nullptr), 2);
  const CString name = L"fixed";
  EXPECT_EQ(plan->LoadExerciseLibrary(1, &name), 1);
  EXPECT_TRUE(plan->HasExerciseNamed(L"FIXED"));
}

}  // namespace
}  // namespace vk::testing
