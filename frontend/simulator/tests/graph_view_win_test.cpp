// The 3D view's window under Wine, with the real engine library beside the test: the starter
// layout in the front, stand and above views with the overlay, the world library's functions,
// and a click on the button strip reaching the main window. Frames are read back from the
// overlay (after the view's own drawing) and kept as screenshots in bin\screenshots.
#include <gtest/gtest.h>
#include <windows.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/user_details.h"
#include "data/world_definition.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "loader_with_stand_ins.h"
#include "quiet_main_window.h"
#include "modes/game_target.h"
#include "modes/win/game_pictures_win.h"
#include "simulator/win/system_simulator_platform.h"
#include "simulator/win/vk_graph_view.h"

namespace {

struct Frame {
  int width = 0, height = 0;
  std::vector<unsigned> rgb;  // 0x00RRGGBB, rows top first
  unsigned At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

int Red(unsigned p) { return static_cast<int>(p >> 16) & 0xFF; }
int Green(unsigned p) { return static_cast<int>(p >> 8) & 0xFF; }
int Blue(unsigned p) { return static_cast<int>(p) & 0xFF; }

// The system's loader, with a stand-in for a required entry of another family that the real
// library may lack (the flight sound's settings); the view does not use it.
std::uint16_t VKAPI NoFlightSound(const FlightSoundSettings*) { return 0; }
LoaderWithStandIns g_loader({{"VKSound", reinterpret_cast<void*>(&NoFlightSound)}});

// The view, reading each frame after its overlay is drawn.
class RecordingView : public CVKGraphView {
 public:
  RecordingView() : CVKGraphView(TheAppData, g_loader) {}
  Frame frame;
  int frames = 0;
  int DrawOverlay(void* dc, const std::int32_t* client, unsigned stage) override {
    const int result = GraphView::DrawOverlay(dc, client, stage);
    if (stage == 0 && client) {
      ++frames;
      frame.width = client[2] - client[0];
      frame.height = client[3] - client[1];
      std::vector<unsigned char> raw(static_cast<size_t>(frame.width) * frame.height * 4);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
      frame.rgb.assign(static_cast<size_t>(frame.width) * frame.height, 0);
      for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
          const unsigned char* p = &raw[(static_cast<size_t>(frame.height - 1 - y) * frame.width + x) * 4];
          frame.rgb[static_cast<size_t>(y) * frame.width + x] = (p[0] << 16) | (p[1] << 8) | p[2];
        }
    }
    return result;
  }
  bool Save(const char* name) const {
    CreateDirectoryA("screenshots", nullptr);
    return vk::testing::WritePng(std::string("screenshots\\") + name, frame.width, frame.height, frame.rgb.data());
  }
};

class Main : public QuietMainWindow {
 public:
  HWND window = nullptr;
  CWorldDefinition* layout = nullptr;
  CUserDetails* shooter = nullptr;
  int AcceptShot(int, const void*) override { return 0; }
  void* GetMainWindowHandle() override { return window; }
  void* GetMessageWindowHandle() override { return window; }
  CWorldDefinition* GetLayout() override { return layout; }
  int GetCurrentStand() override { return 3; }
  int GetCurrentStation() override { return 3; }
  CUserDetails* GetShooter(int) override { return shooter; }
};

// At the screen's bottom right and below every other window: tests running beside this one read
// their own windows' pixels from the screen, while this one reads its frames from GL.
HWND MakeFrame(int width, int height) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW c{};
    c.lpfnWndProc = DefWindowProcW;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"VkViewTestFrame";
    RegisterClassW(&c);
    registered = true;
  }
  const int x = GetSystemMetrics(SM_CXSCREEN) - width, y = GetSystemMetrics(SM_CYSCREEN) - height;
  HWND w = CreateWindowExW(WS_EX_NOACTIVATE, L"VkViewTestFrame", L"", WS_POPUP | WS_CLIPCHILDREN, x, y, width, height,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  vk::testing::PumpMessages();
  return w;
}

