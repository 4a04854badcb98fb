// CExercise: one drill of a training plan, either a run of a layout's targets or a trap drill
// whose clays leave one trap at a random or a chosen angle, with its own gun, release delay,
// wind and accuracy rule, and its progress while it is shot.
//
// Its settings are one block of "Key: value" lines: alone in an exported exercise file, or after
// a "-- Exercise" line in a plan file (ExercisePlan). Both end in ".vkx" and are UTF-8 text with
// a byte-order mark and CR LF lines (CTextFile); reals are written with a point.
//
//   CExercise e(settings, random);
//   e.LoadExerciseFile(path);          // 0, or the file's error
//   double angle = e.NextAngle();      // before each trap target
//   e.CountTarget(0, 0);               // after it
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "data/engine_id_source.h"
#include "data/gun_details.h"
#include "platform/core/cstring.h"

class CAppData;
class CTextFile;
class CWorldDefinition;
class ExercisePlan;
class MultiShooterTraining;
class RandomSource;
struct LaunchRecord;
struct ShotRecord;

// A 3D view as an exercise draws its stand markers in it (the frame adapts each of its views).
class ExerciseStandView {
 public:
  virtual ~ExerciseStandView() = default;
  virtual bool HasEngine() = 0;
  virtual void RemoveStandMarkers() = 0;
  // False when the view refuses the marker (it holds only so many).
  virtual bool AddStandMarker(int id, float x, float y) = 0;
  virtual void Invalidate() = 0;
};

// The lines of a block file in pieces of at most so many characters (a longer line gives
// several pieces, each handled as a line). A plan's header and its exercises share one reader.
class BlockLineReader {
 public:
  explicit BlockLineReader(CTextFile& file) : m_file(file) {}
  bool Next(CString& piece, int limit);

 private:
  CTextFile& m_file;
  CString m_pending;  // the rest of the line being read
};

namespace exercise {
enum Type : int { kLayoutTargets = 0, kRandomAngle = 1, kFixedAngle = 2 };
enum Accuracy : int { kEngineHit = 0, kMissDistance = 1, kMissDistanceAndRange = 2 };
constexpr int kFixedAngleCount = 10;
constexpr int kMaxStands = 100;  // the layout's stand table
constexpr int kLineLimit = 299;  // characters of a block's line; longer ones are read in pieces
constexpr double kYard = 0.9144;
// Where the training layouts put their trap, in layout coordinates.
constexpr double kTrapX = 50.0;
constexpr double kTrapY = 50.0;
// The error a file that cannot be opened gives (the system's "file not found").
constexpr int kOpenError = 2;

// What the exercise editors let a user give. A block read from a file is held to the same, so a
// received plan cannot ask for what no editor could make: an hour's release delay on every target,
// a wind span that overflows, a list that costs no credit.
constexpr double kLongestReleaseDelay = 20;  // seconds
constexpr double kSlowestTarget = 0.1;       // TargetSpeed: the editor's 10 to 500 %
constexpr double kFastestTarget = 5.0;
constexpr int kHighestWindDirection = 360;  // degrees, from 0
constexpr double kStrongestWind = 60;       // m/s: the editor's 60 in its largest unit
constexpr double kWidestAngle = 60;         // CentreLine and TrapAngle, either side of 0
constexpr double kLowestHeight = 1.524;     // IntermediateHeight: 5 ft ...
constexpr double kHighestHeight = 6.096;    // ... to 20 ft (the metric editor's 1.6 to 6 m lie inside)
constexpr int kMinRepeats = 1;              // of a pair; a pair of none is passed over
constexpr int kMaxRepeats = 99;
}  // namespace exercise

// A real as the exercise and plan files hold it ("%0.4f", "%0.2f"): a point whatever the locale.
CString ExerciseFileReal(double value, const wchar_t* format);

// NumStands as a layout can take it: 1..100.
int ClampStandCount(int stands);

// The file name of a name: every character below 32 and < > : " / \ | ? * becomes '_'.
CString MakeSafeFileName(const CString& name);

// The layout file a "LayoutFile" value names: a bare name is the install folder's "Layouts4\"
// name ".wdf"; an absolute local path (drive letter, no "..") stands as it is; any other path (a
// share, a relative path, a climb out of a folder) only by its file name in "Layouts4\". Empty
// when nothing is left to name.
CString ExerciseLayoutPath(const CAppData& settings, const CString& layoutFile);

class CExercise {
 public:
  // Imperial defaults when the setting ImperialMeasures is above 0 now. The settings give the
  // folders, the files and the choke tables; random numbers come from random. Both must outlive
  // the exercise.
  CExercise(CAppData& settings, RandomSource& random);
  ~CExercise();
  CExercise(const CExercise&) = delete;
  CExercise& operator=(const CExercise&) = delete;

