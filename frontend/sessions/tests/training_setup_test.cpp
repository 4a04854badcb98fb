/*
 * Checks how a group training is set up: rows are opened for the shooters, signed in, given plans,
 * checked for credit and built into a training. The fixture supplies seven shooters, three plans
 * and a fake access object whose passwords and credit each test changes. The calls follow the
 * order of use: Open fills the rows, Login and ShooterChanged move a row between login and setup,
 * Update tells whether OK may be pressed, and Build turns the ready rows into shooters. The last
 * test also follows plan ownership from a row into one training and on into another.
 */
#include "sessions/training_setup.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "data/exercise.h"
#include "data/exercise_plan.h"
#include "data/multi_shooter_training.h"
#include "data/random_source.h"
#include "data/user_details.h"
#include "squad_test_support.h"

namespace {

namespace ts = training_setup;

class SetupRandom : public RandomSource {
 public:
  int Next() override { return 16384; }
};

// Ids count up from 1, so no two objects that ask here share one.
struct SetupIds : EngineIdSource {
  std::int32_t last = 0;
  std::int32_t NewId() override { return ++last; }
};

// Passwords by shooter name: "admin" for every shooter is the administrator's.
class FakeTrainingAccess : public TrainingAccess {
 public:
  bool on = true;
  bool charging = false;
  std::map<CString, CString> passwords;
  std::map<CString, int> counters;
  bool AccessControlOn() override { return on; }
  bool ChargesByRound() override { return charging; }
  // The administrator's password is tried before the name is looked up, so it works even for a
  // shooter with no password of their own. Otherwise 0 means a match, and -1 covers both a wrong
  // password and an unknown name.
  int CheckPassword(const CUserDetails& user, const CString& password) override {
    if (password == L"admin") return ts::kAdministratorLevel;
    const auto known = passwords.find(user.name);
    return known != passwords.end() && known->second == password ? 0 : -1;
  }
  // Indexing the map adds a counter of 0 for a shooter not yet listed, so tests need to set only
  // the counters they care about.
  int CreditCounter(const CUserDetails& user) override { return counters[user.name]; }
};

// The squad's app comes first among the members because the shooters and plans are built from it;
// members are destroyed in reverse order, so it goes last.
class TrainingSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const wchar_t* name : {L"Ann", L"Ben", L"Cat", L"Dan", L"Eve", L"Fay", L"Gus"}) {
      owned.push_back(std::make_unique<CUserDetails>(*squad.app, name));
      // The list handed to Open holds plain pointers. Each shooter is allocated separately, so
      // these stay valid while the owning vector grows.
      users.push_back(owned.back().get());
    }
    users[1]->Handicap = 27;
    fourExercises = MakePlan(L"Four", 4);
    twoExercises = MakePlan(L"Two", 2);
    empty = MakePlan(L"Empty", 0);
    access.passwords = {{L"Ann", L"a1"}, {L"Ben", L"b1"}, {L"Cat", L"c1"}};
  }
  // Exercises are numbered from 1 in their names: MakePlan(L"Two", 2) gives "Two 1" and "Two 2". A
  // count of 0 gives a plan with no exercises.
  std::unique_ptr<ExercisePlan> MakePlan(const wchar_t* name, int exercises) {
    auto plan = std::make_unique<ExercisePlan>(*squad.app, random, exercise::kTrapPlan);
    plan->Name = name;
    for (int i = 0; i < exercises; ++i) {
      CExercise* e = plan->AddExercise(plan->MakeExercise());
      e->Name.Format(L"%ls %d", name, i + 1);
    }
    return plan;
  }
  std::unique_ptr<MultiShooterTraining> Training() { return std::make_unique<MultiShooterTraining>(*squad.app, ids); }

  vk::testing::SquadApp squad;
  SetupRandom random;
  SetupIds ids;
  FakeTrainingAccess access;
  std::vector<std::unique_ptr<CUserDetails>> owned;
  UserPointers users;
  std::unique_ptr<ExercisePlan> fourExercises, twoExercises, empty;
};

// Being signed in is not enough for a row to be ready: all the rows are signed in here, but only
// row 0 is present, so the result is 1.
TEST_F(TrainingSetupTest, WithAccessOffEveryRowIsSignedInOnlyRowZeroPresentAndOkIsOn) {
  access.on = false;
  TrainingSetup setup(access);
  setup.Open(users, users[2], fourExercises.get());
  // Rows 0 to 4 start at 1 to 5, and the sixth row stays at 5 instead of going on to 6.
  const int stands[] = {1, 2, 3, 4, 5, 5};
  for (int r = 0; r < ts::kRows; ++r) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(setup.Row(r).signedIn);
    EXPECT_EQ(setup.Row(r).present, r == 0);
    EXPECT_EQ(setup.Row(r).startExercise, stands[r]);
    const RowControls c = setup.RowState(r);
    EXPECT_TRUE(c.setupShown);
    EXPECT_FALSE(c.loginShown);
    EXPECT_EQ(c.setupEnabled, r == 0);
    EXPECT_EQ(c.ready, r == 0);
  }
  EXPECT_EQ(setup.Row(0).user, users[2]);  // the frame's shooter
  EXPECT_EQ(setup.Row(1).user, users[1]);
  const SetupState state = setup.Update();
  EXPECT_EQ(state.result, 1);
  EXPECT_TRUE(state.okEnabled);
}

