/*
 * Loads, saves, imports and lists exercise plans kept as files in the data folder. Loading passes
 * one BlockLineReader first to ReadHeader and then to each exercise in turn, while Write builds
 * the whole text in memory before SaveFileSafely touches the disk. filePath ties a plan to its
 * file: loading and a successful write set it, and Save and DeleteFile act on it. ExercisePlanList
 * loads plans through the same reader, and Import uses such a list to find a name that is still
 * free.
 */
#include "data/exercise_plan.h"

#include <algorithm>

#include "data/layout_text.h"
#include "foundation/app_data.h"
#include "foundation/file_system.h"
#include "foundation/number_text.h"
#include "foundation/text_file.h"
#include "foundation/text_list.h"

namespace {

bool StartsWithDashes(const CString& line) { return line.GetLength() >= 2 && line[0] == L'-' && line[1] == L'-'; }

// A failed save whose system error is 0 would look like success to callers, so it is reported as
// kOpenError.
int SaveError(const SaveResult& saved) {
  if (saved.ok()) return 0;
  return saved.error != 0 ? saved.error : exercise::kOpenError;
}

}  // namespace

// The starting Yardage is 16 yards in metres (16 × 0.9144 = 14.6304) with imperial measures and
// 16.0 otherwise; a Yardage line in a loaded file replaces it.
ExercisePlan::ExercisePlan(CAppData& settings, RandomSource& random, int planType)
    : PlanType(planType),
      Yardage(settings.ImperialMeasures > 0 ? 14.6304 : 16.0),
      m_settings(&settings),
      m_random(&random) {}

ExercisePlan::~ExercisePlan() = default;

CExercise* ExercisePlan::GetExercise(int i) const {
  return i >= 0 && i < GetExerciseCount() ? exercises[static_cast<size_t>(i)].get() : nullptr;
}

std::unique_ptr<CExercise> ExercisePlan::MakeExercise() const {
  return std::make_unique<CExercise>(*m_settings, *m_random);
}

// The returned pointer is to the exercise itself, not to its place in the vector, so it stays
// valid as the list grows and until the exercise is destroyed.
CExercise* ExercisePlan::AddExercise(std::unique_ptr<CExercise> exercise) {
  if (!exercise) return nullptr;
  exercises.push_back(std::move(exercise));
  return exercises.back().get();
}

std::unique_ptr<CExercise> ExercisePlan::RemoveExercise(const CExercise* exercise) {
  auto it = std::find_if(exercises.begin(), exercises.end(),
                         [exercise](const std::unique_ptr<CExercise>& e) { return e.get() == exercise; });
  if (it == exercises.end()) return nullptr;
  // Ownership moves out first, because erase would otherwise destroy the exercise the caller is to
  // receive.
  std::unique_ptr<CExercise> taken = std::move(*it);
  exercises.erase(it);
  return taken;
}

bool ExercisePlan::HasExerciseNamed(const CString& name) const {
  return std::any_of(exercises.begin(), exercises.end(),
                     [&name](const std::unique_ptr<CExercise>& e) { return e->Name.CompareNoCase(name) == 0; });
}

// Consumes the "--" line that ends the header, so on a return of 1 the reader stands at the first
// line inside that block. Unknown keys are ignored, and keys the file lacks leave their fields as
// they were.
int ExercisePlan::ReadHeader(BlockLineReader& reader) {
  KeyedTextFile keyed(nullptr, 0);
  bool guidance = false;
  for (CString line; reader.Next(line, exercise::kHeaderLineLimit);) {
    if (StartsWithDashes(line)) {
      CString mark = line;
      // Only this copy loses its line end; guidance lines are stored with theirs.
      mark.TrimRight(L"\r\n ");
      if (mark != L"-- Guidance") return 1;
      // A second guidance mark starts the text afresh, as does loading into a plan that already
      // has some.
      Guidance.Empty();
      guidance = true;
      continue;
    }
    // Tested before the key parser, so a guidance line such as "Name: x" stays text and does not
    // rename the plan.
    if (guidance) {
      Guidance += line;
      continue;
    }
    if (!keyed.ParseLine(line, L':')) continue;
    const CString& key = keyed.key;
    const CString& value = keyed.value;
    if (key == L"Name") {
      Name = value;
    } else if (key == L"PlanType") {
      PlanType = TextToInt(value);
    } else if (key == L"LayoutFile") {
      LayoutFile = value;
    } else if (key == L"TrapLayoutType") {
      TrapLayoutType = TextToInt(value);
    } else if (key == L"Yardage") {
      Yardage = TextToReal(value);
    } else if (key == L"NumStands") {
      // The stand table has 100 places (a layout dialog allows more).
      NumStands = ClampStandCount(TextToInt(value));
    } else if (key == L"StandAngle") {
      StandAngle = TextToReal(value);
    } else if (key == L"Email") {
      Email = value;
    }
  }
  return 0;
}

