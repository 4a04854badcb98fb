// The shooter and gun choice driven as a user would: the given shooter and gun shown, another
// shooter refilling the guns, a shooter outside the list, and Cancel.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/user_details.h"
#include "data/win/select_user_dlg.h"
#include "foundation/app_data.h"
#include "foundation/win/app_platform_win.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "win_test_support.h"

namespace t = vk::testing;

namespace {

using vk::testing::ProgramFolder;

// Joins the rows of the gun list with commas and no spaces, so one comparison checks both the
// names and their order. An empty list gives an empty string.
std::wstring ListText(HWND dlg) {
  std::wstring all;
  const int n = static_cast<int>(SendDlgItemMessageW(dlg, IDC_SELECT_USER_GUNS, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    wchar_t text[128] = {};
    SendDlgItemMessageW(dlg, IDC_SELECT_USER_GUNS, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    all += (all.empty() ? L"" : L",") + std::wstring(text);
  }
  return all;
}

// Serves the combo box and the list box alike, as the caller passes the message. Win32 answers -1
// when nothing is selected.
int Selected(HWND dlg, int id, UINT message) { return static_cast<int>(SendDlgItemMessageW(dlg, id, message, 0, 0)); }

class SelectUserTest : public ::testing::Test {
 protected:
  // Declared before users, which is built from it and so must be destroyed first.
  CAppData app{WindowsAppPlatform::Instance()};
  CUserDetailsArray users{app};
  // Plain pointers into users, which takes over the ownership; SetUp fills them before each test
  // body.
  CUserDetails* ann = nullptr;
  CUserDetails* bob = nullptr;
  CUserDetails* cy = nullptr;

  CGunDetails* AddGun(CUserDetails* user, const wchar_t* name) {
    auto gun = std::make_unique<CGunDetails>(app, 0);
    gun->name = name;
    return user->guns.Add(std::move(gun));
  }
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so the pointers below are not used
    // while null.
    ASSERT_TRUE(LoadRootMessageSection(ProgramFolder(), L"eng"));
    ann = users.Add(std::make_unique<CUserDetails>(app, L"Ann"));
    bob = users.Add(std::make_unique<CUserDetails>(app, L"Bob"));
    cy = users.Add(std::make_unique<CUserDetails>(app, L"Cy"));  // no gun
    AddGun(ann, L"Over-under");
    AddGun(ann, L"Semi-auto");
    AddGun(bob, L"Side-by-side");
    AddGun(bob, L"Pump");
  }
};

TEST_F(SelectUserTest, AnotherShooterRefillsTheGunsWithHisFirst) {
  t::UiRecorder ui;
  std::wstring gunsAtFirst, gunsOfBob, gunsOfCy;
  int shooterAtFirst = -1, gunAtFirst = -1;
  // Registered before DoModal, which returns only once the dialog has ended. The values are copied
  // out here because the controls are gone by then.
  ui.Drive([&](HWND dlg) {
    shooterAtFirst = Selected(dlg, IDC_SELECT_USER_SHOOTERS, CB_GETCURSEL);
    gunAtFirst = Selected(dlg, IDC_SELECT_USER_GUNS, LB_GETCURSEL);
    gunsAtFirst = ListText(dlg);
    // Cy comes before Bob because he has no gun: an empty list shows that Ann's rows were removed,
    // not merely added to.
    t::SelectComboIndex(dlg, IDC_SELECT_USER_SHOOTERS, 2);
    gunsOfCy = ListText(dlg);
    t::SelectComboIndex(dlg, IDC_SELECT_USER_SHOOTERS, 1);
    gunsOfBob = ListText(dlg);
    // The second row, so that the gun handed back must come from this selection and not from a
    // refill that selects the first.
    t::SelectListIndex(dlg, IDC_SELECT_USER_GUNS, 1);
    return t::Click(dlg, IDOK);
  });
  CSelectUserDlg dlg(users);
  dlg.m_user = ann;
  // Ann's second gun is given, so the expected row 1 differs from the default row 0.
  dlg.m_gun = ann->guns.Get(1);
  EXPECT_EQ(dlg.DoModal(nullptr), 1);
  EXPECT_EQ(shooterAtFirst, 0);
  EXPECT_EQ(gunAtFirst, 1);
  EXPECT_EQ(gunsAtFirst, L"Over-under,Semi-auto");
  EXPECT_EQ(gunsOfCy, L"");
  EXPECT_EQ(gunsOfBob, L"Side-by-side,Pump");
  EXPECT_EQ(dlg.m_user, bob);
  EXPECT_EQ(dlg.m_gun, bob->guns.Get(1));
  EXPECT_EQ(ui.modals().at(0).resource, static_cast<UINT_PTR>(IDD_SELECT_USER));
}

TEST_F(SelectUserTest, AShooterOutsideTheListGivesTheFirstAndCancelKeepsTheGivenOnes) {
  // The stranger belongs to this second app object and is never added to users, so the dialog
  // cannot find him in its list.
  CAppData otherApp{WindowsAppPlatform::Instance()};
  CUserDetails stranger(otherApp, L"Stranger");
  struct Case {
    CUserDetails* given;
    int button;
    // Null stands for Ann, as expected is worked out in the loop. For the stranger and OK, the
    // test wants Ann, her two guns listed and her gun 0 chosen.
    CUserDetails* chosen;
    const wchar_t* guns;
  };
  const Case cases[] = {
      {&stranger, IDOK, nullptr, L"Over-under,Semi-auto"},  // chosen: the first, Ann
      {nullptr, IDOK, nullptr, L"Over-under,Semi-auto"},
      {bob, IDCANCEL, bob, L"Side-by-side,Pump"},
      {cy, IDOK, cy, L""},
  };
  // Each case gets its own recorder and dialog, so no selection carries over to the next.
  for (const Case& c : cases) {
    t::UiRecorder ui;
    std::wstring guns;
    ui.Drive([&](HWND dlg) {
      guns = ListText(dlg);
      return t::Click(dlg, c.button);
    });
    CSelectUserDlg dlg(users);
    dlg.m_user = c.given;
    // DoModal gives the number of the button that closed it: IDOK is 1 and IDCANCEL is 2.
    EXPECT_EQ(dlg.DoModal(nullptr), c.button == IDOK ? 1 : 2);
    CUserDetails* expected = c.chosen != nullptr ? c.chosen : ann;
    EXPECT_EQ(dlg.m_user, expected);
    EXPECT_EQ(guns, c.guns);
    // Cancel hands back the given gun (none here).
    EXPECT_EQ(dlg.m_gun, c.button == IDOK ? expected->guns.Get(0) : nullptr);
  }
}

}  // namespace
