/*
 * Turns the split fields of a layout's draw line into a panel and picks the colour it is filled
 * with. Text that is not a number silently becomes 0, so too few fields is the one reason a line
 * gives no panel.
 */
#include "projector/projector_panel.h"

#include <cstdlib>
#include <cwchar>

namespace {

// The ordinary decimal conversion: text that is no number gives 0.
float PanelNumber(const CString& text) { return static_cast<float>(std::wcstod(text.GetString(), nullptr)); }

}  // namespace

std::unique_ptr<ProjectorPanel> ProjectorPanel::FromFields(const std::vector<CString>& fields) {
  // Eight fields are the least that make fields[7], the height, readable below.
  if (fields.size() < 8) return nullptr;
  auto panel = std::make_unique<ProjectorPanel>();
  panel->x = PanelNumber(fields[1]);
  panel->y = PanelNumber(fields[2]);
  panel->z = PanelNumber(fields[3]);
  panel->width = PanelNumber(fields[5]);
  panel->depth = PanelNumber(fields[6]);
  panel->height = PanelNumber(fields[7]);
  const CString& token = fields[4];
  if (token.GetLength() > 0 && token[0] == L'#') {
    // The mask keeps the low 24 bits, so any digits before the last six are ignored.
    const unsigned long rgb = std::wcstoul(token.GetString() + 1, nullptr, 16) & 0xFFFFFFul;
    // RRGGBB read as written, stored with red in the lowest byte.
    panel->colour = static_cast<std::uint32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    panel->hasColour = true;
  } else {
    panel->name = token;
  }
  return panel;
}

std::uint32_t PanelFillColour(const ProjectorPanel& panel) { return panel.hasColour ? panel.colour : 0xC0C0C0u; }
