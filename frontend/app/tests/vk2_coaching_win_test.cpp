// Coaching in VK2.exe under Wine, on the real engine library and the emulated unit: the shipped
// script's pages in the side bar, worked from outside by clicking their buttons (BM_CLICK); the
// coached pair's release held until the side bar's countdown ends, then launched (the unit's log);
// and the next target not held. The projector window beside it (the test server's report): the
// coached trap's code takes its idle screen off, and on a skeet layout a shot blinks there.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/dialog_harness.h"
#include "vk2_driving.h"

namespace {

using vk2drive::IsArming;
using vk2drive::IsLaunch;
using vk2drive::IsPlay;
using vk2drive::Vk2Process;
using vk2drive::WaitFor;

const char kCoachUsers[] =
    "User name: Ann\r\nUserID: 1\r\nUser eye height: 1.6500\r\nGun name: Miroku\r\nBarrel length: 0.7600\r\n";

// The second target (a pair of crossers on report) of the demonstration layout made a skeet layout
// (its shots blink on the projector for "BlinkTime"), coaching shown; the main window and the
// projector window beyond the screen's edge (the display is shared with other tests).
const std::string kCoachIni =
    "ShooterToWall=3.5\r\nWindowLeft=3000\r\nWindowTop=0\r\nWindowWidth=900\r\nWindowHeight=700\r\n"
    "SuppressWarnings=1\r\nProjectionSetup=1\r\nSoftwareRendering=0\r\nTarget="
    "2\r\nTrapDelay=0\r\n"
    "RandomLaunchDelay=0\r\nVoiceReleaseDelay=0\r\nShowCoaching=1\r\nBlinkTime=60\r\nProjViewLeft=3000\r\n"
    "ProjViewTop=0\r\nProjViewWidth=640\r\nProjViewHeight=480\r\nProjectionViewStyle=1\r\n";
const wchar_t kSkeetLayout[] = L"skeet-demonstration.wdf";

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

enum : int {
  kPreview = 14000,
  kNext = 14001,
  kCheckKill = 14003,
  kCheckHold = 14004,
  kRelease = 14006,
  kTrapB = 14008,
  kFirstAnswer = 14040,
  kTargetList = 1362,
};

class Vk2Coaching : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
  }
  static void TearDownTestSuite() { WSACleanup(); }

  // The install's demonstration layout copied as a skeet layout beside it (the settings name the
  // start layout of the install's layouts), and started on.
  void Start() {
    const std::wstring install = vk2drive::MakeUnitInstall(L"coaching");
    const std::string demonstration = vk2drive::ReadFileBytes(install + L"Layouts4\\demonstration.wdf");
    const size_t firstLine = demonstration.find('\n');
    ASSERT_NE(firstLine, std::string::npos);
    const std::wstring skeet = install + L"Layouts4\\" + kSkeetLayout;
    ASSERT_TRUE(vk2drive::WriteFileBytes(
        skeet, demonstration.substr(0, firstLine + 1) + "#Options skeet\r\n" + demonstration.substr(firstLine + 1)));
    ASSERT_TRUE(vk2drive::FillDataFolder(
        {{L"velkora.ini", kCoachIni + "WDFName=" + Narrow(kSkeetLayout) + "\r\n"}, {L"velkora.usf", kCoachUsers}}));
    ASSERT_TRUE(vk2.Start(install));
    ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  }
  std::string Projector() const {
    return vk2.Serve("projector\r\n", [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
  }
  HWND Button(int id) const { return vk2drive::ChildById(vk2.window, id); }
  // The button is on the page and enabled, then clicked.
  bool Click(int id) {
    HWND button = nullptr;
    if (!WaitFor([&] { return (button = Button(id)) != nullptr && IsWindowEnabled(button); }, 30000, 50)) return false;
    SendMessageW(button, BM_CLICK, 0, 0);
    return true;
  }
  static int Find(const std::vector<std::string>& log, bool (*match)(const std::string&), int from = 0) {
    return vk2drive::FindLine(log, match, from);
  }
  bool WaitForLine(bool (*match)(const std::string&), DWORD timeoutMs = 60000) {
    return WaitFor([&] { return Find(vk2.UnitLog(), match) >= 0; }, timeoutMs, 50);
  }
  std::string Log() const { return vk2drive::UnitLogText(vk2); }

  Vk2Process vk2;
};

TEST_F(Vk2Coaching, TheCoachedPairIsReleasedByTheCountdownAndTheNextTargetIsNotHeld) {
  Start();
  // Page 1 of the shipped script shows once the window is up.
  ASSERT_TRUE(WaitFor([&] { return Button(kPreview) != nullptr; }, 60000, 50)) << vk2.Boxes();
  // The projector window made by its command shows its idle screen; the script's code of the
  // coached trap (3, WM_USER+74) takes it off on the projector group.
  ASSERT_TRUE(PostMessageW(vk2.window, WM_COMMAND, MAKEWPARAM(32921, 0), 0));
  std::string report;
  ASSERT_TRUE(WaitFor(
      [&] {
        report = Projector();
        return report.find("shown=1") != std::string::npos && vk2drive::ReportValue(report, "idle") == 1;
      },
      60000, 200))
      << report;
  ASSERT_TRUE(PostMessageW(vk2.window, WM_USER + 74, 3, 0));
  EXPECT_TRUE(WaitFor(
      [&] {
        report = Projector();
        return vk2drive::ReportValue(report, "idle") == 0;
      },
      30000, 100))
      << report;
  ASSERT_TRUE(Click(kNext));  // page 2: the slider
  ASSERT_TRUE(Click(kNext));  // page 3: which clay first
  ASSERT_TRUE(WaitFor([&] { return Button(kTrapB) != nullptr; }, 30000, 50));
  EXPECT_FALSE(IsWindowEnabled(Button(kNext)));
  ASSERT_TRUE(Click(kTrapB));  // trap B first: the coaching takes the hold
  ASSERT_TRUE(Click(kNext));   // page 4: hold point
  ASSERT_TRUE(Click(kCheckHold));
  ASSERT_TRUE(Click(kCheckKill));    // page 5: kill point
  ASSERT_TRUE(Click(kCheckHold));    // page 6: the second clay's hold point (a report pair)
  ASSERT_TRUE(Click(kCheckKill));    // page 7: its kill point
  ASSERT_TRUE(Click(kFirstAnswer));  // page 8: "I am ready"
  ASSERT_TRUE(WaitFor([&] { return Button(kRelease) != nullptr; }, 30000, 50));

  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  const DWORD pressed = GetTickCount();
  ASSERT_TRUE(Click(kRelease));
  // The target is played into the unit at once; while the countdown runs the shooter's call does
  // not release it, and the unit's own acoustic release is not armed.
  ASSERT_TRUE(WaitForLine(IsPlay)) << Log() << vk2.Boxes();
  EXPECT_FALSE(IsWindowEnabled(Button(kRelease)));
  ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
  Sleep(1000);
  std::vector<std::string> log = vk2.UnitLog();
  EXPECT_EQ(Find(log, IsLaunch), -1) << "launched before the countdown ended\n" << Log();
  EXPECT_EQ(Find(log, IsArming), -1) << Log();
  // The script's countdown is 5 seconds.
  ASSERT_TRUE(WaitForLine(IsLaunch, 30000)) << Log() << vk2.Boxes();
  EXPECT_GE(GetTickCount() - pressed, 4900u);
  // A shot while the pair flies: the skeet layout's shot blinks on the projector, its time of
  // flight kept (for "BlinkTime").
  ASSERT_EQ(vk2.Unit("spot 1 xy 356 292"), "ok\n.\n");
  EXPECT_TRUE(WaitFor(
      [&] {
        report = Projector();
        return vk2drive::ReportValue(report, "blink") > 0;
      },
      30000, 100))
      << report;
  EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(Button(kRelease)) != FALSE; }, 10000, 50));
  EXPECT_EQ(vk2.Boxes(), "");

  // The session stopped and the next target chosen in the main form's list: page 1 again, and
  // shooting it the call releases as ever.
  ASSERT_EQ(vk2.Command(32775), "OK");
  const HWND targets = Button(kTargetList);
  ASSERT_NE(targets, nullptr);
  const int count = static_cast<int>(SendMessageW(targets, CB_GETCOUNT, 0, 0));
  int next = -1;
  for (int i = 0; i < count && next < 0; ++i)
    if (SendMessageW(targets, CB_GETITEMDATA, i, 0) != 0 && i != SendMessageW(targets, CB_GETCURSEL, 0, 0)) next = i;
  ASSERT_GE(next, 0);
  SendMessageW(targets, CB_SETCURSEL, next, 0);
  SendMessageW(GetParent(targets), WM_COMMAND, MAKEWPARAM(kTargetList, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(targets));
  ASSERT_TRUE(WaitFor([&] { return Button(kPreview) != nullptr && Button(kRelease) == nullptr; }, 30000, 50));
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32775), "OK");
  ASSERT_TRUE(WaitForLine(IsArming)) << Log();
  ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
  EXPECT_TRUE(WaitForLine(IsLaunch)) << Log();
  EXPECT_EQ(vk2.Boxes(), "");
}

}  // namespace
