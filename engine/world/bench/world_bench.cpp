// Benchmark: reading and running the shipped ground scene into an empty scene store.
#include <benchmark/benchmark.h>

#include <string>

#include "setup.h"
#include "world.h"
#include "world_run.h"

namespace {

using namespace vk::engine;

// The engine is set up once, outside the timed loop. The empty-scene flag keeps passes from piling
// up in the store.
void BM_LoadAndRunGroundScene(benchmark::State& state) {
  std::string ground = VK_CONTENT_DIR "/Scenes/Ground";
  for (char& c : ground)
    if (c == '/') c = '\\';  // the engine's own file names
  EngineState engine;
  EngineInit(engine);
  NativeWorldPlatform os;
  uint16_t flags = kRunNoBox | kRunEmptyScene | kRunReread;
  for (auto _ : state) {
    uint32_t r = LoadWorldFunc(engine, os, nullptr, ground.c_str(), nullptr, 0, nullptr, 0, nullptr, flags);
    // An empty store is a failure even with result 0, or a run that built nothing would be timed
    // as a fast one.
    if (r != 0 || engine.world.store.faces.empty()) {
      // SkipWithError does not leave the loop by itself, hence the break.
      state.SkipWithError("the ground scene failed");
      break;
    }
  }
  // Sizes after the last pass, not sums over all passes.
  state.counters["faces"] = static_cast<double>(engine.world.store.faces.size());
  state.counters["vertices"] = static_cast<double>(engine.world.store.vertices.size());
  state.counters["objects"] = static_cast<double>(engine.world.store.objects.size());
  EngineClose(engine);
}
BENCHMARK(BM_LoadAndRunGroundScene)->Unit(benchmark::kMillisecond);

}  // namespace
