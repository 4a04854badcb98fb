/*
 * Turns exercise settings into editor text and editor fields back into settings, and holds the
 * rules for plan rows, export names and import messages. Summaries pair a message number with
 * ordered items, and SummaryText later merges them through the caller's text lookup. For a trap
 * drill, ShowTrapExercise fills the fields, TrapExerciseChecks builds the rules from what they
 * hold now, FirstFailedTrapCheck applies them, and StoreTrapExercise converts to metres and metres
 * per second. Storing checks nothing itself, so the checks have to run first. The functions share
 * no state and reach the fields only through passed values and callbacks.
 */
#include "data/exercise_editing.h"

#include <cmath>

#include "data/exercise.h"
#include "foundation/number_text.h"
#include "data/exercise_plan.h"
#include "data/gun_details.h"
#include "data/layout_text.h"
#include "foundation/units.h"
#include "foundation/wind_speed.h"

namespace {

namespace ee = exercise_editing;

// The format must hold exactly one floating-point conversion, because the value is passed to
// Format as a double.
CString ExerciseEditingNumber(const wchar_t* format, double value) {
  CString text;
  text.Format(format, value);
  return text;
}

// Items are set as floats unless a format is given.
CString ExerciseEditingFloat(double value) { return ExerciseEditingNumber(L"%0.2f", value); }

}  // namespace

ExerciseSummary GunSummary(const CGunDetails& gun, bool metric) {
  const double scale = metric ? 1.0 : 1.0 / kMetresPerFoot;
  ExerciseSummary s;
  s.message = ee::kGunSummary;
  // Position is meaning here: the two empty strings keep !2 and !5 in place, so the barrels'
  // velocity and angle stay at !3, !4 and !6, !7.
  s.items = {ExerciseEditingFloat(gun.gauge),
             CString(),
             ExerciseEditingFloat(gun.barrels[0].velocity * scale),
             ExerciseEditingFloat(gun.barrels[0].poiAngle),
             CString(),
             ExerciseEditingFloat(gun.barrels[1].velocity * scale),
             ExerciseEditingFloat(gun.barrels[1].poiAngle)};
  return s;
}

ExerciseSummary ReleaseDelaySummary(const CExercise& exercise) {
  ExerciseSummary s;
  // The stored values are compared, not the rounded texts: 0.20 and 0.24 both show as 0.2 but
  // still choose the range message. Both items are filled either way.
  s.message = exercise.MinReleaseDelay == exercise.MaxReleaseDelay ? ee::kOneDelaySummary : ee::kDelayRangeSummary;
  s.items = {ExerciseEditingNumber(L"%0.1f", exercise.MinReleaseDelay),
             ExerciseEditingNumber(L"%0.1f", exercise.MaxReleaseDelay)};
  return s;
}

ExerciseSummary WindSummary(const CExercise& exercise, bool metric, const ExerciseSectionText& text) {
  ExerciseSummary s;
  s.message = ee::kWindSummary;
  if (metric) {
    s.items = {ExerciseEditingFloat(exercise.WindSpeedMin), ExerciseEditingFloat(exercise.WindSpeedMax),
               text(ee::kMetresPerSecond)};
  } else {
    s.items = {ExerciseEditingNumber(L"%0.1f", exercise.WindSpeedMin / kMetresPerFoot),
               ExerciseEditingNumber(L"%0.1f", exercise.WindSpeedMax / kMetresPerFoot), text(ee::kFeetPerSecond)};
  }
  // The directions follow the three speed items in both branches, so they are !4 and !5 whichever
  // units are shown.
  s.items.push_back(IntText(exercise.WindDirectionMin));
  s.items.push_back(IntText(exercise.WindDirectionMax));
  return s;
}

ExerciseSummary AccuracySummary(const CExercise& exercise, bool metric, const ExerciseSectionText& text) {
  ExerciseSummary s;
  // Mode 0 needs no items; any other mode lists the size and both distances.
  if (exercise.EnablePointingAccuracy == 0) {
    s.message = ee::kNoAccuracySummary;
    return s;
  }
  s.message = ee::kAccuracySummary;
  if (metric) {
    s.items = {ExerciseEditingNumber(L"%0.2f", exercise.PointingAccuracy), text(ee::kMetres),
               ExerciseEditingNumber(L"%0.1f", exercise.MinHitDistance),
               ExerciseEditingNumber(L"%0.1f", exercise.MaxHitDistance), text(ee::kMetres)};
  } else {
    s.items = {ExerciseEditingNumber(L"%0.1f", exercise.PointingAccuracy / kMetresPerInch), text(ee::kInches),
               ExerciseEditingNumber(L"%0.1f", exercise.MinHitDistance / kMetresPerYard),
               ExerciseEditingNumber(L"%0.1f", exercise.MaxHitDistance / kMetresPerYard), text(ee::kYards)};
  }
  return s;
}

