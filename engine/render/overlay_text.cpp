/*
 * Draws text and filled rectangles over a rendered frame in window pixels, through OpenGL.
 * DrawOverlayText selects the caller's font, turns the text into UTF-16, builds the glyph blocks
 * it needs, has LayoutText break it into lines and passes these to DrawLine. TextOutAt converts a
 * point, a size and its own flag bits into a rectangle, then takes the same path. Glyph lists and
 * corner textures are cached in RenderState and reused by later calls until the two release
 * functions delete them, which, like the drawing, needs the GL context current.
 */
#include "overlay_text.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "frame.h"
#include "scene_text.h"

namespace vk::engine {

namespace {

// The character stays on the line it ends. Spaces are handled apart in LayoutText, because there
// the break falls before the character.
bool BreaksAfter(char16_t c) { return c == u'-' || c == u'/' || c == u'\\'; }

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX));
}

// The overlay state a text or rectangle draws in: the window's overlay, its device context, and
// the GL colour as the caller set it (the scene's lighting would shade it by the sky).
uint16_t CheckOverlay(EngineState& e, DeviceContext dc) {
  RenderState& r = Renderer(e);
  // This test has to come first: the next one, and later OverlaySize, dereference overlayWindow.
  if (r.overlayWindow == nullptr) return vk::kNotInRenderCallbackFunction;
  if (dc == nullptr || dc != r.overlayWindow->dc) return vk::kInvalidDeviceContext;
  return 0;
}

// Holds the overlay's GL setup for one scope, so every return path undoes it. The destructor pops
// one projection and one modelview matrix, which relies on BeginOverlay having pushed one of each.
// A copy would pop them twice, hence the deleted copy operations.
class UnlitOverlay {
 public:
  UnlitOverlay(EngineState& e, int32_t width, int32_t height) : gl_(*Renderer(e).gl) {
    lit_ = gl_.IsEnabled(gl::kLighting);
    if (lit_) gl_.Disable(gl::kLighting);
    BeginOverlay(e, width, height);
  }
  ~UnlitOverlay() {
    gl_.MatrixMode(gl::kProjection);
    gl_.PopMatrix();
    gl_.MatrixMode(gl::kModelview);
    gl_.PopMatrix();
    if (lit_) gl_.Enable(gl::kLighting);
  }
  UnlitOverlay(const UnlitOverlay&) = delete;
  UnlitOverlay& operator=(const UnlitOverlay&) = delete;

 private:
  GlApi& gl_;
  bool lit_ = false;
};

void OverlaySize(EngineState& e, int32_t* width, int32_t* height) {
  RenderState& r = Renderer(e);
  ClientRect client;
  r.platform->GetClientRect(r.overlayWindow->window, &client);
  *width = client.right - client.left;
  *height = client.bottom - client.top;
}

// Deletes all 256 list names even for block 0, since MakeBlock reserves a full range there too.
// The emptied slots make DrawOverlayText rebuild the blocks when a character next needs them.
void FreeBlocks(GlApi& gl, WindowFont& f) {
  for (auto& block : f.blocks) {
    if (block != nullptr && block->list != 0) gl.DeleteLists(block->list, 256);
    block.reset();
  }
}

// The window font of this handle, made or renewed for the font's present metrics and face.
uint16_t FindWindowFont(RenderState& r, void* font, const FontMetrics& metrics, const std::u16string& face,
                        WindowFont** found) {
  WindowFont* free = nullptr;
  for (WindowFont& f : r.windowFonts) {
    if (f.font == font) {
      // A handle value can come back for a different font once the first is deleted, so a matching
      // handle alone does not prove that the cached glyphs still fit.
      if (f.metrics.raw != metrics.raw || f.face != face) {
        FreeBlocks(*r.gl, f);
        f.metrics = metrics;
        f.face = face;
      }
      *found = &f;
      return 0;
    }
    // Only remembered for now: an entry with this handle may still follow, and a second entry for
    // it would duplicate its glyphs.
    if (f.font == nullptr && free == nullptr) free = &f;
  }
  if (free == nullptr) {
    try {
      // Growing may move the entries, so a WindowFont pointer from an earlier call must not be
      // kept across this one.
      r.windowFonts.resize(r.windowFonts.size() + 4);
    } catch (const std::bad_alloc&) {
      return vk::kInsufficientMemory;
    }
    free = &r.windowFonts[r.windowFonts.size() - 4];
  }
  free->font = font;
  free->metrics = metrics;
  free->face = face;
  *found = free;
  return 0;
}

