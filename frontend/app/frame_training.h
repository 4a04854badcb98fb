// The frame's training plans: a plan opened from a file or a multi-shooter training becomes the
// frame's mode (session type 3). FrameTraining holds the training, the plan and the current
// exercise, answers the exercise session (ExerciseSessionFrame), picks the layout of an exercise,
// and runs the plan commands; the windows it uses go through TrainingWindowPort, which CMainFrame
// implements and native tests record. It reaches the rest of the frame through FrameForTraining,
// which FrameCore hands it.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "app/target_cycle.h"
#include "platform/core/cstring.h"
#include "sessions/exercise_session.h"
#include "simulator/main_window_services.h"

class CAppData;
class CExercise;
class CShootingSession;
class CWorldDefinition;
class EngineIdSource;
class ExercisePlan;
class ExerciseStandView;
class MultiShooterTraining;
class RandomSource;
class SessionFrame;
class SessionWindowPort;
struct AccessShooter;
class ScoreCardExercise;
class ScoreCardTraining;

namespace frame_training {
// Root messages.
enum Message : int {
  kTitle = 5,
  kPlansMissing = 551,
  kCaptionHeading = 590,
  kTargetOnce = 591,
  kTargetRepeated = 592,
  kTrapLayoutName = 593,
};
enum Command : unsigned {
  kCaptionCommand = 32830,
  kTrainingPlansCommand = 32894,
  kMultiShooterTrainingCommand = 32896,
  kTrapExercisesCommand = 32904,
};
constexpr int kCardSection = 4;
constexpr int kSquadSection = 3;
constexpr int kSidePanelSplit = 260;
}  // namespace frame_training

// The layout an exercise is shot on (the first rule that applies): a trap exercise of a plan
// opened from a file, the install folder's "Layouts4\training.wdf"; of a training, the training's
// layout; a list exercise, its "LayoutFile" as ExerciseLayoutPath reads it (shares and climbs out
// of a folder only by their file name among the layouts), else the plan's. Empty: none named.
CString ExerciseLayoutFor(const CAppData& settings, const CExercise& exercise, const ExercisePlan* plan,
                          MultiShooterTraining* training);

class FrameForTraining;
// The list exercise's caption: one line per (target, repeats) pair, root message 591 for a pair
// shot once, else 592, joined by CR LF. Targets the layout does not have are named by number.
CString ExerciseListCaption(FrameForTraining& frame, const CExercise& exercise);

// The windows of the frame's trainings.
class TrainingWindowPort {
 public:
  virtual ~TrainingWindowPort() = default;
  // ---- the exercise form ----
  virtual WindowHandle ExerciseFormWindow() = 0;
  // The form as the panel splitter's first pane instead of the main form, laid out.
  virtual void ShowExerciseForm() = 0;
  virtual void FormSetPlanMode(bool squad) = 0;
  virtual void FormShowExercise(const CExercise& exercise) = 0;
  virtual void FormFillTargetCombo() = 0;
  virtual void FormSetShooter(CUserDetails* user, CGunDetails* gun) = 0;
  virtual void FormSetItemText(int item, const CString& text) = 0;
  virtual void FormShowDistances(double first, double second) = 0;
  virtual void FormShowRound(int round) = 0;
  virtual void FormClearRound() = 0;
  virtual void FormGreyLamp() = 0;
  // ---- the 3D views ----
  // The main view's caption under a heading (CVKGraphView::SetCaption (heading, text, 0, 1, 5)).
  virtual void SetMainViewCaption(const CString& heading, const CString& text) = 0;
  // Both views show the shooter figure at a stand and target (from 0).
  virtual void ShowShooterOnViews(int standIndex, int targetIndex) = 0;
  // The main view shows the shooter figure at a stand (from 0), facing the stand's own way.
  virtual void ShowShooterAtStand(int standIndex) = 0;
  // View 0 (main) or 1 (second) as the exercise draws its stand markers; null: none.
  virtual ExerciseStandView* StandView(int view) = 0;
  virtual int FreeTrap(int trap) = 0;
  virtual int DefineTrap(const TrapDefinition& definition) = 0;
  virtual void PrepareExerciseTrap(int trap, int flags, ExerciseServices* exercise) = 0;
  // ---- the score card ----
  virtual void ScoreCardShowPlan(const ScoreCardTraining& training, const ScoreCardExercise& exercise) = 0;
  virtual void ScoreCardHighlight(const ScoreCardTraining& training) = 0;
  // ---- dialogs, modal over the frame ----
  // The engine's object list of the main view (stand markers).
  virtual EngineIdSource& EngineObjects() = 0;
  // The training dialog fills the training: 1 for OK, kNoTrainingPlans when it has no plans to
  // offer (not opened), else cancelled.
  static constexpr int kNoTrainingPlans = -1;
  virtual int RunTrainingDialog(MultiShooterTraining& training) = 0;
  virtual void RunTrainingPlans() = 0;
  virtual void RunCreditsDialog(const std::vector<CUserDetails*>& shooters) = 0;
  virtual int ShowTrainingComplete(MultiShooterTraining& training) = 0;
  // The trap exercises editor on a new trap plan named layoutName, the trap layout dialog it
  // opens given the objects; after OK the plan is kept among the data folder's plans (a failed
  // write is shown). The editor's answer: 1 OK, else cancelled.
  virtual int RunTrapExercises(EngineIdSource& objects, const CString& layoutName) = 0;
};

