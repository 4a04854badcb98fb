/*
 * Turns a page's item list into GDI calls on a printer's device context. StartDocument opens the
 * job and gives the geometry the page size and resolution, PrintPage draws one page's items
 * between StartPage and EndPage, and EndDocument or Abort closes the job. m_started tells whether
 * a job is open, so closing it twice does no harm. The order of items matters: a font, colour or
 * viewport item affects the items after it.
 */
#include "results/win/report_printer.h"

#include "foundation/controls/win/gdiplus_session.h"

BOOL CALLBACK PrintAbortProc(HDC, int) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return TRUE;
}

ReportPrinter::ReportPrinter(const PRINTDLGW& dialog, const wchar_t* documentName)
    : m_dc(dialog.hDC), m_name(documentName != nullptr ? documentName : L"") {}

ReportPrinter::~ReportPrinter() {
  Abort();
  if (m_font != nullptr) DeleteObject(m_font);
  if (m_brush != nullptr) DeleteObject(m_brush);
}

bool ReportPrinter::StartDocument(int flags) {
  DOCINFOW info{};
  info.cbSize = sizeof info;
  info.lpszDocName = m_name.GetString();
  if (m_dc == nullptr || StartDocW(m_dc, &info) <= 0) return false;
  m_started = true;
  SetAbortProc(m_dc, PrintAbortProc);
  const int resolution = GetDeviceCaps(m_dc, LOGPIXELSY);
  if ((flags & 1) != 0) {
    m_geometry.SetPage(GetDeviceCaps(m_dc, PHYSICALWIDTH), GetDeviceCaps(m_dc, PHYSICALHEIGHT),
                       GetDeviceCaps(m_dc, PHYSICALOFFSETX), GetDeviceCaps(m_dc, PHYSICALOFFSETY), resolution);
  } else {
    m_geometry.SetPage(GetDeviceCaps(m_dc, HORZRES), GetDeviceCaps(m_dc, VERTRES), 0, 0, resolution);
  }
  return true;
}

bool ReportPrinter::PrintPage(const PageItemList& page) {
  if (!m_started) return false;
  if (StartPage(m_dc) <= 0) {
    Abort();
    return false;
  }
  // A page starts with a black brush, so a colour set on one page does not reach the next. m_font
  // is not reset, so the last font chosen carries over.
  if (m_brush != nullptr) DeleteObject(m_brush);
  m_brush = CreateSolidBrush(RGB(0, 0, 0));
  HGDIOBJ pen = SelectObject(m_dc, GetStockObject(BLACK_PEN));
  for (const PageItem& item : page.Items()) DrawItem(item);
  SelectObject(m_dc, pen);
  DeleteObject(m_brush);
  m_brush = nullptr;
  if (EndPage(m_dc) <= 0) {
    Abort();
    return false;
  }
  return true;
}

bool ReportPrinter::EndDocument() {
  if (!m_started) return false;
  // m_started is still true when EndDoc fails; Abort relies on that to call AbortDoc.
  if (EndDoc(m_dc) <= 0) {
    Abort();
    return false;
  }
  m_started = false;
  return true;
}

void ReportPrinter::Abort() {
  if (m_started) AbortDoc(m_dc);
  m_started = false;
}

