/*
 * Carries a training plan through the frame target by target, for shooters taking turns or for a
 * single one. Start turns down a bad ceiling height, a missing exercise or short credit before it
 * starts the training or disables commands. BeginTarget then sets shooter, gun, station and
 * target, PrepareTrap defines the trap, ScoreTarget logs and charges, and AdvanceTarget settles
 * who shoots what next. They reach training and exercise through m_ex and fetch them anew in each
 * call, as both can change between targets. The access-file functions supply the credits.
 */
#include "sessions/exercise_session.h"

#include <algorithm>
#include <cmath>

#include "data/exercise.h"
#include "data/exercise_plan.h"
#include "data/multi_shooter_training.h"
#include "data/shot_log.h"
#include "data/user_access_file.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "sessions/sound_cue_list.h"

namespace {

// The shooter's eyes must stay this far below the ceiling (metres), as in every session.
constexpr double kExerciseCeilingClearance = 0.15;
constexpr double kExerciseDegrees = 3.14159265358979323846 / 180.0;
// The frame's shooter change that makes the user the access file's current user.
constexpr int kShooterForAccess = 2;

AccessShooter ExerciseAccessShooter(const CUserDetails& user) { return AccessShooter{user.UserID, user.name}; }

}  // namespace

// ---- credits on the access file -------------------------------------------------------------

bool UserAccessExerciseCredits::ChargesByTarget() {
  // Both conditions must hold: with the second flag on, payment options 0x3 contain bit 0x2 and
  // charge by target, while 0x1 does not.
  UserAccessFile access(m_app, nullptr);
  return access.IsSecondFlagOn() && (access.GetPaymentOptions() & exercise_session::kChargeByTarget) != 0;
}

bool UserAccessExerciseCredits::ReadCredits(const CUserDetails& user, int& credits) {
  const AccessShooter shooter = ExerciseAccessShooter(user);
  UserAccessFile access(m_app, &shooter);
  // On failure credits keeps the caller's value. On success a counter of -12 is handed out as 12
  // credits left.
  if (!access.LoadCurrentUserLevel()) return false;
  // The counter holds the credit negated.
  credits = -access.GetCredits();
  return true;
}

int UserAccessExerciseCredits::AskAdministratorPassword() {
  return UserAccessFile(m_app, nullptr).AskAdministratorPassword(nullptr);
}

int UserAccessExerciseCredits::ChargeMode(int flights) { return UserAccessFile(m_app, nullptr).GetChargeMode(flights); }

void UserAccessExerciseCredits::Charge(const CUserDetails& user, int n) {
  const AccessShooter shooter = ExerciseAccessShooter(user);
  UserAccessFile access(m_app, &shooter);
  if (!access.LoadCurrentUserLevel()) return;
  // The sum is taken before AddCredits runs: with the counter at -12 and n at 1, SetCounter2 gets
  // -11. Charging adds because the counter is negated, so -11 means 11 credits left.
  access.SetCounter2(n + access.GetCredits());
  access.AddCredits(n, 0);
}

// ---- the trap record ------------------------------------------------------------------------

TrapDefinition ExerciseTrapDefinition(int trap, const LayoutTrap& trap1, double angleRadians) {
  // The empty braces zero the whole record, so a field not set below goes to the engine as 0.
  TrapDefinition d{};
  d.size = sizeof(TrapDefinition);
  d.trap = static_cast<std::uint32_t>(trap);
  d.position[0] = static_cast<float>(trap1.x);
  d.position[1] = static_cast<float>(trap1.y);
  d.position[2] = static_cast<float>(trap1.z);
  // The radius is the y difference alone; the aim point's x is not used. For a trap at x 2, y 5
  // with the aim at y 55, the radius is 50, and 30 degrees put the target at about x 27, y 48.3.
  // Angle 0 points straight along y.
  const double r = trap1.launch[1] - trap1.y;
  d.target[0] = static_cast<float>(trap1.x + r * std::sin(angleRadians));
  d.target[1] = static_cast<float>(trap1.y + r * std::cos(angleRadians));
  d.target[2] = 0;
  d.speedOrMeasuringDistance = static_cast<float>(trap1.referenceDistance);
  d.elevationOrMeasuredHeight = static_cast<float>(trap1.referenceHeight);
  d.lowest = static_cast<float>(trap1.lowestHeight);
  d.highest = static_cast<float>(trap1.highestHeight);
  d.azimuthSpread = static_cast<float>(angleRadians);
  return d;
}

