// The plinking session on a recording frame and recording services: the countdown, the field of
// view at release, which standing target a shot was meant for and whether it falls, and the way
// on to the pending targets and the end.
#include "sessions/plinking_session.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/layout_items.h"
#include "fake_session_frame.h"

namespace vk::testing {
namespace {

using Strings = std::vector<std::string>;

// Gives the position of the first equal entry, or -1 when the call was not made, which the tests
// also use to show that something did not happen.
int IndexOf(const Strings& calls, const std::string& call) {
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i] == call) return static_cast<int>(i);
  return -1;
}

// Only the hit distance matters to these tests. The fake services read it back, and the rest of
// the rule gives fixed answers.
class PlinkingDefinition : public GameRule {
 public:
  explicit PlinkingDefinition(double distance) : hitDistance(distance) {}
  int GetTargetNumber() const override { return 0; }
  int GetTrapNumber() const override { return 0; }
  CString GetImageName() const override { return L"duck"; }
  bool HasFlight() const override { return false; }
  // The rule's target record is never read here.
  void SetTargetRecord(::LayoutTarget*) override {}
  ::LayoutTarget* GetTargetRecord() const override { return nullptr; }
  double hitDistance;
};

// Targets 1..n, each with a definition of hit distance 1 unless left out.
class PlinkingRules : public TargetRuleLookup {
 public:
  std::map<int, PlinkingDefinition*> definitions;
  int GetTargetTrapA(int target) const override { return target; }
  // Null stands for a target the layout does not define. The trap number is ignored.
  GameRule* FindScoringRule(int target, int) const override {
    auto it = definitions.find(target);
    return it != definitions.end() ? it->second : nullptr;
  }
};

// Writes into the frame's own call log, so calls to the services and calls to the frame lie in one
// sequence and their order can be compared. Countdown values, redraws and timeouts are kept apart,
// which lets the tests compare the log exactly.
class FakePlinking : public PlinkingServices {
 public:
  explicit FakePlinking(Strings& log) : m_log(log) {}
  WindowHandle RiflePanelWindow() override { return &panel; }
  void PreparePanel() override { m_log.push_back("panel"); }
  void SetStartButtonText(const CString& text) override { m_log.push_back("button " + U8(text)); }
  void SetSightAdjustment(double x, double y) override { sight = {x, y}; }
  const TargetRuleLookup* TargetRules() override { return &rules; }
  // A target with no entry gives -1, the sign of a failed computation. Tests therefore list just
  // the targets whose distance can be worked out.
  double TargetDistance(const ShotRecord&, int target) override {
    auto it = distances.find(target);
    return it != distances.end() ? it->second : -1.0;
  }
  double HitDistance(GameRule* definition) override {
    // The cast holds because every rule the lookup gives out is a PlinkingDefinition.
    return static_cast<PlinkingDefinition*>(definition)->hitDistance;
  }
  void ClearGameTargets() override { m_log.push_back("clearGame"); }
  void PrepareGameTargets(int flags) override { m_log.push_back("prepareGame " + std::to_string(flags)); }
  void SetCountdown(int value) override { countdowns.push_back(value); }
  void RedrawViews() override { ++redraws; }
  void ShowMessage(const CString& text, int mode) override {
    m_log.push_back("message " + U8(text) + " " + std::to_string(mode));
  }
  // Scales angles by 1000 and turns the vertical axis over, as screen y grows downwards: a yaw of
  // 0.1 and a pitch of 0.1 become x 100 and y -100.
  bool AngleToScreen(double yaw, double pitch, double& x, double& y) override {
    x = 1000 * yaw;
    y = -1000 * pitch;
    return true;
  }
  // Rows count from 0 while targets count from 1, so row 0 belongs to target 1. A row with no
  // rectangle reports failure.
  bool TargetRectangle(int row, PlinkingRect& rect) override {
    auto it = rects.find(row);
    if (it == rects.end()) return false;
    rect = it->second;
    return true;
  }
  int GetClayPosition(int, double position[3]) override {
    position[0] = position[1] = position[2] = 1;
    return clayError;
  }
  int Project(const double*, double screen[2]) override {
    screen[0] = screen[1] = 0;
    return 0;
  }
  // The corners are filled in even when an error is returned, so a session that ignored the error
  // would work with +-0.1 and fail the fallback cases.
  int FieldOfView(double corners[4]) override {
    corners[0] = -0.1;
    corners[1] = -0.1;
    corners[2] = 0.1;
    corners[3] = 0.1;  // screen x -100..100, y -100..100
    return fieldError;
  }
  void SimStop(int code) override { m_log.push_back("simStop " + std::to_string(code)); }
  void AppendCardMark(int row, wchar_t mark) override {
    m_log.push_back("mark " + std::to_string(row) + " " + std::string(1, static_cast<char>(mark)));
  }
  void RestartProjectorTimeout() override { ++timeouts; }

