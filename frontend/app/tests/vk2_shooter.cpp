// The scripted shooter: drives a VK2.exe on the emulated unit from outside, as a shooter at the
// unit would, through VK2's test server and the unit's control port.
//
//   vk2_shooter                      starts VK2 from an install folder beside this program with
//                                    fixture data, shoots the demonstration layout, checks what
//                                    VK2 shows, closes it; exit status 0 when all held
//   vk2_shooter --attach S C [DIR]   the same shots at a VK2 already running with the
//                                    demonstration layout (test server port S, unit control port
//                                    C); screenshots into DIR when given; VK2 is left running
//   vk2_shooter --installed DIR PDF  as the first form, with VK2 started from the folder an
//                                    installer made (DIR: nothing is copied into it), and then the
//                                    score card saved as the PDF file PDF through its section's
//                                    Save PDF (the shooter's name is outside Latin-1)
//
// The screenshots (vk2-start.png before the first target, vk2-after-pair.png with the pair's
// second shot shown, vk2-end.png once the session has ended, vk2-before-aim.png and
// vk2-aim-view.png around the aim view) have the 3D views' pictures put in
// by the X side: the program runs under scripts/compose-views.py. The pair's second shot stays on
// show until its clay's flight ends, so the unit holds that end back until the screenshot is
// taken.
//   vk2_shooter --shot-bench N       the layout N times on a VK2 started as in the first form
//   vk2_shooter --fault S C          a new thread of the running VK2 starts at an address no
//                                    memory holds and faults there, as in a crash: how
//                                    ./run.sh's check of VK2's end is tried (VK2_RUN_CHECK=crash)
//
// Every form prints its figures (median, 99th percentile): from the shooter's call to the
// launch reaching the unit, and from the unit's report of a spot to the card's mark of a hit
// target and to the clay's stop.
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
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/testing/dialog_harness.h"
#include "vk2_driving.h"

namespace {

using vk2drive::ChildById;
using vk2drive::IsArming;
using vk2drive::IsLaunch;
using vk2drive::RootMessage;
using vk2drive::StatusBarOf;
using vk2drive::Vk2Process;
using vk2drive::WaitFor;
using vk2drive::WindowTextOf;

constexpr DWORD kWaitMs = 90000;  // a loaded, emulated machine: generous, never the check itself

// The shooter is named with letters outside Latin-1 (UTF-8, as the users file holds text).
const char kShooterName[] =
    "\xC5\x81ucja \xC5\xBB"
    "ak";  // "Łucja Żak"
const std::string kUsers = std::string("User name: ") + kShooterName +
                           "\r\nUserID: 1\r\nUser eye height: 1.6500\r\nGun name: Miroku\r\nBarrel length: 0.7600\r\n";

// No release delays, no speech, results shown after each shot, the demonstration layout.
const std::string kIni =
    "ShooterToWall=3.5\r\nWindowLeft=0\r\nWindowTop=0\r\nWindowWidth=1000\r\nWindowHeight=740\r\n"
    "SuppressWarnings=1\r\nProjectionSetup=1\r\nSoftwareRendering=0\r\nWDFName=demonstration.wdf\r\nTarget="
    "1\r\nTrapDelay=0\r\n"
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
  bool hit;
};

struct TargetPlan {
  const char* name;
  Shot first;
  bool pair;
  Shot second;
  const char* card;  // the card once the target is marked
};

const TargetPlan kPlan[] = {
    {"going away", {1, 384, 320, 30, true}, false, {}, "/ _ _"},
    {"crossers on report", {1, 436, 305, 40, true}, true, {2, 436, 155, 40, false}, "/ 1 _"},
    {"left crosser", {1, 436, 155, 40, false}, false, {}, "/ 1 x"},
};

// The figures in ms: from the shooter's call to the launch reaching the unit; from the unit's
// report of a spot to the card's mark of a target that a hit ended (the result text is shown
// before the mark, by the same handler), and to the clay's stop on the unit for each hit.
struct Figures {
  std::vector<DWORD> toLaunch, toMark, toHit;
};

