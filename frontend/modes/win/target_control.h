// The ring-target control, window class "TARGETCONTROLCLASSNAME": a ten-ring face filling the
// window and the hits on it (RingTargetFace), drawn with GDI+. Dialog templates name the class;
// VK2 registers it at start.
#pragma once
#include <windows.h>

#include "modes/ring_target.h"
#include "platform/win/control_impl.h"

class CTargetControl : public CWindowsControl {
 public:
  DECLARE_CONTROL_CLASS(CTargetControl, L"TARGETCONTROLCLASSNAME", COLOR_APPWORKSPACE)
  explicit CTargetControl(HWND hWnd);

  BEGIN_MSG_MAP(CTargetControl)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPrintClient)
  END_MSG_MAP()

  // The object of a control window of this class; null for another window.
  static CTargetControl* FromWindow(HWND window);

  // A hit at (x, y) pixels from the centre. With repaint the control is drawn again at once
  // (without an erase); without, the hit shows at the next paint.
  void AddHit(int x, int y, bool repaint);
  void ClearHits(bool repaint);
  const RingTargetFace& Face() const { return m_face; }

 private:
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnPrintClient(UINT, WPARAM, LPARAM, BOOL&);
  void PaintFace(HDC dc);
  void Repaint();

  RingTargetFace m_face;
};
