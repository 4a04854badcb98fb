// The frame's launch steps on the projector views: each trap's flight prepared at the release,
// the display modes, score source and practice target, game targets falling when hit and ended
// on the unit, the aim record of a perfect shot and the wind dial.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_core.h"
#include "app/frame_session_squad.h"
#include "cycle_fakes.h"
#include "data/layout_services.h"
#include "data/shot_group.h"
#include "data/user_details.h"
#include "foundation/number_text.h"
#include "frame_fakes.h"
#include "game_items_first.h"
#include "modes/game_target.h"
#include "modes_test_support.h"

namespace vk::testing {
namespace {

using cycle_test::Cycle;
using cycle_test::kCyclePlaces;
using cycle_test::kCycleTargets;

struct PreparedFlight {
  int slot = 0;
  ProjectorLaunch launch;
  CGameTarget* target = nullptr;
};

// The views and the engine as the steps drive them: every call recorded.
class RecordingLaunchPort : public ProjectorLaunchPort {
 public:
  std::vector<std::string> calls;
  std::vector<PreparedFlight> flights;
  unsigned paneMode = 99, windowMode = 99;
  ProjectorScoreSource* scores = nullptr;
  CString targetName;
  CGameTarget* practice = nullptr;
  std::vector<int> hitSlots;
  std::vector<int> unitHits;
  bool windOn = false;
  double windSpeed = -1;
  int windDirection = -1;
  std::uint16_t fallError = 0;
  float landing = 0.8f;
  std::uint16_t perfectError = 0;
  PerfectShotPoint perfect{1.5f, -0.25f, 0, 0x41};
  int perfectBarrel = 0;
  float perfectSeconds = -1;

  void PrepareGameTargets(bool keep) override { calls.push_back(keep ? "prepare games kept" : "prepare games"); }
  void ClearGameTargets() override { calls.push_back("clear games"); }
  void ComputeShotSpread() override { calls.push_back("shot spread"); }
  void ResetForLayout() override { calls.push_back("reset for layout"); }
  void ResetForLaunch(bool unblank) override { calls.push_back(unblank ? "reset unblanked" : "reset"); }
  void PrepareFlight(int slot, const ProjectorLaunch& launch, CGameTarget* target) override {
    flights.push_back({slot, launch, target});
  }
  void SetScoreCounts(int target, bool show) override {
    calls.push_back("counts " + std::to_string(target) + (show ? " shown" : " hidden"));
  }
  void LoadTrapImages() override { calls.push_back("trap images"); }