// The share of pixels of a region that the test calls ground (green above red and blue).
double GroundShare(const Frame& f, int top, int bottom) {
  int ground = 0, all = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < f.width; x += 4) {
      const unsigned p = f.At(x, y);
      ++all;
      if (Green(p) > Red(p) + 10 && Green(p) > Blue(p) + 10) ++ground;
    }
  return all ? static_cast<double>(ground) / all : 0;
}

struct ViewWindow : ::testing::Test {
  vk::testing::UiRecorder ui;
  HWND frameWindow = nullptr;
  RecordingView view;
  CWorldDefinition layout{TheAppData};
  CUserDetails shooter{TheAppData, L"Ann"};
  Main main;
  static constexpr int kWidth = 480, kHeight = 360;

  void SetUp() override {
    TheAppData.SetDefaults(2);
    TheAppData.BuildFilePaths();
    frameWindow = MakeFrame(kWidth, kHeight);
    RECT r{0, 0, kWidth, kHeight};
    ASSERT_NE(view.Create(frameWindow, &r), nullptr);
    ASSERT_TRUE(view.EngineLoaded());
    ASSERT_EQ(layout.Load(TheAppData.starterLayoutFile.GetString(), 0), CWorldDefinition::kLoadOk);
    shooter.eyeHeight = 1.7;
    main.window = frameWindow;
    main.layout = &layout;
    main.shooter = &shooter;
  }
  void TearDown() override {
    view.DestroyWindow();
    DestroyWindow(frameWindow);
    vk::testing::PumpMessages();
  }
};

