// A frame on a skeet field with a pheasant, its projector window's real core beside it (its loop
// on a thread of its own), reached the program's way: the layout read from its file, the shooter
// chosen through the select-user command, a single-target session started and its target
// released. The projector flight cases and the shot heard on the unit's link share it.
#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/current_objects.h"
#include "app/frame_core.h"
#include "cycle_fakes.h"
#include "data/gun_details.h"
#include "data/user_details.h"
#include "modes/game_items.h"
#include "modes/game_target.h"
#include "modes_test_support.h"
#include "projector_window_fakes.h"

namespace vk::testing {

using cycle_test::Journal;
using cycle_test::RecordingCyclePort;

// The perfect shots the loop asks on its thread (how many, and the barrel's impact elevation of
// the last one: which gun's record it was) and the engine's fall of a hit bird.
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
  void LoadTrapImages() override {}                                          // no trap pictures drawn here
  void SetDisplayModes(unsigned, unsigned) override {}                       // nothing to do: no views here
  void SetScoreSource(ProjectorScoreSource*, const wchar_t*) override {}     // nothing to do: no views here
  void SetPracticeTarget(CGameTarget*) override {}                           // nothing to do: no views here
  void MarkTargetHit(int, CGameTarget*) override {}                          // nothing to do: no views here
  void RedrawUnblanked() override {}                                         // nothing to do: no views here
  void SetWind(bool, double, int) override {}                                // nothing to do: no views here
  void CurrentWind(double& speed, double& direction) override { speed = direction = 0; }
  // A hit bird falls for 0.3 s.
  std::uint16_t FallingBird(int, const ShotRecord&, FallingBirdRecord& fall) override {
    fall.landingTime = 0.3f;
    return 0;
  }
  std::uint16_t SimHitTarget(int) override { return 0; }  // nothing to do: no unit here
  std::uint16_t PerfectShot(int, ShotRecord& shot, PerfectShotPoint& point) override {
    elevation = shot.impactElevation;
    point = PerfectShotPoint{0.5f, 0.25f, 0, 0};
    ++asked;
    return 0;
  }
};

// The projector window as the window build's port drives it (FrameProjectorWindow): each call on
// the real window core with the frame's projector frame; a shot heard only noted, on the loop's
// clock.
class CoreWindowPort : public ProjectorWindowPort {
 public:
  ProjectorWindowCore* core = nullptr;
  FrameProjectorPort* frame = nullptr;
  ProjectorClock* clock = nullptr;
  bool Exists() override { return true; }
  bool IsVisible() override { return true; }
  void Show(bool, bool) override {}  // shown from the start
  void LaunchTarget(int trapA, int trapB, int kind, double speed, int precisionA, int precisionB) override {
    core->LaunchTarget(frame, trapA, trapB, kind, speed, precisionA, precisionB);
  }
  void BeginSession() override { core->BeginSession(frame); }
  void RecordTargetTime() override { core->RecordTargetTime(frame); }
  int HitTarget(int trap, int index, const ShotRecord& shot) override {
    return core->HitTarget(frame, trap, index, shot.shotTime, shot.patternCentre, &shot);
  }
  void StartTarget() override { core->StartTarget(frame); }
  void MarkShotTime() override { frame->ShotHeard(clock->NowMs()); }
  int FramesPerSecond() override { return core->FramesPerSecond(); }
  int FlightTimeMs() override { return core->GetFlightTimeMs(); }
  void ShowIdleScreen() override {}                          // no idle timer in these cases
  void PlaceAgain() override {}                              // no display change in these cases
  void ShowCurrentTargets() override {}                      // no trap houses drawn here
  void SetProjectorBackground() override {}                  // no wall picture drawn here
  void SetOverlayMode(int) override {}                       // no status box read here
  void ShowTrace(ProjectorRecording*, int, int) override {}  // no gun-motion trace here
};

// The select-user dialog choosing the case's shooter with his gun.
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

// The skeet options dialog answering OK with the blink time it is given.
struct SkeetSettings : QuietFrameSettings {
  std::atomic<int> shown{0};
  double next = 0.25;
  SkeetOptionsAnswer RunSkeetOptions(double) override {
    ++shown;
    next = next > 1 ? 0.25 : next + 0.25;
    return SkeetOptionsAnswer{1, next};
  }
};

// The main 3D view's engine: each trap's clay (or bird) flies from (trap, 0, 2.5) along y at
// 10 m/s for a second; every point higher than 2.2 m lies on the ceiling (its plane height over
// the eye v = z - 2.2, unfolded by the projector), the others on the wall.
struct CeilingViews : cycle_test::Views {
  using Views::Views;
  float FlightTime(int) override { return 1.0f; }
  std::uint16_t Project(int, ProjectRecord& record) override {
    record.u = record.point[0];
    const bool ceiling = record.point[2] > 2.2f;
    record.v = ceiling ? record.point[2] - 2.2f : record.point[2] - 1.6f;
    record.surface = ceiling ? 1 : 0;
    return 0;
  }
  std::uint16_t ClayPositionEx(int trap, ClayPositionRecordEx& record) override {
    if (record.position.time > 1.0f) return 4;
    record.position.position[0] = static_cast<float>(trap);
    record.position.position[1] = 10 * record.position.time;
    record.position.position[2] = 2.5f;
    return 0;
  }
};

// The loop's count of perfect shots, read without taking the loop's side of it (a relaxed load):
// what the loop read before stays unordered with what this thread writes next, as it is with the
// window thread's own commands, so ThreadSanitizer sees any read of the frame's live state.
inline int Asked(const LoopAimPort& aim) { return aim.asked.load(std::memory_order_relaxed); }