// ---- the session ----------------------------------------------------------------------------

CUserDetails* CExerciseShootingSession::Shooter() {
  // A current entry decides even when its user is null; the frame's user serves just when there is
  // no training or no entry. Callers therefore test the result.
  MultiShooterTraining* training = m_ex.Training();
  if (training != nullptr) {
    if (TrainingShooter* entry = training->GetCurrentEntry()) return entry->user;
  }
  return m_ex.CurrentUser();
}

// With eight stands, 8 stays 8, while 0 and 9 become 1. A missing layout gives 1 too.
int CExerciseShootingSession::ValidStation(int stand) {
  const CWorldDefinition* layout = m_ex.ExerciseLayout();
  // A stand from a file may name any number: the views and panes index by it.
  if (layout == nullptr || stand < 1 || stand > layout->GetStandCount()) return 1;
  return stand;
}

void CExerciseShootingSession::Attach(SessionFrame* owner, int option) {
  CShootingSession::Attach(owner, option);
  // Shows shooter, gun and target before the round is started. It works through frame, so the base
  // attach has to come first.
  BeginTarget(nullptr);
}

WindowHandle CExerciseShootingSession::GetPanelWindow() { return m_ex.ExerciseFormWindow(); }

std::vector<CUserDetails*> CExerciseShootingSession::ShootersShortOf(int need) {
  std::vector<CUserDetails*> shooters;
  if (MultiShooterTraining* training = m_ex.Training()) {
    for (int i = 0; i < training->GetShooterCount(); ++i)
      if (CUserDetails* user = training->GetShooter(i)->user) shooters.push_back(user);
  } else if (CUserDetails* user = m_ex.CurrentUser()) {
    shooters.push_back(user);
  }
  std::vector<CUserDetails*> shortOf;
  for (CUserDetails* user : shooters) {
    int credits = 0;
    // A record that cannot be read does not count as short, so it cannot hold up the start. The
    // test is strict: for a need of 25, 25 credits pass and 24 are listed.
    if (m_ex.Credits().ReadCredits(*user, credits) && credits < need) shortOf.push_back(user);
  }
  return shortOf;
}

// Answers 0 when the start may go on and -1 when it is refused.
int CExerciseShootingSession::CreditCheck() {
  ExerciseCredits& credits = m_ex.Credits();
  if (!credits.ChargesByTarget()) return 0;
  MultiShooterTraining* training = m_ex.Training();
  int need = 0;
  if (training != nullptr) {
    // The longest plan sets the need, and every shooter is measured against it, even one whose own
    // plan is shorter.
    need = training->GetMaxRounds();
  } else if (CExercise* current = m_ex.Exercise()) {
    // A plan from a file: a list exercise's list as the session shoots it (the layout's targets,
    // at most 99 times each); a trap exercise runs until stopped, one target. A list of nothing
    // to shoot still shoots the current target once.
    need = 1;
    if (current->ExerciseType == exercise::kLayoutTargets) {
      if (const CWorldDefinition* layout = m_ex.ExerciseLayout())
        current->SetLayoutTargetCount(layout->GetTargetCount());
      need = std::max(current->TargetsToShoot(), 1);
    }
  }
  // The credits are read again after each dialog, so the loop ends when nobody is short, or when
  // the question is declined or the password not given. A need of 0 asks nothing.
  while (need > 0) {
    const std::vector<CUserDetails*> shortOf = ShootersShortOf(need);
    if (shortOf.empty()) return 0;
    CString names;
    for (const CUserDetails* user : shortOf) {
      if (!names.IsEmpty()) names += L"\r\n";
      names += user->name;
    }
    const int answer = frame->ShowMessageBox(frame->RootMessage(exercise_session::kShortOfCredits, {names}),
                                             frame->RootMessage(exercise_session::kCreditsCaption, {}),
                                             msgbox::kYesNo | msgbox::kIconQuestion);
    // The password is asked for after a Yes alone, as the first test cuts the second short.
    if (answer != msgbox::kIdYes || credits.AskAdministratorPassword() != 1) return -1;
    m_ex.RunCreditsDialog(shortOf);
  }
  return 0;
}

