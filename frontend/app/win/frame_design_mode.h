// The course designer in the main window (design mode): Ctrl+E (32877) on an editable layout
// makes the design view, the tool panel and the designer's side bar section take the place of
// the 3D views and the main form, attaches the designer's menu (314, loaded once) and translates
// keys with the designer's accelerators while the designer shows. The tool panel's close (WM_USER+15)
// loads the designed layout and gives the frame its arrangement and menu back.
#pragma once
#include <windows.h>

#include <memory>

#include "designer/course_designer_sidebar.h"
#include "designer/designer_ports.h"
#include "designer/game.h"
#include "designer/layout_details.h"
#include "designer/win/course_designer_panel_view.h"
#include "foundation/win/win_file_system.h"
#include "platform/core/cstring.h"
#include "app/win/main_form_view.h"
#include "foundation/panels/win/accordion_window.h"
#include "foundation/panels/win/inset_tool_window.h"
#include "platform/win/command_bar.h"
#include "platform/win/frame.h"
#include "platform/win/splitter.h"

namespace designer {
class CLayoutDesignView;
class CCourseDesignerPanelView;
class CCourseDesignerSidebarView;
class SideBarPanes;
}  // namespace designer
class CSideBarPreviewMaker;
class DesignerTrapEngines;
class FrameCore;
class FramePanesPort;
class FrameViews;
class FrameProjectorWindow;
class CProjectorViewWindow;

// The main window's windows design mode takes the place of and gives back, and the projector's
// windows the layout details show a picture on.
struct DesignModeWindows {
  CFrameWindowImplBase<>& frame;
  CSplitterWindow& sideSplitter;
  CSplitterWindow& viewSplitter;
  CHorSplitterWindow& formSplitter;
  CAccordionWindow& sidePanel;
  CMainFormView& mainForm;
  CCommandBarCtrl& commandBar;
  CInsetViewToolWindow& standWindow;
  FrameViews& views;
  const std::unique_ptr<CProjectorViewWindow>& projectorView;
  FrameProjectorWindow& projector;
};

class FrameDesignMode : public designer::DesignerFrame,
                        public designer::LayoutDetailsHost,
                        public designer::SideBarLaunches {
 public:
  static constexpr int kDesignerSection = 6;

  FrameDesignMode(FrameCore& frame, FramePanesPort& panes, const DesignModeWindows& windows);
  ~FrameDesignMode() override;
  FrameDesignMode(const FrameDesignMode&) = delete;
  FrameDesignMode& operator=(const FrameDesignMode&) = delete;

  // Command 32877: the current layout into the designer.
  void OnDesignLayout();
  void EnterLayoutDesign(const CString& path);
  // The design windows destroyed, the frame's menu given back and the side panel's sections it
  // hid shown again as they were (after the designer closed).
  void CloseWindows();
  bool IsOpen() const { return m_view != nullptr; }
  // The design view's and the tool panel's windows (none while the designer is closed): the
  // designer commands reach them, a close waits for them.
  HWND ViewWindow() const;
  HWND PanelWindow() const;
  // The file the designer last loaded or saved, kept by its close for the frame to load; the
  // frame forgets it once the designer's windows are gone.
  const CString& ClosedLayoutPath() const { return m_closedLayoutPath; }
  void ForgetClosedLayoutPath() { m_closedLayoutPath.Empty(); }
  // The designer's accelerators while the designer shows.
  bool TranslateKeys(MSG* msg);
  designer::CLayoutDesignView* View() const { return m_view.get(); }
  designer::CCourseDesignerPanelView* Panel() const { return m_panel.get(); }
  designer::CCourseDesignerSidebarView* SideBar() const { return m_sideBar.get(); }
  HMENU DesignMenu() const { return m_menu; }
  int MenuLoads() const { return m_menuLoads; }

  // DesignerFrame
  CWorldDefinition& GetLoadedLayout() override;
  int GetCurrentTarget() const override;
  bool SelectTarget(int number) override;
  bool PrepareLaunch() override;
  bool AreFlightsOver() override;
  void EndTarget() override;
  void StopFlights() override;
  CString GetStationName() override;
  void SetLayoutTitle(const CString& layoutName) override;
  void PostRelease() override;
  void PostCloseDesigner(bool withoutTargets) override;

  // SideBarLaunches: the side bar's launches for viewing, as the frame's test launches.
  int LaunchTrapsForView(const TrapDefinition& first, const LaunchRecord& firstClay, const TrapDefinition* second,
                         const LaunchRecord* secondClay, float followDelay) override;
  // The game point's bird, launched by the side bar as trap 42, played into the unit and
  // followed by the frame's views (the engine's traps are the same for every view).
  int TrackLaunchedTarget(GameLaunchServices& target, float followDelay) override;

  // LayoutDetailsHost: the details dialog reaches the designed World and the projector.
  designer::World& GetWorld() override;
  void ShowBackgroundPicture(const CString& path) override;
  void ShowOwnBackgroundPicture() override;

 private:
  designer::DesignerPanelDialogs PanelDialogs();

  FrameCore& m_frame;
  FramePanesPort& m_framePanes;
  DesignModeWindows m_windows;
  WinFileSystem m_files;
  std::unique_ptr<DesignerTrapEngines> m_trapEngines;
  std::unique_ptr<designer::CLayoutDesignView> m_view;
  std::unique_ptr<designer::CCourseDesignerPanelView> m_panel;
  // The side bar is made once, with its section, and kept.
  std::unique_ptr<CSideBarPreviewMaker> m_previews;
  std::unique_ptr<designer::SideBarPanes> m_panes;
  std::unique_ptr<designer::CCourseDesignerSidebarView> m_sideBar;
  // The game points' flights and targets for the side bar's preview and launches.
  designer::GamePointPreviews m_gamePreviews;
  HMENU m_menu = nullptr;
  int m_menuLoads = 0;
  // The frame's menu the designer's took the place of.
  HMENU m_frameMenu = nullptr;
  CString m_closedLayoutPath;
  int m_savedSidePaneMode = -1;
  int m_savedFormPaneMode = -1;
  int m_savedFormPos = -1;
  bool m_savedSectionsVisible[8] = {};
};
