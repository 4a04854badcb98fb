// A shooter renamed in the shooter dialog: his membership follows in every squad, the squads file
// written once for any number of squads, and not at all when no squad had him.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/user_edit_core.h"
#include "sessions/shooter_squads.h"
#include "sessions/squad.h"
#include "squad_test_support.h"

namespace vk::testing {
namespace {

TEST(AppShooterSquads, RenamesInEverySquadWithOneWrite) {
  struct Case {
    const wchar_t* oldName;
    int renamed;
    size_t writes;
  };
  const Case cases[] = {{L"Bob", 2, 1}, {L"Nobody", 0, 0}};
  for (const Case& c : cases) {
    SquadApp s;
    CAppData& app = *s.app;
    CUserDetailsArray users(app);
    CUserDetails* user = users.Add(std::make_unique<CUserDetails>(app, c.oldName));
    SquadList& squads = Squads(app);
    const wchar_t* names[] = {L"Tuesday", L"Friday", L"Sunday"};
    for (const wchar_t* name : names) {
      auto squad = std::make_unique<CSquad>();
      squad->name = name;
      squad->AddMember(CString(name == names[2] ? L"Ann" : L"Bob"));
      squads.Add(std::move(squad));
    }
    s.platform.files.log.clear();
    AppShooterSquads shooterSquads(app);
    UserEditCore core(*user, &users, false, false, false);
    UserEditFields fields;
    fields.name = L"Robert";
    fields.eyeHeight = L"1.60";
    core.Finish(core.Store(fields), &shooterSquads, nullptr);
    size_t writes = 0;
    for (const auto& step : s.platform.files.log) {
      // A safe save writes one temporary file and puts it in place of the squads file.
      writes += step.first == MemoryFileSystem::Op::Write ? 1 : 0;
    }
    EXPECT_EQ(writes, c.writes) << CString(c.oldName).ToUtf8();
    EXPECT_EQ(squads.Get(0)->HasMember(L"Robert"), c.renamed > 0);
    EXPECT_EQ(squads.Get(1)->HasMember(L"Robert"), c.renamed > 0);
    EXPECT_TRUE(squads.Get(2)->HasMember(L"Ann"));
    EXPECT_EQ(shooterSquads.SquadWithMember(L"Ann"), CString(L"Sunday"));
    EXPECT_TRUE(shooterSquads.SquadWithMember(L"Zed").IsEmpty());
    if (c.renamed > 0) {
      const std::string file = s.platform.files.Bytes(app.squadsFile);
      EXPECT_NE(file.find("Member: Robert"), std::string::npos) << file;
      EXPECT_EQ(file.find("Member: Bob"), std::string::npos) << file;
    } else {
      EXPECT_FALSE(s.platform.files.HasFile(app.squadsFile));
    }
  }
}

}  // namespace
}  // namespace vk::testing