// Builds the block in a local object and hands it to the slot only when complete. After a failure
// the slot stays empty, and the next draw tries again.
uint16_t MakeBlock(RenderState& r, DeviceContext dc, uint32_t block, std::unique_ptr<GlyphBlock>* slot) {
  std::unique_ptr<GlyphBlock> b(new (std::nothrow) GlyphBlock);
  if (b == nullptr) return vk::kInsufficientMemory;
  // Block 0 skips the control codes, whose advances stay 0. Block 4, for example, covers codes
  // 0x400 to 0x4FF in full.
  const uint32_t first = block == 0 ? 32 : 0;
  const uint32_t count = 256 - first;
  if (!r.platform->GlyphAdvances(dc, (block << 8) + first, count, b->advances + first)) return vk::kInvalidFont;
  // All 256 names are reserved even when fewer glyphs are made, so that list + (code & 0xFF) is
  // right for every block.
  b->list = r.gl->GenLists(256);
  if (b->list == 0) return vk::kRenderingError;
  if (!r.platform->BitmapGlyphs(dc, (block << 8) + first, count, b->list + first)) {
    // The unique_ptr frees only the memory; the GL lists need deleting by hand.
    r.gl->DeleteLists(b->list, 256);
    return vk::kInvalidFont;
  }
  *slot = std::move(b);
  return 0;
}

// Draws a laid-out line in runs of characters of one glyph block each, every run placed at its
// pen position. Spaces draw nothing and only move the pen: a bitmap list of a blank glyph need
// not move the raster position.
void DrawLine(GlApi& gl, const WindowFont& f, const LaidOutLine& line, int32_t ascent) {
  // Turns the top of the line into the glyphs' baseline position: top 10 with ascent 12 gives 21.
  const int32_t y = Clamp32(line.y + ascent - 1);
  const std::u16string& text = line.text;
  // Dereferences the block unchecked, so the block of every character must exist before this runs;
  // DrawOverlayText sees to that.
  auto advance = [&f](char16_t c) -> int64_t { return f.blocks[c >> 8]->advances[c & 0xFF]; };
  int64_t pen = line.x;
  std::vector<uint16_t> codes;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == u' ') {
      pen += advance(text[i++]);
      continue;
    }
    const uint32_t block = text[i] >> 8;
    size_t end = i;
    int64_t width = 0;
    // A run also ends where the high byte changes, because one list base serves a single block.
    while (end < text.size() && text[end] != u' ' && static_cast<uint32_t>(text[end] >> 8) == block)
      width += advance(text[end++]);
    const uint32_t list = f.blocks[block]->list;
    gl.RasterPos2i(Clamp32(pen), y);
    if (end - i == 1) {
      gl.CallList(list + (text[i] & 0xFF));
    } else {
      codes.clear();
      for (size_t k = i; k < end; ++k) codes.push_back(static_cast<uint16_t>(text[k] & 0xFF));
      gl.ListBase(list);
      gl.CallLists(static_cast<int32_t>(codes.size()), gl::kUnsignedShort, codes.data());
      // Back to the default base, so that later CallLists calls elsewhere are not offset by this
      // block.
      gl.ListBase(0);
    }
    pen += width;
    i = end;
  }
}

}  // namespace

