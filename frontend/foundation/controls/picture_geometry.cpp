/*
 * Converts points and rectangles between client and picture pixels, places a strip inside a
 * picture, and runs a selection rectangle that is resized by its corners. A drag goes through
 * Press, which records the corner hit, DragTo, which moves that corner within the limits, and
 * Release, which returns to idle. The recorded drag state also decides whether a cursor and
 * overlay bars are given.
 */
#include "foundation/controls/picture_geometry.h"

#include <cstdint>

// Multiplies before dividing to keep precision, and the division drops the fraction towards zero:
// 7 from a width of 300 to one of 100 is 700 / 300 = 2.
int ScaleCoordinate(int v, int to, int from) {
  if (to == 0 || from == 0) return 0;
  return static_cast<int>(static_cast<std::int64_t>(v) * to / from);
}

PixelPoint ClientPointToPicture(PixelPoint p, PixelSize client, PixelSize picture) {
  // Checks both axes together, so one missing dimension gives (0, 0) rather than a point with one
  // scaled coordinate.
  if (client.cx == 0 || client.cy == 0 || picture.cx == 0 || picture.cy == 0) return {};
  return {ScaleCoordinate(p.x, picture.cx, client.cx), ScaleCoordinate(p.y, picture.cy, client.cy)};
}

namespace {

PixelRect ScaleRect(const PixelRect& r, PixelSize to, PixelSize from) {
  if (to.cx == 0 || to.cy == 0 || from.cx == 0 || from.cy == 0) return {};
  return {ScaleCoordinate(r.left, to.cx, from.cx), ScaleCoordinate(r.top, to.cy, from.cy),
          ScaleCoordinate(r.right, to.cx, from.cx), ScaleCoordinate(r.bottom, to.cy, from.cy)};
}

}  // namespace

// The two directions differ only in the order of the sizes. Truncation makes a round trip lossy:
// with a client 200 wide and a picture 1000 wide, 503 becomes 100 and comes back as 500.
PixelRect PictureRectToClient(const PixelRect& r, PixelSize client, PixelSize picture) {
  return ScaleRect(r, client, picture);
}

PixelRect ClientRectToPicture(const PixelRect& r, PixelSize client, PixelSize picture) {
  return ScaleRect(r, picture, client);
}

float StripLeftEdge(int pictureWidth, int offsetFromCentre, int stripWidth) {
  const int centre = pictureWidth / 2;  // whole pixels
  float left = static_cast<float>(centre + offsetFromCentre);
  if (left <= 0) left = 0;
  // The right-hand limit is applied last and so wins over the left one. Width 1000, offset 450 and
  // strip 200 start at 950, end at 1150, and are moved back to 800.
  if (left + static_cast<float>(stripWidth) > static_cast<float>(pictureWidth))
    left = static_cast<float>(pictureWidth - stripWidth);
  return left;
}

SelectorGeometry::SelectorGeometry(PixelSize client, const PixelRect& scaledSelection)
    : m_client(client), m_selection(scaledSelection) {
  m_drag = scaledSelection.IsEmpty() ? kSelectorInactive : kSelectorIdle;
  if (scaledSelection.IsEmpty()) m_selection = {0, 0, client.cx, client.cy};
}

// Right and bottom bounds are exclusive. In a selection smaller than two handles the squares
// overlap, and the first match in this order wins.
int SelectorGeometry::HitCorner(int x, int y) const {
  const PixelRect& s = m_selection;
  if (PixelRect{s.left, s.top, s.left + kHandle, s.top + kHandle}.Contains(x, y)) return kCornerTopLeft;
  if (PixelRect{s.right - kHandle, s.top, s.right, s.top + kHandle}.Contains(x, y)) return kCornerTopRight;
  if (PixelRect{s.left, s.bottom - kHandle, s.left + kHandle, s.bottom}.Contains(x, y)) return kCornerBottomLeft;
  if (PixelRect{s.right - kHandle, s.bottom - kHandle, s.right, s.bottom}.Contains(x, y)) return kCornerBottomRight;
  return kSelectorInactive;
}

