/*
 * Reports on the projector view embedded in the main frame, as one line of text and two bitmap
 * files. The view is first painted into memory and its wall-grey pixels are counted; then the
 * whole frame is put together by a recursive painter that draws each visible child over its
 * parent. Last, the view's recording is searched for its first projected trace point. Without an
 * embedded view the answer is "none" and no file is written.
 */
#include "app/win/frame_projector_pane_report.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/win/frame_report_bitmap.h"
#include "app/win/main_frame.h"
#include "projector/win/projector_view_window.h"

namespace {

// Below this a trace point was not projected (the view marks such points far off).
constexpr float kPaneReportUnprojected = -99999.0f;

// The window's client painted into a bitmap of its own (not every control follows a moved
// origin), its visible children over it from the bottom of their order up, then copied to (x, y)
// of the target.
void PrintPaneReportWindow(HDC target, HWND window, POINT at) {
  RECT client{};
  GetClientRect(window, &client);
  // A window with an empty client area is left out together with its children.
  if (client.right <= 0 || client.bottom <= 0) return;
  HDC memory = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // What is already painted behind the window is copied in first, so that areas it leaves
  // unpainted show its parent rather than an uninitialised bitmap.
  BitBlt(memory, 0, 0, client.right, client.bottom, target, at.x, at.y, SRCCOPY);
  SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
  SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  // GW_CHILD gives the topmost child and GW_HWNDLAST the bottom one; going back by GW_HWNDPREV
  // lets upper siblings cover lower ones. With no children the first handle is null and the loop
  // does not run.
  for (HWND child = GetWindow(GetWindow(window, GW_CHILD), GW_HWNDLAST); child != nullptr;
       child = GetWindow(child, GW_HWNDPREV)) {
    if (!IsWindowVisible(child)) continue;
    RECT r{};
    GetClientRect(child, &r);
    // The child's client corner is expressed in the parent's client coordinates, which are also
    // those of the memory bitmap: a child 10 right and 30 down is drawn at (10, 30).
    MapWindowPoints(child, window, reinterpret_cast<POINT*>(&r), 2);
    PrintPaneReportWindow(memory, child, POINT{r.left, r.top});
  }
  BitBlt(target, at.x, at.y, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  // The bitmap has to be out of the device context before it can be deleted.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

}  // namespace

std::string ReportProjectorPane(CMainFrame& frame, const CString& folder) {
  CProjectorViewWindow* view = frame.projectorView.get();
  if (view == nullptr || !view->IsWindow()) return "none";
  // Both must agree: the frame's own state and the window the splitter really holds in its left
  // pane.
  const bool inPane = frame.PanesPart().ProjectorInPane() && frame.viewSplitter.GetSplitterPane(0) == view->m_hWnd;
  RECT client{};
  view->GetClientRect(&client);
  int wall = 0;
  if (client.right > 0 && client.bottom > 0) {
    FrameReportBitmap canvas(client.right, client.bottom);
    if (canvas.bits != nullptr) {
      view->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc), PRF_CLIENT);
      const std::uint32_t* pixels = canvas.Pixels();
      // The mask drops the top byte, so 0xFF808080 and 0x00808080 both count as wall.
      for (int i = 0; i < canvas.width * canvas.height; ++i) wall += (pixels[i] & 0xFFFFFFu) == 0x808080u ? 1 : 0;
      canvas.Write(folder + L"projector-pane.bmp");
    }
  }
  RECT whole{};
  frame.GetClientRect(&whole);
  if (whole.right > 0 && whole.bottom > 0) {
    FrameReportBitmap canvas(whole.right, whole.bottom);
    if (canvas.bits != nullptr) {
      // Gives the parts that no window paints a defined colour.
      FillRect(canvas.dc, &whole, GetSysColorBrush(COLOR_BTNFACE));
      PrintPaneReportWindow(canvas.dc, frame.m_hWnd, POINT{0, 0});
      canvas.Write(folder + L"frame-printed.bmp");
    }
  }
  // The first point of the gun-motion trace the view projected (where the trace starts on it).
  std::string tracePoint = "-";
  CProjectorView& shown = view->View();
  if (ProjectorRecording* trace = shown.Recording()) {
    const float* points = trace->TracePoints(&shown);
    for (int i = 0; points != nullptr && i < trace->SampleCount(); ++i) {
      // Points are stored as x, y pairs, so point i starts at 2 * i, and x alone decides. With x
      // values of -100000, -100000 and 412.4 the third point is reported and its x printed as 412.
      if (points[2 * i] < kPaneReportUnprojected) continue;
      char point[48];
      std::snprintf(point, sizeof point, "%.0f,%.0f", static_cast<double>(points[2 * i]),
                    static_cast<double>(points[2 * i + 1]));
      tracePoint = point;
      break;
    }
  }
  char text[240];
  std::snprintf(text, sizeof text, "inpane=%d shown=%d main=%d unified=%d width=%d height=%d wall=%d tracepoint=%s",
                inPane ? 1 : 0, view->IsWindowVisible() ? 1 : 0, frame.MainView().IsWindowVisible() ? 1 : 0,
                frame.App().UnifiedView != 0 ? 1 : 0, static_cast<int>(client.right), static_cast<int>(client.bottom),
                wall, tracePoint.c_str());
  return text;
}
