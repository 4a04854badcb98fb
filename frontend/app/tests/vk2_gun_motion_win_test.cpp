// VK2.exe with the gun-motion hub under Wine: VK2 starts VKMotion.exe from its install folder and
// connects; the hub closed and started again, VK2 connects to it again by itself; a sensor peer on
// the hub's port hears the presented target, streams its motion, and
// its pull fires the shot that marks the card; the trace of the target is written to
// "rovazovez.dat" (copied where VELKORA_GUNMOTION_EXPORT names, for the runner to read with Python's
// json module) and drawn by the projector view that takes the main pane, which keeps drawing it
// from its own target's stand when the slider moves it after another target was chosen; VK2's end
// ends the hub.
#include <winsock2.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data_folder_aside.h"
#include "platform/core/cstring.h"
#include "platform/testing/dialog_harness.h"
#include "vk2_driving.h"

namespace {

using vk2drive::IsArming;
using vk2drive::IsLaunch;
using vk2drive::Vk2Process;
using vk2drive::WaitFor;

constexpr unsigned short kHubPort = 11711;

const char kGunMotionUsers[] =
    "User name: Ann\r\nUserID: 1\r\nUser eye height: 1.6500\r\nGun name: Miroku\r\nBarrel length: 0.7600\r\n";
// The wall plain grey (the user's own picture is not there): the trace is read against it.
const std::string kGunMotionIni =
    "ShooterToWall=3.5\r\nWindowLeft=3000\r\nWindowTop=0\r\nWindowWidth=900\r\nWindowHeight=700\r\n"
    "SuppressWarnings=1\r\nProjectionSetup=1\r\nSoftwareRendering=0\r\nWDFName=demonstration.wdf\r\nTarget="
    "1\r\nTrapDelay=0\r\n"
    "RandomLaunchDelay=0\r\nVoiceReleaseDelay=0\r\nProjectorImageFile=no-such-wall.jpg\r\n";

// A client of the hub on this computer, as a sensor is.
class HubPeer {
 public:
  ~HubPeer() { Close(); }
  bool Connect(DWORD timeoutMs) {
    received.clear();
    closed_ = false;
    return WaitFor(
        [&] {
          socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
          sockaddr_in a{};
          a.sin_family = AF_INET;
          a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
          a.sin_port = htons(kHubPort);
          if (connect(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return true;
          Close();
          return false;
        },
        timeoutMs, 250);
  }
  bool Send(const std::string& text) {
    return send(socket_, text.data(), static_cast<int>(text.size()), 0) == static_cast<int>(text.size());
  }
  // Reads until the text arrived (at or after `from` of what came); false at the time-out or the
  // hub's close.
  bool ReadUntil(const std::string& text, DWORD timeoutMs, size_t from = 0) {
    const DWORD start = GetTickCount();
    while (received.find(text, from) == std::string::npos) {
      if (GetTickCount() - start > timeoutMs || !ReadSome()) return false;
    }
    return true;
  }
  // True once the hub has closed the connection.
  bool WaitClosed(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start <= timeoutMs) {
      if (!ReadSome() && closed_) return true;
    }
    return false;
  }
  void Close() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }
  std::string received;

 private:
  bool ReadSome() {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket_, &set);
    timeval wait{0, 200000};
    if (select(0, &set, nullptr, nullptr, &wait) <= 0) return true;  // nothing yet
    char block[2048];
    const int n = recv(socket_, block, sizeof block, 0);
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    received.append(block, static_cast<size_t>(n));
    return true;
  }
  SOCKET socket_ = INVALID_SOCKET;
  bool closed_ = false;
};

std::string GmLine(int i) {
  char line[256];
  std::snprintf(line, sizeof line,
                "[\"gm\",{\"m\":1,\"time\":%.3f,\"acc\":{\"x\":0.01,\"y\":0.02,\"z\":1},"
                "\"gyro\":{\"x\":0,\"y\":0.05,\"z\":-0.02}}]\n",
                i * 0.02);
  return line;
}

