// The frame's embedded projector view in this test's own process on the real engine library and
// the emulated unit (VKGraph.dll and the stand-in FTD2xx.DLL beside the test) with the
// demonstration layout: the release's flights prepared through the engine, the shots, aim point,
// text blocks, banner, countdown and pie of a full frame, and animation steps of a clay along
// the engine's flight. Every picture is painted into memory (the full frame by WM_PRINTCLIENT,
// the animation from the view's copy of what it shows), never read from the screen.
#include <winsock2.h>
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/win/control_classes.h"
#include "app/win/main_frame.h"
#include "copy_tree.h"
#include "data/user_details.h"
#include "data_folder_aside.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "projector/win/projector_view_window.h"

namespace {

std::wstring ProjectorFrameFolder() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path);
  return p.substr(0, p.find_last_of(L'\\') + 1);
}

bool WriteProjectorFrameFile(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
  return ok && written == bytes.size();
}

// The program folder as installed: the real engine, the emulated unit's driver library and the
// shipped content, once per run.
void InstallProjectorFrame() {
  static bool done = false;
  if (done) return;
  done = true;
  const std::wstring here = ProjectorFrameFolder();
  std::wstring bin = here.substr(0, here.size() - 1);
  bin = bin.substr(0, bin.find_last_of(L'\\') + 1);
  for (const wchar_t* f : {L"Textor32.dll", L"VKGraph.dll", L"Trajex.dll", L"velkora.ccc", L"velkora.car",
                           L"vksound.wav", L"caldefaults.txt", L"caldefaultsnew.txt"})
    CopyFileW((bin + f).c_str(), (here + f).c_str(), FALSE);
  CopyFileW((bin + L"simunit\\FTD2xx.DLL").c_str(), (here + L"FTD2xx.DLL").c_str(), FALSE);
  for (const wchar_t* folder : {L"Messages", L"Layouts4", L"Images", L"Game"}) CopyTree(bin + folder, here + folder);
  TheAppModule().Init(GetModuleHandleW(nullptr));
  RegisterControlClasses();
}

const char kProjectorFrameUsers[] =
    "User name: Ann\r\nUserID: 1\r\nUser eye height: 1.6500\r\nGun name: Miroku\r\nBarrel length: 0.7600\r\n";

// The frame as start-up makes it on the demonstration layout, "UnifiedView" set: the embedded
// view holds the main pane.
struct ProjectorEngineFrame {
  vk::testing::UiRecorder ui;
  CMessageLoop loop;
  std::unique_ptr<CMainFrame> frame;

  ProjectorEngineFrame() {
    InstallProjectorFrame();
    const std::wstring data = CommonDataFolder(L"Velkora") + L"\\";
    CreateDirectoryW(data.c_str(), nullptr);
    // The wall plain grey (the user's own picture is not there), the marks read against it.
    WriteProjectorFrameFile(
        data + L"velkora.ini",
        "ShooterToWall=3.5\r\nSuppressWarnings=1\r\nProjectionSetup=1\r\nWDFName=demonstration.wdf\r\nTarget=1\r\n"
        "ViewState=3\r\nSideBarState=4\r\nUnifiedView=1\r\nImperialMeasures=0\r\nProjDisplayOptions=6\r\n"
        "SoftwareRendering=0\r\nTiltAngle=0\r\nProjectorImageFile=no-such-wall.jpg\r\n");
    WriteProjectorFrameFile(data + L"velkora.usf", kProjectorFrameUsers);
    DeleteFileW((data + L"velkora.dua").c_str());
    CAppData& app = TheAppData;
    LoadRootMessageSection(app.installFolder, L"eng");
    app.SetDefaults(2);
    app.BuildFilePaths();
    app.ReadIniFile();
    app.ReadEquipmentFile();
    Users(app).DeleteAll();
    ReadUsersFile(app);
    app.ProjectClayColour = RGB(255, 128, 0);
    TheAppModule().AddMessageLoop(&loop);
    frame = std::make_unique<CMainFrame>();
    frame->SimulatorBinding().Load();
    RECT r{0, 0, 1100, 700};
    frame->CreateEx(nullptr, &r, WS_OVERLAPPEDWINDOW, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE);
    frame->ShowWindow(SW_SHOWNOACTIVATE);
    vk::testing::PumpMessages();
  }
  ~ProjectorEngineFrame() {
    if (frame->IsWindow()) frame->DestroyWindow();
    vk::testing::PumpMessages();
    frame.reset();
    TheAppModule().RemoveMessageLoop();
    TheAppData.UnifiedView = 0;
  }
};

