#include "sessions/exercise_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/exercise.h"
#include "data/exercise_plan.h"
#include "data/gun_details.h"
#include "data/layout_text.h"
#include "data/multi_shooter_training.h"
#include "data/random_source.h"
#include "data/shot_log.h"
#include "data/user_access_file.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "sessions/sound_cue_list.h"
#include "squad_test_support.h"

namespace {

using Strings = std::vector<std::string>;

class ExerciseTestRandom : public RandomSource {
 public:
  int Next() override {
    if (!script.empty()) {
      const int v = script.front();
      script.erase(script.begin());
      return v;
    }
    return 0;
  }
  std::vector<int> script;
};

class NoStandMarkers : public EngineIdSource {
 public:
  std::int32_t NewId() override { return ++last; }
  std::int32_t last = 1000;
};

// The access file's answers as a table, every charge recorded.
class FakeCredits : public ExerciseCredits {
 public:
  bool ChargesByTarget() override { return charges; }
  bool ReadCredits(const CUserDetails& user, int& value) override {
    ++reads;
    auto it = credit.find(user.name.ToUtf8());
    if (it == credit.end()) return false;
    value = it->second;
    return true;
  }
  int AskAdministratorPassword() override {
    ++passwordsAsked;
    return password;
  }
  int ChargeMode(int flights) override { return flights; }
  void Charge(const CUserDetails& user, int n) override {
    charged.push_back(user.name.ToUtf8() + ":" + std::to_string(n));
  }
  bool charges = false;
  int password = 1;
  int passwordsAsked = 0;
  int reads = 0;
  std::map<std::string, int> credit;
  Strings charged;
};

// The main frame as the exercise session sees it: a real layout (one trap, five stands, eight
// targets), users, a plan and perhaps a training; every call written to a log.
class FakeExerciseFrame : public SessionFrame, public ExerciseSessionFrame {
 public:
  explicit FakeExerciseFrame(CAppData& app) : settings(app), layout(app) {
    for (int i = 0; i < 5; ++i) {
      LayoutStand* stand = layout.AddStand();
      stand->x = 40 + 5 * i;
      stand->y = 35;
      stand->direction = 10.0 * (i - 2);
    }
    LayoutTrap* trap = layout.AddTrap();
    trap->x = 50;
    trap->y = 50;
    trap->z = 0.5;
    trap->launch[0] = 50;
    trap->launch[1] = 110;
    trap->referenceDistance = 45;
    trap->referenceHeight = 2.5;
    trap->lowestHeight = 2;
    trap->highestHeight = 3;
    for (int i = 1; i <= 8; ++i) {
      LayoutTarget* t = layout.AddTarget();
      const std::wstring name = L"T" + std::to_wstring(i);
      CopyLayoutName(t->name, name.c_str());
      t->stand = (i - 1) % 5 + 1;
      t->firstTrap = 1;
    }
  }