// Each round of the outer loop walks one line to its end or to the first character that does not
// fit, aligns it, records it, and finds where the next one starts. The rectangle's top is never
// changed.
uint16_t LayoutText(const std::u16string& text, const LayoutFont& font, TextRect* rect, int32_t spacing, uint32_t flags,
                    std::vector<LaidOutLine>* lines) {
  lines->clear();
  const bool measuring = (flags & kTextMeasure) != 0;
  // A single line being measured reports its full width, however narrow the rectangle is.
  const bool noWrapCheck = (flags & kTextSingleLine) && measuring;
  // Both edges belong to the rectangle: left 0 and right 99 make 100 pixels.
  const int64_t W = int64_t{rect->right} - rect->left + 1;
  int64_t y = rect->top;
  int64_t lowX = INT64_MAX, highX = INT64_MIN;
  const size_t n = text.size();
  // Reading past the end gives a null, so the scans below need no bounds checks. A null inside the
  // text ends it as well.
  auto at = [&](size_t i) -> char16_t { return i < n ? text[i] : u'\0'; };
  size_t pos = 0;
  bool first = true;
  for (;;) {
    // Walk the line.
    const size_t start = pos;
    size_t i = pos, breakAt = SIZE_MAX, lineEnd;
    int64_t width = 0, breakWidth = 0;
    bool wrapped = false;
    for (;;) {
      const char16_t c = at(i);
      if (c == u'\0' || c == u'\r' || c == u'\n') {
        lineEnd = i;
        break;
      }
      // CR and LF were taken above; any other control character, a tab included, fails the whole
      // call.
      if (c < 32) return vk::kInvalidGlyph;
      if (c == u' ') {
        // The space is left out of the line and of its width, so it does not shift right-aligned
        // or centred text.
        breakAt = i;
        breakWidth = width;
      }
      const int64_t advance = font.advance(c);
      if (width + advance > W && !noWrapCheck) {
        // With advances of 10 and 60 pixels of room, "ab cd-ef" breaks at the hyphen: "ab cd-" is
        // exactly 60 wide and "ef" goes to the next line.
        if (breakAt != SIZE_MAX && (flags & (kTextWordWrap | kTextNoWordBreak))) {
          lineEnd = breakAt;
          width = breakWidth;
          wrapped = true;
          break;
        }
        // Cuts between characters. The one case that gets past this is a word with no break before
        // it under kTextNoWordBreak, which runs on beyond the edge.
        if (breakAt != SIZE_MAX || !(flags & kTextNoWordBreak)) {
          // Without the forced character, a rectangle narrower than the first glyph would never
          // advance and the loop would not end.
          lineEnd = i > start ? i : start + 1;  // at least one character a line
          if (lineEnd > i) width += advance;
          wrapped = true;
          break;
        }
      }
      width += advance;
      ++i;
      if (BreaksAfter(c)) {
        // Recorded after the character has been counted, so it stays on this line with its width.
        breakAt = i;
        breakWidth = width;
      }
    }
    int64_t x = rect->left;
    if (flags & kTextRight)
      x += W - width;
    else if (flags & kTextCentre)
      x += (W - width) / 2;
    if (!measuring) {
      // Drops a line whose last pixel row would pass the bottom, and ends the layout before that
      // line enters the bounding box. The first line is kept however low the rectangle is.
      if (!first && y + font.lineHeight - 1 > rect->bottom) break;
      LaidOutLine line;
      line.y = y;
      // Tested against the window edge at 0, not the rectangle's left: GL discards a bitmap whose
      // raster position is outside the view. From x -15 with advances of 10, two characters go and
      // the pen starts at 5. The box below still uses x, so it includes them.
      int64_t pen = x;
      size_t k = start;
      // Characters that would start left of the window are dropped, not drawn in part.
      while (k < lineEnd && pen < 0) pen += font.advance(text[k++]);
      line.x = pen;
      line.text = text.substr(k, lineEnd - k);
      lines->push_back(std::move(line));
    }
    lowX = std::min(lowX, x);
    highX = std::max(highX, x + width);
    y += int64_t{font.lineHeight} + font.externalLeading + spacing;
    first = false;
    if ((flags & kTextSingleLine) || at(lineEnd) == u'\0') break;
    pos = lineEnd;
    if (wrapped) {
      while (at(pos) == u' ') ++pos;
      if (!(flags & kTextWordWrap)) {
        // The rest of the text line is clipped.
        while (at(pos) != u'\0' && at(pos) != u'\r' && at(pos) != u'\n') ++pos;
        // Lets the line break that stopped the skipping be consumed below, as after a line that
        // fitted.
        wrapped = false;
      }
    }
    if (!wrapped) {
      // One line end: CR, LF, or either pair.
      const char16_t end = at(pos);
      if (end == u'\r' || end == u'\n') {
        ++pos;
        const char16_t pair = at(pos);
        // CR LF counts as one line end, but two LFs are two and leave an empty line between them.
        if ((pair == u'\r' || pair == u'\n') && pair != end) ++pos;
      }
    }
    // A line break at the very end of the text does not open another empty line.
    if (pos >= n) break;
  }
  if (lowX == INT64_MAX) return 0;  // nothing laid out
  rect->left = Clamp32(lowX);
  rect->right = Clamp32(highX - 1);
  // Takes off the gap added after the last line. One line at top 10, height 16, leading 2 and
  // spacing 3 leaves y at 31, so the bottom is 25.
  rect->bottom = Clamp32(y - spacing - font.externalLeading - 1);
  return 0;
}

