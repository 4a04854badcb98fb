// What the projector reads of the frame's game targets: whether there are any, their animation
// step through the projector window's view, the round's states on the wall and the display modes.
#include <gtest/gtest.h>

#include "app/frame_core.h"
#include "cycle_fakes.h"
#include "frame_fakes.h"
#include "data/target_round.h"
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

struct GameProjector : Cycle {
  RecordingReporter reporter;
  FakePictures pictures;
  GameModeContext context{app, reporter, pictures};
  std::unique_ptr<CGameTarget> Bird(const wchar_t* delay) {
    std::vector<CString> fields = {L"#GAME",    L"1", L"1",   L"bird", delay, L"0.05",
                                   L"pheasant", L"1", L"0.8", L"0.4",  L"0.2"};
    return std::make_unique<CGameTarget>(context, nullptr, &fields);
  }
};

TEST(FrameGameProjector, StepsSetTheFlightTimeDrawAndReportTheTargetsState) {
  GameProjector c;
  ASSERT_TRUE(c.core.SelectTarget(3, 0));
  FrameProjectorPort& port = c.core.projectorFrame;
  c.core.cycle.gameTargetA = nullptr;
  c.core.cycle.gameTargetB = nullptr;
  EXPECT_FALSE(port.HasGameTargets());
  bool falling = true, finished = true;
  EXPECT_FALSE(port.StepGameTarget(0, 0.1, nullptr, 0, 0, falling, finished));

  auto bird = c.Bird(L"0.5");
  c.core.cycle.gameTargetB = bird.get();
  EXPECT_TRUE(port.HasGameTargets());
  EXPECT_FALSE(port.StepGameTarget(0, 0.1, nullptr, 0, 0, falling, finished));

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
    bird->ResetFlightTime();
    bird->SetFallStart(k.fallStart);
    bird->SetFallEndTime(k.fallEnd);
    ASSERT_TRUE(port.StepGameTarget(1, k.seconds, nullptr, 0, 0, falling, finished)) << k.name;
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
  bird->ResetFlightTime();
  ASSERT_TRUE(port.StepGameTarget(1, 0.6, nullptr, 0, 0, falling, finished));
  EXPECT_EQ(view.HitMask(), 2u);
  port.SetAnimatedView(nullptr);
}

// A plinking layout's targets stand together before one shooter, but only the current target's
// trap is launched: the projector places the others through its view. Elsewhere, and for any
// other refusal, the engine's answer stands.
TEST(FrameGameProjector, APlinkingTargetWhoseTrapIsNotLaunchedIsPlacedThroughTheLaunchedOnes) {
  GameProjector c;
  ASSERT_TRUE(c.core.SelectTarget(1, 0));
  FrameProjectorPort& port = c.core.projectorFrame;
  c.views.launched = {c.core.cycle.trapA};
  ASSERT_EQ(c.core.cycle.trapA, 1);
  const int flags = c.core.layout.DisciplineFlags();
  struct Case {
    const char* name;
    int layoutFlags, trap;
    float y;
    std::uint16_t error;
    float u;
  } cases[] = {
      {"the launched trap itself", layout::kStatic, 1, 5, 0, 102},
      {"a standing target's trap", layout::kStatic, 3, 5, 0, 102},
      {"a pop-up target's trap", layout::kPopup, 4, 5, 0, 102},
      {"not a plinking layout", 0, 3, 5, 4, 0},
      {"another refusal is not retried", layout::kStatic, 1, -5, 13, 0},
  };
  for (const Case& k : cases) {
    c.core.layout.SetDisciplineFlags((flags & ~(layout::kPopup | layout::kStatic | layout::kLight)) | k.layoutFlags);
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
  // Before any trap is launched nothing is placed.
  c.core.layout.SetDisciplineFlags(flags | layout::kStatic);
  c.core.cycle.trapA = 0;
  ProjectRecord r{};
  r.point[1] = 5;
  EXPECT_EQ(port.Project(3, r), 4);
}

TEST(FrameGameProjector, TheRoundsStatesOnlyForTargetsOnTheWallAndTheDisplayModes) {
  GameProjector c;
  ASSERT_TRUE(c.core.SelectTarget(3, 0));
  FrameProjectorPort& port = c.core.projectorFrame;
  CTargetRound round;
  round.PushBackInt(1);
  round.PushBackInt(2);
  c.core.cycle.roundOrder = &round;
  const int flags = c.core.layout.DisciplineFlags();
  c.core.layout.SetDisciplineFlags(flags & ~(layout::kPopup | layout::kStatic | layout::kLight));
  EXPECT_EQ(port.GameTargetStates(), nullptr);
  c.core.layout.SetDisciplineFlags(flags | layout::kStatic);
  std::vector<TargetStateRow>* states = port.GameTargetStates();
  ASSERT_NE(states, nullptr);
  EXPECT_EQ(states->size(), 2u);
  EXPECT_EQ(states, &round.GetTargetStates(c.core.layout));
  c.core.cycle.roundOrder = nullptr;
  EXPECT_EQ(port.GameTargetStates(), nullptr);

  c.core.gameHitZoneMode = 1;
  c.core.practiceTarget = 4;
  c.core.gameSizeMode = 2;
  EXPECT_EQ(port.HitZoneMode(), 1);
  EXPECT_EQ(port.PracticeTarget(), 4);
  EXPECT_EQ(port.SizeMode(), 2);
  // Without a main 3D view the engine has no position for a game target.
  ClayPositionRecordEx record{};
  EXPECT_EQ(port.ClayPositionEx(1, record), 4);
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
