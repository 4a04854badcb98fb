// Overlay text and rectangles, drawn by the caller during its overlay callback in window pixels:
// the caller's GDI font becomes bitmap glyph lists block by block (256 codes each), the text is
// laid out in a rectangle (alignment, word or character wrapping, clipping) and drawn in the GL
// colour the caller set; rectangles may have anti-aliased rounded corners.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/utf.h"
#include "render_state.h"

namespace vk::engine {

// VKDrawText's flags.
enum : uint32_t {
  kTextCentre = 0x1,
  kTextRight = 0x2,
  kTextMiddle = 0x4,  // with kTextSingleLine
  kTextBottom = 0x8,  // with kTextSingleLine
  kTextWordWrap = 0x10,
  kTextSingleLine = 0x20,
  kTextMeasure = 0x400,
  kTextNoWordBreak = 0x40000,
  kTextUtf8 = 0x40000000,
  kTextUtf16 = 0x80000000,
};

// What the layout needs of a font.
struct LayoutFont {
  std::function<int32_t(char16_t)> advance;
  int32_t lineHeight = 0, ascent = 0, externalLeading = 0;
};

// One line to draw: its characters from the first one not dropped, and where the pen starts.
struct LaidOutLine {
  int64_t x = 0;  // pen position of the first character drawn
  int64_t y = 0;  // top of the line
  std::u16string text;
};

// Lays the text out in the rectangle (its top already placed for single lines); fills the lines
// to draw (none when measuring) and the bounding box. 0 or kInvalidGlyph. Extents are worked out
// in 64 bits, so a rectangle reaching to the largest coordinate does not overflow.
uint16_t LayoutText(const std::u16string& text, const LayoutFont& font, TextRect* rect, int32_t spacing, uint32_t flags,
                    std::vector<LaidOutLine>* lines);

// Text of the caller into UTF-16: UTF-8 with kTextUtf8 (false when it is not valid UTF-8).
using vk::Utf8ToUtf16;

// The exports.
uint16_t DrawOverlayText(EngineState& e, DeviceContext dc, void* font, const void* text, TextRect* rect,
                         int32_t spacing, uint32_t flags);
uint16_t TextOutAt(EngineState& e, DeviceContext dc, void* font, const void* text, int32_t x, int32_t y, int32_t width,
                   int32_t height, int32_t spacing, uint32_t flags, bool wide);
uint16_t DrawOverlayRect(EngineState& e, DeviceContext dc, const TextRect* rect, uint32_t radiusA, uint32_t radiusB);

// The alpha of a rounded corner of radius r (1 to 128): r x r texels, the corner's centre at
// texel (-1, -1); 255 inside, a ramp over the edge, 0 outside.
std::vector<uint8_t> CornerAlpha(uint32_t radius);

}  // namespace vk::engine
