// The test-plate form on its real window while the users list changes: a gun deleted from the
// shooter the plate shows, and the shooter himself, leave its lists at once, so the plate never
// reads a freed gun.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "current_shooter_watch.h"
#include "data/gun_details.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/win/message_section.h"
#include "modes/win/target_tools_win.h"
#include "memory_platform.h"
#include "platform/testing/dialog_harness.h"
#include "win_test_support.h"

namespace {

namespace t = vk::testing;

// The main window as the plate reaches it: its users, and its shooter and gun kept as the frame
// keeps them. What the plate would do with the unit is not part of these cases.
class PlateHost : public TestPlateHost, public t::CurrentShooterWatch {
 public:
  explicit PlateHost(CUserDetailsArray& users) : CurrentShooterWatch(users), m_users(users) {}
  bool Metric() override { return true; }
  bool TestPlateOn() override { return true; }
  void MovePlate(double) override {}  // nothing to do: no layout here
  bool SimulatorReady() override { return false; }
  void SetStatusMessage(int) override {}  // nothing to do: no status bar here
  void StopTarget() override {}           // nothing to do: no unit here
  void SendSimValues() override {}        // nothing to do: no unit here
  void ShotParameterRecord(const CGunDetails&, int, std::uint8_t (&)[kTestPlateRecordSize]) override {}
  void PlayTestTarget(const std::uint8_t (&)[kTestPlateRecordSize]) override {}
  int Launch() override { return 0; }
  void SetTimer(unsigned, unsigned) override {}  // nothing to do: no test target runs here
  void KillTimer(unsigned) override {}
  void SetMainViewStatus(const CString&) override {}  // nothing to do: no 3D view here
  void RepaintMainView() override {}
  void PlayShotSound() override {}
  void DrawPattern(const std::uint8_t*) override {}
  void ShowStaticTarget() override {}
  void SimulateShot(CGunDetails&, int) override {}
  void SimulateAllPlates(CGunDetails&, int) override {}
  void CloseTestPlate() override {}
  void AlignMuzzle() override {}
  bool RunUserCommand(int) override { return false; }
  CString RootMessage(int number, std::initializer_list<CString>) override {
    return RootMessageSection.GetText(static_cast<UINT>(number));
  }
  void TakeSimulatorEvents(HWND) override {}  // nothing to do: no unit here
  void GiveBackSimulatorEvents() override {}
  bool CopyShotRecord(LPARAM, std::uint8_t (&)[460]) override { return false; }
  CUserDetailsArray* Users() override { return &m_users; }
  CUserDetails* CurrentUser() override { return user; }
  CGunDetails* CurrentGun() override { return gun; }
  CString InstallFilePath(const wchar_t* name) override { return CString(L"C:\\none\\") + name; }

 private:
  CUserDetailsArray& m_users;
};

TEST(TestPlateForm, AGunOrShooterDeletedWhileShownLeavesItsLists) {
  ASSERT_TRUE(LoadRootMessageSection(t::ProgramFolder(), L"eng"));
  CInteractivePictureControl::RegisterControlClass();  // as VK2 registers it at its start
  t::FakePlatform platform;
  CAppData app(platform);
  CUserDetailsArray users(app);
  for (const wchar_t* name : {L"Ann", L"Bob"}) users.Add(std::make_unique<CUserDetails>(app, name));
  const auto gun = [&](int user, int id, const wchar_t* name, double distance) {
    auto made = std::make_unique<CGunDetails>(app, 0);
    made->GunID = id;
    made->name = name;
    made->Barrel(1).poiDistance = distance;
    return users.Get(user)->guns.Add(std::move(made));
  };
  gun(0, 10, L"Trap gun", 40);
  gun(1, 20, L"Over and under", 30);
  gun(1, 21, L"Sporter", 35);
  PlateHost host(users);
  host.user = users.Get(1);
  host.gun = users.Get(1)->guns.Get(1);
  HWND parent =
      ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 900, 600, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  {
    CTestPlateFormView form(host);
    HWND w = form.Create(parent);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(t::ComboEntries(w, kPlateUser), "Ann|*Bob|");
    EXPECT_EQ(t::ComboEntries(w, kPlateGun), "Over and under|*Sporter|");
    EXPECT_EQ(t::Utf8(t::GetText(w, kPlateDistance)), "35");

    // The gun the plate shows goes: the frame takes his first, and so does the plate.
    users.Get(1)->RemoveGun(users.Get(1)->guns.Get(1));
    EXPECT_EQ(t::ComboEntries(w, kPlateGun), "*Over and under|");
    EXPECT_EQ(form.ChosenGun(), users.Get(1)->guns.Get(0));
    EXPECT_EQ(t::Utf8(t::GetText(w, kPlateDistance)), "30");

    // The shooter goes: the frame's first shooter, Ann, with her gun.
    users.RemoveUser(users.Get(1));
    EXPECT_EQ(t::ComboEntries(w, kPlateUser), "*Ann|");
    EXPECT_EQ(t::ComboEntries(w, kPlateGun), "*Trap gun|");
    EXPECT_EQ(form.ChosenGun(), users.Get(0)->guns.Get(0));
    EXPECT_EQ(t::Utf8(t::GetText(w, kPlateDistance)), "40");
    form.DestroyWindow();
  }
  EXPECT_EQ(users.GetWatcherCount(), 1) << "the form stopped watching when it went";
  ::DestroyWindow(parent);
}

}  // namespace
