// The gun editor under Wine with its point of impact from a 3D view on the real engine library,
// as the main window gives it: a cartridge chosen, a percentage typed as a ratio, the height the
// engine computes for a copy of the same gun, and the gun after OK; screenshots in metric and
// imperial units (bin\screenshots).
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "data/user_details.h"
#include "data/win/edit_gun_dlg.h"
#include "foundation/app_data.h"
#include "foundation/units.h"
#include "foundation/win/app_platform_win.h"
#include "foundation/win/message_section.h"
#include "loader_with_stand_ins.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "simulator/view_poi_calculator.h"
#include "simulator/win/vk_graph_view.h"

namespace t = vk::testing;

namespace {

std::uint16_t VKAPI SilentFlightSound(const FlightSoundSettings*) { return 0; }
LoaderWithStandIns g_gunLoader({{"VKSound", reinterpret_cast<void*>(&SilentFlightSound)}});

HWND MakeHost() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW c{};
    c.lpfnWndProc = DefWindowProcW;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"VkGunEditorTestFrame";
    RegisterClassW(&c);
    registered = true;
  }
  // Below the dialog, at the screen's bottom right: the dialog's screenshots show only it.
  const int x = GetSystemMetrics(SM_CXSCREEN) - 320, y = GetSystemMetrics(SM_CYSCREEN) - 240;
  HWND w = CreateWindowExW(WS_EX_NOACTIVATE, L"VkGunEditorTestFrame", L"", WS_POPUP | WS_CLIPCHILDREN, x, y, 320, 240,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  t::PumpMessages();
  return w;
}

struct Texts {
  std::wstring weight, size, velocity, ratio, height, cartridge;
};

class GunEditorOnTheEngine : public ::testing::Test {
 protected:
  HWND host = nullptr;
  CVKGraphView view{TheAppData, g_gunLoader};
  CUserDetails ann{TheAppData, L"Ann"};

  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(TheAppData.installFolder, L"eng"));
    UseAppDataSettings();
    TheAppData.SetDefaults(2);
    TheAppData.ImperialMeasures = 0;  // the defaults follow the system's locale
    TheAppData.BuildFilePaths();
    TheAppData.pellets.clear();
    TheAppData.shotLoads.clear();
    TheAppData.chokes.clear();
    TheAppData.clays.clear();
    ASSERT_TRUE(TheAppData.ReadEquipmentFile());
    ASSERT_TRUE(TheAppData.cartridges && TheAppData.cartridges->records.size() >= 2);
    host = MakeHost();
    RECT r{0, 0, 320, 240};
    ASSERT_NE(view.Create(host, &r), nullptr);
    ASSERT_TRUE(view.EngineLoaded());
    // As the main window's view stands without a unit: its environment set, the simulator's part
    // the engine's own.
    ASSERT_EQ(view.SetEnvironment(nullptr, -1), 0);
    ASSERT_EQ(view.ReadCalibration(), 0);
    ann.eyeHeight = 1.7;
  }
  void TearDown() override {
    view.DestroyWindow();
    DestroyWindow(host);
    TheAppData.ImperialMeasures = 0;
    TheAppData.POIFormat = 0;
    t::PumpMessages();
  }

  // Runs the editor on a new gun: a name, the first make's second cartridge, 60 in barrel 1's
  // percentage; what the dialog showed, and its result.
  INT_PTR Edit(CGunDetails& gun, Texts& shown, const char* screenshot, bool ok) {
    t::UiRecorder ui;
    ui.Drive([&](HWND dlg) {
      t::SetText(dlg, gun_edit::kName, L"Field gun");
      const auto& b = gun_edit::kBarrels[0];
      t::SelectComboIndex(dlg, b.make, 1);
      t::SelectComboIndex(dlg, b.cartridge, 1);
      shown.cartridge = t::GetText(dlg, b.cartridge);
      shown.weight = t::GetText(dlg, b.shotWeight);
      shown.size = t::GetText(dlg, b.shotSize);
      shown.velocity = t::GetText(dlg, b.velocity);
      t::SetText(dlg, b.percentage, L"60");
      shown.ratio = t::GetText(dlg, b.percentage);
      shown.height = t::GetText(dlg, b.height);
      t::PumpMessages();
      t::SaveScreenshot(dlg, std::string("screenshots\\") + screenshot);
      return t::Click(dlg, ok ? IDOK : IDCANCEL);
    });
    ViewPoiCalculator poi(view);
    CEditGunDlg dlg(poi);
    dlg.m_shooter = &ann;
    dlg.m_gun = &gun;
    const INT_PTR result = dlg.DoModal(nullptr);  // on the screen, not over the view
    EXPECT_TRUE(ui.boxes().empty()) << (ui.boxes().empty() ? "" : t::Utf8(ui.boxes()[0].text));
    return result;
  }
};

