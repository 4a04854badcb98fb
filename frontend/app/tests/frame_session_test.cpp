// Session control and the shoot commands of the frame, against recording sessions and ports.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/frame_core.h"
#include "common/crc32.h"
#include "cycle_fakes.h"
#include "frame_fakes.h"
#include "app/frame_session.h"
#include "app/frame_session_rifle.h"
#include "app/frame_routing.h"
#include "app/frame_session_squad.h"
#include "app/frame_training.h"
#include "data/exercise.h"
#include "data/exercise_plan.h"
#include "data/multi_shooter_training.h"
#include "app/frame_sound_meter.h"
#include "data/gun_details.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "memory_platform.h"
#include "data/target_round.h"
#include "data/user_access_file.h"
#include "fake_capture_endpoints.h"
#include "fake_wait_clock.h"
#include "sessions/active_squad.h"
#include "sessions/competition.h"
#include "sessions/competition_session.h"
#include "sessions/layout_sessions.h"
#include "sessions/shooting_session.h"
#include "sessions/squad.h"
#include "sessions/squad_session.h"
#include "modes/rifle_session.h"
#include "rifle_test_support.h"
#include "sessions/score_card.h"
#include "simulator/sim_events.h"
#include "simulator_test_support.h"

namespace {

using Log = std::vector<std::string>;

bool Has(const Log& log, const std::string& entry) { return std::find(log.begin(), log.end(), entry) != log.end(); }
int IndexOf(const Log& log, const std::string& entry) {
  const auto it = std::find(log.begin(), log.end(), entry);
  return it == log.end() ? -1 : static_cast<int>(it - log.begin());
}
int LastIndexOf(const Log& log, const std::string& entry) {
  const auto it = std::find(log.rbegin(), log.rend(), entry);
  return it == log.rend() ? -1 : static_cast<int>(log.rend() - it) - 1;
}

struct NullWindow : FrameWindowPort {
  std::map<unsigned, bool> checks;
  void PostClose() override {}
  bool IsFrameVisible() override { return true; }
  void ShowFrame(bool) override {}
  void ShowShooter(CUserDetails*, CGunDetails*) override {}
  void PostCommand(unsigned id) override { posted.push_back(id); }
  std::vector<unsigned> posted;
  bool IsDesignerVisible() override { return false; }
  void ShowHelpPage(const wchar_t*) override {}
  void CheckCommand(unsigned id, bool check) override { checks[id] = check; }
  bool IsCommandChecked(unsigned id) override { return checks[id]; }
  void SetUnitsPaneText(unsigned) override {}
};

struct RecordingViews : QuietViews {
  Log* log;
  explicit RecordingViews(Log* l) : log(l) {}
  bool open = true;
  bool IsSimulatorOpen() override { return open; }
  int SetEnvironment(View v, CGunDetails*, double) override {
    log->push_back("views.environment " + std::to_string(v));
    return 0;
  }
  bool LoadWorld(const CString& path, int) override {
    log->push_back("views.load " + path.ToUtf8());
    return true;
  }
  void SetStandView(View v) override { log->push_back("views.stand " + std::to_string(v)); }
};

struct NullChooser : LayoutChooserPort {
  Result Run(const CString&, int) override { return Result{}; }
};
struct NullSleep : SleepPort {
  void Sleep(int) override {}
};

// Every window effect, written to the log as "port.<what> <values>".
struct RecordingPort : SessionWindowPort {
  Log* log;
  explicit RecordingPort(Log* l) : log(l) {}
  bool simulatorReady = true;
  bool gunMotion = false;
  int expanded = 4;
  bool sidePanelHidden = false;
  bool scoreCard = true;
  int panelWindow = 0;
  void Put(const std::string& s) { log->push_back("port." + s); }
  static std::string N(long long n) { return std::to_string(n); }

  bool IsSimulatorReady(bool show) override {
    Put("ready " + N(show));
    return simulatorReady;
  }
  void RelayoutWithSidePanel() override { Put("relayout"); }
  void ShowMainFormPanel() override { Put("mainform"); }
  void ShowSessionPanel(WindowHandle) override { Put("sessionpanel"); }
  void OpenTargetPractice(bool formPane) override { Put("practice " + N(formPane)); }
  void HideExerciseForm() override { Put("hideexercise"); }
  void SetStartButtonText(int m) override { Put("button " + N(m)); }
  void SetExerciseButtonText(int m) override { Put("exercisebutton " + N(m)); }
  void SetPaneText(int pane, int m) override { Put("pane " + N(pane) + " " + N(m)); }
  void SetMainViewStatus(int m) override { Put("viewstatus " + N(m)); }
  void ClearViewStatusTexts() override { Put("clearstatus"); }
  void SelectTargetListEntry(int i) override { Put("listentry " + N(i)); }
  void ShowLayoutOnForm() override { Put("formlayout"); }
  void SetProgressLamps(unsigned c) override { Put("lamps " + N(c)); }
  void ShowMainViewOnly() override { Put("mainviewonly"); }
  void ShowBothViews() override { Put("bothviews"); }
  void RefreshViewLayout() override { Put("refreshviews"); }
  void ArrangeViews() override { Put("arrange"); }
  void SetCameraToStand() override { Put("camera"); }
  void ResetMainView() override { Put("setview"); }
  void SetFrontView() override { Put("frontview"); }
  void ResetTitle() override { Put("title"); }
  void SimStop(int code) override { Put("simstop " + N(code)); }
  void ReloadShotSound(bool duck) override { Put("sound " + N(duck)); }
  void ShowRoomLayoutHint(bool show) override { Put("hint " + N(show)); }
  void AllowRoomAnchorButton(bool allowed) override { Put("anchorButton " + N(allowed)); }
  void EnableAngleControls(bool e) override { Put("angles " + N(e)); }
  void EnableCommands(const std::vector<unsigned>& ids, bool e) override {
    std::string s = "enable " + N(e);
    for (unsigned id : ids) s += " " + N(id);
    Put(s);
  }
  void StartTimer(int id, int ms) override { Put("timer " + N(id) + " " + N(ms)); }
  void KillTimer(int id) override { Put("kill " + N(id)); }
  void ShowPanelNotice(int m, int kind) override { Put("notice " + N(m) + " " + N(kind)); }
  void SetSectionState(int s, int state) override { Put("section " + N(s) + " " + N(state)); }
  void SetSectionButtons(int s, unsigned b) override { Put("buttons " + N(s) + " " + N(b)); }
  void ExpandSection(int s) override { Put("expand " + N(s)); }
  int ExpandedSection() override { return expanded; }
  bool IsSidePanelHidden() override { return sidePanelHidden; }
  bool HasConfigurationSection() override { return false; }
  void SetSidePanelSplit(int p) override { Put("split " + N(p)); }
  // Told before the squad goes; the test may look at the frame meanwhile.
  std::function<void()> onClearSquadWindow;
  void ClearSquadWindow() override {
    Put("squadwindow none");
    if (onClearSquadWindow) onClearSquadWindow();
  }
  bool HasScoreCard() override { return scoreCard; }
  void ScoreCardShowTarget(int t) override { Put("card target " + N(t)); }
  void ScoreCardShowLayout(const CTargetRound* order) override {
    Put("card order " + N(order != nullptr ? order->GetTargetCount() : -1));
  }
  void ClearShotGroupText() override { Put("shotgroup"); }
  bool ProjectorWindowExists() override { return false; }
  void ShowRestoredLayout() override { Put("restored"); }
  void ShowWarningBox(const CString& text) override { Put("warning " + text.ToUtf8()); }
  void ShowInformationBox(const CString& text) override { Put("information " + text.ToUtf8()); }
  void AimHeadLaser(int head, double offset) override { Put("aim " + N(head) + " " + std::to_string(offset)); }
  void ArmShotDetection(int head, int mode) override { Put("detect " + N(head) + " " + N(mode)); }
  bool IsGunMotionConnected() override { return gunMotion; }
  WindowHandle FrameWindow() override { return nullptr; }
  WindowHandle MainFormWindow() override { return &panelWindow; }
  WindowHandle SidePanelContainer() override { return nullptr; }
  void ShowTargetDistances(double, double) override {}
  int GetTargetListSelection() override { return -1; }
  std::intptr_t GetTargetListItemData(int) override { return 0; }
  void FillTargetList() override { Put("targetlist"); }
  bool GetScoreString(int, CString&) override { return false; }
  void SendPanelNotification(WindowHandle, int code, int value) override { Put("panel " + N(code) + " " + N(value)); }
  void SetTitle(const CString& title) override { Put("settitle " + title.ToUtf8()); }
};

// A session that writes each slot it is asked to the log.
struct RecordingSession : CShootingSession {
  Log* log;
  explicit RecordingSession(Log* l) : log(l) {}
  ~RecordingSession() override { log->push_back("session.deleted"); }
  int startResult = 0;
  int countdown = 0;
  int attached = 0;
  int customSidebar = 0;
  bool confirm = true;
  WindowHandle panel = nullptr;
  void Attach(SessionFrame* f, int option) override {
    frame = f;
    log->push_back("session.Attach " + std::to_string(option));
  }
  WindowHandle GetPanelWindow() override {
    log->push_back("session.GetPanelWindow");
    return panel;
  }
  int UsesCustomSidebar() override {
    log->push_back("session.UsesCustomSidebar");
    return customSidebar;
  }
  int Start(SessionFrame* f) override {
    frame = f;
    log->push_back("session.Start");
    return startResult;
  }
  void OnStopped(SessionFrame*) override { log->push_back("session.OnStopped"); }
  int CountdownTick() override {
    log->push_back("session.CountdownTick");
    return countdown;
  }
  void OnFinished(int score, int standScore, int flags) override {
    log->push_back("session.OnFinished " + std::to_string(score) + " " + std::to_string(standScore) + " " +
                   std::to_string(flags));
  }
  bool ConfirmChange() override {
    log->push_back("session.ConfirmChange");
    return confirm;
  }
  int OnFrameEvent(int code, void*) override {
    log->push_back("session.OnFrameEvent " + std::to_string(code));
    return 0;
  }
  void UploadScore() override { log->push_back("session.UploadScore"); }
  int OnAttached() override {
    log->push_back("session.OnAttached");
    return attached;
  }
};

// The frame with the target cycle's operations recorded.
struct TestFrame : WindowlessFrame {
  Log* log;
  TestFrame(CAppData& app, FrameWindowPort& w, FrameViewsPort& v, LayoutChooserPort& c, SleepPort& s,
            SessionWindowPort& p, ShootAccessPort& a, Log* l, const WindowlessPorts& given = {})
      : WindowlessFrame(app, w, v, c, s, p, a, given), log(l) {}
  void RunTarget(int speed) override { log->push_back("RunTarget " + std::to_string(speed)); }
  // The real stop too when the test asks for it (the shoot commands' tests only follow it).
  bool realStop = false;
  void StopTarget() override {
    log->push_back("StopTarget");
    if (realStop) FrameCore::StopTarget();
  }
  void LeaveStopMotion(int resume) override { log->push_back("LeaveStopMotion " + std::to_string(resume)); }
  void ShowScoreText() override { log->push_back("ShowScoreText"); }
  void ShowNotification(const CString& text, const CString&, int, int, int kind) override {
    log->push_back("ShowNotification " + text.ToUtf8() + " " + std::to_string(kind));
  }
  void ClearViewMessages() override { log->push_back("ClearViewMessages"); }
  void DeleteSceneObjects() override { log->push_back("DeleteSceneObjects"); }
  bool SelectTarget(int target, int refresh) override {
    log->push_back("SelectTarget " + std::to_string(target) + " " + std::to_string(refresh));
    return FrameCore::SelectTarget(target, refresh);
  }
};

struct Access : ShootAccessPort {
  Log* log;
  explicit Access(Log* l) : log(l) {}
  bool passwords = false;
  int password = 1;
  int charge = 0;
  int credits = 0;
  bool shootersPay = false;
  std::vector<const CUserDetails*> opened;  // the shooter of each opening
  void Open(const CUserDetails* user) override { opened.push_back(user); }
  bool PasswordsRequired() override { return passwords; }
  int AskUserPasswordOrSet() override {
    log->push_back("access.password");
    return password;
  }
  int GetCharge(int targets, int clays) override {
    log->push_back("access.charge " + std::to_string(targets) + " " + std::to_string(clays));
    return charge;
  }
  int GetCredits() override { return credits; }
  bool ShootersPay() override { return shootersPay; }
};

// Four single targets on two stands; round 0 is 1, 2, 3, 4.
// The "#OPTIONS" line of a layout of these discipline flags.
std::wstring OptionsLine(int flags) {
  std::wstring line = L"#OPTIONS";
  for (const wchar_t* word : {L"popup", L"static", L"light", L"fov", L"skeet", L"trench", L"olympic", L"game"})
    if ((flags & LookupLayoutOption(word, 0)) != 0) line += std::wstring(L" ") + word;
  return line + L"\r\n";
}

constexpr wchar_t kLayout[] =
    L"#VERSION 3\r\n#STAND s1, 0, 0, 0, 0\r\n#STAND s2, 1, 0, 0, 0\r\n"
    L"#TARGET a, 1, 1, 0, 0\r\n#TARGET b, 1, 2, 0, 0\r\n#TARGET c, 2, 1, 0, 0\r\n#TARGET d, 2, 2, 0, 0\r\n";

// The views of the after-shot display: a kill of every shot they show while told to (the frame's
// own scoring then counts it), else the quiet views' nothing.
struct KillingViews : QuietShotViews {
  bool kills = false;
  Shown ProcessShot(int, int, unsigned) override {
    Shown shown;
    if (kills) {
      shown.error = 0;
      shown.kill = true;
    }
    return shown;
  }
};

struct Fixture {
  // The ports a test drives given here, with the log they write into (made before the frame).
  explicit Fixture(bool withFileGates = false, WindowlessPorts ports = {}, Log* shared = nullptr)
      : log(shared != nullptr ? *shared : ownLog), given(ports), fileGates(withFileGates) {
    app.ViewState = 3;
    EXPECT_EQ(LoadLayoutFromText(frame, kLayout), -1);
    log.clear();
    started.platform.texts[{L"", 552}] = L"charge !1 left !2 for !3";
    started.platform.texts[{L"", 557}] = L"no shooters";
  }
  vk::testing::StartedApp started;
  CAppData& app = *started.app;
  Log ownLog;  // the log when the test names none
  Log& log;
  WindowlessPorts given;
  NullWindow window;
  RecordingViews views{&log};
  NullChooser chooser;
  NullSleep sleep;
  RecordingPort port{&log};
  Access access{&log};
  // With fileGates the shoot commands ask the user-access file itself.
  bool fileGates;
  UserAccessGate fileAccess{app};
  FakePanes panes;
  KillingViews shotViews;
  TestFrame frame{
      app,  window, views, chooser, sleep, port, fileGates ? static_cast<ShootAccessPort&>(fileAccess) : access,
      &log, Ports()};
  WindowlessPorts Ports() {
    WindowlessPorts ports = given;
    ports.panes = &panes;
    if (ports.shotViews == nullptr) ports.shotViews = &shotViews;
    return ports;
  }

  ~Fixture() { SetSessionActive(false); }
  // The frame started on a layout file (made when missing) as window creation starts on
  // "WDFName": its path current, its world in the views; the reload is the caller's.
  void StartOn(const CString& path) {
    if (!started.platform.files.HasFile(path))
      started.platform.files.AddFile(path, "#VERSION 3\r\n#STAND s1, 0, 0, 0, 0\r\n#TARGET a, 1, 1, 0, 0\r\n");
    app.WDFName = path;
    EXPECT_TRUE(frame.ChooseStartLayout());
  }
  // The unit connected again (command 32797), open or not as the views answer; the log of it left
  // out.
  void ConnectUnit(bool open) {
    views.open = open;
    frame.RunTableCommand(32797);
    log.clear();
  }
  // A recording session made by the factory for every kind.
  RecordingSession* made = nullptr;
  int makes = 0;
  void RecordingMakers() {
    for (SessionKind kind : {SessionKind::kSingleTarget, SessionKind::kCompleteLayout, SessionKind::kPlinking,
                             SessionKind::kExercise, SessionKind::kSquad}) {
      frame.SessionControl().SetSessionMaker(kind, [this] {
        ++makes;
        auto s = std::make_unique<RecordingSession>(&log);
        made = s.get();
        return s;
      });
    }
  }
  // A running session of type, started through StartSession with the recording makers.
  RecordingSession* Running(int type) {
    RecordingMakers();
    EXPECT_TRUE(frame.SessionControl().StartSession(type, 0));
    log.clear();
    return made;
  }
  // Shots at a target of the running session, as the program counts them: the target run (by the
  // frame's own RunTarget: the test frame's only logs it) and released, then each shot heard by the
  // unit and evaluated at trap A, killed when the views count kills. Log cleared.
  void Shots(int target, int count, bool killed) {
    ASSERT_TRUE(frame.TargetRun().SessionRunning());
    ASSERT_TRUE(frame.SelectTarget(target, 0));
    frame.FrameCore::RunTarget(0);
    frame.ReleaseTarget(true);
    ASSERT_GT(frame.CycleState().flightsLaunched, 0);
    SimShotSlot record{};
    const std::int32_t trap = frame.CycleState().trapA;
    std::memcpy(record.bytes + 20, &trap, sizeof trap);
    const std::uint16_t hit = killed ? 1 : 0;
    std::memcpy(record.bytes + 212, &hit, sizeof hit);
    shotViews.kills = killed;
    app.MinConsecutiveShotInterval = 0;  // the settings take shots at any interval
    for (int shot = 0; shot < count; ++shot) {
      ASSERT_EQ(frame.AcceptShot(0, nullptr), 0);
      frame.ShotsPart().OnEngineEvent(2, &record);
    }
    if (!killed)
      frame.EndPart().OnFlightEnded(static_cast<unsigned>(trap));  // the missed clay's flight ends the target
    else if (app.ShowShotResultsMode == 0)
      frame.TargetCyclePart().OnTimer(kResultTimer);  // the end waited for timer 30
    shotViews.kills = false;
    log.clear();
  }
  // A single target of the running session killed with one shot: the frame's own points (the
  // layout's first-clay value) and one clay counted, its round score with it.
  void KilledTarget(int target) { Shots(target, 1, true); }
};

// ---- the factory ---------------------------------------------------------------------------------

TEST(SessionMakers, TypesAndLayoutFlagsMakeTheirSessionsAndTypesWithoutAMakerAreRefused) {
  struct Case {
    int type;
    int layoutFlags;
    SessionKind kind;
    bool starts;  // the sessions core has the maker
  } cases[] = {
      {0, 0, SessionKind::kSingleTarget, true},      {1, 0, SessionKind::kSingleTarget, true},
      {6, 0, SessionKind::kSingleTarget, true},      {2, 0, SessionKind::kCompleteLayout, true},
      {2, 0x1000000, SessionKind::kPlinking, false}, {2, 0x2000000, SessionKind::kPlinking, false},
      {2, 0x4000000, SessionKind::kPlinking, false}, {2, 0x800000, SessionKind::kCompleteLayout, true},
      {3, 0, SessionKind::kExercise, false},         {5, 0, SessionKind::kSquad, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " flags " + std::to_string(c.layoutFlags));
    EXPECT_EQ(SessionKindFor(c.type, c.layoutFlags), c.kind);
    Fixture f;
    ASSERT_EQ(LoadLayoutFromText(f.frame, kLayout + OptionsLine(c.layoutFlags)), -1);
    ASSERT_EQ(f.frame.CurrentLayout().DisciplineFlags(), c.layoutFlags);
    f.log.clear();
    EXPECT_EQ(f.frame.SessionControl().StartSession(c.type, 0), c.starts);
    EXPECT_EQ(f.frame.TargetRun().SessionRunning(), c.starts);
    EXPECT_EQ(IsSessionActive(), c.starts);
    if (!c.starts) {
      EXPECT_EQ(f.frame.GetSession(), nullptr);
      EXPECT_EQ(f.frame.CycleState().sessionMode, 1);  // nothing was stored
      continue;
    }
    const bool layoutSession = dynamic_cast<CCompleteLayoutShootingSession*>(f.frame.GetSession()) != nullptr;
    EXPECT_EQ(layoutSession, c.kind == SessionKind::kCompleteLayout);
    EXPECT_NE(dynamic_cast<CSingleTargetShootingSession*>(f.frame.GetSession()), nullptr);
    EXPECT_EQ(f.frame.CycleState().sessionMode, c.type);
    EXPECT_TRUE(Has(f.log, "port.button 113"));
  }
}

TEST(SessionMakers, AMakerAddedLaterIsUsedAndOneTakenAwayRefusesAgain) {
  Fixture f;
  f.RecordingMakers();
  ASSERT_TRUE(f.frame.SessionControl().StartSession(5, 0));
  EXPECT_EQ(f.makes, 1);
  EXPECT_EQ(f.frame.GetSession(), f.made);
  f.frame.SessionControl().StartSession(5, 0);  // the toggle
  f.frame.SessionControl().SetSessionMaker(SessionKind::kSquad, nullptr);
  EXPECT_FALSE(f.frame.SessionControl().StartSession(5, 0));
  EXPECT_EQ(f.makes, 1);
}

// ---- StartSession ----------------------------------------------------------------------------------

TEST(StartSession, ASimulatorThatIsNotReadyAbandonsTheStart) {
  Fixture f;
  f.RecordingMakers();
  f.port.simulatorReady = false;
  EXPECT_FALSE(f.frame.SessionControl().StartSession(2, 0));
  EXPECT_EQ(f.log, Log{"port.ready 1"});
  EXPECT_EQ(f.makes, 0);
}

TEST(StartSession, StartsInOrderAndRunsTheFirstTargetWithoutACountdown) {
  Fixture f;
  // A session before this one scored a target.
  f.Running(1);
  f.KilledTarget(1);
  ASSERT_GT(f.frame.CycleState().score, 0);
  ASSERT_GT(f.frame.CycleState().targetsScored, 0);
  ASSERT_GT(f.frame.CycleState().roundScore, 0);
  f.frame.SessionControl().StartSession(1, 0);  // the toggle: stopped
  f.log.clear();
  ASSERT_TRUE(f.frame.SessionControl().StartSession(1, 0));
  EXPECT_EQ(f.frame.CycleState().score + f.frame.CycleState().targetsScored + f.frame.CycleState().roundScore, 0);
  EXPECT_NE(f.frame.CycleState().roundOrder, nullptr);
  const std::vector<std::string> order{"LeaveStopMotion 0",     "ShowScoreText",      "port.simstop 7",
                                       "session.Attach 0",      "session.OnAttached", "session.Start",
                                       "port.button 113",       "port.camera",        "port.pane 12001 32",
                                       "session.CountdownTick", "RunTarget 0"};
  int last = -1;
  for (const std::string& step : order) {
    const int at = IndexOf(f.log, step);
    EXPECT_GT(at, last) << step;
    last = at;
  }
  EXPECT_FALSE(Has(f.log, "port.timer 46 1000"));
}

// A grouped-shot layout starts its session with the shooter's rounds cleared and the group's
// text emptied; another layout leaves them.
TEST(StartSession, AGroupedShotLayoutClearsTheShootersRounds) {
  for (const bool grouped : {true, false}) {
    Fixture f;
    CUserDetails shooter(f.app, L"Ann");
    f.frame.SetShooter(&shooter, nullptr, 0);
    CShotGroup* group = shooter.GetShotGroup();
    group->AddHit(1, 1);
    group->AddPosition(0, 0);
    group->AddAllowed(2);
    group->FinishRound();
    ASSERT_EQ(LoadLayoutFromText(f.frame, std::wstring(kLayout) + (grouped ? L"#OPTIONS practical\r\n" : L"")), -1);
    f.RecordingMakers();
    ASSERT_TRUE(f.frame.SessionControl().StartSession(1, 0));
    EXPECT_EQ(group->GetRoundCount(), grouped ? 0 : 1);
    EXPECT_EQ(group->GetAllowedTotal(), grouped ? 0 : 2);
    EXPECT_EQ(Has(f.log, "port.shotgroup"), grouped);
  }
}

// The frame's meter on a scripted microphone and a hand-moved clock.
struct MeterFakes {
  vk::testing::FakeCaptureEndpoints endpoints;
  vk::testing::RecordingPoster poster;
  vk::testing::FakeWaitClock clock;
  FrameSoundMeter meter{endpoints, poster, clock};
};

struct MeterFixture : MeterFakes, Fixture {
  int frameWindow = 0;

