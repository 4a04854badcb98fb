// The arcade game in the main frame: the frame opens its menu on an idle shot or command 32958,
// gives it the unit's raw shots and its timers while it is active, and writes its status line
// when a target is presented. CMainFrame implements the port over its projector views
// (win/frame_arcade_game.h); native tests give a fake.
#pragma once
#include "platform/core/cstring.h"

class CArcadeGame;

class FrameArcadePort {
 public:
  virtual ~FrameArcadePort() = default;
  // The game on the arcade view (the second projector view with secondView), made on first use;
  // null without that view.
  virtual CArcadeGame* MakeArcadeGame(bool secondView) = 0;
  // The game once made, else null.
  virtual CArcadeGame* ArcadeGameMade() = 0;
  // The arcade view's blank screen off.
  virtual void UnblankArcadeView() = 0;
  // The unit stopped with the simulator event window cleared meanwhile, so that the stop posts
  // nothing.
  virtual void StopUnitQuietly(int code) = 0;
};

// The status flags of a presented target: 7, 0x80 for a practical layout, 8 in a squad or 0x20
// in a training plan.
unsigned ArcadeTargetStatusFlags(bool practical, bool squad, bool exercisePlan);
