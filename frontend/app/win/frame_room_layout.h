// The room plan panel's view of the main frame: the layout, the current target, the projection's
// edges, the projection properties and anchor points commands, and the main 3D view's laser.
#pragma once
#include "projector/win/room_layout_window.h"

class FrameCore;
class FrameViews;

class FrameRoomLayout : public RoomLayoutWindowHost, public RoomLaserView {
 public:
  // The main 3D view is the views' (made after this host).
  FrameRoomLayout(FrameCore& frame, FrameViews& views) : m_frame(frame), m_views(views) {}

  // RoomLayoutHost
  bool IsRifleTarget() override;
  CString RootText(int number) override;
  void GetProjectionEdges(double& left, double& right) override;
  void OpenProjectionProperties() override;
  // RoomLayoutWindowHost
  const CWorldDefinition& Layout() override;
  RoomLaserView* LaserView() override { return this; }
  double SimulatorToWall() override;
  bool RunAnchorPoints() override;
  // RoomLaserView: the main 3D view's engine binding
  bool IsSimulatorReady() override;
  std::uint16_t SimStop(int heads) override;
  std::uint16_t SimTarget(const SimTargetRecord& record) override;
  void ReportEngineError(int error, const wchar_t* place) override;

 private:
  FrameCore& m_frame;
  FrameViews& m_views;
};
