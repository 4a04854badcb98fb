// The course designer's trap against the real engine (VKGraph.dll beside the tests), through the
// temporary bindings the program uses: a new trap placed in a World gets its 26 samples and a
// reach ahead of it; an edit the engine cannot fly is refused with its box and changes nothing.
// Also the time a flight takes, printed for the record.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "designer/tests/designer_test_hosts.h"
#include "designer/trap.h"
#include "foundation/equipment.h"
#include "loader_with_stand_ins.h"
#include "platform/testing/ui_recorder.h"
#include "simulator/designer_trap_engines.h"
#include "simulator/vkgraph_func.h"

namespace {

using designer::Trap;
using designer::TrapPoint;

std::uint16_t VKAPI DesignerTrapNoFlightSound(const FlightSoundSettings*) { return 0; }
LoaderWithStandIns g_designerTrapLoader({{"VKSound", reinterpret_cast<void*>(&DesignerTrapNoFlightSound)}});

struct DesignerTrapEngine : ::testing::Test {
  vk::testing::UiRecorder ui;
  vk::testing::MemoryFileSystem files;
  designer::testing::TestView view;
  designer::testing::TestSideBar sideBar;
  std::unique_ptr<DesignerTrapEngines> engines;
  // As the main window's views do: the library stays loaded with the physical environment set,
  // which every temporary binding of the process shares.
  std::unique_ptr<CVKGraphFunc> held;

  void SetUp() override {
    TheAppData.SetDefaults(2);
    TheAppData.BuildFilePaths();
    if (TheAppData.clays.empty()) {
      TheAppData.clays.push_back(std::make_unique<ClayRecord>());
      TheAppData.clays.back()->name = L"Standard";
    }
    held = std::make_unique<CVKGraphFunc>(TheAppData, g_designerTrapLoader);
    ASSERT_TRUE(held->Load());
    PhysicalRecord physical{};
    TheAppData.GetPhysicalRecord(&physical);
    ASSERT_EQ(held->SetPhysical(&physical), 0);
    engines = std::make_unique<DesignerTrapEngines>(TheAppData, g_designerTrapLoader);
    designer::RegisterTrapKind(*engines);
  }
  void TearDown() override {
    Trap::SetEngineSource(nullptr);
    designer::WorldObject::UnregisterMaker(L"trap");
    designer::World::SetLineHooks({});
  }
  std::unique_ptr<designer::World> Open() {
    return std::make_unique<designer::World>(designer::WorldServices{files, L"C:\\CDLayouts", view, sideBar}, L"Test",
                                             L"", designer::World::kOpenEmpty);
  }
};

TEST_F(DesignerTrapEngine, ANewTrapFliesAndAnImpossibleEditIsRefused) {
  auto world = Open();
  auto* trap = static_cast<Trap*>(world->AddObject(std::make_unique<Trap>(), true));
  ASSERT_EQ(trap->Samples().size(), 26U);
  const float reach = trap->SignedSampleDistance(trap->FarthestSample());
  EXPECT_GT(reach, 0.0F);
  EXPECT_GT(trap->GetLaunchSpeed(), 0.9F);
  EXPECT_TRUE(view.boxes.empty());

  // Lifted off the ground it continues in speed-and-angle form, and the engine flies that too.
  trap->MoveTo(0, 0, 1.5F);
  ASSERT_TRUE(view.boxes.empty());
  EXPECT_EQ(trap->GetFlightMode(), Trap::kModeSpeedAngle);
  const std::vector<ClayPositionRecordEx> before = trap->Samples();
  const TrapPoint aim = trap->GetAim();
  ASSERT_EQ(before.size(), 26U);

  // An aim onto the trap itself: no flight can be fitted; the box, and nothing changes.
  const TrapPoint onTrap{0, 0, 1.5F};
  trap->SetFlightMode(Trap::kModeSpeedAngle, &onTrap);
  ASSERT_EQ(view.boxes.size(), 1U);
  EXPECT_EQ(view.boxes[0].text, L"Flight path is impossible");
  EXPECT_EQ(view.boxes[0].caption, L"Sorry, but...");
  EXPECT_EQ(trap->GetAim().x, aim.x);
  EXPECT_EQ(trap->GetAim().y, aim.y);
  ASSERT_EQ(trap->Samples().size(), 26U);
  EXPECT_EQ(trap->Samples()[25].horizontalDistance, before[25].horizontalDistance);
  EXPECT_TRUE(ui.boxes().empty());
}

// The median and 99th percentile of a recomputation in apex and in speed-and-angle mode, and of
// the three flights a side view with an angle range draws.
TEST_F(DesignerTrapEngine, FlightTimes) {
  auto world = Open();
  auto* trap = static_cast<Trap*>(world->AddObject(std::make_unique<Trap>(), true));
  ASSERT_EQ(trap->Samples().size(), 26U);
  auto measure = [](const char* what, int runs, const std::function<bool()>& run) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      const auto start = std::chrono::steady_clock::now();
      ASSERT_TRUE(run()) << what;
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("flight time %s: median %.2f ms, 99th percentile %.2f ms (%d runs)\n", what, ms[ms.size() / 2],
                ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], runs);
  };
  measure("RecomputeFlight apex", 100, [trap] {
    trap->SetFlightMode(Trap::kModeApex);
    return trap->RecomputeFlight() == 1;
  });
  trap->MoveTo(0, 0, 1);
  ASSERT_EQ(trap->GetFlightMode(), Trap::kModeSpeedAngle);
  measure("RecomputeFlight speed and angle", 100, [trap] { return trap->RecomputeFlight() == 1; });
  trap->SetLaunchAngles(20, 10, 30);
  measure("three flights of a range", 100, [trap] {
    return trap->ComputeFlightPath(1).size() == 26 && trap->ComputeFlightPath(0).size() == 26 &&
           trap->ComputeFlightPath(3).size() == 26;
  });
}

}  // namespace
