// The frame's training plans and multi-shooter trainings.
#include "app/frame_training.h"

#include <algorithm>
#include <map>

#include "app/frame_session.h"
#include "app/layout_loading.h"
#include "data/exercise.h"
#include "data/exercise_plan.h"
#include "data/gun_details.h"
#include "data/multi_shooter_training.h"
#include "data/shot_log.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/number_text.h"
#include "sessions/shooting_session.h"
#include "sessions/training_score_card.h"

namespace {

// A plan shot without a training: one shooter, the frame's, on the plan.
class PlanScoreCard final : public ScoreCardTraining {
 public:
  // The plan is held by reference, so the card must go before the plan does; DeleteTraining drops
  // them in that order.
  PlanScoreCard(CUserDetails* user, const ExercisePlan& plan) : m_user(user), m_plan(plan) {}
  int GetShooterCount() const override { return 1; }  // a plan from a file: the frame's own shooter
  CString GetShooterName(int) const override {        // the one shooter, whatever the index
    return m_user != nullptr ? m_user->name : CString();
  }
  CString GetPlanName(int) const override { return m_plan.Name; }
  // Selector 0 gives the first exercise's stand, 1 its yardage, and anything else the kills in the
  // shooter's log. An empty plan reads as stand 1 and yardage 16, and a missing user or log as 0
  // kills.
  int GetNumber(int, int which) const override {
    const CExercise* first = m_plan.GetExercise(0);
    switch (which) {
      case 0:
        return first != nullptr ? first->Stand : 1;
      case 1:
        return first != nullptr ? first->yardage : 16;
      default: {
        const CShotLog* log = m_user != nullptr ? m_user->FindShotLog() : nullptr;
        return log != nullptr ? log->GetKillCount() : 0;
      }
    }
  }
  int GetPlanLength(int) const override { return m_plan.GetExerciseCount(); }
  // Entries are made on first request and kept by exercise address, so asking twice for the same
  // exercise returns the same pointer. That pointer lasts as long as this card. An index without
  // an exercise gives null.
  const ScoreCardExercise* GetExercise(int, int index) const override {
    const CExercise* e = m_plan.GetExercise(index);
    if (e == nullptr) return nullptr;
    auto& entry = m_entries[e];
    if (!entry) entry = std::make_unique<ExerciseScoreCardEntry>(*e);
    return entry.get();
  }
  int GetCurrentShooter() const override { return m_onlyShooter; }

 private:
  CUserDetails* m_user;
  const ExercisePlan& m_plan;
  int m_onlyShooter = 0;  // the frame's shooter is the card's one entry
  mutable std::map<const CExercise*, std::unique_ptr<ExerciseScoreCardEntry>> m_entries;
};

constexpr wchar_t kTrainingLayout[] = L"Layouts4\\training.wdf";

}  // namespace

// Picks the layout file an exercise is shot on. Trap exercises use the training's layout, or the
// installed one when no training is given. An empty result is no error: LoadExerciseLayout then
// keeps the current layout.
CString ExerciseLayoutFor(const CAppData& settings, const CExercise& exercise, const ExercisePlan* plan,
                          MultiShooterTraining* training) {
  if (exercise.ExerciseType != exercise::kLayoutTargets) {
    if (training != nullptr) return training->GetTrainingLayoutPath();
    return settings.InstallFilePath(kTrainingLayout);
  }
  // The exercise's own file comes first; the plan's file is asked for only when that gives no
  // path.
  CString path = ExerciseLayoutPath(settings, exercise.LayoutFile);
  if (path.IsEmpty() && plan != nullptr) path = ExerciseLayoutPath(settings, plan->LayoutFile);
  return path;
}

