// Reads and presses the hub window's controls from another process, for the program test.
//   hub_window_probe <title> read     prints "connections=N sensors=M" (waits for the window)
//   hub_window_probe <title> ping     presses Ping
//   hub_window_probe - marker         prints "marker=1" while the hub's marker file exists
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  if (std::wcscmp(argv[2], L"marker") == 0) {
    wchar_t path[MAX_PATH + 32];
    DWORD n = GetTempPathW(MAX_PATH + 1, path);
    std::wcscpy(path + n, L"VKMotion.tmp");
    std::printf("marker=%d\n", GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0);
    return 0;
  }
  HWND window = nullptr;
  for (int i = 0; i < 100 && !window; ++i) {
    window = FindWindowW(L"#32770", argv[1]);
    if (!window) Sleep(100);
  }
  if (!window) {
    std::printf("no window\n");
    return 1;
  }
  if (std::wcscmp(argv[2], L"read") == 0) {
    std::printf("connections=%u sensors=%u\n", GetDlgItemInt(window, 1000, nullptr, FALSE),
                GetDlgItemInt(window, 1001, nullptr, FALSE));
  } else if (std::wcscmp(argv[2], L"ping") == 0) {
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(1007, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, 1007)));
    std::printf("pinged\n");
  } else {
    return 2;
  }
  std::fflush(stdout);
  return 0;
}
