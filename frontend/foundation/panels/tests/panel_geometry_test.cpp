// The side panel's portable geometry: column placement, the accordion's layout, hiding and
// header buttons, and the status lamp's pie.
#include <gtest/gtest.h>

#include "foundation/panels/panel_geometry.h"

using namespace accordion;

TEST(PlaceInColumn, PercentagesAndPixels) {
  struct Case {
    int refLeft, refWidth, ownHeight, leftPercent, widthPercent, heightPercent;
    int left, width, height;
  } cases[] = {
      {10, 201, 20, 50, 50, 0, 110, 100, 20},  // half of 201 truncates to 100; right edge 210
      {10, 201, 20, 0, -80, 0, 10, 80, 20},    // a negative width is pixels, whatever the reference
      {0, 300, 40, 10, 25, 50, 30, 75, 20},    // height scaled by its percent
      {0, 300, 40, 0, 100, -33, 0, 300, 33},   // a negative height is pixels
      {-5, 99, 7, 33, 33, 0, 27, 32, 7},       // 33 * 99 / 100 = 32 (truncated)
  };
  for (const Case& c : cases) {
    const ColumnPlacement p =
        PlaceInColumn(c.refLeft, c.refWidth, c.ownHeight, c.leftPercent, c.widthPercent, c.heightPercent);
    EXPECT_EQ(p.left, c.left) << c.refWidth << " " << c.leftPercent;
    EXPECT_EQ(p.width, c.width) << c.refWidth << " " << c.widthPercent;
    EXPECT_EQ(p.height, c.height) << c.heightPercent;
  }
  const ColumnPlacement half = PlaceInColumn(10, 201, 20, 50, 50, 0);
  EXPECT_EQ(half.left + half.width, 210);
}

TEST(AccordionLayout, TheExpandedChildTakesWhatIsLeft) {
  const std::vector<AccordionSectionShape> three(3, AccordionSectionShape{0, -1, true});
  const auto p = LayoutAccordion(three, 1, 400);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].headerTop, 0);
  EXPECT_FALSE(p[0].childVisible);
  EXPECT_EQ(p[1].headerTop, 24);
  EXPECT_TRUE(p[1].childVisible);
  EXPECT_EQ(p[1].childTop, 48);
  EXPECT_EQ(p[1].childHeight, 328);
  EXPECT_EQ(p[2].headerTop, 48 + 328);
  EXPECT_FALSE(p[2].childVisible);
}

TEST(AccordionLayout, FixedAndHiddenSections) {
  // A fixed section of 100, a fixed one never given a height, a hidden one and the expanded one.
  const std::vector<AccordionSectionShape> s = {
      {kFixed, 100, true}, {kFixed, -1, true}, {kHidden, -1, true}, {0, -1, true}};
  const auto p = LayoutAccordion(s, 3, 500);
  EXPECT_TRUE(p[0].childVisible);
  EXPECT_EQ(p[0].childTop, 24);
  EXPECT_EQ(p[0].childHeight, 100);
  EXPECT_TRUE(p[1].visible);
  EXPECT_EQ(p[1].headerTop, 124);
  EXPECT_FALSE(p[1].childVisible);  // fixed at -1: the header only
  EXPECT_FALSE(p[2].visible);
  EXPECT_FALSE(p[2].childVisible);
  EXPECT_EQ(p[3].headerTop, 148);
  EXPECT_EQ(p[3].childTop, 172);
  EXPECT_EQ(p[3].childHeight, 500 - 3 * 24 - 100);
  // No expanded section: only headers and fixed children.
  const auto none = LayoutAccordion(s, -1, 500);
  EXPECT_FALSE(none[3].childVisible);
  EXPECT_TRUE(none[0].childVisible);
}

TEST(AccordionLayout, HidingTheExpandedSection) {
  struct Case {
    std::vector<unsigned> flags;  // after hiding
    int hidden, expanded, result;
  } cases[] = {
      {{0, kHidden, 0}, 1, 1, 2},        // the first visible one after it
      {{0, 0, kHidden}, 2, 2, 1},        // the last: the nearest before it
      {{0, kHidden, kHidden}, 2, 2, 0},  // skipping hidden ones
      {{kHidden}, 0, 0, -1},             // the only one: none
      {{0, kHidden, 0}, 1, 0, 0},        // not the expanded one: unchanged
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandedAfterHiding(c.flags, c.hidden, c.expanded), c.result);
}

