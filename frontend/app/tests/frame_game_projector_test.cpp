// What the projector reads of the frame's game targets: whether there are any, their animation
// step through the projector window's view, the round's states on the wall and the display modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/frame_core.h"
#include "cycle_fakes.h"
#include "frame_fakes.h"
#include "game_items_first.h"
#include "data/target_round.h"
#include "modes/game_items.h"
#include "modes/game_target.h"
#include "modes_test_support.h"
#include "projector/projector_view.h"

namespace vk::testing {
namespace {

// The view's window as far as a game target's step needs it: repaints counted, nothing measured
// or drawn.
class StepDevice : public TextTableDevice {
 public:
  void* Handle() override { return nullptr; }
  void MeasureText(void*, const CString&, TableRect&) override {}                              // no texts in a step
  void DrawText(void*, const CString&, const TableRect&, unsigned, std::uint32_t) override {}  // as MeasureText
  void FillBackground(const TableRect&) override {}                                            // as MeasureText
  void FillShading(const TableRect&) override {}                                               // as MeasureText
  void Line(int, int, int, int, std::uint32_t) override {}                                     // as MeasureText
  void Frame(const TableRect&, std::uint32_t) override {}                                      // as MeasureText
  void ResultBox(int, int, int, wchar_t) override {}                                           // as MeasureText
  bool ImageSize(const CString&, int&, int&) override { return false; }
  void DrawImage(const CString&, const TableRect&) override {}  // as MeasureText
};

class StepHost : public ProjectorViewHost {
 public:
  int invalidated = 0;
  StepDevice device;
  void Invalidate(const PixelRect*, bool) override { ++invalidated; }
  TextTableDevice& MeasureDevice() override { return device; }
  void* MakeCountdownFont() override { return nullptr; }
  void FreeFont(void*) override {}  // no fonts made
  bool BothShiftKeysDown() override { return false; }
  CString RootText(int) override { return CString(); }
  bool RenderDrawList(CDrawList&, std::uint32_t) override { return true; }
  void FreezeBackground(bool) override {}  // no background in a step
  void DropFrozenBitmap() override {}      // as FreezeBackground
  void DropBackgroundCache() override {}   // as FreezeBackground
  bool FileExists(const CString&) override { return false; }
  bool PictureSize(const CString&, int&, int&) override { return false; }
  void MakeClayPictures(std::uint32_t, std::uint32_t) override {}  // no clay pictures in a step
};

struct GameProjector : GameItemsFirst, Cycle {
  explicit GameProjector(WindowlessPorts given = {}) : Cycle(given) {}
  // A bird of the layout's target on a trap (the layout read again with its line), which the
  // target's selection finds.
  CGameTarget* LayoutBird(const wchar_t* delay, int target, int trap) {
    LoadLayout(kCyclePlaces + kCycleTargets + BirdLine(target, trap, delay));
    return LayoutBirdOf(core.CurrentLayout(), target, trap);
  }
};

TEST(FrameGameProjector, StepsSetTheFlightTimeDrawAndReportTheTargetsState) {
  GameProjector c;
  ASSERT_TRUE(c.core.SelectTarget(3, 0));
  FrameProjectorPort& port = c.core.ProjectorViewsFrame();
  EXPECT_FALSE(port.HasGameTargets());
  bool falling = true, finished = true;
  EXPECT_FALSE(port.BeginFlight()->StepGameTarget(0, 0.1, nullptr, 0, 0, falling, finished));

  CGameTarget* bird = c.LayoutBird(L"0.5", 3, 5);  // target 3's bird on its trap B
  ASSERT_TRUE(c.core.SelectTarget(3, 0));
  ASSERT_EQ(c.core.CycleState().gameTargetB, bird);
  EXPECT_TRUE(port.HasGameTargets());
  EXPECT_FALSE(port.BeginFlight()->StepGameTarget(0, 0.1, nullptr, 0, 0, falling, finished));

  struct Case {
    const char* name;
    double fallStart, fallEnd, seconds;
    bool falling, finished;
  } cases[] = {
      {"flying", -1, -1, 0.3, false, false},
      {"past its delay", -1, -1, 0.6, false, true},
      {"hit and falling", 0.2, 0.9, 0.4, true, false},
      {"hit and down", 0.2, 0.35, 0.4, false, true},
  };
  for (const Case& k : cases) {
    // Each flight begins with the bird fresh; a hit makes it fall.
    const std::unique_ptr<ProjectorFlight> flight = port.BeginFlight();
    EXPECT_LT(bird->GetFallStart(), 0) << k.name;
    if (k.fallStart > 0) bird->Fall(k.fallStart, k.fallEnd);
    ASSERT_TRUE(flight->StepGameTarget(1, k.seconds, nullptr, 0, 0, falling, finished)) << k.name;
    EXPECT_DOUBLE_EQ(bird->GetElapsedTime(), k.seconds) << k.name;
    EXPECT_EQ(falling, k.falling) << k.name;
    EXPECT_EQ(finished, k.finished) << k.name;
  }

  // With the projector window's view the step draws there: a target past its delay marks its
  // slot hit on the view.
  StepHost host;
  CProjectorView view(c.app, host);
  view.SetClientSize(800, 600);
  view.Attach(&port, nullptr);
  port.SetAnimatedView(&view);
  ASSERT_TRUE(port.BeginFlight()->StepGameTarget(1, 0.6, nullptr, 0, 0, falling, finished));
  EXPECT_EQ(view.HitMask(), 2u);
  port.SetAnimatedView(nullptr);
}

// What the projector reads of the layout: its display flags (a skeet layout's shots blink, the
// targets of a static layout stand still: no animation) and the skeet field's pole, the first
// object of kind "S".
TEST(FrameGameProjector, TheDisplayFlagsAndTheTowerPoleAreTheLayouts) {
  GameProjector c;
  FrameProjectorPort& port = c.core.ProjectorViewsFrame();
  float pole[3] = {};
  EXPECT_FALSE(port.TowerPole(pole));
  c.LoadLayout(
      L"#VERSION 3\r\n#OPTIONS skeet\r\n#OBJECT \"Tree\", \"Oak\", 0, 1, 2, 3\r\n"
      L"#OBJECT \"Stake\", \"Pole\", 0, 4.5, 18, 0.25\r\n");
  ASSERT_TRUE(port.TowerPole(pole));
  EXPECT_FLOAT_EQ(pole[0], 4.5f);
  EXPECT_FLOAT_EQ(pole[1], 18.0f);
  EXPECT_FLOAT_EQ(pole[2], 0.25f);
  EXPECT_EQ(port.DisplayFlags() & 0x1000u, 0x1000u);
  EXPECT_EQ(port.DisplayFlags() & 0x7000000u, 0u);
  c.LoadLayout(L"#VERSION 3\r\n#OPTIONS static\r\n");
  EXPECT_FALSE(port.TowerPole(pole));
  EXPECT_EQ(port.DisplayFlags() & 0x7000000u, 0x2000000u);
}

// A plinking layout's targets stand together before one shooter, but only the current target's
// trap is launched: the projector places the others through its view. Elsewhere, and for any
// other refusal, the engine's answer stands.
TEST(FrameGameProjector, APlinkingTargetWhoseTrapIsNotLaunchedIsPlacedThroughTheLaunchedOnes) {
  GameProjector c;
  ASSERT_TRUE(c.core.SelectTarget(1, 0));
  FrameProjectorPort& port = c.core.ProjectorViewsFrame();
  c.views.launched = {c.core.CycleState().trapA};
  ASSERT_EQ(c.core.CycleState().trapA, 1);
  struct Case {
    const char* name;
    const wchar_t* option;
    int trap;
    float y;
    std::uint16_t error;
    float u;
  } cases[] = {
      {"the launched trap itself", L"static", 1, 5, 0, 102},
      {"a standing target's trap", L"static", 3, 5, 0, 102},
      {"a pop-up target's trap", L"popup", 4, 5, 0, 102},
      {"not a plinking layout", L"", 3, 5, 4, 0},
      {"another refusal is not retried", L"static", 1, -5, 13, 0},
  };
  for (const Case& k : cases) {
    c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Options " + k.option + L"\r\n");
    ASSERT_TRUE(c.core.SelectTarget(1, 0));
    ProjectRecord r{};
    r.point[0] = 2;
    r.point[1] = k.y;
    r.point[2] = 1.5f;
    EXPECT_EQ(port.Project(k.trap, r), k.error) << k.name;
    if (k.error == 0) {
      EXPECT_FLOAT_EQ(r.u, k.u) << k.name;
      EXPECT_FLOAT_EQ(r.v, 1.5f) << k.name;
    }
  }
  // Before any trap is launched nothing is placed (target 4 has no trap A).
  c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Options static\r\n");
  ASSERT_TRUE(c.core.SelectTarget(4, 0));
  ASSERT_EQ(c.core.CycleState().trapA, 0);
  ProjectRecord r{};
  r.point[1] = 5;
  EXPECT_EQ(port.Project(3, r), 4);
}

TEST(FrameGameProjector, TheRoundsStatesOnlyForTargetsOnTheWallAndTheDisplayModes) {
  GameProjector c;
  FrameProjectorPort& port = c.core.ProjectorViewsFrame();
  // The layout's round of targets 1 and 2, chosen from the main form's target list: its targets
  // are not on the wall, so no states.
  const std::wstring round = L"#Round 1,2\r\n";
  c.LoadLayout(kCyclePlaces + kCycleTargets + round);
  c.panels.itemData[0] = -1;
  c.core.OnTargetSelected(0);
  ASSERT_NE(c.core.CycleState().roundOrder, nullptr);
  EXPECT_EQ(port.GameTargetStates(), nullptr);
  // The same round of standing targets: its two targets' states.
  c.LoadLayout(kCyclePlaces + kCycleTargets + round + L"#Options static\r\n");
  c.core.OnTargetSelected(0);
  CTargetRound* order = c.core.CycleState().roundOrder;
  ASSERT_NE(order, nullptr);
  std::vector<TargetStateRow>* states = port.GameTargetStates();
  ASSERT_NE(states, nullptr);
  EXPECT_EQ(states->size(), 2u);
  EXPECT_EQ(states, &order->GetTargetStates(c.core.CurrentLayout()));
  c.core.ForgetLayoutObjects();  // a layout read lets go of its round
  EXPECT_EQ(port.GameTargetStates(), nullptr);

  // Without a main 3D view the engine has no position for a game target.
  ClayPositionRecordEx record{};
  EXPECT_EQ(port.ClayPositionEx(1, record), 4);
}

// The projector views' side of the frame's launch steps as the window build has it: the game
// targets placed on and cleared from a real view; the rest does nothing here. The port is given
// to the frame when it is made, the view (which reads the frame's settings) after: until then and
// once it is gone the calls are only counted.
class OneViewLaunchPort : public ProjectorLaunchPort {
 public:
  CProjectorView* view = nullptr;
  std::vector<std::string> calls;
  void PrepareGameTargets(bool keep) override {
    calls.push_back("prepare");
    if (view == nullptr) return;
    view->ComputeTrapExtent();
    view->PrepareGameTargets(keep);
  }
  void ClearGameTargets() override {
    calls.push_back("clear");
    if (view != nullptr) view->ClearGameTargets();
  }
  void ComputeShotSpread() override {
    calls.push_back("shot spread");
    if (view != nullptr) view->ComputeTrapExtent();
  }
  void ResetForLayout() override { calls.push_back("reset"); }
  void ResetForLaunch(bool) override {}                                      // no launch in these cases
  void PrepareFlight(int, const ProjectorLaunch&, CGameTarget*) override {}  // as ResetForLaunch
  void SetScoreCounts(int, bool) override {}                                 // as ResetForLaunch
  void LoadTrapImages() override {}                                          // no trap pictures drawn here
  void SetDisplayModes(unsigned, unsigned) override {}                       // as ResetForLaunch
  void SetScoreSource(ProjectorScoreSource*, const wchar_t*) override {}     // as ResetForLaunch
  void SetPracticeTarget(CGameTarget*) override {}                           // as ResetForLaunch
  void MarkTargetHit(int, CGameTarget*) override {}                          // as ResetForLaunch
  void RedrawUnblanked() override {}                                         // as ResetForLaunch
  void SetWind(bool, double, int) override {}                                // as ResetForLaunch
  void CurrentWind(double& speed, double& direction) override { speed = direction = 0; }
  std::uint16_t FallingBird(int, const ShotRecord&, FallingBirdRecord&) override { return 4; }
  std::uint16_t SimHitTarget(int) override { return 4; }
  std::uint16_t PerfectShot(int, ShotRecord&, PerfectShotPoint&) override { return 12; }
};

// A layout whose targets stand on the wall, with n targets in its one round.
std::string StandingLayout(int n) {
  std::string text = "#Version 4\r\n#Options static\r\n#Stand \"Bench\", 0, 0, 0, 0\r\n";
  for (int t = 1; t <= n; ++t)
    text +=
        "TRAP " + std::to_string(t) + ", \"T\", " + std::to_string(t) + ", 20, 0, " + std::to_string(t) + ", 21, 0\r\n";
  for (int t = 1; t <= n; ++t) text += "#Target \"T\", 1, " + std::to_string(t) + ", 0, 0, S, 0\r\n";
  return text;
}

// The main form's mode buttons as the frame sets them: "mode 2 still" when the positions'
// button is usable.
struct ModeButtons : AfterShowPort {
  std::vector<std::string> set;
  bool projector = true;
  void ShowStandWindow(bool) override {}  // not part of a layout read
  bool ProjectorWindowExists() override { return projector; }
  void SaveSidePanelState() override {}  // as ShowStandWindow
  void SetModeButtons(int mode, bool still) override {
    set.push_back("mode " + std::to_string(mode) + (still ? " still" : ""));
  }
  void ActivateFrame() override {}  // as ShowStandWindow
  int RunProjectorFirstTime(bool&) override { return 2; }
};

// A projector window that exists; what the frame asks of it recorded.
struct ShownWindow : ProjectorWindowPort {
  std::vector<std::string>* calls = nullptr;
  bool Exists() override { return true; }
  bool IsVisible() override { return true; }
  void Show(bool, bool) override {}                               // shown already
  void LaunchTarget(int, int, int, double, int, int) override {}  // no target in a layout read
  void BeginSession() override {}                                 // as LaunchTarget
  void RecordTargetTime() override {}                             // as LaunchTarget
  int HitTarget(int, int, const ShotRecord&) override { return 0; }
  void StartTarget() override {}   // as LaunchTarget
  void MarkShotTime() override {}  // as LaunchTarget
  int FramesPerSecond() override { return 0; }
  int FlightTimeMs() override { return 0; }
  void ShowIdleScreen() override {}  // as LaunchTarget
  void PlaceAgain() override {}      // as LaunchTarget
  // Recorded once the test names its record (the fixture's own first layout goes unrecorded).
  void ShowCurrentTargets() override {
    if (calls != nullptr) calls->push_back("targets");
  }
  void SetProjectorBackground() override {}                  // the wall's picture is not what these cases read
  void SetOverlayMode(int) override {}                       // no status box read here
  void ShowTrace(ProjectorRecording*, int, int) override {}  // no gun-motion trace here
};

// The views keep the round's target states to paint the targets standing on the wall. Every way
// of reading a layout frees the old rounds, and ends the same: the views let go of the old states
// before the read (the next paint reads only live rows) and take the new round's after it, with
// a projector window each view reset first and its projected targets shown after; the main
// form's mode buttons are set for the new layout (the positions' button while its game targets
// have no flight). A target whose game target stands still makes the positions' button usable.
TEST(FrameGameProjector, EveryLayoutReadTakesTheOldRoundFromTheViewsAndSetsTheModeButtons) {
  for (const bool withWindow : {false, true}) {
    SCOPED_TRACE(withWindow ? "with the projector window" : "the pane's view alone");
    ModeButtons buttons;
    buttons.projector = withWindow;
    WindowlessPorts ports;
    ports.afterShow = &buttons;
    ShownWindow window;
    if (withWindow) ports.projectorWindow = &window;
    OneViewLaunchPort port;
    ports.projectorLaunch = &port;
    GameProjector c(ports);
    StepHost host;
    CProjectorView view(c.app, host);
    view.SetClientSize(800, 600);
    view.Attach(&c.core.ProjectorViewsFrame(), nullptr);
    port.view = &view;
    window.calls = &port.calls;
    // Five still game targets without a flight.
    std::string games = StandingLayout(5);
    for (int t = 1; t <= 5; ++t)
      games += "#Game " + std::to_string(t) + ", " + std::to_string(t) +
               ", \"\", 0, 0.05/0.08, rabbit, 1, 0.35, 0.2, 0.2\r\n";
    const CString file = c.app.layoutsFolder + L"games.wdf";
    c.started.platform.files.AddFile(file, games);
    c.started.platform.files.AddFile(c.app.testPlateLayoutFile, StandingLayout(1));
    // A competition's layout file, and the layout shot before any of them.
    const CString competition = c.app.layoutsFolder + L"competition.wdf";
    c.started.platform.files.AddFile(competition, StandingLayout(3));
    const CString before = c.app.layoutsFolder + L"before.wdf";
    c.started.platform.files.AddFile(before, StandingLayout(2));
    const auto paint = [&view] {
      std::vector<ProjectorStep> steps;
      std::lock_guard<std::mutex> lock(view.DrawLock());
      view.DrawProjectorView(steps, 0);
    };
    struct Case {
      const char* what;
      std::function<bool()> read;
      int targets;       // of the layout read
      const char* mode;  // set by the read, with the window
    } cases[] = {
        {"a file", [&] { return c.core.LoadLayoutFile(file, 0); }, 5, "mode 2"},
        {"the test plate",
         [&] {
           c.core.OnTestPlate();
           return c.core.TestPlateOn();
         },
         1, "mode 1"},
        {"the layout given back",
         [&] {
           c.core.OnTestPlate();
           return !c.core.TestPlateOn();
         },
         5, "mode 2"},
        {"a competition's layout", [&] { return c.core.OpenLayoutFile(competition, 0xC); }, 3, "mode 1"},
        {"the competition's end",
         [&] {
           c.core.RestorePreviousLayout();
           return c.core.CurrentLayoutPath() == file;
         },
         5, "mode 2"},
        {"the same file again", [&] { return c.core.ReloadCurrentLayout(0) == -1; }, 5, "mode 2"},
    };
    ASSERT_TRUE(c.core.LoadLayoutFile(before, 0));
    for (const Case& k : cases) {
      SCOPED_TRACE(k.what);
      // The views show the current round's targets, as a session or the projector's arrival has
      // them placed.
      c.core.ProjectorLaunch().PrepareGameTargets(true);
      port.calls.clear();
      buttons.set.clear();
      ASSERT_TRUE(k.read());
      ASSERT_EQ(c.core.CurrentLayout().GetTargetCount(), k.targets);
      paint();  // reads freed rows unless the views let go of the old ones
      const auto at = [&port](const char* call) {
        return std::find(port.calls.begin(), port.calls.end(), call) - port.calls.begin();
      };
      const long none = static_cast<long>(port.calls.size());
      ASSERT_EQ(at("clear"), 0);
      EXPECT_LT(at("prepare"), none);
      if (withWindow) {
        EXPECT_LT(at("clear"), at("reset"));
        EXPECT_LT(at("reset"), at("prepare"));
        EXPECT_LT(at("prepare"), at("targets"));
      } else {
        EXPECT_EQ(at("reset"), none);
      }
      // The views hold the rows the frame holds now, and no others.
      const std::vector<TargetStateRow>* states = c.core.ProjectorViewsFrame().GameTargetStates();
      EXPECT_EQ(view.GameTargetCount(), states != nullptr ? static_cast<int>(states->size()) : 0);
      if (states != nullptr) {
        EXPECT_EQ(states->size(), static_cast<size_t>(k.targets));
      }
      ASSERT_FALSE(buttons.set.empty());
      EXPECT_EQ(buttons.set.front(), withWindow ? k.mode : "mode 1");
    }
    // Target 2's game target stands still: the positions' button is usable.
    buttons.set.clear();
    ASSERT_TRUE(c.core.SelectTarget(2, -1));
    ASSERT_FALSE(buttons.set.empty());
    EXPECT_EQ(buttons.set.back(), withWindow ? "mode 2 still" : "mode 1 still");
    buttons.set.clear();
    c.core.PrepareCurrentTargets(false);
    EXPECT_EQ(buttons.set, std::vector<std::string>{withWindow ? "mode 2 still" : "mode 1 still"});
    port.view = nullptr;  // the view goes before the frame
  }
}

TEST(FrameGameProjector, ARecordingKeepsEachViewsClaysInItsSlotValues) {
  FixedRecordingClock clock;
  CRovAzovezRecording recording(nullptr, clock);
  RecordingOnProjector port(recording);
  ProjectorClayPositions clays;
  clays.shown = 3;
  clays.start[0][0] = 10;
  clays.start[0][1] = 20;
  clays.end[0][0] = 30;
  clays.end[0][1] = 40;
  clays.start[1][0] = 50;
  clays.end[1][1] = 80;
  clays.size[0] = 7;
  clays.size[1] = 9;
  int first = 0, second = 0, third = 0;
  ProjectorClayPositions back;
  EXPECT_FALSE(port.LoadClays(&first, back));
  ASSERT_TRUE(port.StoreClays(&first, clays));
  ASSERT_TRUE(port.StoreClays(&second, ProjectorClayPositions()));
  EXPECT_FALSE(port.StoreClays(&third, clays));  // two views at most
  ASSERT_TRUE(port.LoadClays(&first, back));
  EXPECT_EQ(back.shown, 3u);
  EXPECT_EQ(back.start[0][0], 10);
  EXPECT_EQ(back.start[0][1], 20);
  EXPECT_EQ(back.end[0][0], 30);
  EXPECT_EQ(back.end[0][1], 40);
  EXPECT_EQ(back.start[1][0], 50);
  EXPECT_EQ(back.end[1][1], 80);
  EXPECT_EQ(back.size[0], 7);
  EXPECT_EQ(back.size[1], 9);
  ASSERT_TRUE(port.LoadClays(&second, back));
  EXPECT_EQ(back.shown, 0u);
}

}  // namespace
}  // namespace vk::testing
