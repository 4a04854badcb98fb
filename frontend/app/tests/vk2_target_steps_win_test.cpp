// The target cycle's steps toward the projector window and the frame's panels in VK2.exe under
// Wine, on the emulated unit: what the wall shows of a target the unit refused, of a course walk's
// trial target and of a target launched again for a new shooting position; the score card and the
// wall's marks when a target is chosen from the list; and the rifle plate's start in trigger
// mode 1. VK2 is driven from outside as a shooter would: commands through its test server, the
// shooter's call, shots and faults through the unit's control port; the wall is read through the
// test server's projector report.
#include <winsock2.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "data_folder_aside.h"
#include "vk2_driving.h"

namespace {

using vk2drive::IsArming;
using vk2drive::IsLaunch;
using vk2drive::IsPlay;
using vk2drive::ReportValue;
using vk2drive::Vk2Process;
using vk2drive::WaitFor;

const char kUsers[] =
    "User name: Ann\r\nUserID: 1\r\nUser eye height: 1.6500\r\nGun name: Miroku\r\nBarrel length: 0.7600\r\n";

// The demonstration layout's first target with no release delay, the projector window as the user
// left it shown at the screen's corner, the main window beyond the screen's edge.
const std::string kIni =
    "ShooterToWall=3.5\r\nWindowLeft=3000\r\nWindowTop=0\r\nWindowWidth=900\r\nWindowHeight=700\r\n"
    "SuppressWarnings=1\r\nProjectionSetup=1\r\nSoftwareRendering=0\r\nWDFName=demonstration.wdf\r\nTarget=1\r\n"
    "TrapDelay=0\r\nRandomLaunchDelay=0\r\nVoiceReleaseDelay=0\r\n"
    "ProjViewState=1\r\nProjViewLeft=40\r\nProjViewTop=40\r\nProjViewWidth=640\r\nProjViewHeight=480\r\n"
    "ProjectionViewStyle=1\r\n";

// The main window's command of the course walk (Ctrl+W).
constexpr WPARAM kWalkCommand = 32888;
// The main form's target list and its stop-motion slider.
constexpr int kTargetList = 1362;
constexpr int kStopMotionSlider = 1074;

class Vk2TargetSteps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
  }
  static void TearDownTestSuite() { WSACleanup(); }

  // VK2 started on the unit with the settings and files given; the projector window shown.
  void Start(const std::string& extraIni, const std::string& users = kUsers,
             std::vector<std::pair<std::wstring, std::string>> files = {}, const wchar_t* install = L"steps") {
    files.push_back({L"velkora.ini", kIni + extraIni});
    files.push_back({L"velkora.usf", users});
    ASSERT_TRUE(vk2drive::FillDataFolder(files));
    ASSERT_TRUE(vk2.Start(installFolder.empty() ? vk2drive::MakeUnitInstall(install) : installFolder));
    ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
    std::string report;
    ASSERT_TRUE(WaitFor(
        [&] {
          report = Projector();
          return ReportValue(report, "shown") == 1;
        },
        60000, 200))
        << report;
  }
  std::string Projector() const {
    return vk2.Serve("projector\r\n", [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
  }
  // A line of the projector report after its first line ("banner=", ...): its text.
  std::string ProjectorLine(const std::string& key) const {
    const std::string report = Projector();
    const size_t at = report.find("\n" + key + "=");
    if (at == std::string::npos) return "?";
    const size_t from = at + key.size() + 2;
    return report.substr(from, report.find('\n', from) - from);
  }
  // The names the score card lists ("status card").
  std::string CardNames() const {
    const std::string reply =
        vk2.Serve("status card\r\n", [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
    return reply.rfind("C:", 0) == 0 ? reply.substr(2, reply.find('\n') - 2) : "?";
  }
  static int Find(const std::vector<std::string>& log, bool (*match)(const std::string&), int from = 0) {
    return vk2drive::FindLine(log, match, from);
  }
  bool WaitForLine(bool (*match)(const std::string&), DWORD timeoutMs = 60000) {
    return WaitFor([&] { return Find(vk2.UnitLog(), match) >= 0; }, timeoutMs, 50);
  }
  std::string Log() const { return vk2drive::UnitLogText(vk2); }
  // The target of that number chosen in the main form's list, as the user picks it.
  bool ChooseTarget(int target) {
    const HWND list = vk2drive::ChildById(vk2.window, kTargetList);
    if (list == nullptr) return false;
    const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      if (SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) != target) continue;
      SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(kTargetList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      return true;
    }
    return false;
  }

  Vk2Process vk2;
  std::wstring installFolder;  // a test's own install (empty: one made for the case)
};

// The unit refuses the target's play (its flight clock does not start): the box names RunTarget,
// and the projector window samples and flies nothing of it, nor shows its status box. (The
// window's tracks are the flights it sampled for its clays.)
TEST_F(Vk2TargetSteps, AUnitThatRefusesThePlayLeavesTheWallStill) {
  Start("");
  std::string report = Projector();
  ASSERT_EQ(ReportValue(report, "tracks"), 0) << report;
  ASSERT_EQ(vk2.Unit("fault error 12 1"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32775), "OK");
  ASSERT_TRUE(WaitFor([&] { return vk2.Boxes().find("in RunTarget") != std::string::npos; }, 60000, 50))
      << vk2.Boxes() << Log();
  report = Projector();
  EXPECT_EQ(ReportValue(report, "tracks"), 0) << report;
  EXPECT_EQ(ReportValue(report, "box"), 0) << report;
  EXPECT_EQ(ReportValue(report, "flying"), 0) << report;
  EXPECT_EQ(Find(vk2.UnitLog(), IsArming), -1) << Log();
}

// The course walk (Ctrl+W) plays each target as a trial and releases it: the projector window
// samples the trial target and flies it, where it had flown nothing of it.
TEST_F(Vk2TargetSteps, ACourseWalksTrialTargetFliesOnTheWall) {
  Start("");
  ASSERT_EQ(ReportValue(Projector(), "tracks"), 0);
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  PostMessageW(vk2.window, WM_COMMAND, kWalkCommand, 0);
  ASSERT_TRUE(WaitForLine(IsLaunch, 180000)) << Log() << vk2.Boxes();
  std::string report;
  EXPECT_TRUE(WaitFor(
      [&] {
        report = Projector();
        return (ReportValue(report, "tracks") & 1) == 1 && ReportValue(report, "flying") == 1;
      },
      60000, 100))
      << report;
  std::printf("the walk's trial target on the projector: %s\n", report.c_str());
  PostMessageW(vk2.window, WM_COMMAND, kWalkCommand, 0);  // the walk ends
  EXPECT_EQ(vk2.Boxes(), "");
}

// Target 1 shot and stopped, then stopped in motion: its frozen clay is marked on the wall. The
// target chosen next from the main form's list is the one the score card shows, and the wall keeps
// no mark of target 1.
TEST_F(Vk2TargetSteps, AChosenTargetIsOnTheScoreCardAndTheWallDropsTheMarksOfTheOneBefore) {
  Start("");
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32775), "OK");
  ASSERT_TRUE(WaitForLine(IsArming)) << Log();
  ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
  ASSERT_TRUE(WaitForLine(IsLaunch)) << Log();
  const int launch = Find(vk2.UnitLog(), IsLaunch);
  // The flight ends by the unit's report and the session plays the target again.
  ASSERT_TRUE(WaitFor([&] { return Find(vk2.UnitLog(), IsPlay, launch) >= 0; }, 60000, 50)) << Log();
  const std::string start = vk2drive::RootMessage(vk2.window, 111);
  const HWND startButton = vk2drive::ChildById(vk2.window, 1003);
  ASSERT_EQ(vk2.Command(32775), "OK");  // the session stopped
  ASSERT_TRUE(WaitFor([&] { return vk2drive::WindowTextOf(startButton) == start; }, 60000, 50));

  const HWND slider = vk2drive::ChildById(vk2.window, kStopMotionSlider);
  ASSERT_NE(slider, nullptr);
  SendMessageW(slider, TBM_SETPOS, TRUE, 512);
  SendMessageW(GetParent(slider), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 512), reinterpret_cast<LPARAM>(slider));
  std::string report;
  ASSERT_TRUE(WaitFor(
      [&] {
        report = Projector();
        return ReportValue(report, "marks") >= 1;
      },
      60000, 100))
      << report;
  EXPECT_EQ(CardNames(), "Going away");

  ASSERT_TRUE(ChooseTarget(3));
  std::string card;
  EXPECT_TRUE(WaitFor(
      [&] {
        card = CardNames();
        return card == "Left crosser";
      },
      60000, 100))
      << card;
  report = Projector();
  EXPECT_EQ(ReportValue(report, "marks"), 0) << report;
  EXPECT_EQ(vk2.Boxes(), "");
}