int CExerciseShootingSession::Start(SessionFrame* owner) {
  // Set before the checks because CreditCheck shows its box through frame.
  frame = owner;
  ShooterValues shooter;
  // For a ceiling of 2.50, eyes at 2.40 give 2.55 and are refused, while 2.30 gives 2.45 and
  // passes. Without a current shooter the check is skipped.
  if (owner->GetCurrentShooter(shooter) &&
      shooter.eyeHeight + kExerciseCeilingClearance > static_cast<double>(owner->Settings().CeilingHeight)) {
    owner->ShowMessageBox(owner->RootMessage(exercise_session::kEyeAboveCeiling, {shooter.name}),
                          owner->RootMessage(kBoxCaptionMessage, {}), msgbox::kOk | msgbox::kIconWarning);
    return -1;
  }
  if (CShootingSession::Start(owner) < 0) return -1;
  // Without an exercise there is nothing to shoot.
  if (m_ex.Exercise() == nullptr) return -1;
  // The last check that can refuse. Everything after it changes training, form or commands, so a
  // new check belongs above this point.
  if (CreditCheck() < 0) return -1;

  if (MultiShooterTraining* training = m_ex.Training()) training->Start(-1);
  m_ex.Exercise()->ResetProgress();
  m_ex.RefreshTargetViews();
  m_ex.ComputeShotSpread();
  m_ex.FormSetItemText(exercise_session::kStatusItem, owner->RootMessage(exercise_session::kRunningText, {}));
  m_ex.ApplyGunParameters(m_ex.CurrentUser(), m_ex.CurrentGun(), m_ex.Exercise());
  for (int command : exercise_session::kDisabledCommands) m_ex.EnableCommand(command, false);
  // From here an abort deletes the training, until OnFinished clears the flag.
  m_started = true;
  return 0;
}

int CExerciseShootingSession::BeginTarget(CString* status) {
  CExercise* current = m_ex.Exercise();
  CWorldDefinition* layout = m_ex.ExerciseLayout();
  if (current == nullptr || layout == nullptr) return 0;
  MultiShooterTraining* training = m_ex.Training();
  TrainingShooter* entry = training != nullptr ? training->GetCurrentEntry() : nullptr;
  CUserDetails* user = m_ex.CurrentUser();
  CGunDetails* gun = m_ex.CurrentGun();

  m_ex.ApplyGunParameters(user, gun, current);
  // Without a user the eye height is passed as 0.
  m_ex.SetEnvironment(gun, user != nullptr ? user->GetEyeHeight(false) : 0.0);
  m_ex.FormSetShooter(user, gun);

  const int station = ValidStation(training != nullptr ? training->GetCurrentStand() : current->Stand);
  TargetCycleState& cycle = frame->Cycle();
  // A cycle without a target yet starts at 1. A list exercise with nothing to shoot keeps this
  // value.
  int target = cycle.currentTarget > 0 ? cycle.currentTarget : 1;
  if (current->ExerciseType != exercise::kLayoutTargets) {
    // Target 1 is the exercise's target, shot from the shooter's station.
    target = 1;
    if (LayoutTarget* record = layout->GetTarget(1)) {
      // This changes the layout itself, and must be done before SelectTarget so that the selection
      // finds target 1 at the new station.
      record->stand = station;
      if (const LayoutStand* stand = layout->GetStand(station)) record->viewAngle = stand->direction;
    }
    if (entry != nullptr && entry->plan) current->PlaceStands(*entry->plan, *layout, entry->yardage);
    // The station is compared as well: in a trap exercise the target stays 1 when the next shooter
    // stands elsewhere, and the views would otherwise keep the old place.
    if (cycle.currentTarget != 1 || cycle.currentStation != station) frame->SelectTarget(1, -1);
  } else {
    // Pairs naming a target the layout does not have are passed over, as in squad order 0.
    current->SetLayoutTargetCount(layout->GetTargetCount());
    int next = current->NextTargetNumber();
    // In a training a list shot to its end starts again: the rounds decide the change.
    if (next < 0 && training != nullptr) {
      // Tried once, without a loop: a list with nothing to shoot would give no number after a
      // reset either.
      current->ResetProgress();
      next = current->NextTargetNumber();
    }
    if (next > 0) {
      target = next;
      if (cycle.currentTarget != next) frame->SelectTarget(next, -1);
    }
    m_ex.FormFillTargetCombo();
  }
  // A trap exercise forces its station. A list exercise keeps the cycle's, which SelectTarget may
  // just have changed.
  cycle.currentStation = current->ExerciseType != exercise::kLayoutTargets ? station : cycle.currentStation;
  // Stations and targets count from 1, the figure's indices from 0: station 3 with target 1 gives
  // 2 and 0. A station still at 0 is raised to 1 first, so the index cannot become -1.
  m_ex.ShowShooter(std::max(cycle.currentStation, 1) - 1, target - 1);
  return 0;
}

