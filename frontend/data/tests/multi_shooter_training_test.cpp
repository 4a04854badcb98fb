/*
 * Runs a training with several shooters on plans built in code and checks whose turn it is, how
 * far each shooter has got and what is announced. `TrainingRun` supplies the training and adds
 * shooters with plans of a chosen length. Most runs select an exercise, call `Start` and then call
 * `NextShooter` once for each turn, so one round takes as many calls as there are shooters. An
 * exercise has 25 rounds unless set otherwise, and the expected numbers follow from that. The
 * remaining tests cover empty plans, the cleared totals, the spoken scores and the closing dialog.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/multi_shooter_training.h"
#include "data/shot_log.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "training_test_support.h"

namespace vk::testing {
namespace {

// The order of the members matters: `training` is built with a reference to `ids`, so `ids` must
// come first, and `Settings()` comes from the base, which is complete by then.
struct TrainingRun : TrainingFixture {
  IdCounter ids;
  MultiShooterTraining training{Settings(), ids};

  // A shooter whose plan has that many exercises, named "<shooter>.<n>" from 1.
  TrainingShooter* Shooter(int exercises, int stand = 1, int yardage = 16) {
    // The shooter is added before the exercises are named, so `GetShooterCount` already includes
    // him and the first shooter's exercises are called 1.1, 1.2 and so on.
    TrainingShooter* s = training.AddShooter();
    s->plan = Plan(exercise::kTrapPlan);
    for (int n = 1; n <= exercises; ++n) {
      s->plan->AddExercise(Exercise())->Name.Format(L"%d.%d", training.GetShooterCount(), n);
    }
    s->stand = stand;
    s->yardage = yardage;
    return s;
  }
};

// With two shooters, call 10 ends five rounds and sets 0x100. Call 50 ends the 25 rounds of an
// exercise and adds 0x200; 0x400 comes only when the longest plan is done as well, at call 50 for
// a plan of one and at call 100 for a plan of two. A single shooter gets there in half the calls.
TEST(MultiShooterTraining, TheFlagsOfEachTurnFollowTheRounds) {
  struct Case {
    int shooters, planLength, call, flags;
  };
  const Case cases[] = {
      {2, 1, 1, 0x003},  {2, 1, 2, 0x002},   {2, 1, 10, 0x102}, {2, 1, 50, 0x703},
      {2, 2, 50, 0x303}, {2, 2, 100, 0x703}, {1, 1, 25, 0x703}, {1, 3, 24, 0x002},
  };
  for (const Case& c : cases) {
    TrainingRun r;
    for (int i = 0; i < c.shooters; ++i) r.Shooter(c.planLength);
    ASSERT_NE(r.training.SelectExercise(0, 0), nullptr);
    r.training.Start(0);
    int flags = -1;
    // Each call overwrites `flags`, so what is compared is the last turn alone.
    for (int call = 1; call <= c.call; ++call) r.training.NextShooter(&flags);
    EXPECT_EQ(flags, c.flags) << c.shooters << " shooters, plan " << c.planLength << ", call " << c.call;
  }
}

// The longest plan sets the length: 3 exercises of 25 rounds are 75 rounds, or 150 calls for two
// shooters. The shorter plan starts again from its beginning meanwhile.
TEST(MultiShooterTraining, EveryShooterMovesThroughHisOwnPlan) {
  TrainingRun r;
  TrainingShooter* a = r.Shooter(2, 3, 20);
  TrainingShooter* b = r.Shooter(3);
  ASSERT_NE(r.training.SelectExercise(0, 0), nullptr);
  r.training.Start(0);
  EXPECT_EQ(r.training.GetTotalRounds(), 75);
  EXPECT_EQ(r.training.GetMaxRounds(), 75);
  // Stand and yardage are set on the shooter but must arrive in his current exercise; 3 and 20
  // differ from the fixture's defaults.
  EXPECT_EQ(a->exercise->Stand, 3);
  EXPECT_EQ(a->exercise->yardage, 20);
  std::vector<int> seenA, seenB;
  for (int call = 1; call <= 150; ++call) {
    r.training.NextShooter(nullptr);
    // Samples calls 1, 50, 100 and 150. The exercise has already moved on when the 50th call
    // returns, so the first shooter shows 1, 2, 1, 2 and the second 1, 2, 3, 1.
    if (call % 50 == 0 || call == 1) {
      seenA.push_back(a->exerciseIndex + 1);
      seenB.push_back(b->exerciseIndex + 1);
    }
  }
  EXPECT_EQ(seenA, (std::vector<int>{1, 2, 1, 2}));
  EXPECT_EQ(seenB, (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(r.training.GetRounds(), 75);
  EXPECT_EQ(r.training.GetRoundInExercise(), 25);
}

TEST(MultiShooterTraining, EmptyPlansAndNoShootersAreNotIndexed) {
  TrainingRun r;
  int flags = -1;
  EXPECT_EQ(r.training.NextShooter(&flags), nullptr);
  // The flags are set to 0 even when there is no shooter, so a caller does not go on with the old
  // -1.
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(r.training.GetCurrentEntry(), nullptr);
  EXPECT_EQ(r.training.GetCurrentStand(), 1);
  EXPECT_EQ(r.training.GetCurrentYardage(), 16);
  EXPECT_EQ(r.training.GetCurrentPlan(), nullptr);
  EXPECT_EQ(r.training.SelectExercise(-1, -1), nullptr);

  TrainingShooter* empty = r.Shooter(0);
  TrainingShooter* one = r.Shooter(1);
  r.training.Start(0);
  // An empty plan offers nothing to select, and the current shooter stays at -1. A shooter or
  // exercise index just past the end is refused in the same way.
  EXPECT_EQ(r.training.SelectExercise(0, 0), nullptr);
  EXPECT_EQ(r.training.GetCurrentShooterIndex(), -1);
  EXPECT_EQ(r.training.SelectExercise(2, 0), nullptr);
  EXPECT_EQ(r.training.SelectExercise(1, 1), nullptr);
  ASSERT_EQ(r.training.SelectExercise(1, 0), one->exercise);
  EXPECT_EQ(r.training.GetCurrentShooterIndex(), 1);
  // With -1 for both indexes the present selection is returned.
  EXPECT_EQ(r.training.SelectExercise(-1, -1), one->exercise);
  for (int call = 0; call < 50; ++call) r.training.NextShooter(&flags);
  EXPECT_EQ(empty->exerciseIndex, -1);
  EXPECT_EQ(empty->exercise, nullptr);
  EXPECT_EQ(r.training.GetPlanLength(0), 0);
  EXPECT_EQ(r.training.GetPlanLength(5), 0);
}

TEST(MultiShooterTraining, TheOverallIndexCountsTheEarlierShootersPlans) {
  TrainingRun r;
  r.Shooter(2);
  r.Shooter(3);
  r.Shooter(1);
  ASSERT_NE(r.training.SelectExercise(1, 2), nullptr);
  EXPECT_EQ(r.training.CountDoneExercises(), 2);
  // The first shooter's 2 exercises plus index 2 in the second plan give 4; the third plan does
  // not count.
  EXPECT_EQ(r.training.GetOverallExerciseIndex(), 4);
  EXPECT_EQ(r.training.FindEntryForUser(nullptr), r.training.GetShooter(0));
}

TEST(MultiShooterTraining, RoundsPerExerciseAndTheTrainingLayout) {
  TrainingRun r;
  // A count of 0 falls back to 25.
  r.training.SetRoundsPerExercise(0);
  EXPECT_EQ(r.training.GetRoundsPerExercise(), 25);
  EXPECT_EQ(r.training.GetRoundInExercise(), 25);
  const CString folder = r.Settings().InstallFilePath(L"Layouts4\\");
  // The types -1 and 3 lie outside the known range and take the same layout as 0.
  const std::pair<int, const wchar_t*> types[] = {{0, L"ata"}, {1, L"dtl"}, {2, L"abt"}, {-1, L"ata"}, {3, L"ata"}};
  for (auto [type, name] : types) {
    r.training.SetTrapLayoutType(type);
    EXPECT_EQ(r.training.GetTrainingLayoutPath(), folder + L"training-" + name + L".wdf");
  }
}

TEST(MultiShooterTraining, StartClearsTheTotalsAndTheShootersLogs) {
  TrainingRun r;
  CUserDetails user(r.Settings(), L"Ann");
  ShotInfo shot;
  user.GetShotLog()->AddTarget(&shot, nullptr, 0);
  TrainingShooter* s = r.Shooter(2);
  s->user = &user;
  s->total = 9;
  s->fiveRoundTotal = 3;
  r.training.Start(-1);
  EXPECT_EQ(s->total, 0);
  EXPECT_EQ(s->fiveRoundTotal, 0);
  EXPECT_EQ(user.GetShotLog()->GetTargetCount(), 0);
  EXPECT_EQ(s->exercise, nullptr);  // -1 keeps every shooter's exercise
}

// Level 1 announces just the end of the round, level 2 the scores as well. Mode 256, the same
// value as the flag 0x100, reads the five-round totals 4 and 1. Mode 0 reads the shot log, so the
// 1 is Ann's one kill and the shooter without a user is left out.
TEST(MultiShooterTraining, TheRoundIsAnnouncedAsTheSpeechLevelAsks) {
  struct Case {
    int speech, mode;
    std::vector<std::wstring> cues;
  };
  const Case cases[] = {
      {1, 0, {L"RoundComplete.wav"}},
      {2, 256, {L"Score.wav", L"*400", L"4.wav", L"*400", L"1.wav", L"*1000", L"RoundComplete.wav"}},
      {2, 0, {L"Score.wav", L"*400", L"1.wav", L"*1000", L"RoundComplete.wav"}},
  };
  for (const Case& c : cases) {
    TrainingRun r;
    r.Settings().SpeechLevel = c.speech;
    CUserDetails user(r.Settings(), L"Ann");
    ShotInfo hit;
    hit.kills = 1;
    user.GetShotLog()->AddTarget(&hit, nullptr, 0);
    TrainingShooter* withLog = r.Shooter(1);
    withLog->user = &user;
    withLog->fiveRoundTotal = 4;
    r.Shooter(1)->fiveRoundTotal = 1;  // no user: no log
    RecordedCues cues;
    EXPECT_EQ(r.training.PlayRoundSounds(cues, c.mode), 0);
    EXPECT_EQ(cues.cues, c.cues) << c.speech << " " << c.mode;
  }
}

// Without a dialog the answer is 2; with one, its own return value is passed on.
TEST(MultiShooterTraining, CompletionIsShownByTheFramesDialog) {
  TrainingRun r;
  EXPECT_EQ(r.training.ShowComplete(), 2);
  MultiShooterTraining* shown = nullptr;
  r.training.SetCompleteDialog([&shown](MultiShooterTraining& t) {
    shown = &t;
    return 1;
  });
  EXPECT_EQ(r.training.ShowComplete(), 1);
  EXPECT_EQ(shown, &r.training);
}

}  // namespace
}  // namespace vk::testing