  // ---- ExerciseSessionFrame --------------------------------------------------------------
  MultiShooterTraining* Training() override { return training; }
  ExercisePlan* Plan() override { return plan; }
  CExercise* Exercise() override { return exercise; }
  void SetExercise(CExercise* e) override { exercise = e; }
  CWorldDefinition* ExerciseLayout() override { return withLayout ? &layout : nullptr; }
  void DeleteTraining() override {
    Log("DeleteTraining");
    training = nullptr;
    exercise = nullptr;
    plan = nullptr;
  }
  CUserDetails* CurrentUser() override { return user; }
  CGunDetails* CurrentGun() override { return gun; }
  void SetShooter(CUserDetails* u, CGunDetails* g, int flags) override {
    user = u;
    gun = g;
    Log("SetShooter " + (u ? u->name.ToUtf8() : std::string("-")) + " " + std::to_string(flags));
  }
  void ApplyGunParameters(CUserDetails*, CGunDetails*, CExercise* e) override {
    Log(std::string("ApplyGunParameters") + (e ? " exercise" : ""));
  }
  void SetEnvironment(CGunDetails*, double) override {}
  bool GetViewShotInfo(int view, ShotInfo& info) override {
    info = ShotInfo();
    info.target = cycle.currentTarget;
    info.shotNumber = view + 1;
    info.kills = view == 0 ? 1 : 0;
    return true;
  }
  void ShowShooter(int stand, int target) override {
    Log("ShowShooter " + std::to_string(stand) + " " + std::to_string(target));
  }
  void RefreshTargetViews() override { Log("RefreshTargetViews"); }
  void ComputeShotSpread() override { Log("ComputeShotSpread"); }
  int FreeTrap(int trap) override {
    Log("FreeTrap " + std::to_string(trap));
    return 0;
  }
  int DefineTrap(const TrapDefinition& d) override {
    defined.push_back(d);
    return 0;
  }
  void PrepareExerciseTrap(int trap, int flags, CExercise* e) override {
    Log("PrepareExerciseTrap " + std::to_string(trap) + (e ? " exercise" : ""));
  }
  WindowHandle ExerciseFormWindow() override { return &m_form; }
  void FormSetShooter(CUserDetails*, CGunDetails*) override {}
  void FormSetItemText(int item, const CString& text) override {
    Log("FormSetItemText " + std::to_string(item) + " " + text.ToUtf8());
  }
  void FormShowDistances(double, double) override {}
  void FormFillTargetCombo() override { Log("FormFillTargetCombo"); }
  void FormShowRound(int round) override { Log("FormShowRound " + std::to_string(round)); }
  void FormClearRound() override { Log("FormClearRound"); }
  void UpdateTrainingHighlight() override { Log("UpdateTrainingHighlight"); }
  void MarkScoreCard(int shots, int kills, bool first) override {
    Log("MarkScoreCard " + std::to_string(shots) + " " + std::to_string(kills));
  }
  void EnableCommand(int command, bool enable) override {
    Log("EnableCommand " + std::to_string(command) + (enable ? " on" : " off"));
  }
  ExerciseCredits& Credits() override { return credits; }
  void RunCreditsDialog(const std::vector<CUserDetails*>& shooters) override {
    Log("RunCreditsDialog " + std::to_string(shooters.size()));
    for (CUserDetails* u : shooters) credits.credit[u->name.ToUtf8()] = 1000;
  }

