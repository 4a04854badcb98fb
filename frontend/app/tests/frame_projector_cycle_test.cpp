// The target cycle's other steps on the projector views: the target presented and its start
// marks drawn, the countdown's pie and its clearing after the release, the stop of a target, the
// session's start and end, the layout's caption, stop motion on the projector, and a rifle's aim
// point on the wall.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/frame_arcade.h"
#include "app/frame_core.h"
#include "cycle_fakes.h"
#include "data/gun_details.h"
#include "data/user_details.h"
#include "frame_fakes.h"
#include "rifle_test_support.h"

namespace vk::testing {
namespace {

using cycle_test::Cycle;
using cycle_test::FakeGames;
using cycle_test::FakeRule;
using cycle_test::FakesJournal;
using cycle_test::Journal;
using cycle_test::JournalledWindow;
using cycle_test::kCyclePlaces;
using cycle_test::kCycleTargets;
using cycle_test::RecordingCyclePort;

// The projector's fakes, made with their journal before the frame.
struct ProjectorFakes : FakesJournal {
  explicit ProjectorFakes(Journal* shared) : FakesJournal(shared) {}
  RecordingCyclePort port{journal};
  JournalledWindow projector{journal};
};

struct ProjectorCycle : ProjectorFakes, Cycle {
  explicit ProjectorCycle(WindowlessPorts given = {}, Journal* shared = nullptr)
      : ProjectorFakes(shared), Cycle(journal, WithProjector(*this, given)) {}
  // The countdown's indicator as the window build gives it: the frame's own projector cycle steps.
  struct StepsCountdown final : CountdownIndicator {
    explicit StepsCountdown(FrameCore& frame) : frame(frame) {}
    void SetStatusIndicator(int value, int total) override { frame.ProjectorSteps().SetStatusIndicator(value, total); }
    FrameCore& frame;
  } countdown{core};
  // Only the fakes' addresses are kept while the frame is made (the countdown is made after it).
  static WindowlessPorts WithProjector(ProjectorCycle& fakes, WindowlessPorts given) {
    given.projectorCycle = &fakes.port;
    given.projectorWindow = &fakes.projector;
    given.countdown = &fakes.countdown;
    return given;
  }
  // The journal's calls that start with one of the names, in order (the unit's play by name).
  std::vector<std::string> Projector(const std::vector<std::string>& names) const {
    std::vector<std::string> out;
    for (const std::string& call : j.calls)
      for (const std::string& name : names)
        if (call.rfind(name, 0) == 0) out.push_back(name == "play" ? name : call);
    return out;
  }
};

// The birds' answers (a flight each, and the start value the case sets) and the frame with the
// projector's fakes on the small layout with target 1's bird on trap 1, all on one journal.
struct BirdGames : FakeGames {
  using FakeGames::FakeGames;
  int start = -1;
  int StartValue(GameRule*) override { return start; }  // the case's game start value
};
struct BirdCycle {
  BirdCycle() {
    games.hasFlight = true;
    c.LoadLayout(kCyclePlaces + kCycleTargets + cycle_test::GameLine(1, 1));
  }
  Journal j;
  BirdGames games{j};
  ProjectorCycle c{cycle_test::WithGames(games), &j};
};

// The flags of the journal's last play into the unit (0 without one).
unsigned LastPlayFlags(const Journal& j) {
  unsigned flags = 0;
  for (const std::string& call : j.calls)
    if (call.rfind("play ", 0) == 0)
      flags = static_cast<unsigned>(std::strtoul(call.c_str() + call.find("0x"), nullptr, 16));
  return flags;
}

TEST(ProjectorCycle, RunningATargetPresentsItAndDrawsTheStartMarksOnceArmed) {
  struct Case {
    const char* name;
    int target;
    unsigned options;
    std::vector<std::string> calls;
  } cases[] = {
      {"a single", 1, 0x00, {"current targets", "kill 47", "present", "text flags own", "play", "start marks A"}},
      {"a pair, aim marks",
       3,
       0x20,
       {"current targets", "kill 47", "present aim", "text flags own", "play", "start marks A B"}},
  };
  for (const Case& k : cases) {
    ProjectorCycle c;
    c.app.ProjDisplayOptions = k.options;
    c.app.ProjectionRestartInterval = 0;
    c.clock.timers[kProjectorIdleTimer] = 30000;  // the idle screen was due
    ASSERT_TRUE(c.core.SelectTarget(k.target, 0));
    c.j.calls.clear();
    c.StartSession();  // its target runs
    EXPECT_EQ(c.Projector({"current targets", "kill 47", "present", "text flags", "play", "start marks"}), k.calls)
        << k.name;
  }
  // The play's refusal: nothing armed, no start marks.
  ProjectorCycle c;
  c.engine.playResult = 5;
  ASSERT_TRUE(c.core.SelectTarget(1, 0));
  c.StartSession();  // its target runs
  EXPECT_FALSE(c.j.Has("start marks A"));
}

// The views hear that a target starts before anything of it shows; the projector window samples
// and flies only a target the unit accepted (its status box on from then, the pane's view attached
// to the frame), so a refused play leaves the wall still.
TEST(ProjectorCycle, TheWindowLaunchesOnlyATargetTheUnitAccepted) {
  struct Case {
    const char* name;
    int playResult;
    std::vector<std::string> calls;
  } cases[] = {
      {"accepted", 0, {"session state 32768", "play", "overlay on", "launch 1 0 speed 1.00", "attach pane"}},
      {"refused", 7, {"session state 32768", "play"}},
  };
  for (const Case& k : cases) {
    ProjectorCycle c;
    c.port.pane = true;
    c.engine.playResult = k.playResult;
    ASSERT_TRUE(c.core.SelectTarget(1, 0));
    c.j.calls.clear();
    c.StartSession();  // its target runs
    EXPECT_EQ(c.Projector({"session state", "play", "overlay", "launch ", "attach pane", "begin"}), k.calls) << k.name;
    EXPECT_EQ(c.core.TargetRun().ReleasePending(), k.playResult == 0) << k.name;
  }
}

// The play flags of a target launched again at once (a new shooting position) and of a course
// walk's or coaching's trial target: 0x800 while the projector window shows the targets itself
// (here: no unit's laser for a game target's bird), and the trial target flies on the wall too.
TEST(ProjectorCycle, ContinuedAndTrialTargetsArePlayedForTheProjectorWhenItShowsTheTargets) {
  struct Case {
    const char* name;
    bool visible;
    unsigned flag;
  } cases[] = {{"the window shows the bird", true, 0x800u}, {"no window shown", false, 0u}};
  for (const Case& k : cases) {
    BirdCycle bird;
    ProjectorCycle& c = bird.c;
    bird.games.start = 0;
    c.projector.visible = k.visible;
    ASSERT_TRUE(c.core.SelectTarget(1, 0));
    c.j.calls.clear();
    c.core.TargetCyclePart().ContinueTarget();
    EXPECT_EQ(LastPlayFlags(c.j) & 0x800u, k.flag) << k.name << " continued";
    c.j.calls.clear();
    ASSERT_EQ(c.core.TargetCyclePart().RunTrialTarget(-1), 0);
    EXPECT_EQ(LastPlayFlags(c.j) & 0x800u, k.flag) << k.name << " trial";
    // The trial target is sampled at its own speed after the unit took it; no status box.
    EXPECT_EQ(c.Projector({"play", "launch ", "overlay"}), (std::vector<std::string>{"play", "launch 1 0 speed 1.00"}))
        << k.name;
  }
}

// The release: the views take the traps' pictures, and only a launch by the unit (result 0) begins
// the projector window's flight; a session that launched its clays itself (-2, the rifle's) or a
// refused launch does not. The pane's view of a practical layout is reset and marks trap A's clay.
TEST(ProjectorCycle, OnlyTheUnitsLaunchBeginsTheWindowsFlight) {
  struct Case {
    const char* name;
    int sessionRelease;
    int unitLaunch;
    bool begun;
  } cases[] = {
      {"the unit launched", -1, 0, true},
      {"the session launched itself", -2, 0, false},
      {"the unit refused", -1, 7, false},
  };
  for (const Case& k : cases) {
    ProjectorCycle c;
    ASSERT_TRUE(c.core.SelectTarget(1, 0));
    cycle_test::ScriptedSession& session = c.StartScripted();
    session.releaseResult = k.sessionRelease;
    c.engine.launchResults = {k.unitLaunch};
    c.core.RunTarget(0);  // the session's countdown waits: its target is run here
    ASSERT_TRUE(c.core.TargetRun().ReleasePending());
    c.j.calls.clear();
    c.core.ReleaseTarget(true);
    EXPECT_EQ(c.j.Has("begin"), k.begun) << k.name;
  }
  struct PaneView : QuietTargetPanes {
    bool HasProjectorView() override { return true; }
  };
  PaneView paneView;
  WindowlessPorts given;
  given.targetPanes = &paneView;
  ProjectorCycle c(given);
  c.views.flight = 2.0f;  // the engine answers the clay's positions
  c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Options practical\r\n");
  ASSERT_TRUE(c.core.PanesPart().UpdateProjectorPane(true));
  ASSERT_TRUE(c.core.SelectTarget(1, 0));
  c.StartSession();
  c.j.calls.clear();
  c.core.ReleaseTarget(true);
  EXPECT_EQ(c.Projector({"reset views", "pane mark", "begin"}),
            (std::vector<std::string>{"reset views", "pane mark trap 1", "begin"}));
}

// With the rifle plate in the view's place the plate starts its own target: the start text (the
// end texts' first, 682, and the trigger mode) on the plate and on the wall, and in trigger mode 1
// both heads' shot detection armed so that the first shot starts it; no countdown starts, the
// room plan keeps its stand, and a countdown already running releases at once.
TEST(ProjectorCycle, TheRiflePlateStartsItsTargetByTheTriggerMode) {
  struct PlateWindow : SimulationRifleWindow {
    std::vector<std::string> shown;
    bool PlateShown() override { return true; }
    void PlateText(const CString& text, bool) override { shown.push_back("plate " + cycle_test::Narrow(text)); }
    void ProjectorMessage(const CString& text, int seconds, int style) override {
      shown.push_back("wall " + cycle_test::Narrow(text) + " " + std::to_string(seconds) + " " + std::to_string(style));
    }
  };
  struct Case {
    int mode;
    const char* text;
    std::vector<std::pair<int, int>> detections;
  } cases[] = {{1, "m683", {{1, 1}, {2, 1}}}, {3, "m685", {}}};
  for (const Case& k : cases) {
    PlateWindow plate;
    WindowlessPorts given;
    given.rifleWindow = &plate;
    ProjectorCycle c(given);
    HandClock clock;
    FakeTrajexLoader loader;
    RecordingTrajexReporter reporter;
    CRifleSimulation simulation(loader, reporter, c.app, clock);
    simulation.triggerMode = k.mode;
    plate.simulation = &simulation;
    c.app.AutoReleaseInterval = 3;
    ASSERT_TRUE(c.core.SelectTarget(1, 0));
    c.j.calls.clear();
    c.StartSession();  // its target runs
    ASSERT_TRUE(c.core.TargetRun().ReleasePending());
    const std::string text = k.text;
    EXPECT_EQ(plate.shown, (std::vector<std::string>{"plate " + text, "wall " + text + " 5 512"})) << k.mode;
    EXPECT_EQ(c.sessionWindow.detections, k.detections) << k.mode;
    EXPECT_EQ(c.clock.timers.count(kCountdownTimer), 0u) << k.mode;
    EXPECT_EQ(c.j.Count("room "), 0) << k.mode;
    // A countdown left running (a session's restart of it) does not wait out its interval.
    c.clock.timers[kCountdownTimer] = 100;
    c.j.calls.clear();
    c.clock.Fire(c.core, kCountdownTimer);
    EXPECT_TRUE(c.j.Has("launch")) << k.mode;
  }
}

// Timer 48 after a display change: the window placed again, the frame laid out again and the
// current targets shown.
TEST(ProjectorCycle, Timer48LaysTheFrameOutAgain) {
  ProjectorCycle c;
  c.clock.timers[kDisplayChangeTimer] = 4000;
  ASSERT_TRUE(c.clock.Fire(c.core, kDisplayChangeTimer));
  EXPECT_EQ(c.sessionWindow.layouts, 1);
  EXPECT_TRUE(c.j.Has("current targets"));
}

TEST(ProjectorCycle, AGameTargetThatStartsWithoutTextsSilencesTheViews) {
  BirdCycle bird;
  ProjectorCycle& c = bird.c;
  ASSERT_TRUE(c.core.SelectTarget(1, 0));
  ASSERT_NE(c.core.CycleState().gameTargetA, nullptr);
  c.StartSession();  // its target runs
  EXPECT_TRUE(c.j.Has("text flags none"));
  c.j.calls.clear();
  bird.games.start = 0;
  c.core.RunTarget(0);
  EXPECT_TRUE(c.j.Has("text flags own"));
  // The unit is told that the projector window shows the game target itself.
  EXPECT_NE(LastPlayFlags(c.j) & 0x800u, 0u);
}

TEST(ProjectorCycle, WithoutAWindowOrPaneViewNothingIsPresented) {
  ProjectorCycle c;
  c.projector.exists = false;
  c.port.window = false;
  ASSERT_TRUE(c.core.SelectTarget(1, 0));
  c.StartSession();  // its target runs
  EXPECT_TRUE(c.Projector({"present", "text flags", "kill 47"}).empty());
  // The start marks go to whichever views there are (none here: the port's views do nothing).
  EXPECT_TRUE(c.j.Has("start marks A"));
}

// The countdown's pie follows timer 32 on the projector window's view (the pane's view when there
// is no separate window); the release clears it and timer 33 clears it again a moment later.
TEST(ProjectorCycle, TheCountdownsPieAndTimer33) {
  struct Case {
    const char* name;
    unsigned options;
    bool window;
    const char* pie;
    const char* cleared;
  } cases[] = {
      {"the window's view", 0x00, true, "pie window 2000 3000", "pie window -1 0"},
      {"no separate window: the pane's", 0x40, false, "pie pane 2000 3000", "pie pane -1 0"},
      {"no view", 0x00, false, nullptr, nullptr},
  };
  for (const Case& k : cases) {
    ProjectorCycle c;
    c.app.ProjDisplayOptions = k.options;
    c.projector.exists = k.window;
    c.port.window = k.window;
    c.port.pane = (k.options & 0x40) != 0;
    c.app.AutoReleaseInterval = 3;
    ASSERT_TRUE(c.core.SelectTarget(1, 0));
    c.StartSession();  // its target runs
    ASSERT_TRUE(c.clock.timers.count(kCountdownTimer)) << k.name;
    c.j.calls.clear();
    c.clock.now += 1000;
    c.core.TargetCyclePart().OnTimer(kCountdownTimer);
    if (k.pie != nullptr)
      EXPECT_TRUE(c.j.Has(k.pie)) << k.name;
    else
      EXPECT_EQ(c.j.Count("pie"), 0) << k.name;
    c.j.calls.clear();
    c.clock.now += 2000;
    c.core.TargetCyclePart().OnTimer(kCountdownTimer);  // released
    EXPECT_FALSE(c.core.TargetRun().ReleasePending()) << k.name;
    // Timer 33 only with the projector window.
    EXPECT_EQ(c.clock.timers.count(kIndicatorTimer), k.window ? 1u : 0u) << k.name;
    if (k.window) {
      EXPECT_EQ(c.clock.timers[kIndicatorTimer], 100u) << k.name;
      EXPECT_TRUE(c.j.Has(k.cleared)) << k.name;
      c.j.calls.clear();
      c.core.TargetCyclePart().OnTimer(kIndicatorTimer);
      EXPECT_TRUE(c.j.Has("kill 33")) << k.name;
      EXPECT_TRUE(c.j.Has(k.cleared)) << k.name;
    }
  }
  // Without the countdown the release starts no timer 33.
  ProjectorCycle c;
  c.Armed(1);
  c.core.ReleaseTarget(true);
  EXPECT_EQ(c.clock.timers.count(kIndicatorTimer), 0u);
}

TEST(ProjectorCycle, StoppingATargetStartsTheWindowsNextTargetWithoutTheOverlay) {
  ProjectorCycle c;
  c.Armed(1);
  c.core.StopTarget();
  EXPECT_EQ(c.Projector({"pie", "start target", "overlay"}),
            (std::vector<std::string>{"pie window -1 0", "start target", "overlay off"}));
  c.j.calls.clear();
  c.projector.exists = false;
  c.core.StopTarget();
  EXPECT_TRUE(c.Projector({"pie", "start target", "overlay"}).empty());
}

TEST(ProjectorCycle, TheSessionsStartAndEndOnTheViews) {
  struct Case {
    const char* name;
    bool practical;
    const char* detach;
  } cases[] = {{"results dropped", false, "detach reset"}, {"a practical layout keeps them", true, "detach kept"}};
  for (const Case& k : cases) {
    ProjectorCycle c;
    if (k.practical) c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Options practical\r\n");
    c.StartSession();
    c.j.calls.clear();
    c.core.ResetAfterSession();
    EXPECT_EQ(c.Projector({"start target", "detach"}), (std::vector<std::string>{"start target", k.detach})) << k.name;
  }
  ProjectorCycle c;
  c.core.ProjectorSteps().OnSessionStarting();
  c.core.ProjectorSteps().OnSessionStopped();
  EXPECT_EQ(c.Projector({"reset for session", "no message"}),
            (std::vector<std::string>{"reset for session", "no message"}));
  // No window: the pane's view is still reset, and no message to clear.
  c.j.calls.clear();
  c.projector.exists = false;
  c.port.window = false;
  c.port.pane = true;
  c.core.ProjectorSteps().OnSessionStarting();
  c.core.ProjectorSteps().OnSessionStopped();
  EXPECT_EQ(c.Projector({"reset for session", "no message"}), (std::vector<std::string>{"reset for session"}));
}

// A target chosen sets the wall's picture for it (the projector's window or the pane's view takes
// it, whichever is made); the projected targets refreshed with the window made arm the wall's
// arcade game between targets (none while a session runs) and anchor the target's traps again.
TEST(ProjectorCycle, ATargetSetsTheWallPictureAndItsRefreshArmsTheArcadeAndAnchors) {
  const std::wstring anchored =
      L"#Version 4\r\n#Stand \"Peg\", 0, 0, 0, 0\r\n"
      L"#Anchor \"Left\", L, -2.5, 4, -0.8, 1.6, 2.2, 1\r\n"
      L"TRAP 1, \"One\", 0, 20, 1, 0, 60, 0, 25, 3, 3, 3, 0\r\n"
      L"TRAP 2, \"Two\", 5, 20, 1, -5, 60, 0, 25, 3, 3, 3, 0\r\n"
      L"#Target \"Pair\", 1, 1, 2, 0, S, 0, L\r\n";
  struct Case {
    const char* name;
    bool window, session;
    bool armed, anchored;
  } cases[] = {
      {"the window made, idle", true, false, true, true},
      {"the window made, a session running", true, true, false, true},
      {"no window", false, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ProjectorCycle c;
    c.app.ArcadeOptions = 1;
    c.core.RunTableCommand(32797);  // the unit connected
    c.projector.exists = k.window;
    c.LoadLayout(anchored);
    ASSERT_TRUE(c.core.SelectTarget(1, 0));
    EXPECT_EQ(c.j.Count("background"), 1);
    if (k.session) c.StartSession();
    c.j.calls.clear();
    c.sessionWindow.detections.clear();
    c.core.TargetCyclePart().RefreshProjectorTargets();
    EXPECT_EQ(!c.sessionWindow.detections.empty(), k.armed);
    EXPECT_EQ(c.j.Has("anchor 1 2 target 1"), k.anchored);
    EXPECT_EQ(c.j.Has("current targets"), k.window);
  }
}

TEST(ProjectorCycle, TheLayoutsCaptionGoesToTheViews) {
  ProjectorCycle c;
  c.LoadLayout(L"#VERSION 3\r\n#CAPTION \"Sporting, stand 3\"\r\n");
  c.core.ProjectorSteps().ShowLayoutCaption();
  EXPECT_TRUE(c.j.Has("caption Sporting, stand 3"));
}

TEST(ProjectorCycle, StopMotionOnTheProjector) {
  ProjectorCycle c;
  c.app.ProjDisplayOptions = 0;
  ASSERT_TRUE(c.core.SelectTarget(3, 0));
  c.StartSession();
  c.j.calls.clear();
  c.core.TargetCyclePart().EnterStopMotion();
  // The window's target again at speed 1.0 on a clean view, before the clays freeze.
  EXPECT_EQ(c.Projector({"start target", "clear for stop motion", "launch"}),
            (std::vector<std::string>{"start target", "clear for stop motion", "launch 4 5 speed 1.00"}));
  EXPECT_TRUE(c.j.Has("clear clay marks"));  // position 0: no marks
  // The laser mode (the tools panel's box) turns the aim marks on the window's and pane's views;
  // the frozen clays are marked on the views.
  c.j.calls.clear();
  c.core.StopMotionPart().ShowStopMotion(512, nullptr, 2);
  EXPECT_EQ(c.j.Count("mark 1 trap 4"), 1);
  EXPECT_EQ(c.j.Count("mark 2 trap 5"), 1);
  // Bit 5 of the settings fixes the aim marks: only the laser mode changes them.
  c.app.ProjDisplayOptions = 0x20;
  c.j.calls.clear();
  c.core.StopMotionPart().ShowStopMotion(512, nullptr, 1);
  EXPECT_EQ(c.j.Count("stop motion aim"), 0);
  // Leaving it: the window unblanked, texts cleared and, not resumed, its idle timer again.
  c.app.ProjectionRestartInterval = 20;
  c.j.calls.clear();
  c.core.LeaveStopMotion(0);
  EXPECT_EQ(c.Projector({"unblank", "clear text", "timer 47"}),
            (std::vector<std::string>{"unblank", "clear text 3", "timer 47 20000"}));
}

// The projector shows its own targets only in the cases the unit is told of: then stop motion
// sets the aim marks of its group, the window's view with the pane's.
TEST(ProjectorCycle, TheStopMotionGroupFollowsTheLaserModeWhenTheProjectorShowsTheTargets) {
  struct Case {
    const char* name;
    bool simulatorOpen;
    bool inPane;
    int mode;
    const char* call;
  } cases[] = {
      {"no unit: the window shows them", false, false, 2, "stop motion aim with window on"},
      {"normal mode turns them off", false, false, 1, "stop motion aim with window off"},
      {"the unit shows them, the pane too", true, true, 2, "stop motion aim on"},
      {"the unit shows them, no pane", true, false, 2, nullptr},
  };
  // The frame's second projector view, which takes the main view's pane with "UnifiedView".
  struct PaneView : QuietTargetPanes {
    bool HasProjectorView() override { return true; }
  };
  for (const Case& k : cases) {
    PaneView paneView;
    WindowlessPorts given;
    given.targetPanes = &paneView;
    ProjectorCycle c(given);
    c.views.open = k.simulatorOpen;
    c.app.UnifiedView = k.inPane ? 1 : 0;
    ASSERT_EQ(c.core.PanesPart().UpdateProjectorPane(true), k.inPane);
    ASSERT_TRUE(c.core.SelectTarget(1, 0));
    c.core.ProjectorSteps().SetStopMotionShotAim(k.mode == 2);
    if (k.call != nullptr)
      EXPECT_TRUE(c.j.Has(k.call)) << k.name;
    else
      EXPECT_EQ(c.j.Count("stop motion aim"), 0) << k.name;
  }
}

// A target's charge refused in a warning box: in arcade mode, with a projector window, the group
// shows the same text as its banner while the box is up, and takes it off after.
TEST(ProjectorCycle, ACreditWarningShowsOnTheWallWhileItsBoxIsUp) {
  struct Case {
    const char* name;
    unsigned arcade;
    bool window;
    bool shown;
  } cases[] = {
      {"arcade mode with the window", 1, true, true},
      {"not arcade mode", 0, true, false},
      {"no window", 1, false, false},
  };
  for (const Case& k : cases) {
    UserAccessFile::ResetCache();
    ProjectorCycle c;
    c.app.ArcadeOptions = k.arcade;
    c.projector.exists = k.window;
    // Ann pays per clay, one credit left: the pair costs two.
    const AccessShooter account = cycle_test::AnnsAccount(c, kPayRefuseUncovered | kPayPerClay, -1);
    CUserDetails* ann = AddShooter(c.app, L"Ann");
    ann->UserID = account.userId;
    c.core.SetShooter(ann, nullptr, 2);  // the access file's current user too
    ASSERT_TRUE(c.core.SelectTarget(3, 0));
    c.j.calls.clear();
    c.core.RunTarget(0);
    const int box = c.j.Index("box m554|2|1|Ann");
    ASSERT_GE(box, 0) << k.name;
    if (k.shown) {
      EXPECT_EQ(c.j.Index("group message m554|2|1|Ann 5"), box - 1) << k.name;
      EXPECT_EQ(c.j.Index("group message  0"), box + 1) << k.name;
    } else {
      EXPECT_EQ(c.j.Count("group message"), 0) << k.name;
    }
    c.core.SetShooter(nullptr, nullptr, 0);
  }
  UserAccessFile::ResetCache();
}

// The after-shot display on the projector follows the first shot's display and the target's end;
// the views are redrawn for more than one shot or at the end.
TEST(ProjectorCycle, TheShotDisplayRedrawsTheViewsForPairsAndAtTheEnd) {
  struct Case {
    const char* name;
    int shotsBefore;  // shots at the released target, each shown after it
    int mode;         // -1: the display after one more shot, else asked with this mode
    bool window;
    int redraws;
  } cases[] = {
      {"the first shot", 0, -1, true, 0},
      {"the second shot", 1, -1, true, 1},
      {"asked again after both are shown", 2, 1, true, 0},
      {"the target's end", 1, 0, true, 1},
      {"no window nor pane", 2, 0, false, 0},
  };
  for (const Case& k : cases) {
    ProjectorCycle c;
    c.projector.exists = k.window;
    c.port.window = k.window;
    c.Armed(1);
    c.core.ReleaseTarget(true);
    for (int shot = 0; shot < k.shotsBefore; ++shot) ASSERT_TRUE(c.ShotAt(1)) << k.name;
    c.j.calls.clear();
    if (k.mode < 0)
      ASSERT_TRUE(c.ShotAt(1)) << k.name;
    else
      c.core.ShowShotDisplay(k.mode, nullptr);
    EXPECT_EQ(c.j.Count("redraw views"), k.redraws) << k.name;
  }
}

// The projector window just made: the after-shot display again, then, with no session (nor a
// squad's), the arcade game made on its view and, asked for, the idle screen.
TEST(ProjectorCycle, TheWindowMadeShowsTheShotDisplayAndMakesTheArcadeGameWhenIdle) {
  struct Arcade : FrameArcadePort {
    Journal& j;
    explicit Arcade(Journal& journal) : j(journal) {}
    CArcadeGame* MakeArcadeGame(bool secondView) override {
      j.Add(secondView ? "make arcade second" : "make arcade window");
      return nullptr;  // no view for it in these cases
    }
    CArcadeGame* ArcadeGameMade() override { return nullptr; }  // none made yet
    ArcadeTimerHook* GameTimers() override { return nullptr; }  // none made yet
    void UnblankArcadeView() override { j.Add("unblank arcade"); }
    void StopUnitQuietly(int) override {}  // the arcade game: no unit in these cases
  };
  struct Case {
    const char* name;
    bool running;
    int sessionMode;
    bool blank;
    std::vector<std::string> calls;
  } cases[] = {
      {"idle, blank", false, 1, true, {"redraw views", "make arcade window", "idle screen"}},
      {"idle", false, 1, false, {"redraw views", "make arcade window"}},
      {"a session runs", true, 1, true, {"redraw views"}},
      {"a squad's", false, 5, true, {"redraw views"}},
  };
  for (const Case& k : cases) {
    Journal j;
    Arcade arcade(j);
    WindowlessPorts given;
    given.arcade = &arcade;
    ProjectorCycle c(given, &j);
    ASSERT_TRUE(c.core.SelectTarget(1, 0));
    // The last target's two shots (shown again), in a session of the mode that runs on or not.
    c.SessionMode(k.sessionMode, true);
    c.core.ReleaseTarget(true);
    ASSERT_TRUE(c.ShotAt(1));
    ASSERT_TRUE(c.ShotAt(1));
    ASSERT_EQ(c.core.CycleState().shotsFired, 2);
    if (!k.running) c.core.SessionControl().StartSession(k.sessionMode, 0);  // stopped
    ASSERT_EQ(c.core.TargetRun().SessionRunning(), k.running);
    c.j.calls.clear();
    c.core.ProjectorSteps().OnWindowCreated(k.blank);
    EXPECT_EQ(c.Projector({"redraw views", "make arcade", "idle screen"}), k.calls) << k.name;
  }
}

// A rifle's aim point: the clay's sample projected onto the wall; with the rifle simulation the
// sample moved by its miss first. No sample, no aim; a point the engine cannot place, none.
TEST(ProjectorCycle, ARiflesAimPointIsTheSampleOnTheWall) {
  struct Port : ProjectorLaunchPort {
    void PrepareGameTargets(bool) override {}                                  // the projector: no game targets here
    void ClearGameTargets() override {}                                        // the projector: no game targets here
    void ComputeShotSpread() override {}                                       // the projector: no traps here
    void ResetForLayout() override {}                                          // the projector: no layout here
    void ResetForLaunch(bool) override {}                                      // the projector: no launch here
    void PrepareFlight(int, const ProjectorLaunch&, CGameTarget*) override {}  // the projector: no launch here
    void SetScoreCounts(int, bool) override {}                                 // the projector: no scores here
    void LoadTrapImages() override {}                                          // no trap pictures drawn here
    void SetDisplayModes(unsigned, unsigned) override {}                       // the projector: no modes here
    void SetScoreSource(ProjectorScoreSource*, const wchar_t*) override {}     // the projector: no scores here
    void SetPracticeTarget(CGameTarget*) override {}                           // the projector: no practice here
    void MarkTargetHit(int, CGameTarget*) override {}                          // the projector: no hits here
    void RedrawUnblanked() override {}                                         // the projector: nothing shown
    void SetWind(bool, double, int) override {}                                // the projector: no wind here
    void CurrentWind(double& speed, double& direction) override { speed = direction = 0; }
    std::uint16_t FallingBird(int, const ShotRecord&, FallingBirdRecord&) override { return 0; }  // no bird falls here
    std::uint16_t SimHitTarget(int) override { return 0; }  // no simulated hit here
    int perfect = 0;
    std::uint16_t PerfectShot(int, ShotRecord&, PerfectShotPoint&) override {
      ++perfect;
      return 0;
    }
  } launch;
  struct Shots : RifleShotSource {
    const CGunDetails* gun = nullptr;
    RifleTargetTracker* EngineView() override { return nullptr; }      // no engine view in these cases
    const LaunchRecord* WindSource() override { return nullptr; }      // no wind in these cases
    const CUserDetails* CurrentShooter() override { return nullptr; }  // no shooter needed here
    const CGunDetails* CurrentGun() override { return gun; }           // the case's gun, if any
  } shots;
  SimulationRifleWindow rifleWindow;
  WindowlessPorts given;
  given.projectorLaunch = &launch;
  given.rifleShots = &shots;
  given.rifleWindow = &rifleWindow;
  Cycle c(given);
  ASSERT_TRUE(c.core.SelectTarget(3, 0));
  CUserDetails* shooter = AddShooter(c.app, L"Ann", gun::kRifle);
  CGunDetails& rifle = *shooter->guns.Get(0);
  c.core.SetShooter(shooter, &rifle, 0);
  ProjectorAimRecord aim;
  const float at[3] = {2, 30, 1.5f};
  EXPECT_FALSE(
      c.core.ProjectorViewsFrame().BeginFlight()->AimPoint(4, 1, 0.5, at,
                                                           aim));  // trap 4 not launched yet: no place on the wall
  c.views.launched = {4};
  ASSERT_TRUE(c.core.ProjectorViewsFrame().BeginFlight()->AimPoint(4, 1, 0.5, at, aim));
  EXPECT_EQ(launch.perfect, 0);  // a rifle has no perfect shot of a shotgun
  EXPECT_FLOAT_EQ(aim.u, 402.0f);
  EXPECT_FLOAT_EQ(aim.v, 1.5f);
  EXPECT_EQ(aim.flag, 0);
  EXPECT_FALSE(c.core.ProjectorViewsFrame().BeginFlight()->AimPoint(4, 1, 0.5, nullptr, aim));  // no sample
  EXPECT_FALSE(c.core.ProjectorViewsFrame().BeginFlight()->AimPoint(5, 2, 0.5, at, aim));       // trap 5 not launched
  EXPECT_EQ(aim.flag, 0);

  // With the rifle simulation the point is where its bullet meets the clay.
  HandClock clock;
  FakeTrajexLoader loader;
  RecordingTrajexReporter reporter;
  CRifleSimulation simulation(loader, reporter, c.app, clock);
  ASSERT_TRUE(simulation.Bind());
  simulation.SetTarget(100.0, 0.2, 1.5);
  shots.gun = &rifle;
  rifleWindow.simulation = &simulation;  // the window made it
  ASSERT_TRUE(c.core.ProjectorViewsFrame().BeginFlight()->AimPoint(4, 1, 0.5, at, aim));
  // The same computation asked alone hands its shot over; the window's last shot is left alone.
  RifleShotGroup shot;
  float impact[3];
  const float sample[4] = {at[0], at[1], at[2], 0.5f};
  ASSERT_EQ(simulation.ComputeImpactPoint(shots, 4, sample, impact, &shot), 0);
  EXPECT_GT(shot.missDistance, 0.0);
  EXPECT_EQ(simulation.lastShot.missDistance, 0.0);
  EXPECT_FLOAT_EQ(aim.u, at[0] + shot.miss[0] + 400.0f);
  EXPECT_FLOAT_EQ(aim.v, at[2] + shot.miss[2]);
  rifleWindow.simulation = nullptr;
}

}  // namespace
}  // namespace vk::testing