bool SelectorGeometry::Press(int x, int y) {
  m_drag = HitCorner(x, y);
  return m_drag != kSelectorInactive;
}

bool SelectorGeometry::DragTo(int x, int y) {
  if (m_drag < kCornerTopLeft) return false;
  PixelRect r = m_selection;
  const bool movesLeft = m_drag == kCornerTopLeft || m_drag == kCornerBottomLeft;
  const bool movesTop = m_drag == kCornerTopLeft || m_drag == kCornerTopRight;
  (movesLeft ? r.left : r.right) = x;
  (movesTop ? r.top : r.bottom) = y;
  // The size is tested before the client limits. With the right edge at 200, dragging the left one
  // to 180 leaves 20, so it is put at 160; dragging it past 200 gives a negative width and the
  // same 160.
  if (r.Width() > kMinimumSize - 1) {
    if (r.left < 0) {
      r.left = 0;
    } else if (r.right > m_client.cx) {
      r.right = m_client.cx;
    }
  } else if (movesLeft) {
    r.left = r.right - kMinimumSize;
  } else {
    r.right = r.left + kMinimumSize;
  }
  if (r.Height() > kMinimumSize - 1) {
    if (r.top < 0) {
      r.top = 0;
    } else if (r.bottom > m_client.cy) {
      r.bottom = m_client.cy;
    }
  } else if (movesTop) {
    r.top = r.bottom - kMinimumSize;
  } else {
    r.bottom = r.top + kMinimumSize;
  }
  SetSelection(&r);
  return true;
}

bool SelectorGeometry::Release() {
  // A press that missed the corners left -1, which is not idle either, so its release also returns
  // true.
  const bool store = m_drag != kSelectorIdle;
  m_drag = kSelectorIdle;
  return store;
}

void SelectorGeometry::SetSelection(const PixelRect* r) {
  m_selection = (r == nullptr || r->IsEmpty()) ? PixelRect{0, 0, m_client.cx, m_client.cy} : *r;
}

// Looks at the handle under the point, not the corner held, so the arrow can show during a drag.
// Opposite corners share a diagonal cursor.
int SelectorGeometry::CursorAt(int x, int y) const {
  if (m_drag == kSelectorInactive) return kCursorNotSet;
  switch (HitCorner(x, y)) {
    case kCornerTopLeft:
    case kCornerBottomRight:
      return kCursorSizeNWSE;
    case kCornerTopRight:
    case kCornerBottomLeft:
      return kCursorSizeNESW;
    default:
      return kCursorArrow;
  }
}

std::array<PixelRect, 12> SelectorGeometry::OverlayBars() const {
  std::array<PixelRect, 12> bars{};
  // The bars stay all zero here, which makes them empty rectangles.
  if (m_drag == kSelectorInactive) return bars;
  const PixelRect& s = m_selection;
  const int o = kOutline;
  const int t = kMarkThickness;
  const int n = kHandle;
  bars[0] = {s.left, s.top, s.right, s.top + o};
  bars[1] = {s.left, s.bottom - o, s.right, s.bottom};
  bars[2] = {s.left, s.top, s.left + o, s.bottom};
  bars[3] = {s.right - o, s.top, s.right, s.bottom};
  // Marks are measured inwards from the selection's edges: for {0, 0, 100, 80} the bottom-right
  // pair is {96, 60, 100, 80} and {80, 76, 100, 80}.
  bars[4] = {s.left, s.top, s.left + t, s.top + n};
  bars[5] = {s.left, s.top, s.left + n, s.top + t};
  bars[6] = {s.right - t, s.top, s.right, s.top + n};
  bars[7] = {s.right - n, s.top, s.right, s.top + t};
  bars[8] = {s.left, s.bottom - n, s.left + t, s.bottom};
  bars[9] = {s.left, s.bottom - t, s.left + n, s.bottom};
  bars[10] = {s.right - t, s.bottom - n, s.right, s.bottom};
  bars[11] = {s.right - n, s.bottom - t, s.right, s.bottom};
  return bars;
}