  // ---- SessionFrame ------------------------------------------------------------------------
  TargetCycleState& Cycle() override { return cycle; }
  bool SelectTarget(int target, int refresh) override {
    const LayoutTarget* record = target >= 1 ? layout.GetTarget(target) : nullptr;
    if (record == nullptr) return false;
    cycle.currentTarget = target;
    cycle.currentStation = record->stand;
    return true;
  }
  void OnTargetSelected(int) override {}
  void RunTarget(int) override {}
  void ReleaseTarget(bool) override {}
  void EndTarget(int) override {}
  void ContinueSession() override {}
  void FinishSession(bool) override {}
  void PrepareLayoutSession(int) override {}
  void SelectTargetTraps() override {}
  void ShowScoreText() override {}
  void UpdateScoreCard() override {}
  int CheckFlightData() override { return 0; }
  void ShowNotification(const CString&, const CString&, int, int, int) override {}
  ArcadeGame* GetArcadeGame(bool) override { return nullptr; }
  CShootingSession* GetSession() override { return nullptr; }
  const LayoutTarget* GetStationName() override { return nullptr; }
  bool ReadTargetRecord(const LayoutTarget*, TargetRecordValues&) override { return false; }
  void PrepareTrapInEngine(int trap, const LayoutTarget*, int, CShootingSession*) override {
    Log("PrepareTrapInEngine " + std::to_string(trap));
  }
  const CWorldDefinition* Layout() override { return &layout; }
  int LayoutOptions(int) override { return 0; }
  CString LayoutDisplayName() override { return L"Training"; }
  CString LayoutName() override { return L"training"; }
  int LayoutTargetCount() override { return layout.GetTargetCount(); }
  const LayoutTarget* LayoutTargetRecord(int n) override { return layout.GetTarget(n); }
  CString LayoutDisciplineCode() override { return CString(); }
  int TargetListOffset() override { return 0; }
  bool GetStationPosition(const CWorldDefinition*, int, double[3]) override { return false; }
  bool GetTrapPosition(const CWorldDefinition*, int, double[3]) override { return false; }
  void BuildOlympicTrapTargets() override {}
  void BuildRandomTrapTargets() override {}
  bool GetCurrentShooter(ShooterValues& values) override {
    values.name = L"Ann";
    values.eyeHeight = eyeHeight;
    return true;
  }
  bool GetCurrentGun(GunValues&) override { return false; }
  void SetShooterOnlineScores(CUserDetails*, const CString&, int) override {}
  CAppData& Settings() override { return settings; }
  WindowHandle MainFormWindow() override { return nullptr; }
  void ShowTargetDistances(double, double) override {}
  int GetTargetListSelection() override { return -1; }
  std::intptr_t GetTargetListItemData(int) override { return 0; }
  void SelectTargetListItem(int) override {}
  void FillStandCombo() override {}
  int ScoreCardMode() override { return 0; }
  bool GetScoreString(int, CString&) override { return false; }
  void OnScoreCardEntryChosen(int, ScoreCardEntry*) override {}
  CString RifleTargetScoreText() override { return CString(); }
  int OnAnchorPoints() override { return 0; }
  void SendPanelNotification(WindowHandle, int, int) override {}
  void AddShotToLog(int, CShotLog&, int, bool) override {}
  void PlaySoundSequence(const CSoundCueList& sounds, unsigned) override {
    std::string joined;
    for (const CString& cue : sounds.Cues()) joined += (joined.empty() ? "" : " ") + cue.ToUtf8();
    played.push_back(joined);
  }
  void PlaySoundFile(const wchar_t* name, unsigned) override { played.push_back(CString(name).ToUtf8()); }
  int GetClayPosition(int, double, double[3]) override { return 999; }
  std::uint32_t GetUnitSerialNumber() override { return 0; }
  void PostScoreUpload(const CJsonRoot&) override {}
  CString RootMessage(int n, const std::vector<CString>& items) override {
    CString text;
    text.Format(L"msg%d", n);
    for (const CString& item : items) text += L"[" + item + L"]";
    return text;
  }
  int ShowMessageBox(const CString& text, const CString& caption, unsigned) override {
    boxes.push_back(text.ToUtf8() + " / " + caption.ToUtf8());
    const int answer = answers.empty() ? msgbox::kIdYes : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return answer;
  }
  RandomSource& Random() override { return random; }
  OnlineScorecard* GetOnlineScorecard() override { return nullptr; }
  OnlineScorecard* CreateOnlineScorecard(CUserDetails*) override { return nullptr; }
  void ShowStatistics(const StatisticsRequest&) override {}
  CString SectionMessage(const wchar_t*, int, const std::vector<CString>&) override { return CString(); }
  void LoadWorldInViews(const CString&) override {}
  bool OpenLayoutFile(const CString&, int) override { return false; }
  void SetLayoutName(const CString&) override {}
  void RestorePreviousLayout() override {}
  void SetTitle(const CString&) override {}
  WindowHandle SidePanelContainer() override { return nullptr; }
  void SetShooter(int, int, int) override {}
  void StartWalkCourse(int) override {}
  void AddEmptyShotToLog(int, CShotLog&) override {}

