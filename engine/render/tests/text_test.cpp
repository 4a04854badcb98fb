// Overlay text and rectangles on fixed-width fake metrics and the recording GL: the layout's
// rules, the glyph blocks, the export errors and VKTextOut's translation, and VKRect's corners.
#include <algorithm>
#include <climits>

#include "overlay_text.h"
#include "render_fixture.h"

namespace vk::engine::testing {
namespace {

// Ten pixels a character, lines of 16 with 2 of leading, baseline 12 down.
LayoutFont Fixed() {
  LayoutFont f;
  f.advance = [](char16_t) { return 10; };
  f.lineHeight = 16;
  f.ascent = 12;
  f.externalLeading = 2;
  return f;
}

struct LayoutCase {
  const char* name;
  std::u16string text;
  TextRect rect;
  uint32_t flags;
  uint16_t error;
  std::vector<std::u16string> lines;  // drawn
  TextRect result;
  int64_t firstX;
};

TEST(Layout, RulesOnFixedWidthMetrics) {
  const LayoutCase cases[] = {
      {"one line fits", u"abc", {0, 0, 99, 99}, 0, 0, {u"abc"}, {0, 0, 29, 15}, 0},
      {"single line measured: no wrap, nothing drawn",
       u"hello world foo",
       {0, 0, 49, 99},
       0x420,
       0,
       {},
       {0, 0, 149, 15},
       0},
      {"a long word is cut by characters",
       u"abcdefghij",
       {0, 0, 49, 99},
       0x10,
       0,
       {u"abcde", u"fghij"},
       {0, 0, 49, 33},
       0},
      {"unless words are never broken", u"abcdefghij", {0, 0, 49, 99}, 0x40010, 0, {u"abcdefghij"}, {0, 0, 99, 15}, 0},
      {"word wrap at the space", u"abc defg", {0, 0, 59, 99}, 0x10, 0, {u"abc", u"defg"}, {0, 0, 39, 33}, 0},
      {"wrap after a hyphen", u"ab-cdefg", {0, 0, 59, 99}, 0x10, 0, {u"ab-", u"cdefg"}, {0, 0, 49, 33}, 0},
      {"without wrap the rest of the line is clipped",
       u"abc defg\r\nxy",
       {0, 0, 59, 99},
       0,
       0,
       {u"abc de", u"xy"},
       {0, 0, 59, 33},
       0},
      {"the first line is drawn even when the rectangle is shorter",
       u"ab\r\ncd",
       {0, 0, 99, 4},
       0,
       0,
       {u"ab"},
       {0, 0, 19, 15},
       0},
      {"later lines must fit entirely", u"ab\r\ncd\r\nef", {0, 0, 99, 40}, 0, 0, {u"ab", u"cd"}, {0, 0, 19, 33}, 0},
      {"CR LF is one line end", u"ab\r\ncd", {0, 0, 99, 99}, 0, 0, {u"ab", u"cd"}, {0, 0, 19, 33}, 0},
      {"LF CR is one line end", u"ab\n\rcd", {0, 0, 99, 99}, 0, 0, {u"ab", u"cd"}, {0, 0, 19, 33}, 0},
      {"CR CR are two", u"ab\r\rcd", {0, 0, 99, 99}, 0, 0, {u"ab", u"", u"cd"}, {0, 0, 19, 51}, 0},
      {"a control character", u"a\tb", {0, 0, 99, 99}, 0, vk::kInvalidGlyph, {}, {0, 0, 99, 99}, 0},
      {"right aligned", u"abc", {0, 0, 99, 99}, 0x2, 0, {u"abc"}, {70, 0, 99, 15}, 70},
      {"centred", u"abc", {0, 0, 99, 99}, 0x1, 0, {u"abc"}, {35, 0, 64, 15}, 35},
      {"characters left of x = 0 are dropped",
       u"abcdefgh",
       {0, 0, 49, 99},
       0x40002,
       0,
       {u"defgh"},
       {-30, 0, 49, 15},
       0},
      {"single line stops after the first", u"ab\r\ncd", {0, 0, 99, 99}, 0x20, 0, {u"ab"}, {0, 0, 19, 15}, 0},
      {"a trailing line end adds no line", u"ab\r\n", {5, 5, 99, 99}, 0, 0, {u"ab"}, {5, 5, 24, 20}, 5},
  };
  for (const LayoutCase& c : cases) {
    TextRect rect = c.rect;
    std::vector<LaidOutLine> lines;
    EXPECT_EQ(LayoutText(c.text, Fixed(), &rect, 0, c.flags, &lines), c.error) << c.name;
    std::vector<std::u16string> drawn;
    drawn.reserve(lines.size());
    for (const LaidOutLine& l : lines) drawn.push_back(l.text);
    EXPECT_EQ(drawn, c.lines) << c.name;
    EXPECT_EQ(rect.left, c.result.left) << c.name;
    EXPECT_EQ(rect.top, c.result.top) << c.name;
    EXPECT_EQ(rect.right, c.result.right) << c.name;
    EXPECT_EQ(rect.bottom, c.result.bottom) << c.name;
    if (!lines.empty()) {
      EXPECT_EQ(lines[0].x, c.firstX) << c.name;
    }
  }
}

TEST(Layout, ExtraSpacingSeparatesLines) {
  TextRect rect{0, 0, 99, 99};
  std::vector<LaidOutLine> lines;
  ASSERT_EQ(LayoutText(u"a\r\nb", Fixed(), &rect, 5, 0, &lines), 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].y, 16 + 2 + 5);
  EXPECT_EQ(rect.bottom, 23 + 16 - 1);
}

TEST(Layout, RectanglesReachingTheLargestCoordinateDoNotOverflow) {
  TextRect rect{10, 0, INT32_MAX, INT32_MAX};
  std::vector<LaidOutLine> lines;
  ASSERT_EQ(LayoutText(u"abc", Fixed(), &rect, 0, 0x12, &lines), 0);  // right aligned, width 2^31 - 10
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].x, int64_t{INT32_MAX} + 1 - 30);
  EXPECT_EQ(rect.right, INT32_MAX);
}