// Builds one line per list entry, parted by line breaks with none at the end. A target missing
// from the layout is named by its number: target 3 with 2 repeats becomes the repeated-target
// message filled with 3 and 2. An exercise without targets gives an empty text.
CString ExerciseListCaption(FrameForTraining& frame, const CExercise& exercise) {
  CString text;
  for (int i = 0; i < exercise.GetTargetCount(); ++i) {
    int repeats = 0;
    const int target = exercise.GetTarget(i, &repeats);
    const LayoutTarget* record = frame.Layout().GetTarget(target);
    const CString name = record != nullptr ? CString(record->name) : IntText(target);
    const CString line = frame.RootMessage(repeats == 1 ? frame_training::kTargetOnce : frame_training::kTargetRepeated,
                                           {name, IntText(repeats)});
    if (!text.IsEmpty()) text += L"\r\n";
    text += line;
  }
  return text;
}

FrameTraining::FrameTraining(FrameForTraining& frame, CAppData& app, TrainingWindowPort& port,
                             SessionWindowPort& sessionWindow)
    : m_frame(frame), m_app(app), m_port(port), m_sessionWindow(sessionWindow) {}
FrameTraining::~FrameTraining() = default;

// While installed, the maker gives the frame exercise sessions that work through this object. The
// lambda keeps a bare pointer to it, so it must not be called after this object is gone.
void FrameTraining::InstallSessionMaker(bool on) {
  if (!on) {
    m_frame.SetExerciseSessionMaker(nullptr);
    return;
  }
  m_frame.SetExerciseSessionMaker([this] { return std::make_unique<CExerciseShootingSession>(*this); });
}

// Makes the given file the current layout and brings the world, the views and the stand list into
// line with it. On false the earlier path is back in place and none of those later steps has run.
bool FrameTraining::LoadExerciseLayout(const CString& path) {
  if (path.IsEmpty()) return true;  // none named: the current layout serves
  CString& currentLayoutPath = m_frame.CurrentLayoutPath();
  const CString previous = currentLayoutPath;
  // ReloadCurrentLayout takes no path, so the new one must be stored before the call. Here -1
  // means success and any other result is a failure.
  currentLayoutPath = path;
  if (m_frame.ReloadCurrentLayout(kReloadClearCaptions) != -1) {
    // The layout is as it was; so is the path.
    currentLayoutPath = previous;
    return false;
  }
  // The round order is obtained from a layout, so the pointer from the one just replaced is
  // dropped. SelectExercise fetches a new one for list exercises.
  m_frame.Cycle().roundOrder = nullptr;
  m_frame.LoadWorld(path);
  m_sessionWindow.ShowRestoredLayout();
  m_frame.FillStandCombo();
  return true;
}

// Remembers the user's layout and target unless one is already remembered. Opening a second plan
// over a first therefore keeps the user's layout, not the first plan's. True means this call
// stored it, which tells the caller whether a later failure must empty it again.
bool FrameTraining::SaveLayout() {
  CString& saved = m_frame.SavedLayoutPath();
  if (!saved.IsEmpty()) return false;
  saved = m_frame.CurrentLayoutPath();
  m_frame.SavedTarget() = m_frame.Cycle().currentTarget;
  return true;
}

void FrameTraining::ShowTitle() {
  if (exercise == nullptr) return;
  const CString where = exercise->ExerciseType != exercise::kLayoutTargets
                            ? m_frame.RootMessage(frame_training::kTrapLayoutName, {})
                            : m_frame.Layout().GetDisplayName();
  m_sessionWindow.SetTitle(
      m_frame.RootMessage(frame_training::kTitle, {where, exercise->Name, plan != nullptr ? plan->Name : CString()}));
}

// Only a list exercise has a caption. It also brings up the score card section and both views; for
// other exercises the current targets are prepared instead. The caption command is ticked exactly
// when there is text.
void FrameTraining::ShowListCaption() {
  SessionWindowPort& port = m_sessionWindow;
  CString text;
  if (exercise != nullptr && exercise->ExerciseType == exercise::kLayoutTargets) {
    text = ExerciseListCaption(m_frame, *exercise);
    ShowPlanOnScoreCard();
    port.SetSectionState(frame_training::kSquadSection, kSectionHidden);
    port.ExpandSection(frame_training::kCardSection);
    port.SetSidePanelSplit(frame_training::kSidePanelSplit);
    port.ShowBothViews();
    m_frame.RelayoutWithSidePanel();
  } else {
    m_frame.PrepareCurrentTargets(false);
  }
  if (!text.IsEmpty()) Port().SetMainViewCaption(m_frame.RootMessage(frame_training::kCaptionHeading, {}), text);
  m_frame.CheckCommand(frame_training::kCaptionCommand, !text.IsEmpty());
}