// On success the rectangle becomes the text's bounding box; on an error, or for empty text, it
// keeps the caller's values. With kTextMeasure the same path runs but LayoutText returns no lines,
// so nothing is drawn.
uint16_t DrawOverlayText(EngineState& e, DeviceContext dc, void* font, const void* text, TextRect* rect,
                         int32_t spacing, uint32_t flags) {
  if (uint16_t error = CheckOverlay(e, dc)) return error;
  if (font == nullptr) return vk::kInvalidFont;
  if (text == nullptr || rect == nullptr) return 0;
  RenderState& r = Renderer(e);
  RenderPlatform& p = *r.platform;
  int32_t width, height;
  OverlaySize(e, &width, &height);
  UnlitOverlay overlay(e, width, height);
  if (!p.BeginText(dc, font)) return vk::kInvalidFont;
  // Created only once BeginText has succeeded, so each return below puts the device context back
  // exactly once.
  struct EndText {
    RenderPlatform& p;
    DeviceContext dc;
    ~EndText() { p.EndText(dc); }
  } end{p, dc};

  std::u16string wide;
  try {
    // UTF-16 wins when both encoding flags are set; with neither, the text is taken as ANSI.
    if (flags & kTextUtf16) {
      for (const char16_t* c = static_cast<const char16_t*>(text); *c != 0; ++c) wide.push_back(*c);
    } else if (flags & kTextUtf8) {
      if (!Utf8ToUtf16(static_cast<const char*>(text), &wide)) return vk::kInvalidFont;
    } else if (!p.AnsiToUtf16(static_cast<const char*>(text), &wide)) {
      return vk::kInvalidFont;
    }
  } catch (const std::bad_alloc&) {
    return vk::kInsufficientMemory;
  }
  if (wide.empty()) return 0;

  FontMetrics metrics;
  std::u16string face;
  if (!p.FontMetricsOf(dc, &metrics, &face)) return vk::kInvalidFont;
  WindowFont* f = nullptr;
  if (uint16_t error = FindWindowFont(r, font, metrics, face, &f)) return error;
  // Makes all blocks before layout, since the advance lookups in layout and drawing do not check
  // for missing ones. Each UTF-16 unit is looked up by itself, so the halves of a surrogate pair
  // count as two characters.
  for (char16_t c : wide) {
    const uint32_t block = c >> 8;
    if (f->blocks[block] == nullptr)
      if (uint16_t error = MakeBlock(r, dc, block, &f->blocks[block])) return error;
  }

  TextRect placed = *rect;
  // Vertical alignment needs the text height beforehand, known only for a single line. With top
  // 10, bottom 49 and height 16, middle moves the top to 22, leaving 12 rows on either side, and
  // bottom moves it to 34.
  if (flags & kTextSingleLine) {
    if (flags & kTextMiddle)
      placed.top += static_cast<int32_t>((int64_t{placed.bottom} - metrics.height - placed.top + 1) >> 1);
    else if (flags & kTextBottom)
      placed.top = static_cast<int32_t>(int64_t{placed.bottom} - metrics.height + 1);
  }
  LayoutFont layout;
  layout.advance = [f](char16_t c) -> int32_t { return f->blocks[c >> 8]->advances[c & 0xFF]; };
  layout.lineHeight = metrics.height;
  layout.ascent = metrics.ascent;
  layout.externalLeading = metrics.externalLeading;
  std::vector<LaidOutLine> lines;
  if (uint16_t error = LayoutText(wide, layout, &placed, spacing, flags, &lines)) return error;
  for (const LaidOutLine& line : lines)
    if (!line.text.empty()) DrawLine(*r.gl, *f, line, metrics.ascent);
  *rect = placed;
  return 0;
}

