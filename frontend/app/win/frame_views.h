// FrameViews: the frame's 3D views as FrameCore reaches them. The main, second and stand views
// are 3D graph views (each with its own engine binding); the simulator view has no window: it
// owns the engine binding through which the unit is opened, set up and closed.
#pragma once
#include <windows.h>

#include "app/frame_core.h"
#include "platform/win/window_impl.h"
#include "results/replay_log.h"
#include "simulator/vkgraph_func.h"
#include "simulator/win/vk_graph_view.h"

class FrameViews : public FrameViewsPort {
 public:
  explicit FrameViews(CAppData& app);

  CVKGraphFunc& SimulatorBinding() { return m_engine; }
  CVKGraphView mainView, secondView, standView;
  CString loadedWorld;  // the layout file the main view's engine world came from
  // The data folder's replay log, where the main view keeps every shot it shows while the
  // setting Replay is 1.
  CReplayLog shotLog;
  // The frame the views report shots and buttons to.
  void SetMainFrame(MainWindowServices* frame);

  int OpenSimulator(int flags) override;
  bool IsSimulatorOpen() override;
  void GetSetup() override;
  int SaveCalibrationImage(bool force) override;
  void ExerciseServos(int mode, int timeout) override;
  int ReadCalibration() override;
  int SetEnvironment(View view, CGunDetails* gun, double eyeHeight) override;
  int SetV3Environment(int flags) override;
  int ReadSimulatorCalibration() override;
  // The unit's calibration as the start-up read it (-1 before), and the version-3 environment's
  // engine answer (-1 when it was never set).
  int calibrationRead = -1, v3Environment = -1;
  int servosExercised = 0;  // exercises run on the unit
  bool LoadWorld(const CString& path, int flags) override;
  std::uint16_t Project(int trap, ProjectRecord& record) override;
  void DisplayOffsets(float& horizontal, float& wall) override;
  float FlightTime(int slot) override;
  std::uint16_t ClayPositionEx(int trap, ClayPositionRecordEx& record) override;
  void Render(View view, int mode) override;
  // The main and second views that are shown drawn again at their sizes, after their panes
  // changed: a view the engine does not pace is drawn only when asked, and would otherwise keep
  // the picture of its old size.
  void RedrawShownViews();
  void SetSceneTime() override;
  void StopSimulatorAndClose(int code) override;
  void SetStandView(View view) override;
  void SetTitleText(View view, unsigned message, unsigned state) override;
  // The result box's evaluation of the view's last shot against the current layout and its
  // camera there; the engine's display objects; the aim view; the heads' lasers parked.
  bool EvaluateLastShot(View view, unsigned flags, float pose[6]) override;
  void Look(View view, const float pose[6]) override;
  void ClearDisplayObjects() override;
  void StartAimView() override;
  void ParkLasers() override;

  // The process's copy of the unit's open record (copied at each open).
  static SimOpenRecord& OpenRecordCopy();

 private:
  CAppData* m_app;
  CVKGraphFunc m_engine;
  MainWindowServices* m_frame = nullptr;
  bool m_open = false;
  CVKGraphView* ViewOf(View view);
};
