/*
 * Drives a CCompetitionShootingSession through attach, intro, scoring and end, with a fake frame,
 * panel and dialogs around it and a real CCompetitionStore on a memory file system below it. The
 * fake panel and dialogs write into frame.calls, the frame's own call log, so one list shows what
 * the session did and in which order. A test attaches first, then starts, scores targets and
 * finishes, and reads the result from the store's record, the call log and the count of posts. The
 * second fixture puts the real panel core in the fake panel's place, so a round is also started
 * and abandoned through the core and comes back to the session.
 */
#include "sessions/competition_session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "data/gun_details.h"
#include "data/user_details.h"
#include "fake_session_frame.h"
#include "sessions/competition_dialogs_core.h"
#include "memory_platform.h"

namespace {

using vk::testing::FakeSessionFrame;
using vk::testing::MemoryFileSystem;

// Logs its calls under a "panel." prefix and takes its two answers from accept and abandoned,
// which a test sets. IsAbandoned answers without a log entry.
class FakePanel : public CompetitionPanel {
 public:
  explicit FakePanel(std::vector<std::string>& log) : m_log(log) {}
  WindowHandle Create(WindowHandle parent, SessionFrame*) override {
    m_log.push_back("panel.Create");
    // The handle is only an address: that of a member is non-null and lives as long as the panel.
    // Without a parent the answer is null, as for a window that could not be made.
    return parent != nullptr ? &m_window : nullptr;
  }
  void Destroy() override { m_log.push_back("panel.Destroy"); }
  void SetTarget(int target) override { m_log.push_back("panel.SetTarget " + std::to_string(target)); }
  void SetDistance(double, double) override { m_log.push_back("panel.SetDistance"); }
  bool StartRound(bool ask) override {
    m_log.push_back(ask ? "panel.StartRound ask" : "panel.StartRound");
    return accept;
  }
  void Cancel() override { m_log.push_back("panel.Cancel"); }
  // The parameter hides the member of the same name, so the log tells what the session passed and
  // not what the test set.
  void Close(bool abandoned) override { m_log.push_back(abandoned ? "panel.Close abandoned" : "panel.Close"); }
  bool IsAbandoned() const override { return abandoned; }
  bool accept = true;
  // Set by a test before OnFinished: the session then shows the abandoned dialog instead of the
  // result and uploads nothing.
  bool abandoned = false;

 private:
  std::vector<std::string>& m_log;
  int m_window = 0;
};

// Stands in for the intro and the end dialogs. Its entries go into the same log as the panel's.
class FakeDialogs : public CompetitionDialogs {
 public:
  explicit FakeDialogs(std::vector<std::string>& log) : m_log(log) {}
  // The ids are written for every answer, kCancel included, so the intro test can prove that a
  // cancelled intro's shooter is not taken over.
  int RunIntro(SessionFrame&, CCompetition&, int& shooterId, int& gunId) override {
    m_log.push_back("intro");
    shooterId = 31;
    gunId = 7;
    return answer;
  }
  void ShowAbandoned(SessionFrame&, CCompetition&) override { m_log.push_back("end.Abandoned"); }
  void ShowResult(SessionFrame&, CCompetition& competition) override {
    // The score is part of the entry, so a test can tell "end.Result 2" from a dialog shown with
    // another score.
    m_log.push_back("end.Result " + std::to_string(competition.GetScore()));
  }
  int answer = CompetitionDialogs::kStartNow;