  MeterFixture() : Fixture(false, WithMeter(*this)) {
    endpoints.Add(L"{mic}", L"Microphone");
    meter.SetWindow(&frameWindow);
    RecordingMakers();
  }
  static WindowlessPorts WithMeter(MeterFakes& fakes) {
    WindowlessPorts ports;
    ports.soundMeter = &fakes.meter;
    return ports;
  }
  // Moves the clock on until the meter's thread waits again.
  void Step() {
    const size_t before = clock.WaitCount();
    clock.Advance(10);
    clock.WaitForWaits(before + 1);
  }
};

TEST(SoundMeter, ASessionStartWithAMicrophoneStartsItNotArmedTheDingArmsItAndTheCallReleases) {
  MeterFixture f;
  f.app.MicrophoneId = L"{mic}";
  f.app.MicrophoneThreshold = 300;
  ASSERT_TRUE(f.frame.SessionControl().StartSession(1, 0));
  ASSERT_TRUE(f.meter.IsMade());
  EXPECT_TRUE(f.meter.Meter()->HasThread());
  EXPECT_FALSE(f.meter.Meter()->IsArmed());
  EXPECT_EQ(f.meter.Meter()->Threshold(), 300);
  f.endpoints.peak = 0.5F;
  f.clock.WaitForWaits(1);
  f.Step();
  EXPECT_TRUE(f.poster.Messages().empty());

  f.frame.TargetCyclePart().OnDing();
  EXPECT_TRUE(f.meter.Meter()->IsArmed());
  f.Step();
  const auto reports = f.poster.Messages();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].window, &f.frameWindow);
  EXPECT_EQ(reports[0].message, 0x400u + 90);
  EXPECT_EQ(reports[0].wParam, 500u);
  // The report reaches the frame as WM_USER+90: the release command.
  EXPECT_EQ(std::string(FindFramePrivateMessage(reports[0].message)->handler), "OnVoiceRelease");
  f.frame.TargetCyclePart().OnVoiceRelease();
  EXPECT_EQ(f.window.posted, std::vector<unsigned>{32909});
  f.frame.TargetCyclePart().OnContinueRelease();
  EXPECT_FALSE(f.meter.Meter()->IsArmed());
  // The next session keeps the meter it has; the session's end disarms it.
  f.frame.TargetCyclePart().OnDing();
  f.frame.FinishSession(true);
  EXPECT_FALSE(f.meter.Meter()->IsArmed());
  EXPECT_EQ(f.endpoints.opened.size(), 1u);
  f.meter.Close();
  EXPECT_FALSE(f.meter.Meter()->HasThread());
}

TEST(SoundMeter, WithoutAMicrophoneNoMeterIsMade) {
  MeterFixture f;
  f.app.MicrophoneId.Empty();
  ASSERT_TRUE(f.frame.SessionControl().StartSession(1, 0));
  EXPECT_FALSE(f.meter.IsMade());
  f.frame.TargetCyclePart().OnDing();  // nothing to arm
  EXPECT_FALSE(f.meter.IsMade());
}

TEST(StartSession, ACountdownStartsTimer46InsteadOfTheFirstTarget) {
  Fixture f;
  f.RecordingMakers();
  f.frame.SessionControl().SetSessionMaker(SessionKind::kSingleTarget, [&f] {
    auto s = std::make_unique<RecordingSession>(&f.log);
    s->countdown = 1;
    return s;
  });
  ASSERT_TRUE(f.frame.SessionControl().StartSession(1, 0));
  EXPECT_TRUE(Has(f.log, "port.timer 46 1000"));
  EXPECT_FALSE(Has(f.log, "RunTarget 0"));
}

TEST(StartSession, ARefusedStartGoesThroughStopTargetAndLeavesTheFrameStopped) {
  Fixture f;
  f.frame.SessionControl().SetSessionMaker(SessionKind::kSingleTarget, [&f] {
    auto s = std::make_unique<RecordingSession>(&f.log);
    s->startResult = -1;
    return s;
  });
  EXPECT_FALSE(f.frame.SessionControl().StartSession(1, 0));
  EXPECT_TRUE(Has(f.log, "StopTarget"));
  EXPECT_FALSE(f.frame.TargetRun().SessionRunning());
  EXPECT_FALSE(IsSessionActive());
  EXPECT_FALSE(Has(f.log, "port.button 113"));
  EXPECT_FALSE(Has(f.log, "RunTarget 0"));
}

TEST(StartSession, TheToggleFinishesTheRunningSessionAndEndsSessionMode) {
  Fixture f;
  ASSERT_EQ(LoadLayoutFromText(f.frame, std::wstring(kLayout) + L"#Scoring 5, 1, 2, 0\r\n"), -1);  // a kill scores 5
  RecordingSession* s = f.Running(1);
  f.KilledTarget(1);
  ASSERT_EQ(f.frame.CycleState().score, 5);
  ASSERT_EQ(f.frame.CycleState().roundScore, 5);
  ASSERT_EQ(f.frame.CycleState().targetsScored, 1);
  EXPECT_FALSE(f.frame.SessionControl().StartSession(1, 0));
  EXPECT_EQ(f.frame.GetSession(), s);  // finished, not deleted
  EXPECT_EQ(f.makes, 1);
  EXPECT_TRUE(Has(f.log, "session.OnFinished 5 5 1"));
  EXPECT_TRUE(Has(f.log, "port.button 111"));
  EXPECT_GT(IndexOf(f.log, "session.OnStopped"), IndexOf(f.log, "session.OnFinished 5 5 1"));
  EXPECT_FALSE(IsSessionActive());
  EXPECT_TRUE(Has(f.log, "port.enable 1 32898 32917 32896 32926 32939 32775 32776 32852 32888"));
}

TEST(StartSession, TypeFourRestartsTheCurrentSessionWithoutMakingOrAttachingOne) {
  Fixture f;
  RecordingSession* s = f.Running(1);
  f.frame.SessionControl().StartSession(1, 0);  // stopped; the session stays
  f.log.clear();
  ASSERT_TRUE(f.frame.SessionControl().StartSession(4, 0));
  EXPECT_EQ(f.frame.GetSession(), s);
  EXPECT_EQ(f.makes, 1);
  EXPECT_FALSE(Has(f.log, "session.Attach 0"));
  EXPECT_FALSE(Has(f.log, "session.deleted"));
  EXPECT_TRUE(Has(f.log, "session.Start"));
  EXPECT_EQ(f.frame.CycleState().sessionMode, 4);
}

TEST(StartSession, TypeFourWithoutASessionIsRefused) {
  Fixture f;
  f.RecordingMakers();
  EXPECT_FALSE(f.frame.SessionControl().StartSession(4, 0));
  EXPECT_FALSE(f.frame.TargetRun().SessionRunning());
  EXPECT_FALSE(IsSessionActive());
  EXPECT_EQ(f.frame.CycleState().sessionMode, 1);
  EXPECT_EQ(f.makes, 0);
  EXPECT_FALSE(Has(f.log, "session.Start"));
}

// ---- SetSession, FinishSession, ResetAfterSession -------------------------------------------------

// The old session, attached and never stopped, is stopped as if it ended (what it borrowed comes
// back) before it is deleted; one stopped already is deleted without a second stop.
TEST(SetSession, DeletesTheOldSessionThenCallsTheSlotsInOrder) {
  Fixture f;
  f.frame.SessionControl().SetSession(new RecordingSession(&f.log), 0);
  f.log.clear();
  auto* s = new RecordingSession(&f.log);
  s->panel = &f.port.panelWindow;
  s->attached = -1;
  s->customSidebar = 1;
  EXPECT_EQ(f.frame.SessionControl().SetSession(s, 1), -1);
  const Log expected{"session.OnStopped",         "session.deleted",   "port.relayout",          "session.Attach 1",
                     "session.GetPanelWindow",    "port.panel 14 0",   "session.GetPanelWindow", "port.sessionpanel",
                     "session.UsesCustomSidebar", "session.OnAttached"};
  EXPECT_EQ(f.log, expected);
  EXPECT_EQ(f.frame.SessionControl().SessionPanel(), &f.port.panelWindow);
  EXPECT_EQ(f.frame.SessionControl().CustomSidebar(), 1);
  // Stopped by the session mode's end, then closed: stopped once.
  f.frame.SessionControl().EndSessionMode();
  f.frame.SessionControl().CloseSession();
  EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "session.OnStopped"), 2);
}

TEST(FinishSession, FlagsSayWhoStoppedAndWhetherAnythingWasScored) {
  struct Case {
    bool byUser;
    int scored;
    int flags;
  } cases[] = {{false, 1, 0}, {true, 1, 1}, {false, 0, 2}, {true, 0, 3}};
  for (const Case& c : cases) {
    Fixture f;
    // Target 2 a report pair.
    ASSERT_EQ(LoadLayoutFromText(f.frame,
                                 L"#Version 4\r\n#Stand \"s1\", 0, 0, 0, 0\r\n#Stand \"s2\", 1, 0, 0, 0\r\n"
                                 L"#Target \"a\", 1, 1, 0, 0, S, 0\r\n#Target \"b\", 1, 2, 1, 0, R, 0\r\n"
                                 L"#Target \"c\", 2, 1, 0, 0, S, 0\r\n#Target \"d\", 2, 2, 0, 0, S, 0\r\n"),
              -1);
    f.Running(1);
    if (c.scored > 0) f.Shots(1, 1, false);  // a shot at target 1: counted, no point
    ASSERT_EQ(f.frame.CycleState().targetsScored, c.scored);
    ASSERT_TRUE(f.frame.SelectTarget(2, 0));  // a report pair current
    ASSERT_EQ(f.frame.CycleState().targetKind, 2);
    f.frame.FinishSession(c.byUser);
    EXPECT_TRUE(Has(f.log, "session.OnFinished 0 0 " + std::to_string(c.flags))) << c.flags;
    EXPECT_FALSE(f.frame.TargetRun().SessionRunning());
    EXPECT_EQ(f.frame.CycleState().targetKind, 0);
    f.log.clear();
    f.frame.FinishSession(c.byUser);  // only while running
    EXPECT_TRUE(f.log.empty());
  }
}

TEST(ResetAfterSession, ByType) {
  struct Case {
    int type;
    bool selectsNothing;  // type 2: target 0, the order's list entry
    bool exerciseButton;  // types 3 and 5
    bool mainViewAlone;   // all but 5
    bool objectsDeleted;  // all but 2 and 5
  } cases[] = {{1, false, false, true, true},
               {2, true, false, true, false},
               {3, false, true, true, true},
               {5, false, true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Fixture f;
    f.Running(c.type);
    f.frame.SelectTarget(3, -1);
    f.log.clear();
    f.frame.ResetAfterSession();
    EXPECT_EQ(f.log.front(), "port.simstop 11");
    EXPECT_EQ(Has(f.log, "SelectTarget 0 -1"), c.selectsNothing);
    EXPECT_EQ(Has(f.log, "port.listentry 0"), c.selectsNothing);
    EXPECT_EQ(f.frame.CycleState().currentTarget, c.selectsNothing ? 0 : 3);
    EXPECT_EQ(Has(f.log, "port.exercisebutton 160"), c.exerciseButton);
    EXPECT_EQ(Has(f.log, "port.mainviewonly"), c.mainViewAlone);
    EXPECT_EQ(Has(f.log, "port.pane 12001 32"), c.mainViewAlone);
    EXPECT_EQ(Has(f.log, "DeleteSceneObjects"), c.objectsDeleted);
    EXPECT_EQ(Has(f.log, "port.pane 0 452"), c.objectsDeleted);
    EXPECT_EQ(Has(f.log, "port.clearstatus"), !c.objectsDeleted);
    EXPECT_EQ(f.log.back(), "port.lamps " + std::to_string(0xC0C0C0));
  }
}

// The projector window and its views as the frame's steps reach them, into the frame's log: the
// window's targets shown again and the group's banner.
struct LoggedProjector : ProjectorWindowPort {
  Log* log;
  explicit LoggedProjector(Log* l) : log(l) {}
  bool exists = true;
  bool Exists() override { return exists; }                          // as the case sets it
  bool IsVisible() override { return exists; }                       // shown while it exists
  void Show(bool, bool) override {}                                  // the projector: not shown by these cases
  void LaunchTarget(int, int, int, double, int, int) override {}     // the projector: nothing flies here
  void BeginSession() override {}                                    // the projector: nothing flies here
  void RecordTargetTime() override {}                                // the projector: nothing flies here
  int HitTarget(int, int, const ShotRecord&) override { return 0; }  // nothing is hit here
  void StartTarget() override {}                                     // the projector: nothing flies here
  void MarkShotTime() override {}                                    // the projector: nothing flies here
  int FramesPerSecond() override { return 0; }                       // nothing flies here
  int FlightTimeMs() override { return 0; }                          // nothing flies here
  void ShowIdleScreen() override { log->push_back("projector.idle"); }
  void PlaceAgain() override {}  // the projector: no display change here
  void ShowCurrentTargets() override { log->push_back("projector.targets"); }
  void SetProjectorBackground() override { log->push_back("projector.background"); }
  void SetOverlayMode(int mode) override { log->push_back("projector.overlay " + std::to_string(mode)); }
  void ShowTrace(ProjectorRecording* trace, int, int) override {
    log->push_back(trace != nullptr ? "projector.trace" : "projector.no trace");
  }
};
struct LoggedWall : cycle_test::RecordingCyclePort {
  Log* log;
  cycle_test::Journal journal;
  explicit LoggedWall(Log* l) : RecordingCyclePort(journal), log(l) {}
  void ShowGroupMessage(const CString& text, int kind) override {
    log->push_back("wall " + text.ToUtf8() + " " + std::to_string(kind));
  }
};

// ---- the previous layout -----------------------------------------------------------------------

TEST(RestorePreviousLayout, WithoutASavedLayoutOnlyResetsTheModeAndTheCommands) {
  Fixture f;
  // The test plate over no layout of the user's: its layout replaces the user's, nothing saved.
  f.started.platform.files.AddFile(f.app.testPlateLayoutFile,
                                   "#VERSION 3\r\n#STAND p, 0, 0, 0, 0\r\n#TARGET p1, 1, 1, 0, 0\r\n");
  f.frame.OnTestPlate();
  ASSERT_TRUE(f.frame.SessionLayoutLoaded());
  ASSERT_TRUE(f.frame.SavedLayoutPath().IsEmpty());
  f.Running(5);
  f.log.clear();
  f.frame.RestorePreviousLayout();
  EXPECT_EQ(f.log, Log{"port.enable 1 32789 32922 32860"});
  EXPECT_EQ(f.frame.CycleState().sessionMode, 1);
  EXPECT_FALSE(f.frame.SessionLayoutLoaded());
}

TEST(RestorePreviousLayout, TheSavedLayoutAndTargetComeBack) {
  Fixture f;
  f.started.platform.files.AddFile(L"C:\\first.lay",
                                   "#VERSION 3\r\n#STAND s1, 0, 0, 0, 0\r\n#TARGET a, 1, 1, 0, 0\r\n"
                                   "#TARGET b, 1, 2, 0, 0\r\n#TARGET c, 1, 1, 0, 0\r\n");
  f.started.platform.files.AddFile(L"C:\\plate.lay",
                                   "#VERSION 3\r\n#STAND p, 0, 0, 0, 0\r\n#TARGET p1, 1, 1, 0, 0\r\n");
  // A session's borrowed layout (a competition's) saves the user's layout and target first.
  f.StartOn(L"C:\\first.lay");
  ASSERT_TRUE(f.frame.SelectTarget(3, -1));
  ASSERT_TRUE(f.frame.OpenLayoutFile(L"C:\\plate.lay", 0xC));
  ASSERT_EQ(f.frame.SavedTarget(), 3);
  f.log.clear();
  // The session on the borrowed layout: its first target, its round.
  ASSERT_TRUE(f.frame.SelectTarget(1, -1));
  f.Running(2);
  ASSERT_EQ(f.frame.CycleState().roundOrder, f.frame.GetLayout()->GetSquadOrder(0));
  f.frame.RestorePreviousLayout();
  EXPECT_EQ(f.frame.CurrentLayoutPath(), CString(L"C:\\first.lay"));
  EXPECT_TRUE(f.frame.SavedLayoutPath().IsEmpty());
  EXPECT_EQ(f.frame.CycleState().currentTarget, 3);
  EXPECT_EQ(f.frame.CycleState().sessionMode, 1);
  EXPECT_EQ(f.frame.CycleState().roundOrder, nullptr);  // the old layout's order is gone
  EXPECT_TRUE(Has(f.log, "StopTarget"));
  EXPECT_TRUE(Has(f.log, "views.load C:\\first.lay"));
  EXPECT_TRUE(Has(f.log, "SelectTarget 3 -1"));
  ASSERT_NE(f.app.GetRecentLayout(0, false), nullptr);
  EXPECT_EQ(*f.app.GetRecentLayout(0, false), CString(L"C:\\first.lay"));
  // A second call has nothing saved.
  f.log.clear();
  f.frame.RestorePreviousLayout();
  EXPECT_FALSE(Has(f.log, "StopTarget"));
}

// The restored layout's targets on the projector window: in arcade mode the unit is armed for
// idle shooting again just before (not while a session runs; the target's selection arms it
// too, and so does the new layout's showing on the window); without the window nothing is shown.
TEST(RestorePreviousLayout, TheProjectorShowsTheRestoredTargetsAfterTheArcadeArming) {
  struct Case {
    const char* name;
    bool window, running;
    int arms;
    bool shown;
  } cases[] = {
      {"idle", true, false, 3, true},
      {"a session runs", true, true, 0, true},
      {"no window", false, false, 1, false},
  };
  for (const Case& k : cases) {
    Log log;
    LoggedProjector projector(&log);
    LoggedWall wall(&log);
    projector.exists = k.window;
    WindowlessPorts ports;
    ports.projectorWindow = &projector;
    ports.projectorCycle = &wall;
    Fixture f(false, ports, &log);
    f.started.platform.files.AddFile(L"C:\\first.lay",
                                     "#VERSION 3\r\n#STAND s1, 0, 0, 0, 0\r\n#TARGET a, 1, 1, 0, 0\r\n");
    f.started.platform.files.AddFile(L"C:\\cup.lay",
                                     "#VERSION 3\r\n#STAND c, 0, 0, 0, 0\r\n#TARGET c1, 1, 1, 0, 0\r\n");
    // The user's layout on target 1, borrowed by a competition's.
    ASSERT_TRUE(f.frame.LoadLayoutFile(L"C:\\first.lay", 0));
    ASSERT_TRUE(f.frame.SelectTarget(1, -1));
    ASSERT_TRUE(f.frame.OpenLayoutFile(L"C:\\cup.lay", 0xC));
    ASSERT_EQ(f.frame.SavedTarget(), 1);
    f.log.clear();
    f.app.ArcadeOptions = 1;
    f.ConnectUnit(true);
    if (k.running) f.Running(1);
    f.frame.RestorePreviousLayout();
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "port.simstop 12"), k.arms) << k.name;
    // The last showing: the layout's read shows its targets on the window too, before the target.
    const int shown = LastIndexOf(f.log, "projector.targets");
    EXPECT_EQ(shown >= 0, k.shown) << k.name;
    if (k.shown) EXPECT_LT(IndexOf(f.log, "SelectTarget 1 -1"), shown) << k.name;
    if (k.arms >= 2) {
      // The last arming comes after the target's selection, before the targets are shown.
      const auto last = std::find(f.log.rbegin(), f.log.rend(), std::string("port.simstop 12"));
      const int armed = static_cast<int>(f.log.rend() - last) - 1;
      EXPECT_LT(IndexOf(f.log, "SelectTarget 1 -1"), armed) << k.name;
      EXPECT_LT(armed, shown) << k.name;
    }
  }
}

