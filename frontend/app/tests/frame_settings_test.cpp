// The main frame's settings, view and tool commands on the frame's fakes: what each decides and
// which window effects it asks for.
#include "app/frame_settings.h"

#include "app/course_walk_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/frame_session_squad.h"
#include "app/gun_motion_link.h"
#include "cycle_fakes.h"
#include "data/user_details.h"
#include "sessions/active_squad.h"

namespace {

using cycle_test::Journal;

// The window side: every effect recorded in the journal, dialogs answering as told.
struct FakeSettings : FrameSettingsPort {
  Journal& j;
  explicit FakeSettings(Journal& journal) : j(journal) {}
  bool standVisible = false;
  bool statusVisible = true;
  bool targetView = false;
  bool editFocus = false;
  int captionPosition = 0;
  bool message = false;
  RemoteDisplayAnswer remote;
  SkeetOptionsAnswer skeet;
  std::string N(int v) { return std::to_string(v); }
  void SetViewsCamera(Camera camera) override { j.Add("camera " + N(static_cast<int>(camera))); }
  void ShowMainViewAlone() override { j.Add("mainAlone"); }
  void ShowMainViewFlightPath(int mode) override { j.Add("flightPath " + N(mode)); }
  void SetMainViewStatusMessage(int m) override { j.Add("viewStatus " + N(m)); }
  void FlyAlongTrap(int trap, int station, double speed) override {
    j.Add("fly " + N(trap) + " " + N(station) + " " + N(static_cast<int>(speed * 100 + 0.5)));
  }
  void ShowClayPositions(int a, int b, int station) override {
    j.Add("clayPositions " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(station));
  }
  int CaptionPosition() override { return captionPosition; }
  bool MainViewHasMessage() override { return message; }
  void ClearMainViewMessage() override { j.Add("clearMessage"); }
  void SetCaption(bool shown) override { j.Add(shown ? "caption on" : "caption off"); }
  bool IsStandWindowVisible() override { return standVisible; }
  void ShowStandWindow(bool show) override {
    standVisible = show;
    j.Add(show ? "stand on" : "stand off");
  }
  bool IsStatusBarVisible() override { return statusVisible; }
  void ShowStatusBar(bool show) override {
    statusVisible = show;
    j.Add(show ? "status on" : "status off");
  }
  void ShowFormPane(FormPaneContent content, int height) override {
    j.Add("form " + N(static_cast<int>(content)) + " " + N(height));
  }
  void HideFormPane() override { j.Add("form off"); }
  void LayoutFrame() override { j.Add("layout"); }
  void ToggleViewMessageTexts() override { j.Add("messages"); }
  bool SwapDesignerPanes(bool second) override {
    j.Add(second ? "designer second" : "designer first");
    return true;
  }
  void ShowNoSimulatorIcon(bool show) override { j.Add(show ? "icon 298" : "icon none"); }
  void EnableCommand(unsigned id, bool enable) override { j.Add("enable " + N(id) + (enable ? " on" : " off")); }
  bool IsTargetViewVisible() override { return targetView; }
  bool BackspaceInFocusedEdit() override {
    if (editFocus) j.Add("backspace");
    return editFocus;
  }
  void ToggleProjectorViewOption() override { j.Add("viewOption"); }
  void SetProjectorTargetsBox(bool checked) override { j.Add(checked ? "box 1208 on" : "box 1208 off"); }
  RemoteDisplayAnswer RunRemoteDisplay(int mode, unsigned channel) override {
    j.Add("remote " + N(mode) + " " + N(static_cast<int>(channel)));
    return remote;
  }
  SkeetOptionsAnswer RunSkeetOptions(double) override {
    j.Add("skeet");
    return skeet;
  }
  void WriteSettings() override { j.Add("write"); }
  void ProjectorOptionsClosed() override { j.Add("optionsClosed"); }
  void SetMenuItemText(unsigned id, int message) override { j.Add("menu " + N(id) + " " + N(message)); }
  int pairResult = 0;
  int LaunchTrapPair(const TrapDefinition*, const LaunchRecord*, const TrapDefinition*, const LaunchRecord*) override {
    j.Add("pair");
    return pairResult;
  }
  ProjectorOptionsAnswer RunProjectorOptions(int, unsigned) override { return ProjectorOptionsAnswer{}; }  // Cancel
  int RunProjectionProperties() override { return 2; }                                                     // Cancel
  void ResetProjectorForOptions() override { j.Add("projectorReset"); }
  void PrepareProjectorLaunch(int trapA, int trapB, int kind, bool projector) override {
    j.Add("projector prepare " + N(trapA) + " " + N(trapB) + " kind " + N(kind) + (projector ? " on it" : ""));
  }
  void LaunchOnProjector(int trapA, int trapB, int kind) override {
    j.Add("projector launch " + N(trapA) + " " + N(trapB) + " kind " + N(kind));
  }
  // What the tests below record where they need it: here no walk, no arcade game, no panel.
  void RunLaserAnchor() override {}
  void MakeArcadeGame() override {}
  void RestartArcadeGame() override {}
  bool IsWalking() override { return false; }
  void EndWalk() override {}
  int StartWalk(int) override { return -1; }
  void RefreshTargetTools() override {}
  void RefreshCoaching() override {}
};

// A dialog port that also answers the projector dialogs and the arcade game.
struct ProjectorSettings : FakeSettings {
  using FakeSettings::FakeSettings;
  int optionsResult = 2;
  unsigned arcadeAfterOk = 0;
  unsigned displayAfterOk = 0;
  CAppData* app = nullptr;
  int propertiesResult = 2;
  std::function<void()> whileOpen;  // what the user does from the dialog
  ProjectorOptionsAnswer RunProjectorOptions(int page, unsigned arcadeShown) override {
    j.Add("options " + N(page) + " arcade " + N(static_cast<int>(app->ArcadeOptions)) + " shows " +
          N(static_cast<int>(arcadeShown)));
    if (whileOpen) std::exchange(whileOpen, nullptr)();
    if (optionsResult == 1) app->ProjDisplayOptions = displayAfterOk;
    return ProjectorOptionsAnswer{optionsResult, optionsResult == 1 ? arcadeAfterOk : 0u};
  }
  int RunProjectionProperties() override {
    j.Add("properties");
    return propertiesResult;
  }
  void MakeArcadeGame() override { j.Add("arcadeGame"); }
};

struct FakeProjector : QuietProjectorWindow {
  bool exists = true;
  bool visible = true;
  bool Exists() override { return exists; }
  bool IsVisible() override { return visible; }
  void Show(bool show, bool) override {
    exists = true;
    visible = show;
  }
  int FramesPerSecond() override { return 60; }
};

// The frame's operations these commands call, recorded instead of run.
struct RecordingCore : WindowlessFrame {
  Journal& j;
  int deviceUsable = 1;
  std::vector<std::string> checks;
  RecordingCore(Journal& journal, CAppData& app, FrameWindowPort& window, FrameViewsPort& views,
                LayoutChooserPort& chooser, SleepPort& sleep, SessionWindowPort& sessionPort, ShootAccessPort& access,
                const WindowlessPorts& given = {})
      : WindowlessFrame(app, window, views, chooser, sleep, sessionPort, access, given), j(journal) {}
  void ArmArcadeShooting(int flags) override { j.Add("arm " + std::to_string(flags)); }
  void RelaunchCurrentTarget() override { j.Add("relaunch"); }
  int CheckDevice(int flags) override {
    j.Add("check " + std::to_string(flags));
    return deviceUsable;
  }
  int ApplyCommandLine(const wchar_t* text, int mode) override {
    j.Add("commandLine '" + cycle_test::Narrow(text) + "' " + std::to_string(mode));
    return 1;
  }
  void StopTarget() override { j.Add("stop"); }
  void RunTarget(int speed) override { j.Add("run " + std::to_string(speed)); }
  void FinishSession(bool byUser) override { j.Add(byUser ? "finish 1" : "finish 0"); }
  void SetShooter(CUserDetails*, CGunDetails*, int flags) override { j.Add("shooter " + std::to_string(flags)); }
  GunMotionSettingsAnswer RunGunMotionSettings(int current) override {
    j.Add("gunMotion " + std::to_string(current));
    return gunMotionAnswer;
  }
  GunMotionSettingsAnswer gunMotionAnswer;
  int anchorAnswer = 2;
  int RunAnchorPointsDialog() override {
    j.Add("anchor dialog");
    return anchorAnswer == 1 ? 1 : 0;
  }
  void ApplyGunParameters(CUserDetails*, CGunDetails*, void*) override { j.Add("gun"); }
  bool recordSelect = false;
  bool SelectTarget(int target, int refresh) override {
    if (!recordSelect) return FrameCore::SelectTarget(target, refresh);
    j.Add("select " + std::to_string(target) + " " + std::to_string(refresh));
    return true;
  }
};

// The window's checks, kept so that the tests read them back.
struct CheckingWindow : cycle_test::NoWindow {
  std::map<unsigned, bool> checks;
  std::vector<std::wstring> help;
  bool visible = true;
  bool IsFrameVisible() override { return visible; }
  void CheckCommand(unsigned id, bool check) override { checks[id] = check; }
  bool IsCommandChecked(unsigned id) override { return checks[id]; }
  void ShowHelpPage(const wchar_t* page) override { help.emplace_back(page); }
};

struct OpenViews : QuietViews {
  Journal& j;
  explicit OpenViews(Journal& journal) : j(journal) {}
  bool open = true;
  bool openAfterConnect = true;
  bool IsSimulatorOpen() override { return open; }
  bool recordEnvironment = false;
  int SetEnvironment(View view, CGunDetails*, double) override {
    if (recordEnvironment) j.Add("environment " + std::to_string(static_cast<int>(view)));
    return 0;
  }
  int OpenSimulator(int flags) override {
    j.Add("open " + std::to_string(flags));
    open = openAfterConnect;
    return 0;
  }
};

// A session that declines its start (the frame stays in its mode, not running).
struct DecliningSession : CShootingSession {
  int Start(SessionFrame*) override { return -1; }
};
// The plate of the test plate's shot test: one stand, one trap, one target.
const char kPlateLayout[] =
    "#Version 4\r\n#Stand \"One\", 0, 0, 0, 0\r\nTRAP 1, \"Plate\", 0, 15, 0.8, 0, 75, 1, 30, 2, 2, 3, 20\r\n"
    "#Target \"A\", 1, 1, 0, 0, S, 10\r\n";

// The frame with the settings port of the test (the projector dialogs' one unless it names another).
template <class Settings>
struct FrameWith {
  vk::testing::StartedApp started;
  CAppData& app = *started.app;
  Journal ownJournal;  // the journal when the test names none
  Journal& j;
  cycle_test::FakeEngine engine{j};
  cycle_test::FakePanels panels{j};
  cycle_test::FakeClock clock{j};
  CheckingWindow window;
  OpenViews views{j};
  cycle_test::NoChooser chooser;
  cycle_test::NoSleep sleep;
  QuietSessionWindow sessionWindow;
  UserAccessGate access{app};
  Settings settings{j};
  FakePanes panes;
  RecordingCore core;
  ~FrameWith() { SetSessionActive(false); }
  // A session of the type started as the start command starts one, the unit ready (the squad's
  // a plain session, as the squad side hands its own over); declined, it leaves the frame in its
  // mode with nothing running.
  void StartSession(int type, bool declined = false) {
    sessionWindow.simulatorReady = true;
    FrameSessionControl& control = core.SessionControl();
    control.SetSessionMaker(SessionKind::kSquad, [declined]() -> std::unique_ptr<CShootingSession> {
      if (declined) return std::make_unique<DecliningSession>();
      return std::make_unique<CShootingSession>();
    });
    EXPECT_EQ(control.StartSession(type, 0), !declined);
    EXPECT_EQ(core.CycleState().sessionMode, type);
  }
  // The test plate's shot test on (its plate layout in the install folder).
  void TestPlateOn() {
    started.platform.files.AddFile(app.testPlateLayoutFile, kPlateLayout);
    core.OnTestPlate();
    ASSERT_TRUE(core.TestPlateOn());
  }
  // The ports a test drives given here, with the journal they write into (made before the frame).
  explicit FrameWith(GunMotionClient* gunMotion = nullptr, WindowlessPorts given = {}, Journal* shared = nullptr)
      : j(shared != nullptr ? *shared : ownJournal),
        core(j, app, window, views, chooser, sleep, sessionWindow, access, Ports(gunMotion, given)) {
    if constexpr (std::is_base_of_v<ProjectorSettings, Settings>) settings.app = &app;
    app.ArcadeOptions = 0;
    app.ProjDisplayOptions = 0;
  }
  WindowlessPorts Ports(GunMotionClient* gunMotion, WindowlessPorts ports) {
    ports.gunMotion = gunMotion;
    ports.cycleEngine = &engine;
    ports.cyclePanels = &panels;
    ports.cycleSystem = &clock;
    ports.settings = &settings;
    ports.panes = &panes;
    return ports;
  }
  // Runs the command and answers the journal from here on.
  std::vector<std::string> Run(unsigned id) {
    j.calls.clear();
    EXPECT_TRUE(core.RunTableCommand(id)) << id;
    return j.calls;
  }
};
using Frame = FrameWith<ProjectorSettings>;

using Calls = std::vector<std::string>;

// ---- views ---------------------------------------------------------------------------------

TEST(FrameSettings, ViewCommandsWriteTheViewPaneAndMoveBothViews) {
  struct Case {
    unsigned id;
    unsigned message;
    const char* camera;
  } cases[] = {{32785, 31, "camera 0"}, {32787, 32, "camera 1"}, {32824, 33, "camera 2"}};
  for (const Case& c : cases) {
    Frame f;
    EXPECT_EQ(f.Run(c.id), Calls{c.camera}) << c.id;
    ASSERT_FALSE(f.panes.calls.empty());
    EXPECT_EQ(f.panes.calls.back(), "pane 12001 #" + std::to_string(c.message)) << c.id;
  }
  Frame f;
  EXPECT_EQ(f.Run(32788), (Calls{"mainAlone", "flightPath 6"}));
  EXPECT_EQ(f.panes.calls.back(), "pane 12001 #34");
}

TEST(FrameSettings, FlightViewNeedsNoShotTestAndSaysWhenThereIsNoReplayLog) {
  Frame f;
  // The user's layout: target 1 of trap 2 on the third stand.
  const CString own = f.app.layoutsFolder + L"own.wdf";
  f.started.platform.files.AddFile(
      own,
      "#Version 4\r\n#Stand \"One\", 0, 0, 0, 0\r\n#Stand \"Two\", 5, 0, 0, 0\r\n#Stand \"Three\", 9, 0, 0, 0\r\n"
      "TRAP 1, \"T1\", 0, 15, 0.8, 0, 75, 1, 30, 2, 2, 3, 20\r\nTRAP 2, \"T2\", 3, 15, 0.8, 0, 75, 1, 30, 2, 2, 3, "
      "20\r\n"
      "#Target \"A\", 3, 2, 0, 0, S, 10\r\n");
  ASSERT_TRUE(f.core.LoadLayoutFile(own, 0));
  ASSERT_TRUE(f.core.SelectTarget(1, 0));
  f.TestPlateOn();
  EXPECT_TRUE(f.Run(32789).empty());
  f.core.OnTestPlate();  // off: the user's layout and target back
  ASSERT_EQ(f.core.CycleState().trapA, 2);
  ASSERT_EQ(f.core.CycleState().currentStation, 3);
  f.panes.calls.clear();
  EXPECT_EQ(f.Run(32789), (Calls{"viewStatus 0", "mainAlone", "fly 2 3 98"}));
  EXPECT_EQ(f.panes.calls, Calls{"pane 0 #453"});
  struct Log : ReplayLogPort {
    int ShotCount() override { return 0; }
    int CurrentShot() override { return 0; }
    bool ReplayShot(int) override { return true; }
  } log;
  f.core.Replay().UseLog(&log);
  f.panes.calls.clear();
  EXPECT_EQ(f.Run(32789), (Calls{"mainAlone", "fly 2 3 98"}));
  EXPECT_TRUE(f.panes.calls.empty());
}

// The clay positions need the unit (silently nothing without it) and a target: without one the
// user is told to choose one, and the lasers do not move.
TEST(FrameSettings, ClayPositionsOnlyWithTheUnitOpenAndATarget) {
  Frame f;
  f.views.open = false;
  EXPECT_TRUE(f.Run(32790).empty());
  f.views.open = true;
  Calls calls = f.Run(32790);
  ASSERT_EQ(f.clock.boxes.size(), 1u);
  EXPECT_EQ(f.clock.boxes[0].rfind("m970|m1|", 0), 0u) << f.clock.boxes[0];
  EXPECT_EQ(
      std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("clayPositions", 0) == 0; }),
      0);
  // Target 1: traps 2 and 3 from the fourth stand.
  std::wstring text = L"#Version 4\r\n";
  for (int s = 1; s <= 4; ++s) text += L"#Stand \"S" + std::to_wstring(s) + L"\", 0, 0, 0, 0\r\n";
  for (int t = 1; t <= 3; ++t)
    text += L"TRAP " + std::to_wstring(t) + L", \"T" + std::to_wstring(t) + L"\", 0, 0, 0\r\n";
  ASSERT_EQ(LoadLayoutFromText(f.core, text + L"#Target \"Pair\", 4, 2, 3, 0, D, 0\r\n"), -1);
  ASSERT_TRUE(f.core.SelectTarget(1, 0));
  calls = f.Run(32790);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "clayPositions 2 3 4");
  EXPECT_EQ(f.clock.boxes.size(), 1u);
}