std::string SpotCommand(const Shot& s, long tick) {
  return "spot " + std::to_string(s.head) + " xy " + std::to_string(s.x) + " " + std::to_string(s.y) + " at " +
         std::to_string(tick);
}

// The moment the unit's flight clock reaches `tick`, when it reports a spot queued for it.
DWORD WhenReported(const Vk2Process& vk2, long tick) {
  DWORD at = GetTickCount();
  WaitFor(
      [&] {
        const long now = StateValue(vk2, "tick");
        at = GetTickCount();
        return now >= tick;
      },
      kWaitMs, 1);
  return at;
}

const wchar_t kViewClass[] = L"VkGraphView";  // the 3D views' windows, drawn by OpenGL

// The 3D views in the frame's view area (the panes of the splitter that holds them) that are
// shown, from the left, with their client areas on the screen.
struct Pane {
  HWND view;
  RECT client;
};
std::vector<Pane> ShownViewPanes(HWND frame, RECT* area) {
  std::vector<Pane> panes;
  SetRectEmpty(area);
  for (const vk::testing::ChildArea& v : vk::testing::VisibleChildrenOfClass(frame, kViewClass)) {
    HWND splitter = GetParent(v.window);
    wchar_t parentClass[64] = L"";
    GetClassNameW(splitter, parentClass, 64);
    if (std::wstring(parentClass) != L"VkSplitterWindowV") continue;
    GetClientRect(splitter, area);
    MapWindowPoints(splitter, nullptr, reinterpret_cast<POINT*>(area), 2);
    panes.push_back({v.window, v.client});
  }
  std::sort(panes.begin(), panes.end(), [](const Pane& a, const Pane& b) { return a.client.left < b.client.left; });
  return panes;
}

std::string Describe(const RECT& r) {
  return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + " at " + std::to_string(r.left) +
         "," + std::to_string(r.top);
}

// The views' panes as the display should have them: the main view alone filling the view area,
// or two views side by side sharing it.
void CheckViewPanes(HWND frame, size_t shown, const std::string& when) {
  std::string seen;
  // The frame lays its panes out on its own thread: a layout under way is given a moment.
  const bool held = WaitFor(
      [&] {
        RECT area;
        const std::vector<Pane> panes = ShownViewPanes(frame, &area);
        seen = "view area " + Describe(area) + ";";
        for (const Pane& p : panes) seen += " view " + Describe(p.client);
        bool ok = panes.size() == shown && !IsRectEmpty(&area);
        if (ok && shown == 1) ok = EqualRect(&panes[0].client, &area) != FALSE;
        if (ok && shown == 2)
          ok = panes[0].client.left == area.left && panes[1].client.right == area.right &&
               panes[0].client.right < panes[1].client.left && panes[0].client.top == area.top &&
               panes[1].client.bottom == area.bottom;
        return ok;
      },
      5000, 20);
  std::printf("  %s: %s\n", when.c_str(), seen.c_str());
  Check(held, when + ": " + (shown == 1 ? "the main view alone fills" : "two views side by side share") +
                  " the view area (" + seen + ")");
}

// A screenshot of VK2's window with its 3D views' pictures in it (put in by the X side).
void Screenshot(HWND frame, const std::string& folder, const char* name) {
  if (folder.empty() || frame == nullptr) return;
  const std::string path = folder + "\\" + name;
  std::string problem;
  const bool saved = vk::testing::SaveScreenshotWithViews(frame, kViewClass, path, &problem, kWaitMs);
  std::printf("  screenshot %s\n", path.c_str());
  Check(saved, "the screenshot " + path + " with its 3D views: " + problem);
}

