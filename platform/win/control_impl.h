// The program's own controls as ordinary window classes that dialog templates can name.
//
//   class CTargetControl : public CWindowsControl {
//   public:
//       DECLARE_CONTROL_CLASS(CTargetControl, L"TARGETCONTROLCLASSNAME", COLOR_APPWORKSPACE)
//       explicit CTargetControl(HWND hWnd) : CWindowsControl(hWnd) {}
//       BEGIN_MSG_MAP(CTargetControl)
//           MESSAGE_HANDLER(WM_PAINT, OnPaint)
//       END_MSG_MAP()
//   };
//   CTargetControl::RegisterControlClass();   // once at start-up; later calls return the atom
//
// CWindowsControlImpl<T> is the window procedure of such a class. The control object is
// created at WM_CREATE with its window handle, kept in GWLP_USERDATA and deleted at
// WM_NCDESTROY; messages before WM_CREATE, and those the map does not take, go to the class's
// procedure for unhandled messages (the system default, or the superclassed class's own).
// An object whose window is destroyed from inside one of its own handlers is deleted only
// when that handler has returned.
#pragma once
#include <windows.h>

#include <new>
#include <vector>

#include "platform/win/msg_map.h"
#include "platform/win/window.h"
#include "platform/win/window_impl.h"

// One static record per control class: the window-class description, the class to superclass
// (none for the program's controls), the procedure for unhandled messages, the cursor, the atom.
using CControlClassRecord = CWndClassInfo;

namespace vk::win {
// A handler of a control object running on this thread; the frames of one thread chain from
// the innermost outwards (control_impl.cpp).
struct ControlFrame {
  void* object = nullptr;
  bool windowGone = false;  // the object's window was destroyed while this handler ran
  ControlFrame* outer = nullptr;
};
void EnterControl(ControlFrame& frame, void* object);
// Leaves the innermost frame; true when the object must be deleted now: its window went while
// one of its handlers ran, and none of them is still running.
bool LeaveControl(ControlFrame& frame);
bool IsInControl(void* object);
// The object's window is gone while a handler of it runs: the last one to leave deletes it.
void MarkControlDeleted(void* object);
}  // namespace vk::win

// Base of the control object classes: the window and the map.
class CWindowsControl : public CWindow, public CMessageMap {
 public:
  explicit CWindowsControl(HWND hWnd) : CWindow(hWnd) {}
  virtual ~CWindowsControl() = default;
};

template <class T>
LRESULT CALLBACK CWindowsControlImpl(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  WNDPROC unhandled = T::GetControlClass().pWndProc;
  if (!unhandled) unhandled = ::DefWindowProcW;
  T* object = reinterpret_cast<T*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (!object) {
    if (uMsg != WM_CREATE) return ::CallWindowProcW(unhandled, hWnd, uMsg, wParam, lParam);
    object = new (std::nothrow) T(hWnd);
    ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    if (!object) return ::CallWindowProcW(unhandled, hWnd, uMsg, wParam, lParam);
  } else if (uMsg == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
    if (vk::win::IsInControl(object))
      vk::win::MarkControlDeleted(object);
    else
      delete object;
    return ::CallWindowProcW(unhandled, hWnd, uMsg, wParam, lParam);
  }
  LRESULT result = 0;
  vk::win::ControlFrame frame;
  vk::win::EnterControl(frame, object);
  BOOL handled = object->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, result, 0);
  if (vk::win::LeaveControl(frame)) {
    delete object;  // its window went while its handler ran
    return handled ? result : 0;
  }
  return handled ? result : ::CallWindowProcW(unhandled, hWnd, uMsg, wParam, lParam);
}

// In a control object class: its class record and the registration function.
#define DECLARE_CONTROL_CLASS(theClass, className, backgroundColor)                                             \
  static CControlClassRecord& GetControlClass() {                                                               \
    static CControlClassRecord record = {                                                                       \
        {sizeof(WNDCLASSEXW), 0, CWindowsControlImpl<theClass>, 0, 0, nullptr, nullptr, nullptr,                \
         reinterpret_cast<HBRUSH>(static_cast<INT_PTR>((backgroundColor) + 1)), nullptr, (className), nullptr}, \
        nullptr,                                                                                                \
        nullptr,                                                                                                \
        MAKEINTRESOURCEW(32512) /* the arrow */,                                                                \
        TRUE,                                                                                                   \
        0,                                                                                                      \
        L""};                                                                                                   \
    return record;                                                                                              \
  }                                                                                                             \
  static ATOM RegisterControlClass() { return GetControlClass().Register(nullptr, true); }
