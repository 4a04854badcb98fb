// Geometry of the side panel's controls, kept free of windows so it is tested natively:
//
//   PlaceInColumn         a control placed by percentages of a reference control's width
//   LayoutAccordion       where the accordion's headers and children go
//   ExpandedAfterHiding   which section is expanded once the expanded one is hidden
//   HeaderButtonAt        which header button a point lies on
//   StatusLampGeometry    the lamp's circle and the end point of its pie
#pragma once
#include <vector>

// ---- the panel helper ----

struct ColumnPlacement {
  int left;
  int width;
  int height;
};

// The reference control spans refLeft .. refLeft + refWidth. A negative width or height percent
// is a size in pixels; a height percent of 0 keeps the control's own height. Integer arithmetic,
// truncating.
ColumnPlacement PlaceInColumn(int refLeft, int refWidth, int ownHeight, int leftPercent, int widthPercent,
                              int heightPercent);

// ---- the accordion ----

namespace accordion {
constexpr unsigned kCloseCross = 0x1;
constexpr unsigned kHidden = 0x2;
constexpr unsigned kFixed = 0x4;
constexpr unsigned kExpandedMark = 0x8;
constexpr unsigned kPrint = 0x1000;
constexpr unsigned kSave = 0x2000;
constexpr unsigned kExport = 0x4000;
constexpr unsigned kCloud = 0x8000;
constexpr unsigned kMotionConnected = 0x10000;
constexpr unsigned kMotionDisconnected = 0x20000;
constexpr unsigned kButtonMask = 0x3F000;
constexpr unsigned kClickableButtons = 0xF000;
constexpr int kHeaderHeight = 24;
}  // namespace accordion

struct AccordionSectionShape {
  unsigned flags;
  int fixedHeight;  // -1 until set
  bool hasChild;
};

struct AccordionPlacement {
  bool visible;  // header (and maybe child) shown
  int headerTop;
  bool childVisible;
  int childTop;
  int childHeight;
};

// One placement per section, top to bottom in a client area of the given height.
std::vector<AccordionPlacement> LayoutAccordion(const std::vector<AccordionSectionShape>& sections, int expandedIndex,
                                                int clientHeight);

// The expanded index once section `hidden` (already flagged hidden) is no longer shown: the first
// visible section after it, else the nearest visible one before it, else -1. An index that was
// not the hidden one stays.
int ExpandedAfterHiding(const std::vector<unsigned>& flags, int hidden, int expandedIndex);

struct HeaderSquare {
  unsigned bit;
  int left;  // the square spans left .. left + header height
};

// The hit squares of the clickable buttons (0x1000 to 0x8000), from the header's right end
// leftwards in bit order. With a close cross they start 2 pixels left of the cross's square,
// where their icons are drawn.
std::vector<HeaderSquare> HeaderButtonSquares(unsigned flags, int width, int height);
// The icon squares of every button bit (0x1000 to 0x20000), placed the same way.
std::vector<HeaderSquare> HeaderIconSquares(unsigned flags, int width, int height);
// The button under the point, 0 for none.
unsigned HeaderButtonAt(unsigned flags, int width, int height, int x, int y);
// Whether the point lies in the close cross's square (only with the cross).
bool HeaderCloseAt(unsigned flags, int width, int height, int x, int y);

// ---- the status lamp ----

struct LampPoint {
  int x;
  int y;
};

struct LampGeometry {
  int radius;
  int centreY;
  bool pie;       // false: a plain circle in the fill colour
  LampPoint top;  // (r, cy - r)
  LampPoint end;  // where the share ends, clockwise from the top
};

// The lamp in a client area of width x height. A value of 0 or less, or a total of 0 or less,
// draws the plain circle.
LampGeometry StatusLampGeometry(int width, int height, int value, int total);
