// Training plans in VK2.exe under Wine, on the real engine library and the emulated unit, driven
// from outside: "/Exercise" on the command line imports a plan and opens it, the exercise form's
// start button runs its exercise, the shooter's call launches each target, a shot beside the clay
// reaches the score card, and the start button stops it again; the projector window beside it gets
// the exercise's shot spread. A hostile plan opens with its values held to the editors' ranges.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/dialog_harness.h"
#include "vk2_driving.h"

namespace {

using vk2drive::IsArming;
using vk2drive::IsLaunch;
using vk2drive::Vk2Process;
using vk2drive::WaitFor;

const char kTrainingUsers[] =
    "User name: Ann\r\nUserID: 1\r\nUser eye height: 1.6500\r\nGun name: Miroku\r\nBarrel length: 0.7600\r\n";

const std::string kTrainingIni =
    "ShooterToWall=3.5\r\nWindowLeft=0\r\nWindowTop=0\r\nWindowWidth=1000\r\nWindowHeight=740\r\n"
    "SuppressWarnings=1\r\nProjectionSetup=1\r\nSoftwareRendering=0\r\nWDFName=demonstration.wdf\r\nTarget="
    "1\r\nTrapDelay=0\r\n"
    "RandomLaunchDelay=0\r\nVoiceReleaseDelay=0\r\nSpeechLevel=0\r\nShowShotResultsMode=1\r\nViewState=3\r\n"
    "SideBarState=4\r\nFrontViewVisible=0\r\nProjViewState=1\r\nProjViewLeft=0\r\nProjViewTop=760\r\n"
    "ProjViewWidth=640\r\nProjViewHeight=260\r\nProjectionViewStyle=1\r\n";

// A trap plan of one random-angle exercise from stand 3, its angles within 20 degrees of the
// centre line; no release delay.
const char kAnglesPlan[] =
    "\xEF\xBB\xBF\r\nName: Angles\r\nPlanType: 1\r\nNumStands: 5\r\n-- Exercise\r\nName: Random angles\r\n"
    "ExerciseType: 1\r\nStand: 3\r\nCentreLine: 0\r\nTrapAngle: 20\r\nMinReleaseDelay: 0\r\nMaxReleaseDelay: 0\r\n";

// A received plan asking for what no editor could make: an hour's release delay on every target,
// clays at a billion times their speed, angles round the clock, a wind span that overflows.
const char kHostilePlan[] =
    "\xEF\xBB\xBF\r\nName: Hostile\r\nPlanType: 1\r\nNumStands: 5\r\n-- Exercise\r\nName: An hour a target\r\n"
    "ExerciseType: 1\r\nStand: 3\r\nTargetSpeed: 1000000000\r\nCentreLine: -1000000\r\nTrapAngle: 1000000\r\n"
    "MinReleaseDelay: 3600\r\nMaxReleaseDelay: 3000000000\r\nWindDirectionMin: -2147483648\r\n"
    "WindDirectionMax: 2147483647\r\n";

// The exercise form's start button: the 1001 whose dialog has the round (1291) and the lamp (1522).
BOOL CALLBACK FindExerciseFormButton(HWND child, LPARAM data) {
  if (GetDlgCtrlID(child) != 1001) return TRUE;
  const HWND parent = GetParent(child);
  if (GetDlgItem(parent, 1291) == nullptr || GetDlgItem(parent, 1522) == nullptr) return TRUE;
  *reinterpret_cast<HWND*>(data) = child;
  return FALSE;
}
HWND ExerciseFormButton(HWND frame) {
  HWND found = nullptr;
  EnumChildWindows(frame, FindExerciseFormButton, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The texts of VK2's 3D views that show a result panel (a view answers its shown panel as its
// window text).
BOOL CALLBACK CollectViewTexts(HWND child, LPARAM data) {
  wchar_t name[64] = {};
  GetClassNameW(child, name, 64);
  if (std::wstring(name) != L"VkGraphView") return TRUE;
  const std::string text = vk2drive::WindowTextOf(child);
  if (text.rfind("Shot ", 0) == 0 || text.find("(13)") != std::string::npos)
    reinterpret_cast<std::vector<std::string>*>(data)->push_back(text);
  return TRUE;
}
std::vector<std::string> ResultTexts(HWND frame) {
  std::vector<std::string> texts;
  EnumChildWindows(frame, CollectViewTexts, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// The exercise's angle that a judged shot's text ends with: "... (12.3)".
bool EndsWithAngle(const std::string& text, double* angle) {
  const size_t open = text.rfind('(');
  if (open == std::string::npos || text.back() != ')') return false;
  char* end = nullptr;
  const std::string inside = text.substr(open + 1, text.size() - open - 2);
  *angle = std::strtod(inside.c_str(), &end);
  return end != nullptr && *end == 0 && inside.find('.') != std::string::npos;
}

std::string TitleOf(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  char out[1024] = {};
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr);
  return out;
}

class Vk2Training : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
  }
  static void TearDownTestSuite() { WSACleanup(); }

  // VK2 started with the arguments, the data folder holding the shooter and the settings.
  void Start(const std::wstring& install, const std::wstring& arguments) {
    ASSERT_TRUE(vk2drive::FillDataFolder({{L"velkora.ini", kTrainingIni}, {L"velkora.usf", kTrainingUsers}}));
    ASSERT_TRUE(vk2.Start(install, true, arguments));
    ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  }
  // The data folder's files whose names start with the prefix (not its folders: "IMP" matches the
  // "Imported" folder other programs' tests leave in the shared prefix).
  static std::vector<std::wstring> DataFiles(const std::wstring& prefix) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((vk2drive::DataFolder() + prefix + L"*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
    while (FindNextFileW(h, &fd));
    FindClose(h);
    return names;
  }
  static int Find(const std::vector<std::string>& log, bool (*match)(const std::string&), int from = 0) {
    return vk2drive::FindLine(log, match, from);
  }
  std::string Log() const { return vk2drive::UnitLogText(vk2); }
  // Waits for the card to hold `shots` marks (left in *card) and then for a view's result text:
  // the first one shown, empty when none came.
  std::string JudgedShot(size_t shots, std::string* card, int cardMs, int textMs) {
    EXPECT_TRUE(WaitFor(
        [&] {
          *card = vk2.Card();
          return card->size() == shots;
        },
        cardMs, 100))
        << *card;
    std::vector<std::string> texts;
    EXPECT_TRUE(WaitFor(
        [&] {
          texts = ResultTexts(vk2.window);
          return !texts.empty();
        },
        textMs, 100));
    return texts.empty() ? std::string() : texts.front();
  }

  Vk2Process vk2;
};

// "/Exercise" with a random-angle plan: imported as IMP<day><month><year>-1.vkx and its exercise
// shown on the exercise form; its start button runs it: each target is played, the call launches
// it, the shot is judged against the exercise's trap (a hit or a miss whose text names the
// exercise's angle) and marks the card; the button again stops it and shows "Start" (160).
TEST_F(Vk2Training, AnExercisePlanFromTheCommandLineIsImportedShotAndStopped) {
  const std::wstring install = vk2drive::MakeUnitInstall(L"training");
  const std::wstring planPath = install + L"angles.vkx";
  ASSERT_TRUE(vk2drive::WriteFileBytes(planPath, kAnglesPlan));
  Start(install, L"/Exercise \"" + planPath + L"\"");
  const std::vector<std::wstring> imported = DataFiles(L"IMP");
  ASSERT_EQ(imported.size(), 1u);
  EXPECT_EQ(imported[0].substr(imported[0].size() - 6), L"-1.vkx");

  const HWND button = ExerciseFormButton(vk2.window);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(button) != FALSE; }, 30000, 50))
      << "the exercise form is shown; " << vk2.Status() << " / " << TitleOf(vk2.window);
  std::printf("title: %s\nstatus: %s\n", TitleOf(vk2.window).c_str(), vk2.Status().c_str());
  const std::string start = vk2drive::RootMessage(vk2.window, 160);
  EXPECT_EQ(vk2drive::WindowTextOf(button), start);
  EXPECT_NE(vk2.Status().find("L:"), std::string::npos);

  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  PostMessageW(button, BM_CLICK, 0, 0);
  std::string card;
  for (int target = 1; target <= 3; ++target) {
    SCOPED_TRACE(target);
    // Played and armed: a shot 3 m beside the clay, then the call launches it.
    ASSERT_TRUE(vk2.WaitForArmedOnHeldClock(120000))
        << Log() << "\nunit: " << vk2.Unit("state") << "\nboxes: " << vk2.Boxes()
        << "\nbutton: " << vk2drive::WindowTextOf(button) << "\nstatus: " << vk2.Status();
    if (target == 1) {
      // The exercise's start computed the projector's shot spread on the exercise's layout: the
      // extent of its one trap (the training layouts throw from 50, 50, 0.5), not the start
      // layout's.
      const std::string report =
          vk2.Serve("projector\r\n", [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
      EXPECT_NE(report.find(" extent=50.00,50.00,0.50"), std::string::npos) << report;
    }
    ASSERT_EQ(vk2.Unit("spot 1 xy 436 155 at 30"), "ok\n.\n");
    ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
    EXPECT_TRUE(WaitFor([&] { return Find(vk2.UnitLog(), IsLaunch) >= 0; }, 60000, 50)) << Log();
    ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
    // The shot is judged on the exercise's trap as the unit played it, not refused as out of the
    // room's range (13): "Shot 1: Missed - ... (angle)", the angle within the plan's 20 degrees.
    const std::string text = JudgedShot(static_cast<size_t>(target), &card, 120000, 30000);
    ASSERT_FALSE(text.empty());
    std::printf("target %d: %s\n", target, text.c_str());
    EXPECT_EQ(text.rfind("Shot 1: ", 0), 0u) << text;
    EXPECT_EQ(text.find("(13)"), std::string::npos) << text;
    double angle = 99;
    EXPECT_TRUE(EndsWithAngle(text, &angle)) << text;
    EXPECT_LE(std::fabs(angle), 20.0) << text;
    const char mark = card.empty() ? ' ' : card.back();
    EXPECT_TRUE(mark == 'x' || mark == '/') << card;
    EXPECT_EQ(text.find(mark == '/' ? "Missed" : "Hit"), std::string::npos) << text << " / " << card;
  }
  std::string problem;
  EXPECT_TRUE(vk::testing::SaveScreenshotWithViews(vk2.window, L"VkGraphView", "vk2_training.png", &problem, 90000))
      << problem;
  PostMessageW(button, BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return vk2drive::WindowTextOf(button) == start; }, 60000, 50));
  EXPECT_EQ(vk2.Card(), card);
  EXPECT_EQ(vk2.Boxes(), "");
}

