#include "modes/game_items.h"

#include "modes/game_flight.h"
#include "modes/game_target.h"
#include "modes/target_shapes.h"

std::unique_ptr<GameRule> GameModeItems::MakeGameRule(CWorldDefinition& layout, const std::vector<CString>& fields) {
  return std::make_unique<CGameTarget>(m_context, &layout, &fields);
}

std::unique_ptr<GameFlightItem> GameModeItems::MakeFlight(const CString& name, const CString& definition) {
  return std::make_unique<CGameFlight>(m_context, name, definition.GetString());
}

std::unique_ptr<HitZoneItem> GameModeItems::MakeHitZone(const std::vector<CString>& fields) {
  return std::make_unique<CTargetShapeSet>(fields);
}

std::unique_ptr<LayoutPanel> GameModeItems::MakeDrawItem(const std::vector<CString>& fields) {
  // The projector items will make the panels.
  return PlainLayoutItems().MakeDrawItem(fields);
}
