// The frame's current shooter, gun and layout: the shot-parameter records of a gun byte for
// byte, the gun applied, the shooter's flags, the station angle, the acoustic release, the
// dialogs' answers (a cancelled muzzle alignment changes nothing), which file a layout load takes
// and what a failed load leaves, and what a reload resets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/current_objects.h"
#include "app/frame_core.h"
#include "frame_fakes.h"
#include "app/layout_loading.h"
#include "app/shortcut_commands.h"
#include "data/layout_services.h"
#include "data/target_round.h"
#include "app/target_panes.h"
#include "cycle_fakes.h"
#include "data/gun_details.h"
#include "data/laser_positions.h"
#include "data/tests/fake_layout_engine.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/equipment.h"
#include "memory_platform.h"
#include "results/online_scorecard.h"
#include "sessions/active_squad.h"
#include "sessions/layout_sessions.h"
#include "sessions/score_card.h"
#include "sessions/shooting_session.h"
#include "simulator/tests/graph_view_fixture.h"

namespace {

using vk::testing::StartedApp;

struct Window : FrameWindowPort {
  std::vector<std::string> calls;
  std::map<unsigned, bool> checks;
  void PostClose() override { calls.push_back("close"); }
  bool IsFrameVisible() override { return true; }
  void ShowFrame(bool) override {}
  void ShowShooter(CUserDetails*, CGunDetails*) override { calls.push_back("shooter"); }
  void PostCommand(unsigned id) override { calls.push_back("post" + std::to_string(id)); }
  bool IsDesignerVisible() override { return false; }
  void ShowHelpPage(const wchar_t*) override {}
  void CheckCommand(unsigned id, bool check) override { checks[id] = check; }
  bool IsCommandChecked(unsigned id) override { return checks[id]; }
  void SetUnitsPaneText(unsigned) override {}
};

struct Views : QuietViews {
  std::vector<std::string> calls;
  std::vector<CString> worlds;  // the engine's world after each load asked
  std::vector<CString> refused;
  int SetEnvironment(View view, CGunDetails*, double) override {
    calls.push_back("env" + std::to_string(view));
    return 0;
  }
  bool LoadWorld(const CString& path, int) override {
    calls.push_back("world");
    for (const CString& r : refused)
      if (r.CompareNoCase(path) == 0) return false;
    worlds.push_back(path);
    return true;
  }
  void Render(View, int mode) override { calls.push_back("render" + std::to_string(mode)); }
  GraphView* mainView = nullptr;  // a real view on the fake engine, when a test gives one
  void SetStandView(View view) override {
    calls.push_back("stand" + std::to_string(view));
    if (mainView != nullptr && view == kMainView) mainView->SetStandView();
  }
};

struct Chooser : LayoutChooserPort {
  Result answer;  // Cancel unless a test sets one
  Result Run(const CString&, int mode) override {
    EXPECT_EQ(mode, 7);
    return answer;
  }
};
struct Sleeper : SleepPort {
  int total = 0;
  void Sleep(int milliseconds) override { total += milliseconds; }
};

struct Objects : CurrentObjectsPort {
  std::uint8_t records[kShotParameterRecordsSize] = {};
  std::vector<std::string> calls;
  std::vector<CString> warnings;
  MuzzleAlignmentAnswer alignment;
  AutoReleaseAnswer autoRelease;
  bool ready = true;
  bool dialogSawDemonstration = false;
  double intervalDuringDialog = 0;
  CAppData* app = nullptr;
  std::uint8_t* ShotParameterRecords() override { return records; }
  void ShowWarningText(const CString& text) override { warnings.push_back(text); }
  void SendAcousticThreshold(int threshold) override { calls.push_back("threshold" + std::to_string(threshold)); }
  void StartSoundLevelMeter(const CString&, int threshold) override {
    calls.push_back("meter" + std::to_string(threshold));
  }
  bool IsSimulatorReady() override { return ready; }
  void SimStop(int code) override { calls.push_back("simstop" + std::to_string(code)); }
  void KillFrameTimer(unsigned id) override { calls.push_back("kill" + std::to_string(id)); }
  void StartFrameTimer(unsigned id, unsigned ms) override {
    calls.push_back("timer" + std::to_string(id) + " " + std::to_string(ms));
  }
  bool SaveUsersFile() override {
    calls.push_back("save");
    return true;
  }
  MuzzleAlignmentAnswer RunAlignMuzzle(CGunDetails& gun, bool standAlone) override {
    calls.push_back(std::string("align ") + (standAlone ? "alone" : "session") + " nofire" +
                    std::to_string(gun.NoFireTime));
    return alignment;
  }
  double intervalShown = 0;
  AutoReleaseAnswer RunAutoRelease(bool demonstration, double interval) override {
    dialogSawDemonstration = demonstration;
    intervalShown = interval;
    intervalDuringDialog = app->AutoReleaseInterval;
    calls.push_back("autorelease");
    return autoRelease;
  }
  VoiceReleaseAnswer voiceRelease;
  VoiceReleaseAnswer RunVoiceReleaseSetup() override {
    calls.push_back("voicerelease");
    return voiceRelease;
  }
};

struct LayoutWindow : LayoutLoadingPort {
  // What the window was told so far forgotten (a test's own set-up).
  void Forget() {
    calls.clear();
    status.clear();
    titles.clear();
    enabled.clear();
    focused = roomRefreshes = 0;
  }
  std::vector<std::string> calls;
  std::vector<unsigned> status;
  std::vector<CString> titles;
  std::map<unsigned, bool> enabled;
  unsigned scoring = 0;
  void ShowLayoutStatus(unsigned message) override { status.push_back(message); }
  void ShowLayoutCaptions(const CString&, const CString&) override { calls.push_back("captions"); }
  void SetLayoutTitle(const CString& name) override { titles.push_back(name); }
  void SetScoringText(unsigned message) override { scoring = message; }
  void EnableLayoutCommand(unsigned id, bool enable) override { enabled[id] = enable; }
  int focused = 0;
  void FocusMainView() override { ++focused; }
  void FillTargetList() override { calls.push_back("targets"); }
  void ShowNewLayout(bool flyAround) override { calls.push_back(flyAround ? "flyaround" : "front"); }
  void ShowTestPlate(bool on, const CString&) override { calls.push_back(on ? "plate on" : "plate off"); }
  CString designed;
  CString DesignerLayoutPath() override { return designed; }
  void ShowMainViews() override { calls.push_back("main views"); }
  void CloseDesignerWindows() override { calls.push_back("designer closed"); }
  AtaTrapAnswer ata;
  std::vector<double> ataShown;
  AtaTrapAnswer RunAtaTrapSettings(const CWorldDefinition&, const double values[7]) override {
    calls.push_back("ata");
    ataShown.assign(values, values + 7);
    return ata;
  }
  // The discipline tables' dialogs: what they were shown, and the answer (0: Cancel).
  int yardageAnswer = 0, tableAnswer = 0;
  bool optionAnswer = false;
  std::vector<int> yardageShown, tableShown;
  int RunHandicapYardage(int& yardage) override {
    calls.push_back("yardage");
    yardageShown.push_back(yardage);
    if (yardageAnswer == 0) return 2;
    yardage = yardageAnswer;
    return 1;
  }
  int RunOlympicTrapTable(int& table, bool& option) override {
    calls.push_back("olympic");
    return AnswerTable(table, option);
  }
  int RunUniversalTrenchTable(int& table, bool& noMarkedTrap) override {
    calls.push_back("trench");
    return AnswerTable(table, noMarkedTrap);
  }
  int AnswerTable(int& table, bool& option) {
    tableShown.push_back(table * 10 + (option ? 1 : 0));
    if (tableAnswer == 0) return 2;
    table = tableAnswer;
    option = optionAnswer;
    return 1;
  }
  LayoutEngine* engine = nullptr;  // the unit's engine, when a test gives one
  LayoutEngine* UnitLayoutEngine() override { return engine; }
  void RefreshRoomLayout() override { ++roomRefreshes; }
  int roomRefreshes = 0;
};

// FrameCore with the target cycle's and session control's operations recorded.
struct RecordingCore : WindowlessFrame {
  using WindowlessFrame::WindowlessFrame;
  std::vector<std::string> ops;
  bool SelectTarget(int target, int refresh) override {
    ops.push_back("select" + std::to_string(target));
    return FrameCore::SelectTarget(target, refresh);
  }
  void RelaunchCurrentTarget() override { ops.push_back("relaunch"); }
  void ArmArcadeShooting(int mode) override { ops.push_back("arcade" + std::to_string(mode)); }
  void ClearViewMessages() override { ops.push_back("clearmessages"); }
  void StopTarget() override { ops.push_back("stop"); }
  int anchorAnswer = 0;  // 1: the anchor points dialog ends with OK
  // What the dialog's OK writes into the layout it was given (the frame's, as the views see it).
  std::function<void(CWorldDefinition&)> anchorChanges;
  int RunAnchorPointsDialog() override {
    if (anchorAnswer == 1 && anchorChanges) anchorChanges(*GetLayout());
    return anchorAnswer;
  }
};

const char kLayout[] =
    "#Version 4\r\n#Info Three targets\r\n#Stand \"One\", 0, 0, 0, 0\r\n#Stand \"Two\", 5, 0, 0, 0\r\n"
    "TRAP 1, \"Trap\", 0, 15, 0.8, 0, 75, 1, 30, 2, 2, 3, 20\r\n"
    "#Target \"A\", 1, 1, 0, 0, S, 10\r\n#Target \"B\", 2, 1, 0, 0, S, 20\r\n#Target \"C\", 1, 1, 0, 0, S, 30\r\n";

// The online card's upload dialog: each request kept, the upload answered with Cancel.
struct CardHost : ScorecardHost {
  std::vector<ScorecardUploadRequest> dialogs;
  ScorecardLayout CurrentLayout() override { return ScorecardLayout(); }
  void GetCounters(int* hits, int* clays) override { *hits = *clays = 0; }
  ScorecardDate Today() override { return ScorecardDate(); }
  void WarnAlreadyUploaded() override { dialogs.emplace_back(); }
  ScorecardUploadResult RunUploadDialog(const ScorecardUploadRequest& request) override {
    dialogs.push_back(request);
    return ScorecardUploadResult();
  }
  int TestLogin(const CString&, const CString&) override { return 0; }
  void OpenWebsite() override {}  // no site in these tests
};
// The frame's online card as the window build makes it, over the recording dialog.
struct CardMaker : OnlineScorecardMaker {
  CardHost host;
  std::unique_ptr<OnlineScorecard> Make(CUserDetails* shooter) override {
    return std::make_unique<COnlineScorecard>(shooter, host);
  }
};

struct Frame {
  StartedApp started;
  CAppData& app = *started.app;
  vk::testing::MemoryFileSystem& files = started.platform.files;
  WindowlessPorts Ports(WindowlessPorts ports) {
    ports.scorecards = &cards;
    ports.currentObjects = &objects;
    ports.layoutLoading = &layoutWindow;
    return ports;
  }
  Window window;
  Views views;
  Chooser chooser;
  Sleeper sleep;
  Objects objects;
  LayoutWindow layoutWindow;
  QuietSessionWindow sessionWindow;
  UserAccessGate access{app};
  CardMaker cards;
  RecordingCore core;
  ~Frame() { SetSessionActive(false); }
  // A session of the type started as the start command starts one, the unit ready (a running
  // one stopped first; the squad's made by a plain session, as the squad side hands its own over).
  void StartSession(int type) {
    sessionWindow.simulatorReady = true;
    FrameSessionControl& control = core.SessionControl();
    control.SetSessionMaker(SessionKind::kSquad, [] { return std::make_unique<CShootingSession>(); });
    if (core.TargetRun().SessionRunning()) control.StartSession(type, 0);
    ASSERT_TRUE(control.StartSession(type, 0));
  }
  // A layout of two stands read, its targets 1 to n on stand 2.
  void AddTargets(int n) {
    std::wstring text = L"#Version 4\r\n#Stand \"S1\", 0, 0, 0, 0\r\n#Stand \"S2\", 0, 0, 0, 0\r\n";
    for (int t = 1; t <= n; ++t) text += L"#Target \"T" + std::to_wstring(t) + L"\", 2, 0, 0, 0, S, 0\r\n";
    ASSERT_EQ(LoadLayoutFromText(core, text), -1);
  }

