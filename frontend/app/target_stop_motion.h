// Stop motion: the current target's clays frozen at a point of their flight (the main form's
// slider, 0 to 1024), the pattern barrel 1 would throw at each frozen clay, its speed and the
// unit's laser on it. FrameCore decides (target_stop_motion.cpp); the simulator and main views
// freeze and draw through this port, which CMainFrame implements and native tests fake.
#pragma once
#include "platform/core/cstring.h"
#include "vkgraph.h"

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
};

// Trap B's delay behind trap A in 1024ths of the flight: 1.5 s for a report pair, the target's
// pair delay for a following pair, none otherwise; none when no flight time is known yet.
int StopMotionDelay(int targetKind, double pairDelaySeconds, double flightSeconds);
// "%0.2fmph  (%0.2f m/s)" of a frozen clay's velocity.
CString ClaySpeedText(const float velocity[3]);
