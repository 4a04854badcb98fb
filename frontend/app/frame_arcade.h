// The arcade game in the main frame: the frame opens its menu on an idle shot or command 32958,
// gives it the unit's raw shots and its timers while it is active, and writes its status line
// when a target is presented. CMainFrame implements the port over its projector views
// (win/frame_arcade_game.h); native tests give a fake. FrameArcade is the frame's share of the
// game; it reaches the rest of the frame through FrameForArcade, which FrameCore hands it.
//
//   frame.Arcade().GiveShot(1, &slot);   // an idle raw shot: the game's menu opens
#pragma once
#include "app/target_cycle.h"
#include "platform/core/cstring.h"

class CActiveSquad;
class CAppData;
class CArcadeGame;
class CGunDetails;
class CUserDetails;
class CWorldDefinition;
class CycleEnginePort;
class FrameTraining;
struct ArcadeStatusValues;
struct SimShotSlot;
struct TargetCycleState;

class FrameArcadePort {
 public:
  virtual ~FrameArcadePort() = default;
  // The game on the arcade view (the second projector view with secondView), made on first use;
  // null without that view.
  virtual CArcadeGame* MakeArcadeGame(bool secondView) = 0;
  // The game once made, else null.
  virtual CArcadeGame* ArcadeGameMade() = 0;
  // The game's share of the frame's timers and release once it is made, else null.
  virtual ArcadeTimerHook* GameTimers() = 0;
  // The arcade view's blank screen off.
  virtual void UnblankArcadeView() = 0;
  // The unit stopped with the simulator event window cleared meanwhile, so that the stop posts
  // nothing.
  virtual void StopUnitQuietly(int code) = 0;
};

// The status flags of a presented target: 7, 0x80 for a practical layout, 8 in a squad or 0x20
// in a training plan.
unsigned ArcadeTargetStatusFlags(bool practical, bool squad, bool exercisePlan);

// What the arcade share reads and changes of the rest of the frame.
class FrameForArcade : public TargetCycleFrame {
 public:
  // The current layout, writable: its squad orders are read through a call that is not const.
  virtual CWorldDefinition& Layout() = 0;
  virtual CUserDetails* CurrentUser() = 0;
  virtual void SetShooter(CUserDetails* user, CGunDetails* gun, int flags) = 0;
  // The simulator view's environment for the gun and eye height.
  virtual void SetSimulatorEnvironment(CGunDetails* gun, double eyeHeight) = 0;
  virtual void ArmArcadeShooting(int flags) = 0;
  // The score card: the score's text, its marks grouped by groupSize, the layout's option word.
  virtual CString ScoreText() = 0;
  virtual bool GetScoreString(int groupSize, CString& marks) = 0;
  virtual int LayoutOptions(int word) = 0;
  // The squad shooting now (null: none) and the frame's trainings.
  virtual CActiveSquad* ActiveSquad() = 0;
  virtual FrameTraining& Training() = 0;
};

class FrameArcade {
 public:
  FrameArcade(FrameForArcade& frame, const CAppData& app, FrameArcadePort& port)
      : m_frame(frame), m_app(app), m_port(port) {}
  FrameArcade(const FrameArcade&) = delete;
  FrameArcade& operator=(const FrameArcade&) = delete;
  FrameArcadePort& Port() const { return m_port; }
  // The unit's stop code of the menu's opening.
  static constexpr int kMenuStop = 21;

  // Command 32958 and an idle shot: the game's menu over the arcade view, the shooter's gun sent
  // and the unit armed for the game, unless the game is already active.
  void OpenMenu();
  // The game once made and active, else null.
  CArcadeGame* ActiveGame();
  // The game once made, else null.
  CArcadeGame* GameMade();
  // A shot of the unit (type 1 raw): to the active game, or the menu opened by it.
  void GiveShot(int type, const SimShotSlot* record);
  // The status line, in arcade mode only.
  void ShowStatus(const CString& text, unsigned flags);
  // The game's start-layout menu.
  void OpenStartMenu();
  // What the arcade status line shows of the frame (the score card's entry of an exercise left to
  // the windows).
  ArcadeStatusValues Status();

 private:
  FrameForArcade& m_frame;
  const CAppData& m_app;
  FrameArcadePort& m_port;
};
