/*
 * Chooses house and tower pictures by heading and station, and does the pixel arithmetic for
 * shared houses, projected widths and the wall picture's source. The functions keep no state and
 * can be called in any order.
 */
#include "projector/wall_picture.h"

#include <cmath>
#include <cstdlib>

const wchar_t* TrapHousePicture(double heading) {
  if (heading < 86) return L"images\\traphouseleft.png";
  if (heading > 94) return L"images\\traphouseright.png";
  return L"images\\traphousecent.png";
}

const wchar_t* HighTowerPicture(double heading) {
  return heading < 25 || heading >= 155 ? L"images\\hitowerc.png" : L"images\\hitower.png";
}

const wchar_t* LowTowerPicture(double heading) {
  return heading < 25 || heading >= 155 ? L"images\\lotowerc.png" : L"images\\lotower.png";
}

int SkeetTowerTrap(int station) { return station <= 4 ? 2 : 1; }

bool SharedHouseAnchor(PixelPoint a, PixelPoint b, PixelPoint& out) {
  if (std::abs(a.x - b.x) >= 60 || std::abs(a.y - b.y) >= 60) return false;
  out = PixelPoint{(a.x + b.x) / 2, (a.y + b.y) / 2};
  return true;
}

// Moves the source rectangle so that its point x, y appears at the projected pixel. With a source
// 400 wide from 0, a width of 800 and x = 100, the point shows at 200; for a projected 220 the
// source moves 10 left.
void ShiftWallSource(PixelRect& source, PixelPoint projected, double x, double y, int width, int height) {
  const double sw = source.Width();
  const double sh = source.Height();
  if (sw <= 0 || sh <= 0 || width <= 0 || height <= 0) return;
  const double dx = sw * (projected.x - width * (x - source.left) / sw) / width;
  const double dy = (projected.y - (y - source.top) * height / sh) * sh / height;
  const int ix = static_cast<int>(std::lround(dx));
  const int iy = static_cast<int>(std::lround(dy));
  source.left -= ix;
  source.right -= ix;
  source.top -= iy;
  source.bottom -= iy;
}

int ProjectedWidthFrom(int x0, int x1) {
  const int d = std::abs(x1 - x0);
  return d < 1 ? 1 : d;
}