  // The ports a test drives given here, made before the frame.
  explicit Frame(WindowlessPorts given = {})
      : core{app, window, views, chooser, sleep, sessionWindow, access, Ports(given)} {
    objects.app = &app;
    app.chokes.clear();
    app.pellets.clear();
    app.shotLoads.clear();
    AddChoke(L"Skeet", 20, 0.7, 35, 1.1, 5);
    AddChoke(L"Full", 25, 0.5, 40, 0.9, 7);
    AddPellet(L"No 7", 2.4, 1.5);
    AddPellet(L"No 9", 2.0, 1.2);
    AddLoad(L"24 g", 24000, {300, 450});
    AddLoad(L"28 g", 28000, {350, 520});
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
  // A shotgun: barrel 1 Full, 28 g of No 7; barrel 2 Skeet, 24 g of No 9.
  std::unique_ptr<CGunDetails> Gun(const wchar_t* name = L"Miroku") {
    auto gun = std::make_unique<CGunDetails>(app, gun::kShotgun);
    gun->name = name;
    gun->barrels[0] = GunBarrel{7, 0, 1, 0, 400, 32, 1, 50, 0, 0.25};
    gun->barrels[1] = GunBarrel{5, 0, 0, 1, 410, 32, 1, 50, 0, 0.125};
    gun->horizontalPoiAngle[0] = 0.5;
    gun->horizontalPoiAngle[1] = -0.75;
    return gun;
  }
  // The frame started on the layout file as window creation starts on "WDFName": its path current
  // and its world in the views; the reload is the caller's.
  void StartOn(const CString& path) {
    app.WDFName = path;
    ASSERT_TRUE(core.ChooseStartLayout());
  }
  CUserDetails* AddUser(const wchar_t* name, int guns) {
    auto user = std::make_unique<CUserDetails>(app, name);
    user->eyeHeight = 1.75;
    for (int i = 0; i < guns; ++i) user->guns.Add(Gun(i == 0 ? L"Miroku" : L"Beretta"));
    return Users(app).Add(std::move(user));
  }
  CString LayoutPath(const wchar_t* name) const { return app.layoutsFolder + name; }
};

// ---- the shot-parameter records ----------------------------------------------------------------

struct ExpectedBarrel {
  float velocity, d1, d2, p1, p2, pellets, mass, radius, strike, elevation;
  std::int16_t number;
  float lateral;
};

// The record as the engine reads it: what the gun writes over a record filled with fill.
std::vector<std::uint8_t> Expected(const ExpectedBarrel& b, std::uint8_t fill) {
  std::vector<std::uint8_t> r(kShotParameterRecordSize, fill);
  auto put = [&r](std::size_t offset, auto value) { std::memcpy(r.data() + offset, &value, sizeof value); };
  put(0, std::uint32_t{248});
  put(4, std::uint32_t{0});
  put(12, b.velocity);
  put(16, b.d1);
  put(20, b.d2);
  put(24, b.p1);
  put(28, b.p2);
  put(32, 0.5f);
  put(36, b.pellets);
  put(40, b.mass);
  put(44, b.radius);
  put(48, b.strike);
  put(52, 20.0f);
  put(56, b.elevation);
  put(62, b.number);
  put(112, std::uint32_t{0});
  put(116, std::uint32_t{0});
  put(208, b.lateral);
  return r;
}

std::vector<std::uint8_t> RecordOf(const std::uint8_t* records, int n) {
  const std::uint8_t* r = records + (n - 1) * kShotParameterRecordSize;
  return {r, r + kShotParameterRecordSize};
}

TEST(ShotParameterRecords, BarrelsByteForByte) {
  // Barrel 1: Full (25, 0.5, 40, 0.9), 28 g (28000) of No 7 (350 pellets, 2.4 mm, 1.5).
  const ExpectedBarrel barrel1{400, 25, 40, 0.5f, 0.9f, 350, 28, 0.0012f, 1.5f, 0.25f, 1, 0.5f};
  // Barrel 2: Skeet (20, 0.7, 35, 1.1), 24 g of No 9 (450 pellets, 2.0 mm, 1.2).
  const ExpectedBarrel barrel2{410, 20, 35, 0.7f, 1.1f, 450, 24, 0.001f, 1.2f, 0.125f, 2, -0.75f};
  struct Case {
    const char* what;
    int firstFire, configuration;
    ExpectedBarrel first, second;
  } cases[] = {
      {"first fire 1", 1, gun::kOverAndUnder, barrel1, barrel2},
      {"first fire 2", 2, gun::kOverAndUnder, barrel1, barrel2},
      {"single barrel", 1, gun::kSingleBarrel, barrel1, barrel1},
      {"single barrel, first fire 2", 2, gun::kSingleBarrel, barrel1, barrel1},
  };
  for (Case& c : cases) {
    Frame f;
    auto gun = f.Gun();
    gun->FirstFireBarrel = c.firstFire;
    gun->BarrelConfiguration = c.configuration;
    if (c.firstFire == 2) {
      c.first.number = 2;
      c.second.number = c.configuration == gun::kSingleBarrel ? 2 : 1;
    }
    std::uint8_t records[kShotParameterRecordsSize];
    std::memset(records, 0xAB, sizeof records);
    EXPECT_EQ(WriteShotParameterRecords(records, *gun, f.app), 0u) << c.what;
    EXPECT_EQ(RecordOf(records, 1), Expected(c.first, 0xAB)) << c.what;
    EXPECT_EQ(RecordOf(records, 2), Expected(c.second, 0xAB)) << c.what;
  }
}

TEST(ShotParameterRecords, AMissingChokeTakesTheTablesFirstNotThePreviousGuns) {
  Frame f;
  std::uint8_t records[kShotParameterRecordsSize];
  std::memset(records, 0xAB, sizeof records);
  // Another gun's values first: both barrels Full.
  auto previous = f.Gun(L"Previous");
  previous->barrels[1].choke = 7;
  WriteShotParameterRecords(records, *previous, f.app);
  auto gun = f.Gun();
  gun->barrels[1].choke = 99;
  EXPECT_EQ(WriteShotParameterRecords(records, *gun, f.app), 2u);
  // Barrel 2 has Skeet, the table's first choke, not the previous gun's Full.
  const ExpectedBarrel barrel2{410, 20, 35, 0.7f, 1.1f, 450, 24, 0.001f, 1.2f, 0.125f, 2, -0.75f};
  EXPECT_EQ(RecordOf(records, 2), Expected(barrel2, 0xAB));

  // Loads and pellets outside their tables give 0, not what was there.
  gun->barrels[1].choke = 5;
  gun->barrels[1].shotWeight = 9;
  gun->barrels[1].shotSize = -1;
  EXPECT_EQ(WriteShotParameterRecords(records, *gun, f.app), 0u);
  const ExpectedBarrel empty{410, 20, 35, 0.7f, 1.1f, 0, 0, 0, 0, 0.125f, 2, -0.75f};
  EXPECT_EQ(RecordOf(records, 2), Expected(empty, 0xAB));
}

TEST(ApplyGunParameters, RecordsSettingsAndAWarningNamingTheGun) {
  Frame f;
  CUserDetails* ann = f.AddUser(L"Ann", 1);
  CGunDetails* gun = ann->guns.Get(0);
  gun->barrelLength = 0.76;
  gun->muzzleAdjustment[0] = 0.25;
  gun->muzzleAdjustment[1] = -0.5;
  InstallSession(f.core, std::make_unique<CShootingSession>());
  f.core.ApplyGunParameters(ann, gun, nullptr);
  EXPECT_TRUE(f.objects.warnings.empty());
  EXPECT_FLOAT_EQ(f.app.environment.barrelLength, 0.76f);
  EXPECT_FLOAT_EQ(f.app.environment.muzzleAngles[0], 0.25f);
  EXPECT_FLOAT_EQ(f.app.environment.muzzleAngles[1], -0.5f);
  EXPECT_FLOAT_EQ(f.app.ShooterHeight, 1.75f);
  EXPECT_FLOAT_EQ(f.app.UsableWall, 1.75f);
  std::uint16_t barrel = 0;
  std::memcpy(&barrel, f.objects.records + 62, 2);
  EXPECT_EQ(barrel, 1);

  gun->barrels[0].choke = 42;
  f.core.ApplyGunParameters(ann, gun, nullptr);
  ASSERT_EQ(f.objects.warnings.size(), 1u);
  EXPECT_NE(f.objects.warnings[0].Find(L"\"Miroku\""), -1);
}

// ---- the shooter --------------------------------------------------------------------------------

// A session that finished stays installed but runs no target: the shooter's change selects the
// target as without a session, and only a running session's target is launched again.
TEST(SetShooterFlags, ApplyRelaunchOrSelectByFlagsAndSession) {
  enum SessionState { kNone, kFinished, kRunning };
  struct Case {
    int flags;
    SessionState session;
    int sessionMode;
    std::vector<std::string> ops;
    bool environment;
  } cases[] = {
      {0, kNone, 1, {}, false},
      {1, kNone, 1, {"select2", "arcade2"}, true},  // the selection arms arcade shooting, idle
      {1, kRunning, 1, {"relaunch"}, true},
      {1, kFinished, 1, {"select2", "arcade2"}, true},
      {9, kRunning, 1, {}, true},
      {1, kFinished, 5, {"relaunch"}, true},  // a squad's, finished
      {9, kNone, 1, {}, true},
  };
  for (const Case& c : cases) {
    Frame f;
    CUserDetails* ann = f.AddUser(L"Ann", 2);
    f.AddTargets(3);
    ASSERT_TRUE(f.core.SelectTarget(2, 0));
    if (c.session != kNone) f.StartSession(c.sessionMode);
    if (c.session == kFinished) f.core.FinishSession(false);
    ASSERT_EQ(f.core.CycleState().sessionMode, c.sessionMode);
    ASSERT_EQ(f.core.TargetRun().SessionRunning(), c.session == kRunning);
    f.core.ops.clear();
    f.views.calls.clear();
    f.core.SetShooter(ann, ann->guns.Get(1), c.flags);
    EXPECT_EQ(f.core.CurrentGun(), ann->guns.Get(1)) << c.flags;
    EXPECT_EQ(f.core.ops, c.ops) << c.flags << " session " << c.session;
    const bool environment = std::find(f.views.calls.begin(), f.views.calls.end(), "env3") != f.views.calls.end();
    EXPECT_EQ(environment, c.environment) << c.flags;
  }
  // No gun: none current.
  Frame f;
  CUserDetails* bob = f.AddUser(L"Bob", 0);
  f.core.SetShooter(bob, nullptr, 1);
  EXPECT_EQ(f.core.CurrentGun(), nullptr);
}

// ---- station angle, acoustic release ------------------------------------------------------------

TEST(StationAngle, NegativeAnglesWrapAndTheSameAngleDoesNothing) {
  Frame f;
  f.files.AddFile(f.LayoutPath(L"three.wdf"), kLayout);
  f.StartOn(f.LayoutPath(L"three.wdf"));
  ASSERT_EQ(f.core.ReloadCurrentLayout(0), -1);
  ASSERT_TRUE(f.core.SelectTarget(2, 0));
  f.views.calls.clear();
  f.core.SetStationAngle(-90);
  EXPECT_DOUBLE_EQ(f.core.CurrentLayout().GetTarget(2)->viewAngle, 270.0);
  EXPECT_EQ(f.views.calls, std::vector<std::string>{"stand0"});
  f.core.SetStationAngle(270);
  EXPECT_EQ(f.views.calls.size(), 1u);
  // Without a current target, target 1's angle.
  ASSERT_TRUE(f.core.SelectTarget(0, 0));
  f.core.SetStationAngle(45);
  EXPECT_DOUBLE_EQ(f.core.CurrentLayout().GetTarget(1)->viewAngle, 45.0);
  EXPECT_DOUBLE_EQ(f.core.CurrentLayout().GetTarget(2)->viewAngle, 270.0);
}

TEST(AcousticRelease, AMicrophoneForcesTheUnitsThresholdTo200) {
  struct Case {
    const wchar_t* id;
    int unit, microphone;
    int threshold;
    int microphoneThreshold;
    std::vector<std::string> calls;
  } cases[] = {
      {L"{mic-1}", 120, 35, 200, 35, {"threshold200", "meter35"}},
      {L"", 120, 35, 120, 7, {"threshold120"}},
  };
  for (const Case& c : cases) {
    Frame f;
    f.app.MicrophoneThreshold = 7;
    f.core.ShooterCommands().SetAcousticRelease(c.id, c.unit, c.microphone);
    EXPECT_EQ(f.app.MicrophoneId, CString(c.id));
    EXPECT_EQ(f.app.ARThreshold, c.threshold);
    EXPECT_EQ(f.app.MicrophoneThreshold, c.microphoneThreshold);
    EXPECT_EQ(f.objects.calls, c.calls);
  }
}

// ---- the dialogs --------------------------------------------------------------------------------

TEST(AlignMuzzle, CancelChangesNothingAndOkStoresTheValues) {
  for (const int result : {2, 1}) {
    Frame f;
    CUserDetails* ann = f.AddUser(L"Ann", 1);
    f.core.SetShooter(ann, ann->guns.Get(0), 0);
    CGunDetails& gun = *f.core.CurrentGun();
    gun.NoFireTime = 300;
    gun.muzzleAdjustment[0] = 0.1;
    f.app.ProjectionRestartInterval = 120;
    f.objects.alignment.result = result;
    f.objects.alignment.x = 1.25;
    f.objects.alignment.y = -2.5;
    f.objects.alignment.alignment[0] = 0x5A;
    f.core.OnAlignMuzzle();
    EXPECT_EQ(gun.NoFireTime, 300u) << result;
    const std::vector<std::string> expected =
        result == 1 ? std::vector<std::string>{"kill47", "kill32", "align alone nofire0", "save", "timer47 120000"}
                    : std::vector<std::string>{"kill47", "kill32", "align alone nofire0", "timer47 120000"};
    EXPECT_EQ(f.objects.calls, expected) << result;
    EXPECT_EQ(f.core.ops, std::vector<std::string>{"arcade2"}) << result;
    if (result == 1) {
      EXPECT_TRUE(gun.muzzleAligned);
      EXPECT_DOUBLE_EQ(gun.muzzleAdjustment[0], 1.25);
      EXPECT_DOUBLE_EQ(gun.muzzleAdjustment[1], -2.5);
      EXPECT_DOUBLE_EQ(ann->muzzleAlignment[1], -2.5);
      EXPECT_EQ(gun.muzzleCalibration[0], 0x5A);
      float y = 0;
      std::memcpy(&y, gun.muzzleCalibration + 20, sizeof y);
      EXPECT_FLOAT_EQ(y, -2.5f);
      EXPECT_FLOAT_EQ(f.app.environment.muzzleAngles[0], 1.25f);
    } else {
      EXPECT_FALSE(gun.muzzleAligned);
      EXPECT_DOUBLE_EQ(gun.muzzleAdjustment[0], 0.1);
      EXPECT_DOUBLE_EQ(ann->muzzleAlignment[0], 0.0);
      EXPECT_EQ(gun.muzzleCalibration[0], 0);
    }
  }
}

// In stop motion (entered by its slider, the clays frozen) the alignment arms the unit's shot
// detection with 0: the lasers stay on the frozen clays.
TEST(AlignMuzzle, InStopMotionTheAlignmentArmsWithoutMovingTheLasers) {
  cycle_test::Journal journal;
  cycle_test::FakeStopMotion motion(journal);
  WindowlessPorts given;
  given.stopMotion = &motion;
  Frame f(given);
  CUserDetails* ann = f.AddUser(L"Ann", 1);
  f.core.SetShooter(ann, ann->guns.Get(0), 0);
  const CString three = f.LayoutPath(L"three.wdf");
  f.files.AddFile(three, kLayout);
  ASSERT_TRUE(f.core.LoadLayoutFile(three, 0));
  ASSERT_TRUE(f.core.SelectTarget(1, 0));
  ASSERT_TRUE(f.core.StopMotionPart().ShowStopMotion(300, nullptr, 1));
  ASSERT_TRUE(f.core.TargetRun().StopMotionActive());
  f.core.ops.clear();
  f.core.OnAlignMuzzle();
  EXPECT_EQ(f.core.ops, std::vector<std::string>{"arcade0"});
}

TEST(AlignMuzzle, NotReadyDoesNothingAndASessionIsStoppedAndRelaunched) {
  Frame f;
  CUserDetails* ann = f.AddUser(L"Ann", 1);
  f.core.SetShooter(ann, ann->guns.Get(0), 0);
  f.objects.ready = false;
  f.core.OnAlignMuzzle();
  EXPECT_TRUE(f.objects.calls.empty());

  f.objects.ready = true;
  f.StartSession(kSessionSingleTarget);
  ann->shootingPosition = L'K';
  f.objects.calls.clear();
  f.core.ops.clear();
  f.core.OnAlignMuzzle();
  EXPECT_EQ(f.objects.calls, (std::vector<std::string>{"kill47", "kill32", "simstop22", "align session nofire0"}));
  EXPECT_EQ(f.core.ops, (std::vector<std::string>{"arcade0", "relaunch"}));
  EXPECT_EQ(ann->shootingPosition, L'S');
  // A finished session is still installed: the alignment is the stand-alone one, nothing relaunched.
  f.core.FinishSession(false);
  f.objects.calls.clear();
  f.core.ops.clear();
  f.core.OnAlignMuzzle();
  EXPECT_EQ(f.objects.calls, (std::vector<std::string>{"kill47", "kill32", "align alone nofire0"}));
  EXPECT_EQ(f.core.ops, (std::vector<std::string>{"arcade2"}));
}

// The alignment stops a course walk going on (its launches would take the unit from the dialog)
// and computes the traps' anchor errors again: as the dialog opens while arcade mode's lasers show
// the targets, and after it whenever no session's target runs again.
TEST(AlignMuzzle, AWalkStopsAndTheAnchorErrorsAreComputedAgain) {
  struct WalkGoingOn : QuietCourseWalk {
    int stops = 0;
    bool IsWalking() override { return true; }  // a walk the command started
    void Stop() override { ++stops; }
  };
  struct Case {
    const char* name;
    unsigned arcade;
    int alignOptions;
    bool session;
    int anchorings;  // the anchor errors computed
  } cases[] = {
      {"alone", 0, 0, false, 1},
      {"alone in arcade mode", 1, 0, false, 2},
      {"arcade mode, the gun applied first", 1, 1, false, 1},
      {"a session's target runs again", 1, 0, true, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    cycle_test::Journal journal;
    cycle_test::FakeEngine engine(journal);
    WalkGoingOn walk;
    WindowlessPorts given;
    given.cycleEngine = &engine;
    given.courseWalk = &walk;
    Frame f(given);
    CUserDetails* ann = f.AddUser(L"Ann", 1);
    f.core.SetShooter(ann, ann->guns.Get(0), 0);
    ASSERT_EQ(LoadLayoutFromText(f.core,
                                 L"#Version 4\r\n#Stand \"Peg\", 0, 0, 0, 0\r\n"
                                 L"#Anchor \"Left\", L, -2.5, 4, -0.8, 1.6, 2.2, 1\r\n"
                                 L"TRAP 1, \"One\", 0, 20, 1, 0, 60, 0, 25, 3, 3, 3, 0\r\n"
                                 L"#Target \"Single\", 1, 1, 0, 0, S, 0\r\n"),
              -1);
    ASSERT_TRUE(f.core.SelectTarget(1, 0));
    if (k.session) f.StartSession(kSessionSingleTarget);
    f.app.ArcadeOptions = k.arcade;
    f.app.MuzzleAlignOptions = k.alignOptions;
    journal.calls.clear();
    walk.stops = 0;
    f.core.OnAlignMuzzle();
    EXPECT_EQ(walk.stops, 1);
    EXPECT_EQ(journal.Count("anchor 1 0 target 1"), k.anchorings);
  }
}

TEST(AutoRelease, PausedDuringTheDialogThenTakenOrGivenBack) {
  for (const int result : {1, 2}) {
    Frame f;
    f.app.AutoReleaseInterval = 4.5;
    f.window.checks[32994] = true;
    f.objects.autoRelease = AutoReleaseAnswer{result, 1, 2, 6.0, 30.0, false};
    const int overrideBefore = f.app.AutoReleaseOverride;
    const double soundBefore = f.app.TargetDistanceSound;
    f.core.ShooterCommands().OnAutoReleaseSettings();
    EXPECT_TRUE(f.objects.dialogSawDemonstration);
    EXPECT_DOUBLE_EQ(f.objects.intervalDuringDialog, -4.5);
    EXPECT_DOUBLE_EQ(f.objects.intervalShown, 4.5) << "the dialog shows the release on";
    EXPECT_EQ(f.objects.calls, (std::vector<std::string>{"kill32", "autorelease"}));
    EXPECT_DOUBLE_EQ(f.app.AutoReleaseInterval, result == 1 ? 6.0 : 4.5);
    EXPECT_EQ(f.app.AutoReleaseOverride, result == 1 ? 1 : overrideBefore);
    EXPECT_DOUBLE_EQ(f.app.TargetDistanceSound, result == 1 ? 30.0 : soundBefore);
    EXPECT_EQ(f.window.checks[32994], result != 1);
    EXPECT_EQ(f.core.ops, std::vector<std::string>{"arcade2"});
  }
}

TEST(VoiceRelease, TheMeterIsDisarmedForTheDialogAndOkAppliesTheChoice) {
  struct Meter : SoundMeterPort {
    std::vector<std::string>* calls = nullptr;
    void Arm(int on, int) override { calls->push_back("arm" + std::to_string(on)); }
    bool IsMade() override { return true; }      // a meter is made: its making is not under test here
    void Start(const CString&, int) override {}  // the frame's own start runs through StartSoundLevelMeter
    void StopCapture() override {}               // the same
  };
  struct Case {
    VoiceReleaseAnswer answer;
    std::vector<std::string> calls;
    const wchar_t* id;
    int unit, microphone;
  } cases[] = {
      {{1, L"{mic}", 60, 300}, {"kill32", "arm0", "voicerelease", "threshold200", "meter300"}, L"{mic}", 200, 300},
      {{1, L"", 90, 300}, {"kill32", "arm0", "voicerelease", "threshold90"}, L"", 90, 7},
      {{2, L"{mic}", 60, 300}, {"kill32", "arm0", "voicerelease"}, L"{old}", 50, 7},
  };
  for (const Case& c : cases) {
    Meter meter;
    WindowlessPorts given;
    given.soundMeter = &meter;
    Frame f(given);
    meter.calls = &f.objects.calls;
    f.app.MicrophoneId = L"{old}";
    f.app.ARThreshold = 50;
    f.app.MicrophoneThreshold = 7;
    f.objects.voiceRelease = c.answer;
    EXPECT_TRUE(f.core.RunCurrentObjectsCommand(33006));
    EXPECT_EQ(f.objects.calls, c.calls);
    EXPECT_EQ(f.app.MicrophoneId, CString(c.id));
    EXPECT_EQ(f.app.ARThreshold, c.unit);
    EXPECT_EQ(f.app.MicrophoneThreshold, c.microphone);
    EXPECT_EQ(f.core.ops, std::vector<std::string>{"arcade2"});
  }
}

// ---- the current layout -------------------------------------------------------------------------

TEST(LayoutPath, ResolvedByFlagsAndFolders) {
  const CString data = L"C:\\Data\\";
  const CString layouts = L"C:\\Data\\Layouts4\\";
  struct Case {
    const wchar_t* path;
    int flags;
    std::vector<const wchar_t*> existing;
    const wchar_t* expected;
  } cases[] = {
      // Flag 1: the layouts folder's file of the same name wins over the given one.
      {L"D:\\Other\\X.wdf", 1, {L"D:\\Other\\X.wdf", L"C:\\Data\\Layouts4\\X.wdf"}, L"C:\\Data\\Layouts4\\X.wdf"},
      {L"D:\\Other\\X.wdf", 1, {L"D:\\Other\\X.wdf"}, L"D:\\Other\\X.wdf"},
      // Flag 8 with a missing file: the "CDLayouts" copy before the layouts folder's.
      {L"E:\\Disc\\Y.wdf",
       8,
       {L"C:\\Data\\CDLayouts\\Y.wdf", L"C:\\Data\\Layouts4\\Y.wdf"},
       L"C:\\Data\\CDLayouts\\Y.wdf"},
      {L"E:\\Disc\\Y.wdf", 8, {L"C:\\Data\\Layouts4\\Y.wdf"}, L"C:\\Data\\Layouts4\\Y.wdf"},
      {L"E:\\Disc\\Y.wdf", 8, {}, L"E:\\Disc\\Y.wdf"},
      // Flag 8 with an existing file: the layouts folder still wins, "CDLayouts" is not asked.
      {L"E:\\Disc\\Y.wdf", 8, {L"E:\\Disc\\Y.wdf", L"C:\\Data\\CDLayouts\\Y.wdf"}, L"E:\\Disc\\Y.wdf"},
      // No bits: as given, even when missing.
      {L"D:\\Other\\X.wdf", 2, {L"C:\\Data\\Layouts4\\X.wdf"}, L"D:\\Other\\X.wdf"},
      // A bare name is the file name.
      {L"Z.wdf", 1, {L"C:\\Data\\Layouts4\\Z.wdf"}, L"C:\\Data\\Layouts4\\Z.wdf"},
  };
  for (const Case& c : cases) {
    auto exists = [&c](const CString& p) {
      for (const wchar_t* e : c.existing)
        if (p.CompareNoCase(e) == 0) return true;
      return false;
    };
    EXPECT_EQ(ResolveLayoutPath(c.path, c.flags, data, layouts, exists), CString(c.expected))
        << std::wstring(c.path) << " " << c.flags;
  }
}

TEST(LoadLayoutFile, TakesTheLayoutAndSelectsNoTarget) {
  Frame f;
  CUserDetails* ann = f.AddUser(L"Ann", 1);
  f.core.SetShooter(ann, ann->guns.Get(0), 0);
  const CString other = L"D:\\Other\\three.wdf";
  f.files.AddFile(other, kLayout);
  f.files.AddFile(f.LayoutPath(L"three.wdf"), kLayout);
  // A competition's round started again on the frame's third target, and finished.
  f.AddTargets(3);
  ASSERT_TRUE(f.core.SelectTarget(3, 0));
  f.StartSession(kSessionSingleTarget);
  f.core.FinishSession(false);
  f.StartSession(kSessionRestart);
  f.core.FinishSession(false);
  ASSERT_EQ(f.core.CycleState().sessionMode, 4);
  f.core.ops.clear();
  f.views.worlds.clear();
  f.layoutWindow.calls.clear();
  ASSERT_TRUE(f.core.LoadLayoutFile(other, 3));
  EXPECT_EQ(f.core.CurrentLayoutPath(), f.LayoutPath(L"three.wdf"));
  EXPECT_EQ(f.app.WDFName, f.LayoutPath(L"three.wdf"));
  EXPECT_EQ(f.views.worlds, std::vector<CString>{f.LayoutPath(L"three.wdf")});
  EXPECT_EQ(f.core.CurrentLayout().GetTargetCount(), 3);
  EXPECT_EQ(f.core.CycleState().currentTarget, 0);
  EXPECT_EQ(f.core.CycleState().sessionMode, 1);
  // The selection arms arcade shooting itself, then the load does.
  EXPECT_EQ(f.core.ops, (std::vector<std::string>{"select0", "arcade2", "arcade2"}));
  EXPECT_EQ(f.layoutWindow.calls, (std::vector<std::string>{"captions", "targets", "front"}));
  EXPECT_EQ(f.layoutWindow.status.back(), 452u);

  // Without flag 2 "WDFName" stays.
  f.app.WDFName = L"kept";
  ASSERT_TRUE(f.core.LoadLayoutFile(other, 0));
  EXPECT_EQ(f.core.CurrentLayoutPath(), other);
  EXPECT_EQ(f.app.WDFName, L"kept");
}

// The side panel's first title names the kind of gun of the layout just loaded.
TEST(LoadLayoutFile, TheLayoutSectionTitleFollowsTheLayoutsGun) {
  struct TitlePanes : QuietTargetPanes {
    std::vector<CString> titles;
    void SetSectionTitle(int section, const CString& title) override {
      if (section == 0) titles.push_back(title);
    }
  } panes;
  cycle_test::Journal journal;
  cycle_test::FakeClock system(journal);  // its texts: "m" and the number
  WindowlessPorts given;
  given.cycleSystem = &system;
  given.targetPanes = &panes;
  Frame f(given);
  const CString rifle = f.LayoutPath(L"rifle.wdf");
  f.files.AddFile(rifle, std::string(kLayout) + "#GunType rifle\r\n");
  const CString shotgun = f.LayoutPath(L"three.wdf");
  f.files.AddFile(shotgun, kLayout);
  ASSERT_TRUE(f.core.LoadLayoutFile(rifle, 2));
  ASSERT_TRUE(f.core.LoadLayoutFile(shotgun, 2));
  ASSERT_EQ(panes.titles.size(), 2u);
  EXPECT_EQ(panes.titles[0].ToUtf8(), "m43 m61");
  EXPECT_EQ(panes.titles[1].ToUtf8(), "m43 m60");
}

TEST(LoadLayoutFile, ALayoutThatDoesNotLoadLeavesThePreviousInFrameAndViews) {
  Frame f;
  const CString good = f.LayoutPath(L"three.wdf");
  f.files.AddFile(good, kLayout);
  ASSERT_TRUE(f.core.LoadLayoutFile(good, 2));
  f.core.SelectTarget(2, -1);
  struct Case {
    const char* what;
    CString path;
    bool engineRefuses;
  } cases[] = {
      {"missing", L"D:\\Other\\gone.wdf", false},
      {"old version", L"D:\\Other\\old.wdf", false},
      {"the engine refuses", L"D:\\Other\\engine.wdf", true},
  };
  f.files.AddFile(L"D:\\Other\\old.wdf", "#Version 2\r\n#Target \"Only\", 1, 1, 0, 0, S, 0\r\n");
  f.files.AddFile(L"D:\\Other\\engine.wdf", kLayout);
  for (const Case& c : cases) {
    f.app.WDFName = good;
    f.views.worlds.clear();
    if (c.engineRefuses) f.views.refused.push_back(c.path);
    f.core.ops.clear();
    EXPECT_FALSE(f.core.LoadLayoutFile(c.path, 2)) << c.what;
    EXPECT_EQ(f.core.CurrentLayoutPath(), good) << c.what;
    EXPECT_EQ(f.app.WDFName, good) << c.what;
    EXPECT_EQ(f.core.CurrentLayout().GetPath(), good) << c.what;
    EXPECT_EQ(f.core.CurrentLayout().GetTargetCount(), 3) << c.what;
    EXPECT_EQ(f.core.CycleState().currentTarget, 2) << c.what;
    EXPECT_TRUE(f.core.ops.empty()) << c.what;
    // The engine has the previous world again.
    ASSERT_FALSE(f.views.worlds.empty()) << c.what;
    EXPECT_EQ(f.views.worlds.back(), good) << c.what;
  }
}

TEST(ReloadCurrentLayout, CaptionsTitleAndTheCaptionCommandByFlags) {
  struct Case {
    int flags;
    bool captions, cleared, title, checked;
  } cases[] = {
      {0, true, false, true, true}, {1, false, true, true, false},  {2, true, false, false, true},
      {8, false, true, true, true}, {3, false, true, false, false},
  };
  for (const Case& c : cases) {
    Frame f;
    f.files.AddFile(f.LayoutPath(L"three.wdf"), kLayout);
    f.StartOn(f.LayoutPath(L"three.wdf"));
    ASSERT_EQ(f.core.ReloadCurrentLayout(0), -1);  // the start's layout read
    ASSERT_TRUE(f.core.SelectTarget(2, 0));
    ASSERT_EQ(f.core.CycleState().currentStation, 2);
    f.core.ops.clear();
    f.layoutWindow.Forget();
    EXPECT_EQ(f.core.ReloadCurrentLayout(c.flags), -1) << c.flags;
    EXPECT_EQ(f.core.CycleState().currentTarget, 0) << c.flags;
    EXPECT_EQ(f.core.CycleState().currentStation, 0) << c.flags;
    const bool captions =
        std::find(f.layoutWindow.calls.begin(), f.layoutWindow.calls.end(), "captions") != f.layoutWindow.calls.end();
    EXPECT_EQ(captions, c.captions) << c.flags;
    EXPECT_EQ(f.core.ops == std::vector<std::string>{"clearmessages"}, c.cleared) << c.flags;
    EXPECT_EQ(f.layoutWindow.titles.size(), c.title ? 1u : 0u) << c.flags;
    EXPECT_EQ(f.window.checks[32830], c.checked) << c.flags;
    EXPECT_EQ(f.layoutWindow.status, (std::vector<unsigned>{700, 0})) << c.flags;
    EXPECT_EQ(f.layoutWindow.scoring, 115u) << c.flags;
    EXPECT_EQ(f.layoutWindow.focused, 1) << c.flags;
    EXPECT_EQ(f.layoutWindow.roomRefreshes, 1) << c.flags;  // the room plan shows the new layout
  }
}

TEST(ReloadCurrentLayout, CommandStatesFollowTheLayoutsFlags) {
  Frame f;
  f.files.AddFile(f.LayoutPath(L"three.wdf"), kLayout);
  f.StartOn(f.LayoutPath(L"three.wdf"));
  ASSERT_EQ(f.core.ReloadCurrentLayout(0), -1);
  const std::map<unsigned, bool> plain{{32800, false}, {32850, false}, {32802, false}, {32803, false}, {33009, false},
                                       {32908, false}, {32791, true},  {32877, false}, {33002, false}};
  EXPECT_EQ(f.layoutWindow.enabled, plain);
  struct Case {
    int flags;
    std::vector<unsigned> enabled;
  } cases[] = {
      {0x10, {32800, 32850}}, {0x2, {32802}}, {0x4, {32803}}, {0x1000, {33009}}, {0x80000, {32877}},
  };
  // The states of a layout of each discipline (the frame sets them as the load above).
  for (const Case& c : cases) {
    CWorldDefinition layout(f.app);
    layout.SetDisciplineFlags(c.flags);
    std::map<unsigned, bool> expected = plain;
    for (unsigned id : c.enabled) expected[id] = true;
    std::map<unsigned, bool> got;
    for (const LayoutCommandState& s : LayoutCommandStates(layout)) got[s.id] = s.enabled;
    EXPECT_EQ(got, expected) << std::hex << c.flags;
  }
}

TEST(ReloadCurrentLayout, AFileThatDoesNotReadChangesNothing) {
  Frame f;
  f.files.AddFile(f.LayoutPath(L"three.wdf"), kLayout);
  f.StartOn(f.LayoutPath(L"three.wdf"));
  ASSERT_EQ(f.core.ReloadCurrentLayout(0), -1);
  ASSERT_TRUE(f.core.SelectTarget(2, 0));
  f.files.AddFile(f.LayoutPath(L"three.wdf"), "#Version 2\r\n");
  EXPECT_EQ(f.core.ReloadCurrentLayout(0), CWorldDefinition::kLoadOldVersion);
  EXPECT_EQ(f.core.CurrentLayout().GetTargetCount(), 3);
  EXPECT_EQ(f.core.CycleState().currentTarget, 2);
  EXPECT_EQ(f.layoutWindow.focused, 1);  // the first load's only
}

// A layout fitted to the room: two anchor points on the front wall, one room stand.
const char kRoomLayout[] =
    "#Version 4\r\n#Stand \"Peg\", -5, 0, 0, 0\r\n"
    "TRAP 1, \"Driven\", 0, 45, 10, 0, -10, 8, 25, 10, 10, 10, 0\r\n"
    "#Anchor \"Left corner\", L, -2.5, 4, -0.8, 1.6, 2.2, 1, -2.4, 4.2, 1.6\r\n"
    "#Anchor \"Centre\", C, 0, 4, 0, 1.4, 2.0, 1\r\n"
    "#RoomStand \"Room peg\", A, -0.3, 3.5, 1, LC\r\n"
    "#Target \"Driven bird\", 1, 1, 0, 0, S, 0, LC, A\r\n";

TEST(ReloadCurrentLayout, ARoomLayoutsStandsArePlacedForTheUnitsEngine) {
  struct Case {
    const char* what;
    const char* text;
    bool engine;
    std::size_t asked;  // anchor heights the engine is asked for
  } cases[] = {
      {"room layout", kRoomLayout, true, 2},
      {"no unit", kRoomLayout, false, 0},
      {"no room stands", kLayout, true, 0},
  };
  for (const Case& c : cases) {
    Frame f;
    vk::testing::FakeLayoutEngine engine;
    engine.heights = {2.5f, 2.75f};
    if (c.engine) f.layoutWindow.engine = &engine;
    f.files.AddFile(f.LayoutPath(L"room.wdf"), c.text);
    f.StartOn(f.LayoutPath(L"room.wdf"));
    ASSERT_EQ(f.core.ReloadCurrentLayout(0), -1) << c.what;
    const auto asked = engine.CallsOf("GetAnchorHeight");
    ASSERT_EQ(asked.size(), c.asked) << c.what;
    if (c.asked == 0) continue;
    // Every anchor's height is computed for the stands' distance from the wall.
    AnchorHeightRecord request;
    std::memcpy(&request, asked[1]->bytes.data(), sizeof request);
    EXPECT_FLOAT_EQ(request.distance, static_cast<float>(kRoomStandDistance)) << c.what;
    EXPECT_DOUBLE_EQ(f.core.CurrentLayout().GetAnchorPoint(0)->height, 2.5) << c.what;
    EXPECT_DOUBLE_EQ(f.core.CurrentLayout().GetAnchorPoint(1)->height, 2.75) << c.what;
    EXPECT_TRUE(engine.reported.empty()) << c.what;
  }
}

TEST(LoadLayoutFile, TheUnitsSavedLaserPositionsGoToTheSimulator) {
  Frame f;
  vk::testing::FakeLayoutEngine engine;  // unit 1234, two heads
  f.files.AddFile(f.app.DataFilePath(L"velkora.hpa"),
                  "\xEF\xBB\xBF"
                  "1.1234=1,2,0,0,1,2,3,4,*,A\r\r\n"
                  "1.999=5,6,0,0,1,1,1,1,*,Another unit's\r\r\n");
  const CString three = f.LayoutPath(L"three.wdf");
  f.files.AddFile(three, kLayout);
  ASSERT_TRUE(f.core.LoadLayoutFile(three, 0));  // no unit: nothing to send
  EXPECT_TRUE(engine.calls.empty());

  f.layoutWindow.engine = &engine;
  ASSERT_TRUE(f.core.LoadLayoutFile(three, 0));
  ASSERT_EQ(engine.tables.size(), 2u);
  for (int head : {1, 2}) {
    ASSERT_EQ(engine.tables[head].size(), 1u) << head;
    EXPECT_FLOAT_EQ(engine.tables[head][0].position[0], 1.0F) << head;
    EXPECT_FLOAT_EQ(engine.tables[head][0].position[1], 2.0F) << head;
  }
  EXPECT_FLOAT_EQ(engine.tables[1][0].correction[0], 1.0F);
  EXPECT_FLOAT_EQ(engine.tables[2][0].correction[0], 3.0F);

  // A layout that does not load sends nothing.
  engine.calls.clear();
  EXPECT_FALSE(f.core.LoadLayoutFile(L"D:\\Other\\gone.wdf", 0));
  EXPECT_TRUE(engine.CallsOf("SetLaserAdjust").empty());
}

// The anchor points' OK sends the unit its laser corrections again, now with the layout's own at
// its anchors (kept per unit in the layout's settings); a cancelled dialog sends nothing.
TEST(AnchorPoints, OkSendsTheLayoutsCorrectionsAtItsAnchorsToTheUnit) {
  Frame f;
  vk::testing::FakeLayoutEngine engine;  // unit 1234, two heads
  engine.heights = {2.5f, 2.75f};
  f.layoutWindow.engine = &engine;
  const CString room = f.LayoutPath(L"room.wdf");
  f.files.AddFile(room, kRoomLayout);
  ASSERT_TRUE(f.core.LoadLayoutFile(room, 0));
  // What the dialog's OK leaves: anchors in use for the room as measured (the room's settings read
  // again keep them), a correction kept for the first anchor.
  f.app.DimensionChanges = 1;
  CLaserPosition corrected(f.app);
  corrected.offsets[0][0] = 12;
  corrected.offsets[1][1] = -7;
  bool saved = false;
  f.core.anchorChanges = [&](CWorldDefinition& layout) {
    layout.SaveAnchorSettings(1, 1.6, 0);
    saved = layout.SaveHeadAdjustment(0, engine.serial, corrected);
  };
  for (int answer : {0, 1}) {
    SCOPED_TRACE(answer);
    engine.calls.clear();
    engine.tables.clear();
    f.core.anchorAnswer = answer;
    EXPECT_EQ(f.core.OnAnchorPoints(), answer);
    if (answer == 0) {
      EXPECT_TRUE(engine.CallsOf("SetLaserAdjust").empty());
      continue;
    }
    ASSERT_TRUE(saved);
    ASSERT_EQ(engine.tables.size(), 2u);
    ASSERT_EQ(engine.tables[1].size(), 1u);
    EXPECT_FLOAT_EQ(engine.tables[1][0].correction[0], 12.0F);
    EXPECT_FLOAT_EQ(engine.tables[2][0].correction[1], -7.0F);
  }
}

TEST(LoadLayoutFile, InArcadeModeFlag4SetsTheSimulatorViewUpForTheGame) {
  const std::string simulatorEnv = "env" + std::to_string(FrameViewsPort::kSimulatorView);
  struct Case {
    unsigned arcade;
    int flags;
    long extra;  // set-ups of the simulator view beyond the reload's own
  } cases[] = {{1, 4, 1}, {1, 0, 0}, {0, 4, 0}};
  for (const Case& c : cases) {
    Frame f;
    const CString three = f.LayoutPath(L"three.wdf");
    f.files.AddFile(three, kLayout);
    f.app.ArcadeOptions = c.arcade;
    ASSERT_TRUE(f.core.LoadLayoutFile(three, c.flags));
    EXPECT_EQ(std::count(f.views.calls.begin(), f.views.calls.end(), simulatorEnv), 1 + c.extra) << c.flags;
    // No arcade game opens its start menu: the unit is armed as after any load.
    EXPECT_EQ(f.core.ops.back(), "arcade2") << c.flags;
  }
}

// ---- the main view's camera ---------------------------------------------------------------------

TEST(FrameCamera, TheMainViewStandsAtTheCurrentTargetsStandAndAsksALiveShooter) {
  Frame f;
  vk::testing::FakeEngine engine;
  vk::testing::FakeGraphViewHost host;
  GraphView view(f.app, engine, host);
  view.SetMainFrame(&f.core);
  f.app.WalkBetweenStands = 0;  // the camera jumps to each stand
  f.views.mainView = &view;
  CUserDetails* ann = f.AddUser(L"Ann", 1);
  CUserDetails* bob = f.AddUser(L"Bob", 1);
  bob->eyeHeight = 1.5;
  f.core.SetShooter(ann, nullptr, 0);
  f.files.AddFile(f.LayoutPath(L"three.wdf"), kLayout);
  f.StartOn(f.LayoutPath(L"three.wdf"));
  ASSERT_EQ(f.core.ReloadCurrentLayout(0), -1);

  // What the views read of the frame.
  EXPECT_EQ(static_cast<const CWorldDefinition*>(f.core.GetLayout()), &f.core.CurrentLayout());
  EXPECT_EQ(f.core.GetShooter(1), ann);
  EXPECT_EQ(f.core.GetGun(1), ann->guns.Get(0));

  // Target B stands on stand 2 and looks 20 degrees right of the layout's north; the eye is 1.5 m
  // ahead of the stand at the shooter's eye height.
  ASSERT_TRUE(f.core.SelectTarget(2, -1));
  EXPECT_EQ(f.core.GetCurrentStand(), 2);
  EXPECT_EQ(f.core.GetCurrentStation(), 2);
  EXPECT_EQ(view.ViewModeNow(), GraphView::kStandView);
  const LayoutStand* two = f.core.CurrentLayout().GetStand(2);
  ASSERT_NE(two, nullptr);
  const double heading = 20 * 3.14159265358979323846 / 180;
  EXPECT_NEAR(view.StandEyeNow()[0], two->x * two->factor + 1.5 * std::sin(heading), 1e-4);
  EXPECT_NEAR(view.StandEyeNow()[1], two->y * two->factor + 1.5 * std::cos(heading), 1e-4);
  EXPECT_NEAR(view.StandEyeNow()[2], two->z * two->factor + ann->GetEyeHeight(false), 1e-4);
  EXPECT_FLOAT_EQ(view.StandHeadingNow(), 20.0f);

  // Ann leaves the list (freed): the frame gives way to the list's first shooter before the view
  // asks again, so the camera reads Bob's eye height and no freed shooter.
  Users(f.app).RemoveUser(ann);
  f.core.KeepShooterInList();
  EXPECT_EQ(f.core.GetShooter(1), bob);
  EXPECT_EQ(f.core.GetGun(1), bob->guns.Get(0));
  ASSERT_TRUE(f.core.SelectTarget(1, -1));
  const LayoutStand* one = f.core.CurrentLayout().GetStand(1);
  ASSERT_NE(one, nullptr);
  EXPECT_NEAR(view.StandEyeNow()[2], one->z * one->factor + bob->GetEyeHeight(false), 1e-4);
}

TEST(FrameCamera, AGunNoUserHoldsGivesWayToTheShootersFirstGun) {
  Frame f;
  CUserDetails* ann = f.AddUser(L"Ann", 2);
  f.core.SetShooter(ann, ann->guns.Get(1), 0);
  ann->RemoveGun(ann->guns.Get(1));
  f.core.KeepShooterInList();
  EXPECT_EQ(f.core.CurrentUser(), ann);
  EXPECT_EQ(f.core.CurrentGun(), ann->guns.Get(0));
  // An empty list leaves neither.
  Users(f.app).DeleteAll();
  f.core.KeepShooterInList();
  EXPECT_EQ(f.core.CurrentUser(), nullptr);
  EXPECT_EQ(f.core.CurrentGun(), nullptr);
}

// ---- opening a layout, the test plate -----------------------------------------------------------

TEST(OpenLayout, CancelKeepsTheLayoutAndTargetAndOkLoadsTheChoice) {
  Frame f;
  const CString first = f.LayoutPath(L"three.wdf");
  const CString second = f.LayoutPath(L"other.wdf");
  f.files.AddFile(first, kLayout);
  f.files.AddFile(second, kLayout);
  ASSERT_TRUE(f.core.LoadLayoutFile(first, 2));
  f.core.SelectTarget(3, -1);
  // The frame's chooser answers Cancel.
  f.views.worlds.clear();
  f.core.OnOpenLayout();
  EXPECT_EQ(f.core.CurrentLayoutPath(), first);
  EXPECT_EQ(f.core.CycleState().currentTarget, 3);
  EXPECT_TRUE(f.core.SavedLayoutPath().IsEmpty());
  EXPECT_TRUE(f.core.LayoutChooserPath().IsEmpty());
  EXPECT_EQ(f.views.worlds, std::vector<CString>{first});
  EXPECT_EQ(f.views.calls.back(), "stand0");

  f.chooser.answer = LayoutChooserPort::Result{1, second, 0};
  f.core.OnOpenLayout();
  EXPECT_EQ(f.core.CurrentLayoutPath(), second);
  EXPECT_EQ(f.app.WDFName, second);
  EXPECT_EQ(f.core.CycleState().currentTarget, 0);
  EXPECT_TRUE(f.core.SavedLayoutPath().IsEmpty());
  EXPECT_EQ(f.sleep.total, 1000);
  EXPECT_TRUE(f.window.calls.empty() || f.window.calls.back() != "post32877");

  // Choice value 2: loaded without becoming the start layout, then design mode.
  f.app.WDFName = L"kept";
  f.chooser.answer = LayoutChooserPort::Result{1, first, 2};
  f.core.OnOpenLayout();
  EXPECT_EQ(f.core.CurrentLayoutPath(), first);
  EXPECT_EQ(f.app.WDFName, L"kept");
  EXPECT_EQ(f.window.calls.back(), "post32877");
}

// A squad that was being shot is shot again after the chooser, on the chosen layout or on the one
// kept by Cancel; with no active squad nothing is posted. A multi-shooter training ends with the
// choice (its session closed).
TEST(OpenLayout, ASquadShotBeforeIsShotAgainAndATrainingEnds) {
  SquadCommand squad;
  Frame f(squad.With({}));
  const CString first = f.LayoutPath(L"three.wdf");
  const CString second = f.LayoutPath(L"other.wdf");
  f.files.AddFile(first, kLayout);
  f.files.AddFile(second, kLayout);
  ASSERT_TRUE(f.core.LoadLayoutFile(first, 2));
  f.sessionWindow.simulatorReady = true;
  ASSERT_TRUE(squad.Shoot(f.core, {L"Ann"}));
  struct Case {
    LayoutChooserPort::Result answer;
    CString layout;
  } cases[] = {{LayoutChooserPort::Result{}, first}, {LayoutChooserPort::Result{1, second, 0}, second}};
  for (const Case& c : cases) {
    f.StartSession(kSessionSquad);
    f.chooser.answer = c.answer;
    f.window.calls.clear();
    f.core.OnOpenLayout();
    EXPECT_EQ(f.core.CurrentLayoutPath(), c.layout);
    ASSERT_FALSE(f.window.calls.empty());
    EXPECT_EQ(f.window.calls.back(), "post32898");
  }
  f.core.SessionControl().DeleteActiveSquad();
  f.StartSession(kSessionSquad);
  f.window.calls.clear();
  f.core.OnOpenLayout();
  EXPECT_EQ(std::count(f.window.calls.begin(), f.window.calls.end(), "post32898"), 0);
  f.core.SessionControl().CloseSession();
}

// A multi-shooter training belongs to its layout: choosing another, even cancelled, ends it.
TEST(OpenLayout, ATrainingEndsWithTheChoice) {
  OneShooterTrainingWindow training;
  WindowlessPorts ports;
  ports.trainingWindow = &training;
  Frame f(ports);
  const CString first = f.LayoutPath(L"three.wdf");
  f.files.AddFile(first, kLayout);
  ASSERT_TRUE(f.core.LoadLayoutFile(first, 2));
  f.sessionWindow.simulatorReady = true;
  ASSERT_TRUE(LoadOneShooterTraining(f.core, f.app, training));
  f.chooser.answer = LayoutChooserPort::Result{};
  f.core.OnOpenLayout();
  EXPECT_FALSE(f.core.Training().TrainingLoaded());
  EXPECT_EQ(f.core.Training().Exercise(), nullptr);
  EXPECT_EQ(f.core.CurrentLayoutPath(), first);
}

TEST(TestPlate, OnLoadsThePlateAndKeepsTheLayoutThenOffGivesItBack) {
  Frame f;
  const CString three = f.LayoutPath(L"three.wdf");
  f.files.AddFile(three, kLayout);
  f.files.AddFile(f.app.testPlateLayoutFile, kLayout);
  ASSERT_TRUE(f.core.LoadLayoutFile(three, 2));
  f.core.SelectTarget(2, -1);
  f.core.OnTestPlate();
  EXPECT_TRUE(f.core.TestPlateOn());
  EXPECT_TRUE(f.core.SessionLayoutLoaded());
  EXPECT_EQ(f.core.CurrentLayoutPath(), f.app.testPlateLayoutFile);
  EXPECT_EQ(f.views.worlds.back(), f.app.testPlateLayoutFile);
  EXPECT_EQ(f.core.SavedLayoutPath(), three);
  EXPECT_EQ(f.core.SavedTarget(), 2);
  EXPECT_EQ(f.core.CycleState().currentTarget, 3);
  EXPECT_FALSE(f.window.checks[32830]);  // the plate's captions are cleared
  for (unsigned id : {32789u, 32922u, 32860u}) EXPECT_FALSE(f.layoutWindow.enabled[id]) << id;
  EXPECT_EQ(f.layoutWindow.calls.back(), "plate on");

  f.core.OnTestPlate();
  EXPECT_FALSE(f.core.TestPlateOn());
  EXPECT_FALSE(f.core.SessionLayoutLoaded());
  EXPECT_EQ(f.core.CurrentLayoutPath(), three);
  EXPECT_EQ(f.core.CurrentLayout().GetPath(), three);
  EXPECT_EQ(f.views.worlds.back(), three);
  EXPECT_EQ(f.core.CycleState().currentTarget, 2);
  EXPECT_EQ(f.core.CycleState().sessionMode, 1);
  EXPECT_TRUE(f.core.SavedLayoutPath().IsEmpty());
  EXPECT_EQ(f.layoutWindow.calls.back(), "plate off");

  // Twice more: the same layout and target again, and the user's layout is the recent one.
  f.core.SelectTarget(1, -1);
  f.core.OnTestPlate();
  f.core.OnTestPlate();
  EXPECT_EQ(f.core.CurrentLayoutPath(), three);
  EXPECT_EQ(f.core.CycleState().currentTarget, 1);
  ASSERT_NE(f.app.GetRecentLayout(0, false), nullptr);
  EXPECT_EQ(*f.app.GetRecentLayout(0, false), three);
}

TEST(TestPlate, ASessionIsClosedFirstAndOpeningALayoutGivesThePlateBack) {
  Frame f;
  const CString three = f.LayoutPath(L"three.wdf");
  const CString other = f.LayoutPath(L"other.wdf");
  f.files.AddFile(three, kLayout);
  f.files.AddFile(other, kLayout);
  f.files.AddFile(f.app.testPlateLayoutFile, kLayout);
  ASSERT_TRUE(f.core.LoadLayoutFile(three, 2));
  f.core.SelectTarget(2, -1);
  // A session closed by the plate gives back nothing of its own: the plate keeps the user's layout.
  InstallSession(f.core, std::make_unique<CShootingSession>());
  f.core.OnTestPlate();
  EXPECT_EQ(f.core.GetSession(), nullptr);
  EXPECT_TRUE(f.core.TestPlateOn());
  EXPECT_EQ(f.core.SavedLayoutPath(), three);
  EXPECT_EQ(f.core.SavedTarget(), 2);

  // The chooser while the plate is on: the plate goes first, so a cancelled choice comes back
  // to the user's layout, not to the plate.
  f.core.OnOpenLayout();
  EXPECT_FALSE(f.core.TestPlateOn());
  EXPECT_EQ(f.core.CurrentLayoutPath(), three);
  EXPECT_EQ(f.core.CycleState().currentTarget, 2);
  EXPECT_TRUE(f.core.SavedLayoutPath().IsEmpty());
  // And a chosen one replaces the user's layout with no plate left behind.
  f.core.OnTestPlate();
  f.chooser.answer = LayoutChooserPort::Result{1, other, 0};
  f.core.OnOpenLayout();
  EXPECT_FALSE(f.core.TestPlateOn());
  EXPECT_EQ(f.core.CurrentLayoutPath(), other);
  EXPECT_TRUE(f.core.SavedLayoutPath().IsEmpty());
}

TEST(TestPlate, NothingInExerciseModeOrWhenTheSessionRefusesOrThePlateIsMissing) {
  struct RefusingSession : CShootingSession {
    bool ConfirmChange() override { return false; }
  };
  Frame f;
  const CString three = f.LayoutPath(L"three.wdf");
  f.files.AddFile(three, kLayout);
  ASSERT_TRUE(f.core.LoadLayoutFile(three, 2));
  f.views.refused.push_back(f.app.testPlateLayoutFile);
  f.core.OnTestPlate();  // the plate does not load
  EXPECT_FALSE(f.core.TestPlateOn());
  EXPECT_EQ(f.core.CurrentLayoutPath(), three);
  EXPECT_TRUE(f.core.SavedLayoutPath().IsEmpty());
  f.views.refused.clear();
  f.files.AddFile(f.app.testPlateLayoutFile, kLayout);
  f.StartSession(kSessionSquad);
  f.core.OnTestPlate();
  EXPECT_FALSE(f.core.TestPlateOn());
  f.core.SessionControl().CloseSession();  // the squad's session gone: back to single targets
  ASSERT_EQ(f.core.CycleState().sessionMode, 1);
  InstallSession(f.core, std::make_unique<RefusingSession>());
  f.core.OnTestPlate();
  EXPECT_FALSE(f.core.TestPlateOn());
}

// ---- the user and gun commands ------------------------------------------------------------------

struct UserDialogs : UserCommandsPort {
  std::vector<std::string> calls;
  int password = 1;
  bool mayManageAll = true;
  UserAnswer user;
  int gun = 2, squads = 2, equipment = 2;
  SelectedShooter selected;
  std::function<void()> manage;  // what the management dialog does to the list
  int AskPassword(Password kind) override {
    calls.push_back(kind == Password::kUser     ? "password user"
                    : kind == Password::kLevel1 ? "password 1"
                                                : "password admin");
    return password;
  }
  bool MayManageAllUsers() override { return mayManageAll; }
  std::function<void(CUserDetails&)> editUser;  // what the user dialog does to the user
  int ownPassword = 1;
  UserAnswer RunUserDialog(CUserDetails& u, bool mustHaveGun) override {
    calls.push_back(mustHaveGun ? "user dialog needing a gun" : "user dialog");
    if (user.result == 1 && u.name.IsEmpty()) u.name = L"Dan";
    if (editUser) editUser(u);
    return user;
  }
  int AskOwnPasswordOrSet(const CUserDetails& u) override {
    calls.push_back("own password " + CString(u.name).ToUtf8());
    return ownPassword;
  }
  void WriteUserRecord(const CUserDetails& u, const CString&, int level) override {
    calls.push_back("record " + CString(u.name).ToUtf8() + " " + std::to_string(level));
  }
  bool HasUserRecord(const CUserDetails&) override { return false; }
  int RunGunDialog(CGunDetails&, bool isNew) override {
    calls.push_back(isNew ? "new gun" : "edit gun");
    return gun;
  }
  void RunManageUsers() override {
    calls.push_back("manage");
    if (manage) manage();
  }
  SelectedShooter RunSelectUser() override {
    calls.push_back("select user");
    return selected;
  }
  int RunEditSquads() override {
    calls.push_back("squads");
    return squads;
  }
  int RunEditChokes(int preselect) override {
    calls.push_back("chokes " + std::to_string(preselect));
    return equipment;
  }
  int RunEditClays(int preselect) override {
    calls.push_back("clays " + std::to_string(preselect));
    return equipment;
  }
  void RefreshShooterLines() override { calls.push_back("lines"); }
};

// The dialogs, made before the frame they are given to.
struct UserDialogsFirst {
  UserDialogs dialogs;
};

WindowlessPorts WithDialogs(UserCommandsPort& dialogs) {
  WindowlessPorts ports;
  ports.userCommands = &dialogs;
  return ports;
}

struct UserFrame : UserDialogsFirst, Frame {
  CUserDetails* ann;
  CUserDetails* bob;
  UserFrame() : Frame(WithDialogs(dialogs)) {
    ann = AddUser(L"Ann", 2);
    bob = AddUser(L"Bob", 1);
    core.SetShooter(ann, ann->guns.Get(1), 0);
  }
};

TEST(UserCommands, AddUserAsksLevelOneAndKeepsTheCurrentShooter) {
  UserFrame f;
  f.dialogs.password = 0;
  f.core.ShooterCommands().OnAddUser();
  EXPECT_EQ(f.dialogs.calls, std::vector<std::string>{"password 1"});
  f.dialogs.password = 1;
  f.dialogs.calls.clear();
  f.core.ShooterCommands().OnAddUser();  // cancelled
  EXPECT_EQ(Users(f.app).GetCount(), 2);
  EXPECT_EQ(f.dialogs.calls, (std::vector<std::string>{"password 1", "user dialog"}));
  f.dialogs.user = UserCommandsPort::UserAnswer{1, 2, L"pw"};
  f.dialogs.calls.clear();
  f.core.ShooterCommands().OnAddUser();
  ASSERT_EQ(Users(f.app).GetCount(), 3);
  EXPECT_EQ(Users(f.app).Get(2)->name, L"Dan");
  EXPECT_EQ(f.dialogs.calls, (std::vector<std::string>{"password 1", "user dialog", "record Dan 2", "lines"}));
  EXPECT_TRUE(f.files.HasFile(f.app.usersFile));
  EXPECT_EQ(f.core.CurrentUser(), f.ann);
}

TEST(UserCommands, AddAndEditGunAfterTheUsersPassword) {
  UserFrame f;
  CGunDetails* before = f.core.CurrentGun();
  f.core.ShooterCommands().OnAddGun(0);  // cancelled: the shooter applied again
  EXPECT_EQ(f.ann->guns.GetCount(), 2);
  EXPECT_EQ(f.core.CurrentGun(), before);
  EXPECT_EQ(f.core.ops, (std::vector<std::string>{"select0", "arcade2"}));  // armed by the selection
  f.dialogs.gun = 1;
  f.core.ShooterCommands().OnAddGun(0);
  ASSERT_EQ(f.ann->guns.GetCount(), 3);
  EXPECT_EQ(f.core.CurrentGun(), f.ann->guns.Get(2));
  f.dialogs.calls.clear();
  f.core.ShooterCommands().OnEditGun();
  EXPECT_EQ(f.dialogs.calls, (std::vector<std::string>{"password user", "edit gun", "lines"}));
  f.dialogs.password = 0;
  f.dialogs.calls.clear();
  f.core.ShooterCommands().OnEditGun();
  f.core.ShooterCommands().OnAddGun(0);
  EXPECT_EQ(f.dialogs.calls, (std::vector<std::string>{"password user", "password user"}));
  // Without a gun there is nothing to edit.
  f.dialogs.password = 1;
  f.core.SetShooter(f.AddUser(L"Eve", 0), nullptr, 0);
  f.dialogs.calls.clear();
  f.core.ShooterCommands().OnEditGun();
  EXPECT_TRUE(f.dialogs.calls.empty());
}

TEST(UserCommands, ManagingUsersKeepsTheFramesShooterInTheList) {
  UserFrame f;
  // The dialog deletes Ann: the list's first user and his first gun become current.
  f.dialogs.manage = [&f] { Users(f.app).RemoveUser(f.ann); };
  f.core.ShooterCommands().OnManageUsers(false);
  EXPECT_EQ(f.core.CurrentUser(), f.bob);
  EXPECT_EQ(f.core.CurrentGun(), f.bob->guns.Get(0));
  EXPECT_EQ(f.dialogs.calls, (std::vector<std::string>{"password user", "manage", "lines"}));
  // Own details only: the user dialog; Cancel ends the command unsaved.
  f.dialogs.calls.clear();
  f.core.ShooterCommands().OnManageUsers(true);
  EXPECT_EQ(f.dialogs.calls, (std::vector<std::string>{"password user", "user dialog"}));
  f.dialogs.user.result = 1;
  f.dialogs.calls.clear();
  f.core.ShooterCommands().OnManageUsers(true);
  EXPECT_EQ(f.dialogs.calls, (std::vector<std::string>{"password user", "user dialog", "record Bob 0", "lines"}));
}

// The address asked for when the card's shooter has none: what it was shown, and OK with answer.
struct AddressEditor : SubscriptionEditor {
  std::vector<std::string> shown;
  CString answer = L"ann@example.org";
  bool Edit(CString& email, int& onlineScores) override {
    shown.push_back(email.ToUtf8());
    email = answer;
    onlineScores = 3;
    return true;
  }
};

// A round's online card goes out under the shooter who shot it, whoever is current since: his
// address is the one checked (and asked for) and the one sent. Deleted in the users dialog, he
// takes the card's round with him: nothing is left to send, and nothing reads him.
TEST(OnlineScoreCard, TheCardGoesOutUnderItsOwnShooterAndADeletedShooterTakesItsRoundAlong) {
  UserFrame f;
  f.started.platform.texts[{L"", 799}] = L"nothing to send";
  ASSERT_EQ(LoadLayoutFromText(f.core,
                               L"#Version 4\r\n#DISCIPLINE DTL\r\n#Stand \"One\", 0, 0, 0, 0\r\n"
                               L"TRAP 1, \"Trap\", 0, 15, 0.8, 0, 75, 1, 30, 2, 2, 3, 20\r\n"
                               L"#Target \"A\", 1, 1, 0, 0, S, 10\r\n"),
            -1);
  ASSERT_FALSE(f.core.LayoutDisciplineCode().IsEmpty());
  f.ann->Email.Empty();
  f.bob->Email = L"bob@example.org";
  // Ann's round shot to its end: its session stays installed with the card complete.
  f.core.SessionControl().SetSession(new CCompleteLayoutShootingSession, 0);
  OnlineScorecard* card = f.core.CreateOnlineScorecard(f.ann);
  ASSERT_NE(card, nullptr);
  card->SetShooter(f.ann);
  card->SetComplete(true);
  f.core.SetShooter(f.bob, f.bob->guns.Get(0), 0);

  AddressEditor editor;
  UploadScoreCard(f.core, editor);
  EXPECT_EQ(editor.shown, std::vector<std::string>{""});
  ASSERT_EQ(f.cards.host.dialogs.size(), 1u);
  EXPECT_EQ(f.cards.host.dialogs[0].email, L"ann@example.org");
  EXPECT_EQ(f.ann->Email, L"ann@example.org");
  EXPECT_EQ(f.ann->OnlineScores, 3);
  EXPECT_EQ(f.bob->Email, L"bob@example.org");

  // Ann deleted: the card lets go of her before she is freed.
  f.cards.host.dialogs.clear();
  f.dialogs.manage = [&f] { Users(f.app).RemoveUser(f.ann); };
  f.core.ShooterCommands().OnManageUsers(false);
  ASSERT_EQ(Users(f.app).GetCount(), 1);
  f.started.platform.boxes.clear();
  UploadScoreCard(f.core, editor);
  EXPECT_TRUE(f.cards.host.dialogs.empty());
  ASSERT_EQ(f.started.platform.boxes.size(), 1u);
  EXPECT_EQ(f.started.platform.boxes[0].text, L"nothing to send");
  // Bob's next round gets the card, under his name.
  card->SetShooter(f.bob);
  card->SetComplete(true);
  UploadScoreCard(f.core, editor);
  ASSERT_EQ(f.cards.host.dialogs.size(), 1u);
  EXPECT_EQ(f.cards.host.dialogs[0].email, L"bob@example.org");
}

TEST(UserCommands, SelectUserAndEquipmentEditors) {
  UserFrame f;
  f.core.ShooterCommands().OnSelectUser();  // cancelled
  EXPECT_EQ(f.core.CurrentUser(), f.ann);
  f.dialogs.selected = UserCommandsPort::SelectedShooter{1, f.bob, f.bob->guns.Get(0)};
  f.views.calls.clear();
  f.core.ShooterCommands().OnSelectUser();
  EXPECT_EQ(f.core.CurrentUser(), f.bob);
  EXPECT_EQ(f.core.CurrentGun(), f.bob->guns.Get(0));
  EXPECT_EQ(f.views.calls, (std::vector<std::string>{"env0", "env3", "stand0"}));
  f.core.ops.clear();
  f.dialogs.calls.clear();
  f.core.RunCurrentObjectsCommand(32783);  // chokes, cancelled
  f.dialogs.equipment = 1;
  f.core.RunCurrentObjectsCommand(32784);  // clays, OK: the target again
  EXPECT_EQ(f.dialogs.calls, (std::vector<std::string>{"password admin", "chokes 0", "password admin", "clays 0"}));
  EXPECT_EQ(f.core.ops, (std::vector<std::string>{"select0", "arcade2"}));  // armed by the selection
  f.dialogs.password = 0;
  f.dialogs.calls.clear();
  f.core.RunCurrentObjectsCommand(32783);
  EXPECT_EQ(f.dialogs.calls, std::vector<std::string>{"password admin"});
}

// ---- a shooter without a gun ------------------------------------------------------------------

TEST(EnsureUserHasGun, TheFirstUserWithAGunOrAGunTheUserAddsWhenAsked) {
  using msgbox::kIdNo;
  using msgbox::kIdYes;
  struct Case {
    const char* what;
    bool otherHasGun;
    std::vector<int> answers;  // the question's answers in turn
    int ownPassword, dialog;
    int addsGunOnTurn;  // the dialog adds a gun when it runs this time (0: never)
    int expected;
    std::vector<std::string> calls;
    int questions;
  } cases[] = {
      {"another user has a gun", true, {}, 1, 1, 0, 1, {}, 0},
      {"declined", false, {kIdNo}, 1, 1, 0, 0, {}, 1},
      {"password refused", false, {kIdYes}, 0, 1, 0, 0, {"own password Cat"}, 1},
      {"dialog cancelled", false, {kIdYes}, 1, 2, 1, 0, {"own password Cat", "user dialog needing a gun"}, 1},
      {"a gun added", false, {kIdYes}, 1, 1, 1, 1, {"own password Cat", "user dialog needing a gun"}, 1},
      {"asked again until a gun",
       false,
       {kIdYes, kIdYes},
       1,
       1,
       2,
       1,
       {"own password Cat", "user dialog needing a gun", "own password Cat", "user dialog needing a gun"},
       2},
      {"OK without a gun, then declined",
       false,
       {kIdYes, kIdNo},
       1,
       1,
       0,
       0,
       {"own password Cat", "user dialog needing a gun"},
       2},
  };
  for (const Case& c : cases) {
    UserDialogs dialogs;
    Frame f(WithDialogs(dialogs));
    f.started.platform.texts[{L"", 419}] = L"!1 has no gun to shoot with.";
    CUserDetails* cat = f.AddUser(L"Cat", 0);
    CUserDetails* dan = f.AddUser(L"Dan", c.otherHasGun ? 1 : 0);
    f.core.SetShooter(cat, nullptr, 0);
    for (int a : c.answers) f.started.platform.boxAnswers.push_back(a);
    dialogs.ownPassword = c.ownPassword;
    dialogs.user.result = c.dialog;
    int turn = 0;
    dialogs.editUser = [&](CUserDetails& u) {
      if (++turn == c.addsGunOnTurn) u.guns.Add(f.Gun(L"Added"));
    };
    EXPECT_EQ(f.core.EnsureUserHasGun(), c.expected) << c.what;
    EXPECT_EQ(dialogs.calls, c.calls) << c.what;
    ASSERT_EQ(static_cast<int>(f.started.platform.boxes.size()), c.questions) << c.what;
    if (c.questions > 0) {
      EXPECT_EQ(f.started.platform.boxes[0].text, L"Cat has no gun to shoot with.") << c.what;
      EXPECT_EQ(f.started.platform.boxes[0].style, unsigned{msgbox::kYesNo | msgbox::kIconQuestion}) << c.what;
    }
    if (c.otherHasGun) {
      EXPECT_EQ(f.core.CurrentUser(), dan) << c.what;
      EXPECT_EQ(f.core.CurrentGun(), dan->guns.Get(0)) << c.what;
    } else {
      EXPECT_EQ(f.core.CurrentUser(), cat) << c.what;
      EXPECT_EQ(f.core.CurrentGun(), c.expected == 1 ? cat->guns.Get(0) : nullptr) << c.what;
      // The users file is written only after an OK of the dialog.
      EXPECT_EQ(f.files.HasFile(f.app.usersFile), c.dialog == 1 && c.ownPassword == 1 && c.answers[0] == kIdYes)
          << c.what;
    }
  }
  // A user with a gun: nothing asked, the gun kept. No user at all: nothing to give a gun to.
  Frame f;
  CUserDetails* ann = f.AddUser(L"Ann", 2);
  f.core.SetShooter(ann, ann->guns.Get(1), 0);
  EXPECT_EQ(f.core.EnsureUserHasGun(), 1);
  EXPECT_EQ(f.core.CurrentGun(), ann->guns.Get(1));
  Frame empty;
  EXPECT_EQ(empty.core.EnsureUserHasGun(), 0);
  EXPECT_TRUE(empty.started.platform.boxes.empty());
}

TEST(SetShooterFlags, OnlyFlag2MakesTheShooterTheAccessFilesUser) {
  Frame f;
  CUserDetails* ann = f.AddUser(L"Ann", 1);
  CUserDetails* bob = f.AddUser(L"Bob", 1);
  ann->UserID = 4;
  bob->UserID = 9;
  f.core.SetShooter(ann, nullptr, 3);
  EXPECT_EQ(f.core.AccessUser().userId, 4);
  EXPECT_EQ(f.core.AccessUser().name, L"Ann");
  for (int flags : {0, 1, 5, 9}) {
    f.core.SetShooter(bob, nullptr, flags);
    EXPECT_EQ(f.core.CurrentUser(), bob);
    EXPECT_EQ(f.core.AccessUser().userId, 4) << flags;
  }
  f.core.ops.clear();
  f.views.calls.clear();
  f.core.SetShooter(bob, bob->guns.Get(0), 2);
  EXPECT_EQ(f.core.AccessUser().userId, 9);
  EXPECT_EQ(f.core.AccessUser().name, L"Bob");
  EXPECT_TRUE(f.core.ops.empty());  // flag 2 alone applies nothing
  EXPECT_TRUE(f.views.calls.empty());
}

// ---- installed layouts, shortcuts, layout text, the designer's close ----------------------------

TEST(LoadLayoutFile, AShortcutSelectsItsTargetAndShooter) {
  Frame f;
  CUserDetails* ann = f.AddUser(L"Ann", 1);
  CUserDetails* bob = f.AddUser(L"Bob", 2);
  bob->UserID = 7;
  bob->guns.Get(1)->GunID = 12;
  f.core.SetShooter(ann, ann->guns.Get(0), 0);
  const CString three = f.LayoutPath(L"three.wdf");
  f.files.AddFile(three, kLayout);
  const LayoutShortcut shortcut{2, 7, 12};
  ASSERT_TRUE(f.core.LoadLayoutFile(three, 0, &shortcut));
  EXPECT_EQ(f.core.CycleState().currentTarget, 2);
  EXPECT_EQ(f.core.CurrentUser(), bob);
  EXPECT_EQ(f.core.CurrentGun(), bob->guns.Get(1));
  // A shooter the list does not have changes nobody; a target beyond the layout selects none.
  const LayoutShortcut stale{9, 99, 1};
  ASSERT_TRUE(f.core.LoadLayoutFile(three, 0, &stale));
  EXPECT_EQ(f.core.CycleState().currentTarget, 0);
  EXPECT_EQ(f.core.CurrentUser(), bob);
}

// The shortcut commands over this frame: the save takes its set-up, an accelerator brings it back.
struct ShortcutDialogsAnswering : ShortcutDialogs {
  NewShortcut answer;
  std::vector<ShortcutFrame::SetupNames> shown;
  NewShortcut RunSaveShortcut(const ShortcutFrame::SetupNames& names) override {
    shown.push_back(names);
    return answer;
  }
  int RunSelectShortcut(ShortcutRecord&) override { return 2; }  // the accelerators' case: never asked
};

TEST(ShortcutCommands, ASavedSetUpComesBackByItsAccelerator) {
  Frame f;
  CUserDetails* ann = f.AddUser(L"Ann", 1);
  CUserDetails* bob = f.AddUser(L"Bob", 2);
  bob->UserID = 7;
  bob->guns.Get(1)->GunID = 12;
  const CString installed = f.app.installFolder + L"Layouts4\\trap-starter.wdf";
  f.files.AddFile(installed, kLayout);
  f.files.AddFile(f.LayoutPath(L"three.wdf"), kLayout);
  ASSERT_TRUE(f.core.LoadLayoutFile(installed, 0));
  f.core.SelectTarget(2, -1);
  f.core.SetShooter(bob, bob->guns.Get(1), 0);
  MemoryProfileFileStore files;
  ShortcutDialogsAnswering dialogs;
  ShortcutCommands commands(f.app, files, f.core.ShortcutLinks(), dialogs);
  dialogs.answer = {1, L"Trap, Bob", 3, 'A'};
  commands.Run(32926);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].layout.ToUtf8(), "trap-starter");
  EXPECT_EQ(dialogs.shown[0].target.ToUtf8(), "B");
  EXPECT_EQ(dialogs.shown[0].shooter.ToUtf8(), "Bob");
  EXPECT_EQ(dialogs.shown[0].gun.ToUtf8(), "Beretta");
  CShortcutStore saved(f.app, files);
  ASSERT_EQ(saved.Load('A'), 0);
  EXPECT_EQ(saved.layout.ToUtf8(), "trap-starter");
  EXPECT_EQ(saved.target, 2);
  EXPECT_EQ(saved.userId, 7);
  EXPECT_EQ(saved.gunId, 12);

