/*
 * Turns the room plan's draw steps into pixels and ties the plan object to its window. Size
 * changes and the left button go to the plan, which is asked for its steps again at each paint.
 * The shapes are drawn first with GDI+ and the labels afterwards with GDI, so labels lie on top
 * wherever they stand in the list. WM_PAINT goes through a memory bitmap, while WM_PRINTCLIENT
 * draws the same steps straight onto the sender's device.
 */
#include "projector/win/room_layout_control_win.h"

#include <windowsx.h>

#include <algorithm>
#include <cwchar>

#include "foundation/controls/win/gdiplus_session.h"

namespace {

constexpr int kRoomLabelGap = 20;  // pixels between the label and its item
constexpr int kRoomLabelPadX = 4, kRoomLabelPadY = 2;

Gdiplus::Color RoomColour(std::uint32_t argb) { return Gdiplus::Color(static_cast<Gdiplus::ARGB>(argb)); }
// A COLORREF holds red in its low byte, the reverse of ARGB, and has no alpha: 0xFF102030 becomes
// 0x00302010.
COLORREF RoomColorRef(std::uint32_t argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

void PaintRoomShape(Gdiplus::Graphics& g, const RoomDrawStep& s) {
  switch (s.op) {
    case RoomDrawOp::kFillRect: {
      Gdiplus::SolidBrush brush(RoomColour(s.argb));
      g.FillRectangle(&brush, s.x, s.y, s.w, s.h);
      break;
    }
    case RoomDrawOp::kFrameRect: {
      Gdiplus::Pen pen(RoomColour(s.argb), 1.0f);
      g.DrawRectangle(&pen, s.x, s.y, s.w, s.h);
      break;
    }
    case RoomDrawOp::kLine: {
      Gdiplus::Pen pen(RoomColour(s.argb), 1.0f);
      // Here w and h are the offset to the line's end, not a size: x 10 with w -4 ends at 6.
      g.DrawLine(&pen, s.x, s.y, s.x + s.w, s.y + s.h);
      break;
    }
    case RoomDrawOp::kHatchRect: {
      if (s.w <= 0 || s.h <= 0) break;
      Gdiplus::HatchBrush brush(Gdiplus::HatchStyleDiagonalCross, RoomColour(s.argb), RoomColour(s.back));
      g.FillRectangle(&brush, s.x, s.y, s.w, s.h);
      break;
    }
    case RoomDrawOp::kFillPolygon: {
      std::vector<Gdiplus::Point> points;
      // The points are a flat list of x, y pairs; the i + 1 test drops an unpaired last number, so
      // five numbers give two points.
      for (size_t i = 0; i + 1 < s.points.size(); i += 2) points.emplace_back(s.points[i], s.points[i + 1]);
      Gdiplus::SolidBrush brush(RoomColour(s.argb));
      g.FillPolygon(&brush, points.data(), static_cast<INT>(points.size()));
      break;
    }
    case RoomDrawOp::kFillEllipse: {
      Gdiplus::SolidBrush brush(RoomColour(s.argb));
      g.FillEllipse(&brush, s.x, s.y, s.w, s.h);
      break;
    }
    case RoomDrawOp::kLabel:
      break;  // through GDI afterwards
  }
}

// The label's box centred on its item and kept inside the client, 20 pixels above or below it.
void PaintRoomLabel(HDC dc, const RoomDrawStep& s) {
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  GetTextExtentPoint32W(dc, s.text.GetString(), s.text.GetLength(), &size);
  const int width = size.cx + 2 * kRoomLabelPadX, height = size.cy + 2 * kRoomLabelPadY;
  // For a label, x is the centre and w the right limit. With x 190, w 200 and a 60 pixel box, 160
  // is pulled back to 140. A box wider than the limit starts at 0, so the text's beginning stays
  // visible.
  const int left = std::max(0, std::min(s.x - width / 2, s.w - width));
  // The gap runs to the box's top edge in both cases: an item at y 100 puts it at 80 or 120.
  const int top = s.above ? s.y - kRoomLabelGap : s.y + kRoomLabelGap;
  RECT box{left, top, left + width, top + height};
  HBRUSH fill = CreateSolidBrush(RoomColorRef(s.argb));
  HBRUSH frame = CreateSolidBrush(RoomColorRef(s.back));
  FillRect(dc, &box, fill);
  FrameRect(dc, &box, frame);
  DeleteObject(fill);
  DeleteObject(frame);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 0));
  TextOutW(dc, left + kRoomLabelPadX, top + kRoomLabelPadY, s.text.GetString(), s.text.GetLength());
  // The device belongs to the caller, so its colour, mode and font are put back; the stock font
  // needs no deleting.
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

}  // namespace

void PaintRoomLayout(HDC dc, const std::vector<RoomDrawStep>& steps) {
  if (vk::controls::EnsureGdiplusStarted()) {
    // This block ends the Graphics object before GDI draws on the same device, so the shapes are
    // complete beneath the labels. If GDI+ did not start, the labels are still drawn.
    Gdiplus::Graphics g(dc);
    for (const RoomDrawStep& s : steps) PaintRoomShape(g, s);
  }
  for (const RoomDrawStep& s : steps)
    if (s.op == RoomDrawOp::kLabel) PaintRoomLabel(dc, s);
}

CRoomLayoutControlWindow::CRoomLayoutControlWindow(HWND hWnd) : CWindowsControl(hWnd), m_plan(TheAppData, *this) {
  RECT client{};
  ::GetClientRect(hWnd, &client);
  m_plan.Resize(client.right, client.bottom);
}

CRoomLayoutControl* CRoomLayoutControlWindow::FromHandle(HWND window) {
  wchar_t name[64] = L"";
  // The class is checked before the user data is read, because another class may keep anything
  // there and the cast would accept it.
  if (window == nullptr || ::GetClassNameW(window, name, 64) == 0 || std::wcscmp(name, L"ROOMLAYOUTCLASSNAME") != 0)
    return nullptr;
  auto* control = reinterpret_cast<CRoomLayoutControlWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  return control != nullptr ? &control->m_plan : nullptr;
}

void CRoomLayoutControlWindow::Repaint() {
  if (m_hWnd != nullptr) InvalidateRect(nullptr, FALSE);
}

// Painted into a bitmap first: the hatch and the shapes do not flicker.
LRESULT CRoomLayoutControlWindow::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  GetClientRect(&client);
  HDC memory = CreateCompatibleDC(dc);
  // A client with no width or height still gets a bitmap of at least one pixel each way.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
  HGDIOBJ old = SelectObject(memory, bitmap);
  PaintRoomLayout(memory, m_plan.Paint());
  BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted properly while it is selected, so the old one goes back first.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ::EndPaint(m_hWnd, &ps);
  return 0;
}

LRESULT CRoomLayoutControlWindow::OnPrintClient(UINT, WPARAM wParam, LPARAM, BOOL&) {
  PaintRoomLayout(reinterpret_cast<HDC>(wParam), m_plan.Paint());
  return 0;
}

LRESULT CRoomLayoutControlWindow::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
  // The plan takes the new size before the repaint is asked for, so the next steps are made for
  // it.
  m_plan.Resize(LOWORD(lParam), HIWORD(lParam));
  Repaint();
  return 0;
}

LRESULT CRoomLayoutControlWindow::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
  // The signed macros matter when the mouse is captured outside the client: -5 arrives as 0xFFFB,
  // which LOWORD would read as 65531.
  m_plan.OnLButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  return 0;
}

LRESULT CRoomLayoutControlWindow::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&) {
  m_plan.OnLButtonUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  return 0;
}
