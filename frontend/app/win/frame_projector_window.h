// The main frame's projector window: created when the projector is switched on, driven by the
// target cycle (ProjectorWindowPort), its clays sampled through the main 3D view's engine, and
// the projector view group rebuilt each time it comes or goes. CMainFrame owns one.
#pragma once
#include <memory>

#include <string>

#include "app/frame_projector.h"
#include "projector/projector_view_group.h"

class CMainFrame;
class CProjectorWindow;

class FrameProjectorWindow final : public ProjectorWindowPort, private ProjectorWindowEngine {
 public:
  explicit FrameProjectorWindow(CMainFrame& frame);
  ~FrameProjectorWindow() override;
  FrameProjectorWindow(const FrameProjectorWindow&) = delete;
  FrameProjectorWindow& operator=(const FrameProjectorWindow&) = delete;

  bool Exists() override;
  bool IsVisible() override;
  void Show(bool show, bool blank) override;
  void LaunchTarget(int trapA, int trapB, int kind, double speed, int precisionA, int precisionB) override;
  void BeginSession() override;
  void RecordTargetTime() override;
  int HitTarget(int trap, int index, float hitSeconds, const float* shotPosition) override;
  void StartTarget() override;
  void MarkShotTime() override;
  int FramesPerSecond() override;
  int FlightTimeMs() override;

  // The window, when it was created.
  CProjectorWindow* Window() { return Exists() ? m_window.get() : nullptr; }
  CProjectorViewGroup& Group() { return m_group; }
  // The window goes before the engine closes (the frame's WM_DESTROY).
  void Destroy();
  // The wall picture of the layout (its image of the current target when preferred), else the
  // user's own picture, else the canvas, on every view of the group.
  void SetProjectorBackground();
  // The main window's display changed: a maximised projector window hides until timer 48.
  bool HideForDisplayChange();
  void PlaceAgain() override;
  void ShowIdleScreen() override;
  void ShowCurrentTargets() override;
  // For the test server: the window's state and the pixels of a painted copy of its view (kept
  // as "projector.bmp" in the folder): "state= shown= maximised= fps= width= height= wall= other=
  // canvas= house=" (wall: the grey without a picture; canvas: the canvas's sky; house: a trap
  // house's face).
  std::string Report(const CString& folder);

 private:
  std::uint16_t GetClayPosition(int trap, ClayPositionRecord& record) override;
  std::uint16_t GetClayPositionEx(int trap, ClayPositionRecordEx& record) override;
  std::uint16_t SimGetTrapTime(int trap, SimTrapTimeRecord& record) override;
  void Create();
  void RebuildGroup();

  CMainFrame& m_frame;
  std::unique_ptr<CProjectorWindow> m_window;
  CProjectorViewGroup m_group;
};