// The rifle target in trigger mode 1 ("TargetTrigger"), its dialog answered OK: the plate starts
// the target with its start text (root message 682 + the mode) on the wall, and the unit looks for
// shots on its heads; the shooter's first shot (a spot on head 1) is reported to the rifle
// session, which starts shooting and takes the text off the wall.
TEST_F(Vk2TargetSteps, TheFirstRifleTargetInTriggerMode1ShowsItsStartTextAndTakesItsStartingShot) {
  vk2.answers = vk2drive::DataFolder() + L"answers.txt";
  Start("AlignBeforeRifleTarget=0\r\nTargetTrigger=1\r\n",
        std::string(kUsers) + "GunID: 1\r\n---Gun---\r\nGun name: Anschutz\r\nGunID: 2\r\nGunType: 1\r\n",
        {{L"answers.txt", "334\t1\r\n"}});
  std::string startText;
  for (const char c : vk2drive::RootMessage(vk2.window, 683)) startText += c >= 32 && c < 127 ? c : '_';
  ASSERT_FALSE(startText.empty());
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32999), "OK");
  std::string banner;
  ASSERT_TRUE(WaitFor(
      [&] {
        banner = ProjectorLine("banner");
        return banner == startText;
      },
      120000, 100))
      << banner << " / " << startText << "\n"
      << vk2.Boxes();
  // The unit's motion control switches shot detection on (bit 0x01).
  const auto looksForShots = [](const std::string& line) {
    const vk2drive::UnitCommand c = vk2drive::ParseUnitCommand(line);
    return c.type == 0x0a && c.payload.size() == 2 && (c.payload[1] & 0x01) != 0;
  };
  ASSERT_TRUE(WaitForLine(looksForShots)) << Log();
  ASSERT_EQ(vk2.Unit("spot 1 xy 320 240"), "ok\n.\n");
  EXPECT_TRUE(WaitFor(
      [&] {
        banner = ProjectorLine("banner");
        return banner.empty();
      },
      60000, 100))
      << banner;
  // The session released the target on that shot (root message 451 in the status bar).
  EXPECT_EQ(vk2drive::WindowTextOf(vk2drive::StatusBarOf(vk2.window)), vk2drive::RootMessage(vk2.window, 451));
  EXPECT_EQ(vk2.Boxes().find("box\t"), std::string::npos) << vk2.Boxes();
}

