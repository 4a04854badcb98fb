#include "app/win/main_frame.h"

#include "app/frame_routing.h"
#include "data/user_access_file.h"
#include "data/user_details.h"
#include "foundation/win/show_help.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "simulator/sim_events.h"

namespace {

CMainFrame* g_frame = nullptr;
HWND g_frameWindow = nullptr;

constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr DWORD kBarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | CCS_NODIVIDER | CCS_NORESIZE |
                            CCS_NOPARENTALIGN | TBSTYLE_FLAT;
constexpr int kSidePanelWidth = 260;
constexpr int kRoomLayoutHeight = 180;

HICON LoadFrameIcon(int id) {
  return static_cast<HICON>(
      ::LoadImageW(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
}

}  // namespace

CMainFrame::CMainFrame() : FrameCore(TheAppData, *this, m_views, *this, *this), sidePanel(this), m_views(TheAppData) {}

CMainFrame::~CMainFrame() {
  if (g_frame == this) {
    g_frame = nullptr;
    g_frameWindow = nullptr;
  }
}

CMainFrame* CMainFrame::Instance() { return g_frame; }
HWND CMainFrame::InstanceWindow() { return g_frameWindow; }

CString CMainFrame::RootText(int n) const { return RootMessageSection.GetText(static_cast<UINT>(n)); }

void CMainFrame::BuildBars() {
  CAppData& app = App();
  // Command bar with the menu whose placeholder texts became root messages.
  commandBar.Create(m_hWnd, nullptr, kBarStyle | TBSTYLE_LIST);
  mainMenu = GetMenu();
  if (mainMenu) RootMessageSection.SetMenuTexts(mainMenu);
  commandBar.AttachMenu(mainMenu);
  commandBar.LoadImages(IDR_MAINFRAME);
  SetMenu(nullptr);

  m_toolBar = CreateSimpleToolBarCtrl(m_hWnd, IDR_MAINFRAME, FALSE, kBarStyle | TBSTYLE_TOOLTIPS);
  if (CreateSimpleReBar(VK_SIMPLE_REBAR_NOBORDER_STYLE)) {
    AddSimpleReBarBand(commandBar.m_hWnd);
    if (m_toolBar) {
      AddSimpleReBarBand(m_toolBar, nullptr, TRUE);
      CReBarCtrl rebar(m_hWndToolBar);
      rebar.ShowBand(rebar.IdToIndex(VK_IDW_FIRST_BAND + 1), FALSE);
    }
  }

  statusBar.Create(m_hWnd, L"");
  m_hWndStatusBar = statusBar.m_hWnd;
  const int panes[] = {kPaneDefault, kPaneViewMode, kPaneUnits, kPaneEmpty1, kPaneSimulator, kPaneEmpty2};
  statusBar.SetPanes(panes, 6, false);
  const struct {
    int id, width;
  } widths[] = {{kPaneViewMode, 200}, {kPaneUnits, 120}, {kPaneEmpty1, 60}, {kPaneSimulator, 30}, {kPaneEmpty2, 30}};
  for (const auto& w : widths) statusBar.SetPaneWidth(w.id, w.width);
  statusBar.SetPaneText(kPaneUnits, RootText(app.ImperialMeasures ? 16 : 15));

  if (m_toolBar) UIAddToolBar(m_toolBar);
  UIAddStatusBar(statusBar.m_hWnd);
  const ViewStateLayout view = ViewStateEffects(app.ViewState);
  UISetCheck(ID_VIEW_TOOLBAR, view.formPane);
  UISetCheck(ID_VIEW_STATUS_BAR, view.statusBar);
}

void CMainFrame::BuildViews() {
  CAppData& app = App();
  formSplitter.Create(m_hWnd, nullptr, nullptr, kChildStyle, WS_EX_CLIENTEDGE);
  formSplitter.SetSplitterExtendedStyle(SPLIT_NONINTERACTIVE);
  mainForm.Create(formSplitter, nullptr, nullptr, WS_CHILD | WS_CLIPCHILDREN);
  testPlateForm.Create(formSplitter, nullptr, nullptr, WS_CHILD);
  exerciseForm.Create(formSplitter, nullptr, nullptr, WS_CHILD);
  targetPracticePanel.Create(formSplitter, nullptr, nullptr, WS_CHILD);
  riflePanel.Create(formSplitter, nullptr, nullptr, WS_CHILD);
  if (ViewStateEffects(app.ViewState).formPane) mainForm.ShowWindow(SW_SHOW);

  sideSplitter.Create(formSplitter, nullptr, nullptr, kChildStyle);
  sideSplitter.SetSplitterExtendedStyle(SPLIT_NONINTERACTIVE);
  viewSplitter.Create(sideSplitter, nullptr, nullptr, kChildStyle);
  viewSplitter.SetSplitterExtendedStyle(SPLIT_NONINTERACTIVE);

  m_views.mainView.Create(viewSplitter, nullptr, nullptr, kChildStyle);
  m_views.secondView.Create(viewSplitter, nullptr, nullptr, kChildStyle);
  viewSplitter.SetSplitterPanes(m_views.mainView, m_views.secondView);
  m_views.secondView.ShowWindow(SW_HIDE);
  viewSplitter.SetSinglePaneMode(SPLIT_PANE_LEFT);
}

void CMainFrame::PlaceStandWindow() {
  CAppData& app = App();
  RECT frame;
  GetWindowRect(&frame);
  const WindowBox r =
      StandWindowRect(WindowBox{frame.left, frame.top, frame.right, frame.bottom}, app.FrontViewLeft, app.FrontViewTop);
  RECT place{r.left, r.top, r.right, r.bottom};
  standWindow.Create(m_hWnd, &place, RootText(20), WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW);
  m_views.standView.Create(standWindow, nullptr, nullptr, kChildStyle);
  standWindow.SetView(m_views.standView.m_hWnd);
}

void CMainFrame::BuildSidePanel() {
  CAppData& app = App();
  sidePanel.SetImageFolder(app.installFolder);
  sidePanel.Create(sideSplitter, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
  roomLayoutWindow.Create(sidePanel, nullptr, nullptr, WS_CHILD);
  sidePanel.AddSection(&roomLayoutWindow, RootText(43), kSectionRoomLayout, 5, false);
  sidePanel.SetSectionHeight(kSectionRoomLayout, kRoomLayoutHeight);
  targetToolsPanel.Create(sidePanel, nullptr, nullptr, WS_CHILD);
  sidePanel.AddSection(&targetToolsPanel, RootText(40), kSectionTargetTools, 0, false);
  sideSplitter.SetSplitterPanes(sidePanel, viewSplitter);
  sideSplitter.SetSplitterPos(kSidePanelWidth);

  coachingSideBar.Create(sidePanel, nullptr, nullptr, WS_CHILD);
  if (app.ShowCoaching != 0) sidePanel.AddSection(&coachingSideBar, RootText(47), kSectionCoaching, 0, false);
  squadShootersWindow.Create(sidePanel, nullptr, nullptr, WS_CHILD);
  sidePanel.AddSection(&squadShootersWindow, RootText(41), kSectionSquad, 2, false);
  scoreCardView.Create(sidePanel, nullptr, nullptr, WS_CHILD);
  // The section's print, save and upload buttons wait for results output.
  sidePanel.AddSection(&scoreCardView, RootText(42), kSectionScoreCard, 0, false);
  rovAzovezView.Create(sidePanel, nullptr, nullptr, WS_CHILD);
  sidePanel.AddSection(&rovAzovezView, RootText(46), kSectionGunMotion, 0x20000, false);
  if (app.ShowConfigTree > 0) {
    configurationTree = std::make_unique<CConfigurationTreeView>();
    configurationTree->Create(sidePanel, nullptr, nullptr, WS_CHILD);
    sidePanel.AddSection(configurationTree.get(), RootText(44), kSectionConfiguration, 0, false);
  }

  const SideBarLayout side = SideBarStateEffects(app.SideBarState);
  sidePanel.ExpandSection(side.expandedSection);
  UISetCheck(ID_VIEW_SIDE_PANEL, side.panelShown);
}

LRESULT CMainFrame::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  CAppData& app = App();
  BuildBars();     // steps 1 to 5
  g_frame = this;  // step 6
  g_frameWindow = m_hWnd;
  SimEventState::Instance().SetMainWindow(m_hWnd, this);
  BuildViews();        // steps 7 to 11
  PlaceStandWindow();  // step 12
  UISetText(ID_VIEW_STAND, RootText(standWindow.IsWindowVisible() ? 253 : 252));
  ::SetPropW(m_hWnd, kMainWindowProperty, reinterpret_cast<HANDLE>(1));  // step 13

  if (!OpenSimulatorAndShooter()) return 0;  // steps 14 to 22
  SimEventState::Instance().SetEventWindow(m_hWnd);
  if (!ChooseStartLayout()) return 0;  // steps 23 and 24
  m_views.Render(FrameViewsPort::kMainView, 2);
  m_views.Render(FrameViewsPort::kSecondView, 2);
  m_views.Render(FrameViewsPort::kStandView, 2);
  ReloadCurrentLayout(0);
  if (currentUser) currentUser->LoadHoldPoints(layout);
  m_views.SetSceneTime();

  BuildSidePanel();  // steps 25 to 27
  const ViewStateLayout view = ViewStateEffects(app.ViewState);
  formSplitter.SetSplitterPanes(mainForm, sideSplitter);  // step 28
  if (!view.statusBar) statusBar.ShowWindow(SW_HIDE);
  m_hWndClient = formSplitter;
  UpdateLayout();
  sideSplitter.SetSplitterPos(kSidePanelWidth);
  if (!simulatorOpen) {  // step 29
    UIEnable(ID_SIMULATOR_CONNECT, FALSE);
    UIEnable(ID_SIMULATOR_CALIBRATE, FALSE);
    linkStatusIcon = LoadFrameIcon(IDI_NO_SIMULATOR);
    statusBar.SetPaneIcon(kPaneSimulator, linkStatusIcon);
  }
  if (view.formPane)  // step 30
    formSplitter.SetSplitterPos(view.formPaneHeight);
  else
    formSplitter.SetSinglePaneMode(SPLIT_PANE_BOTTOM);

  const int target = app.Target <= layout.GetTargetCount() ? app.Target : 0;  // step 31
  SelectTarget(target, -1);
  ToggleSidePanel(SideBarStateEffects(app.SideBarState).panelShown);                                // step 32
  app.ProjectionRestartInterval = CheckedProjectionRestartInterval(app.ProjectionRestartInterval);  // step 33
  viewsNeedRefresh = false;  // step 38: the views were drawn above
  SetTimer(8, 5000, nullptr);
  m_views.mainView.SetFocus();                                 // step 39
  statusBar.SetPaneText(kPaneDefault, RootText(452));          // step 40
  if (CMessageLoop* loop = TheAppModule().GetMessageLoop()) {  // step 41
    loop->AddMessageFilter(this);
    loop->AddIdleHandler(this);
  }
  infoPopup.Create(m_hWnd, nullptr, nullptr, WS_POPUP);
  creationComplete = true;
  return 0;
}

LRESULT CMainFrame::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  KillTimer(8);
  m_views.StopSimulatorAndClose(1);  // step 1
  SimEventState::Instance().SetEventWindow(nullptr);
  SimEventState::Instance().SetMainWindow(nullptr, nullptr);
  cycle.gameTargetA = cycle.gameTargetB = nullptr;  // step 2
  if (sidePanel.m_hWnd) sidePanel.DestroyWindow();  // step 11
  if (infoPopup.m_hWnd) infoPopup.DestroyWindow();
  if (shotStatusIcon) ::DestroyIcon(shotStatusIcon);
  if (linkStatusIcon) ::DestroyIcon(linkStatusIcon);
  shotStatusIcon = linkStatusIcon = nullptr;
  if (CMessageLoop* loop = TheAppModule().GetMessageLoop()) {  // step 12
    loop->RemoveMessageFilter(this);
    loop->RemoveIdleHandler(this);
  }
  ::RemovePropW(m_hWnd, kMainWindowProperty);
  WriteExitSettings();  // step 13
  if (mainMenu) ::DestroyMenu(mainMenu);
  mainMenu = nullptr;
  handled = FALSE;  // step 14: the frame posts the quit message
  return 1;
}

// A second instance's command line (dwData 1); opening its files comes with the command-line part.
LRESULT CMainFrame::OnCopyData(UINT, WPARAM, LPARAM lParam, BOOL&) {
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  return data && data->dwData == 1 ? TRUE : FALSE;
}

BOOL CMainFrame::PreTranslateMessage(MSG* msg) {
  return m_hAccel && ::TranslateAcceleratorW(m_hWnd, m_hAccel, msg) ? TRUE : FALSE;
}

BOOL CMainFrame::OnIdle() {
  UISetCheck(ID_VIEW_STAND, standWindow.m_hWnd && standWindow.IsWindowVisible());
  UIUpdateToolBar();
  return FALSE;
}

void CMainFrame::PostClose() { PostMessage(WM_CLOSE); }
bool CMainFrame::IsFrameVisible() { return IsWindowVisible() != FALSE; }
void CMainFrame::ShowFrame(bool show) { ShowWindow(show ? SW_SHOWNORMAL : SW_HIDE); }
void CMainFrame::ShowShooter(CUserDetails*, CGunDetails*) {}

LayoutChooserPort::Result CMainFrame::Run(const CString&, int) { return Result{}; }

void CMainFrame::Sleep(int milliseconds) { ::Sleep(static_cast<DWORD>(milliseconds)); }

void CMainFrame::OnPanelNotify(int, CAccordionSectionHeader* section) {
  if (section && IsWindowVisible()) expandedSectionId = section->id;
}

void CMainFrame::ToggleSidePanel(bool show) {
  CAppData& app = App();
  if (show) {
    app.SideBarState &= ~kSideBarHidden;
    sideSplitter.SetSinglePaneMode(SPLIT_PANE_NONE);
  } else {
    app.SideBarState |= kSideBarHidden;
    sideSplitter.SetSinglePaneMode(SPLIT_PANE_RIGHT);
  }
  UISetCheck(ID_VIEW_SIDE_PANEL, show);
}

void CMainFrame::Record(const char* handler) {
  if (recordHandlers) handlersRun.emplace_back(handler);
}

LRESULT CMainFrame::OnClose(UINT, WPARAM, LPARAM, BOOL& handled) {
  Record("OnClose");
  handled = FrameCore::OnClose() ? FALSE : TRUE;
  return 0;
}

LRESULT CMainFrame::OnSize(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  CAppData& app = App();
  const SizeChange change = SizeChangeFor(static_cast<unsigned>(wParam), false);
  if (change.rememberStandWindow) standWindowShown = standWindow.m_hWnd && standWindow.IsWindowVisible() ? 1 : 0;
  if (change.hideStandWindow && standWindow.m_hWnd) standWindow.ShowWindow(SW_HIDE);
  if (change.keepRectangle) {
    RECT r;
    GetWindowRect(&r);
    app.WindowLeft = r.left;
    app.WindowTop = r.top;
    app.WindowWidth = r.right - r.left;
    app.WindowHeight = r.bottom - r.top;
  }
  app.WindowMaximized = change.maximized;
  if (change.restoreStandWindow && standWindowShown > 0 && standWindow.m_hWnd) {
    standWindow.ShowWindow(SW_SHOWNOACTIVATE);
    standWindowShown = -1;
  }
  handled = FALSE;
  return 0;
}

LRESULT CMainFrame::OnMove(UINT, WPARAM, LPARAM, BOOL&) {
  if (!IsIconic() && !IsZoomed()) {
    RECT r;
    GetWindowRect(&r);
    App().WindowLeft = r.left;
    App().WindowTop = r.top;
  }
  return 0;
}

LRESULT CMainFrame::OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

LRESULT CMainFrame::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&) {
  if (m_views.mainView.m_hWnd) m_views.mainView.SetFocus();
  return 0;
}