// Exercises are appended to those already in the list, so callers load into a new plan. Once the
// bytes are read the result is 0, whatever the text holds.
int ExercisePlan::LoadFromFile(const CString& path) {
  std::string bytes;
  if (!m_settings->Platform().Files().ReadAll(path, bytes)) return exercise::kOpenError;
  CTextFile file;
  file.OpenBytes(bytes);
  BlockLineReader reader(file);
  filePath = path;
  if (ReadHeader(reader) == 1) {
    for (bool more = true; more;) {
      std::unique_ptr<CExercise> e = MakeExercise();
      // Read returns 1 when another exercise block follows. An unnamed exercise is dropped, but
      // reading still goes on to the next.
      more = e->Read(reader) == 1;
      if (!e->Name.IsEmpty()) exercises.push_back(std::move(e));
    }
  }
  return 0;
}

int ExercisePlan::Write(const CString& path, const CString* email, const CString* guidance) {
  CTextFile file;
  file.OpenMemory();
  KeyedTextFile out(&file, 0);
  out.WriteRaw(L"\n");
  out.WriteString(L"Name", Name);
  out.WriteInt(L"PlanType", PlanType);
  out.WriteString(L"LayoutFile", LayoutFile);
  out.WriteInt(L"TrapLayoutType", TrapLayoutType);
  out.WriteString(L"Yardage", ExerciseFileReal(Yardage, L"%0.4f"));
  out.WriteInt(L"NumStands", NumStands);
  out.WriteString(L"StandAngle", ExerciseFileReal(StandAngle, L"%0.4f"));
  // An empty but non-null e-mail still writes its line; only null leaves it out.
  if (email) out.WriteString(L"Email", *email);
  // Guidance has to follow the keys, since ReadHeader takes every line after the mark as text
  // until the next "--" line.
  if (guidance && !guidance->IsEmpty()) {
    out.WriteRaw(L"-- Guidance\n");
    out.WriteRaw(*guidance);
    // Only a missing line end is added: the text read back is the text written.
    if ((*guidance)[guidance->GetLength() - 1] != L'\n') out.WriteRaw(L"\n");
  }
  for (const std::unique_ptr<CExercise>& e : exercises) {
    out.WriteRaw(L"-- Exercise\n");
    e->Write(file);
  }
  const int error = SaveError(SaveFileSafely(m_settings->Platform().Files(), path, file.WrittenBytes()));
  // After a failed write the plan still belongs to its earlier file.
  if (error == 0) filePath = path;
  return error;
}

int ExercisePlan::Save() {
  if (!filePath.IsEmpty()) return Write(filePath, nullptr, nullptr);
  const CString base = MakeFileName();
  if (base.IsEmpty()) return -1;
  FileSystem& files = m_settings->Platform().Files();
  // Another plan's file of the derived name is not replaced.
  CString path = m_settings->DataFilePath((base + L".vkx").GetString());
  // The plain name counts as the first, so with "Morning.vkx" taken the next tries are "Morning
  // (2).vkx" and "Morning (3).vkx".
  for (int k = 2; files.Exists(path); ++k) {
    CString name;
    name.Format(L"%ls (%d).vkx", base.GetString(), k);
    path = m_settings->DataFilePath(name.GetString());
  }
  return Write(path, nullptr, nullptr);
}

// filePath is kept after the deletion, so a later Save writes the file again at the same path.
int ExercisePlan::DeleteFile() {
  FileSystem& files = m_settings->Platform().Files();
  if (filePath.IsEmpty() || !files.Exists(filePath)) return -1;
  return files.Remove(filePath) == 0 ? 1 : 0;
}

namespace {
// The system's answers to a copy onto a file that exists.
constexpr int kFileExistsError = 80;
constexpr int kAlreadyExistsError = 183;
}  // namespace

int ExercisePlan::Import(const CString& sourcePath) {
  FileSystem& files = m_settings->Platform().Files();
  int day = 0, month = 0, year = 0;
  m_settings->Platform().LocalDate(day, month, year);
  // Error 5, for example, gives 2 | (5 << 16) = 327682.
  const auto failed = [](int error) { return exercise::kImportFailed | (error << 16); };
  for (int n = 1;; ++n) {
    CString name;
    // The date parts are not padded, so 1 December and 11 February of a year give the same digits;
    // n keeps the names apart.
    name.Format(L"IMP%d%d%d-%d.vkx", day, month, year, n);
    filePath = m_settings->DataFilePath(name.GetString());
    if (files.Exists(filePath)) continue;
    const int error = files.Copy(sourcePath, filePath, false);
    if (error == 0) break;
    // Another import took the name meanwhile: the next one. Any other failure may have left
    // part of a copy, which is no plan.
    if (error == kFileExistsError || error == kAlreadyExistsError) continue;
    files.Remove(filePath);
    return failed(error);
  }
  // The lambdas below hold this by reference, as the file to remove on failure and the one to
  // leave out of the name check.
  const CString copied = filePath;
  const auto failedAndRemoved = [&](int error) {
    files.Remove(copied);
    return failed(error);
  };
  if (const int error = LoadFromFile(filePath)) return failedAndRemoved(error);
  const CString brought = Name;
  ExercisePlanList others(*m_settings, *m_random);
  const auto nameTakenByAnother = [&]() {
    // The copy already lies in the data folder, so the scan finds this plan too; comparing paths
    // keeps it from clashing with itself.
    others.Scan(-1, &Name);
    for (int i = 0; i < others.GetCount(); ++i)
      if (others.Get(i)->filePath.CompareNoCase(copied) != 0) return true;
    return false;
  };
  for (int k = 1; nameTakenByAnother(); ++k) {
    // Built from the name as brought in, so the tries run "Trap (1)", "Trap (2)" and not "Trap (1)
    // (2)".
    Name.Format(L"%ls (%d)", brought.GetString(), k);
    const CString email = Email;
    const CString guidance = Guidance;
    // Unlike Save, this passes e-mail and guidance, so the renamed file keeps both.
    if (const int error = Write(copied, &email, &guidance)) return failedAndRemoved(error);
  }
  return 0;
}