  void Log(const std::string& call) { calls.push_back(call); }
  bool Called(const std::string& call) const {
    for (const std::string& c : calls)
      if (c == call) return true;
    return false;
  }
  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls)
      if (c == call) ++n;
    return n;
  }

  CAppData& settings;
  CWorldDefinition layout;
  TargetCycleState cycle;
  ExerciseTestRandom random;
  FakeCredits credits;
  MultiShooterTraining* training = nullptr;
  ExercisePlan* plan = nullptr;
  CExercise* exercise = nullptr;
  CUserDetails* user = nullptr;
  CGunDetails* gun = nullptr;
  bool withLayout = true;
  double eyeHeight = 1.6;
  std::vector<int> answers;
  std::vector<TrapDefinition> defined;
  Strings calls;
  Strings played;
  Strings boxes;

 private:
  int m_form = 0;
};

struct ExerciseFixture {
  vk::testing::SquadApp app;
  FakeExerciseFrame frame{*app.app};
  ExerciseTestRandom random;
  NoStandMarkers objects;
  std::vector<std::unique_ptr<CUserDetails>> users;
  std::vector<std::unique_ptr<ExercisePlan>> plans;
  std::unique_ptr<MultiShooterTraining> training;
  CExerciseShootingSession session{frame};

  ExerciseFixture() {
    app.app->CeilingHeight = 3.0F;
    app.app->SpeechLevel = 2;
  }
  CUserDetails* AddUser(const wchar_t* name, int id) {
    users.push_back(std::make_unique<CUserDetails>(*app.app, name));
    users.back()->UserID = id;
    return users.back().get();
  }
  // A plan of one exercise: a list (type 0) of pairs, or a trap exercise of the type.
  std::unique_ptr<ExercisePlan> MakePlan(int type, std::vector<std::pair<int, int>> pairs) {
    auto plan = std::make_unique<ExercisePlan>(*app.app, random, type == 0 ? 0 : 1);
    plan->Name = L"Plan";
    auto e = plan->MakeExercise();
    e->Name = L"Drill";
    e->ExerciseType = type;
    e->Stand = 2;
    for (auto [t, r] : pairs) e->AddTarget(t, r);
    plan->AddExercise(std::move(e));
    return plan;
  }
  // Without a training: the frame's own shooter on the plan's first exercise.
  void Solo(int type, std::vector<std::pair<int, int>> pairs) {
    plans.push_back(MakePlan(type, std::move(pairs)));
    frame.plan = plans.back().get();
    frame.exercise = frame.plan->GetExercise(0);
    frame.user = AddUser(L"Ann", 1);
  }
  // A training of the shooters, each on his own copy of the plan, rounds per exercise.
  void Trained(const std::vector<const wchar_t*>& names, int type, std::vector<std::pair<int, int>> pairs, int rounds,
               int exercises = 1) {
    training = std::make_unique<MultiShooterTraining>(*app.app, objects);
    training->SetRoundsPerExercise(rounds);
    int id = 1;
    for (const wchar_t* name : names) {
      TrainingShooter* s = training->AddShooter();
      s->user = AddUser(name, id);
      s->stand = id;
      auto plan = MakePlan(type, pairs);
      for (int k = 1; k < exercises; ++k) {
        auto more = plan->MakeExercise();
        more->Name = L"More";
        more->ExerciseType = type;
        for (auto [t, r] : pairs) more->AddTarget(t, r);
        plan->AddExercise(std::move(more));
      }
      s->plan = std::move(plan);
      ++id;
    }
    training->Start(0);
    frame.training = training.get();
    frame.exercise = training->SelectExercise(0, 0);
    frame.plan = training->GetCurrentPlan();
    frame.user = training->GetCurrentEntry()->user;
  }
  int Start() {
    session.Attach(&frame, 0);
    return session.Start(&frame);
  }
  // One target as the frame runs it: the target shot, and whether another follows.
  std::pair<int, bool> Shoot(int shots, int kills) {
    CString status;
    session.BeginTarget(&status);
    const int target = frame.cycle.currentTarget;
    frame.cycle.shotsFired = shots;
    frame.cycle.flightsLaunched = 1;
    int extra = 0;
    EXPECT_EQ(session.ScoreTarget(shots, kills, &extra), 1);
    return {target, session.AdvanceTarget()};
  }
};