  int panel = 0;
  PlinkingRules rules;
  std::map<int, double> distances;
  std::map<int, PlinkingRect> rects;  // by row
  std::vector<int> countdowns;
  std::pair<double, double> sight;
  int redraws = 0;
  int timeouts = 0;
  int clayError = 0;
  int fieldError = 0;

 private:
  Strings& m_log;
};

PlinkingRect Rect(double left, double top, double right, double bottom) {
  PlinkingRect r;
  r.left = left;
  r.top = top;
  r.right = right;
  r.bottom = bottom;
  return r;
}

// The order of the members matters: the services hold a reference to the frame's log and the
// session one to the services, so each must exist before the next. The owned list keeps the
// definitions alive, since the rules hold plain pointers to them.
struct PlinkingFixture {
  FakeSessionFrame frame;
  FakePlinking services{frame.calls};
  std::vector<std::unique_ptr<PlinkingDefinition>> owned;
  CPlinkingSession session{services};
  explicit PlinkingFixture(int targets = 3) {
    frame.SetSingleTargets(targets);
    for (int t = 1; t <= targets; ++t) {
      owned.push_back(std::make_unique<PlinkingDefinition>(1.0));
      services.rules.definitions[t] = owned.back().get();
    }
  }
  // Attaches and starts in the order the session needs, and drops the log of attaching so that
  // only the calls of Start remain.
  int Start() {
    session.Attach(&frame, 0);
    frame.calls.clear();
    return session.Start(&frame);
  }
  // The states by row: 0 is standing, 1 is down and 2 is pending.
  std::vector<int> States() {
    std::vector<int> out;
    for (const TargetStateRow& row : frame.cycle.roundOrder->GetTargetStates(services.rules)) out.push_back(row.state);
    return out;
  }
  void SetStates(std::vector<int> states) {
    // Taken by reference, so the session sees the changed rows. The list passed in needs one state
    // for each row.
    auto& rows = frame.cycle.roundOrder->GetTargetStates(services.rules);
    for (size_t i = 0; i < rows.size(); ++i) rows[i].state = states[i];
  }
  // Clears the log first, so the checks after it see the calls of this shot alone.
  int Shoot() {
    frame.calls.clear();
    ShotRecord* shot = reinterpret_cast<ShotRecord*>(&shotBytes);
    return session.EvaluateShot(nullptr, shot);
  }
  // Zeroed storage whose address is passed as the shot. The fake distance function does not read
  // the record, and the tests set the distances directly.
  alignas(8) unsigned char shotBytes[256] = {};
};

