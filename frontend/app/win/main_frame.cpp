/*
 * Builds the program's main window, joins the frame's decisions to the views, dialogs and engine,
 * and takes it all down again. FrameCore decides and calls back through the ports handed to it in
 * the constructor, several of which are this same object, so many methods here only pass a call
 * on. OnCreate builds bars, views, stand window and side panel in a fixed order; OnDestroy stops
 * what posts to the window or plays through the engine before the windows go. Commands and private
 * messages come in through OnFrameCommand and OnPrivateMessage, which consult a route table before
 * they act.
 */
#include "app/win/main_frame.h"

#include "app/win/first_start_dialogs.h"
#include "app/win/layout_preview_view.h"

#include <shellapi.h>

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "app/frame_routing.h"
#include "data/gun_details.h"
#include "data/target_round.h"
#include "data/user_access_file.h"
#include "data/user_details.h"
#include "data/win/about_display_dlgs.h"
#include "designer/layout_target_names.h"
#include "designer/win/layout_import_win.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "foundation/win/show_help.h"
#include "foundation/web_hosts.h"
#include "projector/win/projector_window.h"
#include "sessions/competition.h"
#include "sessions/competition_session.h"
#include "sessions/plinking_session.h"
#include "sessions/win/competition_panel_view.h"
#include "sessions/score_upload.h"
#include "sessions/squad.h"
#include "sessions/sound_cue_list.h"
#include "results/results_report.h"
#include "sessions/win/report_card_outputs.h"
#include "sessions/win/squad_credits_dlg.h"
#include "sessions/win/statistics_dlg.h"
#include "setup/win/calibration_sheet.h"
#include "setup/win/upgrade_firmware_dlg.h"
#include "simulator/sim_events.h"

