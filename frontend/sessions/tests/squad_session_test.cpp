/*
 * Runs CSquadShootingSession through whole squads without a window and checks who shoots which
 * target, what is scored, announced and charged, and what reaches the history file. FakeSquadFrame
 * implements both frame interfaces and owns the state the session works on: target cycle, layout,
 * users and squad. Calls made on it are either answered from that state or noted in its lists for
 * the tests to read. SessionFixture fills the state in Setup, attaches and starts the session, and
 * can then run a target as begin, score, advance. Setup has to come before Start, because it
 * builds the layout, the members and the round order.
 */
#include "sessions/squad_session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/gun_details.h"
#include "data/layout_text.h"
#include "data/random_source.h"
#include "data/target_round.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "sessions/competition_session.h"
#include "sessions/sound_cue_list.h"
#include "squad_test_support.h"

namespace {

using Strings = std::vector<std::string>;

// A constant zero, so whatever the session draws through the frame's Random() is the same on each
// run.
class FixedRandom : public RandomSource {
 public:
  int Next() override { return 0; }
};

// The main frame as the squad session sees it: a real layout and users, the squad, and every
// call written to a log.
class FakeSquadFrame : public SessionFrame, public SquadSessionFrame {
 public:
  // Only a reference to the application data is kept, so the CAppData must outlive the frame.
  explicit FakeSquadFrame(CAppData& app) : settings(app), users(app), layout(app) {}

  // ---- SquadSessionFrame -----------------------------------------------------------------
  CActiveSquad* GetActiveSquad() override { return &squad; }
  CWorldDefinition* GetSquadLayout() override { return &layout; }
  CUserDetailsArray& GetUsers() override { return users; }
  // ShootTarget reads this pointer and the gun below to learn whose turn the session began; both
  // stay null until the session sets them.
  void SetCurrentShooter(CUserDetails* shooter) override { currentShooter = shooter; }
  void SetCurrentGun(CGunDetails* gun) override { currentGun = gun; }
  void ApplyGunParameters(CUserDetails* shooter, CGunDetails* gun) override {
    // Both pointers are dereferenced unchecked: the session must have found the member's gun
    // before it calls this.
    Log("ApplyGunParameters " + shooter->name.ToUtf8() + " " + std::to_string(gun->GunID));
  }
  void SetEnvironment(CGunDetails* gun, double eyeHeight) override { Log("SetEnvironment"); }
  // Reports one kill for view 0 and none for the other views, always for the cycle's current
  // target. Shot numbers start at 1 while views start at 0.
  bool GetViewShotInfo(int view, ShotInfo& info) override {
    info = ShotInfo();
    info.target = cycle.currentTarget;
    info.shotNumber = view + 1;
    info.kills = view == 0 ? 1 : 0;
    return true;
  }
  // The address of a private int serves as the window handle: it is non-null and unique to this
  // frame, which is enough to compare with GetPanelWindow, but it must never reach a real window
  // call.
  WindowHandle ExerciseFormWindow() override { return &m_exerciseForm; }
  void ExerciseSetShooter(CUserDetails* shooter, CGunDetails* gun) override {}
  void ExerciseSetShotNumber(int number) override { shotNumbers.push_back(number); }
  void ExerciseSetItemText(int item, const CString& text) override {
    Log("ExerciseSetItemText " + std::to_string(item) + " " + text.ToUtf8());
  }
  void ExerciseShowDistances(double first, double second) override {}
  void ExerciseSelectTargetItem(int index) override {}
  void ShowSquad(CActiveSquad* shown) override { ++squadShown; }
  void EnableCommand(int command, bool enable) override {
    Log("EnableCommand " + std::to_string(command) + (enable ? " on" : " off"));
  }
  // An unforced call works once: it charges and clears inProgress, and later unforced calls return
  // at the first line. A forced call gets past that guard every time, so charging again is then
  // prevented only by what ChargeCredits itself returns. The amounts add up in charged, which lets
  // a test see a second charge as a larger total.
  void EndSquad(bool force) override {
    if (!force && !inProgress) return;
    const SquadCharge charge = squad.ChargeCredits(settings);
    charged += charge.charged;
    for (const OwedCharge& owed : charge.unwritten) unwritten.push_back(owed.shooter.name);
    inProgress = false;
    Log(force ? "EndSquad forced" : "EndSquad");
  }
  void ShowSquadResults(int dialogTemplate) override { Log("ShowSquadResults " + std::to_string(dialogTemplate)); }
  void ShowSidebarSection(int section) override { Log("ShowSidebarSection " + std::to_string(section)); }
  void RestoreSidebarSections() override { Log("RestoreSidebarSections"); }
  void ExpandSidebarSection(int section) override { Log("ExpandSidebarSection " + std::to_string(section)); }
  void PostCommand(int command) override { Log("PostCommand " + std::to_string(command)); }
  void SetProjectorDisplayMode(int mode) override { Log("SetProjectorDisplayMode " + std::to_string(mode)); }

