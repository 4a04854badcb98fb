// A real training on the score card, and its round announcement in a real cue list.
#include "sessions/training_score_card.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/exercise_plan.h"
#include "data/multi_shooter_training.h"
#include "data/random_source.h"
#include "data/shot_log.h"
#include "data/user_details.h"
#include "fake_session_frame.h"
#include "memory_platform.h"
#include "sessions/sound_cue_list.h"

namespace {

using vk::testing::U8;

// A fixed draw of 0 keeps the plans made here the same from run to run.
class NoRandom : public RandomSource {
 public:
  int Next() override { return 0; }
};

struct Ids : EngineIdSource {
  std::int32_t NewId() override { return 0; }
};

// Two shooters with plans of different lengths, ready for a card. The app is declared first
// because the training, the users and the plans are built from it, so it must be constructed
// before them and outlive them.
struct TrainingBench {
  vk::testing::StartedApp app;
  NoRandom random;
  Ids ids;
  MultiShooterTraining training{*app.app, ids};
  CUserDetails ann{*app.app, L"Ann"};
  CUserDetails bob{*app.app, L"Bob"};

  TrainingBench() {
    for (auto [user, names, stand, yards] : {std::tuple{&ann, std::vector<const wchar_t*>{L"Low", L"High"}, 2, 18},
                                             std::tuple{&bob, std::vector<const wchar_t*>{L"Pairs"}, 4, 21}}) {
      TrainingShooter* s = training.AddShooter();
      s->user = user;
      s->stand = stand;
      s->yardage = yards;
      s->plan = std::make_unique<ExercisePlan>(*app.app, random, exercise::kTrapPlan);
      // The plan is named after its shooter, so a card text that paired a shooter with the other's
      // plan would not match.
      s->plan->Name = user == &ann ? L"Plan A" : L"Plan B";
      for (const wchar_t* name : names) s->plan->AddExercise(s->plan->MakeExercise())->Name = name;
    }
  }
};

TEST(TrainingScoreCard, TheCardListsEveryShootersPlan) {
  TrainingBench b;
  b.training.SelectExercise(1, 0);
  b.training.GetShooter(1)->total = 7;
  TrainingScoreCard card(b.training);
  vk::testing::FakeSessionFrame frame;
  frame.SetSingleTargets(3);
  CScoreCard scores(&frame);
  const CExercise* pairs = b.training.GetShooter(1)->exercise;
  // Entries run shooter by shooter: Ann's two exercises take 0 and 1, so Bob's only one is entry
  // 2. Each text holds exercise, shooter, plan, stand and yardage in that order.
  scores.ShowExercisePlan(card, *card.EntryFor(pairs));
  ASSERT_EQ(scores.GetCount(), 3);
  EXPECT_EQ(U8(scores.GetEntry(0)->name), "msg173[Low|Ann|Plan A|2|18]");
  EXPECT_EQ(U8(scores.GetEntry(2)->name), "msg173[Pairs|Bob|Plan B|4|21]");
  EXPECT_EQ(scores.GetEntry(2)->number, 7);
  EXPECT_TRUE(scores.GetEntry(2)->highlighted);
  EXPECT_EQ(card.GetExercise(1, 0), card.EntryFor(pairs));  // one entry per exercise
  EXPECT_EQ(U8(scores.GetExerciseEntryText(card, card.EntryFor(pairs))), "msg173[Pairs|Bob|Plan B|4|21]");
  // Indexes 0 and 1 are the two shooters; index 2 is past the end and must give null, not a new
  // entry.
  EXPECT_EQ(card.GetExercise(2, 0), nullptr);
}

TEST(TrainingScoreCard, TheRoundIsAnnouncedInTheCueList) {
  struct Case {
    int speech, mode;
    std::vector<std::string> cues;
  };
  // With mode 256 the numbers spoken are 3 and 0, the five-round totals of Ann and of Bob, whose
  // total is left untouched. With mode 0 it is Ann's logged hit, 1. Level 1 speaks no score at
  // all.
  const Case cases[] = {
      {1, 256, {"RoundComplete.wav"}},
      {2, 256, {"Score.wav", "*400", "3.wav", "*400", "0.wav", "*1000", "RoundComplete.wav"}},
      {2, 0, {"Score.wav", "*400", "1.wav", "*1000", "RoundComplete.wav"}},  // Bob has no log
  };
  for (const Case& c : cases) {
    // A new bench for each case keeps Ann's log at one hit; a shared one would count 1, 2, 3.
    TrainingBench b;
    b.app.app->SpeechLevel = c.speech;
    ShotInfo hit;
    hit.kills = 1;
    b.ann.GetShotLog()->AddTarget(&hit, nullptr, 0);
    // The total differs from the single logged hit so that the cue shows which of the two was
    // read.
    b.training.GetShooter(0)->fiveRoundTotal = 3;
    CSoundCueList cues;
    b.training.PlayRoundSounds(cues, c.mode);
    std::vector<std::string> got;
    for (const CString& cue : cues.Cues()) got.push_back(U8(cue));
    EXPECT_EQ(got, c.cues) << c.speech << " " << c.mode;
  }
}

}  // namespace