TEST(FrameSettings, CaptionPanelTogglesAndAMessageGivesWay) {
  struct Case {
    int position;
    bool message;
    Calls expected;
    bool check;
  } cases[] = {
      {0, false, {"mainAlone", "caption on"}, true},
      {100, false, {"mainAlone", "caption off"}, false},
      {100, true, {"mainAlone", "clearMessage", "caption on"}, true},
  };
  for (const Case& c : cases) {
    Frame f;
    f.settings.captionPosition = c.position;
    f.settings.message = c.message;
    EXPECT_EQ(f.Run(32830), c.expected) << c.position << c.message;
    EXPECT_EQ(f.window.checks[32830], c.check);
  }
}

TEST(FrameSettings, StandWindowFollowsItsCheck) {
  Frame f;
  EXPECT_EQ(f.Run(32856), Calls{"stand on"});
  EXPECT_TRUE(f.window.checks[32856]);
  EXPECT_EQ(f.Run(32856), Calls{"stand off"});
  EXPECT_FALSE(f.window.checks[32856]);
}

TEST(FrameSettings, FormPaneAndStatusBarKeepEachOthersBit) {
  struct Case {
    unsigned start;
    unsigned id;
    bool statusShown;
    unsigned after;
    bool check;
  } cases[] = {
      {2, 59392, true, 3, true},  {3, 59392, true, 2, false}, {0, 59392, false, 1, true}, {3, 59393, true, 1, false},
      {1, 59393, false, 3, true}, {0, 59393, false, 2, true}, {2, 59393, true, 0, false},
  };
  for (const Case& c : cases) {
    Frame f;
    f.app.ViewState = c.start;
    f.settings.statusVisible = c.statusShown;
    f.Run(c.id);
    EXPECT_EQ(f.app.ViewState, c.after) << c.start << " " << c.id;
    EXPECT_EQ(f.window.checks[c.id], c.check) << c.start << " " << c.id;
  }
  Frame f;
  f.app.ViewState = 2;
  EXPECT_EQ(f.Run(59392), (Calls{"form 3 92", "layout"}));
  EXPECT_EQ(f.Run(59392), (Calls{"form off", "layout"}));
  EXPECT_EQ(f.Run(59393), (Calls{"status off", "layout"}));
}