// What the trainings read and change of the rest of the frame.
class FrameForTraining : public TargetCycleFrame {
 public:
  virtual RandomSource& Random() = 0;
  virtual CString RootMessage(int n, const std::vector<CString>& items) = 0;
  // The exercise session's maker while a plan is current (null: none, type 3 is refused).
  virtual void SetExerciseSessionMaker(std::function<std::unique_ptr<CShootingSession>()> maker) = 0;
  // The frame as the sessions see it.
  virtual SessionFrame& Sessions() = 0;
  virtual CShootingSession* Session() = 0;
  // ---- the layout ----
  virtual CWorldDefinition& Layout() = 0;
  // The layout paths of the selection: the current one and the one a mode borrows it from.
  virtual CString& CurrentLayoutPath() = 0;
  virtual CString& SavedLayoutPath() = 0;
  virtual int& SavedTarget() = 0;
  virtual int ReloadCurrentLayout(int flags) = 0;
  // The saved layout and target made current again (none saved: only the session mode reset).
  virtual void RestorePreviousLayout() = 0;
  // The main view builds the layout's world.
  virtual void LoadWorld(const CString& path) = 0;
  virtual void FillStandCombo() = 0;
  // ---- the shooter ----
  virtual CUserDetails* CurrentUser() = 0;
  // The current shooter and gun, as they are (no checks, nothing else done).
  virtual void SetCurrentShooter(CUserDetails* user, CGunDetails* gun) = 0;
  // The main form shows the shooter and gun.
  virtual void ShowShooterOnForm(CUserDetails* user, CGunDetails* gun) = 0;
  virtual AccessShooter& AccessUser() = 0;
  virtual void ApplyGunParameters(CUserDetails* user, CGunDetails* gun, void* options) = 0;
  // The simulator view's environment for the gun and eye height.
  virtual void SetSimulatorEnvironment(CGunDetails* gun, double eyeHeight) = 0;
  // ---- the target cycle ----
  virtual void StopTarget() = 0;
  virtual void FinishSession(bool stoppedByUser) = 0;
  // Whatever session or plan is current ends, and a layout it borrowed comes back.
  virtual void CloseSession() = 0;
  // The test plate shows; OnTestPlate switches it off (its borrowed layout given back) or on.
  virtual bool TestPlateOn() = 0;
  virtual void OnTestPlate() = 0;
  virtual bool SelectTarget(int target, int refresh) = 0;
  virtual void RunTarget(int speedPercent) = 0;
  virtual int PrepareCurrentTargets(bool checkStart) = 0;
  // ---- views, panes and the card ----
  virtual void CheckCommand(unsigned id, bool check) = 0;
  virtual void RelayoutWithSidePanel() = 0;
  virtual bool GetViewShotInfo(int view, ShotInfo& info) = 0;
  virtual void RefreshViews(bool force) = 0;
  // The projector views' shot spread.
  virtual void ComputeShotSpread() = 0;
  // The score card lists the training's plan (or, false, nothing).
  virtual void ListPlanOnScoreCard(bool shown) = 0;
  virtual void MarkScoreCard(int shots, int kills, bool firstKilled) = 0;
};

class FrameTraining : public ExerciseSessionFrame, public CycleExercise, public ExerciseServices {
 public:
  FrameTraining(FrameForTraining& frame, CAppData& app, TrainingWindowPort& port, SessionWindowPort& sessionWindow);
  ~FrameTraining() override;
  FrameTraining(const FrameTraining&) = delete;
  FrameTraining& operator=(const FrameTraining&) = delete;

  // A multi-shooter training is loaded (StartMultiShooterTraining) until DeleteTraining; the frame's
  // parts ask through their links.
  bool TrainingLoaded() const { return multiShooterTraining; }
  // The target cycle's exercise step while an exercise is current (this), else null.
  CycleExercise* ExerciseStep() const { return exerciseStep; }

