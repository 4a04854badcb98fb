/*
 * Holds one shooting exercise: reads and writes it as keyed text, chooses angles, delays and wind
 * for each throw, judges pointing and sets up the stands or target order of a layout. Read fills
 * the fields and the target list and then holds many of them to the editor's ranges; Write
 * produces the same keys, and Save and SaveAs put them in a file. Progress through the list lives
 * in m_listIndex and m_repeatsShot, which CountTarget moves on. ShootsPair decides which list
 * entries count, so the session, the total and the layout's order agree. For a layout exercise,
 * ApplyToLayout must learn the layout's target count before it builds that order.
 */
#include "data/exercise.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/exercise_plan.h"
#include "data/multi_shooter_training.h"
#include "data/random_source.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/equipment.h"
#include "foundation/file_system.h"
#include "foundation/number_text.h"
#include "foundation/text_file.h"
#include "foundation/text_list.h"
#include "vkgraph.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The formulas below expect draws from 0 to this value; dividing by it lets the largest draw reach
// the upper end of a range exactly.
constexpr int kRandomMax = 32767;
// Marker rings of a training: every yard from 16 to 27.
constexpr int kFirstMarkerYards = 16;
constexpr int kLastMarkerYards = 27;

// The colon counts as well, so a drive-relative name such as "C:field.wdf" is treated as having a
// folder part.
bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/' || c == L':'; }

// Looks for ".." as a whole step between separators or at either end of the path. "C:\a\..\b" has
// one; "C:\a..b" does not, because the dots there belong to a name.
bool HasParentStep(const CString& path) {
  const int n = path.GetLength();
  for (int i = 0; i + 1 < n; ++i) {
    if (path[i] == L'.' && path[i + 1] == L'.' && (i == 0 || IsSeparator(path[i - 1])) &&
        (i + 2 == n || IsSeparator(path[i + 2])))
      return true;
  }
  return false;
}

// Needs a drive letter, a colon and a separator, so "C:\x" passes while "C:x", "\\server\x" and
// "\x" do not. A path that climbs with ".." is refused even when it starts at a drive.
bool IsAbsoluteLocal(const CString& path) {
  if (path.GetLength() < 3) return false;
  const wchar_t d = path[0];
  const bool letter = (d >= L'A' && d <= L'Z') || (d >= L'a' && d <= L'z');
  return letter && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/') && !HasParentStep(path);
}

// Stand j (from 0) of n on the arc a yards-distance in front of the trap: its place, and the
// bearing from it to the trap, which is the way it looks.
struct ArcPlace {
  // The angle is in degrees: 0 for a stand straight in front of the trap, positive towards smaller
  // x.
  double x, y, angle;
};
// Spreads the stands evenly about the centre line, starting at the largest angle. With n = 5 and
// standAngle = 10, half is 20 and the stands get 20, 10, 0, -10 and -20; a single stand gets 0.
ArcPlace StandOnArc(int j, int n, double standAngle, double distance) {
  const double half = (n - 1) * standAngle / 2.0;
  const double angle = half - j * standAngle;
  const double t = angle * kPi / 180.0;
  return {exercise::kTrapX - std::sin(t) * distance, exercise::kTrapY - std::cos(t) * distance, angle};
}

void PlaceStand(LayoutStand& stand, const ArcPlace& place) {
  stand.name[0] = 0;
  stand.x = place.x;
  stand.y = place.y;
  stand.z = 0;
  stand.direction = place.angle;
}

}  // namespace

// Takes a format for exactly one double. A locale may print a decimal comma, which would split a
// number in two in the comma-separated FixedAngles line, so the file always gets a point.
CString ExerciseFileReal(double value, const wchar_t* format) {
  CString text;
  text.Format(format, value);
  text.Replace(L',', L'.');
  return text;
}

int ClampStandCount(int stands) { return std::clamp(stands, 1, exercise::kMaxStands); }

// Replaces control characters and those Windows does not allow in a file name, one for one, so the
// length stays the same: "a/b:c" becomes "a_b_c". An empty name stays empty, which callers have to
// handle.
CString MakeSafeFileName(const CString& name) {
  CString out = name;
  for (int i = 0; i < out.GetLength(); ++i) {
    const wchar_t c = out[i];
    if (c < 32 || c == L'<' || c == L'>' || c == L':' || c == L'"' || c == L'/' || c == L'\\' || c == L'|' ||
        c == L'?' || c == L'*')
      out.SetAt(i, L'_');
  }
  return out;
}