TEST_F(ViewWindow, TheStarterLayoutInTheThreeViewsWithItsOverlay) {
  wchar_t before[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, before);
  ASSERT_TRUE(view.LoadWorld(TheAppData.starterLayoutFile.GetString(), 0));
  wchar_t after[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, after);
  EXPECT_STREQ(before, after);
  view.SetWorldExtent(layout);
  view.SetEnvironment(nullptr, -1);
  view.SetMainFrame(&main);
  ASSERT_GE(layout.GetStandCount(), 3);
  view.ShowShooter(&layout, &shooter, 3, 3, 0.3f);

  view.SetFrontView();
  ASSERT_GT(view.frames, 0);
  ASSERT_EQ(view.frame.width, kWidth);
  EXPECT_GT(GroundShare(view.frame, kHeight * 2 / 3, kHeight), 0.5);  // the ground below the horizon
  EXPECT_LT(GroundShare(view.frame, 0, 20), 0.1);                     // sky at the top
  EXPECT_TRUE(view.Save("view_front.png"));

  view.SetOverlayMode(1, false);
  view.SetMessage(L"*0*Hit!|1.20m behind\r\n*1*Distance|28.40m\r\n*1*Time| 0.42s", L"Stand 3", 0);
  view.SetStatusText(L"Call for your target when ready");
  view.SetSelection(512 | 1);
  view.SetFrontView();
  const graph_view::OverlayRects& rects = view.HitRects();
  ASSERT_FALSE(graph_view::IsEmpty(rects.titleBand));
  ASSERT_FALSE(graph_view::IsEmpty(rects.helpBox[0]));
  ASSERT_FALSE(graph_view::IsEmpty(rects.buttonStrip));
  // The band is blue, the help box white, the strip's buttons navy, the status box darkened.
  const unsigned band = view.frame.At(rects.titleBand.left + 3, rects.titleBand.bottom - 3);
  EXPECT_GT(Blue(band), Red(band) + 60) << std::hex << band;
  const unsigned help = view.frame.At((rects.helpBox[0].left + rects.helpBox[0].right) / 2, rects.helpBox[0].top + 6);
  EXPECT_GT(Red(help), 200) << std::hex << help;
  EXPECT_GT(Green(help), 200);
  const unsigned button = view.frame.At(kWidth - 8, 8);  // the 512 button's corner, not its symbol
  EXPECT_LT(Red(button), 40) << std::hex << button;
  EXPECT_GT(Blue(button), 90);
  const unsigned standButton = view.frame.At(kWidth - 35 - 22, 8);
  EXPECT_GT(Blue(standButton), 90) << std::hex << standButton;
  EXPECT_TRUE(view.Save("view_front_overlay.png"));

  view.SetStandView();
  EXPECT_EQ(view.ViewModeNow(), GraphView::kStandView);
  EXPECT_TRUE(view.Save("view_stand.png"));
  view.SetAboveView();
  EXPECT_GT(GroundShare(view.frame, kHeight / 3, kHeight * 2 / 3), 0.4);  // looking straight down
  EXPECT_TRUE(view.Save("view_above.png"));

  // The shooter at stand 3, seen from 8 m behind and 3.5 m up: a figure neither ground nor sky
  // in the middle of the picture (counted without the panels, then shown with them).
  const LayoutStand* stand = layout.GetStand(3);
  const float heading = static_cast<float>(layout.GetTarget(3)->viewAngle) * 3.14159265f / 180.0f;
  const float back[2] = {-std::sin(heading) * 8.0f, -std::cos(heading) * 8.0f};
  view.SetView();
  view.Engine().Eye(static_cast<float>(stand->x) + back[0], static_cast<float>(stand->y) + back[1], 3.5f);
  view.Engine().View(-back[0], -back[1], -2.5f);
  view.ClearMessage();
  view.Render();
  int figure = 0;
  for (int y = kHeight / 3; y < kHeight * 2 / 3; ++y)
    for (int x = kWidth / 3; x < kWidth * 2 / 3; ++x) {
      const unsigned p = view.frame.At(x, y);
      if (Green(p) <= Red(p) + 10) ++figure;  // not ground, not sky
    }
  EXPECT_GT(figure, 100);
  view.SetOverlayMode(1, false);
  view.SetMessage(L"*0*Hit!|1.20m behind\r\n*1*Distance|28.40m\r\n*1*Time| 0.42s", L"Stand 3", 0);
  EXPECT_TRUE(view.Save("view_shooter.png"));
  EXPECT_TRUE(ui.boxes().empty());

  // A click on the stand button reaches the main window.
  const LPARAM at = MAKELPARAM(kWidth - 5 - 30 - 12, 17);
  SendMessageW(view.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(view.m_hWnd, WM_LBUTTONUP, 0, at);
  MSG m{};
  ASSERT_TRUE(PeekMessageW(&m, frameWindow, WM_USER + 42, WM_USER + 42, PM_REMOVE));
  EXPECT_EQ(m.wParam, 1u);
}

TEST_F(ViewWindow, TheWorldLibraryHasEveryFunctionTheViewsCall) {
  ASSERT_TRUE(view.LoadWorld(TheAppData.starterLayoutFile.GetString(), 0));
  std::string library;
  ASSERT_TRUE(SystemSimulatorPlatform::Instance().ToAnsi(GraphView::WorldLibraryPath(), library));
  struct Function {
    const char* name;
    int values;
    int object;  // deleted afterwards
  } functions[] = {
      {"AddShooter", 6, 98},     {"AddStand", 3, 501},        {"Aim1", 1, 96},        {"Aim2", 1, 97},
      {"ShowScene", 1, 0},       {"DrawShot", 14, 501},       {"DrawShot2", 15, 501}, {"DrawBullet", 12, 501},
      {"DrawGameShot", 12, 501}, {"DrawGameBullet", 12, 501}, {"DrawHalo", 7, 501}};
  for (const Function& f : functions) {
    std::vector<float> values(static_cast<size_t>(f.values), 1.0f);
    values[0] = 501;
    if (std::string(f.name) == "AddShooter") values = {0, 0, 0, 90, 2, 0.5f};
    const std::uint32_t answer =
        view.Engine().LoadWorldFunc(nullptr, library.c_str(), f.name, static_cast<std::uint16_t>(f.values),
                                    values.data(), std::uint16_t{0}, " ", std::uint16_t{1});
    EXPECT_EQ(answer & 0xFFFF, 0u) << f.name << " line " << (answer >> 16);
    if (f.object) view.Engine().Delete(static_cast<std::uint32_t>(f.object), 0u);
  }
  const std::uint32_t missing = view.Engine().LoadWorldFunc(nullptr, library.c_str(), "NoSuchFunction", 0, nullptr,
                                                            std::uint16_t{0}, " ", std::uint16_t{1});
  EXPECT_EQ(missing & 0xFFFF, 63u);
}

// Not a timed test: the figures go to the output for the note.
TEST_F(ViewWindow, LoadAndFrameTimes) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  ASSERT_TRUE(view.LoadWorld(TheAppData.starterLayoutFile.GetString(), 0));
  QueryPerformanceCounter(&end);
  const double loadMs =
      1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  view.SetWorldExtent(layout);
  view.SetMainFrame(&main);
  view.SetOverlayMode(1, false);
  view.SetMessage(L"*0*Hit!|1.20m behind\r\n*1*Distance|28.40m", L"Stand 3", 0);
  view.SetStatusText(L"Call for your target when ready");
  view.SetSelection(512 | 1);
  view.SetFrontView();
  const int before = view.frames;
  QueryPerformanceCounter(&start);
  for (int i = 0; i < 20; ++i) view.OnMouseWheel(120);  // each step moves the camera and draws
  QueryPerformanceCounter(&end);
  const int frames = view.frames - before;
  const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  EXPECT_EQ(frames, 20);
  // The same without the overlay's panels, texts and buttons.
  view.ClearMessage();
  view.ClearStatusText();
  view.SetSelection(0);
  QueryPerformanceCounter(&start);
  for (int i = 0; i < 20; ++i) view.OnMouseWheel(-120);
  QueryPerformanceCounter(&end);
  const double bare = static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  std::printf(
      "[figures] LoadWorld(starter) %.1f ms; %d frames while moving, %.1f ms a frame (%.1f a second) with the "
      "overlay, %.1f ms without\n",
      loadMs, frames, 1000.0 * seconds / frames, frames / seconds, 1000.0 * bare / 20);
}

}  // namespace

