// A memory device context that keeps its bitmap selected between uses. Under Wine a device made
// and a large bitmap selected for every animation step cost far more than the step's small
// copies; the view keeps one of these for the background cache, one for the shown copy and one
// for the clusters' scratch bitmap. The owner drops the bitmap before deleting it.
#pragma once
#include <windows.h>

class HeldBitmapDc {
 public:
  HeldBitmapDc() = default;
  ~HeldBitmapDc() { Release(); }
  HeldBitmapDc(const HeldBitmapDc&) = delete;
  HeldBitmapDc& operator=(const HeldBitmapDc&) = delete;

  // The device with the bitmap selected (made on first use); null when it cannot be had.
  HDC Hold(HBITMAP bitmap) {
    if (bitmap == nullptr) return nullptr;
    if (m_dc == nullptr) m_dc = CreateCompatibleDC(nullptr);
    if (m_dc == nullptr) return nullptr;
    if (m_held != bitmap) {
      HGDIOBJ old = SelectObject(m_dc, bitmap);
      if (old == nullptr || old == HGDI_ERROR) return nullptr;
      if (m_held == nullptr) m_original = old;
      m_held = bitmap;
    }
    return m_dc;
  }
  // The bitmap let go (before it is deleted or selected into another device).
  void Drop() {
    if (m_dc != nullptr && m_held != nullptr) SelectObject(m_dc, m_original);
    m_held = nullptr;
  }
  void Release() {
    Drop();
    if (m_dc != nullptr) DeleteDC(m_dc);
    m_dc = nullptr;
  }

 private:
  HDC m_dc = nullptr;
  HBITMAP m_held = nullptr;
  HGDIOBJ m_original = nullptr;
};