 private:
  std::vector<std::string>& m_log;
};

// The present and the closing midnight are fixed 200,000,000 seconds apart, and the midnight
// ignores the date asked for, so the competition stays open on whichever day the tests run.
class FixedSessionClock : public CompetitionClock {
 public:
  std::int64_t Now() override { return 1700000000; }
  std::int64_t LocalStandardMidnight(int, int, int) override { return 1900000000; }
};

// One stored competition, key 500 with three rounds, listed as current and ready for a session.
// Tests share nothing, since the store and its file system are built anew for each.
class CompetitionSessionTest : public ::testing::Test {
 protected:
  CompetitionSessionTest() {
    files.AddFolder(L"C:");
    files.AddFolder(L"C:\\Data");
    CompetitionEnvironment env;
    env.files = &files;
    env.dataFolder = L"C:\\Data\\";
    env.clock = &clock;
    // Answers 0, which the store takes as sent, and counts the calls, so a test sees an upload as
    // a change of posts.
    env.sendScores = [this](const CJsonRoot&) {
      ++posts;
      return 0;
    };
    store = std::make_unique<CCompetitionStore>(env);
    CompetitionDefinition d{};
    d.key = 500;
    d.roundsAllowed = 3;
    // Ten characters without a terminator: the zeros after them come from d{}.
    std::memcpy(d.closingDay, "01/01/2031", 10);
    // EXPECT and not ASSERT, because an ASSERT returns from the function, which a constructor does
    // not allow.
    EXPECT_TRUE(store->Add(&d, L"C:\\Data\\Cup.comp"));
    EXPECT_EQ(list.LoadCurrent(*store), 1);
    frame.SetSingleTargets(4);
    frame.hasGun = true;
    frame.unitSerial = 4242;
  }

  // The session owns the panel; the fixture keeps a bare pointer to the latest one made, valid as
  // long as that session lives. The factory reads panelAccepts when the session calls it, so a
  // test must set the answer before it attaches.
  std::unique_ptr<CCompetitionShootingSession> NewSession() {
    CompetitionUi ui;
    ui.makePanel = [this] {
      auto p = std::make_unique<FakePanel>(frame.calls);
      panel = p.get();
      p->accept = panelAccepts;
      return p;
    };
    ui.dialogs = &dialogs;
    return std::make_unique<CCompetitionShootingSession>(*list.Get(0), ui);
  }

  // Stops after Attach. The intro belongs to the later OnAttached, which a test calls itself when
  // it wants one.
  std::unique_ptr<CCompetitionShootingSession> Attached() {
    auto s = NewSession();
    s->Attach(&frame, 0);
    return s;
  }

