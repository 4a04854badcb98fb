/*
 * Turns a list of text and picture lines into the shaded relief of a case head. RenderStamp works
 * out the ring between the face edge and the primer pocket, lets the lines draw in turn into one
 * shared height map, and has Shade convert that map to grey at the end. Text is first measured at
 * a fixed font height, then fetched again at the size that fits the ring; LayOutText gives each
 * glyph its angle and RotatedCopy turns it into place. A picture is stretched to the box height
 * and goes straight to RotatedCopy. The lines carry degrees, the drawing code works in radians.
 */
#include "ballistics/head_stamp.h"
#include "angles.h"

#include "ballistics/cartridge_mesh.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace trajex {

namespace {

constexpr double kCentre = 128;

}  // namespace

// The profile's first y is an offset in units of the root of the head diameter, so it is
// multiplied by that root before it is added. A head of 0.01 with y[0] = -0.01 gives a face of
// 0.01 - 0.01 x 0.1 = 0.009.
StampGeometry StampGeometryOf(const CaseData& c) {
  const CaseGeometry g = CaseGeometryOf(c);
  StampGeometry s;
  s.faceDiameter = c.headDiameter + g.head.y[0] * std::sqrt(c.headDiameter);
  s.pocketDiameter = g.pocketDiameter;
  return s;
}

// Only the ratio of the diameters counts, not their unit. With R = 12, r = 6 and margins of 22 and
// 25 the ring is 64 pixels wide and 53 percent of it remains: 33.92, rounded to 34.
int RingHeight(const StampGeometry& g, float rim, float primer) {
  const double R = g.faceDiameter, r = g.pocketDiameter;
  return static_cast<int>(std::lround(128 * (R - r) * (100 - rim - primer) / (100 * R)));
}

// The margin is a percentage of the ring, not of the radius. The same case gives 128 x (1 - 0.11)
// = 113.92, rounded to 114; less the box height of 34 that leaves 80, which is 16 pixels outside
// the pocket edge.
int OuterRadius(const StampGeometry& g, float rim) {
  const double R = g.faceDiameter, r = g.pocketDiameter;
  return static_cast<int>(std::lround(128 * (1 - (R - r) * rim / (100 * R))));
}

// Letters act from left to right, a later one overriding an earlier one of the same property. E
// affects only the next capital or digit, whatever it is: "EB" gives 800, but "ENB" gives 700
// because N uses the E up. A null pointer leaves the defaults.
FontRequest FontRequestOf(const char* letters) {
  FontRequest f;
  bool extra = false;
  for (const char* p = letters ? letters : ""; *p; ++p) {
    const char c = *p;
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) continue;  // other characters ignored
    const bool e = extra;
    extra = false;
    switch (c) {
      case 'E':
        extra = true;  // for the next letter only
        break;
      case 'B':
        f.weight = e ? 800 : 700;
        break;
      case 'L':
        f.weight = e ? 200 : 300;
        break;
      case 'H':
        f.weight = 900;
        break;
      case 'N':
        f.weight = 400;
        break;
      case 'T':
        f.weight = 100;
        break;
      case 'I':
        f.italic = true;
        break;
      case 'M':
        f.pitch = 1;
        break;
      case 'P':
        f.pitch = 2;
        break;
      case 'R':
        f.family = 1;
        break;
      case 'S':
        f.family = 2;
        break;
      case 'Z':
        f.family = 3;
        break;
      case 'C':
        f.family = 4;
        break;
      case 'F':
        f.family = 5;
        break;
      case 'A':
        f.symbol = false;
        break;
      case 'X':
        f.symbol = true;
        break;
      default:
        break;
    }
  }
  return f;
}

