/*
 * Implements the renderer's platform interface with window handles, GDI device contexts and a
 * single WGL context that serves whichever device context is made current. A device context needs
 * its pixel format before CreateContext, and a context before MakeCurrent. Subclass ties a record
 * to its window and routes the window's messages through RenderWindowProc, which hands paints and
 * posted render messages to the engine and passes the rest to the window's previous procedure.
 * That procedure is a plain function, so it finds the engine through g_engine, which
 * AttachWin32Renderer sets. Text calls work on the font that BeginText selects and EndText puts
 * back.
 */
#include "win_render_platform.h"

#include <windows.h>
#include <mmsystem.h>

#include <climits>
#include <vector>

#include "frame.h"
#include "opengl_api.h"
#include "platform/ui_seam.h"

namespace vk::engine {

const wchar_t* const kRenderWindowProperty = L"Velkora.VKGraph.RenderWindow";

namespace {

UINT g_renderMessage = 0;
// Not owned. There is one for the process, so a later attach redirects the windows already
// subclassed to the newer state.
EngineState* g_engine = nullptr;

HWND Hwnd(WindowHandle w) { return static_cast<HWND>(w); }
HDC Hdc(DeviceContext dc) { return static_cast<HDC>(dc); }

// The engine's procedure for paced windows. The record sits in a window property of the
// engine's own, so the caller's user-data slot stays the caller's.
LRESULT CALLBACK RenderWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* record = static_cast<RenderWindow*>(GetPropW(window, kRenderWindowProperty));
  if (record == nullptr || g_engine == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  // Copied now because the WM_DESTROY branch still needs it after FreeWindow, and Unsubclass
  // clears the field in the record.
  auto previous = reinterpret_cast<WNDPROC>(record->previousProcedure);
  EngineState& e = *g_engine;
  if (message == WM_DESTROY) {
    FreeWindow(e, window);  // puts the previous procedure back first
    return CallWindowProcW(previous, window, message, wParam, lParam);
  }
  // BeginPaint validates the update region; without it Windows would keep sending WM_PAINT. In
  // mode 0 the paint goes to the previous procedure instead.
  if (message == WM_PAINT && record->mode != 0) {
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    RenderFrame(e, *record);
    EndPaint(window, &paint);
    return 0;
  }
  // The test against 0 keeps WM_NULL, whose number is 0, from passing as a render message before
  // one is registered.
  if (message == g_renderMessage && g_renderMessage != 0) HandleRenderMessage(e, *record);
  return CallWindowProcW(previous, window, message, wParam, lParam);
}

class WinRenderPlatform final : public RenderPlatform {
 public:
  bool GetClientRect(WindowHandle w, ClientRect* rect) override {
    RECT r{};
    bool ok = ::GetClientRect(Hwnd(w), &r) != FALSE;
    *rect = {r.left, r.top, r.right, r.bottom};
    return ok;
  }
  // OpenGL windows need both styles so that drawing stays out of child and sibling windows. The
  // other style bits are read first and kept.
  void AddClipStyles(WindowHandle w) override {
    LONG_PTR style = GetWindowLongPtrW(Hwnd(w), GWL_STYLE);
    SetWindowLongPtrW(Hwnd(w), GWL_STYLE, style | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
  }
  DeviceContext GetDc(WindowHandle w) override { return GetDC(Hwnd(w)); }
  void ReleaseDc(WindowHandle w, DeviceContext dc) override { ReleaseDC(Hwnd(w), Hdc(dc)); }

  // With no descriptor to fill, the call just returns the highest format number. Formats count
  // from 1, and 0 means failure.
  int PixelFormatCount(DeviceContext dc) override {
    return ::DescribePixelFormat(Hdc(dc), 1, sizeof(PIXELFORMATDESCRIPTOR), nullptr);
  }
  bool DescribePixelFormat(DeviceContext dc, int number, PixelFormat* format) override {
    PIXELFORMATDESCRIPTOR d{};
    if (::DescribePixelFormat(Hdc(dc), number, sizeof d, &d) == 0) return false;
    format->flags = d.dwFlags;
    format->pixelType = d.iPixelType;
    format->colourBits = d.cColorBits;
    format->depthBits = d.cDepthBits;
    return true;
  }
  int DisplayBitsPerPixel(DeviceContext dc) override {
    return GetDeviceCaps(Hdc(dc), BITSPIXEL) * GetDeviceCaps(Hdc(dc), PLANES);
  }
  bool SetPixelFormat(DeviceContext dc, int number) override {
    // A window keeps the format it was given once; a window prepared again has it already.
    if (GetPixelFormat(Hdc(dc)) == number) return true;
    PIXELFORMATDESCRIPTOR d{};
    if (::DescribePixelFormat(Hdc(dc), number, sizeof d, &d) == 0) return false;
    return ::SetPixelFormat(Hdc(dc), number, &d) != FALSE;
  }

  // The new handle overwrites context_, so an existing context has to go through DeleteContext
  // first.
  bool CreateContext(DeviceContext dc) override {
    context_ = wglCreateContext(Hdc(dc));
    return context_ != nullptr;
  }
  bool HasContext() override { return context_ != nullptr; }
  // A null device context releases the calling thread's current context.
  bool MakeCurrent(DeviceContext dc) override {
    return wglMakeCurrent(Hdc(dc), dc != nullptr ? context_ : nullptr) != FALSE;
  }
  void DeleteContext() override {
    if (wglGetCurrentContext() == context_) wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context_);
    context_ = nullptr;
  }
  bool SwapBuffers(DeviceContext dc) override { return ::SwapBuffers(Hdc(dc)) != FALSE; }

