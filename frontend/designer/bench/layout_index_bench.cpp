// Benchmarks of the layout chooser's index: Build over 1,000 layouts in the three folders (the
// chooser builds it each time it opens), and LoadDetails of the largest shipped layout (when the
// user selects it), over the in-memory file system.
#include <benchmark/benchmark.h>

#include <memory>

#include "designer/layout_index.h"
#include "memory_platform.h"

namespace {

struct IndexBench {
  vk::testing::StartedApp started;
  CAppData& app = *started.app;
  vk::testing::MemoryFileSystem& files = started.platform.files;

  IndexBench() {
    const CString shipped = app.installFolder + L"Layouts4";
    const CString designed = app.dataFolder + L"CDLayouts";
    const CString imported = app.dataFolder + L"Imported";
    for (const CString& folder : {shipped, app.installFolder + L"Layouts4." + app.language, designed, imported})
      files.AddFolder(folder);
    // 600 shipped (every tenth with a translated copy), 300 designed, 100 imported.
    for (int i = 0; i < 1000; ++i) {
      CString name;
      name.Format(L"\\layout-number-%d.wdf", i);
      const CString& folder = i < 600 ? shipped : i < 900 ? designed : imported;
      files.AddFile(folder + name, "#Version 4\r\n");
      if (i < 600 && i % 10 == 0)
        files.AddFile(app.installFolder + L"Layouts4." + app.language + name, "#Version 4\r\n");
    }
    files.AddFile(shipped + L"\\trap-olympic-single.wdf", vk::testing::ShippedFile("Layouts4/trap-olympic-single.wdf"));
  }
};

void BM_BuildOverAThousandLayouts(benchmark::State& state) {
  IndexBench b;
  for (auto _ : state) {
    CLayoutIndex index(b.app);
    index.Build();
    if (index.Count() != 1001) {
      state.SkipWithError("layouts missing");
      break;
    }
  }
}
BENCHMARK(BM_BuildOverAThousandLayouts)->Unit(benchmark::kMillisecond);

void BM_DetailsOfTheLargestShippedLayout(benchmark::State& state) {
  IndexBench b;
  CLayoutIndex index(b.app);
  index.Build();
  LayoutIndexEntry* entry = index.FindByPath(b.app.installFolder + L"Layouts4\\trap-olympic-single.wdf");
  if (entry == nullptr) {
    state.SkipWithError("layout missing");
    return;
  }
  for (auto _ : state) {
    if (index.LoadDetails(*entry) != 0) {
      state.SkipWithError("layout not read");
      break;
    }
  }
}
BENCHMARK(BM_DetailsOfTheLargestShippedLayout)->Unit(benchmark::kMillisecond);

}  // namespace