// The test plate borrows a layout as a session's layout does: toggled twice, the layout and the
// target before it are current again, in the frame and in the main view, with nothing left saved.
TEST(RestorePreviousLayout, TheTestPlateToggledTwiceReturnsToTheLayoutAndTargetBeforeIt) {
  Fixture f;
  const CString first = L"C:\\first.lay";
  f.started.platform.files.AddFile(first,
                                   "#VERSION 3\r\n#STAND s1, 0, 0, 0, 0\r\n#TARGET a, 1, 1, 0, 0\r\n"
                                   "#TARGET b, 1, 2, 0, 0\r\n#TARGET c, 1, 1, 0, 0\r\n");
  f.started.platform.files.AddFile(f.app.testPlateLayoutFile,
                                   "#VERSION 3\r\n#STAND p, 0, 0, 0, 0\r\n"
                                   "#TARGET p1, 1, 1, 0, 0\r\n");
  f.StartOn(first);
  ASSERT_EQ(f.frame.ReloadCurrentLayout(0), -1);
  ASSERT_TRUE(f.frame.SelectTarget(3, -1));
  f.log.clear();

  f.frame.OnTestPlate();
  ASSERT_TRUE(f.frame.TestPlateOn());
  EXPECT_EQ(f.frame.CurrentLayoutPath(), f.app.testPlateLayoutFile);
  EXPECT_EQ(f.frame.CurrentLayout().GetTargetCount(), 1);
  EXPECT_EQ(f.frame.CycleState().currentTarget, 1);  // the plate's one target

  f.log.clear();
  f.frame.OnTestPlate();
  EXPECT_FALSE(f.frame.TestPlateOn());
  EXPECT_EQ(f.frame.CurrentLayoutPath(), first);
  EXPECT_EQ(f.frame.CurrentLayout().GetTargetCount(), 3);
  EXPECT_EQ(f.frame.CycleState().currentTarget, 3);
  EXPECT_TRUE(f.frame.SavedLayoutPath().IsEmpty());
  EXPECT_TRUE(Has(f.log, "views.load " + first.ToUtf8()));
  EXPECT_LT(IndexOf(f.log, "views.load " + first.ToUtf8()), IndexOf(f.log, "SelectTarget 3 -1"));
}

// ---- messages of the session ---------------------------------------------------------------------