TEST(Layout, Utf8) {
  std::u16string out;
  ASSERT_TRUE(Utf8ToUtf16("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", &out));
  EXPECT_EQ(out, u"a\u00E9\u20AC\U0001F600");
  EXPECT_FALSE(Utf8ToUtf16("\xC3", &out));          // cut short
  EXPECT_FALSE(Utf8ToUtf16("\xC0\xAF", &out));      // overlong
  EXPECT_FALSE(Utf8ToUtf16("\xED\xA0\x80", &out));  // a surrogate
}

// The overlay of a window: its callback runs the test's drawing.
class Overlay : public RenderTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(WindowRecord(engine, Window(1), &window_), 0);
    windows.sizes[Window(1)] = {0, 0, 400, 300};
    ASSERT_EQ(RenderFrame(engine, *window_), 0);  // prepared: the device context is the window's
    dc_ = window_->dc;
  }
  // Runs f as the window's overlay callback does.
  template <typename F>
  void InOverlay(F f) {
    r().overlayWindow = window_;
    f();
    r().overlayWindow = nullptr;
  }
  void* Font() { return reinterpret_cast<void*>(0xF0); }
  RenderWindow* window_ = nullptr;
  DeviceContext dc_ = nullptr;
};

TEST_F(Overlay, OnlyInsideTheOverlayOfItsWindow) {
  TextRect rect{0, 0, 99, 99};
  EXPECT_EQ(DrawOverlayText(engine, dc_, Font(), "ab", &rect, 0, 0), vk::kNotInRenderCallbackFunction);
  EXPECT_EQ(DrawOverlayRect(engine, dc_, &rect, 0, 0), vk::kNotInRenderCallbackFunction);
  InOverlay([&] {
    EXPECT_EQ(DrawOverlayText(engine, FakeRenderPlatform::DcOf(Window(2)), Font(), "ab", &rect, 0, 0),
              vk::kInvalidDeviceContext);
    EXPECT_EQ(DrawOverlayRect(engine, FakeRenderPlatform::DcOf(Window(2)), &rect, 0, 0), vk::kInvalidDeviceContext);
    EXPECT_EQ(DrawOverlayText(engine, dc_, nullptr, "ab", &rect, 0, 0), vk::kInvalidFont);
    EXPECT_EQ(TextOutAt(engine, dc_, nullptr, "ab", 0, 0, 0, 0, 0, 0, false), vk::kInvalidFont);
    EXPECT_EQ(DrawOverlayText(engine, dc_, Font(), "\xC3", &rect, 0, 0x40000000), vk::kInvalidFont);
    EXPECT_EQ(DrawOverlayText(engine, dc_, Font(), "a\x01", &rect, 0, 0), vk::kInvalidGlyph);
    // An empty text leaves the rectangle as it was.
    EXPECT_EQ(DrawOverlayText(engine, dc_, Font(), "", &rect, 0, 0), 0);
    EXPECT_EQ(rect.right, 99);
    EXPECT_EQ(rect.bottom, 99);
  });
}