// The projector view's pixels as the screen shows them (another program's window is read from the
// screen): the wall's grey, and the trace: its arrows 0x80FF0000 or 0x8000FF00 and its lines
// 0xC0E0E0E0 over the grey.
struct TracePixels {
  int total = 0, grey = 0, trace = 0;
};

TracePixels CountTracePixels(const RECT& onScreen) {
  TracePixels counted;
  const int w = onScreen.right - onScreen.left, h = onScreen.bottom - onScreen.top;
  if (w <= 0 || h <= 0) return counted;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, onScreen.left, onScreen.top, SRCCOPY);
    GdiFlush();
    const auto* p = static_cast<const unsigned*>(bits);
    const auto around = [](int value, int want) { return std::abs(value - want) <= 3; };
    // The corners' logos stay out: the lowest 90 rows are not counted.
    for (int y = 0; y < h - 90; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned c = p[y * w + x] & 0xFFFFFF;
        const int r = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c & 0xFF);
        ++counted.total;
        if (c == 0x808080) ++counted.grey;
        const bool red = around(r, 192) && around(g, 64) && around(b, 64);
        const bool green = around(r, 64) && around(g, 192) && around(b, 64);
        const bool line = around(r, 200) && around(g, 200) && around(b, 200);
        if (red || green || line) ++counted.trace;
      }
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return counted;
}

std::wstring ChildText(HWND parent, int id) {
  wchar_t text[400] = {};
  GetWindowTextW(GetDlgItem(parent, id), text, 400);
  return text;
}

// The hub's name at the hub: the name the front-end registered under (root message 495).
std::string HubNameAt(HubPeer& sensor) {
  const std::string infoHead = "{\"name\":\"info\",\"info\":{\"name\":\"";
  sensor.received.clear();
  if (!sensor.Send("[\"info\"]\n") || !sensor.ReadUntil(infoHead, 60000) || !sensor.ReadUntil("\"}}\n", 60000))
    return "";
  const size_t nameAt = sensor.received.find(infoHead) + infoHead.size();
  return sensor.received.substr(nameAt, sensor.received.find("\"}}\n", nameAt) - nameAt);
}