TEST(FrameSettings, FormPaneShowsTheFirstThatApplies) {
  struct Case {
    bool panel, exercise, shotTest;
    FormPaneContent content;
  } cases[] = {
      {true, true, true, FormPaneContent::kSessionPanel},
      {false, true, true, FormPaneContent::kExerciseForm},
      {false, false, true, FormPaneContent::kTestPlateForm},
      {false, false, false, FormPaneContent::kMainForm},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormPaneContentFor(c.panel, c.exercise, c.shotTest), c.content) << c.panel << c.exercise << c.shotTest;
  // A loaded training shows the exercise form.
  OneShooterTrainingWindow training;
  WindowlessPorts ports;
  ports.trainingWindow = &training;
  Frame f(nullptr, ports);
  f.sessionWindow.simulatorReady = true;
  ASSERT_TRUE(LoadOneShooterTraining(f.core, f.app, training));
  f.app.ViewState = 0;
  EXPECT_EQ(f.Run(59392), (Calls{"form 1 92", "layout"}));
}

TEST(FrameSettings, MessageTextsOnlyWhileATargetRunsOrStopMotionShows) {
  Frame f;
  EXPECT_TRUE(f.Run(33007).empty());
  ASSERT_TRUE(f.core.TargetCyclePart().EnterStopMotion());
  EXPECT_EQ(f.Run(33007), Calls{"messages"});
  f.core.LeaveStopMotion(0);
  EXPECT_TRUE(f.Run(33007).empty());
  f.StartSession(kSessionSingleTarget);
  EXPECT_EQ(f.Run(33007), Calls{"messages"});
}

TEST(FrameSettings, DesignerPanesSwapWithTheCheck) {
  Frame f;
  EXPECT_EQ(f.Run(32957), Calls{"designer first"});
  EXPECT_TRUE(f.window.checks[32957]);
  EXPECT_EQ(f.Run(32957), Calls{"designer second"});
  EXPECT_FALSE(f.window.checks[32957]);
}

// ---- settings ------------------------------------------------------------------------------

TEST(FrameSettings, ConnectAgainUsableAndUnusable) {
  struct Case {
    bool openAfter;
    int usable;
    Calls expected;
  } cases[] = {
      {true,
       1,
       {"stop", "open 2", "check 0", "commandLine '' 1", "enable 32790 on", "enable 32944 on", "icon none", "arm 2"}},
      {true, 0, {"stop", "open 2", "check 0", "enable 32790 off", "enable 32944 off", "icon 298"}},
      {false, 1, {"stop", "open 2", "enable 32790 off", "enable 32944 off", "icon 298"}},
  };
  for (const Case& c : cases) {
    Frame f;
    f.views.openAfterConnect = c.openAfter;
    f.core.deviceUsable = c.usable;
    EXPECT_EQ(f.Run(32797), c.expected) << c.openAfter << c.usable;
    EXPECT_EQ(f.core.SimulatorOpened(), c.openAfter);
    // The status line says how the connection ended, also when the unit was connected already.
    const bool usable = c.openAfter && c.usable != 0;
    EXPECT_EQ(f.panes.calls, std::vector<std::string>{usable ? "pane 0 #974" : "pane 0 #975"});
  }
}

TEST(FrameSettings, CommandsThatNeedTheUnitSay517WithoutIt) {
  for (unsigned id : {32798u, 33013u, 33000u}) {
    Frame f;
    f.views.open = false;
    f.app.RovAzovezSensorOrientation = 2;
    f.started.platform.texts[{L"", 517}] = L"The simulator is not open";
    f.Run(id);
    ASSERT_EQ(f.started.platform.boxes.size(), 1u) << id;
    EXPECT_EQ(f.started.platform.boxes[0].text, CString(L"The simulator is not open"));
    EXPECT_FALSE(f.j.Has("gunMotion 2"));
    EXPECT_EQ(f.app.RovAzovezSensorOrientation, 2);
  }
}

