// The measuring tool's window over the course designer's plan: it takes the mouse, keeps the
// points in layout coordinates (MeasurementTool) and draws the distance and the angle onto
// the plan with GDI+.
//
//   MeasurementWindow* w = new MeasurementWindow;        // deleted with its window
//   w->Create(overlay, &canvasRect, nullptr, 0, 0, 0, static_cast<MeasurementHost*>(&plan));
//   ... WM_USER+17 (kMeasurementEnd) at the host's end window: destroy it.
#pragma once
#include <memory>

#include "foundation/controls/measurement_tool.h"
#include "platform/win/window_impl.h"

enum MeasurementMessage {
  kMeasurementSetRect = WM_USER + 1,  // lParam: the RECT the window moves to (the plan's coordinates)
  kMeasurementEnd = WM_USER + 17,     // posted to the host's end window (wParam 0, lParam 0)
};

// The plan the window measures on, and the window that ends the tool (the tool panel).
class MeasurementHost : public MeasurementPlan {
 public:
  virtual HWND GetEndNotifyWindow() = 0;

 protected:
  ~MeasurementHost() = default;
};

class MeasurementWindow
    : public CWindowImpl<MeasurementWindow, CWindow, CWinTraits<WS_CHILD | WS_VISIBLE, WS_EX_TRANSPARENT>> {
 public:
  // No background brush: the plan shows through.
  DECLARE_WND_CLASS_EX(L"VkMeasurementWindow", CS_HREDRAW | CS_VREDRAW, -1)

  MeasurementWindow() = default;
  ~MeasurementWindow() override = default;
  MeasurementWindow(const MeasurementWindow&) = delete;
  MeasurementWindow& operator=(const MeasurementWindow&) = delete;

  bool IsFinished() const { return m_tool && m_tool->IsFinished(); }
  const MeasurementTool* Tool() const { return m_tool.get(); }
  // Windows made with new: the object goes with its window.
  void DeleteWithWindow() { m_deleteWithWindow = true; }

  BEGIN_MSG_MAP(MeasurementWindow)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(kMeasurementSetRect, OnSetRect)
  END_MSG_MAP()

 protected:
  void OnFinalMessage(HWND) override {
    if (m_deleteWithWindow) delete this;
  }

 private:
  MeasurementHost* m_host = nullptr;
  std::unique_ptr<MeasurementTool> m_tool;
  bool m_deleteWithWindow = false;

  void Apply(int actions);
  LRESULT OnCreate(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSetRect(UINT, WPARAM, LPARAM lParam, BOOL&);
};
