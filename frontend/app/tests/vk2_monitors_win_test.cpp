// VK2.exe's projector window on a machine with two monitors, under Wine on the real engine and
// the emulated unit: the program runs under two_monitor_display.py, whose X display has a
// 1280 x 1024 monitor at (0, 0) and a 1024 x 768 one at (1280, 0). The projector's frames are
// read through VK2's test server as painted copies of what its window shows (never from the
// screen), and kept as screenshots.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data_folder_aside.h"
#include "platform/testing/dialog_harness.h"
#include "vk2_driving.h"

namespace {

using vk2drive::IsArming;
using vk2drive::IsLaunch;
using vk2drive::Vk2Process;
using vk2drive::WaitFor;

const char kMonitorsUsers[] =
    "User name: Ann\r\nUserID: 1\r\nUser eye height: 1.6500\r\nGun name: Miroku\r\nBarrel length: 0.7600\r\n";

// The scripted shooter's room and layout (its spots break the first target's clay), a small main
// window on the first monitor (its 3D views drawn by software take the window thread's time, and
// the projector's copies are asked from that thread), no shot results shown, the projector window
// hidden until asked for, the canvas on the wall.
const std::string kMonitorsIni =
    "ShooterToWall=3.5\r\nWindowLeft=0\r\nWindowTop=0\r\nWindowWidth=640\r\nWindowHeight=480\r\n"
    "SuppressWarnings=1\r\nProjectionSetup=1\r\nSoftwareRendering=0\r\nWDFName=demonstration.wdf\r\nTarget=1\r\n"
    "TrapDelay=0\r\nRandomLaunchDelay=0\r\nVoiceReleaseDelay=0\r\nSpeechLevel=0\r\nShowShotResultsMode=0\r\n"
    "ViewState=3\r\nSideBarState=4\r\nFrontViewVisible=0\r\nProjViewState=0\r\nProjectionViewStyle=1\r\n"
    "ProjDisplayOptions=0\r\n";

struct MonitorList {
  std::vector<RECT> rects;
  std::vector<HMONITOR> handles;
};
MonitorList Monitors() {
  MonitorList list;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR m, HDC, LPRECT r, LPARAM p) WINAPI -> BOOL {
        auto* l = reinterpret_cast<MonitorList*>(p);
        l->rects.push_back(*r);
        l->handles.push_back(m);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&list));
  return list;
}