  // Exercise index of the plan made current: the plan read again from its file first. False,
  // with nothing changed, when the file does not read, the index is outside the plan or the
  // exercise's layout does not load.
  bool OpenExercisePlan(const ExercisePlan& given, unsigned index);
  // The frame's training started: its first shooter on his first exercise.
  bool StartMultiShooterTraining();
  void OnMultiShooterTraining();
  void OnTrainingPlans();
  // Command 32904: the trap exercises editor over the frame's scene objects, named after the
  // layout. The current layout and target are kept as the saved layout around it and made current
  // again after, whatever the editor answered (its trap layouts may change the views' world).
  // What borrows the layout gives it back first, so the one kept is the user's own; nothing
  // happens while the session refuses the change.
  void OnTrapExercises();
  // The exercise made current: markers, station, target (SelectExercise of the frame).
  void SelectExercise(CExercise* chosen);
  // The form's choice of the plan's exercise n for the current shooter (running only while a
  // session runs) and the editor's edited copy of the current exercise.
  void SwitchToExercise(int n);
  void ApplyEditedExercise(const CExercise& edited);
  // The score card of a plan (type 3): the training, or a one-shooter view of the user and plan.
  void ShowPlanOnScoreCard();
  // The card's row of the current target: a list exercise's pair, else the training's overall
  // exercise index, or the exercise's index in the plan.
  int ScoreCardPosition() const;
  // The card ShowPlanOnScoreCard made and its entry of the current exercise; null when none.
  const ScoreCardTraining* ShownCard() const { return m_card.get(); }
  const ScoreCardExercise* ShownCardEntry() const;
  // The exercise session's maker installed while a plan is current.
  void InstallSessionMaker(bool on);

  // ---- ExerciseSessionFrame ----
  MultiShooterTraining* Training() override { return training.get(); }
  ExercisePlan* Plan() override { return plan; }
  CExercise* Exercise() override { return exercise; }
  void SetExercise(CExercise* next) override;
  CWorldDefinition* ExerciseLayout() override;
  // Deletes the training and clears every holder: plan, exercise, the cycle's exercise step, the
  // training's flag, the form and the card.
  void DeleteTraining() override;
  CUserDetails* CurrentUser() override;
  CGunDetails* CurrentGun() override;
  void SetShooter(CUserDetails* user, CGunDetails* gun, int flags) override;
  void ApplyGunParameters(CUserDetails* user, CGunDetails* gun, CExercise* exercise) override;
  void SetEnvironment(CGunDetails* gun, double eyeHeight) override;
  bool GetViewShotInfo(int view, ShotInfo& info) override;
  void ShowShooter(int standIndex, int targetIndex) override;
  void RefreshTargetViews() override;
  // The projector views' shot spread (their extent of the exercise layout's traps).
  void ComputeShotSpread() override;
  int FreeTrap(int trap) override;
  int DefineTrap(const TrapDefinition& definition) override;
  void PrepareExerciseTrap(int trap, int flags, CExercise* current) override;
  WindowHandle ExerciseFormWindow() override;
  void FormSetShooter(CUserDetails* user, CGunDetails* gun) override;
  void FormSetItemText(int item, const CString& text) override;
  void FormShowDistances(double first, double second) override;
  void FormFillTargetCombo() override;
  void FormShowRound(int round) override;
  void FormClearRound() override;
  void UpdateTrainingHighlight() override;
  void MarkScoreCard(int shots, int kills, bool firstKilled) override;
  void EnableCommand(int command, bool enable) override;
  ExerciseCredits& Credits() override;
  void RunCreditsDialog(const std::vector<CUserDetails*>& shooters) override;

  // ---- CycleExercise (the target cycle's view of the current exercise) ----
  int Type() override;
  int RandomReleaseDelayMs() override;
  bool IsPointingAccurate(const ShotRecord& shot) override;
  // ---- ExerciseServices (the 3D views' view of it) ----
  double GetCurrentValue() override;
  int GetExerciseType() override { return Type(); }
  bool RandomWind(LaunchRecord* launch) override;

 private:
  TrainingWindowPort& Port() { return m_port; }
  // Steps shared by opening a plan and starting a training: the layout made current, the title,
  // the caption and the card.
  bool LoadExerciseLayout(const CString& path);
  // The current layout and target kept as the saved layout, unless a layout is saved already;
  // true when they were kept.
  bool SaveLayout();
  void ShowTitle();
  void ShowListCaption();
  void MakeCurrent(CExercise* chosen);

  // Owned; only DeleteTraining deletes it.
  std::unique_ptr<MultiShooterTraining> training;
  bool multiShooterTraining = false;
  // The plan read from a file (OpenExercisePlan), else null.
  std::unique_ptr<ExercisePlan> ownPlan;
  // The current plan (ownPlan or the training's) and exercise; null when no plan is current.
  ExercisePlan* plan = nullptr;
  CExercise* exercise = nullptr;
  CycleExercise* exerciseStep = nullptr;
  FrameForTraining& m_frame;
  CAppData& m_app;
  TrainingWindowPort& m_port;
  SessionWindowPort& m_sessionWindow;
  std::unique_ptr<ExerciseCredits> m_accessCredits;
  std::unique_ptr<ScoreCardTraining> m_card;
};
