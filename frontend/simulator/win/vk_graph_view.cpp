/*
 * Joins the graph view's logic to a Win32 window. Window messages come in through the handlers,
 * which unpack them and call GraphView; GraphView in turn reaches the system through
 * GraphViewWindowHost for timers, focus, folders, sounds, fonts and overlay drawing. The two share
 * the window handle, which Create copies into the host. The host's window calls do nothing while
 * that handle is null, so the view can use its host before a window exists.
 */
#include "simulator/win/vk_graph_view.h"

#include <objidl.h>
#include <gdiplus.h>
#include <GL/gl.h>
#include <mmsystem.h>
#include <windowsx.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/controls/win/gdiplus_session.h"

#include "simulator/win/system_simulator_platform.h"

namespace {

// The static initialiser runs once per process, so further views reuse the same two message
// numbers.
void RegisterViewMessages() {
  static const bool registered = [] {
    GraphView::SetRegisteredMessages(::RegisterWindowMessageW(L"ZEB.VK2.FlightComplete"),
                                     ::RegisterWindowMessageW(L"ZEB.VK2.WalkProgress"));
    return true;
  }();
  (void)registered;
}

// Images of the button strip, read once per file (rows top first, RGBA).
struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
};

// Images are cached under the exact path text until the process ends. The map owns them by
// pointer, so a returned image keeps its address when others are added; null means the file could
// not be read.
const Image* LoadImage(const CString& path) {
  static std::map<std::wstring, std::unique_ptr<Image>> images;
  auto it = images.find(path.GetString());
  if (it != images.end()) return it->second.get();
  vk::controls::EnsureGdiplusStarted();
  std::unique_ptr<Image> image;
  std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromFile(path.GetString()));
  if (bitmap && bitmap->GetLastStatus() == Gdiplus::Ok) {
    Gdiplus::BitmapData data{};
    Gdiplus::Rect all(0, 0, static_cast<INT>(bitmap->GetWidth()), static_cast<INT>(bitmap->GetHeight()));
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
      image = std::make_unique<Image>();
      image->width = static_cast<int>(data.Width);
      image->height = static_cast<int>(data.Height);
      image->rgba.resize(static_cast<size_t>(image->width) * image->height * 4);
      for (int y = 0; y < image->height; ++y) {
        // Rows are reached through the stride, which can be larger than width * 4 and can be
        // negative; the signed offset handles both.
        const auto* row = static_cast<const unsigned char*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
        for (int x = 0; x < image->width; ++x) {
          unsigned char* p = &image->rgba[(static_cast<size_t>(y) * image->width + x) * 4];
          // GDI+ stores a 32-bit ARGB pixel as blue, green, red, alpha in memory, while OpenGL is
          // given RGBA: the bytes 10, 20, 30, 255 become 30, 20, 10, 255.
          p[0] = row[x * 4 + 2];
          p[1] = row[x * 4 + 1];
          p[2] = row[x * 4 + 0];
          p[3] = row[x * 4 + 3];
        }
      }
      bitmap->UnlockBits(&data);
    }
  }
  const Image* result = image.get();
  images[path.GetString()] = std::move(image);  // a file that cannot be read is not tried again
  return result;
}

}  // namespace