// The flag bits here differ from DrawOverlayText's: 0x10, for instance, places y on the baseline
// instead of asking for word wrap. They are therefore translated one by one. The resulting
// bounding box stays in a local rectangle and is not returned.
uint16_t TextOutAt(EngineState& e, DeviceContext dc, void* font, const void* text, int32_t x, int32_t y, int32_t width,
                   int32_t height, int32_t spacing, uint32_t flags, bool wide) {
  if (font == nullptr) return vk::kInvalidFont;
  RenderPlatform& p = *Renderer(e).platform;
  FontMetrics metrics;
  std::u16string face;
  // The font is selected just to read its metrics for placing the top; DrawOverlayText selects it
  // again for drawing.
  if (!p.BeginText(dc, font)) return vk::kInvalidFont;
  const bool read = p.FontMetricsOf(dc, &metrics, &face);
  p.EndText(dc);
  if (!read) return vk::kInvalidFont;
  TextRect rect;
  rect.left = x;
  int64_t top = y;
  if (flags & 0x10)
    top -= metrics.ascent;
  else if (flags & 0x8)
    top -= metrics.height;
  rect.top = Clamp32(top);
  // A width or height of 0 means no limit on that side. Otherwise the edge is inclusive: x 10 and
  // width 100 give right 109.
  rect.right = width == 0 ? INT32_MAX : Clamp32(int64_t{x} + width - 1);
  rect.bottom = height == 0 ? INT32_MAX : Clamp32(int64_t{rect.top} + height - 1);
  uint32_t translated = kTextWordWrap;
  if (flags & 0x4)
    translated |= kTextCentre;
  else if (flags & 0x2)
    translated |= kTextRight;
  if (wide)
    translated |= (flags & (kTextSingleLine | kTextNoWordBreak)) | kTextUtf16;
  else
    translated |= flags & (kTextSingleLine | kTextNoWordBreak | kTextUtf8 | kTextUtf16);
  return DrawOverlayText(e, dc, font, text, &rect, spacing, translated);
}

std::vector<uint8_t> CornerAlpha(uint32_t R) {
  const int64_t R2 = int64_t{R} * R;
  // Squared distance at which the alpha reaches 0, so no square root is needed. For R = 7, R2 is
  // 49 and L is 62: the texel at i = 4, j = 4 has d = 50 and gets 256 * 12 / 13 = 236.
  const int64_t L = R2 + 2 * R + 1 - (2 * int64_t{R} + 1) / 7;
  std::vector<uint8_t> alpha(size_t{R} * R, 0);
  for (uint32_t j = 0; j < R; ++j)
    for (uint32_t i = 0; i < R; ++i) {
      const int64_t d = int64_t{i + 1} * (i + 1) + int64_t{j + 1} * (j + 1);
      int64_t a = 0;
      if (d <= R2)
        a = 255;
      else if (d < L)
        a = 256 * (L - d) / (L - R2);
      alpha[size_t{j} * R + i] = static_cast<uint8_t>(std::min<int64_t>(a, 255));
    }
  return alpha;
}