  // Another set-up; Shift+Alt+F3 brings the saved one back.
  ASSERT_TRUE(f.core.LoadLayoutFile(f.LayoutPath(L"three.wdf"), 0));
  f.core.SelectTarget(3, -1);
  f.core.SetShooter(ann, ann->guns.Get(0), 0);
  commands.Run(32931);
  EXPECT_EQ(f.core.CurrentLayoutPath(), installed);
  EXPECT_EQ(f.core.CycleState().currentTarget, 2);
  EXPECT_EQ(f.core.CurrentUser(), bob);
  EXPECT_EQ(f.core.CurrentGun(), bob->guns.Get(1));

  // Without a shooter and a gun their ids are -1.
  f.core.SetShooter(nullptr, nullptr, 0);
  dialogs.answer = {1, L"Nobody", 0, 'B'};
  commands.Run(32926);
  CShortcutStore nobody(f.app, files);
  ASSERT_EQ(nobody.Load('B'), 0);
  EXPECT_EQ(nobody.userId, -1);
  EXPECT_EQ(nobody.gunId, -1);

  // A hand-edited layout that is a path loads nothing.
  f.files.AddFile(f.app.installFolder + L"secret.wdf", kLayout);
  ProfileFile& file = files.Open(f.app.dataFolder + L"velkora.sct");
  file.WriteString(L"Shortcut67", L"Key", L"67");
  file.WriteString(L"Shortcut67", L"Accl", L"4");
  file.WriteString(L"Shortcut67", L"Layout", L"..\\secret");
  file.WriteString(L"Index", L"Shortcut67", L"4");
  commands.Run(32932);
  EXPECT_EQ(f.core.CurrentLayoutPath(), installed);
}

TEST(LoadInstalledLayout, TheInstallFoldersLayoutByNameUnlessTheSessionRefuses) {
  Frame f;
  const CString installed = f.app.installFolder + L"Layouts4\\club.wdf";
  f.files.AddFile(installed, kLayout);
  RefusingSession& session = InstallSession(f.core, std::make_unique<RefusingSession>());
  EXPECT_EQ(f.core.LoadInstalledLayout(L"club", 0), -1);
  EXPECT_TRUE(f.core.CurrentLayoutPath().IsEmpty());
  EXPECT_TRUE(f.core.ops.empty());
  session.answer = true;  // the session lets the layout change now
  EXPECT_EQ(f.core.LoadInstalledLayout(L"club", 2), 0);
  EXPECT_EQ(f.core.CurrentLayoutPath(), installed);
  EXPECT_EQ(f.app.WDFName, installed);
  ASSERT_FALSE(f.core.ops.empty());
  EXPECT_EQ(f.core.ops.front(), "stop");
  // A name is not a path: nothing outside the installed layouts is loaded.
  f.files.AddFile(f.app.installFolder + L"secret.wdf", kLayout);
  for (const wchar_t* name : {L"..\\secret", L"../secret", L"C:\\x", L""}) {
    EXPECT_EQ(f.core.LoadInstalledLayout(name, 0), 0);
    EXPECT_EQ(f.core.CurrentLayoutPath(), installed) << CString(name).ToUtf8();
  }
}

// A competition opens its layout file (flag 4: the user's layout and target kept for the
// restore); one that does not read changes nothing and keeps nothing.
TEST(CompetitionLayout, SavesThePreviousLayoutAndChangesNothingWhenTheFileDoesNotRead) {
  Frame f;
  const CString three = f.LayoutPath(L"three.wdf");
  f.files.AddFile(three, kLayout);
  ASSERT_TRUE(f.core.LoadLayoutFile(three, 2));
  f.core.SelectTarget(3, -1);
  const char kTwo[] =
      "#Version 4\r\n#Info Two\r\n#Stand \"One\", 0, 0, 0, 0\r\n"
      "TRAP 1, \"Trap\", 0, 15, 0.8, 0, 75, 1, 30, 2, 2, 3, 20\r\n"
      "#Target \"A\", 1, 1, 0, 0, S, 10\r\n#Target \"B\", 1, 1, 0, 0, S, 20\r\n";
  // A file that is no layout: the frame keeps its layout, and nothing is saved to come back to.
  const CString old = f.LayoutPath(L"old.wdf");
  f.files.AddFile(old, "#Version 2\r\n");
  EXPECT_FALSE(f.core.OpenLayoutFile(old, 0xC));
  EXPECT_EQ(f.core.CurrentLayoutPath(), three);
  EXPECT_EQ(f.core.CurrentLayout().GetTargetCount(), 3);
  EXPECT_TRUE(f.core.SavedLayoutPath().IsEmpty());
  // The competition's layout: the user's layout saved, the competition's current.
  const CString two = f.LayoutPath(L"two.wdf");
  f.files.AddFile(two, kTwo);
  EXPECT_TRUE(f.core.OpenLayoutFile(two, 0xC));
  EXPECT_EQ(f.core.CurrentLayoutPath(), two);
  EXPECT_EQ(f.core.CurrentLayout().GetTargetCount(), 2);
  EXPECT_EQ(f.core.SavedLayoutPath(), three);
  EXPECT_EQ(f.core.SavedTarget(), 3);
  EXPECT_EQ(f.core.CycleState().currentTarget, 0);
  f.core.RestorePreviousLayout();
  EXPECT_EQ(f.core.CurrentLayoutPath(), three);
  EXPECT_EQ(f.core.CurrentLayout().GetTargetCount(), 3);
  EXPECT_EQ(f.core.CycleState().currentTarget, 3);
  // Without flag 4 nothing is saved.
  EXPECT_TRUE(f.core.OpenLayoutFile(two, 8));
  EXPECT_EQ(f.core.CurrentLayoutPath(), two);
  EXPECT_EQ(f.core.CurrentLayout().GetTargetCount(), 2);
  EXPECT_TRUE(f.core.SavedLayoutPath().IsEmpty());
}

TEST(CourseDesignerClosed, TheDesignedLayoutOrTheRecentTheCurrentOrTheStarter) {
  struct Case {
    const char* what;
    std::uintptr_t wParam;
    bool designedExists, recent, current;
    const wchar_t* expected;
  } cases[] = {
      {"designed", 0, true, true, true, L"designed.wdf"},
      {"nothing to load", 1, true, true, true, L"recent.wdf"},
      {"designed file gone", 0, false, true, true, L"recent.wdf"},
      {"no recent layout", 1, false, false, true, L"current.wdf"},
      {"nothing at all", 1, false, false, false, L"trap-starter.wdf"},
  };
  for (const Case& c : cases) {
    Frame f;
    const CString designed = f.LayoutPath(L"designed.wdf");
    if (c.designedExists) f.files.AddFile(designed, kLayout);
    f.layoutWindow.designed = designed;
    f.files.AddFile(f.LayoutPath(L"current.wdf"), kLayout);
    if (c.current) f.StartOn(f.LayoutPath(L"current.wdf"));
    if (c.recent) {
      f.files.AddFile(f.LayoutPath(L"recent.wdf"), kLayout);
      f.app.AddRecentLayout(f.LayoutPath(L"recent.wdf"));
    }
    f.files.AddFile(f.app.starterLayoutFile, kLayout);
    f.core.OnCourseDesignerClosed(c.wParam);
    const CString path = f.core.CurrentLayoutPath();
    EXPECT_EQ(path.Mid(path.ReverseFind(L'\\') + 1), CString(c.expected)) << c.what;
    EXPECT_EQ(f.app.WDFName, path) << c.what;
    ASSERT_GE(f.layoutWindow.calls.size(), 2u) << c.what;
    EXPECT_EQ(f.layoutWindow.calls.front(), "main views") << c.what;
    EXPECT_EQ(f.layoutWindow.calls.back(), "designer closed") << c.what;
    // The designed layout goes first in the recent list.
    if (std::wstring(c.expected) == L"designed.wdf") {
      ASSERT_NE(f.app.GetRecentLayout(0, false), nullptr);
      EXPECT_EQ(*f.app.GetRecentLayout(0, false), designed);
    }
  }
}

TEST(SelectTargetTraps, TheCurrentRecordsTrapsArePrepared) {
  struct TrapSession : CShootingSession {
    std::vector<int> prepared;
    int PrepareTrap(int trap, const LayoutTarget*, int) override {
      prepared.push_back(trap);
      return 1;
    }
    void ShowTargetDistances(const CWorldDefinition*, int, int, int) override {}
  };
  Frame f;
  const CString three = f.LayoutPath(L"three.wdf");
  f.files.AddFile(three, kLayout);
  ASSERT_TRUE(f.core.LoadLayoutFile(three, 2));
  ASSERT_TRUE(f.core.SelectTarget(2, -1));
  // The target a pair of traps 1 and 2, as a session rebuilds it: the layout read again so.
  std::string pairs = kLayout;
  pairs.replace(pairs.find("#Target \"B\", 2, 1, 0, 0, S"), 29, "#Target \"B\", 2, 1, 2, 0, D");
  f.files.AddFile(three, pairs);
  ASSERT_EQ(f.core.ReloadCurrentLayout(0), -1);
  ASSERT_TRUE(f.core.SelectTarget(2, -1));
  TrapSession& session = InstallSession(f.core, std::make_unique<TrapSession>());
  f.core.SelectTargetTraps();
  EXPECT_EQ(f.core.CycleState().trapA, 1);
  EXPECT_EQ(f.core.CycleState().trapB, 2);
  EXPECT_EQ(session.prepared, (std::vector<int>{1, 2}));
  EXPECT_EQ(f.core.TargetRun().GameTargetWarning() & 1, 0);
}

TEST(AtaTrapSettings, TheValuesGoIntoTheDataFoldersCopyOrTheInstalledFileComesBack) {
  Frame f;
  const std::string trap = std::string(kLayout) + "sa=17\r\nta=30\r\ntd=15\r\nid=10\r\nih=2\r\nlh=1\r\nuh=3\r\n";
  const CString installed = f.app.installFolder + L"Layouts4\\trap-american-single.wdf";
  const CString copy = f.app.dataFolder + L"trap-american-single.wdf";
  f.files.AddFile(installed, trap);
  ASSERT_TRUE(f.core.LoadLayoutFile(installed, 0));
  ASSERT_NE(f.core.CurrentLayout().DisciplineFlags() & 0x1F0, 0);
  f.core.SelectTarget(2, -1);

  // Cancel: nothing written, nothing read again.
  f.core.ops.clear();
  f.core.RunCurrentObjectsCommand(32850);
  EXPECT_EQ(f.layoutWindow.ataShown, (std::vector<double>{17, 30, 15, 10, 2, 1, 3}));
  EXPECT_FALSE(f.files.HasFile(copy));
  EXPECT_TRUE(f.core.ops.empty());

  // OK: the copy holds the new values and becomes the layout, the target kept.
  f.layoutWindow.ata = AtaTrapAnswer{1, {20, 35, 16, 11, 2.5, 1.5, 3.5}, false};
  f.core.RunCurrentObjectsCommand(32850);
  ASSERT_TRUE(f.files.HasFile(copy));
  EXPECT_EQ(f.core.CurrentLayoutPath(), copy);
  EXPECT_EQ(f.views.worlds.back(), copy);
  EXPECT_DOUBLE_EQ(f.core.CurrentLayout().GetDisciplineValue(layout::kStandAngle), 20);
  EXPECT_DOUBLE_EQ(f.core.CurrentLayout().GetDisciplineValue(layout::kHighestHeight), 3.5);
  EXPECT_EQ(f.core.CycleState().currentTarget, 2);
  EXPECT_EQ(f.core.ops.front(), "stop");
  EXPECT_NE(f.files.Bytes(installed).find("sa=17"), std::string::npos);  // the installed file stays

  // The installed values asked for: the copy is dropped and the installed file read again.
  f.layoutWindow.ata = AtaTrapAnswer{1, {}, true};
  f.core.RunCurrentObjectsCommand(32850);
  EXPECT_FALSE(f.files.HasFile(copy));
  EXPECT_EQ(f.core.CurrentLayoutPath(), installed);
  EXPECT_DOUBLE_EQ(f.core.CurrentLayout().GetDisciplineValue(layout::kStandAngle), 17);

  // Not a trap discipline: no dialog.
  const CString three = f.LayoutPath(L"three.wdf");
  f.files.AddFile(three, kLayout);
  ASSERT_TRUE(f.core.LoadLayoutFile(three, 0));
  f.layoutWindow.calls.clear();
  f.core.RunCurrentObjectsCommand(32850);
  EXPECT_TRUE(f.layoutWindow.calls.empty());
}

// ---- the discipline tables ----------------------------------------------------------------------

// A layout of the trap disciplines named for its discipline, with traps traps.
std::string TrapLayout(int traps) {
  std::string text = "#Version 4\r\n#Info Trap\r\n";
  for (int n = 1; n <= traps; ++n)
    text += "TRAP " + std::to_string(n) + ", \"Trap\", 0, 15, 0.8, 0, 75, 1, 30, 2, 2, 3, 20\r\n";
  return text;
}

// The layout's targets' traps in order (trap A + 100 x trap B): two draws compared.
std::vector<int> TargetTraps(const CWorldDefinition& layout) {
  std::vector<int> traps;
  for (int n = 1; n <= layout.GetTargetCount(); ++n)
    traps.push_back(layout.GetTarget(n)->firstTrap + 100 * layout.GetTarget(n)->secondTrap);
  return traps;
}

TEST(DisciplineTables, TheYardageRebuildsTheAmericanTargetsByTheLayoutsVariant) {
  struct Case {
    const wchar_t* file;
    int targets;     // after OK
    int kind;        // of target 1
    int markedTrap;  // of target 1
  } cases[] = {
      {L"trap-american-single.wdf", 5, layout::kSingle, -1},
      {L"trap-american-double.wdf", 5, layout::kSimultaneousPair, -1},
      {L"trap-american-fixed.wdf", 10, layout::kSingle, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.file).ToUtf8());
    Frame f;
    const CString path = f.LayoutPath(c.file);
    f.files.AddFile(path, TrapLayout(2));
    ASSERT_TRUE(f.core.LoadLayoutFile(path, 0));
    ASSERT_EQ(f.core.CurrentLayout().GetTrapStandDistance(), 16);
    const double y16 = f.core.CurrentLayout().GetStand(3)->y;
    f.core.SelectTarget(3, -1);

    // Cancel: the layout as it was, the current target kept, the cycle resumed.
    f.core.ops.clear();
    f.core.RunCurrentObjectsCommand(32800);
    EXPECT_EQ(f.layoutWindow.yardageShown, (std::vector<int>{16}));
    EXPECT_EQ(f.core.CurrentLayout().GetTrapStandDistance(), 16);
    EXPECT_EQ(f.core.CycleState().currentTarget, 3);
    EXPECT_EQ(f.core.ops, (std::vector<std::string>{"arcade2"}));

    // OK with 25 yards: the stands move 9 yards back, the targets are built again, target 0.
    f.layoutWindow.yardageAnswer = 25;
    f.core.ops.clear();
    f.core.RunCurrentObjectsCommand(32800);
    EXPECT_EQ(f.core.CurrentLayout().GetTrapStandDistance(), 25);
    EXPECT_NEAR(f.core.CurrentLayout().GetStand(3)->y, y16 - 9 * 0.9144, 1e-9);
    ASSERT_EQ(f.core.CurrentLayout().GetTargetCount(), c.targets);
    EXPECT_EQ(f.core.CurrentLayout().GetTarget(1)->kind, c.kind);
    EXPECT_EQ(f.core.CurrentLayout().GetTarget(1)->markedTrap, c.markedTrap);
    EXPECT_EQ(f.core.CycleState().currentTarget, 0);
    EXPECT_EQ(f.core.ops, (std::vector<std::string>{"select0", "arcade2"}));  // armed by the selection

    // A running target is prepared and run again after the dialog.
    f.StartSession(kSessionSingleTarget);
    f.core.ops.clear();
    f.core.RunCurrentObjectsCommand(32800);
    EXPECT_EQ(f.core.ops, (std::vector<std::string>{"select0", "relaunch"}));
  }

