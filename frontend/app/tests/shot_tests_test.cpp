#include "app/shot_tests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/frame_core.h"
#include "app/target_panes.h"
#include "app/target_shot.h"
#include "data/gun_details.h"
#include "data/layout_items.h"
#include "foundation/app_platform.h"
#include "foundation/equipment.h"
#include "cycle_fakes.h"
#include "frame_fakes.h"
#include "memory_platform.h"

namespace {

using vk::testing::StartedApp;

using cycle_test::Journal;
using cycle_test::Narrow;
using cycle_test::NoChooser;
using cycle_test::NoSleep;
using cycle_test::NoWindow;

// The target cycle's engine: launches and stops are recorded, the rest does nothing.
struct Engine : QuietCycleEngine {
  Journal& j;
  explicit Engine(Journal& journal) : j(journal) {}
  int launchResult = 0;
  int DeviceType() override { return 2; }
  void DeleteSceneObjects() override { j.Add("deleteScene"); }
  void SimStop(int code) override { j.Add("simStop " + std::to_string(code)); }
  void ShowShooterInMainView(int stand, int station) override {
    j.Add("shooter " + std::to_string(stand) + " " + std::to_string(station));
  }
  void PrepareTrap(int trap, int flags, CShootingSession*) override {
    j.Add("prepare " + std::to_string(trap) + " " + std::to_string(flags));
  }
  void ClearPendingShot() override { j.Add("clearPending"); }
  std::vector<TrapAnchorError> AnchorTraps(int, int, int) override { return {}; }  // anchors: not under test here
  int DrawClayPath(int, const ClayDrawRequest&, int* id) override {
    *id = 1;
    return 0;
  }
  int SimPlay(int a, int b, unsigned, int, int, double, int) override {
    j.Add("cyclePlay " + std::to_string(a) + " " + std::to_string(b));
    return 0;
  }
  int SimLaunch() override {
    j.Add("launch");
    return launchResult;
  }
  int CurrentHead() override { return 1; }
  int HeadForTrap(int) override { return 1; }
};

struct Panels : QuietCyclePanels {
  Journal& j;
  explicit Panels(Journal& journal) : j(journal) {}
  void SetStatusText(const CString& text) override { j.Add("status " + Narrow(text)); }
  void RefreshRoomPlans() override {}                                     // anchors: not under test here
  void RefreshStatusLine() override {}                                    // the status line: not under test here
  void ShowAnchorErrors(const std::vector<TrapAnchorError>&) override {}  // anchors: not under test here
};

// The window's clock, chance and timers: tests move the clock and fire the timers that are set.
struct Clock : QuietCycleSystem {
  Journal& j;
  explicit Clock(Journal& journal) : j(journal) {}
  std::uint32_t now = 5000000;
  std::map<unsigned, unsigned> timers;
  std::deque<int> randoms;  // then `random`
  int random = 0;
  int boxAnswer = msgbox::kIdOk;
  std::vector<std::string> boxes, errors;
  void SetTimer(unsigned id, unsigned ms) override {
    timers[id] = ms;
    j.Add("timer " + std::to_string(id) + " " + std::to_string(ms));
  }
  void KillTimer(unsigned id) override {
    if (timers.erase(id)) j.Add("kill " + std::to_string(id));
  }
  std::uint32_t TickCount() override { return now; }
  int Random() override {
    if (randoms.empty()) return random;
    const int r = randoms.front();
    randoms.pop_front();
    return r;
  }
  void Sleep(int ms) override { j.Add("sleep " + std::to_string(ms)); }
  int ShowMessageBox(const CString& text, const CString& caption, unsigned style) override {
    boxes.push_back(Narrow(text) + "|" + Narrow(caption) + "|" + std::to_string(style));
    j.Add("box " + Narrow(text));
    return boxAnswer;
  }
  void ReportEngineError(int error, const wchar_t* operation) override {
    errors.push_back(std::to_string(error) + " " + Narrow(operation));
  }
  void PlaySoundFile(const wchar_t* name, unsigned) override { j.Add("sound " + Narrow(name)); }
  // "m<n>" with its items after bars.
  CString RootMessage(int n, const std::vector<CString>& items) override {
    CString text;
    text.Format(L"m%d", n);
    for (const CString& item : items) text += L"|" + item;
    return text;
  }
  void PostFrameMessage(unsigned message, std::uintptr_t wParam, std::intptr_t) override {
    j.Add("post " + std::to_string(message - 0x400) + " " + std::to_string(wParam));
  }
};

// The shot tests' engine and windows: every call recorded, shots computed as each test says.
struct ShotPort : ShotTestPort {
  Journal& j;
  explicit ShotPort(Journal& journal) : j(journal) {}
  std::map<int, int> stopResults;  // by code, else 0
  int playResult = 0;
  int shotResult = 0, perfectResult = 0;
  float perfectDirection[3] = {0.6f, 0.0f, -0.8f};
  // What each VKShot computes: lead and line distances and the miss distance.
  float lead = 0, line = 0, miss = 0;
  std::uint16_t broken = 1;
  // Where the engine aims a record without a spot (x -1): at the clay, whatever its direction.
  float clayDirection[3] = {0.0f, 0.28f, -0.96f};
  std::vector<ShotRecord> shots, perfect, plays, drawn;
  int sideWidth = 260;
  bool aim = false;
  double aimAngles[2] = {};
  bool projector = false;
  int projectorMs = 0;

