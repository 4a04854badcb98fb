// CMainFrame: VK2's one top-level window. Its portable half (FrameCore) holds the selection
// state and decides; this half builds the window tree (command bar and toolbar in a rebar, the
// status bar, the form pane over the side panel and the 3D views, the floating stand window),
// runs creation and destruction in their order and answers the message loop's filter and idle
// calls.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/current_objects.h"
#include "app/frame_sound_meter.h"
#include "app/frame_core.h"
#include "app/game_targets.h"
#include "app/layout_loading.h"
#include "app/win/frame_cycle_ports.h"
#include "app/win/exercise_form_view.h"
#include "app/win/frame_exercise_form.h"
#include "app/win/frame_training_window.h"
#include "app/win/frame_exposure.h"
#include "app/win/frame_configuration.h"
#include "app/win/frame_course_walk.h"
#include "app/win/frame_design_mode.h"
#include "app/win/frame_gun_motion.h"
#include "app/win/frame_practice.h"
#include "results/win/online_scorecard_win.h"
#include "app/win/frame_panes_ports.h"
#include "app/win/frame_replay_commands.h"
#include "app/win/frame_rifle.h"
#include "app/win/frame_settings_ports.h"
#include "app/win/frame_session_window.h"
#include "app/win/frame_shoot_dialogs.h"
#include "app/win/frame_shot_tests.h"
#include "app/win/frame_shot_ports.h"
#include "app/win/frame_stop_motion_ports.h"
#include "app/win/frame_tools_ports.h"
#include "app/win/frame_views.h"
#include "modes/win/target_plate_view.h"
#include "app/win/shortcut_dialogs.h"
#include "app/win/main_form_view.h"
#include "app/win/rifle_panel_view.h"
#include "app/win/resource.h"
#include "app/win/configuration_tree_view.h"
#include "app/win/frame_coaching_host.h"
#include "app/win/frame_room_layout.h"
#include "app/win/test_server.h"
#include "data/layout_services.h"
#include "foundation/panels/win/accordion_window.h"
#include "foundation/panels/win/inset_tool_window.h"
#include "foundation/panels/win/text_table_gdi.h"
#include "platform/win/command_bar.h"
#include "platform/win/frame.h"
#include "platform/win/message_loop.h"
#include "platform/win/splitter.h"
#include "app/win/frame_plinking_window.h"
#include "app/win/frame_arcade_game.h"
#include "app/win/frame_projector_window.h"
#include "app/win/frame_projector_pane_report.h"
#include "projector/win/projector_view_window.h"
#include "platform/win/status_bar.h"
#include "platform/win/update_ui.h"
#include "results/win/report_outputs.h"
#include "sessions/win/report_card_outputs.h"
#include "sessions/win/score_card_view.h"
#include "simulator/win/core_audio_endpoints.h"
#include "simulator/win/system_simulator_platform.h"

// Private messages of the frame.
inline constexpr UINT kAfterShowMessage = WM_USER + 58;
// The property that marks VK2's main window (a second start finds the first by it).
inline constexpr wchar_t kMainWindowProperty[] = L"ZEB.VK2.MainWindow";
// Status-bar panes.
enum FramePane : int {
  kPaneDefault = 0,
  kPaneViewMode = 12001,
  kPaneUnits = 12000,
  kPaneEmpty1 = 12002,
  kPaneSimulator = 12003,
  kPaneEmpty2 = 12004,
};
// Side-panel sections.
enum SidePanelSection : int {
  kSectionRoomLayout = 0,
  kSectionTargetTools = 1,
  kSectionCoaching = 2,
  kSectionSquad = 3,
  kSectionScoreCard = 4,
  kSectionConfiguration = 5,
  kSectionGunMotion = 7,
};