// Turns the layout name stored in an exercise into a path to open. A bare name gets the layouts
// folder and ".wdf"; a full local path is kept; anything else loses its folders. An empty result
// means that no usable file name was left.
CString ExerciseLayoutPath(const CAppData& settings, const CString& layoutFile) {
  if (layoutFile.IsEmpty()) return CString();
  bool hasFolder = false;
  for (int i = 0; i < layoutFile.GetLength(); ++i) hasFolder = hasFolder || IsSeparator(layoutFile[i]);
  if (!hasFolder) {
    if (layoutFile == L"." || layoutFile == L"..") return CString();
    return settings.InstallFilePath((L"Layouts4\\" + layoutFile + L".wdf").GetString());
  }
  if (IsAbsoluteLocal(layoutFile)) return layoutFile;
  // A share, a relative path or a climb out of a folder: only its file name, among the layouts.
  int last = layoutFile.GetLength() - 1;
  while (last >= 0 && !IsSeparator(layoutFile[last])) --last;
  // This name keeps its own extension, unlike a bare one: "..\x\field.wdf" becomes "field.wdf"
  // under Layouts4. When the text ends in a separator nothing is left, and the result is empty.
  const CString name = layoutFile.Mid(last + 1);
  if (name.IsEmpty() || name == L"." || name == L"..") return CString();
  return settings.InstallFilePath((L"Layouts4\\" + name).GetString());
}

// ---- BlockLineReader --------------------------------------------------------------------------

bool BlockLineReader::Next(CString& piece, int limit) {
  // The unread rest of a long line is handed out before the file is read again. It lives in this
  // reader, so blocks that follow each other in one file should share a reader. An empty line
  // still counts as a piece and returns true.
  if (m_pending.IsEmpty() && !m_file.ReadLine(m_pending)) return false;
  if (m_pending.GetLength() <= limit) {
    piece = m_pending;
    m_pending.Empty();
  } else {
    // With a limit of 100, a line of 250 characters comes out as 100, 100 and 50. The limit must
    // be positive, or the pending text would never get shorter.
    piece = m_pending.Left(limit);
    m_pending = m_pending.Mid(limit);
  }
  return true;
}

// ---- CExercise --------------------------------------------------------------------------------

CExercise::CExercise(CAppData& settings, RandomSource& random)
    : PointingAccuracy(settings.ImperialMeasures > 0 ? 0.0508 : 0.1),
      MinHitDistance(settings.ImperialMeasures > 0 ? 22.86 : 25.0),
      MaxHitDistance(settings.ImperialMeasures > 0 ? 32.004 : 35.0),
      gun(settings, gun::kShotgun),
      m_settings(&settings),
      m_random(&random) {
  gun.name = L"Exercise gun";
}

CExercise::~CExercise() = default;

int CExercise::Read(CTextFile& file) {
  BlockLineReader reader(file);
  return Read(reader);
}