// Points the frame at the exercise and, for a real one, switches the cycle to exercise mode with
// its own session maker. Null clears only the two pointers; mode and maker stay as they are, and
// DeleteTraining removes the maker.
void FrameTraining::MakeCurrent(CExercise* chosen) {
  exercise = chosen;
  exerciseStep = chosen != nullptr ? this : nullptr;
  if (chosen != nullptr) {
    m_frame.Cycle().sessionMode = kSessionExercise;
    InstallSessionMaker(true);
  }
}

// Opens a plan at one of its exercises. The plan is read again from its file into a copy owned
// here, so changes held only in the given object are not seen, and a plan without a file is
// refused. The index must be below the exercise count: a plan of 3 accepts 0 to 2.
bool FrameTraining::OpenExercisePlan(const ExercisePlan& given, unsigned index) {
  // Read and checked before anything is shown or given up.
  auto fresh = std::make_unique<ExercisePlan>(m_app, m_frame.Random(), given.PlanType);
  if (given.filePath.IsEmpty() || fresh->LoadFromFile(given.filePath) != 0) return false;
  CExercise* chosen =
      index < static_cast<unsigned>(fresh->GetExerciseCount()) ? fresh->GetExercise(static_cast<int>(index)) : nullptr;
  if (chosen == nullptr) return false;

  // The target and session end while the old plan still exists, since a running exercise session
  // works on it. The old plan is deleted only after the new layout has loaded, so a failed load
  // leaves it current.
  m_frame.StopTarget();
  if (m_frame.RunState().SessionRunning()) m_frame.FinishSession(true);
  const bool saved = SaveLayout();
  if (!LoadExerciseLayout(ExerciseLayoutFor(m_app, *chosen, fresh.get(), nullptr))) {
    // Emptied only if this call filled it; otherwise it still holds the layout the user had before
    // an earlier plan.
    if (saved) m_frame.SavedLayoutPath().Empty();
    return false;
  }
  // This must come before the new plan is stored, because DeleteTraining also frees ownPlan.
  DeleteTraining();
  ownPlan = std::move(fresh);
  plan = ownPlan.get();
  MakeCurrent(chosen);

  Port().ShowExerciseForm();
  m_sessionWindow.SetMainViewStatus(0);
  Port().FormSetPlanMode(false);
  Port().FormShowExercise(*chosen);
  ShowTitle();
  SelectExercise(chosen);
  Port().FormFillTargetCombo();
  Port().FormSetShooter(m_frame.CurrentUser(), m_frame.CurrentGun());
  ShowListCaption();
  return true;
}

