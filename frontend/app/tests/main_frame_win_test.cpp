// The main frame in this test's own process under Wine: its window tree and states after
// creation, its routing (each handler it runs is recorded), the keys through its message filter,
// and the window handlers. The program's folder (this test's) holds the shipped content and the
// binding's stand-in engine; the data folder of the prefix is filled per case.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/frame_routing.h"
#include "app/win/control_classes.h"
#include "app/win/main_frame.h"
#include "data/user_access_file.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/win/show_help.h"
#include "foundation/win/message_section.h"
#include "platform/testing/ui_recorder.h"

namespace {

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path);
  return p.substr(0, p.find_last_of(L'\\') + 1);
}

void CopyTree(const std::wstring& from, const std::wstring& to) {
  CreateDirectoryW(to.c_str(), nullptr);
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((from + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring n = fd.cFileName;
    if (n == L"." || n == L"..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      CopyTree(from + L"\\" + n, to + L"\\" + n);
    else
      CopyFileW((from + L"\\" + n).c_str(), (to + L"\\" + n).c_str(), FALSE);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

std::wstring DataFolder() {
  wchar_t path[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
  return std::wstring(path) + L"\\Velkora\\";
}

// The program folder as installed, once per run.
void Install() {
  static bool done = false;
  if (done) return;
  done = true;
  const std::wstring here = ProgramFolder();
  std::wstring bin = here.substr(0, here.size() - 1);
  bin = bin.substr(0, bin.find_last_of(L'\\') + 1);
  for (const wchar_t* f : {L"Textor32.dll", L"velkora.ccc", L"velkora.car", L"vksound.wav", L"QentraV4.hex",
                           L"ImagerPAS106V4.hex", L"caldefaults.txt", L"caldefaultsnew.txt"})
    CopyFileW((bin + f).c_str(), (here + f).c_str(), FALSE);
  for (const wchar_t* folder : {L"Messages", L"Layouts4", L"VKManual", L"Images"})
    CopyTree(bin + folder, here + folder);
  CopyFileW((bin + L"bindingtest\\standin-full\\VKGraph.dll").c_str(), (here + L"VKGraph.dll").c_str(), FALSE);
  TheAppModule().Init(GetModuleHandleW(nullptr));
  RegisterControlClasses();
}

// Help pages the frame opens, instead of a browser.
struct RecordingHelpShell : HelpShell {
  std::vector<std::wstring> opened;
  CString FindBrowser(const CString&) override { return L"browser.exe"; }
  std::intptr_t Open(const CString&, const CString& parameters) override {
    opened.emplace_back(parameters.GetString());
    return 42;
  }
};

const char kUsers[] =
    "User name: Ann\r\nUserID: 1\r\nUser eye height: 1.6500\r\nGun name: Miroku\r\nBarrel length: 0.7600\r\n";

// A frame created as start-up creates it, with the settings given (beyond the screen's edge).
struct StartedFrame {
  vk::testing::UiRecorder ui;
  CMessageLoop loop;
  std::unique_ptr<CMainFrame> frame;

  explicit StartedFrame(const std::string& settings) {
    Install();
    const std::wstring data = DataFolder();
    CreateDirectoryW(data.c_str(), nullptr);
    DeleteFileW((data + L"velkora.ini").c_str());
    WriteFileBytes(data + L"velkora.ini", "ShooterToWall=3.5\r\nSuppressWarnings=1\r\n" + settings);
    WriteFileBytes(data + L"velkora.usf", kUsers);
    CAppData& app = TheAppData;
    LoadRootMessageSection(app.installFolder, L"eng");
    app.SetDefaults(2);
    app.BuildFilePaths();
    app.ReadIniFile();
    app.ReadEquipmentFile();
    Users(app).DeleteAll();
    ReadUsersFile(app);
    // The access file as start-up makes it, with access control off unless a case turns it on.
    SetAccessControl(false);
    TheAppModule().AddMessageLoop(&loop);
    frame = std::make_unique<CMainFrame>();
    frame->SimulatorBinding().Load();
    RECT r{3000, 0, 3900, 700};
    frame->CreateEx(nullptr, &r, WS_OVERLAPPEDWINDOW, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE);
  }
  ~StartedFrame() {
    if (frame->IsWindow()) frame->DestroyWindow();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    frame.reset();
    TheAppModule().RemoveMessageLoop();
  }
  HWND Window() const { return frame->m_hWnd; }
  static void SetAccessControl(bool on) {
    const std::wstring access = DataFolder() + L"velkora.dua";
    DeleteFileW(access.c_str());
    DeleteFileW((access + L".bak").c_str());
    UserAccessFile::SetNewKeyIterations(100);
    UserAccessFile::ResetCache();
    AccessShooter ann{1, L"Ann"};
    UserAccessFile file(TheAppData, &ann);
    file.CreateNew(on ? 1 : 0, {1});
    UserAccessFile::ResetCache();
  }
};

TEST(MainFrameWindow, WithoutTheUnitConnectAndCalibrateAreDisabledAndPaneShowsItsIcon) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  ASSERT_TRUE(f.frame->IsWindow());
  EXPECT_FALSE(f.frame->simulatorOpen);
  EXPECT_TRUE(f.frame->UIGetState(32790) & UPDUI_DISABLED);
  EXPECT_TRUE(f.frame->UIGetState(32944) & UPDUI_DISABLED);
  EXPECT_FALSE(f.frame->UIGetState(32775) & UPDUI_DISABLED);
  ASSERT_NE(f.frame->linkStatusIcon, nullptr);
  const int pane = f.frame->statusBar.GetPaneIndexFromID(kPaneSimulator);
  EXPECT_EQ(reinterpret_cast<HICON>(f.frame->statusBar.SendMessage(SB_GETICON, pane, 0)), f.frame->linkStatusIcon);
  EXPECT_STREQ(f.frame->statusBar.GetPaneText(kPaneUnits),
               RootMessageSection.GetText(TheAppData.ImperialMeasures ? 16 : 15));
  EXPECT_TRUE(GetPropW(f.Window(), L"ZEB.VK2.MainWindow") != nullptr);
  EXPECT_EQ(CMainFrame::InstanceWindow(), f.Window());
  EXPECT_TRUE(f.frame->creationComplete);
}

TEST(MainFrameWindow, ViewStateShowsTheFormPaneAndTheStatusBar) {
  struct Case {
    const char* settings;
    bool statusBar;
    int singlePane;  // of the form splitter
  } cases[] = {
      {"ViewState=0\r\n", false, SPLIT_PANE_BOTTOM},
      {"ViewState=1\r\n", false, SPLIT_PANE_NONE},
      {"ViewState=3\r\n", true, SPLIT_PANE_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    StartedFrame f(c.settings);
    EXPECT_EQ((f.frame->statusBar.GetStyle() & WS_VISIBLE) != 0, c.statusBar);
    EXPECT_EQ(f.frame->formSplitter.GetSinglePaneMode(), c.singlePane);
    if (c.singlePane == SPLIT_PANE_NONE) {
      EXPECT_EQ(f.frame->formSplitter.GetSplitterPos(), 92);
    }
    // The toolbar band is hidden in every case.
    EXPECT_FALSE(f.frame->UIGetState(ID_VIEW_TOOLBAR) & UPDUI_DISABLED);
  }
}

TEST(MainFrameWindow, SideBarStateHidesThePanelAndExpandsTheScoreCard) {
  {
    StartedFrame f("ViewState=3\r\nSideBarState=32771\r\n");  // 0x8003
    EXPECT_EQ(f.frame->sideSplitter.GetSinglePaneMode(), SPLIT_PANE_RIGHT);
    EXPECT_EQ(f.frame->sidePanel.GetExpandedSectionId(), kSectionScoreCard);
    EXPECT_FALSE(f.frame->UIGetState(ID_VIEW_SIDE_PANEL) & UPDUI_CHECKED);
  }
  {
    StartedFrame f("ViewState=3\r\nSideBarState=3\r\n");
    EXPECT_EQ(f.frame->sideSplitter.GetSinglePaneMode(), SPLIT_PANE_NONE);
    EXPECT_EQ(f.frame->sidePanel.GetExpandedSectionId(), kSectionScoreCard);
    EXPECT_TRUE(f.frame->UIGetState(ID_VIEW_SIDE_PANEL) & UPDUI_CHECKED);
    // The sections in order; the squad's is hidden.
    ASSERT_EQ(f.frame->sidePanel.GetSectionCount(), 5);
    const int ids[] = {kSectionRoomLayout, kSectionTargetTools, kSectionSquad, kSectionScoreCard, kSectionGunMotion};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f.frame->sidePanel.GetSection(i)->id, ids[i]);
  }
}

TEST(MainFrameWindow, StandWindowPlaceAndProjectionRestartInterval) {
  struct Case {
    const char* settings;
    int interval;
  } cases[] = {{"ProjectionRestartInterval=59\r\n", 120},
               {"ProjectionRestartInterval=601\r\nFrontViewLeft=40\r\nFrontViewTop=50\r\n", 120},
               {"ProjectionRestartInterval=60\r\n", 60},
               {"ProjectionRestartInterval=600\r\n", 600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    StartedFrame f(c.settings);
    EXPECT_EQ(TheAppData.ProjectionRestartInterval, c.interval);
    RECT stand, frame;
    f.frame->standWindow.GetWindowRect(&stand);
    f.frame->GetWindowRect(&frame);
    EXPECT_EQ(stand.right - stand.left, 360);
    EXPECT_EQ(stand.bottom - stand.top, 240);
    EXPECT_FALSE(f.frame->standWindow.IsWindowVisible());
    if (TheAppData.FrontViewLeft > 0) {
      EXPECT_EQ(stand.left, 40);
      EXPECT_EQ(stand.top, 50);
    } else {
      EXPECT_EQ(stand.right, frame.right);
      EXPECT_EQ(stand.top, frame.top + 156);
    }
  }
}

TEST(MainFrameWindow, SevenControlClassesAreGlobal) {
  Install();
  struct Case {
    const wchar_t* name;
    int background;
  } cases[] = {{L"CAMERAVIEWCLASSNAME", COLOR_APPWORKSPACE},
               {L"INTERACTIVEPICTURECLASSNAME", -1},
               {L"STATSGRAPHCONTROLCLASSNAME", -1},
               {L"TARGETCONTROLCLASSNAME", COLOR_APPWORKSPACE},
               {L"ROOMLAYOUTCLASSNAME", COLOR_WINDOW},
               {L"GAMEFLIGHTCLASSNAME", COLOR_APPWORKSPACE},
               {L"PANELMESSAGECLASSNAME", -1}};
  for (const Case& c : cases) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), c.name, &wc)) << c.name;
    EXPECT_TRUE(wc.style & CS_GLOBALCLASS);
    if (c.background >= 0) {
      EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(c.background + 1)));
    }
    // A window of the class gets its control object and loses it with the window (the message
    // pane's windows are made by the panel helper with their object).
    if (std::wstring(c.name) == L"PANELMESSAGECLASSNAME") continue;
    HWND w = CreateWindowW(c.name, L"", WS_CHILD, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr) << c.name;
    EXPECT_NE(GetWindowLongPtrW(w, GWLP_USERDATA), 0);
    DestroyWindow(w);
  }
}

