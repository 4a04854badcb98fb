/*
 * Keeps a picture in memory that GDI paints through `dc` and the program reads through `bits`,
 * then saves it as a file. The constructor fills one header that serves both to create the bitmap
 * and to describe it in the file, so the two layouts cannot differ.
 */
#include "app/win/frame_report_bitmap.h"

FrameReportBitmap::FrameReportBitmap(int w, int h) : width(w), height(h) {
  m_header.biSize = sizeof m_header;
  m_header.biWidth = w;
  // A negative height makes row 0 the top row; a positive one would store the picture bottom up.
  m_header.biHeight = -h;
  m_header.biPlanes = 1;
  m_header.biBitCount = 32;
  m_header.biCompression = BI_RGB;
  dc = CreateCompatibleDC(nullptr);
  if (w <= 0 || h <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader = m_header;
  void* pixels = nullptr;
  m_bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (m_bitmap == nullptr || pixels == nullptr) return;
  bits = static_cast<std::uint32_t*>(pixels);
  m_old = SelectObject(dc, m_bitmap);
}

FrameReportBitmap::~FrameReportBitmap() {
  // A bitmap still selected into a device context cannot be deleted, so the old one goes back
  // first.
  if (m_old != nullptr) SelectObject(dc, m_old);
  if (m_bitmap != nullptr) DeleteObject(m_bitmap);
  DeleteDC(dc);
}

const std::uint32_t* FrameReportBitmap::Pixels() const {
  // GDI may batch drawing calls; without the flush the memory could lack the last ones.
  GdiFlush();
  return bits;
}

bool FrameReportBitmap::Write(const CString& path) const {
  if (bits == nullptr) return false;
  GdiFlush();
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  // Rows of 32-bit pixels need no padding: 640 x 480 gives 1,228,800 bytes, starting at offset 14
  // + 40 = 54.
  const DWORD size = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
  file.bfSize = file.bfOffBits + size;
  HANDLE out = CreateFileW(path.GetString(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(out, &file, sizeof file, &written, nullptr) != FALSE;
  ok = ok && WriteFile(out, &m_header, sizeof m_header, &written, nullptr) != FALSE;
  ok = ok && WriteFile(out, bits, size, &written, nullptr) != FALSE && written == size;
  CloseHandle(out);
  return ok;
}
