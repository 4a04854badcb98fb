// The layout and the unit's engine as the anchor request block asks for them: the room stands'
// placement and the anchor points dialog's recomputation build their requests through it.
#pragma once
#include "data/anchor_request_block.h"

class CWorldDefinition;
class LayoutEngine;

// The handicap in whole yards; the small term keeps a whole number of yards given in metres
// (16 yards = 14.6304 m) from falling to the yard below.
int WholeHandicapYards(double metres);

class LayoutPlacementContext : public AnchorRequestContext {
 public:
  LayoutPlacementContext(const CWorldDefinition& layout, LayoutEngine& engine) : m_layout(layout), m_engine(engine) {}

  // Layouts with generated trap stands have their five stands whatever the file holds.
  int GetStationCount() override;
  int GetTargetStation(int target) override;
  bool GetTrapStandPosition(int yards, int station, float& x, float& y, float& heading) override;
  int SetTrapView(int trap, const AnchorTrapView& view) override;
  int Anchor(int trap, int count, AnchorRequestEntry* entries, AnchorRequestHeader* header) override;

 private:
  const CWorldDefinition& m_layout;
  LayoutEngine& m_engine;
};
