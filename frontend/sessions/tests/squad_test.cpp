/*
 * Checks how squads are parsed from text, written back and matched to users, with a file system
 * held in memory. The parsing cases feed bytes to an empty list and compare the whole list,
 * flattened to one string, with an expected text. The saving cases compare exact bytes, then make
 * single file operations fail and look at what is left. The user cases share a fixture whose users
 * array is matched to squad members by name. The last cases go through the configuration object,
 * whose list is filled from its own file.
 */
#include "sessions/squad.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/user_details.h"
#include "foundation/file_system.h"
#include "memory_platform.h"

namespace {

using vk::testing::MemoryFileSystem;
using vk::testing::StartedApp;

// The list as one text: "squad[layout]{member:target:handicap:gun,...}" per squad, ";" between.
std::string Describe(const SquadList& list) {
  // A member with nothing but a name shows as "Ann:0:-1:-1": target 0, handicap and gun -1.
  // Printing the raw numbers keeps an absent handicap (-1) apart from one read as 0.
  std::string out;
  for (const auto& s : list.squads) {
    // The text is empty only before the first squad, since even a nameless squad adds "[]{}".
    if (!out.empty()) out += ";";
    out += s->name.ToUtf8() + "[" + s->layout.ToUtf8() + "]{";
    bool first = true;
    for (const auto& m : s->members) {
      if (!first) out += ",";
      out += m->name.ToUtf8() + ":" + std::to_string(m->target) + ":" + std::to_string(m->handicap) + ":" +
             std::to_string(m->gunIndex);
      first = false;
    }
    out += "}";
  }
  return out;
}

// The UTF-8 byte order mark. The reader takes files with or without it; the writer puts it first.
const std::string kBom = "\xEF\xBB\xBF";

// The table fixes the format by example: keys match only in their exact case, and number lines go
// to the latest member of the current squad. A new squad name ends that member's turn, so the
// "Target: 9" after squad B changes neither Ann's 2 nor Bob, who comes later and stays at 0.
TEST(SquadFile, ReadsWhatTheFileSays) {
  // One line is read up to 299 characters. "Member: " takes 8 of them, which leaves 291 of the 300
  // letters for the name; the other 9 become a line without a colon and are ignored.
  const std::string longName(300, 'n');
  struct Case {
    const char* what;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"mark and CR LF",
       kBom + "'***\r\n'* Velkora Squad File\r\nSquad name: Tuesday\r\nLayout: trap.wdf\r\nMember: Ann\r\n"
              "Target: 3\r\nHandicap: 18\r\nGunIndex: 2\r\nMember: Bob\r\nTarget: 0\r\n",
       "Tuesday[trap.wdf]{Ann:3:18:2,Bob:0:-1:-1}"},
      {"no mark, LF only, no end", "Squad name: A\nMember: Cleo\nTarget: 5", "A[]{Cleo:5:-1:-1}"},
      {"a key in another case starts nothing", "squad name: A\nMember: Ann\n", ""},
      {"a key in another case is ignored", "Squad name: A\nMember: Ann\ntarget: 4\nLAYOUT: x\n", "A[]{Ann:0:-1:-1}"},
      {"spaces around Layout: leading dropped, trailing kept", "Squad name: A\nLayout   :    my layout  \r\n",
       "A[my layout  ]{}"},
      {"Target before any member", "Target: 7\nSquad name: A\nTarget: 8\nMember: Ann\n", "A[]{Ann:0:-1:-1}"},
      {"Target after a new squad name leaves the previous squad's member alone",
       "Squad name: A\nMember: Ann\nTarget: 2\nSquad name: B\nTarget: 9\nHandicap: 20\nGunIndex: 3\nMember: Bob\n",
       "A[]{Ann:2:-1:-1};B[]{Bob:0:-1:-1}"},
      {"a line over 299 characters is read in pieces", "Squad name: A\nMember: " + longName + "\n",
       "A[]{" + std::string(291, 'n') + ":0:-1:-1}"},
      {"the piece after 299 characters is a line of its own",
       "Squad name: A\nMember: Ann\nLayout: " + std::string(291, 'x') + "Target: 6\n",
       "A[" + std::string(291, 'x') + "]{Ann:6:-1:-1}"},
      {"numbers: leading digits, sign, none, too large",
       "Squad name: A\nMember: Ann\nTarget: 12abc\nHandicap: abc\nGunIndex: -1\nMember: Bob\nTarget: "
       "99999999999\nHandicap:  +21\n",
       "A[]{Ann:12:0:-1,Bob:2147483647:21:-1}"},
      {"a value ends at a lone carriage return; a colon in it stays", "Squad name: A\nMember: Ann:B\rtail\n",
       "A[]{Ann:B:0:-1:-1}"},
      {"lines without a colon and comments", "'* header\n\nSquad name: A\njunk line\n", "A[]{}"},
      {"an empty squad name still makes a squad", "Squad name:\nMember: Ann\n", "[]{Ann:0:-1:-1}"},
  };
  for (const Case& c : cases) {
    // A new list for each case, so that the returned count covers this case's squads alone.
    SquadList list;
    const int count = ParseSquadFile(list, c.bytes);
    EXPECT_EQ(Describe(list), c.expected) << c.what;
    EXPECT_EQ(count, list.GetCount()) << c.what;
  }
}

