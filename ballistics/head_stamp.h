// The head stamp of the cartridge view: lines of text around the primer and pictures, embossed
// into a 256 x 256 grey image that the view puts on the case head. Glyphs and pictures come
// through small interfaces (GDI and the picture file in the Windows build, synthetic bitmaps in
// tests); everything else is here.
#pragma once

#include "ballistics/trajex.h"

#include <cstdint>
#include <string>
#include <vector>

namespace trajex {

constexpr int kStampSide = 256;
constexpr size_t kStampBytes = kStampSide * kStampSide;

// The ring the lines are set in, in stamp pixels (128 from the centre to the face edge).
struct StampGeometry {
  double faceDiameter;    // R
  double pocketDiameter;  // r
};
StampGeometry StampGeometryOf(const CaseData& caseData);
// Height of a line's box: the ring less both margins (percent of the ring).
int RingHeight(const StampGeometry& g, float rimMargin, float primerMargin);
// Radius of the box's outer edge.
int OuterRadius(const StampGeometry& g, float rimMargin);

// A font as the style letters ask for it.
struct FontRequest {
  int weight = 400;
  bool italic = false;
  int pitch = 2;        // 0 default, 1 fixed, 2 variable
  int family = 2;       // 0 don't care, 1 roman, 2 swiss, 3 modern, 4 script, 5 decorative
  bool symbol = false;  // the symbol character set instead of ANSI
};
FontRequest FontRequestOf(const char* styleLetters);

// A grey bitmap, rows from the top; glyph bitmaps hold 65 levels (0 to 64).
struct GreyBitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bits;
  uint8_t At(int u, int v) const {
    return u < 0 || v < 0 || u >= width || v >= height ? 0 : bits[static_cast<size_t>(v) * width + u];
  }
};

// Copies a bitmap turned by the angle (radians; 0 toward the image's first row, growing toward its
// last column) with its middle column on that ray. Normal: its top row at the radius and its rows
// going inward; inverted: turned half a turn, its top row at the radius and its rows going outward.
// Bilinear, truncated; glyph values above 0 become (v - 1) x 4 + 3; the image keeps the larger.
void RotatedCopy(std::vector<uint8_t>& image, const GreyBitmap& source, double angle, double radius, bool inverted,
                 bool glyph);

// The relief: each pixel from its up-left and down-right neighbours, 255 where nothing is raised.
std::vector<uint8_t> Shade(const std::vector<uint8_t>& heights);

// One line of the stamp as the record gives it (decoded from its pointers).
struct StampLine {
  bool picture = false;
  std::string text;  // system code page
  std::string face;
  std::string style;
  const GreyBitmap* bitmap = nullptr;  // a picture line's own picture; null: the standard one
  float angle = 0;                     // degrees
  float arc = 0;                       // degrees
  float spacing = 0;
  float rimMargin = 0;
  float primerMargin = 0;
  uint32_t measureWith = 0;
  uint16_t flags = 0;  // bits 0-1 alignment, bit 2 inverted
};

// One glyph of a line, fetched at a font height.
struct StampGlyph {
  bool space = false;
  int ascent = 0;  // rows above the baseline
  GreyBitmap bitmap;
};

class IStampGlyphs {
 public:
  virtual ~IStampGlyphs() = default;
  // The glyphs of the text at the font height (negative: character height), or false.
  virtual bool Fetch(const FontRequest& font, const std::string& face, int height, const std::string& text,
                     std::vector<StampGlyph>* glyphs) = 0;
};

class IStampPictures {
 public:
  virtual ~IStampPictures() = default;
  // The picture (the line's own, or the standard "Karn.BMP" when null) stretched to the size in
  // grey; false when it cannot be had.
  virtual bool Stretch(const GreyBitmap* own, int width, int height, GreyBitmap* out) = 0;
  // The picture's own size.
  virtual bool Size(const GreyBitmap* own, int* width, int* height) = 0;
};

// A text line laid out: per glyph its advance and the extra after it (radians), and the width.
struct TextLayout {
  std::vector<double> advances;
  std::vector<double> extras;
  double width = 0;
  double spaceAngle = 0;
  int boxHeight = 0;  // T
};
// The advances of glyphs set with their tops at the offsets in a box of height T whose outer
// edge is at radius rp (step 5), then spread over the arc (radians, step 6).
TextLayout LayOutText(const std::vector<StampGlyph>& glyphs, const std::vector<int>& topOffsets, int boxHeight,
                      double rp, bool inverted, float spacing, double arc);

// Renders the lines into the shaded stamp image (kStampBytes). 0, 999 or 515.
int RenderStamp(const std::vector<StampLine>& lines, const CaseData& caseData, IStampGlyphs* glyphs,
                IStampPictures* pictures, std::vector<uint8_t>* image);

// The default stamp: the standard picture four times around the primer.
std::vector<StampLine> DefaultStampLines();

}  // namespace trajex
