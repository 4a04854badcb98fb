// Reads and closes Quillset's window from another process, for the program test.
//   quillset_probe read    prints "status=<text>", "hint=<text>", "version=<text>", "settings=<0|1>"
//   quillset_probe close   closes the window
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::string Text(HWND window, int id) {
  wchar_t text[512] = {};
  GetDlgItemTextW(window, id, text, 511);
  char utf8[1024] = {};
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8 - 1, nullptr, nullptr);
  return utf8;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  HWND window = nullptr;
  for (int i = 0; i < 100 && !window; ++i) {
    window = FindWindowW(L"#32770", L"Quillset - emulated trigger unit");
    if (!window) Sleep(100);
  }
  if (!window) {
    std::printf("no window\n");
    return 1;
  }
  if (std::wcscmp(argv[1], L"read") == 0) {
    std::printf("status=%s\nhint=%s\nversion=%s\nsettings=%d\n", Text(window, 1000).c_str(), Text(window, 1002).c_str(),
                Text(window, 1023).c_str(), (GetWindowLongW(GetDlgItem(window, 1010), GWL_STYLE) & WS_VISIBLE) ? 1 : 0);
  } else if (std::wcscmp(argv[1], L"close") == 0) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    std::printf("closed\n");
  } else {
    return 2;
  }
  std::fflush(stdout);
  return 0;
}