  int StopUnit(int code) override {
    j.Add("stop " + std::to_string(code));
    auto it = stopResults.find(code);
    return it == stopResults.end() ? 0 : it->second;
  }
  void SendSimValues() override { j.Add("simValues"); }
  int PlayWithShotRequest(int a, int b, const ShotRecord& request) override {
    j.Add("play " + std::to_string(a) + " " + std::to_string(b));
    plays.push_back(request);
    return playResult;
  }
  int Shot(int trap, ShotRecord& record) override {
    j.Add("shot " + std::to_string(trap));
    if (record.spotX == -1) {
      record.options |= kShotAimAtClay;
      std::memcpy(record.gunDirection, clayDirection, sizeof clayDirection);
    }
    record.leadDistance = lead;
    record.lineDistance = line;
    record.missDistance = miss;
    record.broken = broken;
    shots.push_back(record);
    return shotResult;
  }
  int PerfectShot(int trap, ShotRecord& record) override {
    j.Add("perfect " + std::to_string(trap));
    perfect.push_back(record);
    std::memcpy(record.gunDirection, perfectDirection, sizeof perfectDirection);
    return perfectResult;
  }
  void SetMainView() override { j.Add("mainView"); }
  void DrawShotObjects(const ShotRecord& record) override {
    j.Add("drawShot");
    drawn.push_back(record);
  }
  void ShowResult(int trap, const ShotRecord&, int message, unsigned flags) override {
    char text[64];
    std::snprintf(text, sizeof text, "result %d %d 0x%x", trap, message, flags);
    j.Add(text);
  }
  void RepaintMainView() override { j.Add("repaint"); }
  void ShowMainViewText(const CString& text) override { j.Add("viewText " + Narrow(text)); }
  CString FormatDistance(double metres) override {
    CString text;
    text.Format(L"%.2fm", metres);
    return text;
  }
  int SidePaneWidth() override { return sideWidth; }
  void SetSidePaneWidth(int width) override {
    sideWidth = width;
    j.Add("sideWidth " + std::to_string(width));
  }
  void ShowMainFormInSidePanel() override { j.Add("mainForm"); }
  void ShowStandWindow() override { j.Add("standWindow"); }
  bool GunMotionAim(double* h, double* v) override {
    *h = aimAngles[0];
    *v = aimAngles[1];
    return aim;
  }
  bool ProjectorFlightTime(int* ms) override {
    *ms = projectorMs;
    return projector;
  }
};

// The first-shot slots that the after-shot display reads, as filled.
struct SlotPanes : QuietTargetPanes {
  std::vector<std::pair<int, SimShotSlot>> filled;
  void FillShotSlot(int slot, const SimShotSlot& record) override { filled.emplace_back(slot, record); }
};

struct Views : QuietViews {
  bool open = true;
  bool IsSimulatorOpen() override { return open; }
};
// The session window: the simulator is ready while the views hold it open.
struct ReadySessionWindow : QuietSessionWindow {
  explicit ReadySessionWindow(Views& v) : views(v) {}
  Views& views;
  bool IsSimulatorReady(bool) override { return views.open; }
};
// The frame, each evaluated shot it is given kept (its trap, whether with a record) before the
// target cycle handles it.
struct TestFrame : WindowlessFrame {
  using WindowlessFrame::WindowlessFrame;
  std::vector<int> resultTraps;
  std::vector<bool> resultHadRecord;
  void OnShotResult(const SimShotSlot* record, const std::uint8_t* result) override {
    std::int32_t trap = 0;
    std::memcpy(&trap, result, sizeof trap);
    resultTraps.push_back(trap);
    resultHadRecord.push_back(record != nullptr);
    WindowlessFrame::OnShotResult(record, result);
  }
};

// Stands 1 to 3, traps 1 to 4: a single, a report pair and a simultaneous pair.
const std::wstring kRigLayout =
    L"#Version 4\r\n#Stand \"S1\", 0, 0, 0, 0\r\n#Stand \"S2\", 0, 0, 0, 0\r\n"
    L"#Stand \"S3\", 0, 0, 0, 0\r\nTRAP 1, \"T1\", 0, 0, 0\r\n"
    L"TRAP 2, \"T2\", 0, 0, 0\r\nTRAP 3, \"T3\", 0, 0, 0\r\nTRAP 4, \"T4\", 0, 0, 0\r\n"
    L"#Target \"Single\", 1, 1, 0, 0, S, 0\r\n#Target \"Report\", 2, 2, 3, 0, R, 0\r\n"
    L"#Target \"Simultaneous\", 3, 3, 4, 0, D, 0\r\n";

struct Rig {
  StartedApp started;
  CAppData& app = *started.app;
  Journal j;
  Engine engine{j};
  Panels panels{j};
  Clock clock{j};
  ShotPort port{j};
  SlotPanes panes;
  NoWindow window;
  Views views;
  NoChooser chooser;
  NoSleep sleep;
  ReadySessionWindow sessionWindow{views};
  UserAccessGate access{app};
  TestFrame core{app, window, views, chooser, sleep, sessionWindow, access, Ports()};
  // The current shooter's gun (the users list owns both).
  CGunDetails* gun = nullptr;
  WindowlessPorts Ports() {
    WindowlessPorts ports;
    ports.cycleEngine = &engine;
    ports.cyclePanels = &panels;
    ports.cycleSystem = &clock;
    ports.shotTests = &port;
    ports.targetPanes = &panes;
    return ports;
  }
  Rig() {
    app.WalkBetweenStands = 0;
    app.AutoReleaseInterval = 0;
    app.AutoReleaseSound = 0;
    app.TrapDelay = 0;
    app.RandomLaunchDelay = 0;
    app.VoiceReleaseDelay = 0;
    app.OnReportDelay = 0;
    app.ArcadeOptions = 0;
    app.MinConsecutiveShotInterval = 0;
    app.ShotDotSize = 5;
    app.ShowShotResultsMode = 1;
    AddChoke(L"Full", 30, 0.7, 40, 1.0, 7);
    AddChoke(L"Skeet", 20, 0.9, 30, 1.4, 5);
    AddPellet(L"No 9", 2.0, 0.25);
    AddPellet(L"No 7", 2.4, 0.5);
    AddLoad(L"24 g", 24000, {410, 350});
    AddLoad(L"28 g", 28000, {480, 400});
    // Barrel 1 Full, 28 g of No 7, 400 m/s; barrel 2 Skeet, 24 g of No 9, 410 m/s.
    CUserDetails* shooter = AddShooter(app, L"Ann", gun::kShotgun);
    gun = shooter->guns.Get(0);
    gun->barrels[0] = GunBarrel{7, 0, 1, 1, 400, 32, 1, 50, 0, 0.25};
    gun->barrels[1] = GunBarrel{5, 0, 0, 0, 410, 32, 1, 50, 0, 0.125};
    gun->FirstFireBarrel = 1;
    core.SetShooter(shooter, gun, 0);
    // Stands 1 to 3, traps 1 to 4: a single, a report pair and a simultaneous pair.
    EXPECT_EQ(LoadLayoutFromText(core, kRigLayout), -1);
    j.calls.clear();
  }
  void AddChoke(const wchar_t* name, double d1, double p1, double d2, double p2, int key) {
    auto c = std::make_unique<ChokeRecord>();
    c->name = name;
    c->distance1 = d1;
    c->pattern1 = p1;
    c->distance2 = d2;
    c->pattern2 = p2;
    c->key = key;
    app.chokes.push_back(std::move(c));
  }
  void AddPellet(const wchar_t* name, double diameter, double second) {
    auto p = std::make_unique<PelletRecord>();
    p->name = name;
    p->diameter = diameter;
    p->secondValue = second;
    app.pellets.push_back(std::move(p));
  }
  void AddLoad(const wchar_t* name, int weight, const std::vector<int>& counts) {
    auto l = std::make_unique<ShotLoadRecord>();
    l->name = name;
    l->loadWeight = weight;
    l->counts = counts;
    app.shotLoads.push_back(std::move(l));
  }
  ~Rig() { SetSessionActive(false); }
  // A target launched in the demonstration's session (command 32994 checked with "DemoMode" on,
  // shot with the shoot-target command): the frame fires its own automatic shots. Journal cleared.
  void Launched(int target) {
    cycle_test::ArmInDemonstration(app, window, core, target);
    core.ReleaseTarget(true);
    ASSERT_GT(core.CycleState().flightsLaunched, 0);
    j.calls.clear();
  }
};

// ---- the pattern test ------------------------------------------------------------------------

TEST(PatternTest, TheRequestCarriesEachBarrelsValues) {
  struct Case {
    int barrel;
    float velocity, d1, p1, d2, p2, pellets, load, radius, second, poi;
  } cases[] = {
      {1, 400, 30, 0.7f, 40, 1.0f, 400, 28, 0.0012f, 0.5f, 0.25f},
      {2, 410, 20, 0.9f, 30, 1.4f, 410, 24, 0.001f, 0.25f, 0.125f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("barrel " + std::to_string(c.barrel));
    Rig r;
    ASSERT_TRUE(r.core.SelectTarget(2, 0));
    r.j.calls.clear();
    r.core.ShotTestPart().StartPatternTest(c.barrel);
    ASSERT_EQ(r.port.plays.size(), 1u);
    const ShotRecord& q = r.port.plays[0];
    EXPECT_EQ(q.size, 208u);
    EXPECT_FLOAT_EQ(q.muzzleVelocity, c.velocity);
    EXPECT_FLOAT_EQ(q.patternDistance[0], c.d1);
    EXPECT_FLOAT_EQ(q.patternDiameter[0], c.p1);
    EXPECT_FLOAT_EQ(q.patternDistance[1], c.d2);
    EXPECT_FLOAT_EQ(q.patternDiameter[1], c.p2);
    EXPECT_FLOAT_EQ(q.pelletCount, c.pellets);
    EXPECT_FLOAT_EQ(q.loadMass, c.load);
    EXPECT_FLOAT_EQ(q.pelletRadius, c.radius);
    EXPECT_FLOAT_EQ(q.strikeEnergyFactor, c.second);
    EXPECT_FLOAT_EQ(q.impactElevation, c.poi);
    EXPECT_FLOAT_EQ(q.coreFraction, 0.5f);
    EXPECT_FLOAT_EQ(q.verticalAngleRange, 20.0f);
    EXPECT_EQ(q.options, 24);
    EXPECT_EQ(q.barrel, c.barrel);
    // In order: the status, the unit stopped and set again, played with the target's traps,
    // launched, and the wait for a shot.
    const std::vector<std::string> expected = {"status m459", "stop 14", "simValues",
                                               "play 2 3",    "launch",  "timer 9 16000"};
    EXPECT_EQ(r.j.calls, expected);
    EXPECT_EQ(r.core.CycleState().sessionMode, -2);
    EXPECT_EQ(r.core.ShotTestPart().State().patternBarrel, c.barrel);
  }
}

TEST(PatternTest, NothingWithoutTheUnitOrAGun) {
  for (int which = 0; which < 2; ++which) {
    Rig r;
    if (which == 0) r.views.open = false;
    if (which == 1) r.core.SetShooter(AddShooter(r.app, L"Bob"), nullptr, 0);  // a shooter without a gun
    r.core.ShotTestPart().StartPatternTest(1);
    EXPECT_TRUE(r.j.calls.empty());
    EXPECT_EQ(r.core.CycleState().sessionMode, 1);
  }
}

TEST(PatternTest, NoShotFor16SecondsShows417AndArmsAgain) {
  Rig r;
  ASSERT_TRUE(r.core.SelectTarget(1, 0));
  r.core.ShotTestPart().StartPatternTest(2);
  ASSERT_EQ(r.clock.timers.count(kPatternTestTimer), 1u);
  EXPECT_EQ(r.clock.timers[kPatternTestTimer], 16000u);
  r.j.calls.clear();
  r.core.TargetCyclePart().OnTimer(kPatternTestTimer);
  const std::vector<std::string> expiry = {"post 52 0", "kill 9"};
  EXPECT_EQ(r.j.calls, expiry);
  r.j.calls.clear();
  r.core.ShotTestPart().OnPatternTestTimeout();
  ASSERT_EQ(r.clock.boxes.size(), 1u);
  EXPECT_EQ(r.clock.boxes[0], "m417|m1|" + std::to_string(msgbox::kIconInformation));
  EXPECT_EQ(r.j.calls[0], "stop 2");
  EXPECT_TRUE(r.j.Has("play 1 0"));
  EXPECT_TRUE(r.j.Has("timer 9 16000"));
  ASSERT_EQ(r.port.plays.size(), 2u);
  EXPECT_EQ(r.port.plays[1].barrel, 2);
  // A timeout that arrives after the test ended starts nothing.
  r.core.ShotTestPart().EndPatternTest();
  r.j.calls.clear();
  r.clock.boxes.clear();
  r.core.ShotTestPart().OnPatternTestTimeout();
  EXPECT_TRUE(r.j.calls.empty());
  EXPECT_TRUE(r.clock.boxes.empty());
}

TEST(PatternTest, AShotIsComputedDrawnAndAsksForTheNext) {
  Rig r;
  ASSERT_TRUE(r.core.SelectTarget(2, 0));
  r.core.ShotTestPart().StartPatternTest(2);
  ShotRecord block{};
  block.size = 208;
  block.shotTime = 0.75f;
  block.barrel = 2;
  const SimShotSlot record = MakeShotSlot(2, 1, 0, block);
  r.j.calls.clear();
  r.core.ShotTestPart().ShowPatternTestShot(record);
  const std::vector<std::string> expected = {"mainView",          "shot 1",  "drawShot",
                                             "result 2 427 0x21", "repaint", "post 50 2"};
  EXPECT_EQ(r.j.calls, expected);
  ASSERT_EQ(r.port.shots.size(), 1u);
  EXPECT_FLOAT_EQ(r.port.shots[0].shotTime, 0.75f);
  EXPECT_EQ(r.port.shots[0].size, 208u);
  // Outside the pattern test a shot is not the pattern test's.
  r.core.ShotTestPart().EndPatternTest();
  r.j.calls.clear();
  r.core.ShotTestPart().ShowPatternTestShot(record);
  EXPECT_TRUE(r.j.calls.empty());
}

TEST(PatternTest, EndingRestoresAChangedSidePaneAndTheStandWindow) {
  struct Case {
    int widthDuring;
    int standShown;
    int stopResult;
    bool restored, stand, reported;
  } cases[] = {
      {400, 0, 0, true, false, false},
      {260, 1, 60, false, true, false},  // 60: nothing was running
      {260, -1, 7, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.widthDuring));
    Rig r;
    // The stand window hidden (the frame minimised, or design mode) while it was shown or not.
    if (c.standShown >= 0) r.core.WindowOps().StandWindowHidden(c.standShown > 0);
    r.port.sideWidth = 260;
    r.core.ShotTestPart().StartPatternTest(1);
    r.port.sideWidth = c.widthDuring;
    r.port.stopResults[15] = c.stopResult;
    // A pattern shot of the unit, counted as it is evaluated.
    ShotRecord block{};
    block.size = 208;
    const SimShotSlot shot = MakeShotSlot(1, 1, 0, block);
    r.core.ShotsPart().OnEngineEvent(2, &shot);
    ASSERT_EQ(r.core.CycleState().shotsFired, 1);
    r.j.calls.clear();
    r.core.ShotTestPart().EndPatternTest();
    EXPECT_EQ(r.j.calls[0], "stop 15");
    EXPECT_TRUE(r.j.Has("mainForm"));
    EXPECT_TRUE(r.j.Has("kill 9"));
    EXPECT_EQ(r.j.Has("sideWidth 260"), c.restored);
    EXPECT_EQ(r.port.sideWidth, 260);
    EXPECT_EQ(r.j.Has("standWindow"), c.stand);
    EXPECT_EQ(r.clock.errors.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(r.clock.errors[0], "7 EndShotTest");
    }
    EXPECT_EQ(r.core.CycleState().shotsFired, 0);
    EXPECT_EQ(r.core.TargetRun().DisplayedShots(), 0);
    EXPECT_EQ(r.core.CycleState().sessionMode, 1);
  }
}

TEST(PatternTest, APlayTheUnitRefusesIsReportedAndLaunchesNothing) {
  Rig r;
  r.port.playResult = 31;
  r.core.ShotTestPart().StartPatternTest(1);
  ASSERT_EQ(r.clock.errors.size(), 1u);
  EXPECT_EQ(r.clock.errors[0], "31 StartPatternTest - SimPlay");
  EXPECT_FALSE(r.j.Has("launch"));
  EXPECT_EQ(r.clock.timers.count(kPatternTestTimer), 0u);
}

// The units switched while a shot test shows its result: the result is shown again (its text in
// the new units), and on the test plate the shooter is drawn again. Outside a shot test nothing.
TEST(PatternTest, SwitchedUnitsShowTheShotTestsResultAgain) {
  Rig r;
  ASSERT_TRUE(r.core.SelectTarget(2, 0));
  r.core.ShotTestPart().StartPatternTest(2);
  ShotRecord block{};
  block.size = 208;
  r.core.ShotTestPart().ShowPatternTestShot(MakeShotSlot(2, 1, 0, block));
  r.j.calls.clear();
  r.core.ToggleUnits();
  EXPECT_EQ(r.j.Count("result 2 427 0x21"), 1);
  EXPECT_TRUE(r.j.Has("repaint"));
  EXPECT_EQ(r.j.Count("shooter"), 0);  // not on the test plate
  // Ended, the test has no result on show.
  r.core.ShotTestPart().EndPatternTest();
  r.j.calls.clear();
  r.core.ToggleUnits();
  EXPECT_EQ(r.j.Count("result"), 0);

  // On the test plate (its layout's third target, on its second stand): a simulated shot's text
  // again, the shooter at the current stand.
  const CString plate = r.app.testPlateLayoutFile;
  r.started.platform.files.AddFolder(plate.Left(plate.ReverseFind(L'\\')));
  r.started.platform.files.AddFile(plate,
                                   "#Version 4\r\n#Stand \"One\", 0, 0, 0, 0\r\n#Stand \"Two\", 5, 0, 0, 0\r\n"
                                   "TRAP 1, \"Plate\", 0, 15, 0.8, 0, 75, 1, 30, 2, 2, 3, 20\r\n"
                                   "#Target \"A\", 1, 1, 0, 0, S, 10\r\n#Target \"B\", 2, 1, 0, 0, S, 20\r\n"
                                   "#Target \"C\", 2, 1, 0, 0, S, 30\r\n");
  r.core.OnTestPlate();
  ASSERT_TRUE(r.core.TestPlateOn());
  r.port.lead = 0.25f;
  r.port.line = 0.5f;
  r.core.ShotTestPart().SimulateShot(r.gun, 1, -1, 0);
  r.j.calls.clear();
  r.core.ToggleUnits();
  EXPECT_EQ(r.j.Count("viewText m429|0.25m|m442|0.50m|m444"), 1);
  EXPECT_TRUE(r.j.Has("shooter 1 2")) << ::testing::PrintToString(r.j.calls);
  EXPECT_EQ(r.j.Count("shot "), 0);  // shown again, not computed again
  r.core.OnTestPlate();
  ASSERT_FALSE(r.core.TestPlateOn());
  r.j.calls.clear();
  r.core.ToggleUnits();
  EXPECT_EQ(r.j.Count("viewText"), 0);
  EXPECT_EQ(r.j.Count("shooter"), 0);
}

// ---- simulated shots -------------------------------------------------------------------------

TEST(SimulatedShot, TextsForTheFourSignCases) {
  struct Case {
    float lead, line;
    const char* text;
  } cases[] = {
      {0.25f, 0.5f, "m429|0.25m|m442|0.50m|m444||||||0.75m"},
      {-0.25f, 0.5f, "m429|0.25m|m443|0.50m|m444||||||0.75m"},
      {0.25f, -0.5f, "m429|0.25m|m442|0.50m|m445||||||0.75m"},
      {-0.25f, -0.5f, "m429|0.25m|m443|0.50m|m445||||||0.75m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Rig r;
    ASSERT_TRUE(r.core.SelectTarget(2, 0));
    r.port.lead = c.lead;
    r.port.line = c.line;
    r.port.miss = -0.75f;
    r.j.calls.clear();
    r.core.ShotTestPart().SimulateShot(r.gun, 1, -1, 0);
    EXPECT_TRUE(r.j.Has(std::string("viewText ") + c.text));
    EXPECT_TRUE(r.j.Has("status POI SightAngle=0.25"));
    // Trap A of the current target, prepared first, then computed, drawn and repainted.
    EXPECT_EQ(r.j.calls[0], "clearPending");
    EXPECT_TRUE(r.j.Has("prepare 2 0"));
    EXPECT_TRUE(r.j.Has("shot 2"));
    EXPECT_TRUE(r.j.Has("drawShot"));
    EXPECT_TRUE(r.j.Has("repaint"));
  }
}

TEST(SimulatedShot, TheRequestAimsAtTheClayWithTheBarrelsOrder) {
  struct Case {
    int firstFire, barrel;
    int order;
    float velocity;
  } cases[] = {{1, 1, 1, 400}, {1, 2, 2, 410}, {2, 2, 1, 410}, {2, 1, 2, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE("first fire " + std::to_string(c.firstFire) + " barrel " + std::to_string(c.barrel));
    Rig r;
    ASSERT_TRUE(r.core.SelectTarget(1, 0));
    r.gun->FirstFireBarrel = c.firstFire;
    r.core.ShotTestPart().SimulateShot(r.gun, c.barrel, 3, 0);
    ASSERT_EQ(r.port.shots.size(), 1u);
    const ShotRecord& q = r.port.shots[0];
    EXPECT_TRUE(r.j.Has("shot 3"));
    EXPECT_EQ(q.barrel, c.order);
    EXPECT_FLOAT_EQ(q.muzzleVelocity, c.velocity);
    EXPECT_EQ(q.spotX, -1);
    EXPECT_EQ(q.size, 208u);
    EXPECT_FLOAT_EQ(q.coreFraction, 0.5f);
    EXPECT_FLOAT_EQ(q.verticalAngleRange, 20.0f);
  }
}

TEST(SimulatedShot, AnEngineErrorIsReportedAndShowsNothing) {
  Rig r;
  ASSERT_TRUE(r.core.SelectTarget(1, 0));
  r.port.shotResult = 15;
  r.core.ShotTestPart().SimulateShot(r.gun, 1, -1, 0);
  ASSERT_EQ(r.clock.errors.size(), 1u);
  EXPECT_EQ(r.clock.errors[0], "15 SimulateShot - VKShot");
  EXPECT_FALSE(r.j.Has("drawShot"));
  EXPECT_EQ(r.j.Count("viewText"), 0);
}

TEST(SimulatedShot, AtAllTargetsEndsOnTheTargetThatWasCurrent) {
  Rig r;
  ASSERT_TRUE(r.core.SelectTarget(2, 0));
  r.j.calls.clear();
  r.core.ShotTestPart().SimulateShotsAtAllTargets(r.gun, 2);
  EXPECT_EQ(r.j.calls[0], "deleteScene");
  // One shot at trap A of each target, in order.
  std::vector<std::string> shots;
  for (const std::string& call : r.j.calls)
    if (call.rfind("shot ", 0) == 0) shots.push_back(call);
  const std::vector<std::string> expected = {"shot 1", "shot 2", "shot 3"};
  EXPECT_EQ(shots, expected);
  EXPECT_EQ(r.core.CycleState().currentTarget, 2);
  EXPECT_EQ(r.core.CycleState().trapA, 2);
  EXPECT_EQ(r.core.CycleState().trapB, 3);
  EXPECT_EQ(r.j.calls.back(), "repaint");
}

// ---- automatic shots -------------------------------------------------------------------------

TEST(AutoShot, TheDirectionsErrorStaysWithinItsBoundsAndKeepsY) {
  struct Case {
    int rx, rz;
  } cases[] = {{0, 0}, {32767, 32767}, {0, 32767}, {16384, 1}, {12345, 23456}};
  const float perfect[3] = {0.48f, 0.6f, -0.64f};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rx) + " " + std::to_string(c.rz));
    Rig r;
    r.Launched(1);
    std::memcpy(r.port.perfectDirection, perfect, sizeof perfect);
    r.clock.randoms = {c.rx, c.rz};
    r.core.FireAutoShot();
    ASSERT_EQ(r.port.shots.size(), 1u);
    const float* d = r.port.shots[0].gunDirection;
    EXPECT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1.0, 1e-5);
    // Undo the normalisation by y, which the error leaves alone.
    const double scale = perfect[1] / d[1];
    const double ex = d[0] * scale - perfect[0], ez = d[2] * scale - perfect[2];
    EXPECT_NEAR(ex, c.rx / 32767.0 * 0.03 - 0.015, 1e-5);
    EXPECT_NEAR(ez, c.rz / 32767.0 * 0.03 - 0.015, 1e-5);
    EXPECT_LE(std::fabs(ex), 0.015 + 1e-6);
    EXPECT_LE(std::fabs(ez), 0.015 + 1e-6);
    EXPECT_EQ(r.port.shots[0].options, 0x28);
    EXPECT_EQ(r.port.perfect[0].options, 6);
    // Shot with a spot: without one the engine would aim at the clay and drop the perfect line.
    EXPECT_EQ(r.port.shots[0].spotX, 0);
    EXPECT_EQ(r.port.shots[0].spotY, 0);
  }
}

