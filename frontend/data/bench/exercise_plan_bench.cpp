// Benchmarks of the training plans: listing a data folder of 300 plans of 10 exercises each (as
// the plans dialog does when it opens), and importing a plan whose name one of them has already
// (the copy, a scan, the renamed rewrite and a second scan).
#include <benchmark/benchmark.h>

#include <memory>

#include "data/exercise_plan.h"
#include "data/random_source.h"
#include "foundation/file_system.h"
#include "memory_platform.h"

namespace {

class NoRandom : public RandomSource {
 public:
  int Next() override { return 0; }
};

// False when a plan could not be saved.
bool FillDataFolder(CAppData& app, RandomSource& random) {
  for (int p = 0; p < 300; ++p) {
    ExercisePlan plan(app, random, p % 2);
    plan.Name.Format(L"Plan %d", p + 1);
    for (int x = 0; x < 10; ++x) {
      CExercise* e = plan.AddExercise(plan.MakeExercise());
      e->Name.Format(L"Exercise %d", x + 1);
      for (int t = 1; t <= 5; ++t) e->AddTarget(t, 2);
    }
    if (plan.Save() != 0) return false;
  }
  return true;
}

void BM_ScanDataFolderOf300PlansWith10Exercises(benchmark::State& state) {
  vk::testing::StartedApp app;
  NoRandom random;
  if (!FillDataFolder(*app.app, random)) {
    state.SkipWithError("the plans were not saved");
    return;
  }
  for (auto _ : state) {
    ExercisePlanList list(*app.app, random);
    if (list.Scan(-1, nullptr) != 300) {
      state.SkipWithError("the plans did not list");
      break;
    }
  }
}
BENCHMARK(BM_ScanDataFolderOf300PlansWith10Exercises)->Unit(benchmark::kMillisecond);

void BM_ImportRenamedOnceAmong300Plans(benchmark::State& state) {
  vk::testing::StartedApp app;
  NoRandom random;
  if (!FillDataFolder(*app.app, random)) {
    state.SkipWithError("the plans were not saved");
    return;
  }
  const CString source = app.app->DataFilePath(L"Plan 7.vkx");
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<ExercisePlan> imported = std::make_unique<ExercisePlan>(*app.app, random, 0);
    state.ResumeTiming();
    if (imported->Import(source) != 0 || imported->Name != L"Plan 7 (1)") {
      state.SkipWithError("the import failed");
      break;
    }
    state.PauseTiming();
    app.platform.files.Remove(imported->filePath);
    app.platform.files.Remove(imported->filePath + L".bak");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportRenamedOnceAmong300Plans)->Unit(benchmark::kMillisecond);

}  // namespace
