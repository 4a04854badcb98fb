// The layout's objects of the target modes: "#GAME" lines become game targets, "#FLIGHT" lines
// flights and "#HITZONE" lines hit-zone sets. Projector panels stay plain records (the projector
// items make their own).
#pragma once
#include "data/layout_items.h"
#include "modes/game_context.h"

class GameModeItems : public LayoutItemFactory {
 public:
  explicit GameModeItems(const GameModeContext& context) : m_context(context) {}

  std::unique_ptr<GameRule> MakeGameRule(CWorldDefinition& layout, const std::vector<CString>& fields) override;
  std::unique_ptr<GameFlightItem> MakeFlight(const CString& name, const CString& definition) override;
  std::unique_ptr<HitZoneItem> MakeHitZone(const std::vector<CString>& fields) override;
  std::unique_ptr<LayoutPanel> MakeDrawItem(const std::vector<CString>& fields) override;

 private:
  const GameModeContext& m_context;
};
