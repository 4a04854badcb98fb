// The competition panel on its real window between rounds: its shooter and gun lists, a choice in
// them, and a shooter or gun deleted from the users list while the lists show them.
#include "sessions/win/competition_panel_view.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "data/gun_details.h"
#include "data/user_details.h"
#include "current_shooter_watch.h"
#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/win/message_section.h"
#include "memory_platform.h"
#include "platform/testing/dialog_harness.h"
#include "win_test_support.h"

namespace {

namespace t = vk::testing;

// The main frame as the panel reaches it: its shooter and gun, kept as the frame keeps them.
class PanelFrame : public CompetitionPanelFrame, public t::CurrentShooterWatch {
 public:
  explicit PanelFrame(CUserDetailsArray& users) : CurrentShooterWatch(users), m_users(users) {}
  bool StartSession() override { return true; }
  void FinishSession() override {}          // nothing to do: no round is shot here
  void EndSessionMode() override {}         // nothing to do: no round is shot here
  void OnAlignMuzzle() override {}          // nothing to do: the muzzle alignment is not part of these cases
  void OnAutoReleaseSettings() override {}  // nothing to do: the release settings are not part of these cases
  void SetShooter(CUserDetails* chosenUser, CGunDetails* chosenGun, int flags) override {
    user = chosenUser;
    gun = chosenGun != nullptr && (user->HasGun(chosenGun) || chosenGun->Sharing != 0) ? chosenGun : user->guns.Get(0);
    chosen.push_back(user->name.ToUtf8() + " " + std::to_string(gun->GunID) + " " + std::to_string(flags));
  }
  const CUserDetailsArray* Users() override { return &m_users; }
  CUserDetails* CurrentShooter() override { return user; }
  CGunDetails* CurrentGun() override { return gun; }
  int TargetsScored() override { return 0; }

  std::vector<std::string> chosen;

 private:
  CUserDetailsArray& m_users;
};

int EntryOf(HWND panel, int id, const wchar_t* text) {
  return static_cast<int>(
      ::SendDlgItemMessageW(panel, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
}

class CompetitionPanelWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(t::ProgramFolder(), L"eng"));
    // The picture buttons' class, as VK2 registers it at its start.
    CInteractivePictureControl::RegisterControlClass();
    // Ann has no gun; Bob two; Cleo one, shared.
    for (const wchar_t* name : {L"Ann", L"Bob", L"Cleo"}) users.Add(std::make_unique<CUserDetails>(app, name));
    Gun(1, 10, L"Over and under", 0);
    Gun(1, 11, L"Side by side", 0);
    Gun(2, 20, L"Semi", 1);
    frame.user = users.Get(1);
    frame.gun = users.Get(1)->guns.Get(1);
    host =
        ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 900, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    panel = std::make_unique<CCompetitionPanelView>(frame, app);
    w = static_cast<HWND>(panel->Create(host, nullptr));
    ASSERT_NE(w, nullptr);
  }
  void TearDown() override {
    panel.reset();
    ::DestroyWindow(host);
  }
  void Gun(int user, int id, const wchar_t* name, int sharing) {
    auto gun = std::make_unique<CGunDetails>(app, 0);
    gun->GunID = id;
    gun->name = name;
    gun->Sharing = sharing;
    users.Get(user)->guns.Add(std::move(gun));
  }
  void Choose(int id, int entry) { t::SelectComboIndex(w, id, entry); }

  t::FakePlatform platform;
  CAppData app{platform};
  CUserDetailsArray users{app};
  PanelFrame frame{users};
  HWND host = nullptr;
  std::unique_ptr<CCompetitionPanelView> panel;
  HWND w = nullptr;
};

TEST_F(CompetitionPanelWinTest, ChoosingAShooterAndAGunBetweenRounds) {
  EXPECT_EQ(t::ComboEntries(w, IDC_PANEL_SHOOTERS), "*Bob|Cleo|");
  EXPECT_EQ(t::ComboEntries(w, IDC_PANEL_GUNS), "Over and under|*Side by side|Semi (shared)|");
  Choose(IDC_PANEL_GUNS, EntryOf(w, IDC_PANEL_GUNS, L"Semi (shared)"));
  Choose(IDC_PANEL_SHOOTERS, EntryOf(w, IDC_PANEL_SHOOTERS, L"Cleo"));
  EXPECT_EQ(frame.chosen, (std::vector<std::string>{"Bob 20 5", "Cleo 20 5"}));
  EXPECT_EQ(t::ComboEntries(w, IDC_PANEL_SHOOTERS), "Bob|*Cleo|");
  EXPECT_EQ(t::ComboEntries(w, IDC_PANEL_GUNS), "*Semi|");
}

// Cleo deleted while listed (the shooters command between rounds): the lists are filled again at
// once, without her and her shared gun; a selection change without an entry changes no shooter
// and shows the lists again. A gun deleted from Bob leaves his list.
TEST_F(CompetitionPanelWinTest, AShooterOrGunDeletedWhileListedLeavesTheLists) {
  ASSERT_GE(EntryOf(w, IDC_PANEL_SHOOTERS, L"Cleo"), 0);
  users.RemoveUser(users.Get(2));  // freed at once, as the shooters dialog does
  EXPECT_EQ(EntryOf(w, IDC_PANEL_SHOOTERS, L"Cleo"), CB_ERR);
  EXPECT_EQ(t::ComboEntries(w, IDC_PANEL_SHOOTERS), "*Bob|");
  EXPECT_EQ(t::ComboEntries(w, IDC_PANEL_GUNS), "Over and under|*Side by side|");
  Choose(IDC_PANEL_SHOOTERS, -1);
  EXPECT_TRUE(frame.chosen.empty());
  EXPECT_EQ(t::ComboEntries(w, IDC_PANEL_SHOOTERS), "*Bob|");

  users.Get(1)->RemoveGun(users.Get(1)->guns.Get(1));  // his current gun
  EXPECT_EQ(t::ComboEntries(w, IDC_PANEL_GUNS), "*Over and under|");
  Choose(IDC_PANEL_SHOOTERS, 0);
  EXPECT_EQ(frame.chosen, std::vector<std::string>{"Bob 10 5"});
}

}  // namespace
