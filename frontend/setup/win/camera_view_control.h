// CCameraViewControl: the imager view control of window class "CAMERAVIEWCLASSNAME", the field
// other set-up dialogs draw an imager's view on: black, with a grey measuring grid every ten
// pixels out from the centre and a white centre cross. Start-up registers the class with the
// program's other controls; a dialog template naming the class gets one control object per window.
#pragma once
#include <windows.h>

#include "platform/win/control_impl.h"
#include "setup/camera_grid.h"

class CCameraViewControl : public CWindowsControl {
 public:
  DECLARE_CONTROL_CLASS(CCameraViewControl, L"CAMERAVIEWCLASSNAME", COLOR_APPWORKSPACE)
  explicit CCameraViewControl(HWND hWnd) : CWindowsControl(hWnd) {}

  // The open unit's imager frame, chosen at creation; the zoom the view is drawn at.
  CameraFrameSize Frame() const { return m_frame; }
  double Zoom() const { return m_zoom; }

  BEGIN_MSG_MAP(CCameraViewControl)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_SIZE, OnNoAction)
    MESSAGE_HANDLER(WM_SETFOCUS, OnNoAction)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnNoAction)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
  END_MSG_MAP()

 private:
  CameraFrameSize m_frame;  // 0 x 0 until a known imager type chooses it
  double m_zoom = 1.0;

  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
  // Size and focus change nothing the control draws.
  LRESULT OnNoAction(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
};
