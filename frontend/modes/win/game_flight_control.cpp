/*
 * Carries a flight plan on screen as a child window. Size and mouse messages go into the plan,
 * which answers through Repaint and Notify: Repaint only marks the window, so a change shows with
 * the next WM_PAINT, while Notify reaches the parent at once. WM_PAINT and WM_PRINTCLIENT share
 * PaintInto, so both draw the same steps.
 */
#include "modes/win/game_flight_control.h"

#include <cwchar>
#include <vector>

#include "foundation/app_data.h"
#include "sessions/win/card_graphics.h"

CGameFlightControl::CGameFlightControl(HWND hWnd)
    : CWindowsControl(hWnd), m_context(TheAppData, m_reporter, m_pictures), m_plan(m_context, *this) {
  EnsureGdiplus();
}

// The class name is compared before the user data is read, because a window of another class may
// keep something else there and the cast could not tell.
CGameFlightControl* CGameFlightControl::FromWindow(HWND window) {
  wchar_t name[64] = {};
  if (window == nullptr || ::GetClassNameW(window, name, 64) == 0 || std::wcscmp(name, L"GAMEFLIGHTCLASSNAME") != 0)
    return nullptr;
  return reinterpret_cast<CGameFlightControl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CGameFlightControl::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  m_plan.OnCreate();
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  m_plan.OnSize(client.right, client.bottom);
  return 0;
}

LRESULT CGameFlightControl::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
  m_plan.OnSize(LOWORD(lParam), HIWORD(lParam));
  return 0;
}

void CGameFlightControl::PaintInto(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  std::vector<DrawStep> steps;
  m_plan.AddPaintSteps(steps, client.right, client.bottom);
  Gdiplus::Graphics graphics(dc);
  static const CardFonts fonts;
  DrawCardSteps(graphics, dc, steps, fonts);
}

LRESULT CGameFlightControl::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  PAINTSTRUCT paint{};
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  PaintInto(dc);
  ::EndPaint(m_hWnd, &paint);
  return 0;
}

LRESULT CGameFlightControl::OnPrintClient(UINT, WPARAM wParam, LPARAM, BOOL&) {
  PaintInto(reinterpret_cast<HDC>(wParam));
  return 0;
}

LRESULT CGameFlightControl::OnMouse(UINT message, WPARAM, LPARAM lParam, BOOL&) {
  // The casts to short keep the sign: with the mouse captured, a drag can leave the window, and a
  // low word of 0xFFFB then means -5, not 65531.
  const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  if (message == WM_MOUSEMOVE)
    m_plan.OnMouseMove(x, y);
  else if (message == WM_LBUTTONDOWN)
    m_plan.OnLButtonDown(x, y);
  else
    m_plan.OnLButtonUp(x, y);
  return 0;
}

// SendMessage returns only when the parent has handled the code, so the parent's handler runs
// inside the plan's own call.
void CGameFlightControl::Notify(int code) {
  const int id = ::GetDlgCtrlID(m_hWnd);
  ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(m_hWnd));
}

void CGameFlightControl::Repaint() { ::InvalidateRect(m_hWnd, nullptr, FALSE); }