namespace {

// Both are set in OnCreate once the bars are built and cleared only by the destructor of the frame
// that set them, so Instance() is null early in creation but still answers during OnDestroy.
CMainFrame* g_frame = nullptr;
HWND g_frameWindow = nullptr;

// The clip styles keep a splitter from painting over the windows nested in it.
constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
// The CCS_ flags leave size and place to the rebar; without them a common-control bar would align
// itself to the top of its parent.
constexpr DWORD kBarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | CCS_NODIVIDER | CCS_NORESIZE |
                            CCS_NOPARENTALIGN | TBSTYLE_FLAT;
// In pixels. The splitter position in BuildSidePanel, OnCreate and ToggleSidePanel and the score
// card's list width all come from this value, so they change together.
constexpr int kSidePanelWidth = 260;
constexpr int kRoomLayoutHeight = 180;
constexpr COLORREF kLightGreyLamp = RGB(0xC0, 0xC0, 0xC0);  // no round under way

// The icon is loaded without LR_SHARED, so the caller owns it and must destroy it; OnDestroy does
// this for the status bar's icons. The result is null if the load fails.
HICON LoadFrameIcon(int id) {
  return static_cast<HICON>(
      ::LoadImageW(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
}

}  // namespace

// The FramePorts entries are matched by position, so an entry added or moved here must agree with
// the order of the struct's fields; an object listed several times serves several ports. The base
// class is built before the members, and m_views is still unconstructed when FrameCore receives
// it: FrameCore's constructor may keep such references but must not call through them.
CMainFrame::CMainFrame()
    : FrameCore(TheAppData, *this, m_views, *this, *this, m_sessionWindow, m_shootAccess,
                FramePorts{m_gunMotion,
                           m_onlineScorecards,
                           *this,  // the unit's check
                           *this,  // after the window was first shown
                           *this,  // the command line
                           m_cyclePorts,
                           m_cyclePorts,
                           m_cyclePorts,
                           m_shotPorts,  // the views' shots
                           m_shotPorts,  // the shot sound
                           m_shotTestPort,
                           m_stopMotionPorts,
                           *this,  // the status bar and form panes
                           m_panesPorts,
                           m_projectorWindow,
                           m_projectorWindow,  // the launch steps' port
                           m_projectorWindow,  // the cycle steps' port
                           m_projectorWindow,  // the countdown: the frame's projector cycle steps
                           m_gameTargets,
                           m_arcade,
                           m_coachingHost,
                           m_gunMotionView,
                           m_soundMeter,
                           m_replayCommands,
                           m_settingsPorts,
                           courseWalkWindow,
                           *this,  // the current objects' window steps
                           *this,  // the layout load's window steps
                           *this,  // the user commands' dialogs
                           m_exposure,
                           m_shootDialogs,
                           m_sessionWindow,  // the squad's windows
                           m_trainingWindow,
                           m_rifle,  // the rifle session's windows, its dialog and shots
                           m_rifle,
                           m_rifle}),
      sidePanel(this),
      m_views(TheAppData),
      m_soundMeter(m_audioDevices, SystemSimulatorPlatform::Instance(), SystemWaitClock()) {
  // The maker runs each time a plinking session is wanted, and asks m_plinking for its services at
  // that moment, not at registration.
  SessionControl().SetSessionMaker(SessionKind::kPlinking,
                                   [this] { return std::make_unique<CPlinkingSession>(m_plinking.Services()); });
}

// The test on g_frame matters for a frame that never got as far as OnCreate: it must not clear the
// pointers of another one.
CMainFrame::~CMainFrame() {
  Coaching().DeleteScript();  // before the side bar it calls goes
  if (g_frame == this) {
    g_frame = nullptr;
    g_frameWindow = nullptr;
  }
}

CMainFrame* CMainFrame::Instance() { return g_frame; }
HWND CMainFrame::InstanceWindow() { return g_frameWindow; }

// Creates the command bar, tool bar, rebar and status bar, then registers the bars for command
// updates. The check marks are set from the saved view state; the windows themselves are shown or
// hidden later in OnCreate.
void CMainFrame::BuildBars() {
  CAppData& app = App();
  // Command bar with the menu whose placeholder texts became root messages.
  commandBar.Create(m_hWnd, nullptr, kBarStyle | TBSTYLE_LIST);
  mainMenu = GetMenu();
  // The texts must be in the menu before AttachMenu, because the command bar makes its buttons
  // from the menu's texts as they are then.
  if (mainMenu) RootMessageSection.SetMenuTexts(mainMenu);
  commandBar.AttachMenu(mainMenu);
  commandBar.LoadImages(IDR_MAINFRAME);
  // The command bar shows the menu now, so the window gives its own up; otherwise it would appear
  // twice. Windows destroys only a menu still assigned to the window, which is why OnDestroy
  // destroys mainMenu itself.
  SetMenu(nullptr);

  m_toolBar = CreateSimpleToolBarCtrl(m_hWnd, IDR_MAINFRAME, FALSE, kBarStyle | TBSTYLE_TOOLTIPS);
  if (CreateSimpleReBar(VK_SIMPLE_REBAR_NOBORDER_STYLE)) {
    AddSimpleReBarBand(commandBar.m_hWnd);
    if (m_toolBar) {
      AddSimpleReBarBand(m_toolBar, nullptr, TRUE);
      CReBarCtrl rebar(m_hWndToolBar);
      // The tool bar's band exists but stays hidden. It is looked up by id because ShowBand wants
      // an index: the command bar took the first band id, the tool bar the next.
      rebar.ShowBand(rebar.IdToIndex(VK_IDW_FIRST_BAND + 1), FALSE);
    }
  }

  statusBar.Create(m_hWnd, L"");
  m_hWndStatusBar = statusBar.m_hWnd;
  // The count 6 passed to SetPanes must match this array. kPaneDefault has no entry in the width
  // table below.
  const int panes[] = {kPaneDefault, kPaneViewMode, kPaneUnits, kPaneEmpty1, kPaneSimulator, kPaneEmpty2};
  statusBar.SetPanes(panes, 6, false);
  const struct {
    int id, width;
  } widths[] = {{kPaneViewMode, 200}, {kPaneUnits, 120}, {kPaneEmpty1, 60}, {kPaneSimulator, 30}, {kPaneEmpty2, 30}};
  for (const auto& w : widths) statusBar.SetPaneWidth(w.id, w.width);
  statusBar.SetPaneText(kPaneUnits, RootText(app.ImperialMeasures ? 16 : 15));

  // UIUpdateToolBar in OnIdle reaches only tool bars registered here.
  if (m_toolBar) UIAddToolBar(m_toolBar);
  UIAddStatusBar(statusBar.m_hWnd);
  const ViewStateLayout view = ViewStateEffects(app.ViewState);
  // Despite its name this command's mark tells whether the form pane shows, not the tool bar;
  // OnInitMenuPopup refreshes it by the same rule.
  UISetCheck(ID_VIEW_TOOLBAR, view.formPane);
  UISetCheck(ID_VIEW_STATUS_BAR, view.statusBar);
}

// Nests three splitters: formSplitter in the frame, sideSplitter in formSplitter and viewSplitter
// in sideSplitter. Only viewSplitter gets its panes here (main view left, second view right).
// BuildSidePanel fills sideSplitter, and OnCreate fills formSplitter with the form above and
// sideSplitter below, so both must run before the window is laid out.
void CMainFrame::BuildViews() {
  CAppData& app = App();
  formSplitter.Create(m_hWnd, nullptr, nullptr, kChildStyle, WS_EX_CLIENTEDGE);
  formSplitter.SetSplitterExtendedStyle(SPLIT_NONINTERACTIVE);
  // Create sends WM_INITDIALOG before it returns, so these members have to be filled first; the
  // rifle panel below follows the same order.
  mainForm.frame = this;
  mainForm.app = &app;
  // The target is asked for at the moment of the question, since the projector window may be
  // opened or closed long after the form is made.
  mainForm.projectorMessage = [this] { return m_projectorWindow.MessageTarget(); };
  mainForm.Create(formSplitter);
  // The form starts hidden and is shown at the end of this group only if the saved view state has
  // a form pane. The exercise form and the rifle panel stay hidden.
  mainForm.ShowWindow(SW_HIDE);
  testPlateForm.Create(formSplitter);
  exerciseForm.Create(formSplitter);
  exerciseForm.ShowWindow(SW_HIDE);
  targetPracticePanel.Create(formSplitter);
  riflePanel.frame = this;
  riflePanel.core = this;
  riflePanel.projectorMessage = [this] { return m_projectorWindow.MessageTarget(); };
  riflePanel.precision = &m_rifle;
  riflePanel.app = &app;
  riflePanel.Create(formSplitter);
  riflePanel.ShowWindow(SW_HIDE);
  if (ViewStateEffects(app.ViewState).formPane) mainForm.ShowWindow(SW_SHOW);

  sideSplitter.Create(formSplitter, nullptr, nullptr, kChildStyle);
  sideSplitter.SetSplitterExtendedStyle(SPLIT_NONINTERACTIVE);
  viewSplitter.Create(sideSplitter, nullptr, nullptr, kChildStyle);
  viewSplitter.SetSplitterExtendedStyle(SPLIT_NONINTERACTIVE);

  m_views.SetMainFrame(this);
  m_views.mainView.Create(viewSplitter, nullptr);
  m_views.secondView.Create(viewSplitter, nullptr);
  // Without an overlay mode a view draws no shot result: the main view's panel on the left, the
  // second view's on the right.
  m_views.mainView.SetOverlayMode(1, false);
  m_views.secondView.SetOverlayMode(2, false);
  // Owned by this frame; OnDestroy resets it while its parent viewSplitter still exists.
  projectorView = std::make_unique<CProjectorViewWindow>(App(), App().installFolder);
  projectorView->Create(viewSplitter, RECT{0, 0, 0, 0}, false);
  projectorView->View().Attach(&ProjectorViewsFrame(), nullptr);
  viewSplitter.SetSplitterPanes(m_views.mainView, m_views.secondView);
  m_views.secondView.ShowWindow(SW_HIDE);
  // The second view is already a pane but stays out of sight: in this mode the splitter gives the
  // left pane the whole area.
  viewSplitter.SetSinglePaneMode(SPLIT_PANE_LEFT);
}

// Works out the stand window's rectangle from the frame's own rectangle and the saved
// FrontViewLeft and FrontViewTop, so the frame must have its place by now. The window is a popup
// owned by the frame: it stays above the frame and goes away when the frame is minimised. It is
// created without WS_VISIBLE.
void CMainFrame::PlaceStandWindow() {
  CAppData& app = App();
  RECT frame;
  GetWindowRect(&frame);
  const WindowBox r =
      StandWindowRect(WindowBox{frame.left, frame.top, frame.right, frame.bottom}, app.FrontViewLeft, app.FrontViewTop);
  RECT place{r.left, r.top, r.right, r.bottom};
  standWindow.Create(m_hWnd, &place, RootText(20), WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW);
  m_views.standView.Create(standWindow, nullptr);
  standWindow.SetView(m_views.standView.m_hWnd);
}

namespace {

// The configuration section's double-click: the frame's clay or choke editor command.
class FrameConfigTreeEditors : public ConfigTreeEditors {
 public:
  // Keeps only a reference, so the frame must outlive this object; the frame owns it through
  // configurationEditors.
  explicit FrameConfigTreeEditors(FrameCore& frame) : m_frame(frame) {}
  void EditEquipment(bool chokes, int preselect) override {
    m_frame.ShooterCommands().OnEditEquipment(chokes, preselect);
  }

 private:
  FrameCore& m_frame;
};

}  // namespace

// Creates the panels as children of sidePanel and hands each to AddSection with its title and
// section id. The coaching and configuration sections depend on settings, so code that looks for a
// section must allow for its absence. It runs after the start layout is loaded and ends by
// expanding the section saved in SideBarState.
void CMainFrame::BuildSidePanel() {
  CAppData& app = App();
  sidePanel.SetImageFolder(app.installFolder);
  sidePanel.Create(sideSplitter, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
  roomLayoutWindow.Create(sidePanel);
  // Click-to-aim is on until a session starts.
  roomLayoutWindow.ShowHint(true);
  roomLayoutWindow.Refresh();
  sidePanel.AddSection(&roomLayoutWindow, RootText(43), kSectionRoomLayout, 5, false);
  sidePanel.SetSectionHeight(kSectionRoomLayout, kRoomLayoutHeight);
  targetToolsPanel.Create(sidePanel);
  sidePanel.AddSection(&targetToolsPanel, RootText(40), kSectionTargetTools, 0, false);
  sideSplitter.SetSplitterPanes(sidePanel, viewSplitter);
  sideSplitter.SetSplitterPos(kSidePanelWidth);

  coachingSideBar.Create(sidePanel);
  // The side bar's window is created whatever the setting says; with ShowCoaching at 0 only its
  // section is left out.
  if (app.ShowCoaching != 0) sidePanel.AddSection(&coachingSideBar, RootText(47), kSectionCoaching, 0, false);
  squadShootersWindow.Create(sidePanel, nullptr, nullptr, WS_CHILD);
  sidePanel.AddSection(&squadShootersWindow, RootText(41), kSectionSquad, 2, false);
  scoreCardView.Create(sidePanel, nullptr, nullptr, WS_CHILD);
  scoreCardView.SetFrame(this);
  scoreCardView.CreateList(kSidePanelWidth);
  // The section's Print and Save PDF go through the report outputs, its Upload to the online score
  // card service.
  sidePanel.AddSection(&scoreCardView, RootText(42), kSectionScoreCard, 0, false);
  rovAzovezView.Create(sidePanel, nullptr, nullptr, WS_CHILD);
  rovAzovezView.ShowConnectionState(0, 0);
  sidePanel.AddSection(&rovAzovezView, RootText(46), kSectionGunMotion, 0x20000, false);
  // With ShowConfigTree at 0 or below, the three configuration pointers stay null, so their users
  // must test them.
  if (app.ShowConfigTree > 0) {
    // The squads are read each time the function is called, so later changes to app.squads are
    // seen; with no squad list the result is empty.
    configurationLists = std::make_unique<AppDataConfigLists>(app, [&app] {
      std::vector<ConfigItem> squads;
      if (app.squads)
        for (const auto& squad : app.squads->squads) squads.push_back({kConfigSquad, squad->name, 0, 0});
      return squads;
    });
    // The lists and editors are made before the tree because its constructor is given references
    // to both; they must live at least as long as the tree.
    configurationEditors = std::make_unique<FrameConfigTreeEditors>(*this);
    configurationTree = std::make_unique<CConfigurationTreeView>(app, app.Platform().Files(), *configurationLists,
                                                                 *configurationEditors);
    configurationTree->Create(sidePanel, nullptr, nullptr, WS_CHILD);
    configurationTree->Fill(app.installFolder + L"velkora.cft");
    sidePanel.AddSection(configurationTree.get(), RootText(44), kSectionConfiguration, 0, false);
  }

  const SideBarLayout side = SideBarStateEffects(app.SideBarState);
  sidePanel.ExpandSection(side.expandedSection);
  // Only the menu mark is set here. The pane itself is shown or hidden when OnCreate calls
  // ToggleSidePanel.
  UISetCheck(ID_VIEW_SIDE_PANEL, side.panelShown);
}

// The order of the steps matters: the window handle is handed out before the unit is opened, the
// layout is loaded before the side panel and target list are filled, and message filters come near
// the end. The two early exits return 0, which lets Windows finish creating the window. Such a
// frame has no side panel, client window or timer, so OnDestroy must cope with parts that were
// never made.
LRESULT CMainFrame::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  CAppData& app = App();
  BuildBars();     // steps 1 to 5
  g_frame = this;  // step 6
  g_frameWindow = m_hWnd;
  // These three receive the window before the unit is opened below, so that what they post has
  // somewhere to go. OnDestroy withdraws the handle from the event state and the gun motion and
  // closes the sound meter.
  SimEventState::Instance().SetMainWindow(m_hWnd, this);
  m_soundMeter.SetWindow(m_hWnd);
  m_gunMotion.SetWindow(m_hWnd);
  BuildViews();        // steps 7 to 11
  PlaceStandWindow();  // step 12
  // Message 253 is the menu text while the stand window shows, 252 while it is hidden.
  UISetText(ID_VIEW_STAND, RootText(standWindow.IsWindowVisible() ? 253 : 252));
  ::SetPropW(m_hWnd, kMainWindowProperty, reinterpret_cast<HANDLE>(1));  // step 13
  // The rifle simulation, bound to the ballistics library beside the program once a run.
  m_rifle.Create();
  // The competition session's panel and dialogs, over this window.
  m_shootDialogs.competitionDialogs.SetOwner(m_hWnd);
  // The panel is made when a competition asks for it, with the links and settings of that moment.
  // The dialogs are a member of the frame, so the pointer holds as long as the frame does.
  CompetitionUi competitionUi;
  competitionUi.makePanel = [this]() -> std::unique_ptr<CompetitionPanel> {
    return std::make_unique<CCompetitionPanelView>(CompetitionPanelLinks(), App());
  };
  competitionUi.dialogs = &m_shootDialogs.competitionDialogs;
  RegisterCompetitionSession(competitionUi);

  if (!OpenSimulatorAndShooter()) return 0;  // steps 14 to 22
  mainForm.ShowScoreItems(SW_HIDE);          // step 17
  mainForm.SetProgressLamp(kLightGreyLamp, 0);
  // The engine's events get their window only after the unit and the shooter are in place;
  // OnDestroy withdraws it once the simulator has been stopped.
  SimEventState::Instance().SetEventWindow(m_hWnd);
  if (!ChooseStartLayout()) return 0;  // steps 23 and 24
  m_views.Render(FrameViewsPort::kMainView, 2);
  m_views.Render(FrameViewsPort::kSecondView, 2);
  m_views.Render(FrameViewsPort::kStandView, 2);
  ReloadCurrentLayout(0);
  // Hold points are loaded for a user on a given layout, so this has to follow the loading of the
  // layout; without a current user there is nothing to load.
  if (CurrentUser()) CurrentUser()->LoadHoldPoints(CurrentLayout());
  RoomCommands().SendLaserPositions();
  m_views.SetSceneTime();

  BuildSidePanel();  // steps 25 to 27
  const ViewStateLayout view = ViewStateEffects(app.ViewState);
  // All the form windows are children of formSplitter, but only the one set as its pane is placed
  // by the splitter. The main form starts there; ShowPanelForLayout below may put the rifle panel
  // in its place.
  formSplitter.SetSplitterPanes(mainForm, sideSplitter);  // step 28
  if (!view.statusBar) statusBar.ShowWindow(SW_HIDE);
  // UpdateLayout gives the area left by the bars to m_hWndClient, so this must be set first or the
  // splitters would get no size.
  m_hWndClient = formSplitter;
  UpdateLayout();
  // Set again because BuildSidePanel gave the position before sideSplitter had been laid out
  // inside the frame.
  sideSplitter.SetSplitterPos(kSidePanelWidth);
  // The program runs on without a unit: two commands that need one are disabled and the status bar
  // shows the icon for no simulator.
  if (!SimulatorOpened()) {  // step 29
    UIEnable(ID_CLAY_POSITIONS, FALSE);
    UIEnable(ID_LASER_ANCHOR_ADJUST, FALSE);
    linkStatusIcon = LoadFrameIcon(IDI_NO_SIMULATOR);
    statusBar.SetPaneIcon(kPaneSimulator, linkStatusIcon);
  }
  // With the form pane off, the lower pane alone is shown. OnInitMenuPopup reads this same mode to
  // set the form pane's mark.
  if (view.formPane)  // step 30
    formSplitter.SetSplitterPos(view.formPaneHeight);
  else
    formSplitter.SetSinglePaneMode(SPLIT_PANE_BOTTOM);

  // The list must be filled before SelectTarget, which makes the form choose an entry in it.
  FillTargetList();
  mainForm.ShowShooter(CurrentUser(), CurrentGun(), nullptr);
  // The saved target may come from a larger layout. With 5 targets a saved 7 becomes 0, while 5 is
  // kept, because target numbers start at 1.
  const int target = app.Target <= CurrentLayout().GetTargetCount() ? app.Target : 0;  // step 31
  SelectTarget(target, -1);
  UpdateScoreCard();
  // Shows or hides the pane as saved, and writes the same hidden flag back into SideBarState.
  ToggleSidePanel(SideBarStateEffects(app.SideBarState).panelShown);  // step 32
  PanesPart().UpdateLayoutSectionTitle();
  app.ProjectionRestartInterval = CheckedProjectionRestartInterval(app.ProjectionRestartInterval);  // step 33
  // The command is posted, so the projector window opens only when the message loop runs, after
  // this method has finished the frame. Any other saved state leaves the projector closed.
  if (app.ProjViewState == 1 || app.ProjViewState == 2) {  // step 35: the projector as it was left
    app.TiltAngle = 0;
    PostMessageW(WM_COMMAND, kProjectorWindowCommand, 0);
  }
  // step 37: a plinking layout's form is the rifle panel
  m_plinking.ShowPanelForLayout();
  WindowOps().RefreshViews(true);  // step 38
  // Every 5 seconds; OnTimer hands it to the target cycle and OnDestroy stops it.
  SetTimer(8, 5000, nullptr);
  int clockFirst = 0, clockSecond = 0;
  // Without clock values from the engine the form's clock is left as it is.
  if (m_cyclePorts.EngineClock(&clockFirst, &clockSecond)) mainForm.ShowClock(clockFirst, clockSecond);
  // The posted message comes back through OnPrivateMessage as case 51 and starts the flight path
  // once creation is over. Otherwise the normal view is set up at once and the main view takes the
  // keyboard.
  if (app.FlyAround != 0) {  // step 39
    PostMessageW(WM_USER + 51, 0, 0);
  } else {
    m_views.mainView.SetView();
    WindowOps().ShowStandView();
    m_views.mainView.SetFocus();
  }
  statusBar.SetPaneText(kPaneDefault, RootText(452));  // step 40
  m_views.mainView.ClearStatusText();
  UIEnable(ID_TOOLS_ACCESS, UserAccessFile(app, nullptr).IsSecondFlagOn());
  // The loop calls PreTranslateMessage and OnIdle only for registered objects. It keeps bare
  // pointers, so OnDestroy has to take this frame out again.
  if (CMessageLoop* loop = TheAppModule().GetMessageLoop()) {  // step 41
    loop->AddMessageFilter(this);
    loop->AddIdleHandler(this);
  }
  infoPopup.Create(m_hWnd, nullptr, nullptr, WS_POPUP);
  CompleteCreation();
  StartTestServer();
  return 0;
}

// The server starts only if the environment variable exists. Set but empty, it takes the port from
// the settings; "8080" gives port 8080; "70000" or "80x" writes a message to stderr and starts
// nothing.
void CMainFrame::StartTestServer() {
  wchar_t value[16] = {};
  ::SetLastError(0);
  // A length of 0 can mean an empty value or no variable at all. Only the error code tells them
  // apart, which is why it is reset just before the call.
  const DWORD n = ::GetEnvironmentVariableW(L"VK2_TEST_SERVER", value, 16);
  if (n == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return;
  unsigned long port = App().testServerPort;
  if (n > 0) {
    wchar_t* end = nullptr;
    // A length of 16 or more means the value did not fit the buffer. The text is then not parsed,
    // end stays null and the value is refused below. For a shorter value, end must point at the
    // closing zero, so trailing characters are refused too.
    port = n < 16 ? std::wcstoul(value, &end, 10) : 0;
    if (end == nullptr || *end != 0 || port > 65535) {
      std::fputs("VK2 test server: VK2_TEST_SERVER is not a port\n", stderr);
      return;
    }
  }
  testServer = CTestServer::GetInstance(this, static_cast<std::uint16_t>(port));
  // Without an instance no commands are registered, and OnTestServerCommand ignores its messages
  // because testServer is null.
  if (testServer == nullptr) return;
  // The commands are tied to this window and a code; OnTestServerCommand finds them again by the
  // same pair.
  testServer->AddCommand(1, "password", m_hWnd, kTestPassword, 0);
  testServer->AddCommand(1, "users", m_hWnd, kTestUsers, 0);
  testServer->AddCommand(1, "squads", m_hWnd, kTestSquads, 0);
  testServer->AddCommand(1, "status", m_hWnd, kTestStatus, 0);
  testServer->AddCommand(1, "command", m_hWnd, kTestCommand, 0);
  testServer->AddCommand(1, "projector", m_hWnd, kTestProjector, 0);
  testServer->AddCommand(1, "unit", m_hWnd, kTestUnit, 0);
}

// Serves a request on the window's own thread. The code is looked up first, because it alone tells
// whether lParam is a pointer; a message that fails the tests does nothing.
LRESULT CMainFrame::OnTestServerCommand(WPARAM code, LPARAM lParam) {
  if (testServer == nullptr) return 0;
  // Only a kind-1 command's message carries a block; a kind-0 command's lParam is a plain value.
  std::optional<TestCommandEntry> command = testServer->FindCommand(static_cast<int>(code), m_hWnd);
  if (!command || command->kind != 1 || lParam == 0) return 0;
  // From here this method owns the block, which is freed on return after HandleCommand has worked
  // on it.
  std::unique_ptr<TestRequestBlock> block(reinterpret_cast<TestRequestBlock*>(lParam));
  testServer->HandleCommand(*block);
  return 0;
}

// The status starts at 0, so 0 is what the caller gets when the read writes nothing.
unsigned CMainFrame::ReadUnitStatus() {
  std::uint16_t status = 0;
  SimulatorBinding().ReadUnitIdentity(&status, false);
  return status;
}

int CMainFrame::FirstVersionWord() { return FrameViews::OpenRecordCopy().firmwareVersion; }
int CMainFrame::SecondVersionWord() { return FrameViews::OpenRecordCopy().secondVersion; }

namespace {
// Carries the window to leave out into the enumeration and the window found back out of it.
struct InstanceSearch {
  HWND self;
  HWND found;
};
// A main window is known by the property that OnCreate sets on it. Its value is 1 because GetPropW
// answers null for a missing property. FALSE ends the enumeration at the first match, TRUE goes on
// to the next window.
BOOL CALLBACK FindOtherMainWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<InstanceSearch*>(data);
  if (window != search->self && ::GetPropW(window, kMainWindowProperty) != nullptr) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

// Also leaves the result in m_runningInstanceWindow, which becomes null again if no other main
// window is found.
bool CMainFrame::FindOtherInstance() {
  InstanceSearch search{m_hWnd, nullptr};
  ::EnumWindows(&FindOtherMainWindow, reinterpret_cast<LPARAM>(&search));
  m_runningInstanceWindow = search.found;
  return search.found != nullptr;
}

void CMainFrame::ShowErrorMessage(unsigned message) {
  App().Platform().ShowMessageBox(m_hWnd, RootText(static_cast<int>(message)), RootText(1),
                                  msgbox::kOk | msgbox::kIconError);
}

void CMainFrame::ReportEngineError(int error, const wchar_t* operation) {
  SimulatorBinding().ReportEngineError(m_hWnd, error, operation);
}

// Mode 1 (the unit asked for it) over the active window; mode 0 over the frame; 3 on request.
int CMainFrame::RunUpgradeFirmware(int mode) {
  if (mode == 1) return CUpgradeFirmwareDlg::RunRequired(SimulatorBinding());
  if (mode == 3) return CUpgradeFirmwareDlg::RunOnRequest(SimulatorBinding());
  return static_cast<int>(CUpgradeFirmwareDlg(SimulatorBinding(), mode).DoModal(m_hWnd));
}
int CMainFrame::ConfirmSimulatorWarning() { return SimulatorBinding().ConfirmSimulatorWarning(); }

// The view inside is prepared and marked visible in both cases; the outer window alone decides
// whether it is seen. SW_SHOWNOACTIVATE leaves the keyboard where it is.
void CMainFrame::ShowStandWindow(bool show) {
  if (m_views.standView.m_hWnd) {
    m_views.standView.SetFrontView();
    m_views.standView.ShowWindow(SW_SHOW);
  }
  if (standWindow.m_hWnd) standWindow.ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
}
// The projector window, once the user has shown it.
bool CMainFrame::ProjectorWindowExists() { return m_projectorWindow.Exists(); }

// Does nothing while the projector window does not exist.
void CMainFrame::ClearProjectorBlankScreen() {
  if (CProjectorWindow* window = m_projectorWindow.Window()) window->View().SetBlankScreen(false, true);
}
void CMainFrame::SaveSidePanelState() { m_savedSidePaneMode = sideSplitter.GetSinglePaneMode(); }
// Mode 2 (the projected target positions) comes only with the projector; the first game target
// standing still lets them be used.
void CMainFrame::SetModeButtons(int mode, bool firstGameTargetStill) {
  // The mode is remembered even before the form exists; only the buttons need its window.
  m_modeButtons = mode;
  if (mainForm.m_hWnd) mainForm.SetModeButtons(mode, firstGameTargetStill);
}
void CMainFrame::ActivateFrame() {
  ::SetForegroundWindow(m_hWnd);
  SetFocus();
}

// Checks the password in the name of the current shooter. With no current user the shooter record
// keeps its default values. The access object is given a pointer to that record, so the record is
// declared first and outlives it.
int CMainFrame::CheckPassword(const CString& password) {
  AccessShooter shooter;
  if (CurrentUser()) {
    shooter.userId = CurrentUser()->UserID;
    shooter.name = CurrentUser()->name;
  }
  UserAccessFile access(App(), &shooter);
  return access.CheckPassword(password);
}

CString CMainFrame::UsersFilePath() { return App().usersFile; }
CString CMainFrame::SquadsFilePath() { return App().squadsFile; }

TestStatus CMainFrame::Status() {
  TestStatus status = TestServerStatus(&TestServerAnsi);
  // The card's entry names are added only once the score card window exists; a request before that
  // gets the status without them.
  if (scoreCardView.m_hWnd) status.card = TestServerAnsi(scoreCardView.EntryNames());
  return status;
}

// Posted, so the caller returns before the command runs.
void CMainFrame::PostFrameCommand(unsigned id) { PostMessage(WM_COMMAND, id, 0); }

// Takes the frame down in an order that must be kept: first the timer and the threads that post
// here, then the windows that still need the engine, then the simulator, and only after that the
// side panel and the remaining windows. The frame may be half built if OnCreate left early, so
// handles are tested before use.
LRESULT CMainFrame::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  KillTimer(8);
  CloseTooFarWarning();           // its worker plays through this frame
  m_soundMeter.Close();           // its thread posts to this frame
  if (MotionClient().Exists()) {  // its thread too
    // The recording is ended before the client itself shuts down.
    MotionClient().StopRecording();
    MotionClient().Shutdown();
  }
  m_gunMotion.SetWindow(nullptr);
  m_practice.Close();                // the practice view puts its settings back through the engine
  m_arcade.Destroy();                // its menu lives on the projector view
  m_projectorWindow.Destroy();       // its animation samples through the engine
  m_views.StopSimulatorAndClose(1);  // step 1
  // With testServer null, OnTestServerCommand drops request messages that arrive after this point.
  if (testServer != nullptr) {       // step 6
    CTestServer::DestroyInstance();
    testServer = nullptr;
  }
  SimEventState::Instance().SetEventWindow(nullptr);
  SimEventState::Instance().SetMainWindow(nullptr, nullptr);
  ForgetGameTargets();                              // step 2
  Coaching().DeleteScript();                        // step 8
  m_rifle.Destroy();                                // step 10
  // Destroying the panel takes its child windows with it, while the objects behind them, such as
  // the configuration tree, are still alive.
  if (sidePanel.m_hWnd) sidePanel.DestroyWindow();  // step 11
  projectorView.reset();
  if (infoPopup.m_hWnd) infoPopup.DestroyWindow();
  if (shotStatusIcon) ::DestroyIcon(shotStatusIcon);
  if (linkStatusIcon) ::DestroyIcon(linkStatusIcon);
  // The handles are cleared so that nothing uses or destroys an icon a second time.
  shotStatusIcon = linkStatusIcon = nullptr;
  // The loop outlives this window and would otherwise go on calling a frame that is gone.
  if (CMessageLoop* loop = TheAppModule().GetMessageLoop()) {  // step 12
    loop->RemoveMessageFilter(this);
    loop->RemoveIdleHandler(this);
  }
  ::RemovePropW(m_hWnd, kMainWindowProperty);
  // Runs after the steps above, so a setting they change on the way is still written.
  WriteExitSettings();  // step 13
  if (mainMenu) ::DestroyMenu(mainMenu);
  mainMenu = nullptr;
  handled = FALSE;  // step 14: the frame posts the quit message
  return 1;
}

// A second instance's command line; the block is checked before it is read.
LRESULT CMainFrame::OnCopyData(UINT, WPARAM, LPARAM lParam, BOOL&) {
  // The block belongs to the sender and is valid only until this handler returns, so whatever is
  // needed later must be copied. The answer is 0 in every case and tells the sender nothing about
  // success.
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (data != nullptr)
    CommandLinePart().OnCopyData(data->dwData, data->cbData, data->lpData, IsWindowVisible() != FALSE);
  return 0;
}

CString CMainFrame::ProgramCommandLine() { return ::GetCommandLineW(); }

void CMainFrame::ShowWarning(const wchar_t* text) {
  App().Platform().ShowMessageBox(m_hWnd, text, RootText(1), msgbox::kOk | msgbox::kIconWarning);
}

void CMainFrame::OpenExercisePlan(const CString& path) { m_trainingWindow.OpenExercisePlanFile(path); }

namespace {

// The layout import's competition record goes to the competition store.
class FrameLayoutImportPort : public WinLayoutImportPort {
 public:
  // The 20 bytes are copied into a real CompetitionDefinition instead of being cast, since a byte
  // array need not be aligned for it. The static_assert stops the build if the structure ever
  // changes size.
  bool AddCompetition(const std::uint8_t (&record)[20], const CString& layoutPath) override {
    CompetitionDefinition definition;
    static_assert(sizeof definition == sizeof record, "the package's competition record");
    std::memcpy(&definition, record, sizeof definition);
    return GetCompetitionStore().Add(&definition, layoutPath);
  }
};

// Nothing imported: cancelled, a copy that failed or a package that wrote no layout (its box
// said why). Bit 0 of the result: a competition came with the layout.
CommandLinePort::WorldImport ImportResult(int result, const CLayoutImport& import, CString* layoutPath) {
  // A result of -1, or an empty path with any result, counts as not imported and leaves layoutPath
  // untouched. With a path, 0 or 2 means a layout alone, 1 or 3 a layout with its competition.
  if (result < 0 || import.GetPath().IsEmpty()) return CommandLinePort::WorldImport::kNotImported;
  *layoutPath = import.GetPath();
  return (result & 1) != 0 ? CommandLinePort::WorldImport::kImportedWithCompetition
                           : CommandLinePort::WorldImport::kImported;
}

}  // namespace

// Imports the package at the given path, while ImportChosenWorld passes none. In both, the port is
// declared before the import object that refers to it, so it is destroyed after it.
CommandLinePort::WorldImport CMainFrame::ImportWorld(const CString& path, CString* layoutPath) {
  FrameLayoutImportPort port;
  CLayoutImport import(App(), port);
  const int result = import.ImportPackage(m_hWnd, path);
  return ImportResult(result, import, layoutPath);
}

CommandLinePort::WorldImport CMainFrame::ImportChosenWorld(CString* layoutPath) {
  FrameLayoutImportPort port;
  CLayoutImport import(App(), port);
  const int result = import.Import(m_hWnd);
  return ImportResult(result, import, layoutPath);
}

bool CMainFrame::AskRoomMetrics(RoomMetrics* room) {
  CRoomMetricsDlg dialog(App());
  // When the dialog is cancelled, the caller's room is left as it was.
  if (dialog.DoModal(m_hWnd) != IDOK) return false;
  *room = dialog.m_room;
  return true;
}

void CMainFrame::ShowWelcome() { CFirstRunDlg(App()).DoModal(m_hWnd); }

void CMainFrame::BringToFront() { ::SetForegroundWindow(m_hWnd); }

// The FrameCore:: is essential: without it the method would call itself without end. The same
// holds for the other overrides here that pass on to a base method of the same name.
bool CMainFrame::LoadLayoutFile(const CString& path, int flags) { return FrameCore::LoadLayoutFile(path, flags); }

// TRUE means the message is used up and will not be dispatched. The order sets the priority:
// designer keys, then accelerators, then the dialogs. The form must come after the accelerators,
// or its dialog navigation could take keys meant for them.
BOOL CMainFrame::PreTranslateMessage(MSG* msg) {
  if (designMode.TranslateKeys(msg)) return TRUE;  // the designer's keys in place of the frame's
  if (m_hAccel && ::TranslateAcceleratorW(m_hWnd, m_hAccel, msg)) return TRUE;
  // The form's dialog navigation, for messages of its own controls.
  if (mainForm.m_hWnd && mainForm.IsWindowVisible() && ::IsChild(mainForm.m_hWnd, msg->hwnd)) {
    // The form's answer is final for its own controls: the test plate and the practice view are
    // not asked, even when it is FALSE.
    return mainForm.PreTranslateMessage(msg);
  }
  if (testPlateForm.PreTranslateMessage(msg)) return TRUE;
  return m_practice.PreTranslateMessage(msg);
}

// The core selects first, so the form reads the round that is current afterwards. The form is
// brought up to date even if the core answers false.
bool CMainFrame::SelectTarget(int target, int refresh) {
  const bool selected = FrameCore::SelectTarget(target, refresh);
  if (mainForm.m_hWnd) mainForm.SelectTarget(*GetLayout(), CycleState().currentRound, target);
  return selected;
}

// Fills the combo box so that each entry's value tells what it is: rounds count down from -1, the
// separator is 0 and targets carry their own number. With 2 rounds and 3 targets the values are
// -1, -2, 0, 1, 2, 3. Old entries are cleared first, so it can be called again for a new layout.
void CMainFrame::FillTargetList() {
  if (!mainForm.m_hWnd) return;
  CPanelViewHelper& panel = mainForm.Panel();
  mainForm.SendDlgItemMessage(kFormTargets, CB_RESETCONTENT, 0, 0);
  // A layout without rounds still gets one round entry, named after the layout, so value -1 is
  // always present.
  const int rounds = CurrentLayout().GetRoundCount() > 0 ? CurrentLayout().GetRoundCount() : 1;
  for (int i = 0; i < rounds; ++i) {
    const CTargetRound* round = GetLayout()->GetSquadOrder(i);
    CString name = round && !round->GetName().IsEmpty() ? round->GetName() : CurrentLayout().GetDisplayName();
    panel.AddComboItem(kFormTargets, name, -1 - i);
  }
  panel.AddComboItem(kFormTargets, L"", 0);  // the separator
  for (int t = 1; t <= CurrentLayout().GetTargetCount(); ++t) {
    // A missing target still gets an entry, with an empty name, so that the values run on without
    // a gap.
    const LayoutTarget* target = CurrentLayout().GetTarget(t);
    panel.AddComboItem(kFormTargets, target ? target->name : L"", t);
  }
}

// The stand window has a close box of its own, so its mark is read from the window instead of
// being tracked. FALSE tells the loop that no more idle work is wanted.
BOOL CMainFrame::OnIdle() {
  UISetCheck(ID_VIEW_STAND, standWindow.m_hWnd && standWindow.IsWindowVisible());
  UIUpdateToolBar();
  return FALSE;
}

void CMainFrame::PostClose() { PostMessage(WM_CLOSE); }
bool CMainFrame::IsFrameVisible() { return IsWindowVisible() != FALSE; }
void CMainFrame::ShowFrame(bool show) { ShowWindow(show ? SW_SHOWNORMAL : SW_HIDE); }
void CMainFrame::ShowShooter(CUserDetails* user, CGunDetails* gun) { mainForm.ShowShooter(user, gun, nullptr); }

void CMainFrame::OnAddUser() { ShooterCommands().OnAddUser(); }
void CMainFrame::OnManageUsers(int mode) { ShooterCommands().OnManageUsers(mode != 0); }
void CMainFrame::OnEditGun() { ShooterCommands().OnEditGun(); }
void CMainFrame::OnAddGun(int type) { ShooterCommands().OnAddGun(type); }
void CMainFrame::OnAlignMuzzle() { ShooterCommands().OnAlignMuzzle(); }
void CMainFrame::OnAutoReleaseSettings() { ShooterCommands().OnAutoReleaseSettings(); }
void CMainFrame::OnProjectedTargetPositions() { RunProjectedTargetPositions(); }
void CMainFrame::OnTargetSelected(int entry) { FrameCore::OnTargetSelected(entry); }
void CMainFrame::SetShooter(CUserDetails* user, CGunDetails* gun, int flags) {
  FrameCore::SetShooter(user, gun, flags);
}
void CMainFrame::ResetScore() { SessionControl().ResetScore(); }
// An empty list is not sent to the engine.
void CMainFrame::PlaySoundSequence(const CSoundCueList& sounds, unsigned) {
  if (!sounds.IsEmpty()) SimulatorBinding().PlaySoundSequence(sounds.Cues());
}

// Returns the engine's error code, 0 for success; position is written only on success, so the
// caller must test the result before using it. The time is narrowed to the float the record holds.
int CMainFrame::GetClayPosition(int trap, double seconds, double position[3]) {
  ClayPositionRecord record{};
  record.time = static_cast<float>(seconds);
  record.mode = 0;  // the position at the time
  const int error = SimulatorBinding().GetClayPosition(static_cast<std::uint32_t>(trap), &record);
  if (error == 0)
    for (int i = 0; i < 3; ++i) position[i] = record.position[i];
  return error;
}

void CMainFrame::PlaySoundFile(const wchar_t* name, unsigned) {
  if (name != nullptr) SimulatorBinding().PlaySoundFile(name);
}

// 0 stands for no open unit; the About box gets its serial number this way too.
std::uint32_t CMainFrame::GetUnitSerialNumber() {
  return m_views.IsSimulatorOpen() ? SimulatorBinding().GetUnitSerialNumber() : 0;
}

void CMainFrame::PostScoreUpload(const CJsonRoot& data) {
  const AppDataWebHosts hosts(App());
  ScoreUpload::SendToScoreService(hosts, data);
}

// The station list and outputs are locals passed by address or reference; this works because
// DoModal returns only when the dialog has closed. A request without a shooter gets an empty name.
void CMainFrame::ShowStatistics(const StatisticsRequest& request) {
  PagesReportOutputs outputs(reportOutputs, App().Platform());
  CStatisticsDlg dialog(outputs);
  dialog.AddEntry(request.shooter, request.shooter != nullptr ? request.shooter->name : CString(), request.log,
                  request.title);
  LayoutTargetNameList stations(App());
  for (const CString& name : request.layouts) stations.AddLayout(name);
  dialog.SetStationList(&stations);
  dialog.DoModal(m_hWnd);
}

void CMainFrame::ResetAfterSession() {
  FrameCore::ResetAfterSession();
  // A session that ends over the designer leaves the frame's own views (the rifle target's
  // session gives them back as it stops).
  if (IsDesignerVisible()) CloseAuxiliaryViews(0);
}
void CMainFrame::ReplayNextShot(int step) {
  // The step is relative: at shot 4 a step of -1 replays shot 3. Without a replay log nothing
  // happens.
  if (ReplayLogPort* log = Replay().Log()) log->ReplayShot(log->CurrentShot() + step);
}
bool CMainFrame::EnterStopMotion() { return TargetCyclePart().EnterStopMotion(); }
bool CMainFrame::ShowStopMotion(int position) { return StopMotionPart().ShowStopMotion(position, nullptr, 1); }
void CMainFrame::LeaveStopMotion(int resume) { FrameCore::LeaveStopMotion(resume); }
// The form has moved the frozen clays: the target tools panel's slider follows, and a trap that a
// coaching page chose for the stop motion is forgotten (both traps show again).
void CMainFrame::StopMotionMoved(int position) {
  StopMotionPart().ShowBothPatterns();
  targetToolsPanel.FollowStopMotion(position);
}

// The chooser over the frame, or with no owner while the frame is hidden at start-up.
LayoutChooserPort::Result CMainFrame::Run(const CString& candidate, int mode) {
  // Declared before the dialog that refers to it, so it is destroyed after the dialog.
  CLayoutPreviewView preview(App());
  COpenLayoutDlg dlg(App(), preview);
  dlg.m_currentPath = candidate;
  const HWND owner = m_hWnd != nullptr && ::IsWindowVisible(m_hWnd) ? m_hWnd : nullptr;
  Result result;
  // The caller sees only two answers: 1 when the dialog returns 1, and 2 for any other result, a
  // failure to open included. Path and mode are filled in both cases, so the answer must be looked
  // at first.
  result.answer = dlg.DoModal(owner, true, mode) == 1 ? 1 : 2;
  result.path = dlg.m_chosenPath;
  result.value = dlg.m_openMode;
  return result;
}

void CMainFrame::Sleep(int milliseconds) { ::Sleep(static_cast<DWORD>(milliseconds)); }

void CMainFrame::OnPanelNotify(int index, CAccordionSectionHeader* section) {
  if (section == nullptr) return;
  SettingsPart().OnSidePanelSectionExpanded(index, section->id, m_sessionWindow.ExpandingSection());
}

// Sets or clears only the hidden bit, because the same value also stores which section is
// expanded. Hiding leaves the right pane, the views, with the whole width. The layout is then
// renewed and the menu mark follows.
void CMainFrame::ToggleSidePanel(bool show) {
  CAppData& app = App();
  if (show) {
    app.SideBarState &= ~kSideBarHidden;
    sideSplitter.SetSinglePaneMode(SPLIT_PANE_NONE);
  } else {
    app.SideBarState |= kSideBarHidden;
    sideSplitter.SetSinglePaneMode(SPLIT_PANE_RIGHT);
  }
  sideSplitter.SetSplitterPos(kSidePanelWidth);
  UpdateLayout();
  // The layout has just changed the space for the design view, so all of it is repainted if it is
  // showing.
  const HWND designView = designMode.ViewWindow();
  if (designView != nullptr && ::IsWindowVisible(designView)) ::InvalidateRect(designView, nullptr, TRUE);
  UISetCheck(ID_VIEW_SIDE_PANEL, show);
}

// When the core agrees to close, the message is left unhandled and the default handling destroys
// the window; when it refuses, marking it handled keeps the window open.
LRESULT CMainFrame::OnClose(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FrameCore::OnClose() ? FALSE : TRUE;
  return 0;
}

// SizeChangeFor turns the kind of size change into separate steps, which are carried out here. The
// handler leaves the message unhandled so that the base frame still lays out its bars and client
// window.
LRESULT CMainFrame::OnSize(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  CAppData& app = App();
  const SizeChange change = SizeChangeFor(static_cast<unsigned>(wParam), TestPlateOn());
  // Must come before the hiding below, or the window would be remembered as hidden every time.
  if (change.rememberStandWindow) WindowOps().StandWindowHidden(standWindow.m_hWnd && standWindow.IsWindowVisible());
  if (change.hideStandWindow && standWindow.m_hWnd) standWindow.ShowWindow(SW_HIDE);
  // The settings hold a width and height, not edges: left 100 and right 1300 are stored as 100 and
  // 1200.
  if (change.keepRectangle) {
    RECT r;
    GetWindowRect(&r);
    app.WindowLeft = r.left;
    app.WindowTop = r.top;
    app.WindowWidth = r.right - r.left;
    app.WindowHeight = r.bottom - r.top;
  }
  app.WindowMaximized = change.maximized;
  // The remembered state is asked for only when the change calls for a restore and the window
  // exists, since the tests stop at the first that fails.
  if (change.restoreStandWindow && standWindow.m_hWnd && WindowOps().TakeStandWindowBack())
    standWindow.ShowWindow(SW_SHOWNOACTIVATE);
  handled = FALSE;
  return 0;
}

LRESULT CMainFrame::OnMove(UINT, WPARAM, LPARAM, BOOL&) {
  // A minimised or maximised frame has a rectangle that is not its normal place, so the saved
  // position is left alone.
  if (!IsIconic() && !IsZoomed()) {
    RECT r;
    GetWindowRect(&r);
    App().WindowLeft = r.left;
    App().WindowTop = r.top;
  }
  return 0;
}

// Nothing to do: the bars and panes cover the whole client area (erasing it would flicker).
LRESULT CMainFrame::OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

// The frame has no use for the keyboard itself and passes it to the view being worked in: the
// designer if it shows, else the main view.
LRESULT CMainFrame::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&) {
  if (IsDesignerVisible())
    ::SetFocus(designMode.ViewWindow());
  else if (m_views.mainView.m_hWnd)
    m_views.mainView.SetFocus();
  return 0;
}

LRESULT CMainFrame::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&) {
  TargetCyclePart().OnTimer(static_cast<unsigned>(wParam));
  return 0;
}

// Windows sends this when a dialog or other modal state begins; a mouse capture still held would
// keep the mouse from it.
LRESULT CMainFrame::OnCancelMode(UINT, WPARAM, LPARAM, BOOL&) {
  ::ReleaseCapture();
  return 0;
}

LRESULT CMainFrame::OnInitMenuPopup(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  HMENU popup = reinterpret_cast<HMENU>(wParam);
  // -1 means not yet tried. The library is loaded once, just to learn whether the system has it,
  // and let go again; the answer is kept for later menus.
  if (m_bluetoothAvailable == -1) {
    HMODULE probe = ::LoadLibraryW(L"bluetoothapis.dll");
    m_bluetoothAvailable = probe ? 1 : 0;
    if (probe) ::FreeLibrary(probe);
  }
  MenuPopupState state;
  state.demoMode = App().DemoMode;
  state.gunMotionClient = MotionClient().Exists();
  state.ballistics = m_rifle.Bound();
  state.bluetooth = m_bluetoothAvailable == 1;
  // An id that this popup does not contain is simply not found. A deleted item does not come back
  // when the state changes later.
  for (unsigned id : MenuPopupDeletions(state)) ::DeleteMenu(popup, id, MF_BYCOMMAND);
  UISetCheck(32921, m_projectorWindow.IsVisible() ? TRUE : FALSE);
  // The form pane's mark follows the pane as it shows, whichever window holds it and whoever
  // showed it.
  UISetCheck(ID_VIEW_TOOLBAR, formSplitter.m_hWnd && formSplitter.GetSinglePaneMode() != SPLIT_PANE_BOTTOM);
  UpdateViewCommands();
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

LRESULT CMainFrame::OnActivateApp(UINT, WPARAM wParam, LPARAM, BOOL&) {
  WindowOps().OnActivateApp(wParam != FALSE);
  return 0;
}

// A maximised projector window hides until the displays settle (timer 48 places it again).
LRESULT CMainFrame::OnDisplayChange(UINT, WPARAM, LPARAM, BOOL&) {
  if (m_projectorWindow.HideForDisplayChange()) SetTimer(kDisplayChangeTimer, 4000, nullptr);
  return 0;
}

LRESULT CMainFrame::OnStatusBarDoubleClick(int, LPNMHDR header, BOOL&) {
  const auto* mouse = reinterpret_cast<const NMMOUSE*>(header);
  RECT pane;
  // The mouse position and the pane's rectangle are both in the status bar's own coordinates, so
  // they compare directly. A double click on another pane does nothing.
  if (statusBar.GetPaneRect(kPaneUnits, &pane) && ::PtInRect(&pane, mouse->pt)) {
    ToggleUnits();
    configuration.RefreshUnitTexts();
  }
  return 0;
}

// Case numbers are offsets from WM_USER. A message must be in the route table to reach its case at
// all: one that is missing there goes on to the default handling, while one that is listed but has
// no case is consumed with 0. The session state and the test server return answers of their own;
// the other cases return 0.
LRESULT CMainFrame::OnPrivateMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  const FrameRoute* route = FindFramePrivateMessage(message);
  if (!route) {
    handled = FALSE;
    return 0;
  }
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
    case 59:
      OnTooFarWarning();
      break;
    case 72:
      return SessionControl().OnSessionState(LOWORD(wParam));
    case 73:
      // Codes other than 1 and 2, or no session: the frame's default handling.
      if (!UploadScoreWanted(LOWORD(wParam), GetSession() != nullptr)) handled = FALSE;
      OnUploadScore(LOWORD(wParam));
      break;
    case 58:
      OnAfterShow();
      break;
    case 71:
      return OnTestServerCommand(wParam, lParam);
    case 20:
      TargetCyclePart().OnContinueRelease();
      break;
    case 21:
      EndPart().OnFlightEnded(static_cast<unsigned>(wParam));
      break;
    case 50:
      ShotTestPart().StartPatternTest(static_cast<int>(wParam));
      break;
    case 52:
      ShotTestPart().OnPatternTestTimeout();
      break;
    case 22: {
      // The record is copied out of the binding's slot: a quick second shot cannot overwrite it.
      SimShotSlot record{};
      // If lParam is 0 or the copy fails, the event is still passed on, with a null record. The
      // copy lives only for this call, so the receiver must not keep its address.
      const bool copied = lParam != 0 && SimEventState::Instance().CopyPosted(lParam, record);
      ShotsPart().OnEngineEvent(static_cast<int>(wParam), copied ? &record : nullptr);
      break;
    }
    case 23:
      ShotsPart().OnShotStatus();
      break;
    case 27:
      ShotsPart().OnLinkStatus();
      break;
    case 53:
      ShowShotDisplay(0, nullptr);
      break;
    case 26:
      TargetCyclePart().OnDing();
      break;
    case 15:
      OnCourseDesignerClosed(wParam);
      break;
    case 90:
      TargetCyclePart().OnVoiceRelease();
      break;
    case 51:
      PanesPart().OnShowFlightPath();
      break;
    case 55:
      PanesPart().OnSelectRoundTarget(static_cast<int>(wParam), static_cast<int>(lParam));
      break;
    case 74:
      Coaching().OnCommand(static_cast<unsigned>(wParam), lParam);
      break;
    default:  // routed messages the frame consumes without work
      break;
  }
  return 0;
}

