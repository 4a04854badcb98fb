// The projector window's animation loop reads the main frame on a thread of its own: through the
// frame's copy of the flight (its traps, game targets, gun and eye height, taken when the flight
// begins), so the shooter and gun the window thread changes meanwhile are not read by the loop.
// The cases run the real loop and are run under ThreadSanitizer by scripts/tsan.sh.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/current_objects.h"
#include "app/frame_core.h"
#include "cycle_fakes.h"
#include "data/gun_details.h"
#include "data/user_details.h"
#include "modes/game_target.h"
#include "modes_test_support.h"
#include "projector_window_fakes.h"

namespace vk::testing {
namespace {

using cycle_test::Cycle;
using cycle_test::RecordingCyclePort;

// The perfect shots the loop asks on its thread: how many, and the barrel's impact elevation of
// the last one (which gun's record it was).
class LoopAimPort : public ProjectorLaunchPort {
 public:
  std::atomic<int> asked{0};
  std::atomic<float> elevation{0};
  void PrepareGameTargets(bool) override {}                                  // nothing to do: no views here
  void ClearGameTargets() override {}                                        // nothing to do: no views here
  void ComputeShotSpread() override {}                                       // nothing to do: no views here
  void ResetForLayout() override {}                                          // nothing to do: no views here
  void ResetForLaunch(bool) override {}                                      // nothing to do: no views here
  void PrepareFlight(int, const ProjectorLaunch&, CGameTarget*) override {}  // nothing to do: no views here
  void SetScoreCounts(int, bool) override {}                                 // nothing to do: no views here
  void SetDisplayModes(unsigned, unsigned) override {}                       // nothing to do: no views here
  void SetScoreSource(ProjectorScoreSource*, const wchar_t*) override {}     // nothing to do: no views here
  void SetPracticeTarget(CGameTarget*) override {}                           // nothing to do: no views here
  void MarkTargetHit(int, CGameTarget*) override {}                          // nothing to do: no views here
  void RedrawUnblanked() override {}                                         // nothing to do: no views here
  void SetWind(bool, double, int) override {}                                // nothing to do: no views here
  void CurrentWind(double& speed, double& direction) override { speed = direction = 0; }
  std::uint16_t FallingBird(int, const ShotRecord&, FallingBirdRecord&) override { return 0; }  // nothing falls
  std::uint16_t SimHitTarget(int) override { return 0; }  // nothing to do: no unit here
  std::uint16_t PerfectShot(int, ShotRecord& shot, PerfectShotPoint& point) override {
    elevation = shot.impactElevation;
    point = PerfectShotPoint{0.5f, 0.25f, 0, 0};
    ++asked;
    return 0;
  }
};

// The projector window as the frame's stop of a target reaches it: the core's end of the target
// (the window's core is made with the frame, after this port).
class CoreWindowPort : public cycle_test::JournalledWindow {
 public:
  CoreWindowPort(cycle_test::Journal& journal, std::function<void()> startTarget)
      : JournalledWindow(journal), m_startTarget(std::move(startTarget)) {}
  void StartTarget() override { m_startTarget(); }