TEST(FrameSettings, AutoReleaseTwiceGivesTheIntervalBackAndARefusalChangesNothing) {
  Frame f;
  f.app.AutoReleaseInterval = 2.7;
  f.clock.timers[32] = 1000;
  EXPECT_EQ(f.Run(32982), (Calls{"kill 32", "arm 2"}));
  EXPECT_EQ(f.app.AutoReleaseInterval, -2.7);
  f.StartSession(kSessionSingleTarget);
  EXPECT_EQ(f.Run(32982), Calls{"relaunch"});
  EXPECT_EQ(f.app.AutoReleaseInterval, 2.7);
  EXPECT_TRUE(f.core.TargetRun().SessionRunning());

  f.core.SessionControl().CloseSession();
  InstallSession(f.core, std::make_unique<RefusingSession>());
  f.clock.timers[32] = 1000;
  EXPECT_TRUE(f.Run(32982).empty());
  EXPECT_EQ(f.app.AutoReleaseInterval, 2.7);
  EXPECT_EQ(f.clock.timers.count(32), 1u);
}

TEST(FrameSettings, GunMotionSettingsPauseAndResume) {
  struct Case {
    int result;
    bool running;
    int orientation;
    const char* resume;
  } cases[] = {{1, false, 4, "arm 2"}, {2, false, 1, "arm 2"}, {1, true, 4, "relaunch"}};
  for (const Case& c : cases) {
    Frame f;
    f.app.RovAzovezSensorOrientation = 1;
    if (c.running) f.StartSession(kSessionSingleTarget);
    f.core.gunMotionAnswer = GunMotionSettingsAnswer{c.result, 4};
    EXPECT_EQ(f.Run(33000), (Calls{"gunMotion 1", c.resume}));
    EXPECT_EQ(f.app.RovAzovezSensorOrientation, c.orientation);
  }
  Frame f;
  InstallSession(f.core, std::make_unique<RefusingSession>());
  EXPECT_TRUE(f.Run(33000).empty());
}

// The orientation chosen in the settings dialog reaches the running gun-motion client: its next
// attitude message reads roll and pitch by it (2 swaps them, 1 and 4 read them as they come).
TEST(FrameSettings, GunMotionSettingsReachTheRunningClientsAngles) {
  struct NoHub : HubLauncher {
    int StartHub() override { return -1; }
  } launcher;
  FixedRecordingClock clock;
  GunMotionLink::Ports ports;
  ports.launcher = &launcher;
  ports.clock = &clock;
  vk::testing::StartedApp started;
  started.app->RovAzovezSensorOrientation = 1;  // what the client starts with
  GunMotionLink link(*started.app, ports);
  Frame f(&link);
  f.app.RovAzovezSensorOrientation = 1;
  link.Create(L"");
  ASSERT_NE(link.Client(), nullptr);
  CRovAzovezClient::StreamState stream;
  const auto attitude = [&] {
    const std::string message =
        "[\"gm\",{\"m\":1,\"g\":{\"x\":0,\"y\":0,\"z\":16384},\"r\":1,"
        "\"attitude\":{\"roll\":0.25,\"pitch\":-0.5,\"yaw\":0}}]\n";
    link.Client()->ConsumeBytes(stream, message.data(), static_cast<int>(message.size()));
    const RovAzovezSample s = link.Client()->CurrentSample();
    return std::make_pair(s.roll, s.pitch);
  };
  EXPECT_EQ(attitude(), std::make_pair(0.25, -0.5));
  struct Case {
    int chosen;
    double roll, pitch;
  } cases[] = {{2, -0.5, 0.25}, {4, 0.25, -0.5}, {2, -0.5, 0.25}, {1, 0.25, -0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    f.core.gunMotionAnswer = GunMotionSettingsAnswer{1, c.chosen};
    f.Run(33000);
    EXPECT_EQ(f.app.RovAzovezSensorOrientation, c.chosen);
    EXPECT_EQ(attitude(), std::make_pair(c.roll, c.pitch));
  }
  // Cancel changes neither the setting nor the client.
  f.core.gunMotionAnswer = GunMotionSettingsAnswer{2, 2};
  f.Run(33000);
  EXPECT_EQ(f.app.RovAzovezSensorOrientation, 1);
  EXPECT_EQ(attitude(), std::make_pair(0.25, -0.5));
}

TEST(FrameSettings, RemoteDisplayAndSkeetTakeTheirAnswersOnOkOnly) {
  Frame f;
  f.app.NetworkMode = 0;
  f.app.NetworkChannel = 3;
  f.app.BlinkTime = 0.5;
  f.settings.remote = RemoteDisplayAnswer{2, 1, 7};
  f.settings.skeet = SkeetOptionsAnswer{2, 0.35};
  EXPECT_EQ(f.Run(32948), Calls{"remote 0 3"});
  EXPECT_EQ(f.Run(33009), Calls{"skeet"});
  EXPECT_EQ(f.app.NetworkChannel, 3u);
  EXPECT_EQ(f.app.BlinkTime, 0.5);
  f.settings.remote.result = 1;
  f.settings.skeet.result = 1;
  EXPECT_EQ(f.Run(32948), (Calls{"remote 0 3", "write"}));
  EXPECT_EQ(f.Run(33009), Calls{"skeet"});
  EXPECT_EQ(f.app.NetworkMode, 1);
  EXPECT_EQ(f.app.NetworkChannel, 7u);
  EXPECT_EQ(f.app.BlinkTime, 0.35);
  EXPECT_TRUE(f.Run(33003).empty());  // no fixed camera in the running system
}

TEST(FrameSettings, ProjectorOptions) {
  struct Case {
    int result;
    unsigned arcadeBefore, arcadeAfter, display;
    const char* box;  // null: the box is not touched
    unsigned arcadeKept;
  } cases[] = {
      {2, 0x0D, 0x01, 0x20, nullptr, 0x0D},        // Cancel: the arcade options back
      {1, 0x00, 0x0C, 0x20, "box 1208 on", 0x0C},  // projector targets and bit 5
      {1, 0x00, 0x0C, 0x00, "box 1208 off", 0x0C},
      {1, 0x00, 0x00, 0x20, "box 1208 off", 0x00},  // the unit open, no projector targets
      {1, 0x11, 0x11, 0x00, "box 1208 off", 0x11},  // OK with the arcade options as shown: kept
  };
  for (const Case& c : cases) {
    FakeProjector projector;
    WindowlessPorts given;
    given.projectorWindow = &projector;
    Frame f(nullptr, given);
    f.app.ArcadeOptions = c.arcadeBefore;
    f.app.ProjectionRestartInterval = 120;
    f.settings.optionsResult = c.result;
    f.settings.arcadeAfterOk = c.arcadeAfter;
    f.settings.displayAfterOk = c.display;
    f.clock.timers[47] = 5000;
    const Calls calls = f.Run(32950);
    // No arcade while the dialog is up; the dialog shows the options as they were.
    EXPECT_TRUE(f.j.Has("options 1 arcade 0 shows " + std::to_string(c.arcadeBefore))) << c.result;
    EXPECT_TRUE(f.j.Has("projectorReset"));
    EXPECT_EQ(f.app.ArcadeOptions, c.arcadeKept);
    if (c.box) {
      EXPECT_TRUE(f.j.Has(c.box)) << c.box;
    } else {
      EXPECT_EQ(f.j.Count("box"), 0);
    }
    EXPECT_TRUE(f.j.Has("kill 47"));
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "timer 47 120000");
    EXPECT_EQ(calls.back(), "optionsClosed");
  }
  // The arcade game is made once however often the options say arcade.
  FakeProjector projector;
  WindowlessPorts given;
  given.projectorWindow = &projector;
  Frame f(nullptr, given);
  f.settings.optionsResult = 1;
  f.settings.arcadeAfterOk = 1;
  const Calls first = f.Run(32950);
  EXPECT_EQ(std::count(first.begin(), first.end(), "arcadeGame"), 1);
  f.Run(32950);
  EXPECT_EQ(f.j.Count("arcadeGame"), 0);  // the second time
  EXPECT_TRUE(f.j.Has("arm 2"));
  EXPECT_TRUE(f.core.SettingsPart().ArcadeGameMade());
}