  // The order of the members matters: dialogs takes frame.calls, and the store keeps pointers to
  // files and clock, so these stand before their users. Destruction runs backwards, so the list
  // goes before the store it was loaded from.
  FakeSessionFrame frame;
  MemoryFileSystem files;
  FixedSessionClock clock;
  std::unique_ptr<CCompetitionStore> store;
  CCompetitionList list;
  std::vector<std::string> log;
  FakeDialogs dialogs{frame.calls};
  FakePanel* panel = nullptr;
  bool panelAccepts = true;
  int posts = 0;
};

TEST_F(CompetitionSessionTest, AutomaticReleaseIsOffWhileTheCompetitionRuns) {
  struct Case {
    double setting, during;
  };
  // A positive interval is negated while the session is attached: 3.0 becomes -3.0. Zero and a
  // negative value stay as they are; negating -2.0 as well would turn the release on. OnStopped
  // must give back the first value in all three cases.
  for (const Case& c : {Case{3.0, -3.0}, Case{0.0, 0.0}, Case{-2.0, -2.0}}) {
    frame.settings.AutoReleaseInterval = c.setting;
    auto s = Attached();
    EXPECT_EQ(frame.settings.AutoReleaseInterval, c.during) << c.setting;
    s->OnStopped(&frame);
    EXPECT_EQ(frame.settings.AutoReleaseInterval, c.setting) << c.setting;
  }
}

TEST_F(CompetitionSessionTest, AttachBorrowsTheLayoutAndShowsThePanel) {
  auto s = Attached();
  const std::vector<std::string> expected = {"OpenLayoutFile C:\\Data\\Cup.comp 12",
                                             "LoadWorldInViews C:\\Data\\Cup.comp", "SetLayoutName ",
                                             "PrepareLayoutSession 0"};
  // The first four calls are compared in order, since the layout has to be open before the views
  // load it. The later ones are checked for presence only.
  std::vector<std::string> first(frame.calls.begin(), frame.calls.begin() + 4);
  EXPECT_EQ(first, expected);
  EXPECT_TRUE(frame.Called("SetTitle msg2[]"));
  EXPECT_TRUE(frame.Called("OnTargetSelected 0"));
  EXPECT_TRUE(frame.Called("panel.Create"));
  // The frame counts targets from 0 and the panel from 1, so selecting target 0 shows as 1.
  EXPECT_TRUE(frame.Called("panel.SetTarget 1"));
  EXPECT_FALSE(s->IsRoundRunning());

  // Stopping gives back what Attach took: the previous layout returns and the panel window goes.
  s->OnStopped(&frame);
  EXPECT_TRUE(frame.Called("RestorePreviousLayout"));
  EXPECT_TRUE(frame.Called("panel.Destroy"));
}

TEST_F(CompetitionSessionTest, IntroChoosesTheShooterThenStartsOrWalks) {
  struct Case {
    int answer;
    int result;
    const char* then;
  };
  for (const Case& c : {Case{CompetitionDialogs::kStartNow, 0, "panel.StartRound"},
                        Case{CompetitionDialogs::kWalkToStand, 0, "StartWalkCourse 3"},
                        Case{CompetitionDialogs::kCancel, -1, "panel.Cancel"}}) {
    // Called searches the whole log, so entries of the case before would satisfy this one if they
    // stayed.
    frame.calls.clear();
    dialogs.answer = c.answer;
    auto s = Attached();
    EXPECT_EQ(s->OnAttached(), c.result) << c.answer;
    EXPECT_TRUE(frame.Called(c.then)) << c.answer;
    // Both ways of going on, starting now or walking to the stand, first take shooter 31 and gun 7
    // from the intro; a cancel takes neither.
    EXPECT_EQ(frame.Called("SetShooter 31 7 3"), c.answer != CompetitionDialogs::kCancel) << c.answer;
  }
}

TEST_F(CompetitionSessionTest, ADeclinedRoundRunsTheIntroAgain) {
  panelAccepts = false;
  auto s = Attached();
  // Cleared after the attach, so what is found below comes from the timer step alone.
  frame.calls.clear();
  // The step asks the panel to start with its question. The panel declines, and the session falls
  // back to the intro instead of standing without a round.
  s->OnStepTimer();
  EXPECT_TRUE(frame.Called("panel.StartRound ask"));
  EXPECT_TRUE(frame.Called("intro"));
}

TEST_F(CompetitionSessionTest, PairsLogRealAndEmptyEntries) {
  auto s = Attached();
  ASSERT_EQ(s->Start(&frame), 0);
  ASSERT_TRUE(s->IsRoundRunning());
  // Two traps make the target a pair, so the competition's log gets two entries for it however
  // many shots were fired.
  frame.cycle.trapA = 1;
  frame.cycle.trapB = 2;
  CCompetition& c = *s->GetCompetition();

  int counted = 0;
  s->ScoreTarget(1, 1, &counted);
  // counted matches the empty entries added: 1 here for the clay not shot at, 2 below where no
  // shot is fired at the pair.
  EXPECT_EQ(counted, 1);
  ASSERT_EQ(c.shotLog.GetCount(), 2);
  EXPECT_EQ(c.shotLog.GetEntry(0)->barrel, 1) << "the real shot of view 0";
  // The clay not shot at: an empty entry, a miss of the target's station.
  const ShotLogEntry& empty = *c.shotLog.GetEntry(1);
  EXPECT_EQ(empty.kills, 0);
  EXPECT_EQ(empty.shotNumber, 0);
  EXPECT_EQ(empty.kind, -1);
  EXPECT_EQ(empty.barrel, 0);
  EXPECT_EQ(empty.target, frame.cycle.currentTarget);
  EXPECT_EQ(c.shotLog.GetShotCount(), 2);  // the empty entry counts as a shot (missed)
  EXPECT_EQ(s->GetShotLog()->GetCount(), 1) << "the session's log has the shot only";

  counted = 0;
  s->ScoreTarget(0, 0, &counted);
  EXPECT_EQ(counted, 2);
  EXPECT_EQ(c.shotLog.GetCount(), 4) << "two empty entries";
  // The two logs part here: after two pairs the competition's has four entries and the session's
  // still has the one real shot.
  EXPECT_EQ(s->GetShotLog()->GetCount(), 1);
  EXPECT_EQ(s->GetShotsCounted(), 2);

  // Only the first target marked the round as under way.
  EXPECT_EQ(store->GetRecord(0).flags & kCompetitionRoundUnderWay, kCompetitionRoundUnderWay);
  // The flag is on disk by now. With the file log emptied, a save made by the third target would
  // be its only entry.
  files.log.clear();
  s->ScoreTarget(2, 2, &counted);
  EXPECT_TRUE(files.log.empty()) << "no more flag writes";
}

TEST_F(CompetitionSessionTest, ARefusedStartRecordsNothing) {
  frame.shooter.eyeHeight = 5.0;  // above the ceiling: the complete-layout start refuses
  auto s = Attached();
  EXPECT_EQ(s->Start(&frame), -1);
  EXPECT_FALSE(s->IsRoundRunning());
  // The frame may still report an end for a round that was refused. It must neither use up one of
  // the three rounds nor show a result.
  s->OnFinished(0, 0, 0);
  EXPECT_EQ(store->GetRecord(0).roundsShot, 0u);
  EXPECT_FALSE(frame.Called("end.Result 0"));
}

TEST_F(CompetitionSessionTest, ConfirmChangeAnswersByState) {
  struct Case {
    int targetsScored;
    bool running;
    int answer;
    bool allowed;
    const char* box;  // the message asked, or null
  };
  // The first row answers no and is allowed all the same, which proves that nothing was asked.
  // Scored targets bring message 213 even when no round is running; a running round without any
  // brings 214.
  const Case cases[] = {
      {0, false, msgbox::kIdNo, true, nullptr},
      {0, true, msgbox::kIdYes, true, "Competitions:214 / Competitions:212 / 36"},
      {0, true, msgbox::kIdNo, false, "Competitions:214 / Competitions:212 / 36"},
      {2, true, msgbox::kIdYes, true, "Competitions:213 / Competitions:212 / 292"},
      {2, false, msgbox::kIdNo, false, "Competitions:213 / Competitions:212 / 292"},
  };
  for (const Case& c : cases) {
    auto s = Attached();
    if (c.running) {
      ASSERT_EQ(s->Start(&frame), 0);
    }
    // Set after Start, so whatever Start does to the cycle cannot undo the case's number.
    frame.cycle.targetsScored = c.targetsScored;
    // Boxes from the attach, the start or the end of the previous session must not count as asked
    // by ConfirmChange.
    frame.boxes.clear();
    frame.boxAnswer = c.answer;
    EXPECT_EQ(s->ConfirmChange(), c.allowed);
    if (c.box == nullptr) {
      EXPECT_TRUE(frame.boxes.empty());
    } else {
      ASSERT_EQ(frame.boxes.size(), 1u);
      EXPECT_EQ(frame.boxes[0], c.box);
    }
  }
}

TEST_F(CompetitionSessionTest, TheEndOfARoundRecordsItOnce) {
  frame.hasScoreString = true;
  frame.scoreString = L"X-X-";
  auto s = Attached();
  ASSERT_EQ(s->Start(&frame), 0);
  // The view's shot is a kill, so the two targets scored below add up to a score of 2.
  frame.viewShots[0].kills = 1;
  int counted = 0;
  s->ScoreTarget(1, 1, &counted);
  s->ScoreTarget(1, 1, &counted);
  s->OnFinished(2, 2, 0);
  EXPECT_TRUE(frame.Called("end.Result 2"));
  EXPECT_TRUE(frame.Called("panel.Close"));
  const CompetitionFileRecord& r = store->GetRecord(0);
  EXPECT_EQ(r.roundsShot, 1u);
  EXPECT_EQ(r.scores[0], 2u);
  EXPECT_STREQ(r.bestScoreText, "X-X-");
  EXPECT_EQ(posts, 1) << "uploaded with the unit's serial number";
  EXPECT_EQ(s->GetCompetition()->roundsShot, 1u) << "refreshed";
  // A competition destroyed with shots in its log stores them as a round. The count staying at 1
  // shows that OnFinished left no shots behind to be stored twice.
  s.reset();
  EXPECT_EQ(store->GetRecord(0).roundsShot, 1u) << "the session's end stores nothing more";

  // An abandoned round counts, without upload.
  auto again = Attached();
  ASSERT_EQ(again->Start(&frame), 0);
  again->ScoreTarget(1, 1, &counted);
  // The factory has run again, so panel is the second session's panel by now.
  panel->abandoned = true;
  again->OnFinished(1, 1, 0);
  EXPECT_TRUE(frame.Called("end.Abandoned"));
  EXPECT_TRUE(frame.Called("panel.Close abandoned"));
  EXPECT_EQ(store->GetRecord(0).roundsShot, 2u);
  EXPECT_EQ(posts, 1);
}

TEST_F(CompetitionSessionTest, TheFactoryMakesACompetitionSession) {
  CompetitionUi ui;
  // No panel factory is given: this session is looked at but not attached.
  ui.dialogs = &dialogs;
  RegisterCompetitionSession(ui);
  ASSERT_TRUE(GetSessionFactory().competition);
  std::unique_ptr<CShootingSession> s = GetSessionFactory().competition(*list.Get(0));
  auto* competition = dynamic_cast<CCompetitionShootingSession*>(s.get());
  ASSERT_NE(competition, nullptr);
  EXPECT_EQ(competition->GetCompetition()->key, 500u);
  EXPECT_EQ(competition->GetTargetSpeed(), 1.0);
  // The bit 0x1000 is taken out of the flags while 0x1 passes through.
  EXPECT_EQ(competition->FilterDisplayFlags(0x1001), 0x1);
  // The registered factory is global and holds a pointer to this fixture's dialogs, so it must not
  // outlive the test.
  GetSessionFactory().competition = nullptr;
}

// A layout that does not load ends the attach before anything is borrowed: the session answers
// -1 as after a cancelled intro, without an upload, an intro or a panel.
TEST_F(CompetitionSessionTest, ALayoutThatFailsBorrowsNothing) {
  frame.settings.AutoReleaseInterval = 3.0;
  frame.openLayoutResult = false;
  auto s = Attached();
  // The whole log is compared: one further call would mean that something was borrowed after the
  // failed open.
  EXPECT_EQ(frame.calls, std::vector<std::string>{"OpenLayoutFile C:\\Data\\Cup.comp 12"});
  EXPECT_EQ(frame.settings.AutoReleaseInterval, 3.0);
  EXPECT_EQ(s->GetPanelWindow(), nullptr);
  EXPECT_EQ(s->OnAttached(), -1);
  EXPECT_FALSE(frame.Called("intro"));
  EXPECT_EQ(posts, 0) << "no upload";
  // Stopping a session that borrowed nothing must restore nothing. A saved interval that was not
  // taken would overwrite the 3.0 here.
  s->OnStopped(&frame);
  EXPECT_EQ(frame.settings.AutoReleaseInterval, 3.0);
  EXPECT_FALSE(frame.Called("LoadWorldInViews C:\\Data\\Cup.comp"));
}

// The competition panel's core between a session and a frame that runs the session's end as
// the main frame does: FinishSession ends the round through the session's OnFinished.
class CorePanel : public CompetitionPanel, public CompetitionPanelFrame, public CompetitionPanelWindow {
 public:
  // One object plays three parts: the session's panel, the core's frame and the core's window.
  // Calls from the session pass down to the core, and the core's requests come back to the
  // overrides below.
  CorePanel(FakeSessionFrame& frame, CUserDetailsArray& users) : m_fake(frame), m_users(users) {}
  WindowHandle Create(WindowHandle parent, SessionFrame*) override { return parent; }
  void Destroy() override { m_fake.calls.push_back("panel.Destroy"); }
  void SetTarget(int) override {}
  void SetDistance(double, double) override {}
  bool StartRound(bool ask) override { return core.StartRound(ask); }
  void Cancel() override { core.Cancel(); }
  void Close(bool abandoned) override { core.Close(abandoned); }
  bool IsAbandoned() const override { return core.IsAbandoned(); }