// The projector window (the top-level window holding a projector view) of the VK2 process.
HWND ProjectorWindowOf(HWND frame, bool visibleOnly) {
  struct Find {
    DWORD process;
    HWND frame, found;
    bool visibleOnly;
  } find{0, frame, nullptr, visibleOnly};
  GetWindowThreadProcessId(frame, &find.process);
  EnumWindows(
      [](HWND w, LPARAM p) WINAPI -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != f->process || w == f->frame || (f->visibleOnly && !IsWindowVisible(w))) return TRUE;
        wchar_t name[64] = L"";
        HWND child = FindWindowExW(w, nullptr, L"VKProjectorView", nullptr);
        if (child == nullptr) return TRUE;
        GetClassNameW(child, name, 64);
        f->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// A painted copy as VK2 wrote it (a top-down 32-bit bitmap file).
struct Frame {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFFFFFFu;
  }
};
Frame ReadFrame(const std::wstring& path) {
  Frame f;
  const std::string bytes = vk2drive::ReadFileBytes(path);
  if (bytes.size() < 54) return f;
  std::int32_t w = 0, h = 0;
  std::memcpy(&w, bytes.data() + 18, 4);
  std::memcpy(&h, bytes.data() + 22, 4);
  h = std::abs(h);
  if (w <= 0 || h <= 0 || bytes.size() < 54 + static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return f;
  f.width = w;
  f.height = h;
  f.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  std::memcpy(f.pixels.data(), bytes.data() + 54, f.pixels.size() * 4);
  return f;
}
void KeepFrame(const Frame& f, const std::string& name) {
  CreateDirectoryW(L"screenshots", nullptr);
  std::vector<unsigned> rgba(f.pixels.begin(), f.pixels.end());
  for (unsigned& p : rgba) p |= 0xFF000000u;
  EXPECT_TRUE(vk::testing::WritePng("screenshots\\" + name, f.width, f.height, rgba.data())) << name;
}

// Where two frames differ: the count and the middle of the differing pixels.
struct Change {
  int count = 0;
  int x = 0, y = 0;
};
// The wall's message band at the bottom is left out: in arcade mode (the settings' default) a
// presented target's status line shows there until its release, so the frame after a flight (the
// next target presented) has it and the frames of a flight do not.
constexpr int kMessageBand = 60;

Change Difference(const Frame& a, const Frame& b) {
  Change c;
  if (a.width != b.width || a.height != b.height) return c;
  long long sx = 0, sy = 0;
  for (int y = 0; y < a.height - kMessageBand; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.At(x, y) != b.At(x, y)) {
        ++c.count;
        sx += x;
        sy += y;
      }
  if (c.count > 0) {
    c.x = static_cast<int>(sx / c.count);
    c.y = static_cast<int>(sy / c.count);
  }
  return c;
}

class Vk2TwoMonitors : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
  }
  static void TearDownTestSuite() { WSACleanup(); }

  void Start() {
    ASSERT_TRUE(vk2drive::FillDataFolder({{L"velkora.ini", kMonitorsIni}, {L"velkora.usf", kMonitorsUsers}}));
    ASSERT_TRUE(vk2.Start(vk2drive::MakeUnitInstall(L"monitors")));
    ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  }
  std::string Report(const std::string& how = "") const {
    return vk2.Serve("projector" + how + "\r\n",
                     [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
  }
  static int Value(const std::string& report, const std::string& name) {
    const size_t at = report.find(" " + name + "=");
    return at == std::string::npos ? -1 : std::atoi(report.c_str() + at + name.size() + 2);
  }
  // The frame the projector window shows now.
  Frame Shown() const {
    Report(" shown");
    return ReadFrame(vk2drive::InstallOf(vk2.window) + L"projector-shown.bmp");
  }
  // The index of the first line of the unit's log from `from` on that matches; -1 after the time.
  int WaitForLine(bool (*match)(const std::string&), int from = 0, DWORD timeoutMs = 60000) {
    int found = -1;
    WaitFor(
        [&] {
          const std::vector<std::string> log = vk2.UnitLog();
          for (size_t i = static_cast<size_t>(from); i < log.size() && found < 0; ++i)
            if (match(log[i])) found = static_cast<int>(i);
          return found >= 0;
        },
        timeoutMs, 20);
    return found;
  }

  Vk2Process vk2;
};

// Wine lists the display's two monitors (one adapter per X output); the projector window
// command (32921) maximises the window on the second one, "ProjViewState" 2; closing it hides it,
// state 3, and the command shows it there again.
TEST_F(Vk2TwoMonitors, TheProjectorWindowGoesMaximisedOntoTheSecondMonitor) {
  const MonitorList monitors = Monitors();
  ASSERT_EQ(monitors.rects.size(), 2u) << "the runner's display has two monitors";
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  const RECT second = monitors.rects[1];
  EXPECT_EQ(second.left, 1280);
  EXPECT_EQ(second.right - second.left, 1024);
  EXPECT_EQ(second.bottom - second.top, 768);

  Start();
  const std::string atStart = Report();  // none yet, or hidden
  EXPECT_TRUE(atStart.rfind("none", 0) == 0 || Value(" " + atStart, "shown") == 0) << atStart;
  PostMessageW(vk2.window, WM_COMMAND, 32921, 0);
  std::string report;
  ASSERT_TRUE(WaitFor(
      [&] {
        report = " " + Report();
        return Value(report, "shown") == 1;
      },
      60000, 100))
      << report;
  EXPECT_EQ(Value(report, "state"), 2) << report;
  EXPECT_EQ(Value(report, "maximised"), 1) << report;
  HWND window = ProjectorWindowOf(vk2.window, true);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTONULL), monitors.handles[1]);
  RECT placed{};
  GetWindowRect(window, &placed);
  EXPECT_LE(placed.left, second.left);
  EXPECT_GE(placed.right, second.right);
  EXPECT_EQ(Value(report, "width"), 1024) << report;
  EXPECT_GT(Value(report, "height"), 700) << report;  // below its caption
  EXPECT_LE(Value(report, "height"), 768) << report;
  const Frame wall = Shown();
  ASSERT_GT(wall.width, 0);
  KeepFrame(wall, "vk2_second_monitor.png");

  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor(
      [&] {
        report = " " + Report();
        return Value(report, "shown") == 0;
      },
      30000, 100))
      << report;
  EXPECT_EQ(Value(report, "state"), 3) << report;
  EXPECT_FALSE(IsWindowVisible(window));
  PostMessageW(vk2.window, WM_COMMAND, 32921, 0);
  ASSERT_TRUE(WaitFor(
      [&] {
        report = " " + Report();
        return Value(report, "shown") == 1;
      },
      30000, 100))
      << report;
  EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTONULL), monitors.handles[1]);
  EXPECT_EQ(Value(report, "state"), 2) << report;
  EXPECT_EQ(vk2.Boxes(), "");
}