// Returns 1 when a line starting with "--" closed the block and 0 when the text ran out first. The
// target list is emptied beforehand, but other fields whose keys are absent keep their present
// values. Progress starts at the first pair even if that one is not shot; ResetProgress or
// SetLayoutTargetCount steps past it.
int CExercise::Read(BlockLineReader& reader) {
  ClearTargets();
  m_listIndex = 0;
  m_repeatsShot = 0;
  int announced = 0;
  // Has no file behind it and serves only to split lines into key and value.
  KeyedTextFile keyed(nullptr, 0);
  struct RealKey {
    const wchar_t* key;
    double* value;
  };
  const RealKey reals[] = {
      {L"TargetSpeed", &TargetSpeed},
      {L"MinReleaseDelay", &MinReleaseDelay},
      {L"MaxReleaseDelay", &MaxReleaseDelay},
      {L"WindSpeedMin", &WindSpeedMin},
      {L"WindSpeedMax", &WindSpeedMax},
      {L"CentreLine", &CentreLine},
      {L"TrapAngle", &TrapAngle},
      {L"IntermediateHeight", &IntermediateHeight},
      {L"MinimumHeight", &MinimumHeight},
      {L"MaximumHeight", &MaximumHeight},
      {L"PointingAccuracy", &PointingAccuracy},
      {L"MinHitDistance", &MinHitDistance},
      {L"MaxHitDistance", &MaxHitDistance},
      {L"BarrelLength", &gun.barrelLength},
      {L"Gauge", &gun.gauge},
      {L"Barrel1velocity", &gun.barrels[0].velocity},
      {L"Barrel1POIDistance", &gun.barrels[0].poiDistance},
      {L"Barrel1POIPercentage", &gun.barrels[0].poiPercentage},
      {L"Barrel1POIHigh", &gun.barrels[0].poiHigh},
      {L"Barrel1POIAngle", &gun.barrels[0].poiAngle},
      {L"Barrel2velocity", &gun.barrels[1].velocity},
      {L"Barrel2POIDistance", &gun.barrels[1].poiDistance},
      {L"Barrel2POIPercentage", &gun.barrels[1].poiPercentage},
      {L"Barrel2POIHigh", &gun.barrels[1].poiHigh},
      {L"Barrel2POIAngle", &gun.barrels[1].poiAngle},
      {L"Choke1Range1", &Choke1Range1},
      {L"Choke1Spread1", &Choke1Spread1},
      {L"Choke1Range2", &Choke1Range2},
      {L"Choke1Spread2", &Choke1Spread2},
      {L"Choke2Range1", &Choke2Range1},
      {L"Choke2Spread1", &Choke2Spread1},
      {L"Choke2Range2", &Choke2Range2},
      {L"Choke2Spread2", &Choke2Spread2},
  };
  struct IntKey {
    const wchar_t* key;
    int* value;
  };
  const IntKey ints[] = {
      {L"ExerciseType", &ExerciseType},
      {L"Stand", &Stand},
      {L"WindDirectionMin", &WindDirectionMin},
      {L"WindDirectionMax", &WindDirectionMax},
      {L"EnablePointingAccuracy", &EnablePointingAccuracy},
      {L"NumTargets", &announced},
      {L"Barrel1choke", &gun.barrels[0].choke},
      {L"Barrel1shotWeight", &gun.barrels[0].shotWeight},
      {L"Barrel1shotSize", &gun.barrels[0].shotSize},
      {L"Barrel1POIOption", &gun.barrels[0].poiOption},
      {L"Barrel2choke", &gun.barrels[1].choke},
      {L"Barrel2shotWeight", &gun.barrels[1].shotWeight},
      {L"Barrel2shotSize", &gun.barrels[1].shotSize},
      {L"Barrel2POIOption", &gun.barrels[1].poiOption},
  };

  int ended = 0;
  for (CString line; reader.Next(line, exercise::kLineLimit);) {
    if (line.GetLength() >= 2 && line[0] == L'-' && line[1] == L'-') {
      ended = 1;
      break;
    }
    if (!keyed.ParseLine(line, L':')) continue;
    const CString& key = keyed.key;
    const CString& value = keyed.value;
    if (key == L"Name") {
      Name = value;
    } else if (key == L"LayoutFile") {
      LayoutFile = value;
    } else if (key == L"FixedAngles" || key == L"FixedAnglesSelected") {
      // Parts beyond the array are ignored, and a shorter list leaves the remaining angles or
      // selections as they were.
      const CTextList parts = KeyedTextFile::SplitValue(value, L',', 0);
      const int n = std::min(parts.GetCount(), exercise::kFixedAngleCount);
      for (int i = 0; i < n; ++i) {
        if (key == L"FixedAngles")
          FixedAngles[i] = TextToReal(parts[i]);
        else
          FixedAnglesSelected[i] = TextToInt(parts[i]) != 0 ? 1 : 0;
      }
    } else if (key.Left(6) == L"Target" && key != L"TargetSpeed") {
      // The number only has to lie within the announced count, so NumTargets must come before the
      // target lines. Pairs are appended in file order: "Target2" read before "Target1" stays
      // first in the list.
      const int number = TextToInt(key.Mid(6));
      const CTextList parts = KeyedTextFile::SplitValue(value, L',', 0);
      if (number >= 1 && number <= announced && parts.GetCount() == 2)
        AddTarget(TextToInt(parts[0]), TextToInt(parts[1]));
    } else {
      bool found = false;
      for (const IntKey& k : ints) {
        if (key == k.key) {
          *k.value = TextToInt(value);
          found = true;
          break;
        }
      }
      // The real keys are tried only when no integer key matched; a key in neither table is passed
      // over without an error.
      for (const RealKey& k : reals) {
        if (found) break;
        if (key == k.key) {
          *k.value = TextToReal(value);
          break;
        }
      }
    }
  }
  // Runs after the whole block because it works on the final values, including the repeats of the
  // pairs just added.
  HoldToEditorRanges();
  return ended;
}