// The yardage comes from the shooter's handicap: Ben's 27 is taken as it is, while 99 is held down
// to 40.
TEST_F(TrainingSetupTest, TheYardageIsUsableOnlyWithTheFirstLayoutTypeAndFollowsTheShooter) {
  access.on = false;
  TrainingSetup setup(access);
  setup.Open(users, users[1], fourExercises.get());
  EXPECT_EQ(setup.Row(0).yardage, 27);
  for (int type : {0, 1, 2}) {
    setup.trapLayoutType = type;
    EXPECT_EQ(setup.RowState(0).yardageEnabled, type == 0) << type;
  }
  users[3]->Handicap = 99;
  EXPECT_FALSE(setup.ShooterChanged(0, users[3]));  // access off: stays signed in
  EXPECT_EQ(setup.Row(0).yardage, 40);
  EXPECT_TRUE(setup.Row(0).signedIn);
}

// With no shooter passed to Open, row 0 falls to Ann, the first in the list, which is why "a1"
// opens it.
TEST_F(TrainingSetupTest, SignInByRowByAdministratorAndAShooterChangeGoesBackToLogin) {
  TrainingSetup setup(access);
  setup.Open(users, nullptr, fourExercises.get());
  EXPECT_FALSE(setup.Row(0).signedIn);
  EXPECT_TRUE(setup.RowState(0).loginEnabled);
  EXPECT_FALSE(setup.RowState(0).setupShown);
  EXPECT_EQ(setup.Update().result, 0);
  EXPECT_FALSE(setup.Update().okEnabled);

  EXPECT_EQ(setup.Login(0, L"wrong"), ts::kWrongPassword);
  EXPECT_FALSE(setup.Row(0).signedIn);
  EXPECT_EQ(setup.Login(0, L"a1"), ts::kRowSignedIn);
  EXPECT_TRUE(setup.RowState(0).setupShown);
  EXPECT_TRUE(setup.Update().okEnabled);

  // The result is true because the row lost its sign-in; with access off the same call returns
  // false. Eve has no password of her own, so only the administrator can sign this row in again.
  EXPECT_TRUE(setup.ShooterChanged(0, users[4]));
  EXPECT_FALSE(setup.Row(0).signedIn);
  EXPECT_TRUE(setup.RowState(0).loginShown);

  setup.Row(2).present = true;
  setup.Row(3).present = true;
  // The password is typed in row 1, which this test never marks present, yet row 1 is signed in
  // and counted with rows 0, 2 and 3, giving 4. Rows 4 and 5 are neither present nor the row typed
  // in, so they stay signed out.
  EXPECT_EQ(setup.Login(1, L"admin"), ts::kEveryRowSignedIn);
  for (int r : {0, 1, 2, 3}) EXPECT_TRUE(setup.Row(r).signedIn) << r;
  for (int r : {4, 5}) EXPECT_FALSE(setup.Row(r).signedIn) << r;
  EXPECT_EQ(setup.Update().result, 4);
}

TEST_F(TrainingSetupTest, TheChargeIsRoundsTimesTheLongestPlanAndShortCreditHoldsOk) {
  access.on = false;
  access.charging = true;
  TrainingSetup setup(access);
  setup.Open(users, nullptr, twoExercises.get());
  setup.Row(1).present = true;
  setup.Row(1).plan = fourExercises.get();
  setup.Row(2).plan = fourExercises.get();  // not present: not counted
  setup.roundsPerChange = 25;
  // 25 rounds times the 4 exercises of row 1's plan is 100; row 0's plan alone would give 25 * 2 =
  // 50.
  EXPECT_EQ(setup.ComputeCharge(), 100);
  // Credit is a negative counter, and each present shooter must cover the whole charge of 100. At
  // -40 Ann is short, at -99 Ben is still short by one, and -100 is just enough.
  access.counters = {{L"Ann", -40}, {L"Ben", -99}};
  SetupState state = setup.Update();
  EXPECT_EQ(state.result, -1);
  EXPECT_EQ(state.charge, 100);
  EXPECT_EQ(JoinShortOfCredit(state), L"Ann, Ben");
  access.counters[L"Ben"] = -100;
  state = setup.Update();
  EXPECT_EQ(JoinShortOfCredit(state), L"Ann");
  EXPECT_FALSE(state.okEnabled);
  access.counters[L"Ann"] = -100;
  state = setup.Update();
  EXPECT_EQ(state.result, 2);
  EXPECT_TRUE(state.okEnabled);
  // With charging off the charge is 0, so even a counter of 0 holds nobody back.
  access.charging = false;
  access.counters[L"Ann"] = 0;
  EXPECT_EQ(setup.Update().charge, 0);
  EXPECT_TRUE(setup.Update().okEnabled);
}

