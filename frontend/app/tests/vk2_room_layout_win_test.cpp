// The side panel's room plan in VK2.exe under Wine, on the real engine and the emulated unit: a
// click on a room stand and on an anchor point sends the laser there (the unit's log shows the
// head's move), a click beside them stops the unit. The plan's pixels are worked out here from
// the room the settings give, as the plan works them out.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data_folder_aside.h"
#include "vk2_driving.h"

namespace {

using vk2drive::Vk2Process;
using vk2drive::WaitFor;

// A room 2 m wide on both sides of the unit, the unit 3 m from the wall.
const char kRoomIni[] =
    "ShooterToWall=3.5\r\nSimulatorToWall=3.0\r\nSimulatorToRight=0.5\r\nUsableWallLeft=1.5\r\n"
    "UsableWallRight=2.5\r\nUsableWall=4.0\r\nMaxWallWidth=10\r\nWindowLeft=3000\r\nWindowTop=0\r\n"
    "WindowWidth=900\r\nWindowHeight=700\r\nSuppressWarnings=1\r\nSoftwareRendering=0\r\nTarget=1\r\n"
    "ImperialMeasures=0\r\nSideBarState=0\r\nWDFName=sporting-anchors.wdf\r\n";
const char kRoomUsers[] =
    "User name: Ann\r\nUserID: 1\r\nUser eye height: 1.6500\r\nGun name: Miroku\r\nBarrel length: 0.7600\r\n";

HWND FindRoomPlan(HWND frame) {
  struct Find {
    HWND found;
  } find{nullptr};
  EnumChildWindows(
      frame,
      [](HWND w, LPARAM p) WINAPI -> BOOL {
        wchar_t name[64] = L"";
        GetClassNameW(w, name, 64);
        if (std::wstring(name) != L"ROOMLAYOUTCLASSNAME") return TRUE;
        reinterpret_cast<Find*>(p)->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// The plan's geometry for the room above in a client of this size (scale in pixels per metre).
struct PlanPixels {
  int scale, cx;
  PlanPixels(int width, int height) {
    const int x = static_cast<int>(width / (2.1 * 2.0));
    const int y = (height * 1000 - 30000) / 3500;  // the room stands lie 3.5 m deep
    scale = std::min(x, y);
    cx = width / 2 - (2000 * scale / 1000 - 2000 * scale / 1000) / 2;
  }
  int X(int mm) const { return cx + mm * scale / 1000; }
  int Y(int mm) const { return mm * scale / 1000 + 8; }
};

void Click(HWND window, int x, int y) {
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// The commands of the unit's log of these types.
std::vector<vk2drive::UnitCommand> CommandsOf(const std::vector<std::string>& log, std::initializer_list<int> types) {
  std::vector<vk2drive::UnitCommand> out;
  for (const std::string& line : log) {
    const vk2drive::UnitCommand c = vk2drive::ParseUnitCommand(line);
    for (int t : types)
      if (c.type == t) out.push_back(c);
  }
  return out;
}

class Vk2RoomLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
  }
  static void TearDownTestSuite() { WSACleanup(); }
  Vk2Process vk2;
};

TEST_F(Vk2RoomLayout, AClickOnAStandOrAnAnchorPointsTheLaserAndBesideThemStopsIt) {
  ASSERT_TRUE(vk2drive::FillDataFolder({{L"velkora.ini", kRoomIni}, {L"velkora.usf", kRoomUsers}}));
  ASSERT_TRUE(vk2.Start(vk2drive::MakeUnitInstall(L"roomlayout")));
  ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  HWND plan = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (plan = FindRoomPlan(vk2.window)) != nullptr; }, 30000));
  RECT client{};
  GetClientRect(plan, &client);
  ASSERT_GT(client.right, 100);
  ASSERT_GT(client.bottom, 60);
  const PlanPixels px(client.right, client.bottom);

  // Room peg 1: -0.3 of the 2 m half width across, 3.5 m deep.
  ASSERT_EQ(vk2.Unit("log clear").substr(0, 2), "ok");
  Click(plan, px.X(-600), px.Y(3500) + 6);
  ASSERT_TRUE(WaitFor(
      [&] {
        return !CommandsOf(vk2.UnitLog(), {0x01, 0x02}).empty();
      },
      20000))
      << vk2.Boxes() << "\n"
      << vk2.Unit("log");
  const std::vector<vk2drive::UnitCommand> toStand = CommandsOf(vk2.UnitLog(), {0x01, 0x02});

  // The centre anchor on the front wall, above the unit.
  ASSERT_EQ(vk2.Unit("log clear").substr(0, 2), "ok");
  Click(plan, px.cx, 10);
  ASSERT_TRUE(WaitFor(
      [&] {
        return !CommandsOf(vk2.UnitLog(), {0x01, 0x02}).empty();
      },
      20000))
      << vk2.Boxes() << "\n"
      << vk2.Unit("log");
  const std::vector<vk2drive::UnitCommand> toAnchor = CommandsOf(vk2.UnitLog(), {0x01, 0x02});
  EXPECT_NE(toAnchor.back().payload, toStand.back().payload);  // another place