// The woodland pheasant with its shooter positions (standing, then kneeling) on a layout of the
// install's own, the projector window showing the bird: the first shot moves the shooter to his
// next position and the target is launched again at once. The unit is told, as for the first
// launch, that the projector shows the bird: its laser stays off through the new flight.
TEST_F(Vk2TargetSteps, ATargetLaunchedAgainForTheNextPositionKeepsTheUnitsLaserOffForTheProjector) {
  installFolder = vk2drive::MakeUnitInstall(L"stepsgame");
  std::string layout = vk2drive::ReadFileBytes(installFolder + L"Layouts4\\woodland-game.wdf");
  const std::string pheasant =
      "#Game 1, 1, \"pheasant-drive\", 0.5, 0.06/0.08/pheasant, pheasantlr, 8, 0.35, 0.175, 0.14";
  ASSERT_NE(layout.find(pheasant), std::string::npos);
  // Undelayed, from trap 1's place, its default values, and the positions S then K.
  layout.replace(layout.find(pheasant), pheasant.size(),
                 "#Game 1, 1, \"pheasant-drive\", 0, 0.06/0.08/pheasant, pheasantlr, 8, 0.35, 0.175, 0.14, 0, 40, "
                 "4, 0, 0, 0, 0, 0, 1, \"\", 1, S1K1");
  ASSERT_TRUE(vk2drive::WriteFileBytes(installFolder + L"Layouts4\\woodland-kneel.wdf", layout));
  std::string ini = "WDFName=woodland-kneel.wdf\r\n";
  Start(ini);
  ASSERT_NE(vk2.Status().find("L:Woodland kneel"), std::string::npos) << vk2.Status();
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32775), "OK");
  ASSERT_TRUE(vk2.WaitForArmedOnHeldClock()) << Log() << vk2.Boxes();
  // A miss at tick 30 of the flight, then the call.
  ASSERT_EQ(vk2.Unit("spot 1 xy 60 60 at 30"), "ok\n.\n");
  ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
  // The second launch: the target launched again for the kneeling shooter.
  int again = -1;
  ASSERT_TRUE(WaitFor(
      [&] {
        const std::vector<std::string> log = vk2.UnitLog();
        const int first = Find(log, IsLaunch);
        again = first >= 0 ? Find(log, IsLaunch, first + 1) : -1;
        return again >= 0;
      },
      120000, 50))
      << Log() << vk2.Boxes();
  // Through the new flight's first 50 frames the unit plays, its lasers stay off ("laser=" of its
  // state: head 1, head 2; "played=": the frames each head played).
  const auto played = [](const std::string& state) {
    unsigned a = 0, b = 0;
    const size_t at = state.find("played=");
    if (at == std::string::npos || std::sscanf(state.c_str() + at + 7, "%u,%u", &a, &b) != 2) return -1;
    return static_cast<int>(a + b);
  };
  const int from = played(vk2.Unit("state"));
  ASSERT_GE(from, 0);
  std::string state, lit;
  EXPECT_TRUE(WaitFor(
      [&] {
        state = vk2.Unit("state");
        const size_t at = state.find("laser=");
        if (at != std::string::npos && state.compare(at + 6, 2, "00") != 0) lit = state;
        return !lit.empty() || played(state) >= from + 50;
      },
      60000, 10))
      << state;
  EXPECT_EQ(lit, "") << "the laser came on in the flight launched again";
  EXPECT_EQ(vk2.Boxes().find("box\t"), std::string::npos) << vk2.Boxes();
}

}  // namespace
