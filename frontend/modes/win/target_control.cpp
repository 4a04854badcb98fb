/*
 * Keeps a ring face with its hits and paints it on black. Size and hits go into m_face, which
 * yields draw steps, and PaintFace renders those with GDI+ for the screen and for a caller's
 * device context alike.
 */
#include "modes/win/target_control.h"

#include <cwchar>
#include <vector>

#include "sessions/win/card_graphics.h"

CTargetControl::CTargetControl(HWND hWnd) : CWindowsControl(hWnd) { EnsureGdiplus(); }

CTargetControl* CTargetControl::FromWindow(HWND window) {
  wchar_t name[64] = {};
  // The class name is checked before the user data is read, since another class may keep anything
  // there and the cast would accept it.
  if (window == nullptr || ::GetClassNameW(window, name, 64) == 0 ||
      std::wcscmp(name, L"TARGETCONTROLCLASSNAME") != 0) {
    return nullptr;
  }
  return reinterpret_cast<CTargetControl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

void CTargetControl::AddHit(int x, int y, bool repaint) {
  m_face.AddHit(x, y);
  if (repaint) Repaint();
}

void CTargetControl::ClearHits(bool repaint) {
  m_face.ClearHits();
  if (repaint) Repaint();
}

// UpdateWindow has WM_PAINT handled before this returns, without waiting for the message queue.
void CTargetControl::Repaint() {
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}

LRESULT CTargetControl::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  m_face.Resize(client.right - client.left, client.bottom - client.top);
  return 0;
}

LRESULT CTargetControl::OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  return 1;
}

LRESULT CTargetControl::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  PAINTSTRUCT paint{};
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  PaintFace(dc);
  ::EndPaint(m_hWnd, &paint);
  return 0;
}

// The face into a device context of the caller's (a printed copy of the window).
LRESULT CTargetControl::OnPrintClient(UINT, WPARAM wParam, LPARAM, BOOL&) {
  // No background erase need precede this message, so the black ground is filled here.
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  HDC dc = reinterpret_cast<HDC>(wParam);
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  PaintFace(dc);
  return 0;
}

void CTargetControl::PaintFace(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  std::vector<DrawStep> steps;
  m_face.AddPaintSteps(steps, client.right - client.left, client.bottom - client.top);
  Gdiplus::Graphics graphics(dc);
  // Built at the first paint, after the constructor's EnsureGdiplus, and then shared by all
  // controls of this class.
  static const CardFonts fonts;
  DrawCardSteps(graphics, dc, steps, fonts);
}
