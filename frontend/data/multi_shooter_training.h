// MultiShooterTraining: up to six shooters taking turns, each working through his own training
// plan. Every shooter shoots one target in turn; when all have, a round is complete. Every 5
// rounds the scores may be announced, and after the rounds per exercise (25 unless chosen) every
// shooter moves on to the next exercise of his plan. The training ends when the longest plan is
// worked through.
//
//   MultiShooterTraining t(settings, objects);   // the training dialog fills it
//   t.SelectExercise(0, 0);  t.Start(0);         // the frame starts it
//   int flags;  t.NextShooter(&flags);           // the exercise session, after every target
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "data/exercise.h"
#include "platform/core/cstring.h"

class CAppData;
class CGunDetails;
class CUserDetails;
class ExercisePlan;
class SoundCues;

namespace training {
constexpr int kDefaultRoundsPerExercise = 25;
constexpr int kRoundsPerAnnouncement = 5;
constexpr int kMaxShooters = 6;
// NextShooter's flags.
enum Flags : int {
  kExerciseRoundDone = 0x001,  // rounds is a multiple of the rounds per exercise
  kNextShooter = 0x002,
  kAnnounce = 0x100,      // five rounds done: the round sounds, the five-round totals reset
  kNextExercise = 0x200,  // every shooter moved to his next exercise
  kComplete = 0x400,      // the training's rounds are shot
};
// PlayRoundSounds' mode that announces the five-round totals.
constexpr int kAnnounceFiveRoundTotals = 256;
}  // namespace training

struct TrainingShooter {
  int stand = 1;
  int yardage = 16;
  int total = 0;
  int fiveRoundTotal = 0;
  CUserDetails* user = nullptr;  // not owned
  CGunDetails* gun = nullptr;    // null: the frame keeps its gun
  std::unique_ptr<ExercisePlan> plan;
  CExercise* exercise = nullptr;  // of the plan
  int exerciseIndex = -1;

  TrainingShooter();
  ~TrainingShooter();
  int GetPlanLength() const;
};

class MultiShooterTraining {
 public:
  // The settings give the install folder and SpeechLevel; objects gives the stand markers' ids.
  // Both must outlive the training.
  MultiShooterTraining(CAppData& settings, EngineIdSource& objects);
  ~MultiShooterTraining();
  MultiShooterTraining(const MultiShooterTraining&) = delete;
  MultiShooterTraining& operator=(const MultiShooterTraining&) = delete;

  int GetTrapLayoutType() const { return m_trapLayoutType; }
  void SetTrapLayoutType(int type) { m_trapLayoutType = type; }
  int GetRoundsPerExercise() const { return m_roundsPerExercise; }
  // Below 1 counts as 25.
  void SetRoundsPerExercise(int rounds);
  int GetRounds() const { return m_rounds; }
  int GetTotalRounds() const { return m_totalRounds; }
  EngineIdSource& EngineObjects() const { return *m_objects; }

  // ---- shooters ----------------------------------------------------------------------------
  void DeleteEntries() { m_shooters.clear(); }
  TrainingShooter* AddShooter();
  int GetShooterCount() const { return static_cast<int>(m_shooters.size()); }
  TrainingShooter* GetShooter(int i) const;  // null outside the list
  TrainingShooter* FindEntryForUser(const CUserDetails* user) const;
  int GetCurrentShooterIndex() const { return m_current; }
  // Null without a current shooter.
  TrainingShooter* GetCurrentEntry() const { return GetShooter(m_current); }
  // Without a current shooter: stand 1, yardage 16.
  int GetCurrentStand() const;
  int GetCurrentYardage() const;
  ExercisePlan* GetCurrentPlan() const;
  int GetPlanLength(int shooter) const;
  int CountDoneExercises() const;
  int GetOverallExerciseIndex() const;
  int GetMaxRounds() const;
  int GetRoundInExercise() const;
  // The install folder's "Layouts4\training-<ata|dtl|abt>.wdf" (a type outside 0..2 is ata).
  const CString& GetTrainingLayoutPath();

  // ---- running it --------------------------------------------------------------------------
  // Rounds from 0, the totals and the shooters' logs cleared; n of 0 or more puts every shooter
  // whose plan is long enough on exercise n.
  void Start(int n);
  // Shooter i (-1 the current one) on exercise n (-1 his current one); he becomes the current
  // shooter. Null, with nothing changed, outside the lists.
  CExercise* SelectExercise(int i, int n);
  // The next shooter's turn; flags (may be null) as training::Flags. His current exercise.
  CExercise* NextShooter(int* flags);
  void ResetFiveRoundTotals();
  // The round's announcement: with SpeechLevel 2 or more "Score" and each shooter's score (mode
  // 256 his five-round total, else his log's kills), then always "RoundComplete". 0.
  int PlayRoundSounds(SoundCues& cues, int mode) const;
  // The training-complete dialog, which the frame sets; without one 2 (closed).
  void SetCompleteDialog(std::function<int(MultiShooterTraining&)> show) { m_showComplete = std::move(show); }
  int ShowComplete();

 private:
  void PutOnExercise(TrainingShooter& shooter, int n);

  CAppData* m_settings;
  EngineIdSource* m_objects;
  std::vector<std::unique_ptr<TrainingShooter>> m_shooters;
  int m_trapLayoutType = -1;
  int m_rounds = 0;
  int m_roundsPerExercise = training::kDefaultRoundsPerExercise;
  int m_current = -1;
  int m_totalRounds = 0;
  CString m_layoutPath;
  std::function<int(MultiShooterTraining&)> m_showComplete;
};
