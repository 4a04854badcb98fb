// Trajex's cartridge view in a real window under Wine (OpenGL on Mesa's llvmpipe): the pixels the
// window shows are read back through GDI while the library's render thread paces the frames.
#include "ballistics/tests/fixtures.h"
#include "ballistics/trajex.h"
#include "ballistics/win/program_folder.h"
#include "platform/testing/dialog_harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

namespace {

// The plain backdrop of the tests: slate blue.
constexpr int kBackRed = 40, kBackGreen = 70, kBackBlue = 110;
constexpr int kWidth = 240, kHeight = 180;

struct Status {
  float angle;
  float speed;
  uint16_t state;
  uint16_t reserved;
};

RFInitFn g_init;
RFCloseFn g_close;
RFSetBulletFn g_setBullet;
RFSetCaseFn g_setCase;
RF3DViewFn g_view;
RF3DStatusFn g_status;
RFBaseStampFn g_stamp;

std::string BackgroundPath() { return std::string(VK_TEST_SOURCE_DIR) + "\\tests\\data\\Background.bmp"; }

using trajex::testing::Bullet;

// The shared load's case, as a type-0 head.
CaseData Case() {
  CaseData c = trajex::testing::Case();
  c.caseType = 0;
  return c;
}

// The caller's own window keeps its object in the user-data slot, as many windows do.
LRESULT CALLBACK OwnProcedure(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

HWND MakeWindow(int x, int y, int width = kWidth, int height = kHeight) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW c{};
    c.lpfnWndProc = OwnProcedure;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"TrajexViewTest";
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RegisterClassW(&c);
    registered = true;
  }
  // Shown without taking the focus (no other test loses its focus to these), in the screen's lower
  // right corner, away from other tests' windows; not topmost, so never over theirs.
  HWND w = CreateWindowExW(WS_EX_NOACTIVATE, L"TrajexViewTest", L"", WS_POPUP, x, y, width, height, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  ShowWindow(w, SW_SHOWNOACTIVATE);
  SetWindowLongPtrW(w, GWLP_USERDATA, 0x5EED);
  vk::testing::PumpMessages();
  return w;
}

std::atomic<int> g_calls{0};
std::atomic<int> g_nestedAnswer{-1};
Status g_lastStatus{};
HWND g_calledWith = nullptr;

int RFAPI Count(void* window, void* status) {
  std::memcpy(&g_lastStatus, status, sizeof g_lastStatus);
  g_calledWith = static_cast<HWND>(window);
  ++g_calls;
  return 0;
}

// Asks the library about the same view from inside the callback: the view's lock is not held.
int RFAPI AskAgain(void* window, void* status) {
  Status s{};
  g_nestedAnswer = g_status(window, &s, 1, reinterpret_cast<void*>(&AskAgain));
  ++g_calls;
  return 1;  // unregistered after this call
}

// Handles the window's messages until the callback has been called n times (the render thread
// paces the frames; the limit only stops a broken run).
bool PumpUntilCalls(int n, DWORD limitMs = 60000) {
  const DWORD start = GetTickCount();
  while (g_calls < n) {
    if (GetTickCount() - start > limitMs) return false;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

// Handles messages until the window has been painted a few more frames.
void PumpFrames(int frames) {
  for (int i = 0; i < frames; ++i) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
}

struct Pixels {
  int width = 0, height = 0;
  std::vector<unsigned> rgb;  // 0x00RRGGBB, rows from the top
  unsigned At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

Pixels ReadWindow(HWND window) {
  // The latest frame painted now, on this thread, before it is read.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  RECT r;
  GetClientRect(window, &r);
  Pixels p;
  p.width = r.right;
  p.height = r.bottom;
  HDC dc = GetDC(window);
  HDC memory = CreateCompatibleDC(dc);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = p.width;
  info.bmiHeader.biHeight = -p.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, p.width, p.height, dc, 0, 0, SRCCOPY);
  GdiFlush();
  const auto* from = static_cast<const unsigned*>(bits);
  p.rgb.assign(from, from + static_cast<size_t>(p.width) * p.height);
  for (unsigned& v : p.rgb) v &= 0xFFFFFF;
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, dc);
  return p;
}

// Reads the window until the check holds (up to about 3 s of frames): another program's window may
// cross this one for a moment on the shared display.
template <class Check>
Pixels ReadWhen(HWND window, Check check) {
  Pixels p = ReadWindow(window);
  for (int i = 0; i < 30 && !check(p); ++i) {
    PumpFrames(2);
    p = ReadWindow(window);
  }
  return p;
}

int Red(unsigned p) { return static_cast<int>(p >> 16) & 0xFF; }
int Green(unsigned p) { return static_cast<int>(p >> 8) & 0xFF; }
int Blue(unsigned p) { return static_cast<int>(p) & 0xFF; }

::testing::AssertionResult IsBackground(unsigned p) {
  if (std::abs(Red(p) - kBackRed) <= 3 && std::abs(Green(p) - kBackGreen) <= 3 && std::abs(Blue(p) - kBackBlue) <= 3)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << Red(p) << ", " << Green(p) << ", " << Blue(p)
                                       << ") is not the background";
}
// Brass: lit yellow metal, red well above blue.
::testing::AssertionResult IsBrass(unsigned p) {
  if (Red(p) > 60 && Red(p) > Blue(p) + 40 && Green(p) > Blue(p)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << Red(p) << ", " << Green(p) << ", " << Blue(p)
                                       << ") is not brass";
}

// The bullet's copper jacket: red well above green.
::testing::AssertionResult IsJacket(unsigned p) {
  if (Red(p) > 60 && Red(p) > Green(p) + 30 && Green(p) >= Blue(p)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << Red(p) << ", " << Green(p) << ", " << Blue(p)
                                       << ") is not copper";
}

void ExpectCornersAreBackground(const Pixels& p) {
  EXPECT_TRUE(IsBackground(p.At(2, 2)));
  EXPECT_TRUE(IsBackground(p.At(p.width - 3, 2)));
  EXPECT_TRUE(IsBackground(p.At(2, p.height - 3)));
  EXPECT_TRUE(IsBackground(p.At(p.width - 3, p.height - 3)));
}

std::string ScreenshotPath(const char* name) {
  CreateDirectoryA("screenshots", nullptr);
  return std::string("screenshots\\") + name;
}

class CartridgeViewWin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    module_ = trajex::LoadTrajexBesideProgram();
    ASSERT_NE(module_, nullptr);
    g_init = Bind<RFInitFn>("RFInit");
    g_close = Bind<RFCloseFn>("RFClose");
    g_setBullet = Bind<RFSetBulletFn>("RFSetBullet");
    g_setCase = Bind<RFSetCaseFn>("RFSetCase");
    g_view = Bind<RF3DViewFn>("RF3DView");
    g_status = Bind<RF3DStatusFn>("RF3DStatus");
    g_stamp = Bind<RFBaseStampFn>("RFBaseStamp");
  }
  template <class Fn>
  static Fn Bind(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }
  void SetUp() override {
    ASSERT_EQ(g_init(), 0);
    BulletData b = Bullet();
    CaseData c = Case();
    ASSERT_EQ(g_setBullet(&b), 0);
    ASSERT_EQ(g_setCase(&c), 0);
    g_calls = 0;
    // Far from where other tests open their windows: what is read back is what the screen shows.
    window_ = MakeWindow(1030, 830);
  }
  void TearDown() override {
    g_close();
    if (IsWindow(window_)) DestroyWindow(window_);
    vk::testing::PumpMessages();
  }
  int View(int index, float angle, float speed, float third = 0, HWND window = nullptr) {
    const std::string path = BackgroundPath();
    return g_view(window ? window : window_, index, angle, speed, third, const_cast<char*>(path.c_str()));
  }

  static HMODULE module_;
  HWND window_ = nullptr;
};
HMODULE CartridgeViewWin::module_ = nullptr;

}  // namespace

TEST_F(CartridgeViewWin, ShowsTheCaseThenTheCartridgeThenFadesToTheBackground) {
  ASSERT_EQ(View(1, 0, 0), 0);
  Status s{};
  ASSERT_EQ(g_status(window_, &s, 1, reinterpret_cast<void*>(&Count)), 0);
  EXPECT_EQ(s.state & 1, 1) << "the move to the case runs";
  ASSERT_TRUE(PumpUntilCalls(1)) << "the move to index 1 ends with a callback";
  PumpFrames(2);
  Pixels p = ReadWhen(window_, [](const Pixels& q) {
    return IsBackground(q.At(2, 2)) && IsBackground(q.At(q.width - 3, q.height - 3)) &&
           IsBackground(q.At(2, q.height - 3)) && IsBackground(q.At(q.width - 3, 2));
  });
  ASSERT_EQ(p.width, kWidth);
  ExpectCornersAreBackground(p);
  EXPECT_TRUE(IsBrass(p.At(kWidth / 2, kHeight / 2))) << "the case across the middle";
  EXPECT_EQ(g_calledWith, window_);
  EXPECT_EQ(g_lastStatus.state, 0) << "the move has ended";

  ASSERT_EQ(View(3, 30, 0), 0);
  ASSERT_TRUE(PumpUntilCalls(2));
  PumpFrames(2);
  p = ReadWhen(window_, [](const Pixels& q) {
    return IsBackground(q.At(2, 2)) && IsBackground(q.At(q.width - 3, q.height - 3)) &&
           IsBackground(q.At(2, q.height - 3)) && IsBackground(q.At(q.width - 3, 2));
  });
  ExpectCornersAreBackground(p);
  // Index 3: the case above, the bullet below.
  int brassAbove = 0, jacketBelow = 0;
  for (int y = 0; y < kHeight; ++y) {
    const unsigned c = p.At(kWidth / 2, y);
    if (y < kHeight / 2 && IsBrass(c)) ++brassAbove;
    if (y > kHeight / 2 && IsJacket(c)) ++jacketBelow;
  }
  EXPECT_GT(brassAbove, 15);
  EXPECT_GT(jacketBelow, 10);
  EXPECT_TRUE(vk::testing::WritePng(ScreenshotPath("cartridge_view3.png"), p.width, p.height, p.rgb.data()));

  ASSERT_EQ(View(0, 0, 0), 0);
  ASSERT_TRUE(PumpUntilCalls(3)) << "the fade to index 0 ends with a callback";
  PumpFrames(2);
  p = ReadWhen(window_, [](const Pixels& q) {
    return IsBackground(q.At(2, 2)) && IsBackground(q.At(q.width - 3, q.height - 3)) &&
           IsBackground(q.At(2, q.height - 3)) && IsBackground(q.At(q.width - 3, 2));
  });
  ExpectCornersAreBackground(p);
  EXPECT_TRUE(IsBackground(p.At(kWidth / 2, kHeight / 2))) << "nothing left in the middle";
  for (int y = 0; y < kHeight; y += 4) EXPECT_TRUE(IsBackground(p.At(kWidth / 2, y))) << y;
}

TEST_F(CartridgeViewWin, TurnsToAQuarterAndCallsBackOnce) {
  ASSERT_EQ(View(1, 90, 0), 0);
  Status s{};
  ASSERT_EQ(g_status(window_, &s, 3, reinterpret_cast<void*>(&Count)), 0);
  ASSERT_TRUE(PumpUntilCalls(1));
  ASSERT_EQ(g_status(window_, &s, 3, reinterpret_cast<void*>(&Count)), 0);
  EXPECT_NEAR(s.angle, 90.0f, 0.01f);
  EXPECT_EQ(s.speed, 0.0f);
  EXPECT_EQ(s.state, 0);
  PumpFrames(6);
  EXPECT_EQ(g_calls, 1) << "at rest, nothing more to tell";
  // Turning with no target goes on for ever: the status shows the speed.
  ASSERT_EQ(View(1, -1, 30), 0);
  PumpFrames(20);
  ASSERT_EQ(g_status(window_, &s, 0, nullptr), 0);
  EXPECT_GT(s.speed, 0.0f);
  EXPECT_NE(s.angle, 90.0f);
}

TEST_F(CartridgeViewWin, AResizedWindowGetsItsBackgroundDrawnToTheNewSize) {
  ASSERT_EQ(View(1, 0, 0), 0);
  ASSERT_EQ(g_status(window_, nullptr, 1, reinterpret_cast<void*>(&Count)), 0);
  ASSERT_TRUE(PumpUntilCalls(1));
  SetWindowPos(window_, nullptr, 990, 800, 280, 220, SWP_NOZORDER | SWP_NOACTIVATE);
  // A new move makes frames again; its end says they have been drawn at the new size.
  ASSERT_EQ(View(2, 0, 0), 0);
  ASSERT_TRUE(PumpUntilCalls(2));
  PumpFrames(2);
  const Pixels p = ReadWhen(window_, [](const Pixels& q) {
    return IsBackground(q.At(2, 2)) && IsBackground(q.At(q.width - 3, q.height - 3)) &&
           IsBackground(q.At(2, q.height - 3)) && IsBackground(q.At(q.width - 3, 2));
  });
  ASSERT_EQ(p.width, 280);
  ExpectCornersAreBackground(p);
  int jacket = 0;
  for (int x = 0; x < p.width; ++x) jacket += IsJacket(p.At(x, p.height / 2)) ? 1 : 0;
  EXPECT_GT(jacket, 60) << "the bullet across the middle of the larger window";
}

TEST_F(CartridgeViewWin, TheCallbackMayCallTheLibraryAgain) {
  ASSERT_EQ(View(2, 0, 0), 0);
  ASSERT_EQ(g_status(window_, nullptr, 1, reinterpret_cast<void*>(&AskAgain)), 0);
  ASSERT_TRUE(PumpUntilCalls(1)) << "no deadlock between the list lock and the view's";
  EXPECT_EQ(g_nestedAnswer, 0);
  // AskAgain answered 1 after registering itself again from inside: the new registration stays.
  ASSERT_EQ(View(1, 0, 0), 0);
  ASSERT_TRUE(PumpUntilCalls(2));
}

TEST_F(CartridgeViewWin, AViewOnADestroyedWindowIsGoneAndCloseGivesTheWindowBack) {
  const LONG_PTR own = GetWindowLongPtrW(window_, GWLP_WNDPROC);
  HWND second = MakeWindow(1030, 620);
  const LONG_PTR secondOwn = GetWindowLongPtrW(second, GWLP_WNDPROC);
  ASSERT_EQ(View(1, 0, 0), 0);
  ASSERT_EQ(View(2, 0, 0, 0, second), 0);
  EXPECT_NE(GetWindowLongPtrW(window_, GWLP_WNDPROC), own) << "subclassed";
  EXPECT_NE(GetWindowLongPtrW(second, GWLP_WNDPROC), secondOwn);
  EXPECT_EQ(GetWindowLongPtrW(window_, GWLP_USERDATA), 0x5EED) << "the caller's user data stays its own";
  Status s{};
  ASSERT_EQ(g_status(second, &s, 0, nullptr), 0);
  DestroyWindow(second);
  EXPECT_EQ(g_status(second, &s, 0, nullptr), 999) << "its view went with the window";
  ASSERT_EQ(View(1, 45, 0), 0) << "the next call purges the list and keeps the live view";
  ASSERT_EQ(g_status(window_, &s, 0, nullptr), 0);
  PumpFrames(2);
  ASSERT_EQ(g_close(), 0);
  EXPECT_EQ(GetWindowLongPtrW(window_, GWLP_WNDPROC), own) << "the window procedure is the caller's again";
  EXPECT_EQ(GetWindowLongPtrW(window_, GWLP_USERDATA), 0x5EED);
  EXPECT_EQ(g_status(window_, &s, 0, nullptr), 999);
  // Painting goes on without the library: the caller's procedure handles it.
  InvalidateRect(window_, nullptr, TRUE);
  vk::testing::PumpMessages();
}

TEST_F(CartridgeViewWin, ABackgroundThatCannotBeReadMakesNoView) {
  EXPECT_EQ(g_view(window_, 1, 0, 0, 0, const_cast<char*>("Z:\\no\\such\\picture.bmp")), 999);
  EXPECT_EQ(g_view(window_, 1, 0, 0, 0, nullptr), 999);
  EXPECT_EQ(GetWindowLongPtrW(window_, GWLP_USERDATA), 0x5EED);
  Status s{};
  EXPECT_EQ(g_status(window_, &s, 0, nullptr), 999);
  EXPECT_EQ(g_view(nullptr, 1, 0, 0, 0, nullptr), 0) << "no window: checks only";
}

TEST_F(CartridgeViewWin, TheStandardPictureIsFoundBesideTheLibraryWhateverTheCurrentFolder) {
  wchar_t saved[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, saved);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  ASSERT_TRUE(SetCurrentDirectoryW(temp));
  // The case view renders the default stamp of four standard pictures first.
  const int answer = View(1, 0, 0);
  SetCurrentDirectoryW(saved);
  EXPECT_EQ(answer, 0);
}

namespace {

// A stamp record as the caller lays it out in 32-bit memory: the header, then 44 bytes a line.
struct StampLineRecord {
  const char* text;
  HBITMAP bitmap;
  const char* face;
  const char* style;
  float angle, arc, spacing, rimMargin, primerMargin;
  uint32_t measureWith;
  uint16_t flags, reserved;
};
static_assert(sizeof(StampLineRecord) == 44, "a stamp line is 44 bytes");

struct StampRecord {
  BaseStampHeader header;
  StampLineRecord lines[3];
};

int Stamp(StampRecord& r, int lines) {
  r.header.size = 12 + 44 * lines;
  r.header.version = 0;
  r.header.lines = lines;
  return g_stamp(&r.header);
}

}  // namespace

TEST_F(CartridgeViewWin, TheHeadShowsATextStampWhenTurnedToFaceIt) {
  HWND big = MakeWindow(950, 560, 320, 240);
  StampRecord r{};
  r.lines[0] = {"VELKORA 308", nullptr, nullptr, "B", 0, 0, 0, 12, 12, 0, 1, 0};
  r.lines[1] = {nullptr, nullptr, nullptr, nullptr, 180, 0, 0, 20, 20, 0, 4, 0};
  ASSERT_EQ(Stamp(r, 2), 0) << "a text line through GDI's glyphs and the standard picture";
  // A face name of 32 characters is refused, and the stamp cleared.
  StampRecord bad = r;
  bad.lines[0].face = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF";
  EXPECT_EQ(Stamp(bad, 1), 999);
  ASSERT_EQ(Stamp(r, 2), 0);
  // A picture line with the caller's own bitmap.
  HDC screen = GetDC(nullptr);
  HBITMAP own = CreateCompatibleBitmap(screen, 16, 8);
  ReleaseDC(nullptr, screen);
  StampRecord pictured = r;
  pictured.lines[2] = {nullptr, own, nullptr, nullptr, 90, 0, 0, 30, 30, 0, 0, 0};
  EXPECT_EQ(Stamp(pictured, 3), 0);
  StampRecord notABitmap = r;
  notABitmap.lines[2] = {
      nullptr, reinterpret_cast<HBITMAP>(GetStockObject(WHITE_BRUSH)), nullptr, nullptr, 90, 0, 0, 30, 30, 0, 0, 0};
  EXPECT_EQ(Stamp(notABitmap, 3), 999) << "a handle that is not a bitmap";
  DeleteObject(own);
  ASSERT_EQ(Stamp(r, 2), 0);

  const std::string path = BackgroundPath();
  ASSERT_EQ(g_view(big, 1, 270, 0, 0, const_cast<char*>(path.c_str())), 0);
  ASSERT_EQ(g_status(big, nullptr, 3, reinterpret_cast<void*>(&Count)), 0);
  ASSERT_TRUE(PumpUntilCalls(1));
  PumpFrames(2);
  const Pixels p = ReadWhen(big, [](const Pixels& q) {
    return IsBackground(q.At(2, 2)) && IsBackground(q.At(q.width - 3, q.height - 3)) &&
           IsBackground(q.At(2, q.height - 3)) && IsBackground(q.At(q.width - 3, 2));
  });
  EXPECT_TRUE(vk::testing::WritePng(ScreenshotPath("cartridge_head.png"), p.width, p.height, p.rgb.data()));
  ExpectCornersAreBackground(p);
  // The head face fills the middle: brass, with the stamp's letters pressed in darker.
  int brass = 0, dark = 0;
  for (int y = p.height / 2 - 40; y < p.height / 2 + 40; ++y)
    for (int x = p.width / 2 - 40; x < p.width / 2 + 40; ++x) {
      const unsigned c = p.At(x, y);
      if (IsBrass(c)) ++brass;
      if (Red(c) < 90 && Red(c) > Blue(c)) ++dark;
    }
  EXPECT_GT(brass, 2000);
  EXPECT_GT(dark, 100) << "the stamp shows";
  DestroyWindow(big);
}