// The options' calibration opens the configuration, whose "Projector..." asks for the options
// again: the open dialog stays the only one (the request does nothing, so the command does what it
// does without it), the arcade options it keeps come back once, and what waited for it is applied
// when it has closed.
TEST(FrameSettings, ProjectorOptionsAskedForWhileOpenReturnToTheOpenOne) {
  for (int result : {1, 2}) {
    auto run = [&](bool askAgain, unsigned& arcadeAfter) {
      FakeProjector projector;
      WindowlessPorts given;
      given.projectorWindow = &projector;
      Frame f(nullptr, given);
      f.app.ArcadeOptions = 0x0D;
      f.app.ProjectionRestartInterval = 120;
      f.settings.optionsResult = result;
      f.settings.arcadeAfterOk = 0x11;
      if (askAgain) {
        f.settings.whileOpen = [&] {
          EXPECT_TRUE(f.core.SettingsPart().ProjectorOptionsOpen());
          f.core.SettingsPart().OnProjectorOptions(0);
        };
      }
      const Calls calls = f.Run(32950);
      EXPECT_FALSE(f.core.SettingsPart().ProjectorOptionsOpen());
      arcadeAfter = f.app.ArcadeOptions;
      return calls;
    };
    unsigned arcadePlain = 0, arcadeAskedAgain = 0;
    const Calls plain = run(false, arcadePlain);
    const Calls askedAgain = run(true, arcadeAskedAgain);
    EXPECT_EQ(askedAgain, plain) << result;
    EXPECT_EQ(std::count(plain.begin(), plain.end(), "options 1 arcade 0 shows 13"), 1);
    EXPECT_EQ(arcadeAskedAgain, result == 1 ? 0x11u : 0x0Du);
    EXPECT_EQ(arcadePlain, arcadeAskedAgain);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain.back(), "optionsClosed") << "after the frame has taken the answer";
  }
}

TEST(FrameSettings, ProjectionPropertiesOpensTheOptionsOrResumes) {
  Frame f;
  f.clock.timers[32] = 1000;
  f.settings.propertiesResult = 1784;
  f.StartSession(kSessionSingleTarget);
  f.j.calls.clear();
  const std::string options = "options 0 arcade 0 shows " + std::to_string(f.app.ArcadeOptions);
  f.core.SettingsPart().OnProjectionProperties();
  EXPECT_TRUE(f.j.Has("kill 32"));
  EXPECT_TRUE(f.j.Has(options));
  EXPECT_FALSE(f.j.Has("relaunch"));
  EXPECT_FALSE(f.core.TargetRun().SessionRunning());  // paused, then the options
  f.settings.propertiesResult = 2;
  f.StartSession(kSessionSingleTarget);
  f.j.calls.clear();
  f.core.SettingsPart().OnProjectionProperties();
  EXPECT_FALSE(f.j.Has(options));
  EXPECT_TRUE(f.j.Has("relaunch"));
  EXPECT_TRUE(f.core.TargetRun().SessionRunning());  // resumed
  f.core.SessionControl().CloseSession();
  InstallSession(f.core, std::make_unique<RefusingSession>());
  f.j.calls.clear();
  f.core.SettingsPart().OnProjectionProperties();
  EXPECT_TRUE(f.j.calls.empty());
}

// ---- help and tools ------------------------------------------------------------------------

TEST(FrameSettings, HelpPages) {
  struct Case {
    bool targetView, shotTest;
    const wchar_t* page;
  } cases[] = {{true, true, L"Target"}, {false, true, L"advancedguide"}, {false, false, L"guide"}};
  for (const Case& c : cases) {
    Frame f;
    f.settings.targetView = c.targetView;
    if (c.shotTest) f.TestPlateOn();
    f.Run(57669);
    ASSERT_EQ(f.window.help.size(), 1u);
    EXPECT_EQ(f.window.help[0], c.page);
  }
  Frame f;
  f.Run(32804);
  EXPECT_EQ(f.window.help, std::vector<std::wstring>{L"index"});
}

TEST(FrameSettings, NextSquadShooterOnlyInSquadMode) {
  SquadCommand squad;
  Frame f(nullptr, squad.With({}));
  EXPECT_TRUE(f.Run(32905).empty());  // no squad
  // A squad none of whose shooters is among the users has shot all its rounds: the session
  // finishes.
  f.sessionWindow.simulatorReady = true;
  ASSERT_TRUE(squad.Shoot(f.core, {}));
  ASSERT_EQ(f.core.CycleState().sessionMode, kSessionSquad);
  EXPECT_EQ(f.Run(32905), Calls{"finish 1"});
  // The layout chooser cancelled: the squad is kept but shoots again only once its command comes.
  f.core.OnOpenLayout();
  ASSERT_NE(f.core.ActiveSquad(), nullptr);
  ASSERT_EQ(f.core.CycleState().sessionMode, kSessionSingleTarget);
  EXPECT_TRUE(f.Run(32905).empty());
}

TEST(FrameSettings, BackspaceGoesToAnEditElseTheProjectorOption) {
  Frame f;
  f.settings.editFocus = true;
  EXPECT_EQ(f.Run(33015), Calls{"backspace"});
  f.settings.editFocus = false;
  EXPECT_EQ(f.Run(33015), Calls{"viewOption"});
}

TEST(FrameSettings, EscapeRestartsOnlyAnArcadeGame) {
  struct Arcade : FakeSettings {
    using FakeSettings::FakeSettings;
    void RestartArcadeGame() override { j.Add("restart"); }
  };
  FrameWith<Arcade> f;
  EXPECT_TRUE(f.Run(32984).empty());
  f.app.ArcadeOptions = 1;
  EXPECT_EQ(f.Run(32984), Calls{"restart"});
}

// The walk's window side: whether one runs as the test sets it, its start's answer as told.
struct WalkSettings : FakeSettings {
  using FakeSettings::FakeSettings;
  bool walking = false;
  int next = 400;
  bool IsWalking() override { return walking; }  // what the test set
  void EndWalk() override { j.Add("endWalk"); }
  int StartWalk(int flags) override {
    j.Add("startWalk " + N(flags));
    return next;
  }
};

TEST(FrameSettings, CourseWalkStartsOrEndsAndASessionMayRefuse) {
  FrameWith<WalkSettings> f;
  WalkSettings& walk = f.settings;
  EXPECT_EQ(f.Run(32888),
            (Calls{"stop", "viewStatus 0", "mainAlone", "layout", "startWalk 3", "menu 32888 290", "timer 5 400"}));
  walk.walking = true;
  EXPECT_EQ(f.Run(32888), Calls{"endWalk"});
  InstallSession(f.core, std::make_unique<RefusingSession>());
  EXPECT_TRUE(f.Run(32888).empty());
}

// The walk's window side: each call recorded, each step answering the next result.
struct FakeCourseWalk : CourseWalkPort {
  Journal& j;
  explicit FakeCourseWalk(Journal& journal) : j(journal) {}
  bool walking = true;
  std::vector<int> results;
  const LayoutTarget* record = nullptr;
  bool IsWalking() override { return walking; }  // what the test set
  int Start(int flags) override {
    j.Add("walk start " + std::to_string(flags));
    return 1000;
  }
  int Step() override {
    j.Add("walk step");
    if (results.empty()) return 0;
    const int r = results.front();
    results.erase(results.begin());
    return r;
  }
  void Stop() override { j.Add("walk stop"); }
  void End() override {
    j.Add("walk end");
    walking = false;
  }
  const LayoutTarget* CurrentRecord() override { return record; }  // the target the walk shows
  CString Text() override { return L"Station 2"; }                 // the walk's status text
};

// True when the calls hold the expected ones in this order (others may come between).
bool HoldsInOrder(const std::vector<std::string>& calls, const std::vector<std::string>& expected) {
  auto at = calls.begin();
  for (const std::string& e : expected) {
    at = std::find(at, calls.end(), e);
    if (at == calls.end()) return false;
    ++at;
  }
  return true;
}