 private:
  std::function<void()> m_startTarget;
};

// The select-user dialog choosing Bob with his gun.
struct ChoosingDialogs : UserCommandsPort {
  SelectedShooter chosen;
  int AskPassword(Password) override { return 1; }
  bool MayManageAllUsers() override { return true; }
  UserAnswer RunUserDialog(CUserDetails&, bool) override { return UserAnswer{}; }
  int AskOwnPasswordOrSet(const CUserDetails&) override { return 1; }
  void WriteUserRecord(const CUserDetails&, const CString&, int) override {}  // nothing to do: no access file
  bool HasUserRecord(const CUserDetails&) override { return true; }
  int RunGunDialog(CGunDetails&, bool) override { return 2; }
  void RunManageUsers() override {}  // nothing to do: no management here
  SelectedShooter RunSelectUser() override { return chosen; }
  int RunEditSquads() override { return 2; }
  int RunEditChokes(int) override { return 2; }
  int RunEditClays(int) override { return 2; }
  void RefreshShooterLines() override {}  // nothing to do: no form here
};

// The loop's count of perfect shots, read without taking the loop's side of it (a relaxed load):
// what the loop read before stays unordered with what this thread writes next, as it is with the
// window thread's own commands, so ThreadSanitizer sees any read of the frame's live state.
int Asked(const LoopAimPort& aim) { return aim.asked.load(std::memory_order_relaxed); }

bool WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Ann shoots target 1 (trap 1) with her gun, a bird flying from the trap; the projector window's
// loop asks each step's aim point (the clays' aim marks), so it reads the gun.
// The ports the frame is given, made with their journal before it.
struct FlightPorts : cycle_test::FakesJournal {
  explicit FlightPorts(std::function<void()> startTarget)
      : FakesJournal(nullptr), windowPort(journal, std::move(startTarget)) {}
  LoopAimPort aim;
  RecordingCyclePort cyclePort{journal};
  CoreWindowPort windowPort;
};

struct Flight : FlightPorts, Cycle {
  RecordingReporter reporter;
  FakePictures pictures;
  GameModeContext context{app, reporter, pictures};
  std::unique_ptr<CGameTarget> bird;
  FakeViewHost viewHost;
  CProjectorView view{app, viewHost};
  FakeWindowEngine engine;
  SteadyClock clock;
  FakeWindowHost host;
  ProjectorWindowCore window{app, view, engine, clock, host};
  CUserDetails ann{app, L"Ann"}, bob{app, L"Bob"};
  CGunDetails first{app, 0}, second{app, 0};
  explicit Flight(UserCommandsPort* userCommands = nullptr)
      : FlightPorts([this] { window.StartTarget(&core.ProjectorViewsFrame()); }),
        Cycle(journal, Given(*this, userCommands)) {
    app.ProjDisplayOptions = 0x20;  // the aim marks
    views.flight = 1.0f;
    ann.eyeHeight = 1.6;
    bob.eyeHeight = 1.2;
    first.barrels[0].poiAngle = 1.0;
    second.barrels[0].poiAngle = 2.0;
    // Shared guns: either shooter may take either.
    first.Sharing = second.Sharing = 1;
    core.SetShooter(&ann, &first, 0);
    std::vector<CString> fields = {L"#GAME",    L"1", L"1",   L"bird", L"5",  L"0.05",
                                   L"pheasant", L"1", L"0.8", L"0.4",  L"0.2"};
    bird = std::make_unique<CGameTarget>(context, nullptr, &fields);
    EXPECT_TRUE(core.SelectTarget(1, 0));
    core.cycle.gameTargetA = bird.get();
    view.SetClientSize(800, 600);
    view.Attach(&core.ProjectorViewsFrame(), &window);
    host.visible = true;
  }
  ~Flight() {
    window.StartTarget(&core.ProjectorViewsFrame());
    core.cycle.gameTargetA = nullptr;
  }
  static WindowlessPorts Given(FlightPorts& ports, UserCommandsPort* userCommands) {
    WindowlessPorts given;
    given.userCommands = userCommands;
    given.projectorLaunch = &ports.aim;
    given.projectorCycle = &ports.cyclePort;
    given.projectorWindow = &ports.windowPort;
    return given;
  }
  // The target launched on the window and its flight begun: the loop runs.
  void Fly() {
    window.LaunchTarget(&core.ProjectorViewsFrame(), core.cycle.trapA, core.cycle.trapB, core.cycle.targetKind, 1.0, 0,
                        0);
    window.BeginSession(&core.ProjectorViewsFrame());
    ASSERT_TRUE(window.AnimationRunning());
    ASSERT_TRUE(WaitUntil([&] { return Asked(aim) >= 3; }));
  }
};

// Another shooter chosen while a bird flies: the frame replaces its shooter and gun, then stops
// the target (which joins the loop); the loop never read them.
TEST(ProjectorFlightCopy, AShooterChosenWhileABirdFliesIsNotReadByTheLoop) {
  ChoosingDialogs dialogs;
  Flight f(&dialogs);
  dialogs.chosen = UserCommandsPort::SelectedShooter{1, &f.bob, &f.second};
  f.Fly();
  f.core.ShooterCommands().OnSelectUser();
  EXPECT_FALSE(f.window.AnimationRunning());
  EXPECT_EQ(f.core.CurrentGun(), &f.second);
  EXPECT_FLOAT_EQ(f.aim.elevation.load(), 1.0f);  // every aim point of the flight was Ann's gun's
}

// The frame's gun and shooter changed on the window thread during a flight (an edited gun, a
// shooter set by another command): the loop goes on with the flight's copy, and once it was
// joined the frame answers live again.
TEST(ProjectorFlightCopy, TheLoopGoesOnWithTheGunAndEyeHeightTheFlightBeganWith) {
  Flight f;
  f.Fly();
  f.core.SetShooter(&f.bob, &f.second, 0);
  const int before = Asked(f.aim);
  ASSERT_TRUE(WaitUntil([&] { return Asked(f.aim) >= before + 3; }));
  EXPECT_FLOAT_EQ(f.aim.elevation.load(), 1.0f);
  EXPECT_DOUBLE_EQ(f.core.ProjectorViewsFrame().EyeHeight(), f.ann.GetEyeHeight(false));
  f.window.StartTarget(&f.core.ProjectorViewsFrame());
  ASSERT_FALSE(f.window.AnimationRunning());
  EXPECT_DOUBLE_EQ(f.core.ProjectorViewsFrame().EyeHeight(), f.bob.GetEyeHeight(false));
  ProjectorAimRecord record;
  const float at[3] = {};
  EXPECT_TRUE(f.core.ProjectorViewsFrame().AimPoint(f.core.cycle.trapA, 1, 0.5, at, record));
  EXPECT_FLOAT_EQ(f.aim.elevation.load(), 2.0f);
}

}  // namespace
}  // namespace vk::testing
