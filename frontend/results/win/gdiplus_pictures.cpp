#include "results/win/gdiplus_pictures.h"

#include <memory>

#include "foundation/controls/win/gdiplus_session.h"

namespace {

// A palette whose every entry is grey: the picture is stored as grey levels.
bool GreyPalette(Gdiplus::Bitmap& bitmap) {
  const INT size = bitmap.GetPaletteSize();
  if (size <= 0) return false;
  std::unique_ptr<BYTE[]> buffer(new BYTE[static_cast<size_t>(size)]);
  auto* palette = reinterpret_cast<Gdiplus::ColorPalette*>(buffer.get());
  if (bitmap.GetPalette(palette, size) != Gdiplus::Ok || palette->Count == 0) return false;
  for (UINT i = 0; i < palette->Count; ++i) {
    const Gdiplus::ARGB c = palette->Entries[i];
    const BYTE r = static_cast<BYTE>(c >> 16), g = static_cast<BYTE>(c >> 8), b = static_cast<BYTE>(c);
    if (r != g || g != b) return false;
  }
  return true;
}

bool Pixels(Gdiplus::Bitmap& bitmap, PdfPixels& out) {
  const UINT width = bitmap.GetWidth();
  const UINT height = bitmap.GetHeight();
  if (width == 0 || height == 0) return false;
  const Gdiplus::PixelFormat format = bitmap.GetPixelFormat();
  const bool grey =
      format == PixelFormat16bppGrayScale || (Gdiplus::IsIndexedPixelFormat(format) && GreyPalette(bitmap));
  // Grey pictures are read as colour and their red kept: the same level whatever the palette.
  Gdiplus::BitmapData data{};
  Gdiplus::Rect rect(0, 0, static_cast<INT>(width), static_cast<INT>(height));
  if (bitmap.LockBits(&rect, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &data) != Gdiplus::Ok) return false;
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.components = grey ? 1 : 3;
  out.bytes.clear();
  out.bytes.reserve(static_cast<size_t>(width) * height * static_cast<size_t>(out.components));
  for (UINT y = 0; y < height; ++y) {
    const BYTE* row = static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
    for (UINT x = 0; x < width; ++x) {
      const BYTE* p = row + x * 3;
      if (grey) {
        out.bytes.push_back(p[2]);
      } else {
        out.bytes.push_back(p[2]);
        out.bytes.push_back(p[1]);
        out.bytes.push_back(p[0]);
      }
    }
  }
  bitmap.UnlockBits(&data);
  return true;
}

}  // namespace

bool GdiplusPictures::LoadImage(const CString& path, PdfPixels& out) {
  if (!vk::controls::EnsureGdiplusStarted()) return false;
  Gdiplus::Bitmap bitmap(path.GetString());
  return bitmap.GetLastStatus() == Gdiplus::Ok && Pixels(bitmap, out);
}

bool GdiplusPictures::RenderText(const CString& text, int size, PdfPixels& out) {
  if (text.IsEmpty() || size <= 0 || !vk::controls::EnsureGdiplusStarted()) return false;
  Gdiplus::Font font(L"Arial", static_cast<Gdiplus::REAL>(size / 10.0), Gdiplus::FontStyleRegular, Gdiplus::UnitPoint);
  Gdiplus::RectF bounds;
  {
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
  bitmap.SetResolution(72.0F, 72.0F);
  {
    Gdiplus::Graphics g(&bitmap);
    g.SetPageUnit(Gdiplus::UnitPoint);
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
    g.DrawString(text.GetString(), text.GetLength(), &font, Gdiplus::PointF(0, 0), &black);
  }
  return Pixels(bitmap, out);
}