TEST(FrameSettings, TimerFiveStepsTheCourseWalkAndEndsItOnTwoOrThree) {
  struct Case {
    const char* name;
    int result;
    bool ends;
    bool sessionStep;  // a finished walk hands on to the session
  } cases[] = {
      {"goes on", 0, false, false},
      {"finished", 2, true, true},
      {"stopped", 3, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Journal j;
    FakeCourseWalk walk{j};
    WindowlessPorts given;
    given.courseWalk = &walk;
    Frame f(nullptr, given, &j);
    InstallSession(f.core, std::make_unique<cycle_test::ScriptedSession>(f.j));
    walk.results = {c.result};
    f.clock.SetTimer(5, 1000);
    f.j.calls.clear();
    f.core.TargetCyclePart().OnTimer(5);
    const Calls& calls = f.j.calls;
    EXPECT_EQ(calls.front(), "walk step");
    EXPECT_TRUE(HoldsInOrder(calls, {"walk step", "status Station 2"}));
    const bool killed = std::find(calls.begin(), calls.end(), "kill 5") != calls.end();
    EXPECT_EQ(killed, c.ends);
    EXPECT_EQ(walk.walking, !c.ends);
    // A walk's end greys the main form's and the exercise form's lamps, not the session's panel.
    const std::string grey = "lamps " + std::to_string(kLampGrey);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), grey), c.ends ? 1 : 0);
    EXPECT_EQ(
        std::count_if(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("panelLamp", 0) == 0; }),
        0);
    if (c.ends) {
      EXPECT_TRUE(HoldsInOrder(calls, {"kill 5", "walk end", grey, "menu 32888 256", "viewStatus 0"}));
    }
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "session step"), c.sessionStep ? 1 : 0);
  }
}

TEST(FrameSettings, WithoutAWalkTimerFiveEndsTheTimedStepAtOnce) {
  Journal j;
  FakeCourseWalk walk{j};
  walk.walking = false;
  WindowlessPorts given;
  given.courseWalk = &walk;
  Frame f(nullptr, given, &j);
  InstallSession(f.core, std::make_unique<cycle_test::ScriptedSession>(f.j));
  f.clock.SetTimer(5, 1000);
  f.j.calls.clear();
  f.core.TargetCyclePart().OnTimer(5);
  EXPECT_EQ(f.j.calls, (Calls{"kill 5", "session step"}));
}

// A session's walk to the stand (a competition's Start without Shift): the walk starts with the
// session's flags on timer 5 and its launches are released while it runs; with no walk to start,
// the session's step comes at the first tick rather than never.
TEST(FrameSettings, ASessionsWalkToTheStandRunsOnTimerFiveOrStepsOnAtOnce) {
  {
    FrameWith<WalkSettings> f;
    f.settings.next = 1000;
    f.j.calls.clear();
    f.core.StartWalkCourse(3);
    EXPECT_EQ(f.j.calls, (Calls{"startWalk 3", "menu 32888 290", "timer 5 1000"}));
    EXPECT_TRUE(f.core.TargetRun().WalkRunning());
  }
  FrameWith<WalkSettings> f;
  f.settings.next = -1;
  InstallSession(f.core, std::make_unique<cycle_test::ScriptedSession>(f.j));
  f.j.calls.clear();
  f.core.StartWalkCourse(3);
  EXPECT_EQ(f.j.calls, (Calls{"startWalk 3", "timer 5 100"}));
  f.j.calls.clear();
  f.core.TargetCyclePart().OnTimer(5);
  EXPECT_EQ(f.j.calls, (Calls{"kill 5", "session step"}));
  EXPECT_FALSE(f.core.TargetRun().WalkRunning());
}

// The user's stop (or stop motion) during a walk ends it at its next tick, which needs timer 5;
// a timed step without a walk ends at once. The walk's own launched target ends without a stop
// while a session is attached: its panel and commands stay.
TEST(FrameSettings, AStopLeavesTheWalkItsLastTickAndTheWalksTargetEndsWithoutAStop) {
  Journal j;
  FakeCourseWalk walk{j};
  WindowlessPorts given;
  given.courseWalk = &walk;
  Frame f(nullptr, given, &j);
  f.core.StartWalkCourse(3);  // the session's walk: its timed steps
  ASSERT_TRUE(f.core.TargetRun().WalkRunning());
  ASSERT_EQ(f.clock.timers.count(5), 1u);
  f.j.calls.clear();
  f.core.Walk().Stop();
  EXPECT_EQ(f.j.calls, Calls{"walk stop"});
  EXPECT_TRUE(f.core.TargetRun().WalkRunning());
  walk.walking = false;
  f.j.calls.clear();
  f.core.Walk().Stop();
  EXPECT_EQ(f.j.calls, Calls{"kill 5"});
  EXPECT_FALSE(f.core.TargetRun().WalkRunning());

  // The walk's trial target launched and waiting.
  ASSERT_EQ(f.core.TargetCyclePart().RunTrialTarget(0), 0);
  ASSERT_EQ(f.core.CycleState().flightsLaunched, 1);
  ASSERT_TRUE(f.core.TargetRun().ReleasePending());
  f.j.calls.clear();
  f.core.Walk().EndTarget();
  EXPECT_EQ(f.j.Count("stop"), 1) << "without a session: the user's stop";
  InstallSession(f.core, std::make_unique<cycle_test::ScriptedSession>(f.j));
  f.j.calls.clear();
  f.core.Walk().EndTarget();
  EXPECT_EQ(f.j.Count("stop"), 0);
  EXPECT_EQ(f.core.CycleState().flightsLaunched, 0);
  EXPECT_FALSE(f.core.TargetRun().ReleasePending());
}

TEST(FrameSettings, TheWalksRecordNamesTheStationAndTheTargetsStopStopsTheWalk) {
  Journal j;
  FakeCourseWalk walk{j};
  WindowlessPorts given;
  given.courseWalk = &walk;
  Frame f(nullptr, given, &j);
  LayoutTarget walked{};
  walk.record = &walked;
  EXPECT_EQ(f.core.GetStationName(), &walked);
  walk.record = nullptr;  // between records: the frame's own answer
  EXPECT_NE(f.core.GetStationName(), &walked);
  walk.walking = false;
  walk.record = &walked;
  EXPECT_NE(f.core.GetStationName(), &walked);
  walk.walking = true;
  f.j.calls.clear();
  f.core.FrameCore::StopTarget();
  EXPECT_EQ(std::count(f.j.calls.begin(), f.j.calls.end(), "walk stop"), 1);
  walk.walking = false;
  f.j.calls.clear();
  f.core.FrameCore::StopTarget();
  EXPECT_EQ(std::count(f.j.calls.begin(), f.j.calls.end(), "walk stop"), 0);
}

