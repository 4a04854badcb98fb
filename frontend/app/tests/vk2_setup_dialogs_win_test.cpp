// The muzzle alignment and anchor points dialogs in VK2.exe under Wine, on the real engine and
// the emulated unit: each opened by its frame command through the test server and answered by the
// dialog answers file (the commands posted to its window as its menu would), and what OK wrote read back from the data
// folder.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "data_folder_aside.h"
#include "firmware_images.h"
#include "vk2_driving.h"

namespace {

using vk2drive::Vk2Process;
using vk2drive::WaitFor;

const char kSetupUsers[] =
    "User name: Ann\r\nUserID: 1\r\nUser eye height: 1.6500\r\nGun name: Miroku\r\nBarrel length: 0.7600\r\n"
    "Muzzle adjustment X: 0.0125\r\nMuzzle adjustment Y: -0.0075\r\n";

// The window beyond the screen's edge (the display is shared with other tests).
std::string SetupIni(const char* layout) {
  return std::string(
             "ShooterToWall=3.5\r\nWindowLeft=3000\r\nWindowTop=0\r\nWindowWidth=900\r\nWindowHeight=700\r\n"
             "SuppressWarnings=1\r\nProjectionSetup=1\r\nSoftwareRendering=0\r\nTarget=1\r\nImperialMeasures="
             "0\r\nWDFName=") +
         layout + "\r\n";
}

// The value of a users file's key ("Key   : value").
std::string UsersValue(const std::string& file, const char* key) {
  const size_t at = file.find(key);
  if (at == std::string::npos) return "";
  const size_t colon = file.find(':', at);
  const size_t end = file.find_first_of("\r\n", colon);
  std::string value = file.substr(colon + 1, end - colon - 1);
  while (!value.empty() && value.front() == ' ') value.erase(value.begin());
  return value;
}

class Vk2SetupDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
  }
  static void TearDownTestSuite() { WSACleanup(); }

  // VK2 on the layout with the dialogs answered as the lines say ("<template>\t<control>=<text>
  // \t<button>").
  void Start(const char* layout, const std::string& answers) {
    ASSERT_TRUE(vk2drive::FillDataFolder({{L"velkora.ini", SetupIni(layout)}, {L"velkora.usf", kSetupUsers}}));
    const std::wstring install = vk2drive::MakeUnitInstall(L"setupdialogs");
    vk2.answers = install + L"answers.txt";
    ASSERT_TRUE(vk2drive::WriteFileBytes(vk2.answers, answers));
    ASSERT_TRUE(vk2.Start(install));
    ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  }
  // The dialog lines of the UI log: their templates in order.
  std::vector<std::string> Dialogs() const {
    std::vector<std::string> templates;
    for (const std::string& line : vk2drive::Lines(vk2.Boxes())) {
      if (line.rfind("dialog\t", 0) != 0) continue;
      std::string resource = line.substr(line.find_last_of('\t') + 1);
      if (!resource.empty() && resource.back() == '\r') resource.pop_back();
      templates.push_back(resource);
    }
    return templates;
  }
  static std::string Custom(const char* name) {
    return vk2drive::ReadFileBytes(vk2drive::DataFolder() + std::wstring(name, name + strlen(name)) + L".custom");
  }

  Vk2Process vk2;
};

