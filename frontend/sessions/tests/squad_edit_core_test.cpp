// The squad editor's logic: the rows a filter shows, members hidden by the filter kept, the
// member limit, a squad's own name against another squad's, and the squad changed only by
// SaveToSquad.
#include "sessions/squad_edit_core.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/user_details.h"
#include "memory_platform.h"

namespace {

using vk::testing::StartedApp;

// The app is declared before the user array because the array is built from it; members are
// destroyed in reverse order, so the array also goes first.
class SquadEditCoreTest : public ::testing::Test {
 protected:
  StartedApp started;
  CUserDetailsArray users{*started.app};

  // The array takes ownership of the user, so the returned pointer stays usable for the test as
  // long as the user remains in the array. Tests that don't look at ids leave the id at 0.
  CUserDetails* AddUser(const wchar_t* name, int id = 0) {
    CUserDetails* user = users.Add(std::make_unique<CUserDetails>(*started.app, name));
    user->UserID = id;
    return user;
  }
  // The names of the rows, "*" before a ticked one.
  static std::string Describe(const std::vector<SquadEditCore::Row>& rows) {
    // The comma is added only once there is text before it, so no rows give an empty string, which
    // is what the filter "x" expects.
    std::string out;
    for (const auto& row : rows)
      out += (out.empty() ? "" : ",") + std::string(row.ticked ? "*" : "") + row.user->name.ToUtf8();
    return out;
  }
  static std::string Names(const SquadEditCore& core) {
    std::string out;
    for (const auto& m : core.Members()) out += (out.empty() ? "" : ",") + m->name.ToUtf8();
    return out;
  }
};

TEST_F(SquadEditCoreTest, AFilterShowsTheNamesWithItsLettersInOrderInAnyCase) {
  // The order of adding matters: the expected strings list the rows in this order, not
  // alphabetically.
  for (const wchar_t* name : {L"Jane", L"ABEL", L"Bob", L"Ea", L"Andrea"}) AddUser(name);
  SquadEditCore core;
  const struct {
    const wchar_t* filter;
    const char* rows;
  } cases[] = {
      {L"", "Jane,ABEL,Bob,Ea,Andrea"},
      {L"ae", "Jane,ABEL,Andrea"},  // together or apart; "Ea" has them the other way round
      {L"AE", "Jane,ABEL,Andrea"},
      {L"bob", "Bob"},
      {L"x", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(core.Rows(users, c.filter)), c.rows) << CString(c.filter).ToUtf8();
}

TEST_F(SquadEditCoreTest, MembersHiddenByTheFilterStayAndTickedRowsFollowInRowOrder) {
  CUserDetails* jane = AddUser(L"Jane", 11);
  CUserDetails* abel = AddUser(L"ABEL", 12);
  AddUser(L"Bob", 13);
  // Values other than zero, so that the checks on the new member below can tell values copied from
  // the user from mere defaults.
  abel->GunIndex = 2;
  abel->Handicap = 20;
  CSquad squad;
  squad.name = L"Tuesday";
  squad.AddMember(CString(L"Bob"));
  squad.AddMember(CString(L"Jane"));
  SquadEditCore core;
  core.LoadFromSquad(squad);
  // Rows follow the user array, not the squad: Bob was added to the squad first, yet Jane's row
  // comes first.
  EXPECT_EQ(Describe(core.Rows(users, L"")), "*Jane,ABEL,*Bob");
  EXPECT_EQ(Describe(core.Rows(users, L"ae")), "*Jane,ABEL");

  // ABEL ticked under the filter: Bob, hidden, stays; the rows' members follow him.
  core.Sync(L"ae", {jane, abel});
  EXPECT_EQ(Names(core), "Bob,Jane,ABEL");
  // ABEL is the last member and the only one made by this Sync, since Bob and Jane came from the
  // squad; his fields therefore show what a member takes from its user.
  const CSquadMember& made = *core.Members().back();
  EXPECT_EQ(made.userId, 12);
  EXPECT_EQ(made.gunIndex, 2);
  EXPECT_EQ(made.handicap, 20);
  EXPECT_EQ(made.target, 0);

  // Without a filter the rows are every member there is.
  core.Sync(L"", {abel});
  EXPECT_EQ(Names(core), "ABEL");
  EXPECT_EQ(squad.GetMemberCount(), 2) << "the squad changes only when saved";
}

TEST_F(SquadEditCoreTest, OneToSixMembersAndANameMayBeConfirmed) {
  std::vector<const CUserDetails*> ticked;
  // Seven users, one above the limit, so dropping the last one below lands exactly on the largest
  // allowed squad of six.
  for (const wchar_t* name : {L"A1", L"A2", L"A3", L"A4", L"A5", L"A6", L"A7"}) ticked.push_back(AddUser(name));
  SquadEditCore core;
  core.name = L"Tuesday";
  EXPECT_FALSE(core.CanConfirm()) << "no member";
  core.Sync(L"", ticked);
  EXPECT_TRUE(core.TooManyMembers());
  EXPECT_FALSE(core.CanConfirm()) << "seven members";
  ticked.pop_back();
  // Sync takes the full set of ticked rows, not a change to it: with no filter, A7 is removed
  // simply by being absent from the list.
  core.Sync(L"", ticked);
  EXPECT_FALSE(core.TooManyMembers());
  EXPECT_TRUE(core.CanConfirm());
  // The six members are still valid here, so only the empty name can cause the refusal.
  core.name.Empty();
  EXPECT_FALSE(core.CanConfirm()) << "no name";
}

TEST_F(SquadEditCoreTest, ASquadKeepsItsOwnNameButCannotTakeAnothers) {
  SquadList squads;
  for (const wchar_t* name : {L"Tuesday", L"Friday"}) {
    auto squad = std::make_unique<CSquad>();
    squad->name = name;
    squads.Add(std::move(squad));
  }
  const struct {
    const wchar_t* opening;  // null: a new squad
    const wchar_t* typed;
    bool taken;
  } cases[] = {
      {L"Tuesday", L"Tuesday", false}, {L"Tuesday", L"Friday", true},
      {L"Tuesday", L"friday", false},  // names compare exactly
      {L"Tuesday", L"Sunday", false},  {nullptr, L"Friday", true},
      {nullptr, L"Sunday", false},
  };
  for (const auto& c : cases) {
    SquadEditCore core;
    // The result of the search is dereferenced unchecked, so each opening name in the table must
    // be one of the squads added above. A null opening skips the load, leaving the core with no
    // name of its own, and "Friday" then counts as taken.
    if (c.opening != nullptr) core.LoadFromSquad(*FindSquadByName(squads, c.opening));
    core.name = c.typed;
    EXPECT_EQ(core.NameTaken(squads), c.taken) << CString(c.typed).ToUtf8();
  }
}

TEST_F(SquadEditCoreTest, SaveToSquadReplacesTheMembersWithCopiesAndTheUsersAreFoundAnew) {
  CUserDetails* ann = AddUser(L"Ann", 1);
  CUserDetails* bob = AddUser(L"Bob", 2);
  CSquad squad;
  squad.name = L"Tuesday";
  squad.layout = L"trap.wdf";
  squad.AddMember(CString(L"Ann"))->target = 3;
  // Asking for the details before the save makes the squad find its users while Ann is its only
  // member; the check after the save then shows that this earlier result of one user isn't reused.
  ASSERT_EQ(squad.GetMemberDetails(users, false)->size(), 1u);
  SquadEditCore core;
  core.LoadFromSquad(squad);
  core.name = L"Wednesday";
  // Bob is passed ahead of Ann, the reverse of the user array and with the new member before the
  // existing one, so the saved order can be seen to come from this list.
  core.Sync(L"", {bob, ann});
  core.SaveToSquad(squad);
  EXPECT_EQ(squad.name, CString(L"Wednesday"));
  EXPECT_EQ(squad.layout, CString(L"trap.wdf"));
  // An assertion that stops the test, because the lines below index into the members.
  ASSERT_EQ(squad.GetMemberCount(), 2);
  EXPECT_EQ(squad.members[0]->name, CString(L"Bob"));
  EXPECT_NE(squad.members[0].get(), core.Members()[0].get()) << "copies: the editor keeps its own";
  const UserPointers* details = squad.GetMemberDetails(users, false);
  ASSERT_EQ(details->size(), 2u) << "the member users of before are not kept";
  EXPECT_EQ((*details)[0], bob);
}

}  // namespace