// Sends the squad window's own key command on to it, but only while that window exists and has a
// squad. True tells OnFrameCommand that the command is dealt with.
bool CMainFrame::ForwardAnchorPointsKey(WPARAM wParam) {
  if (LOWORD(wParam) != CSquadShootersWindow::kAnchorPointsCommand) return false;
  if (!squadShootersWindow.m_hWnd || squadShootersWindow.GetSquad() == nullptr) return false;
  squadShootersWindow.SendMessage(WM_COMMAND, wParam, 0);
  return true;
}

// Offers a command to its possible owners in turn: the squad window, the ids handled directly,
// then the parts whose Run methods answer true when they took it. An id missing from the route
// table is left to the default handling, so a new command needs an entry there before a branch
// here can see it.
LRESULT CMainFrame::OnFrameCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  const unsigned id = LOWORD(wParam);
  if (ForwardAnchorPointsKey(wParam)) return 0;
  const FrameRoute* route = FindFrameCommand(id);
  if (!route) {
    handled = FALSE;
    return 0;
  }
  // The hidden calibration accelerator asks the level-1 password first, as the configuration
  // command does; a refusal does nothing.
  if (id == 32843) {
    AccessShooter shooter;
    if (CurrentUser()) {
      shooter.userId = CurrentUser()->UserID;
      shooter.name = CurrentUser()->name;
    }
    UserAccessFile access(App(), &shooter);
    // Only the answer 1 counts as accepted.
    if (access.AskLevel1Password(m_projectorWindow.MessageTarget()) != 1) return 0;
    RunCalibrationSheet(m_hWnd, App());
    return 0;
  }
  // The requested firmware upgrade leaves the unit closed for a fresh start: the window closes.
  if (id == 32872) {
    if (RunUpgradeFirmware(3) == 1) PostMessage(WM_CLOSE);
    return 0;
  }
  if (id == 33019) {
    // ShellExecuteW returns a number in the form of a handle; values above 32 mean success, so it
    // is compared as an integer and never used as a handle.
    const auto started = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, nullptr, L"velkoratrigger://", nullptr, nullptr, SW_SHOWNORMAL));
    // Nothing opens the trigger app's links while the app is not installed: the user is told so.
    if (started <= 32)
      App().Platform().ShowMessageBox(m_hWnd, RootText(kTriggerAppMissingMessage), RootText(1),
                                      msgbox::kOk | msgbox::kIconInformation);
    return 0;
  }
  if (id == 32860) {
    // The argument is whether the panel is hidden now, so a hidden panel is shown and a visible
    // one is hidden.
    ToggleSidePanel((App().SideBarState & kSideBarHidden) != 0);
    return 0;
  }
  if (id == 32909) {
    TargetCyclePart().OnReleaseCommand();
    return 0;
  }
  if (id == 32958) {  // Ctrl+0: the arcade menu
    Arcade().OpenMenu();
    return 0;
  }
  if (id == ID_TOOLS_ACCESS) {
    OnSquadCredits();
    return 0;
  }
  if (id == 57664) {
    OnAbout();
    return 0;
  }
  if (id == 32796) {
    configuration.OnConfiguration();
    return 0;
  }
  if (id == 32908) {
    OnAnchorPoints();
    return 0;
  }
  if (id == 32877) {
    designMode.OnDesignLayout();
    return 0;
  }
  if (m_shortcuts.Run(id)) return 0;
  if (id == 32791) {
    OnTrapDetails();
    return 0;
  }
  if (id == 33031) {
    OnGameFlights();
    return 0;
  }
  if (id == 33011) {
    OnTargetHistory();
    return 0;
  }
  if (RunCurrentObjectsCommand(id)) return 0;
  if (m_trainingWindow.RunCommand(id)) return 0;
  // This gives no answer, so the id goes on to the session and the table even after the designer
  // has acted on it.
  RunDesignerCommand(id);
  // The current session has the first say; the general table runs only for a command the session
  // did not take.
  if (!SessionControl().RunSessionCommand(id)) RunTableCommand(id);
  return 0;
}

