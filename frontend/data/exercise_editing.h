// What the exercise editors show, check and store apart from their windows: the summaries of a
// layout-target exercise's gun, release delay, wind and accuracy; the name of a new exercise; the
// repeats typed into a target's cell; and the trap exercise editor's fields, their checks in
// order and their storing. Portable; the dialogs are in win/exercise_editor_dlgs.h.
//
//   ExerciseSummary s = WindSummary(exercise, metric, sectionText);
//   texts.SetStringItem(i + 1, s.items[i]) ...;  SetDlgItemText(1193, texts.GetTextWithItems(s.message));
#pragma once
#include <functional>
#include <vector>

#include "data/exercise.h"
#include "platform/core/cstring.h"

class CExercise;
class CGunDetails;
class ExercisePlan;

// Text n of the editor's own message section.
using ExerciseSectionText = std::function<CString(unsigned)>;

namespace exercise_editing {
// Messages of the sections "Exercises" and "TrapExercises".
enum Message : unsigned {
  kCaption = 1,
  kSingleExerciseCaption = 2,
  kMetres = 50,
  kYards = 60,
  kInches = 70,
  kFeet = 71,
  kMetresPerSecond = 90,
  kFeetPerSecond = 91,
  kMinDelayLabel = 112,
  kMaxDelayLabel = 111,
  kSpeedLabel = 110,
  kCentreLineLabel = 120,
  kTrapAngleLabel = 121,
  kHeightLabel = 122,
  kAccuracyLabel = 126,
  kRandomAngleType = 130,
  kFixedAngleType = 131,
  kListColumn = 160,
  kStandEntry = 165,
  kFirstExerciseName = 170,
  kNewExerciseName = 171,
  kNumberedExerciseName = 172,
  kDeleteQuestion = 181,
  kNearestLabel = 182,
  kFarthestLabel = 183,
  kExportTitle = 190,
  kExportFilter = 191,
  kExportFailed = 192,
  kGunSummary = 200,
  kOneDelaySummary = 201,
  kDelayRangeSummary = 202,
  kWindSummary = 203,
  kNoAccuracySummary = 204,
  kAccuracySummary = 205,
  kMaxWindLabel = 220,
  kMinWindLabel = 221,
  kMaxDirectionLabel = 222,
  kMinDirectionLabel = 223,
  kTargetColumn = 120,
  kRepeatsColumn = 121,
  kFirstWindUnit = 90,
  kFirstAccuracyMode = 210,
};
constexpr int kWindUnitCount = 5;
constexpr int kAccuracyModeCount = 3;
constexpr int kMinRepeats = exercise::kMinRepeats;
constexpr int kMaxRepeats = exercise::kMaxRepeats;
}  // namespace exercise_editing

// A summary's message and its items ("!1" is items[0]; an empty item stands for none).
struct ExerciseSummary {
  unsigned message = 0;
  std::vector<CString> items;
};

// Velocities in feet per second unless metric.
ExerciseSummary GunSummary(const CGunDetails& gun, bool metric);
ExerciseSummary ReleaseDelaySummary(const CExercise& exercise);
ExerciseSummary WindSummary(const CExercise& exercise, bool metric, const ExerciseSectionText& text);
ExerciseSummary AccuracySummary(const CExercise& exercise, bool metric, const ExerciseSectionText& text);
// The message with its items put in.
CString SummaryText(const ExerciseSummary& summary, const ExerciseSectionText& text);

// Message 171, or 172 with k = 1, 2, ... while the plan has an exercise of that name (case
// ignored).
CString NewExerciseName(const ExercisePlan& plan, const ExerciseSectionText& text);

// The repeats typed into a cell: a whole number of 1 to 99 (blanks around it allowed); false
// for anything else.
bool ParseTargetRepeats(const CString& text, int& repeats);

// ---- the trap exercise editor's fields ---------------------------------------------------------

