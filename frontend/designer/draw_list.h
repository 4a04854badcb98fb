// DrawList: what a designer object draws, in plan figures (metres), for the canvas window to carry
// out with GDI+ on the World's drawing object or on the overlay's. Colours are ARGB; pen widths,
// dash lengths, text offsets and font sizes are in screen pixels and points, so that they keep
// their size on screen at any zoom (the window converts them with the scale it draws at).
#pragma once
#include <cstdint>
#include <vector>

#include "designer/plan_shapes.h"
#include "platform/core/cstring.h"

namespace designer {

// Where a command draws: the canvas (the design view's back buffer) or the overlay above it,
// whose black pixels are see-through.
enum class DrawSurface : std::uint8_t { kWorld, kOverlay };

enum class LineCap : std::uint8_t { kFlat, kRound, kSquare, kArrowAnchor };

struct DrawPen {
  std::uint32_t argb = 0xFF000000;
  float width = 1;  // pixels
  // Alternating on and off lengths in pixels; empty for a solid line.
  std::vector<float> dash;
  LineCap startCap = LineCap::kFlat;
  LineCap endCap = LineCap::kFlat;
};

// A text drawn with the plan's transform reset, so that it is upright and of a fixed size.
struct DrawText {
  CString text;
  PlanPoint at;       // world point of the text's upper left corner on the screen...
  float offsetX = 0;  // ...moved by these pixels (right and down)
  float offsetY = 0;
  float points = 10;  // Arial, regular
  std::uint32_t argb = 0xFF000000;
  // When set, the text sits in a box of its measured size whose lower left corner on the screen
  // is `at`, filled with boxArgb and framed one pixel wide with frameArgb; the text one pixel in.
  bool boxed = false;
  std::uint32_t boxArgb = 0xFFFFFFFF;
  std::uint32_t frameArgb = 0xFF000000;
};

struct DrawCommand {
  enum class Kind : std::uint8_t { kFill, kStroke, kText };
  Kind kind = Kind::kFill;
  DrawSurface surface = DrawSurface::kWorld;
  PlanFigure figure;
  std::uint32_t fill = 0;  // kFill
  DrawPen pen;             // kStroke
  DrawText text;           // kText
};

class DrawList {
 public:
  void Fill(DrawSurface surface, const PlanFigure& figure, std::uint32_t argb);
  void Stroke(DrawSurface surface, const PlanFigure& figure, const DrawPen& pen);
  void FillAndStroke(DrawSurface surface, const PlanFigure& figure, std::uint32_t fill, const DrawPen& pen);
  void Text(DrawSurface surface, const DrawText& text);

  const std::vector<DrawCommand>& Commands() const { return m_commands; }
  bool IsEmpty() const { return m_commands.empty(); }
  void Clear() { m_commands.clear(); }
  // Every figure and text position shifted by the offset: an outline drawn where a drag would
  // put it.
  void Move(float dx, float dy);
  // The box of every figure and text anchor; (0, 0, 0, 0) when empty.
  PlanRect Bounds() const;

 private:
  std::vector<DrawCommand> m_commands;
};

// A solid pen.
DrawPen SolidPen(std::uint32_t argb, float widthPixels = 1);
// A pen dashed on and off by the same length.
DrawPen DashedPen(std::uint32_t argb, float widthPixels, float dashPixels);

}  // namespace designer