TEST_F(GunEditorOnTheEngine, ACartridgeARatioAndThePointOfImpactTheEngineGives) {
  CreateDirectoryA("screenshots", nullptr);
  TheAppData.POIFormat = 1;
  CGunDetails gun(TheAppData, gun::kShotgun);
  const double angleBefore = gun.Barrel(1).poiAngle;
  Texts shown;
  ASSERT_EQ(Edit(gun, shown, "gun_editor_metric.png", true), IDOK);

  // The catalogue's cartridge filled the load.
  const CCartridgeList& list = *TheAppData.cartridges;
  const CString make = list.records[0]->make;
  const auto models = CartridgesOfMake(list, make);
  ASSERT_GE(models.size(), 2u);
  const CartridgeRecord& chosen = *models[1];
  CMessageSection texts;
  texts.LoadSubSection(RootMessageSection, L"Gun");
  EXPECT_EQ(shown.cartridge, chosen.model.GetString());
  EXPECT_EQ(shown.weight, texts.GetText(220 + static_cast<UINT>(chosen.shotWeight)));
  EXPECT_EQ(shown.size, texts.GetText(240 + static_cast<UINT>(chosen.shotSize)));
  CString velocity;
  velocity.Format(L"%0.2f", chosen.velocity);
  EXPECT_EQ(shown.velocity, velocity.GetString());
  EXPECT_EQ(shown.ratio, L"60:40");

  // OK left the gun with these values and fresh angles.
  EXPECT_EQ(std::wstring(gun.name.GetString()), L"Field gun");
  EXPECT_EQ(gun.Barrel(1).cartridge, chosen.Index);
  EXPECT_EQ(gun.Barrel(1).shotWeight, chosen.shotWeight);
  EXPECT_EQ(gun.Barrel(1).shotSize, chosen.shotSize);
  EXPECT_DOUBLE_EQ(gun.Barrel(1).velocity, chosen.velocity);
  EXPECT_DOUBLE_EQ(gun.Barrel(1).poiPercentage, 60);
  EXPECT_NE(gun.Barrel(1).poiAngle, angleBefore);

  // A copy of the same gun through the view gives the height the editor showed and the angles
  // it kept.
  CGunDetails copy(gun);
  copy.Barrel(1).poiAngle = -99;
  view.UpdatePoiAngles(&copy, &ann, 0, 1, copy.FirstFireBarrel);
  EXPECT_EQ(shown.height, FormatDistanceText(copy.poiRequest.centreHeight, kUnitInches, false).GetString());
  EXPECT_DOUBLE_EQ(copy.Barrel(1).poiAngle, gun.Barrel(1).poiAngle);
  EXPECT_GT(copy.poiRequest.centreHeight, 0) << "60 % of the pattern above the aim puts its centre above";
  std::printf("60:40 at %.0f m: centre %.3f m above the aim, angle %.4f degrees\n", gun.Barrel(1).poiDistance,
              copy.poiRequest.centreHeight, gun.Barrel(1).poiAngle);

  // Imperial: the same steps, the velocity in ft/s with one decimal, the height in inches.
  TheAppData.ImperialMeasures = 1;
  CGunDetails other(TheAppData, gun::kShotgun);
  Texts imperial;
  EXPECT_EQ(Edit(other, imperial, "gun_editor_imperial.png", false), IDCANCEL);
  velocity.Format(L"%0.1f", chosen.velocity / kMetresPerFoot);
  EXPECT_EQ(imperial.velocity, velocity.GetString());
  EXPECT_EQ(imperial.ratio, L"60:40");
  // The distance in yards comes back a little longer (35.00 yd = 32.004 m): the height in inches
  // within a tenth.
  EXPECT_NEAR(_wtof(imperial.height.c_str()), copy.poiRequest.centreHeight / kMetresPerInch, 0.15)
      << t::Utf8(imperial.height);
  EXPECT_EQ(other.name.GetLength(), 0) << "Cancel leaves the gun alone";
}

}  // namespace
