// The course walk in the frame: the walk command (32888) starts and ends it, the frame's timer 5
// steps it, the target's stop stops it, and a session's walk to the stand hands on to the session
// when it has finished. FrameWalk holds the walk's window side (CourseWalkPort: the window build's
// FrameCourseWalk, none without windows) and reaches the rest of the frame through
// FrameForCourseWalk, which FrameCore hands it.
//
//   frame.Walk().OnWalkCommand();     // command 32888: the walk starts, or ends
//   frame.Walk().OnStepTimer();       // timer 5: one step
#pragma once
#include "app/target_cycle.h"

class CShootingSession;
class CourseWalkPort;
class CyclePanelsPort;
class CycleSystemPort;
class FrameSettingsPort;
struct LayoutTarget;
struct TargetCycleState;
class TargetRunState;

// What the course walk reads and changes of the rest of the frame.
class FrameForCourseWalk : public TargetCycleFrame {
 public:
  // The settings and view commands' window side.
  virtual FrameSettingsPort& Settings() = 0;
  // The current session (null: none) and whether one refuses a change now.
  virtual CShootingSession* Session() = 0;
  virtual bool SessionRefusesChange() = 0;
  virtual void StopTarget() = 0;
  // The too-far warning of the flying clay, while one is armed, called off.
  virtual void CancelTooFarWarning() = 0;
  virtual void ResetTargetState() = 0;
  virtual void RefreshProjectorTargets() = 0;
  virtual void ArmArcadeShooting(int flags) = 0;
};

class FrameWalk {
 public:
  FrameWalk(FrameForCourseWalk& frame, CourseWalkPort& port) : m_frame(frame), m_port(port) {}
  FrameWalk(const FrameWalk&) = delete;
  FrameWalk& operator=(const FrameWalk&) = delete;
  CourseWalkPort& Port() const { return m_port; }

  // Command 32888: a walk going on ends, else (unless a session refuses) the target stops and a
  // walk starts over the main view alone.
  void OnWalkCommand();
  // A new course walk with the flags on timer 5; false when the window side started none (one
  // runs, or there is nothing to walk).
  bool Begin(int flags);
  // The walk to the stand a session asks for; once it has ended the session's step follows (at
  // the first tick when no walk could start).
  void StartForSession(int flags);
  // A running walk ends at its next step (the user's stop); a timed step without a walk ends now.
  void Stop();
  // The walk's launched target has flown: without a session it stops as the user's stop stops
  // one; a session attached (a competition walked before its round) keeps its panel, commands and
  // score, and only the target's state goes.
  void EndTarget();
  // The walk's end (the walk command again, or its last step).
  void End();
  // One step on timer 5; false: no walk goes on.
  bool Step();
  // Timer 5: a step of the walk, or, without one, the end of the timed step (the session's step
  // follows).
  void OnStepTimer();
  // The target record the walk shows now; null between records or without a walk.
  const LayoutTarget* WalkedRecord() const;

 private:
  bool Walking() const;

  FrameForCourseWalk& m_frame;
  CourseWalkPort& m_port;
};
