// The target modes' game page (pane 339) on real windows over the designer's own game point: it
// opens on the point's kind and position, "+" gives the point a flight, the canvas's point reaches
// the page's list (WM_USER+10 with 1651), a kind chosen and "-" down to one point change the game
// point, each with an undo step; the page painted into memory as a picture.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "designer/game.h"
#include "designer/scenery_kinds.h"
#include "designer_test_hosts.h"
#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/win/message_section.h"
#include "modes/win/game_pictures_win.h"
#include "modes/win/game_properties_dlg.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"

namespace designer::testing {
namespace {

struct GamePage : ::testing::Test {
  vk::testing::UiRecorder ui;
  DesignerFixture f;
  std::unique_ptr<WinGameModes> modes;
  HWND owner = nullptr;

  void SetUp() override {
    TheAppData.SetDefaults(2);
    TheAppData.BuildFilePaths();
    TheAppData.ImperialMeasures = 0;
    ASSERT_TRUE(LoadRootMessageSection(TheAppData.installFolder, L"eng"));
    CInteractivePictureControl::RegisterControlClass();
    RegisterSceneryKinds();
    modes = std::make_unique<WinGameModes>(TheAppData);
    RegisterGameKind(modes->Context());
    owner = CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 460, nullptr, nullptr,
                            nullptr, nullptr);
  }
  void TearDown() override {
    Game::SetModeContext(nullptr);
    DestroyWindow(owner);
  }
  static LRESULT Selected(HWND page, int id, UINT message) { return SendDlgItemMessageW(page, id, message, 0, 0); }
};

TEST_F(GamePage, ThePageEditsTheDesignersGamePoint) {
  auto world = f.Open(
      L"#Game 0,1, ,1.50,0.05,\"rabbit\",1,0.35,0.17,0.18, , , , , , , , , ,\r\n"
      L"Trap 1,\"\",3.00,4.00,0.01: DrawTrap 3.00,4.00,0.00,90.00:\r\n");
  auto* game = dynamic_cast<Game*>(world->GetObjectByNumber(1));
  ASSERT_NE(game, nullptr);
  GamePropertiesDialog page;
  ASSERT_NE(page.Create(owner, game), nullptr);
  HWND dlg = page.m_hWnd;
  ShowWindow(dlg, SW_SHOWNA);
  EXPECT_EQ(Selected(dlg, IDC_GAME_KIND, CB_GETCURSEL), game->KindList().FindByImage(L"rabbit"));
  EXPECT_EQ(Selected(dlg, IDC_GAME_POINTS, LB_GETCOUNT), 1);
  EXPECT_EQ(vk::testing::GetText(dlg, IDC_GAME_X), L"3.00");
  EXPECT_EQ(vk::testing::GetText(dlg, IDC_GAME_HEIGHT), L"0.00m");
  EXPECT_TRUE(vk::testing::IsVisible(dlg, IDC_GAME_DELAY));
  EXPECT_EQ(vk::testing::GetText(dlg, IDC_GAME_DELAY), L"1.50");
  EXPECT_EQ(game->GetSelectedPoint(), 0);
  EXPECT_EQ(game->Slider().GetValue(), 10);
  const int step = world->GetUndoIndex();

  // "+": a point 1 m on in x and y; the game point now flies.
  vk::testing::Click(dlg, IDC_GAME_ADD_POINT);
  ASSERT_TRUE(game->IsDefined());
  ASSERT_EQ(game->GetFlight()->PointCount(), 2);
  EXPECT_FLOAT_EQ(game->GetFlight()->Point(1)->position[0], 4);
  EXPECT_FLOAT_EQ(game->GetFlight()->Point(1)->position[1], 5);
  EXPECT_FLOAT_EQ(game->GetFlight()->Point(1)->time, 2);
  EXPECT_EQ(Selected(dlg, IDC_GAME_POINTS, LB_GETCOUNT), 2);
  EXPECT_EQ(Selected(dlg, IDC_GAME_POINTS, LB_GETCURSEL), 1);
  EXPECT_EQ(game->GetSelectedPoint(), 1);
  EXPECT_FALSE(vk::testing::IsVisible(dlg, IDC_GAME_DELAY));
  EXPECT_EQ(world->GetUndoIndex(), step + 1);
  ASSERT_FALSE(f.sideBar.previewed.empty());
  EXPECT_EQ(f.sideBar.previewed.back(), game);

  // The canvas's point under the cursor selects the page's row.
  SendMessageW(dlg, GamePropertiesDialog::kSelectOrGreyMessage, kControlGamePoints, 0);
  EXPECT_EQ(Selected(dlg, IDC_GAME_POINTS, LB_GETCURSEL), 0);
  EXPECT_EQ(game->GetSelectedPoint(), 0);

  vk::testing::SelectComboIndex(dlg, IDC_GAME_KIND, game->KindList().FindByImage(L"pheasantlr"));
  EXPECT_EQ(std::wstring(game->GetTargetName().View()), L"pheasantlr");
  EXPECT_EQ(game->FrameCount(), 8);
  EXPECT_EQ(world->GetUndoIndex(), step + 2);
  EXPECT_NE(world->WriteLayout().Find(L"#Game 0,1,\"Trap 1\", ,0.06,\"pheasantlr\",8,"), -1);
  std::vector<unsigned> pixels;
  EXPECT_TRUE(vk::testing::SavePrintedScreenshot(dlg, "designer_game_page.png", &pixels));

  // "-" on the second point: one point is no flight.
  vk::testing::SelectListIndex(dlg, IDC_GAME_POINTS, 1);
  vk::testing::Click(dlg, IDC_GAME_REMOVE_POINT);
  EXPECT_FALSE(game->IsDefined());
  EXPECT_EQ(Selected(dlg, IDC_GAME_POINTS, LB_GETCOUNT), 1);
  EXPECT_TRUE(vk::testing::IsVisible(dlg, IDC_GAME_DELAY));
  EXPECT_EQ(world->GetUndoIndex(), step + 3);
  page.DestroyWindow();
  EXPECT_TRUE(ui.boxes().empty());
}

}  // namespace
}  // namespace designer::testing
