// The test server's pictures: a window painted into memory (never read from the screen, where
// other windows may lie) and written as a bitmap file to be looked at.
#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/core/cstring.h"

// A top-down 32-bit bitmap of the size, selected into a memory device for painting into; `bits`
// stays null when the bitmap could not be made.
class FrameReportBitmap {
 public:
  FrameReportBitmap(int width, int height);
  ~FrameReportBitmap();
  FrameReportBitmap(const FrameReportBitmap&) = delete;
  FrameReportBitmap& operator=(const FrameReportBitmap&) = delete;

  // The pixels as 0x00RRGGBB, rows top first, once what was painted is flushed.
  const std::uint32_t* Pixels() const;
  // The bitmap as a ".bmp" file; false when it could not be written whole.
  bool Write(const CString& path) const;

  const int width, height;
  HDC dc = nullptr;
  std::uint32_t* bits = nullptr;

 private:
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
  BITMAPINFOHEADER m_header{};
};