TEST(AutoShot, NeverMoreShotsThanAllowedOnAPair) {
  for (int allowed : {1, 2}) {
    SCOPED_TRACE("allowed " + std::to_string(allowed));
    Rig r;
    if (allowed == 1) {
      // A bird on target 3's trap A shot with a gun of one shot.
      r.gun->NumShots = 1;
      ASSERT_EQ(LoadLayoutFromText(r.core, kRigLayout + cycle_test::GameLine(3, 3)), -1);
    }
    r.Launched(3);
    ASSERT_EQ(r.core.CycleState().shotsAllowed, allowed);
    // The first shot comes from the release's timer; each shot arms the next while allowed.
    ASSERT_EQ(r.clock.timers.count(kAutoShotTimer), 1u);
    for (int round = 0; round < 6 && r.clock.timers.count(kAutoShotTimer) != 0; ++round)
      r.core.TargetCyclePart().OnTimer(kAutoShotTimer);
    EXPECT_EQ(r.clock.timers.count(kAutoShotTimer), 0u);
    EXPECT_EQ(static_cast<int>(r.port.shots.size()), allowed);
    EXPECT_EQ(r.core.CycleState().shotsFired, allowed);
    // The first at trap A, the second at trap B.
    const std::vector<int> traps = allowed == 1 ? std::vector<int>{3} : std::vector<int>{3, 4};
    EXPECT_EQ(r.core.resultTraps, traps);
    // Fired once more by hand, nothing goes out.
    r.core.FireAutoShot();
    EXPECT_EQ(static_cast<int>(r.port.shots.size()), allowed);
  }
}