TEST_F(Overlay, GlyphBlocksAreMadeOnceAndDrawnInRuns) {
  gl.calls.clear();
  TextRect rect{20, 30, 399, 299};
  InOverlay([&] { ASSERT_EQ(DrawOverlayText(engine, dc_, Font(), u"ab\u0101c", &rect, 0, 0x80000000), 0); });
  // Blocks 0 and 1, 256 lists each; block 0 from code 32.
  ASSERT_EQ(windows.bitmapGlyphs.size(), 2u);
  EXPECT_EQ(windows.bitmapGlyphs[0].first, 32u);
  EXPECT_EQ(windows.bitmapGlyphs[0].count, 224u);
  EXPECT_EQ(windows.bitmapGlyphs[1].first, 256u);
  EXPECT_EQ(windows.bitmapGlyphs[1].count, 256u);
  std::vector<GlCall> calls = gl.calls;
  EXPECT_EQ(RecordingGl::Count(calls, "GenLists"), 2u);
  auto raster = std::find_if(calls.begin(), calls.end(), [](const GlCall& c) { return c.name == "RasterPos2i"; });
  ASSERT_NE(raster, calls.end());
  EXPECT_EQ(raster->args, (std::vector<double>{20, 30 + 12 - 1}));
  // "ab" in one call over the block, U+0101 alone, "c" alone.
  EXPECT_EQ(RecordingGl::Count(calls, "CallLists"), 1u);
  EXPECT_EQ(RecordingGl::Count(calls, "CallList"), 2u);
  EXPECT_EQ(rect.right, 20 + 40 - 1);
  // Drawn unlit, in the colour as set; the matrices as they were.
  EXPECT_EQ(gl.matrixDepth[0], 0);
  EXPECT_EQ(gl.matrixDepth[1], 0);
  EXPECT_EQ(windows.Count("EndText"), 1u);

  windows.bitmapGlyphs.clear();
  InOverlay([&] { ASSERT_EQ(DrawOverlayText(engine, dc_, Font(), "abc", &rect, 0, 0), 0); });
  EXPECT_TRUE(windows.bitmapGlyphs.empty());  // kept
  // The same handle with other metrics: the font was replaced, its lists too.
  windows.lineHeight = 20;
  InOverlay([&] { ASSERT_EQ(DrawOverlayText(engine, dc_, Font(), "abc", &rect, 0, 0), 0); });
  EXPECT_EQ(windows.bitmapGlyphs.size(), 1u);
  EXPECT_EQ(gl.deletedLists.size(), 2u * 256u);
}

