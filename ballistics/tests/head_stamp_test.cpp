#include "ballistics/head_stamp.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace trajex {
namespace {

constexpr double kPi = 3.14159265358979323846;

GreyBitmap Block(int w, int h, uint8_t value) {
  GreyBitmap b;
  b.width = w, b.height = h;
  b.bits.assign(static_cast<size_t>(w) * h, value);
  return b;
}

// Synthetic glyphs: every letter a full block 10 wide, its height and ascent by letter; a blank
// is a space.
class BlockGlyphs : public IStampGlyphs {
 public:
  bool Fetch(const FontRequest& font, const std::string& face, int height, const std::string& text,
             std::vector<StampGlyph>* glyphs) override {
    heights.push_back(height);
    faces.push_back(face);
    glyphs->clear();
    const double scale = -height / 100.0;
    for (char c : text) {
      StampGlyph g;
      g.space = c == ' ';
      if (!g.space) {
        const int h = static_cast<int>(std::lround((c == 'g' ? 90 : 70) * scale));
        g.ascent = static_cast<int>(std::lround(70 * scale));
        g.bitmap = Block(static_cast<int>(std::lround(40 * scale)), h, 64);
      }
      glyphs->push_back(g);
    }
    return !fail;
  }
  std::vector<int> heights;
  std::vector<std::string> faces;
  bool fail = false;
};

class GreyPictures : public IStampPictures {
 public:
  bool Stretch(const GreyBitmap*, int width, int height, GreyBitmap* out) override {
    *out = Block(width, height, 200);
    return true;
  }
  bool Size(const GreyBitmap*, int* width, int* height) override {
    *width = 60, *height = 40;
    return available;
  }
  bool available = true;
};

StampLine Text(const std::string& text, float angle, uint16_t flags = 0, float arc = 0) {
  StampLine l;
  l.text = text;
  l.angle = angle;
  l.arc = arc;
  l.flags = flags;
  l.rimMargin = 10;
  l.primerMargin = 10;
  return l;
}

TEST(HeadStamp, EdgeCasesOfTheRecord) {
  const CaseData c = testing::Case();
  BlockGlyphs glyphs;
  GreyPictures pictures;
  std::vector<uint8_t> image;
  struct Case {
    const char* what;
    StampLine line;
    int result;
  } cases[] = {
      {"margins 50 and 50 (text)",
       [] {
         StampLine l = Text("A", 0);
         l.rimMargin = l.primerMargin = 50;
         return l;
       }(),
       999},
      {"margins 50 and 50 (picture)",
       [] {
         StampLine l;
         l.picture = true;
         l.rimMargin = l.primerMargin = 50;
         return l;
       }(),
       999},
      {"a face of 32 characters",
       [] {
         StampLine l = Text("A", 0);
         l.face = std::string(32, 'f');
         return l;
       }(),
       999},
      {"a face of 31 characters",
       [] {
         StampLine l = Text("A", 0);
         l.face = std::string(31, 'f');
         return l;
       }(),
       0},
      {"an empty text renders nothing", Text("", 0), 0},
  };
  for (const Case& k : cases) EXPECT_EQ(RenderStamp({k.line}, c, &glyphs, &pictures, &image), k.result) << k.what;
  // No lines: a flat head, 255 everywhere once shaded.
  ASSERT_EQ(RenderStamp({}, c, &glyphs, &pictures, &image), 0);
  ASSERT_EQ(image.size(), kStampBytes);
  EXPECT_EQ(std::count(image.begin(), image.end(), 255), static_cast<long>(kStampBytes));
  pictures.available = false;  // a picture that cannot be loaded
  StampLine picture;
  picture.picture = true;
  EXPECT_EQ(RenderStamp({picture}, c, &glyphs, &pictures, &image), 999);
}

TEST(HeadStamp, ShadingTable) {
  struct Case {
    int upLeft, self, downRight;
    int result;
  } cases[] = {
      {0, 0, 0, 255},
      {0, 255, 0, 255 - 255 * 50 / 256},      // b alone
      {255, 0, 0, 255 - 255 * 30 / 256},      // a when c is 0
      {0, 0, 255, 255 - 255 * 90 / 256},      // c when a is 0
      {255, 0, 255, 255 - 255 * 30 / 256},    // a when smaller than c
      {255, 0, 50, 255 - 50 * 90 / 256},      // c when a is larger
      {100, 255, 100, 255 - 255 * 50 / 256},  // b when larger than both
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> h(kStampBytes, 0);
    h[99 * kStampSide + 99] = static_cast<uint8_t>(k.upLeft);
    h[100 * kStampSide + 100] = static_cast<uint8_t>(k.self);
    h[101 * kStampSide + 101] = static_cast<uint8_t>(k.downRight);
    EXPECT_EQ(Shade(h)[100 * kStampSide + 100], k.result) << k.upLeft << " " << k.self << " " << k.downRight;
  }
}

TEST(HeadStamp, RotatedCopyTurnsClockwiseFromTheFirstRow) {
  const GreyBitmap b = Block(5, 5, 64);
  struct Case {
    double degrees;
    int x, y;  // a pixel the copy must cover: 100 pixels from the centre along the ray
  } cases[] = {{0, 128, 30}, {90, 226, 128}, {180, 128, 226}, {270, 30, 128}};
  for (const Case& k : cases) {
    std::vector<uint8_t> h(kStampSide * kStampSide, 0);
    RotatedCopy(h, b, k.degrees * kPi / 180, 100, false, true);
    EXPECT_EQ(h[static_cast<size_t>(k.y) * kStampSide + k.x], (64 - 1) * 4 + 3) << k.degrees;
    EXPECT_EQ(h[128 * kStampSide + 128], 0) << k.degrees;
  }
  // The larger value is kept; pixels off the image are dropped without harm.
  std::vector<uint8_t> h(kStampBytes, 255);
  RotatedCopy(h, Block(5, 5, 10), 0, 100, false, false);
  EXPECT_EQ(h[30 * kStampSide + 128], 255);
  RotatedCopy(h, Block(50, 50, 10), 0.3, 200, true, false);
}

TEST(HeadStamp, StyleLetters) {
  struct Case {
    const char* letters;
    int weight;
    bool italic;
    int pitch, family;
    bool symbol;
  } cases[] = {
      {"", 400, false, 2, 2, false},    {"B", 700, false, 2, 2, false},   {"EB", 800, false, 2, 2, false},
      {"EL", 200, false, 2, 2, false},  {"L", 300, false, 2, 2, false},   {"EIB", 700, true, 2, 2, false},
      {"HIMRX", 900, true, 1, 1, true}, {"t b", 400, false, 2, 2, false}, {"TZ", 100, false, 2, 3, false},
      {"CPA", 400, false, 2, 4, false}, {"F", 400, false, 2, 5, false},
  };
  for (const Case& k : cases) {
    const FontRequest f = FontRequestOf(k.letters);
    EXPECT_EQ(f.weight, k.weight) << k.letters;
    EXPECT_EQ(f.italic, k.italic) << k.letters;
    EXPECT_EQ(f.pitch, k.pitch) << k.letters;
    EXPECT_EQ(f.family, k.family) << k.letters;
    EXPECT_EQ(f.symbol, k.symbol) << k.letters;
  }
}

// The angular extent of lit pixels in the height image around the centre, in degrees, measured
// clockwise from the first row.
std::pair<double, double> LitExtent(const std::vector<uint8_t>& image) {
  double low = 1e9, high = -1e9;
  for (int y = 0; y < kStampSide; ++y)
    for (int x = 0; x < kStampSide; ++x)
      if (image[static_cast<size_t>(y) * kStampSide + x] < 255) {
        double a = std::atan2(x - 128.0, 128.0 - y) * 180 / kPi;
        if (a > 180) a -= 360;
        low = std::min(low, a), high = std::max(high, a);
      }
  return {low, high};
}

TEST(HeadStamp, ACentredLineIsCentredOnItsAngle) {
  BlockGlyphs glyphs;
  GreyPictures pictures;
  std::vector<uint8_t> image;
  ASSERT_EQ(RenderStamp({Text("AB C", 0, 1)}, testing::Case(), &glyphs, &pictures, &image), 0);
  const auto [low, high] = LitExtent(image);
  EXPECT_LT(low, -5);
  EXPECT_NEAR(low, -high, 2.0);
  // The font size follows the ring: one measuring fetch at -100, then the line at its size.
  ASSERT_EQ(glyphs.heights.size(), 2u);
  EXPECT_EQ(glyphs.heights[0], -100);
  const StampGeometry g = StampGeometryOf(testing::Case());
  EXPECT_EQ(glyphs.heights[1], std::lround(-100.0 * RingHeight(g, 10, 10) / 70));
}

TEST(HeadStamp, AnArcOf90DegreesIsCoveredExactly) {
  std::vector<StampGlyph> glyphs;
  for (char c : std::string("AB CD")) {
    StampGlyph g;
    g.space = c == ' ';
    if (!g.space) g.ascent = 20, g.bitmap = Block(11, 20, 64);
    glyphs.push_back(g);
  }
  const std::vector<int> tops(glyphs.size(), 0);
  const TextLayout own = LayOutText(glyphs, tops, 20, 100, false, 0, 0);
  const TextLayout spread = LayOutText(glyphs, tops, 20, 100, false, 0, kPi / 2);
  EXPECT_EQ(spread.width, kPi / 2);
  // From the start to the last glyph's right edge: advances, extras and the last right angle.
  const double lastRight = own.width - [&] {
    double sum = 0;
    for (double a : own.advances) sum += a;
    return sum;
  }();
  double extent = lastRight;
  for (size_t i = 0; i < glyphs.size(); ++i) extent += spread.advances[i] + spread.extras[i];
  EXPECT_NEAR(extent, kPi / 2, 1e-12);
  // The word space takes its share within its limits, the letters the rest.
  EXPECT_LE(spread.extras[2], 2 * spread.spaceAngle + 1e-12);
  EXPECT_GT(spread.extras[0], 0);
  EXPECT_EQ(spread.extras[4], 0);  // nothing after the last glyph
  // The same advances as unspread.
  EXPECT_EQ(spread.advances, own.advances);
}

TEST(HeadStamp, LinesMeasuredTogetherShareTheFontSize) {
  BlockGlyphs glyphs;
  GreyPictures pictures;
  std::vector<uint8_t> image;
  StampLine a = Text("AAA", 0), b = Text("ggg", 180, 4);
  a.measureWith = 2;  // with line 1, whose descender makes it taller
  ASSERT_EQ(RenderStamp({a, b}, testing::Case(), &glyphs, &pictures, &image), 0);
  // Line 0 measures itself and line 1 (T = 90), line 1 itself alone (T = 90 too).
  const StampGeometry g = StampGeometryOf(testing::Case());
  EXPECT_EQ(glyphs.heights[2], std::lround(-100.0 * RingHeight(g, 10, 10) / 90));
  glyphs.fail = true;
  EXPECT_EQ(RenderStamp({a}, testing::Case(), &glyphs, &pictures, &image), 999);
}

TEST(HeadStamp, TheDefaultStampHasFourPicturesAroundThePrimer) {
  const std::vector<StampLine> lines = DefaultStampLines();
  ASSERT_EQ(lines.size(), 4u);
  BlockGlyphs glyphs;
  GreyPictures pictures;
  std::vector<uint8_t> image;
  ASSERT_EQ(RenderStamp(lines, testing::Case(), &glyphs, &pictures, &image), 0);
  // Each quarter has relief on its ray within the ring; the centre (the primer) has none.
  const StampGeometry g = StampGeometryOf(testing::Case());
  const int rp = OuterRadius(g, 22), h = RingHeight(g, 22, 25);
  const int mid = rp - h / 2;
  EXPECT_LT(image[static_cast<size_t>(128 - mid) * kStampSide + 128], 255);
  EXPECT_LT(image[128 * kStampSide + 128 + mid], 255);
  EXPECT_LT(image[static_cast<size_t>(128 + mid) * kStampSide + 128], 255);
  EXPECT_LT(image[128 * kStampSide + 128 - mid], 255);
  EXPECT_EQ(image[128 * kStampSide + 128], 255);
}

}  // namespace
}  // namespace trajex
