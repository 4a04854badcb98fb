// The end of a target and the shot the unit heard: the unit's flight-end reports counted, the
// target ended once every launched flight has ended (the frame's own points when the session does
// not score it, the score card's mark), the session moved on, and the engine thread's question
// about each shot answered from the gate the window thread keeps. FrameTargetEnd reaches the rest
// of the frame through FrameForTargetEnd, which FrameCore hands it.
//
//   frame.EndPart().OnFlightEnded(1);  // WM_USER+21: trap 1's flight ended
//   frame.EndTarget(-1);               // the target's end, its shots displayed
#pragma once
#include "app/target_cycle.h"
#include "platform/core/cstring.h"

class CActiveSquad;
class CAppData;
class CShootingSession;
class CWorldDefinition;
class FrameGunMotion;
class FrameShotGroup;
class FrameTraining;
class GunMotionClient;
class ProjectorCycleSteps;
class ProjectorLaunchSteps;
class ProjectorWindowPort;
class ShotSoundPort;

// What the target's end reads and changes of the rest of the frame.
class FrameForTargetEnd : public TargetCycleFrame {
 public:
  virtual CWorldDefinition& Layout() = 0;
  // The current session (null: none); replaced and deleted only under the shot lock.
  virtual CShootingSession* Session() = 0;
  virtual CycleExercise* ExerciseStep() = 0;
  virtual CActiveSquad* ActiveSquad() = 0;
  virtual bool IsDesignerVisible() = 0;
  // 0: the result waits for the result timer; above 0 the after-shot display follows each shot.
  virtual int ShowShotResultsMode() = 0;
  // ---- the other parts ----
  virtual FrameShotGroup& ShotGroup() = 0;
  virtual FrameGunMotion& GunMotion() = 0;
  virtual FrameTraining& Training() = 0;
  virtual ProjectorLaunchSteps& ProjectorLaunch() = 0;
  virtual ProjectorCycleSteps& ProjectorCycle() = 0;
  // ---- the rest of the target cycle ----
  virtual void CancelTooFarWarning() = 0;
  virtual void ShowCoachedTrapState() = 0;
  virtual void NoteSecondClayLaunched() = 0;
  virtual int DrawFlightPaths() = 0;
  virtual void ShowShotDisplay(int mode, const double* cameraPose) = 0;
  virtual void EndTarget(int mode) = 0;
  virtual void ContinueSession() = 0;
  virtual void ShowScoreText() = 0;
  virtual void ChargeTargetCredits() = 0;
  virtual void RunTarget(int speedPercent) = 0;
  virtual void FinishSession(bool stoppedByUser) = 0;
  // The stand view shows the stand (its camera at the shooter's place).
  virtual void ShowStandView() = 0;
};

class FrameTargetEnd {
 public:
  // The ports the target's end works through.
  struct Ports {
    CycleEnginePort& engine;
    CyclePanelsPort& panels;
    CycleSystemPort& system;
    ProjectorWindowPort& projectorWindow;
    GunMotionClient& gunMotion;
    // Asked on the engine's thread.
    ShotSoundPort& shotSound;
  };
  FrameTargetEnd(FrameForTargetEnd& frame, CAppData& app, const Ports& ports)
      : m_frame(frame), m_app(app), m_ports(ports) {}
  FrameTargetEnd(const FrameTargetEnd&) = delete;
  FrameTargetEnd& operator=(const FrameTargetEnd&) = delete;

  // WM_USER+21: a flight of the unit ended (the second clay of a pair a one-head unit flies after
  // the first launched), and the target ended when every launched flight has. Which trap's
  // flight it was does not matter: the flights are counted.
  int OnFlightEnded(unsigned trap);
  void EndTarget(int mode);
  // The session's next target run, or the session finished.
  void ContinueSession();
  void MarkScoreCard(int shots, int kills, bool firstKilled);
  void ShowScoreText();
  // The text ShowScoreText shows.
  CString ScoreText();
  // The target's state that AcceptShot reads, copied for the engine's thread.
  void SyncShotGate();
  // Only the current gun's no-fire time copied (the gun changed, or its time).
  void SyncGunNoFireTime();
  // The least interval between consecutive shots, the setting's or the gun's no-fire time,
  // whichever is longer (flags bit 0: a shot within the setting's own interval restarts the
  // timer first, bit 1: always); called with the shot lock held.
  bool ShotIntervalOK(const ShotLockHeld& held, int flags);
  // The muzzle alignment dialog's shot, taken once the minimum interval has passed and counted
  // as a shot heard; takes the shot lock.
  bool AcceptAlignmentShot();
  // Asked on the engine's thread about each announced shot (type 0): 1 refuses it.
  int AcceptShot(int type, const void* record);

 private:
  FrameForTargetEnd& m_frame;
  CAppData& m_app;
  Ports m_ports;
};
