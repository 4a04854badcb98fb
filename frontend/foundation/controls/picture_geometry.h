// Geometry of the picture control, its selector and the image strip: client and picture
// pixels, the selector's corner drags and marks, the strip's left edge. Portable.
#pragma once
#include <array>

// The layout of the system's RECT, so the window side converts by copying fields.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const PixelRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

struct PixelSize {
  int cx = 0;
  int cy = 0;
};

struct PixelPoint {
  int x = 0;
  int y = 0;
};

// A coordinate in one size carried to another: v × to / from, in 64 bits so large pictures
// cannot overflow; 0 when either size is 0.
int ScaleCoordinate(int v, int to, int from);
PixelPoint ClientPointToPicture(PixelPoint p, PixelSize client, PixelSize picture);
// Rectangles both ways; an empty rectangle (all 0) when the client or the picture has no size.
PixelRect PictureRectToClient(const PixelRect& r, PixelSize client, PixelSize picture);
PixelRect ClientRectToPicture(const PixelRect& r, PixelSize client, PixelSize picture);

// The image strip: the left edge, in picture pixels, of a strip as wide as the view at an offset
// from the picture's centre, kept inside the picture. A strip wider than the picture gets a
// negative edge, which no clone accepts.
float StripLeftEdge(int pictureWidth, int offsetFromCentre, int stripWidth);

// The selector's state: -1 inactive (no overlay, the cursor left alone), 0 idle, 1 to 4 the
// corner being dragged.
enum SelectorDragState {
  kSelectorInactive = -1,
  kSelectorIdle = 0,
  kCornerTopLeft = 1,
  kCornerTopRight = 2,
  kCornerBottomLeft = 3,
  kCornerBottomRight = 4,
};

enum SelectorCursor {
  kCursorNotSet = 0,  // inactive: the control's own cursor
  kCursorArrow = 1,
  kCursorSizeNWSE = 2,
  kCursorSizeNESW = 3,
};

// The selection rectangle in client pixels that the user adjusts by its corners.
class SelectorGeometry {
 public:
  static constexpr int kHandle = 20;       // corner handles are squares of this size
  static constexpr int kMinimumSize = 40;  // a drag never makes the selection smaller
  static constexpr int kOutline = 2;
  static constexpr int kMarkThickness = 4;

  // The control's selection scaled to client pixels; empty gives the whole client and no
  // overlay until a corner is pressed.
  SelectorGeometry(PixelSize client, const PixelRect& scaledSelection);

  int DragState() const { return m_drag; }
  const PixelRect& Selection() const { return m_selection; }
  // The corner under the point, or -1.
  int HitCorner(int x, int y) const;
  // Left button down: the drag state becomes the corner hit (or -1). True when a corner was hit
  // (the mouse is to be captured).
  bool Press(int x, int y);
  // Mouse move: with a corner held the corner follows the point, the selection kept at least
  // 40 pixels on each side and inside the client. True when the selection changed.
  bool DragTo(int x, int y);
  // Left button up: true when the selection is to be stored (the drag state was not idle).
  bool Release();
  // The given rectangle, or the whole client when there is none or it is empty.
  void SetSelection(const PixelRect* r);
  int CursorAt(int x, int y) const;
  // The overlay: outline bars (top, bottom, left, right) then two bars per corner (4 x 20 and
  // 20 x 4) in the order top-left, top-right, bottom-left, bottom-right. Empty when inactive.
  std::array<PixelRect, 12> OverlayBars() const;

 private:
  PixelSize m_client;
  PixelRect m_selection;
  int m_drag = kSelectorInactive;
};
