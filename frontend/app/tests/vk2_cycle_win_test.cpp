// The target cycle of VK2.exe under Wine, on the real engine library and the emulated unit,
// driven from outside as a shooter would: commands through VK2's test server, the shooter's call,
// shots and faults through the unit's control port, and what the unit received read from its log;
// the ring-target practice too, its panel's controls worked from outside.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/crc32.h"
#include "data_folder_aside.h"
#include "platform/testing/dialog_harness.h"
#include "vk2_driving.h"
#include "vk2_shared.h"

namespace {

using vk2drive::IsArming;
using vk2drive::IsLaunch;
using vk2drive::IsPlay;
using vk2drive::Vk2Process;
using vk2drive::WaitFor;

const char kUsers[] =
    "User name: Ann\r\nUserID: 1\r\nUser eye height: 1.6500\r\nGun name: Miroku\r\nBarrel length: 0.7600\r\n";

// Ann with a second gun.
const std::string kUsersWithTwoGuns = std::string(kUsers) + "Gun name: Beretta\r\nBarrel length: 0.7100\r\n";

// The demonstration layout's first target with no release delay; the window beyond the screen's
// edge (the display is shared with other tests).
const std::string kIni =
    "ShooterToWall=3.5\r\nWindowLeft=3000\r\nWindowTop=0\r\nWindowWidth=900\r\nWindowHeight=700\r\n"
    "SuppressWarnings=1\r\nProjectionSetup=1\r\nSoftwareRendering=0\r\nWDFName=demonstration.wdf\r\nTarget="
    "1\r\nTrapDelay=0\r\n"
    "RandomLaunchDelay=0\r\nVoiceReleaseDelay=0\r\n";

// The user-access file "velkora.dua" as the venue's administrator leaves it: access control on,
// the payment options (by default: targets not covered by credit refused), charging (and so
// passwords) off unless asked; the administrator's record and Ann's (UserID 1), whose counter
// holds minus her credit left and whose password is kAnnPassword (a record of the older form,
// the MD5 of the password, as a venue's file may still hold).
constexpr std::uint32_t kRefuseUncovered = 2, kPerClay = 4;
const char kAnnPassword[] = "tr1gger";
std::string AccessFile(std::int32_t annCounter, std::uint32_t options = kRefuseUncovered, bool charging = false) {
  std::uint8_t blocks[3][64] = {};
  auto put = [&](int block, int at, std::uint32_t value) { std::memcpy(&blocks[block][at], &value, 4); };
  put(0, 0, 0x566B5530);  // the magic
  put(0, 4, 1);           // access control on
  put(0, 8, options);
  put(0, 12, charging ? 1 : 0);
  put(0, 56, vk::Crc32Update(0xFFFFFFFFu, blocks[0], 56));
  put(1, 4, 2);  // the administrator
  put(2, 0, 1);
  const std::uint8_t annKey[16] = {0x80, 0x62, 0xaf, 0xd2, 0x45, 0x10, 0xc3, 0xa2,
                                   0x20, 0x9a, 0x66, 0xbb, 0x76, 0xf9, 0xbc, 0xce};  // MD5("tr1gger")
  std::memcpy(&blocks[2][8], annKey, sizeof annKey);
  put(2, 24, static_cast<std::uint32_t>(annCounter));
  return std::string(reinterpret_cast<const char*>(blocks), sizeof blocks);
}

// Ann's counters in the access file as VK2 left it: minus her credit left, and her usage.
struct AnnCounters {
  std::int32_t credit = 0, usage = 0;
  bool read = false;
};
AnnCounters ReadAnnCounters() {
  const std::string file = vk2drive::ReadFileBytes(vk2drive::DataFolder() + L"velkora.dua");
  AnnCounters c;
  if (file.size() < 3 * 64) return c;
  std::memcpy(&c.credit, file.data() + 2 * 64 + 24, 4);
  std::memcpy(&c.usage, file.data() + 2 * 64 + 28, 4);
  c.read = true;
  return c;
}

class Vk2TargetCycle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
  }
  static void TearDownTestSuite() { WSACleanup(); }

  Vk2TargetCycle() : vk2(own_) {}
  // A case of a suite whose cases start VK2 alike and share it.
  explicit Vk2TargetCycle(vk2drive::SharedVk2& shared) : vk2(shared.Process()), shared_(&shared) {}

  void Start(const std::string& extraIni, const std::string& users = kUsers,
             std::vector<std::pair<std::wstring, std::string>> files = {}) {
    files.push_back({L"velkora.ini", kIni + extraIni});
    files.push_back({L"velkora.usf", users});
    const auto start = [&] {
      ASSERT_TRUE(vk2drive::FillDataFolder(files));
      ASSERT_TRUE(vk2.Start(vk2drive::MakeUnitInstall(L"cycle")));
      ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
    };
    if (shared_ == nullptr) {
      start();
      return;
    }
    std::string key;
    for (const auto& file : files) key += std::string(file.first.begin(), file.first.end()) + "\n" + file.second + "\n";
    shared_->Claim(key, start);
  }

  // Index of the first line of the unit's log that matches, or -1.
  static int Find(const std::vector<std::string>& log, bool (*match)(const std::string&), int from = 0) {
    return vk2drive::FindLine(log, match, from);
  }
  bool WaitForLine(bool (*match)(const std::string&), DWORD timeoutMs = 60000) {
    return WaitFor([&] { return Find(vk2.UnitLog(), match) >= 0; }, timeoutMs, 50);
  }

  // The woodland pheasant presented, a spot where its zones are hit at tick 30 of its flight (found
  // in the zones' case below) and the call: whether the card marks the hit (the card's marks in
  // card).
  bool ShootThePheasantHit(std::string& card) {
    if (vk2.Command(32775) != "OK" || !vk2.WaitForArmedOnHeldClock()) return false;
    if (vk2.Unit("spot 1 xy 384 320 at 30") != "ok\n.\n" || vk2.Unit("call") != "ok\n.\n") return false;
    return WaitFor(
        [&] {
          card = vk2.Card();
          return card.find('/') != std::string::npos;
        },
        120000, 100);
  }
  // VK2 started from the install for a competition: its own dialogs (pressed from here), the side
  // panel's sections, and the score service nowhere (a round's upload fails at once and its score
  // waits).
  void StartForCompetitions(const std::wstring& install) {
    ASSERT_TRUE(vk2drive::FillDataFolder(
        {{L"velkora.ini", kIni + "ViewState=3\r\nSideBarState=4\r\nWebServicesHost=127.0.0.1\r\n"},
         {L"velkora.usf", kUsers}}));
    vk2.ownDialogs = true;
    ASSERT_TRUE(vk2.Start(install));
    ASSERT_TRUE(vk2.WaitUntilReady());
  }
  // A competition of key on a layout of one target (the demonstration's first, with the layout
  // lines given) handed over to the running VK2 in a package, as a second start hands one over:
  // the list it opens, the competition chosen and started (Start without Shift), the view walks
  // the layout and launches its target, and once the walk has ended the round is offered: the
  // question left for the caller.
  void OfferCompetitionRound(const std::wstring& install, std::uint32_t key, const std::string& lines, HWND* question) {
    const std::string layout = vk2drive::OneTargetLayout(install, lines);
    ASSERT_FALSE(layout.empty());
    const HWND intro = vk2drive::HandOverCompetition(vk2.window, install, key, layout);
    ASSERT_NE(intro, nullptr);
    ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
    PostMessageW(intro, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(intro, 1001)));
    const std::string startRound = vk2drive::SectionMessage(install, "<Competitions>", 215);
    ASSERT_FALSE(startRound.empty());
    ASSERT_TRUE(WaitFor(
        [&] {
          *question = vk2drive::ShownDialogOf(vk2.window, std::wstring(startRound.begin(), startRound.end()));
          return *question != nullptr;
        },
        180000, 100))
        << Log();
    EXPECT_GE(Find(vk2.UnitLog(), IsLaunch), 0) << "the walk launched nothing\n" << Log();
  }
  // The round's end dialog closed: back to the list, which is closed too.
  void CloseCompetitionEnd(HWND end) {
    PostMessageW(end, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    HWND list = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = vk2drive::ShownDialogWith(vk2.window, kCompetitions, 1514)) != nullptr; },
                        60000, 50));
    PostMessageW(list, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(vk2.window) != FALSE; }, 30000, 50));
  }
  static constexpr wchar_t kCompetitions[] = L"Competitions";

  // The unit's log without the frame batches, for failure messages.
  std::string Log() const { return vk2drive::UnitLogText(vk2); }

  Vk2Process own_;
  Vk2Process& vk2;
  vk2drive::SharedVk2* shared_ = nullptr;
};

// The unit's state word after its key ("servo1=" ...), or empty.
std::string StateField(const std::string& state, const std::string& key) {
  const size_t at = state.find(key + "=");
  if (at == std::string::npos) return "";
  const size_t from = at + key.size() + 1;
  return state.substr(from, state.find(' ', from) - from);
}

// Cases that start VK2 alike (the same settings and files) share one VK2 (see vk2_shared.h): a
// suite for each start, whose cases run in the order written, each leaving VK2 as it found it.
// The demonstration layout as kIni gives it, Ann with two guns. (The ring practice and the test
// plate, both started with the panes shown, do not share one: after the practice the plate's first
// shot was once not taken.)
using Vk2CycleOnTheDemonstration = vk2drive::SharingVk2<Vk2TargetCycle>;

// Park lasers (33014, from the menu) points every head's laser straight up out of the way: the
// unit receives the position and its servos move there; a second park leaves them where they are.
TEST_F(Vk2CycleOnTheDemonstration, ParkLasersMovesTheUnitsServosOutOfTheWay) {
  Start("", kUsersWithTwoGuns);
  const std::string before = vk2.Unit("state");
  const std::string servo = StateField(before, "servo1");
  ASSERT_FALSE(servo.empty()) << before;
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  PostMessageW(vk2.window, WM_COMMAND, 33014, 0);
  // Parked once servo 1 has left where it was and stays put: on a fast machine the first reading
  // after the command can still be on the way.
  std::string parked, seen;
  DWORD steadySince = GetTickCount();
  EXPECT_TRUE(WaitFor(
      [&] {
        const std::string now = StateField(vk2.Unit("state"), "servo1");
        if (now != seen) {
          seen = now;
          steadySince = GetTickCount();
        }
        parked = seen;
        return !parked.empty() && parked != servo && GetTickCount() - steadySince >= 1000;
      },
      60000, 50))
      << before << "\n"
      << Log();
  std::printf("servo 1 before the park: %s, parked: %s\n", servo.c_str(), parked.c_str());
  EXPECT_FALSE(vk2.UnitLog().empty());
  PostMessageW(vk2.window, WM_COMMAND, 33014, 0);
  EXPECT_NE(vk2.Status().find("U:Ann"), std::string::npos);  // the second command was handled
  EXPECT_EQ(StateField(vk2.Unit("state"), "servo1"), parked);
  EXPECT_EQ(vk2.Boxes(), "");
}

// Shoot target through the test server: target 1 is played into the unit and the acoustic
// release armed; the shooter's call on the unit releases it (no release delay here) and the clay
// flies. The session plays the target again once the flight has ended; that time the unit
// refuses the launch: after the call two motion controls reach it, the idle head's laser hint
// re-arming the release and then the launch, and it answers both with an error. The refusal
// shows as the engine's error box and nothing flies.
TEST_F(Vk2CycleOnTheDemonstration, TheCallReleasesThePlayedTargetAndARefusedLaunchShowsItsError) {
  Start("", kUsersWithTwoGuns);
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32775), "OK");
  ASSERT_TRUE(WaitForLine(IsArming)) << Log();
  std::vector<std::string> log = vk2.UnitLog();
  const int play = Find(log, IsPlay), armed = Find(log, IsArming);
  ASSERT_GE(play, 0) << Log();
  EXPECT_LT(play, armed);
  EXPECT_EQ(Find(log, IsLaunch), -1) << "launched before the call";

  ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
  ASSERT_TRUE(WaitForLine(IsLaunch)) << Log();
  log = vk2.UnitLog();
  const int launch = Find(log, IsLaunch);
  EXPECT_GT(launch, armed);
  // The flight ends by the unit's report and the session plays the target again.
  ASSERT_TRUE(WaitFor([&] { return Find(vk2.UnitLog(), IsPlay, launch) >= 0; }, 60000, 50)) << Log();
  EXPECT_EQ(vk2.Boxes(), "");

  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_TRUE(WaitForLine(IsArming)) << Log();
  ASSERT_EQ(vk2.Unit("fault error 10 2"), "ok\n.\n");
  ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
  ASSERT_TRUE(WaitFor([&] { return vk2.Boxes().find("OnAcousticRelease") != std::string::npos; }, 60000, 50))
      << vk2.Boxes() << Log();
  // The frame has handled the release (its status answer comes from the window thread after it).
  EXPECT_NE(vk2.Status().find("U:Ann"), std::string::npos);
  EXPECT_NE(vk2.Boxes().find("VKGraph error 50 in OnAcousticRelease"), std::string::npos) << vk2.Boxes();
  // The refused launch was not tried again, and the unit flies nothing: no head's frames are on.
  log = vk2.UnitLog();
  const int refused = Find(log, IsLaunch);
  EXPECT_GE(refused, 0) << Log();
  EXPECT_EQ(Find(log, IsLaunch, refused + 1), -1) << Log();
  const std::string state = vk2.Unit("state");
  const size_t motion = state.find("motion=");
  ASSERT_NE(motion, std::string::npos) << state;
  EXPECT_EQ(std::stoul(state.substr(motion + 7, 2), nullptr, 16) & 0x0cu, 0u) << state;
  // The session stopped, as the case after it finds VK2.
  const std::string start = vk2drive::RootMessage(vk2.window, 111);
  const HWND startButton = vk2drive::ChildById(vk2.window, 1003);
  if (vk2drive::WindowTextOf(startButton) != start) {
    ASSERT_EQ(vk2.Command(32775), "OK");
  }
  ASSERT_TRUE(WaitFor([&] { return vk2drive::WindowTextOf(startButton) == start; }, 60000, 50));
}

