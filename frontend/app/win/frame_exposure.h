// The imager exposure dialog as the main frame runs it (ExposurePort over CMainFrame): over the
// frame, aiming through its main view's engine binding, for the current shooter and gun.
#pragma once
#include "app/frame_core.h"

class CMainFrame;

class FrameExposure : public ExposurePort {
 public:
  explicit FrameExposure(CMainFrame& frame) : m_frame(frame) {}
  Result RunExposure() override;

 private:
  CMainFrame& m_frame;
};