  // ---- SessionFrame ------------------------------------------------------------------------
  TargetCycleState& Cycle() override { return cycle; }
  // Target numbers start at 1; zero, negative numbers and numbers without a record return false
  // and leave the cycle untouched. On success the target and its stand are set together, so
  // currentStation always belongs to currentTarget here.
  bool SelectTarget(int target, int refresh) override {
    const LayoutTarget* record = target >= 1 ? layout.GetTarget(target) : nullptr;
    if (record == nullptr) return false;
    cycle.currentTarget = target;
    cycle.currentStation = record->stand;
    ++selections;
    return true;
  }
  void OnTargetSelected(int itemIndex) override {}
  void RunTarget(int speedPercent) override {}
  void ReleaseTarget(bool newTarget) override {}
  void EndTarget(int mode) override {}
  void ContinueSession() override {}
  void FinishSession(bool stoppedByUser) override {}
  void PrepareLayoutSession(int options) override {}
  void SelectTargetTraps() override {}
  void ShowScoreText() override {}
  void UpdateScoreCard() override {}
  int CheckFlightData() override { return 0; }
  void ShowNotification(const CString& text, const CString& link, int value1, int value2, int kind) override {}
  ArcadeGame* GetArcadeGame(bool force) override { return nullptr; }
  CShootingSession* GetSession() override { return nullptr; }
  const LayoutTarget* GetStationName() override { return nullptr; }
  bool ReadTargetRecord(const LayoutTarget* record, TargetRecordValues& values) override { return false; }
  void PrepareTrapInEngine(int trap, const LayoutTarget* target, int flags, CShootingSession* adjuster) override {}
  const CWorldDefinition* Layout() override { return &layout; }
  // Word 0 gives options and any other word gives options2, which is where the tests put
  // kGroupedShotOption.
  int LayoutOptions(int word) override { return word == 0 ? options : options2; }
  CString LayoutDisplayName() override { return L"Squad layout"; }
  CString LayoutName() override { return L"squad"; }
  int LayoutTargetCount() override { return layout.GetTargetCount(); }
  const LayoutTarget* LayoutTargetRecord(int n) override { return layout.GetTarget(n); }
  CString LayoutDisciplineCode() override { return CString(); }
  int TargetListOffset() override { return 0; }
  bool GetStationPosition(const CWorldDefinition*, int, double position[3]) override { return false; }
  bool GetTrapPosition(const CWorldDefinition*, int, double position[3]) override { return false; }
  void BuildOlympicTrapTargets() override { Log("BuildOlympicTrapTargets"); }
  void BuildRandomTrapTargets() override { Log("BuildRandomTrapTargets"); }
  // The name is a fixed one and not that of a squad member, so a message containing "Ann" shows
  // that the text was built from this call. The eye height comes from a field, so a test can make
  // the start fail.
  bool GetCurrentShooter(ShooterValues& values) override {
    values.name = L"Ann";
    values.eyeHeight = eyeHeight;
    return true;
  }
  bool GetCurrentGun(GunValues& values) override { return false; }
  void SetShooterOnlineScores(CUserDetails*, const CString&, int) override {}
  CAppData& Settings() override { return settings; }
  WindowHandle MainFormWindow() override { return nullptr; }
  void ShowTargetDistances(double first, double second) override {}
  int GetTargetListSelection() override { return -1; }
  std::intptr_t GetTargetListItemData(int index) override { return 0; }
  void SelectTargetListItem(int index) override {}
  void FillStandCombo() override {}
  int ScoreCardMode() override { return 0; }
  bool GetScoreString(int groupSize, CString& marks) override { return false; }
  void OnScoreCardEntryChosen(int index, ScoreCardEntry* entry) override {}
  CString RifleTargetScoreText() override { return CString(); }
  int OnAnchorPoints() override { return 0; }
  void SendPanelNotification(WindowHandle panel, int code, int value) override {}
  void AddShotToLog(int view, CShotLog& log, int value, bool force) override {}
  // One call gives one entry, its cues joined by single spaces: three cues a, b and c become "a b
  // c". A test can therefore check the order of cues inside an announcement and count the
  // announcements separately. Single files go into the same list, which keeps the order between
  // the two kinds.
  void PlaySoundSequence(const CSoundCueList& sounds, unsigned flags) override {
    std::string joined;
    for (const CString& cue : sounds.Cues()) joined += (joined.empty() ? "" : " ") + cue.ToUtf8();
    played.push_back(joined);
  }
  void PlaySoundFile(const wchar_t* name, unsigned flags) override { played.push_back(CString(name).ToUtf8()); }
  int GetClayPosition(int trap, double seconds, double position[3]) override { return 999; }
  std::uint32_t GetUnitSerialNumber() override { return 0; }
  void PostScoreUpload(const CJsonRoot& data) override {}
  // Makes a text that shows both the message number and its items without a language file: number
  // 544 with the item Ann gives "msg544[Ann]". Each item gets its own brackets, so "[B, C, D]" is
  // one item that already holds three names.
  CString RootMessage(int n, const std::vector<CString>& items) override {
    CString text;
    text.Format(L"msg%d", n);
    for (const CString& item : items) text += L"[" + item + L"]";
    return text;
  }
  // Answers at once and keeps the text, so a refused start can be checked without anybody closing
  // a box.
  int ShowMessageBox(const CString& text, const CString& caption, unsigned style) override {
    boxes.push_back(text.ToUtf8());
    return 1;
  }
  RandomSource& Random() override { return random; }
  OnlineScorecard* GetOnlineScorecard() override { return nullptr; }
  OnlineScorecard* CreateOnlineScorecard(CUserDetails* shooter) override { return nullptr; }
  void ShowStatistics(const StatisticsRequest& request) override {}
  CString SectionMessage(const wchar_t* section, int n, const std::vector<CString>& items) override {
    return CString();
  }
  void LoadWorldInViews(const CString& path) override {}
  bool OpenLayoutFile(const CString& path, int flags) override { return false; }
  void SetLayoutName(const CString& name) override {}
  void RestorePreviousLayout() override { Log("RestorePreviousLayout"); }
  void SetTitle(const CString& title) override {}
  WindowHandle SidePanelContainer() override { return nullptr; }
  void SetShooter(int shooterId, int gunId, int flags) override {}
  void StartWalkCourse(int flags) override {}
  void AddEmptyShotToLog(int view, CShotLog& log) override {}