// The dialog may change the payment options: the header is read again after it, and the command
// stays enabled while charging is on.
void CMainFrame::OnAbout() {
  CAboutDlg dialog;
  AboutFacts& facts = dialog.facts;
  facts.serial = GetUnitSerialNumber();
  facts.engineVersion = SimulatorBinding().Version();
  // The versions come from the record of an open unit; without one they keep the defaults of the
  // facts.
  if (m_views.IsSimulatorOpen()) {
    const SimOpenRecord& unit = SimulatorBinding().OpenRecord();
    facts.unitVersions[0] = unit.firmwareVersion;
    facts.unitVersions[1] = unit.secondVersion;
    facts.unitVersions[2] = unit.imagerVersion[0];
    facts.unitVersions[3] = unit.imagerVersion[1];
  }
  dialog.DoModal(m_hWnd);
}

// Asks for the administrator password before anything is shown; an answer other than 1 ends it
// without a message from here.
void CMainFrame::OnSquadCredits() {
  UserAccessFile access(App(), nullptr);
  if (access.AskAdministratorPassword(m_projectorWindow.MessageTarget()) != 1) return;
  PagesReportOutputs outputs(reportOutputs, App().Platform());
  CSquadCreditsDlg dialog(App(), outputs);
  dialog.DoModal(m_hWnd, nullptr);
  // The dialog may have changed the file. The cached data must be dropped before the flag is asked
  // again, or the command would be enabled by the old state.
  UserAccessFile::ResetCache();
  UIEnable(ID_TOOLS_ACCESS, access.IsSecondFlagOn());
}