int ExercisePlan::LoadExerciseLibrary(int typeClass, const CString* name) {
  DeleteExercises();
  FileSystem& files = m_settings->Platform().Files();
  const CString folder = m_settings->DataFilePath(L"");
  for (const CString& fileName : files.ListFiles(folder, L"*.vkx")) {
    std::unique_ptr<CExercise> e = MakeExercise();
    if (e->LoadExerciseFile(folder + fileName) != 0) continue;
    const bool layoutTargets = e->ExerciseType == exercise::kLayoutTargets;
    // A typeClass of -1 passes both of these tests and so lists every type.
    if (typeClass == 0 && !layoutTargets) continue;
    if (typeClass >= 1 && layoutTargets) continue;
    if (name && e->Name.CompareNoCase(*name) != 0) continue;
    exercises.push_back(std::move(e));
  }
  return GetExerciseCount();
}

// ---- ExercisePlanList -------------------------------------------------------------------------

int ExercisePlanList::Scan(int planType, const CString* name) {
  // Destroys the plans listed so far, so pointers obtained from Get must not be used after a new
  // scan.
  DeleteAll();
  const CString folder = m_settings->DataFilePath(L"");
  for (const CString& fileName : m_settings->Platform().Files().ListFiles(folder, L"*.vkx")) {
    // The type given here stands when a file has no PlanType line, so such a file is listed as a
    // layout plan.
    auto plan = std::make_unique<ExercisePlan>(*m_settings, *m_random, exercise::kLayoutPlan);
    if (plan->LoadFromFile(folder + fileName) != 0) continue;
    if (planType >= 0 && plan->PlanType != planType) continue;
    if (name && plan->Name.CompareNoCase(*name) != 0) continue;
    m_plans.push_back(std::move(plan));
  }
  return GetCount();
}

ExercisePlan* ExercisePlanList::Add(std::unique_ptr<ExercisePlan> plan) {
  if (!plan) return nullptr;
  m_plans.push_back(std::move(plan));
  return m_plans.back().get();
}

std::unique_ptr<ExercisePlan> ExercisePlanList::Remove(const ExercisePlan* plan) {
  auto it = std::find_if(m_plans.begin(), m_plans.end(),
                         [plan](const std::unique_ptr<ExercisePlan>& p) { return p.get() == plan; });
  if (it == m_plans.end()) return nullptr;
  std::unique_ptr<ExercisePlan> taken = std::move(*it);
  m_plans.erase(it);
  return taken;
}

ExercisePlan* ExercisePlanList::Get(int i) const {
  return i >= 0 && i < GetCount() ? m_plans[static_cast<size_t>(i)].get() : nullptr;
}

bool ExercisePlanList::HasPlanNamed(const CString& name) const {
  return std::any_of(m_plans.begin(), m_plans.end(),
                     [&name](const std::unique_ptr<ExercisePlan>& p) { return p->Name.CompareNoCase(name) == 0; });
}

// The copy is read from the plan's file, so of the changes not yet saved only LayoutFile is
// carried over. The new name is checked against the given list, not the folder.
std::unique_ptr<ExercisePlan> DuplicateExercisePlan(const ExercisePlan& plan, const ExercisePlanList& list) {
  AppPlatform& platform = plan.Settings().Platform();
  CString name = LayoutMessage(platform, nullptr, exercise::kMessageCopyName, {plan.Name});
  for (int k = 1; list.HasPlanNamed(name); ++k)
    name = LayoutMessage(platform, nullptr, exercise::kMessageCopyNameNumbered, {plan.Name, IntText(k)});
  auto copy = std::make_unique<ExercisePlan>(plan.Settings(), plan.Random(), exercise::kLayoutPlan);
  if (plan.filePath.IsEmpty() || copy->LoadFromFile(plan.filePath) != 0) return nullptr;
  copy->Name = name;
  copy->LayoutFile = plan.LayoutFile;
  // Loading set this to the original's path; left in place, the copy's first Save would overwrite
  // the original.
  copy->filePath.Empty();
  return copy;
}
