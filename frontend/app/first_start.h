// The room a first start asks for: the four distances of the room dialog, shown and typed in
// metres or, with imperial measures, in inches, and stored in the settings.
#pragma once
#include "foundation/units.h"
#include "platform/core/cstring.h"

class CAppData;

struct RoomMetrics {
  double simulatorToWall = 0;  // metres
  double simulatorHeight = 0;
  double shooterToWall = 0;
  double ceilingHeight = 0;
};

// The settings' distances ("SimulatorToWall", "SimulatorHeight", "ShooterToWall",
// "CeilingHeight").
RoomMetrics RoomMetricsOf(const CAppData& app);

// A distance as its edit shows it: "%0.2f" of metres, or of inches with imperial measures.
CString RoomDistanceText(double metres, bool imperial);
// A typed distance back in metres (what cannot be read counts 0, as a number field would).
double RoomDistanceFromText(const CString& text, bool imperial);
// A typed distance in metres when the whole text (blanks around it aside) is a number above 0;
// false for an empty text, a typo or a value of 0 or less, which no room can have.
bool ParseRoomDistance(const CString& text, bool imperial, double& metres);

// The dialog's OK: "SimulatorToWall", "SimulatorHeight", "SimulatorCentreHeight" (the same value
// as the height), "ShooterToWall" and "CeilingHeight" take the distances.
void StoreRoomMetrics(CAppData& app, const RoomMetrics& room);