TEST(Vk2GunMotion, ASensorHearsTheTargetItsPullMarksTheCardAndTheTraceIsWrittenAfterTheHubStartedAgain) {
  WSADATA wsa;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
  std::string ini = kGunMotionIni;
  ini.replace(ini.find("demonstration.wdf"), 17, "demonstration-side.wdf");
  ASSERT_TRUE(vk2drive::FillDataFolder({{L"velkora.ini", ini}, {L"velkora.usf", kGunMotionUsers}}));
  const std::wstring install = vk2drive::MakeUnitInstall(L"gunmotion");
  ASSERT_TRUE(CopyFileW((vk2drive::BinFolder() + L"VKMotion.exe").c_str(), (install + L"VKMotion.exe").c_str(), FALSE));
  // The demonstration layout with a fourth target shot from a second stand, beside and turned.
  std::string layout = vk2drive::ReadFileBytes(install + L"Layouts4\\demonstration.wdf");
  const std::string firstTarget = "#Target \"Going away\"";
  ASSERT_NE(layout.find(firstTarget), std::string::npos);
  layout.insert(layout.find(firstTarget), "#Stand \"Side\", 6, 3, 0, 40\r\n");
  layout += "\r\n#Target \"From the side\", 2, 2, 0, 0, S, 40\r\n";
  ASSERT_TRUE(vk2drive::WriteFileBytes(install + L"Layouts4\\demonstration-side.wdf", layout));
  DeleteFileW((vk2drive::DataFolder() + L"rovazovez.dat").c_str());
  Vk2Process vk2;
  ASSERT_TRUE(vk2.Start(install));
  ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();

  // VK2 started the hub after its window was shown; a sensor registers with it.
  HubPeer sensor;
  ASSERT_TRUE(sensor.Connect(120000));
  ASSERT_TRUE(sensor.Send("[\"addsensor\",{\"type\":2,\"name\":\"peer\"}]\n"));
  ASSERT_TRUE(sensor.ReadUntil("\"sensors\":[{\"name\":\"peer\",\"type\":2}]", 60000)) << sensor.received;
  // The side panel's gun-motion section says a trigger unit is there (root message 662), without
  // the orientation radios (the sensor is of type 2); no trace is listed yet.
  HWND gunMotionView = nullptr;
  std::wstring status;
  EXPECT_TRUE(WaitFor(
      [&] {
        gunMotionView = vk2drive::ChildByClass(vk2.window, L"VkRovAzovezView");
        status = gunMotionView != nullptr ? ChildText(gunMotionView, 11412) : L"";
        // The text and the line's showing come in two steps of the view's window thread.
        return status == L"A trigger unit is connected." && IsWindowVisible(GetDlgItem(gunMotionView, 11412));
      },
      60000, 200))
      << CString(status.c_str()).ToUtf8();
  ASSERT_NE(gunMotionView, nullptr);
  // VK2 (which heard the list, so registered before) goes by root message 495 at the hub.
  const std::string hubName = HubNameAt(sensor);
  EXPECT_EQ(hubName.rfind("VK2 on ", 0), 0u) << hubName;
  EXPECT_NE(hubName.find(", unit "), std::string::npos) << hubName;
  // VK2 started the hub hidden: its window, showing VK2 and the sensor connected, is not seen.
  HWND hubWindow = nullptr;
  EXPECT_TRUE(WaitFor(
      [&] {
        hubWindow = FindWindowW(nullptr, L"VKMotion");
        return hubWindow != nullptr && GetDlgItemInt(hubWindow, 1000, nullptr, FALSE) == 2;
      },
      60000, 100));
  EXPECT_FALSE(IsWindowVisible(hubWindow));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(gunMotionView, 11412)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(gunMotionView, 11413)));
  EXPECT_EQ(SendMessageW(GetDlgItem(gunMotionView, 11410), LB_GETCOUNT, 0, 0), 0);

  // The hub's window closed, as a user closes it: the hub ends, and VK2's side panel no longer
  // says a trigger unit is connected.
  PostMessageW(hubWindow, WM_CLOSE, 0, 0);
  ASSERT_TRUE(sensor.WaitClosed(60000));
  EXPECT_TRUE(WaitFor([&] { return FindWindowW(nullptr, L"VKMotion") == nullptr; }, 60000, 100));
  EXPECT_TRUE(WaitFor([&] { return ChildText(gunMotionView, 11412) != L"A trigger unit is connected."; }, 60000, 200));
  // VKMotion started again: VK2 connects to it by itself, registers under its name, and hears the
  // sensor that comes; the target below is followed over this connection.
  STARTUPINFOW hubStart{};
  hubStart.cb = sizeof hubStart;
  hubStart.dwFlags = STARTF_USESHOWWINDOW;
  hubStart.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION hub{};
  std::wstring hubLine = L"\"" + install + L"VKMotion.exe\"";
  ASSERT_TRUE(
      CreateProcessW(nullptr, &hubLine[0], nullptr, nullptr, FALSE, 0, nullptr, install.c_str(), &hubStart, &hub));
  CloseHandle(hub.hThread);
  ASSERT_TRUE(sensor.Connect(120000));
  ASSERT_TRUE(sensor.Send("[\"addsensor\",{\"type\":2,\"name\":\"peer\"}]\n"));
  EXPECT_TRUE(WaitFor([&] { return HubNameAt(sensor) == hubName; }, 120000, 500));
  EXPECT_TRUE(WaitFor([&] { return ChildText(gunMotionView, 11412) == L"A trigger unit is connected."; }, 60000, 200));

  // The presented target reaches the sensor.
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32775), "OK");
  ASSERT_TRUE(sensor.ReadUntil("{\"name\":\"targetlaunched\",\"flags\":0}", 60000)) << sensor.received;
  ASSERT_TRUE(WaitFor(
      [&] {
        for (const std::string& line : vk2.UnitLog())
          if (IsArming(line)) return true;
        return false;
      },
      60000, 50));

  // The shooter's call releases it; the sensor's motion is recorded and its pull fires the shot.
  ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
  ASSERT_TRUE(WaitFor(
      [&] {
        for (const std::string& line : vk2.UnitLog())
          if (IsLaunch(line)) return true;
        return false;
      },
      60000, 50));
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(sensor.Send(GmLine(i)));
  Sleep(500);  // the samples reach VK2 before the pull that follows them
  ASSERT_TRUE(sensor.Send("[\"fire\",{}]\n"));
  std::string card;
  EXPECT_TRUE(WaitFor(
      [&] {
        card = vk2.Card();
        return card.find_first_of("/x12") != std::string::npos;
      },
      120000, 200))
      << card << "\n"
      << vk2.Boxes();

  // The target's end: "targetended", then the trace written (two seconds later).
  ASSERT_TRUE(sensor.ReadUntil("{\"name\":\"targetended\"}", 120000)) << sensor.received;
  const std::wstring exported = vk2drive::DataFolder() + L"rovazovez.dat";
  ASSERT_TRUE(WaitFor([&] { return GetFileAttributesW(exported.c_str()) != INVALID_FILE_ATTRIBUTES; }, 60000, 100));
  std::string bytes;
  ASSERT_TRUE(WaitFor(
      [&] {
        bytes = vk2drive::ReadFileBytes(exported);
        return !bytes.empty() && bytes.back() == ']';
      },
      10000, 50));
  EXPECT_EQ(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0);
  EXPECT_NE(bytes.find("{\"launch\":true}"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("{\"shot\":{"), std::string::npos) << bytes;
  wchar_t copyTo[MAX_PATH] = L"";
  if (GetEnvironmentVariableW(L"VELKORA_GUNMOTION_EXPORT", copyTo, MAX_PATH) > 0) {
    EXPECT_TRUE(vk2drive::WriteFileBytes(copyTo, bytes));
  }

  // The gun-motion view lists the target's trace in place of its status area.
  const HWND traces = GetDlgItem(gunMotionView, 11410);
  EXPECT_TRUE(WaitFor([&] { return SendMessageW(traces, LB_GETCOUNT, 0, 0) == 1; }, 30000, 100));
  EXPECT_TRUE(IsWindowVisible(traces));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(gunMotionView, 11411)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(gunMotionView, 11412)));

  // The trace on the projector: the embedded projector view takes the main pane and draws the
  // sensor's aim as the flat trace (arrows red before the shot) over the wall's grey; the frame's
  // notice says the shots are shown in one view.
  std::vector<vk::testing::ChildArea> projector;
  ASSERT_TRUE(WaitFor(
      [&] {
        projector = vk::testing::VisibleChildrenOfClass(vk2.window, L"VKProjectorView");
        return !projector.empty();
      },
      60000, 200));
  // Off the screen its pixels cannot be read: it comes on the screen for the check only.
  SetWindowPos(vk2.window, nullptr, 0, 0, 900, 700, SWP_NOACTIVATE | SWP_NOZORDER);
  EXPECT_TRUE(WaitFor(
      [&] {
        RECT r{};
        return GetWindowRect(vk2.window, &r) && r.left == 0;
      },
      30000, 100));
  projector = vk::testing::VisibleChildrenOfClass(vk2.window, L"VKProjectorView");
  ASSERT_FALSE(projector.empty());
  RedrawWindow(projector[0].window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  TracePixels pixels;
  EXPECT_TRUE(WaitFor(
      [&] {
        pixels = CountTracePixels(projector[0].client);
        return pixels.grey > pixels.total / 3 && pixels.trace > 2;
      },
      30000, 500))
      << "wall " << pixels.grey << " of " << pixels.total << ", trace " << pixels.trace;
  CreateDirectoryW(L"screenshots", nullptr);
  EXPECT_TRUE(vk::testing::SaveScreenshot(vk2.window, "screenshots\\vk2_gun_motion_trace.png"));
  EXPECT_TRUE(vk::testing::SaveScreenshot(gunMotionView, "screenshots\\vk2_gun_motion_view.png"));
  SetWindowPos(vk2.window, nullptr, 3000, 0, 900, 700, SWP_NOACTIVATE | SWP_NOZORDER);

  // A stop says the target ended: the session's next target, presented once the trace was shown,
  // is stopped by a choice in the main form's target list, and the hub hears "targetended" for it
  // (its recording, started at the presentation, ends there).
  const std::string launched = "{\"name\":\"targetlaunched\",\"flags\":0}";
  const std::string ended = "{\"name\":\"targetended\"}";
  const size_t firstEnd = sensor.received.find(ended);
  ASSERT_NE(firstEnd, std::string::npos);
  ASSERT_TRUE(sensor.ReadUntil(launched, 120000, firstEnd)) << sensor.received;
  const size_t next = sensor.received.find(launched, firstEnd);
  EXPECT_EQ(sensor.received.find(ended, next), std::string::npos) << "ended before the stop";
  const HWND targets = vk2drive::ChildById(vk2.window, 1362);
  ASSERT_NE(targets, nullptr);
  ASSERT_GE(SendMessageW(targets, CB_GETCURSEL, 0, 0), 0);  // the target shown stays chosen
  SendMessageW(GetParent(targets), WM_COMMAND, MAKEWPARAM(1362, CBN_SELCHANGE), reinterpret_cast<LPARAM>(targets));
  EXPECT_TRUE(sensor.ReadUntil(ended, 60000, next)) << sensor.received;

  // The gun-motion view's slider moves the trace shown (target 1's) in time; with another target
  // chosen since, on the other stand, it is still drawn from target 1's station and traps: where
  // it starts on the pane's projector view does not move.
  const HWND slider = GetDlgItem(gunMotionView, 11411);
  ASSERT_NE(slider, nullptr);
  const auto slideToStart = [&] {
    SendMessageW(slider, TBM_SETPOS, TRUE, 0);
    SendMessageW(gunMotionView, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 0), reinterpret_cast<LPARAM>(slider));
  };
  const auto tracePoint = [&] {
    const std::string pane =
        vk2.Serve("projector pane\r\n", [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
    const size_t at = pane.find("tracepoint=");
    return at == std::string::npos ? std::string("?")
                                   : pane.substr(at + 11, pane.find_first_of(" \n", at + 11) - at - 11);
  };
  slideToStart();
  const std::string ownTrace = tracePoint();
  std::printf("target 1's trace starts at %s on the pane\n", ownTrace.c_str());
  ASSERT_NE(ownTrace, "-");
  ASSERT_NE(ownTrace, "?");
  LRESULT sideEntry = -1;
  for (LRESULT i = 0; i < SendMessageW(targets, CB_GETCOUNT, 0, 0); ++i)
    if (SendMessageW(targets, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == 4) sideEntry = i;
  ASSERT_GE(sideEntry, 0);
  SendMessageW(targets, CB_SETCURSEL, static_cast<WPARAM>(sideEntry), 0);
  SendMessageW(GetParent(targets), WM_COMMAND, MAKEWPARAM(1362, CBN_SELCHANGE), reinterpret_cast<LPARAM>(targets));
  slideToStart();
  EXPECT_EQ(tracePoint(), ownTrace) << "the trace of target 1 drawn from target 4's stand";

  // VK2's end tells the hub "shutdown": the hub closes its connections and ends.
  vk2.End();
  EXPECT_TRUE(sensor.WaitClosed(60000));
  sensor.Close();
  EXPECT_EQ(WaitForSingleObject(hub.hProcess, 60000), WAIT_OBJECT_0) << "the hub started again ended with VK2";
  CloseHandle(hub.hProcess);
  HubPeer late;
  EXPECT_FALSE(late.Connect(2000)) << "the hub still listens";
  WSACleanup();
}

}  // namespace
