// The course designer's game point as the game properties page edits it in place: its kind
// list, start delay and flight, the point being edited, the height slider beside the canvas,
// the side bar's 3D preview and the canvas itself. The designer's game point implements it.
#pragma once
#include "modes/game_flight.h"
#include "modes/game_list.h"
#include "platform/core/cstring.h"

class GameObjectEditing {
 public:
  virtual ~GameObjectEditing() = default;

  virtual GameList& KindList() = 0;
  // The start delay, seconds; only a game point without a flight shows it.
  virtual double GetDelay() const = 0;
  virtual void SetDelay(double seconds) = 0;
  // The flight, or null for a single-point game.
  virtual CGameFlight* Flight() = 0;
  virtual int FrameCount() const = 0;
  virtual void SetCurrentPoint(int index) = 0;
  // A flight point at (x, y, z), the flight made when there is none.
  virtual void AddFlightPoint(double x, double y, double z) = 0;
  // With two points left the game point drops its flight.
  virtual void RemoveFlightPoint(int index) = 0;
  // Point index (below 0: point 0); without a flight, the game point's own position.
  virtual void GetPoint(double& x, double& y, double& z, int index) = 0;
  // The flight's last point, or the game point's own position.
  virtual void GetLastPosition(double& x, double& y, double& z) = 0;
  // The picture name of the kind.
  virtual CString GetTargetName() = 0;
  virtual void SetKind(const GameListEntry& entry) = 0;
  // Recomputes and redraws the game point after a change.
  virtual void Refresh() = 0;

  // The height slider: its position and the x, y marker of the edited point.
  virtual void SetSliderPosition(double position) = 0;
  virtual void SetSliderMarker(double x, double y) = 0;
  // The side bar's preview: emptied, then the game point's target shown.
  virtual void ClearPreview() = 0;
  virtual void ShowGamePreview() = 0;
  virtual void RepaintCanvas() = 0;
};
