#include "app/win/frame_projector_pane_report.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/win/main_frame.h"
#include "projector/win/projector_view_window.h"

namespace {

// A top-down 32-bit bitmap of the size, selected into a memory device for painting into.
struct PaneReportCanvas {
  int width = 0, height = 0;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  std::uint32_t* bits = nullptr;
  BITMAPINFOHEADER header{};

  PaneReportCanvas(int w, int h) : width(w), height(h) {
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = -h;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    BITMAPINFO info{};
    info.bmiHeader = header;
    void* pixels = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bitmap == nullptr || pixels == nullptr) return;
    bits = static_cast<std::uint32_t*>(pixels);
    old = SelectObject(dc, bitmap);
  }
  ~PaneReportCanvas() {
    if (old != nullptr) SelectObject(dc, old);
    if (bitmap != nullptr) DeleteObject(bitmap);
    DeleteDC(dc);
  }
  PaneReportCanvas(const PaneReportCanvas&) = delete;
  PaneReportCanvas& operator=(const PaneReportCanvas&) = delete;

  bool Write(const CString& path) const {
    if (bits == nullptr) return false;
    GdiFlush();
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    const DWORD size = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
    file.bfSize = file.bfOffBits + size;
    HANDLE out =
        CreateFileW(path.GetString(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(out, &file, sizeof file, &written, nullptr) != FALSE;
    ok = ok && WriteFile(out, &header, sizeof header, &written, nullptr) != FALSE;
    ok = ok && WriteFile(out, bits, size, &written, nullptr) != FALSE && written == size;
    CloseHandle(out);
    return ok;
  }
};

// The window's client painted into a bitmap of its own (not every control follows a moved
// origin), its visible children over it from the bottom of their order up, then copied to (x, y)
// of the target.
void PrintPaneReportWindow(HDC target, HWND window, POINT at) {
  RECT client{};
  GetClientRect(window, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  HDC memory = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, client.right, client.bottom, target, at.x, at.y, SRCCOPY);
  SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
  SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  for (HWND child = GetWindow(GetWindow(window, GW_CHILD), GW_HWNDLAST); child != nullptr;
       child = GetWindow(child, GW_HWNDPREV)) {
    if (!IsWindowVisible(child)) continue;
    RECT r{};
    GetClientRect(child, &r);
    MapWindowPoints(child, window, reinterpret_cast<POINT*>(&r), 2);
    PrintPaneReportWindow(memory, child, POINT{r.left, r.top});
  }
  BitBlt(target, at.x, at.y, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

}  // namespace

std::string ReportProjectorPane(CMainFrame& frame, const CString& folder) {
  CProjectorViewWindow* view = frame.projectorView.get();
  if (view == nullptr || !view->IsWindow()) return "none";
  const bool inPane = frame.projectorInPane && frame.viewSplitter.GetSplitterPane(0) == view->m_hWnd;
  RECT client{};
  view->GetClientRect(&client);
  int wall = 0;
  if (client.right > 0 && client.bottom > 0) {
    PaneReportCanvas canvas(client.right, client.bottom);
    if (canvas.bits != nullptr) {
      view->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc), PRF_CLIENT);
      GdiFlush();
      for (int i = 0; i < canvas.width * canvas.height; ++i) wall += (canvas.bits[i] & 0xFFFFFFu) == 0x808080u ? 1 : 0;
      canvas.Write(folder + L"projector-pane.bmp");
    }
  }
  RECT whole{};
  frame.GetClientRect(&whole);
  if (whole.right > 0 && whole.bottom > 0) {
    PaneReportCanvas canvas(whole.right, whole.bottom);
    if (canvas.bits != nullptr) {
      FillRect(canvas.dc, &whole, GetSysColorBrush(COLOR_BTNFACE));
      PrintPaneReportWindow(canvas.dc, frame.m_hWnd, POINT{0, 0});
      canvas.Write(folder + L"frame-printed.bmp");
    }
  }
  char text[200];
  std::snprintf(text, sizeof text, "inpane=%d shown=%d main=%d unified=%d width=%d height=%d wall=%d", inPane ? 1 : 0,
                view->IsWindowVisible() ? 1 : 0, frame.MainView().IsWindowVisible() ? 1 : 0,
                frame.App().UnifiedView != 0 ? 1 : 0, static_cast<int>(client.right), static_cast<int>(client.bottom),
                wall);
  return text;
}
