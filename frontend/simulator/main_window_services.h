// MainWindowServices: what the simulator binding and the 3D views ask of the main window (the
// frame implements it; the tests' fakes start from simulator/tests/quiet_main_window.h). AcceptShot
// runs on the engine's thread, inside the engine's event callback, for every shot spot that is
// about to be taken while the main window holds the simulator event window: it may only read and
// write state that is safe there, and must not wait for the window thread. Everything else is
// asked on the window thread.
#pragma once
#include "data/game_launch.h"

class CWorldDefinition;
class CUserDetails;
class CGunDetails;
class GameRule;
class CShootingSession;
struct LaunchRecord;
struct ShotRecord;

// The running exercise as the views ask it (CExercise implements it).
class ExerciseServices {
 public:
  virtual ~ExerciseServices() = default;
  // Whether the shot the view has just evaluated counts as accurate: the hit decision of
  // pointing exercises.
  virtual bool IsPointingAccurate(const ShotRecord& shot) = 0;
  // The exercise's current value, shown with the shot's result.
  virtual double GetCurrentValue() = 0;
  // 0 for an exercise of layout targets; any other type launches without random variation.
  virtual int GetExerciseType() = 0;
  // The exercise's own wind for a launch; false when it leaves the launch as it is.
  virtual bool RandomWind(LaunchRecord* launch) = 0;
};

class MainWindowServices {
 public:
  virtual ~MainWindowServices() = default;
  // type 0: a shot spot (record: the engine's spot report); 1 refuses the shot, 0 takes it.
  virtual int AcceptShot(int type, const void* record) = 0;

  // ---- read by the 3D views (window thread) ----
  // The owner the views give the engine (their GL windows, its boxes) and their own boxes; null:
  // each view's parent window is.
  virtual void* GetMainWindowHandle() = 0;
  // The window that hears the views' title button, help box, button strip and servo-exercise end
  // (WM_USER+40, 41, 42, 56); null: each view's parent window does.
  virtual void* GetMessageWindowHandle() = 0;
  virtual CWorldDefinition* GetLayout() = 0;
  // The current stand (from 1) and station (the target number, from 1; 0 none).
  virtual int GetCurrentStand() = 0;
  virtual int GetCurrentStation() = 0;
  // The current target's first and second trap (0 none).
  virtual int GetFirstTrap() = 0;
  virtual int GetSecondTrap() = 0;
  // The game target of the first (0) or second (1) trap; null when the trap has none.
  virtual GameRule* GetGameTarget(int which) = 0;
  // The shooter and gun of shot number n (1 or 2: squads may change shooter between shots).
  virtual CUserDetails* GetShooter(int shot) = 0;
  virtual CGunDetails* GetGun(int shot) = 0;
  // The running exercise; null when none runs.
  virtual ExerciseServices* GetExercise() = 0;
  // The game bird launched from a trap, when the current target's game rule serves that trap.
  virtual GameLaunchServices* GetGameLaunch(int trap) = 0;
  // The running session; null without one.
  virtual CShootingSession* GetSession() = 0;
};