TEST(AutoShot, TheNextShotWaits200To600MsPlusTheReportDelay) {
  struct Case {
    int target;
    int random;
    double reportDelay;
    unsigned ms;
  } cases[] = {
      {3, 0, 1.5, 200},  // a simultaneous pair: no report delay
      {3, 32767, 1.5, 600},  {3, 16384, 0, 400},
      {2, 0, 1.5, 1700},  // a report pair: the report delay after the first shot
      {2, 32767, 0.25, 850},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("target " + std::to_string(c.target) + " r " + std::to_string(c.random));
    Rig r;
    r.app.OnReportDelay = c.reportDelay;
    r.Launched(c.target);
    r.clock.randoms = {0, 0, c.random};
    r.core.TargetCyclePart().OnTimer(kAutoShotTimer);
    ASSERT_EQ(r.port.shots.size(), 1u);
    ASSERT_EQ(r.clock.timers.count(kAutoShotTimer), 1u);
    EXPECT_EQ(r.clock.timers[kAutoShotTimer], c.ms);
  }
}

TEST(AutoShot, ASingleClayGetsOneShot) {
  Rig r;
  r.Launched(1);
  r.core.TargetCyclePart().OnTimer(kAutoShotTimer);
  EXPECT_EQ(r.port.shots.size(), 1u);
  EXPECT_EQ(r.clock.timers.count(kAutoShotTimer), 0u);
  EXPECT_EQ(r.core.resultTraps, std::vector<int>{1});
}