  void ValidateWindow(WindowHandle w) override { ValidateRect(Hwnd(w), nullptr); }
  // Shrinks the window to nothing and restores it, which makes Windows send size changes and
  // repaint. The client size is read before the first move, since afterwards it would be zero. A
  // borderless child at (10, 20) of 300 by 200 goes to 0 by 0 and back.
  void NudgeWindow(WindowHandle w) override {
    HWND window = Hwnd(w);
    RECT client{};
    ::GetClientRect(window, &client);
    POINT origin{0, 0};
    MapWindowPoints(window, GetParent(window), &origin, 1);
    MoveWindow(window, origin.x, origin.y, 0, 0, TRUE);
    MoveWindow(window, origin.x, origin.y, client.right, client.bottom, TRUE);
  }
  void PaintFailureText(WindowHandle w, const char* text) override {
    HWND window = Hwnd(w);
    HDC dc = GetDC(window);
    if (dc == nullptr) return;
    RECT client{};
    ::GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
    HGDIOBJ font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetTextColor(dc, RGB(255, 255, 0));
    SetBkMode(dc, TRANSPARENT);
    // The right edge stops at 700 or 60 short of the client edge, whichever is less: a width of
    // 500 gives 440, a width of 1000 gives 700.
    RECT area{client.left + 50, client.top + 50, client.right - 60 < 700 ? client.right - 60 : 700, INT_MAX};
    DrawTextA(dc, text, -1, &area, DT_WORDBREAK | DT_END_ELLIPSIS);
    SelectObject(dc, font);
    // Drops the pending paint, so that it does not follow at once and cover the text.
    ValidateRect(window, nullptr);
    ReleaseDC(window, dc);
  }
  bool AskYesNo(WindowHandle w, const char* text, const char* caption) override {
    return vk::ui::ShowMessageBoxA(Hwnd(w), text, caption, MB_YESNO | MB_ICONWARNING) == IDYES;
  }
  // Wraps to 0 after about 49.7 days; differences taken in uint32_t stay right across the wrap.
  uint32_t Milliseconds() override { return timeGetTime(); }