// Works backwards: the corners are turned forward to find the target box, then each pixel in it is
// turned back into the source and sampled there, so the turned copy has no holes. At angle 0 the
// middle of a normal bitmap's top row lands at column 128, row 128 - radius.
void RotatedCopy(std::vector<uint8_t>& image, const GreyBitmap& src, double angle, double radius, bool inverted,
                 bool glyph) {
  if (src.width <= 0 || src.height <= 0) return;
  const double c = (src.width - 1) / 2.0;
  const double cs = std::cos(angle), sn = std::sin(angle);
  // Source (u, v) to the unturned frame (x right, y down, the ray up): normal rows go inward,
  // inverted ones outward and mirrored.
  auto forward = [&](double u, double v, double* X, double* Y) {
    const double x = inverted ? c - u : u - c;
    const double y = inverted ? -(radius + v) : v - radius;
    *X = x * cs - y * sn + kCentre;
    *Y = x * sn + y * cs + kCentre;
  };
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  // One pixel more on each side, because interpolation fades the border into the zeros that At
  // returns outside the bitmap.
  for (double u : {-1.0, static_cast<double>(src.width)})
    for (double v : {-1.0, static_cast<double>(src.height)}) {
      double X, Y;
      forward(u, v, &X, &Y);
      minX = std::min(minX, X), maxX = std::max(maxX, X), minY = std::min(minY, Y), maxY = std::max(maxY, Y);
    }
  const int x0 = std::max(0, static_cast<int>(std::floor(minX))),
            x1 = std::min(kStampSide - 1, static_cast<int>(std::ceil(maxX)));
  const int y0 = std::max(0, static_cast<int>(std::floor(minY))),
            y1 = std::min(kStampSide - 1, static_cast<int>(std::ceil(maxY)));
  for (int Y = y0; Y <= y1; ++Y) {
    for (int X = x0; X <= x1; ++X) {
      const double dx = X - kCentre, dy = Y - kCentre;
      // The inverse of forward. A change of sign or order in one must be matched in the other, or
      // the box and the samples no longer agree.
      const double x = dx * cs + dy * sn, y = -dx * sn + dy * cs;
      const double u = inverted ? c - x : x + c;
      const double v = inverted ? -y - radius : y + radius;
      // Floor, not a plain cast: -0.5 must become -1 for the weights fu and fv to stay between 0
      // and 1.
      const int iu = static_cast<int>(std::floor(u)), iv = static_cast<int>(std::floor(v));
      if (iu < -1 || iv < -1 || iu >= src.width || iv >= src.height) continue;
      const double fu = u - iu, fv = v - iv;
      const double value = src.At(iu, iv) * (1 - fu) * (1 - fv) + src.At(iu + 1, iv) * fu * (1 - fv) +
                           src.At(iu, iv + 1) * (1 - fu) * fv + src.At(iu + 1, iv + 1) * fu * fv;
      int level = static_cast<int>(value);
      // Spreads the glyph levels over a byte: 1 becomes 3, 32 becomes 127 and 64 becomes 255.
      if (glyph && level > 0) level = (level - 1) * 4 + 3;
      level = std::min(level, 255);
      uint8_t& target = image[static_cast<size_t>(Y) * kStampSide + X];
      if (level > target) target = static_cast<uint8_t>(level);
    }
  }
}

// Inside a flat area of height 255 the terms are 29, 49 and 89: the lower neighbour term, 29,
// yields to the pixel's own 49, which gives 206. Just past the lower right corner only a remains
// (226), just before the upper left corner only c (166). No term exceeds 89, so the subtraction
// stays within a byte.
std::vector<uint8_t> Shade(const std::vector<uint8_t>& h) {
  std::vector<uint8_t> out(kStampBytes);
  auto at = [&](int x, int y) {
    return x < 0 || y < 0 || x >= kStampSide || y >= kStampSide
               ? 0
               : static_cast<int>(h[static_cast<size_t>(y) * kStampSide + x]);
  };
  for (int y = 0; y < kStampSide; ++y) {
    for (int x = 0; x < kStampSide; ++x) {
      const int a = at(x - 1, y - 1) * 30 / 256;
      const int b = at(x, y) * 50 / 256;
      const int c = at(x + 1, y + 1) * 90 / 256;
      int v = a != 0 && (c == 0 || a < c) ? a : c;
      v = std::max(v, b);
      out[static_cast<size_t>(y) * kStampSide + x] = static_cast<uint8_t>(255 - v);
    }
  }
  return out;
}