// Brings values from a file within what the editor accepts. An unknown exercise type becomes
// random angles, and an unknown accuracy mode becomes the engine's own verdict. Each value is held
// separately, so a minimum may still exceed its maximum, and code that uses such a pair must cope
// with it.
void CExercise::HoldToEditorRanges() {
  namespace ex = exercise;
  if (ExerciseType != ex::kLayoutTargets && ExerciseType != ex::kFixedAngle) ExerciseType = ex::kRandomAngle;
  Stand = std::clamp(Stand, 1, ex::kMaxStands);
  TargetSpeed = std::clamp(TargetSpeed, ex::kSlowestTarget, ex::kFastestTarget);
  MinReleaseDelay = std::clamp(MinReleaseDelay, 0.0, ex::kLongestReleaseDelay);
  MaxReleaseDelay = std::clamp(MaxReleaseDelay, 0.0, ex::kLongestReleaseDelay);
  WindDirectionMin = std::clamp(WindDirectionMin, 0, ex::kHighestWindDirection);
  WindDirectionMax = std::clamp(WindDirectionMax, 0, ex::kHighestWindDirection);
  WindSpeedMin = std::clamp(WindSpeedMin, 0.0, ex::kStrongestWind);
  WindSpeedMax = std::clamp(WindSpeedMax, 0.0, ex::kStrongestWind);
  CentreLine = std::clamp(CentreLine, -ex::kWidestAngle, ex::kWidestAngle);
  TrapAngle = std::clamp(TrapAngle, -ex::kWidestAngle, ex::kWidestAngle);
  for (double* height : {&IntermediateHeight, &MinimumHeight, &MaximumHeight})
    *height = std::clamp(*height, ex::kLowestHeight, ex::kHighestHeight);
  if (EnablePointingAccuracy != ex::kMissDistance && EnablePointingAccuracy != ex::kMissDistanceAndRange)
    EnablePointingAccuracy = ex::kEngineHit;
  for (auto& pair : m_targets) pair.second = std::clamp(pair.second, 0, ex::kMaxRepeats);
}