// Each session of an Olympic trench or random doubles layout draws its targets anew through the
// layout's generator: the same layout shoots another sequence the next time.
TEST(StartSession, ATrapDisciplineDrawsANewSequenceForEachSession) {
  struct Case {
    const char* name;
    std::string targets;  // what the layout file gives beyond its stands and traps
  } cases[] = {
      {"trap-olympic-single", ""},
      {"trap-random-doubles",
       "#OPTIONS olympic2013\r\n#TARGET a, 1, 1, 2, 0\r\n#TARGET b, 2, 1, 2, 0\r\n#TARGET c, 3, 1, 2, 0\r\n"
       "#TARGET d, 4, 1, 2, 0\r\n#TARGET e, 5, 1, 2, 0\r\n#TARGET f, 1, 1, 2, 0\r\n"
       "#TARGET g, 2, 1, 2, 0\r\n#TARGET h, 3, 1, 2, 0\r\n#TARGET i, 4, 1, 2, 0\r\n"
       "#TARGET j, 5, 1, 2, 0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    std::string text = "#VERSION 3\r\n";
    for (int s = 1; s <= 5; ++s) text += "#STAND s" + std::to_string(s) + ", 0, 0, 0, 0\r\n";
    for (int t = 1; t <= 15; ++t)
      text += "Trap " + std::to_string(t) + ", \"T\", 0, 15, 0, 0, 80, 2, 45, 2, 2, 2, 0\r\n";
    text += c.targets;
    const CString path = CString(L"C:\\Layouts\\") + CString::FromUtf8(c.name) + L".wdf";
    f.started.platform.files.AddFile(path, text);
    ASSERT_TRUE(f.frame.LoadLayoutFile(path, 0));
    const int flags = f.frame.CurrentLayout().DisciplineFlags();
    ASSERT_TRUE(flags == 0x2 || flags == 0x200) << flags;
    const auto sequence = [&] {
      std::vector<int> traps;
      for (int t = 1; t <= f.frame.CurrentLayout().GetTargetCount(); ++t)
        traps.push_back(f.frame.CurrentLayout().GetTarget(t)->firstTrap +
                        100 * f.frame.CurrentLayout().GetTarget(t)->secondTrap);
      return traps;
    };
    std::vector<std::vector<int>> shot;
    for (int session = 0; session < 3; ++session) {
      ASSERT_TRUE(f.frame.SessionControl().StartSession(kSessionCompleteLayout, 0));
      shot.push_back(sequence());
      f.frame.SessionControl().CloseSession();
    }
    EXPECT_EQ(shot[0].size(), flags == 0x2 ? 25u : 10u);
    // Three equal shuffles of 25 (or 10) targets would not happen by chance.
    EXPECT_FALSE(shot[0] == shot[1] && shot[1] == shot[2]);
    // The current target's traps are the rebuilt record's.
    ASSERT_TRUE(f.frame.SessionControl().StartSession(kSessionCompleteLayout, 0));
    const LayoutTarget* current = f.frame.CurrentLayout().GetTarget(
        f.frame.CycleState().currentTarget > 0 ? f.frame.CycleState().currentTarget : 1);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(f.frame.CycleState().trapA, current->firstTrap);
    f.frame.SessionControl().CloseSession();
  }
}

// The main form's reset button: the sums are zeroed and the zeroed score shows on the form and
// the score card at once.
TEST(ResetScore, ZeroesTheSumsAndShowsThem) {
  Fixture f;
  // A single-target session scored a target.
  f.Running(1);
  f.KilledTarget(1);
  ASSERT_GT(f.frame.CycleState().score, 0);
  f.frame.SessionControl().ResetScore();
  EXPECT_EQ(f.frame.CycleState().score + f.frame.CycleState().targetsScored + f.frame.CycleState().roundScore, 0);
  // The card of the single-target mode shows its target.
  const int shown = IndexOf(f.log, "ShowScoreText"), card = IndexOf(f.log, "port.card target 1");
  EXPECT_GE(shown, 0);
  EXPECT_GT(card, shown);
}

TEST(SessionState, CodesOneToFour) {
  struct Case {
    unsigned code;
    int shotsFired;
    bool gunMotion;
    Log expected;
    unsigned unified;
  } cases[] = {
      {1, 0, false, {"port.relayout", "session.OnFrameEvent 5"}, 9},
      {2, 0, false, {"port.relayout", "session.OnFrameEvent 5"}, 9},
      {3, 1, false, {"port.relayout", "port.arrange"}, 0},
      {3, 2, true, {"port.relayout", "port.arrange", "port.bothviews", "port.notice 693 4"}, 0},
      {4, 2, false, {"port.relayout", "port.arrange", "port.notice 692 3"}, 1},
      {5, 2, false, {"port.relayout"}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Fixture f;
    f.Running(1);
    if (c.shotsFired > 0) f.Shots(1, c.shotsFired, false);
    ASSERT_EQ(f.frame.CycleState().shotsFired, c.shotsFired);
    f.app.UnifiedView = 9;
    f.port.gunMotion = c.gunMotion;
    f.log.clear();
    EXPECT_EQ(f.frame.SessionControl().OnSessionState(c.code), 0);
    EXPECT_EQ(f.log, c.expected);
    EXPECT_EQ(f.app.UnifiedView, c.unified);
  }
  Fixture none;  // codes 1 and 2 without a session only re-lay out
  none.frame.SessionControl().OnSessionState(1);
  EXPECT_EQ(none.log, Log{"port.relayout"});
}

TEST(SessionState, ScoreUploadOnlyForCodesOneAndTwoWithASession) {
  Fixture f;
  for (unsigned code : {1u, 2u}) f.frame.OnUploadScore(code);  // no session: nothing
  EXPECT_TRUE(f.log.empty());
  f.frame.SessionControl().SetSession(new RecordingSession(&f.log), 0);
  f.log.clear();
  for (unsigned code : {1u, 2u, 3u, 0u}) f.frame.OnUploadScore(code);
  EXPECT_EQ(f.log, (Log{"session.UploadScore", "session.UploadScore"}));
}

// ---- closing, squads ------------------------------------------------------------------------------

TEST(CloseSession, FinishesDeletesAndReturnsToTheLayout) {
  SquadCommand squad;
  Fixture f(false, squad.With({}));
  f.RecordingMakers();  // the squad's session is a recording one
  ASSERT_TRUE(squad.Shoot(f.frame, {L"Ann"}));
  f.log.clear();
  f.frame.SessionControl().CloseSession();
  EXPECT_EQ(f.frame.GetSession(), nullptr);
  EXPECT_EQ(f.frame.ActiveSquad(), nullptr);
  EXPECT_LT(IndexOf(f.log, "session.OnFinished 0 0 2"), IndexOf(f.log, "session.deleted"));
  EXPECT_LT(IndexOf(f.log, "port.squadwindow none"), IndexOf(f.log, "session.deleted"));
  EXPECT_TRUE(Has(f.log, "port.enable 1 32789 32922 32860"));
  EXPECT_EQ(f.log.back(), "views.stand 1");
  EXPECT_FALSE(IsSessionActive());
}

TEST(SessionMode, TheActiveFlagLastsFromTheStartToTheEndOfSessionMode) {
  Fixture f;
  f.RecordingMakers();
  EXPECT_FALSE(IsSessionActive());
  f.frame.SessionControl().StartSession(1, 0);
  EXPECT_TRUE(IsSessionActive());
  f.frame.FinishSession(false);
  EXPECT_TRUE(IsSessionActive());
  f.frame.SessionControl().EndSessionMode();
  EXPECT_FALSE(IsSessionActive());
}

// A dialog over the cycle pauses a running session's targets and resumes them after it (the
// current target prepared and run again); without one running the resume only arms the arcade
// lasers, and a stop meanwhile leaves nothing to resume.
TEST(TargetCyclePause, ResumesOnlyWhatThePauseFoundRunning) {
  Fixture f;
  f.ConnectUnit(true);
  f.app.ArcadeOptions = 1;
  f.frame.SelectTarget(3, -1);
  f.Running(1);
  FrameTargetCycle& cycle = f.frame.TargetCyclePart();
  cycle.PauseForDialog();
  EXPECT_FALSE(f.frame.TargetRun().SessionRunning());
  f.log.clear();
  cycle.ResumeAfterDialog();
  EXPECT_EQ(f.log.back(), "RunTarget 0");  // after the current traps were prepared
  EXPECT_TRUE(f.frame.TargetRun().SessionRunning());
  f.log.clear();
  cycle.ResumeAfterDialog();  // resumed once
  EXPECT_FALSE(Has(f.log, "RunTarget 0"));
  EXPECT_TRUE(Has(f.log, "port.simstop 12"));  // the arcade lasers armed instead
  cycle.PauseForDialog();
  f.frame.FrameCore::StopTarget();  // stopped meanwhile
  f.log.clear();
  cycle.ResumeAfterDialog();
  EXPECT_FALSE(Has(f.log, "RunTarget 0"));
  EXPECT_FALSE(f.frame.TargetRun().SessionRunning());
}

TEST(ArcadeShooting, ArmsBothHeadsOnlyInArcadeModeWithTheUnitOpen) {
  Fixture f;
  f.ConnectUnit(true);
  f.app.ArcadeOptions = 0;
  f.frame.ArmArcadeShooting(2);
  EXPECT_TRUE(f.log.empty());
  f.app.ArcadeOptions = 1;
  f.ConnectUnit(false);
  f.frame.ArmArcadeShooting(2);
  EXPECT_TRUE(f.log.empty());
  f.ConnectUnit(true);
  f.app.ArcadeOptions = 1;
  f.frame.ArmArcadeShooting(2);
  EXPECT_EQ(f.log, (Log{"views.environment 3", "port.simstop 12", "port.aim 1 -0.300000", "port.aim 2 0.300000",
                        "port.detect 1 1", "port.detect 2 1"}));
  f.log.clear();
  f.app.SimulatorHeadCount = 1;
  f.frame.ArmArcadeShooting(1);
  EXPECT_EQ(f.log, (Log{"port.detect 1 0"}));
}

TEST(Accessors, StationNameAndViewAngleFallBackToTargetOne) {
  Fixture f;
  ASSERT_EQ(LoadLayoutFromText(f.frame,
                               L"#VERSION 3\r\n#STAND s1, 0, 0, 0, 0\r\n#STAND s2, 1, 0, 0, 0\r\n"
                               L"#TARGET a, 1, 1, 0, 0, S, -42.7\r\n#TARGET b, 1, 2, 0, 0, S, 17.9\r\n"),
            -1);
  EXPECT_EQ(f.frame.GetStationName(), f.frame.CurrentLayout().GetTarget(1));
  EXPECT_EQ(f.frame.GetTargetViewAngle(), -42);
  f.frame.SelectTarget(2, -1);
  EXPECT_EQ(f.frame.GetStationName(), f.frame.CurrentLayout().GetTarget(2));
  EXPECT_EQ(f.frame.GetTargetViewAngle(), 17);
  EXPECT_EQ(f.frame.GetArcadeGame(false), nullptr);
}

TEST(Accessors, StopMotionReadsTheFrozenClayOfEachTrapAndNothingBeyond) {
  // Target 2 is a following pair (trap B 512 behind); the fake freezes trap n's clay at x = n,
  // time = position / 1024.
  cycle_test::Frozen c;
  c.Selected(2);
  ASSERT_TRUE(c.core.StopMotionPart().ShowStopMotion(768, nullptr, 1));
  const float trapA = static_cast<float>(c.core.CycleState().trapA);
  const float trapB = static_cast<float>(c.core.CycleState().trapB);
  struct Case {
    int i;
    bool known;
    float x, time;
  } cases[] = {
      {0, true, trapA, 0.75F},
      {1, true, trapB, 0.25F},
      {2, false, 0, 0},
      {-1, false, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.i);
    float position[3] = {9, 9, 9};
    EXPECT_EQ(c.core.StopMotionPart().GetStopMotionPosition(position, k.i), k.known);
    EXPECT_FLOAT_EQ(position[0], k.x);
    EXPECT_FLOAT_EQ(position[1], 0.0F);
    EXPECT_FLOAT_EQ(position[2], 0.0F);
    EXPECT_FLOAT_EQ(c.core.StopMotionPart().GetStopMotionValue(k.i), k.time);
  }
}

// ---- shoot commands --------------------------------------------------------------------------------

TEST(ShootCommands, ARefusedChangeDoesNothing) {
  for (unsigned command : {32775u, 32776u, 32917u}) {
    Fixture f;
    f.RecordingMakers();
    auto* s = new RecordingSession(&f.log);
    s->confirm = false;
    f.frame.SessionControl().SetSession(s, 0);
    f.frame.SelectTarget(2, -1);
    f.log.clear();
    EXPECT_TRUE(f.frame.SessionControl().RunSessionCommand(command));
    EXPECT_EQ(f.log, Log{"session.ConfirmChange"}) << command;
  }
}

TEST(ShootCommands, TypeFourLeavesTheShootCommandsAlone) {
  for (unsigned command : {32775u, 32776u, 32852u}) {
    Fixture f;
    f.frame.SelectTarget(2, -1);
    f.Running(1);
    f.frame.FinishSession(false);
    f.frame.SessionControl().StartSession(kSessionRestart, 0);  // a competition's round again
    ASSERT_EQ(f.frame.CycleState().sessionMode, 4);
    f.log.clear();
    f.frame.SessionControl().RunSessionCommand(command);
    EXPECT_TRUE(f.log.empty()) << command;
  }
}

// Each command opens the gates for the shooter chosen now, then asks his password.
TEST(ShootCommands, ARefusedPasswordDoesNothing) {
  for (unsigned command : {32775u, 32776u, 32852u}) {
    Fixture f;
    f.RecordingMakers();
    auto user = std::make_unique<CUserDetails>(f.app, L"Ada");
    f.frame.SetShooter(user.get(), nullptr, 0);
    f.access.passwords = true;
    f.access.password = 0;
    f.frame.SelectTarget(2, -1);
    f.log.clear();
    f.frame.SessionControl().RunSessionCommand(command);
    EXPECT_EQ(f.log, Log{"access.password"}) << command;
    EXPECT_EQ(f.access.opened, std::vector<const CUserDetails*>{user.get()}) << command;
    EXPECT_FALSE(f.frame.TargetRun().SessionRunning());
  }
}

TEST(ShootCommands, AChargeShowsMessage552WithItsThreeItemsAndNothingStarts) {
  Fixture f;
  f.RecordingMakers();
  auto user = std::make_unique<CUserDetails>(f.app, L"Ada");
  f.frame.SetShooter(user.get(), nullptr, 0);
  f.access.charge = 12;
  f.access.credits = 5;
  f.frame.SessionControl().RunSessionCommand(32776);
  EXPECT_EQ(f.log, (Log{"access.charge 4 4", "port.warning charge 12 left 7 for Ada"}));
  EXPECT_EQ(f.makes, 0);
  f.frame.SetShooter(nullptr, nullptr, 0);
}

// While the charge's box is up the shooter at the wall reads it there too, in arcade mode only.
TEST(ShootCommands, AChargeShowsOnTheProjectorWhileItsBoxIsUpInArcadeMode) {
  struct Case {
    const char* name;
    unsigned arcade;
    bool window;
    Log expected;
  } cases[] = {
      {"arcade mode",
       1,
       true,
       {"access.charge 4 4", "wall charge 12 left 7 for Ada 5", "port.warning charge 12 left 7 for Ada", "wall  0"}},
      {"not arcade mode", 0, true, {"access.charge 4 4", "port.warning charge 12 left 7 for Ada"}},
      {"no projector window", 1, false, {"access.charge 4 4", "port.warning charge 12 left 7 for Ada"}},
  };
  for (const Case& k : cases) {
    Log log;
    LoggedProjector projector(&log);
    LoggedWall wall(&log);
    projector.exists = k.window;
    WindowlessPorts ports;
    ports.projectorWindow = &projector;
    ports.projectorCycle = &wall;
    Fixture f(false, ports, &log);
    f.app.ArcadeOptions = k.arcade;
    auto user = std::make_unique<CUserDetails>(f.app, L"Ada");
    f.frame.SetShooter(user.get(), nullptr, 0);
    f.access.charge = 12;
    f.access.credits = 5;
    f.frame.SessionControl().RunSessionCommand(32776);
    EXPECT_EQ(f.log, k.expected) << k.name;
    f.frame.SetShooter(nullptr, nullptr, 0);
  }
}

// With the file's own gates, shoot layout asks the user-access file itself: with charging off (no
// password asked) and uncovered targets refused, the shooter's own record decides, read before the
// charge is asked. Ann (UserID 7) holds the record's counter: minus the credit left.
TEST(ShootCommands, TheAccessFileChargesTheShootersOwnRecordWithoutAPasswordAsked) {
  struct Case {
    int counter;
    bool starts;
  } cases[] = {{0, false}, {-3, false}, {-4, true}, {-9, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.counter);
    UserAccessFile::ResetCache();
    Fixture f(true);
    f.RecordingMakers();
    // Ann's record, charging off.
    cycle_test::AnnsAccount(f.started, kPayRefuseUncovered, k.counter, false);
    auto user = std::make_unique<CUserDetails>(f.app, L"Ann");
    user->UserID = 7;
    f.frame.SetShooter(user.get(), nullptr, 0);
    f.frame.SessionControl().RunSessionCommand(32776);
    EXPECT_EQ(f.makes > 0, k.starts);
    EXPECT_EQ(f.frame.TargetRun().SessionRunning(), k.starts);
    // Four targets at one credit each; the message's second item is what the credit left misses.
    EXPECT_EQ(Has(f.log, "port.warning charge 4 left " + std::to_string(4 + k.counter) + " for Ann"), !k.starts)
        << ::testing::PrintToString(f.log);
    f.frame.SetShooter(nullptr, nullptr, 0);
  }
  UserAccessFile::ResetCache();
}

TEST(ShootCommands, ShootLayoutStartsACompleteLayoutSessionFromTargetOne) {
  Fixture f;
  // A layout session before, advanced to its third target.
  ASSERT_EQ(LoadLayoutFromText(f.frame, std::wstring(kLayout) + L"#OPTIONS advance\r\n"), -1);
  f.frame.SessionControl().RunSessionCommand(32776);
  f.frame.ContinueSession();
  f.frame.ContinueSession();
  ASSERT_EQ(f.frame.CycleState().roundPosition, 2);
  f.frame.SessionControl().RunSessionCommand(32776);  // stopped
  f.frame.SelectTarget(3, -1);
  f.log.clear();
  f.frame.SessionControl().RunSessionCommand(32776);
  ASSERT_NE(dynamic_cast<CCompleteLayoutShootingSession*>(f.frame.GetSession()), nullptr);
  EXPECT_TRUE(f.frame.TargetRun().SessionRunning());
  EXPECT_EQ(f.frame.CycleState().sessionMode, 2);
  EXPECT_EQ(f.frame.CycleState().currentTarget, 1);
  EXPECT_EQ(f.frame.CycleState().roundPosition, 0);
  EXPECT_TRUE(Has(f.log, "port.card order 4"));
  EXPECT_TRUE(Has(f.log, "port.section 3 0"));
  EXPECT_TRUE(Has(f.log, "port.expand 4"));
  EXPECT_TRUE(Has(f.log, "port.split 260"));
  EXPECT_TRUE(Has(f.log, "RunTarget 0"));
}

TEST(ShootCommands, ShootLayoutWhileASessionRunsStopsItAndReportsItsTotals) {
  Fixture f;
  ASSERT_EQ(LoadLayoutFromText(f.frame, std::wstring(kLayout) + L"#Scoring 9, 1, 2, 0\r\n"), -1);  // a kill scores 9
  RecordingSession* s = f.Running(2);
  f.KilledTarget(1);
  ASSERT_EQ(f.frame.CycleState().score, 9);
  f.frame.SessionControl().RunSessionCommand(32776);
  EXPECT_EQ(f.frame.GetSession(), s);
  EXPECT_EQ(f.makes, 1);
  EXPECT_TRUE(Has(f.log, "session.OnFinished 9 9 1"));
  EXPECT_TRUE(Has(f.log, "port.button 111"));
  EXPECT_FALSE(f.frame.TargetRun().SessionRunning());
}

TEST(ShootCommands, ASecondShootLayoutFinishesTheRoundWithItsNoticeOnlyWhenSomethingWasScored) {
  for (int scored : {0, 2}) {
    Fixture f;
    f.started.platform.texts[{L"", 690}] = L"Round complete";
    f.frame.SessionControl().RunSessionCommand(32776);
    ASSERT_TRUE(f.frame.TargetRun().SessionRunning());
    for (int target = 1; target <= scored; ++target) f.Shots(target, 1, false);  // each counted
    ASSERT_EQ(f.frame.CycleState().targetsScored, scored);
    f.log.clear();
    f.frame.SessionControl().RunSessionCommand(32776);
    EXPECT_FALSE(f.frame.TargetRun().SessionRunning());
    EXPECT_TRUE(Has(f.log, "port.button 111"));
    EXPECT_EQ(Has(f.log, "ShowNotification Round complete 2"), scored > 0) << scored;
  }
}

TEST(ShootCommands, DemoModeStoresTheCheckOfTheDemoCommand) {
  for (int demo : {0, 1}) {
    for (bool checked : {false, true}) {
      Fixture f;
      f.RecordingMakers();
      f.app.DemoMode = demo;
      // A layout shot before with the demonstration on and checked, and stopped.
      f.app.DemoMode = 1;
      f.window.checks[32994] = true;
      f.frame.SessionControl().RunSessionCommand(32776);
      f.frame.SessionControl().RunSessionCommand(32776);
      ASSERT_EQ(f.frame.SessionControl().DemoFlag(), 1);
      f.app.DemoMode = demo;
      f.window.checks[32994] = checked;
      f.frame.SessionControl().RunSessionCommand(32776);
      // Without the demonstration the flag stays as the last start took it.
      EXPECT_EQ(f.frame.SessionControl().DemoFlag(), demo > 0 ? (checked ? 1 : 0) : 1);
      // The demonstration shoots by itself.
      EXPECT_EQ(f.frame.TargetRun().AutoShotMode(), demo > 0 && checked ? 1 : 0);
    }
  }
}

TEST(ShootCommands, ShootTargetWithoutACurrentTargetIsShootLayout) {
  Fixture target, layoutCommand;
  for (Fixture* f : {&target, &layoutCommand}) {
    f->RecordingMakers();
    f->frame.SelectTarget(0, -1);
    f->log.clear();
  }
  target.frame.SessionControl().RunSessionCommand(32775);
  layoutCommand.frame.SessionControl().RunSessionCommand(32776);
  EXPECT_EQ(target.log, layoutCommand.log);
  EXPECT_EQ(target.frame.CycleState().sessionMode, 2);
}

TEST(ShootCommands, ShootTargetStartsASingleTargetSession) {
  Fixture f;
  f.RecordingMakers();
  f.app.DemoMode = 1;
  f.window.checks[32994] = true;
  f.frame.SelectTarget(2, -1);
  f.frame.SessionControl().RunSessionCommand(32775);
  EXPECT_EQ(f.frame.CycleState().sessionMode, 1);
  // A single target takes the demonstration's check (a training's case is with the trainings).
  EXPECT_EQ(f.frame.TargetRun().AutoShotMode(), 1);
  EXPECT_EQ(f.frame.CycleState().currentTarget, 2);
  EXPECT_FALSE(Has(f.log, "access.charge 4 4"));  // no charge check for one target
}

TEST(ShootCommands, ShootFromTargetStartsAtTheTargetsPositionInTheOrder) {
  struct Case {
    std::vector<int> order;
    int target;
    int position;
  } cases[] = {{{1, 2, 3, 4}, 3, 2}, {{4, 3, 2, 1}, 3, 1}, {{1, 2}, 3, 2}};
  for (const Case& c : cases) {
    Fixture f;
    f.RecordingMakers();
    std::wstring round = L"#ROUND ";
    for (int t : c.order) round += std::to_wstring(t) + (t == c.order.back() ? L"\r\n" : L",");
    ASSERT_EQ(LoadLayoutFromText(f.frame, kLayout + round), -1);
    f.log.clear();
    f.frame.SelectTarget(c.target, -1);
    f.frame.SessionControl().RunSessionCommand(32852);
    EXPECT_EQ(f.frame.CycleState().roundPosition, c.position);
    EXPECT_TRUE(Has(f.log, "session.Attach 1"));  // option bit 0 keeps the current target
    EXPECT_EQ(f.frame.CycleState().sessionMode, 2);
  }
}

TEST(ShootCommands, PrepareLayoutSessionKeepsTheTargetWithOptionBitZero) {
  Fixture f;
  f.frame.SelectTarget(3, -1);
  f.log.clear();
  f.frame.PrepareLayoutSession(1);
  EXPECT_EQ(f.frame.CycleState().currentTarget, 3);
  EXPECT_FALSE(Has(f.log, "SelectTarget 1 -1"));
  f.frame.PrepareLayoutSession(0);
  EXPECT_EQ(f.frame.CycleState().currentTarget, 1);
  EXPECT_EQ(f.frame.CycleState().roundPosition, 0);
  f.log.clear();
  f.app.ProjDisplayOptions = 0x40;
  f.frame.PrepareLayoutSession(1);
  EXPECT_EQ(f.log, Log{"ClearViewMessages"});
}

struct Dialogs : ShootDialogs {
  Log* log;
  explicit Dialogs(Log* l) : log(l) {}
  CompetitionChoice choice;
  bool selectOk = false;
  CompetitionChoice RunOpenCompetition() override {
    log->push_back("dialog.competition");
    return choice;
  }
  bool endDialog = false;  // the competition's end dialog can be shown
  bool ShowCompetitionText(CCompetition& competition, const CString& text) override {
    log->push_back("dialog.competitionText " + competition.name.ToUtf8() + ": " + text.ToUtf8());
    return endDialog;
  }
  CSquad* chosen = nullptr;  // the select squad dialog's answer (null: Cancel)
  SquadLogin login;          // the login's answer
  CSquad* loginRecord = nullptr;
  CString loginLayout;
  CSquad* RunSelectSquad() override {
    log->push_back("dialog.selectsquad");
    return chosen;
  }
  SquadLogin RunSquadLogin(CActiveSquad& squad, bool reused, const CString& layoutPath, CSquad* record) override {
    log->push_back(std::string("dialog.login ") + (reused ? "1" : "0"));
    loginLayout = layoutPath;
    loginRecord = record;
    return login;
  }
};

TEST(ShootCommands, OpenCompetitionInstallsTheSessionAndDisablesTheSessionCommands) {
  Log log;
  Dialogs dialogs(&log);
  WindowlessPorts ports;
  ports.shootDialogs = &dialogs;
  Fixture f(false, ports, &log);
  f.frame.SessionControl().RunSessionCommand(32917);  // cancelled
  EXPECT_EQ(f.log, (Log{"port.ready 1", "StopTarget", "dialog.competition"}));
  f.log.clear();
  // Without shooters: message 557.
  dialogs.choice.ok = true;
  dialogs.choice.competition = std::make_shared<CCompetition>();
  dialogs.choice.competition->name = L"Club cup";
  f.frame.SessionControl().RunSessionCommand(32917);
  EXPECT_EQ(f.log.back(), "port.warning no shooters");
  f.log.clear();
  dialogs.endDialog = true;
  f.frame.SessionControl().RunSessionCommand(32917);
  EXPECT_EQ(f.log.back(), "dialog.competitionText Club cup: no shooters");
  f.log.clear();
  // With shooters, made by the sessions core's factory.
  dialogs.choice.hasShooters = true;
  std::string madeFor;
  GetSessionFactory().competition = [&f, &madeFor](const CCompetition& chosen) -> std::unique_ptr<CShootingSession> {
    madeFor = chosen.name.ToUtf8();
    return std::make_unique<RecordingSession>(&f.log);
  };
  dialogs.choice.competition->name = L"Club cup";
  f.frame.SessionControl().RunSessionCommand(32917);
  GetSessionFactory().competition = nullptr;
  EXPECT_EQ(madeFor, "Club cup");
  EXPECT_TRUE(Has(f.log, "session.OnAttached"));
  EXPECT_EQ(f.log.back(), "port.enable 0 32898 32917 32896 32926 32939 32775 32776 32852 32888");
  EXPECT_FALSE(f.frame.TargetRun().SessionRunning());  // the competition panel starts it
}

TEST(ShootCommands, ShootSquadCancelledDeletesTheSquadAndRestoresTheSidebar) {
  Log log;
  Dialogs dialogs(&log);
  WindowlessPorts ports;
  ports.shootDialogs = &dialogs;
  Fixture f(false, ports, &log);
  f.RecordingMakers();
  CSquad tuesday;
  tuesday.name = L"Tuesday";
  // Tuesday chosen in the list and logged in: it shoots (whatever ran before closed).
  const auto shootTuesday = [&] {
    f.frame.SessionControl().CloseSession();
    dialogs.chosen = &tuesday;
    dialogs.login.ok = true;
    dialogs.login.layoutPath = f.frame.CurrentLayoutPath();
    f.frame.SessionControl().RunSessionCommand(32898);
    ASSERT_NE(f.frame.ActiveSquad(), nullptr);
    f.log.clear();
  };
  shootTuesday();
  dialogs.chosen = nullptr;
  f.access.shootersPay = true;  // chosen anew
  f.frame.SessionControl().RunSessionCommand(32898);
  EXPECT_EQ(f.frame.ActiveSquad(), nullptr);
  EXPECT_TRUE(Has(f.log, "dialog.selectsquad"));
  EXPECT_TRUE(Has(f.log, "port.section 3 0"));
  EXPECT_TRUE(Has(f.log, "port.expand 4"));
  // A reused squad goes to the login; its Cancel returns to the layout before it.
  f.access.shootersPay = false;
  f.StartOn(L"C:\\mine.lay");
  shootTuesday();
  dialogs.login.ok = false;
  f.frame.SessionControl().RunSessionCommand(32898);
  EXPECT_FALSE(Has(f.log, "dialog.selectsquad"));
  EXPECT_TRUE(Has(f.log, "dialog.login 1"));
  EXPECT_TRUE(Has(f.log, "views.load C:\\mine.lay"));
  EXPECT_EQ(f.frame.ActiveSquad(), nullptr);
}

// ---- the rifle target command ----------------------------------------------------------------------

// The rifle session's windows and engine, written to the log as "rifle.<what>"; the aim answers
// the shot's direction straight at the target's centre.
struct RecordingRifleWindow : RifleWindowPort {
  Log* log;
  explicit RecordingRifleWindow(Log* l) : log(l) {}
  CRifleSimulation* simulation = nullptr;  // the window's, once made
  CRifleSimulation* Simulation() override { return simulation; }
  std::vector<RifleTargetDisplay> displays;
  void ShowTargetDisplay(const RifleTargetDisplay& d) override { displays.push_back(d); }
  int Aim(AimRequest& r) override {
    log->push_back("rifle.aim");
    r.errorFirst = r.errorSecond = 0;
    return 0;
  }
  void LoadRifleSound(const CString& file) override { log->push_back("rifle.load " + file.ToUtf8()); }
  void PlayLoadedSound() override { log->push_back("rifle.play"); }
  void AddRingScores(const CString& marks, bool newLine, int style, void* group) override {
    log->push_back("rifle.card " + marks.ToUtf8() + " " + std::to_string(newLine) + " " + std::to_string(style) +
                   (group != nullptr ? " group" : " none"));
  }
  CRifleShootingSession* plateSession = nullptr;
  bool plateShown = false;  // the plate shows from ShowRifleWindows to HideRifleWindows
  void ShowRifleWindows(CRifleShootingSession* session) override {
    plateSession = session;
    plateShown = true;
    log->push_back("rifle.windows on");
  }
  void HideRifleWindows() override {
    plateShown = false;
    log->push_back("rifle.windows off");
  }
  bool PlateShown() override { return plateShown; }  // between the windows shown and hidden
  void RiflePanel(RiflePanelStage stage) override {
    log->push_back("rifle.panel " + std::to_string(static_cast<int>(stage)));
  }
  int panelWindow = 0;
  WindowHandle RiflePanelWindow() override { return &panelWindow; }
  std::vector<std::string> plate;
  void PlateText(const CString& text, bool alert) override { plate.push_back(text.ToUtf8() + (alert ? " !" : "")); }
  int repaints = 0;
  void RepaintPlate() override { ++repaints; }
  std::vector<int> countdown;
  // Whether the plate's session had a group to draw each number with (the plate draws none
  // without one).
  std::vector<bool> countdownGroups;
  void PlateCountdown(int number) override {
    countdown.push_back(number);
    countdownGroups.push_back(plateSession != nullptr && plateSession->CurrentGroup() != nullptr);
  }
  // The projector views: the session they draw, the messages, aim points, unblanks and redraws.
  ProjectorRifleSession* projectorSession = nullptr;
  void ProjectorSession(ProjectorRifleSession* session) override {
    projectorSession = session;
    log->push_back(session != nullptr ? "rifle.projector on" : "rifle.projector off");
  }
  std::vector<std::string> projectorMessages;
  void ProjectorMessage(const CString& text, int seconds, int style) override {
    projectorMessages.push_back(text.ToUtf8() + " " + std::to_string(seconds) + " " + std::to_string(style));
  }
  std::vector<std::string> aims;
  void ProjectorAimPoint(const float* point) override {
    aims.push_back(point != nullptr ? std::to_string(point[0]) + " " + std::to_string(point[1]) : "none");
  }
  int unblanks = 0;
  void ProjectorUnblank() override { ++unblanks; }
  int redraws = 0;
  void ProjectorRedraw() override { ++redraws; }
  bool projector = false;
  bool HasProjector() override { return projector; }  // as the case sets it
};

// The rifle target dialog: what it was shown, and OK with the answer's values (or Cancel).
struct RifleDialog : RifleTargetDialogPort {
  Log* log;
  explicit RifleDialog(Log* l) : log(l) {}
  bool ok = true;
  RifleTargetChoice shown;
  RifleTargetChoice answer;
  bool Run(RifleTargetChoice& choice) override {
    log->push_back("dialog.rifletarget");
    shown = choice;
    if (ok) choice = answer;
    return ok;
  }
};

// The rifle windows and dialog with the log they write into, made before the frame they are given to.
struct RifleWindows {
  Log rifleLog;
  RecordingRifleWindow window{&rifleLog};
  RifleDialog dialog{&rifleLog};
  WindowlessPorts With(WindowlessPorts ports) {
    ports.rifleWindow = &window;
    ports.rifleTargetDialog = &dialog;
    return ports;
  }
};

struct RifleFixture : RifleWindows, Fixture {
  using RifleWindows::window;
  vk::testing::FakeTrajexLoader loader;
  vk::testing::RecordingTrajexReporter reporter;
  vk::testing::HandClock tick;
  CRifleSimulation simulation{loader, reporter, app, tick};
  CUserDetails* ann = nullptr;
  CGunDetails* shotgun = nullptr;
  explicit RifleFixture(WindowlessPorts ports = {}) : Fixture(false, With(ports), &rifleLog) {
    EXPECT_TRUE(simulation.Bind());
    window.simulation = &simulation;  // made with the window
    ann = Users(app).Add(std::make_unique<CUserDetails>(app, L"Ann"));
    ann->eyeHeight = 1.7;
    shotgun = ann->AddGunCopy(CGunDetails(app, gun::kShotgun));
    shotgun->GunID = 1;
    frame.SetShooter(ann, shotgun, 0);
    app.TargetDistance = 25;
    app.TargetDiameter = 0.1;
    app.TargetHeight = 1.2;
    app.ShotsPerTarget = 5;
    app.TargetTrigger = 2;
    app.TargetCountdown = 3;
    app.ShooterToWall = 3.0f;
    app.AlignBeforeRifleTarget = 0;
    dialog.answer.distance = 50;
    dialog.answer.diameter = 0.2;
    dialog.answer.height = 1.5;
    dialog.answer.eyeHeight = 1.5;
    dialog.answer.shots = 10;
    dialog.answer.shotTime = -30;
    dialog.answer.targetTime = 120;
    dialog.answer.triggerMode = 1;
    dialog.answer.countdown = 0;
    dialog.answer.projectorOption = 0;
  }
  ~RifleFixture() {
    frame.SessionControl().CloseSession();
    simulation.AttachAimSource(nullptr);
    Users(app).DeleteAll();
  }
  CGunDetails* AddRifle(int id) {
    CGunDetails rifle(app, gun::kRifle);
    rifle.ZeroDistance = 50;  // the sights on the target's distance
    CGunDetails* added = ann->guns.Add(std::make_unique<CGunDetails>(rifle));
    added->GunID = id;
    return added;
  }
};

TEST(RifleTargetCommand, WithoutARifleTheUserIsToldAndNothingRuns) {
  RifleFixture f;
  f.started.platform.texts[{L"", 564}] = L"no rifle";
  f.frame.SessionControl().RunSessionCommand(32999);
  EXPECT_EQ(f.log, Log{"port.warning no rifle"});
  EXPECT_EQ(f.frame.GetSession(), nullptr);
  EXPECT_EQ(f.frame.CurrentGun(), f.shotgun);
  // Without the rifle simulation the command does nothing at all.
  f.AddRifle(2);
  f.window.simulation = nullptr;  // the window's is gone
  f.frame.SessionControl().RunSessionCommand(32999);
  EXPECT_EQ(f.log, Log{"port.warning no rifle"});
}

// A stop while the plate shows its target: the auxiliary views close (the main views back) and
// the projector views draw the live scene again. With the plate hidden the views keep what they
// draw.
TEST(RifleTargetCommand, StoppingTheTargetTakesThePlatesSessionOffTheProjector) {
  RifleFixture f;
  f.AddRifle(2);
  f.frame.SessionControl().RunSessionCommand(32999);
  ASSERT_NE(f.window.projectorSession, nullptr);
  ASSERT_TRUE(f.window.plateShown);
  f.log.clear();
  f.frame.FrameCore::StopTarget();
  EXPECT_EQ(f.window.projectorSession, nullptr);
  EXPECT_TRUE(Has(f.log, "rifle.projector off"));
  EXPECT_TRUE(Has(f.log, "rifle.windows off"));
  EXPECT_FALSE(f.window.plateShown);
  f.window.ProjectorSession(&f.frame.RifleFrame().ProjectorView());
  f.log.clear();
  f.frame.FrameCore::StopTarget();
  EXPECT_FALSE(Has(f.log, "rifle.projector off"));
  EXPECT_FALSE(Has(f.log, "rifle.windows off"));
}

// The projector's idle timer (47) leaves the wall to a rifle target the plate shows; once the
// target is stopped and the plate hidden, the timer brings the idle screen.
TEST(RifleTargetCommand, TheProjectorsIdleTimerLeavesThePlatesTargetOnTheWall) {
  Log walls;
  LoggedProjector projector(&walls);
  WindowlessPorts ports;
  ports.projectorWindow = &projector;
  RifleFixture f(ports);
  f.AddRifle(2);
  f.frame.SessionControl().RunSessionCommand(32999);
  ASSERT_TRUE(f.window.plateShown);
  walls.clear();
  f.frame.TargetCyclePart().OnTimer(kProjectorIdleTimer);
  EXPECT_FALSE(Has(walls, "projector.idle"));
  f.frame.FrameCore::StopTarget();
  ASSERT_FALSE(f.window.plateShown);
  walls.clear();
  f.frame.TargetCyclePart().OnTimer(kProjectorIdleTimer);
  EXPECT_TRUE(Has(walls, "projector.idle"));
}

TEST(RifleTargetCommand, CancelChangesNothingAndRunsARunningSessionsTargetAgain) {
  RifleFixture f;
  f.AddRifle(2);
  f.frame.SessionControl().RunSessionCommand(32999);
  f.dialog.ok = false;
  f.log.clear();
  f.frame.SessionControl().RunSessionCommand(32999);
  EXPECT_EQ(f.log, (Log{"port.simstop 3", "dialog.rifletarget", "RunTarget 0"}));
  // The dialog showed the remembered choice with the shooter's eye height and no projector.
  EXPECT_EQ(f.dialog.shown.distance, 50);
  EXPECT_EQ(f.dialog.shown.shots, 10);
  EXPECT_EQ(f.dialog.shown.shotTime, -30);
  EXPECT_EQ(f.dialog.shown.eyeHeight, 1.5);  // the shooting eye height while the rifle session runs
  EXPECT_EQ(f.dialog.shown.projectorOption, -1);
  EXPECT_EQ(f.frame.CurrentGun(), f.ann->guns.Get(1));
}

TEST(RifleTargetCommand, OkStartsTheRifleSessionThatScoresTheShotsOnTheCard) {
  RifleFixture f;
  CGunDetails* rifle = f.AddRifle(2);
  f.frame.SessionControl().RunSessionCommand(32999);
  ASSERT_EQ(f.dialog.shown.distance, 25);
  EXPECT_EQ(f.dialog.shown.eyeHeight, 1.7);
  EXPECT_EQ(f.dialog.shown.triggerMode, 2);
  // The choice is remembered (the countdown only when above 0) and set in the simulation.
  EXPECT_EQ(f.app.TargetDistance, 50);
  EXPECT_EQ(f.app.ShotsPerTarget, 10);
  EXPECT_EQ(f.app.ShotTime, -30);
  EXPECT_EQ(f.app.TargetTime, 120);
  EXPECT_EQ(f.app.TargetTrigger, 1);
  EXPECT_EQ(f.app.TargetCountdown, 3);
  EXPECT_EQ(f.simulation.targetDiameter, 0.2);
  EXPECT_EQ(f.simulation.ShotsPerTarget(), 10);
  EXPECT_EQ(f.simulation.TargetTime(), 120);
  EXPECT_EQ(f.simulation.triggerMode, 1);
  // The shooter stands at the shooting eye height with the rifle, his rifle remembered.
  EXPECT_EQ(f.simulation.AttachedShooter(), f.ann);
  EXPECT_EQ(f.ann->eyeHeight, 1.5);
  EXPECT_EQ(f.frame.CurrentGun(), rifle);
  EXPECT_EQ(f.ann->RifleIndex, 2);
  EXPECT_EQ(f.frame.RifleFrame().SavedGun(), f.shotgun);
  // The session runs, its tick started, the commands it stands for disabled, the target run.
  auto* session = dynamic_cast<CRifleShootingSession*>(f.frame.GetSession());
  ASSERT_NE(session, nullptr);
  EXPECT_TRUE(f.frame.TargetRun().SessionRunning());
  EXPECT_TRUE(IsSessionActive());
  EXPECT_EQ(f.frame.CycleState().targetKind, 1000);
  EXPECT_TRUE(Has(f.log, "StopTarget"));
  EXPECT_TRUE(Has(f.log, "port.enable 0 32888 32791 32790"));
  EXPECT_LT(IndexOf(f.log, "port.timer 45 100"), IndexOf(f.log, "RunTarget 0"));
  EXPECT_EQ(f.log.back(), "RunTarget 0");
  // The plate view and the rifle panel took their panes with the session.
  EXPECT_TRUE(Has(f.log, "rifle.windows on"));
  EXPECT_EQ(f.window.plateSession, session);
  // The rifle panel attached to the session, then shown, then started (its gun list narrowed).
  EXPECT_LE(0, IndexOf(f.log, "rifle.panel 0"));
  EXPECT_LT(IndexOf(f.log, "rifle.panel 0"), IndexOf(f.log, "rifle.windows on"));
  EXPECT_LT(IndexOf(f.log, "rifle.windows on"), IndexOf(f.log, "rifle.panel 1"));
  EXPECT_EQ(f.frame.SessionControl().SessionPanel(), &f.window.panelWindow);

  // The target shown (as the target cycle does): the simulator's display at the target's centre.
  session->BeginTarget(nullptr);
  session->SelectNextTarget();
  ASSERT_FALSE(f.window.displays.empty());
  EXPECT_EQ(f.window.displays.back().shooting, 0);
  // Trigger mode 1: the first shot the frame hears opens shooting; the next is computed, scored
  // and written on the score card, and counted as the frame's shot.
  SimShotSlot raw{};
  const uint16_t head = 1;
  std::memcpy(raw.bytes + 16, &head, sizeof head);
  f.log.clear();
  f.frame.ShotsPart().OnEngineEvent(1, &raw);
  EXPECT_EQ(session->ShotIndex(), 0);
  EXPECT_EQ(f.window.displays.back().shooting, 1);
  // The engine's announcement of the next shot plays the rifle's sound, the unit taking the shot.
  EXPECT_EQ(f.frame.AcceptShot(0, raw.bytes), 0);
  EXPECT_TRUE(Has(f.log, "rifle.play"));
  f.frame.ShotsPart().OnEngineEvent(1, &raw);
  EXPECT_EQ(session->ShotIndex(), 1);
  EXPECT_EQ(f.frame.CycleState().shotsFired, 1);
  ASSERT_NE(session->CurrentGroup(), nullptr);
  EXPECT_EQ(session->CurrentGroup()->Count(), 1);
  EXPECT_TRUE(Has(f.log, "rifle.card " + session->CurrentGroup()->Marks().ToUtf8() + " 1 0 group")) << f.log.back();
  // The plate view was repainted with the shot.
  EXPECT_GT(f.window.repaints, 0);
  // The score card's line chosen gives its group back to the session.
  ScoreCardEntry line;
  line.data = session->CurrentGroup();
  f.frame.OnScoreCardEntryChosen(0, &line);
  EXPECT_EQ(session->CurrentGroup(), line.data);

  // Stopped, the session mode's end stops the tick and the shooter has his shotgun back.
  f.log.clear();
  f.frame.FinishSession(true);
  f.frame.SessionControl().EndSessionMode();
  EXPECT_TRUE(Has(f.log, "port.kill 45"));
  EXPECT_TRUE(Has(f.log, "port.enable 1 32888 32791 32790"));
  EXPECT_TRUE(Has(f.log, "rifle.windows off"));
  EXPECT_LE(0, IndexOf(f.log, "rifle.panel 3"));
  EXPECT_LT(IndexOf(f.log, "rifle.panel 3"), IndexOf(f.log, "rifle.windows off"));
  EXPECT_EQ(f.frame.CurrentGun(), f.shotgun);
  EXPECT_EQ(f.frame.RifleFrame().SavedGun(), nullptr);
}

// While a rifle target's session runs, the layout section's title is the room layout's alone (no
// layout kind), and the traps' anchoring is left as it stands.
TEST(RifleTargetCommand, WhileItsSessionRunsTheLayoutTitleHasNoKindAndTheAnchorsStay) {
  struct TitlePanes : QuietTargetPanes {
    std::vector<std::string> titles;
    void SetSectionTitle(int section, const CString& title) override {
      titles.push_back(std::to_string(section) + " " + title.ToUtf8());
    }
  };
  cycle_test::Journal journal;
  cycle_test::FakeClock clock(journal);
  cycle_test::FakeEngine engine(journal);
  TitlePanes panes;
  WindowlessPorts ports;
  ports.targetPanes = &panes;
  ports.cycleSystem = &clock;
  ports.cycleEngine = &engine;
  RifleFixture f(ports);
  ASSERT_EQ(LoadLayoutFromText(f.frame,
                               L"#Version 4\r\n#Stand \"Peg\", 0, 0, 0, 0\r\n"
                               L"#Anchor \"Left\", L, -2.5, 4, -0.8, 1.6, 2.2, 1\r\n"
                               L"TRAP 1, \"One\", 0, 20, 1, 0, 60, 0, 25, 3, 3, 3, 0\r\n"
                               L"#Target \"Single\", 1, 1, 0, 0, S, 0, L\r\n#GunType rifle\r\n"),
            -1);
  ASSERT_GT(f.frame.CurrentLayout().GetAnchorPointCount(), 0);
  panes.titles.clear();
  f.frame.PanesPart().UpdateLayoutSectionTitle();
  f.AddRifle(2);
  f.frame.SessionControl().RunSessionCommand(32999);
  ASSERT_TRUE(f.frame.TargetRun().SessionRunning());
  ASSERT_EQ(f.frame.CycleState().targetKind, 1000);
  f.frame.PanesPart().UpdateLayoutSectionTitle();
  EXPECT_EQ(panes.titles, (std::vector<std::string>{"0 m43 m61", "0 m43"}));
  const size_t errors = f.frame.AnchorErrors().size();
  engine.anchorErrors = {{1, 5, CString()}};
  journal.calls.clear();
  f.frame.UpdateAnchorErrors();
  EXPECT_EQ(journal.Count("anchor"), 0);
  EXPECT_EQ(f.frame.AnchorErrors().size(), errors);
}

// The anchor points stay as they are while a rifle session is attached: its command (32908) and the
// room plan's anchor button are unavailable from the session's attachment until it stops, then
// back as the layout's anchor points allow.
TEST(RifleTargetCommand, TheAnchorPointsAreUnavailableWhileTheRifleSessionIsAttached) {
  for (bool anchors : {true, false}) {
    SCOPED_TRACE(anchors ? "a layout with anchor points" : "a layout without");
    RifleFixture f;
    ASSERT_EQ(LoadLayoutFromText(f.frame, std::wstring(L"#Version 4\r\n#Stand \"Peg\", 0, 0, 0, 0\r\n") +
                                              (anchors ? L"#Anchor \"Left\", L, -2.5, 4, -0.8, 1.6, 2.2, 1\r\n" : L"") +
                                              L"TRAP 1, \"One\", 0, 20, 1, 0, 60, 0, 25, 3, 3, 3, 0\r\n"
                                              L"#Target \"Single\", 1, 1, 0, 0, S, 0\r\n"),
              -1);
    f.AddRifle(2);
    f.log.clear();
    f.frame.SessionControl().RunSessionCommand(32999);
    ASSERT_NE(dynamic_cast<CRifleShootingSession*>(f.frame.GetSession()), nullptr);
    ASSERT_GE(IndexOf(f.log, "rifle.panel 0"), 0);
    EXPECT_LT(IndexOf(f.log, "rifle.panel 0"), IndexOf(f.log, "port.enable 0 32908"));  // from the attachment
    EXPECT_LT(IndexOf(f.log, "port.enable 0 32908"), IndexOf(f.log, "RunTarget 0"));
    EXPECT_TRUE(Has(f.log, "port.anchorButton 0"));
    f.log.clear();
    f.frame.FinishSession(true);
    f.frame.SessionControl().EndSessionMode();
    EXPECT_TRUE(Has(f.log, anchors ? "port.enable 1 32908" : "port.enable 0 32908"));
    EXPECT_TRUE(Has(f.log, "port.anchorButton 1"));
  }
}

// The rifle target lends the shooter the eye height of its shooting position: the views and the
// shots use it while the session runs, a save of the users file meanwhile (the rifle panel's
// muzzle alignment saves it) keeps his own, and he has his own back when the session ends,
// whichever way it ends.
TEST(RifleTargetCommand, TheShootingEyeHeightIsLentForTheSessionAndNeverSaved) {
  struct Case {
    const char* what;
    void (*end)(FrameCore&);
  } cases[] = {
      {"stopped",
       [](FrameCore& frame) {
         frame.FinishSession(true);
         frame.SessionControl().EndSessionMode();
       }},
      {"closed", [](FrameCore& frame) { frame.SessionControl().CloseSession(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RifleFixture f;
    f.AddRifle(2);
    f.frame.SessionControl().RunSessionCommand(32999);
    ASSERT_NE(dynamic_cast<CRifleShootingSession*>(f.frame.GetSession()), nullptr);
    EXPECT_EQ(f.ann->eyeHeight, 1.5);
    ASSERT_TRUE(SaveUsersFile(f.app));
    std::string saved;
    ASSERT_TRUE(f.started.platform.files.ReadAll(f.app.usersFile, saved));
    const size_t line = saved.find("User eye height");
    ASSERT_NE(line, std::string::npos) << saved;
    EXPECT_EQ(saved.substr(line, saved.find('\r', line) - line), "User eye height        : 1.7000") << saved;
    c.end(f.frame);
    EXPECT_EQ(f.ann->eyeHeight, 1.7);
    EXPECT_EQ(f.simulation.AttachedShooter(), nullptr);
    EXPECT_EQ(f.frame.CurrentGun(), f.shotgun);
  }
}

// The shooter deleted in the users dialog while his rifle target runs: the rifle simulation and
// the gun kept for his return let go of him first, and the session's end reads neither.
TEST(RifleTargetCommand, AShooterDeletedWhileHisRifleTargetRunsIsLetGoFirst) {
  RifleFixture f;
  f.AddRifle(2);
  CUserDetails* bob = Users(f.app).Add(std::make_unique<CUserDetails>(f.app, L"Bob"));
  CGunDetails* bobsGun = bob->AddGunCopy(CGunDetails(f.app, gun::kShotgun));
  f.frame.SessionControl().RunSessionCommand(32999);
  ASSERT_EQ(f.simulation.AttachedShooter(), f.ann);
  ASSERT_EQ(f.frame.RifleFrame().SavedGun(), f.shotgun);
  Users(f.app).RemoveUser(f.ann);
  EXPECT_EQ(f.simulation.AttachedShooter(), nullptr);
  EXPECT_EQ(f.frame.RifleFrame().SavedGun(), nullptr);
  EXPECT_EQ(f.frame.CurrentUser(), bob);
  EXPECT_EQ(f.frame.CurrentGun(), bobsGun);
  f.frame.FinishSession(true);
  f.frame.SessionControl().EndSessionMode();
  EXPECT_EQ(f.frame.CurrentUser(), bob);
  EXPECT_EQ(f.frame.CurrentGun(), bobsGun);
  f.ann = nullptr;
}

// The program closed while the rifle target runs: the session ends as a stop ends it before the
// settings are written, so they keep the shooter's shotgun, and the tilt it took comes back.
TEST(RifleTargetCommand, ClosingWhileItRunsGivesBackWhatItBorrowedBeforeTheSettingsAreWritten) {
  RifleFixture f;
  f.AddRifle(2);
  f.shotgun->name = L"Miroku";
  f.app.TiltAngle = 7;
  f.frame.CompleteCreation();
  f.frame.SessionControl().RunSessionCommand(32999);
  ASSERT_NE(dynamic_cast<CRifleShootingSession*>(f.frame.GetSession()), nullptr);
  ASSERT_NE(f.frame.CurrentGun(), f.shotgun);
  ASSERT_EQ(f.app.TiltAngle, 0);
  EXPECT_TRUE(f.frame.OnClose());
  EXPECT_EQ(f.frame.GetSession(), nullptr);
  EXPECT_FALSE(f.frame.TargetRun().SessionRunning());
  EXPECT_EQ(f.frame.CurrentGun(), f.shotgun);
  EXPECT_EQ(f.frame.RifleFrame().SavedGun(), nullptr);
  EXPECT_EQ(f.app.TiltAngle, 7);
  f.frame.WriteExitSettings();
  const std::string ini = f.started.platform.files.Bytes(f.app.settingsFile);
  EXPECT_NE(ini.find("InitialGunName=Miroku"), std::string::npos) << ini;
  EXPECT_NE(ini.find("TiltAngle=7"), std::string::npos) << ini;
}

// "Rifle target" chosen again while its session runs: the running session ends as a stop ends
// it, giving back the gun, the tilt and the eye height it took, and the new one borrows them
// afresh; its end gives back the shooter's own, once.
TEST(RifleTargetCommand, ChosenAgainWhileItRunsTheFirstSessionGivesBackWhatItBorrowed) {
  RifleFixture f;
  CGunDetails* rifle = f.AddRifle(2);
  f.app.TiltAngle = 7;
  f.frame.SessionControl().RunSessionCommand(32999);
  CShootingSession* first = f.frame.GetSession();
  ASSERT_NE(dynamic_cast<CRifleShootingSession*>(first), nullptr);
  EXPECT_EQ(f.app.TiltAngle, 0);
  EXPECT_EQ(f.frame.CurrentGun(), rifle);
  f.dialog.answer.eyeHeight = 0.9;  // prone
  f.frame.SessionControl().RunSessionCommand(32999);
  ASSERT_NE(dynamic_cast<CRifleShootingSession*>(f.frame.GetSession()), nullptr);
  EXPECT_EQ(f.frame.CurrentGun(), rifle);
  EXPECT_EQ(f.frame.RifleFrame().SavedGun(), f.shotgun);
  EXPECT_EQ(f.ann->eyeHeight, 0.9);
  EXPECT_EQ(f.app.TiltAngle, 0);
  EXPECT_TRUE(f.frame.TargetRun().SessionRunning());
  f.frame.FinishSession(true);
  f.frame.SessionControl().EndSessionMode();
  EXPECT_EQ(f.frame.CurrentGun(), f.shotgun);
  EXPECT_EQ(f.app.TiltAngle, 7);
  EXPECT_EQ(f.ann->eyeHeight, 1.7);
  // Closed afterwards (the plate, another layout): nothing is given back twice.
  f.app.TiltAngle = 3;
  f.frame.SessionControl().CloseSession();
  EXPECT_EQ(f.app.TiltAngle, 3);
  EXPECT_EQ(f.ann->eyeHeight, 1.7);
}

// The rifle target with the projector: the session is attached to the projector views with the
// target and its projector calls reach them (the target shown unblanks, the shot's aim point, the
// end text for five seconds); the views read the running session's group drawn as steps, its
// texts, the last shot's ballistic data and the target's place and size on the wall; the stop
// detaches it, and once the session is gone there is no target to draw.
TEST(RifleTargetCommand, TheProjectorViewsDrawTheRunningSessionsTargetShotsAndTexts) {
  RifleFixture f;
  f.AddRifle(2);
  f.window.projector = true;
  f.dialog.answer.triggerMode = 2;
  f.dialog.answer.shots = 3;
  f.dialog.answer.projectorOption = 1;
  f.started.platform.texts[{L"", 42400}] = L"Shot !1 of !2";
  f.started.platform.texts[{L"", 684}] = L"Released";
  f.started.platform.texts[{L"", 820}] = L"Rifle target";
  f.frame.SessionControl().RunSessionCommand(32999);
  auto* session = dynamic_cast<CRifleShootingSession*>(f.frame.GetSession());
  ASSERT_NE(session, nullptr);
  ASSERT_NE(f.window.projectorSession, nullptr);
  EXPECT_LT(IndexOf(f.log, "rifle.windows on"), IndexOf(f.log, "rifle.projector on"));
  ProjectorRifleSession& shown = *f.window.projectorSession;
  EXPECT_EQ(shown.ShotLimit(), 3);
  EXPECT_EQ(shown.TargetName(), L"Rifle target");
  // The target's centre 3 m out at the eye height of 1.2 m: 0.3 m above the eye over 50 m.
  double u = -1, v = -1;
  ASSERT_TRUE(shown.AimPoint(1.2, u, v));
  EXPECT_DOUBLE_EQ(u, 0);
  EXPECT_NEAR(v, 3.0 * 0.3 / 50, 1e-6);
  EXPECT_DOUBLE_EQ(shown.AimRatio(), 0.2 / 50);

  session->BeginTarget(nullptr);
  const int unblanked = f.window.unblanks;
  session->SelectNextTarget();
  EXPECT_GT(f.window.unblanks, unblanked);
  ASSERT_FALSE(f.window.projectorMessages.empty());
  EXPECT_EQ(f.window.projectorMessages.back(), " 0 0");
  const int redrawn = f.window.redraws;
  session->Release();  // trigger mode 2: shooting opens, the projector redrawn
  EXPECT_GT(f.window.redraws, redrawn);
  EXPECT_EQ(shown.NextShotText(), L"Shot 1 of 3");

  SimShotSlot raw{};
  const uint16_t head = 1;
  std::memcpy(raw.bytes + 16, &head, sizeof head);
  const uint32_t spot = 0x00020001u;
  std::memcpy(raw.bytes + 4, &spot, sizeof spot);
  // The engine's callback keeps the raw record (event 5) whose word the session takes as the id.
  SimEventState::Instance().OnSimulatorEvent(5, 0, raw.bytes);
  f.window.aims.clear();
  f.frame.ShotsPart().OnEngineEvent(1, &raw);
  ASSERT_EQ(session->ShotIndex(), 1);
  // With the projector and its option, the shooter's aim point: at the centre, ShooterHeight up.
  ASSERT_EQ(f.window.aims.size(), 1U);
  EXPECT_NE(f.window.aims[0], "none");
  // The views read the group: one shot drawn (the rings, then the shot marked as the last).
  ASSERT_TRUE(shown.HasTarget());
  EXPECT_EQ(shown.TargetShotCount(), 1);
  EXPECT_EQ(shown.ShotsFired(), 1);
  EXPECT_FLOAT_EQ(static_cast<float>(shown.VerticalError(0)), session->CurrentGroup()->Shot(0)[1]);
  std::vector<ProjectorStep> steps;
  EXPECT_EQ(shown.DrawTarget(steps, PixelRect{20, 120, 220, 320}), 1);
  int marked = 0;
  for (const ProjectorStep& step : steps) marked += step.argb == rifle::kLastShotMagenta ? 1 : 0;
  EXPECT_EQ(marked, 1);
  EXPECT_GE(steps.size(), 12U);  // a disc and ten rings before the shot
  EXPECT_EQ(shown.NextShotText(), L"Shot 2 of 3");
  // The last shot's ballistic data: the spot word's halves, the flight, elevation and direction.
  const ProjectorRifleSession::BallisticText data = shown.Ballistics();
  const RifleShotGroup& last = f.simulation.lastShot;
  EXPECT_EQ(data.whole[0], last.result.clicks1);
  EXPECT_EQ(data.whole[1], last.result.clicks2);
  EXPECT_EQ(data.whole[2], 1);
  EXPECT_EQ(data.whole[3], 2);
  EXPECT_DOUBLE_EQ(data.real[0], last.result.time);
  EXPECT_DOUBLE_EQ(data.real[1], last.elevation);
  EXPECT_DOUBLE_EQ(data.real[3], last.record.shot.gunDirection[1]);
  EXPECT_DOUBLE_EQ(data.real[5], last.azimuth);

  // Two more shots end the target: its end text on the projector for five seconds.
  f.frame.ShotsPart().OnEngineEvent(1, &raw);
  f.frame.ShotsPart().OnEngineEvent(1, &raw);
  EXPECT_EQ(shown.ShotsFired(), 3);
  EXPECT_EQ(shown.ClosingText(), L"Released");
  EXPECT_TRUE(std::find(f.window.projectorMessages.begin(), f.window.projectorMessages.end(), "Released 5 0") !=
              f.window.projectorMessages.end());

  SimEventState::Instance().Clear();
  // The finished group went to the target history of the program's file system: one record.
  std::string history;
  ASSERT_TRUE(f.started.platform.files.ReadAll(f.app.dataFolder + L"targetrecord.dat", history));
  EXPECT_EQ(history.size(), 72U);

  // Stopped: the projector's session and aim point cleared.
  f.frame.FinishSession(true);
  f.frame.SessionControl().EndSessionMode();
  EXPECT_EQ(f.window.projectorSession, nullptr);
  EXPECT_EQ(f.window.aims.back(), "none");
  // A view that still holds it once the session is gone draws no target.
  f.frame.SessionControl().CloseSession();
  EXPECT_FALSE(shown.HasTarget());
  steps.clear();
  EXPECT_EQ(shown.DrawTarget(steps, PixelRect{20, 120, 220, 320}), 0);
  EXPECT_TRUE(steps.empty());
  EXPECT_FALSE(shown.AimPoint(1.2, u, v));
}

// Trigger mode 4 through the frame's target cycle: the target shown gives the session its
// practice group before the countdown starts, so the plate has a group to draw the number with
// from the first tick; the number goes when shooting opens on a new group. A history write that
// stops short leaves no part of a record behind.
TEST(RifleTargetCommand, ACountdownTargetGivesThePlateAGroupForEveryNumber) {
  cycle_test::Journal journal;
  cycle_test::FakeEngine engine{journal};
  cycle_test::FakePanels panels{journal};
  cycle_test::FakeClock clock{journal};
  WindowlessPorts ports;
  ports.cycleEngine = &engine;
  ports.cyclePanels = &panels;
  ports.cycleSystem = &clock;
  RifleFixture f(ports);
  f.AddRifle(2);
  f.dialog.answer.triggerMode = 4;
  f.dialog.answer.countdown = 3;
  f.dialog.answer.shots = 1;
  f.frame.SessionControl().RunSessionCommand(32999);
  auto* session = dynamic_cast<CRifleShootingSession*>(f.frame.GetSession());
  ASSERT_NE(session, nullptr);
  ASSERT_EQ(f.window.plateSession, session);
  EXPECT_EQ(session->CurrentGroup(), nullptr);  // no target shown yet
  EXPECT_EQ(f.frame.RifleTargetScoreText(), CString()) << "the card's title names no score";

  f.frame.FrameCore::RunTarget(0);
  RifleTargetScore* practice = session->CurrentGroup();
  ASSERT_NE(practice, nullptr);
  EXPECT_EQ(f.frame.RifleTargetScoreText(), CString(L"0 / 0"));
  EXPECT_EQ(session->ShotIndex(), -1);
  f.window.countdown.clear();
  f.window.countdownGroups.clear();
  for (int tick = 0; tick < 31; ++tick) {
    clock.now += 100;
    f.frame.TargetCyclePart().OnTimer(45);
  }
  ASSERT_FALSE(f.window.countdown.empty());
  EXPECT_EQ(f.window.countdown.front(), 3);
  EXPECT_EQ(f.window.countdown.back(), -1);
  EXPECT_EQ(std::count(f.window.countdown.begin(), f.window.countdown.end(), 1), 10);
  EXPECT_EQ(std::count(f.window.countdownGroups.begin(), f.window.countdownGroups.end(), false), 0);
  // Shooting opened on a group of its own.
  EXPECT_EQ(session->ShotIndex(), 0);
  EXPECT_NE(session->CurrentGroup(), practice);

  // The one shot ends the target; its record is written short and taken back off.
  f.started.platform.files.appendStopsAfter = 30;
  SimShotSlot raw{};
  const uint16_t head = 1;
  std::memcpy(raw.bytes + 16, &head, sizeof head);
  f.frame.ShotsPart().OnEngineEvent(1, &raw);
  EXPECT_EQ(session->ShotIndex(), -1);
  std::string history;
  EXPECT_TRUE(f.started.platform.files.ReadAll(f.app.dataFolder + L"targetrecord.dat", history));
  EXPECT_EQ(history.size(), 0U);
  f.frame.FinishSession(true);
  f.frame.SessionControl().EndSessionMode();
  EXPECT_EQ(f.window.countdown.back(), -1);
}

// The squad's windows, written to the log as "squad.<what>".
struct RecordingSquadPort : SquadWindowPort {
  Log* log;
  explicit RecordingSquadPort(Log* l) : log(l) {}
  int form = 0;
  void Put(const std::string& s) { log->push_back("squad." + s); }
  void SetSquadInWindow(CActiveSquad* squad) override {
    Put(squad != nullptr ? "rows " + squad->GetName().ToUtf8() : "rows none");
  }
  void ShowSquadScores(CActiveSquad* squad) override {
    Put(squad != nullptr ? "scores " + squad->GetName().ToUtf8() : "scores none");
  }
  void SelectSquadShooter(CUserDetails* shooter, int target) override {
    Put("mark " + (shooter != nullptr ? shooter->name.ToUtf8() : std::string("none")) + " " + std::to_string(target));
  }
  void ClearSquadSelection() override { Put("unmark"); }
  WindowHandle ExerciseFormWindow() override { return &form; }
  void ExerciseSetPlanMode(bool plan) override { Put("planmode " + std::to_string(plan)); }
  void ExerciseSetShooter(CUserDetails* shooter, CGunDetails*) override {
    Put("shooter " + (shooter != nullptr ? shooter->name.ToUtf8() : std::string("none")));
  }
  void ExerciseSetShotNumber(int) override {}
  void ExerciseSetItemText(int item, const CString& text) override {
    Put("item " + std::to_string(item) + " " + text.ToUtf8());
  }
  void ExerciseShowDistances(double, double) override {}
  void ExerciseSelectTargetItem(int) override {}
  void ExerciseFillStandCombo() override { Put("standcombo"); }
  void ExerciseSelectStation(int station) override { Put("station " + std::to_string(station)); }
  void ShowSquadResults(int dialogTemplate) override { Put("results " + std::to_string(dialogTemplate)); }
  void ShowFirstViewPane() override { Put("firstpane"); }
};

// Two shooters with a gun each in the users list and the squad "Tuesday" of them in the squad
// list; the squad's layout in the data folder.
// The squad's dialogs and windows, made with their log before the frame.
struct SquadFakes {
  Log squadLog;
  Dialogs dialogs{&squadLog};
  RecordingSquadPort squadPort{&squadLog};
};

struct SquadFixture : SquadFakes, Fixture {
  CSquad* tuesday = nullptr;
  CUserDetails* ann = nullptr;
  CUserDetails* bob = nullptr;
  const CString squadLayout = L"C:\\squad.lay";

  SquadFixture() : Fixture(false, WithSquad(*this), &squadLog) {
    started.platform.texts[{L"", 4}] = L"!1 for !2";
    started.platform.texts[{L"", 167}] = L"Squad";
    started.platform.files.AddFile(squadLayout,
                                   "#VERSION 3\r\n#STAND s1, 0, 0, 0, 0\r\n#STAND s2, 1, 0, 0, 0\r\n"
                                   "#TARGET a, 1, 1, 0, 0\r\n#TARGET b, 2, 1, 0, 0\r\n");
    ann = AddShooter(L"Ann", 3);
    bob = AddShooter(L"Bob", 4);
    auto squad = std::make_unique<CSquad>();
    squad->name = L"Tuesday";
    squad->AddMember(L"Ann");
    squad->AddMember(L"Bob");
    tuesday = Squads(app).Add(std::move(squad));
  }
  static WindowlessPorts WithSquad(SquadFakes& fakes) {
    WindowlessPorts ports;
    ports.shootDialogs = &fakes.dialogs;
    ports.squadWindow = &fakes.squadPort;
    return ports;
  }
  ~SquadFixture() {
    frame.SessionControl().CloseSession();
    frame.SessionControl().DeleteActiveSquad();
    ClearSquadList(Squads(app));
    Users(app).DeleteAll();
  }
  // Tuesday chosen and logged in on the squad's layout: its session starts.
  void ShootTuesday() {
    dialogs.chosen = tuesday;
    dialogs.login.ok = true;
    dialogs.login.layoutPath = squadLayout;
    frame.SessionControl().RunSessionCommand(32898);
  }
  CUserDetails* AddShooter(const wchar_t* name, int gunId) {
    CUserDetails* user = Users(app).Add(std::make_unique<CUserDetails>(app, name));
    user->AddGunCopy(CGunDetails(app, 0))->GunID = gunId;
    user->GunIndex = gunId;
    return user;
  }
};

// Before each target the squad shooters window marks whose turn it is.
TEST(ShootCommands, EachTargetOfASquadMarksTheCurrentShooter) {
  SquadFixture f;
  f.dialogs.chosen = f.tuesday;
  f.dialogs.login.ok = true;
  f.dialogs.login.layoutPath = f.squadLayout;
  f.frame.SessionControl().RunSessionCommand(32898);
  ASSERT_NE(f.frame.ActiveSquad(), nullptr);
  // Each shooter's next target is the one the session presents to him.
  f.ann->NextTarget = 1;
  f.bob->NextTarget = 2;
  ASSERT_TRUE(f.frame.SelectTarget(1, 0));
  f.log.clear();
  f.frame.FrameCore::RunTarget(0);
  EXPECT_TRUE(Has(f.log, "squad.mark Ann 0"));
  // The rotation moves on to Bob (the next squad shooter's command).
  for (int i = 0; i < 8 && f.frame.ActiveSquad()->GetCurrentShooter() != f.bob; ++i)
    f.frame.SettingsPart().RunCommand(32905);
  ASSERT_EQ(f.frame.ActiveSquad()->GetCurrentShooter(), f.bob);
  ASSERT_TRUE(f.frame.SelectTarget(2, 0));
  f.log.clear();
  f.frame.FrameCore::RunTarget(0);
  EXPECT_TRUE(Has(f.log, "squad.mark Bob 1"));
}

TEST(ShootCommands, ShootSquadLoggedInStartsTheSquadSessionOnTheLoginsLayout) {
  SquadFixture f;
  f.StartOn(L"C:\\mine.lay");
  ASSERT_TRUE(f.frame.SelectTarget(2, -1));
  f.dialogs.chosen = f.tuesday;
  f.dialogs.login.ok = true;
  f.dialogs.login.layoutPath = f.squadLayout;
  f.frame.SessionControl().RunSessionCommand(32898);

  // The login had the chosen squad and its record, on the current layout, which was saved.
  EXPECT_EQ(f.dialogs.loginLayout, CString(L"C:\\mine.lay"));
  EXPECT_EQ(f.dialogs.loginRecord, f.tuesday);
  EXPECT_EQ(f.frame.SavedLayoutPath(), CString(L"C:\\mine.lay"));
  EXPECT_EQ(f.frame.SavedTarget(), 2);
  ASSERT_NE(f.frame.ActiveSquad(), nullptr);
  EXPECT_EQ(f.frame.ActiveSquad()->GetMemberCount(), 2);

  // The squad session runs on the login's layout, stored as the squad layout.
  EXPECT_NE(dynamic_cast<CSquadShootingSession*>(f.frame.GetSession()), nullptr);
  EXPECT_TRUE(f.frame.TargetRun().SessionRunning());
  EXPECT_EQ(f.frame.CycleState().sessionMode, 5);
  EXPECT_EQ(f.frame.CurrentLayoutPath(), f.squadLayout);
  EXPECT_EQ(f.app.SquadLayoutName, f.squadLayout);
  EXPECT_EQ(f.frame.CurrentLayout().GetTargetCount(), 2);
  EXPECT_LT(IndexOf(f.log, "StopTarget"), IndexOf(f.log, "views.load " + f.squadLayout.ToUtf8()));
  // The first shooter is current with his gun.
  EXPECT_EQ(f.frame.CurrentUser(), f.ann);
  ASSERT_NE(f.frame.CurrentGun(), nullptr);
  EXPECT_EQ(f.frame.CurrentGun()->GunID, 3);
  EXPECT_EQ(f.frame.CycleState().currentTarget, 1);

  // The windows: the sections of a squad, the title, the exercise form as the squad's panel.
  for (const char* entry :
       {"port.section 4 0", "port.section 1 0", "port.section 7 0", "port.expand 3", "squad.firstpane",
        "squad.standcombo", "squad.planmode 1", "port.sessionpanel", "port.exercisebutton 167", "port.button 113"})
    EXPECT_TRUE(Has(f.log, entry)) << entry;
  EXPECT_TRUE(Has(f.log, "port.settitle " + f.frame.LayoutDisplayName().ToUtf8() + " for Tuesday"));
  // The squad's rows after the login, its scores from the session's start and after it, and no
  // row marked before the login.
  EXPECT_LT(IndexOf(f.log, "squad.unmark"), IndexOf(f.log, "squad.rows Tuesday"));
  EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "squad.rows Tuesday"), 1);
  EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "squad.scores Tuesday"), 2);  // by the session, after
  EXPECT_LT(IndexOf(f.log, "squad.rows Tuesday"), IndexOf(f.log, "squad.scores Tuesday"));
  EXPECT_EQ(f.log.back(), "port.enable 0 32898 32917 32896 32926 32939");
  // The chosen squad's record went to the squad file.
  const std::string file = f.started.platform.files.Bytes(f.app.squadsFile);
  EXPECT_NE(file.find("Squad name: Tuesday"), std::string::npos) << file;
}

// The squad's window lets go of the squad while it still exists; a squad deleted is no longer
// in progress.
TEST(DeleteActiveSquad, TheSquadWindowLetsGoBeforeTheSquadIsDeleted) {
  SquadFixture f;
  f.frame.SessionControl().DeleteActiveSquad();  // none: nothing to clear
  EXPECT_FALSE(Has(f.log, "port.squadwindow none"));
  f.ShootTuesday();
  ASSERT_NE(f.frame.ActiveSquad(), nullptr);
  ASSERT_TRUE(f.frame.SessionControl().SquadInProgress());
  bool squadThere = false;
  f.port.onClearSquadWindow = [&f, &squadThere] { squadThere = f.frame.ActiveSquad() != nullptr; };
  f.frame.SessionControl().DeleteActiveSquad();
  EXPECT_TRUE(squadThere);
  EXPECT_EQ(f.frame.ActiveSquad(), nullptr);
  EXPECT_FALSE(f.frame.SessionControl().SquadInProgress());
  f.port.onClearSquadWindow = nullptr;
}

// EndSquad without force acts only on a squad in progress (from its session's start after the
// login); forced it always acts. Acting settles the squad, says so and gives the commands back.
TEST(EndSquad, ActsWhenForcedOrWhileASquadShoots) {
  const std::string notice = "port.notice 691 1";
  const std::string enabled = "port.enable 1 32855 32799 32898 32917 32896 32926 32939 32775 32776 32852 32888";
  {
    SquadFixture f;  // no squad shoots
    f.frame.SessionControl().EndSquad(false);
    EXPECT_FALSE(Has(f.log, notice));
    f.frame.SessionControl().EndSquad(true);
    EXPECT_TRUE(Has(f.log, notice));
    EXPECT_TRUE(Has(f.log, enabled));
  }
  SquadFixture f;
  f.ShootTuesday();
  ASSERT_TRUE(f.frame.SessionControl().SquadInProgress());
  f.log.clear();
  f.frame.SessionControl().EndSquad(false);
  EXPECT_EQ(std::count(f.log.begin(), f.log.end(), notice), 1);
  EXPECT_TRUE(Has(f.log, enabled));
  EXPECT_FALSE(f.frame.SessionControl().SquadInProgress());
  f.log.clear();
  f.frame.SessionControl().EndSquad(false);  // settled: nothing more
  EXPECT_TRUE(f.log.empty());
}

// A squad stopped part-way (a command that stops the target, here the users' command) is settled
// at once, once: its charge is taken for what was scored and the notice shown; closing and
// deleting it later settle nothing again.
TEST(EndSquad, ASquadStoppedPartWayIsSettledOnce) {
  SquadFixture f;
  f.ShootTuesday();
  ASSERT_TRUE(f.frame.SessionControl().SquadInProgress());
  ASSERT_NE(f.frame.GetSession(), nullptr);
  // Ann's first target scored by the squad session, as the frame's target end asks it.
  int counted = 0;
  EXPECT_NE(f.frame.GetSession()->ScoreTarget(1, 1, &counted), 0);
  ASSERT_NE(f.frame.ActiveSquad(), nullptr);
  ASSERT_NE(f.frame.ActiveSquad()->GetStats(0), nullptr);
  EXPECT_EQ(f.frame.ActiveSquad()->GetStats(0)->targets, 1);
  EXPECT_TRUE(f.frame.ActiveSquad()->IsChargePending());
  f.frame.realStop = true;
  f.log.clear();
  f.frame.RunCurrentObjectsCommand(32782);  // manage users: the target stops first
  EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "port.notice 691 1"), 1);
  EXPECT_FALSE(f.frame.SessionControl().SquadInProgress());
  ASSERT_NE(f.frame.ActiveSquad(), nullptr);
  EXPECT_FALSE(f.frame.ActiveSquad()->IsChargePending());
  EXPECT_FALSE(f.frame.TargetRun().SessionRunning());
  // Stopped again, closed and deleted: no second settlement.
  f.log.clear();
  f.frame.StopTarget();
  f.frame.SessionControl().CloseSession();
  f.frame.SessionControl().DeleteActiveSquad();
  EXPECT_FALSE(Has(f.log, "port.notice 691 1"));
}