TEST(ExerciseSession, ListExercisesShootTheirPairsAndTrapExercisesTargetOneAtTheStand) {
  struct Case {
    const char* what;
    bool training;
    int type;
    std::vector<int> targets;
    std::vector<bool> more;
  };
  const Case cases[] = {
      {"list without a training ends with its list", false, 0, {4, 4, 7}, {true, true, false}},
      {"list in a training starts again", true, 0, {4, 4, 7, 4}, {true, true, true, true}},
      {"random angle without a training runs on", false, 1, {1, 1, 1, 1}, {true, true, true, true}},
      {"fixed angle in a training", true, 2, {1, 1, 1}, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExerciseFixture f;
    if (c.training)
      f.Trained({L"Ann"}, c.type, {{4, 2}, {7, 1}}, 25);
    else
      f.Solo(c.type, {{4, 2}, {7, 1}});
    ASSERT_EQ(f.Start(), 0);
    std::vector<int> shot;
    std::vector<bool> more;
    for (size_t i = 0; i < c.targets.size(); ++i) {
      const auto [target, next] = f.Shoot(1, 1);
      shot.push_back(target);
      more.push_back(next);
      if (c.type != 0) {
        // Target 1 re-aimed from the shooter's station (training: his stand 1; alone: Stand 2).
        const int station = c.training ? 1 : 2;
        EXPECT_EQ(f.frame.cycle.currentStation, station);
        EXPECT_EQ(f.frame.layout.GetTarget(1)->stand, station);
        EXPECT_DOUBLE_EQ(f.frame.layout.GetTarget(1)->viewAngle, f.frame.layout.GetStand(station)->direction);
      }
    }
    EXPECT_EQ(shot, c.targets);
    EXPECT_EQ(more, c.more);
    // Each target logged for the shooter, tagged with exercise 1.
    CShotLog* log = f.frame.user->FindShotLog();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->GetTargetCount(), static_cast<int>(c.targets.size()));
  }
}

TEST(ExerciseSession, ATargetWithoutAShotNeitherTurnsNorCharges) {
  ExerciseFixture f;
  f.Trained({L"Ann", L"Bob"}, 1, {}, 5);
  f.frame.credits.charges = true;
  f.frame.credits.credit = {{"Ann", 100}, {"Bob", 100}};
  ASSERT_EQ(f.Start(), 0);
  const auto [target, more] = f.Shoot(0, 0);
  EXPECT_TRUE(more);
  EXPECT_EQ(f.training->GetCurrentShooterIndex(), 0);
  EXPECT_TRUE(f.frame.credits.charged.empty());
  EXPECT_FALSE(f.frame.Called("UpdateTrainingHighlight"));
  // With a shot: charged to Ann, Bob's turn.
  f.Shoot(1, 0);
  EXPECT_EQ(f.frame.credits.charged, Strings{"Ann:1"});
  EXPECT_EQ(f.training->GetCurrentShooterIndex(), 1);
  EXPECT_EQ(f.frame.user->name.ToUtf8(), "Bob");
}