  void Log(const std::string& call) { calls.push_back(call); }
  // Matches the whole text of an entry and says nothing about when or how often the call came;
  // tests that need order or counts read the list itself.
  bool Called(const std::string& call) const {
    for (const std::string& c : calls) {
      if (c == call) return true;
    }
    return false;
  }

  CAppData& settings;
  CUserDetailsArray users;
  CWorldDefinition layout;
  CSquad squadRecord;
  CActiveSquad squad;
  // Handed out by reference through Cycle(), so the session and the test work on the same object:
  // what a test writes here, such as shotsFired or roundOrder, is what the session reads.
  TargetCycleState cycle;
  FixedRandom random;
  int options = 0;
  int options2 = 0;
  // An ordinary height that the start accepts; the refusal test raises it to 5.0.
  double eyeHeight = 1.6;
  // True from the beginning, so the first unforced EndSquad charges. Nothing in the frame sets it
  // back to true.
  bool inProgress = true;
  int charged = 0;
  // Names of the shooters whose charge ChargeCredits reported as not written, collected over all
  // calls.
  std::vector<CString> unwritten;
  CUserDetails* currentShooter = nullptr;
  CGunDetails* currentGun = nullptr;
  int selections = 0;
  int squadShown = 0;
  Strings calls;
  Strings played;
  Strings boxes;
  std::vector<int> shotNumbers;