LRESULT CMainFrame::OnTimer(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

LRESULT CMainFrame::OnCancelMode(UINT, WPARAM, LPARAM, BOOL&) {
  ::ReleaseCapture();
  return 0;
}

LRESULT CMainFrame::OnInitMenuPopup(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  HMENU popup = reinterpret_cast<HMENU>(wParam);
  if (bluetoothAvailable == -1) {
    HMODULE probe = ::LoadLibraryW(L"bluetoothapis.dll");
    bluetoothAvailable = probe ? 1 : 0;
    if (probe) ::FreeLibrary(probe);
  }
  MenuPopupState state;
  state.demoMode = App().DemoMode;
  state.gunMotionClient = rovAzovezClient != nullptr;
  state.ballistics = false;
  state.bluetooth = bluetoothAvailable == 1;
  for (unsigned id : MenuPopupDeletions(state)) ::DeleteMenu(popup, id, MF_BYCOMMAND);
  UISetCheck(32921, FALSE);
  handled = FALSE;
  return 0;
}

LRESULT CMainFrame::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL&) {
  auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
  const TrackSize t = MinimumTrackingSize(info->ptMaxSize.x, info->ptMaxSize.y);
  info->ptMinTrackSize.x = t.width;
  info->ptMinTrackSize.y = t.height;
  return 0;
}

