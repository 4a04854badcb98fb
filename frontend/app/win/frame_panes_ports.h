// The smaller cycle handlers' port over the frame's windows: the main form's target list and its
// replay display, the main view's flight path, the side panel's titles, the view splitter's panes
// and the replayed shot's slot. There is no projector window: no projector view takes the main
// view's pane. CMainFrame owns one.
#pragma once
#include <memory>

#include "app/target_panes.h"
#include "platform/win/frame.h"
#include "platform/win/splitter.h"

class CAccordionWindow;
class CMainFormView;
class CProjectorViewWindow;
class FrameCore;
class FrameViews;
class LayoutLoadingPort;

// The main window's windows the cycle handlers show in.
struct PanesWindows {
  CFrameWindowImplBase<>& frame;
  CSplitterWindow& viewSplitter;
  CAccordionWindow& sidePanel;
  CMainFormView& mainForm;
  FrameViews& views;
  const std::unique_ptr<CProjectorViewWindow>& projectorView;
};

class FramePanesPorts final : public TargetPanesPort {
 public:
  // layouts: the main form's target list filled as after a load.
  FramePanesPorts(FrameCore& frame, LayoutLoadingPort& layouts, const PanesWindows& windows)
      : m_frame(frame), m_layouts(layouts), m_windows(windows) {}
  void FillTargetList() override;
  void ShowFlightPath(int mode) override;
  void SetSectionTitle(int section, const CString& title) override;
  bool HasProjectorView() override;
  void SetProjectorPane(bool take) override;
  void ShowProjectorTrace(ProjectorRecording* trace, int mode, int shotCount) override;
  void RefreshFrameLayout() override;
  void PrepareReplayTrap(const CReplayShot& shot) override;
  void InvalidateStandView() override;
  void FillShotSlot(int slot, const SimShotSlot& record) override;
  void ShowReplayOnForm(const CReplayShot& shot, int position, int count) override;

 private:
  FrameCore& m_frame;
  LayoutLoadingPort& m_layouts;
  PanesWindows m_windows;
};
