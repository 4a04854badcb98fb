/*
 * Carries out a text table's measuring and drawing on the device context it was given, which it
 * neither owns nor releases. Text, lines and result boxes go through GDI, while the translucent
 * background and the images go to panel_drawing. Pens, brushes and fonts are put back after each
 * call, but text and background colours stay as last set. The pop-up window at the end is separate
 * and paints itself.
 */
#include "text_table_gdi.h"

#include "panel_drawing.h"

namespace {

RECT ToRect(const TableRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

// The rectangle goes in with the wrapping width and comes back fitted to the text, with nothing
// drawn. Lines break by words here, so DrawText needs DT_WORDBREAK in its format to break them
// alike. A null font means the one already in the device context.
void GdiTextTableDevice::MeasureText(void* font, const CString& text, TableRect& rect) {
  RECT r = ToRect(rect);
  HGDIOBJ old = font ? ::SelectObject(m_dc, static_cast<HFONT>(font)) : nullptr;
  ::DrawTextW(m_dc, text.GetString(), text.GetLength(), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  if (old) ::SelectObject(m_dc, old);
  rect = TableRect{r.left, r.top, r.right, r.bottom};
}

void GdiTextTableDevice::DrawText(void* font, const CString& text, const TableRect& rect, unsigned format,
                                  std::uint32_t colour) {
  RECT r = ToRect(rect);
  HGDIOBJ old = font ? ::SelectObject(m_dc, static_cast<HFONT>(font)) : nullptr;
  ::SetTextColor(m_dc, colour);
  ::SetBkMode(m_dc, TRANSPARENT);
  ::DrawTextW(m_dc, text.GetString(), text.GetLength(), &r, format | DT_NOPREFIX);
  if (old) ::SelectObject(m_dc, old);
}

void GdiTextTableDevice::FillBackground(const TableRect& rect) {
  // This colour is ARGB, not a COLORREF: alpha 0xC0 is 192 of 255, so about a quarter of what lies
  // beneath shows through.
  panel_drawing::FillRoundedRect(m_dc, ToRect(rect), 10, 0xC0404040);
}

void GdiTextTableDevice::FillShading(const TableRect& rect) {
  RECT r = ToRect(rect);
  ::FillRect(m_dc, &r, static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
}

void GdiTextTableDevice::Line(int x1, int y1, int x2, int y2, std::uint32_t colour) {
  HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = ::SelectObject(m_dc, pen);
  ::MoveToEx(m_dc, x1, y1, nullptr);
  ::LineTo(m_dc, x2, y2);
  ::SelectObject(m_dc, old);
  ::DeleteObject(pen);
}

void GdiTextTableDevice::Frame(const TableRect& rect, std::uint32_t colour) {
  HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ oldPen = ::SelectObject(m_dc, pen);
  // The hollow brush keeps Rectangle from painting over what is already inside the frame.
  HGDIOBJ oldBrush = ::SelectObject(m_dc, ::GetStockObject(NULL_BRUSH));
  ::Rectangle(m_dc, rect.left, rect.top, rect.right, rect.bottom);
  ::SelectObject(m_dc, oldBrush);
  ::SelectObject(m_dc, oldPen);
  ::DeleteObject(pen);
}

// The marks are opaque: plain GDI draws them as GDI+ would, at a fraction of the cost per box.
void GdiTextTableDevice::ResultBox(int x, int y, int n, wchar_t mark) {
  HPEN black = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = ::SelectObject(m_dc, black);
  HGDIOBJ oldBrush = ::SelectObject(m_dc, ::GetStockObject(WHITE_BRUSH));
  ::Rectangle(m_dc, x, y, x + n, y + n);
  ::SelectObject(m_dc, oldBrush);
  // For n = 13 the inner size is 8 and a half is 3: a full mark covers pixels 3 to 10 of the box,
  // the halves 3 to 5 and 8 to 10, with two white pixels between them.
  const int l = x + 3, t = y + 3, inner = n - 5, half = n / 2 - 3;
  const COLORREF green = RGB(0x00, 0xC0, 0x18), red = RGB(0xC0, 0x00, 0x00);
  // An opaque ExtTextOut without text fills the rectangle with the background colour, so no brush
  // has to be made.
  auto fill = [&](int left, int right, COLORREF colour) {
    const RECT r{left, t, right, t + inner};
    ::SetBkColor(m_dc, colour);
    ::ExtTextOutW(m_dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  };
  switch (mark) {
    case L'/':
      fill(l, l + inner, green);
      break;
    case L'0':
    case L'x': {
      // LineTo leaves out its end point, so both strokes aim one pixel past the mark's last one.
      // The black pen is selected again before the red one is deleted.
      HPEN pen = ::CreatePen(PS_SOLID, 1, red);
      ::SelectObject(m_dc, pen);
      ::MoveToEx(m_dc, l, t, nullptr);
      ::LineTo(m_dc, l + inner, t + inner);
      ::MoveToEx(m_dc, l + inner - 1, t, nullptr);
      ::LineTo(m_dc, l - 1, t + inner);
      ::SelectObject(m_dc, black);
      ::DeleteObject(pen);
      break;
    }
    case L'1':
      fill(l, l + half, green);
      fill(l + inner - half, l + inner, red);
      break;
    case L'2':
      fill(l, l + half, red);
      fill(l + inner - half, l + inner, green);
      break;
    // Other marks leave the white box empty.
    default:
      break;
  }
  ::SelectObject(m_dc, oldPen);
  ::DeleteObject(black);
}

bool GdiTextTableDevice::ImageSize(const CString& path, int& width, int& height) {
  return panel_drawing::ImageSize(path, width, height);
}

void GdiTextTableDevice::DrawImage(const CString& path, const TableRect& rect) {
  // The result is dropped: an image that cannot be read leaves its place unpainted.
  panel_drawing::DrawImage(m_dc, path, rect.left, rect.top, rect.Width(), rect.Height());
}

CInfoPopupWindow::CInfoPopupWindow() {
  // The function is looked up at run time, and the pointer stays null if it is not found.
  // GetModuleHandle adds no reference, so there is nothing to free.
  if (HMODULE user = ::GetModuleHandleW(L"User32.dll"))
    m_setLayered = reinterpret_cast<SetLayeredWindowAttributesProc>(
        reinterpret_cast<void*>(::GetProcAddress(user, "SetLayeredWindowAttributes")));
}

LRESULT CInfoPopupWindow::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  PAINTSTRUCT ps;
  // BeginPaint also validates the window; without it WM_PAINT would keep coming.
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT r{};
  ::GetClientRect(m_hWnd, &r);
  HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
  ::FillRect(dc, &r, red);
  ::DeleteObject(red);
  ::SetBkMode(dc, TRANSPARENT);
  ::DrawTextW(dc, L"Testing testing...", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  ::EndPaint(m_hWnd, &ps);
  return 0;
}
