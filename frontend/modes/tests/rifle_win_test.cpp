// The rifle mode under Wine: the installed Trajex.dll bound beside the program computes a shot as
// the portable core does in process; a copy without RFCheckPowder (built from its own .def) shows
// its box through the seam and leaves the library unbound.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <string>

#include "ballistics/win/program_folder.h"
#include "data/gun_details.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "modes/rifle_simulation.h"
#include "modes/win/rifle_win.h"
#include "platform/testing/ui_recorder.h"
#include "rifle_test_support.h"

namespace {

struct RifleWin : ::testing::Test {
  vk::testing::UiRecorder ui;
  SystemTrajexLoader loader;
  SeamTrajexReporter reporter;
  TickRifleClock clock;
  void SetUp() override {
    TheAppData.SetDefaults(2);
    TheAppData.BuildFilePaths();
  }
};

// A shot 0.3 m right and 0.1 m low of a point 100 m ahead.
SimClayResult Shot() {
  SimClayResult r{};
  r.trap = 1;
  r.shot.shotTime = 0.5f;
  const float d[3] = {0.3f, 100, -0.1f};
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int i = 0; i < 3; ++i) r.shot.gunDirection[i] = d[i] / length;
  r.shot.clayAtTrigger[1] = 100;
  r.shot.clayAtTrigger[2] = 1.5f;
  r.shot.rangeAtTrigger = 100;
  return r;
}

TEST_F(RifleWin, TheInstalledLibraryComputesAsTheCoreInProcess) {
  CRifleSimulation installed(loader, reporter, TheAppData, clock);
  ASSERT_TRUE(installed.Bind());
  EXPECT_EQ(installed.LibraryPath(), CString((trajex::ProgramFolder() + L"Trajex.DLL").c_str()));
  vk::testing::FakeTrajexLoader inProcess;
  vk::testing::RecordingTrajexReporter quiet;
  CRifleSimulation native(inProcess, quiet, TheAppData, clock);
  ASSERT_TRUE(native.Bind());

  CGunDetails gun(TheAppData, gun::kRifle);
  CUserDetails shooter(TheAppData, L"Anna");
  const SimClayResult record = Shot();
  ASSERT_EQ(installed.ComputeTrajectory(installed.lastShot, &record, nullptr, nullptr, &shooter, &gun, 0), 0);
  ASSERT_EQ(native.ComputeTrajectory(native.lastShot, &record, nullptr, nullptr, &shooter, &gun, 0), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(installed.lastShot.impact[i], native.lastShot.impact[i], 0.0001) << i;
  EXPECT_NEAR(installed.lastShot.missDistance, native.lastShot.missDistance, 0.0001);
  ASSERT_EQ(installed.GetTrajectoryCount(), 100);
  EXPECT_NEAR(installed.GetTrajectoryPoint(99)->position[1], native.GetTrajectoryPoint(99)->position[1], 0.0001);
  EXPECT_TRUE(ui.boxes().empty());
  installed.Entries().RFClose();
}

TEST_F(RifleWin, ACopyWithoutAnEntryIsBoxedAndLeftUnbound) {
  CRifleSimulation broken(loader, reporter, TheAppData, clock);
  ASSERT_EQ(broken.SetLibraryName((trajex::ProgramFolder() + L"trajex-nopowder\\Trajex.dll").c_str()), 1);
  EXPECT_FALSE(broken.Bind());
  EXPECT_FALSE(broken.IsReady());
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Can't find function 'RFCheckPowder' in Trajex.DLL");
  EXPECT_EQ(boxes[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(boxes[0].owner, nullptr);
  const SimClayResult record = Shot();
  EXPECT_EQ(broken.ComputeTrajectory(broken.lastShot, &record, nullptr, nullptr, nullptr, nullptr, 0), 2000);
  // No library of that name beside it: no box.
  CRifleSimulation missing(loader, reporter, TheAppData, clock);
  missing.SetLibraryName((trajex::ProgramFolder() + L"no-such-folder\\Trajex.dll").c_str());
  EXPECT_FALSE(missing.Bind());
  EXPECT_EQ(ui.boxes().size(), 1u);
}

}  // namespace
