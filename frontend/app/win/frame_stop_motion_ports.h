// Stop motion's port over the frame's views: the simulator view freezes the clays (the unit's
// lasers on them), the main view draws the patterns, markers and results. CMainFrame owns one.
#pragma once
#include "app/target_stop_motion.h"

class CMainFrame;

class FrameStopMotionPorts final : public StopMotionPort {
 public:
  explicit FrameStopMotionPorts(CMainFrame& frame) : m_frame(frame) {}
  int FreezeTarget(int trap, int head, int position, int targetKind, unsigned flags,
                   ClayPositionRecordEx* clay) override;
  double LastFlightTime() override;
  int DrawPatternAt(int trap, int barrel, const ClayPositionRecordEx& clay, bool halo, bool game) override;
  void LookAtClay(const ClayPositionRecordEx& clay) override;
  int ShowClayResult(int trap, bool firstView, int barrel, const ClayPositionRecordEx& clay, const CString& speed,
                     const CString& trapName, const CString& barrelText, unsigned resultFlags) override;
  void PointLaserAtClay(int head, int trap, const ClayPositionRecordEx& clay) override;
  bool ShowRawShot(int trap, int barrel, int spotX, int spotY, unsigned resultFlags) override;
  bool SecondBarrelChosen() override;

 private:
  CMainFrame& m_frame;
  // The gun's shot at the clay's time, evaluated as the perfect shot at it; false without a gun
  // or when the engine could not compute it.
  bool PerfectShotAt(int trap, int barrel, const ClayPositionRecordEx& clay, ShotRecord* shot);
};