// The muzzle command opens the dialog captioned with the shooter's and the gun's names; OK takes
// the gun's alignment through the frame and saves the users file. On the same VK2, the tool
// commands each act or say why they cannot: the clay positions move the lasers after their
// explanation, the connect command says in the status line that the unit is connected, the
// trigger app and the manual's index say what is missing, and the replay log's clear empties a
// log that is not there without a word beyond the status line's.
TEST_F(Vk2SetupDialogs, MuzzleAlignmentSavesTheUsersFileAndTheToolCommandsActOrSayWhy) {
  Start("demonstration.wdf", "244\t1\r\n");
  const std::wstring usf = vk2drive::DataFolder() + L"velkora.usf";
  const std::string before = vk2drive::ReadFileBytes(usf);
  const auto stamp = vk2drive::FileStamp(usf);
  ASSERT_TRUE(PostMessageW(vk2.window, WM_COMMAND, 32867, 0));
  ASSERT_TRUE(WaitFor([&] { return !Dialogs().empty(); }, 30000)) << vk2.Boxes();
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"244"});
  EXPECT_NE(vk2.Boxes().find("Muzzle alignment - Ann, Miroku"), std::string::npos) << vk2.Boxes();
  // Saved while VK2 runs; read once it has ended: a reader holding the file open makes a save
  // fail, and one reading as it is put in place read nothing.
  ASSERT_TRUE(WaitFor([&] { return vk2drive::FileStamp(usf) != stamp; }, 30000)) << vk2.Boxes();

  // A command's box (answered with its first button), by a piece of its text.
  const auto boxAfter = [&](unsigned command, const char* piece) {
    ASSERT_TRUE(PostMessageW(vk2.window, WM_COMMAND, command, 0));
    const auto shown = [&] { return vk2.Boxes().find(piece) != std::string::npos; };
    EXPECT_TRUE(WaitFor(shown, 30000)) << command << "\n" << vk2.Boxes();
  };
  // The clay positions of the current target: the explanation, then the lasers move.
  ASSERT_EQ(vk2.Unit("log clear").substr(0, 2), "ok");
  boxAfter(32790, "The laser shows the clay where it is launched");
  EXPECT_TRUE(WaitFor(
      [&] {
        for (const std::string& line : vk2.UnitLog()) {
          const int type = vk2drive::ParseUnitCommand(line).type;
          if (type == 0x01 || type == 0x02) return true;
        }
        return false;
      },
      30000))
      << vk2.Unit("log");
  // Connected again: the status line says so.
  ASSERT_TRUE(PostMessageW(vk2.window, WM_COMMAND, 32797, 0));
  EXPECT_TRUE(WaitFor(
      [&] { return vk2drive::WindowTextOf(vk2drive::StatusBarOf(vk2.window)) == "The simulator is connected."; },
      30000))
      << vk2drive::WindowTextOf(vk2drive::StatusBarOf(vk2.window));
  boxAfter(33019, "The trigger app could not be started");
  // The replay log's clear without a log is the clear of an empty one: the status line says it is
  // empty, no box, and no file is made for it.
  const std::string emptied = vk2drive::RootMessage(vk2.window, 972);
  ASSERT_FALSE(emptied.empty());
  ASSERT_TRUE(PostMessageW(vk2.window, WM_COMMAND, 32794, 0));
  EXPECT_TRUE(WaitFor([&] { return vk2drive::WindowTextOf(vk2drive::StatusBarOf(vk2.window)) == emptied; }, 30000))
      << vk2drive::WindowTextOf(vk2drive::StatusBarOf(vk2.window));
  boxAfter(32804, "No program on this computer opens the manual's pages");
  EXPECT_EQ(vk2.Boxes().find("There is no replay log yet"), std::string::npos) << vk2.Boxes();
  EXPECT_EQ(GetFileAttributesW((vk2drive::DataFolder() + L"replayv4.csv").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(vk2.Boxes().find("ShellExecute"), std::string::npos) << vk2.Boxes();
  EXPECT_EQ(vk2.End(), 1u);  // the frame's normal end
  const std::string after = vk2drive::ReadFileBytes(usf);
  EXPECT_NE(after, before);
  EXPECT_EQ(UsersValue(after, "Muzzle adjustment X"), "0.012500") << after;
  EXPECT_EQ(UsersValue(after, "Muzzle adjustment Y"), "-0.007500") << after;
}

// The anchor command on the anchored sporting layout: a shooter height typed and OK writes the
// anchor mode, the height and the room stands into the layout's ".custom" file.
TEST_F(Vk2SetupDialogs, AnchorPointsOkWritesTheLayoutsCustomKeys) {
  Start("sporting-anchors.wdf", "260\t1045=1.80\t1\r\n");
  ASSERT_TRUE(PostMessageW(vk2.window, WM_COMMAND, 32908, 0));
  ASSERT_TRUE(WaitFor([&] { return Custom("sporting-anchors").find("RoomDimensions") != std::string::npos; }, 30000))
      << vk2.Boxes();
  const std::string custom = Custom("sporting-anchors");
  for (const char* key : {"AnchorMode=", "AnchorShooterHeight=1.8", "AnchorHandicap=", "RoomStandPos_0=",
                          "RoomStandDistance_0=", "RoomStandPos_1=", "RoomStandDistance_1=", "RoomDimensions="})
    EXPECT_NE(custom.find(key), std::string::npos) << key << "\n" << custom;
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"260"});
  EXPECT_EQ(vk2.End(), 1u);  // the frame's normal end
}

// The anchor dialog's preferred-distance button opens the preferred distance dialog over it; its
// OK applies the distance through the anchor dialog. The anchor dialog itself is then cancelled:
// nothing is written.
TEST_F(Vk2SetupDialogs, ThePreferredDistanceDialogOpensFromTheAnchorDialog) {
  Start("sporting-anchors.wdf", "260\t1572\r\n303\t1378=2.50\t1\r\n");
  ASSERT_TRUE(PostMessageW(vk2.window, WM_COMMAND, 32908, 0));
  ASSERT_TRUE(WaitFor([&] { return Dialogs().size() >= 2; }, 30000)) << vk2.Boxes();
  EXPECT_EQ(Dialogs(), (std::vector<std::string>{"260", "303"}));
  EXPECT_EQ(Custom("sporting-anchors").find("PreferredDistanceFromWall"), std::string::npos);
  EXPECT_EQ(vk2.End(), 1u);  // the frame's normal end
}