LRESULT CMainFrame::OnActivateApp(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

LRESULT CMainFrame::OnDisplayChange(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

LRESULT CMainFrame::OnStatusBarDoubleClick(int, LPNMHDR header, BOOL&) {
  const auto* mouse = reinterpret_cast<const NMMOUSE*>(header);
  RECT pane;
  if (statusBar.GetPaneRect(kPaneUnits, &pane) && ::PtInRect(&pane, mouse->pt)) ToggleUnits();
  return 0;
}

LRESULT CMainFrame::OnPrivateMessage(UINT message, WPARAM wParam, LPARAM, BOOL& handled) {
  const FrameRoute* route = FindFramePrivateMessage(message);
  if (!route) {
    handled = FALSE;
    return 0;
  }
  Record(route->handler);
  switch (message - WM_USER) {
    case 40:
      OnViewButton(wParam);
      break;
    case 41:
      OnViewHelp();
      break;
    case 56:
      OnServoExerciseDone();
      break;
    case 73:
      OnUploadScore(LOWORD(wParam));
      break;
    default:  // the handlers of later parts, and the consumed messages
      break;
  }
  return 0;
}

LRESULT CMainFrame::OnFrameCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  const unsigned id = LOWORD(wParam);
  const FrameRoute* route = FindFrameCommand(id);
  if (!route) {
    handled = FALSE;
    return 0;
  }
  // The hidden calibration accelerator asks the level-1 password first, as the configuration
  // command does; a refusal does nothing.
  if (id == 32843) {
    AccessShooter shooter;
    if (currentUser) {
      shooter.userId = currentUser->UserID;
      shooter.name = currentUser->name;
    }
    UserAccessFile access(App(), &shooter);
    if (access.AskLevel1Password(nullptr) != 1) return 0;
  }
  Record(route->handler);
  if (id == 33019) {
    ::ShellExecuteW(nullptr, nullptr, L"velkoratrigger://", nullptr, nullptr, SW_SHOWNORMAL);
    return 0;
  }
  if (id == 32860) {
    ToggleSidePanel((App().SideBarState & kSideBarHidden) != 0);
    return 0;
  }
  RunTableCommand(id);
  return 0;
}

void CMainFrame::PostCommand(unsigned id) { PostMessage(WM_COMMAND, id, 0); }
bool CMainFrame::IsDesignerVisible() { return false; }
void CMainFrame::ShowHelpPage(const wchar_t* page) { ::ShowHelpPage(page); }
void CMainFrame::CheckCommand(unsigned id, bool check) { UISetCheck(static_cast<int>(id), check); }
bool CMainFrame::IsCommandChecked(unsigned id) { return (UIGetState(static_cast<int>(id)) & UPDUI_CHECKED) != 0; }
void CMainFrame::SetUnitsPaneText(unsigned message) {
  statusBar.SetPaneText(kPaneUnits, RootText(static_cast<int>(message)));
}
