// The windows the side-panel tests place their controls in: a plain top-level host, and a panel
// with a title (1005), a reference control (1040) and the owner-drawn stand combo (1362) attached
// to a panel helper. The data layer's combo tests use them too.
#pragma once
#include <windows.h>

#include <string>

#include "foundation/panels/win/panel_view_helper.h"
#include "platform/win/window_impl.h"

namespace panel_test {

// The folder of the test program, where the build leaves the shipped content.
inline std::wstring BinFolder() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring s(path);
  return s.substr(0, s.rfind(L'\\') + 1);
}

// A plain top-level window the tests place their windows in.
class Host : public CWindowImpl<Host> {
 public:
  DECLARE_WND_CLASS_EX(L"VKPanelsTestHost", CS_HREDRAW | CS_VREDRAW, COLOR_BTNFACE)
  BEGIN_MSG_MAP(Host)
  END_MSG_MAP()
  explicit Host(int width, int height) {
    RECT r{40, 40, 40 + width, 40 + height};
    Create(nullptr, &r, L"panels", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  }
  ~Host() override {
    if (m_hWnd) DestroyWindow();
  }
};

// A panel with a title, a reference control and the stand combo.
struct Panel {
  Host host{320, 300};
  CPanelViewHelper helper;
  HWND Control(const wchar_t* cls, int id, int x, int y, int w, int h, DWORD style = 0) {
    return CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, host, reinterpret_cast<HMENU>(id),
                           nullptr, nullptr);
  }
  Panel() {
    Control(L"STATIC", 1005, 10, 10, 201, 20);
    Control(L"STATIC", 1040, 0, 40, 50, 30);
    Control(L"COMBOBOX", 1362, 10, 80, 200, 200,
            CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS | WS_VSCROLL);
    helper.Attach(host);
  }
};

}  // namespace panel_test