class CMainFrame : public CFrameWindowImpl<CMainFrame>,
                   public CUpdateUI<CMainFrame>,
                   public CMessageFilter,
                   public CIdleHandler,
                   public FrameCore,
                   private CommandLinePort,
                   private FrameWindowPort,
                   private LayoutChooserPort,
                   private SleepPort,
                   private DeviceCheckPort,
                   private AfterShowPort,
                   private TestServerHost,
                   private MainFormFrame,
                   private AccordionOwner,
                   private FramePanesPort,
                   private CurrentObjectsPort,
                   private LayoutLoadingPort,
                   private UserCommandsPort {
 public:
  DECLARE_FRAME_WND_CLASS(L"VkMainFrame", IDR_MAINFRAME)

  CMainFrame();
  ~CMainFrame() override;

  // clang-format off
  BEGIN_UPDATE_UI_MAP(CMainFrame)
    UPDATE_ELEMENT(32855, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32898, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32917, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32896, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32926, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32939, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32775, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32776, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32852, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(33002, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32877, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(59392, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(59393, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32785, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32787, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32824, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32856, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32788, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32789, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32791, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32790, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32921, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32860, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32830, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32888, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32799, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32800, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32802, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32803, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32850, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(33009, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32908, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32944, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32892, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32994, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(33003, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(33013, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(33019, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32957, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32782, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32848, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32867, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(32919, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(kPaneUnits, UPDUI_STATUSBAR)
  END_UPDATE_UI_MAP()
  // clang-format on

  BEGIN_MSG_MAP(CMainFrame)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_CLOSE, OnClose)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_MOVE, OnMove)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_CANCELMODE, OnCancelMode)
    MESSAGE_HANDLER(WM_INITMENUPOPUP, OnInitMenuPopup)
    MESSAGE_HANDLER(WM_GETMINMAXINFO, OnGetMinMaxInfo)
    MESSAGE_HANDLER(WM_COPYDATA, OnCopyData)
    MESSAGE_HANDLER(WM_ACTIVATEAPP, OnActivateApp)
    MESSAGE_HANDLER(WM_DISPLAYCHANGE, OnDisplayChange)
    NOTIFY_HANDLER(ID_VIEW_STATUS_BAR, NM_DBLCLK, OnStatusBarDoubleClick)
    MESSAGE_RANGE_HANDLER(WM_USER + 15, WM_USER + 90, OnPrivateMessage)
    MESSAGE_HANDLER(RovAzovezDataMessage(), OnRovAzovezData)
    MESSAGE_HANDLER(WM_COMMAND, OnFrameCommand)
    CHAIN_MSG_MAP(CUpdateUI<CMainFrame>)
    CHAIN_MSG_MAP(CFrameWindowImpl<CMainFrame>)
  END_MSG_MAP()

  BOOL PreTranslateMessage(MSG* msg) override;
  bool SelectTarget(int target, int refresh) override;
  BOOL OnIdle() override;
  // The views post their title button, help, button strip and servo-exercise end here.
  void* GetMessageWindowHandle() override { return m_hWnd; }

  // The 3D views' windows.
  FrameViews& ViewWindows() { return m_views; }
  // The dialogs the exercise form's editors open.
  ExerciseEditorDialogs& ExerciseEditors() { return m_exerciseFormPorts; }
  // The current shooter and gun (the selection's), also what the main form asks.
  CUserDetails* CurrentUser() override { return FrameCore::CurrentUser(); }
  CGunDetails* CurrentGun() override { return FrameCore::CurrentGun(); }
  // The simulator view's engine binding (start-up loads it before the window exists).
  CVKGraphFunc& SimulatorBinding() { return m_views.SimulatorBinding(); }
  // Another running instance's main window, as the last FindOtherInstance found it (none: none).
  HWND RunningInstanceWindow() const { return m_runningInstanceWindow; }
  bool FindOtherInstance() override;
  // The main form's mode buttons as the step after the first display set them (0 before), and
  // the side splitter's single-pane state it saved.
  int ModeButtons() const { return m_modeButtons; }
  int SavedSidePaneMode() const { return m_savedSidePaneMode; }

  // The process's frame and its window (set at creation; other parts reach the frame by them).
  static CMainFrame* Instance();
  static HWND InstanceWindow();

  // The main 3D view and the layout file its engine world came from.
  CVKGraphView& MainView() { return m_views.mainView; }
  // The embedded projector view: a child of the view splitter, hidden unless it takes the main
  // view's pane.
  std::unique_ptr<CProjectorViewWindow> projectorView;
  const CString& MainWorldPath() const { return m_views.loadedWorld; }
  // The gun-motion settings dialog (template 335) over the active window.
  GunMotionSettingsAnswer RunGunMotionSettings(int current) override;
  GunMotionLink& GunMotionLinkOfFrame() { return m_gunMotion; }
  // Windows, public for the frame's port classes and the tests.
  HMENU mainMenu = nullptr;
  CCommandBarCtrl commandBar;
  CMultiPaneStatusBarCtrl statusBar;
  CHorSplitterWindow formSplitter;
  CSplitterWindow sideSplitter, viewSplitter;
  CMainFormView mainForm;
  // The target tools panel's and the test-plate form's ports, before the windows that take them.
  FrameToolsPanelPort toolsPanelPort{*this, *this, {m_views, mainForm, projectorView}};
  FrameTestPlatePort testPlatePort{*this};
  CTestPlateFormView testPlateForm{testPlatePort};
  // The side panel of trainings and squads; its ports are bound here, used once it exists.
  CExerciseFormView exerciseForm{m_exerciseFormPorts, TheAppData, m_exerciseFormPorts};
  CTargetPracticePanelForm targetPracticePanel;
  CRiflePanelView riflePanel;
  // The rifle target on the screen: made by the first rifle target, the view pane's first.
  CTargetPlateView targetPlate;
  CInsetViewToolWindow standWindow;
  CAccordionWindow sidePanel;
  FrameRoomLayout roomLayoutHost{*this, m_views};
  CRoomLayoutWindow roomLayoutWindow{roomLayoutHost};
  CTargetToolsPanelForm targetToolsPanel{toolsPanelPort};
  CCoachingSideBar coachingSideBar;
  // Its anchor-points command comes back through the session window's port (bound here, used
  // only once the window exists).
  CSquadShootersWindow squadShootersWindow{m_sessionWindow};
  ReportOutputs reportOutputs{TheAppData.installFolder, TheAppData.language};
  ScoreCardReportOutputs scoreCardOutputs{reportOutputs, TheAppData};
  CScoreCardView scoreCardView{scoreCardOutputs};
  CRovAzovezView rovAzovezView{m_gunMotionView};
  // The configuration section (setting ShowConfigTree): its lists and the editors it opens.
  std::unique_ptr<ConfigTreeLists> configurationLists;
  std::unique_ptr<ConfigTreeEditors> configurationEditors;
  std::unique_ptr<CConfigurationTreeView> configurationTree;
  // The simulator view's engine as the layouts ask it (made on first use).
  std::unique_ptr<LayoutEngine> unitLayoutEngine;
  // The access object of the last password question: the level it reached decides what the
  // shooter dialogs that follow allow.
  std::unique_ptr<UserAccessFile> accessObject;
  CInfoPopupWindow infoPopup;
  HICON linkStatusIcon = nullptr;
  HICON shotStatusIcon = nullptr;
  // The test server, when the environment asked for one (VK2_TEST_SERVER: a port, 0 for one the
  // system picks, or empty for the configured one); created once the window exists, destroyed
  // with it.
  CTestServer* testServer = nullptr;
  void StartTestServer();
  // WM_USER+71: a request of the test server (kind 1: lParam is its block, freed here).
  LRESULT OnTestServerCommand(WPARAM code, LPARAM lParam);
  // The frame's normal arrangement back after design mode, the rifle target and the ring-target
  // practice: their windows closed, the main views and form in their panes, the title window
  // shown again when it was shown before (the argument is not used).
  void CloseAuxiliaryViews(int);
  // The configuration command's dialog and what the frame lends it.
  FrameConfiguration configuration{*this};
  // The course designer's windows, menu and keys while design mode lasts.
  FrameDesignMode designMode{*this,
                             *this,
                             {*this, sideSplitter, viewSplitter, formSplitter, sidePanel, mainForm, commandBar,
                              standWindow, m_views, projectorView, m_projectorWindow}};
  // The course walk (32888, stepped by timer 5).
  FrameCourseWalk courseWalkWindow{*this, {*this, m_views, scoreCardView, projectorView, m_projectorWindow}};
  // Tests set it: the clock of the projection dialogs' shot guards (the system's tick count when empty).
  std::function<std::uint32_t()> projectionClock;

 private:
  HWND m_runningInstanceWindow = nullptr;
  int m_modeButtons = 0;
  int m_savedSidePaneMode = -1;
  friend class FrameSessionWindow;
  friend class FrameConfiguration;
  FrameViews m_views;
  FrameRifle m_rifle{App(),
                     *this,
                     [this] { CloseAuxiliaryViews(0); },
                     {*this, viewSplitter, formSplitter, mainForm, m_views, scoreCardView, riflePanel, targetPlate,
                      m_projectorWindow}};
  FrameSessionWindow m_sessionWindow{*this};
  FrameExerciseForm m_exerciseFormPorts{*this, *this, m_views};
  friend class FrameTrainingWindow;
  FrameTrainingWindow m_trainingWindow{*this};
  UserAccessGate m_shootAccess{App(), [this] { return m_projectorWindow.MessageTarget(); }};
  friend class FrameSquadEditor;
  FrameShootDialogs m_shootDialogs{*this};
  // The keyboard shortcuts: the data folder's "velkora.sct" through the profile functions.
  ShortcutProfileFiles m_shortcutFiles;
  FrameShortcutDialogs m_shortcutDialogs{App(), m_shortcutFiles, m_hWnd};
  ShortcutCommands m_shortcuts{App(), m_shortcutFiles, ShortcutLinks(), m_shortcutDialogs};
  FrameExposure m_exposure{*this};
  FramePractice m_practice{*this,
                           m_shotPorts,
                           [this] { CloseAuxiliaryViews(0); },
                           {*this, targetPracticePanel, formSplitter, viewSplitter, m_views}};
  HWND m_toolBar = nullptr;
  // "bluetoothapis.dll" can be loaded: -1 not tried yet (the first menu popup tries it once), 0
  // no, 1 yes.
  int m_bluetoothAvailable = -1;
  // The target cycle's ports over these windows.
  friend class FrameCyclePorts;
  FrameCyclePorts m_cyclePorts{*this};
  // The shot tests' port over these windows.
  friend class FrameTestPlatePort;
  FrameShotTests m_shotTestPort{*this, *this, {*this, sideSplitter, m_views, m_sessionWindow}};
  FrameShotPorts m_shotPorts{*this};
  FrameStopMotionPorts m_stopMotionPorts{*this};
  LayoutGameTargets m_gameTargets{CurrentLayout()};
  FramePanesPorts m_panesPorts{*this, *this, {*this, viewSplitter, sidePanel, mainForm, m_views, projectorView}};
  friend class FrameProjectorWindow;
  FrameProjectorWindow m_projectorWindow{*this};
  FrameArcadeGame m_arcade{
      *this, *this, m_shortcutFiles, {*this, m_views, scoreCardView, projectorView, m_projectorWindow}};
  FramePlinkingWindow m_plinking{
      *this,
      *this,
      {*this, formSplitter, sideSplitter, mainForm, riflePanel, scoreCardView, m_views, m_projectorWindow}};
  // The coaching marks on the projector views.
  FrameCoachingHost m_coachingHost{{coachingSideBar, mainForm, targetToolsPanel, m_projectorWindow}};
  FrameReplayCommands m_replayCommands{
      *this, *this, {*this, m_views, mainForm, viewSplitter, projectorView, reportOutputs}};
  // The computer's microphone for the voice release: one meter for the whole run.
  CoreAudioEndpoints m_audioDevices;
  FrameSoundMeter m_soundMeter;
  // The gun-motion hub's client (FrameCore's port; created after the first display).
  FrameGunMotionLink m_gunMotion{*this};
  FrameGunMotionView m_gunMotionView{*this, rovAzovezView, m_bluetoothAvailable};
  // The online score card's window side: the first complete-layout session makes the card.
  friend class FrameSettingsPorts;
  FrameSettingsPorts m_settingsPorts{*this};
  WindowsOnlineScorecards m_onlineScorecards{*this, TheAppData, [this] { return m_hWnd; }};

  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCopyData(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnMove(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCancelMode(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnInitMenuPopup(UINT, WPARAM, LPARAM, BOOL&);
  // The view commands enabled unless the projector or the rifle target takes the view area.
  void UpdateViewCommands();
  LRESULT OnGetMinMaxInfo(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnActivateApp(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDisplayChange(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnStatusBarDoubleClick(int, LPNMHDR, BOOL&);
  LRESULT OnPrivateMessage(UINT, WPARAM, LPARAM, BOOL&);
  // "ZEB.VK2.RovAzovezData" from the gun-motion client.
  LRESULT OnRovAzovezData(UINT, WPARAM wParam, LPARAM, BOOL&) {
    GunMotionPart().OnGunMotionData(static_cast<int>(wParam));
    return 0;
  }
  LRESULT OnFrameCommand(UINT, WPARAM, LPARAM, BOOL&);
  // Ctrl+R (32901) has no entry of the frame's own: while a squad shoots, the squad shooters
  // window takes it as its anchor-points command. False when nothing took it.
  bool ForwardAnchorPointsKey(WPARAM wParam);
  // The designer commands (32955, 32961, 32962, 32965, 32966, 32968): nothing without the designer.
  void RunDesignerCommand(unsigned id);
  // Squad credits (32892): the shooters' accounts, for the administrator only.
  void OnSquadCredits();
  // The about box: the program's, the engine's and the unit's versions and the unit's serial.
  void OnAbout();
  // Game flights (33031): the flight editor over the current layout; after OK the current
  // targets are prepared again, so the next launch flies the edited flights.
  void OnGameFlights();
  // Trap details (32791): the measured flights of the current layout's traps.
  void OnTrapDetails();
  // Target history (33011): the stored shot groups of "targetrecord.dat", over the active window.
  void OnTargetHistory();

  void BuildBars();
  void BuildViews();
  void BuildSidePanel();
  void PlaceStandWindow();

  // FrameWindowPort
  void PostCommand(unsigned id) override;
  bool IsDesignerVisible() override;
  void ShowHelpPage(const wchar_t* page) override;
  void CheckCommand(unsigned id, bool check) override;
  bool IsCommandChecked(unsigned id) override;
  void SetUnitsPaneText(unsigned message) override;
  void PostClose() override;
  bool IsFrameVisible() override;
  void ShowFrame(bool show) override;
  void ShowShooter(CUserDetails* user, CGunDetails* gun) override;
  // LayoutChooserPort: the layout chooser with its own 3D preview.
  Result Run(const CString& candidate, int mode) override;
  // SleepPort
  void Sleep(int milliseconds) override;
  // DeviceCheckPort
  unsigned ReadUnitStatus() override;
  int FirstVersionWord() override;
  int SecondVersionWord() override;
  void ShowErrorMessage(unsigned message) override;
  void ReportEngineError(int error, const wchar_t* operation) override;
  // The firmware upgrade dialog (mode 1 required by the unit, 3 on request); 1 OK, else 2.
  int RunUpgradeFirmware(int mode) override;
  int ConfirmSimulatorWarning() override;
  // CommandLinePort: a plan is imported and opened (frame_training_window.cpp). A world
  // resource (a layout package) and the import command's chosen file go through the layout import.
  CString ProgramCommandLine() override;
  void ShowWarning(const wchar_t* text) override;
  void OpenExercisePlan(const CString& path) override;
  WorldImport ImportWorld(const CString& path, CString* layoutPath) override;
  WorldImport ImportChosenWorld(CString* layoutPath) override;
  bool AskRoomMetrics(RoomMetrics* room) override;
  void ShowWelcome() override;
  void BringToFront() override;
  bool LoadLayoutFile(const CString& path, int flags) override;
  // AfterShowPort
  void ShowStandWindow(bool show) override;
  bool ProjectorWindowExists() override;
  void SaveSidePanelState() override;
  void SetModeButtons(int mode, bool firstGameTargetStill) override;
  void ActivateFrame() override;
  int RunProjectorFirstTime(bool& dontShowAgain) override;  // win/frame_projection.cpp
  void RunProjectedTargetPositions();                       // win/frame_projection.cpp
  // TestServerHost
  int CheckPassword(const CString& password) override;
  CString UsersFilePath() override;
  CString SquadsFilePath() override;
  TestStatus Status() override;
  void PostFrameCommand(unsigned id) override;
  // "burst": the window keeps the frames it shows with fragments; "burst shown": the last one.
  std::string ProjectorBurstReport(const std::vector<std::string>& arguments) {
    if (arguments.size() == 2 && arguments[1] == "shown")
      return m_projectorWindow.Report(App().installFolder, true, true);
    m_projectorWindow.KeepBurstFrames();
    return "armed";
  }
  std::string ProjectorReport(const std::vector<std::string>& arguments) override {
    if (!arguments.empty() && arguments[0] == "plinking")
      return m_plinking.Report(arguments.size() > 1 && arguments[1] == "picture" ? App().installFolder : CString());
    if (arguments.size() == 1 && arguments[0] == "shown") return m_projectorWindow.Report(App().installFolder, true);
    if (arguments.size() == 1 && arguments[0] == "pane") return ReportProjectorPane(*this, App().installFolder);
    if (arguments.size() == 1 && arguments[0] == "games") return m_projectorWindow.GamesReport();
    if (!arguments.empty() && arguments[0] == "burst") return ProjectorBurstReport(arguments);
    return arguments.empty() ? m_projectorWindow.Report(App().installFolder) : m_arcade.AimReport(arguments);
  }
  std::string UnitReport() override;  // win/frame_unit_report.cpp
  // MainFormFrame: the form's operations, run by the frame's parts.
  void OnAddUser() override;
  void OnManageUsers(int mode) override;
  void OnEditGun() override;
  void OnAddGun(int type) override;
  void OnAlignMuzzle() override;
  void OnAutoReleaseSettings() override;
  void OnProjectedTargetPositions() override;
  void OnTargetSelected(int entry) override;
  void SetShooter(CUserDetails* user, CGunDetails* gun, int flags) override;
  bool EditUserToAddGun(CUserDetails& user) override;
  void ResetScore() override;
  // SessionFrame: the engine's sounds and the unit's serial through the simulator view's binding;
  // the statistics dialog over the frame.
  void PlaySoundSequence(const CSoundCueList& sounds, unsigned flags) override;
  void PlaySoundFile(const wchar_t* name, unsigned flags) override;
  std::uint32_t GetUnitSerialNumber() override;
  int GetClayPosition(int trap, double seconds, double position[3]) override;
  void ShowStatistics(const StatisticsRequest& request) override;
  // A session's score to the score service of the settings; the outcome is not reported.
  void PostScoreUpload(const CJsonRoot& data) override;
  void ResetAfterSession() override;
  void ReplayNextShot(int step) override;
  bool EnterStopMotion() override;
  bool ShowStopMotion(int position) override;
  void LeaveStopMotion(int resume) override;
  void StopMotionMoved(int position) override;
  // The rifle simulation's ballistics library is bound.
  bool BallisticsBound() override { return m_rifle.Bound(); }
  // The form's target list: the rounds (at least one line), a separator, the targets.
  void FillTargetList() override;
  // FramePanesPort: the form pane and its notices, the panes' texts and fonts, the views and the
  // simulator, the rifle target's plate and the projector's blank screen.
  bool FormPaneHoldsWindow() override;
  void SendNotice(const FrameNotice& notice) override;
  void SetFormPaneHeight(int height) override;
  void SetPaneText(int pane, const CString& text) override;
  void SetPaneMessage(int pane, unsigned message) override;
  void SetViewFonts(int height) override;
  void DeleteSceneObjects(int id) override;
  void ShowScene(int scene) override;
  void RepaintSideViews() override;
  void CameraToStand(int stand, int target) override;
  void PlaceShooter(int stand, int target, double eyeHeight) override;
  void StopSimulator() override;
  bool RifleSimulationExists() override { return m_rifle.Simulation() != nullptr; }
  void RepaintRifleTargetPlate() override { targetPlate.Repaint(); }
  // The projector window's blank screen taken away (nothing without the window).
  void ClearProjectorBlankScreen() override;
  // AccordionOwner
  void OnPanelNotify(int index, CAccordionSectionHeader* section) override;
  void ToggleSidePanel(bool show) override;
  // CurrentObjectsPort (frame_current_objects.cpp; the muzzle dialog in frame_align_muzzle.cpp).
  std::uint8_t* ShotParameterRecords() override;
  void ShowWarningText(const CString& text) override;
  void SendAcousticThreshold(int threshold) override;
  void StartSoundLevelMeter(const CString& microphoneId, int threshold) override;
  bool IsSimulatorReady() override;
  void SimStop(int code) override;
  void KillFrameTimer(unsigned id) override;
  void StartFrameTimer(unsigned id, unsigned milliseconds) override;
  bool SaveUsersFile() override;
  MuzzleAlignmentAnswer RunAlignMuzzle(CGunDetails& gun, bool standAlone) override;
  AutoReleaseAnswer RunAutoRelease(bool demonstration, double interval) override;
  VoiceReleaseAnswer RunVoiceReleaseSetup() override;
  // The voice release dialog over the main view's unit, from the settings given; the choice made.
  VoiceReleaseChoice RunVoiceReleaseDialog(HWND owner, const CString& microphoneId, int unitThreshold,
                                           int microphoneThreshold);
  // LayoutLoadingPort
  void ShowLayoutStatus(unsigned message) override;
  void ShowLayoutCaptions(const CString& text, const CString& title) override;
  void SetLayoutTitle(const CString& displayName) override;
  void SetScoringText(unsigned message) override;
  void EnableLayoutCommand(unsigned id, bool enable) override;
  void FocusMainView() override;
  void ShowNewLayout(bool flyAround) override;
  void ShowTestPlate(bool on, const CString& layoutName) override;
  CString DesignerLayoutPath() override;
  void ShowMainViews() override;
  void CloseDesignerWindows() override;
  AtaTrapAnswer RunAtaTrapSettings(const CWorldDefinition& layout, const double values[7]) override;
  int RunHandicapYardage(int& yardage) override;
  int RunOlympicTrapTable(int& table, bool& option) override;
  int RunUniversalTrenchTable(int& table, bool& noMarkedTrap) override;
  LayoutEngine* UnitLayoutEngine() override;
  void RefreshRoomLayout() override;
  // The anchor points dialog (frame_anchor_points.cpp): 1 after OK.
  int RunAnchorPointsDialog() override;
  // The room plans after the room's anchors or measures changed: the room layout's, the score
  // card's and the squad shooters window's.
  void RefreshRoomPlans();
  // UserCommandsPort: passwords through the access file, the shooter dialogs.
  int AskPassword(Password kind) override;
  bool MayManageAllUsers() override;
  UserAnswer RunUserDialog(CUserDetails& user, bool mustHaveGun) override;
  int AskOwnPasswordOrSet(const CUserDetails& user) override;
  void WriteUserRecord(const CUserDetails& user, const CString& password, int level) override;
  bool HasUserRecord(const CUserDetails& user) override;
  int RunGunDialog(CGunDetails& gun, bool isNew) override;
  void RunManageUsers() override;
  // The squad editor over the owner (the select squad dialog), with the shooter dialog's host.
  int RunSquadEditor(HWND owner, CSquad& squad, bool load, UserAccessFile& access);
  SelectedShooter RunSelectUser() override;
  int RunEditSquads() override;
  int RunEditChokes(int preselect) override;
  int RunEditClays(int preselect) override;
  void RefreshShooterLines() override;
};
