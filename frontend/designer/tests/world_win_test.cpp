// The course designer's canvas on real windows under Wine: the rubber band, the objects' windows
// and their chain to the canvas, the anchor warning, the z-order after a drag, and the pixels of
// the ground, the grid and the band. A stand-in design view gives the back buffer and overlay.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "designer/win/world_window.h"
#include "designer_test_hosts.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"

namespace designer::testing {
namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;

std::wstring ExeFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

LRESULT CALLBACK OverlayProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCHITTEST) return HTTRANSPARENT;
  if (msg == WM_PAINT) {
    ValidateRect(w, nullptr);
    return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

// The design view as the canvas needs it: a window with a back buffer and an overlay, which it
// shows by copying the back buffer and then the overlay's drawn (not black) pixels. Its children
// draw nothing on the screen themselves, so it does not clip them; the overlay stays hidden.
class ViewStandIn : public TestView, public DesignSurface {
 public:
  ViewStandIn() {
    WNDCLASSW overlayClass{};
    overlayClass.lpfnWndProc = OverlayProc;
    overlayClass.hInstance = GetModuleHandleW(nullptr);
    overlayClass.lpszClassName = L"VkTestDesignOverlay";
    RegisterClassW(&overlayClass);
    WNDCLASSW viewClass{};
    viewClass.lpfnWndProc = ViewProc;
    viewClass.hInstance = GetModuleHandleW(nullptr);
    viewClass.lpszClassName = L"VkTestDesignView";
    RegisterClassW(&viewClass);
    view = CreateWindowExW(WS_EX_NOACTIVATE, L"VkTestDesignView", L"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    HDC screen = GetDC(view);
    back = CreateCompatibleDC(screen);
    backBitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    SelectObject(back, backBitmap);
    overlayDc = CreateCompatibleDC(screen);
    overlayBitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    SelectObject(overlayDc, overlayBitmap);
    ReleaseDC(view, screen);
    RECT all{0, 0, kWidth, kHeight};
    FillRect(overlayDc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    vk::controls::EnsureGdiplusStarted();
    overlayGraphics = std::make_unique<Gdiplus::Graphics>(overlayDc);
  }
  ~ViewStandIn() override {
    overlayGraphics.reset();
    DestroyWindow(view);
    DeleteDC(back);
    DeleteObject(backBitmap);
    DeleteDC(overlayDc);
    DeleteObject(overlayBitmap);
  }
  // Made after the canvas, so that it lies above it.
  void MakeOverlay() {
    overlay = CreateWindowExW(0, L"VkTestDesignOverlay", L"", WS_CHILD, 0, 0, kWidth, kHeight, view, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  }

  void InvalidateView() override {
    TestView::InvalidateView();
    InvalidateRect(view, nullptr, FALSE);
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

 private:
  static LRESULT CALLBACK ViewProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<ViewStandIn*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    if (msg == WM_PAINT && self != nullptr) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      BitBlt(dc, 0, 0, kWidth, kHeight, self->back, 0, 0, SRCCOPY);
      TransparentBlt(dc, 0, 0, kWidth, kHeight, self->overlayDc, 0, 0, kWidth, kHeight, RGB(0, 0, 0));
      EndPaint(w, &ps);
      return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
  }
};

struct CanvasFixture : ::testing::Test {
  TestKinds kinds;
  vk::testing::MemoryFileSystem files;
  ViewStandIn host;
  TestSideBar sideBar;
  vk::testing::UiRecorder ui;
  std::unique_ptr<World> world;
  std::unique_ptr<WorldWindow> window;

  void SetUp() override { ASSERT_TRUE(LoadRootMessageSection(ExeFolder().c_str(), L"eng")); }
  void TearDown() override {
    window.reset();  // the World outlives its window
    world.reset();
  }
  void Open(const wchar_t* text) {
    world =
        std::make_unique<World>(WorldServices{files, L"C:\\CDLayouts", host, sideBar}, L"Test", text, World::kOpenText);
    window = std::make_unique<WorldWindow>(*world, host);
    RECT r{0, 0, kWidth, kHeight};
    ASSERT_NE(window->CreateIn(host.view, r), nullptr);
    host.MakeOverlay();
    RECT area{0, 0, kWidth, kHeight};
    window->SendMessage(kMsgLayoutArea, 0, reinterpret_cast<LPARAM>(&area));
    window->ApplyTransforms();
  }
  HWND Canvas() const { return window->m_hWnd; }
  void Paint() {
    RedrawWindow(Canvas(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RedrawWindow(host.view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    vk::testing::PumpMessages();
  }
  // A world point of the canvas, in its client pixels.
  ClientPoint At(float x, float y) const { return world->WorldToClient(x, y); }
};

// Stand at the origin, tree 2 m east: the view (60 m by 40 m at 8 pixels a metre) is centred on
// (1, 0).
const wchar_t kStandAndTree[] = L"Stand 0,0,0\r\nTree 2,0,0\r\n";

TEST_F(CanvasFixture, CtrlRubberBandSelectsOneAndDropsTheOtherOverTheGrid) {
  Open(kStandAndTree);
  WorldObject* stand = world->GetObjectByNumber(1);
  WorldObject* tree = world->GetObjectByNumber(2);
  world->GetSelection().Add(stand, true);
  host.ctrl = true;
  host.cursor = At(-1.5F, 1.5F);
  window->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_EQ(GetCapture(), Canvas());
  host.cursor = At(3.5F, -1.5F);
  window->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, 0);
  Paint();

  // The ground is white between the grid lines, which are RGB(178, 178, 178); the band lies on
  // the overlay, the rest of which stays black (not shown).
  const ClientPoint cell = At(10.5F, 5.5F);
  EXPECT_EQ(GetPixel(host.back, cell.x, cell.y), RGB(255, 255, 255));
  const ClientPoint line = At(10, 5.5F);
  EXPECT_EQ(GetPixel(host.back, line.x, line.y), RGB(178, 178, 178));
  const ClientPoint inBand = At(0.5F, 0.5F);
  const COLORREF band = GetPixel(host.overlayDc, inBand.x, inBand.y);
  EXPECT_NE(band, RGB(0, 0, 0));
  EXPECT_GT(GetBValue(band), GetRValue(band));
  EXPECT_EQ(GetPixel(host.overlayDc, cell.x, cell.y), RGB(0, 0, 0));
  EXPECT_TRUE(vk::testing::SaveScreenshot(host.view, "designer_canvas_band.png"));

  window->SendMessage(WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(stand->GetSelectionState(), 0);
  EXPECT_EQ(tree->GetSelectionState(), 2);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(CanvasFixture, ObjectWindowsAnswerWithTheObjectAndChainTheRest) {
  Open(kStandAndTree);
  WorldObject* tree = world->GetObjectByNumber(2);
  HWND treeWindow = window->WindowOf(*tree);
  ASSERT_NE(treeWindow, nullptr);
  EXPECT_EQ(GetParent(treeWindow), Canvas());
  EXPECT_EQ(SendMessageW(treeWindow, kMsgObjectAddress, 0, 0), reinterpret_cast<LRESULT>(tree));
  // Neither the object's map nor the canvas's takes WM_SETTEXT: the default procedure does.
  SendMessageW(treeWindow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"chained"));
  wchar_t text[16] = {};
  GetWindowTextW(treeWindow, text, 16);
  EXPECT_STREQ(text, L"chained");
  // A click on the object selects it and starts a drag with the selection's capture.
  host.cursor = At(2, 0);
  SendMessageW(treeWindow, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_EQ(tree->GetSelectionState(), 2);
  EXPECT_NE(GetCapture(), nullptr);
  EXPECT_NE(GetCapture(), Canvas());
  SendMessageW(GetCapture(), WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  // Removing an object takes its window away.
  world->RemoveObject(tree);
  EXPECT_FALSE(IsWindow(treeWindow));
}

TEST_F(CanvasFixture, AfterADragATreeLiesBelowAStand) {
  Open(L"Tree 0,0,0\r\nStand 2,0,0\r\n");
  WorldObject* tree = world->GetObjectByNumber(1);
  WorldObject* stand = world->GetObjectByNumber(2);
  // The tree's window was made first: it starts on top.
  SetWindowPos(window->WindowOf(*tree), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  world->GetSelection().AddRange({tree, stand}, true);
  host.cursor = At(2, 0);
  SendMessageW(window->WindowOf(*stand), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  HWND capture = GetCapture();
  ASSERT_NE(capture, nullptr);
  host.cursor = At(4, 0);
  SendMessageW(capture, WM_MOUSEMOVE, MK_LBUTTON, 0);
  SendMessageW(capture, WM_LBUTTONUP, 0, 0);
  EXPECT_FLOAT_EQ(stand->GetPosition2D().x, 4);
  EXPECT_FLOAT_EQ(tree->GetPosition2D().x, 2);
  // Below: later in the z-order than the stand.
  bool treeBelow = false;
  for (HWND w = GetWindow(window->WindowOf(*stand), GW_HWNDNEXT); w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
    treeBelow = treeBelow || w == window->WindowOf(*tree);
  EXPECT_TRUE(treeBelow);
}

bool IsOrange(COLORREF c) { return GetRValue(c) > 128 && GetBValue(c) < 64 && GetGValue(c) < GetRValue(c); }

TEST_F(CanvasFixture, ObjectsDrawTheirListsOnTheCanvasAndTheOverlay) {
  Open(L"Stand 0,0,0\r\nTree 8,0,0\r\n");
  auto* stand = dynamic_cast<TestObject*>(world->GetObjectByNumber(1));
  auto* tree = dynamic_cast<TestObject*>(world->GetObjectByNumber(2));
  ASSERT_NE(stand, nullptr);
  ASSERT_NE(tree, nullptr);
  // Tools and pen sizes when the window is made, pen sizes again after a zoom.
  EXPECT_EQ(stand->toolsCreated, 1);
  EXPECT_EQ(stand->penUpdates, 1);
  world->SetZoom(2, 4, 0);
  EXPECT_EQ(stand->penUpdates, 2);
  world->SetZoom(1, 4, 0);
  window->ApplyTransforms();

  world->GetSelection().Add(stand, true);
  Paint();
  // Both squares filled green on the canvas; the selected stand's name in a white box on the
  // overlay, its lower left corner at the stand.
  for (const TestObject* o : {stand, tree}) {
    const ClientPoint inside = At(o->GetPosition2D().x + 0.2F, o->GetPosition2D().y + 0.2F);
    EXPECT_EQ(GetPixel(host.back, inside.x, inside.y), RGB(0, 160, 0));
  }
  const ClientPoint corner = At(0, 0);
  EXPECT_EQ(GetPixel(host.overlayDc, corner.x + 2, corner.y - 2), RGB(255, 255, 255));
  const ClientPoint treeAt = At(8, 0);
  EXPECT_EQ(GetPixel(host.overlayDc, treeAt.x + 2, treeAt.y - 2), RGB(0, 0, 0));
  EXPECT_TRUE(vk::testing::SaveScreenshot(host.view, "designer_canvas_objects.png"));

  // Dragging the tree by (2, 2): the overlay is cleared and shows the tree's orange outline
  // there, not where it stands; the canvas still has the tree in place.
  host.cursor = At(8, 0);
  SendMessageW(window->WindowOf(*tree), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  HWND capture = GetCapture();
  ASSERT_NE(capture, nullptr);
  host.cursor = At(10, 2);
  SendMessageW(capture, WM_MOUSEMOVE, MK_LBUTTON, 0);
  Paint();
  const PlanVector offset = *world->GetSelection().GetDragOffset();
  const ClientPoint edge = At(8 + offset.dx - 0.5F, offset.dy);
  EXPECT_TRUE(IsOrange(GetPixel(host.overlayDc, edge.x, edge.y)))
      << std::hex << GetPixel(host.overlayDc, edge.x, edge.y);
  const ClientPoint oldEdge = At(7.5F, 0);
  EXPECT_EQ(GetPixel(host.overlayDc, oldEdge.x, oldEdge.y), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(host.overlayDc, corner.x + 2, corner.y - 2), RGB(0, 0, 0));  // the label went
  const ClientPoint treeInside = At(8.2F, 0.2F);
  EXPECT_EQ(GetPixel(host.back, treeInside.x, treeInside.y), RGB(0, 160, 0));
  EXPECT_TRUE(vk::testing::SaveScreenshot(host.view, "designer_canvas_drag.png"));
  SendMessageW(capture, WM_LBUTTONUP, 0, 0);
  EXPECT_NEAR(tree->GetPosition2D().x, 8 + offset.dx, 1e-4);

  // A preview of a new object at (-6, -3): its dashed blue outline on the overlay.
  window->DrawPreview(*tree, {-6, -3});
  int blue = 0;
  for (float y = -3.4F; y < -2.6F; y += 0.05F) {
    const ClientPoint p = At(-6.5F, y);
    const COLORREF c = GetPixel(host.overlayDc, p.x, p.y);
    blue += GetBValue(c) > 128 && GetRValue(c) < 64 ? 1 : 0;
  }
  EXPECT_GT(blue, 0);
}

TEST_F(CanvasFixture, AnAnchoredLayoutWarnsWhenItsCanvasOpens) {
  Open(L"#Anchor 1,2\r\nStand 0,0,0\r\n");
  const auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 1U);
  EXPECT_NE(boxes[0].text.find(L"anchor points"), std::wstring::npos);
  EXPECT_EQ(boxes[0].caption, L"Course designer");
  EXPECT_EQ(boxes[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
  EXPECT_EQ(boxes[0].owner, Canvas());
}

}  // namespace
}  // namespace designer::testing
