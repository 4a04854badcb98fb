// The shot tests' port over the frame's windows: the main view's engine binding (muzzle
// calibration, shots, pattern play), its drawing and texts, the side pane and the stand window.
// CMainFrame owns one and hands it to FrameCore.
#pragma once
#include <windows.h>

#include "app/shot_tests.h"
#include "platform/win/frame.h"
#include "platform/win/splitter.h"

class CVKGraphView;
class FrameCore;
class AfterShowPort;
class FrameViews;
class FrameSessionWindow;

// The main window's windows the shot tests show in.
struct ShotTestWindows {
  CFrameWindowImplBase<>& frame;
  CSplitterWindow& sideSplitter;
  FrameViews& views;
  FrameSessionWindow& sessionWindow;
};

class FrameShotTests final : public ShotTestPort {
 public:
  // afterShow: the stand window shown as after the first display.
  FrameShotTests(FrameCore& frame, AfterShowPort& afterShow, const ShotTestWindows& windows)
      : m_frame(frame), m_afterShow(afterShow), m_windows(windows) {}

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
  FrameCore& m_frame;
  AfterShowPort& m_afterShow;
  ShotTestWindows m_windows;
  CVKGraphView& View();
};
