// What the projector views read of the main frame: the current shooter's eye height, the current
// target's station and traps, the layout's traps and panels, and the main 3D view's projection.
#pragma once
#include <atomic>
#include <memory>

#include "app/frame_projector_launch.h"
#include "projector/projector_frame.h"
#include "projector/projector_recording.h"
#include "projector/projector_window.h"
#include "projector/trap_houses.h"

class CRovAzovezRecording;
class ProjectorRecording;

class CAppData;
class CGameTarget;
struct LayoutStand;

// The projector window as the frame's target cycle drives it; CMainFrame implements it over its
// one CProjectorWindow.
class ProjectorWindowPort {
 public:
  virtual ~ProjectorWindowPort() = default;
  // Whether the window was created, and whether it is shown.
  virtual bool Exists() = 0;
  virtual bool IsVisible() = 0;
  // Creates (first time) and shows the window, or hides it; the view group follows.
  virtual void Show(bool show, bool blank) = 0;
  virtual void LaunchTarget(int trapA, int trapB, int kind, double speed, int precisionA, int precisionB) = 0;
  virtual void BeginSession() = 0;
  virtual void RecordTargetTime() = 0;
  // The clay of index 0/1 on trap broken by the evaluated shot (a game target falls by it): 0,
  // or the engine's error.
  virtual int HitTarget(int trap, int index, const ShotRecord& shot) = 0;
  virtual void StartTarget() = 0;
  // A shot heard: called on the engine's thread, which may wait on nothing here nor read the
  // window thread's state; it only notes the time (the window's loop marks the shot from it).
  virtual void MarkShotTime() = 0;
  virtual int FramesPerSecond() = 0;
  virtual int FlightTimeMs() = 0;
  // Timer 47: no message, the idle screen with its texts cleared.
  virtual void ShowIdleScreen() = 0;
  // Timer 48, after a display change: placed on the projector's monitor again.
  virtual void PlaceAgain() = 0;
  // The current targets changed: their clay pictures and trap houses on each projector view.
  virtual void ShowCurrentTargets() = 0;
  // The layout or its target changed: the wall picture they choose on each projector view.
  virtual void SetProjectorBackground() = 0;
  // The view's status box mode: 1 the gun-motion hub connected, 2 not.
  virtual void SetOverlayMode(int mode) = 0;
  // The view projects a gun-motion recording's trace at its time and shows it (mode 1 strong
  // colours), its texts and clays hidden; null takes the trace away.
  virtual void ShowTrace(ProjectorRecording* trace, int mode, int shotCount) = 0;
};

class FrameProjectorPort final : public ProjectorWindowFrame, public TrapHouseLayout {
 public:
  FrameProjectorPort(FrameForProjector& frame, CAppData& app) : m_frame(frame), m_app(app) {}
  FrameProjectorPort(const FrameProjectorPort&) = delete;
  FrameProjectorPort& operator=(const FrameProjectorPort&) = delete;

  // What the window thread reads of the frame now (a flight's loop reads its own copy instead).
  double EyeHeight() override;
  int CurrentTarget() override;
  int TrapA() override;
  int TrapB() override;
  int ClayType(int trap) override;
  bool CurrentStation(double position[3]) override;
  double StationHeading() override;
  std::uint16_t Project(int trap, ProjectRecord& record) override;
  void DisplayOffsets(float& horizontal, float& wall) override;
  double CeilingAboveShooter() override;
  float SlotDuration(int slot) override;
  int ProjectionMode() override;
  bool SimulatorOpen() override;
  int CountTraps() override;
  bool TrapPosition(int index, double position[3]) override;
  int CountPanels() override;
  const ProjectorPanel* Panel(int index) override;
  std::vector<TargetStateRow>* GameTargetStates() override;
  std::uint16_t ClayPositionEx(int trap, ClayPositionRecordEx& record) override;

  // ---- ProjectorWindowFrame ----
  // The frame's game targets reset for the flight, and the flight's copy: the traps, the game
  // targets and the gun, the eye height, the station, the room's ceiling and the 3D view's
  // offsets; its game targets draw through the projector window's view (SetAnimatedView).
  std::unique_ptr<ProjectorFlight> BeginFlight() override;
  int TargetKind() override;
  unsigned DisplayFlags() override;
  bool HasGameTargets() override;
  // A shot heard, at the projector clock's nowMs: called on the engine's thread, which only
  // notes the time (the window's loop takes it).
  void ShotHeard(int nowMs) { m_shotsHeard.Heard(nowMs); }
  bool TakeShotHeard(int& heardAtMs) override { return m_shotsHeard.Take(heardAtMs); }
  // The fall through the engine (ProjectorLaunchSteps).
  bool HitGameTarget(int index, int trap, float hitSeconds, const ShotRecord* shot, std::uint16_t& error) override;
  void EndGameTargets(unsigned finishedMask) override;
  void EndTarget() override;
  // The projector window's view, which the animation steps of game targets draw into (null: none).
  void SetAnimatedView(CProjectorView* view) { m_animatedView = view; }

  // ---- TrapHouseLayout ----
  bool HasScoringRules() override;
  // The "#PROJECTION" line's second value (1 unless the layout sets it).
  int TrapHouseOption() override;
  // Bit 0 of its third value.
  bool SuppressTrapStands() override;
  int StationNumber() override;
  bool LaunchesRabbits(int trap) override;
  // The clay leaves from its trap.
  bool ClayStart(int trap, float position[3]) override;
  // The first layout object of kind "S" (the skeet field's pole).
  bool TowerPole(float position[3]) override;
  // The layout's trap images: a picture name and its size for a trap.
  bool HasGameTraps() override;
  bool GameTrap(int trap, CString& picture, double& size) override;

 private:
  // The current target's station, else the current station's.
  const LayoutStand* Stand();
  // The game target of clay index 0/1, or null.
  CGameTarget* GameTargetOf(int index);
  FrameForProjector& m_frame;
  CAppData& m_app;
  std::atomic<CProjectorView*> m_animatedView{nullptr};
  ShotHeardTimes m_shotsHeard;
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
  // The clays in the recording's slot values: the shown bits, slot 0's start and end in the
  // first rectangle, slot 1's in the second, the two sizes in the point.
  bool StoreClays(const void* key, const ProjectorClayPositions& clays) override;
  bool LoadClays(const void* key, ProjectorClayPositions& clays) override;
  CRovAzovezRecording& Recording() { return m_recording; }

 private:
  CRovAzovezRecording& m_recording;
};
