// What a projector view reads of the main window, and where the projector window's clay states
// come from. FrameCore answers the first in the program; the tests give fakes.
#pragma once
#include <cstdint>
#include <vector>

struct ProjectRecord;         // vkgraph.h
struct ClayPositionRecordEx;  // vkgraph.h
struct TargetStateRow;        // data/target_round.h
class ProjectorPanel;

// What a conversion from room to pixels and an animation step read of the main window. The
// projector window's animation loop reads them from its flight's own copy (ProjectorFlight,
// projector_window.h), every other caller from the main window.
class ProjectorConversions {
 public:
  virtual ~ProjectorConversions() = default;
  // The current shooter's eye height (metres).
  virtual double EyeHeight() = 0;
  // The layout's clay type of a trap (2 = round).
  virtual int ClayType(int trap) = 0;
  // The station of the current target (x, y, z in metres); false when there is none.
  virtual bool CurrentStation(double position[3]) = 0;
  // The engine's projection of a room point for a trap, through the main 3D view's binding.
  virtual std::uint16_t Project(int trap, ProjectRecord& record) = 0;
  // The main 3D view's display offsets: the horizontal offset and the shooter-to-wall distance.
  virtual void DisplayOffsets(float& horizontal, float& wall) = 0;
  // The room's ceiling above the shooter's height ("CeilingHeight" less "ShooterHeight", metres):
  // a ceiling point is laid out above the wall by it.
  virtual double CeilingAboveShooter() = 0;
  // The engine's position of a trap's clay or game target (the 74-byte request).
  virtual std::uint16_t ClayPositionEx(int trap, ClayPositionRecordEx& record) = 0;
};

class ProjectorFrame : public ProjectorConversions {
 public:
  // The current target number (from 1, 0 none) and its traps (0 or less: none).
  virtual int CurrentTarget() = 0;
  virtual int TrapA() = 0;
  virtual int TrapB() = 0;
  // The direction the current target's station faces (degrees).
  virtual double StationHeading() = 0;
  // The main 3D view's flight time of the trap prepared in a slot (seconds).
  virtual float SlotDuration(int slot) = 0;
  // The layout's projection mode value, and whether the simulator is open.
  virtual int ProjectionMode() = 0;
  virtual bool SimulatorOpen() = 0;
  // The loaded layout's traps (index from 0) and coloured panels.
  virtual int CountTraps() = 0;
  virtual bool TrapPosition(int index, double position[3]) = 0;
  virtual int CountPanels() = 0;
  virtual const ProjectorPanel* Panel(int index) = 0;
  // The current round's target-state table while the layout's targets stand on the wall (its
  // popup, static or light options), else null.
  virtual std::vector<TargetStateRow>* GameTargetStates() = 0;
};

// The clay's room position at a time of its flight (the projector window's GetClayStateAtTime).
class ClayStateSource {
 public:
  virtual ~ClayStateSource() = default;
  virtual bool GetClayStateAtTime(int trap, double seconds, double position[3]) = 0;
};