  // Beside everything: the unit stops (its heads back at the centre), and no laser target is sent.
  ASSERT_EQ(vk2.Unit("log clear").substr(0, 2), "ok");
  Click(plan, px.X(1000), px.Y(1500));
  ASSERT_TRUE(WaitFor([&] { return !CommandsOf(vk2.UnitLog(), {0x05}).empty(); }, 20000)) << vk2.Boxes() << "\n"
                                                                                          << vk2.Unit("log");
  EXPECT_TRUE(CommandsOf(vk2.UnitLog(), {0x02}).empty()) << vk2.Unit("log");
  for (const vk2drive::UnitCommand& c : CommandsOf(vk2.UnitLog(), {0x01}))
    EXPECT_NE(c.payload, toAnchor.back().payload) << vk2.Unit("log");
  EXPECT_EQ(vk2.Boxes().find("CRoomLayoutControl"), std::string::npos) << vk2.Boxes();
  EXPECT_EQ(vk2.End(), 1u);  // the frame's normal end
}

// The projector options command in VK2.exe: the options dialog opens over the main window, its
// set-up button runs the set-up wizard and its test button the projector test, which points both
// heads of the emulated unit at the projection's centre.
TEST_F(Vk2RoomLayout, TheProjectorOptionsRunTheSetUpWizardAndTheProjectorTest) {
  ASSERT_TRUE(vk2drive::FillDataFolder(
      {{L"velkora.ini", std::string(kRoomIni) + "ProjectionSetup=1\r\n"}, {L"velkora.usf", kRoomUsers}}));
  const std::wstring install = vk2drive::MakeUnitInstall(L"projectoroptions");
  vk2.answers = install + L"answers.txt";
  ASSERT_TRUE(vk2drive::WriteFileBytes(vk2.answers, "305\t1646\n305\t1693\n"));
  ASSERT_TRUE(vk2.Start(install));
  ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  ASSERT_EQ(vk2.Unit("log clear").substr(0, 2), "ok");
  // The menu's command, as the Settings menu sends it (the test server drives no dialogs).
  ASSERT_TRUE(PostMessageW(vk2.window, WM_COMMAND, MAKEWPARAM(32950, 0), 0));
  ASSERT_TRUE(WaitFor([&] { return vk2.Boxes().find("\t326\r\n") != std::string::npos; }, 30000)) << vk2.Boxes();
  const std::string log = vk2.Boxes();
  const size_t options = log.find("dialog\tProjector options\t\t305");
  const size_t setup = log.find("dialog\tProjector set-up\t\t333");
  const size_t test = log.find("dialog\tProjector test\t\t326");
  ASSERT_NE(options, std::string::npos) << log;
  ASSERT_NE(setup, std::string::npos) << log;
  ASSERT_NE(test, std::string::npos) << log;
  EXPECT_LT(options, setup);
  EXPECT_LT(setup, test);
  ASSERT_TRUE(WaitFor([&] { return !CommandsOf(vk2.UnitLog(), {0x01, 0x02}).empty(); }, 20000)) << vk2.Unit("log");
  EXPECT_EQ(vk2.End(), 1u);
}

// The projector options' calibration row in VK2: each of the three calibrations by shots (325)
// and the alignment (324) opens over the options (cancelled here), the lasers pointed meanwhile.
TEST_F(Vk2RoomLayout, TheProjectorOptionsOpenTheCalibrationsAndTheAlignment) {
  ASSERT_TRUE(vk2drive::FillDataFolder(
      {{L"velkora.ini", std::string(kRoomIni) + "ProjectionSetup=1\r\n"}, {L"velkora.usf", kRoomUsers}}));
  const std::wstring install = vk2drive::MakeUnitInstall(L"projectorcalibration");
  vk2.answers = install + L"answers.txt";
  ASSERT_TRUE(vk2drive::WriteFileBytes(vk2.answers, "305\t41400\n305\t41401\n305\t41402\n305\t41403\n"));
  ASSERT_TRUE(vk2.Start(install));
  ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  ASSERT_EQ(vk2.Unit("log clear").substr(0, 2), "ok");
  ASSERT_TRUE(PostMessageW(vk2.window, WM_COMMAND, MAKEWPARAM(32950, 0), 0));
  ASSERT_TRUE(WaitFor([&] { return vk2.Boxes().find("\t324\r\n") != std::string::npos; }, 30000)) << vk2.Boxes();
  const std::string log = vk2.Boxes();
  const size_t options = log.find("dialog\tProjector options\t\t305");
  ASSERT_NE(options, std::string::npos) << log;
  size_t at = options, calibrations = 0;
  while ((at = log.find("dialog\tProjector calibration\t\t325", at + 1)) != std::string::npos) ++calibrations;
  EXPECT_EQ(calibrations, 3u) << log;
  const size_t alignment = log.find("dialog\tProjector alignment\t\t324");
  ASSERT_NE(alignment, std::string::npos) << log;
  EXPECT_LT(log.rfind("dialog\tProjector calibration\t\t325"), alignment);
  ASSERT_TRUE(WaitFor([&] { return !CommandsOf(vk2.UnitLog(), {0x01, 0x02}).empty(); }, 20000)) << vk2.Unit("log");
  EXPECT_EQ(vk2.End(), 1u);
}

}  // namespace