  // Not an American trap layout: no dialog.
  Frame f;
  const CString three = f.LayoutPath(L"three.wdf");
  f.files.AddFile(three, kLayout);
  ASSERT_TRUE(f.core.LoadLayoutFile(three, 0));
  f.core.RunCurrentObjectsCommand(32800);
  EXPECT_TRUE(f.layoutWindow.yardageShown.empty());
}

// The target cycle holds the layout's round from the load on (the layout session shuffles and
// walks it): a new yardage builds the targets again into that same round.
TEST(DisciplineTables, ANewYardageKeepsTheRoundTheTargetCycleHolds) {
  for (const wchar_t* file : {L"trap-american-double.wdf", L"trap-american-single.wdf"}) {
    SCOPED_TRACE(CString(file).ToUtf8());
    Frame f;
    const CString path = f.LayoutPath(file);
    f.files.AddFile(path, TrapLayout(2));
    ASSERT_TRUE(f.core.LoadLayoutFile(path, 0));
    CTargetRound* held = f.core.CycleState().roundOrder;
    ASSERT_NE(held, nullptr);
    f.layoutWindow.yardageAnswer = 25;
    f.core.RunCurrentObjectsCommand(32800);
    ASSERT_EQ(f.core.CurrentLayout().GetTrapStandDistance(), 25);
    EXPECT_EQ(f.core.CycleState().roundOrder, held);
    EXPECT_EQ(f.core.GetLayout()->GetSquadOrder(0), held);  // as the views ask for it
    EXPECT_EQ(held->GetTargetCount(), 25);
  }
}