CString SummaryText(const ExerciseSummary& summary, const ExerciseSectionText& text) {
  return SubstituteItems(text(summary.message), summary.items);
}

CString NewExerciseName(const ExercisePlan& plan, const ExerciseSectionText& text) {
  CString name = text(ee::kNewExerciseName);
  // The unnumbered name is tried first, then k counts up to the first free one: with the plain
  // name and number 1 taken, the result carries 2. Message 172 must contain its item, since the
  // loop ends only when a changed k gives a changed name.
  for (int k = 1; plan.HasExerciseNamed(name); ++k)
    name = SubstituteItems(text(ee::kNumberedExerciseName), {IntText(k)});
  return name;
}

// Writes repeats only on success, so a refused text leaves the caller's value alone. A sign, a
// decimal point or a second number stops the digit scan and is refused by the final test.
bool ParseTargetRepeats(const CString& text, int& repeats) {
  const wchar_t* p = text.GetString();
  while (*p == L' ' || *p == L'\t') ++p;
  int value = 0;
  int digits = 0;
  for (; *p >= L'0' && *p <= L'9'; ++p) {
    // Three digits at most keep value under 1000, so it cannot overflow. Leading zeros count: 007
    // gives 7, 0007 is refused.
    if (++digits > 3) return false;
    value = value * 10 + (*p - L'0');
  }
  while (*p == L' ' || *p == L'\t') ++p;
  if (digits == 0 || *p != 0 || value < ee::kMinRepeats || value > ee::kMaxRepeats) return false;
  repeats = value;
  return true;
}

// ---- the trap exercise editor ---------------------------------------------------------------------

std::vector<TrapExerciseCheck> TrapExerciseChecks(bool imperial, int accuracyMode,
                                                  const std::function<double(int)>& value) {
  using C = TrapExerciseCheck;
  // The model's ranges (exercise.h), which a file read is held to, in the units shown.
  const double delay = exercise::kLongestReleaseDelay;
  // No wind unit is passed in, so this limit applies to the number shown, whichever unit the field
  // uses.
  const double wind = exercise::kStrongestWind;
  const double direction = exercise::kHighestWindDirection;
  const double angle = exercise::kWidestAngle;
  // Limits taken from value() are fixed when the list is built, so build it again after a field
  // changes. The order checks come first: delays of 25 and 20 are reported as out of order (index
  // 0), not as a minimum above 20 (index 2). The two wind directions have no order check, so 350
  // to 10 passes.
  std::vector<C> checks = {
      {C::kOrder, IDC_TRAP_MIN_DELAY, ee::kMinDelayLabel, 0, 0, IDC_TRAP_MAX_DELAY, ee::kMaxDelayLabel},
      {C::kOrder, IDC_TRAP_MIN_WIND, ee::kMinWindLabel, 0, 0, IDC_TRAP_MAX_WIND, ee::kMaxWindLabel},
      {C::kFloatRange, IDC_TRAP_MIN_DELAY, ee::kMinDelayLabel, 0, delay},
      {C::kFloatRange, IDC_TRAP_MAX_DELAY, ee::kMaxDelayLabel, value(IDC_TRAP_MIN_DELAY), delay},
      {C::kIntRange, IDC_TRAP_SPEED, ee::kSpeedLabel, exercise::kSlowestTarget * 100, exercise::kFastestTarget * 100},
      {C::kFloatRange, IDC_TRAP_MIN_WIND, ee::kMinWindLabel, 0, wind},
      {C::kFloatRange, IDC_TRAP_MAX_WIND, ee::kMaxWindLabel, value(IDC_TRAP_MIN_WIND), wind},
      {C::kIntRange, IDC_TRAP_MAX_DIRECTION, ee::kMaxDirectionLabel, 0, direction},
      {C::kIntRange, IDC_TRAP_MIN_DIRECTION, ee::kMinDirectionLabel, 0, direction},
      {C::kIntRange, IDC_TRAP_CENTRE_LINE, ee::kCentreLineLabel, -angle, angle},
      {C::kIntRange, IDC_TRAP_ANGLE, ee::kTrapAngleLabel, -angle, angle},
      {C::kFloatRange, IDC_TRAP_HEIGHT, ee::kHeightLabel, imperial ? 5.0 : 1.6, imperial ? 20.0 : 6.0},
  };
  // Fields the chosen mode does not use get no check, so an odd nearest distance cannot block mode
  // 1.
  if (accuracyMode == 1 || accuracyMode == 2)
    checks.push_back(
        {C::kFloatRange, IDC_TRAP_ACCURACY_SIZE, ee::kAccuracyLabel, imperial ? 1.0 : 0.05, imperial ? 40.0 : 2.0});
  if (accuracyMode == 2) {
    checks.push_back({C::kFloatRange, IDC_TRAP_NEAREST, ee::kNearestLabel, 0, 100});
    // Nearest as the lower limit takes the place of an order check: nearest 30 with farthest 20
    // fails here.
    checks.push_back({C::kFloatRange, IDC_TRAP_FARTHEST, ee::kFarthestLabel, value(IDC_TRAP_NEAREST), 100});
  }
  return checks;
}