// Starts the training already held in the training member, at the first shooter's first exercise.
// It returns false if there is no exercise or its layout fails to load; OnMultiShooterTraining
// then deletes the training.
bool FrameTraining::StartMultiShooterTraining() {
  if (!training) return false;
  // A first shooter without an exercise: the training is not started, nothing changes.
  TrainingShooter* first = training->GetShooter(0);
  if (first == nullptr || first->GetPlanLength() == 0) return false;
  const bool saved = SaveLayout();
  CExercise* chosen = training->SelectExercise(0, 0);
  if (chosen == nullptr ||
      !LoadExerciseLayout(ExerciseLayoutFor(m_app, *chosen, training->GetCurrentPlan(), training.get()))) {
    if (saved) m_frame.SavedLayoutPath().Empty();
    return false;
  }
  // This plan belongs to the training, not to ownPlan, so it is valid only as long as the training
  // is.
  plan = training->GetCurrentPlan();
  MakeCurrent(chosen);
  multiShooterTraining = true;
  Port().ShowExerciseForm();
  TargetCycleState& cycle = m_frame.Cycle();
  cycle.currentTarget = 0;
  cycle.roundPosition = 0;
  ShowTitle();

  SelectExercise(chosen);
  Port().FormSetPlanMode(false);
  Port().FormGreyLamp();
  training->Start(0);

  // The entry's gun, else the gun before, else the shooter's first.
  TrainingShooter* entry = training->GetCurrentEntry();
  CUserDetails* user = entry->user;
  CGunDetails* gun = entry->gun != nullptr ? entry->gun : m_frame.CurrentGun();
  if (gun == nullptr && user != nullptr && user->guns.GetCount() > 0) gun = user->guns.Get(0);
  m_frame.SetCurrentShooter(user, gun);
  m_frame.ShowShooterOnForm(user, gun);
  Port().FormFillTargetCombo();
  Port().FormSetShooter(user, gun);
  ShowListCaption();

  const int station = training->GetCurrentStand();
  CWorldDefinition& layout = m_frame.Layout();
  // A stand the layout does not have skips the trap preview altogether, and the cycle keeps the
  // station that SelectExercise set.
  if (station >= 1 && station <= layout.GetStandCount()) {
    cycle.currentStation = station;
    if (chosen->ExerciseType != exercise::kLayoutTargets) {
      // Target 1 shot from the shooter's station, named as a generated trap target is: the
      // station's digit for its room stand and the trap anchor.
      if (LayoutTarget* target = layout.GetTarget(1)) {
        target->stand = station;
        target->roomStandId = L'0' + station;
        target->anchorIds[0] = L'T';
        target->anchorIds[1] = 0;
        if (const LayoutStand* stand = layout.GetStand(station)) target->viewAngle = stand->direction;
      }
    }
    // A session of its own turns the trap for the first look, then goes.
    CExerciseShootingSession preview(*this);
    preview.Attach(&m_frame.Sessions(), 0);
    preview.PrepareTrap(1, nullptr, 0);
    m_frame.PrepareCurrentTargets(false);
  }
  m_sessionWindow.SetCameraToStand();
  m_sessionWindow.SetFrontView();
  ShowPlanOnScoreCard();
  m_frame.CyclePanels().MarkRoomStand(0);  // the room plan shows the stand of the training's target
  m_sessionWindow.SetSectionState(frame_training::kSquadSection, kSectionHidden);
  m_sessionWindow.ExpandSection(frame_training::kCardSection);
  return true;
}

// Lets the user set up a training and replaces the current one. The dialog fills a separate
// object, so cancelling it leaves the plan or training in use untouched.
void FrameTraining::OnMultiShooterTraining() {
  if (m_frame.Session() != nullptr && !m_frame.Session()->ConfirmChange()) return;
  if (!m_sessionWindow.IsSimulatorReady(true)) return;
  auto fresh = std::make_unique<MultiShooterTraining>(m_app, Port().EngineObjects());
  const int answer = Port().RunTrainingDialog(*fresh);
  if (answer == TrainingWindowPort::kNoTrainingPlans) {
    m_sessionWindow.ShowWarningBox(m_frame.RootMessage(frame_training::kPlansMissing, {}));
    return;
  }
  // Only answer 1 accepts the dialog, and an accepted training still needs a shooter.
  if (answer != 1 || fresh->GetShooterCount() == 0) return;
  // A training whose first shooter has no exercise cannot start: the one before stays.
  if (fresh->GetShooter(0)->GetPlanLength() == 0) return;
  m_frame.StopTarget();
  if (m_frame.RunState().SessionRunning()) m_frame.FinishSession(true);
  // The new training is moved in after this call, which would otherwise delete it.
  DeleteTraining();
  training = std::move(fresh);
  // The callback holds this object, which owns the training and so outlives it.
  training->SetCompleteDialog([this](MultiShooterTraining& t) { return Port().ShowTrainingComplete(t); });
  if (!StartMultiShooterTraining()) {
    DeleteTraining();
    return;
  }
  // The mode commands are disabled only once the training has really started, so the failure path
  // above has nothing to enable again.
  m_sessionWindow.EnableCommands(ModeCommands(), false);
}

void FrameTraining::OnTrainingPlans() { Port().RunTrainingPlans(); }

