// The shot handling's port over the frame's windows: the main and second 3D views showing the
// first two shots, the splitter between them, the unit's hit registration through the main
// view's engine binding, the shot sound and the status bar's icon. CMainFrame owns one and hands
// it to FrameCore.
#pragma once
#include <windows.h>

#include "app/target_shot.h"
#include "simulator/graph_view.h"

class CMainFrame;
class CVKGraphView;

class FrameShotPorts final : public ShotViewPort {
 public:
  explicit FrameShotPorts(CMainFrame& frame) : m_frame(frame) {}

  int RegisterHit(int trap) override;
  void ShowMainViewMessage(const CString& text) override;
  void LeaveOverlayModes() override;
  void ShowMainPaneAlone() override;
  void ShowPanesSideBySide() override;
  void SetMainView() override;
  Shown ProcessShot(int view, int slot, unsigned flags) override;
  bool ShotSlot(int slot, ShotFields* fields) override;
  void ShowShotTitle(int view, unsigned value) override;
  void LookAtShot(int view, const double* pose) override;
  void ShowResultText(int view, int slot, int message, unsigned flags) override;
  void RepaintView(int view) override;
  bool ViewShotInfo(int view, ShotInfo* info) override;
  void LoadShotSound(const CString& file) override;
  void ShowStatusIcon(int resource) override;

 private:
  CMainFrame& m_frame;
  GraphShotResult m_shown[2] = {};  // where each view's last shot went
  CVKGraphView& ViewOf(int view);
};
