/*
 * Holds the state behind the rows of the training dialog and turns it into a training. Open fills
 * the rows, Login and ShooterChanged move them in and out of the signed-in state, and RowState
 * derives from each row what its controls show and whether it is ready. ComputeCharge, Update and
 * Build all rest on that one readiness test, so the charge, the OK button and the training built
 * agree on who takes part. The free functions clamp stands and yardages, copy plans and move
 * finished entries between trainings.
 */
#include "sessions/training_setup.h"

#include <algorithm>

#include "data/exercise_plan.h"
#include "data/multi_shooter_training.h"
#include "data/user_details.h"

namespace ts = training_setup;

int TrainingStartStand(int row) { return std::clamp(row + 1, 1, ts::kStartExercises); }

int TrainingYardage(int handicap) { return std::clamp(handicap, ts::kFirstYardage, ts::kLastYardage); }

CString JoinShortOfCredit(const SetupState& state) {
  CString names;
  for (const CString& name : state.shortOfCredit) {
    if (!names.IsEmpty()) names += L", ";
    names += name;
  }
  return names;
}

std::unique_ptr<ExercisePlan> CopyTrainingPlan(const ExercisePlan& plan) {
  auto copy = std::make_unique<ExercisePlan>(plan.Settings(), plan.Random(), plan.PlanType);
  copy->Name = plan.Name;
  copy->LayoutFile = plan.LayoutFile;
  copy->Email = plan.Email;
  copy->Guidance = plan.Guidance;
  copy->TrapLayoutType = plan.TrapLayoutType;
  copy->Yardage = plan.Yardage;
  copy->NumStands = plan.NumStands;
  copy->StandAngle = plan.StandAngle;
  // The copy makes its own exercise for each one in the source and fills it from there, so the
  // order is kept and the listed plan is only read.
  for (const auto& e : plan.exercises) copy->AddExercise(copy->MakeExercise())->CopyFrom(*e);
  return copy;
}

// Users and guns are passed on as they are, while each plan changes owner through the move. The
// sources are deleted only after the loop, because it still reads them. The two trainings must be
// different objects, since the last step empties the first.
int MoveTrainingEntries(MultiShooterTraining& from, MultiShooterTraining& to) {
  const int count = from.GetShooterCount();
  for (int i = 0; i < count; ++i) {
    TrainingShooter* source = from.GetShooter(i);
    TrainingShooter* entry = to.AddShooter();
    entry->stand = source->stand;
    entry->yardage = source->yardage;
    entry->user = source->user;
    entry->gun = source->gun;
    entry->plan = std::move(source->plan);
  }
  to.SetTrapLayoutType(from.GetTrapLayoutType());
  to.SetRoundsPerExercise(from.GetRoundsPerExercise());
  from.DeleteEntries();
  return count;
}

void TrainingSetup::Open(const UserPointers& users, const CUserDetails* current, ExercisePlan* firstPlan) {
  m_accessOn = m_access.AccessControlOn();
  for (int r = 0; r < ts::kRows; ++r) {
    TrainingRow& row = Row(r);
    row.present = r == 0;
    row.signedIn = !m_accessOn;
    row.user = r < static_cast<int>(users.size()) ? users[static_cast<size_t>(r)] : nullptr;
    row.yardage = ts::kFirstYardage;
    row.startExercise = TrainingStartStand(r);
    row.plan = firstPlan;
  }
  // The current shooter is looked up by address. If he is also listed further down, say third,
  // rows 0 and 2 both hold him, and Build asks about it when both are ready. The other rows keep
  // yardage 16 until ShooterChanged sets one.
  if (current != nullptr) {
    const auto listed = std::find(users.begin(), users.end(), current);
    if (listed != users.end()) {
      Row(0).user = *listed;
      Row(0).yardage = TrainingYardage(current->Handicap);
    }
  }
}

RowControls TrainingSetup::RowState(int r) const {
  const TrainingRow& row = Row(r);
  RowControls c;
  c.shooterEnabled = row.present;
  c.setupShown = row.signedIn;
  c.setupEnabled = row.signedIn && row.present;
  // Yardage can be chosen only under layout type 0; the other setup controls do not depend on the
  // layout.
  c.yardageEnabled = c.setupEnabled && trapLayoutType == 0;
  c.guidanceEnabled = c.setupEnabled && row.plan != nullptr && !row.plan->Guidance.IsEmpty();
  c.loginShown = !row.signedIn;
  c.loginEnabled = !row.signedIn && row.present;
  c.ready = row.present && row.signedIn;
  return c;
}