// The answer is the size of the whole list, not the number of squads read: one held and one in the
// file give 2. A missing file and an empty path add nothing and answer 2 as well.
TEST(SquadFile, AppendsToTheListAndKeepsItWhenTheFileIsMissing) {
  MemoryFileSystem files;
  files.AddFolder(L"C:\\Data\\");
  files.AddFile(L"C:\\Data\\velkora.sqd", "Squad name: B\n");
  SquadList list;
  list.Add(std::make_unique<CSquad>())->name = L"A";
  EXPECT_EQ(ReadSquadFile(list, files, L"C:\\Data\\velkora.sqd"), 2);
  EXPECT_EQ(ReadSquadFile(list, files, L"C:\\Data\\missing.sqd"), 2);
  EXPECT_EQ(ReadSquadFile(list, files, L""), 2);
  EXPECT_EQ(Describe(list), "A[]{};B[]{}");
}

// Ann has every value set, while Bob and his squad have the values that the writer leaves out, so
// one list covers both forms of the output.
SquadList TwoSquads() {
  SquadList list;
  CSquad* a = list.Add(std::make_unique<CSquad>());
  a->name = L"Tuesday";
  a->layout = L"trap-starter.wdf";
  CSquadMember* ann = a->AddMember(L"Ann");
  ann->target = 3;
  ann->handicap = 18;
  ann->gunIndex = 2;
  CSquad* b = list.Add(std::make_unique<CSquad>());
  // The accented letter checks the conversion on writing: it must reach the file as the two bytes
  // C3 AB.
  b->name = L"Zoë's";
  CSquadMember* bob = b->AddMember(L"Bob");
  // No line is written for a handicap of 0 or a gun of -1, whereas a target is written even when
  // it is 0.
  bob->handicap = 0;
  bob->gunIndex = -1;
  return list;
}

TEST(SquadFile, WritesExactBytesAndReadsThemBack) {
  MemoryFileSystem files;
  files.AddFolder(L"C:\\Data\\");
  const CString path = L"C:\\Data\\velkora.sqd";
  ASSERT_EQ(WriteSquadFile(TwoSquads(), files, path), 0);
  const std::string rule = "'****************************************************\r\n";
  EXPECT_EQ(files.Bytes(path), kBom + rule + "'* Velkora Squad File\r\n" + rule +
                                   "Squad name: Tuesday\r\nLayout: trap-starter.wdf\r\nMember: Ann\r\nTarget: 3\r\n"
                                   "Handicap: 18\r\nGunIndex: 2\r\n"
                                   "Squad name: Zo\xC3\xAB's\r\nMember: Bob\r\nTarget: 0\r\n");
  // The save goes through a temporary file beside the target, which must be gone afterwards.
  EXPECT_FALSE(files.HasFile(path + L".tmp"));

  SquadList back;
  EXPECT_EQ(ReadSquadFile(back, files, path), 2);
  // Bob's handicap does not survive the round trip as 0: its line was left out, and an absent line
  // reads as -1.
  EXPECT_EQ(Describe(back), "Tuesday[trap-starter.wdf]{Ann:3:18:2};Zoë's[]{Bob:0:-1:-1}");
}

