// The scenery kinds on real windows under Wine: each placed on the canvas, selected and dragged
// by mouse messages to its own window (the stand's knob, the wall's end and side triangle, the
// fence's end post, the hill's handle, the game point's flight point), with an undo after each; the height slider's
// window reporting its value to the object; and the pixels of every kind painted into the design view's back buffer (a
// memory device context), written as a picture.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "designer/fence.h"
#include "designer/game.h"
#include "designer/hill.h"
#include "designer/scenery_kinds.h"
#include "designer/stand.h"
#include "designer/tree.h"
#include "designer/wall.h"
#include "designer/win/height_slider_dialog.h"
#include "designer/win/world_window.h"
#include "designer/trap.h"
#include "designer_test_hosts.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "modes/game_context.h"
#include "platform/testing/dialog_harness.h"

namespace designer::testing {
namespace {

constexpr int kSceneryWidth = 640;
constexpr int kSceneryHeight = 480;

std::wstring SceneryExeFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

LRESULT CALLBACK SceneryOverlayProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCHITTEST) return HTTRANSPARENT;
  return DefWindowProcW(w, msg, wp, lp);
}

// The design view as the canvas needs it: a hidden window with a back buffer and an overlay in
// memory, and an overlay window for the sliders.
class SceneryView : public TestView, public DesignSurface {
 public:
  SceneryView() {
    WNDCLASSW overlayClass{};
    overlayClass.lpfnWndProc = SceneryOverlayProc;
    overlayClass.hInstance = GetModuleHandleW(nullptr);
    overlayClass.lpszClassName = L"VkTestSceneryOverlay";
    RegisterClassW(&overlayClass);
    view = CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP, 0, 0, kSceneryWidth, kSceneryHeight, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
    HDC screen = GetDC(nullptr);
    back = CreateCompatibleDC(screen);
    backBitmap = CreateCompatibleBitmap(screen, kSceneryWidth, kSceneryHeight);
    SelectObject(back, backBitmap);
    overlayDc = CreateCompatibleDC(screen);
    overlayBitmap = CreateCompatibleBitmap(screen, kSceneryWidth, kSceneryHeight);
    SelectObject(overlayDc, overlayBitmap);
    ReleaseDC(nullptr, screen);
    ClearOverlay();
    vk::controls::EnsureGdiplusStarted();
    overlayGraphics = std::make_unique<Gdiplus::Graphics>(overlayDc);
  }
  ~SceneryView() override {
    overlayGraphics.reset();
    DestroyWindow(view);
    DeleteDC(back);
    DeleteObject(backBitmap);
    DeleteDC(overlayDc);
    DeleteObject(overlayBitmap);
  }
  void MakeOverlay() {
    overlay = CreateWindowExW(0, L"VkTestSceneryOverlay", L"", WS_CHILD | WS_VISIBLE, 0, 0, kSceneryWidth,
                              kSceneryHeight, view, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  void ClearOverlay() {
    RECT all{0, 0, kSceneryWidth, kSceneryHeight};
    FillRect(overlayDc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  HDC GetBackBuffer() override { return back; }
  HWND GetOverlayWindow() override { return overlay; }
  HDC GetOverlayDc() override { return overlayDc; }
  Gdiplus::Graphics* GetOverlayGraphics() override { return overlayGraphics.get(); }

  HWND view = nullptr;
  HWND overlay = nullptr;
  HDC back = nullptr;
  HDC overlayDc = nullptr;
  HBITMAP backBitmap = nullptr;
  HBITMAP overlayBitmap = nullptr;
  std::unique_ptr<Gdiplus::Graphics> overlayGraphics;
};

struct SceneryCanvas : ::testing::Test {
  TestKinds kinds;
  vk::testing::MemoryFileSystem files;
  SceneryView host;
  TestSideBar sideBar;
  std::unique_ptr<World> world;
  std::unique_ptr<WorldWindow> window;

  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(SceneryExeFolder().c_str(), L"eng"));
    INITCOMMONCONTROLSEX common{sizeof(common), ICC_BAR_CLASSES};
    InitCommonControlsEx(&common);
    RegisterSceneryKinds();
  }
  void TearDown() override {
    window.reset();
    world.reset();
  }
  // The view shows 80 x 60 m at 8 pixels a metre, (-40, 30) at its top left.
  void Open(const wchar_t* text) {
    world = std::make_unique<World>(WorldServices{files, L"C:\\CDLayouts", host, sideBar}, L"Scenery", text,
                                    World::kOpenText);
    world->SetViewRect({-40, 30, 80, 60});
    window = std::make_unique<WorldWindow>(*world, host);
    host.MakeOverlay();
    RECT r{0, 0, kSceneryWidth, kSceneryHeight};
    ASSERT_NE(window->CreateIn(host.view, r), nullptr);
    window->ApplyTransforms();
  }
  template <typename T>
  T* Object(int n) {
    return dynamic_cast<T*>(world->GetObjectByNumber(n));
  }
  HWND WindowOf(const WorldObject* o) { return window->WindowOf(*o); }
  // The mouse at a world point: the cursor the view reports and the point of the messages.
  LPARAM PointAt(float x, float y) {
    host.cursor = world->WorldToClient(x, y);
    return MAKELPARAM(host.cursor.x, host.cursor.y);
  }
  // WM_NCHITTEST as the system sends it before a mouse message: the screen point.
  LRESULT HitTest(WorldObject* o, float x, float y) {
    PointAt(x, y);
    POINT screen{host.cursor.x, host.cursor.y};
    ClientToScreen(window->m_hWnd, &screen);
    return SendMessageW(WindowOf(o), WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  }
  // Press on the object, moves to each point, release at the last: each to the window holding the
  // capture, as the system delivers them.
  void Drag(WorldObject* o, PlanPoint from, std::vector<PlanPoint> path) {
    ASSERT_EQ(HitTest(o, from.x, from.y), HTCLIENT) << from.x << "," << from.y;
    SendMessageW(WindowOf(o), WM_LBUTTONDOWN, MK_LBUTTON, PointAt(from.x, from.y));
    for (const PlanPoint& p : path) {
      HWND target = GetCapture() != nullptr ? GetCapture() : WindowOf(o);
      SendMessageW(target, WM_MOUSEMOVE, MK_LBUTTON, PointAt(p.x, p.y));
    }
    HWND target = GetCapture() != nullptr ? GetCapture() : WindowOf(o);
    SendMessageW(target, WM_LBUTTONUP, 0, PointAt(path.back().x, path.back().y));
  }
  // The one height slider shown on the overlay, or none.
  HWND VisibleSlider() const {
    HWND shown = nullptr;
    for (HWND w = GetWindow(host.overlay, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
      if ((GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) != 0) shown = w;
    return shown;
  }
  void Click(WorldObject* o, float x, float y) { Drag(o, {x, y}, {{x, y}}); }
  void Paint() { SendMessageW(window->m_hWnd, WM_PAINT, 0, 0); }
  COLORREF Back(float x, float y) {
    const ClientPoint p = world->WorldToClient(x, y);
    return GetPixel(host.back, p.x, p.y);
  }
  // The back buffer as a picture, read from memory.
  void SaveBack(const std::string& name) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kSceneryWidth;
    info.bmiHeader.biHeight = -kSceneryHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<unsigned> pixels(static_cast<size_t>(kSceneryWidth) * kSceneryHeight);
    ASSERT_EQ(GetDIBits(host.back, host.backBitmap, 0, kSceneryHeight, pixels.data(), &info, DIB_RGB_COLORS),
              kSceneryHeight);
    for (unsigned& p : pixels) p &= 0xFFFFFFU;
    EXPECT_TRUE(vk::testing::WritePng(name, kSceneryWidth, kSceneryHeight, pixels.data()));
  }
};

// Colours blended over white: which channel leads.
bool IsBlue(COLORREF c) { return GetBValue(c) > 200 && GetRValue(c) < 100 && GetGValue(c) < 100; }
bool IsGreen(COLORREF c) { return GetGValue(c) > GetRValue(c) + 60 && GetGValue(c) > GetBValue(c) + 30; }
bool IsYellow(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 180 && GetBValue(c) < 150; }
bool IsBrown(COLORREF c) { return GetRValue(c) > GetGValue(c) + 40 && GetGValue(c) > GetBValue(c); }

const wchar_t kEveryKind[] =
    L"Stand \"Ten\",-30.00,20.00,0.00,90.00: DrawStand -30.00,20.00,0.00,90.00,0: \r\n"
    L"Tree -15.00,20.00,0.00,12.00 \r\n"
    L"Wall 10.00,15.00,1.00,90.00,20.00,3.00,3.00,\"Club\",1.00,0.20,1.00\r\n"
    L"Fence -20.00,-15.00,0.50,360.00,30.00 \r\n"
    L"Hill 20.00,-12.00,0.00,90.00,20.00,10.00,5.00 \r\n";

TEST_F(SceneryCanvas, EveryKindPaintsItsColours) {
  Open(kEveryKind);
  ASSERT_EQ(world->GetObjectCount(), 5);
  Paint();
  struct Case {
    const char* what;
    PlanPoint at;
    bool (*colour)(COLORREF);
  };
  const Case cases[] = {
      {"stand", {-30.2F, 20.2F}, IsBlue},  {"tree", {-15, 22}, IsGreen}, {"wall", {10.5F, 15}, IsYellow},
      {"fence post", {-20, -15}, IsBrown}, {"hill", {20, -5}, IsGreen},
  };
  for (const Case& c : cases) {
    const COLORREF pixel = Back(c.at.x, c.at.y);
    EXPECT_TRUE(c.colour(pixel)) << c.what << " " << std::hex << pixel;
  }
  // Beside them, the white ground.
  EXPECT_EQ(Back(0.5F, 0.5F), RGB(255, 255, 255));
  SaveBack("designer_scenery_every_kind.png");

  // Selected, the stand shows its knob behind it and the hill its handles.
  world->GetSelection().SelectOnly(Object<Stand>(1), true);
  Paint();
  const COLORREF knob = Back(-30.25F, 17.75F);  // bearing 0: the knob lies south (off the grid lines)
  EXPECT_EQ(knob, RGB(200, 200, 200)) << std::hex << knob;
  world->GetSelection().SelectOnly(Object<Hill>(5), true);
  Paint();
  const PlanPoint handle = Object<Hill>(5)->HandleCentre(5, true);
  const COLORREF grey = Back(handle.x, handle.y);
  EXPECT_EQ(grey, RGB(200, 200, 200)) << std::hex << grey;
  SaveBack("designer_scenery_hill_selected.png");
}

// A trap paints its red body and orange line; selected, its ground track dashed in orange; its aim
// handle dragged with the real mouse messages turns the flight, and undo turns it back.
TEST_F(SceneryCanvas, ATrapPaintsItsTrackAndItsAimHandleTurnsIt) {
  TestTrapEngines engines;
  Open(
      L"Trap 1,\"N\",0.00,0.00,0.00,0.00,10.00,0.00,0,12.00,12.00,12.00,0.00,20.00,0.00: "
      L"DrawTrap 0.00,0.00,0.00,360.00:\r\n");
  auto* trap = dynamic_cast<Trap*>(world->GetTrap(1));
  ASSERT_NE(trap, nullptr);
  ASSERT_EQ(trap->Samples().size(), 26U);
  Paint();
  const COLORREF body = Back(0.2F, 0.2F);
  EXPECT_TRUE(GetRValue(body) > 200 && GetGValue(body) < 120 && GetBValue(body) < 120) << std::hex << body;
  const COLORREF line = Back(0, 5);
  EXPECT_EQ(line, RGB(255, 106, 0)) << std::hex << line;
  // The flight drifts east (x = 2 t²): its ground track leaves the line. Orange pixels near the
  // samples it passes through (every third), none before the trap is selected.
  engines.drift = 2;
  ASSERT_EQ(trap->RecomputeFlight(), 1);
  auto trackPixels = [this, trap]() {
    int n = 0;
    for (int i : {12, 15, 18, 21, 24}) {
      const ClayPositionRecordEx& sample = trap->Samples()[static_cast<size_t>(i)];
      const ClientPoint c = world->WorldToClient(sample.position.position[0], sample.position.position[1]);
      for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy) n += GetPixel(host.back, c.x + dx, c.y + dy) == RGB(255, 106, 0) ? 1 : 0;
    }
    return n;
  };
  Paint();
  EXPECT_EQ(trackPixels(), 0);
  world->GetSelection().SelectOnly(trap, true);
  trap->SetSelectionState(2);
  Paint();
  EXPECT_GT(trackPixels(), 5);
  SaveBack("designer_trap_selected.png");

  // The aim handle (25 m out) dragged east: the trap throws east, one step; undo turns it back.
  const int steps = world->GetUndoIndex();
  const PlanPoint aim = trap->GetAimHandle();
  Drag(trap, aim, {{10, 20}, {25, 0}});
  trap = dynamic_cast<Trap*>(world->GetTrap(1));
  EXPECT_NEAR(trap->GetDirection(), 90, 0.5);
  EXPECT_EQ(world->GetUndoIndex(), steps + 1);
  world->Undo();
  EXPECT_NEAR(dynamic_cast<Trap*>(world->GetTrap(1))->GetDirection(), 0, 0.5);
}

TEST_F(SceneryCanvas, TheStandTurnsByItsKnobAndUndoTurnsItBack) {
  Open(kEveryKind);
  auto* stand = Object<Stand>(1);
  Click(stand, -30, 20);
  ASSERT_EQ(stand->GetSelectionState(), 2);
  EXPECT_EQ(sideBar.pane, kPaneStand);
  // The slider's window shows beside the stand, on the overlay.
  HWND slider = VisibleSlider();
  ASSERT_NE(slider, nullptr);
  RECT r{};
  GetWindowRect(slider, &r);
  MapWindowPoints(nullptr, host.overlay, reinterpret_cast<POINT*>(&r), 2);
  const ClientPoint at = world->WorldToClient(-30, 20);
  EXPECT_NEAR(r.left, at.x + 5, 2);
  EXPECT_NEAR(r.top, at.y + 5, 2);
  const int step = world->GetUndoIndex();
  Drag(stand, {-30, 18}, {{-25, 15}, {-20, 20}});  // the knob, then east of the stand
  EXPECT_FLOAT_EQ(Object<Stand>(1)->GetDirection(), 270);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(world->GetUndoIndex(), step + 1);
  world->Undo();
  EXPECT_FLOAT_EQ(Object<Stand>(1)->GetDirection(), 0);
}

TEST_F(SceneryCanvas, WallEndAndThicknessDragsEachUndone) {
  Open(kEveryKind);
  auto* wall = Object<Wall>(3);
  Click(wall, 10, 15);
  ASSERT_EQ(wall->GetSelectionState(), 2);
  EXPECT_EQ(sideBar.pane, kPaneWall);
  const int step = world->GetUndoIndex();
  // The second end (10, 25) to (20, 25): the first stays at (10, 5); the height above ground stays.
  Drag(wall, {10, 25}, {{15, 25}, {20, 25}});
  wall = Object<Wall>(3);
  EXPECT_NEAR(wall->GetSecondEnd().x, 20, 0.01);
  EXPECT_NEAR(wall->GetFirstEnd().y, 5, 0.01);
  EXPECT_FLOAT_EQ(wall->GetZ(), 1);
  EXPECT_EQ(world->GetUndoIndex(), step + 1);
  world->Undo();
  wall = Object<Wall>(3);
  EXPECT_NEAR(wall->GetSecondEnd().x, 10, 0.01);

  world->GetSelection().SelectOnly(wall, true);
  const float side = 1.5F + 5.0F / 8 + 0.5F;  // the right-hand triangle
  Drag(wall, {10 + side, 15}, {{12, 15}, {10.75F, 15}});
  EXPECT_FLOAT_EQ(Object<Wall>(3)->GetThickness(), 1.5F);
  EXPECT_EQ(world->GetUndoIndex(), step + 1);
  world->Undo();
  EXPECT_FLOAT_EQ(Object<Wall>(3)->GetThickness(), 3);
}

TEST_F(SceneryCanvas, FenceEndAndHillHandleDragsEachUndone) {
  Open(kEveryKind);
  auto* fence = Object<Fence>(4);  // along x from (-35, -15) to (-5, -15)
  const int step = world->GetUndoIndex();
  Drag(fence, {-35, -15}, {{-30, -20}, {-35, -25}});
  fence = Object<Fence>(4);
  EXPECT_NEAR(fence->GetPosition2D().x, -20, 0.01);
  EXPECT_NEAR(fence->GetPosition2D().y, -20, 0.01);
  EXPECT_FLOAT_EQ(fence->GetZ(), 0.5F);
  EXPECT_EQ(world->GetUndoIndex(), step + 1);
  world->Undo();
  EXPECT_NEAR(Object<Fence>(4)->GetPosition2D().y, -15, 0.01);

  auto* hill = Object<Hill>(5);
  Click(hill, 20, -12);
  ASSERT_EQ(hill->GetSelectionState(), 2);
  const PlanPoint h5 = hill->HandleCentre(5);
  Drag(hill, h5, {{h5.x + 1, h5.y}, {h5.x + 2, h5.y}});
  EXPECT_NEAR(Object<Hill>(5)->GetWidth(), 14, 0.2);
  EXPECT_EQ(world->GetUndoIndex(), step + 1);
  world->Undo();
  EXPECT_FLOAT_EQ(Object<Hill>(5)->GetWidth(), 10);
}

TEST_F(SceneryCanvas, TheSliderWindowReportsTheHeightToItsObject) {
  Open(kEveryKind);
  auto* tree = Object<Tree>(2);
  Click(tree, -15, 20);
  ASSERT_EQ(tree->GetSelectionState(), 2);
  HWND slider = VisibleSlider();
  ASSERT_NE(slider, nullptr);
  HWND bar = GetDlgItem(slider, HeightSliderDialog::kTrackbar);
  EXPECT_EQ(SendMessageW(bar, TBM_GETRANGEMAX, 0, 0), 35);
  // The tree of 12 m: value 20, the trackbar 15 from its top.
  EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 15);
  const int step = world->GetUndoIndex();
  // The thumb dragged to the top and let go.
  SendMessageW(bar, TBM_SETPOS, TRUE, 0);
  SendMessageW(slider, WM_VSCROLL, MAKEWPARAM(TB_THUMBTRACK, 0), reinterpret_cast<LPARAM>(bar));
  EXPECT_FLOAT_EQ(Object<Tree>(2)->GetHeight(), 15);
  EXPECT_EQ(world->GetUndoIndex(), step);
  SendMessageW(slider, WM_VSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 0), reinterpret_cast<LPARAM>(bar));
  SendMessageW(slider, WM_VSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(bar));
  EXPECT_EQ(world->GetUndoIndex(), step + 1);
  world->Undo();
  EXPECT_FLOAT_EQ(Object<Tree>(2)->GetHeight(), 12);
}

// The game point's flights need the target modes' context; the canvas loads no pictures.
class SceneryGameReporter : public GameFlightReporter {
 public:
  std::vector<CString> warnings;
  void Warn(const CString& text) override { warnings.push_back(text); }
};
class NoGamePictures : public GamePictures {
 public:
  std::unique_ptr<GamePicture> Load(const CString&) override { return nullptr; }
};

// A game point with a flight: its square and line paint green; selected, its page opens and its
// flight points show as circles; a flight point dragged by the real mouse messages moves, one undo
// step, and undo puts it back.
TEST_F(SceneryCanvas, AGamePointsFlightPointDragsAndIsUndone) {
  SceneryGameReporter reporter;
  NoGamePictures pictures;
  GameModeContext context(TheAppData, reporter, pictures);
  RegisterGameKind(context);
  struct ContextGuard {
    ~ContextGuard() { Game::SetModeContext(nullptr); }
  } guard;
  Open(
      L"Stand \"S\",-30.00,20.00,0.00,90.00: DrawStand -30.00,20.00,0.00,90.00,0: \r\n"
      L"#Game 0,1,\"Trap 1\", ,0.06,\"pheasantlr\",8,0.35,0.17,0.14, , , , , , , , , ,\r\n"
      L"#Flight \"Trap 1\",{pos 0, 0, 0:vel 0.3},{pos 10, 0, 0:abstime 2},{pos 10, 10, 0:abstime 4}\r\n"
      L"Trap 1,\"\",0.00,0.00,0.01: DrawTrap 0.00,0.00,0.00,90.00:\r\n"
      L"#Target \"G\",1,1,0,0,0,90.00\r\n");
  ASSERT_EQ(world->GetObjectCount(), 2);
  auto* game = Object<Game>(2);
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(game->IsDefined());
  EXPECT_EQ(world->GetTarget(1)->GetGame(1), game);
  Paint();
  EXPECT_TRUE(IsGreen(Back(0.2F, 0.2F))) << std::hex << Back(0.2F, 0.2F);
  EXPECT_TRUE(IsGreen(Back(5, 0))) << std::hex << Back(5, 0);
  EXPECT_EQ(Back(10.3F, 10.3F), RGB(255, 255, 255));  // no circle before it is selected
  EXPECT_EQ(Back(6.5F, 6.5F), RGB(255, 255, 255));

  Click(game, 0, 0);
  ASSERT_EQ(game->GetSelectionState(), 2);
  EXPECT_EQ(sideBar.pane, kPaneGame);
  EXPECT_NE(VisibleSlider(), nullptr);
  Paint();
  EXPECT_TRUE(IsGreen(Back(10.3F, 10.3F))) << std::hex << Back(10.3F, 10.3F);
  SaveBack("designer_game_selected.png");

  const int step = world->GetUndoIndex();
  Drag(game, {10, 10}, {{12, 11}, {15, 12}});
  game = Object<Game>(2);
  EXPECT_FLOAT_EQ(game->GetFlight()->Point(2)->position[0], 15);
  EXPECT_FLOAT_EQ(game->GetFlight()->Point(2)->position[1], 12);
  EXPECT_FLOAT_EQ(game->GetPosition2D().x, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(sideBar.gamePoints.back(), 2);
  EXPECT_EQ(world->GetUndoIndex(), step + 1);
  Paint();
  EXPECT_TRUE(IsGreen(Back(15.3F, 12.3F))) << std::hex << Back(15.3F, 12.3F);
  world->Undo();
  game = Object<Game>(2);
  ASSERT_NE(game, nullptr);
  EXPECT_FLOAT_EQ(game->GetFlight()->Point(2)->position[0], 10);
  EXPECT_FLOAT_EQ(game->GetFlight()->Point(2)->position[1], 10);
}

}  // namespace
}  // namespace designer::testing
