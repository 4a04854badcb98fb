// CExerciseShootingSession: a training plan shot in the frame. With a multi-shooter training the
// shooters take turns, each on his plan's current exercise: before every target the training's
// shooter becomes the frame's with his gun and stand; after every target with a shot the next
// shooter's turn comes, rounds are announced and every so many rounds everybody moves on to his
// next exercise, until the longest plan is shot. Without a training (a plan opened from a file)
// the frame's own shooter shoots the current exercise: a list exercise to the end of its list, a
// trap exercise until he stops. A trap exercise turns trap 1 to a new angle for every target.
//
//   CExerciseShootingSession session(exerciseFrame, credits);   // the frame's maker, type 3
#pragma once
#include <vector>

#include "sessions/shooting_session.h"
#include "vkgraph.h"

class CExercise;
class CGunDetails;
class CUserDetails;
class CWorldDefinition;
class ExercisePlan;
class MultiShooterTraining;
struct LayoutTrap;
struct ShotInfo;

namespace exercise_session {
// Root messages.
enum Message : int {
  kStartText = 160,
  kRunningText = 167,
  kEyeAboveCeiling = 544,
  kCreditsCaption = 560,
  kShortOfCredits = 561,
};
// Items of the exercise form.
enum FormItem : int { kStatusItem = 1001, kRoundItem = 1291 };
// Commands a running training keeps from the user.
constexpr int kDisabledCommands[] = {32855, 32799};
// The payment option under which each target is paid from the shooter's credit.
constexpr unsigned kChargeByTarget = 0x2;
// The after-shot display's flags the exercise's display option swaps.
constexpr int kDisplayShotFlag = 0x1000;
constexpr int kDisplayExerciseFlag = 0x2000;
}  // namespace exercise_session

// The user-access file as the training's credits use it.
class ExerciseCredits {
 public:
  virtual ~ExerciseCredits() = default;
  // The file asks for passwords and its payment options have kChargeByTarget.
  virtual bool ChargesByTarget() = 0;
  // The shooter's credit left; false when his record cannot be read.
  virtual bool ReadCredits(const CUserDetails& user, int& credits) = 0;
  // 1 when the administrator's password was given.
  virtual int AskAdministratorPassword() = 0;
  // What a target of so many clays costs (the file's charge mode).
  virtual int ChargeMode(int flights) = 0;
  // n targets charged to the shooter's record (nothing when it cannot be read).
  virtual void Charge(const CUserDetails& user, int n) = 0;
};

class CAppData;
// ExerciseCredits on the real "velkora.dua", read afresh for every question.
class UserAccessExerciseCredits final : public ExerciseCredits {
 public:
  explicit UserAccessExerciseCredits(CAppData& app) : m_app(app) {}
  bool ChargesByTarget() override;
  bool ReadCredits(const CUserDetails& user, int& credits) override;
  int AskAdministratorPassword() override;
  int ChargeMode(int flights) override;
  void Charge(const CUserDetails& user, int n) override;

 private:
  CAppData& m_app;
};

// What the exercise session asks of the main frame beyond SessionFrame.
class ExerciseSessionFrame {
 public:
  virtual ~ExerciseSessionFrame() = default;

  // ---- training, plan, exercise ---------------------------------------------------------
  // Null for a plan opened from a file.
  virtual MultiShooterTraining* Training() = 0;
  virtual ExercisePlan* Plan() = 0;
  virtual CExercise* Exercise() = 0;
  // The training moved on: its current exercise becomes the frame's.
  virtual void SetExercise(CExercise* exercise) = 0;
  // The current layout, which a trap exercise's stands and target 1 change.
  virtual CWorldDefinition* ExerciseLayout() = 0;
  // The training deleted and every holder (plan, exercise, form, card) cleared.
  virtual void DeleteTraining() = 0;