int TrainingSetup::ComputeCharge() const {
  int longest = 0;
  // The longest plan counts, not the sum: with 25 rounds per change and ready plans of 3 and 5
  // exercises the charge is 125. Without a ready row that has a plan it is 0.
  for (int r = 0; r < ts::kRows; ++r)
    if (RowState(r).ready && Row(r).plan != nullptr) longest = std::max(longest, Row(r).plan->GetExerciseCount());
  return roundsPerChange * longest;
}

SetupState TrainingSetup::Update() {
  SetupState state;
  if (m_access.ChargesByRound()) state.charge = ComputeCharge();
  int ready = 0;
  // A ready row whose plan has no exercise (or no plan) would build a training that cannot start.
  bool startable = true;
  for (int r = 0; r < ts::kRows; ++r) {
    if (!RowState(r).ready) continue;
    ++ready;
    const TrainingRow& row = Row(r);
    if (row.plan == nullptr || row.plan->GetExerciseCount() == 0 || row.user == nullptr) startable = false;
    // The counter is negative while credit is left, hence the sign change: a counter of -100 means
    // 100 rounds, which is short of a charge of 125. A charge of 0 skips the test.
    if (state.charge > 0 && row.user != nullptr && -m_access.CreditCounter(*row.user) < state.charge)
      state.shortOfCredit.push_back(row.user->name);
  }
  state.result = state.shortOfCredit.empty() ? ready : -1;
  state.okEnabled = state.result > 0 && startable;
  return state;
}

int TrainingSetup::Login(int r, const CString& password) {
  TrainingRow& row = Row(r);
  if (row.user == nullptr) return ts::kWrongPassword;
  const int level = m_access.CheckPassword(*row.user, password);
  // Set before the level is looked at, so a wrong password still leaves the row present, though
  // not signed in. It also lets the administrator's loop below include this row.
  row.present = true;
  if (level < 0) return ts::kWrongPassword;
  if (level == ts::kAdministratorLevel) {
    for (TrainingRow& other : m_rows)
      if (other.present) other.signedIn = true;
    return ts::kEveryRowSignedIn;
  }
  row.signedIn = true;
  return ts::kRowSignedIn;
}

bool TrainingSetup::ShooterChanged(int r, CUserDetails* user) {
  TrainingRow& row = Row(r);
  row.user = user;
  if (user != nullptr) row.yardage = TrainingYardage(user->Handicap);
  if (!m_accessOn || !row.signedIn) return false;
  row.signedIn = false;
  return true;
}

TrainingSetup::BuildResult TrainingSetup::Build(MultiShooterTraining& training,
                                                const std::function<bool(const CUserDetails&)>& confirm) {
  // Only ready rows are taken: a present row whose shooter never signed in is neither trained
  // nor charged.
  std::vector<int> taken;
  std::vector<const CUserDetails*> seen;
  for (int r = 0; r < ts::kRows; ++r) {
    const TrainingRow& row = Row(r);
    if (!RowState(r).ready || row.user == nullptr || row.plan == nullptr) continue;
    // All questions are asked in this first pass, before the training is touched, so a refusal
    // leaves both the training and the rows as they were. A shooter in three ready rows is asked
    // about twice.
    if (std::find(seen.begin(), seen.end(), row.user) != seen.end() && !confirm(*row.user)) return kNotBuilt;
    seen.push_back(row.user);
    taken.push_back(r);
  }
  training.SetTrapLayoutType(trapLayoutType);
  training.SetRoundsPerExercise(roundsPerChange);
  for (int r : taken) {
    TrainingRow& row = Row(r);
    TrainingShooter* entry = training.AddShooter();
    entry->user = row.user;
    entry->stand = row.startExercise;
    entry->yardage = row.yardage;
    // An ad-hoc plan is handed over instead of copied; row.plan then still points to it, but the
    // entry owns it. A listed plan is copied, so two rows can select the same one.
    entry->plan = row.adHoc && row.plan == row.adHoc.get() ? std::move(row.adHoc) : CopyTrainingPlan(*row.plan);
  }
  return kBuilt;
}