TEST(SquadFile, EachFailedSaveStepLeavesTheOldFileAndAnswersMinusOne) {
  const CString path = L"C:\\Data\\velkora.sqd";
  const std::string old = kBom + "Squad name: Old\r\nMember: Ann\r\nTarget: 1\r\n";
  for (MemoryFileSystem::Op failing :
       {MemoryFileSystem::Op::Write, MemoryFileSystem::Op::Copy, MemoryFileSystem::Op::Replace}) {
    MemoryFileSystem files;
    files.AddFolder(L"C:\\Data\\");
    files.AddFile(path, old);
    // A nonzero answer makes the operation fail and 0 lets it pass, so each turn of the loop stops
    // the save at one kind of step.
    files.fault = [&](MemoryFileSystem::Op op, const CString&) { return op == failing ? 5 : 0; };
    SaveResult result;
    EXPECT_EQ(WriteSquadFile(TwoSquads(), files, path, &result), -1) << static_cast<int>(failing);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(files.Bytes(path), old);
    EXPECT_FALSE(files.HasFile(path + L".tmp"));
    SquadList list;
    EXPECT_EQ(ReadSquadFile(list, files, path), 1);
    EXPECT_EQ(Describe(list), "Old[]{Ann:1:-1:-1}");
  }
  // A save that succeeds keeps the previous file as ".bak".
  MemoryFileSystem files;
  files.AddFolder(L"C:\\Data\\");
  files.AddFile(path, old);
  EXPECT_EQ(WriteSquadFile(TwoSquads(), files, path), 0);
  EXPECT_EQ(files.Bytes(path + L".bak"), old);
}

// The order of the members matters: the users array is built on the app, so it must come after it
// and be destroyed before it.
class SquadUsers : public ::testing::Test {
 protected:
  StartedApp app;
  CUserDetailsArray users{*app.app};

  // The array owns the user; the returned pointer stays useful for comparing and for reading the
  // values back.
  CUserDetails* AddUser(const wchar_t* name, int id, int handicap, int next, int gun) {
    CUserDetails* user = users.Add(std::make_unique<CUserDetails>(*app.app, name));
    user->UserID = id;
    user->Handicap = handicap;
    user->NextTarget = next;
    user->GunIndex = gun;
    return user;
  }
};

// A member's values overwrite the user's only when they are set: Ann's 3, 20 and 2 replace 1, 16
// and 10, while Bob's zeros leave his 4, 17 and 11 as they were.
TEST_F(SquadUsers, MemberDetailsFindTheUsersAndApplyTheMembersValues) {
  CUserDetails* ann = AddUser(L"Ann", 1, 16, 1, 10);
  CUserDetails* bob = AddUser(L"Bob", 2, 17, 4, 11);
  CUserDetails* cleo = AddUser(L"Cleo", 3, 19, 6, 12);
  CSquad squad;
  CSquadMember* a = squad.AddMember(L"Ann");
  a->target = 3;
  a->handicap = 20;
  a->gunIndex = 2;
  squad.AddMember(L"Zed");  // not a user: left out, kept in the squad
  CSquadMember* b = squad.AddMember(L"Bob");
  b->target = 0;
  b->handicap = 0;
  b->gunIndex = 0;
  squad.AddMember(cleo);  // made from a user: target 0

  const UserPointers* details = squad.GetMemberDetails(users, false);
  ASSERT_NE(details, nullptr);
  // Zed has no user and is skipped here, so the details hold three entries although the squad
  // still counts four members.
  EXPECT_EQ(*details, (UserPointers{ann, bob, cleo}));
  EXPECT_EQ(squad.GetMemberCount(), 4);
  EXPECT_EQ(ann->NextTarget, 3);
  EXPECT_EQ(ann->Handicap, 20);
  EXPECT_EQ(ann->GunIndex, 2);
  EXPECT_EQ(bob->NextTarget, 4);
  EXPECT_EQ(bob->Handicap, 17);
  EXPECT_EQ(bob->GunIndex, 11);
  EXPECT_EQ(cleo->NextTarget, 6);  // the member's target 0 leaves the user's alone
  EXPECT_EQ(cleo->Handicap, 19);
  EXPECT_EQ(cleo->GunIndex, 12);

  // Made once; rebuilt on request, when the users list has changed.
  EXPECT_EQ(squad.GetMemberDetails(users, false), details);
  // With Zed now a user, the rebuilt details cover all four members; without the request the
  // earlier result would be handed back.
  AddUser(L"Zed", 4, 16, 0, 0);
  EXPECT_EQ(squad.GetMemberDetails(users, true)->size(), 4U);
}