TEST_F(Overlay, SpacesMoveThePenAndDrawNothing) {
  gl.calls.clear();
  TextRect rect{5, 0, 399, 299};
  InOverlay([&] { ASSERT_EQ(DrawOverlayText(engine, dc_, Font(), "ab  cd", &rect, 0, 0), 0); });
  std::vector<std::vector<double>> at;
  for (const GlCall& c : gl.calls)
    if (c.name == "RasterPos2i") at.push_back(c.args);
  EXPECT_EQ(at, (std::vector<std::vector<double>>{{5, 11}, {45, 11}}));
  for (const GlCall& c : gl.calls) EXPECT_FALSE(c.name == "CallList" && int(c.args[0]) % 256 == ' ');
}

TEST_F(Overlay, TextIsDrawnUnlitEvenAtNight) {
  engine.world.light.sky = 0.1f;
  gl.enabled.insert(gl::kLighting);  // as the frame leaves it before the overlay
  TextRect rect{0, 0, 99, 99};
  gl.calls.clear();
  InOverlay([&] { ASSERT_EQ(DrawOverlayText(engine, dc_, Font(), "ab", &rect, 0, 0), 0); });
  std::vector<std::string> names = RecordingGl::Names(gl.calls);
  auto off = std::find(names.begin(), names.end(), "Disable");
  auto draw = std::find(names.begin(), names.end(), "CallLists");
  ASSERT_NE(off, names.end());
  ASSERT_NE(draw, names.end());
  EXPECT_LT(off - names.begin(), draw - names.begin());
  EXPECT_TRUE(gl.enabled.count(gl::kLighting));  // and back on after
}

TEST_F(Overlay, TextOutTranslatesItsFlags) {
  struct Case {
    uint32_t flags;
    int32_t width, height;
    int32_t rasterX, rasterY;
  };
  // x 100, y 50; "abc" is 30 wide; lines 16 high, baseline 12 down.
  const Case cases[] = {
      {0, 0, 0, 100, 50 + 11},               // left, y the top
      {0x2, 100, 0, 170, 50 + 11},           // right within the width
      {0x4, 100, 0, 135, 50 + 11},           // centred
      {0x6, 100, 0, 135, 50 + 11},           // centred as well
      {0x8, 0, 0, 100, 50 - 16 + 11},        // y the bottom of the line
      {0x10, 0, 0, 100, 50 - 12 + 11},       // y the baseline
      {0x18, 0, 0, 100, 50 - 12 + 11},       // y the baseline as well
      {0x2, 0, 0, INT32_MAX - 29, 50 + 11},  // right of a width of 0: the far edge, no overflow
  };
  for (const Case& c : cases) {
    gl.calls.clear();
    InOverlay([&] {
      ASSERT_EQ(TextOutAt(engine, dc_, Font(), "abc", 100, 50, c.width, c.height, 0, c.flags, false), 0) << c.flags;
    });
    auto raster =
        std::find_if(gl.calls.begin(), gl.calls.end(), [](const GlCall& g) { return g.name == "RasterPos2i"; });
    ASSERT_NE(raster, gl.calls.end()) << c.flags;
    EXPECT_EQ(raster->args, (std::vector<double>{double(c.rasterX), double(c.rasterY)})) << c.flags;
  }
  // Words wrap always; a long text in a width wraps onto two lines.
  gl.calls.clear();
  InOverlay([&] { ASSERT_EQ(TextOutAt(engine, dc_, Font(), "abc def", 0, 0, 40, 0, 0, 0, false), 0); });
  EXPECT_EQ(RecordingGl::Count(gl.calls, "RasterPos2i"), 2u);
  // The single-line flag is passed on, as is UTF-16 for the wide form.
  gl.calls.clear();
  InOverlay([&] { ASSERT_EQ(TextOutAt(engine, dc_, Font(), u"abc def", 0, 0, 40, 0, 0, 0x20, true), 0); });
  EXPECT_EQ(RecordingGl::Count(gl.calls, "RasterPos2i"), 1u);
}

