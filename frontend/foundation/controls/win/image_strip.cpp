/*
 * Cuts the visible strip out of a wide picture: StripLeftEdge turns the pan offset into a left
 * edge, and that area is cloned over the full picture height.
 */
#include "foundation/controls/win/image_strip.h"

#include "foundation/controls/picture_geometry.h"

Gdiplus::Bitmap* CImageStrip::CropStrip(int offset, const RECT& view) const {
  if (m_picture == nullptr) return nullptr;
  const int width = static_cast<int>(m_picture->GetWidth());
  const int height = static_cast<int>(m_picture->GetHeight());
  const float left = StripLeftEdge(width, offset, view.right);
  const Gdiplus::RectF area(left, 0, static_cast<Gdiplus::REAL>(view.right), static_cast<Gdiplus::REAL>(height));
  return m_picture->Clone(area, m_picture->GetPixelFormat());
}