int CExerciseShootingSession::PrepareTrap(int trap, const LayoutTarget* target, int flags) {
  CExercise* current = m_ex.Exercise();
  // A list exercise shoots the layout's own traps.
  if (current == nullptr || current->ExerciseType == exercise::kLayoutTargets)
    return CShootingSession::PrepareTrap(trap, target, flags);
  const CWorldDefinition* layout = m_ex.ExerciseLayout();
  const LayoutTrap* trap1 = layout != nullptr ? layout->GetTrap(1) : nullptr;
  // A training layout without trap 1 defines nothing.
  if (trap1 == nullptr) return 0;
  // NextAngle is in degrees, the trap record in radians: 30 becomes about 0.524.
  const double angle = current->NextAngle() * kExerciseDegrees;
  m_ex.FreeTrap(trap);
  // The record takes its position and launch values from the layout's trap 1, whichever number
  // trap has. That number is freed just before, so the new definition replaces the old one.
  m_ex.DefineTrap(ExerciseTrapDefinition(trap, *trap1, angle));
  m_ex.PrepareExerciseTrap(trap, flags, current);
  return 1;
}

void CExerciseShootingSession::ShowTargetDistances(const CWorldDefinition* layout, int station, int trapA, int trapB) {
  CShootingSession::ShowTargetDistances(layout, station, trapA, trapB);
  // The form takes a second value below 0 as one distance, so a 0 has to become -1.
  m_ex.FormShowDistances(distanceA, distanceB > 0 ? distanceB : -1.0);
}

double CExerciseShootingSession::GetTargetSpeed() {
  if (const CExercise* current = m_ex.Exercise()) return current->TargetSpeed;
  return CShootingSession::GetTargetSpeed();
}

int CExerciseShootingSession::FilterDisplayFlags(int flags) {
  const CExercise* current = m_ex.Exercise();
  if (current == nullptr) return flags;
  // Flags 0x1001 become 0x2001, or plain 0x0001 when EnablePointingAccuracy is kEngineHit.
  flags &= ~exercise_session::kDisplayShotFlag;
  if (current->EnablePointingAccuracy != exercise::kEngineHit) flags |= exercise_session::kDisplayExerciseFlag;
  return flags;
}

int CExerciseShootingSession::ScoreTarget(int shotsFired, int kills, int* counted) {
  MultiShooterTraining* training = m_ex.Training();
  TrainingShooter* entry = training != nullptr ? training->GetCurrentEntry() : nullptr;
  if (entry != nullptr) {
    // The second total feeds the announcements and is reset in AdvanceTarget; the first is not
    // reset there.
    entry->total += kills;
    entry->fiveRoundTotal += kills;
  }
  ShotInfo first;
  ShotInfo second;
  // Information counts just when the shot was fired and its view could deliver it; otherwise the
  // log gets a null for that shot.
  const bool hasFirst = shotsFired >= 1 && m_ex.GetViewShotInfo(0, first);
  const bool hasSecond = shotsFired >= 2 && m_ex.GetViewShotInfo(1, second);
  CUserDetails* user = Shooter();
  int index = entry != nullptr ? entry->exerciseIndex : -1;
  // Without a training entry the exercise is looked up in the plan by its address. The log takes
  // the position plus one, so the third exercise is logged as 3 and one outside the plan as 0.
  if (entry == nullptr && m_ex.Plan() != nullptr) {
    const ExercisePlan& plan = *m_ex.Plan();
    for (int i = 0; i < plan.GetExerciseCount(); ++i)
      if (plan.GetExercise(i) == m_ex.Exercise()) index = i;
  }
  if (user != nullptr) user->AddTargetToLog(hasFirst ? &first : nullptr, hasSecond ? &second : nullptr, index + 1);
  m_ex.MarkScoreCard(shotsFired, kills, hasFirst && first.kills > 0);
  // A target without a shot costs nothing, which fits AdvanceTarget repeating it.
  if (shotsFired >= 1) ChargeTarget(m_ex.Credits().ChargeMode(frame->Cycle().flightsLaunched));
  return 1;
}

