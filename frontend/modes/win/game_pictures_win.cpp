/*
 * Holds game target pictures as GDI+ bitmaps, makes highlighted and turned copies of them, and
 * ties these pictures and the warning boxes to the layouts. A picture that fails to load is still
 * an object, with width and height 0, so callers get no null pointer from Load. WinGameModes
 * registers its item factory on construction and takes it back on destruction, so it must outlive
 * the loading of layouts that need it.
 */
#include "modes/win/game_pictures_win.h"

#include <cstdint>

#include "platform/ui_seam.h"

namespace {

bool Usable(const Gdiplus::Bitmap* bitmap) { return bitmap != nullptr && bitmap->GetLastStatus() == Gdiplus::Ok; }

}  // namespace

int GdiplusGamePicture::Width() const { return Usable(m_bitmap.get()) ? static_cast<int>(m_bitmap->GetWidth()) : 0; }

int GdiplusGamePicture::Height() const { return Usable(m_bitmap.get()) ? static_cast<int>(m_bitmap->GetHeight()) : 0; }

std::unique_ptr<GamePicture> GdiplusGamePicture::HighlightCopy() const {
  if (!Usable(m_bitmap.get())) return std::make_unique<GdiplusGamePicture>(nullptr);
  const Gdiplus::PixelFormat format = m_bitmap->GetPixelFormat();
  const Gdiplus::Rect whole(0, 0, static_cast<INT>(m_bitmap->GetWidth()), static_cast<INT>(m_bitmap->GetHeight()));
  std::unique_ptr<Gdiplus::Bitmap> copy(m_bitmap->Clone(whole, format));
  // Only pixels of 32 bits are raised; a picture of another depth comes back as a plain copy.
  if (Usable(copy.get()) && Gdiplus::GetPixelFormatSize(format) == 32) {
    Gdiplus::BitmapData data{};
    if (copy->LockBits(&whole, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, format, &data) ==
        Gdiplus::Ok) {
      // Rows are stepped by Stride, not by width, since rows may be padded and the stride is
      // negative for a bitmap stored bottom-up.
      for (UINT row = 0; row < data.Height; ++row)
        RaiseHighlightPixels(static_cast<std::uint8_t*>(data.Scan0) + static_cast<INT_PTR>(row) * data.Stride,
                             data.Width);
      copy->UnlockBits(&data);
    }
  }
  return std::make_unique<GdiplusGamePicture>(std::move(copy));
}

// The size of the result is the caller's and the picture is not scaled to it, so corners that turn
// outside are cut. An unusable source gives an empty, transparent picture.
std::unique_ptr<GamePicture> GdiplusGamePicture::TurnedCopy(int width, int height, double degrees) const {
  auto turned = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
  if (Usable(m_bitmap.get()) && Usable(turned.get())) {
    Gdiplus::Graphics graphics(turned.get());
    const auto sourceWidth = static_cast<Gdiplus::REAL>(m_bitmap->GetWidth());
    const auto sourceHeight = static_cast<Gdiplus::REAL>(m_bitmap->GetHeight());
    // The centre goes to the origin, is turned there and then moved to the middle of the result.
    // For a 100 x 50 picture turned by 90 degrees into 120 x 120, the corner (0, 0) becomes (-50,
    // -25), then (25, -50), then (85, 10).
    graphics.TranslateTransform(-sourceWidth / 2, -sourceHeight / 2);
    graphics.RotateTransform(static_cast<Gdiplus::REAL>(degrees), Gdiplus::MatrixOrderAppend);
    graphics.TranslateTransform(static_cast<Gdiplus::REAL>(width) / 2, static_cast<Gdiplus::REAL>(height) / 2,
                                Gdiplus::MatrixOrderAppend);
    graphics.DrawImage(m_bitmap.get(), 0.0F, 0.0F, sourceWidth, sourceHeight);
  }
  return std::make_unique<GdiplusGamePicture>(std::move(turned));
}

std::unique_ptr<GamePicture> GdiplusGamePictures::Load(const CString& path) {
  vk::controls::EnsureGdiplusStarted();
  // A copy in memory, so the file is not held open while the picture lives.
  std::unique_ptr<Gdiplus::Bitmap> file(Gdiplus::Bitmap::FromFile(path.GetString()));
  if (!Usable(file.get())) return std::make_unique<GdiplusGamePicture>(nullptr);
  auto copy = std::make_unique<Gdiplus::Bitmap>(static_cast<INT>(file->GetWidth()), static_cast<INT>(file->GetHeight()),
                                                PixelFormat32bppARGB);
  if (!Usable(copy.get())) return std::make_unique<GdiplusGamePicture>(nullptr);
  {
    Gdiplus::Graphics graphics(copy.get());
    // The size is given in pixels, as GDI+ would otherwise scale by the file's resolution.
    graphics.DrawImage(file.get(), 0, 0, static_cast<INT>(file->GetWidth()), static_cast<INT>(file->GetHeight()));
  }
  return std::make_unique<GdiplusGamePicture>(std::move(copy));
}

void BoxFlightReporter::Warn(const CString& text) {
  vk::ui::ShowMessageBoxW(::GetActiveWindow(), text, kGameFlightCaption, MB_OK | MB_ICONWARNING);
}

WinGameModes::WinGameModes(const CAppData& app) : m_context(app, m_reporter, m_pictures), m_items(m_context) {
  SetDefaultLayoutItems(&m_items);
}

WinGameModes::~WinGameModes() { SetDefaultLayoutItems(nullptr); }
