// TrainingSetup: the rules behind the multi-shooter training dialog's six rows. Each row holds a
// shooter, his stand (the start-exercise list), his yardage (the handicap list) and his plan;
// with access control on, a row is set up only once its shooter has signed in, and when the venue
// charges by the round every ready row's shooter must have credit for the whole training.
//
//   TrainingSetup setup(access);
//   setup.Open(users, frame.currentUser, plans);
//   setup.Login(2, L"secret");                 // the row's login button
//   SetupState state = setup.Update();          // what the dialog shows
//   if (state.okEnabled && setup.Build(training, askDuplicate) == TrainingSetup::kBuilt) ...
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/cstring.h"
#include "sessions/squad.h"

class CUserDetails;
class ExercisePlan;
class MultiShooterTraining;

namespace training_setup {
constexpr int kRows = 6;
constexpr int kStartExercises = 5;
constexpr int kFirstYardage = 16;
constexpr int kLastYardage = 40;
constexpr int kFirstRounds = 5;
constexpr int kLastRounds = 50;
constexpr int kDefaultRounds = 25;
// Messages of section "MultiShooterTraining".
enum Message : unsigned {
  kCaption = 1,
  kFirstLayoutType = 110,  // 110 .. 112
  kStartExerciseEntry = 120,
  kYardageEntry = 121,
  kRoundsEntry = 122,
  kAdHocNamed = 130,
  kAdHocEmpty = 131,
  kDuplicateShooter = 140,
  kGuidanceEmail = 141,
  kCreditNotice = 142,
};
// Login's answer.
enum Login : int { kWrongPassword = -1, kRowSignedIn = 0, kEveryRowSignedIn = 1 };
constexpr int kAdministratorLevel = 2;
// Payment option under which the venue charges by the round.
constexpr unsigned kChargeByRound = 2;
}  // namespace training_setup

// What the rows need of the access file.
class TrainingAccess {
 public:
  virtual ~TrainingAccess() = default;
  virtual bool AccessControlOn() = 0;
  // The access file's second flag with payment option 2.
  virtual bool ChargesByRound() = 0;
  // The password's level for the shooter, the administrator's checked first: 2, 1 or 0; -1 wrong.
  virtual int CheckPassword(const CUserDetails& user, const CString& password) = 0;
  // The shooter's credit counter (negative: credit left).
  virtual int CreditCounter(const CUserDetails& user) = 0;
};

struct TrainingRow {
  bool present = false;
  bool signedIn = false;
  CUserDetails* user = nullptr;
  int startExercise = 1;  // the stand, 1 .. 5
  int yardage = training_setup::kFirstYardage;
  ExercisePlan* plan = nullptr;         // the selected one: listed, or the row's ad-hoc plan
  std::unique_ptr<ExercisePlan> adHoc;  // composed in the row; the dialog's until OK completes
};

// Which of a row's controls are shown and enabled.
struct RowControls {
  bool shooterEnabled = false;
  bool setupShown = false;  // stand, yardage and plan lists, guidance and ad-hoc buttons
  bool setupEnabled = false;
  bool yardageEnabled = false;
  bool guidanceEnabled = false;
  bool loginShown = false;  // password and login button
  bool loginEnabled = false;
  bool ready = false;  // present and signed in
};

struct SetupState {
  int result = 0;  // the ready rows, or -1 while shooters are short of credit
  int charge = 0;
  std::vector<CString> shortOfCredit;
  bool okEnabled = false;
};

class TrainingSetup {
 public:
  enum BuildResult { kBuilt, kNotBuilt };
  explicit TrainingSetup(TrainingAccess& access) : m_access(access) {}

  // Every row signed in when access control is off; row r takes user r (row 0 the current
  // shooter when he is listed, with his yardage), stand r + 1 (row 5 the last), the first plan;
  // row 0 present.
  void Open(const UserPointers& users, const CUserDetails* current, ExercisePlan* firstPlan);
  TrainingRow& Row(int r) { return m_rows[static_cast<size_t>(r)]; }
  const TrainingRow& Row(int r) const { return m_rows[static_cast<size_t>(r)]; }
  bool AccessControlOn() const { return m_accessOn; }

  int trapLayoutType = 0;
  int roundsPerChange = training_setup::kDefaultRounds;

  RowControls RowState(int r) const;
  // The rounds the training takes: rounds per change times the longest plan of the ready rows.
  int ComputeCharge() const;
  SetupState Update();
  // The row's login: present from now on; the administrator signs in every present row.
  int Login(int r, const CString& password);
  // A new shooter: a signed-in row signs out under access control (true); the yardage follows him.
  bool ShooterChanged(int r, CUserDetails* user);
  // The training of the ready rows in order; a shooter in two rows only after confirm says so,
  // else nothing is built and the rows keep their plans. Each entry gets a copy of its listed
  // plan, or the row's ad-hoc plan, taken only once every entry is made.
  BuildResult Build(MultiShooterTraining& training, const std::function<bool(const CUserDetails&)>& confirm);

 private:
  TrainingAccess& m_access;
  bool m_accessOn = false;
  TrainingRow m_rows[training_setup::kRows];
};

// Notice 142's first insert: the names short of credit joined by ", ".
CString JoinShortOfCredit(const SetupState& state);
// The stand a row starts from: row r stand r + 1, the sixth row the last stand.
int TrainingStartStand(int row);
// A yardage within the handicap list's 16 .. 40.
int TrainingYardage(int handicap);
// The plan with its settings and copies of its exercises, without a file.
std::unique_ptr<ExercisePlan> CopyTrainingPlan(const ExercisePlan& plan);
// Appends from's entries to to in their order with its layout type and rounds; from is left
// without entries. The number moved.
int MoveTrainingEntries(MultiShooterTraining& from, MultiShooterTraining& to);