TEST(DisciplineTables, TheOlympicTableRebuildsTheTargetsFromTheChosenTableAndOption) {
  Frame f;
  const CString path = f.LayoutPath(L"trap-olympic-single.wdf");
  f.files.AddFile(path, TrapLayout(30));  // tables 1 and 2
  ASSERT_TRUE(f.core.LoadLayoutFile(path, 0));
  ASSERT_EQ(f.core.CurrentLayout().GetTrenchTable(), 1);
  ASSERT_FALSE(f.core.CurrentLayout().NoMarkedTrap());
  f.core.SelectTarget(4, -1);

  // Cancel: nothing built, the list not refilled.
  f.layoutWindow.calls.clear();
  f.core.ops.clear();
  f.core.RunCurrentObjectsCommand(32802);
  EXPECT_EQ(f.layoutWindow.tableShown, (std::vector<int>{10}));
  EXPECT_EQ(f.layoutWindow.calls, (std::vector<std::string>{"olympic"}));
  EXPECT_EQ(f.core.CycleState().currentTarget, 4);
  EXPECT_EQ(f.core.ops, (std::vector<std::string>{"arcade2"}));

  // Table 2 without a marked trap: every target's trap is one of traps 16 to 30, unmarked.
  const auto tableTwoUnmarked = [&f] {
    EXPECT_EQ(f.core.CurrentLayout().GetTrenchTable(), 2);
    EXPECT_TRUE(f.core.CurrentLayout().NoMarkedTrap());
    ASSERT_EQ(f.core.CurrentLayout().GetTargetCount(), layout::kOrderSize);
    for (int n = 1; n <= layout::kOrderSize; ++n) {
      EXPECT_GE(f.core.CurrentLayout().GetTarget(n)->firstTrap, 16) << n;
      EXPECT_LE(f.core.CurrentLayout().GetTarget(n)->firstTrap, 30) << n;
      EXPECT_EQ(f.core.CurrentLayout().GetTarget(n)->markedTrap, -1) << n;
    }
  };
  f.layoutWindow.tableAnswer = 2;
  f.layoutWindow.optionAnswer = true;
  f.layoutWindow.calls.clear();
  f.core.ops.clear();
  f.core.RunCurrentObjectsCommand(32802);
  tableTwoUnmarked();
  EXPECT_EQ(f.layoutWindow.calls, (std::vector<std::string>{"olympic", "targets"}));
  EXPECT_EQ(f.core.CycleState().currentTarget, 0);
  EXPECT_EQ(f.core.ops, (std::vector<std::string>{"select0", "arcade2"}));  // armed by the selection

  // Each session on the layout draws its targets anew (the sessions' call on the frame), from the
  // table and option chosen.
  std::vector<std::vector<int>> draws;
  for (int session = 0; session < 3; ++session) {
    f.core.BuildOlympicTrapTargets();
    tableTwoUnmarked();
    draws.push_back(TargetTraps(f.core.CurrentLayout()));
  }
  EXPECT_FALSE(draws[0] == draws[1] && draws[1] == draws[2]);

  // The option comes back as the layout keeps it; a table its traps cannot throw changes nothing.
  f.layoutWindow.tableAnswer = 3;
  f.layoutWindow.optionAnswer = false;
  f.layoutWindow.calls.clear();
  f.core.RunCurrentObjectsCommand(32802);
  EXPECT_EQ(f.layoutWindow.tableShown.back(), 21);
  EXPECT_EQ(f.core.CurrentLayout().GetTrenchTable(), 2);
  EXPECT_TRUE(f.core.CurrentLayout().NoMarkedTrap());
  EXPECT_EQ(f.layoutWindow.calls, (std::vector<std::string>{"olympic"}));

  // Not an Olympic layout: no dialog.
  const CString three = f.LayoutPath(L"three.wdf");
  f.files.AddFile(three, kLayout);
  ASSERT_TRUE(f.core.LoadLayoutFile(three, 0));
  f.layoutWindow.calls.clear();
  f.core.RunCurrentObjectsCommand(32802);
  EXPECT_TRUE(f.layoutWindow.calls.empty());
}

