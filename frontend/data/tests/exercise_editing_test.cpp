/*
 * Checks the logic behind exercise editing without opening a dialog: summaries, new names, field
 * checks, unit conversions, export names and plan rows. An exercise holds metric values; summaries
 * and shown texts convert them on the way out, and StoreTrapExercise converts typed fields on the
 * way in. Mind the flag that picks the measures: true means metric for the summaries, but imperial
 * for the trap checks, for storing and for showing. Wind in the trap editor follows a unit of its
 * own instead of that flag. Tests that need wording take it from message sections loaded by the
 * fixture.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "data/exercise_editing.h"
#include "foundation/wind_speed.h"
#include "training_test_support.h"

namespace vk::testing {
namespace {

namespace ee = exercise_editing;

struct EditingFixture : TrainingFixture {
  EditingFixture() { LoadShippedMessages(app.platform, {L"Exercises", L"TrapExercises"}); }
  // The returned function captures this and the name pointer, so it must not outlive the fixture,
  // and the name must last as long as it does; the tests pass literals.
  ExerciseSectionText Section(const wchar_t* name) {
    return [this, name](unsigned n) { return app.platform.SectionText(name, n); };
  }
};

TEST(ExerciseEditing, SummariesInMetricAndImperialUnits) {
  EditingFixture f;
  auto e = f.Exercise();
  e->gun.gauge = 12;
  e->gun.barrels[0].velocity = 420;
  e->gun.barrels[1].velocity = 400;
  e->WindSpeedMin = 0;
  e->WindSpeedMax = 10;
  e->WindDirectionMin = 90;
  e->WindDirectionMax = 270;
  e->EnablePointingAccuracy = 2;
  e->PointingAccuracy = 0.1;
  e->MinHitDistance = 25;
  e->MaxHitDistance = 35;
  const ExerciseSectionText text = f.Section(L"Exercises");

  const ExerciseSummary gunMetric = GunSummary(e->gun, true);
  const ExerciseSummary gunImperial = GunSummary(e->gun, false);
  EXPECT_EQ(gunMetric.message, 200u);
  EXPECT_EQ(gunMetric.items[0], L"12.00");
  EXPECT_EQ(gunMetric.items[2], L"420.00");
  // 420 m/s divided by 0.3048 is 1377.95 ft/s. Item 2 is the first barrel's velocity and item 5
  // the second's.
  EXPECT_EQ(gunImperial.items[2], L"1377.95");
  EXPECT_EQ(gunImperial.items[5], L"1312.34");

  EXPECT_EQ(SummaryText(WindSummary(*e, true, text), text), L"0.00 to 10.00 m/s, from 90° to 270°");
  // 10 m/s is 32.8 ft/s. The imperial text has one decimal where the metric one has two.
  EXPECT_EQ(SummaryText(WindSummary(*e, false, text), text), L"0.0 to 32.8 ft/s, from 90° to 270°");

  const ExerciseSummary accuracyMetric = AccuracySummary(*e, true, text);
  EXPECT_EQ(accuracyMetric.message, 205u);
  EXPECT_EQ(SummaryText(accuracyMetric, text), L"Within 0.10 m of the pattern's centre, from 25.0 to 35.0 m");
  const ExerciseSummary accuracyImperial = AccuracySummary(*e, false, text);
  // 0.1 m is 3.94 inches and 25 m is 27.34 yards, each cut to one decimal. The size and the
  // distances have separate units, so items 1 and 4 differ.
  EXPECT_EQ(accuracyImperial.items[0], L"3.9");
  EXPECT_EQ(accuracyImperial.items[1], L"in");
  EXPECT_EQ(accuracyImperial.items[2], L"27.3");
  EXPECT_EQ(accuracyImperial.items[4], L"yd");
  // With the accuracy criteria off, a different message is chosen although the size and distances
  // are still set.
  e->EnablePointingAccuracy = 0;
  EXPECT_EQ(AccuracySummary(*e, true, text).message, 204u);

  // Equal delays are shown as one value; as soon as they differ, message 202 gives both ends.
  e->MinReleaseDelay = e->MaxReleaseDelay = 0.5;
  EXPECT_EQ(SummaryText(ReleaseDelaySummary(*e), text), L"0.5 s");
  e->MaxReleaseDelay = 1.5;
  const ExerciseSummary range = ReleaseDelaySummary(*e);
  EXPECT_EQ(range.message, 202u);
  EXPECT_EQ(SummaryText(range, text), L"0.5 to 1.5 s");
}

TEST(ExerciseEditing, NewNamesSkipTakenOnesWithoutRegardToCase) {
  EditingFixture f;
  auto plan = f.Plan();
  const ExerciseSectionText text = f.Section(L"Exercises");
  EXPECT_EQ(NewExerciseName(*plan, text), L"New exercise");
  // The comparison ignores case, so this takes "New exercise" and the search goes on to the suffix
  // 1. Once that is taken as well, 2 is the first free number.
  plan->AddExercise(plan->MakeExercise())->Name = L"NEW EXERCISE";
  EXPECT_EQ(NewExerciseName(*plan, text), L"New exercise 1");
  plan->AddExercise(plan->MakeExercise())->Name = L"new exercise 1";
  EXPECT_EQ(NewExerciseName(*plan, text), L"New exercise 2");
}

TEST(ExerciseEditing, RepeatsAreWholeNumbersOfOneToNinetyNine) {
  // Spaces around the number are accepted, but trailing letters and exponents are not. "000004" is
  // refused although its value is 4, so the form of the text counts as well as its value.
  const struct {
    const wchar_t* text;
    bool taken;
    int repeats;
  } cases[] = {{L"4", true, 4},    {L" 99 ", true, 99}, {L"1", true, 1},       {L"0", false, 0},
               {L"100", false, 0}, {L"abc", false, 0},  {L"-3", false, 0},     {L"", false, 0},
               {L"4x", false, 0},  {L"1e3", false, 0},  {L"000004", false, 0}, {L"1000000000", false, 0}};
  for (const auto& c : cases) {
    // A marker no case can produce: a refused text must leave the caller's variable untouched.
    int repeats = -7;
    EXPECT_EQ(ParseTargetRepeats(c.text, repeats), c.taken) << c.text;
    EXPECT_EQ(repeats, c.taken ? c.repeats : -7) << c.text;
  }
}

// The trap editor's fields by control, as the dialog would read them.
struct TrapFields {
  // A set that passes in metric measures, so a test case lists only what it changes.
  std::map<int, double> values = {
      {IDC_TRAP_SPEED, 100},  {IDC_TRAP_MAX_DELAY, 0.5},     {IDC_TRAP_MIN_DELAY, 0.2},     {IDC_TRAP_MAX_WIND, 5},
      {IDC_TRAP_MIN_WIND, 0}, {IDC_TRAP_MAX_DIRECTION, 270}, {IDC_TRAP_MIN_DIRECTION, 90},  {IDC_TRAP_CENTRE_LINE, 0},
      {IDC_TRAP_ANGLE, 17},   {IDC_TRAP_HEIGHT, 2.7},        {IDC_TRAP_ACCURACY_SIZE, 0.1}, {IDC_TRAP_NEAREST, 25},
      {IDC_TRAP_FARTHEST, 35}};
  // The label of the first refused check (for an order check, its first label), or 0.
  int Refused(bool imperial, int accuracyMode) {
    // The map's operator[] adds a missing control with the value 0, so a check on a control left
    // out above would silently see 0.
    auto value = [this](int id) { return values[id]; };
    auto intValue = [this](int id) { return static_cast<int>(values[id]); };
    const auto checks = TrapExerciseChecks(imperial, accuracyMode, value);
    const int i = FirstFailedTrapCheck(checks, value, intValue);
    // A negative index means that no check failed. Returning 0 for it works because the labels
    // expected below are compared as nonzero numbers.
    return i < 0 ? 0 : checks[static_cast<size_t>(i)].label;
  }
};

TEST(ExerciseEditing, TrapChecksRefuseTheFirstWrongFieldInOrder) {
  // The speed limits are inclusive: 10 and 500 pass, 9 and 501 do not. Order checks run before
  // ranges: with minimum wind 70, maximum 65 and speed 1, all out of range, the minimum wind is
  // still the one refused. Accuracy mode 0 checks neither size nor distances, mode 1 checks the
  // size alone, and mode 2 brings in the distances.
  const struct {
    const char* name;
    std::map<int, double> changes;
    bool imperial;
    int accuracyMode;
    int refusedLabel;
  } cases[] = {
      {"all good", {}, false, 2, 0},
      {"speed 9", {{IDC_TRAP_SPEED, 9}}, false, 0, ee::kSpeedLabel},
      {"speed 501", {{IDC_TRAP_SPEED, 501}}, false, 0, ee::kSpeedLabel},
      {"speed 10", {{IDC_TRAP_SPEED, 10}}, false, 0, 0},
      {"speed 500", {{IDC_TRAP_SPEED, 500}}, false, 0, 0},
      {"delays in the wrong order", {{IDC_TRAP_MIN_DELAY, 1}, {IDC_TRAP_MAX_DELAY, 0.5}}, false, 0, ee::kMinDelayLabel},
      {"min wind above max before any range",
       {{IDC_TRAP_MIN_WIND, 70}, {IDC_TRAP_MAX_WIND, 65}, {IDC_TRAP_SPEED, 1}},
       false,
       0,
       ee::kMinWindLabel},
      {"max wind beyond 60", {{IDC_TRAP_MAX_WIND, 61}}, false, 0, ee::kMaxWindLabel},
      {"two wrong fields: the first", {{IDC_TRAP_SPEED, 9}, {IDC_TRAP_ANGLE, 61}}, false, 0, ee::kSpeedLabel},
      {"direction 361", {{IDC_TRAP_MAX_DIRECTION, 361}}, false, 0, ee::kMaxDirectionLabel},
      {"angle -61", {{IDC_TRAP_ANGLE, -61}}, false, 0, ee::kTrapAngleLabel},
      {"height 1.5 m", {{IDC_TRAP_HEIGHT, 1.5}}, false, 0, ee::kHeightLabel},
      {"height 4.9 ft", {{IDC_TRAP_HEIGHT, 4.9}}, true, 0, ee::kHeightLabel},
      {"height 9 ft", {{IDC_TRAP_HEIGHT, 9}}, true, 0, 0},
      {"size unchecked without criteria", {{IDC_TRAP_ACCURACY_SIZE, 5}}, false, 0, 0},
      {"size 5 m", {{IDC_TRAP_ACCURACY_SIZE, 5}}, false, 1, ee::kAccuracyLabel},
      {"size 3 in", {{IDC_TRAP_ACCURACY_SIZE, 3}}, true, 1, 0},
      {"distances unchecked in mode 1", {{IDC_TRAP_NEAREST, 300}}, false, 1, 0},
      {"nearest 300 in mode 2", {{IDC_TRAP_NEAREST, 300}}, false, 2, ee::kNearestLabel},
      {"farthest below nearest", {{IDC_TRAP_FARTHEST, 20}}, false, 2, ee::kFarthestLabel},
  };
  for (const auto& c : cases) {
    TrapFields fields;
    // The metric height of 2.7 would be refused as feet, where even 4.9 is too low, and would hide
    // the field under test. The case's own changes are applied after this, so they win.
    if (c.imperial) {
      fields.values[IDC_TRAP_HEIGHT] = 9;
      fields.values[IDC_TRAP_ACCURACY_SIZE] = 2;
    }
    for (const auto& change : c.changes) fields.values[change.first] = change.second;
    EXPECT_EQ(fields.Refused(c.imperial, c.accuracyMode), c.refusedLabel) << c.name;
  }
}

TEST(ExerciseEditing, StoringConvertsTheShownUnits) {
  EditingFixture f;
  auto e = f.Exercise();
  TrapExerciseFields fields;
  fields.name = L"Low birds";
  fields.stand = 4;
  fields.type = 2;
  fields.speedPercent = 125;
  fields.minDelay = 0.3;
  fields.maxDelay = 0.9;
  fields.minWind = 36;
  fields.maxWind = 72;
  // The wind is converted by this unit and not by the imperial flag: 36 and 72 km/h divided by 3.6
  // give 10 and 20 m/s.
  fields.windUnit = kWindKilometresPerHour;
  fields.minDirection = 10;
  fields.maxDirection = 20;
  fields.height = 9;
  fields.fixedSelected[3] = true;
  fields.fixedAngles[3] = -12.5;
  fields.accuracyMode = 1;
  fields.accuracySize = 2;
  fields.nearest = 30;
  fields.farthest = 40;
  // With true, height is read as feet, accuracy size as inches and distances as yards: 9 x 0.3048
  // = 2.7432, 2 x 0.0254 = 0.0508 and 30 x 0.9144 = 27.432.
  StoreTrapExercise(fields, true, *e);
  EXPECT_EQ(e->Name, L"Low birds");
  EXPECT_EQ(e->Stand, 4);
  EXPECT_EQ(e->ExerciseType, 2);
  EXPECT_EQ(e->TargetSpeed, 1.25);
  EXPECT_NEAR(e->WindSpeedMin, 10, 1e-9);
  EXPECT_NEAR(e->WindSpeedMax, 20, 1e-9);
  EXPECT_EQ(e->WindDirectionMin, 10);
  EXPECT_EQ(e->WindDirectionMax, 20);
  EXPECT_NEAR(e->IntermediateHeight, 2.7432, 1e-12);
  EXPECT_EQ(e->FixedAnglesSelected[3], 1);
  EXPECT_EQ(e->FixedAngles[3], -12.5);
  EXPECT_EQ(e->EnablePointingAccuracy, 1);
  EXPECT_NEAR(e->PointingAccuracy, 0.0508, 1e-12);
  // Accuracy mode 1 keeps the distances as typed, converted.
  EXPECT_NEAR(e->MinHitDistance, 27.432, 1e-9);
  EXPECT_NEAR(e->MaxHitDistance, 36.576, 1e-9);
  // A speed in single precision, as the file has always held it.
  fields.speedPercent = 30;
  StoreTrapExercise(fields, false, *e);
  // 0.3 has no exact binary form, so the single-precision value widened to double differs from the
  // double 0.3, and this exact comparison tells them apart. The 1.25 above is exact in both and
  // could not.
  EXPECT_EQ(e->TargetSpeed, static_cast<double>(0.3F));
  // The same 9 stored with the flag off is taken as metres, unconverted.
  EXPECT_EQ(e->IntermediateHeight, 9);
}

TEST(ExerciseEditing, ShownTextsAndTheWindUnitSwitch) {
  EditingFixture f;
  auto e = f.Exercise();
  e->TargetSpeed = 1.25;
  e->WindSpeedMin = 10;
  e->WindSpeedMax = 10;
  e->IntermediateHeight = 2.7432;
  e->PointingAccuracy = 0.1;
  e->MinHitDistance = 25;
  const TrapExerciseTexts metric = ShowTrapExercise(*e, false, kWindKilometresPerHour);
  EXPECT_EQ(metric.speed, L"125");
  EXPECT_EQ(metric.minWind, L"36.00");
  EXPECT_EQ(metric.height, L"2.74");
  EXPECT_EQ(metric.accuracySize, L"0.10");
  // Imperial measures with the wind unit in m/s: the wind stays 10.00 while height, size and
  // distance are converted.
  const TrapExerciseTexts imperial = ShowTrapExercise(*e, true, kWindMetresPerSecond);
  EXPECT_EQ(imperial.minWind, L"10.00");
  EXPECT_EQ(imperial.height, L"9.00");
  EXPECT_EQ(imperial.accuracySize, L"3.9");
  EXPECT_EQ(imperial.nearest, L"27.3");
  EXPECT_EQ(ConvertWindSpeedText(10.0, kWindMetresPerSecond, kWindKilometresPerHour), L"36.00");
  EXPECT_EQ(ConvertWindSpeedText(36.0, kWindKilometresPerHour, kWindMetresPerSecond), L"10.00");
}

TEST(ExerciseEditing, StandsBeyondThePlanTakeTheLastAndExportNamesGetTheirExtension) {
  EXPECT_EQ(StandWithinPlan(5, 3), 3);
  EXPECT_EQ(StandWithinPlan(2, 3), 2);
  EXPECT_EQ(StandWithinPlan(0, 3), 1);
  // With no stands at all the lower bound wins, so the result is 1 and not 0.
  EXPECT_EQ(StandWithinPlan(4, 0), 1);
  CString path;
  EXPECT_TRUE(ExportFileName(L"C:\\plans\\drill", 260, path));
  EXPECT_EQ(path, L"C:\\plans\\drill.vkx");
  EXPECT_TRUE(ExportFileName(L"C:\\plans.old\\drill.txt", 260, path));
  EXPECT_EQ(path, L"C:\\plans.old\\drill.txt");
  // The dot in the folder name is no extension; only the part after the last backslash is looked
  // at, so .vkx is added.
  EXPECT_TRUE(ExportFileName(L"C:\\plans.old\\drill", 260, path));
  EXPECT_EQ(path, L"C:\\plans.old\\drill.vkx");
  const CString longName(L'a', 256);
  // 256 characters plus the four of .vkx make 260, leaving no room for a terminating null within
  // 260. With 255 the name and its null fit exactly.
  EXPECT_FALSE(ExportFileName(longName, 260, path));
  EXPECT_TRUE(ExportFileName(CString(L'a', 255), 260, path));
}

TEST(ExerciseEditing, ThePlanRowsLayoutColumnFollowsHowTheRowCameAndImportFailuresPickTheirMessage) {
  // A listed row shows the bare file name: the folder goes, and .wdf goes in either case and even
  // when doubled. New, copied and imported layout plans show the path exactly as given. A trap
  // plan shows no layout, even when a file is named.
  struct Case {
    const wchar_t* layoutFile;
    int planType;
    plan_rows::Origin origin;
    const wchar_t* shown;  // empty: message 130
  } cases[] = {
      {L"C:\\L\\Sporting 1.wdf", exercise::kLayoutPlan, plan_rows::kListed, L"Sporting 1"},
      {L"a.wdf.wdf", exercise::kLayoutPlan, plan_rows::kListed, L"a"},
      {L"D:\\x\\Mixed.WDF", exercise::kLayoutPlan, plan_rows::kListed, L"Mixed"},
      {L"", exercise::kLayoutPlan, plan_rows::kListed, L""},
      {L"", exercise::kTrapPlan, plan_rows::kListed, L""},
      {L"C:\\L\\Sporting 1.wdf", exercise::kLayoutPlan, plan_rows::kNewLayoutPlan, L"C:\\L\\Sporting 1.wdf"},
      {L"C:\\L\\Sporting 1.wdf", exercise::kLayoutPlan, plan_rows::kCopied, L"C:\\L\\Sporting 1.wdf"},
      {L"", exercise::kLayoutPlan, plan_rows::kCopied, L""},
      {L"", exercise::kTrapPlan, plan_rows::kNewTrapPlan, L""},
      {L"x.wdf", exercise::kTrapPlan, plan_rows::kImported, L""},
      {L"x.wdf", exercise::kLayoutPlan, plan_rows::kImported, L"x.wdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layoutFile);
    EXPECT_EQ(PlanLayoutColumn(c.layoutFile, c.planType, c.origin), c.shown);
  }
  EXPECT_EQ(ImportFailureMessage(0), 0u);
  // The reason for a failed import sits above the low 16 bits. Reason 1 has its own message,
  // reasons 2 and 5 share 133, and a result of 0 brings no message.
  EXPECT_EQ(ImportFailureMessage(exercise::kImportFailed | (1 << 16)), 132u);
  EXPECT_EQ(ImportFailureMessage(exercise::kImportFailed | (2 << 16)), 133u);
  EXPECT_EQ(ImportFailureMessage(exercise::kImportFailed | (5 << 16)), 133u);  // once silent
}

}  // namespace
}  // namespace vk::testing