TEST(AutoShot, AFailedPerfectShotFiresNothing) {
  Rig r;
  r.Launched(3);
  r.port.perfectResult = 12;
  r.core.TargetCyclePart().OnTimer(kAutoShotTimer);
  EXPECT_EQ(r.port.perfect.size(), 1u);
  EXPECT_TRUE(r.port.shots.empty());
  EXPECT_TRUE(r.core.resultTraps.empty());
  EXPECT_EQ(r.core.TargetRun().ShotsHeard(), 0);
  EXPECT_EQ(r.clock.timers.count(kAutoShotTimer), 0u);
}

TEST(AutoShot, TheShotsTimeIsTheProjectorsOrTheTimeSinceTheLaunch) {
  for (bool projector : {false, true}) {
    SCOPED_TRACE(projector ? "projector" : "no projector");
    Rig r;
    r.Launched(1);
    r.clock.now += 750;
    r.port.projector = projector;
    r.port.projectorMs = 1234;
    r.core.TargetCyclePart().OnTimer(kAutoShotTimer);
    ASSERT_EQ(r.port.perfect.size(), 1u);
    EXPECT_FLOAT_EQ(r.port.perfect[0].shotTime, projector ? 1.234f : 0.75f);
    EXPECT_EQ(r.port.perfect[0].barrel, 1);
  }
}