// What the sessions write through the frame, on the real frame: each session of a random doubles
// layout draws its pairs anew (the Olympic draw: DisciplineTables above); the address a shooter
// gives the online card is kept in his record (no shooter: nothing written).
TEST(SessionAnswers, RandomDoublesAreDrawnAnewAndTheShootersAddressIsKept) {
  Frame f;
  const CString doubles = f.LayoutPath(L"trap-random-doubles.wdf");
  std::string text = TrapLayout(3) + "#OPTIONS olympic2013\r\n";
  for (int s = 1; s <= 5; ++s) text += "#Stand \"S" + std::to_string(s) + "\", 0, 0, 0, 0\r\n";
  for (int t = 0; t < 10; ++t) text += "#Target \"T\", " + std::to_string(t % 5 + 1) + ", 1, 2, 0, S, 0\r\n";
  f.files.AddFile(doubles, text);
  ASSERT_TRUE(f.core.LoadLayoutFile(doubles, 0));
  ASSERT_NE(f.core.CurrentLayout().DisciplineFlags() & 0x200, 0);
  std::vector<std::vector<int>> draws;
  for (int session = 0; session < 3; ++session) {
    f.core.BuildRandomTrapTargets();
    ASSERT_EQ(f.core.CurrentLayout().GetTargetCount(), 10);
    for (int n = 1; n <= 10; ++n) {
      const LayoutTarget* target = f.core.CurrentLayout().GetTarget(n);
      EXPECT_EQ(target->kind, layout::kSimultaneousPair) << n;
      EXPECT_EQ(target->stand, (n - 1) % 5 + 1) << n;
      EXPECT_GE(target->firstTrap, 1) << n;
      EXPECT_GE(target->secondTrap, 1) << n;
    }
    draws.push_back(TargetTraps(f.core.CurrentLayout()));
  }
  EXPECT_FALSE(draws[0] == draws[1] && draws[1] == draws[2]);

  CUserDetails* ann = f.AddUser(L"Ann", 1);
  f.core.SetShooterOnlineScores(ann, L"ann@example.org", 3);
  EXPECT_EQ(ann->Email, L"ann@example.org");
  EXPECT_EQ(ann->OnlineScores, 3);
  f.core.SetShooterOnlineScores(nullptr, L"bob@example.org", 1);
  EXPECT_EQ(ann->Email, L"ann@example.org");
}

