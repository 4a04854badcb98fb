// Plans on the Windows file system: saved, imported and listed in a real data folder. Under the
// runner check_written_plans.py the shared application-data folder is the runner's
// (VELKORA_PLAN_DIR), which then reads the files in Python as another program would; alone, a
// folder of its own in the temporary folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "data/exercise_plan.h"
#include "foundation/app_data.h"
#include "foundation/win/win_file_system.h"
#include "training_test_support.h"

namespace vk::testing {
namespace {

CString PlanFolder() {
  if (const char* given = std::getenv("VELKORA_PLAN_DIR")) return CString::FromUtf8(given) + L"\\";
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  CString folder;
  folder.Format(L"%lsvk_plans_%lu\\", temp, GetCurrentProcessId());
  return folder;
}

// The fake platform's folders, on the real file system.
class DiskPlatform : public FakePlatform {
 public:
  explicit DiskPlatform(const CString& folder) { commonData = folder.Left(folder.GetLength() - 1); }
  FileSystem& Files() override { return m_disk; }

 private:
  WinFileSystem m_disk;
};

TEST(ExercisePlanOnDisk, SavedImportedAndListed) {
  const CString folder = PlanFolder();
  WinFileSystem disk;
  ASSERT_EQ(disk.CreateFolder(folder.Left(folder.GetLength() - 1)), 0);
  DiskPlatform platform(folder);
  platform.day = 5;
  platform.month = 3;
  platform.year = 2024;
  CAppData app(platform);
  app.SetDefaults(2);
  app.BuildFilePaths();
  ScriptedRandom random;

  ExercisePlan plan(app, random, exercise::kTrapPlan);
  plan.Name = L"Trap \u00e9cole";
  plan.TrapLayoutType = exercise::kAta;
  for (const wchar_t* name : {L"Left", L"Right"}) {
    CExercise* e = plan.AddExercise(plan.MakeExercise());
    e->Name = name;
    e->CentreLine = name[0] == L'L' ? -8.5 : 8.5;
  }
  const CString exported = app.DataFilePath(L"exported.vkx");
  const CString email = L"coach@example.org", guidance = L"Two drills.\n";
  ASSERT_EQ(plan.Write(exported, &email, &guidance), 0);
  plan.filePath.Empty();
  ASSERT_EQ(plan.Save(), 0);
  EXPECT_EQ(plan.filePath, app.DataFilePath(L"Trap \u00e9cole.vkx"));

  ExercisePlan imported(app, random, 0);
  ASSERT_EQ(imported.Import(exported), 0);
  EXPECT_EQ(imported.filePath, app.DataFilePath(L"IMP532024-1.vkx"));
  EXPECT_EQ(imported.Name, L"Trap \u00e9cole (1)");
  EXPECT_EQ(imported.Guidance, guidance);
  ASSERT_EQ(imported.GetExerciseCount(), 2);
  EXPECT_DOUBLE_EQ(imported.GetExercise(1)->CentreLine, 8.5);

  ExercisePlanList list(app, random);
  EXPECT_EQ(list.Scan(exercise::kTrapPlan, nullptr), 3);
  if (!std::getenv("VELKORA_PLAN_DIR")) {
    for (const wchar_t* name : {L"exported.vkx", L"Trap \u00e9cole.vkx", L"IMP532024-1.vkx"})
      disk.Remove(app.DataFilePath(name));
    RemoveDirectoryW(app.DataFilePath(L"").Left(app.DataFilePath(L"").GetLength() - 1));
    RemoveDirectoryW(folder.Left(folder.GetLength() - 1));
  }
}

}  // namespace
}  // namespace vk::testing