 private:
  int m_exerciseForm = 0;
};

// The members are declared in the order they depend on each other: the frame refers to the
// application data and the session to the frame. Destruction runs backwards, so the session goes
// first and never outlives what it refers to.
struct SessionFixture {
  vk::testing::SquadApp app;
  FakeSquadFrame frame{*app.app};
  CSquadShootingSession session{frame};

  // Targets on stands 1..n, one each, a squadding of mode, count 1, rounds 1; members A, B, ...
  // at target 1, each with a gun of his own (id 100 + i).
  void Setup(int targets, int members, int mode = 2) {
    // Stands and targets are added in pairs and numbered from 1, so target n stands on stand n.
    // With three targets that gives T1 on stand 1 up to T3 on stand 3.
    for (int i = 0; i < targets; ++i) {
      frame.layout.AddStand();
      LayoutTarget* t = frame.layout.AddTarget();
      const std::wstring name = L"T" + std::to_wstring(i + 1);
      CopyLayoutName(t->name, name.c_str());
      t->stand = i + 1;
      t->firstTrap = 1;
    }
    // Comes before GetSquadOrder below, which returns the order for the squadding set here.
    frame.layout.SetSquadding(mode, 1, 1);
    for (int i = 0; i < members; ++i) {
      // A one-letter name with its terminating zero: member 0 is "A", member 1 is "B". The
      // grouped-shot test turns the letter back into the member's index, so this naming must stay.
      const wchar_t name[2] = {static_cast<wchar_t>(L'A' + i), 0};
      CUserDetails* user = frame.users.Add(std::make_unique<CUserDetails>(*app.app, name));
      user->UserID = i + 1;
      user->NextTarget = 1;
      auto gun = std::make_unique<CGunDetails>(*app.app, 0);
      gun->GunID = 100 + i;
      user->guns.Add(std::move(gun));
      // GunIndex holds the gun's id, not its place in the guns array: member 2 has 102 here
      // although his only gun is at place 0.
      user->GunIndex = 100 + i;
      frame.squadRecord.AddMember(name);
    }
    // The squad record holds only names, so the users must already be in the array when the
    // members are loaded from it.
    frame.squad.LoadMembers(&frame.squadRecord, frame.users);
    frame.cycle.roundOrder = frame.layout.GetSquadOrder(0);
  }

  // Attaches before each start and returns the session's own result: 0 when the squad may shoot,
  // -1 when it is refused. It can be called again on the same fixture, after a refusal as well as
  // after a finished squad.
  int Start() {
    session.Attach(&frame, 0);
    return session.Start(&frame);
  }