TEST(AutoShot, TheGunMotionAimGivesTheDirectionInstead) {
  Rig r;
  r.Launched(1);
  r.port.aim = true;
  r.port.aimAngles[0] = 0.1;
  r.port.aimAngles[1] = 0.2;
  r.core.TargetCyclePart().OnTimer(kAutoShotTimer);
  ASSERT_EQ(r.port.shots.size(), 1u);
  const float* d = r.port.shots[0].gunDirection;
  EXPECT_NEAR(d[0], std::cos(0.2) * std::sin(0.1), 1e-6);
  EXPECT_NEAR(d[1], std::sin(0.2), 1e-6);
  EXPECT_NEAR(d[2], -std::cos(0.2) * std::cos(0.1), 1e-6);
  EXPECT_EQ(r.port.shots[0].options, 0x28);
}

TEST(AutoShot, TheAnnouncementCanRefuseIt) {
  Rig r;
  r.Launched(1);
  r.core.ContinueSession();  // the session's next target follows, continuing
  ASSERT_TRUE(r.core.TargetRun().Continuing());
  r.core.TargetCyclePart().OnTimer(kAutoShotTimer);
  EXPECT_EQ(r.port.shots.size(), 1u);  // computed, then refused like a shot of the unit
  EXPECT_TRUE(r.core.resultTraps.empty());
  EXPECT_TRUE(r.panes.filled.empty());
}