bool CExercise::Write(CTextFile& file) {
  // Saving changes the object itself: the intermediate height replaces both other heights before
  // anything is written.
  MinimumHeight = IntermediateHeight;
  MaximumHeight = IntermediateHeight;
  KeyedTextFile out(&file, 0);
  const wchar_t* const f4 = L"%0.4f";
  bool ok = out.WriteRaw(L"\n");
  // The write stands before "&& ok" so that it is still carried out after an earlier failure; the
  // other way round, the first failure would skip the remaining keys. The same order is used for
  // all the writes here.
  const auto real = [&](const wchar_t* key, double v) { ok = out.WriteString(key, ExerciseFileReal(v, f4)) && ok; };
  const auto integer = [&](const wchar_t* key, int v) { ok = out.WriteInt(key, v) && ok; };
  ok = out.WriteString(L"Name", Name) && ok;
  integer(L"ExerciseType", ExerciseType);
  ok = out.WriteString(L"LayoutFile", LayoutFile) && ok;
  integer(L"Stand", Stand);
  real(L"TargetSpeed", TargetSpeed);
  real(L"MinReleaseDelay", MinReleaseDelay);
  real(L"MaxReleaseDelay", MaxReleaseDelay);
  integer(L"WindDirectionMin", WindDirectionMin);
  integer(L"WindDirectionMax", WindDirectionMax);
  real(L"WindSpeedMin", WindSpeedMin);
  real(L"WindSpeedMax", WindSpeedMax);
  real(L"CentreLine", CentreLine);
  real(L"TrapAngle", TrapAngle);
  real(L"IntermediateHeight", IntermediateHeight);
  real(L"MinimumHeight", MinimumHeight);
  real(L"MaximumHeight", MaximumHeight);
  integer(L"EnablePointingAccuracy", EnablePointingAccuracy);
  real(L"PointingAccuracy", PointingAccuracy);
  real(L"MinHitDistance", MinHitDistance);
  real(L"MaxHitDistance", MaxHitDistance);
  CString angles, selected;
  for (int i = 0; i < exercise::kFixedAngleCount; ++i) {
    if (i > 0) {
      angles += L",";
      selected += L",";
    }
    angles += ExerciseFileReal(FixedAngles[i], L"%0.2f");
    selected += FixedAnglesSelected[i] != 0 ? L"1" : L"0";
  }
  ok = out.WriteString(L"FixedAngles", angles) && ok;
  ok = out.WriteString(L"FixedAnglesSelected", selected) && ok;
  // Must precede the target lines, since Read accepts only numbers up to the count announced so
  // far.
  integer(L"NumTargets", GetTargetCount());
  for (int i = 0; i < GetTargetCount(); ++i) {
    CString key, value;
    key.Format(L"Target%d", i + 1);
    value.Format(L"%d,%d", m_targets[static_cast<size_t>(i)].first, m_targets[static_cast<size_t>(i)].second);
    ok = out.WriteString(key, value) && ok;
  }
  real(L"BarrelLength", gun.barrelLength);
  real(L"Gauge", gun.gauge);
  for (int b = 0; b < 2; ++b) {
    const GunBarrel& barrel = gun.barrels[b];
    const CString prefix = b == 0 ? L"Barrel1" : L"Barrel2";
    integer(prefix + L"choke", barrel.choke);
    integer(prefix + L"shotWeight", barrel.shotWeight);
    integer(prefix + L"shotSize", barrel.shotSize);
    real(prefix + L"velocity", barrel.velocity);
    real(prefix + L"POIDistance", barrel.poiDistance);
    integer(prefix + L"POIOption", barrel.poiOption);
    real(prefix + L"POIPercentage", barrel.poiPercentage);
    real(prefix + L"POIHigh", barrel.poiHigh);
    real(prefix + L"POIAngle", barrel.poiAngle);
  }
  real(L"Choke1Range1", Choke1Range1);
  real(L"Choke1Spread1", Choke1Spread1);
  real(L"Choke1Range2", Choke1Range2);
  real(L"Choke1Spread2", Choke1Spread2);
  real(L"Choke2Range1", Choke2Range1);
  real(L"Choke2Spread1", Choke2Spread1);
  real(L"Choke2Range2", Choke2Range2);
  real(L"Choke2Spread2", Choke2Spread2);
  return ok;
}

// The path is remembered only once the bytes have been read, so a failed load leaves the exercise
// and its filePath unchanged. Read's result is not needed, because a file holding a single
// exercise may end without the "--" line.
int CExercise::LoadExerciseFile(const CString& path) {
  std::string bytes;
  if (!m_settings->Platform().Files().ReadAll(path, bytes)) return exercise::kOpenError;
  CTextFile file;
  file.OpenBytes(bytes);
  filePath = path;
  Read(file);
  return 0;
}

int CExercise::SaveAs(const CString& path) {
  // Has to come before Write, so that the file carries the choke figures themselves and not just
  // the keys of chokes in this user's equipment list.
  FillChokeRanges();
  CTextFile file;
  // The text is built in memory first and handed over as a whole. The result is 0 on success; a
  // failure without a code of its own is reported as kOpenError.
  file.OpenMemory();
  Write(file);
  const SaveResult saved = SaveFileSafely(m_settings->Platform().Files(), path, file.WrittenBytes());
  if (saved.ok()) return 0;
  return saved.error != 0 ? saved.error : exercise::kOpenError;
}

// An exercise with a file goes back to it; otherwise one is named by MakeFileName in the data
// folder. Returns -1 when no name could be made, else the result of SaveAs.
int CExercise::Save() {
  if (!filePath.IsEmpty()) return SaveAs(filePath);
  const CString name = MakeFileName();
  if (name.IsEmpty()) return -1;
  return SaveAs(m_settings->DataFilePath((name + L".vkx").GetString()));
}

void CExercise::FillChokeRanges() {
  // This one field stands for all eight: when it is not zero the figures are taken as present, for
  // example from a file, and are kept. A choke key that is not found leaves that barrel's figures
  // as they are.
  if (Choke1Spread2 != 0) return;
  if (const ChokeRecord* c = m_settings->FindChokeByKey(gun.barrels[0].choke)) {
    Choke1Range1 = c->distance1;
    Choke1Spread1 = c->pattern1;
    Choke1Range2 = c->distance2;
    Choke1Spread2 = c->pattern2;
  }
  if (const ChokeRecord* c = m_settings->FindChokeByKey(gun.barrels[1].choke)) {
    Choke2Range1 = c->distance1;
    Choke2Spread1 = c->pattern1;
    Choke2Range2 = c->distance2;
    Choke2Spread2 = c->pattern2;
  }
}