// A session that ended stays installed but runs no target: a change of gun then selects the target
// as without a session, and the call (the release command, Space) starts the next one, which is
// played, armed and launched by the shooter's call.
TEST_F(Vk2CycleOnTheDemonstration, AfterASessionEndsAGunChangeLeavesTheCallToStartTheNextTarget) {
  Start("", kUsersWithTwoGuns);
  const std::string start = vk2drive::RootMessage(vk2.window, 111);
  const HWND startButton = vk2drive::ChildById(vk2.window, 1003);
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32775), "OK");
  ASSERT_TRUE(WaitForLine(IsArming)) << Log();
  ASSERT_EQ(vk2.Command(32775), "OK");  // the same command stops the session
  ASSERT_TRUE(WaitFor([&] { return vk2drive::WindowTextOf(startButton) == start; }, 60000, 50));
  const HWND guns = vk2drive::ChildById(vk2.window, 1139);
  ASSERT_NE(guns, nullptr);
  SendMessageW(guns, CB_SETCURSEL, 1, 0);
  SendMessageW(GetParent(guns), WM_COMMAND, MAKEWPARAM(1139, CBN_SELCHANGE), reinterpret_cast<LPARAM>(guns));
  EXPECT_NE(vk2.Status().find("G:Beretta"), std::string::npos) << vk2.Status();
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32909), "OK");
  // The target the call starts is armed after the unit's clock is reset for it; the gun change's
  // own arming (the target selected again) may come after the log was cleared, and a call then is
  // too early.
  ASSERT_TRUE(WaitFor(
      [&] {
        const std::vector<std::string> log = vk2.UnitLog();
        const int reset =
            Find(log, [](const std::string& line) { return vk2drive::ParseUnitCommand(line).type == 0x0c; });
        return reset >= 0 && Find(log, IsArming, reset) >= 0;
      },
      60000, 50))
      << Log();
  ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
  EXPECT_TRUE(WaitForLine(IsLaunch)) << Log();
  EXPECT_EQ(vk2.Boxes(), "");
}

// The projector window as the user left it shown ("ProjViewState" 1): VK2 shows it at start and
// the target's flight plays on it; after the flight the status bar shows the animation's frame
// rate. Its view is read through the test server from a painted copy (kept as a screenshot).
TEST_F(Vk2TargetCycle, TheProjectorWindowPlaysTheTargetAndShowsItsFrameRate) {
  Start(
      "ProjViewState=1\r\nProjViewLeft=40\r\nProjViewTop=40\r\nProjViewWidth=640\r\nProjViewHeight=480\r\n"
      "ProjectionViewStyle=1\r\nWindSpeedMin=3\r\nWindSpeedMax=3\r\nWindUnits=0\r\n");
  const auto projector = [&] {
    return vk2.Serve("projector\r\n", [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
  };
  std::string report;
  ASSERT_TRUE(WaitFor(
      [&] {
        report = projector();
        return report.rfind("state=", 0) == 0;
      },
      60000, 200))
      << report;
  EXPECT_NE(report.find("shown=1"), std::string::npos) << report;
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32775), "OK");
  ASSERT_TRUE(WaitForLine(IsArming)) << Log();
  ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
  ASSERT_TRUE(WaitForLine(IsLaunch)) << Log();
  std::string status;
  ASSERT_TRUE(WaitFor(
      [&] {
        status = vk2drive::WindowTextOf(vk2drive::StatusBarOf(vk2.window));
        return status.rfind("Frame rate=", 0) == 0;
      },
      60000, 100))
      << status;
  const int rate = std::atoi(status.c_str() + 11);
  EXPECT_GT(rate, 0) << status;
  EXPECT_LE(rate, 121) << status;
  report = projector();
  std::printf("projector: %s; %s\n", report.c_str(), status.c_str());
  // The wall canvas, and the target's trap house on it.
  const size_t canvas = report.find("canvas=");
  ASSERT_NE(canvas, std::string::npos) << report;
  EXPECT_GT(std::atoi(report.c_str() + canvas + 7), 1000) << report;
  const size_t house = report.find("house=");
  ASSERT_NE(house, std::string::npos) << report;
  EXPECT_GT(std::atoi(report.c_str() + house + 6), 20) << report;
  // The release prepared the target's clay on the view, and the wind dial shows the target's wind.
  const size_t prepared = report.find("prepared=");
  ASSERT_NE(prepared, std::string::npos) << report;
  EXPECT_EQ(std::atoi(report.c_str() + prepared + 9) & 1, 1) << report;
  EXPECT_NE(report.find("wind=3.00"), std::string::npos) << report;
  EXPECT_EQ(vk2.Boxes(), "");
}

// A menu cell as the projector report gives it: the cell's text and a point inside it.
struct ArcadeCell {
  std::string text;
  int x = 0, y = 0;
  int column = 0, row = 0;
};
std::vector<ArcadeCell> ArcadeCells(const std::string& report) {
  std::vector<ArcadeCell> cells;
  for (const std::string& line : vk2drive::Lines(report)) {
    if (line.rfind("cell=", 0) != 0) continue;
    const size_t at = line.find('@'), colon = line.find(':', at);
    if (at == std::string::npos || colon == std::string::npos) continue;
    ArcadeCell cell;
    cell.text = line.substr(colon + 1);
    std::sscanf(line.c_str() + at + 1, "%d,%d", &cell.x, &cell.y);
    std::sscanf(line.c_str() + 5, "%d,%d", &cell.column, &cell.row);
    cells.push_back(cell);
  }
  return cells;
}
const ArcadeCell* FindCell(const std::vector<ArcadeCell>& cells, const std::string& text) {
  // A cell's text may begin with its format ("*2*=").
  for (const ArcadeCell& c : cells)
    if (c.text == text || (c.text.size() > text.size() &&
                           c.text.compare(c.text.size() - text.size() - 1, std::string::npos, "=" + text) == 0))
      return &c;
  return nullptr;
}
std::string CellTexts(const std::vector<ArcadeCell>& cells) {
  std::string all;
  for (const ArcadeCell& c : cells) all += "[" + c.text + "]";
  return all;
}

// The projector window's view (not the main window's embedded one) of the VK2 process.
HWND ProjectorViewOf(HWND frame) {
  struct Find {
    DWORD process;
    HWND frame, found;
  } find{0, frame, nullptr};
  GetWindowThreadProcessId(frame, &find.process);
  EnumWindows(
      [](HWND w, LPARAM p) WINAPI -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != f->process || w == f->frame || !IsWindowVisible(w)) return TRUE;
        for (const auto& child : vk::testing::VisibleChildrenOfClass(w, L"VKProjectorView")) f->found = child.window;
        return f->found == nullptr;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// A small arcade menu file in the data folder: the root's three items fill three cells of a 2 by 2
// table, the fourth names nothing; "Starter" loads the shipped layout.
const char kArcadeMenus[] =
    "[Root]\r\ntitle Pick one\r\nwidth 2\r\nitem [Layouts]:Layouts\r\nworld trap-starter:Starter\r\n"
    "item [Layouts]:More layouts\r\n[Layouts]\r\ntitle Pick a layout\r\nworld trap-starter:Trap for starters\r\nitem "
    "[Root]:Back\r\n"
    "[StartLayout]\r\ntitle {layoutname}\r\nitem startround:Shoot the round\r\nitem [Root]:Back\r\n";

// The arcade game on the projector window: Ctrl+0 (32958) shows the root menu, a click on a cell
// opens the menu it names, a click on a cell that names nothing does nothing, a "world" cell loads
// the layout and shows its start menu, and Escape (32984) takes the menu off to shoot again. The
// menu is read through the test server from a painted copy (kept as a screenshot).
TEST_F(Vk2TargetCycle, TheArcadeMenusOpenLayoutsAndRestartOnTheProjector) {
  Start(
      "ProjViewState=1\r\nProjViewLeft=40\r\nProjViewTop=40\r\nProjViewWidth=640\r\nProjViewHeight=480\r\n"
      "ProjectionViewStyle=1\r\nArcadeOptions=1\r\n",
      kUsers, {{L"arcade.men", kArcadeMenus}});
  const auto projector = [&] {
    return vk2.Serve("projector\r\n", [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
  };
  std::string report;
  ASSERT_TRUE(WaitFor(
      [&] {
        report = projector();
        return report.find("shown=1") != std::string::npos;
      },
      60000, 200))
      << report;
  const HWND view = ProjectorViewOf(vk2.window);
  ASSERT_NE(view, nullptr);
  // Waits until the menu shows the cell, and gives the menu's cells.
  std::vector<ArcadeCell> cells;
  const auto waitForCell = [&](const std::string& text) {
    return WaitFor(
        [&] {
          report = projector();
          cells = ArcadeCells(report);
          return FindCell(cells, text) != nullptr;
        },
        8000, 100);
  };
  const auto click = [&](const ArcadeCell& cell) {
    PostMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.x, cell.y));
    PostMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(cell.x, cell.y));
  };

  ASSERT_EQ(vk2.Command(32958), "OK");
  ASSERT_TRUE(waitForCell("Layouts")) << report;
  std::printf("root menu: %s\n", report.c_str());
  EXPECT_NE(FindCell(cells, "Pick one"), nullptr) << CellTexts(cells);
  ASSERT_NE(FindCell(cells, "Starter"), nullptr) << CellTexts(cells);
  const std::vector<ArcadeCell> root = cells;
  CopyFileW((vk2drive::InstallOf(vk2.window) + L"projector.bmp").c_str(),
            (vk2drive::ProgramFolder() + L"arcade_root_menu.bmp").c_str(), FALSE);

  // The table's free cell (three items in two columns) names nothing: the menu stays as it is.
  const ArcadeCell* layouts = FindCell(root, "Layouts");
  ASSERT_NE(layouts, nullptr);
  const ArcadeCell* title = FindCell(root, "Pick one");
  const ArcadeCell* empty = nullptr;
  for (const ArcadeCell& c : root)
    if (c.text.empty() && (title == nullptr || c.y != title->y)) empty = &c;
  ASSERT_NE(empty, nullptr) << report;
  Sleep(400);  // past the opening's guard against a stray click
  click(*empty);
  Sleep(600);
  report = projector();
  EXPECT_EQ(CellTexts(ArcadeCells(report)), CellTexts(root)) << report;

  // "Layouts" opens the chosen menu.
  click(*layouts);
  ASSERT_TRUE(waitForCell("Trap for starters")) << report;
  EXPECT_NE(FindCell(cells, "Pick a layout"), nullptr) << CellTexts(cells);
  EXPECT_EQ(FindCell(cells, "Layouts"), nullptr) << CellTexts(cells);

  // A "world" cell loads the shipped layout and shows its start menu, titled by the layout.
  const std::string before = vk2.Status();
  Sleep(300);
  click(*FindCell(cells, "Trap for starters"));
  ASSERT_TRUE(waitForCell("Shoot the round")) << report << vk2.Boxes();
  const std::string after = vk2.Status();
  std::printf("status before: %s\nafter: %s\nstart menu: %s\n", before.c_str(), after.c_str(), report.c_str());
  EXPECT_NE(after.substr(0, after.find('\n')), before.substr(0, before.find('\n'))) << after;
  EXPECT_NE(after.find("tarter"), std::string::npos) << after;

  // Escape takes the menu off to shoot again.
  ASSERT_EQ(vk2.Command(32984), "OK");
  ASSERT_TRUE(WaitFor(
      [&] {
        report = projector();
        return ArcadeCells(report).empty();
      },
      8000, 100))
      << report;
  EXPECT_EQ(vk2.Boxes(), "");
}

