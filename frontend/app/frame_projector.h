// What the projector views read of the main frame: the current shooter's eye height, the current
// target's station and traps, the layout's traps and panels, and the main 3D view's projection.
#pragma once
#include "projector/projector_frame.h"
#include "projector/projector_recording.h"

class CRovAzovezRecording;

class FrameCore;
struct LayoutStand;

class FrameProjectorPort final : public ProjectorFrame {
 public:
  explicit FrameProjectorPort(FrameCore& frame) : m_frame(frame) {}

  double EyeHeight() override;
  int CurrentTarget() override;
  int TrapA() override;
  int TrapB() override;
  int ClayType(int trap) override;
  bool CurrentStation(double position[3]) override;
  double StationHeading() override;
  std::uint16_t Project(int trap, ProjectRecord& record) override;
  void DisplayOffsets(float& horizontal, float& wall) override;
  float SlotDuration(int slot) override;
  // The game targets' display modes come with the game targets on the projector.
  int HitZoneMode() override { return 0; }     // filled by the game targets on the projector
  int PracticeTarget() override { return 0; }  // filled by the game targets on the projector
  int SizeMode() override { return 0; }        // filled by the game targets on the projector
  int ProjectionMode() override;
  bool SimulatorOpen() override;
  int CountTraps() override;
  bool TrapPosition(int index, double position[3]) override;
  int CountPanels() override;
  const ProjectorPanel* Panel(int index) override;

 private:
  // The current target's station, else the current station's.
  const LayoutStand* Stand();
  FrameCore& m_frame;
};

// A gun-motion recording as the projector views draw it: its frames from the steady start, the
// marked shots, and the screen points each view keeps in one of its two drawing slots.
class RecordingOnProjector final : public ProjectorRecording {
 public:
  explicit RecordingOnProjector(CRovAzovezRecording& recording) : m_recording(recording) {}

  int Kind() override;
  int SampleCount() override;
  bool Sample(int i, ProjectorTraceSample& out) override;
  int ShotCount() override;
  bool Shot(int i, double& time, double position[3]) override;
  double Heading() override;
  float* AllocTracePoints(const void* key, int n) override;
  float* TracePoints(const void* key) override;
  float* AllocPathPoints(const void* key, int slot, int n) override;
  float* PathPoints(const void* key, int slot, int& count) override;
  CRovAzovezRecording& Recording() { return m_recording; }

 private:
  CRovAzovezRecording& m_recording;
};