// Turns menu and key commands into the private messages of the design view. Without a living
// design window, nothing happens, the help command included.
void CMainFrame::RunDesignerCommand(unsigned id) {
  const HWND layoutDesignView = designMode.ViewWindow();
  if (layoutDesignView == nullptr || !::IsWindow(layoutDesignView)) return;
  switch (id) {
    case 32955:  // the panel's close button
      // Closing goes through the panel's own button command instead of destroying its window from
      // outside.
      if (const HWND panel = designMode.PanelWindow()) ::SendMessageW(panel, WM_COMMAND, 1009, 0);
      break;
    case 32961:
      ::SendMessageW(layoutDesignView, WM_USER + 18, 0, 0);
      break;
    case 32962:
      ::SendMessageW(layoutDesignView, WM_USER + 19, 0, 0);
      break;
    case 32965:
      ::SendMessageW(layoutDesignView, WM_USER + 21, 0, 0);
      break;
    case 32966:
      ::SendMessageW(layoutDesignView, WM_USER + 22, 0, 0);
      break;
    case 32968:
      ShowHelpPage(L"CourseDesigner");
      break;
    default:
      break;
  }
}

void CMainFrame::PostCommand(unsigned id) { PostMessage(WM_COMMAND, id, 0); }
// The stored handle may belong to a window already destroyed, so it is tested with IsWindow before
// its visibility is asked.
bool CMainFrame::IsDesignerVisible() {
  const HWND view = designMode.ViewWindow();
  return view != nullptr && ::IsWindow(view) && ::IsWindowVisible(view);
}
// The leading :: picks the global function; without it the method would call itself.
void CMainFrame::ShowHelpPage(const wchar_t* page) { ::ShowHelpPage(page); }
void CMainFrame::CheckCommand(unsigned id, bool check) { UISetCheck(static_cast<int>(id), check); }
// The state holds several flags, so the checked bit is masked out instead of comparing the whole
// value.
bool CMainFrame::IsCommandChecked(unsigned id) { return (UIGetState(static_cast<int>(id)) & UPDUI_CHECKED) != 0; }
// The unit system changed: the pane and the main form's distance label say the new one.
void CMainFrame::SetUnitsPaneText(unsigned message) {
  statusBar.SetPaneText(kPaneUnits, RootText(static_cast<int>(message)));
  // The units can change while these windows do not exist, so each is tested first.
  if (mainForm.m_hWnd) mainForm.SetUnitText();
  if (targetToolsPanel.m_hWnd) targetToolsPanel.Panel().UpdateUnitLabels(true);
}

