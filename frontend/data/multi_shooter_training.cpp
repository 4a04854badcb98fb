/*
 * Runs a training in which several shooters take turns, each on his own plan. Start clears the
 * scores and fixes the total number of rounds, SelectExercise picks the current shooter, and
 * NextShooter then advances the turn after each target. The current index and the round count are
 * the shared state: when the index wraps, a round is counted, and the round count decides when
 * scores are announced, exercises change and the training ends. PlayRoundSounds and ShowComplete
 * are separate calls for the caller to make on those flags.
 */
#include "data/multi_shooter_training.h"

#include <algorithm>

#include "data/exercise_plan.h"
#include "data/shot_log.h"
#include "data/sound_cues.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/played_sounds.h"

namespace {
constexpr int kScorePauseMs = 400;
constexpr int kAfterScoresPauseMs = 1000;
}  // namespace

TrainingShooter::TrainingShooter() = default;
TrainingShooter::~TrainingShooter() = default;

int TrainingShooter::GetPlanLength() const { return plan ? plan->GetExerciseCount() : 0; }

MultiShooterTraining::MultiShooterTraining(CAppData& settings, EngineIdSource& objects)
    : m_settings(&settings), m_objects(&objects) {}

MultiShooterTraining::~MultiShooterTraining() = default;

// Keeps the value at 1 or more, since NextShooter and GetRoundInExercise divide by it.
void MultiShooterTraining::SetRoundsPerExercise(int rounds) {
  m_roundsPerExercise = rounds < 1 ? training::kDefaultRoundsPerExercise : rounds;
}

TrainingShooter* MultiShooterTraining::AddShooter() {
  m_shooters.push_back(std::make_unique<TrainingShooter>());
  return m_shooters.back().get();
}

TrainingShooter* MultiShooterTraining::GetShooter(int i) const {
  return i >= 0 && i < GetShooterCount() ? m_shooters[static_cast<size_t>(i)].get() : nullptr;
}

TrainingShooter* MultiShooterTraining::FindEntryForUser(const CUserDetails* user) const {
  for (const auto& s : m_shooters)
    if (s->user == user) return s.get();
  return nullptr;
}

int MultiShooterTraining::GetCurrentStand() const {
  const TrainingShooter* s = GetCurrentEntry();
  return s ? s->stand : 1;
}

int MultiShooterTraining::GetCurrentYardage() const {
  const TrainingShooter* s = GetCurrentEntry();
  return s ? s->yardage : 16;
}

ExercisePlan* MultiShooterTraining::GetCurrentPlan() const {
  const TrainingShooter* s = GetCurrentEntry();
  return s ? s->plan.get() : nullptr;
}

int MultiShooterTraining::GetPlanLength(int shooter) const {
  const TrainingShooter* s = GetShooter(shooter);
  return s ? s->GetPlanLength() : 0;
}

// Adds the whole plans of the shooters listed before the current one. With plans of 3, 4 and 2
// exercises and the third shooter current, the result is 7; his exercise index 1 then makes the
// overall index 8.
int MultiShooterTraining::CountDoneExercises() const {
  int done = 0;
  for (int i = 0; i < m_current && i < GetShooterCount(); ++i) done += GetPlanLength(i);
  return done;
}

int MultiShooterTraining::GetOverallExerciseIndex() const {
  const TrainingShooter* s = GetCurrentEntry();
  return (s ? s->exerciseIndex : -1) + CountDoneExercises();
}

// Computed from the plans and setting as they are now, whereas m_totalRounds keeps the value Start
// found. With plans of 2 and 4 exercises at 25 rounds, the result is 100.
int MultiShooterTraining::GetMaxRounds() const {
  int longest = 0;
  for (int i = 0; i < GetShooterCount(); ++i) longest = std::max(longest, GetPlanLength(i));
  return longest * m_roundsPerExercise;
}

// Counts from 1 up to the rounds per exercise, so with 25 per exercise round 25 gives 25 and round
// 26 gives 1.
int MultiShooterTraining::GetRoundInExercise() const {
  const int r = m_rounds % m_roundsPerExercise;
  return r == 0 ? m_roundsPerExercise : r;
}

// The reference is to a member that the next call overwrites, so copy the text if it must last.
const CString& MultiShooterTraining::GetTrainingLayoutPath() {
  static const wchar_t* const kNames[] = {L"ata", L"dtl", L"abt"};
  const wchar_t* kind = m_trapLayoutType >= 0 && m_trapLayoutType <= 2 ? kNames[m_trapLayoutType] : kNames[0];
  m_layoutPath = m_settings->InstallFilePath((CString(L"Layouts4\\training-") + kind + L".wdf").GetString());
  return m_layoutPath;
}

