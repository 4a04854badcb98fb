// The main frame as the exercise session sees it, for its tests and its fuzz target: a real
// layout (one trap, five stands, eight targets), users, a plan and perhaps a training, every call
// written to a log; the access file's credits as a table; scripted random numbers.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/exercise.h"
#include "data/exercise_plan.h"
#include "data/layout_text.h"
#include "data/multi_shooter_training.h"
#include "data/random_source.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "sessions/exercise_session.h"
#include "sessions/sound_cue_list.h"

namespace vk::testing {

using Strings = std::vector<std::string>;

// Hands out the numbers of script from the front, using each one up, and then 0 for as long as it
// is asked. A test that sets no script therefore gets 0 on each draw.
class ExerciseTestRandom : public RandomSource {
 public:
  int Next() override {
    if (!script.empty()) {
      const int v = script.front();
      script.erase(script.begin());
      return v;
    }
    return 0;
  }
  std::vector<int> script;
};

// Ids start at 1001 and rise by one, so they cannot be mistaken for the small shooter and user
// numbers used in the tests.
class NoStandMarkers : public EngineIdSource {
 public:
  std::int32_t NewId() override { return ++last; }
  std::int32_t last = 1000;
};

// The access file's answers as a table, every charge recorded.
class FakeCredits : public ExerciseCredits {
 public:
  bool ChargesByTarget() override { return charges; }
  // A user without a row in credit gives false and leaves value as it was. The read is counted in
  // either case.
  bool ReadCredits(const CUserDetails& user, int& value) override {
    ++reads;
    auto it = credit.find(user.name.ToUtf8());
    if (it == credit.end()) return false;
    value = it->second;
    return true;
  }
  // The tests use 1 for a password that was accepted and 0 for one that failed; the default lets
  // the session go on to the credits dialog.
  int AskAdministratorPassword() override {
    ++passwordsAsked;
    return password;
  }
  // Returns the flight count unchanged as the number to charge, so one launched flight appears in
  // charged as "Ann:1".
  int ChargeMode(int flights) override { return flights; }
  // Only notes the charge. The row in credit is not lowered, so a later ReadCredits still returns
  // the starting amount.
  void Charge(const CUserDetails& user, int n) override {
    charged.push_back(user.name.ToUtf8() + ":" + std::to_string(n));
  }
  bool charges = false;
  int password = 1;
  int passwordsAsked = 0;
  int reads = 0;
  // Keyed by the user's name in UTF-8, not by UserID, so two users of one name would share a row.
  std::map<std::string, int> credit;
  Strings charged;
};

// Both interfaces are served from one object. What the session reads and changes, such as the
// training, exercise, shooter and cycle, lies in public members that a test sets beforehand and
// inspects afterwards. Calls worth checking go as text into calls in the order they come, while
// sounds, message boxes and trap definitions have lists of their own.
class FakeExerciseFrame : public SessionFrame, public ExerciseSessionFrame {
 public:
  explicit FakeExerciseFrame(CAppData& app) : settings(app), layout(app) {
    // The stands lie along y = 35 at x = 40, 45, 50, 55 and 60, facing -20, -10, 0, 10 and 20. No
    // two directions are equal, so a target's viewAngle shows which stand it was aimed from.
    for (int i = 0; i < 5; ++i) {
      LayoutStand* stand = layout.AddStand();
      stand->x = 40 + 5 * i;
      stand->y = 35;
      stand->direction = 10.0 * (i - 2);
    }
    LayoutTrap* trap = layout.AddTrap();
    trap->x = 50;
    trap->y = 50;
    trap->z = 0.5;
    // The launch point is straight ahead of the trap: same x, and 110 - 50 = 60 further in y. The
    // test of the trap's turn counts on this distance and on a start without sideways offset.
    trap->launch[0] = 50;
    trap->launch[1] = 110;
    trap->referenceDistance = 45;
    trap->referenceHeight = 2.5;
    trap->lowestHeight = 2;
    trap->highestHeight = 3;
    for (int i = 1; i <= 8; ++i) {
      LayoutTarget* t = layout.AddTarget();
      const std::wstring name = L"T" + std::to_wstring(i);
      CopyLayoutName(t->name, name.c_str());
      // Targets go round the five stands: T1 to T5 on stands 1 to 5, then T6 to T8 on 1 to 3.
      // Target 7, for example, gets (7 - 1) % 5 + 1 = 2.
      t->stand = (i - 1) % 5 + 1;
      t->firstTrap = 1;
    }
  }