TEST(AutoShot, TheResultPartCarriesTrapAndShot) {
  Rig r;
  r.Launched(2);
  r.core.TargetCyclePart().OnTimer(kAutoShotTimer);
  ASSERT_EQ(r.core.resultTraps, std::vector<int>{2});
  EXPECT_EQ(r.core.resultHadRecord, std::vector<bool>{false});
  const SimShotSlot& slot = r.core.ShotTestPart().State().slots[0];
  EXPECT_EQ(slot.U16(kSlotCodeOffset), 0);
  ShotRecord kept;
  std::memcpy(static_cast<void*>(&kept), slot.bytes + kSlotShotOffset, 208);
  EXPECT_EQ(kept.options, 0x28);
  EXPECT_EQ(kept.size, 208u);
}

// The after-shot display counts a kill from the first-shot slot: each automatic shot of a pair
// fills its slot with its evaluated record (trap, code 0, the engine's hit and shot), as the
// unit's evaluated shots do.
TEST(AutoShot, EachShotFillsTheFirstShotSlotWithItsHit) {
  Rig r;
  r.Launched(3);
  ASSERT_EQ(r.core.CycleState().shotsAllowed, 2);
  r.port.broken = 1;
  r.core.TargetCyclePart().OnTimer(kAutoShotTimer);
  r.port.broken = 0;
  r.core.TargetCyclePart().OnTimer(kAutoShotTimer);
  ASSERT_EQ(r.port.shots.size(), 2u);
  ASSERT_EQ(r.panes.filled.size(), 2u);
  const int traps[2] = {3, 4};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto& [slot, record] = r.panes.filled[static_cast<std::size_t>(i)];
    EXPECT_EQ(slot, i);
    const ShotFields fields = ReadShotFields(record);
    EXPECT_EQ(fields.trap, traps[i]);
    EXPECT_EQ(fields.resultCode, 0);
    EXPECT_EQ(fields.hit, i == 0);
    ShotRecord kept;
    std::memcpy(static_cast<void*>(&kept), record.bytes + kSlotShotOffset, 208);
    for (int k = 0; k < 3; ++k)
      EXPECT_FLOAT_EQ(kept.gunDirection[k], r.port.shots[static_cast<std::size_t>(i)].gunDirection[k]) << k;
  }
}

}  // namespace
