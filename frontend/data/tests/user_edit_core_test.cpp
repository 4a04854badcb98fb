// The shooter dialog's OK as a table: the checks and their order, the store, the access record
// write chosen, one squads write for any number of renames, the points of impact after an
// eye-height change, and the score cards' page address.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "data/user_edit_core.h"
#include "foundation/web_hosts.h"
#include "memory_platform.h"

namespace vk::testing {
namespace {

// The members are built in the order they are declared, so app can refer into started, and users
// can take app. Ann has no gun and Bob has two, which the gun check and the count of impact
// requests rely on.
struct UsersFixture {
  StartedApp started;
  CAppData& app = *started.app;
  CUserDetailsArray users{app};
  CUserDetails* ann = nullptr;
  CUserDetails* bob = nullptr;
  UsersFixture() {
    ann = users.Add(std::make_unique<CUserDetails>(app, L"Ann"));
    bob = users.Add(std::make_unique<CUserDetails>(app, L"Bob"));
    bob->guns.Add(std::make_unique<CGunDetails>(app, 0));
    bob->guns.Add(std::make_unique<CGunDetails>(app, 0));
  }
};

// Gives fields that pass the checks for Bob as long as the name is free, so a case changes just
// what it is about. The handicap of 18 differs from a new shooter's 16, which makes a store
// visible.
UserEditFields Fields(const wchar_t* name, const wchar_t* eye = L"1.60") {
  UserEditFields f;
  f.name = name;
  f.eyeHeight = eye;
  f.handicap = 18;
  return f;
}

// Each row builds a fresh core and calls Check once; message 0 means that OK would go on. Bob is
// the shooter edited, except where a gun is required.
TEST(UserEditCore, ChecksInTheirOrder) {
  struct Case {
    const char* what;
    bool mustHaveGun;
    bool imperial;
    bool accessOn;
    UserEditFields fields;
    unsigned message;
    const wchar_t* item;
  };
  // The passwords differ in case alone. That is refused with access control on and passed over
  // with it off.
  UserEditFields differ = Fields(L"Bob");
  differ.password = L"a";
  differ.confirmation = L"A";
  UserEditFields takenAndNoGun = Fields(L"ann");
  // The rows lie close to the limits: 120 characters pass and 121 do not. In inches, 10 is 0.254
  // m, lower even than the refused 0.29 m, while 70 is 1.778 m and passes.
  const Case cases[] = {
      {"no gun comes before the name", true, false, false, takenAndNoGun, user_edit::kNeedsGun, L""},
      {"another's name in other case", false, false, false, takenAndNoGun, user_edit::kNameTaken, L"Ann"},
      {"a colon makes the rest a gun", false, false, false, Fields(L"Ann: B"), user_edit::kNameUnfit, L""},
      {"a line break", false, false, false, Fields(L"Anna\nB"), user_edit::kNameUnfit, L""},
      {"too long", false, false, false, Fields(std::wstring(121, L'x').c_str()), user_edit::kNameUnfit, L""},
      {"120 characters", false, false, false, Fields(std::wstring(120, L'x').c_str()), 0, L""},
      {"own name", false, false, false, Fields(L"BOB"), 0, L""},
      {"0.29 m", false, false, false, Fields(L"Bob", L"0.29"), user_edit::kEyeHeightLabel, L""},
      {"3.01 m", false, false, false, Fields(L"Bob", L"3.01"), user_edit::kEyeHeightLabel, L""},
      {"not a number", false, false, false, Fields(L"Bob", L"1.6m"), user_edit::kEyeHeightLabel, L""},
      {"10 in", false, true, false, Fields(L"Bob", L"10"), user_edit::kEyeHeightLabel, L""},
      {"70 in", false, true, false, Fields(L"Bob", L"70"), 0, L""},
      {"passwords differ, access off", false, false, false, differ, 0, L""},
      {"passwords differ, access on", false, false, true, differ, user_edit::kPasswordsDiffer, L""},
  };
  for (const Case& c : cases) {
    UsersFixture f;
    CUserDetails& edited = c.mustHaveGun ? *f.ann : *f.bob;
    if (c.mustHaveGun) edited.name = L"Someone";  // a shooter without guns, named apart
    UserEditCore core(edited, &f.users, c.imperial, c.accessOn, c.mustHaveGun);
    const UserEditRefusal r = core.Check(c.fields);
    EXPECT_EQ(r.message, c.message) << c.what;
    EXPECT_EQ(std::wstring(r.item.GetString()), c.item) << c.what;
  }
  // The name check names the other shooter's own spelling.
  UsersFixture f;
  UserEditCore core(*f.bob, &f.users, false, false, false);
  EXPECT_EQ(core.Check(Fields(L"ann")).item, CString(L"Ann"));
  // The refusal also carries the lower bound, so that the message can state it.
  EXPECT_EQ(core.Check(Fields(L"Bob", L"0.29")).min, user_edit::kEyeMinMetres);
}

// Store converts inches to metres: 70 x 0.0254 = 1.778. It compares the entry with the height as
// displayed, so 63.0 in, which would convert to 1.6002 m, leaves the stored 1.6 untouched and
// reports no change.
TEST(UserEditCore, StoresInMetresAndTellsWhatChanged) {
  struct Case {
    bool imperial;
    const wchar_t* eye;
    double stored;
    bool changed;
  };
  const Case cases[] = {
      {true, L"70", 1.778, true},
      {true, L"63.0", static_cast<double>(1.6f), false},  // 1.6 m shown as 63.0 in
      {false, L"1.60", static_cast<double>(1.6f), false},
      {false, L"1.75", 1.75, true},
  };
  for (const Case& c : cases) {
    UsersFixture f;
    UserEditCore core(*f.bob, &f.users, c.imperial, false, false);
    UserEditFields fields = Fields(L"Robert", c.eye);
    fields.email = L"bob@example.org";
    fields.onlineScores = 3;
    const UserEditChanges changes = core.Store(fields);
    // A new shooter's height is the float 1.6, about 2.4e-8 above the double 1.6. The tolerance of
    // 1e-9 is narrow enough to tell them apart, so an unchanged height must keep its exact value.
    EXPECT_NEAR(f.bob->eyeHeight, c.stored, 1e-9) << c.eye;
    EXPECT_EQ(changes.eyeHeightChanged, c.changed) << c.eye;
    EXPECT_TRUE(changes.nameChanged);
    EXPECT_EQ(changes.oldName, CString(L"Bob"));
    EXPECT_EQ(f.bob->name, CString(L"Robert"));
    EXPECT_EQ(f.bob->Handicap, 18);
    EXPECT_EQ(f.bob->Email, CString(L"bob@example.org"));
    EXPECT_EQ(f.bob->OnlineScores, 3);
  }
}

// Without access control nothing is written. A shooter with a record gets the new password if one
// was typed, otherwise a new level if the tick differs from recordLevel1. A shooter without a
// record yields kOutputs for a typed password, and the tick alone does nothing.
TEST(UserEditCore, TheAccessRecordWriteChosen) {
  struct Case {
    bool accessOn, hasRecord, recordLevel1;
    const wchar_t* password;
    bool ticked;
    PasswordStore store;
  };
  const Case cases[] = {
      {true, true, false, L"pw", false, PasswordStore::kSetPassword},
      {true, true, true, L"pw", true, PasswordStore::kSetPassword},
      {true, true, false, L"", true, PasswordStore::kSetLevel},
      {true, true, true, L"", false, PasswordStore::kSetLevel},
      {true, true, true, L"", true, PasswordStore::kNothing},
      {true, false, false, L"pw", true, PasswordStore::kOutputs},
      {true, false, false, L"", true, PasswordStore::kNothing},
      {false, true, false, L"pw", true, PasswordStore::kNothing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChoosePasswordStore(c.accessOn, c.hasRecord, c.recordLevel1, c.password, c.ticked), c.store)
        << c.accessOn << c.hasRecord << c.recordLevel1 << c.ticked;
  }
}

// Reports a chosen number of renamed squads and counts the writes, so a test can set the two
// against each other.
class CountingSquads : public ShooterSquads {
 public:
  int squadsWithOldName = 0;
  int writes = 0;
  int RenameMember(const CString&, const CString&) override { return squadsWithOldName; }
  bool WriteSquads() override {
    ++writes;
    return true;
  }
  CString SquadWithMember(const CString&) override { return CString(); }
};

// Keeps the barrel argument of each call; the length of the vector is the number of calls.
class CountingPoi : public PoiCalculator {
 public:
  std::vector<int> barrels;
  void UpdatePoiAngles(CGunDetails&, CUserDetails*, double, int b, int) override { barrels.push_back(b); }
};

// A rename found in 2 squads costs one write, and one found in 0 costs none. With the name
// unchanged there is no write even though the double would report 2. The height 1.80 asks once for
// each of Bob's two guns.
TEST(UserEditCore, RenamesWriteTheSquadsOnceAndANewEyeHeightRecomputesEveryGun) {
  struct Case {
    const wchar_t* name;
    const wchar_t* eye;
    int squadsWithOldName;
    int writes;
    size_t poiCalls;
  };
  const Case cases[] = {
      {L"Robert", L"1.60", 2, 1, 0},
      {L"Robert", L"1.60", 0, 0, 0},
      {L"Bob", L"1.60", 2, 0, 0},
      {L"Bob", L"1.80", 0, 0, 2},
  };
  for (const Case& c : cases) {
    UsersFixture f;
    CountingSquads squads;
    squads.squadsWithOldName = c.squadsWithOldName;
    CountingPoi poi;
    UserEditCore core(*f.bob, &f.users, false, false, false);
    // Finish works from what Store returned: by then the shooter already has his new name and
    // height, and the old name survives only in the changes.
    core.Finish(core.Store(Fields(c.name, c.eye)), &squads, &poi);
    EXPECT_EQ(squads.writes, c.writes) << c.name << c.eye;
    EXPECT_EQ(poi.barrels.size(), c.poiCalls) << c.name << c.eye;
    // 3 stands for both barrels in one request.
    for (int b : poi.barrels) EXPECT_EQ(b, 3);
  }
}

// Returns the same setting for any key asked for.
class Hosts : public WebHostSettings {
 public:
  CString scorecards;
  CString GetHostSetting(const wchar_t*) const override { return scorecards; }
};

// A leading ! selects http; a leading * or no mark selects https. The mark is dropped from the
// address and a port is kept.
TEST(UserEditCore, TheScorecardsPageAddress) {
  struct Case {
    const wchar_t* setting;
    const wchar_t* address;
  };
  const Case cases[] = {
      {L"!cards.example.org", L"http://cards.example.org"},
      {L"*cards.example.org:8443", L"https://cards.example.org:8443"},
      {L"cards.example.org", L"https://cards.example.org"},
      {L"", L"https://scorecards.velkora.example"},
      {L"bad host/..", L""},
      {L"!", L""},
  };
  for (const Case& c : cases) {
    Hosts hosts;
    hosts.scorecards = c.setting;
    EXPECT_EQ(std::wstring(ScorecardsPageAddress(hosts).GetString()), c.address) << CString(c.setting).ToUtf8();
  }
}

}  // namespace
}  // namespace vk::testing