// "/Exercise" with the hostile plan: the form shows its values held to the editors' ranges (the
// speed factor 5.00, the angle 60.00) as soon as it shows, the program answers at once, and a
// target launches 20 s after the call (the longest delay an editor gives), not an hour later, and
// its shot reaches the card.
TEST_F(Vk2Training, AHostilePlanFromTheCommandLineOpensWithItsValuesHeld) {
  const std::wstring install = vk2drive::MakeUnitInstall(L"training");
  const std::wstring planPath = install + L"hostile.vkx";
  ASSERT_TRUE(vk2drive::WriteFileBytes(planPath, kHostilePlan));
  Start(install, L"/Exercise \"" + planPath + L"\"");
  const HWND button = ExerciseFormButton(vk2.window);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(button) != FALSE; }, 30000, 50)) << vk2.Boxes();
  const HWND form = GetParent(button);
  EXPECT_EQ(vk2drive::WindowTextOf(GetDlgItem(form, 1045)), "5.00");
  EXPECT_EQ(vk2drive::WindowTextOf(GetDlgItem(form, 1163)), "60.00");
  const DWORD asked = GetTickCount();
  EXPECT_NE(vk2.Status().find("L:"), std::string::npos);
  const DWORD answered = GetTickCount() - asked;
  // A quarter of a second was seen under the emulator; a loaded machine may take longer.
  std::printf("status answered in %lu ms\n", answered);
  EXPECT_LT(answered, 5000u);

  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  PostMessageW(button, BM_CLICK, 0, 0);
  ASSERT_TRUE(vk2.WaitForArmedOnHeldClock(120000)) << Log() << "\nboxes: " << vk2.Boxes();
  ASSERT_EQ(vk2.Unit("spot 1 xy 436 155 at 30"), "ok\n.\n");
  const DWORD called = GetTickCount();
  ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
  EXPECT_TRUE(WaitFor([&] { return Find(vk2.UnitLog(), IsLaunch) >= 0; }, 90000, 50)) << Log();
  const DWORD delay = GetTickCount() - called;
  std::printf("launched %lu ms after the call\n", delay);
  EXPECT_GE(delay, 19000u);
  // The session goes on: the shot reaches the card, and its text names the angle (within the held
  // centre line of -60 and 60 degrees either side) or, with the clay out of the room at five
  // times its speed, says so (13).
  std::string card;
  const std::string text = JudgedShot(1, &card, 120000, 60000);
  ASSERT_FALSE(text.empty());
  std::printf("judged: %s\n", text.c_str());
  double angle = 0;
  if (EndsWithAngle(text, &angle)) {
    EXPECT_GE(angle, -120.0) << text;
    EXPECT_LE(angle, 0.0) << text;
  } else {
    EXPECT_NE(text.find("(13)"), std::string::npos) << text;
  }
  PostMessageW(button, BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return vk2drive::WindowTextOf(button) == vk2drive::RootMessage(vk2.window, 160); }, 60000));
  EXPECT_EQ(vk2.Boxes(), "");
}

