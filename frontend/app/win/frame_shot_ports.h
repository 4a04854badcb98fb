// The shot handling's port over the frame's windows: the main and second 3D views showing the
// first two shots, the splitter between them, the unit's hit registration through the main
// view's engine binding, the shot sound and the status bar's icon. CMainFrame owns one and hands
// it to FrameCore. The shot sound is played on the engine's thread: it reads only the sounds'
// numbers, which the window thread publishes once they are loaded.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "app/target_shot.h"
#include "simulator/graph_view.h"

class CMainFrame;
class CVKGraphView;

class FrameShotPorts final : public ShotViewPort, public ShotSoundPort {
 public:
  explicit FrameShotPorts(CMainFrame& frame) : m_frame(frame) {}

  int RegisterHit(int trap) override;
  void ShowMainViewMessage(const CString& text) override;
  void ShowResultOverlays() override;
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
  void PlayShotSound(int view) override;

 private:
  CMainFrame& m_frame;
  GraphShotResult m_shown[2] = {};             // where each view's last shot went
  CString m_soundPath;                         // the shot sound loaded into both bindings
  std::atomic<std::uint32_t> m_sound[2] = {};  // each binding's loaded sound, 0 none
  CVKGraphView& ViewOf(int view);
};