  // ---- ExerciseSessionFrame --------------------------------------------------------------
  MultiShooterTraining* Training() override { return training; }
  ExercisePlan* Plan() override { return plan; }
  CExercise* Exercise() override { return exercise; }
  void SetExercise(CExercise* e) override { exercise = e; }
  // With withLayout off, only this answer becomes null; Layout() further down still returns the
  // layout.
  CWorldDefinition* ExerciseLayout() override { return withLayout ? &layout : nullptr; }
  // Drops the frame's pointers without destroying anything, since the test's fixture owns the
  // training. The exercise and plan are cleared along with it because they belong to the
  // training's shooters. The user and gun stay.
  void DeleteTraining() override {
    Log("DeleteTraining");
    training = nullptr;
    exercise = nullptr;
    plan = nullptr;
  }
  CUserDetails* CurrentUser() override { return user; }
  CGunDetails* CurrentGun() override { return gun; }
  // A null shooter is logged as "-". The flags are written in decimal, so flag 2 for Bob reads
  // "SetShooter Bob 2".
  void SetShooter(CUserDetails* u, CGunDetails* g, int flags) override {
    user = u;
    gun = g;
    Log("SetShooter " + (u ? u->name.ToUtf8() : std::string("-")) + " " + std::to_string(flags));
  }
  void ApplyGunParameters(CUserDetails*, CGunDetails*, CExercise* e) override {
    Log(std::string("ApplyGunParameters") + (e ? " exercise" : ""));
  }
  void SetEnvironment(CGunDetails*, double) override {}
  // Succeeds for whatever view is asked. Only view 0 reports a kill, and shot numbers start at 1,
  // so view 1 is shot 2 without a kill.
  bool GetViewShotInfo(int view, ShotInfo& info) override {
    info = ShotInfo();
    info.target = cycle.currentTarget;
    info.shotNumber = view + 1;
    info.kills = view == 0 ? 1 : 0;
    return true;
  }
  void ShowShooter(int stand, int target) override {
    Log("ShowShooter " + std::to_string(stand) + " " + std::to_string(target));
  }
  void RefreshTargetViews() override { Log("RefreshTargetViews"); }
  void ComputeShotSpread() override { Log("ComputeShotSpread"); }
  int FreeTrap(int trap) override {
    Log("FreeTrap " + std::to_string(trap));
    return 0;
  }
  // Keeps a copy of the whole record instead of a line of text, so a test can check it byte by
  // byte. Definitions therefore do not appear in calls, and their order against FreeTrap cannot be
  // read from there.
  int DefineTrap(const TrapDefinition& d) override {
    defined.push_back(d);
    return 0;
  }
  void PrepareExerciseTrap(int trap, int flags, CExercise* e) override {
    Log("PrepareExerciseTrap " + std::to_string(trap) + (e ? " exercise" : ""));
  }
  // The address of a private int serves as a handle that is not null. There is no window behind
  // it, so it may be compared or passed on but not used as one.
  WindowHandle ExerciseFormWindow() override { return &m_form; }
  void FormSetShooter(CUserDetails*, CGunDetails*) override {}
  void FormSetItemText(int item, const CString& text) override {
    Log("FormSetItemText " + std::to_string(item) + " " + text.ToUtf8());
  }
  void FormShowDistances(double, double) override {}
  void FormFillTargetCombo() override { Log("FormFillTargetCombo"); }
  void FormShowRound(int round) override { Log("FormShowRound " + std::to_string(round)); }
  void FormClearRound() override { Log("FormClearRound"); }
  void UpdateTrainingHighlight() override { Log("UpdateTrainingHighlight"); }
  // The value of first is not written to the log, so a check on this line covers only shots and
  // kills.
  void MarkScoreCard(int shots, int kills, bool first) override {
    Log("MarkScoreCard " + std::to_string(shots) + " " + std::to_string(kills));
  }
  void EnableCommand(int command, bool enable) override {
    Log("EnableCommand " + std::to_string(command) + (enable ? " on" : " off"));
  }
  ExerciseCredits& Credits() override { return credits; }
  // Logs how many shooters were handed over and raises each of them to 1000, so a second look at
  // the credits finds enough for the small amounts the tests need.
  void RunCreditsDialog(const std::vector<CUserDetails*>& shooters) override {
    Log("RunCreditsDialog " + std::to_string(shooters.size()));
    for (CUserDetails* u : shooters) credits.credit[u->name.ToUtf8()] = 1000;
  }