TEST(ExerciseSession, TheTrapIsTurnedByTheExerciseAngle) {
  struct Case {
    double angle;
    float x, y;
  };
  // r = 110 - 50 = 60 from the trap at (50, 50).
  const Case cases[] = {{0, 50.0F, 110.0F}, {30, 80.0F, 50.0F + 60.0F * 0.8660254F}, {-90, -10.0F, 50.0F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    ExerciseFixture f;
    f.Solo(2, {});
    CExercise& e = *f.frame.exercise;
    e.FixedAngles[0] = c.angle;
    e.FixedAnglesSelected[0] = 1;
    f.session.Attach(&f.frame, 0);
    EXPECT_EQ(f.session.PrepareTrap(1, nullptr, 4), 1);
    ASSERT_EQ(f.frame.defined.size(), 1U);
    const TrapDefinition& d = f.frame.defined[0];
    // The record as the engine reads its 70 bytes.
    unsigned char bytes[70];
    static_assert(sizeof(d) == 70, "70 bytes");
    std::memcpy(bytes, &d, sizeof bytes);
    auto floatAt = [&](int at) {
      float v;
      std::memcpy(&v, bytes + at, 4);
      return v;
    };
    std::int32_t size;
    std::memcpy(&size, bytes, 4);
    EXPECT_EQ(size, 70);
    EXPECT_EQ(bytes[4], 1);
    EXPECT_FLOAT_EQ(floatAt(8), 50.0F);
    EXPECT_FLOAT_EQ(floatAt(12), 50.0F);
    EXPECT_FLOAT_EQ(floatAt(16), 0.5F);
    EXPECT_NEAR(floatAt(20), c.x, 1e-4);
    EXPECT_NEAR(floatAt(24), c.y, 1e-4);
    EXPECT_FLOAT_EQ(floatAt(28), 0.0F);
    EXPECT_FLOAT_EQ(floatAt(32), 45.0F);
    EXPECT_FLOAT_EQ(floatAt(36), 2.5F);
    EXPECT_FLOAT_EQ(floatAt(40), 2.0F);
    EXPECT_FLOAT_EQ(floatAt(44), 3.0F);
    EXPECT_NEAR(floatAt(48), c.angle * 3.14159265 / 180, 1e-6);
    for (int at = 52; at < 70; ++at) EXPECT_EQ(bytes[at], 0) << at;
    EXPECT_TRUE(f.frame.Called("FreeTrap 1"));
    EXPECT_TRUE(f.frame.Called("PrepareExerciseTrap 1 exercise"));
  }
}

TEST(ExerciseSession, ListExercisesKeepTheLayoutTrapsAndALayoutWithoutTrapOneDefinesNothing) {
  ExerciseFixture f;
  f.Solo(0, {{4, 1}});
  f.session.Attach(&f.frame, 0);
  EXPECT_EQ(f.session.PrepareTrap(1, nullptr, 0), 1);
  EXPECT_TRUE(f.frame.defined.empty());
  EXPECT_TRUE(f.frame.Called("PrepareTrapInEngine 1"));

  ExerciseFixture g;
  g.Solo(1, {});
  g.frame.withLayout = false;
  g.session.Attach(&g.frame, 0);
  EXPECT_EQ(g.session.PrepareTrap(1, nullptr, 0), 0);
  EXPECT_TRUE(g.frame.defined.empty());
  EXPECT_FALSE(g.frame.Called("FreeTrap 1"));
}

TEST(ExerciseSession, DisplayFlagsAndSpeedFollowTheExercise) {
  ExerciseFixture f;
  f.Solo(1, {});
  f.session.Attach(&f.frame, 0);
  f.frame.exercise->EnablePointingAccuracy = exercise::kMissDistance;
  f.frame.exercise->TargetSpeed = 0.75;
  EXPECT_EQ(f.session.FilterDisplayFlags(0x5000), 0x6000);
  EXPECT_DOUBLE_EQ(f.session.GetTargetSpeed(), 0.75);
  f.frame.exercise->EnablePointingAccuracy = exercise::kEngineHit;
  EXPECT_EQ(f.session.FilterDisplayFlags(0x5000), 0x4000);
  f.frame.exercise = nullptr;
  EXPECT_EQ(f.session.FilterDisplayFlags(0x5000), 0x5000);
  EXPECT_DOUBLE_EQ(f.session.GetTargetSpeed(), f.app.app->ClaySpeed);
}

TEST(ExerciseSession, ShootersShortOfCreditAreAskedAbout) {
  struct Case {
    const char* what;
    std::vector<int> answers;
    int password;
    int result;
    const char* dialog;  // the credits dialog's call, or empty
  };
  const Case cases[] = {
      {"No refuses", {msgbox::kIdNo}, 1, -1, ""},
      {"a failed password refuses", {msgbox::kIdYes}, 0, -1, ""},
      {"Yes and credit bought checks again and starts", {msgbox::kIdYes}, 1, 0, "RunCreditsDialog 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExerciseFixture f;
    f.Trained({L"Ann", L"Bob", L"Cleo"}, 1, {}, 5);
    f.frame.credits.charges = true;
    f.frame.credits.credit = {{"Ann", 2}, {"Bob", 5}, {"Cleo", 4}};
    f.frame.credits.password = c.password;
    f.frame.answers = c.answers;
    EXPECT_EQ(f.Start(), c.result);
    // need = 1 exercise x 5 rounds: Ann and Cleo are short.
    ASSERT_GE(f.frame.boxes.size(), 1U);
    EXPECT_EQ(f.frame.boxes[0], "msg561[Ann\r\nCleo] / msg560");
    EXPECT_TRUE(f.frame.credits.charged.empty());
    if (*c.dialog != 0) {
      EXPECT_TRUE(f.frame.Called(c.dialog));
      EXPECT_EQ(f.frame.boxes.size(), 1U);
    } else {
      EXPECT_FALSE(f.frame.Called("EnableCommand 32855 off"));
      // The refusal stops the target: the training stays.
      f.session.OnTargetAbort();
      EXPECT_FALSE(f.frame.Called("DeleteTraining"));
    }
  }
}

TEST(ExerciseSession, EyesAboveTheCeilingRefuse) {
  ExerciseFixture f;
  f.Solo(1, {});
  f.frame.eyeHeight = 2.9;
  EXPECT_EQ(f.Start(), -1);
  EXPECT_EQ(f.frame.boxes, Strings{"msg544[Ann] / msg1"});
  EXPECT_FALSE(f.frame.Called("EnableCommand 32855 off"));
}

TEST(ExerciseSession, ChargesReachTheRealAccessFile) {
  vk::testing::SquadApp app;
  ASSERT_TRUE(app.MakeAccessFile({7}));
  {
    AccessShooter shooter{7, L""};
    UserAccessFile file(*app.app, &shooter);
    ASSERT_TRUE(file.LoadCurrentUserLevel());
    file.SetCounter2(-10);  // ten targets' credit
    ASSERT_EQ(file.WriteHeader(true, true, exercise_session::kChargeByTarget), 0);
  }
  UserAccessExerciseCredits credits(*app.app);
  EXPECT_TRUE(credits.ChargesByTarget());
  CUserDetails user(*app.app, L"Gus");
  user.UserID = 7;
  int left = 0;
  ASSERT_TRUE(credits.ReadCredits(user, left));
  EXPECT_EQ(left, 10);
  credits.Charge(user, 1);
  credits.Charge(user, 2);
  EXPECT_EQ(app.Counters(7), "3/-7");
  // A shooter without a record is neither read nor charged.
  CUserDetails stranger(*app.app, L"Stranger");
  stranger.UserID = 99;
  EXPECT_FALSE(credits.ReadCredits(stranger, left));
  credits.Charge(stranger, 1);
  EXPECT_EQ(app.Counters(7), "3/-7");
}

TEST(ExerciseSession, TheTrainingTurnsAnnouncesMovesOnAndEnds) {
  ExerciseFixture f;
  f.Trained({L"Ann", L"Bob"}, 1, {}, 10, 2);
  ASSERT_EQ(f.Start(), 0);
  EXPECT_TRUE(f.frame.Called("EnableCommand 32855 off"));
  EXPECT_TRUE(f.frame.Called("EnableCommand 32799 off"));
  EXPECT_TRUE(f.frame.Called("FormSetItemText 1001 msg167"));
  f.frame.calls.clear();
  // Ann's turn: Bob is next (flag 2), his shooter made current with the access file's flag.
  f.Shoot(1, 1);
  EXPECT_EQ(f.frame.calls.back(), "FormShowRound 1");
  EXPECT_TRUE(f.frame.Called("SetShooter Bob 2"));
  EXPECT_TRUE(f.frame.Called("UpdateTrainingHighlight"));
  EXPECT_TRUE(f.frame.played.empty());
  // Rounds 1 to 5: after round 5 the announcement (0x102) and the five-round totals reset.
  for (int i = 0; i < 8; ++i) f.Shoot(1, 1);
  EXPECT_TRUE(f.frame.played.empty());
  EXPECT_EQ(f.training->GetShooter(0)->fiveRoundTotal, 5);
  f.frame.calls.clear();
  EXPECT_TRUE(f.Shoot(1, 1).second);
  EXPECT_EQ(f.frame.played, Strings{"Score.wav *400 5.wav *400 5.wav *1000 RoundComplete.wav"});
  EXPECT_EQ(f.training->GetShooter(0)->fiveRoundTotal, 0);
  EXPECT_EQ(f.training->GetShooter(0)->total, 5);
  EXPECT_EQ(f.frame.calls.back(), "FormShowRound 6");
  EXPECT_FALSE(f.frame.Called("FormFillTargetCombo"));
  // Round 10 ends the first exercise (0x302): the combo refilled, the round cleared.
  for (int i = 0; i < 9; ++i) f.Shoot(1, 0);
  f.frame.calls.clear();
  EXPECT_TRUE(f.Shoot(1, 0).second);
  EXPECT_EQ(f.frame.played.size(), 2U);
  EXPECT_TRUE(f.frame.Called("FormFillTargetCombo"));
  EXPECT_EQ(f.frame.calls.back(), "FormClearRound");
  EXPECT_EQ(f.training->GetShooter(0)->exerciseIndex, 1);
  EXPECT_EQ(f.frame.exercise, f.training->GetShooter(0)->exercise);
  // The second exercise's ten rounds end the training (0x702): false, one completion.
  for (int i = 0; i < 19; ++i) EXPECT_TRUE(f.Shoot(1, 0).second);
  EXPECT_FALSE(f.Shoot(1, 0).second);
  int shown = 0;
  f.training->SetCompleteDialog([&shown](MultiShooterTraining&) {
    ++shown;
    return 2;
  });
  f.frame.calls.clear();
  f.session.OnFinished(0, 0, 0);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(f.frame.Called("FormSetItemText 1001 msg160"));
  EXPECT_TRUE(f.frame.Called("EnableCommand 32855 on"));
  EXPECT_TRUE(f.frame.Called("EnableCommand 32799 on"));
  // After the finish a stopped target keeps the training.
  f.session.OnTargetAbort();
  EXPECT_FALSE(f.frame.Called("DeleteTraining"));
}

TEST(ExerciseSession, AStoppedTargetOfARunningTrainingDeletesIt) {
  ExerciseFixture f;
  f.Trained({L"Ann"}, 1, {}, 5);
  ASSERT_EQ(f.Start(), 0);
  f.session.OnTargetAbort();
  EXPECT_EQ(f.frame.Count("DeleteTraining"), 1);
  // Without a training nothing is left to delete; the session asks no more of it.
  f.session.OnTargetAbort();
  EXPECT_EQ(f.frame.Count("DeleteTraining"), 1);
  EXPECT_FALSE(f.session.AdvanceTarget());
}

TEST(ExerciseSession, AStandOutsideTheLayoutTakesStationOne) {
  ExerciseFixture f;
  f.Solo(1, {});
  f.frame.exercise->Stand = 42;
  ASSERT_EQ(f.Start(), 0);
  f.Shoot(1, 1);
  EXPECT_EQ(f.frame.cycle.currentStation, 1);
  EXPECT_TRUE(f.frame.Called("ShowShooter 0 0"));
}

}  // namespace