// Whether a line of the unit's log stops a head (1 or 2): motion stop (0x05) with its bits.
bool StopsHead(const std::string& line, int head) {
  const vk2drive::UnitCommand c = vk2drive::ParseUnitCommand(line);
  return c.type == 0x05 && !c.payload.empty() && (c.payload[0] & (head == 1 ? 0x05 : 0x0a)) != 0;
}
int FindStop(const std::vector<std::string>& log, int head, int from) {
  for (int i = std::max(from, 0); i < static_cast<int>(log.size()); ++i)
    if (StopsHead(log[static_cast<size_t>(i)], head)) return i;
  return -1;
}

// Shoots the demonstration layout at a VK2 that shows it (screenshots into the folder, when one is
// given); adds the benchmark's figures.
void ShootTheLayout(Vk2Process& vk2, const std::string& screenshots, Figures& figures) {
  const std::string start = RootMessage(vk2.window, 111), stop = RootMessage(vk2.window, 113),
                    ended = RootMessage(vk2.window, 461);
  Check(!start.empty() && !stop.empty() && !ended.empty(), "messages 111, 113 and 461 in the message file");
  Check(vk2.Unit("log clear") == "ok\n.\n", "the unit's log cleared");
  Screenshot(vk2.window, screenshots, "vk2-start.png");
  Check(vk2.Command(32776) == "OK", "shoot layout taken");
  HWND startButton = ChildById(vk2.window, 1003);
  Check(WaitFor([&] { return WindowTextOf(startButton) == stop; }, kWaitMs, 100), "the session started");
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
    if (armed < 0) return;
    if (target.pair)
      Check(vk2.Unit("hold " + std::to_string(target.second.head) + " 1") == "ok\n.\n",
            "the end of the second clay's flight held");
    Check(vk2.Unit(SpotCommand(target.first, target.first.tick)) == "ok\n.\n", "spot queued");
    const std::string cardBefore = vk2.Card();
    const DWORD called = GetTickCount();
    Check(vk2.Unit("call") == "ok\n.\n", "call");
    int launch = -1;
    Check(WaitFor(
              [&] {
                log = vk2.UnitLog();
                return (launch = Find(log, IsLaunch, armed)) >= 0;
              },
              kWaitMs, 5),
          std::string(target.name) + ": launched by the call");
    if (launch < 0) return;
    figures.toLaunch.push_back(GetTickCount() - called);
    std::printf("  launched on head %d (%s)\n", LaunchedHead(log[static_cast<size_t>(launch)]),
                log[static_cast<size_t>(launch)].c_str());
    Check(LaunchedHead(log[static_cast<size_t>(launch)]) == target.first.head, "the first clay on the planned head");
    seen = launch + 1;
    DWORD reportedAt = WhenReported(vk2, target.first.tick);
    if (target.first.hit) {
      // A hit stops the clay on the unit at once.
      int stopped = -1;
      Check(WaitFor(
                [&] {
                  log = vk2.UnitLog();
                  return (stopped = FindStop(log, target.first.head, launch)) >= 0;
                },
                kWaitMs, 2),
            std::string(target.name) + ": the hit stops the clay");
      figures.toHit.push_back(GetTickCount() - reportedAt);
    }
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
      if (second < 0) return;
      const long launchedAt = StateValue(vk2, "tick");
      std::printf("  second clay launched on head %d at tick %ld\n", LaunchedHead(log[static_cast<size_t>(second)]),
                  launchedAt);
      Check(LaunchedHead(log[static_cast<size_t>(second)]) == target.second.head, "the second clay on its head");
      Check(vk2.Unit(SpotCommand(target.second, launchedAt + target.second.tick)) == "ok\n.\n", "second spot queued");
      seen = second + 1;
      reportedAt = WhenReported(vk2, launchedAt + target.second.tick);
      // The second shot shown: the second view beside the main one (the first shot).
      RECT area;
      Check(WaitFor([&] { return ShownViewPanes(vk2.window, &area).size() == 2; }, kWaitMs, 20),
            "the second shot shown beside the first");
      CheckViewPanes(vk2.window, 2, "the pair shot");
      Screenshot(vk2.window, screenshots, "vk2-after-pair.png");
      Check(vk2.Unit("hold " + std::to_string(target.second.head) + " 0") == "ok\n.\n",
            "the end of the second clay's flight let go");
    }
    // The mark: the card changes once; then it must be the planned one.
    std::string card;
    WaitFor(
        [&] {
          card = vk2.Card();
          return card != cardBefore;
        },
        kWaitMs, 2);
    const DWORD markedAt = GetTickCount();
    // A target a hit ended is marked at once; a miss waits for the clay's end.
    if (!target.pair && target.first.hit && card != cardBefore) figures.toMark.push_back(markedAt - reportedAt);
    std::printf("  card: %s (before: %s)\n", card.c_str(), cardBefore.c_str());
    Check(card == target.card, std::string(target.name) + ": the card shows \"" + target.card + "\"");
    // The target ended only after the unit's end of every flight: each launched head stopped.
    log = vk2.UnitLog();
    for (int head : {target.first.head, target.pair ? target.second.head : 0})
      if (head != 0)
        Check(FindStop(log, head, launch) >= 0,
              std::string(target.name) + ": head " + std::to_string(head) + " stopped before the mark");
    Check((StateValue(vk2, "motion", 16) & 0x0c) == 0, "no head flies once the target is marked");
    // Both shots stay shown side by side until the next call.
    if (target.pair) CheckViewPanes(vk2.window, 2, "after the pair's mark");
    if (failures > 0) return;  // what follows would only wait on what cannot come
  }
  // The round is over: the session ends.
  Check(WaitFor([&] { return WindowTextOf(startButton) == start; }, kWaitMs, 100), "the session ended");
  std::string status;
  Check(WaitFor([&] { return (status = WindowTextOf(StatusBarOf(vk2.window))) == ended; }, kWaitMs, 100),
        "the status bar says the session has ended");
  std::printf("status bar: %s\ncard: %s\n", status.c_str(), vk2.Card().c_str());
  Check(vk2.Card() == kPlan[2].card, "the card stays");
  CheckViewPanes(vk2.window, 1, "after the session");
  Screenshot(vk2.window, screenshots, "vk2-end.png");
}

