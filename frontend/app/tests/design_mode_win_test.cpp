// The course designer in the main frame, in this test's own process beside bin/'s real engine and
// content, driven by mouse and key messages as a user drives it: Ctrl+E on the shipped New Layout,
// a stand dragged in and a trap placed click-click, the launch point's pane, the target pages, Save
// and Close; the anchor points and the configuration from design mode. Run by compose-views.py,
// which puts the side bar's 3D preview into the screenshots left in bin/.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/win/control_classes.h"
#include "app/win/main_frame.h"
#include "data/system_config_core.h"
#include "data/user_access_file.h"
#include "data/user_details.h"
#include "data/win/layout_services_win.h"
#include "data/world_definition.h"
#include "data_folder_aside.h"
#include "designer/game.h"
#include "designer/layout_target.h"
#include "designer/trap.h"
#include "designer/win/course_designer_panel_view.h"
#include "designer/win/course_designer_sidebar_view.h"
#include "designer/win/layout_design_view.h"
#include "designer/win/target_pages.h"
#include "designer/win/world_window.h"
#include "designer/world.h"
#include "foundation/app_data.h"
#include "foundation/controls/win/gdiplus_session.h"
#include "foundation/win/message_section.h"
#include "modes/game_target.h"
#include "modes/win/game_pictures_win.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "simulator/win/side_bar_preview_view.h"

namespace {

namespace t = vk::testing;

std::wstring DesignProgramFolder() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path);
  return p.substr(0, p.find_last_of(L'\\') + 1);
}

std::wstring DesignDataFolder() { return CommonDataFolder(L"Velkora") + L"\\"; }

bool WriteDesignFile(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
  return ok && written == bytes.size();
}

std::string ReadDesignFile(const std::wstring& path) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return {};
  std::string bytes(1 << 20, '\0');
  DWORD read = 0;
  ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(f);
  bytes.resize(read);
  return bytes;
}

const char kDesignUsers[] =
    "User name: Ann\r\nUserID: 1\r\nUser eye height: 1.6500\r\nGun name: Miroku\r\nBarrel length: 0.7600\r\n";

// The frame as start-up makes it on the shipped New Layout, on the screen (the tools follow the
// real cursor), with the access file of a start without access control.
struct DesignModeFrame {
  t::UiRecorder ui;
  CMessageLoop loop;
  std::unique_ptr<CMainFrame> frame;
  std::wstring saved = DesignDataFolder() + L"CDLayouts\\new-layout-(Custom).wdf";

  // viewState: the setting "ViewState" (bit 0: the form pane shows).
  explicit DesignModeFrame(const char* viewState = "3") {
    static bool installed = false;
    if (!installed) {
      installed = true;
      // The emulated unit, as VK2 finds it beside itself: the engine takes the module already
      // loaded under its name, so the other programs of this folder keep running without a unit.
      LoadLibraryW((DesignProgramFolder() + L"simunit\\FTD2xx.DLL").c_str());
      TheAppModule().Init(GetModuleHandleW(nullptr));
      RegisterControlClasses();
      InstallSystemLayoutServices();
    }
    const std::wstring data = DesignDataFolder();
    CreateDirectoryW(data.c_str(), nullptr);
    DeleteFileW(saved.c_str());
    WriteDesignFile(
        data + L"velkora.ini",
        std::string("ShooterToWall=3.5\r\nSuppressWarnings=1\r\nProjectionSetup=1\r\nViewState=") + viewState +
            "\r\nSoftwareRendering=0\r\nImperialMeasures=0\r\nTiltAngle=0\r\nTarget=1\r\nWDFName=new-layout.wdf\r\n");
    WriteDesignFile(data + L"velkora.usf", kDesignUsers);
    CAppData& app = TheAppData;
    LoadRootMessageSection(app.installFolder, L"eng");
    app.SetDefaults(2);
    app.BuildFilePaths();
    app.ReadIniFile();
    app.pellets.clear();
    app.shotLoads.clear();
    app.chokes.clear();
    app.clays.clear();
    app.ReadEquipmentFile();
    Users(app).DeleteAll();
    ReadUsersFile(app);
    const std::wstring access = data + L"velkora.dua";
    DeleteFileW(access.c_str());
    UserAccessFile::SetNewKeyIterations(100);
    UserAccessFile::ResetCache();
    AccessShooter ann{1, L"Ann"};
    UserAccessFile(app, &ann).CreateNew(0, {1});
    UserAccessFile::ResetCache();
    TheAppModule().AddMessageLoop(&loop);
    frame = std::make_unique<CMainFrame>();
    frame->SimulatorBinding().Load();
    RECT r{0, 0, 1200, 800};
    frame->CreateEx(nullptr, &r, WS_OVERLAPPEDWINDOW, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE);
    frame->ShowWindow(SW_SHOWNORMAL);
    frame->UpdateWindow();
    t::PumpMessages();
  }
  ~DesignModeFrame() {
    if (frame->IsWindow()) frame->DestroyWindow();
    t::PumpMessages();
    frame.reset();
    TheAppModule().RemoveMessageLoop();
    DeleteFileW(saved.c_str());
  }