inline bool WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A skeet field with one stand: target 1 a pheasant from trap 1, target 2 a clay from trap 2.
inline constexpr char kSkeetWithABird[] =
    "#Version 4\r\n#Options skeet\r\n#Stand \"Stand 1\", 0, 0, 0, 0\r\n"
    "TRAP 1, \"T1\", 1, 20, 0, 1, 21, 0\r\nTRAP 2, \"T2\", 2, 20, 0, 2, 21, 0\r\n"
    "#Target \"Bird\", 1, 1, 0, 0, S, 0\r\n#Target \"Clay\", 1, 2, 0, 0, S, 0\r\n"
    "#Game 1, 1, \"bird\", 5, 0.05, pheasant, 1, 0.8, 0.4, 0.2\r\n";

// The session's window with the unit ready.
struct ReadyUnit : QuietSessionWindow {
  bool IsSimulatorReady(bool) override { return true; }
};

// The frame's ports, made before it.
struct FlightPorts {
  Journal j;
  cycle_test::FakeEngine engine{j};
  cycle_test::FakePanels panels{j};
  cycle_test::FakeClock clock{j};
  cycle_test::NoWindow window;
  CeilingViews views{j};
  cycle_test::NoChooser chooser;
  cycle_test::NoSleep sleep;
  ReadyUnit sessionWindow;
  FakeGunMotion motion;
  LoopAimPort aim;
  RecordingCyclePort cyclePort{j};
  CoreWindowPort windowPort;
  ChoosingDialogs dialogs;
  SkeetSettings settings;
};

// Ann (eye height 1.6) with her gun chosen on the skeet field, its layout read from its file, and
// the projector window's core with its view beside the frame. Bob (1.2) and his gun wait.
struct Flight : FlightPorts {
  StartedApp started;
  CAppData& app = *started.app;
  RecordingReporter reporter;
  FakePictures pictures;
  GameModeContext context{app, reporter, pictures};
  GameModeItems items{context};
  // The layouts' game items live before the frame makes its first layout, as at start-up.
  struct DefaultItems {
    explicit DefaultItems(GameModeItems& made) { SetDefaultLayoutItems(&made); }
    ~DefaultItems() { SetDefaultLayoutItems(nullptr); }
  } defaultItems{items};
  UserAccessGate access{app};
  WindowlessFrame core{app, window, views, chooser, sleep, sessionWindow, access, Given()};
  FakeViewHost viewHost;
  CProjectorView view{app, viewHost};
  FakeWindowEngine windowEngine;
  ProjectorWindowEngine& unitEngine;  // the trap clock and the flights' samples: the fake's, or the case's
  SteadyClock steady;
  FakeWindowHost host;
  ProjectorWindowCore projector{app, view, unitEngine, steady, host};
  CUserDetails ann{app, L"Ann"}, bob{app, L"Bob"};
  CGunDetails first{app, 0}, second{app, 0};

  // unit: the projector window's engine (null: a straight flight whose trap clock the unit
  // never answers).
  explicit Flight(ProjectorWindowEngine* unit = nullptr) : unitEngine(unit != nullptr ? *unit : windowEngine) {
    // The settings as the user left them: the clays' aim marks, the projector animating the
    // clays itself (arcade option 8), no release delays.
    app.ProjDisplayOptions = 0x20;
    app.ArcadeOptions = 8;
    app.TrapDelay = app.RandomLaunchDelay = app.VoiceReleaseDelay = 0;
    app.AutoReleaseInterval = 0;
    app.CeilingHeight = 2.5f;
    ann.eyeHeight = 1.6;
    bob.eyeHeight = 1.2;
    first.barrels[0].poiAngle = 1.0;
    second.barrels[0].poiAngle = 2.0;
    windowPort.core = &projector;
    windowPort.frame = &core.ProjectorViewsFrame();
    windowPort.clock = &steady;
    // As the window build makes its projector window: the view on the frame and the core, the
    // game targets' steps drawn into it.
    view.SetClientSize(800, 600);
    view.Attach(&core.ProjectorViewsFrame(), &projector);
    core.ProjectorViewsFrame().SetAnimatedView(&view);
    host.visible = true;
    const CString file = app.layoutsFolder + L"skeet-bird.wdf";
    started.platform.files.AddFile(file, kSkeetWithABird);
    EXPECT_TRUE(core.LoadLayoutFile(file, 0));
    Choose(ann, first);
  }
  ~Flight() {
    projector.StartTarget(&core.ProjectorViewsFrame());
    core.ProjectorViewsFrame().SetAnimatedView(nullptr);
  }
  WindowlessPorts Given() {
    WindowlessPorts given;
    given.cycleEngine = &engine;
    given.cyclePanels = &panels;
    given.cycleSystem = &clock;
    given.gunMotion = &motion;
    given.userCommands = &dialogs;
    given.settings = &settings;
    given.projectorLaunch = &aim;
    given.projectorCycle = &cyclePort;
    given.projectorWindow = &windowPort;
    return given;
  }
  void Choose(CUserDetails& user, CGunDetails& gun) {
    dialogs.chosen = UserCommandsPort::SelectedShooter{1, &user, &gun};
    core.ShooterCommands().OnSelectUser();
  }
  CGameTarget* Bird() {
    GameRule* rule = core.CycleState().gameTargetA;
    return rule != nullptr ? rule->AsGameTarget() : nullptr;
  }
  // The target selected, a single-target session started (the target presented on the window)
  // and the shooter's call: the flight begins and its loop runs.
  void Fly(int target) {
    ASSERT_TRUE(core.SelectTarget(target, 0));
    ASSERT_TRUE(core.SessionControl().StartSession(1, 0));
    ASSERT_TRUE(core.TargetRun().ReleasePending());
    core.ReleaseTarget(true);
    ASSERT_TRUE(projector.AnimationRunning());
  }
};

}  // namespace vk::testing
