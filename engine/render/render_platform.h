// What the renderer needs of the window system: the caller's windows and their device contexts,
// pixel formats, the one rendering context, painting an explanation when drawing fails, the
// driver question, the millisecond clock, and the subclassing and message that pace a window.
// engine/render/win implements it with Win32, GDI and WGL; native tests fake it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vk::engine {

using WindowHandle = void*;
using DeviceContext = void*;

struct ClientRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The parts of a pixel format that its choice looks at (the system's own flag values).
struct PixelFormat {
  uint32_t flags = 0;
  uint8_t pixelType = 0;  // 0 RGBA, 1 colour index
  uint8_t colourBits = 0;
  uint8_t depthBits = 0;
};
enum : uint32_t {
  kPfdDoubleBuffer = 0x00000001,
  kPfdStereo = 0x00000002,
  kPfdDrawToWindow = 0x00000004,
  kPfdSupportOpenGl = 0x00000020,
  kPfdGenericFormat = 0x00000040,
  kPfdNeedPalette = 0x00000080,
  kPfdNeedSystemPalette = 0x00000100,
  kPfdGenericAccelerated = 0x00001000,
};

// A GDI font's metrics as the overlay text uses them, with the whole record to tell fonts apart.
struct FontMetrics {
  int32_t height = 0, ascent = 0, externalLeading = 0;
  std::vector<uint8_t> raw;
};

struct RenderWindow;
struct FontDescription;

class RenderPlatform {
 public:
  virtual ~RenderPlatform() = default;

  virtual bool GetClientRect(WindowHandle window, ClientRect* rect) = 0;
  // Adds the clip-children and clip-siblings styles.
  virtual void AddClipStyles(WindowHandle window) = 0;
  virtual DeviceContext GetDc(WindowHandle window) = 0;  // null on failure
  virtual void ReleaseDc(WindowHandle window, DeviceContext dc) = 0;

  virtual int PixelFormatCount(DeviceContext dc) = 0;
  virtual bool DescribePixelFormat(DeviceContext dc, int number, PixelFormat* format) = 0;
  virtual int DisplayBitsPerPixel(DeviceContext dc) = 0;
  virtual bool SetPixelFormat(DeviceContext dc, int number) = 0;

  // The one rendering context of the process.
  virtual bool CreateContext(DeviceContext dc) = 0;
  virtual bool HasContext() = 0;
  // Makes the context current on the device context (null: on none).
  virtual bool MakeCurrent(DeviceContext dc) = 0;
  virtual void DeleteContext() = 0;
  virtual bool SwapBuffers(DeviceContext dc) = 0;

  virtual void ValidateWindow(WindowHandle window) = 0;
  // Moves the window to size 0 by 0 and back to its size, repainting both times (drivers that
  // draw the first frame of a window wrongly get it right after a resize).
  virtual void NudgeWindow(WindowHandle window) = 0;
  // Dark grey, yellow word-wrapped text from (50, 50) of the client area.
  virtual void PaintFailureText(WindowHandle window, const char* text) = 0;
  // A warning box with Yes and No; true for Yes.
  virtual bool AskYesNo(WindowHandle window, const char* text, const char* caption) = 0;

  virtual uint32_t Milliseconds() = 0;

  // Pacing: subclasses the window so that the engine's window procedure sees its paint, destroy
  // and render messages (false on failure), puts the previous procedure back, and posts the
  // render message (from the tick thread).
  virtual bool Subclass(RenderWindow& record) = 0;
  virtual void Unsubclass(RenderWindow& record) = 0;
  virtual void PostRenderMessage(WindowHandle window) = 0;

  // Text. Selects the caller's font into the device context with the text mapping mode (false
  // when it cannot be selected); EndText puts back what was there.
  virtual bool BeginText(DeviceContext dc, void* font) = 0;
  virtual void EndText(DeviceContext dc) = 0;
  // The selected font's metrics and face name.
  virtual bool FontMetricsOf(DeviceContext dc, FontMetrics* metrics, std::u16string* face) = 0;
  // Text in the system's ANSI code page, as UTF-16.
  virtual bool AnsiToUtf16(const char* text, std::u16string* out) = 0;
  // The cell increments of the selected font's characters first to first + count - 1.
  virtual bool GlyphAdvances(DeviceContext dc, uint32_t first, uint32_t count, uint16_t* advances) = 0;
  // Bitmap glyph lists of the selected font, character first in list.
  virtual bool BitmapGlyphs(DeviceContext dc, uint32_t first, uint32_t count, uint32_t list) = 0;
  // Outline glyph lists of a scene font (made, selected and deleted here), character first in
  // list, with each glyph's advance.
  virtual bool OutlineGlyphs(DeviceContext dc, const FontDescription& font, uint32_t first, uint32_t count,
                             uint32_t list, float deviation, float extrusion, bool outline, float* advances) = 0;
};

}  // namespace vk::engine