// The user-access file read-only when the squad ends: the box over the frame names who was not
// charged and why, Cancel keeps the targets owed and the notice says so (694). Deleting the squad
// (a new one, the session closed, the program closed) tries once more before the owed targets
// would go with it: a file that takes them now charges each once; one that still cannot asks again.
TEST(EndSquad, CreditsTheAccessFileCannotTakeAreNamedAndStayOwed) {
  for (const bool writableAtDelete : {true, false}) {
    SCOPED_TRACE(writableAtDelete ? "writable again" : "still read-only");
    SquadFixture f;
    auto& platform = f.started.platform;
    platform.texts[{L"SquadCredits", 1}] = L"Squad credits";
    platform.texts[{L"SquadCredits", 122}] = L"Not charged in !1:\n!2";
    platform.texts[{L"SquadCredits", 123}] = L"!1, !2 targets (error !4)";
    ASSERT_TRUE(SaveUsersFile(f.app));  // the shooters get their ids as the users dialog saves them
    // The access file as a venue without passwords keeps it: the administrator, Ann and Bob.
    std::uint8_t blocks[4][64] = {};
    const auto put = [&blocks](int block, int at, std::uint32_t value) { std::memcpy(&blocks[block][at], &value, 4); };
    put(0, 0, 0x566B5530);
    put(0, 56, vk::Crc32Update(0xFFFFFFFFu, blocks[0], 56));
    put(1, 4, 2);
    put(2, 0, static_cast<std::uint32_t>(f.ann->UserID));
    put(3, 0, static_cast<std::uint32_t>(f.bob->UserID));
    const CString path = f.app.DataFilePath(L"velkora.dua");
    platform.files.AddFile(path, std::string(reinterpret_cast<const char*>(blocks), sizeof blocks));
    const auto counters = [&f](const CUserDetails* user) {
      AccessShooter shooter{user->UserID, L""};
      UserAccessFile file(f.app, &shooter);
      if (!file.LoadCurrentUserLevel()) return std::string("-");
      return std::to_string(file.GetBalance()) + "/" + std::to_string(file.GetCredits());
    };
    f.ShootTuesday();
    ASSERT_NE(f.frame.GetSession(), nullptr);
    int counted = 0;
    ASSERT_NE(f.frame.GetSession()->ScoreTarget(1, 1, &counted), 0);  // Ann's target
    platform.files.MakeReadOnly(path);
    const std::string before = platform.files.Bytes(path);

    platform.boxAnswers = {msgbox::kIdCancel};
    f.log.clear();
    f.frame.SessionControl().EndSquad(false);
    ASSERT_EQ(platform.boxes.size(), 1u);
    const CString text = platform.boxes[0].text;
    EXPECT_EQ(platform.boxes[0].caption, CString(L"Squad credits"));
    EXPECT_EQ(platform.boxes[0].style, static_cast<unsigned>(msgbox::kRetryCancel | msgbox::kIconWarning));
    EXPECT_NE(text.Find(L"Not charged in " + path), -1) << text.ToUtf8();
    EXPECT_NE(text.Find(L"Ann, 1 targets (error 5)"), -1) << text.ToUtf8();
    EXPECT_EQ(text.Find(L"Bob"), -1) << text.ToUtf8();  // he shot nothing
    EXPECT_TRUE(Has(f.log, "port.notice 694 1"));
    EXPECT_FALSE(Has(f.log, "port.notice 691 1"));
    ASSERT_NE(f.frame.ActiveSquad(), nullptr);
    EXPECT_TRUE(f.frame.ActiveSquad()->IsChargePending());
    EXPECT_EQ(platform.files.Bytes(path), before);

    platform.files.MakeReadOnly(path, writableAtDelete ? false : true);
    platform.boxAnswers = {msgbox::kIdCancel};
    f.frame.SessionControl().DeleteActiveSquad();
    EXPECT_EQ(f.frame.ActiveSquad(), nullptr);
    EXPECT_EQ(platform.boxes.size(), writableAtDelete ? 1u : 2u);
    EXPECT_EQ(counters(f.ann), writableAtDelete ? "1/1" : "0/0");
    EXPECT_EQ(counters(f.bob), "0/0");
  }
}