TEST(DisciplineTables, TheUniversalTrenchTableRebuildsTheTargetsInTheLayoutsOrder) {
  Frame f;
  const CString path = f.LayoutPath(L"trap-universal.wdf");
  const int order[layout::kOrderSize] = {1, 2, 3, 4, 5, 2, 3, 4, 5, 1, 3, 4, 5, 1, 2, 4, 5, 1, 2, 3, 5, 1, 2, 3, 4};
  std::string text = TrapLayout(10) + "#Order ";  // tables 1 and 2
  for (int n = 0; n < layout::kOrderSize; ++n) text += (n > 0 ? ", " : "") + std::to_string(order[n]);
  f.files.AddFile(path, text + "\r\n");
  ASSERT_TRUE(f.core.LoadLayoutFile(path, 0));
  ASSERT_NE(f.core.CurrentLayout().DisciplineFlags() & layout::kTrench, 0);
  const int table = f.core.CurrentLayout().GetTrenchTable();
  f.core.SelectTarget(4, -1);
  const int targets = f.core.CurrentLayout().GetTargetCount();

  // Cancel: nothing built, the list not refilled.
  f.layoutWindow.calls.clear();
  f.core.ops.clear();
  f.core.RunCurrentObjectsCommand(32803);
  EXPECT_EQ(f.layoutWindow.tableShown, (std::vector<int>{table * 10}));
  EXPECT_EQ(f.layoutWindow.calls, (std::vector<std::string>{"trench"}));
  EXPECT_EQ(f.core.CurrentLayout().GetTargetCount(), targets);
  EXPECT_EQ(f.core.CycleState().currentTarget, 4);

  // Table 2 without a marked trap: the order moved on by five traps, unmarked.
  f.layoutWindow.tableAnswer = 2;
  f.layoutWindow.optionAnswer = true;
  f.layoutWindow.calls.clear();
  f.core.ops.clear();
  f.core.RunCurrentObjectsCommand(32803);
  EXPECT_EQ(f.core.CurrentLayout().GetTrenchTable(), 2);
  EXPECT_TRUE(f.core.CurrentLayout().NoMarkedTrap());
  ASSERT_EQ(f.core.CurrentLayout().GetTargetCount(), layout::kOrderSize);
  for (int n = 1; n <= layout::kOrderSize; ++n) {
    EXPECT_EQ(f.core.CurrentLayout().GetTarget(n)->firstTrap, order[n - 1] + 5) << n;
    EXPECT_EQ(f.core.CurrentLayout().GetTarget(n)->markedTrap, -1) << n;
  }
  EXPECT_EQ(f.layoutWindow.calls, (std::vector<std::string>{"trench", "targets"}));
  EXPECT_EQ(f.core.CycleState().currentTarget, 0);
  EXPECT_EQ(f.core.ops, (std::vector<std::string>{"select0", "arcade2"}));

  // The dialog opens on what the layout keeps; a table beyond its traps changes nothing.
  f.layoutWindow.tableAnswer = 3;
  f.layoutWindow.optionAnswer = false;
  f.layoutWindow.calls.clear();
  f.core.RunCurrentObjectsCommand(32803);
  EXPECT_EQ(f.layoutWindow.tableShown.back(), 21);
  EXPECT_EQ(f.core.CurrentLayout().GetTrenchTable(), 2);
  EXPECT_TRUE(f.core.CurrentLayout().NoMarkedTrap());
  EXPECT_EQ(f.layoutWindow.calls, (std::vector<std::string>{"trench"}));

  // Not a trench layout: no dialog.
  const CString three = f.LayoutPath(L"three.wdf");
  f.files.AddFile(three, kLayout);
  ASSERT_TRUE(f.core.LoadLayoutFile(three, 0));
  f.layoutWindow.calls.clear();
  f.core.RunCurrentObjectsCommand(32803);
  EXPECT_TRUE(f.layoutWindow.calls.empty());
}

}  // namespace

