// The scripted shooter: drives a VK2.exe on the emulated unit from outside, as a shooter at the
// unit would, through VK2's test server and the unit's control port.
//
//   vk2_shooter                      starts VK2 from an install folder beside this program with
//                                    fixture data, shoots the demonstration layout, checks what
//                                    VK2 shows, closes it; exit status 0 when all held
//   vk2_shooter --attach S C [DIR]   the same shots at a VK2 already running with the
//                                    demonstration layout (test server port S, unit control port
//                                    C); screenshots into DIR when given; VK2 is left running
//   vk2_shooter --call-bench N       the shooter's call to the launch over N targets (median,
//                                    99th percentile), on a VK2 started as in the first form
//
// The demonstration layout (content/Layouts4/demonstration.wdf) from its one stand: a single
// going away, a pair of crossers on report, a left crosser. A spot's tick is the unit's flight
// clock, which starts at the first clay's launch: the pair's second clay is shot 40 ticks after
// its own launch.
//
// The spots and ticks were found with the engine's own evaluation in VK2 itself, on this
// program's fixture (its room, shooter, gun and layout, the emulated unit's stored calibration):
// the target was shot again and again (shoot target) with spots on head 1's imager, and the shot
// record of each unit report was read (broken, lead and line distances). The imager's nominal
// centre (356, 292) is not on the clay here: at tick 30 it misses the going-away clay by 0.78 m
// (lead 0.59, line -0.51); 40 units more in x moved the line by 0.75 m, 40 more in y the lead by
// -0.83 m, so (384, 320) was tried and breaks it at ticks 25, 30 and 35 (miss 0.02 to 0.05 m).
// The left crosser at tick 40, from (384, 320) and 40 units beside it in x and y (lead -1.15,
// line 0.21; x moves them by 0.84 and -0.41, y by -0.17 and -0.87): (436, 305) breaks it at ticks
// 35, 40 and 45 (miss 0.10, 0.002, 0.08 m). 150 units above, (436, 155), misses it by 3.1 m and
// the pair's second clay by 7.5 m.
#include <winsock2.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/testing/dialog_harness.h"
#include "vk2_driving.h"