TEST(PlinkingSession, AttachPreparesThePanelAndStartCountsDownFromFour) {
  PlinkingFixture f;
  f.session.Attach(&f.frame, 0);
  EXPECT_TRUE(f.frame.Called("panel"));
  EXPECT_EQ(f.session.GetPanelWindow(), &f.services.panel);
  f.frame.calls.clear();
  ASSERT_EQ(f.session.Start(&f.frame), 0);
  EXPECT_EQ(f.session.GetCountdown(), 4);
  EXPECT_EQ(f.frame.calls.front(), "SelectTarget 1 -1");
  EXPECT_LT(IndexOf(f.frame.calls, "clearGame"), IndexOf(f.frame.calls, "prepareGame 1"));
  f.frame.calls.clear();
  std::vector<int> ticks;
  for (int i = 0; i < 4; ++i) ticks.push_back(f.session.CountdownTick());
  EXPECT_EQ(ticks, (std::vector<int>{3, 2, 1, 0}));
  // Four ticks give five values, because Start itself shows the 4.
  EXPECT_EQ(f.services.countdowns, (std::vector<int>{4, 3, 2, 1, 0}));
  EXPECT_EQ(f.frame.calls, (Strings{"RunTarget", "ReleaseTarget"}));  // only at 0
  EXPECT_EQ(f.session.CountdownTick(), 0);                            // no further tick runs anything
  EXPECT_EQ(f.frame.calls.size(), 2u);
}

// Start gives -1 before any target is selected, so a caller can tell the refusal from the 0 of a
// good start.
TEST(PlinkingSession, AnEmptyRoundIsRefusedWithNothingSelected) {
  PlinkingFixture f(0);
  f.session.Attach(&f.frame, 0);
  f.frame.calls.clear();
  EXPECT_EQ(f.session.Start(&f.frame), -1);
  EXPECT_EQ(IndexOf(f.frame.calls, "SelectTarget 1 -1"), -1);
}