std::string Utf8Of(const CString& text) { return text.ToUtf8(); }

// The test server's status: the current shooter, gun and card outside a squad; while a squad
// shoots only its shooting members (none are marked shooting yet), and no card line.
TEST(TestServerStatus, ASquadShootingListsItsShootingMembersAndNoCard) {
  SquadFixture f;
  f.frame.SetShooter(f.ann, f.ann->FindGunById(3), 0);
  ASSERT_NE(f.frame.CurrentGun(), nullptr);
  f.frame.CurrentGun()->name = L"Miroku";
  TestStatus before = f.frame.TestServerStatus(&Utf8Of);
  EXPECT_FALSE(before.squadShooting);
  EXPECT_EQ(before.user, "Ann");
  EXPECT_EQ(before.gun, "Miroku");
  EXPECT_NE(TestStatusText(before).find("\nS:"), std::string::npos);

  f.dialogs.chosen = f.tuesday;
  f.dialogs.login.ok = true;
  f.dialogs.login.layoutPath = f.squadLayout;
  f.frame.SessionControl().RunSessionCommand(32898);
  ASSERT_EQ(f.frame.CycleState().sessionMode, 5);
  const TestStatus squad = f.frame.TestServerStatus(&Utf8Of);
  EXPECT_TRUE(squad.squadShooting);
  EXPECT_TRUE(squad.members.empty());
  EXPECT_EQ(squad.layoutName, f.frame.CurrentLayout().GetDisplayName().ToUtf8());
  const std::string text = TestStatusText(squad);
  EXPECT_EQ(text.find("U:"), std::string::npos) << text;
  EXPECT_EQ(text.find("S:"), std::string::npos) << text;
  f.frame.SetShooter(nullptr, nullptr, 0);
}