void CExercise::SetTargetRepeats(int index, int repeats) {
  if (index >= 0 && index < GetTargetCount()) m_targets[static_cast<size_t>(index)].second = repeats;
}

// Returns -1 for an index outside the list and then leaves repeats untouched; NextTargetNumber
// relies on this once the list is finished.
int CExercise::GetTarget(int index, int* repeats) const {
  if (index < 0 || index >= GetTargetCount()) return -1;
  if (repeats) *repeats = m_targets[static_cast<size_t>(index)].second;
  return m_targets[static_cast<size_t>(index)].first;
}

// If the current pair cannot be shot with the new count, its repeats are dropped and progress
// moves on. With pairs (5,2) and (2,1) and a layout of 3 targets, the index goes from 0 to 1.
void CExercise::SetLayoutTargetCount(int count) {
  m_layoutTargets = count;
  if (m_listIndex < GetTargetCount() && !ShootsPair(m_listIndex)) {
    m_repeatsShot = 0;
    SkipPairsNotShot();
  }
}

// The single test of whether a pair takes part. Target numbers start at 1, and a negative
// m_layoutTargets means that no upper limit applies.
bool CExercise::ShootsPair(int index) const {
  if (index < 0 || index >= GetTargetCount()) return false;
  const auto& [target, repeats] = m_targets[static_cast<size_t>(index)];
  return repeats >= exercise::kMinRepeats && target >= 1 && (m_layoutTargets < 0 || target <= m_layoutTargets);
}

int CExercise::TargetsToShoot() const {
  // Summed in a wider type and cut to the int range at the end, since a long list of high repeats
  // could exceed an int.
  long long total = 0;
  for (int i = 0; i < GetTargetCount(); ++i)
    if (ShootsPair(i)) total += std::min(m_targets[static_cast<size_t>(i)].second, exercise::kMaxRepeats);
  return static_cast<int>(std::min<long long>(total, std::numeric_limits<int>::max()));
}

void CExercise::ResetProgress() {
  targetsCounted = 0;
  m_listIndex = 0;
  m_repeatsShot = 0;
  SkipPairsNotShot();
}

void CExercise::SkipPairsNotShot() {
  while (m_listIndex < GetTargetCount() && !ShootsPair(m_listIndex)) ++m_listIndex;
}

int CExercise::NextTargetNumber() const { return GetTarget(m_listIndex); }

// The total rises for every call, also when the list is finished or empty. For the pair (4,2), the
// first call leaves one repeat counted and the second moves on to the next pair that is shot.
void CExercise::CountTarget(int /*first*/, int /*second*/) {
  ++targetsCounted;
  if (m_listIndex >= GetTargetCount()) return;
  const int repeats = std::min(m_targets[static_cast<size_t>(m_listIndex)].second, exercise::kMaxRepeats);
  if (++m_repeatsShot >= repeats) {
    ++m_listIndex;
    m_repeatsShot = 0;
    SkipPairsNotShot();
  }
}

double CExercise::NextAngle() {
  if (ExerciseType == exercise::kRandomAngle) {
    // Drawn in separate statements to fix their order: the first gives the size of the offset, the
    // second its sign. With CentreLine 0, TrapAngle 17, r1 = 32767 and r2 = 20000 the angle is
    // -17. A layout exercise draws nothing and keeps currentAngle.
    const int r1 = m_random->Next();
    const int r2 = m_random->Next();
    double offset = TrapAngle * r1 / kRandomMax;
    if (r2 >= 16383) offset = -offset;
    currentAngle = CentreLine + offset;
  } else if (ExerciseType == exercise::kFixedAngle) {
    currentAngle = RandomFixedAngle();
  }
  return currentAngle;
}