  CMainFrame& Frame() { return *frame; }
  designer::CLayoutDesignView& View() { return *frame->designMode.View(); }
  designer::CCourseDesignerPanelView& Panel() { return *frame->designMode.Panel(); }
  designer::CCourseDesignerSidebarView& SideBar() { return *frame->designMode.SideBar(); }
  designer::World& World() { return View().GetWorld(); }

  // A key as the message loop gives it to the frame's filter.
  bool Key(HWND target, std::initializer_list<int> modifiers, int key) {
    BYTE savedKeys[256];
    GetKeyboardState(savedKeys);
    BYTE state[256] = {};
    for (int k : modifiers) state[k] = 0x80;
    SetKeyboardState(state);
    MSG msg{target, WM_KEYDOWN, static_cast<WPARAM>(key), 1, 0, {0, 0}};
    const bool taken = frame->PreTranslateMessage(&msg) != FALSE;
    SetKeyboardState(savedKeys);
    t::PumpMessages();
    return taken;
  }
  // The cursor over a world point of the canvas.
  POINT CursorAt(PlanPoint at) {
    const designer::ClientPoint c = World().WorldToClient(at.x, at.y);
    POINT p{c.x, c.y};
    ::ClientToScreen(View().GetCanvas().m_hWnd, &p);
    SetCursorPos(p.x, p.y);
    return p;
  }
  // The cursor over a window's middle.
  void CursorOver(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // A press on a tool's picture, as the mouse gives it.
  void PressTool(int control) {
    HWND picture = Panel().GetDlgItem(control);
    CursorOver(picture);
    SendMessageW(picture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  }
  // The panel holds the capture while a tool is out.
  void PanelMouse(UINT message, PlanPoint at) {
    const POINT screen = CursorAt(at);
    POINT client = screen;
    ScreenToClient(Panel().m_hWnd, &client);
    SendMessageW(Panel().m_hWnd, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(client.x, client.y));
  }
  // A click on an object's window at a world point, then the release to whoever took the capture.
  void ClickObject(designer::WorldObject& object, PlanPoint at) {
    const POINT screen = CursorAt(at);
    HWND window = View().GetCanvas().WindowOf(object);
    ASSERT_NE(window, nullptr);
    // The object finds the part of it under the cursor as the mouse comes over it.
    SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    SendMessageW(window, WM_MOUSEMOVE, 0, 0);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    HWND capture = GetCapture();
    SendMessageW(capture != nullptr ? capture : window, WM_LBUTTONUP, 0, 0);
    t::PumpMessages();
  }
  // A click on empty canvas: nothing selected.
  void ClickEmpty(PlanPoint at) {
    CursorAt(at);
    HWND canvas = View().GetCanvas().m_hWnd;
    SendMessageW(canvas, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    HWND capture = GetCapture();
    SendMessageW(capture != nullptr ? capture : canvas, WM_LBUTTONUP, 0, 0);
    t::PumpMessages();
  }
  std::vector<designer::WorldObject*> Stands() { return World().ObjectsOfKind(designer::kKindStand); }
  std::vector<designer::WorldObject*> Traps() { return World().ObjectsOfKind(designer::kKindTrap); }
  // The window of the target picker that catches the clicks over the design view.
  HWND Catcher() {
    for (HWND w = GetWindow(View().m_hWnd, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
      wchar_t name[64] = L"";
      GetClassNameW(w, name, 64);
      if (std::wstring(name) != L"Overlay" && std::wstring(name) != L"VkDesignerWorld" && IsWindowVisible(w)) return w;
    }
    return nullptr;
  }
  bool SectionShown(int id) {
    CAccordionSectionHeader* section = frame->sidePanel.FindSection(id);
    return section != nullptr && section->IsWindowVisible();
  }
  // The side panel's sections not hidden, by the accordion's own state.
  std::vector<int> SectionsKeptShown() {
    std::vector<int> shown;
    for (int id = 0; id < 10; ++id)
      if (frame->sidePanel.IsSectionShown(id)) shown.push_back(id);
    return shown;
  }
};

std::wstring MenuText(HMENU menu, UINT item, UINT flags) {
  wchar_t text[128] = L"";
  GetMenuStringW(menu, item, text, 128, flags);
  return text;
}

std::wstring DesignText(UINT id) {
  CMessageSection design;
  design.LoadSubSection(RootMessageSection, L"LayoutDesign");
  const wchar_t* text = design.GetText(id);
  return text != nullptr ? text : L"";
}

std::wstring ClassOf(HWND w) {
  wchar_t name[64] = L"";
  GetClassNameW(w, name, 64);
  return name;
}

TEST(DesignModeInTheFrame, ToolsPanesPagesSaveAndCloseByMouseAndKeys) {
  DesignModeFrame f;
  CMainFrame& frame = f.Frame();
  ASSERT_NE(frame.CurrentLayout().DisciplineFlags() & 0x80000, 0U) << "the shipped New Layout is editable";
  ASSERT_TRUE(frame.SimulatorOpened()) << "the emulated unit did not open";
  const HMENU mainMenu = frame.commandBar.GetMenu();

  // Ctrl+E: design mode.
  ASSERT_TRUE(f.Key(frame.m_hWnd, {VK_CONTROL}, 'E'));
  ASSERT_TRUE(frame.designMode.IsOpen());
  HWND view = frame.designMode.ViewWindow();
  ASSERT_EQ(view, f.View().m_hWnd);
  EXPECT_EQ(ClassOf(view), L"LayoutDesignView");
  EXPECT_TRUE(IsWindowVisible(view));
  RECT area{};
  GetClientRect(view, &area);
  EXPECT_GT(area.right, 300);
  EXPECT_GT(area.bottom, 200);
  EXPECT_EQ(frame.designMode.PanelWindow(), f.Panel().m_hWnd);
  EXPECT_TRUE(IsWindowVisible(frame.designMode.PanelWindow()));
  EXPECT_FALSE(frame.mainForm.IsWindowVisible());
  EXPECT_FALSE(frame.MainView().IsWindowVisible());
  EXPECT_TRUE(f.SectionShown(6));
  EXPECT_EQ(frame.sidePanel.GetExpandedSectionId(), 6);
  for (int hidden : {1, 2, 3, 4, 5, 7}) EXPECT_FALSE(f.SectionShown(hidden)) << hidden;
  const HMENU designMenu = frame.designMode.DesignMenu();
  ASSERT_NE(designMenu, nullptr);
  EXPECT_EQ(frame.commandBar.GetMenu(), designMenu);
  EXPECT_EQ(MenuText(designMenu, 0, MF_BYPOSITION), DesignText(500));
  EXPECT_EQ(MenuText(designMenu, 32955, MF_BYCOMMAND), DesignText(501));
  EXPECT_EQ(MenuText(designMenu, 32968, MF_BYCOMMAND), DesignText(503));
  EXPECT_STREQ(frame.statusBar.GetPaneText(ID_DEFAULT_PANE), RootMessageSection.GetText(465));
  wchar_t title[128] = L"";
  frame.GetWindowTextW(title, 128);
  EXPECT_NE(std::wstring(title).find(L"new layout (Custom)"), std::wstring::npos) << t::Utf8(title);
  EXPECT_EQ(f.SideBar().OpenPane(), 311);
  ASSERT_EQ(f.Stands().size(), 1U);
  ASSERT_EQ(f.Traps().size(), 1U);

  // A stand dragged from its tool onto the canvas.
  f.PressTool(1600);
  EXPECT_EQ(GetCapture(), f.Panel().m_hWnd);
  f.PanelMouse(WM_MOUSEMOVE, {-6, -4});
  EXPECT_EQ(f.Panel().Core().GetDragState(), 2);
  f.PanelMouse(WM_LBUTTONUP, {-6, -4});
  t::PumpMessages();
  EXPECT_EQ(GetCapture(), nullptr);
  ASSERT_EQ(f.Stands().size(), 2U);
  PlanPoint placed = f.Stands()[1]->GetPosition2D();
  EXPECT_NEAR(placed.x, -6, 0.5);
  EXPECT_NEAR(placed.y, -4, 0.5);

  // Ctrl+Z reaches the view (the stand goes), Ctrl+Y brings it back.
  ASSERT_TRUE(f.Key(view, {VK_CONTROL}, 'Z'));
  EXPECT_EQ(f.Stands().size(), 1U);
  ASSERT_TRUE(f.Key(view, {VK_CONTROL}, 'Y'));
  ASSERT_EQ(f.Stands().size(), 2U);

  // A trap: its tool clicked, then a click on the canvas.
  f.PressTool(1599);
  SendMessageW(f.Panel().m_hWnd, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(f.Panel().Core().GetDragState(), 1);
  EXPECT_EQ(GetCapture(), f.Panel().m_hWnd);
  f.PanelMouse(WM_MOUSEMOVE, {-6, 10});
  f.PanelMouse(WM_LBUTTONDOWN, {-6, 10});
  f.PanelMouse(WM_LBUTTONUP, {-6, 10});
  t::PumpMessages();
  ASSERT_EQ(f.Traps().size(), 2U);
  auto* trap = dynamic_cast<designer::Trap*>(f.Traps()[1]);
  ASSERT_NE(trap, nullptr);
  EXPECT_NEAR(trap->GetPosition2D().x, -6, 0.5);
  EXPECT_NEAR(trap->GetPosition2D().y, 10, 0.5);
  EXPECT_EQ(GetFocus(), view) << "a clicked tool gives the focus back to the view";

  // Its body clicked: pane 315, whose edits go into the trap and its "#Clay" line.
  f.ClickEmpty({20, -10});
  EXPECT_EQ(f.SideBar().OpenPane(), 311);
  f.ClickObject(*trap, trap->GetPosition2D());
  ASSERT_EQ(f.SideBar().OpenPane(), 315);
  HWND pane = f.SideBar().GetPaneWindow();
  ASSERT_NE(pane, nullptr);
  t::PumpMessages();
  EXPECT_TRUE(IsWindowVisible(pane));
  SetDlgItemTextW(pane, 1433, L"High: \"left\"");
  EXPECT_EQ(trap->GetName(), CString(L"High- ''left''"));
  const int clays = static_cast<int>(SendDlgItemMessageW(pane, 1138, CB_GETCOUNT, 0, 0));
  ASSERT_GE(clays, 2);
  wchar_t clay[64] = L"";
  // A flying clay other than the standard one (item 0).
  SendDlgItemMessageW(pane, 1138, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(clay));
  t::SelectComboIndex(pane, 1138, 1);
  ASSERT_TRUE(trap->ClayName().has_value());
  EXPECT_EQ(*trap->ClayName(), CString(clay));
  t::SelectComboIndex(pane, 1139, 1);
  ASSERT_TRUE(trap->ClayColour().has_value());
  EXPECT_EQ(*trap->ClayColour(), 0x0080FFU);
  f.ui.AnswerColour(RGB(0, 0, 255));
  HWND swatch = GetDlgItem(pane, 1712);
  ASSERT_TRUE(IsWindowVisible(swatch));
  SendMessageW(swatch, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  SendMessageW(swatch, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  EXPECT_EQ(*trap->ClayColour(), 0xFF0000U);
  const CString clayLine = CString(L"#Clay 2, ") + clay + L",ff0000";
  EXPECT_NE(f.World().WriteLayout().Find(clayLine), -1) << f.World().WriteLayout().ToUtf8();

  // With the trap selected the preview shows its flight: the screenshot's 3D view is not blank.
  std::string problem;
  EXPECT_TRUE(t::SaveScreenshotWithViews(frame.m_hWnd, L"VkGraphView", "design_mode_trap.png", &problem)) << problem;

  // Its aim clicked: the launch configuration's pane 317.
  f.ClickEmpty({20, -10});
  f.ClickObject(*trap, trap->GetAimHandle());
  EXPECT_EQ(f.SideBar().OpenPane(), 317);
  ASSERT_NE(f.SideBar().GetPaneWindow(), nullptr);
  EXPECT_TRUE(IsWindowVisible(f.SideBar().GetPaneWindow()));

  // A target made through the pages: the new stand and the new trap.
  f.ClickEmpty({20, -10});
  ASSERT_EQ(f.SideBar().OpenPane(), 311);
  t::Click(f.SideBar().GetPaneWindow(), designer::IDC_TARGETS_NEW);
  t::PumpMessages();
  ASSERT_EQ(f.SideBar().OpenPane(), 312);
  HWND catcher = f.Catcher();
  ASSERT_NE(catcher, nullptr);
  for (designer::WorldObject* picked : {f.Stands()[1], f.Traps()[1]}) {
    f.CursorAt(picked->GetPosition2D());
    SendMessageW(catcher, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageW(catcher, WM_LBUTTONUP, 0, 0);
  }
  HWND page = f.SideBar().GetPaneWindow();
  ASSERT_TRUE(t::IsEnabled(page, designer::IDC_PICK_NEXT));
  t::Click(page, designer::IDC_PICK_NEXT);
  t::PumpMessages();
  ASSERT_EQ(f.SideBar().OpenPane(), 314);
  page = f.SideBar().GetPaneWindow();
  t::SetText(page, designer::IDC_FINAL_NAME, L"High left");
  t::Click(page, designer::IDC_FINAL_FINISH);
  t::PumpMessages();
  EXPECT_EQ(f.SideBar().OpenPane(), 311);
  ASSERT_EQ(f.World().GetTargetCount(), 2);
  EXPECT_EQ(f.World().GetTarget(2)->GetName(), CString(L"High left"));
  EXPECT_TRUE(t::SaveScreenshotWithViews(frame.m_hWnd, L"VkGraphView", "design_mode_target.png", &problem)) << problem;

  // Save: UTF-8 without a mark in "CDLayouts\", read back by the frame's layout reader.
  t::Click(f.Panel().m_hWnd, designer::CCourseDesignerPanelView::kSave);
  const std::string bytes = ReadDesignFile(f.saved);
  ASSERT_FALSE(bytes.empty());
  EXPECT_NE(static_cast<unsigned char>(bytes[0]), 0xEF);
  EXPECT_EQ(bytes.substr(0, 10), "#Version 4");
  EXPECT_NE(bytes.find("\"High- ''left''\""), std::string::npos) << bytes;
  EXPECT_NE(bytes.find(t::Utf8(clayLine.GetString())), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("#Target \"High left\""), std::string::npos) << bytes;
  {
    CWorldDefinition read(TheAppData);
    ASSERT_EQ(read.Load(f.saved.c_str(), 0), CWorldDefinition::kLoadOk);
    EXPECT_EQ(read.GetStandCount(), 2);
    EXPECT_EQ(read.GetTrapCount(), 2);
    EXPECT_EQ(read.GetTargetCount(), 2);
  }
  EXPECT_TRUE(f.ui.boxes().empty());

  // Close: saved and unchanged, so no question; the frame loads it and has its menu back.
  t::Click(f.Panel().m_hWnd, designer::CCourseDesignerPanelView::kClose);
  t::PumpMessages();
  EXPECT_TRUE(f.ui.boxes().empty()) << t::Utf8(f.ui.boxes()[0].text);
  EXPECT_FALSE(frame.designMode.IsOpen());
  EXPECT_FALSE(IsWindow(view));
  EXPECT_EQ(frame.designMode.ViewWindow(), nullptr);
  EXPECT_EQ(frame.CurrentLayoutPath().CompareNoCase(f.saved.c_str()), 0)
      << t::Utf8(frame.CurrentLayoutPath().GetString());
  EXPECT_EQ(frame.CurrentLayout().GetTargetCount(), 2);
  EXPECT_EQ(frame.CurrentLayout().GetTrapCount(), 2);
  EXPECT_EQ(frame.commandBar.GetMenu(), mainMenu);
  EXPECT_TRUE(frame.MainView().IsWindowVisible());
  EXPECT_FALSE(f.SectionShown(6));

  // Opened again: the World reads the saved file back; the menu is not loaded a second time.
  ASSERT_TRUE(f.Key(frame.m_hWnd, {VK_CONTROL}, 'E'));
  ASSERT_TRUE(frame.designMode.IsOpen());
  EXPECT_EQ(frame.designMode.MenuLoads(), 1);
  EXPECT_EQ(f.Stands().size(), 2U);
  ASSERT_EQ(f.Traps().size(), 2U);
  EXPECT_EQ(f.World().GetTargetCount(), 2);
  auto* reread = dynamic_cast<designer::Trap*>(f.Traps()[1]);
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->GetName(), CString(L"High- ''left''"));
  ASSERT_TRUE(reread->ClayColour().has_value());
  EXPECT_EQ(*reread->ClayColour(), 0xFF0000U);
  ASSERT_TRUE(reread->ClayName().has_value());
  EXPECT_EQ(*reread->ClayName(), CString(clay));
  // Closed unchanged: the trap placed new was written by its apex and read back by speed and
  // angle, yet nothing was edited, so no question.
  t::Click(f.Panel().m_hWnd, designer::CCourseDesignerPanelView::kClose);
  t::PumpMessages();
  EXPECT_FALSE(frame.designMode.IsOpen());
  EXPECT_TRUE(f.ui.boxes().empty()) << t::Utf8(f.ui.boxes()[0].text);
}

// The anchor points and the configuration run their real dialogs from design mode: Cancel and
// OK; the configuration's imperial units reach status pane 12000; the designer stays.
TEST(DesignModeInTheFrame, AnchorPointsAndConfigurationRunTheirDialogsOkAndCancel) {
  DesignModeFrame f;
  CMainFrame& frame = f.Frame();
  ASSERT_TRUE(f.Key(frame.m_hWnd, {VK_CONTROL}, 'E'));
  ASSERT_TRUE(frame.designMode.IsOpen());

  for (int button : {IDCANCEL, IDOK}) {
    f.ui.Drive([button](HWND dlg) { return t::Click(dlg, button); });
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(32908, 0), 0);
    ASSERT_FALSE(f.ui.modals().empty());
    EXPECT_EQ(f.ui.modals().back().resource, 260U) << button;
  }
  EXPECT_EQ(f.ui.modals().size(), 2U);
  EXPECT_TRUE(frame.designMode.IsOpen());
  EXPECT_TRUE(IsWindowVisible(frame.designMode.ViewWindow()));

  f.ui.Drive([](HWND dlg) {
    t::SetText(dlg, kCfgShooterToWall, L"4.00");
    return t::Click(dlg, IDCANCEL);
  });
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32796, 0), 0);
  ASSERT_EQ(f.ui.modals().size(), 3U);
  EXPECT_EQ(f.ui.modals()[2].resource, 204U);
  EXPECT_FLOAT_EQ(TheAppData.ShooterToWall, 3.5F);
  EXPECT_STREQ(frame.statusBar.GetPaneText(kPaneUnits), RootMessageSection.GetText(15));

  f.ui.Drive([](HWND dlg) {
    t::Click(dlg, kCfgAdvanced);
    return t::Click(dlg, IDOK);
  });
  f.ui.Drive([](HWND dlg) {
    t::Click(dlg, kAdvImperial);
    return t::Click(dlg, IDOK);
  });
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32796, 0), 0);
  t::PumpMessages();
  ASSERT_EQ(f.ui.modals().size(), 5U);
  EXPECT_EQ(f.ui.modals()[3].resource, 204U);
  EXPECT_EQ(f.ui.modals()[4].resource, 238U);
  EXPECT_EQ(TheAppData.ImperialMeasures, 1);
  EXPECT_STREQ(frame.statusBar.GetPaneText(kPaneUnits), RootMessageSection.GetText(16));
  // The designer keeps the view area and the form pane.
  EXPECT_TRUE(frame.designMode.IsOpen());
  EXPECT_TRUE(IsWindowVisible(frame.designMode.ViewWindow()));
  EXPECT_TRUE(IsWindowVisible(frame.designMode.PanelWindow()));
  EXPECT_FALSE(frame.mainForm.IsWindowVisible());
  EXPECT_FALSE(frame.MainView().IsWindowVisible());
  EXPECT_TRUE(t::SaveScreenshot(frame.m_hWnd, "design_mode_after_configuration.png"));

  // Closed unchanged: no question.
  t::Click(frame.designMode.PanelWindow(), designer::CCourseDesignerPanelView::kClose);
  t::PumpMessages();
  EXPECT_FALSE(frame.designMode.IsOpen());
  TheAppData.ImperialMeasures = 0;
}

// F8 hides the side panel, Ctrl+E opens design mode and, pressed again inside it, changes
// nothing; the designer's close (its question answered No) and F8 again: the panel has the
// sections it had, the same one open, with the form pane and without.
TEST(DesignModeInTheFrame, TheSidePanelsSectionsComeBackAsTheyWereAfterF8AndCtrlETwice) {
  for (const char* viewState : {"3", "2"}) {
    SCOPED_TRACE(viewState);
    DesignModeFrame f(viewState);
    CMainFrame& frame = f.Frame();
    CAccordionWindow& side = frame.sidePanel;
    const std::vector<int> before = f.SectionsKeptShown();
    const int expanded = side.GetExpandedSectionId();
    ASSERT_GE(before.size(), 3U);
    ASSERT_NE(expanded, FrameDesignMode::kDesignerSection);
    ASSERT_TRUE(side.IsWindowVisible());

    ASSERT_TRUE(f.Key(frame.m_hWnd, {}, VK_F8));
    ASSERT_FALSE(side.IsWindowVisible());
    ASSERT_TRUE(f.Key(frame.m_hWnd, {VK_CONTROL}, 'E'));
    ASSERT_TRUE(frame.designMode.IsOpen());
    const HWND view = frame.designMode.ViewWindow();
    EXPECT_TRUE(side.IsSectionShown(FrameDesignMode::kDesignerSection));
    for (int hidden : {1, 2, 3, 4, 5, 7}) EXPECT_FALSE(side.IsSectionShown(hidden)) << hidden;
    f.Key(frame.m_hWnd, {VK_CONTROL}, 'E');
    EXPECT_EQ(frame.designMode.ViewWindow(), view);

    f.ui.Answer(IDNO);
    t::Click(frame.designMode.PanelWindow(), designer::CCourseDesignerPanelView::kClose);
    t::PumpMessages();
    ASSERT_FALSE(frame.designMode.IsOpen());
    EXPECT_FALSE(side.IsWindowVisible());  // still as F8 left it
    ASSERT_TRUE(f.Key(frame.m_hWnd, {}, VK_F8));
    ASSERT_TRUE(side.IsWindowVisible());
    EXPECT_EQ(f.SectionsKeptShown(), before);
    EXPECT_EQ(side.GetExpandedSectionId(), expanded);
    for (int id : before) EXPECT_TRUE(f.SectionShown(id)) << id;
  }
}

// The title window hidden for design mode stays hidden when the frame is resized, or minimised and
// restored, meanwhile, and comes back with the designer's close.
TEST(DesignModeInTheFrame, TheTitleWindowStaysHiddenThroughResizeOrMinimiseUntilTheClose) {
  for (const bool minimise : {false, true}) {
    SCOPED_TRACE(minimise ? "minimised" : "resized");
    DesignModeFrame f;
    CMainFrame& frame = f.Frame();
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(32856, 0), 0);  // the title window shown
    ASSERT_TRUE(frame.standWindow.IsWindowVisible());
    ASSERT_TRUE(f.Key(frame.m_hWnd, {VK_CONTROL}, 'E'));
    ASSERT_TRUE(frame.designMode.IsOpen());
    EXPECT_FALSE(frame.standWindow.IsWindowVisible());

    if (minimise) {
      frame.ShowWindow(SW_MINIMIZE);
      t::PumpMessages();
      ASSERT_TRUE(frame.IsIconic());
      frame.ShowWindow(SW_RESTORE);
      t::PumpMessages();
      ASSERT_FALSE(frame.IsIconic());
    } else {
      frame.SetWindowPos(nullptr, 0, 0, 1100, 760, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      t::PumpMessages();
    }
    EXPECT_FALSE(frame.standWindow.IsWindowVisible());
    EXPECT_TRUE(frame.designMode.IsOpen());

    f.ui.Answer(IDNO);
    t::Click(frame.designMode.PanelWindow(), designer::CCourseDesignerPanelView::kClose);
    t::PumpMessages();
    ASSERT_FALSE(frame.designMode.IsOpen());
    EXPECT_TRUE(frame.standWindow.IsWindowVisible());
  }
}

// The title window hides with design mode and comes back with its close; a user's game list
// gives the game points their kinds; a game point's flight made with the game page's "+" is drawn
// in the side bar's preview, and a target of it launched for viewing is played by the frame.
TEST(DesignModeInTheFrame, TheTitleWindowGameKindsGamePreviewAndGameLaunch) {
  TheAppData.language = L"eng";  // the names of the list's kinds are chosen by it
  static WinGameModes gameModes(TheAppData);
  vk::controls::EnsureGdiplusStarted();
  designer::RegisterGameKind(gameModes.Context());
  CreateDirectoryW(DesignDataFolder().c_str(), nullptr);
  const std::wstring gameList = DesignDataFolder() + L"velkora.game";
  ASSERT_TRUE(WriteDesignFile(gameList,
                              "# the club's birds\r\n[grouse]\r\nname=eng=Grouse;ger=Birkhuhn\r\nimage=pheasantlr\r\n"
                              "frames=8\r\nhr=0.07\r\ncx=0.5\r\n[hare]\r\nname=Hare\r\nimage=rabbit\r\nhr=0.1\r\n"));
  DesignModeFrame f;
  CMainFrame& frame = f.Frame();
  frame.SendMessage(WM_COMMAND, MAKEWPARAM(32856, 0), 0);  // the title window shown
  ASSERT_TRUE(frame.standWindow.IsWindowVisible());
  // Its view shows the layout (a view that never drew would be blank).
  std::string problem;
  EXPECT_TRUE(t::SaveScreenshotWithViews(frame.standWindow, L"VkGraphView", "stand_window.png", &problem)) << problem;
  ASSERT_TRUE(f.Key(frame.m_hWnd, {VK_CONTROL}, 'E'));
  ASSERT_TRUE(frame.designMode.IsOpen());
  EXPECT_FALSE(frame.standWindow.IsWindowVisible());

  // A game point: the page offers the list's kinds, in the program's language.
  designer::WorldObject* game = f.World().AddObject(std::make_unique<designer::Game>(), false);
  ASSERT_NE(game, nullptr);
  game->MoveTo(0, 15, 1);
  f.World().GetSelection().SelectOnly(game, false);
  t::PumpMessages();
  ASSERT_EQ(f.SideBar().OpenPane(), 339);
  HWND page = f.SideBar().GetPaneWindow();
  ASSERT_NE(page, nullptr);
  HWND kinds = GetDlgItem(page, 1138);
  ASSERT_EQ(SendMessageW(kinds, CB_GETCOUNT, 0, 0), 2);
  wchar_t text[64] = L"";
  SendMessageW(kinds, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::wstring(text), L"Grouse");
  SendMessageW(kinds, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::wstring(text), L"Hare");
  EXPECT_EQ(std::wstring(static_cast<designer::Game*>(game)->GetTargetName().GetString()), L"rabbit");

  // "+": a flight, drawn in the preview; the page's hint that it cannot be shown stays hidden.
  auto* preview = dynamic_cast<CSideBarPreviewView*>(f.SideBar().GetPreview());
  ASSERT_NE(preview, nullptr);
  t::Click(page, 1759);
  t::PumpMessages();
  ASSERT_TRUE(game->IsDefined());
  EXPECT_EQ(preview->View().Objects().PreviewIds().size(), 1U);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 1769)));
  EXPECT_TRUE(t::SaveScreenshotWithViews(frame.m_hWnd, L"VkGraphView", "design_mode_game_preview.png", &problem))
      << problem;

  // A target of the game point, launched for viewing: the frame plays it into the unit.
  ASSERT_FALSE(f.Stands().empty());
  designer::LayoutTarget target(&f.World());
  target.SetStand(f.Stands()[0]);
  target.SetGameLauncher(1, game);
  EXPECT_EQ(f.SideBar().LaunchTarget(target), 0);
  EXPECT_EQ(frame.CycleState().flightsLaunched, 1);
  EXPECT_EQ(frame.CycleState().trapA, designer::kGamePreviewTrap);
  // The frame follows it as a game target (its projector launch too), with the point's kind; it
  // stays whole when the designer deletes the point.
  auto* bird = dynamic_cast<CGameTarget*>(frame.GetGameTarget(0));
  ASSERT_NE(bird, nullptr);
  EXPECT_EQ(std::wstring(bird->GetImageName().GetString()), L"rabbit");
  EXPECT_TRUE(bird->HasFlight());
  frame.StopTarget();
  target.SetGameLauncher(1, nullptr);
  f.World().RemoveObject(game);
  EXPECT_EQ(dynamic_cast<CGameTarget*>(frame.GetGameTarget(0)), bird);
  EXPECT_EQ(std::wstring(bird->GetImageName().GetString()), L"rabbit");

  // Closed (its question answered Yes, the layout saved): the title window is back.
  t::Click(f.Panel().m_hWnd, designer::CCourseDesignerPanelView::kClose);
  t::PumpMessages();
  EXPECT_FALSE(frame.designMode.IsOpen());
  EXPECT_TRUE(frame.standWindow.IsWindowVisible());
  EXPECT_TRUE(frame.MainView().IsWindowVisible());
  DeleteFileW(gameList.c_str());
}

}  // namespace
