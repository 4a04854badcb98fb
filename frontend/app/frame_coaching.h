// The coaching script's hold on the main frame: what the script reads and changes of the frame
// (FrameCoachingPort), what the window side gives it (CoachingHost: the side bar, the media
// player and the stop-motion sliders), and the script's commands to the frame (WM_USER+74).
// FrameCoaching owns the script: it is made once the window is shown and deleted with the window.
// It reaches the rest of the frame through FrameForCoaching, which FrameCore hands it.
//
//   frame.Coaching().CreateScript();                // "bh.dcs" over the side bar, when shown
//   frame.Coaching().OnCommand(kCoachingRunTarget, 0);
#pragma once
#include <cstdint>
#include <memory>

#include "app/frame_projector_marks.h"
#include "app/target_cycle.h"
#include "sessions/coaching_script.h"

class CAppData;
class CWorldDefinition;
class CycleEnginePort;
class CycleSystemPort;
class ProjectorWindowPort;
struct LayoutTarget;
struct TargetCycleState;
class TargetRunState;

// The window side of coaching (CMainFrame).
class CoachingHost {
 public:
  virtual ~CoachingHost() = default;
  virtual CoachingSideBarPort& CoachingSideBar() = 0;
  virtual CoachingMediaPort& CoachingMedia() = 0;
  // The main form's stop-motion display brought up to date from its own slider, then slider 1074
  // of the main form and of the target tools panel set to the position.
  virtual void SetCoachingSliders(int position) = 0;
  // The side bar is shown (its side-panel section expanded).
  virtual bool IsCoachingSideBarVisible() = 0;
  // The projector views the script marks (the frame's view group and projector window).
  virtual ProjectorCoachingMarks& CoachingProjector() = 0;
};

// What coaching reads and changes of the rest of the frame.
// Commands of the coaching script (WM_USER+74's wParam).
enum CoachingCommand : unsigned {
  kCoachingScoreCounts = 1,
  kCoachingRunTarget = 2,
  kCoachingShowPair = 3,
  kCoachingLaunchOnProjector = 4,
  kCoachingRunTrialTarget = 5,
};

class FrameForCoaching : public TargetCycleFrame {
 public:
  // The current target's record as the views name it.
  virtual const LayoutTarget* GetStationName() = 0;
  // Stop motion: the trap whose pattern is drawn (0 both), a frozen clay's position, the end.
  virtual void SetStopMotionTrap(int trap) = 0;
  virtual bool GetStopMotionPosition(float position[3], int i) = 0;
  virtual void LeaveStopMotion(int resume) = 0;
  // The projector window, when it exists (null otherwise).
  virtual ProjectorWindowPort* ProjectorWindow() = 0;
  // WM_COMMAND posted to the frame.
  virtual void PostCommand(unsigned id) = 0;
  virtual bool StartSession(int type, int option) = 0;
  virtual void RunTarget(int speedPercent) = 0;
  virtual int RunTrialTarget(int speedPercent) = 0;
  virtual int DrawFlightPaths() = 0;
};

class FrameCoaching;

class FrameCoachingPort final : public CoachingFramePort {
 public:
  FrameCoachingPort(FrameForCoaching& frame, FrameCoaching& coaching, const CAppData& app)
      : m_frame(frame), m_coaching(coaching), m_app(app) {}

  int TrapA() override;
  int TrapB() override;
  int TargetKind() override;
  int CurrentTarget() override;
  int FirstTrapValue() override;
  CString TrapName(int trap) override;
  CString InstallFilePath(const CString& name) override;
  void SetStopMotionTrap(int trap) override;
  bool GetStopMotionPosition(float position[3], int i) override;
  void LeaveStopMotion() override;
  void SetStopMotionSliders(int position) override;
  void PostCoachingCode(unsigned code, std::intptr_t value) override;
  bool HasProjectorWindow() override;
  // Through the host's projector views; without a host coaching acts as without a projector.
  void ProjectorBlankScreenOff() override;
  bool HasProjectorViews() override;
  void ResetTrack() override;
  void AddHoldPoint(int trap, const float* position) override;
  void AddKillPoint(int trap, const float* position) override;
  void SetScoreCounts(int target, int value) override;
  void RedrawProjectors(bool now) override;

 private:
  ProjectorCoachingMarks& Marks();
  FrameForCoaching& m_frame;
  FrameCoaching& m_coaching;
  const CAppData& m_app;
};

class FrameCoaching {
 public:
  FrameCoaching(FrameForCoaching& frame, const CAppData& app, CoachingHost& host)
      : m_frame(frame), m_app(app), m_host(host), m_port(frame, *this, app) {}
  FrameCoaching(const FrameCoaching&) = delete;
  FrameCoaching& operator=(const FrameCoaching&) = delete;
  CoachingHost& Host() const { return m_host; }
  // What a script reads and changes of the frame.
  FrameCoachingPort& ScriptFrame() { return m_port; }

  // The script, made after the window is first shown; null before and after the window.
  CCoachingScript* Script() const { return m_script.get(); }
  // The script over the host's side bar, once (only with "ShowCoaching" on).
  void CreateScript();
  // A script made elsewhere (over ScriptFrame) takes the place of the frame's.
  void UseScript(std::unique_ptr<CCoachingScript> script) { m_script = std::move(script); }
  // Deleted with the window, before the side bar it calls goes.
  void DeleteScript() { m_script.reset(); }
  // The script holds the release and the projector's resets; it prepares the targets itself.
  bool Holds() const { return m_script != nullptr && m_script->holding; }
  bool Prepares() const { return m_script != nullptr && m_script->preparing; }
  // The host's side bar is shown.
  bool SideBarShown() const { return m_host.IsCoachingSideBarVisible(); }
  // The script's code posted to the frame (WM_USER+74).
  void PostCode(unsigned code, std::intptr_t value);
  // WM_USER+74 from the coaching script.
  void OnCommand(unsigned code, std::intptr_t value);
  // While coaching holds: the projector group's session state of the coached trap (2 trap B,
  // else 1), redrawn at once.
  void ShowCoachedTrapState();

 private:
  // The coached trap's session state on the projector group.
  int CoachedTrapState() const;

  FrameForCoaching& m_frame;
  const CAppData& m_app;
  CoachingHost& m_host;
  // Before the script, which holds it.
  FrameCoachingPort m_port;
  std::unique_ptr<CCoachingScript> m_script;
};