double CExercise::RandomFixedAngle() {
  double chosen[exercise::kFixedAngleCount];
  int count = 0;
  // Packs the selected angles together so that one draw can pick among them with equal weight.
  // When none is selected the answer is 0 and no number is drawn.
  for (int i = 0; i < exercise::kFixedAngleCount; ++i)
    if (FixedAnglesSelected[i] != 0) chosen[count++] = FixedAngles[i];
  if (count == 0) return 0;
  const int r = m_random->Next();
  // Dividing by 32768 keeps the highest draw inside the list: with 3 angles, 32767 gives index 2
  // and 20000 gives index 1. The clamp covers a source that returns numbers outside the expected
  // range.
  return chosen[std::clamp(count * r / 32768, 0, count - 1)];
}

int CExercise::RandomReleaseDelayMs() {
  // The frame sleeps this long on its window thread: never beyond what the editor allows.
  const double minimum = std::clamp(MinReleaseDelay, 0.0, exercise::kLongestReleaseDelay);
  const double maximum = std::clamp(MaxReleaseDelay, 0.0, exercise::kLongestReleaseDelay);
  const int base = static_cast<int>(minimum * 1000);
  // Equal or reversed limits give the minimum without using up a random number. Otherwise limits
  // of 1 and 3 seconds with a draw of 16384 give 1000 + 1000 = 2000 ms.
  if (maximum <= minimum) return base;
  const int r = m_random->Next();
  return base + static_cast<int>(r * (maximum - minimum) * 1000 / kRandomMax);
}

bool CExercise::RandomWind(LaunchRecord* launch) {
  // Both numbers are drawn before the null check, so the random sequence advances equally with or
  // without a record to fill.
  const int r1 = m_random->Next();
  const int r2 = m_random->Next();
  if (!launch) return false;
  // The span times a random number of up to 32767 does not fit an int beyond 65535 degrees.
  const long long spread = (static_cast<long long>(WindDirectionMax) - WindDirectionMin) * r1;
  // A draw of 0 gives the minimum and 32767 the maximum. Reversed limits work too, because the
  // span is then negative and the result still lies between them.
  launch->windDirection = static_cast<float>(static_cast<double>(spread) / kRandomMax + WindDirectionMin);
  launch->windSpeed = static_cast<float>((WindSpeedMax - WindSpeedMin) * r2 / kRandomMax + WindSpeedMin);
  return true;
}

// Limits are inclusive. With accuracy 0.1 and distances 25 to 35, a shot missing by 0.08 at range
// 36 passes by miss distance alone but fails when the range counts as well.
bool CExercise::IsPointingAccurate(const ShotRecord& shot) const {
  switch (EnablePointingAccuracy) {
    case exercise::kMissDistance:
      return PointingAccuracy >= shot.missDistance;
    case exercise::kMissDistanceAndRange:
      return PointingAccuracy >= shot.missDistance && shot.rangeAtTrigger >= MinHitDistance &&
             shot.rangeAtTrigger <= MaxHitDistance;
    default:
      return shot.broken != 0;
  }
}

void CExercise::ApplyToLayout(MultiShooterTraining* training, const ExercisePlan& plan, CWorldDefinition& layout,
                              ExerciseStandView* view) {
  if (ExerciseType == exercise::kLayoutTargets) {
    // A received file may name any numbers: only the layout's own targets are shot, here and by
    // the session that follows the list.
    SetLayoutTargetCount(layout.GetTargetCount());
    // The list is unrolled into the first squad order, one entry per shot: pairs (3,2) and (1,1)
    // become 3, 3, 1. Without such an order the layout stays as it was, though its target count
    // has already been taken over.
    CTargetRound* order = layout.GetSquadOrder(0);
    if (!order) return;
    order->RemoveAllTargets();
    for (int i = 0; i < GetTargetCount(); ++i) {
      if (!ShootsPair(i)) continue;
      const auto& [target, repeats] = m_targets[static_cast<size_t>(i)];
      for (int k = 0; k < std::min(repeats, exercise::kMaxRepeats); ++k) order->PushBackInt(target);
    }
    return;
  }
  // For the angle exercises the layout is changed only if there is a training of layout type 0 and
  // a view with a running engine; otherwise its stands are left alone.
  if (!training || training->GetTrapLayoutType() != 0 || !view || !view->HasEngine()) return;
  view->RemoveStandMarkers();
  const int n = ClampStandCount(plan.NumStands);
  layout.SetStandCount(n);
  // Becomes false at the first marker the view refuses. No more are offered after that, but the
  // loop goes on so that the remaining stands and targets still get their places.
  bool viewTakesMarkers = true;
  for (int yards = kFirstMarkerYards; yards <= kLastMarkerYards; ++yards) {
    const double distance = yards * exercise::kYard;
    for (int j = 0; j < n; ++j) {
      const ArcPlace place = StandOnArc(j, n, plan.StandAngle, distance);
      // Only the nearest ring sets the real stands and targets; the farther ones just add markers.
      // Five stands on 12 rings make 60 markers. Target j + 1 belongs to stand j + 1 and looks
      // along that stand's bearing.
      if (yards == kFirstMarkerYards) {
        if (LayoutStand* stand = layout.GetStand(j + 1)) PlaceStand(*stand, place);
        if (LayoutTarget* target = layout.GetTarget(j + 1)) {
          target->name[0] = 0;
          target->stand = j + 1;
          target->firstTrap = 1;
          target->secondTrap = 0;
          target->markedTrap = 0;
          target->kind = 0;
          target->viewAngle = place.angle;
        }
      }
      if (viewTakesMarkers) {
        const std::int32_t id = training->EngineObjects().NewId();
        viewTakesMarkers = view->AddStandMarker(id, static_cast<float>(place.x), static_cast<float>(place.y));
      }
    }
  }
  view->Invalidate();
}

