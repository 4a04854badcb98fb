// The shipped training layouts on the real engine beside this program: a trap exercise turns
// trap 1 to its own angle for every target (the exercise session's trap record), and the engine
// must calibrate and launch that trap, as the frame's exercise form does before each target.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "sessions/exercise_session.h"
#include "simulator/main_window_services.h"
#include "simulator/win/system_simulator_platform.h"
#include "simulator/win/vk_graph_view.h"

namespace {

// A trap exercise as the views see it: no variation of its own, no wind of its own.
struct TrainingTrapExercise : ExerciseServices {
  bool IsPointingAccurate(const ShotRecord&) override { return false; }
  double GetCurrentValue() override { return 0; }
  int GetExerciseType() override { return 1; }
  bool RandomWind(LaunchRecord*) override { return false; }
};

HWND TrainingViewFrame(int width, int height) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW c{};
    c.lpfnWndProc = DefWindowProcW;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"VkTrainingViewFrame";
    RegisterClassW(&c);
    registered = true;
  }
  const int x = GetSystemMetrics(SM_CXSCREEN) - width, y = GetSystemMetrics(SM_CYSCREEN) - height;
  HWND w = CreateWindowExW(WS_EX_NOACTIVATE, L"VkTrainingViewFrame", L"", WS_POPUP | WS_CLIPCHILDREN, x, y, width,
                           height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  vk::testing::PumpMessages();
  return w;
}

TEST(TrainingLayouts, EveryExerciseAngleOfTheirTrapCalibratesAndLaunches) {
  vk::testing::UiRecorder ui;
  CAppData& app = TheAppData;
  app.SetDefaults(2);
  app.BuildFilePaths();
  // The clays a start reads: each trap flies the clay of its kind.
  app.pellets.clear();
  app.shotLoads.clear();
  app.chokes.clear();
  app.clays.clear();
  ASSERT_TRUE(app.ReadEquipmentFile());
  ASSERT_FALSE(app.clays.empty());
  HWND frame = TrainingViewFrame(320, 240);
  CVKGraphView view(app, SystemSimulatorPlatform::Instance());
  RECT r{0, 0, 320, 240};
  ASSERT_NE(view.Create(frame, &r), nullptr);
  ASSERT_TRUE(view.EngineLoaded());
  TrainingTrapExercise exercise;
  for (const std::string name : {"training", "training-ata", "training-dtl", "training-abt"}) {
    const std::wstring file = L"Layouts4\\" + std::wstring(name.begin(), name.end()) + L".wdf";
    const CString path = app.InstallFilePath(file.c_str());
    CWorldDefinition layout(app);
    ASSERT_EQ(layout.Load(path.GetString(), 0), CWorldDefinition::kLoadOk) << name;
    ASSERT_TRUE(view.LoadWorld(path.GetString(), 0));
    view.SetWorldExtent(layout);
    view.SetEnvironment(nullptr, -1);
    const LayoutTrap* trap1 = layout.GetTrap(1);
    ASSERT_NE(trap1, nullptr);
    for (const double degrees : {-45.0, -20.0, 0.0, 15.0, 40.0}) {
      SCOPED_TRACE(name + " " + std::to_string(degrees));
      // Freed only once launched: the first angle finds the layout's own trap unlaunched.
      view.Engine().FreeTrap(1);
      view.ForgetPreparedTrap(1);
      const TrapDefinition definition = ExerciseTrapDefinition(1, *trap1, degrees * 3.14159265358979 / 180.0);
      ASSERT_EQ(view.Engine().DefineTrap(&definition), 0);
      EXPECT_EQ(view.PrepareTrap(&layout, 1, 0, nullptr, nullptr, &exercise, nullptr, nullptr), 0);
    }
  }
  EXPECT_TRUE(ui.boxes().empty());
  view.DestroyWindow();
  DestroyWindow(frame);
}

}  // namespace
