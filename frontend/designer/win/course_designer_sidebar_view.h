// CCourseDesignerSidebarView: the course designer's side bar window (template 34200, section
// "LayoutDesign"): the 3D preview over control 1187 and one property pane at a time at (0, 180).
// The logic is CourseDesignerSidebar's (designer/course_designer_sidebar.h); this window makes
// the panes through a SideBarPaneFactory and turns the designer's messages into its calls.
//
// The main window makes it once, the first time the designer opens, and keeps it:
//
//   SideBarPanes panes;                          // 315, 317, 318, 321; the others registered
//   CCourseDesignerSidebarView side(previewMaker, panes, &launches, &games);
//   side.Create(splitterPane, mainWindow);       // child of the pane, WM_INITDIALOG the frame
//   World world({files, folder, designView, side}, path, text, 0);
//   side.SetDesignView(designViewWindow, &world);
//
// Messages: WM_SIZE → the pane's WM_USER+1; WM_LBUTTONDOWN takes the focus away; WM_USER+10/+11
// to the pane; WM_USER+12 (wParam the id, lParam the object) ShowPane; WM_USER+13 (lParam 0 or
// an object); WM_USER+18/+19 the selection again; WM_USER+42 (1 front, 2 above, 256/512 the
// main window's arrangement 32957).
#pragma once
#include <windows.h>

#include <functional>
#include <map>
#include <memory>

#include "designer/course_designer_sidebar.h"
#include "designer/designer_messages.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

namespace designer {

class CCourseDesignerSidebarView;

// One property pane: a modeless child dialog of the side bar.
class SideBarPaneWindow {
 public:
  virtual ~SideBarPaneWindow() = default;
  virtual HWND Window() const = 0;
  // The target the target creation page builds (314 only: null for every other pane).
  virtual LayoutTarget* WorkingTarget() = 0;
};

class SideBarPaneFactory {
 public:
  virtual ~SideBarPaneFactory() = default;
  // The pane of the id made as a child of the side bar with the object; none for an unknown id
  // or a refused window.
  virtual std::unique_ptr<SideBarPaneWindow> MakePane(int id, CCourseDesignerSidebarView& sideBar,
                                                      WorldObject* object) = 0;
};

// The program's panes: 315 launch point, 317 launch configuration, 318 stand, 321 wall; the
// target pages (311, 312, 314) and the game point's page (339) are registered by their makers.
class SideBarPanes : public SideBarPaneFactory {
 public:
  using Maker = std::function<std::unique_ptr<SideBarPaneWindow>(CCourseDesignerSidebarView&, WorldObject*)>;
  SideBarPanes();
  void Register(int id, Maker maker) { m_makers[id] = std::move(maker); }
  std::unique_ptr<SideBarPaneWindow> MakePane(int id, CCourseDesignerSidebarView& sideBar,
                                              WorldObject* object) override;

 private:
  std::map<int, Maker> m_makers;
};

class CCourseDesignerSidebarView : public CDialogImpl<CCourseDesignerSidebarView>,
                                   private SideBarWindowSide,
                                   public CourseDesignerSidebar {
 public:
  enum { IDD = 34200 };
  static constexpr int kPreviewArea = 1187;

  // launches: the main window's launches for viewing (none: -1); games: the game points' flights.
  CCourseDesignerSidebarView(SideBarPreviewMaker& previews, SideBarPaneFactory& panes, SideBarLaunches* launches,
                             GamePreviewSource* games);
  ~CCourseDesignerSidebarView() override;

  // A child of the parent (the main window's side pane); the main window is WM_INITDIALOG's
  // parameter.
  HWND Create(HWND parent, HWND mainWindow);
  // The design view (the focus goes back to it after a pane opens) and its World.
  void SetDesignView(HWND view, World* world);
  HWND GetFrame() const { return m_frame; }
  HWND GetDesignView() const { return m_designView; }
  HWND GetPaneWindow() const { return m_pane ? m_pane->Window() : nullptr; }
  SideBarPaneWindow* GetPane() const { return m_pane.get(); }
  SideBarPreview* GetPreview() const { return m_previewWindow.get(); }

  BEGIN_MSG_MAP(CCourseDesignerSidebarView)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(kMsgValueChanging, OnToPane)
    MESSAGE_HANDLER(kMsgValueFinal, OnToPane)
    MESSAGE_HANDLER(kMsgOpenPanel, OnShowPane)
    MESSAGE_HANDLER(kMsgTargetsDeleted, OnObjectChangedMessage)
    MESSAGE_HANDLER(kMsgUndo, OnUndoRedoMessage)
    MESSAGE_HANDLER(kMsgRedo, OnUndoRedoMessage)
    MESSAGE_HANDLER(kMsgSwitchArrangement, OnPreviewButtonMessage)
  END_MSG_MAP()

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
  LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnToPane(UINT message, WPARAM wParam, LPARAM lParam, BOOL&);
  LRESULT OnShowPane(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
  LRESULT OnObjectChangedMessage(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnUndoRedoMessage(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnPreviewButtonMessage(UINT, WPARAM wParam, LPARAM, BOOL&);

  // SideBarWindowSide
  bool CreatePane(int id, WorldObject* object) override;
  void DestroyPane() override;
  void PlacePane() override;
  void SendToPane(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
  void ShowPaneControl(int control, bool show) override;
  LayoutTarget* PaneWorkingTarget() override;
  void FocusDesignView() override;
  void PostFrameCommand(unsigned command) override;
  void* Window() override { return m_hWnd; }

  SideBarPreviewMaker& m_previews;
  SideBarPaneFactory& m_panes;
  std::unique_ptr<SideBarPreview> m_previewWindow;
  std::unique_ptr<SideBarPaneWindow> m_pane;
  HWND m_frame = nullptr;
  HWND m_designView = nullptr;
  CMessageSection m_texts;
};

}  // namespace designer
