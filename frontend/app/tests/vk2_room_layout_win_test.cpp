// The side panel's room plan in VK2.exe under Wine, on the real engine and the emulated unit: a
// click on a room stand and on an anchor point sends the laser there (the unit's log shows the
// head's move), a click beside them stops the unit. The plan's pixels are worked out here from
// the room the settings give, as the plan works them out.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "data_folder_aside.h"
#include "vk2_driving.h"
#include "vk2_shared.h"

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
  return vk2drive::FindChild(frame, [](HWND w) {
    wchar_t name[64] = L"";
    GetClassNameW(w, name, 64);
    return std::wstring(name) == L"ROOMLAYOUTCLASSNAME";
  });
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
  Vk2RoomLayout() : vk2(own_) {}
  explicit Vk2RoomLayout(vk2drive::SharedVk2& shared) : vk2(shared.Process()) {}
  static void SetUpTestSuite() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
  }
  static void TearDownTestSuite() { WSACleanup(); }
  Vk2Process own_;
  Vk2Process& vk2;
};

// The room above, the anchor points dialog answered OK: these cases share one VK2 (see
// vk2_shared.h), in the order written, each leaving it as it found it.
class Vk2RoomPlan : public vk2drive::SharingVk2<Vk2RoomLayout> {
 protected:
  void Start() {
    Shared().Claim("room plan", [&] {
      ASSERT_TRUE(vk2drive::FillDataFolder({{L"velkora.ini", kRoomIni}, {L"velkora.usf", kRoomUsers}}));
      const std::wstring install = vk2drive::MakeUnitInstall(L"roomlayout");
      vk2.answers = install + L"answers.txt";
      ASSERT_TRUE(vk2drive::WriteFileBytes(vk2.answers, "260\t1\r\n"));
      ASSERT_TRUE(vk2.Start(install));
      ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
    });
  }
};

TEST_F(Vk2RoomPlan, AClickOnAStandOrAnAnchorPointsTheLaserAndBesideThemStopsIt) {
  Start();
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
}

// The anchor points command in the room above, whose unit stands 0.5 m right of the shooter: OK
// places the room stands on the unit's own walls (the left corner anchor, 1.6 m left of the unit,
// lies inside the left wall 2 m away) and points the unit's lasers again.
TEST_F(Vk2RoomPlan, AnchorPointsOkPlacesTheStandsAndPointsTheUnitAgain) {
  Start();
  const std::wstring custom = vk2drive::DataFolder() + L"sporting-anchors.custom";
  ASSERT_EQ(vk2drive::ReadFileBytes(custom).find("RoomDimensions"), std::string::npos);
  ASSERT_EQ(vk2.Unit("log clear").substr(0, 2), "ok");
  ASSERT_TRUE(PostMessageW(vk2.window, WM_COMMAND, 32908, 0));
  // Only an accepted OK stores the placed stands.
  ASSERT_TRUE(
      WaitFor([&] { return vk2drive::ReadFileBytes(custom).find("RoomDimensions") != std::string::npos; }, 30000))
      << vk2.Boxes();
  const std::string stored = vk2drive::ReadFileBytes(custom);
  for (const char* key : {"RoomStandPos_0=", "RoomStandDistance_0=", "RoomStandPos_1=", "RoomStandDistance_1="})
    EXPECT_NE(stored.find(key), std::string::npos) << key << "\n" << stored;
  EXPECT_EQ(vk2.Boxes().find("Invalid wall dimension"), std::string::npos) << vk2.Boxes();
  // After the OK the frame points the unit's heads at the current target again.
  ASSERT_TRUE(WaitFor(
      [&] {
        return !CommandsOf(vk2.UnitLog(), {0x01, 0x02}).empty();
      },
      20000))
      << vk2.Boxes() << "\n"
      << vk2.Unit("log");
}