// n is the amount ChargeMode has already worked out, not the number of clays. Shooter() is the
// same user whose log took the target, as the turn has not passed on yet.
int CExerciseShootingSession::ChargeTarget(int n) {
  if (CUserDetails* user = Shooter()) m_ex.Credits().Charge(*user, n);
  return 1;
}

bool CExerciseShootingSession::AdvanceTarget() {
  CExercise* current = m_ex.Exercise();
  if (current == nullptr) return false;
  const int shotsFired = frame->Cycle().shotsFired;
  // A no-bird: the same shooter shoots the same target again.
  if (shotsFired == 0) return true;
  // Counted before the next target or shooter is asked for; otherwise a list would offer the
  // target just shot once more.
  current->CountTarget(0, 0);
  MultiShooterTraining* training = m_ex.Training();
  if (training == nullptr) {
    // A list ends with its list; a trap exercise runs until stopped.
    return current->ExerciseType != exercise::kLayoutTargets || current->NextTargetNumber() > 0;
  }
  int flags = 0;
  // NextShooter moves the training on and reports through the flags what changed, so
  // GetCurrentEntry below already means the new shooter.
  CExercise* next = training->NextShooter(&flags);
  m_ex.SetExercise(next);
  if ((flags & training::kNextShooter) != 0) {
    // An entry without a gun leaves the frame's current gun in use.
    if (TrainingShooter* entry = training->GetCurrentEntry())
      m_ex.SetShooter(entry->user, entry->gun != nullptr ? entry->gun : m_ex.CurrentGun(), kShooterForAccess);
    m_ex.UpdateTrainingHighlight();
  }
  if ((flags & (training::kNextShooter | training::kNextExercise)) ==
      (training::kNextShooter | training::kNextExercise))
    m_ex.FormFillTargetCombo();
  if ((flags & (training::kAnnounce | training::kNextExercise)) != 0) {
    // Speech level 0 silences the totals but does not stop the reset below.
    if (frame->Settings().SpeechLevel >= 1) {
      CSoundCueList cues;
      training->PlayRoundSounds(cues, training::kAnnounceFiveRoundTotals);
      frame->PlaySoundSequence(cues, kSoundSequence);
    }
    // The reset follows the sounds, which announce these totals. A move to the next exercise
    // without kAnnounce plays them and keeps them.
    if ((flags & training::kAnnounce) != 0) training->ResetFiveRoundTotals();
  }
  if ((flags & training::kNextExercise) != 0)
    m_ex.FormClearRound();
  else
    m_ex.FormShowRound(training->GetRounds() + 1);
  return (flags & training::kComplete) == 0;
}

void CExerciseShootingSession::OnFinished(int score, int standScore, int flags) {
  // Cleared first, so an abort that comes after the finish leaves the training in place.
  m_started = false;
  m_ex.FormSetItemText(exercise_session::kStatusItem, frame->RootMessage(exercise_session::kStartText, {}));
  if (MultiShooterTraining* training = m_ex.Training()) training->ShowComplete();
  for (int command : exercise_session::kDisabledCommands) m_ex.EnableCommand(command, true);
}

void CExerciseShootingSession::OnTargetAbort() {
  // A refused start stops the target too: the training stays for another try.
  if (m_started && m_ex.Training() != nullptr) m_ex.DeleteTraining();
}
