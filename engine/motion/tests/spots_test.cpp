// The imager's spot report in its three forms.
#include "spots.h"

#include <gtest/gtest.h>

namespace vk::motion {
namespace {

TEST(SpotReport, TheThreeForms) {
  struct Case {
    const char* name;
    uint8_t b[8];
    uint8_t imager;
    bool present;
    int32_t x, y, width, height;
    uint16_t size;
    int frame;
  } cases[] = {
      // b5 below 20: x = 2 b1, y = 2 b0, width 2 b3, height 2 b2, size b4.
      {"plain", {10, 20, 3, 4, 5, 6, 0, 0}, 2, true, 40, 20, 8, 6, 5, 0},
      {"plain, no spot", {10, 255, 3, 4, 5, 6, 0, 0}, 2, false, 0, 0, 0, 0, 5, 0},
      // 20 to 29: corners x0 b2, x1 b3, y0 b0, y1 b1 in a 164 x 124 frame.
      {"small frame", {10, 20, 30, 40, 7, 25, 0, 0}, 2, true, 70, 30, 22, 22, 7, 164},
      {"small frame, no spot", {10, 255, 30, 40, 7, 25, 0, 0}, 2, false, 0, 0, 0, 0, 7, 164},
      // 30 on, type 2: ninth bits of x0, x1, y0, y1 in b0 bits 0..3, bit 4 a spot.
      {"type 2",
       {0x10 | 0x2 | 0x8, 4, 250, 6, 200, 30, 0, 0},
       2,
       true,
       250 + 262,
       200 + 260,
       2 * 12 + 2,
       2 * 60 + 2,
       0,
       356},
      {"type 2, no spot", {0x0F, 4, 250, 6, 200, 30, 0, 0}, 2, false, 0, 0, 0, 0, 0, 356},
      // Other types: x0 bits 0-1, x1 bits 2-3, y0 bit 5, y1 bit 6.
      {"type 3",
       {0x10 | 0x1 | 0x8 | 0x40, 10, 20, 30, 250, 31, 0, 0},
       3,
       true,
       276 + 542,
       250 + 266,
       2 * 266 + 2,
       2 * 16 + 2,
       0,
       640},
  };
  for (const Case& c : cases) {
    const DecodedSpot s = DecodeSpot(c.b, c.imager);
    EXPECT_EQ(s.present, c.present) << c.name;
    EXPECT_EQ(s.size, c.size) << c.name;
    EXPECT_EQ(s.frameWidth, c.frame) << c.name;
    if (!c.present) continue;
    EXPECT_EQ(s.x, c.x) << c.name;
    EXPECT_EQ(s.y, c.y) << c.name;
    EXPECT_EQ(s.width, c.width) << c.name;
    EXPECT_EQ(s.height, c.height) << c.name;
  }
}

TEST(SpotReport, SizeLimitAndFrameEdge) {
  struct Case {
    uint8_t b[8];
    uint8_t imager;
    int32_t limit;  // for MaxSpotDiameter 20
    bool edge;
  } cases[] = {
      {{10, 20, 3, 4, 5, 6, 0, 0}, 2, 20, false},            // no corners: no edge test
      {{1, 20, 0, 40, 7, 25, 0, 0}, 2, 20, true},            // x0 = 0
      {{0, 20, 5, 40, 7, 25, 0, 0}, 2, 20, true},            // y0 = 0
      {{1, 20, 5, 163, 7, 25, 0, 0}, 2, 20, true},           // x1 at the 164 frame's last column
      {{1, 122, 5, 162, 7, 25, 0, 0}, 2, 20, false},         // y1 = 122, just inside
      {{0x10 | 0x8, 35, 5, 100, 2, 30, 0, 0}, 2, 40, true},  // y1 = 291 of 292
      {{0x10, 35, 5, 100, 2, 30, 0, 0}, 2, 40, false},
      {{0x10 | 0x40, 223, 5, 100, 2, 30, 0, 0}, 3, 80, true},  // y1 = 479 of 480
  };
  for (const Case& c : cases) {
    const DecodedSpot s = DecodeSpot(c.b, c.imager);
    EXPECT_EQ(SpotSizeLimit(s, 20), c.limit) << int(c.b[5]);
    EXPECT_EQ(SpotAtFrameEdge(s), c.edge) << int(c.b[0]) << " " << int(c.b[1]);
  }
}

}  // namespace
}  // namespace vk::motion
