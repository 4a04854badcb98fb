// The trap houses' choices that depend on the layout alone, and the wall picture's place; where
// the wall picture and the game-trap pictures are found is data/layout_pictures.h.
#pragma once
#include <functional>

#include "data/layout_pictures.h"
#include "foundation/controls/picture_geometry.h"
#include "platform/core/cstring.h"

// The trap-house picture of style 1 for the station's heading (degrees).
const wchar_t* TrapHousePicture(double heading);
// Style 4: the skeet towers' pictures for the heading, and which trap's tower (1 or 2) stands for
// a station number.
const wchar_t* HighTowerPicture(double heading);
const wchar_t* LowTowerPicture(double heading);
int SkeetTowerTrap(int station);

// A point of the wall picture that shows a known room position.
struct WallAnchor {
  float room[3] = {};
  double x = 0, y = 0;  // picture pixels
};
// The source rectangle moved so that picture pixel (x, y) falls on the client pixel projected,
// in a client of width x height.
void ShiftWallSource(PixelRect& source, PixelPoint projected, double x, double y, int width, int height);

// A shared trap house over two anchors: their midpoint, or false when they lie 60 pixels or more
// apart in x or y.
bool SharedHouseAnchor(PixelPoint a, PixelPoint b, PixelPoint& out);
// The width a length covers between two projected x values: at least 1.
int ProjectedWidthFrom(int x0, int x1);
