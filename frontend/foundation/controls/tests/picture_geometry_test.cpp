// The picture control's conversions, the selector's corner drags and the image strip's edge.
#include <gtest/gtest.h>

#include "foundation/controls/picture_geometry.h"

namespace {

TEST(ImageStrip, LeftEdgeStaysInsideThePicture) {
  struct Case {
    int pictureWidth, offset, stripWidth;
    float left;
  };
  const Case cases[] = {
      {1000, 0, 200, 500},    // the centre
      {1000, 450, 200, 800},  // not beyond the right edge
      {1000, -700, 200, 0},   // not beyond the left edge
      {1000, -500, 200, 0},   // exactly the left edge
      {1000, 300, 200, 800},  // exactly the right edge
      {1001, 0, 200, 500},    // the centre is halved as a whole number
      {100, 0, 200, -100},    // wider than the picture: an edge no clone accepts
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StripLeftEdge(c.pictureWidth, c.offset, c.stripWidth), c.left) << c.pictureWidth << " " << c.offset;
  }
}

TEST(PictureControl, ConversionsScaleAndGiveZeroForNoSize) {
  const PixelSize client{200, 100};
  const PixelSize picture{800, 600};
  EXPECT_EQ(ClientPointToPicture({50, 25}, client, picture).x, 200);
  EXPECT_EQ(ClientPointToPicture({50, 25}, client, picture).y, 150);
  EXPECT_EQ(PictureRectToClient({400, 300, 800, 600}, client, picture), (PixelRect{100, 50, 200, 100}));
  EXPECT_EQ(ClientRectToPicture({100, 50, 200, 100}, client, picture), (PixelRect{400, 300, 800, 600}));
  // A large picture must not overflow 32 bits on the way.
  EXPECT_EQ(ClientPointToPicture({30000, 0}, {30000, 1}, {100000, 1}).x, 100000);
  struct NoSize {
    PixelSize client, picture;
  };
  const NoSize none[] = {{{0, 100}, picture}, {{200, 0}, picture}, {client, {0, 600}}, {client, {800, 0}}};
  for (const NoSize& n : none) {
    const PixelPoint p = ClientPointToPicture({50, 25}, n.client, n.picture);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(PictureRectToClient({1, 2, 3, 4}, n.client, n.picture), PixelRect{});
    EXPECT_EQ(ClientRectToPicture({1, 2, 3, 4}, n.client, n.picture), PixelRect{});
  }
}

TEST(ImageSelector, CornerDragsKeepTheMinimumAndTheClient) {
  const PixelSize client{300, 200};
  struct Case {
    const char* what;
    int pressX, pressY, toX, toY;
    PixelRect expected;
  };
  // The selection (50, 40)-(250, 160) in every case.
  const Case cases[] = {
      {"bottom-right to within 30 px of top-left", 245, 155, 80, 70, {50, 40, 90, 80}},
      {"top-left past the left edge", 55, 45, -30, 20, {0, 20, 250, 160}},
      {"top-left above the top edge", 55, 45, 10, -15, {10, 0, 250, 160}},
      {"bottom-right past the client", 245, 155, 400, 260, {50, 40, 300, 200}},
      {"top-right crossing the left edge of the selection", 245, 45, 20, 150, {50, 120, 90, 160}},
      {"bottom-left to the far side", 55, 155, 280, 190, {210, 40, 250, 190}},
      {"top-left to within 39 px", 55, 45, 215, 125, {210, 120, 250, 160}},
  };
  for (const Case& c : cases) {
    SelectorGeometry s(client, {50, 40, 250, 160});
    ASSERT_TRUE(s.Press(c.pressX, c.pressY)) << c.what;
    EXPECT_TRUE(s.DragTo(c.toX, c.toY)) << c.what;
    EXPECT_EQ(s.Selection(), c.expected) << c.what << ": " << s.Selection().left << "," << s.Selection().top << ","
                                         << s.Selection().right << "," << s.Selection().bottom;
    EXPECT_TRUE(s.Release()) << c.what;
    EXPECT_EQ(s.DragState(), kSelectorIdle);
  }
}

TEST(ImageSelector, HitsCursorsAndPressesOutsideTheCorners) {
  SelectorGeometry s({300, 200}, {50, 40, 250, 160});
  EXPECT_EQ(s.DragState(), kSelectorIdle);
  struct Hit {
    int x, y, corner, cursor;
  };
  const Hit hits[] = {
      {50, 40, kCornerTopLeft, kCursorSizeNWSE},     {69, 59, kCornerTopLeft, kCursorSizeNWSE},
      {70, 59, kSelectorInactive, kCursorArrow},     {249, 40, kCornerTopRight, kCursorSizeNESW},
      {50, 159, kCornerBottomLeft, kCursorSizeNESW}, {249, 159, kCornerBottomRight, kCursorSizeNWSE},
      {250, 159, kSelectorInactive, kCursorArrow},   {150, 100, kSelectorInactive, kCursorArrow},
  };
  for (const Hit& h : hits) {
    EXPECT_EQ(s.HitCorner(h.x, h.y), h.corner) << h.x << "," << h.y;
    EXPECT_EQ(s.CursorAt(h.x, h.y), h.cursor) << h.x << "," << h.y;
  }
  // A press off the corners holds nothing: moves change nothing, the release stores it anyway.
  EXPECT_FALSE(s.Press(150, 100));
  EXPECT_EQ(s.CursorAt(50, 40), kCursorNotSet);
  EXPECT_FALSE(s.DragTo(10, 10));
  EXPECT_EQ(s.Selection(), (PixelRect{50, 40, 250, 160}));
  EXPECT_TRUE(s.Release());
  // An idle release stores nothing.
  EXPECT_FALSE(s.Release());
}

TEST(ImageSelector, EmptySelectionShowsNothingUntilACornerOfTheClientIsPressed) {
  SelectorGeometry s({300, 200}, PixelRect{});
  EXPECT_EQ(s.DragState(), kSelectorInactive);
  EXPECT_EQ(s.Selection(), (PixelRect{0, 0, 300, 200}));
  EXPECT_EQ(s.CursorAt(5, 5), kCursorNotSet);
  for (const PixelRect& bar : s.OverlayBars()) EXPECT_TRUE(bar.IsEmpty());
  ASSERT_TRUE(s.Press(295, 195));
  EXPECT_EQ(s.DragState(), kCornerBottomRight);
  ASSERT_TRUE(s.DragTo(200, 150));
  const auto bars = s.OverlayBars();
  EXPECT_EQ(bars[0], (PixelRect{0, 0, 200, 2}));         // the outline's top
  EXPECT_EQ(bars[3], (PixelRect{198, 0, 200, 150}));     // its right side
  EXPECT_EQ(bars[10], (PixelRect{196, 130, 200, 150}));  // the bottom-right mark, 4 x 20
  EXPECT_EQ(bars[11], (PixelRect{180, 146, 200, 150}));  // and 20 x 4
  // Set selection: none or empty means the whole client.
  const PixelRect empty{10, 10, 10, 40};
  s.SetSelection(&empty);
  EXPECT_EQ(s.Selection(), (PixelRect{0, 0, 300, 200}));
}

}  // namespace
