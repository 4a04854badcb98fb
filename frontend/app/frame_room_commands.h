// The room commands of the main frame: the anchor points command (32908; also the room layout,
// the score card and the squad shooters window), the unit's laser corrections sent again, and the
// configuration command's cancel, which must not leave the sound-level meter off. The window side
// runs the anchor points dialog; FrameRoomCommands reaches the rest of the frame through
// FrameForRoomCommands, which FrameCore hands it.
//
//   frame.RoomCommands().OnAnchorPoints();   // the dialog, then the room's marks and the target
#pragma once
#include <vector>

#include "app/target_cycle.h"
#include "platform/core/cstring.h"

class CActiveSquad;
class CAppData;
class CUserDetails;
class CWorldDefinition;
class LayoutEngine;
class SoundMeterPort;
class SquadWindowPort;

// What the room commands read and change of the rest of the frame.
class FrameForRoomCommands : public TargetCycleFrame {
 public:
  // The anchor points dialog itself: 1 after OK.
  virtual int RunAnchorPointsDialog() = 0;
  virtual CWorldDefinition& Layout() = 0;
  // The squad's windows, and the squad shooting now (null: none).
  virtual SquadWindowPort& SquadWindow() = 0;
  virtual CActiveSquad* ActiveSquad() = 0;
  // The traps the anchor points could not place, from the last computation.
  virtual const std::vector<TrapAnchorError>& AnchorErrors() = 0;
  virtual void RefreshProjectorTargets() = 0;
  virtual CUserDetails* CurrentUser() = 0;
  virtual void ApplyGunParameters(CUserDetails* user, CGunDetails* gun, void* options) = 0;
  // The simulator view's environment for the gun and eye height.
  virtual void SetSimulatorEnvironment(CGunDetails* gun, double eyeHeight) = 0;
  virtual int PrepareTargets(int trapA, int trapB, int loadUnit, int flags) = 0;
  virtual void RunTarget(int speedPercent) = 0;
  virtual bool SelectTarget(int target, int refresh) = 0;
  // The acoustic release's thresholds to the unit and the meter; the meter.
  virtual void SetAcousticRelease(const CString& microphoneId, int unitThreshold, int microphoneThreshold) = 0;
  virtual SoundMeterPort& SoundMeter() = 0;
  // The unit's layout engine (null without a unit).
  virtual LayoutEngine* UnitLayoutEngine() = 0;
};

class FrameRoomCommands {
 public:
  FrameRoomCommands(FrameForRoomCommands& frame, CAppData& app) : m_frame(frame), m_app(app) {}
  FrameRoomCommands(const FrameRoomCommands&) = delete;
  FrameRoomCommands& operator=(const FrameRoomCommands&) = delete;

  // The anchor points command's steps around its dialog: 1 after OK. Whatever the dialog's end,
  // the gun's parameters are applied again and the current target selected again, or launched
  // again while a session runs.
  int OnAnchorPoints();
  // The unit's saved laser corrections to its heads, with the layout's own for its anchor points
  // (nothing without a unit).
  void SendLaserPositions();
  // A cancelled configuration: the sound-level meter it disarmed starts and listens again.
  void RearmSoundMeter();

 private:
  FrameForRoomCommands& m_frame;
  CAppData& m_app;
};
