/*
 * Checks a single exercise from its defaults, through writing and reading its text block, to the
 * targets, angles, delays and wind it produces and the stands it puts into a layout. Most tests
 * take a fresh exercise from a fixture, set its public fields, call one method and compare the
 * result with numbers worked out by hand. Chance is scripted: the fixture's random source hands
 * out listed numbers, so both ends of a range can be hit exactly. Files live in a memory file
 * system that can be made to fail. For target lists the order matters: ResetProgress starts the
 * list, NextTargetNumber looks at the current target, and CountTarget moves on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/exercise.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "training_test_support.h"
#include "vkgraph.h"

namespace vk::testing {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The imperial defaults are round numbers in their own units, stored in metres: 2 inches is
// 0.0508, 25 yards is 22.86 and 35 yards is 32.004. The metric ones are 0.1, 25 and 35.
TEST(Exercise, DefaultsFollowTheMeasuresChosenWhenItIsMade) {
  for (bool imperial : {false, true}) {
    TrainingFixture f(imperial);
    // Set before the exercise is made, because the defaults are chosen at that moment.
    f.Settings().ImperialMeasures = imperial ? 1 : 0;
    auto e = f.Exercise();
    EXPECT_EQ(e->ExerciseType, exercise::kRandomAngle);
    EXPECT_EQ(e->Stand, 3);
    EXPECT_EQ(e->yardage, 16);
    EXPECT_DOUBLE_EQ(e->TrapAngle, 17.14);
    EXPECT_DOUBLE_EQ(e->PointingAccuracy, imperial ? 0.0508 : 0.1);
    EXPECT_DOUBLE_EQ(e->MinHitDistance, imperial ? 22.86 : 25.0);
    EXPECT_DOUBLE_EQ(e->MaxHitDistance, imperial ? 32.004 : 35.0);
    EXPECT_EQ(e->gun.GunType, gun::kShotgun);
    EXPECT_EQ(e->gun.name, L"Exercise gun");
  }
}

// Writing changes the exercise itself: minimum and maximum height take the intermediate height, so
// 1.0 becomes 3.0 both in the text and in the object.
TEST(Exercise, WriteMakesTheHeightsEqualAndWritesEveryRowInOrder) {
  TrainingFixture f;
  auto e = f.Exercise();
  e->Name = L"Drill";
  e->IntermediateHeight = 3.0;
  e->MinimumHeight = 1.0;
  e->AddTarget(4, 2);
  const std::string text = WrittenBlock(*e);
  EXPECT_DOUBLE_EQ(e->MinimumHeight, 3.0);
  EXPECT_DOUBLE_EQ(e->MaximumHeight, 3.0);
  // The block opens with a UTF-8 byte order mark and an empty line; rfind at position 0 pins this
  // to the very start.
  EXPECT_EQ(text.rfind("\xEF\xBB\xBF\r\nName: Drill\r\nExerciseType: 1\r\nLayoutFile: \r\nStand: 3\r\n", 0), 0u);
  // Each piece spans several neighbouring rows, so a row added, dropped or moved between them
  // breaks the match. The last two pieces cross from the target list into the gun and from the gun
  // into the chokes.
  for (const char* row : {"IntermediateHeight: 3.0000\r\nMinimumHeight: 3.0000\r\nMaximumHeight: 3.0000\r\n",
                          "FixedAngles: 0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00\r\n"
                          "FixedAnglesSelected: 0,0,0,0,0,0,0,0,0,0\r\nNumTargets: 1\r\nTarget1: 4,2\r\n"
                          "BarrelLength: 0.9000\r\nGauge: 0.0000\r\nBarrel1choke: 7\r\n",
                          "Barrel2POIAngle: 0.1400\r\nChoke1Range1: 0.0000\r\n"}) {
    EXPECT_NE(text.find(row), std::string::npos) << row;
  }
  const std::string last = "Choke2Spread2: 0.0000\r\n";
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

// The result is 1 when a line starting with "--" ended the block, meaning another may follow, and
// 0 when the text ran out. The targets are pairs of number and repeats in list order.
struct ReadCase {
  const char* name;
  std::string text;
  int result;
  std::vector<std::pair<int, int>> targets;
};

TEST(Exercise, ReadTakesOnlyWhatTheBlockSaysInItsOrder) {
  const std::string wide(400, 'a');
  // NumTargets has to come first and sets which numbers count. With a count of 2, Target0 and
  // Target3 are dropped, while Target2 and Target1 are kept in the order of their lines, not of
  // their numbers. A target line needs exactly two parts.
  const ReadCase cases[] = {
      {"target before its count", "Target1: 4,2\nNumTargets: 1\n", 0, {}},
      {"count 0", "NumTargets: 0\nTarget1: 4,2\n", 0, {}},
      {"numbers outside the count",
       "NumTargets: 2\nTarget0: 1,1\nTarget3: 3,3\nTarget2: 5,1\nTarget1: 6,2\n",
       0,
       {{5, 1}, {6, 2}}},
      {"one and three parts", "NumTargets: 3\nTarget1: 4\nTarget2: 1,0,2\nTarget3: 7,1\n", 0, {{7, 1}}},
      {"a '--' line ends it", "NumTargets: 2\nTarget1: 4,2\n-- Exercise\nTarget2: 7,1\n", 1, {{4, 2}}},
      {"no '--' line", "Name: Only\n", 0, {}},
  };
  TrainingFixture f;
  for (const ReadCase& c : cases) {
    auto e = f.Exercise();
    // A leftover entry that must be gone after every read, even when the block has no target lines
    // at all.
    e->AddTarget(9, 9);
    EXPECT_EQ(ReadBlock(*e, c.text), c.result) << c.name;
    std::vector<std::pair<int, int>> got;
    for (int i = 0; i < e->GetTargetCount(); ++i) {
      int repeats = 0;
      const int target = e->GetTarget(i, &repeats);
      got.emplace_back(target, repeats);
    }
    EXPECT_EQ(got, c.targets) << c.name;
  }
}

TEST(Exercise, ReadKeysAreExactAndLongLinesComeInPieces) {
  TrainingFixture f;
  auto e = f.Exercise();
  e->FixedAngles[2] = 7;
  // The first four lines must all be ignored: two comment styles, a space before the colon, and a
  // key in the wrong case. The angle list is shorter than its array, so the entries after the
  // second keep their values, and a selected flag of 2 is stored as 1.
  ReadBlock(*e,
            "# a comment: Name: no\n' another: Stand: 9\nName : Wrong\nname: wrong\nStand: 4\n"
            "FixedAngles: 5,10\nFixedAnglesSelected: 1,0,2\nTargetSpeed: 1.25\nUnknown: 1\n");
  EXPECT_TRUE(e->Name.IsEmpty());
  EXPECT_EQ(e->Stand, 4);
  EXPECT_DOUBLE_EQ(e->FixedAngles[0], 5);
  EXPECT_DOUBLE_EQ(e->FixedAngles[1], 10);
  EXPECT_DOUBLE_EQ(e->FixedAngles[2], 7);  // left as it was
  EXPECT_EQ(e->FixedAnglesSelected[0], 1);
  EXPECT_EQ(e->FixedAnglesSelected[1], 0);
  EXPECT_EQ(e->FixedAnglesSelected[2], 1);
  EXPECT_DOUBLE_EQ(e->TargetSpeed, 1.25);

  auto wide = f.Exercise();
  ReadBlock(*wide, "Name: " + std::string(400, 'a') + "\nStand: 2\n");
  // Lines are read in pieces of up to 299 characters. Six of the first piece are "Name: ", which
  // leaves 293 for the name; the other 107 characters arrive as a line of their own without a key
  // and are ignored.
  EXPECT_EQ(wide->Name.GetLength(), 299 - 6);  // the rest of the line has no key
  EXPECT_EQ(wide->Stand, 2);
}

TEST(Exercise, ALaunchAngleComesFromTheScriptedNumbers) {
  struct Case {
    int type;
    std::vector<int> numbers;
    double expected;
  };
  // For a random angle the first number sets the size and the second the side: 32767 gives the
  // full 17.14, and 16382 keeps it positive while 16383 makes it negative. The centre line of 2 is
  // then added, giving 19.14 or -15.14. Fixed angles are picked among the selected ones and are
  // not shifted by the centre line, and the highest number must still land on the last selected
  // one.
  const Case cases[] = {
      {exercise::kRandomAngle, {32767, 16382}, 17.14 + 2},
      {exercise::kRandomAngle, {32767, 16383}, -17.14 + 2},
      {exercise::kRandomAngle, {0, 0}, 2},
      {exercise::kFixedAngle, {0}, -5},      // the first selected
      {exercise::kFixedAngle, {32767}, 30},  // the last selected
      {exercise::kLayoutTargets, {}, 11},    // unchanged
  };
  for (const Case& c : cases) {
    TrainingFixture f;
    auto e = f.Exercise();
    e->ExerciseType = c.type;
    e->CentreLine = 2;
    // A value none of the other cases can produce, so that an untouched angle shows in the
    // layout-targets case.
    e->currentAngle = 11;
    e->FixedAngles[0] = -5;
    e->FixedAngles[3] = 12;
    e->FixedAngles[9] = 30;
    e->FixedAnglesSelected[0] = e->FixedAnglesSelected[3] = e->FixedAnglesSelected[9] = 1;
    f.random.numbers = c.numbers;
    EXPECT_NEAR(e->NextAngle(), c.expected, 1e-9);
    EXPECT_NEAR(e->GetCurrentValue(), c.expected, 1e-9);
  }
  // With no angle selected the result is 0, not the 40 stored in the first, unselected place.
  TrainingFixture f;
  auto none = f.Exercise();
  none->ExerciseType = exercise::kFixedAngle;
  none->FixedAngles[0] = 40;
  f.random.numbers = {12345};
  EXPECT_EQ(none->NextAngle(), 0);
}

// Whatever the fields were set to (the wind dialog of a list exercise checks nothing), the delay the
// frame sleeps on its window thread stays within the editors' 20 s, and a wind span beyond 65535
// degrees does not overflow an int.
TEST(Exercise, ReleaseDelayAndWindLieBetweenTheirLimits) {
  struct Case {
    double min, max;
    int r;
    int ms;
  };
  // A maximum below the minimum yields the minimum: 0.5 and 0.3 give 500 ms. The last case shows
  // that the limits are held before the number is drawn between them: 0 to 1e12 becomes 0 to 20 s,
  // whose middle is 10000 ms, whereas limiting the result afterwards would give 20000.
  for (const Case& c : {Case{0.5, 0.3, 32767, 500}, Case{0.2, 0.8, 0, 200}, Case{0.2, 0.8, 32767, 800},
                        Case{0.2, 0.8, 16384, 500}, Case{3600, 3600, 0, 20000}, Case{3e6, 4e9, 32767, 20000},
                        Case{-5, 1, 32767, 1000}, Case{0, 1e12, 16384, 10000}}) {
    TrainingFixture f;
    auto e = f.Exercise();
    e->MinReleaseDelay = c.min;
    e->MaxReleaseDelay = c.max;
    f.random.numbers = {c.r};
    EXPECT_EQ(e->RandomReleaseDelayMs(), c.ms) << c.min << " " << c.max << " " << c.r;
  }
  TrainingFixture f;
  auto e = f.Exercise();
  e->WindDirectionMin = 200;
  e->WindDirectionMax = 280;
  e->WindSpeedMin = 0.5;
  e->WindSpeedMax = 3.25;
  LaunchRecord launch{};
  // A marker value: RandomWind sets direction and speed and must leave the height alone.
  launch.windHeight = 7;
  // Each call takes two numbers, direction first and speed second. The first call therefore gets
  // the highest direction and the lowest speed, the second call the reverse.
  f.random.numbers = {32767, 0, 0, 32767};
  EXPECT_TRUE(e->RandomWind(&launch));
  EXPECT_FLOAT_EQ(launch.windDirection, 280);
  EXPECT_FLOAT_EQ(launch.windSpeed, 0.5);
  EXPECT_FLOAT_EQ(launch.windHeight, 7);
  EXPECT_TRUE(e->RandomWind(&launch));
  EXPECT_FLOAT_EQ(launch.windDirection, 200);
  EXPECT_FLOAT_EQ(launch.windSpeed, 3.25);
  // A span of 100000 times 32767 is about 3.3 thousand million, more than a 32-bit int holds, so
  // the product has to be formed in a wider type.
  e->WindDirectionMin = 0;
  e->WindDirectionMax = 100000;
  f.random.numbers = {32767, 0};
  // Four numbers have already been drawn from this fixture, so the position goes back to the start
  // of the new list.
  f.random.next = 0;
  EXPECT_TRUE(e->RandomWind(&launch));
  EXPECT_FLOAT_EQ(launch.windDirection, 100000);
}

// A received block asks for what no editor could make: an hour's delay on every target (the
// frame sleeps it on its window thread), clays at a thousand times their speed, a wind span that
// overflows, angles round the clock, repeats that cost nothing. Reading holds each to the editors'
// range.
TEST(Exercise, AReceivedBlockIsHeldToTheEditorsRanges) {
  // Exactly one of the two member pointers is set in each case; the one that is not null tells
  // which field to read and whether to compare it as a double or as an int.
  struct Case {
    const char* line;
    double CExercise::*real;
    int CExercise::*integer;
    double expected;
  };
  // Cases come in three sorts: values outside the range, which move to the nearer limit; values
  // inside it, such as 19.5 or -45, which stay as they are; and an unknown exercise type, which
  // falls back to the random angle instead of the nearest type. The height limits 1.524 and 6.096
  // are 5 and 20 feet in metres.
  const Case cases[] = {
      {"MinReleaseDelay: 3600", &CExercise::MinReleaseDelay, nullptr, 20},
      {"MaxReleaseDelay: 3000000000", &CExercise::MaxReleaseDelay, nullptr, 20},
      {"MinReleaseDelay: -2", &CExercise::MinReleaseDelay, nullptr, 0},
      {"MaxReleaseDelay: 19.5", &CExercise::MaxReleaseDelay, nullptr, 19.5},
      {"TargetSpeed: 1000", &CExercise::TargetSpeed, nullptr, 5},
      {"TargetSpeed: 0", &CExercise::TargetSpeed, nullptr, 0.1},
      {"WindSpeedMax: 1e300", &CExercise::WindSpeedMax, nullptr, 60},
      {"WindSpeedMin: -3", &CExercise::WindSpeedMin, nullptr, 0},
      {"CentreLine: -1e6", &CExercise::CentreLine, nullptr, -60},
      {"TrapAngle: 90", &CExercise::TrapAngle, nullptr, 60},
      {"TrapAngle: -45", &CExercise::TrapAngle, nullptr, -45},
      {"IntermediateHeight: 500", &CExercise::IntermediateHeight, nullptr, 6.096},
      {"MinimumHeight: 0", &CExercise::MinimumHeight, nullptr, 1.524},
      {"WindDirectionMax: 2147483647", nullptr, &CExercise::WindDirectionMax, 360},
      {"WindDirectionMin: -70000", nullptr, &CExercise::WindDirectionMin, 0},
      {"WindDirectionMin: 45", nullptr, &CExercise::WindDirectionMin, 45},
      {"ExerciseType: 7", nullptr, &CExercise::ExerciseType, exercise::kRandomAngle},
      {"ExerciseType: 2", nullptr, &CExercise::ExerciseType, exercise::kFixedAngle},
      {"EnablePointingAccuracy: 9", nullptr, &CExercise::EnablePointingAccuracy, exercise::kEngineHit},
      {"EnablePointingAccuracy: 2", nullptr, &CExercise::EnablePointingAccuracy, exercise::kMissDistanceAndRange},
      {"Stand: 0", nullptr, &CExercise::Stand, 1},
      {"Stand: 5000", nullptr, &CExercise::Stand, exercise::kMaxStands},
  };
  TrainingFixture f;
  for (const Case& c : cases) {
    auto e = f.Exercise();
    ReadBlock(*e, std::string("Name: Hostile\n") + c.line + "\n");
    if (c.real != nullptr)
      EXPECT_DOUBLE_EQ((*e).*c.real, c.expected) << c.line;
    else
      EXPECT_EQ((*e).*c.integer, static_cast<int>(c.expected)) << c.line;
  }
  auto e = f.Exercise();
  ReadBlock(*e, "NumTargets: 4\nTarget1: 3,2147483647\nTarget2: 4,-4\nTarget3: 5,150\nTarget4: 6,7\n");
  std::vector<int> repeats;
  for (int i = 0; i < e->GetTargetCount(); ++i) {
    int r = 0;
    e->GetTarget(i, &r);
    repeats.push_back(r);
  }
  // Repeats are held to 0 to 99. A pair whose repeats drop to 0 stays in the list when read; it is
  // passed over later, when the targets are shot.
  EXPECT_EQ(repeats, (std::vector<int>{99, 0, 99, 7}));
  // Written again, the file says what the editors would have written.
  const std::string written = WrittenBlock(*e);
  EXPECT_NE(written.find("Target1: 3,99\r\n"), std::string::npos);
}

TEST(Exercise, AccuracyFollowsItsModeWithEqualValuesCounted) {
  struct Case {
    int mode;
    float miss, range;
    std::uint16_t broken;
    bool accurate;
  };
  // Mode 0, and the unknown mode 7, go by whether the clay broke. Mode 1 looks at the miss
  // distance alone, so a near miss at range 99 with nothing broken still counts. Mode 2 also wants
  // the range from 20 to 40, both ends included. In modes 1 and 2 a broken clay does not help.
  const Case cases[] = {
      {0, 0.0f, 30, 0, false},     {0, 5.0f, 30, 1, true},  {7, 5.0f, 30, 1, true},  {1, 0.25f, 99, 0, true},
      {1, 0.26f, 30, 1, false},    {2, 0.25f, 20, 1, true}, {2, 0.25f, 40, 1, true}, {2, 0.25f, 19.9f, 1, false},
      {2, 0.25f, 40.1f, 1, false}, {2, 0.3f, 30, 1, false},
  };
  TrainingFixture f;
  auto e = f.Exercise();
  e->PointingAccuracy = 0.25f;  // a float's value, as the shot record holds it
  e->MinHitDistance = 20;
  e->MaxHitDistance = 40;
  for (const Case& c : cases) {
    e->EnablePointingAccuracy = c.mode;
    ShotRecord shot{};
    shot.missDistance = c.miss;
    shot.rangeAtTrigger = c.range;
    shot.broken = c.broken;
    EXPECT_EQ(e->IsPointingAccurate(shot), c.accurate) << c.mode << " " << c.miss << " " << c.range;
  }
}

// A layout with one stand and eight targets, so the valid target numbers are 1 to 8. No training
// or marker view is needed, as an exercise of layout targets is applied with null for both.
struct LayoutTargetsFixture : TrainingFixture {
  std::unique_ptr<CWorldDefinition> layout = std::make_unique<CWorldDefinition>(Settings());
  std::unique_ptr<ExercisePlan> plan = Plan(exercise::kLayoutPlan);
  LayoutTargetsFixture() {
    AddStand(*layout, L"Stand", 0, 0, 90);
    for (int i = 0; i < 8; ++i) AddTarget(*layout, 1, 1);
  }
};

TEST(Exercise, ALayoutTargetExerciseFollowsItsOwnList) {
  LayoutTargetsFixture f;
  auto e = f.Exercise();
  e->ExerciseType = exercise::kLayoutTargets;
  e->AddTarget(4, 2);
  e->AddTarget(7, 1);
  e->ApplyToLayout(nullptr, *f.plan, *f.layout, nullptr);
  // Squad order 0 is the list written out: target 4 twice, then target 7 once.
  EXPECT_EQ(f.layout->GetSquadOrder(0)->Targets(), (std::vector<std::int32_t>{4, 4, 7}));
  e->ResetProgress();
  std::vector<int> shot;
  // One round more than the list holds: the fourth call finds the list used up and returns -1,
  // while targetsCounted still goes up.
  for (int i = 0; i < 4; ++i) {
    shot.push_back(e->NextTargetNumber());
    e->CountTarget(0, 0);
  }
  EXPECT_EQ(shot, (std::vector<int>{4, 4, 7, -1}));
  EXPECT_EQ(e->targetsCounted, 4);

  // An empty list must leave an empty squad order, not the order the exercise before it wrote into
  // the same layout.
  auto empty = f.Exercise();
  empty->ExerciseType = exercise::kLayoutTargets;
  empty->ApplyToLayout(nullptr, *f.plan, *f.layout, nullptr);
  EXPECT_EQ(f.layout->GetSquadOrder(0)->GetTargetCount(), 0);
  empty->ResetProgress();
  EXPECT_EQ(empty->NextTargetNumber(), -1);
}

TEST(Exercise, AReceivedListNamesOnlyTheLayoutsTargets) {
  LayoutTargetsFixture f;
  auto e = f.Exercise();
  e->ExerciseType = exercise::kLayoutTargets;
  for (auto [target, repeats] :
       std::vector<std::pair<int, int>>{{0, 1}, {9, 1}, {-3, 2}, {2, 0}, {3, -4}, {8, 150}, {1, 1}})
    e->AddTarget(target, repeats);
  e->ApplyToLayout(nullptr, *f.plan, *f.layout, nullptr);
  const std::vector<std::int32_t>& order = f.layout->GetSquadOrder(0)->Targets();
  // Two pairs survive. Numbers 0, 9 and -3 are not on the layout, and targets 2 and 3 have no
  // repeats to shoot; target 8 is held to 99 of its 150, and target 1 adds one: 99 + 1 = 100.
  ASSERT_EQ(order.size(), 100u);
  EXPECT_EQ(std::count(order.begin(), order.end(), 8), 99);
  EXPECT_EQ(order.back(), 1);
}

// The list as the session shoots it on a layout of eight targets: target 999 and pairs of no
// repeats are passed over, and the targets to pay for are the ones shot.
TEST(Exercise, AListOnALayoutShootsOnlyTheLayoutsTargets) {
  LayoutTargetsFixture f;
  auto e = f.Exercise();
  e->ExerciseType = exercise::kLayoutTargets;
  for (auto [target, repeats] : std::vector<std::pair<int, int>>{{999, 3}, {4, 2}, {0, 1}, {7, 0}, {8, 1}, {-1, 5}})
    e->AddTarget(target, repeats);
  // Before a layout is known only numbers below 1 and empty pairs are passed over.
  e->ResetProgress();
  EXPECT_EQ(e->NextTargetNumber(), 999);
  // Three repeats of 999, two of 4 and one of 8 make 6. Once the layout's eight targets are known,
  // 999 drops out and 3 are left.
  EXPECT_EQ(e->TargetsToShoot(), 6);
  e->SetLayoutTargetCount(f.layout->GetTargetCount());
  // The current target is worked out anew after the count is set, without another ResetProgress.
  // Asking does not advance the list, so the loop below starts at 4 again.
  EXPECT_EQ(e->NextTargetNumber(), 4);
  EXPECT_EQ(e->TargetsToShoot(), 3);
  std::vector<int> shot;
  for (int i = 0; i < 4; ++i) {
    shot.push_back(e->NextTargetNumber());
    e->CountTarget(0, 0);
  }
  EXPECT_EQ(shot, (std::vector<int>{4, 4, 8, -1}));
  // Squad order 0 holds the same.
  e->ApplyToLayout(nullptr, *f.plan, *f.layout, nullptr);
  EXPECT_EQ(f.layout->GetSquadOrder(0)->Targets(), (std::vector<std::int32_t>{4, 4, 8}));
  // Repeats set beyond the editors' (the model allows it) are paid as they are shot.
  auto many = f.Exercise();
  many->AddTarget(1, 2147483647);
  many->AddTarget(2, 2147483647);
  // Each pair is held to 99 before adding, so two of the largest int give 198 and the sum cannot
  // overflow.
  EXPECT_EQ(many->TargetsToShoot(), 198);
}

// An ATA training over a layout with one trap. The single stand at (1, 2) is there to be replaced,
// so a test can tell from the stands whether ApplyToLayout did its work.
struct TrapFixture : TrainingFixture {
  IdCounter ids;
  MultiShooterTraining training{Settings(), ids};
  std::unique_ptr<CWorldDefinition> layout = std::make_unique<CWorldDefinition>(Settings());
  std::unique_ptr<ExercisePlan> plan = Plan(exercise::kTrapPlan);
  MarkerView view;
  TrapFixture() {
    training.SetTrapLayoutType(exercise::kAta);
    AddTraps(*layout, 1);
    AddStand(*layout, L"Old", 1, 2, 3);
  }
};

TEST(Exercise, AnAtaTrainingPutsItsStandsOnTheArcAndMarksEveryYard) {
  TrapFixture f;
  auto e = f.Exercise();
  e->ApplyToLayout(&f.training, *f.plan, *f.layout, &f.view);
  ASSERT_EQ(f.layout->GetStandCount(), 5);
  ASSERT_GE(f.layout->GetTargetCount(), 5);
  const double d16 = 16 * 0.9144;
  for (int j = 0; j < 5; ++j) {
    // Five stands 10.76 degrees apart, centred on the trap's line: 21.52, 10.76, 0, -10.76 and
    // -21.52. Stand 1 at 16 yards (14.63 m) from the trap at (50, 50) comes to about (44.63,
    // 36.39).
    const double angle = 2 * 10.76 - j * 10.76;
    const LayoutStand* s = f.layout->GetStand(j + 1);
    EXPECT_NEAR(s->x, 50 - std::sin(angle * kPi / 180) * d16, 1e-9) << j;
    EXPECT_NEAR(s->y, 50 - std::cos(angle * kPi / 180) * d16, 1e-9) << j;
    EXPECT_NEAR(s->direction, angle, 1e-9);  // towards the trap
    EXPECT_EQ(s->name[0], 0);
    // The first five targets pair up with the stands, all thrown by trap 1 with no second trap.
    const LayoutTarget* t = f.layout->GetTarget(j + 1);
    EXPECT_EQ(t->stand, j + 1);
    EXPECT_EQ(t->firstTrap, 1);
    EXPECT_EQ(t->secondTrap, 0);
    EXPECT_NEAR(t->viewAngle, angle, 1e-9);
  }
  EXPECT_LT(f.layout->GetStand(1)->x, 50);  // stand 1 on the side of positive angles
  // The camera at each stand (and at its target) looks at the trap: the heading's direction,
  // sin across and cos along, is the way from the stand to the trap at (50, 50).
  for (int s = 1; s <= 5; ++s) {
    const LayoutStand* stand = f.layout->GetStand(s);
    for (double heading : {stand->direction, f.layout->GetTarget(s)->viewAngle}) {
      const double h = heading * kPi / 180, dx = 50 - stand->x, dy = 50 - stand->y;
      // The cross product is zero when heading and trap lie on one line, which is also true when
      // facing away; the positive dot product below rules that out.
      EXPECT_NEAR(std::sin(h) * dy - std::cos(h) * dx, 0, 1e-9) << s;
      EXPECT_GT(std::sin(h) * dx + std::cos(h) * dy, 0) << s;
    }
  }
  // Five stands at each yard from 16 to 27 make 5 x 12 = 60 markers, numbered from 1 without gaps.
  ASSERT_EQ(f.view.markers.size(), 60u);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(f.view.markers[static_cast<size_t>(i)].id, i + 1);
  const auto& last = f.view.markers.back();  // 27 yards, the fifth stand
  const double angle = -2 * 10.76;
  EXPECT_NEAR(last.x, 50 - std::sin(angle * kPi / 180) * 27 * 0.9144, 1e-4);
  EXPECT_NEAR(last.y, 50 - std::cos(angle * kPi / 180) * 27 * 0.9144, 1e-4);
  // Old markers are cleared once and the view is redrawn once for the whole set, not per marker.
  EXPECT_EQ(f.view.removals, 1);
  EXPECT_EQ(f.view.invalidations, 1);
}

TEST(Exercise, TheTrainingLayoutsStandWhereTheExercisesPutTheirStands) {
  for (const wchar_t* kind : {L"ata", L"dtl", L"abt"}) {
    TrapFixture f;
    f.Files().AddFolder(f.Settings().InstallFilePath(L"Layouts4"));
    // Stays at ATA for all three layouts, since ApplyToLayout does nothing for another trap layout
    // type.
    f.training.SetTrapLayoutType(exercise::kAta);
    const CString path = f.training.GetTrainingLayoutPath();
    // The ATA path ends in the seven characters "ata.wdf"; cutting them off leaves the stem shared
    // by the three training layouts.
    f.Files().AddFile(path.Left(path.GetLength() - 7) + kind + L".wdf",
                      ShippedFile((std::string("Layouts4/training-") + Utf8(kind) + ".wdf").c_str()));
    CWorldDefinition layout(f.Settings());
    ASSERT_EQ(layout.Load(path.Left(path.GetLength() - 7) + kind + L".wdf", CWorldDefinition::kLoadReportErrors), 0);
    EXPECT_TRUE(f.app.platform.boxes.empty()) << Utf8(kind);
    ASSERT_EQ(layout.GetTrapCount(), 1);
    EXPECT_EQ(layout.GetTrap(1)->x, 50);
    EXPECT_EQ(layout.GetTrap(1)->y, 50);
    EXPECT_GT(layout.GetTrap(1)->launch[1], 50);  // it throws towards +y
    ASSERT_EQ(layout.GetStandCount(), 5);
    // Copies the stands by value, because ApplyToLayout below rewrites the layout's own.
    std::vector<LayoutStand> loaded;
    for (int s = 1; s <= 5; ++s) loaded.push_back(*layout.GetStand(s));
    auto e = f.Exercise();
    e->ApplyToLayout(&f.training, *f.plan, layout, &f.view);
    for (int s = 1; s <= 5; ++s) {
      EXPECT_NEAR(layout.GetStand(s)->x, loaded[static_cast<size_t>(s - 1)].x, 1e-9) << s;
      EXPECT_NEAR(layout.GetStand(s)->y, loaded[static_cast<size_t>(s - 1)].y, 1e-9) << s;
      EXPECT_NEAR(layout.GetStand(s)->direction, loaded[static_cast<size_t>(s - 1)].direction, 1e-9) << s;
      EXPECT_EQ(layout.GetTarget(s)->stand, s);
    }
  }
}

TEST(Exercise, TooManyStandsAreHeldToTheTableAndTheMarkersStopWhereTheViewRefuses) {
  TrapFixture f;
  f.plan->NumStands = 240;
  auto e = f.Exercise();
  e->ApplyToLayout(&f.training, *f.plan, *f.layout, &f.view);
  EXPECT_EQ(f.layout->GetStandCount(), 100);
  EXPECT_EQ(f.layout->GetTargetCount(), 100);
  EXPECT_EQ(f.view.markers.size(), 240u);
  // At most one number past the 240 markers may be used up, for the marker the view refused. After
  // that refusal no more may be tried.
  EXPECT_LE(f.ids.last, 241);
}

TEST(Exercise, WithoutAnAtaTrainingOrAnEngineNothingHappens) {
  // The three cases are no training at all, a training of another trap type, and a view without
  // its engine. In each the old stand must survive and the view stay untouched.
  for (int c = 0; c < 3; ++c) {
    TrapFixture f;
    if (c == 1) f.training.SetTrapLayoutType(exercise::kDtl);
    if (c == 2) f.view.engine = false;
    auto e = f.Exercise();
    e->ApplyToLayout(c == 0 ? nullptr : &f.training, *f.plan, *f.layout, &f.view);
    EXPECT_EQ(f.layout->GetStandCount(), 1) << c;
    EXPECT_EQ(f.layout->GetStand(1)->x, 1) << c;
    EXPECT_EQ(f.view.removals + f.view.invalidations, 0) << c;
    EXPECT_TRUE(f.view.markers.empty()) << c;
  }
}

TEST(Exercise, PlaceStandsPutsTheShooterAtHisYardage) {
  TrapFixture f;
  f.plan->NumStands = 3;
  f.plan->StandAngle = 20;
  auto e = f.Exercise();
  e->PlaceStands(*f.plan, *f.layout, 20);
  ASSERT_EQ(f.layout->GetStandCount(), 3);
  EXPECT_NEAR(f.layout->GetStand(2)->x, 50, 1e-9);
  // The third argument is the yardage. The middle of three stands has angle 0 and so stands
  // straight behind the trap, 20 yards or 18.288 m away.
  EXPECT_NEAR(f.layout->GetStand(2)->y, 50 - 20 * 0.9144, 1e-9);
  EXPECT_NEAR(f.layout->GetStand(3)->direction, -20, 1e-9);
  e->ExerciseType = exercise::kLayoutTargets;
  e->PlaceStands(*f.plan, *f.layout, 27);
  // For an exercise of layout targets the call changes nothing: 27 yards would have moved the
  // stand to 50 - 24.6888, but it is still at 20 yards.
  EXPECT_NEAR(f.layout->GetStand(2)->y, 50 - 20 * 0.9144, 1e-9);
}

TEST(Exercise, SavedUnderItsNameInTheDataFolderWithTheChokesFilled) {
  TrainingFixture f;
  auto e = f.Exercise();
  EXPECT_EQ(e->Save(), -1);  // an empty name gives no file name
  e->Name = L"A/B:C";
  // Characters that a file name cannot hold become underscores. The name itself is unchanged and
  // comes back from the file as A/B:C.
  EXPECT_EQ(e->MakeFileName(), L"A_B_C");
  e->gun.barrels[0].choke = 9;
  // Saving fills the ranges and spreads of a choke found in the tables, in the exercise as well as
  // in the file. A choke that is not found keeps its values, here the 3 in Choke2Range1.
  e->gun.barrels[1].choke = 5;  // not in the tables
  e->Choke2Range1 = 3;
  ASSERT_EQ(e->Save(), 0);
  const CString path = f.DataPath(L"A_B_C.vkx");
  ASSERT_TRUE(f.Files().HasFile(path));
  // Save leaves filePath empty, while a successful load sets it.
  EXPECT_TRUE(e->filePath.IsEmpty());
  EXPECT_DOUBLE_EQ(e->Choke1Spread2, 1.0);
  EXPECT_DOUBLE_EQ(e->Choke2Range1, 3);

  auto back = f.Exercise();
  ASSERT_EQ(back->LoadExerciseFile(path), 0);
  EXPECT_EQ(back->filePath, path);
  EXPECT_EQ(back->Name, L"A/B:C");
  EXPECT_DOUBLE_EQ(back->Choke1Range1, 30);
  EXPECT_EQ(back->gun.barrels[0].choke, 9);

  auto missing = f.Exercise();
  missing->Name = L"Kept";
  EXPECT_NE(missing->LoadExerciseFile(f.DataPath(L"none.vkx")), 0);
  // A failed load must not half-change the exercise: name and path are as they were.
  EXPECT_EQ(missing->Name, L"Kept");
  EXPECT_TRUE(missing->filePath.IsEmpty());
}

TEST(Exercise, AFailedSaveKeepsTheOldFile) {
  TrainingFixture f;
  auto e = f.Exercise();
  e->Name = L"Drill";
  const CString path = f.DataPath(L"Drill.vkx");
  f.Files().AddFile(path, "old");
  // Makes each write fail with 112 and lets other operations through. SaveAs has to pass that
  // error on and may not empty the old file before the new text is safely written.
  f.Files().fault = [](MemoryFileSystem::Op op, const CString&) { return op == MemoryFileSystem::Op::Write ? 112 : 0; };
  EXPECT_EQ(e->SaveAs(path), 112);
  EXPECT_EQ(f.Files().Bytes(path), "old");
}

TEST(Exercise, ACopyTakesTheValuesTheGunTheLayoutAndTheList) {
  TrainingFixture f;
  auto e = f.Exercise();
  e->Name = L"Source";
  e->TrapAngle = 9;
  e->gun.barrelLength = 0.71;
  e->AddTarget(3, 2);
  e->LayoutFile = L"woodland";
  auto copy = f.Exercise();
  copy->CopyFrom(*e);
  EXPECT_EQ(copy->Name, L"Source");
  EXPECT_DOUBLE_EQ(copy->TrapAngle, 9);
  EXPECT_DOUBLE_EQ(copy->gun.barrelLength, 0.71);
  EXPECT_EQ(copy->GetTarget(0), 3);
  EXPECT_EQ(copy->LayoutFile, L"woodland");
}

TEST(Exercise, TheLayoutFileIsLookedUpSafely) {
  TrainingFixture f;
  const CString layouts = f.Settings().InstallFilePath(L"Layouts4\\");
  struct Case {
    const wchar_t* value;
    CString expected;
  };
  // A bare name is looked up in Layouts4 with .wdf added, and a path on a drive is used as it
  // stands. A network path, or one with ".." in it, is cut to its last part and looked up in
  // Layouts4 too. When that last part is itself "..", or the value is empty, there is no path.
  const Case cases[] = {
      {L"", CString()},
      {L"woodland-game", layouts + L"woodland-game.wdf"},
      {L"D:\\Layouts\\mine.wdf", L"D:\\Layouts\\mine.wdf"},
      {L"\\\\host\\share\\x.wdf", layouts + L"x.wdf"},
      {L"C:\\Layouts\\..\\..\\secret.wdf", layouts + L"secret.wdf"},
      {L"..\\x.wdf", layouts + L"x.wdf"},
      {L"../x.wdf", layouts + L"x.wdf"},
      {L"..", CString()},
      {L"sub\\..", CString()},
  };
  for (const Case& c : cases) EXPECT_EQ(ExerciseLayoutPath(f.Settings(), c.value), c.expected) << Utf8(c.value);
}

}  // namespace
}  // namespace vk::testing