  void SetDisplayModes(unsigned pane, unsigned window) override {
    paneMode = pane;
    windowMode = window;
  }
  void SetScoreSource(ProjectorScoreSource* source, const wchar_t* name) override {
    scores = source;
    targetName = name;
  }
  void SetPracticeTarget(CGameTarget* target) override { practice = target; }
  void MarkTargetHit(int slot, CGameTarget*) override { hitSlots.push_back(slot); }
  void RedrawUnblanked() override { calls.push_back("redraw"); }
  void SetWind(bool on, double speed, int direction) override {
    windOn = on;
    windSpeed = speed;
    windDirection = direction;
  }
  void CurrentWind(double& speed, double& direction) override {
    speed = 4.5;
    direction = 271.8;
  }
  std::uint16_t FallingBird(int, const ShotRecord&, FallingBirdRecord& fall) override {
    calls.push_back("falling bird");
    fall.landingTime = landing;
    return fallError;
  }
  std::uint16_t SimHitTarget(int trap) override {
    unitHits.push_back(trap);
    return 0;
  }
  std::uint16_t PerfectShot(int, ShotRecord& shot, PerfectShotPoint& point) override {
    perfectSeconds = shot.shotTime;
    point = perfect;
    return perfectError;
  }
};

// A projector window that exists once shown and does nothing.
class ShownProjector : public QuietProjectorWindow {
 public:
  bool shown = false;
  bool Exists() override { return shown; }
  bool IsVisible() override { return shown; }
};

// The launch steps' port and the projector window, made before the frame.
struct LaunchFakes {
  RecordingLaunchPort port;
  ShownProjector projector;
};

struct Launch : LaunchFakes, GameItemsFirst, Cycle {
  explicit Launch(WindowlessPorts given = {}) : Cycle(WithLaunch(*this, given)) {
    views.flight = 1.0f;
    port.calls.clear();  // the fixture's own first layout
  }
  static WindowlessPorts WithLaunch(LaunchFakes& fakes, WindowlessPorts given) {
    given.projectorLaunch = &fakes.port;
    given.projectorWindow = &fakes.projector;
    return given;
  }
  // Birds given to the layout as its "#GAME" lines, the layout read again with them (and the
  // options line): each of its target on its trap, as the target's selection finds them.
  struct Bird {
    const wchar_t* delay;
    const wchar_t* fallPicture = L"fall";
    int target = 3, trap = 4;
  };
  std::vector<CGameTarget*> LayoutBirds(const std::vector<Bird>& birds, const std::wstring& options = L"") {
    std::wstring text = kCyclePlaces + kCycleTargets + options;
    for (const Bird& b : birds) text += BirdLine(b.target, b.trap, b.delay, b.fallPicture);
    LoadLayout(text);
    port.calls.clear();  // the read's own
    std::vector<CGameTarget*> made;
    for (const Bird& b : birds) made.push_back(LayoutBirdOf(core.CurrentLayout(), b.target, b.trap));
    return made;
  }
  // A bird of target 3 on trap 4 (its fall picture "*" for none).
  CGameTarget* LayoutBird(const wchar_t* delay, const wchar_t* fallPicture = L"fall", int target = 3, int trap = 4,
                          const std::wstring& options = L"") {
    return LayoutBirds({{delay, fallPicture, target, trap}}, options)[0];
  }
};

// A target chosen from the main form's list: the score card shows it (in idle mode it showed the
// one before), the wall keeps only its shot marks from then on (not the last target's until the
// next release), and its release loads the traps' pictures on the views.
TEST(ProjectorLaunch, AChosenTargetIsOnTheCardAndAloneOnTheWallAndItsReleaseLoadsItsTraps) {
  Launch c;
  c.projector.shown = true;
  c.sessionWindow.scoreCard = true;
  ASSERT_TRUE(c.core.SelectTarget(1, 0));
  c.panels.itemData[2] = 3;  // the list's entry 2: target 3
  c.port.calls.clear();
  c.core.OnTargetSelected(2);
  EXPECT_EQ(c.sessionWindow.cardTargets, std::vector<int>{3});
  const auto has = [&c](const std::string& call) {
    return std::find(c.port.calls.begin(), c.port.calls.end(), call) != c.port.calls.end();
  };
  EXPECT_TRUE(has("counts 3 shown"));
  c.Armed(3);
  c.port.calls.clear();
  c.core.ReleaseTarget(true);
  EXPECT_TRUE(has("trap images"));
}

TEST(ProjectorLaunch, TheReleasePreparesEachTrapsFlightOnTheViews) {
  Launch c;
  c.app.ProjectionRestartInterval = 30;  // the idle screen comes back: the release leaves it
  CGameTarget* bird = c.LayoutBird(L"0.5");
  c.Armed(3);  // a simultaneous pair of traps 4 and 5
  ASSERT_EQ(c.core.CycleState().gameTargetA, bird);
  c.core.ReleaseTarget(true);
  ASSERT_FALSE(c.port.calls.empty());
  EXPECT_EQ(c.port.calls.front(), "reset unblanked");
  ASSERT_EQ(c.port.flights.size(), 2u);
  const PreparedFlight& a = c.port.flights[0];
  EXPECT_EQ(a.slot, 0);
  EXPECT_EQ(a.launch.trap, 4);
  EXPECT_EQ(a.target, bird);  // the game target stands at the start of its slot
  EXPECT_FLOAT_EQ(a.launch.start[0], 4.0f);
  EXPECT_FLOAT_EQ(a.launch.start[1], 0.0f);
  EXPECT_FLOAT_EQ(a.launch.second[1], 1.0f);  // a tenth of a second out
  EXPECT_FLOAT_EQ(a.launch.end[1], 10.0f);    // where the flight ends
  EXPECT_DOUBLE_EQ(a.launch.time, 1.0);
  EXPECT_DOUBLE_EQ(a.launch.size, kProjectorClaySize);
  const PreparedFlight& b = c.port.flights[1];
  EXPECT_EQ(b.slot, 1);
  EXPECT_EQ(b.launch.trap, 5);
  EXPECT_EQ(b.target, nullptr);
  EXPECT_NE(std::find(c.port.calls.begin(), c.port.calls.end(), "counts 3 hidden"), c.port.calls.end());
  // Not a practical layout: the live scene, no practice target.
  EXPECT_EQ(c.port.paneMode, 0u);
  EXPECT_EQ(c.port.windowMode, 0u);
  EXPECT_EQ(c.port.practice, nullptr);
  EXPECT_STREQ(c.port.targetName.GetString(), L"Simultaneous");
}

TEST(ProjectorLaunch, APracticalLayoutShowsTheResultPanelsWithItsPracticeTarget) {
  Launch c;
  c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Options practical\r\n");
  CUserDetails user(c.app, L"Kim");
  c.core.SetShooter(&user, nullptr, 0);
  CGameTarget* bird = c.LayoutBird(L"0.5", L"fall", 1, 1, L"#Options practical\r\n");
  c.Armed(1);
  ASSERT_EQ(c.core.CycleState().gameTargetA, bird);
  c.core.ReleaseTarget(true);
  EXPECT_EQ(c.port.paneMode, 3u);  // the pane's view with the side panel
  EXPECT_EQ(c.port.windowMode, 1u);
  EXPECT_EQ(c.port.practice, bird);
  ASSERT_NE(c.port.scores, nullptr);
  CString name;
  EXPECT_TRUE(c.port.scores->UserName(name));
  EXPECT_STREQ(name.GetString(), L"Kim");
  EXPECT_TRUE(c.port.scores->HasShotGroup());  // the release made the shooter's group: charts shown
  // A trap the engine has no flight for is not prepared.
  c.views.flight = 0;
  c.core.RunTarget(0);  // armed again
  c.port.flights.clear();
  c.core.ReleaseTarget(true);
  EXPECT_TRUE(c.port.flights.empty());
  c.core.SetShooter(nullptr, nullptr, 0);
}

// A squad's grouped target done: both projector views show the results (display mode 3).
TEST(ProjectorLaunch, TheSquadsResultsModeReachesBothViews) {
  Launch c;
  FrameSquadSession& squad = c.core.SquadPart();
  squad.SetProjectorDisplayMode(3);
  EXPECT_EQ(c.port.paneMode, 3u);
  EXPECT_EQ(c.port.windowMode, 3u);
  squad.SetProjectorDisplayMode(0);
  EXPECT_EQ(c.port.paneMode, 0u);
  EXPECT_EQ(c.port.windowMode, 0u);
}

// The shooter the score panel shows leaves the users list: the panel shows no one (and reads no
// freed shooter) until the next release shows the shooter then current.
TEST(ProjectorLaunch, TheScorePanelLetsGoOfAShooterWhoLeavesTheList) {
  Launch c;
  c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Options practical\r\n");
  CUserDetails* kim = Users(c.app).Add(std::make_unique<CUserDetails>(c.app, L"Kim"));
  CUserDetails* lou = Users(c.app).Add(std::make_unique<CUserDetails>(c.app, L"Lou"));
  c.core.SetShooter(kim, nullptr, 0);
  c.LayoutBird(L"0.5", L"fall", 1, 1, L"#Options practical\r\n");
  c.Armed(1);
  c.core.ReleaseTarget(true);
  ASSERT_NE(c.port.scores, nullptr);
  CString name;
  ASSERT_TRUE(c.port.scores->UserName(name));
  ASSERT_STREQ(name.GetString(), L"Kim");
  Users(c.app).RemoveUser(kim);
  EXPECT_FALSE(c.port.scores->UserName(name));
  EXPECT_FALSE(c.port.scores->HasShotGroup());
  EXPECT_EQ(c.core.CurrentUser(), lou);
  c.core.RunTarget(0);
  c.core.ReleaseTarget(true);
  ASSERT_TRUE(c.port.scores->UserName(name));
  EXPECT_STREQ(name.GetString(), L"Lou");
  c.core.SetShooter(nullptr, nullptr, 0);
  Users(c.app).DeleteAll();
}

TEST(ProjectorLaunch, TheScorePanelReadsTheShootersShotGroup) {
  Launch c;
  CUserDetails user(c.app, L"Kim");
  ShooterScoreSource scores;
  scores.SetUser(&user);
  EXPECT_FALSE(scores.HasShotGroup());  // no grouped shot yet: no charts
  EXPECT_EQ(scores.RoundCount(), 0);
  CShotGroup& group = *user.GetShotGroup();
  group.AddHit(1, 1);
  group.AddPosition(0.0f, 0.0f);
  group.AddHit(1, 1);
  group.AddPosition(0.0f, 0.2f);
  group.FinishRound();
  group.Reset();
  group.AddHit(1, 1);
  group.AddMiss(1);
  group.FinishRound();
  group.Reset();
  group.AddHit(1, 1);  // the target being shot
  ASSERT_TRUE(scores.HasShotGroup());
  EXPECT_EQ(scores.RoundCount(), 2);
  EXPECT_EQ(scores.Round(0).score, 2);
  EXPECT_EQ(scores.Round(1).score, 1);
  EXPECT_EQ(scores.Round(1).shots, 2);
  EXPECT_EQ(scores.Round(2).score, 1);  // the current round
  EXPECT_EQ(scores.TotalScore(), 3);
  EXPECT_EQ(scores.MaxScore(), 2);
  EXPECT_DOUBLE_EQ(scores.MaxSpread(), group.GetLargestSpread());
  EXPECT_GT(scores.MaxSpread(), 0.05);
  EXPECT_EQ(scores.Round(7).score, 0);  // beyond the rounds: an empty bar
}

TEST(ProjectorLaunch, TheLaunchRecordOfShortAndEndlessFlights) {
  struct Case {
    const char* name;
    bool second, end;
    float secondY, endY;
  } cases[] = {
      {"all three", true, true, 1, 10},
      {"shorter than a tenth", false, true, 0, 10},
      {"no end", true, false, 1, 0},
  };
  for (const Case& k : cases) {
    FlightPositions at;
    at.start = true;
    at.second = k.second;
    at.end = k.end;
    at.secondAt[1] = 1;
    at.endAt[1] = 10;
    const ProjectorLaunch launch = MakeProjectorLaunch(2, at, 0.7);
    EXPECT_EQ(launch.trap, 2) << k.name;
    EXPECT_FLOAT_EQ(launch.second[1], k.secondY) << k.name;
    EXPECT_FLOAT_EQ(launch.end[1], k.endY) << k.name;
    EXPECT_DOUBLE_EQ(launch.time, 0.7) << k.name;
  }
}

TEST(ProjectorLaunch, TheAimRecordOfAPerfectShot) {
  struct Case {
    const char* name;
    std::uint16_t result;
    PerfectShotPoint point;
    bool aim;
    std::uint16_t flag;
    int grade;
  } cases[] = {
      {"on the wall", 0, {1.5f, -0.25f, 0, 0}, true, 0, 0},
      {"no break: dim, other status bits dropped", 0, {1.5f, -0.25f, 0, 0x41}, true, 0, 0x40},
      {"on the ceiling", 0, {1.5f, 3.0f, 1, 0}, true, 1, 0},
      {"no shot reaches the clay", 12, {1.5f, -0.25f, 0, 0}, false, 0xFF, 255},
      {"another error", 3, {1.5f, -0.25f, 0, 0}, false, 0xFF, 255},
  };
  for (const Case& k : cases) {
    ProjectorAimRecord aim;
    EXPECT_EQ(AimRecordOfPerfectShot(k.result, k.point, aim), k.aim) << k.name;
    EXPECT_EQ(aim.flag, k.flag) << k.name;
    EXPECT_EQ(aim.grade, k.grade) << k.name;
    if (k.aim) {
      EXPECT_FLOAT_EQ(aim.u, k.point.lateral) << k.name;
      EXPECT_FLOAT_EQ(aim.v, k.point.height) << k.name;
    }
  }
  // Through the projector window's frame: the current gun's barrel at the time of flight.
  Launch c;
  ASSERT_TRUE(c.core.SelectTarget(3, 0));
  ProjectorAimRecord aim;
  const float at[3] = {};
  ASSERT_EQ(c.core.CurrentGun(), nullptr);
  EXPECT_FALSE(c.core.ProjectorViewsFrame().BeginFlight()->AimPoint(4, 1, 0.5, at, aim));  // no gun, no aim
  CUserDetails* shooter = AddShooter(c.app, L"Ann", 0);
  c.core.SetShooter(shooter, shooter->guns.Get(0), 0);
  EXPECT_TRUE(c.core.ProjectorViewsFrame().BeginFlight()->AimPoint(4, 1, 0.5, at, aim));
  EXPECT_FLOAT_EQ(c.port.perfectSeconds, 0.5f);
  EXPECT_EQ(aim.grade, 0x40);
}

TEST(ProjectorLaunch, AHitGameTargetFallsByTheEnginesAnswer) {
  Launch c;
  ASSERT_TRUE(c.core.SelectTarget(3, 0));
  FrameProjectorPort& frame = c.core.ProjectorViewsFrame();
  std::uint16_t error = 0;
  ShotRecord shot{};
  EXPECT_FALSE(frame.HitGameTarget(0, 4, 0.4f, &shot, error));  // a clay: it breaks

  // Target 3's birds: one that falls on trap 4, one without a fall picture on trap 5.
  const std::vector<CGameTarget*> birds = c.LayoutBirds({{L"2.0"}, {L"2.0", L"*", 3, 5}});
  CGameTarget* bird = birds[0];
  CGameTarget* still = birds[1];
  ASSERT_TRUE(c.core.SelectTarget(3, 0));
  ASSERT_EQ(c.core.CycleState().gameTargetA, bird);
  ASSERT_EQ(c.core.CycleState().gameTargetB, still);
  const std::unique_ptr<ProjectorFlight> flight = frame.BeginFlight();
  // The engine cannot compute the fall: its error, the target flies on.
  c.port.fallError = 229;
  EXPECT_TRUE(frame.HitGameTarget(0, 4, 0.4f, &shot, error));
  EXPECT_EQ(error, 229);
  EXPECT_LT(bird->GetFallStart(), 0);
  EXPECT_EQ(c.core.ProjectorLaunch().CountFallingTargets(), 0);
  // It falls from the hit for the engine's time of fall, then lies down.
  c.port.fallError = 0;
  error = 0;
  EXPECT_TRUE(frame.HitGameTarget(0, 4, 0.4f, &shot, error));
  EXPECT_EQ(error, 0);
  EXPECT_NEAR(bird->GetFallStart(), 0.4, 1e-6);
  EXPECT_NEAR(bird->GetFallEndTime(), 1.2, 1e-6);
  EXPECT_TRUE(flight->GameTargetFalling(0));
  EXPECT_EQ(c.core.ProjectorLaunch().CountFallingTargets(), 1);
  bird->SetFlightTime(1.3);
  EXPECT_FALSE(flight->GameTargetFalling(0));
  EXPECT_EQ(c.core.ProjectorLaunch().CountFallingTargets(), 0);

  // Without a fall picture the engine is not asked: it drops where it was hit.
  still->ResetFlightTime();
  c.port.calls.clear();
  EXPECT_TRUE(frame.HitGameTarget(1, 5, 0.6f, &shot, error));
  EXPECT_TRUE(c.port.calls.empty());
  EXPECT_NEAR(still->GetFallStart(), 0.6, 1e-6);
  EXPECT_NEAR(still->GetFallEndTime(), 0.6, 1e-6);
}

TEST(ProjectorLaunch, TheUnitTakesDownEveryGameTargetStillOutAtTheEnd) {
  struct Case {
    const char* name;
    unsigned finished;
    const wchar_t* delayA;
    std::vector<int> hits;
  } cases[] = {
      {"both out", 0, L"1.0", {4, 5}},
      {"A finished", 1, L"1.0", {5}},
      {"both finished", 3, L"1.0", {}},
      {"A without a delay", 0, L"0", {5}},
  };
  for (const Case& k : cases) {
    Launch c;
    c.LayoutBirds({{k.delayA}, {L"1.0", L"fall", 3, 5}});
    ASSERT_TRUE(c.core.SelectTarget(3, 0));
    c.core.ProjectorViewsFrame().EndGameTargets(k.finished);
    EXPECT_EQ(c.port.unitHits, k.hits) << k.name;
  }
}

TEST(ProjectorLaunch, TheEndOfATargetMarksItsGameTargetsAndAPracticalTargetShowsResults) {
  Launch c;
  c.projector.shown = true;
  c.LayoutBird(L"0.5", L"fall", 3, 5, L"#Options practical\r\n");
  c.Armed(3);
  ASSERT_NE(c.core.CycleState().gameTargetB, nullptr);
  c.core.ReleaseTarget(true);
  c.core.EndTarget(-1);
  EXPECT_EQ(c.port.hitSlots, std::vector<int>{1});
  // The target's shot marks are shown again.
  EXPECT_NE(std::find(c.port.calls.begin(), c.port.calls.end(), "counts 3 shown"), c.port.calls.end());
  EXPECT_EQ(c.port.paneMode, 3u);
  EXPECT_EQ(c.port.windowMode, 3u);
  c.projector.shown = false;
}

TEST(ProjectorLaunch, TheWindDialFollowsTheTargetsWind) {
  Launch c;
  c.app.WindSpeedMax = 8;
  c.core.ProjectorLaunch().ShowWind();
  EXPECT_LT(c.port.windSpeed, 0);  // no projector window: nothing
  c.projector.shown = true;
  c.Armed(1);  // presenting a target draws a new wind and shows it
  EXPECT_TRUE(c.port.windOn);
  EXPECT_DOUBLE_EQ(c.port.windSpeed, 4.5);
  EXPECT_EQ(c.port.windDirection, 271);
  c.app.WindSpeedMax = 0;
  c.core.ProjectorLaunch().ShowWind();
  EXPECT_FALSE(c.port.windOn);
  EXPECT_DOUBLE_EQ(c.port.windSpeed, 5.0);
  EXPECT_EQ(c.port.windDirection, 0);
  c.projector.shown = false;
}

// A pane the projector view can take.
class PaneWithProjector : public QuietTargetPanes {
 public:
  bool HasProjectorView() override { return true; }
};

TEST(ProjectorLaunch, TheGameTargetsArePlacedAgainWhenTheProjectorTakesThePaneOrTheStandIsScaled) {
  PaneWithProjector panes;
  WindowlessPorts given;
  given.targetPanes = &panes;
  Launch c(given);
  c.StartSession();
  c.port.calls.clear();
  c.app.UnifiedView = 1;
  EXPECT_TRUE(c.core.PanesPart().UpdateProjectorPane(true));
  EXPECT_EQ(c.port.calls, std::vector<std::string>{"prepare games kept"});
  c.port.calls.clear();
  EXPECT_TRUE(c.core.PanesPart().UpdateProjectorPane(true));  // taken already: nothing again
  EXPECT_TRUE(c.port.calls.empty());
  c.core.ProjectorLaunch().RefreshAfterStandScale();
  EXPECT_EQ(c.port.calls, (std::vector<std::string>{"prepare games", "redraw"}));
}

// A layout loaded while a projector window exists: each view reset and its shot track gone before
// the new layout's shot spread and game targets are computed. Without the window the pane's view
// still takes the new layout's game targets.
TEST(ProjectorLaunch, ANewLayoutResetsTheViewsBeforeItsGameTargetsArePlaced) {
  Launch c;
  c.core.ProjectorLaunch().ShowNewLayout();
  EXPECT_EQ(c.port.calls, (std::vector<std::string>{"prepare games"}));
  c.port.calls.clear();
  c.projector.shown = true;
  c.core.ProjectorLaunch().ShowNewLayout();
  EXPECT_EQ(c.port.calls, (std::vector<std::string>{"reset for layout", "prepare games"}));
}

// A practical layout read shows the result panels on every view at once (bit 0 of the display
// mode: no side panel before its first release); any other layout gives the live scene back.
TEST(ProjectorLaunch, ANewLayoutsDisplayModeIsItsPracticalOption) {
  Launch c;
  c.projector.shown = true;
  c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Options practical\r\n");
  EXPECT_EQ(c.port.paneMode, 1u);
  EXPECT_EQ(c.port.windowMode, 1u);
  c.LoadLayout(kCyclePlaces + kCycleTargets);
  EXPECT_EQ(c.port.paneMode, 0u);
  EXPECT_EQ(c.port.windowMode, 0u);
}

// A layout file read while the projector window exists leaves the room level: the tilt becomes 0
// and neither the layout's "#SIMANGLE" nor its ".custom" angle replaces it. Without the window
// the angle read is the room's.
TEST(ProjectorLaunch, ALayoutReadWithTheProjectorWindowKeepsTheRoomLevel) {
  struct Case {
    const char* name;
    bool window;
    const wchar_t* angleLine;
    const wchar_t* custom;  // its ".custom" angle, or none
    float tilt;
  } cases[] = {
      {"the layout's angle, no window", false, L"#SIMANGLE 7\r\n", nullptr, 7.0f},
      {"the layout's angle, the window", true, L"#SIMANGLE 7\r\n", nullptr, 0.0f},
      {"the custom angle, no window", false, L"", L"9", 9.0f},
      {"the custom angle, the window", true, L"", L"9", 0.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Launch c;
    c.app.TiltAngle = 5;
    c.projector.shown = k.window;
    // The layout's own settings file, as the configuration's angle leaves it.
    ProfileFile& custom = DefaultProfileFileStore().Open(c.app.dataFolder + L"tilted.custom");
    if (k.custom != nullptr) custom.WriteString(L"VelkoraSystem", L"SimAngle", k.custom);
    c.LoadLayoutFile(c.app.dataFolder + L"tilted.wdf", kCyclePlaces + k.angleLine + kCycleTargets);
    EXPECT_EQ(c.app.TiltAngle, k.tilt);
    custom.RemoveKey(L"VelkoraSystem", L"SimAngle");
  }
}

}  // namespace
}  // namespace vk::testing
