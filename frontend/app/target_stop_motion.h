// Stop motion: the current target's clays frozen at a point of their flight (the main form's
// slider, 0 to 1024), the pattern barrel 1 would throw at each frozen clay, its speed and the
// unit's laser on it. The frame's stop-motion part decides (FrameStopMotion); the simulator and
// main views freeze and draw through StopMotionPort, which CMainFrame implements and native tests
// fake. FrameCore enters and leaves stop motion, and hands the part StopMotionFrame.
//
//   part.ShowStopMotion(512, nullptr, 1);   // both clays frozen halfway, their patterns drawn
#pragma once
#include <vector>

#include "app/target_cycle.h"
#include "platform/core/cstring.h"
#include "vkgraph.h"

class CAppData;
class ProjectorCycleSteps;
struct ShotFields;

class StopMotionPort {
 public:
  virtual ~StopMotionPort() = default;
  // The simulator view freezes a trap's clay at a point of the longer flight (1024ths) on head
  // index 0 or 1 (freeze flags: 1 no laser, 2 the laser's freeze, 4 the longer flight, 8 the
  // projector shows it): the unit's head that shows it (1 or 2), 0 none, below 0 a failure;
  // clay receives its position, velocity and time.
  virtual int FreezeTarget(int trap, int head, int position, int targetKind, unsigned flags,
                           ClayPositionRecordEx* clay) = 0;
  // The simulator view's last flight time in seconds (0 before any flight).
  virtual double LastFlightTime() = 0;
  // The pattern a barrel would throw at the frozen clay, drawn in the main view (with a halo
  // around the clay, a game bird's drawing): its object id, 0 when nothing was drawn.
  virtual int DrawPatternAt(int trap, int barrel, const ClayPositionRecordEx& clay, bool halo, bool game) = 0;
  // The main view's camera at the stand, eye height 1.5, looking at the clay.
  virtual void LookAtClay(const ClayPositionRecordEx& clay) = 0;
  // The perfect shot's marker at the clay (its object id, 0 when it could not be drawn) and the
  // view's result text (the root items 13 speed, 14 trap, 15 barrel; message 428, or 773 when the
  // marker failed). firstView: the main view, else the second view.
  virtual int ShowClayResult(int trap, bool firstView, int barrel, const ClayPositionRecordEx& clay,
                             const CString& speed, const CString& trapName, const CString& barrelText,
                             unsigned resultFlags) = 0;
  // The unit's laser of a head on the frozen clay.
  virtual void PointLaserAtClay(int head, int trap, const ClayPositionRecordEx& clay) = 0;
  // A raw shot's spot computed against a frozen clay (the gun's barrel): on success the scene's
  // objects give way to its result in the main view (message 770, the result flags) and the
  // camera looks at it; false when the engine could not compute it.
  virtual bool ShowRawShot(int trap, int barrel, int spotX, int spotY, unsigned resultFlags) = 0;
  // The target tools panel's box of head 2 (1209) is checked: a raw shot takes barrel 2.
  virtual bool SecondBarrelChosen() = 0;
};

// Trap B's delay behind trap A in 1024ths of the flight: 1.5 s for a report pair, the target's
// pair delay for a following pair, none otherwise; none when no flight time is known yet.
int StopMotionDelay(int targetKind, double pairDelaySeconds, double flightSeconds);
// "%0.2fmph  (%0.2f m/s)" of a frozen clay's velocity.
CString ClaySpeedText(const float velocity[3]);

// What the stop-motion part asks of the rest of the frame beyond the target's state; FrameCore
// implements it.
class StopMotionFrame : public TargetCycleFrame {
 public:
  // The cycle's steps on the projector views.
  virtual ProjectorCycleSteps& ProjectorSteps() = 0;
  // The current traps' flight paths drawn in the main view.
  virtual int DrawFlightPaths() = 0;
  // The check mark of a frame command.
  virtual void CheckFrameCommand(unsigned id, bool check) = 0;
};

class FrameStopMotion {
 public:
  FrameStopMotion(CAppData& app, StopMotionFrame& frame, StopMotionPort& port);
  FrameStopMotion(const FrameStopMotion&) = delete;
  FrameStopMotion& operator=(const FrameStopMotion&) = delete;
  StopMotionPort& Port() const { return m_port; }

  // A coaching page's trap: only its pattern is drawn (0: both traps').
  void ShowPatternOfTrap(int trap) { m_patternTrap = trap; }
  // Both traps' patterns drawn again (the form's or the tools panel's slider moved).
  void ShowBothPatterns() { m_patternTrap = 0; }
  int PatternTrap() const { return m_patternTrap; }
  // The slider's point the clays are frozen at, 0 to 1024.
  int Position() const { return m_position; }
  // Frozen clay i (0 trap A, 1 trap B, anything else trap A): position, direction and the time of
  // its flight at the frozen moment.
  const ClayPositionRecordEx& FrozenClay(int i) const { return m_clays[i == 1 ? 1 : 0]; }

  // The clays frozen at a point of their flight (modeFlags: the mode, 2 laser mode, and bit
  // 0x100 the freeze flag); clayOut, when given, receives both frozen clays.
  bool ShowStopMotion(int position, ClayPositionRecord* clayOut, int modeFlags);
  void ShowStopMotionClay(int trap, bool firstView, unsigned resultFlags, const ClayPositionRecordEx& clay);
  // A raw shot the unit saw in stop motion, against the clay of the head that saw it.
  void ShowStopMotionShot(const ShotFields& raw);
  // Frozen clay i (0 trap A, 1 trap B): its position (false, zeros, for another i) and the time of
  // its flight in seconds (0 for another i).
  bool GetStopMotionPosition(float position[3], int i) const;
  float GetStopMotionValue(int i) const;
  // Nothing is frozen any more: the accessors answer no clay.
  void ForgetFrozenClays();

 private:
  StopMotionPort& Views() { return m_port; }

  CAppData& m_app;
  StopMotionFrame& m_frame;
  StopMotionPort& m_port;
  int m_patternTrap = 0;  // only this trap's pattern is drawn; 0 both
  int m_headA = 0;        // the unit's head showing trap A's frozen clay
  int m_position = 0;     // the slider's point, 0 to 1024
  // The frozen clays of trap A (0) and trap B (1) (what the coaching script and the accessors read).
  ClayPositionRecordEx m_clays[2] = {};
};
