// "UnifiedView" in VK2.exe under Wine, on the real engine and the emulated unit: set in the
// settings file before the start, the embedded projector view takes the main view's pane; F10's
// command gives the pane back to the 3D view. What the pane and the frame show is read through
// VK2's test server as copies painted into memory (never from the screen), kept as screenshots.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <algorithm>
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

using vk2drive::Vk2Process;
using vk2drive::WaitFor;

const char kUnifiedUsers[] =
    "User name: Ann\r\nUserID: 1\r\nUser eye height: 1.6500\r\nGun name: Miroku\r\nBarrel length: 0.7600\r\n";
// The wall plain grey (the user's own picture is not there): the view's painted part is found by it.
const char kUnifiedIni[] =
    "ShooterToWall=3.5\r\nWindowLeft=0\r\nWindowTop=0\r\nWindowWidth=900\r\nWindowHeight=640\r\n"
    "SuppressWarnings=1\r\nProjectionSetup=1\r\nSoftwareRendering=0\r\nWDFName=demonstration.wdf\r\nTarget=1\r\n"
    "ImperialMeasures=0\r\nViewState=3\r\nSideBarState=4\r\nProjViewState=0\r\nUnifiedView=1\r\n"
    "ProjectorImageFile=no-such-wall.jpg\r\n";

// A painted copy as VK2 wrote it (a top-down 32-bit bitmap file), 0x00RRGGBB.
struct UnifiedCopy {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFFFFFFu;
  }
  // The pixels of the colour inside the rectangle.
  int Count(const RECT& r, std::uint32_t rgb) const {
    int n = 0;
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, height); ++y)
      for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, width); ++x) n += At(x, y) == rgb ? 1 : 0;
    return n;
  }
};
UnifiedCopy ReadUnifiedCopy(const std::wstring& path) {
  UnifiedCopy c;
  const std::string bytes = vk2drive::ReadFileBytes(path);
  if (bytes.size() < 54) return c;
  std::int32_t w = 0, h = 0;
  std::memcpy(&w, bytes.data() + 18, 4);
  std::memcpy(&h, bytes.data() + 22, 4);
  h = std::abs(h);
  if (w <= 0 || h <= 0 || bytes.size() < 54 + static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return c;
  c.width = w;
  c.height = h;
  c.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  std::memcpy(c.pixels.data(), bytes.data() + 54, c.pixels.size() * 4);
  return c;
}
void KeepUnifiedCopy(const UnifiedCopy& c, const std::string& name) {
  CreateDirectoryW(L"screenshots", nullptr);
  std::vector<unsigned> rgba(c.pixels.begin(), c.pixels.end());
  EXPECT_TRUE(vk::testing::WritePng("screenshots\\" + name, c.width, c.height, rgba.data())) << name;
}
int UnifiedValue(const std::string& report, const std::string& name) {
  const std::string spaced = " " + report;
  const size_t at = spaced.find(" " + name + "=");
  return at == std::string::npos ? -1 : std::atoi(spaced.c_str() + at + name.size() + 2);
}

class Vk2UnifiedView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
  }
  static void TearDownTestSuite() { WSACleanup(); }
  std::string PaneReport() const {
    return vk2.Serve("projector pane\r\n", [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
  }
  Vk2Process vk2;
};

TEST_F(Vk2UnifiedView, TheSettingAtStartPutsTheProjectorViewInTheMainPaneAndF10GivesItBack) {
  ASSERT_TRUE(vk2drive::FillDataFolder({{L"velkora.ini", kUnifiedIni}, {L"velkora.usf", kUnifiedUsers}}));
  ASSERT_TRUE(vk2.Start(vk2drive::MakeUnitInstall(L"unifiedview")));
  ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  std::string report;
  ASSERT_TRUE(WaitFor(
      [&] {
        report = PaneReport();
        return UnifiedValue(report, "inpane") == 1 && UnifiedValue(report, "shown") == 1;
      },
      60000, 200))
      << report;
  std::printf("pane: %s\n", report.c_str());
  EXPECT_EQ(UnifiedValue(report, "unified"), 1) << report;
  EXPECT_EQ(UnifiedValue(report, "main"), 0) << report;  // the 3D view is hidden behind it
  const int w = UnifiedValue(report, "width"), h = UnifiedValue(report, "height");
  EXPECT_GT(w, 300) << report;
  EXPECT_GT(h, 200) << report;

  // The view as painted: the wall's grey over most of it.
  const std::wstring install = vk2drive::InstallOf(vk2.window);
  const UnifiedCopy pane = ReadUnifiedCopy(install + L"projector-pane.bmp");
  ASSERT_EQ(pane.width, w);
  ASSERT_EQ(pane.height, h);
  KeepUnifiedCopy(pane, "vk2_unified_view_pane.png");
  EXPECT_GT(pane.Count(RECT{0, 0, w, h}, 0x808080u), w * h / 3);

  // The whole frame as painted: the view fills the pane where the 3D view was, beside the form.
  const UnifiedCopy frame = ReadUnifiedCopy(install + L"frame-printed.bmp");
  ASSERT_GT(frame.width, w);
  KeepUnifiedCopy(frame, "vk2_unified_view_frame.png");
  HWND view = nullptr;
  EnumChildWindows(
      vk2.window,
      [](HWND child, LPARAM p) WINAPI -> BOOL {
        wchar_t name[64] = L"";
        GetClassNameW(child, name, 64);
        if (std::wstring(name) != L"VKProjectorView") return TRUE;
        *reinterpret_cast<HWND*>(p) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&view));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(IsWindowVisible(view));
  RECT placed{};
  GetClientRect(view, &placed);
  MapWindowPoints(view, vk2.window, reinterpret_cast<POINT*>(&placed), 2);
  EXPECT_EQ(placed.right - placed.left, w);
  const int inPane = frame.Count(placed, 0x808080u);
  const int outside = frame.Count(RECT{0, 0, frame.width, frame.height}, 0x808080u) - inPane;
  EXPECT_GT(inPane, w * h / 3);
  EXPECT_LT(outside, inPane / 10);

  // F10: the setting cleared and the 3D view back in the pane.
  PostMessageW(vk2.window, WM_COMMAND, 32991, 0);
  ASSERT_TRUE(WaitFor(
      [&] {
        report = PaneReport();
        return UnifiedValue(report, "inpane") == 0;
      },
      30000, 200))
      << report;
  std::printf("after F10: %s\n", report.c_str());
  EXPECT_EQ(UnifiedValue(report, "unified"), 0) << report;
  EXPECT_EQ(UnifiedValue(report, "main"), 1) << report;
  EXPECT_EQ(UnifiedValue(report, "shown"), 0) << report;
  EXPECT_FALSE(IsWindowVisible(view));
  EXPECT_EQ(vk2.Boxes(), "");
}

}  // namespace
