// CMainFrame: VK2's one top-level window. Its portable half (FrameCore) holds the selection
// state and decides; this half builds the window tree (command bar and toolbar in a rebar, the
// status bar, the form pane over the side panel and the 3D views, the floating stand window),
// runs creation and destruction in their order and answers the message loop's filter and idle
// calls.
#pragma once
#include <windows.h>

#include <memory>

#include "app/frame_core.h"
#include "app/win/frame_views.h"
#include "app/win/resource.h"
#include "app/win/standin_windows.h"
#include "foundation/panels/win/accordion_window.h"
#include "foundation/panels/win/text_table_gdi.h"
#include "platform/win/command_bar.h"
#include "platform/win/frame.h"
#include "platform/win/message_loop.h"
#include "platform/win/splitter.h"
#include "platform/win/status_bar.h"
#include "platform/win/update_ui.h"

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

class CInsetViewToolWindow : public CWindowImpl<CInsetViewToolWindow> {
 public:
  DECLARE_WND_CLASS_EX(L"VkInsetViewToolWindow", CS_HREDRAW | CS_VREDRAW, COLOR_BTNFACE)
  BEGIN_MSG_MAP(CInsetViewToolWindow)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_CLOSE, OnClose)
  END_MSG_MAP()
  HWND view = nullptr;

 private:
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&);
};

class CMainFrame : public CFrameWindowImpl<CMainFrame>,
                   public CUpdateUI<CMainFrame>,
                   public CMessageFilter,
                   public CIdleHandler,
                   public FrameCore,
                   private FrameWindowPort,
                   private LayoutChooserPort,
                   private SleepPort,
                   private AccordionOwner {
 public:
  DECLARE_FRAME_WND_CLASS(L"VkMainFrame", IDR_MAINFRAME)

  CMainFrame();
  ~CMainFrame() override;

  BEGIN_UPDATE_UI_MAP(CMainFrame)
    UPDATE_ELEMENT(ID_VIEW_TOOLBAR, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(ID_VIEW_STATUS_BAR, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(ID_SIMULATOR_CONNECT, UPDUI_MENUPOPUP | UPDUI_TOOLBAR)
    UPDATE_ELEMENT(ID_SIMULATOR_CALIBRATE, UPDUI_MENUPOPUP | UPDUI_TOOLBAR)
    UPDATE_ELEMENT(ID_VIEW_STAND, UPDUI_MENUPOPUP | UPDUI_TOOLBAR)
    UPDATE_ELEMENT(ID_VIEW_SIDE_PANEL, UPDUI_MENUPOPUP | UPDUI_TOOLBAR)
    UPDATE_ELEMENT(ID_TOOLS_ACCESS, UPDUI_MENUPOPUP)
    UPDATE_ELEMENT(kPaneUnits, UPDUI_STATUSBAR)
  END_UPDATE_UI_MAP()

  BEGIN_MSG_MAP(CMainFrame)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_COPYDATA, OnCopyData)
    MESSAGE_HANDLER(kAfterShowMessage, OnAfterShow)
    COMMAND_ID_HANDLER(ID_APP_EXIT, OnFileExit)
    CHAIN_MSG_MAP(CUpdateUI<CMainFrame>)
    CHAIN_MSG_MAP(CFrameWindowImpl<CMainFrame>)
  END_MSG_MAP()

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnIdle() override;

  // The simulator view's engine binding (start-up loads it before the window exists).
  CVKGraphFunc& SimulatorBinding() { return m_views.SimulatorBinding(); }
  // Filled by FindRunningInstance.
  HWND runningInstanceWindow = nullptr;

  // The process's frame and its window (set at creation; other parts reach the frame by them).
  static CMainFrame* Instance();
  static HWND InstanceWindow();

  // Windows, for tests and later parts.
  HMENU mainMenu = nullptr;
  CCommandBarCtrl commandBar;
  CMultiPaneStatusBarCtrl statusBar;
  CHorSplitterWindow formSplitter;
  CSplitterWindow sideSplitter, viewSplitter;
  CMainFormView mainForm;
  CTestPlateFormView testPlateForm;
  CExerciseFormView exerciseForm;
  CTargetPracticePanelForm targetPracticePanel;
  CRiflePanelView riflePanel;
  CInsetViewToolWindow standWindow;
  CAccordionWindow sidePanel;
  CRoomLayoutWindow roomLayoutWindow;
  CTargetToolsPanelForm targetToolsPanel;
  CCoachingSideBar coachingSideBar;
  CSquadShootersWindow squadShootersWindow;
  CGraphViewStandIn scoreCardView;
  CRovAzovezView rovAzovezView;
  std::unique_ptr<CConfigurationTreeView> configurationTree;
  CInfoPopupWindow infoPopup;
  HICON linkStatusIcon = nullptr;
  HICON shotStatusIcon = nullptr;
  int expandedSectionId = -1;

 private:
  FrameViews m_views;
  HWND m_toolBar = nullptr;

  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCopyData(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnAfterShow(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnFileExit(WORD, WORD, HWND, BOOL&);

  void BuildBars();
  void BuildViews();
  void BuildSidePanel();
  void PlaceStandWindow();
  CString RootText(int n) const;

  // FrameWindowPort
  void PostClose() override;
  bool IsFrameVisible() override;
  void ShowFrame(bool show) override;
  void ShowShooter(CUserDetails* user, CGunDetails* gun) override;
  // LayoutChooserPort: the chooser is a later dialog; meanwhile it answers Cancel.
  Result Run(const CString& candidate, int mode) override;
  // SleepPort
  void Sleep(int milliseconds) override;
  // AccordionOwner
  void OnPanelNotify(int index, CAccordionSectionHeader* section) override;
  void ToggleSidePanel(bool show) override;
};