int FirstFailedTrapCheck(const std::vector<TrapExerciseCheck>& checks, const std::function<double(int)>& value,
                         const std::function<int(int)>& intValue) {
  for (std::size_t i = 0; i < checks.size(); ++i) {
    const TrapExerciseCheck& c = checks[i];
    bool passes = true;
    switch (c.kind) {
      case TrapExerciseCheck::kOrder:
        // Equal values pass, which is how a fixed delay or wind is entered.
        passes = !(value(c.control) > value(c.secondControl));
        break;
      case TrapExerciseCheck::kIntRange: {
        const int v = intValue(c.control);
        passes = v >= c.minimum && v <= c.maximum;
        break;
      }
      case TrapExerciseCheck::kFloatRange: {
        const double v = value(c.control);
        passes = v >= c.minimum && v <= c.maximum;
        break;
      }
    }
    if (!passes) return static_cast<int>(i);
  }
  return -1;
}

TrapExerciseTexts ShowTrapExercise(const CExercise& exercise, bool imperial, int windUnit) {
  TrapExerciseTexts t;
  // Rounding matters because the speed was stored in single precision: 57 % is held as about
  // 0.56999999, and truncating would show 56.
  t.speed = IntText(static_cast<int>(std::lround(exercise.TargetSpeed * 100.0)));
  t.maxDelay = ExerciseEditingFloat(exercise.MaxReleaseDelay);
  t.minDelay = ExerciseEditingFloat(exercise.MinReleaseDelay);
  t.minWind = ExerciseEditingFloat(WindSpeed(exercise.WindSpeedMin).InUnit(windUnit));
  t.maxWind = ExerciseEditingFloat(WindSpeed(exercise.WindSpeedMax).InUnit(windUnit));
  t.minDirection = IntText(exercise.WindDirectionMin);
  t.maxDirection = IntText(exercise.WindDirectionMax);
  t.centreLine = ExerciseEditingFloat(exercise.CentreLine);
  t.trapAngle = ExerciseEditingFloat(exercise.TrapAngle);
  // The default 2.7432 m shows as 9.00 in feet.
  t.height =
      ExerciseEditingFloat(imperial ? exercise.IntermediateHeight / kMetresPerFoot : exercise.IntermediateHeight);
  t.accuracySize = FormatDistanceText(exercise.PointingAccuracy, kUnitInches, imperial);
  t.nearest = FormatDistanceText(exercise.MinHitDistance, kUnitYards, imperial);
  t.farthest = FormatDistanceText(exercise.MaxHitDistance, kUnitYards, imperial);
  for (int i = 0; i < exercise::kFixedAngleCount; ++i) t.fixedAngles[i] = ExerciseEditingFloat(exercise.FixedAngles[i]);
  return t;
}

