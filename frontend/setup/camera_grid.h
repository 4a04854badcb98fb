// The imager view control's portable side (CCameraViewControl, win/): its frame size by the open
// unit's imager type, and where its measuring grid's lines go.
#pragma once
#include <vector>

struct CameraFrameSize {
  int width = 0, height = 0;
};

// Type 1: 163 x 123, 2: 355 x 291, 3: 639 x 479; any other type keeps the size given.
CameraFrameSize CameraFrameForImager(int imagerType, CameraFrameSize keep);

// The lines of a client area w x h: grey lines every 10 pixels out from the centre (cx = w / 2,
// cy = h / 2) while the distance is below cx or cy, at cx ± d across and cy ± d down; the white
// cross at cx and cy. Positions may lie outside the area (they clip).
struct CameraGrid {
  std::vector<int> greyColumns;  // x of the vertical grey lines, ascending
  std::vector<int> greyRows;     // y of the horizontal grey lines, ascending
  int crossX = 0, crossY = 0;
};
CameraGrid CameraGridLines(int width, int height);
