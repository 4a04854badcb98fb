// SelectionWindow: the selection's invisible child of the canvas, which holds the mouse capture
// while the selected objects are dragged and draws their outlines on the overlay meanwhile.
#pragma once
#include <windows.h>

#include "designer/selection.h"
#include "platform/win/window_impl.h"

namespace designer {

class DesignSurface;
class DrawListCanvas;

class SelectionWindow : public CWindowImpl<SelectionWindow> {
 public:
  DECLARE_WND_CLASS_EX(L"VkDesignerSelection", 0, COLOR_WINDOW)

  SelectionWindow(Selection& selection, DesignSurface& surface, DrawListCanvas& canvas)
      : m_selection(selection), m_surface(surface), m_canvas(canvas) {}

  BEGIN_MSG_MAP(SelectionWindow)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
  END_MSG_MAP()

 private:
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);

  Selection& m_selection;
  DesignSurface& m_surface;
  DrawListCanvas& m_canvas;
};

}  // namespace designer