// Where the up menu puts a unit shot of head `head` with its spot at (x, y) (the imager's half
// pixels, as the unit's control port places a spot): VK2's own arithmetic, the engine's `Aim` and
// the view's `AngleToScreen`, asked through the test server's "projector aim".
struct ArcadeAim {
  int error = -2;
  int x = 0, y = 0;
  int cell = -1;  // column * 65536 + row, -1: none
  std::string reply;
};
ArcadeAim AskArcadeAim(const Vk2Process& vk2, int head, int x, int y) {
  const std::string reply =
      vk2.Serve("projector aim " + std::to_string(head) + " " + std::to_string(x) + " " + std::to_string(y) + "\r\n",
                [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
  ArcadeAim aim;
  aim.reply = reply.substr(0, reply.find('\n'));
  if (std::sscanf(reply.c_str(), "aim=%d pixel=%d,%d cell=%d", &aim.error, &aim.x, &aim.y, &aim.cell) != 4)
    aim.error = -2;
  return aim;
}

// A spot of the head that the menu turns into the cell, found by Newton steps on the spot ->
// pixel map that AskArcadeAim answers (its slopes measured around the current spot), from the
// imager's middle or, when that spot has no pixel, from the first of a coarse grid that has. Few
// questions: the menu closes itself after 10 s. Gives false when no spot lands in the cell.
bool FindArcadeSpot(const Vk2Process& vk2, int head, const ArcadeCell& cell, int& spotX, int& spotY, std::string& how) {
  const int wanted = cell.column * 65536 + cell.row;
  // Within the smaller imager's frame, so that the unit places the spot on either head.
  const auto inside = [](double& x, double& y) {
    x = std::min(std::max(x, 16.0), 690.0);
    y = std::min(std::max(y, 16.0), 560.0);
  };
  int tried = 0;
  const auto ask = [&](double x, double y) {
    ++tried;
    return AskArcadeAim(vk2, head, static_cast<int>(x), static_cast<int>(y));
  };
  double x = 352, y = 288;
  ArcadeAim at = ask(x, y);
  for (int gy = 48; at.error != 0 && gy < 560; gy += 96)
    for (int gx = 48; at.error != 0 && gx < 690; gx += 96) at = ask(x = gx, y = gy);
  for (int step = 0; step < 8 && at.error == 0 && at.cell != wanted; ++step) {
    const double h = 12;
    const ArcadeAim ax = ask(x + h, y), ay = ask(x, y + h);
    if (ax.error != 0 || ay.error != 0) break;
    const double a = (ax.x - at.x) / h, b = (ay.x - at.x) / h, c = (ax.y - at.y) / h, d = (ay.y - at.y) / h;
    const double det = a * d - b * c;
    if (std::abs(det) < 1e-9) break;
    const double ex = cell.x - at.x, ey = cell.y - at.y;
    x += (d * ex - b * ey) / det;
    y += (a * ey - c * ex) / det;
    inside(x, y);
    at = ask(x, y);
  }
  char text[160];
  std::snprintf(text, sizeof text, "head %d spot %d,%d -> cell %d (wanted %d at %d,%d; %d spots tried): ", head,
                static_cast<int>(x), static_cast<int>(y), at.cell, wanted, cell.x, cell.y, tried);
  how = text + at.reply;
  spotX = static_cast<int>(x);
  spotY = static_cast<int>(y);
  return at.error == 0 && at.cell == wanted;
}

// A unit shot at the arcade menu on the projector window: shot detection is armed while the menu
// is up, and the shot picks the cell the menu's arithmetic puts it in. The spots are found
// through VK2 itself (the engine's Aim and the view's AngleToScreen, see FindArcadeSpot) and
// placed on the emulated unit's imager. A shot on "Layouts" opens that menu, one on a layout
// loads it and shows its start menu; Escape takes the menu off; the menu's time-out (its timer 35
// fired at once rather than waited for) takes it off too and leaves the unit listening, so that
// the next shot opens the menu again; a target then still plays and flies.
TEST_F(Vk2TargetCycle, UnitShotsPickArcadeMenuCellsAndTheMenuTimesOut) {
  Start(
      "ProjViewState=1\r\nProjViewLeft=40\r\nProjViewTop=40\r\nProjViewWidth=640\r\nProjViewHeight=480\r\n"
      "ProjectionViewStyle=1\r\nArcadeOptions=1\r\n",
      kUsers, {{L"arcade.men", kArcadeMenus}});
  const auto projector = [&] {
    return vk2.Serve("projector\r\n", [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
  };
  std::string report;
  ASSERT_TRUE(WaitFor(
      [&] {
        report = projector();
        return report.find("shown=1") != std::string::npos;
      },
      60000, 200))
      << report;
  std::vector<ArcadeCell> cells;
  const auto waitForCell = [&](const std::string& text) {
    return WaitFor(
        [&] {
          report = projector();
          cells = ArcadeCells(report);
          return FindCell(cells, text) != nullptr;
        },
        8000, 100);
  };
  const auto detecting = [&] {
    const std::string state = vk2.Unit("state");
    const size_t motion = state.find("motion=");
    return motion != std::string::npos && (std::stoul(state.substr(motion + 7, 2), nullptr, 16) & 0x01u) != 0;
  };
  // Shoots head 1 at the cell: the spot found, placed on the unit.
  const auto shoot = [&](const std::string& text) {
    const ArcadeCell* cell = FindCell(cells, text);
    if (cell == nullptr) return ::testing::AssertionFailure() << "no cell " << text << " in " << CellTexts(cells);
    int x = 0, y = 0;
    std::string how;
    if (!FindArcadeSpot(vk2, 1, *cell, x, y, how)) return ::testing::AssertionFailure() << "no spot: " << how;
    std::printf("%s: %s\n", text.c_str(), how.c_str());
    Sleep(300);  // past the guard against a second shot
    const std::string placed = vk2.Unit("spot 1 xy " + std::to_string(x) + " " + std::to_string(y));
    if (placed != "ok\n.\n") return ::testing::AssertionFailure() << placed;
    return ::testing::AssertionSuccess();
  };

  ASSERT_EQ(vk2.Command(32958), "OK");
  ASSERT_TRUE(waitForCell("Layouts")) << report;
  // The unit reaches higher than the picture: the menu is kept on the view, its whole title row
  // (35 pixels) shown.
  const ArcadeCell* title = FindCell(cells, "Pick one");
  ASSERT_NE(title, nullptr) << report;
  EXPECT_GE(title->y, 14) << report;
  ASSERT_TRUE(WaitFor(detecting, 8000, 100)) << vk2.Unit("state");
  ASSERT_TRUE(shoot("Layouts"));
  ASSERT_TRUE(waitForCell("Trap for starters")) << report << vk2.Boxes();
  EXPECT_EQ(FindCell(cells, "Layouts"), nullptr) << CellTexts(cells);

  const std::string before = vk2.Status();
  ASSERT_TRUE(WaitFor(detecting, 8000, 100)) << vk2.Unit("state");
  ASSERT_TRUE(shoot("Trap for starters"));
  ASSERT_TRUE(waitForCell("Shoot the round")) << report << vk2.Boxes();
  const std::string after = vk2.Status();
  EXPECT_NE(after.substr(0, after.find('\n')), before.substr(0, before.find('\n'))) << after;
  EXPECT_NE(after.find("tarter"), std::string::npos) << after;

  ASSERT_EQ(vk2.Command(32984), "OK");
  ASSERT_TRUE(WaitFor([&] { return ArcadeCells(projector()).empty(); }, 8000, 100)) << projector();

  // Open again and let the time-out come.
  Sleep(300);
  ASSERT_EQ(vk2.Command(32958), "OK");
  ASSERT_TRUE(waitForCell("Layouts")) << report;
  PostMessageW(vk2.window, WM_TIMER, 35, 0);
  ASSERT_TRUE(WaitFor([&] { return ArcadeCells(projector()).empty(); }, 8000, 100)) << projector();
  ASSERT_TRUE(WaitFor(detecting, 8000, 100)) << vk2.Unit("state");
  Sleep(300);
  ASSERT_EQ(vk2.Unit("spot 1 xy 300 300"), "ok\n.\n");
  EXPECT_TRUE(waitForCell("Layouts")) << report;

  // With the menu taken off, a target still plays, is released by the call and flies, the
  // arcade set-up's arming around it notwithstanding.
  ASSERT_EQ(vk2.Command(32984), "OK");
  ASSERT_TRUE(WaitFor([&] { return ArcadeCells(projector()).empty(); }, 8000, 100)) << projector();
  Sleep(300);
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32775), "OK");
  ASSERT_TRUE(WaitForLine(IsArming)) << Log();
  ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
  EXPECT_TRUE(WaitForLine(IsLaunch)) << Log();
  EXPECT_EQ(vk2.Boxes(), "");
}

// The shipped plinking layout shot as a layout: VK2 shows the rifle panel for it and makes the
// plinking session (a static layout), the card lists its six targets, and after the countdown on
// the projector window its targets stand, without a call and without a launch, and stay up.
TEST_F(Vk2TargetCycle, ThePlinkingLayoutCountsDownAndItsTargetsStandWithoutACall) {
  std::string ini = kIni;
  ini.replace(ini.find("demonstration.wdf"), 17, "plinking-static.wdf");
  ini +=
      "ProjViewState=1\r\nProjViewLeft=40\r\nProjViewTop=40\r\nProjViewWidth=640\r\nProjViewHeight=480\r\n"
      "ProjectionViewStyle=1\r\n";
  ASSERT_TRUE(vk2drive::FillDataFolder({{L"velkora.ini", ini}, {L"velkora.usf", kUsers}}));
  ASSERT_TRUE(vk2.Start(vk2drive::MakeUnitInstall(L"plinking")));
  ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  ASSERT_NE(vk2.Status().find("L:Plinking"), std::string::npos) << vk2.Status();
  // The form pane is the rifle panel with a sight adjustment per target: its entry steps shown,
  // the single entry's text hidden.
  const HWND previousEntry = vk2drive::ChildById(vk2.window, 1755), single = vk2drive::ChildById(vk2.window, 1800);
  ASSERT_NE(previousEntry, nullptr);
  ASSERT_NE(single, nullptr);
  EXPECT_TRUE(IsWindowVisible(GetParent(previousEntry)));
  EXPECT_TRUE(IsWindowVisible(previousEntry));
  EXPECT_TRUE(IsWindowVisible(vk2drive::ChildById(vk2.window, 1756)));
  EXPECT_FALSE(IsWindowVisible(single));
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32776), "OK");
  std::string card;
  EXPECT_TRUE(WaitFor(
      [&] {
        card = vk2.Card();
        return card == "_ _ _ _ _ _";
      },
      60000, 50))
      << card << "\n"
      << vk2.Boxes();
  // Four seconds of countdown, then the targets stand: played without motion, the unit looking
  // for shots (its motion control's bit 0), nothing launched.
  std::string report;
  EXPECT_TRUE(WaitFor(
      [&] {
        report = vk2.Serve("projector plinking\r\n",
                           [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
        return report.rfind("rows=1:0,2:0,3:0,4:0,5:0,6:0, ", 0) == 0;
      },
      60000, 200))
      << report << vk2.Boxes();
  const auto detecting = [&] {
    const std::string state = vk2.Unit("state");
    const size_t motion = state.find("motion=");
    return motion != std::string::npos && (std::stoul(state.substr(motion + 7, 2), nullptr, 16) & 0x01u) != 0;
  };
  EXPECT_TRUE(WaitFor(detecting, 8000, 100)) << vk2.Unit("state");
  // No mark on the card and nothing launched while none was shot at.
  EXPECT_FALSE(WaitFor([&] { return vk2.Card() != "_ _ _ _ _ _"; }, 8000, 200)) << vk2.Card();
  EXPECT_EQ(Find(vk2.UnitLog(), IsLaunch), -1) << Log();
  // The targets have no flight: the main form offers their projected positions (button 1001
  // shown instead of the stop-motion button), usable while the current target stands still.
  const HWND form = GetParent(vk2drive::ChildById(vk2.window, 1262));  // the main form's own button
  ASSERT_NE(form, nullptr);
  const auto shown = [form](int id) { return (GetWindowLongW(GetDlgItem(form, id), GWL_STYLE) & WS_VISIBLE) != 0; };
  EXPECT_TRUE(shown(1001));
  EXPECT_FALSE(shown(1262));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(form, 1001)));
  const auto games = [&] {
    return vk2.Serve("projector games\r\n", [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
  };
  EXPECT_EQ(games().rfind("window=6 pane=6 frame=6", 0), 0u) << games();
  // The test plate replaces the layout: the views hold none of its freed targets, and the
  // positions' button goes with the targets.
  ASSERT_EQ(vk2.Command(32799), "OK");
  std::string held;
  EXPECT_TRUE(WaitFor(
      [&] {
        held = games();
        return held.rfind("window=0 pane=0 frame=0", 0) == 0;
      },
      30000, 100))
      << held << vk2.Boxes();
  EXPECT_FALSE(shown(1001));
  EXPECT_TRUE(shown(1262));
  EXPECT_EQ(vk2.Boxes(), "");
}

// The plinking layout opened from the layout chooser after VK2 started on another layout, then
// shot as a layout: the session's panel is the rifle panel with a sight adjustment per target of
// the round (its entry steps shown, the single entry's text hidden), as at a start on it.
TEST_F(Vk2TargetCycle, APlinkingLayoutOpenedAfterTheStartGetsThePanelsPerTargetTable) {
  ASSERT_TRUE(vk2drive::FillDataFolder({{L"velkora.ini", kIni}, {L"velkora.usf", kUsers}}));
  const std::wstring install = vk2drive::MakeUnitInstall(L"plinklater");
  vk2.answers = install + L"answers.txt";
  // The chooser's search box narrows the list to the layout, which it selects; OK opens it.
  ASSERT_TRUE(vk2drive::WriteFileBytes(vk2.answers, "306\t1378=Plinking\t1\r\n"));
  ASSERT_TRUE(vk2.Start(install));
  ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  ASSERT_EQ(vk2.Status().find("L:Plinking"), std::string::npos) << vk2.Status();
  const HWND single = vk2drive::ChildById(vk2.window, 1800);
  ASSERT_NE(single, nullptr);
  ASSERT_TRUE(PostMessageW(vk2.window, WM_COMMAND, 57601, 0));
  std::string status;
  ASSERT_TRUE(vk2.WaitForStatusWith("L:Plinking", status)) << status << vk2.Boxes();
  ASSERT_EQ(vk2.Command(32776), "OK");
  std::string card;
  EXPECT_TRUE(WaitFor(
      [&] {
        card = vk2.Card();
        return card == "_ _ _ _ _ _";
      },
      60000, 50))
      << card << "\n"
      << vk2.Boxes();
  const HWND previousEntry = vk2drive::ChildById(vk2.window, 1755), nextEntry = vk2drive::ChildById(vk2.window, 1756);
  ASSERT_NE(previousEntry, nullptr);
  ASSERT_NE(nextEntry, nullptr);
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(GetParent(previousEntry)) != FALSE; }, 8000, 50));
  EXPECT_TRUE(IsWindowVisible(previousEntry));
  EXPECT_TRUE(IsWindowVisible(nextEntry));
  EXPECT_FALSE(IsWindowVisible(single));
  EXPECT_EQ(vk2.Boxes().find("box\t"), std::string::npos) << vk2.Boxes();
}