// The layout's ".custom" keeps laser corrections for the unit's serial at the centre anchor, but
// the layout is not anchored to the room: VK2 starts without them, and a click on the anchor points
// the laser where the anchor lies uncorrected. The anchor points' OK anchors it: the corrections
// go to the unit's engine, and the same click points the laser elsewhere by them.
TEST_F(Vk2RoomLayout, AnchorPointsOkSendsTheAnchorsLaserCorrections) {
  ASSERT_TRUE(vk2drive::FillDataFolder(
      {{L"velkora.ini", kRoomIni},
       {L"velkora.usf", kRoomUsers},
       {L"sporting-anchors.custom", "[VelkoraSystem]\r\nHeadAdjustment_1.4217=150,-120,150,-120\r\n"}}));
  const std::wstring install = vk2drive::MakeUnitInstall(L"anchorcorrections");
  vk2.answers = install + L"answers.txt";
  ASSERT_TRUE(vk2drive::WriteFileBytes(vk2.answers, "260\t1138=Anchored to the room, heights from the layout\t1\r\n"));
  SetEnvironmentVariableW(L"SIMUNIT_COMMANDS", L"set serial VK004217");  // the corrections' unit
  const bool started = vk2.Start(install);
  SetEnvironmentVariableW(L"SIMUNIT_COMMANDS", nullptr);
  ASSERT_TRUE(started);
  ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  HWND plan = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (plan = FindRoomPlan(vk2.window)) != nullptr; }, 30000));
  // The centre anchor on the front wall, above the unit: the laser's place for it.
  const auto pointAtCentreAnchor = [&] {
    RECT client{};
    GetClientRect(plan, &client);
    const PlanPixels px(client.right, client.bottom);
    // Whatever the frame still points (at start-up, after the OK) is over first: under emulation
    // it can come seconds late, and its moves would be taken for the click's.
    WaitFor(
        [&] {
          vk2.Unit("log clear");
          Sleep(1500);
          return CommandsOf(vk2.UnitLog(), {0x01, 0x02}).empty();
        },
        30000);
    vk2.Unit("log clear");
    Click(plan, px.cx, 10);
    // Each head's move (0x01), once both came.
    std::vector<vk2drive::UnitCommand> sent;
    WaitFor([&] { return (sent = CommandsOf(vk2.UnitLog(), {0x01})).size() >= 2; }, 20000);
    std::vector<std::vector<int>> moves;
    for (const vk2drive::UnitCommand& c : sent) moves.push_back(c.payload);
    return moves;
  };
  const std::vector<std::vector<int>> uncorrected = pointAtCentreAnchor();
  // The moves name where the heads go, not how far: the same anchor, uncorrected, is the same
  // place wherever the heads stood.
  ASSERT_EQ(uncorrected.size(), 2u) << vk2.Unit("log");

  const std::wstring custom = vk2drive::DataFolder() + L"sporting-anchors.custom";
  ASSERT_TRUE(PostMessageW(vk2.window, WM_COMMAND, 32908, 0));
  ASSERT_TRUE(WaitFor([&] { return vk2drive::ReadFileBytes(custom).find("AnchorMode=1") != std::string::npos; }, 30000))
      << vk2.Boxes() << vk2drive::ReadFileBytes(custom);
  const std::vector<std::vector<int>> corrected = pointAtCentreAnchor();
  ASSERT_EQ(corrected.size(), 2u) << vk2.Unit("log");
  EXPECT_NE(corrected, uncorrected) << vk2.Unit("log");
  EXPECT_EQ(vk2.End(), 1u);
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

