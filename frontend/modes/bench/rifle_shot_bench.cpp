// The rifle mode's shot on the window thread: one ComputeTrajectory with a gun and a shooter at
// a target 25, 100 and 300 m away (the library asked once a metre to the range + 10 m, then at
// the range), through the entry table over the ballistics core in process.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "data/gun_details.h"
#include "data/user_details.h"
#include "memory_platform.h"
#include "modes/rifle_simulation.h"
#include "rifle_test_support.h"

namespace {

// The shot's answer is the library's: it flew for a while, slowed down and missed by a finite
// distance.
bool Computed(const RifleShotGroup& shot) {
  return shot.result.time > 0.0f && shot.result.speed > 0.0f && std::isfinite(shot.result.offsetV) &&
         std::isfinite(shot.missDistance);
}

void BM_RifleShot(benchmark::State& state) {
  const float range = static_cast<float>(state.range(0));
  vk::testing::StartedApp app;
  vk::testing::FakeTrajexLoader loader;
  vk::testing::RecordingTrajexReporter reporter;
  vk::testing::HandClock clock;
  CRifleSimulation simulation(loader, reporter, *app.app, clock);
  simulation.Bind();
  CGunDetails gun(*app.app, gun::kRifle);
  CUserDetails shooter(*app.app, L"Anna");
  SimClayResult record{};
  record.trap = 1;
  record.shot.gunDirection[1] = 1;
  record.shot.clayAtTrigger[1] = range;
  record.shot.clayAtTrigger[2] = 1.6f;
  record.shot.rangeAtTrigger = range;
  for (auto _ : state) {
    // The recorder keeps every query: cleared so that only the shot is measured.
    state.PauseTiming();
    loader.recorder.shotQueries.clear();
    loader.recorder.calls.clear();
    state.ResumeTiming();
    const int error = simulation.ComputeTrajectory(simulation.lastShot, &record, nullptr, nullptr, &shooter, &gun, 0);
    if (error != 0 || !Computed(simulation.lastShot)) {
      state.SkipWithError(("the shot was not computed: " + std::to_string(error)).c_str());
      break;
    }
  }
  state.counters["library_shots"] = static_cast<double>(loader.recorder.shotQueries.size());
}
BENCHMARK(BM_RifleShot)->Arg(25)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