  // ---- shooter, gun, views --------------------------------------------------------------
  virtual CUserDetails* CurrentUser() = 0;
  virtual CGunDetails* CurrentGun() = 0;
  // The frame's shooter change (flags as CMainFrame::SetShooter).
  virtual void SetShooter(CUserDetails* user, CGunDetails* gun, int flags) = 0;
  // The gun's barrels to the engine with the exercise's gun and chokes.
  virtual void ApplyGunParameters(CUserDetails* user, CGunDetails* gun, CExercise* exercise) = 0;
  virtual void SetEnvironment(CGunDetails* gun, double eyeHeight) = 0;
  virtual bool GetViewShotInfo(int view, ShotInfo& info) = 0;
  // Both 3D views show the shooter figure at a stand and target (indices from 0).
  virtual void ShowShooter(int standIndex, int targetIndex) = 0;
  // The views refreshed for the new target; the projector views' shot spread.
  virtual void RefreshTargetViews() = 0;
  virtual void ComputeShotSpread() = 0;

  // ---- engine ---------------------------------------------------------------------------
  virtual int FreeTrap(int trap) = 0;
  virtual int DefineTrap(const TrapDefinition& definition) = 0;
  // The simulator view prepares the trap with the exercise as its extra data.
  virtual void PrepareExerciseTrap(int trap, int flags, CExercise* exercise) = 0;

  // ---- exercise form, card, commands, credits -------------------------------------------
  virtual WindowHandle ExerciseFormWindow() = 0;
  virtual void FormSetShooter(CUserDetails* user, CGunDetails* gun) = 0;
  virtual void FormSetItemText(int item, const CString& text) = 0;
  // second below 0: one distance.
  virtual void FormShowDistances(double first, double second) = 0;
  virtual void FormFillTargetCombo() = 0;
  virtual void FormShowRound(int round) = 0;
  virtual void FormClearRound() = 0;
  virtual void UpdateTrainingHighlight() = 0;
  // The score card's mark of the target just shot.
  virtual void MarkScoreCard(int shots, int kills, bool firstKilled) = 0;
  virtual void EnableCommand(int command, bool enable) = 0;
  virtual ExerciseCredits& Credits() = 0;
  // The squad credits dialog for the shooters, modal.
  virtual void RunCreditsDialog(const std::vector<CUserDetails*>& shooters) = 0;
};

// The 70-byte trap record of a trap exercise: trap 1's position, its aim turned by angleRadians
// about the trap (the radius from the position to the aim point's y), its four launch values and
// the angle as the sideways spread.
TrapDefinition ExerciseTrapDefinition(int trap, const LayoutTrap& trap1, double angleRadians);

class CExerciseShootingSession : public CShootingSession {
 public:
  explicit CExerciseShootingSession(ExerciseSessionFrame& exerciseFrame) : m_ex(exerciseFrame) {}

  void Attach(SessionFrame* frame, int option) override;
  WindowHandle GetPanelWindow() override;
  int Start(SessionFrame* frame) override;
  int PrepareTrap(int trap, const LayoutTarget* target, int flags) override;
  void ShowTargetDistances(const CWorldDefinition* layout, int station, int trapA, int trapB) override;
  int BeginTarget(CString* status) override;
  double GetTargetSpeed() override;
  int FilterDisplayFlags(int flags) override;
  int ScoreTarget(int shotsFired, int kills, int* counted) override;
  int ChargeTarget(int flights) override;
  bool AdvanceTarget() override;
  void OnFinished(int score, int standScore, int flags) override;
  void OnTargetAbort() override;

  // The shooters of the training (or the frame's shooter) whose credit is below need.
  std::vector<CUserDetails*> ShootersShortOf(int need);

 private:
  // The shooter the target is shot by: the training's current entry's, else the frame's.
  CUserDetails* Shooter();
  // The station of a stand number outside the layout's: 1.
  int ValidStation(int stand);
  int CreditCheck();

  ExerciseSessionFrame& m_ex;
  // From a successful start to the finish: a refused start keeps the training.
  bool m_started = false;
};