// A picture of the view painted into memory, 0x00RRGGBB, rows top first.
struct ViewPicture {
  int width = 0, height = 0;
  std::vector<unsigned> pixels;
  unsigned At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] &
           0xFFFFFFu;
  }
  template <typename Match>
  int Count(int left, int top, int right, int bottom, Match match) const {
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
      for (int x = std::max(left, 0); x < std::min(right, width); ++x) n += match(At(x, y)) ? 1 : 0;
    return n;
  }
  bool Keep(const char* name) const {
    CreateDirectoryW(L"screenshots", nullptr);
    return vk::testing::WritePng(std::string("screenshots\\") + name, width, height, pixels.data());
  }
};

// The full frame (printed: true) or the view's copy of what it shows now.
ViewPicture PaintView(CProjectorViewWindow& view, bool printed) {
  ViewPicture out;
  const int w = view.View().Client().right, h = view.View().Client().bottom;
  HDC memory = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr && bits != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    const bool painted = printed
                             ? (view.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT), true)
                             : view.CopyShownFrame(memory, w, h);
    GdiFlush();
    if (painted) {
      out.width = w;
      out.height = h;
      const auto* p = static_cast<const unsigned*>(bits);
      out.pixels.assign(p, p + static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    }
    SelectObject(memory, old);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  DeleteDC(memory);
  return out;
}

bool Near(unsigned rgb, int r, int g, int b, int tolerance) {
  return std::abs(static_cast<int>((rgb >> 16) & 0xFF) - r) <= tolerance &&
         std::abs(static_cast<int>((rgb >> 8) & 0xFF) - g) <= tolerance &&
         std::abs(static_cast<int>(rgb & 0xFF) - b) <= tolerance;
}

