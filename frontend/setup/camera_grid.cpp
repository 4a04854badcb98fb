/*
 * Picks the imager view's frame size by imager type and lays out its measuring grid.
 */
#include "setup/camera_grid.h"

#include <algorithm>

CameraFrameSize CameraFrameForImager(int imagerType, CameraFrameSize keep) {
  switch (imagerType) {
    case 1:
      return {163, 123};
    case 2:
      return {355, 291};
    case 3:
      return {639, 479};
    default:
      return keep;
  }
}

CameraGrid CameraGridLines(int width, int height) {
  CameraGrid g;
  const int cx = width / 2, cy = height / 2;
  g.crossX = cx;
  g.crossY = cy;
  // The larger half decides for both axes: 40 x 20 gives columns 10 and 30, rows 0 and 20.
  for (int d = 10; d < cx || d < cy; d += 10) {
    g.greyColumns.push_back(cx - d);
    g.greyColumns.push_back(cx + d);
    g.greyRows.push_back(cy - d);
    g.greyRows.push_back(cy + d);
  }
  std::sort(g.greyColumns.begin(), g.greyColumns.end());
  std::sort(g.greyRows.begin(), g.greyRows.end());
  return g;
}