// The shipped plinking layout shot with a rifle on the emulated unit: every target stands in the
// simulator's view from the start, played without motion with the unit looking for shots; each
// shot is judged by the engine against the played target and measured by the rifle simulation
// against every standing target; the nearest takes it. Two hits fell the rabbit and the rat
// ('/'), a shot 0.65 m beside the duck leaves it standing ('0'), and the projector shows the
// distance.
// The spots were found once through VK2 itself: "projector plinking" reports, for the last shot,
// the miss across and up at each standing target. From the imager's middle (356,292) and two
// spots 56 and 42 half-pixels aside the miss moved about 0.014 m across a half-pixel and 0.015 m
// up; one Newton step from there gave the rabbit's (384,342), two the rat's (141,353) and the
// duck's (584,336), each within 0.03 m of its target; the miss is the duck's spot moved 44
// half-pixels left.
TEST_F(Vk2TargetCycle, TheShippedPlinkingLayoutFellsTwoTargetsHitAndKeepsTheMissedOneStanding) {
  std::string ini = kIni;
  ini.replace(ini.find("demonstration.wdf"), 17, "plinking-static.wdf");
  ini +=
      "ProjViewState=1\r\nProjViewLeft=40\r\nProjViewTop=40\r\nProjViewWidth=640\r\nProjViewHeight=480\r\n"
      "ProjectionViewStyle=1\r\nMinConsecutiveShotInterval=0\r\n";
  const std::string users = std::string(kUsers) + "GunID: 1\r\nGun name: Anschutz\r\nGunID: 2\r\nGunType: 1\r\n";
  ASSERT_TRUE(vk2drive::FillDataFolder({{L"velkora.ini", ini}, {L"velkora.usf", users}}));
  ASSERT_TRUE(vk2.Start(vk2drive::MakeUnitInstall(L"plinking")));
  ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  ASSERT_NE(vk2.Status().find("G:Anschutz"), std::string::npos) << vk2.Status();
  const auto plinking = [&](const std::string& more = "") {
    const std::string reply = vk2.Serve("projector plinking" + more + "\r\n",
                                        [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
    return reply.substr(0, reply.find('\n'));
  };
  const auto field = [](const std::string& report, const std::string& key) {
    const size_t at = report.find(key + "=");
    if (at == std::string::npos) return std::string();
    const size_t end = key == "message" ? report.find(" misses=", at) : report.find(' ', at);
    return report.substr(at + key.size() + 1, end == std::string::npos ? std::string::npos : end - at - key.size() - 1);
  };
  const auto detecting = [&] {
    const std::string state = vk2.Unit("state");
    const size_t motion = state.find("motion=");
    return motion != std::string::npos && (std::stoul(state.substr(motion + 7, 2), nullptr, 16) & 0x01u) != 0;
  };
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32776), "OK");
  // After the countdown every target stands.
  std::string report;
  ASSERT_TRUE(WaitFor(
      [&] {
        report = plinking();
        return field(report, "rows") == "1:0,2:0,3:0,4:0,5:0,6:0,";
      },
      60000, 200))
      << report << "\n"
      << vk2.Boxes();
  ASSERT_TRUE(WaitFor(detecting, 8000, 100)) << vk2.Unit("state");
  EXPECT_EQ(Find(vk2.UnitLog(), IsLaunch), -1) << "standing targets are not launched\n" << Log();

  struct Shot {
    int x, y;
    const char* card;
    const char* rows;
    const char* message;
  } shots[] = {
      {384, 342, "/ _ _ _ _ _", "1:1,2:0,3:0,4:0,5:0,6:0,", "Target 1: 0.03 m"},
      {141, 353, "/ / _ _ _ _", "1:1,2:1,3:0,4:0,5:0,6:0,", "Target 2: 0.01 m"},
      {540, 332, "/ / _ 0 _ _", "1:1,2:1,3:0,4:0,5:0,6:0,", "Target 4: 0.65 m"},
  };
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.card);
    Sleep(400);
    ASSERT_EQ(vk2.Unit("spot 1 xy " + std::to_string(shot.x) + " " + std::to_string(shot.y)), "ok\n.\n");
    std::string card;
    EXPECT_TRUE(WaitFor(
        [&] {
          card = vk2.Card();
          return card == shot.card;
        },
        10000, 50))
        << card << "\n"
        << plinking();
    report = plinking();
    std::printf("%s\n", report.c_str());
    EXPECT_EQ(field(report, "rows"), shot.rows) << report;
    EXPECT_EQ(field(report, "message"), shot.message) << report;
  }
  // The projector and the card as they are, to be looked at.
  EXPECT_NE(plinking(" picture").find("picture=1"), std::string::npos);
  const std::string projector =
      vk2.Serve("projector\r\n", [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
  EXPECT_NE(projector.find("shown=1"), std::string::npos) << projector;
  const std::wstring install = vk2drive::InstallOf(vk2.window);
  CopyFileW((install + L"projector.bmp").c_str(), (vk2drive::ProgramFolder() + L"plinking_projector.bmp").c_str(),
            FALSE);
  CopyFileW((install + L"plinking_card.bmp").c_str(), (vk2drive::ProgramFolder() + L"plinking_card.bmp").c_str(),
            FALSE);
  EXPECT_EQ(vk2.Boxes(), "");
}

// With "AutoReleaseInterval" 2 the countdown releases the target 2 s after it was run, without
// the acoustic release armed and without a call.
TEST_F(Vk2TargetCycle, TheCountdownReleasesAfterTheAutoReleaseInterval) {
  Start("AutoReleaseInterval=2\r\n");
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  const DWORD before = GetTickCount();
  ASSERT_EQ(vk2.Command(32775), "OK");
  ASSERT_TRUE(WaitForLine(IsLaunch)) << Log();
  const DWORD launchedAfter = GetTickCount() - before;
  const std::vector<std::string> log = vk2.UnitLog();
  const int play = Find(log, IsPlay), launch = Find(log, IsLaunch);
  ASSERT_GE(play, 0) << Log();
  EXPECT_LT(play, launch);
  const int armed = Find(log, IsArming);
  EXPECT_TRUE(armed < 0 || armed > launch) << "the acoustic release was armed\n" << Log();
  // The countdown starts after the command was taken, so the launch cannot come sooner (the
  // system tick's step aside); a loaded machine only makes it later.
  EXPECT_GE(launchedAfter, 1950u);
  std::printf("the launch was seen %lu ms after the command\n", static_cast<unsigned long>(launchedAfter));
  EXPECT_EQ(vk2.Boxes(), "");
}

// The competition panel's controls (the round's group, the target, start and abandon, the
// countdown, the distance, the lamp; the shooter's and the gun's groups with their combos, the
// align button and the four pictures) as the user sees them: each shown and wholly inside both
// the panel and the pane that holds it. Empty when they are; else what is not.
std::string PanelControlsOutside(HWND panel) {
  static const int kListed[] = {1515, 1006, 1362, 1003, 1009, 1223, 1013, 1011, 1296, 1522,
                                1219, 1220, 1044, 1139, 1225, 1356, 1357, 1358, 1359};
  RECT pane{}, own{};
  GetClientRect(GetParent(panel), &pane);
  MapWindowPoints(GetParent(panel), nullptr, reinterpret_cast<POINT*>(&pane), 2);
  GetWindowRect(panel, &own);
  RECT shown{};
  IntersectRect(&shown, &pane, &own);
  std::string outside;
  for (int id : kListed) {
    HWND control = GetDlgItem(panel, id);
    RECT r{};
    if (control != nullptr) GetWindowRect(control, &r);
    RECT in{};
    const bool inside =
        control != nullptr && IsWindowVisible(control) && IntersectRect(&in, &r, &shown) && EqualRect(&in, &r);
    if (!inside)
      outside += std::to_string(id) + " (" + std::to_string(r.left - shown.left) + "," +
                 std::to_string(r.top - shown.top) + "-" + std::to_string(r.right - shown.left) + "," +
                 std::to_string(r.bottom - shown.top) + ") ";
  }
  return outside;
}

// The test server's status carries the score card's marks: shooting the layout, its round of three
// targets with the targets to come padded with '_'. The same VK2 then shoots a competition on a
// layout of one target as a user does: its package handed over by a second start opens the
// competition list; the competition chosen and started (Start without Shift), the view walks the
// layout, its target played and launched; once the walk has ended the round is offered,
// accepted, and its target shot and scored: the card's mark and the end dialog's score. The
// panel in the main form's place shows every control of its own, shooter and gun free to change
// before the round and fixed during it. Dialogs and boxes are VK2's own, pressed from here.
TEST_F(Vk2TargetCycle, TheStatusCarriesTheCardsMarksAndACompetitionRoundIsShotAfterItsWalk) {
  const std::wstring install = vk2drive::MakeUnitInstall(L"cycle");
  StartForCompetitions(install);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(vk2.Command(32776), "OK");
  std::string marks;
  EXPECT_TRUE(WaitFor(
      [&] {
        marks = vk2.Card();
        return marks == "_ _ _";
      },
      60000, 50))
      << marks;
  ASSERT_EQ(vk2.Command(32776), "OK");  // the same command stops the session
  const std::string start = vk2drive::RootMessage(vk2.window, 111);
  const HWND startButton = vk2drive::ChildById(vk2.window, 1003);
  ASSERT_TRUE(WaitFor([&] { return vk2drive::WindowTextOf(startButton) == start; }, 60000, 50));

  // A second start hands its package over; the walk plays and launches the target, and the round
  // is offered once it has ended.
  HWND question = nullptr;
  OfferCompetitionRound(install, 77, "", &question);
  ASSERT_FALSE(HasFatalFailure());
  HWND panel = vk2drive::CompetitionPanelOf(vk2.window);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(PanelControlsOutside(panel), "");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(panel, 1044))) << "before the round the shooter may change";
  EXPECT_EQ(SendMessageW(GetDlgItem(panel, 1044), CB_GETCOUNT, 0, 0), 1);
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);

  // The round: its target waits for the call; one shot at it, judged and marked.
  ASSERT_TRUE(vk2.WaitForArmedOnHeldClock()) << Log();
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel, 1044))) << "the round fixes the shooter";
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(panel, 1003))) << "the round has started";
  EXPECT_EQ(PanelControlsOutside(panel), "");
  ASSERT_EQ(vk2.Unit("spot 1 xy 356 292 at 30"), "ok\n.\n");
  ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
  HWND end = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (end = vk2drive::ShownDialogWith(vk2.window, kCompetitions, 1428)) != nullptr; },
                      120000, 100))
      << Log();
  const std::string card = vk2.Card();
  ASSERT_TRUE(card == "/" || card == "x") << card;
  const std::string scored = vk2drive::WindowTextOf(GetDlgItem(end, 1428));
  std::printf("the competition's card: %s; the end dialog: %s\n", card.c_str(), scored.c_str());
  EXPECT_EQ(scored, "Your score in this round: " + std::string(card == "/" ? "1" : "0"));
  CloseCompetitionEnd(end);
}

// The competition store's record of a competition in VK2's data folder ("velkora.cmp", records of
// 1024 bytes): its rounds shot and their scores; none read: -1 rounds.
struct StoredCompetition {
  int roundsShot = -1;
  std::uint32_t scores[10] = {};
};
StoredCompetition ReadStoredCompetition(std::uint32_t key) {
  const std::string file = vk2drive::ReadFileBytes(vk2drive::DataFolder() + L"velkora.cmp");
  StoredCompetition stored;
  for (size_t at = 0; at + 1024 <= file.size(); at += 1024) {
    std::uint32_t recordKey = 0, rounds = 0;
    std::memcpy(&recordKey, file.data() + at, 4);
    if (recordKey != key) continue;
    std::memcpy(&rounds, file.data() + at + 16, 4);
    stored.roundsShot = static_cast<int>(rounds);
    std::memcpy(stored.scores, file.data() + at + 20, sizeof stored.scores);
  }
  return stored;
}

// A competition round whose clay flies and is not shot at is a round shot: on a layout where a
// clay not shot at counts (its option "advance") the clay leaves its empty entry in the
// competition's log, the round ends with its score of 0, and the store in the data folder keeps
// it as a round shot.
TEST_F(Vk2TargetCycle, ACompetitionRoundWhoseClayFliesUnshotIsRecordedAsARoundShot) {
  const std::wstring install = vk2drive::MakeUnitInstall(L"cycle");
  StartForCompetitions(install);
  ASSERT_FALSE(HasFatalFailure());
  HWND question = nullptr;
  OfferCompetitionRound(install, 78, "#Options advance\n", &question);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(ReadStoredCompetition(78).roundsShot, 0);
  PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);

  // The round's target released by the call; its clay flies out unshot.
  ASSERT_TRUE(vk2.WaitForArmedOnHeldClock()) << Log();
  ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
  HWND end = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (end = vk2drive::ShownDialogWith(vk2.window, kCompetitions, 1428)) != nullptr; },
                      120000, 100))
      << Log() << vk2.Boxes();
  EXPECT_EQ(vk2.Card(), "x");
  EXPECT_EQ(vk2drive::WindowTextOf(GetDlgItem(end, 1428)), "Your score in this round: 0");
  const StoredCompetition stored = ReadStoredCompetition(78);
  EXPECT_EQ(stored.roundsShot, 1);
  EXPECT_EQ(stored.scores[0], 0u);
  CloseCompetitionEnd(end);
  EXPECT_EQ(ReadStoredCompetition(78).roundsShot, 1);
}