TEST(ShootCommands, ShootSquadWhoseLoginLayoutDoesNotLoadReturnsToTheLayoutBeforeIt) {
  SquadFixture f;
  f.StartOn(L"C:\\mine.lay");
  ASSERT_EQ(f.frame.ReloadCurrentLayout(0), -1);
  f.dialogs.chosen = f.tuesday;
  f.dialogs.login.ok = true;
  f.dialogs.login.layoutPath = L"C:\\missing.lay";
  f.frame.SessionControl().RunSessionCommand(32898);
  EXPECT_EQ(f.frame.GetSession(), nullptr);
  EXPECT_FALSE(f.frame.TargetRun().SessionRunning());
  EXPECT_EQ(f.frame.ActiveSquad(), nullptr);
  EXPECT_EQ(f.frame.CurrentLayoutPath(), CString(L"C:\\mine.lay"));
  EXPECT_TRUE(f.frame.SavedLayoutPath().IsEmpty());
  EXPECT_TRUE(f.app.SquadLayoutName.IsEmpty());
  EXPECT_TRUE(Has(f.log, "port.expand 4"));  // the sidebar as before the squad
  EXPECT_FALSE(f.started.platform.files.HasFile(f.app.squadsFile));
}

TEST(ShootCommands, ShootSquadWhoseSessionRefusesToStartLeavesNothingOfTheSquad) {
  SquadFixture f;
  // Cy has no gun of his own and no shared one: the squad session refuses to start.
  CUserDetails* cy = Users(f.app).Add(std::make_unique<CUserDetails>(f.app, L"Cy"));
  cy->GunIndex = 9;
  f.tuesday->AddMember(L"Cy");
  f.started.platform.texts[{L"", 550}] = L"no gun: !1";
  f.StartOn(L"C:\\mine.lay");
  ASSERT_EQ(f.frame.ReloadCurrentLayout(0), -1);
  CUserDetails* dee = f.AddShooter(L"Dee", 7);
  f.frame.SetShooter(dee, dee->guns.Get(0), 0);
  CGunDetails* deesGun = f.frame.CurrentGun();
  f.app.SquadLayoutName = L"C:\\last.lay";
  ASSERT_EQ(f.frame.SquadOrderNumber(), 0);
  f.dialogs.chosen = f.tuesday;
  f.dialogs.login.ok = true;
  f.dialogs.login.layoutPath = f.squadLayout;
  f.dialogs.login.squadOrder = 1;
  f.frame.SessionControl().RunSessionCommand(32898);

  // The refusal said why, naming the member.
  bool named = false;
  for (const auto& box : f.started.platform.boxes) named = named || box.text == CString(L"no gun: Cy");
  EXPECT_TRUE(named);
  // No session, no squad, the layout, shooter, gun, squad layout and order of before.
  EXPECT_EQ(f.frame.GetSession(), nullptr);
  EXPECT_FALSE(f.frame.TargetRun().SessionRunning());
  EXPECT_FALSE(IsSessionActive());
  EXPECT_EQ(f.frame.ActiveSquad(), nullptr);
  EXPECT_EQ(f.frame.CurrentLayoutPath(), CString(L"C:\\mine.lay"));
  EXPECT_EQ(f.frame.CurrentLayout().GetTargetCount(), 1);
  EXPECT_TRUE(f.frame.SavedLayoutPath().IsEmpty());
  EXPECT_EQ(f.frame.CurrentUser(), dee);
  EXPECT_EQ(f.frame.CurrentGun(), deesGun);
  EXPECT_EQ(f.app.SquadLayoutName, CString(L"C:\\last.lay"));
  EXPECT_EQ(f.frame.SquadOrderNumber(), 0);
  // The squad's panel went, the main form and the sidebar of before are back; the squad
  // commands stay enabled and nothing went to the squad file.
  const int refused = IndexOf(f.log, "port.sessionpanel");
  ASSERT_GE(refused, 0);
  for (const char* entry : {"port.hideexercise", "port.mainform", "port.expand 4", "port.section 3 0"})
    EXPECT_GT(IndexOf(f.log, entry), refused) << entry;
  EXPECT_FALSE(Has(f.log, "port.enable 0 32898 32917 32896 32926 32939"));
  EXPECT_FALSE(f.started.platform.files.HasFile(f.app.squadsFile));
}

// ---- what a layout's reload resets -------------------------------------------------------------

TEST(LayoutReload, TheSumsStartAgainAndTheViewsAndCardFollowTheNewLayout) {
  Fixture f;
  FakePanes& panes = f.panes;
  panes.calls.clear();  // from here on
  f.app.ViewScene = 3;
  // A session scored a target.
  f.Running(1);
  f.KilledTarget(1);
  const TargetCycleState& cycle = f.frame.CycleState();
  const int score = cycle.score, targetsScored = cycle.targetsScored, roundScore = cycle.roundScore;
  ASSERT_GT(score, 0);
  ASSERT_GT(targetsScored, 0);
  ASSERT_GT(roundScore, 0);
  panes.calls.clear();
  // A layout that does not read keeps the sums it would have reset.
  f.started.platform.files.AddFile(L"C:\\old.lay", "#VERSION 2\r\n");
  f.started.platform.files.AddFile(L"C:\\four.lay", CString(kLayout).ToUtf8());
  EXPECT_FALSE(f.frame.LoadLayoutFile(L"C:\\old.lay", 0));
  EXPECT_EQ(cycle.score, score);
  EXPECT_EQ(cycle.targetsScored, targetsScored);
  EXPECT_EQ(cycle.roundScore, roundScore);
  EXPECT_FALSE(Has(f.log, "port.arrange"));
  EXPECT_TRUE(panes.calls.empty());

  f.log.clear();
  ASSERT_TRUE(f.frame.LoadLayoutFile(L"C:\\four.lay", 0));
  EXPECT_EQ(f.frame.CycleState().score, 0);
  EXPECT_EQ(f.frame.CycleState().targetsScored, 0);
  EXPECT_EQ(f.frame.CycleState().roundScore, 0);
  // The score card lists the new layout's round, and the views are arranged for "UnifiedView".
  EXPECT_TRUE(Has(f.log, "port.card order 4"));
  EXPECT_TRUE(Has(f.log, "port.arrange"));
  // The scene is shown afresh (the engine object 97 gone), the main view alone before the views
  // are arranged.
  const std::vector<std::string> refreshed = {"delete 97", "scene 3", "repaint"};
  EXPECT_EQ(panes.calls, refreshed);
  const int alone = IndexOf(f.log, "port.mainviewonly");
  ASSERT_GE(alone, 0);
  EXPECT_LT(alone, IndexOf(f.log, "port.arrange"));
}

TEST(ShootCommands, RifleTargetWithoutTheRifleSimulationDoesNothing) {
  Fixture f;
  f.RecordingMakers();
  f.frame.SessionControl().RunSessionCommand(32999);
  EXPECT_TRUE(f.log.empty());
  EXPECT_FALSE(f.frame.SessionControl().RunSessionCommand(32777));
}

}  // namespace

namespace {

// Ring-target practice opens where the form pane allows: its panel there, else its own window.
TEST(TargetPractice, TheCommandOpensThePracticeWithOrWithoutTheFormPane) {
  for (const unsigned viewState : {3u, 2u}) {
    Fixture f;
    f.app.ViewState = viewState;
    EXPECT_TRUE(f.frame.RunTableCommand(33030));
    EXPECT_EQ(f.log, Log{"port.practice " + std::to_string(viewState & 1u)});
  }
}

}  // namespace

// ---- training plans and multi-shooter trainings ---------------------------------------------------

namespace {

// The training's windows, each call written to the log as "training.<what>".
struct RecordingTrainingWindow : TrainingWindowPort {
  Log* log;
  explicit RecordingTrainingWindow(Log* l) : log(l) {}
  void Put(const std::string& s) { log->push_back("training." + s); }
  int form = 0;
  WindowHandle ExerciseFormWindow() override { return &form; }
  void ShowExerciseForm() override { Put("form"); }
  void FormSetPlanMode(bool squad) override { Put("planmode " + std::to_string(squad)); }
  void FormShowExercise(const CExercise& e) override { Put("exercise " + e.Name.ToUtf8()); }
  void FormFillTargetCombo() override { Put("combo"); }
  void FormSetShooter(CUserDetails* u, CGunDetails* g) override {
    Put("shooter " + (u ? u->name.ToUtf8() : std::string("-")) + " " + (g ? g->name.ToUtf8() : std::string("-")));
  }
  void FormSetItemText(int item, const CString& text) override {
    Put("item " + std::to_string(item) + " " + text.ToUtf8());
  }
  void FormShowDistances(double, double) override {}
  void FormShowRound(int round) override { Put("round " + std::to_string(round)); }
  void FormClearRound() override { Put("clearround"); }
  void FormGreyLamp() override { Put("lamp"); }
  void SetMainViewCaption(const CString& heading, const CString& text) override {
    Put("caption " + heading.ToUtf8() + " | " + text.ToUtf8());
  }
  void ShowShooterOnViews(int stand, int target) override {
    Put("figure " + std::to_string(stand) + " " + std::to_string(target));
  }
  void ShowShooterAtStand(int stand) override { Put("figure at stand " + std::to_string(stand)); }

