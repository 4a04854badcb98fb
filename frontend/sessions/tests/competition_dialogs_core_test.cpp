// What the competition dialogs and panel decide: the finished competitions' layouts given back,
// the open list, the intro's items and combos, the end-of-round texts, the panel's shooter combos,
// its notifications and its geometry.
#include "sessions/competition_dialogs_core.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/gun_details.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "current_shooter_watch.h"
#include "memory_platform.h"

namespace {

using vk::testing::MemoryFileSystem;

class DialogsCoreClock : public CompetitionClock {
 public:
  std::int64_t now = 1700000000;
  std::int64_t Now() override { return now; }
  std::int64_t LocalStandardMidnight(int, int, int) override { return 1800000000; }
};

class CompetitionDialogsCoreTest : public ::testing::Test {
 protected:
  CompetitionDialogsCoreTest() {
    files.AddFolder(L"C:");
    files.AddFolder(L"C:\\Data");
    files.AddFolder(L"C:\\L");
    files.AddFolder(L"C:\\L\\x.comp");
    CompetitionEnvironment env;
    env.files = &files;
    env.dataFolder = L"C:\\Data\\";
    env.clock = &clock;
    env.readLayoutName = [](const CString& path, CString& name) {
      name = path.Mid(path.ReverseFind(L'\\') + 1);
      return true;
    };
    env.sendScores = [](const CJsonRoot&) { return 1; };
    store = std::make_unique<CCompetitionStore>(env);
  }

  void Add(std::uint32_t key, std::uint32_t rounds, const CString& layout) {
    files.AddFile(layout, "#NAME x\n");
    CompetitionDefinition d{};
    d.key = key;
    d.roundsAllowed = rounds;
    std::memcpy(d.closingDay, "01/01/2031", 10);
    ASSERT_TRUE(store->Add(&d, layout));
  }
  void ShootRound(std::uint32_t key, int kills) {
    CShotLog log;
    for (int i = 0; i < kills; ++i) {
      ShotInfo info;
      info.kills = 1;
      log.AddShot(&info, 1, 0);
    }
    ASSERT_TRUE(store->AddScore(key, &log, nullptr));
  }