// The demonstration shoots the layout alone: with "DemoMode" 1 and the demonstration checked
// (command 32994 through the test server), shooting the layout releases each target by the
// countdown ("AutoReleaseInterval" 2) and shoots its clays with automatic shots, with no projector;
// every target gets its mark and the session ends.
TEST_F(Vk2TargetCycle, TheDemonstrationShootsTheLayoutAlone) {
  Start("DemoMode=1\r\nAutoReleaseInterval=2\r\nViewState=3\r\nSideBarState=4\r\n");
  const std::string start = vk2drive::RootMessage(vk2.window, 111), stop = vk2drive::RootMessage(vk2.window, 113);
  ASSERT_FALSE(start.empty() || stop.empty());
  const HWND startButton = vk2drive::ChildById(vk2.window, 1003);
  ASSERT_EQ(vk2.Command(32994), "OK");
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32776), "OK");
  ASSERT_TRUE(WaitFor([&] { return vk2drive::WindowTextOf(startButton) == stop; }, 60000, 50));
  // Three targets, each released 2 s after it was presented and flown to its end: minutes on a
  // loaded, emulated machine.
  std::string card;
  EXPECT_TRUE(WaitFor(
      [&] {
        card = vk2.Card();
        return card.size() == 5 && card.find('_') == std::string::npos;
      },
      600000, 200))
      << card << "\n"
      << Log();
  ASSERT_EQ(card.size(), 5u) << card;
  std::printf("the demonstration's card: %s\n", card.c_str());
  for (size_t at : {0u, 2u, 4u}) EXPECT_NE(std::string("/x12").find(card[at]), std::string::npos) << card;
  EXPECT_TRUE(WaitFor([&] { return vk2drive::WindowTextOf(startButton) == start; }, 60000, 50)) << "the session ended";
  EXPECT_EQ(vk2.Card(), card);
  EXPECT_EQ(vk2.Boxes(), "");
}

// Shooting the demonstration layout (three targets) costs three credits. Ann, with two left, is
// refused before anything is played: the warning names the charge and the one credit missing, and
// no session starts. Once an administrator has given her a third credit (her record written while
// VK2 runs), the same command starts the layout and its first target is played into the unit.
TEST_F(Vk2TargetCycle, AShooterShortOfCreditIsRefusedTheLayoutAndNothingIsPlayed) {
  Start("", kUsers, {{L"velkora.dua", AccessFile(-2)}});
  const std::string start = vk2drive::RootMessage(vk2.window, 111), stop = vk2drive::RootMessage(vk2.window, 113);
  const HWND startButton = vk2drive::ChildById(vk2.window, 1003);
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32776), "OK");
  std::string boxes;
  ASSERT_TRUE(WaitFor(
      [&] {
        boxes = vk2.Boxes();
        return !boxes.empty();
      },
      60000, 50));
  EXPECT_NE(boxes.find("Shooting this layout costs 3 credits: Ann needs 1 more."), std::string::npos) << boxes;
  // The status answer comes from the window thread after the command was handled.
  EXPECT_NE(vk2.Status().find("U:Ann"), std::string::npos);
  EXPECT_EQ(vk2drive::WindowTextOf(startButton), start);
  EXPECT_EQ(Find(vk2.UnitLog(), IsPlay), -1) << Log();

  ASSERT_TRUE(vk2drive::WriteFileBytes(vk2drive::DataFolder() + L"velkora.dua", AccessFile(-3)));
  ASSERT_EQ(vk2.Command(32776), "OK");
  EXPECT_TRUE(WaitForLine(IsPlay)) << Log();
  EXPECT_TRUE(WaitFor([&] { return vk2drive::WindowTextOf(startButton) == stop; }, 60000, 50));
  EXPECT_EQ(vk2.Boxes(), boxes);
}

// With charging on, every shoot command asks the shooter's password first (the password dialog,
// answered here as Ann would type hers), and every target is charged as it is run.

// Whether VK2's box log holds the password dialog (a modal dialog of template 350).
bool PasswordAsked(const std::string& boxes) {
  for (const std::string& line : vk2drive::Lines(boxes)) {
    if (line.rfind("dialog\t", 0) == 0 && line.size() >= 5 && line.compare(line.size() - 5, 5, "\t350\r") == 0)
      return true;
  }
  return false;
}

// Ann has one credit left: her password given, target 1 is played and shot at, and the target is
// booked to her record (her usage one more, her credit left one fewer: none). The single-target
// session then runs the target again, and she is refused with message 555 before anything is
// played.
TEST_F(Vk2TargetCycle, ATargetShotAtIsBookedAndTheNextIsRefusedOnceTheCreditIsSpent) {
  vk2.answers = vk2drive::DataFolder() + L"answers.txt";
  Start("", kUsers,
        {{L"velkora.dua", AccessFile(-1, kRefuseUncovered, true)},
         {L"answers.txt", std::string("350\t1255=") + kAnnPassword + "\t1\r\n"}});
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32775), "OK");
  ASSERT_TRUE(vk2.WaitForArmedOnHeldClock()) << Log() << vk2.Boxes();
  EXPECT_TRUE(PasswordAsked(vk2.Boxes())) << vk2.Boxes();
  EXPECT_EQ(vk2.Boxes().find("box\t"), std::string::npos) << vk2.Boxes();
  ASSERT_EQ(vk2.Unit("spot 1 xy 356 292 at 30"), "ok\n.\n");
  ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
  ASSERT_TRUE(WaitForLine(IsLaunch)) << Log();
  std::string boxes;
  ASSERT_TRUE(WaitFor(
      [&] {
        boxes = vk2.Boxes();
        return boxes.find("box\t") != std::string::npos;
      },
      120000, 100))
      << Log();
  EXPECT_NE(boxes.find("Your credits do not cover this target: it costs 1 credit and 1 are missing.\\n\\nAnn, please"),
            std::string::npos)
      << boxes;
  const AnnCounters after = ReadAnnCounters();
  ASSERT_TRUE(after.read);
  EXPECT_EQ(after.credit, 0);
  EXPECT_EQ(after.usage, 1);
  // The target was played once: the refused run played nothing after the first flight.
  const std::vector<std::string> log = vk2.UnitLog();
  EXPECT_EQ(Find(log, IsPlay, Find(log, IsLaunch)), -1) << Log();
}

// The per-clay charge: the demonstration's pair (its target 2) costs two credits, and Ann has one.
// Her password given, she is refused with message 554 naming the one missing; nothing is played
// and her record is left as it was.
TEST_F(Vk2TargetCycle, APairTheCreditDoesNotCoverIsRefusedAndNothingIsPlayed) {
  std::string ini = kIni;
  ini.replace(ini.find("Target=1"), 8, "Target=2");
  ASSERT_TRUE(vk2drive::FillDataFolder({{L"velkora.ini", ini},
                                        {L"velkora.usf", kUsers},
                                        {L"velkora.dua", AccessFile(-1, kRefuseUncovered | kPerClay, true)},
                                        {L"answers.txt", std::string("350\t1255=") + kAnnPassword + "\t1\r\n"}}));
  vk2.answers = vk2drive::DataFolder() + L"answers.txt";
  ASSERT_TRUE(vk2.Start(vk2drive::MakeUnitInstall(L"cycle")));
  ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32775), "OK");
  std::string boxes;
  ASSERT_TRUE(WaitFor(
      [&] {
        boxes = vk2.Boxes();
        return boxes.find("box\t") != std::string::npos;
      },
      60000, 50));
  EXPECT_TRUE(PasswordAsked(boxes)) << boxes;
  EXPECT_NE(boxes.find("Your credits do not cover this target: it costs 2 credits and 1 are missing.\\n\\nAnn, please"),
            std::string::npos)
      << boxes;
  // The status answer comes from the window thread after the command was handled.
  EXPECT_NE(vk2.Status().find("U:Ann"), std::string::npos);
  EXPECT_EQ(Find(vk2.UnitLog(), IsPlay), -1) << Log();
  const AnnCounters after = ReadAnnCounters();
  ASSERT_TRUE(after.read);
  EXPECT_EQ(after.credit, -1);
  EXPECT_EQ(after.usage, 0);
}

// The imager exposure command (32798, the F6 key) on the open unit: the exposure dialog
// (template 331) opens, aims the unit's heads at the wall's centre, and answered OK stores its
// gain and exposure: the gain of "CameraGain" 5 (trackbar 1, gain 4), the exposure 130 of
// "CameraExposure" at the trackbar's end (100) for both heads. Once it is closed the lasers are off.
TEST_F(Vk2TargetCycle, TheExposureCommandRunsTheExposureDialogOnTheUnit) {
  vk2.answers = vk2drive::DataFolder() + L"answers.txt";
  Start("ImagerTypes=65535\r\nCameraGain=5\r\nCameraExposure=130\r\nCameraExposure2=-1\r\n", kUsers,
        {{L"answers.txt", "331\t1\r\n"}});
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  // F6, as the user presses it over the frame.
  PostMessageW(vk2.window, WM_KEYDOWN, VK_F6, 0x00400001);
  PostMessageW(vk2.window, WM_KEYUP, VK_F6, 0xC0400001);
  ASSERT_TRUE(WaitFor([&] { return vk2.Boxes().find("\t331\r\n") != std::string::npos; }, 60000, 50)) << vk2.Boxes();
  const std::string boxes = vk2.Boxes();
  EXPECT_EQ(boxes.substr(0, boxes.find('\t')), "dialog") << boxes;
  EXPECT_NE(boxes.find("Imager exposure"), std::string::npos) << boxes;
  // The heads were aimed (their servo positions sent), and are left with the lasers off.
  EXPECT_GE(Find(vk2.UnitLog(), [](const std::string& line) { return vk2drive::ParseUnitCommand(line).type == 0x01; }),
            0)
      << Log();
  EXPECT_TRUE(WaitFor([&] { return StateField(vk2.Unit("state"), "laser") == "00"; }, 60000, 50)) << vk2.Unit("state");
  EXPECT_NE(vk2.Status().find("U:Ann"), std::string::npos);  // the frame goes on
  EXPECT_EQ(vk2.End(), 1u);                                  // the frame's normal end
  // The settings as VK2 saved them at its end, and every box it showed up to then (a save that
  // failed at the end would show one).
  const std::string ini = vk2drive::ReadFileBytes(vk2drive::DataFolder() + L"velkora.ini");
  const std::string closed = vk2.Boxes();
  EXPECT_NE(ini.find("CameraGain=4"), std::string::npos) << ini << closed;
  EXPECT_NE(ini.find("CameraExposure=100"), std::string::npos) << ini << closed;
  EXPECT_NE(ini.find("CameraExposure2=100"), std::string::npos) << ini << closed;
  EXPECT_EQ(closed.find("box\t"), std::string::npos) << closed;
}

// Each session of the Olympic trench layout draws its own sequence: the first target, from stand
// 1, flies from trap 1, 2 or 3 (two values in five are trap 1, one trap 2, two trap 3), and the
// unit holds head 1's laser at that trap's start while the release is armed. Sessions are shot
// and stopped until one starts from another trap than the first; the same trap eight times over
// (one chance in about 750) fails, as every session did while the layout kept its first sequence.
TEST_F(Vk2TargetCycle, OlympicSessionsShootDifferentSequences) {
  std::string ini = kIni;
  ini.replace(ini.find("demonstration.wdf"), 17, "trap-olympic-single.wdf");
  ASSERT_TRUE(vk2drive::FillDataFolder({{L"velkora.ini", ini}, {L"velkora.usf", kUsers}}));
  ASSERT_TRUE(vk2.Start(vk2drive::MakeUnitInstall(L"cycle")));
  ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  const std::string start = vk2drive::RootMessage(vk2.window, 111);
  const HWND startButton = vk2drive::ChildById(vk2.window, 1003);
  std::vector<std::string> firstTraps;
  for (int session = 0; session < 8; ++session) {
    ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
    ASSERT_EQ(vk2.Command(32776), "OK");
    ASSERT_TRUE(WaitForLine(IsArming)) << Log() << vk2.Boxes();
    firstTraps.push_back(StateField(vk2.Unit("state"), "servo1"));
    ASSERT_FALSE(firstTraps.back().empty());
    ASSERT_EQ(vk2.Command(32776), "OK");  // the same command stops the session
    ASSERT_TRUE(WaitFor([&] { return vk2drive::WindowTextOf(startButton) == start; }, 60000, 50));
    if (firstTraps.back() != firstTraps.front()) break;
  }
  std::string seen;
  for (const std::string& servo : firstTraps) seen += servo + " ";
  std::printf("head 1 at the first target of each session: %s\n", seen.c_str());
  EXPECT_NE(firstTraps.back(), firstTraps.front()) << seen;
  EXPECT_EQ(vk2.Boxes(), "");
}

