/*
 * Carries the room's distances between the settings, which hold them as float, and the dialog's
 * text; RoomMetrics stays in metres, and inches exist only in the text.
 */
#include "app/first_start.h"

#include <cmath>
#include <cwchar>

#include "foundation/app_data.h"

RoomMetrics RoomMetricsOf(const CAppData& app) {
  RoomMetrics room;
  room.simulatorToWall = app.SimulatorToWall;
  room.simulatorHeight = app.SimulatorHeight;
  room.shooterToWall = app.ShooterToWall;
  room.ceilingHeight = app.CeilingHeight;
  return room;
}

CString RoomDistanceText(double metres, bool imperial) {
  CString text;
  // With imperial measures 2.54 metres shows as 100.00; the rounding to two decimals means that
  // reading the text back can change the distance slightly.
  text.Format(L"%0.2f", imperial ? metres / kMetresPerInch : metres);
  return text;
}

double RoomDistanceFromText(const CString& text, bool imperial) {
  const double value = std::wcstod(text.GetString(), nullptr);
  return imperial ? value * kMetresPerInch : value;
}

bool ParseRoomDistance(const CString& text, bool imperial, double& metres) {
  const wchar_t* start = text.GetString();
  wchar_t* end = nullptr;
  const double value = std::wcstod(start, &end);
  if (end == start) return false;
  while (*end == L' ' || *end == L'\t') ++end;
  // Text left after the number, as in "2.5 m", is refused. The negated comparison also catches
  // NaN, which compares false, and metres keeps its old value on failure.
  if (*end != 0 || !(value > 0) || !std::isfinite(value)) return false;
  metres = imperial ? value * kMetresPerInch : value;
  return true;
}

void StoreRoomMetrics(CAppData& app, const RoomMetrics& room) {
  app.SimulatorToWall = static_cast<float>(room.simulatorToWall);
  app.SimulatorHeight = static_cast<float>(room.simulatorHeight);
  app.SimulatorCentreHeight = static_cast<float>(room.simulatorHeight);
  app.ShooterToWall = static_cast<float>(room.shooterToWall);
  app.CeilingHeight = static_cast<float>(room.ceilingHeight);
}