// Whatever the anchor dialog's end, the gun goes to the unit again and the target is selected
// again, or launched again while a session runs.
TEST(FrameSettings, AnchorPointsApplyTheGunEvenWhenCancelled) {
  struct Case {
    const char* name;
    int answer;
    bool running;
    int sessionMode;
    Calls expected;
  } cases[] = {
      {"cancelled", 2, false, 1, {"anchor dialog", "gun", "environment 3", "select 0 -1"}},
      {"ok", 1, false, 1, {"anchor dialog", "plans", "room 0", "statusLine", "gun", "environment 3", "select 0 -1"}},
      {"cancelled in a session", 2, true, 1, {"anchor dialog", "gun", "environment 3", "run 0"}},
      {"squad", 2, false, 5, {"anchor dialog", "gun", "environment 3", "run 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frame f;
    ASSERT_EQ(
        LoadLayoutFromText(f.core, L"#Version 4\r\n#Stand \"S1\", 0, 0, 0, 0\r\n#Target \"T1\", 1, 0, 0, 0, S, 0\r\n"),
        -1);
    f.core.anchorAnswer = c.answer;
    f.views.recordEnvironment = true;
    if (c.running || c.sessionMode == 5) {
      ASSERT_TRUE(f.core.SelectTarget(1, 0));
      f.StartSession(c.sessionMode, !c.running);  // a squad's not started: its mode, nothing running
    }
    f.core.recordSelect = true;
    f.j.calls.clear();
    EXPECT_EQ(f.core.OnAnchorPoints(), c.answer == 1 ? 1 : 0);
    EXPECT_TRUE(HoldsInOrder(f.j.calls, c.expected)) << ::testing::PrintToString(f.j.calls);
    const bool selected = std::find(f.j.calls.begin(), f.j.calls.end(), "select 0 -1") != f.j.calls.end();
    const bool relaunched = std::find(f.j.calls.begin(), f.j.calls.end(), "run 0") != f.j.calls.end();
    EXPECT_NE(selected, relaunched);
    // Only OK moved the room's anchors and stands: only then are the plans drawn again.
    EXPECT_EQ(f.j.Has("plans"), c.answer == 1);
    EXPECT_EQ(f.j.Has("statusLine"), c.answer == 1);
  }
}

// The squad shooters window's mark of the shooter whose turn it is; the rest is not reached here.
struct MarkingSquadWindow : QuietSquadWindow {
  Journal& j;
  explicit MarkingSquadWindow(Journal& journal) : j(journal) {}
  void SelectSquadShooter(CUserDetails* shooter, int target) override {
    j.Add("squad " + (shooter != nullptr ? cycle_test::Narrow(shooter->name) : std::string("none")) + " " +
          std::to_string(target));
  }
};

// After OK the room plan marks the current target's stand, and the score card the target when the
// layout has anchor points in use; a squad's window marks the shooter whose turn it is instead.
TEST(FrameSettings, AnchorPointsOkMarksTheCardOrTheSquadsShooter) {
  struct Case {
    const char* name;
    bool anchors;
    bool squad;
    Calls expected;
    const char* absent;
  } cases[] = {
      {"no anchors", false, false, {"anchor dialog", "plans", "room 1", "statusLine"}, "card"},
      {"anchors", true, false, {"anchor dialog", "plans", "card 1", "room 1", "statusLine"}, "squad"},
      {"squad", true, true, {"anchor dialog", "plans", "squad Ann 1", "room 1", "statusLine"}, "card"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The squad's window is the frame's from its construction; only a squad's turn reaches it.
    Journal j;
    MarkingSquadWindow squadWindow(j);
    SquadCommand squad;
    WindowlessPorts given = squad.With({});
    given.squadWindow = &squadWindow;
    Frame f(nullptr, given, &j);
    // An anchor point with a height of its own is in use.
    ASSERT_EQ(LoadLayoutFromText(
                  f.core, std::wstring(L"#Version 4\r\n#Stand \"S1\", 0, 0, 0, 0\r\n#Stand \"S2\", 0, 0, 0, 0\r\n"
                                       L"#Target \"T1\", 1, 0, 0, 0, S, 0\r\n#Target \"T2\", 2, 0, 0, 0, S, 0\r\n") +
                              (c.anchors ? L"#Anchor \"Centre\", C, 0, 4, 0, 1.6, 2.2, 1\r\n" : L"")),
              -1);
    if (c.squad) {
      f.sessionWindow.simulatorReady = true;
      ASSERT_TRUE(squad.Shoot(f.core, {L"Ann", L"Bob"}));  // Ann's turn
    }
    ASSERT_TRUE(f.core.SelectTarget(2, 0));
    f.core.anchorAnswer = 1;
    f.core.recordSelect = true;
    f.j.calls.clear();
    EXPECT_EQ(f.core.OnAnchorPoints(), 1);
    EXPECT_TRUE(HoldsInOrder(f.j.calls, c.expected)) << ::testing::PrintToString(f.j.calls);
    EXPECT_EQ(f.j.Count(c.absent), 0) << ::testing::PrintToString(f.j.calls);
  }
}

// The configuration dialog disarmed the meter; a cancel leaves the settings as they were and a
// target waiting for the shooter's call listens again.
TEST(FrameSettings, ACancelledConfigurationArmsTheMeterAgainForAWaitingTarget) {
  struct Meter : SoundMeterPort {
    std::vector<std::string> arms;
    void Arm(int on, int value) override { arms.push_back(std::to_string(on) + " " + std::to_string(value)); }
    bool IsMade() override { return true; }      // the dialog always exists here
    void Start(const CString&, int) override {}  // the frame's own port starts it
    void StopCapture() override {}               // nothing captured here
  };
  struct Case {
    const wchar_t* microphone;
    bool waiting;
    std::vector<std::string> arms;
  } cases[] = {
      {L"Headset", true, {"1 0"}},
      {L"Headset", false, {}},
      {L"", true, {}},  // without a microphone the unit's own release listens
  };
  for (const Case& c : cases) {
    Meter meter;
    WindowlessPorts given;
    given.soundMeter = &meter;
    Frame f(nullptr, given);
    f.app.MicrophoneId = c.microphone;
    f.app.ARThreshold = c.microphone[0] != 0 ? 200 : 35;
    f.app.MicrophoneThreshold = 60;
    if (c.waiting) {
      // A trial target launched and waiting for the call.
      ASSERT_EQ(f.core.TargetCyclePart().RunTrialTarget(0), 0);
      ASSERT_TRUE(f.core.TargetRun().ReleasePending());
    }
    meter.arms.clear();
    f.core.RoomCommands().RearmSoundMeter();
    EXPECT_EQ(meter.arms, c.arms);
    EXPECT_EQ(f.app.MicrophoneId, CString(c.microphone));
    EXPECT_EQ(f.app.ARThreshold, c.microphone[0] != 0 ? 200 : 35);
    EXPECT_EQ(f.app.MicrophoneThreshold, 60);
  }
}

// ---- operations for other windows ----------------------------------------------------------

// An opened section is stored with the hidden bit kept and its form refreshed; the one the user
// opened is remembered for the side panel's restoration, not the one the program opened itself.
TEST(FrameSettings, PanelNotifyKeepsTheHiddenBitAndRemembersTheUsersSection) {
  struct Case {
    int state, index, id, after;
    bool visible;
    const char* refresh;
    bool byProgram;
    int remembered;
  } cases[] = {
      {0x8004, 7, 7, 0x8007, true, nullptr, true, -1},  // the gun-motion section opened by itself
      {0x0004, 1, 1, 0x0001, true, "tools", false, 1},
      {0x0001, 2, 2, 0x0002, true, "coaching", false, 2},
      {0x0004, 1, 1, 0x0004, false, nullptr, false, -1},  // not while the frame is hidden
  };
  for (const Case& c : cases) {
    struct Refresh : FakeSettings {
      using FakeSettings::FakeSettings;
      void RefreshTargetTools() override { j.Add("tools"); }
      void RefreshCoaching() override { j.Add("coaching"); }
    };
    FrameWith<Refresh> f;
    f.app.SideBarState = c.state;
    f.window.visible = c.visible;
    f.core.SettingsPart().OnSidePanelSectionExpanded(c.index, c.id, c.byProgram);
    EXPECT_EQ(f.app.SideBarState, c.after) << c.state << " " << c.id;
    EXPECT_EQ(f.core.SessionControl().RememberedSection(), c.remembered) << c.id;
    EXPECT_EQ(f.j.calls, c.refresh ? Calls{c.refresh} : Calls{});
  }
  EXPECT_EQ(SideBarStateAfterExpand(0x8000, 3), 0x8003);
  EXPECT_EQ(SideBarStateAfterExpand(0x0005, 0), 0);
}

TEST(FrameSettings, ProjectorTargets) {
  struct Case {
    bool exists, visible, open;
    unsigned arcade;
    bool game;
    bool expected;
  } cases[] = {
      {false, false, false, 0x0C, true, false},  // no window
      {true, false, false, 0x0C, true, false},   // a hidden window
      {true, true, false, 0x00, false, true},    // the unit closed
      {true, true, true, 0x00, false, false},   {true, true, true, 0x0C, false, true},
      {true, true, true, 0x1C, false, false},   {true, true, true, 0x04, false, false},
      {true, true, true, 0x10, false, true},    {true, true, true, 0x00, true, true},  // a game target
  };
  for (const Case& c : cases) {
    ProjectorTargetsInput in{c.exists, c.visible, c.open, c.arcade, c.game};
    EXPECT_EQ(ProjectorTargetsInUse(in), c.expected) << c.exists << c.visible << c.open << c.arcade << c.game;
  }
  // Through the frame: its projector window, unit, options and game targets.
  FakeProjector projector;
  projector.exists = projector.visible = false;  // no projector window yet
  WindowlessPorts given;
  given.projectorWindow = &projector;
  Frame f(nullptr, given);
  EXPECT_FALSE(f.core.SettingsPart().UsesProjectorTargets());
  projector.exists = projector.visible = true;
  EXPECT_FALSE(f.core.SettingsPart().UsesProjectorTargets());
  f.app.ArcadeOptions = 0x0C;
  EXPECT_TRUE(f.core.SettingsPart().UsesProjectorTargets());
  projector.visible = false;
  EXPECT_FALSE(f.core.SettingsPart().UsesProjectorTargets());
  projector.visible = true;
  f.app.ArcadeOptions = 0;
  f.views.open = false;
  EXPECT_TRUE(f.core.SettingsPart().UsesProjectorTargets());
}

TEST(FrameSettings, TestLaunch) {
  struct Case {
    int trapA, trapB;
    double delay;
    bool projector;
    const char* play;
    int inFlight;
    const char* timer;  // null: no timer 40
    const char* prepared;
  } cases[] = {
      {2, 3, 0.0, false, "play 2 3 0x200 mode 1 heads 0x3f speed 1.00 step 20", 2, nullptr,
       "projector prepare 2 3 kind 1"},
      {2, 3, 1.5, false, "play 2 3 0x201 mode 1 heads 0x3f speed 1.00 step 20", 1, "timer 40 1500",
       "projector prepare 2 3 kind 3"},
      {2, 3, 1.5, true, "play 2 3 0xa01 mode 1 heads 0x3f speed 1.00 step 20", 1, "timer 40 1500",
       "projector prepare 2 3 kind 3 on it"},
      {4, 0, 1.5, false, "play 4 0 0x200 mode 1 heads 0x3f speed 1.00 step 20", 1, nullptr,
       "projector prepare 4 0 kind 0"},
  };
  for (const Case& c : cases) {
    FakeProjector projector;
    projector.exists = projector.visible = c.projector;
    WindowlessPorts given;
    given.projectorWindow = &projector;
    Frame f(nullptr, given);
    if (c.projector) f.app.ArcadeOptions = 0x0C;
    f.j.calls.clear();
    EXPECT_EQ(f.core.SettingsPart().TestLaunch(c.trapA, c.trapB, nullptr, nullptr, 0, c.delay), 0);
    EXPECT_TRUE(f.j.Has(c.play)) << c.play;
    EXPECT_TRUE(f.j.Has("launch"));
    EXPECT_EQ(f.core.CycleState().trapA, c.trapA);
    EXPECT_EQ(f.core.CycleState().flightsLaunched, c.inFlight);
    EXPECT_EQ(f.j.Count("timer 40"), c.timer ? 1 : 0);
    if (c.timer) EXPECT_TRUE(f.j.Has(c.timer));
    // The group's counters and marks before the unit plays; the projector taking part launches
    // the target on it again after the play and begins its flight.
    EXPECT_TRUE(f.j.Has(c.prepared)) << c.prepared;
    EXPECT_LT(f.j.Index(c.prepared), f.j.Index(c.play));
    if (c.projector) {
      EXPECT_GT(f.j.Index("projector launch 2 3 kind 3"), f.j.Index(c.play));
    } else {
      EXPECT_EQ(f.j.Count("projector launch"), 0);
    }
  }
  EXPECT_EQ(TestLaunchKind(2, 3, 0), 1);
  EXPECT_EQ(TestLaunchKind(2, 3, 0.5), 3);
  EXPECT_EQ(TestLaunchKind(2, 0, 0.5), 0);
  // The engine's errors come back and nothing flies.
  Frame f;
  f.engine.playResult = 21;
  EXPECT_EQ(f.core.SettingsPart().TestLaunch(2, 3, nullptr, nullptr, 0, 1.5), 21);
  EXPECT_FALSE(f.j.Has("launch"));
  f.engine.playResult = 0;
  f.engine.launchResults.push_back(17);
  f.j.calls.clear();
  EXPECT_EQ(f.core.SettingsPart().TestLaunch(2, 3, nullptr, nullptr, 0, 1.5), 17);
  EXPECT_EQ(f.j.Count("timer 40"), 0);
}

TEST(FrameSettings, TestLaunchPairReportsTheEnginesErrorUnderItsName) {
  Frame f;
  f.settings.pairResult = 42;
  EXPECT_EQ(f.core.SettingsPart().TestLaunchPair(nullptr, nullptr, 2, nullptr, nullptr, 3, 1.5), 42);
  EXPECT_EQ(f.clock.errors, std::vector<std::string>{"42 TestLaunch"});
  EXPECT_FALSE(f.j.Has("launch"));
  f.settings.pairResult = 0;
  f.j.calls.clear();
  EXPECT_EQ(f.core.SettingsPart().TestLaunchPair(nullptr, nullptr, 2, nullptr, nullptr, 3, 1.5), 0);
  EXPECT_EQ(f.j.Index("pair"), 0);
  EXPECT_TRUE(f.j.Has("play 2 3 0x201 mode 1 heads 0x3f speed 1.00 step 20"));
  EXPECT_TRUE(f.j.Has("timer 40 1500"));
}

TEST(FrameSettings, AllFlightsEnded) {
  struct Case {
    int launched, ended;
    bool expected;
  } cases[] = {{0, 0, false}, {1, 0, false}, {1, 1, true}, {2, 1, false}, {2, 2, true}, {2, 3, true}};
  for (const Case& c : cases) {
    Frame f;
    // Target 1 a single, target 2 a simultaneous pair (two flights on two heads).
    ASSERT_EQ(LoadLayoutFromText(f.core,
                                 L"#Version 4\r\n#Stand \"S1\", 0, 0, 0, 0\r\n"
                                 L"TRAP 1, \"T1\", 0, 0, 0\r\nTRAP 2, \"T2\", 0, 0, 0\r\n"
                                 L"#Target \"Single\", 1, 1, 0, 0, S, 0\r\n"
                                 L"#Target \"Pair\", 1, 1, 2, 0, D, 0\r\n"),
              -1);
    if (c.launched > 0) {
      // The course walk's trial target in flight, its reports counted.
      ASSERT_TRUE(f.core.SelectTarget(c.launched, 0));
      f.core.StartWalkCourse(0);
      ASSERT_EQ(f.core.TargetCyclePart().RunTrialTarget(0), 0);
      ASSERT_EQ(f.core.CycleState().flightsLaunched, c.launched);
      for (int report = 0; report < c.ended; ++report) f.core.EndPart().OnFlightEnded(1);
    }
    EXPECT_EQ(f.core.SettingsPart().AllFlightsEnded(), c.expected) << c.launched << " " << c.ended;
  }
}

// Dialogs answered with Cancel leave everything they touch as it was.
TEST(FrameSettings, StandInRunnersLeaveTheSettings) {
  FakeProjector projector;
  WindowlessPorts given;
  given.projectorWindow = &projector;
  FrameWith<FakeSettings> f(nullptr, given);  // the port's own projector, walk and anchor bodies
  f.app.ArcadeOptions = 0x0D;
  f.app.ProjDisplayOptions = 0x24;
  f.app.AutoReleaseInterval = 3;
  f.Run(32950);
  EXPECT_EQ(f.app.ArcadeOptions, 0x0Du);
  EXPECT_EQ(f.app.ProjDisplayOptions, 0x24u);
  EXPECT_EQ(f.j.Count("box"), 0);
  f.Run(32944);
  f.Run(32888);  // no walk starts: the menu keeps its text
  EXPECT_FALSE(f.j.Has("menu 32888 290"));
  EXPECT_EQ(f.j.Count("timer 5"), 0);
  f.StartSession(kSessionSingleTarget);
  f.j.calls.clear();
  f.core.SettingsPart().OnProjectionProperties();  // Cancel: the cycle resumes
  EXPECT_TRUE(f.j.Has("relaunch"));
  EXPECT_EQ(f.app.ArcadeOptions, 0x0Du);
  // The frame's own gun-motion runner without windows answers Cancel.
  vk::testing::StartedApp started;
  cycle_test::NoWindow window;
  QuietViews views;
  cycle_test::NoChooser chooser;
  cycle_test::NoSleep sleep;
  QuietSessionWindow sessionWindow;
  UserAccessGate access{*started.app};
  WindowlessFrame bare(*started.app, window, views, chooser, sleep, sessionWindow, access);
  EXPECT_NE(bare.RunGunMotionSettings(3).result, 1);
}

}  // namespace
