// The plinking benchmark's services: the frame's distance over the rifle simulation and the
// ballistics core in process. Apart from the benchmark's session, whose test frame has a layout
// target record of its own.
#include <cmath>
#include <memory>

#include "data/gun_details.h"
#include "data/layout_items.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "memory_platform.h"
#include "modes/bench/plinking_bench_services.h"
#include "modes/rifle_simulation.h"
#include "rifle_test_support.h"
#include "sessions/plinking_session.h"

namespace {

class BenchDefinition : public GameRule {
 public:
  int GetTargetNumber() const override { return 0; }  // the bench's one target
  int GetTrapNumber() const override { return 0; }    // standing targets have no trap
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
  explicit BenchPlinking(PlinkingBenchAnswers& answers)
      : m_answers(answers),
        m_simulation(m_loader, m_reporter, *m_app.app, m_clock),
        m_layout(*m_app.app),
        m_shooter(*m_app.app, L"Anna"),
        m_gun(*m_app.app, gun::kRifle) {
    m_simulation.Bind();
  }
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
    if (error != 0 || !std::isfinite(m_record.missDistance)) {
      ++m_answers.failed;
      return -1.0;
    }
    ++m_answers.computed;
    return m_record.missDistance;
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
  PlinkingBenchAnswers& m_answers;
  vk::testing::StartedApp m_app;
  vk::testing::FakeTrajexLoader m_loader;
  vk::testing::RecordingTrajexReporter m_reporter;
  vk::testing::HandClock m_clock;
  CRifleSimulation m_simulation;
  CWorldDefinition m_layout;
  CUserDetails m_shooter;
  CGunDetails m_gun;
  RifleShotGroup m_record;
};

}  // namespace

std::unique_ptr<PlinkingServices> MakePlinkingBenchServices(PlinkingBenchAnswers& answers) {
  return std::make_unique<BenchPlinking>(answers);
}