// The release's flights prepared through the engine (the frame's launch steps), trap A's clay
// drawn with its real size, a shot square, the aim point, both text blocks, the banner, the
// countdown and the timer pie.
TEST(ProjectorViewOnTheEngine, AFullFrameShowsTheClayShotAimTextsBannerCountdownAndPie) {
  ProjectorEngineFrame f;
  CMainFrame& frame = *f.frame;
  ASSERT_TRUE(frame.MainView().EngineLoaded());
  ASSERT_NE(frame.projectorView, nullptr);
  ASSERT_TRUE(frame.PanesPart().ProjectorInPane());
  CProjectorViewWindow& pane = *frame.projectorView;
  CProjectorView& view = pane.View();
  const int w = view.Client().right, h = view.Client().bottom;
  ASSERT_GT(w, 400);
  ASSERT_GT(h, 300);
  ASSERT_GT(frame.CycleState().trapA, 0);

  frame.ProjectorLaunch().OnRelease();
  ASSERT_NE(view.ShownBits() & 1u, 0u) << "trap A's flight prepared";
  const CProjectorView::ClaySlot& slot = view.SlotAt(0);
  std::printf("trap %d: start (%d, %d) end (%d, %d) size %d\n", frame.CycleState().trapA, slot.start.x, slot.start.y,
              slot.end.x, slot.end.y, slot.size);
  // The engine's clay far down the range: a pixel or two on the wall.
  ASSERT_GE(slot.size, 1) << "the engine's clay has a size on the wall";
  // The shot beside the clay's end, clear of its marks and of the countdown.
  const double shot[3] = {slot.endPosition[0] - 3.0, slot.endPosition[1], slot.endPosition[2] + 1.5};
  view.AddShot(1, frame.CycleState().trapA, shot);
  view.SetShotFilter(frame.CycleState().currentTarget, true);
  view.SetText(1, L"Trap A|Crossing", 0);
  view.SetText(2, L"Trap B|Incomer", 0);
  view.ShowMessage(L"Pull when ready", 5, 0);
  view.SetCountdown(7);
  view.SetStatusIndicator(0, 5000);
  // The aim point where the wall is free: a quarter in from the left, a third down.
  PixelPoint aim;
  double aimU = 0, aimV = 0, best = 1e9;
  for (double u = -4.0; u <= 4.0; u += 0.01)
    for (double v = -3.0; v <= 4.0; v += 0.01) {
      PixelPoint p;
      view.AngleToScreen(p, u, v);
      const double d = std::hypot(p.x - w / 4.0, p.y - h / 3.0);
      if (d < best) {
        best = d;
        aimU = u;
        aimV = v;
        aim = p;
      }
    }
  ASSERT_LT(best, 20.0);
  view.SetAimPoint(aimU, aimV + TheAppData.ShooterHeight, true);

  const ViewPicture picture = PaintView(pane, true);
  ASSERT_EQ(picture.width, w);
  EXPECT_TRUE(picture.Keep("projector_view_on_the_engine.png"));
  const auto white = [](unsigned c) { return c == 0xFFFFFFu; };
  const auto dark = [](unsigned c) { return Near(c, 80, 80, 80, 3); };

  EXPECT_EQ(picture.At(w - 20, 70), 0x808080u);  // the wall's grey
  EXPECT_EQ(picture.At(30, 30), 0xFFFF00u);      // the pie at value 0: yellow
  // The aim point: a white circle of radius 20 with its cross, grey inside between them.
  EXPECT_GT(picture.Count(aim.x + 17, aim.y - 8, aim.x + 23, aim.y + 8, white), 6);
  EXPECT_GT(picture.Count(aim.x - 23, aim.y - 8, aim.x - 17, aim.y + 8, white), 6);
  EXPECT_GT(picture.Count(aim.x - 8, aim.y + 17, aim.x + 8, aim.y + 23, white), 6);
  EXPECT_EQ(picture.At(aim.x + 8, aim.y + 8), 0x808080u);
  EXPECT_EQ(picture.At(aim.x - 8, aim.y - 8), 0x808080u);
  // The shot square's green edge (a first mark).
  const PixelPoint square = view.ShotAt(0).point;
  EXPECT_GT(picture.Count(square.x - 12, square.y - 12, square.x + 12, square.y + 12,
                          [](unsigned c) { return c == 0x00FF50u; }),
            20);
  // The clay at the flight's end: its disc and outline of its size over the grey, nothing more
  // around it; the start mark (radius 3) in the trap's colour.
  const int s = slot.size;
  const auto marked = [](unsigned c) { return c != 0x808080u; };
  const int atEnd =
      picture.Count(slot.end.x - s - 2, slot.end.y - s - 2, slot.end.x + s + 3, slot.end.y + s + 3, marked);
  EXPECT_GT(atEnd, 0);
  EXPECT_LE(atEnd, (2 * s + 5) * (2 * s + 5) / 2);
  EXPECT_EQ(picture.Count(slot.end.x - s - 8, slot.end.y - s - 8, slot.end.x + s + 9, slot.end.y + s + 9, marked),
            atEnd);
  EXPECT_GE(picture.Count(slot.start.x - 3, slot.start.y - 3, slot.start.x + 4, slot.start.y + 4, marked), 9);
  // The countdown "7" in half-transparent white about the middle.
  EXPECT_GT(picture.Count(w / 2 - 120, h / 2 - 150, w / 2 + 120, h / 2 + 150,
                          [](unsigned c) { return Near(c, 191, 191, 191, 3); }),
            200);
  // Both text blocks and the banner on dark translucent boxes with white text.
  EXPECT_GT(picture.Count(0, 0, w, h, dark), 3000);
  const bool bannerAtTop = view.BannerAtTop();
  const int bannerTop = bannerAtTop ? 0 : h - 60, bannerBottom = bannerAtTop ? 60 : h;
  EXPECT_GT(picture.Count(w / 3, bannerTop, 2 * w / 3, bannerBottom, dark), 1000) << "banner at top " << bannerAtTop;
  EXPECT_GT(picture.Count(0, 0, w, h, white) - picture.Count(aim.x - 25, aim.y - 25, aim.x + 25, aim.y + 25, white),
            60);
  EXPECT_EQ(f.ui.boxes().size(), 0u);
}

