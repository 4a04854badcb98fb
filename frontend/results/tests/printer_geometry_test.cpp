/*
 * Checks how page items in thousandths become device pixels for printing, with and without a
 * viewport, and how font sizes become pixel heights. Each case sets the page first, since the
 * later calls work from its size, offsets and resolution.
 */
#include "results/printer_geometry.h"

#include <gtest/gtest.h>

namespace {

PageItem Item(int x, int y, int w, int h) {
  PageItem item;
  item.x = x;
  item.y = y;
  item.w = w;
  item.h = h;
  return item;
}

TEST(PrinterGeometry, RectanglesWithoutAndWithViewportAndOffsets) {
  const struct {
    const char* what;
    int width, height, xOffset, yOffset;
    bool viewport;
    PageItem item;
    DeviceRect expected;
  } cases[] = {
      // The default page before a document starts.
      {"default page", 2100, 3000, 0, 0, false, Item(50, 100, 900, 25), {105, 300, 1890, 75}},
      // Truncation toward zero, negative heights included.
      {"truncation", 4961, 7016, 0, 0, false, Item(333, 1, 1, -1), {1652, 7, 4, -7}},
      // Flag bit 0: the paper's size and the printable area's offsets.
      {"paper", 5100, 6600, 150, 120, false, Item(0, 0, 1000, 1000), {-150, -120, 5100, 6600}},
      // A square viewport at (100, 200) of 500 thousandths of the smaller side.
      {"viewport", 2100, 3000, 0, 0, true, Item(500, 1000, 100, 100), {210 + 525, 600 + 1050, 105, 105}},
      {"viewport offset", 2100, 3000, 30, 40, true, Item(0, 0, 1000, 1000), {180, 560, 1050, 1050}},
  };
  for (const auto& c : cases) {
    PrinterGeometry g;
    g.SetPage(c.width, c.height, c.xOffset, c.yOffset, 600);
    if (c.viewport) {
      PageItem open = Item(100, 200, 500, 500);
      open.kind = kPageBeginViewport;
      g.BeginViewport(open);
    }
    const DeviceRect r = g.Place(c.item);
    EXPECT_EQ(r.x, c.expected.x) << c.what;
    EXPECT_EQ(r.y, c.expected.y) << c.what;
    EXPECT_EQ(r.w, c.expected.w) << c.what;
    EXPECT_EQ(r.h, c.expected.h) << c.what;
    g.EndViewport();
    // EndViewport is also called where none was begun and must change nothing there. A full-width
    // item then spans the whole page again.
    EXPECT_EQ(g.Place(Item(0, 0, 1000, 1000)).w, c.width) << c.what;
  }
}

TEST(PrinterGeometry, FontHeights) {
  PrinterGeometry g;
  g.SetPage(2100, 3000, 0, 0, 600);
  // Sizes are tenths of a point: 12 * 600 / 72 = 100. The sign is negative because Windows fonts
  // take a negative height as that of the characters.
  EXPECT_EQ(g.FontHeight(120), -100);
  EXPECT_EQ(g.FontHeight(105), -88);  // 87.5 rounded
  g.SetPage(2100, 3000, 0, 0, 96);
  EXPECT_EQ(g.FontHeight(90), -12);
}

}  // namespace
