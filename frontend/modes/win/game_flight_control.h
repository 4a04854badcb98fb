// CGameFlightControl: the flight editor's plan of one flight, window class
// "GAMEFLIGHTCLASSNAME" (VK2 registers it with its other controls; dialog templates name it).
// The plan (GameFlightPlan) keeps the points, the selection and the drag; the window hands it
// its mouse and size, paints its draw steps with GDI+ and tells the parent by WM_COMMAND (the
// control's id, the code 1, 2, 4 or 5).
#pragma once
#include <windows.h>

#include "modes/game_flight_plan.h"
#include "modes/win/game_pictures_win.h"
#include "platform/win/control_impl.h"

class CGameFlightControl : public CWindowsControl, private GameFlightPlanWindow {
 public:
  DECLARE_CONTROL_CLASS(CGameFlightControl, L"GAMEFLIGHTCLASSNAME", COLOR_APPWORKSPACE)
  explicit CGameFlightControl(HWND hWnd);

  BEGIN_MSG_MAP(CGameFlightControl)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPrintClient)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouse)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnMouse)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnMouse)
    MESSAGE_HANDLER(WM_DESTROY, OnTaken)
    MESSAGE_HANDLER(WM_SETFOCUS, OnTaken)
  END_MSG_MAP()

  // The object of a window of this class (kept in its user data); null for another window.
  static CGameFlightControl* FromWindow(HWND window);
  GameFlightPlan& Plan() { return m_plan; }

 private:
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnPrintClient(UINT, WPARAM wParam, LPARAM, BOOL&);
  LRESULT OnMouse(UINT message, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnTaken(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
  void PaintInto(HDC dc);

  // GameFlightPlanWindow
  void Notify(int code) override;
  void Repaint() override;
  void CaptureMouse() override { ::SetCapture(m_hWnd); }
  void ReleaseMouse() override { ::ReleaseCapture(); }

  BoxFlightReporter m_reporter;
  GdiplusGamePictures m_pictures;
  GameModeContext m_context;
  GameFlightPlan m_plan;
};