// The woodland layout's first target, the pheasant, shot twice with "shoot target": its zones
// judge the shot (the bird's own hit zones, not the clay's break). The spots were found once with
// the engine's own evaluation in VK2 itself, on this fixture (room, shooter, gun, the unit's stored
// calibration): the target was shot again and again with spots on head 1's imager at tick 30, and
// for each unit report the shot record and the zones' answer were read. (384, 320) puts the
// pattern's centre 0.01 m right of and 0.09 m above the bird's aim point at 32.8 m, inside the
// pattern's radius of 0.66 m (the engine breaks it too, miss 0.10 m); the imager's nominal centre
// (356, 292) misses it by 1.07 m; 120 units above, (384, 200), passes 3.59 m above it.
TEST_F(Vk2TargetCycle, TheGameBirdsZonesMarkAShotOnItAHitAndOneWellBesideItAMiss) {
  std::string ini = kIni;
  ini.replace(ini.find("demonstration.wdf"), 17, "woodland-game.wdf");
  ASSERT_TRUE(vk2drive::FillDataFolder({{L"velkora.ini", ini}, {L"velkora.usf", kUsers}}));
  ASSERT_TRUE(vk2.Start(vk2drive::MakeUnitInstall(L"game")));
  ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  ASSERT_NE(vk2.Status().find("L:Woodland game"), std::string::npos) << vk2.Status();
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32775), "OK");
  std::string card;
  // The card's marks once the birds so far are judged (a miss only once its flight has ended).
  const auto judged = [&](size_t birds) {
    return WaitFor(
        [&] {
          card = vk2.Card();
          card.erase(card.find_last_not_of(' ') + 1);  // a single target's card ends with a space
          return card.size() >= birds;
        },
        120000, 100);
  };
  // The first bird waits for the call: the spot on its flight clock, then the call.
  ASSERT_TRUE(vk2.WaitForArmedOnHeldClock()) << Log() << vk2.Boxes();
  ASSERT_EQ(vk2.Unit("spot 1 xy 384 320 at 30"), "ok\n.\n");
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
  EXPECT_TRUE(judged(1)) << card << "\n" << Log();
  EXPECT_EQ(card, "/");
  // Played again once its flight has ended, the pheasant flies with no call (the release is not
  // armed again): the spot well beside it once it is played.
  ASSERT_TRUE(WaitForLine(IsPlay)) << Log() << vk2.Boxes();
  ASSERT_EQ(vk2.Unit("spot 1 xy 384 200 at 30"), "ok\n.\n");
  EXPECT_TRUE(judged(2)) << card << "\n" << Log();
  EXPECT_EQ(card, "/x");
  EXPECT_EQ(vk2.Boxes(), "");
}

// The projector window's report (its first line's values read with vk2drive::ReportValue).
std::string ProjectorReport(const Vk2Process& vk2) {
  return vk2.Serve("projector\r\n", [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
}

// The projector window as the user left it shown (state 1) at the screen's corner.
const char kProjectorShownIni[] =
    "ProjViewState=1\r\nProjViewLeft=40\r\nProjViewTop=40\r\nProjViewWidth=640\r\nProjViewHeight=480\r\n"
    "ProjectionViewStyle=1\r\n";

// Waits until the projector window reports itself shown; its report.
std::string WaitForProjectorShown(const Vk2Process& vk2) {
  std::string report;
  WaitFor(
      [&] {
        report = ProjectorReport(vk2);
        return report.rfind("state=", 0) == 0 && vk2drive::ReportValue(report, "shown") == 1;
      },
      60000, 200);
  return report;
}

// A second layout opened with the projector window shown puts its own wall picture up: the
// plinking layout's own background (the projector options' "*wide*" for it alone, in its
// ".custom" file) replaces the start layout's canvas. The window's report names the picture its
// view draws.
TEST_F(Vk2TargetCycle, ALayoutOpenedWithTheProjectorShownChangesTheWallPicture) {
  ASSERT_TRUE(vk2drive::FillDataFolder({{L"velkora.ini", kIni + kProjectorShownIni},
                                        {L"velkora.usf", kUsers},
                                        {L"plinking-static.custom", "[VelkoraSystem]\r\nBackground=*wide*\r\n"}}));
  const std::wstring install = vk2drive::MakeUnitInstall(L"wallpicture");
  vk2.answers = install + L"answers.txt";
  // The chooser's search box narrows the list to the layout, which it selects; OK opens it.
  ASSERT_TRUE(vk2drive::WriteFileBytes(vk2.answers, "306\t1378=Plinking\t1\r\n"));
  ASSERT_TRUE(vk2.Start(install));
  ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  const auto picture = [&] {
    const std::string report = ProjectorReport(vk2);
    const size_t at = report.find("\npicture=");
    return at == std::string::npos ? std::string() : report.substr(at + 9, report.find('\n', at + 9) - at - 9);
  };
  std::string report = WaitForProjectorShown(vk2);
  ASSERT_EQ(vk2drive::ReportValue(report, "shown"), 1) << report;
  std::string shown = picture();
  ASSERT_NE(shown.find("canvas.jpg"), std::string::npos) << report;

  ASSERT_TRUE(PostMessageW(vk2.window, WM_COMMAND, 57601, 0));
  ASSERT_TRUE(WaitFor([&] { return vk2.Status().find("L:Plinking") != std::string::npos; }, 60000, 100))
      << vk2.Status() << vk2.Boxes();
  EXPECT_TRUE(WaitFor(
      [&] {
        shown = picture();
        return shown.find("canvas_wide.jpg") != std::string::npos;
      },
      10000, 100))
      << shown;
  CopyFileW((install + L"projector.bmp").c_str(), (vk2drive::ProgramFolder() + L"wall_picture_plinking.bmp").c_str(),
            FALSE);

  EXPECT_EQ(vk2.Boxes().find("box\t"), std::string::npos) << vk2.Boxes();
}

// A pair of game birds presented on a one-head unit (the emulated unit without its second
// imager): the unit shows the rabbit after the pheasant's flight, and so does the wall, the rabbit
// told to wait for trap A's flight (the pheasant's drive: 3 s, its last point's time), not for
// the flight prepared last.
TEST_F(Vk2TargetCycle, OnAOneHeadUnitTheSecondBirdOfAPairWaitsForTrapA) {
  const std::wstring install = vk2drive::MakeUnitInstall(L"onehead");
  std::string layout = vk2drive::ReadFileBytes(install + L"Layouts4\\woodland-game.wdf");
  ASSERT_FALSE(layout.empty());
  layout +=
      "\r\n#Target \"Pheasant and rabbit\", 1, 1, 2, 0, D, 0\r\n"
      "#Game 3, 1, \"pheasant-drive\", 0.5, 0.06/0.08/pheasant, pheasantlr, 8, 0.35, 0.175, 0.14\r\n"
      "#Game 3, 2, \"rabbit-ride\", 0.2, 0.08/0.1/rabbit, rabbitlr, 7, 0.35, 0.175, 0.14\r\n";
  ASSERT_TRUE(vk2drive::WriteFileBytes(install + L"Layouts4\\woodland-pair.wdf", layout));
  ASSERT_TRUE(vk2drive::FillDataFolder(
      {{L"velkora.ini", kIni + "WDFName=woodland-pair.wdf\r\nTarget=3\r\n" + kProjectorShownIni},
       {L"velkora.usf", kUsers}}));
  SetEnvironmentVariableW(L"SIMUNIT_COMMANDS", L"set imager2 0");
  const bool started = vk2.Start(install);
  SetEnvironmentVariableW(L"SIMUNIT_COMMANDS", nullptr);
  ASSERT_TRUE(started);
  ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  ASSERT_EQ(vk2drive::ReportValue(WaitForProjectorShown(vk2), "shown"), 1);
  const auto games = [&] {
    return vk2.Serve("projector games\r\n", [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
  };
  ASSERT_EQ(vk2.Command(32775), "OK");
  std::string report;
  EXPECT_TRUE(WaitFor(
      [&] {
        report = games();
        return report.find(" followB=3000") != std::string::npos;
      },
      30000, 100))
      << report << vk2.Status() << vk2.Boxes();
  std::printf("one head, the pair presented: %s", report.c_str());
  EXPECT_EQ(vk2.Boxes().find("box\t"), std::string::npos) << vk2.Boxes();
}

// Whether the unit's events since the call ("unit"'s events=) hold a shot heard (B) and its
// evaluation (H, N or M).
bool ShotEvaluated(const std::string& unitReport) {
  const size_t events = unitReport.find("events=");
  if (events == std::string::npos) return false;
  const size_t heard = unitReport.find("B_", events);
  return heard != std::string::npos && unitReport.find_first_of("HNM", heard) != std::string::npos;
}

// A skeet field's shots blink on the projector ("BlinkTime" 5 s) and its window is open: the
// engine's reader thread asks the frame whether to take a heard shot, and the frame only notes when
// it was heard (the projector's loop turns that into the blink on the unit's trap clock). So the
// shot is evaluated at once after the unit's report, not after the unit's time-out of a question
// (the trap time) only that same thread could have answered.
TEST_F(Vk2TargetCycle, AShotHeardOnASkeetFieldWithTheProjectorOpenIsJudgedAtOnce) {
  // The demonstration layout as a skeet field: its name makes it one.
  const std::wstring install = vk2drive::MakeUnitInstall(L"cycle");
  ASSERT_TRUE(vk2drive::WriteFileBytes(install + L"Layouts4\\skeet-demonstration.wdf",
                                       vk2drive::ReadFileBytes(install + L"Layouts4\\demonstration.wdf")));
  Start(std::string("WDFName=skeet-demonstration.wdf\r\nBlinkTime=5\r\n") + kProjectorShownIni);
  std::string report = WaitForProjectorShown(vk2);
  ASSERT_EQ(vk2drive::ReportValue(report, "shown"), 1) << report;
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32775), "OK");
  ASSERT_TRUE(vk2.WaitForArmedOnHeldClock()) << Log();
  // The shot a second into the flight, the release's work on the window thread done.
  ASSERT_EQ(vk2.Unit("spot 1 xy 356 292 at 60"), "ok\n.\n");
  ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
  // The unit reports the shot once its flight clock reaches tick 60.
  ASSERT_TRUE(WaitFor([&] { return vk2.UnitState("tick") >= 60; }, 60000, 1)) << Log();
  const DWORD reported = GetTickCount();
  std::string unit;
  ASSERT_TRUE(WaitFor(
      [&] {
        unit = vk2.Serve("unit\r\n", [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
        return ShotEvaluated(unit);
      },
      30000, 2))
      << unit;
  const DWORD judged = GetTickCount() - reported;
  std::printf("the shot judged %lu ms after the unit reported it: %s", static_cast<unsigned long>(judged),
              unit.c_str());
  // A wait on the unit from the reader thread stalls the judgement for its 5 s reply limit. Where
  // Wine runs natively the shot is judged within milliseconds; under qemu-i386 on two busy cores
  // this polling alone was seen to take 900 ms.
  EXPECT_LT(judged, 2000u) << unit;
  // The projector's loop marked the shot's time of flight (it blinks for 5 s: to the flight's end).
  ASSERT_TRUE(WaitFor(
      [&] {
        report = ProjectorReport(vk2);
        return vk2drive::ReportValue(report, "blink") > 0;
      },
      20000, 100))
      << report;
  EXPECT_EQ(vk2.Boxes(), "");
}

// The unit's events since the call ("unit"'s events=): the shots heard (B) and the evaluations
// (H, N or M).
struct UnitEvents {
  int heard = 0, evaluated = 0;
};
UnitEvents CountUnitEvents(const std::string& unitReport) {
  UnitEvents counted;
  const size_t events = unitReport.find("events=");
  if (events == std::string::npos) return counted;
  for (size_t i = events + 7; i < unitReport.size() && unitReport[i] != '\n'; ++i) {
    if (unitReport[i] == 'B') ++counted.heard;
    if (unitReport[i] == 'H' || unitReport[i] == 'N' || unitReport[i] == 'M') ++counted.evaluated;
  }
  return counted;
}

// Ann's rifle with the rifle dialog's no-fire time of 2 s (the gun she starts with: the list goes
// by name), and her shotgun, which has none.
const char kUsersWithNoFireRifle[] =
    "User name: Ann\r\nUserID: 1\r\nUser eye height: 1.6500\r\nGun name: Anschutz\r\nGunType: 1\r\n"
    "NoFireTime: 2000\r\nBarrel length: 0.6000\r\n---Gun---\r\nGun name: Miroku\r\nBarrel length: 0.7600\r\n";

// A rifle whose own no-fire time is 2 s refuses a shot that follows the last one by a few hundred
// milliseconds, which the settings' 200 ms alone would take: the unit hears it (B) and nothing is
// evaluated. The shooter's shotgun, without a no-fire time, takes the same second shot. The clay's
// flight is held open, so both shots come while it flies.
TEST_F(Vk2TargetCycle, ARifleWithATwoSecondNoFireTimeRefusesAShotSoonAfterTheLast) {
  Start("MinConsecutiveShotInterval=200\r\n", kUsersWithNoFireRifle);
  const std::string start = vk2drive::RootMessage(vk2.window, 111);
  const HWND startButton = vk2drive::ChildById(vk2.window, 1003);
  ASSERT_NE(startButton, nullptr);
  const auto unitReport = [&] {
    return vk2.Serve("unit\r\n", [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
  };
  struct Run {
    const char* gun;
    int evaluated;  // of the two shots
  } runs[] = {{"G:Anschutz", 1}, {"G:Miroku", 2}};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.gun);
    ASSERT_NE(vk2.Status().find(run.gun), std::string::npos) << vk2.Status();
    ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
    ASSERT_EQ(vk2.Command(32775), "OK");
    ASSERT_TRUE(vk2.WaitForArmedOnHeldClock()) << Log();
    ASSERT_EQ(vk2.Unit("hold 1 1"), "ok\n.\n");
    // 150 units above the spot that breaks the going-away clay at tick 30 (vk2_shooter.cpp): a
    // miss by some 3 m, so the clay flies on.
    ASSERT_EQ(vk2.Unit("spot 1 xy 384 170 at 30"), "ok\n.\n");
    ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
    std::string unit;
    ASSERT_TRUE(WaitFor(
        [&] {
          unit = unitReport();
          const UnitEvents e = CountUnitEvents(unit);
          return e.heard == 1 && e.evaluated == 1;
        },
        60000, 20))
        << unit;
    // The frame has counted the first shot (its status answer comes from the window thread after
    // the shot's messages); the second comes some 300 ms of the unit's clock from now, well past the setting's 200 ms.
    ASSERT_NE(vk2.Status().find("U:Ann"), std::string::npos);
    const long now = vk2.UnitState("tick");
    ASSERT_GE(now, 30);
    const long second = now + 17;  // ticks of 18 ms
    std::printf("%s: the second shot %ld ms after the first\n", run.gun, (second - 30) * 18);
    ASSERT_LT((second - 30) * 18, 1800) << "too late to show the rifle's no-fire time";
    ASSERT_EQ(vk2.Unit("spot 1 xy 392 170 at " + std::to_string(second)), "ok\n.\n");
    // An evaluation follows within a moment of the shot heard. A second shot taken ends the
    // target, and the next target's arming starts the unit's events afresh: the most seen counts.
    UnitEvents most;
    DWORD heardAt = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
          unit = unitReport();
          const UnitEvents e = CountUnitEvents(unit);
          most.heard = std::max(most.heard, e.heard);
          most.evaluated = std::max(most.evaluated, e.evaluated);
          if (most.heard == 2 && heardAt == 0) heardAt = GetTickCount();
          return heardAt != 0 && GetTickCount() - heardAt > 1500;
        },
        60000, 20))
        << unit;
    EXPECT_EQ(most.evaluated, run.evaluated) << unit << vk2.Boxes();
    // The flight ends; the session stops before the next run.
    ASSERT_EQ(vk2.Unit("hold 1 0"), "ok\n.\n");
    if (vk2drive::WindowTextOf(startButton) != start) ASSERT_EQ(vk2.Command(32775), "OK");
    ASSERT_TRUE(WaitFor([&] { return vk2drive::WindowTextOf(startButton) == start; }, 60000, 50));
    // The shooter takes his shotgun.
    const HWND guns = vk2drive::ChildById(vk2.window, 1139);
    ASSERT_NE(guns, nullptr);
    SendMessageW(guns, CB_SETCURSEL, 1, 0);
    SendMessageW(GetParent(guns), WM_COMMAND, MAKEWPARAM(1139, CBN_SELCHANGE), reinterpret_cast<LPARAM>(guns));
  }
}

// The woodland pheasant hit with the projector window open, and its target shot again: on its
// next flight it flies on the projector from the start, drawn in flight by the animation's steps,
// instead of lying down from the flight before (which would end the target at the first frame,
// the bird never drawn). The layout's pheasant without its start delay of 0.5 s: with one the
// projector ends its target at 0.5 s of flight, before a shot that hits it (found at tick 30).
TEST_F(Vk2TargetCycle, AHitPheasantFliesAndIsDrawnAgainOnTheProjectorOnItsNextFlight) {
  const std::wstring install = vk2drive::MakeUnitInstall(L"game");
  std::string layout = vk2drive::ReadFileBytes(install + L"Layouts4\\woodland-game.wdf");
  const std::string delayed = "#Game 1, 1, \"pheasant-drive\", 0.5,";
  ASSERT_NE(layout.find(delayed), std::string::npos);
  layout.replace(layout.find(delayed), delayed.size(), "#Game 1, 1, \"pheasant-drive\", 0,");
  ASSERT_TRUE(vk2drive::WriteFileBytes(install + L"Layouts4\\woodland-game-undelayed.wdf", layout));
  std::string ini = kIni + kProjectorShownIni;
  ini.replace(ini.find("demonstration.wdf"), 17, "woodland-game-undelayed.wdf");
  ASSERT_TRUE(vk2drive::FillDataFolder({{L"velkora.ini", ini}, {L"velkora.usf", kUsers}}));
  ASSERT_TRUE(vk2.Start(install));
  ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  ASSERT_NE(vk2.Status().find("L:Woodland game"), std::string::npos) << vk2.Status();
  std::string report = WaitForProjectorShown(vk2);
  ASSERT_EQ(vk2drive::ReportValue(report, "shown"), 1) << report;
  const auto unitEvents = [&] {
    return vk2.Serve("unit\r\n", [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
  };
  // Its first flight: drawn in flight, and hit.
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  std::string card;
  ASSERT_TRUE(ShootThePheasantHit(card)) << card << "\n"
                                         << Log() << unitEvents() << ProjectorReport(vk2) << vk2.Boxes();
  // It falls, lies down, and its flight on the projector ends.
  ASSERT_TRUE(WaitFor(
      [&] {
        report = ProjectorReport(vk2);
        return vk2drive::ReportValue(report, "flying") == 0;
      },
      60000, 200))
      << report;
  EXPECT_GT(vk2drive::ReportValue(report, "birds"), 0) << report;
  // Whatever else the target does (a second shot), its session is stopped.
  const HWND start = vk2drive::ChildById(vk2.window, 1003);
  if (vk2drive::WindowTextOf(start) == "Stop") ASSERT_EQ(vk2.Command(32775), "OK");
  ASSERT_TRUE(WaitFor([&] { return vk2drive::WindowTextOf(start) == "Start"; }, 60000, 100))
      << vk2drive::WindowTextOf(start);
  // The target shot again: the pheasant's next flight, called.
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32775), "OK");
  ASSERT_TRUE(vk2.WaitForArmedOnHeldClock()) << Log() << vk2.Boxes();
  ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
  ASSERT_TRUE(WaitForLine(IsLaunch)) << Log();
  EXPECT_TRUE(WaitFor(
      [&] {
        report = ProjectorReport(vk2);
        return vk2drive::ReportValue(report, "birds") > 0;
      },
      30000, 100))
      << report;
  std::printf("the pheasant's next flight on the projector: %s\n", report.c_str());
  EXPECT_EQ(vk2.Boxes(), "");
}

// With "Replay" 1 every shot the main view shows is kept in the data folder's "replayv4.csv":
// the woodland pheasant shot once (the hit of the case above) leaves the header and one record
// naming the layout, Ann (UserID 1) and her gun, the station's place and the barrel that fired;
// the replay command then shows that shot again.
TEST_F(Vk2TargetCycle, AShotShownIsKeptInTheReplayLog) {
  std::string ini = kIni + "Replay=1\r\n";
  ini.replace(ini.find("demonstration.wdf"), 17, "woodland-game.wdf");
  ASSERT_TRUE(
      vk2drive::FillDataFolder({{L"velkora.ini", ini}, {L"velkora.usf", std::string(kUsers) + "GunID: 4\r\n"}}));
  ASSERT_TRUE(vk2.Start(vk2drive::MakeUnitInstall(L"game")));
  ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  std::string card;
  EXPECT_TRUE(ShootThePheasantHit(card)) << card << "\n" << Log() << vk2.Boxes();
  const std::string log = vk2drive::ReadFileBytes(vk2drive::DataFolder() + L"replayv4.csv");
  std::printf("the replay log:\n%s\n", log.c_str());
  const std::string header =
      "\xEF\xBB\xBF"
      "DD,MM,YY,HH,MM,Layout,Station,Yardage,\r\n";
  ASSERT_EQ(log.substr(0, header.size()), header);
  const std::string record = log.substr(header.size());
  ASSERT_EQ(std::count(record.begin(), record.end(), '\n'), 1) << record;
  std::vector<std::string> fields;
  for (size_t at = 0, comma; at <= record.size(); at = comma + 1) {
    comma = std::min(record.find(',', at), record.size());
    fields.push_back(record.substr(at, comma - at));
  }
  ASSERT_EQ(fields.size(), 75u) << record;
  EXPECT_EQ(fields[5], "woodland-game.wdf");
  EXPECT_EQ(fields[8], "1");   // Ann
  EXPECT_EQ(fields[9], "4");   // her gun
  EXPECT_EQ(fields[11], "1");  // the first station
  EXPECT_EQ(fields[36], "1");  // barrel 1 fired
  EXPECT_EQ(fields[74].substr(fields[74].size() - 2), "\r\n") << "the record's last field ends its line";
  EXPECT_EQ(vk2.Boxes(), "");

  // F5 (replay) shows the kept shot again: the main form counts it as shot 1 of 1; there is no
  // shot before or after it to step to.
  const HWND position = vk2drive::ChildById(vk2.window, 1229);
  PostMessageW(vk2.window, WM_KEYDOWN, VK_F5, 0x003F0001);
  std::string shown;
  EXPECT_TRUE(WaitFor(
      [&] {
        shown = vk2drive::WindowTextOf(position);
        return shown == "Shot 1 of 1";
      },
      60000, 50))
      << shown << "\n"
      << vk2.Boxes();
  for (WPARAM step : {32869, 32868}) {
    SendMessageW(vk2.window, WM_COMMAND, step, 0);
    EXPECT_EQ(vk2drive::WindowTextOf(position), "Shot 1 of 1") << step;
  }
  EXPECT_EQ(vk2.Boxes(), "");
  EXPECT_EQ(vk2drive::ReadFileBytes(vk2drive::DataFolder() + L"replayv4.csv"), log) << "replaying writes nothing";
}

// The rifle target command through the test server, on the install's ballistics library: for a
// shooter with a rifle it runs the rifle target dialog (template 334, answered Cancel here), and
// nothing else is shown.
TEST_F(Vk2TargetCycle, TheRifleTargetCommandRunsTheRifleTargetDialog) {
  Start("AlignBeforeRifleTarget=0\r\n",
        std::string(kUsers) + "GunID: 1\r\nGun name: Anschutz\r\nGunID: 2\r\nGunType: 1\r\n");
  const std::string before = vk2.Status();
  ASSERT_EQ(vk2.Command(32999), "OK");
  ASSERT_TRUE(WaitFor([&] { return vk2.Boxes().find("\t334\r\n") != std::string::npos; }, 60000, 50)) << vk2.Boxes();
  const std::string boxes = vk2.Boxes();
  EXPECT_EQ(boxes.substr(0, boxes.find('\t')), "dialog") << boxes;
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), '\n'), 1) << boxes;
  // Cancelled: the shooter keeps his gun, no session starts.
  EXPECT_EQ(vk2.Status(), before);
}