// "/Exercise" of a file that is not there: the import's box 133 (the plans dialog's) and nothing
// else; the layout stays the one VK2 started with.
// The same VK2 then takes the trap exercises command (32904, sent as no menu item or key sends
// it): the editor (template 249) opens named after the layout, and its OK keeps the new plan
// among the data folder's plans; the layout is the one before.
TEST_F(Vk2Training, AMissingPlanShowsTheImportBoxAndChangesNothing) {
  const std::wstring install = vk2drive::MakeUnitInstall(L"training");
  vk2.answers = install + L"answers.txt";
  ASSERT_TRUE(vk2drive::WriteFileBytes(vk2.answers, "249\t1264=Crossers\t1044=0\t1163=17\t1\r\n"));
  Start(install, L"/Exercise \"" + install + L"missing.vkx\"");
  const std::string boxes = vk2.Boxes();
  EXPECT_NE(boxes.find("missing.vkx"), std::string::npos) << boxes;
  EXPECT_TRUE(DataFiles(L"IMP").empty());
  const HWND button = ExerciseFormButton(vk2.window);
  EXPECT_TRUE(button == nullptr || IsWindowVisible(button) == FALSE);
  const std::string before = vk2.Status();
  EXPECT_NE(before.find("L:"), std::string::npos);

  const std::string layout = before.substr(2, before.find('\n') - 2);
  ASSERT_FALSE(layout.empty()) << before;
  ASSERT_EQ(vk2.Command(32904), "OK");
  // The plan the editor kept: the layout's name, the exercise named in the editor.
  std::wstring planFile;
  std::string plan;
  EXPECT_TRUE(WaitFor(
      [&] {
        for (const std::wstring& name : DataFiles(L"")) {
          if (name.size() < 4 || name.substr(name.size() - 4) != L".vkx") continue;
          plan = vk2drive::ReadFileBytes(vk2drive::DataFolder() + name);
          if (plan.find("Name: Crossers") == std::string::npos) continue;
          planFile = vk2drive::DataFolder() + name;
          return true;
        }
        return false;
      },
      60000, 100))
      << vk2.Boxes();
  EXPECT_NE(plan.find("Name: " + layout + "\r\n"), std::string::npos) << plan;
  EXPECT_NE(plan.find("PlanType: 1"), std::string::npos) << plan;
  const std::string after = vk2.Boxes().substr(boxes.size());
  EXPECT_EQ(after.rfind("dialog\t", 0), 0u) << after;
  EXPECT_NE(after.find("\t249\r\n"), std::string::npos) << after;
  EXPECT_EQ(after.find("box\t"), std::string::npos) << after;
  EXPECT_EQ(vk2.Status().substr(0, before.find('\n')), before.substr(0, before.find('\n')));
  if (!planFile.empty()) DeleteFileW(planFile.c_str());
}

}  // namespace
