/*
 * Paints a black view with a grey grid and a white centre cross. The line positions come from
 * CameraGridLines at each paint, so no layout is stored. The frame size is taken from TheAppData
 * once, at creation, and plays no part in the painting.
 */
#include "setup/win/camera_view_control.h"

#include "foundation/app_data.h"

namespace {

constexpr COLORREF kCameraGridGrey = RGB(128, 128, 128);
constexpr COLORREF kCameraCrossWhite = RGB(255, 255, 255);

}  // namespace

LRESULT CCameraViewControl::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  m_frame = CameraFrameForImager(TheAppData.SimulatorImagerType, m_frame);
  m_zoom = 1.0;
  return 0;
}

LRESULT CCameraViewControl::OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&) {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  ::FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  // Nonzero tells Windows that the background is already erased.
  return 1;
}

LRESULT CCameraViewControl::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const int w = client.right, h = client.bottom;
  const CameraGrid grid = CameraGridLines(w, h);
  HPEN grey = ::CreatePen(PS_SOLID, 1, kCameraGridGrey);
  HPEN white = ::CreatePen(PS_SOLID, 1, kCameraCrossWhite);
  // The old pen is kept and selected back before the deletes, because GDI must not delete a
  // selected pen.
  HGDIOBJ old = ::SelectObject(dc, grey);
  // LineTo leaves out its end point, so a line to w still ends on pixel w - 1.
  for (int y : grid.greyRows) {
    ::MoveToEx(dc, 0, y, nullptr);
    ::LineTo(dc, w, y);
  }
  for (int x : grid.greyColumns) {
    ::MoveToEx(dc, x, 0, nullptr);
    ::LineTo(dc, x, h);
  }
  ::SelectObject(dc, white);
  ::MoveToEx(dc, 0, grid.crossY, nullptr);
  ::LineTo(dc, w, grid.crossY);
  ::MoveToEx(dc, grid.crossX, 0, nullptr);
  ::LineTo(dc, grid.crossX, h);
  ::SelectObject(dc, old);
  ::DeleteObject(white);
  ::DeleteObject(grey);
  ::EndPaint(m_hWnd, &ps);
  return 0;
}