  // False both when the test has the frame refuse and when the session's Start answers a negative
  // number. It does not raise sessionRunning; the test does that after the start.
  bool StartSession() override {
    m_fake.calls.push_back("StartSession 4");
    if (!startAccepted) return false;
    return session->Start(&m_fake) >= 0;
  }
  void FinishSession() override {
    if (!sessionRunning) return;
    // Lowered before OnFinished, because that closes the panel and so comes back to this object; a
    // second FinishSession from there returns at once.
    sessionRunning = false;
    session->OnFinished(m_fake.cycle.score, m_fake.cycle.score, 0);
  }
  void EndSessionMode() override { m_fake.calls.push_back("EndSessionMode"); }
  void SetShooter(CUserDetails*, CGunDetails*, int flags) override {
    m_fake.calls.push_back("panel SetShooter " + std::to_string(flags));
  }
  void OnAlignMuzzle() override { m_fake.calls.push_back("OnAlignMuzzle"); }
  void OnAutoReleaseSettings() override { m_fake.calls.push_back("OnAutoReleaseSettings"); }
  const CUserDetailsArray* Users() override { return &m_users; }
  // The current shooter is the first user and her first gun, so the list must hold a user with a
  // gun.
  CUserDetails* CurrentShooter() override { return m_users.Get(0); }
  CGunDetails* CurrentGun() override { return m_users.Get(0)->guns.Get(0); }
  int TargetsScored() override { return m_fake.cycle.targetsScored; }

