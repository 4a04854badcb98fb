/*
 * Draws with GDI+ on the caller's device context and keeps loaded images in a map, one map per
 * thread, under the exact path string. Each size or drawing call makes sure GDI+ is started before
 * it touches a GDI+ object, and its brushes, pens and Graphics end with the call. Only the bitmaps
 * outlive it, so ForgetImages has to run on the thread that loaded them, while GDI+ is still up.
 */
#include "panel_drawing.h"

#include <map>
#include <memory>
#include <string>

#include "foundation/controls/win/gdiplus_session.h"

namespace panel_drawing {
namespace {

void Start() { vk::controls::EnsureGdiplusStarted(); }

// Images are drawn on the window thread; the cache is that thread's.
std::map<std::wstring, std::unique_ptr<Gdiplus::Bitmap>>& Images() {
  static thread_local std::map<std::wstring, std::unique_ptr<Gdiplus::Bitmap>> images;
  return images;
}

Gdiplus::Bitmap* Image(const CString& path) {
  Start();
  auto& images = Images();
  const std::wstring key(path.GetString());
  auto it = images.find(key);
  if (it == images.end()) {
    std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromFile(path.GetString()));
    // FromFile can hand back an object for a file it could not read, so the status decides. A
    // failure is stored too, as a null entry, and the file is not tried again until ForgetImages
    // clears the map.
    if (bitmap && bitmap->GetLastStatus() != Gdiplus::Ok) bitmap.reset();
    it = images.emplace(key, std::move(bitmap)).first;
  }
  return it->second.get();
}

}  // namespace

bool ImageSize(const CString& path, int& width, int& height) {
  Gdiplus::Bitmap* image = Image(path);
  if (!image) return false;
  width = static_cast<int>(image->GetWidth());
  height = static_cast<int>(image->GetHeight());
  return true;
}

bool DrawImage(HDC dc, const CString& path, int x, int y, int width, int height) {
  Gdiplus::Bitmap* image = Image(path);
  if (!image) return false;
  Gdiplus::Graphics g(dc);
  g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  return g.DrawImage(image, x, y, width, height) == Gdiplus::Ok;
}

void FillPolygon(HDC dc, const POINT* points, int count, DWORD argb) {
  Start();
  Gdiplus::Graphics g(dc);
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  Gdiplus::SolidBrush brush{Gdiplus::Color(argb)};
  // The count must not be negative: the cast would turn it into a huge size.
  std::unique_ptr<Gdiplus::Point[]> p(new Gdiplus::Point[static_cast<size_t>(count)]);
  for (int i = 0; i < count; ++i) p[static_cast<size_t>(i)] = Gdiplus::Point(points[i].x, points[i].y);
  g.FillPolygon(&brush, p.get(), count);
}

void FillRoundedRect(HDC dc, const RECT& rect, int radius, DWORD argb) {
  Start();
  Gdiplus::Graphics g(dc);
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  Gdiplus::SolidBrush brush{Gdiplus::Color(argb)};
  // AddArc takes the box of the whole ellipse, hence the diameter, and joins each arc to the last
  // with a straight edge. A rectangle from 0,0 to 100,40 with radius 10 gets boxes of 20 at (0,0),
  // (80,0), (80,20) and (0,20).
  const int d = 2 * radius;
  const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  Gdiplus::GraphicsPath path;
  path.AddArc(l, t, d, d, 180, 90);
  path.AddArc(r - d, t, d, d, 270, 90);
  path.AddArc(r - d, b - d, d, d, 0, 90);
  path.AddArc(l, b - d, d, d, 90, 90);
  path.CloseFigure();
  g.FillPath(&brush, &path);
}

void FillRect(HDC dc, const RECT& rect, DWORD argb) {
  Start();
  Gdiplus::Graphics g(dc);
  Gdiplus::SolidBrush brush{Gdiplus::Color(argb)};
  g.FillRectangle(&brush, static_cast<INT>(rect.left), static_cast<INT>(rect.top),
                  static_cast<INT>(rect.right - rect.left), static_cast<INT>(rect.bottom - rect.top));
}

void Line(HDC dc, int x1, int y1, int x2, int y2, DWORD argb, float width) {
  Start();
  Gdiplus::Graphics g(dc);
  Gdiplus::Pen pen(Gdiplus::Color(argb), width);
  g.DrawLine(&pen, x1, y1, x2, y2);
}

void ForgetImages() { Images().clear(); }

}  // namespace panel_drawing