enum TrapExerciseControl : int {
  IDC_TRAP_SPEED = 1045,
  IDC_TRAP_MAX_DELAY = 1046,
  IDC_TRAP_MIN_DELAY = 1047,
  IDC_TRAP_MAX_WIND = 1041,
  IDC_TRAP_MIN_WIND = 1042,
  IDC_TRAP_MAX_DIRECTION = 1039,
  IDC_TRAP_MIN_DIRECTION = 1040,
  IDC_TRAP_CENTRE_LINE = 1044,
  IDC_TRAP_ANGLE = 1163,
  IDC_TRAP_HEIGHT = 1166,
  IDC_TRAP_ACCURACY_SIZE = 1301,
  IDC_TRAP_NEAREST = 1302,
  IDC_TRAP_FARTHEST = 1303,
};

// One check of the editor's fields, in the unit shown. An order check refuses first > second
// (control and second control) and names two labels; a range check refuses a value outside
// minimum..maximum and names one.
struct TrapExerciseCheck {
  enum Kind { kOrder, kIntRange, kFloatRange } kind;
  int control;
  int label;
  double minimum = 0;
  double maximum = 0;
  int secondControl = 0;
  int secondLabel = 0;
};

// The checks in their order. Lower limits that are another field's value are that field's
// value as read now (value(control) gives a field as a real, intValue as a whole number).
std::vector<TrapExerciseCheck> TrapExerciseChecks(bool imperial, int accuracyMode,
                                                  const std::function<double(int)>& value);
// The index of the first check the fields fail, or -1.
int FirstFailedTrapCheck(const std::vector<TrapExerciseCheck>& checks, const std::function<double(int)>& value,
                         const std::function<int(int)>& intValue);

// The fields as shown (lengths in the display's units, wind speeds in windUnit).
struct TrapExerciseFields {
  CString name;
  int stand = 1;
  int type = 1;
  int speedPercent = 100;
  double maxDelay = 0, minDelay = 0;
  double minWind = 0, maxWind = 0;
  int windUnit = 0;
  int minDirection = 0, maxDirection = 0;
  double centreLine = 0, trapAngle = 0, height = 0;
  double fixedAngles[10] = {};
  bool fixedSelected[10] = {};
  int accuracyMode = 0;
  double accuracySize = 0, nearest = 0, farthest = 0;
};

// The texts an exercise shows in the fields ("%0.2f" unless whole numbers).
struct TrapExerciseTexts {
  CString speed, maxDelay, minDelay, minWind, maxWind, minDirection, maxDirection;
  CString centreLine, trapAngle, height, accuracySize, nearest, farthest;
  CString fixedAngles[10];
};
TrapExerciseTexts ShowTrapExercise(const CExercise& exercise, bool imperial, int windUnit);

// The fields into the exercise (metres, metres per second; TargetSpeed in single precision).
void StoreTrapExercise(const TrapExerciseFields& fields, bool imperial, CExercise& exercise);

// A wind speed field's text shown in another unit ("%0.2f").
CString ConvertWindSpeedText(double shown, int fromUnit, int toUnit);

// A stand within the plan's stand count: beyond it the last stand (at least 1).
int StandWithinPlan(int stand, int numStands);

// The export's file name: ".vkx" added when the name has no extension; false when the name with
// it would not fit in capacity characters (terminator included).
bool ExportFileName(const CString& chosen, int capacity, CString& path);

// ---- the training plans dialog's rows and import results ------------------------------------
namespace plan_rows {
// Messages of section "TrainingPlans" and "OpenExercise".
enum Message : unsigned { kNoLayout = 130, kImportUnreadable = 132, kImportFailed = 133 };
// How a row came to the list: the layout column is written differently for each.
enum Origin : int { kListed, kNewLayoutPlan, kNewTrapPlan, kCopied, kImported };
}  // namespace plan_rows

// The layout column of a plan's row; empty when the row shows message 130. A listed plan shows its
// layout's file name without folder and without any ".wdf"; rows added later as the dialog adds them.
CString PlanLayoutColumn(const CString& layoutFile, int planType, plan_rows::Origin origin);

// The message an import's result shows: 0 for success, 132 when the failed step's error is 1,
// 133 for any other (inserts: the result's low half, the chosen file, the plan's target file).
unsigned ImportFailureMessage(int result);

// ExercisePlan::DeleteFile for code that sees windows.h, whose macro renames the call.
int DeletePlanFile(ExercisePlan& plan);
