// The game properties page under Wine on a recording game point: the kind list with its names and
// picture, "+" and "-", the point's time and speed, the designer's messages; screenshot
// bin\screenshots\game_properties.png (painted into memory).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/win/message_section.h"
#include "modes/game_object_editing.h"
#include "modes/win/game_flight_control.h"
#include "modes/win/game_pictures_win.h"
#include "modes/win/game_properties_dlg.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"

namespace {

using vk::testing::Utf8;

// A game point that keeps its flight as the designer's would and records every call.
class RecordingGame : public GameObjectEditing {
 public:
  // The three points mix the timings: a speed of 8 at point 0, time 2 at point 1 and a speed of 6
  // at point 2. Each SetPointVelocity follows the AppendPoint of its point, because a velocity for
  // an index the flight does not have yet would be ignored.
  explicit RecordingGame(const GameModeContext& gameContext)
      : context(&gameContext), flight(std::make_unique<CGameFlight>(gameContext)) {
    AddBuiltInGameKinds(kinds);
    flight->AppendPoint(1, 2, 0.5f, kGameTimingSpeed, 0);
    flight->SetPointVelocity(0, 8);
    flight->AppendPoint(5, 2, 1.5f, kGameTimingAbsolute, 2);
    flight->AppendPoint(9, 4, 1.5f, kGameTimingSpeed, 0);
    flight->SetPointVelocity(2, 6);
  }
  const GameModeContext* context;
  std::vector<std::string> calls;
  GameList kinds;
  double position[3] = {3, 4, 0.25};  // the game point's own, without a flight
  std::unique_ptr<CGameFlight> flight;
  CString image = L"ducklr";
  int frames = 8;
  double delay = 1.0;
  // Starts at -1, which is no row of the point list, so a test that reads 0 here knows the page
  // really called SetCurrentPoint. The slider starts at -1 for the same reason.
  int current = -1;
  double slider = -1;

  GameList& KindList() override { return kinds; }
  double GetDelay() const override { return delay; }
  void SetDelay(double seconds) override { delay = seconds; }
  CGameFlight* Flight() override { return flight.get(); }
  int FrameCount() const override { return frames; }
  void SetCurrentPoint(int index) override { current = index; }
  // Makes the flight on demand, so "+" also works after a test has reset it. The call is logged
  // through std::to_string, which prints six decimals; that is why the tests expect text such as
  // "add 10.000000".
  void AddFlightPoint(double x, double y, double z) override {
    if (!flight) flight = std::make_unique<CGameFlight>(*context);
    calls.push_back("add " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
    flight->AppendPoint(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), kGameTimingNone, 0);
  }
  // The call is logged even when there is no flight, so a test sees the request whether or not it
  // had an effect.
  void RemoveFlightPoint(int index) override {
    calls.push_back("remove " + std::to_string(index));
    if (flight) flight->RemovePoint(index);
  }
  // A negative index is read as point 0. Without a flight, or when Point gives null, the answer is
  // the game point's own position, here (3, 4, 0.25).
  void GetPoint(double& x, double& y, double& z, int index) override {
    const GameFlightPoint* p = flight ? flight->Point(index < 0 ? 0 : index) : nullptr;
    x = p ? p->position[0] : position[0];
    y = p ? p->position[1] : position[1];
    z = p ? p->position[2] : position[2];
  }
  // An empty flight gives index -1 here, which GetPoint turns into 0 and then into the game
  // point's own position.
  void GetLastPosition(double& x, double& y, double& z) override {
    GetPoint(x, y, z, flight ? flight->PointCount() - 1 : 0);
  }
  CString GetTargetName() override { return image; }
  // Image and frame count change together, because the page asks for them separately through
  // GetTargetName and FrameCount and would otherwise combine the new kind with the old count.
  void SetKind(const GameListEntry& entry) override {
    calls.push_back("kind " + Utf8(entry.image.GetString()));
    image = entry.image;
    frames = entry.frames;
  }
  void Refresh() override {}
  void SetSliderPosition(double position) override { slider = position; }
  void SetSliderMarker(double, double) override {}
  void ClearPreview() override { calls.emplace_back("clear preview"); }
  void ShowGamePreview() override { calls.emplace_back("show preview"); }
  void RepaintCanvas() override {}
};

// Members are destroyed in reverse order, so the page goes first, then the game it was given as a
// raw pointer, then the modes whose context the game points to. Keep that order when adding
// members.
struct PropertiesPage : ::testing::Test {
  vk::testing::UiRecorder ui;
  HWND sideBar = nullptr;
  std::unique_ptr<WinGameModes> modes;
  std::unique_ptr<RecordingGame> game;
  std::unique_ptr<GamePropertiesDialog> page = std::make_unique<GamePropertiesDialog>();

