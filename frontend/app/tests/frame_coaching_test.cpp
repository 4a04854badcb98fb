// The frame's side of coaching: the hold on the release, the script's own preparation, the clay
// colours and the restart on every new target.
#include "app/frame_coaching.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/frame_core.h"
#include "cycle_fakes.h"
#include "frame_fakes.h"
#include "projector_test_support.h"

namespace {

using namespace cycle_test;

struct PageRecorder : CoachingSideBarPort {
  CCoachingScript* script = nullptr;
  std::vector<std::string> texts;
  int clears = 0;
  void SetScript(CCoachingScript* s) override { script = s; }
  void Clear() override {
    ++clears;
    texts.clear();
  }
  void FinishPage() override {}  // nothing to do: the page's height matters only to the real side bar
  void AddTitle(const CString& t) override { texts.push_back(Narrow(t)); }
  void AddText(const CString& t) override { texts.push_back(Narrow(t)); }
  void AddPicture(const CString&) override {}        // nothing to do: these tests read the texts and the hold
  void AddPreviewButton(int) override {}             // nothing to do: these tests read the texts and the hold
  void AddNextButton(bool) override {}               // nothing to do: these tests read the texts and the hold
  void AddCheckKillButton() override {}              // nothing to do: these tests read the texts and the hold
  void AddCheckHoldButton() override {}              // nothing to do: these tests read the texts and the hold
  void AddRestartButton() override {}                // nothing to do: these tests read the texts and the hold
  void AddReleaseButton(const CString&) override {}  // nothing to do: these tests read the texts and the hold
  void AddButton(const CString&, int) override {}    // nothing to do: these tests read the texts and the hold
  void AddSlider() override {}                       // nothing to do: these tests read the texts and the hold
  void AddTrapChoices(const CString&, const CString&) override {}  // nothing to do: texts only
  void RepaintNow() override {}                                    // nothing to do: texts only
};

struct SilentMedia : CoachingMediaPort {
  std::vector<std::string> played;
  void PlayMedia(const CString& path) override { played.push_back(Narrow(path)); }
};

struct Host : CoachingHost {
  PageRecorder bar;
  SilentMedia media;
  std::vector<int> sliders;
  bool visible = false;
  // The frame's projector views: none until a case adds them.
  CProjectorViewGroup group;
  CProjectorView* windowView = nullptr;
  ProjectorCoachingMarks marks{[this] { return &group; }, [this] { return windowView; }};
  CoachingSideBarPort& CoachingSideBar() override { return bar; }
  CoachingMediaPort& CoachingMedia() override { return media; }
  void SetCoachingSliders(int position) override { sliders.push_back(position); }
  bool IsCoachingSideBarVisible() override { return visible; }
  ProjectorCoachingMarks& CoachingProjector() override { return marks; }  // the marks over the test's views
};

// The coaching host, made before the frame.
struct CoachingHostFirst {
  Host host;
};

struct Coached : CoachingHostFirst, Cycle {
  explicit Coached(WindowlessPorts given = {}, Journal* shared = nullptr) : Cycle(shared, WithHost(*this, given)) {
    core.Coaching().UseScript(
        std::make_unique<CCoachingScript>(core.Coaching().ScriptFrame(), host.bar, host.media, nullptr));
    core.Coaching().Script()->LoadText("Page 1\nTitle First page\nPage 2\nText Second\nWaitForShots\n");
  }
  static WindowlessPorts WithHost(CoachingHostFirst& first, WindowlessPorts given) {
    given.coachingHost = &first.host;
    return given;
  }
  CCoachingScript& Script() { return *core.Coaching().Script(); }
};

TEST(FrameCoaching, WhileHoldingNoReleaseAndNoCountdownAfterTheNextSelectionAsEver) {
  Coached c;
  ASSERT_TRUE(c.core.SelectTarget(1, 0));
  c.StartSession();  // its target runs once without a countdown
  c.app.AutoReleaseInterval = 3;
  c.Script().TakeHold();
  ASSERT_TRUE(c.core.Coaching().Holds());
  c.j.calls.clear();
  c.core.RunTarget(0);
  ASSERT_TRUE(c.core.TargetRun().ReleasePending());
  EXPECT_EQ(c.clock.timers.count(kCountdownTimer), 0u);  // no countdown of the frame's own
  EXPECT_EQ(c.j.Count("acoustic 0 0"), 1);               // the unit's acoustic release is off
  EXPECT_EQ(c.j.Count("acoustic 1"), 0);
  c.j.calls.clear();
  c.core.TargetCyclePart().OnContinueRelease();
  c.core.TargetCyclePart().OnVoiceRelease();
  EXPECT_EQ(c.j.Count("launch"), 0);
  EXPECT_TRUE(c.window.posted.empty());
  EXPECT_TRUE(c.core.TargetRun().ReleasePending());

  // The next target: the hold is gone, the releases and the countdown work again.
  ASSERT_TRUE(c.core.SelectTarget(1, 0));
  EXPECT_FALSE(c.core.Coaching().Holds());
  EXPECT_EQ(c.Script().currentPage, 1);
  EXPECT_EQ(c.host.bar.texts, (std::vector<std::string>{"First page"}));
  c.j.calls.clear();
  c.core.RunTarget(0);
  EXPECT_EQ(c.clock.timers.count(kCountdownTimer), 1u);
  c.core.TargetCyclePart().OnVoiceRelease();
  EXPECT_EQ(c.window.posted, (std::vector<unsigned>{32909}));
  c.core.TargetCyclePart().OnContinueRelease();
  EXPECT_EQ(c.j.Count("launch"), 1);
}

TEST(FrameCoaching, WithoutAutoReleaseTheAcousticReleaseIsArmedUnlessHolding) {
  for (bool hold : {false, true}) {
    Coached c;
    ASSERT_TRUE(c.core.SelectTarget(1, 0));
    c.StartSession();
    if (hold) c.Script().TakeHold();
    c.j.calls.clear();
    c.core.RunTarget(0);
    EXPECT_EQ(c.j.Count("acoustic 1 0"), hold ? 0 : 1) << hold;
    EXPECT_EQ(c.j.Count("play 1 0 0x") > 0, true);
    // The launch mode's acoustic bit (2) goes with it.
    bool mode3 = false;
    for (const std::string& call : c.j.calls) mode3 = mode3 || call.find("mode 3") != std::string::npos;
    EXPECT_EQ(mode3, !hold) << hold;
  }
}

TEST(FrameCoaching, WhilePreparingRunTargetLeavesOutItsPreparation) {
  Coached c;
  ASSERT_TRUE(c.core.SelectTarget(1, 0));
  c.StartSession();
  c.j.calls.clear();
  c.core.RunTarget(0);
  const int asEver = c.j.Count("prepare 1");
  EXPECT_GT(asEver, 0);
  c.j.calls.clear();
  c.Script().StartRelease();
  EXPECT_TRUE(c.core.Coaching().Prepares());
  // The start-release code went to the frame.
  EXPECT_EQ(c.j.Count("post " + std::to_string(kCoachingMessage)), 1);
  c.j.calls.clear();
  c.core.RunTarget(0);
  EXPECT_EQ(c.j.Count("prepare 1"), 0);
  EXPECT_EQ(c.j.Count("play 1 0"), 1);
  // The next selection ends the script's preparation.
  ASSERT_TRUE(c.core.SelectTarget(1, 0));
  EXPECT_FALSE(c.core.Coaching().Prepares());
}

TEST(FrameCoaching, TheCoachedTrapChoosesTheColours) {
  struct Case {
    bool script;
    int trapIndex;
    std::vector<std::string> draws;
  } cases[] = {
      {false, 0, {"draw 4 size 44 colour 7", "draw 5 size 44 colour 7"}},
      {true, 0, {"draw 4 size 44 colour 7", "draw 5 size 44 colour 5"}},
      {true, 1, {"draw 4 size 44 colour 5", "draw 5 size 44 colour 7"}},
  };
  for (const Case& k : cases) {
    Coached c;
    if (!k.script) c.core.Coaching().DeleteScript();
    ASSERT_TRUE(c.core.SelectTarget(3, 0));  // the simultaneous pair 4 + 5
    if (k.script) c.Script().trapIndex = k.trapIndex;
    c.j.calls.clear();
    c.core.DrawFlightPaths();
    std::vector<std::string> draws;
    for (const std::string& call : c.j.calls)
      if (call.rfind("draw ", 0) == 0) draws.push_back(call);
    EXPECT_EQ(draws, k.draws) << k.script << k.trapIndex;
  }
  // A single: trap A keeps colour 7 whatever the script coaches.
  Coached s;
  ASSERT_TRUE(s.core.SelectTarget(1, 0));
  s.Script().trapIndex = 1;
  s.j.calls.clear();
  s.core.DrawFlightPaths();
  EXPECT_EQ(s.j.Count("draw 1 size 44 colour 7"), 1);
}

TEST(FrameCoaching, TheFramePortReadsTheTargetAndPostsTheCodes) {
  Coached c;
  ASSERT_TRUE(c.core.SelectTarget(2, 0));  // the following pair 2 + 3, trap 3 first
  FrameCoachingPort& port = c.core.Coaching().ScriptFrame();
  EXPECT_EQ(port.TrapA(), 2);
  EXPECT_EQ(port.TrapB(), 3);
  EXPECT_EQ(port.FirstTrapValue(), 3);
  EXPECT_EQ(port.CurrentTarget(), 2);
  EXPECT_EQ(Narrow(port.TrapName(3)), "Trap3");
  EXPECT_TRUE(port.TrapName(0).IsEmpty());
  EXPECT_TRUE(port.TrapName(99).IsEmpty());
  c.j.calls.clear();
  c.Script().SelectTrap(1, true);
  EXPECT_EQ(c.core.StopMotionPart().PatternTrap(), 3);
  EXPECT_EQ(c.j.Count("post " + std::to_string(kCoachingMessage)), 2);  // hold (4), then the trap (3)
  c.Script().OnSlider(300);
  EXPECT_EQ(c.host.sliders, (std::vector<int>{300}));
}

// The script's hold and kill points reach every projector view of the frame: the first trap's
// marks from its own record, the other trap's kill point, only the current target's marks shown.
TEST(FrameCoaching, TheHoldAndKillPointsAreMarkedOnEveryProjectorView) {
  Coached c;
  ASSERT_TRUE(c.core.SelectTarget(2, 0));  // the following pair 2 + 3
  c.Script().SelectTrap(1, true);          // trap 3 shot first
  CCoachingScript& script = c.Script();
  const float points[4][3] = {{0.1f, 20, 1.2f}, {0.2f, 20, 1.3f}, {-0.3f, 20, 1.4f}, {-0.4f, 20, 1.5f}};
  for (int axis = 0; axis < 3; ++axis) {
    script.trapPoints[0].hold[axis] = points[0][axis];
    script.trapPoints[0].kill[axis] = points[1][axis];
    script.trapPoints[1].hold[axis] = points[2][axis];
    script.trapPoints[1].kill[axis] = points[3][axis];
  }
  script.SetHoldKillPoints();  // no views yet: nothing to mark, nothing fails
  EXPECT_FALSE(c.core.Coaching().ScriptFrame().HasProjectorViews());

  vk::testing::FakeProjectorFrame frame;
  frame.target = 2;
  vk::testing::FakeViewHost paneHost, windowHost;
  CProjectorView pane(c.app, paneHost), window(c.app, windowHost);
  for (CProjectorView* view : {&pane, &window}) {
    view->SetClientSize(1150, 820);
    view->Attach(&frame, nullptr);
    c.host.group.Add(view);
  }
  c.host.windowView = &window;
  window.AddShot(1, 1, std::array<double, 3>{0, 20, 1}.data());  // an earlier target's mark: forgotten
  script.SetHoldKillPoints();
  for (CProjectorView* view : {&pane, &window}) {
    ASSERT_EQ(view->ShotCount(), 3);
    struct Expected {
      int value, trap;
      const float* at;
    } expected[] = {{1, 3, points[2]}, {2, 3, points[3]}, {2, 2, points[1]}};
    for (int i = 0; i < 3; ++i) {
      const CProjectorView::Shot& shot = view->ShotAt(i);
      EXPECT_EQ(shot.value, expected[i].value) << i;
      EXPECT_EQ(shot.trap, expected[i].trap) << i;
      EXPECT_EQ(shot.target, 2) << i;
      PixelPoint pixel;
      view->AngleToScreen(pixel, expected[i].at[0], expected[i].at[2]);
      EXPECT_EQ(shot.point.x, pixel.x) << i;
      EXPECT_EQ(shot.point.y, pixel.y) << i;
    }
  }
  EXPECT_FALSE(windowHost.invalidations.empty());
  EXPECT_TRUE(windowHost.invalidations.back().now);  // redrawn at once

  // A new page takes the projector window out of its blank screen.
  window.SetBlankScreen(true, true);
  c.core.Coaching().ScriptFrame().ProjectorBlankScreenOff();
  EXPECT_EQ(window.IdleFlags() & CProjectorView::kIdleScreen, 0u);
}

// The script's codes on the projector group: 1 leaves only the target's marks and hides them for
// the release, 3 takes the window's blank screen off and redraws, 4 launches the targets on the
// window and shows each trap's clay as the window's flight has it before it flies; and while the
// script holds, a flight's end gives the group the coached trap's state and redraws it.
TEST(FrameCoaching, TheScriptsCodesReachTheProjectorGroup) {
  Journal j;
  JournalledWindow projector(j);
  WindowlessPorts given;
  given.projectorWindow = &projector;
  Coached c(given, &j);
  ASSERT_TRUE(c.core.SelectTarget(2, 0));  // the following pair 2 + 3
  vk::testing::FakeProjectorFrame frame;
  frame.target = 2;
  frame.trapA = 2;
  frame.trapB = 3;
  vk::testing::FakeClayStates flight;
  vk::testing::FakeViewHost paneHost, windowHost;
  CProjectorView pane(c.app, paneHost), window(c.app, windowHost);
  for (CProjectorView* view : {&pane, &window}) {
    view->SetClientSize(1150, 820);
    view->Attach(&frame, &flight);
    view->SetIncrementalDrawing(true);
    c.host.group.Add(view);
  }
  c.host.windowView = &window;
  const double shot[3] = {0, 20, 1};
  window.AddShot(1, 2, shot);
  window.SetShotFilter(2, true);
  auto squares = [&] {
    CDrawList list(window.Client());
    const float at[3] = {0.1f, 20, 1.1f};
    window.DrawClayFrame(&list, 2, 0, 100, at, nullptr);
    int n = 0;
    for (int i = 0; i < list.Count(); ++i) n += list.Item(i).kind == kDrawShotSquare ? 1 : 0;
    return n;
  };
  ASSERT_EQ(squares(), 1);
  c.core.Coaching().OnCommand(kCoachingScoreCounts, 0);
  EXPECT_EQ(squares(), 0);
  EXPECT_EQ(c.window.posted, std::vector<unsigned>{32909});

  window.SetBlankScreen(true, true);
  windowHost.invalidations.clear();
  c.core.Coaching().OnCommand(kCoachingShowPair, 0);
  EXPECT_EQ(window.IdleFlags() & CProjectorView::kIdleScreen, 0u);
  ASSERT_FALSE(windowHost.invalidations.empty());
  EXPECT_TRUE(windowHost.invalidations.back().now);

  const int rendered = windowHost.rendered.load();
  c.core.Coaching().OnCommand(kCoachingLaunchOnProjector, 0);
  EXPECT_TRUE(c.j.Has("launch 2 3 speed 1.00"));
  EXPECT_EQ(flight.asked, (std::vector<double>{-0.001, -0.001}));  // both traps, before their flight
  EXPECT_EQ(windowHost.rendered.load(), rendered + 2);
  ASSERT_FALSE(windowHost.lastItems.empty());
  EXPECT_EQ(windowHost.lastItems.back().kind, kDrawClayB);

  c.Script().SelectTrap(1, true);  // the hold taken, trap B coached
  ASSERT_TRUE(c.core.Coaching().Holds());
  windowHost.invalidations.clear();
  c.core.EndPart().OnFlightEnded(3);
  ASSERT_FALSE(windowHost.invalidations.empty());
  EXPECT_TRUE(windowHost.invalidations.back().now);
}

TEST(FrameCoaching, StopMotionKeepsTheCoachingPageOpen) {
  struct Case {
    bool hold, visible;
    int expands;
  } cases[] = {{false, false, 1}, {true, false, 0}, {false, true, 0}};
  for (const Case& k : cases) {
    Coached c;
    ASSERT_TRUE(c.core.SelectTarget(1, 0));
    if (k.hold) c.Script().TakeHold();
    c.host.visible = k.visible;
    c.sessionWindow.sections.clear();
    c.core.TargetCyclePart().EnterStopMotion();
    int expands = 0;
    for (const std::string& call : c.sessionWindow.sections) expands += call == "expand 1" ? 1 : 0;
    EXPECT_EQ(expands, k.expands) << k.hold << k.visible;
  }
}

TEST(FrameCoaching, TheScriptIsMadeOnceAndOnlyWhileCoachingIsShown) {
  Coached c;
  c.core.Coaching().DeleteScript();
  c.app.ShowCoaching = 0;  // the side bar is not shown: no script
  c.core.Coaching().CreateScript();
  EXPECT_EQ(c.core.Coaching().Script(), nullptr);
  c.app.ShowCoaching = 1;
  c.core.Coaching().CreateScript();
  ASSERT_NE(c.core.Coaching().Script(), nullptr);
  EXPECT_EQ(c.host.bar.script, c.core.Coaching().Script());
  CCoachingScript* first = c.core.Coaching().Script();
  c.core.Coaching().CreateScript();
  EXPECT_EQ(c.core.Coaching().Script(), first);
  // The install folder has no "Coaching\bh.dcs" here: no page, and a new target changes nothing.
  EXPECT_TRUE(first->lines.empty());
  ASSERT_TRUE(c.core.SelectTarget(1, 0));
  EXPECT_EQ(c.host.bar.clears, 0);
  c.core.Coaching().DeleteScript();
  EXPECT_EQ(c.host.bar.script, nullptr);
}

}  // namespace