// ---- the small window operations' effects ----

bool CMainFrame::FormPaneHoldsWindow() {
  // Pane 0 is the upper one, where the form stands. SendNotice sends to this pane without a test
  // of its own, so ask this first.
  const HWND top = formSplitter.m_hWndPane[0];
  return top != nullptr && ::IsWindow(top);
}

// The message is sent, not posted, because the block is on this stack and its text pointers belong
// to the notice. They are valid only until the call returns, so the receiver must copy any text it
// keeps.
void CMainFrame::SendNotice(const FrameNotice& notice) {
  // The block the form reads: the frame's window, the texts, the two values and the kind.
  struct NoticeBlock {
    // The receiver reads these fields by position, so their order and types must stay the same on
    // both sides.
    HWND frame;
    const wchar_t* text;
    const wchar_t* linkText;
    int value1;
    int value2;
    int kind;
  } block{m_hWnd, notice.text.GetString(), notice.linkText.GetString(), notice.value1, notice.value2, notice.kind};
  ::SendMessageW(formSplitter.m_hWndPane[0], kShowNoticeMessage, 0, reinterpret_cast<LPARAM>(&block));
}

void CMainFrame::SetFormPaneHeight(int height) {
  formSplitter.SetSplitterPos(height);
  UpdateLayout();
}

