// The smaller cycle handlers' port over the frame's windows: the main form's target list and its
// replay display, the main view's flight path, the side panel's titles, the view splitter's panes
// and the replayed shot's slot. There is no projector window: no projector view takes the main
// view's pane. CMainFrame owns one.
#pragma once
#include "app/target_panes.h"

class CMainFrame;

class FramePanesPorts final : public TargetPanesPort {
 public:
  explicit FramePanesPorts(CMainFrame& frame) : m_frame(frame) {}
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
  CMainFrame& m_frame;
};