// The test plate's record of barrel 2 (Skeet, 24 g of No 9) as the engine reads it.
TEST(ShotParameterRecords, TestPlateRecordAgainstItsFile) {
  std::ifstream file(VK_TEST_SOURCE_DIR "/tests/test_plate_record.bin", std::ios::binary);
  ASSERT_TRUE(file.good());
  const std::vector<std::uint8_t> golden((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_EQ(golden.size(), kShotParameterRecordSize);
  Frame f;
  auto gun = f.Gun();
  // Whatever the order of firing, the record is the chosen barrel's and names it.
  for (const int firstFire : {1, 2}) {
    gun->FirstFireBarrel = firstFire;
    std::uint8_t record[kShotParameterRecordSize];
    std::memset(record, 0xAB, sizeof record);
    WriteTestPlateRecord(record, *gun, 2, f.app);
    EXPECT_EQ(std::vector<std::uint8_t>(record, record + sizeof record), golden) << firstFire;
  }
  std::uint8_t first[kShotParameterRecordSize];
  WriteTestPlateRecord(first, *gun, 1, f.app);
  std::int16_t barrel = 0, marker = 0;
  std::memcpy(&barrel, first + 62, 2);
  std::memcpy(&marker, first + 60, 2);
  EXPECT_EQ(barrel, 1);
  EXPECT_EQ(marker, 24);
}