// The laser adjustment command (32944) with the unit open, on a layout without anchor points: the
// laser anchor dialog (302) in its start-position variant; its advanced button opens the full
// dialog (300), whose OK saves the unit's positions into "velkora.hpa" and ends both.
TEST_F(Vk2SetupDialogs, LaserAdjustmentOpensTheFullDialogWhoseOkSavesThePositions) {
  Start("demonstration.wdf", "302\t1001\r\n300\t1378=Mark B\t1\r\n");
  const std::wstring hpa = vk2drive::DataFolder() + L"velkora.hpa";
  const auto stamp = vk2drive::FileStamp(hpa);
  ASSERT_TRUE(PostMessageW(vk2.window, WM_COMMAND, 32944, 0));
  // Saved while VK2 runs, read once it has ended (as the users file above).
  ASSERT_TRUE(WaitFor([&] { return vk2drive::FileStamp(hpa) != stamp; }, 30000)) << vk2.Boxes();
  EXPECT_EQ(Dialogs(), (std::vector<std::string>{"302", "300"}));
  EXPECT_NE(vk2.Boxes().find("Laser start position"), std::string::npos) << vk2.Boxes();
  EXPECT_NE(vk2.Boxes().find("Laser adjustment"), std::string::npos) << vk2.Boxes();
  EXPECT_EQ(vk2.End(), 1u);  // the frame's normal end
  EXPECT_NE(vk2drive::ReadFileBytes(hpa).find(",Mark B\r\r\n"), std::string::npos) << vk2drive::ReadFileBytes(hpa);
}

// The firmware upgrade command (32872) on a one-head emulated unit (no imager 2): the dialog (239)
// in mode 3, Start pressed; the controller and the one imager the unit has take their firmware,
// the calibration is reset, box 140 says the program closes, and VK2 closes. No imager 2 is asked
// to take the firmware (it would refuse it after the controller and imager 1 took theirs).
TEST_F(Vk2SetupDialogs, TheRequestedUpgradeOfAOneHeadUnitProgramsItsOneImagerAndCloses) {
  namespace img = vk::link::testing;
  ASSERT_TRUE(
      vk2drive::FillDataFolder({{L"velkora.ini", SetupIni("demonstration.wdf")}, {L"velkora.usf", kSetupUsers}}));
  const std::wstring install = vk2drive::MakeUnitInstall(L"upgradeonehead");
  // A new unit: an earlier run's upgrade left this one's calibration reset in its memory file.
  DeleteFileW((install + L"simunit.dat").c_str());
  // Firmware files made here (no firmware is shipped), as the install folder holds them.
  const std::string folder(install.begin(), install.end());
  ASSERT_TRUE(
      img::WriteText(folder + "QentraV3.hex", img::HexFile(128, 39, "controller", img::ControllerCode(39, 38, 3600))));
  ASSERT_TRUE(
      img::WriteText(folder + "newimager.hex", img::HexFile(2, 48, "imager", img::ImagerCode(2, 48, 1040, 128))));
  vk2.answers = install + L"answers.txt";
  ASSERT_TRUE(vk2drive::WriteFileBytes(vk2.answers, "239\t1\r\n"));
  // A unit of the previous generation (firmware 3.5), its one head.
  SetEnvironmentVariableW(L"SIMUNIT_COMMANDS",
                          L"set firmware 35;set bootloader 35;set imager1 2;set imager2 0;set imager-fw1 40");
  const bool started = vk2.Start(install);
  SetEnvironmentVariableW(L"SIMUNIT_COMMANDS", nullptr);
  ASSERT_TRUE(started);
  ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  const std::string before = vk2.Unit("programs");
  ASSERT_EQ(before.rfind("ok controller=", 0), 0u) << before;
  ASSERT_TRUE(PostMessageW(vk2.window, WM_COMMAND, 32872, 0));
  ASSERT_TRUE(WaitFor([&] { return vk2.Ended(); }, 180000)) << vk2.Boxes();
  const std::string boxes = vk2.Boxes();
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"239"}) << boxes;
  EXPECT_NE(boxes.find("program closes now"), std::string::npos) << boxes;
  EXPECT_EQ(boxes.find("OnUpgrade"), std::string::npos) << boxes;  // no step failed
  EXPECT_EQ(boxes.find("brought up to date completely"), std::string::npos) << boxes;
  EXPECT_EQ(vk2.End(), 1u);
}

}  // namespace