  // One target as the frame runs it: who shot which target, and whether another follows.
  struct Shot {
    std::string shooter;
    int target;
    int gun;
    bool more;
  };
  // Runs the three session calls in the order the frame does. The two arguments are what the frame
  // would have counted for the target, so zero shots fired plays a target nobody shot at.
  Shot ShootTarget(int shotsFired, int kills) {
    CString status;
    session.BeginTarget(&status);
    // Taken after BeginTarget, which settles the turn, and before AdvanceTarget, after which the
    // cycle may no longer describe this shot. A missing shooter or gun appears as "-" or 0 instead
    // of crashing the test.
    Shot shot{frame.currentShooter != nullptr ? frame.currentShooter->name.ToUtf8() : "-", frame.cycle.currentTarget,
              frame.currentGun != nullptr ? frame.currentGun->GunID : 0, false};
    // The count goes into the shared cycle as well as into ScoreTarget, so both places the session
    // can read it from agree.
    frame.cycle.shotsFired = shotsFired;
    int extra = 0;
    EXPECT_EQ(session.ScoreTarget(shotsFired, kills, &extra), 1);
    shot.more = session.AdvanceTarget();
    return shot;
  }
};

TEST(SquadSession, ASquadOfThreeShootsTheLayoutToTheEnd) {
  SessionFixture f;
  f.Setup(3, 3);
  // Announcements need a level above zero; without this the list of played sounds checked below
  // would stay empty.
  f.frame.settings.SpeechLevel = 1;
  // Gives each member an access record, whose counters are compared once the squad has ended.
  ASSERT_TRUE(f.app.MakeAccessFile({1, 2, 3}));
  ASSERT_EQ(f.Start(), 0);
  EXPECT_TRUE(f.frame.Called("ExerciseSetItemText 1001 msg167"));
  EXPECT_TRUE(f.frame.Called("EnableCommand 32855 off"));
  EXPECT_TRUE(f.frame.Called("EnableCommand 32799 off"));

  // Kills: A hits everything, B the first clay of each target, C nothing.
  std::string order;
  int more = 0;
  for (int i = 0; i < 9; ++i) {
    const int member = i % 3;
    // C fires one shot and misses; A and B fire two. The kills per target are 2 for A, 1 for B and
    // 0 for C.
    const SessionFixture::Shot shot = f.ShootTarget(member == 2 ? 1 : 2, member == 0 ? 2 : (member == 1 ? 1 : 0));
    order += shot.shooter + std::to_string(shot.target) + " ";
    EXPECT_EQ(shot.gun, 100 + member) << i;
    if (shot.more) ++more;
  }
  EXPECT_EQ(order, "A1 B1 C1 A2 B2 C2 A3 B3 C3 ");
  EXPECT_EQ(more, 8);  // the ninth target ends the squad

  const int kills[] = {6, 3, 0};
  // Three targets each: A and B fire 2 x 3 = 6 shots, C fires 1 x 3 = 3. B's 3 kills from 6 shots
  // show that kills and shots are kept apart.
  const int shots[] = {6, 6, 3};
  for (int m = 0; m < 3; ++m) {
    const SquadMemberStats* s = f.frame.squad.GetStats(m);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->targets, 3) << m;
    EXPECT_EQ(s->kills, kills[m]) << m;
    EXPECT_EQ(s->shots, shots[m]) << m;
    // Each target in the shooter's own log.
    EXPECT_EQ(f.frame.squad.GetMember(m)->GetShotLog()->GetTargetCount(), 3) << m;
  }
  EXPECT_EQ(f.frame.shotNumbers.back(), 3);  // C at his third target; none after the end

  // Scores of each pass, then the end.
  EXPECT_EQ(f.frame.played, (Strings{"Scores.wav 2.wav *500 1.wav *500 0.wav *500 SquadChange.wav",
                                     "Scores.wav 2.wav *500 1.wav *500 0.wav *500 SquadChange.wav",
                                     "Scores.wav 2.wav *500 1.wav *500 0.wav *500 AndOut.wav"}));

  f.session.OnFinished(0, 0, 0);
  // The final scores are the sums over the three passes: 3 x 2 = 6 for A, 3 x 1 = 3 for B and 0
  // for C, in squad order.
  EXPECT_EQ(f.frame.played.back(), "FinalScores.wav 6.wav *500 3.wav *500 0.wav *500");
  EXPECT_TRUE(f.frame.Called("RestorePreviousLayout"));
  EXPECT_TRUE(f.frame.Called("PostCommand 32787"));
  EXPECT_TRUE(f.frame.Called("ExpandSidebarSection 4"));
  // Charged once: both counters up by each member's targets.
  EXPECT_EQ(f.frame.charged, 3);
  // The forced end passes the inProgress guard and asks for the charge again, so an unchanged
  // total means the second ChargeCredits charged nothing. The abort that follows must not add
  // anything either.
  f.frame.EndSquad(true);
  f.session.OnTargetAbort();
  EXPECT_EQ(f.frame.charged, 3);
  for (int id = 1; id <= 3; ++id) EXPECT_EQ(f.app.Counters(id), "3/3") << id;
}