// The pixels of an area of a saved screenshot (0xAARRGGBB, row by row); empty when it cannot be read.
std::vector<unsigned> PixelsOf(const std::string& path, const RECT& area) {
  std::vector<unsigned> pixels;
  wchar_t wide[MAX_PATH] = L"";
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
  Gdiplus::Bitmap picture(wide);
  if (picture.GetLastStatus() != Gdiplus::Ok) return pixels;
  for (LONG y = area.top; y < area.bottom; ++y)
    for (LONG x = area.left; x < area.right; ++x) {
      Gdiplus::Color c;
      picture.GetPixel(static_cast<INT>(x), static_cast<INT>(y), &c);
      pixels.push_back(c.GetValue());
    }
  return pixels;
}

// The aim marks' red (the library world's "Aim2": RGB 250, 80, 40, lit): red well above green and blue.
bool IsAimRed(unsigned argb) {
  const unsigned r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  return r >= 0x60 && r > 2 * g && r > 2 * b;
}

// The aim view (32779, from the menu) takes the main view's camera to the shooter's stand, turns it
// and puts the aim marks into the scene; no model of the demonstration animates, so the view is back
// at the stand view by the aim timer's first tick, with the line of sight's red mark ahead of the
// shooter where the sky was. Screenshots vk2-before-aim.png and vk2-aim-view.png.
void AimViewPutsItsMarkIntoTheMainView(Vk2Process& vk2, const std::string& folder) {
  RECT area{};
  const std::vector<Pane> panes = ShownViewPanes(vk2.window, &area);
  Check(!panes.empty(), "the main view is shown");
  if (panes.empty() || folder.empty()) return;
  RECT frame{};
  GetWindowRect(vk2.window, &frame);
  RECT view = panes[0].client;
  OffsetRect(&view, -frame.left, -frame.top);
  Screenshot(vk2.window, folder, "vk2-before-aim.png");
  const std::vector<unsigned> before = PixelsOf(folder + "\\vk2-before-aim.png", view);
  Check(!before.empty(), "the main view's pixels before the aim view");
  const size_t redBefore = static_cast<size_t>(std::count_if(before.begin(), before.end(), IsAimRed));
  PostMessageW(vk2.window, WM_COMMAND, 32779, 0);
  Check(!vk2.Status().empty(), "the aim view command handled");
  // The views draw 25 times a second: the next pictures show the mark.
  size_t turnedRed = 0, changed = 0;
  for (int attempt = 0; attempt < 5 && turnedRed == 0; ++attempt) {
    Sleep(200);
    Screenshot(vk2.window, folder, "vk2-aim-view.png");
    const std::vector<unsigned> after = PixelsOf(folder + "\\vk2-aim-view.png", view);
    turnedRed = changed = 0;
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
      changed += before[i] != after[i] ? 1 : 0;
      turnedRed += !IsAimRed(before[i]) && IsAimRed(after[i]) ? 1 : 0;
    }
  }
  std::printf("the aim view changed %u of the main view's %u pixels, %u to the aim mark's red (%u red before)\n",
              static_cast<unsigned>(changed), static_cast<unsigned>(before.size()), static_cast<unsigned>(turnedRed),
              static_cast<unsigned>(redBefore));
  Check(turnedRed > 0, "the aim view's mark shows in the main view");
}

