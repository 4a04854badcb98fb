// CInsetViewToolWindow: the floating tool window that holds the inset view (the stand view). It
// hides instead of closing, passes the focus to the view, and remembers for the whole process
// (not saved) where it was last moved and whether it was last shown, so that reopening the inset
// view brings it back as the shooter left it.
//
//   CInsetViewToolWindow tool;
//   tool.CreateFor(frame, mainView, RootText(20));      // 360 x 240, at its last place
//   view.Create(tool, ...);  tool.SetView(view);
//   if (CInsetViewToolWindow::LastShown()) tool.ShowWindow(SW_SHOWNOACTIVATE);
#pragma once
#include <windows.h>

#include "platform/win/window_impl.h"

class CInsetViewToolWindow : public CWindowImpl<CInsetViewToolWindow> {
 public:
  DECLARE_WND_CLASS_EX(L"VkInsetViewToolWindow", CS_HREDRAW | CS_VREDRAW, COLOR_BTNFACE)
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 240;
  static constexpr int kBelowViewTop = 156;

  CInsetViewToolWindow() = default;
  ~CInsetViewToolWindow() override;
  CInsetViewToolWindow(const CInsetViewToolWindow&) = delete;
  CInsetViewToolWindow& operator=(const CInsetViewToolWindow&) = delete;

  // Where the window opens: the last place it was moved to when its left is 1 or more, otherwise
  // with its right edge at the main view's right edge, 156 pixels below the view's top.
  static RECT PlaceFor(const RECT& mainViewOnScreen);
  // A hidden pop-up tool window with the caption, owned by `owner`.
  HWND CreateFor(HWND owner, HWND mainView, const wchar_t* caption);

  void SetView(HWND view);
  HWND GetView() const { return m_view; }

  // The process-wide memory of the last place and shown state (0, 0 and false at first).
  static POINT LastPosition() { return s_position; }
  static bool LastShown() { return s_shown; }
  static void ForgetLastPlace();

  BEGIN_MSG_MAP(CInsetViewToolWindow)
    MESSAGE_HANDLER(WM_MOVE, OnMove)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    MESSAGE_HANDLER(WM_CLOSE, OnClose)
    MESSAGE_HANDLER(WM_SHOWWINDOW, OnShowWindow)
  END_MSG_MAP()

 private:
  HWND m_view = nullptr;

  static POINT s_position;
  static bool s_shown;

  void FitView();
  LRESULT OnMove(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnShowWindow(UINT, WPARAM, LPARAM, BOOL&);
};