// Arcade mode on ("ArcadeOptions" 17: the arcade game, its list's entry 2), the projector options
// opened and closed with OK, nothing changed: the settings file keeps arcade mode as it was (the
// frame keeps its arcade options off only while the dialog is up, and the dialog shows them).
TEST_F(Vk2RoomLayout, TheProjectorOptionsClosedWithOkKeepArcadeMode) {
  ASSERT_TRUE(
      vk2drive::FillDataFolder({{L"velkora.ini", std::string(kRoomIni) + "ProjectionSetup=1\r\nArcadeOptions=17\r\n"},
                                {L"velkora.usf", kRoomUsers}}));
  const std::wstring install = vk2drive::MakeUnitInstall(L"projectorarcade");
  vk2.answers = install + L"answers.txt";
  ASSERT_TRUE(vk2drive::WriteFileBytes(vk2.answers, "305\t1\n"));
  ASSERT_TRUE(vk2.Start(install));
  ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  const std::wstring ini = vk2drive::DataFolder() + L"velkora.ini";
  const auto before = vk2drive::FileStamp(ini);
  ASSERT_TRUE(PostMessageW(vk2.window, WM_COMMAND, MAKEWPARAM(32950, 0), 0));
  ASSERT_TRUE(WaitFor([&] { return vk2.Boxes().find("dialog\tProjector options\t\t305") != std::string::npos; }, 30000))
      << vk2.Boxes();
  // OK writes the settings file at once.
  ASSERT_TRUE(WaitFor([&] { return vk2drive::FileStamp(ini) != before; }, 30000));
  std::string stored;
  ASSERT_TRUE(WaitFor(
      [&] {
        stored = vk2drive::ReadFileBytes(ini);
        return stored.find("ArcadeOptions=") != std::string::npos;
      },
      10000));
  const size_t at = stored.find("ArcadeOptions=");
  EXPECT_EQ(stored.substr(at, stored.find_first_of("\r\n", at) - at), "ArcadeOptions=17");
  EXPECT_EQ(vk2.End(), 1u);
  // VK2 keeps them to its end.
  stored = vk2drive::ReadFileBytes(ini);
  const size_t last = stored.find("ArcadeOptions=");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(stored.substr(last, stored.find_first_of("\r\n", last) - last), "ArcadeOptions=17");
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

// The laser point a text of the alignment's position line names ("Laser: x,y  Screen: ...
// Cell: cx,cy"), and its cell; false when the text is not such a line.
bool AlignmentLine(const std::string& text, double* x, double* y, int* cx, int* cy) {
  return std::sscanf(text.c_str(), "Laser: %lf,%lf", x, y) == 2 && text.find("Cell: ") != std::string::npos &&
         std::sscanf(text.c_str() + text.find("Cell: "), "Cell: %d,%d", cx, cy) == 2;
}

// Both heads' adjustments the projector test shows ("Head 1 adjustment: x, y / Head 2 ..."); false
// for another text (an error).
bool TestAdjustments(const std::string& text, int a[4]) {
  return std::sscanf(text.c_str(), "Head 1 adjustment: %d, %d / Head 2 adjustment: %d, %d", &a[0], &a[1], &a[2],
                     &a[3]) == 4;
}

// The payload of the last head command (0x01) from `from` on, or none.
std::vector<int> LastHeadMove(const std::vector<std::string>& log, size_t from) {
  std::vector<int> payload;
  for (size_t i = from; i < log.size(); ++i) {
    const vk2drive::UnitCommand c = vk2drive::ParseUnitCommand(log[i]);
    if (c.type == 0x01) payload = c.payload;
  }
  return payload;
}

// Whether the unit's motion control (0x0a) sent last from `from` on lets both heads report shots.
bool BothHeadsDetect(const std::vector<std::string>& log, size_t from) {
  int flags = -1;
  for (size_t i = from; i < log.size(); ++i) {
    const vk2drive::UnitCommand c = vk2drive::ParseUnitCommand(log[i]);
    if (c.type == 0x0a && !c.payload.empty()) flags = c.payload[0];
  }
  return flags >= 0 && (flags & 3) == 3;
}

// The alignment reached as a user reaches it (Settings, Projector options, Alignment...), run on
// the unit VK2 opened: Start, and for each of the 16 cells the unit's two heads report the shot at
// the laser point once their move has ended. Each cell gives a row; OK, then OK of the options,
// saves the sixteen points in "velkora.hpa" under the unit's serial, at the cells' laser points;
// the projector test then applies them to the unit, or not, by its box.
TEST_F(Vk2RoomLayout, TheAlignmentsPointsAreSavedForTheUnitsSerial) {
  ASSERT_TRUE(vk2drive::FillDataFolder(
      {{L"velkora.ini", std::string(kRoomIni) + "ProjectionSetup=1\r\n"}, {L"velkora.usf", kRoomUsers}}));
  const std::wstring install = vk2drive::MakeUnitInstall(L"projectoralignment");
  vk2.ownDialogs = true;  // the dialogs stay up while the unit's shots come
  SetEnvironmentVariableW(L"SIMUNIT_COMMANDS", L"set serial VK004217");  // the unit VK2 opens
  const bool started = vk2.Start(install);
  SetEnvironmentVariableW(L"SIMUNIT_COMMANDS", nullptr);
  ASSERT_TRUE(started);
  ASSERT_TRUE(vk2.WaitUntilReady());
  ASSERT_TRUE(PostMessageW(vk2.window, WM_COMMAND, MAKEWPARAM(32950, 0), 0));
  HWND options = nullptr, alignment = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (options = vk2drive::ShownDialogOf(vk2.window, L"Projector options")) != nullptr; },
                      30000, 50));
  PostMessageW(options, WM_COMMAND, MAKEWPARAM(41403, BN_CLICKED), 0);
  ASSERT_TRUE(WaitFor(
      [&] { return (alignment = vk2drive::ShownDialogOf(vk2.window, L"Projector alignment")) != nullptr; }, 30000, 50));
  HWND position = GetDlgItem(alignment, 1685), list = GetDlgItem(alignment, 1651);
  ASSERT_NE(position, nullptr);
  ASSERT_NE(list, nullptr);

  size_t from = vk2.UnitLog().size();
  PostMessageW(alignment, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
  std::vector<std::pair<double, double>> points;
  for (int cell = 0; cell < 16; ++cell) {
    SCOPED_TRACE(cell);
    const int wantX = 32 * ((cell & 4) != 0 ? 3 - (cell & 3) : (cell & 3)) + 16, wantY = 32 * (cell / 4) + 16;
    double x = 0, y = 0;
    int cx = -2, cy = -2;
    ASSERT_TRUE(WaitFor(
        [&] { return AlignmentLine(vk2drive::WindowTextOf(position), &x, &y, &cx, &cy) && cx == wantX && cy == wantY; },
        30000, 20))
        << vk2drive::WindowTextOf(position);
    ASSERT_TRUE(WaitFor([&] { return BothHeadsDetect(vk2.UnitLog(), from); }, 30000, 20)) << vk2.Unit("log");
    Sleep(600);  // past the shots' guard after the cell was shown
    from = vk2.UnitLog().size();
    points.emplace_back(x, y);
    const LRESULT rows = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    EXPECT_EQ(rows, cell);
    ASSERT_EQ(vk2.Unit("spot 1 xy 356 292"), "ok\n.\n");
    ASSERT_EQ(vk2.Unit("spot 2 xy 640 480"), "ok\n.\n");
    ASSERT_TRUE(WaitFor([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == rows + 1; }, 30000, 20))
        << vk2drive::WindowTextOf(GetDlgItem(alignment, 1686));
  }
  // After the last cell the lasers show the centre.
  double x = 0, y = 0;
  int cx = 0, cy = 0;
  EXPECT_TRUE(
      WaitFor([&] { return AlignmentLine(vk2drive::WindowTextOf(position), &x, &y, &cx, &cy) && cx == 64 && cy == 64; },
              30000, 20));
  EXPECT_NE(vk2drive::WindowTextOf(GetDlgItem(alignment, 1686)).find("Distance.X="), std::string::npos);
  PostMessageW(alignment, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(alignment) || !IsWindowVisible(alignment); }, 30000, 50));
  const std::wstring pointsFile = vk2drive::DataFolder() + L"velkora.hpa";
  EXPECT_EQ(vk2drive::ReadFileBytes(pointsFile).find("4217="), std::string::npos) << "saved only by the options' OK";
  PostMessageW(options, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(options) || !IsWindowVisible(options); }, 30000, 50));

  // "<n>.<serial>=x,y,kind,...": the unit's sixteen points in the cells' order.
  std::string file;
  ASSERT_TRUE(WaitFor(
      [&] { return (file = vk2drive::ReadFileBytes(pointsFile)).find("16.4217=") != std::string::npos; }, 10000, 50))
      << file;
  for (int n = 1; n <= 16; ++n) {
    SCOPED_TRACE(n);
    const std::string key = "\n" + std::to_string(n) + ".4217=";
    size_t at = (n == 1 ? file.find(std::to_string(n) + ".4217=") : file.find(key));
    ASSERT_NE(at, std::string::npos) << file;
    at = file.find('=', at) + 1;
    double fx = 0, fy = 0;
    int kind = 0;
    ASSERT_EQ(std::sscanf(file.c_str() + at, "%lf,%lf,%d", &fx, &fy, &kind), 3) << file.substr(at, 80);
    EXPECT_NEAR(fx, points[static_cast<size_t>(n - 1)].first, 1e-3);
    EXPECT_NEAR(fy, points[static_cast<size_t>(n - 1)].second, 1e-3);
    EXPECT_EQ(kind, 1);
  }
  EXPECT_EQ(file.find("17.4217="), std::string::npos);

  // The options again, over the shown projector window (reset into the result panels, mode 3),
  // and their projector test on the saved points: opened with its box 1444 ticked it sends them to
  // the unit, and both heads' adjustments at the centre show; unticked it sends none, and the
  // heads point at the centre without them.
  ASSERT_TRUE(PostMessageW(vk2.window, WM_COMMAND, MAKEWPARAM(32950, 0), 0));
  ASSERT_TRUE(WaitFor([&] { return (options = vk2drive::ShownDialogOf(vk2.window, L"Projector options")) != nullptr; },
                      30000, 50));
  const std::string report =
      vk2.Serve("projector\r\n", [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
  EXPECT_NE(report.find(" mode=3 "), std::string::npos) << report;
  from = vk2.UnitLog().size();
  PostMessageW(options, WM_COMMAND, MAKEWPARAM(1693, BN_CLICKED), 0);
  HWND test = nullptr;
  ASSERT_TRUE(
      WaitFor([&] { return (test = vk2drive::ShownDialogOf(vk2.window, L"Projector test")) != nullptr; }, 30000, 50));
  const HWND adjustment = GetDlgItem(test, 1692), box = GetDlgItem(test, 1444);
  ASSERT_NE(box, nullptr);
  int applied[4] = {}, none[4] = {};
  ASSERT_TRUE(WaitFor([&] { return TestAdjustments(vk2drive::WindowTextOf(adjustment), applied); }, 30000, 50))
      << vk2drive::WindowTextOf(adjustment);
  EXPECT_TRUE(applied[0] != 0 || applied[1] != 0 || applied[2] != 0 || applied[3] != 0)
      << vk2drive::WindowTextOf(adjustment);
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  std::vector<int> withPoints;
  ASSERT_TRUE(WaitFor([&] { return !(withPoints = LastHeadMove(vk2.UnitLog(), from)).empty(); }, 20000, 20))
      << vk2.Unit("log");
  from = vk2.UnitLog().size();
  SendMessageW(box, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_TRUE(WaitFor(
      [&] {
        return TestAdjustments(vk2drive::WindowTextOf(adjustment), none) && none[0] == 0 && none[1] == 0 &&
               none[2] == 0 && none[3] == 0;
      },
      30000, 50))
      << vk2drive::WindowTextOf(adjustment);
  std::vector<int> withoutPoints;
  ASSERT_TRUE(WaitFor([&] { return !(withoutPoints = LastHeadMove(vk2.UnitLog(), from)).empty(); }, 20000, 20))
      << vk2.Unit("log");
  EXPECT_NE(withPoints, withoutPoints) << "the head points elsewhere without the adjustments";
  PostMessageW(test, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(test) || !IsWindowVisible(test); }, 30000, 50));
  PostMessageW(options, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(options) || !IsWindowVisible(options); }, 30000, 50));
  vk2.End();
}

}  // namespace
