// A plinking shot: the session asks the rifle simulation for its miss at each standing target
// (the stand's conditions, then one ComputeTrajectory), here ten standing targets 20 to 65 m
// away, through the entry table over the ballistics core in process.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "data/gun_details.h"
#include "data/layout_items.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "fake_session_frame.h"
#include "memory_platform.h"
#include "modes/rifle_simulation.h"
#include "rifle_test_support.h"
#include "sessions/plinking_session.h"

namespace {

constexpr int kPlinkingBenchTargets = 10;

class BenchDefinition : public GameRule {
 public:
  int GetTargetNumber() const override { return 0; }
  int GetTrapNumber() const override { return 0; }
  CString GetImageName() const override { return L"rat"; }
  bool HasFlight() const override { return false; }
  // The rule's target record is never read here.
  void SetTargetRecord(LayoutTarget*) override {}
  LayoutTarget* GetTargetRecord() const override { return nullptr; }
};

class BenchRules : public TargetRuleLookup {
 public:
  BenchDefinition definition;
  int GetTargetTrapA(int target) const override { return target; }
  GameRule* FindScoringRule(int, int) const override { return const_cast<BenchDefinition*>(&definition); }
};

// The frame's distance: the stand's conditions, the shot aimed at the target's place, its miss.
class BenchPlinking : public PlinkingServices {
 public:
  BenchPlinking(CRifleSimulation& simulation, CWorldDefinition& layout, CUserDetails& shooter, CGunDetails& gun)
      : m_simulation(simulation), m_layout(layout), m_shooter(shooter), m_gun(gun) {}
  WindowHandle RiflePanelWindow() override { return nullptr; }  // benchmark: no rifle panel window
  // No panel in the benchmark.
  void PreparePanel() override {}  // benchmark: no rifle panel
  // No panel in the benchmark.
  void SetStartButtonText(const CString&) override {}
  // No rifle sights in the benchmark.
  void SetSightAdjustment(double, double) override {}  // benchmark: no rifle sights
  const TargetRuleLookup* TargetRules() override { return &rules; }
  double TargetDistance(const ShotRecord& shot, int target) override {
    m_simulation.SetStationConditions(&m_layout, target);
    SimClayResult aimed{};
    aimed.shot = shot;
    aimed.shot.rangeAtTrigger = 15.0f + 5.0f * static_cast<float>(target);
    aimed.shot.clayAtTrigger[1] = aimed.shot.rangeAtTrigger;
    aimed.shot.clayAtTrigger[2] = 1.6f;
    const int error = m_simulation.ComputeTrajectory(m_record, &aimed, nullptr, nullptr, &m_shooter, &m_gun, 2);
    return error == 0 ? m_record.missDistance : -1.0;
  }
  double HitDistance(GameRule*) override { return 0.0; }
  // No projector in the benchmark.
  void ClearGameTargets() override {}  // benchmark: no projector
  // No projector in the benchmark.
  void PrepareGameTargets(int) override {}
  // No projector in the benchmark.
  void SetCountdown(int) override {}
  // No projector in the benchmark.
  void RedrawViews() override {}
  // No projector in the benchmark.
  void ShowMessage(const CString&, int) override {}
  bool AngleToScreen(double, double, double&, double&) override { return false; }
  bool TargetRectangle(int, PlinkingRect&) override { return false; }
  int GetClayPosition(int, double*) override { return 0; }
  int Project(const double*, double*) override { return 0; }
  int FieldOfView(double*) override { return 0; }
  // No engine view in the benchmark.
  void SimStop(int) override {}
  // No score card in the benchmark.
  void AppendCardMark(int, wchar_t) override {}
  // No projector in the benchmark.
  void RestartProjectorTimeout() override {}

  BenchRules rules;

 private:
  CRifleSimulation& m_simulation;
  CWorldDefinition& m_layout;
  CUserDetails& m_shooter;
  CGunDetails& m_gun;
  RifleShotGroup m_record;
};

void BM_PlinkingShot(benchmark::State& state) {
  vk::testing::FakeSessionFrame frame;
  frame.SetSingleTargets(kPlinkingBenchTargets);
  vk::testing::StartedApp app;
  vk::testing::FakeTrajexLoader loader;
  vk::testing::RecordingTrajexReporter reporter;
  vk::testing::HandClock clock;
  CRifleSimulation simulation(loader, reporter, *app.app, clock);
  simulation.Bind();
  CWorldDefinition layout(*app.app);
  CGunDetails gun(*app.app, gun::kRifle);
  CUserDetails shooter(*app.app, L"Anna");
  BenchPlinking services(simulation, layout, shooter, gun);
  CPlinkingSession session(services);
  session.Attach(&frame, 0);
  if (session.Start(&frame) != 0) {
    state.SkipWithError("the session did not start");
    return;
  }
  ShotRecord shot{};
  shot.gunDirection[1] = 1.0f;
  for (auto _ : state) {
    state.PauseTiming();
    loader.recorder.shotQueries.clear();
    loader.recorder.calls.clear();
    frame.calls.clear();
    for (TargetStateRow& row : frame.cycle.roundOrder->GetTargetStates(services.rules)) row.state = plinking::kStanding;
    state.ResumeTiming();
    benchmark::DoNotOptimize(session.EvaluateShot(nullptr, &shot));
  }
}
BENCHMARK(BM_PlinkingShot)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