  // The steps depend on each other: the message section is found through the install folder and
  // supplies the kind names, the picture control's class must be registered before a page that
  // holds one is created, and the game needs the context of the modes.
  void SetUp() override {
    TheAppData.SetDefaults(2);
    TheAppData.BuildFilePaths();
    // Metric units are set explicitly because the tests compare texts such as "0.50m".
    TheAppData.ImperialMeasures = 0;
    ASSERT_TRUE(LoadRootMessageSection(TheAppData.installFolder, L"eng"));
    CInteractivePictureControl::RegisterControlClass();
    modes = std::make_unique<WinGameModes>(TheAppData);
    game = std::make_unique<RecordingGame>(modes->Context());
    sideBar = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 420, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(page->Create(sideBar, game.get()), nullptr);
    page->ShowWindow(SW_SHOW);
    vk::testing::PumpMessages();
  }
  // If an ASSERT in SetUp failed, the page may have no window, hence the test of m_hWnd. The page
  // is destroyed before sideBar, since destroying a parent window destroys its children as well.
  void TearDown() override {
    if (page->m_hWnd) page->DestroyWindow();
    DestroyWindow(sideBar);
  }
  // The index in the kind list is also used as the combo box row, so the tests rely on the box
  // keeping the list's order.
  int KindIndex(const wchar_t* image) const { return game->kinds.FindByImage(image); }
};

TEST_F(PropertiesPage, OpensOnTheFirstPointWithTheKindsNamesAndPicture) {
  HWND dlg = page->m_hWnd;
  EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_GAME_KIND, CB_GETCOUNT, 0, 0), game->kinds.Count());
  EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_GAME_KIND, CB_GETCURSEL, 0, 0), KindIndex(L"ducklr"));
  wchar_t name[100] = {};
  SendDlgItemMessageW(dlg, IDC_GAME_KIND, CB_GETLBTEXT, KindIndex(L"ducklr"), reinterpret_cast<LPARAM>(name));
  EXPECT_EQ(Utf8(name), "Duck, flying to the right");  // "!209" of the page's section
  EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_GAME_POINTS, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_GAME_POINTS, LB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(game->current, 0);
  // This comes to 12.5; it also shows that opening the page positions the slider without a click.
  EXPECT_DOUBLE_EQ(game->slider, (0.5 + 2) / 0.2);
  EXPECT_EQ(vk::testing::GetText(dlg, IDC_GAME_X), L"1.00");
  EXPECT_EQ(vk::testing::GetText(dlg, IDC_GAME_HEIGHT), L"0.50m");
  EXPECT_EQ(vk::testing::GetText(dlg, IDC_GAME_VELOCITY), L"8.00");
  EXPECT_FALSE(vk::testing::IsVisible(dlg, IDC_GAME_REMOVE_POINT));  // not for the launch point
  EXPECT_FALSE(vk::testing::IsEnabled(dlg, IDC_GAME_TIME));
  EXPECT_FALSE(vk::testing::IsVisible(dlg, IDC_GAME_DELAY));  // a game point with a flight
  EXPECT_NE(vk::testing::GetText(dlg, IDC_GAME_HINT), L"");
  EXPECT_NE(Utf8(page->PicturePath().GetString()).find("Images\\Game\\ducklr_1.png"), std::string::npos);

  // A kind chosen reaches the game point; the picture is its first frame.
  vk::testing::SelectComboIndex(dlg, IDC_GAME_KIND, KindIndex(L"boar"));
  // Stops the test here if nothing was recorded, because back() on an empty vector is undefined.
  ASSERT_FALSE(game->calls.empty());
  EXPECT_EQ(game->calls.back(), "kind boar");
  // The boar's file has no frame number, while ducklr and deerlr load a file ending in "_1".
  EXPECT_NE(Utf8(page->PicturePath().GetString()).find("Images\\Game\\boar.png"), std::string::npos);
  vk::testing::SelectComboIndex(dlg, IDC_GAME_KIND, KindIndex(L"deerlr"));
  EXPECT_EQ(game->calls.back(), "kind deerlr");
  EXPECT_NE(Utf8(page->PicturePath().GetString()).find("Images\\Game\\deerlr_1.png"), std::string::npos);
  auto* picture = CInteractivePictureControl::FromHandle(GetDlgItem(dlg, IDC_GAME_PICTURE));
  ASSERT_NE(picture, nullptr);
  EXPECT_GT(picture->PictureSize().cx, 0);  // the shipped picture was read
  EXPECT_TRUE(ui.boxes().empty());

  // The result is not looked at, because the call also fails when the folder is already there. If
  // it could not be made, saving the screenshot below fails instead.
  CreateDirectoryA("screenshots", nullptr);
  ASSERT_TRUE(vk::testing::SavePrintedScreenshot(dlg, "screenshots\\game_properties.png"));
}

