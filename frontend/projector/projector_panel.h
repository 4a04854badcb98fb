// ProjectorPanel: a coloured panel standing in the room, read from a layout's "#DRAW" line and
// drawn on the projected scene; ProjectorLayoutItems makes them for the layout reader and leaves
// every other kind of item to the factory it wraps.
//
//   "#DRAW,1.5,30,0,#FF8000,2,0.1,1.2"   foot (1.5, 30, 0), colour 0x0080FF, 2 m wide, 1.2 m high
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "data/layout_items.h"
#include "platform/core/cstring.h"

class ProjectorPanel : public LayoutPanel {
 public:
  // The line's fields, field 0 being the keyword: null with fewer than seven values after it.
  static std::unique_ptr<ProjectorPanel> FromFields(const std::vector<CString>& fields);

  float x = 0, y = 0, z = 0;  // the centre of the panel's foot (m)
  float width = 0, depth = 0, height = 0;
  CString name;              // field 4 when it is no colour
  bool hasColour = false;    // field 4 began with "#"
  std::uint32_t colour = 0;  // COLORREF: red in the lowest byte
};

// The colour a panel is filled with: its own, or a neutral light grey for a named one.
std::uint32_t PanelFillColour(const ProjectorPanel& panel);

class ProjectorLayoutItems : public LayoutItemFactory {
 public:
  explicit ProjectorLayoutItems(LayoutItemFactory& others) : m_others(others) {}
  std::unique_ptr<GameRule> MakeGameRule(CWorldDefinition& layout, const std::vector<CString>& fields) override {
    return m_others.MakeGameRule(layout, fields);
  }
  std::unique_ptr<GameFlightItem> MakeFlight(const CString& name, const CString& definition) override {
    return m_others.MakeFlight(name, definition);
  }
  std::unique_ptr<HitZoneItem> MakeHitZone(const std::vector<CString>& fields) override {
    return m_others.MakeHitZone(fields);
  }
  std::unique_ptr<LayoutPanel> MakeDrawItem(const std::vector<CString>& fields) override {
    return ProjectorPanel::FromFields(fields);
  }

 private:
  LayoutItemFactory& m_others;
};
