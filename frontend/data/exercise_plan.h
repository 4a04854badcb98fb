// ExercisePlan: a named list of exercises with what they share (the layout, or for a trap plan
// the trap layout and its stands); ExercisePlanList: the plans of the data folder.
//
// A plan file (".vkx", UTF-8 with a byte-order mark, CR LF lines) is an empty line, the plan's
// "Key: value" lines (Name, PlanType, LayoutFile, TrapLayoutType, Yardage, NumStands,
// StandAngle, and Email in an exported plan), an optional "-- Guidance" line with the guidance
// text, then "-- Exercise" and an exercise block (CExercise) for each exercise.
//
// Files are read and written through the platform's FileSystem; a plan is written whole
// (SaveFileSafely), so a failed write keeps the file as it was.
#pragma once
#include <memory>
#include <vector>

#include "data/exercise.h"
#include "platform/core/cstring.h"

class CAppData;
class CTextFile;
class RandomSource;

namespace exercise {
enum PlanType : int { kLayoutPlan = 0, kTrapPlan = 1 };
enum TrapLayoutType : int { kAta = 0, kDtl = 1, kAbt = 2 };
constexpr int kHeaderLineLimit = 3999;
// Import's failure: the low 16 bits, the system's error above them.
constexpr int kImportFailed = 2;
// Root messages of a copied plan's name: !1 the plan's name, !2 a number.
constexpr unsigned kMessageCopyName = 780;
constexpr unsigned kMessageCopyNameNumbered = 781;
}  // namespace exercise

class ExercisePlan {
 public:
  // The settings give the folders, the files and the choke tables, random the exercises'
  // random numbers; both must outlive the plan.
  ExercisePlan(CAppData& settings, RandomSource& random, int planType);
  ~ExercisePlan();
  ExercisePlan(const ExercisePlan&) = delete;
  ExercisePlan& operator=(const ExercisePlan&) = delete;

  std::vector<std::unique_ptr<CExercise>> exercises;
  CString filePath;  // not in the file
  CString Name;
  CString LayoutFile;
  int PlanType;
  int adHoc = 0;  // 1 for a plan made for one session (not from a file)
  CString Email;
  CString Guidance;
  int TrapLayoutType = exercise::kDtl;
  double Yardage;
  int NumStands = 5;  // held to 1..100 when read
  double StandAngle = 10.76;

  int GetExerciseCount() const { return static_cast<int>(exercises.size()); }
  CExercise* GetExercise(int i) const;  // null outside the list
  // A new exercise with the plan's settings and random numbers, not in the list.
  std::unique_ptr<CExercise> MakeExercise() const;
  CExercise* AddExercise(std::unique_ptr<CExercise> exercise);
  void DeleteExercises() { exercises.clear(); }
  // Takes the exercise out of the list and hands it over; null when it was not there.
  std::unique_ptr<CExercise> RemoveExercise(const CExercise* exercise);
  bool HasExerciseNamed(const CString& name) const;

  // The plan's own lines: 1 when a "--" line (not "-- Guidance") ended them, 0 at the end.
  int ReadHeader(BlockLineReader& reader);
  // 0, or the file's error with nothing changed. Exercises without a name are left out.
  int LoadFromFile(const CString& path);
  // The whole file (e-mail only when given, guidance only when given and not empty): 0 with
  // filePath set to path, or the error of the step that failed and the old file kept.
  int Write(const CString& path, const CString* email, const CString* guidance);
  // To filePath; without one, to "<MakeFileName>.vkx" in the data folder, or the first free
  // "<MakeFileName> (k).vkx" (k from 2) when another file has that name. Neither e-mail nor
  // guidance. -1 for a name that gives no file name.
  int Save();
  CString MakeFileName() const { return MakeSafeFileName(Name); }
  // 1 when the file was deleted, 0 when the system refused, -1 without a file.
  int DeleteFile();
  // Copies the file into the data folder as "IMP<day><month><year>-<n>.vkx" (the first free n)
  // and loads it; another plan of the same name makes this one "<name> (k)", written back. 0,
  // or kImportFailed | error << 16.
  int Import(const CString& sourcePath);

  // The exercises become those of the data folder's ".vkx" files, one block each: of a type
  // class (-1 all, 0 layout targets, 1 or more trap) and, with a name, of that name (case
  // ignored). Files that cannot be read are passed over. The number listed.
  int LoadExerciseLibrary(int typeClass, const CString* name);

  CAppData& Settings() const { return *m_settings; }
  RandomSource& Random() const { return *m_random; }

 private:
  CAppData* m_settings;
  RandomSource* m_random;
};

class ExercisePlanList {
 public:
  ExercisePlanList(CAppData& settings, RandomSource& random) : m_settings(&settings), m_random(&random) {}

  // The data folder's plans of a type (-1 all) and, with a name, of that name (case ignored);
  // plans that do not load are left out. The number listed.
  int Scan(int planType, const CString* name);
  ExercisePlan* Add(std::unique_ptr<ExercisePlan> plan);
  // Takes the plan out of the list and hands it over; null when it was not there.
  std::unique_ptr<ExercisePlan> Remove(const ExercisePlan* plan);
  void DeleteAll() { m_plans.clear(); }
  int GetCount() const { return static_cast<int>(m_plans.size()); }
  ExercisePlan* Get(int i) const;
  bool HasPlanNamed(const CString& name) const;

 private:
  CAppData* m_settings;
  RandomSource* m_random;
  std::vector<std::unique_ptr<ExercisePlan>> m_plans;
};

// A copy of the plan's file under a new name (root message 780, or 781 with 1, 2, ... while a
// plan of the list has the name), with the plan's LayoutFile and no file path: neither listed
// nor saved. Null when the file does not load.
std::unique_ptr<ExercisePlan> DuplicateExercisePlan(const ExercisePlan& plan, const ExercisePlanList& list);