namespace {

using vk2drive::IsArming;
using vk2drive::IsLaunch;
using vk2drive::Vk2Process;
using vk2drive::WaitFor;

constexpr DWORD kWaitMs = 90000;  // a loaded, emulated machine: generous, never the check itself

const char kUsers[] =
    "User name: Ann\r\nUserID: 1\r\nUser eye height: 1.6500\r\nGun name: Miroku\r\nBarrel length: 0.7600\r\n";

// No release delays, no speech, results shown after each shot, the demonstration layout.
const std::string kIni =
    "ShooterToWall=3.5\r\nWindowLeft=0\r\nWindowTop=0\r\nWindowWidth=1000\r\nWindowHeight=740\r\n"
    "SuppressWarnings=1\r\nSoftwareRendering=0\r\nWDFName=demonstration.wdf\r\nTarget=1\r\nTrapDelay=0\r\n"
    "RandomLaunchDelay=0\r\nVoiceReleaseDelay=0\r\nSpeechLevel=0\r\nShowShotResultsMode=1\r\nViewState=3\r\n"
    "SideBarState=4\r\nFrontViewVisible=0\r\n";

int failures = 0;
void Check(bool ok, const std::string& what) {
  if (ok) return;
  ++failures;
  std::printf("FAILED: %s\n", what.c_str());
  std::fflush(stdout);
}

// Index of the first line from `from` on that matches, or -1.
int Find(const std::vector<std::string>& log, bool (*match)(const std::string&), int from = 0) {
  for (int i = std::max(from, 0); i < static_cast<int>(log.size()); ++i)
    if (match(log[static_cast<size_t>(i)])) return i;
  return -1;
}

// The head (1 or 2) a launch line starts, 0 for none.
int LaunchedHead(const std::string& line) {
  const vk2drive::UnitCommand c = vk2drive::ParseUnitCommand(line);
  if (c.payload.size() != 2) return 0;
  return (c.payload[1] & 0x04) ? 1 : (c.payload[1] & 0x08) ? 2 : 0;
}

// A value of the unit's "state" line ("tick=", "motion=", ...); -1 when absent.
long StateValue(const Vk2Process& vk2, const std::string& name, int base = 10) {
  const std::string state = vk2.Unit("state");
  const size_t at = state.find(" " + name + "=");
  if (at == std::string::npos) return -1;
  return std::strtol(state.c_str() + at + name.size() + 2, nullptr, base);
}

struct Shot {
  int head;
  long x, y;
  int tick;  // of the clay's own flight
};

struct TargetPlan {
  const char* name;
  Shot first;
  bool pair;
  Shot second;
  const char* card;  // the card once the target is marked
};

const TargetPlan kPlan[] = {
    {"going away", {1, 384, 320, 30}, false, {}, "/ _ _"},
    {"crossers on report", {1, 436, 305, 40}, true, {2, 436, 155, 40}, "/ 1 _"},
    {"left crosser", {1, 436, 155, 40}, false, {}, "/ 1 x"},
};

std::string SpotCommand(const Shot& s, long tick) {
  return "spot " + std::to_string(s.head) + " xy " + std::to_string(s.x) + " " + std::to_string(s.y) + " at " +
         std::to_string(tick);
}

std::string WindowTextOf(HWND w) {
  wchar_t text[256] = L"";
  if (w != nullptr)
    SendMessageTimeoutW(w, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 10000, nullptr);
  char ansi[512] = "";
  WideCharToMultiByte(CP_UTF8, 0, text, -1, ansi, sizeof ansi, nullptr, nullptr);
  return ansi;
}

HWND ChildById(HWND frame, int id) {
  struct Find {
    int id;
    HWND found;
  } find{id, nullptr};
  EnumChildWindows(
      frame,
      [](HWND w, LPARAM p) WINAPI -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        if (GetDlgCtrlID(w) != f->id) return TRUE;
        f->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

HWND StatusBarOf(HWND frame) { return FindWindowExW(frame, nullptr, L"msctls_statusbar32", nullptr); }

void Screenshot(HWND frame, const std::string& folder, const char* name) {
  if (folder.empty() || frame == nullptr) return;
  const std::string path = folder + "\\" + name;
  const bool saved = vk::testing::SaveScreenshot(frame, path);
  std::printf("  screenshot %s%s\n", path.c_str(), saved ? "" : " (not saved)");
}

// Shoots the demonstration layout at a VK2 that shows it; the report spot to mark times in ms.
std::vector<DWORD> ShootTheLayout(Vk2Process& vk2, const std::string& screenshots) {
  std::vector<DWORD> spotToMark;
  Check(vk2.Unit("log clear") == "ok\n.\n", "the unit's log cleared");
  Check(vk2.Command(32776) == "OK", "shoot layout taken");
  HWND startButton = ChildById(vk2.window, 1003);
  Check(WaitFor([&] { return WindowTextOf(startButton) == "Stop"; }, kWaitMs, 100), "the session started");
  int seen = 0;  // log lines handled so far
  for (const TargetPlan& target : kPlan) {
    std::printf("target: %s\n", target.name);
    std::vector<std::string> log;
    int armed = -1;
    Check(WaitFor(
              [&] {
                log = vk2.UnitLog();
                return (armed = Find(log, IsArming, seen)) >= 0;
              },
              kWaitMs),
          std::string(target.name) + ": played and the release armed");
    if (armed < 0) return spotToMark;
    Check(vk2.Unit(SpotCommand(target.first, target.first.tick)) == "ok\n.\n", "spot queued");
    const std::string cardBefore = vk2.Card();
    Check(vk2.Unit("call") == "ok\n.\n", "call");
    int launch = -1;
    Check(WaitFor(
              [&] {
                log = vk2.UnitLog();
                return (launch = Find(log, IsLaunch, armed)) >= 0;
              },
              kWaitMs, 5),
          std::string(target.name) + ": launched by the call");
    if (launch < 0) return spotToMark;
    // The unit's flight clock now, to tell when the queued spot is reported (each tick 18 ms).
    const DWORD readAt = GetTickCount();
    const long tickNow = StateValue(vk2, "tick");
    const DWORD reportedAt = readAt + static_cast<DWORD>(std::max(0L, target.first.tick - tickNow) * 18);
    std::printf("  launched on head %d (%s)\n", LaunchedHead(log[static_cast<size_t>(launch)]),
                log[static_cast<size_t>(launch)].c_str());
    Check(LaunchedHead(log[static_cast<size_t>(launch)]) == target.first.head, "the first clay on the planned head");
    seen = launch + 1;
    if (target.pair) {
      // The hit on the first clay launches the second; it is shot 40 ticks after its launch.
      int second = -1;
      Check(WaitFor(
                [&] {
                  log = vk2.UnitLog();
                  return (second = Find(log, IsLaunch, seen)) >= 0;
                },
                kWaitMs, 5),
            "the pair's second clay launched");
      if (second < 0) return spotToMark;
      const long launchedAt = StateValue(vk2, "tick");
      std::printf("  second clay launched on head %d at tick %ld\n", LaunchedHead(log[static_cast<size_t>(second)]),
                  launchedAt);
      Check(vk2.Unit(SpotCommand(target.second, launchedAt + target.second.tick)) == "ok\n.\n", "second spot queued");
      seen = second + 1;
    }
    // The mark: the card changes once; then it must be the planned one.
    std::string card;
    WaitFor(
        [&] {
          card = vk2.Card();
          return card != cardBefore;
        },
        kWaitMs, 5);
    const bool marked = card == target.card;
    const DWORD markedAt = GetTickCount();
    if (!target.pair && card != cardBefore) spotToMark.push_back(markedAt > reportedAt ? markedAt - reportedAt : 0);
    std::printf("  card: %s (before: %s)\n", card.c_str(), cardBefore.c_str());
    Check(marked, std::string(target.name) + ": the card shows \"" + target.card + "\"");
    // The target ended by the unit's end of flight: no head flies any more.
    Check((StateValue(vk2, "motion", 16) & 0x0c) == 0, "no head flies once the target is marked");
    if (target.pair) Screenshot(vk2.window, screenshots, "vk2-after-pair.png");
    if (failures > 0) return spotToMark;  // what follows would only wait on what cannot come
  }
  // The round is over: the session ends.
  Check(WaitFor([&] { return WindowTextOf(startButton) == "Start"; }, kWaitMs, 100), "the session ended");
  std::printf("status bar: %s\ncard: %s\n", WindowTextOf(StatusBarOf(vk2.window)).c_str(), vk2.Card().c_str());
  Screenshot(vk2.window, screenshots, "vk2-end.png");
  return spotToMark;
}

void PrintFigures(const char* what, std::vector<DWORD> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  const DWORD median = ms[ms.size() / 2];
  const DWORD p99 = ms[std::min(ms.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(ms.size())))];
  std::printf("%s over %u: median %lu ms, 99th percentile %lu ms, most %lu ms\n", what,
              static_cast<unsigned>(ms.size()), static_cast<unsigned long>(median), static_cast<unsigned long>(p99),
              static_cast<unsigned long>(ms.back()));
}

// The shooter's call to the launch reaching the unit, over `count` shoot-target runs.
void CallBenchmark(Vk2Process& vk2, int count) {
  std::vector<DWORD> ms;
  Check(vk2.Unit("log clear") == "ok\n.\n", "the unit's log cleared");
  Check(vk2.Command(32775) == "OK", "shoot target taken");
  for (int i = 0; i < count && failures == 0; ++i) {
    Check(WaitFor([&] { return Find(vk2.UnitLog(), IsArming) >= 0; }, kWaitMs), "armed");
    const DWORD called = GetTickCount();
    Check(vk2.Unit("call") == "ok\n.\n", "call");
    Check(WaitFor([&] { return Find(vk2.UnitLog(), IsLaunch) >= 0; }, kWaitMs, 1), "launched");
    ms.push_back(GetTickCount() - called);
    // The session plays the target again once the flight has ended.
    Check(WaitFor([&] { return (StateValue(vk2, "motion", 16) & 0x0c) == 0; }, kWaitMs), "flight ended");
    Check(vk2.Unit("log clear") == "ok\n.\n", "the unit's log cleared");
  }
  PrintFigures("call to launch", ms);
}

}  // namespace

int main(int argc, char** argv) {
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return 2;
  const std::vector<std::string> args(argv + 1, argv + argc);
  Vk2Process vk2;
  if (!args.empty() && args[0] == "--attach") {
    if (args.size() < 3) return 2;
    vk2.server = static_cast<unsigned short>(std::stoi(args[1]));
    vk2.control = static_cast<unsigned short>(std::stoi(args[2]));
    if (!vk2.Attach()) {
      std::printf("no VK2 answers on port %s\n", args[1].c_str());
      return 1;
    }
    PrintFigures("spot report to the card's mark", ShootTheLayout(vk2, args.size() > 3 ? args[3] : ""));
    return failures == 0 ? 0 : 1;
  }
  vk2drive::DataFolderSetAside aside;
  if (!vk2drive::FillDataFolder({{L"velkora.ini", kIni}, {L"velkora.usf", kUsers}})) return 2;
  if (!vk2.Start(vk2drive::MakeUnitInstall(L"shooter"), true) || !vk2.WaitUntilReady()) {
    std::printf("VK2 did not open: %s\n", vk2.Boxes().c_str());
    vk2.End();
    return 1;
  }
  if (!args.empty() && args[0] == "--call-bench") {
    CallBenchmark(vk2, args.size() > 1 ? std::stoi(args[1]) : 50);
  } else {
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, folder);
    PrintFigures("spot report to the card's mark", ShootTheLayout(vk2, folder));
    Check(vk2.Boxes().empty(), "no box: " + vk2.Boxes());
  }
  const DWORD exitCode = vk2.End();
  Check(exitCode == 1, "VK2 closed with 1, not " + std::to_string(exitCode));
  WSACleanup();
  std::printf("%s\n", failures == 0 ? "all held" : "some checks failed");
  return failures == 0 ? 0 : 1;
}