// Names are compared with their case, for squads and members alike. A user is found through his
// name, as TwoSquads knows nothing of the user objects.
TEST_F(SquadUsers, FindRenameJoinAndFree) {
  CUserDetails* bob = AddUser(L"Bob", 2, 16, 0, 0);
  SquadList list = TwoSquads();
  EXPECT_EQ(FindSquadByName(list, L"Tuesday"), list.Get(0));
  EXPECT_EQ(FindSquadByName(list, L"tuesday"), nullptr);
  EXPECT_EQ(FindSquadOfUser(list, bob), list.Get(1));
  EXPECT_EQ(FindSquadOfUser(list, nullptr), nullptr);
  EXPECT_TRUE(list.Get(1)->HasUser(bob));
  EXPECT_FALSE(list.Get(0)->HasMember(L"ann"));

  CSquad* squad = list.Get(0);
  squad->AddMember(L"Cleo");
  EXPECT_TRUE(squad->RenameMember(L"Cleo", L"Clea"));
  // The first rename took the name "Cleo" away, so there is no one left to rename.
  EXPECT_FALSE(squad->RenameMember(L"Cleo", L"Clio"));
  CString names = L"Members: ";
  // The names are added behind the text passed in, with the separator only between names.
  EXPECT_EQ(squad->JoinMemberNames(names, L", "), L"Members: Ann, Clea");

  ClearSquadList(list);
  EXPECT_EQ(list.GetCount(), 0);
  // A cleared list can be filled again. Freeing it also gives up the vector's storage, which the
  // capacity check shows.
  list.Add(std::make_unique<CSquad>());
  EXPECT_EQ(list.GetCount(), 1);
  FreeSquadList(list);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.squads.capacity(), 0U);
}

// Through the configuration object a failed save is also reported to the platform, with the step
// that failed, besides the answer -1.
TEST(SquadFile, TheConfigurationObjectsListReadsAndReportsAFailedSave) {
  StartedApp app;
  MemoryFileSystem& files = app.platform.files;
  files.AddFile(app.app->squadsFile, "Squad name: A\nMember: Ann\n");
  // The list does not exist until something asks for it; reading the file creates it.
  EXPECT_EQ(app.app->squads, nullptr);
  EXPECT_EQ(ReadSquadFile(*app.app), 1);
  ASSERT_NE(app.app->squads, nullptr);
  EXPECT_EQ(Squads(*app.app).Get(0)->name, L"A");

  files.fault = [](MemoryFileSystem::Op op, const CString&) { return op == MemoryFileSystem::Op::Replace ? 5 : 0; };
  EXPECT_EQ(WriteSquadFile(*app.app), -1);
  ASSERT_EQ(app.platform.saveFailures.size(), 1U);
  EXPECT_EQ(app.platform.saveFailures[0].step, SaveResult::PutInPlace);
  files.fault = nullptr;
  EXPECT_EQ(WriteSquadFile(*app.app), 0);
  // Still one report: a save that succeeds adds none.
  EXPECT_EQ(app.platform.saveFailures.size(), 1U);
  // Read again: the file's squads, not appended to those held.
  EXPECT_EQ(ReadSquadFile(*app.app), 1);
}

// A squad added before anything read the file (a squad start right after the program's start)
// joins the squads saved: the list is the file's from its first use, and the write keeps them.
TEST(SquadFile, TheFirstUseReadsTheFileSoAWriteKeepsTheSavedSquads) {
  StartedApp app;
  app.platform.files.AddFile(app.app->squadsFile, "Squad name: Saved\nMember: Ann\n");
  auto squad = std::make_unique<CSquad>();
  squad->name = L"New";
  Squads(*app.app).Add(std::move(squad));
  ASSERT_EQ(WriteSquadFile(*app.app), 0);
  // Reads into a separate list, so that the check sees the file's content and not the list in
  // memory.
  SquadList written;
  ASSERT_EQ(ReadSquadFile(written, app.platform.files, app.app->squadsFile), 2);
  EXPECT_EQ(written.Get(0)->name, L"Saved");
  EXPECT_EQ(written.Get(1)->name, L"New");
}

}  // namespace
