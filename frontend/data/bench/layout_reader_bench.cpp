// Benchmarks of the layout reader: the largest shipped layout read from its file, and every
// shipped layout read in turn as the layout chooser reads them (tilt angle left alone).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/world_definition.h"
#include "memory_platform.h"

namespace {

// Base names only: InstallShipped adds ".wdf" both for the file it reads from the content folder
// and for the copy it makes in the fake file system. A layout added here joins both benchmarks
// without further changes.
const char* const kShipped[] = {"default",
                                "trap-starter",
                                "testplate",
                                "trap-american-single",
                                "trap-american-double",
                                "trap-american-fixed",
                                "trap-olympic-single",
                                "trap-universal",
                                "trap-random-doubles",
                                "sporting-anchors",
                                "woodland-game",
                                "sporting-messages"};

// The shipped layouts as files of the layouts folder; the paths, largest first.
std::vector<CString> InstallShipped(vk::testing::FakePlatform& platform, const CString& folder) {
  platform.files.AddFolder(folder);
  std::vector<std::pair<size_t, CString>> sized;
  for (const char* name : kShipped) {
    std::ifstream in(std::string(VK_CONTENT_DIR) + "/Layouts4/" + name + ".wdf", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const CString path = folder + L"\\" + CString::FromUtf8(name) + L".wdf";
    platform.files.AddFile(path, s.str());
    sized.emplace_back(s.str().size(), path);
  }
  // Sorted by byte count, descending, so that front() is the largest file. The order of files of
  // equal size is unspecified.
  std::sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<CString> paths;
  for (const auto& entry : sized) paths.push_back(entry.second);
  return paths;
}

void BM_LoadLargestShippedLayout(benchmark::State& state) {
  vk::testing::StartedApp app;
  const std::vector<CString> paths = InstallShipped(app.platform, app.app->installFolder + L"Layouts4");
  // One layout object serves all iterations, so from the second pass on the time includes
  // replacing the layout that the previous pass loaded.
  CWorldDefinition layout(*app.app);
  for (auto _ : state) {
    // The target count is checked as well, so that a load which reports success but yields no
    // targets is not timed as a good one.
    if (layout.Load(paths.front(), CWorldDefinition::kLoadKeepTilt) != CWorldDefinition::kLoadOk ||
        layout.GetTargetCount() == 0) {
      state.SkipWithError("the layout did not load");
      break;
    }
  }
  state.counters["targets"] = layout.GetTargetCount();
}
BENCHMARK(BM_LoadLargestShippedLayout)->Unit(benchmark::kMicrosecond);

void BM_LoadEveryShippedLayoutInTurn(benchmark::State& state) {
  vk::testing::StartedApp app;
  const std::vector<CString> paths = InstallShipped(app.platform, app.app->installFolder + L"Layouts4");
  for (auto _ : state) {
    for (const CString& path : paths) {
      // A new object for each path, so its construction and destruction are part of the measured
      // time, unlike in the benchmark above.
      CWorldDefinition layout(*app.app);
      if (layout.Load(path, CWorldDefinition::kLoadKeepTilt) != CWorldDefinition::kLoadOk) {
        state.SkipWithError("a layout did not load");
        // Leaves both loops at once; a break would leave only the loop over the paths.
        return;
      }
    }
  }
  // One iteration loads this many files, so the time per layout is the reported time divided by
  // this counter.
  state.counters["layouts"] = static_cast<double>(paths.size());
}
BENCHMARK(BM_LoadEveryShippedLayoutInTurn)->Unit(benchmark::kMicrosecond);

}  // namespace