// The image is written straight into the game, past SetKind, and the click on "+" makes the page
// ask for the name again. The second half proves that a refused name does not block the next plain
// one.
TEST_F(PropertiesPage, AKindNameFromTheLayoutNeverLeavesThePicturesFolder) {
  // A crafted layout names its game's picture with a path; the page loads nothing for it.
  game->image = L"..\\..\\velkora";
  vk::testing::Click(page->m_hWnd, IDC_GAME_ADD_POINT);
  EXPECT_TRUE(page->PicturePath().IsEmpty());
  game->image = L"boar";
  vk::testing::Click(page->m_hWnd, IDC_GAME_ADD_POINT);
  // The check stops before any frame number or extension: just the image was replaced, so the game
  // still reports the 8 frames of the duck.
  EXPECT_NE(Utf8(page->PicturePath().GetString()).find("Images\\Game\\boar"), std::string::npos);
}

// The last point is (9, 4, 1.5), so "+" has to ask for (10, 5, 1.5). The recorded order matters
// too: the point is added first, then the old preview is cleared and a new one shown, so that the
// preview includes the new point.
TEST_F(PropertiesPage, PlusAndMinusReachTheGamePoint) {
  HWND dlg = page->m_hWnd;
  vk::testing::Click(dlg, IDC_GAME_ADD_POINT);
  ASSERT_FALSE(game->calls.empty());
  // 1 m further in x and y than the last point, at its height.
  EXPECT_EQ(game->calls[0], "add 10.000000 5.000000 1.500000");
  EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_GAME_POINTS, LB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_GAME_POINTS, LB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(game->current, 3);
  EXPECT_EQ(game->calls[1], "clear preview");
  EXPECT_EQ(game->calls[2], "show preview");
  // The new point 3 is selected now, and unlike the launch point it can be removed and given a
  // time.
  EXPECT_TRUE(vk::testing::IsVisible(dlg, IDC_GAME_REMOVE_POINT));
  EXPECT_TRUE(vk::testing::IsEnabled(dlg, IDC_GAME_TIME));

  vk::testing::SelectListIndex(dlg, IDC_GAME_POINTS, 2);
  // Forgets the calls made so far, so that calls[0] below is the first one caused by the click on
  // "-".
  game->calls.clear();
  vk::testing::Click(dlg, IDC_GAME_REMOVE_POINT);
  ASSERT_FALSE(game->calls.empty());
  EXPECT_EQ(game->calls[0], "remove 2");
  // Four points less one leaves three rows, and the selection steps from 2 back to 1.
  EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_GAME_POINTS, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_GAME_POINTS, LB_GETCURSEL, 0, 0), 1);  // the point before it
  EXPECT_EQ(game->current, 1);
}

