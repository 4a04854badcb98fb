// The strip of a wide background picture that a view shows while it pans across it.
//
//   CImageStrip strip(&picture);
//   std::unique_ptr<Gdiplus::Bitmap> s(strip.CropStrip(offset, viewRect));   // null: draw none
#pragma once
#include "foundation/controls/win/gdiplus_session.h"

class CImageStrip {
 public:
  // The picture is not owned.
  explicit CImageStrip(Gdiplus::Bitmap* picture) : m_picture(picture) {}

  // A new bitmap (the caller's) of the view's width (its right coordinate) and the picture's
  // height, offset pixels from the picture's centre and kept inside it, in the picture's
  // pixel format; null when GDI+ cannot make it (the picture keeps the failure status).
  Gdiplus::Bitmap* CropStrip(int offset, const RECT& view) const;

 private:
  Gdiplus::Bitmap* m_picture;
};
