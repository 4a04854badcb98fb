/*
 * Puts the projected scene in a top-level window on the projector's monitor and links that window
 * to the core that runs the animation. Placement has the core choose a monitor from the Win32
 * lists, then maximises the window there. Moving, sizing and closing record the window's place and
 * state in the application data as they happen. The core's requests come in through the host
 * methods, which turn them into a posted message and a timer, so that both are handled on the
 * window's thread. On destruction the animation stops before the view's window goes.
 */
#include "projector/win/projector_window.h"

#include <shellapi.h>

#include "foundation/app_data.h"

// ---- monitors and clock ------------------------------------------------------------------------

std::vector<std::vector<unsigned>> Win32ProjectorMonitors::Adapters() {
  std::vector<std::vector<unsigned>> adapters;
  DISPLAY_DEVICEW adapter{};
  adapter.cb = sizeof adapter;
  for (DWORD i = 0; EnumDisplayDevicesW(nullptr, i, &adapter, 0); ++i) {
    std::vector<unsigned> states;
    DISPLAY_DEVICEW monitor{};
    monitor.cb = sizeof monitor;
    for (DWORD j = 0; EnumDisplayDevicesW(adapter.DeviceName, j, &monitor, 0); ++j) {
      states.push_back(monitor.StateFlags);
      monitor.cb = sizeof monitor;
    }
    // An adapter without monitors still adds an empty entry, so the outer index stays the
    // adapter's device number.
    adapters.push_back(states);
    adapter.cb = sizeof adapter;
  }
  return adapters;
}

namespace {
BOOL CALLBACK AddProjectorMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto* list = reinterpret_cast<std::vector<ProjectorMonitor>*>(data);  // NOLINT(performance-no-int-to-ptr)
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    const RECT& r = info.rcMonitor;
    list->push_back(ProjectorMonitor{PixelRect{r.left, r.top, r.right, r.bottom}, monitor});
  }
  // FALSE would end the enumeration, so a monitor whose info cannot be read is just left out and
  // the rest are still listed.
  return TRUE;
}
}  // namespace

std::vector<ProjectorMonitor> Win32ProjectorMonitors::Monitors() {
  std::vector<ProjectorMonitor> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddProjectorMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

namespace {
struct ProcessClockStart {
  LARGE_INTEGER frequency{}, start{};
  ProcessClockStart() {
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    // ProjectorClockNowMs divides by the frequency, so it must not stay zero.
    if (frequency.QuadPart == 0) frequency.QuadPart = 1000;
  }
};
}  // namespace

int ProjectorClockNowMs() {
  static const ProcessClockStart clock;  // made once, on whichever thread asks first
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  // Multiplying before dividing keeps the milliseconds: at 10,000,000 ticks a second, 25,000 ticks
  // give 25,000,000 / 10,000,000 = 2, where dividing first would give 0.
  return static_cast<int>((now.QuadPart - clock.start.QuadPart) * 1000 / clock.frequency.QuadPart);
}

// ---- the window --------------------------------------------------------------------------------

CProjectorWindow::CProjectorWindow(CAppData& app, const CString& installFolder, ProjectorWindowEngine& engine)
    : m_app(app), m_view(app, installFolder), m_core(app, m_view.View(), engine, m_clock, *this) {
  // Set in the body, when both the view and the core exist; the captured pointer stays good
  // because the view is a member of this object.
  m_view.SetMonitorClip([this](int which, PixelRect& rect) { return m_core.ClipToMonitor(which, rect) != 0; });
}

CProjectorWindow::~CProjectorWindow() {
  // The window has to go while the members are still alive, because OnDestroy uses both the core
  // and the view.
  if (IsWindow()) DestroyWindow();
}

HWND CProjectorWindow::CreateOn(HWND owner, const RECT& rect, const wchar_t* caption, bool bordered) {
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  RECT r = rect;
  HWND window = Create(owner, &r, caption, style, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE);
  if (window == nullptr) return nullptr;
  if (!bordered) {
    // A borderless window: the projector shows only the scene.
    ::SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    ::SetWindowLongW(window, GWL_EXSTYLE, 0);
    // Windows caches the frame, so the new styles take effect only with SWP_FRAMECHANGED; the
    // other flags leave place, size, order and activation alone.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return window;
}

int CProjectorWindow::PlaceOnProjectorMonitor() {
  Win32ProjectorMonitors monitors;
  return PlaceOnProjectorMonitor(monitors);
}

int CProjectorWindow::PlaceOnProjectorMonitor(ProjectorMonitors& monitors) {
  // Cleared first, so a search that finds no monitor also withdraws an earlier placement.
  m_placed = false;
  if (!m_core.FindProjectorMonitor(monitors)) return 0;
  if (IsWindow()) RestorePlacement();
  // Also set when no window exists yet: the core has its monitor, and RestorePlacement can cover
  // it later.
  m_placed = true;
  return 1;
}

void CProjectorWindow::RestorePlacement() {
  if (!IsWindow() || !m_core.HasProjectorMonitor()) return;
  const PixelRect& r = m_core.ProjectorRect();
  // A window maximises on the monitor its normal place lies on: that place is the projector's.
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  ::GetWindowPlacement(m_hWnd, &placement);
  placement.rcNormalPosition = RECT{r.left, r.top, r.right, r.bottom};
  placement.showCmd = SW_SHOWMAXIMIZED;
  // The maximised corner too, on that monitor (its frame beyond the edges): Wine keeps the
  // first monitor's corner otherwise, and the window takes the projector's size there.
  LONG style = ::GetWindowLongW(m_hWnd, GWL_STYLE);
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, hence the comparison with the whole mask;
  // without one of them the caption's height stays out of the frame computed below.
  if ((style & WS_CAPTION) == WS_CAPTION) style &= ~WS_BORDER;  // the frame without the caption
  RECT frame{0, 0, 0, 0};
  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(style), FALSE,
                       static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)));
  // Adjusting an empty rectangle leaves the frame's left and top as negative widths: a monitor
  // starting at 1920 with an 8 pixel frame gives 1912. A borderless window has no frame and gets
  // the monitor's own corner.
  placement.ptMaxPosition = POINT{r.left + frame.left, r.top + frame.top};
  ::SetWindowPlacement(m_hWnd, &placement);
}