// Runs the trap exercises on a borrowed layout and puts the user's layout back when the port's
// call returns.
void FrameTraining::OnTrapExercises() {
  CShootingSession* session = m_frame.Session();
  if (session != nullptr && !session->ConfirmChange()) return;
  // The plate, a plan or training and replay mode each hold the user's layout as the saved one:
  // it comes back before it is kept again, or the borrowed layout would replace it.
  if (m_frame.TestPlateOn()) m_frame.OnTestPlate();
  if (plan != nullptr || !m_frame.SavedLayoutPath().IsEmpty())
    m_frame.CloseSession();
  else
    m_frame.StopTarget();
  // Stored directly, unlike in SaveLayout, because whatever was borrowed has been given back by
  // now. RestorePreviousLayout below depends on these two values.
  m_frame.SavedLayoutPath() = m_frame.CurrentLayoutPath();
  m_frame.SavedTarget() = m_frame.Cycle().currentTarget;
  Port().RunTrapExercises(Port().EngineObjects(), m_frame.Layout().GetDisplayName());
  m_frame.RestorePreviousLayout();
}

// Puts an exercise onto the loaded layout: markers first, then the cycle's station and traps, then
// the target. The right layout must already be loaded, as no file is read here. Without a plan the
// markers are left out.
void FrameTraining::SelectExercise(CExercise* chosen) {
  if (chosen == nullptr) return;
  // The training's markers on the simulator view's engine; the exercise's on both views.
  CWorldDefinition& layout = m_frame.Layout();
  if (plan != nullptr) {
    chosen->ApplyToLayout(training.get(), *plan, layout, Port().StandView(0));
    if (ExerciseStandView* second = Port().StandView(1)) chosen->ApplyToLayout(training.get(), *plan, layout, second);
  }
  TargetCycleState& cycle = m_frame.Cycle();
  // In a training the stand comes from the training, otherwise from the exercise itself.
  int station = training ? training->GetCurrentStand() : chosen->Stand;
  // A stand from a file may name any number: the views and panes index by it.
  if (station < 1 || station > layout.GetStandCount()) station = 1;
  cycle.currentStation = station;
  cycle.currentTarget = 1;
  cycle.trapA = 1;
  cycle.trapB = 0;
  // A list exercise walks through the layout's own targets, so its progress is reset before the
  // first number is asked for. A number of 0 or less falls back to target 1.
  if (chosen->ExerciseType == exercise::kLayoutTargets) {
    cycle.roundPosition = 0;
    cycle.roundOrder = layout.GetSquadOrder(0);
    chosen->ResetProgress();
    const int target = chosen->NextTargetNumber();
    m_frame.SelectTarget(target > 0 ? target : 1, 1);
  } else {
    // A trap exercise uses target 1 for everything, moved to the shooter's station and turned the
    // way that stand faces.
    if (LayoutTarget* target = layout.GetTarget(1)) {
      target->stand = station;
      if (const LayoutStand* stand = layout.GetStand(station)) target->viewAngle = stand->direction;
    }
    m_frame.SelectTarget(1, -1);
    // Stations count from 1 and this index from 0, so station 3 is passed as 2.
    Port().ShowShooterAtStand(station - 1);
    m_sessionWindow.SetCameraToStand();
    m_sessionWindow.SetPaneText(12001, kMessageStandView);
  }
}

// Moves to exercise n of the training or the plan; a number without an exercise changes nothing.
// The form and title follow at once, but the layout and cycle are touched only while a session
// runs.
void FrameTraining::SwitchToExercise(int n) {
  if (training) {
    CExercise* chosen = training->SelectExercise(-1, n);
    if (chosen == nullptr) return;
    exercise = chosen;
    // Read again after the selection, so that plan matches the exercise the training now stands
    // at.
    plan = training->GetCurrentPlan();
  } else {
    if (plan == nullptr || plan->GetExercise(n) == nullptr) return;
    exercise = plan->GetExercise(n);
  }
  Port().FormShowExercise(*exercise);
  ShowTitle();
  if (m_frame.RunState().SessionRunning()) SelectExercise(exercise);
}

