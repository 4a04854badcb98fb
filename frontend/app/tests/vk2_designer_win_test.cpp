// The course designer in VK2.exe under Wine, on the real engine and the emulated unit, driven
// from outside through the test server: "command 32877" on the shipped New Layout opens the
// design view and the tool panel, "command 32955" closes it (question 401 answered Yes by the box
// log) after saving "CDLayouts\new-layout-(Custom).wdf", which the frame then loads; opened again
// and closed unchanged, no box is shown. Its side bar's show-target plays on the projector window
// too while the projector shows the targets (the window's animation runs with the flight). A
// hostile layout chosen in the layout chooser opens in the designer with its far tree and its
// trap's sway held to the designer's ranges.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data_folder_aside.h"
#include "platform/testing/dialog_harness.h"
#include "vk2_driving.h"

namespace {

using vk2drive::Vk2Process;
using vk2drive::WaitFor;

// The projector window shown at the start and showing the targets ("ArcadeOptions" 0xC).
const char kDesignerIni[] =
    "ShooterToWall=3.5\r\nWindowLeft=3000\r\nWindowTop=0\r\nWindowWidth=1000\r\nWindowHeight=700\r\n"
    "SuppressWarnings=1\r\nSoftwareRendering=0\r\nTarget=1\r\nImperialMeasures=0\r\nWDFName=new-layout.wdf\r\n"
    "ProjectionSetup=1\r\nProjViewState=1\r\nProjViewLeft=40\r\nProjViewTop=40\r\nProjViewWidth=640\r\n"
    "ProjViewHeight=480\r\nProjectionViewStyle=1\r\nArcadeOptions=12\r\n";
const char kDesignerUsers[] =
    "User name: Ann\r\nUserID: 1\r\nUser eye height: 1.6500\r\nGun name: Miroku\r\nBarrel length: 0.7600\r\n";

HWND ChildOfClass(HWND parent, const wchar_t* className) {
  struct Find {
    const wchar_t* name;
    HWND found;
  } find{className, nullptr};
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM p) WINAPI -> BOOL {
        auto* f = reinterpret_cast<Find*>(p);
        wchar_t name[64] = L"";
        GetClassNameW(w, name, 64);
        if (std::wstring(name) != f->name) return TRUE;
        f->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return text;
}

// The side bar's target list page: the dialog with the list (1365) and its show button (1642).
HWND TargetListPage(HWND frame) {
  struct Find {
    HWND found;
  } find{nullptr};
  EnumChildWindows(
      frame,
      [](HWND w, LPARAM p) WINAPI -> BOOL {
        if (GetDlgItem(w, 1365) == nullptr || GetDlgItem(w, 1642) == nullptr) return TRUE;
        reinterpret_cast<Find*>(p)->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

int Count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

class Vk2Designer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
  }
  static void TearDownTestSuite() { WSACleanup(); }
  Vk2Process vk2;
};

TEST_F(Vk2Designer, Command32877OpensTheNewLayoutAnd32955SavesItIntoCDLayoutsAndLoadsIt) {
  ASSERT_TRUE(vk2drive::FillDataFolder({{L"velkora.ini", kDesignerIni}, {L"velkora.usf", kDesignerUsers}}));
  const std::wstring saved = vk2drive::DataFolder() + L"CDLayouts\\new-layout-(Custom).wdf";
  DeleteFileW(saved.c_str());
  ASSERT_TRUE(vk2.Start(vk2drive::MakeUnitInstall(L"designer")));
  ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  ASSERT_NE(Lower(vk2.Status()).find("l:new layout"), std::string::npos) << vk2.Status();

  ASSERT_EQ(vk2.Command(32877), "OK");
  HWND view = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (view = ChildOfClass(vk2.window, L"LayoutDesignView")) != nullptr; }, 30000))
      << vk2.Boxes();
  // Found as soon as it exists: the frame lays it out a moment later.
  ASSERT_TRUE(WaitFor(
      [&] {
        RECT r{};
        GetClientRect(view, &r);
        return IsWindowVisible(view) != FALSE && r.right > 0;
      },
      10000));
  {
    // For the hostile layout's case below: how soon the window thread answers here.
    const DWORD asked = GetTickCount();
    EXPECT_FALSE(vk2.Status().empty());
    std::printf("status answered in %lu ms with the designer open\n", GetTickCount() - asked);
  }
  // The view's overlay and 3D world, once the view has made them.
  EXPECT_TRUE(WaitFor([&] { return ChildOfClass(view, L"Overlay") != nullptr; }, 10000));
  EXPECT_TRUE(WaitFor([&] { return ChildOfClass(view, L"VkDesignerWorld") != nullptr; }, 10000));
  RECT area{};
  GetClientRect(view, &area);
  for (HWND w = view; w != nullptr && w != vk2.window; w = GetParent(w)) {
    RECT r{};
    GetWindowRect(w, &r);
    wchar_t name[64] = L"";
    GetClassNameW(w, name, 64);
    std::printf("%ls %ld,%ld %ldx%ld visible %d\n", name, r.left, r.top, r.right - r.left, r.bottom - r.top,
                IsWindowVisible(w));
  }
  EXPECT_GT(area.right, 200);
  EXPECT_GT(area.bottom, 200);
  std::string title;
  EXPECT_TRUE(WaitFor(
      [&] {
        title = vk2drive::WindowTextOf(vk2.window);
        return Lower(title).find("new layout (custom)") != std::string::npos;
      },
      30000))
      << title;
  const std::wstring folder = vk2drive::ProgramFolder();
  const std::string shot = std::string(folder.begin(), folder.end()) + "vk2_designer_new_layout.png";
  EXPECT_TRUE(vk::testing::SaveScreenshot(vk2.window, shot)) << shot;

  // The side bar shows the first target: the unit launches it, and so does the projector window,
  // whose animation runs with the flight until the flight's end stops it (its measured rate).
  const auto projector = [&] {
    return vk2.Serve("projector\r\n", [](const std::string& r) { return r.find("\n.\n") != std::string::npos; });
  };
  std::string report = projector();
  EXPECT_NE(report.find("shown=1"), std::string::npos) << report;
  EXPECT_EQ(vk2drive::ReportValue(report, "fps"), 0) << report;
  const HWND targets = TargetListPage(vk2.window);
  ASSERT_NE(targets, nullptr);
  SendDlgItemMessageW(targets, 1365, LB_SETCURSEL, 0, 0);
  ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
  PostMessageW(targets, WM_COMMAND, MAKEWPARAM(1642, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(targets, 1642)));
  EXPECT_TRUE(WaitFor(
      [&] {
        for (const std::string& line : vk2.UnitLog())
          if (vk2drive::IsLaunch(line)) return true;
        return false;
      },
      60000, 50))
      << vk2.Unit("log");
  EXPECT_TRUE(WaitFor(
      [&] {
        report = projector();
        return vk2drive::ReportValue(report, "fps") > 0;
      },
      60000, 200))
      << report;

  // Close: never saved, so 401 is asked; its first button (Yes) saves, then the frame loads it.
  const int boxesBefore = Count(vk2.Boxes(), "\n");
  ASSERT_EQ(vk2.Command(32955), "OK");
  ASSERT_TRUE(WaitFor([&] { return GetFileAttributesW(saved.c_str()) != INVALID_FILE_ATTRIBUTES; }, 30000))
      << vk2.Boxes();
  ASSERT_TRUE(WaitFor([&] { return ChildOfClass(vk2.window, L"LayoutDesignView") == nullptr; }, 30000)) << vk2.Boxes();
  EXPECT_EQ(Count(vk2.Boxes(), "\n"), boxesBefore + 1) << vk2.Boxes();
  EXPECT_NE(vk2.Boxes().find("save it before closing"), std::string::npos) << vk2.Boxes();
  const std::string bytes = vk2drive::ReadFileBytes(saved);
  ASSERT_FALSE(bytes.empty());
  EXPECT_NE(static_cast<unsigned char>(bytes[0]), 0xEF) << "UTF-8 without a byte-order mark";
  EXPECT_EQ(bytes.substr(0, 10), "#Version 4");
  EXPECT_NE(bytes.find("#Target \"Target 1\""), std::string::npos) << bytes;
  ASSERT_TRUE(WaitFor([&] { return Lower(vk2.Status()).find("l:new layout (custom)") != std::string::npos; }, 30000))
      << vk2.Status();

  // Opened again and closed unchanged: no box.
  const int boxesAfterSave = Count(vk2.Boxes(), "\n");
  ASSERT_EQ(vk2.Command(32877), "OK");
  ASSERT_TRUE(WaitFor([&] { return ChildOfClass(vk2.window, L"LayoutDesignView") != nullptr; }, 30000));
  ASSERT_EQ(vk2.Command(32955), "OK");
  ASSERT_TRUE(WaitFor([&] { return ChildOfClass(vk2.window, L"LayoutDesignView") == nullptr; }, 30000)) << vk2.Boxes();
  EXPECT_EQ(Count(vk2.Boxes(), "\n"), boxesAfterSave) << vk2.Boxes();
  EXPECT_EQ(vk2drive::ReadFileBytes(saved), bytes);
  EXPECT_EQ(vk2.End(), 1u);
}