// The scripted shooter's first target shot on the projector window of the second monitor: the
// wall picture (the canvas) and the target's trap house are there; a clay that flies its whole
// flight is drawn at one place and then at another, the first place restored; the shot that
// breaks the next one leaves the burst in trap A's colour; "Frame rate=" after each target.
TEST_F(Vk2TwoMonitors, TheShootersClaysFlyAndBreakOnTheSecondMonitor) {
  Start();
  PostMessageW(vk2.window, WM_COMMAND, 32921, 0);
  std::string report;
  ASSERT_TRUE(WaitFor(
      [&] {
        report = " " + Report();
        return Value(report, "shown") == 1;
      },
      60000, 100))
      << report;
  HWND window = ProjectorWindowOf(vk2.window, true);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTONULL), Monitors().handles.back());
  EXPECT_GT(Value(report, "canvas"), 1000) << report;  // the wall picture's sky

  // A clay flown to its end: no spot.
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32775), "OK");
  ASSERT_GE(WaitForLine(IsArming), 0);
  const Frame before = Shown();
  ASSERT_GT(before.width, 0);
  KeepFrame(before, "vk2_second_monitor_wall.png");
  ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
  const int launched = WaitForLine(IsLaunch);
  ASSERT_GE(launched, 0);
  // The frames shown in flight, kept; once the flight has ended, each compared with the frame
  // then shown (the wall without the clay).
  std::vector<Frame> flying;
  std::string status;
  WaitFor(
      [&] {
        flying.push_back(Shown());
        status = vk2drive::WindowTextOf(vk2drive::StatusBarOf(vk2.window));
        return status.rfind("Frame rate=", 0) == 0 || flying.size() >= 40;
      },
      60000, 20);
  ASSERT_TRUE(WaitFor(
      [&] {
        status = vk2drive::WindowTextOf(vk2drive::StatusBarOf(vk2.window));
        return status.rfind("Frame rate=", 0) == 0;
      },
      60000, 100))
      << status;
  EXPECT_GT(std::atoi(status.c_str() + 11), 0) << status;
  const Frame after = Shown();
  KeepFrame(after, "vk2_second_monitor_after.png");
  std::printf("wall before the flight %dx%d, after it %dx%d\n", before.width, before.height, after.width, after.height);
  // The clay at two places more than its size apart, and in the later frame the first place
  // shows the wall again.
  std::vector<std::pair<size_t, Change>> places;
  for (size_t i = 0; i < flying.size(); ++i) {
    const Change c = Difference(after, flying[i]);
    std::printf("  in flight: %d pixels changed about (%d, %d)\n", c.count, c.x, c.y);
    const int side = static_cast<int>(std::sqrt(static_cast<double>(c.count)));
    if (c.count > 4 && c.count < 5000 &&
        (places.empty() ||
         std::abs(c.x - places.back().second.x) + std::abs(c.y - places.back().second.y) > std::max(6, 2 * side)))
      places.emplace_back(i, c);
  }
  ASSERT_GE(places.size(), 2u) << "the clay was not seen at two places";
  KeepFrame(flying[places[0].first], "vk2_second_monitor_clay1.png");
  KeepFrame(flying[places[1].first], "vk2_second_monitor_clay2.png");
  const Change& first = places[0].second;
  const Frame& later = flying[places[1].first];
  int restored = 0, checked = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int x = first.x + dx, y = first.y + dy;
      if (x < 0 || y < 0 || x >= after.width || y >= after.height) continue;
      ++checked;
      restored += later.At(x, y) == after.At(x, y) ? 1 : 0;
    }
  EXPECT_EQ(restored, checked);
  // The wall picture and the target's trap house on it.
  report = " " + Report();
  std::printf("projector: %s; %s\n", report.c_str(), status.c_str());
  EXPECT_GT(Value(report, "canvas"), 1000) << report;
  EXPECT_GT(Value(report, "house"), 20) << report;

  // The target again (the session plays it once the flight has ended), its clay broken by the
  // shooter's spot at tick 30, about a third of a second into a flight of seconds: once broken
  // the wall shows alone again well before the flight's end. The burst after the break lasts a
  // second, shorter than the copies' interval under emulation: the window keeps, when asked
  // before, each frame it shows with the fragments, and the last one is read afterwards.
  ASSERT_GE(WaitForLine(IsArming, launched + 1), 0);
  ASSERT_TRUE(WaitFor([&] { return vk2.ArmedOnHeldClock(); }, 60000, 50)) << vk2.Unit("state");
  EXPECT_EQ(Report(" burst").rfind("armed", 0), 0u);
  EXPECT_EQ(Report(" burst shown").rfind("none", 0), 0u);  // nothing broken yet
  ASSERT_EQ(vk2.Unit("spot 1 xy 384 320 at 30"), "ok\n.\n");
  const std::string cardBefore = vk2.Card();
  const int called = static_cast<int>(vk2.UnitLog().size());
  ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
  ASSERT_GE(WaitForLine(IsLaunch, called), 0);
  std::vector<int> changed;
  const DWORD shotStart = GetTickCount();
  while (GetTickCount() - shotStart < 4000) {
    const Frame f = Shown();
    const Change c = Difference(after, f);
    std::printf("  shot at: %d pixels changed about (%d, %d) at %lu ms\n", c.count, c.x, c.y,
                static_cast<unsigned long>(GetTickCount() - shotStart));
    if (changed.empty()) KeepFrame(f, "vk2_second_monitor_launch.png");
    changed.push_back(c.count);
  }
  std::string card;
  EXPECT_TRUE(WaitFor(
      [&] {
        card = vk2.Card();
        return card.rfind("/", 0) == 0;  // marked a hit
      },
      30000, 100))
      << card << " (before: " << cardBefore << ")";
  ASSERT_GE(changed.size(), 2u);
  EXPECT_EQ(changed.back(), 0);  // broken: gone from the wall
  // The burst: the clay's fragments, small pieces in its colour spread around the break point.
  std::string burstReport;
  ASSERT_TRUE(WaitFor(
      [&] {
        burstReport = Report(" burst shown");
        return burstReport.rfind("none", 0) != 0;
      },
      10000, 100))
      << burstReport;
  const Frame burst = ReadFrame(vk2drive::InstallOf(vk2.window) + L"projector-burst.bmp");
  ASSERT_EQ(burst.width, after.width);
  KeepFrame(burst, "vk2_second_monitor_burst.png");
  int pieces = 0, left = burst.width, right = -1, top = burst.height, bottom = -1;
  for (int y = 0; y < burst.height; ++y)
    for (int x = 0; x < burst.width; ++x) {
      const unsigned p = burst.At(x, y);
      if (p == after.At(x, y)) continue;
      const int r = static_cast<int>((p >> 16) & 0xFF), b = static_cast<int>(p & 0xFF);
      if (r < b + 40) continue;  // not the clay's colour (the sky and field are blue and green)
      ++pieces;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  std::printf("burst: %d pixels in the clay's colour within (%d, %d)-(%d, %d)\n", pieces, left, top, right, bottom);
  EXPECT_GE(pieces, 6);
  EXPECT_LT(pieces, 600);  // fragments, not a clay or a smear
  // Apart from each other: spread over more than a clay's size.
  EXPECT_GE(std::max(right - left, bottom - top), 12);
  ASSERT_TRUE(WaitFor(
      [&] {
        status = vk2drive::WindowTextOf(vk2drive::StatusBarOf(vk2.window));
        return status.rfind("Frame rate=", 0) == 0;
      },
      60000, 100))
      << status;
  EXPECT_EQ(vk2.Boxes(), "");
}