  // ---- SessionFrame ------------------------------------------------------------------------
  TargetCycleState& Cycle() override { return cycle; }
  // A number below 1, or one the layout has no record for, returns false and leaves the cycle as
  // it was. On success target and station change together, the station being the one stored in the
  // target's record.
  bool SelectTarget(int target, int refresh) override {
    const LayoutTarget* record = target >= 1 ? layout.GetTarget(target) : nullptr;
    if (record == nullptr) return false;
    cycle.currentTarget = target;
    cycle.currentStation = record->stand;
    return true;
  }
  // The empty functions in this part leave no trace, so a test cannot tell from calls whether the
  // session used them. To check one, make it log first.
  void OnTargetSelected(int) override {}
  void RunTarget(int) override {}
  void ReleaseTarget(bool) override {}
  void EndTarget(int) override {}
  void ContinueSession() override {}
  void FinishSession(bool) override {}
  void PrepareLayoutSession(int) override {}
  void SelectTargetTraps() override {}
  void ShowScoreText() override {}
  void UpdateScoreCard() override {}
  int CheckFlightData() override { return 0; }
  void ShowNotification(const CString&, const CString&, int, int, int) override {}
  ArcadeGame* GetArcadeGame(bool) override { return nullptr; }
  CShootingSession* GetSession() override { return nullptr; }
  const LayoutTarget* GetStationName() override { return nullptr; }
  bool ReadTargetRecord(const LayoutTarget*, TargetRecordValues&) override { return false; }
  void PrepareTrapInEngine(int trap, const LayoutTarget*, int, CShootingSession*) override {
    Log("PrepareTrapInEngine " + std::to_string(trap));
  }
  const CWorldDefinition* Layout() override { return &layout; }
  int LayoutOptions(int) override { return 0; }
  CString LayoutDisplayName() override { return L"Training"; }
  CString LayoutName() override { return L"training"; }
  int LayoutTargetCount() override { return layout.GetTargetCount(); }
  const LayoutTarget* LayoutTargetRecord(int n) override { return layout.GetTarget(n); }
  CString LayoutDisciplineCode() override { return CString(); }
  int TargetListOffset() override { return 0; }
  bool GetStationPosition(const CWorldDefinition*, int, double[3]) override { return false; }
  bool GetTrapPosition(const CWorldDefinition*, int, double[3]) override { return false; }
  void BuildOlympicTrapTargets() override {}
  void BuildRandomTrapTargets() override {}
  // The name is Ann whichever user is current, which is why the message about eye height is
  // expected with her name. The height comes from the eyeHeight member, so a test can change it.
  bool GetCurrentShooter(ShooterValues& values) override {
    values.name = L"Ann";
    values.eyeHeight = eyeHeight;
    return true;
  }
  bool GetCurrentGun(GunValues&) override { return false; }
  void SetShooterOnlineScores(CUserDetails*, const CString&, int) override {}
  CAppData& Settings() override { return settings; }
  WindowHandle MainFormWindow() override { return nullptr; }
  void ShowTargetDistances(double, double) override {}
  int GetTargetListSelection() override { return -1; }
  std::intptr_t GetTargetListItemData(int) override { return 0; }
  void SelectTargetListItem(int) override {}
  void FillStandCombo() override {}
  int ScoreCardMode() override { return 0; }
  bool GetScoreString(int, CString&) override { return false; }
  void OnScoreCardEntryChosen(int, ScoreCardEntry*) override {}
  CString RifleTargetScoreText() override { return CString(); }
  int OnAnchorPoints() override { return 0; }
  void SendPanelNotification(WindowHandle, int, int) override {}
  void AddShotToLog(int, CShotLog&, int, bool) override {}
  // One sequence becomes one string with its cues separated by spaces, as in "Score.wav *400
  // 5.wav", so the size of played is the number of sequences and files played.
  void PlaySoundSequence(const CSoundCueList& sounds, unsigned) override {
    std::string joined;
    for (const CString& cue : sounds.Cues()) joined += (joined.empty() ? "" : " ") + cue.ToUtf8();
    played.push_back(joined);
  }
  void PlaySoundFile(const wchar_t* name, unsigned) override { played.push_back(CString(name).ToUtf8()); }
  int GetClayPosition(int, double, double[3]) override { return 999; }
  std::uint32_t GetUnitSerialNumber() override { return 0; }
  void PostScoreUpload(const CJsonRoot&) override {}
  // Gives the message's number and its items in brackets, as in "msg561[Ann]", so the tests need
  // no language file and do not depend on wording.
  CString RootMessage(int n, const std::vector<CString>& items) override {
    CString text;
    text.Format(L"msg%d", n);
    for (const CString& item : items) text += L"[" + item + L"]";
    return text;
  }
  // Answers are used up from the front, and once none are left the reply is Yes. A test that
  // expects a refusal must therefore queue a No for that box.
  int ShowMessageBox(const CString& text, const CString& caption, unsigned) override {
    boxes.push_back(text.ToUtf8() + " / " + caption.ToUtf8());
    const int answer = answers.empty() ? msgbox::kIdYes : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return answer;
  }
  RandomSource& Random() override { return random; }
  OnlineScorecard* GetOnlineScorecard() override { return nullptr; }
  OnlineScorecard* CreateOnlineScorecard(CUserDetails*) override { return nullptr; }
  void ShowStatistics(const StatisticsRequest&) override {}
  CString SectionMessage(const wchar_t*, int, const std::vector<CString>&) override { return CString(); }
  void LoadWorldInViews(const CString&) override {}
  bool OpenLayoutFile(const CString&, int) override { return false; }
  void SetLayoutName(const CString&) override {}
  void RestorePreviousLayout() override {}
  void SetTitle(const CString&) override {}
  WindowHandle SidePanelContainer() override { return nullptr; }
  void SetShooter(int, int, int) override {}
  void StartWalkCourse(int) override {}
  void AddEmptyShotToLog(int, CShotLog&) override {}

  void Log(const std::string& call) { calls.push_back(call); }
  // Compares the whole entry, arguments included: "FreeTrap 1" is not found in "FreeTrap 10", nor
  // "SetShooter Bob" in "SetShooter Bob 2".
  bool Called(const std::string& call) const {
    for (const std::string& c : calls)
      if (c == call) return true;
    return false;
  }
  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls)
      if (c == call) ++n;
    return n;
  }

  // Held by reference, so the settings must outlive the frame.
  CAppData& settings;
  CWorldDefinition layout;
  TargetCycleState cycle;
  ExerciseTestRandom random;
  FakeCredits credits;
  // This pointer and the four after it are borrowed. Whoever sets them keeps the objects alive
  // while the session uses the frame.
  MultiShooterTraining* training = nullptr;
  ExercisePlan* plan = nullptr;
  CExercise* exercise = nullptr;
  CUserDetails* user = nullptr;
  CGunDetails* gun = nullptr;
  bool withLayout = true;
  double eyeHeight = 1.6;
  // Replies for ShowMessageBox, the next one first.
  std::vector<int> answers;
  std::vector<TrapDefinition> defined;
  Strings calls;
  Strings played;
  Strings boxes;

 private:
  int m_form = 0;
};

}  // namespace vk::testing