TEST(PlinkingSession, TheFieldOfViewDecidesWhichTargetsStand) {
  // With the field at +-0.1 the screen spans +-100, so the target at 300 to 400 stays pending.
  // Errors 53 and 54 widen it to +-0.5, or +-500, and the same target then stands. Any other error
  // leaves every state alone.
  struct Case {
    const char* name;
    int fieldError, clayError;
    std::vector<int> states;
  } cases[] = {
      {"in view", 0, 0, {0, 2, 1}},
      {"no field 53: the whole +-0.5", 53, 0, {0, 0, 1}},
      {"no field 54: the whole +-0.5", 54, 0, {0, 0, 1}},
      {"another error changes nothing", 7, 0, {2, 2, 1}},
      {"an engine error at the clay changes nothing", 0, 9, {2, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlinkingFixture f;
    ASSERT_EQ(f.Start(), 0);
    f.services.rects[0] = Rect(-50, -50, 50, 50);   // inside
    f.services.rects[1] = Rect(300, -50, 400, 50);  // beyond +-100, within +-500
    f.services.rects[2] = Rect(-50, -50, 50, 50);   // hit already
    f.SetStates({2, 2, 1});
    f.services.fieldError = c.fieldError;
    f.services.clayError = c.clayError;
    // Release gives -1 in all five cases, errors included, so only the states show what it
    // decided.
    EXPECT_EQ(f.session.Release(), -1);
    EXPECT_EQ(f.States(), c.states);
  }
}

// Targets 2 and 3 are equally near at 0.5 and target 1 is farther at 0.8. The first of the tie
// takes the shot and falls, as 0.5 is within its hit distance of 1. The mark goes to row 1, while
// the message names target 2.
TEST(PlinkingSession, TheNearestStandingTargetTakesTheShotATieTheFirst) {
  PlinkingFixture f;
  ASSERT_EQ(f.Start(), 0);
  f.SetStates({0, 0, 0});
  f.services.distances = {{1, 0.8}, {2, 0.5}, {3, 0.5}};
  EXPECT_EQ(f.Shoot(), 1);
  EXPECT_EQ(f.States(), (std::vector<int>{0, 1, 0}));
  EXPECT_TRUE(f.frame.Called("mark 1 /"));
  EXPECT_TRUE(f.frame.Called("message msg671[0.50|||||||||2] 5"));
  EXPECT_EQ(f.services.timeouts, 1);
  EXPECT_EQ(IndexOf(f.frame.calls, "RunTarget"), -1);  // standing targets remain
}

// 1.0001 is beyond the hit distance of 1, though the message shows it as 1.00. The decision must
// use the full value, not the rounded one.
TEST(PlinkingSession, JustOutsideTheHitDistanceLeavesTheTargetStanding) {
  PlinkingFixture f;
  ASSERT_EQ(f.Start(), 0);
  f.SetStates({0, 2, 2});
  f.services.distances = {{1, 1.0001}};
  EXPECT_EQ(f.Shoot(), 1);
  EXPECT_EQ(f.States(), (std::vector<int>{0, 2, 2}));
  EXPECT_TRUE(f.frame.Called("mark 0 0"));
  EXPECT_TRUE(f.frame.Called("message msg671[1.00|||||||||1] 5"));
  EXPECT_EQ(IndexOf(f.frame.calls, "RunTarget"), -1);  // the pending ones wait while one stands
}

TEST(PlinkingSession, AllPendingBringsTheFirstPendingAndTheLastDownFinishes) {
  PlinkingFixture f;
  ASSERT_EQ(f.Start(), 0);
  f.SetStates({1, 2, 2});
  // Nothing stands, so the shot is not judged; it only brings up target 2, the first one pending.
  EXPECT_EQ(f.Shoot(), 1);
  EXPECT_EQ(f.frame.calls, (Strings{"simStop -1", "SelectTarget 2 -1", "RunTarget"}));  // nothing marked

  f.SetStates({1, 1, 0});
  f.services.distances = {{3, 0.2}};
  EXPECT_EQ(f.Shoot(), 1);
  EXPECT_EQ(f.States(), (std::vector<int>{1, 1, 1}));
  // The last target's mark must be on the card before the session finishes.
  EXPECT_LT(IndexOf(f.frame.calls, "mark 2 /"), IndexOf(f.frame.calls, "FinishSession"));
  EXPECT_TRUE(f.frame.Called("button msg111"));
}

// A standing target the layout gives no definition for counts the shot as a miss and never
// falls; a distance the simulation cannot give leaves the target out of the choice.
TEST(PlinkingSession, ATargetWithoutADefinitionNeverFalls) {
  PlinkingFixture f;
  // Removed before Start, so the session never sees a definition for target 1.
  f.services.rules.definitions.erase(1);
  ASSERT_EQ(f.Start(), 0);
  f.SetStates({0, 0, 2});
  // A distance of 0 would fell any defined target, so the miss comes from the absent definition
  // alone. Target 2 gives -1, which would win as the smallest number if it were not left out, and
  // the mark would then go to row 1.
  f.services.distances = {{1, 0.0}};  // target 2: the computation fails
  EXPECT_EQ(f.Shoot(), 1);
  EXPECT_EQ(f.States(), (std::vector<int>{0, 0, 2}));
  EXPECT_TRUE(f.frame.Called("mark 0 0"));
}

TEST(PlinkingSession, EngineEventsZeroTheShotsAndTheNextTargetMakesAllButTheHitPending) {
  PlinkingFixture f;
  ASSERT_EQ(f.Start(), 0);
  f.frame.cycle.shotsFired = 2;
  EXPECT_EQ(f.session.OnEngineEvent(2, nullptr), -1);
  EXPECT_EQ(f.frame.cycle.shotsFired, 0);
  // One target is already down. It keeps its 1, while both standing ones go back to pending.
  f.SetStates({0, 1, 0});
  EXPECT_EQ(f.session.SelectNextTarget(), -1);
  EXPECT_EQ(f.States(), (std::vector<int>{2, 1, 2}));
  f.session.SetSightAdjustment(0.25, -0.5);
  EXPECT_EQ(f.services.sight, std::make_pair(0.25, -0.5));
}

// Each scored shot counts on the frame's score text: a target felled of the shots taken at one.
TEST(PlinkingSession, TheScoreCountsTheTargetsFelledOfTheShotsTaken) {
  PlinkingFixture f;
  ASSERT_EQ(f.Start(), 0);
  f.SetStates({0, 0, 2});
  // The first shot fells target 1 at 0.5. The second goes to target 2 at 1.5, beyond its hit
  // distance of 1, and misses. That makes 1 felled of 2 shots.
  f.services.distances = {{1, 0.5}, {2, 3.0}};
  f.Shoot();
  EXPECT_TRUE(f.frame.Called("ShowScoreText"));
  f.services.distances = {{2, 1.5}};
  f.Shoot();
  EXPECT_EQ(f.frame.cycle.score, 1);
  EXPECT_EQ(f.frame.cycle.targetsScored, 2);
  f.SetStates({1, 2, 2});
  f.Shoot();  // nothing standing: nothing scored
  EXPECT_EQ(f.frame.cycle.targetsScored, 2);
  EXPECT_FALSE(f.frame.Called("ShowScoreText"));
}

// The frame leaves a flight's end to the session: nothing for the frame to score, and the group
// is presented again while one of it stands, whatever the order says.
TEST(PlinkingSession, AFlightsEndIsScoredByTheSessionAndPresentsTheStandingGroupAgain) {
  // A current target that is not down is flown again without a new selection. One that is down
  // gives way to the first standing target, or to the first pending one if none stands.
  struct Case {
    const char* name;
    int current;
    std::vector<int> states;
    bool goesOn;
    int selected;  // 0: nothing selected
  } cases[] = {
      {"the current target stands: itself again", 2, {0, 0, 2}, true, 0},
      {"the current target missed and out of view: itself again", 2, {1, 2, 0}, true, 0},
      {"the current target is down: the first standing", 1, {1, 2, 0}, true, 3},
      {"none stands: the first pending", 1, {1, 2, 2}, true, 2},
      {"all down: the end", 3, {1, 1, 1}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlinkingFixture f;
    ASSERT_EQ(f.Start(), 0);
    // Selects the case's target before the log is cleared, so this call cannot be taken for one
    // made by AdvanceTarget.
    ASSERT_TRUE(f.frame.SelectTarget(c.current, -1));
    f.frame.cycle.roundPosition = 0;
    f.SetStates(c.states);
    f.frame.calls.clear();
    int counted = 0;
    // The session reports the flight's end as handled, and the states must come out unchanged: a
    // flight ending is not a hit.
    EXPECT_EQ(f.session.ScoreTarget(1, 0, &counted), 1);
    EXPECT_TRUE(f.frame.Called("AddShotToLog 0 0"));
    EXPECT_EQ(f.session.AdvanceTarget(), c.goesOn);
    EXPECT_EQ(f.frame.cycle.currentTarget, c.selected != 0 ? c.selected : c.current);
    EXPECT_EQ(f.frame.Called("SelectTarget " + std::to_string(c.selected) + " -1"), c.selected != 0);
    EXPECT_EQ(f.frame.cycle.roundPosition, 0);  // the order is not walked
    EXPECT_EQ(f.States(), c.states);
  }
}

TEST(PlinkingSession, TheEndShowsTheScoreTheArcadeResultAndRemovesTheCountdown) {
  PlinkingFixture f;
  f.frame.arcade = std::make_unique<FakeArcadeGame>();
  ASSERT_EQ(f.Start(), 0);
  f.frame.calls.clear();
  f.session.OnFinished(0, 0, kFinishedByUser);
  EXPECT_TRUE(f.frame.Called("ShowScoreText"));
  EXPECT_EQ(f.frame.arcade->shown, (std::vector<std::pair<int, int>>{{5, 66}}));
  // -1 takes the countdown off the screen, while the session's own counter rests at 0.
  EXPECT_EQ(f.services.countdowns.back(), -1);
  EXPECT_EQ(f.session.GetCountdown(), 0);
  EXPECT_TRUE(f.frame.Called("simStop -1"));
  // A new session starts with every target up again.
  f.SetStates({1, 1, 1});
  ASSERT_EQ(f.session.Start(&f.frame), 0);
  EXPECT_EQ(f.States(), (std::vector<int>{0, 0, 0}));
}

}  // namespace
}  // namespace vk::testing