TEST_F(Overlay, RectanglesAndTheirCorners) {
  struct Case {
    uint32_t a, b;
    TextRect rect;
    size_t vertices;  // of the quadrilaterals
    int32_t textureSize;
  };
  const Case cases[] = {
      {0, 0, {10, 10, 110, 60}, 4, 0},            // plain
      {6, 3, {10, 10, 110, 60}, 12 + 16, 8},      // radius 6: texture 8
      {40, 0, {10, 10, 110, 60}, 12 + 16, 32},    // at most half the smaller side: 25
      {300, 0, {0, 0, 1000, 800}, 12 + 16, 128},  // above 128: 128
  };
  for (const Case& c : cases) {
    gl.calls.clear();
    InOverlay([&] { ASSERT_EQ(DrawOverlayRect(engine, dc_, &c.rect, c.a, c.b), 0); });
    EXPECT_EQ(RecordingGl::Count(gl.calls, "Vertex2f"), c.vertices) << c.a;
    auto upload =
        std::find_if(gl.calls.begin(), gl.calls.end(), [](const GlCall& g) { return g.name == "TexImage2D"; });
    if (c.textureSize == 0) {
      EXPECT_EQ(upload, gl.calls.end());
    } else if (upload != gl.calls.end()) {
      EXPECT_EQ(upload->args[3], c.textureSize) << c.a;
      EXPECT_EQ(upload->args[6], gl::kAlpha);
    }
  }
  ASSERT_EQ(r().corners.size(), 3u);  // 6, 25 and 128, each made once
  EXPECT_EQ(r().corners[1].radius, 25u);
  EXPECT_EQ(r().corners[1].size, 32u);
  // Nothing for an empty rectangle.
  gl.calls.clear();
  TextRect empty{10, 10, 10, 50};
  InOverlay([&] { ASSERT_EQ(DrawOverlayRect(engine, dc_, &empty, 5, 5), 0); });
  EXPECT_EQ(RecordingGl::Count(gl.calls, "Begin"), 0u);
  // The corner textures go with the resources.
  ReleaseGlResources(engine, false);
  EXPECT_TRUE(r().corners.empty());
}

TEST_F(Overlay, RoundedCornersPutBackTheBlendingTheyFound) {
  TextRect rect{10, 10, 110, 60};
  // The scene's translucent list left blending on with its own function.
  gl.enabled.insert(gl::kBlend);
  gl.blendSource = gl::kOneMinusSrcAlpha;
  gl.blendDestination = gl::kSrcAlpha;
  InOverlay([&] { ASSERT_EQ(DrawOverlayRect(engine, dc_, &rect, 8, 8), 0); });
  EXPECT_TRUE(gl.enabled.count(gl::kBlend));
  EXPECT_EQ(gl.blendSource, static_cast<int32_t>(gl::kOneMinusSrcAlpha));
  EXPECT_EQ(gl.blendDestination, static_cast<int32_t>(gl::kSrcAlpha));
  // Without blending before, none after.
  gl.enabled.erase(gl::kBlend);
  InOverlay([&] { ASSERT_EQ(DrawOverlayRect(engine, dc_, &rect, 8, 8), 0); });
  EXPECT_FALSE(gl.enabled.count(gl::kBlend));
  EXPECT_FALSE(gl.enabled.count(gl::kTexture2D));
}

TEST(Corners, AlphaRampsOverTheEdge) {
  const std::vector<uint8_t> a = CornerAlpha(10);
  ASSERT_EQ(a.size(), 100u);
  EXPECT_EQ(a[0], 255);         // at the centre
  EXPECT_EQ(a[9 * 10 + 9], 0);  // the far corner: outside
  EXPECT_EQ(a[8], 255);         // texel (9, 0): d = 100, the radius itself
  EXPECT_EQ(a[9], 241);         // texel (10, 1): d = 101, on the ramp to L = 118
  // Along a row the alpha never grows outwards.
  for (int j = 0; j < 10; ++j)
    for (int i = 1; i < 10; ++i) EXPECT_LE(a[j * 10 + i], a[j * 10 + i - 1]) << i << "," << j;
  const std::vector<uint8_t> one = CornerAlpha(1);
  ASSERT_EQ(one.size(), 1u);
}

}  // namespace
}  // namespace vk::engine::testing