  MemoryFileSystem files;
  DialogsCoreClock clock;
  std::unique_ptr<CCompetitionStore> store;
};

TEST(CompetitionRetiredPath, OnlyAFinalCompOfTheFileName) {
  struct Case {
    const wchar_t* path;
    const wchar_t* plain;
  };
  const Case cases[] = {
      {L"C:\\L\\cup.wdf.comp", L"C:\\L\\cup.wdf"},
      {L"C:\\L\\x.comp\\cup.wdf.comp", L"C:\\L\\x.comp\\cup.wdf"},
      {L"C:\\L\\CUP.COMP", L"C:\\L\\CUP"},
      {L"C:\\L\\x.comp\\cup.wdf", L""},
      {L"C:\\L\\cup.comp.wdf", L""},
      {L"C:\\L\\.comp", L""},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(RetiredLayoutPath(c.path), CString(c.plain)) << CString(c.path).ToUtf8();
}

// Two finished with a best still to upload, one finished without, one current: the three are
// named; each layout becomes an ordinary one unless its plain name is taken.
TEST_F(CompetitionDialogsCoreTest, RetireGivesTheFinishedLayoutsBack) {
  Add(1, 1, L"C:\\L\\x.comp\\alpha.wdf.comp");
  ShootRound(1, 3);
  ASSERT_TRUE(store->ClearPendingUploads());
  Add(2, 1, L"C:\\L\\bravo.wdf.comp");
  files.AddFile(L"C:\\L\\bravo.wdf", "the user's own");
  ShootRound(2, 4);
  Add(3, 2, L"C:\\L\\charlie.comp");
  ShootRound(3, 2);
  ShootRound(3, 5);
  Add(4, 3, L"C:\\L\\delta.comp");

  const RetiredCompetitions retired = RetireFinishedCompetitions(*store, files);
  EXPECT_EQ(retired.count, 3);
  EXPECT_EQ(retired.names, CString(L"alpha.wdf.comp\r\nbravo.wdf.comp\r\ncharlie.comp"));
  EXPECT_TRUE(files.Exists(L"C:\\L\\x.comp\\alpha.wdf"));
  EXPECT_FALSE(files.Exists(L"C:\\L\\x.comp\\alpha.wdf.comp"));
  EXPECT_TRUE(files.Exists(L"C:\\L\\x.comp"));
  EXPECT_TRUE(files.Exists(L"C:\\L\\bravo.wdf.comp")) << "its plain name is taken";
  EXPECT_EQ(files.Bytes(L"C:\\L\\bravo.wdf"), "the user's own");
  EXPECT_TRUE(files.Exists(L"C:\\L\\charlie"));
  EXPECT_TRUE(files.Exists(L"C:\\L\\delta.comp")) << "still shot";
  // Those with a best to upload stay in the store and are named again next time.
  EXPECT_EQ(store->GetCount(), 3);
  EXPECT_EQ(RetireFinishedCompetitions(*store, files).count, 2);
  EXPECT_EQ(store->UploadScores(1, nullptr, nullptr), 3) << "the service refuses";
}

TEST_F(CompetitionDialogsCoreTest, RetireWithNothingFinishedNamesNothing) {
  Add(4, 3, L"C:\\L\\delta.comp");
  const RetiredCompetitions retired = RetireFinishedCompetitions(*store, files);
  EXPECT_EQ(retired.count, 0);
  EXPECT_TRUE(retired.names.IsEmpty());
  EXPECT_TRUE(files.Exists(L"C:\\L\\delta.comp"));
}

TEST_F(CompetitionDialogsCoreTest, OpenListRowsAndTheUploadGroup) {
  Add(7, 5, L"C:\\L\\one.comp");
  Add(8, 3, L"C:\\L\\two.comp");
  ShootRound(8, 2);
  CCompetitionList list;
  ASSERT_EQ(list.LoadCurrent(*store), 2);
  const std::vector<OpenCompetitionRow> rows = OpenCompetitionRows(list);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, CString(L"one.comp"));
  EXPECT_EQ(rows[0].rounds, CString(L"0 / 5"));
  EXPECT_EQ(rows[0].index, 0);
  EXPECT_EQ(rows[0].lastValidSecond, 1800000000 + 86400 - 1);
  EXPECT_EQ(rows[1].rounds, CString(L"1 / 3"));
  EXPECT_EQ(rows[1].index, 1);

  EXPECT_TRUE(ShowsUploadGroup(store->CountPendingUploads()));
  ASSERT_TRUE(store->ClearPendingUploads());
  EXPECT_FALSE(ShowsUploadGroup(store->CountPendingUploads()));
  for (int selected : {0, 1, 2}) EXPECT_EQ(OpenCompetitionOkEnabled(selected), selected == 1) << selected;
}

TEST(CompetitionIntro, ItemsOfTheRound) {
  struct Case {
    bool expired;
    std::uint32_t shot, allowed;
    int round, of;
  };
  for (const Case& c : {Case{false, 2, 5, 3, 5}, Case{true, 2, 5, 1, 1}, Case{false, 0, 1, 1, 1}}) {
    CCompetition competition;
    competition.expired = c.expired;
    competition.roundsShot = c.shot;
    competition.roundsAllowed = c.allowed;
    const CompetitionIntroItems r = CompetitionIntroRound(competition);
    EXPECT_EQ(r.round, c.round) << c.expired << c.shot;
    EXPECT_EQ(r.of, c.of) << c.expired << c.shot;
  }
}

struct CompetitionShooters {
  CompetitionShooters() {
    // Ann has no gun; Bob two; Cleo one.
    for (const wchar_t* name : {L"Ann", L"Bob", L"Cleo"}) users.Add(std::make_unique<CUserDetails>(app, name));
    for (int i = 0; i < 2; ++i) Gun(1, 10 + i);
    Gun(2, 20);
  }
  CGunDetails* Gun(int user, int id) {
    auto gun = std::make_unique<CGunDetails>(app, 0);
    gun->GunID = id;
    return users.Get(user)->guns.Add(std::move(gun));
  }
  CUserDetails* User(int i) { return users.Get(i); }
  vk::testing::FakePlatform platform;
  CAppData app{platform};
  CUserDetailsArray users{app};
};

class CompetitionUsersTest : public ::testing::Test, public CompetitionShooters {};

TEST_F(CompetitionUsersTest, IntroCombosListShootersWithGuns) {
  struct Case {
    int preset;  // user index, -1 none
    int selected;
  };
  // A preset shooter without a gun is not listed: the first listed one is chosen.
  for (const Case& c : {Case{2, 1}, Case{1, 0}, Case{0, 0}, Case{-1, 0}}) {
    const CompetitionShooterChoice choice = ChooseCompetitionShooters(users, c.preset < 0 ? nullptr : User(c.preset));
    ASSERT_EQ(choice.users.size(), 2u);
    EXPECT_EQ(choice.users[0], User(1));
    EXPECT_EQ(choice.users[1], User(2));
    EXPECT_EQ(choice.selected, c.selected) << c.preset;
  }
  CAppData other(platform);
  CUserDetailsArray nobody(other);
  nobody.Add(std::make_unique<CUserDetails>(other, L"Ann"));
  EXPECT_EQ(ChooseCompetitionShooters(nobody, nobody.Get(0)).selected, -1);

  const CGunDetails* bobsSecond = User(1)->guns.Get(1);
  EXPECT_EQ(ChooseShooterGuns(User(1), bobsSecond).selected, 1);
  EXPECT_EQ(ChooseShooterGuns(User(1), User(2)->guns.Get(0)).selected, 0) << "not his: his first";
  EXPECT_EQ(ChooseShooterGuns(User(0), nullptr).selected, -1);
  EXPECT_EQ(ChooseShooterGuns(nullptr, nullptr).guns.size(), 0u);
}

TEST(CompetitionIntro, ButtonsByStartedAndChoice) {
  struct Case {
    bool started, shooter, gun;
    const char* expected;  // start shown/enabled, OK shown/enabled, group 1528
  };
  const Case cases[] = {
      {false, true, true, "SE--G"},
      {true, true, true, "--OE-"},
      {false, true, false, "S---G"},
      {true, false, true, "--O--"},
  };
  for (const Case& c : cases) {
    const CompetitionIntroState b = CompetitionIntroButtons(c.started, c.shooter, c.gun);
    std::string s;
    s += b.startShown ? "S" : "-";
    s += b.startEnabled ? "E" : "-";
    s += b.okShown ? "O" : "-";
    s += b.okEnabled ? "E" : "-";
    s += b.startGroupShown ? "G" : "-";
    EXPECT_EQ(s, c.expected) << c.started << c.shooter << c.gun;
  }
  EXPECT_EQ(CompetitionIntroStartResult(true), 1);
  EXPECT_EQ(CompetitionIntroStartResult(false), 1001);
}

TEST(CompetitionEndRound, TextsAndTheNoRoundLeftLine) {
  struct Case {
    int pending, canShoot;
    int text;
    bool upload, noRoundLeft;
  };
  const Case cases[] = {
      {0, 1, 167, false, false},
      {2, 1, 164, true, false},
      {1, -1, 164, true, true},
      {0, -1, 167, false, true},
  };
  for (const Case& c : cases) {
    const CompetitionEndState s = CompetitionEndRoundState(c.pending, c.canShoot);
    EXPECT_EQ(s.uploadText, c.text) << c.pending;
    EXPECT_EQ(s.uploadEnabled, c.upload) << c.pending;
    EXPECT_EQ(s.noRoundLeft, c.noRoundLeft) << c.canShoot;
  }
  CompetitionExportResult r;
  EXPECT_EQ(CompetitionExportMessage(r), 0);
  r.outcome = CompetitionExportResult::NothingToExport;
  EXPECT_EQ(CompetitionExportMessage(r), 240);
  r.outcome = CompetitionExportResult::CannotWrite;
  EXPECT_EQ(CompetitionExportMessage(r), 239);
  r.outcome = CompetitionExportResult::NoRandomBytes;
  EXPECT_EQ(CompetitionExportMessage(r), 239);
}

// The panel's core over a recording frame and window. Like the main frame, it watches the users
// list from its start (before any panel) and lets go of a removed current shooter or gun there.
class PanelRecorder : public CompetitionPanelFrame,
                      public CompetitionPanelWindow,
                      public vk::testing::CurrentShooterWatch {
 public:
  explicit PanelRecorder(CUserDetailsArray& users) : CurrentShooterWatch(users), m_users(users) {}
  bool StartSession() override { return true; }
  void FinishSession() override {}          // nothing to do: the session's end is not part of these cases
  void EndSessionMode() override {}         // nothing to do: the session mode is not part of these cases
  void OnAlignMuzzle() override {}          // nothing to do: the muzzle alignment is not part of these cases
  void OnAutoReleaseSettings() override {}  // nothing to do: the auto-release settings are not part of these cases
  void SetShooter(CUserDetails* chosenUser, CGunDetails* chosenGun, int flags) override {
    user = chosenUser;
    // The frame's rule: a gun the shooter does not own, nor may share, gives his first gun.
    gun = chosenGun != nullptr && (user->HasGun(chosenGun) || chosenGun->Sharing != 0) ? chosenGun : user->guns.Get(0);
    setFlags = flags;
    chosen.push_back(user->name.ToUtf8() + " " + (gun != nullptr ? std::to_string(gun->GunID) : "-"));
  }
  const CUserDetailsArray* Users() override { return &m_users; }
  CUserDetails* CurrentShooter() override { return user; }
  CGunDetails* CurrentGun() override { return gun; }
  int TargetsScored() override { return 0; }
  bool Ask(int, int, bool) override { return true; }
  void EnableItem(int, bool) override {}  // nothing to do: the buttons are not part of these cases
  void HideAndDisable() override {}       // nothing to do: the window is not part of these cases
  void ShowCombos(const Combos& c) override {
    combos = c;
    ++shown;
  }

  // The names and gun ids the combos list.
  std::string Listed() const {
    std::string text;
    for (const CUserDetails* u : combos.shooters) text += u->name.ToUtf8() + " ";
    text += "|";
    for (const CGunDetails* g : combos.guns) text += " " + std::to_string(g->GunID);
    return text;
  }

  int setFlags = 0;
  Combos combos;
  int shown = 0;                    // ShowCombos calls
  std::vector<std::string> chosen;  // each SetShooter: the shooter's name and the gun's id

 private:
  CUserDetailsArray& m_users;
};

TEST_F(CompetitionUsersTest, RefreshShooterRunningAndNotRunning) {
  PanelRecorder recorder(users);
  CompetitionPanelCore core(recorder, recorder);
  CGunDetails* cleosGun = User(2)->guns.Get(0);
  core.RefreshShooter(User(2), cleosGun);
  EXPECT_FALSE(recorder.combos.running);
  EXPECT_EQ(recorder.combos.shooters, (std::vector<CUserDetails*>{User(1), User(2)}));
  EXPECT_EQ(recorder.combos.shooter, 1);
  EXPECT_EQ(recorder.combos.guns, std::vector<CGunDetails*>{cleosGun});
  EXPECT_EQ(recorder.combos.gun, 0);
  EXPECT_TRUE(recorder.combos.alignEnabled);

  recorder.user = User(1);
  recorder.gun = User(1)->guns.Get(1);
  ASSERT_TRUE(core.StartRound(false));
  EXPECT_TRUE(recorder.combos.running);
  EXPECT_EQ(recorder.combos.shooters, std::vector<CUserDetails*>{User(1)});
  EXPECT_EQ(recorder.combos.guns, std::vector<CGunDetails*>{User(1)->guns.Get(1)});
  EXPECT_EQ(recorder.combos.shooter, 0);
  EXPECT_EQ(recorder.combos.gun, 0);

  core.Close(false);
  core.RefreshShooter(User(0), nullptr);
  EXPECT_FALSE(recorder.combos.running);
  EXPECT_EQ(recorder.combos.shooter, -1) << "Ann has no gun: not listed";
  EXPECT_FALSE(recorder.combos.alignEnabled);
}

TEST_F(CompetitionUsersTest, ChoosingAShooterMakesHimCurrentWithHisGun) {
  PanelRecorder recorder(users);
  CompetitionPanelCore core(recorder, recorder);
  recorder.user = User(1);
  recorder.gun = User(1)->guns.Get(1);
  core.RefreshShooter(recorder.user, recorder.gun);
  ASSERT_EQ(recorder.Listed(), "Bob Cleo | 10 11");
  core.ShooterChosen(1, 0);  // Cleo with Bob's first gun, as the gun list still shows Bob's
  EXPECT_EQ(recorder.setFlags, 5);
  EXPECT_EQ(recorder.user, User(2));
  EXPECT_EQ(recorder.gun, User(2)->guns.Get(0));
  EXPECT_EQ(recorder.combos.shooter, 1);
  EXPECT_EQ(recorder.combos.gun, 0);
  EXPECT_EQ(recorder.Listed(), "Bob Cleo | 20");
  // No choice in either list: nothing is chosen, the lists are shown again.
  core.ShooterChosen(-1, 0);
  core.ShooterChosen(2, 0);
  EXPECT_EQ(recorder.chosen, std::vector<std::string>{"Cleo 20"});
}

// A panel between rounds whose frame's shooter is Bob with his gun of the given place; Cleo's gun
// shared or not.
struct ListingPanel : CompetitionShooters {
  ListingPanel(int gunPlace, bool cleoShares) {
    User(2)->guns.Get(0)->Sharing = cleoShares ? 1 : 0;
    recorder.user = User(1);
    recorder.gun = User(1)->guns.Get(gunPlace);
    core.RefreshShooter(recorder.user, recorder.gun);
  }
  PanelRecorder recorder{users};
  CompetitionPanelCore core{recorder, recorder};
};

// A shooter deleted while the panel lists him (the shooters command, no round running), then his
// former entry chosen: the lists were filled again at the removal, and what the entry holds now is
// a listed shooter or nothing; no freed shooter or gun is read (the native tests run under
// AddressSanitizer).
TEST(CompetitionPanel, AShooterDeletedWhileListedIsNeverChosen) {
  struct Case {
    int deleted;  // user index
    int chosen;   // the entry chosen afterwards, where he was listed
    const char* listed;
    std::vector<std::string> chosenShooters;
  };
  const Case cases[] = {
      // Cleo, the last entry: the entry is gone, nothing is chosen.
      {2, 1, "Bob | 10 11", {}},
      // Bob, the current shooter, the first entry: the frame went to Ann (no gun), and the entry
      // now holds Cleo, who is chosen with her own first gun.
      {1, 0, "Cleo |", {"Cleo 20"}},
  };
  for (const Case& c : cases) {
    ListingPanel panel(0, false);
    ASSERT_EQ(panel.recorder.Listed(), "Bob Cleo | 10 11");
    panel.users.RemoveUser(panel.User(c.deleted));  // freed at once, as the shooters dialog does
    EXPECT_EQ(panel.recorder.Listed(), c.listed) << c.deleted;
    panel.core.ShooterChosen(c.chosen, 0);
    EXPECT_EQ(panel.recorder.chosen, c.chosenShooters) << c.deleted;
    for (const CUserDetails* u : panel.recorder.combos.shooters) EXPECT_TRUE(panel.users.Contains(u));
  }
}

// A gun deleted while the panel lists it, the shooter's own or another's shared one: the gun list
// is filled again at once; its former entry chosen gives a listed gun or the shooter's first.
TEST(CompetitionPanel, AGunDeletedWhileListedIsNeverChosen) {
  struct Case {
    int owner, gun;  // the deleted gun: its owner's index and the gun's place among his guns
    int chosen;      // the gun entry chosen afterwards, where it was listed
    const char* listed;
    const char* chosenGun;
  };
  const Case cases[] = {
      {2, 0, 2, "Bob | 10 11", "Bob 10"},       // the shared one, the last entry: his first
      {1, 1, 1, "Bob Cleo | 10 20", "Bob 20"},  // his own, the current one: now the shared gun
  };
  for (const Case& c : cases) {
    ListingPanel panel(1, true);
    ASSERT_EQ(panel.recorder.Listed(), "Bob Cleo | 10 11 20");
    panel.User(c.owner)->RemoveGun(panel.User(c.owner)->guns.Get(c.gun));  // freed at once
    EXPECT_EQ(panel.recorder.Listed(), c.listed) << c.owner;
    panel.core.ShooterChosen(0, c.chosen);
    EXPECT_EQ(panel.recorder.chosen, std::vector<std::string>{c.chosenGun}) << c.owner;
  }
}

// The core stops watching when it goes: a removal afterwards reaches nobody gone.
TEST_F(CompetitionUsersTest, APanelGoneHearsNoMore) {
  PanelRecorder recorder(users);
  {
    CompetitionPanelCore core(recorder, recorder);
    core.RefreshShooter(User(1), nullptr);
    EXPECT_EQ(users.GetWatcherCount(), 2);
  }
  EXPECT_EQ(users.GetWatcherCount(), 1);
  const int shown = recorder.shown;
  users.RemoveUser(User(2));
  EXPECT_EQ(recorder.shown, shown);
}

TEST(CompetitionPanel, NotificationsRefreshOrCount) {
  using N = CompetitionPanelCore::Notice;
  struct Case {
    std::uintptr_t code;
    N notice;
  };
  for (const Case& c : {Case{0x16, N::kRefreshShooter}, Case{0x2, N::kRefreshShooter}, Case{0x4, N::kRefreshShooter},
                        Case{0x10, N::kCountdown}, Case{0x1, N::kNone}, Case{0x8, N::kNone}}) {
    EXPECT_EQ(CompetitionPanelCore::Notification(c.code), c.notice) << c.code;
  }
}

TEST(CompetitionPanel, GeometryForTwoWidths) {
  CompetitionPanelPlaces now;
  now.roundGroup = {2, 0, 0, 90};
  now.shooterGroup = {0, 0, 10, 90};
  now.gunGroup = {0, 0, 10, 90};
  now.shooterCombo = {0, 40, 10, 20};
  for (CompetitionBox& p : now.pictures) p = {0, 14, 16, 16};
  struct Case {
    int right, width;
    int shooterX, shooterW, gunX, gunW, comboX, comboW, alignX, alignW, picture1, picture2, picture3;
  };
  const Case cases[] = {
      {300, 1000, 308, 342, 658, 334, 314, 328, 825, 160, 314, 342, 664},
      {250, 700, 258, 217, 483, 209, 262, 208, 587, 100, 262, 290, 487},
  };
  for (const Case& c : cases) {
    now.roundGroup.width = c.right - now.roundGroup.x;
    const CompetitionPanelPlaces p = CompetitionPanelLayout(c.width, 100, now);
    EXPECT_EQ(p.shooterGroup.x, c.shooterX) << c.width;
    EXPECT_EQ(p.shooterGroup.width, c.shooterW) << c.width;
    EXPECT_EQ(p.shooterGroup.height, 90) << "heights as they were";
    EXPECT_EQ(p.gunGroup.x, c.gunX) << c.width;
    EXPECT_EQ(p.gunGroup.width, c.gunW) << c.width;
    EXPECT_EQ(p.gunGroup.x + p.gunGroup.width, c.width - 8) << "8 pixels from the edge";
    EXPECT_EQ(p.shooterCombo.x, c.comboX) << c.width;
    EXPECT_EQ(p.shooterCombo.width, c.comboW) << c.width;
    EXPECT_EQ(p.shooterCombo.y, 40);
    EXPECT_EQ(p.align.x, c.alignX) << c.width;
    EXPECT_EQ(p.align.width, c.alignW) << c.width;
    EXPECT_EQ(p.pictures[0].x, c.picture1) << c.width;
    EXPECT_EQ(p.pictures[1].x, c.picture2) << c.width;
    EXPECT_EQ(p.pictures[2].x, c.picture3) << c.width;
    EXPECT_EQ(p.pictures[3].x, c.picture3 + 28) << c.width;
    EXPECT_EQ(p.pictures[0].width, 24);
    EXPECT_EQ(p.pictures[0].height, 24);
    EXPECT_EQ(p.pictures[0].y, 14);
  }
}

// The groups end at the client's bottom when the pane is lower than they are; the controls in
// them keep their places.
TEST(CompetitionPanel, GroupsEndAtTheBottomOfALowerPane) {
  CompetitionPanelPlaces now;
  now.roundGroup = {3, 0, 249, 93};
  now.shooterGroup = {260, 0, 10, 93};
  now.gunGroup = {280, 2, 10, 93};
  now.shooterCombo = {0, 42, 10, 20};
  struct Case {
    int height;
    int round, shooter, gun;
  } cases[] = {{92, 92, 92, 90}, {93, 93, 93, 91}, {200, 93, 93, 93}};
  for (const Case& c : cases) {
    const CompetitionPanelPlaces p = CompetitionPanelLayout(988, c.height, now);
    EXPECT_EQ(p.roundGroup.height, c.round) << c.height;
    EXPECT_EQ(p.shooterGroup.height, c.shooter) << c.height;
    EXPECT_EQ(p.gunGroup.height, c.gun) << c.height;
    EXPECT_EQ(p.roundGroup.x, 3);
    EXPECT_EQ(p.roundGroup.width, 249);
    EXPECT_EQ(p.shooterGroup.x, 260);
    EXPECT_EQ(p.shooterCombo.y, 42);
    EXPECT_EQ(p.shooterCombo.height, 20);
  }
}

}  // namespace