// The rifle target chosen through VK2 in imperial units (the settings' 10 m offered as 11 yards,
// which OK takes), prone: eye height 23.62 inches, with the muzzle alignment before it (answered
// OK, which saves the users file while the session runs); chosen again while it runs, then
// stopped. Each OK starts the session (the rifle is the gun and the alignment follows), the stop
// gives the shotgun back, and the users file keeps the shooter's own eye height: as the alignment
// saves it while the prone height is lent (the file is taken away before, so the save shows), and
// as VK2 leaves it at its end.
TEST_F(Vk2TargetCycle, ARifleTargetChosenTwiceAndStoppedGivesBackTheGunAndKeepsTheEyeHeight) {
  vk2.answers = vk2drive::DataFolder() + L"answers.txt";
  Start("AlignBeforeRifleTarget=1\r\nImperialMeasures=1\r\n",
        std::string(kUsers) + "GunID: 1\r\n---Gun---\r\nGun name: Anschutz\r\nGunID: 2\r\nGunType: 1\r\n",
        {{L"answers.txt", "334\t1385=23.62\t1\r\n244\t1\r\n"}});
  ASSERT_NE(vk2.Status().find("G:Miroku"), std::string::npos) << vk2.Status();
  const std::wstring usersFile = vk2drive::DataFolder() + L"velkora.usf";
  const auto count = [&](const std::string& what) {
    const std::string boxes = vk2.Boxes();
    int n = 0;
    for (size_t at = boxes.find(what); at != std::string::npos; at = boxes.find(what, at + 1)) ++n;
    return n;
  };
  // The users file's eye height line as saved (empty until a whole line is there).
  const auto savedEyeHeight = [&] {
    const std::string users = vk2drive::ReadFileBytes(usersFile);
    const size_t line = users.find("User eye height");
    const size_t end = line == std::string::npos ? line : users.find('\r', line);
    return end == std::string::npos ? std::string() : users.substr(line, end - line);
  };
  const std::string own = "User eye height        : 1.6500";
  for (int chosen = 1; chosen <= 2; ++chosen) {
    SCOPED_TRACE(chosen);
    ASSERT_TRUE(DeleteFileW(usersFile.c_str()));
    ASSERT_EQ(vk2.Command(32999), "OK");
    ASSERT_TRUE(WaitFor([&] { return count("\t244\r\n") == chosen; }, 60000, 50)) << vk2.Boxes();
    EXPECT_EQ(count("\t334\r\n"), chosen) << vk2.Boxes();
    std::string saved;
    EXPECT_TRUE(WaitFor(
        [&] {
          saved = savedEyeHeight();
          return !saved.empty();
        },
        60000, 50))
        << "the alignment's OK saves the users file";
    EXPECT_EQ(saved, own);
    EXPECT_NE(vk2.Status().find("G:Anschutz"), std::string::npos) << vk2.Status();
  }
  ASSERT_EQ(vk2.Command(32776), "OK");
  std::string status;
  EXPECT_TRUE(vk2.WaitForStatusWith("G:Miroku", status)) << status;
  const std::string boxes = vk2.Boxes();
  EXPECT_EQ(boxes.find("box\t"), std::string::npos) << boxes;
  EXPECT_EQ(vk2.End(), 1u);
  EXPECT_EQ(savedEyeHeight(), own) << vk2drive::ReadFileBytes(usersFile);
}