TEST(AccordionHeader, ButtonSquaresFromTheRightInBitOrder) {
  const unsigned flags = kPrint | kExport | kCloud;  // no Save
  const auto squares = HeaderButtonSquares(flags, 200, 24);
  ASSERT_EQ(squares.size(), 3u);
  EXPECT_EQ(squares[0].bit, kPrint);
  EXPECT_EQ(squares[0].left, 176);
  EXPECT_EQ(squares[1].bit, kExport);
  EXPECT_EQ(squares[1].left, 152);
  EXPECT_EQ(squares[2].bit, kCloud);
  EXPECT_EQ(squares[2].left, 128);
  EXPECT_EQ(HeaderButtonAt(flags, 200, 24, 199, 5), kPrint);
  EXPECT_EQ(HeaderButtonAt(flags, 200, 24, 176, 23), kPrint);
  EXPECT_EQ(HeaderButtonAt(flags, 200, 24, 175, 0), kExport);
  EXPECT_EQ(HeaderButtonAt(flags, 200, 24, 130, 10), kCloud);
  EXPECT_EQ(HeaderButtonAt(flags, 200, 24, 127, 10), 0u);
  EXPECT_EQ(HeaderButtonAt(flags, 200, 24, 190, 24), 0u);  // below the header
  // The motion icons are drawn but never clicked.
  const unsigned motion = kMotionConnected | kSave;
  EXPECT_EQ(HeaderButtonSquares(motion, 200, 24).size(), 1u);
  const auto icons = HeaderIconSquares(motion, 200, 24);
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[1].bit, kMotionConnected);
  EXPECT_EQ(icons[1].left, 152);
  EXPECT_EQ(HeaderButtonAt(motion, 200, 24, 160, 10), 0u);
}

TEST(AccordionHeader, TheCloseCrossAndButtonsBesideIt) {
  const unsigned flags = kCloseCross | kPrint;
  EXPECT_TRUE(HeaderCloseAt(flags, 200, 24, 176, 3));
  EXPECT_FALSE(HeaderCloseAt(flags, 200, 24, 175, 3));
  EXPECT_FALSE(HeaderCloseAt(kPrint, 200, 24, 190, 3));
  // The Print button sits where its icon is drawn, 2 pixels left of the cross's square.
  EXPECT_EQ(HeaderButtonAt(flags, 200, 24, 180, 3), 0u);
  EXPECT_EQ(HeaderButtonAt(flags, 200, 24, 173, 3), kPrint);
  EXPECT_EQ(HeaderButtonAt(flags, 200, 24, 150, 3), kPrint);
  EXPECT_EQ(HeaderButtonAt(flags, 200, 24, 149, 3), 0u);
}

TEST(StatusLamp, PieEndPoints) {
  struct Case {
    int width, height, value, total;
    bool pie;
    int endX, endY;
  } cases[] = {
      {40, 40, 0, 10, false, 20, 0},                                     // nothing yet: the plain circle
      {40, 40, -3, 10, false, 20, 0},  {40, 40, 25, 100, true, 40, 20},  // a quarter: 3 o'clock
      {40, 40, 100, 100, true, 20, 0},                                   // a whole turn ends at the top
      {40, 40, 50, 100, true, 20, 40},                                   // half: 6 o'clock
      {40, 40, 3, 0, false, 20, 0},  // no total: a plain circle, never a division by zero
      {40, 40, 3, -1, false, 20, 0},   {60, 30, 25, 100, true, 60, 15},  // wider than high: radius 30, centred at 15
  };
  for (const Case& c : cases) {
    const LampGeometry g = StatusLampGeometry(c.width, c.height, c.value, c.total);
    EXPECT_EQ(g.pie, c.pie) << c.value << "/" << c.total;
    EXPECT_EQ(g.end.x, c.endX) << c.value << "/" << c.total;
    EXPECT_EQ(g.end.y, c.endY) << c.value << "/" << c.total;
    EXPECT_EQ(g.top.x, c.width / 2);
    EXPECT_EQ(g.top.y, c.height / 2 - c.width / 2);
  }
}