void ReportPrinter::DrawItem(const PageItem& item) {
  const DeviceRect r = m_geometry.Place(item);
  const int page = m_geometry.PageHeight();
  switch (item.kind) {
    case kPageFont: {
      // The old font can be deleted here because text items select the previous font back after
      // drawing; a GDI font must not be deleted while it is selected.
      if (m_font != nullptr) DeleteObject(m_font);
      LOGFONTW font{};
      GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
      font.lfHeight = m_geometry.FontHeight(item.size);
      font.lfWidth = 0;
      font.lfWeight = item.value == 1 ? FW_NORMAL : FW_BOLD;
      m_font = CreateFontIndirectW(&font);
      break;
    }
    case kPageColour:
      // The colour applies to fills and to the frame of a text box. Text, lines and the other
      // outlines do not use m_brush.
      if (m_brush != nullptr) DeleteObject(m_brush);
      m_brush = CreateSolidBrush(static_cast<COLORREF>(item.value));
      break;
    case kPageBeginViewport:
      m_geometry.BeginViewport(item);
      break;
    case kPageEndViewport:
      m_geometry.EndViewport();
      break;
    case kPageRectangle:
    case kPageBox:
    case kPageFrame: {
      const RECT frame{r.x, r.y, r.x + r.w, r.y + r.h};
      FrameRect(m_dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      break;
    }
    case kPageTextBox:
    case kPageText: {
      RECT box{r.x, r.y, r.x + r.w, r.y + r.h};
      if (item.kind == kPageTextBox) {
        // The frame starts 2 units left of and 3 above the item, while its text is inset by 5 on
        // both sides. With x 100 and w 200 the frame spans 98 to 300 and the text 105 to 295.
        const RECT frame{r.x - 2, r.y - 3, r.x + r.w, r.y + r.h};
        FrameRect(m_dc, &frame, m_brush);
        box.left += 5;
        box.right -= 5;
      }
      // Checked after the frame is drawn, so an empty text box still shows its border.
      if (item.text.IsEmpty()) break;
      HGDIOBJ old = m_font != nullptr ? SelectObject(m_dc, m_font) : nullptr;
      TEXTMETRICW metrics{};
      GetTextMetricsW(m_dc, &metrics);
      // The metrics are those of the selected font, so SelectObject has to come first. With box
      // top 500, page height 7000 and internal leading 10, the text starts at 500 + 7 + 10 = 517.
      const int top = box.top + page / 1000 + metrics.tmInternalLeading;
      RECT text{box.left, top, box.right, top + (box.bottom - box.top) - 3};
      SetBkMode(m_dc, TRANSPARENT);
      const UINT align = item.value == kPageAlignCentre  ? DT_CENTER
                         : item.value == kPageAlignRight ? DT_RIGHT
                                                         : DT_LEFT;
      CString copy = item.text;
      DrawTextW(m_dc, copy.GetBuffer(copy.GetLength()), copy.GetLength(), &text, align | DT_SINGLELINE | DT_NOPREFIX);
      copy.ReleaseBuffer();
      if (old != nullptr) SelectObject(m_dc, old);
      break;
    }
    case kPageLine:
      MoveToEx(m_dc, r.x, r.y, nullptr);
      LineTo(m_dc, r.x + r.w, r.y + r.h);
      break;
    case kPageFilledRectangle: {
      const RECT fill{r.x, r.y, r.x + r.w, r.y + r.h};
      FillRect(m_dc, &fill, m_brush);
      break;
    }
    case kPageImage:
      DrawImage(m_dc, item.text, r.x, r.y, r.w, r.h);
      break;
    case kPageEllipse:
    case kPageCircle: {
      // x and y are the centre, w and h the radii; a circle uses w for both. Centre 400, 300 with
      // w 50 spans 350 to 450 across and 250 to 350 down.
      const int rh = item.kind == kPageCircle ? r.w : r.h;
      SelectObject(m_dc, GetStockObject(NULL_BRUSH));
      SelectObject(m_dc, GetStockObject(BLACK_PEN));
      Ellipse(m_dc, r.x - r.w, r.y - rh, r.x + r.w, r.y + rh);
      break;
    }
    case kPageFilledEllipse:
    case kPageFilledCircle: {
      const int rh = item.kind == kPageFilledCircle ? r.w : r.h;
      HGDIOBJ brush = SelectObject(m_dc, m_brush);
      HGDIOBJ pen = SelectObject(m_dc, GetStockObject(NULL_PEN));
      Ellipse(m_dc, r.x - r.w, r.y - rh, r.x + r.w, r.y + rh);
      // Both are put back: a later colour item deletes m_brush, which must not be selected then,
      // and later lines need the black pen that PrintPage selected.
      SelectObject(m_dc, brush);
      SelectObject(m_dc, pen);
      break;
    }
    default:
      break;
  }
}

void ReportPrinter::DrawImage(HDC dc, const wchar_t* path, int x, int y, int width, int height) {
  // GDI+ must be running before a Bitmap is constructed. If it cannot start or the picture cannot
  // be loaded, the picture is left out and the page goes on.
  if (!vk::controls::EnsureGdiplusStarted()) return;
  Gdiplus::Bitmap image(path);
  if (image.GetLastStatus() != Gdiplus::Ok) return;
  HBITMAP bitmap = nullptr;
  // Transparent parts are blended onto white. The bitmap handle now belongs to this function,
  // which deletes it once it is no longer selected in the memory context.
  if (image.GetHBITMAP(Gdiplus::Color(255, 255, 255, 255), &bitmap) != Gdiplus::Ok || bitmap == nullptr) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  StretchBlt(dc, x, y, width, height, memory, 0, 0, static_cast<int>(image.GetWidth()),
             static_cast<int>(image.GetHeight()), SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
}