// On the first start the projector's first-time page comes after the window: Wine lists one
// adapter per monitor, so the second monitor is found but only one active monitor is counted on
// the first adapter, and the page says the desktop is not extended (305). OK with "Don't show this
// again" ticked opens the projector options; the page is not shown again ("ProjectionSetup" 1).
TEST_F(Vk2TwoMonitors, TheFirstTimePageSaysTheDesktopIsNotExtendedAndOkOpensTheOptions) {
  ASSERT_EQ(Monitors().rects.size(), 2u) << "the runner's display has two monitors";
  std::string ini = kMonitorsIni;
  ini.replace(ini.find("ProjectionSetup=1"), 17, "ProjectionSetup=0");
  ASSERT_TRUE(vk2drive::FillDataFolder({{L"velkora.ini", ini}, {L"velkora.usf", kMonitorsUsers}}));
  vk2.ownDialogs = true;  // the page is read and answered from here, as a user would
  const std::wstring install = vk2drive::MakeUnitInstall(L"monitors");
  ASSERT_TRUE(vk2.Start(install));
  ASSERT_TRUE(vk2.WaitUntilReady());
  HWND page = nullptr;
  ASSERT_TRUE(
      WaitFor([&] { return (page = vk2drive::ShownDialogOf(vk2.window, L"Projector")) != nullptr; }, 60000, 50));
  HWND text = GetDlgItem(page, 1727), box = GetDlgItem(page, 1444);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(box, nullptr);
  const std::string shown = vk2drive::WindowTextOf(text);
  EXPECT_EQ(shown, vk2drive::SectionMessage(install, "<Projector>", 305));
  EXPECT_NE(shown, vk2drive::SectionMessage(install, "<Projector>", 304));
  EXPECT_FALSE(shown.empty());
  EXPECT_FALSE(IsWindowEnabled(vk2.window)) << "the page is modal over the window";

  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(box, BM_SETCHECK, BST_CHECKED, 0, SMTO_ABORTIFHUNG, 10000, &ignored);
  PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  HWND options = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (options = vk2drive::ShownDialogOf(vk2.window, L"Projector options")) != nullptr; },
                      60000, 50))
      << "the projector options follow OK";
  EXPECT_FALSE(IsWindow(page) && IsWindowVisible(page));
  PostMessageW(options, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(options) || !IsWindowVisible(options); }, 30000, 50));
  ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(vk2.window) != FALSE; }, 30000, 50));
  vk2.End();
  const std::string written = vk2drive::ReadFileBytes(vk2drive::DataFolder() + L"velkora.ini");
  EXPECT_NE(written.find("ProjectionSetup=1"), std::string::npos) << written;
}

}  // namespace
