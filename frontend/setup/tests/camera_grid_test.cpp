// The imager view control's grid lines and frame sizes.
#include <gtest/gtest.h>

#include <vector>

#include "setup/camera_grid.h"

namespace {

// The width alone sets how many lines go out on each side: steps of 10 are taken while they stay
// below half the width. With 100 x 60 that is 10 to 40, so the rows run from 30 - 40 = -10 to 30 +
// 40 = 70. A width of 20 gives none, as 10 is not below 10.
TEST(CameraGridTest, LinesEveryTenPixelsOutFromTheCentre) {
  struct Row {
    int width, height;
    std::vector<int> columns, rows;
    int crossX, crossY;
  } rows[] = {
      // Rows beyond the area (-10, 60, 70) clip away.
      {100, 60, {10, 20, 30, 40, 60, 70, 80, 90}, {-10, 0, 10, 20, 40, 50, 60, 70}, 50, 30},
      {19, 19, {}, {}, 9, 9},
      {20, 21, {}, {}, 10, 10},
      {22, 8, {1, 21}, {-6, 14}, 11, 4},
  };
  for (const Row& r : rows) {
    const CameraGrid g = CameraGridLines(r.width, r.height);
    EXPECT_EQ(g.greyColumns, r.columns) << r.width << " x " << r.height;
    EXPECT_EQ(g.greyRows, r.rows) << r.width << " x " << r.height;
    EXPECT_EQ(g.crossX, r.crossX);
    EXPECT_EQ(g.crossY, r.crossY);
  }
}

// Types 1 to 3 have fixed sizes; 7 and 0 get back the size passed in.
TEST(CameraGridTest, FrameSizeByTheUnitsImagerType) {
  const CameraFrameSize keep{77, 55};
  struct Row {
    int type, width, height;
  } rows[] = {{1, 163, 123}, {2, 355, 291}, {3, 639, 479}, {7, 77, 55}, {0, 77, 55}};
  for (const Row& r : rows) {
    const CameraFrameSize s = CameraFrameForImager(r.type, keep);
    EXPECT_EQ(s.width, r.width) << r.type;
    EXPECT_EQ(s.height, r.height) << r.type;
  }
}

}  // namespace
