/*
 * Drives the frame core through its target panes, projector pane and replay commands, with the
 * window side replaced by fakes. The fakes write calls as short text lines into a journal, so a
 * test can check what was called, how often and in which order. A typical test builds a frame,
 * selects a target or starts a session, clears the journal, runs one command and then compares the
 * journal, the posted commands, the message boxes and the cycle state. Fakes are built before the
 * frame that holds pointers to them, and a shared journal keeps calls from separately made fakes
 * in one sequence.
 */
#include "app/target_panes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/frame_core.h"
#include "cycle_fakes.h"
#include "frame_fakes.h"
#include "data/gun_details.h"
#include "data/user_details.h"
#include "replay_log_memory.h"
#include "results/replay_log.h"
#include "results/replay_shot.h"
#include "simulator/sim_events.h"

namespace {

using namespace cycle_test;
using vk::testing::U8;

// Besides journalling, it keeps the last shot record and the last trace it was given, so that
// ReplayViews and the tests can read back what the frame handed over.
struct FakePanes : TargetPanesPort {
  Journal& j;
  explicit FakePanes(Journal& journal) : j(journal) {}
  bool projectorView = false;
  // Valid only once slotFilled is true; until then it is a zeroed record that ReplayViews refuses
  // to read.
  SimShotSlot slot0{};
  bool slotFilled = false;
  void FillTargetList() override { j.Add("fillList"); }
  void ShowFlightPath(int mode) override { j.Add("flightPath " + std::to_string(mode)); }
  void SetSectionTitle(int section, const CString& title) override {
    j.Add("section " + std::to_string(section) + " " + Narrow(title));
  }
  bool HasProjectorView() override { return projectorView; }
  void SetProjectorPane(bool take) override { j.Add(take ? "projector takes" : "projector gives back"); }
  // Borrowed from the caller and not owned. Null means that no trace has been shown yet or that
  // the last call passed none.
  ProjectorRecording* trace = nullptr;
  void ShowProjectorTrace(ProjectorRecording* shown, int mode, int shotCount) override {
    trace = shown;
    // A null trace is written as -1 samples, which keeps it apart from a trace that exists but
    // holds 0 samples.
    j.Add("trace " + std::to_string(shown != nullptr ? shown->SampleCount() : -1) + " mode " + std::to_string(mode) +
          " shots " + std::to_string(shotCount));
  }
  void RefreshFrameLayout() override { j.Add("relayout"); }
  void PrepareReplayTrap(const CReplayShot& shot) override { j.Add("replayTrap " + std::to_string(shot.trap)); }
  void InvalidateStandView() override { j.Add("standView"); }
  void FillShotSlot(int slot, const SimShotSlot& record) override {
    j.Add("slot " + std::to_string(slot));
    // The record is kept whatever the slot number is; only the journal line tells which slot was
    // asked for.
    slot0 = record;
    slotFilled = true;
  }
  void ShowReplayOnForm(const CReplayShot& shot, int position, int count) override {
    // A shot without a shooter gives an empty name here instead of a null dereference.
    j.Add("form replay " + Narrow(shot.shooter ? shot.shooter->name : CString()) + " " + std::to_string(position) +
          "/" + std::to_string(count));
  }
};

// The after-shot display's views: the shot in the first-shot slot the panes filled.
struct ReplayViews : QuietShotViews {
  Journal& j;
  FakePanes& panes;
  ReplayViews(Journal& journal, FakePanes& p) : j(journal), panes(p) {}
  // One entry for each ProcessShot call, in call order, because the journal line of that call
  // leaves the flags out.
  std::vector<unsigned> flags;
  void ShowMainPaneAlone() override { j.Add("mainPaneAlone"); }
  void ShowPanesSideBySide() override { j.Add("sideBySide"); }
  Shown ProcessShot(int view, int slot, unsigned f) override {
    flags.push_back(f);
    j.Add("process " + std::to_string(view) + " " + std::to_string(slot));
    Shown shown;
    // Only slot 0 can succeed, and only after FillShotSlot has run. Displaying before filling
    // therefore shows up as error -1.
    shown.error = slot == 0 && panes.slotFilled ? 0 : -1;
    return shown;
  }
  bool ShotSlot(int slot, ShotFields* fields) override {
    // The same condition as in ProcessShot, so both views of the slot agree on whether it holds a
    // shot.
    if (slot != 0 || !panes.slotFilled) return false;
    *fields = ReadShotFields(panes.slot0);
    return true;
  }
  void ShowShotTitle(int view, unsigned value) override {
    j.Add("title " + std::to_string(view) + " " + std::to_string(value));
  }
};

// Fixed at shot 4 of 9, which is where the "4/9" in the expected form lines comes from.
struct FakeReplayLog : ReplayLogPort {
  int CurrentShot() override { return 4; }
  bool ReplayShot(int) override { return true; }
  int ShotCount() override { return 9; }
};

// The panes' fakes, made with their journal before the frame.
struct PaneFakes : FakesJournal {
  explicit PaneFakes(Journal* shared) : FakesJournal(shared) {}
  // Declared before shotViews, which keeps a reference to it and reads its slot.
  FakePanes panes{journal};
  ReplayViews shotViews{journal, panes};
};

// The order of the bases matters: PaneFakes is constructed first, so the fakes and their journal
// exist when Cycle receives their addresses, and they are destroyed only after Cycle is gone.
struct Panes : PaneFakes, Cycle {
  explicit Panes(WindowlessPorts given = {}, Journal* shared = nullptr)
      : PaneFakes(shared), Cycle(journal, WithPanes(*this, given)) {}
  // Takes the ports by value and sets just the two pane ports, so other ports a test has filled
  // in, such as a projector window, reach the frame unchanged.
  static WindowlessPorts WithPanes(PaneFakes& fakes, WindowlessPorts given) {
    given.targetPanes = &fakes.panes;
    given.shotViews = &fakes.shotViews;
    return given;
  }
};

// ---- the coaching script's commands ----------------------------------------------------------

TEST(CoachingCommand, EachCommand) {
  // One row per command code. The calls are prefixes of journal lines; an empty list means that
  // neither a play nor a draw line may appear.
  struct Case {
    const char* name;
    unsigned code;
    std::intptr_t value;
    std::vector<unsigned> posted;
    std::vector<std::string> calls;  // in this order
  } cases[] = {
      {"1: the release", 1, 0, {32909}, {}},
      {"2: the target runs", 2, 0, {}, {"play 4 5"}},
      {"3: the pair's paths", 3, 0, {}, {"draw 4 size 44 colour 7", "draw 5 size 44 colour 7", "invalidate"}},
      {"4: the projector only", 4, 0, {}, {}},
      {"5: a trial target at its speed, then the release", 5, 50, {32909}, {"play 4 5", "acoustic 1 0"}},
  };
  for (const Case& k : cases) {
    Panes c;
    // Target 3 is a pair from traps 4 and 5, hence "play 4 5" and the two separate draw lines in
    // the rows above.
    ASSERT_TRUE(c.core.SelectTarget(3, 0));
    c.StartSession();
    // Drops the lines written by selecting the target and starting the session, so only the
    // command's own calls are compared.
    c.j.calls.clear();
    c.core.Coaching().OnCommand(k.code, k.value);
    EXPECT_EQ(c.window.posted, k.posted) << k.name;
    // Starting at -1 lets the first call sit at index 0. A call that is not found stays at -1 and
    // fails the comparison too, so one check covers both absence and wrong order.
    int at = -1;
    for (const std::string& call : k.calls) {
      int found = -1;
      for (std::size_t i = 0; i < c.j.calls.size(); ++i)
        if (c.j.calls[i].rfind(call, 0) == 0) {
          found = static_cast<int>(i);
          break;
        }
      EXPECT_GT(found, at) << k.name << ": " << call;
      at = found;
    }
    if (k.calls.empty()) {
      EXPECT_EQ(c.j.Count("play"), 0) << k.name;
      EXPECT_EQ(c.j.Count("draw"), 0) << k.name;
    }
  }
}

TEST(CoachingCommand, TheTrialTargetsSpeedAndTheReleaseTimerStopped) {
  Panes c;
  ASSERT_TRUE(c.core.SelectTarget(1, 0));
  c.StartSession();
  c.j.calls.clear();
  // The value is a percentage: 50 has to come out as "speed 0.50" in the play line.
  c.core.Coaching().OnCommand(kCoachingRunTrialTarget, 50);
  EXPECT_EQ(c.j.Count("play 1 0"), 1);
  // Both conditions are tested on the same line, so a speed written by some other call cannot
  // satisfy the check.
  EXPECT_NE(c.j.calls.end(), std::find_if(c.j.calls.begin(), c.j.calls.end(), [](const std::string& s) {
              return s.rfind("play 1 0", 0) == 0 && s.find("speed 0.50") != std::string::npos;
            }));
  EXPECT_TRUE(c.core.TargetRun().ReleasePending());
  // Command 2 leaves no release countdown behind.
  c.clock.timers[kCountdownTimer] = 1000;
  c.core.Coaching().OnCommand(kCoachingRunTarget, 0);
  EXPECT_EQ(c.clock.timers.count(kCountdownTimer), 0u);
}

// Without a running session the commands start one; one that cannot start (here the unit is not
// ready) runs no target and releases nothing.
TEST(CoachingCommand, ASessionThatCannotStartRunsNoTarget) {
  for (unsigned code : {kCoachingRunTarget, kCoachingRunTrialTarget}) {
    Panes c;
    ASSERT_TRUE(c.core.SelectTarget(1, 0));
    // Closing the views' unit is what makes the session start fail; the target itself has been
    // selected successfully.
    c.views.open = false;
    c.j.calls.clear();
    c.core.Coaching().OnCommand(code, 100);
    EXPECT_FALSE(c.core.TargetRun().SessionRunning()) << code;
    EXPECT_EQ(c.j.Count("play"), 0) << code;
    EXPECT_TRUE(c.window.posted.empty()) << code;
  }
}

// Target 1 has no second trap, and the command then does nothing at all: not even the first trap's
// path is drawn or the view invalidated.
TEST(CoachingCommand, ThePairsPathsOnlyWithATrapB) {
  Panes c;
  ASSERT_TRUE(c.core.SelectTarget(1, 0));  // a single
  c.j.calls.clear();
  c.core.Coaching().OnCommand(kCoachingShowPair, 0);
  EXPECT_TRUE(c.j.calls.empty());
}

// ---- a round's target chosen elsewhere -----------------------------------------------------

TEST(SelectRoundTarget, TheTargetIsSelectedAndShot) {
  // Target 0 asks for the whole round from its start and posts 32776; a single target posts 32775
  // and leaves the current round at 0. Target 9 posts nothing and keeps target 1 selected, yet the
  // list is still filled once.
  struct Case {
    const char* name;
    int target, round;
    bool running;
    int currentRound;              // after
    std::vector<unsigned> posted;  // the shoot command
    int fills;                     // the target list filled
    int currentTarget;             // after
  } cases[] = {
      {"a round from its start: the layout", 0, 2, false, 2, {32776}, 1, 0},
      {"a target alone", 3, 2, false, 0, {32775}, 1, 3},
      {"a running session ends first", 2, 0, true, 0, {32775}, 2, 2},
      {"a target the layout does not have", 9, 0, false, 0, {}, 1, 1},
  };
  for (const Case& k : cases) {
    Panes c;
    ASSERT_TRUE(c.core.SelectTarget(1, 0));
    // Started before the journal is cleared, so the two list fills expected in the running row
    // both come from the selection call.
    if (k.running) c.StartSession();
    c.j.calls.clear();
    c.core.PanesPart().OnSelectRoundTarget(k.target, k.round);
    EXPECT_EQ(c.core.CycleState().currentRound, k.currentRound) << k.name;
    EXPECT_EQ(c.window.posted, k.posted) << k.name;
    EXPECT_EQ(c.j.Count("fillList"), k.fills) << k.name;
    EXPECT_EQ(c.core.CycleState().currentTarget, k.currentTarget) << k.name;
    EXPECT_FALSE(c.core.TargetRun().SessionRunning()) << k.name;
    if (k.target == 0) {
      // The layout has no rounds of its own: the round's order is its targets in turn.
      ASSERT_NE(c.core.CycleState().roundOrder, nullptr) << k.name;
      // With no rounds defined in the layout, the order is made from its 4 targets. ASSERT_NE on
      // the pointer comes first, as this line dereferences it.
      EXPECT_EQ(c.core.CycleState().roundOrder->GetTargetCount(), 4) << k.name;
    }
  }
}

// The only journal line is the post itself, so the selection is left to the later message and
// nothing changes during the call.
TEST(SelectRoundTarget, PostedToTheFrame) {
  Panes c;
  c.core.PanesPart().PostSelectRoundTarget(0, 1);
  EXPECT_EQ(c.j.calls, std::vector<std::string>{"post 1079"});
}

TEST(ShowFlightPath, TheCurrentTargetsPathInMode3) {
  Panes c;
  c.core.PanesPart().OnShowFlightPath();
  EXPECT_EQ(c.j.calls, std::vector<std::string>{"flightPath 3"});
}

// ---- the side panel's title and the projector's pane ------------------------------------------

TEST(LayoutSectionTitle, TheKindFollowsUnlessARifleTargetRuns) {
  // The flag decides between the two forms: false appends the kind after a space, true leaves the
  // title alone.
  EXPECT_EQ(Narrow(LayoutSectionTitle(L"Room layout", L"Rifle", false)), "Room layout Rifle");
  EXPECT_EQ(Narrow(LayoutSectionTitle(L"Room layout", L"Rifle", true)), "Room layout");
  // (The rifle target's session: RifleTargetCommand's cases.)
  struct Case {
    // The third row runs a session on a rifle layout and still expects the kind in the title, so a
    // running session is not by itself enough to drop it.
    int gunType;
    bool running;
    const char* title;
  } cases[] = {
      {0, false, "section 0 m43 m60"},
      {1, false, "section 0 m43 m61"},
      {1, true, "section 0 m43 m61"},
  };
  for (const Case& k : cases) {
    Panes c;
    // The gun type comes from the layout text, so each case loads a layout with its own #GunType
    // line instead of setting a field.
    c.LoadLayout(kCyclePlaces + kCycleTargets + (k.gunType == 1 ? L"#GunType rifle\r\n" : L"#GunType shotgun\r\n"));
    if (k.running) c.StartSession();
    c.j.calls.clear();
    c.core.PanesPart().UpdateLayoutSectionTitle();
    EXPECT_EQ(c.j.calls, std::vector<std::string>{k.title}) << k.title;
  }
}

TEST(ProjectorPane, WhoTakesThePane) {
  // The first flag is a gate: without it the other three do not count. With it, any one of the
  // three is enough, which the last three rows show by setting one at a time.
  struct Case {
    ProjectorPaneInput in;
    bool takes;
  } cases[] = {
      {{false, true, true, true}, false},  // no projector view: never
      {{true, false, false, false}, false}, {{true, true, false, false}, true},
      {{true, false, true, false}, true},   {{true, false, false, true}, true},
  };
  for (const Case& k : cases) EXPECT_EQ(ProjectorTakesPane(k.in), k.takes);
}

// Steps through the pane's state changes. The layout is refreshed on each call, while the take or
// give-back line appears only when the state really changes, and the return value tells whether
// the projector holds the pane afterwards.
TEST(ProjectorPane, TakenAndGivenBackOnceEach) {
  Panes c;
  c.panes.projectorView = true;
  c.app.UnifiedView = 1;
  EXPECT_TRUE(c.core.PanesPart().UpdateProjectorPane(true));
  EXPECT_EQ(c.j.calls, (std::vector<std::string>{"projector takes", "relayout"}));
  EXPECT_TRUE(c.core.PanesPart().ProjectorInPane());
  c.j.calls.clear();
  EXPECT_TRUE(c.core.PanesPart().UpdateProjectorPane(true));  // no change
  EXPECT_EQ(c.j.calls, std::vector<std::string>{"relayout"});
  c.app.UnifiedView = 0;
  c.j.calls.clear();
  // Passing false leaves the holder of the pane alone even though UnifiedView is already 0; the
  // next call with true is the one that gives the pane back.
  EXPECT_TRUE(c.core.PanesPart().UpdateProjectorPane(false));  // without the check the pane stays
  EXPECT_EQ(c.j.calls, std::vector<std::string>{"relayout"});
  c.j.calls.clear();
  EXPECT_FALSE(c.core.PanesPart().UpdateProjectorPane(true));
  EXPECT_EQ(c.j.calls, (std::vector<std::string>{"projector gives back", "relayout"}));
  // Without a projector view (none is built) the main view keeps its pane.
  Panes none;
  none.app.UnifiedView = 1;
  EXPECT_FALSE(none.core.PanesPart().UpdateProjectorPane(true));
  EXPECT_EQ(none.j.Count("projector"), 0);
}

// Running the same command twice must end where it began, with UnifiedView and the pane changing
// together each time.
TEST(ProjectorPane, Command32991TogglesTheUnifiedViewAndThePane) {
  Panes c;
  c.panes.projectorView = true;
  EXPECT_TRUE(c.core.RunTableCommand(32991));
  EXPECT_EQ(c.app.UnifiedView, 1u);
  EXPECT_TRUE(c.core.PanesPart().ProjectorInPane());
  EXPECT_EQ(c.j.Count("projector takes"), 1);
  EXPECT_TRUE(c.core.RunTableCommand(32991));
  EXPECT_EQ(c.app.UnifiedView, 0u);
  EXPECT_FALSE(c.core.PanesPart().ProjectorInPane());
  EXPECT_EQ(c.j.Count("projector gives back"), 1);
}

TEST(FrameProjector, TheProjectorReadsTheCurrentTargetsStationAndTraps) {
  Panes c;
  ASSERT_TRUE(c.core.SelectTarget(3, 0));
  // Everything below is read through this interface and compared with the layout and the cycle
  // state, which shows that both describe the same target.
  ProjectorFrame& f = c.core.ProjectorViewsFrame();
  EXPECT_EQ(f.CurrentTarget(), 3);
  EXPECT_EQ(f.TrapA(), c.core.CycleState().trapA);
  EXPECT_EQ(f.TrapB(), c.core.CycleState().trapB);
  double station[3] = {};
  ASSERT_TRUE(f.CurrentStation(station));
  const CWorldDefinition& layout = c.core.CurrentLayout();
  const LayoutStand* stand = layout.GetTargetStand(3);
  ASSERT_NE(stand, nullptr);
  EXPECT_EQ(station[0], stand->x);
  EXPECT_EQ(station[1], stand->y);
  ASSERT_GT(f.CountTraps(), 0);
  EXPECT_EQ(f.CountTraps(), layout.GetTrapCount());
  double trap[3] = {};
  ASSERT_TRUE(f.TrapPosition(0, trap));
  // TrapPosition counts from 0 while the layout's GetTrap counts from 1, so index 0 is trap 1. It
  // follows that an index equal to CountTraps is one past the end and must be refused.
  EXPECT_EQ(trap[1], layout.GetTrap(1)->y);
  EXPECT_FALSE(f.TrapPosition(f.CountTraps(), trap));
  // Unlike TrapPosition, ClayType takes the trap's number counted from 1. A rabbit trap gives 2
  // and the other kinds give 1.
  EXPECT_EQ(f.ClayType(1), layout.GetTrap(1)->kind == layout::kRabbitTrap ? 2 : 1);
  // The fake views have no main 3D view: nothing is projected.
  ProjectRecord record{};
  EXPECT_EQ(f.Project(1, record), 13);
}

TEST(FrameProjector, AGunMotionResultTakesThePaneAndShowsTheAlignedTrace) {
  Panes c;
  c.panes.projectorView = true;
  ASSERT_TRUE(c.core.SelectTarget(3, 0));
  FixedRecordingClock clock;
  CRovAzovezRecording recording(nullptr, clock);
  // Four frames at 0, 0.1, 0.2 and 0.3 seconds; the shot marked next at 0.15 falls between the
  // second and the third.
  for (int i = 0; i < 4; ++i) recording.AddFrame(0.1 * i, 0, 0.01 * i, 0, 0, 0);
  recording.MarkShot(0.15, 1, nullptr, 0);
  c.StartSession();  // target 3 runs
  c.core.ReleaseTarget(true);
  // The session needs a fired shot here, and the following line makes sure it was counted before
  // the result is shown.
  ASSERT_TRUE(c.ShotAt(4));
  ASSERT_EQ(c.core.CycleState().shotsFired, 1);
  c.j.calls.clear();
  c.core.GunMotionPart().ShowRovAzovezResult(&recording, true, 1500);
  // The offset is passed in milliseconds and kept in seconds, so 1500 becomes 1.5.
  EXPECT_EQ(recording.timeOffset, 1.5);
  EXPECT_EQ(c.app.UnifiedView, 1u);
  EXPECT_TRUE(c.core.PanesPart().ProjectorInPane());
  // Four samples, mode 1 for the strong colours requested with true, and one shot. The later call
  // with false gives mode 0.
  EXPECT_TRUE(c.j.Has("trace 4 mode 1 shots 1"));
  ASSERT_NE(c.panes.trace, nullptr);
  ProjectorTraceSample sample;
  ASSERT_TRUE(c.panes.trace->Sample(2, sample));
  // Sample 2 was recorded at 0.2 and is moved by the offset: 0.2 + 1.5 = 1.7. The sum is not exact
  // in binary, hence the DOUBLE comparison.
  EXPECT_DOUBLE_EQ(sample.time, 1.7);
  // Valid samples are 0 to 3, so index 4 is refused and not clamped to the last one.
  EXPECT_FALSE(c.panes.trace->Sample(4, sample));
  double time = 0, position[3] = {};
  ASSERT_TRUE(c.panes.trace->Shot(0, time, position));
  // The shot's time comes back as it was marked, without the 1.5 seconds that the samples carry.
  EXPECT_EQ(time, 0.15);
  EXPECT_FALSE(c.panes.trace->Shot(1, time, position));
  // The view's points live in the recording's drawing slot for that view.
  int view = 0;
  // The address of a local int serves as the view's key. The same key must be passed again to find
  // the points, and a count of 4 gives one point per sample.
  ASSERT_NE(c.panes.trace->AllocTracePoints(&view, 4), nullptr);
  EXPECT_EQ(c.panes.trace->TracePoints(&view), recording.GetSlotPoints2(&view));

  // Shown again in weak colours: the pane stays, the view takes the new trace.
  c.j.calls.clear();
  c.core.GunMotionPart().ShowRovAzovezResult(&recording, false, 0);
  EXPECT_EQ(c.j.Count("projector takes"), 0);
  EXPECT_TRUE(c.j.Has("trace 4 mode 0 shots 1"));
  // Nothing without a recording, and no trace without a projector view.
  c.j.calls.clear();
  c.core.GunMotionPart().ShowRovAzovezResult(nullptr, true, 0);
  EXPECT_EQ(c.j.Count("trace"), 0);
  Panes none;
  none.core.GunMotionPart().ShowRovAzovezResult(&recording, true, 0);
  EXPECT_EQ(none.j.Count("trace"), 0);
  // Without a projector view the result must not switch the unified view on either, or the setting
  // would ask for a pane that nothing can fill.
  EXPECT_EQ(none.app.UnifiedView, 0u);
}

// The projector window's view draws the trace too, with or without the pane's view, and lets it go
// with it; the hub's connection sets the window's status box mode (1 connected, 2 not).
TEST(FrameProjector, TheProjectorWindowShowsTheGunMotionTraceAndTheHubsState) {
  for (const bool pane : {false, true}) {
    // The journal and the window are declared before the frame, so they outlive it. The frame gets
    // this same journal, which puts the window's lines among its own.
    Journal j;
    cycle_test::JournalledWindow window(j);
    WindowlessPorts given;
    given.projectorWindow = &window;
    Panes c(given, &j);
    c.panes.projectorView = pane;
    ASSERT_TRUE(c.core.SelectTarget(3, 0));
    FixedRecordingClock clock;
    CRovAzovezRecording recording(nullptr, clock);
    for (int i = 0; i < 4; ++i) recording.AddFrame(0.1 * i, 0, 0.01 * i, 0, 0, 0);
    c.j.calls.clear();
    c.core.GunMotionPart().ShowRovAzovezResult(&recording, true, 0);
    EXPECT_TRUE(c.j.Has("window trace 1 0")) << pane;
    // The window's own line reads "window trace 1 0" and does not contain "trace 4", so this
    // counts the pane's view alone.
    EXPECT_EQ(c.j.Count("trace 4"), pane ? 1 : 0);
    c.j.calls.clear();
    c.core.GunMotionPart().ClearGunMotionRecordings();
    EXPECT_TRUE(c.j.Has("window no trace 0 0")) << pane;
    c.j.calls.clear();
    c.core.GunMotionPart().OnRovAzovezConnection(1, 1);
    c.core.GunMotionPart().OnRovAzovezConnection(-1, 0);
    EXPECT_EQ(c.j.calls, (std::vector<std::string>{"overlay mode 1", "overlay mode 2"})) << pane;
  }
}

// ---- a replayed shot ----------------------------------------------------------------------------

struct Replayed {
  // The shot holds plain pointers to this user and gun, and the frame takes them as its current
  // ones, so the whole object has to stay alive while the replay is shown.
  CUserDetails user;
  CGunDetails gun;
  CReplayShot shot;
  explicit Replayed(const CAppData& app) : user(app, L"Ann"), gun(app, gun::kShotgun) {
    gun.Sharing = 1;  // not among Ann's own guns
    shot.trap = 5;
    shot.slot = 2;
    shot.flagWord = 1;
    shot.noteCode = 0;
    shot.station = 6;       // the stand
    shot.stationPlace = 3;  // the target
    shot.record.shotTime = 0.75f;
    const std::uint16_t hit = 1;
    // The hit mark is a 16-bit value at byte 180 of the record. Copying its bytes avoids any
    // demand on alignment; the test reads it back as f.hit.
    std::memcpy(reinterpret_cast<std::uint8_t*>(&shot.record) + 180, &hit, 2);
    shot.shooter = &user;
    shot.gun = &gun;
  }
};

// Replays one stored shot and checks three things in turn: the cycle state taken over from the
// shot, the order of the calls, and the bytes placed in slot 0.
TEST(ReplayedShot, TheShotAgainstItsClayInTheMainView) {
  Panes c;
  FakeReplayLog log;
  Replayed r(c.app);
  c.core.Replay().UseLog(&log);
  c.core.Replay().ShowReplayedShot(r.shot);
  EXPECT_EQ(c.core.CycleState().currentTarget, 3);
  EXPECT_EQ(c.core.CycleState().currentStation, 6);
  EXPECT_EQ(c.core.CycleState().trapA, 5);
  // Target 3 is a pair in the layout, but a replay shows the one clay that was shot at, so the
  // second trap must be 0.
  EXPECT_EQ(c.core.CycleState().trapB, 0);
  // Compared by address: the frame uses the very objects the shot points to, not copies of them.
  EXPECT_EQ(c.core.CurrentUser(), &r.user);
  EXPECT_EQ(c.core.CurrentGun(), &r.gun);
  EXPECT_TRUE(c.clock.boxes.empty());
  // In order: the shooter at the stand, the trap from the shot's launch data, its path, the
  // shot in slot 0, the display of a replayed shot, the form.
  const char* order[] = {"shooter 5 2", "replayTrap 5", "draw 5 size 44 colour 7", "slot 0",
                         "process 0 0", "title 0 0",    "form replay Ann 4/9"};
  int at = -1;
  for (const char* call : order) {
    EXPECT_GT(c.j.Index(call), at) << call;
    at = c.j.Index(call);
  }
  // The slot holds the shot as the unit's evaluated records do.
  const ShotFields f = ReadShotFields(c.panes.slot0);
  EXPECT_EQ(f.trap, 5);
  EXPECT_EQ(f.head, 0);  // the raw part is empty
  // The words at bytes 24 and 26 hold the values that Replayed set as slot 2 and flagWord 1.
  EXPECT_EQ(c.panes.slot0.U16(24), 2);
  EXPECT_EQ(c.panes.slot0.U16(26), 1);
  EXPECT_EQ(f.resultCode, 0);
  EXPECT_TRUE(f.hit);
  float time = 0;
  // The evaluated record begins at byte 32 of the slot and the shot time lies 4 bytes into it, so
  // the float is copied from byte 36.
  std::memcpy(&time, c.panes.slot0.bytes + 32 + 4, 4);
  EXPECT_EQ(time, 0.75f);
  EXPECT_EQ(c.core.CycleState().shotsFired, 1);
  // A replayed shot's display flags: mode 2 (0x8000), the hit's kill not counted as a game.
  ASSERT_FALSE(c.shotViews.flags.empty());
  EXPECT_NE(c.shotViews.flags[0] & 0x8000u, 0u);
  // The log was declared after the frame and is destroyed before it, so the frame has to let go of
  // the pointer first.
  c.core.Replay().UseLog(nullptr);
}

// On the projector: the window's view reset before the display, the shot's clay marked where the
// shot reached it (the first mark of its target), every view redrawn once the form shows it.
TEST(ReplayedShot, TheProjectorMarksItsClayWhereTheShotReachedIt) {
  // Declared ahead of the frame along with the port and the window, so that all three outlive it,
  // and passed to it so that one order covers the cycle port, the window and the panes.
  Journal j;
  RecordingCyclePort port(j);
  JournalledWindow window(j);
  WindowlessPorts given;
  given.projectorCycle = &port;
  given.projectorWindow = &window;
  Panes c(given, &j);
  FakeReplayLog log;
  c.core.Replay().UseLog(&log);
  Replayed r(c.app);
  r.shot.record.clayAtImpact[0] = 2.0f;
  // Element 1 is the y coordinate, which appears as "y 31" in the expected mark line.
  r.shot.record.clayAtImpact[1] = 31.0f;
  r.shot.record.clayAtImpact[2] = 4.0f;
  c.core.Replay().ShowReplayedShot(r.shot);
  const char* order[] = {"reset for replay", "process 0 0", "mark 1 trap 5 y 31", "form replay Ann 4/9",
                         "redraw views"};
  int at = -1;
  for (const char* call : order) {
    EXPECT_GT(c.j.Index(call), at) << call;
    at = c.j.Index(call);
  }
  // A shot the unit could not judge marks nothing.
  c.j.calls.clear();
  r.shot.noteCode = 13;
  c.core.Replay().ShowReplayedShot(r.shot);
  EXPECT_EQ(c.j.Count("mark"), 0);
  EXPECT_TRUE(c.j.Has("redraw views"));
  c.core.Replay().UseLog(nullptr);
}

TEST(ReplayedShot, AShooterOrGunDeletedSinceShowsMessage422AndOnlyTheClay) {
  // Either pointer alone being null is enough; each pass removes one and keeps the other.
  for (bool gunMissing : {true, false}) {
    Panes c;
    Replayed r(c.app);
    if (gunMissing)
      r.shot.gun = nullptr;
    else
      r.shot.shooter = nullptr;
    CUserDetails* before = c.core.CurrentUser();
    c.core.Replay().ShowReplayedShot(r.shot);
    ASSERT_EQ(c.clock.boxes.size(), 1u);
    // A recorded box reads as text, caption and style joined by bars: message 422, caption message
    // 1, then the combined style bits as a decimal number.
    EXPECT_EQ(c.clock.boxes[0], "m422|m1|" + std::to_string(msgbox::kOk | msgbox::kIconWarning));
    EXPECT_TRUE(c.j.Has("draw 5 size 44 colour 7"));
    EXPECT_FALSE(c.panes.slotFilled);
    EXPECT_EQ(c.j.Count("process"), 0);
    EXPECT_EQ(c.j.Count("form replay"), 0);
    // In the pass with only the gun missing the shooter is known, yet the current user still stays
    // as it was, so nothing is taken over in part.
    EXPECT_EQ(c.core.CurrentUser(), before);
  }
}

// ---- the replay commands ------------------------------------------------------------------------

// The window side of the replay commands, and the boxes answered in turn.
struct FakeReplayCommands : ReplayCommandsPort {
  Journal& j;
  explicit FakeReplayCommands(Journal& journal) : j(journal) {}
  // The defaults describe success: a name is chosen, the copy returns 0 and the log exists. A test
  // changes only the answer it is about.
  bool chosen = true;
  CString exportName = L"C:\\Users\\coach\\shots";
  int copyError = 0;
  bool logExists = true;
  bool AskExportName(CString& name) override {
    j.Add("ask export");
    // The name is filled in even when chosen is false, so a caller has to go by the return value
    // to notice a cancel.
    name = exportName;
    return chosen;
  }
  int CopyFileOver(const CString& from, const CString& to) override {
    j.Add("copy " + Narrow(from) + " > " + Narrow(to));
    return copyError;
  }
  // Answers from the flag and ignores the path. It knows nothing of the memory storage, so a test
  // about a missing or present log has to keep the two in step itself.
  bool FileExists(const CString&) override { return logExists; }
  void RunReportGenerator(const CString& path) override { j.Add("generator " + Narrow(path)); }
  void ShowReplayMode() override { j.Add("replay mode"); }
  void ShowReplayLayout() override { j.Add("replay layout"); }
  void AfterReplayLayout() override { j.Add("after layout"); }
  void SetMainViewStatusText(const CString& text) override { j.Add("status " + Narrow(text)); }
  int shareAnswer = 0;
  int ShareLayout(const CString& path) override {
    j.Add("share " + Narrow(path));
    return shareAnswer;
  }
};

// Answers boxes from a queue, one entry per box in order. Once the queue is empty each further box
// is answered with OK, so tests of plain notices need not set anything.
struct AnsweringClock : FakeClock {
  using FakeClock::FakeClock;
  std::deque<int> answers;
  bool message562Empty = false;
  int ShowMessageBox(const CString& text, const CString& caption, unsigned style) override {
    // The base call records the box in the list the tests compare; its own result is dropped in
    // favour of the queued answer.
    FakeClock::ShowMessageBox(text, caption, style);
    if (answers.empty()) return msgbox::kIdOk;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  CString RootMessage(int n, const std::vector<CString>& items) override {
    // Makes message 562 look absent from the texts, while the other messages still come from the
    // base class.
    if (n == 562 && message562Empty) return CString();
    return FakeClock::RootMessage(n, items);
  }
};

// The replay commands' dialogs and the clock that answers their boxes, made before the frame.
struct ReplayFakes : FakesJournal {
  ReplayFakes() : FakesJournal(nullptr) {}
  FakeReplayCommands commands{journal};
  AnsweringClock answering{journal};
};

// ReplayFakes comes first among the bases so that its dialogs and clock exist before Panes builds
// the frame on them.
struct ReplayFrame : ReplayFakes, Panes {
  vk::testing::MemoryReplayLogStorage storage;
  CString logPath = CReplayLog::DataFolderPath(app);
  // FakesJournal is a base twice over, once through ReplayFakes and once through PaneFakes, so a
  // bare "journal" would be ambiguous. The cast picks the ReplayFakes one, and passing it on makes
  // both sets of fakes write to one journal.
  ReplayFrame() : Panes(Given(*this), &static_cast<ReplayFakes&>(*this).journal) {
    // Set before any command runs, so the frame's log lives in memory and can be read back through
    // storage.File.
    core.Replay().SetStorage(&storage);
    app.Replay = 1;
    // Loaded under a file path in the layouts folder, because replay compares a shot's layout name
    // with the current layout's path.
    LoadLayoutFile(app.layoutsFolder + L"Sporting.wdf", kCyclePlaces + kCycleTargets);
  }
  static WindowlessPorts Given(ReplayFakes& fakes) {
    WindowlessPorts given;
    given.cycleSystem = &fakes.answering;
    given.replayCommands = &fakes.commands;
    return given;
  }
  // Stored shots of Ann's gun on the layouts named.
  void Store(const std::vector<const wchar_t*>& layouts) {
    // Each call adds another Ann with the same ids, so the tests call it once per frame and list
    // all the layouts in that call.
    CUserDetails* ann = Users(app).Add(std::make_unique<CUserDetails>(app, L"Ann"));
    ann->UserID = 3;
    auto g = std::make_unique<CGunDetails>(app, gun::kShotgun);
    g->GunID = 8;
    // The list takes over the gun and returns a plain pointer, which is needed since g is empty
    // after the move.
    CGunDetails* gun = ann->guns.Add(std::move(g));
    // A separate log over the same storage, gone when Store returns. The commands later open their
    // own and find the shots there.
    CReplayLog log(app, storage);
    for (const wchar_t* name : layouts) {
      CReplayShot shot;
      shot.layoutName = name;
      shot.shooter = ann;
      shot.gun = gun;
      shot.trap = 1;
      shot.stationPlace = 1;
      shot.record.barrel = 1;
      // ASSERT in a helper leaves only the helper. A failed append fails the test but does not
      // stop its remaining lines.
      ASSERT_EQ(log.AppendShot(&shot), 0);
    }
  }
};

// Runs three commands with both answers. Yes switches logging on and saves the setting, but the
// command itself is not carried out in either case.
TEST(ReplayCommands, WithReplayLoggingOffEachCommandOnlyOffersIt) {
  for (unsigned id : {32793u, 32795u, 32913u}) {
    for (int answer : {msgbox::kIdNo, msgbox::kIdYes}) {
      ReplayFrame c;
      c.Store({L"Sporting.wdf"});
      // Switched off only after the shots are stored, so an available log cannot be what holds the
      // command back.
      c.app.Replay = 0;
      c.answering.answers = {answer};
      c.j.calls.clear();
      EXPECT_TRUE(c.core.RunTableCommand(id));
      ASSERT_EQ(c.answering.boxes.size(), 1u) << id;
      EXPECT_EQ(c.answering.boxes[0], std::string(id == 32793 ? "m420" : "m424") + "|m1|" +
                                          std::to_string(msgbox::kYesNo | msgbox::kIconQuestion));
      EXPECT_EQ(c.app.Replay, answer == msgbox::kIdYes ? 1 : 0) << id;
      if (answer == msgbox::kIdYes) {
        std::string ini;
        // Reads the settings file itself, which shows that the new value was written at once and
        // not just kept in memory.
        ASSERT_TRUE(c.started.platform.files.ReadAll(c.app.settingsFile, ini));
        EXPECT_NE(ini.find("Replay=1"), std::string::npos);
      }
      EXPECT_EQ(c.core.Replay().Log(), nullptr);
      EXPECT_EQ(c.j.Count("ask export") + c.j.Count("generator") + c.j.Count("replay mode"), 0) << id;
    }
  }
}

// Follows one replay from entry to exit with two stored shots: it opens on the newest, 2/2, steps
// back to 1/2, stops there, steps forward again, and leaves when the target state is reset.
TEST(ReplayCommands, ReplayModeShowsTheLastShotStepsAndEndsWithTheTarget) {
  ReplayFrame c;
  c.Store({L"Sporting.wdf", L"Sporting.wdf"});
  ASSERT_TRUE(c.core.SelectTarget(2, 0));
  c.j.calls.clear();
  c.core.Replay().OnReplay();
  ASSERT_NE(c.core.Replay().Log(), nullptr);
  EXPECT_TRUE(c.answering.boxes.empty());
  EXPECT_TRUE(c.j.Has("form replay Ann 2/2"));
  EXPECT_TRUE(c.j.Has("replay mode"));
  EXPECT_EQ(c.j.Count("replay layout"), 0);  // the same layout is not loaded again
  EXPECT_TRUE(c.j.Has("status "));
  EXPECT_EQ(U8(c.core.SavedLayoutPath()), U8(c.app.layoutsFolder + L"Sporting.wdf"));
  // The target selected before the replay is remembered together with the layout path.
  EXPECT_EQ(c.core.SavedTarget(), 2);
  c.j.calls.clear();
  c.core.RunTableCommand(32869);  // the shot before
  EXPECT_TRUE(c.j.Has("form replay Ann 1/2"));
  c.j.calls.clear();
  c.core.RunTableCommand(32869);  // none before the first
  EXPECT_EQ(c.j.Count("form replay"), 0);
  c.core.RunTableCommand(32868);
  EXPECT_TRUE(c.j.Has("form replay Ann 2/2"));
  c.core.Replay().OnReplay();  // already in replay mode: nothing
  EXPECT_EQ(c.j.Count("replay mode"), 0);
  c.core.SessionControl().ResetTargetState();
  EXPECT_EQ(c.core.Replay().Log(), nullptr);
  EXPECT_TRUE(c.core.SavedLayoutPath().IsEmpty());
}

TEST(ReplayCommands, ClearingTheLogLeavesItsHeaderAndEndsReplayMode) {
  ReplayFrame c;
  c.Store({L"Sporting.wdf", L"Sporting.wdf"});
  c.core.Replay().OnReplay();
  ASSERT_NE(c.core.Replay().Log(), nullptr);
  EXPECT_TRUE(c.core.RunTableCommand(32794));
  EXPECT_EQ(c.core.Replay().Log(), nullptr);
  // The emptied file keeps the UTF-8 byte order mark and the header line. The literal is split
  // after \xBF because D is also a hex digit and would otherwise be read as part of the escape.
  EXPECT_EQ(c.storage.File(c.logPath.GetString()),
            "\xEF\xBB\xBF"
            "DD,MM,YY,HH,MM,Layout,Station,Yardage,\r\n");
  c.core.Replay().OnReplay();  // nothing left to replay
  EXPECT_EQ(c.core.Replay().Log(), nullptr);
  // The last box is checked, not the count, so only the second OnReplay has to end in message 421.
  EXPECT_EQ(c.answering.boxes.back().rfind("m421|", 0), 0u);
}

// Without a log the clear is the clear of an empty one: no box, and no file made (a log is only
// made anew once the old file is gone); with one it is emptied, without a box either.
TEST(ReplayCommands, ClearingWithoutALogShowsNoBox) {
  ReplayFrame c;
  c.commands.logExists = false;
  EXPECT_TRUE(c.core.RunTableCommand(32794));
  EXPECT_TRUE(c.answering.boxes.empty());
  EXPECT_FALSE(c.storage.Has(c.logPath.GetString()));
  c.Store({L"Sporting.wdf"});
  // The storage now holds a log, but FileExists answers from this flag, so it has to be set as
  // well.
  c.commands.logExists = true;
  EXPECT_TRUE(c.core.RunTableCommand(32794));
  EXPECT_TRUE(c.answering.boxes.empty());
  EXPECT_EQ(c.storage.File(c.logPath.GetString()),
            "\xEF\xBB\xBF"
            "DD,MM,YY,HH,MM,Layout,Station,Yardage,\r\n");
}

TEST(ReplayCommands, NoStoredShotShows421AndNoReplayMode) {
  for (bool headerOnly : {false, true}) {
    ReplayFrame c;
    // A null shot adds nothing to replay, so a log that exists but holds no shot must behave
    // exactly like a missing one.
    if (headerOnly) CReplayLog(c.app, c.storage).AppendShot(nullptr);
    c.core.Replay().OnReplay();
    EXPECT_EQ(c.core.Replay().Log(), nullptr);
    ASSERT_EQ(c.answering.boxes.size(), 1u);
    EXPECT_EQ(c.answering.boxes[0], "m421|m1|" + std::to_string(msgbox::kOk | msgbox::kIconWarning));
    EXPECT_EQ(c.j.Count("replay mode"), 0);
    EXPECT_TRUE(c.core.SavedLayoutPath().IsEmpty());
  }
}

// A shot is stored, so the session mode is the only thing that blocks the replay. It does so
// silently, unlike an empty log, which shows message 421.
TEST(ReplayCommands, ASquadSessionKeepsReplayModeOff) {
  ReplayFrame c;
  c.Store({L"Sporting.wdf"});
  c.SessionMode(kSessionSquad, false);
  c.core.Replay().OnReplay();
  EXPECT_EQ(c.core.Replay().Log(), nullptr);
  EXPECT_TRUE(c.answering.boxes.empty());
  EXPECT_EQ(c.j.Count("form replay"), 0);
}

TEST(ReplayCommands, AShotOfAnotherLayoutLoadsItFromTheLayoutsFolder) {
  // Names are compared without regard to case and with the extension optional, so "sporting" is
  // the current Sporting.wdf. A different name is loaded as it was stored, with ".wdf" added only
  // if it is missing: "woodland" becomes "woodland.wdf".
  struct Case {
    const wchar_t* stored;
    const wchar_t* loaded;  // null: the current layout stays
  } cases[] = {
      {L"Sporting.wdf", nullptr},         {L"SPORTING.WDF", nullptr},         {L"sporting", nullptr},
      {L"Woodland.wdf", L"Woodland.wdf"}, {L"Woodland.WDF", L"Woodland.WDF"}, {L"woodland", L"woodland.wdf"},
  };
  for (const Case& k : cases) {
    ReplayFrame c;
    CReplayShot shot;
    shot.layoutName = k.stored;
    c.core.Replay().LoadReplayLayout(shot);
    const CString expected = c.app.layoutsFolder + (k.loaded ? k.loaded : L"Sporting.wdf");
    EXPECT_EQ(U8(c.core.CurrentLayoutPath()), U8(expected)) << U8(k.stored);
    EXPECT_EQ(c.j.Count("replay layout"), k.loaded ? 1 : 0) << U8(k.stored);
    EXPECT_EQ(c.j.Count("status m51|"), k.loaded ? 1 : 0) << U8(k.stored);
    // Expected in every row, including those where the layout stays and no "replay layout" line is
    // written.
    EXPECT_TRUE(c.j.Has("after layout"));
  }
}

TEST(ReplayCommands, TheExportCopiesTheLogToTheChosenCsvFile) {
  // Only the ending counts, in either case: "X.CSV" is kept as it is, while "x.csv.bak" does not
  // end in .csv and becomes "x.csv.bak.csv".
  struct Case {
    const wchar_t* chosen;
    const char* target;
  } cases[] = {
      {L"C:\\out\\X.CSV", "C:\\out\\X.CSV"},
      {L"C:\\out\\x", "C:\\out\\x.csv"},
      {L"C:\\out\\x.csv.bak", "C:\\out\\x.csv.bak.csv"},
  };
  for (const Case& k : cases) {
    ReplayFrame c;
    c.commands.exportName = k.chosen;
    c.core.RunTableCommand(32795);
    EXPECT_TRUE(c.j.Has("copy " + U8(c.logPath) + " > " + k.target)) << k.target;
    EXPECT_TRUE(c.answering.boxes.empty());
  }
  ReplayFrame failed;
  failed.commands.copyError = 5;
  failed.core.Replay().OnExportReplay();
  ASSERT_EQ(failed.answering.boxes.size(), 1u);
  // The message names the file with ".csv" already added, so the user sees the path the copy was
  // really tried with.
  EXPECT_EQ(failed.answering.boxes[0],
            "m524|C:\\Users\\coach\\shots.csv|m405|" + std::to_string(msgbox::kOk | msgbox::kIconWarning));
  ReplayFrame cancelled;
  cancelled.commands.chosen = false;
  cancelled.core.Replay().OnExportReplay();
  EXPECT_EQ(cancelled.j.Count("copy"), 0);
  EXPECT_TRUE(cancelled.answering.boxes.empty());
  // A name that ".csv" would carry past the system's 260 characters is refused, not cut.
  ReplayFrame tooLong;
  // 257 characters fit by themselves, but with the four of ".csv" the name reaches 261, one more
  // than the limit.
  tooLong.commands.exportName = CString(std::wstring(257, L'a').c_str());
  tooLong.core.Replay().OnExportReplay();
  EXPECT_EQ(tooLong.j.Count("copy"), 0);
  ASSERT_EQ(tooLong.answering.boxes.size(), 1u);
  EXPECT_EQ(tooLong.answering.boxes[0].rfind("m524|", 0), 0u);
}

TEST(ReplayCommands, TheReportRunsTheGeneratorOverAnExistingLog) {
  ReplayFrame c;
  c.core.RunTableCommand(32913);
  EXPECT_TRUE(c.j.Has("generator " + U8(c.logPath)));
  // Message 562 is the normal notice for a missing log. When its text is empty, message 421 takes
  // its place, so the user never gets a blank box.
  for (bool empty562 : {false, true}) {
    ReplayFrame missing;
    missing.commands.logExists = false;
    missing.answering.message562Empty = empty562;
    missing.core.Replay().OnReplayReport();
    EXPECT_EQ(missing.j.Count("generator"), 0);
    ASSERT_EQ(missing.answering.boxes.size(), 1u);
    EXPECT_EQ(missing.answering.boxes[0],
              std::string(empty562 ? "m421" : "m562") + "|m1|" + std::to_string(msgbox::kOk | msgbox::kIconWarning));
  }
}

// Sharing (33002): only a layout of a "CDLayouts" folder goes to the service; without an
// Internet session root message 622 says so, any other failure the upload has shown itself.
TEST(ReplayCommands, SharingSendsOnlyTheCollectionsLayoutsAndSaysWhenThereIsNoInternet) {
  // The last two rows also answer -1 but expect no box, which shows that the service was not even
  // asked for those layouts. Of the answers 0, 1 and -1, only -1 brings up message 622.
  struct Case {
    const wchar_t* path;
    int answer;
    bool shared;
    std::vector<std::string> boxes;
  } cases[] = {
      {L"C:\\Data\\CDLayouts\\Sporting.wdf", 0, true, {}},
      {L"C:\\Data\\CDLayouts\\Sporting.wdf", 1, true, {}},
      {L"C:\\Data\\CDLayouts\\Sporting.wdf",
       -1,
       true,
       {"m622|m1|" + std::to_string(msgbox::kOk | msgbox::kIconWarning)}},
      {L"C:\\Data\\Layouts4\\Sporting.wdf", -1, false, {}},
      {L"", -1, false, {}},
  };
  for (const Case& k : cases) {
    ReplayFrame c;
    if (*k.path != 0)
      c.LoadLayoutFile(k.path, kCyclePlaces + kCycleTargets);
    else
      c.LoadLayout(kCyclePlaces + kCycleTargets);  // read from text: no file
    c.commands.shareAnswer = k.answer;
    c.core.RunTableCommand(33002);
    EXPECT_EQ(c.j.Count("share"), k.shared ? 1 : 0) << Narrow(k.path);
    if (k.shared) {
      EXPECT_TRUE(c.j.Has("share " + Narrow(k.path)));
    }
    EXPECT_EQ(c.answering.boxes, k.boxes) << k.answer;
  }
}

}  // namespace
