/*
 * Tests the logic behind the squad dialogs without opening a window, in three parts. The first
 * removes, edits and adds squads in a list and checks what Commit, Cancel and plain destruction
 * leave behind. The second checks positions, bands and label colours of the shooters window. The
 * third follows the login: rows are signed in, checked against limits, accepted into the active
 * squad and stored in the squad. Rows know their members by index only, and Order tells which
 * member each row holds.
 */
#include "sessions/squad_dialogs_core.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/gun_details.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/file_system.h"
#include "memory_platform.h"
#include "sessions/active_squad.h"
#include "squad_test_support.h"

namespace {

using vk::testing::MemoryFileSystem;

const CString kFolder = L"C:\\Data";
const CString kPath = L"C:\\Data\\velkora.sqd";

std::unique_ptr<CSquad> MakeSquad(const wchar_t* name, std::initializer_list<const wchar_t*> members) {
  auto squad = std::make_unique<CSquad>();
  squad->name = name;
  for (const wchar_t* m : members) squad->AddMember(CString(m));
  return squad;
}

// "name{members}" per squad of the list, ";" between.
std::string DescribeList(const SquadList& list) {
  std::string out;
  for (const auto& s : list.squads) {
    CString members;
    s->JoinMemberNames(members, L",");
    out += (out.empty() ? "" : ";") + s->name.ToUtf8() + "{" + members.ToUtf8() + "}";
  }
  return out;
}

// The list as the bytes a text-mode write gives, so that it can be compared with the content of a
// file.
std::string FileText(const SquadList& list) { return vk::testing::TextModeBytes(FormatSquadFile(list).ToUtf8()); }

// Three squads in file order Tuesday, alpha, Monday.
struct ThreeSquads {
  SquadList list;
  // Plain pointers into squads the list owns. With them a test can tell the same object put back
  // from an equal copy.
  CSquad* tuesday;
  CSquad* alpha;
  CSquad* monday;
  ThreeSquads() {
    tuesday = list.Add(MakeSquad(L"Tuesday", {L"Ann", L"Bob"}));
    alpha = list.Add(MakeSquad(L"alpha", {L"Cleo"}));
    monday = list.Add(MakeSquad(L"Monday", {L"Dan", L"Eve", L"Finn"}));
  }
};

TEST(SelectSquadCore, ButtonsFollowTheSelectionAndTheMode) {
  struct Case {
    int selected;
    int mode;
    bool remove, edit, ok;
  };
  // Removing needs at least one selected squad and editing exactly one. OK is on in every managing
  // case, but when choosing it needs exactly one, so with three selected only removing is left.
  const Case cases[] = {
      {0, SelectSquadCore::kManaging, false, false, true}, {1, SelectSquadCore::kManaging, true, true, true},
      {2, SelectSquadCore::kManaging, true, false, true},  {0, SelectSquadCore::kChoosing, false, false, false},
      {1, SelectSquadCore::kChoosing, true, true, true},   {3, SelectSquadCore::kChoosing, true, false, false},
  };
  for (const Case& c : cases) {
    const SelectSquadCore::Buttons b = SelectSquadCore::ButtonStates(c.selected, c.mode);
    EXPECT_EQ(b.remove, c.remove) << c.selected << " " << c.mode;
    EXPECT_EQ(b.edit, c.edit) << c.selected << " " << c.mode;
    EXPECT_EQ(b.ok, c.ok) << c.selected << " " << c.mode;
  }
}

TEST(SelectSquadCore, RowsComeInNameOrderWithTheirFileIndexes) {
  ThreeSquads s;
  s.list.Add(MakeSquad(L"Monday", {}));  // a second Monday follows the first
  SelectSquadCore core(s.list, SelectSquadCore::kManaging);
  // The order ignores case: by character code "alpha" would come after "Tuesday". Each row carries
  // its place in the file, which is what Remove and Edited take.
  const std::vector<SelectSquadCore::Row> rows = core.Rows();
  ASSERT_EQ(rows.size(), 4U);
  std::string shown;
  for (const auto& r : rows) shown += r.name.ToUtf8() + "/" + std::to_string(r.index) + "/" + r.members.ToUtf8() + "|";
  EXPECT_EQ(shown, "alpha/1/Cleo|Monday/2/Dan, Eve, Finn|Monday/3/|Tuesday/0/Ann, Bob|");
  // The empty list is a temporary that lives to the end of the statement, so it outlasts the core
  // that refers to it.
  EXPECT_TRUE(SelectSquadCore(*std::make_unique<SquadList>(), 1).Rows().empty());
}

TEST(SelectSquadCore, CancelPutsBackDeletionsAndEditsAsTheSameObjects) {
  ThreeSquads s;
  {
    SelectSquadCore core(s.list, SelectSquadCore::kManaging);
    ASSERT_TRUE(core.Remove(0));
    // An index past the end is refused and changes nothing.
    EXPECT_FALSE(core.Remove(7));
    EXPECT_EQ(DescribeList(s.list), "alpha{Cleo};Monday{Dan,Eve,Finn}");
    s.monday->name = L"Sunday";
    s.monday->members.pop_back();
    // Indexes follow the shortened list: with Tuesday gone, Monday has moved from 2 to 1. The
    // squad is changed before Edited is called, so the core must already hold its opening state to
    // put the name and the last member back.
    core.Edited(1);
    EXPECT_TRUE(core.Changed());
    core.Cancel();
    EXPECT_FALSE(core.Changed());
  }
  EXPECT_EQ(DescribeList(s.list), "Tuesday{Ann,Bob};alpha{Cleo};Monday{Dan,Eve,Finn}");
  EXPECT_EQ(s.list.Get(0), s.tuesday);
  EXPECT_EQ(s.list.Get(2), s.monday);
  // The deleted squad went back into the list, so none is left among the removed.
  EXPECT_TRUE(s.list.removed.empty());
}

TEST(SelectSquadCore, OkKeepsTheDeletedSquadAliveAmongTheRemoved) {
  ThreeSquads s;
  SelectSquadCore core(s.list, SelectSquadCore::kManaging);
  ASSERT_TRUE(core.Remove(1));
  core.Commit();
  EXPECT_EQ(DescribeList(s.list), "Tuesday{Ann,Bob};Monday{Dan,Eve,Finn}");
  ASSERT_EQ(s.list.removed.size(), 1U);
  // Ownership moves from the list to the removed ones, so a pointer taken earlier still leads to
  // the same squad.
  EXPECT_EQ(s.list.removed[0].get(), s.alpha);
  EXPECT_EQ(s.alpha->name, L"alpha");
}

// The new squad's immediate write holds the squads as at opening plus the new one: the pending
// deletion and edit are not made permanent by it, and a Cancel afterwards agrees with the file.
TEST(SelectSquadCore, ANewSquadWritesTheOpeningListPlusTheNewSquad) {
  ThreeSquads s;
  MemoryFileSystem files;
  files.AddFolder(kFolder);
  SquadList expected;
  // These must be copies made before the core starts, because the pending changes below alter the
  // squads of the list itself.
  for (const auto& squad : s.list.squads) expected.Add(CopySquad(*squad));
  expected.Add(MakeSquad(L"Friday", {L"Gus"}));

  SelectSquadCore core(s.list, SelectSquadCore::kChoosing);
  ASSERT_TRUE(core.Remove(2));
  s.tuesday->name = L"Wednesday";
  core.Edited(0);
  // The new squad goes to the end; with one of three deleted that is index 2.
  EXPECT_EQ(core.Add(MakeSquad(L"Friday", {L"Gus"})), 2);
  ASSERT_EQ(core.WriteKept(files, kPath), 0);
  EXPECT_EQ(files.Bytes(kPath), FileText(expected));

  core.Cancel();
  // Cancel brings Monday back and undoes the new name, but keeps Friday, which is already in the
  // file.
  EXPECT_EQ(FormatSquadFile(s.list), FormatSquadFile(expected));
}

// A save that fails part-way leaves the file as it was and says so.
TEST(SelectSquadCore, AFailedWriteKeepsThePreviousFile) {
  ThreeSquads s;
  MemoryFileSystem files;
  files.AddFolder(kFolder);
  files.AddFile(kPath, "before");
  files.changesBeforeStop = 1;
  SelectSquadCore core(s.list, SelectSquadCore::kManaging);
  core.Add(MakeSquad(L"Friday", {L"Gus"}));
  SaveResult result;
  EXPECT_EQ(core.WriteKept(files, kPath, &result), -1);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(files.Bytes(kPath), "before");
}

TEST(SelectSquadCore, ADialogDestroyedWithoutAnswerLeavesTheListAsAtCancel) {
  ThreeSquads s;
  {
    // The block ends without Commit or Cancel, so the destructor has to undo the deletion. Friday
    // stays, since an added squad is not taken back.
    SelectSquadCore core(s.list, SelectSquadCore::kManaging);
    core.Remove(0);
    core.Add(MakeSquad(L"Friday", {}));
  }
  EXPECT_EQ(DescribeList(s.list), "Tuesday{Ann,Bob};alpha{Cleo};Monday{Dan,Eve,Finn};Friday{}");
}

// ---- the squad shooters window ----

TEST(SquadShootersWindowLayout, CellsByRowAndWidth) {
  struct Case {
    int row, width;
    const char* cells;  // "name id, score id: name left-right, score left-right, top-bottom"
  };
  // Ids go up by two a row from 9000, the name first and the score after it. Rows are 60 apart and
  // a cell is 50 high, starting at 2: row 4 runs from 4 * 60 + 2 = 242 to 292.
  const Case cases[] = {
      {4, 300, "9008 9009: 3-198 201-297 242-292"},
      {0, 300, "9000 9001: 3-198 201-297 2-52"},
      {0, 0, "9000 9001: 3-171 174-256 2-52"},  // not laid out yet: as 260 wide
      {1, 260, "9002 9003: 3-171 174-256 62-112"},
  };
  for (const Case& c : cases) {
    const SquadShooterCells x = SquadShooterCellsOf(c.row, c.width, 0);
    const std::string shown = std::to_string(x.nameId) + " " + std::to_string(x.scoreId) + ": " +
                              std::to_string(x.nameLeft) + "-" + std::to_string(x.nameRight) + " " +
                              std::to_string(x.scoreLeft) + "-" + std::to_string(x.scoreRight) + " " +
                              std::to_string(x.top) + "-" + std::to_string(x.bottom);
    EXPECT_EQ(shown, c.cells) << c.row << " " << c.width;
  }
}

TEST(SquadShootersWindowLayout, PaintedBandsForTheCurrentRow) {
  auto describe = [](const std::vector<SquadShooterBand>& bands) {
    std::string out;
    for (const auto& b : bands)
      out += (out.empty() ? "" : " ") + std::string(b.brush == SquadShooterBrush::kHighlight ? "red " : "grey ") +
             std::to_string(b.top) + "-" + std::to_string(b.bottom);
    return out;
  };
  EXPECT_EQ(describe(SquadShooterBands(0, 3, 400, 0)), "red 0-60 grey 60-400");
  // The current row, 60 high, is red with grey above and below it: row 2 covers 120 to 180. Row 0
  // has nothing above it, so the first grey band is missing there.
  EXPECT_EQ(describe(SquadShooterBands(2, 3, 400, 0)), "grey 0-120 red 120-180 grey 180-400");
  EXPECT_EQ(describe(SquadShooterBands(-1, 3, 400, 0)), "grey 0-400");
  EXPECT_EQ(describe(SquadShooterBands(-1, 0, 400, 0)), "grey 0-400");
  // A current row at or past the row count is no band.
  EXPECT_EQ(describe(SquadShooterBands(3, 3, 400, 0)), "grey 0-180 grey 0-400");
}

TEST(SquadShootersWindowLayout, LabelColours) {
  EXPECT_EQ(SquadShooterLabelOf(1354, 0), SquadShooterLabel::kDefault);
  EXPECT_EQ(SquadShooterLabelOf(9001, 0), SquadShooterLabel::kDefault);  // a score box
  // Only name labels, the even ids from 9000, take part: 9004 is row 2, so it is current only when
  // the current row is 2. A current row of -1 makes every name plain.
  EXPECT_EQ(SquadShooterLabelOf(9000, 0), SquadShooterLabel::kCurrent);
  EXPECT_EQ(SquadShooterLabelOf(9004, 0), SquadShooterLabel::kPlain);
  EXPECT_EQ(SquadShooterLabelOf(9004, 2), SquadShooterLabel::kCurrent);
  EXPECT_EQ(SquadShooterLabelOf(9000, -1), SquadShooterLabel::kPlain);
}

// ---- the squad login ----

// Four stands with two targets each (stand values 0..3), squadding mode m.
SquadLoginLayout FourStands(int mode, int flags = 0) {
  SquadLoginLayout layout;
  layout.standCount = 4;
  layout.squaddingMode = mode;
  // Stands are numbered from 1 here but from 0 in the rows, where -1 means none yet. Stand value 2
  // is therefore stand 3, and its first target is the fifth.
  layout.targetStands = {1, 1, 2, 2, 3, 3, 4, 4};
  layout.disciplineFlags = flags;
  layout.chargePerTarget = 8;
  layout.chargePerShot = 10;
  return layout;
}

// Row states as "P" (present) or "-", then "R" (ready) or "L", then the stand value; rows by " ".
std::string Describe(const SquadLoginRows& rows) {
  std::string out;
  for (int r = 0; r < rows.Count(); ++r) {
    const SquadLoginRows::Row& row = rows.At(r);
    out +=
        (r > 0 ? " " : "") + std::string(row.present ? "P" : "-") + (row.ready ? "R" : "L") + std::to_string(row.stand);
  }
  return out;
}

TEST(SquadLoginRows, SixRowsAtMostAllAbsentInLoginMode) {
  EXPECT_EQ(SquadLoginRows(8).Count(), 6);
  EXPECT_EQ(Describe(SquadLoginRows(3)), "-L-1 -L-1 -L-1");
  // Absent rows do not block OK, but with no row present at all it stays disabled.
  EXPECT_FALSE(SquadLoginRows(3).OkEnabled(0));
}

TEST(SquadLoginRows, WithAccessOffEveryRowIsReadyAndOkEnabled) {
  SquadLoginRows rows(3);
  const SquadLoginLayout layout = FourStands(2);
  for (int r = 0; r < 3; ++r) {
    rows.At(r).present = true;
    rows.Activate(r, layout, r == 1 ? 2 : -1);  // the second member's next target is 3
  }
  // A wish of -1 ends at stand value 0 and a wish of 2 at 2. In squadding mode 2 rows may share a
  // stand, as rows 0 and 2 do.
  EXPECT_EQ(Describe(rows), "PR0 PR2 PR0");
  EXPECT_EQ(rows.ReadyCount(), 3);
  EXPECT_TRUE(rows.OkEnabled(0));
  EXPECT_FALSE(rows.OkEnabled(4));  // a limit keeps it disabled
}

TEST(SquadLoginRows, TheAdministratorSignsInEveryPresentRowAWrongPasswordNone) {
  const SquadLoginLayout layout = FourStands(2);
  SquadLoginRows rows(4);
  // Present but not yet signed in: this row must hold OK back until its own login.
  rows.At(2).present = true;
  // A wrong password still checks the row's box but leaves it in login mode.
  EXPECT_TRUE(rows.Login(0, kLevelNone, layout, {}).empty());
  EXPECT_EQ(Describe(rows), "PL-1 -L-1 PL-1 -L-1");
  EXPECT_FALSE(rows.OkEnabled(0));
  // The member's own password: his row only.
  EXPECT_EQ(rows.Login(2, kLevelUser, layout, {}), std::vector<int>{2});
  EXPECT_FALSE(rows.OkEnabled(0));  // row 0 present but not ready
  // The administrator's, typed in an absent row: every present row still in login mode.
  EXPECT_EQ(rows.Login(3, kLevelAdministrator, layout, {-1, -1, -1, 1}), (std::vector<int>{0, 3}));
  EXPECT_EQ(Describe(rows), "PR0 -L-1 PR0 PR1");
  EXPECT_TRUE(rows.OkEnabled(0));  // row 1 absent
}

TEST(SquadLoginRows, SquaddingModeOnePicksTheFirstFreeStand) {
  const SquadLoginLayout layout = FourStands(1);
  SquadLoginRows rows(3);
  // Mode 1 gives each row a stand of its own, so the rows get 0, 1 and 2 in turn.
  for (int r = 0; r < 3; ++r) rows.Login(r, kLevelUser, layout, {});
  EXPECT_EQ(Describe(rows), "PR0 PR1 PR2");
  // Every stand of the first three taken: entry 0.
  rows.At(1).stand = 3;
  // Back in login mode and activated again, row 1 gets the lowest value that rows 0 and 2 do not
  // hold. That is 1, not the 3 it had before.
  rows.At(1).ready = false;
  rows.Activate(1, layout, -1);
  EXPECT_EQ(rows.At(1).stand, 1);
}

TEST(SquadLoginLimits, FiveShootersOnFourStandsShow112UntilOneIsAbsent) {
  const SquadLoginLayout layout = FourStands(1);
  SquadLoginRows rows(5);
  for (int r = 0; r < 5; ++r) rows.Login(r, kLevelUser, layout, {});
  SquadLoginLimit limit = CheckSquadLoginLimits(rows, layout, {}, {}, {});
  // The result is handed on to OkEnabled, where a limit outweighs the rows: all five are ready and
  // OK is still disabled.
  EXPECT_EQ(limit.result, 4);
  EXPECT_EQ(limit.message, kSquadLoginTooManyMessage);
  EXPECT_EQ(limit.item, CString(L"4"));
  EXPECT_FALSE(limit.creditsButton);
  EXPECT_FALSE(rows.OkEnabled(limit.result));
  // Only present rows count against the stands, so four are left for four stands.
  rows.At(4).present = false;
  limit = CheckSquadLoginLimits(rows, layout, {}, {}, {});
  EXPECT_EQ(limit.result, 0);
  EXPECT_EQ(limit.message, 0);
  EXPECT_TRUE(rows.OkEnabled(limit.result));
  // Squadding mode 2 has no stand limit.
  rows.At(4).present = true;
  EXPECT_EQ(CheckSquadLoginLimits(rows, FourStands(2), {}, {}, {}).result, 0);
}

TEST(SquadLoginLimits, PresentMembersShortOfCreditAreNamedAndTheCreditsButtonShown) {
  const SquadLoginLayout layout = FourStands(2);
  SquadLoginRows rows(3);
  for (int r = 0; r < 3; ++r) rows.Login(r, kLevelUser, layout, {});
  const std::vector<CString> names = {L"Ann", L"Bob", L"Cleo"};
  // Credit left 8, 7, 20 (counters are minus the credit): per target 8, per shot 10.
  const std::vector<int> credits = {-8, -7, -20};
  // The first flag turns billing on and the second sets the price, 8 per target or 10 per shot. At
  // 8, Ann's credit of 8 is just enough and Bob's 7 is not. At 10 both are short, and their names
  // are joined with a comma.
  SquadLoginLimit limit = CheckSquadLoginLimits(rows, layout, {true, false}, credits, names);
  EXPECT_EQ(limit.result, -1);
  EXPECT_EQ(limit.message, kSquadLoginShortCreditMessage);
  EXPECT_EQ(limit.item, CString(L"Bob"));
  EXPECT_TRUE(limit.creditsButton);
  limit = CheckSquadLoginLimits(rows, layout, {true, true}, credits, names);
  EXPECT_EQ(limit.item, CString(L"Ann, Bob"));
  // An absent member is not charged; billing off: no notice.
  rows.At(1).present = false;
  EXPECT_EQ(CheckSquadLoginLimits(rows, layout, {true, false}, credits, names).result, 0);
  EXPECT_EQ(CheckSquadLoginLimits(rows, layout, {}, credits, names).message, 0);
}

TEST(SquadLoginLayout, StandsAndStartTargets) {
  SquadLoginLayout layout;
  layout.standCount = 5;
  layout.targetStands = {2, 2, 4, 1};
  // Each stand in use is listed once, in rising order and counted from 0. StartTarget turns such a
  // value into the number, from 1, of the first target on that stand: value 0 is stand 1, which is
  // used by target 4.
  EXPECT_EQ(layout.Stands(), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(layout.StartTarget(1), 1);
  EXPECT_EQ(layout.StartTarget(3), 3);
  EXPECT_EQ(layout.StartTarget(0), 4);
  EXPECT_EQ(layout.StartTarget(2), 1);  // no target on stand 3
  layout.disciplineFlags = 0x4;         // trench
  // A stand without targets starts at target 1 by default; this flag makes it -1, no target at
  // all.
  EXPECT_EQ(layout.StartTarget(2), -1);
  EXPECT_EQ(layout.StartTarget(-1), -1);  // no stand selected
}

TEST(SquadLoginRows, MovesCarryTheMembersAndTheStandsOnlyAsTheyShould) {
  const SquadLoginLayout layout = FourStands(2);
  SquadLoginRows rows(3);
  for (int r = 0; r < 3; ++r) {
    rows.At(r).present = true;
    rows.Activate(r, layout, r);
    rows.At(r).handicap = 16 + r;
    rows.At(r).password = r == 0 ? L"secret" : L"";
  }
  // The second argument is the direction, true for down, and the third says whether the layout is
  // a handicap one. A move past either end is refused.
  EXPECT_FALSE(rows.Move(0, false, false));  // the first row up
  EXPECT_FALSE(rows.Move(2, true, false));   // the last row down
  // Both present, no handicaps: the members move, the stands and handicaps stay with the rows.
  EXPECT_TRUE(rows.Move(0, true, false));
  // Order gives the member index of each row. The password goes with its member, so the first
  // member's is now in row 1.
  EXPECT_EQ(rows.Order(), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(rows.At(1).password, CString(L"secret"));
  EXPECT_EQ(Describe(rows), "PR0 PR1 PR2");
  EXPECT_EQ(rows.At(0).handicap, 16);
  // The present boxes differ: the stand goes with the member.
  rows.At(2).present = false;
  EXPECT_TRUE(rows.Move(2, false, false));
  EXPECT_EQ(rows.Order(), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(Describe(rows), "PR0 -R2 PR1");
  // A handicap layout: stand and handicap go with the member.
  EXPECT_TRUE(rows.Move(0, true, true));
  EXPECT_EQ(rows.Order(), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(Describe(rows), "-R2 PR0 PR1");
  // The move before this one carried the stand but not the handicap, so row 1 still had 17. A
  // handicap layout carries both, which brings 17 up to row 0.
  EXPECT_EQ(rows.At(0).handicap, 17);
}

// Users A, B, C and so on, each with one gun, are members of a squad loaded into an active squad.
// Gun ids start at 100 while GunIndex starts at 0, so a gun that was written can be told from one
// left alone.
struct LoginFixture {
  vk::testing::SquadApp app;
  CUserDetailsArray users{*app.app};
  CSquad squad;
  CActiveSquad active;
  std::vector<CGunDetails*> guns;

  explicit LoginFixture(int count) {
    for (int i = 0; i < count; ++i) {
      const wchar_t name[2] = {static_cast<wchar_t>(L'A' + i), 0};
      CUserDetails* user = users.Add(std::make_unique<CUserDetails>(*app.app, name));
      user->UserID = i + 1;
      user->NextTarget = 0;
      user->Handicap = 16;
      user->GunIndex = 0;
      auto gun = std::make_unique<CGunDetails>(*app.app, 0);
      gun->GunID = 100 + i;
      gun->muzzleAdjustment[0] = 0.5 + i;
      gun->muzzleAdjustment[1] = -0.25;
      // Taken before the gun is moved into the user's list. The move passes on ownership only, so
      // the pointer stays good as long as the user keeps the gun.
      guns.push_back(gun.get());
      user->guns.Add(std::move(gun));
      squad.AddMember(CString(name));
    }
    active.LoadMembers(&squad, users);
  }
  std::vector<SquadLoginChoice> Choices(const SquadLoginRows& rows) const {
    std::vector<SquadLoginChoice> out;
    // Follows the order of the rows, so the choices have to be made after the rows have been
    // moved.
    for (const int m : rows.Order()) out.push_back({active.GetMember(m), guns[static_cast<std::size_t>(m)]});
    return out;
  }
  // "target/gun/handicap" per user.
  std::string Members() const {
    std::string out;
    for (int i = 0; i < users.GetCount(); ++i) {
      const CUserDetails* u = users.Get(i);
      out += (i > 0 ? " " : "") + std::to_string(u->NextTarget) + "/" + std::to_string(u->GunIndex) + "/" +
             std::to_string(u->Handicap);
    }
    return out;
  }
};

TEST(SquadLoginOk, ABadRowLeavesEveryMemberUnchanged) {
  struct Case {
    const char* what;
    double eyeHeight;  // of the third member
    int handicap;      // of the third row
    int message;
  };
  for (const Case& c : {Case{"eyes at the ceiling", 2.4, 18, kSquadLoginEyeHeightMessage},
                        Case{"handicap 28", 1.6, 28, kSquadLoginBadHandicapMessage},
                        Case{"handicap 15", 1.6, 15, kSquadLoginBadHandicapMessage}}) {
    SCOPED_TRACE(c.what);
    LoginFixture f(3);
    const SquadLoginLayout layout = FourStands(2, 0x10);  // a handicap layout
    SquadLoginRows rows(3);
    for (int r = 0; r < 3; ++r) {
      rows.Login(r, kLevelUser, layout, {});
      // Only the third row is bad. As the first two members also keep their old values, all rows
      // must have been checked before the first was written.
      rows.At(r).handicap = r == 2 ? c.handicap : 20;
    }
    f.users.Get(2)->eyeHeight = c.eyeHeight;
    const SquadLoginVerdict verdict = AcceptSquadLogin(rows, f.Choices(rows), layout, 2.5, f.active);
    EXPECT_EQ(verdict.message, c.message);
    // Only the eye-height message comes with the name of the shooter.
    EXPECT_EQ(verdict.name, CString(c.message == kSquadLoginEyeHeightMessage ? L"C" : L""));
    EXPECT_EQ(f.Members(), "0/0/16 0/0/16 0/0/16");
    EXPECT_EQ(f.active.GetMemberCount(), 3);
  }
}

TEST(SquadLoginOk, WritesTheMembersAndLeavesTheAbsentOut) {
  LoginFixture f(3);
  const SquadLoginLayout layout = FourStands(2);
  SquadLoginRows rows(3);
  for (int r = 0; r < 3; ++r) rows.Login(r, kLevelUser, layout, {-1, 2, -1});
  rows.Move(0, true, false);  // B, A, C
  rows.At(2).present = false;
  rows.At(0).handicap = 99;  // not a handicap layout: not checked, not written
  std::vector<SquadLoginChoice> choices = f.Choices(rows);
  choices[1].gun = nullptr;
  const SquadLoginVerdict verdict = AcceptSquadLogin(rows, choices, layout, 2.5, f.active);
  EXPECT_EQ(verdict.message, 0);
  // A (row 1) stays on the row's stand value 2: target 5, without a gun; B (row 0) stand 0.
  EXPECT_EQ(f.Members(), "5/0/16 1/101/16 1/102/16");
  EXPECT_EQ(f.users.Get(0)->muzzleAlignment[0], 0.0);
  // The alignment is copied from the chosen gun, 0.5 + 1 for B. A has no gun and gets 0.
  EXPECT_EQ(f.users.Get(1)->muzzleAlignment[0], 1.5);
  ASSERT_EQ(f.active.GetMemberCount(), 2);
  // The active squad takes over the order of the rows, so B now comes before A.
  EXPECT_EQ(f.active.GetMember(0), f.users.Get(1));
  EXPECT_EQ(f.active.GetMember(1), f.users.Get(0));
  EXPECT_EQ(f.active.GetLoginList(), (UserPointers{f.users.Get(2)}));
}

TEST(SquadLoginOk, TheStartTargetOfAStandWithoutTargetsFollowsTheLayout) {
  for (const int flags : {0, 0x2}) {
    LoginFixture f(1);
    SquadLoginLayout layout = FourStands(2, flags);
    SquadLoginRows rows(1);
    rows.Login(0, kLevelUser, layout, {});
    rows.At(0).stand = 5;  // a stand no target uses
    ASSERT_EQ(AcceptSquadLogin(rows, f.Choices(rows), layout, 2.5, f.active).message, 0);
    // As with flag 0x4 in StartTarget, flag 0x2 turns the default target 1 into -1, and that value
    // is written to the user.
    EXPECT_EQ(f.users.Get(0)->NextTarget, flags != 0 ? -1 : 1);
  }
}

TEST(SquadLoginStore, EightMembersKeepTheSeventhAndEighthAfterTheRows) {
  LoginFixture f(8);
  f.squad.members[6]->target = 7;
  f.squad.members[7]->handicap = 25;
  f.squad.layout = L"old.wdf";
  // The active squad holds all eight; the rows show the first six.
  SquadLoginRows rows(f.active.GetMemberCount());
  ASSERT_EQ(rows.Count(), 6);
  rows.Move(0, true, false);
  // Set on the user and not on the squad's member, so finding these values in the squad shows that
  // the store copied them.
  f.users.Get(1)->NextTarget = 9;
  f.users.Get(1)->GunIndex = 101;
  f.users.Get(1)->Handicap = 20;
  // Order has six entries. Members beyond it follow in their old order and keep what the squad
  // held for them: target 7 was set in the squad only, while that user's own next target is 0.
  StoreSquadLogin(f.squad, f.active.GetMembers(), rows.Order(), L"C:\\Data\\Layouts4\\sporting.wdf");
  CString names;
  f.squad.JoinMemberNames(names, L",");
  EXPECT_EQ(names, CString(L"B,A,C,D,E,F,G,H"));
  EXPECT_EQ(f.squad.members[0]->target, 9);
  EXPECT_EQ(f.squad.members[0]->gunIndex, 101);
  EXPECT_EQ(f.squad.members[0]->handicap, 20);
  EXPECT_EQ(f.squad.members[0]->userId, 2);
  EXPECT_EQ(f.squad.members[6]->target, 7);
  EXPECT_EQ(f.squad.members[7]->handicap, 25);
  EXPECT_EQ(f.squad.layout, CString(L"sporting.wdf"));
  // Only the file name of a path is stored. A path without a folder changes nothing, so the
  // earlier name stays.
  StoreSquadLogin(f.squad, f.active.GetMembers(), rows.Order(), L"plain.wdf");  // no folder
  EXPECT_EQ(f.squad.layout, CString(L"sporting.wdf"));
}

TEST(SquadLoginLayout, ReadFromALoadedLayout) {
  vk::testing::SquadApp app;
  CWorldDefinition world(*app.app);
  for (int i = 0; i < 3; ++i) world.AddStand();
  for (const int stand : {3, 1}) world.AddTarget()->stand = stand;
  world.SetDisciplineFlags(0x20);
  world.SetSquadding(1, 1, 1);
  const SquadLoginLayout layout = SquadLoginLayoutOf(world);
  EXPECT_EQ(layout.standCount, 3);
  EXPECT_EQ(layout.squaddingMode, 1);
  EXPECT_EQ(layout.targetStands, (std::vector<int>{3, 1}));
  EXPECT_TRUE(layout.IsHandicap());
  // Stand 2 exists but has no target, so it counts in standCount and is left out here.
  EXPECT_EQ(layout.Stands(), (std::vector<int>{0, 2}));
}

TEST(SquadLoginLayout, ALayoutNameIsLookedForInTheDataFoldersThenTheInstallFolder) {
  MemoryFileSystem files;
  const CString install = L"C:\\Program\\";
  const CString data = L"C:\\Data\\";
  // The install folder is the fallback, and its path is returned even though no such file exists.
  // The files below are added from the last place searched to the first, so each new one wins over
  // the one before.
  EXPECT_EQ(SquadLayoutPath(files, data, install, L"a.wdf"), CString(L"C:\\Program\\Layouts4\\a.wdf"));
  files.AddFile(L"C:\\Data\\Layouts4\\a.wdf", "x");
  EXPECT_EQ(SquadLayoutPath(files, data, install, L"a.wdf"), CString(L"C:\\Data\\Layouts4\\a.wdf"));
  files.AddFile(L"C:\\Data\\Imported\\a.wdf", "x");
  EXPECT_EQ(SquadLayoutPath(files, data, install, L"a.wdf"), CString(L"C:\\Data\\Imported\\a.wdf"));
  files.AddFile(L"C:\\Data\\CDLayouts\\a.wdf", "x");
  EXPECT_EQ(SquadLayoutPath(files, data, install, L"a.wdf"), CString(L"C:\\Data\\CDLayouts\\a.wdf"));
}

}  // namespace