void GraphViewWindowHost::Repaint() {
  // This only marks the window for painting, without erasing; the drawing follows when its
  // WM_PAINT is handled.
  if (window) ::InvalidateRect(window, nullptr, FALSE);
}
void GraphViewWindowHost::StartTimer(unsigned id, unsigned milliseconds) {
  if (window) ::SetTimer(window, id, milliseconds, nullptr);
}
void GraphViewWindowHost::StopTimer(unsigned id) {
  if (window) ::KillTimer(window, id);
}
// Without a window the size is 0 by 0, from the zeroed rectangle.
void GraphViewWindowHost::ClientSize(int& width, int& height) {
  RECT r{};
  if (window) ::GetClientRect(window, &r);
  width = r.right - r.left;
  height = r.bottom - r.top;
}
void GraphViewWindowHost::TakeFocus() {
  if (window) ::SetFocus(window);
}
void GraphViewWindowHost::CaptureMouse() {
  if (window) ::SetCapture(window);
}
void GraphViewWindowHost::ReleaseMouse() { ::ReleaseCapture(); }
std::uint32_t GraphViewWindowHost::TickCount() { return ::GetTickCount(); }
void GraphViewWindowHost::Pause(unsigned milliseconds) { ::Sleep(milliseconds); }
CString GraphViewWindowHost::CurrentFolder() {
  wchar_t buffer[MAX_PATH * 2] = {};
  const DWORD n = ::GetCurrentDirectoryW(MAX_PATH * 2, buffer);
  // A folder too long for the buffer makes the call return the needed size instead of copying, so
  // that case gives an empty string, as a failure does; SetCurrentFolder refuses an empty string.
  return n > 0 && n < MAX_PATH * 2 ? CString(buffer) : CString();
}
bool GraphViewWindowHost::SetCurrentFolder(const CString& folder) {
  return !folder.IsEmpty() && ::SetCurrentDirectoryW(folder.GetString()) != FALSE;
}
void GraphViewWindowHost::PlaySoundFile(const CString& path) {
  ::PlaySoundW(path.GetString(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
}
void* GraphViewWindowHost::MakeFont(int height, bool bold) {
  // A negative height asks for the character height without the internal leading. The caller owns
  // the font and gives it back through FreeFont.
  return ::CreateFontW(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS,
                       L"Arial");
}
void GraphViewWindowHost::FreeFont(void* font) {
  if (font) ::DeleteObject(static_cast<HFONT>(font));
}
void GraphViewWindowHost::SetColour(int red, int green, int blue, int alpha) {
  ::glEnable(GL_BLEND);
  ::glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  ::glColor4ub(static_cast<GLubyte>(red), static_cast<GLubyte>(green), static_cast<GLubyte>(blue),
               static_cast<GLubyte>(alpha));
}
// The image is stretched to the rectangle by the pixel zoom: a 32 by 32 image in a rectangle 64
// wide and 32 high is drawn with factors 2 and -1, the minus sign making the rows run downwards.
// False means that nothing was drawn.
bool GraphViewWindowHost::DrawImage(const CString& path, const TextRect& rect) {
  const Image* image = LoadImage(path);
  if (!image) return false;
  ::glEnable(GL_BLEND);
  ::glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  ::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The overlay's pixels run from the top; rows are drawn downwards from the rectangle's top.
  ::glRasterPos2i(rect.left, rect.top);
  ::glPixelZoom(static_cast<GLfloat>(rect.right - rect.left) / static_cast<GLfloat>(image->width),
                -static_cast<GLfloat>(rect.bottom - rect.top) / static_cast<GLfloat>(image->height));
  ::glDrawPixels(image->width, image->height, GL_RGBA, GL_UNSIGNED_BYTE, image->rgba.data());
  ::glPixelZoom(1, 1);
  return true;
}
void GraphViewWindowHost::DrawLines(const std::vector<int>& points) {
  ::glLineWidth(2);
  ::glBegin(GL_LINES);
  // The list holds x and y in turn, and two points make one separate line: 8 numbers give 4 points
  // and 2 lines. A last number without a partner is skipped.
  for (size_t i = 0; i + 1 < points.size(); i += 2) ::glVertex2i(points[i], points[i + 1]);
  ::glEnd();
  ::glLineWidth(1);
}

namespace {
class WinEvent : public GraphViewEvent {
 public:
  // The event is manual-reset and starts unset; once Set has been called, later waits succeed at
  // once too.
  WinEvent() : m_event(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~WinEvent() override {
    if (m_event) ::CloseHandle(m_event);
  }
  WinEvent(const WinEvent&) = delete;
  WinEvent& operator=(const WinEvent&) = delete;
  void Set() override {
    if (m_event) ::SetEvent(m_event);
  }
  // False means the time ran out or the wait failed; if the event could not be created, it returns
  // false without waiting.
  bool Wait(unsigned milliseconds) override {
    return m_event && ::WaitForSingleObject(m_event, milliseconds) == WAIT_OBJECT_0;
  }

 private:
  HANDLE m_event;
};
}  // namespace

std::unique_ptr<GraphViewEvent> GraphViewWindowHost::MakeEvent() { return std::make_unique<WinEvent>(); }

CVKGraphView::CVKGraphView() : CVKGraphView(TheAppData, SystemSimulatorPlatform::Instance()) {}

// The comma expression registers the message numbers before GraphView's constructor runs. The host
// sits in the first base class, so it is already built when it is passed on here.
CVKGraphView::CVKGraphView(CAppData& app, SimulatorPlatform& platform)
    : GraphView((RegisterViewMessages(), app), platform, m_windowHost) {}

CVKGraphView::~CVKGraphView() {
  // The window is destroyed while the handlers and the view are still whole, as destroying it
  // sends further messages.
  if (m_hWnd) DestroyWindow();
}

HWND CVKGraphView::Create(HWND parent, const RECT* rect) {
  HWND w =
      CWindowImpl<CVKGraphView>::Create(parent, rect, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
  // The host learns of the window only after creation has returned; a failed creation leaves it
  // null there too.
  m_windowHost.window = w;
  return w;
}

LRESULT CVKGraphView::OnTimerMessage(UINT, WPARAM wParam, LPARAM, BOOL&) {
  OnTimer(static_cast<unsigned>(wParam));
  return 0;
}

LRESULT CVKGraphView::OnKey(UINT message, WPARAM wParam, LPARAM, BOOL&) {
  if (message == WM_KEYDOWN)
    OnKeyDown(static_cast<unsigned>(wParam));
  else
    OnKeyUp(static_cast<unsigned>(wParam));
  return 0;
}

LRESULT CVKGraphView::OnMouse(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
  // The coordinates are signed, since a captured mouse can move left of or above the window: a low
  // word of 0xFFFB is -5. For the wheel they would be screen coordinates, and they are not passed
  // on.
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (message) {
    case WM_LBUTTONDOWN:
      OnLButtonDown(x, y);
      break;
    case WM_LBUTTONUP:
      OnLButtonUp(x, y);
      break;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk();
      break;
    case WM_MOUSEMOVE:
      OnMouseMove(x, y, static_cast<unsigned>(wParam));
      break;
    case WM_MOUSEWHEEL:
      OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam));
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CVKGraphView::OnFlightMessage(UINT message, WPARAM, LPARAM, BOOL&) {
  // The registered numbers are known only at run time, so they cannot be case labels; the message
  // map sends just these two here.
  if (message == FlightCompleteMessage())
    OnFlightComplete();
  else
    OnWalkProgress();
  return 0;
}

LRESULT CVKGraphView::OnGetText(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  const CString text = ShownResultText();
  if (text.IsEmpty()) {
    // Leaving the message unhandled lets the window's default procedure answer with its own text.
    handled = FALSE;
    return 0;
  }
  const auto length = static_cast<WPARAM>(text.GetLength());
  if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(length);
  auto* out = reinterpret_cast<wchar_t*>(lParam);
  if (out == nullptr || wParam == 0) return 0;
  // The given size counts the terminating zero: 12 characters into a buffer of 8 copy 7 and a
  // zero, and 7 is returned. The test for 0 above keeps the subtraction from wrapping round.
  const WPARAM copied = std::min(length, wParam - 1);
  std::wmemcpy(out, text.GetString(), copied);
  out[copied] = 0;
  return static_cast<LRESULT>(copied);
}

std::vector<TrapFlightFigures> GraphViewTrapFlights::Measure(const CWorldDefinition& layout,
                                                             const std::vector<int>& traps) {
  std::vector<TrapFlightFigures> figures(traps.size());
  auto view =
      m_app && m_platform ? std::make_unique<CVKGraphView>(*m_app, *m_platform) : std::make_unique<CVKGraphView>();
  // The result still has one entry per requested trap, left at its initial values, so a caller can
  // index it without the engine.
  if (!view->EngineLoaded()) return figures;
  for (std::size_t i = 0; i < traps.size(); ++i) figures[i] = view->MeasureTrap(&layout, traps[i]);
  return figures;
}