// The caller must have checked that the plan exists and n lies inside it. The shooter's stand and
// yardage are written into the exercise each time, so a change to them reaches the exercise only
// through another call.
void MultiShooterTraining::PutOnExercise(TrainingShooter& shooter, int n) {
  shooter.exerciseIndex = n;
  shooter.exercise = shooter.plan->GetExercise(n);
  shooter.exercise->Stand = shooter.stand;
  shooter.exercise->yardage = shooter.yardage;
}

// The current shooter is left as he is, so SelectExercise has to set him. A shooter whose plan
// does not reach n keeps his present exercise.
void MultiShooterTraining::Start(int n) {
  m_rounds = 0;
  m_totalRounds = 0;
  for (const auto& s : m_shooters) {
    m_totalRounds = std::max(m_totalRounds, s->GetPlanLength() * m_roundsPerExercise);
    s->total = 0;
    s->fiveRoundTotal = 0;
    if (s->user)
      if (CShotLog* log = s->user->FindShotLog()) log->Clear();
    if (n >= 0 && n < s->GetPlanLength()) PutOnExercise(*s, n);
  }
}

CExercise* MultiShooterTraining::SelectExercise(int i, int n) {
  if (i == -1) i = m_current;
  TrainingShooter* s = GetShooter(i);
  if (!s) return nullptr;
  CExercise* chosen = nullptr;
  if (n == -1) {
    chosen = s->exercise;
  } else if (n >= 0 && n < s->GetPlanLength()) {
    PutOnExercise(*s, n);
    chosen = s->exercise;
  }
  // The current shooter changes only once an exercise was found; a shooter who has none yet, asked
  // for with n of -1, leaves the turn where it was.
  if (chosen) m_current = i;
  return chosen;
}

CExercise* MultiShooterTraining::NextShooter(int* flags) {
  if (m_shooters.empty()) {
    if (flags) *flags = 0;
    return nullptr;
  }
  int f = training::kNextShooter;
  // An index of -1 moves to shooter 0 without counting a round. With two shooters, starting from
  // the first, every second call wraps and completes a round.
  if (++m_current >= GetShooterCount()) {
    ++m_rounds;
    m_current = 0;
    if (m_rounds % training::kRoundsPerAnnouncement == 0) {
      f |= training::kAnnounce;
      if (m_rounds % m_roundsPerExercise == 0) {
        for (const auto& s : m_shooters) {
          const int length = s->GetPlanLength();
          if (length == 0) continue;  // a shooter without exercises keeps none
          // A finished plan starts again at its first exercise, so shooters with short plans keep
          // shooting until the longest plan is done.
          PutOnExercise(*s, s->exerciseIndex + 1 >= length ? 0 : s->exerciseIndex + 1);
        }
        f |= training::kNextExercise;
        if (m_rounds >= m_totalRounds) f |= training::kComplete;
      }
    }
  }
  // Tested on every call, not just when a round ends, so each turn taken while the round count is
  // 0 or a multiple carries the flag.
  if (m_rounds % m_roundsPerExercise == 0) f |= training::kExerciseRoundDone;
  if (flags) *flags = f;
  return m_shooters[static_cast<size_t>(m_current)]->exercise;
}

void MultiShooterTraining::ResetFiveRoundTotals() {
  for (const auto& s : m_shooters) s->fiveRoundTotal = 0;
}

int MultiShooterTraining::PlayRoundSounds(SoundCues& cues, int mode) const {
  if (m_settings->SpeechLevel >= 2) {
    cues.AddSound(sounds::kScore);
    for (const auto& s : m_shooters) {
      if (mode == training::kAnnounceFiveRoundTotals) {
        cues.AddNumber(s->fiveRoundTotal, nullptr, nullptr, kScorePauseMs);
      } else if (const CShotLog* log = s->user ? s->user->FindShotLog() : nullptr) {
        cues.AddNumber(log->GetKillCount(), nullptr, nullptr, kScorePauseMs);
      }
    }
    cues.AddPause(kAfterScoresPauseMs);
  }
  cues.AddSound(sounds::kRoundComplete);
  return 0;
}

int MultiShooterTraining::ShowComplete() { return m_showComplete ? m_showComplete(*this) : 2; }
