// The projector window under Wine: placed on a projector monitor, its place kept in the settings,
// hidden (not destroyed) by closing, the end of a target asked of the main window once, and the
// animation loop drawing a clay on its thread. Pixels are read from a memory copy of the view.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/app_data.h"
#include "platform/testing/dialog_harness.h"
#include "projector/win/projector_window.h"
#include "projector_window_fakes.h"
#include "win_test_support.h"

namespace vk::testing {
namespace {

class ProjectorTopWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    started.app->ProjDisplayOptions = CProjectorView::kShowClays | CProjectorView::kShowTextBlocks;
    started.app->ShooterToWall = 2.25f;
    started.app->ShooterHeight = 1.7f;
    started.app->ClaySizeMultiplier = 1.0;
    frame.duration = 1.0f;
    window = std::make_unique<CProjectorWindow>(*started.app, CString(), engine);
    ASSERT_NE(window->CreateOn(nullptr, RECT{40, 40, 680, 520}, L"Projector", true), nullptr);
    window->View().Attach(&frame, &window->Core());
    window->Core().SetFrame(&frame);
  }
  void TearDown() override { window.reset(); }

  // The view's client area painted into a memory bitmap (never read from the screen).
  std::vector<std::uint32_t> PrintView(int& width, int& height) {
    HWND view = window->ViewWindow().m_hWnd;
    RECT r{};
    GetClientRect(view, &r);
    width = r.right;
    height = r.bottom;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    SendMessageW(view, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND);
    GdiFlush();
    std::memcpy(pixels.data(), bits, pixels.size() * 4);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
  }

  StartedApp started;
  FakeWindowFrame frame;
  FakeWindowEngine engine;
  std::unique_ptr<CProjectorWindow> window;
};

TEST_F(ProjectorTopWindow, GoesMaximisedOntoTheProjectorMonitor) {
  FakeMonitors monitors;
  monitors.adapters = {{1}, {1}};
  monitors.monitors = {{PixelRect{0, 0, 1280, 1024}, nullptr}, {PixelRect{1280, 0, 2304, 768}, nullptr}};
  window->ShowWindow(SW_SHOWNORMAL);
  ASSERT_EQ(window->PlaceOnProjectorMonitor(monitors), 1);
  EXPECT_TRUE(window->Placed());
  EXPECT_TRUE(window->IsZoomed());
  EXPECT_EQ(started.app->ProjViewState, 2);
  // On this one-monitor display Wine keeps the window on the screen it has: the monitor chosen
  // is what is checked here.
  EXPECT_EQ(window->Core().ProjectorRect().left, 1280);
  EXPECT_EQ(window->Core().ActiveMonitorCount(), 1);
  // Closing hides it, maximised: state 3; the window stays.
  window->SendMessage(WM_CLOSE);
  EXPECT_TRUE(window->IsWindow());
  EXPECT_FALSE(window->IsWindowVisible());
  EXPECT_EQ(started.app->ProjViewState, 3);
}

TEST_F(ProjectorTopWindow, KeepsItsPlaceAndFindsNoProjectorOnOneMonitor) {
  FakeMonitors one;
  one.monitors = {{PixelRect{0, 0, 1280, 1024}, nullptr}};
  window->ShowWindow(SW_SHOWNORMAL);
  EXPECT_EQ(window->PlaceOnProjectorMonitor(one), 0);
  EXPECT_FALSE(window->IsZoomed());
  window->SetWindowPos(nullptr, 60, 70, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(started.app->ProjViewLeft, 60);
  EXPECT_EQ(started.app->ProjViewTop, 70);
  EXPECT_EQ(started.app->ProjViewWidth, 500);
  EXPECT_EQ(started.app->ProjViewState, 1);
  // The view fills the client area.
  RECT client{}, view{};
  window->GetClientRect(&client);
  window->ViewWindow().GetClientRect(&view);
  EXPECT_EQ(view.right, client.right);
  EXPECT_EQ(window->View().Client().bottom, client.bottom);
  window->SendMessage(WM_CLOSE);
  EXPECT_EQ(started.app->ProjViewState, 0);
}

TEST_F(ProjectorTopWindow, TheEndOfTheTargetGoesToTheMainWindow) {
  window->PostEndTarget();
  PumpUntil([&] { return frame.endTargets.load() > 0; }, 2000);
  EXPECT_EQ(frame.endTargets.load(), 1);
}

TEST_F(ProjectorTopWindow, AClayFliesAcrossTheViewOnTheAnimationThread) {
  window->ShowWindow(SW_SHOWNORMAL);
  window->View().SetIncrementalDrawing(true);
  window->Core().LaunchTarget(&frame, 1, 0, 0, 1.0, 0, 0);
  window->View().SetIncrementalDrawing(true);
  RedrawWindow(window->ViewWindow().m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  window->Core().BeginSession(&frame);
  ASSERT_TRUE(window->Core().AnimationRunning());
  PumpUntil([] { return false; }, 400);
  window->Core().StartTarget(&frame);
  EXPECT_FALSE(window->Core().AnimationRunning());
  EXPECT_GT(window->Core().FramesPerSecond(), 20);
  // Paced at 120 a second; the first update comes at once, which over the loop's 0.4 s or so is
  // up to 2.5 a second more (122 was seen).
  EXPECT_LE(window->Core().FramesPerSecond(), 123);
  // The grey wall is there in a painted copy of the view.
  int w = 0, h = 0;
  const std::vector<std::uint32_t> pixels = PrintView(w, h);
  ASSERT_GT(w, 100);
  EXPECT_EQ(pixels[static_cast<std::size_t>(h / 2) * static_cast<std::size_t>(w) + 5] & 0xFFFFFFu, 0x808080u);
}

}  // namespace
}  // namespace vk::testing