  bool Subclass(RenderWindow& record) override {
    if (g_renderMessage == 0) g_renderMessage = RegisterWindowMessageW(L"Velkora.VKGraph.Render");
    if (g_renderMessage == 0) return false;
    HWND window = Hwnd(record.window);
    // The property goes on before the procedure, which looks it up for each message. It holds the
    // record's address, so the record must not move while the window is subclassed.
    if (!SetPropW(window, kRenderWindowProperty, &record)) return false;
    // A return of 0 can be a failure or a previous value of 0; only an error code cleared
    // beforehand tells them apart.
    SetLastError(0);
    LONG_PTR previous = SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RenderWindowProc));
    if (previous == 0 && GetLastError() != 0) {
      RemovePropW(window, kRenderWindowProperty);
      return false;
    }
    record.previousProcedure = reinterpret_cast<void*>(previous);
    return true;
  }
  // The procedure goes back before the property is removed; the other way round, a message in
  // between would reach DefWindowProcW instead of the previous procedure.
  void Unsubclass(RenderWindow& record) override {
    HWND window = Hwnd(record.window);
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record.previousProcedure));
    RemovePropW(window, kRenderWindowProperty);
    record.previousProcedure = nullptr;
  }
  void PostRenderMessage(WindowHandle w) override { PostMessageW(Hwnd(w), g_renderMessage, 0, 0); }

  // On failure nothing is saved, so there is nothing for EndText to undo. MM_TEXT makes one
  // logical unit one pixel.
  bool BeginText(DeviceContext dc, void* font) override {
    HGDIOBJ old = SelectObject(Hdc(dc), static_cast<HFONT>(font));
    if (old == nullptr || old == HGDI_ERROR) return false;
    texts_.push_back({dc, old, SetMapMode(Hdc(dc), MM_TEXT)});
    return true;
  }
  void EndText(DeviceContext dc) override {
    // Searches from the newest entry, so nested BeginText calls on one device context unwind in
    // reverse order. Testing before the decrement reaches index 0 and skips an empty list.
    for (size_t i = texts_.size(); i-- > 0;)
      if (texts_[i].dc == dc) {
        SelectObject(Hdc(dc), texts_[i].font);
        if (texts_[i].mapMode != 0) SetMapMode(Hdc(dc), texts_[i].mapMode);
        texts_.erase(texts_.begin() + static_cast<long>(i));
        return;
      }
  }
  bool FontMetricsOf(DeviceContext dc, FontMetrics* metrics, std::u16string* face) override {
    TEXTMETRICW tm{};
    wchar_t name[64] = {};
    if (!GetTextMetricsW(Hdc(dc), &tm) || GetTextFaceW(Hdc(dc), 64, name) == 0) return false;
    metrics->height = tm.tmHeight;
    metrics->ascent = tm.tmAscent;
    metrics->externalLeading = tm.tmExternalLeading;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&tm);
    metrics->raw.assign(bytes, bytes + sizeof tm);
    face->clear();
    for (const wchar_t* c = name; *c != 0; ++c) face->push_back(static_cast<char16_t>(*c));
    return true;
  }
  bool AnsiToUtf16(const char* text, std::u16string* out) override {
    // A length of -1 counts the terminator too: "abc" gives 4, and the last unit is left off when
    // the result is stored.
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return false;
    std::vector<wchar_t> wide(static_cast<size_t>(n));
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n) != n) return false;
    out->assign(wide.begin(), wide.end() - 1);
    return true;
  }
  bool GlyphAdvances(DeviceContext dc, uint32_t first, uint32_t count, uint16_t* advances) override {
    // FIXED lists the fraction before the whole part, so {0, 1} is 1.0 and the glyphs are measured
    // unscaled.
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    for (uint32_t k = 0; k < count; ++k) {
      GLYPHMETRICS gm{};
      const UINT code = first + k;
      if (GetGlyphOutlineW(Hdc(dc), code, GGO_METRICS, &gm, 0, nullptr, &identity) != GDI_ERROR) {
        advances[k] = static_cast<uint16_t>(gm.gmCellIncX);
      } else {
        // Fonts without outlines (raster fonts) still have widths.
        INT width = 0;
        advances[k] = GetCharWidth32W(Hdc(dc), code, code, &width) ? static_cast<uint16_t>(width) : 0;
      }
    }
    return true;
  }
  // Character first + k becomes list + k. With first 32 and list 1000, a ListBase of 968 lets
  // CallLists take character codes directly: 65 runs list 1033.
  bool BitmapGlyphs(DeviceContext dc, uint32_t first, uint32_t count, uint32_t list) override {
    return wglUseFontBitmapsW(Hdc(dc), first, count, list) != FALSE;
  }
  bool OutlineGlyphs(DeviceContext dc, const FontDescription& d, uint32_t first, uint32_t count, uint32_t list,
                     float deviation, float extrusion, bool outline, float* advances) override {
    LOGFONTA lf{};
    lf.lfHeight = d.height;
    lf.lfWidth = d.width;
    lf.lfEscapement = d.escapement;
    lf.lfOrientation = d.orientation;
    lf.lfWeight = d.weight;
    lf.lfItalic = d.italic;
    lf.lfUnderline = d.underline;
    lf.lfStrikeOut = d.strikeOut;
    lf.lfCharSet = d.charSet;
    lf.lfOutPrecision = d.outPrecision;
    lf.lfClipPrecision = d.clipPrecision;
    lf.lfQuality = d.quality;
    lf.lfPitchAndFamily = d.pitchAndFamily;
    // Copies at most 31 characters and the terminator; a longer name is cut.
    lstrcpynA(lf.lfFaceName, d.faceName, LF_FACESIZE);
    HFONT font = CreateFontIndirectA(&lf);
    if (font == nullptr) return false;
    HGDIOBJ old = SelectObject(Hdc(dc), font);
    std::vector<GLYPHMETRICSFLOAT> metrics(count);
    const bool made = wglUseFontOutlinesA(Hdc(dc), first, count, list, deviation, extrusion,
                                          outline ? WGL_FONT_LINES : WGL_FONT_POLYGONS, metrics.data()) != FALSE;
    // The old font goes back first, because a font still selected into a device context must not
    // be deleted.
    SelectObject(Hdc(dc), old);
    DeleteObject(font);
    if (made)
      for (uint32_t k = 0; k < count; ++k) advances[k] = metrics[k].gmfCellIncX;
    return made;
  }

 private:
  struct SavedText {
    DeviceContext dc;
    HGDIOBJ font;
    int mapMode;
  };
  HGLRC context_ = nullptr;
  std::vector<SavedText> texts_;
};

}  // namespace

unsigned RenderMessage() { return g_renderMessage; }

void AttachWin32Renderer(EngineState& e) {
  // Created once and not deleted, so repeated attaches share the same GL context and saved text
  // state.
  static WinRenderPlatform* platform = new WinRenderPlatform;
  g_engine = &e;
  AttachRenderer(e, platform, &SystemGl());
}

}  // namespace vk::engine
