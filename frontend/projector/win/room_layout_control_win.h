// The room plan's window: class "ROOMLAYOUTCLASSNAME", which dialog templates name. It keeps the
// plan's object, passes it the client size and the left button, and paints its draw steps with
// GDI+ (the label in the default GUI font through GDI).
//
//   CRoomLayoutControlWindow::RegisterControlClass();            // once, at start-up
//   CRoomLayoutControl* plan = CRoomLayoutControlWindow::FromHandle(GetDlgItem(1425));
#pragma once
#include <windows.h>

#include <vector>

#include "foundation/app_data.h"
#include "platform/win/control_impl.h"
#include "projector/room_layout_control.h"

class CRoomLayoutControlWindow : public CWindowsControl, public RoomLayoutCanvas {
 public:
  DECLARE_CONTROL_CLASS(CRoomLayoutControlWindow, L"ROOMLAYOUTCLASSNAME", COLOR_WINDOW)
  // Made at WM_CREATE; the room values are the program's configuration.
  explicit CRoomLayoutControlWindow(HWND hWnd);

  // The plan of a window of this class; null for any other window.
  static CRoomLayoutControl* FromHandle(HWND window);
  CRoomLayoutControl& Plan() { return m_plan; }
  void Repaint() override;

  BEGIN_MSG_MAP(CRoomLayoutControlWindow)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPrintClient)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
  END_MSG_MAP()

 private:
  CRoomLayoutControl m_plan;
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnPrintClient(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }  // the plan fills it all
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
};

// The steps on a device context of a client of the given size.
void PaintRoomLayout(HDC dc, const std::vector<RoomDrawStep>& steps);