  bool Ask(int message, int caption, bool noDefault) override {
    // The entry reads message/caption, with " no" added when no is the default answer, as in
    // "211/210 no".
    asked.push_back(std::to_string(message) + "/" + std::to_string(caption) + (noDefault ? " no" : ""));
    return answerYes;
  }
  void EnableItem(int id, bool enabled) override { items[id] = enabled; }
  void HideAndDisable() override { hidden = true; }
  void ShowCombos(const Combos& c) override { combos = c; }

  // Made before the members below it, the references to the frame and the users included, so the
  // core may keep *this but not call it while it is being built.
  CompetitionPanelCore core{*this, *this};
  // Given by WithCorePanel after Attach; StartSession uses it unchecked, so no round may start
  // before that.
  CCompetitionShootingSession* session = nullptr;
  bool startAccepted = true;
  bool sessionRunning = false;
  bool answerYes = true;
  bool hidden = false;
  std::vector<std::string> asked;
  // Holds the ids the core has set since the last clear, so an empty map means that no item was
  // touched.
  std::map<int, bool> items;
  Combos combos;

 private:
  FakeSessionFrame& m_fake;
  CUserDetailsArray& m_users;
};

class CompetitionPanelSessionTest : public CompetitionSessionTest {
 protected:
  CompetitionPanelSessionTest() {
    auto ann = std::make_unique<CUserDetails>(frame.settings, L"Ann");
    ann->guns.Add(std::make_unique<CGunDetails>(frame.settings, 0));
    users.Add(std::move(ann));
  }
  // Hands the session back to the core panel once both exist: the panel is made by the session, so
  // it cannot get the pointer in its constructor.
  std::unique_ptr<CCompetitionShootingSession> WithCorePanel() {
    CompetitionUi ui;
    ui.makePanel = [this] {
      auto p = std::make_unique<CorePanel>(frame, users);
      core = p.get();
      return p;
    };
    ui.dialogs = &dialogs;
    auto s = std::make_unique<CCompetitionShootingSession>(*list.Get(0), ui);
    s->Attach(&frame, 0);
    core->session = s.get();
    return s;
  }
  // Built on the settings of the frame in the base fixture, which is made before this list and
  // destroyed after it.
  CUserDetailsArray users{frame.settings};
  CorePanel* core = nullptr;
};

TEST_F(CompetitionPanelSessionTest, AbandonAfterAScoredTargetRecordsTheRoundWithoutUpload) {
  auto s = WithCorePanel();
  ASSERT_TRUE(core->StartRound(false));
  // Raised by hand in the frame's place. Without it FinishSession returns at once and the round
  // would not reach the session's OnFinished.
  core->sessionRunning = true;
  EXPECT_EQ(core->items[kPanelStartRound], false);
  EXPECT_EQ(core->items[kPanelAbandon], true);
  EXPECT_TRUE(core->combos.running);
  EXPECT_EQ(core->combos.shooters.size(), 1u);
  int counted = 0;
  frame.viewShots[0].kills = 1;
  s->ScoreTarget(1, 1, &counted);
  // Abandon asks its question because this count is above zero; the next test leaves it at zero
  // and is asked nothing.
  frame.cycle.targetsScored = 1;
  const int postsBefore = posts;

  // Answering no must change nothing: the round runs on and none is recorded.
  core->answerYes = false;
  EXPECT_FALSE(core->core.Abandon());
  EXPECT_EQ(core->asked, std::vector<std::string>{"211/210 no"});
  EXPECT_TRUE(core->core.IsRunning());
  EXPECT_EQ(store->GetRecord(0).roundsShot, 0u);

  core->answerYes = true;
  // Yes ends the round through FinishSession and the session's OnFinished. That finds the panel
  // abandoned already, so it records the score of 1 and shows the abandoned dialog, not the
  // result.
  EXPECT_TRUE(core->core.Abandon());
  EXPECT_TRUE(frame.Called("end.Abandoned"));
  EXPECT_FALSE(frame.Called("end.Result 1"));
  EXPECT_TRUE(core->hidden);
  EXPECT_FALSE(core->core.IsRunning());
  EXPECT_TRUE(core->core.IsAbandoned());
  EXPECT_TRUE(frame.Called("EndSessionMode"));
  EXPECT_EQ(store->GetRecord(0).roundsShot, 1u);
  EXPECT_EQ(store->GetRecord(0).scores[0], 1u);
  EXPECT_EQ(posts, postsBefore) << "no upload";
}

TEST_F(CompetitionPanelSessionTest, AbandonBeforeAnyTargetAsksNothing) {
  auto s = WithCorePanel();
  ASSERT_TRUE(core->StartRound(false));
  core->sessionRunning = true;
  EXPECT_TRUE(core->core.Abandon());
  EXPECT_TRUE(core->asked.empty());
  EXPECT_TRUE(frame.Called("end.Abandoned"));
  EXPECT_EQ(store->GetRecord(0).roundsShot, 0u) << "nothing shot: nothing recorded";
}

TEST_F(CompetitionPanelSessionTest, ARefusedOrDeclinedStartLeavesThePanelAsItWas) {
  auto s = WithCorePanel();
  // Fills the lists first, so the comparison at the end is against a shown shooter and not against
  // empty lists.
  core->core.RefreshShooter(users.Get(0), users.Get(0)->guns.Get(0));
  const CompetitionPanelWindow::Combos before = core->combos;
  struct Case {
    bool ask, answer, accepted;
    std::vector<std::string> asked;
  };
  // Three ways to fail: the frame refuses without a question, the user declines although the frame
  // would accept, and the user agrees but the frame refuses. The question 216/215 appears only
  // where ask is true.
  for (const Case& c :
       {Case{false, true, false, {}}, Case{true, false, true, {"216/215"}}, Case{true, true, false, {"216/215"}}}) {
    core->asked.clear();
    core->items.clear();
    core->answerYes = c.answer;
    core->startAccepted = c.accepted;
    EXPECT_FALSE(core->StartRound(c.ask));
    EXPECT_EQ(core->asked, c.asked);
    EXPECT_TRUE(core->items.empty()) << "1003 and 1009 untouched";
    EXPECT_FALSE(core->core.IsRunning());
    EXPECT_FALSE(s->IsRoundRunning());
    EXPECT_FALSE(core->combos.running);
    EXPECT_EQ(core->combos.shooters, before.shooters);
  }
}

}  // namespace
