// CSideBarPreviewMaker: makes the course designer side bar's 3D preview, a CVKGraphView over the
// side bar's control 1187 with its front, above and arrangement buttons (0x103), the loaded
// layout's extents, drawn once. The buttons' WM_USER+42 goes to the side bar (the view has no
// main window). The main window gives its second 3D view, whose camera follows the preview's.
//
//   CSideBarPreviewMaker previews(&frame.GetLoadedLayout(), &frame.SecondView());
//   CCourseDesignerSidebarView side(previews, panes, &launches, &games);
#pragma once
#include <windows.h>

#include <memory>

#include "designer/course_designer_sidebar.h"
#include "simulator/designer_side_bar_preview.h"
#include "simulator/win/vk_graph_view.h"

class CWorldDefinition;

class CSideBarPreviewMaker : public designer::SideBarPreviewMaker {
 public:
  // The preview's buttons: front view, view from above, the main window's arrangement.
  static constexpr unsigned kPreviewButtons = 0x103;

  CSideBarPreviewMaker(const CWorldDefinition* layout, GraphView* second) : m_layout(layout), m_second(second) {}
  virtual ~CSideBarPreviewMaker() = default;
  std::unique_ptr<designer::SideBarPreview> MakePreview(void* parent, const designer::ClientRect& rect) override;

 protected:
  // The view's window object (tests read its frames).
  virtual std::unique_ptr<CVKGraphView> MakeView() { return std::make_unique<CVKGraphView>(); }

 private:
  const CWorldDefinition* m_layout;
  GraphView* m_second;
};

// The preview's window with its engine side; destroyed with the side bar.
class CSideBarPreviewView : public DesignerSideBarPreview {
 public:
  CSideBarPreviewView(std::unique_ptr<CVKGraphView> view, GraphView* second);
  ~CSideBarPreviewView() override;
  CSideBarPreviewView(const CSideBarPreviewView&) = delete;
  CSideBarPreviewView& operator=(const CSideBarPreviewView&) = delete;
  CVKGraphView& View() { return *m_view; }

 private:
  std::unique_ptr<CVKGraphView> m_view;
};