// Takes the fields as they are, so call it only after FirstFailedTrapCheck has returned -1. The
// imperial and windUnit values must be those the fields were shown in, or the lengths and speeds
// are scaled wrongly.
void StoreTrapExercise(const TrapExerciseFields& f, bool imperial, CExercise& e) {
  e.Name = f.name;
  e.Stand = f.stand;
  e.ExerciseType = f.type;
  e.TargetSpeed = static_cast<float>(f.speedPercent) / 100.0F;
  e.MaxReleaseDelay = f.maxDelay;
  e.MinReleaseDelay = f.minDelay;
  WindSpeed wind;
  wind.Set(f.minWind, f.windUnit);
  e.WindSpeedMin = wind.MetresPerSecond();
  wind.Set(f.maxWind, f.windUnit);
  e.WindSpeedMax = wind.MetresPerSecond();
  e.WindDirectionMin = f.minDirection;
  e.WindDirectionMax = f.maxDirection;
  e.CentreLine = f.centreLine;
  e.TrapAngle = f.trapAngle;
  // Only the intermediate height is set; MinimumHeight and MaximumHeight keep their old values
  // until the block is written.
  e.IntermediateHeight = imperial ? f.height * kMetresPerFoot : f.height;
  // The field structs size their angle arrays with a literal 10, which has to follow
  // kFixedAngleCount if that changes.
  for (int i = 0; i < exercise::kFixedAngleCount; ++i) {
    e.FixedAnglesSelected[i] = f.fixedSelected[i] ? 1 : 0;
    e.FixedAngles[i] = f.fixedAngles[i];
  }
  e.EnablePointingAccuracy = f.accuracyMode;
  e.PointingAccuracy = imperial ? f.accuracySize * kMetresPerInch : f.accuracySize;
  e.MinHitDistance = imperial ? f.nearest * kMetresPerYard : f.nearest;
  e.MaxHitDistance = imperial ? f.farthest * kMetresPerYard : f.farthest;
}

CString ConvertWindSpeedText(double shown, int fromUnit, int toUnit) {
  WindSpeed wind;
  wind.Set(shown, fromUnit);
  // The text keeps two decimals, so switching units back and forth can shift the last digit.
  return ExerciseEditingFloat(wind.InUnit(toUnit));
}

int StandWithinPlan(int stand, int numStands) {
  // Clamping the count first keeps the result valid for an empty plan: stand 3 of 0 gives 1, stand
  // 7 of 5 gives 5.
  const int last = ClampStandCount(numStands);
  if (stand > last) return last;
  return stand < 1 ? 1 : stand;
}

bool ExportFileName(const CString& chosen, int capacity, CString& path) {
  path = chosen;
  const int slash = path.ReverseFind(L'\\');
  const int dot = path.ReverseFind(L'.');
  // A dot counts as an extension only after the last backslash: in C:\v1.2\plan the dot is at 5
  // and the slash at 7, so .vkx is added. With neither present both are -1, and it is added too.
  if (dot <= slash) path += L".vkx";
  // Strictly less leaves room for the terminator: 259 characters fit a capacity of 260. path is
  // already changed when this returns false.
  return path.GetLength() < capacity;
}

CString PlanLayoutColumn(const CString& layoutFile, int planType, plan_rows::Origin origin) {
  switch (origin) {
    case plan_rows::kNewLayoutPlan:
      return layoutFile;
    case plan_rows::kNewTrapPlan:
      return CString();
    case plan_rows::kImported:
      return planType == exercise::kTrapPlan ? CString() : layoutFile;
    case plan_rows::kCopied:
      return layoutFile;
    case plan_rows::kListed:
      break;
  }
  // Without a backslash ReverseFind gives -1, so Mid(0) keeps the whole name. The search below
  // runs on a lower-case copy while the deletion works on name, which keeps the case of what
  // remains.
  CString name = layoutFile.Mid(layoutFile.ReverseFind(L'\\') + 1);
  // Every ".wdf", whatever its case: "a.wdf.wdf" is "a".
  for (int at = CString(name).MakeLower().Find(L".wdf"); at >= 0; at = CString(name).MakeLower().Find(L".wdf"))
    name.Delete(at, 4);
  return name;
}

unsigned ImportFailureMessage(int result) {
  if (result == 0) return 0;
  // The high 16 bits choose the message: 0x00010002 gives kImportUnreadable, 0x00020002 gives
  // kImportFailed. The unsigned cast makes the shift fill with zeros for a negative result.
  return (static_cast<unsigned>(result) >> 16) == 1 ? plan_rows::kImportUnreadable : plan_rows::kImportFailed;
}

// Keep windows.h out of this source, or its DeleteFile macro would rename this call as well.
int DeletePlanFile(ExercisePlan& plan) { return plan.DeleteFile(); }
