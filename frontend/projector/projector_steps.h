// The projected scene as plain draw steps: shapes, pictures and texts in pixels with ARGB
// colours, pen widths and fonts. The scene and the draw list plan them here; the window side
// (win/projector_painter.h) only executes them with GDI+ (text tables through GDI).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/controls/picture_geometry.h"
#include "foundation/panels/text_table.h"
#include "platform/core/cstring.h"

class GamePicture;  // modes/game_context.h: a game target's picture

// Pixels of the view's client area: PixelRect and PixelPoint of the picture geometry.
inline TableRect ToTableRect(const PixelRect& r) { return TableRect{r.left, r.top, r.right, r.bottom}; }
inline PixelRect ToPixelRect(const TableRect& r) { return PixelRect{r.left, r.top, r.right, r.bottom}; }

enum class ProjectorOp {
  kBackground,    // the background cache over x, y, w, h (the wall's grey without one)
  kFillRect,      // x, y, w, h filled with argb
  kFrameRect,     // outline, pen width
  kLine,          // from (x, y) to (x + w, y + h), pen width
  kFillEllipse,   // the ellipse in x, y, w, h
  kFrameEllipse,  // its outline, pen width
  kFillPolygon,   // the polygon through points
  kFramePolygon,  // its closed outline, pen width
  kFillPie,       // the pie of the ellipse x, y, w, h from start sweeping sweep degrees
  kPicture,       // picture at x, y stretched to w, h (its own size when w is 0)
  kText,          // text with its top-left at (x, y), or centred on x with centred set
  kTextTable,     // table drawn into x, y, w, h with table flags and white text
  kPanelText,     // text in Arial of width points (flags: kPanelBold, alignment) laid out in x, y, w, h
};

// kPanelText's flags: bold, and the alignment across its rectangle (near by default).
enum PanelTextFlags : int { kPanelBold = 0x1, kPanelCentre = 0x10, kPanelFar = 0x20 };

enum class ProjectorPicture {
  kNone,
  kLogo,       // the logo bitmap of the bottom-right corner
  kBrandLogo,  // "brandlogo.png" of the bottom-left corner
  kClayA,      // the clay pictures of the draw list
  kClayB,
  kRoundClay,
  kFile,  // the picture file named by the step's text (trap houses, game traps)
};

enum class ProjectorFont {
  kArialBold12,  // the status box
  kCountdown,    // Arial, height -280, bold
  kBlockFont3,   // text block 1's font slot 3 (the caption)
};

struct ProjectorStep {
  ProjectorOp op = ProjectorOp::kFillRect;
  float x = 0, y = 0, w = 0, h = 0;
  std::uint32_t argb = 0;
  float width = 1;  // pen width
  float start = 0, sweep = 0;
  std::vector<float> points;  // polygon vertices, x and y in turn
  ProjectorPicture picture = ProjectorPicture::kNone;
  CString text;
  ProjectorFont font = ProjectorFont::kArialBold12;
  bool centred = false;
  CTextTable* table = nullptr;  // borrowed from the view
  int flags = 0;
  int measure = 0;  // a table measured to this width first; 0 at its own size
  bool antialias = false;
  // A game target's picture drawn by kPicture instead of picture, at this opacity.
  std::shared_ptr<const GamePicture> gamePicture;
  float opacity = 1.0f;
};

// Colours from settings and records (COLORREF, red in the low byte) made opaque.
// A step of one shape: its box (or a line's ends), colour and pen width.
inline ProjectorStep MakeShapeStep(ProjectorOp op, double x, double y, double w, double h, std::uint32_t argb,
                                   double width = 1.0) {
  ProjectorStep step;
  step.op = op;
  step.x = static_cast<float>(x);
  step.y = static_cast<float>(y);
  step.w = static_cast<float>(w);
  step.h = static_cast<float>(h);
  step.argb = argb;
  step.width = static_cast<float>(width);
  return step;
}

inline std::uint32_t ColorRefToArgb(std::uint32_t colour) {
  return 0xFF000000u | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}
inline std::uint32_t ArgbToColorRef(std::uint32_t argb) {
  return ((argb >> 16) & 0xFFu) | (argb & 0xFF00u) | ((argb & 0xFFu) << 16);
}