// The edits are copied into the existing exercise object, so the plan's and the card's pointers to
// it stay valid. Nothing is written to the plan's file here.
void FrameTraining::ApplyEditedExercise(const CExercise& edited) {
  if (exercise == nullptr) return;
  exercise->CopyFrom(edited);
  Port().FormShowExercise(*exercise);
  ShowTitle();
  SelectExercise(exercise);
}

// Builds a new card for the training, or for the plan when there is no training, and shows it at
// the current exercise. Without a score card, an exercise or either source it does nothing.
void FrameTraining::ShowPlanOnScoreCard() {
  if (!m_sessionWindow.HasScoreCard() || exercise == nullptr) return;
  if (training) {
    m_card = std::make_unique<TrainingScoreCard>(*training);
  } else if (plan != nullptr) {
    m_card = std::make_unique<PlanScoreCard>(m_frame.CurrentUser(), *plan);
  } else {
    return;
  }
  // The cast relies on the branch above: with a training the card is a TrainingScoreCard. A plan's
  // position is raised to at least 0 before it is used as an index.
  const ScoreCardExercise* entry = training ? static_cast<TrainingScoreCard&>(*m_card).EntryFor(exercise)
                                            : m_card->GetExercise(0, std::max(ScoreCardPosition(), 0));
  if (entry == nullptr) return;
  m_frame.ListPlanOnScoreCard(true);
  Port().ScoreCardShowPlan(*m_card, *entry);
}

// Finds the entry for the current exercise without building a card, so it is null until
// ShowPlanOnScoreCard has made one. The cast holds because DeleteTraining drops card and training
// together.
const ScoreCardExercise* FrameTraining::ShownCardEntry() const {
  if (m_card == nullptr || exercise == nullptr) return nullptr;
  if (training) return static_cast<const TrainingScoreCard&>(*m_card).EntryFor(exercise);
  return m_card->GetExercise(0, std::max(ScoreCardPosition(), 0));
}

int FrameTraining::ScoreCardPosition() const {
  // A list exercise's card lists its pairs; a trap exercise's, the training's exercises.
  if (exercise != nullptr && exercise->ExerciseType == exercise::kLayoutTargets) return exercise->GetListIndex();
  if (training) return training->GetOverallExerciseIndex();
  if (plan == nullptr) return 0;
  // The plan is searched by address, so the third exercise gives 2. One that is not in the plan
  // counts as the first.
  for (int i = 0; i < plan->GetExerciseCount(); ++i)
    if (plan->GetExercise(i) == exercise) return i;
  return 0;
}

// ---- ExerciseSessionFrame ---------------------------------------------------------------------

void FrameTraining::SetExercise(CExercise* next) {
  // Called as a session moves on. The plan is fetched again because the training's current plan
  // may have changed along with the exercise. Form and title are not updated here.
  exercise = next;
  if (training) plan = training->GetCurrentPlan();
  exerciseStep = next != nullptr ? this : nullptr;
}

CWorldDefinition* FrameTraining::ExerciseLayout() { return &m_frame.Layout(); }

// Returns to having no plan and no training, and may be called when there is none. Its callers
// stop the target and finish a running session beforehand, since such a session works through the
// exercise cleared here.
void FrameTraining::DeleteTraining() {
  // Every holder lets go first: the form and the card read the training's plans and exercises.
  if (m_card) {
    m_card.reset();
    m_frame.ListPlanOnScoreCard(false);
  }
  exercise = nullptr;
  plan = nullptr;
  exerciseStep = nullptr;
  multiShooterTraining = false;
  InstallSessionMaker(false);
  // The owners go last: exercise and plan point into one of these two.
  training.reset();
  ownPlan.reset();
}

CUserDetails* FrameTraining::CurrentUser() { return m_frame.CurrentUser(); }
CGunDetails* FrameTraining::CurrentGun() { return m_frame.CurrentGun(); }