std::wstring Wide(const std::string& text) {
  wchar_t wide[MAX_PATH] = L"";
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide, MAX_PATH);
  return wide;
}

// The score card saved as PDF as its section's Save PDF button asks (the header sends the
// button's bit to the card's window), the save box answered with pdf; the file once it is whole.
std::string SaveCardAsPdf(const Vk2Process& vk2, const std::wstring& pdf) {
  constexpr UINT kSectionButton = WM_USER + 80;
  constexpr WPARAM kSavePdfButton = 0x4000;
  const HWND card = vk2drive::ChildByClass(vk2.window, L"VkScoreCardView");
  Check(card != nullptr, "the score card's window");
  if (card == nullptr) return "";
  PostMessageW(card, kSectionButton, kSavePdfButton, 1);
  std::string bytes;
  const std::string end = "%%EOF\n";
  Check(WaitFor(
            [&] {
              bytes = vk2drive::ReadFileBytes(pdf);
              return bytes.size() > end.size() && bytes.compare(bytes.size() - end.size(), end.size(), end) == 0;
            },
            kWaitMs, 100),
        "the score card saved as a whole PDF file");
  return bytes;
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

// A thread of the window's process that starts at the lowest page, which no memory holds: the
// process faults as in a crash. True when the thread was made.
bool FaultIn(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  HANDLE process = OpenProcess(
      PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE,
      FALSE, id);
  if (process == nullptr) {
    std::printf("VK2's process %lu could not be opened (%lu)\n", id, GetLastError());
    return false;
  }
  constexpr ULONG_PTR kNowhere = 0x10;
  HANDLE thread =
      CreateRemoteThread(process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(kNowhere), nullptr, 0, nullptr);
  const DWORD error = GetLastError();
  CloseHandle(process);
  if (thread == nullptr) {
    std::printf("no thread could be made in VK2's process %lu (%lu)\n", id, error);
    return false;
  }
  CloseHandle(thread);
  std::printf("a thread of VK2's process %lu faults\n", id);
  return true;
}

void PrintAllFigures(const Figures& figures) {
  PrintFigures("call to launch", figures.toLaunch);
  PrintFigures("spot report to the card's mark (a hit)", figures.toMark);
  PrintFigures("spot report to the clay's stop (a hit)", figures.toHit);
}

}  // namespace