// Animation steps of trap A's clay at the engine's positions over the painted wall: the clay at
// its new place, its old place showing the wall again, and gone off the wall once broken.
TEST(ProjectorViewOnTheEngine, AnimationStepsMoveTheEnginesClayAndRestoreItsOldPlace) {
  ProjectorEngineFrame f;
  CMainFrame& frame = *f.frame;
  ASSERT_TRUE(frame.PanesPart().ProjectorInPane());
  CProjectorViewWindow& pane = *frame.projectorView;
  CProjectorView& view = pane.View();
  const int trap = frame.CycleState().trapA;
  ASSERT_GT(trap, 0);
  view.Reset();
  view.ClearText(3);
  RedrawWindow(pane.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  vk::testing::PumpMessages();
  const ViewPicture wall = PaintView(pane, false);
  ASSERT_GT(wall.width, 0) << "the view keeps a copy of what it shows";

  // Two places of the flight more than a clay apart, both on the wall.
  struct Place {
    float room[3];
    PixelPoint pixel;
  };
  std::vector<Place> places;
  for (double t = 0.2; t < 6.0 && places.size() < 2; t += 0.1) {
    double at[3];
    if (static_cast<SessionFrame&>(frame).GetClayPosition(trap, t, at) != 0) continue;
    Place p{{static_cast<float>(at[0]), static_cast<float>(at[1]), static_cast<float>(at[2])}, {}};
    if (view.ProjectPoint(trap, p.room, p.pixel, true) != 0) continue;
    if (p.pixel.x < 20 || p.pixel.y < 20 || p.pixel.x > wall.width - 20 || p.pixel.y > wall.height - 20) continue;
    if (!places.empty() && std::abs(p.pixel.x - places[0].pixel.x) + std::abs(p.pixel.y - places[0].pixel.y) < 40)
      continue;
    places.push_back(p);
  }
  ASSERT_EQ(places.size(), 2u) << "the engine's flight of trap " << trap << " crosses the wall";
  std::printf("clay at (%d, %d), then (%d, %d)\n", places[0].pixel.x, places[0].pixel.y, places[1].pixel.x,
              places[1].pixel.y);

  const auto clay = [](unsigned c) { return Near(c, 255, 128, 0, 40); };
  view.SetIncrementalDrawing(true);
  view.DrawClayFrame(nullptr, trap, 0, 200, places[0].room, nullptr);
  const ViewPicture first = PaintView(pane, false);
  const PixelPoint p1 = places[0].pixel, p2 = places[1].pixel;
  EXPECT_GT(first.Count(p1.x - 3, p1.y - 3, p1.x + 4, p1.y + 4, clay), 10);
  view.DrawClayFrame(nullptr, trap, 0, 600, places[1].room, nullptr);
  const ViewPicture second = PaintView(pane, false);
  EXPECT_TRUE(first.Keep("projector_engine_clay1.png"));
  EXPECT_TRUE(second.Keep("projector_engine_clay2.png"));
  EXPECT_GT(second.Count(p2.x - 3, p2.y - 3, p2.x + 4, p2.y + 4, clay), 10);
  int restored = 0;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) restored += second.At(p1.x + dx, p1.y + dy) == wall.At(p1.x + dx, p1.y + dy);
  EXPECT_EQ(restored, 49);
  // Gone (broken or landed): the last place shows the wall again.
  view.DrawClayFrame(nullptr, trap, 0, 700, nullptr, nullptr);
  const ViewPicture gone = PaintView(pane, false);
  EXPECT_EQ(gone.Count(p2.x - 3, p2.y - 3, p2.x + 4, p2.y + 4, clay), 0);
  view.SetIncrementalDrawing(false);
  EXPECT_EQ(f.ui.boxes().size(), 0u);
}

}  // namespace