TEST(SquadSession, ANoBirdRepeatsShooterAndTargetWithoutRotating) {
  SessionFixture f;
  f.Setup(3, 2);
  ASSERT_EQ(f.Start(), 0);
  // No shot fired: the target does not count, so the squad goes on with the same shooter at the
  // same target. The next call fires one shot, and only then is it B's turn.
  const SessionFixture::Shot first = f.ShootTarget(0, 0);
  EXPECT_TRUE(first.more);
  const SessionFixture::Shot again = f.ShootTarget(1, 1);
  EXPECT_EQ(first.shooter + std::to_string(first.target), "A1");
  EXPECT_EQ(again.shooter + std::to_string(again.target), "A1");
  EXPECT_EQ(f.ShootTarget(1, 0).shooter, "B");
  EXPECT_EQ(f.frame.squad.GetPosition(), 0);  // the pass of two is complete
}

TEST(SquadSession, SpeechLevelZeroIsSilent) {
  SessionFixture f;
  f.Setup(2, 2);
  f.frame.settings.SpeechLevel = 0;
  ASSERT_EQ(f.Start(), 0);
  bool more = true;
  // Two members at two targets need four turns. The limit of ten keeps a session that never ends
  // from hanging the test; it would leave more true and fail the check below.
  for (int i = 0; i < 10 && more; ++i) more = f.ShootTarget(1, 1).more;
  EXPECT_FALSE(more);
  f.session.OnFinished(0, 0, 0);
  EXPECT_TRUE(f.frame.played.empty());
}

TEST(SquadSession, NextShooterIsAnnouncedOnlyAfterATurnOfTwoOrMoreTargets) {
  SessionFixture f;
  f.Setup(2, 2);
  f.frame.settings.SpeechLevel = 1;
  // Target 1 twice in the round, target 2 once.
  CTargetRound round;
  for (int t : {1, 1, 2}) round.PushBackInt(t);
  // Replaces the order Setup took from the layout. The cycle keeps a pointer only, so round has to
  // live as long as the session is shooting.
  f.frame.cycle.roundOrder = &round;
  ASSERT_EQ(f.Start(), 0);
  f.ShootTarget(1, 1);  // A, target 1
  EXPECT_TRUE(f.frame.played.empty());
  f.ShootTarget(1, 1);  // A, target 1 again: two targets, then B
  EXPECT_EQ(f.frame.played, Strings{"NextShooter.wav"});
  f.ShootTarget(1, 1);
  f.ShootTarget(1, 1);  // B's two: the squad moves on
  ASSERT_EQ(f.frame.played.size(), 2U);
  // A starts-with test: rfind from position 0 can only match at the very beginning, so the scores
  // that follow the first cue do not matter here.
  EXPECT_EQ(f.frame.played[1].rfind("Scores.wav", 0), 0U);
  f.ShootTarget(1, 1);  // A at target 2: a turn of one target, then B
  // Still two announcements: A's turn at target 2 was a single target, so B follows without a
  // call. The same change of shooter after A's two targets at target 1 was announced.
  EXPECT_EQ(f.frame.played.size(), 2U);
}

