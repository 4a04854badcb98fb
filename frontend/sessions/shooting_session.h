// CShootingSession: the policy the main frame consults at every point of the target cycle.
// Its 32 operations keep a fixed slot order; each base body gives the answer with which the
// frame does its own default work, so a session overrides only what it changes. An answer
// of -1 (events, next target, release) or 0 (scoring, shot evaluation) means "not handled".
#pragma once
#include "platform/core/cstring.h"
#include "sessions/session_frame.h"

class CShotLog;
class CWorldDefinition;
struct LaunchRecord;
struct ShotRecord;
struct SimShotRecord;
struct LayoutTarget;

// Codes of NotifyPanel (the wParam of WM_USER+112).
enum PanelNotification {
  kPanelSquadMadeCurrent = 6,
  kPanelSessionAttached = 14,
  kPanelTargetScored = 16,  // value: ScoredTargetsValue
};

// Codes of OnFrameEvent.
enum SessionFrameEvent {
  kFrameEventRifleSettings = 1,
  kFrameEventPresented = 3,  // data: the frame's launch-mode integer
  kFrameEventRifleTick = 4,
  kFrameEventShowResults = 5,  // WM_USER+72 with wParam 1 or 2
  kFrameEventRingEntry = 6,    // data: the score card entry
  kFrameEventBeforeDing = 7,   // data: an integer; set it to 0 to silence "ding.wav"
};

// Bits of OnFinished's flags.
enum SessionFinishFlags {
  kFinishedByUser = 0x1,
  kFinishedNothingCounted = 0x2,
};

class CShootingSession {
 public:
  CShootingSession() = default;
  CShootingSession(const CShootingSession&) = delete;
  CShootingSession& operator=(const CShootingSession&) = delete;

  // Slot 0.
  virtual ~CShootingSession() = default;
  // Slot 1: binds the session to the frame; option bit 0: keep the current target.
  virtual void Attach(SessionFrame* frame, int option);
  // Slot 2: the side panel that replaces the main form while the session runs; null for none.
  virtual WindowHandle GetPanelWindow();
  // Slot 3: nonzero: the frame restores its side-panel sections when the session mode ends.
  virtual int UsesCustomSidebar();
  // Slot 4: below 0 the session refuses to start (its refusal has been shown).
  virtual int Start(SessionFrame* frame);
  // Slot 5: the frame has left session mode.
  virtual void OnStopped(SessionFrame* frame);
  // Slot 6: prepares one trap of the target in the engine; 0 stops the preparation.
  virtual int PrepareTrap(int trap, const LayoutTarget* target, int flags);
  // Slot 7: last change to the launch block before the engine launches the clay.
  virtual int AdjustLaunch(LaunchRecord* launch);
  // Slot 8: the gun's barrels have just been written to the engine.
  virtual int OnGunParametersSet(const ShotRecord* barrels);
  // Slot 9: shows the distances from the station to the target's traps.
  virtual void ShowTargetDistances(const CWorldDefinition* layout, int station, int trapA, int trapB);
  // Slot 10: before each target; may change the status text the frame shows.
  virtual int BeginTarget(CString* status);
  // Slot 11: the clays' speed factor (1.0 nominal).
  virtual double GetTargetSpeed();
  // Slot 12: seconds left of a start countdown; below 1 runs the target.
  virtual int CountdownTick();
  // Slot 13: -1: the frame presents the prepared target; 0 or more: the session did.
  virtual int SelectNextTarget();
  // Slot 14: -1: the frame launches; -2: the session handled the release; else the launch result.
  virtual int Release();
  // Slot 15: type 1 shot detected, 2 shot result, 0 a shot fed in by the frame; above 0 consumes it.
  virtual int OnEngineEvent(int type, SimShotRecord* event);
  // Slot 16: 1 or more: the session scored the shot.
  virtual int EvaluateShot(SimShotRecord* event, ShotRecord* shot);
  // Slot 17: flags of the after-shot display.
  virtual int FilterDisplayFlags(int flags);
  // Slot 18: nonzero: the session scored the target. counted (may be null) receives the extra
  // targets the frame adds to the shots when it scores.
  virtual int ScoreTarget(int shotsFired, int kills, int* counted);
  // Slot 19: nonzero: the session charged the target's credits itself.
  virtual int ChargeTarget(int flights);
  // Slot 20: shown when a target ends without any shot.
  virtual CString GetNoHitText();
  // Slot 21: true: another target follows.
  virtual bool AdvanceTarget();
  // Slot 22: the session has ended (SessionFinishFlags).
  virtual void OnFinished(int score, int standScore, int flags);
  // Slot 23: the current target was stopped.
  virtual void OnTargetAbort();
  // Slot 24: may the user change layout, shooter or settings now.
  virtual bool ConfirmChange();
  // Slot 25: the record that stands for the current target; null: the layout's own.
  virtual const LayoutTarget* GetStationName();
  // Slot 26: the log the score card shows.
  virtual CShotLog* GetShotLog();
  // Slot 27: sight offsets typed in the rifle panel.
  virtual void SetSightAdjustment(double x, double y);
  // Slot 28: notifications (SessionFrameEvent).
  virtual int OnFrameEvent(int code, void* data);
  // Slot 29: uploads the session score to the score web service.
  virtual void UploadScore();
  // Slot 30: last step of installing the session; below 0: the user cancelled.
  virtual int OnAttached();
  // Slot 31: the step timer has expired.
  virtual void OnStepTimer();

  // Sends WM_USER+112 (code, value) to the panel, when there is one.
  void NotifyPanel(int code, int value);
  // The value of kPanelTargetScored: targets in the high 16 bits, score in the low 16.
  static int ScoredTargetsValue(int targetsScored, int score);

  SessionFrame* GetFrame() const { return frame; }
  double GetDistanceA() const { return distanceA; }
  double GetDistanceB() const { return distanceB; }

 protected:
  SessionFrame* frame = nullptr;  // never owned
  double distanceA = 0;           // metres, or yards with ImperialMeasures
  double distanceB = -1.0;        // -1 without a second trap
};