uint16_t DrawOverlayRect(EngineState& e, DeviceContext dc, const TextRect* rect, uint32_t radiusA, uint32_t radiusB) {
  if (uint16_t error = CheckOverlay(e, dc)) return error;
  if (rect == nullptr) return 0;
  RenderState& r = Renderer(e);
  GlApi& gl = *r.gl;
  // Right and bottom are exclusive here, unlike in the text rectangles.
  const int64_t w = int64_t{rect->right} - rect->left, h = int64_t{rect->bottom} - rect->top;
  if (w <= 0 || h <= 0) return 0;
  int64_t radius = std::max(radiusA, radiusB);
  // At most half the shorter side, so opposite corners cannot overlap: a 100 by 30 rectangle asked
  // for radius 20 gets 15.
  radius = std::min(radius, std::min(w, h) >> 1);
  int32_t width, height;
  OverlaySize(e, &width, &height);
  UnlitOverlay overlay(e, width, height);
  const float left = static_cast<float>(rect->left), top = static_cast<float>(rect->top);
  const float right = static_cast<float>(rect->right), bottom = static_cast<float>(rect->bottom);
  auto quad = [&gl](float x0, float y0, float x1, float y1) {
    gl.Vertex2f(x0, y0);
    gl.Vertex2f(x1, y0);
    gl.Vertex2f(x1, y1);
    gl.Vertex2f(x0, y1);
  };
  if (radius == 0) {
    gl.Begin(gl::kQuads);
    quad(left, top, right, bottom);
    gl.End();
    return 0;
  }
  const uint32_t R = static_cast<uint32_t>(std::min<int64_t>(radius, 128));
  // Texture sides are powers of two: radius 20 uses a 32 by 32 texture whose texels beyond the
  // radius stay 0.
  uint32_t S = 1;
  while (S < R) S <<= 1;
  CornerTexture* corner = nullptr;
  for (CornerTexture& c : r.corners)
    if (c.radius == R) corner = &c;
  if (corner == nullptr) {
    // All memory is obtained before the first GL call, so running out leaves neither a texture nor
    // a half-filled cache entry.
    try {
      CornerTexture c;
      c.radius = R;
      c.size = S;
      c.pixels.assign(size_t{S} * S, 0);
      const std::vector<uint8_t> alpha = CornerAlpha(R);
      for (uint32_t j = 0; j < R; ++j) std::memcpy(&c.pixels[size_t{j} * S], &alpha[size_t{j} * R], R);
      r.corners.reserve(r.corners.size() + 8 - r.corners.size() % 8);
      r.corners.push_back(std::move(c));
    } catch (const std::bad_alloc&) {
      return vk::kInsufficientMemory;
    }
    // Taken only after the insertion, because growing the vector can move its entries.
    corner = &r.corners.back();
    gl.GenTextures(1, &corner->texture);
    gl.BindTexture(gl::kTexture2D, corner->texture);
    // Rows are S bytes long, and for S of 1 or 2 the default alignment of 4 would expect padding
    // that is not there.
    gl.PixelStorei(gl::kUnpackAlignment, 1);
    gl.TexImage2D(gl::kTexture2D, 0, gl::kAlpha, static_cast<int32_t>(S), static_cast<int32_t>(S), 0, gl::kAlpha,
                  gl::kUnsignedByte, corner->pixels.data());
    // No mipmaps are supplied, and GL's default minifying filter needs them. Nearest also suits
    // the drawing below, where one texel covers one pixel.
    gl.TexParameteri(gl::kTexture2D, gl::kTextureMinFilter, gl::kNearest);
    gl.TexParameteri(gl::kTexture2D, gl::kTextureMagFilter, gl::kNearest);
  }
  const float fr = static_cast<float>(R), fs = static_cast<float>(S);
  // A full-height middle and two side strips that share edges without overlapping, so no pixel is
  // blended twice if the caller has blending on.
  gl.Begin(gl::kQuads);
  quad(left + fr, top, right - fr, bottom);
  quad(left, top + fr, left + fr, bottom - fr);
  quad(right - fr, top + fr, right, bottom - fr);
  gl.End();

  // The corners, blended over what is there; the blending found is put back afterwards.
  const bool blending = gl.IsEnabled(gl::kBlend);
  int32_t source = 0, destination = 0;
  gl.GetIntegerv(gl::kBlendSrc, &source);
  gl.GetIntegerv(gl::kBlendDst, &destination);
  gl.BindTexture(gl::kTexture2D, corner->texture);
  // With an alpha-only texture, modulating keeps the caller's colour and scales just its alpha.
  gl.TexEnvi(gl::kTextureEnv, gl::kTextureEnvMode, gl::kModulate);
  gl.Enable(gl::kBlend);
  gl.BlendFunc(gl::kSrcAlpha, gl::kOneMinusSrcAlpha);
  gl.Enable(gl::kTexture2D);
  gl.Begin(gl::kQuads);
  const float inner[4][2] = {
      {left + fr, top + fr}, {right - fr, top + fr}, {left + fr, bottom - fr}, {right - fr, bottom - fr}};
  // The signs mirror the one texture into all four corners. Each quad is S wide, so with radius 20
  // it reaches 12 pixels past the rectangle, where the zero alpha draws nothing.
  const float outward[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  for (int k = 0; k < 4; ++k) {
    const float x = inner[k][0], y = inner[k][1], dx = outward[k][0] * fs, dy = outward[k][1] * fs;
    gl.TexCoord2f(0, 0);
    gl.Vertex2f(x, y);
    gl.TexCoord2f(1, 0);
    gl.Vertex2f(x + dx, y);
    gl.TexCoord2f(1, 1);
    gl.Vertex2f(x + dx, y + dy);
    gl.TexCoord2f(0, 1);
    gl.Vertex2f(x, y + dy);
  }
  gl.End();
  gl.Disable(gl::kTexture2D);
  gl.BlendFunc(static_cast<uint32_t>(source), static_cast<uint32_t>(destination));
  if (!blending) gl.Disable(gl::kBlend);
  return 0;
}

// Emptying the cache as well makes the next rounded rectangle build its texture anew instead of
// binding a deleted name.
void ReleaseOverlayTextures(EngineState& e) {
  RenderState& r = Renderer(e);
  for (CornerTexture& c : r.corners)
    if (c.texture != 0) r.gl->DeleteTextures(1, &c.texture);
  r.corners.clear();
}

// Drops the entries along with their lists, so each font is measured and its blocks are built
// again when next used.
void ReleaseWindowFonts(EngineState& e) {
  RenderState& r = Renderer(e);
  for (WindowFont& f : r.windowFonts) FreeBlocks(*r.gl, f);
  r.windowFonts.clear();
}

}  // namespace vk::engine