  ExerciseStandView* StandView(int) override { return nullptr; }
  int FreeTrap(int trap) override {
    Put("free " + std::to_string(trap));
    return 0;
  }
  int DefineTrap(const TrapDefinition& d) override {
    defined.push_back(d);
    return 0;
  }
  void PrepareExerciseTrap(int trap, int, ExerciseServices* e) override {
    Put("prepare " + std::to_string(trap) + (e ? " exercise" : ""));
  }
  void ScoreCardShowPlan(const ScoreCardTraining& t, const ScoreCardExercise& e) override {
    Put("card " + std::to_string(t.GetShooterCount()) + " " + e.GetName().ToUtf8() + " " +
        std::to_string(t.GetCurrentShooter()));
  }
  void ScoreCardHighlight(const ScoreCardTraining& t) override {
    Put("highlight " + std::to_string(t.GetCurrentShooter()));
  }
  struct Ids : EngineIdSource {
    std::int32_t NewId() override { return ++last; }
    std::int32_t last = 0;
  } ids;
  EngineIdSource& EngineObjects() override { return ids; }
  // The dialog's answer; on OK fill fills the training.
  int answer = 2;
  std::function<void(MultiShooterTraining&)> fill;
  int RunTrainingDialog(MultiShooterTraining& t) override {
    Put("dialog");
    if (answer == 1 && fill) fill(t);
    return answer;
  }
  void RunTrainingPlans() override { Put("plans"); }
  void RunCreditsDialog(const std::vector<CUserDetails*>& s) override { Put("credits " + std::to_string(s.size())); }
  int ShowTrainingComplete(MultiShooterTraining&) override {
    Put("complete");
    return 2;
  }
  // The trap exercises editor: its answer, and what it was given and saw of the frame meanwhile.
  int trapAnswer = 2;
  std::function<void()> duringTrapEditor;
  int RunTrapExercises(EngineIdSource& objects, const CString& layoutName) override {
    Put(std::string("trapexercises ") + (&objects == &ids ? "frame objects" : "other objects") + " " +
        layoutName.ToUtf8());
    if (duringTrapEditor) duringTrapEditor();
    return trapAnswer;
  }
  std::vector<TrapDefinition> defined;
};

// A one-trap training layout, five stands facing 0, 10, 20, 30 and 40 degrees.
constexpr char kTrainingLayoutText[] =
    "#Version 4\r\nTRAP 1, \"Trap\", 50, 50, 0.5, 50, 110, 0, 45, 2.5, 2, 3, 44\r\n"
    "#Stand \"S1\", 44, 36, 0, 0\r\n#Stand \"S2\", 47, 35, 0, 10\r\n#Stand \"S3\", 50, 35, 0, 20\r\n"
    "#Stand \"S4\", 53, 35, 0, 30\r\n#Stand \"S5\", 56, 36, 0, 40\r\n#Target \"Trap\", 3, 1, 0, 0, S, 0\r\n";

// The trainings' windows, made with their log before the frame.
struct TrainingFakes {
  Log trainingLog;
  RecordingTrainingWindow trainingPort{&trainingLog};
};

struct TrainingFixture : TrainingFakes, Fixture {
  CString folder;
  explicit TrainingFixture(WindowlessPorts ports = {}) : Fixture(false, WithTraining(*this, ports), &trainingLog) {
    folder = app.installFolder + L"Layouts4\\";
    started.platform.files.AddFolder(app.installFolder + L"Layouts4");
    AddLayout(L"drill.wdf", kLayoutUtf8());
    AddLayout(L"training.wdf", kTrainingLayoutText);
    AddLayout(L"training-ata.wdf", kTrainingLayoutText);
    for (int n : {5, 551, 590, 591, 592, 593}) {
      static const wchar_t* texts[] = {L"!1 - !2 - !3", L"no plans", L"Targets", L"!1", L"!1 x !2", L"Trap"};
      const int i = n == 5 ? 0 : n == 551 ? 1 : n - 588;
      started.platform.texts[{L"", n}] = texts[i];
    }
    started.platform.files.AddFile(L"C:\\before.wdf", kLayoutUtf8());
    StartOn(L"C:\\before.wdf");
    EXPECT_EQ(frame.ReloadCurrentLayout(0), -1);
    log.clear();
  }
  static WindowlessPorts WithTraining(TrainingFakes& fakes, WindowlessPorts ports) {
    ports.trainingWindow = &fakes.trainingPort;
    return ports;
  }
  static std::string kLayoutUtf8() { return CString(kLayout).ToUtf8(); }
  void AddLayout(const wchar_t* name, const std::string& text) { started.platform.files.AddFile(folder + name, text); }
  // A plan file of one list exercise on drill.wdf: target 1 once, target 3 three times; and a
  // trap exercise.
  CString WritePlan() {
    ExercisePlan plan(app, frame.Random(), exercise::kLayoutPlan);
    plan.Name = L"Morning";
    auto list = plan.MakeExercise();
    list->Name = L"List";
    list->ExerciseType = exercise::kLayoutTargets;
    list->LayoutFile = L"drill";
    list->AddTarget(1, 1);
    list->AddTarget(3, 3);
    plan.AddExercise(std::move(list));
    auto trap = plan.MakeExercise();
    trap->Name = L"Angles";
    trap->ExerciseType = exercise::kRandomAngle;
    trap->Stand = 9;  // beyond the layout's stands
    plan.AddExercise(std::move(trap));
    const CString path = L"C:\\ProgramData\\morning.vkx";
    EXPECT_EQ(plan.Write(path, nullptr, nullptr), 0);
    return path;
  }
  const ExercisePlan& Given(const CString& path) {
    given = std::make_unique<ExercisePlan>(app, frame.Random(), exercise::kLayoutPlan);
    given->filePath = path;
    return *given;
  }
  std::unique_ptr<ExercisePlan> given;
};

TEST(TrainingLayouts, TheLayoutOfAnExerciseByTheTable) {
  vk::testing::StartedApp started;
  CAppData& app = *started.app;
  struct Zero : RandomSource {
    int Next() override { return 0; }
  } random;
  const CString layouts = app.installFolder + L"Layouts4\\";
  struct Case {
    int type;
    const wchar_t* layoutFile;
    bool training;
    CString expected;
  } cases[] = {
      {1, L"ignored", false, layouts + L"training.wdf"},
      {2, L"", false, layouts + L"training.wdf"},
      {0, L"skeet", false, layouts + L"skeet.wdf"},
      {0, L"D:\\courses\\mine.wdf", false, L"D:\\courses\\mine.wdf"},
      {0, L"\\\\server\\share\\theirs.wdf", false, layouts + L"theirs.wdf"},
      {0, L"C:\\a\\..\\..\\up.wdf", false, layouts + L"up.wdf"},
      {0, L"..", false, L"plan fallback"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.layoutFile).ToUtf8());
    ExercisePlan plan(app, random, 0);
    plan.LayoutFile = L"fallback";
    auto e = plan.MakeExercise();
    e->ExerciseType = c.type;
    e->LayoutFile = c.layoutFile;
    const CString expected = c.expected == L"plan fallback" ? layouts + L"fallback.wdf" : c.expected;
    EXPECT_EQ(ExerciseLayoutFor(app, *e, &plan, nullptr).ToUtf8(), expected.ToUtf8());
  }
  struct Ids : EngineIdSource {
    std::int32_t NewId() override { return 1; }
  } ids;
  MultiShooterTraining training(app, ids);
  training.SetTrapLayoutType(exercise::kAbt);
  ExercisePlan plan(app, random, 1);
  auto e = plan.MakeExercise();
  e->ExerciseType = exercise::kFixedAngle;
  EXPECT_EQ(ExerciseLayoutFor(app, *e, &plan, &training).ToUtf8(), (layouts + L"training-abt.wdf").ToUtf8());
}

TEST(TrainingPlans, OpeningAListExerciseShowsItsFormTitleCaptionAndCard) {
  TrainingFixture f;
  const CString path = f.WritePlan();
  f.log.clear();
  ASSERT_TRUE(f.frame.Training().OpenExercisePlan(f.Given(path), 0));
  FrameTraining& t = f.frame.Training();
  ASSERT_NE(t.Exercise(), nullptr);
  EXPECT_EQ(t.Exercise()->Name.ToUtf8(), "List");
  ASSERT_NE(t.Plan(), nullptr);
  EXPECT_EQ(t.Plan()->Name.ToUtf8(), "Morning");
  EXPECT_EQ(t.Training(), nullptr);
  EXPECT_EQ(f.frame.CycleState().sessionMode, kSessionExercise);
  EXPECT_EQ(f.frame.CurrentLayoutPath().ToUtf8(), (f.folder + L"drill.wdf").ToUtf8());
  EXPECT_EQ(f.frame.SavedLayoutPath().ToUtf8(), "C:\\before.wdf");
  EXPECT_TRUE(Has(f.log, "views.load " + (f.folder + L"drill.wdf").ToUtf8()));
  EXPECT_TRUE(Has(f.log, "training.form"));
  EXPECT_TRUE(Has(f.log, "training.exercise List"));
  // Title root 5: the layout's display name, the exercise, the plan.
  EXPECT_TRUE(Has(f.log, "port.settitle " + f.frame.CurrentLayout().GetDisplayName().ToUtf8() + " - List - Morning"));
  // Two caption lines: 591 for repeats 1, then 592.
  EXPECT_TRUE(Has(f.log, "training.caption Targets | a\r\nc x 3"));
  EXPECT_TRUE(f.window.checks[32830]);
  EXPECT_TRUE(Has(f.log, "training.card 1 List 0"));
  EXPECT_TRUE(Has(f.log, "port.section 3 0"));
  EXPECT_TRUE(Has(f.log, "port.expand 4"));
  EXPECT_TRUE(Has(f.log, "port.split 260"));
  EXPECT_TRUE(Has(f.log, "port.bothviews"));
  // The list's first target is current; the exercise runs as session type 3.
  EXPECT_EQ(f.frame.CycleState().currentTarget, 1);
  EXPECT_TRUE(f.frame.SessionControl().CanMakeSession(SessionKind::kExercise));
  EXPECT_NE(f.frame.GetExercise(), nullptr);
}

TEST(TrainingPlans, ATrapExerciseOfAFileIsShotOnTheTrainingLayoutWithoutCaption) {
  TrainingFixture f;
  const CString path = f.WritePlan();
  f.window.checks[32830] = true;
  ASSERT_TRUE(f.frame.Training().OpenExercisePlan(f.Given(path), 1));
  EXPECT_EQ(f.frame.CurrentLayoutPath().ToUtf8(), (f.folder + L"training.wdf").ToUtf8());
  EXPECT_TRUE(Has(f.log, "port.settitle Trap - Angles - Morning"));
  EXPECT_FALSE(f.window.checks[32830]);
  // Stand 9 is beyond the five stands: station 1.
  EXPECT_EQ(f.frame.CycleState().currentStation, 1);
  EXPECT_EQ(f.frame.CurrentLayout().GetTarget(1)->stand, 1);
  // The shooter figure stands there facing the stand's own way, not a target's.
  EXPECT_TRUE(Has(f.log, "training.figure at stand 0"));
}

TEST(TrainingPlans, ABadIndexOrAnUnreadableFileChangesNothing) {
  TrainingFixture f;
  const CString path = f.WritePlan();
  ASSERT_TRUE(f.frame.Training().OpenExercisePlan(f.Given(path), 0));
  CExercise* before = f.frame.Training().Exercise();
  const CString layoutBefore = f.frame.CurrentLayoutPath();
  for (const auto& [file, index] : std::vector<std::pair<CString, unsigned>>{
           {path, 2}, {path, 0xFFFFFFFFu}, {L"C:\\ProgramData\\missing.vkx", 0}}) {
    f.log.clear();
    EXPECT_FALSE(f.frame.Training().OpenExercisePlan(f.Given(file), index));
    EXPECT_EQ(f.frame.Training().Exercise(), before);
    EXPECT_EQ(f.frame.CurrentLayoutPath(), layoutBefore);
    EXPECT_TRUE(f.log.empty()) << f.log.front();
  }
}

// Ann without a gun and Bob, each on a two-exercise trap plan, ATA.
void FillTraining(TrainingFixture& f, MultiShooterTraining& t, bool annHasExercises = true) {
  t.SetTrapLayoutType(exercise::kAta);
  t.SetRoundsPerExercise(5);
  static std::vector<std::unique_ptr<CUserDetails>> users;
  users.clear();
  for (const wchar_t* name : {L"Ann", L"Bob"}) {
    users.push_back(std::make_unique<CUserDetails>(f.app, name));
    TrainingShooter* s = t.AddShooter();
    s->user = users.back().get();
    s->stand = name[0] == L'A' ? 2 : 4;
    s->plan = std::make_unique<ExercisePlan>(f.app, f.frame.Random(), exercise::kTrapPlan);
    s->plan->Name = CString(name) + L"'s plan";
    for (int k = 0; k < (annHasExercises || name[0] != L'A' ? 2 : 0); ++k) {
      auto e = s->plan->MakeExercise();
      e->Name.Format(L"Drill %d", k + 1);
      e->ExerciseType = exercise::kFixedAngle;
      s->plan->AddExercise(std::move(e));
    }
  }
}

TEST(TrainingPlans, TheMultiShooterTrainingStartsWithItsFirstShooter) {
  cycle_test::Journal panelCalls;
  cycle_test::FakePanels panels(panelCalls);
  WindowlessPorts ports;
  ports.cyclePanels = &panels;
  Log atStart;  // the fixture's own start
  LoggedProjector projector(&atStart);
  ports.projectorWindow = &projector;
  TrainingFixture f(ports);
  projector.log = &f.log;
  // The gun of the shooter current before the training.
  CUserDetails* before = AddShooter(f.app, L"Zed", 0);
  CGunDetails* gun = before->guns.Get(0);
  gun->name = L"Over and under";
  f.frame.SetShooter(before, gun, 0);
  f.trainingPort.answer = 1;
  f.trainingPort.fill = [&f](MultiShooterTraining& t) { FillTraining(f, t); };
  f.frame.Training().OnMultiShooterTraining();
  FrameTraining& t = f.frame.Training();
  ASSERT_NE(t.Training(), nullptr);
  EXPECT_TRUE(panelCalls.Has("room 0"));  // the room plan selects the training target's stand
  EXPECT_TRUE(f.frame.Training().TrainingLoaded());
  EXPECT_EQ(t.Exercise(), t.Training()->GetShooter(0)->exercise);
  EXPECT_EQ(f.frame.CurrentUser()->name.ToUtf8(), "Ann");
  EXPECT_EQ(f.frame.CurrentGun(), gun);  // a gunless entry keeps the gun
  EXPECT_EQ(f.frame.CurrentLayoutPath().ToUtf8(), (f.folder + L"training-ata.wdf").ToUtf8());
  // Target 1 re-aimed from Ann's stand 2 (direction 10); the temporary session turned the trap.
  EXPECT_EQ(f.frame.CycleState().currentStation, 2);
  EXPECT_EQ(f.frame.CurrentLayout().GetTarget(1)->stand, 2);
  EXPECT_DOUBLE_EQ(f.frame.CurrentLayout().GetTarget(1)->viewAngle, 10.0);
  // Named as a generated trap target of that station: its digit and the trap anchor 'T'.
  EXPECT_EQ(f.frame.CurrentLayout().GetTarget(1)->roomStandId, L'2');
  EXPECT_EQ(std::wstring(f.frame.CurrentLayout().GetTarget(1)->anchorIds), L"T");
  EXPECT_TRUE(Has(f.log, "training.free 1"));
  EXPECT_TRUE(Has(f.log, "training.prepare 1 exercise"));
  EXPECT_EQ(f.frame.GetSession(), nullptr);
  EXPECT_TRUE(Has(f.log, "training.card 2 Drill 1 0"));
  EXPECT_TRUE(Has(f.log, "port.settitle Trap - Drill 1 - Ann's plan"));
  EXPECT_TRUE(Has(f.log, "port.enable 0 32898 32917 32896 32926 32939"));
  EXPECT_TRUE(Has(f.log, "training.shooter Ann Over and under"));
  // The wall shows the training layout's picture (its target's choice sets it).
  EXPECT_LT(IndexOf(f.log, "views.load " + (f.folder + L"training-ata.wdf").ToUtf8()),
            LastIndexOf(f.log, "projector.background"));
  // Shooting it starts the exercise session (type 3).
  EXPECT_TRUE(f.frame.SessionControl().CanMakeSession(SessionKind::kExercise));
  // Close: the training goes with every holder, the layout before comes back.
  f.frame.SessionControl().CloseSession();
  EXPECT_EQ(t.Training(), nullptr);
  EXPECT_EQ(t.Exercise(), nullptr);
  EXPECT_EQ(t.Plan(), nullptr);
  EXPECT_EQ(f.frame.Training().ExerciseStep(), nullptr);
  EXPECT_FALSE(f.frame.Training().TrainingLoaded());
  EXPECT_FALSE(f.frame.SessionControl().CanMakeSession(SessionKind::kExercise));
  EXPECT_EQ(f.frame.CurrentLayoutPath().ToUtf8(), "C:\\before.wdf");
  EXPECT_EQ(f.frame.CycleState().sessionMode, kSessionSingleTarget);
}

// A training loaded through its command, its sessions made by the recording makers.
void LoadTraining(TrainingFixture& f) {
  f.trainingPort.answer = 1;
  f.trainingPort.fill = [&f](MultiShooterTraining& t) { FillTraining(f, t); };
  f.frame.Training().OnMultiShooterTraining();
  ASSERT_TRUE(f.frame.Training().TrainingLoaded());
}

TEST(TrainingPlans, WithATrainingTheToggleOfTypeThreeFinishesWithoutEndingSessionMode) {
  TrainingFixture f;
  LoadTraining(f);
  f.Running(3);
  EXPECT_FALSE(f.frame.SessionControl().StartSession(3, 0));
  EXPECT_TRUE(Has(f.log, "session.OnFinished 0 0 3"));
  EXPECT_FALSE(Has(f.log, "session.OnStopped"));
  EXPECT_TRUE(IsSessionActive());
}

TEST(TrainingPlans, ShootTargetWithATrainingStartsTheExerciseAndKeepsTheDemonstrationOff) {
  TrainingFixture f;
  LoadTraining(f);
  f.RecordingMakers();
  f.app.DemoMode = 1;
  f.window.checks[32994] = true;
  f.log.clear();
  f.frame.SessionControl().RunSessionCommand(32775);
  EXPECT_EQ(f.frame.CycleState().sessionMode, 3);
  // A training keeps its own demonstration choice (none here).
  EXPECT_EQ(f.frame.TargetRun().AutoShotMode(), 0);
  EXPECT_EQ(f.frame.SessionControl().DemoFlag(), 0);
  EXPECT_NE(f.made, nullptr);
  EXPECT_FALSE(Has(f.log, "access.charge 1 1"));  // no charge check for one target
}

TEST(TrainingPlans, TheTrainingCommandRefusesWithoutPlansOrWhenCancelledOrUnstartable) {
  struct Case {
    const char* what;
    int answer;
    bool annHasExercises;
    bool ready;
    std::string expected;  // a log line that must be there, or empty
  } cases[] = {
      {"no plans", TrainingWindowPort::kNoTrainingPlans, true, true, "port.warning no plans"},
      {"cancel", 2, true, true, "training.dialog"},
      {"first shooter without exercises", 1, false, true, "training.dialog"},
      {"simulator closed", 1, true, false, "port.ready 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrainingFixture f;
    f.port.simulatorReady = c.ready;
    f.trainingPort.answer = c.answer;
    f.trainingPort.fill = [&f, &c](MultiShooterTraining& t) { FillTraining(f, t, c.annHasExercises); };
    f.log.clear();
    f.frame.Training().OnMultiShooterTraining();
    EXPECT_TRUE(Has(f.log, c.expected));
    EXPECT_FALSE(f.frame.Training().Training());
    EXPECT_FALSE(f.frame.Training().TrainingLoaded());
    EXPECT_EQ(f.frame.CurrentLayoutPath().ToUtf8(), "C:\\before.wdf");
    EXPECT_FALSE(Has(f.log, "training.form"));
  }
}

TEST(TrainingPlans, TheCardMarksTheOverallExerciseIndex) {
  TrainingFixture f;
  f.trainingPort.answer = 1;
  f.trainingPort.fill = [&f](MultiShooterTraining& t) { FillTraining(f, t); };
  f.frame.Training().OnMultiShooterTraining();
  MultiShooterTraining& t = *f.frame.Training().Training();
  EXPECT_EQ(f.frame.Training().ScoreCardPosition(), 0);
  t.SelectExercise(1, 1);  // Bob (after Ann's two exercises) on his second
  EXPECT_EQ(f.frame.Training().ScoreCardPosition(), 3);
}

TEST(TrainingPlans, TheTrainingPlansCommandOpensTheDialog) {
  TrainingFixture f;
  f.frame.Training().OnTrainingPlans();
  EXPECT_EQ(f.log, Log{"training.plans"});
}

// Command 32904: the editor runs on the frame's scene objects, named after the layout, with the
// current layout and target kept as the saved layout; after it, OK or Cancel, that layout is read
// again, shown and its target selected, and nothing stays saved. The editor's trap layouts may
// have changed the views' world meanwhile.
TEST(TrainingPlans, TheTrapExercisesCommandKeepsTheLayoutAroundTheEditorWhateverItsAnswer) {
  for (const int answer : {1, 2}) {
    SCOPED_TRACE(answer);
    TrainingFixture f;
    ASSERT_TRUE(f.frame.SelectTarget(2, 0));
    const std::string name = f.frame.CurrentLayout().GetDisplayName().ToUtf8();
    ASSERT_FALSE(name.empty());
    f.trainingPort.trapAnswer = answer;
    CString savedMeanwhile;
    int targetMeanwhile = -1;
    f.trainingPort.duringTrapEditor = [&] {
      savedMeanwhile = f.frame.SavedLayoutPath();
      targetMeanwhile = f.frame.SavedTarget();
      f.frame.SelectTarget(0, 0);  // the editor's world is not the frame's
    };
    ASSERT_EQ(FindFrameCommand(32904)->handler, std::string("Training().OnTrapExercises"));
    f.log.clear();
    f.frame.Training().OnTrapExercises();
    EXPECT_EQ(savedMeanwhile.ToUtf8(), "C:\\before.wdf");
    EXPECT_EQ(targetMeanwhile, 2);
    std::string all;
    for (const std::string& line : f.log) all += line + "\n";
    const int editor = IndexOf(f.log, "training.trapexercises frame objects " + name);
    const int reload = IndexOf(f.log, "views.load C:\\before.wdf");
    ASSERT_GE(editor, 0) << all;
    EXPECT_GT(reload, editor) << all;
    EXPECT_GT(IndexOf(f.log, "port.restored"), reload) << all;
    EXPECT_TRUE(f.frame.SavedLayoutPath().IsEmpty());
    EXPECT_EQ(f.frame.CurrentLayoutPath().ToUtf8(), "C:\\before.wdf");
    EXPECT_EQ(f.frame.CycleState().currentTarget, 2);
  }
}

// A plan holds the user's layout as the saved one while its own layout shows: the command ends
// the plan first, so the layout kept around the editor, and current after it, is the user's.
TEST(TrainingPlans, TheTrapExercisesCommandKeepsTheUsersLayoutNotAPlansOne) {
  TrainingFixture f;
  ASSERT_TRUE(f.frame.Training().OpenExercisePlan(f.Given(f.WritePlan()), 0));
  ASSERT_EQ(f.frame.SavedLayoutPath().ToUtf8(), "C:\\before.wdf");
  CString savedMeanwhile;
  f.trainingPort.duringTrapEditor = [&] { savedMeanwhile = f.frame.SavedLayoutPath(); };
  f.frame.Training().OnTrapExercises();
  EXPECT_EQ(savedMeanwhile.ToUtf8(), "C:\\before.wdf");
  EXPECT_EQ(f.frame.CurrentLayoutPath().ToUtf8(), "C:\\before.wdf");
  EXPECT_TRUE(f.frame.SavedLayoutPath().IsEmpty());
  EXPECT_EQ(f.frame.Training().Plan(), nullptr);
  EXPECT_EQ(f.frame.GetExercise(), nullptr);
}

}  // namespace