bool CProjectorWindow::RunDisplaySwitch(const wchar_t* parameters) {
  wchar_t folder[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  // Zero means failure, and a value of MAX_PATH or more is the size needed for a path that did not
  // fit.
  if (n == 0 || n >= MAX_PATH) return false;
  CString program = folder;
  program += L"\\DisplaySwitch.exe";
  const auto result =
      reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", program.GetString(), parameters, nullptr, SW_HIDE));
  // ShellExecuteW reports success as a value above 32; that means the program was started, not
  // that it has finished.
  return result > 32;
}

void CProjectorWindow::PostEndTarget() {
  // Posting returns at once and leaves EndTarget to the window's own thread, whichever thread
  // asks.
  if (IsWindow()) ::PostMessageW(m_hWnd, kEndTargetMessage, 0, 0);
}

void CProjectorWindow::SetResultsTimer(int seconds) {
  // Takes seconds, so 5 becomes 5000 ms. The timer repeats until it is killed, and setting it
  // again replaces the running one.
  if (IsWindow()) SetTimer(kResultsTimer, static_cast<UINT>(seconds) * 1000u);
}

void CProjectorWindow::KillResultsTimer() {
  if (IsWindow()) KillTimer(kResultsTimer);
}

LRESULT CProjectorWindow::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  RECT client{};
  GetClientRect(&client);
  m_view.Create(m_hWnd, client, true);
  if ((m_app.ArcadeOptions & 1u) != 0) View().SetBlankScreen(true, false);
  return 0;
}

LRESULT CProjectorWindow::OnMove(UINT, WPARAM, LPARAM, BOOL&) {
  // Only the normal place is stored: a minimised or maximised position would overwrite the one to
  // return to.
  if (IsIconic() || IsZoomed()) return 0;
  RECT r{};
  GetWindowRect(&r);
  m_app.ProjViewLeft = r.left;
  m_app.ProjViewTop = r.top;
  return 0;
}

LRESULT CProjectorWindow::OnSize(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  if (m_view.IsWindow())
    m_view.SetWindowPos(nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOZORDER | SWP_NOACTIVATE);
  // Maximising changes the state but keeps the last normal size, and minimising changes neither.
  // The stored size is that of the whole window, not of its client.
  if (wParam == SIZE_MAXIMIZED) {
    m_app.ProjViewState = 2;
  } else if (wParam != SIZE_MINIMIZED) {
    RECT r{};
    GetWindowRect(&r);
    m_app.ProjViewWidth = r.right - r.left;
    m_app.ProjViewHeight = r.bottom - r.top;
    m_app.ProjViewState = 1;
  }
  return 0;
}

LRESULT CProjectorWindow::OnClose(UINT, WPARAM, LPARAM, BOOL&) {
  // Closing only hides: the main window keeps the one projector window.
  if (!IsWindowVisible()) return 0;
  // The state codes pair up: 1 normal and 2 maximised while open, 0 and 3 for the same two once
  // closed. A further close of the hidden window returns above and leaves the code alone.
  m_app.ProjViewState = IsZoomed() ? 3 : 0;
  ShowWindow(SW_HIDE);
  return 0;
}

LRESULT CProjectorWindow::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  if (wParam != kResultsTimer) {
    // Other timers go on to the default handling.
    handled = FALSE;
    return 0;
  }
  m_core.OnResultsTimer();
  return 0;
}

LRESULT CProjectorWindow::OnEndTarget(UINT, WPARAM, LPARAM, BOOL&) {
  // The frame is looked up when the message arrives, not when it was posted, and may be null by
  // then.
  if (ProjectorWindowFrame* frame = m_core.Frame()) frame->EndTarget();
  return 0;
}

LRESULT CProjectorWindow::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
  // The loop reads the view: it ends before the view's window goes.
  m_core.StopAnimation(true);
  if (m_view.IsWindow()) m_view.DestroyWindow();
  return 0;
}
