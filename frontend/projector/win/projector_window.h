// CProjectorWindow: the top-level window that shows the projected scene on the projector's
// monitor. Its client area is one projector view; it covers the projector's monitor, keeps its
// place in the settings and runs the clays' animation (ProjectorWindowCore) on its own thread.
//
//   CProjectorWindow window(app, installFolder, engine);
//   window.CreateOn(mainWindow, rect, caption, bordered);  window.PlaceOnProjectorMonitor();
//   window.Core().LaunchTarget(&frame, trapA, trapB, kind, 1.0, 0, 0);
#pragma once
#include <windows.h>

#include "platform/win/frame.h"
#include "projector/projector_window.h"
#include "projector/win/projector_view_window.h"

// The monitors as Win32 lists them.
class Win32ProjectorMonitors final : public ProjectorMonitors {
 public:
  std::vector<std::vector<unsigned>> Adapters() override;
  std::vector<ProjectorMonitor> Monitors() override;
};

// Milliseconds of the performance counter since the process's first reading: every projector
// clock of the process agrees (a shot heard on the engine's thread is noted on it). Any thread.
int ProjectorClockNowMs();

class PerformanceClock final : public ProjectorClock {
 public:
  int NowMs() override { return ProjectorClockNowMs(); }
  void Sleep(int ms) override { ::Sleep(static_cast<DWORD>(ms)); }
};

class CProjectorWindow : public CFrameWindowImpl<CProjectorWindow>, public ProjectorWindowHost {
 public:
  DECLARE_FRAME_WND_CLASS(L"VKProjectorWindow", 0)
  BEGIN_MSG_MAP(CProjectorWindow)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_MOVE, OnMove)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_CLOSE, OnClose)
    MESSAGE_HANDLER(WM_SETFOCUS, OnFocus)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnFocus)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(kEndTargetMessage, OnEndTarget)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
  END_MSG_MAP()

  static constexpr UINT kEndTargetMessage = WM_USER + 80;
  static constexpr UINT_PTR kResultsTimer = 61;

  CProjectorWindow(CAppData& app, const CString& installFolder, ProjectorWindowEngine& engine);
  ~CProjectorWindow() override;
  CProjectorWindow(const CProjectorWindow&) = delete;
  CProjectorWindow& operator=(const CProjectorWindow&) = delete;

  // Creates the window over rect with the caption; without a border when bordered is false.
  HWND CreateOn(HWND owner, const RECT& rect, const wchar_t* caption, bool bordered);
  // Finds the projector's monitor and, when the window exists, covers it maximised: 1 placed.
  int PlaceOnProjectorMonitor();
  int PlaceOnProjectorMonitor(ProjectorMonitors& monitors);
  bool Placed() const { return m_placed; }
  // Moves the window onto the projector's monitor and shows it maximised.
  void RestorePlacement();
  // Starts "DisplaySwitch.exe" from the system folder with the parameters, hidden.
  static bool RunDisplaySwitch(const wchar_t* parameters);

  ProjectorWindowCore& Core() { return m_core; }
  CProjectorViewWindow& ViewWindow() { return m_view; }
  CProjectorView& View() { return m_view.View(); }

  // ---- ProjectorWindowHost ----
  bool IsVisible() override { return IsWindow() && IsWindowVisible(); }
  void PostEndTarget() override;
  void SetResultsTimer(int seconds) override;
  void KillResultsTimer() override;

 private:
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnMove(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&);
  // The projector takes no focus of its own.
  LRESULT OnFocus(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
  LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEndTarget(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);

  CAppData& m_app;
  CProjectorViewWindow m_view;
  PerformanceClock m_clock;
  ProjectorWindowCore m_core;
  bool m_placed = false;
};