// Typing into a field changes the flight at once, without an OK button. Point 2 goes from speed 6
// to no timing and on to speed 7.5, so a valid number brings the speed timing back.
TEST_F(PropertiesPage, TimeAndSpeedOfThePoint) {
  HWND dlg = page->m_hWnd;
  vk::testing::SelectListIndex(dlg, IDC_GAME_POINTS, 2);
  EXPECT_EQ(vk::testing::GetText(dlg, IDC_GAME_VELOCITY), L"6.00");
  EXPECT_EQ(game->flight->Point(2)->kind, kGameTimingSpeed);
  // A speed that is no number clears the point's speed.
  vk::testing::SetText(dlg, IDC_GAME_VELOCITY, L"abc");
  EXPECT_EQ(game->flight->Point(2)->kind, kGameTimingNone);
  vk::testing::SetText(dlg, IDC_GAME_VELOCITY, L"7.5");
  EXPECT_EQ(game->flight->Point(2)->kind, kGameTimingSpeed);
  EXPECT_FLOAT_EQ(game->flight->Point(2)->speed, 7.5f);

  // Point 1's time from 2 to 3: the later timed points move with it.
  vk::testing::SelectListIndex(dlg, IDC_GAME_POINTS, 1);
  EXPECT_EQ(vk::testing::GetText(dlg, IDC_GAME_TIME), L"2.00");
  EXPECT_FLOAT_EQ(game->flight->Point(1)->time, 2);  // showing the point changed nothing
  vk::testing::SetText(dlg, IDC_GAME_TIME, L"3");
  EXPECT_FLOAT_EQ(game->flight->Point(1)->time, 3);

  // The designer's messages: a point selected, a field greyed with its text, back to black.
  SendMessageW(dlg, GamePropertiesDialog::kSelectOrGreyMessage, IDC_GAME_POINTS, 2);
  EXPECT_EQ(game->current, 2);
  // The control in wParam decides how lParam is read: a row index for the point list, a pointer to
  // the text for a field. SendMessageW returns after the message is handled, so a pointer to a
  // literal or a local buffer lives long enough.
  SendMessageW(dlg, GamePropertiesDialog::kSelectOrGreyMessage, IDC_GAME_X, reinterpret_cast<LPARAM>(L"4.25"));
  EXPECT_EQ(vk::testing::GetText(dlg, IDC_GAME_X), L"4.25");
  SendMessageW(dlg, GamePropertiesDialog::kNormalColourMessage, IDC_GAME_X, 0);
}

// SetUp opened the page on a game with a flight, so the window is destroyed before the flight is
// reset; the page then never shows points that are gone. A second page opens on the changed game.
TEST_F(PropertiesPage, AGamePointWithoutFlightShowsItsDelay) {
  page->DestroyWindow();
  game->flight.reset();
  page = std::make_unique<GamePropertiesDialog>();
  ASSERT_NE(page->Create(sideBar, game.get()), nullptr);
  page->ShowWindow(SW_SHOW);
  HWND dlg = page->m_hWnd;
  // The single row stands for the game point itself, since there is no flight to list.
  EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_GAME_POINTS, LB_GETCOUNT, 0, 0), 1);
  EXPECT_TRUE(vk::testing::IsVisible(dlg, IDC_GAME_DELAY));
  EXPECT_FALSE(vk::testing::IsVisible(dlg, IDC_GAME_TIME));
  EXPECT_EQ(vk::testing::GetText(dlg, IDC_GAME_DELAY), L"1.00");
  EXPECT_EQ(vk::testing::GetText(dlg, IDC_GAME_X), L"3.00");  // the game point's own place
  vk::testing::SetText(dlg, IDC_GAME_DELAY, L"2.5");
  EXPECT_DOUBLE_EQ(game->delay, 2.5);
  // "+" on a game point without a flight: 1 m on from its own place; the flight is made.
  vk::testing::Click(dlg, IDC_GAME_ADD_POINT);
  ASSERT_FALSE(game->calls.empty());
  // The game's own place (3, 4, 0.25) moved by 1 m in x and y, with its height kept.
  EXPECT_EQ(game->calls[0], "add 4.000000 5.000000 0.250000");
  // The click created a flight, so the delay field gives way as it does for a game that had one
  // from the start.
  EXPECT_FALSE(vk::testing::IsVisible(dlg, IDC_GAME_DELAY));
}

}  // namespace