// The row with the empty plan still counts towards the result of 2, so the count alone does not
// show whether OK is on; okEnabled must be read as well.
TEST_F(TrainingSetupTest, AReadyRowWithAnEmptyPlanKeepsOkOff) {
  access.on = false;
  TrainingSetup setup(access);
  setup.Open(users, nullptr, fourExercises.get());
  setup.Row(1).present = true;
  setup.Row(1).plan = empty.get();
  EXPECT_EQ(setup.Update().result, 2);
  EXPECT_FALSE(setup.Update().okEnabled);
  setup.Row(1).present = false;
  EXPECT_TRUE(setup.Update().okEnabled);
}

TEST_F(TrainingSetupTest, OkTakesReadyRowsOnlyWithCopiesOfTheirPlansAndAsksForADuplicate) {
  TrainingSetup setup(access);
  setup.Open(users, nullptr, fourExercises.get());
  setup.Login(0, L"a1");
  setup.Row(1).present = true;  // Ben never signs in
  setup.Row(2).present = true;
  setup.Login(2, L"c1");
  setup.Row(2).plan = twoExercises.get();
  setup.Row(2).yardage = 22;
  setup.roundsPerChange = 10;
  setup.trapLayoutType = 2;
  int asked = 0;
  auto training = Training();
  // The callback counts the question and answers No, so a question asked without a duplicate would
  // show both in the counter and as kNotBuilt.
  ASSERT_EQ(setup.Build(*training, [&](const CUserDetails&) { return ++asked, false; }), TrainingSetup::kBuilt);
  EXPECT_EQ(asked, 0);
  ASSERT_EQ(training->GetShooterCount(), 2);
  EXPECT_EQ(training->GetTrapLayoutType(), 2);
  EXPECT_EQ(training->GetRoundsPerExercise(), 10);
  const TrainingShooter* ann = training->GetShooter(0);
  // Ben's row is skipped, so Cat moves up to index 1 but keeps stand 3, the start of her own row
  // 2.
  const TrainingShooter* cat = training->GetShooter(1);
  EXPECT_EQ(ann->user, users[0]);
  EXPECT_EQ(ann->stand, 1);
  EXPECT_EQ(cat->user, users[2]);
  EXPECT_EQ(cat->stand, 3);
  EXPECT_EQ(cat->yardage, 22);
  ASSERT_NE(cat->plan, nullptr);
  // A chosen plan is copied: the pointer differs while name and exercises agree, and the source
  // plan keeps its two exercises.
  EXPECT_NE(cat->plan.get(), twoExercises.get());
  EXPECT_EQ(cat->plan->Name, L"Two");
  ASSERT_EQ(cat->plan->GetExerciseCount(), 2);
  EXPECT_EQ(cat->plan->GetExercise(1)->Name, L"Two 2");
  EXPECT_EQ(twoExercises->GetExerciseCount(), 2);

  // The same shooter in two rows: a No builds nothing and the row keeps its ad-hoc plan.
  setup.ShooterChanged(2, users[0]);
  // Changing the shooter signed the row out, so Ann must log in here again or the row would not be
  // ready and no duplicate would arise.
  setup.Login(2, L"a1");
  setup.Row(2).adHoc = MakePlan(L"_AdHoc_", 1);
  setup.Row(2).plan = setup.Row(2).adHoc.get();
  auto second = Training();
  EXPECT_EQ(setup.Build(*second, [&](const CUserDetails& u) { return ++asked, u.name != L"Ann"; }),
            TrainingSetup::kNotBuilt);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(second->GetShooterCount(), 0);
  ASSERT_NE(setup.Row(2).adHoc, nullptr);
  // The address is kept before the build because an ad-hoc plan is moved, not copied: afterwards
  // the training holds this same object and the row's pointer is null.
  const ExercisePlan* adHoc = setup.Row(2).adHoc.get();
  // The same training is used again, which works because the refused build left it with no
  // shooters.
  ASSERT_EQ(setup.Build(*second, [](const CUserDetails&) { return true; }), TrainingSetup::kBuilt);
  ASSERT_EQ(second->GetShooterCount(), 2);
  EXPECT_EQ(second->GetShooter(1)->plan.get(), adHoc);
  EXPECT_EQ(setup.Row(2).adHoc, nullptr);

  // Moving hands over the plans themselves, so the address is still the ad-hoc plan's, and the
  // layout type and rounds per exercise go along with the two entries.
  auto target = Training();
  EXPECT_EQ(MoveTrainingEntries(*second, *target), 2);
  EXPECT_EQ(second->GetShooterCount(), 0);
  ASSERT_EQ(target->GetShooterCount(), 2);
  EXPECT_EQ(target->GetShooter(1)->plan.get(), adHoc);
  EXPECT_EQ(target->GetTrapLayoutType(), 2);
  EXPECT_EQ(target->GetRoundsPerExercise(), 10);
}

}  // namespace