void CMainFrame::SetPaneText(int pane, const CString& text) { statusBar.SetPaneText(pane, text); }

void CMainFrame::SetPaneMessage(int pane, unsigned message) {
  statusBar.SetPaneText(pane, RootText(static_cast<int>(message)));
}

// Gives new fonts to the main and second view and paints them at once; the stand view is left out.
// A view not yet created is skipped.
void CMainFrame::SetViewFonts(int height) {
  for (CVKGraphView* view : {&m_views.mainView, &m_views.secondView}) {
    if (!view->m_hWnd) continue;
    view->CreateFonts(height);
    view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
}

// Any negative id empties the whole list; 0 and above remove the objects with that id.
void CMainFrame::DeleteSceneObjects(int id) {
  EngineObjectList& objects = m_views.mainView.Objects();
  if (id < 0)
    objects.DeleteAll();
  else
    objects.DeleteId(id);
}

void CMainFrame::ShowScene(int scene) {
  if (m_views.mainView.m_hWnd) m_views.mainView.ShowScene(static_cast<float>(scene));
}

// Repaints the second and stand views without waiting for the message queue; the main view is not
// touched.
void CMainFrame::RepaintSideViews() {
  for (CVKGraphView* view : {&m_views.secondView, &m_views.standView})
    if (view->m_hWnd) view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// Stand and target come as indices from 0; the view takes their numbers.
void CMainFrame::CameraToStand(int stand, int target) {
  // Stand 0 and target 2 go to the view as stand 1 and target 3.
  if (m_views.mainView.m_hWnd)
    m_views.mainView.SetCameraToStand(GetLayout(), stand + 1, target + 1, CurrentUser(), 1.5);
}

// The simulator view has no window of its own here: the main view, which shows what the unit
// launches, takes the shooter's new place.
void CMainFrame::PlaceShooter(int stand, int target, double eyeHeight) {
  // Uses the same step from index to number as CameraToStand, then also sets the current gun and
  // the eye height. SetView comes before the camera call, so the stand's camera is what remains.
  CVKGraphView& view = m_views.mainView;
  if (!view.m_hWnd) return;
  view.SetView();
  view.SetCameraToStand(GetLayout(), stand + 1, target + 1, CurrentUser(), 1.5);
  view.SetShooter(CurrentGun(), 0, eyeHeight);
}

void CMainFrame::StopSimulator() {
  // Without an open unit there is nothing to stop, and the engine is not called.
  if (m_views.IsSimulatorOpen()) SimulatorBinding().SimStop(-1);
}
