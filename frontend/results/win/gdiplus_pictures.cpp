/*
 * Turns picture files and texts into tightly packed 8-bit pixels by way of GDI+. Both public
 * methods start GDI+ first, build a bitmap and hand it to Pixels, which does the conversion for
 * both. A false result means there is no usable picture.
 */
#include "results/win/gdiplus_pictures.h"

#include <memory>

#include "foundation/controls/win/gdiplus_session.h"

namespace {

// The pixels as red, green and blue; as grey levels when every pixel is grey (decoders hand grey
// pictures over in colour formats too).
bool Pixels(Gdiplus::Bitmap& bitmap, PdfPixels& out) {
  const UINT width = bitmap.GetWidth();
  const UINT height = bitmap.GetHeight();
  if (width == 0 || height == 0) return false;
  Gdiplus::BitmapData data{};
  Gdiplus::Rect rect(0, 0, static_cast<INT>(width), static_cast<INT>(height));
  // Asking for 24 bits makes GDI+ convert from whatever format the bitmap has, so the loop below
  // needs to know only one layout.
  if (bitmap.LockBits(&rect, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &data) != Gdiplus::Ok) return false;
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.components = 3;
  out.bytes.clear();
  out.bytes.reserve(static_cast<size_t>(width) * height * 3);
  bool grey = true;
  for (UINT y = 0; y < height; ++y) {
    // Rows are found through Stride, not width * 3: they are padded to 4 bytes (5 pixels take 16
    // bytes, not 15), and Stride is negative for bottom-up bitmaps.
    const BYTE* row = static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
    for (UINT x = 0; x < width; ++x) {
      const BYTE* p = row + x * 3;
      grey = grey && p[0] == p[1] && p[1] == p[2];
      // GDI+ stores blue, green, red; the output wants red first.
      out.bytes.push_back(p[2]);
      out.bytes.push_back(p[1]);
      out.bytes.push_back(p[0]);
    }
  }
  bitmap.UnlockBits(&data);
  if (grey) {
    // Packing in place works because the write position i never passes the read position i * 3.
    for (size_t i = 0; i < out.bytes.size() / 3; ++i) out.bytes[i] = out.bytes[i * 3];
    out.bytes.resize(out.bytes.size() / 3);
    out.components = 1;
  }
  return true;
}

}  // namespace

bool GdiplusPictures::LoadPicture(const CString& path, PdfPixels& out) {
  if (!vk::controls::EnsureGdiplusStarted()) return false;
  Gdiplus::Bitmap bitmap(path.GetString());
  return bitmap.GetLastStatus() == Gdiplus::Ok && Pixels(bitmap, out);
}

bool GdiplusPictures::RenderText(const CString& text, int size, PdfPixels& out) {
  if (text.IsEmpty() || size <= 0 || !vk::controls::EnsureGdiplusStarted()) return false;
  // Arial, or the system's sans-serif face where it is not installed.
  const auto points = static_cast<Gdiplus::REAL>(size / 10.0);
  // If the family is missing, the font made from it reports an error, and that status drives the
  // fallbacks below.
  Gdiplus::FontFamily arial(L"Arial");
  std::unique_ptr<Gdiplus::Font> made(new Gdiplus::Font(&arial, points, Gdiplus::FontStyleRegular, Gdiplus::UnitPoint));
  if (made->GetLastStatus() != Gdiplus::Ok) {
    made.reset(new Gdiplus::Font(Gdiplus::FontFamily::GenericSansSerif(), points, Gdiplus::FontStyleRegular,
                                 Gdiplus::UnitPoint));
  }
  if (made->GetLastStatus() != Gdiplus::Ok) {
    // At 72 pixels an inch a point is a pixel.
    LOGFONTW logical{};
    // A negative height asks for the character height rather than the cell height.
    logical.lfHeight = -static_cast<LONG>(size / 10);
    logical.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(logical.lfFaceName, L"Arial", LF_FACESIZE);
    HDC screen = GetDC(nullptr);
    made.reset(new Gdiplus::Font(screen, &logical));
    ReleaseDC(nullptr, screen);
  }
  if (made->GetLastStatus() != Gdiplus::Ok) return false;
  const Gdiplus::Font& font = *made;
  Gdiplus::RectF bounds;
  {
    // Measuring needs a Graphics but no real surface, so one pixel is enough; the size found here
    // decides the real bitmap.
    Gdiplus::Bitmap probe(1, 1, PixelFormat32bppARGB);
    Gdiplus::Graphics measure(&probe);
    // One pixel a point.
    measure.SetPageUnit(Gdiplus::UnitPoint);
    measure.MeasureString(text.GetString(), text.GetLength(), &font, Gdiplus::PointF(0, 0), &bounds);
  }
  const INT width = static_cast<INT>(bounds.Width);
  const INT height = static_cast<INT>(bounds.Height);
  if (width <= 0 || height <= 0) return false;
  Gdiplus::Bitmap bitmap(width, height, PixelFormat32bppARGB);
  // Must come before the Graphics is made, which takes its resolution from the bitmap. At 72 dots
  // an inch the measured points are also the pixels.
  bitmap.SetResolution(72.0F, 72.0F);
  {
    Gdiplus::Graphics g(&bitmap);
    g.SetPageUnit(Gdiplus::UnitPoint);
    // An opaque white ground, since the 24-bit read in Pixels keeps no transparency.
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
    g.DrawString(text.GetString(), text.GetLength(), &font, Gdiplus::PointF(0, 0), &black);
  }
  // The inner block has ended the Graphics by now, so the drawing is finished before the bits are
  // locked.
  return Pixels(bitmap, out);
}