// Moves the stands to another distance without touching targets or markers. The stand count is
// only ever raised here, so stands beyond n keep their places, whereas ApplyToLayout sets the
// count to exactly n.
void CExercise::PlaceStands(const ExercisePlan& plan, CWorldDefinition& layout, int yards) {
  if (ExerciseType == exercise::kLayoutTargets) return;
  const int n = ClampStandCount(plan.NumStands);
  if (layout.GetStandCount() < n) layout.SetStandCount(n);
  const double distance = yards * exercise::kYard;
  for (int j = 0; j < n; ++j)
    if (LayoutStand* stand = layout.GetStand(j + 1)) PlaceStand(*stand, StandOnArc(j, n, plan.StandAngle, distance));
}

// Copies the settings, the file path and the progress, so the copy continues at the same point of
// the list. m_settings and m_random stay this object's own. The fields are listed by hand, so one
// added to the class must be added here too.
void CExercise::CopyFrom(const CExercise& other) {
  if (&other == this) return;
  Name = other.Name;
  filePath = other.filePath;
  ExerciseType = other.ExerciseType;
  Stand = other.Stand;
  yardage = other.yardage;
  TargetSpeed = other.TargetSpeed;
  MinReleaseDelay = other.MinReleaseDelay;
  MaxReleaseDelay = other.MaxReleaseDelay;
  WindDirectionMin = other.WindDirectionMin;
  WindDirectionMax = other.WindDirectionMax;
  WindSpeedMin = other.WindSpeedMin;
  WindSpeedMax = other.WindSpeedMax;
  CentreLine = other.CentreLine;
  TrapAngle = other.TrapAngle;
  IntermediateHeight = other.IntermediateHeight;
  MinimumHeight = other.MinimumHeight;
  MaximumHeight = other.MaximumHeight;
  std::copy(std::begin(other.FixedAngles), std::end(other.FixedAngles), FixedAngles);
  std::copy(std::begin(other.FixedAnglesSelected), std::end(other.FixedAnglesSelected), FixedAnglesSelected);
  targetsCounted = other.targetsCounted;
  currentAngle = other.currentAngle;
  EnablePointingAccuracy = other.EnablePointingAccuracy;
  PointingAccuracy = other.PointingAccuracy;
  MinHitDistance = other.MinHitDistance;
  MaxHitDistance = other.MaxHitDistance;
  gun.CopyFrom(other.gun);
  Choke1Range1 = other.Choke1Range1;
  Choke1Spread1 = other.Choke1Spread1;
  Choke1Range2 = other.Choke1Range2;
  Choke1Spread2 = other.Choke1Spread2;
  Choke2Range1 = other.Choke2Range1;
  Choke2Spread1 = other.Choke2Spread1;
  Choke2Range2 = other.Choke2Range2;
  Choke2Spread2 = other.Choke2Spread2;
  LayoutFile = other.LayoutFile;
  m_targets = other.m_targets;
  m_listIndex = other.m_listIndex;
  m_repeatsShot = other.m_repeatsShot;
  m_layoutTargets = other.m_layoutTargets;
}
