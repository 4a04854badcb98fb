// The shot tests' port over the frame's windows: the main view's engine binding (muzzle
// calibration, shots, pattern play), its drawing and texts, the side pane and the stand window.
// CMainFrame owns one and hands it to FrameCore.
#pragma once
#include <windows.h>

#include "app/shot_tests.h"

class CMainFrame;
class CVKGraphView;

class FrameShotTests final : public ShotTestPort {
 public:
  explicit FrameShotTests(CMainFrame& frame) : m_frame(frame) {}

  int StopUnit(int code) override;
  void SendSimValues() override;
  int PlayWithShotRequest(int trapA, int trapB, const ShotRecord& request) override;
  int Shot(int trap, ShotRecord& record) override;
  int PerfectShot(int trap, ShotRecord& record) override;
  void SetMainView() override;
  void DrawShotObjects(const ShotRecord& record) override;
  void ShowResult(int trap, const ShotRecord& record, int message, unsigned flags) override;
  void RepaintMainView() override;
  void ShowMainViewText(const CString& text) override;
  CString FormatDistance(double metres) override;
  int SidePaneWidth() override;
  void SetSidePaneWidth(int width) override;
  void ShowMainFormInSidePanel() override;
  void ShowStandWindow() override;
  bool GunMotionAim(double* horizontal, double* vertical) override;
  bool ProjectorFlightTime(int* milliseconds) override;

 private:
  CMainFrame& m_frame;
  CVKGraphView& View();
};
