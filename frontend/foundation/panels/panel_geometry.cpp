/*
 * Turns sizes and flag bits into pixel positions, keeping no state between calls. The accordion is
 * laid out in two passes, because the expanded child's height depends on sections below it too.
 * Header icons, button squares and hit tests all go through Squares, so what is drawn and what is
 * clicked stay in step.
 */
#include "foundation/panels/panel_geometry.h"

#include <cmath>
#include <cstdint>

ColumnPlacement PlaceInColumn(int refLeft, int refWidth, int ownHeight, int leftPercent, int widthPercent,
                              int heightPercent) {
  ColumnPlacement p{};
  p.width = widthPercent < 0 ? -widthPercent : widthPercent * refWidth / 100;
  if (heightPercent < 0)
    p.height = -heightPercent;
  else
    p.height = heightPercent > 0 ? ownHeight * heightPercent / 100 : ownHeight;
  p.left = refLeft + leftPercent * refWidth / 100;
  return p;
}

std::vector<AccordionPlacement> LayoutAccordion(const std::vector<AccordionSectionShape>& sections, int expandedIndex,
                                                int clientHeight) {
  using namespace accordion;
  int shown = 0, fixedSum = 0;
  for (const AccordionSectionShape& s : sections) {
    if (s.flags & kHidden) continue;
    ++shown;
    if ((s.flags & kFixed) && s.fixedHeight >= 0) fixedSum += s.fixedHeight;
  }
  // Hidden sections keep an all-zero entry, so indexes in the result match those in sections.
  std::vector<AccordionPlacement> out(sections.size(), AccordionPlacement{});
  int y = 0;
  for (size_t i = 0; i < sections.size(); ++i) {
    const AccordionSectionShape& s = sections[i];
    AccordionPlacement& p = out[i];
    if (s.flags & kHidden) continue;
    p.visible = true;
    p.headerTop = y;
    y += kHeaderHeight;
    if (!s.hasChild) continue;
    // This test must match the one in the first pass, or the space given out differs from the
    // space reserved.
    if ((s.flags & kFixed) && s.fixedHeight >= 0) {
      p.childVisible = true;
      p.childTop = y;
      p.childHeight = s.fixedHeight;
      y += s.fixedHeight;
    } else if (static_cast<int>(i) == expandedIndex) {
      p.childVisible = true;
      p.childTop = y;
      // With a client height of 400, three headers and 80 fixed: 400 - 72 - 80 = 248.
      p.childHeight = clientHeight - shown * kHeaderHeight - fixedSum;
      y += p.childHeight;
    }
  }
  return out;
}

int ExpandedAfterHiding(const std::vector<unsigned>& flags, int hidden, int expandedIndex) {
  if (hidden != expandedIndex) return expandedIndex;
  const int count = static_cast<int>(flags.size());
  for (int i = hidden + 1; i < count; ++i)
    if (!(flags[static_cast<size_t>(i)] & accordion::kHidden)) return i;
  for (int i = hidden - 1; i >= 0; --i)
    if (!(flags[static_cast<size_t>(i)] & accordion::kHidden)) return i;
  // No section has index -1, so LayoutAccordion then expands none.
  return -1;
}

namespace {

std::vector<HeaderSquare> Squares(unsigned flags, unsigned bits, int width, int height) {
  std::vector<HeaderSquare> out;
  int right = width;
  if (flags & accordion::kCloseCross) right -= height + 2;
  // Shifting from bit to bit works because the button flags are consecutive single bits; a new one
  // must extend this range and the masks.
  for (unsigned bit = accordion::kPrint; bit <= accordion::kMotionDisconnected; bit <<= 1) {
    // An absent button takes no room, so the next one moves right into its place.
    if (!(flags & bits & bit)) continue;
    right -= height;
    out.push_back(HeaderSquare{bit, right});
  }
  return out;
}

}  // namespace

std::vector<HeaderSquare> HeaderButtonSquares(unsigned flags, int width, int height) {
  return Squares(flags, accordion::kClickableButtons, width, height);
}

// These squares line up with the clickable ones only because the motion bits are the highest: they
// come last, to the left of every clickable button.
std::vector<HeaderSquare> HeaderIconSquares(unsigned flags, int width, int height) {
  return Squares(flags, accordion::kButtonMask, width, height);
}

unsigned HeaderButtonAt(unsigned flags, int width, int height, int x, int y) {
  if (y < 0 || y >= height) return 0;
  for (const HeaderSquare& s : HeaderButtonSquares(flags, width, height))
    if (x >= s.left && x < s.left + height) return s.bit;
  return 0;
}

bool HeaderCloseAt(unsigned flags, int width, int height, int x, int y) {
  return (flags & accordion::kCloseCross) && y >= 0 && y < height && x >= width - height && x < width;
}

LampGeometry StatusLampGeometry(int width, int height, int value, int total) {
  LampGeometry g{};
  // The width alone sets the radius; the height only moves the centre, so top can be negative: 60
  // x 30 gives y = 15 - 30 = -15.
  g.radius = width / 2;
  g.centreY = height / 2;
  g.top = LampPoint{g.radius, g.centreY - g.radius};
  g.end = g.top;
  // A total of 0 or less has no share to show: the plain circle, as for a value of 0.
  g.pie = value > 0 && total > 0;
  if (!g.pie) return g;
  // Widened first, as value * 360 passes the int range from 5965233 on. Whole degrees only: 1 of 7
  // gives 51.
  const std::int64_t degrees = static_cast<std::int64_t>(value) * 360 / total;
  const double a = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
  const double r = g.radius;
  // Sine drives x and cosine is subtracted from y, which grows downwards, so the angle runs
  // clockwise from the top. A full share ends at top again; only pie tells it from an empty one.
  g.end = LampPoint{g.radius + static_cast<int>(std::trunc(std::sin(a) * r)),
                    g.centreY - static_cast<int>(std::trunc(std::cos(a) * r))};
  return g;
}