TEST(SquadSession, RefusedStarts) {
  {
    // The single-target start refuses (the shooter's eyes at the ceiling): so does the squad.
    SessionFixture f;
    f.Setup(2, 2);
    f.frame.eyeHeight = 5.0;
    EXPECT_EQ(f.Start(), -1);
    EXPECT_EQ(f.frame.boxes, Strings{"msg544[Ann]"});
    // The refusal comes before the squad is shown, so the panel is left as it was.
    EXPECT_EQ(f.frame.squadShown, 0);
  }
  {
    // A member without a usable gun is named; one with a shared gun may shoot.
    SessionFixture f;
    f.Setup(2, 4);
    f.frame.users.Get(1)->GunIndex = 7;  // B: no gun 7 anywhere
    f.frame.users.Get(2)->GunIndex = 0;  // C: none
    CUserDetails* d = f.frame.users.Get(3);
    d->GunIndex = 100;  // D: A's gun, once A shares it
    EXPECT_EQ(f.Start(), -1);
    // All members without a usable gun are named in one box, in squad order. D is among them
    // because A's gun exists but is not shared yet; A has his own and is left out.
    EXPECT_EQ(f.frame.boxes, Strings{"msg550[B, C, D]"});
    f.frame.users.Get(0)->guns.Get(0)->Sharing = 1;
    // B and C get the ids of their own guns back. D keeps 100, so the start that now succeeds
    // depends on A's gun being shared.
    f.frame.users.Get(1)->GunIndex = 101;
    f.frame.users.Get(2)->GunIndex = 102;
    EXPECT_EQ(f.Start(), 0);
    // Compares pointers: D must get the very gun object owned by A, not a copy with the same id.
    EXPECT_EQ(CSquadShootingSession::FindMemberGun(d, f.frame.users), f.frame.users.Get(0)->guns.Get(0));
  }
}

TEST(SquadSession, FrameEventFiveShowsTheSquadsResults) {
  SessionFixture f;
  f.Setup(2, 2);
  ASSERT_EQ(f.Start(), 0);
  EXPECT_EQ(f.session.OnFrameEvent(kFrameEventShowResults, nullptr), 0);
  // The options are changed while the session runs and the next event already opens the other
  // template, so they are read at each event and not remembered from the start.
  f.frame.options2 = kGroupedShotOption;
  f.session.OnFrameEvent(kFrameEventShowResults, nullptr);
  // Another event is accepted with 0 too but must not show results; the list below would otherwise
  // have a third entry.
  EXPECT_EQ(f.session.OnFrameEvent(kFrameEventPresented, nullptr), 0);
  Strings shown;
  for (const std::string& c : f.frame.calls) {
    if (c.rfind("ShowSquadResults", 0) == 0) shown.push_back(c);
  }
  EXPECT_EQ(shown, (Strings{"ShowSquadResults 258", "ShowSquadResults 346"}));
  EXPECT_EQ(f.session.GetPanelWindow(), f.frame.ExerciseFormWindow());
}