TEST(MainFrameRouting, CommandsAndPrivateMessagesRunTheirHandlersInMapOrder) {
  StartedFrame f("ViewState=3\r\n");
  RecordingHelpShell help;
  SetHelpShell(&help);
  f.frame->recordHandlers = true;
  std::vector<std::string> expected;
  for (const FrameRoute& r : FrameCommands()) {
    // The exit would close the window; the trigger app's address would start a browser.
    if (r.first == 57665 || r.first == 33019) continue;
    f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(r.first, 0), 0);
    expected.emplace_back(r.handler);
  }
  for (const FrameRoute& r : FramePrivateMessages()) {
    f.frame->SendMessage(r.first, 2, 0);
    expected.emplace_back(r.handler);
  }
  EXPECT_EQ(f.frame->handlersRun, expected);
  // WM_USER+41 opened the results box's help page.
  ASSERT_EQ(help.opened.size(), 1u);
  EXPECT_NE(help.opened[0].find(L"ResultsBox"), std::wstring::npos);
  SetHelpShell(nullptr);
  // Commands without an entry run nothing of the frame's.
  f.frame->handlersRun.clear();
  for (unsigned id : {57603u, 57607u, 57634u, 57635u, 57637u, 57643u, 32901u})
    f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 1), 0);
  EXPECT_TRUE(f.frame->handlersRun.empty());
}