int main(int argc, char** argv) {
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return 2;
  Gdiplus::GdiplusStartupInput gdiplusInput;
  ULONG_PTR gdiplus = 0;
  if (Gdiplus::GdiplusStartup(&gdiplus, &gdiplusInput, nullptr) != Gdiplus::Ok) return 2;
  const std::vector<std::string> args(argv + 1, argv + argc);
  Vk2Process vk2;
  // A VK2 already running: its test server's port and its unit's control port.
  if (!args.empty() && (args[0] == "--attach" || args[0] == "--fault")) {
    if (args.size() < 3) return 2;
    vk2.server = static_cast<unsigned short>(std::stoi(args[1]));
    vk2.control = static_cast<unsigned short>(std::stoi(args[2]));
    if (!vk2.Attach()) {
      std::printf("no VK2 answers on port %s\n", args[1].c_str());
      return 1;
    }
    if (args[0] == "--fault") return FaultIn(vk2.window) ? 0 : 1;
    Figures figures;
    ShootTheLayout(vk2, args.size() > 3 ? args[3] : "", figures);
    PrintAllFigures(figures);
    return failures == 0 ? 0 : 1;
  }
  vk2drive::DataFolderSetAside aside;
  if (!vk2drive::FillDataFolder({{L"velkora.ini", kIni}, {L"velkora.usf", kUsers}})) return 2;
  // An installed VK2 runs from its own folder: the box log and the answers stay beside this program.
  const bool installed = args.size() >= 3 && args[0] == "--installed";
  std::wstring install, pdf;
  if (installed) {
    install = Wide(args[1]);
    if (install.back() != L'\\') install += L'\\';
    pdf = Wide(args[2]);
    DeleteFileW(pdf.c_str());
    vk2.logFolder = vk2drive::ProgramFolder();
    vk2.answers = vk2.logFolder + L"installed-answers.txt";
    if (!vk2drive::WriteFileBytes(vk2.answers, "save\t" + args[2] + "\r\n")) return 2;
  } else {
    install = vk2drive::MakeUnitInstall(L"shooter");
  }
  if (!vk2.Start(install, true) || !vk2.WaitUntilReady()) {
    std::printf("VK2 did not open: %s\n", vk2.Boxes().c_str());
    vk2.End();
    return 1;
  }
  // The layout once with screenshots in the current folder, or again and again for the figures.
  const int runs = !args.empty() && args[0] == "--shot-bench" ? (args.size() > 1 ? std::stoi(args[1]) : 10) : 1;
  char folder[MAX_PATH] = "";
  GetCurrentDirectoryA(MAX_PATH, folder);
  Figures figures;
  for (int run = 0; run < runs && failures == 0; ++run) ShootTheLayout(vk2, runs == 1 ? folder : "", figures);
  PrintAllFigures(figures);
  if (runs == 1 && failures == 0) AimViewPutsItsMarkIntoTheMainView(vk2, folder);
  if (installed && failures == 0) {
    const std::string bytes = SaveCardAsPdf(vk2, pdf);
    std::printf("the score card saved as %s: %u bytes\n", args[2].c_str(), static_cast<unsigned>(bytes.size()));
    // The save box was the one asked.
    const std::vector<std::string> lines = vk2drive::Lines(vk2.Boxes());
    Check(lines.size() == 1 && lines[0].rfind("save\t", 0) == 0, "only the save box: " + vk2.Boxes());
  } else {
    Check(vk2.Boxes().empty(), "no box: " + vk2.Boxes());
  }
  const DWORD exitCode = vk2.End();
  Check(exitCode == 1, "VK2 closed with 1, not " + std::to_string(exitCode));
  WSACleanup();
  Gdiplus::GdiplusShutdown(gdiplus);
  std::printf("%s\n", failures == 0 ? "all held" : "some checks failed");
  return failures == 0 ? 0 : 1;
}
