// The coaching script's hold on the main frame: what the script reads and changes of the frame
// (FrameCoachingPort over FrameCore), and what the window side gives it (CoachingHost: the side
// bar, the media player and the stop-motion sliders). The frame creates the script once the window
// is shown and deletes it with the window.
#pragma once
#include "app/frame_projector_marks.h"
#include "sessions/coaching_script.h"

class FrameCore;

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

class FrameCoachingPort final : public CoachingFramePort {
 public:
  explicit FrameCoachingPort(FrameCore& frame) : m_frame(frame) {}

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
  ProjectorCoachingMarks* Marks();
  FrameCore& m_frame;
};
