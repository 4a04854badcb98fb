// GameLaunchServices: a game bird's launch as the 3D views ask it. The target modes' game target
// implements it; it lies here, below both, so the views and the game target share it.
#pragma once

class CGunDetails;
struct TrapDefinition;
struct GameFlightHeader;
struct GameData;

class GameLaunchServices {
 public:
  virtual ~GameLaunchServices() = default;
  // The trap's definition for the bird; a negative answer when the target gives no trap.
  virtual int FillTargetRecord(TrapDefinition* definition) = 0;
  // The bird's flight path for a launch: direction factor -1..1, heading in radians, offset
  // factor 0..1.
  virtual const GameFlightHeader* PrepareLaunch(double direction, double heading, double offset) = 0;
  // The bird's own data for the gun that shoots at it.
  virtual const GameData* GetLaunchRequest(const CGunDetails* gun) = 0;
};