TEST(MainFrameRouting, DemonstrationCommandTogglesItsCheckMark) {
  StartedFrame f("");
  const bool before = (f.frame->UIGetState(32994) & UPDUI_CHECKED) != 0;
  f.frame->SendMessage(WM_COMMAND, 32994, 0);
  EXPECT_NE((f.frame->UIGetState(32994) & UPDUI_CHECKED) != 0, before);
  f.frame->SendMessage(WM_COMMAND, 32994, 0);
  EXPECT_EQ((f.frame->UIGetState(32994) & UPDUI_CHECKED) != 0, before);
}

TEST(MainFrameHandlers, MinimumTrackingSizeAndUnitPaneDoubleClick) {
  StartedFrame f("ViewState=3\r\nImperialMeasures=0\r\n");
  MINMAXINFO info{};
  info.ptMaxSize = POINT{1000, 600};
  f.frame->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 800);
  EXPECT_EQ(info.ptMinTrackSize.y, 450);
  info.ptMaxSize = POINT{1280, 1024};
  f.frame->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 1000);
  EXPECT_EQ(info.ptMinTrackSize.y, 600);

  RECT pane;
  ASSERT_TRUE(f.frame->statusBar.GetPaneRect(kPaneUnits, &pane));
  NMMOUSE click{};
  click.hdr.hwndFrom = f.frame->statusBar;
  click.hdr.idFrom = ID_VIEW_STATUS_BAR;
  click.hdr.code = NM_DBLCLK;
  click.pt = POINT{pane.left + 3, pane.top + 3};
  const CString metric = f.frame->statusBar.GetPaneText(kPaneUnits);
  f.frame->SendMessage(WM_NOTIFY, ID_VIEW_STATUS_BAR, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(TheAppData.ImperialMeasures, 1);
  EXPECT_STREQ(f.frame->statusBar.GetPaneText(kPaneUnits), RootMessageSection.GetText(16));
  f.frame->SendMessage(WM_NOTIFY, ID_VIEW_STATUS_BAR, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(TheAppData.ImperialMeasures, 0);
  EXPECT_STREQ(f.frame->statusBar.GetPaneText(kPaneUnits), metric);
  // Elsewhere on the bar nothing changes.
  click.pt = POINT{2, 2};
  f.frame->SendMessage(WM_NOTIFY, ID_VIEW_STATUS_BAR, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(TheAppData.ImperialMeasures, 0);
}

TEST(MainFrameHandlers, MaximiseThenRestoreKeepsTheRestoredPlace) {
  StartedFrame f("ViewState=3\r\n");
  f.frame->ShowWindow(SW_SHOWNOACTIVATE);
  f.frame->SetWindowPos(nullptr, 3100, 20, 900, 700, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(TheAppData.WindowLeft, 3100);
  EXPECT_EQ(TheAppData.WindowTop, 20);
  f.frame->SendMessage(WM_SIZE, SIZE_MAXIMIZED, 0);
  EXPECT_EQ(TheAppData.WindowMaximized, 1);
  EXPECT_EQ(TheAppData.WindowLeft, 3100);
  f.frame->SendMessage(WM_SIZE, SIZE_RESTORED, 0);
  EXPECT_EQ(TheAppData.WindowMaximized, 0);
  EXPECT_EQ(TheAppData.WindowLeft, 3100);
  EXPECT_EQ(TheAppData.WindowTop, 20);
  // The stand window comes back after a restore only when it was visible before.
  f.frame->SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);
  f.frame->SendMessage(WM_SIZE, SIZE_RESTORED, 0);
  EXPECT_FALSE(f.frame->standWindow.IsWindowVisible());
  f.frame->standWindow.ShowWindow(SW_SHOWNOACTIVATE);
  f.frame->SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_FALSE(f.frame->standWindow.IsWindowVisible());
  f.frame->SendMessage(WM_SIZE, SIZE_RESTORED, 0);
  EXPECT_TRUE(f.frame->standWindow.IsWindowVisible());
}

TEST(MainFrameHandlers, ToggleSidePanelSetsTheStateBitAndTheCheck) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  f.frame->SendMessage(WM_COMMAND, 32860, 0);
  EXPECT_TRUE(TheAppData.SideBarState & 0x8000);
  EXPECT_FALSE(f.frame->UIGetState(32860) & UPDUI_CHECKED);
  f.frame->SendMessage(WM_COMMAND, 32860, 0);
  EXPECT_FALSE(TheAppData.SideBarState & 0x8000);
  EXPECT_TRUE(f.frame->UIGetState(32860) & UPDUI_CHECKED);
}

TEST(MainFrameHandlers, MenuPopupsLoseTheirHiddenItems) {
  StartedFrame f("DemoMode=-1\r\n");
  HMENU popup = CreatePopupMenu();
  for (unsigned id : {32843u, 32779u, 32948u, 32977u, 32979u, 32798u, 33003u, 32994u, 32997u, 32999u, 33011u, 32775u})
    AppendMenuW(popup, MF_STRING, id, L"x");
  f.frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
  ASSERT_EQ(GetMenuItemCount(popup), 1);
  EXPECT_EQ(GetMenuItemID(popup, 0), 32775u);
  EXPECT_NE(f.frame->bluetoothAvailable, -1);
  DestroyMenu(popup);
}

// Keys reach their commands through the frame's message filter, also those whose menu items are
// deleted; keys without a frame entry run nothing of the frame's.
struct KeyState {
  BYTE saved[256];
  KeyState(std::initializer_list<int> down) {
    GetKeyboardState(saved);
    BYTE state[256] = {};
    for (int k : down) state[k] = 0x80;
    SetKeyboardState(state);
  }
  ~KeyState() { SetKeyboardState(saved); }
};

TEST(MainFrameRouting, KeysGiveTheirCommandsThroughTheMessageFilter) {
  StartedFrame f("ViewState=3\r\n");
  f.frame->recordHandlers = true;
  struct Case {
    std::initializer_list<int> modifiers;
    int key;
    const char* handler;  // null: nothing of the frame's runs
  } cases[] = {
      {{}, VK_F6, "OnImagerExposure"},
      {{VK_CONTROL}, 'H', "OnAimView"},
      {{VK_SHIFT, VK_CONTROL}, 'C', "OnCalibration"},
      {{VK_CONTROL}, 'T', "OnShootTarget"},
      {{VK_CONTROL}, 'R', nullptr},
      {{VK_CONTROL}, 'V', nullptr},
  };
  for (const Case& c : cases) {
    f.frame->handlersRun.clear();
    KeyState keys(c.modifiers);
    MSG msg{f.Window(), WM_KEYDOWN, static_cast<WPARAM>(c.key), 1, 0, {0, 0}};
    const BOOL taken = f.frame->PreTranslateMessage(&msg);
    EXPECT_TRUE(taken) << c.key;
    if (c.handler) {
      ASSERT_EQ(f.frame->handlersRun.size(), 1u) << c.key;
      EXPECT_EQ(f.frame->handlersRun[0], c.handler);
    } else {
      EXPECT_TRUE(f.frame->handlersRun.empty()) << c.key;
    }
  }
}

// The hidden calibration key asks the level-1 password while access control is on; a refusal
// runs nothing.
struct AnsweringQuestions : PasswordQuestions {
  bool answer = false;
  int asked = 0;
  bool AskPassword(UserAccessFile&, int level, void*) override {
    ++asked;
    EXPECT_EQ(level, 1);
    return answer;
  }
  bool AskNewPassword(const AccessShooter*, CString&) override { return false; }
};

TEST(MainFrameRouting, CalibrationKeyAsksTheLevelOnePassword) {
  StartedFrame f("ViewState=3\r\n");
  f.frame->recordHandlers = true;
  AnsweringQuestions questions;
  SetPasswordQuestions(&questions);
  StartedFrame::SetAccessControl(true);
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32843, 1), 0);
  EXPECT_EQ(questions.asked, 1);
  EXPECT_TRUE(f.frame->handlersRun.empty());
  questions.answer = true;
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32843, 1), 0);
  EXPECT_EQ(f.frame->handlersRun, std::vector<std::string>{"OnCalibration"});
  // Access control off: no question.
  StartedFrame::SetAccessControl(false);
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32843, 1), 0);
  EXPECT_EQ(questions.asked, 2);
  EXPECT_EQ(f.frame->handlersRun.size(), 2u);
  SetPasswordQuestions(nullptr);
}

}  // namespace