TextLayout LayOutText(const std::vector<StampGlyph>& glyphs, const std::vector<int>& tops, int T, double rp,
                      bool inverted, float spacing, double arc) {
  TextLayout out;
  out.boxHeight = T;
  // A spacing of 0 stands for the normal gap; two neighbouring glyphs contribute half of it each.
  const double g = 0.15 * T * (spacing == 0 ? 1 : spacing);
  const double s = std::atan(T / (4 * (rp - T + 1)));
  out.spaceAngle = s;
  // The radius of a line row: rows count inwards from rp, or outwards from rp - T when inverted.
  auto rowRadius = [&](int row) { return inverted ? rp - T + row : rp - row; };
  int firstGlyph = -1, lastGlyph = -1;
  for (size_t i = 0; i < glyphs.size(); ++i)
    if (!glyphs[i].space) {
      if (firstGlyph < 0) firstGlyph = static_cast<int>(i);
      lastGlyph = static_cast<int>(i);
    }
  // How far the previous glyph reaches to the right in each of seven height bands, as an angle.
  // Comparing band by band lets shapes interlock, so an overhang at the top can reach over a
  // neighbour that is low there.
  double kept[7] = {};
  out.advances.assign(glyphs.size(), 0);
  out.extras.assign(glyphs.size(), 0);
  int wordSpaces = 0, count = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const StampGlyph& glyph = glyphs[i];
    if (glyph.space) {
      if (firstGlyph < 0 || static_cast<int>(i) < firstGlyph) continue;  // before the first glyph: nothing
      // The space takes over the previous glyph's widest reach and clears it, so the next advance
      // holds only that glyph's own left part and nothing is counted twice.
      out.advances[i] = *std::max_element(kept, kept + 7) + s;
      std::fill(kept, kept + 7, 0.0);
      ++wordSpaces;
      continue;
    }
    ++count;
    const GreyBitmap& b = glyph.bitmap;
    const int middle = (b.width - 1) / 2;
    double advance = 0;
    double right[7];
    for (int k = 0; k < 7; ++k) {
      // With T = 40 the bands start at rows 0, 5, 10 and so on to 30 and are 10 rows high, each
      // overlapping the next by half.
      const int start = (k * T + 4) / 8, height = (2 * T + 6) / 8;
      double left = 0, rightDistance = 0;
      double innermost = rowRadius(inverted ? start : start + height - 1);
      bool any = false;
      for (int row = start; row < start + height; ++row) {
        const int v = row - tops[i];
        if (v < 0 || v >= b.height) continue;
        const double radius = rowRadius(row);
        // A given distance spans the widest angle at the smallest radius, so the innermost row
        // decides and the spacing errs towards more room.
        if (!any || radius < innermost) innermost = radius;
        any = true;
        for (int u = 0; u <= middle; ++u)
          if (b.At(u, v) > 0) {
            left = std::max(left, static_cast<double>(middle - u));
            break;
          }
        for (int u = b.width - 1; u > middle; --u)
          if (b.At(u, v) > 0) {
            rightDistance = std::max(rightDistance, static_cast<double>(u - middle));
            break;
          }
      }
      if (static_cast<int>(i) != firstGlyph) left += g / 2;
      if (static_cast<int>(i) != lastGlyph) rightDistance += g / 2;
      innermost = std::max(innermost, 1.0);
      const double leftAngle = std::atan(left / innermost);
      right[k] = std::atan(rightDistance / innermost);
      advance = std::max(advance, kept[k] + leftAngle);
    }
    out.advances[i] = advance;
    std::copy(right, right + 7, kept);
  }
  double width = *std::max_element(kept, kept + 7);
  for (double a : out.advances) width += a;
  out.width = width;

  double span = arc;
  // Without a given arc the text keeps its natural width, unless it would run round into its own
  // start; then it is squeezed to the full circle less one word space.
  if (span == 0 && width + s > 2 * kPi) span = 2 * kPi - s;
  if (span != 0 && count >= 2) {
    // Word spaces take the difference first, within limits, and the glyph gaps share the rest.
    // With span 3, width 2, two spaces, s = 0.1 and nine glyphs, e is cut from 0.5 to 0.2 and x is
    // (1 - 0.4) / 8 = 0.075.
    double e = wordSpaces > 0 ? (span - width) / wordSpaces : 0;
    e = std::clamp(e, -0.6 * s, 2 * s);
    const int gaps = count - 1;
    const double x = (span - width - wordSpaces * e) / gaps;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      if (glyphs[i].space) {
        if (out.advances[i] != 0 || static_cast<int>(i) > firstGlyph) out.extras[i] = e;
      } else if (static_cast<int>(i) != lastGlyph) {
        out.extras[i] = x;
      }
    }
    out.width = span;
  }
  return out;
}