  CString Name;
  CString filePath;  // the single-exercise file it was loaded from; not written
  int ExerciseType = exercise::kRandomAngle;
  int Stand = 3;
  int yardage = 16;  // set by a training; not written
  double TargetSpeed = 1.0;
  double MinReleaseDelay = 0.2;
  double MaxReleaseDelay = 0.2;
  int WindDirectionMin = 270;
  int WindDirectionMax = 270;
  double WindSpeedMin = 0;
  double WindSpeedMax = 0;
  double CentreLine = 0;
  double TrapAngle = 17.14;
  double IntermediateHeight = 2.7432;
  double MinimumHeight = 2.7432;
  double MaximumHeight = 2.7432;
  double FixedAngles[exercise::kFixedAngleCount] = {};
  std::uint8_t FixedAnglesSelected[exercise::kFixedAngleCount] = {};
  int targetsCounted = 0;
  double currentAngle = 0;
  int EnablePointingAccuracy = exercise::kEngineHit;
  double PointingAccuracy;
  double MinHitDistance;
  double MaxHitDistance;
  CGunDetails gun;  // the exercise gun
  double Choke1Range1 = 0, Choke1Spread1 = 0, Choke1Range2 = 0, Choke1Spread2 = 0;
  double Choke2Range1 = 0, Choke2Spread1 = 0, Choke2Range2 = 0, Choke2Spread2 = 0;
  CString LayoutFile;

  // ---- the block ----------------------------------------------------------------------------
  // One block from the file, held to the editors' ranges (HoldToEditorRanges): 1 when a "--"
  // line ended it, 0 at the end of the file.
  int Read(CTextFile& file);
  int Read(BlockLineReader& reader);
  // The block, heights made equal first; false when the file refused a line.
  bool Write(CTextFile& file);
  // 0, or the file's error with nothing changed; keeps the path.
  int LoadExerciseFile(const CString& path);
  // Fills the choke ranges, then replaces the file whole (SaveFileSafely): 0, or the error of
  // the step that failed, the old file kept.
  int SaveAs(const CString& path);
  // To filePath, else to the data folder under MakeFileName() + ".vkx"; -1 for a name that
  // gives no file name. filePath stays as it is.
  int Save();
  CString MakeFileName() const { return MakeSafeFileName(Name); }
  // Only while Choke1Spread2 is 0: the pattern values of the gun's two chokes from the tables.
  void FillChokeRanges();
  // Every value an editor limits brought within its range (an unknown type or accuracy mode
  // becomes the default one, repeats 0 to kMaxRepeats).
  void HoldToEditorRanges();

  // ---- the target list ----------------------------------------------------------------------
  void AddTarget(int target, int repeats) { m_targets.emplace_back(target, repeats); }
  void ClearTargets() { m_targets.clear(); }
  void SetTargetRepeats(int index, int repeats);
  int GetTargetCount() const { return static_cast<int>(m_targets.size()); }
  // The target number of pair index (and its repeats); -1 outside the list.
  int GetTarget(int index, int* repeats = nullptr) const;
  int GetListIndex() const { return m_listIndex; }

  // ---- while it is shot ---------------------------------------------------------------------
  // The number of targets of the layout the list is shot on (-1, as made: not known yet). Pairs
  // naming a target outside 1..count are passed over from then on, as squad order 0 leaves them
  // out; the current pair moves on when it is one of them.
  void SetLayoutTargetCount(int count);
  // The pair is shot: a target of the layout (at least 1 while the layout is not known) and at
  // least one repeat.
  bool ShootsPair(int index) const;
  // The targets the list shoots: the repeats of the pairs it shoots, each at most kMaxRepeats.
  int TargetsToShoot() const;
  // Back to the first pair that is shot.
  void ResetProgress();
  // The current pair's target; -1 past the end of the list.
  int NextTargetNumber() const;
  // One target more; once the current pair's repeats are shot the list moves to the next pair.
  void CountTarget(int first, int second);
  double NextAngle();
  double RandomFixedAngle();
  int RandomReleaseDelayMs();
  // The exercise's wind into the launch; true (the launch carries it).
  bool RandomWind(LaunchRecord* launch);
  // Whether the evaluated shot counts as accurate under EnablePointingAccuracy.
  bool IsPointingAccurate(const ShotRecord& shot) const;
  double GetCurrentValue() const { return currentAngle; }

  // Layout-target exercise: squad order 0 becomes the list. Trap exercise of an ATA training on
  // a view with its engine: the plan's stands at 16 yards, a target from each, and a marker at
  // every stand at 16 to 27 yards (until the view refuses one). Otherwise nothing.
  void ApplyToLayout(MultiShooterTraining* training, const ExercisePlan& plan, CWorldDefinition& layout,
                     ExerciseStandView* view);
  // Trap exercise: the plan's stands at yards from the trap.
  void PlaceStands(const ExercisePlan& plan, CWorldDefinition& layout, int yards);
  // The engine's shot parameters while the exercise is current: it changes none of them.
  void ApplyShotParameters(void* /*parameters*/) {}
  // Every value, the gun, the layout file, the list and the progress.
  void CopyFrom(const CExercise& other);

  CAppData& Settings() const { return *m_settings; }

 private:
  CAppData* m_settings;
  RandomSource* m_random;
  void SkipPairsNotShot();

  std::vector<std::pair<int, int>> m_targets;  // target number, repeats
  int m_listIndex = 0;
  int m_repeatsShot = 0;     // of the current pair
  int m_layoutTargets = -1;  // SetLayoutTargetCount
};