// Each member's shots on a grouped-shot layout: his own group scores the target, stores it in the
// history and keeps his result per target.
TEST(SquadSession, ASquadOfThreeOnAGroupedShotLayoutKeepsAGroupPerMemberAndTarget) {
  SessionFixture f;
  f.Setup(2, 3);
  f.frame.options2 = kGroupedShotOption;
  f.frame.layout.SetPlayOptions(layout::kPractical);
  f.frame.layout.SetPath(L"C:\\Layouts\\practical.wdf");
  // Three shots allowed on each target; over two targets this gives the allowed total of 6 checked
  // below.
  f.frame.cycle.shotsAllowed = 3;
  ASSERT_EQ(f.Start(), 0);
  for (CUserDetails* member : f.frame.squad.GetMembers()) {
    EXPECT_EQ(member->GetShotGroup()->GetRoundCount(), 0);
    EXPECT_EQ(vk::testing::U8(member->GetShotGroup()->GetMarks()), "||");  // reset by the round
  }
  std::string order;
  for (int i = 0; i < 6; ++i) {
    CString status;
    f.session.BeginTarget(&status);
    CShotGroup* group = f.frame.currentShooter->GetShotGroup();
    // The shooter's group is emptied before his hits are added, so it holds this target's hits
    // only and none from his previous one.
    group->Reset();
    // Member m hits m + 1 times, each a little higher.
    const int m = static_cast<int>(f.frame.currentShooter->name[0] - L'A');
    for (int k = 0; k <= m; ++k) {
      group->AddHit(1, 1);
      // The first coordinate carries the target number, so a stored result shows which target it
      // came from; the second tells the hits of one group apart.
      group->AddPosition(static_cast<float>(f.frame.cycle.currentTarget), static_cast<float>(k));
    }
    order += f.frame.currentShooter->name.ToUtf8() + std::to_string(f.frame.cycle.currentTarget) + " ";
    f.frame.cycle.shotsFired = 5;  // the frame's own count does not score a grouped target
    int extra = 0;
    // Five shots and no kills are passed on purpose. The statistics below still show the hits of
    // the group, for C 3 + 3 = 6 kills and 6 shots, so neither argument reached them.
    f.session.ScoreTarget(5, 0, &extra);
    f.session.AdvanceTarget();
  }
  EXPECT_EQ(order, "A1 B1 C1 A2 B2 C2 ");
  for (int m = 0; m < 3; ++m) {
    CUserDetails* member = f.frame.squad.GetMember(m);
    EXPECT_EQ(f.frame.squad.GetStats(m)->kills, 2 * (m + 1)) << m;
    EXPECT_EQ(f.frame.squad.GetStats(m)->shots, 2 * (m + 1)) << m;
    EXPECT_EQ(member->GetShotGroup()->GetRoundCount(), 2) << m;
    EXPECT_EQ(member->GetShotGroup()->GetAllowedTotal(), 6) << m;
    for (int t = 0; t < 2; ++t) {
      // Results are looked up from 0 while target numbers start at 1: index 0 holds target 1.
      const TargetGroupEntry* result = member->GetTargetResult(t);
      ASSERT_NE(result, nullptr);
      EXPECT_TRUE(result->filled);
      EXPECT_EQ(result->targetNumber, t + 1);
      EXPECT_EQ(result->count, m + 1);
      EXPECT_EQ(result->positions[0][0], static_cast<float>(t + 1));
    }
  }
  // The history: per member one layout record, then his group of each target.
  const std::string bytes = f.app.platform.files.Bytes(f.app.app->DataFilePath(L"targetrecord.dat"));
  std::vector<std::pair<std::uint32_t, std::uint32_t>> records;  // kind, target
  // Walks the records by their own length: size in the first four bytes, kind in the next four,
  // and size covers the whole record including these eight. The values are copied out with memcpy
  // because a record in a byte string need not be aligned. The loop stops when fewer than eight
  // bytes are left.
  for (size_t at = 0; at + 8 <= bytes.size();) {
    std::uint32_t size = 0;
    std::uint32_t kind = 0;
    std::uint32_t target = 0;
    std::memcpy(&size, bytes.data() + at, 4);
    std::memcpy(&kind, bytes.data() + at + 4, 4);
    // Only kind 2 has its target number read, at byte 20 of the record; for other kinds the target
    // stays 0 in the list.
    if (kind == 2) std::memcpy(&target, bytes.data() + at + 20, 4);
    records.emplace_back(kind, target);
    // Also what ends the walk on bad data: a size of zero would leave at where it is and repeat
    // the same record forever.
    ASSERT_GE(size, 8u);
    at += size;
  }
  // In shooting order: at target 1 each member writes his layout record (kind 3) followed by his
  // group (kind 2). At target 2 the layout record is not repeated, so three groups follow one
  // another.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected{{3, 0}, {2, 1}, {3, 0}, {2, 1}, {3, 0},
                                                                      {2, 1}, {2, 2}, {2, 2}, {2, 2}};
  EXPECT_EQ(records, expected);

  // A new start frees the results per target.
  ASSERT_EQ(f.Start(), 0);
  EXPECT_EQ(f.frame.squad.GetMember(0)->GetTargetResult(0), nullptr);
}

TEST(SquadSession, TheFactoryMakesTheSquadSession) {
  vk::testing::SquadApp app;
  FakeSquadFrame frame(*app.app);
  // Fills the squad entry of the factory that GetSessionFactory returns; the check below confirms
  // it before it is called.
  RegisterSquadSession();
  ASSERT_TRUE(GetSessionFactory().squad);
  std::unique_ptr<CShootingSession> made = GetSessionFactory().squad(frame);
  EXPECT_NE(dynamic_cast<CSquadShootingSession*>(made.get()), nullptr);
  // The factory outlives this test, so its entry is emptied again and later tests in the same
  // process do not find it registered.
  GetSessionFactory().squad = nullptr;
}

}  // namespace