namespace {

// The box height fixes the size and the width follows the picture's proportions. An inverted
// picture has its top row at the inner edge, hence rp - height. A size that rounds to 0 draws
// nothing and is not an error.
int RenderPicture(const StampLine& line, const StampGeometry& g, IStampPictures* pictures, std::vector<uint8_t>& h) {
  if (line.rimMargin + line.primerMargin >= 100) return kNoViewOrBadCaseTable;
  int pw = 0, ph = 0;
  if (!pictures || !pictures->Size(line.bitmap, &pw, &ph) || pw <= 0 || ph <= 0) return kNoViewOrBadCaseTable;
  const int height = RingHeight(g, line.rimMargin, line.primerMargin);
  const int width = static_cast<int>(static_cast<long long>(pw) * height / ph);
  if (height <= 0 || width <= 0) return kOk;
  GreyBitmap grey;
  if (!pictures->Stretch(line.bitmap, width, height, &grey)) return kNoViewOrBadCaseTable;
  const int rp = OuterRadius(g, line.rimMargin);
  const bool inverted = (line.flags & 4) != 0;
  RotatedCopy(h, grey, line.angle * kPi / 180, inverted ? rp - height : rp, inverted, false);
  return kOk;
}

// Only ever raises the two values, so several lines can be measured into the same pair; callers
// start both at 0.
bool Measure(const std::vector<StampGlyph>& glyphs, int* ascent, int* descent) {
  for (const StampGlyph& gl : glyphs) {
    if (gl.space) continue;
    *ascent = std::max(*ascent, gl.ascent);
    *descent = std::max(*descent, gl.bitmap.height - gl.ascent);
  }
  return true;
}

int RenderText(const std::vector<StampLine>& lines, size_t index, const StampGeometry& g, IStampGlyphs* source,
               std::vector<uint8_t>& h) {
  const StampLine& line = lines[index];
  if (line.rimMargin + line.primerMargin >= 100 || line.face.size() >= 32) return kNoViewOrBadCaseTable;
  if (line.text.empty()) return kOk;
  if (!source) return kNoViewOrBadCaseTable;
  const FontRequest font = FontRequestOf(line.style.c_str());
  // The tallest of this line and the lines measured with it sets the font size of all of them.
  int ascent = 0, descent = 0;
  // The mask holds 32 bits, so the shift must stop at k = 31.
  for (size_t k = 0; k < lines.size() && k < 32; ++k) {
    if (k != index && !((line.measureWith >> k) & 1)) continue;
    if (lines[k].picture || lines[k].text.empty()) continue;
    std::vector<StampGlyph> glyphs;
    if (!source->Fetch(FontRequestOf(lines[k].style.c_str()), lines[k].face, -100, lines[k].text, &glyphs))
      return kNoViewOrBadCaseTable;
    Measure(glyphs, &ascent, &descent);
  }
  const int T0 = ascent + descent;
  if (T0 <= 0) return kOk;
  const int H = RingHeight(g, line.rimMargin, line.primerMargin);
  // Scales the trial height: H = 34 and a measured 120 give -28. The glyphs fetched at that size
  // are measured anew below, since rounding can make their box differ from H.
  const int size = static_cast<int>(std::lround(-100.0 * H / T0));
  std::vector<StampGlyph> glyphs;
  if (!source->Fetch(font, line.face, size, line.text, &glyphs)) return kNoViewOrBadCaseTable;
  while (!glyphs.empty() && glyphs.back().space) glyphs.pop_back();
  int lineAscent = 0, lineDescent = 0;
  Measure(glyphs, &lineAscent, &lineDescent);
  const int T = lineAscent + lineDescent;
  if (T <= 0) return kOk;
  std::vector<int> tops;
  tops.reserve(glyphs.size());
  for (const StampGlyph& gl : glyphs) tops.push_back(lineAscent - gl.ascent);
  const double rp = OuterRadius(g, line.rimMargin);
  const bool inverted = (line.flags & 4) != 0;
  const TextLayout layout = LayOutText(glyphs, tops, T, rp, inverted, line.spacing, line.arc * kPi / 180);
  const double d = inverted ? -1 : 1;
  // Alignment 0 starts the text at the line's angle, 1 centres it there and 2 ends it there.
  // Inverted text runs the other way round, so d flips each angular step.
  double angle = line.angle * kPi / 180 - (line.flags & 3) * layout.width * d / 2;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    // An advance leads to the glyph's middle column, which is where RotatedCopy wants the angle,
    // so it is added before drawing and the extra after.
    angle += layout.advances[i] * d;
    if (!glyphs[i].space) {
      const double radius = inverted ? rp - T + tops[i] : rp - tops[i];
      RotatedCopy(h, glyphs[i].bitmap, angle, radius, inverted, true);
    }
    angle += layout.extras[i] * d;
  }
  return kOk;
}

}  // namespace

// The first line that fails ends the run. The image is assigned only after the lines have
// succeeded, so an error code leaves the caller's image as it was.
int RenderStamp(const std::vector<StampLine>& lines, const CaseData& caseData, IStampGlyphs* glyphs,
                IStampPictures* pictures, std::vector<uint8_t>* image) {
  std::vector<uint8_t> heights;
  try {
    heights.assign(kStampBytes, 0);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  const StampGeometry g = StampGeometryOf(caseData);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int e =
        lines[i].picture ? RenderPicture(lines[i], g, pictures, heights) : RenderText(lines, i, g, glyphs, heights);
    if (e != kOk) return e;
  }
  *image = Shade(heights);
  return kOk;
}

std::vector<StampLine> DefaultStampLines() {
  std::vector<StampLine> lines(4);
  for (int i = 0; i < 4; ++i) {
    lines[static_cast<size_t>(i)].picture = true;
    lines[static_cast<size_t>(i)].angle = 90.0f * static_cast<float>(i);
    lines[static_cast<size_t>(i)].rimMargin = 22;
    lines[static_cast<size_t>(i)].primerMargin = 25;
    // Inverting the picture at 180 degrees makes it stand upright like the one at the top.
    lines[static_cast<size_t>(i)].flags = i == 0 ? 0 : 4;
  }
  return lines;
}

}  // namespace trajex
