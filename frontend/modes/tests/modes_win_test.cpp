// The target modes under Wine: every shipped layout loads with the real game objects (pictures
// through GDI+ from the install folder), and a window draws a bird with its hit zones, kept as
// bin\screenshots\game_bird_zones.png and checked by pixel.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "modes/game_target.h"
#include "modes/win/game_pictures_win.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "sessions/win/card_graphics.h"

namespace {

std::vector<std::wstring> ShippedLayouts() {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const CString pattern = TheAppData.InstallFilePath(L"Layouts4\\*.wdf");
  HANDLE h = FindFirstFileW(pattern.GetString(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do names.emplace_back(found.cFileName);
  while (FindNextFileW(h, &found));
  FindClose(h);
  return names;
}

struct GameModes : ::testing::Test {
  vk::testing::UiRecorder ui;  // the flight reader's warnings would be boxes
  void SetUp() override {
    TheAppData.SetDefaults(2);
    TheAppData.BuildFilePaths();
  }
};

TEST_F(GameModes, EveryShippedLayoutLoadsWithTheGameObjects) {
  WinGameModes modes(TheAppData);
  const std::vector<std::wstring> names = ShippedLayouts();
  ASSERT_GE(names.size(), 5U);
  for (const std::wstring& name : names) {
    CWorldDefinition layout(TheAppData);
    const CString path = TheAppData.InstallFilePath((L"Layouts4\\" + name).c_str());
    EXPECT_EQ(layout.Load(path.GetString(), 0), CWorldDefinition::kLoadOk) << std::string(name.begin(), name.end());
    for (int i = 0; i < layout.GetScoringRuleCount(); ++i) EXPECT_NE(layout.GetScoringRule(i)->AsGameTarget(), nullptr);
  }
  EXPECT_TRUE(ui.boxes().empty());

  // The woodland layout: both birds fly (a flight file and an inline flight), with pictures.
  CWorldDefinition woodland(TheAppData);
  ASSERT_EQ(woodland.Load(TheAppData.InstallFilePath(L"Layouts4\\woodland-game.wdf").GetString(), 0), 0);
  ASSERT_EQ(woodland.GetScoringRuleCount(), 2);
  for (int i = 0; i < 2; ++i) {
    CGameTarget* bird = woodland.GetScoringRule(i)->AsGameTarget();
    EXPECT_GE(bird->AttachFlight(&woodland), 4) << i;
    ASSERT_NE(bird->GetImage(0, 0), nullptr);
    EXPECT_EQ(bird->GetImage(0, 0)->Width(), 128) << i;
    EXPECT_NE(bird->GetHitModel(), &bird->OwnHitSet()) << i;  // the layout's named zones
  }
}

// A window that paints a bird's picture with its zones over it.
struct BirdWindow {
  const GdiplusGamePicture* picture = nullptr;
  std::vector<DrawStep> zones;
  static LRESULT CALLBACK Proc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
      auto* self = reinterpret_cast<BirdWindow*>(GetWindowLongPtrW(w, GWLP_USERDATA));
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      if (self != nullptr) {
        Gdiplus::Graphics graphics(dc);
        Gdiplus::SolidBrush background(Gdiplus::Color(255, 255, 255, 255));
        graphics.FillRectangle(&background, 0, 0, 256, 256);
        graphics.DrawImage(self->picture->Bitmap(), 0, 0, 256, self->picture->Height() * 2);
        CardFonts fonts;
        DrawCardSteps(graphics, dc, self->zones, fonts);
      }
      EndPaint(w, &ps);
      return 0;
    }
    return DefWindowProcW(w, message, wParam, lParam);
  }
};

TEST_F(GameModes, ABirdWithItsZonesInAWindow) {
  WinGameModes modes(TheAppData);
  CWorldDefinition woodland(TheAppData);
  ASSERT_EQ(woodland.Load(TheAppData.InstallFilePath(L"Layouts4\\woodland-game.wdf").GetString(), 0), 0);
  CGameTarget* bird = woodland.GetScoringRule(0)->AsGameTarget();
  ASSERT_NE(bird, nullptr);
  BirdWindow paint;
  paint.picture = dynamic_cast<const GdiplusGamePicture*>(bird->GetImage(0, 0));
  ASSERT_NE(paint.picture, nullptr);
  ASSERT_NE(paint.picture->Bitmap(), nullptr);
  // The picture is 128 pixels for 0.35 m, drawn twice as large.
  const float height = static_cast<float>(paint.picture->Height() * 2);

  WNDCLASSW c{};
  c.lpfnWndProc = BirdWindow::Proc;
  c.hInstance = GetModuleHandleW(nullptr);
  c.lpszClassName = L"VkGameBirdTest";
  c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  RegisterClassW(&c);
  HWND window = CreateWindowExW(WS_EX_TOPMOST, L"VkGameBirdTest", L"", WS_POPUP | WS_VISIBLE, 0, 0, 256,
                                static_cast<int>(height), nullptr, nullptr, c.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&paint));
  CreateDirectoryA("screenshots", nullptr);
  auto paintWith = [&](unsigned flags, const char* screenshot) {
    paint.zones.clear();
    bird->GetHitModel()->Draw(paint.zones, ShapeRect{0, 0, 256, height}, bird->GetImageWidth(), 0, flags);
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    vk::testing::PumpMessages();
    EXPECT_TRUE(vk::testing::SaveScreenshot(window, screenshot));
  };
  const double scale = 256 / bird->GetImageWidth();
  const int aimX = static_cast<int>(0.175 * scale), aimY = static_cast<int>(height - 0.14 * scale);

  // Opaque: the zones in list order, so the circle (radius 0.06 m) covers the aim point's dot.
  paintWith(0, "screenshots\\game_bird_zones_opaque.png");
  ASSERT_EQ(paint.zones.size(), 3U);  // aim point, circle, polygon
  EXPECT_EQ(vk::testing::PixelRgb(window, aimX, aimY), 0xC0C0C0U);
  EXPECT_EQ(vk::testing::PixelRgb(window, aimX + static_cast<int>(0.04 * scale), aimY), 0xC0C0C0U);
  // On the polygon's left edge (x 0.02 m) below the circle: the grey outline.
  EXPECT_EQ(vk::testing::PixelRgb(window, static_cast<int>(0.02 * scale), static_cast<int>(height - 0.09 * scale)),
            0xC0C0C0U);
  // Far from every zone, at the top right: the window's white.
  EXPECT_EQ(vk::testing::PixelRgb(window, 250, 2), 0xFFFFFFU);

  // Half transparent (flags bit 20): the cyan dot shows through the circle's grey.
  paintWith(kShapesTranslucent, "screenshots\\game_bird_zones.png");
  const unsigned blend = vk::testing::PixelRgb(window, aimX, aimY);
  EXPECT_NEAR(static_cast<int>(blend >> 16), 96, 8);
  EXPECT_NEAR(static_cast<int>((blend >> 8) & 0xFF), 224, 8);
  EXPECT_NEAR(static_cast<int>(blend & 0xFF), 224, 8);
  DestroyWindow(window);
}

}  // namespace