namespace {

// The woodland layout's birds through the real engine: the view prepares each game trap, and a
// bird launched straight (no direction bounds, factor, heading or offset) passes each point of
// its flight, moved by its start, at the point's time.
TEST_F(ViewWindow, TheEngineFliesTheGameLayoutsBirds) {
  WinGameModes modes(TheAppData);
  CWorldDefinition woodland(TheAppData);
  const CString path = TheAppData.InstallFilePath(L"Layouts4\\woodland-game.wdf");
  ASSERT_EQ(woodland.Load(path.GetString(), 0), CWorldDefinition::kLoadOk);
  ASSERT_TRUE(view.LoadWorld(path.GetString(), 0));
  view.SetWorldExtent(woodland);
  view.SetEnvironment(nullptr, -1);
  ASSERT_EQ(woodland.GetScoringRuleCount(), 2);
  for (int i = 0; i < 2; ++i) {
    CGameTarget* bird = woodland.GetScoringRule(i)->AsGameTarget();
    ASSERT_NE(bird, nullptr);
    ASSERT_GE(bird->AttachFlight(&woodland), 2);
    const int trap = bird->GetTrapNumber();
    EXPECT_EQ(view.PrepareGameTrap(bird, trap, 0, nullptr, nullptr), 0) << i;

    ASSERT_EQ(bird->GetBound1(), 0);
    ASSERT_EQ(bird->GetBound2(), 0);
    const GameFlightHeader* header = bird->PrepareLaunch(0, 0, 0);
    ASSERT_NE(header, nullptr);
    LaunchRecord launch{};
    launch.size = kLaunchRecordSize;
    ASSERT_EQ(view.Engine().LaunchGameTrap(static_cast<std::uint32_t>(trap), header, bird->GetLaunchRequest(nullptr),
                                           &launch),
              0)
        << i;
    const CGameFlight& flight = *bird->GetFlight();
    const float* start = bird->GetStartPosition();
    for (int k = 0; k < flight.PointCount(); ++k) {
      const GameFlightPoint& p = *flight.Point(k);
      ClayPositionRecordEx at{};
      at.size = sizeof at;
      at.position.time = p.time;
      ASSERT_EQ(view.Engine().GetClayPositionEx(static_cast<std::uint32_t>(trap), &at), 0) << i << " " << k;
      for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(at.position.position[axis], p.position[axis] + start[axis], 0.001) << i << " " << k << " " << axis;
    }
  }
}

}  // namespace