// Makes a shooter current in the frame and on the forms. A null user is ignored, so the shooter
// before stays.
void FrameTraining::SetShooter(CUserDetails* user, CGunDetails* gun, int flags) {
  if (user == nullptr) return;
  // A training entry without a gun keeps the gun before.
  if (gun == nullptr) gun = m_frame.CurrentGun();
  m_frame.SetCurrentShooter(user, gun);
  m_frame.ShowShooterOnForm(user, gun);
  // Only with bit 2 set does the shooter also become the access user; flags of 1 leave that record
  // alone.
  if ((flags & 2) != 0) {
    AccessShooter& access = m_frame.AccessUser();
    access.userId = user->UserID;
    access.name = user->name;
  }
  Port().FormSetShooter(user, gun);
}

void FrameTraining::ApplyGunParameters(CUserDetails* user, CGunDetails* gun, CExercise*) {
  m_frame.ApplyGunParameters(user, gun, nullptr);
}

void FrameTraining::SetEnvironment(CGunDetails* gun, double eyeHeight) {
  m_frame.SetSimulatorEnvironment(gun, eyeHeight);
}

bool FrameTraining::GetViewShotInfo(int view, ShotInfo& info) { return m_frame.GetViewShotInfo(view, info); }
void FrameTraining::ShowShooter(int standIndex, int targetIndex) { Port().ShowShooterOnViews(standIndex, targetIndex); }
void FrameTraining::RefreshTargetViews() { m_frame.RefreshViews(true); }
void FrameTraining::ComputeShotSpread() { m_frame.ComputeShotSpread(); }
int FrameTraining::FreeTrap(int trap) { return Port().FreeTrap(trap); }
int FrameTraining::DefineTrap(const TrapDefinition& definition) { return Port().DefineTrap(definition); }
// The port is handed this object, not the exercise passed in.
void FrameTraining::PrepareExerciseTrap(int trap, int flags, CExercise*) {
  Port().PrepareExerciseTrap(trap, flags, this);
}
WindowHandle FrameTraining::ExerciseFormWindow() { return Port().ExerciseFormWindow(); }
void FrameTraining::FormSetShooter(CUserDetails* user, CGunDetails* gun) { Port().FormSetShooter(user, gun); }
void FrameTraining::FormSetItemText(int item, const CString& text) { Port().FormSetItemText(item, text); }
void FrameTraining::FormShowDistances(double first, double second) { Port().FormShowDistances(first, second); }
void FrameTraining::FormFillTargetCombo() { Port().FormFillTargetCombo(); }
void FrameTraining::FormShowRound(int round) { Port().FormShowRound(round); }
void FrameTraining::FormClearRound() { Port().FormClearRound(); }

// Before a card has been built there is nothing to highlight, and the call is ignored.
void FrameTraining::UpdateTrainingHighlight() {
  if (m_card) Port().ScoreCardHighlight(*m_card);
}

void FrameTraining::MarkScoreCard(int shots, int kills, bool firstKilled) {
  m_frame.MarkScoreCard(shots, kills, firstKilled);
}

void FrameTraining::EnableCommand(int command, bool enable) {
  m_sessionWindow.EnableCommands({static_cast<unsigned>(command)}, enable);
}

// Made on first use and kept for the life of this object, so the reference stays valid even after
// DeleteTraining.
ExerciseCredits& FrameTraining::Credits() {
  if (!m_accessCredits) m_accessCredits = std::make_unique<UserAccessExerciseCredits>(m_app);
  return *m_accessCredits;
}

void FrameTraining::RunCreditsDialog(const std::vector<CUserDetails*>& shooters) { Port().RunCreditsDialog(shooters); }

// ---- the current exercise as the cycle and the views read it ----------------------------------

int FrameTraining::Type() { return exercise != nullptr ? exercise->ExerciseType : 0; }
// Without an exercise this and its neighbours answer 0 or false, so the cycle and views can ask
// without checking first.
int FrameTraining::RandomReleaseDelayMs() { return exercise != nullptr ? exercise->RandomReleaseDelayMs() : 0; }

bool FrameTraining::IsPointingAccurate(const ShotRecord& shot) {
  return exercise != nullptr && exercise->IsPointingAccurate(shot);
}

double FrameTraining::GetCurrentValue() { return exercise != nullptr ? exercise->GetCurrentValue() : 0.0; }

bool FrameTraining::RandomWind(LaunchRecord* launch) { return exercise != nullptr && exercise->RandomWind(launch); }