// ---- ring-target practice ----

// A window of VK2's frame (itself, a descendant, or a popup it owns) holding all the controls given.
HWND PracticeWindowWith(HWND frame, std::initializer_list<int> ids) {
  struct Find {
    HWND frame;
    std::initializer_list<int> ids;
    HWND found;
  } find{frame, ids, nullptr};
  auto match = [](HWND w, LPARAM p) WINAPI -> BOOL {
    auto* f = reinterpret_cast<Find*>(p);
    for (int id : f->ids)
      if (GetDlgItem(w, id) == nullptr) return TRUE;
    if (!IsWindowVisible(w)) return TRUE;
    f->found = w;
    return FALSE;
  };
  EnumChildWindows(frame, match, reinterpret_cast<LPARAM>(&find));
  if (find.found == nullptr) {
    DWORD process = 0;
    GetWindowThreadProcessId(frame, &process);
    struct Owned {
      Find* find;
      DWORD process;
      BOOL(WINAPI* match)(HWND, LPARAM);
    } owned{&find, process, match};
    EnumWindows(
        [](HWND w, LPARAM p) WINAPI -> BOOL {
          auto* o = reinterpret_cast<Owned*>(p);
          DWORD process = 0;
          GetWindowThreadProcessId(w, &process);
          if (process != o->process || GetWindow(w, GW_OWNER) != o->find->frame) return TRUE;
          return o->match(w, reinterpret_cast<LPARAM>(o->find));
        },
        reinterpret_cast<LPARAM>(&owned));
  }
  return find.found;
}

bool ItemEnabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

void ClickItem(HWND dialog, int id) {
  SendMessageTimeoutW(GetDlgItem(dialog, id), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 20000, nullptr);
}

void SetItemText(HWND dialog, int id, const wchar_t* text) {
  SendMessageTimeoutW(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 20000,
                      nullptr);
}

// Another process's window as it is on the screen, kept as a picture at path.
bool ScreenPicture(HWND window, const std::string& path) {
  std::vector<unsigned> pixels;
  int width = 0, height = 0;
  return vk2drive::ScreenPixels(window, pixels, width, height) &&
         vk::testing::WritePng(path, width, height, pixels.data());
}

// The score line "Score <total> from <shots> shots": the two numbers, or -1s.
std::pair<int, int> ScoreLine(const std::string& line) {
  int total = -1, shots = -1;
  if (std::sscanf(line.c_str(), "Score %d from %d", &total, &shots) != 2) return {-1, -1};
  return {total, shots};
}

bool IsServoPositions(const std::string& line) { return vk2drive::ParseUnitCommand(line).type == 0x01; }
// The end of a laser move: motion control switching bit 0x01 on, the unit looking for shots again
// (a spot before it is not reported).
bool IsShotLookOut(const std::string& line) {
  const vk2drive::UnitCommand c = vk2drive::ParseUnitCommand(line);
  return c.type == 0x0a && c.payload.size() == 2 && (c.payload[1] & 0x01) != 0;
}

// Ring-target practice (33030) with the form pane shown, as a shooter runs it on the unit: its
// panel takes the form pane and its window with the ring target opens over the frame; limits on
// with 20 s and 3 shots; Start points the laser at the first point (the unit receives the servo
// positions); the first shot aligns the gun (the time starts), the next three are drawn and scored,
// each moving the point; after the third scored shot the practice stops by itself. Kept as
// screenshots\ring_practice_vk2_panel.png and ring_practice_vk2_window.png.
TEST_F(Vk2TargetCycle, TheRingTargetPracticeScoresThreeShotsAndStopsAtTheShotLimit) {
  Start("ViewState=3\r\n");
  ASSERT_EQ(vk2.Command(33030), "OK");
  HWND panel = nullptr, practice = nullptr;
  ASSERT_TRUE(WaitFor(
      [&] {
        panel = PracticeWindowWith(vk2.window, {1139, 1200, 1223});
        practice = PracticeWindowWith(vk2.window, {1362});
        return panel != nullptr && practice != nullptr;
      },
      30000, 50));
  EXPECT_TRUE(ItemEnabled(panel, 1139));
  // The limits are off at first; then on.
  EXPECT_TRUE(WaitFor([&] { return !ItemEnabled(panel, 1198); }, 30000, 50));
  ClickItem(panel, 1200);
  EXPECT_TRUE(ItemEnabled(panel, 1198));
  SetItemText(panel, 1199, L"20");
  SetItemText(panel, 1198, L"3");

  // Start moves the laser to the point; once there the unit looks for shots again.
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ClickItem(panel, 1139);
  ASSERT_TRUE(WaitFor([&] { return !ItemEnabled(panel, 1139) && ItemEnabled(panel, 1003); }, 30000, 50)) << vk2.Boxes();
  EXPECT_TRUE(WaitForLine(IsServoPositions)) << Log();
  ASSERT_TRUE(WaitForLine(IsShotLookOut)) << Log();
  EXPECT_EQ(ScoreLine(vk2drive::WindowTextOf(GetDlgItem(panel, 1223))), std::make_pair(0, 0));

  // The first shot aligns the gun to the spot: the time runs, and the laser moves on.
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Unit("spot 1 xy 356 292"), "ok\n.\n");
  EXPECT_TRUE(WaitFor([&] { return vk2drive::WindowTextOf(GetDlgItem(panel, 1006)) != "0.00"; }, 30000, 50))
      << vk2.Boxes();
  EXPECT_TRUE(WaitForLine(IsServoPositions)) << Log();
  ASSERT_TRUE(WaitForLine(IsShotLookOut)) << Log();
  // Three scored shots beside the spot, each once the laser is at its point.
  const char* shots[] = {"spot 1 xy 366 292", "spot 1 xy 356 306", "spot 1 xy 340 280"};
  int total = 0;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
    ASSERT_EQ(vk2.Unit(shots[i]), "ok\n.\n");
    std::pair<int, int> score;
    EXPECT_TRUE(WaitFor(
        [&] {
          score = ScoreLine(vk2drive::WindowTextOf(GetDlgItem(panel, 1223)));
          return score.second == i + 1;
        },
        30000, 50))
        << i << " " << vk2drive::WindowTextOf(GetDlgItem(panel, 1223)) << "\n"
        << vk2.Boxes();
    EXPECT_GE(score.first - total, 1) << i;
    EXPECT_LE(score.first - total, 10) << i;
    total = score.first;
    std::printf("ring-target practice, shot %d: %s, elapsed %s\n", i + 1,
                vk2drive::WindowTextOf(GetDlgItem(panel, 1223)).c_str(),
                vk2drive::WindowTextOf(GetDlgItem(panel, 1006)).c_str());
    if (i < 2) {
      EXPECT_TRUE(WaitForLine(IsServoPositions)) << i << "\n" << Log();  // the next point
      ASSERT_TRUE(WaitForLine(IsShotLookOut)) << i << "\n" << Log();
    }
  }
  // The shot limit: the practice stops by itself.
  EXPECT_TRUE(WaitFor([&] { return ItemEnabled(panel, 1139) && !ItemEnabled(panel, 1003); }, 30000, 50));
  const std::string elapsed = vk2drive::WindowTextOf(GetDlgItem(panel, 1006));
  EXPECT_LT(std::atof(elapsed.c_str()), 20.0) << elapsed;
  EXPECT_EQ(vk2.Boxes(), "");

  // On the screen for the pictures: the frame at the left, the practice window beside its panel.
  SetWindowPos(vk2.window, nullptr, 0, 0, 900, 700, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(practice, HWND_TOP, 320, 60, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  RECT panelRect{}, closeRect{};
  GetWindowRect(panel, &panelRect);
  GetWindowRect(GetDlgItem(panel, 1009), &closeRect);
  EXPECT_LE(closeRect.bottom, panelRect.bottom);  // the form pane holds the panel's buttons
  CreateDirectoryA("screenshots", nullptr);
  EXPECT_TRUE(ScreenPicture(panel, "screenshots\\ring_practice_vk2_panel.png"));
  EXPECT_TRUE(ScreenPicture(practice, "screenshots\\ring_practice_vk2_window.png"));
  SetWindowPos(vk2.window, nullptr, 3000, 0, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);

  // Close gives the main form back and ends the window.
  ClickItem(panel, 1009);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(practice); }, 30000, 50));
}

// The test plate on the unit, driven through the test server: command 32799 shows it (the
// layout becomes the plate), the shooter's first shot launches the unit's test target (its play
// and launch in the unit's log), and a second shot while it shows is drawn on the plate instead
// of launching another.
TEST_F(Vk2TargetCycle, TheTestPlateLaunchesWithTheFirstShotAndDrawsTheSecond) {
  Start("ViewState=3\r\n");
  const std::string before = vk2.Status();
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32799), "OK");
  ASSERT_TRUE(WaitFor([&] { return vk2.Status() != before; }, 30000, 50)) << vk2.Status();
  std::printf("test plate status: %s\n", vk2.Status().c_str());
  // The unit reports a spot only while it looks out for shots, and the plate shows its static
  // target more than once as it opens, each time ending the look-out for a moment: on a fast
  // machine a shot given at once fell in such a gap and was lost. The shot waits for the look-out
  // and then for the unit's commands to have been quiet for a second.
  ASSERT_TRUE(WaitForLine(IsShotLookOut)) << Log();
  size_t commands = 0;
  DWORD quietSince = GetTickCount();
  ASSERT_TRUE(WaitFor(
      [&] {
        size_t now = 0;
        for (const std::string& line : vk2.UnitLog())
          if (vk2drive::ParseUnitCommand(line).type != 0x02) ++now;
        if (now != commands) {
          commands = now;
          quietSince = GetTickCount();
        }
        return GetTickCount() - quietSince >= 1000;
      },
      30000, 50))
      << Log();
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Unit("spot 1 xy 356 292"), "ok\n.\n");
  ASSERT_TRUE(WaitForLine(IsPlay)) << Log() << vk2.Boxes();
  ASSERT_TRUE(WaitForLine(IsLaunch)) << Log() << vk2.Boxes();
  // The second shot: drawn, nothing played again.
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Unit("spot 1 xy 360 290"), "ok\n.\n");
  Sleep(3000);
  EXPECT_EQ(Find(vk2.UnitLog(), IsPlay), -1) << Log();
  EXPECT_EQ(Find(vk2.UnitLog(), IsLaunch), -1) << Log();
  EXPECT_EQ(vk2.Boxes(), "");
  std::printf("test plate status after the shots: %s\n", vk2.Status().c_str());
}

// ---- a round held while its targets are built again, the dialog worked as a user works it ----

// A dialog of VK2's holding the controls given, once it shows (the test's own wait).
HWND WaitForDialogWith(const Vk2Process& vk2, std::initializer_list<int> ids) {
  HWND dialog = nullptr;
  WaitFor([&] { return (dialog = PracticeWindowWith(vk2.window, ids)) != nullptr; }, 60000, 50);
  return dialog;
}

// American doubles: a yardage chosen in its dialog before the layout is shot, and another while it
// is shot, builds the pairs again into the round the target cycle holds; the layout is shot from
// it, the unit playing and arming the pair each time, the card as long as the round.
TEST_F(Vk2TargetCycle, ANewYardageBuildsTheAmericanDoublesAgainIntoTheRoundBeingShot) {
  std::string ini = kIni;
  ini.replace(ini.find("demonstration.wdf"), 17, "trap-american-double.wdf");
  ASSERT_TRUE(vk2drive::FillDataFolder({{L"velkora.ini", ini}, {L"velkora.usf", kUsers}}));
  vk2.ownDialogs = true;
  ASSERT_TRUE(vk2.Start(vk2drive::MakeUnitInstall(L"cycle")));
  ASSERT_TRUE(vk2.WaitUntilReady());
  const std::string start = vk2drive::RootMessage(vk2.window, 111);
  const HWND startButton = vk2drive::ChildById(vk2.window, 1003);
  // The yardage dialog (32800): the list's entry given, OK.
  const auto chooseYardage = [&](int entry) {
    PostMessageW(vk2.window, WM_COMMAND, 32800, 0);
    const HWND dialog = WaitForDialogWith(vk2, {1138});
    if (dialog == nullptr) return false;
    SendMessageTimeoutW(GetDlgItem(dialog, 1138), CB_SETCURSEL, static_cast<WPARAM>(entry), 0, SMTO_ABORTIFHUNG, 20000,
                        nullptr);
    ClickItem(dialog, IDOK);
    return WaitFor([&] { return !IsWindow(dialog); }, 30000, 50);
  };
  ASSERT_TRUE(chooseYardage(4));
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_EQ(vk2.Command(32776), "OK");
  ASSERT_TRUE(WaitForLine(IsArming)) << Log();
  const std::string card = vk2.Card();
  std::printf("the American doubles' card: %s\n", card.c_str());
  ASSERT_GE(card.size(), 3u);
  EXPECT_EQ(card.find_first_not_of("_ "), std::string::npos) << card;
  // Another while the layout is shot: the pair is played and armed again from the round.
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  ASSERT_TRUE(chooseYardage(8));
  ASSERT_TRUE(WaitForLine(IsArming)) << Log();
  EXPECT_GE(Find(vk2.UnitLog(), IsPlay), 0) << Log();
  EXPECT_EQ(vk2.Card(), card);
  ASSERT_EQ(vk2.Command(32776), "OK");  // the same command stops the session
  EXPECT_TRUE(WaitFor([&] { return vk2drive::WindowTextOf(startButton) == start; }, 60000, 50));
}

}  // namespace
