// The main frame in this test's own process under Wine: its window tree and states after
// creation, its routing (what its map takes, and what Windows hands its window), the keys through
// its message filter, and the window handlers. The program's folder (this test's) holds the shipped content and the
// binding's stand-in engine; the data folder of the prefix is filled per case.
#include <winsock2.h>
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <iphlpapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/frame_routing.h"
#include "app/win/control_classes.h"
#include "app/win/first_start_dialogs.h"
#include "app/win/main_frame.h"
#include "app/win/frame_exercise_form.h"
#include "app/win/frame_projector_window.h"
#include "foundation/text_list.h"
#include "setup/align_muzzle_core.h"
#include "projector/projection_model.h"
#include "projector/win/projector_window.h"
#include "simulator/engine_object_list.h"
#include "sessions/win/open_layout_dlg.h"
#include "copy_tree.h"
#include "data_folder_aside.h"
#include "frame_fakes.h"
#include "data/shot_group.h"
#include "modes/target_history.h"
#include "sessions/active_squad.h"
#include "modes/win/game_pictures_win.h"
#include "data/user_access_file.h"
#include "foundation/panels/win/message_window.h"
#include "data/shot_log.h"
#include "data/about_display.h"
#include "data/user_details.h"
#include "data/hold_points.h"
#include "data/win/layout_services_win.h"
#include "data/win/manage_users_dlg.h"
#include "data/win/password_dlg.h"
#include "data/win/release_dlgs.h"
#include "data/win/set_password_dlg.h"
#include "data/win/shooting_option_dlgs.h"
#include "data/win/edit_choke_dlg.h"
#include "data/equipment_edit_core.h"
#include "data/win/trap_details_dlg.h"
#include "data/win/about_display_dlgs.h"
#include "data/win/system_config_dlgs.h"
#include "foundation/app_data.h"
#include "foundation/win/show_help.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "simulator/sim_events.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "designer/trap.h"
#include "designer/win/course_designer_sidebar_view.h"
#include "designer/win/launch_config_dlg.h"
#include "designer/win/layout_design_view.h"
#include "designer/win/trajectory_side_view.h"
#include "designer/win/world_window.h"
#include "results/replay_log.h"
#include "results/tests/wine_printer.h"
#include "sessions/shooting_session.h"
#include "modes/rifle_session.h"
#include "data/gun_details.h"
#include "app/frame_session_rifle.h"
#include "sessions/competition.h"
#include "sessions/competition_session.h"
#include "sessions/squad.h"
#include "sessions/win/competition_dialogs.h"
#include "sessions/win/competition_panel_view.h"
#include "sessions/win/competition_win.h"
#include "foundation/win/win_file_system.h"
#include "sessions/win/edit_squads_dlg.h"
#include "sessions/win/select_squad_dlg.h"
#include "sessions/win/squad_login_dlg.h"
#include "sessions/win/squad_credits_dlg.h"
#include "sessions/session_results.h"
#include "sessions/win/multi_shooter_training_dlg.h"
#include "data/exercise.h"
#include "data/exercise_plan.h"
#include "data/multi_shooter_training.h"
#include "data/win/exercise_plans_dlg.h"
#include "app/frame_training.h"
#include "designer/designer_messages.h"
#include "designer/walk_course.h"
#include "designer/win/layout_design_view.h"
#include "designer/world.h"

namespace {

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path);
  return p.substr(0, p.find_last_of(L'\\') + 1);
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
}

std::string ReadFileText(const std::wstring& path) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  std::string bytes(1 << 20, '\0');
  DWORD read = 0;
  ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(f);
  bytes.resize(read);
  return bytes;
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
  for (const wchar_t* f :
       {L"Textor32.dll", L"velkora.ccc", L"velkora.car", L"vksound.wav", L"caldefaults.txt", L"caldefaultsnew.txt"})
    CopyFileW((bin + f).c_str(), (here + f).c_str(), FALSE);
  for (const wchar_t* folder : {L"Messages", L"Layouts4", L"VKManual", L"Images", L"Coaching"})
    CopyTree(bin + folder, here + folder);
  CopyFileW((bin + L"bindingtest\\standin-full\\VKGraph.dll").c_str(), (here + L"VKGraph.dll").c_str(), FALSE);
  TheAppModule().Init(GetModuleHandleW(nullptr));
  RegisterControlClasses();
  // Layout settings in the layouts' ".custom" files, as the program keeps them.
  InstallSystemLayoutServices();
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

  // A driver given here answers the first modal window of the creation (the layout chooser of a
  // start whose layout is gone).
  explicit StartedFrame(const std::string& settings, vk::testing::ModalDriver creationDriver = nullptr,
                        const char* users = kUsers) {
    if (creationDriver) ui.Drive(std::move(creationDriver));
    Install();
    const std::wstring data = DataFolder();
    CreateDirectoryW(data.c_str(), nullptr);
    DeleteFileW((data + L"velkora.ini").c_str());
    WriteFileBytes(data + L"velkora.ini",
                   "ShooterToWall=3.5\r\nSuppressWarnings=1\r\nProjectionSetup=1\r\n" + settings);
    WriteFileBytes(data + L"velkora.usf", users);
    CAppData& app = TheAppData;
    LoadRootMessageSection(app.installFolder, L"eng");
    app.SetDefaults(2);
    app.BuildFilePaths();
    app.ReadIniFile();
    // The equipment as a fresh start reads it (reading adds to the lists).
    app.pellets.clear();
    app.shotLoads.clear();
    app.chokes.clear();
    app.clays.clear();
    app.ReadEquipmentFile();
    Users(app).DeleteAll();
    ReadUsersFile(app);
    ReadSquadFile(app);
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
  // Access control on, the file charging targets (and so asking passwords).
  static void SetChargingAccessControl() {
    SetAccessControl(true);
    UserAccessFile header(TheAppData, nullptr);
    ASSERT_EQ(header.WriteHeader(true, true, 0), 0);
    UserAccessFile::ResetCache();
  }
};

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

// The settings of the layout file (its custom settings file) written as another run of the
// program leaves them: the frame's layout reads them there.
void WriteLayoutSettings(const CString& layoutPath, const std::function<void(CWorldDefinition&)>& write) {
  CWorldDefinition layout(TheAppData);
  ASSERT_EQ(layout.Load(layoutPath, 0), CWorldDefinition::kLoadOk);
  write(layout);
}

// The stand-in engine's record of its calls, and the calls of one name in it (below).
std::string StandInEngineLog();
void ClearStandInEngineLog();
size_t CountLines(const std::string& log, const std::string& name);
// What the stand-in engine answers to a call of that name while the object lives (0 as it starts).
struct StandInEngineAnswer {
  StandInEngineAnswer(const char* name, std::uint32_t answer);
  ~StandInEngineAnswer();
  const char* name;
};
// The select squad dialog's row chosen, and three shooters with a gun each (below).
void SelectSquadRow(HWND dlg, int row);
extern const char kSquadUsers[];
// The data folder's squad file written with the squads and read; the squad command (32898) with the
// first of them chosen and its login taken as it stands (the unit counted as open): the squad
// shoots. The caller deletes the file (SquadFile()) and reads the list again at its end.
void ShootFirstSquad(StartedFrame& f, const std::string& squads);
std::wstring SquadFile() { return DataFolder() + L"velkora.sqd"; }

// What the frame's window is handed by Windows while it lives, as a test sees the routing from
// outside: the messages sent to its window procedure (an accelerator's command) and those it takes
// from its queue (a worker's post). One at a time.
class FrameMessageLog {
 public:
  explicit FrameMessageLog(HWND frame) : m_frame(frame) {
    s_log = this;
    m_sent = SetWindowsHookExW(WH_CALLWNDPROC, Sent, nullptr, GetCurrentThreadId());
    m_posted = SetWindowsHookExW(WH_GETMESSAGE, Posted, nullptr, GetCurrentThreadId());
  }
  ~FrameMessageLog() {
    UnhookWindowsHookEx(m_sent);
    UnhookWindowsHookEx(m_posted);
    s_log = nullptr;
  }
  FrameMessageLog(const FrameMessageLog&) = delete;
  FrameMessageLog& operator=(const FrameMessageLog&) = delete;
  // The commands (WM_COMMAND's identifiers) the frame got, sent or posted, in order.
  std::vector<unsigned> commands;
  // How often the frame took a message from its queue.
  int Posted(UINT message) const {
    return static_cast<int>(std::count(m_postedMessages.begin(), m_postedMessages.end(), message));
  }
  void Clear() {
    commands.clear();
    m_postedMessages.clear();
  }

 private:
  static LRESULT CALLBACK Sent(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && s_log != nullptr && sent->hwnd == s_log->m_frame && sent->message == WM_COMMAND)
      s_log->commands.push_back(LOWORD(sent->wParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static LRESULT CALLBACK Posted(int code, WPARAM wParam, LPARAM lParam) {
    const auto* posted = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && s_log != nullptr && posted->hwnd == s_log->m_frame) {
      s_log->m_postedMessages.push_back(posted->message);
      if (posted->message == WM_COMMAND) s_log->commands.push_back(LOWORD(posted->wParam));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline FrameMessageLog* s_log = nullptr;
  HWND m_frame;
  HHOOK m_sent = nullptr;
  HHOOK m_posted = nullptr;
  std::vector<UINT> m_postedMessages;
};

TEST(MainFrameWindow, WithoutTheUnitConnectAndCalibrateAreDisabledAndPaneShowsItsIcon) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  ASSERT_TRUE(f.frame->IsWindow());
  EXPECT_FALSE(f.frame->SimulatorOpened());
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
  EXPECT_TRUE(f.frame->CreationComplete());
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

// The side panel's gun-motion section: the view made at creation shows that no sensor is there;
// the client's sensor list reaches it through the frame; its radios store the orientation; the
// frame's runner shows the settings dialog.
TEST(MainFrameWindow, TheGunMotionSectionFollowsTheSensorListAndStoresTheOrientation) {
  StartedFrame f("ViewState=3\r\nSideBarState=3\r\nRovAzovezSensorOrientation=1\r\n");
  CRovAzovezView& view = f.frame->rovAzovezView;
  ASSERT_TRUE(view.IsWindow());
  wchar_t text[400] = {};
  GetDlgItemTextW(view, kRovAzovezStatusId, text, 400);
  EXPECT_EQ(std::wstring(text), std::wstring(RootMessageSection.GetText(661)));
  EXPECT_EQ(view.Model().SensorCount(), 0);

  f.frame->GunMotionPart().OnRovAzovezConnection(1, 1);
  GetDlgItemTextW(view, kRovAzovezStatusId, text, 400);
  EXPECT_EQ(std::wstring(text), std::wstring(RootMessageSection.GetText(662)));
  EXPECT_TRUE(view.Model().OrientationShown());
  EXPECT_EQ(IsDlgButtonChecked(view, kRovAzovezOrientation1Id), BST_CHECKED);
  // The radio is shown in its view (the test's frame itself may be off the screen) and clicked.
  const HWND radio = GetDlgItem(view, kRovAzovezOrientation2Id);
  ASSERT_NE(GetWindowLongW(radio, GWL_STYLE) & WS_VISIBLE, 0);
  SendMessageW(radio, BM_CLICK, 0, 0);
  EXPECT_EQ(TheAppData.RovAzovezSensorOrientation, 2);

  // The runner: 1745 and OK give 4; Cancel gives the current value back.
  f.ui.Drive([](HWND w) {
    EXPECT_EQ(IsDlgButtonChecked(w, 1746), BST_CHECKED);
    vk::testing::Click(w, 1745);
    return vk::testing::Click(w, IDOK);
  });
  GunMotionSettingsAnswer answer = f.frame->RunGunMotionSettings(2);
  EXPECT_EQ(answer.result, 1);
  EXPECT_EQ(answer.value, 4);
  f.ui.Drive([](HWND w) { return vk::testing::Click(w, IDCANCEL); });
  answer = f.frame->RunGunMotionSettings(2);
  EXPECT_EQ(answer.result, 2);
  EXPECT_EQ(answer.value, 2);

  // The connection's end: message 660.
  f.frame->GunMotionPart().OnRovAzovezConnection(-1, 0);
  GetDlgItemTextW(view, kRovAzovezStatusId, text, 400);
  EXPECT_EQ(std::wstring(text), std::wstring(RootMessageSection.GetText(660)));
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
    int background;  // the system colour of the class's brush
  } cases[] = {{L"CAMERAVIEWCLASSNAME", COLOR_APPWORKSPACE},
               {L"INTERACTIVEPICTURECLASSNAME", COLOR_APPWORKSPACE},
               {L"STATSGRAPHCONTROLCLASSNAME", COLOR_APPWORKSPACE},
               {L"TARGETCONTROLCLASSNAME", COLOR_APPWORKSPACE},
               {L"ROOMLAYOUTCLASSNAME", COLOR_WINDOW},
               {L"GAMEFLIGHTCLASSNAME", COLOR_APPWORKSPACE},
               {L"PANELMESSAGECLASSNAME", COLOR_APPWORKSPACE}};
  for (const Case& c : cases) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), c.name, &wc)) << c.name;
    EXPECT_TRUE(wc.style & CS_GLOBALCLASS);
    EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(c.background + 1))) << c.name;
    // A window of the class gets its control object and loses it with the window (the message
    // pane's windows are made by the panel helper with their object).
    if (std::wstring(c.name) == L"PANELMESSAGECLASSNAME") continue;
    HWND w = CreateWindowW(c.name, L"", WS_CHILD, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr) << c.name;
    EXPECT_NE(GetWindowLongPtrW(w, GWLP_USERDATA), 0);
    DestroyWindow(w);
  }
}

// Every command and private message of the table is the frame's own: its map takes it (the chain
// after it never sees it), in the table's order. WM_USER+73 without a session is the one the
// frame gives on to the default handling.
TEST(MainFrameRouting, CommandsAndPrivateMessagesOfTheTableAreTheFramesOwn) {
  StartedFrame f("ViewState=3\r\nArcadeOptions=0\r\n");
  RecordingHelpShell help;
  SetHelpShell(&help);
  LRESULT result = 0;
  for (const FrameRoute& r : FrameCommands()) {
    // The exit would close the window; the trigger app's address would start a browser.
    if (r.first == 57665 || r.first == 33019) continue;
    EXPECT_TRUE(f.frame->ProcessWindowMessage(f.Window(), WM_COMMAND, MAKEWPARAM(r.first, 0), 0, result, 0))
        << r.first << " " << r.handler;
  }
  for (const FrameRoute& r : FramePrivateMessages())
    EXPECT_EQ(f.frame->ProcessWindowMessage(f.Window(), r.first, 2, 0, result, 0) != FALSE, r.first != WM_USER + 73)
        << r.first << " " << r.handler;
  // The help index (32804), the guide (57669), then WM_USER+41's results box page.
  ASSERT_EQ(help.opened.size(), 3u);
  EXPECT_NE(help.opened[0].find(L"index"), std::wstring::npos);
  EXPECT_NE(help.opened[1].find(L"guide"), std::wstring::npos);
  EXPECT_NE(help.opened[2].find(L"ResultsBox"), std::wstring::npos);
  SetHelpShell(nullptr);
  // Commands without an entry are not the frame's: the default processing gets them.
  for (unsigned id : {57603u, 57607u, 57634u, 57635u, 57637u, 57643u, 32901u})
    EXPECT_FALSE(f.frame->ProcessWindowMessage(f.Window(), WM_COMMAND, MAKEWPARAM(id, 1), 0, result, 0)) << id;
}

TEST(MainFrameRouting, DemonstrationCommandTogglesItsCheckMark) {
  StartedFrame f("");
  const bool before = (f.frame->UIGetState(32994) & UPDUI_CHECKED) != 0;
  f.frame->SendMessage(WM_COMMAND, 32994, 0);
  EXPECT_NE((f.frame->UIGetState(32994) & UPDUI_CHECKED) != 0, before);
  f.frame->SendMessage(WM_COMMAND, 32994, 0);
  EXPECT_EQ((f.frame->UIGetState(32994) & UPDUI_CHECKED) != 0, before);
}

// A disabled UI state swallows an accelerator's command only where the frame has no entry: the
// frame's own entries come first and run even while their item is disabled.
TEST(MainFrameRouting, DisabledStatesSwallowOnlyAcceleratorsTheFrameDoesNotTake) {
  StartedFrame f("ViewState=3\r\n");
  ASSERT_TRUE(f.frame->UIGetState(32790) & UPDUI_DISABLED);  // no unit here
  LRESULT result = 0;
  // The update chain alone: an accelerator's disabled command is swallowed, a menu's is not, an
  // enabled or unlisted one goes on.
  EXPECT_TRUE(
      f.frame->CUpdateUI<CMainFrame>::ProcessWindowMessage(f.Window(), WM_COMMAND, MAKEWPARAM(32790, 1), 0, result, 0));
  EXPECT_FALSE(
      f.frame->CUpdateUI<CMainFrame>::ProcessWindowMessage(f.Window(), WM_COMMAND, MAKEWPARAM(32790, 0), 0, result, 0));
  EXPECT_FALSE(
      f.frame->CUpdateUI<CMainFrame>::ProcessWindowMessage(f.Window(), WM_COMMAND, MAKEWPARAM(32775, 1), 0, result, 0));
  EXPECT_FALSE(
      f.frame->CUpdateUI<CMainFrame>::ProcessWindowMessage(f.Window(), WM_COMMAND, MAKEWPARAM(32901, 1), 0, result, 0));
  // The whole frame: F8 runs its handler although the test plate disabled its item (the side
  // panel shows or hides); an accelerator without a frame entry (Ctrl+R, Ctrl+V) is left to the
  // default processing.
  f.frame->SendMessage(WM_COMMAND, 32799);
  ASSERT_TRUE(f.frame->UIGetState(32860) & UPDUI_DISABLED);
  const unsigned sideBar = TheAppData.SideBarState;
  KeyState keys({});
  MSG f8{f.Window(), WM_KEYDOWN, VK_F8, 1, 0, {0, 0}};
  EXPECT_TRUE(f.frame->PreTranslateMessage(&f8));
  EXPECT_NE(TheAppData.SideBarState & kSideBarHidden, sideBar & kSideBarHidden);
  for (unsigned id : {32901u, 57637u})
    EXPECT_FALSE(f.frame->ProcessWindowMessage(f.Window(), WM_COMMAND, MAKEWPARAM(id, 1), 0, result, 0)) << id;
  f.frame->SendMessage(WM_COMMAND, 32799);  // the test plate off
}

// Records the messages from WM_USER on that a real window gets, then lets the window answer them.
struct MessageTap {
  HWND hwnd = nullptr;
  WNDPROC original = nullptr;
  std::vector<std::pair<UINT, WPARAM>> received;
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    auto* self = static_cast<MessageTap*>(GetPropW(w, L"VkTestMessageTap"));
    if (m >= WM_USER && m < WM_USER + 100) self->received.emplace_back(m, wp);
    return CallWindowProcW(self->original, w, m, wp, lp);
  }
  explicit MessageTap(HWND window) : hwnd(window) {
    SetPropW(hwnd, L"VkTestMessageTap", this);
    original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  ~MessageTap() {
    if (!IsWindow(hwnd)) return;
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    RemovePropW(hwnd, L"VkTestMessageTap");
  }
};

void PumpFrame() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    DispatchMessageW(&msg);
  }
}

TEST(MainFrameClose, ASessionRefusingKeepsTheWindowTheDesignerClosesFirstTheGunMotionClientEnds) {
  StartedFrame f("ViewState=3\r\n");
  RefusingSession& session = InstallSession(*f.frame, std::make_unique<RefusingSession>());
  f.frame->SendMessage(WM_CLOSE);
  PumpFrame();
  ASSERT_TRUE(IsWindow(f.Window()));

  // The designer shows: it gets the close command (its panel's close button, posted) and the
  // frame stays; the panel's close closes the designer (its save question answered No), and with
  // it gone a second close closes.
  session.answer = true;
  f.frame->ShowWindow(SW_SHOWNOACTIVATE);
  FrameCore& core = *f.frame;
  ASSERT_TRUE(core.LoadLayoutFile(TheAppData.installFolder + L"Layouts4\\new-layout.wdf", 2));
  f.frame->SendMessage(WM_COMMAND, 32877, 0);
  ASSERT_TRUE(f.frame->designMode.IsOpen());
  f.frame->MotionClient().Create(L"");  // made, not connected
  ASSERT_TRUE(f.frame->MotionClient().Exists());
  const std::size_t boxes = f.ui.boxes().size();
  f.ui.Answer(IDNO);
  f.frame->SendMessage(WM_CLOSE);
  ASSERT_TRUE(IsWindow(f.Window()));
  EXPECT_TRUE(f.frame->designMode.IsOpen());  // posted, not yet run
  EXPECT_EQ(f.ui.boxes().size(), boxes);
  PumpFrame();
  EXPECT_EQ(f.ui.boxes().size(), boxes + 1);  // the save question
  EXPECT_FALSE(f.frame->designMode.IsOpen());
  EXPECT_TRUE(f.frame->MotionClient().Exists());
  ASSERT_TRUE(IsWindow(f.Window()));

  f.frame->SendMessage(WM_CLOSE);
  EXPECT_FALSE(IsWindow(f.Window()));
  EXPECT_FALSE(f.frame->MotionClient().Exists());  // stopped, told "shutdown" and deleted
}

TEST(MainFrameRouting, DesignerCommandsReachTheDesignViewOnlyWhileItExists) {
  StartedFrame f("ViewState=3\r\n");
  RecordingHelpShell help;
  SetHelpShell(&help);
  const unsigned commands[] = {32961, 32962, 32965, 32966, 32968};
  for (unsigned id : commands) f.frame->SendMessage(WM_COMMAND, id, 0);
  EXPECT_TRUE(help.opened.empty());
  FrameCore& core = *f.frame;
  ASSERT_TRUE(core.LoadLayoutFile(TheAppData.installFolder + L"Layouts4\\new-layout.wdf", 2));
  f.frame->SendMessage(WM_COMMAND, 32877, 0);
  ASSERT_NE(f.frame->designMode.ViewWindow(), nullptr);
  {
    MessageTap designView(f.frame->designMode.ViewWindow());
    for (unsigned id : commands) f.frame->SendMessage(WM_COMMAND, id, 0);
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_USER + 18, 0}, {WM_USER + 19, 0}, {WM_USER + 21, 0}, {WM_USER + 22, 0}};
    EXPECT_EQ(designView.received, expected);
  }
  ASSERT_EQ(help.opened.size(), 1u);
  EXPECT_NE(help.opened[0].find(L"CourseDesigner"), std::wstring::npos);
  SetHelpShell(nullptr);
  // The panel's close command (32955) closes it, its save question answered No.
  f.ui.Answer(IDNO);
  f.frame->SendMessage(WM_COMMAND, 32955, 0);
  PumpFrame();
  EXPECT_FALSE(f.frame->designMode.IsOpen());
  EXPECT_EQ(f.frame->designMode.ViewWindow(), nullptr);
}

// Design mode opened twice on the shipped new layout: its windows are made each time, its menu
// once; the tool panel's Details runs the layout details dialog over the design view's World.
TEST(MainFrameDesigner, DesignModeTwiceMakesItsWindowsTwiceItsMenuOnceAndDetailsRenames) {
  StartedFrame f("ViewState=3\r\n");
  CMainFrame& frame = *f.frame;
  FrameCore& core = frame;
  ASSERT_TRUE(core.LoadLayoutFile(TheAppData.installFolder + L"Layouts4\\new-layout.wdf", 2));
  HWND firstView = nullptr;
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(32877, 0), 0);
    ASSERT_TRUE(frame.designMode.IsOpen());
    ASSERT_NE(frame.designMode.View(), nullptr);
    EXPECT_EQ(frame.designMode.ViewWindow(), frame.designMode.View()->m_hWnd);
    EXPECT_NE(GetWindowLongW(frame.designMode.ViewWindow(), GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_EQ(frame.designMode.MenuLoads(), 1);
    if (opening == 1) firstView = frame.designMode.ViewWindow();
    if (opening == 2) {
      EXPECT_FALSE(IsWindow(firstView));  // the first close destroyed it
    }

    std::wstring shownName;
    f.ui.Drive([&](HWND dlg) {
      wchar_t text[100] = {};
      GetDlgItemTextW(dlg, 1311, text, 100);
      shownName = text;
      SetDlgItemTextW(dlg, 1311, L"Renamed layout");
      SetDlgItemTextW(dlg, 1312, L"Two openings");
      return vk::testing::Click(dlg, IDOK);
    });
    const std::size_t before = f.ui.modals().size();
    SendMessageW(frame.designMode.PanelWindow(), WM_COMMAND, MAKEWPARAM(1005, BN_CLICKED), 0);
    ASSERT_EQ(f.ui.modals().size(), before + 1);
    EXPECT_EQ(f.ui.modals().back().resource, 256u);
    EXPECT_EQ(shownName, L"new layout (Custom)");
    designer::World& world = frame.designMode.View()->GetWorld();
    EXPECT_EQ(world.GetLayoutName(), L"Renamed layout");
    EXPECT_EQ(world.GetInfo(), L"Two openings");
    wchar_t panelName[100] = {};
    GetDlgItemTextW(frame.designMode.PanelWindow(), 1190, panelName, 100);
    EXPECT_STREQ(panelName, L"Renamed layout");

    // Closed without loading what it holds (as for a layout without targets).
    frame.SendMessage(designer::kMsgCloseDesigner, 1, 0);
    EXPECT_FALSE(frame.designMode.IsOpen());
    EXPECT_EQ(frame.designMode.ViewWindow(), nullptr);
    EXPECT_NE(GetWindowLongW(frame.MainView(), GWL_STYLE) & WS_VISIBLE, 0);
  }
  EXPECT_EQ(frame.designMode.MenuLoads(), 1);
}

// The walk command (32888) starts the course walk on timer 5: the first target current, the walk
// naming the station; each tick steps it; the command again ends it and the target before the
// walk is current again.
TEST(MainFrameDesigner, TheWalkCommandWalksTheCourseOnTimerFiveUntilItIsGivenAgain) {
  StartedFrame f("ViewState=3\r\n");
  CMainFrame& frame = *f.frame;
  FrameCore& core = frame;
  ASSERT_TRUE(core.LoadLayoutFile(TheAppData.installFolder + L"Layouts4\\trap-starter.wdf", 2));
  ASSERT_GE(frame.CurrentLayout().GetTargetCount(), 2);
  core.SelectTarget(2, -1);
  ASSERT_EQ(frame.CycleState().currentTarget, 2);
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32888, 0), 0);
  ASSERT_TRUE(frame.courseWalkWindow.IsWalking());
  designer::CWalkCourse& walk = *frame.courseWalkWindow.Walk();
  EXPECT_EQ(walk.GetIndex(), 1);
  EXPECT_EQ(walk.GetState(), designer::CWalkCourse::kWalkMoving);
  EXPECT_EQ(frame.CycleState().currentTarget, 1);
  EXPECT_EQ(core.GetStationName(), frame.CurrentLayout().GetTarget(1));
  EXPECT_EQ(walk.GetText(), CString(frame.CurrentLayout().GetTarget(1)->name));

  // A tick while the view walks to the stand leaves the walk where it is; once the engine says the
  // view arrived (the stand-in engine never does by itself), the tick shows the target and its
  // station.
  ASSERT_TRUE(frame.MainView().IsWalking());
  frame.SendMessage(WM_TIMER, 5, 0);
  EXPECT_EQ(walk.GetState(), designer::CWalkCourse::kWalkMoving);
  frame.MainView().SendMessage(GraphView::WalkProgressMessage(), 0, 0);
  ASSERT_FALSE(frame.MainView().IsWalking());
  frame.SendMessage(WM_TIMER, 5, 0);
  ASSERT_TRUE(frame.courseWalkWindow.IsWalking());
  EXPECT_NE(walk.GetState(), designer::CWalkCourse::kWalkMoving);
  const LayoutTarget& first = *frame.CurrentLayout().GetTarget(1);
  const LayoutStand* stand = frame.CurrentLayout().GetStand(first.stand);
  ASSERT_NE(stand, nullptr);
  EXPECT_EQ(frame.MainView().StatusText(), CString(first.name) + L" from " + stand->name);

  // The forms' lamps as a session's panel message leaves them; the walk's end greys both.
  for (HWND form : {frame.mainForm.m_hWnd, frame.exerciseForm.m_hWnd})
    SendMessageW(form, WM_USER + 110, RGB(0, 0xFF, 0), 0);
  ASSERT_EQ(frame.mainForm.Lamp().GetColour(), RGB(0, 0xFF, 0));
  ASSERT_EQ(frame.exerciseForm.Lamp().GetColour(), RGB(0, 0xFF, 0));
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32888, 0), 0);
  EXPECT_FALSE(frame.courseWalkWindow.IsWalking());
  EXPECT_EQ(frame.CycleState().currentTarget, 2);
  EXPECT_EQ(frame.mainForm.Lamp().GetColour(), RGB(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(frame.exerciseForm.Lamp().GetColour(), RGB(0xC0, 0xC0, 0xC0));
  // A tick left over finds no walk and changes nothing.
  frame.SendMessage(WM_TIMER, 5, 0);
  EXPECT_EQ(frame.CycleState().currentTarget, 2);
}

// The muzzle alignment takes the unit for its dialog: a course walk going on is stopped first (its
// next step then ends it).
TEST(MainFrameDesigner, TheMuzzleAlignmentStopsACourseWalk) {
  StartedFrame f("ViewState=3\r\n");
  CMainFrame& frame = *f.frame;
  FrameCore& core = frame;
  ASSERT_TRUE(core.LoadLayoutFile(TheAppData.installFolder + L"Layouts4\\trap-starter.wdf", 2));
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32888, 0), 0);
  ASSERT_TRUE(frame.courseWalkWindow.IsWalking());
  ASSERT_NE(frame.CurrentGun(), nullptr);
  frame.SimulatorBinding().SimulatorReady = true;
  designer::CWalkCourse& walk = *frame.courseWalkWindow.Walk();
  ASSERT_NE(walk.GetState(), designer::CWalkCourse::kWalkStopped);
  int stateInDialog = 0;
  f.ui.Drive([&](HWND dlg) {
    stateInDialog = walk.GetState();
    return vk::testing::Click(dlg, IDCANCEL);
  });
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32867, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, static_cast<UINT_PTR>(244));
  EXPECT_EQ(stateInDialog, designer::CWalkCourse::kWalkStopped);
  frame.SendMessage(WM_TIMER, 5, 0);
  EXPECT_FALSE(frame.courseWalkWindow.IsWalking());
}

TEST(MainFramePrivateMessages, ViewButtonHelpUploadAndServoExercise) {
  StartedFrame f("ViewState=3\r\nArcadeOptions=0\r\n");
  CVKGraphView& main = f.frame->ViewWindows().mainView;
  CVKGraphView& second = f.frame->ViewWindows().secondView;
  // Low word 0: the stand view, and the button's title 526; high word 1 is the second view, 7 the
  // main one.
  struct Case {
    WPARAM wParam;
    CVKGraphView* changed;
    unsigned title;  // 0: no view's title changes
  } cases[] = {
      {MAKEWPARAM(0, 0), &main, 526},
      {MAKEWPARAM(0, 1), &second, 526},
      {MAKEWPARAM(0, 7), &main, 526},
      {MAKEWPARAM(2, 0), nullptr, 0},
      {MAKEWPARAM(2, 1), nullptr, 0},
      {MAKEWPARAM(7, 7), nullptr, 0},
      // Low word 1 evaluates the last shot again: without one nothing changes.
      {MAKEWPARAM(1, 0), nullptr, 0},
      {MAKEWPARAM(1, 1), nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wParam);
    main.SetTitleText(L"before", 5);
    second.SetTitleText(L"before", 5);
    f.frame->SendMessage(WM_USER + 40, c.wParam, 0);
    EXPECT_STREQ(main.TitleText(), c.changed == &main ? RootMessageSection.GetText(c.title) : L"before");
    EXPECT_STREQ(second.TitleText(), c.changed == &second ? RootMessageSection.GetText(c.title) : L"before");
  }

  // The help: the results box's page, then on the test plate (its command) the pattern shot's.
  RecordingHelpShell help;
  SetHelpShell(&help);
  f.frame->SendMessage(WM_USER + 41);
  f.frame->SendMessage(WM_COMMAND, 32799);
  ASSERT_TRUE(f.frame->TestPlateOn());
  f.frame->SendMessage(WM_USER + 41);
  f.frame->SendMessage(WM_COMMAND, 32799);
  ASSERT_FALSE(f.frame->TestPlateOn());
  SetHelpShell(nullptr);
  ASSERT_EQ(help.opened.size(), 2u);
  EXPECT_NE(help.opened[0].find(L"ResultsBox"), std::wstring::npos);
  EXPECT_NE(help.opened[1].find(L"PatternShotBox"), std::wstring::npos);

  // WM_USER+73: without a session nothing; with one, codes 1 and 2 upload.
  for (WPARAM code : {1, 2, 3}) EXPECT_EQ(f.frame->SendMessage(WM_USER + 73, code), 0);
  RefusingSession& session = InstallSession(*f.frame, std::make_unique<RefusingSession>());
  for (WPARAM code : {1, 2, 3, 0}) EXPECT_EQ(f.frame->SendMessage(WM_USER + 73, code), 0);
  EXPECT_EQ(session.uploads, 2);

  // WM_USER+56 is the frame's (the routing test); what it arms with "ArcadeOptions" bit 0 needs a
  // unit the frame opened (FrameCore's OnServoExerciseDone, natively).
}

// What the views post themselves reaches the frame's handlers through the frame's window: a
// click on the main view's button strip (WM_USER+42) and the end of its servo exercise
// (WM_USER+56). The views' boxes and engine windows keep their parent as the owner.
TEST(MainFramePrivateMessages, TheViewsOwnMessagesReachTheFrame) {
  StartedFrame f("ViewState=3\r\nArcadeOptions=0\r\n");
  CVKGraphView& main = f.frame->ViewWindows().mainView;
  ASSERT_TRUE(main.IsWindow());
  EXPECT_EQ(f.frame->GetMainWindowHandle(), nullptr);
  EXPECT_EQ(f.frame->GetMessageWindowHandle(), static_cast<void*>(f.frame->m_hWnd));
  auto pump = [] {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  };
  pump();
  FrameMessageLog messages(f.Window());

  // The stand button alone: the strip's rightmost button. Outside the engine's drawing the
  // overlay only places its areas.
  main.SetSelection(1);
  RECT client{};
  ::GetClientRect(main.m_hWnd, &client);
  ASSERT_GT(client.right, 60);
  const std::int32_t area[4] = {0, 0, client.right, client.bottom};
  HDC dc = ::GetDC(main.m_hWnd);
  main.DrawOverlay(dc, area, 0);
  ::ReleaseDC(main.m_hWnd, dc);
  const int x = client.right - 17, y = 17;
  main.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  main.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  pump();
  EXPECT_EQ(messages.Posted(WM_USER + 42), 1);  // the frame's map takes it (the routing test)
  main.SetSelection(0);

  main.ExerciseServos(1, 10);
  pump();
  EXPECT_EQ(messages.Posted(WM_USER + 56), 1);
}

// Stop motion entered by the main form's slider: the help is the stop-motion shot's page, and the
// muzzle alignment, closed, arms arcade shooting without aiming the unit's lasers (they stay on
// the frozen clays) where it would otherwise aim them.
TEST(MainFrameStopMotion, TheHelpAndTheMuzzleAlignmentFollowStopMotion) {
  StartedFrame f("ViewState=3\r\nTarget=3\r\n");
  CMainFrame& frame = *f.frame;
  ASSERT_GT(frame.CycleState().trapA, 0);
  ASSERT_FALSE(frame.TargetRun().StopMotionActive());
  frame.mainForm.SendDlgItemMessage(kFormStopMotion, TBM_SETPOS, TRUE, 512);
  frame.mainForm.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0),
                             reinterpret_cast<LPARAM>(frame.mainForm.GetDlgItem(kFormStopMotion)));
  ASSERT_TRUE(frame.TargetRun().StopMotionActive());

  RecordingHelpShell help;
  SetHelpShell(&help);
  frame.SendMessage(WM_USER + 41);
  SetHelpShell(nullptr);
  ASSERT_EQ(help.opened.size(), 1u);
  EXPECT_NE(help.opened[0].find(L"StopMotionShotBox"), std::wstring::npos);

  // The muzzle alignment runs its dialog and leaves stop motion as it was (its arming with 0,
  // which needs an open unit to show, is AlignMuzzle.InStopMotionTheAlignmentArmsWithoutMovingTheLasers).
  ASSERT_NE(frame.CurrentGun(), nullptr);
  frame.SimulatorBinding().SimulatorReady = true;
  f.ui.Drive([](HWND dlg) { return vk::testing::Click(dlg, IDCANCEL); });
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32867, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, static_cast<UINT_PTR>(244));
  EXPECT_TRUE(frame.TargetRun().StopMotionActive());
}

// The small window operations on the real frame: status texts, the stand view's pane, a notice
// in the form pane, the result font and the projector window's command.
TEST(MainFrameHandlers, WindowOperationsReachTheirWindows) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\nResultFontSize=18\r\n");
  f.frame->WindowOps().SetStatusText(L"Shooting");
  EXPECT_STREQ(f.frame->statusBar.GetPaneText(kPaneDefault), L"Shooting");
  f.frame->WindowOps().SetStatusMessage(452);
  EXPECT_STREQ(f.frame->statusBar.GetPaneText(kPaneDefault), RootMessageSection.GetText(452));
  ASSERT_TRUE(f.frame->SelectTarget(1, -1));  // its stand current
  ASSERT_GT(f.frame->CycleState().currentStation, 0);
  f.frame->statusBar.SetPaneText(kPaneViewMode, L"");
  f.frame->WindowOps().ShowStandView();
  EXPECT_STREQ(f.frame->statusBar.GetPaneText(kPaneViewMode), RootMessageSection.GetText(32));

  // The notice goes to the form pane's window, which grows to 122 pixels.
  ASSERT_EQ(f.frame->formSplitter.GetSplitterPos(), 92);
  f.frame->ShowNotification(L"Next shooter", L"", 1, 2, 0);
  EXPECT_EQ(f.frame->formSplitter.GetSplitterPos(), 122);
  TheAppData.ViewState = 2;
  f.frame->formSplitter.SetSplitterPos(92);
  f.frame->ShowNotification(L"Next shooter", L"", 1, 2, 0);
  EXPECT_EQ(f.frame->formSplitter.GetSplitterPos(), 92);

  f.frame->SendMessage(WM_COMMAND, 32883);  // Alt+0
  EXPECT_EQ(TheAppData.ResultFontSize, 18);
  f.frame->SendMessage(WM_COMMAND, 32881);
  EXPECT_EQ(TheAppData.ResultFontSize, 21);
  f.frame->WindowOps().SetResultFontSize(40);
  f.frame->SendMessage(WM_COMMAND, 32989);
  EXPECT_EQ(TheAppData.ResultFontSize, 40);

  f.frame->UISetCheck(32921, TRUE);
  f.frame->WindowOps().ShowProjectorWindow(false, false);
  EXPECT_FALSE(f.frame->UIGetState(32921) & UPDUI_CHECKED);
  f.frame->WindowOps().RefreshViews(true);
  EXPECT_FALSE(f.frame->WindowOps().ViewsNeedRefresh());
}

// Ring-target practice from the Settings menu (33030): its panel in the form pane in place of the
// main form, its window with the ring-target control over the frame; Start without the unit says
// so and starts nothing, with it runs until Stop; Close gives the main form back and ends the window.
TEST(MainFrameSessions, TheRingTargetPracticeCommandOpensItsPanelAndWindow) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\nImperialMeasures=1\r\n");
  CMainFrame& frame = *f.frame;
  frame.SetWindowPos(HWND_TOP, 0, 0, 1100, 700, SWP_SHOWWINDOW);  // its buttons clicked as a user would
  frame.SendMessage(WM_COMMAND, 33030, 0);
  auto shown = [](HWND w) { return (GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) != 0; };
  EXPECT_TRUE(shown(frame.targetPracticePanel));
  EXPECT_FALSE(shown(frame.mainForm));
  // Imperial measures: the diameter in whole inches (20 cm), its label says so.
  EXPECT_EQ(vk::testing::GetText(frame.targetPracticePanel, 1204), L"Diameter (in):");
  EXPECT_EQ(vk::testing::GetText(frame.targetPracticePanel, 1195), L"8");
  // The group box that holds a control (its top left corner inside the box's frame), or null.
  const auto groupOf = [&](HWND control) -> HWND {
    RECT c{};
    ::GetWindowRect(control, &c);
    for (HWND w = GetWindow(frame.targetPracticePanel, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
      RECT g{};
      ::GetWindowRect(w, &g);
      wchar_t kind[16] = L"";
      GetClassNameW(w, kind, 16);
      if (_wcsicmp(kind, L"Button") == 0 && (GetWindowLongW(w, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX &&
          c.left >= g.left && c.top >= g.top && c.top < g.bottom)
        return w;
    }
    return nullptr;
  };
  // Every label of the panel's buttons shows whole beside its box, inside the group box's frame.
  for (int id : {1193, 1194, 1200, 1197}) {
    HWND button = frame.targetPracticePanel.GetDlgItem(id);
    wchar_t text[128] = L"";
    GetWindowTextW(button, text, 128);
    HDC dc = GetDC(button);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &extent);
    SelectObject(dc, old);
    ReleaseDC(button, dc);
    RECT client{};
    GetClientRect(button, &client);
    EXPECT_LE(extent.cx + GetSystemMetrics(SM_CXMENUCHECK) + 6, client.right) << CString(text).ToUtf8();
    const HWND group = groupOf(button);
    ASSERT_NE(group, nullptr) << CString(text).ToUtf8();
    RECT box{}, own{};
    ::GetWindowRect(group, &box);
    ::GetWindowRect(button, &own);
    EXPECT_LE(own.right, box.right - 2) << CString(text).ToUtf8();  // clear of the frame's line
  }
  EXPECT_TRUE(vk::testing::SaveScreenshot(frame.targetPracticePanel, "ring_practice_panel_imperial.png"));
  const int formPane = frame.formSplitter.GetSplitterPos();
  RECT panelRect{}, closeRect{};
  frame.targetPracticePanel.GetWindowRect(&panelRect);
  ::GetWindowRect(frame.targetPracticePanel.GetDlgItem(1009), &closeRect);
  EXPECT_LE(closeRect.bottom, panelRect.bottom);  // the pane holds the panel's buttons
  HWND practice = nullptr;
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    if (GetWindow(w, GW_OWNER) == frame.m_hWnd && GetDlgItem(w, 1362) != nullptr) practice = w;
  }
  ASSERT_NE(practice, nullptr);
  EXPECT_TRUE(shown(practice));
  wchar_t name[64] = L"";
  GetClassNameW(GetDlgItem(practice, 1362), name, 64);
  EXPECT_STREQ(name, L"TARGETCONTROLCLASSNAME");

  // The unit not ready: box 22, nothing started.
  f.ui.Clear();
  frame.SimulatorBinding().SimulatorReady = false;
  vk::testing::Click(frame.targetPracticePanel, 1139);
  ASSERT_EQ(f.ui.boxes().size(), 1u);
  CMessageSection section;
  section.LoadSubSection(RootMessageSection, L"TargetPractice");
  EXPECT_EQ(f.ui.boxes()[0].text, std::wstring(section.GetText(22)));
  EXPECT_TRUE(vk::testing::IsEnabled(frame.targetPracticePanel, 1139));
  // Ready (the test's engine library takes the laser's point): it runs until Stop.
  frame.SimulatorBinding().SimulatorReady = true;
  vk::testing::Click(frame.targetPracticePanel, 1139);
  EXPECT_EQ(f.ui.boxes().size(), 1u);
  EXPECT_FALSE(vk::testing::IsEnabled(frame.targetPracticePanel, 1139));
  EXPECT_TRUE(vk::testing::IsEnabled(frame.targetPracticePanel, 1003));
  vk::testing::Click(frame.targetPracticePanel, 1003);
  EXPECT_TRUE(vk::testing::IsEnabled(frame.targetPracticePanel, 1139));

  // The panel's dialog keys through the frame's loop: Tab from the diameter to the spread.
  SetForegroundWindow(frame);
  SetFocus(frame.targetPracticePanel.GetDlgItem(1195));
  ASSERT_EQ(GetFocus(), frame.targetPracticePanel.GetDlgItem(1195));
  MSG tab{frame.targetPracticePanel.GetDlgItem(1195), WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(frame.PreTranslateMessage(&tab));
  EXPECT_EQ(GetFocus(), frame.targetPracticePanel.GetDlgItem(1196));

  vk::testing::Click(frame.targetPracticePanel, 1009);
  EXPECT_FALSE(IsWindow(practice));
  EXPECT_TRUE(shown(frame.mainForm));
  EXPECT_FALSE(shown(frame.targetPracticePanel));
  EXPECT_LT(frame.formSplitter.GetSplitterPos(), formPane);  // the main form's height again
  TheAppData.ImperialMeasures = 0;
}

// With the form pane hidden the command opens the one-window practice view in place of the 3D
// view; Start takes the simulator's events, its Close gives them and the 3D view back.
TEST(MainFrameSessions, WithoutTheFormPaneTheRingTargetPracticeIsOneView) {
  StartedFrame f("ViewState=2\r\nSideBarState=4\r\n");
  CMainFrame& frame = *f.frame;
  frame.SetWindowPos(HWND_TOP, 0, 0, 1100, 700, SWP_SHOWWINDOW);
  auto shown = [](HWND w) { return (GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) != 0; };
  void* const events = SimEventState::Instance().EventWindow();
  frame.SendMessage(WM_COMMAND, 33030, 0);
  const HWND view = frame.viewSplitter.GetSplitterPane(SPLIT_PANE_LEFT);
  ASSERT_NE(view, frame.MainView().m_hWnd);
  ASSERT_NE(GetDlgItem(view, 1410), nullptr);
  EXPECT_TRUE(shown(view));
  EXPECT_FALSE(shown(frame.MainView()));
  EXPECT_FALSE(shown(frame.targetPracticePanel));
  EXPECT_EQ(TheAppData.ViewState & 1u, 0u);  // the form pane stays hidden
  RECT r{};
  GetClientRect(view, &r);
  EXPECT_GT(r.right, 400);  // the pane's size

  frame.SimulatorBinding().SimulatorReady = true;
  vk::testing::Click(view, 1139);
  EXPECT_FALSE(vk::testing::IsEnabled(view, 1139));
  EXPECT_EQ(SimEventState::Instance().EventWindow(), static_cast<void*>(view));
  vk::testing::Click(view, 1009);
  EXPECT_FALSE(IsWindow(view));
  EXPECT_EQ(SimEventState::Instance().EventWindow(), events);
  EXPECT_EQ(frame.viewSplitter.GetSplitterPane(SPLIT_PANE_LEFT), frame.MainView().m_hWnd);
  EXPECT_TRUE(shown(frame.MainView()));
}

// Session control on the frame's windows: the score card section holds the card, listing the
// layout's targets; without the unit the shoot commands show message 517 and nothing runs; the
// notices of the views come back as WM_USER+72 with their kind, which sets "UnifiedView".
TEST(MainFrameSessions, ScoreCardUnitReadinessAndTheViewsNotices) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  ASSERT_TRUE(f.frame->IsWindow());
  wchar_t name[64] = L"";
  GetClassNameW(f.frame->scoreCardView.m_hWnd, name, 64);
  EXPECT_STREQ(name, L"VkScoreCardView");
  EXPECT_EQ(f.frame->scoreCardView.GetFrame(), static_cast<SessionFrame*>(f.frame.get()));
  ASSERT_GT(f.frame->CurrentLayout().GetTargetCount(), 1);
  EXPECT_EQ(SendMessageW(f.frame->scoreCardView.GetList(), LB_GETCOUNT, 0, 0),
            f.frame->CurrentLayout().GetTargetCount());

  for (unsigned command : {32776u, 32775u, 32852u}) {
    f.ui.Clear();
    f.frame->SendMessage(WM_COMMAND, command, 0);
    ASSERT_EQ(f.ui.boxes().size(), 1u) << command;
    EXPECT_EQ(f.ui.boxes()[0].text, std::wstring(RootMessageSection.GetText(517)));
    EXPECT_FALSE(f.frame->TargetRun().SessionRunning());
    EXPECT_EQ(f.frame->mainForm.GetDlgItemText(kFormStartStop), CString(RootMessageSection.GetText(111)));
  }

  TheAppData.UnifiedView = 0;
  f.frame->SendMessage(WM_USER + 72, 4, 0);
  EXPECT_EQ(TheAppData.UnifiedView, 1u);
  f.frame->SendMessage(WM_USER + 72, 3, 0);
  EXPECT_EQ(TheAppData.UnifiedView, 0u);
}

// "UnifiedView" set: the embedded projector view holds the main view's pane from the start,
// drawing the wall with the current target's marks; command 32991 (F10) clears the setting and
// gives the pane back to the 3D view, and takes it again.
TEST(MainFrameSessions, TheEmbeddedProjectorViewTakesTheMainPaneWithUnifiedView) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\nUnifiedView=1\r\nImperialMeasures=0\r\n");
  CMainFrame& frame = *f.frame;
  ASSERT_NE(frame.projectorView, nullptr);
  ASSERT_TRUE(frame.projectorView->IsWindow());
  EXPECT_EQ(::GetParent(frame.projectorView->m_hWnd), frame.viewSplitter.m_hWnd);
  EXPECT_TRUE(frame.PanesPart().ProjectorInPane());
  EXPECT_EQ(frame.viewSplitter.GetSplitterPane(0), frame.projectorView->m_hWnd);
  frame.SetWindowPos(HWND_TOP, 0, 0, 1100, 700, SWP_SHOWWINDOW);
  EXPECT_TRUE(frame.projectorView->IsWindowVisible());
  EXPECT_FALSE(frame.MainView().IsWindowVisible());
  CProjectorView& view = frame.projectorView->View();
  view.SetBlankScreen(true, false);
  view.SetCountdown(5);
  CreateDirectoryW(L"screenshots", nullptr);
  EXPECT_TRUE(vk::testing::SaveScreenshot(f.Window(), "screenshots\\main_frame_projector_pane.png"));
  RECT pane{};
  ::GetClientRect(frame.projectorView->m_hWnd, &pane);
  EXPECT_GT(pane.right, 200);
  EXPECT_EQ(view.Client().right, pane.right);
  // The layout's wall picture (the canvas: its sky) away from the countdown and the idle screen.
  EXPECT_NE(CString(view.WallPicture()).MakeLower().Find(L"canvas.jpg"), -1);
  HDC dc = ::GetDC(frame.projectorView->m_hWnd);
  const COLORREF sky = ::GetPixel(dc, pane.right - 5, 60);
  ::ReleaseDC(frame.projectorView->m_hWnd, dc);
  EXPECT_GT(GetBValue(sky), GetRValue(sky) + 40);
  EXPECT_GT(GetBValue(sky), 180);

  frame.SendMessage(WM_COMMAND, 32991, 0);
  EXPECT_EQ(TheAppData.UnifiedView, 0u);
  EXPECT_FALSE(frame.PanesPart().ProjectorInPane());
  EXPECT_EQ(frame.viewSplitter.GetSplitterPane(0), frame.MainView().m_hWnd);
  EXPECT_TRUE(frame.MainView().IsWindowVisible());
  EXPECT_FALSE(frame.projectorView->IsWindowVisible());
  frame.SendMessage(WM_COMMAND, 32991, 0);
  EXPECT_EQ(TheAppData.UnifiedView, 1u);
  EXPECT_EQ(frame.viewSplitter.GetSplitterPane(0), frame.projectorView->m_hWnd);
  TheAppData.UnifiedView = 0;
}

// The embedded projector view in the frame with the demonstration layout, painted into memory
// (WM_PRINTCLIENT, never read from the screen): a clay prepared through the frame's engine
// binding, a shot square, both text blocks, the banner, the countdown and the timer pie. The
// test's stand-in engine answers every point at the eye straight ahead, so the clay has no size
// here; its disc is checked over the fake frame (projector_win_tests).
TEST(MainFrameSessions, TheProjectorViewPaintsTextsBannerCountdownAndShotsInTheFrame) {
  // The wall plain grey: the user's own picture is not there.
  StartedFrame f(
      "ViewState=3\r\nSideBarState=4\r\nUnifiedView=1\r\nImperialMeasures=0\r\nProjDisplayOptions=6\r\n"
      "ProjectorImageFile=no-such-wall.jpg\r\n");
  CMainFrame& frame = *f.frame;
  frame.SetWindowPos(HWND_TOP, 0, 0, 1100, 700, SWP_SHOWWINDOW);
  ASSERT_NE(frame.projectorView, nullptr);
  ASSERT_TRUE(frame.MainView().EngineLoaded());
  ASSERT_GT(frame.CycleState().trapA, 0);
  CProjectorView& view = frame.projectorView->View();
  const int w = view.Client().right;
  const int h = view.Client().bottom;
  ASSERT_GT(w, 400);
  ASSERT_GT(h, 300);
  const float* eye = frame.MainView().StandEyeNow();
  ProjectorLaunch launch;
  launch.trap = frame.CycleState().trapA;
  launch.size = 0.11;
  for (int i = 0; i < 3; ++i) launch.start[i] = launch.second[i] = launch.end[i] = eye[i];
  launch.end[1] += 20;
  ASSERT_EQ(view.PrepareFlight(0, launch), 0);
  EXPECT_EQ(view.ShownBits(), 1u);
  const double shot[3] = {launch.end[0], launch.end[1], launch.end[2] + 0.6};
  view.AddShot(1, launch.trap, shot);
  view.SetShotFilter(frame.CycleState().currentTarget, true);
  view.SetText(1, L"Trap A|Crossing", 0);
  view.SetText(2, L"Trap B|Incomer", 0);
  view.ShowMessage(L"Pull when ready", 5, 0);
  view.SetCountdown(7);
  view.SetStatusIndicator(0, 5000);

  std::vector<unsigned> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  HDC memory = ::CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  frame.projectorView->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND);
  ::GdiFlush();
  std::memcpy(pixels.data(), bits, pixels.size() * 4);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  CreateDirectoryW(L"screenshots", nullptr);
  EXPECT_TRUE(vk::testing::WritePng("screenshots\\projector_view_real_engine.png", w, h, pixels.data()));
  auto at = [&](int x, int y) {
    const unsigned p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  };
  auto count = [&](int left, int top, int right, int bottom, auto match) {
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, h); ++y)
      for (int x = std::max(left, 0); x < std::min(right, w); ++x) n += match(at(x, y)) ? 1 : 0;
    return n;
  };
  auto about = [](COLORREF c, int r, int g, int b) {
    return std::abs(GetRValue(c) - r) <= 3 && std::abs(GetGValue(c) - g) <= 3 && std::abs(GetBValue(c) - b) <= 3;
  };
  EXPECT_EQ(at(w - 20, 70), RGB(128, 128, 128));  // the wall's grey
  EXPECT_EQ(at(30, 30), RGB(255, 255, 0));        // the pie at value 0: yellow
  // The shot square's green edge.
  const PixelPoint square = view.ShotAt(0).point;
  EXPECT_GT(count(square.x - 12, square.y - 12, square.x + 12, square.y + 12,
                  [](COLORREF c) { return c == RGB(0, 255, 80); }),
            20);
  // The countdown "7" in half-transparent white over the grey, about the middle.
  EXPECT_GT(
      count(w / 2 - 120, h / 2 - 150, w / 2 + 120, h / 2 + 150, [&](COLORREF c) { return about(c, 191, 191, 191); }),
      200);
  // Both text blocks and the banner on their dark translucent boxes, with white text.
  auto dark = [&](COLORREF c) { return about(c, 80, 80, 80); };
  auto white = [](COLORREF c) { return c == RGB(255, 255, 255); };
  EXPECT_GT(count(0, h - 120, w / 3, h, dark), 200);
  EXPECT_GT(count(0, h - 120, w / 3, h, white), 20);
  EXPECT_GT(count(2 * w / 3, h - 120, w, h, dark), 200);
  // The banner's box runs across the middle under the blocks, its text from the left.
  EXPECT_GT(count(w / 3, h - 50, 2 * w / 3, h - 22, dark), 1000);
  EXPECT_GT(count(w / 16 + 30, h - 40, w / 3, h - 22, white), 20);
  TheAppData.UnifiedView = 0;
}

// The rifle target command on the frame's windows: its dialog (template 334) chooses the target,
// the rifle session starts inside the frame with the shooter's rifle, and its tick (timer 45)
// ends trigger mode 4's countdown of 0 seconds: shooting opens. The session's ring scores reach
// the score card.
TEST(MainFrameSessions, TheRifleTargetCommandRunsItsDialogAndStartsTheRifleSession) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\nAlignBeforeRifleTarget=0\r\nImperialMeasures=0\r\n");
  ASSERT_NE(f.frame->RifleSimulation(), nullptr);
  ASSERT_NE(f.frame->CurrentUser(), nullptr);
  // The shooter opens the target tools' section in the visible frame: the rifle session hides it,
  // its end gives it back open.
  f.frame->ShowWindow(SW_SHOWNOACTIVATE);
  ASSERT_TRUE(f.frame->IsWindowVisible());
  f.frame->sidePanel.ExpandSection(kSectionTargetTools);
  ASSERT_EQ(f.frame->sidePanel.GetExpandedSectionId(), kSectionTargetTools);
  ASSERT_EQ(f.frame->SessionControl().RememberedSection(), kSectionTargetTools);
  CGunDetails* shotgun = f.frame->CurrentGun();
  CGunDetails* rifle = f.frame->CurrentUser()->guns.Add(std::make_unique<CGunDetails>(TheAppData, gun::kRifle));
  rifle->GunID = 7;
  TheAppData.TiltAngle = 5;
  f.ui.Drive([](HWND d) {
    vk::testing::SetText(d, 1378, L"50");
    vk::testing::SelectComboIndex(d, 1003, 3);  // after the countdown
    vk::testing::SetText(d, 1384, L"0");
    return vk::testing::Click(d, IDOK);
  });
  f.frame->SendMessage(WM_COMMAND, 32999, 0);
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, 334u);
  EXPECT_EQ(TheAppData.TargetDistance, 50);
  EXPECT_EQ(TheAppData.TargetTrigger, 4);
  auto* session = dynamic_cast<CRifleShootingSession*>(f.frame->GetSession());
  ASSERT_NE(session, nullptr);
  EXPECT_TRUE(f.frame->TargetRun().SessionRunning());
  EXPECT_EQ(f.frame->CycleState().targetKind, 1000);
  EXPECT_EQ(f.frame->CurrentGun(), rifle);
  EXPECT_EQ(f.frame->RifleFrame().SavedGun(), shotgun);
  EXPECT_EQ(f.frame->RifleSimulation()->triggerMode, 4);
  EXPECT_EQ(session->ShotIndex(), -1);
  EXPECT_EQ(TheAppData.TiltAngle, 0);  // level while the rifle session runs
  // The rifle tick ends the countdown.
  const DWORD start = GetTickCount();
  while (session->ShotIndex() < 0 && GetTickCount() - start < 10000) {
    vk::testing::PumpMessages();
    Sleep(20);
  }
  EXPECT_EQ(session->ShotIndex(), 0);
  ASSERT_NE(session->CurrentGroup(), nullptr);
  // The target plate view took the view pane with the session; a shot on the group is drawn red
  // on the plate's background.
  CTargetPlateView& plate = f.frame->targetPlate;
  ASSERT_TRUE(plate.IsWindow());
  EXPECT_EQ(plate.Session(), session);
  EXPECT_EQ(f.frame->viewSplitter.GetSplitterPane(SPLIT_PANE_LEFT), plate.m_hWnd);
  EXPECT_NE(plate.GetStyle() & WS_VISIBLE, 0u);
  EXPECT_EQ(f.frame->MainView().GetStyle() & WS_VISIBLE, 0u);
  // On the screen for the screenshot.
  f.frame->SetWindowPos(nullptr, 0, 0, 900, 700, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  f.frame->UpdateLayout();
  const float shot[2] = {0.05f, 0.0f};  // 5 cm right of the centre
  session->CurrentGroup()->AddShot(nullptr, shot);
  plate.Repaint();
  plate.UpdateWindow();
  vk::testing::PumpMessages();
  EXPECT_TRUE(vk::testing::SaveScreenshot(f.Window(), "screenshots\\rifle_target_frame.png"));
  RECT client{};
  plate.GetClientRect(&client);
  HDC dc = ::GetDC(plate.m_hWnd);
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0xE0, 0xF0, 0xFF));
  // The plate's side is half the view's height; the last shot is marked magenta.
  const int side = client.bottom / 2;
  const double diameter = f.frame->RifleSimulation()->targetDiameter;
  ASSERT_GE(diameter, 0.1);
  const int x = client.right / 2 + static_cast<int>(0.05 * side / diameter);
  EXPECT_EQ(GetPixel(dc, x, client.bottom / 2), RGB(0xFF, 0, 0xFF)) << x;
  ::ReleaseDC(plate.m_hWnd, dc);
  // The rifle panel took the form pane: stop on its start/stop, one adjustment entry (its steps
  // hidden); typing -5 mm before any entry is chosen selects entry 0, keeps the text and gives
  // the session an aim offset of -0.005 m.
  CRiflePanelView& panel = f.frame->riflePanel;
  EXPECT_EQ(f.frame->formSplitter.GetSplitterPane(SPLIT_PANE_TOP), panel.m_hWnd);
  EXPECT_NE(panel.GetStyle() & WS_VISIBLE, 0u);
  EXPECT_EQ(panel.GetDlgItemText(kRifleStartStop), CString(RootMessageSection.GetText(113)));
  EXPECT_FALSE(IsWindowVisible(panel.GetDlgItem(kRifleNextEntry)));
  EXPECT_TRUE(GetWindowLongW(panel.GetDlgItem(kRifleSingleEntry), GWL_STYLE) & WS_VISIBLE);
  panel.SetDlgItemText(kRifleAdjustX, L"-5");
  EXPECT_EQ(panel.Table().Index(), 0);
  EXPECT_EQ(panel.GetDlgItemText(kRifleAdjustX), CString(L"-5"));
  EXPECT_DOUBLE_EQ(panel.AppliedX(), -0.005);
  float aim[2] = {0, 0};
  f.frame->RifleSimulation()->ApplySightAdjustment(aim);
  EXPECT_FLOAT_EQ(aim[0], 0.005f);  // the point aimed at moves against the offset
  const int entries = f.frame->scoreCardView.Card().GetCount();
  f.frame->RifleFrame().AddRifleCardLine(L"X9", true, 0, session->CurrentGroup());
  ASSERT_EQ(f.frame->scoreCardView.Card().GetCount(), entries + 1);
  EXPECT_EQ(f.frame->scoreCardView.Card().GetEntry(entries)->data, session->CurrentGroup());
  // The card's line chosen in its list: the session takes its group and the plate is repainted.
  plate.UpdateWindow();
  ::ValidateRect(plate.m_hWnd, nullptr);
  ASSERT_FALSE(::GetUpdateRect(plate.m_hWnd, nullptr, FALSE));
  HWND cardList = f.frame->scoreCardView.GetList();
  ASSERT_EQ(static_cast<int>(::SendMessageW(cardList, LB_GETCOUNT, 0, 0)), entries + 1);
  ::SendMessageW(cardList, LB_SETCURSEL, static_cast<WPARAM>(entries), 0);
  f.frame->scoreCardView.SendMessage(WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(cardList), LBN_SELCHANGE),
                                     reinterpret_cast<LPARAM>(cardList));
  EXPECT_TRUE(::GetUpdateRect(plate.m_hWnd, nullptr, FALSE));
  EXPECT_EQ(f.frame->scoreCardView.Card().GetEntry(entries)->data, session->CurrentGroup());
  // Stopped (the simulator closed here, as the start/stop toggle does), the session is told.
  f.frame->FinishSession(true);
  f.frame->SessionControl().EndSessionMode();
  EXPECT_FALSE(f.frame->TargetRun().SessionRunning());
  EXPECT_EQ(TheAppData.TiltAngle, 5);
  EXPECT_EQ(f.frame->CurrentGun(), shotgun);
  // The main view has its pane back.
  EXPECT_EQ(f.frame->viewSplitter.GetSplitterPane(SPLIT_PANE_LEFT), f.frame->MainView().m_hWnd);
  EXPECT_EQ(plate.GetStyle() & WS_VISIBLE, 0u);
  EXPECT_EQ(f.frame->formSplitter.GetSplitterPane(SPLIT_PANE_TOP), f.frame->mainForm.m_hWnd);
  EXPECT_EQ(panel.GetStyle() & WS_VISIBLE, 0u);
  EXPECT_NE(f.frame->MainView().GetStyle() & WS_VISIBLE, 0u);
  EXPECT_EQ(plate.Session(), nullptr);
  // The side panel's sections are back, the target tools open again as the shooter left them.
  for (int id : {kSectionRoomLayout, kSectionTargetTools, kSectionScoreCard}) {
    CAccordionSectionHeader* section = f.frame->sidePanel.FindSection(id);
    ASSERT_NE(section, nullptr) << id;
    EXPECT_NE(section->GetStyle() & WS_VISIBLE, 0u) << id;
  }
  EXPECT_EQ(f.frame->sidePanel.GetExpandedSectionId(), kSectionTargetTools);
  EXPECT_EQ(f.frame->SessionControl().RememberedSection(), -1);
}

// The views draw a shot's result only in an overlay mode: the main view's panel on the left, the
// second view's on the right; the after-shot display brings a hidden result back.
TEST(MainFrameSessions, TheViewsDrawTheirShotResultsFromTheStart) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  ASSERT_TRUE(f.frame->IsWindow());
  FrameViews& views = f.frame->ViewWindows();
  EXPECT_EQ(views.mainView.ResultMode(), 1);
  EXPECT_EQ(views.secondView.ResultMode(), 2);
  views.mainView.HideResultText();
  views.secondView.ClearMessage();
  f.frame->ShotViews().ShowResultOverlays();
  EXPECT_EQ(views.mainView.ResultMode(), 1);
  EXPECT_EQ(views.secondView.ResultMode(), 2);
}

// A click on a header button of the side panel, as the mouse gives it: over the button, then down.
void ClickSectionButton(CAccordionSectionHeader& header, unsigned bit) {
  RECT r{};
  header.GetClientRect(&r);
  for (const HeaderSquare& square : HeaderButtonSquares(header.flags, r.right, r.bottom)) {
    if (square.bit != bit) continue;
    const LPARAM at = MAKELPARAM(square.left + r.bottom / 2, r.bottom / 2);
    header.SendMessage(WM_MOUSEMOVE, 0, at);
    header.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    return;
  }
  ADD_FAILURE() << "no button " << bit << " on the header";
}

// The score card section's Print and Save PDF buttons through the frame's report outputs: the
// print dialog answered with Wine's PostScript printer on a file, the save dialog with a PDF
// file, both in the runner's folder (check_outputs.py reads them once the program has ended).
TEST(MainFrameSessions, TheScoreCardPrintsAndSavesThroughItsSectionButtons) {
  wchar_t folder[MAX_PATH] = L"";
  ASSERT_NE(GetEnvironmentVariableW(L"VELKORA_OUTPUT_DIR", folder, MAX_PATH), 0u) << "run by check_outputs.py";
  const CString output = folder;
  ASSERT_TRUE(
      vk::testing::InstallWinePrinter(vk::testing::LinuxPortPath(output, "score_card.ps"),
                                      CString::FromUtf8(VK_TEST_SOURCE_DIR "\\..\\results\\tests\\velkora_test.ppd")));
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  ASSERT_TRUE(f.frame->IsWindow());
  // The section gets its Print and Save PDF buttons as the end of a session gives them back.
  f.frame->SessionControl().RestoreSidebarSections();
  CAccordionSectionHeader* header = f.frame->sidePanel.FindSection(kSectionScoreCard);
  ASSERT_NE(header, nullptr);
  ASSERT_EQ(header->flags & 0x5000u, 0x5000u);
  // A kill on the first target, as the session marks it.
  f.frame->scoreCardView.AppendMark(0, L'/');
  f.ui.Clear();  // the start's question about the missing unit

  f.ui.AnswerPrint(vk::testing::kWinePrinter);
  ClickSectionButton(*header, 0x1000);
  ASSERT_EQ(f.ui.prints().size(), 1u);
  EXPECT_NE(f.ui.prints()[0].flags & PD_RETURNDC, 0u);
  EXPECT_TRUE(f.ui.boxes().empty()) << "the print failed";
  EXPECT_TRUE(f.frame->IsWindowEnabled());

  f.ui.AnswerSaveFile((output + L"score_card").GetString());
  ClickSectionButton(*header, 0x4000);
  ASSERT_EQ(f.ui.saveFiles().size(), 1u);
  EXPECT_TRUE(f.ui.boxes().empty()) << "the save failed";

  // The texts the runner must find in each file: the shooter, the layout, the card and a stand.
  const std::string texts = "Ann\nTrap starter\nScore card\nStand 1\n";
  for (const wchar_t* file : {L"score_card.ps.txt", L"score_card.pdf.txt"}) {
    FILE* list = _wfopen(output + file, L"wb");
    ASSERT_NE(list, nullptr);
    std::fputs(texts.c_str(), list);
    std::fclose(list);
  }
}

// The score card's section shows its Upload button; the frame keeps one online card, whose
// upload runs the upload dialog (328) with the card of the layout.
TEST(MainFrameSessions, TheFrameKeepsOneOnlineCardWhoseUploadRunsItsDialog) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  ASSERT_TRUE(f.frame->IsWindow());
  f.frame->SessionControl().RestoreSidebarSections();
  CAccordionSectionHeader* header = f.frame->sidePanel.FindSection(kSectionScoreCard);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->flags & 0xD000u, 0xD000u);
  f.ui.Clear();

  EXPECT_EQ(f.frame->GetOnlineScorecard(), nullptr);
  OnlineScorecard* card = f.frame->CreateOnlineScorecard(f.frame->CurrentUser());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(f.frame->GetOnlineScorecard(), card);
  EXPECT_EQ(f.frame->CreateOnlineScorecard(f.frame->CurrentUser()), card);
  std::wstring prompt;
  f.ui.Drive([&](HWND w) {
    prompt = vk::testing::GetText(w, 1701);
    return vk::testing::Click(w, IDCANCEL);
  });
  CShotLog log;
  card->Upload(log);
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, 328u);
  CMessageSection section;
  section.LoadSubSection(RootMessageSection, L"OnlineScorecards");
  EXPECT_EQ(prompt, std::wstring(section.GetText(202)));  // mode 1 without a remembered password

  // The card's shooter deleted in the shooters' list: the card lets go of him before he is freed,
  // with no round left under his name; the frame's own shooter stays.
  CUserDetails* dee = Users(TheAppData).Add(std::make_unique<CUserDetails>(TheAppData, L"Dee"));
  CUserDetails* ann = f.frame->CurrentUser();
  card->SetShooter(dee);
  card->SetComplete(true);
  f.ui.Answer(IDYES);
  f.ui.Drive([](HWND dlg) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    SendDlgItemMessageW(dlg, IDC_USERS_LIST, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&item));
    vk::testing::Click(dlg, IDC_USERS_DELETE);
    return vk::testing::Click(dlg, IDCANCEL);
  });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32782, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 2u);
  EXPECT_EQ(f.ui.modals()[1].resource, static_cast<UINT_PTR>(IDD_MANAGE_USERS));
  ASSERT_EQ(Users(TheAppData).GetCount(), 1);
  EXPECT_EQ(card->Shooter(), nullptr);
  EXPECT_FALSE(card->IsComplete());
  EXPECT_EQ(f.frame->CurrentUser(), ann);
}

// The shooter dialog's subscription button runs the account dialog (327) through the frame.
TEST(MainFrameSessions, TheShooterDialogOpensTheOnlineAccount) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  ASSERT_TRUE(f.frame->IsWindow());
  CMainFormView& form = f.frame->mainForm;
  CUserDetails* dee = Users(TheAppData).Add(std::make_unique<CUserDetails>(TheAppData, L"Dee"));
  dee->Email = L"dee@example.org";
  form.ShowShooter(f.frame->CurrentUser(), f.frame->CurrentGun(), nullptr);
  const int entry =
      static_cast<int>(form.SendDlgItemMessage(kFormUsers, CB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(L"Dee")));
  form.SendDlgItemMessage(kFormUsers, CB_SETCURSEL, entry, 0);
  const size_t modalsBefore = f.ui.modals().size();
  f.ui.Answer(IDYES);  // he has no gun: the shooter dialog
  bool subscribeEnabled = false;
  std::wstring emailShown;
  f.ui.Drive([&](HWND w) {
    subscribeEnabled = vk::testing::IsEnabled(w, 1001);
    vk::testing::Click(w, 1001);
    return vk::testing::Click(w, IDCANCEL);
  });
  f.ui.Drive([&](HWND w) {
    emailShown = vk::testing::GetText(w, 1378);
    return vk::testing::Click(w, IDCANCEL);
  });
  form.SendMessage(WM_COMMAND, MAKEWPARAM(kFormUsers, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(form.GetDlgItem(kFormUsers)));
  EXPECT_TRUE(subscribeEnabled);
  const auto modals = f.ui.modals();
  ASSERT_GE(modals.size(), modalsBefore + 2);
  EXPECT_EQ(modals[modalsBefore].resource, 219u) << "the shooter dialog";
  EXPECT_EQ(modals[modalsBefore + 1].resource, 327u) << "the account dialog";
  EXPECT_EQ(emailShown, L"dee@example.org");
}

// The statistics the frame shows print and save the results report: the summary, its breakdown
// and the shot list naming each shot's target from the layout of the data folder.
TEST(MainFrameSessions, TheStatisticsSaveTheResultsReportWithItsShotList) {
  namespace t = vk::testing;
  wchar_t folder[MAX_PATH] = L"";
  ASSERT_NE(GetEnvironmentVariableW(L"VELKORA_OUTPUT_DIR", folder, MAX_PATH), 0u) << "run by check_outputs.py";
  const CString output = folder;
  StartedFrame f("ViewState=3\r\n");
  ASSERT_TRUE(f.frame->IsWindow());
  CreateDirectoryW((DataFolder() + L"Layouts4").c_str(), nullptr);
  WriteFileBytes(DataFolder() + L"Layouts4\\Report club.wdf",
                 "#Version 4\r\n#Stand \"Peg\", 0, 0, 0, 0\r\n"
                 "TRAP 1, \"One\", 0, 20, 1, 0, 60, 0, 25, 3, 3, 3, 0\r\n"
                 "#Target \"High house\", 1, 1, 0, 0, S, 0, L\r\n#Target \"Low house\", 1, 1, 0, 0, S, 0, L\r\n");
  CShotLog log;
  for (int i = 0; i < 30; ++i) {
    ShotInfo shot;
    shot.target = 1 + i % 2;
    shot.station = 1;
    shot.kills = i % 3 != 0 ? 1 : 0;
    shot.shotTime = 1.5;
    shot.shotDistance = 30;
    ShotLogEntry* entry = log.AddShot(&shot, 1, 0);
    entry->listIndex = 0;
    entry->direction = i % 2 == 0 ? kDirectionLeftToRight : kDirectionRising;
  }
  CUserDetails ann(TheAppData, L"Ann");
  StatisticsRequest request;
  request.title = L"Ann at the club";
  request.shooter = &ann;
  request.log = &log;
  request.layouts = {L"Report club"};
  f.ui.Clear();
  f.ui.Drive([&](HWND dlg) {
    SetWindowPos(dlg, HWND_TOP, 20, 20, 0, 0, SWP_NOSIZE);
    f.ui.AnswerSaveFile((output + L"statistics").GetString());
    t::Click(dlg, 1002);  // Save PDF
    return t::Click(dlg, IDOK);
  });
  // As the complete-layout session asks for its results.
  static_cast<SessionFrame&>(*f.frame).ShowStatistics(request);
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, 258u);
  ASSERT_EQ(f.ui.saveFiles().size(), 1u);
  EXPECT_TRUE(f.ui.boxes().empty()) << "the save failed";
  // The runner finds these in the file: the shooter and label, the summary, the breakdown, the
  // named targets of the shot list on its two pages, and the page foot.
  const std::string texts =
      "Ann\nAnn at the club\nSummary\nKill percentage\nLeft to right\nHigh house\nLow house\nShots\n"
      "Velkora dry-fire trainer\n";
  FILE* list = _wfopen(output + L"statistics.pdf.txt", L"wb");
  ASSERT_NE(list, nullptr);
  std::fputs(texts.c_str(), list);
  std::fclose(list);
}

// The replay report command opens the report generator over the data folder's replay log, its
// Lead and Line columns written by the main 3D view from each logged record; its Statistics
// button opens the statistics dialog on the listed shots.
TEST(MainFrameSessions, TheReplayReportCommandListsTheLogAndOpensItsStatistics) {
  namespace t = vk::testing;
  StartedFrame f("ViewState=3\r\nReplay=1\r\nImperialMeasures=0\r\n");
  ASSERT_TRUE(f.frame->IsWindow());
  ASSERT_NE(f.frame->CurrentUser(), nullptr);
  CreateDirectoryW((DataFolder() + L"Layouts4").c_str(), nullptr);
  WriteFileBytes(DataFolder() + L"Layouts4\\Replay club.wdf",
                 "#Version 4\r\n#Stand \"Peg\", 0, 0, 0, 0\r\n"
                 "TRAP 1, \"One\", 0, 20, 1, 0, 60, 0, 25, 3, 3, 3, 0\r\n"
                 "#Target \"High house\", 1, 1, 0, 0, S, 0, L\r\n#Target \"Low house\", 1, 1, 0, 0, S, 0, L\r\n");
  CReplayLog log(TheAppData);
  log.Reset();
  for (int i = 0; i < 3; ++i) {
    CReplayShot shot;
    shot.day = 10 + i;
    shot.month = 3;
    shot.year = 2024;
    shot.layoutName = L"Replay club";
    shot.shooter = f.frame->CurrentUser();
    shot.stationPlace = 1 + i % 2;
    shot.barrel = 1;
    shot.record.barrel = 1;
    shot.record.broken = i != 1 ? 1 : 0;
    // Misses of 0.25 m and 0.1 m plus a tenth a shot; the first shot left and low, the others
    // right and high (one pellet: no pattern).
    const float side = i == 0 ? -1.0f : 1.0f;
    const float across = 0.25f + 0.1f * i, up = 0.1f + 0.1f * i;
    auto* bytes = reinterpret_cast<unsigned char*>(&shot.record);
    std::memcpy(bytes + 164, &side, 4);
    std::memcpy(bytes + 168, &side, 4);
    std::memcpy(bytes + 172, &across, 4);
    std::memcpy(bytes + 176, &up, 4);
    ASSERT_EQ(log.AppendShot(&shot), 0);
  }
  f.ui.Clear();
  std::vector<std::string> stations, leads, lines;
  f.ui.Drive([&](HWND dlg) {
    for (int i = 0; i < 2000 && !t::IsVisible(dlg, 1445); ++i) {
      t::PumpMessages();
      Sleep(5);
    }
    HWND list = GetDlgItem(dlg, 1445);
    for (int r = 0; r < ListView_GetItemCount(list); ++r) {
      wchar_t text[100] = L"";
      ListView_GetItemText(list, r, 3, text, 100);
      stations.push_back(t::Utf8(text));
      ListView_GetItemText(list, r, 8, text, 100);
      leads.push_back(t::Utf8(text));
      ListView_GetItemText(list, r, 9, text, 100);
      lines.push_back(t::Utf8(text));
    }
    t::Click(dlg, 1005);  // Statistics
    return t::Click(dlg, IDOK);
  });
  f.ui.Drive([](HWND statistics) { return t::Click(statistics, IDOK); });
  f.frame->SendMessage(WM_COMMAND, 32913, 0);
  ASSERT_EQ(f.ui.modals().size(), 2u);
  EXPECT_EQ(f.ui.modals()[0].resource, 277u);
  EXPECT_EQ(t::Utf8(f.ui.modals()[0].caption), "Report generator");
  EXPECT_EQ(f.ui.modals()[1].resource, 258u);
  EXPECT_EQ(stations, (std::vector<std::string>{"High house", "Low house", "High house"}));
  // Newest first.
  EXPECT_EQ(leads, (std::vector<std::string>{"0.45m right", "0.35m right", "0.25m left"}));
  EXPECT_EQ(lines, (std::vector<std::string>{"0.30m high", "0.20m high", "0.10m low"}));
  EXPECT_TRUE(f.ui.boxes().empty());
  log.Reset();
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
  // The main form's distance label follows (yards under a metres label before).
  const auto unitLabel = [&] {
    wchar_t text[64] = L"";
    ::GetDlgItemTextW(f.frame->mainForm.m_hWnd, kFormDistanceUnit, text, 64);
    return CString(text);
  };
  EXPECT_STREQ(unitLabel(), RootMessageSection.GetText(11));
  f.frame->SendMessage(WM_NOTIFY, ID_VIEW_STATUS_BAR, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(TheAppData.ImperialMeasures, 1);
  EXPECT_STREQ(f.frame->statusBar.GetPaneText(kPaneUnits), RootMessageSection.GetText(16));
  EXPECT_STREQ(unitLabel(), RootMessageSection.GetText(12));
  f.frame->SendMessage(WM_NOTIFY, ID_VIEW_STATUS_BAR, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(TheAppData.ImperialMeasures, 0);
  EXPECT_STREQ(f.frame->statusBar.GetPaneText(kPaneUnits), metric);
  EXPECT_STREQ(unitLabel(), RootMessageSection.GetText(11));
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
  // With the test plate's layout loaded a minimise hides the stand window without remembering it,
  // and the restore leaves it hidden.
  f.frame->SendMessage(WM_COMMAND, 32799);  // the test plate
  ASSERT_TRUE(f.frame->TestPlateOn());
  f.frame->standWindow.ShowWindow(SW_SHOWNOACTIVATE);
  f.frame->SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_FALSE(f.frame->standWindow.IsWindowVisible());
  f.frame->SendMessage(WM_SIZE, SIZE_RESTORED, 0);
  EXPECT_FALSE(f.frame->standWindow.IsWindowVisible());
  f.frame->SendMessage(WM_COMMAND, 32799);
  EXPECT_FALSE(f.frame->TestPlateOn());
}

TEST(MainFrameHandlers, ToggleSidePanelSetsTheStateBitAndTheCheck) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  f.frame->SendMessage(WM_COMMAND, 32860, 0);
  EXPECT_TRUE(TheAppData.SideBarState & 0x8000);
  EXPECT_FALSE(f.frame->UIGetState(32860) & UPDUI_CHECKED);
  // Shown again, the panel has its width back whatever its bar was moved to.
  f.frame->sideSplitter.SetSplitterPos(100);
  f.frame->SendMessage(WM_COMMAND, 32860, 0);
  EXPECT_FALSE(TheAppData.SideBarState & 0x8000);
  EXPECT_TRUE(f.frame->UIGetState(32860) & UPDUI_CHECKED);
  EXPECT_EQ(f.frame->sideSplitter.GetSplitterPos(), 260);
}

// The View menu marks "Form pane" exactly while the pane shows: at start, after each toggle, and
// when a window puts the main form back into a hidden pane; the form's title line shows only
// while it has a title.
TEST(MainFrameHandlers, TheFormPanesMarkFollowsThePaneAndTheTitleLineItsText) {
  StartedFrame f("ViewState=3\r\n");
  CMainFrame& frame = *f.frame;
  const auto marked = [&] {
    HMENU view = GetSubMenu(frame.mainMenu, 2);
    frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view), 2);
    const UINT state = GetMenuState(view, 59392, MF_BYCOMMAND);
    EXPECT_NE(state, static_cast<UINT>(-1)) << "the View menu holds Form pane";
    return state != static_cast<UINT>(-1) && (state & MF_CHECKED) != 0;
  };
  const auto paneShown = [&] { return frame.formSplitter.GetSinglePaneMode() != SPLIT_PANE_BOTTOM; };
  EXPECT_TRUE(paneShown());
  EXPECT_TRUE(marked());
  frame.SendMessage(WM_COMMAND, 59392, 0);
  EXPECT_FALSE(paneShown());
  EXPECT_FALSE(marked());
  frame.SendMessage(WM_COMMAND, 59392, 0);
  EXPECT_TRUE(paneShown());
  EXPECT_TRUE(marked());
  // Hidden, then shown by a window that needs the main form (the practice window's close).
  frame.SendMessage(WM_COMMAND, 59392, 0);
  ASSERT_FALSE(marked());
  frame.SessionControl().ShowMainFormPanel(true);
  frame.formSplitter.SetSinglePaneMode(SPLIT_PANE_NONE);
  EXPECT_TRUE(marked());
  EXPECT_TRUE(TheAppData.ViewState & 1u);

  // The form's title line lies over the Shooter group's caption: it shows only with a title.
  const auto titleShown = [&] {
    return (GetWindowLongW(frame.mainForm.GetDlgItem(kFormTitle), GWL_STYLE) & WS_VISIBLE) != 0;
  };
  EXPECT_FALSE(titleShown());
  frame.mainForm.SetTitle(L"Sporting");
  EXPECT_TRUE(titleShown());
  frame.mainForm.SetTitle(L"");
  EXPECT_FALSE(titleShown());
}

TEST(MainFrameHandlers, MenuPopupsLoseTheirHiddenItems) {
  StartedFrame f("DemoMode=-1\r\n");
  HMENU popup = CreatePopupMenu();
  for (unsigned id :
       {32843u, 32779u, 32948u, 32977u, 32979u, 32798u, 33003u, 32994u, 32997u, 32999u, 33011u, 33019u, 32775u})
    AppendMenuW(popup, MF_STRING, id, L"x");
  f.frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
  // The trigger app's item stays only where Bluetooth's library loads.
  HMODULE bluetooth = LoadLibraryW(L"bluetoothapis.dll");
  if (bluetooth != nullptr) FreeLibrary(bluetooth);
  ASSERT_EQ(GetMenuItemCount(popup), bluetooth != nullptr ? 2 : 1);
  EXPECT_EQ(GetMenuItemID(popup, 0), bluetooth != nullptr ? 33019u : 32775u);
  DestroyMenu(popup);
}

// Keys reach their commands through the frame's message filter, also those whose menu items are
// deleted; keys without a frame entry give commands the frame does not take (the routing test).
TEST(MainFrameRouting, KeysGiveTheirCommandsThroughTheMessageFilter) {
  StartedFrame f("ViewState=3\r\n");
  struct Case {
    std::initializer_list<int> modifiers;
    int key;
    unsigned command;
    bool frameEntry;
  } cases[] = {
      {{}, VK_F6, 32798, true},                    // imager exposure
      {{VK_CONTROL}, 'H', 32779, true},            // aim view
      {{VK_SHIFT, VK_CONTROL}, 'C', 32843, true},  // calibration
      {{VK_CONTROL}, 'T', 32775, true},            // shoot the target
      {{VK_CONTROL}, 'R', 32901, false},
      {{VK_CONTROL}, 'V', 57637, false},
  };
  for (const Case& c : cases) {
    FrameMessageLog messages(f.Window());
    KeyState keys(c.modifiers);
    MSG msg{f.Window(), WM_KEYDOWN, static_cast<WPARAM>(c.key), 1, 0, {0, 0}};
    const BOOL taken = f.frame->PreTranslateMessage(&msg);
    EXPECT_TRUE(taken) << c.key;
    ASSERT_FALSE(messages.commands.empty()) << c.key;
    EXPECT_EQ(messages.commands[0], c.command) << c.key;
    EXPECT_EQ(FindFrameCommand(c.command) != nullptr, c.frameEntry) << c.key;
  }
}

// The keyboard shortcuts through the frame's keys, on the data folder's "velkora.sct".
struct ShortcutFileInDataFolder {
  std::wstring path = DataFolder() + L"velkora.sct";
  ShortcutFileInDataFolder() { DeleteFileW(path.c_str()); }
  ~ShortcutFileInDataFolder() { DeleteFileW(path.c_str()); }
  void Put(const wchar_t* section, const wchar_t* key, const wchar_t* value) const {
    WritePrivateProfileStringW(section, key, value, path.c_str());
  }
  std::wstring Get(const wchar_t* section, const wchar_t* key) const {
    wchar_t value[256] = L"";
    GetPrivateProfileStringW(section, key, L"", value, 256, path.c_str());
    return value;
  }
};

TEST(MainFrameShortcuts, ShiftAltF3LoadsItsShortcutsLayoutTargetShooterAndGun) {
  ShortcutFileInDataFolder sct;
  StartedFrame f("ViewState=3\r\n");
  CUserDetails* bob = Users(TheAppData).Add(std::make_unique<CUserDetails>(TheAppData, L"Bob"));
  bob->UserID = 7;
  auto beretta = std::make_unique<CGunDetails>(TheAppData, gun::kShotgun);
  beretta->name = L"Beretta";
  beretta->GunID = 12;
  bob->guns.Add(std::move(beretta));
  const wchar_t* const entries[][2] = {{L"Name", L"Demonstration, Bob"},
                                       {L"Accl", L"3"},
                                       {L"Key", L"65"},
                                       {L"Layout", L"demonstration"},
                                       {L"Target", L"2"},
                                       {L"UserId", L"7"},
                                       {L"GunId", L"12"}};
  for (const auto& entry : entries) sct.Put(L"Shortcut65", entry[0], entry[1]);
  sct.Put(L"Index", L"Shortcut65", L"3");
  ASSERT_NE(f.frame->CurrentUser(), bob);
  {
    KeyState keys({VK_SHIFT, VK_MENU});
    MSG msg{f.Window(), WM_SYSKEYDOWN, VK_F3, 1 | (1 << 29), 0, {0, 0}};
    EXPECT_TRUE(f.frame->PreTranslateMessage(&msg));
  }
  EXPECT_TRUE(EndsWithNoCase(f.frame->CurrentLayoutPath(), L"\\Layouts4\\demonstration.wdf"))
      << f.frame->CurrentLayoutPath().ToUtf8();
  EXPECT_EQ(f.frame->CycleState().currentTarget, 2);
  EXPECT_EQ(f.frame->CurrentUser(), bob);
  ASSERT_NE(f.frame->CurrentGun(), nullptr);
  EXPECT_EQ(f.frame->CurrentGun()->name.ToUtf8(), "Beretta");
  // Shift+Alt+F4 has no shortcut: nothing changes.
  f.frame->SelectTarget(1, -1);
  {
    KeyState keys({VK_SHIFT, VK_MENU});
    MSG msg{f.Window(), WM_SYSKEYDOWN, VK_F4, 1 | (1 << 29), 0, {0, 0}};
    EXPECT_TRUE(f.frame->PreTranslateMessage(&msg));
  }
  EXPECT_EQ(f.frame->CycleState().currentTarget, 1);
}

// The import command: the open-file dialog, titled and filtered by the message file, chooses a
// layout file, which is copied into the data folder's "Imported\" and shown; cancelled, nothing
// changes and no box comes.
TEST(MainFrameCommands, TheImportCommandCopiesTheChosenLayoutAndShowsIt) {
  StartedFrame f("ViewState=3\r\n");
  ASSERT_TRUE(f.frame->IsWindow());
  const std::wstring data = DataFolder();
  std::string layout;
  {
    FILE* shipped = _wfopen(TheAppData.installFolder + L"Layouts4\\trap-starter.wdf", L"rb");
    ASSERT_NE(shipped, nullptr);
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, shipped)) > 0;) layout.append(block, n);
    std::fclose(shipped);
  }
  const std::wstring source = data + L"Club-Round.WDF";
  WriteFileBytes(source, layout);
  DeleteFileW((data + L"Imported\\Club-Round.WDF").c_str());
  f.ui.Clear();
  const CString before = f.frame->CurrentLayoutPath();

  f.ui.AnswerSaveFile(L"");
  f.frame->SendMessage(WM_COMMAND, 32975, 0);
  EXPECT_EQ(f.frame->CurrentLayoutPath(), before);
  f.ui.AnswerSaveFile(source);
  f.frame->SendMessage(WM_COMMAND, 32975, 0);
  const auto dialogs = f.ui.saveFiles();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_TRUE(dialogs[1].open);
  EXPECT_EQ(vk::testing::Utf8(dialogs[1].title), "Import a layout");
  EXPECT_NE(dialogs[1].filter.find(L"*.wdf;*.wrc"), std::wstring::npos) << vk::testing::Utf8(dialogs[1].filter);
  EXPECT_TRUE(EndsWithNoCase(f.frame->CurrentLayoutPath(), L"\\Imported\\Club-Round.WDF"))
      << f.frame->CurrentLayoutPath().ToUtf8();
  FILE* copy = _wfopen((data + L"Imported\\Club-Round.WDF").c_str(), L"rb");
  ASSERT_NE(copy, nullptr);
  std::fclose(copy);
  EXPECT_TRUE(f.ui.boxes().empty());
  DeleteFileW(source.c_str());
}

TEST(MainFrameShortcuts, ShiftCtrlF10SavesTheShownSetUpInTheDataFolder) {
  ShortcutFileInDataFolder sct;
  StartedFrame f("ViewState=3\r\n");
  ASSERT_NE(f.frame->CurrentUser(), nullptr);
  std::wstring proposed;
  f.ui.Drive([&](HWND w) {
    proposed = vk::testing::GetText(w, 1378);
    vk::testing::SetText(w, 1378, L"Club");
    vk::testing::SetText(w, 1433, L"Q");
    vk::testing::SelectComboIndex(w, 1138, 2);
    return vk::testing::Click(w, IDOK);
  });
  {
    KeyState keys({VK_SHIFT, VK_CONTROL});
    MSG msg{f.Window(), WM_KEYDOWN, VK_F10, 1, 0, {0, 0}};
    EXPECT_TRUE(f.frame->PreTranslateMessage(&msg));
  }
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, 298u);
  const CString& layout = f.frame->CurrentLayoutPath();
  CString bare = layout.Mid(layout.ReverseFind(L'\\') + 1);
  bare = bare.Left(bare.ReverseFind(L'.'));
  EXPECT_EQ(proposed.rfind(bare.GetString(), 0), 0u) << vk::testing::Utf8(proposed);
  EXPECT_EQ(sct.Get(L"Shortcut81", L"Name"), L"Club");
  EXPECT_EQ(sct.Get(L"Shortcut81", L"Layout"), bare.GetString());
  EXPECT_EQ(sct.Get(L"Shortcut81", L"Key"), L"81");
  EXPECT_EQ(sct.Get(L"Shortcut81", L"Accl"), L"2");
  EXPECT_EQ(sct.Get(L"Shortcut81", L"Target"), std::to_wstring(f.frame->CycleState().currentTarget));
  EXPECT_EQ(sct.Get(L"Shortcut81", L"UserId"), std::to_wstring(f.frame->CurrentUser()->UserID));
  EXPECT_EQ(sct.Get(L"Index", L"Shortcut81"), L"2");
}

TEST(MainFrameShortcuts, CtrlF10OpensTheShortcutGrid) {
  ShortcutFileInDataFolder sct;
  StartedFrame f("ViewState=3\r\n");
  int buttons = 0;
  f.ui.Drive([&](HWND w) {
    for (int id = 1001; id <= 1016; ++id) buttons += vk::testing::IsVisible(w, id) ? 1 : 0;
    return vk::testing::Click(w, IDCANCEL);
  });
  const CString before = f.frame->CurrentLayoutPath();
  {
    KeyState keys({VK_CONTROL});
    MSG msg{f.Window(), WM_KEYDOWN, VK_F10, 1, 0, {0, 0}};
    EXPECT_TRUE(f.frame->PreTranslateMessage(&msg));
  }
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, 299u);
  EXPECT_EQ(buttons, 16);
  EXPECT_EQ(f.frame->CurrentLayoutPath(), before);
}

// The hidden calibration key asks the level-1 password while access control is on; a refusal
// runs nothing.
struct AnsweringQuestions : PasswordQuestions {
  bool answer = false;
  int asked = 0;
  bool AskPassword(UserAccessFile&, int level, ProjectorMessageTarget*) override {
    ++asked;
    EXPECT_EQ(level, 1);
    return answer;
  }
  bool AskNewPassword(const AccessShooter*, CString&) override { return false; }
};

// Squad credits (32892): the shooters' accounts are the administrator's. The command is enabled
// while the access file charges targets (and so asks passwords); it asks the administrator's
// password, opens the accounts only when it was given, and reads the file's header again after.
struct AdministratorQuestions : PasswordQuestions {
  bool answer = false;
  std::vector<int> levels;
  bool AskPassword(UserAccessFile&, int level, ProjectorMessageTarget*) override {
    levels.push_back(level);
    return answer;
  }
  bool AskNewPassword(const AccessShooter*, CString&) override { return false; }
};

TEST(MainFrameRouting, SquadCreditsAreOpenedWithTheAdministratorsPassword) {
  StartedFrame f("ViewState=3\r\n");
  EXPECT_TRUE(f.frame->UIGetState(32892) & UPDUI_DISABLED);  // access control off at the start
  AdministratorQuestions questions;
  SetPasswordQuestions(&questions);
  StartedFrame::SetChargingAccessControl();
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32892, 0), 0);
  EXPECT_EQ(questions.levels, std::vector<int>{kLevelAdministrator});
  EXPECT_TRUE(f.ui.modals().empty());
  questions.answer = true;
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32892, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, 263u);
  EXPECT_FALSE(f.frame->UIGetState(32892) & UPDUI_DISABLED);
  SetPasswordQuestions(nullptr);
  StartedFrame::SetAccessControl(false);
}

// Print ranges as VK2's outputs give them to the printer (Wine's PostScript printer on a file;
// check_outputs.py reads the texts and counts the pages once the program has ended). The squad
// credits of 36 shooters fill two pages: page 2 printed alone is numbered "1 of 1". The training's
// results take the range as shooters: shooter 2 of 3 alone prints Bob's page only.
struct PlanIds : EngineIdSource {
  std::int32_t last = 0;
  std::int32_t NewId() override { return ++last; }
};

TEST(MainFrameSessions, PrintRangesNumberTheCreditsPagesAmongThemselvesAndCountTheTrainingsShooters) {
  wchar_t folder[MAX_PATH] = L"";
  ASSERT_NE(GetEnvironmentVariableW(L"VELKORA_OUTPUT_DIR", folder, MAX_PATH), 0u) << "run by check_outputs.py";
  const CString output = folder;
  const CString ppd = CString::FromUtf8(VK_TEST_SOURCE_DIR "\\..\\results\\tests\\velkora_test.ppd");
  ASSERT_TRUE(vk::testing::InstallWinePrinter(vk::testing::LinuxPortPath(output, "squad_credits.ps"), ppd,
                                              vk::testing::kSecondWinePrinter));
  const wchar_t kThirdPrinter[] = L"Velkora Test Printer 3";
  ASSERT_TRUE(
      vk::testing::InstallWinePrinter(vk::testing::LinuxPortPath(output, "training_results.ps"), ppd, kThirdPrinter));
  std::string users = kUsers;
  for (int n = 2; n <= 36; ++n)
    users += "User name: Shooter " + std::to_string(n) + "\r\nUserID: " + std::to_string(n) + "\r\n";
  StartedFrame f("ViewState=3\r\n", nullptr, users.c_str());
  ASSERT_EQ(Users(TheAppData).GetCount(), 36);
  AdministratorQuestions questions;
  questions.answer = true;
  SetPasswordQuestions(&questions);
  StartedFrame::SetChargingAccessControl();
  f.ui.Clear();
  f.ui.AnswerPrint(vk::testing::kSecondWinePrinter, 2, 2);
  f.ui.Drive([](HWND dlg) {
    vk::testing::Click(dlg, IDC_CREDITS_PRINT);
    return vk::testing::Click(dlg, IDCANCEL);
  });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32892, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 1u);
  ASSERT_EQ(f.ui.prints().size(), 1u);
  EXPECT_TRUE(f.ui.boxes().empty()) << "the print failed";
  SetPasswordQuestions(nullptr);
  StartedFrame::SetAccessControl(false);

  // A training of three: Ann and Bob shot, Cleo did not.
  PlanIds ids;
  MultiShooterTraining training(TheAppData, ids);
  std::vector<std::unique_ptr<CUserDetails>> shooters;
  int shot = 0;
  for (const wchar_t* name : {L"Ann", L"Bob", L"Cleo"}) {
    shooters.push_back(std::make_unique<CUserDetails>(TheAppData, name));
    TrainingShooter* entry = training.AddShooter();
    entry->user = shooters.back().get();
    entry->plan = std::make_unique<ExercisePlan>(TheAppData, f.frame->Random(), exercise::kTrapPlan);
    entry->plan->AddExercise(entry->plan->MakeExercise())->Name = L"Lefts";
    if (std::wstring(name) == L"Cleo") continue;
    for (int i = 0; i < 3; ++i) {
      ShotRecord record{};
      record.broken = (++shot % 2) != 0 ? 1 : 0;
      entry->user->GetShotLog()->AddShotResult(1, 1, 1, &record, 1, false, 1);
    }
  }
  f.ui.AnswerPrint(kThirdPrinter, 2, 2);
  f.ui.Drive([](HWND dlg) {
    vk::testing::Click(dlg, kResultsPrintAll);
    return vk::testing::Click(dlg, IDCANCEL);
  });
  f.frame->TrainingWindow().ShowTrainingComplete(training);
  ASSERT_EQ(f.ui.modals().size(), 2u);
  EXPECT_EQ(f.ui.modals()[1].resource, 258u);
  ASSERT_EQ(f.ui.prints().size(), 2u);
  EXPECT_TRUE(f.ui.boxes().empty()) << "the print failed";

  // What the runner must find in each file, and how many pages each has.
  const std::pair<const wchar_t*, std::string> files[] = {
      {L"squad_credits.ps.txt", "Shooter 36\nPage 1 of 1\n"},
      {L"squad_credits.ps.pages", "1\n"},
      {L"squad_credits.ps.plain", "no score marks\n"},
      {L"training_results.ps.txt", "Bob\n"},
      {L"training_results.ps.pages", "1\n"},
      {L"training_results.ps.plain", "no score marks\n"},
  };
  for (const auto& file : files) {
    FILE* list = _wfopen(output + file.first, L"wb");
    ASSERT_NE(list, nullptr);
    std::fputs(file.second.c_str(), list);
    std::fclose(list);
  }
}

TEST(MainFrameRouting, CalibrationKeyAsksTheLevelOnePassword) {
  StartedFrame f("ViewState=3\r\n");
  AnsweringQuestions questions;
  SetPasswordQuestions(&questions);
  StartedFrame::SetAccessControl(true);
  const size_t sheets = f.ui.modals().size();
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32843, 1), 0);
  EXPECT_EQ(questions.asked, 1);
  EXPECT_EQ(f.ui.modals().size(), sheets);  // refused: no calibration sheet
  questions.answer = true;
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32843, 1), 0);
  EXPECT_EQ(f.ui.modals().size(), sheets + 1);
  // Access control off: no question.
  StartedFrame::SetAccessControl(false);
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32843, 1), 0);
  EXPECT_EQ(questions.asked, 2);
  EXPECT_EQ(f.ui.modals().size(), sheets + 2);
  SetPasswordQuestions(nullptr);
}

// With access control on the user management asks the shooter's password in the real password
// dialog; a wrong one is told there and Cancel runs nothing further; the right one opens the
// shooters' list.
TEST(MainFrameCommands, ManageUsersAsksThePasswordInThePasswordDialog) {
  StartedFrame f("ViewState=3\r\n");
  WinPasswordQuestions questions;
  SetPasswordQuestions(&questions);
  StartedFrame::SetAccessControl(true);
  std::wstring prompt, told;
  const size_t boxesBefore = f.ui.boxes().size();
  size_t boxes = 0;
  f.ui.Drive([&](HWND dlg) {
    prompt = vk::testing::GetText(dlg, IDC_PASSWORD_PROMPT);
    vk::testing::SetText(dlg, IDC_PASSWORD_EDIT, L"wrong");
    vk::testing::Click(dlg, IDOK);
    boxes = f.ui.boxes().size() - boxesBefore;
    if (boxes > 0) told = f.ui.boxes().back().text;
    return vk::testing::Click(dlg, IDCANCEL);
  });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32782, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, static_cast<UINT_PTR>(IDD_PASSWORD));
  EXPECT_EQ(boxes, 1u);
  EXPECT_EQ(told, L"The password is wrong.");
  EXPECT_NE(prompt.find(L"Please type the password of"), std::wstring::npos) << vk::testing::Utf8(prompt);
  // The administrator's password opens the shooters' list.
  f.ui.Drive([](HWND dlg) {
    vk::testing::SetText(dlg, IDC_PASSWORD_EDIT, L"quorbix");
    return vk::testing::Click(dlg, IDOK);
  });
  bool administratorButton = false;
  f.ui.Drive([&](HWND dlg) {
    administratorButton = vk::testing::IsVisible(dlg, IDC_USERS_ADMINISTRATOR);
    return vk::testing::Click(dlg, IDCANCEL);
  });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32782, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 3u);
  EXPECT_EQ(f.ui.modals()[2].resource, static_cast<UINT_PTR>(IDD_MANAGE_USERS));
  EXPECT_TRUE(administratorButton);
  StartedFrame::SetAccessControl(false);
  SetPasswordQuestions(nullptr);
}

// The projector window at the screen's corner, small.
const char kSmallProjectorIni[] =
    "ViewState=3\r\nProjViewLeft=0\r\nProjViewTop=0\r\nProjViewWidth=400\r\nProjViewHeight=300\r\n";

// The projector window shown by its command (32921); null when none was made.
CProjectorWindow* ShowProjectorWindow(StartedFrame& f) {
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32921, 0), 0);
  auto* port = dynamic_cast<FrameProjectorWindow*>(&f.frame->ProjectorWindow());
  return port != nullptr ? port->Window() : nullptr;
}

// A layout read with the projector window made: the room stays level (the layout's own angle
// does not tilt it), and a practical layout's result panels show on the window's view at once.
TEST(MainFrameCommands, ALayoutReadWithTheProjectorWindowKeepsTheRoomLevelAndShowsItsResultPanels) {
  StartedFrame f(kSmallProjectorIni);
  CProjectorWindow* window = ShowProjectorWindow(f);
  ASSERT_NE(window, nullptr);
  const std::string starter =
      ReadFileText(TheAppData.installFolder.GetString() + std::wstring(L"Layouts4\\trap-starter.wdf"));
  ASSERT_FALSE(starter.empty());
  struct LayoutFile {
    std::wstring path = DataFolder() + L"tilted-practice.wdf";
    ~LayoutFile() { DeleteFileW(path.c_str()); }
  } layout;
  WriteFileBytes(layout.path, starter + "\r\n#SIMANGLE 7\r\n#OPTIONS practical\r\n");
  TheAppData.TiltAngle = 5;
  FrameCore& core = *f.frame;
  ASSERT_TRUE(core.LoadLayoutFile(layout.path.c_str(), 0));
  EXPECT_EQ(TheAppData.TiltAngle, 0);
  EXPECT_EQ(window->View().DisplayMode(), 1u);
  // The starter layout itself: the live scene again.
  ASSERT_TRUE(core.LoadLayoutFile(TheAppData.installFolder + L"Layouts4\\trap-starter.wdf", 0));
  EXPECT_EQ(window->View().DisplayMode(), 0u);
  EXPECT_EQ(TheAppData.TiltAngle, 0);
}

// With the projector window shown, the password dialog's question shows on the wall too (message
// 110 of the dialog's section as the banner), and goes when the dialog closes.
TEST(MainFrameCommands, ThePasswordDialogsQuestionShowsOnTheProjectorWindow) {
  StartedFrame f(kSmallProjectorIni);
  CProjectorWindow* window = ShowProjectorWindow(f);
  ASSERT_NE(window, nullptr);
  CProjectorView& view = window->View();
  EXPECT_EQ(view.BannerKind(), 0);
  WinPasswordQuestions questions;
  SetPasswordQuestions(&questions);
  StartedFrame::SetAccessControl(true);
  std::wstring banner;
  int kind = -1;
  f.ui.Drive([&](HWND dlg) {
    banner = view.BannerText().GetString();
    kind = view.BannerKind();
    return vk::testing::Click(dlg, IDCANCEL);
  });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32782, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, static_cast<UINT_PTR>(IDD_PASSWORD));
  EXPECT_EQ(kind, 5);
  EXPECT_FALSE(banner.empty());
  EXPECT_EQ(view.BannerKind(), 0);  // cleared with the dialog
  StartedFrame::SetAccessControl(false);
  SetPasswordQuestions(nullptr);
  f.frame->ProjectorWindow().Show(false, false);
}

// A painted copy of a projector view (WM_PRINTCLIENT into memory, never the screen).
struct MuzzleWallCopy {
  int width = 0, height = 0;
  std::vector<unsigned> pixels;
  COLORREF At(int x, int y) const {
    const unsigned p =
        pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
};

MuzzleWallCopy CopyOfMuzzleWall(CProjectorViewWindow& view) {
  MuzzleWallCopy copy;
  RECT client{};
  view.GetClientRect(&client);
  copy.width = client.right;
  copy.height = client.bottom;
  copy.pixels.assign(static_cast<std::size_t>(copy.width) * static_cast<std::size_t>(copy.height), 0);
  if (copy.pixels.empty()) return copy;
  HDC memory = ::CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = copy.width;
  info.bmiHeader.biHeight = -copy.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr && bits != nullptr) {
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    view.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    ::GdiFlush();
    std::memcpy(copy.pixels.data(), bits, copy.pixels.size() * 4);
    ::SelectObject(memory, old);
  }
  if (bitmap != nullptr) ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  return copy;
}

// The muzzle alignment dialog opened with the projector window shown (the projector drawing the
// point): the wall shows the dialog's message, the aim point as a red dot in the align phase and
// the translucent check disc with its blue centre in the check phase, in the window's painted
// copy; closing the dialog takes message and marks off the wall.
TEST(MainFrameCommands, TheMuzzleAlignmentsMarksShowOnTheProjectorWindow) {
  StartedFrame f(std::string(kSmallProjectorIni) + "ProjectorAlignMuzzle=1\r\n");
  CProjectorWindow* window = ShowProjectorWindow(f);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->IsWindowVisible());
  CProjectorView& view = window->View();
  CProjectorViewWindow& viewWindow = window->ViewWindow();
  ASSERT_NE(f.frame->CurrentGun(), nullptr);
  f.frame->SimulatorBinding().SimulatorReady = true;
  view.SetBlankScreen(false, true);  // as the command leaves the wall
  const MuzzleWallCopy before = CopyOfMuzzleWall(viewWindow);
  ASSERT_GT(before.width, 200);
  ASSERT_GT(before.height, 150);

  PixelPoint aim;
  std::wstring alignBanner, checkBanner;
  int alignKind = -1;
  MuzzleWallCopy align, check;
  f.ui.Drive([&](HWND dlg) {
    view.AngleToScreen(aim, 0, 0);  // the point the laser holds, straight ahead at the eye
    alignBanner = view.BannerText().GetString();
    alignKind = view.BannerKind();
    align = CopyOfMuzzleWall(viewWindow);
    vk::testing::Click(dlg, kAlignMuzzleCheck);
    checkBanner = view.BannerText().GetString();
    check = CopyOfMuzzleWall(viewWindow);
    return vk::testing::Click(dlg, IDCANCEL);
  });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32867, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, static_cast<UINT_PTR>(244));
  EXPECT_EQ(alignKind, 5);
  EXPECT_FALSE(alignBanner.empty());
  EXPECT_FALSE(checkBanner.empty());
  EXPECT_NE(alignBanner, checkBanner);  // messages 120 and 121
  ASSERT_TRUE(aim.x > 60 && aim.x < before.width - 60 && aim.y > 60 && aim.y < before.height - 60)
      << aim.x << "," << aim.y;
  CreateDirectoryW(L"screenshots", nullptr);
  EXPECT_TRUE(
      vk::testing::WritePng("screenshots\\projector_muzzle_check.png", check.width, check.height, check.pixels.data()));

  // Align phase: the red dot, where the bare wall was not red.
  auto red = [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60; };
  EXPECT_FALSE(red(before.At(aim.x, aim.y)));
  EXPECT_TRUE(red(align.At(aim.x, aim.y)));
  EXPECT_EQ(align.At(aim.x + 50, aim.y), before.At(aim.x + 50, aim.y));  // a dot, no disc
  // Check phase: the blue centre ring, and the white disc lightening the wall 45 pixels out
  // (between the rings of 80 and 100 pixels).
  const COLORREF centre = check.At(aim.x, aim.y);
  EXPECT_GT(GetBValue(centre), GetRValue(centre) + 80) << std::hex << centre;
  const COLORREF bare = before.At(aim.x + 45, aim.y), disc = check.At(aim.x + 45, aim.y);
  EXPECT_GE(GetRValue(disc), std::min(GetRValue(bare) + 40, 180)) << std::hex << bare << " " << disc;
  EXPECT_GE(GetGValue(disc), std::min(GetGValue(bare) + 40, 180)) << std::hex << bare << " " << disc;
  const int beyond = aim.x + 150 < check.width ? aim.x + 150 : aim.x - 150;  // beyond the disc
  EXPECT_EQ(check.At(beyond, aim.y), before.At(beyond, aim.y));

  // Closed: no message and no marks on the wall.
  EXPECT_EQ(view.BannerKind(), 0);
  const MuzzleWallCopy after = CopyOfMuzzleWall(viewWindow);
  EXPECT_EQ(after.At(aim.x, aim.y), before.At(aim.x, aim.y));
  EXPECT_EQ(after.At(aim.x + 45, aim.y), before.At(aim.x + 45, aim.y));
  f.frame->ProjectorWindow().Show(false, false);
}

// The gun and equipment commands reach the real editors: add-gun runs the gun editor on a new
// gun and saves it to the users file; edit-chokes asks the administrator's password first.
struct CountingQuestions : PasswordQuestions {
  bool answer = false;
  std::vector<int> levels;
  bool AskPassword(UserAccessFile&, int level, ProjectorMessageTarget*) override {
    levels.push_back(level);
    return answer;
  }
  bool AskNewPassword(const AccessShooter*, CString&) override { return false; }
};

std::string FileBytes(const std::wstring& path) {
  std::string bytes;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return bytes;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(f, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
  CloseHandle(f);
  return bytes;
}

TEST(MainFrameCommands, TheAutoReleaseCommandStoresItsDialogsSettingsAndCancelGivesTheIntervalBack) {
  namespace t = vk::testing;
  StartedFrame f(
      "ViewState=3\r\nImperialMeasures=0\r\nDemoMode=0\r\nAutoReleaseInterval=4.5\r\nTargetDistanceSound=-20\r\n");
  CAppData& app = TheAppData;
  ASSERT_DOUBLE_EQ(app.AutoReleaseInterval, 4.5);
  bool shownOn = false, distanceShownOn = true;
  std::wstring interval, distance;
  f.ui.Drive([&](HWND dlg) {
    shownOn = IsDlgButtonChecked(dlg, IDC_AUTO_RELEASE_ON) == BST_CHECKED;
    distanceShownOn = IsDlgButtonChecked(dlg, IDC_DISTANCE_SOUND_ON) == BST_CHECKED;
    interval = t::GetText(dlg, kAutoReleaseIntervalControl);
    distance = t::GetText(dlg, kAutoReleaseDistanceControl);
    t::SetText(dlg, kAutoReleaseIntervalControl, L"6");
    t::Click(dlg, IDC_AUTO_RELEASE_OVERRIDE);
    t::Click(dlg, IDC_DISTANCE_SOUND_ON);
    t::SetText(dlg, kAutoReleaseDistanceControl, L"30");
    t::Click(dlg, IDC_RELEASE_SOUND);
    t::Click(dlg, IDC_DEMO_MODE);
    return t::Click(dlg, IDOK);
  });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32919, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, 287u);
  EXPECT_TRUE(shownOn) << "the release shown as stored, not paused";
  EXPECT_FALSE(distanceShownOn);
  EXPECT_EQ(interval, L"4.50");
  EXPECT_EQ(distance, L"20.00");
  EXPECT_DOUBLE_EQ(app.AutoReleaseInterval, 6);
  EXPECT_EQ(app.AutoReleaseOverride, 1);
  EXPECT_EQ(app.AutoReleaseSound, 1);
  EXPECT_DOUBLE_EQ(app.TargetDistanceSound, 30);
  EXPECT_NE(f.frame->UIGetState(32994) & UPDUI_CHECKED, 0u) << "the demonstration check";

  f.ui.Drive([&](HWND dlg) {
    t::SetText(dlg, kAutoReleaseIntervalControl, L"9");
    return t::Click(dlg, IDCANCEL);
  });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32919, 0), 0);
  EXPECT_DOUBLE_EQ(app.AutoReleaseInterval, 6) << "given back after the pause";
  EXPECT_NE(f.frame->UIGetState(32994) & UPDUI_CHECKED, 0u);
}

TEST(MainFrameCommands, TheAboutBoxShowsTheProgramsVersionAndNoUnit) {
  namespace t = vk::testing;
  StartedFrame f("ViewState=3\r\n");
  CreateDirectoryW(L"screenshots", nullptr);
  std::wstring text, unit;
  f.ui.Drive([&](HWND dlg) {
    text = t::GetText(dlg, 1136);
    unit = t::GetText(dlg, 1399);
    // The frame stands beyond the screen's edge: the box is brought onto it for its picture.
    SetWindowPos(dlg, HWND_TOP, 20, 20, 0, 0, SWP_NOSIZE);
    EXPECT_TRUE(t::SaveScreenshot(dlg, "screenshots\\main_frame_about.png"));
    return t::Click(dlg, IDOK);
  });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(57664, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, 100u);
  EXPECT_NE(text.find(L"4.0.1 "), std::wstring::npos) << CString(text).ToUtf8();
  EXPECT_NE(text.find(L"4.0.1.0"), std::wstring::npos) << CString(text).ToUtf8();
  EXPECT_EQ(unit, RootMessageSection.GetText(93));
  // The engine library's version, "major.minor" with three minor digits.
  const CString engine = EngineVersionText(f.frame->SimulatorBinding().Version());
  EXPECT_NE(text.find(engine.GetString()), std::wstring::npos) << CString(text).ToUtf8();
}

TEST(MainFrameCommands, AddGunRunsTheGunEditorAndEditChokesAsksTheAdministrator) {
  StartedFrame f("ViewState=3\r\n");
  bool okBeforeName = true;
  f.ui.Drive([&](HWND dlg) {
    okBeforeName = vk::testing::IsEnabled(dlg, IDOK);
    vk::testing::SetText(dlg, 1159, L"Beretta 686");
    return vk::testing::Click(dlg, IDOK);
  });
  CMainFormView& form = f.frame->mainForm;  // its add-gun picture adds a shotgun
  form.SendMessage(WM_COMMAND, MAKEWPARAM(kFormAddGun, kPictureButtonUp),
                   reinterpret_cast<LPARAM>(form.GetDlgItem(kFormAddGun)));
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, 221u);
  EXPECT_FALSE(okBeforeName);
  EXPECT_NE(FileBytes(DataFolder() + L"velkora.usf").find("Gun name               : Beretta 686"), std::string::npos);
  ASSERT_NE(f.frame->CurrentGun(), nullptr);
  EXPECT_EQ(std::wstring(f.frame->CurrentGun()->name.GetString()), L"Beretta 686");

  CountingQuestions questions;
  SetPasswordQuestions(&questions);
  StartedFrame::SetAccessControl(true);
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32783, 0), 0);
  EXPECT_EQ(questions.levels, std::vector<int>{kLevelAdministrator});
  EXPECT_EQ(f.ui.modals().size(), 1u) << "refused: no editor";
  questions.answer = true;
  f.ui.Drive([](HWND dlg) { return vk::testing::Click(dlg, IDCANCEL); });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32783, 0), 0);
  EXPECT_EQ(questions.levels.size(), 2u);
  ASSERT_EQ(f.ui.modals().size(), 2u);
  EXPECT_EQ(f.ui.modals()[1].resource, 206u);
  StartedFrame::SetAccessControl(false);
  SetPasswordQuestions(nullptr);
}

// ---- the configuration section and the ATA trap values --------------------------------------

// The tree control's items, "text" with two blanks a level, and their handles by text.
void TreeOutline(HWND tree, HTREEITEM parent, const std::string& indent, std::string& out,
                 std::map<std::string, HTREEITEM>& items) {
  for (HTREEITEM item = TreeView_GetChild(tree, parent); item != nullptr; item = TreeView_GetNextSibling(tree, item)) {
    wchar_t text[128] = L"";
    TVITEMW data{};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = 128;
    TreeView_GetItem(tree, &data);
    const std::string name = vk::testing::Utf8(text);
    out += indent + name + "\n";
    items[name] = item;
    TreeView_Expand(tree, item, TVE_EXPAND);
    TreeOutline(tree, item, indent + "  ", out, items);
  }
}

void DoubleClickTreeItem(CConfigurationTreeView& view, HTREEITEM item) {
  HWND tree = view.TreeControl();
  TreeView_SelectItem(tree, item);
  NMHDR header{tree, static_cast<UINT_PTR>(CConfigurationTreeView::kTreeControlId), static_cast<UINT>(NM_DBLCLK)};
  view.SendMessage(WM_NOTIFY, CConfigurationTreeView::kTreeControlId, reinterpret_cast<LPARAM>(&header));
}

TEST(MainFrameConfigurationTree, ShowsTheListsUnderTheShippedHeadingsAndOpensTheClayEditorOnAClay) {
  const std::wstring squadFile = DataFolder() + L"velkora.sqd";
  CreateDirectoryW(DataFolder().c_str(), nullptr);
  WriteFileBytes(squadFile, "Squad name: Monday\r\nMember: Ann\r\nTarget: 0\r\n");
  const std::wstring treeFile = ProgramFolder() + L"velkora.cft";
  {
    std::wstring bin = ProgramFolder();
    bin = bin.substr(0, bin.size() - 1);
    bin = bin.substr(0, bin.find_last_of(L'\\') + 1);
    ASSERT_TRUE(CopyFileW((bin + L"velkora.cft").c_str(), treeFile.c_str(), FALSE));
  }
  StartedFrame f("ViewState=3\r\nShowConfigTree=1\r\nSideBarState=5\r\n");
  CMainFrame& frame = *f.frame;
  ASSERT_NE(frame.configurationTree, nullptr);
  CConfigurationTreeView& view = *frame.configurationTree;
  ASSERT_NE(view.TreeControl(), nullptr);
  EXPECT_EQ(GetDlgCtrlID(view.TreeControl()), CConfigurationTreeView::kTreeControlId);
  std::string outline;
  std::map<std::string, HTREEITEM> items;
  TreeOutline(view.TreeControl(), TVI_ROOT, "", outline, items);
  std::string expected = "Shooters\n  Ann\n    Miroku\nEquipment\n  Clays\n";
  for (const auto& clay : TheAppData.clays) expected += "    " + vk::testing::Utf8(clay->name.GetString()) + "\n";
  expected += "  Chokes\n";
  for (const auto& choke : TheAppData.chokes) expected += "    " + vk::testing::Utf8(choke->name.GetString()) + "\n";
  expected += "Squads\n  Monday\n";
  EXPECT_EQ(outline, expected);
  // The section open, the tree over its whole client area.
  frame.sidePanel.ExpandSection(kSectionConfiguration);
  vk::testing::PumpMessages();
  RECT client{}, tree{};
  view.GetClientRect(&client);
  GetWindowRect(view.TreeControl(), &tree);
  EXPECT_GT(client.bottom, 0);
  EXPECT_EQ(tree.right - tree.left, client.right);
  EXPECT_EQ(tree.bottom - tree.top, client.bottom);
  // Onto the screen for its picture, the tree from its top.
  TreeView_SelectSetFirstVisible(view.TreeControl(), TreeView_GetRoot(view.TreeControl()));
  frame.SetWindowPos(HWND_TOP, 0, 0, 1000, 700, SWP_SHOWWINDOW);
  vk::testing::PumpMessages();
  CreateDirectoryW(L"screenshots", nullptr);
  EXPECT_TRUE(vk::testing::SaveScreenshot(frame, "screenshots\\configuration_tree.png"));

  // A shooter, a gun or a heading opens nothing; a clay its editor on it, after the password.
  CountingQuestions questions;
  questions.answer = true;
  SetPasswordQuestions(&questions);
  StartedFrame::SetAccessControl(true);
  for (const char* plain : {"Ann", "Miroku", "Equipment", "Monday"}) DoubleClickTreeItem(view, items.at(plain));
  EXPECT_TRUE(f.ui.modals().empty());
  EXPECT_TRUE(questions.levels.empty());
  ASSERT_GE(TheAppData.clays.size(), 2u);
  const std::string second = vk::testing::Utf8(TheAppData.clays[1]->name.GetString());
  std::wstring shown;
  f.ui.Drive([&](HWND dlg) {
    shown = vk::testing::GetText(dlg, clay_edit::kName);
    return vk::testing::Click(dlg, IDCANCEL);
  });
  DoubleClickTreeItem(view, items.at(second));
  EXPECT_EQ(questions.levels, std::vector<int>{kLevelAdministrator});
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, static_cast<UINT_PTR>(IDD_EDIT_CLAYS));
  EXPECT_EQ(vk::testing::Utf8(shown), second);

  // Deleted since: its item opens nothing.
  // Every clay of that name: the clays are known by their names.
  int deleted = 0;
  for (size_t i = TheAppData.clays.size(); i-- > 0;)
    if (vk::testing::Utf8(TheAppData.clays[i]->name.GetString()) == second)
      deleted += TheAppData.DeleteClayRecord(TheAppData.clays[i].get()) ? 1 : 0;
  ASSERT_GT(deleted, 0);
  DoubleClickTreeItem(view, items.at(second));
  EXPECT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(questions.levels.size(), 1u);
  StartedFrame::SetAccessControl(false);
  SetPasswordQuestions(nullptr);
  TheAppData.clays.clear();
  TheAppData.chokes.clear();
  TheAppData.ReadEquipmentFile();
  DeleteFileW(squadFile.c_str());
  DeleteFileW(treeFile.c_str());
}

TEST(MainFrameConfigurationTree, WithoutTheTreeFileTheSectionHasNoTreeControl) {
  DeleteFileW((ProgramFolder() + L"velkora.cft").c_str());
  StartedFrame f("ViewState=3\r\nShowConfigTree=1\r\n");
  ASSERT_NE(f.frame->configurationTree, nullptr);
  EXPECT_EQ(f.frame->configurationTree->TreeControl(), nullptr);
  EXPECT_EQ(GetWindow(*f.frame->configurationTree, GW_CHILD), nullptr);
}

// Game flights (33031) from the view menu: the flight editor over the current layout, listing its
// game targets; not while the session refuses a change.
TEST(MainFrameLayout, TheGameFlightsCommandOpensTheEditorOverTheCurrentLayout) {
  WinGameModes modes(TheAppData);  // before the frame, as at start-up: its layout holds game targets
  StartedFrame f("ViewState=3\r\n");
  CMainFrame& frame = *f.frame;
  FrameCore& core = frame;
  ASSERT_TRUE(core.LoadLayoutFile(TheAppData.installFolder + L"Layouts4\\woodland-game.wdf", 2));
  RefusingSession& session = InstallSession(core, std::make_unique<RefusingSession>());
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(33031, 0), 0);
  EXPECT_TRUE(f.ui.modals().empty());
  session.answer = true;  // the session lets its targets change now

  std::wstring first;
  LRESULT targets = 0;
  f.ui.Drive([&](HWND dlg) {
    targets = SendDlgItemMessageW(dlg, 1708, LB_GETCOUNT, 0, 0);
    wchar_t line[200] = {};
    SendDlgItemMessageW(dlg, 1708, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(line));
    first = line;
    return vk::testing::Click(dlg, IDCANCEL);
  });
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(33031, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, 330u);
  EXPECT_EQ(f.ui.modals()[0].owner, f.Window());
  EXPECT_EQ(targets, 2);
  EXPECT_EQ(first, L"rabbit-ride (target 2, trap 2)");
}

// Target history (33011) from the view menu: the history dialog (345) over the active window,
// listing the groups of the data folder's "targetrecord.dat"; a squad's results per target (346)
// over the frame with the squad's members as tabs.
TEST(MainFrameLayout, TheTargetHistoryAndTheSquadsResultsPerTargetOpenFromTheFrame) {
  WinGameModes modes(TheAppData);
  StartedFrame f("ViewState=3\r\n", nullptr, kSquadUsers);
  CMainFrame& frame = *f.frame;
  FrameCore& core = frame;
  const CString history = TheAppData.DataFilePath(L"targetrecord.dat");
  DeleteFileW(history.GetString());
  // Written as a shooter's shot group writes it.
  WinFileSystem files;
  CShotGroup group(nullptr, [] { return std::int64_t{1797249600}; });
  group.Reset();
  group.AddPosition(0.01f, 0.02f);
  ASSERT_TRUE(group.AppendToHistory(files, history, TheAppData.installFolder + L"Layouts4\\woodland-game.wdf", 2));
  LRESULT listed = 0;
  int red = 0;
  f.ui.Drive([&](HWND dlg) {
    listed = SendDlgItemMessageW(dlg, 1365, LB_GETCOUNT, 0, 0);
    // The group chosen: the target plot draws its shot on the rabbit's picture (painted into
    // memory), red inside the large area.
    SendDlgItemMessageW(dlg, 1365, LB_SETSEL, TRUE, 0);
    vk::testing::Notify(dlg, 1365, LBN_SELCHANGE);
    std::vector<unsigned> pixels;
    int width = 0;
    CreateDirectoryA("screenshots", nullptr);
    EXPECT_TRUE(vk::testing::SavePrintedScreenshot(dlg, "screenshots\\frame_target_history.png", &pixels, &width));
    RECT area;
    GetClientRect(GetDlgItem(dlg, 1001), &area);
    MapWindowPoints(GetDlgItem(dlg, 1001), dlg, reinterpret_cast<POINT*>(&area), 2);
    for (LONG y = area.top; y < area.bottom; ++y)
      for (LONG x = area.left; x < area.right; ++x) red += pixels[static_cast<size_t>(y) * width + x] == 0xFF0000u;
    return vk::testing::Click(dlg, IDOK);
  });
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(33011, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, 345u);
  EXPECT_EQ(listed, 1);
  EXPECT_GT(red, 4);
  DeleteFileW(history.GetString());

  ASSERT_TRUE(core.LoadLayoutFile(TheAppData.installFolder + L"Layouts4\\woodland-game.wdf", 2));
  // The squad of three shoots the layout.
  ShootFirstSquad(
      f,
      "Squad name: Tuesday\r\nMember: Ann\r\nTarget: 0\r\nMember: Bob\r\nTarget: 0\r\nMember: Cleo\r\nTarget: 0\r\n");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(core.ActiveSquad()->GetMemberCount(), 3);
  const size_t modals = f.ui.modals().size();
  LRESULT tabs = 0, targets = 0;
  f.ui.Drive([&](HWND dlg) {
    tabs = SendDlgItemMessageW(dlg, 1313, TCM_GETITEMCOUNT, 0, 0);
    targets = SendDlgItemMessageW(dlg, 1365, LB_GETSELCOUNT, 0, 0);
    return vk::testing::Click(dlg, IDCANCEL);
  });
  core.SquadFrame().ShowSquadResults(346);
  ASSERT_EQ(f.ui.modals().size(), modals + 1);
  EXPECT_EQ(f.ui.modals()[modals].resource, 346u);
  EXPECT_EQ(f.ui.modals()[modals].owner, f.Window());
  EXPECT_EQ(tabs, 3);
  EXPECT_EQ(targets, 2);
  core.SessionControl().CloseSession();
  core.SessionControl().DeleteActiveSquad();
  DeleteFileW(SquadFile().c_str());
  ReadSquadFile(TheAppData);
}

TEST(MainFrameLayout, TheAtaCommandRewritesTheDataFoldersCopyAndResetDeletesIt) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\nImperialMeasures=0\r\n");
  CMainFrame& frame = *f.frame;
  FrameCore& core = frame;
  const CString installed = TheAppData.installFolder + L"Layouts4\\trap-american-single.wdf";
  const std::wstring copy = DataFolder() + L"trap-american-single.wdf";
  DeleteFileW(copy.c_str());
  ASSERT_TRUE(core.LoadLayoutFile(installed, 2));
  ASSERT_EQ(frame.CurrentLayoutPath(), installed);
  std::wstring distance;
  f.ui.Drive([&](HWND dlg) {
    distance = vk::testing::GetText(dlg, IDC_ATA_DISTANCE);
    vk::testing::SetText(dlg, IDC_ATA_DISTANCE, L"42");
    return vk::testing::Click(dlg, IDOK);
  });
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32850, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, static_cast<UINT_PTR>(IDD_ATA_TRAPS));
  EXPECT_EQ(distance, L"45.00");
  const std::string written = FileBytes(copy);
  EXPECT_NE(written.find("td=42"), std::string::npos) << written;
  EXPECT_EQ(frame.CurrentLayoutPath(), CString(copy.c_str()));
  EXPECT_EQ(frame.MainWorldPath(), CString(copy.c_str()));
  EXPECT_DOUBLE_EQ(frame.CurrentLayout().GetDisciplineValue(2), 42);

  f.ui.Answer(IDYES);
  f.ui.Drive([](HWND dlg) { return vk::testing::Click(dlg, IDC_ATA_RESET); });
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32850, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 2u);
  EXPECT_EQ(GetFileAttributesW(copy.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(frame.CurrentLayoutPath(), installed);
  EXPECT_EQ(frame.MainWorldPath(), installed);
  EXPECT_DOUBLE_EQ(frame.CurrentLayout().GetDisciplineValue(2), 45);
}

// ---- the menus, accelerators and toolbar ---------------------------------------------------

// A menu's popups and items as the table gives them, with texts of the section given.
void ExpectMenuIsTheTable(HMENU menu, const std::vector<MenuPopupEntry>& table, CMessageSection& texts) {
  ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(table.size()));
  for (size_t p = 0; p < table.size(); ++p) {
    wchar_t text[128] = L"";
    GetMenuStringW(menu, static_cast<UINT>(p), text, 128, MF_BYPOSITION);
    EXPECT_STREQ(text, texts.GetText(table[p].message)) << table[p].message;
    HMENU popup = GetSubMenu(menu, static_cast<int>(p));
    ASSERT_NE(popup, nullptr);
    const std::vector<MenuItemEntry>& items = table[p].items;
    ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(items.size())) << table[p].message;
    for (size_t i = 0; i < items.size(); ++i) {
      const MenuItemEntry& item = items[i];
      const UINT state = GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION);
      if (item.command == 0) {
        EXPECT_TRUE(state & MF_SEPARATOR) << table[p].message << " " << i;
        continue;
      }
      EXPECT_EQ(GetMenuItemID(popup, static_cast<int>(i)), item.command);
      GetMenuStringW(popup, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
      const wchar_t* expected = item.literal ? item.literal : texts.GetText(item.message);
      EXPECT_STREQ(text, expected) << item.command;
      EXPECT_NE(text[0], L'!') << item.command;
      EXPECT_NE(text[0], 0) << item.command;
      EXPECT_EQ((state & MF_GRAYED) != 0, item.initiallyDisabled) << item.command;
    }
  }
}

// The squads command (managing) and the squad start (choosing) open the select squad dialog on
// the squads start-up read from the data folder: a deletion answered Yes and OK leave it out of
// the squad file; the squad chosen at the start goes on to the login.
std::string SquadRows(HWND dlg) {
  std::string rows;
  const int n = static_cast<int>(SendDlgItemMessageW(dlg, IDC_SELECT_SQUAD_LIST, LVM_GETITEMCOUNT, 0, 0));
  for (int r = 0; r < n; ++r) {
    wchar_t text[100] = {};
    LVITEMW item{};
    item.pszText = text;
    item.cchTextMax = 100;
    SendDlgItemMessageW(dlg, IDC_SELECT_SQUAD_LIST, LVM_GETITEMTEXTW, static_cast<WPARAM>(r),
                        reinterpret_cast<LPARAM>(&item));
    rows += (rows.empty() ? "" : "|") + vk::testing::Utf8(text);
  }
  return rows;
}

void SelectSquadRow(HWND dlg, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendDlgItemMessageW(dlg, IDC_SELECT_SQUAD_LIST, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                      reinterpret_cast<LPARAM>(&item));
  vk::testing::PumpMessages();
}

void ShootFirstSquad(StartedFrame& f, const std::string& squads) {
  WriteFileBytes(SquadFile(), squads);
  ASSERT_GE(ReadSquadFile(TheAppData), 1);
  f.frame->SimulatorBinding().SimulatorReady = true;
  f.ui.Drive([&](HWND dlg) {
    SelectSquadRow(dlg, 0);
    return vk::testing::Click(dlg, IDOK);
  });
  f.ui.Drive([&](HWND dlg) { return vk::testing::Click(dlg, IDOK); });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32898, 0), 0);
  ASSERT_NE(f.frame->ActiveSquad(), nullptr);
}

TEST(MainFrameCommands, TheSquadCommandsOpenTheSelectSquadDialogOnTheSavedSquads) {
  StartedFrame f("ViewState=3\r\n");
  const std::wstring squadFile = DataFolder() + L"velkora.sqd";
  WriteFileBytes(
      squadFile,
      "Squad name: Tuesday\r\nMember: Ann\r\nTarget: 0\r\nSquad name: Monday\r\nMember: Ann\r\nTarget: 0\r\n");
  ASSERT_EQ(ReadSquadFile(TheAppData), 2);
  EXPECT_EQ(f.frame->UIGetState(32848) & UPDUI_DISABLED, 0u);
  std::string rows;
  f.ui.Answer(IDYES);
  f.ui.Drive([&](HWND dlg) {
    rows = SquadRows(dlg);
    SelectSquadRow(dlg, 0);
    vk::testing::Click(dlg, IDC_SELECT_SQUAD_DELETE);
    return vk::testing::Click(dlg, IDOK);
  });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32848, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, static_cast<UINT_PTR>(IDD_SELECT_SQUAD));
  EXPECT_EQ(rows, "Monday|Tuesday");
  const std::string written = FileBytes(squadFile);
  EXPECT_NE(written.find("Squad name: Tuesday"), std::string::npos);
  EXPECT_EQ(written.find("Monday"), std::string::npos);

  // The squad start chooses among them (the unit counted as open); the login that follows is
  // cancelled, and the frame goes back to its layout without a squad.
  f.frame->SimulatorBinding().SimulatorReady = true;
  bool okBefore = true, okAfter = false;
  f.ui.Drive([&](HWND dlg) {
    rows = SquadRows(dlg);
    okBefore = vk::testing::IsEnabled(dlg, IDOK);
    SelectSquadRow(dlg, 0);
    okAfter = vk::testing::IsEnabled(dlg, IDOK);
    return vk::testing::Click(dlg, IDOK);
  });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32898, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 3u);
  EXPECT_EQ(f.ui.modals()[1].resource, static_cast<UINT_PTR>(IDD_SELECT_SQUAD));
  EXPECT_EQ(f.ui.modals()[2].resource, static_cast<UINT_PTR>(IDD_SQUAD_LOGIN));
  EXPECT_EQ(rows, "Tuesday");
  EXPECT_FALSE(okBefore);
  EXPECT_TRUE(okAfter);
  EXPECT_EQ(f.frame->ActiveSquad(), nullptr);
  DeleteFileW(squadFile.c_str());
  ReadSquadFile(TheAppData);
}

// Three shooters, each with his own gun.
const char kSquadUsers[] =
    "User name: Ann\r\nUserID: 1\r\nUser eye height: 1.6500\r\nGun name: Miroku\r\nBarrel length: 0.7600\r\n"
    "User name: Bob\r\nUserID: 2\r\nUser eye height: 1.7000\r\nGun name: Sidelock\r\nBarrel length: 0.7100\r\n"
    "User name: Cleo\r\nUserID: 3\r\nUser eye height: 1.6000\r\nGun name: Pump\r\nBarrel length: 0.6600\r\n";

std::string LoginNames(HWND dlg) {
  std::string names;
  for (int r = 0; r < kSquadLoginRows; ++r) {
    if (!vk::testing::IsVisible(dlg, kSquadLoginRowIds[r].group)) continue;
    names += (names.empty() ? "" : "|") + vk::testing::Utf8(vk::testing::GetText(dlg, kSquadLoginRowIds[r].name));
  }
  return names;
}

// The squad start through the real dialogs: the squad chosen, its three members signed in (access
// control off: ready at once), Cleo moved up a row. The squad shoots in the login's order, the
// side panel's squad section lists it with the first shooter marked, the squad file keeps both
// squads with the login's result stored in the chosen one, and a target after the rotation marks
// the second shooter.
TEST(MainFrameCommands, TheSquadStartSignsInThreeMembersAndStoresTheResultAmongTheSavedSquads) {
  StartedFrame f("ViewState=3\r\n", nullptr, kSquadUsers);
  const std::wstring squadFile = DataFolder() + L"velkora.sqd";
  WriteFileBytes(squadFile,
                 "Squad name: Tuesday\r\nLayout: default.wdf\r\nMember: Ann\r\nTarget: 0\r\nMember: Bob\r\n"
                 "Target: 0\r\nMember: Cleo\r\nTarget: 0\r\nSquad name: Monday\r\nMember: Ann\r\nTarget: 0\r\n");
  ASSERT_EQ(ReadSquadFile(TheAppData), 2);
  f.frame->SimulatorBinding().SimulatorReady = true;
  std::string rows, names, moved;
  bool okAtOnce = false;
  f.ui.Drive([&](HWND dlg) {
    rows = SquadRows(dlg);
    SelectSquadRow(dlg, 1);
    return vk::testing::Click(dlg, IDOK);
  });
  f.ui.Drive([&](HWND dlg) {
    names = LoginNames(dlg);
    okAtOnce = vk::testing::IsEnabled(dlg, IDOK);
    HWND picture = GetDlgItem(dlg, kSquadLoginRowIds[2].picture);
    RECT client{};
    GetClientRect(picture, &client);
    SendMessageW(picture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 2, 2));
    SendMessageW(picture, WM_LBUTTONUP, 0, MAKELPARAM(client.right - 2, 2));
    moved = LoginNames(dlg);
    return vk::testing::Click(dlg, IDOK);
  });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32898, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 2u);
  EXPECT_EQ(f.ui.modals()[1].resource, static_cast<UINT_PTR>(IDD_SQUAD_LOGIN));
  EXPECT_EQ(rows, "Monday|Tuesday");
  EXPECT_EQ(names, "Ann|Bob|Cleo");
  EXPECT_TRUE(okAtOnce);
  EXPECT_EQ(moved, "Ann|Cleo|Bob");

  ASSERT_NE(f.frame->ActiveSquad(), nullptr);
  ASSERT_EQ(f.frame->ActiveSquad()->GetMemberCount(), 3);
  EXPECT_EQ(f.frame->ActiveSquad()->GetMember(1)->name, CString(L"Cleo"));
  EXPECT_EQ(f.frame->sidePanel.GetExpandedSectionId(), 3);
  EXPECT_EQ(f.frame->squadShootersWindow.GetRowCount(), 3);
  EXPECT_EQ(f.frame->squadShootersWindow.GetCurrentRow(), 0);

  // The exercise form is the squad's panel: the squad's texts, its shooter and the layout's stands
  // with the station's entry chosen.
  HWND form = f.frame->exerciseForm.m_hWnd;
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(f.frame->exerciseForm.IsSquadMode());
  EXPECT_EQ(vk::testing::GetText(form, 1306), std::wstring(RootMessageSection.GetText(166)));
  EXPECT_EQ(vk::testing::GetText(form, 1009), std::wstring(RootMessageSection.GetText(169)));
  EXPECT_EQ(GetWindowLongW(GetDlgItem(form, 1002), GWL_STYLE) & WS_VISIBLE, 0);
  EXPECT_EQ(vk::testing::GetText(form, 1044), L"Ann");
  EXPECT_GE(static_cast<int>(SendDlgItemMessageW(form, 1362, CB_GETCOUNT, 0, 0)),
            f.frame->CurrentLayout().GetStandCount());
  EXPECT_EQ(static_cast<int>(SendDlgItemMessageW(form, 1362, CB_GETCURSEL, 0, 0)),
            f.frame->CycleState().currentStation - 1);
  EXPECT_NE(GetWindowLongW(form, GWL_STYLE) & WS_VISIBLE, 0);

  // Read back after the start: both squads are there, Tuesday in the login's order.
  SquadList saved;
  ASSERT_EQ(ReadSquadFile(saved, TheAppData.Platform().Files(), CString(squadFile.c_str())), 2);
  EXPECT_EQ(saved.Get(0)->name, CString(L"Tuesday"));
  EXPECT_EQ(saved.Get(0)->layout, CString(L"default.wdf"));
  CString members;
  saved.Get(0)->JoinMemberNames(members, L", ");
  EXPECT_EQ(members, CString(L"Ann, Cleo, Bob"));
  EXPECT_EQ(saved.Get(1)->name, CString(L"Monday"));

  // The rotation moves on to Cleo (Ann may shoot her target more than once first; the next squad
  // shooter's command): the next target marks her row.
  const CActiveSquad& squad = *f.frame->ActiveSquad();
  for (int turn = 0; turn < 10 && squad.GetCurrentShooter() == squad.GetMember(0); ++turn)
    f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32905, 0), 0);
  ASSERT_NE(squad.GetCurrentShooter(), nullptr);
  EXPECT_EQ(squad.GetCurrentShooter()->name.ToUtf8(), "Cleo");
  f.frame->RunTarget(0);
  EXPECT_EQ(f.frame->squadShootersWindow.GetCurrentRow(), 1);

  // Ctrl+R while the squad shoots is the squad shooters window's anchor-points command: the
  // dialog over the frame, and after it (OK or Cancel) Cleo's target presented again, her row
  // still marked.
  for (int answer : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(answer);
    f.ui.Drive([answer](HWND dlg) { return vk::testing::Click(dlg, answer); });
    const size_t modals = f.ui.modals().size();
    ClearStandInEngineLog();
    KeyState ctrl({VK_CONTROL});
    MSG key{f.Window(), WM_KEYDOWN, 'R', 1, 0, {0, 0}};
    EXPECT_TRUE(f.frame->PreTranslateMessage(&key));
    ASSERT_EQ(f.ui.modals().size(), modals + 1);
    EXPECT_EQ(f.ui.modals().back().resource, 260U);
    EXPECT_EQ(CountLines(StandInEngineLog(), "VKSimPlay"), 1) << StandInEngineLog();
    EXPECT_EQ(f.frame->squadShootersWindow.GetCurrentRow(), 1);
    EXPECT_EQ(squad.GetCurrentShooter()->name.ToUtf8(), "Cleo");
  }

  f.frame->SessionControl().CloseSession();
  f.frame->SessionControl().DeleteActiveSquad();
  DeleteFileW(squadFile.c_str());
  ReadSquadFile(TheAppData);
}

// "shot/owing" of a shooter's record in the access file, "-" when he has none.
std::string AccessCounters(int userId) {
  AccessShooter shooter{userId, L""};
  UserAccessFile file(TheAppData, &shooter);
  if (!file.LoadCurrentUserLevel()) return "-";
  return std::to_string(file.GetBalance()) + "/" + std::to_string(file.GetCredits());
}

// A squad stopped part-way (here the users' command, which stops the target first) is settled at
// once: each member is charged for the targets he shot and the side panel says the squad ended.
// Closing and deleting it afterwards charges nothing more.
TEST(MainFrameCommands, ASquadStoppedPartWayIsChargedOnceForWhatWasShot) {
  StartedFrame f("ViewState=3\r\n", nullptr, kSquadUsers);
  const std::wstring squadFile = SquadFile();
  ShootFirstSquad(f,
                  "Squad name: Tuesday\r\nLayout: default.wdf\r\nMember: Ann\r\nTarget: 0\r\nMember: Bob\r\n"
                  "Target: 0\r\n");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(f.frame->TargetRun().SessionRunning());
  ASSERT_TRUE(f.frame->SessionControl().SquadInProgress());
  // The venue keeps its shooters' credits: a record each for Ann and Bob.
  {
    UserAccessFile file(TheAppData, nullptr);
    ASSERT_EQ(file.CreateNew(1, {1, 2}), 0);
    UserAccessFile::ResetCache();
  }
  ASSERT_EQ(AccessCounters(1), "0/0");
  // Ann's first target ends: the squad session scores it for her, as the frame's target end asks.
  ASSERT_NE(f.frame->GetSession(), nullptr);
  int counted = 0;
  f.frame->GetSession()->ScoreTarget(1, 1, &counted);
  ASSERT_NE(f.frame->ActiveSquad()->GetStats(0), nullptr);
  ASSERT_EQ(f.frame->ActiveSquad()->GetStats(0)->targets, 1);

  f.ui.Drive([](HWND dlg) { return vk::testing::Click(dlg, IDCANCEL); });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32782, 0), 0);
  EXPECT_FALSE(f.frame->TargetRun().SessionRunning());
  EXPECT_FALSE(f.frame->SessionControl().SquadInProgress());
  UserAccessFile::ResetCache();
  EXPECT_EQ(AccessCounters(1), "1/1");
  EXPECT_EQ(AccessCounters(2), "0/0");
  CMessageWindow* notice = f.frame->mainForm.Panel().GetMessagePane();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->GetText(), CString(RootMessageSection.GetText(691)));
  // The form the pane shows holds it too, where the user sees it.
  const HWND shown =
      FindWindowExW(f.frame->formSplitter.m_hWndPane[SPLIT_PANE_TOP], nullptr, L"PANELMESSAGECLASSNAME", nullptr);
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(CMessageWindow::FromHandle(shown), nullptr);
  EXPECT_EQ(CMessageWindow::FromHandle(shown)->GetText(), CString(RootMessageSection.GetText(691)));

  f.frame->SessionControl().CloseSession();
  f.frame->SessionControl().DeleteActiveSquad();
  UserAccessFile::ResetCache();
  EXPECT_EQ(AccessCounters(1), "1/1");
  StartedFrame::SetAccessControl(false);
  DeleteFileW(squadFile.c_str());
  ReadSquadFile(TheAppData);
}

// New in the squads' dialog runs the squad editor over it: the squad named and given a shooter
// there is in the squad file at once.
TEST(MainFrameCommands, NewInTheSquadsDialogRunsTheSquadEditor) {
  StartedFrame f("ViewState=3\r\n");
  const std::wstring squadFile = DataFolder() + L"velkora.sqd";
  WriteFileBytes(squadFile, "Squad name: Tuesday\r\nMember: Ann\r\nTarget: 0\r\n");
  ASSERT_EQ(ReadSquadFile(TheAppData), 1);
  f.ui.Drive([&](HWND dlg) {
    vk::testing::Click(dlg, IDC_SELECT_SQUAD_NEW);
    return vk::testing::Click(dlg, IDOK);
  });
  f.ui.Drive([&](HWND dlg) {
    SetDlgItemTextW(dlg, IDC_SQUAD_NAME, L"Friday");
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(2);
    SendDlgItemMessageW(dlg, IDC_SQUAD_SHOOTERS, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
    vk::testing::PumpMessages();
    return vk::testing::Click(dlg, IDOK);
  });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32848, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 2u);
  EXPECT_EQ(f.ui.modals()[1].resource, static_cast<UINT_PTR>(IDD_EDIT_SQUADS));
  const std::string written = FileBytes(squadFile);
  EXPECT_NE(written.find("Squad name: Friday"), std::string::npos);
  EXPECT_NE(written.find("Squad name: Tuesday"), std::string::npos);
  DeleteFileW(squadFile.c_str());
  ReadSquadFile(TheAppData);
}

// Two trap plans in the data folder, as the plans dialog saves them.
void SaveTrainingPlan(CMainFrame& frame, const wchar_t* name, int exercises) {
  ExercisePlan plan(TheAppData, frame.Random(), exercise::kTrapPlan);
  plan.Name = name;
  for (int i = 0; i < exercises; ++i) {
    CExercise* e = plan.AddExercise(plan.MakeExercise());
    e->Name.Format(L"%ls %d", name, i + 1);
    e->ExerciseType = exercise::kRandomAngle;
  }
  ASSERT_EQ(plan.Save(), 0);
}

int FindComboText(HWND dlg, int id, const wchar_t* text) {
  return static_cast<int>(
      SendDlgItemMessageW(dlg, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
}

// The training command runs the real training dialog: Ann and Bob with a trap plan each on the
// ATA layout. The frame shows the exercise form in training mode for Ann, the card lists both
// plans with Ann's highlighted; the plans command opens the plans dialog; closing the session
// gives the main form and the layout before back.
TEST(MainFrameCommands, TheTrainingCommandStartsTheDialogsTrainingAndCloseGivesTheLayoutBack) {
  StartedFrame f("ViewState=3\r\n", nullptr, kSquadUsers);
  SaveTrainingPlan(*f.frame, L"Doubles", 2);
  SaveTrainingPlan(*f.frame, L"Singles", 1);
  f.frame->SimulatorBinding().SimulatorReady = true;
  const CString layoutBefore = f.frame->CurrentLayoutPath();
  ASSERT_FALSE(layoutBefore.IsEmpty());
  int layoutTypes = 0;
  bool okEnabled = false;
  f.ui.Drive([&](HWND dlg) {
    layoutTypes = static_cast<int>(SendDlgItemMessageW(dlg, IDC_TRAINING_LAYOUT_TYPE, CB_GETCOUNT, 0, 0));
    vk::testing::SelectComboIndex(dlg, IDC_TRAINING_LAYOUT_TYPE, 0);  // ATA
    vk::testing::SelectComboIndex(dlg, IDC_TRAINING_SHOOTER, FindComboText(dlg, IDC_TRAINING_SHOOTER, L"Ann"));
    vk::testing::SelectComboIndex(dlg, IDC_TRAINING_PLAN, FindComboText(dlg, IDC_TRAINING_PLAN, L"Doubles"));
    vk::testing::Click(dlg, IDC_TRAINING_PRESENT + 1);
    vk::testing::SelectComboIndex(dlg, IDC_TRAINING_SHOOTER + 1, FindComboText(dlg, IDC_TRAINING_SHOOTER + 1, L"Bob"));
    vk::testing::SelectComboIndex(dlg, IDC_TRAINING_PLAN + 1, FindComboText(dlg, IDC_TRAINING_PLAN + 1, L"Singles"));
    okEnabled = vk::testing::IsEnabled(dlg, IDOK);
    return vk::testing::Click(dlg, IDOK);
  });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32896, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, static_cast<UINT_PTR>(IDD_MULTI_SHOOTER_TRAINING));
  EXPECT_EQ(layoutTypes, 3);
  EXPECT_TRUE(okEnabled);
  // The stand-in engine has no unit: the only question is whether to go on without it (yes).
  for (const auto& box : f.ui.boxes())
    EXPECT_EQ(box.text.find(RootMessageSection.GetText(510)), 0u) << CString(box.text.c_str()).ToUtf8();

  FrameTraining& training = f.frame->Training();
  ASSERT_NE(training.Training(), nullptr);
  ASSERT_EQ(training.Training()->GetShooterCount(), 2);
  EXPECT_TRUE(f.frame->Training().TrainingLoaded());
  EXPECT_EQ(f.frame->CycleState().sessionMode, kSessionExercise);
  EXPECT_NE(std::wstring(f.frame->CurrentLayoutPath().GetString()).find(L"training-ata.wdf"), std::wstring::npos)
      << f.frame->CurrentLayoutPath().ToUtf8();
  ASSERT_NE(f.frame->CurrentUser(), nullptr);
  EXPECT_EQ(f.frame->CurrentUser()->name, CString(L"Ann"));
  ASSERT_NE(training.Exercise(), nullptr);
  EXPECT_EQ(training.Exercise()->Name, CString(L"Doubles 1"));

  // The exercise form in training mode (not a squad's) for Ann, in place of the main form.
  HWND form = f.frame->exerciseForm.m_hWnd;
  ASSERT_NE(form, nullptr);
  EXPECT_NE(GetWindowLongW(form, GWL_STYLE) & WS_VISIBLE, 0);
  EXPECT_EQ(GetWindowLongW(f.frame->mainForm.m_hWnd, GWL_STYLE) & WS_VISIBLE, 0);
  EXPECT_FALSE(f.frame->exerciseForm.IsSquadMode());
  EXPECT_EQ(vk::testing::GetText(form, 1044), L"Ann");
  // The training keeps the commands that would start another mode.
  for (unsigned command : ModeCommands()) {
    SCOPED_TRACE(command);
    EXPECT_TRUE(f.frame->UIGetState(command) & UPDUI_DISABLED);
  }

  // The card: both shooters' plans, Ann's block highlighted.
  CScoreCard& card = f.frame->scoreCardView.Card();
  ASSERT_EQ(card.GetCount(), 3);
  EXPECT_EQ(card.GetEntry(0)->header, CString(L"Ann"));
  EXPECT_EQ(card.GetEntry(0)->subHeader, CString(L"Doubles"));
  EXPECT_TRUE(card.GetEntry(0)->highlighted);
  EXPECT_EQ(card.GetEntry(2)->header, CString(L"Bob"));
  EXPECT_EQ(card.GetEntry(2)->subHeader, CString(L"Singles"));
  EXPECT_FALSE(card.GetEntry(2)->highlighted);
  EXPECT_EQ(static_cast<int>(SendMessageW(f.frame->scoreCardView.GetList(), LB_GETCOUNT, 0, 0)), 3);
  CreateDirectoryW(L"screenshots", nullptr);
  f.frame->SetWindowPos(HWND_BOTTOM, 0, 0, 1100, 700, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  vk::testing::PumpMessages();
  EXPECT_TRUE(vk::testing::SavePrintedScreenshot(f.Window(), "screenshots\\main_frame_training.png"));

  // The plans command opens the plans dialog over the frame.
  f.ui.Drive([](HWND dlg) { return vk::testing::Click(dlg, IDCANCEL); });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32894, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 2u);
  EXPECT_EQ(f.ui.modals()[1].resource, static_cast<UINT_PTR>(IDD_EXERCISE_PLANS));

  // Closing the session ends the training: the main form and the layout before come back.
  f.frame->SessionControl().CloseSession();
  EXPECT_EQ(training.Training(), nullptr);
  EXPECT_EQ(training.Exercise(), nullptr);
  EXPECT_EQ(f.frame->Training().ExerciseStep(), nullptr);
  EXPECT_FALSE(f.frame->Training().TrainingLoaded());
  EXPECT_EQ(f.frame->CurrentLayoutPath(), layoutBefore);
  EXPECT_NE(GetWindowLongW(f.frame->mainForm.m_hWnd, GWL_STYLE) & WS_VISIBLE, 0);
  EXPECT_EQ(GetWindowLongW(form, GWL_STYLE) & WS_VISIBLE, 0);
  for (const wchar_t* plan : {L"Doubles.vkx", L"Singles.vkx"}) DeleteFileW((DataFolder() + plan).c_str());
}

TEST(MainFrameResources, TheMainMenuIsTheTableWithItsTextsFromTheMessageFile) {
  StartedFrame f("ViewState=3\r\n");
  ASSERT_NE(f.frame->mainMenu, nullptr);
  ExpectMenuIsTheTable(f.frame->mainMenu, MainMenuTable(), RootMessageSection);
  // The command bar shows the popups; the frame has no menu bar of its own.
  EXPECT_EQ(GetMenu(f.Window()), nullptr);
  EXPECT_EQ(f.frame->commandBar.GetButtonCount(), static_cast<int>(MainMenuTable().size()));
  // Every item's command reaches an entry of the frame.
  for (const MenuPopupEntry& popup : MainMenuTable())
    for (const MenuItemEntry& item : popup.items)
      if (item.command) {
        EXPECT_NE(FindFrameCommand(item.command), nullptr) << item.command;
      }
}

TEST(MainFrameResources, TheDesignerMenuTakesItsTextsFromItsSection) {
  Install();
  LoadRootMessageSection(TheAppData.installFolder, L"eng");
  CMessageSection design;
  ASSERT_TRUE(design.LoadSubSection(RootMessageSection, kDesignerMenuSection));
  HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_DESIGNER));
  ASSERT_NE(menu, nullptr);
  design.SetMenuTexts(menu);
  ExpectMenuIsTheTable(menu, DesignerMenuTable(), design);
  DestroyMenu(menu);
}

void ExpectAcceleratorsAreTheTable(int resource, const std::vector<AcceleratorEntry>& table) {
  HACCEL handle = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource));
  ASSERT_NE(handle, nullptr) << resource;
  const int n = CopyAcceleratorTableW(handle, nullptr, 0);
  std::vector<ACCEL> keys(static_cast<size_t>(n));
  CopyAcceleratorTableW(handle, keys.data(), n);
  ASSERT_EQ(keys.size(), table.size()) << resource;
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(table[i].command);
    EXPECT_TRUE(keys[i].fVirt & FVIRTKEY);
    EXPECT_EQ(keys[i].fVirt & (FSHIFT | FCONTROL | FALT), table[i].modifiers);
    EXPECT_EQ(keys[i].key, table[i].key);
    EXPECT_EQ(keys[i].cmd, table[i].command);
  }
}

TEST(MainFrameResources, AcceleratorTablesAreTheTables) {
  Install();
  ExpectAcceleratorsAreTheTable(IDR_MAINFRAME, MainAcceleratorTable());
  ExpectAcceleratorsAreTheTable(IDR_DESIGNER, DesignerAcceleratorTable());
}

TEST(MainFrameResources, TheToolbarAndItsBitmapGiveTheCommandBarItsImages) {
  StartedFrame f("ViewState=3\r\n");
  std::vector<WORD> commands;
  SIZE size{};
  ASSERT_TRUE(vk::win::ReadToolBarResource(GetModuleHandleW(nullptr), IDR_MAINFRAME, commands, size));
  EXPECT_EQ(size.cx, kToolBarButtonWidth);
  EXPECT_EQ(size.cy, kToolBarButtonHeight);
  ASSERT_EQ(commands.size(), MainToolBarTable().size());
  int images = 0;
  for (size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(commands[i], MainToolBarTable()[i]);
    if (commands[i]) {
      EXPECT_EQ(f.frame->commandBar.GetImageIndex(commands[i]), images) << commands[i];
      ++images;
    }
  }
  HBITMAP bitmap = static_cast<HBITMAP>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, images * kToolBarButtonWidth);
  EXPECT_EQ(info.bmHeight, kToolBarButtonHeight);
  DeleteObject(bitmap);
  // The frame's toolbar (its band hidden) has a button per command and a separator per gap.
  HWND toolBar = FindWindowExW(f.frame->m_hWndToolBar, nullptr, TOOLBARCLASSNAMEW, nullptr);
  while (toolBar && toolBar == f.frame->commandBar.m_hWnd)
    toolBar = FindWindowExW(f.frame->m_hWndToolBar, toolBar, TOOLBARCLASSNAMEW, nullptr);
  ASSERT_NE(toolBar, nullptr);
  EXPECT_EQ(SendMessageW(toolBar, TB_BUTTONCOUNT, 0, 0), static_cast<LRESULT>(commands.size()));
  EXPECT_EQ(SendMessageW(toolBar, TB_COMMANDTOINDEX, 57664, 0), static_cast<LRESULT>(commands.size() - 1));
}

// The frame on the screen: the command bar with every popup's text and the status bar's panes;
// then each popup opened over it (the frame deletes its hidden items first).
struct PopupShot {
  static inline HWND frame = nullptr;
  static inline int index = 0;
  static inline bool saved = false;
  static void CALLBACK Take(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    // The popup opens over the frame: the frame's rectangle of the screen holds both.
    saved = vk::testing::SaveScreenshot(frame, "screenshots\\main_frame_popup_" + std::to_string(index) + ".png");
    EndMenu();
  }
};

TEST(MainFrameResources, ScreenshotOfTheCommandBarThePopupsAndTheStatusBar) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\nImperialMeasures=0\r\nDemoMode=0\r\n");
  f.frame->SetWindowPos(HWND_TOP, 0, 0, 1100, 700, SWP_SHOWWINDOW);
  CreateDirectoryW(L"screenshots", nullptr);
  EXPECT_TRUE(vk::testing::SaveScreenshot(f.Window(), "screenshots\\main_frame_command_bar.png"));
  // The command bar's buttons carry the popups' texts.
  for (size_t p = 0; p < MainMenuTable().size(); ++p) {
    TBBUTTON button{};
    ASSERT_TRUE(f.frame->commandBar.GetButton(static_cast<int>(p), &button));
    wchar_t text[64] = L"";
    f.frame->commandBar.SendMessage(TB_GETBUTTONTEXTW, button.idCommand, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, RootMessageSection.GetText(MainMenuTable()[p].message));
  }
  EXPECT_STREQ(f.frame->statusBar.GetPaneText(kPaneUnits), RootMessageSection.GetText(15));
  EXPECT_STREQ(f.frame->statusBar.GetPaneText(kPaneDefault), RootMessageSection.GetText(452));
  PopupShot::frame = f.Window();
  for (int p = 0; p < static_cast<int>(MainMenuTable().size()); ++p) {
    PopupShot::index = p;
    PopupShot::saved = false;
    SetTimer(nullptr, 0, 200, &PopupShot::Take);
    // Should the menu loop never run the timer, a watchdog ends the menu rather than the test.
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread watchdog([done] {
      if (WaitForSingleObject(done, 30000) == WAIT_TIMEOUT) EndMenu();
    });
    f.frame->commandBar.OpenPopup(p);
    SetEvent(done);
    watchdog.join();
    CloseHandle(done);
    EXPECT_TRUE(PopupShot::saved) << p;
  }
  // The popups lost their hidden items (no gun-motion client, no ballistics here).
  for (unsigned id : {32843u, 32779u, 32948u, 32979u, 32798u, 33003u, 32999u, 33011u})
    EXPECT_EQ(GetMenuState(f.frame->mainMenu, id, MF_BYCOMMAND), static_cast<UINT>(-1)) << id;
  EXPECT_NE(GetMenuState(f.frame->mainMenu, 32994, MF_BYCOMMAND), static_cast<UINT>(-1));
}

// ---- the test server ------------------------------------------------------------------------

// A client of the frame's test server on this thread: between reads the frame's messages are
// dispatched, since the frame answers on this same thread.
class TestClient {
 public:
  TestClient() = default;
  ~TestClient() { Close(); }
  bool Connect(std::uint16_t port) {
    Close();
    m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (connect(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      Close();
      return false;
    }
    u_long nonBlocking = 1;
    ioctlsocket(m_socket, FIONBIO, &nonBlocking);
    m_closed = false;
    return true;
  }
  void Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const int n = send(m_socket, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
      if (n > 0) {
        sent += static_cast<size_t>(n);
      } else if (WSAGetLastError() == WSAEWOULDBLOCK) {
        Pump();
      } else {
        return;
      }
    }
  }
  // Reads until the received text ends with end, the server closes, or 30 s pass; all of it.
  // A status reply ends with the "-" line after its "S:" line (the card's marks).
  std::string ReadStatus() { return ReadUntil("\n-\n", "\nS:"); }
  std::string ReadUntil(const std::string& end, const std::string& after = "") {
    const DWORD deadline = GetTickCount() + 30000;
    while (!m_closed && GetTickCount() < deadline) {
      if (m_text.size() >= end.size() && m_text.compare(m_text.size() - end.size(), end.size(), end) == 0 &&
          m_text.find(after) != std::string::npos)
        break;
      char block[4096];
      const int n = recv(m_socket, block, sizeof block, 0);
      if (n > 0) {
        m_text.append(block, static_cast<size_t>(n));
      } else if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK) {
        m_closed = true;
      } else {
        Pump();
      }
    }
    std::string text;
    text.swap(m_text);
    return text;
  }
  bool Closed() const { return m_closed; }
  void Close() {
    if (m_socket != INVALID_SOCKET) closesocket(m_socket);
    m_socket = INVALID_SOCKET;
  }
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(2);
  }

 private:
  SOCKET m_socket = INVALID_SOCKET;
  std::string m_text;
  bool m_closed = false;
};

// A frame whose test server listens on a port the system picks.
struct ServedFrame : StartedFrame {
  ServedFrame() : StartedFrame(Served()) {}
  static std::string Served() {
    SetEnvironmentVariableW(L"VK2_TEST_SERVER", L"0");
    return "ViewState=3\r\nSideBarState=4\r\nDemoMode=1\r\n";
  }
  ~ServedFrame() { SetEnvironmentVariableW(L"VK2_TEST_SERVER", nullptr); }
  std::uint16_t Port() const { return frame->testServer ? frame->testServer->Port() : 0; }
};

const char kStatusEnd[] = "-\nU:";  // only to find the reply's second part
std::string StatusOf(TestClient& client) {
  client.Send("status\n");
  std::string reply = client.ReadStatus();
  return reply;
}

TEST(MainFrameTestServer, StatusPasswordsFilesAndCommands) {
  ServedFrame f;
  ASSERT_NE(f.frame->testServer, nullptr);
  ASSERT_TRUE(f.frame->testServer->IsListening());
  FrameMessageLog messages(f.Window());
  TestClient client;
  ASSERT_TRUE(client.Connect(f.Port()));

  const std::string status = StatusOf(client);
  // The card lists the start layout's round of five targets, none shot yet.
  EXPECT_EQ(status, "L:" + TestServerAnsi(f.frame->CurrentLayout().GetDisplayName()) +
                        "\n-\nU:Ann\nG:Miroku\nS:_ _ _ _ _\n-\n");
  EXPECT_NE(status.find(kStatusEnd), std::string::npos);

  // A second client is turned away with the busy line; the first goes on.
  TestClient second;
  ASSERT_TRUE(second.Connect(f.Port()));
  const std::string busy = second.ReadUntil("\r\n");
  EXPECT_EQ(busy, "Test client already connnected.  Try again later!\r\n");
  EXPECT_EQ(busy.size(), 51u);
  EXPECT_TRUE(second.ReadUntil("never").empty());
  EXPECT_TRUE(second.Closed());

  // Passwords: the administrator's, a shooter's own (not enough), a missing one.
  StartedFrame::SetAccessControl(true);
  {
    AccessShooter ann{1, L"Ann"};
    UserAccessFile access(TheAppData, &ann);
    ASSERT_EQ(access.CheckPassword(L"quorbix"), kLevelAdministrator);
    access.ChangeAdministratorPassword(L"boss");
    UserAccessFile::ResetCache();
  }
  client.Send("password boss\n");
  EXPECT_EQ(client.ReadUntil(".\n"), "OK\n.\n");
  // Ann's own password: right, but below level 2 (and no guess that counts).
  client.Send("password quorbix\n");
  EXPECT_EQ(client.ReadUntil(".\n"), "ERR\n.\n");
  client.Send("password\n");
  EXPECT_EQ(client.ReadUntil("\r\n"), "! Parameter missing\r\n");

  // The users file, then the end mark; the line's LF after its CR makes no second request.
  client.Send("users\r\n");
  std::string users = client.ReadUntil("\r\n.\r\n");
  EXPECT_EQ(users, std::string(kUsers) + "\r\n.\r\n");
  const int before = messages.Posted(WM_USER + 71);
  client.Send("status\r\n");
  EXPECT_EQ(client.ReadStatus().rfind("L:", 0), 0u);
  StatusOf(client);
  EXPECT_EQ(messages.Posted(WM_USER + 71), before + 2);

  // Only a block's first line counts, and an unknown word gets nothing: the next two requests
  // are answered alone, in order.
  client.Send("Status\nstatus\n");
  EXPECT_EQ(StatusOf(client).rfind("L:", 0), 0u);
  client.Send("nothing here\n");
  client.Send("command 1\n");
  const std::string next = client.ReadUntil(".\n");
  EXPECT_TRUE(next == "ERR\n.\n" || next.empty()) << next;  // empty: both lines came in one block

  // Commands: a listed one is run (its check mark toggles), another refused.
  const bool checked = (f.frame->UIGetState(32994) & UPDUI_CHECKED) != 0;
  client.Send("command 32994\n");
  EXPECT_EQ(client.ReadUntil(".\n"), "OK\n.\n");
  for (int i = 0; i < 20; ++i) TestClient::Pump();
  EXPECT_EQ((f.frame->UIGetState(32994) & UPDUI_CHECKED) != 0, !checked);
  client.Send("command 1\n");
  EXPECT_EQ(client.ReadUntil(".\n"), "ERR\n.\n");
  client.Send("command 32843\n");
  EXPECT_EQ(client.ReadUntil(".\n"), "ERR\n.\n");
  for (int i = 0; i < 20; ++i) TestClient::Pump();
  EXPECT_EQ(std::count(messages.commands.begin(), messages.commands.end(), 32843u), 0);
  EXPECT_EQ(std::count(messages.commands.begin(), messages.commands.end(), 32994u), 1);

  // Three wrong passwords drop the connection.
  client.Send("password a\n");
  EXPECT_EQ(client.ReadUntil(".\n"), "ERR\n.\n");
  client.Send("password b\n");
  EXPECT_EQ(client.ReadUntil(".\n"), "ERR\n.\n");
  EXPECT_FALSE(client.Closed());
  client.Send("password c\n");
  EXPECT_EQ(client.ReadUntil("never"), "ERR\n.\n");
  EXPECT_TRUE(client.Closed());
  StartedFrame::SetAccessControl(false);
}

// The window thread sends the replies: a client that asks for a file and stops reading is let go
// after a short wait instead of holding the frame, and the next client is served.
TEST(MainFrameTestServer, AClientThatStopsReadingIsDroppedAndTheFrameGoesOn) {
  ServedFrame f;
  FrameMessageLog messages(f.Window());
  // More than the sockets between the two ends can hold.
  const std::string big(24 << 20, 'u');
  {
    HANDLE file = CreateFileW(TheAppData.usersFile.GetString(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, big.data(), static_cast<DWORD>(big.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, big.size());
  }
  TestClient client;
  ASSERT_TRUE(client.Connect(f.Port()));
  client.Send("users\r\n");
  const DWORD start = GetTickCount();
  for (int i = 0; i < 100000 && messages.Posted(WM_USER + 71) == 0; ++i) TestClient::Pump();
  const DWORD took = GetTickCount() - start;
  std::printf("the reply to a client that does not read gave up after %lu ms\n", static_cast<unsigned long>(took));
  EXPECT_EQ(messages.Posted(WM_USER + 71), 1);
  EXPECT_LT(took, 60000u);
  // What was sent arrives, then the end: no end mark, the file cut short.
  const std::string got = client.ReadUntil("never");
  EXPECT_TRUE(client.Closed());
  EXPECT_LT(got.size(), big.size());
  EXPECT_EQ(got.find("\r\n.\r\n"), std::string::npos);
  client.Close();
  TestClient next;
  ASSERT_TRUE(next.Connect(f.Port()));
  std::string status;
  for (int i = 0; i < 50 && status.rfind("L:", 0) != 0; ++i) status = StatusOf(next);
  EXPECT_EQ(status.rfind("L:", 0), 0u) << status;
  // The users file as the fixture wrote it, for what follows.
  HANDLE file = CreateFileW(TheAppData.usersFile.GetString(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, kUsers, static_cast<DWORD>(std::strlen(kUsers)), &written, nullptr);
  CloseHandle(file);
}

TEST(MainFrameTestServer, AFullLineIsNeverProcessedAndCyclesLeakNothing) {
  ServedFrame f;
  ASSERT_NE(f.frame->testServer, nullptr);
  FrameMessageLog messages(f.Window());
  {
    TestClient client;
    ASSERT_TRUE(client.Connect(f.Port()));
    client.Send("status" + std::string(250, ' ') + "\nstatus\n");
    client.Close();
  }
  // A new client once the server has taken the first one's bytes and its end.
  TestClient client;
  std::string status;
  for (int tries = 0; tries < 100 && status.rfind("L:", 0) != 0; ++tries) {
    ASSERT_TRUE(client.Connect(f.Port()));
    client.Send("status\n");
    status = client.ReadStatus();
  }
  EXPECT_EQ(status.rfind("L:", 0), 0u);
  EXPECT_EQ(messages.Posted(WM_USER + 71), 1);
  client.Close();

  // A hundred clients that connect and leave. The server's listen queue holds five: when a loaded
  // machine holds its thread up, a connection beyond them waits for the system to try again
  // (seconds each time, and at last the connect fails). So every fourth client asks for the status:
  // answered, turned away or closed, it was taken, and the server takes them in order.
  DWORD handlesBefore = 0, handlesAfter = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handlesBefore);
  for (int i = 0; i < 100; ++i) {
    TestClient c;
    ASSERT_TRUE(c.Connect(f.Port())) << i;
    if (i % 4 == 3) {
      c.Send("status\n");
      const std::string reply = c.ReadStatus();
      ASSERT_TRUE(!reply.empty() || c.Closed()) << i;
    }
    c.Close();
    TestClient::Pump();
  }
  for (int tries = 0; tries < 100; ++tries) {
    ASSERT_TRUE(client.Connect(f.Port()));
    client.Send("status\n");
    status = client.ReadStatus();
    if (status.rfind("L:", 0) == 0) break;
  }
  EXPECT_EQ(status.rfind("L:", 0), 0u);
  client.Close();
  GetProcessHandleCount(GetCurrentProcess(), &handlesAfter);
  EXPECT_LE(handlesAfter, handlesBefore + 4);
}

// The listening socket is on 127.0.0.1 only, and there is none without the environment.
TEST(MainFrameTestServer, LoopbackOnlyAndOnlyWhenAsked) {
  std::uint16_t port = 0;
  {
    ServedFrame f;
    ASSERT_NE(f.frame->testServer, nullptr);
    port = f.Port();
    ULONG size = 0;
    GetTcpTable(nullptr, &size, FALSE);
    std::vector<char> buffer(size + 4096);
    size = static_cast<ULONG>(buffer.size());
    ASSERT_EQ(GetTcpTable(reinterpret_cast<MIB_TCPTABLE*>(buffer.data()), &size, FALSE), static_cast<DWORD>(NO_ERROR));
    const auto* table = reinterpret_cast<const MIB_TCPTABLE*>(buffer.data());
    int listening = 0;
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
      const MIB_TCPROW& row = table->table[i];
      if (row.dwState != MIB_TCP_STATE_LISTEN || ntohs(static_cast<u_short>(row.dwLocalPort)) != port) continue;
      ++listening;
      EXPECT_EQ(ntohl(row.dwLocalAddr), static_cast<u_long>(INADDR_LOOPBACK));
    }
    EXPECT_EQ(listening, 1);
  }
  // Destroyed with the frame: nothing listens on that port any more.
  TestClient client;
  EXPECT_FALSE(client.Connect(port));
  StartedFrame plain("ViewState=3\r\n");
  EXPECT_EQ(plain.frame->testServer, nullptr);
  EXPECT_EQ(CTestServer::Instance(), nullptr);
}

// A kind-0 command reaches the frame as a plain value, never read as a request block.
TEST(MainFrameTestServer, AKindZeroCommandIsNotTakenForABlock) {
  ServedFrame f;
  ASSERT_NE(f.frame->testServer, nullptr);
  f.frame->testServer->AddCommand(0, "ping", f.Window(), 77, 0x1234);
  FrameMessageLog messages(f.Window());
  TestClient client;
  ASSERT_TRUE(client.Connect(f.Port()));
  client.Send("ping\n");
  for (int i = 0; i < 10000 && messages.Posted(WM_USER + 71) == 0; ++i) TestClient::Pump();
  ASSERT_EQ(messages.Posted(WM_USER + 71), 1);
  // The status after it shows the frame went on; ping itself has no reply.
  EXPECT_EQ(StatusOf(client).rfind("L:", 0), 0u);
  EXPECT_EQ(messages.Posted(WM_USER + 71), 2);
}

// ---- the main form and the step after the first display --------------------------------------

// The control's own visible style (the frame of these tests is never shown).
bool Shown(const CMainFormView& form, int id) {
  return (::GetWindowLongW(form.GetDlgItem(id), GWL_STYLE) & WS_VISIBLE) != 0;
}

TEST(MainForm, ShowsTheShooterGunAndTheLayoutsTargets) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  CMainFormView& form = f.frame->mainForm;
  ASSERT_TRUE(form.IsWindow());
  EXPECT_TRUE(form.GetStyle() & WS_VISIBLE);
  wchar_t text[256] = L"";
  wcscpy_s(text, form.GetDlgItemText(kFormShooterLine).GetString());
  RootMessageSection.SetStringItem(1, L"Ann");
  RootMessageSection.SetStringItem(2, L"Miroku");
  EXPECT_STREQ(text, RootMessageSection.GetTextWithItems(105));
  EXPECT_EQ(form.SendDlgItemMessage(kFormUsers, CB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(form.SendDlgItemMessage(kFormUsers, CB_GETCURSEL, 0, 0), 0);
  EXPECT_GE(form.SendDlgItemMessage(kFormGuns, CB_GETCURSEL, 0, 0), 0);
  // The rounds (at least one line), a separator, then every target.
  const int rounds = f.frame->CurrentLayout().GetRoundCount() > 0 ? f.frame->CurrentLayout().GetRoundCount() : 1;
  EXPECT_EQ(form.SendDlgItemMessage(kFormTargets, CB_GETCOUNT, 0, 0),
            rounds + 1 + f.frame->CurrentLayout().GetTargetCount());
  EXPECT_EQ(form.SendDlgItemMessage(kFormTargets, CB_GETITEMDATA, rounds, 0), 0);
  // Template texts became root messages; the unit follows the setting.
  wcscpy_s(text, form.GetDlgItemText(kFormAlignMuzzle).GetString());
  EXPECT_STREQ(text, RootMessageSection.GetText(143));
  wcscpy_s(text, form.GetDlgItemText(kFormDistanceUnit).GetString());
  EXPECT_STREQ(text, RootMessageSection.GetText(TheAppData.ImperialMeasures ? 12 : 11));
  // Groups 1219 and 1220 share the room right of the note group, 8 pixels from the edge.
  RECT client, shooter, gun, note;
  form.GetClientRect(&client);
  for (auto [id, r] :
       {std::pair<int, RECT*>{kFormShooterGroup, &shooter}, {kFormGunGroup, &gun}, {kFormNoteGroup, &note}}) {
    ::GetWindowRect(form.GetDlgItem(id), r);
    ::MapWindowPoints(nullptr, form.m_hWnd, reinterpret_cast<POINT*>(r), 2);
  }
  EXPECT_EQ(shooter.left, note.right + 8);
  EXPECT_EQ(gun.left, shooter.right + 8);
  EXPECT_EQ(gun.right, client.right - 8);
}

TEST(MainForm, TargetListSeparatorReplayButtonsClockAndAddGun) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  CMainFormView& form = f.frame->mainForm;
  const int rounds = f.frame->CurrentLayout().GetRoundCount() > 0 ? f.frame->CurrentLayout().GetRoundCount() : 1;
  // The separator stands for the entry above it.
  form.SendDlgItemMessage(kFormTargets, CB_SETCURSEL, rounds, 0);
  form.SendMessage(WM_COMMAND, MAKEWPARAM(kFormTargets, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(form.GetDlgItem(kFormTargets)));
  // The separator stands for the round entry above it: that round with no target becomes current
  // (the list then shows the round's first target).
  EXPECT_EQ(f.frame->CycleState().currentRound, rounds - 1);
  EXPECT_EQ(f.frame->CycleState().currentTarget, 0);
  // A target entry selects its target.
  if (f.frame->CurrentLayout().GetTargetCount() >= 2) {
    form.SendDlgItemMessage(kFormTargets, CB_SETCURSEL, rounds + 2, 0);
    form.SendMessage(WM_COMMAND, MAKEWPARAM(kFormTargets, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(form.GetDlgItem(kFormTargets)));
    EXPECT_EQ(f.frame->CycleState().currentTarget, 2);
  }

  // Replay positions.
  form.SetReplayMode(true);
  EXPECT_TRUE(Shown(form, kFormReplayGroup));
  EXPECT_FALSE(Shown(form, kFormNoteGroup));
  form.ShowReplayPosition(1, 1);
  EXPECT_FALSE(::IsWindowEnabled(form.GetDlgItem(kFormNextShot)));
  EXPECT_FALSE(::IsWindowEnabled(form.GetDlgItem(kFormPreviousShot)));
  form.ShowReplayPosition(1, 5);
  EXPECT_TRUE(::IsWindowEnabled(form.GetDlgItem(kFormNextShot)));
  EXPECT_FALSE(::IsWindowEnabled(form.GetDlgItem(kFormPreviousShot)));
  wchar_t text[64] = L"";
  wcscpy_s(text, form.GetDlgItemText(kFormReplayPosition).GetString());
  RootMessageSection.SetIntItem(1, 1);
  RootMessageSection.SetIntItem(2, 5);
  EXPECT_STREQ(text, RootMessageSection.GetTextWithItems(456));
  form.SetReplayMode(false);
  EXPECT_FALSE(Shown(form, kFormReplayGroup));
  EXPECT_TRUE(Shown(form, kFormNoteGroup));

  // The clock: local time, then the engine's values.
  form.ShowClock(3, 7);
  char clock[32] = "";
  ::GetDlgItemTextA(form.m_hWnd, kFormClock, clock, 32);
  const std::string c = clock;
  ASSERT_EQ(c.size(), 13u) << c;
  EXPECT_EQ(c.substr(2, 1), ":");
  EXPECT_EQ(c.substr(5), " / 03:07");

  // Without the ballistics library the add-gun picture adds a shotgun at once, without a menu: the
  // shotgun's dialog (cancelled here) is the one that opens.
  const size_t dialogs = f.ui.modals().size();
  form.SendMessage(WM_COMMAND, MAKEWPARAM(kFormAddGun, kPictureButtonUp),
                   reinterpret_cast<LPARAM>(form.GetDlgItem(kFormAddGun)));
  EXPECT_EQ(f.ui.modals().size(), dialogs + 1);
  EXPECT_EQ(form.AddGunMenu(), nullptr);
  // The start button is command 32775.
  FrameMessageLog messages(f.Window());
  form.SendMessage(WM_COMMAND, MAKEWPARAM(kFormStartStop, BN_CLICKED),
                   reinterpret_cast<LPARAM>(form.GetDlgItem(kFormStartStop)));
  for (int i = 0; i < 5; ++i) TestClient::Pump();
  EXPECT_EQ(messages.commands, std::vector<unsigned>{32775});
}

TEST(MainForm, AShooterWithoutAGunWhoAnswersNoKeepsThePreviousSelection) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  CMainFormView& form = f.frame->mainForm;
  CUserDetails* cyd = Users(TheAppData).Add(std::make_unique<CUserDetails>(TheAppData, L"Cyd"));
  form.ShowShooter(f.frame->CurrentUser(), f.frame->CurrentGun(), nullptr);
  ASSERT_EQ(form.SendDlgItemMessage(kFormUsers, CB_GETCOUNT, 0, 0), 2);
  const int cydEntry =
      static_cast<int>(form.SendDlgItemMessage(kFormUsers, CB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(L"Cyd")));
  form.SendDlgItemMessage(kFormUsers, CB_SETCURSEL, cydEntry, 0);
  const size_t boxesBefore = f.ui.boxes().size();
  f.ui.Answer(IDNO);
  form.SendMessage(WM_COMMAND, MAKEWPARAM(kFormUsers, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(form.GetDlgItem(kFormUsers)));
  ASSERT_EQ(f.ui.boxes().size(), boxesBefore + 1);
  EXPECT_NE(f.ui.boxes().back().text.find(L"Cyd has no gun"), std::wstring::npos);
  EXPECT_EQ(f.ui.boxes().back().style & MB_YESNO, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(reinterpret_cast<CUserDetails*>(form.Panel().GetComboSelData(kFormUsers)), f.frame->CurrentUser());
  EXPECT_EQ(reinterpret_cast<CGunDetails*>(form.Panel().GetComboSelData(kFormGuns)), f.frame->CurrentGun());
  EXPECT_NE(f.frame->CurrentUser(), cyd);
  // Cyd leaves the list as a user removed elsewhere does; the list is never read again under the
  // frame, whose shooter and gun point into it.
  Users(TheAppData).RemoveUser(cyd);
  f.frame->KeepShooterInList();
  form.ShowShooter(f.frame->CurrentUser(), f.frame->CurrentGun(), nullptr);
  EXPECT_EQ(form.SendDlgItemMessage(kFormUsers, CB_GETCOUNT, 0, 0), 1);
}

// Answering Yes for a shooter without a gun opens the shooter dialog, which refuses OK until he
// has one; a shotgun added through the gun editor makes him and it current, saved in the users file.
TEST(MainForm, AShooterWithoutAGunAddsOneInTheShooterDialog) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  CMainFormView& form = f.frame->mainForm;
  CUserDetails* cyd = Users(TheAppData).Add(std::make_unique<CUserDetails>(TheAppData, L"Cyd"));
  form.ShowShooter(f.frame->CurrentUser(), f.frame->CurrentGun(), nullptr);
  const int cydEntry =
      static_cast<int>(form.SendDlgItemMessage(kFormUsers, CB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(L"Cyd")));
  form.SendDlgItemMessage(kFormUsers, CB_SETCURSEL, cydEntry, 0);
  const size_t boxesBefore = f.ui.boxes().size();
  const size_t modalsBefore = f.ui.modals().size();
  f.ui.Answer(IDYES);
  std::wstring refusal;
  f.ui.Drive([&](HWND dlg) {
    vk::testing::Click(dlg, IDOK);  // no gun yet
    if (f.ui.boxes().size() == boxesBefore + 2) refusal = f.ui.boxes().back().text;
    vk::testing::Click(dlg, 1154);  // new shotgun
    return vk::testing::Click(dlg, IDOK);
  });
  f.ui.Drive([](HWND gunEditor) {
    vk::testing::SetText(gunEditor, 1159, L"Cyd gun");
    return vk::testing::Click(gunEditor, IDOK);
  });
  form.SendMessage(WM_COMMAND, MAKEWPARAM(kFormUsers, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(form.GetDlgItem(kFormUsers)));
  ASSERT_EQ(f.ui.modals().size(), modalsBefore + 2);
  EXPECT_EQ(f.ui.modals()[modalsBefore].resource, 219u) << "the shooter dialog";
  EXPECT_EQ(refusal, L"Please add a gun for this shooter first.");
  EXPECT_EQ(f.frame->CurrentUser(), cyd);
  ASSERT_NE(f.frame->CurrentGun(), nullptr);
  EXPECT_EQ(std::wstring(f.frame->CurrentGun()->name.GetString()), L"Cyd gun");
  EXPECT_NE(FileBytes(DataFolder() + L"velkora.usf").find("Cyd gun"), std::string::npos);
}

TEST(MainFrameAfterShow, StandWindowByTheSettingAndModeButtons) {
  for (int visible : {0, 1}) {
    StartedFrame f("ViewState=3\r\nSideBarState=4\r\nFrontViewVisible=" + std::to_string(visible) + "\r\n");
    // The form as the projector's mode leaves it; the start puts the stop-motion mode back.
    f.frame->mainForm.SetModeButtons(2);
    ASSERT_FALSE(Shown(f.frame->mainForm, kFormLeaveStopMotion));
    f.frame->SendMessage(WM_USER + 58);
    EXPECT_EQ(f.frame->standWindow.IsWindowVisible() != FALSE, visible == 1) << visible;
    EXPECT_EQ(f.frame->ModeButtons(), 1);
    EXPECT_EQ(f.frame->SavedSidePaneMode(), SPLIT_PANE_NONE);
    EXPECT_TRUE(Shown(f.frame->mainForm, kFormLeaveStopMotion));
    EXPECT_FALSE(Shown(f.frame->mainForm, kFormProjectedTargets));
  }
}

// ---- the target cycle on the frame's window ------------------------------------------------

TEST(MainFrameTargetCycle, ReleaseCommandDingAndCountdownTimerReachTheCycle) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  CMainFrame& frame = *f.frame;
  CAppData& app = TheAppData;
  app.TrapDelay = 0;
  app.VoiceReleaseDelay = 0;
  app.RandomLaunchDelay = 0;
  app.AutoReleaseInterval = 0;
  // The release command's key typed into an edit box is a space there, and releases nothing.
  HWND edit =
      CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, frame.m_hWnd, nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  SetFocus(edit);
  // The shoot-target command: a single-target session, its target armed.
  frame.SimulatorBinding().SimulatorReady = true;
  frame.SendMessage(WM_COMMAND, 32775, 0);
  ASSERT_TRUE(frame.TargetRun().SessionRunning());
  ASSERT_TRUE(frame.TargetRun().ReleasePending());
  frame.SendMessage(WM_COMMAND, 32909, 0);
  wchar_t text[8] = {};
  GetWindowTextW(edit, text, 8);
  EXPECT_STREQ(text, L" ");
  EXPECT_TRUE(frame.TargetRun().ReleasePending());
  DestroyWindow(edit);
  // The countdown's timer: the running session's target is released at 0, and the status pane
  // says it was launched.
  frame.SendMessage(WM_TIMER, 32);
  EXPECT_FALSE(frame.TargetRun().ReleasePending());
  EXPECT_EQ(CString(frame.statusBar.GetPaneText(kPaneDefault)), CString(RootMessageSection.GetText(451)));
  // Launched: the main form's lamp yellow, and the exercise form's with it.
  EXPECT_EQ(frame.mainForm.Lamp().GetColour(), RGB(0xFF, 0xFF, 0));
  EXPECT_EQ(frame.exerciseForm.Lamp().GetColour(), RGB(0xFF, 0xFF, 0));
  // The target's end moves the session on to its next target, a continuation; the unit's ding
  // (WM_USER+26) ends it.
  frame.EndTarget(-1);
  ASSERT_TRUE(frame.TargetRun().Continuing());
  ASSERT_TRUE(frame.TargetRun().ReleasePending());
  frame.SendMessage(WM_USER + 26);
  EXPECT_FALSE(frame.TargetRun().Continuing());
  // A session that ended meanwhile releases nothing.
  frame.FinishSession(false);
  ASSERT_FALSE(frame.TargetRun().SessionRunning());
  ASSERT_TRUE(frame.TargetRun().ReleasePending());
  // The session's end greys both forms' lamps.
  EXPECT_EQ(frame.mainForm.Lamp().GetColour(), RGB(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(frame.exerciseForm.Lamp().GetColour(), RGB(0xC0, 0xC0, 0xC0));
  frame.SendMessage(WM_TIMER, 32);
  EXPECT_TRUE(frame.TargetRun().ReleasePending());
}

// ---- the current layout and the main view's camera -----------------------------------------

TEST(MainFrameLayout, TheMainViewStandsAtTheStartTargetsStand) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\nTarget=3\r\n");
  CMainFrame& frame = *f.frame;
  ASSERT_EQ(frame.CycleState().currentTarget, 3);
  ASSERT_NE(frame.CurrentUser(), nullptr);
  const LayoutStand* stand = frame.CurrentLayout().GetStand(frame.CycleState().currentStation);
  ASSERT_NE(stand, nullptr);
  EXPECT_EQ(frame.MainView().ViewModeNow(), GraphView::kStandView);
  EXPECT_NEAR(frame.MainView().StandEyeNow()[2], stand->z * stand->factor + frame.CurrentUser()->GetEyeHeight(false),
              1e-3);
}

TEST(MainFrameLayout, ABrokenLayoutLeavesThePreviousLayoutInFrameAndViews) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  CMainFrame& frame = *f.frame;
  FrameCore& core = frame;
  const CString previous = frame.CurrentLayoutPath();
  ASSERT_EQ(frame.MainWorldPath(), previous);
  const int targets = frame.CurrentLayout().GetTargetCount();
  ASSERT_GT(targets, 2);
  const CString startLayout = TheAppData.WDFName;
  frame.SelectTarget(2, -1);
  const std::wstring broken = DataFolder() + L"broken.wdf";
  WriteFileBytes(broken, "#Version 2\r\nnot a layout\r\n");
  EXPECT_FALSE(core.LoadLayoutFile(broken.c_str(), 2));
  EXPECT_EQ(frame.CurrentLayoutPath(), previous);
  EXPECT_EQ(frame.CurrentLayout().GetPath(), previous);
  EXPECT_EQ(frame.CurrentLayout().GetTargetCount(), targets);
  EXPECT_EQ(frame.MainWorldPath(), previous);
  EXPECT_EQ(TheAppData.WDFName, startLayout);
  EXPECT_EQ(frame.CycleState().currentTarget, 2);

  // A layout that loads is taken by frame and views, stored as the start layout, no target.
  const std::wstring good = DataFolder() + L"good.wdf";
  ASSERT_TRUE(CopyFileW(previous.GetString(), good.c_str(), FALSE));
  EXPECT_TRUE(core.LoadLayoutFile(good.c_str(), 2));
  EXPECT_EQ(frame.CurrentLayoutPath(), CString(good.c_str()));
  EXPECT_EQ(frame.MainWorldPath(), CString(good.c_str()));
  EXPECT_EQ(TheAppData.WDFName, CString(good.c_str()));
  EXPECT_EQ(frame.CycleState().currentTarget, 0);
  EXPECT_EQ(frame.GetWindowText(), L"Velkora - " + frame.CurrentLayout().GetDisplayName());
  DeleteFileW(broken.c_str());
  DeleteFileW(good.c_str());
}

TEST(MainFrameLayout, TheTestPlateBorrowsTheLayoutAndGivesItBack) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\nTarget=3\r\n");
  CMainFrame& frame = *f.frame;
  const CString previous = frame.CurrentLayoutPath();
  ASSERT_EQ(frame.CycleState().currentTarget, 3);
  auto visible = [](HWND w) { return (::GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) != 0; };
  frame.SendMessage(WM_COMMAND, 32799);
  EXPECT_TRUE(frame.TestPlateOn());
  EXPECT_EQ(frame.CurrentLayoutPath(), TheAppData.testPlateLayoutFile);
  EXPECT_EQ(frame.MainWorldPath(), TheAppData.testPlateLayoutFile);
  EXPECT_EQ(frame.SavedLayoutPath(), previous);
  EXPECT_EQ(frame.SavedTarget(), 3);
  EXPECT_EQ(frame.CycleState().currentTarget, 1);  // the shipped plate has one target
  EXPECT_TRUE(visible(frame.testPlateForm));
  EXPECT_FALSE(visible(frame.mainForm));

  // The plate's commands with a menu item (the flight view, the side panel) are off while it is
  // shown, and given back with the layout.
  auto disabled = [&frame](int id) { return (frame.UIGetState(id) & UPDUI_DISABLED) != 0; };
  for (int id : {32789, 32860}) EXPECT_TRUE(disabled(id)) << id;

  frame.SendMessage(WM_COMMAND, 32911);
  EXPECT_FALSE(frame.TestPlateOn());
  EXPECT_FALSE(frame.SessionLayoutLoaded());
  EXPECT_EQ(frame.CurrentLayoutPath(), previous);
  EXPECT_EQ(frame.MainWorldPath(), previous);
  EXPECT_EQ(frame.CycleState().currentTarget, 3);
  EXPECT_TRUE(frame.SavedLayoutPath().IsEmpty());
  EXPECT_TRUE(visible(frame.mainForm));
  EXPECT_FALSE(visible(frame.testPlateForm));
  for (int id : {32789, 32860}) EXPECT_FALSE(disabled(id)) << id;
}

// A window's picture as it paints itself into a memory bitmap (WM_PRINT to it and to each visible
// child, bottom of the z-order first, at its place), never the screen's pixels, kept as a PNG.
void PrintFrameWindowTree(HWND window, HDC dc, POINT origin) {
  RECT r{};
  ::GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w > 0 && h > 0) {
    // Each window into a bitmap of its own, then into the picture at its place.
    HDC own = ::CreateCompatibleDC(dc);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = ::SelectObject(own, bitmap);
    // What lies below first: a group box or a clear label paints only its own lines.
    ::BitBlt(own, 0, 0, w, h, dc, r.left - origin.x, r.top - origin.y, SRCCOPY);
    ::SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(own), PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CLIENT);
    ::BitBlt(dc, r.left - origin.x, r.top - origin.y, w, h, own, 0, 0, SRCCOPY);
    ::SelectObject(own, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(own);
  }
  HWND child = ::GetWindow(window, GW_CHILD);
  if (child == nullptr) return;
  for (HWND c = ::GetWindow(child, GW_HWNDLAST); c != nullptr; c = ::GetWindow(c, GW_HWNDPREV))
    if ((::GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE) != 0) PrintFrameWindowTree(c, dc, origin);
}

bool PrintedFramePicture(HWND window, const std::string& path) {
  RECT r{};
  ::GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ::ReleaseDC(nullptr, screen);
  bool ok = false;
  if (bitmap != nullptr && bits != nullptr) {
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    PrintFrameWindowTree(window, mem, POINT{r.left, r.top});
    ::GdiFlush();
    ::SelectObject(mem, old);
    CreateDirectoryA("screenshots", nullptr);
    ok = vk::testing::WritePng(path, w, h, static_cast<const unsigned*>(bits));
  }
  if (bitmap != nullptr) ::DeleteObject(bitmap);
  ::DeleteDC(mem);
  return ok;
}

// The target tools section on a layout target with the stand-in engine: its slider freezes the
// frame's clays and moves the main form's slider, its hold point lands in the layout's own
// settings, and the units pane switches its labels to feet.
TEST(MainFrameTools, TheToolsSectionFreezesTheTargetAndKeepsTheHoldPoint) {
  StartedFrame f("ViewState=3\r\nImperialMeasures=0\r\nTarget=3\r\n");
  CMainFrame& frame = *f.frame;
  CTargetToolsPanelForm& tools = frame.targetToolsPanel;
  ASSERT_TRUE(tools.IsWindow());
  frame.sidePanel.ExpandSection(kSectionTargetTools);
  ASSERT_GT(frame.CycleState().trapA, 0);
  const auto text = [&tools](int id) {
    wchar_t buffer[64] = L"";
    ::GetDlgItemTextW(tools, id, buffer, 64);
    return std::wstring(buffer);
  };
  EXPECT_EQ(text(kToolsUnit1), std::wstring(RootMessageSection.GetText(11)));

  const HWND slider = tools.GetDlgItem(kToolsStopMotion);
  EXPECT_EQ(::SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), 1024);
  ::SendMessageW(slider, TBM_SETPOS, TRUE, 512);
  tools.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(slider));
  EXPECT_TRUE(frame.TargetRun().StopMotionActive());
  EXPECT_EQ(frame.StopMotionPart().Position(), 512);
  EXPECT_EQ(frame.mainForm.SendDlgItemMessage(kFormStopMotion, TBM_GETPOS, 0, 0), 512);
  EXPECT_FALSE(text(kToolsTime).empty());
  // The head 2 box chooses the second barrel for a shot in stop motion.
  const HWND secondHead = tools.GetDlgItem(kToolsSecondHead);
  ASSERT_NE(secondHead, nullptr);
  EXPECT_FALSE(frame.StopMotionPart().Port().SecondBarrelChosen());
  for (const bool checked : {true, false}) {
    ::SendMessageW(secondHead, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    tools.SendMessage(WM_COMMAND, MAKEWPARAM(kToolsSecondHead, BN_CLICKED), reinterpret_cast<LPARAM>(secondHead));
    EXPECT_EQ(frame.StopMotionPart().Port().SecondBarrelChosen(), checked);
  }

  tools.SendMessage(WM_COMMAND, MAKEWPARAM(kToolsKeepHold1, BN_CLICKED),
                    reinterpret_cast<LPARAM>(tools.GetDlgItem(kToolsKeepHold1)));
  EXPECT_EQ(text(kToolsHoldPoint1), L"50.0%");
  const int station = frame.CycleState().currentStation > 0 ? frame.CycleState().currentStation : 1;
  const std::string custom = ReadFileText(frame.CurrentLayout().GetCustomSettingsPath().GetString());
  ASSERT_NE(frame.CurrentUser(), nullptr);
  EXPECT_DOUBLE_EQ(ReadHoldPointSetting(frame.CurrentLayout(), station, 1, *frame.CurrentUser()), 50.0);
  EXPECT_NE(custom.find("HoldPoint_" + std::to_string(station) + ".1"), std::string::npos)
      << std::string(frame.CurrentLayout().GetCustomSettingsPath().GetString(),
                     frame.CurrentLayout().GetCustomSettingsPath().GetString() +
                         frame.CurrentLayout().GetCustomSettingsPath().GetLength())
      << "\n"
      << custom;
  EXPECT_NE(custom.find("[Ann]"), std::string::npos) << custom;

  // The main form's slider moves the panel's.
  frame.mainForm.SendDlgItemMessage(kFormStopMotion, TBM_SETPOS, TRUE, 256);
  frame.mainForm.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0),
                             reinterpret_cast<LPARAM>(frame.mainForm.GetDlgItem(kFormStopMotion)));
  EXPECT_EQ(::SendMessageW(slider, TBM_GETPOS, 0, 0), 256);

  RECT pane;
  ASSERT_TRUE(frame.statusBar.GetPaneRect(kPaneUnits, &pane));
  NMMOUSE click{};
  click.hdr.hwndFrom = frame.statusBar;
  click.hdr.idFrom = ID_VIEW_STATUS_BAR;
  click.hdr.code = NM_DBLCLK;
  click.pt = POINT{pane.left + 3, pane.top + 3};
  frame.SendMessage(WM_NOTIFY, ID_VIEW_STATUS_BAR, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(text(kToolsUnit1), L"ft");
  EXPECT_EQ(text(kToolsUnit2), L"ft");
  EXPECT_TRUE(PrintedFramePicture(f.Window(), "screenshots\\main_frame_target_tools.png"));
  frame.SendMessage(WM_NOTIFY, ID_VIEW_STATUS_BAR, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(text(kToolsUnit1), std::wstring(RootMessageSection.GetText(11)));
  DeleteFileW(frame.CurrentLayout().GetCustomSettingsPath().GetString());
}

// Commands 32799 and 32911 show the test-plate form with the shooter, his gun, its distance and
// the pictures; a typed distance moves the slider; Close gives the main form and layout back.
TEST(MainFrameTestPlate, TheFormShowsTheShooterAndGunAndCloseGivesTheLayoutBack) {
  StartedFrame f("ViewState=3\r\nImperialMeasures=0\r\nTarget=3\r\n");
  CMainFrame& frame = *f.frame;
  const CString previous = frame.CurrentLayoutPath();
  CTestPlateFormView& form = frame.testPlateForm;
  auto visible = [](HWND w) { return (::GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) != 0; };
  const auto text = [&form](int id) {
    wchar_t buffer[64] = L"";
    ::GetDlgItemTextW(form, id, buffer, 64);
    return std::wstring(buffer);
  };
  frame.SendMessage(WM_COMMAND, 32799);
  ASSERT_TRUE(frame.TestPlateOn());
  EXPECT_TRUE(visible(form));
  EXPECT_EQ(frame.formSplitter.GetSplitterPane(SPLIT_PANE_TOP), form.m_hWnd);
  EXPECT_EQ(form.SendDlgItemMessage(kPlateUser, CB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(text(kPlateUser), L"Ann");
  EXPECT_EQ(text(kPlateGun), L"Miroku");
  EXPECT_EQ(text(kPlateDistance), L"32");
  EXPECT_EQ(form.SendDlgItemMessage(kPlateSlider, TBM_GETPOS, 0, 0), 32);
  EXPECT_DOUBLE_EQ(frame.CurrentLayout().GetPlatePosition(), 28.0);
  EXPECT_EQ(text(kPlateUnit), std::wstring(RootMessageSection.GetText(11)));
  EXPECT_FALSE(text(kPlateBarrel1).empty());
  for (int id : {kPlateAddUser, kPlateEditUser, kPlateAddGun, kPlateEditGun}) {
    CInteractivePictureControl* picture = CInteractivePictureControl::FromHandle(form.GetDlgItem(id));
    ASSERT_NE(picture, nullptr) << id;
    EXPECT_NE(picture->Picture(), nullptr) << id;
  }
  // The form takes the simulator's events while it shows.
  EXPECT_EQ(SimEventState::Instance().EventWindow(), form.m_hWnd);

  ::SetDlgItemTextW(form, kPlateDistance, L"40");
  EXPECT_EQ(form.SendDlgItemMessage(kPlateSlider, TBM_GETPOS, 0, 0), 40);
  EXPECT_DOUBLE_EQ(frame.CurrentLayout().GetPlatePosition(), 20.0);
  ::SetDlgItemTextW(form, kPlateDistance, L"61");
  EXPECT_EQ(form.SendDlgItemMessage(kPlateSlider, TBM_GETPOS, 0, 0), 40);
  EXPECT_TRUE(PrintedFramePicture(f.Window(), "screenshots\\main_frame_test_plate.png"));

  form.SendMessage(WM_COMMAND, MAKEWPARAM(kPlateClose, BN_CLICKED),
                   reinterpret_cast<LPARAM>(form.GetDlgItem(kPlateClose)));
  EXPECT_FALSE(frame.TestPlateOn());
  EXPECT_EQ(frame.CurrentLayoutPath(), previous);
  EXPECT_EQ(frame.CycleState().currentTarget, 3);
  EXPECT_TRUE(visible(frame.mainForm));
  EXPECT_FALSE(visible(form));
  EXPECT_NE(SimEventState::Instance().EventWindow(), form.m_hWnd);

  // The commands show and hide it again.
  frame.SendMessage(WM_COMMAND, 32911);
  EXPECT_TRUE(visible(form));
  frame.SendMessage(WM_COMMAND, 32911);
  EXPECT_FALSE(visible(form));
  EXPECT_EQ(frame.CurrentLayoutPath(), previous);
}

TEST(MainFrameLayout, TheDesignersCloseLoadsItsLayoutAndGivesTheViewAreaBack) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  CMainFrame& frame = *f.frame;
  const CString start = frame.CurrentLayoutPath();
  FrameCore& core = frame;
  // A layout of the designer's own folder (its close asks nothing when unchanged), opened in the
  // designer the program's way.
  const std::wstring own = DataFolder() + L"CDLayouts\\";
  CreateDirectoryW(own.c_str(), nullptr);
  const std::wstring designed = own + L"designed.wdf";
  const CString newLayout = TheAppData.installFolder + L"Layouts4\\new-layout.wdf";
  ASSERT_TRUE(CopyFileW(newLayout.GetString(), designed.c_str(), FALSE));
  ASSERT_TRUE(core.LoadLayoutFile(designed.c_str(), 2));
  frame.SendMessage(WM_COMMAND, 32877, 0);
  ASSERT_TRUE(frame.designMode.IsOpen());
  const HWND view = frame.designMode.ViewWindow();
  const HWND panel = frame.designMode.PanelWindow();
  EXPECT_EQ(frame.viewSplitter.m_hWndPane[0], view);

  // The panel's close of the unchanged layout: the frame loads the designer's file.
  const std::size_t asked = f.ui.boxes().size();
  frame.SendMessage(WM_COMMAND, 32955, 0);
  EXPECT_EQ(f.ui.boxes().size(), asked);
  EXPECT_EQ(frame.designMode.ClosedLayoutPath().CompareNoCase(designed.c_str()), 0);
  PumpFrame();
  EXPECT_EQ(frame.CurrentLayoutPath().CompareNoCase(designed.c_str()), 0);
  EXPECT_EQ(frame.MainWorldPath().CompareNoCase(designed.c_str()), 0);
  EXPECT_EQ(TheAppData.WDFName.CompareNoCase(designed.c_str()), 0);
  ASSERT_NE(TheAppData.GetRecentLayout(0, false), nullptr);
  EXPECT_EQ(TheAppData.GetRecentLayout(0, false)->CompareNoCase(designed.c_str()), 0);
  EXPECT_FALSE(IsWindow(view));
  EXPECT_FALSE(IsWindow(panel));
  EXPECT_FALSE(frame.designMode.IsOpen());
  EXPECT_TRUE(frame.designMode.ClosedLayoutPath().IsEmpty());
  EXPECT_EQ(frame.viewSplitter.m_hWndPane[0], frame.MainView().m_hWnd);
  EXPECT_NE(::GetWindowLongW(frame.MainView().m_hWnd, GWL_STYLE) & WS_VISIBLE, 0);
  EXPECT_EQ(frame.CycleState().currentTarget, 0);

  // A layout without targets closes with nothing to load (its question answered OK): the most
  // recent layout, not the designer's file.
  const std::wstring other = own + L"other.wdf";
  std::string text = ReadFileText(designed);
  const std::size_t target = text.find("#Target");
  ASSERT_NE(target, std::string::npos);
  text.erase(target, text.find('\n', target) + 1 - target);
  WriteFileBytes(other, text);
  ASSERT_TRUE(core.LoadLayoutFile(other.c_str(), 2));
  ASSERT_EQ(frame.CurrentLayout().GetTargetCount(), 0);
  frame.SendMessage(WM_COMMAND, 32877, 0);
  ASSERT_TRUE(frame.designMode.IsOpen());
  const std::size_t boxes = f.ui.boxes().size();
  frame.SendMessage(WM_COMMAND, 32955, 0);
  EXPECT_EQ(f.ui.boxes().size(), boxes + 1);  // the no-targets question
  EXPECT_EQ(frame.designMode.ClosedLayoutPath().CompareNoCase(other.c_str()), 0);
  PumpFrame();
  EXPECT_FALSE(frame.designMode.IsOpen());
  EXPECT_EQ(frame.CurrentLayoutPath().CompareNoCase(designed.c_str()), 0);
  EXPECT_TRUE(frame.designMode.ClosedLayoutPath().IsEmpty());
  DeleteFileW(other.c_str());
  TheAppData.WDFName = start;
  core.LoadLayoutFile(start, 2);
  DeleteFileW(designed.c_str());
}

// ---- the layout chooser over the frame ----------------------------------------------------

// Selects the chooser's row of a layout file and ends with the button.
int ChooseRow(HWND dlg, const std::wstring& path, int button) {
  const int count = static_cast<int>(SendDlgItemMessageW(dlg, IDC_OPEN_LIST, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const LPARAM data =
        static_cast<LPARAM>(SendDlgItemMessageW(dlg, IDC_OPEN_LIST, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    if (data < 0x10000 || reinterpret_cast<const LayoutIndexEntry*>(data)->path.CompareNoCase(path.c_str()) != 0)
      continue;
    vk::testing::SelectListIndex(dlg, IDC_OPEN_LIST, i);
    return vk::testing::Click(dlg, button);
  }
  return IDCANCEL;
}

TEST(MainFrameLayout, TheOpenLayoutCommandLoadsTheChosenLayoutAndEditAsksForDesignMode) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  CMainFrame& frame = *f.frame;
  FrameCore& core = frame;
  const CString start = frame.CurrentLayoutPath();
  const std::wstring american =
      std::wstring(TheAppData.installFolder.GetString()) + L"Layouts4\\trap-american-single.wdf";
  f.ui.Drive([&](HWND dlg) { return ChooseRow(dlg, american, IDOK); });
  frame.SendMessage(WM_COMMAND, 57601);
  ASSERT_EQ(f.ui.modals().size(), 1U);
  EXPECT_EQ(f.ui.modals()[0].resource, 306U);
  EXPECT_EQ(frame.CurrentLayoutPath().CompareNoCase(american.c_str()), 0);
  EXPECT_EQ(frame.MainWorldPath().CompareNoCase(american.c_str()), 0);
  EXPECT_NE(frame.CurrentLayout().DisciplineFlags() & 0x10, 0);

  // Edit: the own layout is loaded and design mode asked for.
  const std::wstring own = DataFolder() + L"CDLayouts\\";
  CreateDirectoryW(own.c_str(), nullptr);
  const std::wstring mine = own + L"my-course.wdf";
  WriteFileBytes(mine, "#OPTIONS editable\r\n" + ReadFileText(start.GetString()));
  f.ui.Drive([&](HWND dlg) { return ChooseRow(dlg, mine, IDC_OPEN_EDIT); });
  frame.SendMessage(WM_COMMAND, 57601);
  EXPECT_EQ(frame.CurrentLayoutPath().CompareNoCase(mine.c_str()), 0);
  MSG posted{};
  bool designMode = false;
  while (PeekMessageW(&posted, frame.m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE))
    designMode |= LOWORD(posted.wParam) == 32877;
  EXPECT_TRUE(designMode);

  // Cancel gives the layout back.
  f.ui.Drive([](HWND dlg) { return vk::testing::Click(dlg, IDCANCEL); });
  frame.SendMessage(WM_COMMAND, 57601);
  EXPECT_EQ(frame.CurrentLayoutPath().CompareNoCase(mine.c_str()), 0);
  core.LoadLayoutFile(start, 2);
  DeleteFileW(mine.c_str());
  TheAppData.recentLayouts.RemoveAll();
}

TEST(MainFrameLayout, AStartWhoseLayoutCannotBeReadShowsTheChooserAndOpensTheChosenLayout) {
  Install();
  CreateDirectoryW(DataFolder().c_str(), nullptr);
  const std::wstring broken = DataFolder() + L"broken-start.wdf";
  WriteFileBytes(broken, "#Version 2\r\nnot a layout\r\n");
  const std::wstring olympic = ProgramFolder() + L"Layouts4\\trap-olympic-single.wdf";
  bool hidden = false;
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\nLayout=" + vk::testing::Utf8(broken) + "\r\n", [&](HWND dlg) {
    hidden = GetWindow(dlg, GW_OWNER) == nullptr;
    return ChooseRow(dlg, olympic, IDOK);
  });
  CMainFrame& frame = *f.frame;
  ASSERT_EQ(f.ui.modals().size(), 1U);
  EXPECT_EQ(f.ui.modals()[0].resource, 306U);
  EXPECT_TRUE(hidden);
  EXPECT_EQ(frame.CurrentLayoutPath().CompareNoCase(olympic.c_str()), 0);
  EXPECT_EQ(TheAppData.WDFName.CompareNoCase(olympic.c_str()), 0);
  EXPECT_EQ(frame.MainWorldPath().CompareNoCase(olympic.c_str()), 0);
  TheAppData.recentLayouts.RemoveAll();
  DeleteFileW(broken.c_str());
}

// ---- the discipline tables ------------------------------------------------------------------

std::wstring FormTargetText(CMainFrame& frame, int index) {
  wchar_t text[128] = L"";
  frame.mainForm.SendDlgItemMessage(kFormTargets, CB_GETLBTEXT, static_cast<WPARAM>(index),
                                    reinterpret_cast<LPARAM>(text));
  return text;
}

TEST(MainFrameDisciplineTables, TheHandicapYardageMovesTheAmericanStandsBack) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  CMainFrame& frame = *f.frame;
  FrameCore& core = frame;
  const CString start = frame.CurrentLayoutPath();
  const CString american = TheAppData.installFolder + L"Layouts4\\trap-american-single.wdf";
  ASSERT_TRUE(core.LoadLayoutFile(american, 0));
  EXPECT_EQ(frame.UIGetState(32800) & UPDUI_DISABLED, 0U);
  ASSERT_EQ(frame.CurrentLayout().GetTrapStandDistance(), 16);
  const double y16 = frame.CurrentLayout().GetStand(3)->y;
  frame.SelectTarget(2, -1);

  std::wstring shown;
  f.ui.Drive([&](HWND dlg) {
    wchar_t text[64] = L"";
    const LRESULT i = SendDlgItemMessageW(dlg, 1138, CB_GETCURSEL, 0, 0);
    SendDlgItemMessageW(dlg, 1138, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    shown = text;
    vk::testing::SelectComboIndex(dlg, 1138, 7);  // 23 yards
    return vk::testing::Click(dlg, IDOK);
  });
  frame.SendMessage(WM_COMMAND, 32800);
  ASSERT_EQ(f.ui.modals().size(), 1U);
  EXPECT_EQ(f.ui.modals()[0].resource, 222U);
  EXPECT_EQ(f.ui.modals()[0].owner, frame.m_hWnd);
  EXPECT_EQ(shown, L"16 yards");
  EXPECT_EQ(frame.CurrentLayout().GetTrapStandDistance(), 23);
  EXPECT_NEAR(frame.CurrentLayout().GetStand(3)->y, y16 - 7 * 0.9144, 1e-6);
  EXPECT_EQ(frame.CurrentLayout().GetTargetCount(), 5);
  EXPECT_EQ(frame.CycleState().currentTarget, 0);

  // Cancel leaves the yardage.
  f.ui.Drive([](HWND dlg) { return vk::testing::Click(dlg, IDCANCEL); });
  frame.SendMessage(WM_COMMAND, 32800);
  EXPECT_EQ(f.ui.modals().size(), 2U);
  EXPECT_EQ(frame.CurrentLayout().GetTrapStandDistance(), 23);
  core.LoadLayoutFile(start, 0);
}

// The voice release command runs the set-up over the frame; choosing Wine's capture endpoint
// there makes it the release microphone, the unit's own release is set out of the way (200) and
// the frame's meter is made on it (its start fails under Wine: the endpoint has no peak meter,
// so no thread runs).
TEST(MainFrameCommands, TheVoiceReleaseCommandRunsTheSetUpAndTakesTheComputersMicrophone) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\nARThreshold=90\r\nMicrophoneThreshold=250\r\n");
  CMainFrame& frame = *f.frame;
  FrameCore& core = frame;
  ASSERT_TRUE(TheAppData.MicrophoneId.IsEmpty());
  frame.SetWindowPos(HWND_TOP, 0, 0, 1100, 700, SWP_SHOWWINDOW);  // the dialog opens over it
  CreateDirectoryW(L"screenshots", nullptr);
  bool unitChecked = false, devicesEnabled = false;
  int position = -1;
  std::wstring device;
  f.ui.Drive([&](HWND dlg) {
    unitChecked = IsDlgButtonChecked(dlg, 1778) == BST_CHECKED;
    position = static_cast<int>(SendDlgItemMessageW(dlg, 1585, TBM_GETPOS, 0, 0));
    vk::testing::Click(dlg, 1779);
    devicesEnabled = vk::testing::IsEnabled(dlg, 1780);
    device = vk::testing::GetText(dlg, 1780);
    EXPECT_TRUE(vk::testing::SaveScreenshot(dlg, "screenshots\\main_frame_voice_release.png"));
    return vk::testing::Click(dlg, IDOK);
  });
  frame.SendMessage(WM_COMMAND, 33006);
  ASSERT_EQ(f.ui.modals().size(), 1U);
  EXPECT_EQ(f.ui.modals()[0].resource, 340U);
  EXPECT_EQ(f.ui.modals()[0].owner, frame.m_hWnd);
  EXPECT_TRUE(unitChecked);
  EXPECT_EQ(position, 300);
  EXPECT_TRUE(devicesEnabled);
  EXPECT_EQ(device, L"In: default");
  EXPECT_EQ(TheAppData.MicrophoneId.Left(1), L"{");
  EXPECT_EQ(TheAppData.ARThreshold, 200);
  EXPECT_EQ(TheAppData.MicrophoneThreshold, 700);
  auto* meter = dynamic_cast<FrameSoundMeter*>(&core.SoundMeter());
  ASSERT_NE(meter, nullptr);
  ASSERT_TRUE(meter->IsMade());
  EXPECT_FALSE(meter->Meter()->HasThread());

  // Cancel keeps the microphone.
  const CString id = TheAppData.MicrophoneId;
  f.ui.Drive([](HWND dlg) { return vk::testing::Click(dlg, IDCANCEL); });
  frame.SendMessage(WM_COMMAND, 33006);
  EXPECT_EQ(f.ui.modals().size(), 2U);
  EXPECT_EQ(TheAppData.MicrophoneId, id);
  TheAppData.MicrophoneId.Empty();
}

TEST(MainFrameDisciplineTables, TheOlympicTableBuildsTheTargetsOfTheChosenTable) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  CMainFrame& frame = *f.frame;
  FrameCore& core = frame;
  const CString start = frame.CurrentLayoutPath();
  // The shipped Olympic trench is set for the nine tables: table 5 throws traps 61 to 75.
  const CString olympic = TheAppData.installFolder + L"Layouts4\\trap-olympic-single.wdf";
  ASSERT_TRUE(core.LoadLayoutFile(olympic, 0));
  ASSERT_NE(frame.CurrentLayout().DisciplineFlags() & 0x2, 0);
  EXPECT_EQ(frame.UIGetState(32802) & UPDUI_DISABLED, 0U);
  ASSERT_EQ(frame.CurrentLayout().GetTrenchTable(), 1);
  const int offset = frame.CurrentLayout().GetRoundCount() > 0 ? frame.CurrentLayout().GetRoundCount() : 1;

  std::wstring shown;
  bool checked = true;
  f.ui.Drive([&](HWND dlg) {
    wchar_t entry[64] = L"";
    const LRESULT i = SendDlgItemMessageW(dlg, 1138, CB_GETCURSEL, 0, 0);
    SendDlgItemMessageW(dlg, 1138, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
    shown = entry;
    checked = IsDlgButtonChecked(dlg, 1414) == BST_CHECKED;
    vk::testing::SelectComboIndex(dlg, 1138, 4);
    vk::testing::Click(dlg, 1414);
    return vk::testing::Click(dlg, IDOK);
  });
  frame.SendMessage(WM_COMMAND, 32802);
  ASSERT_EQ(f.ui.modals().size(), 1U);
  EXPECT_EQ(f.ui.modals()[0].resource, 224U);
  EXPECT_EQ(shown, L"Table 1");
  EXPECT_FALSE(checked);
  EXPECT_EQ(frame.CurrentLayout().GetTrenchTable(), 5);
  EXPECT_TRUE(frame.CurrentLayout().NoMarkedTrap());
  ASSERT_EQ(frame.CurrentLayout().GetTargetCount(), 25);
  for (int n = 1; n <= 25; ++n) {
    const LayoutTarget* target = frame.CurrentLayout().GetTarget(n);
    EXPECT_GE(target->firstTrap, 61) << n;
    EXPECT_LE(target->firstTrap, 75) << n;
    EXPECT_EQ(target->markedTrap, -1) << n;
  }
  // The main form lists the new targets.
  EXPECT_EQ(FormTargetText(frame, offset + 1), std::wstring(frame.CurrentLayout().GetTarget(1)->name));
  EXPECT_EQ(frame.CycleState().currentTarget, 0);

  // The dialog opens on what the layout keeps; Cancel changes nothing.
  f.ui.Drive([&](HWND dlg) {
    wchar_t entry[64] = L"";
    const LRESULT i = SendDlgItemMessageW(dlg, 1138, CB_GETCURSEL, 0, 0);
    SendDlgItemMessageW(dlg, 1138, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
    shown = entry;
    checked = IsDlgButtonChecked(dlg, 1414) == BST_CHECKED;
    vk::testing::SelectComboIndex(dlg, 1138, 0);
    return vk::testing::Click(dlg, IDCANCEL);
  });
  frame.SendMessage(WM_COMMAND, 32802);
  EXPECT_EQ(shown, L"Table 5");
  EXPECT_TRUE(checked);
  EXPECT_EQ(frame.CurrentLayout().GetTrenchTable(), 5);

  // A squad started on the layout shoots the chosen table: every member's targets come from
  // traps 61 to 75, and the unit is given them.
  const std::wstring squadFile = SquadFile();
  ClearStandInEngineLog();
  ShootFirstSquad(f, "Squad name: Tuesday\r\nMember: Ann\r\nTarget: 0\r\n");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(frame.CycleState().sessionMode, 5);
  EXPECT_EQ(frame.CurrentLayout().GetTrenchTable(), 5);
  for (int n = 1; n <= frame.CurrentLayout().GetTargetCount(); ++n) {
    EXPECT_GE(frame.CurrentLayout().GetTarget(n)->firstTrap, 61) << n;
    EXPECT_LE(frame.CurrentLayout().GetTarget(n)->firstTrap, 75) << n;
  }
  const std::string engine = StandInEngineLog();
  int thrown = 0;
  for (size_t at = engine.find("VKLaunchTrap "); at != std::string::npos; at = engine.find("VKLaunchTrap ", at + 1)) {
    const unsigned long trap = std::strtoul(engine.c_str() + at + 13, nullptr, 16);
    EXPECT_TRUE(trap >= 61 && trap <= 75) << trap;
    ++thrown;
  }
  EXPECT_GE(thrown, 1) << engine;
  // And the table's dialog opens on table 5 still.
  f.ui.Drive([&](HWND dlg) {
    wchar_t entry[64] = L"";
    const LRESULT i = SendDlgItemMessageW(dlg, 1138, CB_GETCURSEL, 0, 0);
    SendDlgItemMessageW(dlg, 1138, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
    shown = entry;
    return vk::testing::Click(dlg, IDCANCEL);
  });
  frame.SendMessage(WM_COMMAND, 32802);
  EXPECT_EQ(shown, L"Table 5");
  frame.SessionControl().CloseSession();
  frame.SessionControl().DeleteActiveSquad();
  DeleteFileW(squadFile.c_str());
  ReadSquadFile(TheAppData);
  core.LoadLayoutFile(start, 0);
}

// The shipped universal trench has five traps: table 1 only; the menu's command opens the table
// dialog over the frame and its choice builds the targets.
TEST(MainFrameDisciplineTables, TheUniversalTrenchTableBuildsTheTargetsOfTheChosenTable) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  CMainFrame& frame = *f.frame;
  FrameCore& core = frame;
  const CString start = frame.CurrentLayoutPath();
  const CString universal = TheAppData.installFolder + L"Layouts4\\trap-universal.wdf";
  ASSERT_TRUE(core.LoadLayoutFile(universal, 0));
  ASSERT_NE(frame.CurrentLayout().DisciplineFlags() & 0x4, 0);
  EXPECT_EQ(frame.UIGetState(32803) & UPDUI_DISABLED, 0U);
  frame.SelectTarget(3, -1);

  std::wstring shown;
  bool checked = true;
  int entries = 0;
  auto choose = [&](int index) {
    f.ui.Drive([&, index](HWND dlg) {
      wchar_t entry[64] = L"";
      const LRESULT i = SendDlgItemMessageW(dlg, 1138, CB_GETCURSEL, 0, 0);
      SendDlgItemMessageW(dlg, 1138, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
      shown = entry;
      entries = static_cast<int>(SendDlgItemMessageW(dlg, 1138, CB_GETCOUNT, 0, 0));
      checked = IsDlgButtonChecked(dlg, 1414) == BST_CHECKED;
      vk::testing::SelectComboIndex(dlg, 1138, index);
      if (!checked) vk::testing::Click(dlg, 1414);
      return vk::testing::Click(dlg, IDOK);
    });
    frame.SendMessage(WM_COMMAND, 32803);
  };
  choose(0);
  ASSERT_EQ(f.ui.modals().size(), 1U);
  EXPECT_EQ(f.ui.modals()[0].resource, 225U);
  EXPECT_EQ(f.ui.modals()[0].owner, frame.m_hWnd);
  EXPECT_EQ(shown, L"Table 1");
  EXPECT_EQ(entries, 10);
  EXPECT_FALSE(checked);
  EXPECT_TRUE(frame.CurrentLayout().NoMarkedTrap());
  ASSERT_EQ(frame.CurrentLayout().GetTargetCount(), 25);
  const int order[25] = {1, 2, 3, 4, 5, 2, 3, 4, 5, 1, 3, 4, 5, 1, 2, 4, 5, 1, 2, 3, 5, 1, 2, 3, 4};
  for (int n = 1; n <= 25; ++n) {
    EXPECT_EQ(frame.CurrentLayout().GetTarget(n)->firstTrap, order[n - 1]) << n;
    EXPECT_EQ(frame.CurrentLayout().GetTarget(n)->markedTrap, -1) << n;
  }
  EXPECT_EQ(frame.CycleState().currentTarget, 0);

  // Table 2 would need traps 6 to 10: the targets stay those of table 1.
  choose(1);
  EXPECT_EQ(f.ui.modals().size(), 2U);
  EXPECT_TRUE(checked);
  EXPECT_EQ(frame.CurrentLayout().GetTrenchTable(), 1);
  EXPECT_EQ(frame.CurrentLayout().GetTarget(6)->firstTrap, 2);
  core.LoadLayoutFile(start, 0);
}

// Trap details (32791) lists the traps the layout's targets use, one column each.
TEST(MainFrameDisciplineTables, TrapDetailsShowTheLayoutsTraps) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  CMainFrame& frame = *f.frame;
  FrameCore& core = frame;
  const CString start = frame.CurrentLayoutPath();
  ASSERT_TRUE(core.LoadLayoutFile(TheAppData.installFolder + L"Layouts4\\trap-universal.wdf", 0));
  EXPECT_EQ(::GetFocus(), frame.MainView().m_hWnd);  // a load ends with the keyboard on the main view
  std::vector<std::wstring> headings;
  std::vector<bool> visible;
  bool paging = true;
  f.ui.Drive([&](HWND dlg) {
    for (int id : CTrapDetailsDlg::kHeadings) {
      wchar_t text[64] = L"";
      GetDlgItemTextW(dlg, id, text, 64);
      headings.push_back(text);
      visible.push_back(IsWindowVisible(GetDlgItem(dlg, id)) != FALSE);
    }
    paging = IsWindowVisible(GetDlgItem(dlg, IDC_TRAP_DETAILS_FORWARD)) != FALSE;
    return vk::testing::Click(dlg, IDCANCEL);
  });
  frame.SendMessage(WM_COMMAND, 32791);
  ASSERT_EQ(f.ui.modals().size(), 1U);
  EXPECT_EQ(f.ui.modals()[0].resource, 208U);
  EXPECT_EQ(f.ui.modals()[0].owner, frame.m_hWnd);
  ASSERT_EQ(headings.size(), 6U);
  EXPECT_EQ(headings[0], L"Trap 1");
  EXPECT_EQ(headings[4], L"Trap 5");
  EXPECT_EQ(visible, (std::vector<bool>{true, true, true, true, true, false}));
  EXPECT_FALSE(paging);
  core.LoadLayoutFile(start, 0);
}

// ---- the dialogs of a first start ---------------------------------------------------------

struct FirstStartTexts {
  FirstStartTexts() {
    Install();
    CAppData& app = TheAppData;
    LoadRootMessageSection(app.installFolder, L"eng");
    app.SetDefaults(2);
    app.BuildFilePaths();
    app.SimulatorToWall = 1.5f;
    app.SimulatorHeight = 1.0f;
    app.ShooterToWall = 3.5f;
    app.CeilingHeight = 2.4f;
  }
};

TEST(FirstStartDialogs, TheRoomDialogShowsTheDistancesInTheUnitsAndTakesTheTypedOnes) {
  FirstStartTexts texts;
  vk::testing::UiRecorder ui;
  struct Case {
    int imperial;
    const wchar_t *shown, *unit, *typed;
    double metres;
    const char* screenshot;
  } cases[] = {
      {0, L"1.50", L"m", L"2.25", 2.25, "room_metrics_metric.png"},
      {1, L"59.06", L"in", L"100", 2.54, "room_metrics_imperial.png"},
  };
  CreateDirectoryW(L"screenshots", nullptr);
  for (const Case& c : cases) {
    TheAppData.ImperialMeasures = c.imperial;
    std::wstring shown, unit, caption, ceiling;
    ui.Drive([&](HWND dlg) {
      shown = vk::testing::GetText(dlg, 1236);
      unit = vk::testing::GetText(dlg, 1237);
      ceiling = vk::testing::GetText(dlg, 1028);
      wchar_t title[64] = L"";
      GetWindowTextW(dlg, title, 64);
      caption = title;
      EXPECT_TRUE(vk::testing::SaveScreenshot(dlg, std::string("screenshots\\") + c.screenshot));
      vk::testing::SetText(dlg, 1236, c.typed);
      vk::testing::SetText(dlg, 1238, c.typed);
      vk::testing::SetText(dlg, 1241, c.typed);
      vk::testing::SetText(dlg, 1028, c.typed);
      return vk::testing::Click(dlg, IDOK);
    });
    CRoomMetricsDlg dialog(TheAppData);
    ASSERT_EQ(dialog.DoModal(nullptr), IDOK) << c.imperial;
    EXPECT_EQ(shown, c.shown) << c.imperial;
    EXPECT_EQ(unit, c.unit) << c.imperial;
    EXPECT_EQ(caption, L"Your room");
    EXPECT_EQ(ceiling, c.imperial ? L"94.49" : L"2.40");
    EXPECT_NEAR(dialog.m_room.simulatorToWall, c.metres, 1e-9);
    EXPECT_NEAR(dialog.m_room.simulatorHeight, c.metres, 1e-9);
    EXPECT_NEAR(dialog.m_room.shooterToWall, c.metres, 1e-9);
    EXPECT_NEAR(dialog.m_room.ceilingHeight, c.metres, 1e-9);
  }
  // Cancel keeps the distances it was given.
  TheAppData.ImperialMeasures = 0;
  ui.Drive([](HWND dlg) {
    vk::testing::SetText(dlg, 1236, L"9");
    return vk::testing::Click(dlg, IDCANCEL);
  });
  CRoomMetricsDlg cancelled(TheAppData);
  EXPECT_EQ(cancelled.DoModal(nullptr), IDCANCEL);
  EXPECT_NEAR(cancelled.m_room.simulatorToWall, 1.5, 1e-6);
}

// A typo, an empty edit or a negative value refuses OK with a warning naming the field; the
// dialog stays open and nothing is taken.
TEST(FirstStartDialogs, TheRoomDialogRefusesValuesThatAreNoDistance) {
  FirstStartTexts texts;
  TheAppData.ImperialMeasures = 0;
  struct Case {
    int edit;
    const wchar_t* typed;
    const wchar_t* label;
  } cases[] = {
      {1236, L"abc", L"Simulator unit to front wall"},
      {1241, L"", L"Shooter to front wall"},
      {1028, L"-1", L"Ceiling height"},
  };
  for (const Case& c : cases) {
    vk::testing::UiRecorder ui;
    bool visibleBefore = false, visibleAfter = false;
    ui.Drive([&](HWND dlg) {
      vk::testing::SetText(dlg, 1238, L"2.5");
      vk::testing::SetText(dlg, c.edit, c.typed);
      visibleBefore = IsWindowVisible(dlg) != FALSE;
      vk::testing::Click(dlg, IDOK);
      visibleAfter = IsWindowVisible(dlg) != FALSE;
      return vk::testing::Click(dlg, IDCANCEL);
    });
    CRoomMetricsDlg dialog(TheAppData);
    EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
    EXPECT_EQ(visibleAfter, visibleBefore);  // OK did not end it
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, std::wstring(c.label) + L": please enter a distance above 0.");
    EXPECT_EQ(ui.boxes()[0].caption, L"Your room");
    EXPECT_NEAR(dialog.m_room.simulatorHeight, 1.0, 1e-6);  // the valid edit was not taken either
    EXPECT_NEAR(dialog.m_room.simulatorToWall, 1.5, 1e-6);
  }
}

TEST(FirstStartDialogs, TheWelcomeShowsItsPictureAndTheGuideKeepsItOpen) {
  FirstStartTexts texts;
  vk::testing::UiRecorder ui;
  RecordingHelpShell help;
  SetHelpShell(&help);
  bool pictureShown = false, openAfterGuide = false;
  std::wstring caption;
  ui.Drive([&](HWND dlg) {
    auto* picture = CInteractivePictureControl::FromHandle(GetDlgItem(dlg, 1246));
    pictureShown = picture != nullptr && picture->Picture() != nullptr;
    wchar_t title[64] = L"";
    GetWindowTextW(dlg, title, 64);
    caption = title;
    CreateDirectoryW(L"screenshots", nullptr);
    EXPECT_TRUE(vk::testing::SaveScreenshot(dlg, "screenshots\\first_run.png"));
    vk::testing::Click(dlg, 1001);
    vk::testing::Click(dlg, 1001);
    openAfterGuide = IsWindow(dlg) && IsWindowVisible(dlg);
    return vk::testing::Click(dlg, IDOK);
  });
  CFirstRunDlg welcome(TheAppData);
  EXPECT_EQ(welcome.DoModal(nullptr), 1);
  EXPECT_TRUE(pictureShown);
  EXPECT_TRUE(openAfterGuide);
  EXPECT_EQ(caption, L"Welcome");
  EXPECT_EQ(welcome.guideOpened, 2);
  EXPECT_EQ(help.opened.size(), 2u);

  // Without its picture the dialog opens with an empty control and ends as asked (Cancel: 2).
  const std::wstring picturePath = ProgramFolder() + L"Images\\welcome.png";
  ASSERT_TRUE(MoveFileW(picturePath.c_str(), (picturePath + L".aside").c_str()));
  bool emptyPicture = false;
  ui.Drive([&](HWND dlg) {
    auto* picture = CInteractivePictureControl::FromHandle(GetDlgItem(dlg, 1246));
    emptyPicture = picture != nullptr && picture->Picture() == nullptr;
    return vk::testing::Click(dlg, IDCANCEL);
  });
  CFirstRunDlg without(TheAppData);
  EXPECT_EQ(without.DoModal(nullptr), 2);
  MoveFileW((picturePath + L".aside").c_str(), picturePath.c_str());
  EXPECT_TRUE(emptyPicture);
  SetHelpShell(nullptr);
}

// ---- competitions ------------------------------------------------------------------------------

// A store of one competition in the data folder, on a copy of a shipped layout, for the run of
// one test; the process's store goes back to none at the end.
struct CompetitionInDataFolder {
  WinFileSystem files;
  ThreadAnsiCodePage codePage;
  std::wstring layout = DataFolder() + L"club cup.wdf.comp";
  CompetitionInDataFolder() {
    const std::wstring store = DataFolder() + L"velkora.cmp";
    SetFileAttributesW(store.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(store.c_str());
    CopyFileW((ProgramFolder() + L"Layouts4\\training-dtl.wdf").c_str(), layout.c_str(), FALSE);
    CompetitionEnvironment env;
    env.files = &files;
    env.dataFolder = TheAppData.dataFolder;
    env.codePage = &codePage;
    env.readLayoutName = [](const CString&, CString& name) {
      name = L"Club cup";
      return true;
    };
    SetCompetitionEnvironment(env);
    CompetitionDefinition d{};
    d.key = 77;
    d.roundsAllowed = 3;
    std::memcpy(d.closingDay, "31/12/2099", 10);
    EXPECT_TRUE(GetCompetitionStore().Add(&d, CString(layout.c_str())));
  }
  ~CompetitionInDataFolder() {
    SetCompetitionEnvironment(CompetitionEnvironment{});
    const std::wstring store = DataFolder() + L"velkora.cmp";
    for (const std::wstring& path : {store, store + L".bak", layout}) {
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path.c_str());
    }
  }
  CompetitionInDataFolder(const CompetitionInDataFolder&) = delete;
  CompetitionInDataFolder& operator=(const CompetitionInDataFolder&) = delete;
};

std::string CompetitionComboState(HWND panel, int id) {
  const auto count = static_cast<int>(SendDlgItemMessageW(panel, id, CB_GETCOUNT, 0, 0));
  return std::to_string(count) + (IsWindowEnabled(GetDlgItem(panel, id)) ? " enabled" : " disabled");
}

// Command 32917 from the list to a running round in the side panel, then abandoned before any
// target: no question, the end dialog says so and the competition's record is as it was.
TEST(MainFrameCompetitions, ARoundChosenStartedAndAbandonedBeforeAnyTarget) {
  StartedFrame f("ViewState=3\r\n");
  CompetitionInDataFolder competition;
  f.frame->SimulatorBinding().SimulatorReady = true;
  f.ui.Drive([&](HWND dlg) {
    EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_COMPETITION_LIST, LVM_GETITEMCOUNT, 0, 0), 1);
    LVITEMW item{};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendDlgItemMessageW(dlg, IDC_COMPETITION_LIST, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
    vk::testing::PumpMessages();
    return vk::testing::Click(dlg, IDOK);
  });
  f.ui.Drive([&](HWND dlg) {
    KeyState shift({VK_SHIFT});
    return vk::testing::Click(dlg, IDC_COMPETITION_START);
  });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32917, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 2u);
  EXPECT_EQ(f.ui.modals()[0].resource, 285u);
  EXPECT_EQ(f.ui.modals()[1].resource, 292u);
  auto* session = dynamic_cast<CCompetitionShootingSession*>(f.frame->GetSession());
  ASSERT_NE(session, nullptr);
  EXPECT_TRUE(f.frame->TargetRun().SessionRunning());
  EXPECT_TRUE(session->IsRoundRunning());
  EXPECT_EQ(f.frame->CurrentLayoutPath(), CString(competition.layout.c_str()));

  // The panel in the side panel: the target and its distance; one shooter and one gun, fixed.
  auto* panel = dynamic_cast<CCompetitionPanelView*>(session->GetPanel());
  ASSERT_NE(panel, nullptr);
  HWND w = panel->m_hWnd;
  ASSERT_TRUE(IsWindow(w));
  EXPECT_EQ(f.frame->SessionControl().SessionPanel(), w);
  EXPECT_EQ(GetParent(w), f.frame->formSplitter.m_hWnd) << "in the main form's place";
  EXPECT_NE(GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE, 0);
  EXPECT_EQ(SendDlgItemMessageW(w, IDC_PANEL_TARGETS, CB_GETCOUNT, 0, 0), 1);
  EXPECT_FALSE(vk::testing::GetText(w, IDC_PANEL_TARGETS).empty());
  EXPECT_FALSE(vk::testing::GetText(w, IDC_PANEL_DISTANCE).empty());
  EXPECT_EQ(CompetitionComboState(w, IDC_PANEL_SHOOTERS), "1 disabled");
  EXPECT_EQ(CompetitionComboState(w, IDC_PANEL_GUNS), "1 disabled");
  EXPECT_FALSE(vk::testing::IsEnabled(w, kPanelStartRound));
  EXPECT_TRUE(vk::testing::IsEnabled(w, kPanelAbandon));

  // The round's lamp: half of it green after the frame's progress.
  SendMessageW(w, WM_USER + 111, 10, 0);
  SendMessageW(w, WM_USER + 110, RGB(0xC0, 0xC0, 0xC0), 5);
  HWND lamp = GetDlgItem(w, IDC_PANEL_LAMP);
  RECT box{};
  GetClientRect(lamp, &box);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, box.right, box.bottom);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = IDC_PANEL_LAMP;
  item.hwndItem = lamp;
  item.hDC = memory;
  item.rcItem = box;
  panel->Lamp().Draw(&item);
  const COLORREF share = GetPixel(memory, box.right * 3 / 4, box.bottom / 2);
  const COLORREF rest = GetPixel(memory, box.right / 4, box.bottom / 2);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  EXPECT_EQ(share, RGB(0, 0xFF, 0));
  EXPECT_EQ(rest, RGB(0xC0, 0xC0, 0xC0));
  f.frame->SetWindowPos(nullptr, 0, 0, 1000, 700, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  f.frame->UpdateLayout();
  vk::testing::PumpMessages();
  // Every control of the panel inside it and inside the pane that shows it, beside the side
  // panel's sections rather than over them.
  RECT pane{}, shown{}, sections{};
  GetClientRect(f.frame->formSplitter.m_hWnd, &pane);
  MapWindowPoints(f.frame->formSplitter.m_hWnd, nullptr, reinterpret_cast<POINT*>(&pane), 2);
  RECT own{};
  GetWindowRect(w, &own);
  ASSERT_TRUE(IntersectRect(&shown, &pane, &own));
  for (int id : {1515, 1006, 1362, 1003, 1009, 1223, 1013, 1011, 1296, 1522, 1219, 1220, 1044, 1139, 1225, 1356, 1357,
                 1358, 1359}) {
    RECT r{}, in{};
    GetWindowRect(GetDlgItem(w, id), &r);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(w, id))) << id;
    EXPECT_TRUE(IntersectRect(&in, &r, &shown) && EqualRect(&in, &r))
        << id << ": " << r.left - shown.left << "," << r.top - shown.top << "-" << r.right - shown.left << ","
        << r.bottom - shown.top << " in " << shown.right - shown.left << " x " << shown.bottom - shown.top;
  }
  GetWindowRect(f.frame->sidePanel.m_hWnd, &sections);
  RECT overlap{};
  EXPECT_FALSE(IntersectRect(&overlap, &shown, &sections));
  CreateDirectoryW(L"screenshots", nullptr);
  EXPECT_TRUE(vk::testing::SaveScreenshot(f.Window(), "screenshots\\competition_round.png"));

  // Abandoned before any target: no question, the end dialog, and back to the list.
  const CompetitionFileRecord before = GetCompetitionStore().GetRecord(0);
  std::string endText;
  f.ui.Drive([&](HWND dlg) {
    endText = vk::testing::Utf8(vk::testing::GetText(dlg, IDC_COMPETITION_END_TEXT));
    return vk::testing::Click(dlg, IDOK);
  });
  const size_t boxesBefore = f.ui.boxes().size();
  vk::testing::Click(w, kPanelAbandon);
  EXPECT_EQ(f.ui.boxes().size(), boxesBefore) << "nothing was counted: no question";
  ASSERT_GE(f.ui.modals().size(), 3u);
  EXPECT_EQ(f.ui.modals()[2].resource, 293u);
  EXPECT_EQ(endText, "The round was abandoned. It counts as a round shot.");
  EXPECT_FALSE(f.frame->TargetRun().SessionRunning());
  EXPECT_EQ(std::memcmp(&before, &GetCompetitionStore().GetRecord(0), sizeof before), 0);
  EXPECT_EQ(GetCompetitionStore().GetRecord(0).roundsShot, 0u);
  vk::testing::PumpMessages();  // the end dialog's way back to the list (cancelled here)
  EXPECT_EQ(f.ui.modals().back().resource, 285u);
  f.frame->SessionControl().CloseSession();
}

TEST(MainFrameCompetitions, WithoutAShooterWhoOwnsAGunTheEndDialogSaysSo) {
  StartedFrame f("ViewState=3\r\n");
  CompetitionInDataFolder competition;
  // Ann's only gun gone (the start-up asks for a shooter with a gun first), as the users dialog
  // deletes one: the frame lets go of it after.
  Users(TheAppData).Get(0)->guns.DeleteAll();
  f.frame->KeepShooterInList();
  ASSERT_EQ(f.frame->CurrentGun(), nullptr);
  f.frame->SimulatorBinding().SimulatorReady = true;
  f.ui.Drive([&](HWND dlg) {
    EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_COMPETITION_LIST, LVM_GETITEMCOUNT, 0, 0), 1);
    LVITEMW item{};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendDlgItemMessageW(dlg, IDC_COMPETITION_LIST, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
    vk::testing::PumpMessages();
    EXPECT_TRUE(vk::testing::IsEnabled(dlg, IDOK));
    return vk::testing::Click(dlg, IDOK);
  });
  std::string text, title;
  f.ui.Drive([&](HWND dlg) {
    text = vk::testing::Utf8(vk::testing::GetText(dlg, IDC_COMPETITION_END_TEXT));
    wchar_t caption[100] = {};
    GetWindowTextW(dlg, caption, 100);
    title = vk::testing::Utf8(caption);
    return vk::testing::Click(dlg, IDOK);
  });
  const size_t modalsBefore = f.ui.modals().size();
  const size_t boxesBefore = f.ui.boxes().size();
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32917, 0), 0);
  const std::vector<vk::testing::RecordedModal> modals = f.ui.modals();
  std::string shown;
  for (const auto& m : modals) shown += std::to_string(m.resource) + " " + vk::testing::Utf8(m.caption) + "; ";
  for (const auto& b : f.ui.boxes()) shown += "box " + vk::testing::Utf8(b.text) + "; ";
  ASSERT_GE(modals.size(), modalsBefore + 2) << shown;
  EXPECT_EQ(modals[modalsBefore].resource, 285u);
  EXPECT_EQ(modals[modalsBefore + 1].resource, 293u);
  EXPECT_EQ(text, vk::testing::Utf8(RootMessageSection.GetText(557)));
  EXPECT_EQ(title, "Club cup");
  EXPECT_EQ(f.frame->GetSession(), nullptr);
  EXPECT_EQ(f.ui.boxes().size(), boxesBefore) << "no warning box besides";
}

// The stand-in engine's record of its calls (the library the frame loaded from the test's folder).
std::string StandInEngineLog() {
  HMODULE engine = GetModuleHandleW(L"VKGraph.dll");
  auto log =
      reinterpret_cast<int32_t(WINAPI*)(char*, int32_t)>(reinterpret_cast<void*>(GetProcAddress(engine, "StandInLog")));
  if (!log) return "";
  std::string text(static_cast<size_t>(log(nullptr, 0)) + 1, '\0');
  text.resize(static_cast<size_t>(log(&text[0], static_cast<int32_t>(text.size()))));
  return text;
}

void ClearStandInEngineLog() {
  HMODULE engine = GetModuleHandleW(L"VKGraph.dll");
  auto clear = reinterpret_cast<void(WINAPI*)()>(reinterpret_cast<void*>(GetProcAddress(engine, "StandInClear")));
  if (clear) clear();
}

void SetStandInAnswer(const char* name, std::uint32_t answer) {
  HMODULE engine = GetModuleHandleW(L"VKGraph.dll");
  auto set = reinterpret_cast<void(WINAPI*)(const char*, std::uint32_t)>(
      reinterpret_cast<void*>(GetProcAddress(engine, "StandInAnswer")));
  ASSERT_NE(set, nullptr);
  set(name, answer);
}

StandInEngineAnswer::StandInEngineAnswer(const char* name, std::uint32_t answer) : name(name) {
  SetStandInAnswer(name, answer);
}
StandInEngineAnswer::~StandInEngineAnswer() { SetStandInAnswer(name, 0); }

size_t CountLines(const std::string& log, const std::string& name) {
  size_t n = 0;
  for (size_t at = 0; (at = log.find(name, at)) != std::string::npos; ++at) {
    const size_t end = at + name.size();
    if ((at == 0 || log[at - 1] == '\n') && end < log.size() && (log[end] == ' ' || log[end] == '\n')) ++n;
  }
  return n;
}

std::vector<std::wstring> ComboTexts(HWND dlg, int id) {
  std::vector<std::wstring> texts;
  const int count = static_cast<int>(SendDlgItemMessageW(dlg, id, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[200] = L"";
    SendDlgItemMessageW(dlg, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    texts.emplace_back(text);
  }
  return texts;
}

TEST(MainFrameConfiguration, CancelKeepsTheSettingsOkStoresThemWithDelaysAdvancedAndLanguages) {
  namespace t = vk::testing;
  Install();  // the install folder's Messages before the test's own file goes there
  // A language file of the install folder whose name message is empty: listed by its code.
  const std::wstring italian = ProgramFolder() + L"Messages\\vkita.cmf";
  WriteFileBytes(italian, "[Velkora]\r\n1=Velkora\r\n");
  StartedFrame f("ViewState=3\r\nImperialMeasures=0\r\nClaySpeed=1.0\r\nSideWallLeft=0.5\r\nTiltAngle=0\r\n");
  CAppData& app = TheAppData;
  f.frame->MainView().Engine().SimulatorReady = false;  // the unit closed
  CreateDirectoryW(L"screenshots", nullptr);

  std::wstring shownWall;
  bool roomTestShown = true;
  f.ui.Drive([&](HWND dlg) {
    shownWall = t::GetText(dlg, kCfgShooterToWall);
    roomTestShown = t::IsVisible(dlg, kCfgRoomTest);
    EXPECT_TRUE(t::SavePrintedScreenshot(dlg, "screenshots\\system_config_metric.png"));
    t::SetText(dlg, kCfgShooterToWall, L"4.00");
    t::SetText(dlg, kCfgClaySpeed, L"150");
    return t::Click(dlg, IDCANCEL);
  });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32796, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, 204u);
  EXPECT_EQ(shownWall, L"3.50");
  EXPECT_FALSE(roomTestShown) << "no room test without the unit";
  EXPECT_FLOAT_EQ(app.ShooterToWall, 3.5f) << "Cancel stores nothing";
  EXPECT_DOUBLE_EQ(app.ClaySpeed, 1.0);

  std::vector<std::wstring> languages;
  std::wstring delayMinimum, delayInterShot, wallAfterAdvanced, sideWallBefore, sideWallAfter;
  bool maintenanceShown = true;
  f.ui.Drive([&](HWND dlg) {
    languages = ComboTexts(dlg, kCfgLanguage);
    t::SetText(dlg, kCfgShooterToWall, L"3.10");
    t::SetText(dlg, kCfgClaySpeed, L"150");
    t::Click(dlg, kCfgDelaysButton);
    delayMinimum = t::GetText(dlg, kCfgTrapDelay);
    delayInterShot = t::GetText(dlg, kCfgInterShotDelay);
    t::Click(dlg, kCfgAdvanced);
    wallAfterAdvanced = t::GetText(dlg, kCfgShooterToWall);
    EXPECT_TRUE(t::SavePrintedScreenshot(dlg, "screenshots\\system_config_imperial.png"));
    return t::Click(dlg, IDOK);
  });
  f.ui.Drive([&](HWND dlg) {
    t::SetText(dlg, kDelayMinimumControl, L"1.50");
    t::SetText(dlg, kDelayMaximumControl, L"2.50");
    t::SetText(dlg, kDelayInterShotControl, L"2.00");
    return t::Click(dlg, IDOK);
  });
  f.ui.Drive([&](HWND dlg) {
    maintenanceShown = t::IsVisible(dlg, kAdvMaintenance);
    EXPECT_TRUE(t::SavePrintedScreenshot(dlg, "screenshots\\advanced_config_metric.png"));
    sideWallBefore = t::GetText(dlg, kAdvSideWallLeft);
    t::Click(dlg, kAdvImperial);
    sideWallAfter = t::GetText(dlg, kAdvSideWallLeft);
    EXPECT_TRUE(t::SavePrintedScreenshot(dlg, "screenshots\\advanced_config_imperial.png"));
    return t::Click(dlg, IDOK);
  });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32796, 0), 0);
  DeleteFileW(italian.c_str());
  const auto modals = f.ui.modals();
  ASSERT_EQ(modals.size(), 4u);
  EXPECT_EQ(modals[2].resource, 253u);
  EXPECT_EQ(modals[3].resource, 238u);
  std::string listed;
  for (const std::wstring& l : languages) listed += t::Utf8(l) + "; ";
  ASSERT_GE(languages.size(), 3u) << listed;
  EXPECT_NE(std::find(languages.begin(), languages.end(), L"English"), languages.end());
  EXPECT_NE(std::find(languages.begin(), languages.end(), L"Italiano"), languages.end());
  EXPECT_EQ(delayMinimum, L"1.50") << "the delays dialog's values back in 1017";
  EXPECT_EQ(delayInterShot, L"2.00");
  EXPECT_FALSE(maintenanceShown) << "hidden with the unit closed";
  EXPECT_EQ(sideWallBefore, L"0.50");
  EXPECT_EQ(sideWallAfter, L"19.7");
  EXPECT_EQ(wallAfterAdvanced, L"122.0") << "3.10 m shown again in inches";
  // Read back from the inches shown ("122.0"), as the user would have typed them.
  EXPECT_NEAR(app.ShooterToWall, 122.0 * 0.0254, 1e-5);
  EXPECT_NEAR(app.ClaySpeed, 1.5, 1e-6);
  EXPECT_EQ(app.ImperialMeasures, 1);
  EXPECT_STREQ(f.frame->statusBar.GetPaneText(kPaneUnits), RootMessageSection.GetText(16))
      << "the units pane names the imperial measures";
  EXPECT_NE(ReadFileText(DataFolder() + L"velkora.ini").find("ShooterToWall=3.09"), std::string::npos)
      << "saved by the command";
}

// With a metric user locale the configuration's second OK is "Projector...": it stores the
// configuration as OK does and goes on to the projector options, which keep the projector window
// shown (its toggle would hide it). (The locale is put back at once: the other configuration
// tests expect Wine's US one.)
TEST(MainFrameConfiguration, TheSecondOkStoresAndGoesOnToTheProjectorOptions) {
  namespace t = vk::testing;
  StartedFrame f("ViewState=3\r\nTiltAngle=0\r\nClaySpeed=1.0\r\n");
  f.frame->MainView().Engine().SimulatorReady = false;
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32921, 0), 0);
  ASSERT_TRUE(f.frame->HasProjectorWindow());
  ASSERT_TRUE(f.frame->ProjectorWindow().IsVisible());
  wchar_t measure[4] = L"";
  ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4), 0);
  ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, L"0"));
  std::wstring second;
  f.ui.Drive([&](HWND dlg) {
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure);
    second = t::GetText(dlg, kCfgSecondOk);
    t::SetText(dlg, kCfgClaySpeed, L"150");
    SendDlgItemMessageW(dlg, kCfgUnifiedView, CB_SETCURSEL, 1, 0);  // the projector in the view area
    return t::Click(dlg, kCfgSecondOk);
  });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32796, 0), 0);
  SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure);
  t::PumpMessages();
  EXPECT_NE(second, L"Display options...");
  ASSERT_EQ(f.ui.modals().size(), 2u) << "the projector options, no display options dialog";
  EXPECT_EQ(f.ui.modals()[1].resource, 305u);
  EXPECT_NEAR(TheAppData.ClaySpeed, 1.5, 1e-6);
  EXPECT_EQ(TheAppData.UnifiedView, 1u);
  EXPECT_STREQ(f.frame->statusBar.GetPaneText(kPaneViewMode), RootMessageSection.GetText(32))
      << "a new view arrangement starts at the stand view";
  EXPECT_TRUE(f.frame->ProjectorWindow().IsVisible());
  EXPECT_TRUE(f.frame->UIGetState(32921) & UPDUI_CHECKED);
  // The projector's picture took the view area: the 3D views' camera commands are off, and on
  // again (when a menu opens) once the views have it back.
  ASSERT_TRUE(f.frame->PanesPart().ProjectorInPane());
  for (unsigned id : {32785u, 32787u, 32824u, 32788u, 32789u, 32830u})
    EXPECT_TRUE(f.frame->UIGetState(static_cast<int>(id)) & UPDUI_DISABLED) << id;
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32991, 0), 0);
  ASSERT_FALSE(f.frame->PanesPart().ProjectorInPane());
  HMENU popup = CreatePopupMenu();
  f.frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
  DestroyMenu(popup);
  for (unsigned id : {32785u, 32787u, 32824u, 32788u, 32789u, 32830u})
    EXPECT_FALSE(f.frame->UIGetState(static_cast<int>(id)) & UPDUI_DISABLED) << id;
}

TEST(MainFrameConfiguration, TheRoomTestAimsAtNinePointsThroughTheEngine) {
  namespace t = vk::testing;
  StartedFrame f("ViewState=3\r\nTiltAngle=0\r\n");
  f.frame->MainView().Engine().SimulatorReady = true;
  std::vector<int> pauses;
  f.frame->configuration.sleep = [&](int ms) { pauses.push_back(ms); };
  std::string log;
  bool shown = false;
  const size_t boxesBefore = f.ui.boxes().size();  // the stand-in unit's start-up notice
  f.ui.Drive([&](HWND dlg) {
    shown = t::IsVisible(dlg, kCfgRoomTest);
    ClearStandInEngineLog();
    t::Click(dlg, kCfgRoomTest);
    log = StandInEngineLog();
    return t::Click(dlg, IDCANCEL);
  });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32796, 0), 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ(CountLines(log, "VKSimTarget"), 18u) << log;
  EXPECT_EQ(CountLines(log, "VKSimStop"), 1u) << log;
  EXPECT_EQ(pauses, std::vector<int>(9, 750));
  std::string boxes;
  for (const auto& b : f.ui.boxes()) boxes += t::Utf8(b.text) + "; ";
  EXPECT_EQ(f.ui.boxes().size(), boxesBefore) << "no point refused: " << boxes;
}

// After OK the frame shows the new settings everywhere they appear: the target tools' and the test
// plate's unit texts (the plate's distance in yards), the room plan (the unit's new distance from
// the wall), the new scenery drawn again; the status bar's units switch does the same refresh.
TEST(MainFrameConfiguration, OkShowsTheNewUnitsRoomAndSceneryInThePanels) {
  namespace t = vk::testing;
  StartedFrame f(
      "ViewState=3\r\nImperialMeasures=0\r\nTiltAngle=0\r\nViewScene=0\r\nSimulatorToWall=3.0\r\n"
      "SimulatorToRight=0.3\r\nUsableWallLeft=1.8\r\nUsableWallRight=2.0\r\nUsableWall=3.8\r\n");
  CMainFrame& frame = *f.frame;
  FrameCore& core = frame;
  frame.MainView().Engine().SimulatorReady = false;
  ASSERT_TRUE(core.LoadLayoutFile(TheAppData.installFolder + L"Layouts4\\sporting-anchors.wdf", 2));
  frame.sidePanel.ExpandSection(kSectionRoomLayout);
  const CRoomLayoutControl* plan = frame.roomLayoutWindow.Plan();
  ASSERT_NE(plan, nullptr);
  ASSERT_EQ(plan->UnitDistance(), 3000);
  ASSERT_NE(frame.targetToolsPanel.m_hWnd, nullptr);
  ASSERT_NE(frame.testPlateForm.m_hWnd, nullptr);
  const CString metres = RootMessageSection.GetText(11);
  EXPECT_EQ(t::GetText(frame.targetToolsPanel, kToolsUnit1), std::wstring(metres));
  EXPECT_EQ(t::GetText(frame.exerciseForm, kExerciseFormUnit), std::wstring(metres));
  const int plateMetres = static_cast<int>(SendDlgItemMessageW(frame.testPlateForm, kPlateSlider, TBM_GETPOS, 0, 0));
  ASSERT_GE(plateMetres, 5);
  // The scenery chosen on its own: the views drawn again with it (the main view's scene function
  // called in the engine).
  ClearStandInEngineLog();
  f.ui.Drive([&](HWND dlg) {
    t::Click(dlg, kCfgSecondOk);  // "Display options..." (Wine's US locale)
    return t::Click(dlg, IDOK);
  });
  f.ui.Drive([&](HWND dlg) {
    SendDlgItemMessageW(dlg, IDC_SCENE, CB_SETCURSEL, 1, 0);  // winter
    return t::Click(dlg, IDOK);
  });
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32796, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 2u);
  EXPECT_EQ(f.ui.modals()[1].resource, 358u);
  EXPECT_EQ(TheAppData.ViewScene, 1);
  const size_t withScenery = CountLines(StandInEngineLog(), "VKLoadWorldFunc");
  // Nothing changed: the views are left as they are (the world's other functions the OK runs
  // alone).
  ClearStandInEngineLog();
  f.ui.Drive([&](HWND dlg) { return t::Click(dlg, IDOK); });
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32796, 0), 0);
  EXPECT_LT(CountLines(StandInEngineLog(), "VKLoadWorldFunc"), withScenery)
      << "the views drawn again with the new scenery";

  // Imperial units and the unit 100 in from the wall.
  f.ui.Drive([&](HWND dlg) {
    t::Click(dlg, kCfgAdvanced);
    t::SetText(dlg, kCfgSimulatorToWall, L"100.0");  // inches now
    return t::Click(dlg, IDOK);
  });
  f.ui.Drive([&](HWND dlg) {
    t::Click(dlg, kAdvImperial);
    return t::Click(dlg, IDOK);
  });
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32796, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 5u);
  EXPECT_EQ(f.ui.modals()[4].resource, 238u);
  EXPECT_EQ(TheAppData.ImperialMeasures, 1);
  EXPECT_EQ(t::GetText(frame.targetToolsPanel, kToolsUnit1), std::wstring(RootMessageSection.GetText(13)));
  EXPECT_EQ(t::GetText(frame.testPlateForm, kPlateUnit), std::wstring(RootMessageSection.GetText(12)));
  EXPECT_EQ(t::GetText(frame.exerciseForm, kExerciseFormUnit), std::wstring(RootMessageSection.GetText(12)));
  const int plateYards = static_cast<int>(std::floor(plateMetres / 0.9144 + 0.5));
  EXPECT_EQ(t::GetText(frame.testPlateForm, kPlateDistance), std::to_wstring(plateYards));
  EXPECT_NEAR(plan->UnitDistance(), 2540, 1) << "100 in from the wall";
  EXPECT_STREQ(frame.statusBar.GetPaneText(kPaneUnits), RootMessageSection.GetText(16));

  // The status bar's units pane double-clicked: back to metres in the same panels.
  RECT pane{};
  ASSERT_TRUE(frame.statusBar.GetPaneRect(kPaneUnits, &pane));
  NMMOUSE click{};
  click.hdr.hwndFrom = frame.statusBar;
  click.hdr.idFrom = ID_VIEW_STATUS_BAR;
  click.hdr.code = NM_DBLCLK;
  click.pt = {(pane.left + pane.right) / 2, (pane.top + pane.bottom) / 2};
  frame.SendMessage(WM_NOTIFY, ID_VIEW_STATUS_BAR, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(TheAppData.ImperialMeasures, 0);
  EXPECT_EQ(t::GetText(frame.targetToolsPanel, kToolsUnit1), std::wstring(metres));
  EXPECT_EQ(t::GetText(frame.testPlateForm, kPlateUnit), std::wstring(metres));
  EXPECT_EQ(t::GetText(frame.exerciseForm, kExerciseFormUnit), std::wstring(metres));
  EXPECT_EQ(t::GetText(frame.testPlateForm, kPlateDistance),
            std::to_wstring(static_cast<int>(std::floor(plateYards * 0.9144 + 0.5))));
}

// Anchor errors met while the target was placed are shown again once the configuration is
// applied (new room measures are their usual cause); a cancelled configuration shows nothing.
TEST(MainFrameConfiguration, OkShowsThePendingAnchorErrorsCancelDoesNot) {
  namespace t = vk::testing;
  StartedFrame f("ViewState=3\r\nTiltAngle=0\r\n");
  CMainFrame& frame = *f.frame;
  FrameCore& core = frame;
  frame.MainView().Engine().SimulatorReady = false;
  // The anchored layout fitted to this room (its anchors in use), whose crosser from trap 2 the
  // engine cannot place: the target's choice computes the error.
  struct LayoutSettings {
    std::wstring path = DataFolder() + L"sporting-anchors.custom";
    ~LayoutSettings() { DeleteFileW(path.c_str()); }
  } custom;
  WriteFileBytes(custom.path, "[VelkoraSystem]\r\nAnchorMode=1\r\nRoomDimensions=" +
                                  std::to_string(TheAppData.DimensionChanges) + "\r\n");
  ASSERT_TRUE(core.LoadLayoutFile(TheAppData.installFolder + L"Layouts4\\sporting-anchors.wdf", 2));
  StandInEngineAnswer unplaced("VKAnchor", 168);
  ASSERT_TRUE(core.SelectTarget(2, -1));
  ASSERT_EQ(frame.AnchorErrors().size(), 1u);
  ASSERT_EQ(frame.AnchorErrors()[0].trap, 2);
  const size_t boxesBefore = f.ui.boxes().size();
  f.ui.Drive([&](HWND dlg) { return t::Click(dlg, IDCANCEL); });
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32796, 0), 0);
  EXPECT_EQ(f.ui.boxes().size(), boxesBefore);
  f.ui.Drive([&](HWND dlg) { return t::Click(dlg, IDOK); });
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32796, 0), 0);
  const auto boxes = f.ui.boxes();
  ASSERT_EQ(boxes.size(), boxesBefore + 1);
  EXPECT_NE(t::Utf8(boxes.back().text).find("Object 2 lies outside the room"), std::string::npos)
      << t::Utf8(boxes.back().text);

  // The pair at the same room stand: both its traps fail alike, each with its own copy of the
  // stand's name, and the box says it once.
  ASSERT_TRUE(core.SelectTarget(3, -1));
  ASSERT_EQ(frame.AnchorErrors().size(), 2u);
  EXPECT_EQ(frame.AnchorErrors()[0].detail, frame.AnchorErrors()[1].detail);
  f.ui.Drive([&](HWND dlg) { return t::Click(dlg, IDOK); });
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32796, 0), 0);
  const auto pairBoxes = f.ui.boxes();
  ASSERT_EQ(pairBoxes.size(), boxesBefore + 2);
  const std::string pairText = t::Utf8(pairBoxes.back().text);
  EXPECT_NE(pairText.find("Object 1 lies outside the room"), std::string::npos) << pairText;
  EXPECT_EQ(pairText.find("lies outside the room"), pairText.rfind("lies outside the room")) << pairText;
}

// The configuration's OK reads the access file's header again: squad credits (32892) are offered
// once the file charges targets, as the dialog may have turned charging on.
TEST(MainFrameConfiguration, OkOffersTheSquadCreditsOnceTheAccessFileCharges) {
  namespace t = vk::testing;
  StartedFrame f("ViewState=3\r\nTiltAngle=0\r\n");
  f.frame->MainView().Engine().SimulatorReady = false;
  ASSERT_TRUE(f.frame->UIGetState(32892) & UPDUI_DISABLED);
  AnsweringQuestions questions;
  questions.answer = true;
  SetPasswordQuestions(&questions);
  StartedFrame::SetChargingAccessControl();
  f.ui.Drive([&](HWND dlg) { return t::Click(dlg, IDCANCEL); });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32796, 0), 0);
  EXPECT_TRUE(f.frame->UIGetState(32892) & UPDUI_DISABLED) << "a cancelled configuration reads nothing";
  f.ui.Drive([&](HWND dlg) { return t::Click(dlg, IDOK); });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32796, 0), 0);
  EXPECT_EQ(f.ui.modals().size(), 2u);
  EXPECT_EQ(questions.asked, 2);
  EXPECT_FALSE(f.frame->UIGetState(32892) & UPDUI_DISABLED);
  SetPasswordQuestions(nullptr);
  StartedFrame::SetAccessControl(false);
}

// The coaching section of the real frame: with "ShowCoaching" the script is made once the window is
// shown, page 1 of the shipped "Coaching\bh.dcs" is in the side bar, its Next button turns the
// page, and a target chosen starts it again at page 1; without the setting there is no script.
TEST(MainFrameWindow, TheCoachingSectionShowsTheShippedScript) {
  {
    StartedFrame f("ViewState=3\r\nSideBarState=2\r\nShowCoaching=1\r\n");
    ASSERT_TRUE(f.frame->IsWindow());
    f.frame->OnAfterShow();
    ASSERT_NE(f.frame->Coaching().Script(), nullptr);
    const HWND bar = f.frame->coachingSideBar.m_hWnd;
    EXPECT_EQ(f.frame->Coaching().Script()->currentPage, 1);
    EXPECT_NE(GetDlgItem(bar, 14000), nullptr);
    EXPECT_EQ(f.frame->sidePanel.GetExpandedSectionId(), kSectionCoaching);
    EXPECT_NE(GetWindowLongW(bar, GWL_STYLE) & WS_VISIBLE, 0);  // its section is the expanded one
    SendMessageW(GetDlgItem(bar, 14001), BM_CLICK, 0, 0);
    EXPECT_EQ(f.frame->Coaching().Script()->currentPage, 2);
    ASSERT_TRUE(f.frame->SelectTarget(1, 0));
    EXPECT_EQ(f.frame->Coaching().Script()->currentPage, 1);
  }
  {
    StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
    f.frame->OnAfterShow();
    EXPECT_EQ(f.frame->Coaching().Script(), nullptr);
  }
}

// ---- settings, view and tool commands ----

bool StyleVisible(HWND window) { return window != nullptr && (::GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

// The view commands on the real frame: the view pane's text, the status bar and the form pane
// with their own "ViewState" bits and checks, the stand window with its check.
TEST(MainFrameSettings, ViewCommandsSwitchTheirWindowsChecksAndViewStateBits) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  CMainFrame& frame = *f.frame;
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32785, 0), 0);
  EXPECT_STREQ(frame.statusBar.GetPaneText(kPaneViewMode), RootMessageSection.GetText(31));
  EXPECT_STREQ(RootMessageSection.GetText(31), L"Front view");
  EXPECT_TRUE(PrintedFramePicture(f.Window(), "screenshots\\main_frame_front_view.png"));
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32824, 0), 0);
  EXPECT_STREQ(frame.statusBar.GetPaneText(kPaneViewMode), RootMessageSection.GetText(33));

  // 59393: the status bar goes, bit 2 with it; the form pane's bit stays.
  ASSERT_TRUE(StyleVisible(frame.statusBar));
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(59393, 0), 0);
  EXPECT_FALSE(StyleVisible(frame.statusBar));
  EXPECT_EQ(TheAppData.ViewState, 1u);
  EXPECT_FALSE(frame.UIGetState(59393) & UPDUI_CHECKED);
  // 59392: the form pane goes, then comes back at 92 with the main form; bit 1 only.
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(59392, 0), 0);
  EXPECT_EQ(TheAppData.ViewState, 0u);
  EXPECT_EQ(frame.formSplitter.GetSinglePaneMode(), SPLIT_PANE_BOTTOM);
  EXPECT_FALSE(frame.UIGetState(59392) & UPDUI_CHECKED);
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(59392, 0), 0);
  EXPECT_EQ(TheAppData.ViewState, 1u);
  EXPECT_EQ(frame.formSplitter.GetSinglePaneMode(), SPLIT_PANE_NONE);
  EXPECT_EQ(frame.formSplitter.GetSplitterPos(), 92);
  EXPECT_EQ(frame.formSplitter.m_hWndPane[0], frame.mainForm.m_hWnd);
  EXPECT_TRUE(StyleVisible(frame.mainForm));
  EXPECT_TRUE(frame.UIGetState(59392) & UPDUI_CHECKED);
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(59393, 0), 0);
  EXPECT_TRUE(StyleVisible(frame.statusBar));
  EXPECT_EQ(TheAppData.ViewState, 3u);
  EXPECT_TRUE(frame.UIGetState(59393) & UPDUI_CHECKED);

  // 32856: the stand window and its check follow each other.
  const bool standShown = StyleVisible(frame.standWindow);
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32856, 0), 0);
  EXPECT_EQ(StyleVisible(frame.standWindow), !standShown);
  EXPECT_EQ((frame.UIGetState(32856) & UPDUI_CHECKED) != 0, !standShown);
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32856, 0), 0);
  EXPECT_EQ(StyleVisible(frame.standWindow), standShown);
  EXPECT_EQ((frame.UIGetState(32856) & UPDUI_CHECKED) != 0, standShown);
}

// The remote display (reached only by WM_COMMAND: the menus always lose it) writes the settings
// file; the skeet options keep the blink time for the file written at the end.
TEST(MainFrameSettings, RemoteDisplayWritesTheChannelAndSkeetSetsTheBlinkTime) {
  namespace t = vk::testing;
  StartedFrame f("ViewState=3\r\nNetworkMode=1\r\nNetworkChannel=3\r\nBlinkTime=0.5\r\n");
  std::wstring shownChannel;
  f.ui.Drive([&](HWND dlg) {
    shownChannel = t::GetText(dlg, IDC_OPTION_VALUE);
    t::SetText(dlg, IDC_OPTION_VALUE, L"7");
    return t::Click(dlg, IDOK);
  });
  f.frame->PostMessage(WM_COMMAND, MAKEWPARAM(32948, 0), 0);
  PumpFrame();
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(shownChannel, L"3");
  EXPECT_EQ(TheAppData.NetworkChannel, 7u);
  EXPECT_EQ(TheAppData.NetworkMode, 1);
  EXPECT_NE(ReadFileText(DataFolder() + L"velkora.ini").find("NetworkChannel=7"), std::string::npos);

  f.ui.Drive([&](HWND dlg) {
    t::SetText(dlg, IDC_OPTION_VALUE, L"0.35");
    return t::Click(dlg, IDOK);
  });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(33009, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 2u);
  EXPECT_DOUBLE_EQ(TheAppData.BlinkTime, 0.35);
  // Cancel keeps it.
  f.ui.Drive([&](HWND dlg) {
    t::SetText(dlg, IDC_OPTION_VALUE, L"0.9");
    return t::Click(dlg, IDCANCEL);
  });
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(33009, 0), 0);
  EXPECT_DOUBLE_EQ(TheAppData.BlinkTime, 0.35);
}

BOOL CALLBACK FindFirstEdit(HWND child, LPARAM out) {
  wchar_t name[16] = {};
  GetClassNameW(child, name, 16);
  if (lstrcmpiW(name, L"Edit") != 0 || (GetWindowLongW(child, GWL_STYLE) & ES_READONLY) != 0) return TRUE;
  *reinterpret_cast<HWND*>(out) = child;
  return FALSE;
}

HWND FirstEditOf(HWND parent) {
  HWND found = nullptr;
  EnumChildWindows(parent, FindFirstEdit, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The backspace key belongs to the frame's keys; an edit with the focus still gets it (the test
// plate's distance, a form of the form pane: the main form's own fields are read-only).
TEST(MainFrameSettings, BackspaceInAnEditOfTheFormPaneDeletesACharacter) {
  StartedFrame f("ViewState=3\r\n");
  HWND edit = FirstEditOf(f.frame->testPlateForm);
  ASSERT_NE(edit, nullptr);
  SetWindowTextW(edit, L"abc");
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 3, 3);
  ASSERT_EQ(GetFocus(), edit);
  KeyState keys({});
  MSG msg{f.Window(), WM_KEYDOWN, VK_BACK, 1, 0, {0, 0}};
  FrameMessageLog messages(f.Window());
  EXPECT_TRUE(f.frame->PreTranslateMessage(&msg));
  EXPECT_EQ(messages.commands, std::vector<unsigned>{33015});  // the backspace key's command
  wchar_t text[16] = {};
  GetWindowTextW(edit, text, 16);
  EXPECT_STREQ(text, L"ab");
}

// F1 opens the guide (no target view, no shot test) through the help shell; on the test plate the
// help command opens the advanced guide.
TEST(MainFrameSettings, F1OpensTheGuide) {
  StartedFrame f("ViewState=3\r\n");
  RecordingHelpShell help;
  SetHelpShell(&help);
  {
    KeyState keys({});
    MSG msg{f.Window(), WM_KEYDOWN, VK_F1, 1, 0, {0, 0}};
    EXPECT_TRUE(f.frame->PreTranslateMessage(&msg));
  }
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32804, 0), 0);
  f.frame->SendMessage(WM_COMMAND, 32799);  // on the test plate
  ASSERT_TRUE(f.frame->TestPlateOn());
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(57669, 0), 0);
  f.frame->SendMessage(WM_COMMAND, 32799);
  SetHelpShell(nullptr);
  ASSERT_EQ(help.opened.size(), 3u);
  EXPECT_NE(help.opened[0].find(L"guide"), std::wstring::npos) << vk::testing::Utf8(help.opened[0]);
  EXPECT_EQ(help.opened[0].find(L"advancedguide"), std::wstring::npos);
  EXPECT_NE(help.opened[1].find(L"index"), std::wstring::npos);
  EXPECT_NE(help.opened[2].find(L"advancedguide"), std::wstring::npos);
}

// The side panel's notification keeps the hidden bit while it stores the opened section.
TEST(MainFrameSettings, AnOpenedSectionIsStoredWithThePanelsHiddenBit) {
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\n");
  f.frame->ShowWindow(SW_SHOWNOACTIVATE);
  TheAppData.SideBarState = 0x8000 | kSectionGunMotion;
  f.frame->sidePanel.ExpandSection(kSectionScoreCard);
  EXPECT_EQ(TheAppData.SideBarState, 0x8000 | kSectionScoreCard);
  f.frame->ShowWindow(SW_HIDE);
}

// Connect again (32797) with no unit to open: the icon of pane 12003 is made anew and the
// commands that need the unit stay disabled.
TEST(MainFrameSettings, ConnectAgainWithoutAUnitKeepsTheIconAndTheCommandsDisabled) {
  StartedFrame f("ViewState=3\r\n");
  CMainFrame& frame = *f.frame;
  ASSERT_FALSE(frame.SimulatorOpened());
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32797, 0), 0);
  EXPECT_FALSE(frame.SimulatorOpened());
  ASSERT_NE(frame.linkStatusIcon, nullptr);
  const int pane = frame.statusBar.GetPaneIndexFromID(kPaneSimulator);
  EXPECT_EQ(reinterpret_cast<HICON>(frame.statusBar.SendMessage(SB_GETICON, pane, 0)), frame.linkStatusIcon);
  EXPECT_TRUE(frame.UIGetState(32790) & UPDUI_DISABLED);
  EXPECT_TRUE(frame.UIGetState(32944) & UPDUI_DISABLED);
}

// The caption panel (32830) slides the layout's captions in and out of the main view; a message
// over the scene gives way to them.
TEST(MainFrameSettings, TheCaptionPanelSlidesTheLayoutsCaptionsWithItsCheck) {
  StartedFrame f("ViewState=3\r\n");
  CVKGraphView& view = f.frame->ViewWindows().mainView;
  const bool shownAtStart = view.GetSlidePosition(true) != 0;
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32830, 0), 0);
  EXPECT_EQ(view.GetSlidePosition(true) != 0, !shownAtStart);
  EXPECT_EQ((f.frame->UIGetState(32830) & UPDUI_CHECKED) != 0, !shownAtStart);
  // Twice more from a shown caption: hidden, then a result message gives way to the caption.
  if (!shownAtStart) f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32830, 0), 0);
  EXPECT_EQ(view.GetSlidePosition(true), 0);
  view.SetMessage(L"Killed", nullptr, 0);
  ASSERT_FALSE(view.ResultText(0).IsEmpty());
  f.frame->SendMessage(WM_COMMAND, MAKEWPARAM(32830, 0), 0);
  EXPECT_TRUE(view.ResultText(0).IsEmpty());
  EXPECT_EQ(view.GetSlidePosition(true), 100);
  EXPECT_TRUE(f.frame->UIGetState(32830) & UPDUI_CHECKED);
}

// The trap exercise editor's Layout button asks the frame's port, which opens the course
// designer's trap layout dialog (template 252): the values go in, the edited ones come back after
// OK, and Cancel leaves them.
TEST(MainFrameWindow, TheTrapLayoutPortOpensTheTrapLayoutDialog) {
  StartedFrame f("");
  ExerciseEditorDialogs& ports = f.frame->ExerciseEditors();
  EngineObjectList ids;
  TrapLayoutValues values;
  values.numStands = 5;
  values.standAngle = 17.14;
  values.yardage = 16 * 0.9144;
  std::wstring angle, distance, unit;
  f.ui.Drive([&](HWND w) {
    angle = vk::testing::GetText(w, 1297);
    distance = vk::testing::GetText(w, 1011);
    unit = vk::testing::GetText(w, 1296);
    vk::testing::SelectComboIndex(w, 1295, 6);
    vk::testing::SetText(w, 1297, L"12");
    vk::testing::SetText(w, 1011, L"20");
    return vk::testing::Click(w, IDOK);
  });
  EXPECT_EQ(ports.DefineTrapLayout(f.Window(), values, &ids), 1);
  const auto modals = f.ui.modals();
  ASSERT_FALSE(modals.empty());
  EXPECT_EQ(modals.back().resource, 252U);
  EXPECT_EQ(angle, L"17.14");
  // The distance in the unit of the frame's settings; the port keeps metres.
  const bool yards = unit == L"yd";
  EXPECT_EQ(distance, yards ? L"16.00" : L"14.63");
  EXPECT_EQ(values.numStands, 7);
  EXPECT_DOUBLE_EQ(values.standAngle, 12);
  EXPECT_NEAR(values.yardage, yards ? 20 * 0.9144 : 20, 1e-9);

  f.ui.Drive([](HWND w) {
    vk::testing::SetText(w, 1297, L"5");
    return vk::testing::Click(w, IDCANCEL);
  });
  EXPECT_EQ(ports.DefineTrapLayout(f.Window(), values, &ids), 2);
  EXPECT_DOUBLE_EQ(values.standAngle, 12);
}

// Traps of the three flight modes in an editable layout: the frame loads it, design mode (32877)
// opens it, and the rabbit trap clicked on its direction line opens its side view over
// the design view and the launch configuration pane (317) in the designer's side bar section.
TEST(MainFrameWindow, InDesignModeATrapClickedOnItsLineOpensItsSideViewAndTheLaunchPane) {
  StartedFrame f("");
  CMainFrame& frame = *f.frame;
  FrameCore& core = frame;
  const CString start = frame.CurrentLayoutPath();
  const std::wstring own = DataFolder() + L"CDLayouts\\";
  CreateDirectoryW(own.c_str(), nullptr);
  const std::wstring traps = own + L"three-traps.wdf";
  WriteFileBytes(traps,
                 "#Version 4\r\n#Options uselibrary, editable\r\nInitialiseWorld\r\n"
                 "Stand \"One\",4,-10,0,360: DrawStand 4,-10,0,360,1:\r\n"
                 "Trap 1,\"Apex, left\",0,0,0,-5,20,0,5,3,3,3,10,0: DrawTrap 0,0,0,90:\r\n"
                 "Trap 2,\"Speed\",4,0,1.5,4,25,1.5,0,12,10,14,30,25,180: DrawTrap 4,0,1.5,90:\r\n"
                 "Trap 3,\"Rabbit\",8,0,0,20,0,0: DrawTrap 8,0,0,0:\r\n#Clay 3, Rabbit,ff8000\r\n"
                 "#Target \"T\",1,2,0,0,0,0.00\r\n");
  ASSERT_TRUE(core.LoadLayoutFile(traps.c_str(), 2));
  ASSERT_NE(frame.CurrentLayout().DisciplineFlags() & 0x80000, 0);
  // On the screen, so that the designer's cursor can be put on the trap.
  frame.SetWindowPos(nullptr, 0, 0, 1200, 900, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  frame.SendMessage(WM_COMMAND, 32877);
  ASSERT_TRUE(frame.designMode.IsOpen());
  // The frame lays the design view out on its posted messages.
  for (int i = 0; i < 20; ++i) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
  designer::CLayoutDesignView& view = *frame.designMode.View();
  designer::CCourseDesignerSidebarView* side = frame.designMode.SideBar();
  ASSERT_NE(side, nullptr);
  designer::World& world = view.GetWorld();
  ASSERT_EQ(world.ObjectsOfKind(designer::kKindTrap).size(), 3U);
  // The apex trap is converted to speed and angle as it is read.
  EXPECT_EQ(dynamic_cast<designer::Trap*>(world.GetTrap(1))->GetFlightMode(), designer::Trap::kModeSpeedAngle);
  EXPECT_EQ(dynamic_cast<designer::Trap*>(world.GetTrap(2))->GetFlightMode(), designer::Trap::kModeSpeedAngle);
  auto* trap = dynamic_cast<designer::Trap*>(world.GetTrap(3));
  ASSERT_NE(trap, nullptr);
  EXPECT_EQ(trap->GetFlightMode(), designer::Trap::kModeRabbit);
  EXPECT_EQ(trap->Samples().size(), 26U);

  // The trap's side view waits hidden on the design view's overlay.
  HWND sideView = nullptr;
  for (HWND w = GetWindow(view.GetOverlayWindow(), GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
    if (GetDlgItem(w, designer::TrajectorySideView::kDrawing) != nullptr &&
        GetDlgItem(w, designer::TrajectorySideView::kSpeed) != nullptr)
      sideView = w;
  ASSERT_NE(sideView, nullptr);
  EXPECT_FALSE(IsWindowVisible(sideView));

  // A click 3 m out on the direction line toward its aim (20, 0), the cursor there as the user's
  // would be.
  HWND trapWindow = view.GetCanvas().WindowOf(*trap);
  ASSERT_NE(trapWindow, nullptr);
  const designer::ClientPoint at = world.WorldToClient(11, 0);
  POINT screen{at.x, at.y};
  ClientToScreen(view.GetCanvas().m_hWnd, &screen);
  ASSERT_GT(screen.x, 0);
  ASSERT_GT(screen.y, 0);
  ASSERT_LT(screen.x, GetSystemMetrics(SM_CXSCREEN));
  ASSERT_LT(screen.y, GetSystemMetrics(SM_CYSCREEN));
  POINT cursorBefore{};
  GetCursorPos(&cursorBefore);
  SetCursorPos(screen.x, screen.y);
  RECT trapRect{};
  GetWindowRect(trapWindow, &trapRect);
  ASSERT_EQ(SendMessageW(trapWindow, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), HTCLIENT)
      << screen.x << "," << screen.y << " in " << trapRect.left << "," << trapRect.top << " " << trapRect.right << ","
      << trapRect.bottom << " scale " << world.WorldToClient(5, 0).x - world.WorldToClient(4, 0).x;
  POINT inTrap = screen;
  ScreenToClient(trapWindow, &inTrap);
  SendMessageW(trapWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inTrap.x, inTrap.y));
  HWND captured = GetCapture() != nullptr ? GetCapture() : trapWindow;
  SendMessageW(captured, WM_LBUTTONUP, 0, MAKELPARAM(inTrap.x, inTrap.y));
  SetCursorPos(cursorBefore.x, cursorBefore.y);

  ASSERT_EQ(trap->GetSelectionState(), 2);
  EXPECT_TRUE(IsWindowVisible(sideView));
  EXPECT_FALSE(trap->Slider().IsShown());
  EXPECT_EQ(side->GetPaneId(), 317);
  HWND pane = side->GetPaneWindow();
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(IsWindowVisible(pane));
  EXPECT_TRUE(IsWindowVisible(side->m_hWnd));
  EXPECT_NE(GetDlgItem(pane, designer::LaunchConfigDlg::kSway), nullptr);
  EXPECT_EQ(IsDlgButtonChecked(pane, designer::LaunchConfigDlg::kRabbit), BST_CHECKED);
  // A rabbit's side view has only its angle slider enabled.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sideView, designer::TrajectorySideView::kSpeed)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sideView, designer::TrajectorySideView::kAngle)));
  // The design view's paint leaves the side view's rectangle out.
  view.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  CreateDirectoryA("screenshots", nullptr);
  EXPECT_TRUE(vk::testing::SavePrintedScreenshot(frame.m_hWnd, "screenshots\\main_frame_design_trap.png"));

  frame.designMode.CloseWindows();
  core.LoadLayoutFile(start, 2);
  DeleteFileW(traps.c_str());
  TheAppData.recentLayouts.RemoveAll();
}

// The replay export (32795) copies the data folder's replay log byte for byte to the file named
// in the save dialog ("club" gets the dialog's ".csv", "KEPT.CSV" keeps its name); a copy into a folder that
// does not exist shows message 524 naming the file and leaves the log as it was.
TEST(MainFrameSessions, TheReplayExportCopiesTheLogToTheChosenFile) {
  namespace t = vk::testing;
  StartedFrame f("ViewState=3\r\nReplay=1\r\n");
  ASSERT_TRUE(f.frame->IsWindow());
  CReplayLog log(TheAppData);
  log.Reset();
  for (int i = 0; i < 2; ++i) {
    CReplayShot shot;
    shot.day = 5;
    shot.month = 3;
    shot.year = 2024;
    shot.layoutName = L"Club, north";  // a comma kept inside the field
    shot.shooter = f.frame->CurrentUser();
    shot.stationPlace = 1 + i;
    shot.barrel = 1;
    shot.record.barrel = 1;
    shot.record.broken = i;
    ASSERT_EQ(log.AppendShot(&shot), 0);
  }
  const std::wstring logPath = DataFolder() + L"replayv4.csv";
  const std::string bytes = FileBytes(logPath);
  ASSERT_NE(bytes.find("\"Club, north\""), std::string::npos) << bytes;
  const std::wstring folder = DataFolder() + L"export\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  struct Case {
    const wchar_t* chosen;
    const wchar_t* written;
  } cases[] = {{L"club", L"club.csv"}, {L"KEPT.CSV", L"KEPT.CSV"}};
  for (const Case& c : cases) {
    DeleteFileW((folder + c.written).c_str());
    f.ui.Clear();
    f.ui.AnswerSaveFile(folder + c.chosen);
    f.frame->SendMessage(WM_COMMAND, 32795, 0);
    ASSERT_EQ(f.ui.saveFiles().size(), 1u);
    EXPECT_EQ(t::Utf8(f.ui.saveFiles()[0].title), "Export the replay log");
    EXPECT_EQ(f.ui.saveFiles()[0].defaultExtension, L"csv");
    EXPECT_NE(f.ui.saveFiles()[0].flags & OFN_OVERWRITEPROMPT, 0u);
    EXPECT_EQ(FileBytes(folder + c.written), bytes) << t::Utf8(c.written);
    EXPECT_TRUE(f.ui.boxes().empty());
  }

  const std::wstring missing = DataFolder() + L"no such folder\\club";
  f.ui.Clear();
  f.ui.AnswerSaveFile(missing);
  f.frame->SendMessage(WM_COMMAND, 32795, 0);
  const std::vector<t::RecordedBox> boxes = f.ui.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(missing + L".csv"), std::wstring::npos) << t::Utf8(boxes[0].text);
  EXPECT_EQ(FileBytes(logPath), bytes);
  // A cancelled dialog copies nothing and says nothing.
  f.ui.Clear();
  f.ui.AnswerSaveFile(L"");
  f.frame->SendMessage(WM_COMMAND, 32795, 0);
  EXPECT_TRUE(f.ui.boxes().empty());
  log.Reset();
}

// Replay mode (32793) while the projector's picture has the view area: the last kept shot is
// shown again (the main form counts it) and the pane's projector view leaves the display mode a
// practical session gave it (result panels and side panel) for mode 0. Previous and Next step
// through the kept shots; the form's leave button ends replay mode.
TEST(MainFrameSessions, ReplayModeTakesThePanesProjectorViewToDisplayModeZero) {
  namespace t = vk::testing;
  StartedFrame f("ViewState=3\r\nSideBarState=4\r\nUnifiedView=1\r\nReplay=1\r\nImperialMeasures=0\r\n");
  CMainFrame& frame = *f.frame;
  ASSERT_TRUE(frame.IsWindow());
  ASSERT_TRUE(frame.PanesPart().ProjectorInPane());
  ASSERT_NE(frame.CurrentUser(), nullptr);
  ASSERT_GT(frame.CurrentUser()->guns.GetCount(), 0);
  CReplayLog log(TheAppData);
  log.Reset();
  for (int i = 0; i < 2; ++i) {
    CReplayShot shot;
    shot.day = 5;
    shot.month = 3;
    shot.year = 2024;
    shot.shooter = frame.CurrentUser();
    shot.gun = frame.CurrentUser()->guns.Get(0);
    shot.stationPlace = 1;
    shot.barrel = 1;
    shot.record.barrel = 1;
    shot.record.broken = i;
    ASSERT_EQ(log.AppendShot(&shot), 0);
  }
  CProjectorView& pane = frame.projectorView->View();
  pane.SetDisplayMode(CProjectorView::kResultPanels | CProjectorView::kSidePanel);
  f.ui.Clear();
  frame.SendMessage(WM_COMMAND, 32793, 0);
  t::PumpMessages();
  EXPECT_TRUE(f.ui.boxes().empty()) << t::Utf8(f.ui.boxes().empty() ? L"" : f.ui.boxes()[0].text);
  ASSERT_NE(frame.Replay().Log(), nullptr);
  EXPECT_EQ(t::Utf8(frame.mainForm.GetDlgItemText(kFormReplayPosition).GetString()), "Shot 2 of 2");
  EXPECT_TRUE(frame.PanesPart().ProjectorInPane());
  EXPECT_EQ(frame.viewSplitter.GetSplitterPane(0), frame.projectorView->m_hWnd);
  EXPECT_EQ(pane.DisplayMode(), 0u);

  // Previous (Page Up, 32869) and the form's Next and Previous buttons step through the log;
  // there is nothing before the first shot or after the last.
  const auto clickForm = [&](int id) {
    frame.mainForm.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                               reinterpret_cast<LPARAM>(frame.mainForm.GetDlgItem(id)));
  };
  const auto position = [&] { return t::Utf8(frame.mainForm.GetDlgItemText(kFormReplayPosition).GetString()); };
  frame.SendMessage(WM_COMMAND, 32869, 0);
  EXPECT_EQ(position(), "Shot 1 of 2");
  clickForm(kFormPreviousShot);
  EXPECT_EQ(position(), "Shot 1 of 2");
  clickForm(kFormNextShot);
  EXPECT_EQ(position(), "Shot 2 of 2");
  frame.SendMessage(WM_COMMAND, 32868, 0);
  EXPECT_EQ(position(), "Shot 2 of 2");
  EXPECT_EQ(pane.DisplayMode(), 0u);
  EXPECT_TRUE(f.ui.boxes().empty());

  // The form's leave button ends replay mode.
  clickForm(kFormLeaveReplay);
  EXPECT_EQ(frame.Replay().Log(), nullptr);
  log.Reset();
}

// Sharing (33002) a layout of the data folder's "CDLayouts\": the frame hands its file to the
// layout upload, which here refuses the host setting (not a host name) in its own box; a layout
// of the install's layouts folder is not sent at all.
TEST(MainFrameSessions, SharingTheOpenLayoutReachesTheLayoutUpload) {
  namespace t = vk::testing;
  StartedFrame f("ViewState=3\r\nLayoutShareHost=not a host!\r\n");
  ASSERT_TRUE(f.frame->IsWindow());
  FrameCore& core = *f.frame;
  CreateDirectoryW((DataFolder() + L"CDLayouts").c_str(), nullptr);
  const std::wstring shared = DataFolder() + L"CDLayouts\\Share me.wdf";
  WriteFileBytes(shared,
                 "#Version 4\r\n#Stand \"Peg\", 0, 0, 0, 0\r\n"
                 "TRAP 1, \"One\", 0, 20, 1, 0, 60, 0, 25, 3, 3, 3, 0\r\n"
                 "#Target \"High house\", 1, 1, 0, 0, S, 0, L\r\n");
  ASSERT_TRUE(core.LoadLayoutFile(CString(shared.c_str()), 2));
  f.ui.Clear();
  f.frame->SendMessage(WM_COMMAND, 33002, 0);
  std::vector<t::RecordedBox> boxes = f.ui.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(t::Utf8(boxes[0].caption), "Share layout");
  EXPECT_NE(boxes[0].text.find(L"LayoutShareHost = not a host!"), std::wstring::npos) << t::Utf8(boxes[0].text);

  ASSERT_TRUE(core.LoadLayoutFile(TheAppData.installFolder + L"Layouts4\\woodland-game.wdf", 2));
  f.ui.Clear();
  f.frame->SendMessage(WM_COMMAND, 33002, 0);
  EXPECT_TRUE(f.ui.boxes().empty());
  DeleteFileW(shared.c_str());
}

// ---- the side panel's room plan --------------------------------------------------------------

// The room plan control's client painted into memory (WM_PRINTCLIENT), 0x00RRGGBB rows.
std::vector<unsigned> PrintRoomPlan(HWND control, int width, int height) {
  std::vector<unsigned> pixels;
  HDC memory = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr && bits != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    GdiFlush();
    const auto* p = static_cast<const unsigned*>(bits);
    for (int i = 0; i < width * height; ++i) pixels.push_back(p[i] & 0xFFFFFFu);
    SelectObject(memory, old);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  DeleteDC(memory);
  return pixels;
}

// The anchored sporting layout in the side panel's room section: the room's colours, the unit,
// the station's stand selected, the anchor button enabled; a layout without anchor points leaves
// it disabled.
TEST(MainFrameRoomLayout, TheSidePanelShowsTheLayoutsRoomPlan) {
  StartedFrame f(
      "SimulatorToWall=3.0\r\nSimulatorToRight=0.3\r\nUsableWallLeft=1.8\r\nUsableWallRight=2.0\r\nUsableWall=3.8\r\n");
  CMainFrame& frame = *f.frame;
  FrameCore& core = frame;
  ASSERT_TRUE(core.LoadLayoutFile(TheAppData.installFolder + L"Layouts4\\sporting-anchors.wdf", 2));
  frame.sidePanel.ExpandSection(kSectionRoomLayout);
  frame.roomLayoutWindow.SelectStationStand(0);
  HWND control = frame.roomLayoutWindow.GetDlgItem(1425);
  ASSERT_NE(control, nullptr);
  RECT client{};
  ::GetClientRect(control, &client);
  ASSERT_GT(client.right, 100);
  ASSERT_GT(client.bottom, 60);
  const CRoomLayoutControl* plan = frame.roomLayoutWindow.Plan();
  ASSERT_NE(plan, nullptr);
  ASSERT_EQ(plan->Stands().size(), 2u);
  EXPECT_EQ(plan->StandNames()[0], CString(L"Room peg 1"));
  EXPECT_EQ(plan->Anchors().size(), 3u);
  EXPECT_EQ(plan->UnitDistance(), 3000);
  EXPECT_EQ(plan->SelectedStand(), 0);
  EXPECT_TRUE(plan->AimEnabled());
  EXPECT_TRUE(vk::testing::IsEnabled(frame.roomLayoutWindow, 1001));

  const int w = client.right, h = client.bottom;
  const std::vector<unsigned> pixels = PrintRoomPlan(control, w, h);
  ASSERT_EQ(pixels.size(), static_cast<size_t>(w * h));
  auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y * w + x)]; };
  const int cx = plan->CentreX();
  EXPECT_EQ(at(cx + 20, plan->PixelY(1000)), 0xD0FFC8u);  // the room's floor
  EXPECT_EQ(at(cx, plan->PixelY(3000) + 4), 0x008000u);   // the unit
  const RoomPoint& stand = plan->Stands()[0];
  EXPECT_EQ(at(plan->PixelX(stand.x), plan->PixelY(stand.y) + 6), 0x5050A0u);  // the selected stand
  CreateDirectoryW(L"screenshots", nullptr);
  EXPECT_TRUE(vk::testing::WritePng("screenshots\\room_layout_side_panel.png", w, h, pixels.data()));
  // A press on the stand (the lower half) shows its label 20 pixels above it.
  const int sx = plan->PixelX(stand.x), sy = plan->PixelY(stand.y);
  ASSERT_GT(sy, h / 2);
  SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(sx, sy + 6));
  SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(sx, sy + 6));
  EXPECT_EQ(plan->PressedItem(), kRoomItemStand);
  const std::vector<unsigned> labelled = PrintRoomPlan(control, w, h);
  EXPECT_EQ(labelled[static_cast<size_t>((sy - 19) * w + sx)], 0xFFFFF0u);
  EXPECT_EQ(labelled[static_cast<size_t>((sy - 20) * w + sx)], 0xC0C0C0u);  // its frame
  EXPECT_TRUE(vk::testing::WritePng("screenshots\\room_layout_label.png", w, h, labelled.data()));

  ASSERT_TRUE(core.LoadLayoutFile(TheAppData.installFolder + L"Layouts4\\trap-starter.wdf", 2));
  EXPECT_FALSE(vk::testing::IsEnabled(frame.roomLayoutWindow, 1001));
  EXPECT_EQ(plan->Anchors().size(), 0u);
  ASSERT_EQ(plan->Stands().size(), 1u);  // the shooter's place, root message 744
  EXPECT_EQ(plan->StandNames()[0], CString(RootMessageSection.GetText(744)));
}

// The projection properties as the room plan's projection item opens them, on the embedded
// projector view of a unified view: the red dot sits where the straight-ahead point falls, 30
// presses of the right arrow move the picture 30 mm right (the dot 30 mm left on it), and OK
// keeps the moved rectangle in the settings and in "velkora.ini".
TEST(MainFrameProjection, ThePropertiesMoveThePictureAndTheirRedDotOnTheProjectorView) {
  StartedFrame f(
      "ViewState=3\r\nSideBarState=4\r\nUnifiedView=1\r\nImperialMeasures=0\r\nProjDisplayOptions=3\r\n"
      "ProjScreenLeft=-1.2\r\nProjScreenTop=2.1\r\nProjScreenRight=1.2\r\nProjScreenBottom=0.6\r\n");
  CMainFrame& frame = *f.frame;
  ASSERT_NE(frame.projectorView, nullptr);
  frame.SetWindowPos(HWND_TOP, 0, 0, 1100, 700, SWP_SHOWWINDOW);
  HWND view = frame.projectorView->m_hWnd;
  RECT pane{};
  ::GetClientRect(view, &pane);
  const int w = pane.right, h = pane.bottom;
  ASSERT_GT(w, 200);
  // The red dot's centre: the middle of the pure red pixels.
  auto findDot = [&](int& x, int& y) {
    const std::vector<unsigned> pixels = PrintRoomPlan(view, w, h);
    long sx = 0, sy = 0, n = 0;
    for (int i = 0; i < static_cast<int>(pixels.size()); ++i)
      if (pixels[static_cast<size_t>(i)] == 0xFF0000u) {
        sx += i % w;
        sy += i / w;
        ++n;
      }
    if (n == 0) return 0;
    x = static_cast<int>(sx / n);
    y = static_cast<int>(sy / n);
    return static_cast<int>(n);
  };
  int before = 0, after = 0, bx = 0, by = 0, ax = 0, ay = 0, closed = 0;
  bool printed = false;
  f.ui.Drive([&](HWND dialog) -> int {
    before = findDot(bx, by);
    HWND right = ::GetDlgItem(dialog, 1719);
    for (int i = 0; i < 30; ++i) {
      SendMessageW(right, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
      SendMessageW(right, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    }
    after = findDot(ax, ay);
    printed = vk::testing::SavePrintedScreenshot(dialog, "screenshots\\projection_properties.png");
    std::vector<unsigned> pixels = PrintRoomPlan(view, w, h);
    vk::testing::WritePng("screenshots\\projection_properties_dot.png", w, h, pixels.data());
    return vk::testing::Click(dialog, IDOK);
  });
  CreateDirectoryW(L"screenshots", nullptr);
  FrameCore& core = frame;
  core.SettingsPart().OnProjectionProperties();
  closed = static_cast<int>(f.ui.modals().size());
  ASSERT_EQ(closed, 1);
  EXPECT_EQ(f.ui.modals()[0].resource, 40700u);
  EXPECT_EQ(f.ui.modals()[0].caption, L"Projection properties");
  EXPECT_TRUE(printed);
  // A filled disc of 8 pixels across: about 50 red pixels, in the picture both times.
  EXPECT_GE(before, 30);
  EXPECT_LE(before, 80);
  EXPECT_GE(after, 30);
  // 30 mm of the 2.4 m wide picture across the pane's width.
  const int shift = bx - ax;
  EXPECT_NEAR(shift, w * 0.030 / 2.4, 2.0) << bx << " -> " << ax;
  EXPECT_EQ(ay, by);
  EXPECT_NEAR(TheAppData.ProjScreenLeft, -1.17, 1e-6);
  EXPECT_NEAR(TheAppData.ProjScreenRight, 1.23, 1e-6);
  EXPECT_NEAR(TheAppData.ProjScreenTop, 2.1, 1e-6);
  const std::string ini = ReadFileText(DataFolder() + L"velkora.ini");
  const size_t key = ini.find("ProjScreenLeft=");
  ASSERT_NE(key, std::string::npos);
  EXPECT_NEAR(std::atof(ini.c_str() + key + 15), -1.17, 1e-4);
  frame.projectorView->View().SetBlankScreen(false, true);
  EXPECT_EQ(findDot(ax, ay), 0);  // the dot goes with the dialog
  TheAppData.UnifiedView = 0;
}

// The projected target positions from the main form's button, over the frame's layout: a trap
// layout has no static game targets, so the list is empty and 1826 stands instead of the arrows;
// OK writes a pair for every slot 0 to the target count into the layout's "Precision".
TEST(MainFrameProjection, TheProjectedTargetPositionsRunOverTheFramesLayout) {
  StartedFrame f("");
  CMainFrame& frame = *f.frame;
  FrameCore& core = frame;
  ASSERT_TRUE(core.LoadLayoutFile(TheAppData.installFolder + L"Layouts4\\trap-starter.wdf", 2));
  const int current = frame.CycleState().currentTarget;
  WriteLayoutSettings(core.CurrentLayoutPath(),
                      [](CWorldDefinition& layout) { layout.WriteSettingText(nullptr, L"Precision", L"0,0 4,5 x"); });
  LRESULT entries = -1;
  bool noSpot = false, arrows = true, printed = false;
  f.ui.Drive([&](HWND w) -> int {
    entries = SendDlgItemMessageW(w, 1365, LB_GETCOUNT, 0, 0);
    noSpot = vk::testing::IsVisible(w, 1826);
    arrows = vk::testing::IsVisible(w, 1437) || vk::testing::IsVisible(w, 1438);
    printed = vk::testing::SavePrintedScreenshot(w, "screenshots\\projected_targets_none.png");
    return vk::testing::Click(w, IDOK);
  });
  CreateDirectoryW(L"screenshots", nullptr);
  frame.mainForm.SendMessage(WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);  // the main form's button
  ASSERT_EQ(f.ui.modals().size(), 1u);
  EXPECT_EQ(f.ui.modals()[0].resource, 342u);
  EXPECT_EQ(f.ui.modals()[0].caption, L"Projected target positions");
  EXPECT_EQ(entries, 0);
  EXPECT_TRUE(noSpot);
  EXPECT_FALSE(arrows);
  EXPECT_TRUE(printed);
  std::wstring expected = L"0,0 4,5";
  for (int n = 2; n <= frame.CurrentLayout().GetTargetCount(); ++n) expected += L" 0,0";
  EXPECT_EQ(std::wstring(frame.CurrentLayout().ReadSetting(nullptr, L"Precision", L"").GetString()), expected);
  EXPECT_EQ(frame.CycleState().currentTarget, current);  // the frame's target current again
}

// ---- the projector options ----

// The projector options command on the real frame: the dialog over the projector window's view,
// its boxes, sliders and drop lists, the picture browser and the colour chooser answered, the
// set-up wizard run from it (the dialog hidden meanwhile), the projector test with the marks on
// the projector, and OK storing into the settings and the layout's ".custom" file.
TEST(MainFrameProjectorOptions, TheDialogStoresItsValuesAndRunsTheSetUpAndTheTest) {
  namespace t = vk::testing;
  StartedFrame f(
      "ViewState=3\r\nProjDisplayOptions=0\r\nArcadeOptions=0\r\nProjectorTrapOption=0\r\n"
      "ClaySizeMultiplier=1.0\r\nProjectionResultsTimeout=4\r\n");
  CMainFrame& frame = *f.frame;
  FrameCore& core = frame;
  ASSERT_TRUE(core.LoadLayoutFile(TheAppData.installFolder + L"Layouts4\\sporting-anchors.wdf", 2));
  frame.MainView().Engine().SimulatorReady = true;
  const auto noBackground = [](CWorldDefinition& layout) {
    layout.WriteSetting(nullptr, L"Background");
    layout.WriteSetting(nullptr, L"BackgroundRect");
  };
  WriteLayoutSettings(core.CurrentLayoutPath(), noBackground);
  const std::wstring picture = std::wstring(TheAppData.installFolder.GetString()) + L"Images\\calibration.png";
  f.ui.AnswerSaveFile(picture);
  f.ui.AnswerColour(RGB(0, 0, 255));
  CreateDirectoryW(L"screenshots", nullptr);

  bool okEnabled = false, standardTicked = false, ownTicked = false, setupHid = false, shownAgain = false;
  std::wstring sliderLabel, resultsTime;
  Gdiplus::ARGB swatch = 0;
  f.ui.Drive([&](HWND dlg) {
    okEnabled = t::IsEnabled(dlg, IDOK);
    standardTicked = IsDlgButtonChecked(dlg, 1589) == BST_CHECKED;
    resultsTime = t::GetText(dlg, 1378);
    t::Click(dlg, 1444);
    t::Click(dlg, 1673);
    t::Click(dlg, 1670);
    SendDlgItemMessageW(dlg, 1139, CB_SETCURSEL, 2, 0);  // 0x10
    SendDlgItemMessageW(dlg, 1138, CB_SETCURSEL, 3, 0);  // trap houses 2
    SendDlgItemMessageW(dlg, 1140, CB_SETCURSEL, 1, 0);  // this layout only
    HWND slider = GetDlgItem(dlg, 1585);
    SendMessageW(slider, TBM_SETPOS, TRUE, 37);
    SendMessageW(dlg, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 37), reinterpret_cast<LPARAM>(slider));
    sliderLabel = t::GetText(dlg, 1809);
    t::Click(dlg, 1003);
    ownTicked = IsDlgButtonChecked(dlg, 1590) == BST_CHECKED;
    HWND colour = GetDlgItem(dlg, 1712);
    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(1712, kPictureButtonUp), reinterpret_cast<LPARAM>(colour));
    if (auto* control = CInteractivePictureControl::FromHandle(colour)) {
      Gdiplus::Color c;
      if (control->Picture() != nullptr && control->Picture()->GetPixel(2, 2, &c) == Gdiplus::Ok) swatch = c.GetValue();
    }
    EXPECT_TRUE(t::SavePrintedScreenshot(dlg, "screenshots\\projector_options.png"));
    t::Click(dlg, 1646);
    shownAgain = IsWindowVisible(dlg) != FALSE;
    t::Click(dlg, 1693);
    return t::Click(dlg, IDOK);
  });
  f.ui.Drive([&](HWND wizard) {
    setupHid = !IsWindowVisible(GetParent(wizard));
    return t::Click(wizard, IDCANCEL);
  });
  std::wstring adjustment;
  std::string testLog;
  unsigned crossPixel = 0, markerPixel = 0;
  f.ui.Drive([&](HWND test) {
    adjustment = t::GetText(test, 1692);
    ClearStandInEngineLog();
    t::Click(test, 1693);
    testLog = StandInEngineLog();
    auto* port = dynamic_cast<FrameProjectorWindow*>(&frame.ProjectorWindow());
    CProjectorWindow* window = port != nullptr ? port->Window() : nullptr;
    if (window != nullptr) {
      CProjectorView& view = window->View();
      const PixelRect client = view.Client();
      ProjectionModel model(TheAppData);
      PixelPoint cell;
      model.CellToScreen(&view, 5, nullptr, &cell);
      const std::vector<unsigned> pixels = PrintRoomPlan(window->ViewWindow(), client.right, client.bottom);
      auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < client.right && y < client.bottom
                   ? pixels[static_cast<size_t>(y * client.right + x)]
                   : 0xFFFFFFFFu;
      };
      crossPixel = at(cell.x + 12, cell.y);
      PixelPoint first;
      model.CellToScreen(&view, 0, nullptr, &first);  // the test's marker: the first cell
      markerPixel = at(first.x + 40, first.y);
      CreateDirectoryW(L"screenshots", nullptr);
      EXPECT_TRUE(t::WritePng("screenshots\\projector_test_overlay.png", client.right, client.bottom, pixels.data()));
    }
    EXPECT_TRUE(t::SavePrintedScreenshot(test, "screenshots\\projector_test.png"));
    return t::Click(test, IDOK);
  });
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32950, 0), 0);
  t::PumpMessages();

  const auto modals = f.ui.modals();
  ASSERT_GE(modals.size(), 3u);
  EXPECT_EQ(modals[0].resource, 305u);
  EXPECT_EQ(modals[1].resource, 333u);
  EXPECT_EQ(modals[2].resource, 326u);
  EXPECT_TRUE(okEnabled);
  EXPECT_TRUE(standardTicked);
  EXPECT_EQ(resultsTime, L"4");
  EXPECT_EQ(sliderLabel, L"185%");
  EXPECT_TRUE(ownTicked) << "the browsed picture is the own picture";
  ASSERT_EQ(f.ui.saveFiles().size(), 1u);
  EXPECT_TRUE(f.ui.saveFiles()[0].open);
  EXPECT_EQ(f.ui.saveFiles()[0].defaultExtension, L"jpg");
  EXPECT_EQ(swatch, 0xFF0000FFu) << "the swatch shows the chosen blue";
  EXPECT_TRUE(setupHid) << "the options dialog is hidden while the set-up runs";
  EXPECT_TRUE(shownAgain) << "and shown again after the set-up was cancelled";
  EXPECT_EQ(CountLines(testLog, "VKSimTarget"), 2u) << testLog;
  EXPECT_FALSE(adjustment.empty());
  EXPECT_EQ(crossPixel, 0xFF0000u) << "a red cross at calibration cell 5";
  EXPECT_EQ(markerPixel, 0x000000u) << "the black marker cross at the cell the test button chose";

  CAppData& app = TheAppData;
  EXPECT_EQ(app.ProjDisplayOptions, 1u | 2u | 32u);
  EXPECT_EQ(app.ArcadeOptions, 1u | 0x10u);
  EXPECT_EQ(app.ProjectorTrapOption, 2);
  EXPECT_DOUBLE_EQ(app.ClaySizeMultiplier, 1.85);
  EXPECT_EQ(app.ProjectClayColour, static_cast<std::uint32_t>(RGB(0, 0, 255)));
  EXPECT_EQ(app.ProjectionResultsTimeout, 4);
  EXPECT_TRUE(app.ProjectorImageFile.IsEmpty()) << "this layout's picture is not the global one";
  EXPECT_EQ(std::wstring(frame.CurrentLayout().ReadSetting(nullptr, L"Background", L"").GetString()), picture);
  const std::string ini = ReadFileText(DataFolder() + L"velkora.ini");
  EXPECT_NE(ini.find("ProjectorTrapOption=2"), std::string::npos) << "saved by the command";
  EXPECT_NE(ini.find("ArcadeOptions=17"), std::string::npos);
  const std::string custom = ReadFileText(std::wstring(frame.CurrentLayout().GetCustomSettingsPath().GetString()));
  EXPECT_NE(custom.find("calibration.png"), std::string::npos) << custom;
  // The projector shows the layout's own picture from now on.
  auto* port = dynamic_cast<FrameProjectorWindow*>(&frame.ProjectorWindow());
  ASSERT_NE(port, nullptr);
  ASSERT_NE(port->Window(), nullptr);
  EXPECT_EQ(std::wstring(port->Window()->View().WallPicture().GetString()), picture);
  WriteLayoutSettings(core.CurrentLayoutPath(), noBackground);
}

// A shot as the binding posts it to the event window: the raw record (event 5), its head word at
// byte 16.
void PostProjectionShot(int head) {
  std::uint8_t record[460] = {};
  record[4] = 0x40;
  record[5] = 0x01;
  record[6] = 0x20;
  record[7] = 0x01;
  record[16] = static_cast<std::uint8_t>(head);
  SimEventState::Instance().OnSimulatorEvent(5, 0, record);
}

// The calibrations by shots and the alignment from the projector options' calibration row, and
// the set-up wizard's OK: each dialog opens over the options; cancelled, the model is untouched
// (OK of the options writes the rectangle as it was and no points file); the wizard ended with
// Enter on the screen stage stores the walls and the screen's rectangle, the stored room's
// boundary is traced, and OK of the options applies the new rectangle.
TEST(MainFrameProjectorOptions, TheCalibrationRowAndTheSetUpRunOverTheOptions) {
  namespace t = vk::testing;
  StartedFrame f(
      "ViewState=3\r\nProjDisplayOptions=1\r\nImperialMeasures=0\r\nProjScreenLeft=-1.2\r\nProjScreenTop=2.1\r\n"
      "ProjScreenRight=1.2\r\nProjScreenBottom=0.6\r\nSimulatorToRight=0.25\r\n");
  CMainFrame& frame = *f.frame;
  frame.MainView().Engine().SimulatorReady = true;
  std::vector<int> pauses;
  frame.configuration.sleep = [&](int ms) { pauses.push_back(ms); };
  const std::wstring hpa = DataFolder() + L"velkora.hpa";
  DeleteFileW(hpa.c_str());
  CreateDirectoryW(L"screenshots", nullptr);

  // ---- the four dialogs of the row, each cancelled ----
  const int row[] = {41400, 41401, 41402, 41403};
  std::vector<std::wstring> captions, buttons;
  f.ui.Drive([&](HWND options) {
    for (int id : row) {
      buttons.push_back(t::GetText(options, id));
      t::Click(options, id);
    }
    EXPECT_TRUE(t::SavePrintedScreenshot(options, "screenshots\\projector_options_calibration_row.png"));
    return t::Click(options, IDOK);
  });
  for (int i = 0; i < 4; ++i) {
    f.ui.Drive([&, i](HWND dialog) {
      wchar_t caption[128] = L"";
      GetWindowTextW(dialog, caption, 128);
      captions.emplace_back(caption);
      if (i == 1) {
        // The full calibration's room check: "the room is not right" opens the main configuration.
        f.ui.Answer(IDNO);
        t::Click(dialog, 1736);
      }
      if (i == 2) {
        EXPECT_TRUE(t::SavePrintedScreenshot(dialog, "screenshots\\projection_calibration_from_options.png"));
      }
      return t::Click(dialog, IDCANCEL);
    });
    if (i == 1) f.ui.Drive([](HWND configuration) { return t::Click(configuration, IDCANCEL); });
  }
  const size_t boxesBefore = f.ui.boxes().size();
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32950, 0), 0);
  t::PumpMessages();
  std::vector<unsigned> resources;
  for (const auto& m : f.ui.modals()) resources.push_back(m.resource);
  EXPECT_EQ(resources, (std::vector<unsigned>{305, 325, 325, 204, 325, 324}));
  ASSERT_EQ(f.ui.boxes().size(), boxesBefore + 1);
  EXPECT_NE(f.ui.boxes().back().style & MB_YESNO, 0u) << "the room question (message 210)";
  EXPECT_EQ(buttons, (std::vector<std::wstring>{L"Calibrate by points...", L"Full calibration...",
                                                L"Calibrate by cross...", L"Alignment..."}));
  ASSERT_EQ(captions.size(), 4u);
  EXPECT_EQ(captions[0], L"Projector calibration");
  EXPECT_EQ(captions[3], L"Projector alignment");
  CAppData& app = TheAppData;
  EXPECT_NEAR(app.ProjScreenLeft, -1.2, 1e-6) << "cancelled: the rectangle as it was";
  EXPECT_NEAR(app.ProjScreenTop, 2.1, 1e-6);
  EXPECT_NEAR(app.ProjScreenRight, 1.2, 1e-6);
  EXPECT_NEAR(app.ProjScreenBottom, 0.6, 1e-6);
  EXPECT_EQ(GetFileAttributesW(hpa.c_str()), INVALID_FILE_ATTRIBUTES) << "no points were taken";
  EXPECT_TRUE(pauses.empty());

  // ---- the set-up: walls, then the screen, ended with Enter ----
  const size_t before = f.ui.modals().size();
  bool optionsHidden = false;
  f.ui.Drive([&](HWND options) {
    t::Click(options, 1646);
    return t::Click(options, IDOK);
  });
  f.ui.Drive([&](HWND wizard) {
    optionsHidden = !IsWindowVisible(GetParent(wizard));
    t::SetText(wizard, 1721, L"2.10");  // the right wall
    t::Click(wizard, 1002);             // Next: the screen
    t::SetText(wizard, 1719, L"1.00");
    t::SetText(wizard, 1721, L"1.10");
    t::SetText(wizard, 1717, L"1.30");
    t::SetText(wizard, 1723, L"0.40");
    EXPECT_TRUE(t::SavePrintedScreenshot(wizard, "screenshots\\projection_setup_from_options.png"));
    SendMessageW(wizard, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);  // Enter in an edit
    return IDOK;
  });
  // Without an access file: the test of the stored room makes none (only the configuration
  // dialog makes one, when it opens).
  const std::wstring access = DataFolder() + L"velkora.dua";
  DeleteFileW(access.c_str());
  UserAccessFile::ResetCache();
  ClearStandInEngineLog();
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32950, 0), 0);
  t::PumpMessages();
  const std::string log = StandInEngineLog();
  EXPECT_EQ(GetFileAttributesW(access.c_str()), INVALID_FILE_ATTRIBUTES) << "the room's test wrote the access file";
  const auto modals = f.ui.modals();
  ASSERT_EQ(modals.size(), before + 2);
  EXPECT_EQ(modals[before].resource, 305u);
  EXPECT_EQ(modals[before + 1].resource, 333u);
  EXPECT_TRUE(optionsHidden);
  EXPECT_NEAR(app.UsableWallRight, 2.10 + 0.25, 1e-5) << "the right wall as shown, X added";
  EXPECT_NEAR(app.ProjScreenRight - app.ProjScreenLeft, 2.10, 1e-5) << "left 1.00 and right 1.10 of the centre";
  EXPECT_NEAR(app.ProjScreenTop - app.ProjScreenBottom, 0.90, 1e-5);
  // The stored room's boundary traced by the laser: nine points, a pause at each.
  EXPECT_EQ(pauses.size(), 9u);
  EXPECT_GE(CountLines(log, "VKSimTarget"), 18u) << log;
  EXPECT_EQ(GetFileAttributesW(hpa.c_str()), INVALID_FILE_ATTRIBUTES) << "no cross was shot: the points stay";
  const std::string ini = ReadFileText(DataFolder() + L"velkora.ini");
  const size_t key = ini.find("ProjScreenRight=");
  ASSERT_NE(key, std::string::npos);
  EXPECT_NEAR(std::atof(ini.c_str() + key + 16), app.ProjScreenRight, 1e-4);

  // ---- the alignment shot through on the frame's clock: a row a cell, early shots ignored ----
  std::uint32_t now = 100000;
  frame.projectionClock = [&] { return now; };
  int rows = 0;
  std::vector<int> wrongRows;  // cells after whose shots the list was not one row a cell
  f.ui.Drive([&](HWND options) {
    t::Click(options, 41403);
    return t::Click(options, IDOK);
  });
  f.ui.Drive([&](HWND alignment) {
    t::Click(alignment, 1001);  // Start: the first cell
    auto listed = [&] { return static_cast<int>(SendDlgItemMessageW(alignment, 1651, LVM_GETITEMCOUNT, 0, 0)); };
    for (int cell = 0; cell < 16; ++cell) {
      now += 499;
      PostProjectionShot(1);  // too soon after the cell was shown: ignored
      t::PumpMessages();
      if (listed() != cell) wrongRows.push_back(cell);
      now += 1;
      PostProjectionShot(1);
      PostProjectionShot(2);
      t::PumpMessages();
      if (listed() != cell + 1) wrongRows.push_back(cell);
    }
    rows = static_cast<int>(SendDlgItemMessageW(alignment, 1651, LVM_GETITEMCOUNT, 0, 0));
    return t::Click(alignment, IDOK);
  });
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32950, 0), 0);
  t::PumpMessages();
  frame.projectionClock = nullptr;
  EXPECT_EQ(f.ui.modals().back().resource, 324u);
  EXPECT_EQ(rows, 16);
  EXPECT_TRUE(wrongRows.empty()) << "a row for each cell, none for the early shots: " << wrongRows.size();
  // This frame has no unit open: its points have no serial to be saved for, so none are written
  // (the projection unit tests save a set-up's points for the emulated unit's serial).
  EXPECT_EQ(GetFileAttributesW(hpa.c_str()), INVALID_FILE_ATTRIBUTES);
  DeleteFileW(hpa.c_str());
}

// The full calibration's room check answered "not right" opens the configuration; its
// "Projector..." (a metric locale) returns to the options that are open instead of opening more
// over them. Under the calibration nothing stops the unit or selects the target again; the new
// configuration is saved and applied once the options have closed, and their OK keeps the values
// of the one options dialog.
TEST(MainFrameProjectorOptions, TheConfigurationFromTheCalibrationReturnsToTheOpenOptions) {
  namespace t = vk::testing;
  StartedFrame f("ViewState=3\r\nProjDisplayOptions=1\r\nClaySpeed=1.0\r\nClaySizeMultiplier=1.0\r\n");
  CMainFrame& frame = *f.frame;
  frame.MainView().Engine().SimulatorReady = true;
  frame.configuration.sleep = [](int) {};
  wchar_t measure[4] = L"";
  ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4), 0);
  std::string underCalibration, iniUnderCalibration;
  f.ui.Drive([&](HWND options) {
    HWND slider = GetDlgItem(options, 1585);
    SendMessageW(slider, TBM_SETPOS, TRUE, 37);
    t::Click(options, 41401);  // the full calibration
    ClearStandInEngineLog();
    return t::Click(options, IDOK);
  });
  f.ui.Drive([&](HWND calibration) {
    f.ui.Answer(IDNO);  // the room is not right
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, L"0");
    ClearStandInEngineLog();
    t::Click(calibration, 1736);
    underCalibration = StandInEngineLog();
    iniUnderCalibration = ReadFileText(DataFolder() + L"velkora.ini");
    return t::Click(calibration, IDCANCEL);
  });
  f.ui.Drive([&](HWND configuration) {
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure);
    t::SetText(configuration, kCfgClaySpeed, L"150");
    return t::Click(configuration, kCfgSecondOk);
  });
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32950, 0), 0);
  SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure);
  t::PumpMessages();
  const std::string afterOptions = StandInEngineLog();
  std::vector<unsigned> resources;
  for (const auto& m : f.ui.modals()) resources.push_back(static_cast<unsigned>(m.resource));
  EXPECT_EQ(resources, (std::vector<unsigned>{305, 325, 204})) << "one projector options dialog";
  // The target is not selected again (the shooter set, its flights drawn) under the calibration.
  EXPECT_EQ(CountLines(underCalibration, "VKSetShooter"), 0u) << underCalibration;
  EXPECT_EQ(CountLines(underCalibration, "VKFlightPath"), 0u) << underCalibration;
  EXPECT_EQ(iniUnderCalibration.find("ClaySpeed=1.5"), std::string::npos) << "applied under the calibration";
  EXPECT_GE(CountLines(afterOptions, "VKFlightPath"), 1u) << "the target selected again once they closed";
  CAppData& app = TheAppData;
  EXPECT_NEAR(app.ClaySpeed, 1.5, 1e-6);
  EXPECT_DOUBLE_EQ(app.ClaySizeMultiplier, 1.85) << "the open options' OK";
  const std::string ini = ReadFileText(DataFolder() + L"velkora.ini");
  EXPECT_NE(ini.find("ClaySpeed=1.5"), std::string::npos) << "saved once the options closed";
  EXPECT_NE(ini.find("ClaySizeMultiplier=1.85"), std::string::npos);
  EXPECT_FALSE(frame.SettingsPart().ProjectorOptionsOpen());
}

}  // namespace

// The window build names every port when the frame is made: none of them is left null for a
// later assignment to fill (a null one would silently do nothing in VK2).
TEST(MainFrameWindow, EveryPortOfTheWindowsIsGivenWhenTheFrameIsMade) {
  StartedFrame f("");
  CMainFrame& frame = *f.frame;
  // The ports the frame holds by reference (the unit's check, the steps after the first display,
  // the command line, the status bar and panes, the current objects' and the layout's window steps,
  // the target cycle's engine, panels and system, the shot views and sound, the target panes, the
  // game targets, the sound meter, the sessions' dialogs, the trainings' windows, the hosts of the
  // replay, course walk, arcade and coaching parts, the settings commands' window side, the
  // exposure dialog and the user commands' dialogs) cannot be left out: the frame is not made
  // without them.
  const std::vector<std::pair<const char*, const void*>> ports = {
      {"shotTestPort", &frame.ShotTestPart().Port()},     {"stopMotionPort", &frame.StopMotionPart().Port()},
      {"projectorWindowPort", &frame.ProjectorWindow()},  {"projectorLaunch", &frame.ProjectorLaunch().Port()},
      {"projectorCycle", &frame.ProjectorSteps().Port()}, {"countdownIndicator", &frame.Countdown()},
      {"gunMotionView", frame.GunMotionPart().View()},    {"squadWindow", &frame.SquadPart().Window()},
  };
  for (const auto& [name, port] : ports) EXPECT_NE(port, nullptr) << name;
  // The gun-motion client is the frame's own, not the do-nothing one of a frame without windows.
  EXPECT_NE(&frame.MotionClient(), &NoGunMotionClient());
  EXPECT_EQ(&frame.Walk().Port(), &frame.courseWalkWindow);
}