// A shared layout no designer could make: a tree 1e8 m out, a trap swaying a billion degrees.
const char kHostileLayout[] =
    "#Version 4 \r\n#Options uselibrary, editable \r\n#Limits 0,10,0,0 \r\n#Info A far tree\r\n"
    "InitialiseWorld \r\n"
    "Trap 1,\"Sway\",0.00,10.00,0.50,0.00,40.00,0.50,0,20.00,20.00,20.00,1000000000.00,25.00,0.00: "
    "DrawTrap 0.00,10.00,0.50,90.00:\r\n"
    "Stand \"Stand 1\",0.00,0.00,0.00,90.00: DrawStand 0.00,0.00,0.00,90.00,1: \r\n"
    "Tree 100000000.00,0.00,0.00,8.00 \r\n#Target \"Sway\",1,1,0,0,0,0.00\r\n#Projection 3\r\n";

// The hostile layout chosen in the layout chooser (its search box narrows the list to it, OK opens
// it) after VK2 started on another, then into the designer: the designer opens at once on its
// canvas, the program answers, and closed (question 401 answered Yes) the layout is saved with the
// tree on the limit and the sway at 180 degrees.
TEST_F(Vk2Designer, AHostileLayoutFromTheChooserOpensInTheDesignerHeldToItsLimits) {
  ASSERT_TRUE(vk2drive::FillDataFolder({{L"velkora.ini", kDesignerIni}, {L"velkora.usf", kDesignerUsers}}));
  const std::wstring install = vk2drive::MakeUnitInstall(L"designerhostile");
  ASSERT_TRUE(vk2drive::WriteFileBytes(install + L"Layouts4\\hostile-far.wdf", kHostileLayout));
  const std::wstring saved = vk2drive::DataFolder() + L"CDLayouts\\hostile-far-(Custom).wdf";
  DeleteFileW(saved.c_str());
  vk2.answers = install + L"answers.txt";
  ASSERT_TRUE(vk2drive::WriteFileBytes(vk2.answers, "306\t1378=hostilefar\t1\r\n"));
  ASSERT_TRUE(vk2.Start(install));
  ASSERT_TRUE(vk2.WaitUntilReady()) << vk2.Boxes();
  ASSERT_TRUE(PostMessageW(vk2.window, WM_COMMAND, 57601, 0));
  std::string status;
  ASSERT_TRUE(WaitFor(
      [&] {
        status = Lower(vk2.Status());
        return status.find("l:hostile far") != std::string::npos;
      },
      60000, 100))
      << status << vk2.Boxes();

  ASSERT_EQ(vk2.Command(32877), "OK");
  HWND view = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (view = ChildOfClass(vk2.window, L"LayoutDesignView")) != nullptr; }, 30000))
      << vk2.Boxes();
  ASSERT_TRUE(WaitFor([&] { return ChildOfClass(view, L"VkDesignerWorld") != nullptr; }, 30000));
  // The canvas is painted (its grid counted) and the window thread answers as it does for the
  // shipped layout (about 1 to 2 s under the emulator as the designer opens; a hang never).
  const DWORD asked = GetTickCount();
  EXPECT_FALSE(vk2.Status().empty());
  const DWORD answered = GetTickCount() - asked;
  std::printf("status answered in %lu ms with the designer open\n", answered);
  EXPECT_LT(answered, 5000u);
  const std::wstring folder = vk2drive::ProgramFolder();
  const std::string shot = std::string(folder.begin(), folder.end()) + "vk2_designer_hostile_layout.png";
  EXPECT_TRUE(vk::testing::SaveScreenshot(vk2.window, shot)) << shot;

  ASSERT_EQ(vk2.Command(32955), "OK");
  ASSERT_TRUE(WaitFor([&] { return GetFileAttributesW(saved.c_str()) != INVALID_FILE_ATTRIBUTES; }, 30000))
      << vk2.Boxes();
  ASSERT_TRUE(WaitFor([&] { return ChildOfClass(vk2.window, L"LayoutDesignView") == nullptr; }, 30000)) << vk2.Boxes();
  const std::string bytes = vk2drive::ReadFileBytes(saved);
  EXPECT_NE(bytes.find("Tree 250.00,0.00,0.00,8.00"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find(",20.00,20.00,20.00,180.00,"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("#Limits 0,10,0,250 "), std::string::npos) << bytes;
  EXPECT_EQ(vk2.End(), 1u);
}

}  // namespace
