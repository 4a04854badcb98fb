/*
 * Runs the exercise session against a frame that records its calls, and compares those records,
 * the cycle and the training with what each drill should produce. The fixture sets up either one
 * shooter on a plan or a training whose shooters each have their own plan; Start then attaches and
 * starts the session, and Shoot takes one target through begin, score and advance. Plan, exercise,
 * user, credits and queued answers have to be in place before Start, which checks them and may
 * refuse. One test leaves the session out and checks the credits on a real access file.
 */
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
#include "exercise_session_fakes.h"
#include "squad_test_support.h"

namespace {

using vk::testing::ExerciseTestRandom;
using vk::testing::FakeCredits;
using vk::testing::FakeExerciseFrame;
using vk::testing::NoStandMarkers;
using Strings = std::vector<std::string>;

// Members are built in this order and destroyed in reverse. The app comes first because the frame
// keeps a reference to its settings, and the session last because it is built on the frame; it is
// thus gone before the training, plans and users it worked with.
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
  // The returned pointer stays valid when more users are added, because the vector moves only the
  // unique_ptrs and not the users.
  CUserDetails* AddUser(const wchar_t* name, int id) {
    users.push_back(std::make_unique<CUserDetails>(*app.app, name));
    users.back()->UserID = id;
    return users.back().get();
  }
  // A plan of one exercise: a list (type 0) of pairs, or a trap exercise of the type.
  std::unique_ptr<ExercisePlan> MakePlan(int type, std::vector<std::pair<int, int>> pairs) {
    // The last argument is the kind of plan: 0 for a list, 1 for both trap types. The exact type
    // is then set on the exercise itself.
    auto plan = std::make_unique<ExercisePlan>(*app.app, random, type == 0 ? 0 : 1);
    plan->Name = L"Plan";
    auto e = plan->MakeExercise();
    e->Name = L"Drill";
    e->ExerciseType = type;
    // Counts only for a shooter without a training. In a training the shooter's own stand is used,
    // and the first test tells the two apart by station 2 against station 1.
    e->Stand = 2;
    // A pair is a target number and its repeats: {4, 2} is target 4 twice.
    for (auto [t, r] : pairs) e->AddTarget(t, r);
    plan->AddExercise(std::move(e));
    return plan;
  }
  // Without a training: the frame's own shooter on the plan's first exercise.
  void Solo(int type, std::vector<std::pair<int, int>> pairs) {
    // The fixture keeps the plan in plans, and the frame gets plain pointers to it and to its
    // first exercise.
    plans.push_back(MakePlan(type, std::move(pairs)));
    frame.plan = plans.back().get();
    frame.exercise = frame.plan->GetExercise(0);
    frame.user = AddUser(L"Ann", 1);
  }
  // A training of the shooters, each on his own copy of the plan, rounds per exercise.
  void Trained(const std::vector<const wchar_t*>& names, int type, std::vector<std::pair<int, int>> pairs, int rounds,
               int exercises = 1) {
    // Each shooter gets a newly made plan, since his entry takes ownership of it and keeps his own
    // place in it. The pairs are copied into MakePlan and not moved, as later shooters and the
    // extra exercises need them again.
    training = std::make_unique<MultiShooterTraining>(*app.app, objects);
    training->SetRoundsPerExercise(rounds);
    int id = 1;
    for (const wchar_t* name : names) {
      TrainingShooter* s = training->AddShooter();
      s->user = AddUser(name, id);
      // Stands follow the order of entry, so the first shooter stands at 1 and the second at 2.
      s->stand = id;
      auto plan = MakePlan(type, pairs);
      // Starts at 1 because MakePlan has already put in the first exercise.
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
    // The entries and their plans must be complete before the training starts. The frame then
    // takes exercise, plan and user from the training, so both agree on who shoots first and at
    // what.
    training->Start(0);
    frame.training = training.get();
    frame.exercise = training->SelectExercise(0, 0);
    frame.plan = training->GetCurrentPlan();
    frame.user = training->GetCurrentEntry()->user;
  }
  // Returns 0 when the session has started and -1 when it was refused.
  int Start() {
    session.Attach(&frame, 0);
    return session.Start(&frame);
  }
  // One target as the frame runs it: the target shot, and whether another follows.
  std::pair<int, bool> Shoot(int shots, int kills) {
    // The target is read after BeginTarget, which chooses it, and before AdvanceTarget, which may
    // pass the turn to another shooter. Shots and flights are written to the cycle before
    // ScoreTarget, as the frame would have counted them by then.
    CString status;
    session.BeginTarget(&status);
    const int target = frame.cycle.currentTarget;
    frame.cycle.shotsFired = shots;
    // One flight counts as launched even with 0 shots, so a target let go without a shot is still
    // one that flew.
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
  // The pairs {4, 2} and {7, 1} come out as 4, 4, 7. Alone, the third target reports that none
  // follows; in a training of 25 rounds the list begins again with 4. The trap types get the same
  // pairs and are expected to ignore them, shooting target 1 each time.
  const Case cases[] = {
      {"list without a training ends with its list", false, 0, {4, 4, 7}, {true, true, false}},
      {"list in a training starts again", true, 0, {4, 4, 7, 4}, {true, true, true, true}},
      {"random angle without a training runs on", false, 1, {1, 1, 1, 1}, {true, true, true, true}},
      {"fixed angle in a training", true, 2, {1, 1, 1}, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each case, so that no log, total or place in the list carries over.
    ExerciseFixture f;
    if (c.training)
      f.Trained({L"Ann"}, c.type, {{4, 2}, {7, 1}}, 25);
    else
      f.Solo(c.type, {{4, 2}, {7, 1}});
    ASSERT_EQ(f.Start(), 0);
    std::vector<int> shot;
    std::vector<bool> more;
    // The length of targets decides how many are shot, so the trap cases stop after 4 or 3 because
    // the table does, not because the session ends.
    for (size_t i = 0; i < c.targets.size(); ++i) {
      const auto [target, next] = f.Shoot(1, 1);
      shot.push_back(target);
      more.push_back(next);
      // For trap exercises the layout's own target 1 is changed: both its stand and its viewAngle
      // follow the shooter's station.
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
  // The flight was launched but nothing was fired. The session goes on, Ann keeps her turn, and
  // neither a charge nor a new highlight follows.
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
  // The expected launch point is x = 50 + 60 sin(angle), y = 50 + 60 cos(angle). An angle of 0
  // leaves it at (50, 110), 30 gives (80, 101.96) and -90 gives (-10, 50), so positive angles turn
  // towards larger x.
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
    // Only the first fixed angle is set and selected, so the session has one angle to choose and
    // the result does not hang on a draw.
    e.FixedAngles[0] = c.angle;
    e.FixedAnglesSelected[0] = 1;
    // Attached but not started: PrepareTrap needs the frame, not a running session.
    f.session.Attach(&f.frame, 0);
    EXPECT_EQ(f.session.PrepareTrap(1, nullptr, 4), 1);
    ASSERT_EQ(f.frame.defined.size(), 1U);
    const TrapDefinition& d = f.frame.defined[0];
    // The record as the engine reads its 70 bytes.
    unsigned char bytes[70];
    // The offsets checked below hold only while the record has no padding at its end; 70 is not a
    // multiple of 4, so a change of packing stops the build here.
    static_assert(sizeof(d) == 70, "70 bytes");
    std::memcpy(bytes, &d, sizeof bytes);
    // Copies the four bytes out instead of casting a pointer, because a plain byte array need not
    // be aligned for a float.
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
    // The turned point passes through sine and cosine and gets a tolerance, while the values taken
    // straight from the trap are compared as floats.
    EXPECT_NEAR(floatAt(20), c.x, 1e-4);
    EXPECT_NEAR(floatAt(24), c.y, 1e-4);
    EXPECT_FLOAT_EQ(floatAt(28), 0.0F);
    EXPECT_FLOAT_EQ(floatAt(32), 45.0F);
    EXPECT_FLOAT_EQ(floatAt(36), 2.5F);
    EXPECT_FLOAT_EQ(floatAt(40), 2.0F);
    EXPECT_FLOAT_EQ(floatAt(44), 3.0F);
    // The angle is also stored by itself, in radians: 30 becomes about 0.5236.
    EXPECT_NEAR(floatAt(48), c.angle * 3.14159265 / 180, 1e-6);
    // The rest of the record has to be zero, so a field written into the wrong place shows up with
    // its offset.
    for (int at = 52; at < 70; ++at) EXPECT_EQ(bytes[at], 0) << at;
    EXPECT_TRUE(f.frame.Called("FreeTrap 1"));
    EXPECT_TRUE(f.frame.Called("PrepareExerciseTrap 1 exercise"));
  }
}

TEST(ExerciseSession, ListExercisesKeepTheLayoutTrapsAndALayoutWithoutTrapOneDefinesNothing) {
  ExerciseFixture f;
  f.Solo(0, {{4, 1}});
  f.session.Attach(&f.frame, 0);
  // For a list the layout's trap is handed to the engine as it is, and the call still counts as
  // done: 1 with nothing in defined.
  EXPECT_EQ(f.session.PrepareTrap(1, nullptr, 0), 1);
  EXPECT_TRUE(f.frame.defined.empty());
  EXPECT_TRUE(f.frame.Called("PrepareTrapInEngine 1"));

  ExerciseFixture g;
  g.Solo(1, {});
  // Without a layout there is no trap to turn. PrepareTrap answers 0, and does so before the old
  // trap is freed, so nothing is lost in the engine.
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
  // From 0x5000 the miss-distance setting takes out 0x1000, puts in 0x2000 and keeps 0x4000,
  // giving 0x6000. The engine-hit setting below takes out the same bit and adds none, giving
  // 0x4000.
  EXPECT_EQ(f.session.FilterDisplayFlags(0x5000), 0x6000);
  EXPECT_DOUBLE_EQ(f.session.GetTargetSpeed(), 0.75);
  f.frame.exercise->EnablePointingAccuracy = exercise::kEngineHit;
  EXPECT_EQ(f.session.FilterDisplayFlags(0x5000), 0x4000);
  // With no exercise the flags pass through unchanged and the speed comes from the settings.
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
    // Bob's 5 is exactly what is needed, so he must not be named: only a credit below the need
    // counts as short.
    f.frame.credits.credit = {{"Ann", 2}, {"Bob", 5}, {"Cleo", 4}};
    f.frame.credits.password = c.password;
    f.frame.answers = c.answers;
    EXPECT_EQ(f.Start(), c.result);
    // need = 1 exercise x 5 rounds: Ann and Cleo are short.
    ASSERT_GE(f.frame.boxes.size(), 1U);
    EXPECT_EQ(f.frame.boxes[0], "msg561[Ann\r\nCleo] / msg560");
    // Starting only checks the credit. Charges come as targets are scored, so nothing has been
    // charged whatever the answer.
    EXPECT_TRUE(f.frame.credits.charged.empty());
    // Only the two short shooters go to the credits dialog, hence "RunCreditsDialog 2". It lifts
    // them to 1000, the second check passes, and so there is still just one message box.
    if (*c.dialog != 0) {
      EXPECT_TRUE(f.frame.Called(c.dialog));
      EXPECT_EQ(f.frame.boxes.size(), 1U);
    } else {
      // A refused start must leave the command switched on, as no session is running that would
      // switch it back later.
      EXPECT_FALSE(f.frame.Called("EnableCommand 32855 off"));
      // The refusal stops the target: the training stays.
      f.session.OnTargetAbort();
      EXPECT_FALSE(f.frame.Called("DeleteTraining"));
    }
  }
}

// A plan opened from a file, its list paid for as it is shot: repeats that would overflow the sum,
// repeats beyond the 99 a pair is shot, targets the layout (eight) does not have. A shooter whose
// credit does not cover it is asked about; one whose credit does is not.
TEST(ExerciseSession, AListIsPaidForAsItIsShot) {
  // The largest 32-bit int, so adding up two such repeats without a limit would overflow. Limited
  // to 99 each, the two pairs cost 99 + 99 = 198.
  constexpr int kMany = 2147483647;
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> pairs;
    int credit;
    bool asked;
  };
  // Target 999 is not among the eight and costs nothing, so {999, 5} with {2, 1} costs 1. A list
  // with nothing left to shoot is still reckoned as one target, which a credit of 0 does not
  // cover.
  const Case cases[] = {
      {"two pairs of the most repeats cost 198", {{1, kMany}, {2, kMany}}, 0, true},
      {"and 197 do not cover them", {{1, kMany}, {2, kMany}}, 197, true},
      {"198 do", {{1, kMany}, {2, kMany}}, 198, false},
      {"150 repeats are shot 99 times", {{3, 150}}, 99, false},
      {"a target the layout lacks costs nothing", {{999, 5}, {2, 1}}, 1, false},
      {"a list of nothing to shoot still shoots one target", {{999, 5}}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExerciseFixture f;
    f.Solo(0, c.pairs);
    f.frame.credits.charges = true;
    f.frame.credits.credit = {{"Ann", c.credit}};
    // Turns the question, where it is asked, into a refusal. In the cases with enough credit the
    // answer stays unused, and the empty list of boxes proves that nobody was asked.
    f.frame.answers = {msgbox::kIdNo};
    EXPECT_EQ(f.Start(), c.asked ? -1 : 0);
    EXPECT_EQ(f.frame.boxes, c.asked ? Strings{"msg561[Ann] / msg560"} : Strings{});
  }
}

// Target 999 of a received list is passed over, as squad order 0 leaves it out: the shooter does
// not shoot the target before it again.
TEST(ExerciseSession, APairNamingATargetTheLayoutLacksIsPassedOver) {
  ExerciseFixture f;
  f.Solo(0, {{4, 1}, {999, 1}, {7, 1}});
  ASSERT_EQ(f.Start(), 0);
  std::vector<int> shot;
  std::vector<bool> more;
  // Two targets are enough for three pairs: after 4 the session goes straight to 7, and that one
  // already reports the end of the list.
  for (int i = 0; i < 2; ++i) {
    const auto [target, next] = f.Shoot(1, 1);
    shot.push_back(target);
    more.push_back(next);
  }
  EXPECT_EQ(shot, (std::vector<int>{4, 7}));
  EXPECT_EQ(more, (std::vector<bool>{true, false}));
}

TEST(ExerciseSession, EyesAboveTheCeilingRefuse) {
  ExerciseFixture f;
  f.Solo(1, {});
  // The fixture's ceiling is 3.0, so 2.9 is refused although it lies just below it; the usual 1.6
  // passes.
  f.frame.eyeHeight = 2.9;
  EXPECT_EQ(f.Start(), -1);
  EXPECT_EQ(f.frame.boxes, Strings{"msg544[Ann] / msg1"});
  EXPECT_FALSE(f.frame.Called("EnableCommand 32855 off"));
}

TEST(ExerciseSession, ChargesReachTheRealAccessFile) {
  vk::testing::SquadApp app;
  ASSERT_TRUE(app.MakeAccessFile({7}));
  {
    // The block ends the writer's life before the credits object opens the same file. Credit is
    // stored as a negative second counter, so -10 here is read back as 10.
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
  // The two charges raise the second counter from -10 by 1 and 2 to -7, which leaves a credit of
  // 7.
  EXPECT_EQ(app.Counters(7), "3/-7");
  // A shooter without a record is neither read nor charged.
  CUserDetails stranger(*app.app, L"Stranger");
  // The file was made for user 7 only, so 99 has no record. The last check shows that charging him
  // changes nothing for user 7.
  stranger.UserID = 99;
  EXPECT_FALSE(credits.ReadCredits(stranger, left));
  credits.Charge(stranger, 1);
  EXPECT_EQ(app.Counters(7), "3/-7");
}

TEST(ExerciseSession, TheTrainingTurnsAnnouncesMovesOnAndEnds) {
  ExerciseFixture f;
  // Two shooters, ten rounds and two exercises make 2 x 10 x 2 = 40 targets, two to a round. The
  // steps below shoot all of them, so adding or dropping one shifts each later expectation.
  f.Trained({L"Ann", L"Bob"}, 1, {}, 10, 2);
  ASSERT_EQ(f.Start(), 0);
  EXPECT_TRUE(f.frame.Called("EnableCommand 32855 off"));
  EXPECT_TRUE(f.frame.Called("EnableCommand 32799 off"));
  EXPECT_TRUE(f.frame.Called("FormSetItemText 1001 msg167"));
  // Emptied before each step that is examined, so that Called and back() see only the calls of
  // that step.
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
  // Only the five-round count starts again; the total for the exercise keeps its 5.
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
  // The frame must move to the next exercise along with the training, or it would go on showing
  // the finished one.
  EXPECT_EQ(f.frame.exercise, f.training->GetShooter(0)->exercise);
  // The second exercise's ten rounds end the training (0x702): false, one completion.
  for (int i = 0; i < 19; ++i) EXPECT_TRUE(f.Shoot(1, 0).second);
  EXPECT_FALSE(f.Shoot(1, 0).second);
  int shown = 0;
  // Stands in for the results window, so the test opens none, and counts its calls. It has to be
  // set before OnFinished, which shows it.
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
  // The frame drops its training on the first call, so the second finds none and the count stays
  // at 1.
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
  // The layout has five stands. The number is first checked when a target is prepared, so Start
  // still succeeds.
  f.frame.exercise->Stand = 42;
  ASSERT_EQ(f.Start(), 0);
  f.Shoot(1, 1);
  EXPECT_EQ(f.frame.cycle.currentStation, 1);
  EXPECT_TRUE(f.frame.Called("ShowShooter 0 0"));
}

}  // namespace
