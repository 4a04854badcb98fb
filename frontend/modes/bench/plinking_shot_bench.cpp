// A plinking shot: the session asks the rifle simulation for its miss at each standing target
// (the stand's conditions, then one ComputeTrajectory), here ten standing targets 20 to 65 m
// away, through the entry table over the ballistics core in process.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "fake_session_frame.h"
#include "modes/bench/plinking_bench_services.h"
#include "sessions/plinking_session.h"

namespace {

constexpr int kPlinkingBenchTargets = 10;

void BM_PlinkingShot(benchmark::State& state) {
  vk::testing::FakeSessionFrame frame;
  frame.SetSingleTargets(kPlinkingBenchTargets);
  PlinkingBenchAnswers answers;
  const std::unique_ptr<PlinkingServices> services = MakePlinkingBenchServices(answers);
  CPlinkingSession session(*services);
  session.Attach(&frame, 0);
  if (session.Start(&frame) != 0) {
    state.SkipWithError("the session did not start");
    return;
  }
  ShotRecord shot{};
  shot.gunDirection[1] = 1.0f;
  for (auto _ : state) {
    state.PauseTiming();
    frame.calls.clear();
    for (TargetStateRow& row : frame.cycle.roundOrder->GetTargetStates(*services->TargetRules()))
      row.state = plinking::kStanding;
    answers = PlinkingBenchAnswers{};
    state.ResumeTiming();
    session.EvaluateShot(nullptr, &shot);
    // Every standing target's miss computed: a failed computation only looks like a far target.
    if (answers.failed != 0 || answers.computed != kPlinkingBenchTargets) {
      state.SkipWithError(("the shot was not evaluated: " + std::to_string(answers.computed) + " of " +
                           std::to_string(kPlinkingBenchTargets) + " targets computed")
                              .c_str());
      break;
    }
  }
}
BENCHMARK(BM_PlinkingShot)->Unit(benchmark::kMillisecond);

}  // namespace
